/*
 * Gives format readers their error table, an out-of-memory report made ahead, and a check for
 * clashing node names. The constructor makes the out-of-memory text, and FailOutOfMemory moves it
 * into the error when a read fails. ReadyOutOfMemoryText then has to make it again for a later
 * read.
 */
#include "io/yryxreader.h"

#include <new>
#include <string>
#include <unordered_set>

#include "foundation/yarrayul.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodefinder.h"

namespace ryxsdk_600
{

namespace
{
const char* const kReaderErrors[YRyxReader::eErrorCount] = {
    "File is corrupted", "File version is not supported yet", "File version is not supported anymore",
    "File not opened",   "File not created",                  "Wrong password",
    "Stream options not set", "Unidentified error"};
} // namespace

YRyxReader::YRyxReader(YRyxSdkManager& manager)
    : m_manager(manager), m_error(kReaderErrors, eErrorCount), m_outOfMemoryText(std::make_unique<YString>(kOutOfMemoryText))
{
}

bool YRyxReader::FailOutOfMemory()
{
    // A read that has failed so already keeps its text: a copy made now might find no memory.
    if (IsOutOfMemory()) return false;
    // Moving hands over a text that exists already; the copy in the other branch is tried only
    // when there is none to give.
    if (m_outOfMemoryText && m_outOfMemoryText->IsOK())
        m_error.SetLastError(eUnidentifiedError, std::move(m_outOfMemoryText));
    else
        m_error.SetLastError(eUnidentifiedError, kOutOfMemoryText);
    return false;
}

YRyxReader::~YRyxReader() = default;

void YRyxReader::ReadyOutOfMemoryText()
{
    if (m_outOfMemoryText && m_outOfMemoryText->IsOK()) return;
    try
    {
        m_outOfMemoryText = std::make_unique<YString>(kOutOfMemoryText);
    }
    catch (const std::bad_alloc&)
    {
        // No failure is reported here: without the prepared text, FailOutOfMemory tries a copy.
        m_outOfMemoryText.reset();
    }
}

bool YRyxReader::CheckDuplicateNodeNames(YRyxNode* node, YString& message)
{
    if (!node) return true;
    YRyxNodeFinderDuplicateName finder(nullptr);
    finder.SetState(YRyxNodeFinderDuplicateName::eNodeName, true);
    finder.SetState(YRyxNodeFinderDuplicateName::eMaterialName, false);
    finder.SetState(YRyxNodeFinderDuplicateName::eTextureName, false);
    finder.Apply(node);
    YArrayTemplate<YRyxNode*>& clashing = finder.GetDuplicateNodeArray();
    if (clashing.GetCount() == 0) return true;
    std::unordered_set<std::string> listed;
    for (int i = 0; i < clashing.GetCount(); ++i)
    {
        const char* name = clashing.GetAt(i)->GetName();
        // The array holds nodes, not names, so one name can come up more than once; insert tells
        // false from its second time on. A null name counts as an empty one.
        if (!listed.insert(name ? name : "").second) continue;
        message += "\n    ";
        message += name ? name : "";
    }
    return false;
}

} // namespace ryxsdk_600

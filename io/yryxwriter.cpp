#include "io/yryxwriter.h"

#include <cstring>
#include <vector>

#include "foundation/yhelpers.h"

#include "scene/yryxnode.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

namespace
{
const char* const kWriterErrors[YRyxWriter::eErrorCount] = {
    "File is corrupted", "File not opened",        "File not created",
    "Out of disk space", "Stream options not set", "Unidentified error"};
} // namespace

YRyxWriter::YRyxWriter(YRyxSdkManager& manager) : m_manager(manager), m_error(kWriterErrors, eErrorCount)
{
}

YRyxWriter::~YRyxWriter() = default;

YRyxNode* YRyxWriter::FindRootNode(YRyxScene& scene)
{
    YRyxNode* node = scene.GetRootNode();
    if (!node || node->GetChildCount() != 1) return nullptr;
    do
    {
        node = node->GetChild(0);
        if (node->GetSelected()) return node;
    } while (node->GetChildCount() == 1);
    return nullptr;
}

bool YRyxWriter::CheckSpaceInNodeNameRecursive(YRyxNode* node, YString& message)
{
    // Each node before its children, by rising index; an explicit stack, since a file can hold
    // hierarchies far deeper than the call stack allows.
    bool result = true;
    std::vector<YRyxNode*> pending{node};
    while (!pending.empty())
    {
        YRyxNode* current = pending.back();
        pending.pop_back();
        if (!current) continue;
        // Every character a motion reader ends a name at; each name quoted, so that it stays on its line.
        const YString name = current->GetNameWithoutNameSpacePrefix();
        if (std::strpbrk(name.ToChars(), " \t\r\n"))
        {
            message += "\n    ";
            message += YQuotedName(name.ToChars(), name.GetLen()).c_str();
            result = false;
        }
        for (int i = current->GetChildCount(); i-- > 0;)
            pending.push_back(current->GetChild(i));
    }
    return result;
}

} // namespace ryxsdk_600

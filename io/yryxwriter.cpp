#include "io/yryxwriter.h"

#include <cstring>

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
    if (!node) return true;
    bool result = true;
    const char* name = node->GetName();
    if (name && std::strpbrk(name, " \t\n"))
    {
        message += "\n    ";
        message += name;
        result = false;
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (!CheckSpaceInNodeNameRecursive(node->GetChild(i), message)) result = false;
    return result;
}

} // namespace ryxsdk_600

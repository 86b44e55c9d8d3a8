// Version 5 "Model" blocks without the version 5 document, for the benchmarks of the RYX format:
// the root's children written as the main section of a file, and every "Model" of such a file
// read into a new child of the root.
#pragma once

#include <string>

#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxbench
{
using namespace ryxsdk_600;

// One "Model" per child of the root, as the main section of a version 5 file.
class Blocks5Writer : public YRyxWriterRyx
{
public:
    using YRyxWriterRyx::YRyxWriterRyx;
    bool WriteAll(const std::string& path, YRyxScene& scene)
    {
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        IRyxObject* file = YRyxObjectCreate();
        file->SetIsBeforeVersion6(true);
        YRyxFileHeaderInfo info;
        info.mFileVersion = 5800;
        const bool created = file->ProjectCreate(path.c_str(), true, false, &info);
        m_file = file;
        m_options = options;
        for (int i = 0; created && i < scene.GetRootNode()->GetChildCount(); ++i)
            WriteYRyxNode(*scene.GetRootNode()->GetChild(i));
        m_file = nullptr;
        m_options = nullptr;
        file->ProjectClose();
        file->Destroy(0);
        options->Destroy(0);
        return created;
    }
};

class Blocks5Reader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;
    bool ReadAll(const std::string& path, YRyxScene& scene)
    {
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        IRyxObject* file = YRyxObjectCreate();
        const bool opened = file->ProjectOpen(path.c_str(), false, true, nullptr);
        if (opened)
        {
            file->SetIsBeforeVersion6(true);
            m_file = file;
            m_options = options;
            for (int i = file->FieldGetInstanceCount("Model"); i > 0; --i)
            {
                YRyxNode* node = m_manager.CreateYRyxNode("read");
                scene.GetRootNode()->AddChild(node);
                YRyxReadFieldBlock(*file, "Model", [&] { ReadYRyxNode(*node); });
            }
            m_file = nullptr;
            m_options = nullptr;
            file->ProjectClose();
        }
        file->Destroy(0);
        options->Destroy(0);
        return opened;
    }
};

} // namespace ryxbench

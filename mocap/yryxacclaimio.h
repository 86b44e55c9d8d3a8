// YRyxAcclaimReader and YRyxAcclaimWriter: what the ASF and AMC readers and writers add to the
// motion text frame: their option presets and the skeleton their reads and writes need.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxScene;

// The motion options of a read or write, or null when they are none; with skeleton, only when they
// hold a skeleton scene.
YStreamOptionsMotion* YRyxAcclaimMotionOptions(YStreamOptions* options, bool skeleton);
// The line a write's message gets when the root node written is not named "root": the skeleton's
// root bears that name in ASF and AMC files, and the node comes back so named. Empty otherwise.
YString YRyxAcclaimRootNameText(const char* format, YRyxNode* root);

template <class File> class YRyxAcclaimReader : public YRyxMotionTextReader<File>
{
public:
    using YRyxMotionTextReader<File>::YRyxMotionTextReader;

protected:
    // New options with the import presets (reference node on, dummies and limits off); null, with
    // error 3, without a file.
    YStreamOptionsMotion* CreateReadOptions()
    {
        if (!this->BeginFileStep()) return nullptr;
        YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
        options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, YStreamOptionsMotion::eOn);
        options->SetOption(YStreamOptionsMotion::eImportDummyNodes, YStreamOptionsMotion::eOff);
        options->SetOption(YStreamOptionsMotion::eImportLimits, YStreamOptionsMotion::eOff);
        return options;
    }

    // The read's motion options; null with error 3 without a file, 6 without options (or without a
    // skeleton in them when one is asked for).
    YStreamOptionsMotion* BeginRead(YStreamOptions* given, bool skeleton)
    {
        YStreamOptionsMotion* options = YRyxMotionTextReader<File>::BeginRead(given);
        if (options && !YRyxAcclaimMotionOptions(given, skeleton))
        {
            // Motion options without the skeleton: the text says where it comes from.
            this->m_error.SetLastError(YRyxReader::eStreamOptionsNotSet,
                                       "Stream options not set: no ASF skeleton in the options (read the "
                                       "skeleton's ASF file with the same options first)");
            return nullptr;
        }
        return options;
    }

    using YRyxMotionTextReader<File>::m_file;
    using YRyxMotionTextReader<File>::m_fileName;
};

template <class File> class YRyxAcclaimWriter : public YRyxMotionTextWriter<File>
{
public:
    // A file that cannot be created stays attached until FileClose.
    explicit YRyxAcclaimWriter(YRyxSdkManager& manager) : YRyxMotionTextWriter<File>(manager)
    {
        this->m_keepFailedFile = true;
    }

    YStreamOptions* GetWriteOptions() override
    {
        YStreamOptionsMotion* options = YStreamOptionsMotionCreate();
        options->SetOption(YStreamOptionsMotion::eTranslation, YStreamOptionsMotion::eOff);
        options->SetOption(YStreamOptionsMotion::eExportFromGlobalPosition, YStreamOptionsMotion::eOff);
        options->SetOption(YStreamOptionsMotion::eExportRequireSingleRootNode, YStreamOptionsMotion::eOn);
        options->SetOption(YStreamOptionsMotion::eExportFrameRate, YStreamOptionsMotion::eOn);
        options->SetOption(YStreamOptionsMotion::eExportFrameRange, YStreamOptionsMotion::eOff);
        return options;
    }

protected:
    // The write's root node; null with error 1 without an open file, 2 "Scene must have a single
    // root node." and what to select, or 4 without motion options (or without a skeleton in them
    // when one is asked for, with a text saying so).
    YRyxNode* BeginWrite(YRyxScene& scene, YStreamOptions* given, bool skeleton)
    {
        YRyxNode* root = this->BeginRootWrite(scene, given, "Scene must have a single root node.");
        // Names an ASF export refuses leave an AMC export without its skeleton: they are named.
        YString refused = "Spaces are not allowed in AMC node names:";
        if (root && skeleton && !YRyxAcclaimMotionOptions(given, skeleton) &&
            !this->CheckSpaceInNodeNameRecursive(root, refused))
        {
            this->m_error.SetLastError(YRyxWriter::eUnidentifiedError, refused);
            return nullptr;
        }
        if (root && !YRyxAcclaimMotionOptions(given, skeleton))
        {
            this->m_error.SetLastError(YRyxWriter::eStreamOptionsNotSet,
                                       "No skeleton in the options: an AMC file is written with the options "
                                       "an ASF export of the same skeleton has just used.");
            return nullptr;
        }
        return root;
    }

    using YRyxMotionTextWriter<File>::EndWrite;
    using YRyxMotionTextWriter<File>::m_file;
};

} // namespace ryxsdk_600

// YRyxAcclaimReader and YRyxAcclaimWriter: what the ASF and AMC readers and writers share: the file
// object of their format (owned while a file is open), their option presets and the checks that
// open a read or a write.
#pragma once

#include "foundation/ystringa.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "io/ystreamoptionsmotion.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxScene;

// The motion options of a read or write, or null when they are none; with skeleton, only when they
// hold a skeleton scene.
YStreamOptionsMotion* YRyxAcclaimMotionOptions(YStreamOptions* options, bool skeleton);

// Deletes the held file object and clears the pointer; false when none was held.
template <class File> bool YRyxAcclaimDestroyFile(File*& file)
{
    if (!file) return false;
    File* held = file;
    file = nullptr;
    delete held;
    return true;
}

template <class File> class YRyxAcclaimReader : public YRyxReader
{
public:
    using YRyxReader::YRyxReader;
    ~YRyxAcclaimReader() override
    {
        if (m_file) FileClose();
    }

    // Closes a file still open, then opens the path; error 3 when it cannot be.
    bool FileOpen(const char* fileName) override
    {
        if (m_file) FileClose();
        auto* file = new File(false);
        if (!fileName || file->Open(fileName, "r") != 0)
        {
            delete file;
            m_error.SetLastErrorID(eFileNotOpened);
            return false;
        }
        m_file = file;
        m_fileName = fileName;
        return true;
    }

    bool FileClose() override
    {
        if (!YRyxAcclaimDestroyFile(m_file))
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return false;
        }
        m_fileName.Empty();
        return true;
    }

    bool IsFileOpen() override { return m_file != nullptr; }

protected:
    // New options with the import presets (reference node on, dummies and limits off); null, with
    // error 3, without a file.
    YStreamOptionsMotion* CreateReadOptions()
    {
        if (!m_file)
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return nullptr;
        }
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
        if (!m_file)
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return nullptr;
        }
        YStreamOptionsMotion* options = YRyxAcclaimMotionOptions(given, skeleton);
        if (!options) m_error.SetLastErrorID(eStreamOptionsNotSet);
        return options;
    }

    File* m_file = nullptr;
    YString m_fileName;
};

template <class File> class YRyxAcclaimWriter : public YRyxWriter
{
public:
    using YRyxWriter::YRyxWriter;
    ~YRyxAcclaimWriter() override
    {
        if (m_file) FileClose();
    }

    // Error 1 with "Cannot open file "<path>" for writing." when the path cannot be opened; the
    // file object stays until FileClose.
    bool FileCreate(const char* fileName) override
    {
        if (m_file) FileClose();
        m_file = new File(false);
        if (fileName && m_file->Open(fileName, "w") == 0) return true;
        m_error.SetLastError(eFileNotOpened,
                             YString("Cannot open file \"") + (fileName ? fileName : "") + "\" for writing.");
        return false;
    }

    bool FileClose() override
    {
        if (YRyxAcclaimDestroyFile(m_file)) return true;
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }

    bool IsFileOpen() override { return m_file != nullptr; }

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
    // root node.", or 4 without motion options (or without a skeleton in them when one is asked for).
    YRyxNode* BeginWrite(YRyxScene& scene, YStreamOptions* given, bool skeleton)
    {
        if (!m_file || !m_file->IsWriting())
        {
            m_error.SetLastErrorID(eFileNotOpened);
            return nullptr;
        }
        YRyxNode* root = FindRootNode(scene);
        if (!root)
        {
            m_error.SetLastError(eFileNotCreated, "Scene must have a single root node.");
            return nullptr;
        }
        if (!YRyxAcclaimMotionOptions(given, skeleton))
        {
            m_error.SetLastErrorID(eStreamOptionsNotSet);
            return nullptr;
        }
        return root;
    }

    File* m_file = nullptr;
};

} // namespace ryxsdk_600

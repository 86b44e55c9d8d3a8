// Scripted readers and writers for the importer and exporter tests: each fake does what the
// test's script says and records what it was handed.
#pragma once

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "io/ystreamoptionsryx.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace ryxiotest
{
using namespace ryxsdk_600;

// What the fakes do, and what they saw; reset by each fixture.
struct Script
{
    // Readers.
    bool openOk = true;
    // Passed to SetLastError together with errorText, and only when openOk is false; a successful
    // open leaves m_error alone.
    int openError = 0;
    std::string errorText = "reader says no";
    int importMode = 1;
    int version[3] = {6, 1, 2};
    bool hasResolution = false;
    bool readOk = true;
    int readError = 7;
    // The takes are named from zero, so 2 gives "Take 0" and "Take 1". The current take name is
    // "Take 0" whatever the count, so with 0 it names a take that is not in the list.
    int takeCount = 2;
    bool withSceneInfo = true;
    bool optionsGiven = true;
    bool progressDuringRead = false;
    // What the read does to the scene before it answers.
    std::function<void(YRyxScene&)> whileReading;
    // An allocation that fails inside the read or the write.
    bool readThrows = false;
    bool writeThrows = false;
    // Writers.
    bool createOk = true;
    int createError = 2;
    bool writeOk = true;
    int writeError = 0;
    bool writeOptionsGiven = true;

    // Seen.
    int opens = 0;
    int optionReads = 0;
    int made = 0;
    // Raised by each fake's constructor and lowered by its destructor, readers and writers
    // together, so it is back at zero once all of them are deleted. Resetting the script while a
    // fake still lives would send it to -1 later.
    int alive = 0;
    int exportMode = -1;
    std::string kind;
    std::string openedName;
    std::vector<bool> options;
    std::string password;
    int passwordFlag = 0;
    // The password the exporter handed the writer itself.
    std::string writerPassword;
    std::string sceneInfoTitle;
    YRyxSceneInfo* sceneInfo = nullptr;
    bool sawFileObject = false;
    std::vector<std::string> progress;
};

// An inline variable, so every source file that includes this header shares the one script.
inline Script gScript;

// Copies what a test may want to check out of the options while the read or write still holds
// them.
inline void Record(YStreamOptions* given)
{
    // Cleared before the cast, so null options or options of another class leave an empty list.
    // The password and scene info fields are not cleared then and keep what an earlier call
    // recorded.
    gScript.options.clear();
    auto* options = dynamic_cast<YStreamOptionsRyx*>(given);
    if (!options) return;
    // Pushed in index order, so gScript.options[i] is the value of option i.
    for (uint32_t i = 0; i < YStreamOptionsRyx::eOptionCount; ++i) gScript.options.push_back(options->GetOption(i));
    gScript.password = options->mPassword.ToChars();
    gScript.passwordFlag = options->mPasswordProtected;
    // Only the pointer is kept, good for comparing identity; the title is copied as text, so it
    // can be checked without following the pointer.
    gScript.sceneInfo = options->mSceneInfo;
    gScript.sceneInfoTitle = options->mSceneInfo ? options->mSceneInfo->mTitle.ToChars() : "";
}

class FakeReader : public YRyxNativeReader
{
public:
    // The importer may be null, as it is for the Biovision and DXF rows; Read then reports no
    // progress even when progressDuringRead is set.
    FakeReader(YRyxSdkManager& manager, YRyxImporter* importer, const char* kind)
        : YRyxNativeReader(manager), m_importer(importer)
    {
        ++gScript.made;
        ++gScript.alive;
        gScript.kind = kind;
    }
    ~FakeReader() override { --gScript.alive; }

    bool FileOpen(const char* name) override
    {
        // Counted before the outcome is decided, so refused opens count too.
        ++gScript.opens;
        gScript.openedName = name;
        if (!gScript.openOk) m_error.SetLastError(gScript.openError, gScript.errorText.c_str());
        return gScript.openOk;
    }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return true; }
    YStreamOptions* GetReadOptions(bool) override
    {
        ++gScript.optionReads;
        if (!gScript.optionsGiven) return nullptr;
        YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
        for (int i = 0; i < gScript.takeCount; ++i)
        {
            auto* take = new YRyxTakeInfo;
            take->mName = ("Take " + std::to_string(i)).c_str();
            options->mTakeInfo.Add(take);
        }
        options->mCurrentTakeName = "Take 0";
        // The file's options turn animation and pivots off.
        options->SetOption(YStreamOptionsRyx::eAnimation, false);
        options->SetOption(YStreamOptionsRyx::ePivots, false);
        if (gScript.withSceneInfo)
        {
            m_sceneInfo = m_manager.CreateYRyxSceneInfo();
            m_sceneInfo->mTitle = "From the file";
            options->mSceneInfo = m_sceneInfo;
        }
        return options;
    }
    bool Read(YRyxScene& scene, YStreamOptions* options) override
    {
        Record(options);
        // Runs after the options are recorded and before any throw or failure, so a test can have
        // a read that changes the scene and then fails.
        if (gScript.whileReading) gScript.whileReading(scene);
        if (gScript.progressDuringRead && m_importer)
        {
            // The same progress call with a null, an empty and a filled detail, the values 1, 2
            // and 3 telling the three apart.
            m_importer->ProgressUpdate("T", "text", nullptr, 1.f);
            m_importer->ProgressUpdate("T", "text", "", 2.f);
            m_importer->ProgressUpdate("T", "text", "detail", 3.f);
        }
        m_message = "read remarks";
        // Comes before readOk is looked at, so readThrows wins over it and no error is set; the
        // remarks in m_message are already there.
        if (gScript.readThrows) throw std::bad_alloc();
        if (!gScript.readOk) m_error.SetLastError(gScript.readError, "reader's read text");
        return gScript.readOk;
    }
    int GetImportMode() override { return gScript.importMode; }
    void GetVersion(int& major, int& minor, int& revision) override
    {
        major = gScript.version[0];
        minor = gScript.version[1];
        revision = gScript.version[2];
    }
    bool GetDefaultRenderResolution(YString& camera, YString& mode, double& width, double& height) override
    {
        // Returns before touching the four output arguments, so the caller's values stay as they
        // were.
        if (!gScript.hasResolution) return false;
        camera = "Producer Perspective";
        mode = "Custom";
        width = 640;
        height = 480;
        return true;
    }
    YStreamOptions* GetReadOptions(IRyxObject* file, bool parse) override
    {
        gScript.sawFileObject = file != nullptr;
        // Hands on to the plain overload, so optionReads counts this path as well. The plain
        // overload never resets sawFileObject.
        return GetReadOptions(parse);
    }
    bool Read(YRyxScene& scene, YStreamOptions* options, IRyxObject* file) override
    {
        gScript.sawFileObject = file != nullptr;
        return Read(scene, options);
    }
    bool UpdateImportOptions(YStreamOptions*) override { return true; }

private:
    YRyxImporter* m_importer;
    YRyxSceneInfo* m_sceneInfo = nullptr;
};

class FakeWriter : public YRyxNativeWriter
{
public:
    FakeWriter(YRyxSdkManager& manager, const char* kind) : YRyxNativeWriter(manager)
    {
        ++gScript.made;
        ++gScript.alive;
        gScript.kind = kind;
    }
    ~FakeWriter() override { --gScript.alive; }

    bool FileCreate(const char* name) override
    {
        gScript.openedName = name;
        if (!gScript.createOk) m_error.SetLastError(gScript.createError, "writer's create text");
        return gScript.createOk;
    }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return true; }
    YStreamOptions* GetWriteOptions() override
    {
        return gScript.writeOptionsGiven ? YStreamOptionsRyxCreate() : nullptr;
    }
    bool Write(YRyxScene&, YStreamOptions* options) override
    {
        Record(options);
        m_message = "write remarks";
        // Thrown after the options and remarks are recorded, and ahead of the writeOk check, as in
        // the reader.
        if (gScript.writeThrows) throw std::bad_alloc();
        if (!gScript.writeOk) m_error.SetLastError(gScript.writeError, "writer's write text");
        return gScript.writeOk;
    }
    void SetExportMode(int mode) override { gScript.exportMode = mode; }
    // A null password is stored as empty text, because a std::string cannot be assigned a null
    // pointer; the record does not tell the two apart.
    void SetPassword(const char* password) override { gScript.writerPassword = password ? password : ""; }
    YStreamOptions* GetWriteOptions(IRyxObject* file) override
    {
        gScript.sawFileObject = file != nullptr;
        return GetWriteOptions();
    }
    bool Write(YRyxScene& scene, YStreamOptions* options, IRyxObject* file) override
    {
        gScript.sawFileObject = file != nullptr;
        return Write(scene, options);
    }
};

// The native rows, Biovision and DXF; every other row has no constructor.
inline void RegisterFakes()
{
    // Puts back every default, zeroes the counters and drops whileReading, so a test must set its
    // script after this call.
    gScript = Script();
    YRyxImporter::RegisterNativeReader([](YRyxSdkManager& manager, YRyxImporter& importer) -> YRyxNativeReader* {
        return new FakeReader(manager, &importer, "ryx");
    });
    // Empties each row from Biovision on. It has to run before the two registrations below, which
    // it would otherwise wipe out.
    for (int row = YRyxImporter::eBiovisionBvh; row < YRyxImporter::eFileFormatCount; ++row)
        YRyxImporter::RegisterReader(row, nullptr);
    YRyxImporter::RegisterReader(YRyxImporter::eBiovisionBvh, [](YRyxSdkManager& manager) -> YRyxReader* {
        return new FakeReader(manager, nullptr, "bvh");
    });
    YRyxImporter::RegisterReader(YRyxImporter::eAutocadDxf, [](YRyxSdkManager& manager) -> YRyxReader* {
        return new FakeReader(manager, nullptr, "dxf");
    });
    // The two makers differ only in the kind they pass, so gScript.kind shows which one the
    // exporter called.
    YRyxExporter::RegisterNativeWriters(
        [](YRyxSdkManager& manager, YRyxExporter&) -> YRyxNativeWriter* { return new FakeWriter(manager, "ryx6"); },
        [](YRyxSdkManager& manager, YRyxExporter&) -> YRyxNativeWriter* { return new FakeWriter(manager, "ryx5"); });
    for (int row = YRyxExporter::eBiovisionBvh; row < YRyxExporter::eFileFormatCount; ++row)
        YRyxExporter::RegisterWriter(row, nullptr);
    // DXF is the only row past the native ones that gets a writer; Biovision, which has a reader,
    // stays without one here.
    YRyxExporter::RegisterWriter(YRyxExporter::eAutocadDxf, [](YRyxSdkManager& manager) -> YRyxWriter* {
        return new FakeWriter(manager, "dxf");
    });
}

} // namespace ryxiotest

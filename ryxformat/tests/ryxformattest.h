// Test helpers of the RYX format, shared by every test file of the folder: a fixture with the
// format registered and the file bytes pinned, the five encodings of the exporter, the table of
// scenes built in code that the round trip runs (write, read, write again, the two files equal
// byte for byte), import and export through the importer and exporter, and the documents the
// damage sweep and the fuzz corpus start from. Each kind of content adds its scenes to the table.
#pragma once

#include "foundation/tests/tempfolderfixture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryx.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformatregistration.h"
#include "ryxformat/yryxreaderryx.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxthumbnail.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ryxformattest
{
using namespace ryxsdk_600;
using ryxtest::Bytes;

// The seed of the pinned key block of enciphered files.
inline constexpr uint32_t kKeySeed = 0x5EED;

// A fresh folder, an SDK manager, the format registered, and the creation time and key block of
// every file created pinned, so that two writes of one scene give the same bytes.
class RyxFormatTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        YRyxFormat_Register();
        YRyx::PinForTests(ryxtest::FixedTime(), kKeySeed);
        manager = std::make_unique<YRyxSdkManager>();
    }
    void TearDown() override
    {
        manager.reset();
        YRyx::UnpinForTests();
        TempFolderTest::TearDown();
    }

    std::unique_ptr<YRyxSdkManager> manager;
};

// With an importer, an exporter, a scene and native options, for the tests of the reader and the
// writers.
class RyxFrameTest : public RyxFormatTest
{
protected:
    void SetUp() override
    {
        RyxFormatTest::SetUp();
        importer = manager->CreateYRyxImporter();
        exporter = manager->CreateYRyxExporter();
        scene = manager->CreateYRyxScene();
        options = YStreamOptionsRyxCreate();
    }
    void TearDown() override
    {
        options->Destroy(0);
        RyxFormatTest::TearDown();
    }

    YRyxImporter* importer = nullptr;
    YRyxExporter* exporter = nullptr;
    YRyxScene* scene = nullptr;
    YStreamOptionsRyx* options = nullptr;
};

// The exporter's native rows.
struct RyxEncoding
{
    const char* name;
    int exportRow;
    bool binary;
    bool enciphered;
    bool version5;
};

inline const RyxEncoding kRyxEncodings[] = {
    {"v6_binary", YRyxExporter::eRyxBinary, true, false, false},
    {"v6_ascii", YRyxExporter::eRyxAscii, false, false, false},
    {"v6_enciphered", YRyxExporter::eRyxEncrypted, true, true, false},
    {"v5_binary", YRyxExporter::eRyx5Binary, true, false, true},
    {"v5_ascii", YRyxExporter::eRyx5Ascii, false, false, true},
};

// Texts that matter to the encodings: delimiters, comment marks, quotes, brackets, blanks at both
// ends, a long line.
inline const char* const kAwkwardTexts[] = {
    "plain",
    "  blanks at both ends  ",
    "{braces} [brackets] (parens)",
    "a, b; c: d @ e",
    "quote \" and 'single'",
    "line\nfeed and\rreturn",
    "Model::Cube::Scene",
    "",
};

inline std::string LongLine()
{
    std::string text;
    for (int i = 0; text.size() < 300; ++i)
        text += "word" + std::to_string(i) + (i % 7 == 0 ? ", " : " ");
    return text;
}

// A thumbnail of the manager's filled with a pattern.
inline YRyxThumbnail* MakeThumbnail(YRyxSdkManager& manager, YRyxThumbnail::EDataFormat format,
                                    YRyxThumbnail::EImageSize size)
{
    YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
    thumbnail->SetDataFormat(format);
    thumbnail->SetSize(size);
    unsigned char* pixels = thumbnail->GetThumbnailImage();
    for (unsigned i = 0; i < thumbnail->GetSizeInBytes(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return thumbnail;
}

inline void ExpectSameThumbnail(const YRyxThumbnail* expected, const YRyxThumbnail* actual, const std::string& where)
{
    ASSERT_EQ(expected == nullptr, actual == nullptr) << where;
    if (expected == nullptr) return;
    EXPECT_EQ(expected->GetDataFormat(), actual->GetDataFormat()) << where;
    ASSERT_EQ(expected->GetSize(), actual->GetSize()) << where;
    EXPECT_EQ(0, std::memcmp(expected->GetThumbnailImage(), actual->GetThumbnailImage(), expected->GetSizeInBytes()))
        << where;
}

// Scene information of the manager's with the texts given (the title first, the others after it
// in order) and a thumbnail, or none.
inline YRyxSceneInfo* MakeSceneInfo(YRyxSdkManager& manager, const std::vector<std::string>& texts,
                                    YRyxThumbnail* thumbnail)
{
    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    YString* fields[] = {&info->mTitle,    &info->mSubject,  &info->mAuthor,
                         &info->mKeywords, &info->mRevision, &info->mComment};
    for (size_t i = 0; i < 6 && i < texts.size(); ++i)
        *fields[i] = texts[i].c_str();
    info->SetSceneThumbnail(thumbnail);
    return info;
}

// The texts as a file of that encoding gives them back.
inline std::string AsStored(const std::string& text, bool binary)
{
    return binary ? text : ryxtest::AsciiText(text);
}

inline void ExpectSameSceneInfo(const YRyxSceneInfo& expected, const YRyxSceneInfo& actual, bool binary,
                                const std::string& where)
{
    EXPECT_EQ(AsStored(expected.mTitle.ToChars(), binary), actual.mTitle.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mSubject.ToChars(), binary), actual.mSubject.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mAuthor.ToChars(), binary), actual.mAuthor.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mKeywords.ToChars(), binary), actual.mKeywords.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mRevision.ToChars(), binary), actual.mRevision.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mComment.ToChars(), binary), actual.mComment.ToChars()) << where;
    ExpectSameThumbnail(expected.GetSceneThumbnail(), actual.GetSceneThumbnail(), where);
}

// One scene of the round trip: how to build it, the password it is written and read with (empty:
// none), and what the scene read back must hold in each encoding.
struct RyxSceneCase
{
    std::string name;
    std::string password;
    std::function<void(YRyxSdkManager&, YRyxScene&)> build;
    std::function<void(const YRyxScene& built, const YRyxScene& read, const RyxEncoding&)> check;
};

// The scene information travels in the "Summary", which only binary files carry.
inline void CheckSceneInfoInBinary(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    if (!encoding.binary) return;
    ASSERT_NE(read.GetSceneInfo(), nullptr) << encoding.name;
    ExpectSameSceneInfo(*built.GetSceneInfo(), *read.GetSceneInfo(), true, encoding.name);
}

inline std::vector<RyxSceneCase> RyxSceneTable()
{
    std::vector<RyxSceneCase> table;
    table.push_back({"empty", "", [](YRyxSdkManager&, YRyxScene&) {},
                     [](const YRyxScene&, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         EXPECT_EQ(read.GetRootNode()->GetChildCount(true), 0) << encoding.name;
                         EXPECT_EQ(read.GetSceneInfo(), nullptr) << encoding.name;
                     }});
    table.push_back({"scene_info", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         std::vector<std::string> texts(std::begin(kAwkwardTexts), std::end(kAwkwardTexts));
                         texts[3] = LongLine();
                         scene.SetSceneInfo(MakeSceneInfo(manager, texts, nullptr));
                     },
                     CheckSceneInfoInBinary});
    table.push_back({"scene_info_thumbnail", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         scene.SetSceneInfo(MakeSceneInfo(
                             manager, {"Title", "", "Author"},
                             MakeThumbnail(manager, YRyxThumbnail::eRGBA_32, YRyxThumbnail::e64x64)));
                     },
                     CheckSceneInfoInBinary});
    table.push_back({"password", "p@ss \"word\" {1}",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     { scene.SetSceneInfo(MakeSceneInfo(manager, {"Protected"}, nullptr)); },
                     CheckSceneInfoInBinary});
    return table;
}

// Writes the scene through the exporter's row; the exporter's message when it fails.
inline bool ExportScene(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path,
                        const std::string& password, std::string* failure = nullptr)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(row);
    if (!password.empty()) exporter->SetPassword(password.c_str());
    const bool written = exporter->Export(scene);
    if (!written && failure != nullptr) *failure = exporter->GetLastErrorString();
    manager.DestroyYRyxExporter(exporter);
    return written;
}

// Reads the file through the importer; the importer's message when it fails.
inline bool ImportScene(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path,
                        const std::string& password, std::string* failure = nullptr)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    bool read = importer->Initialize(path.c_str());
    if (read)
    {
        if (!password.empty()) importer->SetPassword(password.c_str());
        read = importer->Import(scene);
    }
    if (!read && failure != nullptr) *failure = importer->GetLastErrorString();
    manager.DestroyYRyxImporter(importer);
    return read;
}

// Write, read, write again: the two files must be equal byte for byte, and the scene read must
// hold what the case expects. The first file's bytes are returned.
inline Bytes RoundTrip(YRyxSdkManager& manager, const RyxSceneCase& sceneCase, const RyxEncoding& encoding,
                       const std::string& folder)
{
    const std::string where = sceneCase.name + " " + encoding.name;
    const std::string first = folder + "/" + sceneCase.name + "_" + encoding.name + ".ryx";
    const std::string second = folder + "/" + sceneCase.name + "_" + encoding.name + "_again.ryx";
    YRyxScene* built = manager.CreateYRyxScene();
    sceneCase.build(manager, *built);
    std::string failure;
    EXPECT_TRUE(ExportScene(manager, *built, encoding.exportRow, first, sceneCase.password, &failure))
        << where << ": " << failure;
    YRyxScene* read = manager.CreateYRyxScene();
    EXPECT_TRUE(ImportScene(manager, *read, first, sceneCase.password, &failure)) << where << ": " << failure;
    sceneCase.check(*built, *read, encoding);
    EXPECT_TRUE(ExportScene(manager, *read, encoding.exportRow, second, sceneCase.password, &failure))
        << where << ": " << failure;
    const Bytes bytes = ryxtest::ReadBytes(first);
    EXPECT_FALSE(bytes.empty()) << where;
    EXPECT_TRUE(bytes == ryxtest::ReadBytes(second)) << where << ": the second write differs";
    manager.DestroyYRyxScene(read, true);
    manager.DestroyYRyxScene(built, true);
    return bytes;
}

// What the fuzz target reads: a flags byte, the password and a NUL, then the file.
inline Bytes FuzzInput(const Bytes& file, const std::string& password, uint8_t flags)
{
    Bytes input;
    input.push_back(flags);
    input.insert(input.end(), password.begin(), password.end());
    input.push_back(0);
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

// A reader that reads a file object opened from memory as its own: a damage sweep reads thousands
// of copies, and opening each from disk costs far more than reading it (the file layer's read
// buffer, above all in the sanitized build).
class MemoryReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;

    // The copy must outlive the read; false when its header does not open.
    bool OpenCopy(Bytes& copy)
    {
        copy.reserve(copy.size() + 1); // an empty copy still gives a block to point at
        IRyxObject* file = YRyxObjectCreate();
        if (m_ownFile != nullptr) FileClose();
        m_ownFile = m_file = file;
        return file->ProjectOpen(copy.data(), unsigned(copy.size()), false, false, nullptr);
    }
    int FileError() const { return m_ownFile != nullptr ? m_ownFile->GetLastErrorID() : -1; }
    // Options the reader made, with their scene information (the manager's).
    void Release(YStreamOptionsRyx* options)
    {
        if (options->mSceneInfo != nullptr) m_manager.DestroyYRyxSceneInfo(options->mSceneInfo);
        options->mSceneInfo = nullptr;
        options->Destroy(0);
    }
};

// Reads a damaged copy as the importer would: its options (which read the Summary, or compute
// them and try to add one), every take description, then the document with the password. Success
// or a failure with an error id.
inline void ReadDamaged(MemoryReader& reader, YRyxScene& scene, Bytes& copy, const std::string& password,
                        const std::string& where)
{
    if (!reader.OpenCopy(copy))
    {
        EXPECT_GE(reader.FileError(), 0) << where;
        return;
    }
    auto* options = dynamic_cast<YStreamOptionsRyx*>(reader.GetReadOptions(true));
    if (options == nullptr) options = YStreamOptionsRyxCreate();
    for (int i = 0; i < options->mTakeInfo.GetCount(); ++i)
    {
        EXPECT_NE(options->mTakeInfo.GetAt(i), nullptr) << where;
    }
    options->mPassword = password.c_str();
    if (!reader.Read(scene, options))
    {
        EXPECT_GE(reader.GetLastErrorID(), 0) << where;
    }
    reader.Release(options);
}

// The seeded damage sweep over the bytes from `from` on, where the format's content lies (the
// header before them is the file container's, swept by its own tests): every damaged or cut copy
// keeps the bytes before intact.
inline void DamageSweepFrom(const Bytes& good, size_t from, uint32_t seed, const std::string& alphabet,
                            const std::function<void(Bytes&, const std::string&)>& read)
{
    ASSERT_LE(from, good.size());
    const Bytes head(good.begin(), good.begin() + std::ptrdiff_t(from));
    const Bytes tail(good.begin() + std::ptrdiff_t(from), good.end());
    ryxtest::DamageSweep(tail, seed, 3, alphabet,
                         [&](Bytes& damaged, const std::string& label)
                         {
                             Bytes whole = head;
                             whole.insert(whole.end(), damaged.begin(), damaged.end());
                             read(whole, label + " after " + std::to_string(from));
                         });
}

// Opens a file so that it can only be read: no write permission, and the super-user (who writes
// anyway) opens it as the unprivileged user "nobody". open gets the path.
inline bool OpenReadOnly(const std::string& folder, const std::string& path, const std::function<bool()>& open)
{
    chmod(path.c_str(), 0444);
    chmod(folder.c_str(), 0755);
    const bool root = geteuid() == 0;
    if (root)
    {
        EXPECT_EQ(seteuid(65534), 0);
    }
    const bool opened = open();
    if (root)
    {
        EXPECT_EQ(seteuid(0), 0);
    }
    chmod(path.c_str(), 0644);
    return opened;
}

} // namespace ryxformattest

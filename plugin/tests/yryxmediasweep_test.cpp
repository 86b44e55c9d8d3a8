// Every road that copies a file the scene names beside an export or embeds it in one (the exporter's
// rows that do: the OBJ and 3DS texture copies, the RYX rows' embedded media; and the plug-in's
// RYXExport with embedded textures) on every kind of file a scene may name: one rule on every road,
// judged against the road's plain export (of a scene naming an image everyone may read). An image,
// or a link to one, travels as the plain image does: its bytes whole, in the same format, the file
// read back, the message and what is left in the folder as the plain export's. A file that is no
// image, a private file (others may not read it), or a link to one, is neither copied nor embedded,
// and the export's message names it; all else is as the plain export's. The rows are the
// exporter's own: a row that carries the image of the first column is a road, so a row registered
// later joins the sweep.
#include "foundation/tests/sweeptable.h"
#include "io/ystreamoptionsryx.h"
#include "plugin/tests/ryxsorntest.h"
#include "plugin/tests/yryxsweep.h"
#include "ryxfile/yryx.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// What the scene's texture names, in the table's order.
enum MediaSweepFile
{
    eMediaImage,       // a PNG image, everyone may read it
    eMediaNoImage,     // a text (a key, a letter) under an image's name
    eMediaPrivate,     // a PNG image only its owner may read (0600)
    eMediaGroup,       // a PNG image its owner and group may read (0640)
    eMediaLinkImage,   // a link to an image
    eMediaLinkPrivate, // a link to a private image
    eMediaLinkNoImage, // a link to a text
    eMediaBackslash,   // an image, the export in a folder named "x\\y" (beside a folder "x/y")
    eMediaFileCount
};

const char* const kMediaSweepFileNames[eMediaFileCount] = {
    "an image", "no image", "a private image (0600)", "a group's image (0640)", "a link to an image",
    "a link to a private image", "a link to no image", "an image, the export in x\\y"};

bool MediaSweepTravels(int file)
{
    return file == eMediaImage || file == eMediaLinkImage || file == eMediaBackslash;
}

// The bytes that stand for a file's content, in no path: found anywhere in a case's export folder,
// the file travelled. Every image holds the same bytes, so that a case's copy is the plain one's.
const char kMediaSweepMark[] = "QZXJ-media-JXZQ";

// The plug-in's road: one more row after the exporter's.
constexpr int kMediaSweepPluginRow = YRyxExporter::eFileFormatCount;

std::string MediaSweepRowName(int row, bool embedding = true)
{
    if (row == kMediaSweepPluginRow && !embedding) return "plug-in RYXExport";
    return row == kMediaSweepPluginRow ? std::string("plug-in RYXExport, embedded textures")
                                       : std::string(YRyxExporter::GetFileFormatDescription(row));
}

class MediaRoadSweep : public LoadedPluginTest
{
protected:
    void SetUp() override
    {
        LoadedPluginTest::SetUp();
        ryxsweep::RegisterFormats();
        chmod(m_dir.c_str(), 0755);
        std::filesystem::create_directories(Path("sources"));
        const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        for (int file = 0; file < eMediaFileCount; ++file)
        {
            const std::string mark = kMediaSweepMark;
            const bool text = file == eMediaNoImage || file == eMediaLinkNoImage;
            const std::string bytes =
                text ? "-----BEGIN PRIVATE KEY-----\n" + mark + "\n-----END PRIVATE KEY-----\n"
                     : png + mark;
            // Each kind in a folder of its own under one name, so that the copies and the names a file
            // keeps are the plain image's but for that folder; a link's file under the same name too.
            const bool link = file == eMediaLinkImage || file == eMediaLinkPrivate || file == eMediaLinkNoImage;
            std::filesystem::create_directories(Path("sources/" + std::to_string(file) + "/real"));
            const std::string target = Path("sources/" + std::to_string(file) + "/real/texture.png");
            const std::string named = Path("sources/" + std::to_string(file) + "/texture.png");
            ryxsweep::WriteBytes(link ? target : named, bytes);
            const mode_t mode = file == eMediaPrivate || file == eMediaLinkPrivate ? 0600
                                : file == eMediaGroup                               ? 0640
                                                                                    : 0644;
            chmod((link ? target : named).c_str(), mode);
            if (link) std::filesystem::create_symlink(target, named);
            m_named.push_back(named);
        }
    }

    // True when the mark stands in any file under the folder.
    static bool Carried(const std::string& folder)
    {
        for (const std::string& entry : ryxsweep::Entries(folder))
        {
            const std::string path = folder + "/" + entry;
            std::error_code error;
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)) &&
                ryxsweep::ReadBytes(path).find(kMediaSweepMark) != std::string::npos)
                return true;
        }
        return false;
    }

    // Reads the export back through the importer's row of its format, so that embedded media come
    // out into the folder beside it (an enciphered file shows no mark in its bytes); the scene read,
    // at the plain export's times when they are known.
    void ReadBack(int exporterRow, const std::string& path)
    {
        m_back = ryxsweep::ReadWhole(exporterRow, path, "", m_plainBack);
    }

    // A text of a case with the file's own folder as the plain image's.
    static std::string AsPlain(std::string text, int file)
    {
        const std::string from = "sources/" + std::to_string(file) + "/", to = "sources/0/";
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        return text;
    }

    // What an export of the road left: what it said, its file read back whole, and the folder (the
    // file itself aside, which a cipher hides), with the case's names as the plain one's.
    struct MediaOutcome
    {
        std::string said;
        ryxsweep::ReadOutcome back;
        ryxoutcome::OutcomeFolder folder;
    };
    MediaOutcome OutcomeOf(int file, const std::string& folder, const std::string& written, const std::string& said)
    {
        MediaOutcome outcome;
        const std::string name = std::filesystem::path(written).filename().string();
        outcome.said = AsPlain(said, file);
        for (size_t at = 0; (at = outcome.said.find(folder, at)) != std::string::npos; at += 8)
            outcome.said.replace(at, folder.size(), "<folder>");
        outcome.back = m_back;
        for (auto& [key, entry] : outcome.back.scene)
            entry.text = AsPlain(entry.text, file);
        for (const auto& [entry, what] : ryxsweep::FolderOutcome(folder, {name}))
            outcome.folder[AsPlain(entry, file)] = what;
        return outcome;
    }

    // The sweep scene, its texture naming the image, exported through the row to the path, with
    // embedded media asked when `embed`: true when written; what the export said, and its error.
    static bool ExportSweepScene(int row, const std::string& path, const std::string& image, bool embed,
                                 std::string& said, std::string& error)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ryxsweep::BuildScene(manager, *scene, image);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        YStreamOptions* options = exporter->GetExportOptions();
        if (embed && options && options->Is(YStreamOptionsRyx::ClassId))
            static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
        const bool written = options && exporter->Export(*scene, options);
        error = written ? "" : exporter->GetLastErrorString();
        YString message;
        exporter->GetMessage(message);
        said = message.ToChars();
        if (options) exporter->ReleaseExportOptions(options);
        manager.DestroyYRyxExporter(exporter);
        manager.DestroyYRyxScene(scene, true);
        return written;
    }

    // One export through the exporter's row of a scene whose texture names the file; what the
    // export said ("" when it failed: "not written"). Runs in a child process.
    std::string ExportRow(int row, int file, const std::string& folder, std::string& said)
    {
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        std::string error;
        const bool written = ExportSweepScene(row, path, m_named[size_t(file)], true, said, error);
        if (written) ReadBack(row, path);
        return written ? path : std::string();
    }

    // The same through the plug-in in the host: a textured box, RYXExport with embedded textures
    // and the dialog off, so that what the export says goes to its log (or the host's errors).
    std::string ExportPlugin(int file, const std::string& folder, std::string& said)
    {
        const std::string scene =
            ShinyBoxScene() +
            "node fileTexture wood\nset wood.fileTextureName " +
            SornQuote(m_named[size_t(file)]) + "\nconnect wood.outColor shiny.color\n";
        std::string error;
        host().scene().clear();
        if (!HSceneFile::load(scene, error)) return "";
        std::remove(Path("ryxsornlog.txt").c_str());
        const std::string path = folder + "/scene.ryx";
        HValue value;
        m_err.str("");
        const bool written =
            host().execute("RYXExportShowUI -v false", false, false, value) &&
            host().execute("RYXExportEmbeddedTextures -v true", false, false, value) &&
            host().execute("RYXExport -f " + SornQuote(path), false, false, value);
        said = Log() + m_err.str();
        if (written) ReadBack(YRyxExporter::eRyxBinary, path);
        return written ? path : std::string();
    }

    // The export of the road of a scene naming the file, in the folder: its outcome, or why it was
    // not written.
    std::string Export(int row, int file, const std::string& folder, MediaOutcome& outcome)
    {
        std::string said;
        const std::string written = row == kMediaSweepPluginRow ? ExportPlugin(file, folder, said)
                                                                 : ExportRow(row, file, folder, said);
        if (written.empty()) return "not written: " + said;
        outcome = OutcomeOf(file, folder, written, said);
        return "";
    }

    // One case: "ok" when the rule held and all else is as the plain export's; "-" when the row
    // carries no image (no road).
    std::string RunCase(int row, int file)
    {
        const std::string base = Path("cases/" + std::to_string(row) + "_" + std::to_string(file));
        // A folder whose name holds a backslash, beside the folder that name would be were the
        // backslash a separator.
        const std::string folder = file == eMediaBackslash ? base + "/x\\y" : base;
        std::filesystem::create_directories(folder);
        if (file == eMediaBackslash) std::filesystem::create_directories(base + "/x/y");
        // The plain export first: the image everyone may read, in a folder of its own as deep as the
        // case's; the case's file is read back at its times.
        MediaOutcome plain;
        m_plainBack = nullptr;
        if (file != eMediaImage)
        {
            const std::string plainFolder = Path("cases/" + std::to_string(row) + "_plain_" + std::to_string(file)) +
                                            (file == eMediaBackslash ? "/plain" : "");
            std::filesystem::create_directories(plainFolder);
            if (const std::string plainFailed = Export(row, eMediaImage, plainFolder, plain); !plainFailed.empty())
                return "the plain export: " + plainFailed;
            m_plainBack = &plain.back;
        }
        MediaOutcome outcome;
        const std::string failed = Export(row, file, folder, outcome);
        m_plainBack = nullptr;
        if (!failed.empty()) return file == eMediaImage ? "-" : failed;
        const bool carried = Carried(folder);
        if (file == eMediaBackslash && Carried(base + "/x")) return "in x/y";
        const std::string& named = m_named[size_t(file)];
        if (file == eMediaImage) return carried ? "ok" : "-";
        std::vector<std::string> differences;
        const bool travels = MediaSweepTravels(file);
        if (travels && !carried)
            return outcome.said.find(AsPlain(named, file)) != std::string::npos ? "left out: " + outcome.said
                                                                                : "left out, unsaid";
        if (!travels && carried)
            return row == kMediaSweepPluginRow || std::string(YRyxExporter::GetFileFormatExtension(row)) == "ryx"
                       ? "embedded"
                       : "copied";
        if (!travels && outcome.said.find(AsPlain(named, file)) == std::string::npos) return "left out, not named";
        if (travels)
        {
            // The image's bytes whole and in their format, the scene read back, and all the export
            // said and left, as the plain export's.
            for (const std::string& line : ryxsweep::ReadDifferences(plain.back, outcome.back))
                differences.push_back(line);
            for (const std::string& line : ryxsweep::MessageDifferences(plain.said, outcome.said))
                differences.push_back(line);
            for (const std::string& line : ryxsweep::FolderDifferences(plain.folder, outcome.folder))
                differences.push_back(line);
        }
        else
        {
            // Left out, and the message names it (what the scene reads back as follows from that):
            // the message still says what the plain one says, and nothing is left that the plain
            // export does not leave; what it says of the texture itself (the name it comes back
            // under) goes with the texture.
            for (const std::string& line : ryxsweep::MessageDifferences(plain.said, outcome.said))
                if (line.rfind("no longer says", 0) == 0 && line.rfind("no longer says \"Texture ", 0) != 0)
                    differences.push_back(line);
            for (const auto& [entry, bytes] : outcome.folder)
                if (!plain.folder.count(entry)) differences.push_back("left " + entry + ", which the plain export does not");
        }
        return differences.empty() ? "ok" : ryxsweep::FirstDifference(differences);
    }

    std::vector<std::string> m_named;
    ryxsweep::ReadOutcome m_back;                   // the last export read back
    const ryxsweep::ReadOutcome* m_plainBack = nullptr; // the plain export's, at whose times it is read
    ryxsweep::PinnedFiles m_pinned;
};

// Every road × every kind of file; without RYX_SWEEP_FULL, the image for every row (it tells which
// rows are roads) and the other kinds on a diagonal slice.
TEST_F(MediaRoadSweep, EveryRoadOnEveryKindOfFile)
{
    SweepTable table(SweepTable::Full() ? "Roads that copy or embed × the file a scene names"
                                        : "Roads that copy or embed × the file a scene names (a slice: \"-\" also "
                                          "marks a case not run)",
                     "exporter row");
    struct Case
    {
        int row;
        int file;
    };
    std::vector<Case> cases;
    for (int row = 0; row <= kMediaSweepPluginRow; ++row)
        for (int file = 0; file < eMediaFileCount; ++file)
        {
            table.Set(MediaSweepRowName(row), kMediaSweepFileNames[file], "-");
            if (SweepTable::Full() || file == eMediaImage || (row + file) % 3 == 0) cases.push_back({row, file});
        }
    // The image first: a row that does not carry it is no road, and its other cases are not run.
    std::vector<std::string> cells = ryxsweep::RunForked(cases.size(),
                                                         [&](size_t i)
                                                         {
                                                             const Case& c = cases[i];
                                                             if (c.file != eMediaImage) return std::string("?");
                                                             return RunCase(c.row, c.file);
                                                         });
    std::vector<bool> road(size_t(kMediaSweepPluginRow) + 1, false);
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].file == eMediaImage) road[size_t(cases[i].row)] = cells[i] == "ok";
    const std::vector<std::string> rest = ryxsweep::RunForked(cases.size(),
                                                              [&](size_t i)
                                                              {
                                                                  const Case& c = cases[i];
                                                                  if (c.file == eMediaImage) return std::string("-");
                                                                  if (!road[size_t(c.row)]) return std::string("-");
                                                                  return RunCase(c.row, c.file);
                                                              });
    int roads = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const std::string& cell = c.file == eMediaImage ? cells[i] : rest[i];
        roads += c.file == eMediaImage && cell == "ok";
        table.Set(MediaSweepRowName(c.row), kMediaSweepFileNames[c.file], cell);
        EXPECT_TRUE(cell == "ok" || cell == "-")
            << MediaSweepRowName(c.row) << ", " << kMediaSweepFileNames[c.file] << ": " << cell;
    }
    // The OBJ and 3DS copies, the three binary RYX rows and the plug-in's export at least.
    EXPECT_GE(roads, 6) << "rows that carry an image";
    for (const int row : {int(YRyxExporter::eOstalObj), int(YRyxExporter::e3DStudio3ds), int(YRyxExporter::eRyxBinary),
                          kMediaSweepPluginRow})
        EXPECT_TRUE(road[size_t(row)]) << MediaSweepRowName(row) << " carries no image";
}

// What stands beside a RYX file that a write must leave as the user has it, in the table's order.
enum RyxBesideForm
{
    eWriteBesideUsersFiles,   // NAME.ryd holding the user's own files
    eWriteBesideOlder,        // NAME.ryd holding only an older version of the project ("Project.bin")
    eWriteBesideOlderAndUsers, // NAME.ryd holding an older version ("Project.txt") and the user's files
    eWriteBesideNotesNamedSo, // NAME.ryd holding a "Project.txt" of the user's that is no RYX file
    eWriteBesideBackslashName, // the file "a\\b.ryx", the user's "a/b.ryx" beside it
    eWriteBesideBackslashFolder, // the file "x\\y/scene.ryx", the user's "x/y/scene.ryx" beside it
    eWriteBesideFormCount
};

const char* const kRyxBesideFormNames[eWriteBesideFormCount] = {
    "NAME.ryd: the user's files", "NAME.ryd: an older version only", "NAME.ryd: an older version and the user's",
    "NAME.ryd: the user's Project.txt", "a\\b.ryx beside a/b.ryx", "x\\y/scene.ryx beside x/y/scene.ryx"};

class RyxWriteBesideSweep : public MediaRoadSweep
{
protected:
    // The RYX rows of the exporter, then the plug-in's export.
    static std::vector<int> Rows()
    {
        std::vector<int> rows;
        for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
            if (std::string(YRyxExporter::GetFileFormatExtension(row)) == "ryx") rows.push_back(row);
        rows.push_back(kMediaSweepPluginRow);
        return rows;
    }

    // A RYX file of one record, as an older version of a project is.
    static std::string OlderVersion(const std::string& path, bool binary)
    {
        YRyx file;
        file.ProjectCreateDirect(path.c_str(), binary, false, nullptr);
        file.FieldWriteBegin("Older");
        file.FieldWriteEnd();
        file.ProjectClose();
        return ryxsweep::ReadBytes(path);
    }

    // One export of the row to the path (the plug-in's of a one-box host scene): what it said, "" for
    // a success in `failed` or why not.
    std::string WriteBeside(int row, const std::string& path, std::string& failed)
    {
        std::string said;
        bool written = false;
        if (row == kMediaSweepPluginRow)
        {
            const std::string scene = "node transform box\nnode mesh boxShape -parent |box\n"
                                      "mesh |box|boxShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n";
            std::string error;
            host().scene().clear();
            if (!HSceneFile::load(scene, error))
            {
                failed = "no scene: " + error;
                return "";
            }
            HValue value;
            m_err.str("");
            written = host().execute("RYXExportShowUI -v false", false, false, value) &&
                      host().execute("RYXExport -f " + SornQuote(path), false, false, value);
            said = m_err.str();
            failed = written ? "" : said;
            return said;
        }
        ExportSweepScene(row, path, m_named[eMediaImage], false, said, failed);
        return said;
    }

    std::string RunBeside(int row, int form)
    {
        const std::string base = Path("beside/" + std::to_string(row) + "_" + std::to_string(form));
        std::filesystem::create_directories(base);
        std::string name = "scene.ryx";
        std::string users; // the user's file a backslash taken for a separator would replace
        if (form == eWriteBesideBackslashName)
        {
            name = "a\\b.ryx";
            users = "a/b.ryx";
        }
        else if (form == eWriteBesideBackslashFolder)
        {
            std::filesystem::create_directories(base + "/x\\y");
            name = "x\\y/scene.ryx";
            users = "x/y/scene.ryx";
        }
        // What must stay, by path under the case's folder, and what must go.
        std::map<std::string, std::string> kept;
        std::vector<std::string> gone;
        const std::string folder = base + "/scene.ryd";
        const auto put = [&](const std::string& entry, const std::string& bytes, bool stays)
        {
            std::filesystem::create_directories(std::filesystem::path(base + "/" + entry).parent_path());
            ryxsweep::WriteBytes(base + "/" + entry, bytes);
            if (stays)
                kept[entry] = bytes;
            else
                gone.push_back(entry);
        };
        if (!users.empty()) put(users, "the user's own file\n", true);
        const bool withUsers = form == eWriteBesideUsersFiles || form == eWriteBesideOlderAndUsers;
        if (withUsers)
        {
            put("scene.ryd/notes.txt", "the user's notes\n", true);
            put("scene.ryd/pictures/pic.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pic", true);
        }
        if (form == eWriteBesideOlder) put("scene.ryd/Project.bin", OlderVersion(base + "/older.bin", true), false);
        if (form == eWriteBesideOlderAndUsers) put("scene.ryd/Project.txt", OlderVersion(base + "/older.txt", false), false);
        if (form == eWriteBesideNotesNamedSo) put("scene.ryd/Project.txt", "the user's notes, named so\n", true);
        std::filesystem::remove(base + "/older.bin");
        std::filesystem::remove(base + "/older.txt");
        if (form <= eWriteBesideNotesNamedSo) chmod(folder.c_str(), 0755);

        // The same export done plainly: nothing beside the file, a folder of its own as deep as the file's.
        const std::string plainFolder = Path("beside/plain_" + std::to_string(row) + "_" + std::to_string(form)) +
                                        (form == eWriteBesideBackslashFolder ? "/plain" : "");
        std::filesystem::create_directories(plainFolder);
        std::string plainFailed;
        const std::string plainSaid = WriteBeside(row, plainFolder + "/scene.ryx", plainFailed);
        if (!plainFailed.empty()) return "the plain export fails: " + plainFailed;
        const ryxoutcome::OutcomeFolder plainLeft = ryxsweep::FolderOutcome(plainFolder, {"scene.ryx"});

        const std::string path = base + "/" + name;
        const std::set<std::string> before = ryxsweep::Entries(base);
        std::string failed;
        const std::string said = WriteBeside(row, path, failed);
        if (!failed.empty()) return "not written: " + failed;
        for (const auto& [entry, bytes] : kept)
        {
            if (!std::filesystem::exists(base + "/" + entry)) return "the user's " + entry + " removed";
            if (ryxsweep::ReadBytes(base + "/" + entry) != bytes) return "the user's " + entry + " replaced";
        }
        if (!std::filesystem::is_regular_file(path)) return "not at the name given";
        for (const std::string& entry : gone)
            if (std::filesystem::exists(base + "/" + entry)) return "the older " + entry + " kept";
        const bool folderLeft = std::filesystem::exists(folder);
        if (withUsers || form == eWriteBesideNotesNamedSo)
        {
            if (!folderLeft) return "the folder removed";
        }
        else if (folderLeft)
            return "the emptied folder kept";
        // Against the plain export: the same bytes, the same message, nothing else left.
        if (const std::string bytes =
                ryxsweep::BytesDifference(ryxsweep::ReadBytes(plainFolder + "/scene.ryx"), ryxsweep::ReadBytes(path));
            !bytes.empty())
            return bytes;
        std::string normalized = said;
        const std::string folderOf = std::filesystem::path(path).parent_path().string();
        for (const auto& [from, to] : {std::pair<std::string, std::string>{path, plainFolder + "/scene.ryx"},
                                       {folderOf, plainFolder}})
            for (size_t at = 0; (at = normalized.find(from, at)) != std::string::npos; at += to.size())
                normalized.replace(at, from.size(), to);
        if (const std::string message = ryxsweep::FirstDifference(ryxsweep::MessageDifferences(plainSaid, normalized));
            !message.empty())
            return message;
        // What the write made beside its file, named after the file as the plain one's is.
        const std::string here = std::filesystem::path(path).parent_path().string();
        const std::string stem = std::filesystem::path(name).stem().string();
        for (const std::string& entry : ryxsweep::Entries(base))
        {
            if (before.count(entry) || base + "/" + entry == path) continue;
            std::string relative = std::filesystem::relative(base + "/" + entry, here).string();
            if (relative.rfind(stem, 0) == 0) relative = "scene" + relative.substr(stem.size());
            if (plainLeft.count(relative)) continue;
            return "left " + entry + ", which the plain export does not";
        }
        return "ok";
    }
};

// Every RYX row and the plug-in's export × what stands beside the file: what the user has there
// stays; of the data folder only the older version of the project goes, then the folder if emptied;
// a backslash is a character of the name. Without RYX_SWEEP_FULL, a diagonal slice.
TEST_F(RyxWriteBesideSweep, WhatStandsBesideTheFileStays)
{
    SweepTable table(SweepTable::Full() ? "RYX writers × what stands beside the file"
                                        : "RYX writers × what stands beside the file (a slice: \"-\" also marks a "
                                          "case not run)",
                     "exporter row");
    struct Case
    {
        int row;
        int form;
    };
    std::vector<Case> cases;
    const std::vector<int> rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (int form = 0; form < eWriteBesideFormCount; ++form)
        {
            table.Set(MediaSweepRowName(rows[r], false), kRyxBesideFormNames[form], "-");
            if (SweepTable::Full() || (int(r) + form) % 2 == 0) cases.push_back({rows[r], form});
        }
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(), [&](size_t i) { return RunBeside(cases[i].row, cases[i].form); });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        table.Set(MediaSweepRowName(cases[i].row, false), kRyxBesideFormNames[cases[i].form], cells[i]);
        EXPECT_EQ(cells[i], "ok") << MediaSweepRowName(cases[i].row, false) << ", "
                                  << kRyxBesideFormNames[cases[i].form];
    }
}

} // namespace

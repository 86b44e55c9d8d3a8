// Every row of the importer on every kind of bad input, each read into a scene that already holds
// nodes, properties, takes and keys, judged against the same read done plainly (the row's good
// file): refused with the file and the cause (the system's reason where the system gave one, the
// line where a line is at fault), the scene exactly as before and nothing left in the folder; or,
// for a file that is also one of the row's, read whole as the plain read reads it, saying what it
// says. The rows are the importer's own, and their good files are what the exporter's row of the
// same format writes of one scene, so a row registered later joins the sweep.
#include "foundation/tests/corpusfolder.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/tests/yryximportstate.h"
#include "plugin/tests/yryxsweep.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The inputs, in the table's order.
enum ReaderSweepInput
{
    eReaderSweepEmpty,
    eReaderSweepFolder,
    eReaderSweepMissing,
    eReaderSweepNoPermission, // a good file the reading user may not open
    eReaderSweepImage,
    eReaderSweepText,
    eReaderSweepRandom,
    eReaderSweepHalf,        // the first half of a good file
    eReaderSweepOtherFormat, // the good files of the rows of other extensions
    eReaderSweepHeaderOnly,
    eReaderSweepZeroFrames, // the motion rows: the header, its frame count 0
    eReaderSweepShortLine,  // the text rows: a line of numbers one value short
    eReaderSweepInputCount
};

const char* const kReaderSweepInputNames[eReaderSweepInputCount] = {
    "empty",        "folder",     "missing",      "no permission", "image",       "text",
    "random bytes", "first half", "other format", "header only",   "zero frames", "short line"};

bool ReaderSweepIsText(const std::string& bytes)
{
    for (const unsigned char c : bytes)
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    return !bytes.empty();
}

std::vector<std::string> ReaderSweepLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    return lines;
}

bool ReaderSweepIsNumber(const std::string& token)
{
    char* end = nullptr;
    std::strtod(token.c_str(), &end);
    return !token.empty() && end == token.c_str() + token.size();
}

// A line's shape: each token's word, or "#" for a number; and how many numbers it holds.
std::pair<std::string, int> ReaderSweepShape(const std::string& line)
{
    std::istringstream in(line);
    std::string shape;
    int numbers = 0;
    for (std::string token; in >> token;)
    {
        const bool number = ReaderSweepIsNumber(token);
        numbers += number;
        shape += (number ? std::string("#") : token) + " ";
    }
    return {shape, numbers};
}

// The index of the first line of the commonest shape of two numbers or more (a text file's frames
// or data lines), and of its last line; -1 when there is none.
std::pair<int, int> ReaderSweepDataLines(const std::vector<std::string>& lines)
{
    std::map<std::string, std::vector<int>> shapes;
    for (int i = 0; i < int(lines.size()); ++i)
        if (const auto [shape, numbers] = ReaderSweepShape(lines[size_t(i)]); numbers >= 2)
            shapes[shape].push_back(i);
    const std::vector<int>* commonest = nullptr;
    for (const auto& [shape, at] : shapes)
        if (!commonest || at.size() > commonest->size() ||
            (at.size() == commonest->size() && at[0] < (*commonest)[0]))
            commonest = &at;
    if (!commonest) return {-1, -1};
    return {commonest->front(), commonest->back()};
}

std::string ReaderSweepJoin(const std::vector<std::string>& lines, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count && i < lines.size(); ++i)
        text += lines[i];
    return text;
}

// The names in the folder itself (what a read leaves beside a file shows there).
std::set<std::string> ReaderSweepNames(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

uint16_t ReaderSweepWord(const std::string& bytes, size_t at)
{
    return at + 1 < bytes.size() ? uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8) : 0;
}

class ReaderSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_texture = ryxsweep::PrepareFolder(m_dir);
        std::filesystem::create_directory(Path("good"));
        std::filesystem::create_directory(Path("inputs"));
        chmod(Path("inputs").c_str(), 0755);
    }

    std::string GoodPath(int exporterRow) const
    {
        return Path("good/" + std::to_string(exporterRow) + "." +
                    YRyxExporter::GetFileFormatExtension(exporterRow));
    }

    // The sweep scene written through every exporter row, in a child process; the rows that could
    // not write it, with why.
    std::string WriteGoodFiles()
    {
        const std::vector<std::string> cells =
            ryxsweep::RunForked(size_t(YRyxExporter::eFileFormatCount),
                                [this](size_t row)
                                {
                                    YRyxSdkManager manager;
                                    YRyxScene* scene = manager.CreateYRyxScene();
                                    ryxsweep::BuildScene(manager, *scene, m_texture);
                                    YStreamOptions* options = nullptr;
                                    if (int(row) == YRyxExporter::eAcclaimAmc)
                                        options = ExportOptions(manager, *scene, YRyxExporter::eAcclaimAsf,
                                                                Path("good/amc_skeleton.asf"));
                                    const std::string path = GoodPath(int(row));
                                    YStreamOptions* used =
                                        ExportOptions(manager, *scene, int(row), path, options);
                                    const bool written = used != nullptr;
                                    if (used) used->Destroy(0);
                                    manager.DestroyYRyxScene(scene, true);
                                    return written ? std::string("ok") : "not written";
                                });
        std::string faults;
        for (size_t row = 0; row < cells.size(); ++row)
            if (cells[row] != "ok")
                faults +=
                    std::string(YRyxExporter::GetFileFormatDescription(int(row))) + ": " + cells[row] + "\n";
        return faults;
    }

    // Exports the scene through the row (with the options given, else the row's) and gives the
    // options used, null when the export failed.
    static YStreamOptions* ExportOptions(YRyxSdkManager& manager, YRyxScene& scene, int row,
                                         const std::string& path, YStreamOptions* options = nullptr)
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        if (!options) options = exporter->GetExportOptions();
        const bool written = exporter->Export(scene, options);
        manager.DestroyYRyxExporter(exporter);
        if (written) return options;
        if (options) options->Destroy(0);
        return nullptr;
    }

    // The importer row's good file: what its exporter row wrote.
    std::string Good(int row) const { return GoodPath(ryxsweep::ExporterRowOf(row)); }

    // The header alone of the row's good file, as a file of the format holds it when nothing
    // follows: "" when the format has none that the sweep knows.
    std::string HeaderOnly(int row)
    {
        const std::string extension = YRyxImporter::GetFileFormatExtension(row);
        const std::string good = ryxsweep::ReadBytes(Good(row));
        if (extension == "ryx")
        {
            // The file container's own file of no section: its header.
            const std::string path = Path("inputs/container_header.ryx");
            IRyxObject* file = YRyxObjectCreate();
            YRyxFileHeaderInfo info;
            info.mFileVersion = 6000;
            file->ProjectCreate(path.c_str(), row != YRyxImporter::eRyxAscii,
                                row == YRyxImporter::eRyxEncrypted, &info);
            file->ProjectClose();
            file->Destroy(0);
            const std::string bytes = ryxsweep::ReadBytes(path);
            std::filesystem::remove(path);
            return bytes;
        }
        if (extension == "3ds")
            return good.substr(0, 2) + std::string("\x06\0\0\0", 4); // the root chunk alone
        if (extension == "c3d")
        {
            // The header and parameter blocks, up to the data block the header names.
            const size_t data = size_t(ReaderSweepWord(good, 16));
            return data >= 2 && (data - 1) * 512 <= good.size() ? good.substr(0, (data - 1) * 512) : "";
        }
        if (!ReaderSweepIsText(good)) return "";
        const std::vector<std::string> lines = ReaderSweepLines(good);
        if (extension == "dxf")
        {
            // The HEADER section and the end of the file.
            const std::string header = "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n";
            const size_t at = good.find("HEADER");
            const size_t end = at == std::string::npos ? std::string::npos : good.find("ENDSEC", at);
            return (end == std::string::npos ? header : good.substr(0, good.find('\n', end) + 1)) +
                   "  0\nEOF\n";
        }
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // An ASF skeleton's header ends where its root starts; an OBJ file's at its first vertex.
            if (extension == "asf" && lines[i].rfind(":root", 0) == 0) return ReaderSweepJoin(lines, i);
            if (extension == "obj" && lines[i].rfind("v ", 0) == 0) return ReaderSweepJoin(lines, i);
        }
        if (extension == "asf" || extension == "obj") return "";
        // A motion file's header ends where its frames start.
        const int first = ReaderSweepDataLines(lines).first;
        return first > 0 ? ReaderSweepJoin(lines, size_t(first)) : "";
    }

    // The header of a motion row with its count of frames 0: "" when it counts none.
    std::string ZeroFrames(int row)
    {
        const std::string header = HeaderOnly(row);
        if (header.empty()) return "";
        if (std::string(YRyxImporter::GetFileFormatExtension(row)) == "c3d")
        {
            // The last frame before the first.
            std::string bytes = header;
            const uint16_t last = uint16_t(ReaderSweepWord(bytes, 6) - 1);
            bytes[8] = char(last & 0xff);
            bytes[9] = char(last >> 8);
            return bytes;
        }
        // Every number of the header that counts the frames written.
        std::string zero;
        bool counted = false;
        const std::string frames = std::to_string(ryxsweep::kFrames);
        for (size_t i = 0; i < header.size();)
        {
            const bool atToken =
                header.compare(i, frames.size(), frames) == 0 &&
                (i == 0 || !std::isalnum(uint8_t(header[i - 1]))) &&
                (i + frames.size() == header.size() || !std::isalnum(uint8_t(header[i + frames.size()])));
            if (atToken)
            {
                zero += "0";
                i += frames.size();
                counted = true;
            }
            else
                zero += header[i++];
        }
        return counted ? zero : "";
    }

    // The good file with the last line of its commonest kind of numbers one value short.
    std::string ShortLine(int row)
    {
        const std::string good = ryxsweep::ReadBytes(Good(row));
        if (!ReaderSweepIsText(good)) return "";
        std::vector<std::string> lines = ReaderSweepLines(good);
        const int last = ReaderSweepDataLines(lines).second;
        if (last < 0) return "";
        std::string& line = lines[size_t(last)];
        const size_t end = line.find_last_not_of(" \t\r\n");
        const size_t start = line.find_last_of(" \t", end);
        line = line.substr(0, start) + line.substr(end + 1);
        return ReaderSweepJoin(lines, lines.size());
    }

    // The files of one case: empty when the input does not apply to the row.
    std::vector<std::string> InputFiles(int row, int input)
    {
        const std::string extension = std::string(".") + YRyxImporter::GetFileFormatExtension(row);
        const std::string base = Path("inputs/" + std::to_string(row) + "_" + std::to_string(input));
        const std::string path = base + extension;
        const auto put = [&](const std::string& bytes) -> std::vector<std::string>
        {
            if (bytes.empty()) return {};
            ryxsweep::WriteBytes(path, bytes);
            return {path};
        };
        switch (input)
        {
        case eReaderSweepEmpty:
            ryxsweep::WriteBytes(path, "");
            return {path};
        case eReaderSweepFolder:
            std::filesystem::create_directory(path);
            return {path};
        case eReaderSweepMissing:
            return {path};
        case eReaderSweepNoPermission:
        {
            const std::vector<std::string> file = put(ryxsweep::ReadBytes(Good(row)));
            if (!file.empty()) chmod(path.c_str(), 0);
            return file;
        }
        case eReaderSweepImage:
        case eReaderSweepText:
        {
            std::filesystem::create_directory(base);
            const std::vector<std::string> nothing = importstate::WriteNothingOfAFormat(base, extension);
            return {nothing[input == eReaderSweepImage ? 1 : 2]};
        }
        case eReaderSweepRandom:
        {
            std::mt19937 random(119u + unsigned(row));
            std::string bytes(4096, '\0');
            for (char& c : bytes)
                c = char(random() & 0xff);
            return put(bytes);
        }
        case eReaderSweepHalf:
        {
            // A text file is cut in the middle of a line: cut between two lines, it may be a
            // shorter file that is whole.
            const std::string good = ryxsweep::ReadBytes(Good(row));
            size_t cut = good.size() / 2;
            if (const size_t end = good.find('\n', cut); ReaderSweepIsText(good) && end != std::string::npos)
            {
                const size_t next = good.find('\n', end + 1);
                if (next != std::string::npos && next > end + 2) cut = end + 1 + (next - end - 1) / 2;
            }
            return put(good.substr(0, cut));
        }
        case eReaderSweepOtherFormat:
        {
            // The good files of every other extension in full; in the CI slice, the next one.
            std::vector<std::string> others;
            for (int step = 1; step < YRyxExporter::eFileFormatCount; ++step)
            {
                const int other = (ryxsweep::ExporterRowOf(row) + step) % YRyxExporter::eFileFormatCount;
                if (extension == std::string(".") + YRyxExporter::GetFileFormatExtension(other)) continue;
                const std::string copy = base + "_" + std::to_string(other) + extension;
                ryxsweep::WriteBytes(copy, ryxsweep::ReadBytes(GoodPath(other)));
                others.push_back(copy);
                if (!SweepTable::Full()) break;
            }
            return others;
        }
        case eReaderSweepHeaderOnly:
            return put(HeaderOnly(row));
        case eReaderSweepZeroFrames:
        {
            std::unique_ptr<YStreamOptions, void (*)(YStreamOptions*)> options(nullptr, [](YStreamOptions* o)
                                                                               { o->Destroy(0); });
            YRyxSdkManager manager;
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->SetFileFormat(ryxsweep::ExporterRowOf(row));
            options.reset(exporter->GetExportOptions());
            manager.DestroyYRyxExporter(exporter);
            if (!options || !options->Is(YStreamOptionsMotion::ClassId)) return {};
            return put(ZeroFrames(row));
        }
        case eReaderSweepShortLine:
            return put(ShortLine(row));
        default:
            return {};
        }
    }

    // One read of one file: empty when it was refused well (or read whole, for another format's
    // file), else what is wrong; the refusal's text in refusal when asked. Runs in a child process.
    std::string ReadCase(int row, int input, const std::string& path, std::string* refusal = nullptr)
    {
        YRyxSdkManager manager;
        std::unique_ptr<YStreamOptions, void (*)(YStreamOptions*)> options(nullptr, [](YStreamOptions* o)
                                                                           { o->Destroy(0); });
        if (row == YRyxImporter::eAcclaimAmc)
        {
            // An AMC file is read onto the skeleton an ASF read leaves in the options.
            options.reset(YStreamOptionsMotionCreate());
            YRyxScene* scratch = manager.CreateYRyxScene();
            YRyxImporter* importer = manager.CreateYRyxImporter();
            importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
            const bool read = importer->Initialize(Path("good/amc_skeleton.asf").c_str()) &&
                              importer->Import(*scratch, options.get());
            manager.DestroyYRyxImporter(importer);
            manager.DestroyYRyxScene(scratch, true);
            if (!read) return "no skeleton to read onto";
        }
        importstate::ImportResult result;
        const std::string folder = std::filesystem::path(path).parent_path().string();
        const std::set<std::string> before = ReaderSweepNames(folder);
        {
            std::unique_ptr<ryxsweep::Unprivileged> user;
            if (input == eReaderSweepNoPermission) user = std::make_unique<ryxsweep::Unprivileged>();
            if (user && !user->Enforced()) return "-";
            result = importstate::ImportIntoContent(manager, row, path, options.get());
        }
        // A read that fails leaves nothing beside the file.
        std::string left;
        for (const std::string& entry : ReaderSweepNames(folder))
            if (!before.count(entry)) left += (left.empty() ? "left " : ", ") + entry;
        if (result.ok && input == eReaderSweepOtherFormat)
        {
            // A file of another format that is also one of this row's, read whole: the scene the
            // row's own file of the same scene gives.
            // (The take is named after the file: the row's own is read under the same name.)
            const std::string own = Path("own/" + std::filesystem::path(path).filename().string());
            std::filesystem::create_directories(Path("own"));
            ryxsweep::WriteBytes(own, ryxsweep::ReadBytes(Good(row)));
            const importstate::ImportResult ownRead =
                importstate::ImportIntoContent(manager, row, own, options.get());
            std::filesystem::remove(own);
            if (!ownRead.ok || ownRead.state != result.state) return "read as a success";
            const std::string said =
                ryxsweep::FirstDifference(ryxsweep::MessageDifferences(ownRead.message, result.message));
            return said.empty() ? "" : "read as the row's own file, but " + said;
        }
        if (result.ok) return "read as a success";
        if (!left.empty()) return "refused, but " + left;
        if (refusal) *refusal = result.text;
        std::string fault = importstate::RefusalFault(result, path);
        if (!fault.empty()) return fault;
        const int reason = input == eReaderSweepMissing        ? ENOENT
                           : input == eReaderSweepNoPermission ? EACCES
                                                               : 0;
        if (reason != 0 && result.text.find(std::strerror(reason)) == std::string::npos)
            return "no \"" + std::string(std::strerror(reason)) + "\": \"" + result.text + "\"";
        if (input == eReaderSweepShortLine && result.text.find("line") == std::string::npos)
            return "no line named: \"" + result.text + "\"";
        return "";
    }

    ryxsweep::PinnedFiles m_pinned;
    std::string m_texture;
};

// Every row × every input; without RYX_SWEEP_FULL, the rows and inputs on a diagonal slice (and one
// other format per row).
TEST_F(ReaderSweep, EveryRowOnEveryBadInput)
{
    const std::string unwritten = WriteGoodFiles();
    ASSERT_EQ(unwritten, "") << "the good files come from the exporter's rows";
    SweepTable table(SweepTable::Full() ? "Readers × inputs"
                                        : "Readers × inputs (a slice: \"-\" also marks a case not run)",
                     "importer row");
    struct Case
    {
        int row;
        int input;
        std::vector<std::string> files;
    };
    std::vector<Case> cases;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        for (int input = 0; input < eReaderSweepInputCount; ++input)
        {
            table.Set(YRyxImporter::GetFileFormatDescription(row), kReaderSweepInputNames[input], "-");
            if (SweepTable::Full() || (row + input) % 3 == 0)
                cases.push_back({row, input, InputFiles(row, input)});
        }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const Case& c = cases[i];
            if (c.files.empty()) return std::string("-");
            for (const std::string& file : c.files)
            {
                const std::string fault = ReadCase(c.row, c.input, file);
                if (!fault.empty())
                    return c.files.size() > 1 ? std::filesystem::path(file).filename().string() + ": " + fault
                                              : fault;
            }
            return std::string("ok");
        });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        table.Set(YRyxImporter::GetFileFormatDescription(c.row), kReaderSweepInputNames[c.input], cells[i]);
        EXPECT_TRUE(cells[i] == "ok" || cells[i] == "-")
            << YRyxImporter::GetFileFormatDescription(c.row) << ", " << kReaderSweepInputNames[c.input]
            << ": " << cells[i];
    }
}

// What stands beside the file, in the table's order: a ".ryd" folder of the file's stem (the RYX
// rows, whose files may keep a project in that folder) and names that hold a backslash (every row).
enum ReaderSweepBeside
{
    eBesideEmptyFolder,    // NAME.ryd, empty
    eBesideUsersFiles,     // NAME.ryd holding the user's own files
    eBesideOtherTxt,       // NAME.ryd holding another scene's "Project.txt"
    eBesideOtherBin,       // NAME.ryd holding another scene's "Project.bin"
    eBesideLinkedFolder,   // NAME.ryd a link to a folder holding another scene's "Project.txt"
    eBesideBackslashName,  // "a\\b.EXT", with "a/b.EXT" another file
    eBesideBackslashFolder, // "x\\y/NAME.EXT", with "x/y/NAME.EXT" another file
    eBesideCount
};

const char* const kReaderSweepBesideNames[eBesideCount] = {
    "NAME.ryd empty", "NAME.ryd: the user's files", "NAME.ryd: another scene's Project.txt",
    "NAME.ryd: another scene's Project.bin", "NAME.ryd: a link to another scene's", "a\\b in the name",
    "x\\y as the folder"};

// Every row × what stands beside its file: the file named is read whole, the scene it gives is the
// one the same file gives with nothing beside it, and nothing beside it changes; never another
// file's scene reported as the file named. Without RYX_SWEEP_FULL, a diagonal slice.
TEST_F(ReaderSweep, WhatStandsBesideTheFile)
{
    const std::string unwritten = WriteGoodFiles();
    ASSERT_EQ(unwritten, "") << "the good files come from the exporter's rows";
    // Another scene, in both RYX encodings: what a folder beside the file may hold.
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* node = manager.CreateYRyxNode("Intruder");
        scene->GetRootNode()->AddChild(node);
        for (const auto& [row, path] : {std::pair<int, std::string>{YRyxExporter::eRyxAscii, Path("good/other.txt")},
                                        {YRyxExporter::eRyxBinary, Path("good/other.bin")}})
        {
            YStreamOptions* used = ExportOptions(manager, *scene, row, path);
            ASSERT_NE(used, nullptr) << path;
            used->Destroy(0);
        }
        manager.DestroyYRyxScene(scene, true);
    }
    std::filesystem::create_directories(Path("elsewhere"));
    ryxsweep::WriteBytes(Path("elsewhere/Project.txt"), ryxsweep::ReadBytes(Path("good/other.txt")));

    SweepTable table(SweepTable::Full() ? "Readers × what stands beside the file"
                                        : "Readers × what stands beside the file (a slice: \"-\" also marks a case not run)",
                     "importer row");
    struct Case
    {
        int row;
        int form;
        std::string path;      // the file named
        std::string reference; // the same file with nothing beside it
        std::string beside;    // what must not change
    };
    std::vector<Case> cases;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        for (int form = 0; form < eBesideCount; ++form)
        {
            const std::string description = YRyxImporter::GetFileFormatDescription(row);
            const std::string extension = YRyxImporter::GetFileFormatExtension(row);
            const bool folderForm = form < eBesideBackslashName;
            table.Set(description, kReaderSweepBesideNames[form], "-");
            if (folderForm && extension != "ryx") continue;
            if (!SweepTable::Full() && (row + form) % 3 != 0) continue;
            const std::string base = Path("beside/" + std::to_string(row) + "_" + std::to_string(form));
            const std::string own = Path("own/" + std::to_string(row) + "_" + std::to_string(form));
            std::string name = "scene." + extension;
            std::string decoy;
            if (form == eBesideBackslashName)
            {
                name = "a\\b." + extension;
                decoy = "a/b." + extension;
            }
            else if (form == eBesideBackslashFolder)
            {
                name = "x\\y/scene." + extension;
                decoy = "x/y/scene." + extension;
            }
            const std::string path = base + "/" + name;
            const std::string reference = own + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
            const std::string good = ryxsweep::ReadBytes(Good(row));
            ryxsweep::WriteBytes(path, good);
            ryxsweep::WriteBytes(reference, good);
            // Another file where a backslash taken for a separator would lead: another scene for
            // the RYX rows, bytes of no format for the others.
            const std::string other =
                extension == "ryx" ? ryxsweep::ReadBytes(Path("good/other.bin")) : std::string("not this file\n");
            if (!decoy.empty())
            {
                const std::filesystem::path decoyFolder = std::filesystem::path(base + "/" + decoy).parent_path();
                std::filesystem::create_directories(decoyFolder);
                ryxsweep::WriteBytes(base + "/" + decoy, other);
                // What the good file names beside it (an OBJ file's material library), beside it
                // and, with other values, where the decoy is.
                const std::filesystem::path goodFile = Good(row);
                for (const auto& entry : std::filesystem::directory_iterator(goodFile.parent_path()))
                {
                    if (entry.path() == goodFile || entry.path().stem() != goodFile.stem()) continue;
                    const std::string bytes = ryxsweep::ReadBytes(entry.path().string());
                    const std::string companion = entry.path().filename().string();
                    ryxsweep::WriteBytes(std::filesystem::path(path).parent_path() / companion, bytes);
                    ryxsweep::WriteBytes(std::filesystem::path(reference).parent_path() / companion, bytes);
                    std::string altered;
                    for (const std::string& line : ReaderSweepLines(bytes))
                        altered += line.rfind("Kd ", 0) == 0 ? "Kd 0.123 0.456 0.789\n" : line;
                    ryxsweep::WriteBytes((decoyFolder / companion).string(), altered);
                }
            }
            const std::string folder = base + "/scene.ryd";
            switch (form)
            {
            case eBesideEmptyFolder:
                std::filesystem::create_directory(folder);
                break;
            case eBesideUsersFiles:
                std::filesystem::create_directories(folder + "/pictures");
                ryxsweep::WriteBytes(folder + "/notes.txt", "the user's notes\n");
                ryxsweep::WriteBytes(folder + "/pictures/pic.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pic");
                break;
            case eBesideOtherTxt:
                std::filesystem::create_directory(folder);
                ryxsweep::WriteBytes(folder + "/Project.txt", ryxsweep::ReadBytes(Path("good/other.txt")));
                break;
            case eBesideOtherBin:
                std::filesystem::create_directory(folder);
                ryxsweep::WriteBytes(folder + "/Project.bin", ryxsweep::ReadBytes(Path("good/other.bin")));
                break;
            case eBesideLinkedFolder:
                std::filesystem::create_directory_symlink(Path("elsewhere"), folder);
                break;
            default:
                break;
            }
            if (folderForm) chmod(folder.c_str(), 0755);
            cases.push_back({row, form, path, reference, base});
        }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const Case& c = cases[i];
            std::map<std::string, std::string> before;
            for (const std::string& entry : ryxsweep::Entries(c.beside))
                if (c.beside + "/" + entry != c.path && !std::filesystem::is_directory(c.beside + "/" + entry))
                    before[entry] = ryxsweep::ReadBytes(c.beside + "/" + entry);
            // Each read with a manager of its own, so that names the first read took do not rename
            // what the second reads.
            const auto read = [&](const std::string& path)
            {
                YRyxSdkManager manager;
                std::unique_ptr<YStreamOptions, void (*)(YStreamOptions*)> options(nullptr, [](YStreamOptions* o)
                                                                                   { o->Destroy(0); });
                if (c.row == YRyxImporter::eAcclaimAmc)
                {
                    options.reset(YStreamOptionsMotionCreate());
                    YRyxScene* scratch = manager.CreateYRyxScene();
                    YRyxImporter* importer = manager.CreateYRyxImporter();
                    importer->SetFileFormat(YRyxImporter::eAcclaimAsf);
                    importer->Initialize(Path("good/amc_skeleton.asf").c_str());
                    importer->Import(*scratch, options.get());
                    manager.DestroyYRyxImporter(importer);
                    manager.DestroyYRyxScene(scratch, true);
                }
                return importstate::ImportIntoContent(manager, c.row, path, options.get());
            };
            const std::set<std::string> entries = ryxsweep::Entries(c.beside);
            const std::string ownFolder = std::filesystem::path(c.reference).parent_path().string();
            const std::set<std::string> ownEntries = ryxsweep::Entries(ownFolder);
            const importstate::ImportResult result = read(c.path);
            const importstate::ImportResult reference = read(c.reference);
            if (!reference.ok) return "the file alone not read: " + reference.text;
            if (!result.ok) return "refused: " + result.text;
            if (result.state != reference.state) return std::string("another scene read");
            for (const auto& [entry, bytes] : before)
                if (!std::filesystem::exists(c.beside + "/" + entry) || ryxsweep::ReadBytes(c.beside + "/" + entry) != bytes)
                    return entry + " changed";
            // What the plain read said, and left beside its file, with the folder's path as the plain one's.
            std::string message = result.message;
            const std::string folder = std::filesystem::path(c.path).parent_path().string();
            for (size_t at = 0; (at = message.find(folder, at)) != std::string::npos; at += ownFolder.size())
                message.replace(at, folder.size(), ownFolder);
            if (const std::string said = ryxsweep::FirstDifference(ryxsweep::MessageDifferences(reference.message, message));
                !said.empty())
                return said;
            std::set<std::string> plainLeft;
            for (const std::string& entry : ryxsweep::Entries(ownFolder))
                if (!ownEntries.count(entry)) plainLeft.insert(entry);
            for (const std::string& entry : ryxsweep::Entries(c.beside))
                if (!entries.count(entry) &&
                    !plainLeft.count(std::filesystem::relative(c.beside + "/" + entry, folder).string()))
                    return "left " + entry + ", which the plain read does not";
            return std::string("ok");
        });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        table.Set(YRyxImporter::GetFileFormatDescription(c.row), kReaderSweepBesideNames[c.form], cells[i]);
        EXPECT_EQ(cells[i], "ok") << YRyxImporter::GetFileFormatDescription(c.row) << ", "
                                  << kReaderSweepBesideNames[c.form];
    }
}

// The files of other kinds a row meets: every exporter row's file of the sweep scene, the corpus's
// files of other writers by kind, and a file of the row's own format that holds nothing it imports.
struct ReaderKindColumn
{
    std::string label;
    std::string extension;    // "" for the row's own format
    std::vector<std::string> files;
};

bool ReaderKindSays(const std::string& text, const char* word)
{
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(uint8_t(c)));
    return lower.find(word) != std::string::npos;
}

// What a refusal of a file that is not damaged says wrong: "corrupted" or "damaged", or not what the
// file is ("not a/an ... file" for another kind, "nothing" for the row's own that holds nothing it
// imports); empty when it says it.
std::string ReaderKindWordingFault(const std::string& text, bool own)
{
    if (ReaderKindSays(text, "corrupt") || ReaderKindSays(text, "damage")) return "called damaged: " + text;
    if (own ? !ReaderKindSays(text, "nothing") : !(ReaderKindSays(text, "not a ") || ReaderKindSays(text, "not an ")))
        return "does not say what the file is: " + text;
    return "";
}

// A DXF drawing of 2D entities alone, which the DXF reader does not import.
const char kReaderKindFlatDxf[] = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                                  "  0\nSECTION\n  2\nENTITIES\n"
                                  "  0\nCIRCLE\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 40\n3.0\n"
                                  "  0\nARC\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n 50\n0.0\n 51\n90.0\n"
                                  "  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\nLabel\n"
                                  "  0\nLWPOLYLINE\n  8\n0\n 90\n2\n 70\n0\n 10\n0.0\n 20\n0.0\n 10\n1.0\n 20\n1.0\n"
                                  "  0\nENDSEC\n  0\nEOF\n";

class ReaderKindSweep : public ReaderSweep
{
protected:
    // The row's own format holding nothing it imports: a 2D drawing, lines or points alone, a
    // motion header that counts no frame; empty when the sweep knows no such file for the row.
    std::vector<std::string> NothingToImport(int row)
    {
        const std::string extension = YRyxImporter::GetFileFormatExtension(row);
        const std::string base = Path("inputs/" + std::to_string(row) + "_nothing");
        std::vector<std::string> files;
        const auto put = [&](const std::string& name, const std::string& bytes)
        {
            if (bytes.empty()) return;
            files.push_back(base + "_" + name + "." + extension);
            ryxsweep::WriteBytes(files.back(), bytes);
        };
        if (extension == "dxf") put("flat", kReaderKindFlatDxf);
        if (extension == "obj")
        {
            put("lines", "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n");
            put("points", "v 0 0 0\nv 1 0 0\np 1 2\n");
            if (const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "obj"); !corpus.empty())
                for (const char* name : {"line-prim.obj", "points-prim.obj"})
                    put(std::string("corpus_") + name, ryxsweep::ReadBytes(corpus + "/" + name));
        }
        // A motion file whose header counts no frame.
        if (files.empty()) return InputFiles(row, eReaderSweepZeroFrames);
        return files;
    }

    std::vector<ReaderKindColumn> Columns()
    {
        std::vector<ReaderKindColumn> columns;
        for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
            columns.push_back({YRyxExporter::GetFileFormatDescription(row), YRyxExporter::GetFileFormatExtension(row),
                               {GoodPath(row)}});
        for (const char* kind : {"bvh", "c3d", "dxf", "obj", "trc"})
        {
            ReaderKindColumn column{std::string("corpus ") + kind, kind, {}};
            if (const std::string folder = CorpusFolder(RYX_CORPUS_DIR, kind); !folder.empty())
                for (const auto& entry : std::filesystem::directory_iterator(folder))
                {
                    std::string extension = entry.path().extension().string();
                    for (char& c : extension)
                        c = char(std::tolower(uint8_t(c)));
                    if (extension == std::string(".") + kind) column.files.push_back(entry.path().string());
                }
            std::sort(column.files.begin(), column.files.end());
            if (!SweepTable::Full() && column.files.size() > 1) column.files.resize(1);
            columns.push_back(column);
        }
        columns.push_back({"own format, nothing to import", "", {}});
        return columns;
    }

    // One read of a file of another kind (or of the row's own holding nothing it imports): empty
    // when it was refused saying what the file is, or read whole as the row's own file of the same
    // scene reads; else what is wrong. Runs in a child process.
    std::string KindCase(int row, bool own, const std::string& file)
    {
        // Read under the row's extension, as a user who picked the wrong file would.
        const std::string path = Path("inputs/" + std::to_string(row) + "_kind_" +
                                      std::filesystem::path(file).filename().string() + "." +
                                      YRyxImporter::GetFileFormatExtension(row));
        std::filesystem::copy_file(file, path, std::filesystem::copy_options::overwrite_existing);
        std::string refusal;
        const std::string read =
            ReadCase(row, own ? eReaderSweepZeroFrames : eReaderSweepOtherFormat, path, &refusal);
        if (!read.empty() || refusal.empty()) return read;
        return ReaderKindWordingFault(refusal, own);
    }
};

// Every row × every other kind of file, and × its own format holding nothing it imports: a file that
// is not damaged is never called so, and the refusal says what it is, naming the file. Without
// RYX_SWEEP_FULL, the cells on a diagonal slice and one corpus file of each kind.
TEST_F(ReaderKindSweep, EveryRowOnFilesOfOtherKinds)
{
    const std::string unwritten = WriteGoodFiles();
    ASSERT_EQ(unwritten, "") << "the good files come from the exporter's rows";
    SweepTable table(SweepTable::Full() ? "Readers × files of other kinds"
                                        : "Readers × files of other kinds (a slice: \"-\" also marks a case not run)",
                     "importer row");
    const std::vector<ReaderKindColumn> columns = Columns();
    struct Case
    {
        int row;
        size_t column;
        std::vector<std::string> files;
    };
    std::vector<Case> cases;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        for (size_t c = 0; c < columns.size(); ++c)
        {
            table.Set(YRyxImporter::GetFileFormatDescription(row), columns[c].label, "-");
            const bool own = columns[c].extension.empty();
            if (!own && columns[c].extension == YRyxImporter::GetFileFormatExtension(row)) continue;
            if (!SweepTable::Full() && (size_t(row) + c) % 4 != 0 && !own) continue;
            cases.push_back({row, c, own ? NothingToImport(row) : columns[c].files});
        }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const Case& c = cases[i];
            if (c.files.empty()) return std::string("-");
            const bool own = columns[c.column].extension.empty();
            for (const std::string& file : c.files)
                if (const std::string fault = KindCase(c.row, own, file); !fault.empty())
                    return c.files.size() > 1 ? std::filesystem::path(file).filename().string() + ": " + fault
                                              : fault;
            return std::string("ok");
        });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        table.Set(YRyxImporter::GetFileFormatDescription(c.row), columns[c.column].label, cells[i]);
        EXPECT_TRUE(cells[i] == "ok" || cells[i] == "-")
            << YRyxImporter::GetFileFormatDescription(c.row) << ", " << columns[c.column].label << ": " << cells[i];
    }
}

} // namespace

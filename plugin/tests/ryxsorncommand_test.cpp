// The plug-in started and stopped on a host session with the real formats: registration, the folder
// search, the commands' arguments, messages, results and statuses, export -> read -> take queries ->
// import end to end, and the translator.
#include "plugin/ryxsorn.h"
#include "plugin/ryxsorncommand.h"
#include "plugin/ryxsorntranslator.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "foundation/ytemporaryfilemanager.h"
#include "io/yryxexporter.h"
#include "foundation/tests/sweeptable.h"
#include "io/ystreamoptionsryx.h"
#include "plugin/ryxsornimport.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "sornapi/hscenefile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

namespace
{
using CommandTestEnv = PluginEnv;

const char kCommandTestScene[] = "units -time 8\n"
                                 "playback 1 30\n"
                                 "node transform rig\n"
                                 "node joint arm -parent |rig\n"
                                 "curve armX -type 1\n"
                                 "key armX 0 0\n"
                                 "key armX 1 10\n"
                                 "connect armX.output |rig|arm.translateX\n";
} // namespace

class RyxSornCommandTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_TRUE(LoadPluginFrom(Path(""), m_plugin, m_path));
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        Params()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }
    void TearDown() override
    {
        UnloadPlugin(m_plugin, m_path);
        PluginTest::TearDown();
    }
    std::string m_dirSlashless() const
    {
        std::string dir = Path("");
        dir.pop_back();
        return dir;
    }
    static RyxSornUserParams* Params() { return static_cast<RyxSornUserParams*>(RyxSornUserParams::Instance()); }

    // Imports the file with only `margin` more address space than the process holds, and ends the
    // process: 0 when the import failed saying memory and the file and the host still runs commands.
    [[noreturn]] void ImportUnderLimit(const std::string& file, rlim_t margin)
    {
        if (!LimitAddressSpace(margin)) _exit(3);
        const bool imported = bool(Run("RYXImport -f " + SornQuote(file)));
        const std::string errors = m_errors;
        std::fprintf(stderr, "%s\n", errors.c_str());
        const bool alive = bool(Run("RYXImportShowUI -v false"));
        const bool said = errors.find("memory") != std::string::npos && errors.find(file) != std::string::npos;
        std::error_code ignored;
        std::filesystem::remove_all(m_dirSlashless(), ignored); // the fresh process's own folder
        _exit(imported ? 1 : !alive ? 2 : !said ? 4 : 0);
    }

    // Runs a command; its status, with the result text and the error output since the last run.
    HStatus Run(const std::string& text)
    {
        m_err.str("");
        HValue value;
        const HStatus status = host().execute(text, false, false, value);
        m_result = value.isNone() ? host().failedResult().joined() : value.joined();
        m_errors = m_err.str();
        return status;
    }
    std::string Export()
    {
        std::string error;
        EXPECT_TRUE(HSceneFile::load(kCommandTestScene, error)) << error;
        const std::string file = Path("scene.ryx");
        EXPECT_TRUE(Run("RYXExport -f " + SornQuote(file))) << m_errors;
        return file;
    }

    HObject m_plugin;
    std::unique_ptr<CommandTestEnv> m_path;
    std::string m_result;
    std::string m_errors;
};

TEST_F(RyxSornCommandTest, RegistersTheTranslatorAndTheCommandsAndRemovesThem)
{
    EXPECT_NE(host().translator("Ryx"), nullptr);
    for (int i = 0; i < RyxSornPlugin::kCommandCount; ++i)
        EXPECT_TRUE(host().commandExists(RyxSornPlugin::CommandName(i))) << RyxSornPlugin::CommandName(i);
    EXPECT_EQ(host().pluginCommandNames().size(), size_t(RyxSornPlugin::kCommandCount));
    EXPECT_FALSE(host().commandExists("RYXExportInAscii"));
    EXPECT_EQ(ryxsdk_600::YString(ryxsdk_600::YLib_GetConfigDirectory()), ryxsdk_600::YString(Path("").c_str()));

    ASSERT_TRUE(RyxSornPlugin::Uninitialize(m_plugin));
    EXPECT_TRUE(host().pluginCommandNames().empty());
    EXPECT_EQ(host().translator("Ryx"), nullptr);

    // A translator name already taken: the failure is reported and no command is registered.
    const HObject other = host().addPlugin("other.so");
    ASSERT_TRUE(HFnPlugin(other).registerFileTranslator("Ryx", "", RyxSornTranslator::creator));
    m_err.str("");
    EXPECT_FALSE(RyxSornPlugin::Initialize(m_plugin));
    EXPECT_NE(m_err.str().find("registerFileTranslator"), std::string::npos) << m_err.str();
    EXPECT_TRUE(host().pluginCommandNames().empty());
    host().removePlugin(other);
    ASSERT_TRUE(RyxSornPlugin::Initialize(m_plugin));
}

TEST_F(RyxSornCommandTest, FolderSearch)
{
    namespace fs = std::filesystem;
    for (const char* sub : {"a", "b", "c", "d"})
        fs::create_directory(Path(sub));
    std::ofstream(Path("a/RYXSORN65.SO")).put('x');
    std::ofstream(Path("b/ryxsorn60.so")).put('x');
    std::ofstream(Path("c/ryxsorn65.so.old")).put('x');
    struct Row
    {
        std::string path;
        std::string folder;
    };
    const Row rows[] = {
        {Path("a") + ":" + Path("b"), Path("a/")},   // first folder wins; capitals match
        {Path("b/") + ":" + Path("a"), Path("b/")},  // a "/" already there stays single
        {Path("c") + "::" + Path("d") + ":/nonexistent:" + Path("b"), Path("b/")}, // suffix must end the name
    };
    for (const Row& row : rows)
    {
        CommandTestEnv env("SORN_PLUG_IN_PATH", row.path.c_str());
        EXPECT_EQ(RyxSornPlugin::FindPluginFolder(), row.folder) << row.path;
    }

    // No match: the per-user folder, made 0700, never /tmp; a planted link there is refused.
    CommandTestEnv none("SORN_PLUG_IN_PATH", Path("c").c_str());
    {
        CommandTestEnv state("XDG_STATE_HOME", Path("state").c_str());
        EXPECT_EQ(RyxSornPlugin::FindPluginFolder(), Path("state/ryxsorn/"));
        struct stat info;
        ASSERT_EQ(stat(Path("state/ryxsorn").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    {
        fs::create_directory(Path("planted"));
        fs::create_directory_symlink(Path("d"), Path("planted/ryxsorn"));
        CommandTestEnv state("XDG_STATE_HOME", Path("planted").c_str());
        std::string refusal;
        EXPECT_EQ(RyxSornPlugin::UserStateFolder(refusal), "");
        EXPECT_NE(refusal.find("is a link"), std::string::npos) << refusal;
    }
    {
        CommandTestEnv state("XDG_STATE_HOME", nullptr);
        CommandTestEnv home("HOME", Path("home").c_str());
        fs::create_directory(Path("home"));
        EXPECT_EQ(RyxSornPlugin::FindPluginFolder(), Path("home/.local/state/ryxsorn/"));
    }
}

TEST_F(RyxSornCommandTest, ArgumentsMessagesResultsAndStatuses)
{
    struct Row
    {
        const char* command;
        HStatus::Code status;
        const char* result;
        const char* error; // part of the error output; "" for none
    };
    const Row rows[] = {
        {"RYXImportShowUI -v true", HStatus::kSuccess, "Success", ""},
        {"RYXImportShowUI -v", HStatus::kFailure, "", "Error: Use syntax: RYXImportShowUI -v true|false"},
        {"RYXImportShowUI -x true", HStatus::kFailure, "", "Use syntax: RYXImportShowUI -v true|false"},
        {"RYXExportHardEdges -value 1", HStatus::kSuccess, "Success", ""},
        {"RYXImportMode -v ExMerge", HStatus::kSuccess, "Success", ""},
        {"RYXImportMode -v replace", HStatus::kFailure, "", "Use syntax: RYXImportMode -v exmerge | add | merge"},
        {"RYXResamplingRate -v 25", HStatus::kSuccess, "Success", ""},
        {"RYXResamplingRate -v 0", HStatus::kFailure, "", "Use syntax: RYXResamplingRate -v float"},
        {"RYXResamplingRate -v inf", HStatus::kFailure, "", "Use syntax: RYXResamplingRate -v float"},
        {"RYXResamplingRate -v fast", HStatus::kFailure, "", "Use syntax: RYXResamplingRate -v float"},
        {"RYXImportMerge -v true", HStatus::kFailure, "", "RYXImportMerge: obsolete command. Use RYXImportMode instead."},
        {"RYXImportMergeAnimationOnly", HStatus::kFailure, "",
         "RYXImportMergeAnimationOnly: obsolete command. Use RYXImportMode instead."},
        {"RYXExportReplacePivotsByNulls a b", HStatus::kSuccess, "Success", ""},
        {"RYXImport", HStatus::kFailure, "", "Use syntax: RYXImport -f \"filename\" [-t take_index_zero_based]"},
        {"RYXImport -caller RYXImportDialog", HStatus::kFailure, "", "Use syntax: RYXImport -f"},
        {"RYXImport -f nowhere.ryx", HStatus::kNotFound, "", "RYXImport error: Cannot open file \"/"},
        {"RYXExport -caller RYXExportDialog", HStatus::kFailure, "", "Use syntax: RYXExport -f \"filename\""},
        {"RYXExport -f", HStatus::kFailure, "", "Use syntax: RYXExport -f \"filename\""},
        {"RYXRead -f", HStatus::kFailure, "", "Use syntax: RYXRead -f filename"},
        {"RYXRead -f nowhere.ryx", HStatus::kNotFound, "", "RYXRead error: Cannot open file \"/"},
        {"RYXGetTakeCount", HStatus::kFailure, "", "No RYX file to query. Use command RYXRead first."},
        {"RYXGetTakeCount 0", HStatus::kFailure, "", "Use syntax: RYXGetTakeCount"},
        {"RYXGetTakeIndex", HStatus::kFailure, "", "Use syntax: RYXGetTakeIndex takename"},
        {"RYXGetTakeName", HStatus::kFailure, "", "Use syntax: RYXGetTakeName takeindex"},
        {"RYXGetTakeLocalTimeSpan 0 1", HStatus::kFailure, "", "Use syntax: RYXGetTakeLocalTimeSpan takeindex"},
        {"RYXGetTakeReferenceTimeSpan 0", HStatus::kFailure, "", "No RYX file to query."},
    };
    for (const Row& row : rows)
    {
        const HStatus status = Run(row.command);
        EXPECT_EQ(status.statusCode(), row.status) << row.command;
        EXPECT_EQ(m_result, row.result) << row.command;
        if (row.error[0])
            EXPECT_NE(m_errors.find(row.error), std::string::npos) << row.command << ": " << m_errors;
        else
            EXPECT_EQ(m_errors, "") << row.command;
    }
    EXPECT_TRUE(Params()->GetBoolParam(RyxSornUserParams::kImportShowUI));
    EXPECT_TRUE(Params()->GetBoolParam(RyxSornUserParams::kExportHardEdges));
    EXPECT_EQ(Params()->GetImportType(), RyxSornUserParams::kExclusiveMerge);
    EXPECT_EQ(Params()->GetResamplingRate(true), 25.0);
    EXPECT_EQ(Params()->GetResamplingRate(false), 25.0);
}

// Values typed by hand: each command takes a value of its type whole, as its good value, and refuses
// any other text with its usage, changing nothing.
TEST_F(RyxSornCommandTest, ValuesTypedByHandAreTakenWholeOrRefused)
{
    struct Row
    {
        const char* command;
        bool taken;
    };
    const Row rows[] = {
        {"RYXExportEmbeddedTextures -v true", true},   {"RYXExportEmbeddedTextures -v 1", true},
        {"RYXExportEmbeddedTextures -v -2", true},     {"RYXExportEmbeddedTextures -v True", false},
        {"RYXExportEmbeddedTextures -v yes", false},   {"RYXExportEmbeddedTextures -v on", false},
        {"RYXExportEmbeddedTextures -v \"\"", false},  {"RYXExportEmbeddedTextures -v 1.0", false},
        {"RYXExportEmbeddedTextures -v nan", false},   {"RYXExportEmbeddedTextures -v 99999999999", false},
        {"RYXResamplingRate -v 29.97", true},          {"RYXResamplingRate -v 1000", true},
        {"RYXResamplingRate -v 0.0003", true},         {"RYXResamplingRate -v 1e300", false},
        {"RYXResamplingRate -v 1e-300", false},        {"RYXResamplingRate -v 1e8", false},
        {"RYXResamplingRate -v 1000.5", false},        {"RYXResamplingRate -v 0.0001", false},
        {"RYXResamplingRate -v 24abc", false},
    };
    for (const Row& row : rows)
    {
        Params()->SetBoolParam(RyxSornUserParams::kExportEmbedTextures, false);
        Params()->SetResamplingRate(30.0, true);
        Params()->SetResamplingRate(30.0, false);
        const HStatus status = Run(row.command);
        const std::string command = row.command;
        const std::string name = command.substr(0, command.find(' '));
        if (row.taken)
        {
            EXPECT_TRUE(status) << row.command << ": " << m_errors;
            EXPECT_EQ(m_errors, "") << row.command;
            continue;
        }
        EXPECT_FALSE(status) << row.command;
        EXPECT_EQ(m_errors.find("Error: Use syntax: " + name), 0u) << row.command << ": " << m_errors;
        EXPECT_FALSE(Params()->GetBoolParam(RyxSornUserParams::kExportEmbedTextures)) << row.command;
        EXPECT_EQ(Params()->GetResamplingRate(false), 30.0) << row.command;
    }
    // A rate taken is what the settings file holds, so this session samples as the next ones will.
    ASSERT_TRUE(Run("RYXResamplingRate -v 29.97"));
    EXPECT_EQ(Params()->GetResamplingRate(false), 29.969999);
    EXPECT_EQ(Params()->GetResamplingRate(true), 29.969999);

    // A take index that is no whole number is refused, not read as take 0; the import takes a
    // negative whole number for no take index (the file's take), as scripts pass it.
    const std::string file = Export();
    ASSERT_TRUE(Run("RYXRead -f " + SornQuote(file)));
    for (const char* index : {"abc", "0abc", "0.5", "\"\"", "99999999999", "-1"})
    {
        const bool negative = std::string(index) == "-1";
        EXPECT_FALSE(Run(std::string("RYXGetTakeName ") + index)) << index;
        EXPECT_TRUE(m_errors.find("Use syntax: RYXGetTakeName takeindex") != std::string::npos ||
                    (negative && m_errors.find("No such take.") != std::string::npos))
            << index << ": " << m_errors;
        if (negative) continue;
        EXPECT_FALSE(Run("RYXImport -f " + SornQuote(file) + " -t " + index)) << index;
        EXPECT_NE(m_errors.find("Use syntax: RYXImport"), std::string::npos) << index << ": " << m_errors;
    }
    EXPECT_TRUE(Run("RYXGetTakeName +0")) << m_errors;
    EXPECT_TRUE(Run("RYXImport -f " + SornQuote(file) + " -t -1")) << m_errors;
}

// The commands that a dialog's button runs, typed without the dialog, change nothing and say so:
// no export, no setting read from controls that are not there.
TEST_F(RyxSornCommandTest, DialogCommandsTypedWithoutTheirDialogsChangeNothing)
{
    Params()->SetImportType(YRyxUserParams::kCreate);
    Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    const std::string out = Path("typed.ryx");
    EXPECT_FALSE(Run("RYXExport -f " + SornQuote(out) + " -caller RYXExportDialog"));
    EXPECT_NE(m_errors.find("the export dialog is not open"), std::string::npos) << m_errors;
    EXPECT_EQ(std::count(m_errors.begin(), m_errors.end(), '\n'), 1) << m_errors;
    EXPECT_FALSE(Exists(out));
    EXPECT_FALSE(Run("RYXSetUserParams -caller RYXCommandBatchDialog"));
    EXPECT_NE(m_errors.find("the batch settings dialog is not open"), std::string::npos) << m_errors;
    EXPECT_EQ(std::count(m_errors.begin(), m_errors.end(), '\n'), 1) << m_errors;
    EXPECT_EQ(Params()->GetImportType(), YRyxUserParams::kCreate);
    EXPECT_FALSE(Params()->GetBoolParam(RyxSornUserParams::kImportShowUI));
    // Other arguments, as before, do nothing and answer success.
    EXPECT_TRUE(Run("RYXSetUserParams"));
    EXPECT_TRUE(Run("RYXSetUserParams -caller somebody"));
}

TEST_F(RyxSornCommandTest, ExportReadQueriesImport)
{
    const std::string file = Export();
    EXPECT_EQ(m_result, "Success");
    ASSERT_TRUE(Run("RYXRead -f " + SornQuote(file))) << m_errors;
    EXPECT_EQ(m_result, "Success");
    RyxSornImport* opened = CommandImportBase::smImporter;
    ASSERT_TRUE(Run("RYXRead -f " + SornQuote(file)));
    EXPECT_EQ(CommandImportBase::smImporter, opened); // reused, opened again

    struct Row
    {
        const char* query;
        bool ok;
        const char* result;
    };
    const Row rows[] = {
        {"RYXGetTakeCount", true, "1"},
        {"RYXGetTakeName 0", true, "Take 001"},
        {"RYXGetTakeIndex \"Take 001\"", true, "0"},
        {"RYXGetTakeIndex \"take 001\"", false, ""},
        {"RYXGetTakeComment 0", true, ""},
        {"RYXGetTakeLocalTimeSpan 0", true, "1 30"}, // frames at 30 per second
        {"RYXGetTakeName 1", false, ""},
        {"RYXGetTakeName -1", false, ""},
        {"RYXGetTakeComment 1", false, ""},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(static_cast<bool>(Run(row.query)), row.ok) << row.query << ": " << m_errors;
        EXPECT_EQ(m_result, row.result) << row.query;
        if (!row.ok)
        {
            EXPECT_NE(m_errors.find("No such take."), std::string::npos) << row.query;
        }
    }

    EXPECT_EQ(Run("RYXImport -f " + SornQuote(file) + " -t 1").statusCode(), HStatus::kNotFound);
    EXPECT_NE(m_errors.find("RYXImport error: take not found."), std::string::npos);
    EXPECT_EQ(CommandImportBase::smImporter, opened); // still open for the file

    // Parsing stops at the translator's caller: the first file is imported.
    ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file) + " -caller RYXSornTranslator -f other.ryx")) << m_errors;
    EXPECT_EQ(m_result, "Success");
    EXPECT_EQ(CommandImportBase::smImporter, nullptr);
    EXPECT_FALSE(Run("RYXGetTakeCount"));
    EXPECT_NE(m_errors.find("No RYX file to query."), std::string::npos);

    // A failed import is no success.
    const std::string broken = Path("broken.ryx");
    WriteFile(broken, "not a scene");
    EXPECT_FALSE(Run("RYXImport -f " + SornQuote(broken)));
    EXPECT_EQ(m_result, "");
}

// What the SDK says of a file that does not import or export reaches the user with the file's
// name and the place, and a failed import leaves the host's scene as it was.
TEST_F(RyxSornCommandTest, FailuresSayWhatTheSdkSays)
{
    const std::string file = Export();
    const std::string listing = HSceneFile::listing();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2000u);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The header's version word, in the file's byte order: 7000 is 0x1B58.
    std::string seven = bytes;
    const bool bigEndian = bytes[22] == 1;
    seven[bigEndian ? 25 : 24] = char(0x1B);
    seven[bigEndian ? 26 : 23] = char(0x58);
    const Case cases[] = {
        {"cut.ryx", bytes.substr(0, bytes.size() / 2), "RYXImport error: File is corrupted "},
        {"seven.ryx", seven, "RYXImport error: "},
    };
    for (const Case& c : cases)
    {
        const std::string damaged = Path(c.name);
        std::ofstream(damaged, std::ios::binary) << c.bytes;
        EXPECT_FALSE(Run("RYXImport -f " + SornQuote(damaged))) << c.name;
        EXPECT_NE(m_errors.find(c.error), std::string::npos) << c.name << ": " << m_errors;
        EXPECT_NE(m_errors.find(damaged), std::string::npos) << c.name << ": " << m_errors;
        EXPECT_EQ(m_errors.find("Unidentified"), std::string::npos) << c.name << ": " << m_errors;
        EXPECT_EQ(HSceneFile::listing(), listing) << c.name;
    }
    EXPECT_NE(m_errors.find("version 7.0.0 is not supported"), std::string::npos) << m_errors;
    const std::string unreadable = Path("nowhere/scene.ryx");
    EXPECT_FALSE(Run("RYXExport -f " + SornQuote(unreadable)));
    EXPECT_NE(m_errors.find("RYXExport error: Cannot open file \"" + unreadable + "\" for writing (No such file or directory)."),
              std::string::npos)
        << m_errors;
}

// Every import or export that fails writes its error to the log, as one block: "Date: " and the time,
// the header naming the file, an empty line, and a tab before each message; the message is the one
// the user was shown, without the command's "NAME error: ".
TEST_F(RyxSornCommandTest, AFailedImportOrExportWritesItsErrorToTheLog)
{
    const std::string good = Export();
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(Path("cut.ryx"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::ofstream(Path("cube.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    struct Case
    {
        std::string command;
        std::string file;
        const char* header;
    };
    const Case cases[] = {
        {"RYXImport -f " + SornQuote(Path("missing.ryx")), Path("missing.ryx"), "File import: "},
        {"RYXImport -f " + SornQuote(Path("cube.obj")), Path("cube.obj"), "File import: "},
        {"RYXImport -f " + SornQuote(Path("cut.ryx")), Path("cut.ryx"), "File import: "},
        {"RYXImport -t 5 -f " + SornQuote(good), good, "File import: "},
        {"RYXExport -f " + SornQuote(Path("nowhere/scene.ryx")), Path("nowhere/scene.ryx"), "File Export : "},
    };
    for (const Case& c : cases)
    {
        std::remove(Path("ryxsornlog.txt").c_str());
        EXPECT_FALSE(Run(c.command)) << c.command;
        const std::string shown = m_errors.substr(0, m_errors.find('\n'));
        const std::string command = c.command.substr(0, c.command.find(' '));
        const std::string prefix = "Error: " + command + " error: ";
        ASSERT_EQ(shown.rfind(prefix, 0), 0u) << m_errors;
        const std::string log = Log();
        EXPECT_TRUE(std::regex_match(log, std::regex("\n\nDate: [0-9]+/[0-9]+/[0-9]{4} [0-9]+:[0-9]+\n[^\n]+\n\n(\t[^\n]*\n)+")))
            << c.command << ":\n" << log;
        EXPECT_NE(log.find(std::string("\n") + c.header + c.file + "\n\n"), std::string::npos) << log;
        EXPECT_NE(log.find("\t" + shown.substr(prefix.size()) + "\n"), std::string::npos) << shown << "\n" << log;
    }
    // A log that cannot be written (a folder in its place) is said, with what it would have held.
    std::remove(Path("ryxsornlog.txt").c_str());
    ASSERT_TRUE(std::filesystem::create_directory(Path("ryxsornlog.txt")));
    EXPECT_FALSE(Run("RYXImport -f " + SornQuote(Path("cube.obj"))));
    EXPECT_NE(m_errors.find("Warning: RYXImport: the log could not be written (Cannot open file \"" +
                            Path("ryxsornlog.txt") + "\" for writing"),
              std::string::npos)
        << m_errors;
    EXPECT_NE(m_errors.find("its 1 message follows.\nWarning: RYXImport: Not a RYX file: \"" + Path("cube.obj")),
              std::string::npos)
        << m_errors;
    EXPECT_TRUE(std::filesystem::is_directory(Path("ryxsornlog.txt")));
}

// A file is the file named: an export to a name without ".ryx" writes that name and leaves a
// ".ryx" file of the same stem alone; a RYX file of another name reads and imports; a file that is
// missing or no RYX file is said at once by RYXRead and RYXImport, naming it as given.
TEST_F(RyxSornCommandTest, TheFileNamedIsTheFileWrittenAndRead)
{
    const std::string file = Export();
    const std::string bytes = ReadFile(file);
    const std::string bare = Path("scene");
    ASSERT_TRUE(Run("RYXExport -f " + SornQuote(bare))) << m_errors;
    EXPECT_EQ(ReadFile(file), bytes) << "the .ryx file of the same stem is not the one named";
    ASSERT_TRUE(Exists(bare));
    RyxSornTranslator translator;
    const std::string other = Path("other.bin");
    ASSERT_TRUE(translator.writer(HFileObject(other.c_str()), "", HPxFileTranslator::kAccessExport)) << m_err.str();
    EXPECT_TRUE(Exists(other));
    EXPECT_FALSE(Exists(other + ".ryx"));
    EXPECT_FALSE(Exists(Path("other.ryx")));

    for (const std::string& name : {bare, other})
    {
        ASSERT_TRUE(Run("RYXRead -f " + SornQuote(name))) << name << ": " << m_errors;
        ASSERT_TRUE(Run("RYXGetTakeCount")) << name << ": " << m_errors;
        EXPECT_EQ(m_result, "1") << name;
        ASSERT_TRUE(Run("RYXImport -f " + SornQuote(name))) << name << ": " << m_errors;
        EXPECT_EQ(m_result, "Success") << name;
    }

    const std::string bvh = Path("walk.bvh");
    WriteFile(bvh, "HIERARCHY\nROOT Hips\n{\n}\nMOTION\nFrames: 0\nFrame Time: 0.033333\n");
    const std::string missing = Path("gone.bin");
    for (const std::string& name : {bvh, missing})
    {
        for (const char* command : {"RYXRead", "RYXImport"})
        {
            EXPECT_FALSE(Run(std::string(command) + " -f " + SornQuote(name))) << command << " " << name;
            EXPECT_NE(m_result, "Success") << command << " " << name;
            EXPECT_NE(m_errors.find(std::string(command) + " error: "), std::string::npos) << m_errors;
            EXPECT_NE(m_errors.find(name), std::string::npos) << command << ": " << m_errors;
            EXPECT_EQ(m_errors.find(name + ".ryx"), std::string::npos) << command << ": " << m_errors;
            EXPECT_EQ(m_errors.find("No such file") != std::string::npos, name == missing) << command << ": " << m_errors;
        }
    }
}

// A file that holds its header and nothing else (what a failed export used to leave) is refused in
// every import mode, saying why and naming the file; the host's scene stays as it was, also in
// "add" mode, which makes a new scene only once a file has read.
TEST_F(RyxSornCommandTest, AFileOfItsHeaderAloneLeavesTheHostScene)
{
    std::string error;
    ASSERT_TRUE(HSceneFile::load(kCommandTestScene, error)) << error;
    const std::string listing = HSceneFile::listing();
    for (const bool binary : {true, false})
    {
        const std::string file = Path(binary ? "header.ryx" : "header_ascii.ryx");
        {
            ryxsdk_600::YRyx created;
            ASSERT_TRUE(created.ProjectCreate(file.c_str(), binary, false, nullptr));
            ASSERT_TRUE(created.ProjectClose());
        }
        for (const char* mode : {"merge", "add", "exmerge"})
        {
            ASSERT_TRUE(Run(std::string("RYXImportMode -v ") + mode));
            EXPECT_FALSE(Run("RYXImport -f " + SornQuote(file))) << mode;
            EXPECT_NE(m_result, "Success") << mode;
            EXPECT_NE(m_errors.find("holds only the file's header"), std::string::npos) << mode << ": " << m_errors;
            EXPECT_NE(m_errors.find(file), std::string::npos) << mode << ": " << m_errors;
            EXPECT_EQ(HSceneFile::listing(), listing) << mode;
        }
    }
    EXPECT_TRUE(Run("RYXImportMode -v merge"));
}

// The take queries of a file that opens but cannot be read fail with the SDK's reason, as the
// import does, and never answer as for a file without takes.
TEST_F(RyxSornCommandTest, TakeQueriesOfAnUnreadableFileSayWhy)
{
    ryxsdk_600::YRyxFormat_Register();
    const std::string file = Export();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string guarded = Path("guarded.ryx");
    {
        ryxsdk_600::YRyxSdkManager manager;
        ryxsdk_600::YRyxScene* scene = manager.CreateYRyxScene();
        ASSERT_TRUE(scene->CreateTake("Walk"));
        ryxsdk_600::YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->SetPassword("secret");
        ASSERT_TRUE(exporter->Initialize(guarded.c_str()));
        ASSERT_TRUE(exporter->Export(*scene)) << exporter->GetLastErrorString();
        manager.DestroyYRyxExporter(exporter);
        manager.DestroyYRyxScene(scene, true);
    }
    struct Case
    {
        std::string path;
        const char* reason;
    };
    const std::string cut = Path("cut.ryx");
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 4);
    const Case cases[] = {
        {cut, "corrupted"},
        {guarded, "password is wrong"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Run("RYXRead -f " + SornQuote(c.path))) << c.path << ": " << m_errors;
        for (const char* query : {"RYXGetTakeCount", "RYXGetTakeName 0", "RYXGetTakeIndex Walk"})
        {
            EXPECT_FALSE(Run(query)) << c.path << " " << query << ": " << m_result;
            EXPECT_EQ(m_result, "") << c.path << " " << query;
            EXPECT_NE(m_errors.find(c.reason), std::string::npos) << c.path << " " << query << ": " << m_errors;
            EXPECT_NE(m_errors.find(c.path), std::string::npos) << c.path << " " << query << ": " << m_errors;
            EXPECT_EQ(m_errors.find("No such take"), std::string::npos) << c.path << " " << query << ": " << m_errors;
        }
        EXPECT_FALSE(Run("RYXImport -f " + SornQuote(c.path) + " -t 0"));
        EXPECT_NE(m_errors.find(c.reason), std::string::npos) << c.path << ": " << m_errors;
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define RYX_COMMAND_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYX_COMMAND_UNDER_ASAN 1
#endif
#endif

// A small file of many nulls imported with less memory than it needs (a fresh process with a
// limited address space): the command fails with an error naming the file, and the host goes on.
// The process is started anew, not forked: memory earlier tests freed stays mapped and would be
// room for the import that the limit does not count.
TEST_F(RyxSornCommandTest, AnImportThatRunsOutOfMemoryLeavesTheHostUp)
{
#ifdef RYX_COMMAND_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than a limit can allow";
#endif
    // A version 6 ASCII document of 12,000 nulls under the scene's root.
    const std::string file = Path("nulls.ryx");
    {
        std::ofstream out(file);
        out << "; RYX 6.0.0 project file\n"
               "Definitions:  {\n    Version: 100\n    ObjectType: \"Model\" {\n        Count: 12000\n    }\n}\n"
               "Objects:  {\n";
        for (int n = 0; n < 12000; ++n)
            out << "    Model: \"Model::n" << n << "\", \"Null\" {\n        Type: \"Null\"\n    }\n";
        out << "}\nConnections:  {\n";
        for (int n = 0; n < 12000; ++n)
            out << "    Connect: \"OO\", \"Model::n" << n << "\", \"Model::Scene\"\n";
        out << "}\n";
    }
    std::string error;
    ASSERT_TRUE(HSceneFile::load(kCommandTestScene, error)) << error;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 32 MB more than the process holds runs out while the file is read; 260 MB, while the host's
    // nodes are made (in a build without optimisation).
    for (const rlim_t margin : {rlim_t(32) << 20, rlim_t(260) << 20})
    {
        EXPECT_EXIT(ImportUnderLimit(file, margin), ::testing::ExitedWithCode(0), "memory")
            << "margin " << (margin >> 20) << " MB; exit 1: the file was imported whole; 2: the host no longer runs "
               "commands; 3: no limit; 4: the error does not say memory and the file";
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A session that imports the same file with an embedded clip again and again, into a new scene
// each time: every import extracts a new copy, and the plug-in keeps neither its records nor a
// manager from one import to the next.
TEST_F(RyxSornCommandTest, ImportingTheSameFileAgainHoldsNothingFromEarlierImports)
{
    ryxsdk_600::YRyxFormat_Register();
    const std::string clip = Path("pic.png");
    WriteFile(clip, std::string("\x89PNG\r\n\x1a\n", 8) + "clip bytes");
    const std::string file = Path("clip.ryx");
    {
        ryxsdk_600::YRyxSdkManager manager;
        WriteEmbeddedTextureScene(manager, clip, file);
    }
    std::filesystem::remove(clip);
    ryxsdk_600::YTemporaryFileManager* records = ryxsdk_600::GetTempFileManager();
    ASSERT_NE(records, nullptr);
    std::vector<int> counts, uses;
    for (int run = 0; run < 20; ++run)
    {
        host().resetSession();
        host().setOutput(&m_out);
        host().setErrorOutput(&m_err);
        ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file))) << m_errors;
        counts.push_back(records->GetFileCount());
        uses.push_back(ryxsdk_600::YRyxSdkManager::GetSdkUseCount());
    }
    // Every import after the first uses the copy the first extracted whole.
    EXPECT_EQ(ReadFile(Path("clip.rym/pic.png")), std::string("\x89PNG\r\n\x1a\n", 8) + "clip bytes");
    EXPECT_FALSE(std::filesystem::exists(Path("clip.rym/1"))) << "no import extracts a copy of its own";
    EXPECT_EQ(counts[1], counts[19]);
    EXPECT_EQ(uses[1], uses[19]);
}

#undef RYX_COMMAND_UNDER_ASAN

TEST_F(RyxSornCommandTest, Translator)
{
    RyxSornTranslator translator;
    const std::pair<const char*, bool> names[] = {
        {"scene.RYX", true}, {"ryxcube.obj", false}, {"a.ryx.bak", true}, {"ryx.ryx", false}, {"scene.obj", false},
    };
    for (const auto& [name, mine] : names)
        EXPECT_EQ(translator.identifyFile(HFileObject(name), nullptr, 0) == HPxFileTranslator::kFileIsMine, mine) << name;
    EXPECT_EQ(translator.defaultExtension(), "ryx");

    // A path holding quotes, blanks and a command runs exactly one command, on that path.
    const std::string file = Path("a \"b\"; RYXExportShowUI -v true; .ryx");
    std::string error;
    ASSERT_TRUE(HSceneFile::load(kCommandTestScene, error)) << error;
    host().record().clear();
    ASSERT_TRUE(translator.writer(HFileObject(file.c_str()), "", HPxFileTranslator::kAccessExport)) << m_err.str();
    std::vector<std::string> run;
    for (const std::string& command : commands())
        if (command.starts_with("RYX")) run.push_back(command);
    ASSERT_EQ(run.size(), 1u);
    // the host's Export All names its scope, the whole scene
    EXPECT_EQ(run[0], "RYXExport -f " + SornQuote(file) + " -caller \"RYXSornTranslator\" -selection false");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(Params()->GetBoolParam(RyxSornUserParams::kExportShowUI));
    ASSERT_TRUE(translator.reader(HFileObject(file.c_str()), "", HPxFileTranslator::kAccessImport)) << m_err.str();
    // The command's failure reaches the host.
    EXPECT_EQ(translator.reader(HFileObject(Path("none.ryx").c_str()), "", HPxFileTranslator::kAccessImport).statusCode(),
              HStatus::kNotFound);
}

// ---- the plug-in's roads into a protected file ----

namespace
{
// A protected file of one kind: the exporter's row it is written through, with an embedded texture
// or not, its summary cut off or not.
struct CommandSweepKind
{
    std::string name;
    int row;
    bool embedMedia;
    bool dropSummary;
};

// The import modes, by the words of the plug-in's mode command.
const char* const kCommandSweepModes[] = {"merge", "add", "exmerge"};
} // namespace

class RyxSornPasswordSweep : public RyxSornCommandTest
{
protected:
    // A node, the take "Walk" and scene information, protected by "secret"; an embedded texture
    // for the media kind, the summary cut off for the kind without one. False when the row
    // refuses the password or the file has no summary to cut off.
    bool WriteKind(const CommandSweepKind& kind, const std::string& path)
    {
        using namespace ryxsdk_600;
        YRyxFormat_Register();
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        scene->GetRootNode()->AddChild(manager.CreateYRyxNode("Guarded"));
        EXPECT_TRUE(scene->CreateTake("Walk"));
        YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
        info->mTitle = "Kept";
        scene->SetSceneInfo(info);
        if (kind.embedMedia)
        {
            const std::string image = Path("wood.raw");
            WriteFile(image, "the texture's bytes");
            AddTexturedTriangle(manager, *scene, "Board", image);
        }
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->SetPassword("secret");
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(kind.row);
        exporter->SetState(3, kind.embedMedia);
        bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        manager.DestroyYRyxScene(scene, true);
        if (written && kind.dropSummary)
        {
            IRyxObject* file = YRyxObjectCreate();
            written = file->ProjectOpen(path.c_str(), false, false, nullptr) && file->ProjectRemoveLastExtensionSection();
            file->ProjectClose();
            file->Destroy(0);
        }
        return written;
    }
};

// Every road of the plug-in into a protected file (the import in each mode, the translator's
// import, and RYXRead followed by each take command the plug-in registers), on every kind of
// protected file the exporter's RYX rows write: the plug-in has no password to give, so each
// refuses, says the password is wrong naming the file, leaves the host's scene whole (its listing,
// units, playback, time and selection) and the folder whole (nothing extracted, nothing left), and no
// byte of the file changes (nor its time). What it says and logs is what the same road says of the
// row's plain protected file (the file's name standing for that file's), so no kind answers
// otherwise than the plain one.
TEST_F(RyxSornPasswordSweep, EveryPluginRoadAsksForThePassword)
{
    using ryxsdk_600::YRyxExporter;
    SweepTable table("Plug-in roads into a protected RYX file (the plug-in has no password to give) x kind", "road");
    std::string error;
    ASSERT_TRUE(HSceneFile::load(kCommandTestScene, error)) << error;
    const std::string listing = HSceneFile::listing();

    // Each road: false when it gave what the file holds; the error output it left.
    std::vector<std::pair<std::string, std::function<bool(const std::string&, std::string&)>>> roads;
    for (const char* mode : kCommandSweepModes)
        roads.push_back({std::string("RYXImport, ") + mode,
                         [this, mode](const std::string& file, std::string& errors)
                         {
                             EXPECT_TRUE(Run(std::string("RYXImportMode -v ") + mode));
                             const bool refused = !Run("RYXImport -f " + SornQuote(file));
                             errors = m_errors;
                             EXPECT_TRUE(Run("RYXImportMode -v merge"));
                             return refused;
                         }});
    roads.push_back({"translator's import",
                     [this](const std::string& file, std::string& errors)
                     {
                         m_err.str("");
                         RyxSornTranslator translator;
                         const bool refused =
                             !translator.reader(HFileObject(file.c_str()), "", HPxFileTranslator::kAccessImport);
                         errors = m_err.str();
                         return refused;
                     }});
    for (const std::string& command : host().pluginCommandNames())
    {
        if (command.rfind("RYXGetTake", 0) != 0) continue;
        // The count takes no argument; the others a take index (or name).
        const std::string text = command == "RYXGetTakeCount" ? command : command + " 0";
        roads.push_back({"RYXRead, then " + command,
                         [this, text](const std::string& file, std::string& errors)
                         {
                             Run("RYXRead -f " + SornQuote(file));
                             const bool refused = !Run(text);
                             errors = m_errors;
                             return refused;
                         }});
    }

    const std::string native = YRyxExporter::GetFileFormatExtension(YRyxExporter::eRyxBinary);
    int serial = 0;
    // What a road said and logged of the row's plain protected file, with that file's path as "FILE".
    std::map<std::string, std::pair<std::string, std::string>> plainSaid;
    const auto withFile = [](std::string text, const std::string& path)
    {
        for (size_t at; (at = text.find(path)) != std::string::npos;)
            text.replace(at, path.size(), "FILE");
        return text;
    };
    // The folder's entries with their sizes and times, as a user lists them.
    const auto folder = [this]
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dirSlashless()))
        {
            struct stat info;
            if (lstat(entry.path().c_str(), &info) != 0) continue;
            entries[entry.path().string()] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                                             std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
        }
        return entries;
    };
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
    {
        if (YRyxExporter::GetFileFormatExtension(row) != native) continue;
        const std::string description = YRyxExporter::GetFileFormatDescription(row);
        for (const CommandSweepKind& kind : {CommandSweepKind{description, row, false, false},
                                             CommandSweepKind{description + ", embedded media", row, true, false},
                                             CommandSweepKind{description + ", no summary", row, false, true}})
        {
            const std::string pristine = Path("pristine" + std::to_string(serial++) + ".ryx");
            if (!WriteKind(kind, pristine)) continue;
            const std::string bytes = ReadFile(pristine);
            for (const auto& [road, run] : roads)
            {
                const std::string path = Path("case" + std::to_string(serial) + ".ryx");
                const std::string media = Path("case" + std::to_string(serial++) + ".rym");
                WriteFile(path, bytes);
                AgeFile(path);
                std::remove(Path("ryxsornlog.txt").c_str());
                const std::map<std::string, std::string> before = folder();
                std::string errors;
                const bool refused = run(path, errors);
                const std::string log = Log();
                std::remove(Path("ryxsornlog.txt").c_str());
                std::map<std::string, std::string> after = folder();
                after.erase(Path("ryxsornlog.txt"));
                std::string wrong;
                const auto fail = [&](const char* what)
                {
                    if (wrong.empty()) wrong = what;
                };
                if (!refused) fail("gave content");
                if (errors.find("password is wrong") == std::string::npos) fail("no password error");
                if (errors.find(path) == std::string::npos) fail("file not named");
                if (HSceneFile::listing() != listing) fail("host scene changed");
                if (ReadFile(path) != bytes) fail("file changed");
                if (!StillAged(path)) fail("file touched");
                if (Exists(media)) fail("media extracted");
                if (after != before) fail("the folder changed");
                // the log's dates left out
                const std::string undated = std::regex_replace(log, std::regex("Date: [^\n]*\n"), "");
                const auto said = std::make_pair(withFile(errors, path), withFile(undated, path));
                const auto plain = plainSaid.try_emplace(road + " " + description, said).first->second;
                if (said.first != plain.first) fail("said otherwise than of the plain file");
                if (said.second != plain.second) fail("logged otherwise than of the plain file");
                table.Set(road, kind.name, wrong.empty() ? "ok" : wrong);
                EXPECT_EQ(wrong, "") << road << ", " << kind.name << ": " << errors;
                if (HSceneFile::listing() != listing)
                {
                    ASSERT_TRUE(HSceneFile::load(kCommandTestScene, error)) << error;
                }
            }
        }
    }
    EXPECT_EQ(table.Failures(), 0u);
}

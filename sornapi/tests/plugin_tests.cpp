// Plug-in hosting: the test plug-ins loaded in this process as sorn loads them, and the rules of
// registration.
#include "sornapi/tests/hosttest.h"

#include <filesystem>
#include <fstream>
#include <new>
#include <unistd.h>

namespace
{
// Fixture for the tests that need a running host; the loader's search and version parsing are
// tested further down without it.
class Plugins : public HostTest
{
protected:
    // APluginForANewerApiIsRefused ends with the host at kApi60, so the version goes back to
    // kApi65 here, before the base class tears down the rest.
    void TearDown() override
    {
        host().setApiVersion(HHost::kApi65);
        HostTest::TearDown();
    }
};

// Overrides nothing from the base class: RegistrationRules needs a creator that is not null and
// never reads or writes a file through it.
class TestTranslator : public HPxFileTranslator
{
public:
    static HPxFileTranslator* creator() { return new TestTranslator; }
};

TEST_F(Plugins, LoadingRegistersAndUnloadingRemovesCommandsAndTranslator)
{
    HPluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.load(SORN_TEST_PLUGIN, error)) << error;
    const HPluginRecord* record = host().plugin(loader.plugin());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->vendor, "Sorn tests");
    EXPECT_EQ(record->version, "1.0");
    EXPECT_EQ(record->apiVersion, "6.5");
    // The names come back in alphabetical order, not in the order of the plug-in's table, which
    // registers sornTestEcho first.
    EXPECT_EQ(host().pluginCommandNames(),
              (std::vector<std::string>{"sornTestCount", "sornTestEcho", "sornTestFail", "sornTestRun",
                                        "sornTestScale"}));
    EXPECT_EQ(host().translatorNames(), std::vector<std::string>{"SornTest"});

    // the translator's slots, through its registered creator
    std::unique_ptr<HPxFileTranslator> translator = host().createTranslator("SornTest");
    ASSERT_NE(translator, nullptr);
    EXPECT_TRUE(translator->haveReadMethod());
    // The plug-in's translator overrides neither haveWriteMethod nor filter, so this answer and
    // the "*.*" below are the base class's defaults.
    EXPECT_FALSE(translator->haveWriteMethod());
    EXPECT_EQ(translator->defaultExtension(), "stp");
    EXPECT_EQ(translator->filter(), "*.*");
    EXPECT_EQ(translator->identifyFile(HFileObject("/data/a.stp"), nullptr, 0),
              HPxFileTranslator::kFileIsMine);
    // The extension is looked for in the file's own name, so a folder ending in .stp does not make
    // a.obj a match.
    EXPECT_EQ(translator->identifyFile(HFileObject("/data.stp/a.obj"), nullptr, 0),
              HPxFileTranslator::kFileNotMine);
    EXPECT_TRUE(translator->reader(HFileObject("/data/my scene.stp"), "", HPxFileTranslator::kAccessImport));
    // The reader puts quotes around the full name, which keeps a path with a space together as one
    // argument of the echo command.
    EXPECT_EQ(host().record().commands().back(), "sornTestEcho read \"/data/my scene.stp\"");
    EXPECT_FALSE(translator->writer(HFileObject("/data/out.stp"), "", HPxFileTranslator::kAccessExport));
    // The translator's virtual functions live in the plug-in's library, so it must be destroyed
    // before the loader unloads that library.
    translator.reset();

    // a plug-in command running another reaches the same host
    HStringArray result;
    // The inner command is quoted because sornTestRun accepts exactly one argument. Scaling gives
    // 1 * 30 = 30 and 0.5 * 30 = 15, which sornTestRun joins with a comma, so the array holds one
    // string and not two numbers.
    ASSERT_TRUE(HGlobal::executeCommand("sornTestRun \"sornTestScale 1 0.5\"", result));
    EXPECT_EQ(result, HStringArray({"30,15"}));
    EXPECT_EQ(value("exists sornTestEcho"), HValue::ofInt(1));

    ASSERT_TRUE(loader.unload(error)) << error;
    EXPECT_TRUE(host().pluginCommandNames().empty());
    EXPECT_TRUE(host().translatorNames().empty());
    EXPECT_EQ(host().createTranslator("SornTest"), nullptr);
    EXPECT_EQ(value("exists sornTestEcho"), HValue::ofInt(0));
    EXPECT_FALSE(run("sornTestEcho x"));
}

// Run from outside, a command that runs out of memory fails saying so and the session goes on; run by
// a running command, the failure reaches that command as std::bad_alloc (a failed status would pass
// for the command's own answer, and the command that ran it would go on without what it asked for).
TEST_F(Plugins, ACommandOutOfMemoryFailsOrHandsTheFailureToTheCommandThatRanIt)
{
    addCommand<31>("sornOutOfMemory", [](HPxCommand&, const HArgList&) -> HStatus { throw std::bad_alloc(); });
    addCommand<32>("sornRunOutOfMemory",
                   [](HPxCommand& command, const HArgList& args)
                   {
                       try
                       {
                           // The returned status is dropped on purpose: the result tells whether
                           // the call came back or threw, so an ordinary failure such as an
                           // unknown command also gives "returned".
                           HGlobal::executeCommand(args.asString(0));
                           command.setResult("returned");
                       }
                       catch (const std::bad_alloc&)
                       {
                           command.setResult("caught");
                       }
                       return HStatus(HStatus::kSuccess);
                   });
    EXPECT_FALSE(run("sornOutOfMemory"));
    EXPECT_EQ(lastError(), "sornOutOfMemory: not enough memory to run the command");
    EXPECT_EQ(value("sornRunOutOfMemory sornOutOfMemory"), HValue::ofString("caught"));
    // a failure of another kind is still the command's answer
    EXPECT_EQ(value("sornRunOutOfMemory noSuchCommand"), HValue::ofString("returned"));
    // Running out of memory twice has not unregistered the command.
    EXPECT_EQ(value("exists sornOutOfMemory"), HValue::ofInt(1));
}

TEST_F(Plugins, APluginForANewerApiIsRefused)
{
    struct Case
    {
        const char* path;
        int hostApi;
        const char* error;
    };
    // The same rule from both sides: first a plug-in newer than the default host (700 against
    // 650), then the ordinary plug-in on a host set back to an older version (650 against 600).
    const Case cases[] = {
        {SORN_TEST_PLUGIN_NEWER, HHost::kApi65, "built for API 700, newer than this host's 650"},
        {SORN_TEST_PLUGIN, HHost::kApi60, "built for API 650, newer than this host's 600"},
    };
    for (const Case& c : cases)
    {
        host().setApiVersion(c.hostApi);
        HPluginLoader loader;
        std::string error;
        EXPECT_FALSE(loader.load(c.path, error)) << c.path;
        // A substring is enough here, so the loader may put other words around the reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(loader.loaded());
        EXPECT_TRUE(host().pluginCommandNames().empty());
    }
    host().setApiVersion(HHost::kApi60);
    HPluginLoader loader;
    std::string error;
    EXPECT_FALSE(loader.load(SORN_TEST_PLUGIN_NEWER, error));
}

TEST_F(Plugins, AFailedInitializeLeavesNothingOfThatPlugin)
{
    HPluginLoader first;
    HPluginLoader second;
    std::string error;
    ASSERT_TRUE(first.load(SORN_TEST_PLUGIN, error)) << error;
    // the second copy cannot register the translator name again, so it registers no command
    EXPECT_FALSE(second.load(SORN_TEST_PLUGIN, error));
    EXPECT_NE(error.find("initializePlugin failed: Failure"), std::string::npos) << error;
    EXPECT_EQ(lastError(), "registerFileTranslator: Failure");
    EXPECT_NE(err.str().find("Error: registerFileTranslator: Failure\n"), std::string::npos);
    // These five belong to the first copy: the failed second load neither added to them nor took
    // them away, and sornTestCount still runs.
    EXPECT_EQ(host().pluginCommandNames().size(), 5u);
    EXPECT_EQ(value("sornTestCount a b"), HValue::ofInt(2));
    ASSERT_TRUE(first.unload(error)) << error;
    EXPECT_TRUE(host().pluginCommandNames().empty());
}

TEST_F(Plugins, RegistrationsLeftAtUnloadAreRemovedAndFailTheUnload)
{
    // This variant skips sornTestEcho when it deregisters its commands, so the host has one
    // registration left to clear away.
    HPluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.load(SORN_TEST_PLUGIN_LEAKY, error)) << error;
    EXPECT_FALSE(loader.unload(error));
    EXPECT_NE(error.find("left registered, now removed: sornTestEcho"), std::string::npos) << error;
    EXPECT_TRUE(host().pluginCommandNames().empty());
    // A false result from unload does not mean the plug-in stayed: the leftovers are removed and
    // the loader is empty all the same.
    EXPECT_FALSE(loader.loaded());
}

TEST_F(Plugins, RegistrationRules)
{
    // A second plug-in, so that the rules on ownership can be tried from both sides.
    const HObject other = host().addPlugin("other plug-in");
    HCommandCreator creator = TestCommand<20>::creator;
    TestCommand<20>::body = [](HPxCommand&, const HArgList&) { return HStatus::kSuccess; };
    HStatus status;
    HFnPlugin mine(fake, "Maker", "2.0", "6.0", &status);
    EXPECT_TRUE(status);
    HFnPlugin theirs(other);

    EXPECT_TRUE(mine.registerCommand("testOwn", creator));
    EXPECT_FALSE(mine.registerCommand("testOwn", creator)) << "taken";
    EXPECT_FALSE(theirs.registerCommand("testOwn", creator)) << "taken by another plug-in";
    EXPECT_FALSE(mine.registerCommand("window", creator)) << "a host command";
    EXPECT_FALSE(mine.registerCommand("two words", creator));
    EXPECT_FALSE(mine.registerCommand("", creator));
    EXPECT_FALSE(mine.registerCommand("testNull", nullptr));
    // Tried while testOwn is still registered, so the refusal comes from the ownership and not
    // from a missing name.
    EXPECT_FALSE(theirs.deregisterCommand("testOwn")) << "not theirs";
    EXPECT_FALSE(mine.deregisterCommand("window"));
    EXPECT_TRUE(mine.deregisterCommand("testOwn"));
    EXPECT_FALSE(mine.deregisterCommand("testOwn")) << "already gone";

    EXPECT_TRUE(mine.registerFileTranslator("Format", "", TestTranslator::creator));
    EXPECT_FALSE(theirs.registerFileTranslator("Format", "", TestTranslator::creator));
    EXPECT_FALSE(mine.registerFileTranslator("Other", "", nullptr));
    EXPECT_FALSE(theirs.deregisterFileTranslator("Format"));
    EXPECT_TRUE(mine.deregisterFileTranslator("Format"));

    // A null object belongs to no plug-in: the constructor reports the failure through status, and
    // the function set stays unusable for registering afterwards.
    HFnPlugin nobody(HObject(), "x", "y", "z", &status);
    EXPECT_EQ(status, HStatus::kFailure);
    EXPECT_FALSE(nobody.registerCommand("testNobody", creator));
    EXPECT_EQ(mine.vendor(), "Maker");
    // theirs was made while the plug-in existed, so the next call shows that an older function set
    // stops working once its plug-in is removed.
    host().removePlugin(other);
    EXPECT_FALSE(theirs.registerCommand("testLate", creator)) << "the plug-in is gone";
}

TEST(PluginLoader, FindsBareNamesAlongTheSearchPath)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const fs::path root = fs::temp_directory_path() / ("sornapi_find_" + std::to_string(::getpid()));
    // The last entry makes a folder that is itself called plug.so, to check that the search passes
    // over a match that is not a file.
    for (const char* folder : {"empty", "first", "second", "dirs/plug.so"})
        fs::create_directories(root / folder);
    for (const char* folder : {"first", "second"})
        std::ofstream(root / folder / "plug.so") << "x";
    const std::string r = root.string();

    struct Case
    {
        std::string name;
        std::string searchPath;
        // Tells a search path that is not set, handed over as null, from one that is set but
        // empty.
        bool pathSet;
        std::string found; // empty when the search fails
    };
    // In order: the first folder holding the file wins, a trailing slash is not doubled, empty
    // entries are skipped, and a folder of that name is passed over. Then come searches that find
    // nothing, including one whose name differs in case. A name with a slash is returned unchanged
    // without any search path, and an empty name fails even where the folder exists.
    const Case cases[] = {
        {"plug.so", r + "/empty:" + r + "/first:" + r + "/second", true, r + "/first/plug.so"},
        {"plug.so", r + "/empty/:" + r + "/second/", true, r + "/second/plug.so"},
        {"plug.so", "::" + r + "/second", true, r + "/second/plug.so"},
        {"plug.so", r + "/dirs:" + r + "/second", true, r + "/second/plug.so"},
        {"plug.so", r + "/empty", true, ""},
        {"plug.so", "", true, ""},
        {"plug.so", "", false, ""},
        {"PLUG.so", r + "/first", true, ""},
        {"./some/where.so", "", false, "./some/where.so"},
        {"", r + "/first", true, ""},
    };
    for (const Case& c : cases)
    {
        std::string path;
        std::string error;
        const bool found =
            HPluginLoader::findPlugin(c.name, c.pathSet ? c.searchPath.c_str() : nullptr, path, error);
        EXPECT_EQ(found, !c.found.empty()) << c.name << " in " << c.searchPath;
        if (found)
        {
            EXPECT_EQ(path, c.found);
        }
        else
        {
            EXPECT_FALSE(error.empty());
        }
    }
    // The checks above are EXPECTs, which do not leave the test, so the folders are removed even
    // after a failed case.
    fs::remove_all(root);
}

TEST(PluginLoader, ReadsTheApiVersionAsDigits)
{
    struct Case
    {
        const char* text;
        bool ok;
        int version;
    };
    // Digits alone are accepted, and six of them at most: 999999 passes while 1234567 is refused,
    // as are a dot, a sign, a trailing letter, empty text and null.
    const Case cases[] = {
        {"650", true, 650},  {"600", true, 600}, {"700", true, 700}, {"999999", true, 999999},
        {"6.5", false, 0},   {"", false, 0},     {"65x", false, 0},  {"1234567", false, 0},
        {nullptr, false, 0}, {"-650", false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a parser that reports success without storing a
        // version is caught. After a refusal the value is not checked.
        int version = -1;
        EXPECT_EQ(HPluginLoader::parseApiVersion(c.text, version), c.ok) << (c.text ? c.text : "null");
        if (c.ok)
        {
            EXPECT_EQ(version, c.version);
        }
    }
}
} // namespace

// Module loading (with the test modules built beside this program), the class-factory registry and
// the non-managed persistent classes.
#include "objectmodel/ylibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"

using namespace ryxsdk_600;
namespace fs = std::filesystem;

namespace
{

// A private module folder (mode 0700) holding copies of the test modules under chosen names.
class ModuleFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters inside the string it is given, so the path sits in
        // a writable std::string. m_dir is set only once the folder exists.
        std::string pattern = (fs::temp_directory_path() / "ryxmodules.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error_code reports a failed removal there instead of throwing out
        // of TearDown.
        fs::remove_all(m_dir, ignored);
    }

    // Copies a module to a path relative to the test's folder and returns the full path, which the
    // library functions then take. Both modes are set by chmod, so neither the umask nor the mode
    // of the copied file decides them. Each call puts the direct parent back to 0700, so a test
    // that wants a wider folder must change it after its last Put there.
    std::string Put(const char* module, const std::string& relative, mode_t mode = 0755)
    {
        std::string path = m_dir + "/" + relative;
        fs::create_directories(fs::path(path).parent_path());
        chmod(fs::path(path).parent_path().c_str(), 0700);
        fs::copy_file(module, path, fs::copy_options::overwrite_existing);
        chmod(path.c_str(), mode);
        return path;
    }

    // The caller names the function type, and nothing compares it with the symbol in the module.
    // The result is null when the lookup finds nothing.
    template <class F> static F Symbol(const std::string& path, const char* name)
    {
        return reinterpret_cast<F>(Object_LibraryGetProcAddress(path.c_str(), name));
    }

    // -1 means that the module or its counter was not found, which keeps that case apart from a
    // module whose init has run zero times.
    static int InitCalls(const std::string& path)
    {
        auto calls = Symbol<int (*)()>(path, "ryx_test_init_calls");
        return calls ? calls() : -1;
    }

    std::string m_dir;
};

TEST_F(ModuleFolderTest, LibrariesInitLoadsOnlyNamesEndingInAModuleSuffix)
{
    std::string a = Put(RYX_TEST_MODULE_INIT1, "a.dylib");
    std::string bak = Put(RYX_TEST_MODULE_INIT1, "b.dylib.bak");
    std::string c = Put(RYX_TEST_MODULE_INIT0, "c.so");
    std::string plain = Put(RYX_TEST_MODULE_PLAIN, "plain.so");
    Put(RYX_TEST_MODULE_INIT1, "notes.txt");

    // Only the address of this variable matters: it stands in for an error object so that the test
    // can recognise the pointer the module was handed.
    int sentinel = 0;
    auto* error = reinterpret_cast<IError*>(&sentinel);
    EXPECT_TRUE(Object_LibrariesInit(m_dir.c_str(), error));
    // Both counts must be 1, so one pass over the folder reaches each of the two modules,
    // whichever it meets first.
    EXPECT_EQ(InitCalls(a), 1);
    EXPECT_EQ(InitCalls(c), 1);
    EXPECT_EQ(Symbol<void* (*)()>(a, "ryx_test_last_error")(), &sentinel);
    // A name that merely contains the suffix is no module, not even when asked for directly.
    EXPECT_EQ(Object_LibraryLoad(bak.c_str()), 1);

    // Loaded modules are cached by path: initialising again reuses the loaded one.
    EXPECT_EQ(Object_LibraryInit(a.c_str(), error), 1);
    // The count goes on from 1 to 2. A second copy of the module, with a counter of its own, would
    // answer 1 here.
    EXPECT_EQ(InitCalls(a), 2);
    // A module without "LIBRARY_INIT" counts as initialised.
    EXPECT_EQ(Object_LibraryInit(plain.c_str(), error), 1);

    // Folder order is not fixed, so the names are gathered in a set. Indexes run from 0 until the
    // answer is null. A set would hide a name listed twice, and the null at index 3 below rules
    // that out.
    std::set<std::string> listed;
    for (int n = 0; const char* name = Object_LibraryGet(m_dir.c_str(), n, nullptr); n++)
        listed.insert(name);
    EXPECT_EQ(listed, (std::set<std::string>{"a.dylib", "c.so", "plain.so"}));
    EXPECT_EQ(Object_LibraryGet(m_dir.c_str(), 3, nullptr), nullptr);

    for (const std::string& path : {a, c, plain})
        Object_LibraryFree(path.c_str());
}

// One module that answers 0 is not enough for success, and neither is a missing or null folder:
// each gives false without further harm to the caller.
TEST_F(ModuleFolderTest, LibrariesInitIsFalseWithoutAModuleAnsweringOne)
{
    std::string c = Put(RYX_TEST_MODULE_INIT0, "c.so");
    EXPECT_FALSE(Object_LibrariesInit(m_dir.c_str(), nullptr));
    EXPECT_FALSE(Object_LibrariesInit((m_dir + "/missing").c_str(), nullptr));
    EXPECT_FALSE(Object_LibrariesInit(nullptr, nullptr));
    EXPECT_EQ(Object_LibraryGet((m_dir + "/missing").c_str(), 0, nullptr), nullptr);
    Object_LibraryFree(c.c_str());
}

TEST_F(ModuleFolderTest, GetProcFindsTheModuleByNameWithOrWithoutSuffix)
{
    std::string tool = Put(RYX_TEST_MODULE_PLAIN, "tool.dylib");
    std::string only = Put(RYX_TEST_MODULE_PLAIN, "only.so");
    struct Case
    {
        const char* module;
        const char* symbol;
        bool found;
    };
    // Two modules cover both suffixes, and "tool" is asked for with and without its own. The last
    // rows fail for three different reasons: an unknown symbol, an unknown module and a null
    // symbol name.
    const Case cases[] = {
        {"tool", "ryx_test_value", true},     {"tool.dylib", "ryx_test_value", true},
        {"only", "ryx_test_value", true},     {"tool", "no_such_symbol", false},
        {"missing", "ryx_test_value", false}, {"tool.dylib", nullptr, false},
    };
    for (const Case& c : cases)
    {
        void* address = Object_LibraryGetProc(m_dir.c_str(), c.module, c.symbol);
        EXPECT_EQ(address != nullptr, c.found) << c.module << " " << (c.symbol ? c.symbol : "(null)");
        if (address)
        {
            // Calling the function shows that the address belongs to the wanted symbol, which a
            // non-null pointer alone would not.
            EXPECT_EQ(reinterpret_cast<int (*)()>(address)(), 42);
        }
    }
    Object_LibraryFree(tool.c_str());
    Object_LibraryFree(only.c_str());
}

TEST_F(ModuleFolderTest, ModulesOutsideASafeFolderAreNotLoaded)
{
    std::string safe = Put(RYX_TEST_MODULE_PLAIN, "safe/ok.so");
    // 0775 adds write permission for the group, while the folder stays at 0700, so this row fails
    // on the file's mode alone.
    std::string groupWritableFile = Put(RYX_TEST_MODULE_PLAIN, "safe/gw.so", 0775);
    std::string shared = Put(RYX_TEST_MODULE_PLAIN, "shared/m.so");
    // This has to follow Put, which sets the parent folder to 0700 each time it is called.
    chmod((m_dir + "/shared").c_str(), 0777);
    fs::create_symlink(shared, m_dir + "/safe/link.so");
    std::string longFolder(2000, 'x');

    struct Case
    {
        std::string path;
        int expected; // Object_LibraryLoad
    };
    // 0 means loaded and 1 means refused. Apart from the first row, each path breaks one
    // condition, so a wrong answer points to the check concerned.
    const Case cases[] = {
        {safe, 0},
        {groupWritableFile, 1},
        {shared, 1},                  // folder writable by others
        {m_dir + "/safe/link.so", 1}, // a link into such a folder
        {"ok.so", 1},                 // no folder named
        {m_dir + "/safe/missing.so", 1},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Object_LibraryLoad(c.path.c_str()), c.expected) << c.path;
    EXPECT_EQ(Object_LibraryLoad(nullptr), 1);
    // The two functions count in opposite ways: Object_LibraryLoad answers 1 on failure,
    // Object_LibraryInit answers 0.
    EXPECT_EQ(Object_LibraryInit((m_dir + "/safe/missing.so").c_str(), nullptr), 0);
    // Paths that do not fit a path buffer are refused rather than cut.
    EXPECT_FALSE(Object_LibrariesInit(longFolder.c_str(), nullptr));
    EXPECT_EQ(Object_LibraryGetProc(longFolder.c_str(), "tool", "ryx_test_value"), nullptr);

    void* module = YNSModuleOpen(safe.c_str());
    // Opening a path that is already open gives back the same module handle. Each of the two
    // closes that follow answers 1.
    EXPECT_EQ(YNSModuleOpen(safe.c_str()), module);
    EXPECT_EQ(YNSModuleClose(safe.c_str()), 1);
    EXPECT_EQ(YNSModuleClose(safe.c_str()), 1);
    EXPECT_EQ(YNSGetProc(nullptr, "ryx_test_value"), nullptr);
}

// ---- factory registry

struct Made : IYObject
{
    void* IQuery(uint32_t, int) override { return nullptr; }
    // Destroy deletes the object, so it may be called only on one made with new. The owner that a
    // later test keeps on the stack is never destroyed this way.
    void Destroy(int) override { delete this; }
    // These three fields keep the creator's arguments, so that a test can compare them with what
    // it passed to Object_Create.
    IYObject* owner = nullptr;
    std::string name;
    void* data = nullptr;
};

// Creator for an object that is not a plug. A null name is turned into an empty string, because a
// std::string must not be built from a null pointer. The caller owns the result and ends it with
// Destroy.
IYObject* MakePlain(IYObject* owner, const char* name, void* data)
{
    auto* made = new Made;
    made->owner = owner;
    made->name = name ? name : "";
    made->data = data;
    return made;
}

// Creator for a real YObject, which is also a plug and can therefore be held by a handle. Owner
// and data are ignored.
IYObject* MakeObject(IYObject*, const char* name, void*)
{
    auto* object = new YObject;
    object->SetObjectName(name);
    return object;
}

class FactoryRegistryTest : public ::testing::Test
{
protected:
    // The registry is shared by the whole process, so it is emptied before and after each test.
    // TearDown does so while the object layer is still running.
    void SetUp() override
    {
        YPlug_Init();
        Object_UnregisterAll();
    }
    void TearDown() override
    {
        Object_UnregisterAll();
        YPlug_Terminate();
    }
};

TEST_F(FactoryRegistryTest, EmptyRegistryFindsNothing)
{
    EXPECT_EQ(Object_Create("RyxStorable/YRyxNode", "YRyxNode", nullptr, "n", nullptr, 0), nullptr);
    EXPECT_EQ(Object_GetGroupIndex("RyxStorable"), -1);
    EXPECT_EQ(Object_GetEntryIndex(0, "x"), -1);
    EXPECT_EQ(Object_GetGroupName(0), nullptr);
    EXPECT_EQ(Object_GetEntryCount(0), 0);
    EXPECT_EQ(Object_FindEntry(0, 0, 0), nullptr);
    EXPECT_EQ(Object_GetEntryName(0, 0), nullptr);
    EXPECT_EQ(Object_GetEntryCreatorFunction(0, 0, 0), nullptr);
    EXPECT_EQ(Object_GetMultiplicity(0, 0, 0), 0);
    EXPECT_FALSE(Object_GetIcon(0, 0, 0).IsValid());
    // Unregistering from a group that does not exist answers 1, the failure value.
    EXPECT_EQ(Object_Unregister("Readers", "Mesh", 0), 1);
    // The overload with only three arguments answers 0, yet it registers nothing: the group is
    // still unknown on the next line.
    EXPECT_EQ(Object_Register("Readers", "Mesh", "ignored"), 0);
    EXPECT_EQ(Object_GetGroupIndex("Readers"), -1);
}

TEST_F(FactoryRegistryTest, AlternativesChainAndUnregisterInTurn)
{
    // The same group and entry name registered twice gives one entry with two alternatives,
    // numbered in order of registration: 0 is "first", 1 is "second".
    ASSERT_EQ(Object_Register("Readers/3D", "Mesh", "first", MakePlain, 1, "icon1", HdlNull), 0);
    ASSERT_EQ(Object_Register("Readers/3D", "Mesh", "second", MakePlain, 2, "icon2", HdlNull), 0);
    int readers = Object_GetGroupIndex("Readers");
    int group = Object_GetGroupIndex("Readers/3D");
    ASSERT_GE(readers, 0);
    ASSERT_GE(group, 0);
    EXPECT_STREQ(Object_GetGroupName(group), "Readers/3D");
    EXPECT_EQ(Object_GetEntryCount(group), 1);
    // Registering under "Readers/3D" also created the parent group "Readers", which has no entries
    // of its own.
    EXPECT_EQ(Object_GetEntryCount(readers), 0);
    int entry = Object_GetEntryIndex(group, "Mesh");
    EXPECT_STREQ(Object_GetEntryName(group, entry), "Mesh");
    EXPECT_STREQ(Object_GetEntryDescription(group, entry, 1), "second");
    EXPECT_STREQ(Object_GetIconName(group, entry, 0), "icon1");
    EXPECT_STREQ(Object_GetEntryDLLName(group, entry, 0), "");
    EXPECT_EQ(Object_GetMultiplicity(group, entry, 1), 2);
    EXPECT_EQ(Object_FindEntry(group, entry, 2), nullptr);
    EXPECT_EQ(Object_FindEntry(group, entry + 1, 0), nullptr);

    EXPECT_EQ(Object_Unregister("Readers/3D", "Mesh", 2), 1);
    EXPECT_STREQ(Object_GetEntryDescription(group, entry, 1), "second");
    // An unknown entry in an existing group answers 0, unlike an unknown group or an alternative
    // that is out of range, which answer 1.
    EXPECT_EQ(Object_Unregister("Readers/3D", "Other", 0), 0);

    // Removing alternative 0 moves the next one up, so "second" is now number 0. The indexes are
    // looked up again afterwards rather than carried over the removal.
    EXPECT_EQ(Object_Unregister("Readers/3D", "Mesh", 0), 0);
    group = Object_GetGroupIndex("Readers/3D");
    entry = Object_GetEntryIndex(group, "Mesh");
    EXPECT_STREQ(Object_GetEntryDescription(group, entry, 0), "second");
    EXPECT_EQ(Object_FindEntry(group, entry, 1), nullptr);
    // A lone entry has no alternative 1 to remove.
    EXPECT_EQ(Object_Unregister("Readers/3D", "Mesh", 1), 1);

    // With its last alternative gone the entry disappears, and the emptied group with it. The
    // parent group "Readers" stays.
    EXPECT_EQ(Object_Unregister("Readers/3D", "Mesh", 0), 0);
    EXPECT_EQ(Object_GetGroupIndex("Readers/3D"), -1);
    EXPECT_GE(Object_GetGroupIndex("Readers"), 0);
}

TEST_F(FactoryRegistryTest, MiddleAlternativeIsUnlinked)
{
    for (const char* description : {"a", "b", "c"})
        Object_Register("G", "E", description, MakePlain, 0, "", HdlNull);
    // Taking out "b" joins "a" to "c", so the numbers close up: 0 is "a", 1 is "c" and 2 is past
    // the end.
    EXPECT_EQ(Object_Unregister("G", "E", 1), 0);
    int g = Object_GetGroupIndex("G");
    EXPECT_STREQ(Object_GetEntryDescription(g, 0, 0), "a");
    EXPECT_STREQ(Object_GetEntryDescription(g, 0, 1), "c");
    EXPECT_EQ(Object_GetEntryDescription(g, 0, 2), nullptr);
}

TEST_F(FactoryRegistryTest, CreateCallsTheCreatorAndRemembersItsObject)
{
    Object_Register("RyxStorable/Plain", "Plain", "", MakePlain, 0, "", HdlNull);
    Object_Register("RyxStorable/Obj", "Obj", "", MakeObject, 0, "", HdlNull);
    Made owner;
    int data = 0;
    auto* made = static_cast<Made*>(Object_Create("RyxStorable/Plain", "Plain", &owner, "n1", &data, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->owner, &owner);
    EXPECT_EQ(made->name, "n1");
    EXPECT_EQ(made->data, &data);
    YObjectFactoryEntry* plainEntry = Object_FindEntry(Object_GetGroupIndex("RyxStorable/Plain"), 0, 0);
    EXPECT_EQ(plainEntry->lastObject, made);
    // The entry keeps a raw pointer to whatever was created last, but its handle can only hold a
    // plug, and Made is none.
    EXPECT_FALSE(plainEntry->instance.IsValid());
    EXPECT_EQ(Object_Create("RyxStorable/Plain", "Plain", nullptr, "n", nullptr, 1), nullptr);
    EXPECT_EQ(Object_Create("RyxStorable/Plain", "Missing", nullptr, "n", nullptr, 0), nullptr);
    made->Destroy(0);

    IYObject* object = Object_Create("RyxStorable/Obj", "Obj", nullptr, "Cube", nullptr, 0);
    ASSERT_NE(object, nullptr);
    YObjectFactoryEntry* objEntry = Object_FindEntry(Object_GetGroupIndex("RyxStorable/Obj"), 0, 0);
    // The casts go down to YObject and then to its YPlug base, because the address of a base may
    // differ from the address of the whole object.
    EXPECT_EQ(objEntry->instance.GetPlug(), static_cast<YPlug*>(static_cast<YObject*>(object)));
    object->Destroy(0);
    // The handle loses its object when the object is destroyed, so the entry does not keep a
    // dangling reference through it.
    EXPECT_FALSE(objEntry->instance.IsValid());
}

TEST_F(FactoryRegistryTest, RegisteringThroughAnotherEntryTakesItsCreator)
{
    Object_Register("Makers", "Maker", "", MakePlain, 3, "", HdlNull);
    // This form names another entry in place of a function. It takes over that entry's creator but
    // not its multiplicity, which is 0 here and not 3.
    Object_Register("Users", "Borrowed", "d", "Makers", "Maker", "icon", HdlNull);
    // When the named entry does not exist, the new one is still registered, but with a null
    // creator, so Object_Create gives null for it.
    Object_Register("Users", "Orphan", "d", "Makers", "Nobody", "icon", HdlNull);
    int users = Object_GetGroupIndex("Users");
    int borrowed = Object_GetEntryIndex(users, "Borrowed");
    EXPECT_EQ(Object_GetEntryCreatorFunction(users, borrowed, 0), &MakePlain);
    EXPECT_EQ(Object_GetMultiplicity(users, borrowed, 0), 0);
    EXPECT_EQ(Object_GetEntryCreatorFunction(users, Object_GetEntryIndex(users, "Orphan"), 0), nullptr);
    EXPECT_EQ(Object_Create("Users", "Orphan", nullptr, "n", nullptr, 0), nullptr);
}

// ---- persistent classes

TEST(PersistentClasses, IdsAndResolvedNames)
{
    YPlug_Init(); // class names resolve while the object layer runs
    UnregisterAllNonManagedPersistentClasses();
    EXPECT_EQ(GetNumNonManagedPersistentClasses(), 0);
    EXPECT_EQ(GetNthNonManagedPersistentClass(0), 0);

    EXPECT_EQ(RegisterNonManagedPersistentClass(YPlug::ClassId), 0);
    EXPECT_EQ(RegisterNonManagedPersistentClass("YObject"), 0);
    // A name that no class bears is accepted all the same. It stays pending and is left out of the
    // count of 2 checked below.
    EXPECT_EQ(RegisterNonManagedPersistentClass("NoSuchClassAnywhere"), 0);
    // Pending names are not resolved by the n-th query.
    EXPECT_EQ(GetNthNonManagedPersistentClass(1), 0);
    // This query does resolve pending names: "YObject" was registered by name only and is now
    // found by its id.
    EXPECT_TRUE(IsNonManagedPersistentClass(YObject::ClassId));
    EXPECT_TRUE(IsNonManagedPersistentClass(YPlug::ClassId));
    EXPECT_FALSE(IsNonManagedPersistentClass(YPlugList::ClassId));
    EXPECT_EQ(GetNumNonManagedPersistentClasses(), 2);
    EXPECT_EQ(GetNthNonManagedPersistentClass(0), YObject::ClassId); // 1 sorts before 2
    EXPECT_EQ(GetNthNonManagedPersistentClass(1), YPlug::ClassId);

    // Clearing the factory registry empties the list of persistent classes too.
    Object_UnregisterAll();
    EXPECT_FALSE(IsNonManagedPersistentClass(YObject::ClassId));
    EXPECT_EQ(GetNumNonManagedPersistentClasses(), 0);
    YPlug_Terminate();
}

} // namespace

// Option-set root, stream functions, resource path and the I/O class table.
#include "io/io.h"

#include "foundation/tests/tempfolderfixture.h"
#include "foundation/ylibglobal.h"
#include "objectmodel/ylibrary.h"
#include "objectmodel/yplugfilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// Ids are kept by address and dereferenced inside the loop of the test, so a row names the class's
// live ClassId rather than a copy taken when the table is built.
struct ClassCase
{
    const char* name;
    int32_t* id;
    std::vector<int32_t*> ancestors; // besides its own id
};

TEST(IOClassTable, NamesParentsAndOrder)
{
    auto* stream = new YStream;
    auto* root = new YStreamOptions;
    auto* ryx = YStreamOptionsRyxCreate();
    auto* table = new YStreamOptionsBase;
    auto* s3ds = YStreamOptions3dsCreate();
    auto* dxf = YStreamOptionsDxfCreate();
    auto* obj = YStreamOptionsObjCreate();
    auto* motion = YStreamOptionsMotionCreate();
    // Parallel to cases below: index i picks the object here and its row there, so both lists must
    // keep the same order and length.
    YObject* objects[] = {stream, root, ryx, table, s3ds, dxf, obj, motion};
    auto* plain = new YObject;
    int32_t* o = &YObject::ClassId;
    int32_t* p = &YPlug::ClassId;
    int32_t* so = &YStreamOptions::ClassId;
    int32_t* sb = &YStreamOptionsBase::ClassId;
    const ClassCase cases[] = {
        {"YStream", &YStream::ClassId, {o, p}},
        {"YStreamOptions", &YStreamOptions::ClassId, {o, p}},
        {"YStreamOptionsRyx", &YStreamOptionsRyx::ClassId, {so, o, p}},
        {"YStreamOptionsBase", &YStreamOptionsBase::ClassId, {so, o, p}},
        {"YStreamOptions3ds", &YStreamOptions3ds::ClassId, {sb, so, o, p}},
        {"YStreamOptionsDxf", &YStreamOptionsDxf::ClassId, {sb, so, o, p}},
        {"YStreamOptionsObj", &YStreamOptionsObj::ClassId, {sb, so, o, p}},
        {"YStreamOptionsMotion", &YStreamOptionsMotion::ClassId, {so, o, p}},
    };
    // Starting from zero also demands that the first id is positive; after that each id must
    // exceed the one before it, which ties the ids to the order of the rows.
    int32_t previous = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        YObject* object = objects[i];
        const int32_t id = *cases[i].id;
        EXPECT_GT(id, previous); // registered in table order
        previous = id;
        EXPECT_EQ(YPlug_GetClassId(cases[i].name), id);
        EXPECT_EQ(object->GetClassId(), id);
        EXPECT_STREQ(object->GetClassIdName(), cases[i].name);
        EXPECT_EQ(object->GetClassDefinition(), YPlug_GetClassDefinition(id));
        // A bare YObject serves as the reference, so the group id and name are checked without
        // writing their values into the test.
        EXPECT_EQ(object->GetClassGroupId(), plain->GetClassGroupId());
        EXPECT_STREQ(object->GetClassGroupName(), plain->GetClassGroupName());
        // For YStreamOptions3ds this is 1 + 4 = 5: the loop over cases counts three (itself,
        // YStreamOptionsBase and YStreamOptions), and YObject and YPlug, which have no row, add
        // the last two.
        int expectedTrue = 1 + int(cases[i].ancestors.size());
        int isTrue = 0;
        for (const ClassCase& other : cases)
            isTrue += object->Is(*other.id) ? 1 : 0;
        isTrue += object->Is(YObject::ClassId) + object->Is(YPlug::ClassId);
        EXPECT_EQ(isTrue, expectedTrue) << "Is answers for exactly its own id and its ancestors'";
        EXPECT_TRUE(object->Is(id));
        // The count alone could be reached with a wrong mix of ids; naming each ancestor as well
        // pins down the exact set.
        for (int32_t* ancestor : cases[i].ancestors) EXPECT_TRUE(object->Is(*ancestor));
    }
    // The native reader tells its set apart from the others.
    EXPECT_FALSE(s3ds->Is(YStreamOptionsRyx::ClassId));
    EXPECT_FALSE(ryx->Is(YStreamOptionsBase::ClassId));
    EXPECT_FALSE(stream->Is(YStreamOptions::ClassId));
    for (YObject* object : objects) object->Destroy(0);
    plain->Destroy(0);
}

int gProgressCalls = 0;
void CountingProgress(const char*, const char*, float)
{
    ++gProgressCalls;
}
// Answers 2 whatever default button it is given, so asking with button 1 tells it apart from the
// silent default, which hands the button back.
int AlwaysTwo(const char*, const char*, const char*, const char*, const char*, int)
{
    return 2;
}

TEST(StreamOptionsRoot, SilentDefaultsAnswerTheDefaultButton)
{
    auto* options = new YStreamOptions;
    options->ProgressCallback(nullptr, "Reading", 50.0f);
    for (int button : {1, 2, 3})
    {
        EXPECT_EQ(options->QuestionBoxCallback("Title", "Load the time code?", "Yes", "No", nullptr, button), button);
        EXPECT_EQ(options->ErrorBoxCallback("Error", "Cannot open", "Ok", nullptr, nullptr, button), button);
        EXPECT_EQ(options->ExtraBoxCallback(nullptr, "", "a", "b", "c", button), button);
    }
    options->ProgressCallback = CountingProgress;
    options->QuestionBoxCallback = AlwaysTwo;
    options->Reset();
    EXPECT_EQ(options->QuestionBoxCallback("T", "M", "Yes", "No", nullptr, 1), 1);
    options->Destroy(0);
}

TEST(StreamOptionsRoot, AssignmentCopiesTheCallbacksOnly)
{
    auto* a = new YStreamOptions;
    auto* b = new YStreamOptions;
    a->SetObjectName("first");
    b->SetObjectName("second");
    b->ProgressCallback = CountingProgress;
    b->ErrorBoxCallback = AlwaysTwo;
    *a = *b;
    EXPECT_STREQ(a->GetObjectName(), "first");
    // The counter is global and CountingProgress only adds to it, so it is cleared just before the
    // one call being counted.
    gProgressCalls = 0;
    a->ProgressCallback("t", "m", 1.0f);
    EXPECT_EQ(gProgressCalls, 1);
    EXPECT_EQ(a->ErrorBoxCallback("Error", "m", "Ok", nullptr, nullptr, 1), 2);
    EXPECT_EQ(a->QuestionBoxCallback("t", "m", "Ok", nullptr, nullptr, 1), 1);
    a->Destroy(0);
    b->Destroy(0);
}

// A stream kind for the tests: answers as told, counts what it was asked, and can destroy itself
// from inside its own open.
class TestStream : public YStream
{
public:
    TestStream() { ++sLive; }
    ~TestStream() override { --sLive; }
    bool StreamOpen(HdlYObjectTemplate<YStreamOptions>) override
    {
        ++sOpens;
        if (sDestroyInOpen)
        {
            // After this the object may be gone, so the open was counted beforehand and only a
            // constant is returned. The answer true claims success, so a caller cannot tell from
            // it that the stream no longer exists.
            Destroy(0);
            return true;
        }
        return sAnswer;
    }
    bool StreamCreate(HdlYObjectTemplate<YStreamOptions>) override
    {
        ++sCreates;
        // Copied into a static string because YStreamWriteObject destroys the stream before the
        // test could ask it for its name.
        sLastFile = GetFileName();
        return sAnswer;
    }
    bool StreamClose() override
    {
        ++sCloses;
        return false; // a write still counts once created
    }

    // Static, because YStreamReadObject and YStreamWriteObject make and destroy the stream
    // themselves and the test holds no pointer to it. The values outlast a test, so SetUp sets
    // them afresh.
    static inline int sLive = 0, sOpens = 0, sCreates = 0, sCloses = 0;
    static inline bool sAnswer = true, sDestroyInOpen = false;
    static inline std::string sLastFile;
};

IYObject* MakeTestStream(IYObject*, const char*, void*)
{
    return new TestStream;
}

IYObject* MakePlainObject(IYObject*, const char*, void*)
{
    return new YObject;
}

const char* kStreamGroup = "ryxtest/streams";

class StreamFunctionsTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        TestStream::sLive = TestStream::sOpens = TestStream::sCreates = TestStream::sCloses = 0;
        TestStream::sAnswer = true;
        TestStream::sDestroyInOpen = false;
        // An empty path drops a stored one, and the default is worked out again on the next
        // request, so a path set by an earlier test has no effect here.
        YStreamSetResourcePath("");
    }
    void TearDown() override
    {
        // The three extensions used by these tests are withdrawn whichever test ran, even one that
        // registered nothing, so no entry stays behind for the next test.
        Object_Unregister(kStreamGroup, "tst", 0);
        Object_Unregister(kStreamGroup, "obj", 0);
        Object_Unregister(kStreamGroup, "", 0);
        YStreamSetResourcePath("");
        EXPECT_EQ(TestStream::sLive, 0) << "every stream is destroyed";
        TempFolderTest::TearDown();
    }
    // The extension is given without its dot, the way the lookup asks for it: "tst" serves
    // scene.tst.
    static void Register(const char* extension, YObjectCreatorFnc creator)
    {
        Object_Register(kStreamGroup, extension, "test stream", creator, 1, "", HdlNull);
    }
};

TEST_F(StreamFunctionsTest, NothingRegisteredFindsNothing)
{
    // With this file really there, a miss on its name comes from the missing registration and not
    // from the disk.
    WriteFile(Path("scene.tst"), "x");
    for (std::string name : {Path("scene.tst"), Path("missing.tst"), std::string("noextension"), std::string("")})
    {
        SCOPED_TRACE(name);
        // The cast gives both entries the type const char*; a bare nullptr would leave the braced
        // list without a common type to deduce.
        for (const char* group : {static_cast<const char*>(nullptr), kStreamGroup})
        {
            EXPECT_FALSE(YStreamGet(name.c_str(), group, true).IsValid());
            EXPECT_FALSE(YStreamGetNoCheck(name.c_str(), group).IsValid());
            EXPECT_FALSE(YStreamReadObject(name.c_str(), HdlNull, group, true).IsValid());
            EXPECT_FALSE(YStreamWriteObject(name.c_str(), HdlNull, group));
        }
    }
}

TEST_F(StreamFunctionsTest, FindsTheFileBesideOrInTheResourcePath)
{
    Register("tst", MakeTestStream);
    const std::string here = Path("scene.tst");
    WriteFile(here, "x");
    HdlYObjectTemplate<YStream> found(YStreamGet(here.c_str(), kStreamGroup, false));
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(std::string(found->GetFileName()), here);
    EXPECT_TRUE(found->IsStreamValid());
    found->Destroy(0);

    // Missing beside: destroyed unless the resource path holds it.
    EXPECT_FALSE(YStreamGet("resource.tst", kStreamGroup, true).IsValid());
    std::filesystem::create_directory(Path("res"));
    WriteFile(Path("res/resource.tst"), "x");
    // The file exists now, yet the search of the resource path is not asked for and res is not set
    // as that path, so the bare name still finds nothing.
    EXPECT_FALSE(YStreamGet("resource.tst", kStreamGroup, false).IsValid());
    YStreamSetResourcePath(Path("res").c_str());
    found = HdlYObjectTemplate<YStream>(YStreamGet("resource.tst", kStreamGroup, true));
    ASSERT_TRUE(found.IsValid());
    // Found through the resource path, the stream carries the full path, not the bare name it was
    // asked for.
    EXPECT_EQ(std::string(found->GetFileName()), Path("res/resource.tst"));
    found->Destroy(0);

    // Without the check the name is kept as given.
    found = HdlYObjectTemplate<YStream>(YStreamGetNoCheck("elsewhere.tst", kStreamGroup));
    ASSERT_TRUE(found.IsValid());
    EXPECT_STREQ(found->GetFileName(), "elsewhere.tst");
    EXPECT_FALSE(found->IsStreamExist());
    found->Destroy(0);
}

TEST_F(StreamFunctionsTest, ANameWithoutDotAsksForTheEmptyEntry)
{
    Register("", MakeTestStream);
    HdlYObjectTemplate<YStream> found(YStreamGetNoCheck("README", kStreamGroup));
    ASSERT_TRUE(found.IsValid());
    found->Destroy(0);
    // An extension that has no entry does not fall back to the empty one: "tst" is looked up and
    // missed.
    EXPECT_FALSE(YStreamGetNoCheck("README.tst", kStreamGroup).IsValid());
}

// The creator returns a YObject that is no YStream. The first call asks for a.obj without the file
// check, so the refusal comes from the object's type and not from the absent file.
TEST_F(StreamFunctionsTest, AnObjectThatIsNoStreamIsRefused)
{
    Register("obj", MakePlainObject);
    EXPECT_FALSE(YStreamGetNoCheck("a.obj", kStreamGroup).IsValid());
    EXPECT_FALSE(YStreamWriteObject("a.obj", HdlNull, kStreamGroup));
}

TEST_F(StreamFunctionsTest, ReadAndWriteDriveTheStreamAndDestroyIt)
{
    Register("tst", MakeTestStream);
    const std::string file = Path("scene.tst");
    WriteFile(file, "x");
    auto* target = new YStreamOptions; // any object
    HdlYObject handle(target);

    EXPECT_EQ(YStreamReadObject(file.c_str(), handle, kStreamGroup, false), handle);
    EXPECT_EQ(TestStream::sOpens, 1);
    EXPECT_EQ(TestStream::sCloses, 1);

    TestStream::sAnswer = false;
    EXPECT_FALSE(YStreamReadObject(file.c_str(), handle, kStreamGroup, false).IsValid());
    EXPECT_EQ(TestStream::sCloses, 1) << "no close after a failed open";
    EXPECT_FALSE(YStreamWriteObject(Path("out.tst").c_str(), handle, kStreamGroup));
    EXPECT_EQ(TestStream::sCloses, 1);

    TestStream::sAnswer = true;
    // StreamClose answers false, yet the write is a success, since that depends on StreamCreate.
    // This is the second close, after the one from the first read.
    EXPECT_TRUE(YStreamWriteObject(Path("out.tst").c_str(), handle, kStreamGroup));
    EXPECT_EQ(TestStream::sLastFile, Path("out.tst"));
    EXPECT_EQ(TestStream::sCloses, 2);

    // A stream that destroys itself while reading is not touched again.
    TestStream::sDestroyInOpen = true;
    // StreamOpen returned true, so only noticing that the stream is gone can keep the reader from
    // closing it and from reporting success.
    EXPECT_FALSE(YStreamReadObject(file.c_str(), handle, kStreamGroup, false).IsValid());
    EXPECT_EQ(TestStream::sCloses, 2);
    target->Destroy(0);
}

TEST_F(StreamFunctionsTest, ResourcePathDefaultsToTheMasterSystemFolder)
{
    // Kept as a string of the test's own for the last line: the master directory is changed below,
    // and TearDown resets only the resource path.
    const std::string master = YLib_GetMasterDirectory();
    YLib_SetMasterDirectory("/a/b");
    EXPECT_STREQ(YStreamGetResourcePath(), "/a/b/system");
    // Without this the next request would answer from the path already made, and the trailing
    // slash would go untested. With it, "/a/b/" must still give a single slash before system.
    YStreamSetResourcePath("");
    YLib_SetMasterDirectory("/a/b/");
    EXPECT_STREQ(YStreamGetResourcePath(), "/a/b/system");
    YLib_SetMasterDirectory("/c/");
    EXPECT_STREQ(YStreamGetResourcePath(), "/a/b/system") << "kept once made";
    EXPECT_TRUE(YStreamSetResourcePath("/x"));
    EXPECT_STREQ(YStreamGetResourcePath(), "/x");
    YLib_SetMasterDirectory(master.c_str());
}

} // namespace

// The native, 3DS, DXF, OBJ and motion-capture option sets.
#include "io/io.h"
#include "scene/yryxtakeinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

using namespace ryxsdk_600;

namespace
{

// --- Native set -------------------------------------------------------------------------------

TEST(StreamOptionsRyx, FreshSwitchesAndCounts)
{
    auto* options = YStreamOptionsRyxCreate();
    // Switches 0 to 10 start on, 11 and 12 start off. Index 13 is the first one out of range and
    // also answers false, as does the wrapped -1, so a false answer does not say whether the index
    // exists.
    for (uint32_t i = 0; i <= 10; ++i) EXPECT_TRUE(options->GetOption(i)) << i;
    for (uint32_t i : {11u, 12u, 13u, 0xFFFFFFFFu}) EXPECT_FALSE(options->GetOption(i)) << i;
    for (uint32_t i = 0; i <= 6; ++i) EXPECT_EQ(options->GetContentCount(i), 0) << i;
    EXPECT_EQ(options->mTakeInfo.GetCount(), 0);
    EXPECT_EQ(options->mSceneInfo, nullptr);
    EXPECT_TRUE(options->mPassword.IsEmpty());
    EXPECT_EQ(options->mPasswordProtected, 0);
    EXPECT_EQ(options->mIsTemplate, 0);

    // Out of range, nothing changes; in range, the value is kept.
    options->SetOption(13, true);
    options->SetOption(uint32_t(-1), true);
    options->SetContentCount(6, 5);
    options->SetContentCount(uint32_t(-1), 5);
    for (uint32_t i : {11u, 12u, 13u}) EXPECT_FALSE(options->GetOption(i));
    EXPECT_EQ(options->GetContentCount(6), 0);
    // The names stand for index 12 and index 7, and eMediaCount for 5. Each is moved away from its
    // start value, one switch up and one down, so the Reset below has to act in both directions.
    options->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
    options->SetOption(YStreamOptionsRyx::eAnimation, false);
    options->SetContentCount(YStreamOptionsRyx::eMediaCount, 7);
    EXPECT_TRUE(options->GetOption(12));
    EXPECT_FALSE(options->GetOption(7));
    EXPECT_EQ(options->GetContentCount(5), 7);

    options->mCurrentTakeName = "Take 001";
    options->mPasswordProtected = 1;
    options->mIsTemplate = 1;
    options->Reset();
    EXPECT_TRUE(options->GetOption(7));
    EXPECT_FALSE(options->GetOption(12));
    EXPECT_EQ(options->GetContentCount(5), 0);
    EXPECT_TRUE(options->mCurrentTakeName.IsEmpty());
    EXPECT_EQ(options->mPasswordProtected, 0);
    EXPECT_EQ(options->mIsTemplate, 0);
    options->Destroy(0);
}

TEST(StreamOptionsRyx, AssignmentCopiesAndSharesTheSceneInformation)
{
    auto* a = YStreamOptionsRyxCreate();
    auto* b = YStreamOptionsRyxCreate();
    int record = 0; // stands for a scene information record: only its address is used
    // Neither set may follow or free this pointer, as it leads to a local int. That Destroy and
    // Reset pass over it shows that a set only refers to its scene information.
    auto* info = reinterpret_cast<YRyxSceneInfo*>(&record);
    b->mSceneInfo = info;
    b->mCurrentTakeName = "Walk";
    b->mPasswordProtected = 1;
    b->mPassword = "pa\\ss word";
    b->mIsTemplate = 1;
    b->SetOption(0, false);
    b->SetOption(11, true);
    b->SetContentCount(3, 42);
    for (const char* name : {"Walk", "Run"})
    {
        auto* take = new YRyxTakeInfo;
        take->mName = name;
        // The set takes ownership: takes left in mTakeInfo are deleted with it, so they come from
        // new and are not deleted here.
        b->mTakeInfo.Add(take);
    }
    b->mTakeInfo.Add(nullptr); // a hole is skipped, not copied
    auto* old = new YRyxTakeInfo;
    a->mTakeInfo.Add(old); // freed by the assignment (the leak check would see it otherwise)
    a->SetObjectName("target");
    *a = *b;
    // The source goes before the checks, so a take still shared with it would be read after being
    // freed.
    b->Destroy(0);
    EXPECT_EQ(a->mSceneInfo, info);
    EXPECT_STREQ(a->mCurrentTakeName, "Walk");
    EXPECT_EQ(a->mPasswordProtected, 1);
    EXPECT_STREQ(a->mPassword, "pa\\ss word");
    EXPECT_EQ(a->mIsTemplate, 1);
    EXPECT_FALSE(a->GetOption(0));
    EXPECT_TRUE(a->GetOption(11));
    EXPECT_EQ(a->GetContentCount(3), 42);
    EXPECT_STREQ(a->GetObjectName(), "target");
    // The takes are the target's own copies: the source's were freed with it.
    ASSERT_EQ(a->mTakeInfo.GetCount(), 2);
    EXPECT_STREQ(a->mTakeInfo[0]->mName, "Walk");
    EXPECT_STREQ(a->mTakeInfo[1]->mName, "Run");
    a->Reset();
    EXPECT_EQ(a->mSceneInfo, nullptr);
    EXPECT_EQ(a->mTakeInfo.GetCount(), 0);
    a->Destroy(0);
}

// Tries each start offset where the text still fits: for size 8 and a 5-letter text, offsets 0 to
// 3. Testing i + n <= size avoids the unsigned wrap that size - n would give for a text longer
// than the area. The area is raw object memory that may hold zero bytes, where a string search
// would stop, hence memcmp. An empty text matches at once.
bool ContainsBytes(const void* area, size_t size, const char* text)
{
    const auto* bytes = static_cast<const unsigned char*>(area);
    const size_t n = std::strlen(text);
    for (size_t i = 0; i + n <= size; ++i)
        if (std::memcmp(bytes + i, text, n) == 0) return true;
    return false;
}

// The password lives in the set's own storage (short texts are kept inline), so the set's bytes
// show whether it was wiped or merely emptied.
TEST(StreamOptionsRyx, PasswordIsWipedNotOnlyEmptied)
{
    const char* secret = "correct-horse-battery";
    {
        auto* options = YStreamOptionsRyxCreate();
        options->mPassword = secret;
        // Proves the method before relying on it: if the text were kept elsewhere, on the heap
        // say, the later searches would find nothing and pass without a wipe.
        ASSERT_TRUE(ContainsBytes(options, sizeof *options, secret));
        options->Reset();
        EXPECT_TRUE(options->mPassword.IsEmpty());
        // The tail is searched for, not the whole secret: a terminator put in the first byte would
        // already break the full match while "battery" stayed in place.
        EXPECT_FALSE(ContainsBytes(options, sizeof *options, "battery"));
        options->Destroy(0);
    }
    {
        // A shorter password assigned over a longer one leaves no tail of the old one.
        auto* a = YStreamOptionsRyxCreate();
        auto* b = YStreamOptionsRyxCreate();
        a->mPassword = secret;
        b->mPassword = "x";
        *a = *b;
        EXPECT_STREQ(a->mPassword, "x");
        // "x" and its terminator cover bytes 0 and 1 of the 21-letter secret; "horse" begins at
        // byte 8, so it disappears only if the rest of the old text is cleared as well.
        EXPECT_FALSE(ContainsBytes(a, sizeof *a, "horse"));
        a->Destroy(0);
        b->Destroy(0);
    }
    {
        // Storage owned by the test keeps the bytes readable after the destructor has run, which
        // memory already given back by Destroy would not allow. The alignas is needed because a
        // plain byte array may be less strictly aligned than the class placed in it.
        alignas(YStreamOptionsRyx) unsigned char storage[sizeof(YStreamOptionsRyx)];
        auto* options = new (storage) YStreamOptionsRyx;
        options->mPassword = secret;
        options->~YStreamOptionsRyx();
        EXPECT_FALSE(ContainsBytes(storage, sizeof storage, "horse"));
    }
}

// --- Option table sets ------------------------------------------------------------------------

struct OptionRowCase
{
    uint32_t index;
    const char* name;
    int value;
    YStreamOptionsBase::EOptionMode mode;
    YStreamOptionsBase::EOptionType type;
    // Index of the row this one belongs under, 0 for none: Texture Mapping has 7, the index of
    // Materials.
    uint32_t group;
};

using B = YStreamOptionsBase;
// Records 2 to 6 are left out, so the set must show them as unused. Later tests use 2 and 3 as
// records outside the set's own options.
const OptionRowCase k3dsTable[] = {
    {1, "Create Reference Node", 0, B::eBoth, B::eBool, 0},  {7, "Materials", 1, B::eBoth, B::eBool, 0},
    {8, "Texture Mapping", 1, B::eBoth, B::eBool, 7},        {9, "Anim", 1, B::eBoth, B::eBool, 0},
    {10, "Geometries", 1, B::eBoth, B::eBool, 0},            {11, "Lights", 1, B::eBoth, B::eBool, 0},
    {12, "Camera", 1, B::eBoth, B::eBool, 0},                {13, "Ambient Light", 1, B::eBoth, B::eBool, 0},
    {14, "Rescale", 1, B::eBoth, B::eBool, 0},               {15, "Reduce Keys", 0, B::eImport, B::eBool, 0},
    {16, "Smooth Group", 1, B::eBoth, B::eBool, 0},          {17, "UV per polygon", 1, B::eExport, B::eBool, 0},
};
// Row 5 is only a label; row 6 holds the choices in its name, parted by ~. Its value counts from
// 0, so 0 is Layer, 1 Block and 2 Entity, which the object derivation test relies on.
const OptionRowCase kDxfTable[] = {
    {1, "Create Reference Node", 1, B::eImport, B::eBool, 0},
    {2, "Force Triangulation", 1, B::eExport, B::eBool, 0},
    {3, "Evaluate Link/Shape deformations", 1, B::eExport, B::eBool, 0},
    {4, "Weld Vertices", 1, B::eImport, B::eBool, 0},
    {5, "Object Derivation", 0, B::eImport, B::eLabel, 0},
    {6, "Layer~Block~Entity", 0, B::eImport, B::eChoiceList, 0},
};
const OptionRowCase kObjTable[] = {
    {1, "Create Reference Node", 1, B::eImport, B::eBool, 0},
    {2, "Force Triangulation", 0, B::eExport, B::eBool, 0},
    {3, "Evaluate Link/Shape deformations", 1, B::eExport, B::eBool, 0},
};

// Every record 0 to 18 against the table: listed rows as given, the others unused with the
// construction defaults, and the out-of-range answers for 0 and 18.
void ExpectTable(YStreamOptionsBase& set, const OptionRowCase* rows, size_t count)
{
    for (uint32_t i = 0; i <= 18; ++i)
    {
        SCOPED_TRACE(i);
        const OptionRowCase* row = nullptr;
        for (size_t r = 0; r < count; ++r)
            if (rows[r].index == i) row = &rows[r];
        if (row)
        {
            EXPECT_TRUE(set.IsValid(i));
            EXPECT_EQ(set.GetOption(i), row->value);
            EXPECT_EQ(set.GetMode(i), row->mode);
            EXPECT_EQ(set.GetType(i), row->type);
            EXPECT_STREQ(set.GetName(i), row->name);
            EXPECT_EQ(uint32_t(set.GetGroupId(i)), row->group);
            continue;
        }
        // Only the type tells the two unused kinds apart: records 1 to 17 exist and keep the
        // default eBool, while 0 and 18 have no record and answer eLabel. The other getters asked
        // here give the same answer for both.
        const bool reachable = i >= 1 && i <= 17;
        EXPECT_FALSE(set.IsValid(i));
        EXPECT_EQ(set.GetOption(i), 0);
        EXPECT_EQ(set.GetMode(i), B::eBoth);
        EXPECT_EQ(set.GetType(i), reachable ? B::eBool : B::eLabel);
        EXPECT_STREQ(set.GetName(i), "");
        EXPECT_EQ(set.GetGroupId(i), B::eOptionNone);
    }
}

TEST(StreamOptionsTable, FormatSetsResetToTheirTables)
{
    auto* s3ds = YStreamOptions3dsCreate();
    auto* dxf = YStreamOptionsDxfCreate();
    auto* obj = YStreamOptionsObjCreate();
    {
        SCOPED_TRACE("3ds");
        ExpectTable(*s3ds, k3dsTable, std::size(k3dsTable));
    }
    {
        SCOPED_TRACE("dxf");
        ExpectTable(*dxf, kDxfTable, std::size(kDxfTable));
    }
    {
        SCOPED_TRACE("obj");
        ExpectTable(*obj, kObjTable, std::size(kObjTable));
    }
    for (B* set : {static_cast<B*>(s3ds), static_cast<B*>(dxf), static_cast<B*>(obj)})
    {
        EXPECT_EQ(int(set->GetExportContentType()), 4);
        EXPECT_FALSE(set->GetOverwriteExistingFiles());
        EXPECT_FALSE(set->GetAddPrefix());
        EXPECT_EQ(int(set->GetTakeStartEnd()), 1);
    }
    s3ds->Destroy(0);
    dxf->Destroy(0);
    obj->Destroy(0);
}

TEST(StreamOptionsTable, OutOfRangeIndicesChangeNothing)
{
    auto* set = YStreamOptionsObjCreate();
    // Zero is not a record, as counting starts at 1; 18 is one past the last; -1 becomes the
    // largest uint32_t, which would wrap to 0 if one were added before a range check.
    for (uint32_t i : {0u, 18u, uint32_t(-1)})
    {
        set->SetOption(i, 9);
        set->SetValid(i, true);
        set->SetMode(i, B::eImport);
        set->SetType(i, B::eChoiceList);
        set->SetName(i, "x");
        set->SetGroupId(i, B::eOption3);
        EXPECT_EQ(set->GetOption(i), 0);
        EXPECT_FALSE(set->IsValid(i));
        EXPECT_EQ(set->GetMode(i), B::eBoth);
        EXPECT_EQ(set->GetType(i), B::eLabel);
        EXPECT_STREQ(set->GetName(i), "");
        EXPECT_EQ(set->GetGroupId(i), B::eOptionNone);
    }
    set->Destroy(0);
}

// Reset touches the rows of the 3DS table and the content counts. Record 2 is not in that table
// and keeps its 1, while record 7 gets back both value and name. The export settings and the take
// name stay as the caller chose them.
TEST(StreamOptionsTable, ResetRestoresOnlyTheSetsOwnOptions)
{
    auto* set = YStreamOptions3dsCreate();
    set->SetOption(2, 1);
    set->SetOption(7, 0);
    set->SetName(7, "changed");
    set->SetExportContentType(B::EExportContentType(2));
    set->SetOverwriteExistingFiles(true);
    set->SetTakeName("Run");
    set->SetContentCount(2, 8);
    set->Reset();
    EXPECT_EQ(set->GetOption(2), 1);
    EXPECT_FALSE(set->IsValid(2));
    EXPECT_EQ(set->GetOption(7), 1);
    EXPECT_STREQ(set->GetName(7), "Materials");
    EXPECT_EQ(int(set->GetExportContentType()), 2);
    EXPECT_TRUE(set->GetOverwriteExistingFiles());
    EXPECT_STREQ(set->GetTakeName(), "Run");
    EXPECT_EQ(set->GetContentCount(2), 0);
    set->Destroy(0);
}

TEST(StreamOptionsTable, TakeNameOnlyWhereTheFormatHasTakes)
{
    auto* s3ds = YStreamOptions3dsCreate();
    auto* dxf = YStreamOptionsDxfCreate();
    auto* obj = YStreamOptionsObjCreate();
    EXPECT_TRUE(s3ds->HandleTakes());
    s3ds->SetTakeName("Take 1");
    EXPECT_STREQ(s3ds->GetTakeName(), "Take 1");
    for (B* set : {static_cast<B*>(dxf), static_cast<B*>(obj)})
    {
        EXPECT_FALSE(set->HandleTakes());
        set->SetTakeName("Take 1");
        // Null, not an empty string, is the answer of a format without takes, even after
        // SetTakeName, so callers have to test the pointer before using it as text.
        EXPECT_EQ(set->GetTakeName(), nullptr);
    }
    s3ds->Destroy(0);
    dxf->Destroy(0);
    obj->Destroy(0);
}

TEST(StreamOptionsTable, AssignmentCopiesRecordsButNotExportSettings)
{
    auto* a = YStreamOptions3dsCreate();
    auto* b = YStreamOptions3dsCreate();
    b->SetOption(9, 0);
    b->SetName(9, "Animation");
    // Record 3 is outside the 3DS table, so a valid record with this mode and group in the target
    // can only have come from the copy.
    b->SetValid(3, true);
    b->SetMode(3, B::eExport);
    b->SetGroupId(3, B::eOption9);
    b->SetContentCount(1, 5);
    b->SetTakeName("theirs");
    b->SetAddPrefix(true);
    b->SetTakeStartEnd(B::ETakeStartEnd(3));
    a->SetTakeName("mine");
    *a = *b;
    EXPECT_EQ(a->GetOption(9), 0);
    EXPECT_STREQ(a->GetName(9), "Animation");
    EXPECT_TRUE(a->IsValid(3));
    EXPECT_EQ(a->GetMode(3), B::eExport);
    EXPECT_EQ(a->GetGroupId(3), B::eOption9);
    EXPECT_EQ(a->GetContentCount(1), 5);
    EXPECT_EQ(a->GetContentCount(3), 0);
    EXPECT_STREQ(a->GetTakeName(), "mine");
    EXPECT_FALSE(a->GetAddPrefix());
    EXPECT_EQ(int(a->GetTakeStartEnd()), 1);
    a->Destroy(0);
    b->Destroy(0);
}

// The derivation is stored beside option 6 and follows it when the choice is 0, 1 or 2. The first
// cases share one set and build on one another: 7 still answers eByEntity because 2 came before
// it, and -1 answers eByLayer because of the 0. Reordering them changes what must be expected.
TEST(StreamOptionsDxf, ObjectDerivationFollowsTheChoice)
{
    struct Case
    {
        int choice;
        YStreamOptionsDxf::EObjectDerivation expected;
    };
    auto* dxf = YStreamOptionsDxfCreate();
    EXPECT_EQ(dxf->GetObjectDerivation(), YStreamOptionsDxf::eByLayer);
    // Layer, Block, Entity; any other choice keeps what was stored last.
    for (Case c : {Case{1, YStreamOptionsDxf::eByBlock}, Case{2, YStreamOptionsDxf::eByEntity},
                   Case{7, YStreamOptionsDxf::eByEntity}, Case{0, YStreamOptionsDxf::eByLayer},
                   Case{-1, YStreamOptionsDxf::eByLayer}})
    {
        dxf->SetOption(6, c.choice);
        EXPECT_EQ(dxf->GetObjectDerivation(), c.expected) << c.choice;
    }
    struct SetCase
    {
        YStreamOptionsDxf::EObjectDerivation derivation;
        int choice;
    };
    for (SetCase c : {SetCase{YStreamOptionsDxf::eByEntity, 2}, SetCase{YStreamOptionsDxf::eByBlock, 1},
                      SetCase{YStreamOptionsDxf::eByLayer, 0}})
    {
        dxf->SetObjectDerivation(c.derivation);
        // The setter writes the choice into option 6 too, so the list and the derivation agree
        // afterwards.
        EXPECT_EQ(dxf->GetOption(6), c.choice);
        EXPECT_EQ(dxf->GetObjectDerivation(), c.derivation);
    }
    auto* other = YStreamOptionsDxfCreate();
    dxf->SetObjectDerivation(YStreamOptionsDxf::eByBlock);
    dxf->SetOption(6, 9); // the stored derivation alone decides now
    *other = *dxf;
    // Option 6 holds 9, which names no derivation, so eByBlock can reach the copy only if the
    // stored value is assigned along with the records.
    EXPECT_EQ(other->GetObjectDerivation(), YStreamOptionsDxf::eByBlock);
    other->Reset();
    EXPECT_EQ(other->GetObjectDerivation(), YStreamOptionsDxf::eByLayer);
    other->Destroy(0);
    dxf->Destroy(0);
}

// --- Motion-capture set -----------------------------------------------------------------------

// A scene object that counts its destructions.
class CountedScene : public YObject
{
public:
    explicit CountedScene(int& destroyed) : m_destroyed(destroyed) {}
    ~CountedScene() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

// Fixes the global time mode at eMode30, since a fresh motion set answers with that mode and its
// rate, and restores the former mode afterwards. The setting is global, so leaving it changed
// would reach other tests.
class StreamOptionsMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedMode = YTime::GetGlobalTimeMode();
        YTime::SetGlobalTimeMode(YTime::eMode30);
    }
    void TearDown() override { YTime::SetGlobalTimeMode(m_savedMode); }

    YTime::ETimeMode m_savedMode = YTime::eMode30;
};

TEST_F(StreamOptionsMotionTest, FreshSetAndOptionNames)
{
    const char* names[] = {"Translation",
                           "Rotation",
                           "Scaling",
                           "UnusedSegments",
                           "ImportAsOpticalSegments",
                           "ImportExactZeroAsOccluded",
                           "ImportSetOccludedToLastValidPosition",
                           "ImportActorPrefix",
                           "ImportCreateReferenceNode",
                           "ImportDummyNodes",
                           "ImportLimits",
                           "ExportGapsAsValidData",
                           "ExportC3DRealFormat",
                           "ExportFromGlobalPosition",
                           "ExportRequireSingleRootNode",
                           "ExportFrameRate",
                           "ExportFrameRange",
                           "RenameDuplicateNames"};
    auto* set = YStreamOptionsMotionCreate();
    EXPECT_EQ(set->GetFrameCount(), 0);
    EXPECT_EQ(set->GetStart().Get(), 0);
    EXPECT_EQ(set->GetTimeMode(), YTime::eMode30);
    EXPECT_EQ(set->GetFrameRate(), 30.0);
    EXPECT_EQ(set->GetASFScene(), nullptr);
    EXPECT_STREQ(set->GetTakeName(), "");
    for (uint32_t i = 0; i < 18; ++i)
    {
        EXPECT_EQ(set->GetOption(i), YStreamOptionsMotion::eNotSet) << i;
        EXPECT_STREQ(set->GetOptionName(i), names[i]) << i;
    }
    for (uint32_t i : {18u, uint32_t(-1)})
    {
        set->SetOption(i, YStreamOptionsMotion::eOn);
        EXPECT_EQ(set->GetOption(i), YStreamOptionsMotion::eNotSet);
        EXPECT_STREQ(set->GetOptionName(i), "");
    }
    set->SetOption(YStreamOptionsMotion::eRenameDuplicateNames, YStreamOptionsMotion::eOff);
    set->SetOption(0, YStreamOptionsMotion::eOn);
    EXPECT_EQ(set->GetOption(17), YStreamOptionsMotion::eOff);
    EXPECT_EQ(set->GetOption(0), YStreamOptionsMotion::eOn);
    set->SetFrameCount(-5);
    EXPECT_EQ(set->GetFrameCount(), 0);
    set->SetFrameCount(120);
    set->SetTakeName("Jump");
    set->SetStart(YTime(1000));
    set->Reset();
    EXPECT_EQ(set->GetFrameCount(), 0);
    EXPECT_EQ(set->GetStart().Get(), 0);
    EXPECT_STREQ(set->GetTakeName(), "");
    EXPECT_EQ(set->GetOption(0), YStreamOptionsMotion::eNotSet);
    set->Destroy(0);
}

TEST_F(StreamOptionsMotionTest, TimeModeRules)
{
    struct Case
    {
        YTime::ETimeMode mode;
        double rate;
        YTime::ETimeMode expectedMode;
        double expectedRate;
    };
    // A specific mode wins over the rate, as eMode24 with 60.0 gives 24.0. With eModeGlobal the
    // rate decides: 25.0 finds eModePal, 31.0 fits no mode and is kept as a custom rate, and 0.0
    // counts as no rate, so the global mode is used.
    const Case cases[] = {
        {YTime::eModeGlobal, 25.0, YTime::eModePal, 25.0},
        {YTime::eModeGlobal, 25.0005, YTime::eModePal, 25.0005}, // within 0.001: the given rate stays
        {YTime::eModeGlobal, 31.0, YTime::eModeGlobal, 31.0},
        {YTime::eMode24, 60.0, YTime::eMode24, 24.0}, // the mode brings its own rate
        {YTime::eMode120, 0.0, YTime::eMode120, 120.0},
        {YTime::eModeGlobal, 0.0, YTime::eMode30, 30.0}, // the global mode
    };
    auto* set = YStreamOptionsMotionCreate();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // One set runs through all rows, so each call has to replace both mode and rate: the last
        // row must answer 30.0, not the 120.0 of the row before.
        set->SetTimeMode(c.mode, c.rate);
        EXPECT_EQ(set->GetTimeMode(), c.expectedMode);
        EXPECT_EQ(set->GetFrameRate(), c.expectedRate);
    }
    // 31.0 belongs to no mode, so the period has to come from the rate itself; for eMode24 below
    // it is a twenty-fourth of the ticks in a second.
    set->SetTimeMode(YTime::eModeGlobal, 31.0);
    YTime second;
    second.SetSecondDouble(1.0 / 31.0);
    EXPECT_EQ(set->GetFramePeriod().Get(), second.Get());
    set->SetTimeMode(YTime::eMode24, 0.0);
    EXPECT_EQ(set->GetFramePeriod().Get(), YTime::kTicksPerSecond / 24);
    set->Destroy(0);
}

TEST_F(StreamOptionsMotionTest, AnOwnedSceneGoesWithResetOrDestruction)
{
    int destroyed = 0;
    auto* set = YStreamOptionsMotionCreate();
    // The second argument hands over ownership: with true the set destroys the scene, with false
    // it only refers to it.
    set->SetASFScene(new CountedScene(destroyed), true);
    set->Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(set->GetASFScene(), nullptr);
    set->Reset();
    EXPECT_EQ(destroyed, 1) << "destroyed once";

    auto* referred = new CountedScene(destroyed);
    set->SetASFScene(referred, false);
    set->Reset();
    EXPECT_EQ(destroyed, 1);

    set->SetASFScene(new CountedScene(destroyed), true);
    set->Destroy(0);
    EXPECT_EQ(destroyed, 2);

    // Assigned, the target refers without owning; a scene it owned before is not destroyed.
    auto* a = YStreamOptionsMotionCreate();
    auto* b = YStreamOptionsMotionCreate();
    auto* ownedByA = new CountedScene(destroyed);
    a->SetASFScene(ownedByA, true);
    b->SetASFScene(referred, true);
    b->SetTakeName("Walk");
    b->SetFrameCount(10);
    b->SetTimeMode(YTime::eModeGlobal, 31.0);
    b->SetOption(4, YStreamOptionsMotion::eOn);
    *a = *b;
    // Still 2: the assignment replaced a's pointer without destroying ownedByA, and left the
    // ownership of referred with b.
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(a->GetASFScene(), referred);
    EXPECT_STREQ(a->GetTakeName(), "Walk");
    EXPECT_EQ(a->GetFrameCount(), 10);
    EXPECT_EQ(a->GetFrameRate(), 31.0);
    EXPECT_EQ(a->GetOption(4), YStreamOptionsMotion::eOn);
    // The set a goes first because it refers to a scene that b owns. Its end adds nothing to the
    // count; b's end then takes referred along and gives 3, and the direct Destroy of ownedByA
    // gives 4.
    a->Destroy(0);
    EXPECT_EQ(destroyed, 2);
    b->Destroy(0);
    EXPECT_EQ(destroyed, 3);
    ownedByA->Destroy(0); // the assignment let go of it without destroying it
    EXPECT_EQ(destroyed, 4);
}

} // namespace

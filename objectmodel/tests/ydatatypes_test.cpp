// Data types: the 46 built-in types and their registry, member names, text forms with the configured
// decimals, partial parses, comparison.
#include "objectmodel/ydatatypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "foundation/ycharptrseta.h"
#include "foundation/ysystem.h"
#include "foundation/ytime.h"
#include "foundation/tests/commalocale.h"
#include "foundation/tests/tempfolderfixture.h"

using namespace ryxsdk_600;

namespace
{

// The room is filled with 'X' first, so the text ends where Get put its terminator and not on a
// zero left by the allocation. The return through c_str() cuts the string there. A failed Get is
// reported without ending the test. The default room suits numbers and vectors; the matrix callers
// pass a larger one.
std::string GetText(YDataType* type, const void* value, int length = 512)
{
    std::string buffer(size_t(length), 'X');
    EXPECT_TRUE(type->Get(buffer.data(), length, value));
    return buffer.c_str();
}

} // namespace

// One row per built-in type. The four numeric shapes and Time are their own base, and the
// remaining types name one of those shapes as base and share its size and member count. Size is 8
// bytes per member, for instance 16 members and 128 bytes for a matrix; Time breaks the pattern
// with 8 bytes and no members.
TEST(DataTypes, TheBuiltInTypesInTheirOrderWithTheirShapes)
{
    struct Case
    {
        YDataType* type;
        const char* name; // stored in files: spelled exactly
        YDataType* base;
        int size;
        int members;
    };
    YDataType* N = YDataTypeNumber::DataType;
    YDataType* V = YDataTypeVector::DataType;
    YDataType* V4 = YDataTypeVector4::DataType;
    YDataType* M = YDataTypeMatrix::DataType;
    const Case cases[] = {
        {YDataTypeNumber::DataType, "Number", N, 8, 1},
        {YDataTypeTime::DataType, "Time", YDataTypeTime::DataType, 8, 0},
        {YDataTypeVector::DataType, "Vector", V, 24, 3},
        {YDataTypeVector4::DataType, "Vector4", V4, 32, 4},
        {YDataTypeMatrix::DataType, "Matrix", M, 128, 16},
        {YDataTypeReal::DataType, "Real", N, 8, 1},
        {YDataTypeInteger::DataType, "Integer", N, 8, 1},
        {YDataTypeAction::DataType, "Action", N, 8, 1},
        {YDataTypeIntensity::DataType, "Intensity", N, 8, 1},
        {YDataTypeConeAngle::DataType, "Cone angle", N, 8, 1},
        {YDataTypeFog::DataType, "Fog", N, 8, 1},
        {YDataTypeShape::DataType, "Shape", N, 8, 1},
        {YDataTypeFieldOfView::DataType, "FieldOfView", N, 8, 1},
        {YDataTypeFieldOfViewX::DataType, "FieldOfViewX", N, 8, 1},
        {YDataTypeFieldOfViewY::DataType, "FieldOfViewY", N, 8, 1},
        {YDataTypeOpticalCenterX::DataType, "OpticalCenterX", N, 8, 1},
        {YDataTypeOpticalCenterY::DataType, "OpticalCenterY", N, 8, 1},
        {YDataTypeRoll::DataType, "Roll", N, 8, 1},
        {YDataTypeCameraIndex::DataType, "Camera Index", N, 8, 1},
        {YDataTypeTimeWarp::DataType, "TimeWarp", N, 8, 1},
        {YDataTypeVisibility::DataType, "Visibility", N, 8, 1},
        {YDataTypeBool::DataType, "Bool", N, 8, 1},
        {YDataTypeEnum::DataType, "Enum", N, 8, 1},
        {YDataTypeColor::DataType, "Color", V, 24, 3},
        {YDataTypeColorAndAlpha::DataType, "ColorAndAlpha", V4, 32, 4},
        {YDataTypeTranslationUV::DataType, "Translation UV", V, 24, 3},
        {YDataTypeScalingUV::DataType, "Scaling UV", V, 24, 3},
        {YDataTypeColorHSB::DataType, "HSB", V, 24, 3},
        {YDataTypeTranslation::DataType, "Translation", V, 24, 3},
        {YDataTypeScaling::DataType, "Scaling", V, 24, 3},
        {YDataTypeRotation::DataType, "Rotation", V, 24, 3},
        {YDataTypeLclTranslation::DataType, "Lcl Translation", V, 24, 3},
        {YDataTypeLclScaling::DataType, "Lcl Scaling", V, 24, 3},
        {YDataTypeLclRotation::DataType, "Lcl Rotation", V, 24, 3},
        {YDataTypeMatrixTranslation::DataType, "Matrix Translation", M, 128, 16},
        {YDataTypeMatrixScaling::DataType, "Matrix Scaling", M, 128, 16},
        {YDataTypeMatrixRotation::DataType, "Matrix Rotation", M, 128, 16},
        {YDataTypeMatrixTransformation::DataType, "Matrix Transformation", M, 128, 16},
        {YDataTypeOrientation::DataType, "Orientation", V, 24, 3},
        {YDataTypeLookAt::DataType, "Look at", V, 24, 3},
        {YDataTypeQuaternion::DataType, "Quaternion", V4, 32, 4},
        {YDataTypeLclQuaternion::DataType, "Lcl Quaternion", V4, 32, 4},
        {YDataTypeOcclusion::DataType, "Occlusion", N, 8, 1},
        {YDataTypeWeight::DataType, "Weight", N, 8, 1},
        {YDataTypeIKReachTranslation::DataType, "IK Reach Translation", N, 8, 1},
        {YDataTypeIKReachRotation::DataType, "IK Reach Rotation", N, 8, 1},
    };
    // The table must be complete before the registry is compared with it. A new built-in type
    // needs a row here, and the counts and positions written out in the later tests move with it.
    ASSERT_EQ(std::size(cases), 46u);
    EXPECT_EQ(YDataTypeGetCount(), 46);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fatal, because the lines below call through the pointer.
        ASSERT_NE(c.type, nullptr);
        EXPECT_STREQ(c.type->GetName(), c.name);
        // Compares addresses, so a name that led to a different type of the same shape would fail.
        EXPECT_EQ(YDataTypeGet(c.name), c.type);
        EXPECT_EQ(c.type->GetBaseDataType(), c.base);
        EXPECT_EQ(c.type->SizeOf(), c.size);
        EXPECT_EQ(c.type->GetMemberCount(), c.members);
        // Only the Time type itself has Time members; "TimeWarp" is a number.
        EXPECT_EQ(c.type->GetMemberDataType(),
                  c.type == YDataTypeTime::DataType ? YDataTypeTime::DataType : YDataTypeNumber::DataType);
    }
}

// Type names are matched without regard to case, but blanks count: a trailing one makes the name
// unknown. Empty and null names give null, as do positions below 0 or from the count upwards.
TEST(DataTypes, LookupByNameAndByPosition)
{
    struct Case
    {
        const char* name;
        YDataType* expected;
    };
    const Case cases[] = {
        {"lcl translation", YDataTypeLclTranslation::DataType},
        {"LOOK AT", YDataTypeLookAt::DataType},
        {"Trigger", YDataTypeAction::DataType},
        {"trigger", nullptr}, // the second name of "Action" is matched exactly
        {"Trigger ", nullptr},
        {"Lcl Translation ", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(YDataTypeGet(c.name), c.expected);
    }

    // Positions follow the sorted names, not the order of the table in the test above: "Action"
    // comes first and "Weight" last, while "Number" heads that table. The literal 0 is an int, so
    // it selects the lookup by position and not the one by name.
    EXPECT_EQ(YDataTypeGet(0), YDataTypeAction::DataType);
    EXPECT_EQ(YDataTypeGet(1), YDataTypeBool::DataType);
    EXPECT_EQ(YDataTypeGet(45), YDataTypeWeight::DataType);
    EXPECT_EQ(YDataTypeGet(46), nullptr);
    EXPECT_EQ(YDataTypeGet(-1), nullptr);
    // Strictly less, so this also shows that no two registered names are equal when case is
    // ignored. The loop starts at 1 because each name is compared with the one before it.
    for (int i = 1; i < YDataTypeGetCount(); i++)
        EXPECT_LT(strcasecmp(YDataTypeGet(i - 1)->GetName(), YDataTypeGet(i)->GetName()), 0) << i;
}

// Lookups from several threads at once, right after a type was registered (the registry then
// sorts itself at the next lookup, and every answer kept before is dropped): each thread finds
// every type by its name.
TEST(DataTypes, ThreadsLookUpEveryNameAtOnceAfterARegistration)
{
    // Copied before the probe exists, so the list holds the names that stay registered through the
    // rounds.
    std::vector<std::string> names;
    for (int i = 0; i < YDataTypeGetCount(); i++)
        names.push_back(YDataTypeGet(i)->GetName());
    for (int round = 0; round < 100; round++)
    {
        // Made anew in each round, so the first lookup after a registration is contended 100
        // times. It is declared before the threads and they are joined inside the round, so it
        // unregisters only once no thread can still be looking it up.
        const YDataType added("Data Types Threads Probe");
        std::atomic<int> wrong{0};
        // The count must match the number of threads started below: with fewer arrivals the
        // waiting threads would never be released.
        std::latch start(8);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; t++)
            threads.emplace_back(
                [&]
                {
                    start.arrive_and_wait();
                    for (const std::string& name : names)
                    {
                        const YDataType* found = YDataTypeGet(name.c_str());
                        if (!found || name != found->GetName()) wrong++;
                    }
                    // The probe was registered with capitals and is asked for in lower case.
                    // Comparing addresses shows that this round's object was found, not an answer
                    // kept from an earlier round.
                    if (YDataTypeGet("data types threads probe") != &added) wrong++;
                });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
    // The last probe was unregistered when its round ended.
    EXPECT_EQ(YDataTypeGet("Data Types Threads Probe"), nullptr);
}

// Three outcomes are kept apart: a name, "?" for an index without a name on a type that has a name
// list, and null for the number and matrix kinds. Time answers "?" although it has no members. A
// caller that prints the result must expect null.
TEST(DataTypes, MemberNames)
{
    struct Case
    {
        YDataType* type;
        int index;
        const char* expected; // null: no name
    };
    const Case cases[] = {
        {YDataTypeColor::DataType, 1, "g"},
        {YDataTypeColor::DataType, 3, "?"},
        {YDataTypeColorAndAlpha::DataType, 3, "a"},
        {YDataTypeColorHSB::DataType, 0, "H"},
        {YDataTypeTranslationUV::DataType, 1, "V"},
        {YDataTypeTranslationUV::DataType, 2, "?"}, // three members, two names
        {YDataTypeScalingUV::DataType, 2, "?"},
        {YDataTypeVector::DataType, 2, "z"},
        {YDataTypeLclRotation::DataType, 0, "x"},
        {YDataTypeVector::DataType, -1, "?"},
        {YDataTypeQuaternion::DataType, 3, "w"},
        {YDataTypeQuaternion::DataType, 4, "?"},
        {YDataTypeTime::DataType, 0, "?"},
        {YDataTypeNumber::DataType, 0, nullptr},
        {YDataTypeIntensity::DataType, 0, nullptr},
        {YDataTypeMatrix::DataType, 0, nullptr},
        {YDataTypeMatrixRotation::DataType, 5, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.type->GetName()) + " " + std::to_string(c.index));
        const char* name = c.type->GetMemberName(c.index);
        if (c.expected)
            EXPECT_STREQ(name, c.expected);
        else
            EXPECT_EQ(name, nullptr);
    }
}

TEST(DataTypes, OrdinalTypes)
{
    const YDataType* ordinal[] = {YDataTypeBool::DataType,        YDataTypeAction::DataType,
                                  YDataTypeInteger::DataType,     YDataTypeEnum::DataType,
                                  YDataTypeCameraIndex::DataType, YDataTypeVisibility::DataType};
    int count = 0;
    // Walks the whole registry and not just the list, so a type that became ordinal without being
    // listed fails as well.
    for (int i = 0; i < YDataTypeGetCount(); i++)
    {
        YDataType* type = YDataTypeGet(i);
        bool expected = std::find(std::begin(ordinal), std::end(ordinal), type) != std::end(ordinal);
        EXPECT_EQ(type->IsOrdinal(), expected) << type->GetName();
        count += type->IsOrdinal();
    }
    // Shows that the six listed types were really met in the walk; one that had left the registry
    // would otherwise go unnoticed.
    EXPECT_EQ(count, 6);
}

// Expects two decimals, the value used when no setting is found. The number of decimals is read
// once and then kept, so an earlier use in the same process settles it for this test.
TEST(DataTypes, TextFormsWithTwoDecimals)
{
    const double vector[3] = {1, 2.5, -3};
    EXPECT_EQ(GetText(YDataTypeVector::DataType, vector), "{1.00,2.50,-3.00}");
    EXPECT_EQ(GetText(YDataTypeLclTranslation::DataType, vector), "{1.00,2.50,-3.00}");
    const double number = 2.345;
    EXPECT_EQ(GetText(YDataTypeNumber::DataType, &number), "2.35"); // 2.345 is stored just above
    // 0.125 is stored exactly, so it is a tie and goes to the even digit, 0.12. -0.004 rounds to
    // zero but keeps its sign, and 1e6 is written without an exponent.
    const double vector4[4] = {0.125, -0.004, 1e6, 0};
    EXPECT_EQ(GetText(YDataTypeQuaternion::DataType, vector4), "{0.12,-0.00,1000000.00,0.00}");

    // Cut to length - 1 and terminated; the rest of the room is cleared.
    char buffer[10];
    std::memset(buffer, 'X', sizeof buffer);
    // Room for 6 takes five characters and the terminator: "{1.00". The comparison below gives the
    // length 6 explicitly so that the terminator is compared too, and buffer[6] shows that nothing
    // went past the room.
    EXPECT_TRUE(YDataTypeVector::DataType->Get(buffer, 6, vector));
    EXPECT_EQ(std::string(buffer, 6), std::string("{1.00\0", 6));
    EXPECT_EQ(buffer[6], 'X');
    EXPECT_TRUE(YDataTypeNumber::DataType->Get(buffer, 1, &number));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], '1'); // untouched past the one byte of room
    // No room at all: refused, nothing written.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_FALSE(YDataTypeNumber::DataType->Get(buffer, 0, &number));
    // The matrix type is handed the address of a single number, so the length has to be refused
    // before any member is read.
    EXPECT_FALSE(YDataTypeMatrix::DataType->Get(buffer, -5, &number));
    EXPECT_FALSE(YDataTypeVector::DataType->Get(nullptr, 10, vector));
    EXPECT_EQ(buffer[0], 'X');

    // The longest values still fit in full.
    double huge[16];
    for (double& m : huge)
        m = -1.7976931348623157e308;
    std::string text = GetText(YDataTypeMatrix::DataType, huge, 16 * 400);
    // Two braces and 15 commas, then for each of the 16 members a sign, 309 digits, and a point
    // with two decimals: 17 + 16 * 313 = 5025 characters, within the 6400 given.
    EXPECT_EQ(text.size(), 2 + 15 + 16 * (1 + 309 + 3));
}

// A decimal comma would be confused with the comma between members: 2.5 would come out as "2,50",
// and reading "1.5" would stop at the point. The results are kept in outer variables so that the
// checks run after the locale object has ended.
TEST(DataTypes, NumberTextDoesNotFollowTheProcessLocale)
{
    std::string text;
    double back[3] = {};
    bool parsed = false;
    {
        ScopedCommaLocale comma;
        const double vector[3] = {1, 2.5, -3};
        text = GetText(YDataTypeVector::DataType, vector);
        parsed = YDataTypeVector::DataType->Set("{1.5,2.25,-3}", back);
    }
    EXPECT_EQ(text, "{1.00,2.50,-3.00}");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(back[0], 1.5);
    EXPECT_EQ(back[1], 2.25);
}

// Members are written as they are read, so a refused text can leave the value partly changed; a
// caller that needs the old value must keep a copy. After the third member the brace must follow
// at once: in "{1,2,3,4}" a comma stands there, so the answer is false although all three members
// were written.
TEST(DataTypes, VectorParsingAndItsPartialWrites)
{
    struct Case
    {
        const char* text;
        bool ok;
        double after[3]; // members start as 7, 8, 9
    };
    const Case cases[] = {
        {"{1,2,3}", true, {1, 2, 3}},
        {"{ 1, 2, 3}", true, {1, 2, 3}}, // blanks before a number are skipped
        {"{1,2,3}xyz", true, {1, 2, 3}}, // nothing after the brace is read
        {"{-1e2,.5,0x10}", true, {-100, 0.5, 16}},
        {"{1 ,2,3}", false, {1, 8, 9}}, // the blank ends the number before the comma
        {"{1,2}", false, {1, 2, 9}},    // the second member is written, then the text ends
        {"{1,2,3,4}", false, {1, 2, 3}},
        {"{1,x,3}", false, {1, 0, 9}}, // a member without digits is written as 0
        {"{1,2,3", false, {1, 2, 3}},
        {"1,2,3", false, {7, 8, 9}}, // nothing written without the brace
        {"", false, {7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Set again for each case, with three different values, so that an untouched member can be
        // told from a written one.
        double value[3] = {7, 8, 9};
        EXPECT_EQ(YDataTypeTranslation::DataType->Set(c.text, value), c.ok);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(value[i], c.after[i]) << i;
    }
    double value[3] = {7, 8, 9};
    EXPECT_FALSE(YDataTypeVector::DataType->Set(nullptr, value));
    EXPECT_FALSE(YDataTypeVector::DataType->Set("{1,2,3}", nullptr));
    EXPECT_EQ(value[0], 7);

    double v4[4] = {};
    EXPECT_TRUE(YDataTypeColorAndAlpha::DataType->Set("{0.1,0.2,0.3,0.4}", v4));
    EXPECT_EQ(v4[3], 0.4);
    // The member count must match the type: three numbers are refused where four are needed.
    EXPECT_FALSE(YDataTypeColorAndAlpha::DataType->Set("{0.1,0.2,0.3}", v4));
}

TEST(DataTypes, MatrixTextReadsBackToTheDecimalsShown)
{
    double m[16], back[16];
    // The small term adds a third decimal that the text cannot show. For i = 1 the value is
    // -6.749, which is written as -6.75 and read back 0.001 away. Rounding to two decimals moves a
    // value by at most half a hundredth, hence the 0.005 below.
    for (int i = 0; i < 16; i++)
        m[i] = (i - 7) * 1.125 + 0.001 * i;
    std::string text = GetText(YDataTypeMatrixTransformation::DataType, m, 2048);
    // Fatal, because back is not initialised and would hold nothing to compare. The text was
    // written by one matrix type and is read by another, so they share one form.
    ASSERT_TRUE(YDataTypeMatrix::DataType->Set(text.c_str(), back));
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR(back[i], m[i], 0.005) << i;
    // Writing the rounded values again gives the same text, so repeated saving and loading does
    // not drift.
    EXPECT_EQ(GetText(YDataTypeMatrix::DataType, back, 2048), text);
}

// For a number, blanks in front are skipped, the rest after the digits is ignored, and text
// without digits stores 0 and still answers true. Success therefore does not show that a number
// was present. Null text is the case that is refused.
TEST(DataTypes, NumberAndTimeNeverRefuseText)
{
    double number = 5;
    EXPECT_TRUE(YDataTypeIntensity::DataType->Set(" 3.25kg", &number));
    EXPECT_EQ(number, 3.25);
    EXPECT_TRUE(YDataTypeIntensity::DataType->Set("abc", &number));
    EXPECT_EQ(number, 0.0);
    EXPECT_FALSE(YDataTypeIntensity::DataType->Set(nullptr, &number));

    YTime time(YTime::kTicksPerSecond * 2);
    std::string text = GetText(YDataTypeTime::DataType, &time);
    EXPECT_FALSE(text.empty());
    YTime back;
    EXPECT_TRUE(YDataTypeTime::DataType->Set(text.c_str(), &back));
    EXPECT_EQ(back, time);
    // Refused time text: the value stays and the answer is still true.
    EXPECT_TRUE(YDataTypeTime::DataType->Set("not a time", &back));
    EXPECT_EQ(back, time);
}

TEST(DataTypes, InitZeroesTheWholeValue)
{
    // One element more than a matrix has, as a guard: it must still be 3 after each Init.
    double m[17];
    for (double& x : m)
        x = 3;
    EXPECT_TRUE(YDataTypeMatrix::DataType->Init(m));
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(m[i], 0.0);
    EXPECT_EQ(m[16], 3.0);
    YTime t(99);
    EXPECT_TRUE(YDataTypeTime::DataType->Init(&t));
    EXPECT_EQ(t.Get(), 0);
    // The three members starting at m + 13 end at m[15], which puts the guard directly behind the
    // value.
    EXPECT_TRUE(YDataTypeColor::DataType->Init(m + 13));
    EXPECT_EQ(m[15], 0.0);
    EXPECT_EQ(m[16], 3.0);
}

// The tolerance is absolute, applies to each member and includes its limit: 3 against 3.5 is equal
// at 0.5, while 3 against 2.4 differs by 0.6 and is not. Only the members the type has are
// compared, so the 99 and -99 in the Number row do not matter.
TEST(DataTypes, IsEqual)
{
    struct Case
    {
        YDataType* type;
        double a[3];
        double b[3];
        double tolerance;
        bool equal;
    };
    const Case cases[] = {
        {YDataTypeVector::DataType, {1, 2, 3}, {1.0005, 2, 3}, 0.001, true},
        {YDataTypeVector::DataType, {1, 2, 3}, {1.002, 2, 3}, 0.001, false},
        {YDataTypeVector::DataType, {1, 2, 3}, {1, 2, 3.5}, 0.5, true}, // a difference equal to the tolerance
        {YDataTypeVector::DataType, {1, 2, 3}, {1, 2, 2.4}, 0.5, false},
        {YDataTypeNumber::DataType, {1, 99, 0}, {1, -99, 0}, 0, true}, // one member only
        {YDataTypeColor::DataType, {0.5, 0, 0}, {0.5, 0, 0}, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type->IsEqual(c.a, c.b, c.tolerance), c.equal) << c.type->GetName() << " " << c.b[0];

    // The two times are one tick apart, far inside the tolerance passed, and still count as
    // different.
    YTime t1(100), t2(101);
    EXPECT_FALSE(YDataTypeTime::DataType->IsEqual(&t1, &t2, 1000.0)); // bytes, not tolerance
    EXPECT_TRUE(YDataTypeTime::DataType->IsEqual(&t1, &t1, 0.0));
}

TEST(DataTypes, TypesMadeLaterJoinAndLeaveTheRegistry)
{
    // The constructor registers the type and the destructor unregisters it; the heap lets the test
    // choose when that happens. A plain YDataType has no size and no members, is its own base, and
    // refuses Init, Set and Get without touching the value or the buffer.
    auto* bare = new YDataType("Scratch Type");
    EXPECT_EQ(YDataTypeGetCount(), 47);
    EXPECT_EQ(YDataTypeGet("scratch type"), bare);
    EXPECT_EQ(bare->GetBaseDataType(), bare);
    EXPECT_EQ(bare->SizeOf(), 0);
    EXPECT_EQ(bare->GetMemberName(0), nullptr);
    double value = 4;
    char buffer[8] = "keep";
    EXPECT_FALSE(bare->Init(&value));
    EXPECT_FALSE(bare->Set("1", &value));
    EXPECT_FALSE(bare->Get(buffer, 8, &value));
    EXPECT_EQ(value, 4);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_FALSE(bare->IsOrdinal());
    delete bare;
    EXPECT_EQ(YDataTypeGetCount(), 46);
    EXPECT_EQ(YDataTypeGet("Scratch Type"), nullptr);

    // A second type under a taken name sits beside the first; removing it keeps the first.
    auto* twin = new YDataTypeNumber("Real");
    EXPECT_EQ(YDataTypeGetCount(), 47);
    delete twin;
    EXPECT_EQ(YDataTypeGet("Real"), YDataTypeReal::DataType);
    EXPECT_EQ(YDataTypeGetCount(), 46);
}

// Names already asked for meet types registered and unregistered after them: a lookup answers
// what the registry holds at that moment, under any case of the name.
TEST(DataTypes, LookupsFollowTypesRegisteredAndUnregisteredAfterThem)
{
    // Asked before the type exists, so that a kept "not found" answer would show up in the next
    // lookup.
    EXPECT_EQ(YDataTypeGet("Late Type"), nullptr);
    auto* late = new YDataType("Late Type");
    EXPECT_EQ(YDataTypeGet("Late Type"), late);
    EXPECT_EQ(YDataTypeGet("LATE TYPE"), late);
    // Both spellings were answered with this address just before, so an answer kept for either
    // would now point to a deleted type.
    delete late;
    EXPECT_EQ(YDataTypeGet("Late Type"), nullptr);
    EXPECT_EQ(YDataTypeGet("LATE TYPE"), nullptr);

    // Re-made at another address under the same name, it is the new one that is found.
    auto* first = new YDataType("Late Type");
    EXPECT_EQ(YDataTypeGet("late type"), first);
    delete first;
    auto* second = new YDataTypeNumber("Late Type");
    EXPECT_EQ(YDataTypeGet("late type"), second);
    delete second;

    // More distinct spellings than any cache keeps still answer each time.
    const std::string base = "lcl translation";
    // The second round asks again for the first spellings after hundreds of others have passed
    // through. Each step asks for one name that exists and, with the blank added, one that does
    // not.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 600; ++i)
        {
            std::string name = base;
            // The bits of i choose which letters become capitals: i = 5 is binary 101 and gives
            // "LcL translation". The bit advances on letters only, since the test for a blank
            // comes first and skips the increment. With 600 values below 1024, ten bits and so the
            // first ten letters are enough to make each spelling distinct.
            for (std::size_t at = 0, bit = 0; at < name.size(); ++at)
                if (name[at] != ' ' && (i >> bit++) & 1) name[at] = char(name[at] - 'a' + 'A');
            ASSERT_EQ(YDataTypeGet(name.c_str()), YDataTypeLclTranslation::DataType) << name;
            ASSERT_EQ(YDataTypeGet((name + " ").c_str()), nullptr) << name;
        }
    EXPECT_EQ(YDataTypeGet("Trigger"), YDataTypeAction::DataType);
    EXPECT_EQ(YDataTypeGetCount(), 46);
}

namespace
{
class DecimalsSetting : public TempFolderTest
{
protected:
    // The file name starts with the computer's name, so it is built at run time. The assertion
    // ends only this helper when it fails; the calling test goes on.
    void WriteSetting(const std::string& content)
    {
        char computer[256] = {};
        ASSERT_TRUE(YLib_GetComputerName(computer, sizeof computer));
        WriteFile(Path(std::string(computer) + ".Application.txt"), content);
    }
};
} // namespace

TEST_F(DecimalsSetting, ReadFromThePerComputerApplicationFile)
{
    struct Case
    {
        const char* content; // null: no file
        int decimals;
    };
    // A missing file or section gives the default of 2, while a key that is present but unreadable
    // or negative gives 0. Values too large stop at 100. The row without a file must stay first,
    // because nothing removes the file between cases.
    const Case cases[] = {
        {nullptr, 2},
        {"[Other]\nDecimal = 5\n", 2},
        {"[NumericField]\nDecimal = 4\n", 4},
        {"[NumericField]\nDecimal = 0\n", 0},
        {"[NumericField]\nDecimal = abc\n", 0}, // not a number
        {"[NumericField]\nDecimal = -3\n", 0},
        {"[NumericField]\nDecimal = 99999999999999999999\n", 100}, // capped
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        if (c.content) WriteSetting(c.content);
        // Reads the file at each call; the value kept for the process is the subject of the next
        // test.
        EXPECT_EQ(detail::ReadNumericFieldDecimals(), c.decimals);
    }
}

TEST_F(DecimalsSetting, ReadOnceAndKeptForTheProcess)
{
    // In a fresh process, since the kept value cannot be reset.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteSetting("[NumericField]\nDecimal = 3\n");
    // The first Get reads 3 decimals and keeps them. The file then says 1, yet the second Get
    // still writes "2.500" and not "2.5". Using Color first and Number second also shows that the
    // kept value is shared between types.
    auto firstUseDecides = [this]
    {
        const double v[3] = {1, 2.5, -3};
        char first[64], second[64];
        YDataTypeColor::DataType->Get(first, 64, v);
        WriteSetting("[NumericField]\nDecimal = 1\n");
        YDataTypeNumber::DataType->Get(second, 64, v + 1);
        return std::strcmp(first, "{1.000,2.500,-3.000}") == 0 && std::strcmp(second, "2.500") == 0;
    };
    // The exit code carries the result back to the parent, which cannot see the child's strings.
    EXPECT_EXIT(std::exit(firstUseDecides() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

/*
 * Checks two small value types that keep a text of their own only when they need one. YError takes
 * the text of its last error from the caller's message table by ID, until a text is set or asked
 * for writable; YName shows its initial name as the current one until another is set. The tests
 * first fix the results a caller sees, then the object sizes and the independence of copies, which
 * depend on how that optional text is stored.
 */
#include "foundation/yerror.h"
#include "foundation/yname.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ryxsdk_600;

namespace
{
const char* const kMessages[] = {"Success", "File not found", "Bad header"};
}

TEST(YError, LastErrorRecord)
{
    // A fresh record has ID -1, which leaves 0 free as a table index, and its text is empty, not
    // null.
    YError error(kMessages, 3);
    EXPECT_EQ(error.GetErrorCount(), 3);
    EXPECT_EQ(error.GetLastErrorID(), -1);
    EXPECT_STREQ(error.GetLastErrorString(), "");

    error.SetLastErrorID(2);
    EXPECT_EQ(error.GetLastErrorID(), 2);
    EXPECT_STREQ(error.GetLastErrorString(), "Bad header");

    // The given text wins over the table entry for ID 1, yet the table keeps its own message.
    error.SetLastError(1, "File not found: a.ryx");
    EXPECT_EQ(error.GetLastErrorID(), 1);
    EXPECT_STREQ(error.GetLastErrorString(), "File not found: a.ryx");
    EXPECT_STREQ(error.GetErrorString(1), "File not found");

    error.SetLastErrorString("other text");
    EXPECT_EQ(error.GetLastErrorID(), 1);
    EXPECT_STREQ(error.GetLastErrorString(), "other text");
    error.SetLastErrorString(nullptr);
    EXPECT_STREQ(error.GetLastErrorString(), "");

    error.ClearLastError();
    EXPECT_EQ(error.GetLastErrorID(), -1);
    EXPECT_STREQ(error.GetLastErrorString(), "");
}

TEST(YError, WritableTextIsTheRecordsOwn)
{
    // However the record got its empty text, writing into it changes no other string.
    YError error(kMessages, 3);
    // The steps run in order on one record, each reaching an empty text by another way; the first
    // leaves the new record untouched.
    const std::function<void()> steps[] = {
        [] {},
        [&] { error.SetLastErrorString(nullptr); },
        [&] { error.SetLastError(0, nullptr); },
        [&] { error.ClearLastError(); },
        [&] { error = YError(kMessages, 3); },
    };
    for (const auto& step : steps)
    {
        step();
        char* text = error.GetLastErrorString();
        ASSERT_STREQ(text, "");
        // Were the empty text a buffer shared between objects, this X would show in the strings
        // and the new record checked below.
        text[0] = 'X';
        YString invalid(static_cast<const char*>(nullptr));
        EXPECT_STREQ(invalid, "");
        EXPECT_STREQ(YString(), "");
        EXPECT_STREQ(YError(kMessages, 3).GetLastErrorString(), "");
        text[0] = '\0';
    }
}

TEST(YError, IdsOutsideTheTableReadNothing)
{
    YError error(kMessages, 3);
    // 3 is the first index past the table and -1 the no-error value. Such an ID is still stored;
    // only its text comes out empty.
    for (int id : {3, -1, 1000})
    {
        EXPECT_STREQ(error.GetErrorString(id), "") << id;
        error.SetLastErrorID(id);
        EXPECT_EQ(error.GetLastErrorID(), id);
        EXPECT_STREQ(error.GetLastErrorString(), "") << id;
    }
    // A null table makes the count 0 whatever number is passed, so even ID 0 lies outside it.
    YError none(nullptr, 5);
    EXPECT_EQ(none.GetErrorCount(), 0);
    none.SetLastErrorID(0);
    EXPECT_STREQ(none.GetLastErrorString(), "");
}

TEST(YName, InitialAndCurrentNames)
{
    YName name("Cube");
    EXPECT_STREQ(name.GetInitialName(), "Cube");
    EXPECT_STREQ(name.GetCurrentName(), "Cube");
    EXPECT_FALSE(name.IsRenamed());

    name.SetCurrentName("Cube1");
    EXPECT_STREQ(name.GetInitialName(), "Cube");
    EXPECT_STREQ(name.GetCurrentName(), "Cube1");
    EXPECT_TRUE(name.IsRenamed());

    YName copy(name);
    EXPECT_STREQ(copy.GetCurrentName(), "Cube1");
    EXPECT_TRUE(copy.IsRenamed());

    // A new initial name drops the current one: Cube/Cube1 becomes Sphere/Sphere, not
    // Sphere/Cube1.
    name.SetInitialName("Sphere");
    EXPECT_STREQ(name.GetInitialName(), "Sphere");
    EXPECT_STREQ(name.GetCurrentName(), "Sphere");
    EXPECT_FALSE(name.IsRenamed());

    copy = name;
    EXPECT_STREQ(copy.GetInitialName(), "Sphere");

    YName null(nullptr);
    EXPECT_STREQ(null.GetInitialName(), "");
    EXPECT_FALSE(null.IsRenamed());
}

// Every object has a name and few are renamed: the current name takes room only once set (88
// bytes in all on a 64-bit target, not two strings). Copies carry either state.
TEST(YName, TheCurrentNameTakesRoomOnlyOnceSet)
{
    if (sizeof(void*) == 8)
    {
        EXPECT_EQ(sizeof(YName), sizeof(YString) + sizeof(void*));
    }
    YName plain("Cube");
    YName renamed("Cube");
    renamed.SetCurrentName("Cube1");
    YName same("Cube");
    // Setting the name it already has does not count as a rename.
    same.SetCurrentName("Cube");
    EXPECT_FALSE(same.IsRenamed());
    EXPECT_STREQ(same.GetCurrentName(), "Cube");

    struct Case
    {
        const char* what;
        YName target;
        const YName* source;
    };
    Case cases[] = {
        {"plain over plain", YName("A"), &plain},
        {"renamed over plain", YName("A"), &renamed},
        {"plain over renamed", renamed, &plain},
        {"renamed over renamed", renamed, &renamed},
    };
    for (Case& c : cases)
    {
        c.target = *c.source;
        YName copied(*c.source);
        for (const YName* name : {static_cast<const YName*>(&c.target), static_cast<const YName*>(&copied)})
        {
            EXPECT_STREQ(name->GetInitialName(), c.source->GetInitialName()) << c.what;
            EXPECT_STREQ(name->GetCurrentName(), c.source->GetCurrentName()) << c.what;
            EXPECT_EQ(name->IsRenamed(), c.source->IsRenamed()) << c.what;
        }
        // Renaming the target must not reach the source, so a copy needs its own storage for the
        // current name.
        c.target.SetCurrentName("Other");
        EXPECT_STREQ(c.source->GetCurrentName(), c.source == &plain ? "Cube" : "Cube1") << c.what;
    }
    YName& self = renamed;
    // Self-assignment: an operator that released the target's current name before reading the
    // source's would lose Cube1.
    renamed = self;
    EXPECT_STREQ(renamed.GetCurrentName(), "Cube1");
    renamed.SetInitialName("Sphere");
    EXPECT_STREQ(renamed.GetCurrentName(), "Sphere");
    EXPECT_FALSE(renamed.IsRenamed());
}

// Every SDK object has an error record and few hold a text of their own: the text takes room only
// once written or asked for writable (24 bytes in all on a 64-bit target). A table message made
// writable is a copy; copies carry either state.
TEST(YError, TheTextTakesRoomOnlyOnceItIsTheRecordsOwn)
{
    if (sizeof(void*) == 8)
    {
        EXPECT_EQ(sizeof(YError), 24u);
    }
    YError error(kMessages, 3);
    error.SetLastErrorID(2);
    // The call on a non-const record hands out a writable copy of the table message; the const
    // call below only reads.
    char* text = error.GetLastErrorString();
    ASSERT_STREQ(text, "Bad header");
    text[0] = 'M';
    EXPECT_STREQ(static_cast<const YError&>(error).GetLastErrorString(), "Mad header");
    EXPECT_STREQ(error.GetErrorString(2), "Bad header");
    // A new ID discards the edited text, so the table message for 1 shows again.
    error.SetLastErrorID(1);
    EXPECT_STREQ(static_cast<const YError&>(error).GetLastErrorString(), "File not found");

    YError own(kMessages, 3);
    own.SetLastError(2, "Bad header at 12");
    // One source now reads from the table and the other holds its own text, so both states get
    // copied.
    const YError* sources[] = {&error, &own};
    for (const YError* source : sources)
    {
        YError copied(*source);
        YError assigned(kMessages, 3);
        // Gives the target a text of its own first, which the assignment has to replace.
        assigned.SetLastErrorString("before");
        assigned = *source;
        for (YError* copy : {&copied, &assigned})
        {
            EXPECT_EQ(copy->GetLastErrorID(), source->GetLastErrorID());
            // The cast picks the const overload, so the comparison itself does not turn a table
            // message into an own text.
            EXPECT_STREQ(static_cast<const YError*>(copy)->GetLastErrorString(), source->GetLastErrorString());
            copy->GetLastErrorString()[0] = 'Z';
            EXPECT_NE(source->GetLastErrorString()[0], 'Z');
        }
    }
}

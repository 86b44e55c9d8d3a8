// Object names: the four renames with their events, refused renames, full names and the lazy
// cache, the prefix hierarchy with prefix adoption, and the name helpers.
#include "objectmodel/tests/objecttestutil.h"

#include <functional>

using namespace ryxsdk_600;
using namespace ryxsdk_600::test;

// Renames objects and checks the current and original texts, the events sent and the full name
// derived from them. The object and the entity that took it write to one log, so their relative
// order can be checked, and hooks on the object refuse a rename or interfere halfway through.
// Setting a name or prefix marks the cached full name dirty, and reading it rebuilds the text and
// clears the mark. Between TPrefixed objects ConnectSrc also forms a prefix path, which full names
// include and stored prefixes leave out. The last tests call the name helpers directly on plain
// strings.
TEST_F(ObjectTest, RenamesAnnounceThemselvesBeforeAndAfter)
{
    // Log lines beginning with E come from the entity, those beginning with a name and A from the
    // object itself. The name in front is the one held at that moment, so it shows on which side
    // of the change an event was sent.
    struct Case
    {
        const char* what;
        std::function<void(YObject*)> rename;
        Log expected;
        const char* name;
        const char* originalName;
        const char* prefix;
        const char* originalPrefix;
    };
    // The entity's events enclose the object's, and the closing number is the opening one plus 4,
    // as in E8 and E12. The unique variants leave the original text alone: after the unique name b
    // the original is still a. Setting the value already held is silent for three of the setters,
    // but the unique prefix is announced even when unchanged.
    const Case cases[] = {
        {"name",
         [](YObject* o) { o->SetObjectName("b"); },
         {"E8(a,-,b,-1)", "a:A27(b,a)", "E12(b,-,b,-1)", "b:A28(b,a)"},
         "b",
         "b",
         "p",
         "p"},
        {"unique name",
         [](YObject* o) { o->SetObjectUniqueName("b"); },
         {"E10(a,-,b,-1)", "a:A27(b,a)", "E14(b,-,b,-1)", "b:A28(b,null)"},
         "b",
         "a",
         "p",
         "p"},
        {"prefix",
         [](YObject* o) { o->SetObjectPrefixName("q"); },
         {"E9(a,-,q,-1)", "a:A29(q,p)", "E13(a,-,q,-1)", "a:A28(q,null)"},
         "a",
         "a",
         "q",
         "q"},
        {"unique prefix",
         [](YObject* o) { o->SetObjectUniquePrefixName("r"); },
         {"E11(a,-,r,-1)", "a:A29(r,p)", "E15(a,-,r,-1)", "a:A29(r,null)"},
         "a",
         "a",
         "r",
         "p"},
        {"unique prefix unchanged",
         [](YObject* o) { o->SetObjectUniquePrefixName("p"); },
         {"E11(a,-,p,-1)", "a:A29(p,p)", "E15(a,-,p,-1)", "a:A29(p,null)"},
         "a",
         "a",
         "p",
         "p"},
        {"same name", [](YObject* o) { o->SetObjectName("a"); }, {}, "a", "a", "p", "p"},
        {"same unique name", [](YObject* o) { o->SetObjectUniqueName("a"); }, {}, "a", "a", "p", "p"},
        {"same prefix", [](YObject* o) { o->SetObjectPrefixName("p"); }, {}, "a", "a", "p", "p"},
    };
    TEntity* e = Make<TEntity>("E", &log);
    for (const Case& c : cases)
    {
        TObject* o = Make("a", &log);
        o->SetObjectPrefixName("p");
        e->Take(o);
        // Setting the prefix and joining the entity may log events of their own; the expected
        // lists cover the rename alone.
        log.clear();
        c.rename(o);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_STREQ(o->GetObjectName(), c.name) << c.what;
        EXPECT_STREQ(o->GetObjectOriginalName(), c.originalName) << c.what;
        EXPECT_STREQ(o->GetObjectPrefixName(), c.prefix) << c.what;
        EXPECT_STREQ(o->GetObjectOriginalPrefixName(), c.originalPrefix) << c.what;
    }
}

TEST_F(ObjectTest, EmptyAndBlankNamesBecomeOne)
{
    struct Case
    {
        const char* start; // null: never named
        const char* given;
        const char* expected;
        bool announced;
    };
    // On a named object an empty, blank or null name turns into 1, while a leading blank before
    // other text is kept. An object never named that is given an empty name sees no change, so
    // nothing is announced.
    const Case cases[] = {
        {nullptr, "", "", false},        {"a", "", "1", true},
        {"a", "   ", "1", true},         {"a", nullptr, "1", true},
        {nullptr, "Cube", "Cube", true}, {"a", " a", " a", true},
    };
    for (const Case& c : cases)
    {
        TObject* o = Make(c.start, &log);
        log.clear();
        o->SetObjectName(c.given);
        EXPECT_STREQ(o->GetObjectName(), c.expected) << (c.given ? c.given : "null");
        EXPECT_EQ(!log.empty(), c.announced) << (c.given ? c.given : "null");
    }

    TObject* o = Make("Cube");
    // A unique name replaces the current name and keeps Cube as the original, which is what makes
    // the original available to go back to below.
    o->SetObjectUniqueName("Cube1");
    EXPECT_STREQ(o->GetObjectName(), "Cube1");
    EXPECT_STREQ(o->GetObjectOriginalName(), "Cube");
    // The name given is copied before the old one goes: passing the object's own text is safe.
    o->SetObjectName(o->GetObjectOriginalName());
    EXPECT_STREQ(o->GetObjectName(), "Cube");
    o->SetObjectPrefixName("grp");
    o->SetObjectUniquePrefixName("grp1");
    o->SetObjectPrefixName(o->GetObjectOriginalPrefixName());
    EXPECT_STREQ(o->GetObjectPrefixName(), "grp");
}

TEST_F(ObjectTest, RefusedRenameKeepsTheNameAndClosesTheEntityBracket)
{
    TEntity* e = Make<TEntity>("E", &log);
    TObject* o = Make("a", &log);
    e->Take(o);
    // This is the A27 event in the log. After the refusal no A28 follows, but the entity still
    // gets its closing event, now carrying the old name in both places.
    o->refuse = {yNameChanging};
    log.clear();
    o->SetObjectName("b");
    EXPECT_STREQ(o->GetObjectName(), "a");
    EXPECT_STREQ(o->GetObjectOriginalName(), "a");
    EXPECT_EQ(log, (Log{"E8(a,-,b,-1)", "a:A27(b,a)", "E12(a,-,a,-1)"}));

    log.clear();
    o->SetObjectUniqueName("c");
    EXPECT_STREQ(o->GetObjectName(), "a");
    EXPECT_EQ(log, (Log{"E10(a,-,c,-1)", "a:A27(c,a)", "E14(a,-,a,-1)"}));

    // With no earlier name to fall back on, a refused rename leaves both the name and the full
    // name as empty strings, not null.
    TObject* unnamed = Make(nullptr, &log);
    unnamed->refuse = {yNameChanging};
    unnamed->SetObjectName("x");
    EXPECT_STREQ(unnamed->GetObjectName(), "");
    EXPECT_STREQ(unnamed->GetObjectFullName(), "");
}

TEST_F(ObjectTest, AListenerThatEmptiesTheNameMidRenameLeavesTheRenameWhole)
{
    // The listener empties the name or prefix being changed, which frees its storage; the rename
    // it interrupts still ends with what it was given.
    struct Case
    {
        // The action heard picks the moment at which the listener runs empty, and rename is the
        // outer call it interrupts. The name cases must leave the prefix p untouched, and the
        // prefix cases the name a.
        const char* what;
        yPlugAction heard;
        std::function<void(YObject*)> empty;
        std::function<void(YObject*)> rename;
        const char* name;
        const char* prefix;
    };
    const Case cases[] = {
        {"name", yNameChanging, [](YObject* o) { o->SetObjectUniqueName(""); },
         [](YObject* o) { o->SetObjectName("b"); }, "b", "p"},
        {"unique name", yNameChanging, [](YObject* o) { o->SetObjectUniqueName(""); },
         [](YObject* o) { o->SetObjectUniqueName("b"); }, "b", "p"},
        {"prefix", yPrefixChanging, [](YObject* o) { o->SetObjectUniquePrefixName(""); },
         [](YObject* o) { o->SetObjectPrefixName("q"); }, "a", "q"},
        {"unique prefix", yPrefixChanging, [](YObject* o) { o->SetObjectUniquePrefixName(""); },
         [](YObject* o) { o->SetObjectUniquePrefixName("r"); }, "a", "r"},
    };
    for (const Case& c : cases)
    {
        TObject* o = Make("a", &log);
        o->SetObjectPrefixName("p");
        // Emptying is itself a rename and raises the same action again. Without this flag the
        // listener would call itself without end.
        bool fired = false;
        o->onState = [&](yPlugAction action)
        {
            if (action != c.heard || fired) return;
            fired = true;
            c.empty(o);
        };
        c.rename(o);
        EXPECT_TRUE(fired) << c.what;
        EXPECT_STREQ(o->GetObjectName(), c.name) << c.what;
        EXPECT_STREQ(o->GetObjectPrefixName(), c.prefix) << c.what;
        // The listener refers to fired and o, which end with this pass of the loop, so it is
        // removed before a later event could reach it.
        o->onState = nullptr;
    }
}

TEST_F(ObjectTest, FullNameIsSplitOnSetAndBuiltLazilyOnRead)
{
    struct Case
    {
        const char* fullName;
        const char* prefix;
        const char* name;
        const char* readBack;
    };
    // The entity before ::: and the class before :: are dropped, and the rest is split at its last
    // colon: E:::C::a:b:n leaves prefix a:b and name n, and reads back as a:b:n. Null behaves like
    // the empty string.
    const Case cases[] = {
        {"grp:sub:Cube", "grp:sub", "Cube", "grp:sub:Cube"},
        {"Cls::Cube", "", "Cube", "Cube"},
        {"E:::C::a:b:n", "a:b", "n", "a:b:n"},
        {"n", "", "n", "n"},
        {"", "", "", ""},
        {nullptr, "", "", ""},
    };
    for (const Case& c : cases)
    {
        YObject* o = Make<YObject>();
        o->SetObjectFullName(c.fullName);
        EXPECT_STREQ(o->GetObjectPrefixName(), c.prefix) << (c.fullName ? c.fullName : "null");
        EXPECT_STREQ(o->GetObjectName(), c.name) << (c.fullName ? c.fullName : "null");
        // Reading the prefix and the name does not build the full name, so the mark is still set
        // here; the read that follows clears it.
        EXPECT_TRUE(o->IsNameDirty());
        EXPECT_STREQ(o->GetObjectFullName(), c.readBack) << (c.fullName ? c.fullName : "null");
        EXPECT_FALSE(o->IsNameDirty());
    }

    TEntity* e = Make<TEntity>("Ent", &log);
    TObject* o = Make("n");
    EXPECT_STREQ(o->GetObjectEntityName(), "");
    e->Take(o);
    EXPECT_STREQ(o->GetObjectEntityName(), "Ent");
    o->SetObjectPrefixName("p");
    EXPECT_EQ(o->GetObjectLabelName(false), "p:n");
    EXPECT_EQ(o->GetObjectReferenceName(), "p:n");
    // GetObjectFullName has not been called since the prefix changed, so the label or reference
    // name has built the cache.
    EXPECT_FALSE(o->IsNameDirty());
    o->SetObjectUniqueName("m");
    EXPECT_TRUE(o->IsNameDirty());
    EXPECT_STREQ(o->GetObjectFullName(), "p:m");
}

TEST_F(ObjectTest, PrefixesAreRelativeToThePrefixParent)
{
    TPrefixed* top = Make<TPrefixed>("top");
    TPrefixed* mid = Make<TPrefixed>("mid");
    TPrefixed* leaf = Make<TPrefixed>("leaf");
    top->SetObjectPrefixName("A");
    mid->SetObjectPrefixName("B");
    leaf->SetObjectPrefixName("B:C");
    // Connecting makes top the prefix parent of mid. The stored prefix stays B, and the full one
    // is put together from the parents down: A, then B.
    ASSERT_TRUE(top->ConnectSrc(mid));
    EXPECT_STREQ(mid->GetObjectPrefixName(), "B");
    EXPECT_EQ(mid->GetObjectFullPrefixName(), "A:B");

    // Adopted under mid: the part of its prefix that the path A:B already ends with goes.
    ASSERT_TRUE(mid->ConnectSrc(leaf));
    EXPECT_STREQ(leaf->GetObjectPrefixName(), "C");
    EXPECT_STREQ(leaf->GetObjectFullName(), "A:B:C:leaf");
    // True asks for the whole prefix path, false for the object's own stored prefix alone.
    EXPECT_EQ(leaf->GetObjectLabelName(true), "A:B:C:leaf");
    EXPECT_EQ(leaf->GetObjectLabelName(false), "C:leaf");

    struct Case
    {
        const char* given;
        const char* stored;
    };
    // The path of mid is A:B. Given A:B:X, the path and the colon after it are cut and X is
    // stored; a doubled colon is cut as well. A:BX begins with the same letters but does not
    // continue with a colon, so it is kept whole.
    const Case cases[] = {
        {"A:B:X", "X"}, {"A:B::X", "X"}, {"A:BX", "A:BX"}, {"A:B", ""}, {"Q", "Q"},
    };
    for (const Case& c : cases)
    {
        leaf->SetObjectPrefixName(c.given);
        EXPECT_STREQ(leaf->GetObjectPrefixName(), c.stored) << c.given;
    }

    // A prefix change marks the whole prefix subtree; a rename marks only the object.
    leaf->SetObjectPrefixName("X");
    // Reading the name also clears the mark on leaf, so that a mark seen later must come from one
    // of the changes to top.
    EXPECT_STREQ(leaf->GetObjectFullName(), "A:B:X:leaf");
    top->SetObjectName("top2");
    EXPECT_FALSE(leaf->IsNameDirty());
    top->SetObjectPrefixName("Z");
    EXPECT_TRUE(leaf->IsNameDirty());
    EXPECT_TRUE(mid->IsNameDirty());
    EXPECT_STREQ(leaf->GetObjectFullName(), "Z:B:X:leaf");

    // Without a prefix class a prefix change leaves the children alone.
    TObject* plainParent = Make("pp");
    TObject* plainChild = Make("pc");
    plainParent->ConnectSrc(plainChild);
    // Read for its effect: the mark must be clear before the parent's prefix changes, or the check
    // below would prove nothing.
    plainChild->GetObjectFullName();
    plainParent->SetObjectPrefixName("x");
    EXPECT_FALSE(plainChild->IsNameDirty());
}

TEST_F(ObjectTest, PrefixLoopsEnd)
{
    TPrefixed* a = Make<TPrefixed>("a");
    TPrefixed* b = Make<TPrefixed>("b");
    a->SetObjectPrefixName("P");
    b->SetObjectPrefixName("Q");
    ASSERT_TRUE(a->ConnectSrc(b));
    // Now a and b are each other's prefix parent. Building the path for a climbs to b and must
    // stop on meeting a again, which gives Q:P, with a's own prefix last.
    ASSERT_TRUE(b->ConnectSrc(a));
    EXPECT_EQ(a->GetObjectFullPrefixName(), "Q:P");
    // Marking goes down through the children and meets the same loop, so it too has to stop at an
    // object already reached.
    a->SetDirtyName(true);
    EXPECT_TRUE(b->IsNameDirty());
    a->SetObjectPrefixName("R");
    EXPECT_STREQ(a->GetObjectFullName(), "Q:R:a");
}

TEST(ObjectNames, ExtractNameParts)
{
    struct Case
    {
        const char* fullName;
        const char* entity;
        const char* className;
        const char* prefix;
        const char* name;
    };
    // The separators are searched from the right. In x::::y the last three colons split, leaving
    // x: as the entity, and in a::b::c the last pair splits, leaving a::b as the class. A colon at
    // either end gives an empty prefix or an empty name.
    const Case cases[] = {
        {"E:::C::a:b:n", "E", "C", "a:b", "n"},
        {"n", "", "", "", "n"},
        {"x::::y", "x:", "", "", "y"},
        {"C::n", "", "C", "", "n"},
        {"a::b::c", "", "a::b", "", "c"},
        {":n", "", "", "", "n"},
        {"p:", "", "", "p", ""},
        {"", "", "", "", ""},
        {nullptr, "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        // The outputs start with other text, so a part absent from the full name must be actively
        // emptied rather than left alone.
        YString entity("junk"), className("junk"), prefix("junk"), name("junk");
        ExtractNameParts(c.fullName, entity, className, prefix, name);
        const char* what = c.fullName ? c.fullName : "null";
        EXPECT_EQ(entity, c.entity) << what;
        EXPECT_EQ(className, c.className) << what;
        EXPECT_EQ(prefix, c.prefix) << what;
        EXPECT_EQ(name, c.name) << what;
    }
}

TEST(ObjectNames, ConcatPrefixesMakeFullNameAndUniqueChildPrefix)
{
    struct Concat
    {
        const char* first;
        const char* second;
        const char* expected;
    };
    // The parts are joined by a single colon, even if the second brings its own, and an empty part
    // adds none. One colon at the end is dropped, but not more: a and :: give a: and not a.
    const Concat concats[] = {
        {"a", ":b", "a:b"}, {"a", "b:", "a:b"}, {"", ":b", "b"}, {"", "", ""},        {"a", "", "a"},
        {"a:", "", "a"},    {"a", "b", "a:b"},  {"", "b", "b"},  {nullptr, "b", "b"}, {"a", "::", "a:"},
    };
    for (const Concat& c : concats)
        EXPECT_EQ(ConcatPrefixes(c.first, c.second), c.expected)
            << (c.first ? c.first : "null") << " + " << c.second;

    // The entity name is accepted but does not appear in the result; a class name is put in front
    // with two colons.
    EXPECT_EQ(MakeFullName("ignored", "C", "p", "n"), "C::p:n");
    EXPECT_EQ(MakeFullName("", "", "p", "n"), "p:n");
    EXPECT_EQ(MakeFullName(nullptr, nullptr, nullptr, "n"), "n");
    EXPECT_EQ(MakeFullName("", "", "", nullptr), "");
    YString entityName("x");
    // A null first argument empties the output instead of leaving the old x in it.
    MakeFullEntityName(nullptr, entityName);
    EXPECT_EQ(entityName, "");

    struct Unique
    {
        const char* path;
        const char* child;
        const char* expected;
    };
    // What is cut from the child is the beginning that the path already ends with: A:B:C and B:C:D
    // share B:C, so D remains. The match need not start at a colon in the path, as XB with B:C
    // gives C. With no overlap the child comes back whole, and with nothing left over the result
    // is empty.
    const Unique uniques[] = {
        {"A:B", "B:C", "C"}, {"A:B", "X", "X"},       {"A:B", "A:B", ""},
        {"A:B", "B", ""},    {"A:B", "", ""},         {"", "B:C", "B:C"},
        {"XB", "B:C", "C"},  {"A:B:C", "B:C:D", "D"}, {"A", "A:B:C", "B:C"},
    };
    for (const Unique& u : uniques)
    {
        YString result("junk");
        YObject::ExtractUniqueChildPrefix(YString(u.path), YString(u.child), result);
        EXPECT_EQ(result, u.expected) << u.path << " / " << u.child;
    }
}

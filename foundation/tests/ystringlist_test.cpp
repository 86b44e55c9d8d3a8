/*
 * Exercises YStringList, an ordered list of text items that each carry an integer reference: its
 * '~'-joined text form, access by index, searching, sorting, removal and copying. Two helpers turn
 * a list into a vector or into joined text, so that whole contents can be compared at once. The
 * last test applies thousands of random changes and compares lookups with a plain scan after each,
 * which exposes a lookup index that has gone stale.
 */
#include "foundation/ystringlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// The loop stays below GetCount() because GetStringAt() returns null outside the range, and a
// std::string cannot be built from null.
std::vector<std::string> Texts(const YStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetStringAt(i));
    return texts;
}

// GetText() appends to what the string already holds, so a prefix "A=" gives "A=x~y".
std::string Joined(const YStringList& list, const char* prefix = "")
{
    YString text(prefix);
    list.GetText(text);
    return text.ToChars();
}

} // namespace

// A '~' ends an item, so a trailing one adds no empty item: "a~" is one item and "~~" is two empty
// ones. Joining puts '~' between items, so these two come back as "a" and "~".
TEST(YStringList, TextForm)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> items;
        const char* joined;
    };
    const Case cases[] = {
        {"a~b~c", {"a", "b", "c"}, "a~b~c"},
        {"a~~b", {"a", "", "b"}, "a~~b"},
        {"~a", {"", "a"}, "~a"},
        {"a~", {"a"}, "a"},
        {"~~", {"", ""}, "~"},
        {"", {}, ""},
        {nullptr, {}, ""},
    };
    for (const Case& c : cases)
    {
        YStringList list;
        // The old item and its reference 5 must both vanish: SetText() replaces the contents, and
        // new items start with reference 0.
        list.Add("old", 5);
        list.SetText(c.text);
        EXPECT_EQ(Texts(list), c.items) << (c.text ? c.text : "(null)");
        for (int i = 0; i < list.GetCount(); ++i)
            EXPECT_EQ(list.GetReferenceAt(i), 0u);
        EXPECT_EQ(Joined(list), c.joined) << (c.text ? c.text : "(null)");
    }
    YStringList xy;
    xy.SetText("x~y");
    EXPECT_EQ(Joined(xy, "A="), "A=x~y");

    // The text may be the list's own item, deleted by the clearing.
    YStringList self;
    self.Add("p~q");
    self.SetText(self.GetStringAt(0));
    EXPECT_EQ(Texts(self), (std::vector<std::string>{"p", "q"}));
}

TEST(YStringList, AccessAndSearch)
{
    YStringList list;
    EXPECT_EQ(list.Add("x", 10), 0);
    EXPECT_EQ(list.Add("y", 20), 1);
    EXPECT_EQ(list.InsertAt(0, "w", 30), 0);
    // An index beyond the end appends, and the returned value is the real position, 3.
    EXPECT_EQ(list.InsertAt(99, "z"), 3);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"w", "x", "y", "z"}));

    EXPECT_EQ(list.GetStringAt(4), nullptr);
    EXPECT_EQ(list.GetStringAt(-1), nullptr);
    // Index 4 equals the count, so nothing is set and no item is added; the result tells 0 for
    // refused and 1 for set.
    EXPECT_EQ(list.SetStringAt(4, "q"), 0);
    EXPECT_EQ(list.SetStringAt(3, "zz"), 1);
    EXPECT_STREQ(list.GetStringAt(3), "zz");
    EXPECT_EQ(list.GetCount(), 4);
    // Null text makes the item invalid but keeps it in the list with its reference. It joins as an
    // empty text, hence the leading '~'.
    EXPECT_EQ(list.SetStringAt(0, nullptr), 1);
    EXPECT_FALSE(list[0].IsOK());
    EXPECT_EQ(list.GetReferenceAt(0), 30u);
    EXPECT_EQ(Joined(list), "~x~y~zz");
    list.SetStringAt(0, "w");

    EXPECT_EQ(list.FindIndex("y"), 2);
    EXPECT_EQ(list.FindIndex("Y"), -1);
    // The cast selects the search by reference instead of the one by text.
    EXPECT_EQ(list.FindIndex(uintptr_t(10)), 1);
    EXPECT_EQ(list.FindIndex(uintptr_t(99)), -1);
    EXPECT_EQ(list.FindReference("y"), 20u);
    // Not found gives 0, the same answer as for an item whose reference is 0.
    EXPECT_EQ(list.FindReference("none"), 0u);
    list.SetReferenceAt(0, 31);
    EXPECT_EQ(list.GetReferenceAt(0), 31u);

    YStringListItem& item = list[1];
    EXPECT_EQ(list.Find(item), 1);
    EXPECT_EQ(list.FindItem(list.GetItemAt(2)), 2);
    YStringListItem copy(item);
    EXPECT_EQ(list.Find(copy), -1); // by identity, never by text

    list.Sort();
    EXPECT_EQ(list.FindEqual("q"), nullptr);
    // FindEqual() ignores case, unlike FindIndex(), which gave -1 for "Y" above. It returns the
    // address of the list's pointer to the item, so reaching the text takes two dereferences.
    YStringListItem** slot = list.FindEqual("Y");
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ((*slot)->ToChars(), "y");
}

// Plain byte order would put "DELTA" before "beta", as capitals have lower codes.
TEST(YStringList, SortIgnoresCase)
{
    YStringList list;
    list.SetText("beta~Alpha~gamma~DELTA");
    list.Sort();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"Alpha", "beta", "DELTA", "gamma"}));
    for (const char* key : {"ALPHA", "Beta", "delta", "Gamma"})
        EXPECT_NE(list.FindEqual(key), nullptr) << key;
}

TEST(YStringList, Removal)
{
    YStringList list;
    list.SetText("a~b~c~b~d");
    // Removes the first match alone; the second "b" is still in the list below.
    EXPECT_EQ(list.Remove("b"), 1);
    EXPECT_EQ(list.Remove("nope"), 0);
    EXPECT_EQ(list.Remove(list[0]), 1);
    // Its text equals that of a list item, but Remove() with an item goes by identity and so finds
    // nothing.
    YStringListItem stranger("c");
    EXPECT_EQ(list.Remove(stranger), 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "d"}));
    // By value: the item whose text matches the copy's goes.
    EXPECT_EQ(list.RemoveIt(stranger), 1);
    EXPECT_EQ(list.RemoveIt(YStringListItem("q")), 0);
    list.RemoveLast();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b"}));
    // The list takes over these heap items, so the test does not delete them.
    list.AddItem(new YStringListItem("owned", 4));
    list.InsertItemAt(0, new YStringListItem("first"));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", "b", "owned"}));
    list.RemoveAt(1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

// Copies are deep: each list has its own items, so changing a text or reference in one leaves the
// other as it was.
TEST(YStringList, Copies)
{
    YStringList source;
    source.Add("one", 1);
    source.Add("two", 2);
    YStringList copy(source);
    EXPECT_EQ(Texts(copy), Texts(source));
    EXPECT_EQ(copy.GetReferenceAt(1), 2u);
    copy.SetStringAt(0, "changed");
    copy.SetReferenceAt(1, 9);
    EXPECT_STREQ(source.GetStringAt(0), "one");
    EXPECT_EQ(source.GetReferenceAt(1), 2u);
    EXPECT_NE(copy.GetItemAt(1), source.GetItemAt(1));

    YStringList target;
    target.Add("stale");
    target = source;
    EXPECT_EQ(Texts(target), Texts(source));
    // Assigning a list to itself must not clear it before its items have been read.
    YStringList& alias = target;
    target = alias;
    EXPECT_EQ(Texts(target), Texts(source));
    // A null source empties the target.
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.GetCount(), 0);
}

TEST(YStringList, LookupsInLongListsMatchAScan)
{
    // Long enough for the lookup index, with many repeated texts and references, changed through
    // every path: the list, the items' setters, written buffers, sorting, text form and copies.
    std::mt19937 rng(99);
    // Twelve letters over at least 35 items guarantee repeated texts. About one text in four ends
    // in "~x", which the text form later splits into two items.
    auto text = [&] { return std::string(1, char('a' + rng() % 12)) + (rng() % 4 ? "" : "~x"); };
    YStringList list;
    for (int i = 0; i < 40; ++i)
        list.Add(text().c_str(), rng() % 6);
    for (int step = 0; step < 4000; ++step)
    {
        const int count = list.GetCount();
        const int at = count ? int(rng() % unsigned(count)) : 0;
        switch (rng() % 14)
        {
        case 0:
            list.Add(text().c_str(), rng() % 6);
            break;
        case 1:
            list.InsertAt(int(rng() % unsigned(count + 1)), text().c_str(), rng() % 6);
            break;
        case 2:
            if (count) list.RemoveAt(at);
            break;
        case 3:
            list.Remove(text().c_str());
            break;
        case 4:
            if (count) list.Remove(list[at]);
            break;
        case 5:
            list.SetStringAt(at, text().c_str());
            break;
        case 6:
            if (count) list.SetReferenceAt(at, rng() % 6);
            break;
        case 7:
            // This case and the next ones change the item directly, without a call on the list,
            // and lookups still have to see the new text.
            if (count) list[at] = text().c_str();
            break;
        case 8:
            if (count) list[at] += rng() % 2 ? YString("z") : YString('\0', 1); // a NUL ends the text
            break;
        case 9:
            // The byte is written after Buffer() has returned, so the call itself cannot pick up
            // the new text. The length check keeps the write off the closing NUL of an empty item.
            if (count && list[at].GetLen() > 0) list[at].Buffer()[0] = char('a' + rng() % 12);
            break;
        case 10:
            if (count) list.GetItemAt(at)->SetReference(rng() % 6);
            break;
        case 11:
            if (rng() % 8 == 0) list.Sort();
            break;
        case 12:
            if (rng() % 20 == 0)
            {
                // The round trip resets the references to 0 and splits items that contain '~'.
                YString joined;
                list.GetText(joined);
                list.SetText(joined);
            }
            break;
        default:
            if (rng() % 20 == 0) list = YStringList(list);
            break;
        }
        // Tops the list up so that it stays long, and keeps the count above zero for the modulo
        // further down.
        if (list.GetCount() < 35)
            for (int i = 0; i < 10; ++i)
                list.Add(text().c_str(), rng() % 6);
        // first matches by scanning the items as they are now
        for (char c = 'a'; c < 'a' + 12; ++c)
        {
            const std::string sought(1, c);
            int first = -1;
            for (int i = 0; i < list.GetCount() && first < 0; ++i)
                if (std::strcmp(list.GetStringAt(i), sought.c_str()) == 0) first = i;
            ASSERT_EQ(list.FindIndex(sought.c_str()), first) << step << " " << sought;
            ASSERT_EQ(list.FindReference(sought.c_str()), first < 0 ? 0u : list.GetReferenceAt(first)) << step;
        }
        // References are drawn from 0 to 5, so 6 covers the case that is not found.
        for (uintptr_t r = 0; r < 7; ++r)
        {
            int first = -1;
            for (int i = 0; i < list.GetCount() && first < 0; ++i)
                if (list.GetReferenceAt(i) == r) first = i;
            ASSERT_EQ(list.FindIndex(r), first) << step << " " << r;
        }
        const int probe = int(rng() % unsigned(list.GetCount()));
        ASSERT_EQ(list.FindItem(list.GetItemAt(probe)), probe) << step;
        // Has the text of a list item but is a separate object, so the search by identity has to
        // miss it.
        YStringListItem stranger(list.GetStringAt(probe));
        ASSERT_EQ(list.Find(stranger), -1) << step;
    }
}

#include "foundation/ystringlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

std::vector<std::string> Texts(const YStringList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetStringAt(i));
    return texts;
}

std::string Joined(const YStringList& list, const char* prefix = "")
{
    YString text(prefix);
    list.GetText(text);
    return text.ToChars();
}

} // namespace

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
    EXPECT_EQ(list.InsertAt(99, "z"), 3);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"w", "x", "y", "z"}));

    EXPECT_EQ(list.GetStringAt(4), nullptr);
    EXPECT_EQ(list.GetStringAt(-1), nullptr);
    EXPECT_EQ(list.SetStringAt(4, "q"), 0);
    EXPECT_EQ(list.SetStringAt(3, "zz"), 1);
    EXPECT_STREQ(list.GetStringAt(3), "zz");
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.SetStringAt(0, nullptr), 1);
    EXPECT_FALSE(list[0].IsOK());
    EXPECT_EQ(list.GetReferenceAt(0), 30u);
    EXPECT_EQ(Joined(list), "~x~y~zz");
    list.SetStringAt(0, "w");

    EXPECT_EQ(list.FindIndex("y"), 2);
    EXPECT_EQ(list.FindIndex("Y"), -1);
    EXPECT_EQ(list.FindIndex(uintptr_t(10)), 1);
    EXPECT_EQ(list.FindIndex(uintptr_t(99)), -1);
    EXPECT_EQ(list.FindReference("y"), 20u);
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
    YStringListItem** slot = list.FindEqual("Y");
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ((*slot)->ToChars(), "y");
}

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
    EXPECT_EQ(list.Remove("b"), 1);
    EXPECT_EQ(list.Remove("nope"), 0);
    EXPECT_EQ(list.Remove(list[0]), 1);
    YStringListItem stranger("c");
    EXPECT_EQ(list.Remove(stranger), 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "d"}));
    // By value: the item whose text matches the copy's goes.
    EXPECT_EQ(list.RemoveIt(stranger), 1);
    EXPECT_EQ(list.RemoveIt(YStringListItem("q")), 0);
    list.RemoveLast();
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"b"}));
    list.AddItem(new YStringListItem("owned", 4));
    list.InsertItemAt(0, new YStringListItem("first"));
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"first", "b", "owned"}));
    list.RemoveAt(1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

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
    YStringList& alias = target;
    target = alias;
    EXPECT_EQ(Texts(target), Texts(source));
    target.CopyFrom(nullptr);
    EXPECT_EQ(target.GetCount(), 0);
}

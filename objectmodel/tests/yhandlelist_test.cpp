// The ordered handle list behind connection lists and object lists, checked against a plain vector
// through random edits in the patterns that matter: appends, inserts in front and at one place
// again and again (a merge), inserts and removals anywhere, overwrites, many records of one handle,
// growing past the size at which the list is indexed and shrinking back below it.
#include "objectmodel/yhandlelist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "objectmodel/yplug.h"

using namespace ryxsdk_600;

namespace
{

// A record's handle comes from a small pool, so that handles repeat; its type tells records apart.
YHdlSlot gSlots[5];

YConnectionRecord MakeRecord(int handle, int tag)
{
    return YConnectionRecord{1 + handle / 5, tag, &gSlots[handle % 5]};
}

bool Same(const YConnectionRecord& a, const YConnectionRecord& b)
{
    return a.serial == b.serial && a.slot == b.slot && a.type == b.type;
}

int FindInModel(const std::vector<YConnectionRecord>& model, const detail::YHandleKey& key, bool last)
{
    int found = -1;
    for (int i = 0; i < int(model.size()); i++)
        if (detail::HandleKeyOf(model[size_t(i)]) == key && (last || found < 0)) found = i;
    return found;
}

} // namespace

TEST(HandleList, RandomEditsMatchAPlainVector)
{
    detail::YConnectionList list;
    std::vector<YConnectionRecord> model;
    std::mt19937 rng(19);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    constexpr int kHandles = 40;
    int tag = 0;
    int mergeAt = 0;
    auto insert = [&](int index)
    {
        const YConnectionRecord r = MakeRecord(pick(kHandles), tag++);
        list.Insert(index, r);
        const int at = std::clamp(index, 0, int(model.size()));
        model.insert(model.begin() + at, r);
    };
    // Appended and read only, a long list stays plain until the first search or inner edit.
    for (int i = 0; i < 100; i++)
        insert(i % 3 ? int(model.size()) : 1000);
    list.RemoveAt(int(model.size()) - 1);
    model.pop_back();
    for (int i = 0; i < int(model.size()); i++)
        ASSERT_TRUE(Same(list.At(i), model[size_t(i)])) << i;
    for (int step = 0; step < 6000; step++)
    {
        const int n = int(model.size());
        const bool growing = (step / 1500) % 2 == 0;
        const int op = pick(20);
        const int inserts = growing ? 12 : 3;
        if (n == 0 || op < inserts)
        {
            switch (op % 4)
            {
            case 0:
                insert(n);
                break;
            case 1:
                insert(0);
                break;
            case 2:
                insert(std::min(mergeAt, n)); // before what was inserted there last
                break;
            default:
                insert(pick(n + 1) + (pick(8) == 0 ? n + 5 : 0)); // past the end appends
                break;
            }
        }
        else if (op < inserts + 3)
        {
            const int index = pick(n);
            const YConnectionRecord r = MakeRecord(pick(kHandles), tag++);
            list.Set(index, r);
            model[size_t(index)] = r;
        }
        else if (op == inserts + 3)
            mergeAt = pick(n + 1);
        else if (op % 2)
        {
            const int index = pick(n);
            list.RemoveAt(index);
            model.erase(model.begin() + index);
        }
        else
        {
            // Removing the last record of a handle, as a disconnection does.
            const detail::YHandleKey key = detail::HandleKeyOf(MakeRecord(pick(kHandles), 0));
            const int at = FindInModel(model, key, true);
            ASSERT_EQ(list.FindLast(key), at) << step;
            if (at >= 0)
            {
                list.RemoveAt(at);
                model.erase(model.begin() + at);
            }
        }
        list.RemoveAt(-1);
        list.RemoveAt(int(model.size()));

        ASSERT_EQ(list.Count(), int(model.size())) << step;
        for (int h = 0; h < kHandles; h += 7)
        {
            const detail::YHandleKey key = detail::HandleKeyOf(MakeRecord(h, 0));
            ASSERT_EQ(list.FindFirst(key), FindInModel(model, key, false)) << step;
            ASSERT_EQ(list.FindLast(key), FindInModel(model, key, true)) << step;
        }
        for (int i = 0; step % 7 == 0 && i < int(model.size()); i++)
            ASSERT_TRUE(Same(list.At(i), model[size_t(i)])) << step << " at " << i;
    }
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.FindLast(detail::HandleKeyOf(MakeRecord(0, 0))), -1);
}

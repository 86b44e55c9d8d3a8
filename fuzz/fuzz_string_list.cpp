// String lists: edits from the input checked against a plain model (texts, references, lookups by
// text and by reference, with and without the lookup index of long lists), and the "~" text form,
// whose own text is a fixed point.
#include "foundation/ystringlist.h"
#include "fuzz/fuzzinput.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// One row of the model. Its position in the vector is the index the list must give for the same
// item, so each edit of the list is repeated here at the same place.
struct Item
{
    std::string text;
    uintptr_t reference;
};

// The count is checked first, which keeps `model[i]` in range in the loop. Order matters too: the
// same items at other indexes fail.
void CheckAgainst(const YStringList& list, const std::vector<Item>& model)
{
    FUZZ_CHECK(list.GetCount() == int(model.size()));
    for (int i = 0; i < list.GetCount(); ++i)
    {
        FUZZ_CHECK(model[size_t(i)].text == list.GetStringAt(i));
        FUZZ_CHECK(model[size_t(i)].reference == list.GetReferenceAt(i));
    }
}

// A linear scan that gives the lowest index of an exact, case-sensitive match, or -1. With a, b, a
// in the model, looking for a gives 0. It is the expected answer for both FindIndex and Remove.
int FirstText(const std::vector<Item>& model, const std::string& text)
{
    for (size_t i = 0; i < model.size(); ++i)
        if (model[i].text == text) return int(i);
    return -1;
}

// Lowest index with this reference, or -1. References are drawn from 0 to 7 only, so long lists
// hold many duplicates and the first-match rule is really exercised.
int FirstReference(const std::vector<Item>& model, uintptr_t reference)
{
    for (size_t i = 0; i < model.size(); ++i)
        if (model[i].reference == reference) return int(i);
    return -1;
}

// Parses the text, writes it, then parses and writes that result again. The first text need not
// equal the input; the second must equal the first.
void TextForm(const std::string& text)
{
    YStringList list;
    list.SetText(text.c_str());
    YString first;
    list.GetText(first);
    YStringList again;
    again.SetText(first.ToChars());
    YString second;
    again.GetText(second);
    // only a trailing empty item is lost, and with it its "~"
    const bool trailingEmpty = list.GetCount() > 0 && list[list.GetCount() - 1].IsEmpty();
    // Two items, a and an empty one, must read back as one: 2 - 1 = 1. An empty item anywhere but
    // at the end has to survive.
    FUZZ_CHECK(again.GetCount() == list.GetCount() - int(trailingEmpty));
    if (!trailingEmpty) FUZZ_CHECK(std::strcmp(first.ToChars(), second.ToChars()) == 0);
    // the list's own text may be set from itself
    list.SetText(list.GetCount() > 0 ? list.GetStringAt(0) : "");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    // The low bit of the first byte picks the road: odd tests the text form on all remaining
    // bytes, even runs the edits against the model.
    if (in.Bool())
    {
        TextForm(in.Rest());
        return 0;
    }
    YStringList list;
    std::vector<Item> model;
    for (int op = 0; op < 300 && !in.Empty(); ++op)
    {
        const int count = list.GetCount();
        // Index and reference are drawn before the operation is chosen, whether or not it uses
        // them. For an empty list `at` is only a placeholder, so the cases that use it test
        // `count` first.
        const int at = count > 0 ? in.Int(0, count - 1) : 0;
        const uintptr_t reference = uintptr_t(in.Int(0, 7));
        switch (in.Int(0, 7))
        {
        case 0:
        case 1:
        {
            const std::string text = in.Text(200);
            // Add must return the new item's index, which is the count before the call, so an item
            // with a text already present is still appended.
            FUZZ_CHECK(list.Add(text.c_str(), reference) == count);
            model.push_back({text, reference});
            break;
        }
        case 2:
        {
            const std::string text = in.Text(200);
            // The range includes `count` itself, so insertion behind the last item is covered, as
            // is insertion into an empty list.
            const int where = in.Int(0, count);
            list.InsertAt(where, text.c_str(), reference);
            model.insert(model.begin() + where, {text, reference});
            break;
        }
        case 3:
            if (count > 0)
            {
                list.RemoveAt(at);
                model.erase(model.begin() + at);
            }
            break;
        case 4:
            if (count > 0)
            {
                // an item edited through itself keeps the list's lookups right
                const std::string text = in.Text(200);
                if (in.Bool())
                {
                    list[at] = text.c_str();
                    model[size_t(at)].text = text;
                }
                else
                {
                    list[at] += text.c_str();
                    model[size_t(at)].text += text;
                }
                list.SetReferenceAt(at, reference);
                model[size_t(at)].reference = reference;
            }
            break;
        case 5:
        {
            const std::string text = in.Text(200);
            // Remove takes out the first match only and reports 1 or 0: removing a from a, b, a
            // gives 1 and leaves b, a. The model is erased after this check, because the expected
            // value is looked up in it.
            FUZZ_CHECK(list.Remove(text.c_str()) == (FirstText(model, text) >= 0 ? 1 : 0));
            if (const int found = FirstText(model, text); found >= 0) model.erase(model.begin() + found);
            break;
        }
        case 6:
        {
            list.Sort();
            // Neighbours are compared without case, so `B` and `b` may stand in either order.
            for (int i = 1; i < list.GetCount(); ++i)
                FUZZ_CHECK(strcasecmp(list.GetStringAt(i - 1), list.GetStringAt(i)) <= 0);
            // the order of equal texts is the sort's own: the model follows the list
            std::vector<Item> sorted;
            for (int i = 0; i < list.GetCount(); ++i)
                sorted.push_back({list.GetStringAt(i), list.GetReferenceAt(i)});
            // Ordering by exact text and then by reference brings both copies into one sequence
            // whenever they hold the same items. An item lost, doubled or paired with another's
            // reference in the sort then shows up as a difference.
            auto byText = [](const Item& a, const Item& b)
            { return a.text != b.text ? a.text < b.text : a.reference < b.reference; };
            std::vector<Item> before = model, after = sorted;
            std::sort(before.begin(), before.end(), byText);
            std::sort(after.begin(), after.end(), byText);
            FUZZ_CHECK(before.size() == after.size());
            for (size_t i = 0; i < before.size(); ++i)
                FUZZ_CHECK(before[i].text == after[i].text && before[i].reference == after[i].reference);
            model = sorted;
            const std::string text = in.Text(200);
            // The lookup runs on the freshly sorted list and ignores case, as the sort does.
            // Several items may match, so only whether one is found is compared, not which.
            const auto* const* equal = list.FindEqual(text.c_str());
            const bool any = std::any_of(model.begin(), model.end(),
                                         [&](const Item& item) { return strcasecmp(item.text.c_str(), text.c_str()) == 0; });
            FUZZ_CHECK((equal != nullptr) == any);
            break;
        }
        default:
        {
            const std::string text = in.Text(200);
            // Unlike FindEqual, these lookups are exact: `A` does not find `a`. They run at
            // whatever length and order the earlier operations left.
            FUZZ_CHECK(list.FindIndex(text.c_str()) == FirstText(model, text));
            FUZZ_CHECK(list.FindIndex(reference) == FirstReference(model, reference));
            break;
        }
        }
        // Checking after each operation makes a mismatch stop the run at the edit that caused it.
        CheckAgainst(list, model);
    }
    YString text;
    list.GetText(text);
    TextForm(text.ToChars());
    return 0;
}

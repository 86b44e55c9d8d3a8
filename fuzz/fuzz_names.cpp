// Object names and unique names: names, prefixes and full names from the input on objects, and a
// unique-name list fed additions and removals. A full name read back names the object the same way
// again; the list hands out names no live entry holds, and finds each entry by the name it gave.
#include "foundation/yname.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yryxobject.h"
#include "objectmodel/yuniquenameobjectlist.h"
#include "fuzz/fuzzinput.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <map>

using namespace ryxsdk_600;

namespace
{
std::string Text(const char* text)
{
    return text ? text : "(null)";
}

void Objects(ryxfuzz::Input& in)
{
    auto* object = new YObject();
    object->Construct(nullptr);
    YName name(in.Text(300).c_str());
    for (int op = 0; op < 12 && !in.Empty(); ++op)
    {
        const std::string text = in.Text(2000);
        switch (in.Int(0, 6))
        {
        case 0:
            object->SetObjectName(text.c_str());
            break;
        case 1:
            object->SetObjectPrefixName(text.c_str());
            break;
        case 2:
            object->SetObjectUniqueName(text.c_str());
            break;
        case 3:
            object->SetObjectUniquePrefixName(text.c_str());
            break;
        case 4:
            object->SetObjectFullName(text.c_str());
            break;
        case 5:
            YRyxPrefixName(text.c_str(), in.Text(300).c_str());
            break;
        default:
            name.SetCurrentName(text.c_str());
            FUZZ_CHECK(name.IsRenamed() == (text != name.GetInitialName()));
            name.SetInitialName(text.c_str());
            FUZZ_CHECK(!name.IsRenamed());
            break;
        }
        const std::string full = Text(object->GetObjectFullName());
        object->GetObjectName();
        object->GetObjectPrefixName();
        object->GetObjectOriginalName();
        object->GetObjectLabelName(in.Bool());
        object->GetObjectFullPrefixName();
        // a full name read back names the object the same way again, where its parts can be told
        // apart: ':' splits a prefix from its name, "::" and ":::" mark the class and entity parts
        const std::string prefix = Text(object->GetObjectFullPrefixName().ToChars());
        const bool separable = Text(object->GetObjectName()).find(':') == std::string::npos &&
                               prefix.find("::") == std::string::npos &&
                               (prefix.empty() || (prefix.front() != ':' && prefix.back() != ':'));
        if (!separable) continue;
        object->SetObjectFullName(full.c_str());
        const std::string again = Text(object->GetObjectFullName());
        if (again != full)
        {
            std::fprintf(stderr, "full name \"%s\" set again reads \"%s\"\n", full.c_str(), again.c_str());
            FUZZ_CHECK(again == full);
        }
    }
    object->Destroy(0);
}

void UniqueNames(ryxfuzz::Input& in)
{
    YUniqueNameObjectList list(unsigned(in.Int(0, 30)), unsigned(in.Int(0, 20)));
    std::map<std::string, uintptr_t> live; // stored name -> object
    uintptr_t next = 1;
    for (int op = 0; op < 64 && !in.Empty(); ++op)
    {
        const int kind = in.Int(0, 3);
        const std::string text = in.Text(600);
        if (kind <= 1)
        {
            const uintptr_t object = kind == 0 ? next++ : (live.empty() ? 1 : live.begin()->second);
            const char* stored = list.AddObject(text.c_str(), reinterpret_cast<void*>(object));
            if (!stored) continue;
            const std::string name = stored;
            FUZZ_CHECK(!name.empty());
            if (live.count(name))
            {
                std::fprintf(stderr, "\"%s\" given out twice\n", name.c_str());
                FUZZ_CHECK(false);
            }
            FUZZ_CHECK(list.GetObjectByName(name.c_str()) == reinterpret_cast<void*>(object));
            live[name] = object;
        }
        else if (kind == 2)
        {
            // by a name given out, or by a text that names no live entry in any letter case
            if (!live.empty() && in.Bool())
            {
                const std::string name = std::next(live.begin(), in.Int(0, int(live.size()) - 1))->first;
                FUZZ_CHECK(list.RemoveObject(name.c_str(), nullptr) >= 0);
                live.erase(name);
                FUZZ_CHECK(list.GetObjectByName(name.c_str()) == nullptr);
            }
            else if (std::none_of(live.begin(), live.end(),
                                  [&](const auto& entry) { return strcasecmp(entry.first.c_str(), text.c_str()) == 0; }))
            {
                FUZZ_CHECK(list.RemoveObject(text.c_str(), nullptr) < 0);
            }
        }
        else
        {
            list.GetObjectByName(text.c_str());
            list.GetNameByObject(reinterpret_cast<void*>(uintptr_t(in.Int(0, 40))));
            std::string cleaned;
            unsigned long digits = 0;
            const int length = UnSpaceBeginEndStringAndFindDigit(text.c_str(), cleaned, digits);
            FUZZ_CHECK(length >= 0 && digits <= static_cast<unsigned long>(length));
        }
        FUZZ_CHECK(list.GetEntryCount() >= live.size());
    }
    for (const auto& entry : live)
        FUZZ_CHECK(list.GetObjectByName(entry.first.c_str()) == reinterpret_cast<void*>(entry.second));
    list.ClearObject();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    if (in.Bool())
        Objects(in);
    else
        UniqueNames(in);
    return 0;
}

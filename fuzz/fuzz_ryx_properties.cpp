// Property lists read back through the object-level file object: the input is a whole file (either
// encoding) read in the version 6 layout ("Properties60": records or one field per property) or the
// version 5 one ("Properties" with a "Version", one field per property), into an object that holds a
// property of every stored kind, with or without making the properties the list lacks. Whatever
// the file, the object's property names stay unique and every value reads back as text.
#include "ryxfile/yryxobjectglobal.h"
#include "fuzz/fuzzinput.h"

#include <cstring>
#include <set>
#include <string>

#include "foundation/ystringlist.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

using namespace ryxsdk_600;

namespace
{
void AddEveryKind(YObject* object)
{
    const struct
    {
        const char* name;
        yPropertyType type;
        YDataType* dataType;
        bool animatable;
        bool user;
    } kinds[] = {
        {"Int", ePropertyInt, nullptr, false, false},
        {"Bool", ePropertyBool, nullptr, false, false},
        {"Double", ePropertyDouble, nullptr, false, false},
        {"Enum", ePropertyEnum, YDataTypeEnum::DataType, false, true},
        {"Time", ePropertyTime, nullptr, false, false},
        {"Text", ePropertyString, nullptr, false, false},
        {"Vector", ePropertyVector3D, nullptr, false, false},
        {"Rgb", ePropertyColorRGB, nullptr, false, false},
        {"Rgba", ePropertyColorRGBA, nullptr, false, false},
        {"Action", ePropertyAction, nullptr, false, false},
        {"AnimColor", ePropertyColorRGB, YDataTypeColor::DataType, true, false},
        {"AnimInt", ePropertyInt, YDataTypeInteger::DataType, true, true},
    };
    for (const auto& kind : kinds)
        object->CreatePropertyFromType(kind.name, kind.type, kind.dataType, kind.animatable, kind.user, nullptr);
    if (YProperty* enumeration = object->FindPropertyByName("Enum"))
        enumeration->GetEnumStringList(true)->SetText("a~b~c");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TMPDIR", ryxfuzz::Sandbox().c_str(), 1);
    YPlug_Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const bool version5 = flags & 1;
    const bool makeMissing = flags & 2;
    std::string bytes = in.Rest();
    bytes.reserve(bytes.size() + 1);

    YObject* target = new YObject;
    target->Construct(nullptr);
    target->SetObjectName("Target");
    AddEveryKind(target);
    YArrayTemplate<YProperty*> list;
    for (int i = 0; i < target->GetPropertyCount(); ++i)
        list.Add(target->GetProperty(i));

    IRyxObject* file = YRyxObjectCreate();
    FUZZ_CHECK(file != nullptr);
    file->SetIsBeforeVersion6(version5);
    if (file->ProjectOpen(bytes.data(), static_cast<unsigned>(bytes.size()), false, true, nullptr))
    {
        FUZZ_CHECK(file->FieldReadPropertiesList(list, makeMissing ? target : nullptr));
        if (version5)
            for (int i = 0; i < list.GetCount(); ++i)
                file->FieldReadProperty(list[i]);
    }
    file->Destroy(0);

    std::set<std::string> names;
    for (int i = 0; i < target->GetPropertyCount(); ++i)
    {
        YProperty* property = target->GetProperty(i);
        FUZZ_CHECK(property != nullptr && property->GetPropertyName() != nullptr);
        if (!names.insert(property->GetPropertyName()).second)
        {
            std::fprintf(stderr, "property %s twice\n", property->GetPropertyName());
            FUZZ_CHECK(false);
        }
        const YString text = property->AsString();
        if (text.ToChars()) (void)std::strlen(text.ToChars());
    }
    target->Destroy(0);
    return 0;
}

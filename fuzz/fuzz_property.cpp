// Properties from text: an object gets properties of any type under names from the input, renames
// them, and sets their values from text through their data types. Whatever the names, no two
// properties made or renamed with a unique name share a name, and no name keeps a double quote.
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "fuzz/fuzzinput.h"

#include <cstring>

using namespace ryxsdk_600;

namespace
{
// The property's name appears once among the object's properties and holds no double quote.
void CheckName(YObject* object, YProperty* property)
{
    const char* name = property->GetPropertyName();
    FUZZ_CHECK(name != nullptr);
    FUZZ_CHECK(std::strchr(name, '"') == nullptr);
    for (int i = 0; i < object->GetPropertyCount(); ++i)
    {
        YProperty* other = object->GetProperty(i);
        if (other != property && std::strcmp(other->GetPropertyName(), name) == 0)
        {
            std::fprintf(stderr, "two properties named \"%s\"\n", name);
            FUZZ_CHECK(false);
        }
    }
}

YDataType* PickDataType(ryxfuzz::Input& in)
{
    switch (in.Int(0, 2))
    {
    case 0:
        return nullptr;
    case 1:
        return YDataTypeGet(in.Int(0, YDataTypeGetCount() - 1));
    default:
        return YDataTypeGet(in.Text(64).c_str());
    }
}

// Value types whose layout is the data type's: a double, ticks, three or four doubles.
bool ValueFromDataType(yPropertyType type)
{
    return type == ePropertyDouble || type == ePropertyTime || type == ePropertyVector3D ||
           type == ePropertyColorRGB || type == ePropertyColorRGBA;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    auto* object = new YObject();
    object->Construct(nullptr);
    for (int op = 0; op < 48 && !in.Empty(); ++op)
    {
        const int count = object->GetPropertyCount();
        YProperty* property = count > 0 ? object->GetProperty(in.Int(0, count - 1)) : nullptr;
        switch (in.Int(0, 5))
        {
        case 0:
        case 1:
        {
            const auto type = static_cast<yPropertyType>(in.Int(-1, 19));
            YDataType* dataType = PickDataType(in);
            const bool animatable = in.Bool();
            const bool user = in.Bool();
            const std::string name = in.Text(2000);
            YProperty* made = object->CreatePropertyFromType(name.c_str(), type, dataType, animatable, user,
                                                             type == ePropertyReference ? property : nullptr);
            if (made) CheckName(object, made);
            break;
        }
        case 2:
            if (property)
            {
                const bool validate = in.Bool();
                const std::string name = in.Text(2000);
                if (property->SetPropertyName(name.c_str(), validate) && validate) CheckName(object, property);
            }
            break;
        case 3:
            if (property && ValueFromDataType(property->GetPropertyType()))
            {
                // room and alignment for any value; what the data type does not write stays 0
                alignas(16) unsigned char value[64] = {};
                YDataType* dataType = property->GetPropertyDataType();
                const std::string text = in.Text(3000);
                if (dataType && dataType->SizeOf() <= int(sizeof value) && dataType->Set(text.c_str(), value))
                    property->SetData(value, 0, nullptr, nullptr);
            }
            break;
        case 4:
            if (property)
            {
                const std::string text = in.Text(3000);
                if (property->GetPropertyType() == ePropertyString) property->SetString(text.c_str());
                property->SetDouble(static_cast<double>(in.Int64()));
            }
            break;
        default:
            if (property && in.Bool())
                object->PropertyDestroy(property);
            break;
        }
        for (int i = 0; i < object->GetPropertyCount(); ++i)
        {
            YProperty* p = object->GetProperty(i);
            p->AsString();
            p->AsDouble();
            p->GetValueAsString(in.Int(-1, 3));
            FUZZ_CHECK(object->FindPropertyByName(p->GetPropertyName()) != nullptr);
        }
    }
    object->Destroy(0);
    return 0;
}

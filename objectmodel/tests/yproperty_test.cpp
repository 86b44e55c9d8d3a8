// Properties and typed properties: defaults, conversions, text forms, notifications around values,
// names and limits, accessors on the owner, enumeration texts, references, world ids.
#include "objectmodel/yproperty.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/ymemory.h"
#include "foundation/ystringlist.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yworld.h"

using namespace ryxsdk_600;

namespace
{

// A null name becomes visible text here, because building a std::string from a null pointer is
// undefined behaviour. A notification without a name can then be compared like the rest of the
// log.
std::string CallbackText(const char* s)
{
    return s ? s : "(null)";
}

// The value behind a notification datum, read as the property's type.
std::string Datum(YPlug* plug, void* data)
{
    // A missing datum reads "-". The entry after a write shows this, since it carries the new
    // value alone, as in "21 2.500000 -".
    if (!data) return "-";
    if (!plug || !plug->Is(YProperty::ClassId)) return "?";
    // The property's type decides how the untyped pointer is read, so it has to match what the
    // pointer refers to. Types other than double and int log "*" without touching the data.
    switch (static_cast<YProperty*>(plug)->GetPropertyType())
    {
    case ePropertyDouble:
        // std::to_string prints six decimals, so 2.5 is logged as "2.500000". The expected logs
        // below depend on that form.
        return std::to_string(*static_cast<double*>(data));
    case ePropertyInt:
        return std::to_string(*static_cast<int*>(data));
    default:
        return "*";
    }
}

// An owner that logs what its properties tell it and can refuse renames. It also offers accessors
// for built-in properties.
class Owner : public YObject
{
public:
    // Renames are logged with both of their texts, other actions as a bare number and only when
    // they concern another plug than this owner. What happens to the owner itself, apart from its
    // name, therefore leaves no entry.
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override
    {
        // The data pointers are read as text for these two actions alone. For other actions they
        // may point at something else, so they are not logged.
        if (action == yNameChanging || action == yNameChanged)
            log.push_back(std::to_string(action) + " " + CallbackText(static_cast<char*>(data1)) + "|" +
                          CallbackText(static_cast<char*>(data2)));
        else if (plug != this)
            log.push_back(std::to_string(action));
        // The refusal comes after the logging, so a refused rename still leaves its "27" entry
        // while the "28" entry is absent. Returning 0 here also skips the base class.
        if (action == yNameChanging && refuseRenames) return 0;
        return YObject::PlugStateNotify(callstack, action, plug, data1, data2, value);
    }
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        // The first datum is the value being written and the second the one held before. A write
        // of 2.5 over 0 gives "20 2.500000 0.000000".
        log.push_back(std::to_string(action) + " " + Datum(plug, data1) + " " + Datum(plug, data2));
        return YObject::PlugDataNotify(callstack, action, plug, data1, data2, value);
    }
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char* text) override
    {
        // The count is taken at the moment of the event, which tells whether the property is
        // already in the list. Adding the first one logs count 0 with event 8 and count 1 with
        // event 11.
        log.push_back("list " + std::to_string(int(event)) + (dynamic ? " dynamic" : "") + " count " +
                      std::to_string(GetPropertyCount()));
        return true;
    }

    double GetSeven() { return 7; }
    void TakeDouble(double v) { taken.push_back(v); }
    // The fourth component is 9, not the usual 1, so that a read which copied it through would be
    // noticed.
    YgeTVector GetVector() { return YgeTVector{4, 5, 6, 9}; }
    // Only the value 1 has a text. Null for the others lets the tests tell a nameless value from a
    // named one.
    const char* NameOfValue(int v) { return v == 1 ? "One" : nullptr; }

    std::vector<std::string> log;
    std::vector<double> taken;
    bool refuseRenames = false;
};

// A plug listening on an owner.
class PlugListener : public YPlug
{
public:
    int PlugDataNotify(YPlugCallstack*, yPlugAction action, YPlug*, void*, void*, int) override
    {
        // Keeping just the action numbers is enough to compare the order of calls with the owner's
        // log, whose entries already check the values.
        calls.push_back(action);
        return 1;
    }
    std::vector<int> calls;
};

// Creates constructed owners and properties on them. Tests do not delete what Make returns: those
// properties sit in their owner's list and go when the owner is destroyed in TearDown.
class Properties : public ::testing::Test
{
protected:
    void SetUp() override { owner = MakeOwner(); }
    void TearDown() override
    {
        // The test body has returned by now, so properties declared as locals there are already
        // gone when their owner is destroyed.
        for (Owner* o : owners)
            o->Destroy(0);
    }
    Owner* MakeOwner()
    {
        auto* o = new Owner;
        // The object is constructed before anything is attached to it, and it is recorded in
        // owners so that TearDown finds it. A test that needs a second, separate log calls this
        // for another owner.
        o->Construct(nullptr);
        owners.push_back(o);
        return o;
    }
    template <class T> YPropertyTemplate<T>* Make(const char* name, Owner* on = nullptr, bool user = false)
    {
        // The nulls stand for no data type and no referenced property, and the 0 for no property
        // flags. The property type then follows from T, so Make<double> gives ePropertyDouble.
        return new YPropertyTemplate<T>(on ? on : owner, name, nullptr, user, nullptr, 0);
    }

    Owner* owner = nullptr;
    std::vector<Owner*> owners;
};

} // namespace

// A property built without name, type or owner still answers every call made here. Conversions
// fall back to "?" and 0, and a write is turned down with false.
TEST(PropertyBase, AFreshPropertyAndItsClass)
{
    YProperty p;
    EXPECT_EQ(p.GetPropertyType(), ePropertyUnknown);
    EXPECT_STREQ(p.GetPropertyTypeName(), "unknown");
    EXPECT_EQ(p.GetPropertyMin(), 0.0);
    // The preset range of 0 to 100 matters elsewhere too: setting exactly these limits on a new
    // property counts as no change and is not announced.
    EXPECT_EQ(p.GetPropertyMax(), 100.0);
    EXPECT_STREQ(p.GetPropertyName(), "");
    EXPECT_EQ(p.GetPropertyLabel(), nullptr);
    EXPECT_EQ(p.GetPropertyInfo()->mFlags, 0u);
    EXPECT_EQ(p.GetPropertyFlag(), 0u);
    EXPECT_EQ(p.GetPropertyInfo()->mPropertyId, -1);
    EXPECT_EQ(p.GetPropertyDataType(), nullptr);
    EXPECT_EQ(p.GetOwnerObject(), nullptr);
    EXPECT_EQ(p.AsString(), "?");
    EXPECT_EQ(p.AsInteger(), 0);
    EXPECT_FALSE(p.SetDouble(1.0));

    EXPECT_GT(YProperty::ClassId, 2);
    EXPECT_EQ(p.GetClassId(), YProperty::ClassId);
    EXPECT_STREQ(p.GetClassIdName(), "YProperty");
    EXPECT_EQ(YPlug_GetClassId("YProperty"), YProperty::ClassId);
    EXPECT_TRUE(p.Is(YProperty::ClassId));
    EXPECT_TRUE(p.Is(YPlug::ClassId));
    EXPECT_FALSE(p.Is(YObject::ClassId));
    YPlug plain;
    // Being a class of its own does not give a property its own group; it shares the group id of a
    // plain plug.
    EXPECT_EQ(p.GetClassGroupId(), plain.GetClassGroupId());
}

// A value of four bytes or less takes the word the property leaves free, so that the many small
// built-in properties of every object cost no more than a bare property; the owner, the flags, the
// list position and the value are each still their own.
TEST(PropertyBase, SmallValuesTakeThePropertysLastWord)
{
    EXPECT_EQ(sizeof(YPropertyTemplate<bool>), sizeof(YProperty));
    EXPECT_EQ(sizeof(YPropertyTemplate<int>), sizeof(YProperty));
    EXPECT_EQ(sizeof(YPropertyTemplate<float>), sizeof(YProperty));
    // Beyond a plain plug the property may take two pointers' worth of memory, which is 16 bytes
    // where a pointer has 8. Adding a member to it can break this and the three size checks above.
    EXPECT_EQ(sizeof(YProperty), sizeof(YPlug) + 2 * sizeof(void*));

    // Locals are destroyed in reverse order of declaration, so both properties go before the two
    // objects they are attached to. Keep the objects declared first.
    YObject owner;
    YObject other;
    YPropertyTemplate<int> first;
    YPropertyTemplate<bool> flag;
    first.SetPropertyInfo("First", &owner);
    flag.SetPropertyInfo("Flag", &owner);
    owner.PropertyAddToList(&first);
    owner.PropertyAddToList(&flag);
    // Every bit of the flags is set, and below the int gets -1, which has every bit set as well.
    // If two of these fields shared memory, one write would show up in the checks of the other.
    flag.SetPropertyFlag(0xFFFFFFFFu);
    flag.Set(true);
    first.Set(-1);
    EXPECT_EQ(flag.GetPropertyFlag(), 0xFFFFFFFFu);
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(flag.GetOwnerPlug(), &owner);
    // Removed by its list position, which the value must not have overwritten.
    owner.PropertyRemoveFromList(&flag);
    EXPECT_EQ(owner.GetPropertyCount(), 1);
    EXPECT_EQ(owner.GetProperty(0), &first);
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(first.Get(), -1);
    // Moving the property to a second object rewrites its owner, which lies close to the value and
    // the flags. Both have to come through the move unchanged.
    ASSERT_TRUE(other.ConnectOwnedPlug(&flag));
    EXPECT_EQ(flag.GetOwnerPlug(), &other);
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(flag.GetPropertyFlag(), 0xFFFFFFFFu);
    owner.PropertyRemoveFromList(&first);
}

TEST(PropertyBase, TypeNamesAreStoredExactly)
{
    // The index in this table is the numeric value of the type, so the order must follow
    // yPropertyType. A new type needs its name at the same place here, or the loop up to
    // kPropertyTypeCount reads past the end.
    const char* names[] = {"unknown",   "int",        "bool",      "float",        "double",
                           "charptr",   "enum",       "YTime",     "YString",      "object",
                           "event",     "stringlist", "Vector4D",  "Vector3D",     "ColorRGB",
                           "ColorRGBA", "Action",     "Reference", "VectorElement"};
    YProperty p;
    for (int type = 0; type < kPropertyTypeCount; type++)
    {
        p.SetPropertyType(yPropertyType(type));
        EXPECT_STREQ(p.GetPropertyTypeName(), names[type]);
        EXPECT_EQ(YProperty::GetPropertyTypeFromTypeName(names[type]), type);
    }
    // The lookup distinguishes case: "int" is a type name and "Int" is not. Text that matches no
    // name, like a null pointer, gives ePropertyUnknown, which is also the answer for "unknown"
    // itself.
    EXPECT_EQ(YProperty::GetPropertyTypeFromTypeName("Int"), ePropertyUnknown);
    EXPECT_EQ(YProperty::GetPropertyTypeFromTypeName("Trigger"), ePropertyUnknown);
    EXPECT_EQ(YProperty::GetPropertyTypeFromTypeName(nullptr), ePropertyUnknown);
    // Names sharing a first letter with others, prefixes of others, and letters no name starts with.
    for (const char* other : {"", "ColorRGBAx", "Vector", "Vector3", "e", "\xff", "Color RGB"})
        EXPECT_EQ(YProperty::GetPropertyTypeFromTypeName(other), ePropertyUnknown) << other;
}

TEST(PropertyBase, DataTypesAndPropertyTypes)
{
    struct Case
    {
        YDataType* dataType;
        yPropertyType type;
    };
    // Several data types share one property type: visibility, camera index, real and time warp all
    // become ePropertyDouble. The way back is therefore ambiguous, and the second table below
    // expects just one data type for each property type.
    const Case toType[] = {
        {nullptr, ePropertyUnknown},
        {YDataTypeAction::DataType, ePropertyAction},
        {YDataTypeBool::DataType, ePropertyBool},
        {YDataTypeInteger::DataType, ePropertyInt},
        {YDataTypeEnum::DataType, ePropertyEnum},
        {YDataTypeColor::DataType, ePropertyColorRGB},
        {YDataTypeColorAndAlpha::DataType, ePropertyColorRGBA},
        {YDataTypeVisibility::DataType, ePropertyDouble},
        {YDataTypeCameraIndex::DataType, ePropertyDouble},
        {YDataTypeReal::DataType, ePropertyDouble},
        {YDataTypeTime::DataType, ePropertyTime},
        {YDataTypeTimeWarp::DataType, ePropertyDouble},
        {YDataTypeLclTranslation::DataType, ePropertyVector3D},
        {YDataTypeColorHSB::DataType, ePropertyVector3D},
        {YDataTypeQuaternion::DataType, ePropertyVector4D},
        {YDataTypeMatrix::DataType, ePropertyUnknown},
        {YDataTypeMatrixRotation::DataType, ePropertyUnknown},
    };
    for (const Case& c : toType)
        EXPECT_EQ(DataTypeToPropertyType(c.dataType), c.type)
            << (c.dataType ? c.dataType->GetName() : "null");

    // The data type a property type implies when none is stored.
    const Case implied[] = {
        {YDataTypeNumber::DataType, ePropertyDouble},
        {YDataTypeTime::DataType, ePropertyTime},
        {YDataTypeVector4::DataType, ePropertyVector4D},
        {YDataTypeVector::DataType, ePropertyVector3D},
        {YDataTypeColor::DataType, ePropertyColorRGB},
        {YDataTypeColorAndAlpha::DataType, ePropertyColorRGBA},
        {nullptr, ePropertyInt},
        {nullptr, ePropertyFloat},
        {nullptr, ePropertyBool},
    };
    // One property serves all rows. No data type is stored on it until the loop is over, so each
    // answer is derived from the type set just before.
    YProperty p;
    for (const Case& c : implied)
    {
        p.SetPropertyType(c.type);
        EXPECT_EQ(p.GetPropertyDataType(), c.dataType) << c.type;
    }
    // A stored data type wins over the implied one. The type left by the loop is ePropertyBool,
    // which implies none, and still the stored one comes back.
    p.SetPropertyDataType(YDataTypeIntensity::DataType);
    EXPECT_EQ(p.GetPropertyDataType(), YDataTypeIntensity::DataType);
}

TEST_F(Properties, NumericConversionsTruncateAndSaturate)
{
    auto* i = Make<int>("i");
    auto* b = Make<bool>("b");
    auto* f = Make<float>("f");
    auto* d = Make<double>("d");
    auto* e = Make<int>("e");
    // The value stays an int in memory; only the type tag changes. The enumeration then has to
    // convert like an integer, so 5.5 becomes 5.
    e->SetPropertyType(ePropertyEnum);
    auto* a = Make<bool>("a");
    a->SetPropertyType(ePropertyAction);

    struct Case
    {
        YProperty* property;
        double input;
        bool ok;
        // What AsInteger answers after the write. Real properties are not converted: the double
        // holding 1e300 reads 0 here, not INT_MAX.
        int asInteger;
        double asDouble;
    };
    // A plain cast of NaN or of 3e10 to int is undefined in C++. The rows therefore fix the
    // results: 0 for NaN and the nearest int limit for values out of range.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For bools the input is truncated before it is compared with zero, so 0.4 gives false while
    // -7.0 gives true and reads back as 1. The float row expects double(0.1f), since 0.1 loses
    // precision when stored as a float and does not get it back.
    const Case cases[] = {
        {i, 2.9, true, 2, 2.0},
        {i, -2.9, true, -2, -2.0},
        {i, 3e10, true, INT_MAX, double(INT_MAX)},
        {i, -3e10, true, INT_MIN, double(INT_MIN)},
        {i, nan, true, 0, 0.0},
        {e, 5.5, true, 5, 5.0},
        {b, 0.4, true, 0, 0.0}, // truncated to 0 first
        {b, 1.0, true, 1, 1.0},
        {b, -7.0, true, 1, 1.0},
        {a, 2.0, true, 1, 1.0},
        {f, 0.1, true, 0, double(0.1f)},
        {f, 0.5, true, 0, 0.5},
        {d, 1e300, true, 0, 1e300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.property->GetPropertyName()) + " " + std::to_string(c.input));
        EXPECT_EQ(c.property->SetDouble(c.input), c.ok);
        EXPECT_EQ(c.property->AsInteger(), c.asInteger);
        EXPECT_EQ(c.property->AsDouble(), c.asDouble);
    }
    EXPECT_TRUE(i->SetInteger(-4));
    EXPECT_EQ(i->Get(), -4);
    EXPECT_TRUE(b->SetInteger(2));
    EXPECT_TRUE(b->Get());
    // Reals take no integers.
    EXPECT_FALSE(d->SetInteger(3));
    EXPECT_FALSE(f->SetInteger(3));
    // This is still the value from the last table row, which shows that the two refused integers
    // wrote nothing.
    EXPECT_EQ(d->Get(), 1e300);
}

TEST_F(Properties, TextForms)
{
    auto* i = Make<int>("i");
    i->Set(-42);
    auto* b = Make<bool>("b");
    b->Set(true);
    auto* f = Make<float>("f");
    f->Set(0.25f);
    auto* d = Make<double>("d");
    d->Set(-1.5);
    // The time keeps its initial value of zero. Its text is left out of the table because it
    // depends on the global time settings, and it is compared further down with what YTime formats
    // itself.
    auto* t = Make<YTime>("t");
    auto* s = Make<YString>("s");
    s->Set(YString("text"));
    auto* v = Make<YgeTVector>("v");
    v->Set(YgeTVector{1, 2.5, -3, 1});
    auto* rgb = Make<YgeRGBVector>("rgb");
    // The 7 must not reach the text. A three-component colour takes over the first three values,
    // and its own fourth stays at 1.
    rgb->Set(YgeRGBVector{1, 0, 0, 7});
    auto* rgba = Make<YgeRGBAVector>("rgba");
    rgba->Set(YgeRGBAVector{0.5, 0.25, 0, 0.75});
    auto* a = Make<bool>("a");
    a->SetPropertyType(ePropertyAction);
    // Neither this nor the reference below is given a value, so both hold null. The table expects
    // a fixed text for each: "Object!" and "?".
    auto* o = Make<YObject*>("o");
    auto* r = Make<YProperty*>("r");

    struct Case
    {
        YProperty* property;
        std::string text;
    };
    const Case cases[] = {
        {i, "-42"},
        {b, "True"},
        {a, "False"},
        {f, "0.250000"},
        {d, "-1.500000"},
        {s, "text"},
        {v, "{1.000000,2.500000,-3.000000}"},
        {rgb, "{1.000000,0.000000,0.000000,1.000000}"}, // the fourth is the preset 1
        {rgba, "{0.500000,0.250000,0.000000,0.750000}"},
        {o, "Object!"},
        {r, "?"},
    };
    for (const Case& c : cases)
    {
        YString text = c.property->AsString();
        EXPECT_TRUE(text.IsOK()) << c.property->GetPropertyName();
        EXPECT_EQ(std::string(text.ToChars()), c.text) << c.property->GetPropertyName();
    }

    char buffer[64];
    // A zero time is formatted here with the global mode and protocol, so the comparison holds
    // whatever these are set to.
    YTime().GetTimeString(buffer, 5, YTime::eModeGlobal, YTime::eProtocolGlobal);
    EXPECT_EQ(t->AsString(), buffer);

    Owner* named = MakeOwner();
    named->SetObjectName("Cube");
    o->Set(named);
    EXPECT_EQ(o->AsString(), named->GetObjectFullName());
    o->Set(nullptr);
    // The flag alone changes the text: with the same null value the property now reads
    // "ObjectList!" instead of "Object!".
    o->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eObjectList, true);
    EXPECT_EQ(o->AsString(), "ObjectList!");

    // Null texts and nameless enumeration values give the invalid string.
    auto* c = Make<char*>("c");
    EXPECT_FALSE(c->AsString().IsOK());
    auto* e = Make<int>("e");
    e->SetPropertyType(ePropertyEnum);
    // There is no list of texts yet, so the value 0 has no name. The result is the invalid string
    // and not the number as text.
    EXPECT_FALSE(e->AsString().IsOK());
    // The argument true creates the missing list. SetText splits at '~', so "Zero" gets index 0
    // and "One" index 1, and the value 1 reads "One".
    e->GetEnumStringList(true)->SetText("Zero~One");
    e->Set(1);
    EXPECT_EQ(e->AsString(), "One");

    // Huge components are written in full.
    v->Set(YgeTVector{-1e308, 1e308, 0, 1});
    // Two braces and two commas make 4. The first number has a sign, 309 digits and ".000000", 317
    // in all; the second has 316 and "0.000000" has 8. The sum is 645 characters, more than a
    // small fixed buffer such as the one above could hold.
    EXPECT_EQ(v->AsString().GetLen(), 2u + 2u + (1 + 309 + 7) + (309 + 7) + 8);
}

TEST_F(Properties, OnlyTextTypesTakeText)
{
    char text[] = "abc";
    auto* c = Make<char*>("c");
    EXPECT_TRUE(c->SetString(text));
    text[0] = 'x'; // the property keeps the caller's pointer
    EXPECT_EQ(c->AsString(), "xbc");
    // The same address comes back, so the text has to outlive the property's use of it. The caller
    // keeps ownership.
    EXPECT_EQ(c->Get(), text);

    auto* s = Make<YString>("s");
    EXPECT_TRUE(s->SetString(text));
    text[0] = 'y';
    // This property holds a copy of its own. It took "xbc", and the later change of the array to
    // "ybc" does not reach it.
    EXPECT_EQ(s->Get(), "xbc");

    auto* d = Make<double>("d");
    d->Set(4.0);
    owner->log.clear();
    // The refusal comes before any announcement: the value stays 4 and the owner hears nothing.
    // Clearing the log after the Set above keeps that write out of the check.
    EXPECT_FALSE(d->SetString("5"));
    EXPECT_EQ(d->Get(), 4.0);
    EXPECT_TRUE(owner->log.empty());
}

TEST_F(Properties, EveryWriteIsAnnouncedBeforeAndAfter)
{
    auto* d = Make<double>("d");
    EXPECT_EQ(d->Get(), 0.0);
    owner->log.clear();
    d->Set(2.5);
    // Action 20 comes before the value changes and carries the new and the old one; action 21
    // follows with the new one alone.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"20 2.500000 0.000000", "21 2.500000 -"}));
    EXPECT_EQ(d->Get(), 2.5);

    // Through the conversions, the assignment and to a listener of the owner.
    PlugListener listener;
    owner->RegisterNotify(&listener);
    owner->log.clear();
    d->SetDouble(1.0);
    *d = 3.0;
    // Each write reports the value left by the one before as its old value: 2.5 for the first and
    // 1.0 for the second.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"20 1.000000 2.500000", "21 1.000000 -",
                                                    "20 3.000000 1.000000", "21 3.000000 -"}));
    EXPECT_EQ(listener.calls, (std::vector<int>{20, 21, 20, 21}));
    // The listener is a local while the owner lives on until TearDown, so the registration is
    // undone here.
    owner->RemoveNotify(&listener);

    // Assigning one property to another notifies the target only.
    Owner* other = MakeOwner();
    // The source gets an owner of its own so that the two logs stay apart. An announcement made by
    // merely reading the source would then be seen.
    auto* source = Make<double>("source", other);
    source->Set(9.0);
    other->log.clear();
    owner->log.clear();
    *d = *source;
    EXPECT_EQ(d->Get(), 9.0);
    EXPECT_TRUE(other->log.empty());
    EXPECT_EQ(owner->log.size(), 2u);
}

TEST_F(Properties, DynamicPropertiesStartEmptyAndOwned)
{
    auto* d = Make<double>("Intensity", nullptr, true);
    auto* t = Make<YTime>("t");
    auto* s = Make<YString>("s");
    auto* v = Make<YgeTVector>("v");
    auto* rgba = Make<YgeRGBAVector>("rgba");
    EXPECT_EQ(d->Get(), 0.0);
    EXPECT_EQ(t->Get().Get(), 0);
    EXPECT_TRUE(s->Get().IsEmpty());
    YgeTVector zero = v->Get();
    EXPECT_EQ(zero.X, 0.0);
    EXPECT_EQ(zero.Z, 0.0);
    // A vector starts with a fourth component of 1, whereas the alpha of a colour, checked next,
    // starts at 0.
    EXPECT_EQ(zero.W, 1.0);
    EXPECT_EQ(rgba->Get().A, 0.0);

    EXPECT_TRUE(d->IsDynamic());
    EXPECT_TRUE(d->IsUserProperty());
    // Both properties are dynamic, but only the one made with the user argument set to true counts
    // as a user property.
    EXPECT_FALSE(t->IsUserProperty());
    EXPECT_TRUE(d->GetFlag(YPropertyInfo::eAllocatedName));
    EXPECT_EQ(d->GetPropertyType(), ePropertyDouble);
    EXPECT_EQ(v->GetPropertyType(), ePropertyVector3D);
    EXPECT_EQ(d->GetOwnerObject(), owner);
    // These are the five properties made above. The list keeps the order of creation, so the first
    // of them is found at index 0.
    ASSERT_EQ(owner->GetPropertyCount(), 5);
    EXPECT_EQ(owner->GetOwnedPlug(0), d);

    // Construction: the name is stored with its notifications, then the property is listed.
    Owner* fresh = MakeOwner();
    // The quote in the name is dropped when it is stored. The notifications still carry the given
    // text: as there is no old name yet, it appears twice in the first entry, and the second pairs
    // it with the stored "Cam1".
    auto* p = new YPropertyTemplate<int>(fresh, "Cam\"1", YDataTypeInteger::DataType, false, nullptr,
                                         ePropertyFlagNotStored);
    EXPECT_EQ(fresh->log, (std::vector<std::string>{"27 Cam\"1|Cam\"1", "28 Cam\"1|Cam1",
                                                    "list 8 dynamic count 0", "list 11 dynamic count 1"}));
    EXPECT_STREQ(p->GetPropertyName(), "Cam1");
    EXPECT_EQ(p->GetPropertyDataType(), YDataTypeInteger::DataType);
    EXPECT_EQ(p->GetPropertyFlag(), uint32_t(ePropertyFlagNotStored));

    // Destroying a dynamic property's entry destroys it (the sanitizer checks nothing leaks).
    EXPECT_EQ(fresh->PropertyIndexDestroy(0), 0);
    // The pointer p dangles from here on, so the outcome is checked through the owner's count.
    EXPECT_EQ(fresh->GetPropertyCount(), 0);
}

TEST_F(Properties, AccessorsOnTheOwner)
{
    // A getter answers every read; writes without a setter only reach the held value.
    YPropertyTemplate<double> seven;
    // A built-in property gets its name, owner and accessors through SetPropertyInfo. The getter
    // is a method of the owner and is called on it, so the owner must be of the class that has the
    // method.
    seven.SetPropertyInfo("Seven", owner, YPropertyGetter(&Owner::GetSeven));
    seven.Init(nullptr);
    EXPECT_EQ(seven.GetPropertyType(), ePropertyDouble);
    // The 3 goes into the held value, which no read reveals while the getter is there: both Get
    // and AsDouble answer 7.
    seven.Set(3.0);
    EXPECT_EQ(seven.Get(), 7.0);
    EXPECT_EQ(seven.AsDouble(), 7.0);
    EXPECT_FALSE(seven.IsDynamic());

    // A setter takes every write; reads give the held value, which writes leave alone.
    YPropertyTemplate<double> taker;
    taker.SetPropertyInfo("Taker", owner, nullptr, YPropertySetter(&Owner::TakeDouble));
    taker.Init(nullptr);
    owner->log.clear();
    taker.Set(4.5);
    EXPECT_EQ(owner->taken, std::vector<double>{4.5});
    EXPECT_EQ(taker.Get(), 0.0);
    // Writes that go to a setter are announced as well. The old value in the first entry is the
    // held one, which is still 0.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"20 4.500000 0.000000", "21 4.500000 -"}));

    // Assigning into a property with a setter: the owner gets it and the held value follows.
    seven.Set(0.0);
    // The held value of the source was just set to 0, yet 7 arrives, so the assignment reads
    // through the getter. It then calls the setter, and unlike Set it updates the held value too.
    taker = seven;
    EXPECT_EQ(owner->taken, (std::vector<double>{4.5, 7.0}));
    EXPECT_EQ(taker.Get(), 7.0);

    // Vectors move X, Y and Z only; the held fourth component stays 1.
    YPropertyTemplate<YgeTVector> vector;
    vector.SetPropertyInfo("V", owner, YPropertyGetter(&Owner::GetVector));
    YgeTVector read = vector.Get();
    EXPECT_EQ(read.X, 4.0);
    // The getter returned a fourth component of 9, but the result has 1.
    EXPECT_EQ(read.W, 1.0);
    auto* held = Make<YgeTVector>("held");
    held->Set(YgeTVector{1, 2, 3, 5});
    EXPECT_EQ(held->Get().W, 1.0);
    YgeTVector out{0, 0, 0, 8};
    held->GetData(&out, 0, nullptr, nullptr);
    EXPECT_EQ(out.Z, 3.0);
    // GetData writes three components into the caller's vector and leaves the fourth as it was,
    // here 8.
    EXPECT_EQ(out.W, 8.0);

    // Built-in properties are not owned by the owner's list.
    EXPECT_EQ(owner->GetPropertyCount(), 1);
}

TEST_F(Properties, RenamesAreAnnouncedAndMayBeRefused)
{
    auto* p = Make<double>("Old");
    owner->log.clear();
    EXPECT_TRUE(p->SetPropertyName("New\"Name", false));
    EXPECT_STREQ(p->GetPropertyName(), "NewName");
    // The first entry pairs the requested text with the old name, the second the requested text
    // with the name as stored. The quote is gone from the latter only.
    EXPECT_EQ(owner->log, (std::vector<std::string>{"27 New\"Name|Old", "28 New\"Name|NewName"}));

    owner->refuseRenames = true;
    owner->log.clear();
    // A refusal ends the rename between the two notifications: the result is false, the old name
    // stays and no "28" follows.
    EXPECT_FALSE(p->SetPropertyName("Other", false));
    EXPECT_STREQ(p->GetPropertyName(), "NewName");
    EXPECT_EQ(owner->log, (std::vector<std::string>{"27 Other|NewName"}));

    // Binding a borrowed name over an owned one releases the owned copy; the caller's text is
    // never freed.
    p->SetPropertyInfo("Literal", ePropertyDouble);
    // The owner still refuses renames at this point and the name has changed all the same, so
    // binding a name does not ask the owner.
    EXPECT_STREQ(p->GetPropertyName(), "Literal");
    // This flag marks a name the property has to free itself. It must be off for a literal.
    EXPECT_FALSE(p->GetFlag(YPropertyInfo::eAllocatedName));

    // Labels are copies; an empty one clears.
    std::string label = "Shown";
    p->SetPropertyLabel(label.c_str());
    label[0] = 'X';
    EXPECT_STREQ(p->GetPropertyLabel(), "Shown");
    p->SetPropertyLabel("");
    EXPECT_EQ(p->GetPropertyLabel(), nullptr);
}

TEST_F(Properties, ValidatedNamesAreUniqueWithinTheOwner)
{
    // Each name sets up a clash for a row below. "Intensity 1" forces the count on to 2, and "1"
    // is there for the empty name.
    for (const char* name : {"Intensity", "Intensity 1", "Light3", "Cam007", "1", "Big99"})
        Make<int>(name);
    auto* p = Make<int>("Self");

    struct Case
    {
        const char* given;
        const char* expected;
    };
    // A clashing name that ends in a number counts up from it; leading zeros are lost, so "Cam007"
    // gives "Cam8". Without a number a blank and a count are added. A name that is empty after
    // trimming gets just a number, and since "1" is taken it becomes "2".
    const Case cases[] = {
        {"Intensity", "Intensity 2"},
        {"Light3", "Light4"},
        {"Cam007", "Cam8"},
        {"  Pos  ", "Pos"},
        {"\tPos ", "\tPos"}, // only blanks are trimmed
        {"", "2"},
        {"   ", "2"},
        {"Self", "Self"}, // the property itself does not count
        {"Big99", "Big100"},
        {"Fresh", "Fresh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        // The argument true asks for validation. The call still succeeds when the name had to be
        // altered, so the stored name is compared as well.
        EXPECT_TRUE(p->SetPropertyName(c.given, true));
        EXPECT_STREQ(p->GetPropertyName(), c.expected);
        // The name is put back without validation, so that each row starts from the same set of
        // names.
        p->SetPropertyName("Self", false);
    }

    // Without an owner only the trimming applies.
    YProperty loose;
    YString name("  Intensity ");
    // The text is changed in place. "Intensity" exists on the fixture's owner, but this property
    // has none, so there is nothing to clash with.
    loose.ValidatePropertyName(name);
    EXPECT_EQ(name, "Intensity");
}

TEST_F(Properties, ValidatedNamesOfAnyLengthAndNumber)
{
    // Far beyond any fixed work area, with a clash so that a number is added.
    std::string longName(5000, 'n');
    Make<int>(longName.c_str());
    auto* p = Make<int>("p");
    EXPECT_TRUE(p->SetPropertyName(longName.c_str(), true));
    // The long name has no number at its end, so a blank and 1 are appended and the full 5000
    // characters are kept.
    EXPECT_EQ(std::string(p->GetPropertyName()), longName + " 1");

    // A number beyond every integer type still counts up.
    std::string big = "N" + std::string(30, '9');
    Make<int>(big.c_str());
    EXPECT_TRUE(p->SetPropertyName(big.c_str(), true));
    // Adding one to 30 nines carries through every digit and gives a 1 followed by 30 zeros. With
    // 31 digits the number fits no 64-bit integer, so the counting has to work on the digits.
    EXPECT_EQ(std::string(p->GetPropertyName()), "N1" + std::string(30, '0'));
}

TEST_F(Properties, LimitsAreStoredAndAnnouncedNeverApplied)
{
    auto* p = Make<double>("p");
    owner->log.clear();
    EXPECT_TRUE(p->SetPropertyMinMax(0.0, 100.0));
    // The limits given are the preset ones. The call succeeds, but without a change there is no
    // announcement.
    EXPECT_TRUE(owner->log.empty());
    EXPECT_TRUE(p->SetPropertyMinMax(0.0, 50.0));
    // One call that changes a limit makes one entry, although it sets both.
    EXPECT_EQ(owner->log, std::vector<std::string>{"31"});
    // A minimum above the maximum is accepted: 200 is stored while the maximum stays 50. Code that
    // uses the limits cannot rely on their order.
    EXPECT_TRUE(p->SetPropertyMin(200.0));
    EXPECT_EQ(p->GetPropertyMin(), 200.0);
    EXPECT_EQ(p->GetPropertyMax(), 50.0);
    EXPECT_TRUE(p->SetPropertyMax(50.0));
    // The second entry is from the new minimum. Setting the maximum to the 50 it already had added
    // none.
    EXPECT_EQ(owner->log.size(), 2u);
    p->Set(1000.0);
    EXPECT_EQ(p->Get(), 1000.0);
    owner->log.clear();
    p->NotifyEnumStringListChanged();
    // A changed list of texts is announced with the same action as changed limits, so a receiver
    // cannot tell them apart by the number.
    EXPECT_EQ(owner->log, std::vector<std::string>{"31"});
}

TEST_F(Properties, EnumerationTexts)
{
    // A built-in property names its values through its owner.
    YPropertyTemplate<int> builtIn;
    builtIn.SetPropertyInfo("Mode", owner);
    builtIn.SetPropertyType(ePropertyEnum);
    // The function is called on the property's owner, so it has to be a method of the owner's
    // actual class, here Owner.
    builtIn.GetPropertyInfo()->SetAsStringFunc(static_cast<YPropertyAsStringFunc>(&Owner::NameOfValue));
    EXPECT_STREQ(builtIn.GetValueAsString(1), "One");
    EXPECT_EQ(builtIn.GetValueAsString(2), nullptr);
    // With a text function in place no list is created, even though the argument asks for one.
    EXPECT_EQ(builtIn.GetEnumStringList(true), nullptr);
    builtIn.Set(1);
    EXPECT_EQ(builtIn.AsString(), "One");

    // A user property always answers from its list.
    auto* user = Make<int>("User", nullptr, true);
    user->SetPropertyType(ePropertyEnum);
    user->GetPropertyInfo()->SetAsStringFunc(static_cast<YPropertyAsStringFunc>(&Owner::NameOfValue));
    // The function would give "One" for this value. It is stored but not used for a user property,
    // and as no list exists yet the answer is null.
    EXPECT_EQ(user->GetValueAsString(1), nullptr);
    user->GetPropertyInfo()->SetAsStringFunc(nullptr);
    EXPECT_FALSE(user->GetFlag(YPropertyInfo::eAsStringFunc));
    // With false the call just looks and returns null when there is no list. With true, below, it
    // creates the list once and returns the same one afterwards.
    EXPECT_EQ(user->GetEnumStringList(false), nullptr);
    YStringList* list = user->GetEnumStringList(true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(user->GetEnumStringList(true), list);
    list->SetText("Off~On");
    EXPECT_STREQ(user->GetValueAsString(1), "On");
    EXPECT_EQ(user->GetValueAsString(2), nullptr);
    // Indexes past the end and below zero give null, so a value outside the list has no text.
    EXPECT_EQ(user->GetValueAsString(-1), nullptr);

    // A list made on a built-in property goes with it.
    YPropertyTemplate<int> other;
    other.GetEnumStringList(true)->Add("A");
}

TEST_F(Properties, ReferencesFollowTheirSource)
{
    Owner* light = MakeOwner();
    auto* intensity = Make<double>("Intensity", light);
    // The fifth argument is the property referred to. The reference is listed on one owner and its
    // source on the other, so the removal at the end has to reach across objects.
    auto* ref = new YPropertyTemplate<YProperty*>(owner, "Light.Intensity", nullptr, true, intensity, 0);
    EXPECT_TRUE(ref->IsReferenceProperty());
    EXPECT_EQ(ref->GetRefProperty(), intensity);
    EXPECT_EQ(intensity->GetRefProperty(), intensity); // any other type answers itself
    EXPECT_EQ(intensity->GetReferencePropertyCount(), 1);
    EXPECT_EQ(intensity->GetReferenceProperty(0), ref);
    EXPECT_EQ(intensity->GetReferenceProperty(1), nullptr);
    EXPECT_EQ(intensity->GetReferenceProperty(-1), nullptr);

    // A plain plug among the connections is not a reference.
    YPlug plain;
    intensity->ConnectDst(&plain);
    // The plain plug is connected like a reference would be, but the count covers reference
    // properties only and stays at 1.
    EXPECT_EQ(intensity->GetReferencePropertyCount(), 1);
    intensity->DisconnectDst(&plain);

    auto* dangling = Make<YProperty*>("Dangling");
    EXPECT_EQ(dangling->GetRefProperty(), nullptr);

    // The referenced property's removal takes its references with it.
    const int before = owner->GetPropertyCount();
    // Index 0 of the light is the intensity. Both that pointer and the reference dangle after this
    // call, so the checks use the owner's count and a search by name.
    light->PropertyIndexDestroy(0);
    EXPECT_EQ(owner->GetPropertyCount(), before - 1);
    EXPECT_EQ(owner->FindPropertyByName("Light.Intensity"), nullptr);
}

TEST_F(Properties, CopyingValuesBetweenProperties)
{
    auto* i1 = Make<int>("i1");
    auto* i2 = Make<int>("i2");
    auto* d = Make<double>("d");
    auto* s1 = Make<YString>("s1");
    auto* s2 = Make<YString>("s2");
    i1->Set(5);
    d->Set(2.0);
    s1->Set(YString("copied"));

    EXPECT_FALSE(d->CopyPropertyValueFrom(i1)); // different types: nothing
    EXPECT_EQ(d->Get(), 2.0);
    owner->log.clear();
    // The result is false for a successful copy as well, so it cannot serve as a sign of success.
    // The value and the log show what happened.
    EXPECT_FALSE(i2->CopyPropertyValueFrom(i1)); // copied, and still false
    EXPECT_EQ(i2->Get(), 5);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"20 5 0", "21 5 -"}));
    // For these properties the call copies the plain value, too.
    EXPECT_FALSE(s2->CopyAnimationFrom(s1));
    EXPECT_EQ(s2->Get(), "copied");
    EXPECT_FALSE(i2->CopyPropertyValueFrom(nullptr));
    EXPECT_FALSE(i2->CopyPropertyValueFrom(i2));
}

TEST(PropertyEvent, ForwardsRegistrationsToItsSource)
{
    // Stands in for an event source and logs what reaches it: "+kind/mask" for a registration,
    // with "!" added if the object is null, and "-kind" for a removal.
    struct Source : IRegister
    {
        void* IQuery(uint32_t, int) override { return nullptr; }
        void Destroy(int) override {}
        bool Register(int kind, ICallback* object, YCallbackFnc, int mask) override
        {
            calls.push_back("+" + std::to_string(kind) + "/" + std::to_string(mask) + (object ? "" : "!"));
            return true;
        }
        bool Unregister(int kind, ICallback*, YCallbackFnc) override
        {
            calls.push_back("-" + std::to_string(kind));
            return true;
        }
        std::vector<std::string> calls;
    } source;
    struct Callback : ICallback
    {
        void* IQuery(uint32_t, int) override { return nullptr; }
        void Destroy(int) override {}
        void On(IRegister*, YEventBase*) {}
    } callback;

    YPropertyEvent event;
    event.Add(&callback, YCallbackOf(&Callback::On)); // no source yet: nothing
    event.Init(&source, 12, 0x55);
    event.Add(&callback, YCallbackOf(&Callback::On));
    event.Remove(&callback, YCallbackOf(&Callback::On));
    // The mask 0x55 is 85 in decimal. The first Add, made before Init, has no entry, so it was
    // dropped and not held back until a source was set.
    EXPECT_EQ(source.calls, (std::vector<std::string>{"+12/85", "-12"}));
}

namespace
{
// Adds a world to the fixture. The memory pools come up before the first owner is created and go
// down after the last object and the world are destroyed; both functions have to keep that
// nesting.
class PropertyWorld : public Properties
{
protected:
    void SetUp() override
    {
        YMemoryReusePool::InitAll();
        Properties::SetUp();
        world = YWorld::Create();
        ASSERT_NE(world, nullptr);
    }
    void TearDown() override
    {
        // Owners are destroyed while the world still exists, and the pools go last. This is the
        // reverse of the order in SetUp.
        Properties::TearDown();
        YWorld::Destroy(world);
        YMemoryReusePool::DestroyAll();
    }
    YWorld* world = nullptr;
};
} // namespace

TEST_F(PropertyWorld, FlaggedPropertiesTakeIdsWithTheirObject)
{
    auto* a = Make<double>("a");
    auto* b = Make<double>("b");
    auto* c = Make<double>("c");
    a->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);
    c->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eWorld, true);

    // Registering the object walks its properties in list order. The flag must be set before this
    // call: a and c get 0 and 1, while b is skipped and keeps -1.
    ASSERT_GE(world->RegisterObject(owner), 0);
    EXPECT_EQ(a->GetPropertyInfo()->mPropertyId, 0);
    EXPECT_EQ(b->GetPropertyInfo()->mPropertyId, -1);
    EXPECT_EQ(c->GetPropertyInfo()->mPropertyId, 1);
    EXPECT_EQ(world->GetPropertyFromId(1), c);
    // Registering again keeps the id.
    EXPECT_EQ(world->RegisterProperty(c), 1);

    world->UnregisterObject(owner);
    EXPECT_EQ(a->GetPropertyInfo()->mPropertyId, -1);
    EXPECT_EQ(c->GetPropertyInfo()->mPropertyId, -1);
    EXPECT_EQ(world->GetPropertyFromId(0), nullptr);
    // The flag matters when a whole object is registered, not here: b has none and still gets an
    // id. It is 0, the one a gave back.
    EXPECT_EQ(world->RegisterProperty(b), 0);
    world->UnregisterProperty(b);
}

TEST_F(PropertyWorld, IdsBeyondSixteenBitsAreNotHandedOut)
{
    // Fill every id a property can record.
    auto* filler = Make<double>("filler");
    // The loop takes the ids 0 to 32767. RegisterPropertyId hands the same property a new id at
    // each call, whereas RegisterProperty returns the one already recorded.
    for (int i = 0; i <= INT16_MAX; i++)
        ASSERT_EQ(world->RegisterPropertyId(filler), i);
    auto* p = Make<double>("p");
    // The next id would be 32768, which the 16-bit field of the property cannot hold. The call
    // gives -1 and leaves the property as it was.
    EXPECT_EQ(world->RegisterProperty(p), -1);
    EXPECT_EQ(p->GetPropertyInfo()->mPropertyId, -1);
    EXPECT_EQ(world->GetPropertyFromId(INT16_MAX + 1), nullptr);
    // The id refused is free again, not lost.
    EXPECT_EQ(world->RegisterPropertyId(filler), INT16_MAX + 1);
}

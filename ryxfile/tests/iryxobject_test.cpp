// IRyxObject: interfaces and flags, the name registry, property lists in both layouts and both
// encodings, listeners that destroy what is being read, extraction recorded with the
// temporary-file manager and cleaned up through the event hub, the generic persistence of storable
// objects, and the persist and cleanup lists.
#include "ryxfile/iryxobject.h"
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryxobjectglobal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ystringlist.h"
#include "foundation/ytemporaryfilemanager.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yentity.h"
#include "objectmodel/yfileobjectevents.h"
#include "objectmodel/ylibrary.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yobjectset.h"
#include "objectmodel/yproperty.h"

using namespace ryxsdk_600;
using namespace ryxtest;
namespace fs = std::filesystem;

namespace
{
// An object whose owner hears its properties' value changes.
class Owner : public YObject
{
public:
    // The base class handles the notification first and its answer is kept in a local. The
    // listener runs last because it may destroy the property or this owner, and after it only the
    // local is used. The cast to YProperty happens only for yPropertyDataChanged, the action the
    // listeners wait for.
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        const int result = YObject::PlugDataNotify(callstack, action, plug, data1, data2, value);
        if (action == yPropertyDataChanged && onChanged) onChanged(static_cast<YProperty*>(plug));
        return result;
    }
    std::function<void(YProperty*)> onChanged;
};

// A storable object: stores and retrieves its "Value"; the test steers what a retrieve does.
class Storable : public YObject, public IRyxStorable
{
public:
    // Answers the storable interface itself and leaves the rest to YObject. The result is a void
    // pointer, so the caller must cast it back to exactly IRyxStorable. Returning plain this would
    // give the address of another base and break the virtual calls.
    void* IQuery(uint32_t interfaceId, int param) override
    {
        if (interfaceId == IID_IRyxStorable) return static_cast<IRyxStorable*>(this);
        return YObject::IQuery(interfaceId, param);
    }
    // Both bases lead to IYObject, so this one override serves a call through either side and ends
    // in YObject's destruction.
    void Destroy(int param) override { YObject::Destroy(param); }
    const char* GetStorableName() override { return storableName.c_str(); }
    const char* GetStorableTypeName() override { return "Thing"; }
    const char* GetStorableSubType() override { return "Other"; }
    // Records the stage and writes one field, "Value". Retrieve reads the same name, so the two
    // must change together. The list of stages lets a test check both how often and for which
    // purpose the file object called.
    bool Store(IRyxObject* file, int stage) override
    {
        stages.push_back(stage);
        file->FieldWriteBegin("Value");
        file->FieldWriteI(value);
        file->FieldWriteEnd();
        return true;
    }
    bool Retrieve(IRyxObject* file, int stage) override
    {
        stages.push_back(stage);
        // With the switch set, the file that is calling this method is destroyed under it. The
        // method must then return without another use of file. It answers true so that the new
        // object counts as retrieved and is handed on, not destroyed.
        if (destroyOnRetrieve) destroyOnRetrieve->Destroy(0);
        if (destroyOnRetrieve) return true;
        // The default of -1 differs from the initial 0, so a block without a "Value" field can be
        // told from an object that was not retrieved at all.
        value = file->FieldReadI("Value", -1);
        return !failRetrieve;
    }

    std::string storableName = "stored";
    int value = 0;
    std::vector<int> stages;
    // The switches are static because the class factory makes the objects inside the read: a test
    // has no instance to set up beforehand. They outlive a test, which is why SetUp puts them
    // back.
    static inline bool failRetrieve = false;
    static inline IRyxObject* destroyOnRetrieve = nullptr;
};

// The factory function registered for storable groups. It gives the object the name passed in, and
// the caller owns the result. It does not enter the object in the fixture's list, so a test that
// gets one passes it to Keep.
IYObject* MakeStorable(IYObject*, const char* objectName, void*)
{
    auto* made = new Storable;
    made->Construct(nullptr);
    made->SetObjectName(objectName);
    // Storable holds two IYObject bases, one through YObject and one through IRyxStorable. The
    // cast chooses the YObject one, the same that a YObject pointer converts to, so pointers
    // compare equal in the tests.
    return static_cast<YObject*>(made);
}

// Gives each test a temporary folder, a running plug system and a list of handles to what it made.
// Write and Open go through real files, so what a test reads has passed through the writer, the
// disk and the parser.
class RyxObjectTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        YPlug_Init();
        Storable::failRetrieve = false;
        Storable::destroyOnRetrieve = nullptr;
    }
    void TearDown() override
    {
        // Objects go in the reverse order of their making. A handle whose object a test has
        // already destroyed gives null and is passed over, so tests may destroy freely.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
        // The handles are dropped before YPlug_Terminate, so none of them is left to refer to a
        // plug after the plug system has ended.
        m_made.clear();
        YPlug_Terminate();
        TempFolderTest::TearDown();
    }

    // Makes an object of type T, constructs and names it, and puts a handle to it on the list for
    // TearDown. The name need not be unique: loops in the tests make a new "Source" or "Target"
    // each time around.
    template <class T = Owner> T* Make(const char* name)
    {
        T* object = new T;
        object->Construct(nullptr);
        object->SetObjectName(name);
        m_made.emplace_back(object);
        return object;
    }
    // Takes over an object that a read made through the factory. The query gives the YObject side
    // as a void pointer, which is cast back to that same type before the handle is made.
    void Keep(IYObject* object)
    {
        if (YObject* made = static_cast<YObject*>(IQUERYFNC(object, IID_YObject, 0))) m_made.emplace_back(made);
    }

    // Writes path through an IRyxObject (creation time fixed), as version 6 or 5.
    void Write(const std::string& path, bool binary, bool version5, const std::function<void(IRyxObject&)>& write)
    {
        IRyxObject* file = YRyxObjectCreate();
        ASSERT_NE(file, nullptr);
        // The creation time is part of the header. With the clock's time in it, two runs would
        // write different bytes and the comparison with the fixtures would fail.
        file->SetCreationTimeFields(FixedTime());
        // The flag chooses the layout of the property list, while the version in the header info
        // describes the file. Both are set from version5 so that they agree: 5800 goes with
        // "Properties" and 6000 with "Properties60".
        file->SetIsBeforeVersion6(version5);
        YRyxFileHeaderInfo info;
        info.mFileVersion = version5 ? 5800 : 6000;
        ASSERT_TRUE(file->ProjectCreateDirect(path.c_str(), binary, false, &info));
        write(*file);
        EXPECT_TRUE(file->ProjectClose()) << file->GetLastErrorString();
        file->Destroy(0);
    }
    // Opens path on a new IRyxObject (the caller destroys it).
    IRyxObject* Open(const std::string& path, bool version5 = false)
    {
        IRyxObject* file = YRyxObjectCreate();
        // The reader is told the layout in the same way as the writer. A test that wrote with
        // version5 set must open with it set too.
        file->SetIsBeforeVersion6(version5);
        // An EXPECT and not an ASSERT, since the ASSERT macros return without a value and cannot
        // stand in a function that returns one. The caller gets the file object in either case.
        EXPECT_TRUE(file->ProjectOpen(path.c_str(), false, true, nullptr)) << file->GetLastErrorString();
        return file;
    }

    static YProperty* Add(YObject* object, const char* name, yPropertyType type, YDataType* dataType = nullptr,
                          bool animatable = false, bool user = false)
    {
        YProperty* property = object->CreatePropertyFromType(name, type, dataType, animatable, user, nullptr);
        EXPECT_NE(property, nullptr) << name;
        return property;
    }
    // The values as texts, which lets one comparison serve numbers, vectors, times and strings.
    // The key is the name, so of two properties with one name on an object only the later shows.
    static std::map<std::string, std::string> Values(YObject* object)
    {
        std::map<std::string, std::string> values;
        for (int i = 0; i < object->GetPropertyCount(); ++i)
            values[object->GetProperty(i)->GetPropertyName()] = object->GetProperty(i)->AsString().ToChars();
        return values;
    }
    // A snapshot of pointers in the object's own order. Properties added later are not in it, and
    // it does not keep a destroyed one alive. Several tests depend on its order, because a read
    // prefers the first listed property of a name.
    static YArrayTemplate<YProperty*> List(YObject* object)
    {
        YArrayTemplate<YProperty*> list;
        for (int i = 0; i < object->GetPropertyCount(); ++i)
            list.Add(object->GetProperty(i));
        return list;
    }

    // Handles and not pointers: an object destroyed by a test leaves an empty handle here in place
    // of a dangling address.
    std::vector<HdlYPlug> m_made;
};

TEST_F(RyxObjectTest, InterfacesAndFlags)
{
    IRyxObject* file = YRyxObjectCreate();
    // The results are void pointers, so each is compared with the file object converted to the
    // base the interface stands for. Comparing with file itself could fail, because a class with
    // several bases has several addresses.
    EXPECT_EQ(file->IQuery(IID_IYObject, 0), static_cast<ICallback*>(file));
    EXPECT_EQ(static_cast<IRyxObject*>(static_cast<ICallback*>(file->IQuery(IID_IRyxObject, 0))), file);
    EXPECT_EQ(file->IQuery(IID_IVTObjectHolder, 0), static_cast<IVTObjectHolder*>(file));
    EXPECT_EQ(file->IQuery(IID_IRyxStorable, 0), nullptr);
    EXPECT_NE(file->GetVTHolder(), nullptr);
    // The range goes one step past either end of the valid types. For -1 and 4 the set must be
    // ignored and the get give false, while 0 to 3 keep what was set.
    for (int type = -1; type <= 4; ++type)
    {
        file->SetSkipEmbedWarningMessage(type, true);
        EXPECT_EQ(file->GetSkipEmbedWarningMessage(type), type >= 0 && type <= 3) << type;
    }
    EXPECT_FALSE(file->IsBeforeVersion6() || file->GetConvertImageToTiff() || file->GetIsSaveAs());
    file->SetConvertImageToTiff(true);
    file->SetIsSaveAs(true);
    EXPECT_TRUE(file->GetConvertImageToTiff() && file->GetIsSaveAs());
    file->Destroy(0);
}

TEST_F(RyxObjectTest, NameRegistry)
{
    IRyxObject* file = YRyxObjectCreate();
    Owner* cube = Make("Cube");
    Owner* other = Make("Other");
    // "&abc&" is five characters long and follows a "::", so it is cut and the key is
    // "Model::Cube". A marked name gets no second entry for the label, hence the count of 1 below.
    file->ObjectRegister("Model::Cube&abc&", cube);
    EXPECT_EQ(file->ObjectFetch("Model::Cube"), cube);
    EXPECT_EQ(file->ObjectFetch("Model::Cube&xyz&"), cube) << "fetched without the mark";
    EXPECT_EQ(file->ObjectFetch("model::cube"), nullptr) << "keys keep their case";
    EXPECT_EQ(file->ObjectFetch("Cube"), nullptr) << "no label for a marked name";
    EXPECT_EQ(file->ObjectGetRegisteredCount(), 1);

    // A name with "::" and no mark is registered under the object's label name too.
    file->ObjectRegister("Model::Other", other);
    EXPECT_EQ(file->ObjectFetch("Other"), other);
    EXPECT_EQ(file->ObjectFetch("Model::Other"), other);
    file->ObjectRegister("Plain&abc&", other); // no "::": the name as it is
    EXPECT_EQ(file->ObjectFetch("Plain&abc&"), other);
    EXPECT_EQ(file->ObjectFetch("Plain"), nullptr);
    file->ObjectRegister("Model::Cube&ab&", cube); // a four-character mark is no mark
    EXPECT_EQ(file->ObjectFetch("Model::Cube&ab&"), cube);

    // Duplicate keys are kept; one unregistration takes one.
    file->ObjectRegister("Model::Twin", cube);
    // A second object under a name already taken. The entry is added beside the first and does not
    // replace it.
    file->ObjectRegister("Model::Twin", other);
    // The count is taken here and compared by difference, so the check does not depend on how many
    // label entries the registrations above have added.
    const int before = file->ObjectGetRegisteredCount();
    file->ObjectNameUnregister("Model::Twin");
    EXPECT_EQ(file->ObjectGetRegisteredCount(), before - 1);
    EXPECT_NE(file->ObjectFetch("Model::Twin"), nullptr);
    // Unregistering cuts the mark just as fetching does. "&zzz&" therefore removes the entry that
    // was made with "&abc&": the text between the signs plays no part in the key.
    file->ObjectNameUnregister("Model::Cube&zzz&");
    EXPECT_EQ(file->ObjectFetch("Model::Cube"), nullptr);

    // Every entry of an object goes.
    file->ObjectUnregister(other);
    // These are the names that led to this object alone. "Model::Twin" is left out because the
    // single unregistration above may have taken either of its two entries.
    for (const char* name : {"Other", "Model::Other", "Plain&abc&"})
        EXPECT_EQ(file->ObjectFetch(name), nullptr) << name;
    file->Destroy(0);
}

TEST_F(RyxObjectTest, ARegistrySetAsideForANestedDocumentComesBack)
{
    IRyxObject* file = YRyxObjectCreate();
    Owner* outer = Make("Outer");
    Owner* inner = Make("Inner");
    file->RestoreObjectRegistry(); // nothing set aside: nothing happens
    file->ObjectRegister("Model::Outer", outer);
    file->SetAsideObjectRegistry();
    EXPECT_EQ(file->ObjectGetRegisteredCount(), 0);
    EXPECT_EQ(file->ObjectFetch("Model::Outer"), nullptr);
    // The same name as in the outer document, now for another object. Since the outer registry is
    // set aside, the two do not become duplicates of each other.
    file->ObjectRegister("Model::Outer", inner);
    // A second level. The registries set aside form a stack, so the first restore below brings
    // back the one with inner and the second the one with outer.
    file->SetAsideObjectRegistry();
    file->ObjectRegister("Model::Deepest", inner);
    file->RestoreObjectRegistry();
    EXPECT_EQ(file->ObjectFetch("Model::Outer"), inner);
    EXPECT_EQ(file->ObjectFetch("Model::Deepest"), nullptr);
    file->RestoreObjectRegistry();
    EXPECT_EQ(file->ObjectFetch("Model::Outer"), outer);
    EXPECT_EQ(file->ObjectGetRegisteredCount(), 2) << "the name and its label";
    file->SetAsideObjectRegistry();
    file->Destroy(0); // with a registry still set aside
}

TEST_F(RyxObjectTest, AnAnimatedUserNumberRoundTripsWithFlagsAndLimits)
{
    for (bool binary : {true, false})
    {
        Owner* source = Make("Source");
        YProperty* weight = Add(source, "Weight", ePropertyDouble, YDataTypeNumber::DataType, true, true);
        weight->SetDouble(2.5);
        weight->SetPropertyMinMax(0.0, 10.0);
        // Animatable is a property's ability, fixed when it is made, while animated is a state set
        // later. The record carries them apart, as "A" and "+".
        weight->ModifyPropertyFlag(ePropertyFlagAnimated, true);
        YArrayTemplate<YProperty*> list = List(source);
        Write(Path("props.ryx"), binary, false, [&](IRyxObject& f) { f.FieldWritePropertiesList(list); });

        IRyxObject* file = Open(Path("props.ryx"));
        // Reads the record by hand to pin down its order: name, type name, flags, value, then the
        // two limits. The type is "Number", the name of the data type, because the property is
        // animatable. "A+U" says animatable, animated and user, and a remainder of 0 shows that
        // nothing follows the limits.
        ASSERT_TRUE(file->FieldReadBegin("Properties60"));
        ASSERT_TRUE(file->FieldReadBlockBegin());
        ASSERT_TRUE(file->FieldReadBegin("Property"));
        EXPECT_STREQ(file->FieldReadC(), "Weight");
        EXPECT_STREQ(file->FieldReadC(), "Number");
        EXPECT_STREQ(file->FieldReadC(), "A+U");
        EXPECT_EQ(file->FieldReadD(), 2.5);
        EXPECT_EQ(file->FieldReadD(), 0.0);
        EXPECT_EQ(file->FieldReadD(), 10.0);
        EXPECT_EQ(file->FieldReadGetRemain(), 0);
        file->Destroy(0);

        // Read into an object that lacks it: made with the same flags, value and limits.
        Owner* target = Make("Target");
        // With an empty list the record finds no property, so all that is checked on the target
        // must have come from the record itself.
        YArrayTemplate<YProperty*> none;
        file = Open(Path("props.ryx"));
        EXPECT_TRUE(file->FieldReadPropertiesList(none, target));
        file->Destroy(0);
        YProperty* read = target->FindPropertyByName("Weight");
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsAnimatable() && read->IsAnimated() && read->IsUserProperty()) << binary;
        // A property made for a record is marked temporary unless its flags have "U". Here they
        // do.
        EXPECT_FALSE(read->IsTemporary());
        EXPECT_EQ(read->GetPropertyDataType(), YDataTypeNumber::DataType);
        EXPECT_EQ(read->AsDouble(), 2.5);
        EXPECT_EQ(read->GetPropertyMin(), 0.0);
        EXPECT_EQ(read->GetPropertyMax(), 10.0);
    }
}

// Properties of every stored kind, with values (or left at their defaults).
void AddEveryKind(YObject* object, bool withValues)
{
    // The properties are made in either case and only the setting of values depends on withValues.
    // Source and target thus have the same names and types, and a difference after a read can only
    // lie in the values.
    auto set = [&](YProperty* property, const std::function<void(YProperty*)>& value)
    {
        if (withValues) value(property);
    };
    set(object->CreatePropertyFromType("Int", ePropertyInt, nullptr, false, false, nullptr),
        [](YProperty* p) { p->SetInteger(-7); });
    set(object->CreatePropertyFromType("Bool", ePropertyBool, nullptr, false, false, nullptr),
        [](YProperty* p) { p->SetInteger(1); });
    set(object->CreatePropertyFromType("Double", ePropertyDouble, nullptr, false, false, nullptr),
        [](YProperty* p) { p->SetDouble(-1.25); });
    YProperty* enumeration =
        object->CreatePropertyFromType("Enum", ePropertyEnum, YDataTypeEnum::DataType, false, true, nullptr);
    // The texts are set even when values are not wanted, because the index 2 given below means "c"
    // only with the list "a~b~c" in place. The property is made as a user property, whose record
    // stores the texts as well.
    enumeration->GetEnumStringList(true)->SetText("a~b~c");
    set(enumeration, [](YProperty* p) { p->SetInteger(2); });
    set(object->CreatePropertyFromType("Time", ePropertyTime, nullptr, false, false, nullptr),
        [](YProperty* p)
        {
            YTime time(123456789);
            p->SetData(&time, 0, nullptr, nullptr);
        });
    set(object->CreatePropertyFromType("Text", ePropertyString, nullptr, false, false, nullptr),
        [](YProperty* p) { p->SetString("hello {world}, ~x~"); });
    set(object->CreatePropertyFromType("Vector", ePropertyVector3D, nullptr, false, false, nullptr),
        [](YProperty* p)
        {
            double v[4] = {1.5, -2, 3, 1};
            p->SetData(v, 0, nullptr, nullptr);
        });
    set(object->CreatePropertyFromType("Rgb", ePropertyColorRGB, nullptr, false, false, nullptr),
        [](YProperty* p)
        {
            double v[4] = {0.25, 0.5, 0.75, 1};
            p->SetData(v, 0, nullptr, nullptr);
        });
    set(object->CreatePropertyFromType("Rgba", ePropertyColorRGBA, nullptr, false, false, nullptr),
        [](YProperty* p)
        {
            double v[4] = {0.1, 0.2, 0.3, 0.4};
            p->SetData(v, 0, nullptr, nullptr);
        });
    // Four components: no factory type makes one, so a holder of four doubles is typed by hand.
    auto* v4 = new YPropertyTemplate<YgeRGBAVector>(object, "Vector4", nullptr, false, nullptr, 0);
    v4->SetPropertyType(ePropertyVector4D);
    set(v4, [](YProperty* p)
        {
            double v[4] = {4, 3, 2, 1};
            p->SetData(v, 0, nullptr, nullptr);
        });
    set(object->CreatePropertyFromType("Action", ePropertyAction, nullptr, false, false, nullptr),
        [](YProperty* p) { p->SetInteger(1); });
    set(object->CreatePropertyFromType("AnimColor", ePropertyColorRGB, YDataTypeColor::DataType, true, false,
                                       nullptr),
        [](YProperty* p)
        {
            double v[4] = {0.5, 0.25, 0.125, 1};
            p->SetData(v, 0, nullptr, nullptr);
        });
    set(object->CreatePropertyFromType("AnimInt", ePropertyInt, YDataTypeInteger::DataType, true, true, nullptr),
        [](YProperty* p) { p->SetInteger(42); });
}

TEST_F(RyxObjectTest, EveryKindRoundTripsInBothLayoutsAndEncodings)
{
    // Version 5 stores neither animatable properties nor actions in this block.
    const std::vector<std::string> notInVersion5 = {"Action", "AnimColor", "AnimInt"};
    // Four runs: each layout in each encoding. Every run makes new objects, so no value left by an
    // earlier run can hide one that was not read.
    for (bool version5 : {false, true})
        for (bool binary : {true, false})
        {
            const std::string where = std::string(version5 ? "v5" : "v6") + (binary ? " binary" : " ascii");
            Owner* source = Make("Source");
            AddEveryKind(source, true);
            YArrayTemplate<YProperty*> list = List(source);
            Write(Path("props.ryx"), binary, version5, [&](IRyxObject& f) { f.FieldWritePropertiesList(list); });

            Owner* target = Make("Target");
            AddEveryKind(target, false);
            // Taken before the read. Version 5 leaves some kinds out, and for those the target
            // must still have what it started with.
            const auto defaults = Values(target);
            YArrayTemplate<YProperty*> targetList = List(target);
            IRyxObject* file = Open(Path("props.ryx"), version5);
            EXPECT_TRUE(file->FieldReadPropertiesList(targetList, target));
            file->Destroy(0);

            const auto expected = Values(source);
            const auto read = Values(target);
            // The target is passed to the read, which may make missing properties on it. An
            // unchanged number shows that each record found its listed property and none was made
            // a second time.
            ASSERT_EQ(read.size(), expected.size()) << where << ": nothing made for listed properties";
            for (const auto& [name, value] : expected)
            {
                // For a kind that version 5 does not store, the expected value is the target's
                // default. "AnimInt" is 42 on the source, yet stays at its default after a version
                // 5 read and becomes 42 after a version 6 one.
                const bool kept = version5 && std::count(notInVersion5.begin(), notInVersion5.end(), name) > 0;
                EXPECT_EQ(read.at(name), kept ? defaults.at(name) : value) << where << " " << name;
            }
        }
}

TEST_F(RyxObjectTest, PropertyListsMatchTheirFixturesByteForByte)
{
    // Every kind, texts split at "::", long names and values, and a value the ASCII writer cleans.
    struct Case
    {
        bool version5;
        bool binary;
        const char* fixture;
    };
    const Case cases[] = {{false, true, "properties_v6.bin"},
                          {false, false, "properties_v6.txt"},
                          {true, true, "properties_v5.bin"},
                          {true, false, "properties_v5.txt"}};
    // Round trips would not notice a change made to writer and reader alike. Comparing the bytes
    // with stored files does, for each layout and encoding.
    for (const Case& c : cases)
    {
        Owner* source = Make("Source");
        AddEveryKind(source, true);
        // "Class::Name" is a value and "Model::Named" further down is a property name, so the
        // handling of "::" is covered both for a text value and for a name.
        Add(source, "Split", ePropertyString)->SetString("Class::Name");
        Add(source, "Long", ePropertyString)->SetString(std::string(700, 'x').c_str());
        Add(source, "Quoted", ePropertyString)->SetString("say \"hi\"\nthere");
        Add(source, "Model::Named", ePropertyDouble)->SetDouble(0.5);
        Add(source, "Limited", ePropertyDouble, YDataTypeNumber::DataType, true, true)->SetDouble(3.0);
        // A binary version 5 field name has at most 255 characters.
        if (!c.version5) Add(source, std::string(600, 'n').c_str(), ePropertyInt)->SetInteger(9);
        // The list is taken after the last Add. A property added below this line would not be
        // written. In version 6 the name is a text inside the "Property" record and not the name
        // of the field, which is why the 600-character one fits there.
        YArrayTemplate<YProperty*> list = List(source);
        Write(Path("props.ryx"), c.binary, c.version5, [&](IRyxObject& f) { f.FieldWritePropertiesList(list); });
        const Bytes written = ReadBytes(Path("props.ryx"));
        // With rewriting on, the new bytes are stored before the comparison, which then has
        // nothing to find. Such a run renews the fixtures and does not test them, so the changed
        // fixture files need a look of their own.
        if (RewriteFixtures()) WriteBytes(DataPath(c.fixture), written);
        EXPECT_EQ(written, ReadFixture(c.fixture)) << c.fixture;
    }
}

TEST_F(RyxObjectTest, MissingPropertiesAreMadeOnlyOnAGivenObject)
{
    Owner* source = Make("Source");
    AddEveryKind(source, true);
    // Carries the flag that keeps a property out of the list. It is checked by its absence on the
    // target, where any record of that name would have made it.
    Add(source, "Hidden", ePropertyDouble)->ModifyPropertyFlag(ePropertyFlagNotStored, true);
    YArrayTemplate<YProperty*> list = List(source);
    Write(Path("props.ryx"), true, false,
          [&](IRyxObject& f)
          {
              f.FieldWritePropertiesList(list);
              // A field behind the block. It can be read only if the property read leaves the
              // parser at the top level, just past the list, however many records it skipped.
              f.FieldWriteBegin("After");
              f.FieldWriteI(5);
              f.FieldWriteEnd();
          });

    // Without an object the records are skipped and the block is left as a whole.
    YArrayTemplate<YProperty*> none;
    IRyxObject* file = Open(Path("props.ryx"));
    EXPECT_TRUE(file->FieldReadPropertiesList(none, nullptr));
    EXPECT_EQ(file->FieldReadI("After", 0), 5);
    file->Destroy(0);

    // With one, each is made; those without U are marked temporary. The flagged one was never
    // written.
    Owner* target = Make("Target");
    // The file is opened anew since the first read has moved past the block. The empty list now
    // comes with an object, so each record may make its property.
    file = Open(Path("props.ryx"));
    EXPECT_TRUE(file->FieldReadPropertiesList(none, target));
    EXPECT_EQ(file->FieldReadI("After", 0), 5);
    file->Destroy(0);
    EXPECT_EQ(target->FindPropertyByName("Hidden"), nullptr);
    // The hand-typed four-component property has no factory type: it cannot be made.
    EXPECT_EQ(target->FindPropertyByName("Vector4"), nullptr);
    for (const char* name : {"Int", "Double", "Text", "Vector", "Rgb", "Rgba", "Time", "Action"})
    {
        YProperty* made = target->FindPropertyByName(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->IsTemporary()) << name;
        EXPECT_EQ(made->AsString(), source->FindPropertyByName(name)->AsString()) << name;
    }
    // A user property keeps its texts (or its limits).
    YProperty* enumeration = target->FindPropertyByName("Enum");
    EXPECT_FALSE(enumeration->IsTemporary());
    ASSERT_NE(enumeration->GetEnumStringList(false), nullptr);
    YString texts;
    enumeration->GetEnumStringList(false)->GetText(texts);
    EXPECT_STREQ(texts, "a~b~c");
    // The value is the index 2, shown through the list read from the record: "a~b~c" gives "c".
    // Without the texts the number alone could not be shown as "c".
    EXPECT_STREQ(enumeration->AsString(), "c");
    EXPECT_EQ(target->FindPropertyByName("AnimInt")->AsInteger(), 42);
    EXPECT_EQ(target->FindPropertyByName("AnimInt")->GetPropertyMax(), 100.0);
    EXPECT_TRUE(target->FindPropertyByName("AnimColor")->IsAnimatable());
}

// Records find their properties by name, not by place: the first property of a name in the list
// takes the records of that name, a property made for one record takes the later records of its
// name, and a list read after another on the same file object finds only its own properties.
TEST_F(RyxObjectTest, RecordsFindTheFirstPropertyOfTheirName)
{
    constexpr int kCount = 40;
    // Even numbers give short names such as "P0" and odd ones names of over forty characters. A
    // lookup that treats short and long texts differently is thus tested on both, in alternation.
    auto name = [](int i)
    { return (i % 2 == 0 ? "P" : "A property name longer than any short text ") + std::to_string(i); };
    Owner* first = Make("First");
    Owner* second = Make("Second");
    Owner* gainOne = Make("GainOne");
    Owner* gainTwo = Make("GainTwo");
    for (int i = 0; i < kCount; ++i)
    {
        Add(first, name(i).c_str(), ePropertyDouble)->SetDouble(i);
        // The second block has the same names with values 100 higher. If the second read used a
        // property or a lookup left from the first, the value would tell: 5 from the first block,
        // 105 from the second.
        Add(second, name(i).c_str(), ePropertyDouble)->SetDouble(100 + i);
    }
    // The two "Gain" properties sit on objects of their own, so that one block can hold two
    // records of one name with different values, 1 and then 2.
    Add(gainOne, "Gain", ePropertyDouble)->SetDouble(1);
    Add(gainTwo, "Gain", ePropertyDouble)->SetDouble(2);
    Write(Path("names.ryx"), true, false,
          [&](IRyxObject& f)
          {
              // The first block lists its records backwards; both end with two "Gain" records.
              YArrayTemplate<YProperty*> block;
              for (int i = kCount - 1; i >= 0; --i)
                  block.Add(first->FindPropertyByName(name(i).c_str()));
              block.Add(gainOne->FindPropertyByName("Gain"));
              block.Add(gainTwo->FindPropertyByName("Gain"));
              f.FieldWritePropertiesList(block);
              // Now in list order, after the backwards block. Both blocks are read through one
              // file object, so buffers kept between lists meet a different order the second time.
              block = List(second);
              block.Add(gainOne->FindPropertyByName("Gain"));
              block.Add(gainTwo->FindPropertyByName("Gain"));
              f.FieldWritePropertiesList(block);
          });

    Owner* target = Make("Target");
    Owner* other = Make("Other");
    YProperty* targetGain = Add(target, "Gain", ePropertyDouble);
    YProperty* otherGain = Add(other, "Gain", ePropertyDouble);
    for (int i = 0; i < kCount; ++i)
        Add(target, name(i).c_str(), ePropertyDouble);
    YArrayTemplate<YProperty*> list = List(target);
    // The list becomes the target's "Gain", the other object's "Gain", then the forty names. The
    // target's comes first, so both records go to it: it is set to 1 and then to 2, while the
    // other one stays at 0.
    list.InsertAt(1, otherGain);
    Owner* made = Make("Made");
    const int targetCount = target->GetPropertyCount();
    const int madeCount = made->GetPropertyCount();
    YArrayTemplate<YProperty*> none;
    IRyxObject* file = Open(Path("names.ryx"));
    EXPECT_TRUE(file->FieldReadPropertiesList(list, target));
    EXPECT_TRUE(file->FieldReadPropertiesList(none, made));
    file->Destroy(0);

    for (int i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(target->FindPropertyByName(name(i).c_str())->AsDouble(), i) << name(i);
        YProperty* property = made->FindPropertyByName(name(i).c_str());
        ASSERT_NE(property, nullptr) << name(i);
        EXPECT_EQ(property->AsDouble(), 100 + i) << name(i);
    }
    EXPECT_EQ(targetGain->AsDouble(), 2);
    EXPECT_EQ(otherGain->AsDouble(), 0);
    EXPECT_EQ(target->GetPropertyCount(), targetCount);
    // Forty names and one "Gain" make 41 new properties. The second "Gain" record must find the
    // property made for the first and set it to 2, and not make another.
    EXPECT_EQ(made->GetPropertyCount(), madeCount + kCount + 1) << "one \"Gain\" made for both records";
    EXPECT_EQ(made->FindPropertyByName("Gain")->AsDouble(), 2);
}

// Whatever order the records come in, each finds what a search of the list in order would: the
// first listed property of its name, else the one made for the first record of that name.
TEST_F(RyxObjectTest, RecordsFindWhatASearchInListOrderFinds)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> listed;
        std::vector<std::string> records;
    };
    // Names from "N" and the first number up to, but without, the end. With a step of 3,
    // numbered(0, 200, 3) gives "N0", "N3" and so on to "N198", which are 67 names.
    const auto numbered = [](int from, int to, int step = 1)
    {
        std::vector<std::string> names;
        for (int i = from; i < to; i += step)
            names.push_back("N" + std::to_string(i));
        return names;
    };
    const auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The orders are chosen against a search that goes on from the last match. Take the list A, B,
    // A with the records B, A: after B at place 1 the next entry, at place 2, is an A, but the
    // first A is at place 0 and must get the record. Place 0 ends at 1001 and place 2 stays at 0.
    const Case cases[] = {
        {"in list order", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        {"a name twice, records in list order", {"A", "B", "A", "C"}, {"A", "B", "A", "C"}},
        {"a name twice side by side", {"X", "X", "Y"}, {"X", "X", "Y"}},
        {"the second of a name next after a skipped first", {"A", "B", "A"}, {"B", "A"}},
        {"backwards", {"A", "B", "C", "D", "E"}, {"E", "D", "C", "B", "A"}},
        {"neighbours swapped", {"A", "B", "C", "D"}, {"B", "A", "D", "C"}},
        {"records missing, gaps wider than a few", numbered(0, 30), {"N0", "N12", "N13", "N29"}},
        {"names not listed", {"A", "B"}, {"A", "Z", "B", "Z", "Y"}},
        {"a record again", {"A", "B", "C"}, {"A", "B", "A", "C", "C"}},
        {"an empty list", {}, {"A", "B", "A"}},
        {"a long list with names again at its end", joined(numbered(0, 200), {"N5", "N150", "N199"}),
         joined(numbered(0, 200), {"N5", "N150", "N199"})},
        {"a long list read every third", numbered(0, 200), numbered(0, 200, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Records carry 1000 + their place; the list holds each name's first property on the
        // target, later ones of a name on objects of their own.
        std::vector<HdlYPlug> sources;
        Write(Path("order.ryx"), true, false,
              [&](IRyxObject& f)
              {
                  YArrayTemplate<YProperty*> block;
                  // Each record comes from an object of its own, because a name may be repeated
                  // among the records. The value 1000 plus the record's place tells afterwards
                  // which record set a property.
                  for (size_t r = 0; r < c.records.size(); ++r)
                  {
                      Owner* source = Make("Source");
                      YProperty* property = Add(source, c.records[r].c_str(), ePropertyDouble);
                      property->SetDouble(1000.0 + double(r));
                      block.Add(property);
                  }
                  f.FieldWritePropertiesList(block);
              });
        Owner* target = Make("Target");
        YArrayTemplate<YProperty*> list;
        for (const std::string& name : c.listed)
            list.Add(Add(target->FindPropertyByName(name.c_str()) ? Make("Again") : target, name.c_str(),
                         ePropertyDouble));
        const int targetCount = target->GetPropertyCount();

        // The expected values, by a search in list order.
        std::vector<double> expectedListed(c.listed.size(), 0.0);
        std::map<std::string, double> expectedMade;
        // A plain search from the front, the rule the read must match. A later record of a name
        // overwrites an earlier one. For the list A, B, C and the records A, B, A, C, C this gives
        // A 1002, B 1001 and C 1004.
        for (size_t r = 0; r < c.records.size(); ++r)
        {
            const auto at = std::find(c.listed.begin(), c.listed.end(), c.records[r]);
            if (at != c.listed.end())
                expectedListed[size_t(at - c.listed.begin())] = 1000.0 + double(r);
            else
                expectedMade[c.records[r]] = 1000.0 + double(r);
        }

        IRyxObject* file = Open(Path("order.ryx"));
        EXPECT_TRUE(file->FieldReadPropertiesList(list, target));
        file->Destroy(0);
        for (size_t i = 0; i < c.listed.size(); ++i)
            EXPECT_EQ(list[int(i)]->AsDouble(), expectedListed[i]) << c.listed[i] << " listed at " << i;
        // One property is made for each name that is not listed, however many records carry it.
        // With A and B listed and the records A, Z, B, Z, Y, the target gains two: Z with 1003 and
        // Y with 1004.
        EXPECT_EQ(target->GetPropertyCount(), targetCount + int(expectedMade.size()));
        for (const auto& [name, value] : expectedMade)
        {
            YProperty* made = target->FindPropertyByName(name.c_str());
            ASSERT_NE(made, nullptr) << name;
            EXPECT_EQ(made->AsDouble(), value) << name;
        }
    }
}

TEST_F(RyxObjectTest, HandWrittenBlocks)
{
    // The older "Properties60" layout (fields named after the properties), a version 5 block too
    // old to read, a version 5 field for each kind, and a record whose type is unknown.
    Write(Path("props.ryx"), true, false,
          [&](IRyxObject& f)
          {
              f.FieldWriteBegin("Properties60");
              f.FieldWriteBlockBegin();
              // In this older form the field's name is the property's name. Its values therefore
              // start with the type name and not with a name text, and the reader has to tell the
              // two forms apart by the field.
              f.FieldWriteBegin("Intensity");
              f.FieldWriteC("Number");
              f.FieldWriteC("A");
              f.FieldWriteD(3.5);
              f.FieldWriteEnd();
              // Neither the type name nor the flags lead to a known type. The target is given and
              // lacks the name, so only the unknown type keeps the property from being made.
              f.FieldWriteBegin("Mystery");
              f.FieldWriteC("nothing-known");
              f.FieldWriteC("");
              f.FieldWriteD(9);
              f.FieldWriteEnd();
              f.FieldWriteBlockEnd();
              f.FieldWriteEnd();
          });
    Owner* target = Make("Target");
    YProperty* intensity = Add(target, "Intensity", ePropertyDouble, YDataTypeNumber::DataType, true);
    YArrayTemplate<YProperty*> list = List(target);
    IRyxObject* file = Open(Path("props.ryx"));
    EXPECT_TRUE(file->FieldReadPropertiesList(list, target));
    file->Destroy(0);
    EXPECT_EQ(intensity->AsDouble(), 3.5);
    EXPECT_EQ(target->FindPropertyByName("Mystery"), nullptr) << "an unknown type makes nothing";

    // The two sides of the limit: a block of version 99 is passed over as a whole and its count
    // stays 0, while one of 100 is read and gives 12.
    for (int version : {99, 100})
    {
        Write(Path("v5.ryx"), true, true,
              [&](IRyxObject& f)
              {
                  f.FieldWriteBegin("Properties");
                  f.FieldWriteBlockBegin();
                  f.FieldWriteBegin("Version");
                  f.FieldWriteI(version);
                  f.FieldWriteEnd();
                  f.FieldWriteBegin("Count");
                  f.FieldWriteI(12);
                  f.FieldWriteEnd();
                  f.FieldWriteBlockEnd();
                  f.FieldWriteEnd();
              });
        Owner* v5 = Make("V5");
        YProperty* count = Add(v5, "Count", ePropertyInt);
        // Listed but without a field in the block. Its value 3 must stay, which shows that a
        // missing field leaves the property alone and does not reset it to 0.
        YProperty* absent = Add(v5, "Absent", ePropertyInt);
        absent->SetInteger(3);
        YArrayTemplate<YProperty*> v5List = List(v5);
        file = Open(Path("v5.ryx"), true);
        EXPECT_TRUE(file->FieldReadPropertiesList(v5List, v5));
        file->Destroy(0);
        EXPECT_EQ(count->AsInteger(), version >= 100 ? 12 : 0) << version;
        EXPECT_EQ(absent->AsInteger(), 3);
    }
}

TEST_F(RyxObjectTest, VersionFiveFieldsOfEachType)
{
    Owner* source = Make("Source");
    struct Case
    {
        YProperty* property;
        bool stored;
        int values;
    };
    auto* text = new YPropertyTemplate<char*>(source, "CharPtr", nullptr, false, nullptr, 0);
    // Stored is what the write and read calls must return, and values is how many values the field
    // must hold. An object property is stored as a field without values. For the text pointer and
    // the action the calls return false, yet the loop below finds their fields in the file, empty.
    const Case cases[] = {
        {Add(source, "Int", ePropertyInt), true, 1},
        {Add(source, "Time", ePropertyTime), true, 1},
        {Add(source, "Vector", ePropertyVector3D), true, 3},
        {Add(source, "Rgba", ePropertyColorRGBA), true, 4},
        {Add(source, "Object", ePropertyObject), true, 0},
        {text, false, 0},
        {Add(source, "Action", ePropertyAction), false, 0},
    };
    std::vector<bool> results;
    Write(Path("v5.ryx"), true, true,
          [&](IRyxObject& f)
          {
              for (const Case& c : cases)
                  results.push_back(f.FieldWriteProperty(c.property));
              // An animatable property is refused before a field is begun. This differs from the
              // unsupported types above, which leave an empty field: the instance count of "Anim"
              // is 0 further down.
              EXPECT_FALSE(f.FieldWriteProperty(Add(source, "Anim", ePropertyDouble, nullptr, true)));
          });
    IRyxObject* file = Open(Path("v5.ryx"), true);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const char* name = cases[i].property->GetPropertyName();
        EXPECT_EQ(results[i], cases[i].stored) << name;
        ASSERT_TRUE(file->FieldReadBegin(name)) << name;
        EXPECT_EQ(file->FieldReadGetCount(), cases[i].values) << name;
        file->FieldReadEnd();
        // Looking at the field above has used it up. The reset puts the position back, so that
        // FieldReadProperty finds the same field and does not search for a further one of that
        // name.
        file->FieldReadResetPosition();
        EXPECT_EQ(file->FieldReadProperty(cases[i].property), cases[i].stored) << name;
    }
    EXPECT_EQ(file->FieldGetInstanceCount("Anim"), 0);
    // An absent field gives false, the same answer as a type the layout does not store. A caller
    // cannot tell the two apart by the result.
    EXPECT_FALSE(file->FieldReadProperty(Add(source, "NotThere", ePropertyInt)));
    file->Destroy(0);
}

TEST_F(RyxObjectTest, ListenersThatDestroyWhatIsBeingRead)
{
    Owner* source = Make("Source");
    Add(source, "A", ePropertyDouble)->SetDouble(1);
    Add(source, "B", ePropertyDouble)->SetDouble(2);
    Add(source, "C", ePropertyDouble)->SetDouble(3);
    YArrayTemplate<YProperty*> sourceList = List(source);
    Write(Path("props.ryx"), true, false, [&](IRyxObject& f) { f.FieldWritePropertiesList(sourceList); });
    Write(Path("props5.ryx"), true, true, [&](IRyxObject& f) { f.FieldWritePropertiesList(sourceList); });

    // A listener destroys the property that changed, then one it has not reached yet.
    Owner* target = Make("Target");
    YProperty* a = Add(target, "A", ePropertyDouble);
    Add(target, "B", ePropertyDouble);
    YProperty* c = Add(target, "C", ePropertyDouble);
    // Acts on the first record, A. It destroys the property whose change is still being reported,
    // then B, whose record comes next. After the first destruction, changed is only compared as an
    // address and not followed.
    target->onChanged = [&](YProperty* changed)
    {
        if (changed == a) changed->Destroy(0);
        if (changed == a) target->PropertyDestroy(target->FindPropertyByName("B"));
    };
    YArrayTemplate<YProperty*> list = List(target);
    IRyxObject* file = Open(Path("props.ryx"));
    // No object is passed. With one, the record of B would find its property gone and make it
    // anew, and the check that B stays away would fail.
    EXPECT_TRUE(file->FieldReadPropertiesList(list, nullptr));
    file->Destroy(0);
    EXPECT_EQ(target->FindPropertyByName("A"), nullptr);
    EXPECT_EQ(target->FindPropertyByName("B"), nullptr);
    EXPECT_EQ(c->AsDouble(), 3.0) << "the read went on";

    // A listener destroys the object that is being read into, or the file object itself, in
    // either layout.
    const std::pair<bool, bool> runs[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    // The four runs combine what is destroyed with the layout. The file object can go in the
    // middle of its own read, so the read must notice this and touch nothing of it afterwards.
    for (const auto& [destroyFile, version5] : runs)
    {
        SCOPED_TRACE(version5 ? "version 5" : "version 6");
        Owner* doomed = Make("Doomed");
        Add(doomed, "A", ePropertyDouble);
        YProperty* later = Add(doomed, "C", ePropertyDouble);
        file = Open(Path(version5 ? "props5.ryx" : "props.ryx"), version5);
        // destroyFile is copied by name because C++17 does not let a lambda capture a structured
        // binding directly. fired is the lambda's own state, which is why it is mutable.
        doomed->onChanged = [&, destroyFile = destroyFile, fired = false](YProperty*) mutable
        {
            if (fired) return;
            // Set before the destruction, so a change reported while the object or file goes down
            // does not start a second one.
            fired = true;
            if (destroyFile)
                file->Destroy(0);
            else
                doomed->Destroy(0);
        };
        // Watches the object without using it. If the object is destroyed during the read, the
        // handle becomes invalid, and this can be asked when the pointer may no longer be
        // followed.
        const HdlYPlug held(doomed);
        YArrayTemplate<YProperty*> doomedList = List(doomed);
        // The read returns true even when it was cut short, so the result does not tell a caller
        // that the file object is gone. In the runs that destroy it, file must not be used after
        // this call.
        EXPECT_TRUE(file->FieldReadPropertiesList(doomedList, doomed));
        if (destroyFile)
        {
            EXPECT_EQ(later->AsDouble(), 0.0) << "the read stopped with its file object";
        }
        else
        {
            EXPECT_FALSE(held.IsValid()) << "gone once the read let go of it";
            file->Destroy(0);
        }
    }
}

// An object that also acts on the properties made for records.
class MeddlingMaker : public Owner
{
public:
    // Calls the listener after the property is made and before the reader gets it. The listener
    // may rename or destroy things at the one moment when the reader has no hold on the new
    // property yet. Add comes through here too, so a test sets onMade only when the target is
    // complete.
    YProperty* CreatePropertyFromType(const char* name, yPropertyType type, YDataType* dataType, bool animatable,
                                      bool user, YProperty* referenced) override
    {
        YProperty* made = Owner::CreatePropertyFromType(name, type, dataType, animatable, user, referenced);
        if (made != nullptr && onMade) onMade(made);
        return made;
    }
    std::function<void(YProperty*)> onMade;
};

// A call-out in the middle of a record (a value set, limits, or the making of a property for the
// record) that destroys or renames: the records after it are read as a search of the list taken
// at the start gives, and what was destroyed goes once the read lets go of it. The records come
// in another order than the list, with names twice (one of them a shared description's) and a
// name the list lacks.
TEST_F(RyxObjectTest, CallOutsInTheMiddleOfARecord)
{
    Owner* source = Make("Source");
    const double vector[4] = {1, 2, 3, 0};
    // The value is copied from a constant array, and SetData takes a pointer to non-constant data,
    // hence the cast.
    Add(source, "V", ePropertyVector3D)->SetData(const_cast<double*>(vector), 0, nullptr, nullptr);
    Add(source, "A", ePropertyDouble)->SetDouble(1);
    Add(source, "New", ePropertyDouble)->SetDouble(7);
    Add(source, "S", ePropertyString)->SetString("text");
    YProperty* limited = Add(source, "U", ePropertyDouble, nullptr, false, true);
    limited->SetDouble(0.5);
    limited->SetPropertyMinMax(-1, 1);
    Owner* again = Make("Again");
    Add(again, "A", ePropertyDouble)->SetDouble(5);
    Add(source, "Shared", ePropertyDouble)->SetDouble(11);
    Add(again, "Shared", ePropertyDouble)->SetDouble(12);
    Owner* elsewhereSource = Make("ElsewhereSource");
    Add(elsewhereSource, "E", ePropertyDouble)->SetDouble(3);
    Add(source, "Last", ePropertyDouble)->SetDouble(9);
    // With the insertions below, the records come as V, E, A (1), New (7), S, U, A (5), Shared
    // (11), Last (9), Shared (12). The expected results depend on this order: whatever acts at V
    // comes before the record of Last, and whatever acts at New falls between the two records of
    // A.
    YArrayTemplate<YProperty*> records = List(source);
    records.Add(again->FindPropertyByName("Shared"));
    records.InsertAt(5, again->FindPropertyByName("A"));
    records.InsertAt(1, elsewhereSource->FindPropertyByName("E"));
    Write(Path("callouts.ryx"), true, false, [&](IRyxObject& f) { f.FieldWritePropertiesList(records); });

    // DestroyObject and DestroyElsewhere both destroy the owner of the property. They are kept
    // apart because the checks after the read differ: in one the target is gone, in the other only
    // the second object.
    enum class Act
    {
        None,
        DestroyIt,
        Rename,
        DestroyObject,
        DestroyLast,
        DestroyA,
        DestroyElsewhere,
    };
    // The outcome is given as a difference from the undisturbed read: the names that vanish and
    // the values that are new or different. An act that leaves no trace has both empty, such as
    // "Last" destroyed early and made again by its own record with 9.
    struct Case
    {
        const char* label;
        const char* at; // the property whose change (or, for "New", whose making) acts
        Act act;
        std::vector<std::string> gone;                  // names no longer on the target
        std::map<std::string, std::string> changed;     // names whose value differs from the plain read
        bool objectGone;
    };
    const Case cases[] = {
        {"nothing done", "", Act::None, {}, {}, false},
        {"a vector's property destroyed at its set", "V", Act::DestroyIt, {"V"}, {}, false},
        {"a limited user property destroyed at its value, before its limits", "U", Act::DestroyIt, {"U"}, {}, false},
        {"a string's property destroyed at its set", "S", Act::DestroyIt, {"S"}, {}, false},
        {"renamed at its first record: the second of its name still finds it", "A", Act::Rename, {"A"},
         {{"Renamed", "5.000000"}}, false},
        {"a listed property destroyed before its record, which makes it anew", "V", Act::DestroyLast, {}, {},
         false},
        {"the object destroyed at a set", "S", Act::DestroyObject, {}, {}, true},
        {"the object destroyed at a limited value", "U", Act::DestroyObject, {}, {}, true},
        {"a property of a shared description renamed at its first record", "Shared", Act::Rename, {"Shared"},
         {{"Renamed", "12.000000"}}, false},
        {"a made property renamed by the making", "New", Act::Rename, {"New"}, {{"Renamed", "7.000000"}}, false},
        {"a listed property destroyed by a making: its later record makes it anew", "New", Act::DestroyA, {},
         {{"A", "5.000000"}}, false},
        {"the object destroyed by a making", "New", Act::DestroyObject, {}, {}, true},
        {"another object's listed property destroys its owner", "E", Act::DestroyElsewhere, {}, {}, false},
    };
    // Filled by the first case, the one that does nothing, and used by those after it. That case
    // must stay first in the table.
    std::map<std::string, std::string> plain;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MeddlingMaker* target = Make<MeddlingMaker>("Target");
        Add(target, "A", ePropertyDouble);
        Add(target, "Last", ePropertyDouble);
        Add(target, "S", ePropertyString);
        Add(target, "U", ePropertyDouble, nullptr, false, true);
        Add(target, "V", ePropertyVector3D);
        // Static, so that one description serves all passes of the loop and outlives the
        // properties that point to it. The check further down compares its address.
        static const YPropertyInfo* const shared =
            YPropertyInfo::MakeShared("Shared", nullptr, nullptr, ePropertyDouble, YPropertyInfo::eDynamic);
        ASSERT_NE(target->CreateFixedPropertyFromShared(shared), nullptr);
        Owner* elsewhere = Make("Elsewhere");
        YArrayTemplate<YProperty*> list = List(target);
        list.Add(Add(elsewhere, "E", ePropertyDouble));
        // Taken before the read, these tell afterwards whether either object survived, without
        // following a pointer that may be dead.
        const HdlYPlug heldTarget(target);
        const HdlYPlug heldElsewhere(elsewhere);
        bool acted = false;
        const auto act = [&](YProperty* property, Owner* owner)
        {
            // The flag is tested first, so once the act is done no further property is asked for
            // its name. Names are compared as they stand at the moment of the call.
            if (acted || std::strcmp(property->GetPropertyName(), c.at) != 0) return;
            // Set before the act, since destroying or renaming may itself report a change and come
            // back here.
            acted = true;
            switch (c.act)
            {
            case Act::None:
                break;
            case Act::DestroyIt:
                property->Destroy(0);
                break;
            case Act::Rename:
                property->SetPropertyName("Renamed", false);
                break;
            case Act::DestroyObject:
                owner->Destroy(0);
                break;
            case Act::DestroyLast:
                target->PropertyDestroy(target->FindPropertyByName("Last"));
                break;
            case Act::DestroyA:
                target->PropertyDestroy(target->FindPropertyByName("A"));
                break;
            case Act::DestroyElsewhere:
                owner->Destroy(0);
                break;
            }
        };
        // The target has no "New", so its record has to make one, and the act hangs on the making.
        // The listeners are set only now, after the list is complete, so the Add calls above do
        // not set them off.
        if (std::strcmp(c.at, "New") == 0)
            target->onMade = [&](YProperty* made) { act(made, target); };
        else
            target->onChanged = [&](YProperty* changed) { act(changed, target); };
        elsewhere->onChanged = [&](YProperty* changed) { act(changed, elsewhere); };

        IRyxObject* file = Open(Path("callouts.ryx"));
        EXPECT_TRUE(file->FieldReadPropertiesList(list, target));
        file->Destroy(0);
        // Makes sure that the case was really tried. A misspelt name in the table would otherwise
        // leave the read undisturbed.
        EXPECT_EQ(acted, c.act != Act::None);
        EXPECT_EQ(heldElsewhere.IsValid(), c.act != Act::DestroyElsewhere);
        if (c.objectGone)
        {
            // Nothing more can be asked of a target that is gone, so the pass ends here. Getting
            // this far shows that the read came to its end after losing the object.
            EXPECT_FALSE(heldTarget.IsValid());
            continue;
        }
        ASSERT_TRUE(heldTarget.IsValid());
        const std::map<std::string, std::string> values = Values(target);
        if (c.act == Act::None)
        {
            plain = values;
            EXPECT_EQ(values.at("A"), "5.000000");
            EXPECT_EQ(values.at("New"), "7.000000");
            EXPECT_EQ(values.at("S"), "text");
            EXPECT_EQ(values.at("Last"), "9.000000");
            EXPECT_EQ(values.at("Shared"), "12.000000");
            // std::as_const selects the const form of GetPropertyInfo, so the check looks at the
            // description without asking for one that may be changed.
            EXPECT_EQ(std::as_const(*target->FindPropertyByName("Shared")).GetPropertyInfo(), shared)
                << "a read leaves a description shared";
            // The six properties given to the target and "New", made for its record. The "E"
            // record went to the listed property of the other object, so no "E" appears here.
            EXPECT_EQ(values.size(), 7u);
            EXPECT_EQ(elsewhere->FindPropertyByName("E")->AsDouble(), 3.0);
            EXPECT_EQ(target->FindPropertyByName("U")->GetPropertyMax(), 1.0);
            continue;
        }
        // Builds the expected values from the undisturbed ones. For A renamed at its first record,
        // "A" is taken out and "Renamed" added with 5: the second A record still reached the same
        // property, because the read goes by the names the list had at its start.
        std::map<std::string, std::string> expected = plain;
        for (const std::string& name : c.gone)
            expected.erase(name);
        for (const auto& [name, value] : c.changed)
            expected[name] = value;
        EXPECT_EQ(values, expected);
    }
}

TEST_F(RyxObjectTest, ExtractedFilesAreRecordedAndCleanedUpThroughTheHub)
{
    const std::string scene = Path("scene.ryx");
    WriteRyx(scene, true, 6000,
             [](YRyx& f)
             {
                 for (const char* value : {"media", "again"})
                 {
                     f.FieldWriteBegin("Content");
                     // Written as raw bytes with an explicit length of 5, without the closing
                     // zero. The extracted files must hold just these five characters.
                     f.FieldWriteR(value, 5);
                     f.FieldWriteEnd();
                 }
             });
    WriteFile(Path("own.tif"), "own");
    YTemporaryFileManager* manager = GetTempFileManager();
    ASSERT_NE(manager, nullptr);
    // The manager is shared by the whole process. The override would keep the clean-up from
    // deleting, so it is switched off for this test and given back at the end.
    const bool keepAll = manager->GetKeepAllFileOverride();
    manager->SetKeepAllFileOverride(false);
    // Other code may already have recorded files. The checks count from here, and the two new
    // entries are found at the places before and before + 1.
    const int before = manager->GetFileCount();

    // The plain file object records nothing.
    {
        YRyx plain;
        ASSERT_TRUE(plain.ProjectOpen(scene.c_str(), false, true, nullptr));
        ASSERT_TRUE(plain.FieldReadBegin("Content"));
        YString name = "plain.tif", relative;
        EXPECT_TRUE(plain.FieldReadEmbeddedFile(name, relative, nullptr, nullptr));
        EXPECT_EQ(manager->GetFileCount(), before);
    }

    IRyxObject* file = Open(scene);
    ASSERT_TRUE(file->FieldReadBegin("Content", 0));
    YString name = "tex.tif", relative;
    bool extracted = false;
    ASSERT_TRUE(file->FieldReadEmbeddedFile(name, relative, nullptr, &extracted));
    EXPECT_TRUE(extracted);
    // The call has replaced the name with the path it wrote to. The path is copied because it is
    // needed after the file has been deleted.
    const std::string written(name);
    // A file used as it is (here the caller's own, which holds the content whole) is recorded
    // without the delete flag.
    WriteFile(Path("own.tif"), "again");
    ASSERT_TRUE(file->FieldReadBegin("Content", 1));
    YString own = Path("own.tif").c_str(), ownRelative;
    ASSERT_TRUE(file->FieldReadEmbeddedFile(own, ownRelative, Path("").c_str(), &extracted));
    // The variable still held true from the first extraction, so this also shows that the call
    // writes false and does not just leave it alone.
    EXPECT_FALSE(extracted);

    // Both files are recorded, but only the first carries the delete flag. The flag alone decides
    // whether the clean-up may remove a file: the second is the caller's and only happened to have
    // the right content.
    ASSERT_EQ(manager->GetFileCount(), before + 2);
    EXPECT_EQ(std::string(manager->GetFile(before)->path), written);
    EXPECT_TRUE(manager->GetFile(before)->deleteFlag);
    EXPECT_EQ(std::string(manager->GetFile(before + 1)->path), Path("own.tif"));
    EXPECT_FALSE(manager->GetFile(before + 1)->deleteFlag);

    // Code 15 through the hub: the extracted file goes, the caller's file stays.
    YRyxObject_GenerateEvent(static_cast<ICallback*>(file), 15);
    EXPECT_FALSE(Exists(written));
    EXPECT_EQ(ReadFile(Path("own.tif")), "again");
    manager->SetKeepAllFileOverride(keepAll);
    file->Destroy(0);
}

TEST_F(RyxObjectTest, StorableObjectsAreWrittenAndReadThroughTheFactory)
{
    // The factory looks in the group "RyxStorable/" plus the field's name, and in it for the
    // subtype the block gives. Each pair that is read back below needs an entry here, except the
    // model of unknown type, which is there to try the fallback.
    Object_Register("RyxStorable/Thing", "Other", "", MakeStorable, 0, "", HdlNull);
    Object_Register("RyxStorable/Thing", "BindPose", "", MakeStorable, 0, "", HdlNull);
    Object_Register("RyxStorable/model", "Null", "", MakeStorable, 0, "", HdlNull);
    Storable* a = Make<Storable>("A");
    a->value = 42;
    // Converted once to YObject, because a Storable pointer converts to IYObject in two ways and
    // the call would be ambiguous.
    YObject* stored = a;
    Owner* plain = Make("Plain");
    Write(Path("objects.ryx"), true, false,
          [&](IRyxObject& f)
          {
              EXPECT_TRUE(f.FieldWriteObject(stored));
              EXPECT_TRUE(f.FieldWriteObject(stored)); // the same name again, for the found flag
              EXPECT_FALSE(f.FieldWriteObject(plain));
              EXPECT_TRUE(f.FieldWriteObjectReference("Ref", stored));
              EXPECT_FALSE(f.FieldWriteObjectReference("Ref", plain));
              // Blocks written by hand, without a "Value" field. Together with the two above, the
              // "Thing" fields come as A, A, B_x_x, Failing, Pose. Each read below takes the next
              // one, so the reads have to keep this order.
              f.FieldWriteObjectBegin("Thing", "B_x_x", "Other");
              f.FieldWriteObjectEnd();
              f.FieldWriteObjectBegin("Thing", "Failing", "Other");
              f.FieldWriteObjectEnd();
              f.FieldWriteObjectBegin("Thing", "Pose", "BindPose");
              f.FieldWriteObjectEnd();
              f.FieldWriteObjectBegin("Model", "Model::Cube", "Unknown");
              f.FieldWriteObjectEnd();
              f.FieldWriteBegin("After");
              f.FieldWriteI(7);
              f.FieldWriteEnd();
          });
    // Two entries for two full writes. Writing a reference puts down only the name and does not
    // ask the object to store itself.
    EXPECT_EQ(a->stages, (std::vector<int>{IRyxObject::kStoreStage, IRyxObject::kStoreStage}));

    IRyxObject* file = Open(Path("objects.ryx"));
    IYObject* read = file->FieldReadBeginObject("Thing", 1);
    ASSERT_NE(read, nullptr);
    Keep(read);
    // The way back from the interface: the query gives the YObject as a void pointer, which is
    // cast to YObject and only then down to Storable. This is the same route, backwards, as in
    // MakeStorable.
    auto* thing = static_cast<Storable*>(static_cast<YObject*>(read->IQuery(IID_YObject, 0)));
    EXPECT_EQ(thing->value, 42);
    EXPECT_EQ(thing->stages, std::vector<int>{1});
    // The object is stored under its YObject name, "A", and not under its storable name, "stored".
    // The registry and the reference below use "A" as well.
    EXPECT_STREQ(thing->GetObjectName(), "A");
    file->FieldReadEndObject();
    EXPECT_EQ(file->ObjectFetch("A"), read);
    // The reference holds a name only, and the registry turns it into the object. It works because
    // the object was read, and so registered, before.
    EXPECT_EQ(file->FieldReadObjectReference("Ref"), read);

    bool found = false;
    // The second block named "A" makes nothing new: the registered object comes back and found
    // says so. It is in the fixture's list already and is not passed to Keep again. Its block is
    // open all the same and must be ended.
    EXPECT_EQ(file->FieldReadBeginObject("Thing", 1, &found), read);
    EXPECT_TRUE(found);
    file->FieldReadEndObject();

    // The suffix is cut as often as it ends the name; the key keeps it once.
    char name[2];
    // "B_x_x" loses "_x" twice to give the name "B", while the registry key is "B_x". The buffer
    // has two characters, just enough for "B" and the closing zero.
    IYObject* b = file->FieldReadBeginObjectAppend("_x", "Thing", name, int(sizeof name), 1, &found);
    ASSERT_NE(b, nullptr);
    Keep(b);
    EXPECT_FALSE(found);
    EXPECT_STREQ(name, "B");
    file->FieldReadEndObject();
    EXPECT_EQ(file->ObjectFetch("B_x"), b);

    // A retrieve that fails: nothing made, the parser back at the top level.
    Storable::failRetrieve = true;
    // The null comes with the block already left and the field ended, so no FieldReadEndObject
    // follows. Calling it here would end something the caller has not begun.
    EXPECT_EQ(file->FieldReadBeginObject("Thing", 1), nullptr);
    Storable::failRetrieve = false;

    // A pose takes its storable name; the object registered before comes back and leaves.
    IYObject* previous = nullptr;
    file->ObjectRegister("stored", plain);
    // plain was registered under "stored", the pose's storable name. The call hands it back
    // through previous, takes it out of the registry and puts the pose in its place, so fetching
    // the name gives one clear answer.
    IYObject* pose = file->FieldReadBeginObjectWithDuplicate("Thing", 2, &previous);
    ASSERT_NE(pose, nullptr);
    Keep(pose);
    EXPECT_EQ(previous, plain);
    EXPECT_EQ(file->ObjectFetch("stored"), pose);
    file->FieldReadEndObject();

    // A model of an unknown type falls back to "Null".
    IYObject* model = file->FieldReadBeginObjectWithDuplicate("Model", 2, nullptr);
    // The block says "Unknown", for which nothing is registered, and the "Null" entry is used in
    // its stead. A null for the previous object is allowed when the caller does not want it.
    ASSERT_NE(model, nullptr);
    Keep(model);
    EXPECT_EQ(file->ObjectFetch("Model::Cube"), model);
    file->FieldReadEndObject();
    EXPECT_EQ(file->FieldReadI("After", 0), 7);
    EXPECT_EQ(file->FieldReadBeginObject("Missing", 1), nullptr);
    file->Destroy(0);

    // A retrieve that destroys the file object reading it.
    file = Open(Path("objects.ryx"));
    // The next read destroys this file object from inside. There is no Destroy call for it
    // afterwards, as file is no longer valid.
    Storable::destroyOnRetrieve = file;
    // The object outlives the file that made it and is returned all the same. It belongs to the
    // caller from here on, which is why it is passed to Keep.
    IYObject* orphan = file->FieldReadBeginObject("Thing", 1);
    Storable::destroyOnRetrieve = nullptr;
    ASSERT_NE(orphan, nullptr);
    Keep(orphan);
    // The registrations are global. Left in place, they would still be there for the tests that
    // run after this one.
    Object_UnregisterAll();
}

TEST_F(RyxObjectTest, PersistAndCleanupLists)
{
    YEntity* scene = YEntityCreate("Scene").Get();
    YEntity* elsewhere = YEntityCreate("Elsewhere").Get();
    m_made.emplace_back(scene);
    m_made.emplace_back(elsewhere);
    auto* set = new YObjectSet;
    set->Construct(nullptr);
    m_made.emplace_back(set);
    // The set belongs to the scene, and that is how the file object learns the entity: objects of
    // this scene are to be written, those of the other are not. The object in "Elsewhere" exists
    // to be refused.
    scene->ConnectSrc(set, 0);
    Owner* chosen = Make("Chosen");
    Owner* other = Make("Other");
    Owner* outside = Make("Outside");
    scene->ConnectSrc(chosen, 0);
    scene->ConnectSrc(other, 0);
    elsewhere->ConnectSrc(outside, 0);
    set->ConnectSrc(chosen, 0);

    IRyxObject* file = YRyxObjectCreate();
    // Before anything is specified there is no restriction, so even an object of another entity
    // passes.
    EXPECT_TRUE(file->MustPersist(outside)) << "no entity yet";
    file->SpecifyObjectsToPersist(set, false);
    EXPECT_TRUE(file->MustPersist(chosen));
    EXPECT_TRUE(file->MustPersist(other));
    EXPECT_FALSE(file->MustPersist(outside));
    EXPECT_TRUE(file->MustPersist(nullptr));
    // With restrict on, being in the scene is no longer enough and an object must be in the set
    // itself. The answer for null turns around with it, from true to false.
    file->SpecifyObjectsToPersist(set, true);
    EXPECT_TRUE(file->MustPersist(chosen));
    EXPECT_FALSE(file->MustPersist(other));
    EXPECT_FALSE(file->MustPersist(nullptr));
    // No set, but still restricted: the list is now empty and nothing passes. This is not the same
    // as the state before the first call.
    file->SpecifyObjectsToPersist(nullptr, true);
    EXPECT_FALSE(file->MustPersist(chosen));

    // The cleanup list takes objects for version 5 files only; each storable one retrieves itself
    // with the cleanup stage, even when an earlier one destroyed it.
    Storable* first = Make<Storable>("First");
    Storable* second = Make<Storable>("Second");
    // Refused while the file object stands for version 6. The single stage checked at the end
    // shows that this call did not list the object either, or it would have retrieved itself
    // twice.
    EXPECT_FALSE(file->AddToCleanupCallback(first));
    file->SetIsBeforeVersion6(true);
    EXPECT_TRUE(file->AddToCleanupCallback(first));
    // Any object may be listed. One that does not offer the storable interface is accepted here
    // and passed over when the list is worked through.
    EXPECT_TRUE(file->AddToCleanupCallback(other));
    EXPECT_TRUE(file->AddToCleanupCallback(second));
    // Destroyed while still listed. The list holds handles, so this entry is empty when the
    // clean-up comes to it.
    second->Destroy(0);
    file->DoCleanupCallback();
    EXPECT_EQ(first->stages, std::vector<int>{IRyxObject::kCleanupStage});
    file->Destroy(0);
}

// Objects unregistered together: every entry of each goes (its names and labels), the entries of
// others under the same names stay, whatever their order among the equal names.
TEST_F(RyxObjectTest, ObjectsUnregisteredTogether)
{
    IRyxObject* file = YRyxObjectCreate();
    std::vector<Owner*> owners;
    for (int i = 0; i < 6; ++i)
    {
        // Six objects with the same name. All six are entered under "Model::Twin", but the label
        // "Twin" goes to the first alone, because a label is added only when it is not registered
        // yet.
        owners.push_back(Make("Twin"));
        file->ObjectRegister("Model::Twin", owners.back());
    }
    Owner* alone = Make("Alone");
    file->ObjectRegister("Model::Alone", alone);
    file->ObjectRegister("Plain", owners[0]);
    EXPECT_EQ(file->ObjectGetRegisteredCount(), 10) << "six names, a label of the first, two of Alone, Plain";
    // owners[2] is given twice, which must do no harm. Seven entries go: three of the first object
    // (name, label and "Plain"), one each of the third and sixth, and two of "Alone". Ten less
    // seven leaves 3.
    file->ObjectUnregister(std::vector<IYObject*>{owners[0], owners[2], owners[5], alone, owners[2]});
    EXPECT_EQ(file->ObjectGetRegisteredCount(), 3);
    EXPECT_EQ(file->ObjectFetch("Plain"), nullptr);
    EXPECT_EQ(file->ObjectFetch("Model::Alone"), nullptr);
    EXPECT_EQ(file->ObjectFetch("Alone"), nullptr);
    EXPECT_EQ(file->ObjectFetch("Twin"), nullptr) << "the label belonged to the first";
    // The three left come out one by one, each once.
    std::vector<IYObject*> left;
    // Fetch and unregister must mean the same entry among equals. If they did not, an object would
    // come out twice and another not at all, which the comparison below would show.
    while (IYObject* found = file->ObjectFetch("Model::Twin"))
    {
        left.push_back(found);
        file->ObjectNameUnregister("Model::Twin");
    }
    // The order among equal names is not part of the rule, so both sides are sorted by address
    // before they are compared.
    std::sort(left.begin(), left.end());
    std::vector<IYObject*> expected{owners[1], owners[3], owners[4]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    file->ObjectUnregister(std::vector<IYObject*>{}); // nothing to do
    file->Destroy(0);
}

} // namespace

// ---- property records read as their texts say: every stored type name and data type name,
// flags, names with "::", texts whose zero bytes a text read cuts or rebuilds, and values of the
// wrong kind or missing, each giving the property that the type and flags of the record name.

namespace
{
// One record as it is to stand in the file: the three texts and a function that writes what
// follows them. An empty function gives a record without values.
struct RecordsCase
{
    std::string name;
    std::string typeName;
    std::string flags;
    // Writes the values after the texts.
    std::function<void(IRyxObject&)> values;
};

// Writes records text by text and not through a property, so they can hold type names, flags and
// values that the list writer would not produce. Expected results come from the general lookups,
// which makes this a check of the reader's own handling against them.
class RecordsRead : public RyxObjectTest
{
protected:
    YObject* MakeObject() { return Make("Object"); }
    // The cases as one "Properties60" block, read onto a new object; patch edits the binary bytes.
    YObject* WriteAndRead(const std::vector<RecordsCase>& cases, bool binary,
                          const std::function<void(Bytes&)>& patch = nullptr, YObject* target = nullptr)
    {
        const std::string path = Path(binary ? "records.ryx" : "recordsascii.ryx");
        IRyxObject* file = YRyxObjectCreate();
        file->SetCreationTimeFields(FixedTime());
        YRyxFileHeaderInfo info;
        info.mFileVersion = 6000;
        EXPECT_TRUE(file->ProjectCreateDirect(path.c_str(), binary, false, &info));
        file->FieldWriteBegin("Properties60");
        file->FieldWriteBlockBegin();
        for (const RecordsCase& c : cases)
        {
            file->FieldWriteBegin("Property");
            file->FieldWriteC(c.name.c_str());
            file->FieldWriteC(c.typeName.c_str());
            file->FieldWriteC(c.flags.c_str());
            if (c.values) c.values(*file);
            file->FieldWriteEnd();
        }
        file->FieldWriteBlockEnd();
        file->FieldWriteEnd();
        EXPECT_TRUE(file->ProjectClose());
        file->Destroy(0);
        // The patch works on the closed file, after the writer has put in its lengths and
        // positions. It must therefore keep every text at its length, and the patches below only
        // exchange single bytes.
        if (patch)
        {
            Bytes bytes = ReadBytes(path);
            patch(bytes);
            WriteBytes(path, bytes);
        }
        if (target == nullptr) target = MakeObject();
        // The target's own properties form the list. A new target has none, so the records make
        // theirs; one prepared by the test has its properties set instead.
        YArrayTemplate<YProperty*> list;
        for (int i = 0; i < target->GetPropertyCount(); ++i)
            list.Add(target->GetProperty(i));
        file = YRyxObjectCreate();
        EXPECT_TRUE(file->ProjectOpen(path.c_str(), false, true, nullptr)) << file->GetLastErrorString();
        EXPECT_TRUE(file->FieldReadPropertiesList(list, target));
        file->Destroy(0);
        return target;
    }
    // What the record's texts make on an object: the type from the data type name when the
    // flags have A, else from the stored type name, as the generic lookups give them.
    static yPropertyType TypeByTexts(const char* typeName, const char* flags)
    {
        return std::strchr(flags, 'A') != nullptr ? DataTypeToPropertyType(YDataTypeGet(typeName))
                                                  : YProperty::GetPropertyTypeFromTypeName(typeName);
    }
    // Makes what a record with these texts should give. When the type cannot be made animatable,
    // it is tried once more as a plain property, so "A" in the flags does not by itself lose the
    // property.
    YProperty* MadeByTexts(YObject* on, const std::string& name, const char* typeName, const char* flags)
    {
        const bool animatable = std::strchr(flags, 'A') != nullptr;
        const bool user = std::strchr(flags, 'U') != nullptr;
        YDataType* dataType = animatable ? YDataTypeGet(typeName) : nullptr;
        const yPropertyType type = TypeByTexts(typeName, flags);
        YProperty* made = on->CreatePropertyFromType(name.c_str(), type, dataType, animatable, user, nullptr);
        if (made == nullptr && animatable)
            made = on->CreatePropertyFromType(name.c_str(), type, dataType, false, user, nullptr);
        return made;
    }
    // One line for comparing: the type's number, then A, U, T and + as they apply, then the value.
    // A temporary animatable number of 0.75 reads "4 A T = 0.750000", and a property that was not
    // made reads "none".
    static std::string Describe(YProperty* property)
    {
        if (property == nullptr) return "none";
        return std::to_string(property->GetPropertyType()) + (property->IsAnimatable() ? " A" : "") +
               (property->IsUserProperty() ? " U" : "") + (property->IsTemporary() ? " T" : "") +
               (property->GetPropertyFlag(ePropertyFlagAnimated) ? " +" : "") + " = " +
               property->AsString().ToChars();
    }
};

// Each stored type name, with and without A, and near misses, against the generic lookups.
TEST_F(RecordsRead, EveryTypeNameAndDataTypeNameMakesWhatTheLookupsGive)
{
    // Names that are almost right: other case, a blank before or after, a letter too many, nothing
    // at all. A quick comparison in the reader must accept and refuse the same ones as the lookup
    // does.
    std::vector<std::string> typeNames = {"Int", "INT", "int ", " int", "intx", "Vector3d", "Color",
                                          "",    "Trigger", "Vector3", "Lcl Translation", "Number"};
    for (int type = 0; type < kPropertyTypeCount; ++type)
    {
        // The property serves only to turn each type number into its stored name, so a type added
        // later is covered without a change here.
        YPropertyTemplate<int> named;
        named.SetPropertyType(yPropertyType(type));
        typeNames.push_back(named.GetPropertyTypeName());
    }
    // Guards the loop below. Without data types registered it would add nothing, and the test
    // would pass having tried far less.
    ASSERT_GT(YDataTypeGetCount(), 10);
    for (int i = 0; i < YDataTypeGetCount(); ++i)
        typeNames.push_back(YDataTypeGet(i)->GetName());
    std::vector<RecordsCase> cases;
    // Every name is combined with five flag texts, and the running number gives each record a name
    // of its own. The second type name, "INT", thus begins at "P5", and with "A+U" it is "P7".
    for (size_t i = 0; i < typeNames.size(); ++i)
        for (const char* flags : {"", "A", "A+U", "U", "+"})
            cases.push_back({"P" + std::to_string(cases.size()), typeNames[i], flags, nullptr});
    // The same records with four numbers onto existing colours: those that name a vector type
    // set them, the others leave the colour alone.
    std::vector<RecordsCase> onColours = cases;
    for (RecordsCase& c : onColours)
        c.values = [](IRyxObject& f)
        {
            for (double value : {1.0, 2.0, 3.0, 4.0})
                f.FieldWriteD(value);
        };
    for (bool binary : {true, false})
    {
        // Each record meets a four-component colour that already exists. The record's type then
        // decides how many numbers are read, and the property's type does not.
        YObject* colours = MakeObject();
        for (const RecordsCase& c : onColours)
            colours->CreatePropertyFromType(c.name.c_str(), ePropertyColorRGBA, nullptr, false, false, nullptr);
        WriteAndRead(onColours, binary, nullptr, colours);
        for (const RecordsCase& c : onColours)
        {
            const yPropertyType type = TypeByTexts(c.typeName.c_str(), c.flags.c_str());
            if (type == ePropertyString || type == ePropertyCharPtr) continue; // a text read as a colour
            // A record of three takes three numbers; the fourth stays 0.
            const char* expected = type == ePropertyVector3D || type == ePropertyColorRGB
                                       ? "{1.000000,2.000000,3.000000,0.000000}"
                                   : type == ePropertyVector4D || type == ePropertyColorRGBA
                                       ? "{1.000000,2.000000,3.000000,4.000000}"
                                       : "{0.000000,0.000000,0.000000,0.000000}";
            EXPECT_STREQ(colours->FindPropertyByName(c.name.c_str())->AsString(), expected)
                << (binary ? "binary " : "ASCII ") << '"' << c.typeName << "\" \"" << c.flags << '"';
        }

        YObject* read = WriteAndRead(cases, binary);
        // The comparison object gets the same properties directly, without a file. Its flags are
        // then set by hand as the reader sets them: temporary without "U", animated with "+".
        YObject* expected = MakeObject();
        for (const RecordsCase& c : cases)
        {
            YProperty* made = MadeByTexts(expected, c.name, c.typeName.c_str(), c.flags.c_str());
            if (made != nullptr && std::strchr(c.flags.c_str(), 'U') == nullptr)
                made->GetPropertyInfo()->ModifyFlag(YPropertyInfo::eTemporary, true);
            if (made != nullptr && std::strchr(c.flags.c_str(), '+') != nullptr)
                made->ModifyPropertyFlag(ePropertyFlagAnimated, true);
            EXPECT_EQ(Describe(read->FindPropertyByName(c.name.c_str())), Describe(made))
                << (binary ? "binary " : "ASCII ") << '"' << c.typeName << "\" \"" << c.flags << '"';
        }
    }
}

// Values of the record's kind, texts with "::", values of another kind, and values missing.
TEST_F(RecordsRead, ValuesAndTextsAreReadAsTheirTypesSay)
{
    // "Short" has two numbers for three places, and the third reads as 0. "TextForNumber" and
    // "NoValue" have the wrong kind of value or none. "Odd::Flags" has an A in its flags, which
    // sends "int" to the data type names, where it is unknown.
    const std::vector<RecordsCase> cases = {
        {"Count", "int", "", [](IRyxObject& f) { f.FieldWriteI(7); }},
        {"Scale", "double", "U", [](IRyxObject& f) { f.FieldWriteD(2.5), f.FieldWriteD(0), f.FieldWriteD(10); }},
        {"Class::Label", "YString", "", [](IRyxObject& f) { f.FieldWriteC("Model::Cube"); }},
        {"Shown", "bool", "", [](IRyxObject& f) { f.FieldWriteI(3); }},
        {"Offset", "Vector3D", "", [](IRyxObject& f) { f.FieldWriteD(1), f.FieldWriteD(2), f.FieldWriteD(3); }},
        {"Short", "Vector3D", "", [](IRyxObject& f) { f.FieldWriteD(1), f.FieldWriteD(2); }},
        {"Tint", "Color", "A+", [](IRyxObject& f) { f.FieldWriteD(0.5), f.FieldWriteD(0.25), f.FieldWriteD(1); }},
        {"Weight", "Number", "A", [](IRyxObject& f) { f.FieldWriteD(0.75); }},
        {"TextForNumber", "double", "", [](IRyxObject& f) { f.FieldWriteC("12"); }},
        {"NoValue", "double", "", nullptr},
        {"Odd::Flags", "int", "Z::A", [](IRyxObject& f) { f.FieldWriteI(4); }},
    };
    // The first number is the property type. T stands where the flags lack "U", so "Scale" is the
    // one entry without it among those made. "Tint" is given three numbers, and its fourth
    // component comes out as 1.
    const std::map<std::string, std::string> expected = {
        {"Count", "1 T = 7"},
        {"Scale", "4 U = 2.500000"},
        {"Class::Label", "8 T = Model::Cube"},
        {"Shown", "2 T = True"},
        {"Offset", "13 T = {1.000000,2.000000,3.000000}"},
        {"Short", "13 T = {1.000000,2.000000,0.000000}"},
        {"Tint", "14 A T + = {0.500000,0.250000,1.000000,1.000000}"},
        {"Weight", "4 A T = 0.750000"},
        {"NoValue", "4 T = 0.000000"},
        // "Z::A" is read whole: the A makes the int's data type name unknown.
        {"Odd::Flags", "none"},
    };
    for (bool binary : {true, false})
    {
        YObject* read = WriteAndRead(cases, binary);
        for (const auto& [name, want] : expected)
            EXPECT_EQ(Describe(read->FindPropertyByName(name.c_str())), want) << (binary ? "binary " : "ASCII ") << name;
        // A binary text is no number; an ASCII value is a text either way.
        EXPECT_EQ(Describe(read->FindPropertyByName("TextForNumber")), binary ? "4 T = 0.000000" : "4 T = 12.000000");
    }
}

// Binary texts whose zero bytes are not a "::" mark end at the first zero, as a text read gives
// them; a number or raw bytes where a text belongs read as an empty text.
TEST_F(RecordsRead, DamagedBinaryTextsReadAsATextReadGivesThem)
{
    // A binary text with "::" is stored with its two halves exchanged and a zero and a one byte
    // between them: "zz::int" lies in the file as "int", 0, 1, "zz". The texts are chosen so that
    // what stands before the zero is what a cut text must give.
    const std::vector<RecordsCase> cases = {
        // Patched below into "int\0qzz", "U\0qA" and "Cut\0qName".
        {"CutType", "zz::int", "", [](IRyxObject& f) { f.FieldWriteI(5); }},
        {"CutFlags", "double", "A::U", [](IRyxObject& f) { f.FieldWriteD(1.5); }},
        {"Name::Cut", "int", "", [](IRyxObject& f) { f.FieldWriteI(6); }},
        // Stored "LongName\0\x01Space": its zero byte lies past the first eight.
        {"Space::LongName", "int", "", [](IRyxObject& f) { f.FieldWriteI(7); }},
        {"RawType", "double", "", [](IRyxObject& f) { f.FieldWriteD(9); }},
        {"NumberFlags", "double", "", [](IRyxObject& f) { f.FieldWriteD(2.5); }},
    };
    auto patch = [](Bytes& bytes)
    {
        // The lengths are given because the texts contain a zero, at which a plain construction
        // would stop: 3 + 2 + 2 = 7 for the first. The literal before "A" is split, as the
        // compiler would otherwise take the A for a further hexadecimal digit.
        for (const std::string& text : {std::string("int\0\x01zz", 7), std::string("U\0\x01" "A", 4),
                                       std::string("Cut\0\x01Name", 9)})
        {
            const size_t at = Find(bytes, text);
            ASSERT_NE(at, std::string::npos);
            // Replacing the one byte breaks the mark, and the zero before it is now an ordinary
            // end of text. The length stays the same, so the rest of the file remains readable.
            bytes[at + text.find('\x01')] = 'q';
        }
    };
    // The type of "RawType" and the flags of "NumberFlags" become raw bytes ('R') of the same text.
    YObject* read = WriteAndRead(cases, true,
                                 [&](Bytes& bytes)
                                 {
                                     patch(bytes);
                                     for (const std::string name : {"RawType", "NumberFlags"})
                                     {
                                         const size_t at = Find(bytes, name);
                                         ASSERT_NE(at, std::string::npos);
                                         // After the name, the type's code; after "double", the flags'.
                                         size_t next = at + name.size();
                                         // From the end of the name this steps over the type text:
                                         // one byte of code, four of length and the six letters of
                                         // "double", 11 in all. A type name of another length
                                         // would need another sum.
                                         if (name == "NumberFlags") next += 1 + 4 + 6;
                                         // Confirms that the position worked out above really is
                                         // the code of a text. If the layout changed, the patch
                                         // would stop here and not alter some other byte.
                                         ASSERT_EQ(bytes[next], 'S');
                                         bytes[next] = 'R';
                                     }
                                 });
    // Each cut text gives its part before the zero: the type "int", the flags "U" without the A,
    // the name "Cut". The raw bytes read as empty, which as a type name makes nothing and as flags
    // leaves a plain temporary property.
    EXPECT_EQ(Describe(read->FindPropertyByName("CutType")), "1 T = 5");
    EXPECT_EQ(Describe(read->FindPropertyByName("CutFlags")), "4 U = 1.500000");
    EXPECT_EQ(Describe(read->FindPropertyByName("Cut")), "1 T = 6");
    EXPECT_EQ(Describe(read->FindPropertyByName("Space::LongName")), "1 T = 7");
    EXPECT_EQ(Describe(read->FindPropertyByName("RawType")), "none");
    EXPECT_EQ(Describe(read->FindPropertyByName("NumberFlags")), "4 T = 2.500000");
}

} // namespace

namespace
{
// An object whose "Killer" property's getter destroys the file being written.
class FileKiller : public YObject
{
public:
    double Kill()
    {
        // The pointer is cleared before the file goes, so a getter asked again does not destroy it
        // twice. The cleared pointer also tells the test that the getter was called.
        if (IRyxObject* file = std::exchange(victim, nullptr)) file->Destroy(0);
        return 1.5;
    }
    IRyxObject* victim = nullptr;
};
} // namespace

TEST_F(RyxObjectTest, AGetterThatDestroysTheFileEndsThePropertyListWithoutACrash)
{
    // The value of the second property calls out and the file object goes: nothing after it is
    // written through the dead object, in either layout and either encoding.
    for (bool version5 : {false, true})
        for (bool binary : {true, false})
        {
            SCOPED_TRACE(std::string(version5 ? "v5" : "v6") + (binary ? " binary" : " ascii"));
            FileKiller* owner = Make<FileKiller>("Owner");
            // Stands outside the owner's own properties and goes at the end of each pass. Its
            // value comes from the getter, so simply reading it for the file runs Kill.
            YPropertyTemplate<double> killer;
            killer.SetPropertyInfo("Killer", owner, YPropertyGetter(&FileKiller::Kill));
            killer.Init(nullptr);
            // The killer is in the middle on purpose. The property before it shows that the list
            // is under way, and the one after it would be written through the dead file object if
            // the loop went on.
            YArrayTemplate<YProperty*> list;
            list.Add(Add(owner, "Before", ePropertyDouble));
            list.Add(&killer);
            list.Add(Add(owner, "After", ePropertyDouble));

            IRyxObject* file = YRyxObjectCreate();
            file->SetIsBeforeVersion6(version5);
            YRyxFileHeaderInfo info;
            info.mFileVersion = version5 ? 5800 : 6000;
            ASSERT_TRUE(file->ProjectCreateDirect(Path("killed.ryx").c_str(), binary, false, &info));
            owner->victim = file;
            // The file object is gone when this returns, so it is neither closed nor destroyed
            // afterwards. The check below asks the owner, which is still alive.
            file->FieldWritePropertiesList(list);
            EXPECT_EQ(owner->victim, nullptr) << "the getter was not asked";
        }
}

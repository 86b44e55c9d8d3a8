// Property records read as their texts say: every stored type name and data type name, flags,
// names with "::", texts whose zero bytes a text read cuts or rebuilds, and values of the wrong
// kind or missing, each giving the property that the type and flags of the record name.
#include "ryxfile/iryxobject.h"
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryxobjectglobal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "objectmodel/ydatatypes.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"

using namespace ryxsdk_600;
using namespace ryxtest;

namespace
{
struct RecordsCase
{
    std::string name;
    std::string typeName;
    std::string flags;
    // Writes the values after the texts.
    std::function<void(IRyxObject&)> values;
};

class RecordsRead : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        YPlug_Init();
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
        m_made.clear();
        YPlug_Terminate();
        TempFolderTest::TearDown();
    }
    YObject* MakeObject()
    {
        auto* object = new YObject;
        object->Construct(nullptr);
        m_made.emplace_back(object);
        return object;
    }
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
        if (patch)
        {
            Bytes bytes = ReadBytes(path);
            patch(bytes);
            WriteBytes(path, bytes);
        }
        if (target == nullptr) target = MakeObject();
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
    static std::string Describe(YProperty* property)
    {
        if (property == nullptr) return "none";
        return std::to_string(property->GetPropertyType()) + (property->IsAnimatable() ? " A" : "") +
               (property->IsUserProperty() ? " U" : "") + (property->IsTemporary() ? " T" : "") +
               (property->GetPropertyFlag(ePropertyFlagAnimated) ? " +" : "") + " = " +
               property->AsString().ToChars();
    }

    std::vector<HdlYPlug> m_made;
};

// Each stored type name, with and without A, and near misses, against the generic lookups.
TEST_F(RecordsRead, EveryTypeNameAndDataTypeNameMakesWhatTheLookupsGive)
{
    std::vector<std::string> typeNames = {"Int", "INT", "int ", " int", "intx", "Vector3d", "Color",
                                          "",    "Trigger", "Vector3", "Lcl Translation", "Number"};
    for (int type = 0; type < kPropertyTypeCount; ++type)
    {
        YPropertyTemplate<int> named;
        named.SetPropertyType(yPropertyType(type));
        typeNames.push_back(named.GetPropertyTypeName());
    }
    ASSERT_GT(YDataTypeGetCount(), 10);
    for (int i = 0; i < YDataTypeGetCount(); ++i)
        typeNames.push_back(YDataTypeGet(i)->GetName());
    std::vector<RecordsCase> cases;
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
    const std::vector<RecordsCase> cases = {
        // Patched below into "int\0qzz", "U\0qA" and "Cut\0qName".
        {"CutType", "zz::int", "", [](IRyxObject& f) { f.FieldWriteI(5); }},
        {"CutFlags", "double", "A::U", [](IRyxObject& f) { f.FieldWriteD(1.5); }},
        {"Name::Cut", "int", "", [](IRyxObject& f) { f.FieldWriteI(6); }},
        {"RawType", "double", "", [](IRyxObject& f) { f.FieldWriteD(9); }},
        {"NumberFlags", "double", "", [](IRyxObject& f) { f.FieldWriteD(2.5); }},
    };
    auto patch = [](Bytes& bytes)
    {
        for (const std::string text : {std::string("int\0\x01zz", 7), std::string("U\0\x01" "A", 4),
                                       std::string("Cut\0\x01Name", 9)})
        {
            const size_t at = Find(bytes, text);
            ASSERT_NE(at, std::string::npos);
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
                                         if (name == "NumberFlags") next += 1 + 4 + 6;
                                         ASSERT_EQ(bytes[next], 'S');
                                         bytes[next] = 'R';
                                     }
                                 });
    EXPECT_EQ(Describe(read->FindPropertyByName("CutType")), "1 T = 5");
    EXPECT_EQ(Describe(read->FindPropertyByName("CutFlags")), "4 U = 1.500000");
    EXPECT_EQ(Describe(read->FindPropertyByName("Cut")), "1 T = 6");
    EXPECT_EQ(Describe(read->FindPropertyByName("RawType")), "none");
    EXPECT_EQ(Describe(read->FindPropertyByName("NumberFlags")), "4 T = 2.500000");
}

} // namespace

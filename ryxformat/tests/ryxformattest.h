// Test helpers of the RYX format, shared by every test file of the folder: a fixture with the
// format registered and the file bytes pinned, the five encodings of the exporter, the table of
// scenes built in code that the round trip runs (write, read, write again, the two files equal
// byte for byte), import and export through the importer and exporter, and the documents the
// damage sweep and the fuzz corpus start from. Each kind of content adds its scenes to the table.
#pragma once

#include "foundation/tests/tempfolderfixture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "character/yryxcharacter.h"
#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "character/yryxpose.h"
#include "foundation/yryxmatrix.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "ryxfile/tests/yryxtestutil.h"
#include "ryxfile/yryx.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformatregistration.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "geometry/yryxmesh.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "scene/yryxthumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ryxformattest
{
using namespace ryxsdk_600;
using ryxtest::Bytes;

// The seed of the pinned key block of enciphered files.
inline constexpr uint32_t kKeySeed = 0x5EED;

// A fresh folder, an SDK manager, the format registered, and the creation time and key block of
// every file created pinned, so that two writes of one scene give the same bytes.
class RyxFormatTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        YRyxFormat_Register();
        YRyx::PinForTests(ryxtest::FixedTime(), kKeySeed);
        manager = std::make_unique<YRyxSdkManager>();
    }
    void TearDown() override
    {
        manager.reset();
        YRyx::UnpinForTests();
        TempFolderTest::TearDown();
    }

    std::unique_ptr<YRyxSdkManager> manager;
};

// With an importer, an exporter, a scene and native options, for the tests of the reader and the
// writers.
class RyxFrameTest : public RyxFormatTest
{
protected:
    void SetUp() override
    {
        RyxFormatTest::SetUp();
        importer = manager->CreateYRyxImporter();
        exporter = manager->CreateYRyxExporter();
        scene = manager->CreateYRyxScene();
        options = YStreamOptionsRyxCreate();
    }
    void TearDown() override
    {
        options->Destroy(0);
        RyxFormatTest::TearDown();
    }

    YRyxImporter* importer = nullptr;
    YRyxExporter* exporter = nullptr;
    YRyxScene* scene = nullptr;
    YStreamOptionsRyx* options = nullptr;
};

// The exporter's native rows.
struct RyxEncoding
{
    const char* name;
    int exportRow;
    bool binary;
    bool enciphered;
    bool version5;
};

inline const RyxEncoding kRyxEncodings[] = {
    {"v6_binary", YRyxExporter::eRyxBinary, true, false, false},
    {"v6_ascii", YRyxExporter::eRyxAscii, false, false, false},
    {"v6_enciphered", YRyxExporter::eRyxEncrypted, true, true, false},
    {"v5_binary", YRyxExporter::eRyx5Binary, true, false, true},
    {"v5_ascii", YRyxExporter::eRyx5Ascii, false, false, true},
};

// Texts that matter to the encodings: delimiters, comment marks, quotes, brackets, blanks at both
// ends, a long line.
inline const char* const kAwkwardTexts[] = {
    "plain",
    "  blanks at both ends  ",
    "{braces} [brackets] (parens)",
    "a, b; c: d @ e",
    "quote \" and 'single'",
    "line\nfeed and\rreturn",
    "Model::Cube::Scene",
    "",
};

inline std::string LongLine()
{
    std::string text;
    for (int i = 0; text.size() < 300; ++i)
        text += "word" + std::to_string(i) + (i % 7 == 0 ? ", " : " ");
    return text;
}

// A thumbnail of the manager's filled with a pattern.
inline YRyxThumbnail* MakeThumbnail(YRyxSdkManager& manager, YRyxThumbnail::EDataFormat format,
                                    YRyxThumbnail::EImageSize size)
{
    YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
    thumbnail->SetDataFormat(format);
    thumbnail->SetSize(size);
    unsigned char* pixels = thumbnail->GetThumbnailImage();
    for (unsigned i = 0; i < thumbnail->GetSizeInBytes(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return thumbnail;
}

inline void ExpectSameThumbnail(const YRyxThumbnail* expected, const YRyxThumbnail* actual, const std::string& where)
{
    ASSERT_EQ(expected == nullptr, actual == nullptr) << where;
    if (expected == nullptr) return;
    EXPECT_EQ(expected->GetDataFormat(), actual->GetDataFormat()) << where;
    ASSERT_EQ(expected->GetSize(), actual->GetSize()) << where;
    EXPECT_EQ(0, std::memcmp(expected->GetThumbnailImage(), actual->GetThumbnailImage(), expected->GetSizeInBytes()))
        << where;
}

// Scene information of the manager's with the texts given (the title first, the others after it
// in order) and a thumbnail, or none.
inline YRyxSceneInfo* MakeSceneInfo(YRyxSdkManager& manager, const std::vector<std::string>& texts,
                                    YRyxThumbnail* thumbnail)
{
    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    YString* fields[] = {&info->mTitle,    &info->mSubject,  &info->mAuthor,
                         &info->mKeywords, &info->mRevision, &info->mComment};
    for (size_t i = 0; i < 6 && i < texts.size(); ++i)
        *fields[i] = texts[i].c_str();
    info->SetSceneThumbnail(thumbnail);
    return info;
}

// The texts as a file of that encoding gives them back.
inline std::string AsStored(const std::string& text, bool binary)
{
    return binary ? text : ryxtest::AsciiText(text);
}

inline void ExpectSameSceneInfo(const YRyxSceneInfo& expected, const YRyxSceneInfo& actual, bool binary,
                                const std::string& where)
{
    EXPECT_EQ(AsStored(expected.mTitle.ToChars(), binary), actual.mTitle.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mSubject.ToChars(), binary), actual.mSubject.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mAuthor.ToChars(), binary), actual.mAuthor.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mKeywords.ToChars(), binary), actual.mKeywords.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mRevision.ToChars(), binary), actual.mRevision.ToChars()) << where;
    EXPECT_EQ(AsStored(expected.mComment.ToChars(), binary), actual.mComment.ToChars()) << where;
    ExpectSameThumbnail(expected.GetSceneThumbnail(), actual.GetSceneThumbnail(), where);
}

// One scene of the round trip: how to build it, the password it is written and read with (empty:
// none), and what the scene read back must hold in each encoding.
struct RyxSceneCase
{
    std::string name;
    std::string password;
    std::function<void(YRyxSdkManager&, YRyxScene&)> build;
    std::function<void(const YRyxScene& built, const YRyxScene& read, const RyxEncoding&)> check;
    // Left out of the version 5 encodings, whose documents carry no nodes yet.
    bool version6Only = false;
    // Left out of the version 6 encodings (time markers travel only in version 5 documents).
    bool version5Only = false;
};

// The scene information travels in the "Summary", which only binary files carry.
inline void CheckSceneInfoInBinary(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    if (!encoding.binary) return;
    ASSERT_NE(read.GetSceneInfo(), nullptr) << encoding.name;
    ExpectSameSceneInfo(*built.GetSceneInfo(), *read.GetSceneInfo(), true, encoding.name);
}


// ---- scenes of nodes ----

// A null node made under the parent. (A node without attribute is written as a null and reads
// back as one.)
inline YRyxNode* AddNode(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name)
{
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    node->SetNodeAttribute(manager.CreateYRyxNull());
    EXPECT_TRUE(parent->AddChild(node)) << name;
    return node;
}

// The text as an ASCII file stores it: a double quote becomes a single one, a line feed or a
// carriage return a blank.
inline std::string AsciiForm(std::string text)
{
    for (char& c : text)
        c = c == '"' ? '\'' : c == '\n' || c == '\r' ? ' ' : c;
    return text;
}

// The nodes below the root, each before its children, one line each: depth, name, type name,
// display values (visibility, shading, culling, multi-layer, multi-take) and the default transform.
inline std::vector<std::string> Outline(const YRyxScene& scene)
{
    std::vector<std::string> lines;
    std::vector<std::pair<YRyxNode*, int>> pending;
    YRyxNode* root = scene.GetRootNode();
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back({root->GetChild(i), 1});
    while (!pending.empty())
    {
        auto [node, depth] = pending.back();
        pending.pop_back();
        YRyxVector4 t, r, s;
        node->GetDefaultT(t);
        node->GetDefaultR(r);
        node->GetDefaultS(s);
        std::ostringstream line;
        line << depth << " " << node->GetName() << " " << node->GetTypeName().ToChars() << " v"
             << node->GetVisibility() << " s" << node->GetShadingMode() << " c" << node->mCullingType << " l"
             << node->GetMultiLayer() << " t" << node->GetMultiTakeMode() << " T" << t[0] << "," << t[1] << ","
             << t[2] << " R" << r[0] << "," << r[1] << "," << r[2] << " S" << s[0] << "," << s[1] << "," << s[2];
        lines.push_back(line.str());
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back({node->GetChild(i), depth + 1});
    }
    return lines;
}

// The limits of a node as the version 5 "Limits" block sees them; with manualOnly, the values of
// automatic channels (which that block does not carry) are left out.
inline std::string LimitsText(YRyxNode* node, bool manualOnly = false)
{
    YRyxLimitsUtilities limits(node->GetLimits());
    std::ostringstream text;
    for (int c = 0; c < 3; ++c)
    {
        const auto type = YRyxLimitsUtilities::ELimitType(c);
        text << "TRS"[c] << " a" << limits.GetAuto(type) << " e" << limits.GetEnable(type);
        if (manualOnly && limits.GetAuto(type))
        {
            text << "; ";
            continue;
        }
        for (const YRyxVector4& v : {limits.GetDefault(type), limits.GetMin(type), limits.GetMax(type)})
            text << " " << v[0] << "," << v[1] << "," << v[2];
        text << "; ";
    }
    return text.str();
}

// A user property's name, type, label (when asked), limits and default value.
inline std::string UserPropertyText(YRyxUserProperty* property, bool label)
{
    std::ostringstream text;
    text << property->GetName().ToChars() << " " << YRyxUserProperty::GetPropertyTypeName(property->GetPropertyType());
    if (label) text << " '" << property->GetLabel(false).ToChars() << "'";
    text << " " << property->GetMinLimit() << " " << property->GetMaxLimit() << " ";
    double a = 0, b = 0, c = 0;
    switch (property->GetPropertyType())
    {
    case YRyxUserProperty::eBool:
    {
        bool value = false;
        property->GetDefaultValue(value);
        text << value;
        break;
    }
    case YRyxUserProperty::eInteger:
    {
        int value = 0;
        property->GetDefaultValue(value);
        text << value;
        break;
    }
    case YRyxUserProperty::eReal:
        property->GetDefaultValue(a);
        text << a;
        break;
    default:
        property->GetDefaultValue(a, b, c);
        text << a << "," << b << "," << c;
        break;
    }
    return text.str();
}

// The user properties of a node that carry the user flag. Version 6 property lists carry no
// labels.
inline std::vector<std::string> UserProperties(YRyxTakeNodeContainer* object, bool labels = false)
{
    std::vector<std::string> texts;
    for (int i = 0; i < object->GetPropertyCount(); ++i)
        if (YRyxUserProperty* property = object->GetProperty(i); property->GetFlag(YRyxUserProperty::eUser))
            texts.push_back(UserPropertyText(property, labels));
    return texts;
}

// Adds a user property of the type with a default value and limits.
inline YRyxUserProperty* AddUserProperty(YRyxSdkManager& manager, YRyxTakeNodeContainer* object, const char* name,
                                         const char* type, const char* label)
{
    YRyxUserProperty* property = manager.CreateYRyxUserProperty(name, type, label);
    EXPECT_NE(property, nullptr) << name;
    property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
    object->AddProperty(property);
    return property;
}

// Both versions' documents carry the nodes.
inline bool CarriesNodes(const RyxEncoding&)
{
    return true;
}

inline void CheckOutline(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    if (!CarriesNodes(encoding)) return;
    std::vector<std::string> expected = Outline(built);
    if (!encoding.binary)
        for (std::string& line : expected)
            line = AsciiForm(line);
    EXPECT_EQ(expected, Outline(read)) << encoding.name;
}

// The object's take node of that name; null when it has none.
inline YRyxTakeNode* TakeNodeNamed(YRyxTakeNodeContainer& object, const char* take)
{
    for (int i = 0; i < object.GetTakeNodeCount(); ++i)
        if (std::strcmp(object.GetTakeNodeName(i), take) == 0) return object.GetTakeNode(i);
    return nullptr;
}

// Sets keys (time in seconds, value) on a curve of the object's take.
inline void SetTakeKeys(YRyxTakeNodeContainer& object, const char* take,
                        const std::function<YFCurve*(YRyxTakeNode&)>& curveOf,
                        const std::vector<std::pair<double, float>>& keys)
{
    YRyxTakeNode* node = TakeNodeNamed(object, take);
    ASSERT_NE(node, nullptr) << take;
    YFCurve* curve = curveOf(*node);
    ASSERT_NE(curve, nullptr) << take;
    for (const auto& [seconds, value] : keys)
    {
        YTime time;
        time.SetSecondDouble(seconds);
        YFCurveKey key;
        key.Set(time, value);
        curve->KeyAdd(time, key);
    }
}

// Names of user properties of every type the SDK lists, "p" and the type name, three of each: the
// plain name, the name with its own type's suffix and with the next type's, as " (Real)".
inline std::vector<std::string> UserPropertyCaseNames()
{
    std::vector<std::string> types;
    for (int code = 1; YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::EUserPropertyType(code));
         ++code)
        types.emplace_back(YRyxUserProperty::GetPropertyTypeName(YRyxUserProperty::EUserPropertyType(code)));
    std::vector<std::string> names;
    for (size_t t = 0; t < types.size(); ++t)
    {
        const std::string plain = "p" + types[t];
        names.insert(names.end(), {plain, plain + " (" + types[t] + ")",
                                   plain + " (" + types[(t + 1) % types.size()] + ")"});
    }
    return names;
}

// The type name of a property named by UserPropertyCaseNames.
inline std::string UserPropertyCaseType(const std::string& name)
{
    return name.substr(1, name.find(' ') - 1);
}

// The curve of a user property's channel in a take: its own, or the Y member of a colour or
// vector.
inline YFCurve* UserPropertyCurve(YRyxTakeNode& take, const std::string& name)
{
    const std::string type = UserPropertyCaseType(name);
    return take.GetYFCurve(name.c_str(), type == "Color" || type == "Vector" ? "Y" : nullptr, nullptr);
}

// Adds the scenes of nodes to the table.
inline void AddNodeScenes(std::vector<RyxSceneCase>& table)
{
    // Many children of the root with names made of the format's awkward bytes, and a few of
    // them with children of their own.
    table.push_back({"hierarchy_wide", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         int n = 0;
                         for (const char* text : kAwkwardTexts)
                         {
                             YRyxNode* node = AddNode(manager, scene.GetRootNode(), std::string(text) + std::to_string(n++));
                             if (n % 3 == 0) AddNode(manager, node, "child of " + std::to_string(n));
                         }
                         for (int i = 0; i < 40; ++i)
                             AddNode(manager, scene.GetRootNode(), "wide" + std::to_string(i));
                         AddNode(manager, scene.GetRootNode(), LongLine());
                     },
                     CheckOutline, true});
    table.push_back({"hierarchy_deep", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxNode* parent = scene.GetRootNode();
                         for (int i = 0; i < 60; ++i)
                             parent = AddNode(manager, parent, "deep" + std::to_string(i));
                         AddNode(manager, scene.GetRootNode(), "beside");
                     },
                     CheckOutline, true});
    // Display values, take modes, a null, and default transforms (the channels of the default
    // take).
    table.push_back({"display_and_transform", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         for (int i = 0; i < 6; ++i)
                         {
                             YRyxNode* node = AddNode(manager, scene.GetRootNode(), "n" + std::to_string(i));
                             node->SetShadingMode(YRyxNode::EShadingMode(i));
                             node->mCullingType = i % 3;
                             node->SetVisibility(i % 2 == 0);
                             node->SetMultiLayer(i % 2 == 1);
                             node->SetMultiTakeMode(YRyxNode::EMultiTakeMode(i % 2));
                             node->SetDefaultT(YRyxVector4(i, -1.5 * i, 1e-7, 0));
                             node->SetDefaultR(YRyxVector4(90.0 * i, 0.25, -180, 0));
                             node->SetDefaultS(YRyxVector4(1, 2 + i, 0.5, 0));
                         }
                         YRyxNode* null = AddNode(manager, scene.GetRootNode(), "null");
                         null->GetNull()->SetSize(2.5);
                     },
                     CheckOutline, true});
    // Every combination of manual translation, rotation and scaling limits, and manual ones left
    // disabled.
    table.push_back({"limits", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         for (int mask = 0; mask < 9; ++mask)
                         {
                             YRyxNode* node = AddNode(manager, scene.GetRootNode(), "limits" + std::to_string(mask));
                             YRyxLimitsUtilities limits(node->GetLimits());
                             for (int c = 0; c < 3; ++c)
                             {
                                 const auto type = YRyxLimitsUtilities::ELimitType(c);
                                 const bool manual = mask == 8 || (mask >> c & 1) != 0;
                                 limits.SetAuto(type, !manual);
                                 if (!manual) continue;
                                 // A manual rotation makes the rotation space serve the limits
                                 // only, a flag the properties give back with pivot values only.
                                 if (c == 1) node->SetRotationOrder(YRyxNode::eSourceSet, eEulerZYX);
                                 limits.SetEnable(type, mask != 8);
                                 limits.SetMin(type, YRyxVector4(-1 - c, -2.5, -mask, 0));
                                 limits.SetMax(type, YRyxVector4(1 + c, 2.5, mask + 0.5, 0));
                             }
                         }
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         if (!CarriesNodes(encoding)) return;
                         ASSERT_EQ(read.GetRootNode()->GetChildCount(), 9) << encoding.name;
                         for (int i = 0; i < 9; ++i)
                             EXPECT_EQ(LimitsText(built.GetRootNode()->GetChild(i)),
                                       LimitsText(read.GetRootNode()->GetChild(i)))
                                 << encoding.name << " limits" << i;
                     },
                     true});
    // A look-at target with an up-vector node, an up-vector node alone, a target outside the
    // looking node's branch.
    table.push_back({"targets", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxNode* root = scene.GetRootNode();
                         YRyxNode* looking = AddNode(manager, root, "looking");
                         YRyxNode* target = AddNode(manager, root, "target");
                         YRyxNode* up = AddNode(manager, target, "up");
                         YRyxNode* upOnly = AddNode(manager, root, "up only");
                         looking->SetTarget(target);
                         looking->SetTargetUp(up);
                         upOnly->SetTargetUp(looking);
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         CheckOutline(built, read, encoding);
                         if (!CarriesNodes(encoding)) return;
                         YRyxNode* root = read.GetRootNode();
                         YRyxNode* looking = root->FindChild("looking");
                         YRyxNode* upOnly = root->FindChild("up only");
                         ASSERT_NE(looking, nullptr) << encoding.name;
                         ASSERT_NE(upOnly, nullptr) << encoding.name;
                         EXPECT_EQ(looking->GetTarget(), root->FindChild("target")) << encoding.name;
                         EXPECT_EQ(looking->GetTargetUp(), root->FindChild("up")) << encoding.name;
                         EXPECT_EQ(upOnly->GetTarget(), nullptr) << encoding.name;
                         EXPECT_EQ(upOnly->GetTargetUp(), looking) << encoding.name;
                     },
                     true});
    // User properties of every type the SDK has (its own list of type names), each named plain, with
    // its type's suffix and with another type's, with and without limits and labels, keyed in a
    // take; and a generic node's, which version 5 files do not carry.
    table.push_back({"user_properties", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxNode* node = AddNode(manager, scene.GetRootNode(), "props");
                         int i = 0;
                         for (const std::string& name : UserPropertyCaseNames())
                         {
                             const std::string type = UserPropertyCaseType(name);
                             YRyxUserProperty* property =
                                 AddUserProperty(manager, node, name.c_str(), type.c_str(),
                                                 i % 2 ? "" : ("{" + name + "}").c_str());
                             if (i % 3 == 0) property->SetLimits(-2.0 - i, 8.0 + i);
                             property->SetDefaultValue(i % 2 == 0);
                             property->SetDefaultValue(-7 - i);
                             property->SetDefaultValue(0.125 * (i + 1));
                             property->SetDefaultValue(1.0 / (i + 2), 0.5, 0.25 + 0.03125 * i);
                             ++i;
                         }
                         ASSERT_TRUE(scene.CreateTake("Take 001"));
                         for (const std::string& name : UserPropertyCaseNames())
                             SetTakeKeys(*node, "Take 001",
                                         [&](YRyxTakeNode& t) { return UserPropertyCurve(t, name); },
                                         {{0.0, 1.f}, {0.5, -2.5f}, {1.0, 4.f}});
                         YRyxGenericNode* generic = manager.CreateYRyxGenericNode("generic");
                         EXPECT_TRUE(scene.AddGenericNode(generic));
                         AddUserProperty(manager, generic, "weight", "Real", "Weight")->SetDefaultValue(0.75);
                         EXPECT_TRUE(scene.AddGenericNode(manager.CreateYRyxGenericNode("  second, generic  ")));
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         YRyxNode* builtNode = built.GetRootNode()->FindChild("props");
                         YRyxNode* node = read.GetRootNode()->FindChild("props");
                         ASSERT_NE(node, nullptr) << encoding.name;
                         // Version 6 property lists carry no labels.
                         EXPECT_EQ(UserProperties(builtNode, encoding.version5),
                                   UserProperties(node, encoding.version5))
                             << encoding.name;
                         // Each property's curve, found by its name, holds its keys and gives its values
                         // between them.
                         YRyxTakeNode* builtTake = TakeNodeNamed(*builtNode, "Take 001");
                         YRyxTakeNode* take = TakeNodeNamed(*node, "Take 001");
                         ASSERT_NE(take, nullptr) << encoding.name;
                         for (const std::string& name : UserPropertyCaseNames())
                         {
                             YFCurve* expected = UserPropertyCurve(*builtTake, name);
                             YFCurve* curve = UserPropertyCurve(*take, name);
                             ASSERT_NE(curve, nullptr) << encoding.name << " " << name;
                             EXPECT_EQ(curve->KeyGetCount(), 3) << encoding.name << " " << name;
                             for (const double seconds : {0.0, 0.25, 0.5, 0.8, 1.0})
                             {
                                 YTime time;
                                 time.SetSecondDouble(seconds);
                                 EXPECT_EQ(curve->Evaluate(time), expected->Evaluate(time))
                                     << encoding.name << " " << name << " at " << seconds;
                             }
                         }
                         if (encoding.version5) return;
                         ASSERT_EQ(read.GetGenericNodeCount(), 2) << encoding.name;
                         auto& builtScene = const_cast<YRyxScene&>(built);
                         auto& readScene = const_cast<YRyxScene&>(read);
                         for (int i = 0; i < 2; ++i)
                         {
                             EXPECT_STREQ(builtScene.GetGenericNode(i)->GetName(), readScene.GetGenericNode(i)->GetName())
                                 << encoding.name;
                             EXPECT_EQ(UserProperties(builtScene.GetGenericNode(i)),
                                       UserProperties(readScene.GetGenericNode(i)))
                                 << encoding.name;
                         }
                     }});
}

// ---- scenes with takes ----

// The keys of every curve of the object's take of that name, one line per curve with keys: the
// channel's path, then each key's time in ticks and value. "none" without such a take.
inline std::string TakeKeysText(YRyxTakeNodeContainer& object, const char* take)
{
    YRyxTakeNode* node = TakeNodeNamed(object, take);
    if (node == nullptr || node->GetYFCurveNode() == nullptr) return "none";
    std::ostringstream text;
    std::function<void(YFCurveNode*, const std::string&)> walk = [&](YFCurveNode* channel, const std::string& path)
    {
        const std::string here = path + "/" + channel->GetName();
        if (YFCurve* curve = channel->FCurveGet(); curve != nullptr && curve->KeyGetCount() > 0)
        {
            text << here << ":";
            for (int k = 0; k < curve->KeyGetCount(); ++k)
                text << " " << curve->KeyGetTime(k).Get() << "=" << curve->KeyGetValue(k);
            text << "\n";
        }
        for (int i = 0; i < channel->GetCount(); ++i)
            if (YFCurveNode* child = channel->Get(i)) walk(child, here);
    };
    walk(node->GetYFCurveNode(), "");
    return text.str();
}

inline std::vector<std::string> TakeNames(YRyxScene& scene)
{
    YArrayTemplate<YString*> names;
    scene.FillTakeNameArray(names);
    std::vector<std::string> texts;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        texts.emplace_back(names[i]->ToChars());
        delete names[i];
    }
    return texts;
}

inline std::string SpanText(const YTimeSpan& span)
{
    return std::to_string(span.GetStart().Get()) + ".." + std::to_string(span.GetStop().Get());
}

inline YTimeSpan Seconds(double start, double stop)
{
    YTime a, b;
    a.SetSecondDouble(start);
    b.SetSecondDouble(stop);
    return YTimeSpan(a, b);
}

// Names sort as they were added, so that version 5 files, whose root children come back in byte
// order of their names, keep the order too.
inline void AddTakeScenes(std::vector<RyxSceneCase>& table)
{
    // Several takes: explicit spans with comments and a thumbnail, a take without take info whose
    // name holds a blank and a tab, a take with zero spans and nothing animated, a take not
    // selected; keys on transforms, visibility and a user property, one take's keys on another node.
    table.push_back(
        {"takes", "",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             YRyxNode* arm = AddNode(manager, scene.GetRootNode(), "Arm");
             YRyxNode* body = AddNode(manager, scene.GetRootNode(), "Body");
             YRyxNode* hand = AddNode(manager, body, "Hand");
             AddUserProperty(manager, arm, "bend (Real)", "Real", "Bend")->SetDefaultValue(0.5);
             for (const char* take : {"Walk", "Run fast\tnow", "Idle", "Hidden"})
                 EXPECT_TRUE(scene.CreateTake(take));
             SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); },
                         {{0.0, 1.f}, {0.5, 2.5f}, {1.0, -1.f}});
             SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& t) { return t.GetYFCurve(nullptr, nullptr, "bend (Real)"); },
                         {{0.25, 0.75f}});
             SetTakeKeys(*hand, "Walk", [](YRyxTakeNode& t) { return t.GetVisibility(); }, {{0.0, 1.f}, {1.0, 0.f}});
             SetTakeKeys(*body, "Run fast\tnow", [](YRyxTakeNode& t) { return t.GetEulerRotationY(); },
                         {{2.0, 10.f}, {3.0, 90.f}});
             YRyxTakeInfo walk;
             walk.mName = "Walk";
             walk.mDescription = "walk, \"fast\" {1}; ; end";
             walk.mLocalTimeSpan = Seconds(0.0, 2.0);
             walk.mReferenceTimeSpan = Seconds(-1.0, 3.0);
             walk.SetTakeThumbnail(MakeThumbnail(manager, YRyxThumbnail::eRGB_24, YRyxThumbnail::e64x64));
             YRyxTakeInfo idle;
             idle.mName = "Idle";
             YRyxTakeInfo hidden;
             hidden.mName = "Hidden";
             hidden.mSelect = 0;
             for (const YRyxTakeInfo* info : {&walk, &idle, &hidden})
                 EXPECT_TRUE(scene.SetTakeInfo(*info));
             scene.SetCurrentTake("Walk");
         },
         [](const YRyxScene& builtConst, const YRyxScene& readConst, const RyxEncoding& encoding)
         {
             auto& built = const_cast<YRyxScene&>(builtConst);
             auto& read = const_cast<YRyxScene&>(readConst);
             const std::string where = encoding.name;
             EXPECT_EQ(TakeNames(read), (std::vector<std::string>{"Default", "Walk", "Run fast\tnow", "Idle"})) << where;
             EXPECT_STREQ(read.GetCurrentTakeName(), "Walk") << where;
             for (const char* name : {"Arm", "Body", "Hand"})
             {
                 YRyxNode* before = built.GetRootNode()->FindChild(name);
                 YRyxNode* after = read.GetRootNode()->FindChild(name);
                 ASSERT_NE(after, nullptr) << where << " " << name;
                 for (const char* take : {"Walk", "Run fast\tnow", "Idle"})
                     EXPECT_EQ(TakeKeysText(*before, take), TakeKeysText(*after, take)) << where << " " << name << " " << take;
                 EXPECT_EQ(TakeKeysText(*after, "Hidden"), "none") << where;
             }
             EXPECT_NE(TakeKeysText(*read.GetRootNode()->FindChild("Arm"), "Walk").find("bend"), std::string::npos);
             const YRyxTakeInfo* walk = read.GetTakeInfo(YString("Walk"));
             ASSERT_NE(walk, nullptr) << where;
             EXPECT_EQ(walk->mDescription.ToChars(), AsStored("walk, \"fast\" {1}; ; end", encoding.binary)) << where;
             EXPECT_EQ(SpanText(walk->mLocalTimeSpan), SpanText(Seconds(0.0, 2.0))) << where;
             EXPECT_EQ(SpanText(walk->mReferenceTimeSpan), SpanText(Seconds(-1.0, 3.0))) << where;
             ExpectSameThumbnail(built.GetTakeInfo(YString("Walk"))->GetTakeThumbnail(), walk->GetTakeThumbnail(), where);
             // The writer stored the default spans of the missing take info: the take's own
             // animation, and 0 to 1 second for the take without any. The written scene keeps
             // no info for it.
             const YRyxTakeInfo* run = read.GetTakeInfo(YString("Run fast\tnow"));
             ASSERT_NE(run, nullptr) << where;
             EXPECT_EQ(SpanText(run->mLocalTimeSpan), SpanText(Seconds(2.0, 3.0))) << where;
             EXPECT_EQ(SpanText(run->mReferenceTimeSpan), SpanText(Seconds(2.0, 3.0))) << where;
             EXPECT_EQ(built.GetTakeInfo(YString("Run fast\tnow")), nullptr) << where;
             const YRyxTakeInfo* idle = read.GetTakeInfo(YString("Idle"));
             ASSERT_NE(idle, nullptr) << where;
             EXPECT_EQ(SpanText(idle->mReferenceTimeSpan), SpanText(Seconds(0.0, 1.0))) << where;
             EXPECT_EQ(read.GetTakeInfo(YString("Hidden")), nullptr) << where;
         }});
    // Targets and up-vector nodes by name, and children in their own order below a node.
    table.push_back({"targets", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxNode* aim = AddNode(manager, scene.GetRootNode(), "Aim");
                         YRyxNode* cam = AddNode(manager, scene.GetRootNode(), "Cam");
                         YRyxNode* up = AddNode(manager, scene.GetRootNode(), "Up");
                         YRyxNode* lens = AddNode(manager, cam, "Lens");
                         AddNode(manager, cam, "Body");
                         cam->SetTarget(aim);
                         cam->SetTargetUp(up);
                         lens->SetTarget(aim);
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         std::vector<std::string> expected = Outline(built);
                         EXPECT_EQ(expected, Outline(read)) << encoding.name;
                         YRyxNode* cam = read.GetRootNode()->FindChild("Cam");
                         YRyxNode* lens = read.GetRootNode()->FindChild("Lens");
                         ASSERT_TRUE(cam != nullptr && lens != nullptr) << encoding.name;
                         ASSERT_NE(cam->GetTarget(), nullptr) << encoding.name;
                         EXPECT_STREQ(cam->GetTarget()->GetName(), "Model::Aim") << encoding.name;
                         ASSERT_NE(cam->GetTargetUp(), nullptr) << encoding.name;
                         EXPECT_STREQ(cam->GetTargetUp()->GetName(), "Model::Up") << encoding.name;
                         EXPECT_EQ(lens->GetTarget(), cam->GetTarget()) << encoding.name;
                     }});
}

// ---- scenes of characters, control set plugs and poses ----

inline YRyxCharacter* AddCharacter(YRyxScene& scene, const char* name)
{
    YRyxCharacter* character = scene.GetCharacter(scene.CreateCharacter(name));
    EXPECT_NE(character, nullptr) << name;
    return character;
}

// A link with offsets that differ by k, a template name and a node when given.
inline YRyxCharacterLink CharacterLinkOf(double k, const std::string& templateName, YRyxNode* node = nullptr)
{
    YRyxCharacterLink link;
    link.mNode = node;
    link.mTemplateName = templateName.c_str();
    link.mOffsetT = YRyxVector4(k, -k, 0.5, 1);
    link.mOffsetR = YRyxVector4(10 * k, 0, -90, 1);
    link.mOffsetS = YRyxVector4(1 + k, 2, 0.25, 1);
    return link;
}

inline std::string NodeNameOf(const YRyxNode* node)
{
    return node != nullptr ? node->GetName() : "-";
}

// One line per present link: body part, node, template name (as the encoding stores it) and
// offsets. Without version5, as a version 6 record and its connections carry the link: the floor
// contacts, which have no link property, without their node; the "GAMEMODEPARENT" group, which
// the record lacks, with its node only.
inline std::vector<std::string> CharacterLinkLines(const YRyxCharacter& character, bool binary, bool version5 = true)
{
    std::vector<std::string> lines;
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        YRyxCharacterLink link;
        if (!character.GetCharacterLink(id, &link)) continue;
        int group = -1, index = -1;
        if (!version5 && YRyxCharacter::GetCharacterGroupIndexByElement(id, &group, &index) &&
            group == eCharacterGroupGameModeParent)
        {
            YRyxNode* node = link.mNode;
            link.Reset();
            link.mNode = node;
        }
        if (!version5 && (id == eCharacterLeftFloorContact || id == eCharacterRightFloorContact ||
                          id == eCharacterLeftHandFloorContact || id == eCharacterRightHandFloorContact))
            link.mNode = nullptr;
        if (!link.IsPresent()) continue;
        std::ostringstream line;
        line << id << " " << NodeNameOf(link.mNode) << " '" << AsStored(link.mTemplateName.ToChars(), binary) << "'";
        for (const YRyxVector4* v : {&link.mOffsetT, &link.mOffsetR, &link.mOffsetS})
            line << " " << (*v)[0] << "," << (*v)[1] << "," << (*v)[2];
        lines.push_back(line.str());
    }
    return lines;
}

// The control set's type, locks, present links, effectors and auxiliary nodes of set 1.
inline std::vector<std::string> ControlSetLines(const YRyxControlSet& controlSet, bool binary)
{
    std::vector<std::string> lines;
    std::ostringstream head;
    head << "type " << controlSet.GetType() << " locks " << controlSet.GetLockTransform() << controlSet.GetLock3DPick();
    lines.push_back(head.str());
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        YRyxControlSetLink link;
        if (controlSet.GetControlSetLink(id, &link))
            lines.push_back("link " + std::to_string(id) + " " + NodeNameOf(link.mNode) + " '" +
                            AsStored(link.mTemplateName.ToChars(), binary) + "'");
    }
    for (int id = 0; id < kEffectorNodeIdCount; ++id)
    {
        YRyxEffector effector;
        if (controlSet.GetEffector(id, &effector))
            lines.push_back("effector " + std::to_string(id) + " " + NodeNameOf(effector.mNode) + " " +
                            std::to_string(effector.mShow) + std::to_string(effector.mTActive) +
                            std::to_string(effector.mRActive) + std::to_string(effector.mCandidateTActive) +
                            std::to_string(effector.mCandidateRActive));
        YRyxNode* aux = nullptr;
        if (controlSet.GetEffectorAux(id, &aux, 1)) lines.push_back("aux " + std::to_string(id) + " " + NodeNameOf(aux));
    }
    return lines;
}

inline std::vector<std::string> FilterSetLines(const YRyxFilterSet& filterSet)
{
    std::vector<std::string> lines;
    for (int p = 0; p < YRyxFilterSet::GetParameterCount(); ++p)
    {
        std::ostringstream line;
        line << YRyxFilterSet::GetParameterName(p) << " " << filterSet.GetParameterMode(p) << " "
             << filterSet.GetParameterValue(p);
        lines.push_back(line.str());
    }
    return lines;
}

// The entries of the scene's poses: name, type, then per entry node name, matrix and local flag.
inline std::vector<std::string> PoseLines(const YRyxScene& scene, bool binary)
{
    std::vector<std::string> lines;
    for (int i = 0; i < scene.GetPoseCount(); ++i)
    {
        YRyxPose* pose = scene.GetPose(i);
        lines.push_back(std::string(pose->GetName()) + " " + pose->GetTypeName().ToChars());
        for (int e = 0; e < pose->GetCount(); ++e)
        {
            std::ostringstream line;
            line << "  " << AsStored(pose->GetNodeName(e).ToChars(), binary) << " " << pose->IsLocalMatrix(e);
            for (int v = 0; v < 16; ++v)
                line << " " << pose->GetMatrix(e).Get(v / 4, v % 4);
            lines.push_back(line.str());
        }
    }
    return lines;
}

inline const YRyxCharacter* FindCharacter(const YRyxScene& scene, const std::string& name)
{
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        if (scene.GetCharacter(i)->GetName() == name) return scene.GetCharacter(i);
    return nullptr;
}

// The characters of both scenes have the same names, links and (version 5 only) inputs, filter
// sets and control sets.
inline void CheckCharacters(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    ASSERT_EQ(built.GetCharacterCount(), read.GetCharacterCount()) << encoding.name;
    for (int i = 0; i < built.GetCharacterCount(); ++i)
    {
        const YRyxCharacter& expected = *built.GetCharacter(i);
        const YRyxCharacter& actual = *read.GetCharacter(i);
        const std::string where = std::string(encoding.name) + " " + expected.GetName();
        EXPECT_EQ(AsStored(expected.GetName(), encoding.binary), actual.GetName()) << where;
        EXPECT_EQ(CharacterLinkLines(expected, encoding.binary, encoding.version5),
                  CharacterLinkLines(actual, encoding.binary))
            << where;
        // Version 6 carries the solver settings as properties and nothing of the input.
        if (!encoding.version5) continue;
        EXPECT_EQ(FilterSetLines(expected.GetFilterSet()), FilterSetLines(actual.GetFilterSet())) << where;
        EXPECT_EQ(ControlSetLines(expected.GetControlSet(), true), ControlSetLines(actual.GetControlSet(), true))
            << where;
        EXPECT_EQ(expected.GetInputType(), actual.GetInputType()) << where;
        const auto* input = dynamic_cast<const YRyxCharacter*>(expected.GetInputObject());
        const auto* readInput = dynamic_cast<const YRyxCharacter*>(actual.GetInputObject());
        EXPECT_EQ(input != nullptr ? AsStored(input->GetName(), encoding.binary) : std::string("-"),
                  readInput != nullptr ? readInput->GetName() : std::string("-"))
            << where;
    }
}

// Version 5 poses travel in the persistence section.
inline constexpr bool kRyxVersion5CarriesPoses = true;

inline void AddCharacterScenes(std::vector<RyxSceneCase>& table)
{
    // Links with template names only (no node to carry) in every group and the five single
    // body parts, awkward names among them; one character without links; filter sets (the
    // offsets older writers stored as one parameter among them); a control set; inputs from
    // another character, one of them a forward reference.
    table.push_back(
        {"characters_templates", "",
         [](YRyxSdkManager&, YRyxScene& scene)
         {
             YRyxCharacter* ann = AddCharacter(scene, "Ann");
             YRyxCharacter* bob = AddCharacter(scene, "Bob, {the} \"second\"");
             AddCharacter(scene, "Empty");
             int k = 0;
             for (int group = 0; group < kCharacterGroupCount; ++group)
                 for (int index : {0, YRyxCharacter::GetCharacterGroupCount(group) - 1})
                 {
                     const int id = YRyxCharacter::GetCharacterGroupElementByIndex(group, index);
                     const char* awkward = kAwkwardTexts[k % 6];
                     EXPECT_TRUE(ann->SetCharacterLink(id, CharacterLinkOf(k++, std::string("tpl ") + awkward)));
                 }
             for (int id : {eCharacterReference, eCharacterLeftFloorContact, eCharacterRightHandFloorContact})
                 EXPECT_TRUE(bob->SetCharacterLink(id, CharacterLinkOf(k++, "floor " + std::to_string(id))));
             YRyxFilterSet& filterSet = bob->GetFilterSet();
             for (int p = 0; p < YRyxFilterSet::GetParameterCount(); p += 11)
             {
                 filterSet.SetParameterMode(p, 1);
                 filterSet.SetParameterValue(p, 0.5 * p - 3);
             }
             for (const char* name : {"HipsTOffsetX", "HipsTOffsetY", "ChestTOffsetZ"})
                 filterSet.SetParameterValue(YRyxFilterSet::GetParameterIndex(name), -12.25);
             YRyxControlSet& controlSet = ann->GetControlSet();
             controlSet.SetType(YRyxControlSet::EType(2));
             controlSet.SetLockTransform(true);
             for (int id : {int(eCharacterReference), int(eCharacterHips), int(eCharacterNeck1),
                             int(eCharacterLeftInFootThumb)})
                 EXPECT_TRUE(controlSet.SetControlSetLink(id, {nullptr, ("cs " + std::to_string(id)).c_str()}));
             ann->SetInput(eCharacterInputCharacter, bob);
             bob->SetInput(eCharacterInputCharacter, ann);
         },
         CheckCharacters});

    // Links to nodes of the scene in every group and the single body parts (some with a
    // template name as well), and a control set whose links, effectors and auxiliary nodes are
    // nodes (version 5 only; version 6 carries control sets in plugs).
    RyxSceneCase nodes{
        "characters_nodes", "",
        [](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxCharacter* rig = AddCharacter(scene, "Rig");
            YRyxNode* parent = scene.GetRootNode();
            int k = 0;
            auto link = [&](int id)
            {
                const char* name = nullptr;
                YRyxCharacter::GetCharacterNodeNameFromNodeId(id, &name);
                YRyxNode* node = AddNode(manager, parent, name != nullptr ? name : "floor" + std::to_string(id));
                if (k % 3 == 0) parent = node;
                // Version 6 carries the node of a floor contact in no way: the template name does.
                const bool floor = name == nullptr;
                EXPECT_TRUE(rig->SetCharacterLink(id, CharacterLinkOf(k, k % 2 == 0 && !floor ? "" : "tpl", node)));
                ++k;
            };
            for (const int id : {int(eCharacterReference), int(eCharacterLeftFloorContact), int(eCharacterRightFloorContact),
                                 int(eCharacterLeftHandFloorContact), int(eCharacterRightHandFloorContact)})
                link(id);
            for (int group = 0; group < kCharacterGroupCount; ++group)
                for (int index = 0; index < YRyxCharacter::GetCharacterGroupCount(group); index += 7)
                    link(YRyxCharacter::GetCharacterGroupElementByIndex(group, index));
            YRyxControlSet& controlSet = rig->GetControlSet();
            YRyxNode* hips = scene.GetRootNode()->FindChild("Model::Hips", true);
            YRyxNode* head = scene.GetRootNode()->FindChild("Model::Head", true);
            EXPECT_TRUE(controlSet.SetControlSetLink(eCharacterHips, {hips, "cs hips"}));
            EXPECT_TRUE(controlSet.SetControlSetLink(eCharacterHead, {head, ""}));
            YRyxEffector effector;
            effector.mNode = AddNode(manager, scene.GetRootNode(), "HipsEffector");
            effector.mTActive = effector.mCandidateRActive = true;
            effector.mShow = false;
            EXPECT_TRUE(controlSet.SetEffector(eHipsEffector, effector));
            effector.mNode = AddNode(manager, scene.GetRootNode(), "HeadEffector");
            effector.mShow = true;
            EXPECT_TRUE(controlSet.SetEffector(eHeadEffector, effector));
            EXPECT_TRUE(controlSet.SetEffectorAux(eHeadEffector, AddNode(manager, scene.GetRootNode(), "HeadAux"), 1));
        },
        [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
        {
            CheckOutline(built, read, encoding);
            CheckCharacters(built, read, encoding);
        }};
    // Version 5 gives root children back in byte order of their names, which these are not.
    nodes.version6Only = true;
    table.push_back(nodes);

    // A control set plug with nodes in a body-part list and an effector list, connected to a
    // character's "ControlSet" (version 6 only).
    RyxSceneCase plugs{
        "control_set_plugs", "",
        [](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxNode* hips = AddNode(manager, scene.GetRootNode(), "hips");
            YRyxNode* effector = AddNode(manager, hips, "hips effector");
            YRyxControlSetPlug* plug = scene.GetControlSetPlug(scene.CreateControlSetPlug("Rig plug"));
            scene.CreateControlSetPlug("Unused");
            auto& properties = *static_cast<YRyxControlSetPlugProperties*>(plug->GetPropertyHandler());
            properties.UseAxis.Set(true);
            properties.ControlSetType.Set(YRyxControlSet::EType(3));
            EXPECT_TRUE(properties.GetBodyPartList(0)->Add(hips->GetPropertyHandler()));
            EXPECT_TRUE(properties.GetEffectorList(eHipsEffector)->Add(effector->GetPropertyHandler()));
            YRyxCharacter* character = AddCharacter(scene, "Driven");
            auto* list = static_cast<YPropertyObjectList*>(character->GetPropertyHandler()->FindPropertyByName("ControlSet"));
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->Add(plug->GetPropertyHandler()));
        },
        [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
        {
            CheckOutline(built, read, encoding);
            ASSERT_EQ(read.GetControlSetPlugCount(), 2) << encoding.name;
            EXPECT_STREQ(read.GetControlSetPlug(0)->GetName(), "ControlSetPlug::Rig plug") << encoding.name;
            auto& properties = *static_cast<YRyxControlSetPlugProperties*>(read.GetControlSetPlug(0)->GetPropertyHandler());
            EXPECT_TRUE(properties.UseAxis.Get()) << encoding.name;
            EXPECT_EQ(properties.ControlSetType.Get(), YRyxControlSet::EType(3)) << encoding.name;
            ASSERT_EQ(read.GetCharacterCount(), 1) << encoding.name;
            EXPECT_EQ(ControlSetLines(built.GetCharacter(0)->GetControlSet(), true),
                      ControlSetLines(read.GetCharacter(0)->GetControlSet(), true))
                << encoding.name;
        }};
    plugs.version6Only = true;
    table.push_back(plugs);

    // Bind and rest poses with awkward node names, translations in the fourth row, local and
    // global rest entries. Version 5 stores them in its persistence section.
    RyxSceneCase poses{
        "poses", "",
        [](YRyxSdkManager& manager, YRyxScene& scene)
        {
            YRyxPose* bind = manager.CreateYRyxPose("bind", true);
            YRyxPose* rest = manager.CreateYRyxPose("rest, {2}", false);
            int k = 0;
            for (const char* name : kAwkwardTexts)
            {
                if (*name == '\0') continue;
                YRyxMatrix matrix;
                matrix.Set(3, 0, 1.5 * k);
                matrix.Set(3, 2, -k);
                matrix.Set(0, 1, 0.25);
                EXPECT_GE(bind->Add((std::string("Model::") + name).c_str(), matrix), 0) << name;
                matrix.Set(1, 1, 2.0 + k);
                EXPECT_GE(rest->Add(name, matrix, k % 2 == 0), 0) << name;
                ++k;
            }
            EXPECT_TRUE(scene.AddPose(bind));
            EXPECT_TRUE(scene.AddPose(rest));
            EXPECT_TRUE(scene.AddPose(manager.CreateYRyxPose("empty", false)));
        },
        [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
        {
            std::vector<std::string> expected = PoseLines(built, encoding.binary);
            if (!encoding.binary)
                for (std::string& line : expected)
                    line = AsciiForm(line);
            EXPECT_EQ(expected, PoseLines(read, true)) << encoding.name;
        }};
    poses.version6Only = !kRyxVersion5CarriesPoses;
    table.push_back(poses);
    // A character's own keys in a take (a user property of it animated), beside a node's.
    table.push_back(
        {"character_takes", "",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             YRyxNode* leg = AddNode(manager, scene.GetRootNode(), "Leg");
             EXPECT_TRUE(scene.CreateTake("Walk"));
             SetTakeKeys(*leg, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 2.f}});
             YRyxCharacter* hero = AddCharacter(scene, "Hero");
             YRyxUserProperty* gain = AddUserProperty(manager, hero, "Gain", "Real", "");
             if (TakeNodeNamed(*hero, "Walk") == nullptr)
             {
                 EXPECT_NE(hero->CreateTakeNode("Walk"), nullptr);
             }
             SetTakeKeys(*hero, "Walk", [gain](YRyxTakeNode& t) { return t.GetPropertyAnimation(gain, 0); },
                         {{0.5, 0.25f}, {1.5, 1.f}});
         },
         [](const YRyxScene& builtConst, const YRyxScene& readConst, const RyxEncoding& encoding)
         {
             auto& built = const_cast<YRyxScene&>(builtConst);
             auto& read = const_cast<YRyxScene&>(readConst);
             ASSERT_EQ(read.GetCharacterCount(), 1) << encoding.name;
             const std::string keys = TakeKeysText(*built.GetCharacter(0), "Walk");
             EXPECT_NE(keys.find("Gain"), std::string::npos) << keys;
             EXPECT_EQ(TakeKeysText(*read.GetCharacter(0), "Walk"), keys) << encoding.name;
         },
         // a version 5 file has no place for them, and says so (ryxformat_version5trip_test)
         true});
}

// ---- scenes of attributes and global settings ----

// A node of the attribute under the parent.
inline YRyxNode* AddAttributeNode(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name,
                                  YRyxNodeAttribute* attribute)
{
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    node->SetNodeAttribute(attribute);
    EXPECT_TRUE(parent->AddChild(node)) << name;
    return node;
}

inline std::string ColorText(const YRyxColor& color)
{
    std::ostringstream text;
    text << color.mRed << "," << color.mGreen << "," << color.mBlue << "," << color.mAlpha;
    return text.str();
}

inline std::string VectorText(const YRyxVector4& vector)
{
    std::ostringstream text;
    text << vector[0] << "," << vector[1] << "," << vector[2];
    return text.str();
}

// A camera's values that the records carry in both versions (in version 6 most through the
// property list).
inline std::string CameraText(YRyxCamera& camera)
{
    std::ostringstream text;
    text << "up " << VectorText(camera.GetUpVector()) << " look " << VectorText(camera.GetDefaultCameraInterestPosition())
         << " roll " << camera.GetRoll() << " proj " << camera.GetProjectionType() << " format " << camera.GetFormat()
         << " aspect " << camera.GetAspectRatioMode() << " " << camera.GetAspectWidth() << "x"
         << camera.GetAspectHeight() << " pixel " << camera.GetPixelRatio() << " planes " << camera.GetNearPlane()
         << ".." << camera.GetFarPlane() << " film " << camera.GetApertureFormat() << " mode "
         << camera.GetApertureMode() << " " << camera.GetApertureWidth() << "x" << camera.GetApertureHeight()
         << " squeeze " << camera.GetSqueezeRatio() << " focal " << camera.GetFocalLength() << " media '"
         << (camera.GetBackgroundMediaName() != nullptr ? camera.GetBackgroundMediaName() : "") << "' info "
         << camera.GetShowInfoOnMoving() << " audio " << camera.GetShowAudio() << " "
         << ColorText(camera.GetAudioColor()) << " grid " << camera.GetShowGrid() << " safe "
         << camera.GetDisplaySafeArea() << " background " << ColorText(camera.GetBackgroundColor());
    return text.str();
}

// What a node's attribute carries through a file.
inline std::string AttributeText(YRyxNode& node)
{
    std::ostringstream text;
    text << node.GetName() << " " << node.GetTypeName().ToChars() << ":";
    if (YRyxNull* null = node.GetNull()) text << " size " << null->GetSize();
    if (YRyxMarker* marker = node.GetMarker())
    {
        text << " type " << marker->GetType() << " look " << marker->GetLook() << " size " << marker->GetSize()
             << " color " << ColorText(marker->GetColor()) << " label " << marker->GetShowLabel();
        if (marker->GetType() == YRyxMarker::eIKEffector)
            text << " reach " << marker->GetDefaultIKReachTranslation() << "," << marker->GetDefaultIKReachRotation()
                 << " props " << (marker->GetPropertyHandler()->FindPropertyByName("IK Reach Translation") != nullptr)
                 << (marker->GetPropertyHandler()->FindPropertyByName("IK Reach Rotation") != nullptr);
    }
    if (node.GetOpticalReference() != nullptr) text << " optical";
    if (YRyxSkeleton* skeleton = node.GetSkeleton())
        text << " type " << skeleton->GetSkeletonType() << " length " << skeleton->GetLimbLength() << " size "
             << skeleton->GetLimbNodeSize() << " color " << ColorText(skeleton->GetLimbNodeColor());
    if (YRyxLight* light = node.GetLight())
    {
        YRyxColor color;
        light->GetDefaultColor(color);
        text << " type " << light->GetLightType() << " cast " << light->GetCastLight() << " color "
             << ColorText(color) << " intensity " << light->GetDefaultIntensity() << " cone "
             << light->GetDefaultConeAngle() << " fog " << light->GetDefaultFog();
    }
    if (YRyxCamera* camera = node.GetCamera()) text << " " << CameraText(*camera);
    if (YRyxCameraSwitcher* switcher = node.GetCameraSwitcher())
    {
        text << " index " << switcher->GetDefaultCameraIndex() << " names";
        for (int i = 0; i < switcher->GetCameraNameCount(); ++i)
            text << " '" << switcher->GetCameraName(unsigned(i)) << "'";
    }
    return text.str();
}

// The attribute text of every node below the root, each before its children, then of the
// switcher node.
inline std::vector<std::string> AttributeTexts(const YRyxScene& scene)
{
    std::vector<std::string> texts;
    std::vector<YRyxNode*> pending;
    YRyxNode* root = scene.GetRootNode();
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back(root->GetChild(i));
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        texts.push_back(AttributeText(*node));
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
    }
    if (YRyxNode* switcher = scene.GetCameraSwitcher()) texts.push_back(AttributeText(*switcher));
    return texts;
}

// A camera with values off its defaults, in a format, film back and aperture mode.
inline YRyxCamera* MakeCamera(YRyxSdkManager& manager, int format, int filmBack, int apertureMode, double focal)
{
    YRyxCamera* camera = manager.CreateYRyxCamera();
    camera->SetUpVector(YRyxVector4(0, 0, 1, 0));
    camera->SetDefaultCameraInterestPosition(YRyxVector4(1, 2, 3, 0));
    camera->SetProjectionType(YRyxCamera::ECameraProjectionType(format % 2));
    camera->SetFormat(YRyxCamera::ECameraFormat(format));
    camera->SetApertureFormat(YRyxCamera::ECameraApertureFormat(filmBack));
    camera->SetApertureMode(YRyxCamera::ECameraApertureMode(apertureMode));
    camera->SetFocalLength(focal);
    camera->SetNearPlane(2.5);
    camera->SetFarPlane(9000.0);
    camera->SetShowInfoOnMoving(false);
    camera->SetShowAudio(true);
    camera->SetAudioColor(YRyxColor(0.25, 0.5, 0.75, 1.0));
    camera->SetShowGrid(false);
    camera->SetDisplaySafeArea(true);
    return camera;
}

inline void CheckAttributes(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    if (!CarriesNodes(encoding)) return;
    std::vector<std::string> expected = AttributeTexts(built);
    if (!encoding.binary)
        for (std::string& line : expected)
            line = AsciiForm(line);
    EXPECT_EQ(expected, AttributeTexts(read)) << encoding.name;
}

// The global settings, with the producer cameras: the time markers travel only in version 5, and
// the fog colour is read back with alpha 1.
inline std::string GlobalSettingsText(const YRyxScene& scene, bool markers)
{
    std::ostringstream text;
    YRyxGlobalLightSettings& light = *scene.GetGlobalLightSettings();
    text << "ambient " << ColorText(light.GetAmbientColor()) << " fog " << light.GetFogEnable() << " "
         << light.GetFogMode() << " " << light.GetFogDensity() << " " << light.GetFogStart() << ".."
         << light.GetFogEnd() << " " << VectorText(YRyxVector4(light.GetFogColor().mRed, light.GetFogColor().mGreen, light.GetFogColor().mBlue, 0)) << " shadow " << light.GetShadowEnable()
         << " " << light.GetShadowIntensity() << " planes";
    for (int i = 0; i < light.GetShadowPlaneCount(); ++i)
    {
        const auto* plane = light.GetShadowPlane(i);
        text << " " << plane->mEnable << " " << VectorText(plane->mOrigin) << " " << VectorText(plane->mNormal);
    }
    YRyxGlobalTimeSettings& time = *scene.GetGlobalTimeSettings();
    text << " time " << time.GetTimeMode() << " " << time.GetTimeProtocol() << " " << time.GetSnapOnFrameMode();
    if (markers)
    {
        text << " current " << time.GetCurrentTimeMarker() << " markers";
        for (int i = 0; i < time.GetTimeMarkerCount(); ++i)
        {
            const auto* marker = time.GetTimeMarker(i);
            text << " '" << marker->mName.ToChars() << "' " << marker->mTime.Get() << " " << marker->mLoop;
        }
    }
    YRyxGlobalCameraSettings& cameras = *scene.GetGlobalCameraSettings();
    text << " camera " << cameras.GetDefaultCamera() << " " << cameras.GetDefaultViewingMode();
    for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
        text << " | " << CameraText(*cameras.GetCameraProducer(YRyxGlobalCameraSettings::EProducer(i)));
    return text.str();
}

inline void AddAttributeScenes(std::vector<RyxSceneCase> & table)
{
    // Every attribute kind and type; cameras of every format, film back and aperture mode; a
    // switcher listing the scene's cameras.
    table.push_back(
        {"attributes", "",
         [](YRyxSdkManager& manager, YRyxScene& scene)
         {
             YRyxNode* root = scene.GetRootNode();
             YRyxNull* null = manager.CreateYRyxNull();
             null->SetSize(42.5);
             AddAttributeNode(manager, root, "null", null);
             for (int type : {0, 1, 2, 3})
             {
                 YRyxMarker* marker = manager.CreateYRyxMarker();
                 YRyxNode* node = AddAttributeNode(manager, root, "marker" + std::to_string(type), marker);
                 marker->SetType(YRyxMarker::EType(type));
                 marker->SetLook(YRyxMarker::ELook(type));
                 marker->SetSize(10.0 + type);
                 marker->SetColor(YRyxColor(0.25 * type, 0.5, 1.0, 1.0));
                 marker->SetShowLabel(type % 2 == 1);
                 // The reach values are default-take channels, which version 6 carries with the
                 // takes.
                 if (type != YRyxMarker::eIKEffector) continue;
                 for (const char* name : {"IK Reach Translation", "IK Reach Rotation"})
                     YRyxAddAnimatedProperty(marker->GetPropertyHandler(), name, name);
                 AddNode(manager, node, "under effector");
             }
             YRyxNode* optical = AddAttributeNode(manager, root, "optical", manager.CreateYRyxOpticalReference());
             AddNode(manager, optical, "optical child");
             YRyxNode* parent = root;
             for (int type : {0, 1, 2, 3})
             {
                 YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
                 // An effector is written as a root and reads back as one.
                 skeleton->SetSkeletonType(YRyxSkeleton::ESkeletonType(type == 3 ? 0 : type));
                 skeleton->SetLimbLength(12.0 + type);
                 skeleton->SetLimbNodeSize(3.0 + type);
                 skeleton->SetLimbNodeColor(YRyxColor(0.1, 0.2 * type, 0.3, 1.0));
                 parent = AddAttributeNode(manager, parent, "bone" + std::to_string(type), skeleton);
             }
             for (int type : {0, 1, 2})
             {
                 YRyxLight* light = manager.CreateYRyxLight();
                 AddAttributeNode(manager, root, "light" + std::to_string(type), light);
                 light->SetLightType(YRyxLight::ELightType(type));
                 light->SetCastLight(type != 1);
                 light->SetDefaultColor(YRyxColor(1.0, 0.5, 0.25 * type, 1.0));
                 light->SetDefaultIntensity(type == 0 ? 0.0 : 150.0);
                 light->SetDefaultConeAngle(30.0 + type);
                 light->SetDefaultFog(type * 10.0);
             }
             YRyxCameraSwitcher* switcher = scene.GetCameraSwitcher()->GetCameraSwitcher();
             for (int format = 0; format <= 11; ++format)
             {
                 const std::string name = "camera" + std::to_string(format);
                 YRyxCamera* camera = MakeCamera(manager, format, (format * 5) % 13, format % 3, 20.0 + format);
                 AddAttributeNode(manager, root, name, camera);
                 switcher->AddCameraName(("Model::" + name).c_str());
             }
             switcher->SetDefaultCameraIndex(3);
         },
         CheckAttributes, true});
    // Every global setting with shadow planes, and a producer camera off its defaults; time
    // markers, which only version 5 carries, in a scene of their own.
    auto settingsCheck = [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
    {
        std::string expected = GlobalSettingsText(built, encoding.version5);
        if (!encoding.binary) expected = AsciiForm(expected);
        EXPECT_EQ(expected, GlobalSettingsText(read, encoding.version5)) << encoding.name;
    };
    table.push_back({"global_settings", "",
                     [](YRyxSdkManager&, YRyxScene& scene)
                     {
                         YRyxGlobalLightSettings& light = *scene.GetGlobalLightSettings();
                         light.SetAmbientColor(YRyxColor(0.1, 0.2, 0.3, 0.5));
                         light.SetFogEnable(true);
                         light.SetFogMode(YRyxGlobalLightSettings::EFogMode(2));
                         light.SetFogDensity(0.125);
                         // Beyond the end a reader restores first.
                         light.SetFogEnd(3000.0);
                         light.SetFogStart(1500.0);
                         light.SetFogColor(YRyxColor(0.5, 0.25, 0.125, 1.0));
                         light.SetShadowEnable(true);
                         light.SetShadowIntensity(250.0);
                         light.AddShadowPlane({true, YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 1, 0, 0)});
                         light.AddShadowPlane({false, YRyxVector4(-1, 0, 0.5, 0), YRyxVector4(0, 0, -1, 0)});
                         YRyxGlobalTimeSettings& time = *scene.GetGlobalTimeSettings();
                         time.SetTimeMode(YTime::eModePal);
                         time.SetTimeProtocol(YTime::eProtocolTimecode);
                         time.SetSnapOnFrameMode(YRyxGlobalTimeSettings::eSnapOnFrame);
                         YRyxGlobalCameraSettings& cameras = *scene.GetGlobalCameraSettings();
                         EXPECT_TRUE(cameras.SetDefaultCamera("Producer Top"));
                         cameras.SetDefaultViewingMode(YRyxGlobalCameraSettings::EViewingMode(2));
                         YRyxCamera* bottom = cameras.GetCameraProducerBottom();
                         bottom->SetFocalLength(70.0);
                         bottom->SetNearPlane(5.0);
                         bottom->SetShowGrid(false);
                     },
                     settingsCheck});
    table.push_back({"time_markers", "",
                     [](YRyxSdkManager&, YRyxScene& scene)
                     {
                         YRyxGlobalTimeSettings& time = *scene.GetGlobalTimeSettings();
                         time.SetTimeMode(YTime::eMode24);
                         for (int i = 0; i < 3; ++i)
                             time.AddTimeMarker({kAwkwardTexts[i + 1], YTime(YTime::kTicksPerSecond * i), i == 1});
                         time.AddTimeMarker({LongLine().c_str(), YTime(-7), false});
                         EXPECT_TRUE(time.SetCurrentTimeMarker(2));
                         EXPECT_TRUE(scene.GetGlobalCameraSettings()->SetDefaultCamera("Producer Left"));
                     },
                     settingsCheck, false, true});
}

// ---- scenes of meshes ----

// A mesh node under the parent: points i = 0 .. points - 1 at (i, i % 3 - 0.5, -0.25 i), and the
// polygons given as control point lists, polygon p in group p.
inline YRyxMesh* AddMeshNode(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name, int points,
                             const std::vector<std::vector<int>>& polygons)
{
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    EXPECT_TRUE(parent->AddChild(node)) << name;
    mesh->InitControlPoints(points);
    for (int i = 0; i < points; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(i, i % 3 - 0.5, -0.25 * i, 1.0);
    int group = 0;
    for (const std::vector<int>& polygon : polygons)
    {
        mesh->BeginPolygon(-1, -1, group++);
        for (int vertex : polygon)
            mesh->AddPolygon(vertex);
    }
    return mesh;
}

// An element of the kind with the modes given, its index array filled, put in the layer.
template <class Element>
Element* AddLayerElement(YRyxLayer& layer, void (YRyxLayer::*set)(Element*), int mapping, int reference,
                         const std::vector<int>& indices = {})
{
    auto* element = new Element;
    element->mMappingMode = YRyxLayerElement::EMappingMode(mapping);
    element->mReferenceMode = reference;
    for (int index : indices)
        element->mIndexArray.Add(index);
    (layer.*set)(element);
    return element;
}

// How a mesh reads back: what its lines hold, and what a version 6 file keeps of it.
struct RyxMeshView
{
    // The points moved by this pivot, as the writers write them.
    const YRyxXMatrix* pivot = nullptr;
    // As a version 6 file keeps it: the kinds a reference skips left out, modes outside their
    // tables as 0, material and texture entries as -1 (no object is connected), "Direct" material
    // and texture elements without objects, and layers with nothing left out.
    bool version6 = false;
    bool groups = true;
    // Significant digits the numbers are compared to.
    int digits = 17;
};

// The mesh, one line per point, polygon and layer element (empty layers left out).
inline std::vector<std::string> MeshOutline(const YRyxMesh& mesh, const RyxMeshView& view = {})
{
    std::vector<std::string> lines;
    std::ostringstream line;
    line.precision(view.digits);
    auto flush = [&]
    {
        lines.push_back(line.str());
        line.str("");
    };
    for (int i = 0; i < mesh.GetControlPointsCount(); ++i)
    {
        const YRyxVector4& p = mesh.GetControlPoints()[i];
        line << "point";
        for (int c = 0; c < 3; ++c)
            line << " "
                 << (view.pivot == nullptr ? p.mData[c]
                                           : p.mData[0] * view.pivot->Get(0, c) + p.mData[1] * view.pivot->Get(1, c) +
                                                 p.mData[2] * view.pivot->Get(2, c) + view.pivot->Get(3, c));
        flush();
    }
    for (int p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        line << "polygon";
        if (view.groups) line << " g" << mesh.GetPolygonGroup(p);
        for (int v = 0; v < mesh.GetPolygonSize(p); ++v)
            line << " " << mesh.GetPolygonVertex(p, v);
        flush();
    }
    const auto mode = [&](int value, int count) { return view.version6 && (value < 0 || value >= count) ? 0 : value; };
    for (int l = 0; l < mesh.GetLayerCount(); ++l)
    {
        YRyxLayer* layer = mesh.GetLayer(l);
        std::vector<std::string> elements;
        for (int type = YRyxLayerElement::eNormal; type <= YRyxLayerElement::eVertexColor; ++type)
        {
            YRyxLayerElement* element = layer->GetLayerElementOfType(type);
            if (element == nullptr) continue;
            const int reference = element->mReferenceMode;
            const bool objects = type == YRyxLayerElement::eMaterial || type == YRyxLayerElement::eTexture;
            const int objectCount = type == YRyxLayerElement::eMaterial
                                        ? static_cast<YRyxLayerElementMaterial*>(element)->mDirectArray.GetCount()
                                    : type == YRyxLayerElement::eTexture
                                        ? static_cast<YRyxLayerElementTexture*>(element)->mDirectArray.GetCount()
                                        : 0;
            const bool skipped = objects ? reference == YRyxLayerElement::eDirect && objectCount == 0
                                 : type == YRyxLayerElement::ePolygonGroup ? reference == YRyxLayerElement::eDirect
                                 : type != YRyxLayerElement::eNormal && reference == YRyxLayerElement::eIndex;
            if (view.version6 && skipped) continue;
            line << "kind " << type << " map " << mode(element->mMappingMode, 5) << " ref " << mode(reference, 3);
            const auto indices = [&](const YArrayTemplate<int>& array)
            {
                if (view.version6 && objects && reference == YRyxLayerElement::eDirect) return;
                for (int i = 0; i < array.GetCount(); ++i)
                    line << " " << (view.version6 && objects && reference == YRyxLayerElement::eIndexToDirect ? -1 : array[i]);
            };
            switch (type)
            {
            case YRyxLayerElement::eNormal:
            {
                const auto& values = static_cast<YRyxLayerElementNormal*>(element)->mDirectArray;
                for (int i = 0; i < values.GetCount(); ++i)
                    line << " (" << values[i].mData[0] << "," << values[i].mData[1] << "," << values[i].mData[2] << ")";
            }
                break;
            case YRyxLayerElement::eUV:
            {
                const auto& values = static_cast<YRyxLayerElementUV*>(element)->mDirectArray;
                for (int i = 0; i < values.GetCount(); ++i)
                    line << " (" << values[i].mData[0] << "," << values[i].mData[1] << ")";
            }
                if (!view.version6 || reference == YRyxLayerElement::eIndexToDirect)
                    indices(static_cast<YRyxLayerElementUV*>(element)->mIndexArray);
                break;
            case YRyxLayerElement::eVertexColor:
            {
                const auto& values = static_cast<YRyxLayerElementVertexColor*>(element)->mDirectArray;
                for (int i = 0; i < values.GetCount(); ++i)
                    line << " (" << values[i].mRed << "," << values[i].mGreen << "," << values[i].mBlue << ","
                         << values[i].mAlpha << ")";
            }
                if (!view.version6 || reference == YRyxLayerElement::eIndexToDirect)
                    indices(static_cast<YRyxLayerElementVertexColor*>(element)->mIndexArray);
                break;
            case YRyxLayerElement::eTexture:
            {
                auto* textures = static_cast<YRyxLayerElementTexture*>(element);
                line << " blend " << mode(textures->mBlendMode, 5) << " alpha "
                     << (view.version6 && textures->mAlpha < 0 ? 0.0 : textures->mAlpha);
                indices(textures->mIndexArray);
                break;
            }
            case YRyxLayerElement::eMaterial:
                indices(static_cast<YRyxLayerElementMaterial*>(element)->mIndexArray);
                break;
            default:
                indices(static_cast<YRyxLayerElementPolygonGroup*>(element)->mIndexArray);
                break;
            }
            elements.push_back(line.str());
            line.str("");
        }
        if (elements.empty()) continue;
        lines.push_back("layer");
        lines.insert(lines.end(), elements.begin(), elements.end());
    }
    return lines;
}

inline YRyxMesh* FindMesh(const YRyxScene& scene, const std::string& name)
{
    YRyxNode* node = scene.GetRootNode()->FindChild(name.c_str());
    return node != nullptr ? node->GetMesh() : nullptr;
}

// Each mesh of the built scene (children of the root) reads back as a version 6 file keeps it.
inline void CheckMeshes6(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    YRyxNode* root = built.GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        YRyxMesh* mesh = root->GetChild(i)->GetMesh();
        if (mesh == nullptr) continue;
        const std::string name = root->GetChild(i)->GetName();
        YRyxMesh* back = FindMesh(read, name.substr(name.find("::") + 2));
        ASSERT_NE(back, nullptr) << name << " " << encoding.name;
        YRyxXMatrix pivot;
        mesh->GetPivot(pivot);
        RyxMeshView view;
        view.pivot = &pivot;
        view.version6 = true;
        view.groups = false;
        RyxMeshView plain;
        plain.groups = false;
        EXPECT_EQ(MeshOutline(*mesh, view), MeshOutline(*back, plain)) << name << " " << encoding.name;
    }
}

// A mesh with every element kind in every mapping and reference across four layers (one of them
// empty), values the encodings must carry (small, large, negative, long decimals).
inline void BuildLayeredMesh(YRyxMesh& mesh)
{
    using E = YRyxLayerElement;
    const int points = mesh.GetControlPointsCount();
    const int polygons = mesh.GetPolygonCount();
    int corners = 0;
    for (int p = 0; p < polygons; ++p)
        corners += mesh.GetPolygonSize(p);
    while (mesh.GetLayerCount() < 4)
        mesh.CreateLayer();
    const auto sequence = [](int count, int modulo)
    {
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back(i % modulo);
        return values;
    };
    // Layer 0: per control point and per polygon vertex, indices into their values.
    YRyxLayer& first = *mesh.GetLayer(0);
    auto* normals = AddLayerElement(first, &YRyxLayer::SetNormals, E::eByControlPoint, E::eDirect);
    for (int i = 0; i < points; ++i)
        normals->mDirectArray.Add(YRyxVector4(0.1 * i, -1.0 / 3.0, 1e-300, 0.0));
    auto* uvs = AddLayerElement(first, &YRyxLayer::SetUVs, E::eByPolygonVertex, E::eIndexToDirect, sequence(corners, 3));
    for (double u : {0.0, 0.5, 1.0})
        uvs->mDirectArray.Add(YRyxVector2(u, 1.0 - u));
    auto* colors =
        AddLayerElement(first, &YRyxLayer::SetVertexColors, E::eByPolygonVertex, E::eIndexToDirect, sequence(corners, 2));
    colors->mDirectArray.Add(YRyxColor(1.0, 0.0, 0.25, 1.0));
    colors->mDirectArray.Add(YRyxColor(0.0, 1e10, -0.5, 0.75));
    AddLayerElement(first, &YRyxLayer::SetMaterials, E::eByPolygon, E::eIndexToDirect, std::vector<int>(std::size_t(polygons), -1));
    AddLayerElement(first, &YRyxLayer::SetPolygonGroups, E::eByPolygon, E::eIndex, sequence(polygons, 4));
    auto* textures = AddLayerElement(first, &YRyxLayer::SetTextures, E::eByPolygon, E::eIndexToDirect,
                                     std::vector<int>(std::size_t(polygons), -1));
    textures->mBlendMode = YRyxLayerElementTexture::eModulate2;
    textures->mAlpha = 0.5;
    // Layer 1 stays empty. Layer 2: direct values per control point and per polygon vertex,
    // objects by index.
    YRyxLayer& third = *mesh.GetLayer(2);
    auto* uvs2 = AddLayerElement(third, &YRyxLayer::SetUVs, E::eByControlPoint, E::eDirect);
    for (int i = 0; i < points; ++i)
        uvs2->mDirectArray.Add(YRyxVector2(i * 0.125, -i));
    auto* normals2 = AddLayerElement(third, &YRyxLayer::SetNormals, E::eByPolygonVertex, E::eIndexToDirect);
    for (int i = 0; i < corners; ++i)
        normals2->mDirectArray.Add(YRyxVector4(0, 0, i % 2 ? 1 : -1, 0));
    auto* colors2 = AddLayerElement(third, &YRyxLayer::SetVertexColors, E::eByControlPoint, E::eDirect);
    for (int i = 0; i < points; ++i)
        colors2->mDirectArray.Add(YRyxColor(0.5, 0.5, 0.5, i % 2));
    AddLayerElement(third, &YRyxLayer::SetMaterials, E::eAllSame, E::eIndex, {3});
    auto* textures2 = AddLayerElement(third, &YRyxLayer::SetTextures, E::eAllSame, E::eIndex, {7});
    textures2->mBlendMode = YRyxLayerElementTexture::eMaxBlend;
    textures2->mAlpha = 0.0;
    // Layer 3: per polygon and all same, the kinds a reference leaves out, and modes outside their
    // tables.
    YRyxLayer& fourth = *mesh.GetLayer(3);
    auto* colors3 = AddLayerElement(fourth, &YRyxLayer::SetVertexColors, E::eByPolygon, E::eDirect);
    for (int p = 0; p < polygons; ++p)
        colors3->mDirectArray.Add(YRyxColor(p, 0, 0, 1));
    auto* uvs3 = AddLayerElement(fourth, &YRyxLayer::SetUVs, E::eAllSame, E::eIndex, {0});
    uvs3->mDirectArray.Add(YRyxVector2(9, 9));
    auto* normals3 = AddLayerElement(fourth, &YRyxLayer::SetNormals, 7, 5);
    for (int p = 0; p < polygons; ++p)
        normals3->mDirectArray.Add(YRyxVector4(1, 0, 0, 0));
    AddLayerElement(fourth, &YRyxLayer::SetMaterials, E::eByControlPoint, E::eDirect);
    auto* textures3 = AddLayerElement(fourth, &YRyxLayer::SetTextures, E::eNone, E::eIndex, {1, 2});
    textures3->mBlendMode = 9;
    AddLayerElement(fourth, &YRyxLayer::SetPolygonGroups, E::eByPolygon, E::eDirect);
}

// A pivot of translation, rotation (degrees) and scaling.
inline YRyxXMatrix MakePivot(const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    return YRyxXMatrix(t, r, s);
}

inline void AddMeshScenes(std::vector<RyxSceneCase>& table)
{
    // Every element kind, mapping and reference over several layers, on a quad, a triangle and a
    // pentagon; and a mesh whose control points carry no polygon.
    table.push_back({"mesh_layers", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         BuildLayeredMesh(*AddMeshNode(manager, scene.GetRootNode(), "layered", 8,
                                                       {{0, 1, 2, 3}, {2, 3, 4}, {3, 4, 5, 6, 7}}));
                         YRyxMesh* points = AddMeshNode(manager, scene.GetRootNode(), "points only", 3, {});
                         points->CreateLayer();
                         auto* uvs = AddLayerElement(*points->GetLayer(0), &YRyxLayer::SetUVs,
                                                     YRyxLayerElement::eByControlPoint, YRyxLayerElement::eDirect);
                         for (int i = 0; i < 3; ++i)
                             uvs->mDirectArray.Add(YRyxVector2(i, -i));
                     },
                     CheckMeshes6, true});
    // Pivots that translate, rotate, and mirror: the points move, the version 6 normals do not.
    table.push_back({"mesh_pivots", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         const YRyxXMatrix pivots[] = {
                             MakePivot(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(1, 1, 1, 0)),
                             MakePivot(YRyxVector4(0, 0, 0, 0), YRyxVector4(30, -45, 90, 0), YRyxVector4(1, 1, 1, 0)),
                             MakePivot(YRyxVector4(-1, 0, 0.5, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(-1, 1, 1, 0)),
                             MakePivot(YRyxVector4(0, 0, 0, 0), YRyxVector4(10, 20, 30, 0), YRyxVector4(2, 0.5, -3, 0))};
                         int n = 0;
                         for (const YRyxXMatrix& pivot : pivots)
                         {
                             YRyxMesh* mesh = AddMeshNode(manager, scene.GetRootNode(), "pivot" + std::to_string(n++), 4,
                                                          {{0, 1, 2}, {1, 2, 3}});
                             mesh->SetPivot(pivot);
                             auto* normals = AddLayerElement(*mesh->GetLayer(0), &YRyxLayer::SetNormals,
                                                             YRyxLayerElement::eByControlPoint, YRyxLayerElement::eDirect);
                             for (int i = 0; i < 4; ++i)
                                 normals->mDirectArray.Add(YRyxVector4(i == 1, i == 2, i != 1 && i != 2, 0));
                         }
                     },
                     CheckMeshes6, true});
}

// ---- scenes of NURBS surfaces, patches, shapes and links ----

// A NURBS node under the parent: a u x v grid at exact values (weights 0.5 + i / 8, which the file
// does not keep), knots 0, 1, 2 ... and multiplicities 1.
inline YRyxNurb* AddNurbNode(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name, int u, int v,
                             int uOrder, int vOrder, YRyxNurb::ENurbType uType, YRyxNurb::ENurbType vType)
{
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    node->SetNodeAttribute(nurb);
    EXPECT_TRUE(parent->AddChild(node)) << name;
    nurb->SetOrder(unsigned(uOrder), unsigned(vOrder));
    EXPECT_TRUE(nurb->InitControlPoints(u, uType, v, vType)) << name;
    nurb->SetStep(u + 1, v + 2);
    nurb->SetSurfaceMode(YRyxNurb::ESurfaceMode(2));
    for (int i = 0; i < u * v; ++i)
        nurb->GetControlPoints()[i] = YRyxVector4(2 + 0.25 * (i % u), 2 + 0.5 * (i / u), 3 - 0.125 * i, 0.5 + i / 8.0);
    for (int i = 0; i < nurb->GetUKnotCount(); ++i)
        nurb->GetUKnotVector()[i] = i;
    for (int i = 0; i < nurb->GetVKnotCount(); ++i)
        nurb->GetVKnotVector()[i] = 0.5 * i;
    nurb->GetUMultiplicityVector()[0] = 2;
    return nurb;
}

inline YRyxPatch* AddPatchNode(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name, int u, int v,
                               YRyxPatch::EPatchType uType, YRyxPatch::EPatchType vType)
{
    YRyxNode* node = manager.CreateYRyxNode(name.c_str());
    YRyxPatch* patch = manager.CreateYRyxPatch();
    node->SetNodeAttribute(patch);
    EXPECT_TRUE(parent->AddChild(node)) << name;
    patch->InitControlPoints(u, uType, v, vType);
    patch->SetStep(3, 4);
    patch->SetClosed(uType == YRyxPatch::eBSpline, vType == YRyxPatch::eCardinal);
    patch->SetUCapped(true, false);
    patch->SetVCapped(false, uType == YRyxPatch::eBezier);
    for (int i = 0; i < u * v; ++i)
        patch->GetControlPoints()[i] = YRyxVector4(2 + 0.5 * (i % u), 3 - 0.25 * (i / u), 2 + 0.125 * i, 1.0);
    return patch;
}

// A shape of the geometry that moves the given points by (dx, 0, dz), same signs and within a
// factor 2 of the points, so that offsets taken through any pivot come back exactly; for a mesh
// with normals by control point, normals moved by 0.25 on z.
inline YRyxShape* AddShapeTo(YRyxSdkManager& manager, YRyxGeometry& geometry, const char* name,
                             const std::vector<int>& moved, double dx, double dz)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->Copy(static_cast<const YRyxGeometryBase&>(geometry));
    for (int index : moved)
    {
        shape->GetControlPoints()[index].mData[0] += dx;
        shape->GetControlPoints()[index].mData[2] += dz;
    }
    if (YRyxLayerElementNormal* normals = geometry.GetLayerCount() > 0 ? geometry.GetLayer(0)->GetNormals() : nullptr)
    {
        shape->CreateLayer();
        auto* copy = new YRyxLayerElementNormal;
        copy->mMappingMode = normals->mMappingMode;
        copy->mReferenceMode = normals->mReferenceMode;
        copy->mDirectArray = normals->mDirectArray;
        for (int index : moved)
            if (index < copy->mDirectArray.GetCount()) copy->mDirectArray[index].mData[2] += 0.25;
        shape->GetLayer(0)->SetNormals(copy);
    }
    EXPECT_GE(geometry.AddShape(shape, name), 0) << name;
    return shape;
}

// A link of the geometry to the node, of that mode, on the given points (weights 1/2, 1/4 ...),
// with exact transforms: translations and power-of-two scalings, no rotation.
inline YRyxLink* AddLinkTo(YRyxSdkManager& manager, YRyxGeometry& geometry, YRyxNode* node, YRyxLink::ELinkMode mode,
                           const std::vector<int>& points, YRyxNode* associate = nullptr, bool parent = false)
{
    YRyxLink* link = manager.CreateYRyxLink();
    link->SetLink(node);
    link->SetLinkMode(mode);
    link->SetUserData("id \"1\"", "text; {x}");
    for (size_t i = 0; i < points.size(); ++i)
        link->AddControlPointIndex(points[i], std::ldexp(1.0, -int(i) - 1));
    link->SetTransformMatrix(MakePivot(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(2, 2, 2, 0)));
    link->SetTransformLinkMatrix(MakePivot(YRyxVector4(-4, 0.5, 8, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(1, 0.5, 4, 0)));
    if (associate != nullptr)
    {
        link->SetAssociateModel(associate);
        link->SetTransformAssociateModelMatrix(
            MakePivot(YRyxVector4(0.25, 0, -1, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(0.5, 1, 2, 0)));
    }
    if (parent)
        link->SetTransformParentMatrix(MakePivot(YRyxVector4(0, 16, 0, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(1, 1, 8, 0)));
    geometry.AddLink(link);
    return link;
}

// What a surface, its shapes and its links hold, as text (weights left out: the file keeps none).
inline std::vector<std::string> SurfaceOutline(YRyxNode& node)
{
    std::vector<std::string> lines;
    std::ostringstream out;
    out.precision(17);
    if (YRyxNurb* nurb = node.GetNurb())
    {
        out << "nurb " << nurb->GetUCount() << "x" << nurb->GetVCount() << " order " << nurb->GetUOrder() << ","
            << nurb->GetVOrder() << " type " << nurb->GetUType() << "," << nurb->GetVType() << " step "
            << nurb->GetUStep() << "," << nurb->GetVStep() << " mode " << nurb->GetSurfaceMode() << " knots";
        for (int i = 0; i < nurb->GetUKnotCount(); ++i)
            out << " " << nurb->GetUKnotVector()[i];
        out << " |";
        for (int i = 0; i < nurb->GetVKnotCount(); ++i)
            out << " " << nurb->GetVKnotVector()[i];
        out << " mult";
        for (int i = 0; i < nurb->GetUCount(); ++i)
            out << " " << nurb->GetUMultiplicityVector()[i];
    }
    if (YRyxPatch* patch = node.GetPatch())
        out << "patch " << patch->GetUCount() << "x" << patch->GetVCount() << " type " << patch->GetUType() << ","
            << patch->GetVType() << " step " << patch->GetUStep() << "," << patch->GetVStep() << " closed "
            << patch->GetUClosed() << patch->GetVClosed() << " capped " << patch->GetUCappedBottom()
            << patch->GetUCappedTop() << patch->GetVCappedBottom() << patch->GetVCappedTop();
    lines.push_back(out.str());
    YRyxGeometry* geometry = node.GetGeometry();
    if (geometry == nullptr) return lines;
    for (int i = 0; i < geometry->GetShapeCount(); ++i)
        lines.push_back(std::string("shape ") + geometry->GetShapeName(i));
    for (int i = 0; i < geometry->GetLinkCount(); ++i)
    {
        YRyxLink* link = geometry->GetLink(i);
        std::ostringstream text;
        text.precision(17);
        text << "link " << link->GetLinkName().ToChars() << " mode " << link->GetLinkMode() << " associate "
             << link->GetAssociateModelName().ToChars() << " parent " << link->GetParentFlag() << " points";
        for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
            text << " " << link->GetControlPointIndices()[k] << ":" << link->GetControlPointWeights()[k];
        lines.push_back(text.str());
    }
    return lines;
}

// Every surface and skinned node of the built scene (children of the root) reads back from a
// version 6 file with its fields, shapes and links, and every NURBS point with its own weight.
inline void CheckSurfaces6(const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
{
    if (!CarriesNodes(encoding)) return;
    YRyxNode* root = built.GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
    {
        YRyxNode* node = root->GetChild(i);
        if (node->GetGeometry() == nullptr) continue;
        const std::string name = node->GetName();
        YRyxNode* back = read.GetRootNode()->FindChild(name.substr(name.find("::") + 2).c_str());
        ASSERT_NE(back, nullptr) << name << " " << encoding.name;
        EXPECT_EQ(SurfaceOutline(*node), SurfaceOutline(*back)) << name << " " << encoding.name;
        if (YRyxNurb* nurb = back->GetNurb())
        {
            for (int p = 0; p < nurb->GetControlPointsCount() && p < node->GetNurb()->GetControlPointsCount();
                 ++p)
                EXPECT_EQ(nurb->GetControlPoints()[p].mData[3],
                          node->GetNurb()->GetControlPoints()[p].mData[3])
                    << name << " point " << p;
        }
    }
    EXPECT_EQ(const_cast<YRyxScene&>(read).GetDeformerCount(), 0) << "the deformers became links";
}

inline void AddSurfaceScenes(std::vector<RyxSceneCase>& table)
{
    // Every form and a range of orders; every patch type in U and in V.
    table.push_back({"nurbs_forms", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         const YRyxNurb::ENurbType forms[] = {YRyxNurb::ePeriodic, YRyxNurb::eClosed, YRyxNurb::eOpen};
                         int n = 0;
                         for (YRyxNurb::ENurbType u : forms)
                             for (YRyxNurb::ENurbType v : forms)
                             {
                                 const int i = n++;
                                 AddNurbNode(manager, scene.GetRootNode(), "nurb" + std::to_string(i), 4, 3,
                                             2 + i % 3, 1 + i % 3, u, v);
                             }
                         AddNurbNode(manager, scene.GetRootNode(), "cubic", 4, 4, 4, 4, YRyxNurb::eOpen, YRyxNurb::eOpen);
                     },
                     CheckSurfaces6, true});
    table.push_back({"patch_types", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         for (int t = 0; t < 5; ++t)
                             AddPatchNode(manager, scene.GetRootNode(), "patch" + std::to_string(t), 3, 2,
                                          YRyxPatch::EPatchType(t), YRyxPatch::EPatchType(4 - t));
                     },
                     CheckSurfaces6, true});
    // Shapes on a mesh with normals, a surface and a patch, under pivots that scale and rotate.
    table.push_back({"shapes", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         const YRyxXMatrix pivot =
                             MakePivot(YRyxVector4(1, -2, 0.5, 0), YRyxVector4(0, 0, 90, 0), YRyxVector4(2, 2, 4, 0));
                         YRyxMesh* mesh = AddMeshNode(manager, scene.GetRootNode(), "face", 5, {{0, 1, 2}, {2, 3, 4}});
                         for (int i = 0; i < 5; ++i)
                             mesh->GetControlPoints()[i] = YRyxVector4(2 + 0.25 * i, 3 - 0.125 * i, 2 + 0.5 * i, 1);
                         mesh->SetPivot(pivot);
                         auto* normals = AddLayerElement(*mesh->GetLayer(0), &YRyxLayer::SetNormals,
                                                         YRyxLayerElement::eByControlPoint, YRyxLayerElement::eDirect);
                         for (int i = 0; i < 5; ++i)
                             normals->mDirectArray.Add(YRyxVector4(0.5, 0.25 * i, 1, 0));
                         AddShapeTo(manager, *mesh, "Blink ", {1, 3}, 0.5, 1);
                         AddShapeTo(manager, *mesh, "Same", {}, 0, 0);
                         YRyxNurb* nurb = AddNurbNode(manager, scene.GetRootNode(), "lid", 3, 3, 3, 3, YRyxNurb::eOpen,
                                                      YRyxNurb::eClosed);
                         nurb->SetPivot(pivot);
                         AddShapeTo(manager, *nurb, "Smile", {0, 8}, 1, -0.5);
                         AddShapeTo(manager, *nurb, "Frown", {4}, -0.5, 1);
                         YRyxPatch* patch = AddPatchNode(manager, scene.GetRootNode(), "cheek", 2, 2, YRyxPatch::eBezier,
                                                         YRyxPatch::eLinear);
                         patch->SetPivot(MakePivot(YRyxVector4(0, 0, 0, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(0.5, 2, 2, 0)));
                         AddShapeTo(manager, *patch, "Puff", {3}, 1, 1);
                     },
                     CheckSurfaces6, true});
    // Links of every mode, with and without associate model and parent transform; one joint
    // driving two meshes (two clusters of one base name); a surface and a patch skinned.
    table.push_back({"links", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxNode* joint = AddNode(manager, scene.GetRootNode(), "joint");
                         YRyxNode* elbow = AddNode(manager, scene.GetRootNode(), "elbow");
                         YRyxNode* model = AddNode(manager, scene.GetRootNode(), "model");
                         YRyxMesh* arm = AddMeshNode(manager, scene.GetRootNode(), "arm", 6, {{0, 1, 2, 3}, {2, 3, 4, 5}});
                         AddLinkTo(manager, *arm, joint, YRyxLink::eNormalize, {0, 1, 2});
                         AddLinkTo(manager, *arm, elbow, YRyxLink::eAdditive, {2, 3, 4, 5}, model, true);
                         YRyxMesh* hand = AddMeshNode(manager, scene.GetRootNode(), "hand", 4, {{0, 1, 2, 3}});
                         AddLinkTo(manager, *hand, joint, YRyxLink::eTotal1, {3, 1}, nullptr, true);
                         AddLinkTo(manager, *hand, elbow, YRyxLink::eNormalize, {}, model);
                         YRyxNurb* nurb = AddNurbNode(manager, scene.GetRootNode(), "sleeve", 3, 2, 2, 2,
                                                      YRyxNurb::eOpen, YRyxNurb::eOpen);
                         AddLinkTo(manager, *nurb, elbow, YRyxLink::eTotal1, {5, 0});
                         YRyxPatch* patch = AddPatchNode(manager, scene.GetRootNode(), "glove", 2, 2, YRyxPatch::eBSpline,
                                                         YRyxPatch::eBezier);
                         AddLinkTo(manager, *patch, joint, YRyxLink::eAdditive, {0, 1, 2, 3});
                     },
                     CheckSurfaces6, true});
}

// ---- scenes of textures and materials ----

inline std::vector<int> IntEntries(const YArrayTemplate<int>& array);

// Per mesh and layer, its textures and materials with what each carries, and the indices naming them.
inline std::vector<std::string> TextureMaterialLines(const YRyxScene& scene)
{
    std::vector<std::string> lines;
    YRyxNode* root = scene.GetRootNode();
    for (int c = 0; c < root->GetChildCount(); ++c)
    {
        YRyxMesh* mesh = root->GetChild(c)->GetMesh();
        if (mesh == nullptr) continue;
        for (int l = 0; l < mesh->GetLayerCount(); ++l)
        {
            const std::string where = std::string(root->GetChild(c)->GetName()) + " " + std::to_string(l) + " ";
            for (int i = 0; i < mesh->GTC(unsigned(l)); ++i)
            {
                const YRyxTexture* t = mesh->GT(i, unsigned(l));
                std::ostringstream line;
                line << where << "texture " << t->GetName() << " " << t->GetFileName() << " " << t->GetMappingType()
                     << " " << t->GetTextureUse() << " " << t->GetBlendMode() << " " << t->GetCroppingRight() << " "
                     << t->GetScaleU();
                lines.push_back(line.str());
            }
            const YRyxLayer& layer = *mesh->GetLayer(l);
            if (layer.GetTextures() != nullptr)
                lines.push_back(where + "texture indices " + ::testing::PrintToString(IntEntries(layer.GetTextures()->mIndexArray)));
            if (layer.GetMaterials() != nullptr)
                lines.push_back(where + "material indices " + ::testing::PrintToString(IntEntries(layer.GetMaterials()->mIndexArray)));
            for (int i = 0; i < mesh->GMC(unsigned(l)); ++i)
            {
                const YRyxMaterial* m = mesh->GM(i, unsigned(l));
                std::ostringstream line;
                line << where << "material " << m->GetName() << " " << m->GetShadingModel() << " "
                     << ColorText(m->GetDiffuse()) << " " << m->GetShininess() << " " << m->GetOpacity();
                lines.push_back(line.str());
            }
        }
    }
    return lines;
}

inline void AddTextureMaterialScenes(std::vector<RyxSceneCase>& table)
{
    // Textures of every mapping type, use and blend mode, files of one name in two folders (one
    // clip each, "stone" and "stone1" in version 5), and materials of three shading models,
    // shared by two meshes and across layers.
    table.push_back({"textures_materials", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         // Named in the order a version 5 read gives its models.
                         YRyxMesh* floor = AddMeshNode(manager, scene.GetRootNode(), "floor", 4, {{0, 1, 2}, {1, 2, 3}});
                         std::vector<std::vector<int>> triangles;
                         for (int i = 0; i < 8; ++i)
                             triangles.push_back({i, i + 1, i + 2});
                         YRyxMesh* wall = AddMeshNode(manager, scene.GetRootNode(), "wall", 10, triangles);
                         floor->CreateLayer();
                         std::vector<YRyxTexture*> textures;
                         for (int n = 0; n < 8; ++n)
                         {
                             YRyxTexture* texture = manager.CreateYRyxTexture(("tex_" + std::string(1, char('a' + n))).c_str());
                             texture->SetFileName(((n % 2 == 0 ? "/maps/a/" : "/maps/b/") +
                                                   std::string(n < 4 ? "brick.png" : "stone.png")).c_str());
                             texture->SetMappingType(YRyxTexture::EMappingType(n));
                             texture->SetTextureUse(YRyxTexture::ETextureUse(n % 6));
                             texture->SetBlendMode(YRyxTexture::EBlendMode(n % 4));
                             texture->SetCropping(0, 0, n, 0);
                             texture->SetScale(1 + 0.25 * n, 1);
                             textures.push_back(texture);
                         }
                         std::vector<YRyxMaterial*> materials;
                         for (const char* model : {"phong", "lambert", "toon"})
                         {
                             YRyxMaterial* material = manager.CreateYRyxMaterial((std::string("mat_") + model).c_str());
                             material->SetShadingModel(model);
                             material->SetDiffuse(YRyxColor(0.5, 0.25, materials.size() * 0.125, 1));
                             material->SetShininess(0.5);
                             material->SetOpacity(1 - 0.25 * double(materials.size()));
                             materials.push_back(material);
                         }
                         // The floor first: a version 5 read lists the objects in the order of
                         // the models that carry them. (Version 5 models carry the materials of
                         // their first layer only.)
                         floor->AT(textures[0], 0);
                         floor->AT(textures[5], 1);
                         floor->AM(materials[1], 0);
                         for (YRyxTexture* texture : textures)
                             wall->AT(texture, 0);
                         for (YRyxMaterial* material : materials)
                             wall->AM(material, 0);
                         // The floor's layers name their one object for the whole mesh; the wall's
                         // triangles name every texture, and the materials in turn.
                         for (int l = 0; l < floor->GetLayerCount(); ++l)
                         {
                             YRyxLayer& layer = *floor->GetLayer(l);
                             for (YRyxLayerElement* element : {static_cast<YRyxLayerElement*>(layer.GetTextures()),
                                                               static_cast<YRyxLayerElement*>(layer.GetMaterials())})
                                 if (element != nullptr)
                                 {
                                     element->mMappingMode = YRyxLayerElement::eAllSame;
                                     element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
                                 }
                             if (layer.GetTextures() != nullptr) layer.GetTextures()->mIndexArray.Add(0);
                             if (layer.GetMaterials() != nullptr) layer.GetMaterials()->mIndexArray.Add(0);
                         }
                         YRyxLayer& layer = *wall->GetLayer(0);
                         for (YRyxLayerElement* element : {static_cast<YRyxLayerElement*>(layer.GetTextures()),
                                                           static_cast<YRyxLayerElement*>(layer.GetMaterials())})
                         {
                             element->mMappingMode = YRyxLayerElement::eByPolygon;
                             element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
                         }
                         for (int i = 0; i < 8; ++i)
                         {
                             layer.GetTextures()->mIndexArray.Add(i);
                             layer.GetMaterials()->mIndexArray.Add(i % 3);
                         }
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     { EXPECT_EQ(TextureMaterialLines(built), TextureMaterialLines(read)) << encoding.name; }});
}

// ---- scenes whose content once went missing or changed through a file ----

// The names of the scene's textures (with their clip names), materials and clips in registry
// order, one line per kind.
inline std::vector<std::string> MediaOrderLines(const YRyxScene& scene, bool withMaterials, bool withVideos)
{
    YRyxEntity& entity = *const_cast<YRyxScene&>(scene).GetEntity();
    std::string materials = "materials", textures = "textures", videos = "videos";
    for (int i = 0; i < entity.GetMaterialCount(); ++i)
        materials += std::string(" ") + entity.GetMaterial(i)->GetName();
    for (int i = 0; i < entity.GetTextureCount(); ++i)
        textures += std::string(" ") + entity.GetTexture(i)->GetName() + "=" + entity.GetTexture(i)->GetMediaName();
    for (int i = 0; i < entity.GetVideoCount(); ++i)
        videos += std::string(" ") + entity.GetVideo(i)->GetName();
    std::vector<std::string> lines{textures};
    if (withMaterials) lines.push_back(materials);
    if (withVideos) lines.push_back(videos);
    return lines;
}

// The lines of the media order scene read back: each texture plays the clip the write named for
// it (after the texture in version 6, after its file, numbered on a clash, in version 5), while
// the scene written keeps none.
inline std::vector<std::string> MediaOrderWritten(bool version5, bool withMaterials, bool withVideos)
{
    std::vector<std::string> lines{version5 ? "textures Texture::tex_b=stone Texture::tex_a=stone1"
                                            : "textures Texture::tex_b=Video::tex_b Texture::tex_a=Video::tex_a"};
    if (withMaterials) lines.push_back("materials Material::mat_b Material::mat_a");
    if (withVideos) lines.push_back("videos Video::tex_b Video::tex_a");
    return lines;
}

// Layer 0 of the mesh holding the material and the texture (when given) for the whole mesh.
inline void DressMesh(YRyxMesh& mesh, YRyxMaterial* material, YRyxTexture* texture)
{
    mesh.AM(material, 0);
    if (texture != nullptr) mesh.AT(texture, 0);
    YRyxLayer& layer = *mesh.GetLayer(0);
    auto wholeMesh = [](auto* element)
    {
        if (element == nullptr) return;
        element->mMappingMode = YRyxLayerElement::eAllSame;
        element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        element->mIndexArray.Add(0);
    };
    wholeMesh(layer.GetTextures());
    wholeMesh(layer.GetMaterials());
}

// Two meshes whose materials, textures and clips join the scene in the other order than the
// meshes (two files named "stone" in two folders: clips "stone" and "stone1" in version 5).
inline void BuildMediaOrderScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxMaterial* second = manager.CreateYRyxMaterial("mat_b");
    YRyxMaterial* first = manager.CreateYRyxMaterial("mat_a");
    YRyxTexture* secondTexture = manager.CreateYRyxTexture("tex_b");
    YRyxTexture* firstTexture = manager.CreateYRyxTexture("tex_a");
    secondTexture->SetFileName("/maps/b/stone.png");
    firstTexture->SetFileName("/maps/a/stone.png");
    YRyxMesh* a = AddMeshNode(manager, scene.GetRootNode(), "a", 3, {{0, 1, 2}});
    YRyxMesh* b = AddMeshNode(manager, scene.GetRootNode(), "b", 3, {{0, 1, 2}});
    DressMesh(*b, second, secondTexture);
    DressMesh(*a, first, firstTexture);
}

inline void AddKeptContentScenes(std::vector<RyxSceneCase>& table)
{
    // An IK effector whose reach lives in its default take only (the reach properties made by
    // the writer when missing).
    table.push_back({"ik_reach", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxMarker* marker = manager.CreateYRyxMarker();
                         AddAttributeNode(manager, scene.GetRootNode(), "effector", marker);
                         marker->SetType(YRyxMarker::eIKEffector);
                         marker->SetDefaultIKReachTranslation(42.5);
                         marker->SetDefaultIKReachRotation(-17.25);
                     },
                     [](const YRyxScene&, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         YRyxNode* node = read.GetRootNode()->FindChild("effector");
                         ASSERT_NE(node, nullptr) << encoding.name;
                         ASSERT_NE(node->GetMarker(), nullptr) << encoding.name;
                         EXPECT_EQ(node->GetMarker()->GetDefaultIKReachTranslation(), 42.5) << encoding.name;
                         EXPECT_EQ(node->GetMarker()->GetDefaultIKReachRotation(), -17.25) << encoding.name;
                     }});
    // Shininess keys and tangents of a material in a take.
    table.push_back({"shininess_keys", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxMaterial* material = manager.CreateYRyxMaterial("shiny");
                         DressMesh(*AddMeshNode(manager, scene.GetRootNode(), "tri", 3, {{0, 1, 2}}), material,
                                   nullptr);
                         EXPECT_TRUE(scene.CreateTake("Shine"));
                         scene.SetCurrentTake("Shine");
                         SetTakeKeys(*material, "Shine", [](YRyxTakeNode& t) { return t.GetMaterialShininess(); },
                                     {{0.0, 64.f}, {1.0, 32.f}, {2.0, 0.5f}});
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         YRyxMaterial* before = const_cast<YRyxScene&>(built).GetEntity()->GetMaterial(0);
                         YRyxMaterial* after = const_cast<YRyxScene&>(read).GetEntity()->GetMaterial(0);
                         ASSERT_NE(after, nullptr) << encoding.name;
                         EXPECT_EQ(TakeKeysText(*before, "Shine"), TakeKeysText(*after, "Shine")) << encoding.name;
                     }});
    // A character's filter-set values and modes set on the filter set itself.
    table.push_back({"filter_set", "",
                     [](YRyxSdkManager&, YRyxScene& scene)
                     {
                         YRyxFilterSet& filters = AddCharacter(scene, "Hero")->GetFilterSet();
                         filters.SetParameterValue(0, 17, 0);
                         filters.SetParameterMode(76, 2);
                     },
                     [](const YRyxScene&, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         ASSERT_EQ(read.GetCharacterCount(), 1) << encoding.name;
                         const YRyxCharacter* character = read.GetCharacter(0);
                         EXPECT_EQ(character->GetFilterSet().GetParameterValue(0), 17.0) << encoding.name;
                         EXPECT_EQ(character->GetFilterSet().GetParameterMode(76), 2) << encoding.name;
                     }});
    // Materials, textures and clips registered in another order than the meshes that carry them.
    // A version 5 file shows the order of the materials only in the records of a take, hence the
    // second case (version 6 files list every object in order, takes or not).
    table.push_back({"media_order", "", BuildMediaOrderScene,
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         const bool v6 = !encoding.version5;
                         EXPECT_EQ(MediaOrderLines(built, false, true),
                                   (std::vector<std::string>{"textures Texture::tex_b= Texture::tex_a=", "videos"}))
                             << encoding.name;
                         EXPECT_EQ(MediaOrderWritten(!v6, v6, v6), MediaOrderLines(read, v6, v6)) << encoding.name;
                     }});
    RyxSceneCase withTake{"media_order_take", "",
                          [](YRyxSdkManager& manager, YRyxScene& scene)
                          {
                              BuildMediaOrderScene(manager, scene);
                              EXPECT_TRUE(scene.CreateTake("Glow"));
                              scene.SetCurrentTake("Glow");
                          },
                          [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                          {
                              EXPECT_EQ(MediaOrderLines(built, false, true),
                                        (std::vector<std::string>{"textures Texture::tex_b= Texture::tex_a=", "videos"}))
                                  << encoding.name;
                              EXPECT_EQ(MediaOrderWritten(encoding.version5, true, false), MediaOrderLines(read, true, false))
                                  << encoding.name;
                          }};
    table.push_back(withTake);
    // Takes made and none made current, or the default take made current: the file says so, and
    // the read makes that so.
    for (const char* current : {"", "Default"})
        table.push_back({*current == '\0' ? "no_current_take" : "default_take_current", "",
                         [current](YRyxSdkManager& manager, YRyxScene& scene)
                         {
                             YRyxNode* arm = AddNode(manager, scene.GetRootNode(), "arm");
                             for (const char* take : {"One", "Two"})
                                 EXPECT_TRUE(scene.CreateTake(take));
                             SetTakeKeys(*arm, "Two", [](YRyxTakeNode& t) { return t.GetTranslationX(); },
                                         {{0.0, 1.f}, {1.0, 2.f}});
                             if (*current != '\0') scene.SetCurrentTake(current);
                         },
                         [current](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                         {
                             EXPECT_STREQ(built.GetCurrentTakeName(), current) << encoding.name;
                             EXPECT_STREQ(read.GetCurrentTakeName(), current) << encoding.name;
                             YRyxNode* arm = read.GetRootNode()->FindChild("arm");
                             ASSERT_NE(arm, nullptr) << encoding.name;
                             EXPECT_EQ(arm->GetCurrentTakeNode(), arm->GetDefaultTakeNode()) << encoding.name;
                             EXPECT_EQ(TakeKeysText(*arm, "Two"),
                                       TakeKeysText(*built.GetRootNode()->FindChild("arm"), "Two"))
                                 << encoding.name;
                         }});
    // Materials and textures as the geometry's own calls leave them: a "Direct" material element,
    // texture elements without index entries, and a texture in a second layer. Each comes back in
    // its layer; an element without index entries reads back with one per object (a file names
    // its objects through them).
    table.push_back({"plain_layers", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         YRyxMesh* mesh = AddMeshNode(manager, scene.GetRootNode(), "plain", 3, {{0, 1, 2}});
                         mesh->AM(manager.CreateYRyxMaterial("mat_p"), 0);
                         mesh->AT(manager.CreateYRyxTexture("tex_p"), 0);
                         mesh->AT(manager.CreateYRyxTexture("tex_q"), 1);
                     },
                     [](const YRyxScene& built, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         auto objects = [](const YRyxScene& scene)
                         {
                             std::vector<std::string> lines = TextureMaterialLines(scene);
                             lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& line)
                                                        { return line.find(" indices ") != std::string::npos; }),
                                         lines.end());
                             return lines;
                         };
                         EXPECT_EQ(objects(built), objects(read)) << encoding.name;
                     }});
}

// A scene of every kind at once: meshes with materials and a texture, one mesh below another, a
// camera, a light and a character linked to nodes, and two takes (the second current) with keys on
// transforms, visibility, the texture, a material, the light and the camera.
inline void BuildRichScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    YRyxMaterial* skin = manager.CreateYRyxMaterial("skin");
    YRyxMaterial* cloth = manager.CreateYRyxMaterial("cloth");
    cloth->SetDiffuse(YRyxColor(0.25, 0.5, 0.75, 1));
    YRyxTexture* pattern = manager.CreateYRyxTexture("pattern");
    pattern->SetFileName("/maps/pattern.png");
    pattern->SetDefaultAlpha(0.5);
    // Root children in byte order of their names, the order a version 5 read gives them.
    DressMesh(*AddMeshNode(manager, root, "body", 4, {{0, 1, 2}, {1, 2, 3}}), skin, pattern);
    YRyxNode* body = root->FindChild("body");
    DressMesh(*AddMeshNode(manager, body, "hand", 3, {{0, 1, 2}}), cloth, nullptr);
    YRyxNode* hand = body->FindChild("hand");
    YRyxNode* camera = AddAttributeNode(manager, root, "camera", MakeCamera(manager, 2, 3, 1, 35.0));
    // A version 5 switcher lists the scene's cameras, whatever its own list.
    scene.GetCameraSwitcher()->GetCameraSwitcher()->AddCameraName("Model::camera");
    YRyxLight* light = manager.CreateYRyxLight();
    YRyxNode* lamp = AddAttributeNode(manager, root, "lamp", light);
    light->SetLightType(YRyxLight::ELightType(2));
    light->SetDefaultIntensity(80.0);
    light->SetDefaultConeAngle(40.0);
    YRyxCharacter* hero = AddCharacter(scene, "Hero");
    EXPECT_TRUE(hero->SetCharacterLink(eCharacterHips, CharacterLinkOf(1, "", body)));
    EXPECT_TRUE(hero->SetCharacterLink(eCharacterHead, CharacterLinkOf(2, "tpl", hand)));
    for (const char* take : {"Run", "Walk"})
        EXPECT_TRUE(scene.CreateTake(take));
    SetTakeKeys(*body, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationX(); }, {{0.0, 1.f}, {1.0, 3.5f}});
    SetTakeKeys(*hand, "Walk", [](YRyxTakeNode& t) { return t.GetEulerRotationZ(); }, {{0.5, 45.f}});
    SetTakeKeys(*hand, "Run", [](YRyxTakeNode& t) { return t.GetVisibility(); }, {{0.0, 1.f}, {2.0, 0.f}});
    SetTakeKeys(*pattern, "Walk", [](YRyxTakeNode& t) { return t.GetTextureTranslationX(); }, {{0.0, 0.f}, {1.0, 0.25f}});
    SetTakeKeys(*pattern, "Walk", [](YRyxTakeNode& t) { return t.GetTextureAlpha(); }, {{1.0, 0.75f}});
    SetTakeKeys(*cloth, "Walk", [](YRyxTakeNode& t) { return t.GetMaterialDiffuseColorG(); }, {{0.0, 0.5f}, {1.0, 1.f}});
    SetTakeKeys(*lamp, "Walk", [](YRyxTakeNode& t) { return t.GetLightIntensity(); }, {{0.0, 80.f}, {1.0, 120.f}});
    SetTakeKeys(*camera, "Walk", [](YRyxTakeNode& t) { return t.GetCameraFieldOfView(); }, {{0.0, 40.f}, {1.0, 60.f}});
    scene.SetCurrentTake("Walk");
}

inline void CheckRichScene(const YRyxScene& builtConst, const YRyxScene& readConst, const RyxEncoding& encoding)
{
    auto& built = const_cast<YRyxScene&>(builtConst);
    auto& read = const_cast<YRyxScene&>(readConst);
    CheckOutline(built, read, encoding);
    CheckAttributes(built, read, encoding);
    CheckCharacters(built, read, encoding);
    // A version 5 mesh names its texture "ByModel" without indices, which read back as 0 and the
    // last texture's position: the first, the one that counts, is the one written.
    auto layers = [&](const YRyxScene& scene)
    {
        std::vector<std::string> lines = TextureMaterialLines(scene);
        const std::string indices = " texture indices { ";
        for (std::string& line : lines)
            if (const size_t at = line.find(indices); encoding.version5 && at != std::string::npos)
                line.erase(line.find_first_of(" ,}", at + indices.size()));
        return lines;
    };
    EXPECT_EQ(layers(built), layers(read)) << encoding.name;
    YRyxTexture* pattern = read.GetEntity()->GetTexture(0);
    EXPECT_EQ(pattern->GetDefaultAlpha(), 0.5) << encoding.name;
    EXPECT_EQ(pattern->GetDefaultTakeNode()->GetTextureAlpha()->GetValue(), 0.5f) << encoding.name;
    EXPECT_STREQ(read.GetCurrentTakeName(), "Walk") << encoding.name;
    std::vector<YRyxTakeNodeContainer*> before{built.GetEntity()->GetTexture(0), built.GetEntity()->GetMaterial(1)};
    std::vector<YRyxTakeNodeContainer*> after{read.GetEntity()->GetTexture(0), read.GetEntity()->GetMaterial(1)};
    for (const char* name : {"body", "hand", "camera", "lamp"})
    {
        before.push_back(built.GetRootNode()->FindChild(name, true));
        after.push_back(read.GetRootNode()->FindChild(name, true));
    }
    for (size_t i = 0; i < before.size(); ++i)
    {
        ASSERT_NE(after[i], nullptr) << encoding.name << " " << before[i]->GetName();
        for (const char* take : {"Run", "Walk"})
            EXPECT_EQ(TakeKeysText(*before[i], take), TakeKeysText(*after[i], take))
                << encoding.name << " " << before[i]->GetName() << " " << take;
    }
}

inline std::vector<RyxSceneCase> RyxSceneTable()
{
    std::vector<RyxSceneCase> table;
    table.push_back({"empty", "", [](YRyxSdkManager&, YRyxScene&) {},
                     [](const YRyxScene&, const YRyxScene& read, const RyxEncoding& encoding)
                     {
                         EXPECT_EQ(read.GetRootNode()->GetChildCount(true), 0) << encoding.name;
                         EXPECT_EQ(read.GetSceneInfo(), nullptr) << encoding.name;
                     }});
    table.push_back({"scene_info", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         std::vector<std::string> texts(std::begin(kAwkwardTexts), std::end(kAwkwardTexts));
                         texts[3] = LongLine();
                         scene.SetSceneInfo(MakeSceneInfo(manager, texts, nullptr));
                     },
                     CheckSceneInfoInBinary});
    table.push_back({"scene_info_thumbnail", "",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     {
                         scene.SetSceneInfo(MakeSceneInfo(
                             manager, {"Title", "", "Author"},
                             MakeThumbnail(manager, YRyxThumbnail::eRGBA_32, YRyxThumbnail::e64x64)));
                     },
                     CheckSceneInfoInBinary});
    table.push_back({"password", "p@ss \"word\" {1}",
                     [](YRyxSdkManager& manager, YRyxScene& scene)
                     { scene.SetSceneInfo(MakeSceneInfo(manager, {"Protected"}, nullptr)); },
                     CheckSceneInfoInBinary});
    AddNodeScenes(table);
    AddTakeScenes(table);
    AddCharacterScenes(table);
    AddAttributeScenes(table);
    AddMeshScenes(table);
    AddSurfaceScenes(table);
    AddTextureMaterialScenes(table);
    AddKeptContentScenes(table);
    table.push_back({"rich", "", BuildRichScene, CheckRichScene});
    return table;
}


// ---- hand-made version 6 documents ----

inline ryxtest::RyxField Doc6Object(const std::string& type, const std::string& name, const std::string& subtype,
                                    std::vector<ryxtest::RyxField> fields = {})
{
    using ryxtest::Text;
    return ryxtest::RyxField(type, {Text('S', name), Text('S', subtype)}, true, std::move(fields));
}

inline ryxtest::RyxField Doc6Connect(const std::string& kind, const std::string& source, const std::string& destination)
{
    using ryxtest::Text;
    return ryxtest::RyxField("Connect", {Text('S', kind), Text('S', source), Text('S', destination)});
}

// A main section with "Definitions" listing the types (in that order, repeats kept), "Objects"
// and "Connections".
inline std::vector<ryxtest::RyxField> Doc6(const std::vector<std::string>& types,
                                           std::vector<ryxtest::RyxField> objects,
                                           std::vector<ryxtest::RyxField> connections)
{
    using ryxtest::Int;
    using ryxtest::RyxField;
    using ryxtest::Text;
    std::vector<RyxField> definitions = {RyxField("Version", {Int('I', 100)})};
    for (const std::string& type : types)
        definitions.push_back(RyxField("ObjectType", {Text('S', type)}, true, {RyxField("Count", {Int('I', 1)})}));
    return {RyxField("Definitions", {}, true, definitions), RyxField("Objects", {}, true, std::move(objects)),
            RyxField("Connections", {}, true, std::move(connections))};
}

// A null "Model" object, or one of the type given.
inline ryxtest::RyxField Doc6Model(const std::string& name, const std::string& type = "Null")
{
    using ryxtest::RyxField;
    using ryxtest::Text;
    return Doc6Object("Model", "Model::" + name, type, {RyxField("Type", {Text('S', type)})});
}

// Documents a reader must take apart soundly: a connection that would put a node under its own
// descendant, connections naming a camera switcher the producer pass replaced, an object type
// this reader does not know, "Model" listed twice. Each is read by its test and by the damage
// sweep, and seeds the fuzz corpus.
struct RyxBadDocument
{
    std::string name;
    std::vector<ryxtest::RyxField> main;
};

inline std::vector<RyxBadDocument> RyxBadDocuments()
{
    return {
        {"_bad_oo_cycle",
         Doc6({"Model"}, {Doc6Model("A"), Doc6Model("B"), Doc6Model("C")},
              {Doc6Connect("OO", "Model::A", "Model::Scene"), Doc6Connect("OO", "Model::A", "Model::Scene"),
               Doc6Connect("OO", "Model::B", "Model::A"), Doc6Connect("OO", "Model::C", "Model::B"),
               Doc6Connect("OO", "Model::A", "Model::C"), Doc6Connect("OO", "Model::A", "Model::A"),
               Doc6Connect("OO", "Model::Scene", "Model::B")})},
        {"_bad_replaced_switcher",
         Doc6({"Model"},
              {Doc6Model("Switch 1", "CameraSwitcher"), Doc6Model("Switch 2", "CameraSwitcher"), Doc6Model("Child")},
              {Doc6Connect("OO", "Model::Switch 1", "Model::Scene"), Doc6Connect("OO", "Model::Child", "Model::Switch 1"),
               Doc6Connect("OO", "Model::Switch 2", "Model::Scene"),
               Doc6Connect("OP", "Model::Child", "Model::Switch 1"), Doc6Connect("OO", "Model::Child", "Model::Scene")})},
        {"_bad_unknown_type",
         Doc6({"Device", "Model"}, {Doc6Object("Device", "Device::D", "Model", {}), Doc6Model("M")},
              {Doc6Connect("OO", "Device::D", "Model::Scene"), Doc6Connect("OO", "Model::M", "Model::Scene"),
               Doc6Connect("PO", "Model::M", "Model::Scene")})},
        {"_bad_model_twice",
         Doc6({"Model", "Model"}, {Doc6Model("Once")}, {Doc6Connect("OO", "Model::Once", "Model::Scene")})},
    };
}

// ---- hand-made version 5 global settings and gobo sections ----

inline ryxtest::RyxField SettingsReal(const char* name, double value)
{
    return ryxtest::RyxField(name, {ryxtest::Real('D', value)});
}
inline ryxtest::RyxField SettingsInt(const char* name, int64_t value)
{
    return ryxtest::RyxField(name, {ryxtest::Int('I', value)});
}
inline ryxtest::RyxField SettingsText(const char* name, const std::string& value)
{
    return ryxtest::RyxField(name, {ryxtest::Text('S', value)});
}
inline ryxtest::RyxField SettingsBlock(const char* name, std::vector<ryxtest::RyxField> inside, std::vector<ryxtest::RyxValue> values = {})
{
    return ryxtest::RyxField(name, std::move(values), true, std::move(inside));
}
inline ryxtest::RyxField SettingsPlane(double x)
{
    return ryxtest::RyxField("Plane", {ryxtest::Real('D', x), ryxtest::Real('D', 0), ryxtest::Real('D', 0), ryxtest::Real('D', 0), ryxtest::Real('D', 1), ryxtest::Real('D', 0),
                              ryxtest::Int('I', 1)});
}
inline ryxtest::RyxField SettingsMarker(const std::string& name, int64_t ticks)
{
    return SettingsBlock("TimeMarker", {ryxtest::RyxField("Time", {ryxtest::Int('T', ticks)}), SettingsInt("Loop", 1)},
                         {ryxtest::Text('S', name)});
}
inline ryxtest::RyxField SettingsGobo(const std::string& name, const std::string& path, bool drawComponent)
{
    std::vector<ryxtest::RyxField> inside = {SettingsInt("Version", 250), SettingsText("GoboName", name),
                                    SettingsText("GoboPath", path)};
    if (drawComponent) inside.push_back(ryxtest::RyxField("DrawComponent", {ryxtest::Int('I', 1), ryxtest::Int('I', 0), ryxtest::Int('I', 1)}));
    return SettingsBlock("Gobo", inside);
}
inline ryxtest::RyxField SettingsLink(const std::string& light, const std::string& gobo)
{
    return ryxtest::RyxField("LightGobo", {ryxtest::Text('S', light), ryxtest::Text('S', gobo)});
}

// Version 5 main sections a reader must take apart soundly: a forged shadow-plane count,
// producer records with unknown names, links naming missing lights and gobos. Each is read by
// its test and by the damage sweep, and seeds the fuzz corpus.
inline std::vector<RyxBadDocument> GlobalSettingsBadDocuments()
{
    return {
        {"_bad_shadow_plane_count",
         {SettingsBlock("ShadowPlanes", {SettingsInt("Version", 108), SettingsInt("Count", 2147483647),
                                         SettingsPlane(1), SettingsPlane(2), SettingsInt("UseShadow", 1),
                                         SettingsReal("ShadowIntensity", 500)})}},
        {"_bad_producer_names",
         {SettingsBlock("Settings",
                        {SettingsBlock("Camera", {SettingsReal("FocalLength", 11)}, {ryxtest::Text('S', "Producer Nowhere")}),
                         SettingsBlock("Camera", {SettingsReal("FocalLength", 12)}, {ryxtest::Text('S', "producer bottom")}),
                         SettingsBlock("Camera", {SettingsInt("Version", 220), SettingsReal("FocalLength", 77)},
                                       {ryxtest::Text('S', "Model::Producer Bottom")}),
                         SettingsBlock("Camera", {}, {}), SettingsText("FrameRate", "0.0"),
                         SettingsInt("TimeMode", 1000)})}},
        {"_bad_light_gobo",
         {SettingsBlock("GoboManager", {SettingsGobo("gobo-0", "a.tif", true), SettingsBlock("Gobo", {}),
                                        SettingsLink("Model::missing", "gobo-0"), SettingsLink("Model::lamp", "nope"),
                                        ryxtest::RyxField("LightGobo", {}), SettingsLink("Model::plain", "gobo-0")})}},
    };
}

// ---- one "Model" block as the main section of a version 5 file ----

// Writes one node's "Model" block as the main section of a new version 5 file.
class RyxModel5BlockWriter : public YRyxWriterRyx
{
public:
    using YRyxWriterRyx::YRyxWriterRyx;

    void WriteBlock(const std::string& path, bool binary, YStreamOptionsRyx& options, YRyxNode& node)
    {
        IRyxObject* file = YRyxObjectCreate();
        file->SetIsBeforeVersion6(true);
        YRyxFileHeaderInfo info;
        info.mFileVersion = 5800;
        EXPECT_TRUE(file->ProjectCreate(path.c_str(), binary, false, &info));
        m_file = file;
        m_options = &options;
        WriteYRyxNode(node);
        m_file = nullptr;
        m_options = nullptr;
        file->ProjectClose();
        file->Destroy(0);
    }
};

// Reads the first "Model" block of a version 5 file into a node, with the names it records;
// renumbers a scene's switcher.
class RyxModel5BlockReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::m_cameraBackgroundNames;
    using YRyxReaderRyx::m_targetNames;
    using YRyxReaderRyx::m_upVectorNames;
    using YRyxReaderRyx::ReorderCameraSwitcherIndices;
    using YRyxReaderRyx::YRyxReaderRyx;

    void ReadBlock(const std::string& path, YStreamOptionsRyx& options, YRyxNode& node)
    {
        IRyxObject* file = YRyxObjectCreate();
        ASSERT_TRUE(file->ProjectOpen(path.c_str(), false, true, nullptr));
        file->SetIsBeforeVersion6(true);
        m_file = file;
        m_options = &options;
        m_targetNames.Clear();
        m_upVectorNames.Clear();
        EXPECT_TRUE(YRyxReadFieldBlock(*file, "Model", [&] { EXPECT_TRUE(ReadYRyxNode(node)); }));
        m_file = nullptr;
        m_options = nullptr;
        file->ProjectClose();
        file->Destroy(0);
    }
};
// ---- hand-made version 6 mesh documents ----

inline std::vector<ryxtest::RyxValue> Ints6(const std::vector<int64_t>& values)
{
    std::vector<ryxtest::RyxValue> out;
    for (int64_t v : values)
        out.push_back(ryxtest::Int('I', v));
    return out;
}
inline std::vector<ryxtest::RyxValue> Reals6(const std::vector<double>& values)
{
    std::vector<ryxtest::RyxValue> out;
    for (double v : values)
        out.push_back(ryxtest::Real('D', v));
    return out;
}

// A mesh "Model" object (no "Type": a mesh) with the fields given.
inline ryxtest::RyxField Doc6Mesh(const std::string& name, std::vector<ryxtest::RyxField> fields)
{
    return Doc6Object("Model", "Model::" + name, "Mesh", std::move(fields));
}

// An element block: its number, mapping and reference names, then the kind's fields.
inline ryxtest::RyxField Doc6Element(const std::string& block, int number, const std::string& mapping,
                                     const std::string& reference, std::vector<ryxtest::RyxField> fields)
{
    using ryxtest::RyxField;
    using ryxtest::Text;
    std::vector<RyxField> all = {RyxField("Version", Ints6({100})),
                                 RyxField("MappingInformationType", {Text('S', mapping)}),
                                 RyxField("ReferenceInformationType", {Text('S', reference)})};
    all.insert(all.end(), fields.begin(), fields.end());
    return RyxField(block, Ints6({number}), true, std::move(all));
}

// A "Layer" block naming (type, typed index) entries.
inline ryxtest::RyxField Doc6Layer(int64_t number, const std::vector<std::pair<std::string, int64_t>>& entries)
{
    using ryxtest::RyxField;
    using ryxtest::Text;
    std::vector<RyxField> fields = {RyxField("Version", Ints6({100}))};
    for (const auto& [type, index] : entries)
        fields.push_back(RyxField("LayerElement", {}, true,
                                  {RyxField("Type", {Text('S', type)}), RyxField("TypedIndex", Ints6({index}))}));
    return RyxField("Layer", Ints6({number}), true, std::move(fields));
}

// Mesh documents a reader must take apart soundly: indices past their arrays, layer numbers and
// typed indices far outside, two layers naming one element, counts that do not divide. Each is
// read by its test and by the damage sweep, and seeds the fuzz corpus.
inline std::vector<RyxBadDocument> RyxBadMeshDocuments()
{
    using ryxtest::RyxField;
    using ryxtest::Text;
    const auto vertices = RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    return {
        {"_bad_mesh_indices",
         Doc6({"Model", "Material"},
              {Doc6Object("Material", "Material::red", "", {}),
               Doc6Mesh("M", {vertices, RyxField("PolygonVertexIndex", Ints6({0, 1, -3, 0, 9, -3, 1, 2, -4, 2, 3, -2147483648})),
                              Doc6Element("LayerElementUV", 0, "ByPolygonVertex", "IndexToDirect",
                                          {RyxField("UV", Reals6({0, 0, 1, 1})), RyxField("UVIndex", Ints6({0, 1, 0, 1, 2, 0}))}),
                              Doc6Element("LayerElementColor", 0, "ByVertice", "IndexToDirect",
                                          {RyxField("Colors", Reals6({1, 0, 0, 1})), RyxField("ColorIndex", Ints6({0, -1, 0, 0}))}),
                              Doc6Element("LayerElementMaterial", 0, "ByPolygon", "IndexToDirect",
                                          {RyxField("Materials", Ints6({0, 5, -1, -7}))}),
                              Doc6Element("LayerElementTexture", 0, "AllSame", "IndexToDirect",
                                          {RyxField("TextureId", Ints6({2147483647}))}),
                              Doc6Layer(0, {{"LayerElementUV", 0},
                                            {"LayerElementColor", 0},
                                            {"LayerElementMaterial", 0},
                                            {"LayerElementTexture", 0}})})},
              {Doc6Connect("OO", "Model::M", "Model::Scene"), Doc6Connect("OO", "Material::red", "Model::M")})},
        {"_bad_mesh_layers",
         Doc6({"Model"},
              {Doc6Mesh("M", {vertices,
                              Doc6Element("LayerElementUV", 0, "ByVertice", "Direct", {RyxField("UV", Reals6({0, 0, 1, 0, 1, 1, 0, 1}))}),
                              Doc6Element("LayerElementNormal", 0, "ByVertice", "Direct", {RyxField("Normals", Reals6({0, 0, 1}))}),
                              Doc6Layer(2147483647, {{"LayerElementNormal", 0}}), Doc6Layer(-1, {{"LayerElementNormal", 0}}),
                              Doc6Layer(5, {{"LayerElementNormal", 0}}),
                              Doc6Layer(0, {{"LayerElementUV", 0}, {"LayerElementUV", 0}, {"LayerElementNormal", 2147483647},
                                            {"LayerElementNormal", -2147483648}}),
                              Doc6Layer(1, {{"LayerElementUV", 0}, {"LayerElementNormal", 0}})})},
              {Doc6Connect("OO", "Model::M", "Model::Scene")})},
        {"_bad_mesh_counts",
         Doc6({"Model"},
              {Doc6Mesh("M", {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1})), RyxField("PolygonVertexIndex", Ints6({1, 0})),
                              Doc6Element("LayerElementNormal", 0, "ByPolygonVertex", "Direct",
                                          {RyxField("Normals", Reals6({0, 0, 1, 0}))}),
                              Doc6Element("LayerElementColor", 0, "ByPolygonVertex", "Direct",
                                          {RyxField("Colors", Reals6({1, 1, 1, 1, 0, 0, 0, 0, 9}))}),
                              Doc6Element("LayerElementPolygonGroup", 0, "ByPolygon", "Index", {}),
                              Doc6Layer(0, {{"LayerElementNormal", 0}, {"LayerElementColor", 0},
                                            {"LayerElementPolygonGroup", 0}})})},
              {Doc6Connect("OO", "Model::M", "Model::Scene")})},
    };
}

// A small mesh document: points, polygons, elements of every kind and two layers naming them.
inline std::vector<ryxtest::RyxField> RyxSmallMeshDocument()
{
    using ryxtest::RyxField;
    return Doc6(
        {"Model"},
        {Doc6Mesh("M",
                  {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0})),
                   RyxField("PolygonVertexIndex", Ints6({0, 1, -3, 2, 3, 0, -2})),
                   Doc6Element("LayerElementNormal", 0, "ByVertice", "Direct", {RyxField("Normals", Reals6({0, 0, 1, 0, 1, 0}))}),
                   Doc6Element("LayerElementUV", 0, "ByPolygonVertex", "IndexToDirect",
                               {RyxField("UV", Reals6({0, 0, 1, 1})), RyxField("UVIndex", Ints6({0, 1, 0, 1, 0, 1, 1}))}),
                   Doc6Element("LayerElementColor", 0, "ByVertice", "IndexToDirect",
                               {RyxField("Colors", Reals6({1, 0, 0, 1})), RyxField("ColorIndex", Ints6({0, 0, 0, 0}))}),
                   Doc6Element("LayerElementTexture", 0, "ByPolygon", "IndexToDirect", {RyxField("TextureId", Ints6({0, -1}))}),
                   Doc6Layer(0, {{"LayerElementNormal", 0}, {"LayerElementUV", 0}}),
                   Doc6Layer(1, {{"LayerElementColor", 0}, {"LayerElementTexture", 0}})})},
        {Doc6Connect("OO", "Model::M", "Model::Scene")});
}

// ---- hand-made version 6 surface, shape and link documents ----

// Surfaces with forged dimensions (2^31 - 1, negative) and orders of 0, "Points" short by one
// value, a shape and a cluster with indices past the points. Each is read by its test and by the
// damage sweep, and seeds the fuzz corpus.
inline std::vector<RyxBadDocument> RyxBadSurfaceDocuments()
{
    using ryxtest::RyxField;
    using ryxtest::Text;
    const auto surface = [](const std::string& name, const std::string& type, std::vector<RyxField> fields)
    {
        fields.insert(fields.begin(), RyxField("Type", {Text('S', type)}));
        return Doc6Object("Model", "Model::" + name, type, std::move(fields));
    };
    const auto onScene = [](const std::vector<std::string>& names)
    {
        std::vector<RyxField> connections;
        for (const std::string& name : names)
            connections.push_back(Doc6Connect("OO", "Model::" + name, "Model::Scene"));
        return connections;
    };
    return {
        {"_bad_surface_dimensions",
         Doc6({"Model"},
              {surface("huge", "Nurb",
                       {RyxField("NurbOrder", Ints6({2, 2})), RyxField("Dimensions", Ints6({2147483647, 1})),
                        RyxField("Points", Reals6({1, 2, 3, 1})), RyxField("MultiplicityU", Ints6({1}))}),
               surface("negative", "Nurb",
                       {RyxField("Dimensions", Ints6({-3, 4})), RyxField("Points", Reals6({1, 2, 3, 1}))}),
               surface("hugepatch", "Patch",
                       {RyxField("Dimensions", Ints6({2147483647, 2147483647})), RyxField("Points", Reals6({1, 2, 3}))})},
              onScene({"huge", "negative", "hugepatch"}))},
        {"_bad_surface_orders",
         Doc6({"Model"},
              {surface("flat", "Nurb",
                       {RyxField("NurbOrder", Ints6({0, 0})), RyxField("Form", {Text('S', "Periodic"), Text('S', "Closed")}),
                        RyxField("Dimensions", Ints6({2, 2})), RyxField("Points", Reals6(std::vector<double>(16, 1.0))),
                        RyxField("KnotVectorU", Reals6({0, 1}))}),
               surface("short", "Nurb",
                       {RyxField("NurbOrder", Ints6({4, 4})), RyxField("Dimensions", Ints6({4, 4})),
                        RyxField("Points", Reals6(std::vector<double>(63, 1.0)))})},
              onScene({"flat", "short"}))},
        {"_bad_shape_and_link_indexes",
         Doc6({"Model", "Deformer"},
              {Doc6Model("J"),
               Doc6Mesh("M", {RyxField("Vertices", Reals6({0, 0, 0, 1, 0, 0, 1, 1, 0})),
                              RyxField("PolygonVertexIndex", Ints6({0, 1, -3})),
                              RyxField("Shape", {Text('S', "s")}, true,
                                       {RyxField("Indexes", Ints6({1, 3, 2147483647})),
                                        RyxField("Vertices", Reals6({0, 0, 1, 5, 5, 5, 6, 6, 6}))})}),
               Doc6Object("Deformer", "Deformer::Skin M", "Skin", {RyxField("Version", Ints6({100}))}),
               Doc6Object("Deformer", "SubDeformer::Cluster J", "Cluster",
                          {RyxField("Indexes", Ints6({4, 2, 99})), RyxField("Weights", Reals6({0.5, 0.75, 0.25}))})},
              {Doc6Connect("OO", "Model::J", "Model::Scene"), Doc6Connect("OO", "Model::M", "Model::Scene"),
               Doc6Connect("OO", "Deformer::Skin M", "Model::M"),
               Doc6Connect("OO", "SubDeformer::Cluster J", "Deformer::Skin M"),
               Doc6Connect("OO", "Model::J", "SubDeformer::Cluster J")})},
    };
}

// The exporter's rows that write RYX files, in their order.
inline std::vector<int> RyxExporterRows()
{
    std::vector<int> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (std::string(YRyxExporter::GetFileFormatExtension(row)) == "ryx") rows.push_back(row);
    return rows;
}

// Writes the scene through the exporter's row; the exporter's message when it fails.
inline bool ExportScene(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path,
                        const std::string& password, std::string* failure = nullptr)
{
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(row);
    if (!password.empty()) exporter->SetPassword(password.c_str());
    const bool written = exporter->Export(scene);
    if (!written && failure != nullptr) *failure = exporter->GetLastErrorString();
    manager.DestroyYRyxExporter(exporter);
    return written;
}

// FNV-1a of a file's bytes, for tests that pin what a writer writes.
inline uint64_t WrittenBytesHash(const Bytes& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Reads the file through the importer; the importer's message when it fails.
inline bool ImportScene(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path,
                        const std::string& password, std::string* failure = nullptr)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    bool read = importer->Initialize(path.c_str());
    if (read)
    {
        if (!password.empty()) importer->SetPassword(password.c_str());
        read = importer->Import(scene);
    }
    if (!read && failure != nullptr) *failure = importer->GetLastErrorString();
    manager.DestroyYRyxImporter(importer);
    return read;
}

// Write, read, write again: the two files must be equal byte for byte, and the scene read must
// hold what the case expects. The first file's bytes are returned.
inline Bytes RoundTrip(YRyxSdkManager& manager, const RyxSceneCase& sceneCase, const RyxEncoding& encoding,
                       const std::string& folder)
{
    const std::string where = sceneCase.name + " " + encoding.name;
    const std::string first = folder + "/" + sceneCase.name + "_" + encoding.name + ".ryx";
    const std::string second = folder + "/" + sceneCase.name + "_" + encoding.name + "_again.ryx";
    YRyxScene* built = manager.CreateYRyxScene();
    sceneCase.build(manager, *built);
    // A write leaves the scene's current take and error as they were.
    const std::string takeBefore = built->GetCurrentTakeName();
    const std::string errorBefore = built->GetLastErrorString();
    std::string failure;
    EXPECT_TRUE(ExportScene(manager, *built, encoding.exportRow, first, sceneCase.password, &failure))
        << where << ": " << failure;
    EXPECT_EQ(built->GetCurrentTakeName(), takeBefore) << where;
    EXPECT_EQ(built->GetLastErrorString(), errorBefore) << where;
    YRyxScene* read = manager.CreateYRyxScene();
    EXPECT_TRUE(ImportScene(manager, *read, first, sceneCase.password, &failure)) << where << ": " << failure;
    sceneCase.check(*built, *read, encoding);
    EXPECT_TRUE(ExportScene(manager, *read, encoding.exportRow, second, sceneCase.password, &failure))
        << where << ": " << failure;
    const Bytes bytes = ryxtest::ReadBytes(first);
    EXPECT_FALSE(bytes.empty()) << where;
    EXPECT_TRUE(bytes == ryxtest::ReadBytes(second)) << where << ": the second write differs";
    manager.DestroyYRyxScene(read, true);
    manager.DestroyYRyxScene(built, true);
    return bytes;
}

// What the fuzz target reads: a flags byte, the password and a NUL, then the file.
inline Bytes FuzzInput(const Bytes& file, const std::string& password, uint8_t flags)
{
    Bytes input(password.size() + file.size() + 2, 0);
    input[0] = flags;
    std::copy(password.begin(), password.end(), input.begin() + 1);
    std::copy(file.begin(), file.end(), input.begin() + std::ptrdiff_t(password.size()) + 2);
    return input;
}

// A reader that reads a file object opened from memory as its own: a damage sweep reads thousands
// of copies, and opening each from disk costs far more than reading it (the file layer's read
// buffer, above all in the sanitized build).
class MemoryReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;

    // The copy must outlive the read; false when its header does not open.
    bool OpenCopy(Bytes& copy)
    {
        copy.reserve(copy.size() + 1); // an empty copy still gives a block to point at
        IRyxObject* file = YRyxObjectCreate();
        if (m_ownFile != nullptr) FileClose();
        m_ownFile = m_file = file;
        return file->ProjectOpen(copy.data(), unsigned(copy.size()), false, false, nullptr);
    }
    int FileError() const { return m_ownFile != nullptr ? m_ownFile->GetLastErrorID() : -1; }
    const char* FileErrorText() const { return m_ownFile != nullptr ? m_ownFile->GetLastErrorString() : ""; }
    // Options the reader made, with their scene information (the manager's).
    void Release(YStreamOptionsRyx* options)
    {
        if (options->mSceneInfo != nullptr) m_manager.DestroyYRyxSceneInfo(options->mSceneInfo);
        options->mSceneInfo = nullptr;
        options->Destroy(0);
    }
};

// A refusal says where the damage is: a line of an ASCII file, an offset of a binary one.
inline bool NamesAPlace(const std::string& failure)
{
    return failure.find("line ") != std::string::npos || failure.find("offset ") != std::string::npos;
}

// Reads a damaged copy as the importer would: its options (which read the Summary, or compute
// them and try to add one), every take description, then the document with the password. Success
// or a failure with an error id and the place of the damage.
inline void ReadDamaged(MemoryReader& reader, YRyxScene& scene, Bytes& copy, const std::string& password,
                        const std::string& where)
{
    if (!reader.OpenCopy(copy))
    {
        EXPECT_GE(reader.FileError(), 0) << where;
        EXPECT_TRUE(NamesAPlace(reader.FileErrorText())) << where << ": " << reader.FileErrorText();
        return;
    }
    auto* options = dynamic_cast<YStreamOptionsRyx*>(reader.GetReadOptions(true));
    if (options == nullptr) options = YStreamOptionsRyxCreate();
    for (int i = 0; i < options->mTakeInfo.GetCount(); ++i)
    {
        EXPECT_NE(options->mTakeInfo.GetAt(i), nullptr) << where;
    }
    options->mPassword = password.c_str();
    if (!reader.Read(scene, options))
    {
        EXPECT_GE(reader.GetLastErrorID(), 0) << where;
        // A damaged stored password is a wrong one: the only refusal with no place to name.
        if (reader.GetLastErrorID() != YRyxReader::eWrongPassword)
        {
            EXPECT_TRUE(NamesAPlace(reader.GetLastErrorString())) << where << ": " << reader.GetLastErrorString();
        }
    }
    reader.Release(options);
}

// The seeded damage sweep over the bytes from `from` on (up to `to`, when given), where the
// format's content lies (the header before them is the file container's, swept by its own tests):
// every damaged copy keeps the other bytes intact, every cut keeps the bytes before it.
inline void DamageSweepFrom(const Bytes& good, size_t from, uint32_t seed, const std::string& alphabet,
                            const std::function<void(Bytes&, const std::string&)>& read,
                            size_t to = std::string::npos)
{
    ASSERT_LE(from, good.size());
    to = std::min(to, good.size());
    ASSERT_LE(from, to);
    const Bytes head(good.begin(), good.begin() + std::ptrdiff_t(from));
    const Bytes tail(good.begin() + std::ptrdiff_t(from), good.begin() + std::ptrdiff_t(to));
    const Bytes rest(good.begin() + std::ptrdiff_t(to), good.end());
    ryxtest::DamageSweep(tail, seed, 3, alphabet,
                         [&](Bytes& damaged, const std::string& label)
                         {
                             // A damaged window keeps the tail's size; a cut is shorter and ends the copy.
                             const bool window = damaged.size() == tail.size();
                             Bytes whole = head;
                             whole.insert(whole.end(), damaged.begin(), damaged.end());
                             if (window) whole.insert(whole.end(), rest.begin(), rest.end());
                             read(whole, label + " after " + std::to_string(from));
                         });
}

// Opens a file so that it can only be read: no write permission, and the super-user (who writes
// anyway) opens it as the unprivileged user "nobody". open gets the path.
inline bool OpenReadOnly(const std::string& folder, const std::string& path, const std::function<bool()>& open)
{
    chmod(path.c_str(), 0444);
    chmod(folder.c_str(), 0755);
    const bool root = geteuid() == 0;
    if (root)
    {
        EXPECT_EQ(seteuid(65534), 0);
    }
    const bool opened = open();
    if (root)
    {
        EXPECT_EQ(seteuid(0), 0);
    }
    chmod(path.c_str(), 0644);
    return opened;
}

inline std::vector<int> IntEntries(const YArrayTemplate<int>& array)
{
    std::vector<int> out;
    for (int i = 0; i < array.GetCount(); ++i)
        out.push_back(array[i]);
    return out;
}

// The value text of the first field of that name after the anchor, in an ASCII file (a field of
// a nested block: its line is indented); "<none>" when there is none.
inline std::string AsciiFieldValue(const std::string& text, const std::string& name, const std::string& anchor = "")
{
    const size_t from = anchor.empty() ? 0 : text.find(anchor);
    if (from == std::string::npos) return "<no anchor>";
    const size_t at = text.find(" " + name + ": ", from);
    if (at == std::string::npos) return "<none>";
    const size_t start = at + name.size() + 3;
    return text.substr(start, text.find('\n', start) - start);
}

// ---- version 5 "Model" blocks without the version 5 document ----

// Writes one node's "Model" block as the main section of a new version 5 file.
using RyxModel5Writer = RyxModel5BlockWriter;

// Reads the first "Model" block of a version 5 file (on disk, or a copy in memory) into a node;
// false when the file does not open. With version6 set, the block is read as a version 6 Model
// object's.
class RyxModel5Reader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;

    bool version6 = false;

    bool ReadBlock(const std::string& path, YStreamOptionsRyx& options, YRyxNode& node)
    {
        IRyxObject* file = YRyxObjectCreate();
        const bool opened = file->ProjectOpen(path.c_str(), false, true, nullptr);
        return Read(file, opened, options, node);
    }
    bool ReadBlock(Bytes& copy, YStreamOptionsRyx& options, YRyxNode& node)
    {
        copy.reserve(copy.size() + 1);
        IRyxObject* file = YRyxObjectCreate();
        const bool opened = file->ProjectOpen(copy.data(), unsigned(copy.size()), false, true, nullptr);
        return Read(file, opened, options, node);
    }

private:
    bool Read(IRyxObject* file, bool opened, YStreamOptionsRyx& options, YRyxNode& node)
    {
        if (opened)
        {
            file->SetIsBeforeVersion6(!version6);
            m_file = file;
            m_options = &options;
            YRyxReadFieldBlock(*file, "Model", [&] { ReadYRyxNode(node); });
            m_file = nullptr;
            m_options = nullptr;
            file->ProjectClose();
        }
        file->Destroy(0);
        return opened;
    }
};

} // namespace ryxformattest

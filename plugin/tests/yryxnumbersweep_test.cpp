// Every row of the exporter × every number field the sweep scene holds × the special numbers (NaN,
// the infinities, a denormal, -0, ±1e38): the file reads back with the value as it was written, or
// the export is refused with a message that names the node and the field; never a file the
// importer's row of the format then refuses, nor one that reads back other values without a word.
// The fields are drawn from the scene model's own lists (the nodes' number properties, the
// animated channels of the take nodes, the camera's, light's and material's properties, the mesh's
// points, UVs and skin weights, the motion options' frame rate), and what the row carries of each is
// learnt from the file itself: two ordinary values are written first. The numbers read back that
// stand where the scene's stood and equal them at every ordinary value must equal what the scene
// held at the special one; those that are the ordinary value itself are the field's, and must be
// the special value; where every node stands in the world, and the other numbers the ordinary values
// left alone, must stay as they were.
#include "fcurve/yfcurvenode.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

struct NumberSweepValue
{
    const char* name;
    double value;
};

const NumberSweepValue kNumberSweepValues[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"+inf", std::numeric_limits<double>::infinity()},
    {"-inf", -std::numeric_limits<double>::infinity()},
    {"denormal", 1e-310},
    {"-0", -0.0},
    {"+1e38", 1e38},
    {"-1e38", -1e38},
};
constexpr int kNumberSweepValueCount = int(sizeof kNumberSweepValues / sizeof kNumberSweepValues[0]);

// Ordinary values that tell which numbers of the file follow the field: of a frame rate, rates that
// every motion file holds; of the other fields, values that a colour or a weight holds too.
const double kNumberSweepProbes[] = {0.25, 1.0};
const double kNumberSweepRateProbes[] = {10.0, 40.0};

// The frame whose key (and tangent) a key field sets, and the frames at which values are compared:
// the first and last, and those about the key.
constexpr int kNumberSweepKeyFrame = 60;
constexpr int kNumberSweepFrames[] = {0, kNumberSweepKeyFrame - 1, kNumberSweepKeyFrame,
                                      kNumberSweepKeyFrame + 1, ryxsweep::kFrames - 1};

enum class NumberSweepKind
{
    eNodeProperty,      // a number property of a node (its user property)
    eAttributeProperty, // a number property of the node's attribute (camera, light)
    eMaterialProperty,  // a number property of a material (its user property)
    eKey,               // the value of an animated channel's key
    eTangent,           // the right derivative of that key
    eFrameRate,         // the motion options' frame rate
    eControlPoint,      // a mesh point's coordinate
    eUV,                // a UV of the mesh's first layer
    eWeight,            // a skin link's weight of a point
    eKindCount
};

struct NumberSweepField
{
    NumberSweepKind kind;
    std::string owner; // the node (or material) it belongs to
    std::string name;  // the property or channel ("T.X"); empty for the others
    int component = 0;

    std::string Column() const
    {
        static const char* const kAxes = "XYZW";
        const std::string axis = std::string(".") + kAxes[component & 3];
        switch (kind)
        {
        case NumberSweepKind::eNodeProperty:
        case NumberSweepKind::eAttributeProperty:
        case NumberSweepKind::eMaterialProperty:
            return owner + " " + name + (component >= 0 ? axis : "");
        case NumberSweepKind::eKey:
            return owner + " key " + name;
        case NumberSweepKind::eTangent:
            return owner + " tangent " + name;
        case NumberSweepKind::eFrameRate:
            return "frame rate";
        case NumberSweepKind::eControlPoint:
            return owner + " point" + axis;
        case NumberSweepKind::eUV:
            return owner + " UV" + axis;
        case NumberSweepKind::eWeight:
            return owner + " weight";
        case NumberSweepKind::eKindCount:
            break;
        }
        return "?";
    }
};

std::string NumberSweepLower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The words of which a refusal must hold one to name the field: its own name, that name in words
// ("RotationPivot" as "rotation pivot"), and what its channel stands for.
std::vector<std::string> NumberSweepFieldWords(const NumberSweepField& field)
{
    std::vector<std::string> words;
    const auto addName = [&words](const std::string& name)
    {
        words.push_back(name);
        std::string spaced;
        for (size_t i = 0; i < name.size(); ++i)
        {
            if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
                std::islower(static_cast<unsigned char>(name[i - 1])))
                spaced += ' ';
            spaced += name[i];
        }
        words.push_back(spaced);
        if (name.rfind("Lcl ", 0) == 0) words.push_back(name.substr(4));
    };
    switch (field.kind)
    {
    case NumberSweepKind::eNodeProperty:
    case NumberSweepKind::eAttributeProperty:
    case NumberSweepKind::eMaterialProperty:
        addName(field.name);
        break;
    case NumberSweepKind::eKey:
    case NumberSweepKind::eTangent:
    {
        const char channel = field.name.empty() ? ' ' : field.name[0];
        words.push_back(channel == 'T'   ? "translation"
                        : channel == 'R' ? "rotation"
                        : channel == 'S' ? "scal"
                                         : field.name);
        if (field.kind == NumberSweepKind::eTangent)
        {
            words.push_back("tangent");
            words.push_back("derivative");
        }
        break;
    }
    case NumberSweepKind::eFrameRate:
        words.push_back("frame rate");
        break;
    case NumberSweepKind::eControlPoint:
        words.push_back("point");
        words.push_back("vert");
        break;
    case NumberSweepKind::eUV:
        words.push_back("uv");
        break;
    case NumberSweepKind::eWeight:
        words.push_back("weight");
        break;
    case NumberSweepKind::eKindCount:
        break;
    }
    return words;
}

// True when the text names the field's owner and the field.
bool NumberSweepNames(const std::string& text, const NumberSweepField& field)
{
    const std::string lower = NumberSweepLower(text);
    if (field.kind != NumberSweepKind::eFrameRate &&
        lower.find(NumberSweepLower(field.owner)) == std::string::npos)
        return false;
    for (const std::string& word : NumberSweepFieldWords(field))
        if (lower.find(NumberSweepLower(word)) != std::string::npos) return true;
    return false;
}

std::string NumberSweepText(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// ---- the scene ----

// The sweep scene of every row, with a camera "Cam" and a light "Lamp" keyed in the same take, UVs
// on the box, and a skin link of the box to "Spine" weighing each point.
void NumberSweepBuild(YRyxSdkManager& manager, YRyxScene& scene, const std::string& texture)
{
    ryxsweep::BuildScene(manager, scene, texture);
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* camera = manager.CreateYRyxNode("Cam");
    YRyxCamera* lens = manager.CreateYRyxCamera();
    // A near plane before every ordinary value a far plane is tried with.
    lens->SetNearPlane(0.1);
    camera->SetNodeAttribute(lens);
    camera->SetDefaultT(YRyxVector4(0.0, 20.0, 100.0));
    root->AddChild(camera);
    YRyxNode* light = manager.CreateYRyxNode("Lamp");
    YRyxLight* lamp = manager.CreateYRyxLight();
    lamp->SetLightType(YRyxLight::eSpot);
    light->SetNodeAttribute(lamp);
    light->SetDefaultT(YRyxVector4(50.0, 50.0, 0.0));
    root->AddChild(light);
    for (YRyxNode* node : {camera, light})
    {
        node->CreateTakeNode("Take 001");
        node->SetCurrentTakeNode("Take 001");
    }
    YRyxNode* box = manager.FindYRyxNode("Box", 0);
    YRyxMesh* mesh = box ? box->GetMesh() : nullptr;
    YRyxNode* spine = manager.FindYRyxNode("Spine", 0);
    if (!mesh || !spine) return;
    if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
    auto* uvs = new YRyxLayerElementUV;
    uvs->mMappingMode = YRyxLayerElement::eByControlPoint;
    uvs->mReferenceMode = YRyxLayerElement::eDirect;
    for (int i = 0; i < 8; ++i)
        uvs->mDirectArray.Add(YRyxVector2(0.125 * i, 1.0 - 0.125 * i));
    mesh->GetLayer(0)->SetUVs(uvs);
    YRyxLink* link = manager.CreateYRyxLink();
    link->SetLink(spine);
    link->SetLinkMode(YRyxLink::eTotal1);
    for (int i = 0; i < 8; ++i)
        link->AddControlPointIndex(i, 1.0);
    mesh->AddLink(link);
}

// The material of that name in the scene's registry.
YRyxMaterial* NumberSweepMaterial(YRyxScene& scene, const std::string& name)
{
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; entity && i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i);
            material && name == material->GetNameWithoutNameSpacePrefix().ToChars())
            return material;
    return nullptr;
}

// The properties of a node's attribute, or of a material.
YArrayTemplate<YProperty*> NumberSweepPropertyList(YRyxNodeAttribute* attribute, YRyxMaterial* material)
{
    YArrayTemplate<YProperty*> list;
    if (attribute) attribute->FillPropertyList(&list);
    if (material) material->FillPropertyList(&list);
    return list;
}

YProperty* NumberSweepFind(const YArrayTemplate<YProperty*>& list, const std::string& name)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] && name == list[i]->GetPropertyName()) return list[i];
    return nullptr;
}

// The property's numbers (up to four): false for a kind that holds none.
bool NumberSweepRead(YProperty* property, double values[4], int& count)
{
    switch (property->GetPropertyType())
    {
    case ePropertyDouble:
        property->GetData(values, 0, nullptr, nullptr);
        count = 1;
        return true;
    case ePropertyFloat:
    {
        float value = 0.0f;
        property->GetData(&value, 0, nullptr, nullptr);
        values[0] = value;
        count = 1;
        return true;
    }
    case ePropertyVector3D:
    case ePropertyColorRGB:
    case ePropertyColorRGBA:
    case ePropertyVector4D:
        property->GetData(values, 0, nullptr, nullptr);
        count = property->GetPropertyType() == ePropertyVector3D ||
                        property->GetPropertyType() == ePropertyColorRGB
                    ? 3
                    : 4;
        return true;
    default:
        return false;
    }
}

bool NumberSweepIsNumber(const YRyxUserProperty& property)
{
    const auto type = property.GetPropertyType();
    return type == YRyxUserProperty::eReal || type == YRyxUserProperty::eVector ||
           type == YRyxUserProperty::eColor;
}

// Reads a user property's numbers (one, or three).
int NumberSweepRead(const YRyxUserProperty& property, double values[3])
{
    if (property.GetPropertyType() == YRyxUserProperty::eReal)
    {
        property.GetDefaultValue(values[0]);
        return 1;
    }
    property.GetDefaultValue(values[0], values[1], values[2]);
    return 3;
}

YFCurve* NumberSweepChannel(YRyxNode* node, const std::string& channel)
{
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    if (!take) return nullptr;
    const size_t dot = channel.find('.');
    return dot == std::string::npos
               ? take->GetYFCurve(channel.c_str(), nullptr, nullptr)
               : take->GetYFCurve(channel.substr(0, dot).c_str(), channel.substr(dot + 1).c_str(), nullptr);
}

// Sets the field to the value in the scene (or the options); answers the value the scene then holds
// (a setter may hold it otherwise), or nothing when the row has no such field.
bool NumberSweepSet(YRyxSdkManager& manager, YRyxScene& scene, YStreamOptions* options,
                    const NumberSweepField& field, double value, double& held)
{
    YRyxMaterial* material =
        field.kind == NumberSweepKind::eMaterialProperty ? NumberSweepMaterial(scene, field.owner) : nullptr;
    YRyxNode* node = material ? nullptr : manager.FindYRyxNode(field.owner.c_str(), 0);
    switch (field.kind)
    {
    case NumberSweepKind::eNodeProperty:
    {
        YRyxUserProperty* property = node ? node->FindPropertyByName(field.name.c_str()) : nullptr;
        if (!property) return false;
        double values[3] = {};
        const int count = NumberSweepRead(*property, values);
        values[field.component % count] = value;
        if (count == 1)
            property->SetDefaultValue(values[0]);
        else
            property->SetDefaultValue(values[0], values[1], values[2]);
        // A node's pivot and limit properties stand for its pivot sets and limits, which the
        // writers write: they follow the properties as they do after a read.
        node->UpdatePivotsAndLimitsFromProperties();
        NumberSweepRead(*property, values);
        held = values[field.component % count];
        return true;
    }
    case NumberSweepKind::eAttributeProperty:
    case NumberSweepKind::eMaterialProperty:
    {
        YProperty* property = NumberSweepFind(
            NumberSweepPropertyList(node ? node->GetNodeAttribute() : nullptr, material), field.name);
        double values[4] = {};
        int count = 0;
        if (!property || !NumberSweepRead(property, values, count)) return false;
        values[field.component % count] = value;
        if (property->GetPropertyType() == ePropertyFloat)
        {
            float single = float(value);
            property->SetData(&single, 0, nullptr, nullptr);
        }
        else
            property->SetData(values, 0, nullptr, nullptr);
        NumberSweepRead(property, values, count);
        held = values[field.component % count];
        // An animated property's value stands in its channel's curve too, in every take, as the
        // object's own setters keep it.
        YRyxTakeNodeContainer* container = material ? static_cast<YRyxTakeNodeContainer*>(material) : node;
        static const char* const kNumberSweepAxes[] = {"X", "Y", "Z", "W"};
        for (int t = 0; container && t < container->GetTakeNodeCount(); ++t)
            if (YRyxTakeNode* take = container->GetTakeNode(t))
            {
                YFCurve* curve = count == 1 ? take->GetYFCurve(field.name.c_str(), nullptr, nullptr)
                                            : take->GetYFCurve(field.name.c_str(),
                                                               kNumberSweepAxes[field.component], nullptr);
                if (curve && curve->KeyGetCount() == 0) curve->SetValue(held);
            }
        return true;
    }
    case NumberSweepKind::eKey:
    case NumberSweepKind::eTangent:
    {
        YFCurve* curve = NumberSweepChannel(node, field.name);
        if (!curve || curve->KeyGetCount() <= kNumberSweepKeyFrame) return false;
        if (field.kind == NumberSweepKind::eKey)
        {
            curve->KeySetValue(kNumberSweepKeyFrame, value);
            held = curve->KeyGetValueD(kNumberSweepKeyFrame);
        }
        else
        {
            curve->KeySetTangeantMode(kNumberSweepKeyFrame, YFCURVE_TANGEANT_USER);
            curve->KeySetRightDerivative(kNumberSweepKeyFrame, float(value));
            held = curve->KeyGetRightDerivative(kNumberSweepKeyFrame);
        }
        return true;
    }
    case NumberSweepKind::eFrameRate:
    {
        if (!options || !options->Is(YStreamOptionsMotion::ClassId)) return false;
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetFrameCount(ryxsweep::kFrames);
        motion->SetTimeMode(YTime::eModeGlobal, value);
        held = motion->GetFrameRate();
        return true;
    }
    case NumberSweepKind::eControlPoint:
    {
        YRyxMesh* mesh = node ? node->GetMesh() : nullptr;
        if (!mesh || mesh->GetControlPointsCount() < 2) return false;
        mesh->GetControlPoints()[1][field.component] = value;
        held = mesh->GetControlPoints()[1][field.component];
        return true;
    }
    case NumberSweepKind::eUV:
    {
        YRyxMesh* mesh = node ? node->GetMesh() : nullptr;
        YRyxLayerElementUV* uvs = mesh && mesh->GetLayer(0) ? mesh->GetLayer(0)->GetUVs() : nullptr;
        if (!uvs || uvs->mDirectArray.GetCount() < 2) return false;
        uvs->mDirectArray[1][field.component] = value;
        held = uvs->mDirectArray[1][field.component];
        return true;
    }
    case NumberSweepKind::eWeight:
    {
        YRyxMesh* mesh = node ? node->GetMesh() : nullptr;
        YRyxLink* link = mesh && mesh->GetLinkCount() > 0 ? mesh->GetLink(0) : nullptr;
        if (!link || link->GetControlPointIndicesCount() < 2) return false;
        link->GetControlPointWeights()[1] = value;
        held = link->GetControlPointWeights()[1];
        return true;
    }
    case NumberSweepKind::eKindCount:
        break;
    }
    return false;
}

// The fields of the sweep scene, from its own lists: every number property of one node of each
// kind (skeleton, marker, mesh, camera, light), of their attributes and of the material; each
// animated channel of a joint, the root joint and a marker (its key, and the key's tangent); the
// mesh's second point, UV and weight; and the motion options' frame rate. A property of three
// numbers is set in its middle one, so that both neighbours show a value that spreads.
std::vector<NumberSweepField> NumberSweepFields(YRyxSdkManager& manager, YRyxScene& scene)
{
    std::vector<NumberSweepField> fields;
    const auto properties =
        [&](const YArrayTemplate<YProperty*>& list, const std::string& name, NumberSweepKind kind)
    {
        for (int i = 0; i < list.GetCount(); ++i)
        {
            double values[4];
            int count = 0;
            if (list[i] && NumberSweepRead(list[i], values, count))
                fields.push_back({kind, name, list[i]->GetPropertyName(), count == 1 ? 0 : 1});
        }
    };
    for (const char* name : {"Spine", "M1", "Box", "Cam", "Lamp"})
    {
        YRyxNode* node = manager.FindYRyxNode(name, 0);
        for (int i = 0; node && i < node->GetPropertyCount(); ++i)
            if (YRyxUserProperty* property = node->GetProperty(i); property && NumberSweepIsNumber(*property))
                fields.push_back({NumberSweepKind::eNodeProperty, name, property->GetName().ToChars(),
                                  property->GetPropertyType() == YRyxUserProperty::eReal ? 0 : 1});
        YRyxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
        if (!attribute || node->GetSkeleton() || node->GetMarker()) continue;
        properties(NumberSweepPropertyList(attribute, nullptr), name, NumberSweepKind::eAttributeProperty);
    }
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; entity && i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i))
            properties(NumberSweepPropertyList(nullptr, material),
                       material->GetNameWithoutNameSpacePrefix().ToChars(),
                       NumberSweepKind::eMaterialProperty);
    for (const char* name : {"Hips", "Spine", "M1"})
    {
        YRyxNode* node = manager.FindYRyxNode(name, 0);
        YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        std::vector<std::pair<YFCurveNode*, std::string>> stack{
            {take ? take->GetYFCurveNode() : nullptr, ""}};
        while (!stack.empty())
        {
            auto [channel, path] = stack.back();
            stack.pop_back();
            if (!channel) continue;
            if (YFCurve* curve = channel->FCurveGet(); curve && curve->KeyGetCount() > kNumberSweepKeyFrame)
            {
                fields.push_back({NumberSweepKind::eKey, name, path});
                fields.push_back({NumberSweepKind::eTangent, name, path});
            }
            for (int c = channel->GetCount() - 1; c >= 0; --c)
            {
                YFCurveNode* child = channel->Get(c);
                // The channels below "Transform" are named by their own short names ("T.X").
                const std::string own = child ? child->GetName() : "";
                const bool group = path.empty() && (own == "Transform" || own == "Defaults");
                stack.push_back({child, group ? std::string() : path.empty() ? own : path + "." + own});
            }
        }
    }
    fields.push_back({NumberSweepKind::eControlPoint, "Box", "", 1});
    fields.push_back({NumberSweepKind::eUV, "Box", "", 1});
    fields.push_back({NumberSweepKind::eWeight, "Box", "", 0});
    fields.push_back({NumberSweepKind::eFrameRate, "", "", 0});
    return fields;
}

// ---- what a file gives back ----

using NumberSweepDump = std::map<std::string, double>;

// True for an entry of a key's own (its time, value or tangents, or a curve's key count).
bool NumberSweepIsReadKey(const std::string& key)
{
    const size_t bar = key.rfind('|');
    const std::string last = bar == std::string::npos ? key : key.substr(bar + 1);
    return last == "keys" ||
           (last.size() > 1 && last[0] == 'k' && std::isdigit(static_cast<unsigned char>(last[1])));
}

void NumberSweepDumpCurves(YRyxTakeNode* take, const std::string& prefix, NumberSweepDump& dump)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    std::vector<std::pair<YFCurveNode*, std::string>> stack{{take->GetYFCurveNode(), ""}};
    while (!stack.empty())
    {
        auto [channel, path] = stack.back();
        stack.pop_back();
        if (!channel) continue;
        // A translation, rotation or scaling curve without keys holds its value at every frame.
        const bool transform = path.rfind("/Transform/", 0) == 0;
        if (YFCurve* curve = channel->FCurveGet(); curve && (curve->KeyGetCount() > 0 || transform))
        {
            const std::string at = prefix + path;
            const int keys = curve->KeyGetCount();
            dump[at + "|keys"] = keys;
            for (int k = 0; k < keys; ++k)
            {
                const std::string key = at + "|k" + std::to_string(k);
                dump[key + ".t"] = double(curve->KeyGetTime(k).Get()) / double(period.Get());
                dump[key + ".v"] = curve->KeyGetValueD(k);
                dump[key + ".l"] = curve->KeyGetLeftDerivative(k);
                dump[key + ".r"] = curve->KeyGetRightDerivative(k);
            }
            for (int f : kNumberSweepFrames)
                dump[at + "|f" + std::to_string(f)] = curve->Evaluate(period * f);
        }
        for (int c = 0; c < channel->GetCount(); ++c)
            if (YFCurveNode* child = channel->Get(c)) stack.push_back({child, path + "/" + child->GetName()});
    }
}

void NumberSweepDumpUserProperties(YRyxObject& object, const std::string& prefix, NumberSweepDump& dump)
{
    for (int i = 0; i < object.GetPropertyCount(); ++i)
        if (YRyxUserProperty* property = object.GetProperty(i); property && NumberSweepIsNumber(*property))
        {
            double values[3] = {};
            const int count = NumberSweepRead(*property, values);
            for (int c = 0; c < count; ++c)
                dump[prefix + property->GetName().ToChars() + "." + std::to_string(c)] = values[c];
        }
}

// Every number the scene read back holds, by where it stands: the nodes' properties and their
// attributes', their curves in every take (keys, and the value at each frame), the meshes' points,
// UVs and weights, the materials', the takes' spans and the time mode.
NumberSweepDump NumberSweepDumpScene(YRyxScene& scene)
{
    NumberSweepDump dump;
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    std::vector<std::pair<YRyxNode*, std::string>> stack{{scene.GetRootNode(), ""}};
    while (!stack.empty())
    {
        auto [node, path] = stack.back();
        stack.pop_back();
        if (!node) continue;
        const std::string prefix = path + "|";
        NumberSweepDumpUserProperties(*node, prefix + "p:", dump);
        // Where the node stands in the world, by default and at frames about the key the sweep sets.
        const auto global = [&](const std::string& at, const YRyxXMatrix& matrix)
        {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    dump[prefix + "g:" + at + "." + std::to_string(r) + std::to_string(c)] = matrix.Get(r, c);
        };
        global("default", node->GetGlobalFromDefaultTake());
        for (int frame : kNumberSweepFrames)
            global("f" + std::to_string(frame), node->GetGlobalFromCurrentTake(period * frame));
        if (YRyxNodeAttribute* attribute = node->GetNodeAttribute())
        {
            YArrayTemplate<YProperty*> list;
            attribute->FillPropertyList(&list);
            for (int i = 0; i < list.GetCount(); ++i)
            {
                double values[4];
                int count = 0;
                if (list[i] && NumberSweepRead(list[i], values, count))
                    for (int c = 0; c < count; ++c)
                        dump[prefix + "a:" + list[i]->GetPropertyName() + "." + std::to_string(c)] =
                            values[c];
            }
        }
        if (YRyxMesh* mesh = node->GetMesh())
        {
            for (int i = 0; i < mesh->GetControlPointsCount(); ++i)
                for (int c = 0; c < 3; ++c)
                    dump[prefix + "cp" + std::to_string(i) + "." + std::to_string(c)] =
                        mesh->GetControlPoints()[i][c];
            for (int l = 0; l < mesh->GetLayerCount(); ++l)
                if (YRyxLayerElementUV* uvs = mesh->GetLayer(l) ? mesh->GetLayer(l)->GetUVs() : nullptr)
                    for (int i = 0; i < uvs->mDirectArray.GetCount(); ++i)
                        for (int c = 0; c < 2; ++c)
                            dump[prefix + "uv" + std::to_string(l) + "." + std::to_string(i) + "." +
                                 std::to_string(c)] = uvs->mDirectArray[i][c];
            for (int k = 0; k < mesh->GetLinkCount(); ++k)
                if (YRyxLink* link = mesh->GetLink(k))
                    for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
                        dump[prefix + "w" + std::to_string(k) + "." +
                             std::to_string(link->GetControlPointIndices()[i])] =
                            link->GetControlPointWeights()[i];
        }
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            if (YRyxTakeNode* take = node->GetTakeNode(t))
                NumberSweepDumpCurves(take, prefix + "take:" + take->GetName() + "|", dump);
        for (int c = 0; c < node->GetChildCount(); ++c)
            if (YRyxNode* child = node->GetChild(c)) stack.push_back({child, path + "/" + child->GetName()});
    }
    if (YRyxEntity* entity = scene.GetEntity())
        for (int i = 0; i < entity->GetMaterialCount(); ++i)
            if (YRyxMaterial* material = entity->GetMaterial(i))
            {
                const YArrayTemplate<YProperty*> list = NumberSweepPropertyList(nullptr, material);
                for (int p = 0; p < list.GetCount(); ++p)
                {
                    double values[4];
                    int count = 0;
                    if (list[p] && NumberSweepRead(list[p], values, count))
                        for (int c = 0; c < count; ++c)
                            dump[std::string("material:") + material->GetName() + "|" +
                                 list[p]->GetPropertyName() + "." + std::to_string(c)] = values[c];
                }
            }
    YArrayTemplate<YString*> takes;
    scene.FillTakeNameArray(takes);
    for (int i = 0; i < takes.GetCount(); ++i)
        if (const YRyxTakeInfo* info = takes[i] ? scene.GetTakeInfo(*takes[i]) : nullptr)
        {
            dump[std::string("span:") + takes[i]->ToChars() + ".start"] =
                info->mLocalTimeSpan.GetStart().GetSecondDouble();
            dump[std::string("span:") + takes[i]->ToChars() + ".stop"] =
                info->mLocalTimeSpan.GetStop().GetSecondDouble();
        }
    for (int i = 0; i < takes.GetCount(); ++i)
        delete takes[i];
    if (const YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings())
        dump["time mode"] = double(time->GetTimeMode());
    return dump;
}

// What the probes showed of the numbers a row's file gives back.
struct NumberSweepFollower
{
    bool own = true; // the value itself, else a number the format makes of it
};
struct NumberSweepAnalysis
{
    std::set<std::string> mirrored;                       // read back as the scene held them
    std::map<std::string, double> fixed;                  // the same at every probe
    std::map<std::string, NumberSweepFollower> followers; // changed with the probe
    bool carried = false;                                 // some number changed with the probe
};

// One write of the row with the field at the value, and the read of it back.
struct NumberSweepRun
{
    bool applies = true; // the row has the field
    double held = 0.0;   // the value the scene held when written
    bool written = false;
    std::string said; // the refusal, or why the read failed
    bool read = false;
    NumberSweepDump source; // what the scene written held
    NumberSweepDump dump;   // what the file gave back
};

class NumberSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_texture = ryxsweep::PrepareFolder(m_dir);
    }

    // Reads the file through the importer's row of its format; an AMC file onto the skeleton of
    // the ASF file written beside it.
    bool ReadBack(YRyxSdkManager& manager, int row, const std::string& path, const std::string& skeleton,
                  NumberSweepDump& dump, std::string& said)
    {
        const int importerRow = ryxsweep::ImporterRowOf(row);
        if (importerRow < 0)
        {
            said = "no reader";
            return false;
        }
        YRyxScene* scene = manager.CreateYRyxScene();
        said = ryxsweep::ImportRow(manager, importerRow, path, skeleton, *scene);
        if (said.empty()) dump = NumberSweepDumpScene(*scene);
        manager.DestroyYRyxScene(scene, true);
        return said.empty();
    }

    NumberSweepRun RunOnce(int row, const NumberSweepField& field, double value, const std::string& folder)
    {
        NumberSweepRun run;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        const std::string skeleton = folder + "/skeleton.asf";
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        NumberSweepBuild(manager, *scene, m_texture);
        YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, skeleton);
        run.applies = NumberSweepSet(manager, *scene, options, field, value, run.held);
        if (run.applies)
        {
            // The AMC row's options hold the skeleton of an ASF file written before the value was
            // set: the file to read it back onto is written again now.
            if (row == YRyxExporter::eAcclaimAmc) ryxsweep::WriteAsfSkeleton(manager, *scene, skeleton);
            run.source = NumberSweepDumpScene(*scene);
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(path.c_str());
            exporter->SetFileFormat(row);
            run.written = exporter->Export(*scene, options);
            if (!run.written) run.said = exporter->GetLastErrorString();
            manager.DestroyYRyxExporter(exporter);
        }
        if (options) options->Destroy(0);
        manager.DestroyYRyxScene(scene, true);
        if (run.written) run.read = ReadBack(manager, row, path, skeleton, run.dump, run.said);
        return run;
    }

    // Tolerances of the row: a RYX file keeps numbers as the scene holds them (some in single
    // precision); the other formats in single precision, and the motion readers reduce constant keys.
    static bool Close(int row, double expected, double got)
    {
        if (std::isnan(expected) || std::isnan(got)) return std::isnan(expected) && std::isnan(got);
        if (std::isinf(expected) || std::isinf(got)) return expected == got;
        const bool ryx = std::string(YRyxExporter::GetFileFormatExtension(row)) == "ryx";
        const double tolerance = ryx ? 1e-9 + 2e-7 * std::fabs(expected) : 0.01 + 1e-5 * std::fabs(expected);
        return std::fabs(expected - got) <= tolerance;
    }

    // The cells of one row and field, one per special value, joined by '\t'.
    std::string RunField(int row, const NumberSweepField& field, const std::vector<int>& values,
                         const std::string& folder)
    {
        std::vector<NumberSweepRun> probes;
        for (double probe :
             field.kind == NumberSweepKind::eFrameRate ? kNumberSweepRateProbes : kNumberSweepProbes)
        {
            probes.push_back(RunOnce(row, field, probe, folder));
            const NumberSweepRun& run = probes.back();
            if (!run.applies) return Join(std::vector<std::string>(values.size(), "-"));
            if (!run.written)
                return Join(std::vector<std::string>(values.size(), "ordinary value refused: " + run.said));
            if (!run.read)
                return Join(
                    std::vector<std::string>(values.size(), "ordinary value unreadable: " + run.said));
        }
        // Numbers of the file that stand where the scene's stood and read back as the scene held
        // them at every probe are the scene's own, and must read back so at every value. Of the
        // others, those the probes change follow the field: the probe itself where they are the
        // field's own, else through the format, linearly or not; the rest must stay as they were.
        NumberSweepAnalysis analysis;
        const NumberSweepDump& base = probes[0].dump;
        for (const auto& [key, first] : base)
        {
            double got[2];
            bool present = true, mirrored = true;
            for (size_t p = 0; p < probes.size(); ++p)
            {
                const auto found = probes[p].dump.find(key);
                present = present && found != probes[p].dump.end();
                got[p] = present ? found->second : 0.0;
                const auto source = probes[p].source.find(key);
                mirrored = mirrored && present && source != probes[p].source.end() &&
                           Close(row, source->second, got[p]);
            }
            // Keys a reader makes (reducing constant stretches, with tangents of its own) are judged
            // by the values at the frames, not one by one.
            if (!present || (!mirrored && NumberSweepIsReadKey(key))) continue;
            const bool changes = !Close(row, got[0], got[1]);
            analysis.carried = analysis.carried || changes;
            if (mirrored)
            {
                analysis.mirrored.insert(key);
                continue;
            }
            if (!changes)
            {
                // A format re-expresses a node's local values (joints against a rest, in axes of its
                // own): what must stay is where each node stands, and the numbers of the rest.
                if (key.find("|p:") == std::string::npos && key.find("|take:") == std::string::npos)
                    analysis.fixed[key] = got[0];
                continue;
            }
            NumberSweepFollower follower;
            for (size_t p = 0; p < probes.size(); ++p)
                follower.own = follower.own && Close(row, probes[p].held, got[p]);
            analysis.followers[key] = follower;
        }
        // A field the file does not carry is tried with what spreads (no number, the infinities)
        // only: the ordinary values changed nothing.
        std::vector<std::string> cells;
        for (int v : values)
        {
            const double value = kNumberSweepValues[v].value;
            if (!analysis.carried && std::isfinite(value))
            {
                cells.push_back("not carried");
                continue;
            }
            const NumberSweepRun run = RunOnce(row, field, value, folder);
            cells.push_back(Judge(row, field, run, analysis));
        }
        return Join(cells);
    }

    static std::string Judge(int row, const NumberSweepField& field, const NumberSweepRun& run,
                             const NumberSweepAnalysis& analysis)
    {
        if (!run.applies) return "-";
        if (!run.written)
            return NumberSweepNames(run.said, field) ? "refused" : "refused, not named: " + run.said;
        if (!run.read) return "written, unreadable: " + run.said;
        const auto differs = [](const std::string& key, double was, double got)
        { return key + ": " + NumberSweepText(was) + " -> " + NumberSweepText(got); };
        for (const std::string& key : analysis.mirrored)
        {
            const auto found = run.dump.find(key);
            const auto source = run.source.find(key);
            if (found == run.dump.end()) return "lost " + key;
            if (source != run.source.end() && !Close(row, source->second, found->second))
                return "reads back " + differs(key, source->second, found->second);
        }
        for (const auto& [key, was] : analysis.fixed)
        {
            const auto found = run.dump.find(key);
            if (found == run.dump.end()) return "lost " + key;
            if (!Close(row, was, found->second)) return "changed " + differs(key, was, found->second);
        }
        for (const auto& [key, follower] : analysis.followers)
        {
            const auto found = run.dump.find(key);
            if (found == run.dump.end()) return "lost " + key;
            if (follower.own && !Close(row, run.held, found->second))
                return "reads back " + differs(key, run.held, found->second);
        }
        return analysis.carried ? "comes back" : "not carried";
    }

    static std::string Join(const std::vector<std::string>& cells)
    {
        std::string joined;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            std::string cell = cells[i];
            std::replace(cell.begin(), cell.end(), '\t', ' ');
            joined += (i ? "\t" : "") + cell;
        }
        return joined;
    }

    static std::vector<std::string> Split(const std::string& joined)
    {
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab; (tab = joined.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(joined.substr(start, tab - start));
        cells.push_back(joined.substr(start));
        return cells;
    }

    std::string m_texture;
    ryxsweep::PinnedFiles m_pinned;
};

// Every row × every field × every special number; without RYX_SWEEP_FULL the first field of each
// kind, each on a row of its own, with no number.
TEST_F(NumberSweep, EveryWriterKeepsOrRefusesEverySpecialNumber)
{
    std::vector<NumberSweepField> fields;
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        NumberSweepBuild(manager, *scene, m_texture);
        fields = NumberSweepFields(manager, *scene);
        manager.DestroyYRyxScene(scene, true);
    }
    ASSERT_GT(fields.size(), 20u);
    SweepTable table(SweepTable::Full()
                         ? "Writers × fields × special numbers"
                         : "Writers × fields × special numbers (a slice: \"-\" also marks a case not run)",
                     "exporter row, field");
    table.Holding({"refused", "comes back", "not carried"});
    std::vector<std::string> columns;
    for (const NumberSweepValue& value : kNumberSweepValues)
        columns.push_back(value.name);
    table.Columns(columns);
    struct Case
    {
        int row;
        size_t field;
        std::vector<int> values;
    };
    std::vector<Case> cases;
    // The slice: the first field of each kind, on a row that turns with the kind.
    std::vector<bool> kindTaken(size_t(NumberSweepKind::eKindCount), false);
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        for (size_t f = 0; f < fields.size(); ++f)
        {
            std::vector<int> values;
            const int kind = int(fields[f].kind);
            if (SweepTable::Full())
                for (int v = 0; v < kNumberSweepValueCount; ++v)
                    values.push_back(v);
            else if (!kindTaken[size_t(kind)] && row == (kind * 5 + 9) % YRyxExporter::eFileFormatCount)
            {
                kindTaken[size_t(kind)] = true;
                values.push_back(0);
            }
            if (!values.empty()) cases.push_back({row, f, values});
        }
    const std::vector<std::string> joined = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const Case& c = cases[i];
            return RunField(c.row, fields[c.field], c.values, Path("case"));
        },
        600);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const std::vector<std::string> cells = Split(joined[i]);
        const std::string rowName =
            std::string(YRyxExporter::GetFileFormatDescription(c.row)) + ", " + fields[c.field].Column();
        for (size_t v = 0; v < c.values.size(); ++v)
        {
            const std::string cell = v < cells.size() ? cells[v] : joined[i];
            table.Set(rowName, kNumberSweepValues[c.values[v]].name, cell);
            EXPECT_TRUE(table.Passes(cell))
                << rowName << ", " << kNumberSweepValues[c.values[v]].name << ": " << cell;
        }
    }
}

} // namespace

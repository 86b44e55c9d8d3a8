// Every row of the exporter × every number and time field the sweep scene holds × the special
// values (NaN, the infinities, a denormal, -0, ±1e38; for a time, the times that stand for them:
// the time below minus infinity, which is no number, the infinities, one tick, minus one tick and
// the largest finite times). Each cell is judged against the same export with an ordinary value:
// the file reads back as that one does, but for the field's own numbers, which are the special
// value; or the export is refused with a message that names the node and the field, the user's file
// and the folder as they were. A difference from the ordinary export (a number, a key or a take
// lost or added, a message, a file left beside it) passes only when the write's or the read's
// message names the field; never a file the importer's row of the format then refuses.
// The fields are drawn from the scene model's own lists (the nodes' number properties, the
// animated channels of the take nodes, their keys' times and a time warp, the camera's, light's,
// material's and clip's properties, the mesh's points, UVs and skin weights, the takes' spans and
// import offset, the time markers, the motion options' frame rate and start), and what the row
// carries of each is learnt from the file itself: two ordinary values are written first. The
// numbers read back that stand where the scene's stood and equal them at every ordinary value must
// equal what the scene held at the special one; those that are the ordinary value itself are the
// field's, and must be the special value; the rest (where every node stands in the world, the
// takes, their order and the current one) must be as the ordinary export gave them.
#include "fcurve/yfcurvenode.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxvideo.h"
#include "io/ystreamoptionsmotion.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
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
    YTime time; // what stands for the value in a time field
};

const NumberSweepValue kNumberSweepValues[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN(), YTime(std::numeric_limits<int64_t>::min())},
    {"+inf", std::numeric_limits<double>::infinity(), YTime::kPlusInfinity},
    {"-inf", -std::numeric_limits<double>::infinity(), YTime::kMinusInfinity},
    {"denormal", 1e-310, YTime(1)},
    {"-0", -0.0, YTime(-1)},
    {"+1e38", 1e38, YTime(YTime::kPlusInfinity.Get() - 1)},
    {"-1e38", -1e38, YTime(YTime::kMinusInfinity.Get() + 1)},
};
constexpr int kNumberSweepValueCount = int(sizeof kNumberSweepValues / sizeof kNumberSweepValues[0]);

// Ordinary values that tell which numbers of the file follow the field: of a frame rate, rates that
// every motion file holds; of the other fields, values that a colour or a weight holds too. A time
// field is tried at its own time and a frame later (a key a quarter frame later, so that it keeps
// its place among the keys).
const double kNumberSweepProbes[] = {0.25, 1.0};
const double kNumberSweepRateProbes[] = {10.0, 40.0};

// The frame whose key (and tangent) a key field sets, and the frames at which values are compared:
// the first and last, and those about the key.
constexpr int kNumberSweepKeyFrame = 60;
constexpr int kNumberSweepFrames[] = {0, kNumberSweepKeyFrame - 1, kNumberSweepKeyFrame,
                                      kNumberSweepKeyFrame + 1, ryxsweep::kFrames - 1};

YTime NumberSweepFrame(double frames)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return YTime(int64_t(double(period.Get()) * frames));
}

// A number, or a time in ticks (which a double would round).
struct NumberSweepEntry
{
    NumberSweepEntry() = default;
    NumberSweepEntry(double number) : value(number) {}
    NumberSweepEntry(YTime at) : time(true), ticks(at.Get()) {}
    double value = 0.0;
    bool time = false;
    int64_t ticks = 0;

    // The same bits: a NaN is itself, -0 is not 0.
    bool operator==(const NumberSweepEntry& other) const
    {
        return time == other.time && ticks == other.ticks &&
               std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(other.value);
    }
};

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
    eKeyTime,           // the time of an animated channel's key
    eWarpTime,          // the time of the last key of a take node's time warp
    eTakeTime,          // a time of a take's description: its spans' ends, its import offset
    eMarkerTime,        // a time marker of the scene's time settings
    eTimeProperty,      // a time property of a clip or of a node's attribute
    eStartTime,         // the motion options' start
    eKindCount
};

bool NumberSweepIsTime(NumberSweepKind kind)
{
    return kind >= NumberSweepKind::eKeyTime;
}

// The times of a take's description, by the field's component.
const char* const kNumberSweepTakeTimes[] = {"local start", "local stop", "reference start", "reference stop",
                                             "import offset"};

struct NumberSweepField
{
    NumberSweepKind kind;
    std::string owner; // the node (material, clip, take or marker) it belongs to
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
        case NumberSweepKind::eKeyTime:
            return owner + " key time " + name;
        case NumberSweepKind::eWarpTime:
            return owner + " time warp";
        case NumberSweepKind::eTakeTime:
            return owner + " " + kNumberSweepTakeTimes[component];
        case NumberSweepKind::eMarkerTime:
            return "time marker " + owner;
        case NumberSweepKind::eTimeProperty:
            return owner + " " + name;
        case NumberSweepKind::eStartTime:
            return "motion start";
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
    case NumberSweepKind::eKeyTime:
    case NumberSweepKind::eWarpTime:
    {
        // the curve, and that it is a time of it
        const char channel = field.name.empty() ? ' ' : field.name[0];
        const std::string curve = channel == 'T'   ? "translation"
                                  : channel == 'R' ? "rotation"
                                  : channel == 'S' ? "scal"
                                                   : field.name;
        if (field.kind == NumberSweepKind::eWarpTime) words.push_back("warp");
        for (const char* what : {" key", " time"})
            words.push_back(curve + what);
        if (!field.name.empty()) words.push_back(field.name);
        // the node's keys, which a line naming the node names
        words.push_back("key");
        break;
    }
    case NumberSweepKind::eTakeTime:
        words.push_back(kNumberSweepTakeTimes[field.component]);
        words.push_back(field.component == 4 ? "offset" : field.component % 2 == 0 ? "start" : "stop");
        words.push_back("span");
        break;
    case NumberSweepKind::eMarkerTime:
        words.push_back("marker");
        break;
    case NumberSweepKind::eTimeProperty:
        addName(field.name);
        break;
    case NumberSweepKind::eStartTime:
        words.push_back("start");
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
    if (field.kind != NumberSweepKind::eFrameRate && field.kind != NumberSweepKind::eStartTime &&
        lower.find(NumberSweepLower(field.owner)) == std::string::npos)
        return false;
    for (const std::string& word : NumberSweepFieldWords(field))
        if (lower.find(NumberSweepLower(word)) != std::string::npos) return true;
    return false;
}

std::string NumberSweepText(const NumberSweepEntry& entry)
{
    if (entry.time)
        return entry.ticks >= YTime::kPlusInfinity.Get()    ? std::string("+inf time")
               : entry.ticks <= YTime::kMinusInfinity.Get() ? std::to_string(entry.ticks) + " ticks (-inf)"
                                                            : std::to_string(entry.ticks) + " ticks";
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, entry.value).ptr);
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
    // The texture's clip, a time marker, and a time warp that plays the hips' take at its own pace.
    scene.ConnectVideos();
    YRyxGlobalTimeSettings::YRyxTimeMarker marker;
    marker.mName = "Beat";
    marker.mTime = NumberSweepFrame(30);
    scene.GetGlobalTimeSettings()->AddTimeMarker(marker);
    YRyxNode* hips = manager.FindYRyxNode("Hips", 0);
    YRyxTakeNode* take = hips ? hips->GetCurrentTakeNode() : nullptr;
    if (!take || !take->GetYFCurveNode()) return;
    YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
    warp->CreateFCurve();
    YFCurveKey key;
    key.Set(YTime(), 0.0f, YFCURVE_INTERPOLATION_LINEAR);
    warp->FCurveGet()->KeyAdd(YTime(), key);
    const YTime last = NumberSweepFrame(ryxsweep::kFrames - 1);
    key.SetValue(float(last.GetSecondDouble()));
    warp->FCurveGet()->KeyAdd(last, key);
    take->GetYFCurveNode()->TimeWarpSet(warp);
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
bool NumberSweepSetNumber(YRyxSdkManager& manager, YRyxScene& scene, YStreamOptions* options,
                          const NumberSweepField& field, double value, NumberSweepEntry& held)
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
                if (curve && curve->KeyGetCount() == 0) curve->SetValue(held.value);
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
    default:
        break;
    }
    return false;
}

// The time property of that name of a clip of the scene, or of the node's attribute.
YProperty* NumberSweepTimeProperty(YRyxSdkManager& manager, YRyxScene& scene, const NumberSweepField& field)
{
    YArrayTemplate<YProperty*> list;
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; entity && i < entity->GetVideoCount(); ++i)
        if (YRyxVideo* video = entity->GetVideo(i);
            video && field.owner == video->GetNameWithoutNameSpacePrefix().ToChars())
            video->FillPropertyList(&list);
    if (YRyxNode* node = list.GetCount() == 0 ? manager.FindYRyxNode(field.owner.c_str(), 0) : nullptr)
        if (YRyxNodeAttribute* attribute = node->GetNodeAttribute()) attribute->FillPropertyList(&list);
    YProperty* property = NumberSweepFind(list, field.name);
    return property && property->GetPropertyType() == ePropertyTime ? property : nullptr;
}

// The time of a take's description that the component names; set to `to` when given.
YTime NumberSweepTakeTime(YRyxTakeInfo& info, int component, const YTime* to = nullptr)
{
    YTimeSpan* span = component < 2 ? &info.mLocalTimeSpan : component < 4 ? &info.mReferenceTimeSpan : nullptr;
    if (!span)
    {
        if (to) info.mImportOffset = *to;
        return info.mImportOffset;
    }
    if (to && component % 2 == 0) span->SetStart(*to);
    if (to && component % 2 == 1) span->SetStop(*to);
    return component % 2 == 0 ? span->GetStart() : span->GetStop();
}

// The key a key time field moves (on the channel, or on the take node's time warp); null when there
// is none.
YFCurve* NumberSweepTimedCurve(YRyxSdkManager& manager, const NumberSweepField& field, int& key)
{
    YRyxNode* node = manager.FindYRyxNode(field.owner.c_str(), 0);
    if (field.kind == NumberSweepKind::eKeyTime)
    {
        key = kNumberSweepKeyFrame;
        YFCurve* curve = NumberSweepChannel(node, field.name);
        return curve && curve->KeyGetCount() > key ? curve : nullptr;
    }
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    YFCurveNode* warp = take && take->GetYFCurveNode() ? take->GetYFCurveNode()->TimeWarpGet() : nullptr;
    YFCurve* curve = warp ? warp->FCurveGet() : nullptr;
    key = curve ? curve->KeyGetCount() - 1 : -1;
    return key >= 0 ? curve : nullptr;
}

// Sets a time field (to `to`, or leaves it when null) and answers the time the scene then holds;
// false when the scene (or the row's options) has no such field.
bool NumberSweepSetTime(YRyxSdkManager& manager, YRyxScene& scene, YStreamOptions* options,
                        const NumberSweepField& field, const YTime* to, YTime& held)
{
    switch (field.kind)
    {
    case NumberSweepKind::eKeyTime:
    case NumberSweepKind::eWarpTime:
    {
        // A key moves as a user moves it: it keeps the order of the keys.
        int key = 0;
        YFCurve* curve = NumberSweepTimedCurve(manager, field, key);
        if (!curve) return false;
        if (to)
            if (const int moved = curve->KeyMove(key, *to); moved >= 0) key = moved;
        held = curve->KeyGetTime(key);
        return true;
    }
    case NumberSweepKind::eTakeTime:
    {
        const YRyxTakeInfo* info = scene.GetTakeInfo(YString(field.owner.c_str()));
        if (!info) return false;
        YRyxTakeInfo copy = *info;
        if (to)
        {
            NumberSweepTakeTime(copy, field.component, to);
            scene.SetTakeInfo(copy);
            info = scene.GetTakeInfo(YString(field.owner.c_str()));
            if (!info) return false;
            copy = *info;
        }
        held = NumberSweepTakeTime(copy, field.component);
        return true;
    }
    case NumberSweepKind::eMarkerTime:
    {
        YRyxGlobalTimeSettings* settings = scene.GetGlobalTimeSettings();
        for (int i = 0; settings && i < settings->GetTimeMarkerCount(); ++i)
            if (YRyxGlobalTimeSettings::YRyxTimeMarker* marker = settings->GetTimeMarker(i);
                marker && field.owner == marker->mName.ToChars())
            {
                if (to) marker->mTime = *to;
                held = marker->mTime;
                return true;
            }
        return false;
    }
    case NumberSweepKind::eTimeProperty:
    {
        YProperty* property = NumberSweepTimeProperty(manager, scene, field);
        if (!property) return false;
        if (to)
        {
            YTime value = *to;
            property->SetData(&value, 0, nullptr, nullptr);
        }
        property->GetData(&held, 0, nullptr, nullptr);
        return true;
    }
    case NumberSweepKind::eStartTime:
    {
        if (!options || !options->Is(YStreamOptionsMotion::ClassId)) return false;
        auto* motion = static_cast<YStreamOptionsMotion*>(options);
        motion->SetFrameCount(ryxsweep::kFrames);
        if (to) motion->SetStart(*to);
        held = motion->GetStart();
        return true;
    }
    default:
        return false;
    }
}

// What a field is set to in a run: an ordinary value (probe 0 or 1) or the special value of the
// column.
struct NumberSweepAt
{
    bool probe = true;
    int index = 0;
};

// Sets the field as the run asks; answers what the scene then holds, or false when the row has no
// such field.
bool NumberSweepSet(YRyxSdkManager& manager, YRyxScene& scene, YStreamOptions* options,
                    const NumberSweepField& field, NumberSweepAt at, NumberSweepEntry& held)
{
    if (!NumberSweepIsTime(field.kind))
    {
        const double value = !at.probe ? kNumberSweepValues[at.index].value
                             : field.kind == NumberSweepKind::eFrameRate ? kNumberSweepRateProbes[at.index]
                                                                         : kNumberSweepProbes[at.index];
        return NumberSweepSetNumber(manager, scene, options, field, value, held);
    }
    YTime own;
    if (!NumberSweepSetTime(manager, scene, options, field, nullptr, own)) return false;
    const YTime step = NumberSweepFrame(field.kind == NumberSweepKind::eKeyTime ? 0.25 : 1.0);
    const YTime to = !at.probe ? kNumberSweepValues[at.index].time : at.index == 0 ? own : own + step;
    YTime time;
    if (!NumberSweepSetTime(manager, scene, options, field, &to, time)) return false;
    held = time;
    return true;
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
                fields.push_back({NumberSweepKind::eKeyTime, name, path});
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
    // The times: every take node's time warp, every take's description, every time marker, the
    // time properties of every clip and node attribute, and the motion options' start.
    for (int n = 0; n < manager.GetYRyxNodeCount(); ++n)
        if (YRyxNode* node = manager.GetYRyxNode(n))
        {
            YRyxTakeNode* take = node->GetCurrentTakeNode();
            if (take && take->GetYFCurveNode() && take->GetYFCurveNode()->TimeWarpGet())
                fields.push_back({NumberSweepKind::eWarpTime, node->GetNameWithoutNameSpacePrefix().ToChars(), ""});
            YArrayTemplate<YProperty*> list;
            if (YRyxNodeAttribute* attribute = node->GetNodeAttribute()) attribute->FillPropertyList(&list);
            for (int i = 0; i < list.GetCount(); ++i)
                if (list[i] && list[i]->GetPropertyType() == ePropertyTime)
                    fields.push_back({NumberSweepKind::eTimeProperty, node->GetNameWithoutNameSpacePrefix().ToChars(),
                                      list[i]->GetPropertyName()});
        }
    YArrayTemplate<YString*> takes;
    scene.FillTakeNameArray(takes);
    for (int i = 0; i < takes.GetCount(); ++i)
    {
        if (takes[i] && takes[i]->CompareNoCase("Default") != 0)
            for (int component = 0; component < int(std::size(kNumberSweepTakeTimes)); ++component)
                fields.push_back({NumberSweepKind::eTakeTime, takes[i]->ToChars(), "", component});
        delete takes[i];
    }
    YRyxGlobalTimeSettings* settings = scene.GetGlobalTimeSettings();
    for (int i = 0; settings && i < settings->GetTimeMarkerCount(); ++i)
        if (const YRyxGlobalTimeSettings::YRyxTimeMarker* marker = settings->GetTimeMarker(i))
            fields.push_back({NumberSweepKind::eMarkerTime, marker->mName.ToChars(), ""});
    for (int v = 0; entity && v < entity->GetVideoCount(); ++v)
        if (YRyxVideo* video = entity->GetVideo(v))
        {
            YArrayTemplate<YProperty*> list;
            video->FillPropertyList(&list);
            for (int i = 0; i < list.GetCount(); ++i)
                if (list[i] && list[i]->GetPropertyType() == ePropertyTime)
                    fields.push_back({NumberSweepKind::eTimeProperty, video->GetNameWithoutNameSpacePrefix().ToChars(),
                                      list[i]->GetPropertyName()});
        }
    fields.push_back({NumberSweepKind::eStartTime, "", "", 0});
    return fields;
}

// ---- what a file gives back ----

using NumberSweepDump = std::map<std::string, NumberSweepEntry>;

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
                dump[key + ".t"] = curve->KeyGetTime(k);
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

// The numbers and times of the properties of a list.
void NumberSweepDumpProperties(const YArrayTemplate<YProperty*>& list, const std::string& prefix, NumberSweepDump& dump)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        double values[4];
        int count = 0;
        if (!list[i]) continue;
        if (list[i]->GetPropertyType() == ePropertyTime)
        {
            YTime time;
            list[i]->GetData(&time, 0, nullptr, nullptr);
            dump[prefix + list[i]->GetPropertyName()] = time;
        }
        else if (NumberSweepRead(list[i], values, count))
            for (int c = 0; c < count; ++c)
                dump[prefix + list[i]->GetPropertyName() + "." + std::to_string(c)] = values[c];
    }
}

// Every number and time the scene read back holds, by where it stands: the nodes' properties and their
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
            NumberSweepDumpProperties(list, prefix + "a:", dump);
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
        // the node's place among its siblings
        for (int c = 0; c < node->GetChildCount(); ++c)
            if (YRyxNode* child = node->GetChild(c))
            {
                const std::string at = path + "/" + child->GetName();
                dump[at + "|order"] = c;
                stack.push_back({child, at});
            }
    }
    if (YRyxEntity* entity = scene.GetEntity())
    {
        for (int i = 0; i < entity->GetMaterialCount(); ++i)
            if (YRyxMaterial* material = entity->GetMaterial(i))
                NumberSweepDumpProperties(NumberSweepPropertyList(nullptr, material),
                                          std::string("material:") + material->GetName() + "|", dump);
        for (int i = 0; i < entity->GetVideoCount(); ++i)
            if (YRyxVideo* video = entity->GetVideo(i))
            {
                YArrayTemplate<YProperty*> list;
                video->FillPropertyList(&list);
                NumberSweepDumpProperties(list, std::string("clip:") + video->GetName() + "|", dump);
            }
    }
    // The takes in their order, what describes each, and the current one.
    YArrayTemplate<YString*> takes;
    scene.FillTakeNameArray(takes);
    for (int i = 0; i < takes.GetCount(); ++i)
        if (YRyxTakeInfo* info = takes[i] ? const_cast<YRyxTakeInfo*>(scene.GetTakeInfo(*takes[i])) : nullptr)
        {
            const std::string at = std::string("take:") + takes[i]->ToChars() + ".";
            dump[at + "order"] = i;
            for (int component = 0; component < int(std::size(kNumberSweepTakeTimes)); ++component)
            {
                YRyxTakeInfo copy = *info;
                dump[at + kNumberSweepTakeTimes[component]] = NumberSweepTakeTime(copy, component);
            }
        }
    for (int i = 0; i < takes.GetCount(); ++i)
        delete takes[i];
    dump[std::string("current take:") + scene.GetCurrentTakeName()] = 1.0;
    if (YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings())
    {
        dump["time mode"] = double(time->GetTimeMode());
        for (int i = 0; i < time->GetTimeMarkerCount(); ++i)
            if (const YRyxGlobalTimeSettings::YRyxTimeMarker* marker = time->GetTimeMarker(i))
                dump[std::string("marker:") + marker->mName.ToChars() + "." + std::to_string(i)] = marker->mTime;
    }
    return dump;
}

// True for a field that moves a key in time.
bool NumberSweepMovesKeys(const NumberSweepField& field)
{
    return field.kind == NumberSweepKind::eKeyTime || field.kind == NumberSweepKind::eWarpTime;
}

// True for an entry of a take's span that the scene written left unset (a zero span).
bool NumberSweepUnsetSpan(const NumberSweepDump& source, const std::string& key)
{
    if (!key.starts_with("take:")) return false;
    const size_t dot = key.rfind('.');
    for (const char* span : {"local", "reference"})
        if (key.compare(dot + 1, std::strlen(span), span) == 0)
        {
            const std::string take = key.substr(0, dot + 1) + span;
            const auto start = source.find(take + " start"), stop = source.find(take + " stop");
            return start != source.end() && stop != source.end() && start->second.ticks == 0 &&
                   stop->second.ticks == 0;
        }
    return false;
}

// What the probes showed of the numbers a row's file gives back.
struct NumberSweepFollower
{
    bool own = true; // the value itself, else a number the format makes of it
};
struct NumberSweepAnalysis
{
    std::set<std::string> mirrored;                         // read back as the scene held them
    std::map<std::string, NumberSweepEntry> fixed;          // the same at every probe
    std::map<std::string, NumberSweepFollower> followers;   // changed with the probe
    std::set<std::string> known;                            // given by any probe's file
    std::set<std::string> lines;                            // said at every probe
    std::set<std::string> anyLines;                         // said at any probe
    std::map<std::string, std::string> files;               // left in the folder at every probe, with their bytes
    bool carried = false;                                   // some number changed with the probe
};

// What is in a folder: each entry with what it holds (ryxoutcome::OutcomeFolderOf).
using NumberSweepFolder = ryxoutcome::OutcomeFolder;

// One write of the row with the field at the value, over a file of the user's, and the read of it back.
struct NumberSweepRun
{
    bool applies = true;   // the row has the field
    NumberSweepEntry held; // the value the scene held when written
    bool written = false;
    std::string said;    // the refusal, or why the read failed
    std::string message; // what the write and the read said
    std::string kept;    // of a refusal: what it did not leave as it was
    bool read = false;
    NumberSweepDump source;   // what the scene written held
    NumberSweepDump dump;     // what the file gave back
    NumberSweepFolder folder; // what the write and the read left beside the file
};

const char kNumberSweepUsersBytes[] = "the user's own bytes\n";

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
                  NumberSweepDump& dump, std::string& said, std::string& message)
    {
        const int importerRow = ryxsweep::ImporterRowOf(row);
        if (importerRow < 0)
        {
            said = "no reader";
            return false;
        }
        YRyxScene* scene = manager.CreateYRyxScene();
        said = ryxsweep::ImportRow(manager, importerRow, path, skeleton, *scene, &message);
        if (said.empty()) dump = NumberSweepDumpScene(*scene);
        manager.DestroyYRyxScene(scene, true);
        return said.empty();
    }

    NumberSweepRun RunOnce(int row, const NumberSweepField& field, NumberSweepAt at, const std::string& folder)
    {
        NumberSweepRun run;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string name = std::string("scene.") + YRyxExporter::GetFileFormatExtension(row);
        const std::string path = folder + "/" + name;
        const std::string skeleton = folder + "/skeleton.asf";
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        NumberSweepBuild(manager, *scene, m_texture);
        YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, skeleton);
        run.applies = NumberSweepSet(manager, *scene, options, field, at, run.held);
        if (run.applies)
        {
            // The AMC row's options hold the skeleton of an ASF file written before the value was
            // set: the file to read it back onto is written again now.
            if (row == YRyxExporter::eAcclaimAmc) ryxsweep::WriteAsfSkeleton(manager, *scene, skeleton);
            run.source = NumberSweepDumpScene(*scene);
            ryxsweep::WriteBytes(path, kNumberSweepUsersBytes);
            const NumberSweepFolder before = ryxsweep::FolderOutcome(folder);
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(path.c_str());
            exporter->SetFileFormat(row);
            run.written = exporter->Export(*scene, options);
            if (!run.written) run.said = exporter->GetLastErrorString();
            YString message;
            exporter->GetMessage(message);
            run.message = message.ToChars();
            manager.DestroyYRyxExporter(exporter);
            // A refusal leaves the user's file, the folder and the scene as they were.
            if (!run.written)
            {
                if (const std::string left = ryxsweep::FirstDifference(
                        ryxsweep::FolderDifferences(before, ryxsweep::FolderOutcome(folder)));
                    !left.empty())
                    run.kept = left;
                if (NumberSweepDumpScene(*scene) != run.source) run.kept = "the scene changed";
            }
        }
        if (options) options->Destroy(0);
        manager.DestroyYRyxScene(scene, true);
        if (run.written)
        {
            std::string message;
            run.read = ReadBack(manager, row, path, skeleton, run.dump, run.said, message);
            run.message += "\n" + message;
            run.folder = ryxsweep::FolderOutcome(folder, {name, "skeleton.asf"});
        }
        return run;
    }

    // A time a RYX file keeps to the tick (the two that stand for minus infinity being one); another
    // file, which counts frames, to a hundredth of a frame.
    static bool CloseTimes(bool ryx, int64_t expected, int64_t got)
    {
        const auto meaning = [](int64_t ticks) { return std::max(ticks, YTime::kMinusInfinity.Get()); };
        expected = meaning(expected);
        got = meaning(got);
        if (expected == got) return true;
        const auto infinite = [](int64_t ticks)
        { return ticks == YTime::kPlusInfinity.Get() || ticks == YTime::kMinusInfinity.Get(); };
        if (ryx || infinite(expected) || infinite(got)) return false;
        const long double by = (long double)expected - (long double)got;
        return (by < 0 ? -by : by) <= (long double)NumberSweepFrame(0.01).Get();
    }

    // Tolerances of the row: a RYX file keeps numbers as the scene holds them (some in single
    // precision); the other formats in single precision, and the motion readers reduce constant keys.
    static bool Close(int row, const NumberSweepEntry& expected, const NumberSweepEntry& got)
    {
        const bool ryx = std::string(YRyxExporter::GetFileFormatExtension(row)) == "ryx";
        if (expected.time || got.time) return expected.time == got.time && CloseTimes(ryx, expected.ticks, got.ticks);
        if (std::isnan(expected.value) || std::isnan(got.value)) return std::isnan(expected.value) && std::isnan(got.value);
        if (std::isinf(expected.value) || std::isinf(got.value)) return expected.value == got.value;
        const double tolerance =
            ryx ? 1e-9 + 2e-7 * std::fabs(expected.value) : 0.01 + 1e-5 * std::fabs(expected.value);
        return std::fabs(expected.value - got.value) <= tolerance;
    }

    // True for a special value that spreads (no number, an infinity; for a time, the times that
    // stand for them).
    static bool Spreads(const NumberSweepField& field, int value)
    {
        if (!NumberSweepIsTime(field.kind)) return !std::isfinite(kNumberSweepValues[value].value);
        const int64_t ticks = kNumberSweepValues[value].time.Get();
        return ticks >= YTime::kPlusInfinity.Get() || ticks <= YTime::kMinusInfinity.Get();
    }

    // The cells of one row and field, one per special value, joined by '\t'.
    std::string RunField(int row, const NumberSweepField& field, const std::vector<int>& values,
                         const std::string& folder)
    {
        std::vector<NumberSweepRun> probes;
        for (int probe = 0; probe < 2; ++probe)
        {
            probes.push_back(RunOnce(row, field, {true, probe}, folder));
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
        for (const NumberSweepRun& probe : probes)
            for (const auto& [key, entry] : probe.dump)
                analysis.known.insert(key);
        for (const auto& [key, first] : base)
        {
            NumberSweepEntry got[2];
            bool present = true, mirrored = true;
            for (size_t p = 0; p < probes.size(); ++p)
            {
                const auto found = probes[p].dump.find(key);
                present = present && found != probes[p].dump.end();
                got[p] = present ? found->second : NumberSweepEntry();
                const auto source = probes[p].source.find(key);
                mirrored = mirrored && present && source != probes[p].source.end() &&
                           Close(row, source->second, got[p]);
            }
            // Keys a reader makes (reducing constant stretches, with tangents of its own) are judged
            // by the values at the frames, not one by one.
            if (!present || (!mirrored && NumberSweepIsReadKey(key))) continue;
            // A span the scene leaves unset is written as its keys' interval: it follows the keys'
            // times, though the probes, which keep the first and last key, do not move it.
            if (NumberSweepMovesKeys(field) && NumberSweepUnsetSpan(probes[0].source, key))
            {
                analysis.followers[key].own = false;
                continue;
            }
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
        // What both probes said, and the files both left as they were, must be so at every value.
        const std::set<std::string> said[2] = {ryxsweep::MessageLines(probes[0].message),
                                              ryxsweep::MessageLines(probes[1].message)};
        for (const std::string& line : said[0])
            (said[1].count(line) ? analysis.lines : analysis.anyLines).insert(line);
        analysis.anyLines.insert(said[1].begin(), said[1].end());
        analysis.anyLines.insert(analysis.lines.begin(), analysis.lines.end());
        for (const auto& [entry, bytes] : probes[0].folder)
            if (const auto other = probes[1].folder.find(entry); other != probes[1].folder.end())
                analysis.files[entry] = other->second == bytes ? bytes : std::string();
        // A field the file does not carry is tried with what spreads only: the ordinary values
        // changed nothing.
        std::vector<std::string> cells;
        for (int v : values)
        {
            if (!analysis.carried && !Spreads(field, v))
            {
                cells.push_back("not carried");
                continue;
            }
            const NumberSweepRun run = RunOnce(row, field, {false, v}, folder);
            cells.push_back(Judge(row, field, run, analysis));
        }
        return Join(cells);
    }

    // The special value's export against the ordinary one's: "refused" (named, the user's file, the
    // folder and the scene as they were), "comes back" or "not carried" (nothing differs but the
    // field's own numbers), "named" (what differs, the message names the field), or what differs.
    static std::string Judge(int row, const NumberSweepField& field, const NumberSweepRun& run,
                             const NumberSweepAnalysis& analysis)
    {
        if (!run.applies) return "-";
        if (!run.written)
        {
            if (!NumberSweepNames(run.said, field)) return "refused, not named: " + run.said;
            return run.kept.empty() ? "refused" : "refused, " + run.kept;
        }
        if (!run.read) return "written, unreadable: " + run.said;
        std::vector<std::string> differences;
        const auto differs = [](const std::string& key, const NumberSweepEntry& was, const NumberSweepEntry& got)
        { return key + ": " + NumberSweepText(was) + " -> " + NumberSweepText(got); };
        for (const std::string& key : analysis.mirrored)
        {
            const auto found = run.dump.find(key);
            const auto source = run.source.find(key);
            if (found == run.dump.end())
                differences.push_back("lost " + key);
            else if (source != run.source.end() && !Close(row, source->second, found->second))
                differences.push_back("reads back " + differs(key, source->second, found->second));
        }
        for (const auto& [key, was] : analysis.fixed)
        {
            const auto found = run.dump.find(key);
            if (found == run.dump.end())
                differences.push_back("lost " + key);
            else if (!Close(row, was, found->second))
                differences.push_back("changed " + differs(key, was, found->second));
        }
        for (const auto& [key, follower] : analysis.followers)
        {
            const auto found = run.dump.find(key);
            if (found == run.dump.end())
                differences.push_back("lost " + key);
            else if (follower.own && !Close(row, run.held, found->second))
                differences.push_back("reads back " + differs(key, run.held, found->second));
        }
        // What the ordinary files never gave: a node, a take, a key (where the file keeps the keys
        // as the scene holds them).
        for (const auto& [key, entry] : run.dump)
        {
            if (analysis.known.count(key)) continue;
            const size_t bar = key.rfind('|');
            if (NumberSweepIsReadKey(key) && !analysis.mirrored.count(key.substr(0, bar) + "|keys")) continue;
            differences.push_back("added " + key + " " + NumberSweepText(entry));
        }
        // What the ordinary exports said, and what they left beside the file.
        const std::set<std::string> lines = ryxsweep::MessageLines(run.message);
        // A line about the field's node that goes follows the field (a warning whose cause it ends).
        const auto aboutOwner = [&field](const std::string& line)
        {
            return !field.owner.empty() &&
                   NumberSweepLower(line).find(NumberSweepLower(field.owner)) != std::string::npos;
        };
        for (const std::string& line : analysis.lines)
            if (!lines.count(line) && !aboutOwner(line)) differences.push_back("no longer says \"" + line + "\"");
        for (const std::string& line : lines)
            if (!analysis.anyLines.count(line) && !NumberSweepNames(line, field))
                differences.push_back("says \"" + line + "\"");
        for (const auto& [entry, bytes] : analysis.files)
        {
            const auto found = run.folder.find(entry);
            if (found == run.folder.end())
                differences.push_back("no " + entry + " beside the file");
            else if (!bytes.empty() && found->second != bytes)
                differences.push_back(entry + " beside the file differs");
        }
        for (const auto& [entry, bytes] : run.folder)
            if (!analysis.files.count(entry)) differences.push_back("left " + entry);
        if (differences.empty()) return analysis.carried ? "comes back" : "not carried";
        if (NumberSweepNames(run.message, field)) return "named";
        // A line the ordinary exports did not say that names the field's node (or material, clip,
        // take) says what became of it.
        for (const std::string& line : lines)
            if (!analysis.anyLines.count(line) && aboutOwner(line)) return "named";
        return differences.front() +
               (differences.size() > 1 ? " (+" + std::to_string(differences.size() - 1) + " more)" : "");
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
    table.Holding({"refused", "comes back", "not carried", "named"});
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

// What a scene holds, as text that two states of it compare by: the hierarchy with each node's
// takes (with the keys of every take but the default one), user properties and default transform, the
// registry's lists, characters and poses, take descriptions, the current take and the settings a read may
// change; and a scene with some of everything, for a read to leave as it was. Free of GoogleTest, so the
// readers' tests of every folder share it. SceneDeepStateText goes further, for a write to leave as it
// was: every value of every object, both pivot sets, limits, points and layers, and every curve keyed
// and evaluated between its keys.
#pragma once

#include <charconv>
#include <string>

#include "character/yryxcharacter.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "foundation/yryxcolor.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace scenestate
{

using namespace ryxsdk_600;

// Names come in list order, so a take that moved shows as well as one added or lost. The text ends
// without a newline, which lets callers go on with the same line.
inline void AppendTakes(std::string& text, YRyxTakeNodeContainer& object)
{
    text += " [";
    for (int i = 0; i < object.GetTakeNodeCount(); ++i)
    {
        if (i > 0) text += ",";
        text += object.GetTakeNodeName(i);
    }
    text += "] current " + std::to_string(object.GetCurrentTakeNodeIndex());
}

// Each curve with keys in the channel tree, by its path: the count, the first and the last key.
inline void AppendKeys(std::string& text, YFCurveNode* channel, const std::string& path)
{
    // The path starts empty at the top channel, so a channel B below A is written as /A/B, and
    // curves with the same name in different branches stay apart.
    const std::string here = path + "/" + channel->GetName();
    // A channel without a curve, or with a curve that has no keys, leaves no text here.
    // AppendChannels is the one that records those.
    if (YFCurve* curve = channel->FCurveGet(); curve != nullptr && curve->KeyGetCount() > 0)
    {
        const int last = curve->KeyGetCount() - 1;
        // Times are raw tick counts and values have six decimals. The curves keyed by
        // AddSceneContent give 3 0=-1.000000 3079077200=4.000000 after the path. A change to a
        // middle key alone does not show here, only in AppendCurve.
        text += " " + here + ":" + std::to_string(curve->KeyGetCount()) + " " +
                std::to_string(curve->KeyGetTime(0).Get()) + "=" + std::to_string(curve->KeyGetValue(0)) +
                " " + std::to_string(curve->KeyGetTime(last).Get()) + "=" +
                std::to_string(curve->KeyGetValue(last));
    }
    for (int i = 0; i < channel->GetCount(); ++i)
        if (YFCurveNode* child = channel->Get(i)) AppendKeys(text, child, here);
}

// The keys of every take but the default one (whose curves follow the property values).
inline void AppendTakeKeys(std::string& text, YRyxTakeNodeContainer& object)
{
    // Starts at 1 because index 0 is the default take.
    for (int i = 1; i < object.GetTakeNodeCount(); ++i)
        if (YRyxTakeNode* take = object.GetTakeNode(i); take != nullptr && take->GetYFCurveNode() != nullptr)
        {
            text += std::string(" keys of ") + object.GetTakeNodeName(i) + ":";
            AppendKeys(text, take->GetYFCurveNode(), "");
        }
}

// The fourth component is left out and values are rounded to six decimals, so smaller differences
// pass unnoticed. AppendExact keeps both.
inline void AppendXYZ(std::string& text, const char* label, const YRyxVector4& value)
{
    text += std::string(" ") + label + " " + std::to_string(value[0]) + " " + std::to_string(value[1]) + " " +
            std::to_string(value[2]);
}

// The count of user properties, then the name and default value of those a user or a file made.
inline void AppendProperties(std::string& text, YRyxObject& object)
{
    text += " properties " + std::to_string(object.GetPropertyCount());
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = object.GetProperty(i);
        // Properties without the eUser flag are counted above but not listed, so one that appears
        // or goes still changes the text, while a change to its value does not.
        if (!property->GetFlag(YRyxUserProperty::eUser)) continue;
        // The zeros stand for components that a single-valued property does not fill: the property
        // Gain gives {Gain 0.750000 0.000000 0.000000}.
        double a = 0.0, b = 0.0, c = 0.0;
        if (property->GetPropertyType() == YRyxUserProperty::eVector)
            property->GetDefaultValue(a, b, c);
        else
            property->GetDefaultValue(a);
        text += std::string(" {") + property->GetName().ToChars() + " " + std::to_string(a) + " " +
                std::to_string(b) + " " + std::to_string(c) + "}";
    }
}

// Writes the node before its children and indents by two spaces a level, so a changed parent or a
// changed order of siblings alters the text even when the same nodes exist.
inline void AppendNode(std::string& text, YRyxNode* node, int depth)
{
    text += std::string(std::size_t(depth) * 2, ' ') + node->GetName();
    AppendTakes(text, *node);
    AppendTakeKeys(text, *node);
    AppendProperties(text, *node);
    // One scratch vector serves all three getters. That works because each AppendXYZ has copied
    // the numbers into the text before the next call overwrites them.
    YRyxVector4 value;
    AppendXYZ(text, "T", node->GetDefaultT(value));
    AppendXYZ(text, "R", node->GetDefaultR(value));
    AppendXYZ(text, "S", node->GetDefaultS(value));
    text += "\n";
    // Only direct children are counted here, and the recursion reaches the deeper ones.
    for (int i = 0; i < node->GetChildCount(false); ++i)
        AppendNode(text, node->GetChild(i), depth + 1);
}

// Objects are written by name and position, not by address, so two scenes filled in the same way
// give equal text. A test that needs the very same object back must compare pointers as well.
inline std::string SceneStateText(YRyxScene& scene)
{
    std::string text = "nodes\n";
    AppendNode(text, scene.GetRootNode(), 1);
    YRyxEntity* entity = scene.GetEntity();
    // This count is separate from the hierarchy above: a node that is registered but hangs under
    // no parent shows up only here.
    text += "registered nodes " + std::to_string(entity->GetNodeCount()) + "\n";
    // Without a switcher the whole line is absent, so losing one differs from having one with no
    // takes.
    if (YRyxNode* switcher = scene.GetCameraSwitcher())
    {
        text += std::string("switcher ") + switcher->GetName();
        AppendTakes(text, *switcher);
        text += "\n";
    }
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
    {
        text += std::string("material ") + entity->GetMaterial(i)->GetName();
        AppendTakes(text, *entity->GetMaterial(i));
        text += "\n";
    }
    // The comma operators join three appends into one loop body and run them from left to right.
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        text += std::string("texture ") + entity->GetTexture(i)->GetName(), AppendTakes(text, *entity->GetTexture(i)), text += "\n";
    for (int i = 0; i < entity->GetVideoCount(); ++i)
        text += std::string("video ") + entity->GetVideo(i)->GetName() + "\n";
    for (int i = 0; i < entity->GetDeformerCount(0); ++i)
        text += std::string("deformer ") + entity->GetDeformer(i, 0)->GetName() + "\n";
    for (int i = 0; i < entity->GetGenericNodeCount(); ++i)
        text += std::string("generic ") + entity->GetGenericNode(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        text += std::string("character ") + scene.GetCharacter(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i)
        text += std::string("control set plug ") + scene.GetControlSetPlug(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
        text += std::string("character pose ") + scene.GetCharacterPose(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        text += std::string("pose ") + scene.GetPose(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetTakeInfoCount(); ++i)
    {
        const YRyxTakeInfo* info = scene.GetTakeInfo(i);
        // Start and stop are raw tick counts, so the take made by AddSceneContent reads Walk 0
        // 4618615800. SceneDeepStateText adds the description and the reference span.
        text += std::string("take info ") + info->mName.ToChars() + " " +
                std::to_string(info->mLocalTimeSpan.GetStart().Get()) + " " +
                std::to_string(info->mLocalTimeSpan.GetStop().Get()) + "\n";
    }
    text += std::string("current take ") + scene.GetCurrentTakeName() + "\n";
    // Enumerations are written as their numbers throughout, so the text tells values apart without
    // a table of names, but it changes if the enumerators are renumbered.
    text += "time mode " + std::to_string(int(scene.GetGlobalTimeSettings()->GetTimeMode())) + "\n";
    const YRyxColor ambient = scene.GetGlobalLightSettings()->GetAmbientColor();
    text += "ambient " + std::to_string(ambient.mRed) + " " + std::to_string(ambient.mGreen) + " " +
            std::to_string(ambient.mBlue) + "\n";
    text += std::string("default camera ") + scene.GetGlobalCameraSettings()->GetDefaultCamera() + "\n";
    if (YRyxSceneInfo* info = scene.GetSceneInfo()) text += std::string("scene info ") + info->mTitle.ToChars() + "\n";
    return text;
}

// ---- the deep state: what a write must leave as it was

// The shortest text that reads back as the same double: "-0" and "0" differ.
inline std::string Exact(double value)
{
    // The longest shortest form of a double takes 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough and the error code needs no check. to_chars writes no terminating zero,
    // hence the string is built from the two pointers.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Writes all four components, the last included. With an empty label two spaces come before the
// first number, which marks where each vector begins in a run of points.
inline void AppendExact(std::string& text, const char* label, const YRyxVector4& value)
{
    text += std::string(" ") + label;
    for (int i = 0; i < 4; ++i)
        text += " " + Exact(value[i]);
}

// Every user property (built-in ones published as such included): name, type, flags and value.
inline void AppendAllProperties(std::string& text, YRyxObject& object)
{
    text += "  properties " + std::to_string(object.GetPropertyCount()) + "\n";
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = object.GetProperty(i);
        if (!property) continue;
        const YRyxUserProperty::EUserPropertyType type = property->GetPropertyType();
        // The two flag digits stand together, animatable first and user second, so 11 is a
        // property with both and 01 a user property that is not animatable.
        text += std::string("   ") + property->GetName().ToChars() + " " + std::to_string(int(type)) + " " +
                std::to_string(int(property->GetFlag(YRyxUserProperty::eAnimatable))) +
                std::to_string(int(property->GetFlag(YRyxUserProperty::eUser))) + " " +
                Exact(property->GetMinLimit()) + ".." + Exact(property->GetMaxLimit()) + " =";
        // The type of the local variable picks the GetDefaultValue overload, so each branch has to
        // declare the one that fits the property type. Types not named here are read as a single
        // double.
        if (type == YRyxUserProperty::eBool)
        {
            bool value = false;
            property->GetDefaultValue(value);
            text += value ? " true" : " false";
        }
        else if (type == YRyxUserProperty::eInteger)
        {
            int value = 0;
            property->GetDefaultValue(value);
            text += " " + std::to_string(value);
        }
        else if (type == YRyxUserProperty::eVector || type == YRyxUserProperty::eColor)
        {
            double a = 0.0, b = 0.0, c = 0.0;
            property->GetDefaultValue(a, b, c);
            text += " " + Exact(a) + " " + Exact(b) + " " + Exact(c);
        }
        else
        {
            double value = 0.0;
            property->GetDefaultValue(value);
            text += " " + Exact(value);
        }
        text += "\n";
    }
}

// A curve: its value, extrapolations and keys (time, value, interpolation, tangent mode), and its
// values at each key and halfway between keys.
inline void AppendCurve(std::string& text, YFCurve& curve)
{
    text += " value " + Exact(curve.GetValueD()) + " extrapolation " + std::to_string(curve.GetPreExtrapolation()) +
            "/" + std::to_string(curve.GetPreExtrapolationCount()) + " " +
            std::to_string(curve.GetPostExtrapolation()) + "/" + std::to_string(curve.GetPostExtrapolationCount()) +
            " keys " + std::to_string(curve.KeyGetCount()) + "\n";
    // Evaluating at the key as well as reading its stored value shows a curve whose keys are
    // intact but whose evaluation has changed.
    for (int k = 0; k < curve.KeyGetCount(); ++k)
    {
        const YTime time = curve.KeyGetTime(k);
        text += "      " + std::to_string(time.Get()) + " " + Exact(curve.KeyGetValueD(k)) + " " +
                std::to_string(curve.KeyGetInterpolation(k)) + " " + std::to_string(curve.KeyGetTangeantMode(k)) +
                " at " + Exact(curve.Evaluate(time));
        // The last key has no successor, so a curve with n keys gets n - 1 halfway values, and one
        // with a single key gets none.
        if (k + 1 < curve.KeyGetCount())
        {
            const YTime next = curve.KeyGetTime(k + 1);
            // Half the distance is added to the earlier time, which avoids summing two large tick
            // counts. Between keys at 0 and 1539538600 the curve is evaluated at 769769300, where
            // a changed tangent or interpolation shows although both key values agree.
            text += " then " + Exact(curve.Evaluate(YTime(time.Get() + (next.Get() - time.Get()) / 2)));
        }
        text += "\n";
    }
}

inline void AppendChannels(std::string& text, YFCurveNode* channel, const std::string& path)
{
    const std::string here = path + "/" + channel->GetName();
    text += "     " + here;
    // AppendCurve ends its own line, so the other branch has to add the newline. Channels without
    // a curve are written too, so an empty channel that a write creates or drops changes the text.
    if (YFCurve* curve = channel->FCurveGet())
        AppendCurve(text, *curve);
    else
        text += "\n";
    for (int i = 0; i < channel->GetCount(); ++i)
        if (YFCurveNode* child = channel->Get(i)) AppendChannels(text, child, here);
}

// Every take of the object, the default one included, with all its channels.
inline void AppendAllTakes(std::string& text, YRyxTakeNodeContainer& object)
{
    text += "  takes";
    AppendTakes(text, object);
    text += "\n";
    // Starts at 0, unlike AppendTakeKeys, because a write must leave the default take's curves
    // alone as well.
    for (int i = 0; i < object.GetTakeNodeCount(); ++i)
        if (YRyxTakeNode* take = object.GetTakeNode(i))
        {
            // The heading is written before the curve node is tested, so a take without one still
            // leaves its name.
            text += std::string("   take ") + object.GetTakeNodeName(i) + "\n";
            if (take->GetYFCurveNode()) AppendChannels(text, take->GetYFCurveNode(), "");
        }
}

// Covers one set per call. AppendDeepNode calls it for the source and the destination set, and the
// set's number in the text keeps the two lines apart.
inline void AppendPivotSet(std::string& text, YRyxNode& node, YRyxNode::EPivotSet set)
{
    YRyxNode::EPivotState state;
    node.GetPivotState(set, state);
    ERotationOrder order;
    node.GetRotationOrder(set, order);
    text += "  pivot set " + std::to_string(int(set)) + " state " + std::to_string(int(state)) + " order " +
            std::to_string(int(order)) + " limit only " +
            std::to_string(int(node.GetUseRotationSpaceForLimitOnly(set)));
    AppendExact(text, "rotation offset", node.GetRotationOffset(set));
    AppendExact(text, "rotation pivot", node.GetRotationPivot(set));
    AppendExact(text, "rotation pivot update", node.GetRotationPivotUpdateOffset(set));
    AppendExact(text, "pre", node.GetPreRotation(set));
    AppendExact(text, "post", node.GetPostRotation(set));
    AppendExact(text, "scaling offset", node.GetScalingOffset(set));
    AppendExact(text, "scaling pivot", node.GetScalingPivot(set));
    AppendExact(text, "scaling pivot update", node.GetScalingPivotUpdateOffset(set));
    AppendExact(text, "geometric T", node.GetGeometricTranslation(set));
    AppendExact(text, "geometric R", node.GetGeometricRotation(set));
    AppendExact(text, "geometric S", node.GetGeometricScaling(set));
    text += "\n";
}

inline void AppendLimits(std::string& text, const char* label, const YRyxLimits& limits)
{
    text += std::string("  ") + label + " limits";
    // Each axis gets two digits, minimum first: 10 00 01 means that the first axis has only its
    // minimum active and the third only its maximum. The limit values follow whether or not they
    // are active.
    for (int i = 0; i < 3; ++i)
        text += std::string(" ") + (limits.mMinActive[i] ? "1" : "0") + (limits.mMaxActive[i] ? "1" : "0");
    AppendExact(text, "min", limits.GetLimitMin());
    AppendExact(text, "max", limits.GetLimitMax());
    text += "\n";
}

inline void AppendGeometry(std::string& text, YRyxGeometry& geometry)
{
    text += "  points " + std::to_string(geometry.GetControlPointsCount());
    for (int i = 0; i < geometry.GetControlPointsCount(); ++i)
        AppendExact(text, "", geometry.GetControlPoints()[i]);
    YRyxXMatrix pivot;
    geometry.GetPivot(pivot);
    text += "\n  pivot";
    // The sixteen numbers are written in storage order, so the text compares the matrix element by
    // element without any meaning of rows or columns.
    for (int i = 0; i < 16; ++i)
        text += " " + Exact(pivot.mMatrix.mData[i]);
    text += "\n";
    // Polygons exist only on meshes. Any other geometry goes straight on to its layers, shapes and
    // links.
    if (auto* mesh = dynamic_cast<YRyxMesh*>(&geometry))
    {
        text += "  polygons " + std::to_string(mesh->GetPolygonCount());
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            // Brackets keep the polygon borders visible: the triangle from AddSceneContent is
            // written as (0 1 2), and the same vertices split in another way give different text.
            text += " (";
            for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                text += (v ? " " : "") + std::to_string(mesh->GetPolygonVertex(p, v));
            text += ")";
        }
        text += "\n";
    }
    for (int l = 0; l < geometry.GetLayerCount(); ++l)
    {
        YRyxLayer* layer = geometry.GetLayer(l);
        // A null layer is skipped but the numbering goes on, so a gap shows as a missing number.
        if (!layer) continue;
        text += "  layer " + std::to_string(l) + "\n";
        // Returns false for a null element and true once it has written the label and both modes.
        // The if statements below rely on this, since their bodies use the element without another
        // test.
        const auto mapping = [&](const char* label, const YRyxLayerElement* element)
        {
            if (!element) return false;
            text += std::string("   ") + label + " " + std::to_string(int(element->mMappingMode)) + "/" +
                    std::to_string(int(element->mReferenceMode));
            return true;
        };
        // Ends the line that mapping opened, so every element branch has to call it last. An empty
        // index array still leaves the word indices, followed by no numbers.
        const auto indices = [&](const YArrayTemplate<int>& array)
        {
            text += " indices";
            for (int i = 0; i < array.GetCount(); ++i)
                text += " " + std::to_string(array[i]);
            text += "\n";
        };
        if (auto* normals = layer->GetNormals(); mapping("normals", normals))
        {
            for (int i = 0; i < normals->mDirectArray.GetCount(); ++i)
                AppendExact(text, "", normals->mDirectArray[i]);
            indices(normals->mIndexArray);
        }
        if (auto* uvs = layer->GetUVs(); mapping("uvs", uvs))
        {
            for (int i = 0; i < uvs->mDirectArray.GetCount(); ++i)
                text += " " + Exact(uvs->mDirectArray[i][0]) + "," + Exact(uvs->mDirectArray[i][1]);
            indices(uvs->mIndexArray);
        }
        if (auto* materials = layer->GetMaterials(); mapping("materials", materials))
        {
            for (int i = 0; i < materials->mDirectArray.GetCount(); ++i)
                text += std::string(" ") + (materials->mDirectArray[i] ? materials->mDirectArray[i]->GetName() : "-");
            indices(materials->mIndexArray);
        }
        if (auto* textures = layer->GetTextures(); mapping("textures", textures))
        {
            text += " blend " + std::to_string(textures->mBlendMode) + " alpha " + Exact(textures->mAlpha);
            for (int i = 0; i < textures->mDirectArray.GetCount(); ++i)
                text += std::string(" ") + (textures->mDirectArray[i] ? textures->mDirectArray[i]->GetName() : "-");
            indices(textures->mIndexArray);
        }
        if (auto* colors = layer->GetVertexColors(); mapping("colours", colors))
        {
            for (int i = 0; i < colors->mDirectArray.GetCount(); ++i)
                text += " " + Exact(colors->mDirectArray[i].mRed) + "," + Exact(colors->mDirectArray[i].mGreen) +
                        "," + Exact(colors->mDirectArray[i].mBlue) + "," + Exact(colors->mDirectArray[i].mAlpha);
            indices(colors->mIndexArray);
        }
        // For polygon groups only the index array is written, with no direct values.
        if (auto* groups = layer->GetPolygonGroups(); mapping("groups", groups)) indices(groups->mIndexArray);
    }
    text += "  shapes " + std::to_string(geometry.GetShapeCount());
    for (int i = 0; i < geometry.GetShapeCount(); ++i)
    {
        text += std::string(" ") + geometry.GetShapeName(i) + " " + Exact(geometry.GetDefaultShape(i));
        // A null shape still leaves its name and default value in the text and lacks only the
        // points.
        if (YRyxShape* shape = geometry.GetShape(i))
            for (int p = 0; p < shape->GetControlPointsCount(); ++p)
                AppendExact(text, "", shape->GetControlPoints()[p]);
    }
    text += "\n  links " + std::to_string(geometry.GetLinkCount());
    // Null links are left out although the count above includes them. For the others the text
    // holds the linked node's name and the number of control point indices, so changed index
    // values with an equal count do not show.
    for (int i = 0; i < geometry.GetLinkCount(); ++i)
        if (YRyxLink* link = geometry.GetLink(i))
            text += std::string(" ") + (link->GetLink() ? link->GetLink()->GetName() : "-") + "/" +
                    std::to_string(link->GetControlPointIndicesCount());
    text += "\n";
}

inline void AppendAttribute(std::string& text, YRyxNode& node)
{
    YRyxNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute)
    {
        // Written out rather than left empty, and the early return keeps the typed getters below
        // from being asked about a node without an attribute.
        text += "  no attribute\n";
        return;
    }
    text += "  attribute " + std::to_string(int(attribute->GetAttributeType())) + " " +
            attribute->GetTypeName().ToChars() + "\n";
    // Each getter is tested for null by itself, so an attribute that is no skeleton, marker or
    // geometry leaves just the line with its type.
    if (YRyxSkeleton* skeleton = node.GetSkeleton())
        text += "  skeleton " + std::to_string(int(skeleton->GetSkeletonType())) + " " +
                Exact(skeleton->GetLimbLength()) + " " + Exact(skeleton->GetLimbNodeSize()) + "\n";
    if (YRyxMarker* marker = node.GetMarker())
        text += "  marker " + std::to_string(int(marker->GetType())) + " " + Exact(marker->GetSize()) + "\n";
    if (YRyxGeometry* geometry = node.GetGeometry()) AppendGeometry(text, *geometry);
}

inline void AppendDeepNode(std::string& text, YRyxNode* node, const std::string& path)
{
    // The full path tells apart nodes that share a name: a Hip below Rig ends in /Rig/Hip.
    // Renaming or moving a node changes the lines of everything below it.
    const std::string here = path + "/" + node->GetName();
    text += "node " + here + " (initial " + node->GetInitialName() + ")\n";
    YRyxVector4 value;
    // Targets are written by name and not followed, so nodes that aim at each other cannot cause
    // endless recursion. A dash stands for no target.
    text += std::string("  selected ") + (node->GetSelected() ? "1" : "0") + " visible " +
            (node->GetVisibility() ? "1" : "0") + " default visibility " + Exact(node->GetDefaultVisibility()) +
            " rotation active " + (node->GetRotationActive() ? "1" : "0") + " quaternion " +
            (node->GetUseQuaternionForInterpolation() ? "1" : "0") + " shading " +
            std::to_string(int(node->GetShadingMode())) + " target " +
            (node->GetTarget() ? node->GetTarget()->GetName() : "-") + " up " +
            (node->GetTargetUp() ? node->GetTargetUp()->GetName() : "-") + "\n ";
    // The text above ends with a newline and one space. Together with the space that AppendExact
    // puts first, this gives the two-space indent of the other lines.
    AppendExact(text, "T", node->GetDefaultT(value));
    AppendExact(text, "R", node->GetDefaultR(value));
    AppendExact(text, "S", node->GetDefaultS(value));
    AppendExact(text, "stiffness", node->GetRotationStiffness());
    ETransformInheritType inherit;
    node->GetTransformationInheritType(inherit);
    text += " inherit " + std::to_string(int(inherit)) + "\n";
    AppendPivotSet(text, *node, YRyxNode::eSourceSet);
    AppendPivotSet(text, *node, YRyxNode::eDestinationSet);
    // A node without limits gets none of these four lines, which differs from limits that exist
    // but are switched off.
    if (const YRyxNodeLimits* limits = node->GetLimits())
    {
        text += std::string("  limits active ") + (limits->GetTranslationLimitActive() ? "1" : "0") +
                (limits->GetRotationLimitActive() ? "1" : "0") + (limits->GetScalingLimitActive() ? "1" : "0") + "\n";
        AppendLimits(text, "translation", limits->mTranslationLimits);
        AppendLimits(text, "rotation", limits->mRotationLimits);
        AppendLimits(text, "scaling", limits->mScalingLimits);
    }
    AppendAllProperties(text, *node);
    AppendAllTakes(text, *node);
    AppendAttribute(text, *node);
    // Children follow their parent's complete block, in list order. A null child is skipped here,
    // whereas AppendNode does not test for one.
    for (int i = 0; i < node->GetChildCount(false); ++i)
        if (YRyxNode* child = node->GetChild(i)) AppendDeepNode(text, child, here);
}

// Everything a write may read or change of the scene, and the objects of its manager by name (a
// write that leaves a node or a material behind in the manager changes what the next one finds).
inline std::string SceneDeepStateText(YRyxScene& scene)
{
    // The plain state comes first, so any difference SceneStateText would show is also a
    // difference here. Several objects therefore appear twice, the second time in full.
    std::string text = SceneStateText(scene);
    AppendDeepNode(text, scene.GetRootNode(), "");
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i))
        {
            text += std::string("material ") + material->GetName() + " (initial " + material->GetInitialName() + ")\n";
            AppendAllProperties(text, *material);
            AppendAllTakes(text, *material);
        }
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
        {
            text += std::string("texture ") + texture->GetName() + " (initial " + texture->GetInitialName() + ") " +
                    texture->GetFileName() + " | " + texture->GetRelativeFileName() + " | " + texture->GetMediaName() +
                    "\n";
            AppendAllProperties(text, *texture);
            AppendAllTakes(text, *texture);
        }
    for (int i = 0; i < scene.GetTakeInfoCount(); ++i)
    {
        const YRyxTakeInfo* info = scene.GetTakeInfo(i);
        text += std::string("take info ") + info->mName.ToChars() + " description " + info->mDescription.ToChars() +
                " reference " + std::to_string(info->mReferenceTimeSpan.GetStart().Get()) + " " +
                std::to_string(info->mReferenceTimeSpan.GetStop().Get()) + "\n";
    }
    YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    // Only the number of time markers is recorded, so a marker that changed its content without
    // being added or removed does not show.
    text += "time protocol " + std::to_string(int(time->GetTimeProtocol())) + " snap " +
            std::to_string(int(time->GetSnapOnFrameMode())) + " markers " + std::to_string(time->GetTimeMarkerCount()) +
            "\n";
    if (YRyxSceneInfo* info = scene.GetSceneInfo())
        text += std::string("scene info ") + info->mSubject.ToChars() + "|" + info->mAuthor.ToChars() + "|" +
                info->mKeywords.ToChars() + "|" + info->mRevision.ToChars() + "|" + info->mComment.ToChars() + "\n";
    // These lists cover the whole manager, not just this scene. Objects made for another scene
    // between two calls would change the text too, so a test should create them before it takes
    // the first state.
    YRyxSdkManager& manager = scene.GetSdkManager();
    text += "manager nodes " + std::to_string(manager.GetYRyxNodeCount()) + ":";
    for (int i = 0; i < manager.GetYRyxNodeCount(); ++i)
        if (YRyxNode* node = manager.GetYRyxNode(i)) text += std::string(" ") + node->GetName();
    text += "\nmanager materials " + std::to_string(manager.GetYRyxMaterialCount()) + ":";
    for (int i = 0; i < manager.GetYRyxMaterialCount(); ++i)
        if (YRyxMaterial* material = manager.GetYRyxMaterial(i)) text += std::string(" ") + material->GetName();
    // Textures of the manager are only counted. Their names appear above for those the scene's
    // registry holds.
    text += "\nmanager textures " + std::to_string(manager.GetYRyxTextureCount()) + "\n";
    return text;
}

// A scene with content of every kind a read may add to or clear: a skeleton chain (posed, its last
// joint with a user property "Gain") and a textured mesh on the take "Walk" (current, described, its
// root's translation and rotation keyed), a generic node, a deformer, a character, a bind pose and
// settings away from their defaults.
inline void AddSceneContent(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* parent = scene.GetRootNode();
    // Each joint hangs under the one before, which gives the chain Rig, Hip, Knee. After the loop
    // parent is Knee, and that is why the property below goes there.
    for (const char* name : {"Rig", "Hip", "Knee"})
    {
        YRyxNode* joint = manager.CreateYRyxNode(name);
        joint->SetNodeAttribute(manager.CreateYRyxSkeleton());
        joint->SetDefaultT(YRyxVector4(0.0, 2.5, 0.0));
        joint->SetDefaultR(YRyxVector4(10.0, 0.0, 5.0));
        parent->AddChild(joint);
        parent = joint;
    }
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "");
    // Without the eUser flag AppendProperties would count this property but not write its value.
    gain->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
    parent->AddProperty(gain);
    gain->SetDefaultValue(0.75);
    YRyxNode* box = manager.CreateYRyxNode("Box");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial("Paint"), 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->AT(manager.CreateYRyxTexture("Wood"), 0);
    box->SetNodeAttribute(mesh);
    // The box is added after the joint chain, so in a scene whose root had no children Rig stays
    // child 0, and the keying below depends on that.
    scene.GetRootNode()->AddChild(box);
    scene.AddGenericNode(manager.CreateYRyxGenericNode("Extra"));
    scene.AddDeformer(manager.CreateYRyxDeformer("Skin", "Skin"));
    scene.CreateCharacter("Hero");
    scene.AddPose(manager.CreateYRyxPose("Bind", true));
    scene.CreateTake("Walk");
    // The take has to be current before the keys are added, because GetCurrentTakeNode decides
    // where they go. Keys in the default take would be missing from SceneStateText, which passes
    // that take over.
    scene.SetCurrentTake("Walk");
    if (YRyxTakeNode* walk = scene.GetRootNode()->GetChild(0)->GetCurrentTakeNode())
        for (YFCurve* curve : {walk->GetTranslationX(), walk->GetEulerRotationZ()})
            for (int k = 0; curve != nullptr && k < 3; ++k)
            {
                YFCurveKey key;
                // For k from 0 to 2 the values are -1.0, 1.5 and 4.0, at ticks 0, 1539538600 and
                // 3079077200. All three differ and are exact in a float, so a lost first or last
                // key changes the text.
                key.Set(YTime(1539538600) * k, float(k) * 2.5f - 1.0f);
                curve->KeyAdd(YTime(1539538600) * k, key);
            }
    YRyxTakeInfo info;
    info.mName = "Walk";
    // The span ends at three key steps, 3 * 1539538600 = 4618615800, which is one step past the
    // last key.
    info.mLocalTimeSpan.Set(YTime(0), YTime(4618615800));
    scene.SetTakeInfo(info);
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode24);
    // Three different components, so a swapped or partly restored colour shows in the ambient
    // line.
    scene.GetGlobalLightSettings()->SetAmbientColor(YRyxColor(0.1, 0.2, 0.3));
}

} // namespace scenestate

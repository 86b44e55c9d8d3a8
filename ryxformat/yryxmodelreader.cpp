// YRyxReaderRyx: the "Model" block of a node in both versions (display, culling, targets, child
// names, the attribute by its "Type", version 5 limits, pivots and user properties, version 6
// property lists, default-take channels) and the version 6 "GenericNode" object.
#include "ryxformat/yryxreaderryx.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxlight.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
// The letters of shading modes 1 to 5.
constexpr char kShadingLetters[] = "WFYTU";
// The position of a word is the number stored in mCullingType, so reordering the list changes what
// a file's culling word means to the node.
constexpr const char* kCullingWords[] = {"CullingOff", "CullingOnCCW", "CullingOnCW"};

// The fallback serves two ends: its x, y and z go in as the defaults of the read, and its fourth
// component passes straight into the result, because the field holds three numbers only.
YRyxVector4 ReadVector(IRyxObject& file, const char* name, const YRyxVector4& fallback)
{
    const double defaults[3] = {fallback[0], fallback[1], fallback[2]};
    double values[3] = {};
    file.FieldReadDn(name, values, defaults, 3);
    return YRyxVector4(values[0], values[1], values[2], fallback[3]);
}

// Reads "X" of the current list into the vector only when the field is there.
void ReadVectorIfPresent(IRyxObject& file, const char* name, YRyxVector4& vector)
{
    // The check keeps a missing field from touching the vector, so a caller can load the node's
    // present value, call this and store the result back without a branch of its own.
    if (file.FieldGetInstanceCount(name) == 0) return;
    vector = ReadVector(file, name, vector);
}

// A missing channel and a channel without a curve are treated alike: both give the fallback, so
// callers may pass the result of a search unchecked.
double CurveValue(YFCurveNode* channel, double fallback)
{
    const YFCurve* curve = channel != nullptr ? channel->FCurveGet() : nullptr;
    return curve != nullptr ? curve->GetValueD() : fallback;
}

// The values of a channel of a built tree: its three members' curves' (3), its own curve's (1), or
// none (0).
int ChannelValues(YFCurveNode* channel, double fallback, double values[3])
{
    if (channel == nullptr) return 0;
    // Exactly three members make a vector channel. With any other number of members the channel's
    // own curve decides, so a channel with two members and no curve gives 0 values.
    if (channel->GetCount() == 3)
    {
        // A member without a curve takes the fallback while the others keep theirs: with fallback
        // 1.0 and a curve of 2.0 on the first member alone, the result is 2, 1, 1.
        for (int i = 0; i < 3; ++i)
            values[i] = CurveValue(channel->Get(i), fallback);
        return 3;
    }
    if (channel->FCurveGet() == nullptr) return 0;
    // The curve was found just above, so the 0.0 passed here does not come into play and the
    // caller's fallback matters for three-member channels only.
    values[0] = CurveValue(channel, 0.0);
    return 1;
}
} // namespace

// Reads one Model block in an order the steps depend on: the attribute comes before everything
// that asks the node for its camera or geometry, limits and pivots or the property list come
// before the default-take channels, and the properties are brought up to date from those channels
// before they are published. The result is true on every path; a field that is absent leaves a
// default instead of failing the read.
bool YRyxReaderRyx::ReadYRyxNode(YRyxNode& node)
{
    YRyxTakeNodeContainer::Hold hold(&node);
    const bool version5 = m_file->IsBeforeVersion6();
    ReadYRyxNodeShading(node);
    ReadYRyxNodeCullingType(node);
    ReadYRyxNodeTarget(node);
    ReadYRyxNodeChildrenName(node);
    // The channel names must be listed before the attribute is read, since ReadYRyxNodeAttribute
    // goes on to the user properties and these pick their full names from the list. Without a
    // UserProperty record the list would serve nobody, so the pass is spared.
    if (version5 && m_file->FieldGetInstanceCount("UserProperty") > 0) ListModelChannels();
    ReadYRyxNodeAttribute(node);
    // A version 5 camera's background colour is its record's, also where the default take's curves
    // that the colour follows hold another (as a colour set without its curves leaves them).
    YRyxCamera* camera = version5 ? node.GetCamera() : nullptr;
    // The Model's textures are its geometry's: those it does not use go, and none is left for the
    // next Model.
    ReleaseModelTextures(node.GetGeometry());
    // The lists describe this Model's channels only. Emptying them here keeps a later Model
    // without user properties, for which ListModelChannels is not called, from holding on to these
    // names.
    m_modelChannels.clear();
    m_modelChannelsByName.clear();
    m_modelChannelTaken.clear();
    if (version5)
    {
        // In version 5 the limits and pivots come from blocks of their own and are then copied to
        // the properties. Version 6 goes the other way: the property list is read first and the
        // pivots and limits are taken from it.
        ReadYRyxNodeLimits(node);
        if (m_options != nullptr && m_options->GetOption(YStreamOptionsRyx::ePivots)) ReadYRyxNodePivots(node);
        // The properties that mirror pivot set 0 and the limits, as a version 6 read leaves them.
        node.UpdatePropertiesFromPivotsAndLimits();
    }
    else
    {
        ReadYRyxNodeProperties(node);
    }
    // From here on both versions share the same fields; the default-take channels are read after
    // the limits, pivots and properties have been set.
    ReadYRyxNodeAnimationSettings(node);
    ReadYRyxNodeDefaultAttributes(node);
    // The pointer was taken before the channels were read, so it is compared with the node's
    // present camera before it is used. The colour is written after the default-take channels,
    // because an earlier write could be overlaid by what their curves hold.
    if (camera != nullptr && node.GetCamera() == camera)
        if (YProperty* property = camera->GetPropertyHandler()->FindPropertyByName("BackgroundColor"))
        {
            YgeRGBVector colour{};
            colour.R = m_cameraBackground.mRed;
            colour.G = m_cameraBackground.mGreen;
            colour.B = m_cameraBackground.mBlue;
            property->SetData(&colour, 0, nullptr, nullptr);
        }
    // This needs the channels read by ReadYRyxNodeDefaultAttributes above: it copies their values
    // back into the user properties and into the node's default translation, rotation and scaling.
    if (version5) UpdatePropertiesDefaultValues(node);
    // A version 5 file holds a shape's weight in its channel alone: the property publishing writes
    // into the channels takes it first.
    if (version5) YRyxShapePropertiesFromDefaultTake(node);
    // Publishing follows all the steps that change property values, so it works on the final ones.
    PublishYRyxProperties(node);
    // The shape channels are cleaned only after the weights have been taken from the default take
    // and the properties published; cleaning earlier could remove a channel that still has to be
    // read.
    if (version5)
        if (YRyxGeometry* geometry = node.GetGeometry()) geometry->CleanShapeChannels(node.GetDefaultTakeNode());
    return true;
}

void YRyxReaderRyx::ReadYRyxNodeShading(YRyxNode& node)
{
    // The node is made visible first, so a block without "Hidden" ends visible whatever the node
    // held before. Only the word "True", in any case, hides it.
    node.SetVisibility(true);
    if (YCompareNoCase(m_file->FieldReadC("Hidden", ""), "True") == 0) node.SetVisibility(false);
    node.SetShadingMode(YRyxNode::eShadingNone);
    const char letter = m_file->FieldReadCH("Shading", 0);
    // The mode is the letter's place counted from 1, as 0 is left for no shading: 'Y' stands at
    // index 2 and gives mode 3. A letter of 0 skips the loop, and an unknown one reaches the end
    // of the string and leaves eShadingNone.
    for (int mode = 0; letter != 0 && kShadingLetters[mode] != 0; ++mode)
        if (kShadingLetters[mode] == letter) node.SetShadingMode(YRyxNode::EShadingMode(mode + 1));
}

void YRyxReaderRyx::ReadYRyxNodeCullingType(YRyxNode& node)
{
    const char* culling = m_file->FieldReadC("Culling", "");
    // The type starts at 0, so a missing or unknown word means the same as "CullingOff". The
    // comparison minds case, unlike the one for "Hidden".
    node.mCullingType = 0;
    for (int type = 0; culling && type < 3; ++type)
        if (std::strcmp(culling, kCullingWords[type]) == 0) node.mCullingType = type;
}

// The targets are only noted here by name, each with this node's address as a number; no target
// node is looked up. The node therefore has to stay at its address until the noted names are used.
void YRyxReaderRyx::ReadYRyxNodeTarget(YRyxNode& node)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(&node);
    if (m_file->FieldReadBegin("LookAtModel"))
    {
        AddName(m_targetNames, m_file->FieldReadC(), value);
        m_file->FieldReadEnd();
    }
    if (m_file->FieldReadBegin("UpVectorModel"))
    {
        AddName(m_upVectorNames, m_file->FieldReadC(), value);
        m_file->FieldReadEnd();
    }
    // Unlike the names above, the two vectors are set in every case, with 0, 0, 0 as the defaults
    // for a field that is absent.
    node.SetPostTargetRotation(ReadVector(*m_file, "PostTargetRotation", YRyxVector4(0, 0, 0, 0)));
    node.SetTargetUpVector(ReadVector(*m_file, "UpTargetRotation", YRyxVector4(0, 0, 0, 0)));
}

void YRyxReaderRyx::ReadYRyxNodeChildrenName(YRyxNode& node)
{
    if (!m_file->FieldReadBegin("Children")) return;
    // The count is taken once and runs down. A null or empty name ends the list early and drops
    // what follows it, but the break leaves only the loop, so the field is still closed.
    for (int i = m_file->FieldReadGetCount(); i > 0; --i)
    {
        const char* name = m_file->FieldReadC();
        if (name == nullptr || *name == 0) break;
        node.AddChildName(name);
    }
    m_file->FieldReadEnd();
}

// Creates the attribute the "Type" word asks for, reads its record and hangs it on the node. A
// block without "Type" is a mesh, while an unknown word gives no attribute at all. Some kinds are
// read before they are attached and others after; the latter are read only if the node then
// returns that very object.
void YRyxReaderRyx::ReadYRyxNodeAttribute(YRyxNode& node)
{
    YRyxSdkManager& manager = m_manager;
    const bool hasType = m_file->FieldReadBegin("Type");
    // The word is copied into a YString before the field is closed, so the comparisons below do
    // not lean on a pointer handed out by the file object.
    const YString type = hasType ? m_file->FieldReadC() : "";
    if (hasType) m_file->FieldReadEnd();
    auto attach = [&](YRyxNodeAttribute* attribute)
    {
        // SetNodeAttribute hands back the attribute that was there before, and it is destroyed
        // here, as nothing on the node holds it any longer.
        if (YRyxNodeAttribute* old = node.SetNodeAttribute(attribute)) manager.DestroyYRyxNodeAttribute(old);
    };
    // Stays true for each known type except the camera switcher. It is decided by the type and not
    // by whether the object could be created, so user properties are read even when creation
    // returned null.
    bool userProperties = true;
    if (!hasType)
    {
        if (YRyxMesh* mesh = manager.CreateYRyxMesh())
        {
            ReadYRyxMesh(*mesh);
            attach(mesh);
            // Takes the node and not the mesh, so it has to come after the mesh has been attached.
            RemarkMendedLayers(node);
        }
    }
    else if (type == "Null")
    {
        if (YRyxNull* null = manager.CreateYRyxNull())
        {
            ReadYRyxNull(*null);
            attach(null);
        }
    }
    else if (const int marker = type == "Marker"          ? YRyxMarker::eMarker
                                : type == "OpticalMarker" ? YRyxMarker::eOpticalMarker
                                : type == "IKEffector"    ? YRyxMarker::eIKEffector
                                : type == "FKEffector"    ? YRyxMarker::eFKEffector
                                                          : -1;
             marker >= 0)
    {
        if (YRyxMarker* created = manager.CreateYRyxMarker())
        {
            // The marker type is set before the attribute is attached and its record read, so both
            // steps meet a marker that already has its kind.
            created->SetType(YRyxMarker::EType(marker));
            attach(created);
            if (node.GetMarker() == created) ReadYRyxMarker(*created);
        }
    }
    else if (const int skeleton = type == "Root"       ? YRyxSkeleton::eRoot
                                  : type == "Limb"     ? YRyxSkeleton::eLimb
                                  : type == "LimbNode" ? YRyxSkeleton::eLimbNode
                                  : type == "Effector" ? YRyxSkeleton::eEffector
                                                       : -1;
             skeleton >= 0)
    {
        if (YRyxSkeleton* created = manager.CreateYRyxSkeleton())
        {
            created->SetSkeletonType(YRyxSkeleton::ESkeletonType(skeleton));
            ReadYRyxSkeleton(*created);
            attach(created);
        }
    }
    else if (type == "Nurb")
    {
        if (YRyxNurb* nurb = manager.CreateYRyxNurb())
        {
            ReadYRyxNurb(*nurb);
            attach(nurb);
        }
    }
    else if (type == "Patch")
    {
        if (YRyxPatch* patch = manager.CreateYRyxPatch())
        {
            ReadYRyxPatch(*patch);
            attach(patch);
        }
    }
    else if (type == "Light")
    {
        if (YRyxLight* light = manager.CreateYRyxLight())
        {
            attach(light);
            // The light is read while it hangs on the node. The check skips the record when the
            // node did not take the light, so the read does not run on an object the node does not
            // hold.
            if (node.GetLight() == light) ReadYRyxLight(*light);
        }
    }
    else if (type == "Camera")
    {
        if (YRyxCamera* camera = manager.CreateYRyxCamera())
        {
            ReadYRyxCamera(*camera);
            // The colour is kept at this point because it is still the record's own: the
            // default-take channels have not been read yet. ReadYRyxNode puts it back into the
            // "BackgroundColor" property afterwards.
            m_cameraBackground = camera->GetBackgroundColor();
            attach(camera);
        }
    }
    else if (type == "CameraSwitcher")
    {
        userProperties = false;
        if (YRyxCameraSwitcher* switcher = manager.CreateYRyxCameraSwitcher())
        {
            attach(switcher);
            if (node.GetCameraSwitcher() == switcher) ReadYRyxCameraSwitcher(*switcher);
        }
    }
    else if (type == "Optical")
    {
        // This kind has no record to read here; attaching the object is all there is to do.
        if (YRyxOpticalReference* optical = manager.CreateYRyxOpticalReference()) attach(optical);
    }
    else
    {
        userProperties = false;
    }
    // User properties stand in records of their own in version 5 only; for version 6 they come
    // with the property list in ReadYRyxNodeProperties.
    if (userProperties && m_file->IsBeforeVersion6()) ReadUserProperties(node);
}

// Reads the limits channel by channel through YRyxLimitsUtilities and then clears single axis
// flags directly on the node's limits. The enable flags are read first, since they decide whether
// a huge bound counts as no bound.
void YRyxReaderRyx::ReadYRyxNodeLimits(YRyxNode& node)
{
    YRyxReadFieldBlock(*m_file, "Limits",
                       [&]
                       {
                           using Type = YRyxLimitsUtilities::ELimitType;
                           // The index of a letter is also cast to the limit type and picks the
                           // member of the node limits further down, so 0, 1 and 2 must stay
                           // translation, rotation and scaling in all three places.
                           static constexpr char kChannels[] = "TRS";
                           YRyxLimitsUtilities limits(node.GetLimits());
                           IRyxObject& file = *m_file;
                           auto name = [](char channel, const std::string& rest)
                           { return std::string(1, channel) + rest; };
                           // A missing "Auto" field counts as on, whereas a missing "Enable" field
                           // counts as off.
                           for (int c = 0; c < 3; ++c)
                               limits.SetAuto(Type(c), file.FieldReadI(name(kChannels[c], "Auto").c_str(), 1) != 0);
                           bool enabled[3];
                           for (int c = 0; c < 3; ++c)
                           {
                               enabled[c] = file.FieldReadI(name(kChannels[c], "Enable").c_str(), 0) != 0;
                               limits.SetEnable(Type(c), enabled[c]);
                           }
                           YRyxNodeLimits* nodeLimits = node.GetLimits();
                           // The words are at once part of the field names and the choice of
                           // getter and setter, so they must match the comparisons below letter
                           // for letter.
                           for (const char* kind : {"Default", "Min", "Max"})
                               for (int c = 0; c < 3; ++c)
                               {
                                   const double neutral = c == 2 ? 1.0 : 0.0;
                                   const YString which(kind);
                                   // W as the node has it: the block holds X, Y and Z.
                                   const YRyxVector4 current = which == "Default" ? limits.GetDefault(Type(c))
                                                               : which == "Min"   ? limits.GetMin(Type(c))
                                                                                  : limits.GetMax(Type(c));
                                   YRyxVector4 value(neutral, neutral, neutral, current[3]);
                                   // An enabled channel's axis with a bound no value passes is free.
                                   bool free[3] = {false, false, false};
                                   for (int axis = 0; axis < 3; ++axis)
                                   {
                                       // The field name is channel, axis and kind in that order: c
                                       // = 1, axis = 2 and "Min" give "RZMin". The joined string
                                       // lives until the end of the statement, so its c_str()
                                       // holds for the call.
                                       value[axis] = file.FieldReadD(
                                           (name(kChannels[c], std::string(1, "XYZ"[axis])) + kind).c_str(), neutral);
                                       // Only the outward side counts: a minimum at or below
                                       // -kUnboundedLimit or a maximum at or above it. If T is
                                       // enabled and "TXMin" is -kUnboundedLimit, free[0] is set,
                                       // the value becomes 0 and mMinActive[0] is cleared below.
                                       // On a channel that is not enabled the number is stored as
                                       // read.
                                       free[axis] = enabled[c] && ((which == "Min" && value[axis] <= -kUnboundedLimit) ||
                                                                   (which == "Max" && value[axis] >= kUnboundedLimit));
                                       if (free[axis]) value[axis] = neutral;
                                   }
                                   if (which == "Default")
                                   {
                                       // A default has no active flags, so the rest of the pass,
                                       // which deals with bounds, is skipped.
                                       limits.SetDefault(Type(c), value);
                                       continue;
                                   }
                                   if (which == "Min")
                                       limits.SetMin(Type(c), value);
                                   else
                                       limits.SetMax(Type(c), value);
                                   // The flags are reached directly because the utilities object
                                   // is used here for whole channels. Nodes without limits give a
                                   // null pointer, which the loop below tests before each axis.
                                   YRyxLimits* channel = nodeLimits == nullptr ? nullptr
                                                         : c == 0              ? &nodeLimits->mTranslationLimits
                                                         : c == 1              ? &nodeLimits->mRotationLimits
                                                                               : &nodeLimits->mScalingLimits;
                                   bool* flags = channel == nullptr ? nullptr
                                                 : which == "Min"   ? channel->mMinActive
                                                                    : channel->mMaxActive;
                                   // Flags are only cleared here, not set, and this comes after
                                   // SetEnable and SetMin or SetMax, so the freed axis stays free
                                   // whatever those calls did to it.
                                   for (int axis = 0; flags != nullptr && axis < 3; ++axis)
                                       if (free[axis]) flags[axis] = false;
                               }
                           limits.SetRotationType(YRyxLimitsUtilities::ERotationType(file.FieldReadI("RType", 1)));
                           limits.SetRotationClampType(
                               YRyxLimitsUtilities::ERotationClampType(file.FieldReadI("RClampType", 0)));
                           // The axis is given as three fields, so its fourth component is taken
                           // over from the present axis, as with the bounds above.
                           limits.SetRotationAxis(YRyxVector4(file.FieldReadD("RXAxis", 0), file.FieldReadD("RYAxis", 0),
                                                              file.FieldReadD("RZAxis", 0),
                                                              limits.GetRotationAxis()[3]));
                           limits.SetAxisLength(file.FieldReadD("AxisLen", 1));
                       });
}

// Fills the two pivot sets from the "Pivots" block. Each value starts as what the set already
// holds and is replaced only by a field that is present, so a partial block leaves the other
// settings as they were. ReadYRyxNode calls this only when the options ask for pivots.
void YRyxReaderRyx::ReadYRyxNodePivots(YRyxNode& node)
{
    YRyxReadFieldBlock(*m_file, "Pivots",
                       [&]
                       {
                           // The number is read and dropped; no choice below depends on it.
                           m_file->FieldReadI("Version", 100);
                           // "Package" fills the source set and "File" the destination set. The
                           // inner lambda takes its own copy of the set, as a structured binding
                           // is not a plain variable that every language level lets a lambda
                           // capture.
                           for (const auto& [field, set] : {std::pair{"Package", YRyxNode::eSourceSet},
                                                            std::pair{"File", YRyxNode::eDestinationSet}})
                               YRyxReadFieldBlock(
                                   *m_file, field,
                                   [&, set = set]
                                   {
                                       IRyxObject& file = *m_file;
                                       // Only a present field changes the state: nonzero makes the
                                       // set active, 0 makes it reference, and absence keeps the
                                       // state it had.
                                       if (file.FieldGetInstanceCount("PivotEnabled") > 0)
                                           node.SetPivotState(set, file.FieldReadI("PivotEnabled", 0) != 0
                                                                       ? YRyxNode::ePivotActive
                                                                       : YRyxNode::ePivotReference);
                                       // The field called "TranslationOffset" is stored as the
                                       // set's rotation offset; the two names differ between the
                                       // file and the node.
                                       YRyxVector4 value = node.GetRotationOffset(set);
                                       ReadVectorIfPresent(file, "TranslationOffset", value);
                                       node.SetRotationOffset(set, value);
                                       value = node.GetRotationPivot(set);
                                       ReadVectorIfPresent(file, "RotationPivot", value);
                                       node.SetRotationPivot(set, value);
                                       // Rotations the set gives are the node's own, not a
                                       // space that serves the rotation limits only.
                                       if (set == YRyxNode::eSourceSet &&
                                           (file.FieldGetInstanceCount("PreRotation") > 0 ||
                                            file.FieldGetInstanceCount("PostRotation") > 0))
                                           node.SetUseRotationSpaceForLimitOnly(set, false);
                                       value = node.GetPreRotation(set);
                                       ReadVectorIfPresent(file, "PreRotation", value);
                                       node.SetPreRotation(set, value);
                                       value = node.GetPostRotation(set);
                                       ReadVectorIfPresent(file, "PostRotation", value);
                                       node.SetPostRotation(set, value);
                                       value = node.GetScalingPivot(set);
                                       ReadVectorIfPresent(file, "ScalingPivot", value);
                                       node.SetScalingPivot(set, value);
                                   });
                       });
}

void YRyxReaderRyx::ReadYRyxNodeProperties(YRyxNode& node)
{
    YArrayTemplate<YProperty*> properties;
    // The node's existing properties are gathered first and passed along with the handler, so the
    // list read has both to work with. The two calls after it carry the values on to the default
    // take and to the pivots and limits, and so must follow it.
    node.FillPropertyList(&properties);
    m_file->FieldReadPropertiesList(properties, node.GetPropertyHandler());
    node.UpdateDefaultTakeFromProperties();
    node.UpdatePivotsAndLimitsFromProperties();
}

void YRyxReaderRyx::ReadYRyxNodeAnimationSettings(YRyxNode& node)
{
    // Without these fields a node is multi-layer and has multi-take mode 0.
    node.SetMultiLayer(m_file->FieldReadI("MultiLayer", 1) != 0);
    node.SetMultiTakeMode(YRyxNode::EMultiTakeMode(m_file->FieldReadI("MultiTake", 0)));
}

// Two ways lead to the same values: the node keeps them without building a curve tree, or they are
// read into the tree. The first returns true when it has done the whole job, and only otherwise is
// the tree asked for.
void YRyxReaderRyx::ReadYRyxNodeDefaultAttributes(YRyxNode& node)
{
    // An unbuilt default take takes the values it keeps, unless a block needs the tree.
    if (node.ReadDeferredDefaultChannels(*m_file)) return;
    YRyxTakeNode* take = node.GetDefaultTakeNode();
    YFCurveNode* root = take != nullptr ? take->GetYFCurveNode() : nullptr;
    if (root == nullptr) return;
    YFCurveNodeCreateAll(m_file, root, true, true, false);
}

// Turns each "UserProperty" record into a property of the node. The records are taken in file
// order, which matters, because UserPropertyName hands out channels of like name one after the
// other.
void YRyxReaderRyx::ReadUserProperties(YRyxNode& node)
{
    const int count = m_file->FieldGetInstanceCount("UserProperty");
    for (int i = 0; i < count; ++i)
        YRyxReadFieldBlock(
            *m_file, "UserProperty",
            [&]
            {
                IRyxObject& file = *m_file;
                const YString bare = file.FieldReadC("Name", "UserProp");
                const YString type = file.FieldReadC("Type", "");
                const YString label = file.FieldReadC("Label", "");
                // Asking for the name also uses up the channel it comes from, so this must run
                // exactly once for each record.
                const YString name = UserPropertyName(node, bare, type);
                YRyxUserProperty* property = m_manager.CreateYRyxUserProperty(name, type, label);
                // Leaves only the lambda for this record; the loop goes on with the next one.
                if (property == nullptr) return;
                property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
                node.AddProperty(property);
                double values[3] = {};
                const double zeros[3] = {};
                switch (property->GetPropertyType())
                {
                case YRyxUserProperty::eBool:
                    property->SetDefaultValue(file.FieldReadI("Value", 0) != 0);
                    break;
                case YRyxUserProperty::eReal:
                    property->SetDefaultValue(file.FieldReadD("Value", 0.0));
                    break;
                case YRyxUserProperty::eInteger:
                    property->SetDefaultValue(int(file.FieldReadI("Value", 0)));
                    break;
                case YRyxUserProperty::eColor:
                    // When the read reports failure the property keeps the default value it was
                    // created with, where the single-number types above would be set to 0. The
                    // file gives no alpha, so it is 1.
                    if (file.FieldReadDn("Value", values, zeros, 3))
                        property->SetDefaultValue(YRyxColor(values[0], values[1], values[2], 1.0));
                    break;
                case YRyxUserProperty::eVector:
                    if (file.FieldReadDn("Value", values, zeros, 3))
                        property->SetDefaultValue(values[0], values[1], values[2]);
                    break;
                default:
                    break;
                }
                // Without "Min" and "Max" the range runs from minus to plus infinity, which shuts
                // out no number.
                property->SetLimits(file.FieldReadD("Min", -std::numeric_limits<double>::infinity()),
                                    file.FieldReadD("Max", std::numeric_limits<double>::infinity()));
            });
}

// Lists the names of the Model's channels in file order and files each under its whole name and,
// where it has a type suffix, under the bare name too. User property records hold the bare name,
// so this is how UserPropertyName gets from one to the other.
void YRyxReaderRyx::ListModelChannels()
{
    m_modelChannels.clear();
    m_modelChannelsByName.clear();
    const int count = m_file->FieldGetInstanceCount("Channel");
    for (int i = 0; i < count; ++i)
    {
        const char* name = m_file->FieldReadBegin("Channel", i) && m_file->FieldReadGetRemain() > 0
                               ? m_file->FieldReadC()
                               : nullptr;
        // A channel without a name is left out, so an index counts the listed names and can be
        // smaller than the channel's place in the file.
        if (name == nullptr) continue;
        const size_t index = m_modelChannels.size();
        m_modelChannels.emplace_back(name);
        // The reference points into the vector and holds only until the next name is added, which
        // happens in the next pass, after its last use.
        const std::string& whole = m_modelChannels.back();
        m_modelChannelsByName[whole].indices.push_back(index);
        // a suffix alone is no name with a suffix
        const std::string bare = RyxWithoutUserTypeSuffix(whole);
        // The sizes differ only if a suffix was removed; without that test a name with no suffix
        // would be filed twice under the same key.
        if (!bare.empty() && bare.size() != whole.size()) m_modelChannelsByName[bare].indices.push_back(index);
    }
    // One flag for each listed name, set only after the list is complete so that the sizes match.
    m_modelChannelTaken.assign(m_modelChannels.size(), false);
    // Left to be read from its first instance, where the block just entered had it.
    if (count > 0) m_file->FieldReadBegin("Channel", 0);
}

// Gives the record the full name of the next free channel listed under its name, so that property
// and channel can be found by the same name. Two records "Gain" with two channels filed under
// "Gain" get the first and the second channel in turn. With no channel left, the name is built
// from the type.
YString YRyxReaderRyx::UserPropertyName(YRyxNode& node, const YString& name, const YString& type)
{
    const auto listed = m_modelChannelsByName.find(name.ToChars());
    if (listed != m_modelChannelsByName.end())
        for (ModelChannels& channels = listed->second; channels.next < channels.indices.size();)
        {
            // The position is moved on in the map's own entry, which is held by reference, so the
            // next record of this name carries on behind this one.
            const size_t index = channels.indices[channels.next++];
            // A channel can be filed under two names, each with its own position; the shared flag
            // keeps it from being given out a second time through the other name.
            if (m_modelChannelTaken[index]) continue;
            m_modelChannelTaken[index] = true;
            // A channel of a property the node has of its own is that property's.
            const char* channel = m_modelChannels[index].c_str();
            YRyxPropertyHandler* handler = node.GetPropertyHandler();
            // The channel stays marked as taken here, so it is not offered to a later record
            // either.
            if (handler != nullptr && handler->FindPropertyByName(channel) != nullptr) continue;
            return YString(channel);
        }
    // No channel: the name as the suffix rule makes it, with the type's suffix unless a vector.
    if (type.CompareNoCase("Vector") == 0) return name;
    // A record "Gain" of type "double" without a channel becomes "Gain (double)".
    return name + YString(" (") + type + ")";
}

// Copies the values of the current take's channels into the user properties, and then T, R and S
// into the node's defaults. For the default take it asks the kept values first and builds the tree
// only when they have no answer, so a simple node gets through without a tree.
void YRyxReaderRyx::UpdatePropertiesDefaultValues(YRyxNode& node)
{
    YRyxTakeNode* take = node.GetCurrentTakeNode();
    if (take == nullptr) return;
    // An unbuilt default take answers from the values it keeps; the tree is built for the first
    // channel they do not hold.
    const bool isDefault = take == node.GetDefaultTakeNode();
    YFCurveNode* root = isDefault ? nullptr : take->GetYFCurveNode();
    if (!isDefault && root == nullptr) return;
    // Fetches the tree on first use and remembers it in root, so later calls return the same one.
    // Callers must test the result, and may use root itself once it is not null.
    auto tree = [&] { return root != nullptr ? root : (root = take->GetYFCurveNode()); };
    for (int i = 0; i < node.GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node.GetProperty(i);
        if (property == nullptr) continue;
        double values[3] = {};
        // A negative count means the kept values cannot answer and sends the search to the tree; 0
        // is an answer, namely no value. For a take other than the default, -1 forces the tree at
        // once.
        int count = isDefault ? node.GetKeptDefaultChannelValues(property->GetName(), values) : -1;
        if (count < 0)
        {
            if (tree() == nullptr) return;
            count = ChannelValues(root->FindRecursive(property->GetName()), 0.0, values);
        }
        if (count == 3)
        {
            property->SetDefaultValue(values[0], values[1], values[2]);
            continue;
        }
        // Without a value the property keeps the default its record gave it.
        if (count == 0) continue;
        const double value = values[0];
        switch (property->GetPropertyType())
        {
        case YRyxUserProperty::eBool:
            property->SetDefaultValue(value != 0.0);
            break;
        case YRyxUserProperty::eInteger:
            // The conversion cuts off the fraction: 2.7 becomes 2 and -2.7 becomes -2.
            property->SetDefaultValue(int(value));
            break;
        default:
            property->SetDefaultValue(value);
            break;
        }
    }
    YRyxPropertyHandler* handler = node.GetPropertyHandler();
    if (handler == nullptr) return;
    // Kept values hold "Transform" with T, R and S, what the search below finds in a built tree.
    YFCurveNode* transform = nullptr;
    double kept[3] = {};
    // "T" is asked as a probe. If it is kept with three values, transform stays null, which tells
    // the lambda below to use the kept values; otherwise "Transform" must be found in the tree, or
    // the node's defaults stay as they are.
    if (!isDefault || node.GetKeptDefaultChannelValues("T", kept) != 3)
    {
        transform = tree() != nullptr ? root->FindRecursive("Transform") : nullptr;
        if (transform == nullptr) return;
    }
    auto vector = [&](const char* name, double fallback, YRyxVector4& out)
    {
        double values[3] = {};
        int count = transform == nullptr ? node.GetKeptDefaultChannelValues(name, values) : -1;
        if (count < 0)
        {
            // Built meanwhile by a call-out.
            if (transform == nullptr && tree() != nullptr) transform = root->FindRecursive("Transform");
            count = transform != nullptr ? ChannelValues(transform->FindRecursive(name), fallback, values) : 0;
        }
        // Only a full vector counts. For any other number of values out is not touched and the
        // false result keeps the caller from setting the node's default.
        if (count != 3) return false;
        out = YRyxVector4(values[0], values[1], values[2], 0.0);
        return true;
    };
    YRyxVector4 value;
    // The property is tested first, so a channel is looked up only where the node has the matching
    // property. The fallback fills a member without a curve: 0 for translation and rotation, but 1
    // for scaling, where 0 would flatten the node.
    if (handler->FindPropertyByName("Lcl Translation") != nullptr && vector("T", 0.0, value)) node.SetDefaultT(value);
    if (handler->FindPropertyByName("Lcl Rotation") != nullptr && vector("R", 0.0, value)) node.SetDefaultR(value);
    if (handler->FindPropertyByName("Lcl Scaling") != nullptr && vector("S", 1.0, value)) node.SetDefaultS(value);
}

bool YRyxReaderRyx::ReadYRyxGenericNode(YRyxGenericNode& genericNode)
{
    m_file->FieldReadI("Version", 100);
    // The list is passed empty, unlike in ReadYRyxNodeProperties, so the handler is all the read
    // has to find the object's properties by.
    YArrayTemplate<YProperty*> properties;
    m_file->FieldReadPropertiesList(properties, genericNode.GetPropertyHandler());
    PublishYRyxProperties(genericNode);
    return true;
}

bool YRyxReaderRyx::ReadYRyxNull(YRyxNull& null)
{
    YRyxReadFieldBlock(*m_file, "Properties",
                       [&]
                       {
                           // The size is set only from a present field, so the 0.0 does not
                           // replace the size of a null whose block lacks it.
                           if (m_file->FieldGetInstanceCount("Size") > 0) null.SetSize(m_file->FieldReadD("Size", 0.0));
                       });
    return true;
}

} // namespace ryxsdk_600

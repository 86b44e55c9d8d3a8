// The import's geometry pass: a host node for every SDK node not bound yet, parents first, in the
// node's namespace, by the kind of its attribute; the skeleton, null and joint creators; and the
// dynamic attributes made for user properties.
#include "plugin/ryxsornimport.h"

#include "foundation/yhelpers.h"
#include "geometry/yryxgeometryconverter.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornimportgeometry.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/ryxsornwalk.h"
#include "plugin/sornutility.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxskeleton.h"
#include "sornapi/hattribute.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hglobal.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

using namespace ryxsdk_600;

namespace
{
bool EndsWith(const std::string& text, const char* end)
{
    const std::string tail = end;
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The node's namespace made current (added first when the node starts it and the host lacks it).
void EnterNameSpace(RyxSornNode* node)
{
    const std::string nameSpace = node->mNameSpace.ToChars();
    if (nameSpace.empty())
    {
        SornRunCommand("namespace -set " + SornQuote(":"));
        return;
    }
    HStringArray existing;
    SornRunCommand("namespaceInfo -lon", existing);
    std::unordered_set<std::string> names;
    for (unsigned i = 0; i < existing.length(); ++i)
        names.insert(existing[i].str());
    // every level of a nested namespace that the host lacks, outer first, named from the root: the
    // current namespace may be any other (and a node that does not start its namespace may still be
    // the first one made in it)
    for (std::size_t colon = nameSpace.find(':');; colon = nameSpace.find(':', colon + 1))
    {
        const std::string level = nameSpace.substr(0, colon);
        if (!names.count(level)) SornRunCommand("namespace -add " + SornQuote(":" + level));
        if (colon == std::string::npos) break;
    }
    HStringArray current;
    SornRunCommand("namespaceInfo -currentNamespace", current);
    if (SornFirstResult(current) != nameSpace)
    {
        SornRunCommand("namespace -set " + SornQuote(":"));
        SornRunCommand("namespace -set " + SornQuote(nameSpace));
    }
}

// An attribute name the host takes: every character but a letter, digit or "_" made "_", a leading
// digit after a "_", and an empty name "_".
void ReplaceBlanks(std::string& text)
{
    for (char& c : text)
        if (!YAsciiIsAlnum(c) && c != '_') c = '_';
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) text.insert(0, "_");
}
} // namespace

void RyxSornImport::ImportGeometry()
{
    // the pass makes host nodes only: the SDK tree, which the camera-group test reads, stays as it is
    mCameraGroupsInPass.clear();
    if (RyxSornUserParams::Instance()->GetImportType() != YRyxUserParams::kExclusiveMerge)
    {
        // The set's nodes in the file's own order, parents before children and siblings as the file
        // lists them: a host node is added after its siblings, so that order is the one the scene
        // was in (the set's, by name, would sort them). Taken first: creation changes the tree.
        std::unordered_set<YRyxNode*> inSet;
        inSet.reserve(std::size_t(m_nodeSet.GetCount()));
        for (int i = 0; i < m_nodeSet.GetCount(); ++i)
            inSet.insert(reinterpret_cast<YRyxNode*>(m_nodeSet.GetFromIndex(i)));
        std::vector<RyxSornNode*> nodes;
        nodes.reserve(inSet.size());
        RyxSornWalkSubtree(m_root,
                           [&](YRyxNode* at)
                           {
                               if (inSet.erase(at)) nodes.push_back(static_cast<RyxSornNode*>(at));
                               return true;
                           });
        // a node of the set outside the root's tree comes last, in the set's order
        for (int i = 0; i < m_nodeSet.GetCount(); ++i)
            if (auto* node = reinterpret_cast<RyxSornNode*>(m_nodeSet.GetFromIndex(i)); inSet.erase(node))
                nodes.push_back(node);
        for (RyxSornNode* node : nodes)
        {
            if (!node) continue;
            RyxSornProgressMeter::Activate(node->GetNameWithoutNameSpacePrefix().ToChars());
            ImportGeometry(node);
        }
    }
    SornRunCommand("namespace -set " + SornQuote(":"));
    mCameraGroupsInPass.clear();
}

void RyxSornImport::ImportGeometry(RyxSornNode* node)
{
    if (!node || node->GetDagPath()) return;
    // The unbound ancestors first, the top one first (a loop: a deep hierarchy needs no deep stack).
    std::vector<RyxSornNode*> chain = {node};
    for (auto* up = static_cast<RyxSornNode*>(node->GetParent()); up && !up->GetDagPath();
         up = static_cast<RyxSornNode*>(up->GetParent()))
        chain.push_back(up);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        RyxSornNode* current = *it;
        if (current->GetDagPath()) continue;
        EnterNameSpace(current);
        // A helper root the import base left out stands for nothing: its children go to the world.
        if (IsExcludedRyxRoot(current) || IsLeftOutHelperRoot(current)) continue;
        YRyxNodeAttribute* attribute = current->GetNodeAttribute();
        // the kinds that make a node of their own; any other (or none) may be a camera group
        bool ownKind = false;
        switch (attribute ? static_cast<int>(attribute->GetAttributeType()) : -1)
        {
        case YRyxNodeAttribute::eSkeleton:
        case YRyxNodeAttribute::eMesh:
        case YRyxNodeAttribute::eNurbs:
        case YRyxNodeAttribute::ePatch:
        case YRyxNodeAttribute::eCamera:
        case YRyxNodeAttribute::eLight:
            ownKind = true;
            break;
        case -1:
            ownKind = IsSkeletonNode(current->GetParent());
            break;
        default:
            break;
        }
        if (YRyxNode* groupCamera = ownKind ? nullptr : CameraOfGroupInPass(current))
        {
            // A camera group is made by its camera's creation, with the aim and up helpers that its
            // other children stand for: the camera first, whatever the order the nodes come in.
            if (auto* camera = static_cast<RyxSornNode*>(groupCamera); camera != node && !camera->GetDagPath())
                ImportGeometry(camera);
            continue;
        }
        if (!attribute)
        {
            if (IsSkeletonNode(current->GetParent()))
                CreateSkeletonGeometry(current, YRyxSkeleton::eEffector);
            else
                CreateNullGeometry(current);
            continue;
        }
        switch (attribute->GetAttributeType())
        {
        case YRyxNodeAttribute::eSkeleton:
            CreateSkeletonGeometry(current, -1);
            break;
        case YRyxNodeAttribute::eMesh:
            CreateMeshGeometry(current);
            break;
        case YRyxNodeAttribute::eNurbs:
            CreateNurbGeometry(current);
            break;
        case YRyxNodeAttribute::ePatch:
            if (YRyxGeometryConverter* converter = m_manager.CreateYRyxGeometryConverter())
            {
                const bool converted = converter->ConvertPatchToNurbInPlace(current);
                // a patch of no NURBS form (cardinal or quadratic Bezier) comes in as its triangles
                const bool triangulated = !converted && converter->TriangulateInPlace(current);
                m_manager.DestroyYRyxGeometryConverter(converter);
                const std::string what = "Patch \"" + std::string(current->GetNameWithoutNameSpacePrefix().ToChars()) + "\"";
                if (converted)
                    CreateNurbGeometry(current);
                else if (triangulated)
                {
                    CreateMeshGeometry(current);
                    NoteHostFailure(what, "its basis has no NURBS form: it comes in as a triangle mesh");
                }
                else
                {
                    CreateNullGeometry(current);
                    NoteHostFailure(what, "its basis has no NURBS form and it gives no triangles: only its node comes in");
                }
            }
            break;
        case YRyxNodeAttribute::eCamera:
            CreateCameraGeometry(current);
            break;
        case YRyxNodeAttribute::eLight:
            CreateLightGeometry(current);
            break;
        default:
            CreateNullGeometry(current);
            break;
        }
    }
}

YRyxNode* RyxSornImport::CameraOfGroup(YRyxNode* node)
{
    for (int i = 0; node && i < node->GetChildCount(false); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        const YRyxNodeAttribute* attribute = child->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eCamera && child->GetTarget())
            return child;
    }
    return nullptr;
}

YRyxNode* RyxSornImport::CameraOfGroupInPass(YRyxNode* node)
{
    const auto [at, made] = mCameraGroupsInPass.try_emplace(node, nullptr);
    if (made && IsCameraGroupNode(node)) at->second = CameraOfGroup(node);
    return at->second;
}

bool RyxSornImport::IsCameraGroupNode(YRyxNode* node)
{
    // the scene's root stands for the world, never for a camera's group
    if (!node || !node->GetParent()) return false;
    // only a camera with a look-at target makes a group: without one the node is a node of its own
    YRyxNode* camera = CameraOfGroup(node);
    if (!camera) return false;
    // by any name: the camera's target is the camera's sibling
    const YRyxNodeAttribute* own = node->GetNodeAttribute();
    const YRyxNode* target = camera->GetTarget();
    if ((!own || own->GetAttributeType() == YRyxNodeAttribute::eNull) && target != camera &&
        target->GetParent() == node)
        return true;
    const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
    if (!EndsWith(name, "_group")) return false;
    const std::string base = name.substr(0, name.size() - 6);
    int members = 0;
    bool aim = false;
    for (int i = 0; i < node->GetChildCount(false); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        const std::string childName = child->GetNameWithoutNameSpacePrefix().ToChars();
        const YRyxNodeAttribute* attribute = child->GetNodeAttribute();
        if (attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eCamera &&
            childName.compare(0, base.size(), base) == 0)
            ++members;
        if (EndsWith(childName, "_aim"))
        {
            ++members;
            aim = true;
        }
        if (EndsWith(childName, "_up")) ++members;
    }
    return members >= 2 && aim;
}

void RyxSornImport::CreateSkeletonGeometry(RyxSornNode* node, int type)
{
    if (!node) return;
    if (type == -1)
    {
        const YRyxSkeleton* skeleton = node->GetSkeleton();
        type = skeleton ? skeleton->GetSkeletonType() : YRyxSkeleton::eRoot;
    }
    int id = 0;
    switch (type)
    {
    case YRyxSkeleton::eRoot:
    {
        // A joint only when it has a limb below it; the last such child is found first.
        bool limbs = false;
        for (int i = node->GetChildCount(false); i-- > 0 && !limbs;)
        {
            const YRyxSkeleton* child = node->GetChild(i)->GetSkeleton();
            limbs = child && (child->GetSkeletonType() == YRyxSkeleton::eLimb ||
                              child->GetSkeletonType() == YRyxSkeleton::eLimbNode);
        }
        if (limbs)
            CreateJointGeometry(node);
        else
            CreateNullGeometry(node);
        id = 2;
        break;
    }
    case YRyxSkeleton::eLimb:
        CreateJointGeometry(node);
        id = 4;
        break;
    case YRyxSkeleton::eLimbNode:
        CreateJointGeometry(node);
        id = 5;
        break;
    case YRyxSkeleton::eEffector:
        CreateJointGeometry(node);
        id = 3;
        break;
    default:
        CreateJointGeometry(node);
        break;
    }
    if (id && node->GetDagPath()) VSSetVantoryID(node->GetDagPath()->node(), id);
}

HObject RyxSornImport::CreateNullGeometry(RyxSornNode* node)
{
    // the scene's root (the one node without a parent) stands for the world; a node the user named
    // "RootNode" is a node like any other
    if (!node || !node->GetParent()) return HObject();
    HStatus status;
    HFnTransform transform;
    const HObject made = transform.create(RyxSornHostParentOf(node), &status);
    DebugCheckStatus(status, "Cannot create Null");
    if (made.isNull()) return HObject();
    RyxSornNameAndBind(node, made);
    AddUserProperties(transform, node);
    HFnDagNode locator;
    return locator.create("locator", made);
}

void RyxSornImport::CreateJointGeometry(RyxSornNode* node)
{
    if (!node) return;
    HStatus status;
    HFnIkJoint joint;
    const HObject made = joint.create(RyxSornHostParentOf(node), &status);
    DebugCheckStatus(status, "Cannot create Ik joint");
    if (made.isNull()) return;
    RyxSornNameAndBind(node, made);
    AddUserProperties(joint, node);
}

// ---- user-property attributes ----

void RyxSornImport::AddUserProperties(HFnTransform& transform, RyxSornNode* node)
{
    if (!node || !node->GetNodeAttribute()) return;
    for (int i = 0; i < node->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node->GetProperty(i);
        if (property && property->GetFlag(YRyxUserProperty::eUser)) AddUserProperty(property, transform, node);
    }
}

void RyxSornImport::AddUserProperty(YRyxUserProperty* property, HFnTransform& transform, RyxSornNode* node)
{
    if (!property) return;
    const YRyxUserProperty::EUserPropertyType type = property->GetPropertyType();
    HFnNumericData::Type numeric = HFnNumericData::kDouble;
    bool limits = false;
    switch (type)
    {
    case YRyxUserProperty::eBool:
        numeric = HFnNumericData::kBoolean;
        break;
    case YRyxUserProperty::eReal:
        limits = true;
        break;
    case YRyxUserProperty::eInteger:
        numeric = HFnNumericData::kInt;
        limits = true;
        break;
    case YRyxUserProperty::eVector:
        numeric = HFnNumericData::k3Double;
        break;
    default:
        break;
    }
    const std::string label = property->GetLabel(true).ToChars();
    std::string name = label;
    ReplaceBlanks(name);
    // Every failed attempt counts against the ten names, whatever the reason, so that a creation
    // the host keeps refusing ends too.
    bool added = false;
    for (int attempt = 0; attempt < 10 && !added;)
    {
        HStatus status;
        HFnNumericAttribute attributeFn;
        const HObject attribute = type == YRyxUserProperty::eColor
                                      ? attributeFn.createColor(name.c_str(), name.c_str(), &status)
                                      : attributeFn.create(name.c_str(), name.c_str(), numeric, 0.0, &status);
        if (status)
        {
            attributeFn.setHidden(false);
            attributeFn.setKeyable(true);
            attributeFn.setInternal(true);
            if (limits)
            {
                const double minimum = property->GetMinLimit();
                const double maximum = property->GetMaxLimit();
                if (minimum > -std::numeric_limits<double>::infinity()) attributeFn.setSoftMin(minimum);
                if (maximum < std::numeric_limits<double>::infinity()) attributeFn.setSoftMax(maximum);
            }
            status = transform.addAttribute(attribute, HFnDependencyNode::kLocalDynamicAttr);
            added = bool(status);
        }
        if (added) break;
        if (!attribute.isNull()) HGlobal::deleteNode(attribute);
        ++attempt;
        name = label + std::to_string(attempt);
        ReplaceBlanks(name);
    }
    if (!added)
    {
        NoteHostFailure("User attribute \"" + label + "\" of \"" + transform.name().str() + "\"",
                        "the host took none of the names tried");
        return;
    }
    LogRenamed("User attribute", label, name);
    if (!node) return;
    RyxSornSetAddName(node->mUserPropertyAttributeNames, label.c_str(), name.c_str());
}

// The node's copy: one node's settings, attribute, pivots, limits and takes into another.
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxnull.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{

using Pivot = YRyxNodeProperties::YRyxPivot;

// The vectors of a pivot set that a copy takes: all of them, with the rotation order, the limit-only
// flag and the pivot state, since each of them places the node or its geometry.
YRyxVector4 Pivot::*const kCopiedPivotVectors[] = {
    &Pivot::mRotationOffset,       &Pivot::mRotationPivot,    &Pivot::mRotationPivotUpdateOffset,
    &Pivot::mPreRotation,          &Pivot::mPostRotation,     &Pivot::mScalingOffset,
    &Pivot::mScalingPivot,         &Pivot::mScalingPivotUpdateOffset, &Pivot::mGeometricTranslation,
    &Pivot::mGeometricRotation,    &Pivot::mGeometricScaling,
};

// An attribute kind that a copy carries over: how the manager makes one and how one is assigned.
struct CopiedKind
{
    YRyxNodeAttribute::EAttributeType type;
    YRyxNodeAttribute* (*create)(YRyxSdkManager& manager);
    void (*assign)(YRyxNodeAttribute& to, const YRyxNodeAttribute& from);
};

template <class T, T* (YRyxSdkManager::*Create)()> YRyxNodeAttribute* CreateKind(YRyxSdkManager& manager)
{
    return (manager.*Create)();
}

template <class T> void AssignKind(YRyxNodeAttribute& to, const YRyxNodeAttribute& from)
{
    static_cast<T&>(to) = static_cast<const T&>(from);
}

#define YRYX_COPIED_KIND(Type, Class) {YRyxNodeAttribute::Type, &CreateKind<Class, &YRyxSdkManager::Create##Class>, &AssignKind<Class>}
// Shapes are not carried over: the copy loses its attribute. A switcher is made like the others when
// the node has none (used as a switcher, another kind would be written through the wrong type).
const CopiedKind kCopiedKinds[] = {
    YRYX_COPIED_KIND(eNull, YRyxNull),         YRYX_COPIED_KIND(eMarker, YRyxMarker),
    YRYX_COPIED_KIND(eSkeleton, YRyxSkeleton), YRYX_COPIED_KIND(eMesh, YRyxMesh),
    YRYX_COPIED_KIND(eNurbs, YRyxNurb),        YRYX_COPIED_KIND(ePatch, YRyxPatch),
    YRYX_COPIED_KIND(eCamera, YRyxCamera),     YRYX_COPIED_KIND(eCameraSwitcher, YRyxCameraSwitcher),
    YRYX_COPIED_KIND(eLight, YRyxLight),       YRYX_COPIED_KIND(eOpticalReference, YRyxOpticalReference),
};
#undef YRYX_COPIED_KIND

const CopiedKind* FindCopiedKind(const YRyxNodeAttribute* attribute)
{
    if (!attribute) return nullptr;
    for (const CopiedKind& kind : kCopiedKinds)
        if (kind.type == attribute->GetAttributeType()) return &kind;
    return nullptr;
}

bool Interrupted(const YRyxNode& node, const YRyxNode& source)
{
    return node.IsDestroyPending() || source.IsDestroyPending();
}

// Attaches the attribute; the one it replaces goes through the manager that made it (one made
// elsewhere is left to its maker).
void ReplaceAttribute(YRyxNode& node, YRyxNodeAttribute* attribute)
{
    if (YRyxNodeAttribute* old = node.SetNodeAttribute(attribute)) old->GetSdkManager().DestroyYRyxNodeAttribute(old);
}

// Gives the node an attribute of the source's kind, made through the node's manager when it has
// none of that kind, and assigns the source's into it. False when a call-out destroyed either node.
bool CopyAttribute(YRyxNode& node, YRyxNode& source)
{
    YRyxNodeAttribute* from = source.GetNodeAttribute();
    YRyxNodeAttribute::Hold holdFrom(from);
    const CopiedKind* kind = FindCopiedKind(from);
    if (!kind)
    {
        ReplaceAttribute(node, nullptr);
        return !Interrupted(node, source);
    }
    YRyxNodeAttribute* to = node.GetNodeAttribute();
    if (!to || to->GetAttributeType() != kind->type)
    {
        to = kind->create(node.GetSdkManager());
        if (!to) return true;
        YRyxNodeAttribute::Hold holdTo(to);
        ReplaceAttribute(node, to);
        if (Interrupted(node, source)) return false;
        if (node.GetNodeAttribute() != to || from->IsDestroyPending()) return true;
    }
    kind->assign(*to, *from);
    return !Interrupted(node, source);
}

} // namespace

YRyxNode& YRyxNode::operator=(YRyxNode& source)
{
    if (&source == this) return *this;
    // Connections, attribute changes, the visibility writes and the takes' destruction call out:
    // both nodes are held, and the copy stops when either of them was destroyed meanwhile.
    Hold hold(this);
    Hold holdSource(&source);
    SetTarget(source.GetTarget());
    if (source.m_targetVectors)
        TargetVectors() = *source.m_targetVectors;
    else
        m_targetVectors.reset();
    if (Interrupted(*this, source) || !CopyAttribute(*this, source)) return *this;
    SetVisibility(source.GetVisibility());
    if (Interrupted(*this, source)) return *this;
    m_shadingMode = source.m_shadingMode;
    m_multiLayer = source.m_multiLayer;
    m_multiTakeMode = source.m_multiTakeMode;

    YRyxNodeProperties* properties = Props();
    YRyxNodeProperties* sourceProperties = source.Props();
    for (EPivotSet set : {eSourceSet, eDestinationSet})
    {
        if (!properties || !sourceProperties) break;
        // Unmade records read as reset ones: two of them stay unmade.
        const Pivot* made = sourceProperties->FindPivot(set);
        if (!made && !properties->FindPivot(set)) continue;
        const Pivot& from = made ? *made : YRyxNodeProperties::DefaultPivot();
        Pivot& to = properties->GetPivot(set);
        for (YRyxVector4 Pivot::*vector : kCopiedPivotVectors)
            to.*vector = from.*vector;
        to.mRotationOrder = from.mRotationOrder;
        to.mRotationSpaceForLimitOnly = from.mRotationSpaceForLimitOnly;
        to.mPivotState = from.mPivotState;
        to.mGlobalMatrixValid = false;
    }
    if (m_matrices)
    {
        m_matrices->mCurrentTake.Reset();
        m_matrices->mDefaultTake.Reset();
        m_matrices->mLocal.Reset();
        m_matrices->mGlobal.Reset();
    }

    // The limited node stays this node: through the source's, the copy's rotation flag would be
    // written into the source's "RotationActive".
    // Unmade limits read as all off: two of them stay unmade, the flag written all the same.
    if (!source.m_limits && !m_limits)
        SetRotationActiveProperty(false);
    else if (YRyxNodeLimits* made = GetLimits(); made && source.CurrentLimits())
    {
        const YRyxNodeLimits& limits = *source.CurrentLimits();
        made->mTranslationLimits = limits.mTranslationLimits;
        made->mRotationLimits = limits.mRotationLimits;
        made->mScalingLimits = limits.mScalingLimits;
        made->SetTranslationLimitActive(limits.GetTranslationLimitActive());
        made->SetRotationLimitActive(limits.GetRotationLimitActive());
        made->SetScalingLimitActive(limits.GetScalingLimitActive());
    }
    // The limit setters write the "...Active" properties, whose listeners may destroy either node.
    if (Interrupted(*this, source)) return *this;

    mCullingType = source.mCullingType;
    CopyTakeNodes(source);
    // The default transform is the properties', which the default take's copy does not set: they take
    // the copied default take's values. Setting them writes the current take too: the default take is
    // made current meanwhile, so the copied current take stays as copied.
    if (Interrupted(*this, source)) return *this;
    YRyxTakeNode* defaults = GetDefaultTakeNode();
    YFCurveNode* channels = defaults ? defaults->GetYFCurveNode() : nullptr;
    if (!channels) return *this;
    YFCurve* curves[9] = {};
    channels->GetTransformCurves(curves, curves + 3, curves + 6);
    YRyxVector4 trs[3] = {YRyxVector4(), YRyxVector4(), YRyxVector4(1.0, 1.0, 1.0)};
    for (int c = 0; c < 9; ++c)
        if (curves[c]) trs[c / 3][c % 3] = curves[c]->GetValueD();
    const int current = GetCurrentTakeNodeIndex();
    for (int k = 0; k < GetTakeNodeCount(); ++k)
        if (GetTakeNode(k) == defaults && k != current) SetCurrentTakeNode(k);
    SetDefaultT(trs[0]);
    SetDefaultR(trs[1]);
    SetDefaultS(trs[2]);
    if (!Interrupted(*this, source) && GetCurrentTakeNodeIndex() != current) SetCurrentTakeNode(current);
    return *this;
}

} // namespace ryxsdk_600

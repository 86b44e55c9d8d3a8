// The take node: channel tree, lookups, named channels and the translation rotation.
#include "scene/yryxtakenode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxgeometry.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

namespace
{
const char* const kTakeErrorTable[] = {"Curve not found"};
constexpr int kTakeErrorCount = int(sizeof(kTakeErrorTable) / sizeof(kTakeErrorTable[0]));

YFCurveNode* NewRoot()
{
    return YFCurveNodeCreate("Defaults", static_cast<YDataType*>(nullptr), 0, 0);
}

// Below a container node the children are referred to, not owned: the containers among them are
// walked and deleted, last first, before the root itself goes.
void DeleteContainerChildren(YFCurveNode* node)
{
    for (int i = node->GetCount() - 1; i >= 0; --i)
    {
        YFCurveNode* child = node->Get(i);
        if (!child || !child->GetContainerType()) continue;
        DeleteContainerChildren(child);
        // A callback of the walk may have changed the list: delete the child only where it still is.
        if (node->Get(i) == child) node->Delete(i);
    }
}
} // namespace

const char* YRyxTakeChannelName(const char* propertyName)
{
    if (!propertyName) return nullptr;
    if (propertyName[0] != 'L') return propertyName;
    if (std::strcmp(propertyName, "Lcl Translation") == 0) return "T";
    if (std::strcmp(propertyName, "Lcl Rotation") == 0) return "R";
    if (std::strcmp(propertyName, "Lcl Scaling") == 0) return "S";
    return propertyName;
}

YRyxTakeNode::YRyxTakeNode(const char* name)
    : m_name(name ? name : ""), m_error(kTakeErrorTable, kTakeErrorCount), m_root(NewRoot())
{
}

YRyxTakeNode::YRyxTakeNode(const char* name, YRyxTakeNodeContainer* owner, Deferred)
    : m_name(name ? name : ""), m_error(kTakeErrorTable, kTakeErrorCount), m_root(nullptr), m_deferredOwner(owner)
{
}

YRyxTakeNode::YRyxTakeNode(const YRyxTakeNode& source)
    : m_name(source.m_name), m_error(kTakeErrorTable, kTakeErrorCount), m_root(nullptr)
{
    // A source whose tree is not built yet builds it first.
    YFCurveNode* root = source.GetYFCurveNode();
    m_root = root ? root->Clone(false) : NewRoot();
}

YFCurveNode* YRyxTakeNode::BuildDeferred() const
{
    auto* self = const_cast<YRyxTakeNode*>(this);
    YRyxTakeNodeContainer* owner = self->m_deferredOwner;
    self->m_deferredOwner = nullptr;
    self->m_root = NewRoot();
    owner->BuildDeferredDefaultTake(self);
    return m_root;
}

YRyxTakeNode::~YRyxTakeNode()
{
    if (!m_root) return;
    if (m_root->GetContainerType()) DeleteContainerChildren(m_root);
    m_root->Destroy();
}

void YRyxTakeNode::Destroy()
{
    if (m_holdCount > 0)
        m_destroyPending = true;
    else
        delete this;
}

bool YRyxTakeNode::GetAnimationInterval(YTime& start, YTime& stop)
{
    // A tree not built yet holds no key.
    return !m_deferredOwner && m_root && m_root->GetAnimationInterval(start, stop);
}

// ---------------------------------------------------------------------------------------------
// Lookups

YFCurveNode* YRyxTakeNode::FindChannel(const char* first, const char* second)
{
    YFCurveNode* node = GetYFCurveNode();
    if (node && first) node = node->FindRecursive(first);
    if (node && second) node = node->FindRecursive(second);
    return node;
}

YFCurve* YRyxTakeNode::CurveOf(YFCurveNode* channel)
{
    if (YFCurve* curve = channel ? channel->FCurveGet() : nullptr) return curve;
    m_error.SetLastErrorID(eCurveNotFound);
    return nullptr;
}

YFCurve* YRyxTakeNode::GetYFCurve(const char* first, const char* second, const char* third)
{
    YFCurveNode* node = FindChannel(first, second);
    if (node && third) node = node->FindRecursive(third);
    return CurveOf(node);
}

YFCurve* YRyxTakeNode::GetYFCurve(const char* first, const char* second, YDataType* type)
{
    YFCurveNode* node = FindChannel(first, second);
    if (node) node = node->FindRecursive(type);
    return CurveOf(node);
}

bool YRyxTakeNode::IsChannelAnimated(const char* first, const char* second, const char* third)
{
    YFCurve* curve = GetYFCurve(first, second, third);
    return curve && curve->KeyGetCount() > 0;
}

bool YRyxTakeNode::IsChannelAnimated(const char* first, const char* second, YDataType* type)
{
    YFCurve* curve = GetYFCurve(first, second, type);
    return curve && curve->KeyGetCount() > 0;
}

YFCurve* YRyxTakeNode::GetVisibility()
{
    return GetYFCurve(nullptr, nullptr, YDataTypeVisibility::DataType);
}

YFCurve* YRyxTakeNode::GetOcclusion()
{
    return GetYFCurve(nullptr, nullptr, YDataTypeOcclusion::DataType);
}

YFCurve* YRyxTakeNode::GetIKReachTranslation()
{
    return GetYFCurve(nullptr, nullptr, YDataTypeIKReachTranslation::DataType);
}

YFCurve* YRyxTakeNode::GetIKReachRotation()
{
    return GetYFCurve(nullptr, nullptr, YDataTypeIKReachRotation::DataType);
}

YFCurve* YRyxTakeNode::GetPropertyAnimation(YRyxUserProperty* property, unsigned member)
{
    YFCurveNode* channel = nullptr;
    YFCurveNode* root = property ? GetYFCurveNode() : nullptr;
    if (root)
    {
        const YString name = property->GetName();
        // The owner of the property knows its channel; a property of no container has the usual one.
        YRyxPropertyHandler* handler = property->GetPropertyHandler();
        const auto* owner = handler ? dynamic_cast<YRyxTakeNodeContainer*>(handler->GetYRyxObject()) : nullptr;
        channel = root->FindRecursive(owner ? owner->GetTakeChannelName(name) : YRyxTakeChannelName(name));
    }
    if (channel)
    {
        const int count = channel->GetCount();
        if (count > 0)
            channel = member < unsigned(count) ? channel->Get(int(member)) : nullptr;
        else if (member != 0)
            channel = nullptr;
    }
    return CurveOf(channel);
}

// ---------------------------------------------------------------------------------------------
// Translation in a rotated frame

bool YRyxTakeNode::AddRotationToTranslation(const YRyxVector4& rotation)
{
    YFCurve* axes[3] = {GetTranslationX(), GetTranslationY(), GetTranslationZ()};
    if (!axes[0] || !axes[1] || !axes[2]) return false;

    int counts[3];
    for (int k = 0; k < 3; ++k)
        counts[k] = axes[k]->KeyGetCount();
    YRyxXMatrix matrix;
    matrix.SetR(YRyxVector4(rotation[0], rotation[1], rotation[2], 0.0));

    // The defaults are stored at the end, with the keys: storing them now would make a keyless
    // axis read its rotated default while the merge samples the old animation.
    YRyxVector4 rotated =
        matrix.MultT(YRyxVector4(axes[0]->GetValue(), axes[1]->GetValue(), axes[2]->GetValue(), 0.0));

    // The new keys of each axis, gathered while the curves still hold the old animation.
    std::vector<YFCurveKey> keys[3];
    int next[3] = {0, 0, 0};
    while (next[0] < counts[0] || next[1] < counts[1] || next[2] < counts[2])
    {
        YTime candidate[3];
        for (int k = 0; k < 3; ++k)
            candidate[k] = next[k] < counts[k] ? axes[k]->KeyGetTime(next[k]) : YTime::kPlusInfinity;
        const YTime t = std::min({candidate[0], candidate[1], candidate[2]});
        for (int k = 0; k < 3; ++k)
            if (candidate[k] == t) ++next[k];

        rotated =
            matrix.MultT(YRyxVector4(axes[0]->Evaluate(t), axes[1]->Evaluate(t), axes[2]->Evaluate(t), 0.0));
        for (int k = 0; k < 3; ++k)
        {
            YFCurveKey& key = keys[k].emplace_back();
            key.Set(t, float(rotated[k]), YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0,
                    1.0f / 3.0f, 1.0f / 3.0f, 0.0f, 0.0f);
        }
    }

    // Each axis becomes a fresh curve's copy: the new keys, the rotated default value, and a
    // fresh curve's colour and extrapolation. One bracket per axis, so that each curve reports
    // its change once; closing it calls out, and a callback may destroy this take's owner: the
    // take node stays until the end.
    YFCurve fresh;
    Hold hold(this);
    for (int k = 0; k < 3; ++k)
    {
        YFCurve* axis = axes[k];
        axis->KeyModifyBegin();
        axis->KeyClear();
        int hint = 0;
        for (const YFCurveKey& key : keys[k])
            axis->KeyAdd(key.GetTime(), key, &hint);
        axis->SetValue(float(rotated[k]));
        axis->SetColor(fresh.GetColor());
        axis->SetWasData(fresh.GetWasData());
        axis->SetPreExtrapolation(fresh.GetPreExtrapolation());
        axis->SetPreExtrapolationCount(fresh.GetPreExtrapolationCount());
        axis->SetPostExtrapolation(fresh.GetPostExtrapolation());
        axis->SetPostExtrapolationCount(fresh.GetPostExtrapolationCount());
        axis->KeyModifyEnd();
    }
    return true;
}

YFCurve* YRyxTakeNode::GetShapeChannel(YRyxGeometry* geometry, int index)
{
    YFCurve* curve = geometry ? geometry->GetShapeChannel(this, index) : nullptr;
    if (!curve) m_error.SetLastErrorID(eCurveNotFound);
    return curve;
}

} // namespace ryxsdk_600

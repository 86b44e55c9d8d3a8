/*
 * Sorts the pattern roots directly below a scene's root before an import builds its nodes, and
 * answers later questions about them. Preprocess gets the world transform from the derived class,
 * fills the retained and excluded lists with their matching sets, and applies the transform to the
 * root. NeedRyxRoot and IsExcludedRyxRoot read those sets, so Preprocess has to run first.
 */
#include "io/yryxpluginbase.h"

#include <cmath>
#include <vector>

#include "foundation/yryxxmatrix.h"
#include "scene/yryxnode.h"

namespace ryxsdk_600
{

YRyxPluginBase::YRyxPluginBase() : m_rootPattern("Ryx_Root")
{
}

YRyxPluginBase::~YRyxPluginBase() = default;

bool YRyxPluginBase::IsAlternativeRyxRootNode(YRyxNode*)
{
    return false;
}

bool YRyxPluginBase::IsRyxRootNode(YRyxNode* node)
{
    if (!node) return false;
    // the name itself: a user's node whose name only holds the pattern ("arm_Ryx_Root") is the user's
    if (node->GetNameWithoutNameSpacePrefix() == m_rootPattern) return true;
    return IsAlternativeRyxRootNode(node);
}

YRyxPluginImportBase::YRyxPluginImportBase() = default;

YRyxPluginImportBase::~YRyxPluginImportBase() = default;

bool YRyxPluginImportBase::IsAffineIdentity(const double* matrix)
{
    // Elements 3, 7, 11 and 15 are not looked at. The comparison is negated so that a NaN, which
    // fails it, counts as no identity; 1.00005 on the diagonal passes and 1.0002 does not.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14})
        if (!(std::fabs(matrix[i] - YmIdentity[i]) <= 1e-4)) return false;
    return true;
}

void YRyxPluginImportBase::Preprocess(YRyxNode* root)
{
    if (!root) return;
    YgeAMatrix world;
    ComputeWorldTransform(world);
    const bool worldIsIdentity = IsAffineIdentity(world);

    std::vector<YRyxNode*> patternRoots;
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (YRyxNode* child = root->GetChild(i); IsRyxRootNode(child)) patternRoots.push_back(child);

    m_retained.Empty();
    m_retainedSet.clear();
    auto retain = [this](YRyxNode* node)
    {
        m_retained.Add(node);
        m_retainedSet.insert(node);
    };
    for (YRyxNode* patternRoot : patternRoots)
    {
        YgeAMatrix product;
        YmAA(product, patternRoot->GetGlobalMatrix(YRyxNode::eSourceSet, true).mData, world);
        // The world transform does not cancel this root's own, so dropping the node would lose a
        // transform; it stays, and its children are not listed.
        if (!IsAffineIdentity(product))
        {
            retain(patternRoot);
            continue;
        }
        for (int i = 0; i < patternRoot->GetChildCount(); ++i) retain(patternRoot->GetChild(i));
        m_excluded.Add(patternRoot);
        m_excludedSet.insert(patternRoot);
    }
    CustomApplyWorldTransform(root, world, worldIsIdentity);
}

bool YRyxPluginImportBase::IsExcludedRyxRoot(YRyxNode* node)
{
    return IsRyxRootNode(node) && m_excludedSet.count(node) != 0;
}

bool YRyxPluginImportBase::NeedRyxRoot(YRyxNode* node)
{
    // Before Preprocess both sets are empty and the answer is true for every node.
    return m_retainedSet.count(node) == 0 && !IsExcludedRyxRoot(node);
}

void YRyxPluginImportBase::CustomApplyWorldTransform(YRyxNode* node, YgeAMatrix& world, bool)
{
    if (!node) return;
    YRyxXMatrix transform;
    transform = world;
    node->SetDefaultT(transform.GetT());
    node->SetDefaultR(transform.GetR());
    node->SetDefaultS(transform.GetS());
    node->GetGlobalMatrix(YRyxNode::eSourceSet, true);
}

} // namespace ryxsdk_600

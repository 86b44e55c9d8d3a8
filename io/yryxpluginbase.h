// YRyxPluginBase and YRyxPluginImportBase: the bases of the host-side export and import objects.
// They recognise pattern roots (nodes named "Ryx_Root", put between the scene root and the real top
// nodes with a world transform) and, before an import builds the host scene, decide which pattern
// roots are kept as nodes and which are dropped with their children moved up.
#pragma once

#include <unordered_set>

#include "foundation/yarrayul.h"
#include "foundation/ymathutils.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YRyxNode;

class YRyxPluginBase
{
public:
    YRyxPluginBase();
    YRyxPluginBase(const YRyxPluginBase&) = delete;
    YRyxPluginBase& operator=(const YRyxPluginBase&) = delete;
    virtual ~YRyxPluginBase();
    // Further nodes a derived class takes as pattern roots; none here.
    virtual bool IsAlternativeRyxRootNode(YRyxNode* node);

    // The node's name without its kind prefix is the root pattern (case-sensitive), or the derived
    // class accepts the node.
    bool IsRyxRootNode(YRyxNode* node);

protected:
    YString m_rootPattern;
};

class YRyxPluginImportBase : public YRyxPluginBase
{
public:
    YRyxPluginImportBase();
    ~YRyxPluginImportBase() override;
    // False for retained nodes and excluded pattern roots, which the import does not wrap.
    virtual bool NeedRyxRoot(YRyxNode* node);
    // Fills in the world transform of the import, given the identity.
    virtual void ComputeWorldTransform(YgeAMatrix& world) = 0;
    // Default: the node's default translation, rotation and scaling take those of the world
    // transform and its global matrix is recomputed.
    virtual void CustomApplyWorldTransform(YRyxNode* node, YgeAMatrix& world, bool worldIsIdentity);

    // For the root's pattern-root children: one whose global matrix the world transform turns into
    // the identity is excluded and its children retained; any other is retained itself. The
    // retained list starts empty on each call; the excluded list keeps earlier calls' roots.
    void Preprocess(YRyxNode* root);
    bool IsExcludedRyxRoot(YRyxNode* node);

    const YArrayTemplate<YRyxNode*>& GetRetainedNodes() const { return m_retained; }
    const YArrayTemplate<YRyxNode*>& GetExcludedRoots() const { return m_excluded; }

    // Each of the twelve affine elements within 1e-4 of the identity's.
    static bool IsAffineIdentity(const double* matrix);

private:
    YArrayTemplate<YRyxNode*> m_retained;
    YArrayTemplate<YRyxNode*> m_excluded;
    // Membership of the two lists, asked for every node the import builds.
    std::unordered_set<YRyxNode*> m_retainedSet;
    std::unordered_set<YRyxNode*> m_excludedSet;
};

} // namespace ryxsdk_600

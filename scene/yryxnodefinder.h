// Node finders: depth-first, pre-order walks over a node tree that collect the nodes a virtual test
// accepts. YRyxNodeFinderDuplicateName finds names already taken in a registry or earlier in the
// walk; YRyxNodeFinderBadScale finds bones scaled away from 1, negative and non-uniform scaling.
#pragma once

#include <string>
#include <unordered_set>

#include "foundation/yarrayul.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;
class YRyxEntity;
class YRyxGeometry;
class YRyxLayer;
class YRyxNode;
class YRyxObject;

class YRyxNodeFinder
{
public:
    YRyxNodeFinder() = default;
    YRyxNodeFinder(const YRyxNodeFinder&) = delete;
    YRyxNodeFinder& operator=(const YRyxNodeFinder&) = delete;
    virtual ~YRyxNodeFinder() = default;

    // Empties the found nodes; derived finders empty their own results too.
    virtual void Reset() = 0;
    // Walks the node's tree and adds what the test accepts to the found nodes, which keep earlier
    // results until Reset.
    YArrayTemplate<YRyxNode*>& Apply(YRyxNode* root);
    // The node, then its subtree in pre-order (children in index order, counts read as the walk
    // goes), without one stack frame per level.
    virtual void ApplyRecursive(YRyxNode* node);
    virtual bool CheckNode(YRyxNode* node) = 0;

    YRyxNode* GetRoot() const { return m_root; }
    YArrayTemplate<YRyxNode*>& GetFound() { return m_found; }

protected:
    YRyxNode* m_root = nullptr;
    YArrayTemplate<YRyxNode*> m_found;
};

class YRyxNodeFinderDuplicateName : public YRyxNodeFinder
{
public:
    enum EState
    {
        eNodeName = 0,
        eMaterialName = 1,
        eTextureName = 2,
        eVideoName = 3,
        eGenericNodeName = 4,
    };

    // The registry to compare with; null compares only with what the walk saw.
    explicit YRyxNodeFinderDuplicateName(YRyxEntity* entity);

    // The check states; an index outside 0-4 reads false and is not written.
    bool GetState(int index) const;
    void SetState(int index, bool on);

    YArrayTemplate<YRyxNode*>& GetNodeArray() { return m_nodes; }
    YArrayTemplate<YRyxNode*>& GetDuplicateNodeArray() { return m_duplicateNodes; }
    YArrayTemplate<YRyxObject*>& GetMaterialArray() { return m_lists[eMaterialName].seen; }
    YArrayTemplate<YRyxObject*>& GetDuplicateMaterialArray() { return m_lists[eMaterialName].clashing; }
    YArrayTemplate<YRyxObject*>& GetTextureArray() { return m_lists[eTextureName].seen; }
    YArrayTemplate<YRyxObject*>& GetDuplicateTextureArray() { return m_lists[eTextureName].clashing; }
    YArrayTemplate<YRyxObject*>& GetVideoArray() { return m_lists[eVideoName].seen; }
    YArrayTemplate<YRyxObject*>& GetDuplicateVideoArray() { return m_lists[eVideoName].clashing; }
    YArrayTemplate<YRyxObject*>& GetGenericNodeArray() { return m_lists[eGenericNodeName].seen; }
    YArrayTemplate<YRyxObject*>& GetDuplicateGenericNodeArray() { return m_lists[eGenericNodeName].clashing; }

    void Reset() override;
    void ApplyRecursive(YRyxNode* node) override;
    bool CheckNode(YRyxNode* node) override;
    // Compares the node's name with the registry's tree, else with the nodes seen; the node joins
    // the nodes seen.
    bool CheckNodeName(YRyxNode* node);
    // The materials (textures) of the geometry's layers whose element lists them directly, null
    // entries skipped: each is compared with the registry's of that kind, then, while the call
    // found no clash yet, with those seen, and joins those seen. True on any clash.
    bool CheckMaterialName(YRyxGeometry* geometry);
    bool CheckTextureName(YRyxGeometry* geometry);
    // The same for the clips the geometry's textures play from.
    bool CheckVideoName(YRyxGeometry* geometry);
    // The walk does not call this; callers check a generic node's name with it.
    bool CheckGenericNodeName(const char* name);

private:
    struct ObjectLists
    {
        YArrayTemplate<YRyxObject*> seen;
        YArrayTemplate<YRyxObject*> clashing;
        // What seen holds again, hashed: its objects and their names.
        std::unordered_set<YRyxObject*> seenSet;
        std::unordered_set<std::string> seenNames;
        // The names of the registry's objects of the kind.
        std::unordered_set<std::string> registryNames;
        bool registryIndexed = false;
    };

    // One material, texture or clip: answers the call's result so far, or true on a clash.
    bool CheckObject(EState kind, YRyxObject* object, bool result);
    // CheckObject on what pick gives for each object of the geometry's direct elements of one kind.
    template <class Element, class Pick>
    bool CheckGeometry(YRyxGeometry* geometry, Element* (YRyxLayer::*get)() const, EState kind, Pick pick);
    // True when a node below the registry's root has the name (as FindChild finds it).
    bool RegistryTreeHasName(YRyxNode* node);
    // True when the registry lists an object of the kind with the name.
    bool RegistryHasName(EState kind, const char* name);
    // The registry's names are indexed once per walk; outside a walk each call indexes afresh.
    void ForgetRegistryIndex();

    bool m_states[5] = {true, false, false, false, true};
    YArrayTemplate<YRyxNode*> m_nodes;
    YArrayTemplate<YRyxNode*> m_duplicateNodes;
    ObjectLists m_lists[5];
    YRyxEntity* m_entity;
    // The nodes seen and their names (only existence matters).
    std::unordered_set<YRyxNode*> m_nodeSet;
    std::unordered_set<std::string> m_nodeNames;
    std::unordered_set<std::string> m_registryNames;
    bool m_registryIndexed = false;
    bool m_walking = false;
};

class YRyxNodeFinderBadScale : public YRyxNodeFinder
{
public:
    YRyxNodeFinderBadScale();

    bool GetCheckBoneScale() const { return m_checkBoneScale; }
    void SetCheckBoneScale(bool check) { m_checkBoneScale = check; }
    bool GetCheckNegativeScale() const { return m_checkNegativeScale; }
    void SetCheckNegativeScale(bool check) { m_checkNegativeScale = check; }
    bool GetCheckNonUniformScale() const { return m_checkNonUniformScale; }
    void SetCheckNonUniformScale(bool check) { m_checkNonUniformScale = check; }
    double GetEpsilon() const { return m_epsilon; }
    void SetEpsilon(double epsilon) { m_epsilon = epsilon; }

    YArrayTemplate<YRyxNode*>& BoneScaleStaticNodeArray() { return m_boneStatic; }
    YArrayTemplate<YRyxNode*>& BoneScaleAnimatedNodeArray() { return m_boneAnimated; }
    YArrayTemplate<YRyxNode*>& NegativeScaleStaticNodeArray() { return m_negativeStatic; }
    YArrayTemplate<YRyxNode*>& NegativeScaleAnimatedNodeArray() { return m_negativeAnimated; }
    YArrayTemplate<YRyxNode*>& NonUniformScaleStaticNodeArray() { return m_nonUniformStatic; }
    YArrayTemplate<YRyxNode*>& NonUniformScaleAnimatedNodeArray() { return m_nonUniformAnimated; }

    // Findings of a check.
    enum EFinding
    {
        eScaleFine = 0,
        eBoneScaleNotOne = 1,
        eNegativeScale = 2,
        eNonUniformScale = 3,
    };

    void Reset() override;
    // The default take into the static arrays, the current take (when it is another) into the
    // animated ones; the bone test applies to skeleton nodes only.
    bool CheckNode(YRyxNode* node) override;
    // The curves of S/X, S/Y and S/Z below the curve node; null where missing.
    static void GetCurve(YFCurveNode* curveNode, YFCurve* curves[3]);
    // The default values, then samples every time step over the span of the keys.
    int CheckCurve(YFCurve* curves[3]);
    int CheckValue(const double* values, int count) const;
    bool CheckYFCurveNode(YRyxNode* node, YFCurveNode* curveNode, YArrayTemplate<YRyxNode*>& bone,
                          YArrayTemplate<YRyxNode*>& negative, YArrayTemplate<YRyxNode*>& nonUniform);

private:
    YTime m_timeStep;
    bool m_checkBoneScale = true;
    YArrayTemplate<YRyxNode*> m_boneStatic;
    YArrayTemplate<YRyxNode*> m_boneAnimated;
    bool m_checkNegativeScale = true;
    YArrayTemplate<YRyxNode*> m_negativeStatic;
    YArrayTemplate<YRyxNode*> m_negativeAnimated;
    bool m_checkNonUniformScale = true;
    YArrayTemplate<YRyxNode*> m_nonUniformStatic;
    YArrayTemplate<YRyxNode*> m_nonUniformAnimated;
    double m_epsilon = 2.220446049250313e-16;
};

} // namespace ryxsdk_600

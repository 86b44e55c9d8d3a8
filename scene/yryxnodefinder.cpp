// Node finders: the pre-order walk, duplicate names and bad scaling.
#include "scene/yryxnodefinder.h"

#include <cstring>
#include <type_traits>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/yryxobject.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// ---------------------------------------------------------------------------------------------
// Base

void YRyxNodeFinder::Reset()
{
    m_found.Empty();
}

// Results add up: Apply does not empty the list first, so a caller that wants only this walk's
// nodes calls Reset before it. The reference returned is to the finder's own list, which the next
// Apply or Reset changes. A null root adds nothing and gives back what earlier calls found.
YArrayTemplate<YRyxNode*>& YRyxNodeFinder::Apply(YRyxNode* root)
{
    m_root = root;
    if (root) ApplyRecursive(root);
    return m_found;
}

void YRyxNodeFinder::ApplyRecursive(YRyxNode* node)
{
    // One callback serves the root and its descendants, so the root goes through the same
    // CheckNode as the rest and comes first in the list.
    auto visit = [this](YRyxNode* each)
    {
        // A node the arrays cannot take fails the walk as the hashed sets do: one left out would
        // be left out of what the caller moves.
        if (CheckNode(each)) YAppendDoubling(m_found, each);
        return true;
    };
    visit(node);
    node->VisitDescendants(visit);
}

// ---------------------------------------------------------------------------------------------
// Duplicate names

YRyxNodeFinderDuplicateName::YRyxNodeFinderDuplicateName(YRyxEntity* entity) : m_entity(entity)
{
}

bool YRyxNodeFinderDuplicateName::GetState(int index) const
{
    // An index outside 0 to 4 reads as off, and SetState ignores it, so neither touches memory
    // outside the array.
    return index >= 0 && index < 5 && m_states[index];
}

void YRyxNodeFinderDuplicateName::SetState(int index, bool on)
{
    if (index >= 0 && index < 5) m_states[index] = on;
}

// Each list goes together with the sets that mirror it: a name left in a set would make the next
// walk report a clash with a node or object no longer listed. The states stay as set.
void YRyxNodeFinderDuplicateName::Reset()
{
    m_nodes.Empty();
    m_duplicateNodes.Empty();
    for (ObjectLists& lists : m_lists)
    {
        lists.seen.Empty();
        lists.clashing.Empty();
        lists.seenSet.clear();
        lists.seenNames.clear();
    }
    m_nodeSet.clear();
    m_nodeNames.clear();
    YRyxNodeFinder::Reset();
}

// The names read from the entity are a cache with a flag per list. Clearing the flag is what makes
// the next lookup read the entity again; clearing only the names would make it look empty.
void YRyxNodeFinderDuplicateName::ForgetRegistryIndex()
{
    m_registryIndexed = false;
    m_registryNames.clear();
    for (ObjectLists& lists : m_lists)
    {
        lists.registryIndexed = false;
        lists.registryNames.clear();
    }
}

void YRyxNodeFinderDuplicateName::ApplyRecursive(YRyxNode* node)
{
    // The registry does not change during the walk (it calls nothing out), but may between walks.
    ForgetRegistryIndex();
    // While this is set, lookups keep the index they built, so a walk reads each registry list at
    // most once rather than once per node or object.
    m_walking = true;
    YRyxNodeFinder::ApplyRecursive(node);
    m_walking = false;
    ForgetRegistryIndex();
}

bool YRyxNodeFinderDuplicateName::CheckNode(YRyxNode* node)
{
    // Each check has its own statement because it also records what it finds: joined directly by
    // ||, a clash of the node's name would keep the material and texture checks from running.
    const bool nameClash = CheckNodeName(node);
    YRyxGeometry* geometry = node->GetGeometry();
    if (!geometry) return nameClash;
    const bool materialClash = CheckMaterialName(geometry);
    const bool textureClash = CheckTextureName(geometry);
    // A clip clash is recorded but does not count for the node.
    CheckVideoName(geometry);
    return nameClash || materialClash || textureClash;
}

bool YRyxNodeFinderDuplicateName::RegistryTreeHasName(YRyxNode* node)
{
    YRyxNode* root = m_entity ? m_entity->GetRootNode() : nullptr;
    if (!root) return false;
    // The tree is read at the first question and answers later ones from the set. Nodes without a
    // name are left out.
    if (!m_registryIndexed)
    {
        root->VisitDescendants(
            [this](YRyxNode* each)
            {
                if (const char* name = each->GetName()) m_registryNames.insert(name);
                return true;
            });
        m_registryIndexed = true;
    }
    const YString wanted = YRyxSdkManager::PrefixName("Model::", node->GetName());
    const bool found = m_registryNames.count(wanted.ToChars()) != 0;
    // Outside a walk nothing says whether the registry will change before the next call, so the
    // index serves this one answer only.
    if (!m_walking) ForgetRegistryIndex();
    return found;
}

bool YRyxNodeFinderDuplicateName::RegistryHasName(EState kind, const char* name)
{
    if (!m_entity) return false;
    // Each kind has its own index, built when first asked for. A kind that is neither material nor
    // texture falls through to the clips below, so only these three kinds may be passed.
    ObjectLists& lists = m_lists[kind];
    if (!lists.registryIndexed)
    {
        // Read as listed, not through the typed lookups: AT and AM may have listed an object of
        // another kind, which is passed over.
        const YRyxEntity::References& listed = kind == eMaterialName  ? m_entity->m_materials
                                               : kind == eTextureName ? m_entity->m_textures
                                                                      : m_entity->m_videos;
        const YRyxObject::ENameSpace held = kind == eMaterialName  ? YRyxObject::eMaterial
                                            : kind == eTextureName ? YRyxObject::eTexture
                                                                   : YRyxObject::eClip;
        for (int i = 0; i < m_entity->CountOf(listed); ++i)
            if (YRyxObject* object = m_entity->ReferenceAt(listed, i, false); object && object->GetNameSpace() == held)
                lists.registryNames.insert(object->GetName());
        lists.registryIndexed = true;
    }
    const bool found = lists.registryNames.count(name) != 0;
    if (!m_walking) ForgetRegistryIndex();
    return found;
}

bool YRyxNodeFinderDuplicateName::CheckNodeName(YRyxNode* node)
{
    const char* name = node->GetName();
    // With the check off the node is only recorded, for later checks to compare with. This path
    // does not ask whether the node is listed already, so a node walked twice is listed twice.
    if (!m_states[eNodeName])
    {
        YAppendDoubling(m_nodes, node);
        m_nodeSet.insert(node);
        m_nodeNames.insert(name);
        return false;
    }
    // Asked before the node's own name goes into the set, or each node would clash with itself.
    // With no entity and empty lists, nodes named A, B, A give one duplicate, the third; the first
    // A is not reported. A second walk over the same tree without a Reset finds every name taken.
    const bool clash = RegistryTreeHasName(node) || m_nodeNames.count(name) != 0;
    if (clash) YAppendDoubling(m_duplicateNodes, node);
    // The insert succeeds only for a node not met before, which keeps the list free of repeats
    // here, whether or not the name clashed.
    if (m_nodeSet.insert(node).second)
    {
        YAppendDoubling(m_nodes, node);
        m_nodeNames.insert(name);
    }
    return clash;
}

// The result passed in is the finding so far for the geometry, and it comes back true once any
// object clashed. The object is recorded as seen in either case.
bool YRyxNodeFinderDuplicateName::CheckObject(EState kind, YRyxObject* object, bool result)
{
    ObjectLists& lists = m_lists[kind];
    const char* name = object->GetName();
    if (!m_states[kind])
    {
        YAppendDoubling(lists.seen, object);
        lists.seenSet.insert(object);
        lists.seenNames.insert(name);
        return result;
    }
    // The first equal name in either list is all that matters: hashed names answer the same.
    if (RegistryHasName(kind, name))
    {
        YAppendDoubling(lists.clashing, object);
        result = true;
    }
    // Skipped once a clash is known, so an object already listed for the registry is not listed
    // twice. It also means that of two materials on one geometry that both repeat seen names, only
    // the first goes into the clashing list.
    if (!result && lists.seenNames.count(name) != 0)
    {
        YAppendDoubling(lists.clashing, object);
        result = true;
    }
    if (lists.seenSet.insert(object).second)
    {
        YAppendDoubling(lists.seen, object);
        lists.seenNames.insert(name);
    }
    return result;
}

template <class Element, class Pick>
bool YRyxNodeFinderDuplicateName::CheckGeometry(YRyxGeometry* geometry, Element* (YRyxLayer::*get)() const, EState kind,
                                                Pick pick)
{
    // AT and AM take any pointer: an element may hold an object of the other kind, passed over.
    constexpr YRyxObject::ENameSpace held =
        std::is_same_v<Element, YRyxLayerElementMaterial> ? YRyxObject::eMaterial : YRyxObject::eTexture;
    bool result = false;
    if (geometry)
        geometry->ForEachDirectObject(get,
                                      [&](auto* object)
                                      {
                                          // The test comes before pick, which uses the object as
                                          // its declared type: for clips it calls GetVideo, so the
                                          // object must really be a texture. The return passes
                                          // over this object only, not the rest.
                                          if (static_cast<YRyxObject*>(object)->GetNameSpace() != held) return;
                                          // A pick may give null, as for a texture without a clip;
                                          // there is then no name to check.
                                          if (YRyxObject* checked = pick(object))
                                              result = CheckObject(kind, checked, result);
                                      });
    return result;
}

bool YRyxNodeFinderDuplicateName::CheckMaterialName(YRyxGeometry* geometry)
{
    return CheckGeometry(geometry, &YRyxLayer::GetMaterials, eMaterialName,
                         [](YRyxMaterial* material) -> YRyxObject* { return material; });
}

bool YRyxNodeFinderDuplicateName::CheckTextureName(YRyxGeometry* geometry)
{
    return CheckGeometry(geometry, &YRyxLayer::GetTextures, eTextureName,
                         [](YRyxTexture* texture) -> YRyxObject* { return texture; });
}

bool YRyxNodeFinderDuplicateName::CheckVideoName(YRyxGeometry* geometry)
{
    // A texture's clip is the one behind the first source of its property set.
    return CheckGeometry(geometry, &YRyxLayer::GetTextures, eVideoName,
                         [](YRyxTexture* texture) -> YRyxObject* { return texture->GetVideo(); });
}

// Unlike the other checks, this takes a bare name, and what it lists as clashing is the object
// that already holds the name. It stops at the first match, the entity's generic nodes before the
// seen ones, and does not record the name as seen. A null name or a check switched off gives
// false.
bool YRyxNodeFinderDuplicateName::CheckGenericNodeName(const char* name)
{
    if (!name || !m_states[eGenericNodeName]) return false;
    ObjectLists& lists = m_lists[eGenericNodeName];
    if (m_entity)
    {
        for (int i = 0; i < m_entity->GetGenericNodeCount(); ++i)
        {
            YRyxObject* genericNode = m_entity->GetGenericNode(i);
            if (std::strcmp(genericNode->GetName(), name) == 0)
            {
                lists.clashing.Add(genericNode);
                return true;
            }
        }
    }
    for (int i = 0; i < lists.seen.GetCount(); ++i)
    {
        if (std::strcmp(lists.seen[i]->GetName(), name) == 0)
        {
            lists.clashing.Add(lists.seen[i]);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Bad scale

YRyxNodeFinderBadScale::YRyxNodeFinderBadScale()
{
    // One twenty-fourth of a second: the distance between the samples CheckCurve takes along keyed
    // curves.
    m_timeStep.SetSecondDouble(0.041666666666666664);
}

void YRyxNodeFinderBadScale::Reset()
{
    for (auto* list : {&m_boneStatic, &m_boneAnimated, &m_negativeStatic, &m_negativeAnimated, &m_nonUniformStatic,
                       &m_nonUniformAnimated})
        list->Empty();
    YRyxNodeFinder::Reset();
}

bool YRyxNodeFinderBadScale::CheckNode(YRyxNode* node)
{
    // The bone check applies to skeleton nodes only, so the flag is narrowed to this node and put
    // back at the end. Without that, the first node of another kind would switch the check off for
    // the rest of the walk.
    const bool checkBone = m_checkBoneScale;
    if (checkBone)
    {
        YRyxNodeAttribute* attribute = node->GetNodeAttribute();
        m_checkBoneScale = attribute && attribute->GetAttributeType() == YRyxNodeAttribute::eSkeleton;
    }
    bool result = false;
    YRyxTakeNode* defaultTake = node->GetDefaultTakeNode();
    if (defaultTake)
        result = CheckYFCurveNode(node, defaultTake->GetYFCurveNode(), m_boneStatic, m_negativeStatic,
                                  m_nonUniformStatic);
    YRyxTakeNode* currentTake = node->GetCurrentTakeNode();
    // When the current take is the default one, its curves were just checked and a second pass
    // would list the node twice. The call stands before "|| result" so that a finding in the
    // default take does not skip it.
    if (currentTake && currentTake != defaultTake)
        result = CheckYFCurveNode(node, currentTake->GetYFCurveNode(), m_boneAnimated, m_negativeAnimated,
                                  m_nonUniformAnimated) ||
                 result;
    m_checkBoneScale = checkBone;
    return result;
}

void YRyxNodeFinderBadScale::GetCurve(YFCurveNode* curveNode, YFCurve* curves[3])
{
    // Cleared first, so a missing take tree, scaling node or axis leaves null, which CheckCurve
    // passes over.
    curves[0] = curves[1] = curves[2] = nullptr;
    YFCurveNode* scaling = curveNode ? curveNode->FindRecursive("S") : nullptr;
    if (!scaling) return;
    const char* axes[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        if (YFCurveNode* axis = scaling->FindRecursive(axes[i])) curves[i] = axis->FCurveGet();
}

// The first value to fail decides, and for each value the bone test comes before the negative and
// the non-uniform one. Without the bone test, 1, -3, 2 is negative but 1, 2, -3 is non-uniform, as
// the 2 is met first. On a skeleton node with all tests on, -1 counts as a bone scale. Uniform
// means within m_epsilon of the first value, not of each other.
int YRyxNodeFinderBadScale::CheckValue(const double* values, int count) const
{
    if (count == 0) return eScaleFine;
    const double first = values[0];
    for (int i = 0; i < count; ++i)
    {
        const double v = values[i];
        if (m_checkBoneScale && (v < 1.0 - m_epsilon || v > 1.0 + m_epsilon)) return eBoneScaleNotOne;
        if (m_checkNegativeScale && v < 0.0) return eNegativeScale;
        if (m_checkNonUniformScale && (v < first - m_epsilon || v > first + m_epsilon)) return eNonUniformScale;
    }
    return eScaleFine;
}

int YRyxNodeFinderBadScale::CheckCurve(YFCurve* curves[3])
{
    double values[3];
    int count = 0;
    // Values are packed: an absent axis is left out rather than read as zero, which would pass for
    // a non-uniform scale.
    for (int i = 0; i < 3; ++i)
        if (curves[i]) values[count++] = curves[i]->GetValue();
    const int staticFinding = CheckValue(values, count);
    if (staticFinding != eScaleFine) return staticFinding;

    bool keyed = false;
    YTime start;
    YTime end;
    for (int i = 0; i < 3; ++i)
    {
        YFCurve* curve = curves[i];
        if (!curve || curve->KeyGetCount() == 0) continue;
        const YTime first = curve->KeyGetTime(0);
        const YTime last = curve->KeyGetTime(curve->KeyGetCount() - 1);
        // The span runs from the earliest first key to the latest last key: X keyed from 1 to 3 s
        // and Y from 2 to 5 s give 1 to 5 s. The keyed flag lets the first keyed curve set both
        // ends without comparing with the unset times.
        if (!keyed || first < start) start = first;
        if (!keyed || last > end) end = last;
        keyed = true;
    }
    if (!keyed) return eScaleFine;

    bool bone = false;
    bool nonUniform = false;
    // Samples are counted from the start of the span: one from 0 to 0.1 s is read at 0, 1/24 and
    // 2/24 s. A negative scale ends the search at once; the other findings are only noted, since a
    // later sample may still outrank them.
    for (YTime time = start; time <= end;)
    {
        count = 0;
        for (int i = 0; i < 3; ++i)
            if (curves[i]) values[count++] = curves[i]->Evaluate(time);
        const int finding = CheckValue(values, count);
        if (finding == eNegativeScale) return eNegativeScale;
        bone = bone || finding == eBoneScaleNotOne;
        nonUniform = nonUniform || finding == eNonUniformScale;
        // A span ending at the top of the tick range would otherwise never be left.
        const YTime next = YTimeAddSat(time, m_timeStep);
        // This also ends the loop after one sample if the step is zero.
        if (next == time) break;
        time = next;
    }
    // Non-uniform outranks bone here, whichever came first in time.
    if (nonUniform) return eNonUniformScale;
    return bone ? eBoneScaleNotOne : eScaleFine;
}

bool YRyxNodeFinderBadScale::CheckYFCurveNode(YRyxNode* node, YFCurveNode* curveNode, YArrayTemplate<YRyxNode*>& bone,
                                              YArrayTemplate<YRyxNode*>& negative,
                                              YArrayTemplate<YRyxNode*>& nonUniform)
{
    YFCurve* curves[3];
    GetCurve(curveNode, curves);
    // A bone or non-uniform scale counts only on a node with children; a negative one counts on
    // any node. A childless node with one of the first two is neither listed nor reported.
    const bool hasChildren = node->GetChildCount(false) > 0;
    switch (CheckCurve(curves))
    {
    case eBoneScaleNotOne:
        if (!hasChildren) return false;
        YAppendDoubling(bone, node);
        return true;
    case eNegativeScale:
        YAppendDoubling(negative, node);
        return true;
    case eNonUniformScale:
        if (!hasChildren) return false;
        YAppendDoubling(nonUniform, node);
        return true;
    default:
        return false;
    }
}

} // namespace ryxsdk_600

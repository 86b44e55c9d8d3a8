// The merge-node matcher: SDK nodes bound to the host nodes that already exist.
#include "plugin/ryxsornmergenodematcher.h"

#include "objectmodel/yryxuserproperty.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnameclash.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornutility.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxpath.h"
#include "sornapi/hattribute.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hfnlight.h"
#include "sornapi/hfntransform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>
#include <string>
#include <unordered_set>

using namespace ryxsdk_600;

namespace
{
std::string HostNodeName(const HDagPath& path)
{
    return HFnDependencyNode(path.node()).name().asChar();
}

// The name after its last ':'.
std::string AfterLastColon(const std::string& name)
{
    // Without a colon the whole name comes back; "a:b:arm" gives "arm", so nested namespaces go at
    // once.
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

void Blanks(std::string& text)
{
    for (char& c : text)
        if (c == ' ') c = '_';
}

// Keyed by the property's label as the file has it, while the value is the name the host attribute
// really bears: "my prop" can lead to "my_prop" or to "my_prop1".
void AddAttributeName(RyxSornNode* node, const std::string& label, const HObject& attribute)
{
    YCharPtrSet& names = node->mUserPropertyAttributeNames;
    // A node bound again replaces what its earlier binding mapped.
    for (int index = -1; names.Get(label.c_str(), &index) != 0 && index >= 0;)
    {
        // The string is freed before its entry goes, since afterwards the index no longer leads to
        // the pointer.
        delete reinterpret_cast<YString*>(names.GetFromIndex(index));
        names.RemoveFromIndex(index);
    }
    RyxSornSetAddName(names, label.c_str(), HFnAttribute(attribute).name().asChar());
}
} // namespace

namespace
{
// The clashing nodes indexed by what FindPathEquivalent compares: bare name, parent count and the
// parent chain below the scene root (bare names), hashed; a hit is checked name by name.
class ClashIndex
{
public:
    // A null root, a table without clashes or a root that is not the scene root leaves the index
    // empty, and each search then finds nothing.
    ClashIndex(YRyxNode* root, const RyxNameClashTable& clashes)
    {
        if (!root || clashes.GetCount() == 0) return;
        // Each clashing node's place in its clash entry; emplace keeps the first place should a
        // node be listed twice.
        std::unordered_map<YRyxNode*, int> order;
        for (int e = 0; e < clashes.GetCount(); ++e)
        {
            const RyxNameClashTable::Clash* clash = clashes.Get(e);
            for (int i = 0; i < clash->mNodes.GetCount(); ++i)
                order.emplace(clash->mNodes.GetAt(i), i);
        }
        // Only a tree under the scene root can match: its topmost parent is skipped.
        const char* rootName = root->GetName();
        if (!rootName || std::strcmp(rootName, "Model::RootNode") != 0 || root->GetParent()) return;
        // The root has depth 0, so its children get depth 1, which is the length of the host path
        // to a top-level node. FindAll relies on the two counts agreeing.
        Walk(root, kSeed, 0, order);
        for (auto& [key, nodes] : m_index)
            std::sort(nodes.begin(), nodes.end());
    }
    // The first node in the clash entry's order that stands at one of the paths to the host node.
    RyxSornNode* Find(const std::string& bare, const std::string& nameSpace, const HDagPathArray& paths) const
    {
        const std::vector<RyxSornNode*> all = FindAll(bare, nameSpace, paths);
        return all.empty() ? nullptr : all.front();
    }
    // Every node of the name and namespace at the place of one of the paths (the first that has
    // some), in the clash entry's order.
    std::vector<RyxSornNode*> FindAll(const std::string& bare, const std::string& nameSpace,
                                      const HDagPathArray& paths) const
    {
        // Paths are tried one at a time and their results are not mixed: an instanced host node
        // takes the nodes of the first path that has some.
        for (unsigned p = 0; p < paths.length(); ++p)
        {
            const HDagPath& path = paths[p];
            std::vector<std::string> chain;
            HDagPath up = path;
            // Nearest parent first: for a host path a, b, c the chain is {"b", "a"}. A path of
            // length 1 gives an empty chain, which stands for a child of the scene root.
            for (unsigned level = path.length(); level > 1; --level)
            {
                up.pop();
                chain.push_back(AfterLastColon(HostNodeName(up)));
            }
            std::size_t hash = kSeed;
            // Taken from the top down, as Walk descends. Combine depends on the order, so hashing
            // the chain nearest parent first would miss the keys Walk stored.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                hash = Combine(hash, *it);
            auto found = m_index.find(Key(bare, int(path.length()), hash));
            if (found == m_index.end()) continue;
            std::vector<RyxSornNode*> nodes;
            // The key leaves out the namespace, and two chains may share a hash, so both are
            // compared here in full.
            for (const auto& [index, node] : found->second)
                if (nameSpace == node->mNameSpace.ToChars() && ChainEquals(node, chain)) nodes.push_back(node);
            if (!nodes.empty()) return nodes;
        }
        return {};
    }

private:
    // Walk and FindAll must start from the same value, or no key would be found again.
    static constexpr std::size_t kSeed = 0x9e3779b97f4a7c15ull;
    static std::size_t Combine(std::size_t hash, const std::string& name)
    {
        return hash ^ (std::hash<std::string>{}(name) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2));
    }
    // The null characters keep the parts apart: without them the name "a" at depth 12 and the name
    // "a1" at depth 2 would both begin "a12".
    static std::string Key(const std::string& bare, int depth, std::size_t hash)
    {
        return bare + '\0' + std::to_string(depth) + '\0' + std::to_string(hash);
    }
    // The parents' bare names from the direct parent up, the scene root left out.
    static bool ChainEquals(YRyxNode* node, const std::vector<std::string>& chain)
    {
        YRyxNode* parent = node->GetParent();
        for (const std::string& name : chain)
        {
            // A parent that has no parent is the scene root: reached while names remain, it means
            // the node lies higher than the host node.
            if (!parent || !parent->GetParent()) return false;
            if (name != parent->GetNameWithoutNameSpacePrefix().ToChars()) return false;
            parent = parent->GetParent();
        }
        // With the chain used up the next parent must be the scene root itself; if it has a parent
        // of its own, the node lies deeper than the host node.
        return parent && !parent->GetParent();
    }
    // hash: the chain of the node's parents below the scene root; depth: their count with the root.
    // A stack in place of a call per level: a file nests its nodes as deep as it has nodes.
    void Walk(YRyxNode* node, std::size_t hash, int depth, const std::unordered_map<YRyxNode*, int>& order)
    {
        // A node being visited, the hash and depth its children are filed under, and the index of
        // the child to visit next.
        struct Frame
        {
            YRyxNode* node;
            std::size_t hash;
            int depth;
            int next;
        };
        std::vector<Frame> stack{{node, hash, depth, 0}};
        while (!stack.empty())
        {
            Frame& top = stack.back();
            if (top.next >= top.node->GetChildCount(false))
            {
                stack.pop_back();
                continue;
            }
            YRyxNode* child = top.node->GetChild(top.next++);
            const std::string bare = child->GetNameWithoutNameSpacePrefix().ToChars();
            // Only clashing nodes are filed, but the walk goes below every child, as a clashing
            // node may have parents of unique names. The key takes the parent's hash, so the
            // child's own name is not part of the chain.
            if (auto it = order.find(child); it != order.end())
                if (auto* sornNode = dynamic_cast<RyxSornNode*>(child))
                    m_index[Key(bare, top.depth + 1, top.hash)].emplace_back(it->second, sornNode);
            // Built in full before the push: push_back may move the stack's storage, after which
            // top refers to nothing.
            const Frame below{child, Combine(top.hash, bare), top.depth + 1, 0};
            stack.push_back(below);
        }
    }

    std::unordered_map<std::string, std::vector<std::pair<int, RyxSornNode*>>> m_index;
};
} // namespace

HStatus RyxSornMergeNodeMatcher::Apply(YRyxNode* root, HFn::Type filter)
{
    if (!root) return HStatus::kSuccess;
    // The table and the index are built once for the whole walk, so each host node costs a lookup
    // instead of a path comparison with every node of its name.
    const RyxNameClashTable clashes(root);
    const ClashIndex index(root, clashes);
    for (HItDag it(HItDag::kDepthFirst, filter); !it.isDone(); it.next())
    {
        HDagPath path;
        if (!it.getPath(path)) continue;
        // the namespace is all before the last ':' (namespaces nest: "a:b:c:node"), as the import
        // splits the file's names
        const std::string name = HostNodeName(path);
        // "a:b:arm" gives the namespace "a:b" and the bare name "arm"; a name without ':' keeps an
        // empty namespace, which then matches only a node whose namespace is empty too.
        std::string nameSpace, bare = name;
        if (const std::size_t colon = name.rfind(':'); colon != std::string::npos)
        {
            nameSpace = name.substr(0, colon);
            bare = name.substr(colon + 1);
        }

        RyxSornNode* candidate = nullptr;
        const bool clashing = clashes.Find(bare.c_str()) != nullptr;
        if (clashing)
        {
            // As FindPathEquivalent over the entry's nodes in order, through the index.
            HDagPathArray paths;
            if (HDagPath::getAllPathsTo(path.node(), paths)) candidate = index.Find(bare, nameSpace, paths);
        }
        else
        {
            // For a name that does not clash, the namespace alone is checked and the parents are
            // not compared.
            candidate = dynamic_cast<RyxSornNode*>(m_manager.FindYRyxNode(bare.c_str(), 0));
            if (candidate && nameSpace != candidate->mNameSpace.ToChars()) candidate = nullptr;
            // A name the host numbered for a node beside it of the same name ("twin1" for the file's
            // second "twin" at that place, "twin2" for its third): the file's nodes of the name there,
            // in the file's order.
            std::size_t digits = bare.size();
            // Ends at the first of the trailing digits: 4 for "twin12".
            while (digits > 0 && bare[digits - 1] >= '0' && bare[digits - 1] <= '9')
                --digits;
            // The name must be more than digits and its number must not start with 0. At most
            // eight digits are taken, so stoul cannot overflow, and the name without them must
            // itself clash.
            if (!candidate && digits > 0 && digits < bare.size() && bare[digits] != '0' && bare.size() - digits < 9 &&
                clashes.Find(bare.substr(0, digits).c_str()))
            {
                const std::size_t number = std::stoul(bare.substr(digits));
                HDagPathArray paths;
                if (HDagPath::getAllPathsTo(path.node(), paths))
                {
                    const std::vector<RyxSornNode*> named = index.FindAll(bare.substr(0, digits), nameSpace, paths);
                    // The list counts from 0, so "twin2" takes named[2], the third. Too high a
                    // number, or a node already bound, leaves no candidate.
                    if (number < named.size() && !named[number]->GetDagPath()) candidate = named[number];
                }
            }
        }
        if (!candidate || IsUnmatchedHelperRoot(path, candidate, m_import)) continue;
        // A node found by a unique name or by its number keeps its first binding; one found as
        // clashing may be bound again by a later host path.
        if (!clashing && candidate->GetDagPath()) continue;

        // Stored before ResolveUserPropertyNames runs, which returns at once for a node without a
        // host path.
        candidate->SetDagPath(&path);
        candidate->mMerged = true;
        if (const YRyxNodeAttribute* attribute = candidate->GetNodeAttribute())
        {
            if (attribute->GetAttributeType() == YRyxNodeAttribute::eCamera)
            {
                const HObject shape = HFnCamera(path).object();
                candidate->SetShapeObject(&shape);
            }
            else if (attribute->GetAttributeType() == YRyxNodeAttribute::eLight)
            {
                const HObject shape = HFnLight(path).object();
                candidate->SetShapeObject(&shape);
            }
            ResolveUserPropertyNames(candidate);
        }
    }
    return HStatus::kSuccess;
}

// Collects the names of the host node's children in a set, then looks up each SDK child's bare
// name. A helper root without children counts as unmatched, and Apply leaves such a root unbound.
bool IsUnmatchedHelperRoot(const HDagPath& hostPath, YRyxNode* node, YRyxPluginBase* base)
{
    if (!node || !base || !base->IsRyxRootNode(node)) return false;
    std::unordered_set<std::string> hostChildren;
    for (unsigned i = 0; i < hostPath.childCount(); ++i)
        hostChildren.insert(HFnDependencyNode(hostPath.child(i)).name().asChar());
    for (int i = 0; i < node->GetChildCount(false); ++i)
        if (hostChildren.count(node->GetChild(i)->GetNameWithoutNameSpacePrefix().ToChars())) return false;
    return true;
}

// Tries every path, as an instanced host node has several. Namespaces are not compared. ClashIndex
// applies the same rule through hashes, so a change to one needs the same change in the other.
bool RyxSornMergeNodeMatcher::FindPathEquivalent(YRyxNode* node, const HDagPath& hostPath)
{
    if (!node) return false;
    const YRyxPath sdkPath(node);
    HDagPathArray paths;
    if (!HDagPath::getAllPathsTo(hostPath.node(), paths)) return false;
    for (unsigned i = 0; i < paths.length(); ++i)
        if (ComparePath(sdkPath, paths[i])) return true;
    return false;
}

bool RyxSornMergeNodeMatcher::ComparePath(const YRyxPath& sdkPath, const HDagPath& hostPath)
{
    const int parents = sdkPath.GetParentCount();
    // The SDK count includes the scene root and the host length includes the node itself, so they
    // balance: root, a, b above a node make 3, as does the host path a, b, node.
    if (static_cast<int>(hostPath.length()) != parents) return false;
    int top = 0;
    if (parents > 0)
    {
        const char* topName = sdkPath.GetParentNodeName(0);
        if (topName && std::strcmp(topName, "Model::RootNode") == 0) top = 1;
    }
    HDagPath host = hostPath;
    // From the direct parent upwards, one host level popped for each SDK parent. In the case of
    // three parents, level 2 compares "b" and level 1 compares "a"; level 0, the scene root, is
    // left out.
    for (int level = parents - 1; level >= top; --level)
    {
        host.pop();
        YRyxNode* parent = sdkPath.GetParentNode(level);
        // When the topmost parent is not the scene root it is compared as well, but the host path
        // is empty by then, so such a tree never matches.
        if (!parent || host.length() == 0) return false;
        if (AfterLastColon(HostNodeName(host)) != parent->GetNameWithoutNameSpacePrefix().ToChars())
            return false;
    }
    return true;
}

void RyxSornMergeNodeMatcher::ResolveUserPropertyNames(RyxSornNode* node)
{
    if (!node || !node->GetDagPath()) return;
    HStatus status;
    HFnTransform transform(*node->GetDagPath(), &status);
    if (!status) return;
    // Properties without an attribute of their exact name wait here for the numbered names tried
    // in the second pass.
    std::vector<std::pair<YRyxUserProperty*, std::string>> kept;
    for (int i = 0; i < node->GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node->GetProperty(i);
        if (!property || !property->GetFlag(YRyxUserProperty::eUser)) continue;
        const std::string label = property->GetLabel(true).ToChars();
        std::string name = label;
        Blanks(name);
        const HObject attribute = transform.attribute(name.c_str());
        // An attribute that exists with another type ends the matter: the property is neither
        // mapped nor tried with a number.
        if (attribute.isNull())
            kept.emplace_back(property, label);
        else if (UserPropertyTypesMatch(property, attribute))
            AddAttributeName(node, label, attribute);
    }
    for (const auto& [property, label] : kept)
        for (int number = 1; number <= 10; ++number)
        {
            // For the label "my prop" this tries "my_prop1" up to "my_prop10".
            std::string name = label + std::to_string(number);
            Blanks(name);
            const HObject attribute = transform.attribute(name.c_str());
            if (attribute.isNull()) continue;
            if (UserPropertyTypesMatch(property, attribute)) AddAttributeName(node, label, attribute);
            // The first numbered attribute that exists ends the search, whether or not its type
            // agreed.
            break;
        }
}

bool RyxSornMergeNodeMatcher::UserPropertyTypesMatch(YRyxUserProperty* property, const HObject& attribute)
{
    if (!property) return false;
    HStatus status;
    const HFnNumericAttribute numeric(attribute, &status);
    // An attribute that is not numeric matches no property type, so a text property is never
    // mapped.
    if (!status) return false;
    const YRyxUserProperty::EUserPropertyType type = property->GetPropertyType();
    // Widths are grouped, so a byte or a short matches an integer property just as an int does.
    switch (numeric.unitType())
    {
    case HFnNumericData::kBoolean:
        return type == YRyxUserProperty::eBool;
    case HFnNumericData::kByte:
    case HFnNumericData::kChar:
    case HFnNumericData::kShort:
    case HFnNumericData::kInt:
        return type == YRyxUserProperty::eInteger;
    case HFnNumericData::kFloat:
    case HFnNumericData::kDouble:
        return type == YRyxUserProperty::eReal;
    // Three components can stand for a colour or a vector, and the attribute's unit type does not
    // tell which, so both are accepted.
    case HFnNumericData::k3Float:
    case HFnNumericData::k3Double:
        return type == YRyxUserProperty::eColor || type == YRyxUserProperty::eVector;
    default:
        return false;
    }
}

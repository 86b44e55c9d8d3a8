// The round trip swept over what the host can hold: the scene as the host evaluates it (world
// matrices, attribute values at times, the sources of connections, mesh points and normals, surface
// CVs, skin weights by influence, blend-shape weights by target, the shader of each face), captured
// on the scene as built and read again on what came back. A node that came back is found by its path,
// a shape by its transform and kind, any other node by its name or, when the import named it anew,
// along the connections that tied it to nodes found already. Two captures compare into differences,
// each with the names a warning would use for it.
#pragma once

#include "plugin/tests/ryxsornroundtrip.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndeformer.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hhost.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// A connection of a recorded node to another: the leaf attributes of both ends, by long name.
struct SweepLink
{
    bool incoming = false;
    std::string ownAttribute;
    std::size_t other = 0;
    std::string otherAttribute;
};

struct SweepNode
{
    std::string kind;
    std::string name;
    std::string label; // what a difference calls it: the path of a hierarchy node, else the name
    bool dag = false;
    bool transform = false;
    std::string parentPath; // a shape's transform
    bool intermediate = false;
    int ordinal = 0; // among the shapes of its kind and state under that transform
    std::vector<SweepLink> links;
    std::vector<std::string> dynamics; // the long names of its dynamic attributes
};

// One thing read on one node: a plug's value at each time ("Value"), the sources that feed an
// attribute ("Sources"), or a view of the whole node.
enum class SweepProbe
{
    Node,
    Value,
    Sources,
    World,
    Points,
    Polygons,
    Normals,
    Colours,
    Uvs,
    Surface,
    Shaders,
    SkinWeights,
    BlendWeight,
    Scene, // a setting of the scene (units, playback range), on the record that stands for the scene
    Visible, // a hierarchy node is shown: it and every node above it are visible
};

struct SweepEntry
{
    std::size_t node = 0;
    SweepProbe probe = SweepProbe::Value;
    std::string plug;               // the attribute path read ("translateX", "weightList[0].weights[1]")
    std::vector<std::string> names; // the attribute names a warning may use for it; none for the node
    std::vector<std::string> words; // or the words, lower case ("normal", "bind pose")
    std::vector<double> numbers;
    std::string text;
};

struct SweepCapture
{
    std::vector<SweepNode> nodes;
    std::vector<std::uint64_t> serials; // the counterpart of each record, 0 when none came back
    std::map<std::string, SweepEntry> entries;
};

struct SweepDifference
{
    std::string key;
    std::size_t node = 0;
    std::string text;
    std::vector<std::string> words; // for a difference no entry reads: the words a warning would use
};

// Times (seconds) on frames of the export's rate, on and between the keys the sweep sets.
inline const std::vector<double>& SweepTimes()
{
    static const std::vector<double> times = {0.5, 0.6, 0.8, 1.0, 1.2, 1.5, 1.8, 2.0};
    return times;
}

inline HScene& SweepScene()
{
    return HHost::instance().scene();
}

inline void SweepSetTime(double seconds)
{
    SweepScene().settings().currentTime = HTime(seconds, HTime::kSeconds);
}

inline std::string SweepNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Whether the host shows the node at the end of the path now: it and every node above it visible.
inline bool SweepShown(const HNodePath& path)
{
    for (std::uint64_t step : path)
    {
        const HSceneNode* on = SweepScene().node(step);
        const HAttributePtr visibility = on ? on->findAttribute("visibility") : nullptr;
        double value = 1.0;
        std::string error;
        if (visibility && SweepScene().readNumber(HPlug(on->object(), HPlug::stepsTo(visibility)), value, error) &&
            value == 0.0)
            return false;
    }
    return true;
}

// The attribute path of a plug's steps, every compound on the way, long names, with every index
// ("weightList[2].weights[0]", "translate.translateX"); with bare, without indices.
inline std::string SweepPlugPath(const std::vector<HPlugStep>& steps, bool bare)
{
    std::string text;
    for (const HPlugStep& step : steps)
    {
        if (!text.empty()) text += ".";
        text += step.attribute->longName;
        if (!bare && step.index >= 0) text += "[" + std::to_string(step.index) + "]";
    }
    return text;
}

// The names a warning may give an attribute: its long and short names and those of the compounds
// above it.
inline std::vector<std::string> SweepAttributeNames(const HAttribute* attribute)
{
    std::vector<std::string> names;
    for (; attribute; attribute = attribute->parent)
    {
        names.push_back(attribute->longName);
        if (attribute->shortName != attribute->longName) names.push_back(attribute->shortName);
    }
    return names;
}

inline bool SweepIsCurve(const HSceneNode& node)
{
    return HKinds::derives(node.kind, HFn::kAnimCurve);
}

// Nodes the capture leaves out: curves (their values are read on the plugs they drive) and group ids,
// the host's own bookkeeping of a deformer's members.
inline bool SweepCaptured(const HSceneNode& node)
{
    return !node.isDefault && !SweepIsCurve(node) && !HKinds::derives(node.kind, HFn::kGroupId);
}

// True when a node of kind after holds every static attribute of kind before (a phong stands for
// a lambert, not the other way round).
inline bool SweepHoldsKind(HFn::Type after, HFn::Type before)
{
    if (after == before) return true;
    const HKindInfo* info = HKinds::info(before);
    if (!info || HKinds::isDag(after) != HKinds::isDag(before)) return false;
    for (const HAttributePtr& attribute : info->attributes)
        if (!HKinds::findStatic(after, attribute->longName)) return false;
    return true;
}

class SweepCapturer
{
public:
    SweepCapturer() : m_scene(SweepScene()) {}

    // The scene as it stands: its nodes (animation curves and the nodes every scene holds left out)
    // and every entry read.
    SweepCapture Original()
    {
        SweepCapture capture;
        std::unordered_map<std::uint64_t, std::size_t> index;
        for (std::uint64_t serial : m_scene.nodes())
        {
            const HSceneNode* node = m_scene.node(serial);
            if (!node || !SweepCaptured(*node)) continue;
            index[serial] = capture.nodes.size();
            capture.nodes.push_back(Record(*node));
            capture.serials.push_back(serial);
        }
        for (std::size_t i = 0; i < capture.nodes.size(); ++i)
        {
            const HSceneNode& node = *m_scene.node(capture.serials[i]);
            for (const HScene::NodeLink& link : m_scene.nodeLinks(node))
            {
                const auto other = index.find(link.other->node);
                if (other == index.end() || link.other->ownSteps.empty() || link.other->steps.empty()) continue;
                capture.nodes[i].links.push_back({!link.asSource, link.other->ownSteps.back().attribute->longName,
                                                  other->second, link.other->steps.back().attribute->longName});
            }
        }
        for (std::size_t i = 0; i < capture.nodes.size(); ++i)
            AddEntries(capture, i);
        // the scene's own settings, on a record of their own
        SweepNode scene;
        scene.kind = "scene";
        scene.label = "scene";
        capture.nodes.push_back(scene);
        capture.serials.push_back(kSceneSerial);
        const std::size_t at = capture.nodes.size() - 1;
        Add(capture, at, SweepProbe::Scene, "time", {}, "time unit", {"time unit", "frame rate", "frames per second"});
        Add(capture, at, SweepProbe::Scene, "distance", {}, "distance unit", {"distance unit", "linear unit"});
        Add(capture, at, SweepProbe::Scene, "angle", {}, "angle unit", {"angle unit", "angular unit"});
        Add(capture, at, SweepProbe::Scene, "playback", {}, "playback range", {"playback", "range"});
        Read(capture);
        return capture;
    }

    static constexpr std::uint64_t kSceneSerial = ~std::uint64_t(0);

    // What came back of the original: each node's counterpart, and the original's entries read on it.
    SweepCapture Counterpart(const SweepCapture& original)
    {
        SweepCapture capture;
        capture.nodes = original.nodes;
        capture.entries = original.entries;
        capture.serials.assign(original.nodes.size(), 0);
        m_resolving.assign(original.nodes.size(), false);
        m_resolved.assign(original.nodes.size(), false);
        m_claimed.clear();
        // hierarchy nodes first: the others are found along their connections to them
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < capture.nodes.size(); ++i)
                if (capture.nodes[i].kind == "scene")
                    capture.serials[i] = kSceneSerial;
                else if (capture.nodes[i].dag == (pass == 0))
                    Resolve(capture, i);
        Read(capture);
        return capture;
    }

private:
    SweepNode Record(const HSceneNode& node) const
    {
        SweepNode made;
        made.kind = HKinds::name(node.kind);
        made.name = node.name;
        made.dag = node.isDag();
        made.transform = node.isTransform();
        const std::vector<HNodePath> paths = node.isDag() ? m_scene.pathsTo(node.serial) : std::vector<HNodePath>();
        made.label = paths.empty() ? node.name : m_scene.fullPathName(paths.front());
        for (const HAttributePtr& attribute : node.dynamicAttributes)
        {
            made.dynamics.push_back(attribute->longName);
            for (const HAttributePtr& child : attribute->children)
                made.dynamics.push_back(child->longName);
        }
        if (made.dag && !made.transform && !paths.empty())
        {
            HNodePath parent = paths.front();
            parent.pop_back();
            made.parentPath = parent.empty() ? "" : m_scene.fullPathName(parent);
            made.intermediate = m_scene.isIntermediate(node);
            const std::vector<std::uint64_t>& siblings =
                m_scene.children(parent.empty() ? 0 : parent.back());
            for (std::uint64_t sibling : siblings)
            {
                if (sibling == node.serial) break;
                const HSceneNode* other = m_scene.node(sibling);
                made.ordinal += other && other->kind == node.kind && m_scene.isIntermediate(*other) == made.intermediate;
            }
        }
        return made;
    }

    static std::string Key(const SweepNode& node, const std::string& what) { return node.label + "|" + what; }

    void Add(SweepCapture& capture, std::size_t node, SweepProbe probe, const std::string& plug,
             std::vector<std::string> names, const std::string& what, std::vector<std::string> words = {})
    {
        SweepEntry entry;
        entry.node = node;
        entry.probe = probe;
        entry.plug = plug;
        entry.names = std::move(names);
        entry.words = std::move(words);
        capture.entries[Key(capture.nodes[node], what)] = std::move(entry);
    }

    // The leaf plugs of an attribute that hold values: each existing array element (index 0 of an
    // array that has none), each child of a compound.
    void LeafPlugs(const HSceneNode& node, std::vector<HPlugStep> steps, std::vector<std::vector<HPlugStep>>& out) const
    {
        const HAttributePtr& attribute = steps.back().attribute;
        if (attribute->kind == HAttribute::Kind::Message || attribute->kind == HAttribute::Kind::Geometry) return;
        if (!attribute->storable || !attribute->readable) return;
        if (attribute->array && steps.back().index < 0)
        {
            HIntArray indices;
            HPlug(node.object(), steps).getExistingArrayAttributeIndices(indices);
            for (int index : indices)
            {
                steps.back().index = index;
                LeafPlugs(node, steps, out);
            }
            return;
        }
        if (!attribute->children.empty())
        {
            for (const HAttributePtr& child : attribute->children)
            {
                std::vector<HPlugStep> down = steps;
                down.push_back({child, -1});
                LeafPlugs(node, down, out);
            }
            return;
        }
        out.push_back(steps);
    }

    void AddEntries(SweepCapture& capture, std::size_t i)
    {
        const HSceneNode& node = *m_scene.node(capture.serials[i]);
        Add(capture, i, SweepProbe::Node, "", {}, "node");
        const bool skin = HKinds::derives(node.kind, HFn::kSkinCluster);
        const bool blend = HKinds::derives(node.kind, HFn::kBlendShape);
        const bool pose = HKinds::derives(node.kind, HFn::kPoseNode);
        for (const HAttributePtr& attribute : node.allAttributes())
        {
            if (attribute->parent) continue;
            // a skin's and a blend shape's arrays are read by influence and by target below; a pose's by
            // member (its matrices follow its members' order, which the import may change)
            if ((skin || blend || pose) && attribute->array) continue;
            // a hierarchy node's own visibility counts as what it makes shown (below)
            if (node.isDag() && attribute->longName == "visibility") continue;
            std::vector<std::vector<HPlugStep>> leaves;
            LeafPlugs(node, {{attribute, -1}}, leaves);
            for (const std::vector<HPlugStep>& leaf : leaves)
            {
                const std::string path = SweepPlugPath(leaf, false);
                Add(capture, i, SweepProbe::Value, path, SweepAttributeNames(leaf.back().attribute.get()), path);
            }
        }
        // every attribute fed from another recorded node, or by a driven key
        for (const auto& [key, link] : node.sources)
        {
            const HSceneNode* source = m_scene.node(link.node);
            if (!source || link.ownSteps.empty()) continue;
            if (SweepIsCurve(*source) ? !Driven(*source) : !SweepCaptured(*source)) continue;
            // a warning may name the source instead: its name or its kind ("its wrap deformer")
            std::vector<std::string> names = SweepAttributeNames(link.ownSteps.back().attribute.get());
            names.push_back(source->name);
            names.push_back(HKinds::name(source->kind));
            const std::string path = SweepPlugPath(link.ownSteps, true);
            auto entry = capture.entries.find(Key(capture.nodes[i], "sources of " + path));
            if (entry == capture.entries.end())
                Add(capture, i, SweepProbe::Sources, path, names, "sources of " + path);
            else
                entry->second.names.insert(entry->second.names.end(), names.begin(), names.end());
        }
        if (node.isTransform()) Add(capture, i, SweepProbe::World, "", {}, "world matrix", {"matrix", "transform", "moves"});
        // what is drawn is a node without children (a shape, or an empty transform): whether it shows
        // follows from its own visibility and its parents'
        if (node.isDag() && node.children.empty())
            Add(capture, i, SweepProbe::Visible, "", {"visibility"}, "shown", {"visib", "hidden", "shown"});
        // the shape a deformer feeds shows what the host computes from the chain's input, which the
        // stand-in does not: the input shape and the deformers are read instead
        HPlug fed;
        const bool computed = (node.mesh || node.surface) &&
                              m_scene.sourceOf(HPlug(node.object(), HPlug::stepsTo(node.findAttribute(node.mesh ? "inMesh" : "inSurface"))), fed);
        if (node.mesh && !computed)
        {
            Add(capture, i, SweepProbe::Points, "", {}, "points", {"point", "vert"});
            Add(capture, i, SweepProbe::Polygons, "", {}, "polygons", {"polygon", "face"});
            Add(capture, i, SweepProbe::Normals, "", {}, "normals", {"normal", "hard edge", "smooth"});
            Add(capture, i, SweepProbe::Colours, "", {}, "colours", {"colour", "color"});
            Add(capture, i, SweepProbe::Uvs, "", {}, "UVs", {"uv"});
        }
        if (node.surface && !computed) Add(capture, i, SweepProbe::Surface, "", {}, "surface", {"surface", "cv", "knot", "closed"});
        if (node.mesh || node.surface) Add(capture, i, SweepProbe::Shaders, "", {}, "shaders", {"shader", "material"});
        if (skin)
        {
            HStatus status;
            const HFnSkinCluster fn(node.object(), &status);
            HDagPathArray influences;
            if (status) fn.influenceObjects(influences);
            for (const HDagPath& influence : influences)
            {
                const std::string label = influence.fullPathName().str();
                Add(capture, i, SweepProbe::SkinWeights, label, {}, "weights of " + label, {"weight"});
            }
        }
        if (blend)
            for (const auto& [signature, plug] : BlendTargets(node))
                Add(capture, i, SweepProbe::BlendWeight, signature, {}, "weight of target " + signature, {"weight", "target"});
        if (pose)
            for (const auto& [member, matrix] : PoseMatrices(node))
                Add(capture, i, SweepProbe::Value, "", {"worldMatrix", "members"}, "bind matrix of " + member, {"bind pose", "bind matrix"});
    }

    // A curve whose input is fed: a driven key.
    bool Driven(const HSceneNode& curve) const
    {
        for (const auto& [key, link] : curve.sources)
            if (!link.ownSteps.empty() && link.ownSteps.back().attribute->longName == "input") return true;
        return false;
    }

    // The text of a node (by serial) as the capture calls it: its original's label, or its kind for a
    // node that was not there.
    std::string Describe(std::uint64_t serial) const
    {
        const auto found = m_labels.find(serial);
        if (found != m_labels.end()) return found->second;
        const HSceneNode* node = m_scene.node(serial);
        return node ? "a new " + HKinds::name(node->kind) : "nothing";
    }

    std::string SourceText(const HLink& link) const
    {
        const HSceneNode* source = m_scene.node(link.node);
        if (!source) return "nothing";
        if (SweepIsCurve(*source))
        {
            for (const auto& [key, input] : source->sources)
                if (!input.ownSteps.empty() && input.ownSteps.back().attribute->longName == "input")
                    return "a curve driven by " + Describe(input.node) + "." + SweepPlugPath(input.steps, true);
            return "a curve";
        }
        return Describe(link.node) + "." + SweepPlugPath(link.steps, true);
    }

    // Each target of a blend shape by the points of its shape, with the weight plug that blends it in.
    std::vector<std::pair<std::string, std::string>> BlendTargets(const HSceneNode& node) const
    {
        std::vector<std::pair<std::string, std::string>> out;
        HStatus status;
        HFnBlendShapeDeformer fn(node.object(), &status);
        if (!status) return out;
        HObjectArray bases;
        HIntArray weights;
        fn.getBaseObjects(bases);
        fn.weightIndexList(weights);
        for (const HObject& base : bases)
            for (int w : weights)
            {
                HObjectArray targets;
                fn.getTargets(base, w, targets);
                for (const HObject& target : targets)
                {
                    const HSceneNode* shape = m_scene.node(target.serial());
                    std::string signature = "(";
                    if (shape && shape->mesh)
                        for (const HPoint& p : shape->mesh->points)
                            signature += SweepNumber(p.x) + " " + SweepNumber(p.y) + " " + SweepNumber(p.z) + ", ";
                    signature += ")";
                    out.emplace_back(signature, "weight[" + std::to_string(w) + "]");
                }
            }
        return out;
    }

    // A pose's matrix of each member, by the member's label.
    std::vector<std::pair<std::string, std::vector<double>>> PoseMatrices(const HSceneNode& node) const
    {
        std::vector<std::pair<std::string, std::vector<double>>> out;
        for (const auto& [key, link] : node.sources)
        {
            if (link.ownSteps.size() != 1 || link.ownSteps.back().attribute->longName != "members") continue;
            const std::string plug =
                m_scene.uniqueName(node.serial) + ".worldMatrix[" + std::to_string(link.ownSteps.back().index) + "]";
            HPlug matrixPlug;
            std::string error;
            HMatrix matrix;
            std::vector<double> numbers;
            if (m_scene.plugFromText(plug, matrixPlug, error) && m_scene.readMatrix(matrixPlug, matrix, error))
                for (unsigned r = 0; r < 4; ++r)
                    for (unsigned c = 0; c < 4; ++c)
                        numbers.push_back(matrix(r, c));
            out.emplace_back(Describe(link.node), numbers);
        }
        return out;
    }

    // The counterpart of record i: a hierarchy node by its path (a shape by its transform, kind and
    // place among such shapes), another node by its name, else along its connections.
    std::uint64_t Resolve(SweepCapture& capture, std::size_t i)
    {
        if (m_resolved[i]) return capture.serials[i];
        if (m_resolving[i]) return 0;
        m_resolving[i] = true;
        const SweepNode& record = capture.nodes[i];
        const HKindInfo* kind = HKinds::byName(record.kind);
        const HFn::Type code = kind ? kind->code : HFn::kInvalid;
        std::uint64_t found = 0;
        std::string error;
        HNodePath path;
        std::uint64_t serial = 0;
        if (record.transform)
        {
            if (m_scene.resolve(record.label, serial, path, error)) found = serial;
        }
        else if (record.dag)
        {
            std::uint64_t parent = 0;
            if (record.parentPath.empty() || m_scene.resolve(record.parentPath, parent, path, error))
            {
                int ordinal = 0;
                for (std::uint64_t child : m_scene.children(parent))
                {
                    const HSceneNode* node = m_scene.node(child);
                    if (!node || node->isTransform() || !SweepHoldsKind(node->kind, code) ||
                        m_scene.isIntermediate(*node) != record.intermediate)
                        continue;
                    if (ordinal++ == record.ordinal)
                    {
                        found = child;
                        break;
                    }
                }
            }
        }
        else
        {
            if (m_scene.resolve(record.name, serial, path, error) && !m_claimed.count(serial))
                if (const HSceneNode* node = m_scene.node(serial); node && !node->isDag() && SweepHoldsKind(node->kind, code))
                    found = serial;
            for (std::size_t l = 0; !found && l < record.links.size(); ++l)
            {
                const SweepLink& link = record.links[l];
                const std::uint64_t other = Resolve(capture, link.other);
                const HSceneNode* otherNode = other ? m_scene.node(other) : nullptr;
                if (!otherNode) continue;
                for (const HScene::NodeLink& candidate : m_scene.nodeLinks(*otherNode))
                {
                    // seen from the other node, this node's link runs the other way
                    if (candidate.asSource != link.incoming || candidate.other->ownSteps.empty() ||
                        candidate.other->steps.empty() ||
                        candidate.other->ownSteps.back().attribute->longName != link.otherAttribute ||
                        candidate.other->steps.back().attribute->longName != link.ownAttribute)
                        continue;
                    const HSceneNode* node = m_scene.node(candidate.other->node);
                    if (!node || node->isDag() || m_claimed.count(node->serial) || !SweepHoldsKind(node->kind, code))
                        continue;
                    found = node->serial;
                    break;
                }
            }
        }
        m_resolving[i] = false;
        m_resolved[i] = true;
        capture.serials[i] = found;
        if (found) m_claimed.insert(found);
        return found;
    }

    void ReadValue(const std::string& nodeName, const std::string& plugPath, SweepEntry& entry) const
    {
        HPlug plug;
        std::string error;
        if (!m_scene.plugFromText(nodeName + "." + plugPath, plug, error))
        {
            entry.text = "no attribute " + plugPath;
            return;
        }
        const HAttribute& attribute = *plug.steps().back().attribute;
        if (attribute.kind == HAttribute::Kind::String)
        {
            if (!m_scene.readText(plug, entry.text, error)) entry.text = error;
            // a file name counts as the file it names: its content when it is there (an embedded
            // texture comes back as a copy beside the file), else its path
            if (attribute.usedAsFilename && !entry.text.empty())
            {
                const std::filesystem::path file = std::filesystem::absolute(entry.text).lexically_normal();
                std::ifstream in(file, std::ios::binary);
                const std::string content = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
                entry.text = in ? "a file of " + std::to_string(content.size()) + " bytes, hash " +
                                      std::to_string(std::hash<std::string>()(content))
                                : file.string();
            }
            return;
        }
        if (attribute.kind == HAttribute::Kind::Matrix)
        {
            HMatrix matrix;
            if (!m_scene.readMatrix(plug, matrix, error)) entry.text = error;
            for (unsigned r = 0; r < 4; ++r)
                for (unsigned c = 0; c < 4; ++c)
                    entry.numbers.push_back(matrix(r, c));
            return;
        }
        for (double t : SweepTimes())
        {
            SweepSetTime(t);
            double value = 0.0;
            if (!m_scene.readNumber(plug, value, error))
            {
                entry.text = error;
                return;
            }
            entry.numbers.push_back(value);
        }
    }

    void ReadMesh(const HMeshData& mesh, SweepEntry& entry) const
    {
        switch (entry.probe)
        {
        case SweepProbe::Points:
            for (const HPoint& p : mesh.points)
                entry.numbers.insert(entry.numbers.end(), {p.x, p.y, p.z});
            break;
        case SweepProbe::Polygons:
            for (std::size_t f = 0; f < mesh.counts.size(); ++f)
            {
                entry.numbers.push_back(mesh.counts[f]);
                for (int k = 0; k < mesh.counts[f]; ++k)
                    entry.numbers.push_back(mesh.vertices[std::size_t(mesh.faceVertex(int(f), k))]);
            }
            break;
        case SweepProbe::Normals:
            for (std::size_t fv = 0; fv < mesh.vertices.size(); ++fv)
            {
                const int id = fv < mesh.normalIds.size() ? mesh.normalIds[fv] : -1;
                const HVector n = id >= 0 && std::size_t(id) < mesh.normals.size() ? mesh.normals[std::size_t(id)] : HVector();
                entry.numbers.insert(entry.numbers.end(), {n.x, n.y, n.z});
            }
            break;
        case SweepProbe::Colours:
            for (const HColor& c : mesh.colors)
                // an unset colour (a negative part) reads alike whatever its parts
                if (c.r < 0 || c.g < 0 || c.b < 0 || c.a < 0)
                    entry.numbers.insert(entry.numbers.end(), {-1, -1, -1, -1});
                else
                    entry.numbers.insert(entry.numbers.end(), {c.r, c.g, c.b, c.a});
            break;
        case SweepProbe::Uvs:
        {
            // each set as its UV per face-vertex; the sets sorted, their names left out
            std::vector<std::string> sets;
            for (const HUvSet& set : mesh.uvSets)
            {
                std::string text;
                bool any = false;
                for (int id : set.ids)
                {
                    const bool has = id >= 0 && std::size_t(id) < set.u.size();
                    any = any || has;
                    text += has ? SweepNumber(set.u[std::size_t(id)]) + "," + SweepNumber(set.v[std::size_t(id)]) + " " : "- ";
                }
                if (any) sets.push_back(text);
            }
            std::sort(sets.begin(), sets.end());
            for (const std::string& set : sets)
                entry.text += "[" + set + "]";
            break;
        }
        default:
            break;
        }
    }

    // The shader of each face (of a surface: of the whole shape), by name; "none" for a face without.
    std::string Shaders(const HSceneNode& node) const
    {
        const std::vector<HNodePath> paths = m_scene.pathsTo(node.serial);
        if (paths.empty()) return "";
        HDagPath path;
        if (!ExtractPath(m_scene.fullPathName(paths.front()).c_str(), path)) return "";
        std::vector<std::string> names;
        auto shaderOf = [&](const HObject& group)
        {
            HPlug plug;
            std::string error;
            HPlug source;
            const std::string text = m_scene.uniqueName(group.serial()) + ".surfaceShader";
            if (!m_scene.plugFromText(text, plug, error) || !m_scene.sourceOf(plug, source)) return std::string("none");
            const HSceneNode* shader = m_scene.node(source.node().serial());
            return shader ? shader->name : std::string("none");
        };
        if (node.mesh)
        {
            HObjectArray groups;
            HIntArray indices;
            HFnMesh(path).getConnectedShaders(0, groups, indices);
            for (int index : indices)
                names.push_back(index >= 0 && unsigned(index) < groups.length() ? shaderOf(groups[unsigned(index)]) : "none");
        }
        else
        {
            // a surface is shaded by the first group holding it, or else holding its transform
            std::vector<std::uint64_t> sets = m_scene.setsHolding(node.serial);
            if (paths.front().size() > 1)
                for (std::uint64_t set : m_scene.setsHolding(paths.front()[paths.front().size() - 2]))
                    sets.push_back(set);
            for (std::uint64_t set : sets)
                if (const HSceneNode* group = m_scene.node(set); group && group->kind == HFn::kShadingGroup)
                {
                    names.push_back(shaderOf(group->object()));
                    break;
                }
            if (names.empty()) names.push_back("none");
        }
        std::string text;
        for (std::string& name : names)
            // the import's stand-in for no material
            text += (name == "Default_Material" ? "none" : name) + " ";
        return text;
    }

    void ReadEntry(const SweepCapture& capture, SweepEntry& entry) const
    {
        const std::uint64_t serial = capture.serials[entry.node];
        if (entry.probe == SweepProbe::Scene)
        {
            const HSceneSettings& settings = m_scene.settings();
            if (entry.plug == "time")
                entry.numbers = {HTime::perSecond(settings.timeUnit)};
            else if (entry.plug == "distance")
                entry.numbers = {HDistance::centimetres(settings.distanceUnit)};
            else if (entry.plug == "angle")
                entry.numbers = {double(settings.angleUnit)};
            else
                entry.numbers = {settings.minTime.as(HTime::kSeconds), settings.maxTime.as(HTime::kSeconds)};
            return;
        }
        const HSceneNode* node = serial ? m_scene.node(serial) : nullptr;
        if (!node) return;
        const SweepNode& record = capture.nodes[entry.node];
        const std::string name = m_scene.uniqueName(serial);
        switch (entry.probe)
        {
        case SweepProbe::Node:
            // a transform is the kind it was (a joint is no transform); another node may come back as a
            // kind that holds its attributes (a phong for a lambert, a locator for a plain null)
            entry.text = record.kind;
            if (record.transform ? HKinds::name(node->kind) != record.kind
                                 : !HKinds::byName(record.kind) || !SweepHoldsKind(node->kind, HKinds::byName(record.kind)->code))
                entry.text = HKinds::name(node->kind);
            break;
        case SweepProbe::Value:
            // a pose's matrix of a member (no plug) is read by the member's label, in Read
            if (!entry.plug.empty()) ReadValue(name, entry.plug, entry);
            break;
        case SweepProbe::Sources:
        {
            std::vector<std::string> sources;
            for (const auto& [key, link] : node->sources)
                if (!link.ownSteps.empty() && SweepPlugPath(link.ownSteps, true) == entry.plug)
                {
                    const HSceneNode* source = m_scene.node(link.node);
                    // a time curve counts as the value it gives; a driven key names its driver
                    if (source && SweepIsCurve(*source) && SourceText(link) == "a curve") continue;
                    if (source && !SweepIsCurve(*source) && !SweepCaptured(*source)) continue;
                    sources.push_back(SourceText(link));
                }
            std::sort(sources.begin(), sources.end());
            for (const std::string& source : sources)
                entry.text += source + "; ";
            break;
        }
        case SweepProbe::World:
        {
            const std::vector<HNodePath> paths = m_scene.pathsTo(serial);
            if (paths.empty()) break;
            for (double t : SweepTimes())
            {
                SweepSetTime(t);
                const HMatrix m = m_scene.pathMatrix(paths.front(), paths.front().size());
                for (unsigned r = 0; r < 4; ++r)
                    for (unsigned c = 0; c < 4; ++c)
                        entry.numbers.push_back(m(r, c));
            }
            break;
        }
        case SweepProbe::Visible:
        {
            const std::vector<HNodePath> paths = m_scene.pathsTo(serial);
            if (paths.empty()) break;
            for (double t : SweepTimes())
            {
                SweepSetTime(t);
                entry.numbers.push_back(SweepShown(paths.front()) ? 1.0 : 0.0);
            }
            break;
        }
        case SweepProbe::Points:
        case SweepProbe::Polygons:
        case SweepProbe::Normals:
        case SweepProbe::Colours:
        case SweepProbe::Uvs:
            if (node->mesh) ReadMesh(*node->mesh, entry);
            break;
        case SweepProbe::Surface:
            if (node->surface)
            {
                const HSurfaceData& s = *node->surface;
                entry.numbers = {double(s.degreeU), double(s.degreeV), double(s.formU), double(s.formV), double(s.cvsU),
                                 double(s.cvsV)};
                entry.numbers.insert(entry.numbers.end(), s.knotsU.begin(), s.knotsU.end());
                entry.numbers.insert(entry.numbers.end(), s.knotsV.begin(), s.knotsV.end());
                for (const HPoint& p : s.cvs)
                    entry.numbers.insert(entry.numbers.end(), {p.x, p.y, p.z, p.w});
            }
            break;
        case SweepProbe::Shaders:
            entry.text = Shaders(*node);
            break;
        case SweepProbe::SkinWeights:
        {
            HStatus status;
            const HFnSkinCluster fn(node->object(), &status);
            HDagPathArray influences;
            HObjectArray outputs;
            if (!status) break;
            fn.influenceObjects(influences);
            fn.getOutputGeometry(outputs);
            for (unsigned k = 0; k < influences.length(); ++k)
            {
                if (Describe(influences[k].node().serial()) != entry.plug &&
                    influences[k].fullPathName().str() != entry.plug)
                    continue;
                for (const HObject& output : outputs)
                {
                    const std::vector<HNodePath> paths = m_scene.pathsTo(output.serial());
                    HDagPath shape;
                    if (paths.empty() || !ExtractPath(m_scene.fullPathName(paths.front()).c_str(), shape)) continue;
                    HDoubleArray weights;
                    fn.getWeights(shape, HObject(), k, weights);
                    entry.numbers.insert(entry.numbers.end(), weights.begin(), weights.end());
                }
                break;
            }
            break;
        }
        case SweepProbe::BlendWeight:
            for (const auto& [signature, plug] : BlendTargets(*node))
                if (signature == entry.plug)
                {
                    ReadValue(name, plug, entry);
                    break;
                }
            break;
        case SweepProbe::Scene: // read above
            break;
        }
    }

    void Read(SweepCapture& capture)
    {
        m_labels.clear();
        for (std::size_t i = 0; i < capture.nodes.size(); ++i)
            if (capture.serials[i]) m_labels[capture.serials[i]] = capture.nodes[i].label;
        const HTime before = m_scene.settings().currentTime;
        for (auto& [key, entry] : capture.entries)
        {
            entry.numbers.clear();
            entry.text.clear();
            ReadEntry(capture, entry);
            if (entry.probe == SweepProbe::Value && entry.plug.empty())
            {
                // a pose's matrix of a member, by the member's label in the key
                const std::uint64_t serial = capture.serials[entry.node];
                if (const HSceneNode* node = serial ? m_scene.node(serial) : nullptr)
                    for (const auto& [member, matrix] : PoseMatrices(*node))
                        if (key == Key(capture.nodes[entry.node], "bind matrix of " + member)) entry.numbers = matrix;
            }
        }
        m_scene.settings().currentTime = before;
    }

    HScene& m_scene;
    std::vector<bool> m_resolving;
    std::vector<bool> m_resolved;
    std::set<std::uint64_t> m_claimed;
    std::unordered_map<std::uint64_t, std::string> m_labels;
};

// The differences of after from before: a node that did not come back (once, for all its entries),
// an entry whose text differs, or whose numbers differ by more than relative times the largest
// magnitude of the before numbers (at least 1e-9 of it).
inline std::vector<SweepDifference> SweepCompare(const SweepCapture& before, const SweepCapture& after, double relative)
{
    std::vector<SweepDifference> out;
    std::set<std::size_t> lost;
    for (const auto& [key, entry] : before.entries)
    {
        const auto found = after.entries.find(key);
        const std::string& label = before.nodes[entry.node].label;
        // a node the before capture did not find either has nothing to compare
        if (before.serials[entry.node] == 0) continue;
        if (entry.node >= after.serials.size() || after.serials[entry.node] == 0 || found == after.entries.end())
        {
            if (lost.insert(entry.node).second)
                out.push_back({before.nodes[entry.node].label + "|node", entry.node, label + " did not come back", {}});
            continue;
        }
        const SweepEntry& other = found->second;
        if (other.text != entry.text)
        {
            out.push_back({key, entry.node,
                           key + ": \"" + entry.text.substr(0, 120) + "\" came back \"" + other.text.substr(0, 120) + "\"", {}});
            continue;
        }
        if (other.numbers.size() != entry.numbers.size())
        {
            out.push_back({key, entry.node,
                           key + ": " + std::to_string(entry.numbers.size()) + " values came back " +
                               std::to_string(other.numbers.size()), {}});
            continue;
        }
        double scale = 1e-9;
        for (double v : entry.numbers)
            scale = std::max(scale, std::fabs(v));
        for (std::size_t k = 0; k < entry.numbers.size(); ++k)
            if (!(std::fabs(other.numbers[k] - entry.numbers[k]) <= relative * scale))
            {
                out.push_back({key, entry.node,
                               key + ": " + SweepNumber(entry.numbers[k]) + " came back " + SweepNumber(other.numbers[k]) +
                                   " (value " + std::to_string(k) + ")", {}});
                break;
            }
    }
    return out;
}

// The words of a camel-case name, lower case, each cut to its first five letters so that a warning's
// "frame rotation" names "rotateFrame"; words of fewer than three letters are left out.
inline std::vector<std::string> SweepWords(const std::string& name)
{
    std::vector<std::string> words;
    std::string word;
    auto keep = [&words, &word]
    {
        if (word.size() >= 3) words.push_back(word.substr(0, 5));
        word.clear();
    };
    for (char c : name)
    {
        if (std::isupper(static_cast<unsigned char>(c))) keep();
        if (std::isalpha(static_cast<unsigned char>(c))) word += char(std::tolower(static_cast<unsigned char>(c)));
    }
    keep();
    return words;
}

// True when the name stands in the line as a word of its own (not inside a longer name).
inline bool SweepHasName(const std::string& line, const std::string& name)
{
    auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (std::size_t at = line.find(name); !name.empty() && at != std::string::npos; at = line.find(name, at + 1))
        if ((at == 0 || !part(line[at - 1])) && (at + name.size() == line.size() || !part(line[at + name.size()])))
            return true;
    return false;
}

// True when a line of the warnings names the difference: the node (its transform, or for an attribute
// a node it is connected to) and, for an attribute, one of its names, all the words of one, or one of
// the entry's words. A node that did not come back is named by its own name, or by a node it was
// connected to and the words of its kind ("Shape "|a|aShape": its wrap deformer").
inline bool SweepNamed(const SweepCapture& before, const SweepDifference& difference, const std::string& warnings)
{
    const SweepNode& node = before.nodes[difference.node];
    const auto entry = before.entries.find(difference.key);
    const std::vector<std::string> none;
    const std::vector<std::string>& names = entry == before.entries.end() ? none : entry->second.names;
    const std::vector<std::string>& words = entry == before.entries.end() ? difference.words : entry->second.words;
    const bool whole = names.empty() && words.empty();
    std::vector<std::string> nodeNames = {node.name};
    if (!node.parentPath.empty()) nodeNames.push_back(node.parentPath.substr(node.parentPath.rfind('|') + 1));
    if (!whole)
        for (const SweepLink& link : node.links)
            nodeNames.push_back(before.nodes[link.other].name);
    std::size_t start = 0;
    while (start < warnings.size())
    {
        std::size_t end = warnings.find('\n', start);
        if (end == std::string::npos) end = warnings.size();
        const std::string line = warnings.substr(start, end - start);
        start = end + 1;
        std::string lower = line;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto hasWords = [&lower](const std::string& name)
        {
            const std::vector<std::string> words = SweepWords(name);
            bool all = !words.empty();
            for (const std::string& word : words)
                all = all && lower.find(word) != std::string::npos;
            return all;
        };
        bool hasNode = node.kind == "scene";
        for (const std::string& name : nodeNames)
            hasNode = hasNode || SweepHasName(line, name);
        if (whole)
        {
            if (hasNode) return true;
            for (const SweepLink& link : node.links)
                if (SweepHasName(line, before.nodes[link.other].name) && hasWords(node.kind)) return true;
            continue;
        }
        if (!hasNode) continue;
        for (const std::string& name : names)
        {
            // one word names the attribute only when it is long enough to stand for it ("offset")
            const std::vector<std::string> words = SweepWords(name);
            if (SweepHasName(line, name) || ((words.size() > 1 || (words.size() == 1 && words[0].size() == 5)) && hasWords(name)))
                return true;
        }
        for (const std::string& word : words)
            if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

// The capture as a setting asks it to come back: with the import's normalisation of skin weights, each
// point's weights of a skin made to sum to 1.
inline SweepCapture SweepNormalized(SweepCapture capture)
{
    std::map<std::size_t, std::vector<SweepEntry*>> skins;
    for (auto& [key, entry] : capture.entries)
        if (entry.probe == SweepProbe::SkinWeights) skins[entry.node].push_back(&entry);
    for (auto& [node, entries] : skins)
    {
        std::vector<double> sums;
        for (const SweepEntry* entry : entries)
        {
            sums.resize(std::max(sums.size(), entry->numbers.size()), 0.0);
            for (std::size_t k = 0; k < entry->numbers.size(); ++k)
                sums[k] += entry->numbers[k];
        }
        for (SweepEntry* entry : entries)
            for (std::size_t k = 0; k < entry->numbers.size(); ++k)
                if (sums[k] > 0.0) entry->numbers[k] /= sums[k];
    }
    return capture;
}

// The host's scene files of its own tests (not those named "_bad_"), by file name, in name order.
#include <dirent.h>
inline std::vector<std::pair<std::string, std::string>> SweepHostSceneFiles()
{
    std::vector<std::string> names;
    DIR* dir = opendir(SORN_TEST_DATA);
    while (const dirent* entry = dir ? readdir(dir) : nullptr)
    {
        const std::string name = entry->d_name;
        if (name.size() > 5 && name.ends_with(".sorn") && !name.starts_with("_bad_")) names.push_back(name);
    }
    if (dir) closedir(dir);
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names)
        files.emplace_back(name, RoundTripData(name.c_str()));
    return files;
}

// The values a command's usage offers after "-v" ("Use syntax: RYXImportMode -v exmerge | add | merge"
// gives exmerge, add and merge; "float" stands for a number and gives 24); none without that usage.
inline std::vector<std::string> SweepUsageValues(const std::string& usage, const std::string& command)
{
    const std::string marker = "Use syntax: " + command + " -v ";
    const std::size_t at = usage.find(marker);
    if (at == std::string::npos) return {};
    std::string choices = usage.substr(at + marker.size());
    choices = choices.substr(0, choices.find('\n'));
    std::vector<std::string> values;
    std::istringstream words(choices);
    for (std::string word; words >> word;)
        for (std::size_t bar; (bar = word.find('|')) != std::string::npos || !word.empty();)
        {
            const std::string value = word.substr(0, bar);
            if (!value.empty()) values.push_back(value == "float" ? "24" : value);
            word = bar == std::string::npos ? "" : word.substr(bar + 1);
        }
    return values;
}

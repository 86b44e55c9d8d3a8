// Animation of the export beyond transforms, lights and cameras: the curves of a shader's colours,
// transparency and shininess into its material's take, and the message naming every animated plug
// of an exported node that the file keeps no curve for.
#include "plugin/ryxsornexport.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "fcurve/yfcurve.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxmaterial.h"
#include "plugin/ryxsornmaterialchannels.h"
#include "plugin/ryxsornutility.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfnset.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hselection.h"

using namespace ryxsdk_600;

namespace
{
// Two host curves with the same keys, tangents and weighting.
bool SameKeys(const HFnAnimCurve& a, const HFnAnimCurve& b)
{
    const unsigned n = a.numKeys();
    if (n != b.numKeys() || a.isWeighted() != b.isWeighted()) return false;
    for (unsigned i = 0; i < n; ++i)
    {
        if (a.time(i).as(HTime::kSeconds) != b.time(i).as(HTime::kSeconds) || a.value(i) != b.value(i) ||
            a.inTangentType(i) != b.inTangentType(i) || a.outTangentType(i) != b.outTangentType(i) ||
            a.tangentsLocked(i) != b.tangentsLocked(i))
            return false;
        for (const bool inSide : {true, false})
        {
            double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
            a.getTangent(i, ax, ay, inSide);
            b.getTangent(i, bx, by, inSide);
            if (ax != bx || ay != by) return false;
        }
    }
    return true;
}
} // namespace

void RyxSornExport::ExportMaterialCurves(YRyxMaterial* material, const HObject& shader)
{
    HStatus status;
    const HFnDependencyNode fn(shader, &status);
    if (!material || !status) return;
    NoteExportedNode(shader);
    // a plug keyed, or fed by another node's plug
    auto fed = [&fn](const char* plugName, HPlug& plug)
    {
        HStatus found;
        plug = fn.findPlug(plugName, &found);
        return found && RyxSornUtility::IsFed(plug);
    };

    std::vector<std::pair<const RyxSornMaterialChannel*, HPlug>> animated;
    for (const RyxSornMaterialChannel& channel : kRyxSornMaterialChannels)
    {
        HPlug plug;
        if (fed(channel.plug, plug)) animated.emplace_back(&channel, plug);
    }
    HPlug transparency[3];
    bool moving[3] = {false, false, false};
    bool transparent = false;
    for (int i = 0; i < 3; ++i)
    {
        moving[i] = fed(("transparency" + std::string(1, "RGB"[i])).c_str(), transparency[i]);
        transparent = transparent || moving[i];
    }
    if (animated.empty() && !transparent) return;

    YRyxTakeNodeContainer::Hold hold(material);
    if (!material->SetCurrentTakeNode("Take 001") &&
        !(material->CreateTakeNode("Take 001") && material->SetCurrentTakeNode("Take 001")))
        return;
    YRyxTakeNode* take = material->GetCurrentTakeNode();
    if (!take) return;
    for (const auto& [channel, plug] : animated)
        if (YFCurve* target = (take->*channel->curve)()) ExportPlugCurve(plug, *target, channel->factor);
    YFCurve* opacity = take->GetMaterialOpacity();
    if (!transparent || !opacity) return;

    // The opacity is one minus the mean of the three channels: one channel's curve when all three
    // are keyed alike (against the time), else their mean sampled at the export's rate.
    HFnAnimCurve curves[3];
    bool timed = true;
    for (int i = 0; i < 3; ++i)
    {
        HStatus keyed;
        HPlug driver;
        curves[i] = HFnAnimCurve(transparency[i], &keyed);
        timed = timed && keyed && curves[i].numKeys() > 0 && !DriverOf(curves[i], driver);
    }
    if (timed && SameKeys(curves[0], curves[1]) && SameKeys(curves[0], curves[2]))
    {
        const RyxSornCurveMap map{[](double value) { return 1.0 - value; }, [](double) { return -1.0; }};
        SetFCurve(curves[0], *opacity, false, 1.0, &map);
        for (const HFnAnimCurve& curve : curves)
            m_curvesRead.insert(curve.object().serial());
        return;
    }
    double first = 0.0, last = 0.0;
    bool any = false;
    double still[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < 3; ++i)
    {
        double from = 0.0, to = 0.0;
        if (moving[i]) moving[i] = FedTimeSpan(transparency[i], from, to);
        if (!moving[i])
        {
            // the value the host gives it now: as it is set, or through what feeds it standing still
            HStatus found;
            const HPlug plug = fn.findPlug(("transparency" + std::string(1, "RGB"[i])).c_str(), &found);
            if (found) plug.getValue(still[i]);
            continue;
        }
        first = any ? std::min(first, from) : from;
        last = any ? std::max(last, to) : to;
        any = true;
    }
    // channels whose drivers or sources stand still: the material's own opacity holds
    if (!any) return;
    const YTime period = ResamplingPeriod();
    YTime start, stop;
    start.SetSecondDouble(first);
    stop.SetSecondDouble(last);
    start = SampleStart(start);
    const int64_t spans = stop > start ? (stop - start).Get() / period.Get() : 0;
    const int capacity = int(std::min<int64_t>(spans + 2, int64_t(1) << 28));
    if (!opacity->KeyModifyBegin(capacity))
    {
        opacity->KeyModifyEnd(0);
        throw std::bad_alloc();
    }
    int written = 0;
    for (YTime t = start; written < capacity && (written == 0 || t < stop + period);
         t = t + period, ++written)
    {
        double sum = 0.0;
        for (int i = 0; i < 3; ++i)
            sum += moving[i] ? HostPlugValue(transparency[i], t.GetSecondDouble()) : still[i];
        opacity->KeyGetPtr(written)->Set(t, 1.0 - sum / 3.0, YFCURVE_INTERPOLATION_CUBIC,
                                         YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0, 0.3333333432674408f,
                                         0.3333333432674408f, 0.0f, 0.0f);
    }
    opacity->KeyModifyEnd(written);
    NotCarried(fn.name().str() + ".transparency: its channels are keyed apart; the file keeps one opacity, their "
                                 "mean, sampled at the export's rate");
}

std::unordered_map<std::uint64_t, HObject> RyxSornExport::ExportedHostNodes() const
{
    // every path's node, its transform and its shapes, and the nodes recorded on the way
    std::unordered_map<std::uint64_t, HObject> nodes = m_exportedNodes;
    for (const auto& [path, node] : m_pathTable.Entries())
    {
        const HObject own = path.node();
        nodes.emplace(own.serial(), own);
        HStatus status;
        const HObject transform = path.transform(&status);
        if (status) nodes.emplace(transform.serial(), transform);
        for (unsigned i = 0; i < path.childCount(); ++i)
        {
            const HObject child = path.child(i);
            nodes.emplace(child.serial(), child);
        }
    }
    return nodes;
}

void RyxSornExport::NoteUncarriedAnimation()
{
    const std::unordered_map<std::uint64_t, HObject> nodes = ExportedHostNodes();
    std::vector<std::string> lines;
    for (HItDependencyNodes it(HFn::kAnimCurve); !it.isDone(); it.next())
    {
        const HObject curve = it.item();
        if (m_curvesRead.count(curve.serial())) continue;
        HStatus status;
        const HFnAnimCurve fn(curve, &status);
        if (!status || fn.numKeys() == 0) continue;
        const HPlug output = fn.findPlug("output", &status);
        HPlugArray destinations;
        if (!status || !output.connectedTo(destinations, false, true)) continue;
        for (const HPlug& destination : destinations)
        {
            const HObject node = destination.node();
            if (!nodes.count(node.serial())) continue;
            // a hierarchy node by its full path: its name alone may stand elsewhere too
            const HFnDagNode dag(node, &status);
            const std::string owner =
                status ? dag.fullPathName().str() : HFnDependencyNode(node).name().str();
            lines.push_back(owner + "." +
                            destination.partialName(false, false, false, false, false, true).str() +
                            ": animated; the file keeps its value at the current time, not its curve");
        }
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        NotCarried(line);
}

void RyxSornExport::NoteDeformerCarried(const HObject& deformer)
{
    if (!m_carriedNodes.insert(deformer.serial()).second) return;
    HStatus status;
    const HPlug message = HFnDependencyNode(deformer).findPlug("message", &status);
    HPlugArray sets;
    if (status) message.connectedTo(sets, false, true);
    for (const HPlug& set : sets)
        if (set.node().hasFn(HFn::kSet)) NoteCarried(set.node());
}

namespace
{
// The host's own nodes of a new scene that the export leaves out: the default cameras and the ground
// plane at the top.
bool IsHostOwn(const HDagPath& path)
{
    HDagPath top = path;
    if (top.length() > 1) top.pop(top.length() - 1);
    const std::string name = HFnDagNode(top).name().str();
    return (top.hasFn(HFn::kCamera) && RyxSornUtility::IsCameraNameReserved(name.c_str())) ||
           name == "groundPlane_transform";
}
} // namespace

void RyxSornExport::NoteUncarriedNodes()
{
    // what the file carries: the nodes the export read, and those the steps noted as carried
    std::unordered_set<std::uint64_t> carried = m_carriedNodes;
    for (const auto& [serial, node] : ExportedHostNodes())
        carried.insert(serial);
    // a shading group is the faces it shades: it comes back, named anew, when it holds exported geometry
    auto holdsCarried = [&carried](const HObject& group)
    {
        HSelectionList members;
        if (!HFnSet(group).getMembers(members, false)) return false;
        for (HItSelectionList it(members); !it.isDone(); it.next())
        {
            HDagPath path;
            if (it.getDagPath(path) && carried.count(path.node().serial())) return true;
        }
        return false;
    };
    std::vector<std::string> lines;
    for (HItDependencyNodes it; !it.isDone(); it.next())
    {
        const HObject node = it.item();
        if (carried.count(node.serial()) || m_namedNodes.count(node.serial())) continue;
        // curves go with the plugs they animate; group ids and the shader list are the host's bookkeeping
        if (node.hasFn(HFn::kAnimCurve) || node.hasFn(HFn::kGroupId) || node.hasFn(HFn::kShaderList)) continue;
        HStatus status;
        const HFnDagNode dag(node, &status);
        std::string name;
        if (status)
        {
            HDagPath path;
            if (!HDagPath::getAPathTo(node, path) || !InSelection(path) || IsHostOwn(path)) continue;
            name = path.fullPathName().str();
        }
        else
        {
            if (m_selection && !m_selection->hasItem(node)) continue;
            name = HFnDependencyNode(node).name().str();
        }
        if (node.hasFn(HFn::kShadingGroup) && holdsCarried(node)) continue;
        lines.push_back("Node \"" + name + "\" (" + HFnDependencyNode(node).typeName().str() +
                        "): nothing exported uses it, and the file keeps no such node by itself; it does not "
                        "come back.");
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        NotCarried(line);
}

void RyxSornExport::NoteUncarriedLinks()
{
    std::vector<std::string> lines;
    auto note = [&](const HPlug& plug, const HPlug& source)
    {
        const HObject from = source.node();
        // curves are named by NoteUncarriedAnimation; a deformer's members are its own bookkeeping
        if (from.hasFn(HFn::kAnimCurve) || from.hasFn(HFn::kGroupId) || m_linksRead.count(PlugKey(plug))) return;
        const HFn::Type kind = plug.attribute().apiType();
        const bool texture = from.hasFn(HFn::kFileTexture) || from.hasFn(HFn::kLayeredTexture);
        const std::string head = "Attribute \"" + PlugPathName(plug) + "\": connected from \"" + PlugPathName(source) + "\"";
        if (kind == HFn::kMessageAttribute)
            lines.push_back(head + "; the file keeps no such link: it comes back without it.");
        else if (kind == HFn::kNumericAttribute || kind == HFn::kEnumAttribute || kind == HFn::kCompoundAttribute ||
                 kind == HFn::kTripleAttribute || kind == HFn::kTripleAttributeAlt)
            lines.push_back(head +
                            (texture ? "; the file keeps no texture here: it comes back as the value it has at the "
                                       "current time, without the texture."
                                     : "; the file keeps no connections between attributes, and no curve for this "
                                       "one: it comes back as the value it has at the current time, not connected."));
        // matrices and geometry flow through the deformers the export writes as they are
    };
    for (const auto& [serial, node] : ExportedHostNodes())
    {
        HStatus status;
        const HFnDependencyNode fn(node, &status);
        if (!status) continue;
        // each top-level attribute's plug, down through its elements and children; a compound that
        // takes a link is named once, its children with it
        std::vector<HPlug> plugs;
        const unsigned count = fn.attributeCount();
        for (unsigned i = 0; i < count; ++i)
        {
            const HObject attribute = fn.attribute(i);
            if (!HFnAttribute(attribute).parent().isNull()) continue;
            plugs.push_back(fn.findPlug(attribute));
        }
        while (!plugs.empty())
        {
            const HPlug plug = plugs.back();
            plugs.pop_back();
            if (plug.isNull()) continue;
            if (plug.isArray())
            {
                HIntArray indices;
                plug.getExistingArrayAttributeIndices(indices);
                for (unsigned k = indices.length(); k-- > 0;)
                    plugs.push_back(plug.elementByLogicalIndex(unsigned(indices[k])));
                continue;
            }
            HPlugArray sources;
            if (plug.connectedTo(sources, true, false) && sources.length() > 0)
            {
                note(plug, sources[0]);
                continue;
            }
            for (unsigned c = plug.numChildren(); c-- > 0;)
                plugs.push_back(plug.child(c));
        }
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        NotCarried(line);
}

// The import's deformation pass: for every geometry with links, a smooth skin cluster from the
// normalize and total1 links on joints, a rigid binding or weighted clusters from the additive ones,
// all made through script commands and the host's function sets.
#include "plugin/ryxsornimportbinding.h"

#include "character/yryxpose.h"
#include "foundation/ryxlogfile.h"
#include "foundation/yhelpers.h"
#include "foundation/ymathutils.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsurfacecv.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "scene/yryxnodeattribute.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxsdkmanager.h"
#include "sornapi/hdgmodifier.h"
#include "sornapi/hfncomponent.h"
#include "sornapi/hfnnurbssurface.h"
#include "sornapi/hfnset.h"
#include "sornapi/hglobal.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hselection.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

using namespace ryxsdk_600;

namespace
{
RyxSornUserParams* BindingParams()
{
    return RyxSornUserParams::Instance();
}

bool BindingShowUI()
{
    return BindingParams()->GetBoolParam(RyxSornUserParams::kImportShowUI);
}

constexpr const char* kWait = "This may take a while. Please wait!";

std::string BareNodeName(const YRyxNode* node)
{
    std::string name = node->GetName();
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

int AttributeType(const YRyxNode* node)
{
    const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
    return attribute ? static_cast<int>(attribute->GetAttributeType()) : -1;
}

// The node's valid host path, else null.
HDagPath* ValidPath(YRyxNode* node)
{
    auto* sorn = static_cast<RyxSornNode*>(node);
    HDagPath* path = sorn ? sorn->GetDagPath() : nullptr;
    return path && path->isValid() ? path : nullptr;
}

// A node the host skins to beside its joints: a transform that holds no mesh or surface.
bool IsTransformInfluence(YRyxNode* node)
{
    const HDagPath* path = ValidPath(node);
    if (!path || !path->node().hasFn(HFn::kTransform)) return false;
    for (unsigned c = 0; c < path->childCount(); ++c)
    {
        const HObject child = path->child(c);
        if (child.hasFn(HFn::kMesh) || child.hasFn(HFn::kNurbsSurface)) return false;
    }
    return true;
}

// The first bind pose holding the node's initial name, with the entry's index; null when none. A
// pose read from a file names its nodes without their default prefix ("hip" for "Model::hip").
YRyxPose* FirstBindPoseHolding(YRyxSdkManager& manager, YRyxNode* node, int& entry)
{
    const char* initial = node->GetInitialName();
    std::string name = initial ? initial : "";
    const YString prefix = node->GetNameSpacePrefix();
    const std::size_t length = std::strlen(prefix);
    const std::string bare = length && name.compare(0, length, prefix.ToChars()) == 0 ? name.substr(length) : name;
    for (const std::string& wanted : {name, bare})
    {
        YArrayTemplate<YRyxPose*> poses;
        YArrayTemplate<int> indexes;
        if (RyxSornBindPosesHolding(manager, wanted.c_str(), poses, indexes))
        {
            entry = indexes[0];
            return poses[0];
        }
    }
    return nullptr;
}

// Whether a bind pose holds the member; when its matrix there is not the bind the skin of the skinned
// node is made with, the log names both and what comes back.
bool BindPoseHolds(YRyxSdkManager& manager, RyxLogFile* log, YRyxNode* skinned, YRyxNode* member,
                   const YRyxMatrix& bind)
{
    int entry = -1;
    const YRyxPose* pose = FirstBindPoseHolding(manager, member, entry);
    if (!pose) return false;
    const YRyxMatrix held = pose->GetMatrix(entry);
    double largest = 1.0, difference = 0.0;
    for (int i = 0; i < 16; ++i)
    {
        largest = std::max({largest, std::fabs(held.mData[i]), std::fabs(bind.mData[i])});
        difference = std::max(difference, std::fabs(held.mData[i] - bind.mData[i]));
    }
    if (log && difference > 1e-9 * largest)
    {
        const std::string poseName = pose->GetNameWithoutNameSpacePrefix().ToChars();
        const std::string text = "Warning: Bind pose " + YQuotedName(poseName.c_str(), poseName.size()) +
                                 " holds another matrix for " + YQuotedName(BareNodeName(member).c_str()) + " than the skin of " +
                                 YQuotedName(BareNodeName(skinned).c_str()) +
                                 " was bound with: the skin comes back bound as its links were, the pose as the file "
                                 "holds it.";
        *log += text.c_str();
    }
    return true;
}

void Run(const std::string& command)
{
    SornRunCommand(command);
}

void Run(const std::string& command, HStringArray& result)
{
    SornRunCommand(command, result);
}

// The control points a link may name on this geometry: the SDK count (U x V for a surface).
int PointCount(YRyxGeometry* geometry)
{
    return geometry ? geometry->GetControlPointsCount() : 0;
}

bool InRange(int index, int count)
{
    return index >= 0 && index < count;
}

// The host CVs of the surface's index: the import repeats a wrapped direction's first order - 1 CVs
// as points of their own, and those copies must move with the CVs they repeat.
void HostSurfaceCVs(const RyxSornNode& node, const YRyxNurb& surface, int index, std::vector<RyxSornSurfaceCV>& out)
{
    RyxSornHostSurfaceCVs(index, surface.GetUCount(), surface.GetVCount(), static_cast<int>(surface.GetUOrder()),
                          static_cast<int>(surface.GetVOrder()),
                          node.mSdkUNonUniform || surface.GetUType() != YRyxNurb::eOpen,
                          node.mSdkVNonUniform || surface.GetVType() != YRyxNurb::eOpen, out);
}

// A weight as a command gives it: six decimals, or all the digits the value needs when six decimals
// would change it (a small weight would come back 0); with a point whatever the host's locale.
std::string WeightText(double weight)
{
    char text[400];
    auto written = std::to_chars(text, text + sizeof text, weight, std::chars_format::fixed, 6);
    double back = 0.0;
    if (written.ec != std::errc() || std::from_chars(text, written.ptr, back).ptr != written.ptr || back != weight)
        written = std::to_chars(text, text + sizeof text, weight, std::chars_format::general, 17);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("0");
}

// The general inverse: a bind matrix's inverse (a bone scaled unevenly) has no orthogonal rows.
void Inverse(const YRyxXMatrix& a, double* out)
{
    const YRyxXMatrix inverse = YRyxAffineInverse(a);
    std::copy(inverse.mMatrix.mData, inverse.mMatrix.mData + 16, out);
}

void Inverse(const double* a, double* out)
{
    YRyxXMatrix matrix;
    std::copy(a, a + 16, matrix.mMatrix.mData);
    Inverse(matrix, out);
}

// The deformer's "geomMatrix" of the geometry that ends in the shape on the path (or under it) is the
// link's geometry matrix: where the geometry stood when it was bound.
void SetGeometryMatrix(const HObject& deformer, const HDagPath& path, const YRyxLink& link)
{
    HStatus status;
    const HFnDependencyNode fn(deformer, &status);
    const HPlug outputs = status ? fn.findPlug("outputGeometry", &status) : HPlug();
    const HPlug matrices = status ? fn.findPlug("geomMatrix", &status) : HPlug();
    if (!status) return;
    auto onPath = [&path](const HObject& shape)
    {
        if (shape == path.node()) return true;
        for (unsigned c = 0; c < path.childCount(); ++c)
            if (path.child(c) == shape) return true;
        return false;
    };
    for (unsigned i = 0; i < outputs.numElements(); ++i)
    {
        const HPlug element = outputs.elementByPhysicalIndex(i);
        const unsigned logical = element.logicalIndex(&status);
        if (!status) continue;
        for (const HFn::Type type : {HFn::kMesh, HFn::kNurbsSurface})
        {
            HItDependencyGraph down(element, type, HItDependencyGraph::kDownstream,
                                    HItDependencyGraph::kDepthFirst, HItDependencyGraph::kPlugLevel);
            if (down.isDone() || !onPath(down.currentItem())) continue;
            YRyxXMatrix transform;
            link.GetTransformMatrix(transform);
            RyxSornUtility::SetPlugMatrix(matrices.elementByLogicalIndex(logical), transform.mMatrix.mData,
                                          true);
            return;
        }
    }
}

// True when every point the links weigh has weights that sum to 1 (to 1e-6); a point without any
// weight above 0 counts as either.
bool WeightsSumToOne(const YArrayTemplate<YRyxLink*>& links, int count)
{
    std::vector<double> sums(std::size_t(std::max(count, 0)), 0.0);
    for (int j = 0; j < links.GetCount(); ++j)
    {
        const YRyxLink* link = links[j];
        const int* indices = link->GetControlPointIndices();
        const double* weights = link->GetControlPointWeights();
        for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
            if (InRange(indices[i], count)) sums[std::size_t(indices[i])] += weights[i];
    }
    return std::all_of(sums.begin(), sums.end(),
                       [](double sum) { return sum == 0.0 || std::fabs(sum - 1.0) <= 1e-6; });
}
} // namespace

// --- element sets and texts ---

namespace
{
// The link's indices within the count (any when it is negative), appended as they come.
void AppendClusterElements(std::vector<int>& set, const YRyxLink* link, int count)
{
    const int n = link->GetControlPointIndicesCount();
    const int* indices = link->GetControlPointIndices();
    for (int i = 0; i < n; ++i)
        if (indices[i] >= 0 && (count < 0 || indices[i] < count)) set.push_back(indices[i]);
}

void SortDistinct(std::vector<int>& set)
{
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}
} // namespace

void FillClusterElements(std::vector<int>& set, const YRyxLink* link, int count)
{
    const std::size_t before = set.size();
    AppendClusterElements(set, link, count);
    if (set.size() != before) SortDistinct(set);
}

void GroupElementsByRange(const std::vector<int>& set, std::vector<ElementRange>& ranges)
{
    for (std::size_t i = 0; i < set.size();)
    {
        std::size_t j = i;
        while (j + 1 < set.size() && set[j + 1] == set[j] + 1) ++j;
        ranges.push_back({set[i], set[j]});
        i = j + 1;
    }
}

void BuildSelectCommandArgFromElementRange(std::string& text, const std::vector<ElementRange>& ranges,
                                           const std::string& prefix)
{
    for (const ElementRange& range : ranges)
    {
        std::string item = prefix + "[" + std::to_string(range.mFirst);
        if (range.mLast != range.mFirst) item += ":" + std::to_string(range.mLast);
        text += " " + SornWord(item + "]");
    }
}

void BuildSelectCommandArgFromElementCV(std::string& text, const std::vector<int>& set, const std::string& prefix,
                                        const YRyxNurb& surface)
{
    const int u = surface.GetUCount();
    if (u <= 0) return;
    for (int i : set)
    {
        const RyxSornSurfaceCV cv = RyxSornSurfaceCVOf(i, u);
        text += " " + SornWord(prefix + "[" + std::to_string(cv.row) + "][" + std::to_string(cv.column) + "]");
    }
}

// --- sorting ---

int DoublePartition(int* indices, double* weights, int first, int last)
{
    const int pivot = indices[first];
    int down = last + 1;
    int up = first - 1;
    for (;;)
    {
        do --down;
        while (indices[down] > pivot);
        do ++up;
        while (indices[up] < pivot);
        if (up >= down) return down;
        std::swap(indices[up], indices[down]);
        std::swap(weights[up], weights[down]);
    }
}

namespace
{
// Sorts the pairs of a range by index (the fallback when the partitions stay uneven).
void PairSort(int* indices, double* weights, int first, int last)
{
    std::vector<std::pair<int, double>> pairs;
    pairs.reserve(static_cast<std::size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) pairs.emplace_back(indices[i], weights[i]);
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = first; i <= last; ++i)
    {
        indices[i] = pairs[static_cast<std::size_t>(i - first)].first;
        weights[i] = pairs[static_cast<std::size_t>(i - first)].second;
    }
}

void Swap(int* indices, double* weights, int a, int b)
{
    std::swap(indices[a], indices[b]);
    std::swap(weights[a], weights[b]);
}

void QuickSort(int* indices, double* weights, int first, int last, int budget)
{
    // The smaller part recursively, the larger one in the loop: depth at most log2 of the count.
    while (first < last)
    {
        if (budget-- <= 0)
        {
            PairSort(indices, weights, first, last);
            return;
        }
        // The median of the first, middle and last index goes first as the pivot: sorted and
        // reverse-sorted links split evenly.
        const int middle = first + (last - first) / 2;
        if (indices[middle] < indices[first]) Swap(indices, weights, middle, first);
        if (indices[last] < indices[first]) Swap(indices, weights, last, first);
        if (indices[last] < indices[middle]) Swap(indices, weights, last, middle);
        Swap(indices, weights, first, middle);
        const int split = DoublePartition(indices, weights, first, last);
        if (split - first < last - split)
        {
            QuickSort(indices, weights, first, split, budget);
            first = split + 1;
        }
        else
        {
            QuickSort(indices, weights, split + 1, last, budget);
            last = split;
        }
    }
}
} // namespace

void DoubleQuickSort(int* indices, double* weights, int first, int last)
{
    int budget = 2;
    for (int n = last - first + 1; n > 1; n >>= 1) budget += 2;
    QuickSort(indices, weights, first, last, budget);
}

void RyxSornImport::SortControlPointsOnSmoothSkin(YRyxLink* link)
{
    const int n = link->GetControlPointIndicesCount();
    if (n > 1) DoubleQuickSort(link->GetControlPointIndices(), link->GetControlPointWeights(), 0, n - 1);
}

// --- weights ---

void NormalizeSmoothSkinWeights(YRyxGeometry* geometry)
{
    if (!geometry) return;
    const int count = geometry->GetControlPointsCount();
    // Control point -> the (link, position) pairs naming it, built once.
    std::vector<int> starts(static_cast<std::size_t>(count) + 1, 0);
    std::vector<YRyxLink*> links;
    for (int l = 0; l < geometry->GetLinkCount(); ++l)
    {
        YRyxLink* link = geometry->GetLink(l);
        if (!link || !link->GetLink()) continue;
        const YRyxLink::ELinkMode mode = link->GetLinkMode();
        if (mode != YRyxLink::eNormalize && mode != YRyxLink::eTotal1) continue;
        links.push_back(link);
        const int* indices = link->GetControlPointIndices();
        for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
            if (InRange(indices[i], count)) ++starts[indices[i] + 1];
    }
    for (int p = 0; p < count; ++p) starts[p + 1] += starts[p];
    std::vector<double*> found(static_cast<std::size_t>(starts[count]));
    std::vector<int> fill(starts.begin(), starts.end() - 1);
    for (YRyxLink* link : links)
    {
        const int* indices = link->GetControlPointIndices();
        double* weights = link->GetControlPointWeights();
        for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
            if (InRange(indices[i], count)) found[fill[indices[i]]++] = &weights[i];
    }
    int shown = -1;
    for (int p = 0; p < count; ++p)
    {
        const int percent = static_cast<int>(100.0f * static_cast<float>(p) / static_cast<float>(count)) + 1;
        if (percent != shown)
        {
            char label[32];
            std::snprintf(label, sizeof label, "Preparing...%d %%", percent);
            RyxSornProgressMeter::Label(label);
            shown = percent;
        }
        const int k = starts[p + 1] - starts[p];
        if (k == 1)
        {
            double& w = *found[starts[p]];
            if (w > 0.0 && w < 1.0) w = 1.0;
        }
        else if (k > 1)
        {
            double sum = 0.0;
            for (int i = starts[p]; i < starts[p + 1]; ++i) sum += *found[i];
            if (sum == 0.0) continue; // nothing to share out: the weights stay
            for (int i = starts[p]; i < starts[p + 1]; ++i) *found[i] /= sum;
        }
    }
}

void SetSornSmoothBindingSornParameter(RyxSornNode* node, YRyxLink* link, int influence, HFnSkinCluster& skin,
                                       bool normalize)
{
    HDagPath* path = node->GetDagPath();
    YRyxGeometry* geometry = node->GetGeometry();
    if (!path || !geometry) return;
    const int n = link->GetControlPointIndicesCount();
    const int* indices = link->GetControlPointIndices();
    const double* weights = link->GetControlPointWeights();
    const int count = PointCount(geometry);
    HDoubleArray values;
    HFnComponent component;
    HObject object;
    if (AttributeType(node) == YRyxNodeAttribute::eNurbs)
    {
        object = component.create(HFn::kSurfaceCVComponent);
        const auto* surface = static_cast<const YRyxNurb*>(geometry);
        const int u = surface->GetUCount();
        std::vector<RyxSornSurfaceCV> cvs;
        for (int i = 0; i < n; ++i)
        {
            // the host keeps no weight of 0: the rows were cleared, so one has nothing to set
            if (!InRange(indices[i], count) || u <= 0 || weights[i] == 0.0) continue;
            cvs.clear();
            HostSurfaceCVs(*node, *surface, indices[i], cvs);
            for (const RyxSornSurfaceCV& cv : cvs)
            {
                component.addElement(cv.row, cv.column);
                values.append(weights[i]);
            }
        }
    }
    else
    {
        object = component.create(HFn::kMeshVertexComponent);
        for (int i = 0; i < n; ++i)
        {
            if (!InRange(indices[i], count) || weights[i] == 0.0) continue;
            component.addElement(indices[i]);
            values.append(weights[i]); // the skin holds doubles, as the file does
        }
    }
    HDagPath shape = *path;
    shape.extendToShape();
    DebugCheckStatus(skin.setWeights(shape, object, static_cast<unsigned>(influence), values, normalize));
}

// --- the pass ---

void RyxSornImport::BuildClusterInformation(RyxSornNode* root)
{
    // each node after its children, the last child first
    auto visit = [&](RyxSornNode* node)
    {
        YRyxGeometry* geometry = node->GetGeometry();
        if (!geometry || node->mMerged || geometry->GetLinkCount() == 0 || !ValidPath(node)) return;
        RyxSornProgressMeter::Activate(BareNodeName(node).c_str());

        YArrayTemplate<YRyxLink*> smooth, ignored, rigid, weighted;
        for (int l = 0; l < geometry->GetLinkCount(); ++l)
        {
            YRyxLink* link = geometry->GetLink(l);
            YRyxNode* linked = link ? link->GetLink() : nullptr;
            if (!linked) continue;
            YRyxNode* associate = link->GetAssociateModel();
            const bool parentAssociate = associate && associate == linked->GetParent();
            switch (link->GetLinkMode())
            {
            case YRyxLink::eAdditive:
            {
                const YString hint = link->GetUserData("Sorn_ClusterHint");
                if (hint.IsEmpty())
                {
                    if (parentAssociate || IsSkeletonNode(linked))
                        YAppend(rigid, link);
                    else
                        YAppend(weighted, link);
                }
                else if (std::string(hint.ToChars()) == "RigidBind")
                    YAppend(rigid, link);
                else if (std::string(hint.ToChars()) == "CompensationCluster")
                    ;
                // a cluster the export wrote says so: its handle's parent is only where it stood
                else if (YCompareNoCase(hint.ToChars(), "WeightedCluster") == 0 ||
                         YCompareNoCase(hint.ToChars(), "WeightedRelativeCluster") == 0)
                    YAppend(weighted, link);
                else if (parentAssociate)
                {
                    link->SetUserData("Sorn_ClusterHint", "RigidBind");
                    YAppend(rigid, link);
                }
                else
                    YAppend(weighted, link);
                break;
            }
            case YRyxLink::eNormalize:
            case YRyxLink::eTotal1:
                // a plain transform skins as the joints do: it keeps its weights
                YAppend(IsSkeletonNode(linked) || IsTransformInfluence(linked) ? smooth : ignored, link);
                break;
            default:
                break;
            }
        }

        RyxSornProgressMeter::Label(kWait);
        // The call-outs run script commands: the lists stay with this frame.
        if (weighted.GetCount()) BuildWeightedDeformers(node, GetLog(), m_manager, weighted);
        if (rigid.GetCount()) BuildRigidBinding(node, GetLog(), m_manager, rigid);
        if (smooth.GetCount()) BuildSmoothBinding(node, GetLog(), m_manager, smooth);
        if (!smooth.GetCount() || !ignored.GetCount()) return;

        const std::string head = "The following DAG nodes influence the skin in the source RYX file but "
                                 "because they are not of type Joint, they are ignored:";
        const std::string tail = "The resulting skin operation may produce errors.";
        std::vector<std::string> lines{head};
        std::string message = head + "\\n\\n";
        const int count = ignored.GetCount();
        const int rows = (count + 2) / 3;
        for (int row = 0; row <= rows; ++row)
        {
            message += "        ";
            for (int i = row * 3; i < std::min(count, row * 3 + 3); ++i)
            {
                message += BareNodeName(ignored[i]->GetLink());
                if (i != count - 1) message += ", ";
            }
            message += "\\n";
        }
        for (int i = 0; i < count; ++i)
            lines.push_back(BareNodeName(ignored[i]->GetLink()));
        lines.push_back(tail);
        message += "\\n" + tail + "\\n";
        Report("RYX import error", lines, message, BindingShowUI());
    };
    // a stack in place of a call per level: a file nests its nodes as deep as it has nodes
    struct Frame
    {
        RyxSornNode* node;
        int next;
    };
    std::vector<Frame> stack;
    if (root) stack.push_back({root, root->GetChildCount(false) - 1});
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next >= 0)
        {
            auto* child = static_cast<RyxSornNode*>(top.node->GetChild(top.next--));
            if (child) stack.push_back({child, child->GetChildCount(false) - 1});
            continue;
        }
        RyxSornNode* node = top.node;
        stack.pop_back();
        visit(node);
    }
}

void RyxSornImport::BuildSmoothBinding(RyxSornNode* node, RyxLogFile* log, YRyxSdkManager& manager,
                                       YArrayTemplate<YRyxLink*>& links)
{
    const int n = links.GetCount();
    HDagPath* nodePath = ValidPath(node);
    YRyxGeometry* geometry = node->GetGeometry();
    if (n == 0 || !nodePath || !geometry) return;
    RyxSornProgressMeter::Activate(BareNodeName(node).c_str());
    HDagPath shapePath = *nodePath;
    DebugCheckStatus(shapePath.extendToShape());
    const int type = AttributeType(node);
    YRyxNode* parent = node->GetParent();
    RyxSornProgressMeter::Label(kWait);

    const int count = PointCount(geometry);
    std::string joints;
    std::string bone;
    std::vector<int> elements;
    for (int j = 0; j < n; ++j)
    {
        YRyxLink* link = links[j];
        const int* indices = link->GetControlPointIndices();
        for (int i = 1; i < link->GetControlPointIndicesCount(); ++i)
            if (indices[i] < indices[i - 1])
            {
                SortControlPointsOnSmoothSkin(link);
                break;
            }
        YRyxNode* linked = link->GetLink();
        HDagPath* jointPath = ValidPath(linked);
        if (!jointPath) return;
        const std::string partial = jointPath->partialPathName().asChar();
        joints += SornQuote(partial) + " ";
        if (linked == parent) bone = partial;
        // sorted once for all links: a sort a link would cost the skin's points times its joints
        AppendClusterElements(elements, link, count);
    }
    SortDistinct(elements);
    // a skin whose influences weigh no point yet still binds the geometry: every point, at weight 0
    if (elements.empty())
        for (int i = 0; i < count; ++i)
            elements.push_back(i);

    // A total-one link leaves a point's missing weight at rest; a host skin has no such mode.
    const bool normalize = BindingParams()->GetBoolParam(RyxSornUserParams::kImportForceWeightNormalize);
    bool totalOne = false;
    for (int j = 0; j < n; ++j)
        totalOne = totalOne || links[j]->GetLinkMode() == YRyxLink::eTotal1;
    if (log && totalOne && !WeightsSumToOne(links, count))
        *log += ("Warning: The skin of " + YQuotedName(BareNodeName(node).c_str()) +
                 " leaves the weight its points lack at rest (its links' mode is Total1), which a host skin does not: "
                 "its weights come back " +
                 (normalize ? "normalised to a sum of 1" : "as the file holds them") +
                 ", and the skin deforms otherwise away from its bind.")
                    .c_str();
    else if (log && normalize && !WeightsSumToOne(links, count))
        *log += ("Warning: The skin of " + YQuotedName(BareNodeName(node).c_str()) +
                 " has points whose weights do not sum to 1: they come back normalised to a sum of 1 (the import's "
                 "weight normalisation is on), and the skin deforms as the file's links do.")
                    .c_str();
    if (normalize) NormalizeSmoothSkinWeights(geometry);

    if (!bone.empty())
    {
        const std::string message =
            "The skin is parented to the deforming bone (" + bone + "). Inconsistent behaviour may occur.";
        if (log) *log += ("Warning: " + message).c_str();
        if (BindingShowUI()) Report("RYX import warning", {}, message, true);
    }

    const std::string full = nodePath->fullPathName().asChar();
    std::string elementText;
    if (type == YRyxNodeAttribute::eNurbs)
        BuildSelectCommandArgFromElementCV(elementText, elements, full + ".cv", *static_cast<YRyxNurb*>(geometry));
    else
    {
        std::vector<ElementRange> ranges;
        GroupElementsByRange(elements, ranges);
        BuildSelectCommandArgFromElementRange(elementText, ranges, full + ".vtx");
    }
    Run("select -cl");
    Run("select -tgl " + joints);
    Run("select -tgl " + elementText);
    Run("newSkinCluster \"-toSelectedBones -mi 5 -dr 4\"");
    Run("select -cl");

    // The new skin cluster: from the transform's last child down.
    HDagPath transformPath;
    if (!HDagPath::getAPathTo(shapePath.transform(), transformPath)) return;
    HObject skinObject;
    bool hit = false;
    for (int c = static_cast<int>(transformPath.childCount()) - 1; c >= 0 && !hit; --c)
    {
        const HObject child = transformPath.child(static_cast<unsigned>(c));
        hit = RyxSornUtility::GetDependencyOfThisType(&child, HFn::kSkinCluster, &skinObject,
                                                      HItDependencyGraph::kDownstream, HFn::kInvalid);
    }
    if (!hit) return;
    HStatus status;
    HFnSkinCluster skin(skinObject, &status);
    if (!status)
    {
        status.perror("Cannot find smooth binding node.");
        return;
    }
    // The skin's bind pose: the host pose made for the file's bind pose its links name (the export
    // names it when several hold the influences), else the first holding the geometry (else its
    // first influence), where the export finds the bind matrices again.
    int entry = -1;
    const YRyxPose* filePose = nullptr;
    if (const YString hint = links[0]->GetUserData("Sorn_BindPose"); !hint.IsEmpty())
        for (const auto& [pose, made] : mHostBindPoses)
            if (!filePose && pose->GetNameWithoutNameSpacePrefix() == hint) filePose = pose;
    if (!filePose) filePose = FirstBindPoseHolding(manager, node, entry);
    if (!filePose) filePose = FirstBindPoseHolding(manager, links[0]->GetLink(), entry);
    if (auto hostPose = mHostBindPoses.find(filePose); filePose && hostPose != mHostBindPoses.end())
    {
        HDGModifier connection;
        connection.connect(HFnDependencyNode(hostPose->second).findPlug("message"), skin.findPlug("bindPose"));
        DebugCheckStatus(connection.doIt(), "Cannot connect the skin to its bind pose.");
    }
    HPlug bindPre;
    RyxSornUtility::GetPlug(skin, "bindPreMatrix", bindPre);
    if (bindPre.isNull() || bindPre.numElements() != static_cast<unsigned>(n)) return;

    // The skin binds as its links were bound: the geometry's matrix at the bind is the one its links
    // carry, and each bind matrix the link's own. A bind pose that holds others for them is named.
    YRyxMatrix gm;
    {
        YRyxXMatrix transform;
        links[0]->GetTransformMatrix(transform);
        std::copy(transform.mMatrix.mData, transform.mMatrix.mData + 16, gm.mData);
    }
    BindPoseHolds(manager, log, node, node, gm);
    HPlug geomMatrix;
    RyxSornUtility::GetPlug(skin, "geomMatrix", geomMatrix);
    if (!geomMatrix.isNull()) RyxSornUtility::SetPlugMatrix(geomMatrix, gm.mData, true);
    double gmInverse[16];
    Inverse(gm.mData, gmInverse);

    for (int j = 0; j < n; ++j)
    {
        YRyxLink* link = links[j];
        YRyxXMatrix transform, transformLink;
        link->GetTransformMatrix(transform);
        link->GetTransformLinkMatrix(transformLink);
        double g[16], w[16];
        Inverse(transformLink, g);
        YmAA(g, g, transform.mMatrix.mData);
        YmAA(g, g, gmInverse);
        Inverse(g, w);
        YRyxMatrix own;
        std::copy(transformLink.mMatrix.mData, transformLink.mMatrix.mData + 16, own.mData);
        const bool inPose = BindPoseHolds(manager, log, node, link->GetLink(), own);
        // by name: a joint has no bind matrix until one is set; a plain transform has none, its
        // bind matrix is the skin's (a joint of a bind pose has the pose's)
        HDagPath* jointPath = !inPose && IsSkeletonNode(link->GetLink()) ? ValidPath(link->GetLink()) : nullptr;
        if (jointPath) RyxSornUtility::SetPlugMatrix(jointPath->fullPathName() + ".bindPose", w);
        RyxSornUtility::SetPlugMatrix(bindPre.elementByLogicalIndex(static_cast<unsigned>(j)), g, true);
    }

    const std::string skinName = skin.name().asChar();
    const std::string shape = shapePath.partialPathName().asChar();
    if (mHostVersion == 60)
        Run("skinPercent -prw 10000 -normalize off " + SornWord(skinName) + " " + SornQuote(shape));
    else
    {
        Run("setAttr " + SornQuote(skinName + ".normalizeWeights") + " 1; ");
        Run("skinPercent -normalize false " + SornQuote(skinName) + " " + elementText);
        Run("setAttr " + SornQuote(skinName + ".normalizeWeights") + " 0; ");
        Run("select -r " + SornWord(shape));
        std::string zero = "skinPercent ";
        for (int j = 0; j < n; ++j)
            zero += "-tv " + SornWord(ValidPath(links[j]->GetLink())->partialPathName().asChar()) + " 0 ";
        Run(zero + SornWord(skinName));
        Run("select -cl");
    }
    Run("select -tgl " + elementText);
    Run("setAttr " + SornQuote(skinName + ".normalizeWeights") + " 0");

    for (int j = 0; j < n; ++j)
    {
        const std::string pass = BareNodeName(node) + " : Pass " + std::to_string(j + 1) + " of " + std::to_string(n);
        RyxSornProgressMeter::Label(pass.c_str());
        const unsigned influence = skin.indexForInfluenceObject(*ValidPath(links[j]->GetLink()));
        SetSornSmoothBindingSornParameter(node, links[j], static_cast<int>(influence), skin, false);
    }
    // The weights stay as the file holds them unless the import is asked to normalise them; then the
    // skin goes on normalising them, as a skin of the host does. Without, the skin normalises from
    // then on only when the file's weights are normalised already: a later edit must not move others.
    if (BindingParams()->GetBoolParam(RyxSornUserParams::kImportForceWeightNormalize))
    {
        Run("setAttr " + SornQuote(skinName + ".normalizeWeights") + " 1");
        Run("skinPercent -normalize true " + SornWord(skinName));
    }
    else if (WeightsSumToOne(links, count))
        Run("setAttr " + SornQuote(skinName + ".normalizeWeights") + " 1");
    Run("select -cl");
}

namespace
{
// The select texts of a mesh's vertices the sorted, distinct indices name, one per run.
std::string RigidMeshTargets(const std::vector<int>& points, const std::string& shape)
{
    std::string targets;
    for (std::size_t i = 0; i < points.size();)
    {
        std::size_t last = i;
        while (last + 1 < points.size() && points[last + 1] == points[last] + 1)
            ++last;
        targets += SornWord(shape + ".vtx[" + std::to_string(points[i]) + ":" + std::to_string(points[last]) + "]") + " ";
        i = last + 1;
    }
    return targets;
}

// The select texts of a surface's CVs the sorted, distinct file indices name, with the copies a
// wrapped direction holds, one per run of columns in a row; empty when none is on the surface.
std::string RigidSurfaceTargets(RyxSornNode* node, const std::vector<int>& points, const std::string& shape)
{
    const auto* surface = static_cast<const YRyxNurb*>(node->GetGeometry());
    const int u = surface->GetUCount(), v = surface->GetVCount();
    std::vector<RyxSornSurfaceCV> cvs;
    for (int point : points)
        if (u > 0 && v > 0 && point < PointCount(node->GetGeometry()) && point / u < v)
            HostSurfaceCVs(*node, *surface, point, cvs);
    auto before = [](const RyxSornSurfaceCV& a, const RyxSornSurfaceCV& b)
    { return a.row != b.row ? a.row < b.row : a.column < b.column; };
    std::sort(cvs.begin(), cvs.end(), before);
    std::string targets;
    for (std::size_t i = 0; i < cvs.size();)
    {
        std::size_t last = i;
        while (last + 1 < cvs.size() && cvs[last + 1].row == cvs[i].row && cvs[last + 1].column <= cvs[last].column + 1)
            ++last;
        std::string columns = std::to_string(cvs[i].column);
        if (cvs[last].column != cvs[i].column) columns += ":" + std::to_string(cvs[last].column);
        targets += SornWord(shape + ".cv[" + std::to_string(cvs[i].row) + "][" + columns + "]") + " ";
        i = last + 1;
    }
    return targets;
}
} // namespace

void RyxSornImport::BuildRigidBinding(RyxSornNode* node, RyxLogFile*, YRyxSdkManager&,
                                      YArrayTemplate<YRyxLink*>& links)
{
    HDagPath* nodePath = ValidPath(node);
    if (links.GetCount() == 0 || !nodePath) return;
    // the joints in the order of their first link, each with its links; a node without host path is
    // skipped
    std::vector<std::pair<HDagPath*, std::vector<YRyxLink*>>> joints;
    for (int j = 0; j < links.GetCount(); ++j)
        if (HDagPath* path = ValidPath(links[j]->GetLink()))
        {
            auto same = std::find_if(joints.begin(), joints.end(),
                                     [path](const auto& joint) { return joint.first->node() == path->node(); });
            if (same == joints.end()) same = joints.insert(joints.end(), {path, {}});
            same->second.push_back(links[j]);
        }
    if (joints.empty()) return;
    const std::string shape = nodePath->fullPathName().asChar();
    const bool surface = AttributeType(node) == YRyxNodeAttribute::eNurbs && node->GetGeometry();
    auto bind = [](const std::string& selected, const std::string& targets, HStringArray& made)
    {
        Run("select -cl");
        Run("select -tgl " + selected);
        Run("select -tgl " + targets);
        Run("newBindSkin \"-byClosestPoint -toSelectedBones\"", made);
        Run("select -cl");
    };
    HStringArray made;
    if (!nodePath->hasFn(HFn::kMesh) && !surface)
    {
        // the whole shape, each point to the joint nearest to it
        std::string selected;
        for (const auto& joint : joints)
            selected += SornWord(joint.first->fullPathName().asChar()) + " ";
        bind(selected, SornWord(shape), made);
        return;
    }
    // A mesh or a surface binds only the points its links name, each joint the points of its own
    // links with their weights (not the points nearest to it): one bind per joint.
    const int count = PointCount(node->GetGeometry());
    for (const auto& [jointPath, jointLinks] : joints)
    {
        std::vector<std::pair<int, double>> weighted;
        for (YRyxLink* link : jointLinks)
            for (int i = 0; i < link->GetControlPointIndicesCount(); ++i)
                if (InRange(link->GetControlPointIndices()[i], count))
                    weighted.emplace_back(link->GetControlPointIndices()[i], link->GetControlPointWeights()[i]);
        std::stable_sort(weighted.begin(), weighted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int> points;
        for (const auto& [point, weight] : weighted)
            if (points.empty() || points.back() != point) points.push_back(point);
        const std::string targets =
            surface ? RigidSurfaceTargets(node, points, shape) : RigidMeshTargets(points, shape);
        if (targets.empty()) continue;
        made.clear();
        bind(SornWord(jointPath->fullPathName().asChar()) + " ", targets, made);
        if (made.length() == 0) continue;
        if (HObject deformer; SornFindNode(made[0].asChar(), deformer))
            SetGeometryMatrix(deformer, *nodePath, *jointLinks.front());
        // the bind weighs every point 1: the file's other weights, a command per run of equal ones
        const std::string cluster = SornWord(made[0].asChar());
        std::vector<RyxSornSurfaceCV> cvs;
        for (std::size_t i = 0; i < weighted.size();)
        {
            std::size_t last = i;
            if (!surface)
                while (last + 1 < weighted.size() && weighted[last + 1].first == weighted[last].first + 1 &&
                       weighted[last + 1].second == weighted[i].second)
                    ++last;
            const double weight = weighted[i].second;
            if (weight != 1.0)
            {
                if (surface)
                {
                    cvs.clear();
                    HostSurfaceCVs(*node, *static_cast<const YRyxNurb*>(node->GetGeometry()), weighted[i].first, cvs);
                    for (const RyxSornSurfaceCV& cv : cvs)
                        Run("percent -v " + WeightText(weight) + " " + cluster + " " +
                            SornWord(shape + ".cv[" + std::to_string(cv.row) + "][" + std::to_string(cv.column) + "]"));
                }
                else
                {
                    std::string item = shape + ".vtx[" + std::to_string(weighted[i].first);
                    if (last != i) item += ":" + std::to_string(weighted[last].first);
                    Run("percent -v " + WeightText(weight) + " " + cluster + " " + SornWord(item + "]"));
                }
            }
            i = last + 1;
        }
    }
}

void RyxSornImport::BuildWeightedDeformers(RyxSornNode* node, RyxLogFile*, YRyxSdkManager& manager,
                                           YArrayTemplate<YRyxLink*>& links)
{
    const int n = links.GetCount();
    HDagPath* nodePath = ValidPath(node);
    YRyxGeometry* geometry = node->GetGeometry();
    if (n == 0 || !nodePath || !geometry) return;
    RyxSornProgressMeter::Activate(BareNodeName(node).c_str());
    const HDagPath path = *nodePath;
    const std::string geometryName = HFnDependencyNode(path.node()).name().asChar();
    const int type = AttributeType(node);
    const int count = PointCount(geometry);

    for (int k = 0; k < n; ++k)
    {
        YRyxLink* link = links[k];
        auto* linked = static_cast<RyxSornNode*>(link->GetLink());
        HDagPath* linkedPath = ValidPath(linked);
        if (!linkedPath) continue; // nothing to deform from
        Run("select -cl");
        HObject clusterObject;
        if (linkedPath->node().hasFn(HFn::kClusterHandle))
        {
            const std::string name = RyxSornUtility::Replace(linked->mClusterName.asChar(), " ", "_");
            if (!SornFindNode(name, clusterObject))
            {
                HStatus(HStatus::kFailure).perror("Cannot find cluster link.");
                continue;
            }
        }
        else
        {
            Run("select -cl");
            // the locator the import gave this null: the cluster's handle takes its place
            std::vector<HObject> locators;
            if (!linked->mMerged)
                for (unsigned c = 0; c < linkedPath->childCount(); ++c)
                    if (linkedPath->child(c).apiType() == HFn::kLocator) locators.push_back(linkedPath->child(c));
            const std::string host = linkedPath->partialPathName().asChar();
            std::string command = "cluster -n " + SornWord(BareNodeName(linked));
            if (YCompareNoCase(link->GetUserData().ToChars(), "WeightedRelativeCluster") == 0) command += " -rel ";
            command += " -bf -bs 1.0  -wn " + SornWord(host) + "  " + SornWord(host);
            HStringArray result;
            Run(command, result);
            if (result.length() < 2 || !SornFindNode(result[0].asChar(), clusterObject))
            {
                HStatus(HStatus::kFailure).perror("Cannot create the cluster.");
                continue;
            }
            HObject handle;
            HDagPath handlePath;
            if (SornFindNode(result[1].asChar(), handle) && HDagPath::getAPathTo(handle, handlePath))
            {
                linked->SetDagPath(&handlePath);
                for (const HObject& locator : locators)
                    HGlobal::deleteNode(locator);
            }
            linked->mClusterName = result[0];
        }
        HFnDependencyNode cluster(clusterObject);
        const std::string clusterName = cluster.name().asChar();

        // The cluster's set: without it this and the remaining links get nothing.
        HPlugArray destinations;
        cluster.findPlug("message").connectedTo(destinations, false, true);
        HFnSet set;
        if (destinations.length() == 0 || !destinations[0].node().hasFn(HFn::kSet)) return;
        set.setObject(destinations[0].node());

        Run("select -cl");
        YRyxXMatrix transformLink;
        link->GetTransformLinkMatrix(transformLink);
        double inverse[16];
        Inverse(transformLink, inverse);
        HPlug bindPre;
        RyxSornUtility::GetPlug(cluster, "bindPreMatrix", bindPre);
        if (!bindPre.isNull()) RyxSornUtility::SetPlugMatrix(bindPre, inverse, true);

        char label[64];
        std::snprintf(label, sizeof label, "Pass %d of %d", k + 1, n);
        RyxSornProgressMeter::Label(label);

        const int m = link->GetControlPointIndicesCount();
        const int* indices = link->GetControlPointIndices();
        const double* weights = link->GetControlPointWeights();
        if (type == YRyxNodeAttribute::eMesh)
        {
            HSelectionList members;
            HStatus status;
            for (int i = 0; i < m && status; ++i)
                if (InRange(indices[i], count))
                    status = members.add(HString((geometryName + ".vtx[" + std::to_string(indices[i]) + "]").c_str()));
            if (status)
            {
                status = set.addMembers(members);
                DebugCheckStatus(status, "Cannot add deformed vertex in Cluster deformation list.");
            }
            // One command per run of consecutive indices with equal weights.
            for (int i = 0; i < m && status;)
            {
                if (!InRange(indices[i], count))
                {
                    ++i;
                    continue;
                }
                int j = i;
                while (j + 1 < m && indices[j + 1] == indices[j] + 1 && InRange(indices[j + 1], count) &&
                       std::fabs(weights[j + 1] - weights[j]) <= 1e-5)
                    ++j;
                std::string item = geometryName + ".vtx[" + std::to_string(indices[i]);
                item += j == i ? "]" : ":" + std::to_string(indices[j]) + "]";
                status = SornRunCommand("percent -v " + WeightText(weights[i]) + " " + SornWord(clusterName) + "  " +
                                        SornWord(item));
                i = j + 1;
            }
        }
        else if (type == YRyxNodeAttribute::eNurbs || type == YRyxNodeAttribute::ePatch)
        {
            YRyxGeometryConverter* converter = nullptr;
            YRyxNurb* temporary = nullptr;
            const YRyxNurb* surface = nullptr;
            if (type == YRyxNodeAttribute::ePatch)
            {
                converter = manager.CreateYRyxGeometryConverter();
                temporary = converter ? converter->ConvertPatchToNurb(static_cast<YRyxPatch*>(geometry)) : nullptr;
                surface = temporary;
            }
            else
                surface = static_cast<const YRyxNurb*>(geometry);
            HStatus status;
            HFnNurbsSurface host(RyxSornUtility::ShapeOf(path, HFn::kNurbsSurface), &status);
            if (!status)
                status.perror("Cannot find NURBS.");
            else if (surface && surface->GetUCount() > 0)
            {
                const int cvs = surface->GetUCount() * surface->GetVCount();
                std::vector<RyxSornSurfaceCV> hostCVs;
                for (int i = 0; i < m; ++i)
                {
                    if (!InRange(indices[i], std::min(count, cvs))) continue;
                    hostCVs.clear();
                    HostSurfaceCVs(*node, *surface, indices[i], hostCVs);
                    const std::string value = WeightText(weights[i]);
                    for (const RyxSornSurfaceCV& at : hostCVs)
                    {
                        const std::string cv = geometryName + ".cv[" + std::to_string(at.row) + "][" +
                                               std::to_string(at.column) + "]";
                        HSelectionList one;
                        HStatus added = one.add(HString(cv.c_str()));
                        if (added) added = set.addMembers(one);
                        if (!added) added.perror("Cannot create the CV cluster weight.");
                        Run("percent -v " + value + "  " + SornWord(clusterName) + "  " + SornWord(cv));
                    }
                }
            }
            if (temporary) manager.DestroyYRyxNodeAttribute(temporary);
            if (converter) manager.DestroyYRyxGeometryConverter(converter);
        }
        SetGeometryMatrix(clusterObject, path, *link);
    }
}

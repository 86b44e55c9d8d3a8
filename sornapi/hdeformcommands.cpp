/*
 * Builds and edits deformers (skin clusters, joint clusters and clusters) for the scene commands
 * at the end. A command splits the selection into joints and targets, makes a deformer with its
 * set, then threads each shape through it with insertDeformer before writing weights. Nodes are
 * passed between steps mostly as serials, and attributes are reached by text plugs, except that
 * skin weights go through WeightGrid. The layout of the weight list differs by kind: a skin has
 * one row per point and a column per influence, while the other deformers have a row per geometry
 * and a column per point.
 */
#include "sornapi/hdeformcommands.h"

#include "sornapi/hdagpath.h"
#include "sornapi/hgeometry.h"
#include "sornapi/hhost.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"
#include "sornapi/hstring.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
// The message is taken by value, so a caller can pass "prefix: " + error: the new text is complete
// before error is overwritten.
HStatus deformFail(std::string& error, std::string message)
{
    error = std::move(message);
    return HStatus::kFailure;
}

// The plug of a node's attribute path ("input[0].inputGeometry").
bool plugOf(const HScene& scene, std::uint64_t serial, const std::string& attribute, HPlug& plug, std::string& error)
{
    return scene.plugFromText(scene.uniqueName(serial) + "." + attribute, plug, error);
}

// Both plugs are looked up before the scene is changed. The && chain stops at the first failure,
// so error holds the reason of the step that failed.
bool connectPlugs(HScene& scene, std::uint64_t from, const std::string& out, std::uint64_t to,
                  const std::string& in, std::string& error)
{
    HPlug source;
    HPlug destination;
    return plugOf(scene, from, out, source, error) && plugOf(scene, to, in, destination, error) &&
           scene.connect(source, destination, error);
}

bool setNumber(HScene& scene, std::uint64_t serial, const std::string& attribute, double value, std::string& error)
{
    HPlug plug;
    return plugOf(scene, serial, attribute, plug, error) && scene.writeNumber(plug, value, error);
}

// An attribute that can't be found reads as 0 and its error text is dropped, so a caller can't
// tell a missing attribute from one set to 0.
double attributeNumber(const HScene& scene, std::uint64_t serial, const std::string& attribute)
{
    HPlug plug;
    std::string ignored;
    double value = 0.0;
    if (plugOf(scene, serial, attribute, plug, ignored)) scene.readNumber(plug, value, ignored);
    return value;
}

// The shown mesh or surface shape an item stands for (a transform stands for its first one).
const HSceneNode* shapeOf(const HScene& scene, const HSelectionItem& item)
{
    const HSceneNode* n = scene.node(item.node);
    if (!n) return nullptr;
    // An item that names a shape directly is accepted even when the shape is intermediate; that
    // test applies to the children of a transform below.
    if (n->mesh || n->surface) return n;
    if (!n->isTransform()) return nullptr;
    for (std::uint64_t child : n->children)
    {
        const HSceneNode* c = scene.node(child);
        if ((c->mesh || c->surface) && !scene.isIntermediate(*c)) return c;
    }
    return nullptr;
}

// A node with neither mesh nor surface has 0 points, so loops over its points do nothing.
std::size_t pointCount(const HSceneNode& shape)
{
    return shape.mesh ? shape.mesh->points.size() : shape.surface ? shape.surface->cvs.size() : 0;
}

// The points of an item on its shape: a component's (a CV (u, v) is u * (CVs in V) + v), else all.
std::vector<std::size_t> pointsOf(const HScene& scene, const HSelectionItem& item, const HSceneNode& shape)
{
    // Points come in the component's own order and may repeat; splitSelection sorts them and drops
    // repeats for its targets.
    std::vector<std::size_t> out;
    const std::size_t count = pointCount(shape);
    const HComponentData* part = item.component.isNull() ? nullptr : scene.component(item.component);
    if (!part)
    {
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(i);
        return out;
    }
    for (std::size_t k = 0; k < part->first.size(); ++k)
    {
        // With 4 CVs in V, CV (2, 1) is point 2 * 4 + 1 = 9. The first index is widened before the
        // multiplication so that a large product does not overflow int.
        const long long point =
            part->kind == HFn::kSurfaceCVComponent && shape.surface && k < part->second.size()
                ? static_cast<long long>(part->first[k]) * shape.surface->cvsV + part->second[k]
                : part->first[k];
        // Indices below 0 or past the last point are dropped without an error, so callers can
        // index the shape's point array with the result.
        if (point >= 0 && static_cast<std::size_t>(point) < count) out.push_back(static_cast<std::size_t>(point));
    }
    return out;
}

// An instanced node has several paths and the first one stands for all of them, so world positions
// are those of the first instance. A node without a path gives an empty path.
HNodePath firstPath(const HScene& scene, std::uint64_t serial)
{
    const std::vector<HNodePath> paths = scene.pathsTo(serial);
    return paths.empty() ? HNodePath() : paths.front();
}

// The number of elements an array plug holds (its next free logical index).
unsigned nextIndex(const HScene& scene, std::uint64_t serial, const std::string& attribute)
{
    HPlug plug;
    std::string ignored;
    if (!plugOf(scene, serial, attribute, plug, ignored)) return 0;
    HIntArray indices;
    plug.getExistingArrayAttributeIndices(indices);
    // Starting from -1 makes an empty array give 0. The result follows the highest index and not
    // the count: elements 0 and 3 give 4, so gaps are not filled. Callers also use it as the end
    // of a loop and must cope with the gaps.
    int top = -1;
    for (int index : indices)
        top = std::max(top, index);
    return static_cast<unsigned>(top + 1);
}

} // namespace

// Puts the deformer directly before the shape, after whatever deforms it already. If
// A.outputGeometry[0] feeds the shape's inMesh, inserting B leaves A.outputGeometry[0] feeding B's
// input and B's output feeding inMesh. On success index is the geometry index the shape got. The
// serial must name a node with a mesh or a surface.
bool HDeformCommands::insertDeformer(HScene& scene, std::uint64_t deformer, std::uint64_t shapeSerial,
                                     unsigned& index, std::string& error)
{
    const HSceneNode* shape = scene.node(shapeSerial);
    const std::string in = shape->mesh ? "inMesh" : "inSurface";
    const std::string out = shape->mesh ? "outMesh" : "outSurface";
    HPlug shapeIn;
    if (!plugOf(scene, shapeSerial, in, shapeIn, error)) return false;
    // One index serves both arrays: geometry entering at input[index] leaves at
    // outputGeometry[index]. It has to be read before the new input is connected, since that
    // connection would raise the next free index.
    index = nextIndex(scene, deformer, "input");
    const std::string input = "input[" + std::to_string(index) + "].inputGeometry";
    HPlug feed;
    HPlug deformerIn;
    if (!plugOf(scene, deformer, input, deformerIn, error)) return false;
    if (scene.sourceOf(shapeIn, feed))
    {
        // The old feed is taken off the shape first, because the deformer's output takes over that
        // same input at the end.
        scene.disconnect(feed, shapeIn);
        if (!scene.connect(feed, deformerIn, error)) return false;
    }
    else
    {
        // the first deformer: the undeformed geometry moves to an intermediate copy
        const std::uint64_t above = shape->parents.empty() ? 0 : shape->parents.front();
        // The copy is of the shape's own kind and sits under its first parent, so the undeformed
        // points stay in the same space as the shape.
        HSceneNode* orig = scene.create(shape->kind, shape->name + "Orig", above, false, error);
        if (!orig) return false;
        shape = scene.node(shapeSerial);
        // The geometry itself is copied, not shared, so the copy keeps the undeformed points when
        // the shape's own are replaced by the deformed result.
        if (shape->mesh) *orig->mesh = *shape->mesh;
        if (shape->surface) *orig->surface = *shape->surface;
        const std::uint64_t origSerial = orig->serial;
        // The mark is needed because the copy is a sibling of the shape: shapeOf passes over
        // intermediate children, so a transform still stands for the shown shape.
        if (!setNumber(scene, origSerial, "intermediateObject", 1.0, error) ||
            !connectPlugs(scene, origSerial, out, deformer, input, error))
            return false;
    }
    // Both branches end here: with the deformer's input fed, its output becomes the new source of
    // the shape.
    return connectPlugs(scene, deformer, "outputGeometry[" + std::to_string(index) + "]", shapeSerial, in, error);
}

namespace
{
using HDeformCommands::insertDeformer;

// A deformer of a kind with its set; null when the name or the kind does not fit.
HSceneNode* makeDeformer(HScene& scene, HFn::Type kind, const std::string& name, std::uint64_t& set,
                         std::string& error)
{
    HSceneNode* made = scene.create(kind, name, 0, false, error); // without a name: the kind's and a number
    if (!made) return nullptr;
    const std::uint64_t serial = made->serial;
    // The set is named after the name the node really got, which matters when the name asked for
    // was empty.
    HSceneNode* holder = scene.create(HFn::kSet, made->name + "Set", 0, false, error);
    if (!holder || !connectPlugs(scene, serial, "message", holder->serial, "usedBy[0]", error))
    {
        // A deformer that could not be tied to a set is taken out again, so the caller gets null
        // and no loose deformer.
        scene.remove(serial);
        return nullptr;
    }
    set = holder->serial;
    // The node is looked up again by serial because another node was created after it.
    return scene.node(serial);
}

// One shape to deform: the items naming it (whole or components) and their points, each once.
struct Target
{
    // Points into the scene and is not owned. It also serves as the key by which splitSelection
    // groups items.
    const HSceneNode* shape;
    std::vector<HSelectionItem> items;
    // Ascending and without repeats once splitSelection is done; worldPoints and nearestJoints
    // return lists parallel to it.
    std::vector<std::size_t> points;
};

// The selection split into joints and the geometry (whole or components) to deform. With
// transforms, a selected transform that holds no geometry counts as a joint, in selection order.
void splitSelection(const HScene& scene, std::vector<std::uint64_t>& joints, std::vector<Target>& targets,
                    bool transforms = false)
{
    for (const HSelectionItem& item : scene.selection())
    {
        const HSceneNode* n = scene.node(item.node);
        if (!n) continue;
        const HSceneNode* shape = shapeOf(scene, item);
        // The joint test comes before the geometry test, so a joint with a shape below it is still
        // an influence and its geometry is not deformed. An item with a component is not taken as
        // a joint.
        if (item.component.isNull() &&
            (n->hasFn(HFn::kJoint) || (transforms && n->isTransform() && !shape)))
        {
            joints.push_back(n->serial);
            continue;
        }
        if (shape)
        {
            HSelectionItem at = item;
            // An item that names the transform is rewritten to name the shape itself with no
            // component, which pointsOf reads as all points.
            if (at.node != shape->serial) at = HSelectionItem{firstPath(scene, shape->serial), shape->serial, HObject()};
            // Items on the same shape share one target, so the shape is threaded through a
            // deformer once however many of its components are selected.
            auto same = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.shape == shape; });
            if (same == targets.end()) same = targets.insert(targets.end(), Target{shape, {}, {}});
            same->items.push_back(at);
            for (std::size_t point : pointsOf(scene, at, *shape))
                same->points.push_back(point);
        }
    }
    for (Target& target : targets)
    {
        // std::unique removes equal neighbours, hence the sort first: picks 5, 3 and again 5
        // become 3, 5.
        std::sort(target.points.begin(), target.points.end());
        target.points.erase(std::unique(target.points.begin(), target.points.end()), target.points.end());
    }
}

// Membership is added item by item as selected, not point by point. A failure stops the loop and
// leaves the items before it in the set.
bool addMembers(HScene& scene, std::uint64_t set, const Target& target, std::string& error)
{
    for (const HSelectionItem& item : target.items)
        if (!scene.addMember(set, item, error)) return false;
    return true;
}

HVector worldPosition(const HScene& scene, std::uint64_t serial)
{
    const HMatrix m = HDagPath(firstPath(scene, serial)).inclusiveMatrix();
    // Points are row vectors multiplied from the left, as in worldPoints, so the translation
    // stands in row 3 of the matrix.
    return HVector(m(3, 0), m(3, 1), m(3, 2));
}

// The world position of each point of a target.
std::vector<HPoint> worldPoints(const HScene& scene, const Target& target)
{
    const HMatrix world = HDagPath(firstPath(scene, target.shape->serial)).inclusiveMatrix();
    std::vector<HPoint> out;
    // The result is parallel to target.points: entry k belongs to point target.points[k], not to
    // point k of the shape.
    out.reserve(target.points.size());
    for (std::size_t point : target.points)
        out.push_back((target.shape->mesh ? target.shape->mesh->points[point] : target.shape->surface->cvs[point]) * world);
    return out;
}

// The distance from a point to a joint's position; a point or joint that is not a number is
// infinitely far.
double distanceTo(const HPoint& p, const HVector& at)
{
    const double d = std::sqrt((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) + (p.z - at.z) * (p.z - at.z));
    // A NaN compares false with everything and would break the ordering that the sorts and heaps
    // here depend on; infinity simply sorts last.
    return std::isnan(d) ? std::numeric_limits<double>::infinity() : d;
}

// The influences nearest a point, as (distance, index) nearest first, the lower index first among
// equals. A bind asks this for every point: a tree of boxes around the influences' positions answers
// it without measuring every influence, unless one of them, or the point, is not a finite position.
class NearestInfluences
{
public:
    explicit NearestInfluences(const std::vector<HVector>& at) : mAt(at)
    {
        // Leaving early keeps mOrder empty, which find takes as the sign to measure every
        // influence. A NaN or infinite coordinate would make the boxes useless for ruling anything
        // out.
        for (const HVector& v : at)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
        // The tree has no nodes of its own. The three arrays run in parallel, and the entry at the
        // middle of a range describes that range.
        mOrder.resize(at.size());
        mAxis.resize(at.size());
        mBox.resize(at.size());
        for (std::size_t k = 0; k < at.size(); ++k)
            mOrder[k] = unsigned(k);
        split(0, mOrder.size());
    }

    // Replaces out with at most count pairs, fewer when there are fewer influences. The list is
    // empty when count is 0 or there are no influences.
    void find(const HPoint& p, std::size_t count, std::vector<std::pair<double, unsigned>>& out) const
    {
        out.clear();
        count = std::min(count, mAt.size());
        if (count == 0) return;
        if (mOrder.empty() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            for (std::size_t k = 0; k < mAt.size(); ++k)
                out.emplace_back(distanceTo(p, mAt[k]), unsigned(k));
            // Pairs compare by distance and then by index, which gives the lower index first among
            // equals. The tree search below compares the same pairs, so both ways agree.
            std::partial_sort(out.begin(), out.begin() + std::ptrdiff_t(count), out.end());
            out.resize(count);
            return;
        }
        visit(p, count, 0, mOrder.size(), out); // out is a max-heap while it fills
        // Needed because a heap guarantees just its front; this turns it into the ascending order
        // that callers read from the front.
        std::sort_heap(out.begin(), out.end());
    }

private:
    struct Box
    {
        double low[3];
        double high[3];
    };

    static double along(const HVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
    static double along(const HPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

    // The distance from a point to the nearest place in a box, measured as distanceTo measures, so
    // it is never above the measure of an influence in the box.
    static double toBox(const HPoint& p, const Box& box)
    {
        // Clamping gives the nearest place in the box on each axis, and 0 where the point lies
        // within its bounds. For a box from 2 to 5 in x, a point at 1 is 1 away and a point at 3
        // is 0 away.
        const double dx = p.x - std::clamp(p.x, box.low[0], box.high[0]);
        const double dy = p.y - std::clamp(p.y, box.low[1], box.high[1]);
        const double dz = p.z - std::clamp(p.z, box.low[2], box.high[2]);
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    // mOrder[begin, end) as a tree: its box, and its middle splitting the rest along the axis the box
    // is widest on (the joints of a chain often share two coordinates).
    void split(std::size_t begin, std::size_t end)
    {
        if (begin >= end) return;
        Box box;
        for (int a = 0; a < 3; ++a)
        {
            box.low[a] = box.high[a] = along(mAt[mOrder[begin]], a);
            for (std::size_t i = begin + 1; i < end; ++i)
            {
                box.low[a] = std::min(box.low[a], along(mAt[mOrder[i]], a));
                box.high[a] = std::max(box.high[a], along(mAt[mOrder[i]], a));
            }
        }
        // On equal widths the earlier axis stays. When all positions coincide every width is 0 and
        // x is used, which still works because the range is halved by count and not by position.
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (box.high[a] - box.low[a] > box.high[axis] - box.low[axis]) axis = a;
        // For the range 0 to 5 the middle is 2, leaving [0, 2) and [3, 5). visit works out the
        // middle by the same formula and finds the box and axis there, so the two must be changed
        // together.
        const std::size_t middle = begin + (end - begin) / 2;
        // A full sort isn't needed: afterwards nothing before the middle lies beyond it on the
        // axis, and nothing after it lies short of it. Equal coordinates may land on either side.
        std::nth_element(mOrder.begin() + std::ptrdiff_t(begin), mOrder.begin() + std::ptrdiff_t(middle),
                         mOrder.begin() + std::ptrdiff_t(end),
                         [&](unsigned i, unsigned j) { return along(mAt[i], axis) < along(mAt[j], axis); });
        mAxis[middle] = static_cast<unsigned char>(axis);
        mBox[middle] = box;
        // The middle belongs to neither half, so each influence is the middle of exactly one range
        // and has one slot in mAxis and mBox. Halving keeps the recursion depth logarithmic in the
        // number of influences.
        split(begin, middle);
        split(middle + 1, end);
    }

    // Searches one range and keeps the best count pairs in out. The front of the heap is the
    // farthest kept, the one a better influence replaces. Needs count above 0 and a finite point,
    // which find ensures.
    void visit(const HPoint& p, std::size_t count, std::size_t begin, std::size_t end,
               std::vector<std::pair<double, unsigned>>& out) const
    {
        if (begin >= end) return;
        const std::size_t middle = begin + (end - begin) / 2;
        // passed over only when none in the box can be as near as the farthest kept: an equally near
        // one of a lower index is still found
        if (out.size() == count && toBox(p, mBox[middle]) > out.front().first) return;
        const unsigned k = mOrder[middle];
        const std::pair<double, unsigned> here(distanceTo(p, mAt[k]), k);
        // Comparing whole pairs lets an influence at the same distance but with a lower index push
        // out a higher one, so the result does not depend on the order of the visit.
        if (out.size() < count || here < out.front())
        {
            if (out.size() == count) std::pop_heap(out.begin(), out.end()), out.pop_back();
            out.push_back(here);
            std::push_heap(out.begin(), out.end());
        }
        // The half on the point's own side goes first. It tends to fill the heap with near
        // influences, so the box test can rule out more of the other half. The order affects the
        // cost, not the result.
        const bool below = along(p, mAxis[middle]) < along(mAt[k], mAxis[middle]);
        visit(p, count, below ? begin : middle + 1, below ? middle : end, out);
        visit(p, count, below ? middle + 1 : begin, below ? end : middle, out);
    }

    // Kept by reference, so the list given to the constructor must outlive this object and stay
    // unchanged, since the boxes were measured from it.
    const std::vector<HVector>& mAt;
    // The influences' indices, rearranged by split into tree order. Empty when there is no tree.
    std::vector<unsigned> mOrder;
    std::vector<unsigned char> mAxis; // the axis each middle splits its range along
    std::vector<Box> mBox;            // the box around each middle's range
};

// The joint nearest to each point of a target, by position in the world.
std::vector<std::size_t> nearestJoints(const HScene& scene, const Target& target, const std::vector<std::uint64_t>& joints)
{
    std::vector<HVector> at;
    for (std::uint64_t joint : joints)
        at.push_back(worldPosition(scene, joint));
    const NearestInfluences nearest(at);
    std::vector<std::pair<double, unsigned>> found;
    std::vector<std::size_t> out;
    for (const HPoint& p : worldPoints(scene, target))
    {
        nearest.find(p, 1, found);
        // The value is a position in joints, in the order of target.points. The list found is
        // empty only when there are no joints at all, and then 0 is given.
        out.push_back(found.empty() ? 0 : found.front().second);
    }
    return out;
}

// The row of the skin's weight list where a point of one of its output shapes starts.
bool skinRowOffset(const HScene& scene, std::uint64_t skin, std::uint64_t shape, std::size_t& offset)
{
    // Rows are the points of the output shapes laid end to end in the order of the outputs. With 8
    // points on output 0 and 20 on output 1, the second shape starts at row 8. newSkinCluster
    // counts rows in the same way. When false is returned the offset has no meaning.
    offset = 0;
    for (unsigned k = 0, end = nextIndex(scene, skin, "outputGeometry"); k < end; ++k)
    {
        HPlug out;
        std::string ignored;
        if (!plugOf(scene, skin, "outputGeometry[" + std::to_string(k) + "]", out, ignored)) continue;
        for (const HPlug& fed : scene.connections(out, false, true))
        {
            const HSceneNode* n = scene.node(fed.node().serial());
            if (!n || !(n->mesh || n->surface)) continue;
            if (n->serial == shape) return true;
            // Every point of a shape that is passed over counts, whether or not it has weights.
            offset += pointCount(*n);
        }
    }
    return false;
}

std::string weightText(std::size_t row, unsigned column)
{
    return "weightList[" + std::to_string(row) + "].weights[" + std::to_string(column) + "]";
}

// "weightList[row].weights[column]" of a deformer, reached by index rather than by plug name: a
// skin's weights are read and written once per point and influence. While no weight is connected or
// locked (looked at once, when the grid is made) the values are reached directly; otherwise every
// read and write goes through the plug, which follows connections and refuses locked plugs.
class WeightGrid
{
public:
    WeightGrid(HScene& scene, std::uint64_t serial) : mScene(scene)
    {
        std::string ignored;
        HPlug first;
        // The plug of element [0][0] is looked up by name once to learn the path. It must have two
        // steps, the list and the weights, because the other methods set an index on each.
        // Otherwise mSteps stays empty: reads give 0 and writes fail.
        if (!plugOf(scene, serial, weightText(0, 0), first, ignored) || first.steps().size() != 2) return;
        mNode = scene.node(serial);
        mObject = first.node();
        mSteps = first.steps();
        const std::string list = std::to_string(mSteps[0].attribute->serial);
        // Any source on the weight list or below it leaves the direct way off. The character after
        // the prefix is checked too, so that attribute 12 matches "12", "12[0]" and "12.3" but not
        // "123[0]".
        for (const auto& [key, link] : mNode->sources)
            if (key.compare(0, list.size(), list) == 0 && (key.size() == list.size() || key[list.size()] == '[' || key[list.size()] == '.'))
                return;
        const HValueTree* weights = mNode->values.child(mSteps[0].attribute->serial);
        // With nothing stored yet there is nothing locked, so a new deformer is written directly.
        mDirect = !weights || !anyLocked(*weights);
    }
    double read(std::size_t row, unsigned column) const
    {
        if (mSteps.empty()) return 0.0;
        if (mDirect)
        {
            // Any level of the tree may be missing, as few weights are held. The walk then ends in
            // null and the attribute's default is read, without creating anything.
            const HValueTree* at = mNode->values.child(mSteps[0].attribute->serial);
            at = at ? at->element(int(row)) : nullptr;
            at = at ? at->child(mSteps[1].attribute->serial) : nullptr;
            at = at ? at->element(int(column)) : nullptr;
            const HAttribute& weight = *mSteps[1].attribute;
            return weight.storedNumber(at && at->set ? at->number : weight.defaultValue);
        }
        double value = 0.0;
        std::string ignored;
        mScene.readNumber(at(row, column), value, ignored);
        return value;
    }
    bool write(std::size_t row, unsigned column, double value, std::string& error)
    {
        if (mSteps.empty())
        {
            error = "no weight list";
            return false;
        }
        if (mDirect)
        {
            // Unlike read, this creates the levels it lacks on the way down to the row's weights.
            HValueTree* weights = mNode->values.child(mSteps[0].attribute->serial, true)->element(int(row), true);
            weights = weights->child(mSteps[1].attribute->serial, true);
            // The test for 0 is made on the converted value, so one that storedNumber turns into 0
            // is removed as well.
            const double stored = mSteps[1].attribute->storedNumber(value);
            // the skin keeps the weights a point has: one set to 0 goes
            if (stored == 0.0)
            {
                weights->removeElement(int(column));
                return true;
            }
            HValueTree* at = weights->element(int(column), true);
            at->set = true;
            at->number = stored;
            return true;
        }
        return mScene.writeNumber(at(row, column), value, error);
    }

    // The weights a row holds other than 0 in the given columns (ascending), as (position among the
    // columns, weight): one walk along what the row holds when the values are reached directly.
    void heldRow(std::size_t row, const std::vector<unsigned>& columns, std::vector<std::pair<std::size_t, double>>& out) const
    {
        // For columns 0, 2, 5 and a row holding 0.25 at 2, 0.5 at 3 and 0.75 at 5, the result is
        // (1, 0.25), (2, 0.75): column 3 is not asked for, and the first number is a position in
        // the list, not a column.
        out.clear();
        const HValueTree* at = nullptr;
        if (mDirect && !mSteps.empty())
        {
            at = mNode->values.child(mSteps[0].attribute->serial);
            at = at ? at->element(int(row)) : nullptr;
            at = at ? at->child(mSteps[1].attribute->serial) : nullptr;
            if (!at) return;
            auto column = columns.begin();
            for (const auto& [index, cell] : at->elements)
            {
                if (index < 0) continue;
                // The search resumes where the last one ended, which relies on the row's elements
                // coming in ascending order, as the columns do. Past the last column no later
                // element can match, so the loop ends.
                column = std::lower_bound(column, columns.end(), unsigned(index));
                if (column == columns.end()) break;
                if (*column != unsigned(index) || !cell->set) continue;
                if (const double weight = mSteps[1].attribute->storedNumber(cell->number); weight != 0.0)
                    out.emplace_back(std::size_t(column - columns.begin()), weight);
            }
            return;
        }
        // When the direct way is off each column is read through its plug, giving pairs in the
        // same ascending order.
        for (std::size_t k = 0; k < columns.size(); ++k)
            if (const double weight = read(row, columns[k]); weight != 0.0) out.emplace_back(k, weight);
    }

private:
    // Looks through the whole subtree, since a lock may sit on the list, on a row or on a single
    // weight. One lock anywhere turns the direct way off for the entire grid.
    static bool anyLocked(const HValueTree& tree)
    {
        if (tree.locked) return true;
        for (const auto& [attribute, child] : tree.children)
            if (anyLocked(*child)) return true;
        for (const auto& [index, element] : tree.elements)
            if (anyLocked(*element)) return true;
        return false;
    }
    // Builds the plug from the steps learnt in the constructor by changing the two indices, which
    // avoids parsing a name for each weight.
    HPlug at(std::size_t row, unsigned column) const
    {
        std::vector<HPlugStep> steps = mSteps;
        steps[0].index = int(row);
        steps[1].index = int(column);
        return HPlug(mObject, std::move(steps));
    }

    HScene& mScene;
    HSceneNode* mNode = nullptr;
    HObject mObject;
    // The path from the weight list to one weight; empty means that the node has no such list.
    std::vector<HPlugStep> mSteps;
    // Stays false unless the constructor gets through its checks, so the slower way by plugs is
    // the default.
    bool mDirect = false;
};

// The options a skin is bound with: "-toSelectedBones", "-mi" the most influences on one point,
// "-dr" how fast an influence falls off with distance.
struct SkinOptions
{
    std::size_t maxInfluences = 5;
    double dropoffRate = 4.0;
};

// Splits the text at blanks and tabs, then reads the words as options and their values. For "-mi 3
// -dr 2" the loop visits words 0 and 2, as each option with a value steps over it. On failure,
// options may already hold the values read before.
bool parseSkinOptions(const std::string& text, SkinOptions& options, std::string& error)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t start = text.find_first_not_of(" \t", at);
        if (start == std::string::npos) break;
        // The last word has no blank after it; the search then gives npos, which the minimum turns
        // into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    for (std::size_t k = 0; k < words.size(); ++k)
    {
        const std::string& word = words[k];
        // Accepted without effect. It has no value, so it goes on before the extra step at the end
        // of the loop.
        if (word == "-toSelectedBones" || word == "-tsb") continue;
        double value = 0.0;
        // Infinity and NaN are refused here, so the range checks below deal with finite numbers.
        if ((word == "-mi" || word == "-dr") &&
            (k + 1 >= words.size() || !HString::parseDouble(words[k + 1], value) || !std::isfinite(value)))
        {
            error = word + " needs a number";
            return false;
        }
        if (word == "-mi")
        {
            if (value < 1.0 || value != std::floor(value))
            {
                error = "-mi takes a whole number from 1";
                return false;
            }
            // Capped before the conversion because turning a double too large for size_t into one
            // is undefined. NearestInfluences limits the count to the number of influences anyway.
            options.maxInfluences = std::size_t(std::min(value, 1e6));
        }
        else if (word == "-dr")
        {
            if (value <= 0.0 || value > 100.0)
            {
                error = "-dr takes a rate above 0, up to 100";
                return false;
            }
            options.dropoffRate = value;
        }
        else
        {
            error = "unknown option \"" + word + "\"";
            return false;
        }
        // Steps over the value of -mi or -dr, the two options that get this far.
        ++k;
    }
    return true;
}

// The weights of one point: its nearest influences (by world distance, the lower index first among
// equals), at most maxInfluences of them, each (nearest distance / its distance) ^ dropoffRate,
// normalised; a point on an influence belongs to it (to all such, shared equally) alone.
std::vector<std::pair<unsigned, double>> pointWeights(const HPoint& p, const NearestInfluences& influences,
                                                      const SkinOptions& options)
{
    std::vector<std::pair<double, unsigned>> byDistance;
    influences.find(p, options.maxInfluences, byDistance);
    // May be below maxInfluences when the skin has fewer influences.
    const std::size_t kept = byDistance.size();
    std::vector<std::pair<unsigned, double>> out;
    if (kept == 0) return out;
    const double nearest = byDistance.front().first;
    // all infinitely far: the first influence takes the point
    if (std::isinf(nearest)) return {{byDistance.front().second, 1.0}};
    double sum = 0.0;
    for (const auto& [d, k] : byDistance)
    {
        // At distances 1 and 2 with a rate of 4 the raw weights are 1 and 1/16, normalised to
        // about 0.94 and 0.06. A nearest distance of 0 is handled apart, as 0 / 0 is not a number:
        // distances 0, 0, 3 give 1, 1, 0 and then a half each. An infinite distance gives 0.
        const double w = nearest == 0.0 ? (d == 0.0 ? 1.0 : 0.0) : std::pow(nearest / d, options.dropoffRate);
        out.emplace_back(k, w);
        sum += w;
    }
    // The nearest influence has a raw weight of 1, so the sum is at least 1 and the division is
    // sound.
    for (auto& [k, w] : out)
        w /= sum;
    return out;
}
} // namespace

// Binds the selected geometry to the selected joints with one skin cluster. Joint k of the
// selection is influence[k], bindPreMatrix[k] and weight column k, so the three stay in step.
// Options and selection are checked before any node is made; a failure after that returns with
// what was built so far still in the scene.
HStatus HDeformCommands::newSkinCluster(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    SkinOptions options;
    if (!call.args.empty() && !parseSkinOptions(call.args[0], options, error)) return deformFail(error, "newSkinCluster: " + error);
    std::vector<std::uint64_t> joints;
    std::vector<Target> targets;
    splitSelection(scene, joints, targets, true);
    if (joints.empty() || targets.empty()) return deformFail(error, "newSkinCluster: select joints and geometry");
    std::uint64_t set = 0;
    HSceneNode* made = makeDeformer(scene, HFn::kSkinCluster, "", set, error);
    if (!made) return deformFail(error, "newSkinCluster: " + error);
    const std::uint64_t skin = made->serial;
    for (std::size_t k = 0; k < joints.size(); ++k)
    {
        HPlug pre;
        const std::string element = "[" + std::to_string(k) + "]";
        // The inverse of the joint's world matrix at bind time is stored, so that multiplied by
        // the joint's current world matrix it gives the identity until the joint moves.
        if (!connectPlugs(scene, joints[k], "message", skin, "influence" + element, error) ||
            !plugOf(scene, skin, "bindPreMatrix" + element, pre, error) ||
            !scene.writeMatrix(pre, HDagPath(firstPath(scene, joints[k])).inclusiveMatrix().inverse(), error))
            return deformFail(error, "newSkinCluster: " + error);
    }
    std::vector<HVector> at;
    for (std::uint64_t joint : joints)
        at.push_back(worldPosition(scene, joint));
    const NearestInfluences nearest(at);
    // Made before the weights are written because it looks for connections and locks just once;
    // the same grid then serves all targets.
    WeightGrid grid(scene, skin);
    std::size_t row = 0;
    for (const Target& target : targets)
    {
        unsigned index = 0;
        if (!insertDeformer(scene, skin, target.shape->serial, index, error) || !addMembers(scene, set, target, error))
            return deformFail(error, "newSkinCluster: " + error);
        // These and the influences' positions are both in world space, so the distances hold when
        // shape and joints have different parents.
        const std::vector<HPoint> points = worldPoints(scene, target);
        for (std::size_t k = 0; k < target.points.size(); ++k)
            for (const auto& [column, weight] : pointWeights(points[k], nearest, options))
                if (!grid.write(row + target.points[k], column, weight, error))
                    return deformFail(error, "newSkinCluster: " + error);
        // Moves on by all points of the shape, not just the selected ones: with 3 of 8 points
        // bound the next shape still starts at row 8, as skinRowOffset expects.
        row += pointCount(*target.shape);
    }
    result = HValue::ofStrings({scene.node(skin)->name});
    return HStatus::kSuccess;
}

// Binds rigidly: each joint gets a joint cluster of its own, and each selected point goes with
// weight 1 to the cluster of its nearest joint. Since every cluster is threaded through every
// target, a shape bound to 3 joints passes through 3 clusters in a row.
HStatus HDeformCommands::newBindSkin(HHost& host, const HCall&, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    std::vector<std::uint64_t> joints;
    std::vector<Target> targets;
    // Plain transforms are not taken as joints here, unlike in newSkinCluster.
    splitSelection(scene, joints, targets);
    if (joints.empty() || targets.empty()) return deformFail(error, "newBindSkin: select joints and geometry");
    std::vector<std::string> names;
    for (std::size_t k = 0; k < joints.size(); ++k)
    {
        std::uint64_t set = 0;
        HSceneNode* made = makeDeformer(scene, HFn::kJointCluster, "", set, error);
        if (!made) return deformFail(error, "newBindSkin: " + error);
        const std::uint64_t cluster = made->serial;
        names.push_back(made->name);
        // the joint drives its cluster through a handle under it
        const std::string jointName = scene.node(joints[k])->name;
        HSceneNode* handle = scene.create(HFn::kClusterHandle, jointName + "ClusterHandle", joints[k], false, error);
        if (!handle || !connectPlugs(scene, handle->serial, "message", cluster, "handle", error))
            return deformFail(error, "newBindSkin: " + error);
        for (const Target& target : targets)
        {
            unsigned index = 0;
            if (!insertDeformer(scene, cluster, target.shape->serial, index, error))
                return deformFail(error, "newBindSkin: " + error);
            const std::vector<std::size_t> nearest = nearestJoints(scene, target, joints);
            const HObject part = scene.makeComponent(target.shape->mesh ? HFn::kMeshVertexComponent : HFn::kSurfaceCVComponent);
            HComponentData* data = scene.component(part);
            // The lists run in parallel, and nearest[p] is a position in joints, so comparing it
            // with k picks this joint's points. The lower joint wins a tie, so no point is given
            // to two clusters.
            for (std::size_t p = 0; p < target.points.size(); ++p)
                if (nearest[p] == k)
                {
                    const std::size_t point = target.points[p];
                    if (target.shape->surface)
                    {
                        // The reverse of the numbering in pointsOf: with 4 CVs in V, point 9 is CV
                        // (2, 1).
                        data->first.push_back(int(point / std::size_t(target.shape->surface->cvsV)));
                        data->second.push_back(int(point % std::size_t(target.shape->surface->cvsV)));
                    }
                    else
                        data->first.push_back(int(point));
                    // Here the row is the geometry's index in the cluster and the column is the
                    // point, the other way round from a skin's point rows and influence columns.
                    const std::string weight = "weightList[" + std::to_string(index) + "].weights[" + std::to_string(point) + "]";
                    if (!setNumber(scene, cluster, weight, 1.0, error)) return deformFail(error, "newBindSkin: " + error);
                }
            // A joint that is nearest to no point of this shape adds no member, though its cluster
            // is still part of the shape's chain.
            if (!data->first.empty() &&
                !scene.addMember(set, HSelectionItem{firstPath(scene, target.shape->serial), target.shape->serial, part}, error))
                return deformFail(error, "newBindSkin: " + error);
        }
    }
    result = HValue::ofStrings(names);
    return HStatus::kSuccess;
}

// Edits the weights of a skin row by row: prune, then set the -tv values, then normalise. The
// first argument is the skin and the rest are items. All flags are resolved before the first
// write, so a wrong influence name changes no weight.
HStatus HDeformCommands::skinPercent(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HScene& scene = host.scene();
    std::uint64_t skin = 0;
    HNodePath ignoredPath;
    if (!scene.resolve(call.args[0], skin, ignoredPath, error)) return deformFail(error, "skinPercent: " + error);
    if (!scene.node(skin)->hasFn(HFn::kSkinCluster))
        return deformFail(error, "skinPercent: \"" + call.args[0] + "\" is no skin cluster");

    // the rows: the items', else the selected items' the skin deforms, else all
    std::vector<std::size_t> rows;
    std::vector<HSelectionItem> items;
    for (std::size_t k = 1; k < call.args.size(); ++k)
    {
        HSelectionItem one;
        if (!scene.resolveItem(call.args[k], one, error)) return deformFail(error, "skinPercent: " + error);
        items.push_back(one);
    }
    // Decides how strict the loop is: a named item the skin does not deform is an error, while a
    // selected one is passed over, as a selection may hold other things.
    const bool fromSelection = items.empty();
    if (fromSelection) items = scene.selection();
    for (const HSelectionItem& one : items)
    {
        const HSceneNode* shape = shapeOf(scene, one);
        std::size_t offset = 0;
        if (!shape || !skinRowOffset(scene, skin, shape->serial, offset))
        {
            if (fromSelection) continue;
            return deformFail(error, "skinPercent: the skin does not deform \"" + scene.itemTexts(one).front() + "\"");
        }
        const HSelectionItem at = one.node == shape->serial ? one : HSelectionItem{firstPath(scene, shape->serial), shape->serial, HObject()};
        // The shape's start in the weight list turns its point numbers into rows: point 2 of a
        // shape that starts at row 8 is row 10.
        for (std::size_t point : pointsOf(scene, at, *shape))
            rows.push_back(offset + point);
    }
    // Falling back to all rows is for a call without items. Named items that hold no valid point
    // leave rows empty, and then nothing is written.
    if (items.empty() || (fromSelection && rows.empty()))
    {
        rows.clear();
        for (std::size_t r = 0, end = nextIndex(scene, skin, "weightList"); r < end; ++r)
            rows.push_back(r);
    }

    // the influences by their logical index
    std::map<std::uint64_t, unsigned> columns;
    for (unsigned k = 0, end = nextIndex(scene, skin, "influence"); k < end; ++k)
    {
        HPlug influence;
        HPlug source;
        // Indices with no joint connected are left out, so their weights are neither changed nor
        // counted in the sum. A joint connected twice is known by its higher index.
        if (plugOf(scene, skin, "influence[" + std::to_string(k) + "]", influence, error) &&
            scene.sourceOf(influence, source))
            columns[source.node().serial()] = k;
    }
    std::vector<std::pair<unsigned, double>> values;
    for (const HFlagUse& use : call.flags)
        if (use.name == "tv")
        {
            std::uint64_t joint = 0;
            double value = 0.0;
            if (!scene.resolve(use.args[0], joint, ignoredPath, error)) return deformFail(error, "skinPercent: " + error);
            if (!columns.count(joint))
                return deformFail(error, "skinPercent: \"" + use.args[0] + "\" is no influence of the skin");
            HString::parseDouble(use.args[1], value);
            values.emplace_back(columns[joint], value);
        }
    // Without -tv, normalising is off unless asked for, so pruning alone leaves the other weights
    // as they are. The -normalize flag overrides both this and the node's own setting.
    bool normalize = !values.empty() && attributeNumber(scene, skin, "normalizeWeights") != 0.0;
    if (const HFlagUse* flag = call.flag("normalize"))
    {
        const std::string& text = flag->args[0];
        // Any text other than "off", "false" and "0" switches it on, so "1" does as well.
        normalize = text == "on" || text == "true" || (text != "off" && text != "false" && text != "0");
    }
    // The default lies below any weight from 0 up, so without -prw nothing is pruned.
    double prune = -1.0;
    if (const HFlagUse* flag = call.flag("prw")) HString::parseDouble(flag->args[0], prune);

    // every row's weights in the influences' columns, ascending; each -tv names one of them (the
    // last of a column wins). A row is worked on as the skin holds it, its weights other than 0, so
    // the command costs what the skin holds: a -tv of 0 reaches only the rows that hold its weight.
    std::vector<unsigned> order;
    for (const auto& [joint, column] : columns)
        order.push_back(column);
    // The map runs by the joints' serials, not by column, while heldRow and the searches below
    // need ascending columns.
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::map<std::size_t, double> given;
    // Keyed by position in order, to match what heldRow gives: with columns 0, 2, 5, a value for
    // column 5 is stored under 2.
    for (const auto& [column, value] : values)
        given[std::size_t(std::lower_bound(order.begin(), order.end(), column) - order.begin())] = value;
    std::vector<std::pair<std::size_t, double>> added; // the given weights other than 0, every row gets them
    for (const auto& [position, value] : given)
        if (value != 0.0) added.emplace_back(position, value);
    WeightGrid grid(scene, skin);
    std::vector<std::pair<std::size_t, double>> weights;
    for (std::size_t row : rows)
    {
        grid.heldRow(row, order, weights);
        const std::size_t held = weights.size();
        for (auto& [position, weight] : weights)
        {
            // Pruning comes before the given value, so a -tv below the threshold is still kept.
            if (weight < prune) weight = 0.0;
            if (const auto value = given.find(position); value != given.end()) weight = value->second;
        }
        // Adds the given weights that the row does not hold yet. The search covers only the first
        // held entries, which are sorted; those appended behind them are not, but can't repeat,
        // since given has each position once.
        for (const auto& one : added)
            if (!std::binary_search(weights.begin(), weights.begin() + std::ptrdiff_t(held), one,
                                    [](const auto& a, const auto& b) { return a.first < b.first; }))
                weights.push_back(one);
        double sum = 0.0;
        for (const auto& [position, weight] : weights)
            sum += weight;
        for (auto& [position, weight] : weights)
        {
            // With 0.5 and 0.5 held and the first set to 1, the sum is 1.5 and the weights become
            // about 0.67 and 0.33, so the given value is scaled too. A row whose sum is 0 stays as
            // it is, which avoids dividing by 0.
            if (normalize && sum > 0.0) weight /= sum;
            // Pruned weights are still in the list with value 0; writing them is what takes them
            // out of the skin.
            if (!grid.write(row, order[position], weight, error)) return deformFail(error, "skinPercent: " + error);
        }
    }
    return HStatus::kSuccess;
}

// Sets one weight on all points of the named items. The first argument is the deformer, and a
// shape it does not deform yet is threaded through it on the way. Items are handled in turn, so a
// failure leaves the earlier ones changed.
HStatus HDeformCommands::percent(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HScene& scene = host.scene();
    const HFlagUse* flag = call.flag("v");
    if (!flag) return deformFail(error, "percent: give -v VALUE");
    double value = 0.0;
    HString::parseDouble(flag->args[0], value);
    std::uint64_t deformer = 0;
    HNodePath ignoredPath;
    if (!scene.resolve(call.args[0], deformer, ignoredPath, error)) return deformFail(error, "percent: " + error);
    if (!scene.node(deformer)->hasFn(HFn::kWeightGeometryFilter))
        return deformFail(error, "percent: \"" + call.args[0] + "\" is no weighted deformer");
    for (std::size_t k = 1; k < call.args.size(); ++k)
    {
        HSelectionItem one;
        if (!scene.resolveItem(call.args[k], one, error)) return deformFail(error, "percent: " + error);
        const HSceneNode* shape = shapeOf(scene, one);
        if (!shape) return deformFail(error, "percent: \"" + call.args[k] + "\" has no geometry");
        // the input the shape's geometry comes through, once it is deformed
        int index = -1;
        for (unsigned out = 0, end = nextIndex(scene, deformer, "outputGeometry"); out < end && index < 0; ++out)
        {
            HPlug plug;
            if (plugOf(scene, deformer, "outputGeometry[" + std::to_string(out) + "]", plug, error))
                for (const HPlug& fed : scene.connections(plug, false, true))
                    if (fed.node().serial() == shape->serial) index = int(out);
        }
        if (index < 0)
        {
            unsigned made = 0;
            if (!insertDeformer(scene, deformer, shape->serial, made, error)) return deformFail(error, "percent: " + error);
            index = int(made);
        }
        const HSelectionItem at = one.node == shape->serial ? one : HSelectionItem{firstPath(scene, shape->serial), shape->serial, HObject()};
        for (std::size_t point : pointsOf(scene, at, *shape))
            if (!setNumber(scene, deformer,
                           "weightList[" + std::to_string(index) + "].weights[" + std::to_string(point) + "]", value,
                           error))
                return deformFail(error, "percent: " + error);
    }
    return HStatus::kSuccess;
}

// Makes a cluster over the selected geometry with a handle that drives it, and gives both names as
// the result. Without geometry selected the cluster and its handle are still made.
HStatus HDeformCommands::cluster(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    std::vector<std::uint64_t> joints;
    std::vector<Target> targets;
    splitSelection(scene, joints, targets);
    // 0 means that no transform was given; one is then created further down. The -wn argument is
    // checked before the deformer is made, so a wrong one adds nothing to the scene.
    std::uint64_t handleAt = 0;
    if (const HFlagUse* weighted = call.flag("wn"))
    {
        HNodePath path;
        if (!scene.resolve(weighted->args[0], handleAt, path, error)) return deformFail(error, "cluster: " + error);
        if (!scene.node(handleAt)->isTransform()) return deformFail(error, "cluster: -wn takes a transform");
    }
    const HFlagUse* name = call.flag("n");
    std::uint64_t set = 0;
    HSceneNode* made = makeDeformer(scene, HFn::kCluster, name ? name->args[0] : "", set, error);
    if (!made) return deformFail(error, "cluster: " + error);
    const std::uint64_t cluster = made->serial;
    const std::string clusterName = made->name;
    if (call.flag("rel")) setNumber(scene, cluster, "relative", 1.0, error);
    if (const HFlagUse* envelope = call.flag("bs"))
    {
        double value = 1.0;
        HString::parseDouble(envelope->args[0], value);
        setNumber(scene, cluster, "envelope", value, error);
    }
    if (handleAt == 0)
    {
        HSceneNode* top = scene.create(HFn::kTransform, clusterName + "Handle", 0, false, error);
        if (!top) return deformFail(error, "cluster: " + error);
        handleAt = top->serial;
    }
    // The handle is a shape node placed under the driving transform, either the one given or the
    // new one, and takes its name from it.
    HSceneNode* handle = scene.create(HFn::kClusterHandle, scene.node(handleAt)->name + "ClusterHandle", handleAt, false, error);
    if (!handle || !connectPlugs(scene, handle->serial, "message", cluster, "handle", error))
        return deformFail(error, "cluster: " + error);
    const std::string handleName = handle->name;
    for (const Target& target : targets)
    {
        unsigned index = 0;
        if (!insertDeformer(scene, cluster, target.shape->serial, index, error) || !addMembers(scene, set, target, error))
            return deformFail(error, "cluster: " + error);
        // The selected points get weight 1 in the row of their geometry, as index is the one
        // insertDeformer chose for this shape.
        for (std::size_t point : target.points)
            setNumber(scene, cluster, "weightList[" + std::to_string(index) + "].weights[" + std::to_string(point) + "]", 1.0,
                      error);
    }
    result = HValue::ofStrings({clusterName, handleName});
    return HStatus::kSuccess;
}

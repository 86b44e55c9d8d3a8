/*
 * Reads and edits deformer nodes through their plugs: the shapes going in and out, skin weights
 * and blend shape targets. HFnGeometryFilter finds the output shapes by walking downstream from
 * outputGeometry, and the other two classes use that list to turn a shape into weight rows or a
 * target index. The skin class caches its influences and outputs in a layout tied to the graph
 * generation. Weight access runs from componentRows, which picks the rows, to WeightCells, which
 * reaches the values in the stored tree or, when the weight list has connections, through plugs.
 */
#include "sornapi/hfndeformer.h"

#include "sornapi/hdeformcommands.h"

#include <algorithm>
#include <cmath>

#include "sornapi/hitdependency.h"
#include "sornapi/hscene.h"

namespace
{
bool nodeHas(const HObject& object, HFn::Type kind)
{
    const HSceneNode* n = hostScene().node(object);
    return n && n->hasFn(kind);
}

// The logical indices of an array plug's existing elements, ascending.
std::vector<int> elementsOf(const HPlug& array)
{
    HIntArray indices;
    array.getExistingArrayAttributeIndices(indices);
    return indices.items();
}

// The shape whose geometry flows into a geometry plug, or the null object.
HObject shapeFeeding(const HPlug& plug)
{
    HObject data;
    const HSceneNode* shape = hostScene().geometry(plug, data) ? hostScene().geometryNode(data) : nullptr;
    return shape ? shape->object() : HObject();
}

// The first mesh or surface shape downstream of a plug, or the null object.
HObject shapeFedBy(const HPlug& plug)
{
    // The walk passes through nodes that hold no geometry, so the shape need not be connected to
    // the plug directly; breadth first brings nearer shapes up before farther ones.
    for (HItDependencyGraph it(plug, HFn::kInvalid, HItDependencyGraph::kDownstream,
                               HItDependencyGraph::kBreadthFirst, HItDependencyGraph::kPlugLevel);
         !it.isDone(); it.next())
    {
        const HSceneNode* n = hostScene().node(it.currentItem());
        if (n && (n->mesh || n->surface)) return n->object();
    }
    return HObject();
}

// The influences feeding a skin cluster's "influence" array: logical index and a path to each.
std::vector<std::pair<int, HDagPath>> influencesOf(const HPlug& influences)
{
    std::vector<std::pair<int, HDagPath>> out;
    for (int index : elementsOf(influences))
    {
        HPlugArray sources;
        influences.elementByLogicalIndex(static_cast<unsigned>(index)).connectedTo(sources, true, false);
        HDagPath path;
        // Elements without exactly one source, or whose source has no path, are left out, so a
        // position in the result can differ from the logical index stored with it.
        if (sources.length() == 1 && HDagPath::getAPathTo(sources[0].node(), path))
            out.emplace_back(index, path);
    }
    return out;
}

std::size_t pointCount(const HObject& shape)
{
    const HSceneNode* n = hostScene().node(shape);
    if (!n) return 0;
    return n->mesh ? n->mesh->points.size() : n->surface ? n->surface->cvs.size() : 0;
}
} // namespace

HFnGeometryFilter::HFnGeometryFilter(const HObject& object, HStatus* status)
{
    attach(object, status);
}

bool HFnGeometryFilter::accepts(const HObject& object) const
{
    return nodeHas(object, HFn::kGeometryFilter);
}

HStatus HFnGeometryFilter::getInputGeometry(HObjectArray& objects) const
{
    HStatus found;
    const HPlug inputs = findPlug("input", &found);
    if (!found) return found;
    objects.clear();
    for (int index : elementsOf(inputs))
    {
        const HObject shape =
            shapeFeeding(inputs.elementByLogicalIndex(static_cast<unsigned>(index)).child(0u));
        if (!shape.isNull()) objects.append(shape);
    }
    return HStatus::kSuccess;
}

// Keeps the logical index with each shape, because addTarget and getTargets address the target
// array with it. A missing plug gives an empty list, the same as a deformer without outputs, so
// getOutputGeometry tests attached() first.
std::vector<std::pair<int, HObject>> HFnGeometryFilter::outputs() const
{
    std::vector<std::pair<int, HObject>> out;
    HStatus found;
    const HPlug plug = findPlug("outputGeometry", &found);
    if (!found) return out;
    for (int index : elementsOf(plug))
    {
        const HObject shape = shapeFedBy(plug.elementByLogicalIndex(static_cast<unsigned>(index)));
        if (!shape.isNull()) out.emplace_back(index, shape);
    }
    return out;
}

HStatus HFnGeometryFilter::getOutputGeometry(HObjectArray& objects) const
{
    if (!attached()) return HStatus::kFailure;
    objects.clear();
    for (const auto& [index, shape] : outputs())
        objects.append(shape);
    return HStatus::kSuccess;
}

float HFnGeometryFilter::envelope(HStatus* status) const
{
    return static_cast<float>(number("envelope", status));
}

HStatus HFnGeometryFilter::setEnvelope(float envelope)
{
    return setNumber("envelope", envelope);
}

HFnSkinCluster::HFnSkinCluster(const HObject& object, HStatus* status)
{
    attach(object, status);
}

bool HFnSkinCluster::accepts(const HObject& object) const
{
    return nodeHas(object, HFn::kSkinCluster);
}

const HFnSkinCluster::Layout& HFnSkinCluster::layout() const
{
    const std::uint64_t generation = HScene::graphGeneration();
    // The cache holds while both the skin's serial and the graph generation match. The returned
    // reference points into mLayout, so a later call can change what it refers to if the graph has
    // changed in between.
    if (mLayout.skin == mObject.serial() && mLayout.generation == generation) return mLayout;
    mLayout = Layout();
    mLayout.skin = mObject.serial();
    mLayout.generation = generation;
    mLayout.influences = influencesOf(findPlug("influence"));
    // Maps a node's serial to its position in the influence list, which is the number the public
    // methods take and give, not to the logical index of the plug element.
    for (std::size_t k = 0; k < mLayout.influences.size(); ++k)
        mLayout.position.emplace(mLayout.influences[k].second.node().serial(), static_cast<unsigned>(k));
    for (const auto& [index, shape] : outputs())
        mLayout.outputs.push_back(shape);
    // a connection on the weight list or below it: weights are then read through their plugs
    const HSceneNode* n = hostScene().node(mObject);
    const HPlug list = findPlug("weightList");
    if (n && !list.isNull())
    {
        // The character after the serial must be a bracket, a dot or the end of the key, or else a
        // longer serial would match as well: 42 fits 42[3] but not 420.
        const std::string key = std::to_string(list.steps().front().attribute->serial);
        for (const auto& [at, link] : n->sources)
            if (at.compare(0, key.size(), key) == 0 &&
                (at.size() == key.size() || at[key.size()] == '[' || at[key.size()] == '.'))
                mLayout.connectedWeights = true;
    }
    return mLayout;
}

unsigned HFnSkinCluster::influenceObjects(HDagPathArray& paths, HStatus* status) const
{
    paths.clear();
    HStatus found;
    findPlug("influence", &found);
    if (!found) return hAnswer(status, false, 0u);
    for (const auto& [index, path] : layout().influences)
        paths.append(path);
    return hAnswer(status, true, paths.length());
}

bool HFnSkinCluster::weightPoints(const HDagPath& shape, const HObject& component, unsigned influence,
                                  std::vector<std::size_t>& points, unsigned& column) const
{
    if (!attached() || !shape.isValid()) return false;
    // the influence's weights sit at its logical index
    const Layout& at = layout();
    if (influence >= at.influences.size()) return false;
    // influence is a position in the list, the column a logical index: with influences at 0, 2 and
    // 5, influence 1 uses column 2.
    column = static_cast<unsigned>(at.influences[influence].first);
    return componentRows(shape, component, points);
}

// Rows run through the output shapes one after another, so a shape's first row is the sum of the
// point counts before it. With outputs of 8 and 12 points, point 3 of the second has row 11. A
// shape that is not among the outputs fails. The rows follow the order of the component, repeats
// included, and a null component stands for the whole shape.
bool HFnSkinCluster::componentRows(const HDagPath& shape, const HObject& component,
                                   std::vector<std::size_t>& points) const
{
    if (!attached() || !shape.isValid()) return false;
    const Layout& at = layout();
    // The outputs are shapes, so a path to a transform is extended before it is compared with
    // them.
    HDagPath target = shape;
    target.extendToShape();
    std::size_t offset = 0;
    bool among = false;
    for (const HObject& output : at.outputs)
    {
        if (output == target.node())
        {
            among = true;
            break;
        }
        offset += pointCount(output);
    }
    const HSceneNode* n = hostScene().node(target.node());
    if (!among || !n) return false;
    points.clear();
    const std::size_t count = pointCount(n->object());
    if (!component.isNull())
    {
        const HComponentData* part = hostScene().component(component);
        const HFn::Type wanted = n->mesh ? HFn::kMeshVertexComponent : HFn::kSurfaceCVComponent;
        if (!part || part->kind != wanted) return false;
        points.reserve(part->first.size());
        for (std::size_t i = 0; i < part->first.size(); ++i)
        {
            // A CV's number is u times the count in v, plus v: with cvsV 4, the pair (2, 1) is
            // point 9.
            const std::size_t point = n->mesh ? static_cast<std::size_t>(part->first[i])
                                              : static_cast<std::size_t>(part->first[i]) *
                                                        static_cast<std::size_t>(n->surface->cvsV) +
                                                    static_cast<std::size_t>(part->second[i]);
            // The total alone is not enough for a surface: with cvsV 4, the pair (0, 5) would land
            // on point 5, which is the CV (1, 1), so v is checked by itself.
            if (point >= count || (n->surface && part->second[i] >= n->surface->cvsV)) return false;
            points.push_back(offset + point);
        }
    }
    else
    {
        points.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            points.push_back(offset + i);
    }
    return true;
}

namespace
{
// The weights "weightList[row].weights[column]" of a skin. Without connections on the weight list
// the values are reached in the node's stored tree, as a plug read or write would reach them (a
// locked row or weight refuses the write); otherwise through the plugs, which follow connections.
class WeightCells
{
public:
    // A non-null mNode means direct access to the stored values, and null sends reads and writes
    // through plugs. If either plug cannot be found, mNode is cleared, so the serial and the
    // attribute are not used unset.
    WeightCells(const HFnSkinCluster& skin, bool connected)
        : mList(skin.findPlug("weightList")), mWeights(mList.child(0u)),
          mNode(connected ? nullptr : hostScene().node(skin.object()))
    {
        if (mNode && !mList.isNull() && !mWeights.isNull())
        {
            mListSerial = mList.steps().front().attribute->serial;
            mWeightAttribute = mWeights.steps().back().attribute.get();
        }
        else
            mNode = nullptr;
    }

    double read(std::size_t row, unsigned column) const
    {
        if (!mNode) return plug(row, column).asDouble();
        if (row > static_cast<std::size_t>(INT32_MAX)) return 0.0; // no such plug
        const HValueTree* at = cell(row, column);
        // A cell that is missing or has no value set counts as the attribute's default, passed
        // through storedNumber just as a written value is.
        return mWeightAttribute->storedNumber(at && at->set ? at->number : mWeightAttribute->defaultValue);
    }

    // A row's weights in the given columns (ascending), appended to out.
    void readRow(std::size_t row, const std::vector<unsigned>& wanted, std::vector<double>& out) const
    {
        // The row is looked up once for the whole set of columns. Without direct access, or for a
        // row with nothing stored, read answers column by column.
        const HValueTree* at = mNode ? rowWeights(row) : nullptr;
        if (!at)
        {
            for (unsigned column : wanted)
                out.push_back(read(row, column));
            return;
        }
        at->numbersAt(wanted, *mWeightAttribute, out);
    }

    // The weight columns a row holds, ascending.
    void columns(std::size_t row, std::vector<int>& out) const
    {
        out.clear();
        if (!mNode)
        {
            HPlug weights = mWeights;
            weights.selectAncestorLogicalIndex(static_cast<unsigned>(row), mList.attribute());
            HIntArray indices;
            weights.getExistingArrayAttributeIndices(indices);
            out = indices.items();
            return;
        }
        const HValueTree* at = rowWeights(row);
        if (at)
            for (const auto& element : at->elements)
                out.push_back(element.first);
    }

    bool write(std::size_t row, unsigned column, double value)
    {
        if (!mNode) return static_cast<bool>(plug(row, column).setValue(value));
        if (row > static_cast<std::size_t>(INT32_MAX)) return false;
        HValueTree* list = mNode->values.child(mListSerial, true);
        HValueTree* entry = list->element(static_cast<int>(row), false);
        // The locks on the row and on the cell are both tested before a weight changes, so a
        // refused write leaves the stored weights as they were.
        if (entry && entry->locked) return false;
        const HValueTree* existing = cell(row, column);
        if (existing && existing->locked) return false;
        // The test for 0 is made on the stored form, so a value that storedNumber turns into 0
        // removes the cell as well. A zero for a row that does not exist succeeds without creating
        // it.
        const double stored = mWeightAttribute->storedNumber(value);
        // the skin keeps the weights a point has: one set to 0 goes
        if (stored == 0.0)
        {
            if (HValueTree* weights = entry ? entry->child(mWeightAttribute->serial, false) : nullptr)
                weights->removeElement(static_cast<int>(column));
            return true;
        }
        if (!entry) entry = list->element(static_cast<int>(row), true);
        HValueTree* at = entry->child(mWeightAttribute->serial, true)->element(static_cast<int>(column), true);
        at->set = true;
        at->number = stored;
        return true;
    }

private:
    HPlug plug(std::size_t row, unsigned column) const
    {
        // Works on a copy because choosing the row changes the plug, and mWeights has to stay
        // usable for other rows.
        HPlug weight = mWeights;
        weight.selectAncestorLogicalIndex(static_cast<unsigned>(row), mList.attribute());
        return weight.elementByLogicalIndex(column);
    }
    const HValueTree* rowWeights(std::size_t row) const
    {
        if (row > static_cast<std::size_t>(INT32_MAX)) return nullptr;
        const HValueTree* at = mNode->values.child(mListSerial);
        at = at ? at->element(static_cast<int>(row)) : nullptr;
        return at ? at->child(mWeightAttribute->serial) : nullptr;
    }
    const HValueTree* cell(std::size_t row, unsigned column) const
    {
        const HValueTree* at = rowWeights(row);
        return at ? at->element(static_cast<int>(column)) : nullptr;
    }

    // Members are initialized in declaration order and mWeights is taken from mList, so mList has
    // to stay ahead of it.
    HPlug mList;
    HPlug mWeights;
    HSceneNode* mNode;
    std::uint64_t mListSerial = 0;
    const HAttribute* mWeightAttribute = nullptr;
};
} // namespace

HStatus HFnSkinCluster::getWeights(const HDagPath& shape, const HObject& component, unsigned influence,
                                   HDoubleArray& weights) const
{
    std::vector<std::size_t> points;
    unsigned column = 0;
    if (!weightPoints(shape, component, influence, points, column)) return HStatus::kFailure;
    const WeightCells cells(*this, layout().connectedWeights);
    std::vector<double> out;
    out.reserve(points.size());
    for (std::size_t point : points)
        out.push_back(cells.read(point, column));
    weights = HDoubleArray(std::move(out));
    return HStatus::kSuccess;
}

// Fills the result row by row: the number for point k and influence i is at k * influenceCount +
// i, so with 3 influences, point 2 and influence 1 give entry 7. The columns are logical indices
// in ascending order, as readRow requires, because the layout lists the influences that way.
HStatus HFnSkinCluster::getWeights(const HDagPath& shape, const HObject& component, HDoubleArray& weights,
                                   unsigned& influenceCount) const
{
    std::vector<std::size_t> points;
    if (!componentRows(shape, component, points)) return HStatus::kFailure;
    const Layout& at = layout();
    std::vector<unsigned> columns;
    for (const auto& [index, path] : at.influences)
        columns.push_back(static_cast<unsigned>(index));
    const WeightCells cells(*this, at.connectedWeights);
    std::vector<double> out;
    out.reserve(points.size() * columns.size());
    for (std::size_t point : points)
        cells.readRow(point, columns, out);
    weights = HDoubleArray(std::move(out));
    influenceCount = static_cast<unsigned>(columns.size());
    return HStatus::kSuccess;
}

// Gives the position that getWeights and setWeights take, not the logical index. 0 is also a valid
// position, so a caller has to look at status to notice a failure.
unsigned HFnSkinCluster::indexForInfluenceObject(const HDagPath& path, HStatus* status) const
{
    HStatus found;
    findPlug("influence", &found);
    if (!found || !path.isValid()) return hAnswer(status, false, 0u);
    const Layout& at = layout();
    const auto position = at.position.find(path.node().serial());
    if (position == at.position.end()) return hAnswer(status, false, 0u);
    return hAnswer(status, true, position->second);
}

HStatus HFnSkinCluster::setWeights(const HDagPath& shape, const HObject& component, unsigned influence,
                                   const HDoubleArray& values, bool normalize, HDoubleArray* oldValues)
{
    std::vector<std::size_t> points;
    unsigned column = 0;
    if (!weightPoints(shape, component, influence, points, column)) return HStatus::kFailure;
    // One value serves for the whole selection; otherwise there must be one per point. With 5
    // points, 1 or 5 values pass and 2 give kInvalidParameter.
    if (values.length() != points.size() && values.length() != 1) return HStatus::kInvalidParameter;
    for (double value : values)
        if (!std::isfinite(value)) return HStatus::kInvalidParameter;
    // Has to come before the first write, or it would return the new weights; entry k belongs to
    // point k of the selection.
    if (oldValues && !getWeights(shape, component, influence, *oldValues)) return HStatus::kFailure;
    WeightCells cells(*this, layout().connectedWeights);
    std::vector<int> columns;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const double value = values[values.length() == 1 ? 0u : static_cast<unsigned>(k)];
        if (normalize)
        {
            // the other influences share what is left, in their proportions
            cells.columns(points[k], columns);
            // columns is a copy, so a write of 0 that removes a cell does not disturb the loops.
            // others is summed before the first rescale and stays fixed: with 0.6 and 0.2 beside a
            // new value of 0.5, the sum is 0.8 and they become 0.375 and 0.125, which makes 1 in
            // total. If the others add up to 0, there is nothing to scale and they stay as they
            // are.
            double others = 0.0;
            for (int c : columns)
                if (c != static_cast<int>(column)) others += cells.read(points[k], unsigned(c));
            for (int c : columns)
                if (c != static_cast<int>(column) && others > 0.0)
                    cells.write(points[k], unsigned(c), cells.read(points[k], unsigned(c)) * (1.0 - value) / others);
        }
        if (!cells.write(points[k], column, value)) return HStatus::kFailure;
    }
    return HStatus::kSuccess;
}

HFnBlendShapeDeformer::HFnBlendShapeDeformer(const HObject& object, HStatus* status)
{
    attach(object, status);
}

bool HFnBlendShapeDeformer::accepts(const HObject& object) const
{
    return nodeHas(object, HFn::kBlendShape);
}

// Counts the elements that exist, not the highest index: weights at 0 and 3 give 2, and
// weightIndexList lists 0 and 3.
unsigned HFnBlendShapeDeformer::numWeights(HStatus* status) const
{
    HStatus found;
    const HPlug weights = findPlug("weight", &found);
    return hAnswer(status, static_cast<bool>(found),
                   found ? static_cast<unsigned>(elementsOf(weights).size()) : 0u);
}

HStatus HFnBlendShapeDeformer::weightIndexList(HIntArray& indices) const
{
    HStatus found;
    const HPlug weights = findPlug("weight", &found);
    if (found) indices = HIntArray(elementsOf(weights));
    return found;
}

namespace
{
// The mesh or surface shape an object stands for (a transform: its first one that is shown).
const HSceneNode* geometryShape(const HObject& object)
{
    HScene& scene = hostScene();
    const HSceneNode* n = scene.node(object);
    if (!n) return nullptr;
    // A shape given directly is taken even if it is intermediate; that test applies to the
    // children of a transform.
    if (n->mesh || n->surface) return n;
    if (!n->isTransform()) return nullptr;
    for (std::uint64_t child : n->children)
    {
        const HSceneNode* c = scene.node(child);
        if ((c->mesh || c->surface) && !scene.isIntermediate(*c)) return c;
    }
    return nullptr;
}
} // namespace

HObject HFnBlendShapeDeformer::create(const HObject& baseObject, int, int, HStatus* status)
{
    HScene& scene = hostScene();
    const HSceneNode* shape = geometryShape(baseObject);
    std::string ignored;
    HSceneNode* made = shape ? scene.create(HFn::kBlendShape, "", 0, false, ignored) : nullptr;
    if (!made) return hAnswer(status, false, HObject());
    // The serial is kept and the node looked up again after the insert, so nothing depends on made
    // still pointing to it once the scene has changed.
    const std::uint64_t serial = made->serial;
    unsigned index = 0;
    if (!HDeformCommands::insertDeformer(scene, serial, shape->serial, index, ignored))
    {
        // Takes the new node out again, so a failed insert does not leave an unused blend shape
        // behind. The function set keeps what it was attached to before.
        scene.remove(serial);
        return hAnswer(status, false, HObject());
    }
    attach(scene.node(serial)->object(), status);
    return mObject;
}

HStatus HFnBlendShapeDeformer::addBaseObject(const HObject& object)
{
    const HSceneNode* shape = geometryShape(object);
    if (!attached() || !shape) return HStatus::kFailure;
    // A shape already among the outputs is reported as a success without a second insert.
    for (const auto& [index, output] : outputs())
        if (output == shape->object()) return HStatus::kSuccess;
    unsigned index = 0;
    std::string ignored;
    return HDeformCommands::insertDeformer(hostScene(), mObject.serial(), shape->serial, index, ignored)
               ? HStatus::kSuccess
               : HStatus::kFailure;
}

HStatus HFnBlendShapeDeformer::addTarget(const HObject& baseObject, int weightIndex, const HObject& newTarget,
                                         double fullWeight)
{
    const HSceneNode* base = geometryShape(baseObject);
    const HSceneNode* target = geometryShape(newTarget);
    if (!attached() || !base || !target || weightIndex < 0) return HStatus::kFailure;
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. Base and target must also be of the same sort: mesh with mesh, or surface with surface.
    if (!(fullWeight >= -5.0 && fullWeight <= 10.0) || (base->mesh != nullptr) != (target->mesh != nullptr))
        return HStatus::kInvalidParameter;
    // Turns the full weight into an element index: 1.0 gives 6000, 0.5 gives 5500, and the limits
    // -5 and 10 give 0 and 15000, so the index is not negative. 5000 stands for weight 0 and is
    // refused below, which also catches weights that round to it, such as 0.0004.
    const long item = 5000 + std::lround(fullWeight * 1000.0);
    if (item == 5000) return HStatus::kInvalidParameter;
    // The base's logical index among the outputs also picks its element of the target array, and
    // getTargets relies on the same match.
    int baseIndex = -1;
    for (const auto& [index, output] : outputs())
        if (output == base->object()) baseIndex = index;
    if (baseIndex < 0) return HStatus::kInvalidParameter;
    HScene& scene = hostScene();
    const std::string group = scene.uniqueName(mObject.serial()) + ".target[" + std::to_string(baseIndex) +
                              "].targetGroup[" + std::to_string(weightIndex) + "]";
    HPlug geometries;
    HPlug source;
    HPlug weight;
    std::string error;
    if (!scene.plugFromText(group + ".targetGeometry", geometries, error) ||
        !scene.plugFromText(scene.uniqueName(target->serial) + (target->mesh ? ".outMesh" : ".outSurface"), source,
                            error) ||
        !scene.plugFromText(scene.uniqueName(mObject.serial()) + ".weight[" + std::to_string(weightIndex) + "]",
                            weight, error))
        return HStatus::kFailure;
    HPlug element = geometries.elementByLogicalIndex(static_cast<unsigned>(item));
    HPlug previous;
    // A second target with the same weight index and full weight replaces the first: its source is
    // disconnected before the new one is connected.
    if (scene.sourceOf(element, previous)) scene.disconnect(previous, element);
    if (!scene.connect(source, element, error)) return HStatus::kFailure;
    // the weight exists from now on, at 0
    double current = 0.0;
    // Writing back the number just read brings the element into being without changing a weight
    // that already has a value.
    scene.readNumber(weight, current, error);
    scene.writeNumber(weight, current, error);
    return HStatus::kSuccess;
}

HStatus HFnBlendShapeDeformer::getBaseObjects(HObjectArray& objects) const
{
    return getOutputGeometry(objects);
}

HStatus HFnBlendShapeDeformer::getTargets(const HObject& base, int weightIndex, HObjectArray& targets) const
{
    HStatus found;
    const HPlug target = findPlug("target", &found);
    if (!found || weightIndex < 0) return HStatus::kFailure;
    for (const auto& [index, shape] : outputs())
    {
        // Compares with the shape itself: unlike addTarget, it does not look through a transform
        // above it. If no output matches, the call fails and targets stays untouched.
        if (!(shape == base)) continue;
        // Walks by position the path that addTarget spells out by name, so targetGroup and
        // targetGeometry have to stay the first child at their level.
        const HPlug group = target.elementByLogicalIndex(static_cast<unsigned>(index))
                                .child(0u)
                                .elementByLogicalIndex(static_cast<unsigned>(weightIndex));
        const HPlug geometries = group.child(0u);
        targets.clear();
        for (int k : elementsOf(geometries))
        {
            const HObject made = shapeFeeding(geometries.elementByLogicalIndex(static_cast<unsigned>(k)));
            if (!made.isNull()) targets.append(made);
        }
        return HStatus::kSuccess;
    }
    return HStatus::kFailure;
}

// The deformer function sets: HFnGeometryFilter (input and output geometry, envelope) on every
// deformer (the geometry filters: clusters, joint clusters, skin clusters, blend shapes, wraps),
// HFnSkinCluster (influences and weights) and HFnBlendShapeDeformer (weights, base objects, targets).
//
// How a deformer sits in the scene (hkinds.h names the plugs):
// - it reads each geometry through an element of "input" ("inputGeometry", fed by a shape's output or
//   by another operator) and gives it on through the element of "outputGeometry" with the same logical
//   index, which feeds the deformed shape's input; a deformer's set is fed by its "message";
// - a skin cluster's influences feed its "influence" array by their "message"; its weights are
//   "weightList[point].weights[influence's logical index]", the points of its second geometry
//   following those of its first, and so on; a missing weight is 0;
// - a blend shape's weights are the elements of "weight"; the targets of base b (the logical index of
//   its output) and weight w feed "target[b].targetGroup[w].targetGeometry[k]", in k order; a target
//   of full weight f sits at k = 5000 + 1000 f (rounded), so in-between targets come in weight order.
//
// The stand-in's choices:
// - the input geometry is one shape per "input" element, in logical order: the shape whose geometry
//   flows into it (through other operators); the output geometry is one shape per "outputGeometry"
//   element: the first mesh or surface shape downstream of it; elements that reach no shape are left
//   out;
// - influenceObjects gives a path (the first) to each node feeding "influence", in logical order;
// - getWeights takes a shape path among the outputs and a vertex (537) or CV (525) component of its
//   geometry (a CV (u, v) is point u * (CVs in V) + v), or the null component for every point, and gives
//   one weight per element (for every influence, each element's weights in influence order);
// - numWeights and weightIndexList count the existing "weight" elements; getTargets gives the shapes
//   feeding the targets of a base object (one of getBaseObjects, which are the output geometry).
#pragma once

#include "sornapi/hdagpath.h"
#include "sornapi/hfndependencynode.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class HFnGeometryFilter : public HFnDependencyNode
{
public:
    HFnGeometryFilter() = default;
    explicit HFnGeometryFilter(const HObject& object, HStatus* status = nullptr);

    HStatus getInputGeometry(HObjectArray& objects) const;
    HStatus getOutputGeometry(HObjectArray& objects) const;
    float envelope(HStatus* status = nullptr) const;
    HStatus setEnvelope(float envelope);

protected:
    bool accepts(const HObject& object) const override;
    // The output shapes with the logical index of the element each comes from.
    std::vector<std::pair<int, HObject>> outputs() const;
};

class HFnSkinCluster : public HFnGeometryFilter
{
public:
    HFnSkinCluster() = default;
    explicit HFnSkinCluster(const HObject& object, HStatus* status = nullptr);

    unsigned influenceObjects(HDagPathArray& paths, HStatus* status = nullptr) const;
    HStatus getWeights(const HDagPath& shape, const HObject& component, unsigned influence,
                       HDoubleArray& weights) const;
    // Every influence's weights on a component: for each of its points, one weight per influence in
    // the order of influenceObjects; influenceCount receives their number.
    HStatus getWeights(const HDagPath& shape, const HObject& component, HDoubleArray& weights,
                       unsigned& influenceCount) const;
    // The influence's position among influenceObjects, which getWeights and setWeights take.
    unsigned indexForInfluenceObject(const HDagPath& path, HStatus* status = nullptr) const;
    // Sets one influence's weight on the points of a component (every point for the null component):
    // one value per point, or one for all; with normalize the point's other weights share the rest
    // in their proportions. oldValues, when given, receives the weights before.
    HStatus setWeights(const HDagPath& shape, const HObject& component, unsigned influence,
                       const HDoubleArray& values, bool normalize = true, HDoubleArray* oldValues = nullptr);

protected:
    bool accepts(const HObject& object) const override;
    // The weight-list rows of a component's points (after those of the geometries before it) and the
    // weight column of an influence.
    bool weightPoints(const HDagPath& shape, const HObject& component, unsigned influence,
                      std::vector<std::size_t>& points, unsigned& column) const;
    bool componentRows(const HDagPath& shape, const HObject& component, std::vector<std::size_t>& points) const;

private:
    // What the weight calls derive from the skin's connections, made again once a connection or the
    // hierarchy changes: one call per influence then costs its points, not the influences.
    struct Layout
    {
        std::uint64_t skin = 0;
        std::uint64_t generation = 0;
        std::vector<std::pair<int, HDagPath>> influences; // logical index and a path, in logical order
        std::unordered_map<std::uint64_t, unsigned> position; // influence node to its first position
        std::vector<HObject> outputs;
        bool connectedWeights = false; // a weight reads through a connection
    };
    const Layout& layout() const;
    mutable Layout mLayout;
};

class HFnBlendShapeDeformer : public HFnGeometryFilter
{
public:
    HFnBlendShapeDeformer() = default;
    explicit HFnBlendShapeDeformer(const HObject& object, HStatus* status = nullptr);

    // Makes a blend shape deforming the shape of baseObject (a shape, or a transform's first mesh or
    // surface shape) and attaches to it; the origins change nothing here.
    HObject create(const HObject& baseObject, int origin = 0, int targetOrigin = 0, HStatus* status = nullptr);
    // Puts the shape into the deformer's chain, unless it deforms it already.
    HStatus addBaseObject(const HObject& object);
    // Feeds a target shape's geometry to the weight's target of a base object at fullWeight (from -5
    // to 10, not 0; other than 1 an in-between target), the weight made when missing. A target at
    // the same full weight is replaced. kInvalidParameter for a weight outside that range.
    HStatus addTarget(const HObject& baseObject, int weightIndex, const HObject& newTarget, double fullWeight);

    unsigned numWeights(HStatus* status = nullptr) const;
    HStatus weightIndexList(HIntArray& indices) const;
    HStatus getBaseObjects(HObjectArray& objects) const;
    HStatus getTargets(const HObject& base, int weightIndex, HObjectArray& targets) const;

protected:
    bool accepts(const HObject& object) const override;
};

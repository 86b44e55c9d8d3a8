// Deformation baking and texture copy shared by the writers.
#include "formats3d/yryxbaking.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yhelpers.h"
#include "foundation/ymediafile.h"
#include "foundation/yposixpath.h"
#include "objectmodel/yproperty.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "io/yryxwrittenframes.h"
#include "io/yryxwrittennumbers.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <fcntl.h>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ryxsdk_600
{

// The node is unused; the weights come from the mesh's own default shape values, one per shape in
// shape order, and the overload below does the work. A null mesh gives no weights, and that
// overload then returns with the points untouched.
void ComputeShapeDeformation(YRyxNode*, YRyxMesh* mesh, YRyxVector4* points)
{
    std::vector<double> weights;
    for (int i = 0; mesh && i < mesh->GetShapeCount(); ++i)
        weights.push_back(mesh->GetDefaultShape(i));
    ComputeShapeDeformation(weights, mesh, points);
}

// Moves the points in place by the weighted offsets of the shapes. Weights pair with shapes by
// index, and the shorter of the two lists ends the loop. With a point at x 10 and targets at 14
// and 8 weighted 50 and 25, the result is 10 + 4 x 0.5 - 2 x 0.25 = 11.5. The points must hold at
// least as many vectors as the mesh has control points.
void ComputeShapeDeformation(const std::vector<double>& weights, YRyxMesh* mesh, YRyxVector4* points)
{
    const int count = mesh && points ? mesh->GetControlPointsCount() : 0;
    if (count <= 0) return;
    // The sum grows in a copy because each offset is measured from the undeformed points[j].
    // Adding straight into the points would make a later shape measure from a position an earlier
    // one had already moved.
    std::vector<YRyxVector4> result(points, points + count);
    for (int i = 0; i < mesh->GetShapeCount() && i < int(weights.size()); ++i)
    {
        // Shape weights are percentages.
        const double weight = weights[size_t(i)] / 100.0;
        YRyxShape* shape = mesh->GetShape(i);
        const YRyxVector4* target = shape ? shape->GetControlPoints() : nullptr;
        if (weight == 0.0 || !target) continue;
        // A shape may hold fewer points than the mesh, or more: only the indices both have are
        // blended, and the rest of the mesh's points stay as they are.
        const int n = std::min(count, shape->GetControlPointsCount());
        for (int j = 0; j < n; ++j)
            result[size_t(j)] += (target[j] - points[j]) * weight;
    }
    std::copy(result.begin(), result.end(), points);
}

// Goes through the node's geometry rather than its mesh. The order is the shape order that
// ComputeShapeDeformation expects of its weights. A null node, or one without geometry, gives an
// empty list.
std::vector<double> DefaultShapeWeights(YRyxNode* node)
{
    std::vector<double> weights;
    if (YRyxGeometry* geometry = node ? node->GetGeometry() : nullptr)
        for (int i = 0; i < geometry->GetShapeCount(); ++i)
            weights.push_back(geometry->GetDefaultShape(i));
    return weights;
}

// A property's value as plain numbers, so that values can be compared as vectors: one entry for a
// scalar type, three for a colour. An empty vector means there is nothing to compare, either
// because of the property's flags or because its type is not handled here; OffDefaultValues relies
// on that meaning.
std::vector<double> YRyxStoredValue(YProperty& property)
{
    if (property.GetPropertyFlag(ePropertyFlagNotStored | ePropertyFlagReadOnly)) return {};
    switch (property.GetPropertyType())
    {
    case ePropertyInt:
    case ePropertyBool:
    case ePropertyEnum:
    case ePropertyFloat:
    case ePropertyDouble:
        return {property.AsDouble()};
    case ePropertyColorRGB:
    {
        YgeRGBVector colour{};
        property.GetData(&colour, 0, nullptr, nullptr);
        return {colour.R, colour.G, colour.B};
    }
    default:
        return {};
    }
}


// Builds a comma-separated list of the properties whose value differs from that of the same-named
// property in defaults. The name in also opens the list without a comparison, and the loop skips
// it so that it is not listed twice; the names in kept are left out. With also "A" and only "B"
// off its default, the result is "A, B".
std::string OffDefaultValues(YObject* properties, YObject* defaults, std::initializer_list<const char*> kept,
                             const char* also)
{
    std::string list = also ? also : "";
    for (int i = 0; properties && defaults && i < properties->GetPropertyCount(); ++i)
    {
        YProperty* property = properties->GetProperty(i);
        const std::string name = property ? property->GetPropertyName() : "";
        if (!property || (also && name == also) ||
            std::any_of(kept.begin(), kept.end(), [&name](const char* k) { return name == k; }))
            continue;
        YProperty* fresh = defaults->FindPropertyByName(name.c_str());
        const std::vector<double> value = YRyxStoredValue(*property);
        // A property that defaults does not have is passed over, as is one without a comparable
        // value. The comparison is exact, with no tolerance, so the smallest difference lists the
        // name.
        if (fresh && !value.empty() && value != YRyxStoredValue(*fresh)) list += (list.empty() ? "" : ", ") + name;
    }
    return list;
}

// These overloads put one name over the manager's separate destroy calls, chosen by the static
// type of the pointer. A mesh goes the same way as any other node attribute.
void DestroyWriterObject(YRyxSdkManager& manager, YRyxMesh* mesh)
{
    manager.DestroyYRyxNodeAttribute(mesh);
}

void DestroyWriterObject(YRyxSdkManager& manager, YRyxMaterial* material)
{
    manager.DestroyYRyxMaterial(material);
}

void DestroyWriterObject(YRyxSdkManager& manager, YRyxNodeAttribute* attribute)
{
    manager.DestroyYRyxNodeAttribute(attribute);
}

void DestroyWriterObject(YRyxSdkManager& manager, YRyxTexture* texture)
{
    manager.DestroyYRyxTexture(texture);
}

void DestroyWriterObject(YRyxSdkManager& manager, YRyxNode* node)
{
    manager.DestroyYRyxNode(node, true);
}

// Puts the attribute on a new unnamed node and takes it over in every case: when the node cannot
// be made the attribute is destroyed here, so after a null result the caller must not touch it
// again. A null attribute makes no node.
YRyxNode* HeldAttribute(YRyxSdkManager& manager, YRyxNodeAttribute* attribute)
{
    YRyxNode* node = attribute ? manager.CreateYRyxNode("") : nullptr;
    if (!node)
    {
        if (attribute) manager.DestroyYRyxNodeAttribute(attribute);
        return nullptr;
    }
    node->SetNodeAttribute(attribute);
    return node;
}

// Makes a new triangle mesh from the node's mesh, patch or nurb, tried in that order, and leaves
// the node's own geometry in place. Null comes back for a null node, for other kinds of geometry
// and when the conversion fails. The result is the caller's to destroy.
YRyxMesh* TriangulatedCopy(YRyxSdkManager& manager, YRyxNode* node)
{
    if (!node) return nullptr;
    YRyxTakeNodeContainer::Hold hold(node);
    YRyxGeometryConverter* converter = manager.CreateYRyxGeometryConverter();
    if (!converter) return nullptr;
    YRyxMesh* mesh = nullptr;
    // Set for patches and nurbs only: an empty result from one of them is dropped below, while a
    // polygon mesh without points is still handed back.
    bool surface = false;
    if (YRyxMesh* source = node->GetMesh())
        mesh = converter->TriangulateMesh(source);
    else if (YRyxPatch* patch = node->GetPatch())
        mesh = converter->TriangulatePatch(patch), surface = true;
    else if (YRyxNurb* nurb = node->GetNurb())
        mesh = converter->TriangulateNurb(nurb), surface = true;
    manager.DestroyYRyxGeometryConverter(converter);
    // A surface outside the evaluators' domain gives no points: it is not written as a mesh.
    if (mesh && surface && mesh->GetControlPointsCount() == 0)
    {
        manager.DestroyYRyxNodeAttribute(mesh);
        mesh = nullptr;
    }
    return mesh;
}

// Triangulates first and replaces the entry only on success, so a failed call leaves an earlier
// triangulation of the node in place.
bool YWriterTriangulations::Add(YRyxNode* node)
{
    YRyxMesh* mesh = TriangulatedCopy(m_manager, node);
    if (!mesh) return false;
    // The old entry has to go first, since emplace does nothing when the key is already there. The
    // new value is then built in place from the manager, the node and the mesh.
    m_meshes.erase(node);
    m_meshes.emplace(std::piecewise_construct, std::forward_as_tuple(node),
                     std::forward_as_tuple(m_manager, node, mesh));
    return true;
}

// The triangulated mesh when Add stored one for the node, else the node's own mesh. The node may
// be null only if it has an entry, as the fallback calls into it.
YRyxMesh* YWriterTriangulations::MeshOf(YRyxNode* node) const
{
    const auto found = m_meshes.find(node);
    return found != m_meshes.end() ? found->second.mesh.Get() : node->GetMesh();
}

YRyxMesh* MeshCopy(YRyxSdkManager& manager, const YRyxMesh& mesh)
{
    YRyxMesh* copy = manager.CreateYRyxMesh();
    if (copy) *copy = mesh;
    return copy;
}

// Scales all sixteen elements, the translation and the corner included, so that matrices scaled by
// their weights can be summed and then applied to a point once.
void MatrixScale(YRyxXMatrix& m, double s)
{
    double* e = m;
    for (int i = 0; i < 16; ++i)
        e[i] *= s;
}

// In a flat 4 x 4 array the diagonal stands at every fifth element: 0, 5, 10 and 15. After
// MatrixScale by w, adding 1 - w here gives the blend of a matrix with the identity; at w 0.25 a
// diagonal element of 1 becomes 0.25 + 0.75 = 1 again.
void MatrixAddToDiagonal(YRyxXMatrix& m, double d)
{
    double* e = m;
    e[0] += d;
    e[5] += d;
    e[10] += d;
    e[15] += d;
}

void MatrixAdd(YRyxXMatrix& a, YRyxXMatrix& b)
{
    double* x = a;
    const double* y = b;
    for (int i = 0; i < 16; ++i)
        x[i] += y[i];
}

// Returns a sentence about the first number that cannot be written, or an empty string when there
// is none. It looks at the node's placement, then its points and its materials, and with
// deformations also at the shape points and skin links. The set checked is handed to the placement
// test of the node and of each bone alike.
std::string UnwritableGeometryNumber(YRyxNode& node, bool deformations, bool takeCurves,
                                     YRyxWrittenMaterials materials, YTime period,
                                     std::unordered_set<const YRyxNode*>& checked)
{
    if (std::string said = YRyxUnwritablePlacementNumber(node, period, takeCurves, &checked); !said.empty())
        return said;
    YRyxGeometry* geometry = node.GetGeometry();
    if (!geometry) return "";
    const std::string name = node.GetNameWithoutNameSpacePrefix().ToChars();
    // Used for the geometry and for each shape, with what as the word in the message. The index c
    // picks the letter of the axis, so a bad at[3][1] reads "its point 3 Y is ...". Only the first
    // three components are looked at, and a holder without a point array passes.
    const auto points = [&name](const YRyxGeometryBase& holder, const std::string& what) -> std::string
    {
        const YRyxVector4* at = holder.GetControlPoints();
        for (int i = 0; at && i < holder.GetControlPointsCount(); ++i)
            for (int c = 0; c < 3; ++c)
                if (!YRyxWritableNumber(at[i][c]))
                    return "node \"" + name + "\": its " + what + " " + std::to_string(i) + " " + "XYZ"[c] +
                           " is " + YRyxNumberText(at[i][c]);
        return "";
    };
    if (std::string said = points(*geometry, "point"); !said.empty()) return said;
    for (int i = 0; materials != YRyxWrittenMaterials::eNone && i < geometry->GMC(0); ++i)
        if (YRyxMaterial* material = geometry->GM(i, 0))
            if (std::string said =
                    YRyxUnheldMaterialNumber(*material, materials == YRyxWrittenMaterials::eFactorsAndColors);
                !said.empty())
                return said;
    // Shapes and skin links matter only to a caller that asks for deformations; without them the
    // check ends here.
    if (!deformations) return "";
    for (int s = 0; s < geometry->GetShapeCount(); ++s)
        if (YRyxShape* shape = geometry->GetShape(s))
            if (std::string said = points(*shape, "shape point"); !said.empty()) return said;
    for (int l = 0; l < geometry->GetLinkCount(); ++l)
    {
        YRyxLink* link = geometry->GetLink(l);
        YRyxNode* linked = link ? link->GetLink() : nullptr;
        if (!linked) continue;
        const double* weights = link->GetControlPointWeights();
        const int* indices = link->GetControlPointIndices();
        const std::string bone = linked->GetNameWithoutNameSpacePrefix().ToChars();
        for (int k = 0; weights && indices && k < link->GetControlPointIndicesCount(); ++k)
            if (!YRyxWritableNumber(weights[k]))
                return "node \"" + name + "\": the weight of its point " + std::to_string(indices[k]) +
                       " in the skin link to \"" + bone + "\" is " + YRyxNumberText(weights[k]);
        // The bones' placement counts too, because the skin is computed from their global
        // matrices. Their take curves are not asked for, whatever takeCurves says for the node
        // itself.
        if (std::string said = YRyxUnwritablePlacementNumber(*linked, period, false, &checked); !said.empty())
            return said;
        // The skin is undone through the bone's global matrix: one that cannot be inverted (a
        // scaling of 0 on the bone or above it) leaves every point it weighs without a number.
        const YRyxXMatrix inverse = YRyxAffineInverse(GetGlobalPosition(linked));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(inverse.Get(r, c)))
                    return "node \"" + bone +
                           "\": its scaling, or that of a node above it, leaves the skin link of \"" + name +
                           "\" to it without an inverse";
    }
    return "";
}

// Skins the points in place. Each point first gathers one matrix from all the links that weigh it,
// and the last loop applies that matrix once and corrects for the total weight by link mode.
// Without a first link, or without points, nothing changes.
void ComputeLinkDeformation(YRyxXMatrix& global, YRyxMesh* mesh, YRyxVector4* points)
{
    const int count = mesh && points ? mesh->GetControlPointsCount() : 0;
    YRyxLink* first = mesh ? mesh->GetLink(0) : nullptr;
    if (count <= 0 || !first) return;
    // The first link's mode rules the whole mesh; the modes of the later links are not read.
    const YRyxLink::ELinkMode mode = first->GetLinkMode();
    const bool additive = mode == YRyxLink::eAdditive;

    // Additive links are multiplied together, so their matrices start as the identity. The other
    // modes add weighted matrices, so theirs must start at zero.
    std::vector<YRyxXMatrix> matrices(static_cast<size_t>(count), YRyxXMatrix());
    if (!additive)
        for (YRyxXMatrix& m : matrices)
            MatrixScale(m, 0.0);
    std::vector<double> weights(size_t(count), 0.0);

    for (int i = 0; i < mesh->GetLinkCount(); ++i)
    {
        YRyxLink* link = mesh->GetLink(i);
        if (!link || !link->GetLink()) continue;
        YRyxXMatrix transform;
        YRyxXMatrix referenceGlobal;
        // An additive link with an associate model measures the bone against that model; otherwise
        // the reference is the mesh's own global matrix. The stored matrix and the present one
        // must come from the same reference, which is why both are set in each branch.
        if (additive && link->GetAssociateModel())
        {
            link->GetTransformAssociateModelMatrix(transform);
            referenceGlobal = GetGlobalPosition(link->GetAssociateModel());
        }
        else
        {
            link->GetTransformMatrix(transform);
            referenceGlobal = global;
        }
        YRyxXMatrix transformLink;
        link->GetTransformLinkMatrix(transformLink);
        const YRyxXMatrix linkGlobal = GetGlobalPosition(link->GetLink());
        // general inverses: a bone under a non-uniform scale is sheared
        const YRyxXMatrix b = YRyxAffineInverse(transformLink) * transform;
        // b takes a point into the bone's space as the link stored it, a does so as things stand
        // now, and m goes in through b and back out through the inverse of a. A bone that has not
        // moved against its reference gives a equal to b and m the identity. For a bone stored at
        // x 5 and now at 8, with the reference at the origin, a point moves by -5 + 8 = 3.
        const YRyxXMatrix a = YRyxAffineInverse(linkGlobal) * referenceGlobal;
        const YRyxXMatrix m = YRyxAffineInverse(a) * b;

        const int* indices = link->GetControlPointIndices();
        const double* linkWeights = link->GetControlPointWeights();
        for (int k = 0; indices && linkWeights && k < link->GetControlPointIndicesCount(); ++k)
        {
            const int j = indices[k];
            const double w = linkWeights[k];
            // An index outside the point array is skipped, as it would write past the end of
            // matrices and weights. With 8 points the valid indices are 0 to 7.
            if (w == 0.0 || j < 0 || j >= count) continue;
            // A fresh copy for each point, since scaling m itself would carry one point's weight
            // over to the next.
            YRyxXMatrix s = m;
            MatrixScale(s, w);
            if (additive)
            {
                // The matrix becomes a blend of the link's and the identity, so a weight of 0.25
                // goes a quarter of the way. It multiplies from the left and so acts after the
                // earlier links: the order of the links matters here.
                MatrixAddToDiagonal(s, 1.0 - w);
                matrices[size_t(j)] = s * matrices[size_t(j)];
                // Only marks the point as moved, so that the last loop does not skip it. Additive
                // matrices already contain their own remainder and need no correction by total
                // weight.
                weights[size_t(j)] = 1.0;
            }
            else
            {
                MatrixAdd(matrices[size_t(j)], s);
                weights[size_t(j)] += w;
            }
        }
    }

    for (int j = 0; j < count; ++j)
    {
        const double weight = weights[size_t(j)];
        // A point that no link weighs keeps its place. Its matrix may still be all zeros, which
        // would throw it onto the origin.
        if (weight == 0.0) continue;
        const YRyxVector4 v = points[j];
        YRyxVector4 p = matrices[size_t(j)].MultT(v);
        // Two ways to make up for weights that do not sum to 1. Take x 10, sent to 12 with weight
        // 0.5 and to 18 with weight 0.25: the sum is 6 + 4.5 = 10.5 and the total 0.75.
        // Normalizing gives 10.5 / 0.75 = 14, while eTotal1 leaves the missing quarter at the old
        // place and gives 10.5 + 2.5 = 13.
        if (mode == YRyxLink::eNormalize)
            p /= weight;
        else if (mode == YRyxLink::eTotal1)
        {
            YRyxVector4 rest = v;
            rest *= 1.0 - weight;
            p += rest;
        }
        points[j] = p;
    }
}

YRyxXMatrix GetLocalPosition(YRyxNode* node)
{
    return node ? YRyxDefaultLocalPlacement(*node) : YRyxXMatrix();
}

// The placement that skinning uses for bones and associate models. A null node gives a default
// matrix, so callers need no test of their own.
YRyxXMatrix GetGlobalPosition(YRyxNode* node)
{
    return node ? YRyxWorldPlacement(*node) : YRyxXMatrix();
}

// Starts from the node's default values, then lets the curves of its default take override them
// channel by channel. Unlike the position functions around it, it needs a node that is not null.
void DefaultTransform(YRyxNode* node, YRyxVector4& t, YRyxVector4& r, YRyxVector4& s)
{
    s = YRyxVector4(1.0, 1.0, 1.0);
    node->GetDefaultT(t);
    node->GetDefaultR(r);
    node->GetDefaultS(s);
    YRyxTakeNode* defaults = node->GetDefaultTakeNode();
    YFCurveNode* channels = defaults ? defaults->GetYFCurveNode() : nullptr;
    // Nine slots, three each for translation, rotation and scaling, all null at first, so that a
    // channel without a curve keeps the node's value. Below, c / 3 picks the vector and c % 3 the
    // axis: slot 5 is the Z of the rotation.
    YFCurve* curves[9] = {};
    if (channels) channels->GetTransformCurves(curves, curves + 3, curves + 6);
    YRyxVector4* values[3] = {&t, &r, &s};
    for (int c = 0; c < 9; ++c)
        if (curves[c]) (*values[c / 3])[c % 3] = curves[c]->GetValueD();
}

// The geometric placement is the right-hand factor and so acts on the points first, before the
// world placement. GetGlobalPosition leaves it out.
YRyxXMatrix GetGeometryPosition(YRyxNode* node)
{
    return node ? YRyxWorldPlacement(*node) * YRyxGeometricPlacement(*node) : YRyxXMatrix();
}

bool HasPolygons(const YRyxMesh* mesh)
{
    return mesh && mesh->GetPolygonCount() > 0;
}

// Tells the user what a format without hierarchy loses: the written nodes that stood deeper than
// directly under the root, and the nodes above them that are not written. Empty when nothing is
// flattened. The caller's written decides which nodes count.
std::string FlattenedMeshesText(const char* format, YRyxNode* root,
                                const std::function<bool(YRyxNode*)>& written)
{
    std::vector<YRyxNode*> flattened, unwritten;
    std::unordered_set<const YRyxNode*> listed;
    if (root)
        WalkNodes(root,
                  [&](YRyxNode* node)
                  {
                      // A child of the root is at the top already and loses nothing. For root > A
                      // > B with both written, only B is listed.
                      if (node == root || node->GetParent() == root || !written(node)) return;
                      flattened.push_back(node);
                      // and the nodes above it that are not written
                      for (YRyxNode* up = node->GetParent(); up && up != root; up = up->GetParent())
                          if (!written(up) && listed.insert(up).second) unwritten.push_back(up);
                  });
    if (flattened.empty()) return "";
    const std::string names = YRyxListedNodeNames(flattened), above = YRyxListedNodeNames(unwritten);
    std::string text = std::string("A ") + format + " file holds no hierarchy: the meshes " + names +
                       " come back at the top, each placed where it stood in the world.\n";
    if (!above.empty())
        text += std::string("A ") + format + " file holds meshes alone: the nodes above them " + above +
                " do not come back, nor their place and turn, which the meshes' points keep.\n";
    return text;
}

namespace
{

// Whether two material elements give every polygon the same materials the same way.
bool SameMaterials(const YRyxLayerElementMaterial* a, const YRyxLayerElementMaterial* b)
{
    // A missing element never counts as the same, not even when both are missing. The array sizes
    // must agree before the loops below index both sides.
    if (!a || !b || a->mMappingMode != b->mMappingMode || a->mReferenceMode != b->mReferenceMode ||
        a->mDirectArray.GetCount() != b->mDirectArray.GetCount() || a->mIndexArray.GetCount() != b->mIndexArray.GetCount())
        return false;
    for (int i = 0; i < a->mDirectArray.GetCount(); ++i)
        if (a->mDirectArray[i] != b->mDirectArray[i]) return false;
    for (int i = 0; i < a->mIndexArray.GetCount(); ++i)
        if (a->mIndexArray[i] != b->mIndexArray[i]) return false;
    return true;
}

} // namespace

// Reports the layer data that a format would drop, one sentence for each kind with the names of
// the meshes concerned. The bits in held say what the format can carry. The meshes come from
// meshOf, so a caller can have the substitutes it writes examined instead of the nodes' own. The
// root itself is not looked at.
std::string UncarriedLayersText(const char* format, YRyxNode* root, unsigned held,
                                const std::function<YRyxMesh*(YRyxNode*)>& meshOf)
{
    // The order must match kWhat below, as one index picks both the names and the words. eKinds
    // stays last because it gives the size of the arrays.
    enum Kind
    {
        eNormals,
        eFirstUVs,
        eLaterUVs,
        eColors,
        eGroups,
        eMaterials,
        eLaterMaterials,
        eKinds
    };
    static const char* const kWhat[eKinds] = {"normals", "UVs", "UV sets after the first", "vertex colours",
                                              "polygon groups", "materials other than one per polygon",
                                              "materials of layers after the first"};
    std::vector<int> polygonMaterials;
    std::string names[eKinds], empty;
    if (root)
        WalkNodes(root,
                  [&](YRyxNode* node)
                  {
                      const YRyxMesh* mesh = node == root ? nullptr : meshOf(node);
                      if (!mesh) return;
                      const YString name = node->GetNameWithoutNameSpacePrefix();
                      // A mesh without polygons is lost as a whole, so it goes into a list of its
                      // own and its layers are not reported as well.
                      if (!HasPolygons(mesh))
                      {
                          empty += (empty.empty() ? "" : ", ") + YQuotedName(name.ToChars(), name.GetLen());
                          return;
                      }
                      bool has[eKinds] = {};
                      for (int l = 0; l < mesh->GetLayerCount(); ++l)
                      {
                          const YRyxLayer* layer = mesh->GetLayer(l);
                          // The format's support counts for the first layer alone. With normals
                          // held, those of layer 0 are no loss but those of layer 1 still are; the
                          // UVs follow the same rule, with a separate kind for the later sets.
                          has[eNormals] |= layer->GetNormals() && (l > 0 || !(held & eHeldNormals));
                          has[l == 0 ? eFirstUVs : eLaterUVs] |= layer->GetUVs() && (l > 0 || !(held & eHeldUVs));
                          has[eColors] |= layer->GetVertexColors() != nullptr;
                          has[eGroups] |= layer->GetPolygonGroups() != nullptr;
                          // one material per polygon is the first layer's; a copy of it (a 3DS reader's
                          // second texture layer) loses nothing
                          has[eLaterMaterials] |= l > 0 && (held & eHeldPolygonMaterials) && layer->GetMaterials() &&
                                                  !SameMaterials(layer->GetMaterials(), mesh->GetLayer(0)->GetMaterials());
                      }
                      // Groups can also be set on the polygons without a layer element; -1 stands
                      // for no group. The search stops at the first one found, or at once if a
                      // layer already had them.
                      for (int p = 0; p < mesh->GetPolygonCount() && !has[eGroups]; ++p)
                          has[eGroups] = mesh->GetPolygonGroup(p) != -1;
                      // each polygon goes with the material most of its corners have
                      has[eMaterials] = (held & eHeldPolygonMaterials) && !YPolygonMaterials(*mesh, polygonMaterials);
                      for (int k = 0; k < eKinds; ++k)
                          if (has[k])
                              names[k] += (names[k].empty() ? "" : ", ") + YQuotedName(name.ToChars(), name.GetLen());
                  });
    std::string text;
    if (!empty.empty())
        text += std::string("The ") + format + " file holds no mesh without polygons: the meshes " + empty +
                " do not come back.\n";
    for (int k = 0; k < eKinds; ++k)
        if (!names[k].empty())
            text += std::string("The ") + format + " file holds no " + kWhat[k] + ": those of the meshes " +
                    names[k] + " do not come back.\n";
    return text;
}

namespace
{

// A file-name part that names a file of the folder itself.
bool IsPlainFileName(const YString& name)
{
    const char* text = name;
    if (!*text || name == "." || name == "..") return false;
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, out of the control range: where char
    // is signed, 0xC3 would be -61 and so below 0x20.
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
    return true;
}

// Copies the open source into a new file beside the destination and moves that file in place,
// never over an existing one, through the one replacer of files (so what a killed copy left is
// removed by the next copy of that name). The copy is never more readable than the source: it
// takes the source's permission bits (under the umask), without the group's when its group differs.
bool CopyInPlace(int source, const struct stat& status, const YString& folder, const YString& destination)
{
    (void)folder;
    // The block has its memory before the file exists.
    std::vector<char> block(65536);
    YFileReplacer out;
    // Every return before Commit leaves the destination name without the new file, so a failed
    // copy is not mistaken for a finished one.
    if (!out.OpenNew(destination)) return false;
    struct stat made;
    if (fstat(out.GetDescriptor(), &made) != 0) return false;
    // The mask 0777 keeps only the plain permission bits, and 0707 also takes out those of the
    // group. A source of mode 0640 therefore gives at most 0600 when the new file belongs to
    // another group.
    out.LimitMode(unsigned(status.st_mode) & (made.st_gid != status.st_gid ? 0707u : 0777u));
    for (;;)
    {
        const ssize_t n = read(source, block.data(), block.size());
        // A read interrupted by a signal has transferred nothing and is simply tried again. Any
        // other error ends the copy with errno left for the caller, and 0 means the end of the
        // source.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!out.Write(block.data(), size_t(n))) return false;
    }
    return out.Commit();
}

} // namespace

// Copies a texture beside the output file, appending to message whatever went wrong. True also
// means that a file of that name was already there, in which case copiedTo is not set. Running out
// of memory may leave as an exception.
bool CopyTextureFile(const char* outputPath, const char* texturePath, YString& message, bool* refused,
                     YString* copiedTo)
{
    if (refused) *refused = false;
    // The output's folder and the texture's name as this platform names them: a backslash is a
    // character of a name there (the file copied is the one the name opens).
    const YString folder = YPosixFolderOf(outputPath);
    const YString name = YPosixNameOf(texturePath);
    const YString destination = YPosixFullPath(folder, name);
    // Returns false itself, so that a failing branch can report and leave in one statement.
    const auto writeError = [&](int error = 0)
    {
        message += "Error writing texture file \"";
        message += destination;
        message += "\"";
        // "Not enough memory" when the copy could not have it.
        if (error != 0)
        {
            message += " (";
            message += YSystemErrorText(error);
            message += ")";
        }
        message += ".\n";
        return false;
    };
    // These names get the general write error. That leaves a control character as the only reason
    // for the next test to fail, which is what its message says.
    if (name.IsEmpty() || name == "." || name == "..") return writeError();
    if (!IsPlainFileName(name))
    {
        // quoted, so that the name stays on its line
        message += ("Texture file " + YQuotedName(name.ToChars(), name.GetLen()) +
                    " is not copied beside the file: a texture file's name there holds no control character.\n")
                       .c_str();
        return false;
    }
    struct stat existing;
    if (stat(destination, &existing) == 0)
    {
        // A pipe or device is neither opened (that could wait for ever) nor written over.
        if (!S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) return writeError();
        // An existing file is kept and counts as success, without a comparison of its contents
        // with the texture.
        if (FileExist(destination)) return true;
    }

    // One rule with every road that copies or embeds a file a scene names.
    const YMediaFile source = YOpenMediaFile(texturePath);
    if (source.verdict == YMediaVerdict::eUnreadable)
    {
        message += "Unable to locate texture file \"";
        message += texturePath ? texturePath : "";
        message += "\".\n";
        return false;
    }
    if (source.verdict != YMediaVerdict::eTaken)
    {
        // Lets the caller tell a source turned down by the media file rule from one that could not
        // be found or copied.
        if (refused) *refused = true;
        message += "Texture file \"";
        message += texturePath;
        message += ("\" not copied: " + YMediaRefusalReason(source) + ".\n").c_str();
        return false;
    }
    // The copy's name is had before the copy is made: after it, it is given without memory.
    YString made = copiedTo ? destination : YString();
    // The source is open from here on, so each way out has to close it: this throw, the catch
    // below and the normal path.
    if (!made.IsOK())
    {
        close(source.fd);
        throw std::bad_alloc();
    }
    // Cleared so that an ENOMEM left over from an earlier call is not taken for the copy's own
    // failure.
    errno = 0;
    bool copied = false;
    try
    {
        copied = CopyInPlace(source.fd, source.status, folder, destination);
    }
    catch (...)
    {
        close(source.fd);
        throw;
    }
    // Read before close, which may change errno.
    const int error = errno;
    close(source.fd);
    if (copied && copiedTo) *copiedTo = std::move(made);
    // Only a failure for memory is named: the other reasons keep the line as it was.
    return copied ? true : writeError(error == ENOMEM ? error : 0);
}

} // namespace ryxsdk_600

// The outcome's meshes corner by corner: every polygon corner of every mesh node in world space with
// what each layer gives it (its normal, its UV of every set, its colour, its polygon's material and
// group), and the surface the faces cover. Two captures compare per mesh, kind and set: a corner of
// the scene before whose value is missing or another after the work is a difference, named by its
// kind so that a write's or read's message can name it; a surface that grew or turned is never
// named. Kinds the mesh before did not hold are not compared (a reader may add normals or UVs).
#pragma once

#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "io/tests/yryxoutcome.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ryxoutcome
{
using namespace ryxsdk_600;

// The layer element kinds a corner is judged by, and the word a message names each by.
enum OutcomeMeshKind
{
    eOutcomeNormals,
    eOutcomeUVs,
    eOutcomeColors,
    eOutcomeMaterials,
    eOutcomeGroups,
    eOutcomeMeshKinds
};
inline const char* const kOutcomeMeshKindWords[eOutcomeMeshKinds] = {"normals", "UV", "colours", "material",
                                                                     "polygon groups"};
inline const int kOutcomeMeshElementTypes[eOutcomeMeshKinds] = {YRyxLayerElement::eNormal, YRyxLayerElement::eUV,
                                                                YRyxLayerElement::eVertexColor,
                                                                YRyxLayerElement::eMaterial,
                                                                YRyxLayerElement::ePolygonGroup};

// One mesh: per kind and set ("UV 1"), per corner position, the values found there; and the surface.
struct OutcomeMesh
{
    std::map<std::string, std::map<std::string, std::set<std::string>>> corners;
    std::set<int> kinds;
    double area = 0.0;        // the faces' areas, each whole
    double turned[3] = {};    // the faces' area vectors summed
};
using OutcomeMeshes = std::map<std::string, OutcomeMesh>;

inline std::string OutcomeRounded(double value, double step)
{
    const double r = std::round(value / step) * step;
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", r == 0.0 ? 0.0 : r);
    return text;
}

inline std::string OutcomeTriple(const double* v, double step)
{
    return OutcomeRounded(v[0], step) + " " + OutcomeRounded(v[1], step) + " " + OutcomeRounded(v[2], step);
}

// The value the element gives a corner, "" for none. Materials by name, read through the layer's
// own rule (an index element names the node's connected materials).
inline std::string OutcomeCornerValue(const YRyxMesh& mesh, int layerIndex, int kind, const RoadPlacement& world,
                                      const YRyxVector4& point, int vertex, int corner, int polygon)
{
    const YRyxLayer* layer = mesh.GetLayer(layerIndex);
    switch (kind)
    {
    case eOutcomeNormals:
    {
        const YRyxLayerElementNormal& e = *layer->GetNormals();
        const int at = YDirectIndexAt(e, vertex, corner, polygon);
        if (at < 0) return "";
        // a placement without scaling: the normal turns as an arrow from the point does
        const YRyxVector4 tip = world.Apply(point + e.mDirectArray[at]) - world.Apply(point);
        double n[3] = {tip[0], tip[1], tip[2]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0)
            for (double& x : n)
                x /= length;
        return OutcomeTriple(n, 1e-3);
    }
    case eOutcomeUVs:
    {
        const YRyxLayerElementUV& e = *layer->GetUVs();
        const int at = YDirectIndexAt(e, vertex, corner, polygon);
        return at < 0 ? "" : OutcomeRounded(e.mDirectArray[at][0], 1e-4) + " " + OutcomeRounded(e.mDirectArray[at][1], 1e-4);
    }
    case eOutcomeColors:
    {
        const YRyxLayerElementVertexColor& e = *layer->GetVertexColors();
        const int at = YDirectIndexAt(e, vertex, corner, polygon);
        if (at < 0) return "";
        const YRyxColor& c = e.mDirectArray[at];
        return OutcomeRounded(c.mRed, 1e-3) + " " + OutcomeRounded(c.mGreen, 1e-3) + " " + OutcomeRounded(c.mBlue, 1e-3) +
               " " + OutcomeRounded(c.mAlpha, 1e-3);
    }
    case eOutcomeMaterials:
    {
        const YRyxLayerElementMaterial& e = *layer->GetMaterials();
        int at = -1;
        switch (e.mMappingMode)
        {
        case YRyxLayerElement::eByControlPoint: at = vertex; break;
        case YRyxLayerElement::eByPolygonVertex: at = corner; break;
        case YRyxLayerElement::eByPolygon: at = polygon; break;
        case YRyxLayerElement::eAllSame: at = 0; break;
        default: return "";
        }
        if (e.mReferenceMode != YRyxLayerElement::eDirect)
            at = e.mIndexArray.ValidateIndex(at) ? e.mIndexArray[at] : -1;
        const YRyxMaterial* material = at >= 0 ? mesh.GM(at, unsigned(layerIndex)) : nullptr;
        return material ? RoadBareName(material->GetName()) : "";
    }
    default:
    {
        // a group element given by index holds the group numbers themselves in its index array
        const YRyxLayerElementPolygonGroup& e = *layer->GetPolygonGroups();
        if (e.mReferenceMode == YRyxLayerElement::eIndex)
        {
            const int at = e.mMappingMode == YRyxLayerElement::eByPolygon       ? polygon
                           : e.mMappingMode == YRyxLayerElement::eByPolygonVertex ? corner
                           : e.mMappingMode == YRyxLayerElement::eByControlPoint  ? vertex
                                                                                  : 0;
            return e.mIndexArray.ValidateIndex(at) ? std::to_string(e.mIndexArray[at]) : "";
        }
        const int at = YDirectIndexAt(e, vertex, corner, polygon);
        return at < 0 ? "" : std::to_string(e.mDirectArray[at]);
    }
    }
}

// Adds a face's area and facing to the mesh's surface, its corners given in world space in order.
inline void OutcomeAddFace(OutcomeMesh& out, const std::vector<YRyxVector4>& face)
{
    // Newell's vector: its length is twice the face's area whatever its shape
    double n[3] = {0, 0, 0};
    for (size_t v = 0; v < face.size(); ++v)
    {
        const YRyxVector4& a = face[v];
        const YRyxVector4& b = face[(v + 1) % face.size()];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    out.area += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2.0;
    for (int c = 0; c < 3; ++c)
        out.turned[c] += n[c] / 2.0;
}

// Every mesh node of the scene by name, its corners placed in the world as the node stands.
inline OutcomeMeshes OutcomeMeshCapture(YRyxScene& scene)
{
    OutcomeMeshes meshes;
    for (YRyxNode* node : RoadNodes(scene))
    {
        YRyxMesh* mesh = node->GetMesh();
        if (!mesh) continue;
        const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
        const RoadPlacement world = RoadWorld(*node, scene, nullptr, YTime(0)) *
                                    RoadPlacement::Move(node->GetGeometricTranslation(set)) *
                                    RoadPlacement::Euler(node->GetGeometricRotation(set), eEulerXYZ) *
                                    RoadPlacement::Scale(node->GetGeometricScaling(set));
        OutcomeMesh& out = meshes[RoadBareName(node->GetNameWithoutNameSpacePrefix().ToChars())];
        const YRyxVector4* points = mesh->GetControlPoints();
        const int pointCount = mesh->GetControlPointsCount();
        // the sets of each kind: the n-th layer that holds it
        std::vector<std::pair<int, int>> sets[eOutcomeMeshKinds];
        for (int k = 0; k < eOutcomeMeshKinds; ++k)
            for (int n = 0; mesh->GetLayerIndex(n, kOutcomeMeshElementTypes[k]) >= 0; ++n)
            {
                sets[k].push_back({n, mesh->GetLayerIndex(n, kOutcomeMeshElementTypes[k])});
                out.kinds.insert(k);
            }
        int corner = 0;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            const int size = std::max(mesh->GetPolygonSize(p), 0);
            std::vector<YRyxVector4> face;
            for (int v = 0; v < size; ++v, ++corner)
            {
                const int i = mesh->GetPolygonVertex(p, v);
                if (i < 0 || i >= pointCount) continue;
                const YRyxVector4 at = world.Apply(points[i]);
                face.push_back(at);
                const double xyz[3] = {at[0], at[1], at[2]};
                const std::string where = OutcomeTriple(xyz, 1e-3);
                for (int k = 0; k < eOutcomeMeshKinds; ++k)
                    for (const auto& [n, l] : sets[k])
                    {
                        const std::string value = OutcomeCornerValue(*mesh, l, k, world, points[i], i, corner, p);
                        out.corners[std::string(kOutcomeMeshKindWords[k]) + " " + std::to_string(n + 1)][where].insert(
                            value.empty() ? "none" : value);
                    }
            }
            OutcomeAddFace(out, face);
        }
    }
    return meshes;
}

// What the surface options of writers and readers act on, as entries beside the capture's: the
// scene's ambient light (aspect "global"); of each mesh, how many points it has (welding merges
// them; smoothing groups, hard edges and UVs per polygon split them: aspect "point"), the normals at
// each corner, where smoothing groups and hard edges show (aspect "smoothing"), and the UVs at each
// corner (aspect "uv"), each corner by where it stands in the world. Meshes of one name share them.
inline void RoadAddSurface(RoadCapture& capture, YRyxScene& scene)
{
    if (const YRyxGlobalLightSettings* light = scene.GetGlobalLightSettings())
    {
        RoadEntry& ambient = capture["|ambient light"];
        ambient.aspect = "global";
        const YRyxColor colour = light->GetAmbientColor();
        ambient.numbers = {colour.mRed, colour.mGreen, colour.mBlue};
        ambient.set = RoadAnyNonZero(ambient.numbers);
    }
    const OutcomeMeshes meshes = OutcomeMeshCapture(scene);
    std::unordered_map<std::string, int> seen;
    for (YRyxNode* node : RoadNodes(scene))
    {
        const std::string bare = node->GetNameWithoutNameSpacePrefix().ToChars();
        const int number = ++seen[bare];
        const std::string name = number == 1 ? bare : bare + "#" + std::to_string(number);
        const YRyxMesh* mesh = node->GetMesh();
        const auto found = meshes.find(RoadBareName(bare));
        if (!mesh || found == meshes.end()) continue;
        const auto add = [&](const std::string& what, const char* aspect) -> RoadEntry&
        {
            RoadEntry& entry = capture[name + "|" + what];
            entry.aspect = aspect;
            entry.node = name;
            return entry;
        };
        RoadEntry& count = add("point count", "point");
        count.numbers = {double(mesh->GetControlPointsCount())};
        count.set = true;
        for (const auto& [set, what, aspect] :
             {std::tuple{"normals 1", "corner normals", "smoothing"}, std::tuple{"UV 1", "corner UVs", "uv"}})
        {
            const auto corners = found->second.corners.find(set);
            if (corners == found->second.corners.end()) continue;
            RoadEntry& entry = add(what, aspect);
            for (const auto& [where, values] : corners->second)
            {
                entry.text += where + ":";
                for (const std::string& value : values)
                    entry.text += " " + value;
                entry.text += ";";
            }
            entry.set = !entry.text.empty();
        }
    }
}

// A difference of one mesh: its kind's word (or "surface", "mesh") and what differs.
struct OutcomeMeshDifference
{
    std::string mesh;
    std::string kind;
    std::string text;
};

// What differs between the meshes before and after: a mesh gone, a surface of another area or
// facing, a corner of a kind and set whose values are not the same.
inline std::vector<OutcomeMeshDifference> OutcomeMeshCompare(const OutcomeMeshes& before, const OutcomeMeshes& after)
{
    std::vector<OutcomeMeshDifference> out;
    for (const auto& [name, mesh] : before)
    {
        const auto found = after.find(name);
        if (found == after.end())
        {
            out.push_back({name, "mesh", "does not come back"});
            continue;
        }
        const OutcomeMesh& back = found->second;
        const double tolerance = 1e-3 * std::max(1.0, mesh.area);
        double turn = 0.0;
        for (int c = 0; c < 3; ++c)
            turn = std::max(turn, std::fabs(mesh.turned[c] - back.turned[c]));
        if (std::fabs(mesh.area - back.area) > tolerance || turn > tolerance)
            out.push_back({name, "surface", "covers " + OutcomeRounded(back.area, 1e-3) + " where it covered " +
                                                OutcomeRounded(mesh.area, 1e-3)});
        for (const auto& [set, corners] : mesh.corners)
        {
            const auto backSet = back.corners.find(set);
            const std::string word = set.substr(0, set.rfind(' '));
            for (const auto& [where, values] : corners)
            {
                const std::set<std::string>* got = nullptr;
                if (backSet != back.corners.end())
                    if (const auto at = backSet->second.find(where); at != backSet->second.end()) got = &at->second;
                if (got && *got == values) continue;
                std::string text = set + " at " + where + ": ";
                for (const std::string& value : values)
                    text += "(" + value + ")";
                text += got ? " became " : " lost";
                for (size_t i = 0; got && i < got->size(); ++i)
                    text += "(" + *std::next(got->begin(), std::ptrdiff_t(i)) + ")";
                out.push_back({name, word, text});
                break; // one corner says it
            }
        }
    }
    return out;
}

// The cell of a comparison: "same", "named" when the message names each difference's kind beside its
// mesh (a surface never), else the first difference.
inline std::string OutcomeMeshVerdict(const std::vector<OutcomeMeshDifference>& differences, const std::string& message)
{
    bool named = false;
    for (const OutcomeMeshDifference& difference : differences)
    {
        const bool said = difference.kind != "surface" && difference.kind != "mesh" &&
                          message.find(difference.kind) != std::string::npos &&
                          message.find("\"" + difference.mesh + "\"") != std::string::npos;
        if (!said) return difference.mesh + ": " + difference.kind + ": " + difference.text;
        named = true;
    }
    return named ? "named" : "same";
}

} // namespace ryxoutcome

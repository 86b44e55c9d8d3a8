// HKinds: the host's kinds of objects: which kind derives from which, which are hierarchy (DAG) kinds,
// the names the scene file and the listing use for them, and the static attributes of each node kind.
//
// Kinds and their static attributes (long name, short name, default; angles in radians, distances in
// centimetres; "3" marks a three-value compound with X, Y, Z children, "c" a colour with R, G, B
// children, "uv" two floats with U and V children, "[]" an array, "{...}" a compound's children;
// "out" values are computed, neither stored nor set; geometry plugs hold no value, hattribute.h):
// - node (2, the base of all): message (msg)
// - animCurve (3): input (i) 0, output (o): the curve's value at the current time, or at the input's
//   value when the input is fed (a driven key)
// - dagNode (106, no node of its own): visibility (v) 1, intermediateObject (io) 0
// - transform (109): translate3 (t) 0, rotate3 (r) 0, scale3 (s) 1, rotateOrder (ro) enum 0 to 5 for
//   xyz, yzx, zxy, xzy, yxz, zyx, rotateAxis3 (ra) 0, rotatePivot3 (rp) 0, rotatePivotTranslate3 (rpt) 0,
//   scalePivot3 (sp) 0, scalePivotTranslate3 (spt) 0, limitValue (lv) and limitEnable (le): arrays
//   indexed by the limit code 0 to 23 of HFnTransform, values 0 and off until set
// - lookAt (111, a transform): twist (tws) 0
// - joint (120, a transform): jointOrient3 (jo) 0; its bind matrix bindPose (bps) is absent until a
//   value is set on it (HScene::plugToSet), then a dynamic matrix attribute
// - camera (244): nearClipPlane (ncp) 0.1, farClipPlane (fcp) 10000, focalLength (fl) 35 (mm),
//   lensSqueezeRatio (lsr) 1, filmFit (ff) enum 1 (0 fill, 1 horizontal, 2 vertical, 3 overscan),
//   horizontalFilmAperture (hfa) 1.417 and verticalFilmAperture (vfa) 0.945 (inches), orthographic (o) 0,
//   focusDistance (fd) 5, clippingPlanes (cpl) 1
// - clusterHandle (245), plainNull (275), locator (43, a plain null): those of dagNode
// - light (296, no node of its own): color (cl) 1 1 1 as a colour, intensity (in) 1
// - ambientLight (297), areaLight (299), directionalLight (302), pointLight (303), volumeLight (859):
//   those of light; spotLight (304): coneAngle (ca) 0.6981317007977318 (40 degrees)
// - mesh (290, a shape with its geometry, hgeometry.h): inMesh (im) geometry, outMesh (om) out geometry
// - nurbsSurface (288, likewise): inSurface (is) geometry, outSurface (os) out geometry,
//   curvePrecisionShaded (cps) 4
// - objectSet (454, members kept beside, hscene.h): usedBy[] (ub) message; shadingGroup (30, a set):
//   surfaceShader c (ss) 0
// - lambert (31): color c (c) 0.5, transparency c (it) 0, ambientColor c (acl) 0, outColor c (oc) out;
//   reflect (32, a lambert, no node of its own): specularColor c (sc) 0.5; phong (33, a reflect):
//   cosinePower (cp) 20; blinn (34, a reflect)
// - fileTexture (483): fileTextureName (ftn) "" (a file name), uv uv (uv), outColor c (oc) out, outAlpha (oa) out
// - layeredTexture (767): inputs[] (cs) {color c (c) 0, alpha (a) 1, blendMode (bm) enum 1: none 0,
//   over 1, in 2, out 3, add 4, subtract 5, multiply 6}, outColor c (oc) out, outAlpha (oa) out
// - placement2d (35): offsetU (ofu) 0, offsetV (ofv) 0, translateFrameU (tfu) 0, translateFrameV (tfv)
//   0, rotateFrame (rf) 0, rotateUV (ruv) 0, repeatU (reu) 1, repeatV (rev) 1, outUV uv (ouv) out
// - geometryFilter (40, the deformers' base, no node of its own): envelope (en) 1, input[] (ip)
//   {inputGeometry (ig) geometry, groupId (gi) 0}, outputGeometry[] (og) out geometry
// - weightGeometryFilter (41, a geometry filter, no node of its own): weightList[] (wl) {weights[] (w)
//   1}, geomMatrix[] (gm) identity, handle (hdl) message; cluster (338, one of them): relative (rel) 0,
//   bindPreMatrix (pm) identity; jointCluster (340, one of them)
// - skinCluster (665, a geometry filter): weightList[] (wl) {weights[] (w) 0}, influence[] (inf)
//   message, bindPreMatrix[] (pm) identity, geomMatrix (gm) identity, bindPose (bp) message,
//   normalizeWeights (nw) 1 (an int: 0 weights are left as set, else set weights move the others)
// - blendShape (330, a geometry filter): weight[] (w) 0, target[] (tg) {targetGroup[] (tgg)
//   {targetGeometry[] (tgo) geometry}}
// - wrap (714, a geometry filter)
// - smoothFacet (677): divisions (dv) 1, input (ip) geometry, output (out) out geometry
// - groupId (42): groupId (id) 0
// - shaderList (44): shaders[] (s) message
// - pose (668): bindPose (bp) 0, members[] (m) message, worldMatrix[] (wm) identity
// Components (20: meshVertexComponent 537, meshPolygonComponent 21, surfaceCVComponent 525) and
// geometry data (meshData 22, nurbsSurfaceData 23) are kinds of objects that are no nodes.
// A transform, joint and look-at are transforms; every other hierarchy kind is a shape.
#pragma once

#include "sornapi/hattribute.h"
#include "sornapi/hobject.h"

#include <string_view>
#include <vector>

struct HKindInfo
{
    HFn::Type code;
    HFn::Type parent; // kInvalid at the top
    const char* name;
    bool dag;
    bool creatable;                        // false for the kinds no node has as its own
    std::vector<HAttributePtr> attributes; // the static attributes, the base kinds' first, top level only
    std::vector<HFn::Type> lineage;        // this kind and the kinds it derives from
};

class HKinds
{
public:
    static const HKindInfo* info(HFn::Type kind);
    static const HKindInfo* byName(std::string_view name);
    // Every kind, each after the kind it derives from.
    static const std::vector<const HKindInfo*>& all();
    // True when kind is base or derives from it.
    static bool derives(HFn::Type kind, HFn::Type base);
    static bool isDag(HFn::Type kind) { return derives(kind, HFn::kDagNode); }
    static bool isTransform(HFn::Type kind) { return derives(kind, HFn::kTransform); }
    // The static attribute of a kind with this long or short name, a compound's child included.
    static const HAttributePtr* findStatic(HFn::Type kind, std::string_view name);
    // The name of a kind, or its number as text when it has none.
    static std::string name(HFn::Type kind);
};

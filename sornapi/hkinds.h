// HKinds: the host's kinds of objects: which kind derives from which, which are hierarchy (DAG) kinds,
// the names the scene file and the listing use for them, and the static attributes of each node kind.
//
// Kinds and their static attributes (long name, short name, default; angles in radians, distances in
// centimetres; "3" marks a three-value compound with X, Y, Z children):
// - node (2, the base of all): message (msg)
// - animCurve (3): output (o), the curve's value at the current time
// - dagNode (106, no node of its own): visibility (v) 1
// - transform (109): translate3 (t) 0, rotate3 (r) 0, scale3 (s) 1, rotateOrder (ro) enum 0 to 5 for
//   xyz, yzx, zxy, xzy, yxz, zyx, rotateAxis3 (ra) 0, rotatePivot3 (rp) 0, rotatePivotTranslate3 (rpt) 0,
//   scalePivot3 (sp) 0, scalePivotTranslate3 (spt) 0, limitValue (lv) and limitEnable (le): arrays
//   indexed by the limit code 0 to 23 of HFnTransform, values 0 and off until set
// - lookAt (111, a transform): twist (tws) 0
// - joint (120, a transform): jointOrient3 (jo) 0
// - camera (244): nearClipPlane (ncp) 0.1, farClipPlane (fcp) 10000, focalLength (fl) 35 (mm),
//   lensSqueezeRatio (lsr) 1, filmFit (ff) enum 1 (0 fill, 1 horizontal, 2 vertical, 3 overscan),
//   horizontalFilmAperture (hfa) 1.417 and verticalFilmAperture (vfa) 0.945 (inches), orthographic (o) 0,
//   focusDistance (fd) 5
// - clusterHandle (245), plainNull (275): those of dagNode
// - light (296, no node of its own): color (cl) 1 1 1 as a colour, intensity (in) 1
// - plainLight (297), pointLikeLight (299), directionalLight (302), pointLight (303), pointLikeLightAlt
//   (859): those of light; spotLight (304): coneAngle (ca) 0.6981317007977318 (40 degrees)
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
    // True when kind is base or derives from it.
    static bool derives(HFn::Type kind, HFn::Type base);
    static bool isDag(HFn::Type kind) { return derives(kind, HFn::kDagNode); }
    static bool isTransform(HFn::Type kind) { return derives(kind, HFn::kTransform); }
    // The static attribute of a kind with this long or short name, a compound's child included.
    static const HAttributePtr* findStatic(HFn::Type kind, std::string_view name);
    // The name of a kind, or its number as text when it has none.
    static std::string name(HFn::Type kind);
};

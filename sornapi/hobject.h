// HObject, the handle to a host object, and HFn::Type, the host's numeric kind codes.
//
// The stand-in's choices: an object is a kind code and a serial number the host hands out; two handles
// are equal when they name the same object; hasFn answers for the object's kind, the kinds it derives
// from (a joint is a transform, a spot light a light; the table is in hkinds.h), and the further kinds
// a scene node was given on top of its own (hscene.h). A handle whose object is gone keeps its kind.
#pragma once

#include "sornapi/hstring.h"

#include <cstdint>

struct HFn
{
    // Kind codes; the numbers are fixed because plug-ins compare them. Codes below 100 are the
    // stand-in's own, for kinds the plug-in only reaches through other calls.
    enum Type : int
    {
        kInvalid = 0,
        kPluginObject = 1,   // a loaded plug-in
        kDependencyNode = 2, // the base of every scene node, and a plain node of its own
        kAnimCurve = 3,      // an animation curve node
        kAttribute = 10,     // the base of every attribute
        kCompoundAttribute = 11,
        kTypedAttribute = 12, // a string attribute
        kEnumAttribute = 13,
        kMatrixAttribute = 14,
        kMessageAttribute = 15,
        kComponent = 20,            // the base of the components of geometry
        kMeshPolygonComponent = 21, // polygons of a mesh (shading assignments)
        kMeshData = 22,             // a mesh's geometry as it flows along a connection
        kNurbsSurfaceData = 23,     // a NURBS surface's geometry likewise
        kShadingGroup = 30,         // a set (454) whose members share a surface shader
        kLambert = 31,
        kReflect = 32, // a lambert with a specular colour; no node of its own
        kPhong = 33,
        kBlinn = 34,
        kPlacement2d = 35,          // the placement of a texture in UV space
        kGeometryFilter = 40,       // the base of every deformer; no node of its own
        kWeightGeometryFilter = 41, // a deformer with per-point weights; no node of its own
        kGroupId = 42,
        kLocator = 43, // a shape that only marks a place (a plain null, 275)
        kShaderList = 44, // the list of shaders every scene starts with ("defaultShaderList1")
        kDagNode = 106,
        kTransform = 109,
        kLookAt = 111,
        kJoint = 120,
        kCamera = 244,
        kClusterHandle = 245,
        kPlainNullKind = 275,
        kNurbsSurface = 288,
        kNurbsSurfaceAlt = 289,
        kMesh = 290,
        kLight = 296,
        kAmbientLight = 297,
        kAreaLight = 299,
        kDirectionalLight = 302,
        kPointLight = 303,
        kSpotLight = 304,
        kBlendShape = 330,
        kCluster = 338,
        kJointCluster = 340,
        kSet = 454,
        kFileTexture = 483,
        kSetMemberFilter = 518,
        kSurfaceCVComponent = 525,
        kMeshVertexComponent = 537,
        kNumericAttribute = 548,
        kSkinCluster = 665,
        kPoseNode = 668,
        kSmoothFacet = 677,
        kWrap = 714,
        kTripleAttribute = 721,    // three floats (a colour or a float triple)
        kTripleAttributeAlt = 722, // three doubles
        kLayeredTexture = 767,
        kVolumeLight = 859,
    };
};

class HObject
{
public:
    HObject() = default;
    HObject(HFn::Type type, std::uint64_t serial) : mType(type), mSerial(serial) {}

    bool isNull() const { return mType == HFn::kInvalid; }
    HFn::Type apiType() const { return mType; }
    bool hasFn(HFn::Type type) const;
    // The host's serial number of the object; 0 for the null object.
    std::uint64_t serial() const { return mSerial; }

    bool operator==(const HObject& other) const { return mType == other.mType && mSerial == other.mSerial; }

private:
    HFn::Type mType = HFn::kInvalid;
    std::uint64_t mSerial = 0;
};

using HObjectArray = HArrayOf<HObject>;

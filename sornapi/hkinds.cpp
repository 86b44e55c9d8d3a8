/*
 * Holds the catalogue of kinds: what each derives from, whether it can be created, and which
 * attributes it has. Small builders make the attributes, the row table ties each kind to its
 * parent and its own attribute function, and kindTable turns the rows into lookup maps on first
 * use. A derived kind copies its parent's attribute pointers, so base and derived kinds share the
 * same attribute objects. The HKinds functions only read that one table, which does not change
 * once built.
 */
#include "sornapi/hkinds.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace
{
using Unit = HAttribute::Unit;
using Attributes = std::vector<HAttributePtr>;

// Double-valued and keyable as a whole and by component. Colors use their own builder further
// down, because they are float triples without a unit.
HAttributePtr triple(const char* longName, const char* shortName, Unit unit, double defaultValue = 0.0)
{
    HAttributePtr made =
        HAttribute::triple(longName, shortName, HFnNumericData::k3Double, false, defaultValue);
    made->keyable = true;
    for (const HAttributePtr& child : made->children)
    {
        // The unit is set on the components, not on the parent.
        child->unit = unit;
        child->keyable = true;
    }
    return made;
}

// Makes the attribute keyable, which HAttribute::numeric is not asked to do. Builders below that
// call HAttribute::numeric directly are the ones that do not request keying.
HAttributePtr numberAttribute(const char* longName, const char* shortName, double defaultValue, Unit unit = Unit::None,
                     HFnNumericData::Type type = HFnNumericData::kDouble)
{
    HAttributePtr made = HAttribute::numeric(longName, shortName, type, defaultValue);
    made->unit = unit;
    made->keyable = true;
    return made;
}

HAttributePtr enumeration(const char* longName, const char* shortName, int defaultValue,
                          std::initializer_list<const char*> names)
{
    HAttributePtr made = HAttribute::enumeration(longName, shortName, defaultValue);
    int value = 0;
    // Values follow the position in the list, starting at 0, so inserting a name in the middle
    // renumbers all names after it. In filmFit "fill" is 0 and "horizontal" is 1.
    for (const char* field : names)
        made->fields.emplace_back(field, value++);
    return made;
}

// Belongs to the base node row, so every kind derived from it has a message attribute first in its
// list.
Attributes nodeAttributes()
{
    return {HAttribute::message("message", "msg")};
}

Attributes animCurveAttributes()
{
    // This local hides the output() helper for the rest of the function, so the flags are cleared
    // by hand here.
    HAttributePtr output = numberAttribute("output", "o", 0.0);
    output->storable = false;
    output->keyable = false;
    // a curve whose input is fed is a driven key: it reads at the input's value, not at a time
    HAttributePtr input = numberAttribute("input", "i", 0.0);
    // numberAttribute turned keying on; the input is meant to be fed by a connection.
    input->keyable = false;
    return {output, input};
}

Attributes dagAttributes()
{
    // Made without the keyable flag and off by default, while visibility beside it is keyable and
    // on (1.0 as a boolean).
    HAttributePtr intermediate =
        HAttribute::numeric("intermediateObject", "io", HFnNumericData::kBoolean, 0.0);
    return {numberAttribute("visibility", "v", 1.0, Unit::None, HFnNumericData::kBoolean), intermediate};
}

Attributes transformAttributes()
{
    HAttributePtr limitValue = HAttribute::numeric("limitValue", "lv", HFnNumericData::kDouble);
    limitValue->array = true;
    HAttributePtr limitEnable = HAttribute::numeric("limitEnable", "le", HFnNumericData::kBoolean);
    limitEnable->array = true;
    // The defaults describe an identity transform: all offsets and rotations are 0 and only scale
    // is 1, since a zero scale would collapse everything below the node. The default rotateOrder 0
    // is "xyz".
    return {triple("translate", "t", Unit::Distance),
            triple("rotate", "r", Unit::Angle),
            triple("scale", "s", Unit::None, 1.0),
            enumeration("rotateOrder", "ro", 0, {"xyz", "yzx", "zxy", "xzy", "yxz", "zyx"}),
            triple("rotateAxis", "ra", Unit::Angle),
            triple("rotatePivot", "rp", Unit::Distance),
            triple("rotatePivotTranslate", "rpt", Unit::Distance),
            triple("scalePivot", "sp", Unit::Distance),
            triple("scalePivotTranslate", "spt", Unit::Distance),
            limitValue,
            limitEnable};
}

// Lists only what the kind adds. The transform attributes come through the parent row, and the
// same holds for joint.
Attributes lookAtAttributes()
{
    return {numberAttribute("twist", "tws", 0.0, Unit::Angle)};
}

Attributes jointAttributes()
{
    return {triple("jointOrient", "jo", Unit::Angle)};
}

Attributes cameraAttributes()
{
    // Clip planes and focus distance carry the distance unit, so they are treated as lengths;
    // focal length and the film apertures are plain numbers. The filmFit default 1 selects
    // "horizontal". The short name "o" is also used by the animation curve's output, which is no
    // clash because names are indexed per kind.
    return {numberAttribute("nearClipPlane", "ncp", 0.1, Unit::Distance),
            numberAttribute("farClipPlane", "fcp", 10000.0, Unit::Distance),
            numberAttribute("focalLength", "fl", 35.0),
            numberAttribute("lensSqueezeRatio", "lsr", 1.0),
            enumeration("filmFit", "ff", 1, {"fill", "horizontal", "vertical", "overscan"}),
            numberAttribute("horizontalFilmAperture", "hfa", 1.417),
            numberAttribute("verticalFilmAperture", "vfa", 0.945),
            numberAttribute("orthographic", "o", 0.0, Unit::None, HFnNumericData::kBoolean),
            numberAttribute("focusDistance", "fd", 5.0, Unit::Distance),
            numberAttribute("clippingPlanes", "cpl", 1.0, Unit::None, HFnNumericData::kBoolean)};
}

// The one default is passed for the whole triple, so a color whose channels start at different
// values cannot be made with this.
HAttributePtr color(const char* longName, const char* shortName, double defaultValue)
{
    HAttributePtr made = HAttribute::triple(longName, shortName, HFnNumericData::k3Float, true, defaultValue);
    made->keyable = true;
    for (const HAttributePtr& child : made->children)
        child->keyable = true;
    return made;
}

Attributes lightAttributes()
{
    // The light row itself cannot be created; these two reach the scene through the concrete light
    // kinds, of which only spotLight adds an attribute.
    return {color("color", "cl", 1.0), numberAttribute("intensity", "in", 1.0, Unit::None, HFnNumericData::kFloat)};
}

Attributes spotLightAttributes()
{
    return {numberAttribute("coneAngle", "ca", 0.6981317007977318, Unit::Angle)};
}

// A value a node computes: not stored, not set by hand.
HAttributePtr output(HAttributePtr made)
{
    made->storable = false;
    made->writable = false;
    // Goes one level down only, which covers the colors and UV pairs passed in here. A compound
    // nested deeper would keep the flags of its inner children.
    for (const HAttributePtr& child : made->children)
    {
        child->storable = false;
        child->writable = false;
    }
    return made;
}

// Changes the attribute passed in and hands it back, so it can wrap a builder inside an
// initializer list, also around output().
HAttributePtr array(HAttributePtr made)
{
    made->array = true;
    return made;
}

// With isArray the compound as a whole repeats, and each element has its own set of children, as
// in inputs[2].color. Children keep the order given.
HAttributePtr compound(const char* longName, const char* shortName, Attributes children, bool isArray)
{
    HAttributePtr made = HAttribute::compound(longName, shortName);
    for (const HAttributePtr& child : children)
        made->addChild(child);
    made->array = isArray;
    return made;
}

// Two floats named after the compound with "U" and "V" (a point in UV space).
HAttributePtr uvPair(const char* longName, const char* shortName)
{
    const std::string l = longName;
    const std::string s = shortName;
    // "outUV" with short name "ouv" yields children outUVU/ouvu and outUVV/ouvv. The temporary
    // strings behind c_str() live until this return statement ends, so they outlast the calls that
    // take them.
    return compound(longName, shortName,
                    {numberAttribute((l + "U").c_str(), (s + "u").c_str(), 0.0, Unit::None, HFnNumericData::kFloat),
                     numberAttribute((l + "V").c_str(), (s + "v").c_str(), 0.0, Unit::None, HFnNumericData::kFloat)},
                    false);
}

Attributes meshAttributes()
{
    // inMesh stays writable so that geometry can be fed in, while outMesh is marked as computed;
    // the surface pair below follows the same pattern.
    return {HAttribute::geometry("inMesh", "im"), output(HAttribute::geometry("outMesh", "om"))};
}

Attributes surfaceAttributes()
{
    return {HAttribute::geometry("inSurface", "is"), output(HAttribute::geometry("outSurface", "os")),
            numberAttribute("curvePrecisionShaded", "cps", 4.0)};
}

Attributes setAttributes()
{
    return {array(HAttribute::message("usedBy", "ub"))};
}

Attributes shadingGroupAttributes()
{
    // Has the same float color shape as the outColor of the lambert kinds.
    return {color("surfaceShader", "ss", 0.0)};
}

Attributes lambertAttributes()
{
    // Reflect, phong and blinn inherit all four, the computed outColor included.
    return {color("color", "c", 0.5), color("transparency", "it", 0.0), color("ambientColor", "acl", 0.0),
            output(color("outColor", "oc", 0.0))};
}

Attributes reflectAttributes()
{
    return {color("specularColor", "sc", 0.5)};
}

Attributes phongAttributes()
{
    // Comes last in phong's list of seven: message from the base node, four from lambert,
    // specularColor from reflect, then this one.
    return {numberAttribute("cosinePower", "cp", 20.0, Unit::None, HFnNumericData::kFloat)};
}

// Each call makes new attribute objects, so the file texture and the layered texture do not share
// their outputs, as a base and a derived kind would.
Attributes textureOutputs()
{
    return {output(color("outColor", "oc", 0.0)),
            output(numberAttribute("outAlpha", "oa", 1.0, Unit::None, HFnNumericData::kFloat))};
}

Attributes fileTextureAttributes()
{
    HAttributePtr file = HAttribute::string("fileTextureName", "ftn");
    // Marks the string as a path, which sets it apart from an ordinary string attribute.
    file->usedAsFilename = true;
    Attributes made = {file, uvPair("uv", "uv")};
    for (const HAttributePtr& out : textureOutputs())
        made.push_back(out);
    return made;
}

Attributes layeredTextureAttributes()
{
    // The default 1 is "over". With the alpha default of 1.0 below, a new layer is laid fully
    // opaque over the others.
    HAttributePtr blend =
        enumeration("blendMode", "bm", 1, {"none", "over", "in", "out", "add", "subtract", "multiply"});
    Attributes made = {compound(
        "inputs", "cs",
        {color("color", "c", 0.0), numberAttribute("alpha", "a", 1.0, Unit::None, HFnNumericData::kFloat), blend},
        true)};
    for (const HAttributePtr& out : textureOutputs())
        made.push_back(out);
    return made;
}

Attributes placementAttributes()
{
    using N = HFnNumericData;
    // The repeats default to 1 and everything else to 0, so an untouched placement leaves the
    // coordinates as they are. The two rotations are doubles with an angle unit, the rest floats.
    return {numberAttribute("offsetU", "ofu", 0.0, Unit::None, N::kFloat),
            numberAttribute("offsetV", "ofv", 0.0, Unit::None, N::kFloat),
            numberAttribute("translateFrameU", "tfu", 0.0, Unit::None, N::kFloat),
            numberAttribute("translateFrameV", "tfv", 0.0, Unit::None, N::kFloat),
            numberAttribute("rotateFrame", "rf", 0.0, Unit::Angle),
            numberAttribute("rotateUV", "ruv", 0.0, Unit::Angle),
            numberAttribute("repeatU", "reu", 1.0, Unit::None, N::kFloat),
            numberAttribute("repeatV", "rev", 1.0, Unit::None, N::kFloat),
            output(uvPair("outUV", "ouv"))};
}

Attributes geometryFilterAttributes()
{
    // Input and output are parallel arrays: the geometry entering at input[i].inputGeometry leaves
    // at outputGeometry[i]. The envelope default of 1.0 means full effect.
    return {numberAttribute("envelope", "en", 1.0, Unit::None, HFnNumericData::kFloat),
            compound("input", "ip",
                     {HAttribute::geometry("inputGeometry", "ig"),
                      HAttribute::numeric("groupId", "gi", HFnNumericData::kInt)},
                     true),
            array(output(HAttribute::geometry("outputGeometry", "og")))};
}

// Per-point weights of each geometry (weightList[geometry].weights[point]).
HAttributePtr weightList(double defaultWeight, HFnNumericData::Type type)
{
    // The caller picks the default because the kinds need opposite ones: 1.0 for
    // weightGeometryFilter, where a point without a stored weight is fully affected, and 0.0 for
    // skinCluster, where it is not.
    return compound("weightList", "wl", {array(HAttribute::numeric("weights", "w", type, defaultWeight))},
                    true);
}

Attributes weightGeometryFilterAttributes()
{
    // geomMatrix is an array here but a single matrix in skinCluster. The two do not meet, because
    // skinCluster derives from geometryFilter directly.
    return {weightList(1.0, HFnNumericData::kFloat), array(HAttribute::matrix("geomMatrix", "gm")),
            HAttribute::message("handle", "hdl")};
}

Attributes clusterAttributes()
{
    return {HAttribute::numeric("relative", "rel", HFnNumericData::kBoolean),
            HAttribute::matrix("bindPreMatrix", "pm")};
}

Attributes skinClusterAttributes()
{
    // Taken from its own call, not inherited; deriving skinCluster from weightGeometryFilter would
    // give it two attributes named weightList, and lookups would find the inherited one with the
    // other default.
    return {weightList(0.0, HFnNumericData::kDouble),
            array(HAttribute::message("influence", "inf")),
            array(HAttribute::matrix("bindPreMatrix", "pm")),
            HAttribute::matrix("geomMatrix", "gm"),
            HAttribute::message("bindPose", "bp"),
            HAttribute::numeric("normalizeWeights", "nw", HFnNumericData::kInt, 1.0)};
}

Attributes blendShapeAttributes()
{
    // Built from the inside out, since a child must exist before its parent takes it. The full
    // path has three indices, as in target[0].targetGroup[2].targetGeometry[5], whereas weight is
    // a flat array.
    HAttributePtr group =
        compound("targetGroup", "tgg", {array(HAttribute::geometry("targetGeometry", "tgo"))}, true);
    return {array(numberAttribute("weight", "w", 0.0, Unit::None, HFnNumericData::kFloat)),
            compound("target", "tg", {group}, true)};
}

Attributes smoothFacetAttributes()
{
    // This kind derives from the plain node, not from geometryFilter, so its input is one geometry
    // and not an array of compounds.
    return {numberAttribute("divisions", "dv", 1.0, Unit::None, HFnNumericData::kInt),
            HAttribute::geometry("input", "ip"), output(HAttribute::geometry("output", "out"))};
}

Attributes groupIdAttributes()
{
    // The short name is "id" here but "gi" for the groupId inside a geometry filter's input.
    return {HAttribute::numeric("groupId", "id", HFnNumericData::kInt)};
}

Attributes shaderListAttributes()
{
    return {array(HAttribute::message("shaders", "s"))};
}

Attributes poseAttributes()
{
    // A boolean on the pose, although skinCluster has a message attribute with the same long and
    // short name.
    return {HAttribute::numeric("bindPose", "bp", HFnNumericData::kBoolean),
            array(HAttribute::message("members", "m")), array(HAttribute::matrix("worldMatrix", "wm"))};
}

// Row::own is called without a null check, so a kind that adds nothing needs this function in its
// row, not a null pointer.
Attributes none()
{
    return {};
}

// The attributes are given as a function, so the static row array holds only plain data and no
// attribute is made before the table is first used.
struct Row
{
    HFn::Type code;
    HFn::Type parent;
    const char* name;
    // Not inherited: dagNode is false while transform, derived from it, is true. Each row must
    // state its own value.
    bool creatable;
    Attributes (*own)();
};

// One row per kind, each after the kind it derives from.
const Row kRows[] = {
    {HFn::kPluginObject, HFn::kInvalid, "plugin", false, none},
    {HFn::kAttribute, HFn::kInvalid, "attribute", false, none},
    {HFn::kNumericAttribute, HFn::kAttribute, "numericAttribute", false, none},
    {HFn::kCompoundAttribute, HFn::kAttribute, "compoundAttribute", false, none},
    {HFn::kTripleAttribute, HFn::kCompoundAttribute, "tripleAttribute", false, none},
    {HFn::kTripleAttributeAlt, HFn::kCompoundAttribute, "tripleAttributeAlt", false, none},
    {HFn::kTypedAttribute, HFn::kAttribute, "typedAttribute", false, none},
    {HFn::kEnumAttribute, HFn::kAttribute, "enumAttribute", false, none},
    {HFn::kMatrixAttribute, HFn::kAttribute, "matrixAttribute", false, none},
    {HFn::kMessageAttribute, HFn::kAttribute, "messageAttribute", false, none},
    {HFn::kDependencyNode, HFn::kInvalid, "node", true, nodeAttributes},
    {HFn::kAnimCurve, HFn::kDependencyNode, "animCurve", true, animCurveAttributes},
    {HFn::kDagNode, HFn::kDependencyNode, "dagNode", false, dagAttributes},
    {HFn::kTransform, HFn::kDagNode, "transform", true, transformAttributes},
    {HFn::kLookAt, HFn::kTransform, "lookAt", true, lookAtAttributes},
    {HFn::kJoint, HFn::kTransform, "joint", true, jointAttributes},
    {HFn::kCamera, HFn::kDagNode, "camera", true, cameraAttributes},
    {HFn::kClusterHandle, HFn::kDagNode, "clusterHandle", true, none},
    {HFn::kPlainNullKind, HFn::kDagNode, "plainNull", true, none},
    {HFn::kLocator, HFn::kPlainNullKind, "locator", true, none},
    {HFn::kLight, HFn::kDagNode, "light", false, lightAttributes},
    {HFn::kAmbientLight, HFn::kLight, "ambientLight", true, none},
    {HFn::kAreaLight, HFn::kLight, "areaLight", true, none},
    {HFn::kDirectionalLight, HFn::kLight, "directionalLight", true, none},
    {HFn::kPointLight, HFn::kLight, "pointLight", true, none},
    {HFn::kSpotLight, HFn::kLight, "spotLight", true, spotLightAttributes},
    {HFn::kVolumeLight, HFn::kLight, "volumeLight", true, none},
    {HFn::kMesh, HFn::kDagNode, "mesh", true, meshAttributes},
    {HFn::kNurbsSurface, HFn::kDagNode, "nurbsSurface", true, surfaceAttributes},
    {HFn::kComponent, HFn::kInvalid, "component", false, none},
    {HFn::kMeshVertexComponent, HFn::kComponent, "meshVertexComponent", false, none},
    {HFn::kMeshPolygonComponent, HFn::kComponent, "meshPolygonComponent", false, none},
    {HFn::kSurfaceCVComponent, HFn::kComponent, "surfaceCVComponent", false, none},
    {HFn::kMeshData, HFn::kInvalid, "meshData", false, none},
    {HFn::kNurbsSurfaceData, HFn::kInvalid, "nurbsSurfaceData", false, none},
    {HFn::kSet, HFn::kDependencyNode, "objectSet", true, setAttributes},
    {HFn::kShadingGroup, HFn::kSet, "shadingGroup", true, shadingGroupAttributes},
    {HFn::kLambert, HFn::kDependencyNode, "lambert", true, lambertAttributes},
    {HFn::kReflect, HFn::kLambert, "reflect", false, reflectAttributes},
    {HFn::kPhong, HFn::kReflect, "phong", true, phongAttributes},
    {HFn::kBlinn, HFn::kReflect, "blinn", true, none},
    {HFn::kFileTexture, HFn::kDependencyNode, "fileTexture", true, fileTextureAttributes},
    {HFn::kLayeredTexture, HFn::kDependencyNode, "layeredTexture", true, layeredTextureAttributes},
    {HFn::kPlacement2d, HFn::kDependencyNode, "placement2d", true, placementAttributes},
    {HFn::kGeometryFilter, HFn::kDependencyNode, "geometryFilter", false, geometryFilterAttributes},
    {HFn::kWeightGeometryFilter, HFn::kGeometryFilter, "weightGeometryFilter", false,
     weightGeometryFilterAttributes},
    {HFn::kCluster, HFn::kWeightGeometryFilter, "cluster", true, clusterAttributes},
    {HFn::kJointCluster, HFn::kWeightGeometryFilter, "jointCluster", true, none},
    {HFn::kSkinCluster, HFn::kGeometryFilter, "skinCluster", true, skinClusterAttributes},
    {HFn::kBlendShape, HFn::kGeometryFilter, "blendShape", true, blendShapeAttributes},
    {HFn::kWrap, HFn::kGeometryFilter, "wrap", true, none},
    {HFn::kSmoothFacet, HFn::kDependencyNode, "smoothFacet", true, smoothFacetAttributes},
    {HFn::kGroupId, HFn::kDependencyNode, "groupId", true, groupIdAttributes},
    {HFn::kPoseNode, HFn::kDependencyNode, "pose", true, poseAttributes},
    {HFn::kShaderList, HFn::kDependencyNode, "shaderList", true, shaderListAttributes},
};

struct Table
{
    // Owns the kind records; byName and ordered point into it. An unordered_map keeps its elements
    // in place when it grows or is moved, so those pointers hold, but a copied Table would still
    // point into the old one.
    std::unordered_map<int, HKindInfo> byCode;
    std::unordered_map<std::string, const HKindInfo*> byName;
    // One map per kind, inherited names included, so a lookup need not climb the lineage.
    std::unordered_map<int, std::unordered_map<std::string, HAttributePtr>> attributeNames;
    std::vector<const HKindInfo*> ordered;
};

void index(std::unordered_map<std::string, HAttributePtr>& names, const HAttributePtr& attribute)
{
    // emplace keeps the first entry for a name. Inherited attributes are indexed before a kind's
    // own, so the base wins a clash, and equal long and short names such as "uv" simply give one
    // entry.
    names.emplace(attribute->longName, attribute);
    names.emplace(attribute->shortName, attribute);
    // Nested attributes become reachable by their bare name: "alpha" finds the child of a layered
    // texture's inputs.
    for (const HAttributePtr& child : attribute->children)
        index(names, child);
}

const Table& kindTable()
{
    // Built once, on the first call, and initialization of a function's static is thread-safe.
    // Afterwards it is const, so the pointers handed out stay valid until the program's statics
    // are destroyed.
    static const Table built = []
    {
        Table t;
        for (const Row& row : kRows)
        {
            // The lineage starts with the kind itself, and the dag flag starts false until the
            // parent is consulted.
            HKindInfo info{row.code, row.parent, row.name, false, row.creatable, {}, {row.code}};
            if (row.parent != HFn::kInvalid)
            {
                // at() throws if the parent has not been stored yet, which is why a row must come
                // after the kind it derives from.
                const HKindInfo& base = t.byCode.at(row.parent);
                info.dag = base.dag;
                info.attributes = base.attributes;
                // Nearest ancestor first: phong ends up with phong, reflect, lambert, node.
                info.lineage.insert(info.lineage.end(), base.lineage.begin(), base.lineage.end());
            }
            // Set at dagNode and passed down through base.dag, so transforms, lights and shapes
            // get it without a column of their own.
            info.dag = info.dag || row.code == HFn::kDagNode;
            for (const HAttributePtr& own : row.own())
                info.attributes.push_back(own);
            // Must run before info is moved into byCode below. A kind without attributes still
            // gets an empty map here.
            auto& names = t.attributeNames[row.code];
            for (const HAttributePtr& attribute : info.attributes)
                index(names, attribute);
            const HKindInfo& stored = t.byCode.emplace(row.code, std::move(info)).first->second;
            // Points at the stored record, since info has been moved from by now.
            t.byName.emplace(row.name, &stored);
            t.ordered.push_back(&stored);
        }
        return t;
    }();
    return built;
}
} // namespace

const HKindInfo* HKinds::info(HFn::Type kind)
{
    // The map is keyed by int, to which the enum converts. Null means the kind has no row.
    auto found = kindTable().byCode.find(kind);
    return found == kindTable().byCode.end() ? nullptr : &found->second;
}

const HKindInfo* HKinds::byName(std::string_view name)
{
    // The map has string keys and no lookup by view, so the name is copied for the search.
    auto found = kindTable().byName.find(std::string(name));
    return found == kindTable().byName.end() ? nullptr : found->second;
}

const std::vector<const HKindInfo*>& HKinds::all()
{
    // In row order, so a base always comes before the kinds derived from it.
    return kindTable().ordered;
}

bool HKinds::derives(HFn::Type kind, HFn::Type base)
{
    // kInvalid stands for "no parent" and is nobody's base, so even two kInvalid arguments give
    // false. For phong and lambert the result is true, the other way round false.
    if (base == HFn::kInvalid) return false;
    if (kind == base) return true; // a kind without a row still is itself
    const HKindInfo* found = info(kind);
    return found && std::find(found->lineage.begin(), found->lineage.end(), base) != found->lineage.end();
}

const HAttributePtr* HKinds::findStatic(HFn::Type kind, std::string_view name)
{
    auto names = kindTable().attributeNames.find(kind);
    if (names == kindTable().attributeNames.end()) return nullptr;
    auto found = names->second.find(std::string(name));
    // The address of the table's own pointer, not a new one. The name may be long or short,
    // inherited, or that of a nested child.
    return found == names->second.end() ? nullptr : &found->second;
}

std::string HKinds::name(HFn::Type kind)
{
    const HKindInfo* found = info(kind);
    // A kind without a row comes back as its number in decimal, so callers still get something to
    // print.
    return found ? found->name : std::to_string(static_cast<int>(kind));
}

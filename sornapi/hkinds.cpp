#include "sornapi/hkinds.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace
{
using Unit = HAttribute::Unit;
using Attributes = std::vector<HAttributePtr>;

HAttributePtr triple(const char* longName, const char* shortName, Unit unit, double defaultValue = 0.0)
{
    HAttributePtr made =
        HAttribute::triple(longName, shortName, HFnNumericData::k3Double, false, defaultValue);
    made->keyable = true;
    for (const HAttributePtr& child : made->children)
    {
        child->unit = unit;
        child->keyable = true;
    }
    return made;
}

HAttributePtr number(const char* longName, const char* shortName, double defaultValue, Unit unit = Unit::None,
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
    for (const char* field : names)
        made->fields.emplace_back(field, value++);
    return made;
}

Attributes nodeAttributes()
{
    return {HAttribute::message("message", "msg")};
}

Attributes animCurveAttributes()
{
    HAttributePtr output = number("output", "o", 0.0);
    output->storable = false;
    output->keyable = false;
    return {output};
}

Attributes dagAttributes()
{
    return {number("visibility", "v", 1.0, Unit::None, HFnNumericData::kBoolean)};
}

Attributes transformAttributes()
{
    HAttributePtr limitValue = HAttribute::numeric("limitValue", "lv", HFnNumericData::kDouble);
    limitValue->array = true;
    HAttributePtr limitEnable = HAttribute::numeric("limitEnable", "le", HFnNumericData::kBoolean);
    limitEnable->array = true;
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

Attributes lookAtAttributes()
{
    return {number("twist", "tws", 0.0, Unit::Angle)};
}

Attributes jointAttributes()
{
    return {triple("jointOrient", "jo", Unit::Angle)};
}

Attributes cameraAttributes()
{
    return {number("nearClipPlane", "ncp", 0.1, Unit::Distance),
            number("farClipPlane", "fcp", 10000.0, Unit::Distance),
            number("focalLength", "fl", 35.0),
            number("lensSqueezeRatio", "lsr", 1.0),
            enumeration("filmFit", "ff", 1, {"fill", "horizontal", "vertical", "overscan"}),
            number("horizontalFilmAperture", "hfa", 1.417),
            number("verticalFilmAperture", "vfa", 0.945),
            number("orthographic", "o", 0.0, Unit::None, HFnNumericData::kBoolean),
            number("focusDistance", "fd", 5.0, Unit::Distance)};
}

Attributes lightAttributes()
{
    HAttributePtr color = HAttribute::triple("color", "cl", HFnNumericData::k3Float, true, 1.0);
    color->keyable = true;
    for (const HAttributePtr& child : color->children)
        child->keyable = true;
    return {color, number("intensity", "in", 1.0, Unit::None, HFnNumericData::kFloat)};
}

Attributes spotLightAttributes()
{
    return {number("coneAngle", "ca", 0.6981317007977318, Unit::Angle)};
}

Attributes none()
{
    return {};
}

struct Row
{
    HFn::Type code;
    HFn::Type parent;
    const char* name;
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
    {HFn::kLight, HFn::kDagNode, "light", false, lightAttributes},
    {HFn::kLightWithoutAttribute, HFn::kLight, "plainLight", true, none},
    {HFn::kPointLikeLight, HFn::kLight, "pointLikeLight", true, none},
    {HFn::kDirectionalLight, HFn::kLight, "directionalLight", true, none},
    {HFn::kPointLight, HFn::kLight, "pointLight", true, none},
    {HFn::kSpotLight, HFn::kLight, "spotLight", true, spotLightAttributes},
    {HFn::kPointLikeLightAlt, HFn::kLight, "pointLikeLightAlt", true, none},
};

struct Table
{
    std::unordered_map<int, HKindInfo> byCode;
    std::unordered_map<std::string, const HKindInfo*> byName;
    std::unordered_map<int, std::unordered_map<std::string, HAttributePtr>> attributeNames;
};

void index(std::unordered_map<std::string, HAttributePtr>& names, const HAttributePtr& attribute)
{
    names.emplace(attribute->longName, attribute);
    names.emplace(attribute->shortName, attribute);
    for (const HAttributePtr& child : attribute->children)
        index(names, child);
}

const Table& table()
{
    static const Table built = []
    {
        Table t;
        for (const Row& row : kRows)
        {
            HKindInfo info{row.code, row.parent, row.name, false, row.creatable, {}, {row.code}};
            if (row.parent != HFn::kInvalid)
            {
                const HKindInfo& base = t.byCode.at(row.parent);
                info.dag = base.dag;
                info.attributes = base.attributes;
                info.lineage.insert(info.lineage.end(), base.lineage.begin(), base.lineage.end());
            }
            info.dag = info.dag || row.code == HFn::kDagNode;
            for (const HAttributePtr& own : row.own())
                info.attributes.push_back(own);
            auto& names = t.attributeNames[row.code];
            for (const HAttributePtr& attribute : info.attributes)
                index(names, attribute);
            const HKindInfo& stored = t.byCode.emplace(row.code, std::move(info)).first->second;
            t.byName.emplace(row.name, &stored);
        }
        return t;
    }();
    return built;
}
} // namespace

const HKindInfo* HKinds::info(HFn::Type kind)
{
    auto found = table().byCode.find(kind);
    return found == table().byCode.end() ? nullptr : &found->second;
}

const HKindInfo* HKinds::byName(std::string_view name)
{
    auto found = table().byName.find(std::string(name));
    return found == table().byName.end() ? nullptr : found->second;
}

bool HKinds::derives(HFn::Type kind, HFn::Type base)
{
    if (base == HFn::kInvalid) return false;
    if (kind == base) return true; // a kind without a row still is itself
    const HKindInfo* found = info(kind);
    return found && std::find(found->lineage.begin(), found->lineage.end(), base) != found->lineage.end();
}

const HAttributePtr* HKinds::findStatic(HFn::Type kind, std::string_view name)
{
    auto names = table().attributeNames.find(kind);
    if (names == table().attributeNames.end()) return nullptr;
    auto found = names->second.find(std::string(name));
    return found == names->second.end() ? nullptr : &found->second;
}

std::string HKinds::name(HFn::Type kind)
{
    const HKindInfo* found = info(kind);
    return found ? found->name : std::to_string(static_cast<int>(kind));
}

/*
 * Gives typed access to the values of lambert, reflect and phong shaders, which live in plugs of
 * the scene node. One macro writes the constructor, the kind test and create for the three
 * classes, and the accessors then differ just in the plug name they pass on.
 */
#include "sornapi/hfnshader.h"

#include "sornapi/hscene.h"

namespace
{
// An object the scene does not know gives a null node and is refused.
bool shaderNodeHas(const HObject& object, HFn::Type kind)
{
    const HSceneNode* n = hostScene().node(object);
    return n && n->hasFn(kind);
}
} // namespace

// attach is called in each class's own constructor body because a virtual call made during
// construction resolves to the class being built. From a base constructor, accepts would test for
// the base's kind.
#define SORN_SHADER_FUNCTION_SET(Class, Kind)                                                                \
    Class::Class(const HObject& object, HStatus* status)                                                     \
    {                                                                                                        \
        attach(object, status);                                                                              \
    }                                                                                                        \
    bool Class::accepts(const HObject& object) const                                                         \
    {                                                                                                        \
        return shaderNodeHas(object, Kind);                                                                        \
    }                                                                                                        \
    HObject Class::create(bool, HStatus* status)                                                             \
    {                                                                                                        \
        return createKind(Kind, status);                                                                     \
    }

SORN_SHADER_FUNCTION_SET(HFnLambertShader, HFn::kLambert)
SORN_SHADER_FUNCTION_SET(HFnReflectShader, HFn::kReflect)
SORN_SHADER_FUNCTION_SET(HFnPhongShader, HFn::kPhong)

#undef SORN_SHADER_FUNCTION_SET

HObject HFnLambertShader::createKind(HFn::Type kind, HStatus* status)
{
    std::string ignored;
    const HSceneNode* made = hostScene().create(kind, "", 0, false, ignored);
    // A failed create also clears mObject, so the function set lets go of the node it was attached
    // to before.
    mObject = made ? made->object() : HObject();
    return hAnswer(status, made != nullptr, mObject);
}

HColor HFnLambertShader::color(HStatus* status) const
{
    // The string selects the plug, so it has to match the plug's name exactly; getter and setter
    // must use the same one.
    return readColor("color", status);
}

HStatus HFnLambertShader::setColor(const HColor& color)
{
    return writeColor("color", color);
}

HColor HFnLambertShader::transparency(HStatus* status) const
{
    return readColor("transparency", status);
}

HStatus HFnLambertShader::setTransparency(const HColor& color)
{
    return writeColor("transparency", color);
}

HColor HFnLambertShader::ambientColor(HStatus* status) const
{
    return readColor("ambientColor", status);
}

HStatus HFnLambertShader::setAmbientColor(const HColor& color)
{
    return writeColor("ambientColor", color);
}

HColor HFnReflectShader::specularColor(HStatus* status) const
{
    return readColor("specularColor", status);
}

HStatus HFnReflectShader::setSpecularColor(const HColor& color)
{
    return writeColor("specularColor", color);
}

float HFnPhongShader::cosPower(HStatus* status) const
{
    // Narrowing to float can round: 0.1 comes back as the float nearest to it.
    return static_cast<float>(number("cosinePower", status));
}

HStatus HFnPhongShader::setCosPower(float power)
{
    return setNumber("cosinePower", power);
}

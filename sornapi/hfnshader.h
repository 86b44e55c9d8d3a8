// The shader function sets: HFnLambertShader (colour, transparency, ambient colour), HFnReflectShader
// (specular colour) and HFnPhongShader (cosine power), each on its kind and the kinds below it (a phong
// and a blinn are reflect shaders, every reflect shader a lambert). The values live in the shader's
// plugs (hkinds.h gives their defaults).
//
// The stand-in's choices: create makes a new node of the function set's own kind, named after the kind
// with the first free number ("phong1"), and attaches to it; the lambert and phong sets can create, the
// reflect set cannot (no node is a plain reflect shader); colours are three floats, the alpha a colour
// getter gives is 1 and a setter's alpha is not kept.
#pragma once

#include "sornapi/hfndependencynode.h"
#include "sornapi/hmath.h"

class HFnLambertShader : public HFnDependencyNode
{
public:
    HFnLambertShader() = default;
    explicit HFnLambertShader(const HObject& object, HStatus* status = nullptr);

    HObject create(bool uiNode = true, HStatus* status = nullptr);
    HColor color(HStatus* status = nullptr) const;
    HStatus setColor(const HColor& color);
    HColor transparency(HStatus* status = nullptr) const;
    HStatus setTransparency(const HColor& color);
    HColor ambientColor(HStatus* status = nullptr) const;
    HStatus setAmbientColor(const HColor& color);

protected:
    bool accepts(const HObject& object) const override;
    // Makes a node of kind and attaches to it.
    HObject createKind(HFn::Type kind, HStatus* status);
};

class HFnReflectShader : public HFnLambertShader
{
public:
    HFnReflectShader() = default;
    explicit HFnReflectShader(const HObject& object, HStatus* status = nullptr);

    HObject create(bool uiNode = true, HStatus* status = nullptr);
    HColor specularColor(HStatus* status = nullptr) const;
    HStatus setSpecularColor(const HColor& color);

protected:
    bool accepts(const HObject& object) const override;
};

class HFnPhongShader : public HFnReflectShader
{
public:
    HFnPhongShader() = default;
    explicit HFnPhongShader(const HObject& object, HStatus* status = nullptr);

    HObject create(bool uiNode = true, HStatus* status = nullptr);
    float cosPower(HStatus* status = nullptr) const;
    HStatus setCosPower(float power);

protected:
    bool accepts(const HObject& object) const override;
};

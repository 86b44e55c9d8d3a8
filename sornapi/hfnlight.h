// The function sets of lights and cameras: HFnLight (colour, intensity), HFnPointLight,
// HFnDirectionalLight, HFnSpotLight (cone angle) and HFnCamera. The values live in the shape node's
// plugs (hkinds.h gives their defaults).
//
// The stand-in's choices:
// - made on a path that ends at a transform with one shape, they attach to that shape;
// - HFnLight serves every light (296 and the kinds below it); HFnPointLight serves point lights (303)
//   and the two kinds read like them (299, 859); HFnDirectionalLight 302; HFnSpotLight 304;
// - the film-fit codes are 0 fill, 1 horizontal, 2 vertical, 3 overscan; apertures are in inches,
//   the focal length in millimetres, clipping planes and the focus distance in centimetres;
// - upDirection is (0, 1, 0) turned by the camera path's matrix for space 4 (world), and (0, 1, 0)
//   for the other spaces; the orthographic flag is the "orthographic" plug.
#pragma once

#include "sornapi/hfndependencynode.h"
#include "sornapi/hmath.h"

class HFnLight : public HFnDagNode
{
public:
    HFnLight() = default;
    explicit HFnLight(const HObject& object, HStatus* status = nullptr);
    explicit HFnLight(const HDagPath& path, HStatus* status = nullptr);

    HColor color(HStatus* status = nullptr) const;
    HStatus setColor(const HColor& color);
    float intensity(HStatus* status = nullptr) const;
    HStatus setIntensity(float intensity);

protected:
    bool accepts(const HObject& object) const override;
};

class HFnPointLight : public HFnLight
{
public:
    HFnPointLight() = default;
    explicit HFnPointLight(const HObject& object, HStatus* status = nullptr);
    explicit HFnPointLight(const HDagPath& path, HStatus* status = nullptr);
    // Makes the shape with a transform of its own under parent (a null object: at the top), attaches
    // to the shape and returns it.
    HObject create(const HObject& parent = HObject(), HStatus* status = nullptr);

protected:
    bool accepts(const HObject& object) const override;
};

class HFnDirectionalLight : public HFnLight
{
public:
    HFnDirectionalLight() = default;
    explicit HFnDirectionalLight(const HObject& object, HStatus* status = nullptr);
    explicit HFnDirectionalLight(const HDagPath& path, HStatus* status = nullptr);
    // Makes the shape with a transform of its own under parent (a null object: at the top), attaches
    // to the shape and returns it.
    HObject create(const HObject& parent = HObject(), HStatus* status = nullptr);

protected:
    bool accepts(const HObject& object) const override;
};

class HFnSpotLight : public HFnLight
{
public:
    HFnSpotLight() = default;
    explicit HFnSpotLight(const HObject& object, HStatus* status = nullptr);
    explicit HFnSpotLight(const HDagPath& path, HStatus* status = nullptr);
    // Makes the shape with a transform of its own under parent (a null object: at the top), attaches
    // to the shape and returns it.
    HObject create(const HObject& parent = HObject(), HStatus* status = nullptr);

    double coneAngle(HStatus* status = nullptr) const;
    HStatus setConeAngle(double angle);

protected:
    bool accepts(const HObject& object) const override;
};

class HFnCamera : public HFnDagNode
{
public:
    enum FilmFit : int
    {
        kFillFilmFit = 0,
        kHorizontalFilmFit = 1,
        kVerticalFilmFit = 2,
        kOverscanFilmFit = 3,
        kInvalidFilmFit = 4,
    };

    HFnCamera() = default;
    explicit HFnCamera(const HObject& object, HStatus* status = nullptr);
    explicit HFnCamera(const HDagPath& path, HStatus* status = nullptr);
    // Makes the shape with a transform of its own under parent (a null object: at the top), attaches
    // to the shape and returns it.
    HObject create(const HObject& parent = HObject(), HStatus* status = nullptr);

    // Whether the near and far planes clip ("clippingPlanes").
    bool isClippingPlanes(HStatus* status = nullptr) const;
    HStatus setClippingPlanes(bool on);
    double nearClippingPlane(HStatus* status = nullptr) const;
    HStatus setNearClippingPlane(double value);
    double farClippingPlane(HStatus* status = nullptr) const;
    HStatus setFarClippingPlane(double value);
    double focalLength(HStatus* status = nullptr) const;
    HStatus setFocalLength(double value);
    double lensSqueezeRatio(HStatus* status = nullptr) const;
    HStatus setLensSqueezeRatio(double value);
    FilmFit filmFit(HStatus* status = nullptr) const;
    HStatus setFilmFit(FilmFit fit);
    double horizontalFilmAperture(HStatus* status = nullptr) const;
    HStatus setHorizontalFilmAperture(double value);
    double verticalFilmAperture(HStatus* status = nullptr) const;
    HStatus setVerticalFilmAperture(double value);
    bool isOrtho(HStatus* status = nullptr) const;
    HStatus setIsOrtho(bool orthographic);
    double focusDistance(HStatus* status = nullptr) const;
    HStatus setFocusDistance(double value);
    HVector upDirection(HSpace::Space space = HSpace::kObject, HStatus* status = nullptr) const;

protected:
    bool accepts(const HObject& object) const override;
};

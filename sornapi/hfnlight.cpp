/*
 * Gives lights and cameras typed access to values that live on the shape node as named plugs. A
 * function set is attached by a constructor or by create(), with accepts() deciding which node
 * kinds it serves. From then on each getter and setter turns its call into one plug read or write
 * through the inherited helpers. No value is cached here, so a getter reads the plug anew each
 * time. The exception is upDirection(), which computes its answer from the attached path and reads
 * no plug.
 */
#include "sornapi/hfnlight.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

namespace
{
// True when the object's node has at least one of the listed function types. An object with no
// node in the scene is refused, whatever the list holds.
bool nodeHas(const HObject& object, std::initializer_list<HFn::Type> kinds)
{
    const HSceneNode* n = HHost::instance().scene().node(object);
    if (!n) return false;
    for (HFn::Type kind : kinds)
        if (n->hasFn(kind)) return true;
    return false;
}
} // namespace

// Writes the two constructors and accepts() for one class, so the classes differ only in their
// list of kinds. The kinds are variadic because a class may serve several. The list becomes the
// braced initializer handed to nodeHas().
#define SORN_SHAPE_FUNCTION_SET(Class, ...)                                                                  \
    Class::Class(const HObject& object, HStatus* status)                                                     \
    {                                                                                                        \
        attachObject(object, status);                                                                        \
    }                                                                                                        \
    Class::Class(const HDagPath& path, HStatus* status)                                                      \
    {                                                                                                        \
        attachPath(path, status, true);                                                                      \
    }                                                                                                        \
    bool Class::accepts(const HObject& object) const                                                         \
    {                                                                                                        \
        return nodeHas(object, {__VA_ARGS__});                                                               \
    }

// The point light set names area and volume lights as well, so it attaches to those too, while the
// directional, spot and camera sets each name a single kind.
SORN_SHAPE_FUNCTION_SET(HFnLight, HFn::kLight)
SORN_SHAPE_FUNCTION_SET(HFnPointLight, HFn::kPointLight, HFn::kAreaLight, HFn::kVolumeLight)
SORN_SHAPE_FUNCTION_SET(HFnDirectionalLight, HFn::kDirectionalLight)
SORN_SHAPE_FUNCTION_SET(HFnSpotLight, HFn::kSpotLight)
SORN_SHAPE_FUNCTION_SET(HFnCamera, HFn::kCamera)

#undef SORN_SHAPE_FUNCTION_SET

HObject HFnPointLight::create(const HObject& parent, HStatus* status)
{
    // The kind passed here must be one that accepts() of the same class lists, since the set is
    // attached to the new shape afterwards.
    return createKind(HFn::kPointLight, parent, status, true);
}

HObject HFnDirectionalLight::create(const HObject& parent, HStatus* status)
{
    return createKind(HFn::kDirectionalLight, parent, status, true);
}

HObject HFnSpotLight::create(const HObject& parent, HStatus* status)
{
    return createKind(HFn::kSpotLight, parent, status, true);
}

HObject HFnCamera::create(const HObject& parent, HStatus* status)
{
    return createKind(HFn::kCamera, parent, status, true);
}

HColor HFnLight::color(HStatus* status) const
{
    return readColor("color", status);
}

HStatus HFnLight::setColor(const HColor& color)
{
    return writeColor("color", color);
}

float HFnLight::intensity(HStatus* status) const
{
    // The plug is read as a double and narrowed, so a stored 0.1 comes back as the nearest float.
    return static_cast<float>(number("intensity", status));
}

HStatus HFnLight::setIntensity(float intensity)
{
    return setNumber("intensity", intensity);
}

double HFnSpotLight::coneAngle(HStatus* status) const
{
    return number("coneAngle", status);
}

HStatus HFnSpotLight::setConeAngle(double angle)
{
    return setNumber("coneAngle", angle);
}

bool HFnCamera::isClippingPlanes(HStatus* status) const
{
    // A value other than zero counts as on. The setter writes exactly 1.0 or 0.0.
    return number("clippingPlanes", status) != 0.0;
}

HStatus HFnCamera::setClippingPlanes(bool on)
{
    return setNumber("clippingPlanes", on ? 1.0 : 0.0);
}

double HFnCamera::nearClippingPlane(HStatus* status) const
{
    return number("nearClipPlane", status);
}

HStatus HFnCamera::setNearClippingPlane(double value)
{
    return setNumber("nearClipPlane", value);
}

double HFnCamera::farClippingPlane(HStatus* status) const
{
    return number("farClipPlane", status);
}

HStatus HFnCamera::setFarClippingPlane(double value)
{
    // Written as given, without comparing it with the near plane. The two planes are separate
    // plugs and can be set in either order.
    return setNumber("farClipPlane", value);
}

double HFnCamera::focalLength(HStatus* status) const
{
    return number("focalLength", status);
}

HStatus HFnCamera::setFocalLength(double value)
{
    return setNumber("focalLength", value);
}

double HFnCamera::lensSqueezeRatio(HStatus* status) const
{
    return number("lensSqueezeRatio", status);
}

HStatus HFnCamera::setLensSqueezeRatio(double value)
{
    return setNumber("lensSqueezeRatio", value);
}

HFnCamera::FilmFit HFnCamera::filmFit(HStatus* status) const
{
    // The code is stored as a number and cut to an integer before the cast, so 2.0 reads as
    // kVerticalFilmFit.
    return static_cast<FilmFit>(static_cast<int>(number("filmFit", status)));
}

HStatus HFnCamera::setFilmFit(FilmFit fit)
{
    // Only codes 0 to 3 are written. kInvalidFilmFit (4) is refused and the plug keeps its old
    // value.
    if (fit < kFillFilmFit || fit > kOverscanFilmFit) return HStatus::kInvalidParameter;
    return setNumber("filmFit", fit);
}

double HFnCamera::horizontalFilmAperture(HStatus* status) const
{
    return number("horizontalFilmAperture", status);
}

HStatus HFnCamera::setHorizontalFilmAperture(double value)
{
    return setNumber("horizontalFilmAperture", value);
}

double HFnCamera::verticalFilmAperture(HStatus* status) const
{
    return number("verticalFilmAperture", status);
}

HStatus HFnCamera::setVerticalFilmAperture(double value)
{
    return setNumber("verticalFilmAperture", value);
}

bool HFnCamera::isOrtho(HStatus* status) const
{
    return number("orthographic", status) != 0.0;
}

HStatus HFnCamera::setIsOrtho(bool orthographic)
{
    // The bool converts to 1.0 or 0.0, which isOrtho() tests against zero.
    return setNumber("orthographic", orthographic);
}

double HFnCamera::focusDistance(HStatus* status) const
{
    return number("focusDistance", status);
}

HStatus HFnCamera::setFocusDistance(double value)
{
    return setNumber("focusDistance", value);
}

HVector HFnCamera::upDirection(HSpace::Space space, HStatus* status) const
{
    // Needs an attached set and a space within the enum range from kTransform to kWorld. On
    // failure the status says so, but the caller still gets (0, 1, 0).
    const bool ok = attached() && space >= HSpace::kTransform && space <= HSpace::kWorld;
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
    const HVector up(0.0, 1.0, 0.0);
    // Row vector times matrix, so the result follows the matrix's second row. normal() removes the
    // scale: with a y scale of 3, (0, 3, 0) becomes (0, 1, 0).
    return ok && space == HSpace::kWorld ? (up * mPath.inclusiveMatrix()).normal() : up;
}

// The 3DS writer's keyframe motion: one key per frame at 30 frames per second, sampled from the
// curves of the node's current take (or its default values), with computed targets and camera roll.
#include "formats3d/yryxwriter3ds.h"
#include "formats3d/yryxbaking.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxwrittennumbers.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxcolor.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace ryxsdk_600
{

namespace
{

// A channel sampled frame by frame: a curve of the scene evaluated with its hint, or the constant a
// one-key curve would hold.
struct Channel3ds
{
    // Borrowed from the scene or from a caller's own copy, never released here, so the curve must
    // outlive the last call of At.
    YFCurve* curve = nullptr;
    double value = 0;
    // Evaluate receives this by address on each call, so it carries over from one frame to the
    // next. Each channel keeps its own, and At therefore changes the channel it is called on.
    int hint = 0;

    // k counts from the start of the track, not of the scene: FirstFrame() is added before the
    // time is taken, so key 0 is the value at the first written frame. Without a curve each k
    // gives the same value.
    double At(int64_t k)
    {
        return curve ? curve->Evaluate(YRyxWriter3DS::Frame30(k + YRyxWriter3DS::FirstFrame()), &hint) : value;
    }
};

// A curve without keys counts as no curve, so the fallback applies whenever there is nothing to
// evaluate. The test is made per channel: a node with keys on X alone takes X from its curve and Y
// and Z from its defaults.
Channel3ds MakeChannel3ds(YFCurve* curve, double fallback, bool animated)
{
    Channel3ds channel;
    if (animated && curve && curve->KeyGetCount() > 0)
        channel.curve = curve;
    else
        channel.value = fallback;
    return channel;
}

void KeyHeader3ds(keyheader3ds& key, int64_t k)
{
    // The reset comes first so that whatever the key held before is cleared; only the frame and
    // the flags differ from a default header afterwards.
    key = keyheader3ds();
    key.frame = uint32_t(k);
    key.splineFlags = 7;
}

// keys and values must both hold at least count entries, and c must point at three channels: the
// loop writes through raw pointers and checks nothing. The converters below compare the record's
// sizes with their counts before they call in here.
void Create3DSTransDataFromTCB(keyheader3ds* keys, point3ds* values, Channel3ds* c, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        KeyHeader3ds(keys[k], k);
        const double x = c[0].At(k), y = c[1].At(k), z = c[2].At(k);
        // Turns the scene's axes into the file's, where the third axis is up: (1, 2, 3) is written
        // as (1, -3, 2). Rotation axes and computed targets go through the same mapping, and all
        // of them have to change together.
        values[k] = {float(x), float(-z), float(y)};
    }
}

void Create3DSScaleDataFromTCB(keyheader3ds* keys, point3ds* values, Channel3ds* c, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        KeyHeader3ds(keys[k], k);
        const double x = c[0].At(k), y = c[1].At(k), z = c[2].At(k);
        // Only a scale that vanishes on all three axes is replaced by 1. A flattened one such as
        // (0, 1, 1) is written as it is.
        if (std::fabs(x) < 1e-5 && std::fabs(y) < 1e-5 && std::fabs(z) < 1e-5)
            values[k] = {1, 1, 1};
        else
            values[k] = {float(x), float(z), float(y)};
    }
}

void Create3DSColorDataFromTCB(keyheader3ds* keys, fcolor3ds* values, Channel3ds* c, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        KeyHeader3ds(keys[k], k);
        values[k] = {float(c[0].At(k)), float(c[1].At(k)), float(c[2].At(k))};
    }
}

void Create3DSScalarDataFromTCB(keyheader3ds* keys, float* values, Channel3ds& c, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        KeyHeader3ds(keys[k], k);
        values[k] = float(c.At(k));
    }
}

// Each key the rotation from the previous key's, as an angle (radians) about an axis.
void Create3DSRotDataFromTCB(keyheader3ds* keys, kfrotkey3ds* values, Channel3ds* c, uint32_t count)
{
    // Starting from the identity makes key 0 the full rotation at the first frame; each later key
    // is relative to the one before it. A reader has to accumulate the keys in order, so none can
    // be dropped or reordered.
    double previous[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t k = 0; k < count; ++k)
    {
        KeyHeader3ds(keys[k], k);
        double m[16];
        // The step is taken between matrices and not between Euler angles, so a whole turn made
        // between two frames leaves no trace: 0 followed by 360 degrees is written as a key
        // without rotation.
        YRyxWriter3DS::EulerMatrix(m, c[0].At(k), c[1].At(k), c[2].At(k));
        double inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        YmAi(inverse, previous);
        double d[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The step that leads from the previous frame to this one: this frame's matrix multiplied
        // by the inverse of the last one.
        YmAA(d, m, inverse);
        double q[4];
        YmRtoQ(q, d);
        // The first three numbers of the quaternion are the axis scaled by the sine of the half
        // angle, so they are brought to length 1. With no rotation the length is 0 and the
        // division would give NaN, hence the separate branch.
        const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (length != 0)
            q[0] /= length, q[1] /= length, q[2] /= length;
        else
            q[0] = q[1] = q[2] = 0;
        // Rounding can leave the fourth number slightly outside -1 to 1, where acos returns NaN,
        // and that would go straight into the key.
        const double w = std::max(-1.0, std::min(1.0, q[3]));
        kfrotkey3ds key;
        // The fourth number is the cosine of half the angle: 0.7071 gives an acos of 0.7854 and a
        // key of about -1.5708, a quarter turn with its sign reversed.
        key.angle = float(-2 * std::acos(w));
        key.x = float(q[0]);
        key.y = float(-q[2]);
        key.z = float(q[1]);
        // An axis of length 1 has at least one component well above 1e-5, so this is reached only
        // when the axis was zeroed above. Such a key gets angle 0 about (-1, 0, 0), so that it
        // still names a proper axis.
        if (std::fabs(key.x) < 1e-5 && std::fabs(key.y) < 1e-5 && std::fabs(key.z) < 1e-5 && std::fabs(key.angle) < 1e-5)
        {
            key.angle = 0;
            key.x = -1;
        }
        values[k] = key;
        // The full-precision matrix is kept, not the rotation as rounded to floats in the key, so
        // the rounding of one key does not enter the computation of the next.
        std::memcpy(previous, m, sizeof previous);
    }
}

// Decides how a node is named as a parent: ParentName and TargetParentName write these kinds by
// their own name and put "$$$DUMMY." before the rest, including nodes without an attribute.
bool IsRecordNode3ds(const YRyxNode* node)
{
    const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
    if (!attribute) return false;
    switch (attribute->GetAttributeType())
    {
    case YRyxNodeAttribute::eMesh:
    case YRyxNodeAttribute::eNurbs:
    case YRyxNodeAttribute::ePatch:
    case YRyxNodeAttribute::eLight:
    case YRyxNodeAttribute::eCamera:
        return true;
    default:
        return false;
    }
}

// The node's translation, rotation and scaling curves of its current take, each with its default;
// a null output is skipped.
void TransformChannels3ds(YRyxNode* node, bool animated, Channel3ds* ct, Channel3ds* cr, Channel3ds* cs)
{
    YRyxVector4 defaults[3];
    DefaultTransform(node, defaults[0], defaults[1], defaults[2]);
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    // Entries stay null when the node has no take or animation is off, and MakeChannel3ds then
    // falls back to the defaults.
    YFCurve* curves[9] = {};
    if (take && animated)
        curves[0] = take->GetTranslationX(), curves[1] = take->GetTranslationY(), curves[2] = take->GetTranslationZ(),
        curves[3] = take->GetEulerRotationX(), curves[4] = take->GetEulerRotationY(),
        curves[5] = take->GetEulerRotationZ(), curves[6] = take->GetScaleX(), curves[7] = take->GetScaleY(),
        curves[8] = take->GetScaleZ();
    Channel3ds* out[3] = {ct, cr, cs};
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; out[kind] && i < 3; ++i)
            out[kind][i] = MakeChannel3ds(curves[3 * kind + i], defaults[kind].mData[i], animated);
}

// A light's colour curves, with its default colour.
void ColorChannels3ds(YRyxNode* node, bool animated, Channel3ds* cc)
{
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YRyxColor color;
    // For a node without a light the colour keeps what its constructor gave it, and that becomes
    // the fallback of all three channels.
    if (YRyxLight* light = node->GetLight()) light->GetDefaultColor(color);
    cc[0] = MakeChannel3ds(take ? take->GetColorR() : nullptr, color.mRed, animated);
    cc[1] = MakeChannel3ds(take ? take->GetColorG() : nullptr, color.mGreen, animated);
    cc[2] = MakeChannel3ds(take ? take->GetColorB() : nullptr, color.mBlue, animated);
}

// The point at offset in the frame of translation t and Euler angles r.
void PlacePoint3ds(const double* t, const double* r, const double* offset, double* out)
{
    double m[16];
    YRyxWriter3DS::EulerMatrix(m, r[0], r[1], r[2]);
    for (int c = 0; c < 3; ++c)
        out[c] = t[c] + offset[0] * m[c] + offset[1] * m[4 + c] + offset[2] * m[8 + c];
}

// The frames of the node's hide track: a 3DS node stands shown from frame 0 and each key turns it
// hidden or shown again. Hidden where its visibility is at most 1e-5, as the host takes it, or
// throughout when the node is not shown at all.
std::vector<uint32_t> HideFrames3ds(YRyxNode* node, bool animated, uint32_t count)
{
    std::vector<uint32_t> frames;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    Channel3ds shown = MakeChannel3ds(take ? take->GetVisibility() : nullptr, node->GetDefaultVisibility(), animated);
    // The track holds changes and not states, so the walk starts from the shown state that the
    // file assumes. A node hidden at frame 0 therefore gets a key at 0, and one that is shown
    // throughout gets no keys.
    bool hidden = false;
    for (uint32_t k = 0; k < count; ++k)
    {
        const bool now = !node->GetVisibility() || shown.At(k) <= 1e-5;
        // For a visibility of 1 in frames 0 to 4, 0 in 5 to 9 and 1 from 10 on, the result is {5,
        // 10}. A node that is not shown at all gives {0}, whatever its curve says.
        if (now != hidden) frames.push_back(k);
        hidden = now;
    }
    return frames;
}

} // namespace

uint32_t YRyxWriter3DS::KeyCount(YRyxNode* node, bool always) const
{
    // One key holds the resting pose. With always set, the take is measured even though animation
    // is off.
    if (!m_animationOn && !always) return 1;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YTime start(0), stop(0);
    if (!take || !take->GetAnimationInterval(start, stop)) return 1;
    // m_framesTo can only lengthen the track, never cut keys off. The start of the interval is not
    // used: frames count from FirstFrame() even if the node's first key comes later.
    if (m_framesTo > stop) stop = m_framesTo;
    // up to the frame that holds the last key: one off the frames would end a frame early
    const int64_t last = FrameOf30(stop, true) - FirstFrame();
    if (last < 0) return 1;
    // Both end frames count, so a last frame 30 above the first gives 31 keys. Clamping before
    // adding 1 keeps the result within 32 bits, where a larger value would wrap round to a small
    // count.
    return uint32_t(std::min<int64_t>(last, 0xFFFFFFFELL) + 1);
}

void YRyxWriter3DS::ParentName(YRyxNode* node, char (&parent)[eParentNameLength3ds + 1], bool objectMotion) const
{
    // Left empty for a node without a parent, so the early return still hands back a valid string.
    parent[0] = 0;
    YRyxNode* up = node->GetParent();
    if (!up) return;
    const std::string name = ShortName(up);
    if (IsRecordNode3ds(up))
    {
        // The name is cut to 20 characters, while the dummy names further down go to SetName3ds at
        // full length.
        SetName3ds(parent, name.substr(0, 20).c_str());
        return;
    }
    // Only the mesh and dummy records ask for this. Lights and cameras pass false, and their
    // parent is then named by the last rule even when it is the reference root.
    if (objectMotion && IsReferenceRoot(up))
    {
        SetName3ds(parent, GetFlag(eReferenceNode) ? "$$$DUMMY.RootNod" : "");
        return;
    }
    SetName3ds(parent, ("$$$DUMMY." + name).c_str());
}

void YRyxWriter3DS::TargetParentName(YRyxNode* target, char (&parent)[eParentNameLength3ds + 1]) const
{
    const std::string name = ShortName(target);
    // Follows the same naming as ParentName, but for the target node itself, without the case for
    // the reference root.
    SetName3ds(parent, IsRecordNode3ds(target) ? name.substr(0, 20).c_str() : ("$$$DUMMY." + name).c_str());
}

objectmotion3ds* YRyxWriter3DS::ConvMeshNodeVTto3DS(YRyxNode* node)
{
    if (!node) return nullptr;
    const uint32_t n = KeyCount(node, false);
    // The hide track is worked out before the record exists because its length is needed to size
    // the record. It covers the same n frames as the other tracks.
    const std::vector<uint32_t> hide = HideFrames3ds(node, m_animationOn != 0, n);
    const uint32_t nh = uint32_t(hide.size());
    objectmotion3ds* record = nullptr;
    m_kit.InitObjectMotion3ds(&record, n, n, n, 0, nh);
    // The fill functions write through raw pointers, so a record shorter than asked for has to be
    // turned away here. It goes back to the kit that made it; on success the caller receives the
    // record and has to release it the same way.
    if (!record || !Tested() || record->position.values.size() < n || record->rotation.values.size() < n ||
        record->scale.values.size() < n || record->position.keys.size() < n || record->rotation.keys.size() < n ||
        record->scale.keys.size() < n || record->hide.keys.size() < nh)
    {
        if (record) m_kit.ReleaseObjectMotion3ds(&record);
        return nullptr;
    }
    SetName3ds(record->name, ShortName(node).c_str());
    ParentName(node, record->parent, true);
    Channel3ds ct[3], cr[3], cs[3];
    TransformChannels3ds(node, m_animationOn != 0, ct, cr, cs);
    Create3DSTransDataFromTCB(record->position.keys.data(), record->position.values.data(), ct, n);
    Create3DSRotDataFromTCB(record->rotation.keys.data(), record->rotation.values.data(), cr, n);
    Create3DSScaleDataFromTCB(record->scale.keys.data(), record->scale.values.data(), cs, n);
    for (uint32_t k = 0; k < nh; ++k)
        record->hide.keys[k].frame = hide[k];
    return record;
}

omnimotion3ds* YRyxWriter3DS::ConvOmnilightNodeVTto3DS(YRyxNode* node)
{
    if (!node) return nullptr;
    // Position and colour share one count, so both run over the node's whole interval even if only
    // one of them is keyed.
    const uint32_t n = KeyCount(node, false);
    omnimotion3ds* record = nullptr;
    m_kit.InitOmnilightMotion3ds(&record, n, n);
    if (!record || !Tested() || record->position.keys.size() < n || record->color.keys.size() < n)
    {
        if (record) m_kit.ReleaseOmnilightMotion3ds(&record);
        return nullptr;
    }
    SetName3ds(record->name, ShortName(node).c_str());
    ParentName(node, record->parent, false);
    const bool animated = m_animationOn != 0;
    Channel3ds ct[3], cc[3];
    // Null outputs leave rotation and scaling out: this record has tracks for position and colour
    // only.
    TransformChannels3ds(node, animated, ct, nullptr, nullptr);
    ColorChannels3ds(node, animated, cc);
    Create3DSTransDataFromTCB(record->position.keys.data(), record->position.values.data(), ct, n);
    Create3DSColorDataFromTCB(record->color.keys.data(), record->color.values.data(), cc, n);
    return record;
}

namespace
{

// The target node's translation channels and key count; a missing target node leaves both alone.
uint32_t TargetChannels3ds(YRyxNode* target, bool animated, bool oneKeyZRule, Channel3ds* ct)
{
    // target must not be null; both callers test it first. The count comes from the target's own
    // take, so its track can be longer or shorter than that of the light or camera aimed at it.
    YRyxTakeNode* take = target->GetCurrentTakeNode();
    YTime start(0), stop(0);
    const bool keyed = take && take->GetAnimationInterval(start, stop);
    const int64_t last = YRyxWriter3DS::FrameOf30(stop, true) - YRyxWriter3DS::FirstFrame();
    const uint32_t nt = !keyed || last < 0 ? 1 : uint32_t(std::min<int64_t>(last, 0xFFFFFFFELL) + 1);
    TransformChannels3ds(target, animated, ct, nullptr, nullptr);
    if (animated && oneKeyZRule)
    {
        YFCurve* z = take ? take->GetTranslationZ() : nullptr;
        // With the rule on, a target whose Z translation has at most one key stands at its default
        // position, and keys on its X and Y are passed over. All three channels are replaced
        // together. Spotlights ask for this, cameras do not.
        if (!z || z->KeyGetCount() <= 1) TransformChannels3ds(target, false, ct, nullptr, nullptr);
    }
    return nt;
}

} // namespace

spotmotion3ds* YRyxWriter3DS::ConvSpotlightNodeVTto3DS(YRyxNode* node)
{
    if (!node) return nullptr;
    const uint32_t n = KeyCount(node, false);
    const bool animated = m_animationOn != 0;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    Channel3ds ct[3], cr[3], cc[3];
    TransformChannels3ds(node, animated, ct, cr, nullptr);
    ColorChannels3ds(node, animated, cc);
    YRyxLight* light = node->GetLight();
    Channel3ds cone = MakeChannel3ds(take ? take->GetLightConeAngle() : nullptr,
                                     light ? light->GetDefaultConeAngle() : 45.0, animated);
    // A constant 0, which is why the roll track is made with a single key while the others get n.
    Channel3ds roll = MakeChannel3ds(nullptr, 0.0, false);

    YRyxNode* target = node->GetTarget();
    Channel3ds targetChannels[3];
    // Without a target node the point is computed from the light's own placement, so it needs one
    // key for each of the light's frames.
    const uint32_t nt = target ? TargetChannels3ds(target, animated, true, targetChannels) : n;

    spotmotion3ds* record = nullptr;
    m_kit.InitSpotlightMotion3ds(&record, n, n, n, n, 1, nt);
    if (!record || !Tested() || record->position.keys.size() < n || record->color.keys.size() < n ||
        record->hotspot.keys.size() < n || record->falloff.keys.size() < n || record->roll.keys.size() < 1 ||
        record->targetPosition.keys.size() < nt)
    {
        if (record) m_kit.ReleaseSpotlightMotion3ds(&record);
        return nullptr;
    }
    SetName3ds(record->name, ShortName(node).c_str());
    ParentName(node, record->parent, false);
    Create3DSTransDataFromTCB(record->position.keys.data(), record->position.values.data(), ct, n);
    Create3DSColorDataFromTCB(record->color.keys.data(), record->color.values.data(), cc, n);
    // The one cone angle feeds both tracks, so hotspot and falloff are equal at each frame.
    Create3DSScalarDataFromTCB(record->hotspot.keys.data(), record->hotspot.values.data(), cone, n);
    Create3DSScalarDataFromTCB(record->falloff.keys.data(), record->falloff.values.data(), cone, n);
    Create3DSScalarDataFromTCB(record->roll.keys.data(), record->roll.values.data(), roll, 1);
    if (target)
    {
        TargetParentName(target, record->targetParent);
        Create3DSTransDataFromTCB(record->targetPosition.keys.data(), record->targetPosition.values.data(),
                                  targetChannels, nt);
    }
    else
    {
        // 10 units along the spot's own -Y axis, frame by frame.
        std::memcpy(record->targetParent, record->parent, sizeof record->parent);
        const double offset[3] = {0, -10, 0};
        for (uint32_t k = 0; k < nt; ++k)
        {
            KeyHeader3ds(record->targetPosition.keys[k], k);
            const double tk[3] = {ct[0].At(k), ct[1].At(k), ct[2].At(k)};
            const double rk[3] = {cr[0].At(k), cr[1].At(k), cr[2].At(k)};
            double p[3];
            // With translation (1, 2, 3) and no rotation the point is (1, -8, 3), which the axis
            // change below writes as (1, -3, -8).
            PlacePoint3ds(tk, rk, offset, p);
            record->targetPosition.values[k] = {float(p[0]), float(-p[2]), float(p[1])};
        }
    }
    return record;
}

cameramotion3ds* YRyxWriter3DS::ConvCameraNodeVTto3DS(YRyxNode* node)
{
    if (!node) return nullptr;
    const uint32_t n = KeyCount(node, false);
    const bool animated = m_animationOn != 0;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YRyxCamera* camera = node->GetCamera();
    Channel3ds ct[3], cr[3];
    TransformChannels3ds(node, animated, ct, cr, nullptr);

    // The horizontal angle of a vertical one.
    auto horizontal = [camera](double v)
    {
        const double height = camera->GetApertureHeight();
        const double ratio = height != 0 ? camera->GetApertureWidth() / height : 1.0;
        // Half the angle is taken in radians, its tangent widened by the aperture's proportions,
        // and the result turned back into degrees. For 90 degrees, a 4 to 3 aperture and a squeeze
        // of 1 this is twice atan(1.3333), about 106.26. A height of 0 counts as a square
        // aperture.
        return 2 * std::atan(camera->GetSqueezeRatio() * ratio * std::tan(v * 0.008726646259971648)) *
               57.29577951308232;
    };
    // the file keys the horizontal angle: a horizontal aperture's keys as they are, a vertical one's
    // turned, both apertures' from their horizontal curve
    const int mode = camera ? int(camera->GetApertureMode()) : 1;
    YFCurve* fovCurve =
        take ? (mode == 0 ? take->GetCameraFieldOfViewX() : take->GetCameraFieldOfView()) : nullptr;
    Channel3ds fov;
    // The converted keys go on a copy of the scene's curve, the writer's own.
    const auto destroy = [](YFCurve* curve) { curve->Destroy(); };
    // Owns the copy to the end of the function. fov holds only a plain pointer to it, so the copy
    // must not be released before the field of view track is filled.
    std::unique_ptr<YFCurve, decltype(destroy)> converted(nullptr, destroy);
    if (animated && fovCurve && fovCurve->KeyGetCount() > 0 && camera)
        converted.reset(fovCurve->NewCopy());
    if (YFCurve* curve = converted.get())
    {
        if (mode == 2)
        {
            curve->KeyModifyBegin();
            // Rewriting the keys in place is possible only because this is the copy; on the
            // scene's own curve the angles would be changed for good, and converted again at the
            // next write.
            for (int i = 0; i < curve->KeyGetCount(); ++i)
                curve->KeySetValue(i, float(horizontal(curve->KeyGetValue(i))));
            curve->KeyModifyEnd();
        }
        fov.curve = curve;
    }
    else if (camera)
    {
        if (mode == 1)
            fov.value = camera->GetAngleOfView();
        else if (mode == 0)
            fov.value = camera->GetDefaultFieldOfViewX();
        else
            fov.value = horizontal(animated ? camera->GetDefaultFieldOfView() : camera->GetAngleOfView());
    }
    Channel3ds roll = MakeChannel3ds(take ? take->GetCameraRoll() : nullptr, camera ? camera->GetRoll() : 0.0, animated);

    YRyxNode* target = node->GetTarget();
    Channel3ds targetChannels[3];
    // The camera's target keeps its X and Y keys whatever its Z curve holds, unlike a spotlight's.
    const uint32_t nt = target ? TargetChannels3ds(target, animated, false, targetChannels) : n;

    cameramotion3ds* record = nullptr;
    m_kit.InitCameraMotion3ds(&record, n, n, n, nt);
    if (!record || !Tested() || record->position.keys.size() < n || record->fieldOfView.keys.size() < n ||
        record->roll.keys.size() < n || record->targetPosition.keys.size() < nt)
    {
        if (record) m_kit.ReleaseCameraMotion3ds(&record);
        return nullptr;
    }
    SetName3ds(record->name, ShortName(node).c_str());
    ParentName(node, record->parent, false);
    Create3DSTransDataFromTCB(record->position.keys.data(), record->position.values.data(), ct, n);
    Create3DSScalarDataFromTCB(record->fieldOfView.keys.data(), record->fieldOfView.values.data(), fov, n);
    // the file's lens is the horizontal angle: a read makes a camera of horizontal aperture of it
    if (camera && (mode != 1 || std::fabs(camera->GetDefaultFieldOfView() - record->fieldOfView.values[0]) > 1e-3))
        m_message += ("Camera " + YQuotedName(record->name) + " comes back of horizontal aperture, its FieldOfView " +
                      YRyxNumberText(std::round(double(record->fieldOfView.values[0]) * 1000) / 1000) +
                      " at frame 0: a 3DS camera holds its horizontal angle of view alone (its lens).\n")
                         .c_str();
    if (target)
    {
        TargetParentName(target, record->targetParent);
        // With a target node the roll goes out as the scene has it. Without one the loop below
        // fills the track instead, so the roll is written in only one of the two ways.
        Create3DSScalarDataFromTCB(record->roll.keys.data(), record->roll.values.data(), roll, n);
        Create3DSTransDataFromTCB(record->targetPosition.keys.data(), record->targetPosition.values.data(),
                                  targetChannels, nt);
        return record;
    }
    // 10 units along the camera's own X axis, and the roll that keeps its up direction, frame by
    // frame; the placement is evaluated once per frame for both tracks.
    std::memcpy(record->targetParent, record->parent, sizeof record->parent);
    // Without a target node nt equals n, so one loop can fill the target and roll tracks together.
    for (uint32_t k = 0; k < n; ++k)
    {
        const double tk[3] = {ct[0].At(k), ct[1].At(k), ct[2].At(k)};
        double m[16];
        EulerMatrix(m, cr[0].At(k), cr[1].At(k), cr[2].At(k));
        // The first row of the matrix is the camera's X axis. At (0, 0, 5) without rotation, P is
        // (10, 0, 5) and is written as (10, -5, 0).
        const double P[3] = {tk[0] + 10 * m[0], tk[1] + 10 * m[1], tk[2] + 10 * m[2]};
        const double Z[3] = {m[8], m[9], m[10]};
        // V = P x (0, 1, 0)
        const double V[3] = {-P[2], 0, P[0]};
        const double M[3] = {tk[0] + Z[0], tk[1] + Z[1], tk[2] + Z[2]};
        auto distance = [](const double* a, const double* b, double sign)
        {
            const double d[3] = {sign * a[0] - b[0], sign * a[1] - b[1], sign * a[2] - b[2]};
            return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        };
        const double sign = distance(V, M, 1) >= distance(V, M, -1) ? -1.0 : 1.0;
        // Keeps acos within its domain when rounding leaves the axis slightly longer than 1; a NaN
        // here would end up in the roll key.
        const double zy = std::max(-1.0, std::min(1.0, Z[1]));
        KeyHeader3ds(record->targetPosition.keys[k], k);
        record->targetPosition.values[k] = {float(P[0]), float(-P[2]), float(P[1])};
        KeyHeader3ds(record->roll.keys[k], k);
        // The camera's own roll, from its curve or its default, is added on top of the angle found
        // from the matrix and is not subject to the sign.
        record->roll.values[k] = float(sign * (90 - std::acos(zy) * 57.29564553093965) + roll.At(k));
    }
    return record;
}

namespace
{

// The channels of the take that hold a keyed curve (more than one key) other than those written,
// by their names below the take's root, as a list ("Intensity, Fog"); "" when there are none.
std::string UntrackedChannels3ds(YRyxTakeNode* take, const std::unordered_set<const YFCurve*>& written)
{
    YFCurveNode* root = take ? take->GetYFCurveNode() : nullptr;
    std::string out;
    // Starts at the root's children, so a curve held by the root itself is not looked at. Without
    // a take, or without a curve tree, the list is empty.
    for (int i = 0; root && i < root->GetCount(); ++i)
    {
        YFCurveNode* channel = root->Get(i);
        bool keyed = false;
        // the channel's tree, walked with a list of its own
        for (std::vector<YFCurveNode*> pending{channel}; !pending.empty() && !keyed;)
        {
            YFCurveNode* at = pending.back();
            pending.pop_back();
            if (!at) continue;
            // One key is a constant, which the written resting value already carries, so only two
            // keys or more count as a loss. A single unwritten curve is enough to report the whole
            // channel.
            if (YFCurve* curve = at->FCurveGet(); curve && curve->KeyGetCount() > 1 && !written.count(curve))
                keyed = true;
            for (int c = 0; c < at->GetCount(); ++c)
                pending.push_back(at->Get(c));
        }
        // Names the channel directly below the root and not the nested curve that was found, so
        // each channel appears at most once however many of its curves are keyed.
        if (keyed) out += (out.empty() ? "" : ", ") + std::string(channel->GetName());
    }
    return out;
}

} // namespace

std::string YRyxWriter3DS::UntrackedKeysText()
{
    // A take whose nodes key nothing writes no track: the keys of its materials and textures are
    // lost all the same.
    if (!GetFlag(eAnim) || !m_rootNode) return "";
    std::string text;
    std::unordered_set<const YRyxObject*> seen;
    const auto say = [&](const char* what, const YRyxObject* object, YRyxTakeNode* take,
                         const std::unordered_set<const YFCurve*>& written)
    {
        // Materials and textures can be shared by many nodes; the first visit marks the object and
        // later ones return at once, so each gets at most one line.
        if (!seen.insert(object).second) return;
        // With m_animationOn at 0 no curve is sampled at all, so the set of written curves counts
        // as empty and keyed translations, rotations and scales are reported too.
        const std::string channels = UntrackedChannels3ds(take, m_animationOn ? written : std::unordered_set<const YFCurve*>{});
        if (channels.empty()) return;
        const YString name = object->GetNameWithoutNameSpacePrefix();
        text += std::string(what) + " " + YQuotedName(name.ToChars(), name.GetLen()) +
                ": a 3DS file has no track for its keyed " + channels +
                ", which come back without their keys, as they stand at rest.\n";
    };
    WalkNodes(m_rootNode,
              [&](YRyxNode* node)
              {
                  YRyxTakeNode* take = node->GetCurrentTakeNode();
                  if (!take || node == m_rootNode || IsReferenceRoot(node)) return;
                  // Has to match what the converters above sample: a curve given a track there but
                  // missing here would be reported as lost. Getters that return null do no harm,
                  // as only curves that exist are looked up.
                  std::unordered_set<const YFCurve*> written = {
                      take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                      take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
                      take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()};
                  if (YRyxLight* light = node->GetLight())
                  {
                      // Lights that are not being exported, and infinite ones, are passed over
                      // without a message. The return ends this node's turn only.
                      if (!GetFlag(eLights) || light->GetLightType() == YRyxLight::eInfinite) return;
                      written.insert({take->GetColorR(), take->GetColorG(), take->GetColorB()});
                      // Visibility is not added for lights and cameras, whose records have no hide
                      // track, so a keyed visibility on them is reported.
                      if (light->GetLightType() == YRyxLight::eSpot) written.insert(take->GetLightConeAngle());
                      say("Light", node, take, written);
                      return;
                  }
                  if (YRyxCamera* camera = node->GetCamera())
                  {
                      if (!GetFlag(eCamera)) return;
                      // The same choice of curve as in ConvCameraNodeVTto3DS, where aperture mode
                      // 0 reads the horizontal curve; the two must stay in step.
                      written.insert({camera->GetApertureMode() == 0 ? take->GetCameraFieldOfViewX()
                                                                     : take->GetCameraFieldOfView(),
                                      take->GetCameraRoll()});
                      say("Camera", node, take, written);
                      return;
                  }
                  // meshes and dummies: their object nodes hold a hide track
                  written.insert(take->GetVisibility());
                  YRyxGeometry* geometry = node->GetGeometry();
                  if (geometry && !GetFlag(eGeometries)) return;
                  say("Node", node, take, written);
                  if (!geometry) return;
                  for (int m = 0; GetFlag(eMaterials) && m < geometry->GMC(0); ++m)
                      if (YRyxMaterial* material = geometry->GM(m, 0))
                          say("Material", material, material->GetCurrentTakeNode(), {});
                  for (int layer = 0; GetFlag(eTextureMapping) && layer < 2; ++layer)
                      for (int t = 0; t < geometry->GTC(layer); ++t)
                          if (YRyxTexture* texture = geometry->GT(t, layer))
                              say("Texture", texture, texture->GetCurrentTakeNode(), {});
              });
    return text;
}

} // namespace ryxsdk_600

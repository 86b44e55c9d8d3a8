// The import's lights (point, directional and spot, made through the host API) and cameras (made by
// the host's camera commands with their aim and up helpers, then picked up from the selection).
#include "plugin/ryxsornimport.h"

#include "formats3d/yryxbaking.h"
#include "plugin/ryxsornimportgeometry.h"
#include "plugin/ryxsornnode.h"
#include "plugin/sornutility.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "sornapi/hfnlight.h"
#include "sornapi/hglobal.h"
#include "sornapi/hselection.h"

#include <string>

using namespace ryxsdk_600;

namespace
{
// Binds a node to a helper the camera command made: its path, the helper as its shape object, its
// name, and its user properties.
void BindCameraHelper(RyxSornImport& import, RyxSornNode* node, const HObject& helper)
{
    if (!node || helper.isNull()) return;
    RyxSornNameAndBind(node, helper);
    node->SetShapeObject(&helper);
    HStatus status;
    HFnTransform transform(helper, &status);
    if (status) import.AddUserProperties(transform, node);
}

// The node bound again to its host object's path (a move under another parent changes the path).
void Rebind(RyxSornNode* node, const HObject& object)
{
    HDagPath path;
    if (node && !object.isNull() && HDagPath::getAPathTo(object, path)) node->SetDagPath(&path);
}

// A helper bound again to the object it was bound to.
void RebindHelper(RyxSornNode* node)
{
    if (node && node->GetShapeObject()) Rebind(node, *node->GetShapeObject());
}
// The names of the attribute's listed values set off those of a new one of its kind held by a node
// (its channels at their defaults), but the kept ones, as a list.
template <class Kind>
std::string OffNewValues(Kind& attribute, Kind* (*create)(YRyxSdkManager&), std::initializer_list<const char*> kept)
{
    YRyxSdkManager& manager = attribute.GetSdkManager();
    YWriterOwned<YRyxNode> fresh(manager, HeldAttribute(manager, create(manager)));
    Kind* made = fresh.Get() ? static_cast<Kind*>(fresh.Get()->GetNodeAttribute()) : nullptr;
    return made ? OffDefaultValues(attribute.GetPropertyHandler(), made->GetPropertyHandler(), kept) : "";
}

} // namespace

void RyxSornImport::CreateLightGeometry(RyxSornNode* node)
{
    YRyxLight* light = node ? node->GetLight() : nullptr;
    if (!light) return;
    const HObject parent = RyxSornHostParentOf(node);
    HStatus status;
    HObject shape;
    switch (light->GetLightType())
    {
    case YRyxLight::ePoint:
        shape = HFnPointLight().create(parent, &status);
        break;
    case YRyxLight::eInfinite:
        shape = HFnDirectionalLight().create(parent, &status);
        break;
    case YRyxLight::eSpot:
        shape = HFnSpotLight().create(parent, &status);
        break;
    default:
        return;
    }
    const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
    if (!status || shape.isNull())
    {
        DebugCheckStatus(status.error() ? status : HStatus(HStatus::kFailure), "Cannot create Light");
        return;
    }
    HFnDagNode shapeFn(shape);
    shapeFn.setName((name + "Shape").c_str());
    node->SetShapeObject(&shape);

    // from here on the node's shape object is the light's transform
    const HObject transform = shapeFn.parent(0);
    node->SetShapeObject(&transform);
    HDagPath path;
    if (HDagPath::getAPathTo(transform, path)) node->SetDagPath(&path);
    HStatus transformStatus;
    HFnTransform transformFn(transform, &transformStatus);
    if (!transformStatus) return;
    AddUserProperties(transformFn, node);
    transformFn.setName(name.c_str());
    if (const YRyxNode* target = node->GetTarget())
        NoteNotCarried("Light \"" + FileName(*node) + "\": its aim at node \"" + FileName(*target) +
                       "\" (a light here has no aim; it keeps the orientation it has).");
    // the host's light takes its type, colour, intensity and cone; its display flags and fog set off
    // a new light's are named. A fog of 0, which the export writes for the host's lights, shows no
    // fog, as the host's light does.
    const auto newLight = [](YRyxSdkManager& manager) { return manager.CreateYRyxLight(); };
    const std::string lost =
        light->GetDefaultFog() == 0.0
            ? OffNewValues<YRyxLight>(*light, newLight, {"LightType", "Color", "Intensity", "Cone angle", "Fog"})
            : OffNewValues<YRyxLight>(*light, newLight, {"LightType", "Color", "Intensity", "Cone angle"});
    if (!lost.empty())
        NoteNotCarried("Light \"" + FileName(*node) + "\": its " + lost + " (the host's light has no place for them).");
}

void RyxSornImport::CreateCameraGeometry(RyxSornNode* node)
{
    YRyxCamera* camera = node ? node->GetCamera() : nullptr;
    if (!camera) return;
    auto* target = static_cast<RyxSornNode*>(node->GetTarget());
    auto* up = static_cast<RyxSornNode*>(node->GetTargetUp());
    // 1. the fixed film values, whatever the SDK camera holds; only some are set from it below
    std::string command = "camera ";
    command += "-centerOfInterest 5 -focalLength 35 -lensSqueezeRatio 1 ";
    command += "-cameraScale 1 -horizontalFilmAperture 1.41732 -horizontalFilmOffset 0 ";
    command += "-verticalFilmAperture 0.94488 -verticalFilmOffset 0 -filmFit Horizontal ";
    command += "-overscan 1 -motionBlur 0 -shutterAngle 144 -nearClipPlane 0.01 -farClipPlane 1000 ";
    command += "-orthographic 0 -orthographicWidth 30; ";
    command += "objectMoveCommand; ";
    command += "cameraMakeNode ";
    command += target && up ? "3" : target ? "2" : "1";
    command += " \"\"";
    HStringArray ignored;
    SornRunCommand(command, ignored, true);

    // 2. camera, (up,) aim
    HSelectionList selection;
    HGlobal::getActiveSelectionList(selection);
    const unsigned items = selection.length();
    if (items == 0 || items > 3) return;

    // 3.
    HObject cameraTransform;
    if (!selection.getDependNode(0, cameraTransform)) return;
    HFnDagNode transformFn(cameraTransform);
    transformFn.setName(node->GetNameWithoutNameSpacePrefix().ToChars());
    const HObject shape = transformFn.child(0);
    HStatus status;
    HFnCamera cameraFn(shape, &status);
    if (!status) return;

    // 4.
    cameraFn.setLensSqueezeRatio(camera->GetSqueezeRatio());
    cameraFn.setClippingPlanes(true);
    cameraFn.setNearClippingPlane(camera->GetNearPlane());
    cameraFn.setFarClippingPlane(camera->GetFarPlane());
    cameraFn.setFocalLength(camera->GetFocalLength());
    if (camera->GetProjectionType() == YRyxCamera::eOrthographic) cameraFn.setIsOrtho(true);
    // the host's camera takes its lens, film, clip planes and view; the SDK camera's display,
    // magnifier and render values set off a new camera's are named
    {
        const std::string lost = OffNewValues<YRyxCamera>(
            *camera, [](YRyxSdkManager& manager) { return manager.CreateYRyxCamera(); },
            {"Roll", "FieldOfView", "FieldOfViewX", "FieldOfViewY", "OpticalCenterX", "OpticalCenterY",
             "BackgroundColor", "TurnTable", "FocalLength", "ResolutionMode", "ApertureMode", "CameraFormat",
             "AspectW", "AspectH", "PixelAspectRatio", "NearPlane", "FarPlane", "FilmWidth", "FilmHeight",
             "FilmAspectRatio", "FilmSqueezeRatio", "FilmFormatIndex", "CameraProjectionType", "FocusDistance",
             "BackgroundAlphaTreshold", "BackgroundMode", "ForegroundTransparent", "FitImage", "Crop", "Center",
             "KeepRatio"});
        if (!lost.empty())
            NoteNotCarried("Camera \"" + FileName(*node) + "\": its " + lost + " (the host's camera has no place for them).");
    }

    // 5.
    node->SetShapeObject(&shape);
    Rebind(node, HFnDagNode(shape).parent(0));

    // 6. the aim node is the last item, the up node the middle one of three
    auto item = [&selection](unsigned index) {
        HObject helper;
        return selection.getDependNode(index, helper) ? helper : HObject();
    };
    if (items > 1) BindCameraHelper(*this, target, item(items == 2 ? 1 : 2));
    if (items == 3) BindCameraHelper(*this, up, item(1));

    // 7. under the SDK parent, or the parent of its camera group
    YRyxNode* parent = node->GetParent();
    auto* group = parent && IsCameraGroupNode(parent) ? static_cast<RyxSornNode*>(parent) : nullptr;
    if (group) parent = parent->GetParent();
    auto* hostParent = static_cast<RyxSornNode*>(parent);
    if (hostParent && hostParent != GetRootNode() && hostParent->GetDagPath() &&
        hostParent->GetDagPath()->isValid())
    {
        const HObject moved = target ? transformFn.parent(0) : cameraTransform;
        HStringArray result;
        SornRunCommand("parent " + SornWord(HFnDagNode(moved).partialPathName().str()) + " " +
                           SornWord(hostParent->GetDagPath()->partialPathName().str()),
                       result, true);
        // the paths bound above went through the moved node
        Rebind(node, cameraTransform);
        if (items > 1) RebindHelper(target);
        if (items == 3) RebindHelper(up);
    }

    // the group the command made is the camera group of the file: its name, its node, and so its
    // transform, user properties and other children
    if (target && group && !group->GetDagPath()) BindCameraHelper(*this, group, HFnDagNode(cameraTransform).parent(0));

    // 8.
    HStatus userStatus;
    HFnTransform userFn(cameraTransform, &userStatus);
    if (userStatus) AddUserProperties(userFn, node);
}

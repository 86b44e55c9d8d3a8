// The scene's producer cameras: creation on hidden nodes, their defaults, the default camera's
// name and copies into a producer camera.
#include "scene/yryxglobalcamerasettings.h"

#include <cstring>

#include "foundation/yryxvector4.h"
#include "scene/yryxcamera.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// The position of each text is its EError value: 0 is eNullParameter, 1 is eUnknownCameraName. The
// constructor passes the length 2 by hand, so a new text must raise that number too.
const char* const kCameraSettingsErrors[] = {"Null parameter.", "Unknown camera name."};
const char kDefaultCameraName[] = "Producer Perspective";

// One row per producer camera, found by its EProducer value, so the rows must stay in the enum's
// order. The name does three jobs: it names the hidden node, is accepted by SetDefaultCamera and
// is the key of CopyProducerCamera.
struct ProducerDefaults
{
    const char* name;
    YRyxCamera::ECameraProjectionType projection;
    double nearPlane;
    double farPlane;
    YRyxVector4 position;
    // Top and Bottom sit on the Y axis and so take -Z as up: for a view along Y, an up vector of Y
    // would be parallel to it and fix no roll.
    YRyxVector4 up;
};

// In the order the settings keep the cameras.
const ProducerDefaults kProducers[YRyxGlobalCameraSettings::eProducerCount] = {
    {"Producer Perspective", YRyxCamera::ePerspective, 10.0, 4000.0, {0.0, 71.3, 287.5, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Producer Top", YRyxCamera::eOrthographic, 1.0, 30000.0, {0.0, 4000.0, 0.0, 1.0}, {0.0, 0.0, -1.0, 1.0}},
    {"Producer Bottom", YRyxCamera::eOrthographic, 1.0, 30000.0, {0.0, -4000.0, 0.0, 1.0}, {0.0, 0.0, -1.0, 1.0}},
    {"Producer Front", YRyxCamera::eOrthographic, 1.0, 30000.0, {0.0, 0.0, 4000.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Producer Back", YRyxCamera::eOrthographic, 1.0, 30000.0, {0.0, 0.0, -4000.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Producer Right", YRyxCamera::eOrthographic, 1.0, 30000.0, {4000.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
    {"Producer Left", YRyxCamera::eOrthographic, 1.0, 30000.0, {-4000.0, 0.0, 0.0, 1.0}, {0.0, 1.0, 0.0, 1.0}},
};
const double kProducerAngleOfView = 40.0;
} // namespace

// Works in three passes: make the cameras, make a node for each and attach, then write the
// defaults. A camera or node that could not be made leaves its slot empty, and the later steps
// skip it.
YRyxGlobalCameraSettings::YRyxGlobalCameraSettings(YRyxSdkManager& manager, YRyxScene& scene)
    : m_manager(manager), m_scene(scene), m_error(kCameraSettingsErrors, 2)
{
    YRyxCamera* cameras[eProducerCount] = {};
    for (int i = 0; i < eProducerCount; ++i)
    {
        cameras[i] = manager.CreateYRyxCamera();
        if (cameras[i]) m_cameras[i] = {cameras[i], HdlYPlug(cameras[i]->GetPropertyHandler())};
    }
    for (int i = 0; i < eProducerCount; ++i)
    {
        YRyxNode* node = manager.CreateYRyxNode(kProducers[i].name);
        m_nodes[i].Set(node);
        if (!node) continue;
        // Adds the camera's channels to the node's takes. Nobody holds the node or the camera yet.
        if (cameras[i])
        {
            // Raised for this one attach and lowered straight after, so a later attach of the same
            // camera does not see it.
            cameras[i]->m_attachUnheard = true;
            node->SetNodeAttribute(cameras[i]);
            cameras[i]->m_attachUnheard = false;
        }
        node->SetVisibility(false);
    }
    // The cameras are new: only what attaching them changed needs its reset value again.
    m_defaultCamera = kDefaultCameraName;
    m_viewingMode = eDefaultViewingMode;
    for (int i = 0; i < eProducerCount; ++i)
    {
        YRyxCamera* camera = m_cameras[i].Get();
        if (!camera) continue;
        // Comes before the producer values, which would otherwise be open to being reset again.
        if (camera->GetNode()) camera->ResetBoundProperties();
        SetProducerDefaults(*camera, i);
    }
}

YRyxGlobalCameraSettings::~YRyxGlobalCameraSettings()
{
    for (int i = 0; i < eProducerCount; ++i)
    {
        // The node takes its camera with it; a camera left without a node goes on its own. Each is
        // looked up again: a destruction calls out.
        YRyxCamera* camera = m_cameras[i].Get();
        YRyxNode* node = m_nodes[i].Get();
        // True when the node is gone or now carries another attribute: destroying the node would
        // then not reach this camera.
        if (camera && (!node || node->GetNodeAttribute() != camera)) m_manager.DestroyYRyxNodeAttribute(camera);
        // Looked up again because destroying the camera just above may have taken the node along.
        if (YRyxNode* going = m_nodes[i].Get()) m_manager.DestroyYRyxNode(going, true);
        m_nodes[i].Set(nullptr);
        m_cameras[i] = WatchedCamera();
    }
}

// Values are copied into this object's existing cameras, so pointers to them stay good. The nodes
// and the last error are not touched, and a camera missing on either side is skipped.
YRyxGlobalCameraSettings& YRyxGlobalCameraSettings::operator=(const YRyxGlobalCameraSettings& other)
{
    if (this == &other) return *this;
    m_defaultCamera = other.m_defaultCamera;
    m_viewingMode = other.m_viewingMode;
    for (int i = 0; i < eProducerCount; ++i)
    {
        YRyxCamera* camera = m_cameras[i].Get();
        const YRyxCamera* source = other.m_cameras[i].Get();
        if (camera && source) *camera = *source;
    }
    return *this;
}

void YRyxGlobalCameraSettings::RestoreDefaultSettings()
{
    m_defaultCamera = kDefaultCameraName;
    m_viewingMode = eDefaultViewingMode;
    for (int i = 0; i < eProducerCount; ++i)
    {
        YRyxCamera* camera = m_cameras[i].Get();
        if (!camera) continue;
        // Held: its writes call out, and a listener may destroy it meanwhile.
        YRyxNodeAttribute::Hold hold(camera);
        camera->Reset();
        SetProducerDefaults(*camera, i);
    }
}

// The index must lie in 0 .. eProducerCount - 1 and is not checked here; both callers pass their
// loop counter. For 1 the camera becomes orthographic, with planes at 1 and 30000, placed at (0,
// 4000, 0).
void YRyxGlobalCameraSettings::SetProducerDefaults(YRyxCamera& camera, int which)
{
    const ProducerDefaults& defaults = kProducers[which];
    camera.SetAngleOfView(kProducerAngleOfView);
    camera.SetProjectionType(defaults.projection);
    camera.SetNearPlane(defaults.nearPlane);
    camera.SetFarPlane(defaults.farPlane);
    camera.SetPosition(defaults.position);
    camera.SetUpVector(defaults.up);
}

bool YRyxGlobalCameraSettings::SetDefaultCamera(const char* name)
{
    if (!name)
    {
        m_error.SetLastErrorID(eNullParameter);
        return false;
    }
    bool accepted = std::strcmp(name, "Camera Switcher") == 0;
    // Names are compared exactly, case included: "producer top" matches no row and goes on to the
    // scene search.
    for (const ProducerDefaults& producer : kProducers)
        accepted = accepted || std::strcmp(name, producer.name) == 0;
    if (!accepted)
    {
        YRyxNode* root = m_scene.GetRootNode();
        // Without a root, just the fixed names can be accepted.
        accepted = root && root->FindChild(name, true, false);
    }
    if (!accepted)
    {
        m_error.SetLastErrorID(eUnknownCameraName);
        return false;
    }
    m_defaultCamera = name;
    return true;
}

YRyxCamera* YRyxGlobalCameraSettings::GetCameraProducer(EProducer which) const
{
    // An index outside the enum, eProducerCount included, gives null and records no error.
    return which >= 0 && which < eProducerCount ? m_cameras[which].Get() : nullptr;
}

YRyxNode* YRyxGlobalCameraSettings::GetCameraProducerNode(EProducer which) const
{
    // Node and camera are watched separately, so one can be null while the other still exists.
    return which >= 0 && which < eProducerCount ? m_nodes[which].Get() : nullptr;
}

void YRyxGlobalCameraSettings::CopyProducerCamera(const YString& name, const YRyxCamera* camera)
{
    if (name.IsEmpty() || !camera) return;
    for (int i = 0; i < eProducerCount; ++i)
    {
        if (name.Compare(kProducers[i].name) != 0) continue;
        // Copying a producer camera onto itself is skipped. The search ends at the matching name
        // even when its camera is gone, since no two rows share a name.
        if (YRyxCamera* producer = m_cameras[i].Get(); producer && producer != camera) *producer = *camera;
        return;
    }
}

} // namespace ryxsdk_600

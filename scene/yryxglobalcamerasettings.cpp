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
const char* const kCameraSettingsErrors[] = {"Null parameter.", "Unknown camera name."};
const char kDefaultCameraName[] = "Producer Perspective";

struct ProducerDefaults
{
    const char* name;
    YRyxCamera::ECameraProjectionType projection;
    double nearPlane;
    double farPlane;
    YRyxVector4 position;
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

YRyxGlobalCameraSettings::YRyxGlobalCameraSettings(YRyxSdkManager& manager, YRyxScene& scene)
    : m_manager(manager), m_scene(scene), m_error(kCameraSettingsErrors, 2)
{
    for (YRyxCamera*& camera : m_cameras)
        camera = manager.CreateYRyxCamera();
    for (int i = 0; i < eProducerCount; ++i)
    {
        YRyxNode* node = manager.CreateYRyxNode(kProducers[i].name);
        m_nodes[i] = node;
        if (!node) continue;
        // Adds the camera's channels to the node's takes. Nobody holds the node or the camera yet.
        if (m_cameras[i])
        {
            m_cameras[i]->m_attachUnheard = true;
            node->SetNodeAttribute(m_cameras[i]);
            m_cameras[i]->m_attachUnheard = false;
        }
        node->SetVisibility(false);
    }
    // The cameras are new: only what attaching them changed needs its reset value again.
    m_defaultCamera = kDefaultCameraName;
    m_viewingMode = eDefaultViewingMode;
    for (int i = 0; i < eProducerCount; ++i)
    {
        if (!m_cameras[i]) continue;
        if (m_cameras[i]->GetNode()) m_cameras[i]->ResetBoundProperties();
        SetProducerDefaults(i);
    }
}

YRyxGlobalCameraSettings::~YRyxGlobalCameraSettings()
{
    for (int i = 0; i < eProducerCount; ++i)
    {
        // The node takes its camera with it; a camera left without a node goes on its own.
        if (m_cameras[i] && (!m_nodes[i] || m_nodes[i]->GetNodeAttribute() != m_cameras[i]))
            m_manager.DestroyYRyxNodeAttribute(m_cameras[i]);
        if (m_nodes[i]) m_manager.DestroyYRyxNode(m_nodes[i], true);
        m_nodes[i] = nullptr;
        m_cameras[i] = nullptr;
    }
}

YRyxGlobalCameraSettings& YRyxGlobalCameraSettings::operator=(const YRyxGlobalCameraSettings& other)
{
    if (this == &other) return *this;
    m_defaultCamera = other.m_defaultCamera;
    m_viewingMode = other.m_viewingMode;
    for (int i = 0; i < eProducerCount; ++i)
        if (m_cameras[i] && other.m_cameras[i]) *m_cameras[i] = *other.m_cameras[i];
    return *this;
}

void YRyxGlobalCameraSettings::RestoreDefaultSettings()
{
    m_defaultCamera = kDefaultCameraName;
    m_viewingMode = eDefaultViewingMode;
    for (int i = 0; i < eProducerCount; ++i)
    {
        if (!m_cameras[i]) continue;
        m_cameras[i]->Reset();
        SetProducerDefaults(i);
    }
}

void YRyxGlobalCameraSettings::SetProducerDefaults(int which)
{
    YRyxCamera* camera = m_cameras[which];
    const ProducerDefaults& defaults = kProducers[which];
    camera->SetAngleOfView(kProducerAngleOfView);
    camera->SetProjectionType(defaults.projection);
    camera->SetNearPlane(defaults.nearPlane);
    camera->SetFarPlane(defaults.farPlane);
    camera->SetPosition(defaults.position);
    camera->SetUpVector(defaults.up);
}

bool YRyxGlobalCameraSettings::SetDefaultCamera(const char* name)
{
    if (!name)
    {
        m_error.SetLastErrorID(eNullParameter);
        return false;
    }
    bool accepted = std::strcmp(name, "Camera Switcher") == 0;
    for (const ProducerDefaults& producer : kProducers)
        accepted = accepted || std::strcmp(name, producer.name) == 0;
    if (!accepted)
    {
        YRyxNode* root = m_scene.GetRootNode();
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
    return which >= 0 && which < eProducerCount ? m_cameras[which] : nullptr;
}

YRyxNode* YRyxGlobalCameraSettings::GetCameraProducerNode(EProducer which) const
{
    return which >= 0 && which < eProducerCount ? m_nodes[which] : nullptr;
}

void YRyxGlobalCameraSettings::CopyProducerCamera(const YString& name, const YRyxCamera* camera)
{
    if (name.IsEmpty() || !camera) return;
    for (int i = 0; i < eProducerCount; ++i)
    {
        if (name.Compare(kProducers[i].name) != 0) continue;
        if (m_cameras[i] && m_cameras[i] != camera) *m_cameras[i] = *camera;
        return;
    }
}

} // namespace ryxsdk_600

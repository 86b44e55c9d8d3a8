// YRyxGlobalCameraSettings: a scene's camera state outside its hierarchy: the seven producer
// cameras, each on a hidden node of its own, the default camera's name and the viewing mode.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "objectmodel/yhandle.h"
#include "scene/yryxobjectref.h"

namespace ryxsdk_600
{

class YRyxCamera;
class YRyxNode;
class YRyxScene;
class YRyxSdkManager;

class YRyxGlobalCameraSettings
{
public:
    // Stored as the file gives it; any value is kept.
    enum EViewingMode : int32_t
    {
        eDefaultViewingMode = 0,
    };

    enum EError
    {
        eNullParameter = 0,
        eUnknownCameraName = 1,
    };

    // The producer cameras, in the order the settings keep them.
    enum EProducer
    {
        ePerspective = 0,
        eTop,
        eBottom,
        eFront,
        eBack,
        eRight,
        eLeft,
        eProducerCount
    };

    // Creates the producer cameras and their nodes (not under the scene's root), then the defaults.
    YRyxGlobalCameraSettings(YRyxSdkManager& manager, YRyxScene& scene);
    YRyxGlobalCameraSettings(const YRyxGlobalCameraSettings&) = delete;
    // The default camera's name, the viewing mode and the seven cameras by camera assignment.
    YRyxGlobalCameraSettings& operator=(const YRyxGlobalCameraSettings& other);
    // Destroys the producer nodes together with their cameras.
    ~YRyxGlobalCameraSettings();

    // The default name and viewing mode, and every producer camera reset to its viewpoint.
    void RestoreDefaultSettings();

    // Accepts a producer name, "Camera Switcher" or the name of a node below the scene's root;
    // otherwise false with error 0 (null) or 1 and the stored name unchanged.
    bool SetDefaultCamera(const char* name);
    const char* GetDefaultCamera() const { return m_defaultCamera.ToChars(); }
    void SetDefaultViewingMode(EViewingMode mode) { m_viewingMode = mode; }
    EViewingMode GetDefaultViewingMode() const { return m_viewingMode; }

    YRyxCamera* GetCameraProducer(EProducer which) const;
    YRyxNode* GetCameraProducerNode(EProducer which) const;
    // The producer camera and its node; null once destroyed, by whatever road (the manager's
    // destroy operations, a destroyed parent, a scene clear), wherever it was moved meanwhile.
    YRyxCamera* GetCameraProducerPerspective() const { return GetCameraProducer(ePerspective); }
    YRyxCamera* GetCameraProducerTop() const { return GetCameraProducer(eTop); }
    YRyxCamera* GetCameraProducerBottom() const { return GetCameraProducer(eBottom); }
    YRyxCamera* GetCameraProducerFront() const { return GetCameraProducer(eFront); }
    YRyxCamera* GetCameraProducerBack() const { return GetCameraProducer(eBack); }
    YRyxCamera* GetCameraProducerRight() const { return GetCameraProducer(eRight); }
    YRyxCamera* GetCameraProducerLeft() const { return GetCameraProducer(eLeft); }
    YRyxNode* GetCameraProducerPerspectiveNode() const { return GetCameraProducerNode(ePerspective); }
    YRyxNode* GetCameraProducerTopNode() const { return GetCameraProducerNode(eTop); }
    YRyxNode* GetCameraProducerBottomNode() const { return GetCameraProducerNode(eBottom); }
    YRyxNode* GetCameraProducerFrontNode() const { return GetCameraProducerNode(eFront); }
    YRyxNode* GetCameraProducerBackNode() const { return GetCameraProducerNode(eBack); }
    YRyxNode* GetCameraProducerRightNode() const { return GetCameraProducerNode(eRight); }
    YRyxNode* GetCameraProducerLeftNode() const { return GetCameraProducerNode(eLeft); }

    // Assigns the camera to the producer camera of that exact name ("Producer Left" ...); an
    // empty or unknown name, or a null camera, changes nothing.
    void CopyProducerCamera(const YString& name, const YRyxCamera* camera);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    // A producer camera, watched through its property object, which goes with it: nodes and
    // cameras are the manager's, and ordinary calls destroy them.
    struct WatchedCamera
    {
        YRyxCamera* camera = nullptr;
        HdlYPlug properties;
        YRyxCamera* Get() const { return properties.IsValid() ? camera : nullptr; }
    };

    // The viewpoint and lens of that producer camera.
    void SetProducerDefaults(YRyxCamera& camera, int which);

    YRyxSdkManager& m_manager;
    YRyxScene& m_scene;
    YString m_defaultCamera;
    EViewingMode m_viewingMode = eDefaultViewingMode;
    WatchedCamera m_cameras[eProducerCount];
    YRyxObjectRef<YRyxNode> m_nodes[eProducerCount];
    YError m_error;
};

} // namespace ryxsdk_600

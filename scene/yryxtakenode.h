// YRyxTakeNode: the animation of one object in one take: the take's name and the root ("Defaults")
// of a channel tree whose leaves hold the curves, with lookups of channels by name, the named
// getters of the channels the SDK's objects make, and the re-expression of the translation in a
// rotated frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YDataType;
class YFCurve;
class YFCurveNode;
class YRyxGeometry;
class YRyxTakeNodeContainer;
class YRyxUserProperty;

// The channel of a property: its name, except that "Lcl Translation", "Lcl Rotation" and "Lcl
// Scaling" live in "T", "R" and "S".
const char* YRyxTakeChannelName(const char* propertyName);

class YRyxTakeNode
{
public:
    // The take node's error ids.
    enum EError
    {
        eCurveNotFound = 0,
    };

    explicit YRyxTakeNode(const char* name);
    // The name and a deep copy of the channel tree with its curves and keys; a fresh error record.
    YRyxTakeNode(const YRyxTakeNode& source);
    YRyxTakeNode& operator=(const YRyxTakeNode&) = delete;
    // Destroys the channel tree (the containers under a container root first).
    ~YRyxTakeNode();

    // Deletes the take node, or, while AddRotationToTranslation runs on it (its curves' callbacks
    // may destroy the take's owner), when that ends. Owners destroy take nodes this way.
    void Destroy();

    void SetName(const char* name)
    {
        m_name = name ? name : "";
        s_renames.fetch_add(1, std::memory_order_relaxed);
    }
    const char* GetName() const { return m_name; }
    // How many times any take node was renamed: a container's index of its takes by name is made
    // again once this moves.
    static uint64_t Renames() { return s_renames.load(std::memory_order_relaxed); }
    // A default take whose owner left its channels unbuilt builds them here, at the first request.
    YFCurveNode* GetYFCurveNode() const { return m_deferredOwner ? BuildDeferred() : m_root; }
    // False while the tree waits for its first request.
    bool IsTreeBuilt() const { return !m_deferredOwner; }

    // Widens start and stop to the keys of the channel tree; false when it has no key.
    bool GetAnimationInterval(YTime& start, YTime& stop);

    // The curve of the channel found by searching each given name (at any depth, ignoring case)
    // below the node found by the one before; a null name is skipped. Null, with error 0, when a
    // name or the curve is missing.
    YFCurve* GetYFCurve(const char* first, const char* second, const char* third);
    // The same, the last step searching by data type.
    YFCurve* GetYFCurve(const char* first, const char* second, YDataType* type);
    // Three null names: the root's own curve.
    YFCurve* GetYFCurve(const char* first, const char* second, std::nullptr_t)
    {
        return GetYFCurve(first, second, static_cast<const char*>(nullptr));
    }
    // True when that curve exists and has a key; a missing channel sets error 0.
    bool IsChannelAnimated(const char* first, const char* second, const char* third);
    bool IsChannelAnimated(const char* first, const char* second, YDataType* type);
    bool IsChannelAnimated(const char* first, const char* second, std::nullptr_t)
    {
        return IsChannelAnimated(first, second, static_cast<const char*>(nullptr));
    }

    // The curve of one member of a user property's channel ("Lcl Translation", "Lcl Rotation" and
    // "Lcl Scaling" are "T", "R" and "S"): child number member of a channel with children, the
    // channel's own curve for member 0 of one without. Null, with error 0, otherwise.
    YFCurve* GetPropertyAnimation(YRyxUserProperty* property, unsigned member);
    // The curve of the geometry's shape channel in this take; null, with error 0 here (and the
    // geometry's own error), when there is none or the geometry is null.
    YFCurve* GetShapeChannel(YRyxGeometry* geometry, int index);

    // Re-expresses the translation channels in a frame rotated by the Euler angles (degrees, XYZ
    // in the first three components): every axis gets a cubic auto key at each key time of any
    // axis, sampling the old animation there, and the rotated default value. False, with nothing
    // changed, when a translation curve is missing.
    bool AddRotationToTranslation(const YRyxVector4& rotation);

    // --- named channels ---
    YFCurve* GetTranslationX() { return GetYFCurve("Transform", "T", "X"); }
    YFCurve* GetTranslationY() { return GetYFCurve("Transform", "T", "Y"); }
    YFCurve* GetTranslationZ() { return GetYFCurve("Transform", "T", "Z"); }
    YFCurve* GetEulerRotationX() { return GetYFCurve("Transform", "R", "X"); }
    YFCurve* GetEulerRotationY() { return GetYFCurve("Transform", "R", "Y"); }
    YFCurve* GetEulerRotationZ() { return GetYFCurve("Transform", "R", "Z"); }
    YFCurve* GetScaleX() { return GetYFCurve("Transform", "S", "X"); }
    YFCurve* GetScaleY() { return GetYFCurve("Transform", "S", "Y"); }
    YFCurve* GetScaleZ() { return GetYFCurve("Transform", "S", "Z"); }
    YFCurve* GetColorR() { return GetYFCurve(nullptr, "Color", "X"); }
    YFCurve* GetColorG() { return GetYFCurve(nullptr, "Color", "Y"); }
    YFCurve* GetColorB() { return GetYFCurve(nullptr, "Color", "Z"); }
    YFCurve* GetLightIntensity() { return GetYFCurve(nullptr, nullptr, "Intensity"); }
    YFCurve* GetLightConeAngle() { return GetYFCurve(nullptr, nullptr, "Cone angle"); }
    YFCurve* GetLightFog() { return GetYFCurve(nullptr, nullptr, "Fog"); }
    YFCurve* GetCameraFieldOfView() { return GetYFCurve(nullptr, nullptr, "FieldOfView"); }
    YFCurve* GetCameraFieldOfViewX() { return GetYFCurve(nullptr, nullptr, "FieldOfViewX"); }
    YFCurve* GetCameraFieldOfViewY() { return GetYFCurve(nullptr, nullptr, "FieldOfViewY"); }
    YFCurve* GetCameraOpticalCenterX() { return GetYFCurve(nullptr, nullptr, "OpticalCenterX"); }
    YFCurve* GetCameraOpticalCenterY() { return GetYFCurve(nullptr, nullptr, "OpticalCenterY"); }
    YFCurve* GetCameraRoll() { return GetYFCurve(nullptr, nullptr, "Roll"); }
    YFCurve* GetCameraTurnTable() { return GetYFCurve(nullptr, nullptr, "TurnTable"); }
    YFCurve* GetBackgroundColorR() { return GetYFCurve(nullptr, "BackgroundColor (Color)", "X"); }
    YFCurve* GetBackgroundColorG() { return GetYFCurve(nullptr, "BackgroundColor (Color)", "Y"); }
    YFCurve* GetBackgroundColorB() { return GetYFCurve(nullptr, "BackgroundColor (Color)", "Z"); }
    YFCurve* GetCameraIndex() { return GetYFCurve(nullptr, nullptr, "Camera Index"); }
    YFCurve* GetTextureTranslationX() { return GetYFCurve(nullptr, "Translation", "X"); }
    YFCurve* GetTextureTranslationY() { return GetYFCurve(nullptr, "Translation", "Y"); }
    YFCurve* GetTextureTranslationZ() { return GetYFCurve(nullptr, "Translation", "Z"); }
    YFCurve* GetTextureEulerRotationX() { return GetYFCurve(nullptr, "Rotation", "X"); }
    YFCurve* GetTextureEulerRotationY() { return GetYFCurve(nullptr, "Rotation", "Y"); }
    YFCurve* GetTextureEulerRotationZ() { return GetYFCurve(nullptr, "Rotation", "Z"); }
    YFCurve* GetTextureScaleX() { return GetYFCurve(nullptr, "Scaling", "X"); }
    YFCurve* GetTextureScaleY() { return GetYFCurve(nullptr, "Scaling", "Y"); }
    YFCurve* GetTextureScaleZ() { return GetYFCurve(nullptr, "Scaling", "Z"); }
    YFCurve* GetTextureAlpha() { return GetYFCurve(nullptr, nullptr, "Alpha"); }
    YFCurve* GetMaterialEmissiveColorR() { return GetYFCurve(nullptr, "Emissive", "X"); }
    YFCurve* GetMaterialEmissiveColorG() { return GetYFCurve(nullptr, "Emissive", "Y"); }
    YFCurve* GetMaterialEmissiveColorB() { return GetYFCurve(nullptr, "Emissive", "Z"); }
    YFCurve* GetMaterialAmbientColorR() { return GetYFCurve(nullptr, "Ambient", "X"); }
    YFCurve* GetMaterialAmbientColorG() { return GetYFCurve(nullptr, "Ambient", "Y"); }
    YFCurve* GetMaterialAmbientColorB() { return GetYFCurve(nullptr, "Ambient", "Z"); }
    YFCurve* GetMaterialDiffuseColorR() { return GetYFCurve(nullptr, "Diffuse", "X"); }
    YFCurve* GetMaterialDiffuseColorG() { return GetYFCurve(nullptr, "Diffuse", "Y"); }
    YFCurve* GetMaterialDiffuseColorB() { return GetYFCurve(nullptr, "Diffuse", "Z"); }
    YFCurve* GetMaterialSpecularColorR() { return GetYFCurve(nullptr, "Specular", "X"); }
    YFCurve* GetMaterialSpecularColorG() { return GetYFCurve(nullptr, "Specular", "Y"); }
    YFCurve* GetMaterialSpecularColorB() { return GetYFCurve(nullptr, "Specular", "Z"); }
    YFCurve* GetMaterialOpacity() { return GetYFCurve(nullptr, nullptr, "Opacity"); }
    YFCurve* GetMaterialReflectivity() { return GetYFCurve(nullptr, nullptr, "Reflectivity"); }
    YFCurve* GetMaterialShininess() { return GetYFCurve(nullptr, nullptr, "Shininess"); }
    // Found by data type.
    YFCurve* GetVisibility();
    YFCurve* GetOcclusion();
    YFCurve* GetIKReachTranslation();
    YFCurve* GetIKReachRotation();

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    friend class YRyxTakeNodeContainer;
    // A take without a channel tree yet: the owner builds it at the first request.
    struct Deferred
    {
    };
    YRyxTakeNode(const char* name, YRyxTakeNodeContainer* owner, Deferred);
    YFCurveNode* BuildDeferred() const;

    // The node the names lead to from the root, or null.
    YFCurveNode* FindChannel(const char* first, const char* second);
    // The channel's curve, or null and error 0.
    YFCurve* CurveOf(YFCurveNode* channel);

public:
    // Keeps the take node alive across a call-out.
    class Hold
    {
    public:
        explicit Hold(YRyxTakeNode* take) : m_take(take) { ++m_take->m_holdCount; }
        ~Hold()
        {
            if (--m_take->m_holdCount == 0 && m_take->m_destroyPending) delete m_take;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        YRyxTakeNode* m_take;
    };

private:
    static inline std::atomic<uint64_t> s_renames{0};
    YString m_name;
    YError m_error;
    YFCurveNode* m_root;
    // Set while the channel tree is not built; cleared before the owner builds it or goes.
    YRyxTakeNodeContainer* m_deferredOwner = nullptr;
    int m_holdCount = 0;
    bool m_destroyPending = false;
};

} // namespace ryxsdk_600

// YRyxCameraSwitcher: the node attribute of the scene's camera switcher node. Every take of its
// node carries a "Camera Index" channel; beside it the switcher keeps a list of camera names, which
// it never checks the index against.
#pragma once

#include <memory>
#include <vector>

#include "foundation/ystringa.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxCameraSwitcher : public YRyxNodeAttribute
{
public:
    // No names, unattached.
    explicit YRyxCameraSwitcher(YRyxSdkManager& manager) : YRyxNodeAttribute(manager) {}
    ~YRyxCameraSwitcher() override;
    // Appends copies of the other's names; the names already here stay.
    YRyxCameraSwitcher& operator=(const YRyxCameraSwitcher& other);

    // The new name's index.
    int AddCameraName(const char* name);
    // Null at or beyond the count.
    const char* GetCameraName(unsigned index) const;
    int GetCameraNameCount() const { return static_cast<int>(m_names.size()); }
    void ClearCameraNames() { m_names.clear(); }

    // The default take's "Camera Index" curve: set as a single-precision float, read truncated
    // toward zero. Unattached (or without the curve): nothing, and 0.
    void SetDefaultCameraIndex(int index);
    int GetDefaultCameraIndex() const;

    // --- attribute operations ---
    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eCameraSwitcher; }
    // "Camera Index" under the take's root, set to 1, in every take.
    void AddChannels(YRyxTakeNode* take) override;
    void RemoveChannels(YRyxTakeNode* take) override;
    // No property, no type name, no type flag.

private:
    // Grown geometrically: a file may list many names. Each name stays where it is, so a buffer
    // handed out stays valid while names are added.
    std::vector<std::unique_ptr<YString>> m_names;
};

} // namespace ryxsdk_600

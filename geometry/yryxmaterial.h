// YRyxMaterial: a surface material, animatable, referenced from the materials element of geometry
// layers.
#pragma once

#include "foundation/yerror.h"
#include "scene/yryxcontainerproperties.h"

namespace ryxsdk_600
{

class YRyxMaterialProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxMaterialProperties(YRyxTakeNodeContainer* owner);
};

class YRyxMaterial : public YRyxTakeNodeContainer
{
public:
    // Named as given (the manager prefixes it); one "Default" take.
    YRyxMaterial(YRyxSdkManager& manager, const char* name);
    YRyxMaterial(const YRyxMaterial&) = delete;
    YRyxMaterial& operator=(const YRyxMaterial&) = delete;
    ~YRyxMaterial() override;

    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eMaterial; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_properties; }
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YError m_error;
    YRyxMaterialProperties* m_properties = nullptr;
};

} // namespace ryxsdk_600

// Materials: property set, takes.
#include "geometry/yryxmaterial.h"

#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YRyxMaterialProperties, YRyxPropertyHandler)

namespace
{
const char* const kErrorTable[] = {"Take node error"};
} // namespace

YRyxMaterialProperties::YRyxMaterialProperties(YRyxTakeNodeContainer* owner) : YRyxContainerProperties(owner)
{
    YRyxSceneModel_RegisterClasses();
}

YRyxMaterial::YRyxMaterial(YRyxSdkManager& manager, const char* name)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kErrorTable, 1),
      m_properties(new YRyxMaterialProperties(this))
{
    Init();
}

YRyxMaterial::~YRyxMaterial()
{
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

void YRyxMaterial::Destruct()
{
    m_properties->Destruct();
}

int YRyxMaterial::GetClassID()
{
    YRyxSceneModel_RegisterClasses();
    return YRyxMaterialProperties::ClassId;
}

void YRyxMaterial::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxMaterial::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

} // namespace ryxsdk_600

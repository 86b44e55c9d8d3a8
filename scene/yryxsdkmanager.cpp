// The SDK manager: lists, allocators, create and destroy, lookups, and the SDK use count.
#include "scene/yryxsdkmanager.h"

#include <cstring>

#include "foundation/ybaselib.h"
#include "objectmodel/yryxobject.h"
#include "objectmodel/yryxuserproperty.h"

namespace ryxsdk_600
{

namespace
{
const char* const kErrorTable[] = {"Object not found"};

// Managers and the library's hold; a plain integer, used on the loading thread only.
int gSdkUseCount = 0;
} // namespace

YRyxSdkManager* YRyxSdkManager::CreateYRyxSdkManager()
{
    return new YRyxSdkManager();
}

YRyxSdkManager::YRyxSdkManager() : m_error(kErrorTable, int(sizeof(kErrorTable) / sizeof(kErrorTable[0])))
{
    if (gSdkUseCount == 0) YBaseLib_Init();
    ++gSdkUseCount;
}

YRyxSdkManager::~YRyxSdkManager()
{
    // The base's Clear: a derived manager's own state is already gone.
    YRyxSdkManager::Clear();
    if (gSdkUseCount > 0 && --gSdkUseCount == 0) YBaseLib_Terminate();
}

int YRyxSdkManager::GetSdkUseCount()
{
    return gSdkUseCount;
}

void YRyxSdkManager::LibraryLoadInit()
{
    YBaseLib_Init();
    ++gSdkUseCount;
}

void YRyxSdkManager::LibraryUnloadTerminate()
{
    if (gSdkUseCount <= 0) return;
    --gSdkUseCount;
    YBaseLib_Terminate();
}

YString YRyxSdkManager::PrefixName(const char* prefix, const char* name)
{
    return YRyxPrefixName(prefix, name);
}

// ---------------------------------------------------------------------------------------------
// User properties

YRyxUserProperty* YRyxSdkManager::AllocateYRyxUserProperty(const char* name, const char* typeName,
                                                           const char* label)
{
    if (!name || !label) return nullptr;
    return new YRyxUserProperty(*this, name, typeName, label);
}

YRyxUserProperty* YRyxSdkManager::AllocateYRyxUserProperty(YProperty* property)
{
    return property ? new YRyxUserProperty(*this, property) : nullptr;
}

YRyxUserProperty* YRyxSdkManager::CreateYRyxUserProperty(const char* name, const char* typeName,
                                                         const char* label)
{
    YRyxUserProperty* property = AllocateYRyxUserProperty(name, typeName, label);
    if (property) m_userProperties.Add(property);
    return property;
}

YRyxUserProperty* YRyxSdkManager::CreateYRyxUserProperty(YProperty* property)
{
    YRyxUserProperty* userProperty = AllocateYRyxUserProperty(property);
    if (userProperty) m_userProperties.Add(userProperty);
    return userProperty;
}

bool YRyxSdkManager::DestroyYRyxUserProperty(YRyxUserProperty* property)
{
    if (!m_userProperties.Remove(property))
    {
        m_error.SetLastErrorID(eObjectNotFound);
        return false;
    }
    property->Destroy();
    return true;
}

YRyxUserProperty* YRyxSdkManager::FindYRyxUserProperty(const char* name)
{
    if (!name) return nullptr;
    return m_userProperties.FindFirst([name](YRyxUserProperty* property)
                                      { return std::strcmp(property->GetName(), name) == 0; });
}

// ---------------------------------------------------------------------------------------------

void YRyxSdkManager::Clear()
{
    m_userProperties.Clear([](YRyxUserProperty* property) { property->Destroy(); });
}

} // namespace ryxsdk_600

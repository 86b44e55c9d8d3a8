// File-object event hub.
#include "objectmodel/yfileobjectevents.h"

#include <new>

namespace ryxsdk_600
{

namespace
{

YRyxObjectManager* g_manager = nullptr;
// Cleared once the hub was made, so that a destroyed hub is never made again.
bool g_mayCreate = true;

IRegister* ManagerRegister()
{
    return static_cast<IRegister*>(IQUERYFNC(YRyxObject_GetManager(), IID_IRegister, 0));
}

} // namespace

void* YRyxObjectManager::IQuery(uint32_t interfaceId, int)
{
    switch (interfaceId)
    {
    case IID_IYObject:
        return static_cast<IYObject*>(static_cast<ICallback*>(this));
    case IID_ICallback:
        return static_cast<ICallback*>(this);
    case IID_IRegister:
        return static_cast<IRegister*>(this);
    default:
        return nullptr;
    }
}

void YRyxObjectManager::Destroy(int)
{
    delete this;
}

bool YRyxObjectManager::Register(int eventKind, ICallback* object, YCallbackFnc function, int)
{
    if (eventKind != kYFileObjectEventType) return false;
    return m_listeners.Add(object, function, kYEventMaskAll) == 0;
}

bool YRyxObjectManager::Unregister(int eventKind, ICallback* object, YCallbackFnc function)
{
    if (eventKind != kYFileObjectEventType) return false;
    m_listeners.Remove(object, function);
    return true;
}

void YRyxObjectManager::GenerateEvent(IRyxObject* fileObject, int code)
{
    YFileObjectEvent event(code, fileObject);
    m_listeners.Call(static_cast<IRegister*>(this), &event);
}

IYObject* YRyxObject_GetManager()
{
    if (g_manager == nullptr && g_mayCreate)
    {
        g_manager = new (std::nothrow) YRyxObjectManager();
        g_mayCreate = false;
    }
    return g_manager != nullptr ? static_cast<IYObject*>(static_cast<ICallback*>(g_manager)) : nullptr;
}

void YRyxObject_GenerateEvent(IRyxObject* fileObject, int code)
{
    if (g_manager != nullptr) g_manager->GenerateEvent(fileObject, code);
}

void YRyxObject_Register(ICallback* listener, YCallbackFnc callback)
{
    if (IRegister* hub = ManagerRegister())
        hub->Register(kYFileObjectEventType, listener, callback, kYEventMaskAll);
}

void YRyxObject_Unregister(ICallback* listener, YCallbackFnc callback)
{
    // Unregistering never makes the hub.
    if (g_manager != nullptr)
        static_cast<IRegister*>(g_manager)->Unregister(kYFileObjectEventType, listener, callback);
}

void DestroyYRyxObjectManager()
{
    YRyxObjectManager* manager = g_manager;
    g_manager = nullptr;
    g_mayCreate = false;
    delete manager;
}

} // namespace ryxsdk_600

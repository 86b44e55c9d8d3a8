// The file-object event hub, and the listener that attaches the temporary-file manager to it.
#include "objectmodel/yfileobjectevents.h"

#include <mutex>

#include "foundation/ytemporaryfilemanager.h"

namespace ryxsdk_600
{

namespace
{

// Carries file-object events from their senders to registered listeners through one lazily made
// hub, with every free function working under one recursive lock. A static object installs two
// hooks at load; the attach hook gives a temporary-file manager its own listener, which forwards
// each event's code to that manager, and the detach hook undoes this. The hub is made at most
// once, and destroying it ends registration and delivery for good.
YRyxObjectManager* gHub = nullptr;
bool gHubMayBeMade = true;

// Readers and managers on any thread send events and the temporary-file manager registers from
// the thread that first needs it: the hub is made, changed and called under this lock. Recursive:
// a listener may register, unregister or send in turn.
std::recursive_mutex& HubLock()
{
    // Left allocated on purpose, so static destructors in other units can still take the lock at
    // exit.
    static auto* const lock = new std::recursive_mutex;
    return *lock;
}

YRyxObjectManager* Hub()
{
    if (!gHub && gHubMayBeMade)
    {
        gHub = new YRyxObjectManager;
        gHubMayBeMade = false;
    }
    return gHub;
}

// Hands the file-object events to one temporary-file manager.
class TempFileListener : public ICallback
{
public:
    explicit TempFileListener(YTemporaryFileManager* manager) : m_manager(manager) {}

    void* IQuery(uint32_t interfaceId, int) override
    {
        return interfaceId == IID_IYObject || interfaceId == IID_ICallback ? this : nullptr;
    }
    void Destroy(int) override { delete this; }

    void FileNewEvent(IRegister*, YEventBase* event)
    {
        // The type is checked before the downcast, since only a record of this type has a code
        // field. A code of 15 reaches the manager as 15.
        if (event && event->type == kYRyxObjectEventType)
            m_manager->FileNewEvent(static_cast<YRyxObjectEvent*>(event)->code);
    }

private:
    YTemporaryFileManager* m_manager;
};

const YCallbackFnc kTempFileCallback = YCallbackOf(&TempFileListener::FileNewEvent);

void AttachTempFileManager(YTemporaryFileManager* manager)
{
    auto* listener = new TempFileListener(manager);
    manager->hookData = listener;
    YRyxObject_Register(listener, kTempFileCallback);
}

// Unregistering comes before the delete: it waits for an event running on another thread and
// leaves no list entry pointing at a freed listener. With the hub already gone, only the delete
// has effect.
void DetachTempFileManager(YTemporaryFileManager* manager)
{
    auto* listener = static_cast<TempFileListener*>(manager->hookData);
    manager->hookData = nullptr;
    if (!listener) return;
    YRyxObject_Unregister(listener, kTempFileCallback);
    delete listener;
}

// Defined after kTempFileCallback, which is therefore initialised before the hooks can use it.
struct InstallAtLoad
{
    InstallAtLoad() { YTemporaryFileManager::SetEventHooks(AttachTempFileManager, DetachTempFileManager); }
} gInstallAtLoad;

} // namespace

void* YRyxObjectManager::IQuery(uint32_t interfaceId, int)
{
    // The result travels as void*, so the cast fixes which base subobject the caller gets; the two
    // bases lie at different addresses.
    if (interfaceId == IID_IYObject || interfaceId == IID_ICallback) return static_cast<ICallback*>(this);
    if (interfaceId == IID_IRegister) return static_cast<IRegister*>(this);
    return nullptr;
}

void YRyxObjectManager::Destroy(int)
{
    delete this;
}

bool YRyxObjectManager::Register(int eventType, ICallback* object, YCallbackFnc function, int)
{
    if (eventType != kYRyxObjectEventType) return true;
    m_listeners.Add(object, function, kYEventMaskAll);
    return false;
}

bool YRyxObjectManager::Unregister(int eventType, ICallback* object, YCallbackFnc function)
{
    if (eventType != kYRyxObjectEventType) return true;
    m_listeners.Remove(object, function);
    return false;
}

void YRyxObjectManager::GenerateEvent(IYObject* fileObject, int code)
{
    // The record lives on this stack, so a listener must not keep its pointer after returning.
    YRyxObjectEvent event(code, fileObject);
    m_listeners.Call(static_cast<IRegister*>(this), &event);
}

IYObject* YRyxObject_GetManager()
{
    const std::lock_guard<std::recursive_mutex> lock(HubLock());
    return static_cast<ICallback*>(Hub());
}

void YRyxObject_Register(ICallback* listener, YCallbackFnc callback)
{
    const std::lock_guard<std::recursive_mutex> lock(HubLock());
    if (YRyxObjectManager* hub = Hub())
        static_cast<IRegister*>(hub)->Register(kYRyxObjectEventType, listener, callback, kYEventMaskAll);
}

void YRyxObject_Unregister(ICallback* listener, YCallbackFnc callback)
{
    const std::lock_guard<std::recursive_mutex> lock(HubLock());
    if (gHub) static_cast<IRegister*>(gHub)->Unregister(kYRyxObjectEventType, listener, callback);
}

void YRyxObject_GenerateEvent(IYObject* fileObject, int code)
{
    const std::lock_guard<std::recursive_mutex> lock(HubLock());
    if (gHub) gHub->GenerateEvent(fileObject, code);
}

void DestroyYRyxObjectManager()
{
    const std::lock_guard<std::recursive_mutex> lock(HubLock());
    YRyxObjectManager* hub = gHub;
    // Cleared before the delete, so nested calls on this thread find no hub.
    gHub = nullptr;
    gHubMayBeMade = false;
    delete hub;
}

} // namespace ryxsdk_600

// The file-object event hub: a process-wide list of listeners told about events concerning file
// objects (event type 0x34538402, with an integer code: 15 asks for the temporary files to be
// deleted, 16 reports a failed password check). The file container sends the events; the
// temporary-file manager of the foundation library listens, attached through its event hooks,
// which this unit installs at load.
#pragma once

#include <cstdint>

#include "objectmodel/yevent.h"

namespace ryxsdk_600
{

inline constexpr int32_t kYRyxObjectEventType = 0x34538402;

// The event record the listeners receive.
class YRyxObjectEvent : public YEventBase
{
public:
    YRyxObjectEvent(int32_t eventCode, IYObject* object)
        : YEventBase(kYRyxObjectEventType), code(eventCode), fileObject(object)
    {
    }

    int32_t code;
    IYObject* fileObject; // the file object concerned, or null
};

// The hub. Interfaces 0 and 2 answer the hub, 3 its IRegister view.
class YRyxObjectManager : public ICallback, public IRegister
{
public:
    YRyxObjectManager() = default;
    ~YRyxObjectManager() override = default;

    void* IQuery(uint32_t interfaceId, int param) override;
    void Destroy(int param) override;
    // For the file-object event type: adds the listener for every event (mask 0x7FFFFFFF) and
    // returns false (0, success); any other type adds nothing and returns true (1).
    bool Register(int eventType, ICallback* object, YCallbackFnc function, int unused) override;
    // For the file-object event type: removes one entry of that listener and operation and returns
    // false (0); any other type returns true (1).
    bool Unregister(int eventType, ICallback* object, YCallbackFnc function) override;

    // Calls the listeners oldest first with an event record; stops when one marks it handled.
    void GenerateEvent(IYObject* fileObject, int code);
    int GetListenerCount() const { return m_listeners.GetCount(); }

private:
    RegisterEntryList m_listeners;
};

// The hub, made by the first call; null once it was destroyed (it is never made again).
IYObject* YRyxObject_GetManager();
// Adds or removes a listener of the file-object events; nothing when no hub can be had.
void YRyxObject_Register(ICallback* listener, YCallbackFnc callback);
void YRyxObject_Unregister(ICallback* listener, YCallbackFnc callback);
// Sends an event to the listeners; does nothing, and makes no hub, when none exists.
void YRyxObject_GenerateEvent(IYObject* fileObject, int code);
// Destroys the hub for good: later registrations and events do nothing.
void DestroyYRyxObjectManager();

} // namespace ryxsdk_600

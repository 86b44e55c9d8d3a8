// File-object events: the process-wide hub through which the file layer tells listeners about
// events concerning a file object (for example 15: delete the temporary files recorded so far;
// 16: a password check failed). The hub lives here so that lower layers can listen without
// including the file container.
#pragma once

#include <cstdint>

#include "objectmodel/yevent.h"

namespace ryxsdk_600
{

// The file container's file object; only passed through to listeners here.
class IRyxObject;

inline constexpr int32_t kYFileObjectEventType = 0x34538402;

// The record handed to file-object listeners.
class YFileObjectEvent : public YEventBase
{
public:
    YFileObjectEvent(int32_t eventCode, IRyxObject* object)
        : YEventBase(kYFileObjectEventType), code(eventCode), fileObject(object)
    {
    }

    int32_t code;
    IRyxObject* fileObject;
};

// The hub: answers interfaces 0 and 2 with itself and 3 with its IRegister side.
class YRyxObjectManager : public ICallback, public IRegister
{
public:
    YRyxObjectManager() = default;
    ~YRyxObjectManager() override = default;
    YRyxObjectManager(const YRyxObjectManager&) = delete;
    YRyxObjectManager& operator=(const YRyxObjectManager&) = delete;

    void* IQuery(uint32_t interfaceId, int param) override;
    void Destroy(int param) override;
    // Only the file-object event type is accepted: true for it, false (nothing done) for another.
    bool Register(int eventKind, ICallback* object, YCallbackFnc function, int mask) override;
    bool Unregister(int eventKind, ICallback* object, YCallbackFnc function) override;

    // Calls the listeners oldest first; a listener that marks the event handled stops the rest.
    void GenerateEvent(IRyxObject* fileObject, int code);
    int GetListenerCount() const { return m_listeners.GetCount(); }

private:
    RegisterEntryList m_listeners;
};

// The hub as its base interface, made on first use; null once it was destroyed.
IYObject* YRyxObject_GetManager();
// Sends a file-object event; does nothing (and makes no hub) when there is none.
void YRyxObject_GenerateEvent(IRyxObject* fileObject, int code);
// Adds or removes a listener of file-object events; nothing happens without a hub.
void YRyxObject_Register(ICallback* listener, YCallbackFnc callback);
void YRyxObject_Unregister(ICallback* listener, YCallbackFnc callback);
// Destroys the hub for good: registrations and events do nothing from then on.
void DestroyYRyxObjectManager();

} // namespace ryxsdk_600

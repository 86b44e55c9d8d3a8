// The interface layer under the object model (IYObject, ICallback, IRegister), event records,
// the ordered callback lists that carry events, global named events and deferred global calls.
#pragma once

#include <cstdint>

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"

namespace ryxsdk_600
{

// Interface ids asked of IQuery.
inline constexpr uint32_t IID_IYObject = 0;
inline constexpr uint32_t IID_ICallback = 2;
inline constexpr uint32_t IID_IRegister = 3;
inline constexpr uint32_t IID_YPlug = 0xDE1947F3;
inline constexpr uint32_t IID_YObject = 0x98ABD146;

// The root interface.
class IYObject
{
public:
    // The interface asked for, or null when this object does not provide it.
    virtual void* IQuery(uint32_t interfaceId, int param) = 0;
    virtual void Destroy(int param) = 0;
    virtual ~IYObject() = default;
};

// Null for a null object, else the object's IQuery.
void* IQUERYFNC(IYObject* object, uint32_t interfaceId, int param);

class IRegister;
class YEventBase;

// An object that can receive callbacks.
class ICallback : public IYObject
{
};

// A callback: a member function of a listener, stored as a member-function pointer.
using YCallbackFnc = void (ICallback::*)(IRegister* source, YEventBase* event);

// The callback form of a listener's member function.
template <class D> YCallbackFnc YCallbackOf(void (D::*function)(IRegister*, YEventBase*))
{
    return static_cast<YCallbackFnc>(function);
}

// An object that lets others register for its events.
class IRegister : public IYObject
{
public:
    virtual bool Register(int eventKind, ICallback* object, YCallbackFnc function, int mask) = 0;
    virtual bool Unregister(int eventKind, ICallback* object, YCallbackFnc function) = 0;
};

inline constexpr int32_t kYEventPlain = 512;
inline constexpr int32_t kYEventMaskAll = 0x7FFFFFFF;

// The head of every event record. Event kinds add their fields after it.
class YEventBase
{
public:
    explicit YEventBase(int32_t eventType = kYEventPlain) : type(eventType), handled(0) {}
    // Entries own their events and delete them through this base.
    virtual ~YEventBase() = default;

    int32_t type;
    // Set by a callback to keep the rest of the list from being called.
    int32_t handled;
};

// The event of a deferred global callback.
class YGlobalEvent : public YEventBase
{
public:
    YGlobalEvent(void* data, uint32_t value) : YEventBase(kYEventPlain), userData(data), userValue(value) {}

    void* userData;
    uint32_t userValue;
};

// One callback of a list. An entry added with an event owns it.
struct RegisterEntry
{
    ICallback* object;
    YCallbackFnc function;
    YEventBase* event;
    int32_t mask;
};

// Ordered callbacks, called oldest first. Entries may be added or removed, and the list destroyed,
// from inside a callback; calls over the same list may nest.
class RegisterEntryList
{
public:
    // The state of one running call, kept on that call's stack.
    struct YCallbackIteratorStackItem
    {
        YCallbackIteratorStackItem* outer;
        RegisterEntryList* list; // null once the list was destroyed during the call
        int32_t index;
        int32_t lowBound;
    };

    RegisterEntryList();
    ~RegisterEntryList();
    RegisterEntryList(const RegisterEntryList&) = delete;
    RegisterEntryList& operator=(const RegisterEntryList&) = delete;

    // 0 when added; 1 when the object or function is null, or memory is short (nothing added).
    int Add(ICallback* object, YCallbackFnc function, int mask);
    // Takes the event (heap-allocated) in every case; the entry owns it.
    int Add(ICallback* object, YCallbackFnc function, YEventBase* event);
    // Removes the newest matching entry: 0 when one was removed, 1 when none matched.
    int Remove(ICallback* object, YCallbackFnc function);
    int RemoveAll();
    // Calls the entries oldest first; stops once a callback sets the event's handled flag.
    int Call(IRegister* source, YEventBase* event);
    // Calls only the entries whose mask shares a bit with mask; does not stop on handled.
    int Call(IRegister* source, YEventBase* event, int mask);
    // Takes the entries off newest first, calling each once with its own event and freeing it.
    int CallEventOnceThenRemove();
    int GetCount() const { return m_entries.GetCount(); }

private:
    int Insert(RegisterEntry* entry);
    void FreeEntry(RegisterEntry* entry);
    int Walk(IRegister* source, YEventBase* event, bool useMask, int mask);

    YArrayTemplate<RegisterEntry*> m_entries; // newest at position 0
    YCallbackIteratorStackItem* m_running;
};

// Global named events: callback lists found by name (ignoring case).
int GlobalNamedEventAdd(const char* name);
int GlobalNamedEventCall(const char* name, IRegister* source, YEventBase* event);
int GlobalNamedEventRemove(const char* name);
int GlobalNamedEventClear();

// One registration on a named event, undone by Unregister or the destructor.
class YGlobalNamedEvent
{
public:
    YGlobalNamedEvent();
    ~YGlobalNamedEvent();
    YGlobalNamedEvent(const YGlobalNamedEvent&) = delete;
    YGlobalNamedEvent& operator=(const YGlobalNamedEvent&) = delete;

    int Register(const char* name, ICallback* object, YCallbackFnc function);
    int Unregister();

private:
    YString m_name;
    ICallback* m_object;
    YCallbackFnc m_function;
};

// Deferred global calls, run by GlobalEventCall.
using YGlobalEventFnc = void (*)(void* userData);
void GlobalEventAdd(ICallback* object, YCallbackFnc function, void* userData, uint32_t userValue);
void GlobalEventAdd(YGlobalEventFnc function, void* userData);
void GlobalEventCall();
// Frees the three global containers for good; they are not made again.
void DestroyYEventGlobals();

} // namespace ryxsdk_600

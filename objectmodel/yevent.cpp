// Callback lists, global named events and deferred global calls.
#include "objectmodel/yevent.h"

#include <new>

#include "foundation/ycharptrseta.h"

namespace ryxsdk_600
{

void* IQUERYFNC(IYObject* object, uint32_t interfaceId, int param)
{
    return object ? object->IQuery(interfaceId, param) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// RegisterEntryList

namespace
{
// A listener's ICallback may be a secondary base; the call is then valid, but the sanitizer's
// type check of member-pointer calls misreads the adjusted object address, so it is left out here.
__attribute__((no_sanitize("vptr"))) void Invoke(ICallback* object, YCallbackFnc function, IRegister* source,
                                                 YEventBase* event)
{
    (object->*function)(source, event);
}
} // namespace

RegisterEntryList::RegisterEntryList() : m_entries(16), m_running(nullptr) {}

RegisterEntryList::~RegisterEntryList()
{
    RemoveAll();
    // Every running call over this list, innermost to outermost, must stop touching it.
    for (YCallbackIteratorStackItem* item = m_running; item; item = item->outer)
        item->list = nullptr;
}

void RegisterEntryList::FreeEntry(RegisterEntry* entry)
{
    // The entry owns its event; an event that was never delivered would otherwise be lost.
    delete entry->event;
    delete entry;
}

int RegisterEntryList::Insert(RegisterEntry* entry)
{
    m_entries.InsertAt(0, entry);
    // The walk runs from high positions down: shifting its bounds up skips the new entry.
    for (YCallbackIteratorStackItem* item = m_running; item; item = item->outer)
    {
        item->index++;
        item->lowBound++;
    }
    return 0;
}

int RegisterEntryList::Add(ICallback* object, YCallbackFnc function, int mask)
{
    if (!object || !function) return 1;
    auto* entry = new (std::nothrow) RegisterEntry{object, function, nullptr, mask};
    if (!entry) return 1;
    return Insert(entry);
}

int RegisterEntryList::Add(ICallback* object, YCallbackFnc function, YEventBase* event)
{
    RegisterEntry* entry = nullptr;
    if (object && function) entry = new (std::nothrow) RegisterEntry{object, function, event, kYEventMaskAll};
    if (!entry)
    {
        delete event;
        return 1;
    }
    return Insert(entry);
}

int RegisterEntryList::Remove(ICallback* object, YCallbackFnc function)
{
    for (int pos = 0; pos < m_entries.GetCount(); pos++)
    {
        RegisterEntry* entry = m_entries[pos];
        if (entry->object != object || entry->function != function) continue;
        m_entries.RemoveAt(pos);
        for (YCallbackIteratorStackItem* item = m_running; item; item = item->outer)
        {
            if (pos < item->index) item->index--;
            if (pos < item->lowBound) item->lowBound--;
        }
        FreeEntry(entry);
        return 0;
    }
    return 1;
}

int RegisterEntryList::RemoveAll()
{
    // Detach first: freeing an event may run code that looks at this list.
    YArrayTemplate<RegisterEntry*> entries(16);
    entries = m_entries;
    m_entries.Clear();
    for (YCallbackIteratorStackItem* item = m_running; item; item = item->outer)
    {
        item->index = 0;
        item->lowBound = 0;
    }
    for (int i = 0; i < entries.GetCount(); i++)
        FreeEntry(entries[i]);
    return 0;
}

// A running call's record lives on its stack and is unlinked before the call returns, unless the
// list itself was destroyed meanwhile; the compiler cannot see that, hence the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif

int RegisterEntryList::Walk(IRegister* source, YEventBase* event, bool useMask, int mask)
{
    YCallbackIteratorStackItem item{m_running, this, m_entries.GetCount() - 1, 0};
    m_running = &item;
    while (item.list && item.index >= item.lowBound)
    {
        // Entries taken off by a once-call leave the index past the end; resume at the end.
        if (item.index >= m_entries.GetCount())
        {
            item.index = m_entries.GetCount() - 1;
            continue;
        }
        RegisterEntry* entry = m_entries[item.index];
        if (!useMask || (entry->mask & mask) != 0)
        {
            // The callback may free the entry, so read it first.
            ICallback* object = entry->object;
            YCallbackFnc function = entry->function;
            Invoke(object, function, source, event);
            if (!useMask && item.list && event && event->handled) break;
        }
        item.index--;
    }
    // When the list was destroyed during the call, it must not be touched again.
    if (item.list) m_running = item.outer;
    return 0;
}

int RegisterEntryList::Call(IRegister* source, YEventBase* event)
{
    return Walk(source, event, false, 0);
}

int RegisterEntryList::Call(IRegister* source, YEventBase* event, int mask)
{
    return Walk(source, event, true, mask);
}

int RegisterEntryList::CallEventOnceThenRemove()
{
    YCallbackIteratorStackItem item{m_running, this, m_entries.GetCount() - 1, 0};
    m_running = &item;
    while (item.list && m_entries.GetCount() > 0)
    {
        RegisterEntry* entry = m_entries.RemoveAt(0);
        Invoke(entry->object, entry->function, nullptr, entry->event);
        FreeEntry(entry);
    }
    if (item.list)
    {
        m_running = item.outer;
        // An outer call's positions no longer match the list: end it.
        if (item.outer)
        {
            item.outer->index = 0;
            item.outer->lowBound = 0;
        }
    }
    return 0;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// ---------------------------------------------------------------------------------------------
// Global containers. Each is made on first use, and never again once DestroyYEventGlobals freed it.

namespace
{

struct DeferredFunction
{
    void* userData;
    YGlobalEventFnc function;
};

YCharPtrSet* gNamedEvents = nullptr;
bool gNamedEventsMakeable = true;
RegisterEntryList* gDeferredCallbacks = nullptr;
bool gDeferredCallbacksMakeable = true;
YArrayTemplate<DeferredFunction*>* gDeferredFunctions = nullptr;
bool gDeferredFunctionsMakeable = true;

YCharPtrSet* NamedEvents()
{
    if (!gNamedEvents && gNamedEventsMakeable)
    {
        gNamedEventsMakeable = false;
        gNamedEvents = new (std::nothrow) YCharPtrSet(20);
    }
    return gNamedEvents;
}

RegisterEntryList* DeferredCallbacks()
{
    if (!gDeferredCallbacks && gDeferredCallbacksMakeable)
    {
        gDeferredCallbacksMakeable = false;
        gDeferredCallbacks = new (std::nothrow) RegisterEntryList;
    }
    return gDeferredCallbacks;
}

YArrayTemplate<DeferredFunction*>* DeferredFunctions()
{
    if (!gDeferredFunctions && gDeferredFunctionsMakeable)
    {
        gDeferredFunctionsMakeable = false;
        gDeferredFunctions = new (std::nothrow) YArrayTemplate<DeferredFunction*>(16);
    }
    return gDeferredFunctions;
}

RegisterEntryList* FindNamedList(const char* name)
{
    if (!gNamedEvents || !name) return nullptr;
    return reinterpret_cast<RegisterEntryList*>(gNamedEvents->Get(name, nullptr));
}

} // namespace

int GlobalNamedEventAdd(const char* name)
{
    YCharPtrSet* set = NamedEvents();
    if (!set || !name) return 0;
    // A second list under the same name would hide registrations from the calls: keep the first.
    if (FindNamedList(name)) return 1;
    auto* list = new (std::nothrow) RegisterEntryList;
    if (!list) return 0;
    set->Add(name, reinterpret_cast<uintptr_t>(list));
    return 1;
}

int GlobalNamedEventCall(const char* name, IRegister* source, YEventBase* event)
{
    RegisterEntryList* list = FindNamedList(name);
    if (!list) return 0;
    list->Call(source, event);
    return 1;
}

int GlobalNamedEventRemove(const char* name)
{
    RegisterEntryList* list = FindNamedList(name);
    if (!list) return 0;
    gNamedEvents->Remove(name);
    delete list;
    return 1;
}

int GlobalNamedEventClear()
{
    if (!gNamedEvents) return 0;
    // Detach the lists before destroying them: a destroyed list's callbacks may look names up.
    YArrayTemplate<RegisterEntryList*> lists(16);
    for (int i = 0; i < gNamedEvents->GetCount(); i++)
        lists.Add(reinterpret_cast<RegisterEntryList*>(gNamedEvents->GetFromIndex(i, nullptr)));
    gNamedEvents->Clear();
    for (int i = 0; i < lists.GetCount(); i++)
        delete lists[i];
    return 0;
}

YGlobalNamedEvent::YGlobalNamedEvent() : m_object(nullptr), m_function(nullptr) {}

YGlobalNamedEvent::~YGlobalNamedEvent()
{
    Unregister();
}

int YGlobalNamedEvent::Register(const char* name, ICallback* object, YCallbackFnc function)
{
    if (!NamedEvents() || !name || !object || !function) return 0;
    // The record holds one registration: a second would outlive the record and call a dead object.
    Unregister();
    RegisterEntryList* list = FindNamedList(name);
    if (!list)
    {
        GlobalNamedEventAdd(name);
        list = FindNamedList(name);
        if (!list) return 0;
    }
    if (list->Add(object, function, kYEventMaskAll) != 0) return 0;
    m_name = name;
    m_object = object;
    m_function = function;
    return 1;
}

int YGlobalNamedEvent::Unregister()
{
    if (!m_function) return 0;
    RegisterEntryList* list = FindNamedList(m_name);
    if (!list) return 0;
    list->Remove(m_object, m_function);
    if (list->GetCount() == 0)
    {
        gNamedEvents->Remove(m_name);
        delete list;
    }
    m_function = nullptr;
    return 1;
}

void GlobalEventAdd(ICallback* object, YCallbackFnc function, void* userData, uint32_t userValue)
{
    RegisterEntryList* list = DeferredCallbacks();
    if (!list) return;
    auto* event = new (std::nothrow) YGlobalEvent(userData, userValue);
    if (event) list->Add(object, function, event);
}

void GlobalEventAdd(YGlobalEventFnc function, void* userData)
{
    YArrayTemplate<DeferredFunction*>* functions = DeferredFunctions();
    if (!functions || !function) return;
    auto* record = new (std::nothrow) DeferredFunction{userData, function};
    if (record) functions->Add(record);
}

void GlobalEventCall()
{
    RegisterEntryList* list = DeferredCallbacks();
    if (!list) return;
    if (list->GetCount() > 0) list->CallEventOnceThenRemove();
    // Functions added by these functions run in the same loop.
    while (gDeferredFunctions && gDeferredFunctions->GetCount() > 0)
    {
        DeferredFunction* record = gDeferredFunctions->RemoveLast();
        YGlobalEventFnc function = record->function;
        void* userData = record->userData;
        delete record;
        function(userData);
    }
}

void DestroyYEventGlobals()
{
    // Each container is unhooked before it is freed, so code run by the freeing finds it gone.
    RegisterEntryList* callbacks = gDeferredCallbacks;
    gDeferredCallbacks = nullptr;
    gDeferredCallbacksMakeable = false;
    delete callbacks;

    GlobalNamedEventClear();
    YCharPtrSet* names = gNamedEvents;
    gNamedEvents = nullptr;
    gNamedEventsMakeable = false;
    delete names;

    YArrayTemplate<DeferredFunction*>* functions = gDeferredFunctions;
    gDeferredFunctions = nullptr;
    gDeferredFunctionsMakeable = false;
    if (functions)
    {
        for (int i = 0; i < functions->GetCount(); i++)
            delete (*functions)[i];
        delete functions;
    }
}

} // namespace ryxsdk_600

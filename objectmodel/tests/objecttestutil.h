// Test objects that log what they are told: the object's own state notifications and object-set
// notifications, an entity that logs the entity events of its members, a list that logs (and may
// refuse) its list events, and a callback that logs object-tree events.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime exports it; not every compiler ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "foundation/ymemory.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600::test
{

using Log = std::vector<std::string>;

// The name of a handle's object, "-" for a null or stale handle.
std::string NameOf(const HdlYObject& h);
std::string NameOf(YPlug* plug);
std::string TextOf(const void* text);

// Logs state notifications as "name:A<action>(<data1>,<data2>)" and object-set notifications as
// "name:set<type>(<object>)"; can refuse chosen state actions and record evaluation-state hooks.
class TObject : public YObject
{
public:
    explicit TObject(const char* name = nullptr, Log* log = nullptr) : m_log(log)
    {
        if (name) SetObjectName(name);
    }

    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override
    {
        if (plug == this) Add("A" + std::to_string(action) + "(" + TextOf(data1) + "," + TextOf(data2) + ")");
        if (plug == this && onState) onState(action);
        int answer = YObject::PlugStateNotify(callstack, action, plug, data1, data2, value);
        return refuse.count(action) ? 0 : answer;
    }
    bool ObjectSetNotify(yEntityEventType type, const HdlYObject& object, const HdlYObject&,
                         const char*) override
    {
        if (logSets) Add("set" + std::to_string(int(type)) + "(" + NameOf(object) + ")");
        return false;
    }
    bool EvaluationStateInit(YEvaluationState* state, YEvaluationState* from) override
    {
        stateHooks.push_back("init(" + StateName(state) + "," + StateName(from) + ")");
        return true;
    }
    bool EvaluationStateFree(YEvaluationState* state) override
    {
        stateHooks.push_back("free(" + StateName(state) + ")");
        return true;
    }
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* other,
                   yConnectionType type, YPlug* third) override
    {
        if (onPlugNotify) onPlugNotify(action, plug, other);
        return YObject::PlugNotify(callstack, action, plug, index, other, type, third);
    }

    std::set<int> refuse;
    bool logSets = false;
    std::vector<std::string> stateHooks;
    std::function<void(yPlugAction, YPlug*, YPlug*)> onPlugNotify;
    // Called on each state notification of the object itself, before it is answered.
    std::function<void(yPlugAction)> onState;

private:
    std::string StateName(YEvaluationState* state)
    {
        if (!state) return "null";
        for (int i = 0; i < GetStateCount(); i++)
            if (GetEvaluationState(i) == state) return std::to_string(i);
        return "new";
    }
    void Add(const std::string& text)
    {
        if (m_log) m_log->push_back(std::string(GetObjectName()) + ":" + text);
    }

    Log* m_log;
};

// A class of its own, for class-filtered walks.
class TOther : public TObject
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    using TObject::TObject;
};

// Objects whose prefix is relative to their first destination of the same class.
class TPrefixed : public TObject
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    using TObject::TObject;
    int GetPrefixClassId() override { return ClassId; }
};

// An entity: logs "E<type>(<object>,<other>,<text>,<index>)" and, when asked, the connection
// notifications of its members as "P<action>(<plug>)".
class TEntity : public TObject, public IObjectEntity
{
public:
    explicit TEntity(const char* name, Log* log) : TObject(name, log), m_entityLog(log) {}

    IObjectEntity* GetEntityInterface() override { return this; }

    bool EntityNotify(const HdlYObject& object, yEntityEventType type, const HdlYObject& other,
                      const char* text, int index) override
    {
        m_entityLog->push_back("E" + std::to_string(int(type)) + "(" + NameOf(object) + "," + NameOf(other) +
                               "," + (text ? text : "null") + "," + std::to_string(index) + ")");
        return true;
    }
    int EntityPlugNotify(YPlugCallstack*, yPlugAction action, YPlug* plug, int, YPlug*, yConnectionType,
                         YPlug*) override
    {
        if (logPlug) m_entityLog->push_back("P" + std::to_string(action) + "(" + NameOf(plug) + ")");
        return refusePlug.count(action) ? 0 : 1;
    }
    int EntityPlugDataNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override { return 1; }
    int EntityPlugStateNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override { return 1; }
    bool SetFocus(const HdlYObject& focus) override
    {
        m_focus = focus;
        return true;
    }
    HdlYObject GetFocus() const override { return m_focus; }

    // Takes the object as a member the way an entity does: connects it, then sets its entity.
    void Take(YObject* object)
    {
        ConnectSrc(object);
        object->EntitySet(HdlYObjectTemplate<YEntity>(HdlYObject(this)));
    }

    bool logPlug = false;
    std::set<int> refusePlug;

private:
    Log* m_entityLog;
    HdlYObject m_focus;
};

// A list that logs "L<event>(<object>,<index>)" and refuses the events asked.
class TList : public YObjectList
{
public:
    explicit TList(Log* log) : m_log(log) {}
    bool ListNotify(YObject* list, yObjectListEvent event, const HdlYObject& object, int index) override
    {
        m_log->push_back("L" + std::to_string(int(event)) + "(" + NameOf(object) + "," +
                         std::to_string(index) + ")");
        if (onNotify) onNotify(event);
        return !refuse.count(int(event));
    }

    std::set<int> refuse;
    std::function<void(yObjectListEvent)> onNotify;

private:
    Log* m_log;
};

// A registered callback that logs the object-tree events it receives as "T<event>(<object>,<other>)".
class TTreeListener : public ICallback
{
public:
    explicit TTreeListener(Log* log) : m_log(log) {}
    void* IQuery(uint32_t, int) override { return nullptr; }
    void Destroy(int) override {}
    void OnEvent(IRegister*, YEventBase* event)
    {
        if (event->type != kYEventObjectTree) return;
        auto* tree = static_cast<YObjectTreeEvent*>(event);
        m_log->push_back("T" + std::to_string(int(tree->event)) + "(" + NameOf(tree->object) + "," +
                         NameOf(tree->other) + ")");
    }
    YCallbackFnc Fn() { return YCallbackOf(&TTreeListener::OnEvent); }

private:
    Log* m_log;
};

void RegisterObjectTestClasses();

// Starts the memory pools and the object layer for each test and ends them after it; makes the
// double properties the tests of destruction take apart.
class PooledObjectLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YMemoryReusePool::InitAll();
        YPlug_Init();
    }
    void TearDown() override
    {
        YPlug_Terminate();
        YMemoryReusePool::DestroyAll();
    }

    static YProperty* MakeDouble(YObject* owner, const char* name)
    {
        return owner->CreatePropertyFromType(name, ePropertyDouble, nullptr, false, false, nullptr);
    }
};

// Starts the object layer for each test; objects made with Make are destroyed at the end, whatever
// the test left.
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YPlug_Init();
        RegisterObjectTestClasses();
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
        m_made.clear();
        YPlug_Terminate();
    }

    template <class T = TObject, class... Args> T* Make(Args&&... args)
    {
        T* object = new T(std::forward<Args>(args)...);
        m_made.push_back(HdlYPlug(object));
        return object;
    }

    Log log;

private:
    std::vector<HdlYPlug> m_made;
};

// The heap's bytes in use, as the address sanitizer's heap or the C library's counts them (0 under a
// heap that keeps no counts, such as valgrind's).
inline std::size_t HeapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace ryxsdk_600::test

// Test plugs that log every notification they receive, and typed classes registered for the tests.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600::test
{

// Pseudo actions for the disconnect hooks, so their order shows among the notifications.
inline constexpr int kHookDisconnectBegin = 100;
inline constexpr int kHookDisconnectEnd = 101;

// One notification as "receiver:action(plug,index,peer,type,other)", names taken when it arrives.
using NoteLog = std::vector<std::string>;

class TPlug : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit TPlug(std::string name, NoteLog* log = nullptr) : m_name(std::move(name)), m_log(log) {}

    const std::string& Name() const { return m_name; }
    static std::string NameOf(const YPlug* plug)
    {
        if (!plug) return "-";
        if (auto* t = dynamic_cast<const TPlug*>(plug)) return t->m_name;
        if (plug->IsSubPlug()) return "sub";
        return "?";
    }

    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override
    {
        Log(std::to_string(action) + "(" + NameOf(plug) + "," + std::to_string(index) + "," + NameOf(peer) +
            "," + std::to_string(type) + "," + NameOf(other) + ")");
        if (onNotify) onNotify(action, plug, index, peer);
        if (refuse.count(action)) return 0;
        return YPlug::PlugNotify(callstack, action, plug, index, peer, type, other);
    }
    int PlugStateNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                        int value) override
    {
        Log(std::to_string(action) + "(" + NameOf(plug) + ")");
        return YPlug::PlugStateNotify(callstack, action, plug, data1, data2, value);
    }
    void DisconnectBegin() override { Log(std::to_string(kHookDisconnectBegin)); }
    void DisconnectEnd() override { Log(std::to_string(kHookDisconnectEnd)); }
    // Typed sub-plugs made for this plug log under "<name>/<class>".
    YPlug* SubPlugInstanciate(YPlugFilter* filter) override
    {
        std::string suffix = "sub";
        if (auto* byClass = dynamic_cast<YClassIdFilter*>(filter))
            if (YClassDefinition* definition = YPlug_GetClassDefinition(byClass->GetFilterClassId()))
                suffix = definition->name;
        auto* sub = new TPlug(m_name + "/" + suffix, m_log);
        sub->Construct(nullptr);
        return sub;
    }

    std::set<int> refuse;                                   // actions answered with 0
    std::function<void(int, YPlug*, int, YPlug*)> onNotify; // (action, plug, index, peer)

private:
    void Log(const std::string& text)
    {
        if (m_log) m_log->push_back(m_name + ":" + text);
    }

    std::string m_name;
    NoteLog* m_log;
};

// Typed plugs: a node, a leaf derived from it, and a material beside them.
class TNode : public TPlug
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    using TPlug::TPlug;
};

class TLeaf : public TNode
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    using TNode::TNode;
};

class TMat : public TPlug
{
    YPLUG_CLASS_INFO_DECLARE()
public:
    using TPlug::TPlug;
};

// Registers the test classes (once; later calls answer the same ids).
void RegisterTestClasses();

// Starts the object layer for each test and stops it after; plugs made with Make are destroyed
// before the stop, whatever the test left.
class PlugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YPlug_Init();
        RegisterTestClasses();
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
        m_made.clear();
        YPlug_Terminate();
    }

    template <class T = TPlug> T* Make(const std::string& name, NoteLog* log = nullptr)
    {
        T* plug = new T(name, log);
        m_made.push_back(HdlYPlug(plug));
        return plug;
    }
    YPlug* MakePlain()
    {
        YPlug* plug = new YPlug;
        m_made.push_back(HdlYPlug(plug));
        return plug;
    }

    // The names of a plug's sources (or destinations) in order; "-" for a destroyed peer.
    static std::vector<std::string> Sources(const YPlug* plug)
    {
        std::vector<std::string> names;
        for (int i = 0; i < plug->GetSrcCount(); i++)
            names.push_back(TPlug::NameOf(plug->GetSrc(i)));
        return names;
    }
    static std::vector<std::string> Destinations(const YPlug* plug)
    {
        std::vector<std::string> names;
        for (int i = 0; i < plug->GetDstCount(); i++)
            names.push_back(TPlug::NameOf(plug->GetDst(i)));
        return names;
    }

    NoteLog log;

private:
    std::vector<HdlYPlug> m_made;
};

} // namespace ryxsdk_600::test

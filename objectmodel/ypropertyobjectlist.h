// Properties whose value is a list of objects: each object is one connection of the property, all
// on one side of it, restricted to a class by the property's class filter. YPropertyList and
// YPropertyObjectList_Abstract are the bases; YPropertyObjectList keeps the list in connections.
#pragma once

#include <cstdint>

#include "objectmodel/yproperty.h"

namespace ryxsdk_600
{

class YObject;

// A property whose value is a list. Answers the class queries as YProperty.
class YPropertyList : public YProperty
{
public:
    void Init(YPropertyInfo*) { OwnInfo().ModifyFlag(YPropertyInfo::eList, true); }

    virtual void GetListData(int /*index*/, void* /*value*/) {}
    virtual void SetListData(int /*index*/, void* /*value*/) {}
    virtual void ClearListData() {}
    virtual bool BeginChangeListData() { return true; }
    virtual void EndChangeListData() {}
};

// A list of objects. The modifying operations answer the plug operation they call.
class YPropertyObjectList_Abstract : public YPropertyList
{
public:
    virtual int GetCount() = 0;
    virtual YObject* GetAt(int index) = 0;
    virtual bool Add(YObject* object) = 0;
    virtual bool SetAt(int index, YObject* object) = 0;
    virtual bool RemoveAt(int index) = 0;
    virtual bool InsertAt(int index, YObject* object) = 0;
    virtual bool Remove(YObject* object) = 0;
    virtual bool Clear() = 0;
    virtual int GetUpdateID() = 0;
    virtual void IncrementUpdateID() = 0;
    virtual void SetContentSpec(int contentTag, int classId) = 0;
    virtual void GetContentSpec(int& contentTag, int& classId) = 0;
    virtual int FindIndex(YObject* object) = 0;

    YObject* operator[](int index) { return GetAt(index); }

    static bool AreEqual(YPropertyObjectList_Abstract& a, YPropertyObjectList_Abstract& b);
    // Makes the target hold the source's objects and content spec, bracketed as one change; stops
    // and answers false when the target refuses to begin the change. The two must differ.
    static bool CopyPropertyList(YPropertyObjectList_Abstract& target, YPropertyObjectList_Abstract& source);
    static void CopyContentSpec(YPropertyObjectList_Abstract& target, YPropertyObjectList_Abstract& source);
};

class YPropertyObjectList : public YPropertyObjectList_Abstract
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YPropertyObjectList();
    ~YPropertyObjectList() override;

    // A new dynamic list property of the owner, listed by it. Direction bit 1 makes the objects
    // its sources, else its destinations. The name is copied as given, not made unique.
    static YPropertyObjectList* Create(YObject* owner, const char* name, YPlug::yType filterType, int classId,
                                       int contentTag, uint32_t direction, uint32_t propertyFlags);

    void Init(YPropertyInfo*) { OwnInfo().ModifyFlag(YPropertyInfo::eList | YPropertyInfo::eObjectList, true); }

    // A list has no single value.
    void GetData(void*, int, YEvaluateInfo*, YWorldState*) override {}
    void SetData(void*, int, YEvaluateInfo*, YWorldState*) override {}
    // A source connected to or disconnected from the list itself counts as a change.
    int PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index, YPlug* peer,
                   yConnectionType type, YPlug* other) override;

    int GetCount() override;
    // Null outside the list, for a destroyed peer, and for a peer that is no object.
    YObject* GetAt(int index) override;
    bool Add(YObject* object) override;
    bool SetAt(int index, YObject* object) override;
    bool RemoveAt(int index) override;
    bool InsertAt(int index, YObject* object) override;
    bool Remove(YObject* object) override;
    bool Clear() override;
    int GetUpdateID() override { return m_updateId; }
    void IncrementUpdateID() override { m_updateId++; }
    void SetContentSpec(int contentTag, int classId) override;
    void GetContentSpec(int& contentTag, int& classId) override;
    int FindIndex(YObject* object) override;

private:
    bool UsesSources() const { return (GetFlags() & yDirectionSrc) != 0; }

    int32_t m_classId;
    int32_t m_contentTag;
    int32_t m_updateId;
};

} // namespace ryxsdk_600

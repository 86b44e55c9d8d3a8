// Object-list properties.
#include "objectmodel/ypropertyobjectlist.h"

#include <new>

#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600
{

// The parent named here is YProperty, although the C++ base is YPropertyObjectList_Abstract: the
// list bases in between declare no class info of their own.
YPLUG_CLASS_INFO_DEFINE(YPropertyObjectList, YProperty)

bool YPropertyObjectList_Abstract::AreEqual(YPropertyObjectList_Abstract& a, YPropertyObjectList_Abstract& b)
{
    // Equal means the same pointers in the same order; content specs are not compared. Two
    // positions that both read as null count as equal.
    const int count = a.GetCount();
    if (count != b.GetCount()) return false;
    for (int i = 0; i < count; i++)
        if (a.GetAt(i) != b.GetAt(i)) return false;
    return true;
}

bool YPropertyObjectList_Abstract::CopyPropertyList(YPropertyObjectList_Abstract& target,
                                                    YPropertyObjectList_Abstract& source)
{
    // Copying a list onto itself must stop here, since the Clear below would empty the source too.
    if (&target == &source) return true;
    const int count = source.GetCount();
    // The answer to the change bracket is the one the plug's notification gives.
    if (!target.PlugNotify(nullptr, yBeginChange, &target, -1, nullptr, 0, nullptr)) return false;
    // The old objects go before the spec changes, and the spec is set before the additions, so
    // that the new objects meet the source's class filter rather than the target's former one.
    target.Clear();
    CopyContentSpec(target, source);
    for (int i = 0; i < count; i++)
        target.Add(source.GetAt(i));
    return target.PlugNotify(nullptr, yEndChange, &target, -1, nullptr, 0, nullptr) != 0;
}

void YPropertyObjectList_Abstract::CopyContentSpec(YPropertyObjectList_Abstract& target,
                                                   YPropertyObjectList_Abstract& source)
{
    // The -1 values are what the target receives if a GetContentSpec implementation leaves its
    // arguments unwritten.
    int contentTag = -1;
    int classId = -1;
    source.GetContentSpec(contentTag, classId);
    target.SetContentSpec(contentTag, classId);
}

YPropertyObjectList::YPropertyObjectList() : m_classId(-1), m_contentTag(-1), m_updateId(0) {}

YPropertyObjectList::~YPropertyObjectList() = default;

YPropertyObjectList* YPropertyObjectList::Create(YObject* owner, const char* name, YPlug::yType filterType,
                                                 int classId, int contentTag, uint32_t direction,
                                                 uint32_t propertyFlags)
{
    if (!owner) return nullptr;
    auto* list = new (std::nothrow) YPropertyObjectList();
    if (!list) return nullptr;
    list->SetPropertyFlag(propertyFlags);
    // Init ignores its argument, so null will do.
    list->Init(nullptr);
    list->SetPropertyInfo(name, owner);
    list->SetContentSpec(contentTag, classId);
    // Has to follow SetContentSpec, which sets the filter as well but takes the type from the
    // current flags; this call puts the caller's filterType in place.
    list->SetFilter(YPlug_GetFilter(classId), filterType);
    // Only the low three bits pass: 10 becomes 2. The direction decides which side UsesSources
    // picks, so it is set before an object can be added.
    list->SetDirection(direction & 7u);
    list->SetPropertyInfo(name, ePropertyObject);
    // An owned copy, so that the caller's text may go.
    list->OwnInfo().SetAllocatedName(name ? name : "");
    list->OwnInfo().ModifyFlag(YPropertyInfo::eDynamic, true);
    // A listener of the addition may destroy the list or its owner; it is then not handed out.
    const HdlYPlug made(list);
    {
        // The inner block ends the hold before the handle is read, so a destruction carried out at
        // that point still turns the result into null.
        YPlugHold hold(list);
        owner->PropertyAddToList(list);
    }
    return static_cast<YPropertyObjectList*>(made.GetPlug());
}

int YPropertyObjectList::PlugNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, int index,
                                    YPlug* peer, yConnectionType type, YPlug* other)
{
    // The modifying methods raise the ID themselves, so one Add on the source side can raise it
    // more than once. Compare IDs for difference; don't count changes with them.
    if (plug == this && (action == yConnectSrcEnd || action == yDisconnectSrcEnd)) IncrementUpdateID();
    return YProperty::PlugNotify(callstack, action, plug, index, peer, type, other);
}

int YPropertyObjectList::GetCount()
{
    return UsesSources() ? GetSrcCount() : GetDstCount();
}

YObject* YPropertyObjectList::GetAt(int index)
{
    if (index < 0 || index >= GetCount()) return nullptr;
    YPlug* plug = UsesSources() ? GetSrc(index) : GetDst(index);
    // The class check guards the static_cast. A position that reads as null still counts in
    // GetCount, so loops over the list must expect null.
    return plug && plug->Is(YObject::ClassId) ? static_cast<YObject*>(plug) : nullptr;
}

bool YPropertyObjectList::Add(YObject* object)
{
    // Raised before the connection is tried, so a refused object also changes the ID.
    IncrementUpdateID();
    return UsesSources() ? ConnectSrc(object, 0) : ConnectDst(object, 0);
}

bool YPropertyObjectList::SetAt(int index, YObject* object)
{
    IncrementUpdateID();
    if (index < 0) return false;
    return UsesSources() ? ReplaceSrcAt(index, object) : ReplaceDstAt(index, object);
}

bool YPropertyObjectList::RemoveAt(int index)
{
    IncrementUpdateID();
    return UsesSources() ? DisconnectSrcAt(index) : DisconnectDstAt(index);
}

bool YPropertyObjectList::InsertAt(int index, YObject* object)
{
    IncrementUpdateID();
    return UsesSources() ? ConnectSrcAt(index, object, 0) : ConnectDstAt(index, object, 0);
}

bool YPropertyObjectList::Remove(YObject* object)
{
    IncrementUpdateID();
    return UsesSources() ? DisconnectSrc(object) : DisconnectDst(object);
}

bool YPropertyObjectList::Clear()
{
    IncrementUpdateID();
    if (UsesSources())
        DisconnectAllSrc();
    else
        DisconnectAllDst();
    return true;
}

void YPropertyObjectList::SetContentSpec(int contentTag, int classId)
{
    m_contentTag = contentTag;
    m_classId = classId;
    // The type bits are read back from the flags, so a new class ID changes the class filter and
    // keeps the sub-plug type.
    SetFilter(YPlug_GetFilter(classId), yType(GetFlags() & yTypeSubPlug));
}

void YPropertyObjectList::GetContentSpec(int& contentTag, int& classId)
{
    contentTag = m_contentTag;
    classId = m_classId;
}

int YPropertyObjectList::FindIndex(YObject* object)
{
    // The first match wins: in A, B, A, searching for A gives 0. Searching for null finds the
    // first position GetAt reads as null, or gives -1.
    const int count = GetCount();
    for (int i = 0; i < count; i++)
        if (GetAt(i) == object) return i;
    return -1;
}

} // namespace ryxsdk_600

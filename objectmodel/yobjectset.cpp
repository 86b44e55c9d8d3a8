// Object sets.
#include "objectmodel/yobjectset.h"

#include <algorithm>

namespace ryxsdk_600
{

// Keeps a set of objects purely as source connections: class queries read a sub-plug that mirrors
// the matching ones, and membership changes are ordinary connects and disconnects, notifications
// included.
YPLUG_CLASS_INFO_DEFINE(YObjectSet, YVTObject)

void YObjectSet::Remove(int classId)
{
    // A listener may drop further members during a disconnect, so the index is clamped to the
    // current count: at i = 4 with 2 left, the next is 1.
    for (int i = GetSrcCount(classId) - 1; i >= 0; i = std::min(i, GetSrcCount(classId)) - 1)
        if (YObject* member = YObjectFromPlug(GetSrc(classId, i))) DisconnectSrc(member);
}

void YObjectSet::RemoveExactClassId(int classId)
{
    for (int i = GetSrcCount(classId) - 1; i >= 0; i = std::min(i, GetSrcCount(classId)) - 1)
    {
        YObject* member = YObjectFromPlug(GetSrc(classId, i));
        // The class's list holds derived objects too, hence the exact comparison.
        if (member && member->GetClassId() == classId) DisconnectSrc(member);
    }
}

void YObjectSet::ListObjects(YObjectList& list, int classId)
{
    const int count = GetSrcCount(classId);
    for (int i = 0; i < count; i++)
        if (YObject* member = YObjectFromPlug(GetSrc(classId, i))) list.Add(HdlYObject(member));
}

void YObjectSet::ListObjectsOfExactClassId(YObjectList& list, int classId)
{
    if (classId == -1) return;
    const int count = GetSrcCount(classId);
    for (int i = 0; i < count; i++)
    {
        YObject* member = YObjectFromPlug(GetSrc(classId, i));
        if (member && member->GetClassId() == classId) list.Add(HdlYObject(member));
    }
}

void YObjectSet::AddObjectList(YObjectList& list)
{
    for (int i = 0; i < list.GetCount(); i++)
    {
        HdlYObject* entry = list.InternalGet(i);
        const HdlYObject handle = entry ? *entry : HdlNull;
        // No check for an existing connection: an object listed twice is connected twice, unless
        // refused.
        if (YObject* object = handle.Get()) ConnectSrc(object, 0);
    }
}

} // namespace ryxsdk_600

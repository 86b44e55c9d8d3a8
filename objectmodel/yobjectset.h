// YObjectSet: an object whose members are the objects connected to it as sources, listed, added
// and removed by class. A class id of -1, or YPlug's, means every member.
#pragma once

#include "objectmodel/yvtobject.h"

namespace ryxsdk_600
{

class YObjectSet : public YVTObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // Disconnects every member of the class, last connection first.
    void Remove(int classId);
    // Disconnects, last first, the members whose class is exactly the class; derived ones stay.
    void RemoveExactClassId(int classId);
    void Clear() { Remove(-1); }
    // Appends a handle of each member of the class, in connection order.
    void ListObjects(YObjectList& list, int classId);
    // The same for members of exactly the class; nothing for -1.
    void ListObjectsOfExactClassId(YObjectList& list, int classId);
    // Connects the object of each valid handle of the list, in order, as a member.
    void AddObjectList(YObjectList& list);
};

} // namespace ryxsdk_600

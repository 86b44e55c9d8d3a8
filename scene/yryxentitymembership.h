// YRyxEntityMembership: the scene registries whose lists hold a material, texture or clip. The
// object leaves all of them when it is destroyed, whatever its counts there, and each follows its
// renames.
#pragma once

#include <vector>

namespace ryxsdk_600
{

class YRyxEntity;
class YRyxObject;

class YRyxEntityMembership
{
public:
    YRyxEntityMembership() = default;
    YRyxEntityMembership(const YRyxEntityMembership&) = delete;
    YRyxEntityMembership& operator=(const YRyxEntityMembership&) = delete;

    // The owner's destructor calls it.
    void LeaveAll(YRyxObject* object);

    using Entities = std::vector<YRyxEntity*>;

private:
    friend class YRyxEntity;
    // One entry per record that lists the object.
    Entities m_entities;
};

} // namespace ryxsdk_600

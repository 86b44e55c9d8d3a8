// The class registry (class ids, class definitions, class names) and the class filters: plugs that
// decide which peers a plug accepts, one YClassIdFilter per registered class.
#pragma once

#include <cstdint>

#include "objectmodel/yplug.h"

namespace ryxsdk_600
{

// Class id of no class in particular: its definition is "None" and its filter accepts every plug.
inline constexpr int32_t kClassIdAny = -1;

class YPlugFilter : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    // Whether the filter accepts the plug as a peer.
    virtual bool Accepts(YPlug* plug, yConnectionType type);
    // Whether the other filter is equivalent to this one.
    virtual bool IsSameFilter(YPlugFilter* other);
};

// Accepts exactly the plugs of one class and of the classes derived from it.
class YClassIdFilter : public YPlugFilter
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YClassIdFilter(int32_t classId);

    bool Accepts(YPlug* plug, yConnectionType type) override;
    bool IsSameFilter(YPlugFilter* other) override;
    int32_t GetFilterClassId() const { return m_classId; }

private:
    int32_t m_classId;
};

// One row of an ordered registration: a class and its fixed id (-1 for the next free id).
struct YClassRegistration
{
    YClassDefinition* definition;
    int32_t fixedId;
};

// Registers a class: with id -1 it takes the next free id (from 3). Registering the same definition
// again answers its id; an id held by another class, or a name already registered, answers 0 and
// registers nothing.
int YPlug_RegisterClassId(YClassDefinition* definition, int id);
// Registers the rows in order, storing each id in the class's id word. Later subsystems register
// their classes through this from their start-up, after the object model's own.
void YPlug_RegisterClasses(const YClassRegistration* rows, int count);
namespace detail
{
extern bool gObjectModelRegistered;
void RegisterObjectModelClassesOnce();
} // namespace detail
// The object model's classes, in their fixed order; done once, at load or by the first plug made.
// Inline: every plug made asks for it.
inline void YPlug_RegisterObjectModelClasses()
{
    if (!detail::gObjectModelRegistered) detail::RegisterObjectModelClassesOnce();
}
int YPlug_RegisterSDKClassId(const char* name);
int YPlug_RegisterClassGroupId(const char* name, int id);
// The id registered under the name, ignoring case; 0 when none is.
int YPlug_GetClassId(const char* name);
// The definition of an id; null for an id that no class holds.
YClassDefinition* YPlug_GetClassDefinition(int classId);
// The filter of an id; null while the registry is stopped or for an id that no class holds.
YPlugFilter* YPlug_GetFilter(int classId);
void YPlug_Check();

// Called by the object layer's start and stop: the last stop frees the registry and its filters,
// the next start rebuilds them from the definitions, which stay registered for the whole process.
void YPlug_ClassRegistryStart();
void YPlug_ClassRegistryStop();
bool YPlug_ClassRegistryIsRunning();

} // namespace ryxsdk_600

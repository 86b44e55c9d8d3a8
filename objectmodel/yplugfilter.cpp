// The class registry and the class filters.
#include "objectmodel/yplugfilter.h"

#include <string>
#include <vector>

#include "foundation/ycharptrseta.h"
#include "objectmodel/yentity.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "objectmodel/yryxpropertyhandler.h"

namespace ryxsdk_600
{

YPLUG_CLASS_INFO_DEFINE(YPlugFilter, YPlug)
YPLUG_CLASS_INFO_DEFINE(YClassIdFilter, YPlugFilter)

bool YPlugFilter::Accepts(YPlug*, yConnectionType)
{
    return false;
}

bool YPlugFilter::IsSameFilter(YPlugFilter*)
{
    return false;
}

YClassIdFilter::YClassIdFilter(int32_t classId) : m_classId(classId) {}

bool YClassIdFilter::Accepts(YPlug* plug, yConnectionType)
{
    if (m_classId == kClassIdAny) return true;
    return plug && plug->Is(m_classId);
}

bool YClassIdFilter::IsSameFilter(YPlugFilter* other)
{
    if (!other || !other->Is(YClassIdFilter::ClassId)) return false;
    return static_cast<YClassIdFilter*>(other)->m_classId == m_classId;
}

namespace
{

// Every class ever registered, with its id, in order of registration. Definitions are statics that
// live as long as the process, while the table, the name set and the filters are freed by the last
// stop of the object layer; the next start rebuilds them from here.
struct Registered
{
    YClassDefinition* definition;
    int32_t id;
};

int32_t gCatchAllId = kClassIdAny;
YClassDefinition gCatchAll = {&gCatchAllId, nullptr, "None", nullptr};

struct ClassRegistry
{
    std::vector<Registered> registered;
    std::vector<std::pair<std::string, int32_t>> sdkNames; // YPlug_RegisterSDKClassId
    YCharPtrSet* names = nullptr;
    YArrayTemplate<YClassDefinition*>* table = nullptr;
    int32_t nextClassId = 3;
    int32_t nextGroupId = 3;
    bool stopped = false; // freed by the last stop, not yet started again
};

ClassRegistry& Registry()
{
    // Never destroyed: plugs destroyed by late static finalisers may still ask for filters.
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

YCharPtrSet& Names()
{
    ClassRegistry& r = Registry();
    if (!r.names) r.names = new YCharPtrSet(20);
    return *r.names;
}

void TablePut(ClassRegistry& r, YClassDefinition* definition, int32_t id)
{
    while (r.table->GetCount() < id + 2)
        r.table->Add(nullptr);
    r.table->SetAt(id + 1, definition);
}

// The table with the catch-all entry and its filter. The catch-all filter is made while its own
// definition has no filter yet, so it is the one plug without a filter.
void MakeTable(ClassRegistry& r)
{
    r.table = new YArrayTemplate<YClassDefinition*>(16);
    r.table->Add(&gCatchAll);
    gCatchAll.filter = new YClassIdFilter(kClassIdAny);
    // Plugs read the catch-all filter as theirs until they are given another; this one was made
    // before there was one.
    gCatchAll.filter->SetFilter(nullptr, YPlug::yTypePlain);
}

void Rebuild(ClassRegistry& r)
{
    r.stopped = false;
    MakeTable(r);
    YCharPtrSet& names = Names();
    names.Clear();
    for (const auto& [name, id] : r.sdkNames)
        names.Add(name.c_str(), static_cast<uintptr_t>(id));
    for (const Registered& reg : r.registered)
    {
        names.Add(reg.definition->name, static_cast<uintptr_t>(reg.id));
        TablePut(r, reg.definition, reg.id);
    }
    for (const Registered& reg : r.registered)
        reg.definition->filter = new YClassIdFilter(reg.id);
}

YClassDefinition* TableAt(int classId)
{
    ClassRegistry& r = Registry();
    if (!r.table || classId < kClassIdAny || classId + 1 >= r.table->GetCount()) return nullptr;
    return r.table->GetAt(classId + 1);
}

// The object model's classes in the order of their units. YObject keeps id 1 and YPlug id 2 wherever
// they stand; the others take the next free ids in this order.
// clang-format off
const YClassRegistration kObjectModelClasses[] = {
    {&YObject::ClassDefinition, 1},
    {&YGenericObjectList::ClassDefinition, -1},
    {&YObjectList::ClassDefinition, -1},
    {&YProperty::ClassDefinition, -1},
    {&YPropertyObjectList::ClassDefinition, -1},
    {&YPlug::ClassDefinition, 2},
    {&YPlugList::ClassDefinition, -1},
    {&YDataPlug::ClassDefinition, -1},
    {&YRyxPropertyHandler::ClassDefinition, -1},
    {&YEntity::ClassDefinition, -1},
    {&YEntityList::ClassDefinition, -1},
    {&YPlugFilter::ClassDefinition, -1},
    {&YClassIdFilter::ClassDefinition, -1},
    {&YObjectSet::ClassDefinition, -1},
    {&YVTObject::ClassDefinition, -1},
};
// clang-format on

// Registration at load, in this unit, whatever the order of the other units' static initialisers.
struct RegisterAtLoad
{
    RegisterAtLoad() { YPlug_RegisterObjectModelClasses(); }
} gRegisterAtLoad;

} // namespace

int YPlug_RegisterClassId(YClassDefinition* definition, int id)
{
    if (!definition || !definition->name || id < kClassIdAny || id == 0) return 0;
    ClassRegistry& r = Registry();
    for (const Registered& reg : r.registered)
    {
        if (reg.definition == definition) return reg.id;
        if (id != kClassIdAny && reg.id == id) return 0;
    }
    if (r.stopped) Rebuild(r);
    if (Names().Get(definition->name) != 0) return 0;
    if (id == kClassIdAny) id = r.nextClassId++;
    Names().Add(definition->name, static_cast<uintptr_t>(id));
    if (!r.table) MakeTable(r);
    TablePut(r, definition, id);
    r.registered.push_back({definition, id});
    definition->filter = new YClassIdFilter(id);
    return id;
}

void YPlug_RegisterClasses(const YClassRegistration* rows, int count)
{
    for (int i = 0; rows && i < count; i++)
    {
        YClassDefinition* definition = rows[i].definition;
        int id = YPlug_RegisterClassId(definition, rows[i].fixedId);
        if (definition && definition->idVariable && id != 0) *definition->idVariable = id;
    }
}

// Constant-initialised: false before any unit's static initialisers run.
bool detail::gObjectModelRegistered = false;

void detail::RegisterObjectModelClassesOnce()
{
    // Flagged first: the filters made by the registration are plugs, and every plug asks for this.
    if (gObjectModelRegistered) return;
    gObjectModelRegistered = true;
    YPlug_RegisterClasses(kObjectModelClasses,
                          int(sizeof(kObjectModelClasses) / sizeof(kObjectModelClasses[0])));
    // The classes are there before a foundation library already running starts the layer.
    YPlug_RegisterObjectLayer();
}

int YPlug_RegisterSDKClassId(const char* name)
{
    ClassRegistry& r = Registry();
    int id = r.nextClassId++;
    if (name)
    {
        r.sdkNames.emplace_back(name, id);
        Names().Add(name, static_cast<uintptr_t>(id));
    }
    return id;
}

int YPlug_RegisterClassGroupId(const char*, int id)
{
    return id != kClassIdAny ? id : Registry().nextGroupId++;
}

int YPlug_GetClassId(const char* name)
{
    if (!name) return 0;
    return static_cast<int>(static_cast<intptr_t>(Names().Get(name)));
}

YClassDefinition* YPlug_GetClassDefinition(int classId)
{
    return TableAt(classId);
}

YPlugFilter* YPlug_GetFilter(int classId)
{
    YClassDefinition* definition = TableAt(classId);
    return definition ? definition->filter : nullptr;
}

void YPlug_Check() {}

void YPlug_ClassRegistryStart()
{
    YPlug_RegisterObjectModelClasses();
    ClassRegistry& r = Registry();
    if (r.stopped) Rebuild(r);
}

void YPlug_ClassRegistryStop()
{
    ClassRegistry& r = Registry();
    delete r.names;
    r.names = nullptr;
    if (r.table)
    {
        for (int i = r.table->GetCount() - 1; i >= 0; i--)
        {
            YClassDefinition* definition = r.table->GetAt(i);
            if (definition && definition->filter)
            {
                YClassIdFilter* filter = definition->filter;
                definition->filter = nullptr;
                delete filter;
            }
        }
        delete r.table;
        r.table = nullptr;
    }
    r.stopped = true;
}

bool YPlug_ClassRegistryIsRunning()
{
    return Registry().table != nullptr;
}

} // namespace ryxsdk_600

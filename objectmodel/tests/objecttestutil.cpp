// Class information and registration of the test object classes; naming helpers for the logs.
#include "objectmodel/tests/objecttestutil.h"

namespace ryxsdk_600::test
{

YPLUG_CLASS_INFO_DEFINE(TOther, YObject)
YPLUG_CLASS_INFO_DEFINE(TPrefixed, YObject)

std::string NameOf(const HdlYObject& h)
{
    return NameOf(h.GetPlug());
}

std::string NameOf(YPlug* plug)
{
    if (!plug) return "-";
    if (plug->Is(YObject::ClassId)) return static_cast<YObject*>(plug)->GetObjectName();
    return "?";
}

std::string TextOf(const void* text)
{
    return text ? static_cast<const char*>(text) : "null";
}

void RegisterObjectTestClasses()
{
    static const YClassRegistration rows[] = {
        {&TOther::ClassDefinition, -1},
        {&TPrefixed::ClassDefinition, -1},
    };
    YPlug_RegisterClasses(rows, 2);
}

} // namespace ryxsdk_600::test

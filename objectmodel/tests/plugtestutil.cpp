// Class information and registration of the test plug classes.
#include "objectmodel/tests/plugtestutil.h"

namespace ryxsdk_600::test
{

YPLUG_CLASS_INFO_DEFINE(TPlug, YPlug)
YPLUG_CLASS_INFO_DEFINE(TNode, TPlug)
YPLUG_CLASS_INFO_DEFINE(TLeaf, TNode)
YPLUG_CLASS_INFO_DEFINE(TMat, TPlug)

void RegisterTestClasses()
{
    static const YClassRegistration rows[] = {
        {&TPlug::ClassDefinition, -1},
        {&TNode::ClassDefinition, -1},
        {&TLeaf::ClassDefinition, -1},
        {&TMat::ClassDefinition, -1},
    };
    YPlug_RegisterClasses(rows, 4);
}

} // namespace ryxsdk_600::test

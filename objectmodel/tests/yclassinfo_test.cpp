// The static class-id query: one registry word read by the static GetClassID and the virtual
// GetClassId alike.
#include "objectmodel/yentity.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/yproperty.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;

TEST(ClassInfo, StaticAndVirtualQueriesReadOneWord)
{
    EXPECT_EQ(YObject::GetClassID(), 1);
    EXPECT_EQ(YPlug::GetClassID(), 2);

    YPlug plug;
    YProperty property;
    YClassIdFilter filter(YObject::GetClassID());
    struct Case
    {
        int staticId;
        const YPlug* instance;
    };
    const Case cases[] = {
        {YPlug::GetClassID(), &plug},
        {YProperty::GetClassID(), &property},
        {YClassIdFilter::GetClassID(), &filter},
    };
    for (const Case& c : cases)
    {
        EXPECT_GT(c.staticId, 0);
        EXPECT_EQ(c.staticId, c.instance->GetClassId());
    }
    // Classes outside the macro keep their own word, not their parent's.
    EXPECT_EQ(YObjectList::GetClassID(), YObjectList::ClassId);
    EXPECT_EQ(YEntityList::GetClassID(), YEntityList::ClassId);
    EXPECT_NE(YProperty::GetClassID(), YPlug::GetClassID());
}

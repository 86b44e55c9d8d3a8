// The display evaluation context: its load-time content, the set mark and whole-record copies.
#include "objectmodel/yevaluateinfo.h"

#include <gtest/gtest.h>

using namespace ryxsdk_600;

TEST(DisplayEvaluateInfo, SetCopiesTheWholeRecordAndMarksIt)
{
    const YEvaluateInfo fresh;
    EXPECT_EQ(fresh.evaluationId, -1);
    EXPECT_EQ(fresh.stateIndex, 0);
    EXPECT_EQ(fresh.sourceStateIndex, 1);

    const YEvaluateInfo saved = GlobalDisplayEvaluateInfo;
    SetDisplayEvaluateInfo(nullptr); // nothing to copy: no change, no mark
    EXPECT_EQ(GlobalDisplayEvaluateInfo.evaluationId, saved.evaluationId);

    YEvaluateInfo info;
    info.evaluationId = 7;
    info.stateIndex = 3;
    info.sourceStateIndex = 2;
    SetDisplayEvaluateInfo(&info);
    EXPECT_TRUE(IsDisplayEvaluateInfoInitialised());
    EXPECT_EQ(GlobalDisplayEvaluateInfo.evaluationId, 7);
    EXPECT_EQ(GlobalDisplayEvaluateInfo.stateIndex, 3);
    EXPECT_EQ(GlobalDisplayEvaluateInfo.sourceStateIndex, 2);
    GlobalDisplayEvaluateInfo = saved;
}

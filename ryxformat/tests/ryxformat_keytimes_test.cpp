// Key times a RYX file cannot give back: a read drops a key below minus infinity, and one not later
// than the key before it. Every row refuses such a curve, naming the take, the node and the curve,
// and leaves the user's file as it was; the infinities themselves travel.
#include "ryxformat/tests/ryxformattest.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;

// "Arm" keyed on T.X in the take "Walk" at frames 0, 10 and 20, in a scene of the manager; the
// curve, which each case then changes.
YFCurve& KeyTimesScene(YRyxSdkManager& manager, YRyxScene*& scene)
{
    scene = manager.CreateYRyxScene();
    YRyxNode* arm = AddNode(manager, scene->GetRootNode(), "Arm");
    scene->CreateTake("Walk");
    scene->SetCurrentTake("Walk");
    SetTakeKeys(*arm, "Walk", [](YRyxTakeNode& take) { return take.GetTranslationX(); },
                {{0.0, 1.0f}, {1.0 / 3.0, 2.0f}, {2.0 / 3.0, 3.0f}});
    return *TakeNodeNamed(*arm, "Walk")->GetTranslationX();
}

using RyxKeyTimesTest = RyxFormatTest;

TEST_F(RyxKeyTimesTest, AKeyAReadWouldDropIsRefusedNamingTheTakeNodeAndCurve)
{
    struct Case
    {
        const char* name;
        std::function<void(YFCurve&)> move;
        const char* why;
    };
    const Case cases[] = {
        // the time below minus infinity, which is no number: the key goes first
        {"below minus infinity", [](YFCurve& c) { c.KeyMove(2, YTime(std::numeric_limits<int64_t>::min())); },
         "below minus infinity"},
        // two keys at one time, and keys out of order, as a raw setter leaves them
        {"at the time of the key before", [](YFCurve& c) { c.KeySetTime(2, c.KeyGetTime(1)); }, "not later"},
        {"before the key before", [](YFCurve& c) { c.KeySetTime(1, YTime(-1)); }, "not later"},
    };
    for (const Case& c : cases)
        for (const RyxEncoding& encoding : kRyxEncodings)
        {
            YRyxScene* scene = nullptr;
            c.move(KeyTimesScene(*manager, scene));
            const std::string path = Path(std::string("users_") + encoding.name + ".ryx");
            WriteFile(path, "the user's own bytes\n");
            std::string failure;
            EXPECT_FALSE(ExportScene(*manager, *scene, encoding.exportRow, path, "", &failure))
                << c.name << ", " << encoding.name;
            for (const char* named : {"Walk", "Arm", "key", c.why, path.c_str()})
                EXPECT_NE(failure.find(named), std::string::npos)
                    << c.name << ", " << encoding.name << ": no \"" << named << "\" in \"" << failure << "\"";
            EXPECT_NE(failure.find("T"), std::string::npos) << failure;
            EXPECT_EQ(ReadFile(path), "the user's own bytes\n") << c.name << ", " << encoding.name;
            manager->DestroyYRyxScene(scene, true);
        }
}

// The infinities are times a file holds: a key at each comes back at it.
TEST_F(RyxKeyTimesTest, KeysAtTheInfinitiesComeBack)
{
    YRyxScene* scene = nullptr;
    YFCurve& keyed = KeyTimesScene(*manager, scene);
    keyed.KeyMove(0, YTime::kMinusInfinity);
    keyed.KeyMove(2, YTime::kPlusInfinity);
    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        const std::string path = Path(std::string("infinities_") + encoding.name + ".ryx");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *scene, encoding.exportRow, path, "", &failure)) << failure;
        YRyxScene* read = manager->CreateYRyxScene();
        ASSERT_TRUE(ImportScene(*manager, *read, path, "", &failure)) << failure;
        YRyxNode* back = read->GetRootNode()->GetChildCount() > 0 ? read->GetRootNode()->GetChild(0) : nullptr;
        ASSERT_NE(back, nullptr) << encoding.name;
        YFCurve* curve = TakeNodeNamed(*back, "Walk") ? TakeNodeNamed(*back, "Walk")->GetTranslationX() : nullptr;
        ASSERT_NE(curve, nullptr) << encoding.name;
        ASSERT_EQ(curve->KeyGetCount(), 3) << encoding.name;
        EXPECT_EQ(curve->KeyGetTime(0), YTime::kMinusInfinity) << encoding.name;
        EXPECT_EQ(curve->KeyGetTime(2), YTime::kPlusInfinity) << encoding.name;
        manager->DestroyYRyxScene(read, true);
    }
    manager->DestroyYRyxScene(scene, true);
}

} // namespace

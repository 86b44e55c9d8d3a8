// The takes of a file read keep the file's order and all of it, in every RYX row: a file whose
// objects hold its takes node by node (as the plug-in writes them, the camera switcher and the root
// holding none) and a take that holds no object's keys (a scene without animation, its playback
// range alone). A take added to the scene read goes after the file's, in the scene's take list and
// in the file's list that a host imports a take by; an unchanged copy keeps every take.
#include "ryxformat/tests/ryxformattest.h"

#include <string>
#include <vector>

namespace
{
using namespace ryxformattest;

// The take list the file gives its importer, in its order.
std::vector<std::string> TakeOrderFileTakes(YRyxSdkManager& manager, const std::string& path)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    std::vector<std::string> names;
    if (importer->Initialize(path.c_str()))
        for (int i = 0; i < importer->GetTakeCount(); ++i)
            names.emplace_back(importer->GetTakeInfo(i)->mName.ToChars());
    manager.DestroyYRyxImporter(importer);
    return names;
}

class RyxTakeOrderTest : public RyxFormatTest
{
protected:
    // A scene of "Arm" and "Leg" whose takes are made node by node, as the plug-in makes them, each
    // take described with a span of its own; the keyed takes key the arm's translation X.
    YRyxScene* PluginLikeScene(const std::vector<std::string>& takes, bool keyed)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxNode* arm = AddNode(*manager, scene->GetRootNode(), "Arm");
        AddNode(*manager, scene->GetRootNode(), "Leg");
        for (size_t t = 0; t < takes.size(); ++t)
        {
            const char* take = takes[t].c_str();
            if (!keyed)
                scene->GetRootNode()->CreateTakeNode(take);
            else
            {
                arm->CreateTakeNode(take);
                SetTakeKeys(*arm, take, [](YRyxTakeNode& node) { return node.GetTranslationX(); },
                            {{0.0, 1.f + float(t)}, {1.0, 2.f}});
            }
            YRyxTakeInfo info;
            info.mName = take;
            info.mLocalTimeSpan = Seconds(double(t), double(t) + 1.5);
            info.mReferenceTimeSpan = info.mLocalTimeSpan;
            scene->SetTakeInfo(info);
        }
        scene->SetCurrentTake(takes.front().c_str());
        m_scenes.push_back(scene);
        return scene;
    }

    YRyxScene* ReadBack(const std::string& path)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        m_scenes.push_back(scene);
        std::string failure;
        EXPECT_TRUE(ImportScene(*manager, *scene, path, "", &failure)) << failure;
        return scene;
    }

    void TearDown() override
    {
        for (YRyxScene* scene : m_scenes)
            manager->DestroyYRyxScene(scene, true);
        RyxFormatTest::TearDown();
    }

    std::vector<YRyxScene*> m_scenes;
};

// A take added through the SDK goes after the file's own, which keep their order.
TEST_F(RyxTakeOrderTest, AnAddedTakeGoesAfterTheFilesOwn)
{
    for (int row : RyxExporterRows())
        for (const std::vector<std::string>& takes :
             {std::vector<std::string>{"Take 001"}, std::vector<std::string>{"Walk", "Run", "Jump"}})
        {
            const std::string where = std::string(YRyxExporter::GetFileFormatDescription(row)) + ", " +
                                      std::to_string(takes.size()) + " takes";
            const std::string first = Path("first" + std::to_string(row) + ".ryx");
            std::string failure;
            ASSERT_TRUE(ExportScene(*manager, *PluginLikeScene(takes, true), row, first, "", &failure)) << failure;
            YRyxScene* read = ReadBack(first);
            std::vector<std::string> expected = {"Default"};
            expected.insert(expected.end(), takes.begin(), takes.end());
            EXPECT_EQ(TakeNames(*read), expected) << where;
            ASSERT_TRUE(read->CreateTake("Take 002")) << where;
            YRyxTakeInfo info;
            info.mName = "Take 002";
            info.mLocalTimeSpan = Seconds(0.8, 2.4);
            info.mReferenceTimeSpan = info.mLocalTimeSpan;
            ASSERT_TRUE(read->SetTakeInfo(info)) << where;
            expected.push_back("Take 002");
            EXPECT_EQ(TakeNames(*read), expected) << where;
            const std::string edited = Path("edited" + std::to_string(row) + ".ryx");
            ASSERT_TRUE(ExportScene(*manager, *read, row, edited, "", &failure)) << failure;
            // the host imports by this list's index: take 0 is the file's first take
            expected.erase(expected.begin());
            EXPECT_EQ(TakeOrderFileTakes(*manager, edited), expected) << where;
            expected.insert(expected.begin(), "Default");
            EXPECT_EQ(TakeNames(*ReadBack(edited)), expected) << where;
        }
}

// A take that keys nothing (a scene without animation written with its playback range) comes back,
// and an unchanged copy of the scene read keeps it with its span.
TEST_F(RyxTakeOrderTest, ATakeOfNoKeysComesBackAndStaysInTheCopy)
{
    for (int row : RyxExporterRows())
    {
        const std::string where = YRyxExporter::GetFileFormatDescription(row);
        const std::string first = Path("still" + std::to_string(row) + ".ryx");
        std::string failure;
        ASSERT_TRUE(ExportScene(*manager, *PluginLikeScene({"Take 001"}, false), row, first, "", &failure)) << failure;
        EXPECT_EQ(TakeOrderFileTakes(*manager, first), std::vector<std::string>{"Take 001"}) << where;
        YRyxScene* read = ReadBack(first);
        EXPECT_EQ(TakeNames(*read), (std::vector<std::string>{"Default", "Take 001"})) << where;
        const std::string copy = Path("copy" + std::to_string(row) + ".ryx");
        ASSERT_TRUE(ExportScene(*manager, *read, row, copy, "", &failure)) << failure;
        EXPECT_EQ(TakeOrderFileTakes(*manager, copy), std::vector<std::string>{"Take 001"}) << where;
        YRyxScene* again = ReadBack(copy);
        const YRyxTakeInfo* info = again->GetTakeInfo(YString("Take 001"));
        ASSERT_NE(info, nullptr) << where;
        EXPECT_EQ(SpanText(info->mLocalTimeSpan), SpanText(Seconds(0.0, 1.5))) << where;
        EXPECT_STREQ(again->GetCurrentTakeName(), "Take 001") << where;
    }
}

} // namespace

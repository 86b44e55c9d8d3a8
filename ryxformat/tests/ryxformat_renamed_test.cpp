// Nodes renamed after a pose or the default camera named them: every encoding writes the names they
// have now, so that the file's pose and default camera name nodes of the file.
#include "ryxformat/tests/ryxformattest.h"

#include "character/yryxpose.h"
#include "ryxformat/yryxnodesbyname.h"
#include "scene/yryxcamera.h"
#include "scene/yryxglobalcamerasettings.h"

namespace
{
using namespace ryxformattest;

class RyxRenamedTest : public RyxFrameTest
{
protected:
    // Writes the scene through the row and reads it into a scene of another manager.
    YRyxScene* Trip(const RyxEncoding& encoding, YRyxSdkManager& other)
    {
        const std::string path = Path(std::string("renamed_") + encoding.name + ".ryx");
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(encoding.exportRow);
        EXPECT_TRUE(exporter->Export(*scene)) << encoding.name << ": " << exporter->GetLastErrorString();
        YRyxScene* read = other.CreateYRyxScene();
        YRyxImporter* reader = other.CreateYRyxImporter();
        EXPECT_TRUE(reader->Initialize(path.c_str()) && reader->Import(*read))
            << encoding.name << ": " << reader->GetLastErrorString();
        other.DestroyYRyxImporter(reader);
        return read;
    }

    // The pose's entries, by name.
    static std::vector<std::string> Entries(const YRyxScene& scene)
    {
        std::vector<std::string> names;
        if (scene.GetPoseCount() > 0)
            for (int e = 0; e < scene.GetPose(0)->GetCount(); ++e)
                names.emplace_back(scene.GetPose(0)->GetNodeName(e).ToChars());
        return names;
    }
};

// A joint renamed after its bind pose was made, and the default camera renamed: the file names
// them as they are named now. A node that took a renamed node's old name keeps the entries of that
// name (they may be its own): only a name no node has now follows the node first named so.
TEST_F(RyxRenamedTest, PosesAndTheDefaultCameraNameRenamedNodesAsTheyAreNow)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxNode* spine = AddNode(*manager, root, "Spine");
    YRyxNode* arm = AddNode(*manager, spine, "Arm");
    YRyxNode* shot = AddAttributeNode(*manager, root, "Shot", manager->CreateYRyxCamera());
    ASSERT_TRUE(scene->GetGlobalCameraSettings()->SetDefaultCamera("Shot"));
    YRyxPose* pose = manager->CreateYRyxPose("Bind", true);
    for (YRyxNode* node : {spine, arm})
    {
        YRyxMatrix matrix;
        matrix.Set(3, 1, node == spine ? 2.0 : 5.0);
        ASSERT_GE(pose->Add(node->GetName(), matrix), 0);
    }
    ASSERT_TRUE(scene->AddPose(pose));
    spine->SetName("Chest");
    arm->SetName("Limb");
    AddNode(*manager, root, "Arm");
    shot->SetName("Closeup");

    for (const RyxEncoding& encoding : kRyxEncodings)
    {
        YRyxSdkManager other;
        YRyxScene* read = Trip(encoding, other);
        EXPECT_EQ(Entries(*read), (std::vector<std::string>{"Model::Chest", "Model::Arm"})) << encoding.name;
        EXPECT_STREQ(read->GetGlobalCameraSettings()->GetDefaultCamera(), "Closeup") << encoding.name;
        // the scene written keeps the names its pose held
        EXPECT_EQ(Entries(*scene), (std::vector<std::string>{"Model::Spine", "Model::Arm"})) << encoding.name;
    }
}

// The name written for each kept one, whether the table was made for it or looks for it after (a
// call-out added the entry since): the same answer both ways.
TEST_F(RyxRenamedTest, KeptNamesStandForTheNodeFirstNamedSoUnlessItsNameIsTaken)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxNode* spine = AddNode(*manager, root, "Spine");
    YRyxNode* arm = AddNode(*manager, spine, "Arm");
    YRyxNode* twins[] = {AddNode(*manager, root, "Twin"), AddNode(*manager, root, "Twin")};
    spine->SetName("Chest");
    arm->SetName("Limb");
    AddNode(*manager, root, "Stand-in")->SetName("Arm");
    twins[0]->SetName("TwinA");
    twins[1]->SetName("TwinB");
    const struct
    {
        const char* kept;
        const char* written;
    } cases[] = {
        {"Model::Spine", "Model::Chest"}, // renamed: the form kept, prefix and all
        {"Spine", "Chest"},
        {"Other::Spine", "Model::Chest"}, // any prefix stands for the node's
        {"Model::Arm", "Model::Arm"},     // another node bears the name now
        {"Twin", "Twin"},                 // two nodes were first named so
        {"Model::Chest", "Model::Chest"}, // named so now, first named otherwise
        {"Nobody", "Nobody"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(YRyxRenamedNodes(root, {c.kept}).Current(c.kept), c.written) << c.kept;
        EXPECT_EQ(YRyxRenamedNodes(root, {}).Current(c.kept), c.written) << c.kept << ", looked for after";
    }
}

} // namespace

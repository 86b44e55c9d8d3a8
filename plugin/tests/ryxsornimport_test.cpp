// The import object through the importer's public interface, with a scripted native reader that
// makes its nodes through the manager as the file reader does: opening (not found when the importer
// cannot be initialised), the chosen take, the read into an SDK scene of plug-in nodes with nothing
// built in the host, and a failed read reported in the log and, with parameter 51, a dialog.
#include "plugin/ryxsornimport.h"

#include "io/tests/yryxiofakes.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxscene.h"

#include <cstdio>

using namespace ryxsdk_600;

namespace
{
// What the reader saw of the takes the import selected.
std::vector<int> gImportTestSelections;

// Reads two nodes, the second under the first, named as the file names them.
class ImportTestReader : public ryxiotest::FakeReader
{
public:
    ImportTestReader(YRyxSdkManager& manager, YRyxImporter& importer) : FakeReader(manager, &importer, "ryx") {}

    bool Read(YRyxScene& scene, YStreamOptions* options) override
    {
        gImportTestSelections.clear();
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options))
            for (int i = 0; i < native->mTakeInfo.GetCount(); ++i)
                gImportTestSelections.push_back(native->mTakeInfo[i]->mSelect);
        YRyxNode* arm = m_manager.CreateYRyxNode("ns:Arm_ncl1_1");
        YRyxNode* hand = m_manager.CreateYRyxNode("Hand");
        scene.GetRootNode()->AddChild(arm);
        arm->AddChild(hand);
        return FakeReader::Read(scene, options);
    }
};

class RyxSornImportTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ryxiotest::RegisterFakes();
        YRyxImporter::RegisterNativeReader([](YRyxSdkManager& manager, YRyxImporter& importer) -> YRyxNativeReader* {
            return new ImportTestReader(manager, importer);
        });
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
    }
    void TearDown() override
    {
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
        PluginTest::TearDown();
    }
};

TEST_F(RyxSornImportTest, OpenProject)
{
    RyxSornImport import;
    EXPECT_EQ(import.GetImporter(), nullptr);
    EXPECT_EQ(import.GetSdkManager().GetMode(), RyxSornSdkManager::eImport);
    EXPECT_EQ(import.OpenProject("/scenes/walk.ryx"), HStatus::kSuccess);
    ASSERT_NE(import.GetImporter(), nullptr);
    EXPECT_EQ(ryxiotest::gScript.openedName, "/scenes/walk.ryx");
    EXPECT_EQ(import.GetImporter()->GetTakeCount(), 2);

    // a file the importer cannot be initialised with
    ryxiotest::gScript.openOk = false;
    EXPECT_EQ(import.OpenProject("/scenes/missing.ryx"), HStatus::kNotFound);
    // a format that opens at the read
    EXPECT_EQ(import.OpenProject("/scenes/walk.bvh"), HStatus::kSuccess);
    EXPECT_EQ(import.CloseProject(), HStatus::kSuccess);
    EXPECT_EQ(import.GetImporter(), nullptr);
    EXPECT_EQ(ryxiotest::gScript.alive, 0);
}

TEST_F(RyxSornImportTest, ImportReadsTheChosenTakeIntoAnSdkScene)
{
    RyxSornImport import;
    ASSERT_EQ(import.OpenProject("/scenes/walk.ryx"), HStatus::kSuccess);
    YRyxImporter* importer = import.GetImporter();
    ASSERT_EQ(importer->GetTakeCount(), 2);
    importer->GetTakeInfo(0)->mSelect = 0;
    importer->GetTakeInfo(1)->mSelect = 1;
    import.SetTakeName("Take 1");
    host().record().clear();
    const std::size_t hostNodes = host().scene().nodeCount();

    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    EXPECT_EQ(gImportTestSelections, (std::vector<int>{0, 1}));
    YRyxScene* scene = import.GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetCurrentTakeName(), "Take 1");
    YRyxNode* root = scene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(false), 1);
    auto* arm = dynamic_cast<RyxSornNode*>(root->GetChild(0));
    ASSERT_NE(arm, nullptr);
    EXPECT_STREQ(arm->GetName(), "Model::ns:Arm_ncl1_1");
    EXPECT_NE(dynamic_cast<RyxSornNode*>(arm->GetChild(0)), nullptr);
    EXPECT_EQ(arm->GetDagPath(), nullptr);

    // nothing in the host
    EXPECT_EQ(host().scene().nodeCount(), hostNodes);
    EXPECT_TRUE(host().record().entries().empty());

    // a second import replaces the scene; closing takes it and every node with it
    ASSERT_EQ(import.Import(), HStatus::kSuccess);
    EXPECT_NE(import.GetScene(), nullptr);
    import.CloseProject();
    EXPECT_EQ(import.GetScene(), nullptr);
    EXPECT_EQ(import.GetSdkManager().GetYRyxNodeCount(), 0);
}

TEST_F(RyxSornImportTest, AFailedReadIsReported)
{
    for (const bool showUI : {true, false})
    {
        host().record().clear();
        std::remove(Path("ryxsornlog.txt").c_str());
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, showUI);
        ryxiotest::gScript.readOk = false;
        RyxSornImport import;
        ASSERT_EQ(import.OpenProject("/scenes/broken \"name\".ryx"), HStatus::kSuccess);
        user().queueAnswer("Ok");
        EXPECT_EQ(import.Import(), HStatus::kFailure);
        EXPECT_EQ(import.GetScene(), nullptr);
        const std::string error = import.GetImporter()->GetLastErrorString();
        ASSERT_FALSE(error.empty());

        const std::vector<HRecordEntry> shown = dialogs();
        ASSERT_EQ(shown.size(), showUI ? 1u : 0u);
        if (showUI)
        {
            EXPECT_EQ(shown[0].title, "RYX import Error");
            EXPECT_EQ(shown[0].message, error);
            EXPECT_EQ(shown[0].buttons, std::vector<std::string>{"Ok"});
        }
        const std::string log = ReadFile(Path("ryxsornlog.txt"));
        EXPECT_NE(log.find("File import: /scenes/broken \"name\".ryx"), std::string::npos) << log;
        EXPECT_NE(log.find(error), std::string::npos) << log;
        user().clear();
    }
    // without a file opened there is nothing to read
    RyxSornImport unopened;
    RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    EXPECT_EQ(unopened.Import(), HStatus::kFailure);
}
} // namespace

// The import object on real files: the formats registered as the plug-in registers them (the fake
// fixture above re-registers its reader in its own SetUp).
#include "formats3d/yryxformats3d.h"
#include "mocap/yryxmocapregistration.h"
#include "plugin/ryxsornexport.h"
#include "ryxformat/yryxformatregistration.h"
#include "sornapi/hscenefile.h"

class RyxSornImportRealFileTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ryxsdk_600::YRyxFormat_Register();
        ryxsdk_600::YRyxFormats3D_Register();
        ryxsdk_600::YRyxMocap_RegisterFormats();
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        RyxSornUserParams::Instance()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    }
};

TEST_F(RyxSornImportRealFileTest, ReadsWhatTheExportWroteAndRefusesADamagedCopy)
{
    std::string error;
    ASSERT_TRUE(HSceneFile::load("node transform rig\nnode joint arm -parent |rig\n", error)) << error;
    const std::string file = Path("real.ryx");
    {
        RyxSornExport exporter;
        ASSERT_TRUE(exporter.Export(file.c_str()));
    }
    RyxSornImport import;
    ASSERT_TRUE(import.OpenProject(file.c_str()));
    ASSERT_TRUE(import.Import());
    ASSERT_NE(import.GetScene(), nullptr);
    EXPECT_EQ(import.GetScene()->GetRootNode()->GetChildCount(true), 2);

    // Cut in half: a clean failure, no scene.
    const std::string bytes = ReadFile(file);
    const std::string cut = Path("cut.ryx");
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    RyxSornImport damaged;
    if (damaged.OpenProject(cut.c_str()))
    {
        EXPECT_EQ(damaged.Import(), HStatus::kFailure);
    }
    EXPECT_EQ(damaged.GetScene(), nullptr);
}

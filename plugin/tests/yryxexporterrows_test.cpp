// Every row of the exporter's table, with the writers the format libraries register: a scene the
// writer refuses, exported over a file of the user's, leaves that file as it was, no temporary file
// beside it, and an error that says why.
#include "foundation/tests/tempfolderfixture.h"
#include "formats3d/yryxformats3d.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptionsdxf.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapregistration.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace ryxsdk_600;

// Exports through the exporter's numbered rows into a temporary folder, then compares what lies on
// disk and what the error string says. SetUp registers the three format libraries before any
// exporter is made. The tests share one manager and one current scene: AddSkeleton fills that
// scene, and the tests find its nodes again by name through the manager. An exporter goes through
// one order of calls: initialized with a path, given its row, asked for options where the case
// wants them, run, read for its error, and destroyed last. Options it handed out are destroyed by
// the test.
class ExporterRowsTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // gtest calls the most derived SetUp alone, so the base fixture's set-up happens only
        // because of this call.
        TempFolderTest::SetUp();
        YRyxFormat_Register();
        YRyxFormats3D_Register();
        YRyxMocap_RegisterFormats();
        m_scene = m_manager.CreateYRyxScene();
    }

    // A skeleton root with one child under the scene's root, nothing selected.
    void AddSkeleton(const char* root, const char* child)
    {
        YRyxNode* top = m_manager.CreateYRyxNode(root);
        YRyxNode* bone = m_manager.CreateYRyxNode(child);
        for (YRyxNode* node : {top, bone})
        {
            YRyxSkeleton* skeleton = m_manager.CreateYRyxSkeleton();
            // The top node is a limb like its child, so what makes it a skeleton root is its place
            // in the tree, not its type.
            skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
            node->SetNodeAttribute(skeleton);
        }
        // Ten units up the Y axis, so the bone between the two nodes has a length.
        bone->SetDefaultT(YRyxVector4(0, 10, 0, 1));
        top->AddChild(bone);
        m_scene->GetRootNode()->AddChild(top);
    }

    // Held by value, so each test has a manager of its own that ends with the fixture; m_scene is
    // a plain pointer to what it made.
    YRyxSdkManager m_manager;
    YRyxScene* m_scene = nullptr;
};

enum class ExporterRowsScene
{
    eEmpty,        // no node at all
    eTwins,        // two nodes of one name
    eTwoSkeletons, // two skeleton roots, nothing selected
};

TEST_F(ExporterRowsTest, ARefusedExportLeavesTheUsersFileAsItWas)
{
    // One refused export: the row, the scene that makes it fail and a piece of the expected error.
    // The reason is searched for as a substring, so an entry may stop in mid-sentence, as "The
    // scene holds 2 skeletons (" does.
    struct Case
    {
        int row;
        ExporterRowsScene scene;
        const char* reason;
    } cases[] = {
        {YRyxExporter::eRyxBinary, ExporterRowsScene::eTwins, "Twin"},
        {YRyxExporter::eRyxAscii, ExporterRowsScene::eTwins, "Twin"},
        {YRyxExporter::eRyxEncrypted, ExporterRowsScene::eTwins, "Twin"},
        {YRyxExporter::eRyx5Binary, ExporterRowsScene::eTwins, "Twin"},
        {YRyxExporter::eRyx5Ascii, ExporterRowsScene::eTwins, "Twin"},
        {YRyxExporter::eBiovisionBvh, ExporterRowsScene::eTwoSkeletons,
         "Can not find root node. The scene holds 2 skeletons ("},
        {YRyxExporter::eMotionAnalysisHtr, ExporterRowsScene::eEmpty,
         "Can not find root node. The scene holds no skeleton."},
        {YRyxExporter::eMotionAnalysisTrc, ExporterRowsScene::eEmpty,
         "Nothing to export: the scene holds no marker and no node is selected."},
        {YRyxExporter::eAcclaimAsf, ExporterRowsScene::eTwoSkeletons,
         "Scene must have a single root node. The scene holds 2 skeletons"},
        {YRyxExporter::eAcclaimAmc, ExporterRowsScene::eEmpty,
         "Scene must have a single root node. The scene holds no skeleton."},
        {YRyxExporter::eViconC3d, ExporterRowsScene::eTwins,
         "Nothing to export: the scene holds no marker and no node is selected."},
        {YRyxExporter::eAdaptiveOpticsAoa, ExporterRowsScene::eEmpty, "the scene holds no marker"},
        {YRyxExporter::eSuperfluoMcd, ExporterRowsScene::eEmpty, "the scene holds no marker"},
        {YRyxExporter::ePuppeteerVpm, ExporterRowsScene::eEmpty, "the scene holds no marker"},
        {YRyxExporter::eWavefrontMov, ExporterRowsScene::eEmpty, "the scene holds no marker"},
        {YRyxExporter::eAscensionBrd, ExporterRowsScene::eEmpty, "the scene holds no marker"},
        {YRyxExporter::eAutocadDxf, ExporterRowsScene::eTwins,
         "Nothing to export: the scene holds no mesh, NURBS surface or patch"},
        {YRyxExporter::e3DStudio3ds, ExporterRowsScene::eEmpty,
         "Nothing to export: the scene holds no node."},
        // Options of another format are refused, saying what the row takes.
        {YRyxExporter::eOstalObj, ExporterRowsScene::eEmpty,
         "the options given (YStreamOptionsDxf) are another format's; Ostal OBJ (*.obj) takes its own options "
         "(YStreamOptionsObj)"},
    };
    const std::string users = "the user's own bytes\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YRyxExporter::GetFileFormatDescription(c.row));
        // The scene is made anew for each case; otherwise the Twin nodes of the first row would
        // still stand in the scene when an eEmpty row runs. AddSkeleton works on m_scene, so the
        // new pointer has to be stored before it is called.
        m_manager.DestroyYRyxScene(m_scene, true);
        m_scene = m_manager.CreateYRyxScene();
        if (c.scene == ExporterRowsScene::eTwins)
            for (int i = 0; i < 2; ++i)
                m_scene->GetRootNode()->AddChild(m_manager.CreateYRyxNode("Twin"));
        if (c.scene == ExporterRowsScene::eTwoSkeletons)
        {
            AddSkeleton("Hips", "Spine");
            AddSkeleton("Pelvis", "Chest");
        }
        const std::string path = Path(std::string("target.") + YRyxExporter::GetFileFormatExtension(c.row));
        // The file has to exist before Export runs, as the test is about what happens to it.
        WriteFile(path, users);

        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(c.row);
        // Three cases: the OBJ row is handed DXF options on purpose, the RYX rows go without, and
        // the others get their own writer's. The comparison with eRyx5Ascii counts on the RYX rows
        // standing first in the exporter's numbering.
        YStreamOptions* options = nullptr;
        if (c.row == YRyxExporter::eOstalObj)
            options = YStreamOptionsDxfCreate();
        else if (c.row > YRyxExporter::eRyx5Ascii)
            options = exporter->GetExportOptions();
        EXPECT_FALSE(exporter->Export(*m_scene, options));
        // Copied into a string while the exporter still exists, since it is searched and printed
        // below.
        const std::string error = exporter->GetLastErrorString();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("target."), std::string::npos) << "the file is named: " << error;
        if (options) options->Destroy(0);
        m_manager.DestroyYRyxExporter(exporter);

        EXPECT_EQ(ReadFile(path), users);
        // The one entry is the user's file; a leftover temporary file would make it two.
        EXPECT_EQ(EntryCount(), 1u) << "a temporary file was left";
        // Each row's target has its own extension, so a file left here would be counted as a
        // second entry by the next case.
        std::filesystem::remove(path);
    }
}

// Export(scene) without options: every row but the RYX ones writes with its writer's own defaults,
// exactly as with the options GetExportOptions gives, and a failure says why, naming the file.
TEST_F(ExporterRowsTest, WithoutOptionsEachRowWritesWithItsWritersDefaults)
{
    AddSkeleton("Hips", "Spine");
    // The marker rows refuse a scene with no marker and no selected node, so the root is selected
    // to give them something to write.
    m_manager.FindYRyxNode("Hips", 0)->SetSelected(true);
    for (int row = YRyxExporter::eRyx5Ascii + 1; row < YRyxExporter::eFileFormatCount; ++row)
    {
        SCOPED_TRACE(YRyxExporter::GetFileFormatDescription(row));
        std::string results[2];
        // Pass 0 exports with a null options pointer, pass 1 with the options the exporter gives,
        // each to a file of its own.
        for (int given = 0; given < 2; ++given)
        {
            const std::string path = Path(std::string(given ? "given." : "none.") + YRyxExporter::GetFileFormatExtension(row));
            YRyxExporter* exporter = m_manager.CreateYRyxExporter();
            exporter->Initialize(path.c_str());
            exporter->SetFileFormat(row);
            YStreamOptions* options = given ? exporter->GetExportOptions() : nullptr;
            const bool written = exporter->Export(*m_scene, options);
            std::string error = exporter->GetLastErrorString();
            if (options) options->Destroy(0);
            m_manager.DestroyYRyxExporter(exporter);
            EXPECT_EQ(error.find("Stream options not set"), std::string::npos) << error;
            // The two passes write to different paths, "none." and "given.", so the path in a
            // failure text is replaced by "FILE"; without that, two equal refusals would compare
            // as different.
            if (!written)
            {
                EXPECT_NE(error.find(path), std::string::npos) << error;
                error.replace(error.find(path), path.size(), "FILE");
            }
            results[given] = written ? "written" : error;
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// A write that a call-out stops half-way (the node being written destroyed) fails, and the file that
// was there stays.
YRyxSdkManager* gExporterRowsManager = nullptr;
void ExporterRowsDestroyRoot(const char*, const char*, float percent)
{
    // Below 40 percent the writer goes on, so the node is destroyed while the write is under way.
    // Later calls find no "Hips" and do nothing, and with the global unset the function has no
    // effect.
    if (percent < 40.0f || !gExporterRowsManager) return;
    if (YRyxNode* node = gExporterRowsManager->FindYRyxNode("Hips", 0))
        gExporterRowsManager->DestroyYRyxNode(node, true);
}

TEST_F(ExporterRowsTest, AWriteStoppedHalfWayLeavesTheUsersFile)
{
    for (const int row : {int(YRyxExporter::eBiovisionBvh), int(YRyxExporter::ePuppeteerVpm),
                          int(YRyxExporter::eWavefrontMov), int(YRyxExporter::eAscensionBrd)})
    {
        SCOPED_TRACE(YRyxExporter::GetFileFormatDescription(row));
        // The row before ended with "Hips" destroyed by the callback, so the skeleton is built
        // again for this one.
        if (!m_manager.FindYRyxNode("Hips", 0)) AddSkeleton("Hips", "Spine");
        // The tracker rows write the selected nodes below the root that stops.
        m_manager.FindYRyxNode("Hips", 0)->SetSelected(true);
        m_manager.FindYRyxNode("Spine", 0)->SetSelected(true);
        // One name serves every row: the format is set by SetFileFormat, not taken from the
        // extension, and rewriting the same file keeps the folder at one entry.
        const std::string path = Path("stopped.txt");
        WriteFile(path, "kept");
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        // The cast below is unchecked, so a row added to the list above must be one whose options
        // are a YStreamOptionsMotion.
        YStreamOptions* options = exporter->GetExportOptions();
        // Enough frames for the progress of every row to pass 40 percent.
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(200);
        gExporterRowsManager = &m_manager;
        options->ProgressCallback = ExporterRowsDestroyRoot;
        EXPECT_FALSE(exporter->Export(*m_scene, options));
        // Cleared before the fixture's manager goes away, so the global is not left pointing at a
        // dead object.
        gExporterRowsManager = nullptr;
        EXPECT_NE(std::string(exporter->GetLastErrorString()).find("The export was stopped"),
                  std::string::npos)
            << exporter->GetLastErrorString();
        options->Destroy(0);
        m_manager.DestroyYRyxExporter(exporter);
        EXPECT_EQ(ReadFile(path), "kept");
        EXPECT_EQ(EntryCount(), 1u);
    }
}

} // namespace

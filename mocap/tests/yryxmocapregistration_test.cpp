// The importer and exporter rows the library fills: each format written through the exporter and
// read back through the importer.
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "mocap/yryxmocapregistration.h"
#include "mocap/tests/yryxmocaptest.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace registrationtest
{
using namespace ryxmocaptest;

// Drives the motion formats the way an application does, through an exporter and an importer told
// which row to use, instead of through the readers and writers themselves. The round-trip tests
// key two markers, export them, delete them, import the file into the same scene and compare names
// and positions. Other tests check that a failed write or read comes back as a failed Export or
// Import. The folder, manager and scene come from the base fixture, and the order is Initialize,
// SetFileFormat, options, then Export or Import.
class MocapRegistrationTest : public MocapTest
{
};

TEST_F(MocapRegistrationTest, ImporterAndExporterRowsReachTheFormats)
{
    struct Case
    {
        int exportRow;
        int importRow;
        const char* file;
        const char* parent;
        // The names expected after the round trip. TRC and C3D give back A and B, while AOA and
        // MCD number the markers from 1.
        std::vector<std::string> names;
    } cases[] = {
        {YRyxExporter::eMotionAnalysisTrc,
         YRyxImporter::eMotionAnalysisTrc,
         "take.trc",
         "Model::TRC:optical",
         {"A", "B"}},
        {YRyxExporter::eAdaptiveOpticsAoa,
         YRyxImporter::eAdaptiveOpticsAoa,
         "take.aoa",
         "Model::AOA:optical",
         {"Marker1", "Marker2"}},
        {YRyxExporter::eSuperfluoMcd,
         YRyxImporter::eSuperfluoMcd,
         "take.mcd",
         "Model::MCD:optical",
         {"Marker1", "Marker2"}},
        {YRyxExporter::eViconC3d, YRyxImporter::eViconC3d, "take.c3d", "Model::C3D:optical", {"A", "B"}},
    };
    // SetUp has already made this call, so the test runs with the formats registered twice.
    YRyxMocap_RegisterFormats();
    const YTime period = PeriodOf(30.0);
    const Frames a = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // The second marker has its own signs and fractions, so markers swapped on the way would show
    // in the comparison below.
    const Frames b = {{-1, -2, -3, 0}, {7.5, 8.5, 9.5, 0}};
    for (const Case& c : cases)
    {
        YRyxNode* set = AddMarkerSet();
        AddMarker(set, "A", a, YTime(), period);
        AddMarker(set, "B", b, YTime(), period);
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(Path(c.file).c_str()));
        // The row is set before the options are asked for, because the kind of options depends on
        // it; the cast below needs a row that gives motion options.
        exporter->SetFileFormat(c.exportRow);
        YStreamOptions* options = exporter->GetExportOptions();
        ASSERT_NE(options, nullptr) << c.file;
        // Matches the two keys per marker and the two samples taken after the import.
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(2);
        EXPECT_TRUE(exporter->Export(*m_scene, options)) << c.file;
        // Options go back to the exporter that made them, so this comes before the exporter is
        // destroyed.
        exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
        // Removing the source markers leaves the scene to the import, so what is compared can only
        // have come from the file.
        m_manager.DestroyYRyxNode(set, true);

        YRyxImporter* importer = m_manager.CreateYRyxImporter();
        ASSERT_TRUE(importer->Initialize(Path(c.file).c_str()));
        importer->SetFileFormat(c.importRow);
        ASSERT_TRUE(importer->Import(*m_scene)) << c.file << ": " << importer->GetLastErrorString();
        m_manager.DestroyYRyxImporter(importer);
        YRyxNode* parent = TopNode(c.parent);
        ASSERT_NE(parent, nullptr) << c.file;
        EXPECT_EQ(ChildNames(parent), c.names);
        // Curves are evaluated at 0 and 1/30 second instead of counting keys. The tolerance grows
        // with the value: for 9.5 it is 1e-6 * 10.5, while occlusion must match exactly.
        ExpectFrames(Sample(parent->GetChild(1), YTime(), period, 2), b, 1e-6, c.file);
        m_manager.DestroyYRyxNode(parent, true);
    }
}

// A target that cannot be replaced (a folder) fails the export when the file is created, with the
// system's reason; a plain file does not.
TEST_F(MocapRegistrationTest, TheExporterReportsWhetherTheFileWasWritten)
{
    YRyxMocap_RegisterFormats();
    // Opening a folder for writing fails even for the superuser, which a file without write
    // permission would not ensure.
    ASSERT_EQ(mkdir(Path("folder.aoa").c_str(), 0700), 0);
    YRyxNode* set = AddMarkerSet();
    AddMarker(set, "A", {{1, 2, 3, 0}}, YTime(), PeriodOf(30.0));
    // The same scene goes to both targets, so the folder's failure cannot be blamed on the marker
    // or the options.
    for (const char* file : {"folder.aoa", "plain.aoa"})
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(Path(file).c_str()));
        exporter->SetFileFormat(YRyxExporter::eAdaptiveOpticsAoa);
        YStreamOptions* options = exporter->GetExportOptions();
        ASSERT_NE(options, nullptr) << file;
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(1);
        // Serves as the expected result of Export as well as the choice of whether to check the
        // message.
        const bool plain = std::string(file) == "plain.aoa";
        EXPECT_EQ(exporter->Export(*m_scene, options), plain) << file;
        if (!plain)
        {
            // The text in brackets is the system's own wording for the error, so the check depends
            // on the platform and its language setting.
            EXPECT_EQ(exporter->GetLastErrorString(),
                      "Cannot open file \"" + Path(file) + "\" for writing (Is a directory).");
        }
        exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
    }
    // The failed export must leave the folder in place, neither removed nor replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(Path("folder.aoa")));
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("plain.aoa")));
}

// Import has to return false for a damaged TRC file, and the scene, empty before the call, must
// stay empty instead of keeping half-built nodes.
TEST_F(MocapRegistrationTest, AFailedReadReachesTheImporter)
{
    YRyxMocap_RegisterFormats();
    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(DataPath("trc_bad_type5.trc").c_str()));
    importer->SetFileFormat(YRyxImporter::eMotionAnalysisTrc);
    EXPECT_FALSE(importer->Import(*m_scene));
    EXPECT_EQ(m_scene->GetRootNode()->GetChildCount(), 0);
    m_manager.DestroyYRyxImporter(importer);
}

} // namespace registrationtest

namespace registrationtest
{

// The tracker and table formats through the importer's and exporter's rows (VPM rows pass through
// inches, hence the tolerance), and the skeleton format's import row.
TEST_F(MocapRegistrationTest, TrackerAndTableRowsReachTheFormats)
{
    struct Case
    {
        int exportRow;
        int importRow;
        const char* file;
        const char* parent;
        // VPM keeps the names A and B, whereas BRD and MOV number the markers from 0, unlike the
        // AOA and MCD rows above, which start at 1.
        std::vector<std::string> names;
    } cases[] = {
        {YRyxExporter::eAscensionBrd, YRyxImporter::eAscensionBrd, "take.brd", "Model::BRD:reference",
         {"Marker0", "Marker1"}},
        {YRyxExporter::ePuppeteerVpm, YRyxImporter::ePuppeteerVpm, "take.vpm", "Model::VPM:reference", {"A", "B"}},
        {YRyxExporter::eWavefrontMov, YRyxImporter::eWavefrontMov, "take.mov", "Model::MOV:reference",
         {"Marker0", "Marker1"}},
    };
    YRyxMocap_RegisterFormats();
    const YTime period = PeriodOf(30.0);
    const Frames b = {{-1, -2, -3, 0}, {7.5, 8.5, 9.5, 0}};
    for (const Case& c : cases)
    {
        YRyxNode* set = AddMarkerSet();
        AddMarker(set, "A", {{1, 2, 3, 0}, {4, 5, 6, 0}}, YTime(), period);
        AddMarker(set, "B", b, YTime(), period);
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        ASSERT_TRUE(exporter->Initialize(Path(c.file).c_str()));
        exporter->SetFileFormat(c.exportRow);
        YStreamOptions* options = exporter->GetExportOptions();
        ASSERT_NE(options, nullptr) << c.file;
        static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(2);
        EXPECT_TRUE(exporter->Export(*m_scene, options)) << c.file;
        exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
        // Deleted before the import for the same reason as in the first test: the names and
        // samples must come from the file.
        m_manager.DestroyYRyxNode(set, true);

        YRyxImporter* importer = m_manager.CreateYRyxImporter();
        ASSERT_TRUE(importer->Initialize(Path(c.file).c_str()));
        importer->SetFileFormat(c.importRow);
        ASSERT_TRUE(importer->Import(*m_scene)) << c.file << ": " << importer->GetLastErrorString();
        m_manager.DestroyYRyxImporter(importer);
        YRyxNode* parent = TopNode(c.parent);
        ASSERT_NE(parent, nullptr) << c.file;
        EXPECT_EQ(ChildNames(parent), c.names);
        // Ten times wider than in the first test: 7.5 may be off by 1e-5 * 8.5, or 8.5e-5.
        ExpectFrames(Sample(parent->GetChild(1), YTime(), period, 2), b, 1e-5, c.file);
        m_manager.DestroyYRyxNode(parent, true);
    }

    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    // This format has no export step here, so a skeleton from the test data folder is read instead
    // of a file written by the test.
    ASSERT_TRUE(importer->Initialize(DataPath("skeleton.bvh").c_str()));
    importer->SetFileFormat(YRyxImporter::eBiovisionBvh);
    // A failure here does not end the test, so the importer is still destroyed and the parent is
    // still looked up.
    EXPECT_TRUE(importer->Import(*m_scene)) << importer->GetLastErrorString();
    m_manager.DestroyYRyxImporter(importer);
    EXPECT_NE(TopNode("Model::BVH:reference"), nullptr);
}

} // namespace registrationtest

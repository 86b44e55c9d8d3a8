// An HTR file read either way (the configuration key that keys rotations relative to the rest or
// not) and written to HTR, then saved as RYX (versions 6 and 5, binary and ASCII) and loaded again,
// writes the same HTR file: the limits the HTR writer takes its segments from stay through its
// write and come through the RYX file.
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/yconfigfile.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "mocap/tests/yryxwrittentext.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace ryxsdk_600;

// Segments whose rests turn, below a turned root, three frames.
const char* const kHtrThroughRyxFile = "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments 3\n"
                                       "NumFrames 3\nDataFrameRate 30\nEulerRotationOrder ZYX\n"
                                       "CalibrationUnits mm\nRotationUnits Degrees\nGlobalAxisofGravity Y\n"
                                       "BoneLengthAxis Y\nScaleFactor 1.0\n"
                                       "[SegmentNames&Hierarchy]\nHips\tGLOBAL\nSpine\tHips\nLeg\tHips\n"
                                       "[BasePosition]\nHips\t10\t900\t-20\t0\t30\t0\t100\n"
                                       "Spine\t0\t100\t0\t15\t0\t-10\t300\nLeg\t60\t-80\t0\t0\t0\t170\t450\n"
                                       "[Hips]\n1\t0\t0\t0\t0\t0\t0\t1\n2\t10\t0\t-5\t5\t10\t15\t1\n"
                                       "3\t20\t0\t-10\t-5\t20\t30\t1\n"
                                       "[Spine]\n1\t0\t0\t0\t0\t0\t0\t1\n2\t1\t2\t3\t10\t-5\t20\t1\n"
                                       "3\t2\t4\t6\t20\t-10\t40\t1\n"
                                       "[Leg]\n1\t0\t0\t0\t0\t0\t0\t1\n2\t0\t0\t0\t30\t0\t0\t1\n"
                                       "3\t0\t0\t0\t60\t45\t0\t1\n[EndOfFile]\n";

class HtrThroughRyxTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::RegisterFormats();
    }

    // Through the importer's row; the RYX rows find their kind from the file.
    bool Import(YRyxScene& scene, int row, const std::string& path)
    {
        YRyxImporter* importer = m_manager.CreateYRyxImporter();
        bool ok = importer->Initialize(path.c_str());
        importer->SetFileFormat(row);
        YStreamOptions* options = ok ? importer->GetImportOptions() : nullptr;
        ok = ok && importer->Import(scene, options);
        EXPECT_TRUE(ok) << path << ": " << importer->GetLastErrorString();
        importer->ReleaseImportOptions(options);
        m_manager.DestroyYRyxImporter(importer);
        return ok;
    }

    // Through the exporter's row with its own options (an HTR write: the scene's only skeleton, its
    // current take).
    bool Export(YRyxScene& scene, int row, const std::string& path)
    {
        YRyxExporter* exporter = m_manager.CreateYRyxExporter();
        bool ok = exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        YStreamOptions* options = ok ? exporter->GetExportOptions() : nullptr;
        ok = ok && exporter->Export(scene, options);
        EXPECT_TRUE(ok) << path << ": " << exporter->GetLastErrorString();
        if (options) exporter->ReleaseExportOptions(options);
        m_manager.DestroyYRyxExporter(exporter);
        return ok;
    }

    YRyxSdkManager m_manager;
};

TEST_F(HtrThroughRyxTest, AnHtrSceneSavedAsRyxWritesTheSameHtr)
{
    const std::string source = Path("walk.htr");
    WriteFile(source, kHtrThroughRyxFile);
    for (const char* minimize : {"No", "Yes"})
    {
        ASSERT_TRUE(
            YConfigFile("@Application.txt").Set("MotionImportHTR", "MinimizeRotationOffset", minimize));
        YRyxScene* read = m_manager.CreateYRyxScene();
        ASSERT_TRUE(Import(*read, YRyxImporter::eMotionAnalysisHtr, source)) << minimize;
        const std::string direct = Path("direct.htr");
        ASSERT_TRUE(Export(*read, YRyxExporter::eMotionAnalysisHtr, direct)) << minimize;
        const std::string written = ReadFile(direct);
        for (const int row : {YRyxExporter::eRyxBinary, YRyxExporter::eRyxAscii, YRyxExporter::eRyx5Binary,
                              YRyxExporter::eRyx5Ascii})
        {
            const std::string label =
                std::string(minimize) + ", " + YRyxExporter::GetFileFormatDescription(row);
            const std::string saved = Path("saved.ryx");
            ASSERT_TRUE(Export(*read, row, saved)) << label;
            YRyxScene* loaded = m_manager.CreateYRyxScene();
            ASSERT_TRUE(Import(*loaded, YRyxImporter::eRyxBinary, saved)) << label;
            const std::string through = Path("through.htr");
            ASSERT_TRUE(Export(*loaded, YRyxExporter::eMotionAnalysisHtr, through)) << label;
            ryxmocaptest::ExpectSameFileText(written, ReadFile(through), label);
            m_manager.DestroyYRyxScene(loaded, true);
        }
        m_manager.DestroyYRyxScene(read, true);
    }
}

} // namespace

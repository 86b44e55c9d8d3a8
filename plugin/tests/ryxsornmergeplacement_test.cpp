// A file merged back into the scene it came from, with a master scale or an up-axis turn on the
// export's or the import's side: the merged nodes keep their places in the scene and the log says
// what placed them in the file; no empty "Ryx_Root" is left in the scene, and an exclusive merge
// logs that node as it logs every other node it leaves out.
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/ryxsornsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "plugin/sornutility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{

const char kMergePlacementScene[] = R"(node transform stand
set |stand.translate 1 2 3
node joint hip
set |hip.translate 0 4 0
)";

class PluginMergePlacement : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::PrepareFolder(m_dir);
    }
};

TEST_F(PluginMergePlacement, AMergeIntoTheSourceSaysWhatPlacedTheFileAndLeavesNoEmptyRoot)
{
    struct Case
    {
        const char* name;
        double exportScale, importScale;
        char exportAxis, importAxis;
        const char* mode;
        std::vector<std::string> logged;
    };
    const std::string kept = " holds only nodes merged into the scene (\"stand\", \"hip\"): it is left out";
    const Case cases[] = {
        {"export scale, merge", 2, 1, 'y', 'y', "merge", {"Node \"Ryx_Root\" of the file, which places its nodes with scale 2," + kept}},
        {"export turn, merge", 1, 1, 'z', 'y', "merge",
         {"Node \"Ryx_Root\" of the file, which places its nodes with a turn of -90 0 0 degrees," + kept}},
        {"export scale, exclusive merge", 2, 1, 'y', 'y', "exmerge",
         {"Exclusive merge: node \"Ryx_Root\" of the file has no node of its name in the scene, and is left out.",
          "Node \"Ryx_Root\" of the file, which places its nodes with scale 2," + kept}},
        {"import scale, merge", 1, 2, 'y', 'y', "merge",
         {"The import's placement (scale 2, from its master scale and up axis) places no node merged into the "
          "scene: \"stand\", \"hip\" keep their places there."}},
        {"import turn, merge", 1, 1, 'y', 'z', "merge",
         {"The import's placement (a turn of 90 0 0 degrees, from its master scale and up axis) places no node "
          "merged into the scene: \"stand\", \"hip\" keep their places there."}},
    };
    // An export is made once for its build, up axis and settings: cases that differ only on the
    // import's side merge the same file.
    std::map<std::string, std::string> exports;
    for (const int build : {65, 60})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", build " + std::to_string(build));
            const std::string folder = Path(std::string(c.mode) + std::to_string(build) + c.exportAxis + c.importAxis +
                                            std::to_string(int(c.exportScale)) + std::to_string(int(c.importScale)));
            std::filesystem::create_directories(folder);
            const std::string scene = folder + "/scene.sorn";
            ryxsweep::WriteBytes(scene, kMergePlacementScene);
            const std::string settings = "[Sorn" + std::to_string(build) + "]\nkExportMasterScale = " +
                                         SweepNumber(c.exportScale) + "\nkImportMasterScale = " +
                                         SweepNumber(c.importScale) + "\n";
            const std::string exportKey = std::to_string(build) + c.exportAxis + settings;
            std::string& file = exports[exportKey];
            if (file.empty())
            {
                file = folder + "/trip.ryx";
                const SornSessionOutcome exported = RunSornSession(
                    build, folder, scene,
                    {std::string("upAxis -axis ") + c.exportAxis, "RYXExportShowUI -v false", "RYXExport -f " + SornQuote(file)},
                    settings);
                ASSERT_EQ(exported.status, 0) << exported.err;
            }
            const SornSessionOutcome merged = RunSornSession(
                build, folder, scene,
                {std::string("upAxis -axis ") + c.importAxis, "RYXImportShowUI -v false", std::string("RYXImportMode -v ") + c.mode,
                 "RYXImport -f " + SornQuote(file), "sornListScene"},
                settings);
            ASSERT_EQ(merged.status, 0) << merged.err;
            for (const std::string& line : c.logged)
                EXPECT_NE(merged.log.find(line), std::string::npos) << line << "\nlog:\n" << merged.log;
            EXPECT_EQ(merged.out.find("Ryx_Root"), std::string::npos) << merged.out;
        }
}

} // namespace

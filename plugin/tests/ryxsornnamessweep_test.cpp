// The names sweep through the plug-in, with both of its builds in the stand-in host: a file holding
// each kind of name on each object the plug-in carries (yryxnamessweep.h) imported into a new
// session and exported again (file -> host -> file), and a host scene holding names the host takes
// (namespaces, long names, names apart only in case) and texture file names of every kind exported
// and imported again (host -> file -> host). Each is judged against the same work with the plain
// names: what the import and the export said (their warnings and the plug-in's log) must name every
// name that does not come back.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornprocess.h"
#include "plugin/tests/yryxnamessweep.h"
#include "plugin/tests/yryxsweep.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;
using namespace ryxnames;

const int kPluginNamesBuilds[] = {65, 60};

class PluginNamesSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ryxsweep::PrepareFolder(m_dir);
    }

    static PluginNamesRun Sorn(int build, const std::string& folder, const std::string& scene,
                               const std::vector<std::string>& commands)
    {
        return SornSession(build, folder, scene, commands);
    }

    // The file -> host -> file road: the scene of the naming written by the SDK, imported by the
    // build into a new session and exported; the export read back by the SDK.
    NamesOutcome ThroughTheHost(int build, const NamesNaming& naming, const std::string& folder)
    {
        NamesOutcome outcome;
        outcome.where = folder;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const std::string in = folder + "/in.ryx", out = folder + "/out.ryx";
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            outcome.made = NamesBuild(manager, *scene, folder, naming);
            if (outcome.made.empty()) outcome.made = NamesHeld(*scene, naming);
            if (!outcome.made.empty()) return outcome;
            const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, in);
            if (!write.written)
            {
                outcome.made = "the SDK writes no such file: " + write.error;
                return outcome;
            }
        }
        ryxsweep::WriteBytes(out, "the file of the user's\n");
        const PluginNamesRun run = Sorn(build, folder, "",
                                        {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                                         "RYXImport -f " + SornQuote(in), "RYXExport -f " + SornQuote(out)});
        // the log's date is no part of what was said
        std::istringstream said(run.out + run.err + run.log);
        for (std::string line; std::getline(said, line);)
            if (!line.starts_with("Date: ")) outcome.message += line + "\n";
        outcome.written = run.status == 0 && ryxsweep::ReadBytes(out) != "the file of the user's\n";
        if (!outcome.written)
        {
            outcome.error = "sorn ended " + std::to_string(run.status) + ": " + run.err;
            outcome.targetKept = ryxsweep::ReadBytes(out) == "the file of the user's\n";
            return outcome;
        }
        YRyxSdkManager manager;
        YRyxScene* read = manager.CreateYRyxScene();
        outcome.read = ryxroad::RoadImport(manager, *read, YRyxExporter::eRyxBinary, out, nullptr);
        if (outcome.read.empty()) NamesTake(outcome, *read);
        return outcome;
    }

    const NamesOutcome& Plain(int build)
    {
        auto found = m_plain.find(build);
        if (found != m_plain.end()) return found->second;
        return m_plain[build] = ThroughTheHost(build, {}, Path("plain"));
    }

    // The objects the plug-in carries (the plain file's that come back), and the poses, which a
    // host holds too: one dropped must be said.
    std::vector<int> Objects(int build)
    {
        const NamesOutcome& plain = Plain(build);
        std::vector<int> objects;
        if (!plain.written || !plain.read.empty()) return objects;
        for (int object = 0; object < eNamesObjectCount; ++object)
            if (!plain.names[object].empty() || object == eNamesPose) objects.push_back(object);
        return objects;
    }

    // One cell; run in a child process, which an exception must not leave running the tests.
    std::string Cell(int build, int object, const std::vector<std::string>& names)
    {
        try
        {
            return CellHere(build, object, names);
        }
        catch (const std::exception& error)
        {
            return std::string("exception: ") + error.what();
        }
    }

    std::string CellHere(int build, int object, const std::vector<std::string>& names)
    {
        const NamesOutcome& plain = Plain(build);
        if (!plain.made.empty()) return "-";
        if (!plain.written || !plain.read.empty()) return "the plain scene fails: " + NamesShown(plain.error + plain.read);
        if (names.size() > size_t(NamesInstances(object))) return "-";
        // an import takes the one take the user chooses (the first by default): the file's others are
        // not the road's
        if ((object == eNamesTake || object == eNamesTakeText) && names.size() > 1) return "-";
        const NamesNaming naming = NamesNamingOf(object, names);
        const NamesOutcome test = ThroughTheHost(build, naming, Path("case"));
        return NamesVerdict({"plug-in"}, object, naming, plain, test);
    }

    // The host -> file -> host road of a texture file name: a textured plane whose file texture
    // names an image of the name (set by a command, which takes any text), exported by the build,
    // imported into a new session and exported again; "" when both files name the image, else what
    // they name, and what was said.
    std::string TextureFileTrip(int build, const std::string& name, const std::string& folder, std::string& said)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "/images");
        const std::string image = folder + "/images/" + name + ".png";
        ryxsweep::WriteBytes(image, std::string("\x89PNG\r\n\x1a\n", 8) + "named");
        if (std::error_code missing; !std::filesystem::exists(image, missing)) return "-";
        const std::string scene = folder + "/scene.sorn";
        ryxsweep::WriteBytes(scene, "node transform plane\nnode mesh planeShape -parent |plane\n"
                                    "mesh |plane|planeShape -points 0 0 0 1 0 0 1 0 1 0 0 1 -polygons 4 0 1 2 3\n"
                                    "node fileTexture picture\n"
                                    "node lambert paint\nnode shadingGroup paintSG\n"
                                        "connect paint.outColor paintSG.surfaceShader\n"
                                        "member paintSG |plane|planeShape -polygons 0\n"
                                        "connect picture.outColor paint.color\n");
        const std::string file = folder + "/trip.ryx", again = folder + "/again.ryx";
        const PluginNamesRun run =
            Sorn(build, folder, scene,
                 {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                  "setAttr picture.fileTextureName -type \"string\" " + SornQuote(image), "RYXExport -f " + SornQuote(file),
                  "RYXImport -f " + SornQuote(file), "RYXExport -f " + SornQuote(again)});
        said = run.out + run.err + run.log;
        if (run.status != 0) return "sorn ended " + std::to_string(run.status) + ": " + NamesShown(run.err);
        for (const std::string& written : {file, again})
        {
            YRyxSdkManager manager;
            YRyxScene* read = manager.CreateYRyxScene();
            if (const std::string fault = ryxroad::RoadImport(manager, *read, YRyxExporter::eRyxBinary, written, nullptr);
                !fault.empty())
                return fault;
            if (read->GetEntity()->GetTextureCount() != 1) return "no texture";
            const std::string named = read->GetEntity()->GetTexture(0)->GetFileName();
            if (named != image) return named;
        }
        return "";
    }

    std::map<int, NamesOutcome> m_plain;
    ryxsweep::PinnedFiles m_pinned;
};

} // namespace

// Both builds × every object the plug-in carries × every kind of name, file -> host -> file. Without
// RYX_SWEEP_FULL a slice: a few kinds on nodes and materials.
TEST_F(PluginNamesSweep, FileThroughTheHostKeepsOrSaysEveryName)
{
    const std::set<std::string> sliceKinds = {"blank", "colon"};
    struct Case
    {
        int build, object;
        size_t kind;
    };
    std::vector<Case> cases;
    std::map<int, std::vector<int>> objects;
    for (int build : kPluginNamesBuilds)
    {
        objects[build] = Objects(build);
        EXPECT_FALSE(objects[build].empty()) << build << ": " << Plain(build).error << Plain(build).read;
        for (int object : objects[build])
            for (size_t k = 0; k < NamesKinds().size(); ++k)
                if (SweepTable::Full() ||
                    (sliceKinds.count(NamesKinds()[k].column) && (object == eNamesNode || object == eNamesMaterial) && build == 65))
                    cases.push_back({build, object, k});
    }
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return Cell(cases[i].build, cases[i].object, NamesKinds()[cases[i].kind].names); });
    SweepTable table(std::string("Plug-in builds × objects × kinds of name, file -> host -> file") +
                         (SweepTable::Full() ? "" : " (a slice)"),
                     "build · object");
    table.Holding(NamesHolding());
    table.NotApplicable(NamesNotApplicable());
    for (const NamesKind& kind : NamesKinds())
        table.Columns({kind.column});
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = "ryxsorn" + std::to_string(cases[i].build) + " · " + kNamesObjectNames[cases[i].object];
        table.Set(row, NamesKinds()[cases[i].kind].column, cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << " × " << NamesKinds()[cases[i].kind].column << ": " << cells[i];
    }
}

// Both builds × every kind of name as a texture's file name, host -> file -> host: the texture comes
// back naming the same file, or what was said names it.
TEST_F(PluginNamesSweep, TextureFileNamesComeBackThroughTheFile)
{
    struct Case
    {
        int build;
        size_t kind;
    };
    std::vector<Case> cases;
    for (int build : kPluginNamesBuilds)
        for (size_t k = 0; k < NamesKinds().size(); ++k)
            if (NamesKinds()[k].names.size() == 1 && (SweepTable::Full() || NamesKinds()[k].column == "backslash"))
                cases.push_back({build, k});
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            std::string said, back;
            const std::string& name = NamesKinds()[cases[i].kind].names[0];
            try
            {
                back = TextureFileTrip(cases[i].build, name, Path("texture"), said);
            }
            catch (const std::exception& error)
            {
                return std::string("exception: ") + error.what();
            }
            if (back == "-") return std::string("-");
            if (back.empty()) return std::string("comes back");
            return NamesLineHolds(said, {YQuotedName(name.c_str(), name.size())}) ? std::string("changed, said")
                                                                                  : "came back " + NamesShown(back) + " without a word";
        });
    SweepTable table(std::string("Plug-in builds × kinds of name as a texture file's, host -> file -> host") +
                         (SweepTable::Full() ? "" : " (a slice)"),
                     "build");
    table.Holding(NamesHolding());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = "ryxsorn" + std::to_string(cases[i].build);
        table.Set(row, NamesKinds()[cases[i].kind].column, cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << " × " << NamesKinds()[cases[i].kind].column << ": " << cells[i];
    }
}

// The looks sweep: every property that a material, a texture, a camera and a light list (their own
// and those of their kind), set off its default to a value of its type, through every exporter row
// that writes them and back and through the SDK's copy of the object. A cell compares the
// properties of the scene read back with those written (io/tests/yryxoutcome.h), apart from what
// the plain scene's trip changes already, and classifies what differs as the outcome does: it comes
// back, the format has no place for it and the README says so, or the write's or read's message
// names it. Columns are roads: takes and take calls can be added beside them.
#include "foundation/tests/sweeptable.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/tests/yryxlookssweep.h"
#include "plugin/tests/yryxroadsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
using namespace ryxlooks;

// What a trip of the sweep's scene (with the property set off, or plain) changed: the differences
// of the properties, the write's and read's messages, or why it was not written or read.
struct LooksTrip
{
    std::vector<ryxroad::RoadDifference> differences;
    std::string message;
    std::string failed;
};

LooksTrip LooksRun(int row, const LooksProperty* set, const std::string& folder)
{
    LooksTrip trip;
    std::filesystem::create_directories(folder);
    YRyxSdkManager manager;
    LooksScene built(manager, folder);
    if (set)
        if (YProperty* property = built.Properties(set->kind)->FindPropertyByName(set->name.c_str()))
            LooksSetOff(*property, built.Defaults(set->kind));
    ryxroad::RoadCapture before, after;
    LooksCapture(*built.scene, before);
    if (row == kLooksCopy)
    {
        // each object copied into a new one of its kind
        YRyxMaterial* material = manager.CreateYRyxMaterial("Paint");
        *material = *built.material;
        YRyxTexture* texture = manager.CreateYRyxTexture("Grain");
        *texture = *built.texture;
        YRyxCamera* camera = manager.CreateYRyxCamera();
        YRyxLight* light = manager.CreateYRyxLight();
        YRyxScene* copy = manager.CreateYRyxScene();
        YRyxNode* box = manager.CreateYRyxNode("Box");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        box->SetNodeAttribute(mesh);
        copy->GetRootNode()->AddChild(box);
        ryxsweep::CubeFaces(*mesh);
        mesh->AM(material, 0);
        mesh->AT(texture, 0);
        // a camera's and a light's animated values are their node's: the node is copied too, and
        // the attribute copied once attached (attaching sets its channels to their defaults)
        for (auto [from, attribute] : {std::pair<YRyxNode*, YRyxNodeAttribute*>{built.cam, camera}, {built.lamp, light}})
        {
            YRyxNode* node = manager.CreateYRyxNode(from->GetNameWithoutNameSpacePrefix().ToChars());
            *node = *from;
            node->SetNodeAttribute(attribute);
            copy->GetRootNode()->AddChild(node);
        }
        *camera = *built.camera;
        *light = *built.light;
        LooksCapture(*copy, after);
    }
    else
    {
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *built.scene, row, path);
        trip.message = write.message;
        if (!write.written)
        {
            trip.failed = write.error.empty() ? "not written, nothing said" : "refused";
            return trip;
        }
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        ryxroad::RoadRead gave;
        const std::string read = ryxroad::RoadImport(readManager, *back, row, path, built.scene, {}, &gave);
        trip.message += "\n" + gave.message;
        if (!read.empty())
        {
            trip.failed = "not read: " + read;
            return trip;
        }
        LooksCapture(*back, after);
    }
    trip.differences = ryxroad::RoadCompare(before, after);
    return trip;
}

// The cell of a property through a road: what its trip changed beyond the plain trip's changes,
// classified.
std::string LooksCell(int row, const LooksProperty& property, const LooksTrip& plain, const std::string& folder)
{
    const LooksTrip trip = LooksRun(row, &property, folder);
    if (!trip.failed.empty()) return trip.failed;
    std::set<std::string> already;
    for (const ryxroad::RoadDifference& difference : plain.differences)
        already.insert(difference.text);
    std::vector<ryxroad::RoadDifference> own;
    for (const ryxroad::RoadDifference& difference : trip.differences)
        if (!already.count(difference.text)) own.push_back(difference);
    return ryxroad::RoadClassify(row, own, {}, trip.message);
}

class LooksSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ryxsweep::PrepareFolder(m_dir);
    }
    ryxsweep::PinnedFiles m_pinned;
};

// Every property × every road; without RYX_SWEEP_FULL, a slice: every fourth property through the
// version 6 binary, DXF and 3DS rows.
TEST_F(LooksSweep, EveryPropertyComesBackOrIsNamed)
{
    const std::vector<LooksProperty>& properties = LooksProperties();
    ASSERT_FALSE(properties.empty());
    std::vector<size_t> chosen;
    for (size_t i = 0; i < properties.size(); ++i)
        if (SweepTable::Full() || i % 4 == 0) chosen.push_back(i);
    std::vector<int> roads;
    for (int road : LooksRoads())
        if (SweepTable::Full() || road == YRyxExporter::eRyxBinary || road == YRyxExporter::eAutocadDxf ||
            road == YRyxExporter::e3DStudio3ds)
            roads.push_back(road);
    const std::vector<std::string> results = ryxsweep::RunForked(
        roads.size(),
        [&](size_t r)
        {
            const std::string folder = Path("looks_" + std::to_string(r));
            const LooksTrip plain = LooksRun(roads[r], nullptr, folder + "/plain");
            std::string cells;
            for (size_t i : chosen)
                cells += (plain.failed.empty() ? LooksCell(roads[r], properties[i], plain, folder + "/cell")
                                               : "plain: " + plain.failed) +
                         '\x1f';
            std::filesystem::remove_all(folder);
            return cells;
        },
        600);

    SweepTable table(std::string("Look properties × roads") + (SweepTable::Full() ? "" : " (a slice)"), "property");
    table.Holding({"comes back", "named", "no place"});
    for (size_t r = 0; r < roads.size(); ++r)
    {
        const std::string column = roads[r] == kLooksCopy ? "SDK copy" : YRyxExporter::GetFileFormatDescription(roads[r]);
        std::vector<std::string> cells;
        std::string rest = results[r];
        for (size_t at; (at = rest.find('\x1f')) != std::string::npos; rest = rest.substr(at + 1))
            cells.push_back(rest.substr(0, at));
        if (cells.size() != chosen.size())
        {
            ADD_FAILURE() << column << ": " << results[r];
            continue;
        }
        for (size_t c = 0; c < chosen.size(); ++c)
        {
            const LooksProperty& property = properties[chosen[c]];
            const std::string row = std::string(kLooksKindNames[property.kind]) + " " + property.name;
            table.Set(row, column, cells[c]);
            EXPECT_TRUE(table.Passes(cells[c])) << row << " × " << column << ": " << cells[c];
        }
    }
}

// The SDK's copy of each object carries every listed property set off, in every run (the copy
// is quick: the slice above leaves its column out).
TEST_F(LooksSweep, TheCopyKeepsEveryProperty)
{
    const std::string folder = Path("copy");
    const LooksTrip plain = LooksRun(kLooksCopy, nullptr, folder + "/plain");
    ASSERT_TRUE(plain.failed.empty()) << plain.failed;
    for (const LooksProperty& property : LooksProperties())
        EXPECT_EQ(LooksCell(kLooksCopy, property, plain, folder + "/cell"), "comes back")
            << kLooksKindNames[property.kind] << " " << property.name;
}

} // namespace

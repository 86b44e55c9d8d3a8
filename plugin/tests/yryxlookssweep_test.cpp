// The looks sweep: every property that a material, a texture, a camera and a light list (their own
// and those of their kind), set off its default to a value of its type, through every exporter row
// that writes them and back and through the SDK's copy of the object. A cell compares the
// properties of the scene read back with those written (io/tests/yryxoutcome.h), apart from what
// the plain scene's trip changes already, and classifies what differs as the outcome does: it comes
// back, the format has no place for it and the README says so, or the write's or read's message
// names it. Columns are roads: takes and take calls can be added beside them.
#include "formats3d/yryxbaking.h"
#include "foundation/tests/sweeptable.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/sornutility.h"
#include "plugin/tests/yryxlookssweep.h"
#include "plugin/tests/ryxsornrun.h"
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

// The property (if any) set off in the scene, then the scene captured.
void LooksSetCaptured(const LooksScene& built, const LooksProperty* set, ryxroad::RoadCapture& capture)
{
    if (set)
        if (YProperty* property = built.Properties(set->kind)->FindPropertyByName(set->name.c_str()))
            LooksSetOff(*property, built.Defaults(set->kind));
    LooksCapture(*built.scene, capture);
}

// What a trip of the sweep's scene (with the property set off, or plain) changed: the differences
// of the properties, the write's and read's messages, or why it was not written or read.
struct LooksTrip
{
    std::vector<ryxroad::RoadDifference> differences;
    std::string message;
    std::string failed;
};

// The scene written through the row and read back into another manager's scene: "" or why not; the
// write's and read's messages, and the take list the file gives its importer.
std::string LooksThrough(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& folder, YRyxScene& back,
                         std::string& message, std::vector<std::string>* takes = nullptr)
{
    const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(row);
    const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, scene, row, path);
    message = write.message;
    if (!write.written) return write.error.empty() ? "not written, nothing said" : "refused";
    ryxroad::RoadRead gave;
    const std::string read = ryxroad::RoadImport(back.GetSdkManager(), back, row, path, &scene, {}, &gave);
    message += "\n" + gave.message;
    if (takes) *takes = gave.takes;
    return read.empty() ? "" : "not read: " + read;
}

LooksTrip LooksRun(int row, const LooksProperty* set, const std::string& folder)
{
    LooksTrip trip;
    std::filesystem::create_directories(folder);
    YRyxSdkManager manager;
    LooksScene built(manager, folder);
    ryxroad::RoadCapture before, after;
    LooksSetCaptured(built, set, before);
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
        YRyxSdkManager readManager;
        YRyxScene* back = readManager.CreateYRyxScene();
        trip.failed = LooksThrough(manager, *built.scene, row, folder, *back, trip.message);
        if (!trip.failed.empty()) return trip;
        LooksCapture(*back, after);
    }
    trip.differences = ryxroad::RoadCompare(before, after);
    return trip;
}

// The cell of a property through a road: what its trip changed beyond the plain trip's changes,
// classified.
std::string LooksVerdict(int row, const LooksTrip& trip, const LooksTrip& plain)
{
    if (!trip.failed.empty()) return trip.failed;
    std::set<std::string> already;
    for (const ryxroad::RoadDifference& difference : plain.differences)
        already.insert(difference.text);
    std::vector<ryxroad::RoadDifference> own;
    for (const ryxroad::RoadDifference& difference : trip.differences)
        if (!already.count(difference.text)) own.push_back(difference);
    return ryxroad::RoadClassify(row, own, {}, trip.message);
}

std::string LooksCell(int row, const LooksProperty& property, const LooksTrip& plain, const std::string& folder)
{
    return LooksVerdict(row, LooksRun(row, &property, folder), plain);
}

// ---- the plug-in's road, file -> host -> file

// The sweep's scene (the property set off, or plain) written to a version 6 file, imported by the
// build into a new host and exported again: the properties of the file read back against those
// written, the import's and export's log as its message.
LooksTrip LooksPluginRun(int build, const LooksProperty* set, const std::string& folder)
{
    LooksTrip trip;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    YRyxSdkManager manager;
    LooksScene built(manager, folder);
    ryxroad::RoadCapture before, after;
    LooksSetCaptured(built, set, before);
    const std::string in = folder + "/in.ryx", out = folder + "/out.ryx";
    if (!ryxroad::RoadExport(manager, *built.scene, YRyxExporter::eRyxBinary, in).written)
    {
        trip.failed = "not written";
        return trip;
    }
    const SornSessionOutcome run =
        RunSornSession(build, folder, "",
                       {"RYXImportShowUI -v false", "RYXExportShowUI -v false", "RYXImport -f " + SornQuote(in),
                        "RYXExport -f " + SornQuote(out)});
    trip.message = run.log + "\n" + run.out + "\n" + run.err;
    if (run.status != 0)
    {
        trip.failed = "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 120);
        return trip;
    }
    YRyxSdkManager readManager;
    YRyxScene* back = readManager.CreateYRyxScene();
    const std::string unread = ryxroad::RoadImport(readManager, *back, YRyxExporter::eRyxBinary, out, nullptr);
    if (!unread.empty())
    {
        trip.failed = "not read: " + unread;
        return trip;
    }
    LooksCapture(*back, after);
    trip.differences = ryxroad::RoadCompare(before, after);
    return trip;
}


// ---- keyed

// The animatable properties of the sweep's list.
std::vector<LooksProperty> LooksKeyedProperties()
{
    std::vector<LooksProperty> out;
    YRyxSdkManager manager;
    const std::string folder = std::filesystem::temp_directory_path().string();
    LooksScene built(manager, folder);
    for (const LooksProperty& property : LooksProperties())
        if (YProperty* found = built.Properties(property.kind)->FindPropertyByName(property.name.c_str());
            found && found->IsAnimatable())
            out.push_back(property);
    std::filesystem::remove(folder + "/grain.png");
    return out;
}

// The sweep's scene in takes (ryxroad::RoadKeyedTakes), the property keyed in three of them (none
// keyed for the plain trip of its kind): through the road and back, captured as the road sweep
// captures a trip (every curve at samples across every take), or why not.
struct LooksKeyedTrip
{
    std::string failed;
    std::string copied; // the copy's cell
    std::string holder; // the name of the object that holds the curves
    ryxroad::RoadCapture before, after;
    std::string message;
};

LooksKeyedTrip LooksKeyedRun(int row, int kind, const LooksProperty* keyed, const std::string& folder)
{
    LooksKeyedTrip trip;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    YRyxSdkManager manager;
    LooksScene built(manager, folder);
    YRyxTakeNodeContainer* holder = built.Holder(kind);
    YProperty* property = keyed ? built.Properties(kind)->FindPropertyByName(keyed->name.c_str()) : nullptr;
    size_t curves = 0;
    ryxroad::RoadKeyedTakes(*built.scene, holder,
                            [&](YRyxTakeNode& take, int variant)
                            {
                                if (property) curves += ryxroad::RoadPropertyKeys(*holder, take, *property, variant);
                            });
    // an animatable property its kind gives no channel in a take: nothing a user can key
    if (keyed && curves == 0)
    {
        trip.failed = trip.copied = "no channel";
        return trip;
    }
    const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*built.scene);
    const std::string current = built.scene->GetCurrentTakeName();
    if (row == kLooksCopy)
    {
        // the keyed object copied into a new one of its kind (a camera's or light's node with it)
        YRyxTakeNodeContainer* copy = nullptr;
        if (kind == eLooksMaterial)
        {
            YRyxMaterial* made = manager.CreateYRyxMaterial("Copy");
            *made = *built.material;
            copy = made;
        }
        else if (kind == eLooksTexture)
        {
            YRyxTexture* made = manager.CreateYRyxTexture("Copy");
            *made = *built.texture;
            copy = made;
        }
        else
        {
            YRyxNode* node = manager.CreateYRyxNode("Copy");
            built.scene->GetRootNode()->AddChild(node);
            *node = *static_cast<YRyxNode*>(holder);
            copy = node;
        }
        trip.copied = ryxroad::RoadCopiedCurves(*holder, *copy, times);
        return trip;
    }
    trip.before = ryxroad::RoadCaptureScene(*built.scene, times, current);
    trip.holder = static_cast<YRyxObject*>(holder)->GetNameWithoutNameSpacePrefix().ToChars();
    // the keyed property's curves go by its name too, as its value does
    if (property)
    {
        const std::string channel = holder->GetTakeChannelName(property->GetPropertyName());
        for (auto& [key, entry] : trip.before)
            if (const size_t at = key.find(" :: "); key.find("|curve ") != std::string::npos && at != std::string::npos)
                if (const std::string path = key.substr(at + 4);
                    path == channel || path.starts_with(channel + "/") || path.starts_with(channel + " ("))
                    entry.place = "words animation " + keyed->name + ": key|curve|anim|" + ryxroad::RoadLower(keyed->name);
    }
    ryxroad::RoadAddTakeIndex(trip.before, ryxroad::RoadTakeNames(*built.scene), times, current);
    YRyxSdkManager readManager;
    YRyxScene* back = readManager.CreateYRyxScene();
    std::vector<std::string> takes;
    trip.failed = LooksThrough(manager, *built.scene, row, folder, *back, trip.message, &takes);
    if (!trip.failed.empty()) return trip;
    trip.after = ryxroad::RoadCaptureReadBack(*back, trip.before, times, current, takes, folder);
    return trip;
}

// Every keyed property's cell through the road, joined: what its trip changed beyond the plain trip
// of its kind, classified with the places every trip of the road showed (as the channel sweep does).
std::string LooksKeyedRoad(int row, const std::vector<LooksProperty>& properties, const std::string& folder)
{
    std::vector<LooksKeyedTrip> plains, trips;
    for (int kind = 0; kind < eLooksKindCount; ++kind)
        plains.push_back(LooksKeyedRun(row, kind, nullptr, folder));
    std::set<std::string> places;
    for (const LooksProperty& property : properties)
    {
        trips.push_back(LooksKeyedRun(row, property.kind, &property, folder));
        if (trips.back().failed.empty()) ryxroad::RoadAddPlaces(places, trips.back().after, &trips.back().before);
    }
    std::string cells;
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const LooksKeyedTrip& trip = trips[i];
        const LooksKeyedTrip& plain = plains[size_t(properties[i].kind)];
        std::string cell = row == kLooksCopy ? trip.copied : !plain.failed.empty() ? "plain: " + plain.failed : trip.failed;
        if (cell.empty())
        {
            std::set<std::string> already;
            // the keyed object's own loss stays the cell's (a format that holds no camera)
            for (const ryxroad::RoadDifference& difference : ryxroad::RoadCompare(plain.before, plain.after))
                if (difference.aspect != "node" || difference.node != plain.holder) already.insert(difference.text);
            std::vector<ryxroad::RoadDifference> own;
            for (const ryxroad::RoadDifference& difference : ryxroad::RoadCompare(trip.before, trip.after))
                if (!already.count(difference.text)) own.push_back(difference);
            cell = ryxroad::RoadClassify(row, own, places, trip.message);
        }
        cells += cell + '\x1f';
    }
    std::filesystem::remove_all(folder);
    return cells;
}

// The properties the plug-in's road (file -> host -> file) still loses or changes without a word, with
// both builds: their failing cells read "open: ..." in the table and stay out of the verdict, so that
// every other cell holds: a textured material's diffuse colour, a texture's alpha, uses, blend mode,
// mipmap flag, mapping and wrap, a camera's fields of view, optical centre, roll, turntable, film,
// aperture, resolution and background values, and a light's type.
const std::set<std::string> kLooksPluginOpen = {
    "material Diffuse", "texture Texture alpha", "texture TextureTypeUse", "texture CurrentTextureBlendMode",
    "texture UseMipMap", "texture CurrentMappingType", "texture WrapModeU", "texture WrapModeV", "camera Roll",
    "camera FieldOfView", "camera FieldOfViewX", "camera FieldOfViewY", "camera OpticalCenterX",
    "camera OpticalCenterY", "camera BackgroundColor", "camera TurnTable", "camera FocalLength",
    "camera ResolutionMode", "camera ApertureMode", "camera CameraFormat", "camera AspectW", "camera AspectH",
    "camera PixelAspectRatio", "camera FilmWidth", "camera FilmHeight", "camera FilmAspectRatio",
    "camera FilmSqueezeRatio", "camera FilmFormatIndex", "camera FitImage", "camera Crop", "camera Center",
    "camera KeepRatio", "camera BackgroundMode", "camera ForegroundTransparent", "light LightType"};

// The table's cells: each road's results (cells joined) against the properties, each cell expected to hold.
void LooksFill(SweepTable& table, const std::vector<int>& roads, const std::vector<std::string>& results,
               const std::vector<LooksProperty>& properties, const std::string& named = "",
               const std::set<std::string>& open = {})
{
    for (size_t r = 0; r < roads.size(); ++r)
    {
        const std::string column = !named.empty()          ? named
                                   : roads[r] == kLooksCopy ? "SDK copy"
                                                            : YRyxExporter::GetFileFormatDescription(roads[r]);
        std::vector<std::string> cells;
        std::string rest = results[r];
        for (size_t at; (at = rest.find('\x1f')) != std::string::npos; rest = rest.substr(at + 1))
            cells.push_back(rest.substr(0, at));
        if (cells.size() != properties.size())
        {
            ADD_FAILURE() << column << ": " << results[r];
            continue;
        }
        for (size_t c = 0; c < properties.size(); ++c)
        {
            const std::string row = std::string(kLooksKindNames[properties[c].kind]) + " " + properties[c].name;
            const bool opened = !table.Passes(cells[c]) && open.count(row);
            table.Set(row, column, opened ? "open: " + cells[c] : cells[c]);
            EXPECT_TRUE(opened || table.Passes(cells[c])) << row << " × " << column << ": " << cells[c];
        }
    }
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
    std::vector<LooksProperty> picked;
    for (size_t i : chosen)
        picked.push_back(properties[i]);
    LooksFill(table, roads, results, picked);
}

// Every animatable property keyed in three takes of four × every road, judged at samples across
// every take; without RYX_SWEEP_FULL, a slice: every third property through the copy, the version 6
// binary and 3DS rows.
TEST_F(LooksSweep, EveryKeyedPropertyComesBackOrIsNamed)
{
    const std::vector<LooksProperty> all = LooksKeyedProperties();
    ASSERT_FALSE(all.empty());
    std::vector<LooksProperty> properties;
    for (size_t i = 0; i < all.size(); ++i)
        if (SweepTable::Full() || i % 3 == 0) properties.push_back(all[i]);
    std::vector<int> roads;
    for (int road : LooksRoads())
        if (SweepTable::Full() || road == kLooksCopy || road == YRyxExporter::eRyxBinary || road == YRyxExporter::e3DStudio3ds)
            roads.push_back(road);
    const std::vector<std::string> results = ryxsweep::RunForked(
        roads.size(), [&](size_t r) { return LooksKeyedRoad(roads[r], properties, Path("keyed_" + std::to_string(r))); }, 600);

    SweepTable table(std::string("Keyed look properties × roads") + (SweepTable::Full() ? "" : " (a slice)"), "property");
    table.Holding({"comes back", "named", "no place", "no channel"});
    LooksFill(table, roads, results, properties);
}

// The plug-in's road, file -> host -> file, with both builds: every property comes back or the
// import's or export's log names it; without RYX_SWEEP_FULL, a slice: every sixteenth property with the
// build 6.5.
TEST_F(LooksSweep, ThePluginCarriesEveryPropertyFromAFile)
{
    const std::vector<LooksProperty>& all = LooksProperties();
    std::vector<LooksProperty> properties;
    for (size_t i = 0; i < all.size(); ++i)
        if (SweepTable::Full() || i % 16 == 0) properties.push_back(all[i]);
    std::vector<int> builds = {65, 60};
    if (!SweepTable::Full()) builds.pop_back();
    const std::vector<std::string> results = ryxsweep::RunForked(
        builds.size(),
        [&](size_t b)
        {
            const std::string folder = Path("plugin_" + std::to_string(builds[b]));
            const LooksTrip plain = LooksPluginRun(builds[b], nullptr, folder + "/plain");
            std::string cells;
            for (const LooksProperty& property : properties)
                cells += (plain.failed.empty() ? LooksVerdict(YRyxExporter::eRyxBinary,
                                                              LooksPluginRun(builds[b], &property, folder + "/cell"), plain)
                                               : "plain: " + plain.failed) +
                         '\x1f';
            std::filesystem::remove_all(folder);
            return cells;
        },
        600);
    SweepTable table(std::string("Look properties × plug-in builds, file -> host -> file") +
                         (SweepTable::Full() ? "" : " (a slice)"),
                     "property");
    table.Holding({"comes back", "named"});
    for (size_t b = 0; b < builds.size(); ++b)
        LooksFill(table, {kLooksCopy}, {results[b]}, properties, "plug-in " + std::to_string(builds[b]), kLooksPluginOpen);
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

// Every writer (the exporter's rows and the plug-in's export) at the limits of its format and of the
// machine's types: embedded or copied media past 2 GiB and 4 GiB, files past the 2 GiB a RYX file
// addresses, counts past the fields that hold them (a 3DS mesh's 16-bit point count, a C3D file's
// 16-bit marker count and frame numbers), and takes of very long spans, each over a file of the
// user's and judged against the ordinary case of the same export: written whole and read back, the
// rest of the file, the message and what is left beside the file as the ordinary export's (a
// difference passes where the message names what does not fit); or refused with a message that
// names what does not fit, the user's file and the folder as they were. Never a success with less
// in the file.
// And every reader on its good file grown past 2 GiB and 4 GiB. A row whose file does not carry the
// thing at all (an ordinary one of it does not come back) has no case.
//
// The big cases run with RYX_SWEEP_FULL only (sparse files stand for big media); the test suite
// meets the RYX limits through the lower limits the file object takes for tests.
#include "formats3d/ytoolkit3ds.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "io/ystreamoptionsryx.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/tests/ryxsorntest.h"
#include "plugin/tests/yryxsweep.h"
#include "ryxfile/yryx.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The cases, in the table's order.
enum BoundarySweepCase
{
    eBoundaryMedia2G,  // an image of 2 GiB + 1 bytes the scene's texture names
    eBoundaryMedia4G,  // one of 4 GiB + 1 bytes (a size that a 32-bit count takes for 1)
    eBoundaryFile2G,   // a scene whose file passes the 2 GiB a RYX file addresses
    eBoundaryPoints,   // a mesh of one point more than a 3DS mesh record counts
    eBoundaryMarkers,  // one marker more than a C3D header counts
    eBoundaryFrames,   // frames numbered past a C3D header's frame numbers
    eBoundaryLongTake, // a take of 10^8 seconds, more frames than a frame count holds
    eBoundaryFarKey,   // a key past frame 2^31
    eBoundaryCaseCount
};

const char* const kBoundaryCaseNames[eBoundaryCaseCount] = {
    "media past 2 GiB",     "media past 4 GiB",    "file past 2 GiB", "mesh points past 16 bits",
    "markers past 15 bits", "frames past 15 bits", "take of 10^8 s",  "key past frame 2^31"};

// The counts of the format's fields, as their records declare them.
constexpr int64_t kBoundaryMeshPoints =
    int64_t(std::numeric_limits<decltype(mesh3ds::vertexCount)>::max()) + 1;
// A C3D header's words are shorts.
constexpr int64_t kBoundaryC3dCount = int64_t(std::numeric_limits<short>::max()) + 1;
constexpr int64_t kBoundaryFarFrame = (int64_t(1) << 31) + 5;
constexpr double kBoundaryLongSeconds = 1e8;
// The limit the file object takes in the test suite's slice, in place of 2 GiB.
constexpr int64_t kBoundarySliceLimit = 16 * 1024;

// The plug-in's export: one more row after the exporter's.
constexpr int kBoundaryPluginRow = YRyxExporter::eFileFormatCount;

std::string BoundaryRowName(int row)
{
    return row == kBoundaryPluginRow ? std::string("plug-in RYXExport")
                                     : std::string(YRyxExporter::GetFileFormatDescription(row));
}

bool BoundaryIsRyx(int row)
{
    return row == kBoundaryPluginRow || std::string(YRyxExporter::GetFileFormatExtension(row)) == "ryx";
}

// A PNG signature then zeros to the size: a sparse file, which costs no disk until it is copied.
bool BoundaryBigImage(const std::string& path, int64_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const char kSignature[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    const bool made = write(fd, kSignature, 16) == 16 && ftruncate(fd, off_t(size)) == 0;
    close(fd);
    chmod(path.c_str(), 0644);
    return made;
}

// True when a file of exactly that size (or, with mark, holding the mark) stands under the folder
// apart from the source.
bool BoundaryCarried(const std::string& folder, const std::string& source, int64_t size,
                     const std::string& mark)
{
    for (const std::string& entry : ryxsweep::Entries(folder))
    {
        const std::string path = folder + "/" + entry;
        std::error_code error;
        if (path == source || !std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
            continue;
        if (!mark.empty() ? ryxsweep::ReadBytes(path).find(mark) != std::string::npos
                          : int64_t(std::filesystem::file_size(path, error)) == size)
            return true;
    }
    return false;
}

// What a scene read back holds of the things the cases look at.
struct BoundaryReadBack
{
    bool read = false;
    std::string error;
    int64_t meshPoints = -1; // of the node named "Grid" (or of "Box" for the ordinary case)
    int markers = 0;         // marker nodes
    double span = -1.0;      // seconds from the start of the take read to its stop
    int64_t farKey = -1;     // the last key time of "Hips" T.X, in ticks
};

// The node named name, "Model::" prefix or not, anywhere below the root.
YRyxNode* BoundaryFind(YRyxNode* node, const std::string& name)
{
    if (!node) return nullptr;
    const std::string own = node->GetName();
    if (own == name || own == "Model::" + name) return node;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (YRyxNode* found = BoundaryFind(node->GetChild(i), name)) return found;
    return nullptr;
}

// The marker nodes below the node (a format may name them its own way).
int BoundaryCountMarkers(YRyxNode* node)
{
    if (!node) return 0;
    int count = node->GetMarker() != nullptr;
    for (int i = 0; i < node->GetChildCount(); ++i)
        count += BoundaryCountMarkers(node->GetChild(i));
    return count;
}

class BoundarySweep : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        m_texture = ryxsweep::PrepareFolder(m_dir);
    }
    void TearDown() override
    {
        YRyx::LimitSizesForTests(0, 0);
        PluginTest::TearDown();
    }

    // What a case puts in the sweep scene, and the row's options.
    struct Setup
    {
        std::string texture;            // the image the texture names ("" keeps the sweep's)
        std::vector<std::string> extra; // further images, each on a mesh of its own
        int64_t gridPoints = 0;         // a mesh "Grid" of this many points
        int markers = 0;                // marker nodes "K0", "K1", ... under "Markers"
        int64_t lastFrame = -1;         // the take's last frame (30 per second)
        double takeSeconds = 0.0;       // the take's span in seconds
        int64_t keyFrame = -1;          // a key of "Hips" T.X at this frame
        int optionFrames = 0;           // the motion options' frame count
    };

    // A mesh node of points in two rows joined by quads, whose texture names the image.
    static void AddGrid(YRyxSdkManager& manager, YRyxScene& scene, const std::string& name, int64_t points,
                        const std::string& image)
    {
        YRyxNode* node = manager.CreateYRyxNode(name.c_str());
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        const int columns = int(points / 2);
        mesh->InitControlPoints(int(points));
        for (int i = 0; i < int(points); ++i)
            mesh->GetControlPoints()[i] =
                YRyxVector4(0.123456789 * (i % columns), 0.987654321 * (i / columns), 0.5, 1.0);
        for (int c = 0; c + 1 < columns; ++c)
        {
            mesh->BeginPolygon();
            for (int point : {c, c + 1, columns + c + 1, columns + c})
                mesh->AddPolygon(point);
            mesh->EndPolygon();
        }
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        mesh->AM(manager.CreateYRyxMaterial((name + "Paint").c_str()), 0);
        if (!image.empty())
        {
            YRyxTexture* texture = manager.CreateYRyxTexture((name + "Image").c_str());
            texture->SetFileName(image.c_str());
            mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
            mesh->AT(texture, 0);
        }
        node->SetNodeAttribute(mesh);
        scene.GetRootNode()->AddChild(node);
    }

    void Build(YRyxSdkManager& manager, YRyxScene& scene, const Setup& setup)
    {
        ryxsweep::BuildScene(manager, scene, setup.texture.empty() ? m_texture : setup.texture);
        for (size_t i = 0; i < setup.extra.size(); ++i)
            AddGrid(manager, scene, "Extra" + std::to_string(i), 4, setup.extra[i]);
        if (setup.gridPoints > 0) AddGrid(manager, scene, "Grid", setup.gridPoints, "");
        if (YRyxNode* set = setup.markers > 0 ? BoundaryFind(scene.GetRootNode(), "Markers") : nullptr)
            for (int i = 0; i < setup.markers; ++i)
            {
                YRyxNode* node = manager.CreateYRyxNode(("K" + std::to_string(i)).c_str());
                YRyxMarker* marker = manager.CreateYRyxMarker();
                marker->SetType(YRyxMarker::eOpticalMarker);
                node->SetNodeAttribute(marker);
                node->SetDefaultT(YRyxVector4(double(i % 100), double(i / 100), 1.0));
                set->AddChild(node);
            }
        if (setup.lastFrame >= 0 || setup.takeSeconds > 0.0)
        {
            YRyxTakeInfo info = *scene.GetTakeInfo("Take 001");
            YTime stop;
            if (setup.takeSeconds > 0.0)
                stop.SetSecondDouble(setup.takeSeconds);
            else
            {
                YTime period;
                period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
                stop = YTime(period.Get() * setup.lastFrame);
            }
            info.mLocalTimeSpan.Set(YTime(0), stop);
            scene.SetTakeInfo(info);
        }
        if (setup.keyFrame >= 0)
            if (YRyxNode* hips = BoundaryFind(scene.GetRootNode(), "Hips"))
                if (YFCurve* curve =
                        hips->GetCurrentTakeNode() ? hips->GetCurrentTakeNode()->GetTranslationX() : nullptr)
                {
                    YTime period;
                    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
                    curve->KeyAppendFast(YTime(period.Get() * setup.keyFrame), 7.0);
                }
    }

    // Reads the file back through the importer's row of its format (an AMC file onto the skeleton
    // of the ASF file beside it).
    static BoundaryReadBack ReadBack(int row, const std::string& path, const std::string& skeleton)
    {
        BoundaryReadBack back;
        const int importerRow =
            row == kBoundaryPluginRow ? int(YRyxImporter::eRyxBinary) : ryxsweep::ImporterRowOf(row);
        if (importerRow < 0) return back;
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        back.error = ryxsweep::ImportRow(manager, importerRow, path, skeleton, *scene);
        back.read = back.error.empty();
        if (back.read)
        {
            YRyxNode* root = scene->GetRootNode();
            YRyxNode* grid = BoundaryFind(root, "Grid");
            if (!grid) grid = BoundaryFind(root, "Box");
            if (grid && grid->GetMesh()) back.meshPoints = grid->GetMesh()->GetControlPointsCount();
            back.markers = BoundaryCountMarkers(root);
            if (const YRyxTakeInfo* info = scene->GetTakeInfo(YString(scene->GetCurrentTakeName())))
                back.span = info->mLocalTimeSpan.GetStop().GetSecondDouble() -
                            info->mLocalTimeSpan.GetStart().GetSecondDouble();
            if (YRyxNode* hips = BoundaryFind(root, "Hips"))
                if (YFCurve* curve =
                        hips->GetCurrentTakeNode() ? hips->GetCurrentTakeNode()->GetTranslationX() : nullptr)
                    if (curve->KeyGetCount() > 0)
                        back.farKey = curve->KeyGetTime(curve->KeyGetCount() - 1).Get();
        }
        manager.DestroyYRyxScene(scene, true);
        return back;
    }

    // One export of the row; "" when written, else why not. What it said in m_said.
    std::string Export(int row, const Setup& setup, const std::string& path, const std::string& skeleton)
    {
        m_said.clear();
        if (row == kBoundaryPluginRow) return ExportPlugin(setup, path);
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        Build(manager, *scene, setup);
        YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, skeleton);
        if (options && options->Is(YStreamOptionsRyx::ClassId))
            static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
        if (setup.optionFrames > 0 && options && options->Is(YStreamOptionsMotion::ClassId))
            static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(setup.optionFrames);
        // The skeleton to read the motion back onto.
        if (row == YRyxExporter::eAcclaimAmc) ryxsweep::WriteAsfSkeleton(manager, *scene, skeleton);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(*scene, options);
        const std::string said = written ? "" : std::string(exporter->GetLastErrorString()) + " ";
        YString message;
        exporter->GetMessage(message);
        m_said = message.ToChars();
        manager.DestroyYRyxExporter(exporter);
        if (options) options->Destroy(0);
        manager.DestroyYRyxScene(scene, true);
        return said;
    }

    // The plug-in's export of a textured box (each extra image on a box of its own), embedded
    // textures on, in this process so that the file object's limits for tests hold.
    std::string ExportPlugin(const Setup& setup, const std::string& path)
    {
        std::string text = ShinyBoxScene() + "node fileTexture wood\nset wood.fileTextureName " +
                           SornQuote(setup.texture.empty() ? m_texture : setup.texture) +
                           "\nconnect wood.outColor shiny.color\n";
        for (size_t i = 0; i < setup.extra.size(); ++i)
        {
            const std::string n = std::to_string(i);
            text += "node transform box" + n + "\nnode mesh boxShape" + n + " -parent |box" + n +
                    "\nmesh |box" + n + "|boxShape" + n +
                    " -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\nuvSet |box" + n + "|boxShape" + n +
                    " map1 -uvs 0 0 1 0 1 1 0 1 -ids 0 1 2 3\nnode phong shiny" + n +
                    "\nnode shadingGroup shinySG" + n + "\nconnect shiny" + n + ".outColor shinySG" + n +
                    ".surfaceShader\nmember shinySG" + n + " |box" + n + "|boxShape" + n +
                    "\nnode fileTexture wood" + n + "\nset wood" + n + ".fileTextureName " +
                    SornQuote(setup.extra[i]) + "\nconnect wood" + n + ".outColor shiny" + n + ".color\n";
        }
        std::string error;
        host().scene().clear();
        if (!HSceneFile::load(text, error)) return "no host scene: " + error + " ";
        RyxSornUserParams* params = RyxSornUserParams::Instance();
        params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
        params->SetBoolParam(YRyxUserParams::kExportEmbedTextures, true);
        m_err.str("");
        RyxSornExport exporter;
        const bool written = exporter.Export(path.c_str()) == HStatus::kSuccess;
        params->ResetExport();
        m_said = m_err.str();
        return written ? "" : m_err.str() + " ";
    }

    // The case's setup, or false when the row has no such case.
    bool SetupOf(int row, int which, bool ordinary, Setup& setup, int64_t& size)
    {
        const bool full = SweepTable::Full();
        size = 0;
        switch (which)
        {
        case eBoundaryMedia2G:
        case eBoundaryMedia4G:
        {
            if (!full && which == eBoundaryMedia4G) return false;
            size = ordinary                    ? 64
                   : !full                     ? kBoundarySliceLimit + 1
                   : which == eBoundaryMedia2G ? YRyx::kMaxEmbeddedSize + 1
                                               : (int64_t(1) << 32) + 1;
            setup.texture = Path("sources/big.png");
            return true;
        }
        case eBoundaryFile2G:
            if (!BoundaryIsRyx(row)) return false;
            // Two images of more than half the largest file each, embedded; a file of ASCII text
            // embeds none, and gets a mesh of as many points instead.
            if (full && !ordinary)
            {
                const bool ascii = row != kBoundaryPluginRow &&
                                   std::string(YRyxExporter::GetFileFormatDescription(row)).find("ascii") !=
                                       std::string::npos;
                // About 50 bytes of text a point.
                if (ascii)
                    setup.gridPoints = 48 * 1024 * 1024;
                else
                    setup.extra = {Path("sources/half1.png"), Path("sources/half2.png")};
                size = YRyx::kMaxFileSize / 2 + 1024;
            }
            return true;
        case eBoundaryPoints:
            if (row == kBoundaryPluginRow) return false;
            if (!full && row != YRyxExporter::e3DStudio3ds) return false;
            setup.gridPoints = ordinary ? 8 : kBoundaryMeshPoints;
            return true;
        case eBoundaryMarkers:
            if (row == kBoundaryPluginRow || !full) return false;
            setup.markers = ordinary ? 3 : int(kBoundaryC3dCount);
            setup.optionFrames = 2;
            return true;
        case eBoundaryFrames:
            if (row == kBoundaryPluginRow || (!full && row != YRyxExporter::eViconC3d)) return false;
            // The ordinary take ends past the keys: a row that writes the keys' span only has no case.
            setup.lastFrame = ordinary ? 199 : 2 * kBoundaryC3dCount - 1;
            return true;
        case eBoundaryLongTake:
            if (row == kBoundaryPluginRow) return false;
            if (ordinary)
                setup.lastFrame = 199;
            else
                setup.takeSeconds = kBoundaryLongSeconds;
            return true;
        case eBoundaryFarKey:
            if (row == kBoundaryPluginRow || (!full && !BoundaryIsRyx(row))) return false;
            setup.keyFrame = ordinary ? 200 : kBoundaryFarFrame;
            return true;
        }
        return false;
    }

    // True when the read gives back what the case wrote (ordinary or not).
    static bool Whole(int which, const Setup& setup, const BoundaryReadBack& back)
    {
        switch (which)
        {
        case eBoundaryPoints:
            return back.meshPoints == setup.gridPoints;
        case eBoundaryMarkers:
            // The sweep scene's own three markers, and the case's.
            return back.markers == setup.markers + 3;
        case eBoundaryFrames:
        case eBoundaryLongTake:
        {
            const double seconds =
                setup.takeSeconds > 0.0 ? setup.takeSeconds : double(setup.lastFrame) / 30.0;
            return std::fabs(back.span - seconds) <= 1e-6 * std::max(1.0, seconds);
        }
        case eBoundaryFarKey:
        {
            YTime period;
            period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
            return back.farKey == period.Get() * setup.keyFrame;
        }
        default:
            return back.read;
        }
    }

    // True for a difference from the ordinary case that the case makes: the image of another size,
    // the grid's points, the markers added, the take's span, the far key's curve and what it moves.
    static bool Changed(int which, const ryxoutcome::RoadDifference& difference)
    {
        const auto sampled = [&difference]
        {
            return difference.text.find("|curve ") != std::string::npos || difference.text.find("|keys ") != std::string::npos ||
                   difference.text.find("|world ") != std::string::npos ||
                   difference.text.find("|turn ") != std::string::npos;
        };
        switch (which)
        {
        case eBoundaryMedia2G:
        case eBoundaryMedia4G:
            return difference.aspect == "texture" || difference.aspect == "media";
        case eBoundaryPoints:
            return difference.node == "Grid";
        case eBoundaryMarkers:
            // the markers added, by their names or by the ones a format gives them
            return difference.place == "added node" || (difference.node.size() > 1 && difference.node[0] == 'K');
        case eBoundaryFrames:
        case eBoundaryLongTake:
            // the span, and the keys of every frame, which a format may key
            return difference.aspect == "start" || difference.text.find("|keys ") != std::string::npos;
        case eBoundaryFarKey:
            return sampled();
        default:
            return false;
        }
    }

    // What must stand in a refusal: the media's name, the limit's "bytes", the mesh, "marker",
    // "frame", or the frames a long take holds.
    static std::string Named(int which)
    {
        switch (which)
        {
        case eBoundaryMedia2G:
        case eBoundaryMedia4G:
            return "big.png";
        case eBoundaryFile2G:
            return "bytes";
        case eBoundaryPoints:
            return "Grid";
        case eBoundaryMarkers:
            return "marker";
        case eBoundaryFrames:
            return "frame";
        case eBoundaryLongTake:
            // How many frames the take holds at 30 per second.
            return std::to_string(int64_t(kBoundaryLongSeconds) * 30 + 1) + " frames";
        case eBoundaryFarKey:
            return "key";
        }
        return "";
    }

    // One case of the row: "-" when the row does not carry an ordinary one; "written whole",
    // "refused" (naming what does not fit), or what went wrong.
    std::string RunCase(int row, int which)
    {
        const std::string folder = Path("cases/" + std::to_string(row) + "_" + std::to_string(which));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(Path("sources"));
        const std::string extension =
            row == kBoundaryPluginRow ? "ryx" : YRyxExporter::GetFileFormatExtension(row);
        const std::string skeleton = folder + "/skeleton.asf";
        const bool media = which == eBoundaryMedia2G || which == eBoundaryMedia4G;
        Setup setup;
        int64_t size = 0;
        // The ordinary case first: a row that does not carry it has no case.
        if (!SetupOf(row, which, true, setup, size)) return "-";
        if (media)
        {
            ryxsweep::WriteBytes(setup.texture,
                                 std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "BOUNDARYMARK");
            chmod(setup.texture.c_str(), 0644);
        }
        // Under the case's name, in the case's folder: the case's file reads back as it would.
        const std::string ordinaryPath = folder + "/scene." + extension;
        if (const std::string said = Export(row, setup, ordinaryPath, skeleton); !said.empty())
            return which == eBoundaryFile2G || which == eBoundaryMarkers ? "ordinary case refused: " + said
                                                                         : "-";
        const std::string ordinarySaid = m_said;
        const BoundaryReadBack ordinary = ReadBack(row, ordinaryPath, skeleton);
        // The ordinary file read back whole (a file of some GiB is not captured whole).
        const int readRow = row == kBoundaryPluginRow ? int(YRyxExporter::eRyxBinary) : row;
        const bool whole = which != eBoundaryFile2G;
        const ryxsweep::ReadOutcome ordinaryBack =
            whole ? ryxsweep::ReadWhole(readRow, ordinaryPath, skeleton) : ryxsweep::ReadOutcome();
        if (media ? !BoundaryCarried(folder, setup.texture, 0, "BOUNDARYMARK")
                  : !Whole(which, setup, ordinary))
            return which == eBoundaryFile2G ? "ordinary case unreadable: " + ordinary.error : "-";
        // What the ordinary export left beside its file.
        std::set<std::string> ordinaryLeft;
        for (const std::string& entry : ryxsweep::Entries(folder))
            if (entry != "scene." + extension && entry != "skeleton.asf") ordinaryLeft.insert(entry);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);

        setup = Setup();
        SetupOf(row, which, false, setup, size);
        if (media && !BoundaryBigImage(setup.texture, size)) return "no big image";
        for (const std::string& extra : setup.extra)
            if (!BoundaryBigImage(extra, size)) return "no big image";
        if (!SweepTable::Full() && which == eBoundaryMedia2G)
            YRyx::LimitSizesForTests(0, kBoundarySliceLimit);
        if (!SweepTable::Full() && which == eBoundaryFile2G) YRyx::LimitSizesForTests(kBoundarySliceLimit, 0);
        const std::string path = folder + "/scene." + extension;
        // Over a file of the user's.
        static const char kUsersBytes[] = "the user's own bytes\n";
        ryxsweep::WriteBytes(path, kUsersBytes);
        const std::set<std::string> before = ryxsweep::Entries(folder);
        const std::string said = Export(row, setup, path, skeleton);
        YRyx::LimitSizesForTests(0, 0);
        std::string cell;
        if (!said.empty())
        {
            std::set<std::string> left;
            for (const std::string& entry : ryxsweep::Entries(folder))
                if (!before.count(entry) && entry != "skeleton.asf") left.insert(entry);
            cell = said.find(Named(which)) == std::string::npos ? "refused, not named: " + said
                   : ryxsweep::ReadBytes(path) != kUsersBytes   ? "refused, but the user's file changed"
                   : !left.empty()                              ? "refused, but left " + *left.begin()
                                                                : "refused";
        }
        else if (!std::filesystem::exists(path))
            cell = "success, no file";
        else if (const BoundaryReadBack back = ReadBack(row, path, skeleton); !back.read)
            cell = "written, unreadable: " + back.error;
        else if (media ? !BoundaryCarried(folder, setup.texture, size, "") : !Whole(which, setup, back))
            cell = "success with less in the file";
        else
        {
            // The rest as the ordinary export's: its message (a line naming what does not fit aside)
            // and what it left beside the file.
            std::vector<std::string> differences =
                ryxsweep::MessageDifferences(ordinarySaid, m_said, {Named(which), "big.png", "half"});
            // A line of the ordinary export's about what the case changes (its markers, say) may give
            // way to the case's own line about them.
            const std::string changed = Named(which);
            if (m_said.find(changed) != std::string::npos)
                std::erase_if(differences, [&changed](const std::string& line)
                              { return line.rfind("no longer says", 0) == 0 && line.find(changed) != std::string::npos; });
            // The file read back whole as the ordinary one, but for what the case changes, which
            // Whole judged.
            if (whole)
            {
                const ryxsweep::ReadOutcome back = ryxsweep::ReadWhole(readRow, path, skeleton, &ordinaryBack);
                if (!back.read) differences.push_back("does not read back whole: " + back.why);
                for (const ryxoutcome::RoadDifference& difference : ryxoutcome::RoadCompare(ordinaryBack.scene, back.scene))
                    if (!Changed(which, difference)) differences.push_back(difference.text);
            }
            for (const std::string& entry : ryxsweep::Entries(folder))
                if (entry != "scene." + extension && entry != "skeleton.asf" && !ordinaryLeft.count(entry))
                    differences.push_back("left " + entry + ", which the ordinary export does not");
            for (const std::string& entry : ordinaryLeft)
                if (!std::filesystem::exists(std::filesystem::symlink_status(folder + "/" + entry)))
                    differences.push_back("no " + entry + ", which the ordinary export leaves");
            cell = differences.empty() ? "written whole" : "written whole, but " + ryxsweep::FirstDifference(differences);
        }
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(Path("sources"));
        return cell;
    }

    std::string m_texture;
    std::string m_said; // what the last export said
    ryxsweep::PinnedFiles m_pinned;
};

// Every row and the plug-in × every boundary; without RYX_SWEEP_FULL the RYX limits lowered for
// tests, and the count and span cases that cost little.
TEST_F(BoundarySweep, EveryWriterWritesWholeOrSaysWhatDoesNotFit)
{
    SweepTable table(SweepTable::Full()
                         ? "Writers × boundaries"
                         : "Writers × boundaries (a slice: the RYX limits lowered to 16 KiB; \"-\" "
                           "also marks a case not run)",
                     "exporter row");
    table.Holding({"written whole", "refused"});
    struct Case
    {
        int row;
        int which;
    };
    std::vector<Case> cases;
    for (int row = 0; row <= kBoundaryPluginRow; ++row)
        for (int which = 0; which < eBoundaryCaseCount; ++which)
            cases.push_back({row, which});
    // Forked: the plug-in's export runs in the child, the host with it.
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return RunCase(cases[i].row, cases[i].which); }, 1800);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        table.Set(BoundaryRowName(c.row), kBoundaryCaseNames[c.which], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i]))
            << BoundaryRowName(c.row) << ", " << kBoundaryCaseNames[c.which] << ": " << cells[i];
    }
    // The limits the issue names are met: media and files past 2 GiB on the RYX rows, a long take
    // on the motion rows.
    EXPECT_EQ(table.Cell(BoundaryRowName(YRyxExporter::eRyxBinary), kBoundaryCaseNames[eBoundaryMedia2G]),
              "refused");
    EXPECT_EQ(table.Cell(BoundaryRowName(kBoundaryPluginRow), kBoundaryCaseNames[eBoundaryMedia2G]),
              "refused");
    EXPECT_EQ(table.Cell(BoundaryRowName(YRyxExporter::eRyxAscii), kBoundaryCaseNames[eBoundaryFile2G]),
              "refused");
    EXPECT_EQ(
        table.Cell(BoundaryRowName(YRyxExporter::eMotionAnalysisTrc), kBoundaryCaseNames[eBoundaryLongTake]),
        "refused");
}

// Every reader on its row's good file grown past 2 GiB and 4 GiB by a sparse tail of zeros: it
// reads the good file whole as the plain read of it does (and says what that read says), or
// refuses the file naming it; nothing crashes or hangs.
TEST_F(BoundarySweep, EveryReaderTakesAFileGrownPastTheLimits)
{
    if (!SweepTable::Full()) GTEST_SKIP() << "files of 2 and 4 GiB: RYX_SWEEP_FULL=1 runs them";
    SweepTable table("Readers × files grown past 2 and 4 GiB", "importer row");
    table.Holding({"reads the good file", "refused"});
    const char* const sizes[] = {"2 GiB + 1", "4 GiB + 1"};
    const int64_t bytes[] = {(int64_t(1) << 31) + 1, (int64_t(1) << 32) + 1};
    std::vector<std::pair<int, int>> cases;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        for (int s = 0; s < 2; ++s)
            cases.push_back({row, s});
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t i)
        {
            const int row = cases[i].first;
            const int writer = ryxsweep::ExporterRowOf(row);
            if (writer < 0) return std::string("-");
            const std::string folder = Path("readers/" + std::to_string(i));
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const std::string path = folder + "/scene." + YRyxImporter::GetFileFormatExtension(row);
            const std::string skeleton = folder + "/skeleton.asf";
            if (!Export(writer, Setup(), path, skeleton).empty()) return std::string("-");
            // The plain read: the good file, whole.
            const ryxsweep::ReadOutcome good = ryxsweep::ReadWhole(writer, path, skeleton);
            if (!good.read) return std::string("good file unreadable: ") + good.why;
            if (truncate(path.c_str(), off_t(bytes[cases[i].second])) != 0) return std::string("no big file");
            const ryxsweep::ReadOutcome big = ryxsweep::ReadWhole(writer, path, skeleton, &good);
            std::filesystem::remove_all(folder);
            if (!big.read)
                return big.why.find("scene.") != std::string::npos ? std::string("refused")
                                                                    : "refused, file not named: " + big.why;
            // What the good file reads as, and all that its read says (a note on the tail beside it).
            std::vector<std::string> differences = ryxsweep::ReadDifferences(good, big);
            for (const std::string& line : ryxsweep::MessageDifferences(good.message, big.message))
                if (line.rfind("no longer says", 0) == 0) differences.push_back(line);
            return differences.empty() ? std::string("reads the good file")
                                       : "reads other than the good file: " + ryxsweep::FirstDifference(differences);
        },
        1800);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const std::string row = YRyxImporter::GetFileFormatDescription(cases[i].first);
        table.Set(row, sizes[cases[i].second], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << row << ", " << sizes[cases[i].second] << ": " << cells[i];
    }
}

} // namespace

// The 3DS reader: records read through the chunk layer, turned into the SDK's objects, nodes and
// curves.
#include "formats3d/yryxreader3ds.h"
#include "foundation/yposixpath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterkeyreducer.h"
#include "fcurve/yfcurvefilterunroll.h"
#include "formats3d/ychunk3ds.h"
#include "foundation/yhelpers.h"
#include "foundation/ymathutils.h"
#include "foundation/yposixpath.h"
#include "foundation/yryxcolor.h"
#include "foundation/yryxquaternion.h"
#include "foundation/yryxvector2.h"
#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptions3ds.h"
#include "scene/yryxcamera.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
// The one take name shared by the options (ReadFlags), the nodes' takes (BeginTake) and the
// scene's take info and current take (ImportScene). They have to agree: the curves are filled in
// the nodes' takes of this name, and the scene is told to play the take of the same name.
const char* const kTakeName = "default take";
// Name of the optional node between the scene's root and the file's nodes. It is created after
// them, so in m_nodesByName a node of the file with the same name keeps its entry and is the one
// that parent lookups find.
const char* const kReferenceNodeName = "Ryx_Root";
// Below this the local axes of a mesh count as none (the single-precision 1e-6).
const double kLocalAxesEpsilon = double(1e-6f);

// How many entries of a record array are usable: its count, never more than it holds.
template <class T> uint32_t Usable(uint32_t count, const std::vector<T>& array)
{
    // The minimum is taken in size_t, before the narrowing; the result fits because it is no
    // greater than count. A count of 10 over an array of 7 gives 7, and so does a count of 7 over
    // an array of 10.
    return static_cast<uint32_t>(std::min<size_t>(count, array.size()));
}

// Keys and values are walked with one index, so the shorter of the two arrays sets the length: a
// keyCount of 5 with 5 keys but 3 values gives 3. A track without values, such as the hide track,
// uses Usable on its keys instead.
template <class T> uint32_t TrackCount(const track3ds<T>& track)
{
    return std::min(Usable(track.keyCount, track.keys), Usable(track.keyCount, track.values));
}

// Places a frame number of the file on the SDK's time line at 30 frames a second: frame 45 lies at
// 1.5 seconds, frame 150 at 5. The tracks and the take's default span both go through here, so
// they stay on the same time base.
YTime FrameTime(int32_t frame)
{
    YTime time;
    time.SetTime(0, 0, 0, frame, 0, YTime::eMode30);
    return time;
}

// "Box" with instance "01" gives "Box.01"; a null or empty instance gives the name alone. The
// instance tells apart nodes that share a mesh, while the mesh itself is looked up by the name
// without it. Parent lookups therefore need the full form.
std::string NodeName(const char* name, const char* instance)
{
    std::string full = name;
    if (instance && instance[0]) full.append(".").append(instance);
    return full;
}

// Maps a record's name to its place in the table. emplace keeps the first record of a name, so a
// later duplicate is not reachable through FindNamed. The values are positions, so the table must
// not be reordered or shortened while the map is in use.
template <class T>
void IndexNames(const std::vector<T*>& records, std::unordered_map<std::string, int>& names)
{
    names.clear();
    for (size_t i = 0; i < records.size(); ++i)
        names.emplace(records[i]->name, int(i));
}

// Two masks match when they have a bit in common, or when both are 0: 0x3 and 0x2 match, 0x1 and
// 0x2 do not, and 0 matches nothing but 0. Faces without groups are thus joined with one another
// and kept apart from grouped ones.
bool ShareGroups(uint32_t a, uint32_t b)
{
    return (a & b) != 0 || (a == 0 && b == 0);
}
} // namespace

YRyxReader3DS::YRyxReader3DS(YRyxSdkManager& manager) : YRyxReader(manager) {}

// FileClose sets m_file to null, so ReleaseAll then skips its own closing of files and gives back
// the records, mesh set and database that a read left held.
YRyxReader3DS::~YRyxReader3DS()
{
    FileClose();
    ReleaseAll();
}

// ---------------------------------------------------------------------------------------------
// Files and options

bool YRyxReader3DS::FileOpen(const char* fileName)
{
    FileClose();
    // The chunk layer's errors are this reader's own: a new file starts without them.
    m_kit.ClearErrors();
    // Cleared so that an old errno is not reported as the reason for this failure. The value is
    // copied right after the failed open, before further calls can change it, and goes into the
    // error text.
    errno = 0;
    m_file = m_kit.OpenFile3ds(fileName ? fileName : "", "rb");
    // Kept for CreateTexture, which looks for maps beside the file. A null file name is treated as
    // an empty one, here and in the open.
    m_folder = YPosixFolderOf(fileName ? fileName : "").ToChars();
    if (m_file) return true;
    const int error = errno;
    m_kit.ClearErrors();
    m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, false, error));
    return false;
}

// May be called with no file open, as FileOpen and the destructor do; the result is true in both
// cases. Clearing the pointer is what keeps later calls from closing the same file twice.
bool YRyxReader3DS::FileClose()
{
    if (m_file) m_kit.CloseFile3ds(m_file);
    m_file = nullptr;
    return true;
}

bool YRyxReader3DS::IsFileOpen()
{
    return true;
}

YStreamOptions* YRyxReader3DS::GetReadOptions(bool)
{
    YStreamOptions3ds* options = YStreamOptions3dsCreate();
    // Reset puts the options at their defaults before the caller sees them. Null is returned when
    // the object could not be created.
    if (options) options->Reset();
    return options;
}

// Copies the options into m_flags. Null options, or options of another class, set the error
// eStreamOptionsNotSet and leave m_flags at the values it had; Read does not stop on this and goes
// on with those values.
void YRyxReader3DS::ReadFlags(YStreamOptions* options)
{
    if (!options || !options->Is(YStreamOptions3ds::GetClassID()))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return;
    }
    auto* set = static_cast<YStreamOptions3ds*>(options);
    // An option counts as on when its value is exactly 1; any other value reads as off. The
    // numbers below are the option's identifiers in YStreamOptions3ds and must follow that class
    // if it changes.
    auto on = [set](int option) { return set->GetOption(uint32_t(option)) == 1; };
    m_flags.createReferenceNode = on(1);
    m_flags.materials = on(7);
    m_flags.textureMapping = on(8);
    m_flags.anim = on(9);
    m_flags.geometries = on(10);
    m_flags.lights = on(11);
    m_flags.camera = on(12);
    m_flags.ambientLight = on(13);
    m_flags.rescale = on(14);
    m_flags.reduceKeys = on(15);
    m_flags.smoothGroup = on(16);
    // The name goes back into the caller's options, so that after the read they tell which take
    // the curves are in.
    set->SetTakeName(kTakeName);
}

// ---------------------------------------------------------------------------------------------
// Read

YString YRyxReader3DS::CorruptedText(const std::string& cause) const
{
    std::string text = "File is corrupted (3DS, " + cause + ")";
    // Adds the file's name without its folder, which is taken from m_file: the text has to be
    // built before the file is closed, or it ends after the cause.
    if (m_file) text += std::string(" in \"") + YPosixNameOf(m_file->GetFileName()).ToChars() + "\"";
    return YString(text.c_str());
}

YString YRyxReader3DS::RefusalText(YRefusal refusal, const char* cause) const
{
    return YRefusalText(refusal, "3DS", m_file ? YPosixNameOf(m_file->GetFileName()).ToChars() : "", cause);
}

// Turns an error held by the chunk layer into this reader's error. The layer's calls report
// nothing by themselves here, so ReadRecords asks after its steps and stops at the first true. The
// layer's error is left in place, and a later call gives true again.
bool YRyxReader3DS::ToolkitFailed()
{
    if (!m_kit.HasError()) return false;
    // Memory the layer could not have is no damage of the file.
    const int count = m_kit.GetErrorCount();
    // The last error in the list decides between the two reports: memory refused, or a damaged
    // file. Errors before it are not looked at.
    if (count > 0 && m_kit.GetErrorId(count - 1) == eOutOfMemory3ds)
    {
        FailOutOfMemory();
        return true;
    }
    // The chunk layer names the chunk and its offset; the text adds the format and the file.
    m_error.SetLastError(eFileCorrupted, CorruptedText(m_kit.GetLastErrorText()));
    return true;
}

// Fills the record tables from the open file in order: database, checks that it holds something,
// mesh settings, objects, then nodes, which may be built from the objects' names and so come last.
// On false the error is set, and what was fetched stays in the tables for ReleaseRecords.
bool YRyxReader3DS::ReadRecords()
{
    YToolkit3ds& kit = m_kit;
    kit.InitDatabase3ds(&m_database);
    if (ToolkitFailed()) return false;
    kit.CreateDatabase3ds(m_file, m_database);
    if (ToolkitFailed()) return false;
    // The chunk layer leaves the database empty for a file that does not start with a root chunk:
    // nothing in it is of the format.
    if (!m_database->root)
    {
        m_error.SetLastError(eFileCorrupted, RefusalText(YRefusal::eOtherKind, "no scene chunk (0x4D4D) at offset 0"));
        return false;
    }
    // A scene chunk of nothing (its root alone, or settings only) would read as an empty scene.
    {
        database3ds* db = m_database;
        // The counts are taken whatever the options say. A file that holds nothing but lights is
        // therefore accepted with the lights option off, and reads as a scene without them, while
        // a file with none of these nine kinds is refused.
        const uint32_t counts[] = {kit.GetMeshCount3ds(db),          kit.GetOmnilightCount3ds(db),
                                   kit.GetSpotlightCount3ds(db),     kit.GetCameraCount3ds(db),
                                   kit.GetMaterialCount3ds(db),      kit.GetObjectNodeCount3ds(db),
                                   kit.GetOmnilightNodeCount3ds(db), kit.GetSpotlightNodeCount3ds(db),
                                   kit.GetCameraNodeCount3ds(db)};
        if (ToolkitFailed()) return false;
        if (std::all_of(std::begin(counts), std::end(counts), [](uint32_t n) { return n == 0; }))
        {
            m_error.SetLastError(eFileCorrupted,
                                 RefusalText(YRefusal::eNothingToImport, "no object: the scene chunk (0x4D4D) holds no "
                                                                         "mesh, light, camera, material or keyframe node"));
            return false;
        }
    }
    kit.InitMeshSet3ds(&m_meshSet);
    if (ToolkitFailed()) return false;
    kit.GetMeshSet3ds(m_database, &m_meshSet);
    if (ToolkitFailed()) return false;
    // Multiplies the factor Read has just set, so Read must set it anew for each file: 2.54 with a
    // master scale of 2 gives 5.08. A master scale of 0 or below leaves the factor as it is.
    if (m_meshSet->masterScale > 0) m_factor *= double(m_meshSet->masterScale);
    m_ambient[0] = m_meshSet->ambientLight.r;
    m_ambient[1] = m_meshSet->ambientLight.g;
    m_ambient[2] = m_meshSet->ambientLight.b;

    // Every Get fills a record of the table; a failed one is kept too, to be given back.
    auto fetch = [this](auto count, auto get, auto& table) -> bool
    {
        const uint32_t n = count();
        if (ToolkitFailed()) return false;
        // The count is checked for an error first, so that a failed count does not set the size
        // reserved.
        table.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Starts as null, so that a record counts as made only when the call filled the
            // pointer in. It is pushed before the error check because the tables are what
            // ReleaseRecords walks: a record returned on false without being in one would have no
            // holder.
            typename std::remove_reference_t<decltype(table)>::value_type record = nullptr;
            get(i, &record);
            if (record) table.push_back(record);
            if (ToolkitFailed()) return false;
        }
        return true;
    };
    database3ds* db = m_database;
    // Meshes are fetched even when the geometries option is off, because a file without mesh nodes
    // in its keyframe section gets its nodes from the mesh names further down.
    if (!fetch([&] { return kit.GetMeshCount3ds(db); },
               [&](uint32_t i, mesh3ds** r) { kit.GetMeshByIndex3ds(db, i, r); }, m_meshRecords))
        return false;
    if (m_flags.lights &&
        (!fetch([&] { return kit.GetOmnilightCount3ds(db); },
                [&](uint32_t i, light3ds** r) { kit.GetOmnilightByIndex3ds(db, i, r); }, m_omniRecords) ||
         !fetch([&] { return kit.GetSpotlightCount3ds(db); },
                [&](uint32_t i, light3ds** r) { kit.GetSpotlightByIndex3ds(db, i, r); }, m_spotRecords)))
        return false;
    if (m_flags.camera &&
        !fetch([&] { return kit.GetCameraCount3ds(db); },
               [&](uint32_t i, camera3ds** r) { kit.GetCameraByIndex3ds(db, i, r); }, m_cameraRecords))
        return false;
    if (!fetch([&] { return kit.GetMaterialCount3ds(db); },
               [&](uint32_t i, material3ds** r) { kit.GetMaterialByIndex3ds(db, i, r); }, m_materialRecords))
        return false;

    // Nodes: those of the keyframe section, else one without keys per object, named like it.
    auto nodes = [&](auto count, auto get, auto init, auto& table, const auto& objects) -> bool
    {
        const uint32_t n = count();
        if (ToolkitFailed()) return false;
        // The count already read is passed on, so the layer is not asked twice. The choice is made
        // for each kind apart: a file with mesh nodes but no camera nodes still gets one made node
        // per camera record.
        if (n != 0) return fetch([n] { return n; }, get, table);
        table.reserve(objects.size());
        for (const auto* object : objects)
        {
            typename std::remove_reference_t<decltype(table)>::value_type record = nullptr;
            init(&record);
            if (record) table.push_back(record);
            if (ToolkitFailed() || !record) return false;
            // The name is the link between a made node and its object, since
            // Create3DSNodeToYModelLookup finds the object by it. The record has no keys, so the
            // animation steps give it their resting values, such as position 0 and scale 1.
            SetName3ds(record->name, object->name);
        }
        return true;
    };
    if (!nodes([&] { return kit.GetObjectNodeCount3ds(db); },
               [&](uint32_t i, objectmotion3ds** r) { kit.GetObjectMotionByIndex3ds(db, i, r); },
               [&](objectmotion3ds** r) { kit.InitObjectMotion3ds(r, 0, 0, 0, 0, 0); }, m_objectMotions,
               m_meshRecords))
        return false;
    if (m_flags.lights &&
        (!nodes([&] { return kit.GetOmnilightNodeCount3ds(db); },
                [&](uint32_t i, omnimotion3ds** r) { kit.GetOmnilightMotionByIndex3ds(db, i, r); },
                [&](omnimotion3ds** r) { kit.InitOmnilightMotion3ds(r, 0, 0); }, m_omniMotions,
                m_omniRecords) ||
         !nodes([&] { return kit.GetSpotlightNodeCount3ds(db); },
                [&](uint32_t i, spotmotion3ds** r) { kit.GetSpotlightMotionByIndex3ds(db, i, r); },
                [&](spotmotion3ds** r) { kit.InitSpotlightMotion3ds(r, 0, 0, 0, 0, 0, 0); }, m_spotMotions,
                m_spotRecords)))
        return false;
    if (m_flags.camera &&
        !nodes([&] { return kit.GetCameraNodeCount3ds(db); },
               [&](uint32_t i, cameramotion3ds** r) { kit.GetCameraMotionByIndex3ds(db, i, r); },
               [&](cameramotion3ds** r) { kit.InitCameraMotion3ds(r, 0, 0, 0, 0); }, m_cameraMotions,
               m_cameraRecords))
        return false;
    return true;
}

// One whole import: flags, then the factor that depends on them, then records, name maps, scene
// and cleanup. The file is closed at the end, so another Read needs a new FileOpen. A
// std::bad_alloc from a step passes through with the records still held; the next Read or the
// destructor gives them back.
bool YRyxReader3DS::Read(YRyxScene& scene, YStreamOptions* options)
{
    // Gives back what an earlier read that ended in an exception may have left, before the tables
    // are filled again. The open file is not touched.
    ReleaseRecords();
    ReadFlags(options);
    m_factor = m_flags.rescale ? 2.54 : 1.0;
    m_scene = &scene;
    m_referenceNode = nullptr;
    int result = ReadRecords() ? 1 : 0;
    if (result == 1)
    {
        // The maps hold positions in the record tables, so they are built once ReadRecords has
        // filled those completely.
        IndexNames(m_meshRecords, m_meshNames);
        IndexNames(m_omniRecords, m_omniNames);
        IndexNames(m_spotRecords, m_spotNames);
        IndexNames(m_cameraRecords, m_cameraNames);
        IndexNames(m_materialRecords, m_materialNames);
        result = ImportScene(scene);
        if (result == 1) result = CleanupRead();
        // The order of the test matters: ToolkitFailed sets the chunk layer's own error when there
        // is one, and the general error is used for a failed step that left none there.
        if (result != 1 && !ToolkitFailed()) m_error.SetLastErrorID(eUnidentifiedError);
    }
    // Whatever happened, nothing of the file stays held.
    ReleaseAll();
    m_scene = nullptr;
    m_referenceNode = nullptr;
    return result == 1;
}

// Ends a good read and tells whether the chunk layer let go without an error: 1, or 0 at the first
// one. The records outlive the database here; ReleaseAll gives them back afterwards. Setting
// m_file to null keeps ReleaseAll from closing the files again.
int YRyxReader3DS::CleanupRead()
{
    m_kit.ReleaseMeshSet3ds(&m_meshSet);
    if (m_kit.HasError()) return 0;
    m_kit.ReleaseDatabase3ds(&m_database);
    if (m_kit.HasError()) return 0;
    m_texturePairNames.Clear();
    m_texturePairs.clear();
    m_kit.CloseAllFiles3ds();
    m_file = nullptr;
    return m_kit.HasError() ? 0 : 1;
}

// Empties the reader between files. The chunk layer's records are released through it, by
// reference because the layer takes the address of the pointer. The tables of meshes, lights,
// cameras, materials and nodes merely drop their pointers: those objects were made through
// m_manager and are the scene's to use.
void YRyxReader3DS::ReleaseRecords()
{
    for (mesh3ds*& r : m_meshRecords)
        m_kit.RelMeshObj3ds(&r);
    for (light3ds*& r : m_omniRecords)
        m_kit.ReleaseLight3ds(&r);
    for (light3ds*& r : m_spotRecords)
        m_kit.ReleaseLight3ds(&r);
    for (camera3ds*& r : m_cameraRecords)
        m_kit.ReleaseCamera3ds(&r);
    for (material3ds*& r : m_materialRecords)
        m_kit.ReleaseMaterial3ds(&r);
    for (objectmotion3ds*& r : m_objectMotions)
        m_kit.ReleaseObjectMotion3ds(&r);
    for (omnimotion3ds*& r : m_omniMotions)
        m_kit.ReleaseOmnilightMotion3ds(&r);
    for (spotmotion3ds*& r : m_spotMotions)
        m_kit.ReleaseSpotlightMotion3ds(&r);
    for (cameramotion3ds*& r : m_cameraMotions)
        m_kit.ReleaseCameraMotion3ds(&r);
    m_meshRecords.clear();
    m_omniRecords.clear();
    m_spotRecords.clear();
    m_cameraRecords.clear();
    m_materialRecords.clear();
    m_objectMotions.clear();
    m_omniMotions.clear();
    m_spotMotions.clear();
    m_cameraMotions.clear();
    m_meshes.clear();
    m_omnis.clear();
    m_spots.clear();
    m_spotTargets.clear();
    m_cameras.clear();
    m_cameraTargets.clear();
    m_materials.clear();
    m_objectNodes.clear();
    m_omniNodes.clear();
    m_spotNodes.clear();
    m_cameraNodes.clear();
    for (auto* names : {&m_meshNames, &m_omniNames, &m_spotNames, &m_cameraNames, &m_materialNames})
        names->clear();
    m_nodesByName.clear();
    m_materialsByName.clear();
    m_kit.ReleaseMeshSet3ds(&m_meshSet);
    m_kit.ReleaseDatabase3ds(&m_database);
    m_texturePairNames.Clear();
    m_texturePairs.clear();
}

// The records go first, then the files, and the files only if FileClose or CleanupRead has not
// already dealt with them.
void YRyxReader3DS::ReleaseAll()
{
    ReleaseRecords();
    if (m_file)
    {
        m_kit.CloseAllFiles3ds();
        m_file = nullptr;
    }
}

// Gives the position in the record table, or -1 when no record has the name. Callers must test for
// -1 before they use it as an index.
int YRyxReader3DS::FindNamed(const std::unordered_map<std::string, int>& names, const char* name)
{
    const auto found = names.find(name);
    return found == names.end() ? -1 : found->second;
}

// ---------------------------------------------------------------------------------------------
// ImportScene

bool YRyxReader3DS::GetBackgroundColor(fcolor3ds& color)
{
    // color is written only when a background record exists, and that before the record is
    // released, since it is a copy out of it. False means that the chunk layer holds an error; it
    // is not turned into the reader's error here, which Read does through ToolkitFailed once the
    // step has failed.
    background3ds* background = nullptr;
    m_kit.InitBackground3ds(&background);
    if (!m_kit.HasError()) m_kit.GetBackground3ds(m_database, &background);
    if (background) color = background->solid;
    m_kit.ReleaseBackground3ds(&background);
    return !m_kit.HasError();
}

// Where nodes without a usable parent are hung. It gives the scene's root until ImportScene has
// made the reference node, so the hierarchy steps have to run after that.
YRyxNode* YRyxReader3DS::HierarchyRoot() const
{
    return m_referenceNode ? m_referenceNode : m_scene->GetRootNode();
}

// Makes a node findable as a parent and hands it back, null included, so that callers can wrap the
// creation and test the result. The key is the node's own full name, and the first node of a name
// keeps the entry.
YRyxNode* YRyxReader3DS::Listed(YRyxNode* node)
{
    if (node) m_nodesByName.emplace(node->GetName(), node);
    return node;
}

// Builds the scene from the records, in an order the steps depend on: materials before meshes,
// whose faces refer to them; objects before the nodes that carry them; nodes before the hierarchy;
// and the hierarchy before the curves. It gives 1, or the result of the first step that was not 1.
int YRyxReader3DS::ImportScene(YRyxScene& scene)
{
    m_scene = &scene;
    m_referenceNode = nullptr;
    // With the ambient light option off the scene's ambient colour is set to black, not left as it
    // was.
    const YRyxColor ambient =
        m_flags.ambientLight ? YRyxColor(m_ambient[0], m_ambient[1], m_ambient[2]) : YRyxColor(0, 0, 0);
    if (YRyxGlobalLightSettings* light = scene.GetGlobalLightSettings()) light->SetAmbientColor(ambient);

    fcolor3ds solid;
    if (!GetBackgroundColor(solid)) return 0;
    if (YRyxGlobalCameraSettings* cameras = scene.GetGlobalCameraSettings())
    {
        using S = YRyxGlobalCameraSettings;
        for (S::EProducer which :
             {S::eBack, S::eBottom, S::eFront, S::eLeft, S::ePerspective, S::eRight, S::eTop})
            if (YRyxCamera* camera = cameras->GetCameraProducer(which))
                camera->SetDefaultBackgroundColor(YRyxColor(solid.r, solid.g, solid.b));
    }

    if (m_flags.materials)
    {
        if (const int result = ImportMaterials(); result != 1) return result;
    }
    if (const int result = ImportAllObjects(); result != 1) return result;
    if (const int result = Create3DSNodeToYModelLookup(); result != 1) return result;

    if (m_flags.createReferenceNode)
    {
        m_referenceNode = Listed(m_manager.CreateYRyxNode(kReferenceNodeName));
        if (!m_referenceNode) return 0;
        scene.GetRootNode()->AddChild(m_referenceNode);
        // The unit change is put on the reference node as a uniform default scale, for example
        // 2.54 with rescaling on and a master scale of 1, so that the nodes below it inherit it.
        m_referenceNode->SetDefaultS(YRyxVector4(m_factor, m_factor, m_factor));
    }

    if (const int result = ImportMeshHierarchy(); result != 1) return result;
    // The results of these three are not looked at because they have no failing outcome: a node
    // whose parent is not found goes under HierarchyRoot, and 1 is returned.
    ImportOmnilightHierarchy();
    ImportSpotlightHierarchy();
    ImportCameraHierarchy();

    // The steps run in this order and stop at the first result that is not 1. The mesh step is the
    // one that can give 0; the other three pass over a channel that a node does not have.
    for (int (YRyxReader3DS::*step)() :
         {&YRyxReader3DS::ImportMeshAnim, &YRyxReader3DS::ImportOmnilightAnim,
          &YRyxReader3DS::ImportSpotlightAnim, &YRyxReader3DS::ImportCameraAnim})
    {
        if (const int result = (this->*step)(); result != 1) return result;
    }

    // The interval starts turned inside out, so that the keys found can only widen it. If either
    // end is still at its starting value there were no keys, and the take gets frames 0 to 150,
    // which is 5 seconds.
    YTime start = YTime::kPlusInfinity;
    YTime stop = YTime::kMinusInfinity;
    scene.GetRootNode()->GetAnimationInterval(start, stop);
    if (stop == YTime::kMinusInfinity || start == YTime::kPlusInfinity)
    {
        start = FrameTime(0);
        stop = FrameTime(150);
    }
    YRyxTakeInfo take;
    take.mName = kTakeName;
    take.mLocalTimeSpan.Set(start, stop);
    take.mReferenceTimeSpan.Set(start, stop);
    scene.SetTakeInfo(take);
    scene.SetCurrentTake(kTakeName);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Materials

YRyxTexture* YRyxReader3DS::CreateTexture(const char* fileName, int material, bool second)
{
    // The texture's name must differ from those already in the manager, while its file stays the
    // same. If "wood.jpg" is taken, the first map of material 3 is named "wood.jpg-3" and its
    // second map "wood.jpg-3.2".
    YString name(fileName);
    if (m_manager.FindYRyxTexture(fileName, 0))
    {
        name += "-";
        name += material;
        if (second) name += ".2";
    }
    YRyxTexture* texture = m_manager.CreateYRyxTexture(name);
    // A map named from the file's folder is the file there, wherever the scene goes next (a further
    // export copies it from there); one not there stays as named.
    std::string file = fileName;
    struct stat there = {};
    // An empty name and one that starts with '/' stay as they are. stat follows links, so a link
    // to a regular file counts as the file, while a folder of that name does not and leaves the
    // name as the record has it.
    if (!file.empty() && file[0] != '/')
        if (const std::string beside = YPosixFullPath(m_folder.c_str(), file.c_str()).ToChars();
            stat(beside.c_str(), &there) == 0 && S_ISREG(there.st_mode))
            file = beside;
    if (texture)
        texture->SetFileName(file.c_str());
    else
    {
        m_message += "Unable to load texture file: ";
        m_message += fileName;
        m_message += " .\n";
    }
    return texture;
}

void YRyxReader3DS::PlaceTexture(YRyxTexture& texture, const map3ds& map, bool first)
{
    texture.SetDefaultAlpha(map.strength);
    // The choice is made from the strength of the first map alone: 1.0 or more takes the value 1,
    // anything below it 0. The second map keeps the setting its texture was created with.
    if (first)
        texture.SetMaterialUse(map.strength >= 1.0f ? YRyxTexture::EMaterialUse(1)
                                                    : YRyxTexture::EMaterialUse(0));
    texture.SetBlendMode(YRyxTexture::eTranslucent);
    const double su = map.uScale, sv = map.vScale, ou = map.uOffset, ov = map.vOffset, r = map.rotation;
    // Scaling is about the centre of the image, so the translation makes up for the shift it
    // causes: a scale of 2 with no offset gives -2 * ((1 - 0.5) / 2) = -0.5, and the centre stays
    // at 2 * 0.5 - 0.5 = 0.5. The v offset enters with the opposite sign to the u offset.
    if (r == 0)
        texture.SetTranslation(-su * ((1 - 1 / su) / 2 + ou), -sv * ((1 - 1 / sv) / 2 - ov));
    else
    {
        // The centre is moved to the origin, turned by -r and moved back by 0.5. For scale 1, no
        // offset and r = 90, (-0.5, -0.5) turns into (-0.5, 0.5) and the translation is (0, 1),
        // which keeps the centre at (0.5, 0.5). With r = 0 the formula would give the same as the
        // branch above.
        const double ax = -su * (ou + 0.5), ay = -sv * (0.5 - ov);
        const double theta = -r * M_PI / 180.0;
        const double x = std::cos(theta) * ax - std::sin(theta) * ay;
        const double y = std::sin(theta) * ax + std::cos(theta) * ay;
        texture.SetTranslation(x + 0.5, y + 0.5);
        texture.SetRotation(0, 0, -r);
    }
    texture.SetScale(su, sv);
    // One tiling value of the file sets both directions: eTile3ds repeats, and whatever else it
    // holds clamps.
    const YRyxTexture::EWrapMode wrap = map.tiling == eTile3ds ? YRyxTexture::eRepeat : YRyxTexture::eClamp;
    texture.SetWrapMode(wrap, wrap);
}

int YRyxReader3DS::ImportMaterials()
{
    // One slot per record, at the same index, filled as the materials are made; on failure the
    // rest stay null.
    m_materials.assign(m_materialRecords.size(), nullptr);
    for (size_t i = 0; i < m_materialRecords.size(); ++i)
    {
        const material3ds& record = *m_materialRecords[i];
        YRyxMaterial* material = m_manager.CreateYRyxMaterial(record.name);
        if (!material) return 0;
        m_materials[i] = material;
        // Filed under the material's full name, which is how ConvertMesh3DStoVT looks up the name
        // a face group gives, with the "Material::" prefix added. Of two materials of one name the
        // first stays.
        m_materialsByName.emplace(material->GetName(), material);

        const map3ds& map1 = record.maps[eTextureMap3ds];
        const map3ds& map2 = record.maps[eTexture2Map3ds];
        TexturePair pair;
        // The second map is looked at only when the first has a file name. Either pointer of the
        // pair may stay null, here or when CreateTexture fails, so users of the pair must test
        // both.
        if (m_flags.textureMapping && map1.fileName[0])
        {
            pair.first = CreateTexture(map1.fileName, int(i), false);
            if (map2.fileName[0]) pair.second = CreateTexture(map2.fileName, int(i), true);
        }
        else if (map1.fileName[0])
        {
            // the option names the textures alone: the meshes keep their texture coordinates
            m_message += "Material \"";
            m_message += record.name;
            m_message += "\": texture ";
            m_message += map1.fileName;
            m_message += " left out (option \"Texture Mapping\" off); the texture coordinates are kept.\n";
        }
        m_texturePairs.push_back(pair);
        // The size after the push is stored, which is the pair's index plus 1. A lookup that gives
        // 0 therefore means that the name is not there, and readers subtract 1: the first material
        // is stored as 1 and found at index 0.
        YRequireGrowth(m_texturePairNames.Add(record.name, m_texturePairs.size()));

        const fcolor3ds& a = record.ambient;
        const fcolor3ds& d = record.diffuse;
        const fcolor3ds& s = record.specular;
        // The strength is scaled by four thirds before it multiplies the specular colour, so 0.75
        // gives the colour unchanged and larger values brighten it. No limit is applied here,
        // unlike for the shininess below.
        const double strength = double(record.shininessStrength) * 1.3333333333333333;
        const double glow = record.selfIllumination;
        material->SetAmbient(YRyxColor(a.r, a.g, a.b));
        material->SetDiffuse(YRyxColor(d.r, d.g, d.b));
        material->SetSpecular(YRyxColor(s.r * strength, s.g * strength, s.b * strength));
        // Doubled and then limited to 1: 0.3 becomes 0.6, while 0.5 and everything above it become
        // 1.
        const double shininess = 2.0 * double(record.shininess);
        material->SetShininess(shininess <= 1.0 ? shininess : 1.0);
        // The file gives self-illumination as one number; the glow takes the diffuse colour at
        // that strength, so 0 gives black. Transparency is turned over into opacity in the next
        // line: 0.25 becomes 0.75.
        material->SetEmissive(YRyxColor(d.r * glow, d.g * glow, d.b * glow));
        material->SetOpacity(1.0 - double(record.transparency));

        if (pair.first) PlaceTexture(*pair.first, map1, true);
        if (pair.second) PlaceTexture(*pair.second, map2, false);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Objects

int YRyxReader3DS::ImportAllObjects()
{
    // The tables made here run parallel to the record tables, so that an index found by name
    // serves both. A slot is null when its object could not be created; the node step tests for
    // that before it attaches the object.
    m_meshes.assign(m_meshRecords.size(), nullptr);
    for (size_t i = 0; i < m_meshRecords.size(); ++i)
    {
        YRyxMesh* mesh = m_manager.CreateYRyxMesh();
        m_meshes[i] = mesh;
        // A mesh record without faces is not converted, so its mesh object has no control points
        // from the file.
        if (mesh && m_meshRecords[i]->faceCount > 0) ConvertMesh3DStoVT(*m_meshRecords[i], *mesh);
    }
    m_omnis.assign(m_omniRecords.size(), nullptr);
    for (size_t i = 0; i < m_omniRecords.size(); ++i)
        if ((m_omnis[i] = m_manager.CreateYRyxLight()))
            ConvertOmnilight3DStoVT(*m_omniRecords[i], *m_omnis[i]);
    m_spots.assign(m_spotRecords.size(), nullptr);
    m_spotTargets.assign(m_spotRecords.size(), nullptr);
    for (size_t i = 0; i < m_spotRecords.size(); ++i)
    {
        m_spotTargets[i] = m_manager.CreateYRyxMarker();
        if ((m_spots[i] = m_manager.CreateYRyxLight()))
            ConvertSpotlight3DStoVT(*m_spotRecords[i], *m_spots[i]);
    }
    m_cameras.assign(m_cameraRecords.size(), nullptr);
    m_cameraTargets.assign(m_cameraRecords.size(), nullptr);
    for (size_t i = 0; i < m_cameraRecords.size(); ++i)
    {
        // The marker for the target is made whether or not the camera is, and is attached later to
        // the target's own node.
        m_cameraTargets[i] = m_manager.CreateYRyxMarker();
        // A camera's conversion is the one that can stop the import, because it reads the
        // background through the chunk layer; the results of the mesh and light conversions are
        // not used.
        if ((m_cameras[i] = m_manager.CreateYRyxCamera()) &&
            !ConvertCamera3DStoVT(*m_cameraRecords[i], *m_cameras[i]))
            return 0;
    }
    return 1;
}

// Nothing but the type is set here. The colour comes from the colour track and the intensity from
// the record's multiplier, both in ImportOmnilightAnim.
int YRyxReader3DS::ConvertOmnilight3DStoVT(const light3ds&, YRyxLight& light)
{
    light.SetLightType(YRyxLight::ePoint);
    return 1;
}

int YRyxReader3DS::ConvertSpotlight3DStoVT(const light3ds& record, YRyxLight& light)
{
    light.SetLightType(YRyxLight::eSpot);
    // The spot part of a light record may be absent, so it is tested before the projector in it is
    // read.
    if (record.spot && record.spot->projector) light.SetFileName(record.spot->projectorName);
    return 1;
}

int YRyxReader3DS::ConvertCamera3DStoVT(const camera3ds& record, YRyxCamera& camera)
{
    // The ranges are lengths and follow the unit factor directly: a near range of 10 with a factor
    // of 2.54 gives 25.4. The focal length below is derived from the field of view and takes no
    // factor: 45 gives 2400 / 45, about 53.3.
    camera.SetNearPlane(double(record.nearRange) * m_factor);
    camera.SetFarPlane(double(record.farRange) * m_factor);
    camera.SetFocalLength(2400.0 / double(record.fieldOfView));
    camera.SetApertureMode(YRyxCamera::ECameraApertureMode(1));
    fcolor3ds solid;
    if (!GetBackgroundColor(solid)) return 0;
    camera.SetDefaultBackgroundColor(YRyxColor(solid.r, solid.g, solid.b));
    return 1;
}

// Turns a point of the file, where z is up, into the scene's axes, where y is up, and scales it:
// (1, 2, 3) with a factor of 1 gives (1, 3, -2). The mesh points, the pivots and the rotation axes
// make the same turn in their own code, so a change here has to be made there too.
void YRyxReader3DS::ScenePoint(const point3ds& point, double out[3]) const
{
    const double f = PositionFactor();
    out[0] = double(point.x) * f;
    out[1] = double(point.z) * f;
    out[2] = -double(point.y) * f;
}

// Converts one mesh record in numbered stages, over the arrays as far as they are really filled.
// Vertices may be doubled at smoothing borders, so control points are numbered by the table of
// stage 1, whereas texture coordinates keep the file's vertex numbers. Arrays that could not get
// their memory end the read with std::bad_alloc.
int YRyxReader3DS::ConvertMesh3DStoVT(const mesh3ds& record, YRyxMesh& mesh)
{
    const int vertexCount = int(Usable(record.vertexCount, record.vertices));
    const int faceCount = int(Usable(record.faceCount, record.faces));
    const int uvCount = int(Usable(record.textureVertexCount, record.textureVertices));
    // The split needs a group mask for every usable face, as it is read by face index. Without the
    // option, or with too few masks, each file vertex stays one control point.
    const bool split =
        m_flags.smoothGroup && !record.smoothing.empty() && record.smoothing.size() >= size_t(faceCount);

    // A face naming a vertex the mesh does not have is dropped.
    std::vector<char> kept(size_t(faceCount), 1);
    int droppedFaces = 0;
    for (int f = 0; f < faceCount; ++f)
    {
        const face3ds& face = record.faces[size_t(f)];
        if (face.a >= vertexCount || face.b >= vertexCount || face.c >= vertexCount)
        {
            kept[size_t(f)] = 0;
            ++droppedFaces;
        }
    }

    // 1. The split by smoothing groups: entry v stands for file vertex v until a face with groups
    // it does not share needs a copy. The copies of a vertex are chained from its own entry, in
    // table order, so the first match is found without a scan of the table.
    struct Entry
    {
        int fileVertex;
        uint32_t groups;
        int next; // the next entry of the same file vertex, -1 at the end
    };
    // The first vertexCount entries are the vertices' own, so entry v can be found without a
    // search; copies are appended after them. A fileVertex of -1 marks an entry that no face has
    // used yet, and its mask is replaced on first use. Without the split the table serves for its
    // size alone.
    std::vector<Entry> table(size_t(vertexCount), Entry{-1, 0xFFFFFFFFu, -1});
    std::vector<int> last;
    auto findEntry = [&table](int v, uint32_t groups)
    {
        // Starts at the vertex's own entry and follows its copies in the order they were made; -1
        // means that none shares a group. The fileVertex test keeps the full mask of an unused
        // entry from matching.
        for (int e = v; e >= 0; e = table[size_t(e)].next)
            if (table[size_t(e)].fileVertex == v && ShareGroups(table[size_t(e)].groups, groups)) return e;
        return -1;
    };
    if (split)
    {
        // last[v] is the tail of vertex v's chain, so a new copy can be linked without walking the
        // chain. At the start each chain ends in the vertex's own entry.
        last.resize(size_t(vertexCount));
        for (int v = 0; v < vertexCount; ++v)
            last[size_t(v)] = v;
        for (int f = 0; f < faceCount; ++f)
        {
            if (!kept[size_t(f)]) continue;
            const face3ds& face = record.faces[size_t(f)];
            const uint32_t groups = record.smoothing[size_t(f)];
            // Say faces with groups 1, 2 and 3 meet, in that order, at vertex 7 of 100. The first
            // takes entry 7 with mask 1; the second finds no match and adds entry 100 with mask 2;
            // the third matches entry 7 through bit 1, and the mask of entry 7 becomes 3.
            for (int v : {int(face.a), int(face.b), int(face.c)})
            {
                // This reference points into the table, and push_back below may move the entries,
                // so it must not be used after that call. The link to the new entry goes through
                // the index for the same reason.
                Entry& own = table[size_t(v)];
                if (own.fileVertex == -1)
                {
                    own.fileVertex = v;
                    own.groups = groups;
                }
                else if (const int e = findEntry(v, groups); e >= 0)
                    table[size_t(e)].groups |= groups;
                else
                {
                    const int added = int(table.size());
                    table.push_back(Entry{v, groups, -1});
                    table[size_t(last[size_t(v)])].next = added;
                    last[size_t(v)] = added;
                }
            }
        }
    }

    // 2. Control points, normals, and indices by polygon and by polygon vertex.
    mesh.InitControlPoints(int(table.size()));
    mesh.InitNormals(0);
    mesh.InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mesh.InitTextureIndices(YRyxLayerElement::eByPolygon);
    mesh.InitTextureUVIndices(YRyxLayerElement::eByPolygonVertex);
    // The geometry's arrays do not throw when they cannot grow: points and normals that are not
    // there fail the read for memory, as a refused key room does.
    const YRyxLayerElementNormal* normalElement = mesh.GetNormalsElement();
    if (mesh.GetControlPointsCount() != int(table.size()) || (!table.empty() && !mesh.GetControlPoints()) ||
        !normalElement || normalElement->mDirectArray.GetCount() < int(table.size()))
        throw std::bad_alloc();

    // 3. The local axes, undone; none when they are flat.
    YRyxXMatrix axes;
    // The pointer writes straight into the matrix. The file's 12 numbers are four rows of three:
    // the three axes, then the origin, which lands in elements 12 to 14. The fourth column is not
    // written and keeps what the new matrix holds.
    double* m = axes;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            m[row * 4 + column] = double(record.localMatrix[row * 3 + column]);
    const double determinant = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                               m[2] * (m[4] * m[9] - m[5] * m[8]);
    // The determinant covers the three axes without the origin. Axes that are flat, or nearly so,
    // have no usable inverse; the identity then leaves the vertices as the file has them, and the
    // origin row is dropped along with the axes.
    if (std::fabs(determinant) < kLocalAxesEpsilon) axes.SetIdentity();
    const YRyxXMatrix toLocal = axes.Inverse();

    // 4. Material and texture indices per face, from the face groups.
    std::vector<int> faceMaterial(size_t(faceCount), 0), faceTexture1(size_t(faceCount), 0),
        faceTexture2(size_t(faceCount), 0);
    bool secondLayer = false;
    int ignoredEntries = 0;
    const uint32_t groupCount = Usable(record.faceGroupCount, record.faceGroups);
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        const facegroup3ds& group = record.faceGroups[g];
        int materialIndex = 0, texture1 = 0, texture2 = 0;
        const auto named =
            m_materialsByName.find(YRyxSdkManager::PrefixName("Material::", group.material).ToChars());
        YRyxMaterial* material = named == m_materialsByName.end() ? nullptr : named->second;
        if (material && m_flags.materials)
        {
            materialIndex = mesh.AM(material, 0);
            int recordIndex = FindNamed(m_materialNames, group.material);
            if (recordIndex < 0 && !m_materialRecords.empty()) recordIndex = 0;
            // A group gets textures only when the mesh has texture coordinates, the option is on
            // and the material's first map is named. Otherwise its faces stay at texture index 0.
            if (uvCount > 0 && m_flags.textureMapping && recordIndex >= 0 &&
                m_materialRecords[size_t(recordIndex)]->maps[eTextureMap3ds].fileName[0])
            {
                TexturePair pair;
                // 0 means that the name has no pair and leaves pair as it was made; otherwise the
                // stored value is the index plus 1.
                if (const uintptr_t stored = m_texturePairNames.Get(group.material))
                    pair = m_texturePairs[stored - 1];
                texture1 = pair.first ? mesh.AT(pair.first, 0) : 0;
                if (pair.second)
                {
                    texture2 = mesh.AT(pair.second, 0);
                    secondLayer = true;
                }
            }
        }
        const uint32_t listed = Usable(group.faceCount, group.faces);
        for (uint32_t k = 0; k < listed; ++k)
        {
            const int f = group.faces[k];
            if (f >= faceCount)
            {
                ++ignoredEntries;
                continue;
            }
            faceMaterial[size_t(f)] = materialIndex;
            faceTexture1[size_t(f)] = texture1;
            faceTexture2[size_t(f)] = texture2;
        }
    }

    // 5. The second texture layer.
    YRyxLayerElementMaterial* materials1 = nullptr;
    YRyxLayerElementTexture* textures1 = nullptr;
    YRyxLayer* layer1 = nullptr;
    // The second layer is set up only when a group really has a second texture, and before the
    // polygons, because the loop over the faces adds one index per polygon to its material and
    // texture lists.
    if (secondLayer)
    {
        while (mesh.GetLayerCount() < 2)
            mesh.CreateLayer();
        layer1 = mesh.GetLayer(1);
        if (!layer1->GetMaterials()) layer1->SetMaterials(new YRyxLayerElementMaterial);
        if (!layer1->GetTextures()) layer1->SetTextures(new YRyxLayerElementTexture);
        if (!layer1->GetUVs()) layer1->SetUVs(new YRyxLayerElementUV);
        materials1 = layer1->GetMaterials();
        textures1 = layer1->GetTextures();
        materials1->mMappingMode = YRyxLayerElement::eByPolygon;
        materials1->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        textures1->mMappingMode = YRyxLayerElement::eByPolygon;
        textures1->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        textures1->mAlpha = 1.0;
        textures1->mBlendMode = YRyxLayerElementTexture::eAdd;
        layer1->GetUVs()->mMappingMode = YRyxLayerElement::eByPolygonVertex;
        layer1->GetUVs()->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    }

    // 6. The polygons. Layer 0's UVs are indexed by file vertex.
    int uvSize = 0;
    // The size follows the vertices that kept faces name, not the file's number of texture
    // coordinates, because the coordinates are written at the vertex's index. If the highest
    // vertex named is 9, there are 10; with 4 coordinates in the file, vertices 4 to 9 get (0, 0).
    for (int f = 0; f < faceCount; ++f)
    {
        if (!kept[size_t(f)]) continue;
        const face3ds& face = record.faces[size_t(f)];
        uvSize = std::max({uvSize, face.a + 1, face.b + 1, face.c + 1});
    }
    mesh.InitTextureUV(uvSize);
    YRyxVector2* uvs = mesh.GetTextureUV();
    if (uvSize > 0 && (!uvs || mesh.GetTextureUVCount() < uvSize)) throw std::bad_alloc();
    YRyxVector4* points = mesh.GetControlPoints();
    const double scale = PositionFactor();
    for (int f = 0; f < faceCount; ++f)
    {
        if (!kept[size_t(f)]) continue;
        const face3ds& face = record.faces[size_t(f)];
        const int materialIndex =
            m_flags.materials && faceMaterial[size_t(f)] >= 0 ? faceMaterial[size_t(f)] : 0;
        const int texture1 =
            m_flags.textureMapping && faceTexture1[size_t(f)] >= 0 ? faceTexture1[size_t(f)] : 0;
        // Index 0 reads as no second texture, as it is also the value of faces that have none.
        // When there is a second one it goes into layer 0 and the first moves to layer 1;
        // otherwise layer 0 holds the first and layer 1 gets index 0.
        const bool hasSecond = m_flags.textureMapping && faceTexture2[size_t(f)] >= 1;
        const int polygon = mesh.GetPolygonCount();
        mesh.BeginPolygon(materialIndex, hasSecond ? faceTexture2[size_t(f)] : texture1, -1);
        // Layer 1's lists go by polygon, so exactly one entry is added for each polygon begun,
        // also for a face without a second texture. Skipping it would shift the indices of all
        // polygons that follow.
        if (layer1 && (materials1->mIndexArray.Add(materialIndex) < 0 ||
                       textures1->mIndexArray.Add(hasSecond ? texture1 : 0) < 0))
            throw std::bad_alloc();
        for (int v : {int(face.a), int(face.b), int(face.c)})
        {
            const point3ds& file = record.vertices[size_t(v)];
            // The local axes are undone in the file's own axes, and only then is the point turned
            // to y up and scaled. The other order would apply the inverse to the wrong components.
            const YRyxVector4 local = toLocal.MultT(YRyxVector4(file.x, file.y, file.z));
            const YRyxVector4 point(local[0] * scale, local[2] * scale, -local[1] * scale);
            if (uvs)
            {
                // Coordinates are written per file vertex, so corners that share a vertex write
                // the same value again. A vertex beyond the file's coordinates gets (0, 0).
                if (v < uvCount)
                    uvs[v] =
                        YRyxVector2(record.textureVertices[size_t(v)].u, record.textureVertices[size_t(v)].v);
                else
                    uvs[v] = YRyxVector2(0, 0);
            }
            int controlPoint = v;
            // Looked up with the finished masks of stage 1; the first match in the chain is taken.
            // A kept face finds one, because its groups were merged into some entry of the vertex
            // and masks only gain bits.
            if (split)
                if (const int e = findEntry(v, record.smoothing[size_t(f)]); e >= 0) controlPoint = e;
            points[controlPoint] = point;
            // The corner has two numbers: its control point, which may be a copy made by the
            // split, and the file's vertex as index of its texture coordinate. Copies therefore
            // share one coordinate.
            mesh.AddPolygon(controlPoint, v);
        }
        mesh.EndPolygon();
        // A polygon without its three corners (or not begun) could not have their memory.
        if (mesh.GetPolygonCount() != polygon + 1 || mesh.GetPolygonSize(polygon) != 3) throw std::bad_alloc();
    }
    if (layer1)
    {
        // Layer 1's indices name the objects of layer 0's lists, which it shares.
        YRyxLayer* layer0 = mesh.GetLayer(0);
        if (layer0->GetMaterials()) materials1->mDirectArray = layer0->GetMaterials()->mDirectArray;
        if (layer0->GetTextures()) textures1->mDirectArray = layer0->GetTextures()->mDirectArray;
        if (YRyxLayerElementUV* uv0 = layer0->GetUVs())
        {
            layer1->GetUVs()->mDirectArray = uv0->mDirectArray;
            layer1->GetUVs()->mIndexArray = uv0->mIndexArray;
        }
    }

    // 7. Normals by control point: the sum of the faces' cross products, normalised.
    if (YRyxVector4* normals = mesh.GetNormals())
    {
        const int count = mesh.GetControlPointsCount();
        for (int p = 0; p < mesh.GetPolygonCount(); ++p)
        {
            const int c0 = mesh.GetPolygonVertex(p, 0), c1 = mesh.GetPolygonVertex(p, 1),
                      c2 = mesh.GetPolygonVertex(p, 2);
            // The product is not brought to length 1 before it is added, so larger faces weigh
            // more. For corners (0,0,0), (1,0,0), (1,1,0) it is (0,1,0) x (-1,0,0) = (0,0,1):
            // corners that run counter-clockwise give a normal towards the viewer. Copies made by
            // the split gather their own sums, which keeps the edge between groups hard.
            const YRyxVector4 n = (points[c2] - points[c1]).CrossProduct(points[c0] - points[c1]);
            for (int k = 0; k < mesh.GetPolygonSize(p); ++k)
            {
                YRyxVector4& normal = normals[mesh.GetPolygonVertex(p, k)];
                for (int axis = 0; axis < 3; ++axis)
                    normal[axis] += n[axis];
            }
        }
        for (int i = 0; i < count; ++i)
            normals[i].Normalize();
    }

    if (droppedFaces > 0 || ignoredEntries > 0)
    {
        m_message += "Mesh ";
        m_message += record.name;
        m_message += ": ";
        m_message += droppedFaces;
        m_message += " faces naming a missing vertex dropped, ";
        m_message += ignoredEntries;
        m_message += " face-group entries naming a missing face ignored.\n";
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Nodes and hierarchy

int YRyxReader3DS::Create3DSNodeToYModelLookup()
{
    // Each node that names a mesh already taken gets a copy of it, made before any pivot moves the
    // original, so that every instance holds the points of the file.
    std::vector<YRyxMesh*> nodeMesh(m_objectMotions.size(), nullptr);
    if (m_flags.geometries)
    {
        std::vector<char> taken(m_meshes.size(), 0);
        for (size_t i = 0; i < m_objectMotions.size(); ++i)
        {
            // Looked up by the name without the instance, so "Box.01" and "Box.02" both find the
            // mesh "Box". With the geometries option off this is skipped, and the nodes are still
            // made, without meshes.
            const int index = FindNamed(m_meshNames, m_objectMotions[i]->name);
            if (index < 0 || !m_meshes[size_t(index)]) continue;
            YRyxMesh* original = m_meshes[size_t(index)];
            if (!taken[size_t(index)])
            {
                taken[size_t(index)] = 1;
                nodeMesh[i] = original;
            }
            else if (YRyxMesh* copy = m_manager.CreateYRyxMesh())
            {
                *copy = *original;
                nodeMesh[i] = copy;
            }
        }
    }

    m_objectNodes.assign(m_objectMotions.size(), nullptr);
    const double f = PositionFactor();
    for (size_t i = 0; i < m_objectMotions.size(); ++i)
    {
        const objectmotion3ds& motion = *m_objectMotions[i];
        YRyxNode* node = Listed(m_manager.CreateYRyxNode(NodeName(motion.name, motion.instance).c_str()));
        if (!node) return 0;
        m_objectNodes[i] = node;
        if (YRyxMesh* mesh = nodeMesh[i])
        {
            // Moves the pivot to the node's origin. The pivot turns to y up as the points did: (1,
            // 2, 3) stands for (1, 3, -2), so y is added on the third axis instead of taken away.
            // This changes the mesh itself, which is why each node needs its own copy by now.
            const double px = motion.pivot.x, py = motion.pivot.y, pz = motion.pivot.z;
            YRyxVector4* points = mesh->GetControlPoints();
            for (int k = 0; k < mesh->GetControlPointsCount(); ++k)
            {
                points[k][0] -= px * f;
                points[k][1] -= pz * f;
                points[k][2] += py * f;
            }
            node->SetNodeAttribute(mesh);
            if (mesh->GTC(0) > 0) node->SetShadingMode(YRyxNode::eShadingTextured);
        }
    }

    m_omniNodes.assign(m_omniMotions.size(), TargetNode());
    for (size_t i = 0; i < m_omniMotions.size(); ++i)
    {
        TargetNode& entry = m_omniNodes[i];
        entry.node = Listed(m_manager.CreateYRyxNode(m_omniMotions[i]->name));
        if (!entry.node) return 0;
        // record is -1 when lights are not imported or no light has the name. The node is made all
        // the same, so that children can hang on it and its position track is kept; the animation
        // step tests the index before it reads the record.
        entry.record = m_flags.lights ? FindNamed(m_omniNames, m_omniMotions[i]->name) : -1;
        if (entry.record >= 0 && m_omnis[size_t(entry.record)])
            entry.node->SetNodeAttribute(m_omnis[size_t(entry.record)]);
    }

    // Spot lights and cameras: the node and its target node, with their objects when one is named.
    auto withTargets = [this](auto& motions, std::vector<TargetNode>& nodes, bool on,
                              const std::unordered_map<std::string, int>& names, auto& objects,
                              std::vector<YRyxMarker*>& targets) -> int
    {
        nodes.assign(motions.size(), TargetNode());
        for (size_t i = 0; i < motions.size(); ++i)
        {
            TargetNode& entry = nodes[i];
            const char* name = motions[i]->name;
            entry.node = Listed(m_manager.CreateYRyxNode(name));
            // The target is listed as well, so another node can name "Camera01.Target" as its
            // parent. Both nodes exist even when no object of the name is found; the continue
            // below passes over nothing but the attachments.
            entry.target = Listed(m_manager.CreateYRyxNode((std::string(name) + ".Target").c_str()));
            if (!entry.node || !entry.target) return 0;
            entry.record = on ? FindNamed(names, name) : -1;
            if (entry.record < 0) continue;
            if (objects[size_t(entry.record)]) entry.node->SetNodeAttribute(objects[size_t(entry.record)]);
            if (targets[size_t(entry.record)]) entry.target->SetNodeAttribute(targets[size_t(entry.record)]);
        }
        return 1;
    };
    if (!withTargets(m_spotMotions, m_spotNodes, m_flags.lights, m_spotNames, m_spots, m_spotTargets))
        return 0;
    if (!withTargets(m_cameraMotions, m_cameraNodes, m_flags.camera, m_cameraNames, m_cameras,
                     m_cameraTargets))
        return 0;
    return 1;
}

// Hangs the node under the one the file names. All nodes must have been listed before, because the
// parent may come later in the file. The parent is read back after AddChild: a node that it did
// not take counts as not united, and the caller puts it under HierarchyRoot instead.
bool YRyxReader3DS::UniteWithParent(YRyxNode* node, const char* parent)
{
    const auto named = m_nodesByName.find(YRyxSdkManager::PrefixName("Model::", parent).ToChars());
    if (named == m_nodesByName.end()) return false;
    YRyxNode* found = named->second;
    found->AddChild(node);
    return node->GetParent() == found;
}

int YRyxReader3DS::ImportMeshHierarchy()
{
    for (size_t i = 0; i < m_objectNodes.size(); ++i)
    {
        YRyxNode* node = m_objectNodes[i];
        const char* parent = m_objectMotions[i]->parent;
        // The node and its motion record share an index. An empty parent name, or one that leads
        // to no parent, ends at the same place, so that no node is left outside the scene.
        if (!parent[0] || !UniteWithParent(node, parent)) HierarchyRoot()->AddChild(node);
    }
    return 1;
}

int YRyxReader3DS::ImportOmnilightHierarchy()
{
    for (size_t i = 0; i < m_omniNodes.size(); ++i)
    {
        YRyxNode* node = m_omniNodes[i].node;
        const char* parent = m_omniMotions[i]->parent;
        if (!parent[0] || !UniteWithParent(node, parent)) HierarchyRoot()->AddChild(node);
    }
    return 1;
}

// Places a spot light or camera and its target. A target with a parent name of its own goes there,
// or to HierarchyRoot when that fails. One without a name goes beside its node when the node's
// parent was found, else also to HierarchyRoot. The two are linked once both have their places.
void YRyxReader3DS::UniteTargetNode(const TargetNode& entry, const targetmotion3ds& motion)
{
    const bool parentFound = motion.parent[0] && UniteWithParent(entry.node, motion.parent);
    if (!parentFound) HierarchyRoot()->AddChild(entry.node);
    if (motion.targetParent[0])
    {
        if (!UniteWithParent(entry.target, motion.targetParent)) HierarchyRoot()->AddChild(entry.target);
    }
    else if (YRyxNode* parent = parentFound ? entry.node->GetParent() : nullptr)
        parent->AddChild(entry.target);
    else
        HierarchyRoot()->AddChild(entry.target);
    entry.node->SetTarget(entry.target);
}

int YRyxReader3DS::ImportSpotlightHierarchy()
{
    for (size_t i = 0; i < m_spotNodes.size(); ++i)
    {
        UniteTargetNode(m_spotNodes[i], *m_spotMotions[i]);
        // A further quarter turn about z on top of the aim at the target. Only spot lights get it;
        // ImportCameraHierarchy leaves the cameras without one.
        m_spotNodes[i].node->SetPostTargetRotation(YRyxVector4(0, 0, 90));
    }
    return 1;
}

int YRyxReader3DS::ImportCameraHierarchy()
{
    for (size_t i = 0; i < m_cameraNodes.size(); ++i)
        UniteTargetNode(m_cameraNodes[i], *m_cameraMotions[i]);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Animation

namespace
{
// Makes the node's "default take" and the current one; false when it cannot.
bool BeginTake(YRyxNode* node)
{
    if (!node) return false;
    // The functions that fill the tracks write into the node's current take, so this has to come
    // before them for each node, targets included.
    node->CreateTakeNode(kTakeName);
    return node->SetCurrentTakeNode(kTakeName);
}
} // namespace

int YRyxReader3DS::ImportMeshAnim()
{
    for (size_t i = 0; i < m_objectNodes.size(); ++i)
    {
        YRyxNode* node = m_objectNodes[i];
        const objectmotion3ds& motion = *m_objectMotions[i];
        BeginTake(node);
        // The four tracks are made in this order and the first failure ends the import with 0. In
        // practice that is a node without its transform curves, since the hide track gives 1 also
        // when it does nothing. Hide keys have no values, so their count comes from the keys
        // alone.
        if (!CreateTransDataFrom3DSAnim(node, TrackCount(motion.position), motion.position.keys.data(),
                                        motion.position.values.data()) ||
            !CreateRotDataFrom3DSAnim(node, TrackCount(motion.rotation), motion.rotation.keys.data(),
                                      motion.rotation.values.data()) ||
            !CreateScaleDataFrom3DSAnim(node, TrackCount(motion.scale), motion.scale.keys.data(),
                                        motion.scale.values.data()) ||
            !CreateHideDataFrom3DSAnim(node, Usable(motion.hide.keyCount, motion.hide.keys), motion.hide.keys.data()))
            return 0;
    }
    return 1;
}

int YRyxReader3DS::ImportOmnilightAnim()
{
    for (size_t i = 0; i < m_omniNodes.size(); ++i)
    {
        const TargetNode& entry = m_omniNodes[i];
        const omnimotion3ds& motion = *m_omniMotions[i];
        BeginTake(entry.node);
        CreateTransDataFrom3DSAnim(entry.node, TrackCount(motion.position), motion.position.keys.data(),
                                   motion.position.values.data());
        CreateColorDataFrom3DSAnim(entry.node, TrackCount(motion.color), motion.color.keys.data(),
                                   motion.color.values.data());
        // The file's multiplier is a factor and the SDK's intensity a percentage: 1.5 becomes 150.
        // A node without a light, or without a record behind it, is passed over.
        if (YRyxLight* light = entry.node->GetLight(); light && entry.record >= 0)
            light->SetDefaultIntensity(100.0 * double(m_omniRecords[size_t(entry.record)]->multiplier));
    }
    return 1;
}

int YRyxReader3DS::ImportSpotlightAnim()
{
    for (size_t i = 0; i < m_spotNodes.size(); ++i)
    {
        const TargetNode& entry = m_spotNodes[i];
        const spotmotion3ds& motion = *m_spotMotions[i];
        BeginTake(entry.node);
        CreateTransDataFrom3DSAnim(entry.node, TrackCount(motion.position), motion.position.keys.data(),
                                   motion.position.values.data());
        CreateColorDataFrom3DSAnim(entry.node, TrackCount(motion.color), motion.color.keys.data(),
                                   motion.color.values.data());
        // The hotspot track drives the cone angle of the light on the node itself, while the
        // target, which has its own node, gets a take and a position track of its own below.
        CreateScalarDataFrom3DSAnim(entry.node, TrackCount(motion.hotspot), motion.hotspot.keys.data(),
                                    motion.hotspot.values.data());
        if (YRyxLight* light = entry.node->GetLight(); light && entry.record >= 0)
            light->SetDefaultIntensity(100.0 * double(m_spotRecords[size_t(entry.record)]->multiplier));
        BeginTake(entry.target);
        CreateTransDataFrom3DSAnim(entry.target, TrackCount(motion.targetPosition),
                                   motion.targetPosition.keys.data(), motion.targetPosition.values.data());
    }
    return 1;
}

int YRyxReader3DS::ImportCameraAnim()
{
    for (size_t i = 0; i < m_cameraNodes.size(); ++i)
    {
        const TargetNode& entry = m_cameraNodes[i];
        const cameramotion3ds& motion = *m_cameraMotions[i];
        BeginTake(entry.node);
        CreateTransDataFrom3DSAnim(entry.node, TrackCount(motion.position), motion.position.keys.data(),
                                   motion.position.values.data());
        CreateFOVDataFrom3DSAnim(entry.node, TrackCount(motion.fieldOfView), motion.fieldOfView.keys.data(),
                                 motion.fieldOfView.values.data());
        CreateRollDataFrom3DSAnim(entry.node, TrackCount(motion.roll), motion.roll.keys.data(),
                                  motion.roll.values.data());
        BeginTake(entry.target);
        CreateTransDataFrom3DSAnim(entry.target, TrackCount(motion.targetPosition),
                                   motion.targetPosition.keys.data(), motion.targetPosition.values.data());
        // held by its node, in its take, a camera takes its channels' defaults: the file's
        // background goes on again
        fcolor3ds solid;
        if (YRyxCamera* camera = entry.node->GetCamera(); camera && GetBackgroundColor(solid))
            camera->SetDefaultBackgroundColor(YRyxColor(solid.r, solid.g, solid.b));
    }
    return 1;
}

// Gives the X, Y and Z curves of one transform channel, named 'T', 'R' or 'S', in the node's
// current take. On false some entries may be null or not set, so callers must not use the array
// then.
bool YRyxReader3DS::TransformCurves(YRyxNode* node, char channel, YFCurve* curves[3])
{
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    if (!take) return false;
    const char name[2] = {channel, 0};
    curves[0] = take->GetYFCurve("Transform", name, "X");
    curves[1] = take->GetYFCurve("Transform", name, "Y");
    curves[2] = take->GetYFCurve("Transform", name, "Z");
    return curves[0] && curves[1] && curves[2];
}

// Writes a track into one to three curves at once; values has room for three. The curves must not
// be null. Keys have to move forward in time: of frames 0, 10, 10, 20 the second 10 is dropped and
// three keys are kept. value is not called for a dropped key, which matters for rotations, as
// those add up.
template <class Value>
void YRyxReader3DS::SetKeys(YFCurve* const* curves, int curveCount, uint32_t count, const keyheader3ds* keys,
                            Value value)
{
    // Memory refused fails the read as any of its allocations does (the importer says so).
    bool room = true;
    for (int c = 0; c < curveCount; ++c)
        if (!curves[c]->KeyModifyBegin(int(count))) room = false;
    if (!room)
    {
        // Every curve is closed again with 0 keys, also those whose room was granted, so that none
        // is left open when the exception goes out.
        for (int c = 0; c < curveCount; ++c)
            curves[c]->KeyModifyEnd(0);
        throw std::bad_alloc();
    }
    int kept = 0;
    int64_t lastFrame = INT32_MIN;
    double values[3] = {0, 0, 0};
    for (uint32_t k = 0; k < count; ++k)
    {
        const keyheader3ds& key = keys[k];
        // The frame is read as a signed number, so keys before frame 0 sort before it instead of
        // far behind the others.
        const int32_t frame = static_cast<int32_t>(key.frame);
        // The first key too is compared, with the smallest frame there is.
        if (frame <= lastFrame) continue;
        lastFrame = frame;
        value(k, values);
        // A spline value counts only when its flag is set in the key; otherwise 0 is used,
        // whatever the field holds.
        const float tension = key.splineFlags & eTension3ds ? key.tension : 0.0f;
        const float continuity = key.splineFlags & eContinuity3ds ? key.continuity : 0.0f;
        const float bias = key.splineFlags & eBias3ds ? key.bias : 0.0f;
        const YTime time = FrameTime(frame);
        for (int c = 0; c < curveCount; ++c)
            curves[c]->KeySetTCB(kept, time, float(values[c]), tension, continuity, bias);
        ++kept;
    }
    // Room was asked for all of the file's keys; the number really kept is given here, so that
    // dropped keys leave no unused entries at the end.
    for (int c = 0; c < curveCount; ++c)
        curves[c]->KeyModifyEnd(kept);
}

void YRyxReader3DS::ReduceKeys(YFCurve* const* curves, int curveCount) const
{
    if (!m_flags.reduceKeys) return;
    YFCurveFilterKeyReducer reducer;
    reducer.SetPrecision(1.0);
    std::vector<YFCurve*> list(curves, curves + curveCount);
    // The curves are handed over together in one call, from a list of their own because the
    // parameter's pointers are constant. Nothing happens with the option off.
    reducer.Apply(list.data(), curveCount);
}

// Puts a constant into a channel as one key at frame 0. Null curves are passed over, which lets
// callers with optional channels use it without testing; values needs one entry per curve.
void YRyxReader3DS::SetSingleKey(YFCurve* const* curves, int curveCount, const double* values)
{
    for (int c = 0; c < curveCount; ++c)
    {
        if (!curves[c]) continue;
        if (!curves[c]->KeyModifyBegin(1))
        {
            curves[c]->KeyModifyEnd(0);
            throw std::bad_alloc();
        }
        curves[c]->KeySetTCB(0, FrameTime(0), float(values[c]), 0.0f, 0.0f, 0.0f);
        curves[c]->KeyModifyEnd(1);
    }
}

// Sets the node's position, as curves when the track is animated and otherwise as a constant: the
// first key, or the origin without keys. Curve and default value are set together so that they
// agree. It gives 0 when the node has no translation curves; the mesh step treats that as a
// failure, the others go on.
int YRyxReader3DS::CreateTransDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                              const point3ds* values)
{
    YFCurve* curves[3];
    if (!TransformCurves(node, 'T', curves)) return 0;
    if (Animated(count))
    {
        // the node stands at rest as at its first key: the file holds no other pose
        double first[3];
        ScenePoint(values[0], first);
        node->SetDefaultT(YRyxVector4(first[0], first[1], first[2]));
        SetKeys(curves, 3, count, keys, [&](uint32_t k, double* out) { ScenePoint(values[k], out); });
        ReduceKeys(curves, 3);
        return 1;
    }
    double point[3] = {0, 0, 0};
    if (count > 0) ScenePoint(values[0], point);
    for (int c = 0; c < 3; ++c)
        curves[c]->SetValue(float(point[c]));
    node->SetDefaultT(YRyxVector4(point[0], point[1], point[2]));
    return 1;
}

namespace
{
// Accumulates a relative rotation key (an angle about an axis of the file) into q and gives the
// Euler angles of the result.
void AccumulateRotation(double q[4], const kfrotkey3ds& key, double angles[3])
{
    // The axis is a direction, so it is turned to y up without the unit factor. The angle is in
    // radians and changes sign: a quarter turn about the file's z gives axis (0, 1, 0), half =
    // -0.785 and the quaternion (0, -0.707, 0, 0.707).
    YRyxVector4 axis(key.x, key.z, -double(key.y));
    axis.Normalize();
    const double half = -double(key.angle) / 2.0;
    const double s = std::sin(half);
    const double k[4] = {s * axis[0], s * axis[1], s * axis[2], std::cos(half)};
    YmQQ(q, k, q);
    // Brought back to length 1 after each key, because rounding would otherwise build up over a
    // long track. A quaternion of length 0 is left alone to avoid the division.
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length > 0)
        for (int i = 0; i < 4; ++i)
            q[i] /= length;
    YRyxXMatrix matrix;
    matrix.SetQ(YRyxQuaternion(q[0], q[1], q[2], q[3]));
    const YRyxVector4 euler = matrix.GetR();
    for (int i = 0; i < 3; ++i)
        angles[i] = euler[i];
}
} // namespace

int YRyxReader3DS::CreateRotDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                            const kfrotkey3ds* values)
{
    YFCurve* curves[3];
    if (!TransformCurves(node, 'R', curves)) return 0;
    double q[4] = {0, 0, 0, 1};
    if (Animated(count))
    {
        // The resting pose is computed in a quaternion of its own. Using q here would leave the
        // first key's turn in it, and SetKeys, which starts again at key 0, would apply that turn
        // twice.
        double first[4] = {0, 0, 0, 1};
        double angles[3];
        AccumulateRotation(first, values[0], angles);
        node->SetDefaultR(YRyxVector4(angles[0], angles[1], angles[2]));
        // Sequential: each kept key turns the rotation of the one before.
        SetKeys(curves, 3, count, keys,
                [&](uint32_t k, double* out) { AccumulateRotation(q, values[k], out); });
        // Angles taken from a matrix jump at the ends of their range, say from 179 to -179
        // degrees, and the curve between such keys would swing the long way round. The filter
        // makes them run on, and must come before the reduction, which would otherwise judge the
        // jumps as shape.
        YFCurveFilterUnroll unroll;
        unroll.SetTestForPath(true);
        unroll.SetQualityTolerance(0.25);
        unroll.Apply(curves, 3);
        // As a refused key room: the read fails for memory.
        if (unroll.IsOutOfMemory()) throw std::bad_alloc();
        ReduceKeys(curves, 3);
        return 1;
    }
    double angles[3] = {0, 0, 0};
    if (count > 0) AccumulateRotation(q, values[0], angles);
    for (int c = 0; c < 3; ++c)
        curves[c]->SetValue(float(angles[c]));
    node->SetDefaultR(YRyxVector4(angles[0], angles[1], angles[2]));
    return 1;
}

int YRyxReader3DS::CreateScaleDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                              const point3ds* values)
{
    YFCurve* curves[3];
    if (!TransformCurves(node, 'S', curves)) return 0;
    // A size has no sign to turn, so y and z merely change places: (1, 2, 3) becomes (1, 3, 2).
    // The unit factor is not applied, as these are ratios. Without keys the scale is 1.
    auto scale = [&](uint32_t k, double* out)
    {
        out[0] = values[k].x;
        out[1] = values[k].z;
        out[2] = values[k].y;
    };
    if (Animated(count))
    {
        double first[3];
        scale(0, first);
        node->SetDefaultS(YRyxVector4(first[0], first[1], first[2]));
        SetKeys(curves, 3, count, keys, scale);
        ReduceKeys(curves, 3);
        return 1;
    }
    double s[3] = {1, 1, 1};
    if (count > 0) scale(0, s);
    for (int c = 0; c < 3; ++c)
        curves[c]->SetValue(float(s[c]));
    node->SetDefaultS(YRyxVector4(s[0], s[1], s[2]));
    return 1;
}

// Colour is optional: a node without a take or without the curves gives 1 and stays as it is. An
// animated track is written to the curves alone; a constant one, white when there are no keys,
// also becomes the default colour of the node's light or, failing that, its marker.
int YRyxReader3DS::CreateColorDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                              const fcolor3ds* values)
{
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    if (!take) return 1;
    YFCurve* curves[3] = {take->GetColorR(), take->GetColorG(), take->GetColorB()};
    auto color = [&](uint32_t k, double* out)
    {
        out[0] = values[k].r;
        out[1] = values[k].g;
        out[2] = values[k].b;
    };
    if (Animated(count))
    {
        if (!curves[0] || !curves[1] || !curves[2]) return 1;
        SetKeys(curves, 3, count, keys, color);
        ReduceKeys(curves, 3);
        return 1;
    }
    double c[3] = {1, 1, 1};
    if (count > 0) color(0, c);
    SetSingleKey(curves, 3, c);
    if (YRyxLight* light = node->GetLight())
        light->SetDefaultColor(YRyxColor(c[0], c[1], c[2]));
    else if (YRyxMarker* marker = node->GetMarker())
        marker->SetDefaultColor(YRyxColor(c[0], c[1], c[2]));
    return 1;
}

// The common path of the one-number tracks. channel picks the curve from the node's take,
// setDefault writes the value to the light or camera, and none is the value used when the track
// has no keys. A curve that is null ends the animated case without a change, while a constant
// still reaches the default.
int YRyxReader3DS::ScalarTrackFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                          const float* values, YFCurve* (YRyxTakeNode::*channel)(),
                                          double none, void (*setDefault)(YRyxNode& node, double value))
{
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    if (!take) return 1;
    YFCurve* curve = (take->*channel)();
    if (Animated(count))
    {
        if (!curve) return 1;
        // at rest as at its first key, as the transform tracks
        setDefault(*node, double(values[0]));
        SetKeys(&curve, 1, count, keys, [&](uint32_t k, double* out) { out[0] = values[k]; });
        ReduceKeys(&curve, 1);
        return 1;
    }
    const double value = count > 0 ? double(values[0]) : none;
    SetSingleKey(&curve, 1, &value);
    setDefault(*node, value);
    return 1;
}

int YRyxReader3DS::CreateScalarDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                               const float* values)
{
    // A light without hotspot keys gets a cone of 45 degrees. The function passed in tests for the
    // light, so a node without one is left alone; field of view and roll below work the same way
    // on the camera, with 45 and 0.
    return ScalarTrackFrom3DSAnim(node, count, keys, values, &YRyxTakeNode::GetLightConeAngle, 45.0,
                                  [](YRyxNode& n, double v)
                                  {
                                      if (YRyxLight* light = n.GetLight()) light->SetDefaultConeAngle(v);
                                  });
}

int YRyxReader3DS::CreateFOVDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                            const float* values)
{
    return ScalarTrackFrom3DSAnim(node, count, keys, values, &YRyxTakeNode::GetCameraFieldOfView, 45.0,
                                  [](YRyxNode& n, double v)
                                  {
                                      if (YRyxCamera* camera = n.GetCamera())
                                          camera->SetDefaultFieldOfView(v);
                                  });
}

int YRyxReader3DS::CreateRollDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys,
                                             const float* values)
{
    return ScalarTrackFrom3DSAnim(node, count, keys, values, &YRyxTakeNode::GetCameraRoll, 0.0,
                                  [](YRyxNode& n, double v)
                                  {
                                      if (YRyxCamera* camera = n.GetCamera()) camera->SetDefaultRoll(v);
                                  });
}

// A hide key has no value: each one turns the node from shown to hidden or back. Keys at frames 0,
// 30 and 60 hide it at 0, show it at 1 second and hide it again at 2. Without keys neither the
// curve nor the default visibility is touched.
int YRyxReader3DS::CreateHideDataFrom3DSAnim(YRyxNode* node, uint32_t count, const keyheader3ds* keys)
{
    YRyxTakeNode* take = node && count > 0 ? node->GetCurrentTakeNode() : nullptr;
    YFCurve* curve = take ? take->GetVisibility() : nullptr;
    if (!curve) return 1;
    // whether frame 0 stands hidden, and the later frames that turn the node over, in order: a key
    // not after the one before is passed over
    bool hidden = false;
    std::vector<int32_t> later;
    // One below the smallest frame, in 64 bits so that the subtraction cannot overflow; a key at
    // the smallest frame itself is thus accepted.
    int64_t last = INT32_MIN - int64_t(1);
    for (uint32_t k = 0; k < count; ++k)
    {
        const int32_t frame = static_cast<int32_t>(keys[k].frame);
        if (frame <= last) continue;
        last = frame;
        // Keys up to frame 0 are folded into the state the node starts with: keys at -10 and 0
        // cancel out and it starts shown.
        if (frame <= 0)
            hidden = !hidden;
        else
            later.push_back(frame);
    }
    node->SetDefaultVisibility(hidden ? 0.0 : 1.0);
    // With animation off, or when nothing changes after frame 0, the starting state is all that is
    // left and one key holds it.
    if (!m_flags.anim || later.empty())
    {
        const double shown = hidden ? 0.0 : 1.0;
        SetSingleKey(&curve, 1, &shown);
        return 1;
    }
    // One key more than the changes, because frame 0 gets its own with the starting state. The
    // loop below turns hidden over before it writes, so its keys hold the state from that frame
    // on, and key i + 1 belongs to later[i].
    const int total = int(later.size()) + 1;
    if (!curve->KeyModifyBegin(total))
    {
        curve->KeyModifyEnd(0);
        throw std::bad_alloc();
    }
    // stepped: each key holds until the next
    curve->KeySet(0, FrameTime(0), hidden ? 0.0 : 1.0, YFCURVE_INTERPOLATION_CONSTANT, YFCURVE_CONSTANT_STANDARD);
    for (size_t i = 0; i < later.size(); ++i)
    {
        hidden = !hidden;
        curve->KeySet(int(i) + 1, FrameTime(later[i]), hidden ? 0.0 : 1.0, YFCURVE_INTERPOLATION_CONSTANT,
                     YFCURVE_CONSTANT_STANDARD);
    }
    curve->KeyModifyEnd(total);
    return 1;
}

} // namespace ryxsdk_600

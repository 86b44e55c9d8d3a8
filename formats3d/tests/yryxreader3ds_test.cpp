// The 3DS reader: a table of files made with the chunk layer's Put operations, each read into a scene
// and compared with the scene expected (hierarchy, then values); options missing or of another kind;
// faces out of range; damaged files through Read and through the importer.
#include "formats3d/tests/ytoolkit3dstest.h"
#include "formats3d/yryxformats3d.h"
#include "formats3d/yryxreader3ds.h"
#include "formats3d/yryxwriter3ds.h"
#include "ryxfile/tests/ryxtestutil.h"

#include "fcurve/yfcurve.h"
#include "foundation/yryxxmatrix.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryximporter.h"
#include "io/ystreamoptions3ds.h"
#include "io/ystreamoptionsobj.h"
#include "scene/yryxcamera.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// ---- reading

// One read into a scene of a manager of its own.
struct Reader3dsRead
{
    // Member initialisers run in declaration order, not in the order written here, so manager has
    // to stay declared before scene: CreateYRyxScene is called through it. Swapping the two
    // declarations would call through a pointer not yet built.
    Reader3dsRead() : manager(YRyxSdkManager::CreateYRyxSdkManager()), scene(manager->CreateYRyxScene()) {}

    // Reads the file with options at their defaults changed by set (no options at all without
    // withOptions), into the scene or another of the manager.
    void Run(const std::string& path, const std::function<void(YStreamOptions3ds&)>& set = {},
             bool withOptions = true, YRyxScene* into = nullptr)
    {
        // A reader made for this one call, so the error and message copied below belong to this
        // read alone, even when Run is called twice on one struct, as the test with two scenes
        // does.
        YRyxReader3DS reader(*manager);
        if (!reader.FileOpen(path.c_str()))
        {
            // After a failed open just error is updated. ok, errorText and message keep what they
            // held, which on a fresh struct means false and two empty strings.
            error = reader.GetLastErrorID();
            return;
        }
        // The options come from the reader itself, so they are the 3DS kind and the unchecked
        // static_cast on the next line holds. Foreign options cannot be passed through Run; the
        // test that needs them drives a reader directly.
        YStreamOptions* options = withOptions ? reader.GetReadOptions(false) : nullptr;
        if (options && set) set(*static_cast<YStreamOptions3ds*>(options));
        // A null into selects the struct's own scene. Another scene must come from the same
        // manager, because the reader was built on that one.
        ok = reader.Read(into ? *into : *scene, options);
        error = reader.GetLastErrorID();
        errorText = reader.GetLastErrorString();
        YString text;
        reader.GetMessage(text);
        message = text.ToChars();
        // Options fetched with GetReadOptions belong to the caller, so they are destroyed here
        // once the read is over. The early return above comes before they are fetched and has
        // nothing to destroy.
        if (options) options->Destroy(0);
    }

    // The name is given without the "Model::" prefix that the outlines show. The search covers the
    // whole manager, not one scene: index 0 takes the first match, and with the same file read
    // into two scenes index 1 reaches the second scene's node.
    YRyxNode* Node(const char* name) const { return manager->FindYRyxNode(name, 0); }
    YRyxMesh* Mesh(const char* name) const
    {
        // Null stands both for a node that is not there and for a node that carries no mesh, so
        // the cases assert on the result before they look inside it.
        YRyxNode* node = Node(name);
        return node ? node->GetMesh() : nullptr;
    }

    // Owns what scene points into. Nothing here destroys scene on its own, so neither it nor a
    // node taken from it may be used after the struct has gone.
    std::unique_ptr<YRyxSdkManager> manager;
    YRyxScene* scene;
    bool ok = false;
    // -1 marks a struct on which no Run has stored an error ID yet.
    int error = -1;
    std::string errorText;
    std::string message;
};

// The hierarchy below the scene's root: name, kind and target of each node, two blanks per level.
void Reader3dsOutline(const YRyxNode* node, int depth, std::string& out)
{
    // Starts with the children, so the node passed in is never listed itself. That keeps the
    // scene's root out of the outline.
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        // GetName brings the "Model::" prefix with it. A child of a top-level node has depth 1 and
        // so two blanks: "  Model::Box.Copy Mesh".
        out += std::string(size_t(2 * depth), ' ') + child->GetName() + " " + child->GetTypeName().ToChars();
        if (YRyxNode* target = child->GetTarget()) out += std::string(" -> ") + target->GetName();
        out += "\n";
        // The subtree goes out right after its parent and before the next sibling, so the blanks
        // alone show who holds whom, and a change in the order of siblings changes the text too.
        Reader3dsOutline(child, depth + 1, out);
    }
}

// The form the tests call. A scene whose root has no children gives the empty string, which is how
// the cases with lights or cameras switched off, and the refused files, show that no node was
// made.
std::string Reader3dsOutline(const YRyxScene& scene)
{
    std::string out;
    Reader3dsOutline(scene.GetRootNode(), 0, out);
    return out;
}

void Reader3dsExpectVector(const YRyxVector4& v, double x, double y, double z, const char* what)
{
    // The trace puts the caller's label on each of the three expectations, which would otherwise
    // all report the same lines of this helper. The fourth component is not compared, and the
    // tolerance is absolute, so -0 passes for 0.
    SCOPED_TRACE(what);
    EXPECT_NEAR(v[0], x, 1e-5);
    EXPECT_NEAR(v[1], y, 1e-5);
    EXPECT_NEAR(v[2], z, 1e-5);
}

YRyxVector4 Reader3dsDefaultT(YRyxNode* node)
{
    // The vector is handed over to be filled and then returned by value, so the caller's copy
    // outlives this local. The node is used unchecked: callers pass one they know to exist.
    YRyxVector4 v;
    return node->GetDefaultT(v);
}

YRyxVector4 Reader3dsDefaultS(YRyxNode* node)
{
    YRyxVector4 v;
    return node->GetDefaultS(v);
}

YTime Reader3dsFrame(int frame)
{
    // The frame number goes in the fourth place with the 30-frame mode, the same mode
    // Reader3dsKeys uses to turn key times back into frames, so frame 10 here and "10:" there mean
    // the same moment.
    YTime time;
    time.SetTime(0, 0, 0, frame, 0, YTime::eMode30);
    return time;
}

// "frame:value" of each key of a curve of the node's current take.
std::string Reader3dsKeys(YRyxNode* node, YFCurve* (YRyxTakeNode::*channel)())
{
    // A missing node, take or curve ends as "no curve", while a curve without keys ends as the
    // empty string. The cases expecting "" therefore also prove that the curve is there.
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    // The channel is a pointer to a getter of the take node, so one function serves translation,
    // colour, cone angle, roll and the rest.
    YFCurve* curve = take ? (take->*channel)() : nullptr;
    if (!curve) return "no curve";
    std::string out;
    for (int k = 0; k < curve->KeyGetCount(); ++k)
    {
        char item[48];
        // %g keeps six significant digits, which hides the rounding of a float: 2.54f prints as
        // 2.54. It also keeps the sign of zero, so a negated 0 prints as -0. The longest item, a
        // blank, a 64-bit number, a colon and such a value, stays well under 48 characters.
        std::snprintf(item, sizeof item, "%s%lld:%g", out.empty() ? "" : " ",
                      static_cast<long long>(curve->KeyGetTime(k).GetFrame(true, YTime::eMode30)),
                      double(curve->KeyGetValue(k)));
        out += item;
    }
    return out;
}

// ---- building files

database3ds* Reader3dsNewScene(YToolkit3ds& kit)
{
    // The caller owns the database and hands it back with ReleaseDatabase3ds. It is created as a
    // scene database before anything is put into it.
    database3ds* database = nullptr;
    kit.InitDatabase3ds(&database);
    kit.CreateNewDatabase3ds(database, eSceneDatabase3ds);
    return database;
}

void Reader3dsPutMeshSet(YToolkit3ds& kit, database3ds* database, float masterScale)
{
    // The same steps serve each record kind below: Init makes the structure, the fields are
    // filled, Put hands it to the database, Release frees it. The structure is gone after that, so
    // whatever has to reach the file must be set before Put.
    meshset3ds* set = nullptr;
    kit.InitMeshSet3ds(&set);
    set->masterScale = masterScale;
    // Three different values, so that channels read in the wrong order would show. The rescaling
    // case expects green to come back as 0.5.
    set->ambientLight = {0.25f, 0.5f, 0.75f};
    kit.PutMeshSet3ds(database, set);
    kit.ReleaseMeshSet3ds(&set);
}

// A mesh with identity local axes unless more changes them.
void Reader3dsPutMesh(YToolkit3ds& kit, database3ds* database, const char* name,
                      const std::vector<point3ds>& vertices, const std::vector<face3ds>& faces,
                      const std::function<void(mesh3ds&)>& more = {})
{
    mesh3ds* mesh = nullptr;
    // The counts are narrowed to 16 bits, so a mesh here may have at most 65535 vertices and as
    // many faces. This call also makes the room that the copies below write into. The third count,
    // zero here, is left for callers that want texture vertices to raise themselves.
    kit.InitMeshObj3ds(&mesh, uint16_t(vertices.size()), uint16_t(faces.size()), 0);
    SetName3ds(mesh->name, name);
    std::copy(vertices.begin(), vertices.end(), mesh->vertices.begin());
    std::copy(faces.begin(), faces.end(), mesh->faces.begin());
    // Nine numbers for the three axes, then three for the origin. That is why a case can move the
    // origin to (2, 0, 0) by setting entry 9 alone.
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::copy(identity, identity + 12, mesh->localMatrix);
    // Runs last before Put, when vertices, faces and axes are in place, so it can replace any of
    // them or add optional fields such as smoothing and face groups.
    if (more) more(*mesh);
    kit.PutMesh3ds(database, mesh);
    kit.RelMeshObj3ds(&mesh);
}

void Reader3dsPutUnitMesh(YToolkit3ds& kit, database3ds* database, const char* name)
{
    // One vertex at unit distance along each file axis: after reading, a swapped axis or a wrong
    // sign shows in exactly one of the points.
    Reader3dsPutMesh(kit, database, name, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 0}});
}

void Reader3dsPutFaceGroup(YToolkit3ds& kit, mesh3ds& mesh, const char* material,
                           const std::vector<uint16_t>& faces)
{
    // The old count is the new group's index: with no group yet the index is 0 and the count
    // becomes 1. The count goes up before the Init calls, so they are given a mesh in which the
    // new group is already counted.
    const uint16_t group = mesh.faceGroupCount++;
    kit.InitMeshObjField3ds(&mesh, eMeshFaceGroups3ds);
    // Makes room for the group's face list, which the copy below fills. The face numbers are not
    // checked here, so a test can name a face the mesh does not have.
    kit.InitMatArrayIndex3ds(&mesh, group, uint16_t(faces.size()));
    SetName3ds(mesh.faceGroups[group].material, material);
    std::copy(faces.begin(), faces.end(), mesh.faceGroups[group].faces.begin());
}

void Reader3dsPutMaterial(YToolkit3ds& kit, database3ds* database, const char* name, const char* map,
                          const char* map2, const std::function<void(material3ds&)>& more = {})
{
    material3ds* material = nullptr;
    kit.InitMaterial3ds(&material);
    SetName3ds(material->name, name);
    SetName3ds(material->maps[eTextureMap3ds].fileName, map);
    SetName3ds(material->maps[eTexture2Map3ds].fileName, map2);
    // Runs after the names are set and before Put, so it can change the maps as well as the
    // colours.
    if (more) more(*material);
    kit.PutMaterial3ds(database, material);
    kit.ReleaseMaterial3ds(&material);
}

// An object node with the given key counts, filled by more.
void Reader3dsPutObjectNode(YToolkit3ds& kit, database3ds* database, const char* name, const char* parent,
                            uint32_t positionKeys, uint32_t rotationKeys,
                            const std::function<void(objectmotion3ds&)>& more = {}, uint32_t scaleKeys = 0)
{
    objectmotion3ds* motion = nullptr;
    // Init takes the key counts in the order position, rotation, scale. This helper takes the
    // scale count last instead, with a default of 0, so that callers without scale keys can leave
    // it out.
    kit.InitObjectMotion3ds(&motion, positionKeys, rotationKeys, scaleKeys, 0, 0);
    SetName3ds(motion->name, name);
    SetName3ds(motion->parent, parent);
    // The key arrays have their sizes by now, so the callback only writes elements below the
    // counts given. With a count of 0 it must not touch that track's values.
    if (more) more(*motion);
    kit.PutObjectMotion3ds(database, motion);
    kit.ReleaseObjectMotion3ds(&motion);
}

void Reader3dsPutCamera(YToolkit3ds& kit, database3ds* database, const char* name)
{
    camera3ds* camera = nullptr;
    kit.InitCamera3ds(&camera);
    SetName3ds(camera->name, name);
    // The camera cases work from these three numbers: a focal length of 2400 / 45, and planes at
    // 10 x 2.54 = 25.4 and 1000 x 2.54 = 2540.
    camera->fieldOfView = 45;
    camera->nearRange = 10;
    camera->farRange = 1000;
    kit.PutCamera3ds(database, camera);
    kit.ReleaseCamera3ds(&camera);
}

void Reader3dsPutSpot(YToolkit3ds& kit, database3ds* database, const char* name, const char* parent,
                      const char* targetParent)
{
    light3ds* light = nullptr;
    // The spotlight form of Init is needed here: the lines below write through light->spot, which
    // must exist by then.
    kit.InitSpotlight3ds(&light);
    SetName3ds(light->name, name);
    // The reader takes a multiplier of 1 as an intensity of 100, so this light is expected at 200.
    light->multiplier = 2;
    light->spot->projector = 1;
    SetName3ds(light->spot->projectorName, "slide.tga");
    kit.PutSpotlight3ds(database, light);
    kit.ReleaseLight3ds(&light);
    spotmotion3ds* motion = nullptr;
    // The tracks with a count of 1 have the single element that values[0] writes below. Lowering
    // one of those counts would leave that write without an element.
    kit.InitSpotlightMotion3ds(&motion, 1, 0, 1, 0, 0, 1);
    SetName3ds(motion->name, name);
    SetName3ds(motion->parent, parent);
    // The target's parent is named apart from the light's. In the spots case an empty name puts
    // the target beside its light under "Box", and a name no node has leaves the target at the top
    // level beside its light.
    SetName3ds(motion->targetParent, targetParent);
    motion->hotspot.values[0] = 30;
    // One unit up the file's Z axis, which the reader turns into the scene's Y: the target is
    // expected at (0, 2.54, 0).
    motion->targetPosition.values[0] = {0, 0, 1};
    kit.PutSpotlightMotion3ds(database, motion);
    kit.ReleaseSpotlightMotion3ds(&motion);
}

// "Unit": three unit vertices in all-zero local axes (as InitMeshObj3ds leaves them) and a node with one
// position key (1, 2, 3) and one scale key (2, 3, 4); the mesh-data settings carry the master scale.
void Reader3dsBuildUnit(YToolkit3ds& kit, database3ds* database, float masterScale)
{
    Reader3dsPutMeshSet(kit, database, masterScale);
    // Runs the helper's callback to wipe the identity axes it has just set. The reader has to
    // treat such axes as absent, since taking the vertices into them would flatten or lose the
    // points.
    Reader3dsPutMesh(kit, database, "Unit", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 0}},
                     [](mesh3ds& mesh) { std::fill(mesh.localMatrix, mesh.localMatrix + 12, 0.0f); });
    Reader3dsPutObjectNode(
        kit, database, "Unit", "", 1, 0,
        [](objectmotion3ds& m)
        {
            // Three different numbers each, so that a swap of Y and Z, a missing sign or a factor
            // applied to the wrong one of the two can be told apart.
            m.position.values[0] = {1, 2, 3};
            m.scale.values[0] = {2, 3, 4};
        },
        1);
}

// The points and translation scaled by f and tf; the scaling turned (x, z, y) and never scaled.
void Reader3dsExpectUnit(Reader3dsRead& r, double f, double tf)
{
    // A failed ASSERT leaves only this function, and the calling case goes on with its own checks.
    YRyxMesh* mesh = r.Mesh("Unit");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    Reader3dsExpectVector(mesh->GetControlPoints()[0], f, 0, 0, "file X");
    // The turn to Y-up takes a file point (x, y, z) to (x, z, -y): the file's Y becomes the
    // scene's negative Z, and the file's Z becomes the scene's Y.
    Reader3dsExpectVector(mesh->GetControlPoints()[1], 0, 0, -f, "file Y");
    Reader3dsExpectVector(mesh->GetControlPoints()[2], 0, f, 0, "file Z");
    // The file's (1, 2, 3) turned is (1, 3, -2), then scaled: with a factor of 1.27 that gives
    // (1.27, 3.81, -2.54).
    Reader3dsExpectVector(Reader3dsDefaultT(r.Node("Unit")), tf, 3 * tf, -2 * tf, "translation");
    // The scale (2, 3, 4) only swaps its last two numbers. A scale has no direction, so the minus
    // sign of the turn does not apply, and units do not change it.
    Reader3dsExpectVector(Reader3dsDefaultS(r.Node("Unit")), 2, 4, 3, "scaling");
}

// Smoothing: in "Smooth", faces 0 and 1 share group 1 and vertices 0 and 2; face 2, of group 2, uses
// vertices 0 and 3 again. In "Flat" no face has a group.
void Reader3dsBuildSmoothing(YToolkit3ds& kit, database3ds* database)
{
    // A fan of three triangles around vertex 0, so that vertex is used by faces of both groups,
    // vertex 3 is on the edge where the groups meet, and vertex 4 belongs to the last face alone.
    Reader3dsPutMesh(kit, database, "Smooth", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0, 0}},
                     {{0, 1, 2, 0}, {0, 2, 3, 0}, {0, 3, 4, 0}},
                     [&kit](mesh3ds& mesh)
                     {
                         kit.InitMeshObjField3ds(&mesh, eMeshSmoothing3ds);
                         // One entry per face, in face order. The entries are bit masks, so 1 and
                         // 2 have no group in common.
                         mesh.smoothing = {1, 1, 2};
                     });
    Reader3dsPutMesh(kit, database, "Flat", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                     {{0, 1, 2, 0}, {0, 2, 3, 0}},
                     [&kit](mesh3ds& mesh) { kit.InitMeshObjField3ds(&mesh, eMeshSmoothing3ds); });
}

std::string Reader3dsCorners(const YRyxMesh* mesh)
{
    // Corners of a face joined with commas, faces with blanks: two triangles give "0,1,2 0,2,3".
    // The numbers are control point indices as the mesh holds them after the reader's splitting.
    std::string out;
    for (int p = 0; p < mesh->GetPolygonCount(); ++p)
    {
        out += p ? " " : "";
        for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            out += (k ? "," : "") + std::to_string(mesh->GetPolygonVertex(p, k));
    }
    return out;
}

// A material with a texture and a second texture, on the one face of a mesh with texture vertices.
void Reader3dsBuildTwoMaps(YToolkit3ds& kit, database3ds* database)
{
    Reader3dsPutMaterial(kit, database, "Duo", "a.tga", "b.tga",
                         [](material3ds& m)
                         {
                             // Values picked so that each derived one can be recognised: the
                             // reader's specular mixes in the shininess strength, its emissive
                             // mixes diffuse with self-illumination, and its opacity is 1 less the
                             // transparency.
                             m.ambient = {0.2f, 0.4f, 0.6f};
                             m.diffuse = {1.0f, 0.6f, 0.2f};
                             m.specular = {0.6f, 0.6f, 0.6f};
                             m.shininessStrength = 0.75f;
                             m.shininess = 0.3f;
                             m.selfIllumination = 0.5f;
                             m.transparency = 0.25f;
                             map3ds& first = m.maps[eTextureMap3ds];
                             first.strength = 1.0f;
                             // Scale and offset together give the texture's U translation: 0.5 -
                             // 0.5 x 2 for scaling about the middle, less 0.25 x 2 for the offset,
                             // makes -1.
                             first.uScale = 2.0f;
                             first.uOffset = 0.25f;
                             first.tiling = eTile3ds;
                             map3ds& second = m.maps[eTexture2Map3ds];
                             second.strength = 0.5f;
                             second.rotation = 30;
                             // The two maps use different tilings so that their wrap modes must
                             // differ as well: repeat for the first, clamp for the second.
                             second.tiling = eDecal3ds;
                         });
    Reader3dsPutMesh(kit, database, "Quad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}},
                     [&kit](mesh3ds& mesh)
                     {
                         // The mesh was made with no texture vertices, so the count and the array
                         // are set together here, one entry for each of the three vertices.
                         mesh.textureVertexCount = 3;
                         mesh.textureVertices = {{0, 0}, {1, 0}, {0, 1}};
                         // The group names its material by name. The material was put first, under
                         // the same name, and the face list holds the mesh's only face.
                         Reader3dsPutFaceGroup(kit, mesh, "Duo", {0});
                     });
}

// "Box" with position keys at the frames, x = 0, 1, 2 ...
void Reader3dsPutKeyedBox(YToolkit3ds& kit, database3ds* database, const std::vector<uint32_t>& frames,
                          const std::function<void(objectmotion3ds&)>& more = {})
{
    Reader3dsPutUnitMesh(kit, database, "Box");
    Reader3dsPutObjectNode(kit, database, "Box", "", uint32_t(frames.size()), 0,
                           [&](objectmotion3ds& m)
                           {
                               for (uint32_t k = 0; k < frames.size(); ++k)
                               {
                                   // Frames are written as given, even when they repeat or go
                                   // back, so a caller can build tracks whose order the reader has
                                   // to deal with.
                                   m.position.keys[k] = ftest3ds::Key(frames[k]);
                                   // The value is the key's index, so the values that survive
                                   // reading tell which keys were kept.
                                   m.position.values[k] = {float(k), 0, 0};
                               }
                               if (more) more(m);
                           });
}

// Position keys at frames 0, 10, 10, 5 and 20; key 1 carries a tension.
void Reader3dsBuildPositionTrack(YToolkit3ds& kit, database3ds* database)
{
    // Replaces the whole key, so the frame 10 has to be given again next to the tension. The
    // track's x values are 0, 1, 2, 3 and 4 for the five keys.
    Reader3dsPutKeyedBox(kit, database, {0, 10, 10, 5, 20},
                         [](objectmotion3ds& m)
                         { m.position.keys[1] = ftest3ds::Key(10, eTension3ds, 0.5f); });
}

// Eleven position keys on a straight line, frames 0 to 100.
void Reader3dsBuildLinearTrack(YToolkit3ds& kit, database3ds* database)
{
    // One file unit of x every ten frames, ending at 10 units, which reads as 25.4.
    Reader3dsPutKeyedBox(kit, database, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
}

// Two rotation keys of a quarter turn about the file's Z axis, at frames 0 and 10.
void Reader3dsBuildRotation(YToolkit3ds& kit, database3ds* database)
{
    Reader3dsPutUnitMesh(kit, database, "Box");
    Reader3dsPutObjectNode(kit, database, "Box", "", 0, 2,
                           [](objectmotion3ds& m)
                           {
                               for (uint32_t k = 0; k < 2; ++k)
                               {
                                   m.rotation.keys[k] = ftest3ds::Key(10 * k);
                                   // Angle first, then the axis. The turn of a key counts from the
                                   // key before it, so two equal quarter turns stand for an object
                                   // at a quarter and then at a half turn, which the rotation case
                                   // checks.
                                   m.rotation.values[k] = {float(M_PI / 2), 0, 0, 1};
                               }
                           });
}

// An omni light of multiplier 1.5 whose node has one colour key and one position key.
void Reader3dsBuildOmni(YToolkit3ds& kit, database3ds* database)
{
    light3ds* light = nullptr;
    kit.InitLight3ds(&light);
    SetName3ds(light->name, "Lamp");
    // Read as 150, since a multiplier of 1 stands for an intensity of 100.
    light->multiplier = 1.5f;
    kit.PutOmnilight3ds(database, light);
    kit.ReleaseLight3ds(&light);
    omnimotion3ds* motion = nullptr;
    // One key for each of the two tracks. Both keep the frame Init gives them, and the omni case
    // expects its key at frame 0.
    kit.InitOmnilightMotion3ds(&motion, 1, 1);
    SetName3ds(motion->name, "Lamp");
    motion->position.values[0] = {0, 0, 10};
    motion->color.values[0] = {0.25f, 0.5f, 0.75f};
    kit.PutOmnilightMotion3ds(database, motion);
    kit.ReleaseOmnilightMotion3ds(&motion);
}

// A camera whose node has two field-of-view keys, one roll key and a target with two position keys.
void Reader3dsBuildCamera(YToolkit3ds& kit, database3ds* database)
{
    Reader3dsPutCamera(kit, database, "Cam");
    cameramotion3ds* motion = nullptr;
    // The counts are position 1, field of view 2, roll 1 and target position 2, matching the
    // elements written below.
    kit.InitCameraMotion3ds(&motion, 1, 2, 1, 2);
    SetName3ds(motion->name, "Cam");
    // Ten units along the file's negative Y, which the turn makes positive Z: the camera is
    // expected at (0, 0, 25.4).
    motion->position.values[0] = {0, -10, 0};
    // Key 0 keeps the frame Init left it, so just key 1 is moved. The camera case reads the result
    // as "0:45 10:60".
    motion->fieldOfView.keys[1] = ftest3ds::Key(10);
    // Assigning a list replaces the whole array, so it must have as many values as the track has
    // keys, two here.
    motion->fieldOfView.values = {45, 60};
    motion->roll.values[0] = 5;
    motion->targetPosition.keys[1] = ftest3ds::Key(20);
    // The target rises one unit along the file's Z between frames 0 and 20, so the scene's Y curve
    // goes from 0 to 2.54.
    motion->targetPosition.values = {{0, 0, 0}, {0, 0, 1}};
    kit.PutCameraMotion3ds(database, motion);
    kit.ReleaseCameraMotion3ds(&motion);
}

// Two nodes of one mesh: "Box" with pivot (1, 0, 0) and its child "Box.Copy" with pivot (0, 1, 0).
void Reader3dsBuildInstances(YToolkit3ds& kit, database3ds* database)
{
    Reader3dsPutUnitMesh(kit, database, "Box");
    Reader3dsPutObjectNode(kit, database, "Box", "", 0, 0, [](objectmotion3ds& m) { m.pivot = {1, 0, 0}; });
    // This node has the name of the first one and names it as its parent too. The instance name
    // set below is what tells the two apart, giving "Box.Copy".
    Reader3dsPutObjectNode(kit, database, "Box", "Box", 0, 0,
                           [](objectmotion3ds& m)
                           {
                               m.pivot = {0, 1, 0};
                               SetName3ds(m.instance, "Copy");
                           });
}

// A face naming vertex 7 of three, and a face group naming face 9 of two.
void Reader3dsBuildBadFaces(YToolkit3ds& kit, database3ds* database)
{
    // The face group below names this material. It has no maps, so the bad numbers are the only
    // thing the reader can report on.
    Reader3dsPutMaterial(kit, database, "M", "", "");
    Reader3dsPutMesh(kit, database, "Bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}, {0, 1, 7, 0}},
                     [&kit](mesh3ds& mesh) {
                         Reader3dsPutFaceGroup(kit, mesh, "M", {0, 1, 9});
                     });
}

struct Reader3dsCase
{
    // Also the test's name in googletest, so it may hold just letters, digits and underscores and
    // must not repeat in the table.
    const char* name; // the file: reader_NAME.3ds
    // A plain function pointer, so a lambda in the table cannot capture anything and gets kit and
    // database as arguments.
    void (*build)(YToolkit3ds& kit, database3ds* database);
    // Sets options by number. Going by the cases: 1 adds the reference node, 7 is materials, 8
    // textures, 9 animation, 10 geometries, 11 lights, 12 cameras, 13 ambient light, 14 rescaling,
    // 15 key reduction and 16 smoothing.
    void (*options)(YStreamOptions3ds& options); // null: the defaults
    // Compared as one exact string, so node order and indentation count as well as the names. An
    // empty string means no node below the root.
    const char* outline;
    // Null when the outline says all there is to test.
    void (*check)(Reader3dsRead& read);
};

const Reader3dsCase kReader3dsCases[] = {
    {"one_mesh",
     [](YToolkit3ds& kit, database3ds* db)
     {
         // The vertices are given in file space with the mesh's origin at (2, 0, 0), so the reader
         // has to take the origin off them.
         Reader3dsPutMesh(kit, db, "Tri", {{3, 1, 0}, {4, 1, 0}, {3, 2, 0}}, {{0, 1, 2, 0}},
                          [](mesh3ds& mesh) { mesh.localMatrix[9] = 2; });
     },
     nullptr, "Model::Tri Mesh\n",
     [](Reader3dsRead& r)
     {
         // Vertices in the mesh's own axes (origin (2, 0, 0)), scaled by 2.54 and turned Y-up.
         YRyxMesh* mesh = r.Mesh("Tri");
         ASSERT_NE(mesh, nullptr);
         ASSERT_EQ(mesh->GetControlPointsCount(), 3);
         // Step by step: (3, 1, 0) less the origin is (1, 1, 0), turned Y-up it is (1, 0, -1), and
         // times 2.54 it is (2.54, 0, -2.54).
         Reader3dsExpectVector(mesh->GetControlPoints()[0], 2.54, 0, -2.54, "point 0");
         Reader3dsExpectVector(mesh->GetControlPoints()[1], 5.08, 0, -2.54, "point 1");
         Reader3dsExpectVector(mesh->GetControlPoints()[2], 2.54, 0, -5.08, "point 2");
         // The face lies in the file's XY plane and runs counter-clockwise, so its normal is the
         // file's +Z, the scene's +Y.
         for (int k = 0; k < 3; ++k)
             Reader3dsExpectVector(mesh->GetNormals()[k], 0, 1, 0, "normal");
         EXPECT_EQ(Reader3dsCorners(mesh), "0,1,2");
         // The file gives this mesh no texture vertices, and still the face's third corner has an
         // index to answer with.
         EXPECT_EQ(mesh->GetTextureUVIndex(0, 2), 2);
         YRyxNode* node = r.Node("Tri");
         // The file has no keyframe node for "Tri", so nothing places it. The origin in its local
         // axes went into the vertices and does not come back as a translation.
         Reader3dsExpectVector(Reader3dsDefaultT(node), 0, 0, 0, "at the origin");
         Reader3dsExpectVector(Reader3dsDefaultS(node), 1, 1, 1, "unit scale");
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetTranslationX), "");
         EXPECT_STREQ(node->GetCurrentTakeNodeName(), "default take");
         // No curve holds a key: frames 0 to 150; the default ambient of the file.
         YRyxTakeInfo* take = r.scene->GetTakeInfo(YString("default take"));
         ASSERT_NE(take, nullptr);
         EXPECT_EQ(take->mLocalTimeSpan.GetStart(), Reader3dsFrame(0));
         EXPECT_EQ(take->mLocalTimeSpan.GetStop(), Reader3dsFrame(150));
         EXPECT_EQ(take->mReferenceTimeSpan.GetStop(), Reader3dsFrame(150));
         EXPECT_NEAR(r.scene->GetGlobalLightSettings()->GetAmbientColor().mRed, 0.39216, 1e-6);
     }},
    {"rescale_master_half", [](YToolkit3ds& kit, database3ds* db) { Reader3dsBuildUnit(kit, db, 0.5f); },
     nullptr, "Model::Unit Mesh\n",
     [](Reader3dsRead& r)
     {
         // 2.54 x 0.5; the all-zero local axes count as none.
         Reader3dsExpectUnit(r, 1.27, 1.27);
         EXPECT_NEAR(r.scene->GetGlobalLightSettings()->GetAmbientColor().mGreen, 0.5, 1e-6);
     }},
    {"no_rescale_master_zero", [](YToolkit3ds& kit, database3ds* db) { Reader3dsBuildUnit(kit, db, 0.0f); },
     [](YStreamOptions3ds& o)
     {
         // With rescaling off the file's master scale of 0 plays no part and the points come back
         // at a factor of 1. Ambient light is switched off as well, which the green channel below
         // shows.
         o.SetOption(14, 0);
         o.SetOption(13, 0);
     },
     "Model::Unit Mesh\n",
     [](Reader3dsRead& r)
     {
         Reader3dsExpectUnit(r, 1.0, 1.0);
         EXPECT_EQ(r.scene->GetGlobalLightSettings()->GetAmbientColor().mGreen, 0.0); // "Ambient Light" off
     }},
    {"rescale_two_is_off", [](YToolkit3ds& kit, database3ds* db) { Reader3dsBuildUnit(kit, db, 1.0f); },
     [](YStreamOptions3ds& o) { o.SetOption(14, 2); }, "Model::Unit Mesh\n",
     [](Reader3dsRead& r) { Reader3dsExpectUnit(r, 1.0, 1.0); }}, // on only when exactly 1
    {"reference_node",
     [](YToolkit3ds& kit, database3ds* db)
     {
         Reader3dsBuildUnit(kit, db, 1.0f);
         // No keyframe node is put for this camera. It still comes with a target node, and both
         // stand under the reference node next to the mesh.
         Reader3dsPutCamera(kit, db, "Cam");
     },
     [](YStreamOptions3ds& o) { o.SetOption(1, 1); },
     "Model::Ryx_Root Null\n  Model::Unit Mesh\n  Model::Cam Camera -> Model::Cam.Target\n  "
     "Model::Cam.Target Marker\n",
     [](Reader3dsRead& r)
     {
         // The reference node carries the factor; vertices and translations stay unscaled, the
         // camera's planes do not.
         Reader3dsExpectVector(Reader3dsDefaultS(r.Node("Ryx_Root")), 2.54, 2.54, 2.54, "reference scaling");
         // The mesh has the same numbers as with rescaling off. The 2.54 sits once, on the parent,
         // so scaling the points too would count it twice.
         Reader3dsExpectUnit(r, 1.0, 1.0);
         YRyxCamera* camera = r.Node("Cam")->GetCamera();
         ASSERT_NE(camera, nullptr);
         // A plane distance is a property of the camera, and the parent's scaling is not relied on
         // to reach it, so the reader multiplies it: 10 x 2.54.
         EXPECT_NEAR(camera->GetNearPlane(), 25.4, 1e-4);
         EXPECT_NEAR(camera->GetFarPlane(), 2540, 1e-2);
     }},
    {"smoothing", Reader3dsBuildSmoothing, nullptr, "Model::Smooth Mesh\nModel::Flat Mesh\n",
     [](Reader3dsRead& r)
     {
         // Face 2's vertices 0 and 3 get copies 5 and 6; vertex 4 is its own; "Flat" shares all.
         EXPECT_EQ(r.Mesh("Smooth")->GetControlPointsCount(), 7);
         // In the file the last face is 0, 3, 4. Vertices 0 and 3 are in use by group 1, so they
         // become 5 and 6, while 4 has no other user and stays.
         EXPECT_EQ(Reader3dsCorners(r.Mesh("Smooth")), "0,1,2 0,2,3 5,6,4");
         Reader3dsExpectVector(r.Mesh("Smooth")->GetControlPoints()[5], 0, 0, 0, "copy of vertex 0");
         // A copy has the position of its original: vertex 3 is (0, 1, 0) in the file, turned and
         // scaled to (0, 0, -2.54).
         Reader3dsExpectVector(r.Mesh("Smooth")->GetControlPoints()[6], 0, 0, -2.54, "copy of vertex 3");
         EXPECT_EQ(r.Mesh("Flat")->GetControlPointsCount(), 4);
         EXPECT_EQ(Reader3dsCorners(r.Mesh("Flat")), "0,1,2 0,2,3");
     }},
    {"smoothing_off", Reader3dsBuildSmoothing, [](YStreamOptions3ds& o) { o.SetOption(16, 0); },
     "Model::Smooth Mesh\nModel::Flat Mesh\n",
     [](Reader3dsRead& r)
     {
         // With option 16 off nothing is split, so the control points and corners are those of the
         // file.
         EXPECT_EQ(r.Mesh("Smooth")->GetControlPointsCount(), 5);
         EXPECT_EQ(Reader3dsCorners(r.Mesh("Smooth")), "0,1,2 0,2,3 0,3,4");
     }},
    {"two_maps", Reader3dsBuildTwoMaps, nullptr, "Model::Quad Mesh\n",
     [](Reader3dsRead& r)
     {
         YRyxMesh* mesh = r.Mesh("Quad");
         ASSERT_NE(mesh, nullptr);
         EXPECT_EQ(r.Node("Quad")->GetShadingMode(), YRyxNode::eShadingTextured);
         // Layer 0: both textures, the face showing the second; layer 1: the first, same UVs.
         ASSERT_EQ(mesh->GTC(0), 2);
         EXPECT_STREQ(mesh->GT(0, 0)->GetName(), "Texture::a.tga");
         EXPECT_STREQ(mesh->GT(1, 0)->GetName(), "Texture::b.tga");
         // The index counts within the layer's textures: 1 is the second one, b.tga.
         EXPECT_EQ(mesh->GetTextureIndices()[0], 1);
         EXPECT_EQ(mesh->GetMaterialIndices()[0], 0);
         YRyxLayer* layer1 = mesh->GetLayer(1);
         ASSERT_NE(layer1, nullptr);
         ASSERT_NE(layer1->GetTextures(), nullptr);
         EXPECT_EQ(layer1->GetTextures()->mIndexArray.GetCount(), 1);
         EXPECT_EQ(layer1->GetTextures()->mIndexArray[0], 0);
         EXPECT_EQ(layer1->GetTextures()->mBlendMode, YRyxLayerElementTexture::eAdd);
         EXPECT_EQ(mesh->GT(0, 1), mesh->GT(0, 0));
         EXPECT_EQ(layer1->GetMaterials()->mIndexArray[0], 0);
         EXPECT_EQ(mesh->GM(0, 1), mesh->GM(0, 0));
         const YRyxLayerElementUV* uv0 = mesh->GetLayer(0)->GetUVs();
         const YRyxLayerElementUV* uv1 = layer1->GetUVs();
         // One UV for each texture vertex of the file. The second layer has a set of its own,
         // which is compared with the first layer's below.
         ASSERT_EQ(uv1->mDirectArray.GetCount(), 3);
         EXPECT_EQ(uv1->mDirectArray[1][0], 1.0);
         EXPECT_EQ(uv1->mIndexArray.GetCount(), uv0->mIndexArray.GetCount());
         EXPECT_EQ(uv1->mMappingMode, YRyxLayerElement::eByPolygonVertex);

         YRyxMaterial* material = r.manager->FindYRyxMaterial("Duo", 0);
         ASSERT_NE(material, nullptr);
         EXPECT_NEAR(material->GetAmbient().mBlue, 0.6, 1e-6);
         EXPECT_NEAR(material->GetSpecular().mRed, 0.6, 1e-6); // 0.6 x 0.75 x 4/3
         // Twice the 0.3 of the file.
         EXPECT_NEAR(material->GetShininess(), 0.6, 1e-6);
         EXPECT_NEAR(material->GetEmissive().mGreen, 0.3, 1e-6); // diffuse x self-illumination
         EXPECT_NEAR(material->GetOpacity(), 0.75, 1e-6);

         YRyxTexture* first = mesh->GT(0, 0);
         EXPECT_STREQ(first->GetFileName(), "a.tga");
         // 0.5 - 0.5 x 2 - 0.25 x 2: the doubled scale works about the middle of the texture, and
         // the offset is scaled with it.
         EXPECT_NEAR(first->GetTranslationU(), -1.0, 1e-6);
         EXPECT_NEAR(first->GetTranslationV(), 0.0, 1e-6);
         EXPECT_NEAR(first->GetScaleU(), 2.0, 1e-6);
         EXPECT_EQ(first->GetWrapModeU(), YRyxTexture::eRepeat);
         EXPECT_EQ(first->GetMaterialUse(), YRyxTexture::EMaterialUse(1));
         // The map's strength becomes the texture's alpha: 1.0 for this map and 0.5 for the second
         // one.
         EXPECT_NEAR(first->GetDefaultAlpha(), 1.0, 1e-6);
         YRyxTexture* second = mesh->GT(1, 0);
         // (-0.5, -0.5) turned by -30 degrees, then moved by a half.
         EXPECT_NEAR(second->GetTranslationU(), 0.5 - 0.5 * std::cos(M_PI / 6) - 0.25, 1e-6);
         EXPECT_NEAR(second->GetTranslationV(), 0.75 - 0.5 * std::cos(M_PI / 6), 1e-6);
         // The turn has the opposite sign of the file's 30 degrees.
         EXPECT_NEAR(second->GetRotationW(), -30.0, 1e-6);
         EXPECT_EQ(second->GetWrapModeV(), YRyxTexture::eClamp);
         EXPECT_NEAR(second->GetDefaultAlpha(), 0.5, 1e-6);
     }},
    {"no_textures", Reader3dsBuildTwoMaps, [](YStreamOptions3ds& o) { o.SetOption(8, 0); },
     "Model::Quad Mesh\n",
     [](Reader3dsRead& r)
     {
         EXPECT_EQ(r.Mesh("Quad")->GTC(0), 0);
         // Layer 1 is there to carry the second map, so without textures it is not made at all.
         EXPECT_EQ(r.Mesh("Quad")->GetLayer(1), nullptr);
         EXPECT_EQ(r.Mesh("Quad")->GMC(0), 1);
         // Counted in the manager, which shows that no texture was made, not merely that none was
         // attached to the mesh.
         EXPECT_EQ(r.manager->GetYRyxTextureCount(), 0);
         // the option names the textures alone: the UVs stay, and the message says what went
         const YRyxLayerElementUV* uvs = r.Mesh("Quad")->GetLayer(0)->GetUVs();
         ASSERT_NE(uvs, nullptr);
         EXPECT_EQ(uvs->mDirectArray.GetCount(), 3);
         EXPECT_NE(r.message.find("Material \"Duo\": texture a.tga left out (option \"Texture Mapping\" off)"),
                   std::string::npos)
             << r.message;
     }},
    {"no_materials", Reader3dsBuildTwoMaps, [](YStreamOptions3ds& o) { o.SetOption(7, 0); },
     "Model::Quad Mesh\n",
     [](Reader3dsRead& r)
     {
         EXPECT_EQ(r.Mesh("Quad")->GMC(0), 0);
         // As with the textures, the count in the manager shows that the material was never made.
         EXPECT_EQ(r.manager->GetYRyxMaterialCount(), 0);
     }},
    {"duplicate_textures",
     [](YToolkit3ds& kit, database3ds* db)
     {
         // No mesh uses these materials, so the outline stays empty, but the materials and their
         // four textures are made all the same.
         Reader3dsPutMaterial(kit, db, "M1", "a.tga", "b.tga");
         Reader3dsPutMaterial(kit, db, "M2", "a.tga", "b.tga");
     },
     nullptr, "",
     [](Reader3dsRead& r)
     {
         // The last two names are those the second material's textures end up with.
         // FindYRyxTexture looks for the whole name, so a change in how repeated names are
         // numbered shows here.
         for (const char* name : {"a.tga", "b.tga", "a.tga-1", "b.tga-1.2"})
         {
             YRyxTexture* texture = r.manager->FindYRyxTexture(name, 0);
             ASSERT_NE(texture, nullptr) << name;
             // Renaming affects the texture object alone. The file name it points at stays the one
             // in the 3DS file.
             EXPECT_EQ(std::string(texture->GetFileName()), name[0] == 'a' ? "a.tga" : "b.tga");
         }
         EXPECT_EQ(r.manager->GetYRyxTextureCount(), 4);
     }},
    {"position_track", Reader3dsBuildPositionTrack, nullptr, "Model::Box Mesh\n",
     [](Reader3dsRead& r)
     {
         // Frames that do not rise are dropped; values scaled and turned Y-up.
         YRyxNode* node = r.Node("Box");
         // Frame 10 comes a second time with value 2, and then frame 5 with value 3: both fail to
         // rise above 10 and go. Values 0, 1 and 4 stay and become 0, 2.54 and 10.16.
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetTranslationX), "0:0 10:2.54 20:10.16");
         // The scene's Z is the file's Y negated. The file holds 0 there, so the keys carry -0,
         // and %g prints the sign.
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetTranslationZ), "0:-0 10:-0 20:-0");
         YFCurve* x = node->GetCurrentTakeNode()->GetTranslationX();
         EXPECT_EQ(x->KeyGetDataFloat(1, EYFCurveDataIndex(0)), 0.5f); // the tension of key 1
         // Key 2 of the curve is the fifth key of the file, which has no tension. The tension
         // stays with its own key although two keys between them were dropped.
         EXPECT_EQ(x->KeyGetDataFloat(2, EYFCurveDataIndex(0)), 0.0f);
         YRyxTakeInfo* take = r.scene->GetTakeInfo(YString("default take"));
         ASSERT_NE(take, nullptr);
         // The take ends at the last key kept, frame 20, not at the 150 used when no curve holds a
         // key.
         EXPECT_EQ(take->mLocalTimeSpan.GetStop(), Reader3dsFrame(20));
     }},
    {"anim_off", Reader3dsBuildPositionTrack, [](YStreamOptions3ds& o) { o.SetOption(9, 0); },
     "Model::Box Mesh\n",
     [](Reader3dsRead& r)
     {
         EXPECT_EQ(Reader3dsKeys(r.Node("Box"), &YRyxTakeNode::GetTranslationX), "");
         // The first key still sets the resting place when its curve gets no keys.
         Reader3dsExpectVector(Reader3dsDefaultT(r.Node("Box")), 0, 0, 0, "the first key");
     }},
    {"reduce_keys", Reader3dsBuildLinearTrack, [](YStreamOptions3ds& o) { o.SetOption(15, 1); },
     "Model::Box Mesh\n",
     [](Reader3dsRead& r)
     {
         YFCurve* x = r.Node("Box")->GetCurrentTakeNode()->GetTranslationX();
         // Only bounds are tested, since how many keys remain is up to the reduction. A straight
         // line needs no more than its two ends, so fewer than the original eleven must come out.
         EXPECT_LT(x->KeyGetCount(), 11);
         EXPECT_GE(x->KeyGetCount(), 2);
         // The line's end must survive the reduction: 10 units x 2.54.
         EXPECT_NEAR(x->KeyGetValue(x->KeyGetCount() - 1), 25.4, 1e-4);
     }},
    {"rotation", Reader3dsBuildRotation, nullptr, "Model::Box Mesh\n",
     [](Reader3dsRead& r)
     {
         YRyxTakeNode* take = r.Node("Box")->GetCurrentTakeNode();
         YFCurve* curves[3] = {take->GetEulerRotationX(), take->GetEulerRotationY(),
                               take->GetEulerRotationZ()};
         ASSERT_EQ(curves[0]->KeyGetCount(), 2);
         EXPECT_EQ(curves[0]->KeyGetTime(1), Reader3dsFrame(10));
         // Compares what the angles do to a vector and not the angles themselves, since different
         // Euler triples can describe the same turn.
         auto turned = [&](int key, const YRyxVector4& v)
         {
             const YRyxVector4 angles(curves[0]->KeyGetValue(key), curves[1]->KeyGetValue(key),
                                      curves[2]->KeyGetValue(key));
             return YRyxXMatrix(YRyxVector4(), angles, YRyxVector4(1, 1, 1)).MultT(v);
         };
         // Key 0: -90 degrees about the scene's Y axis (the file's Z); key 1: a half turn.
         YRyxXMatrix quarter;
         // The quaternion of half the angle, 45 degrees, about negative Y: a quarter turn that
         // does not pass through Euler angles, so it checks them independently.
         quarter.SetQ(YRyxQuaternion(0, -std::sin(M_PI / 4), 0, std::cos(M_PI / 4)));
         const YRyxVector4 x = quarter.MultT(YRyxVector4(1, 0, 0));
         Reader3dsExpectVector(turned(0, YRyxVector4(1, 0, 0)), x[0], x[1], x[2], "key 0 turns X");
         // Makes sure the reference really turns X onto the Z axis. Were it no turn at all, the
         // comparison above would accept a reader that does not rotate.
         EXPECT_NEAR(std::fabs(x[2]), 1.0, 1e-6);
         Reader3dsExpectVector(turned(0, YRyxVector4(0, 1, 0)), 0, 1, 0, "key 0 keeps Y");
         Reader3dsExpectVector(turned(1, YRyxVector4(1, 0, 0)), -1, 0, 0, "key 1 turns X over");
         Reader3dsExpectVector(turned(1, YRyxVector4(0, 1, 0)), 0, 1, 0, "key 1 keeps Y");
         // at rest as at the first key
         YRyxVector4 rest;
         // The resting rotation is tested by its effect on X too, against the same reference
         // vector.
         r.Node("Box")->GetDefaultR(rest);
         Reader3dsExpectVector(YRyxXMatrix(YRyxVector4(), rest, YRyxVector4(1, 1, 1)).MultT(YRyxVector4(1, 0, 0)),
                               x[0], x[1], x[2], "the rest turns X as key 0");
     }},
    {"omni", Reader3dsBuildOmni, nullptr, "Model::Lamp Light\n",
     [](Reader3dsRead& r)
     {
         YRyxNode* node = r.Node("Lamp");
         YRyxLight* light = node->GetLight();
         ASSERT_NE(light, nullptr);
         EXPECT_EQ(light->GetLightType(), YRyxLight::ePoint);
         // The key keeps the colour as the file has it, without the multiplier, which goes into
         // the intensity alone.
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetColorR), "0:0.25");
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetColorB), "0:0.75");
         YRyxColor color;
         light->GetDefaultColor(color);
         EXPECT_NEAR(color.mGreen, 0.5, 1e-6);
         // 1.5 x 100.
         EXPECT_NEAR(light->GetDefaultIntensity(), 150.0, 1e-4);
         // The file's (0, 0, 10) points up its Z axis, so it becomes (0, 25.4, 0).
         Reader3dsExpectVector(Reader3dsDefaultT(node), 0, 25.4, 0, "position");
     }},
    {"omni_without_keyframes",
     [](YToolkit3ds& kit, database3ds* db)
     {
         light3ds* light = nullptr;
         kit.InitLight3ds(&light);
         SetName3ds(light->name, "Lamp");
         kit.PutOmnilight3ds(db, light);
         kit.ReleaseLight3ds(&light);
     },
     nullptr, "Model::Lamp Light\n",
     [](Reader3dsRead& r)
     {
         // White, keyed at frame 0: the take spans frame 0 to frame 0.
         EXPECT_EQ(Reader3dsKeys(r.Node("Lamp"), &YRyxTakeNode::GetColorG), "0:1");
         EXPECT_NEAR(r.Node("Lamp")->GetLight()->GetDefaultIntensity(), 100.0, 1e-4);
         YRyxTakeInfo* take = r.scene->GetTakeInfo(YString("default take"));
         ASSERT_NE(take, nullptr);
         EXPECT_EQ(take->mLocalTimeSpan.GetStart(), Reader3dsFrame(0));
         // That one key at frame 0 is enough to keep the take from falling back to 150 frames.
         EXPECT_EQ(take->mLocalTimeSpan.GetStop(), Reader3dsFrame(0));
     }},
    {"lights_off", Reader3dsBuildOmni, [](YStreamOptions3ds& o) { o.SetOption(11, 0); }, "", nullptr},
    {"spots",
     [](YToolkit3ds& kit, database3ds* db)
     {
         Reader3dsPutUnitMesh(kit, db, "Box");
         Reader3dsPutObjectNode(kit, db, "Box", "", 0, 0);
         // Gives a parent for the light but none for the target, which then still lands under
         // "Box".
         Reader3dsPutSpot(kit, db, "Spot", "Box", "");
         // No node in this file is called "Nowhere", so the target has to end at the top level
         // instead of being lost.
         Reader3dsPutSpot(kit, db, "Spot2", "", "Nowhere");
     },
     nullptr,
     "Model::Box Mesh\n  Model::Spot Light -> Model::Spot.Target\n  Model::Spot.Target Marker\n"
     "Model::Spot2 Light -> Model::Spot2.Target\nModel::Spot2.Target Marker\n",
     [](Reader3dsRead& r)
     {
         YRyxNode* node = r.Node("Spot");
         YRyxLight* light = node->GetLight();
         ASSERT_NE(light, nullptr);
         EXPECT_EQ(light->GetLightType(), YRyxLight::eSpot);
         EXPECT_STREQ(light->GetFileName(), "slide.tga");
         // Lights get this extra quarter turn about Z and cameras get none, as the camera case
         // checks.
         Reader3dsExpectVector(node->GetPostTargetRotation(), 0, 0, 90, "post-target rotation");
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetLightConeAngle), "0:30");
         // The default is taken from the first hotspot key, so the cone is right even where no
         // take is played.
         EXPECT_NEAR(light->GetDefaultConeAngle(), 30.0, 1e-5);
         EXPECT_NEAR(light->GetDefaultIntensity(), 200.0, 1e-4);
         Reader3dsExpectVector(Reader3dsDefaultT(r.Node("Spot.Target")), 0, 2.54, 0, "target position");
     }},
    {"camera", Reader3dsBuildCamera, nullptr,
     "Model::Cam Camera -> Model::Cam.Target\nModel::Cam.Target Marker\n",
     [](Reader3dsRead& r)
     {
         YRyxNode* node = r.Node("Cam");
         YRyxCamera* camera = node->GetCamera();
         ASSERT_NE(camera, nullptr);
         // The record's field of view goes in as the divisor: 2400 / 45 is about 53.33.
         EXPECT_NEAR(camera->GetFocalLength(), 2400.0 / 45.0, 1e-9);
         EXPECT_NEAR(camera->GetNearPlane(), 25.4, 1e-4);
         EXPECT_NEAR(camera->GetFarPlane(), 2540, 1e-2); // the range as the file holds it
         EXPECT_EQ(int(camera->GetApertureMode()), 1);
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetCameraFieldOfView), "0:45 10:60");
         EXPECT_NEAR(camera->GetDefaultFieldOfView(), 45.0, 1e-6); // at rest as at the first key
         EXPECT_EQ(Reader3dsKeys(node, &YRyxTakeNode::GetCameraRoll), "0:5");
         EXPECT_NEAR(camera->GetDefaultRoll(), 5.0, 1e-6);
         Reader3dsExpectVector(node->GetPostTargetRotation(), 0, 0, 0, "no post-target rotation");
         Reader3dsExpectVector(Reader3dsDefaultT(node), 0, 0, 25.4, "position");
         // One unit along the file's Z at frame 20, seen on the scene's Y curve of the target
         // node.
         EXPECT_EQ(Reader3dsKeys(r.Node("Cam.Target"), &YRyxTakeNode::GetTranslationY), "0:0 20:2.54");
     }},
    {"camera_off", Reader3dsBuildCamera, [](YStreamOptions3ds& o) { o.SetOption(12, 0); }, "", nullptr},
    {"instances", Reader3dsBuildInstances, nullptr, "Model::Box Mesh\n  Model::Box.Copy Mesh\n",
     [](Reader3dsRead& r)
     {
         // Each node holds its own mesh, moved by its own pivot only.
         YRyxMesh* box = r.Mesh("Box");
         YRyxMesh* copy = r.Mesh("Box.Copy");
         ASSERT_NE(box, nullptr);
         ASSERT_NE(copy, nullptr);
         // Two nodes of one file mesh must not share a mesh object: the pivot is taken off the
         // points themselves, so one shared mesh could not suit both pivots.
         EXPECT_NE(box, copy);
         Reader3dsExpectVector(box->GetControlPoints()[0], 0, 0, 0, "file X less pivot X");
         // (1, 0, 0) less the pivot (0, 1, 0) is (1, -1, 0). Turned Y-up it is (1, 0, 1), then
         // scaled to (2.54, 0, 2.54).
         Reader3dsExpectVector(copy->GetControlPoints()[0], 2.54, 0, 2.54, "file X less pivot Y");
         Reader3dsExpectVector(copy->GetControlPoints()[1], 0, 0, 0, "file Y less pivot Y");
         EXPECT_EQ(Reader3dsCorners(copy), "0,1,2");
     }},
    {"geometries_off", Reader3dsBuildInstances, [](YStreamOptions3ds& o) { o.SetOption(10, 0); },
     "Model::Box Null\n  Model::Box.Copy Null\n", nullptr},
    {"bad_face_out_of_range", Reader3dsBuildBadFaces, nullptr, "Model::Bad Mesh\n",
     [](Reader3dsRead& r)
     {
         // The face and the group entry that name nothing are left out, and the message says so.
         YRyxMesh* mesh = r.Mesh("Bad");
         ASSERT_NE(mesh, nullptr);
         // The second face names vertex 7 where there are three, so just the first is left.
         EXPECT_EQ(Reader3dsCorners(mesh), "0,1,2");
         EXPECT_EQ(mesh->GMC(0), 1);
         // The group lists 0, 1 and 9. Entry 1 names the face that was dropped, but the file does
         // have a face 1, so only the 9 counts as missing.
         EXPECT_EQ(r.message,
                   "Mesh Bad: 1 faces naming a missing vertex dropped, 1 face-group entries naming a "
                   "missing face ignored.\n");
     }},
};

class Reader3dsTable : public ::testing::TestWithParam<Reader3dsCase>
{
protected:
    // Runs once before the suite's first test. The importer tests outside this suite register for
    // themselves, because they may be run alone, so calling it more than once in a process has to
    // work.
    static void SetUpTestSuite() { YRyxFormats3D_Register(); }
};

std::string Reader3dsCaseName(const ::testing::TestParamInfo<Reader3dsCase>& info)
{
    // Puts the case's own name in the test name in place of a number, so one case can be picked
    // with a filter.
    return info.param.name;
}
} // namespace

// Each file of the table read with its options: the hierarchy, then the values the case names. With
// RYX_3DS_READER_SEEDS set to a folder the files are also written there, for the fuzz seed corpus.
TEST_P(Reader3dsTable, ReadsTheExpectedScene)
{
    const Reader3dsCase& c = GetParam();
    ftest3ds::Folder folder;
    const std::string path = folder.Path(std::string("reader_") + c.name + ".3ds");
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    c.build(kit, database);
    // An empty result means the file was not written, and then the kit's own text tells why. Going
    // on would turn it into a puzzling read failure.
    ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, path).empty()) << kit.GetLastErrorText();
    // The database goes before the read begins, so the scene can come only from the bytes in the
    // file.
    kit.ReleaseDatabase3ds(&database);
    if (const char* seeds = std::getenv("RYX_3DS_READER_SEEDS"))
        ftest3ds::WriteBytes(std::string(seeds) + "/reader_" + c.name + ".3ds", ftest3ds::ReadBytes(path));

    Reader3dsRead read;
    // A case without options passes an empty function, and Run then leaves the reader's defaults
    // alone.
    read.Run(path, c.options ? std::function<void(YStreamOptions3ds&)>(c.options) : nullptr);
    ASSERT_TRUE(read.ok) << read.errorText;
    // The outline goes first, and its failure does not stop the test, so the values are checked
    // and reported too.
    EXPECT_EQ(Reader3dsOutline(*read.scene), c.outline);
    if (c.check) c.check(read);
}

// The meshes, lights and cameras of a subtree in walk order: name, kind, target and polygon count.
// Other nodes come back as dummies (named after their instance) and are left out. Names are cut to
// their first seven characters, as the writer's renaming cuts them.
std::string Reader3dsCut(const YRyxNode* node)
{
    // "Box.Copy" becomes "Box.Cop" and "Spot.Target" becomes "Spot.Ta". Both sides of the
    // comparison are cut the same way, so names that differ only after the seventh character count
    // as equal.
    return std::string(node->GetNameWithoutNameSpacePrefix().ToChars()).substr(0, 7);
}

void Reader3dsRecords(const YRyxNode* node, std::string& out)
{
    for (int i = 0; i < node->GetChildCount(); ++i)
    {
        YRyxNode* child = node->GetChild(i);
        const std::string kind = child->GetTypeName().ToChars();
        // A Null or a Marker writes no line of its own. A marker still appears by name when a
        // light or camera points at it.
        if (kind == "Mesh" || kind == "Light" || kind == "Camera")
        {
            out += Reader3dsCut(child) + " " + kind;
            if (YRyxNode* target = child->GetTarget()) out += " -> " + Reader3dsCut(target);
            // Adds the polygon count, so a face lost on the way through the writer shows: the
            // one-face quad gives "Quad Mesh 1".
            if (YRyxMesh* mesh = child->GetMesh()) out += " " + std::to_string(mesh->GetPolygonCount());
            out += "\n";
        }
        // Outside the test on the kind, so meshes, lights and cameras below a skipped node are
        // still found.
        Reader3dsRecords(child, out);
    }
}

// Each scene of the table written by the 3DS writer and read again: the same meshes, lights and
// cameras, with their targets and faces.
TEST_P(Reader3dsTable, WrittenAndReadAgain)
{
    const Reader3dsCase& c = GetParam();
    ftest3ds::Folder folder;
    const std::string path = folder.Path("first.3ds");
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    c.build(kit, database);
    ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, path).empty()) << kit.GetLastErrorText();
    kit.ReleaseDatabase3ds(&database);
    // Both reads get the same options. With different ones, say lights read only once, the records
    // could not match.
    const auto options = c.options ? std::function<void(YStreamOptions3ds&)>(c.options) : nullptr;
    Reader3dsRead first;
    first.Run(path, options);
    ASSERT_TRUE(first.ok) << first.errorText;
    // The expectation is taken from the first read, not from the case's outline, so what the
    // options leave out is missing on both sides.
    std::string expected;
    Reader3dsRecords(first.scene->GetRootNode(), expected);

    const std::string again = folder.Path("again.3ds");
    // A read that made no node leaves nothing to write: the writer refuses it.
    const bool empty = first.scene->GetRootNode()->GetChildCount() == 0;
    {
        // The braces end the writer's life before the file is read again.
        YRyxWriter3DS writer(*first.manager);
        ASSERT_TRUE(writer.FileCreate(again.c_str()));
        YStreamOptions* writeOptions = writer.GetWriteOptions();
        // Write must fail exactly when the first read made no node, so the cases with lights or
        // cameras off test the refusal as well.
        EXPECT_EQ(writer.Write(*first.scene, writeOptions), !empty);
        writeOptions->Destroy(0);
    }
    if (empty) return;
    Reader3dsRead second;
    second.Run(again, options);
    ASSERT_TRUE(second.ok) << second.errorText;
    std::string records;
    Reader3dsRecords(second.scene->GetRootNode(), records);
    // The records come in walk order, so objects written in another order fail this test too.
    EXPECT_EQ(records, expected);
}

// Each case runs through both tests of the fixture, so a new row in the table gets the round trip
// through the writer without further code.
INSTANTIATE_TEST_SUITE_P(Files, Reader3dsTable, ::testing::ValuesIn(kReader3dsCases), Reader3dsCaseName);

namespace
{
std::string Reader3dsDataPath(const std::string& name)
{
    // The folder comes from a macro set by the build. The tests reading from it need the committed
    // sample files there.
    return std::string(RYX_FORMATS3D_TEST_DATA) + "/" + name;
}

int Reader3dsOpenFiles()
{
    // Counts the entries of the process's descriptor folder, which exists on Linux. Walking it
    // takes a descriptor too, but the same one in each call, so two counts can still be compared.
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}
} // namespace

// Without 3DS options the read goes on with the flags as they stand, and says so with error 6.
TEST(Reader3dsOptions, MissingOrForeignOptionsKeepTheDefaults)
{
    ftest3ds::Folder folder;
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    Reader3dsBuildUnit(kit, database, 1.0f);
    ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, folder.Path("unit.3ds")).empty());
    kit.ReleaseDatabase3ds(&database);
    for (bool foreign : {false, true})
    {
        SCOPED_TRACE(foreign ? "OBJ options" : "no options");
        Reader3dsRead read;
        // Made directly instead of through Run, which would pass the reader's own options or none,
        // never those of another format.
        YRyxReader3DS reader(*read.manager);
        ASSERT_TRUE(reader.FileOpen(folder.Path("unit.3ds").c_str()));
        YStreamOptions* options = foreign ? YStreamOptionsObjCreate() : nullptr;
        // The read succeeds even though an error ID is set next, so callers must go by the
        // returned value and not by the ID.
        EXPECT_TRUE(reader.Read(*read.scene, options));
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
        EXPECT_STREQ(reader.GetLastErrorString(), "Stream options not set");
        // The factor of 2.54 shows that rescaling stays on when no usable options arrive.
        Reader3dsExpectUnit(read, 2.54, 2.54);
        if (options) options->Destroy(0);
    }
    Reader3dsRead missing;
    // Nothing was written under this name, so the open itself fails and Run returns with the error
    // ID alone.
    missing.Run(folder.Path("none.3ds"));
    EXPECT_EQ(missing.error, YRyxReader::eFileNotOpened);
}

// A manager that can make no texture.
class Reader3dsNoTextureManager : public YRyxSdkManager
{
public:
    // Stands in for a failure to make a texture. The reader makes its textures through this
    // virtual function, so overriding it is enough.
    YRyxTexture* AllocateYRyxTexture(const char*) override { return nullptr; }
};

// A texture that cannot be made is named in the message; its material comes without it.
TEST(Reader3dsFiles, TextureThatCannotBeMade)
{
    ftest3ds::Folder folder;
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    Reader3dsBuildTwoMaps(kit, database);
    ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, folder.Path("maps.3ds")).empty());
    kit.ReleaseDatabase3ds(&database);
    // Reader3dsRead always makes an ordinary manager, so this test sets up manager, scene and
    // reader by itself.
    Reader3dsNoTextureManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxReader3DS reader(manager);
    ASSERT_TRUE(reader.FileOpen(folder.Path("maps.3ds").c_str()));
    EXPECT_TRUE(reader.Read(*scene, nullptr));
    YString message;
    reader.GetMessage(message);
    // One line for each of the two maps, in the order of the material: the first failure does not
    // keep the reader from trying the second.
    EXPECT_STREQ(message.ToChars(),
                 "Unable to load texture file: a.tga .\nUnable to load texture file: b.tga .\n");
    YRyxNode* quad = manager.FindYRyxNode("Quad", 0);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetMesh()->GTC(0), 0);
    EXPECT_EQ(quad->GetMesh()->GMC(0), 1);
}

// Two files read into two scenes of one manager: parents and face materials are found among the
// objects of their own file, never among those of the other scene or its producer cameras.
TEST(Reader3dsFiles, ParentsAndMaterialsOfTheirOwnFile)
{
    ftest3ds::Folder folder;
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    Reader3dsBuildInstances(kit, database);
    Reader3dsBuildTwoMaps(kit, database);
    // Its parent's name belongs to no object of the file, so the node must land at the top level.
    // No mesh is called "Stray" either, which makes it a Null.
    Reader3dsPutObjectNode(kit, database, "Stray", "Producer Top", 0, 0);
    Reader3dsPutObjectNode(kit, database, "Quad", "", 0, 0);
    ASSERT_FALSE(ftest3ds::WriteDatabase(kit, database, folder.Path("twice.3ds")).empty());
    kit.ReleaseDatabase3ds(&database);
    Reader3dsRead read;
    YRyxScene* second = read.manager->CreateYRyxScene();
    read.Run(folder.Path("twice.3ds"));
    ASSERT_TRUE(read.ok);
    // The same manager now holds the first scene's objects under the same names, so a search by
    // name over the whole manager would find the wrong ones.
    read.Run(folder.Path("twice.3ds"), {}, true, second);
    ASSERT_TRUE(read.ok);
    const char* outline = "Model::Box Mesh\n  Model::Box.Copy Mesh\nModel::Stray Null\nModel::Quad Mesh\n";
    EXPECT_EQ(Reader3dsOutline(*read.scene), outline);
    EXPECT_EQ(Reader3dsOutline(*second), outline);
    // Index 1 skips the first scene's "Quad". Its material is compared with the second "Duo"
    // below, so a mesh tied to the first read's material would fail.
    YRyxMesh* quad = read.manager->FindYRyxNode("Quad", 1)->GetMesh();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GM(0, 0), read.manager->FindYRyxMaterial("Duo", 1));
}

// A file of a root the chunk layer does not know is no error: the scene gets the reference node alone,
// and no object holds the take to describe.
// A file without a root chunk holds nothing of the format: an image, text, another root.
TEST(Reader3dsFiles, AnotherRootIsRefused)
{
    ftest3ds::Folder folder;
    // Takes a std::string and not a C string, because the image bytes contain zeros. That entry
    // passes its length of 20 outright, or it would end at the first zero.
    const auto text = [](const std::string& t) { return ftest3ds::Bytes(t.begin(), t.end()); };
    const std::vector<std::pair<const char*, ftest3ds::Bytes>> files = {
        {"other.3ds", ftest3ds::Encode(ftest3ds::Chunk(0x1234, {1, 2, 3}))},
        {"image.3ds", text(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20))},
        {"letter.3ds", text("Dear reader,\nthis is a letter.\n")}};
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        ftest3ds::WriteBytes(folder.Path(name), bytes);
        Reader3dsRead read;
        // Asks for the reference node as well. The empty outline below then shows that the refusal
        // comes before even that node is made.
        read.Run(folder.Path(name), [](YStreamOptions3ds& o) { o.SetOption(1, 1); });
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.errorText, std::string("Not a 3DS file: \"") + name + "\" (no scene chunk (0x4D4D) at offset 0)");
        EXPECT_EQ(Reader3dsOutline(*read.scene), "");
    }
}

// A scene chunk of nothing, its root alone or with empty sections, would read as an empty scene: it
// is refused with the file and the cause, as a file of nothing the reader imports (not a damaged one).
TEST(Reader3dsFiles, ASceneChunkOfNothingIsRefused)
{
    using ftest3ds::Chunk;
    using ftest3ds::F32;
    using ftest3ds::U16;
    using ftest3ds::U32;
    ftest3ds::Folder folder;
    // From the bare root to a root whose mesh-data and keyframe sections hold settings but no
    // object, so the refusal has to depend on what is found inside and not on whether sections are
    // there.
    const std::vector<std::pair<const char*, ftest3ds::Bytes>> files = {
        {"root.3ds", ftest3ds::Encode(Chunk(0x4D4D))},
        {"version.3ds", ftest3ds::Encode(Chunk(0x4D4D, {}, {Chunk(0x0002, U32(3))}))},
        {"sections.3ds",
         ftest3ds::Encode(Chunk(
             0x4D4D, {},
             {Chunk(0x0002, U32(3)), Chunk(0x3D3D, {}, {Chunk(0x3D3E, U32(3)), Chunk(0x0100, F32(1))}),
              Chunk(0xB000, {}, {Chunk(0xB00A, ftest3ds::Cat({U16(5), ftest3ds::Str(""), U32(30)}))})}))},
    };
    for (const auto& [name, bytes] : files)
    {
        SCOPED_TRACE(name);
        ftest3ds::WriteBytes(folder.Path(name), bytes);
        Reader3dsRead read;
        // With the reference node asked for, a scene left empty proves that nothing was added
        // before the file was refused.
        read.Run(folder.Path(name), [](YStreamOptions3ds& o) { o.SetOption(1, 1); });
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.errorText, std::string("Nothing the 3DS reader imports: \"") + name +
                                      "\" (no object: the scene chunk (0x4D4D) holds no mesh, light, camera, "
                                      "material or keyframe node)");
        EXPECT_EQ(Reader3dsOutline(*read.scene), "");
    }
}

// Files the chunk layer refuses give error 0 with its text, hold no file afterwards, and leave the
// reader able to read the next file; the sample scenes and the committed faces out of range read.
TEST(Reader3dsFiles, DataFiles)
{
    // A refusal names the format, the chunk and its offset with the chunk layer's cause, what the
    // chunk is and what holds it, and the file.
    const struct
    {
        const char* name;
        bool ok;
        // A part of the expected text, searched for inside the whole. It is not looked at for the
        // files that read.
        const char* error;
    } files[] = {
        {"scene.3ds", true, ""},
        {"scene_small.3ds", true, ""},
        {"reader_bad_face_out_of_range.3ds", true, ""},
        {"scene_bad_color_without_0011.3ds", false,
         "(3DS, Material chunk 0xA020 at offset 28 has no 8-bit colour [diffuse colour, in 0xAFFF material "
         "entry at offset 12])"},
        {"scene_bad_deep_nesting.3ds", false,
         "(3DS, Chunk 0x3D3D at offset 198: chunks nested too deep (more than 32 levels) [mesh data, in "
         "0x3D3D mesh data at offset 192])"},
        {"scene_bad_huge_key_count.3ds", false,
         "(3DS, Keyframe chunk 0xB020 at offset 34: count 4294967295 runs past its chunk (4294967295 "
         "entries of at least 18 bytes, 18 bytes there) [position track, in 0xB002 object node at "
         "offset 12])"},
        {"scene_bad_length_past_parent.3ds", false,
         "(3DS, Chunk 0x3D3D at offset 6: length 40 runs past its parent, which ends at offset 22 "
         "[mesh data, in 0x4D4D scene file at offset 0]) in \"scene_bad_length_past_parent.3ds\""},
        {"scene_bad_long_name.3ds", false,
         "(3DS, Chunk 0x4000 at offset 12: name too long [named object, in 0x3D3D mesh data at offset 6])"},
        {"scene_bad_short_header.3ds", false,
         "scene_bad_short_header.3ds is shorter than a chunk header (4 bytes at offset 0))"},
        {"scene_bad_unknown_material_chunk.3ds", false,
         "(3DS, Material chunk 0xA999 at offset 28 is not a material chunk [in 0xAFFF material entry "
         "at offset 12]) in \"scene_bad_unknown_material_chunk.3ds\""}};
    Reader3dsRead read;
    // One reader goes through the whole list, so a refused file that left something behind would
    // disturb the ones after it.
    YRyxReader3DS reader(*read.manager);
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        // Counted before the open and again after the read: the read itself has to close the file,
        // whether it succeeds or not, since the reader lives on.
        const int open = Reader3dsOpenFiles();
        ASSERT_TRUE(reader.FileOpen(Reader3dsDataPath(file.name).c_str()));
        YStreamOptions* options = reader.GetReadOptions(false);
        // The reader is shared, so messages of the file before are cleared first.
        reader.ClearMessage();
        YRyxScene* scene = read.manager->CreateYRyxScene();
        EXPECT_EQ(reader.Read(*scene, options), file.ok);
        options->Destroy(0);
        EXPECT_EQ(Reader3dsOpenFiles(), open);
        if (file.ok) continue;
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
        const std::string text = reader.GetLastErrorString();
        // rfind with position 0 tests for a beginning: it finds the text at the very start or not
        // at all.
        EXPECT_EQ(text.rfind("File is corrupted (3DS, ", 0), 0u) << text;
        EXPECT_NE(text.find(file.error), std::string::npos) << text;
        EXPECT_NE(text.find(std::string(" in \"") + file.name + "\""), std::string::npos) << text;
    }
    // A file that cannot be opened, or a folder: its path and the system's reason.
    const std::string absent = Reader3dsDataPath("absent.3ds");
    EXPECT_FALSE(reader.FileOpen(absent.c_str()));
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
    EXPECT_EQ(std::string(reader.GetLastErrorString()),
              "Cannot open file \"" + absent + "\" for reading (No such file or directory).");
    // A folder may well exist and still be no file to read, so the reason differs from that of an
    // absent path.
    EXPECT_FALSE(reader.FileOpen(RYX_FORMATS3D_TEST_DATA));
    EXPECT_EQ(std::string(reader.GetLastErrorString()),
              std::string("Cannot open file \"") + RYX_FORMATS3D_TEST_DATA + "\" for reading (Is a directory).");
    YRyxScene* scene = read.manager->CreateYRyxScene();
    // After the refusals and the two failed opens the same reader must still open and read a good
    // file, here without options.
    ASSERT_TRUE(reader.FileOpen(Reader3dsDataPath("scene_small.3ds").c_str()));
    EXPECT_TRUE(reader.Read(*scene, nullptr));
}

// The importer reaches the reader through format 15, asks it for its options and reads; a refused
// file becomes the importer's error 7.
TEST(Reader3dsFiles, ThroughTheImporter)
{
    YRyxFormats3D_Register();
    // Used for its manager, its scene and the Mesh lookup. The reading is the importer's.
    Reader3dsRead read;
    YRyxImporter* importer = read.manager->CreateYRyxImporter();
    ASSERT_NE(importer, nullptr);
    // The order is Initialize with the path, then the format, then Import. Both files here go
    // through all three steps.
    ASSERT_TRUE(importer->Initialize(Reader3dsDataPath("reader_bad_face_out_of_range.3ds").c_str()));
    importer->SetFileFormat(YRyxImporter::e3DStudio3ds);
    ASSERT_TRUE(importer->Import(*read.scene));
    EXPECT_NE(read.Mesh("Bad"), nullptr);
    YString message;
    importer->GetMessage(message);
    EXPECT_NE(std::string(message.ToChars()).find("Mesh Bad: 1 faces"), std::string::npos);

    // The importer has just read a good file, so the failure below must replace the earlier
    // outcome.
    ASSERT_TRUE(importer->Initialize(Reader3dsDataPath("scene_bad_length_past_parent.3ds").c_str()));
    importer->SetFileFormat(YRyxImporter::e3DStudio3ds);
    EXPECT_FALSE(importer->Import(*read.manager->CreateYRyxScene()));
    // The reader's reason, with the file's name.
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eFileCorrupted);
    EXPECT_NE(std::string(importer->GetLastErrorString()).find("scene_bad_length_past_parent.3ds"), std::string::npos)
        << importer->GetLastErrorString();
    // Given back to the manager that made it, while that manager is still alive.
    read.manager->DestroyYRyxImporter(importer);
}

// Keys that cannot have memory fail the read with the importer's out-of-memory error naming the
// file, not a crash; with memory the same file reads.
TEST(Reader3dsFiles, KeysWithoutMemoryFailTheRead)
{
    YRyxFormats3D_Register();
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    Reader3dsBuildLinearTrack(kit, database);
    ftest3ds::Folder folder;
    const std::string path = folder.Path("keys.3ds");
    ftest3ds::WriteDatabase(kit, database, path);
    kit.ReleaseDatabase3ds(&database);
    Reader3dsRead read;
    YRyxImporter* importer = read.manager->CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(path.c_str()));
    importer->SetFileFormat(YRyxImporter::e3DStudio3ds);
    // A switch for the whole process, so it is turned off again right after Import and before the
    // first expectation. Left on, it would also fail the second import and later tests.
    YFCurveRefuseKeyStoreForTests(true);
    const bool refused = importer->Import(*read.scene);
    YFCurveRefuseKeyStoreForTests(false);
    EXPECT_FALSE(refused);
    // The message has to begin with the path, which rfind with position 0 tests.
    EXPECT_EQ(std::string(importer->GetLastErrorString()).rfind(path + ": Not enough memory to read the file", 0), 0u)
        << importer->GetLastErrorString();
    // Imports again without another Initialize, into a scene of its own: running out of memory
    // must not spoil the importer or its file.
    YRyxScene* again = read.manager->CreateYRyxScene();
    EXPECT_TRUE(importer->Import(*again)) << importer->GetLastErrorString();
    read.manager->DestroyYRyxImporter(importer);
}

// Seeded damage over a small scene with a textured mesh, a node with keys and its instance:
// each copy reads into a scene or fails with error 0 and the chunk layer's text, which says where.
// One scene serves every copy (making a scene costs far more than reading this file); what a read
// made goes after it.
TEST(Reader3dsDamage, SweepThroughRead)
{
    YToolkit3ds kit;
    database3ds* database = Reader3dsNewScene(kit);
    Reader3dsPutMaterial(kit, database, "M", "a.tga", "");
    Reader3dsPutMesh(kit, database, "Q", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}},
                     [&kit](mesh3ds& mesh)
                     {
                         mesh.textureVertexCount = 3;
                         // Three texture vertices at zero. Their values do not matter, but the
                         // chunk gives the sweep one more array with a count to damage.
                         mesh.textureVertices.resize(3);
                         kit.InitMeshObjField3ds(&mesh, eMeshSmoothing3ds);
                         mesh.smoothing = {1};
                         Reader3dsPutFaceGroup(kit, mesh, "M", {0});
                     });
    Reader3dsPutObjectNode(kit, database, "Q", "", 2, 2,
                           [](objectmotion3ds& m)
                           {
                               m.position.keys[1] = ftest3ds::Key(10);
                               m.rotation.keys[1] = ftest3ds::Key(10);
                               m.rotation.values[1] = {1, 0, 1, 0};
                           });
    Reader3dsPutObjectNode(kit, database, "Q", "Q", 0, 0,
                           [](objectmotion3ds& m) { SetName3ds(m.instance, "I"); });
    ftest3ds::Folder folder;
    const ryxtest::Bytes good = ftest3ds::WriteDatabase(kit, database, folder.Path("good.3ds"));
    kit.ReleaseDatabase3ds(&database);
    // Bounds on the undamaged file: large enough to really hold the parts put above, and small
    // enough to keep the sweep short.
    ASSERT_GT(good.size(), 300u);
    ASSERT_LT(good.size(), 800u);
    // The length is given because the first byte is zero, which would otherwise end the string.
    // Several of the bytes, such as 0x4D, 0x3D and 0xB0, occur in chunk identifiers, so damage can
    // also turn one chunk into another.
    const std::string alphabet("\x00\x01\x06\x7F\x80\xFF\x3D\x4D\x41\xA0\xB0\x10\x11", 13);
    ftest3ds::MemoryInput input;
    ASSERT_TRUE(input.IsOpen());
    Reader3dsRead read;
    YRyxSdkManager& manager = *read.manager;
    // What a new scene already brings along, taken before the first read. The clean-up must stop
    // at this number, because the scene serves the next copy.
    const int nodes = manager.GetYRyxNodeCount();
    int accepted = 0;
    ryxtest::DamageSweep(good, 67, 3, alphabet,
                         [&](ryxtest::Bytes& bytes, const std::string& label)
                         {
                             SCOPED_TRACE(label);
                             // A failed ASSERT in here leaves the lambda alone, so the sweep goes
                             // on with the next copy.
                             ASSERT_TRUE(input.Write(bytes));
                             {
                                 // The inner braces end the reader before the objects it made are
                                 // destroyed below.
                                 YRyxReader3DS reader(manager);
                                 ASSERT_TRUE(reader.FileOpen(input.Path().c_str()));
                                 // Either outcome is allowed for a damaged copy. What is tested is
                                 // that a failure carries the right ID and a place.
                                 if (reader.Read(*read.scene, nullptr))
                                     ++accepted;
                                 else
                                 {
                                     EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileCorrupted);
                                     // Every refusal says where.
                                     EXPECT_NE(std::string(reader.GetLastErrorString()).find(" at offset "),
                                               std::string::npos)
                                         << reader.GetLastErrorString();
                                 }
                             }
                             // Takes the first child again and again until none is left, since the
                             // list gets shorter with each one destroyed.
                             YRyxNode* root = read.scene->GetRootNode();
                             while (root->GetChildCount() > 0)
                                 manager.DestroyYRyxNode(root->GetChild(0), true);
                             // Then the nodes made by the read but not hung below the root. They
                             // go from the end of the manager's list, down to the count taken at
                             // the start, which spares the scene's own nodes.
                             while (manager.GetYRyxNodeCount() > nodes)
                                 manager.DestroyYRyxNode(manager.GetYRyxNode(manager.GetYRyxNodeCount() - 1),
                                                         true);
                             // Materials and textures are cleared completely, so the names of one
                             // copy cannot clash with those of the next.
                             while (manager.GetYRyxMaterialCount() > 0)
                                 manager.DestroyYRyxMaterial(manager.GetYRyxMaterial(0));
                             while (manager.GetYRyxTextureCount() > 0)
                                 manager.DestroyYRyxTexture(manager.GetYRyxTexture(0));
                         });
    // At least one damaged copy has to read. Otherwise the sweep could pass with a reader that
    // refuses everything.
    EXPECT_GT(accepted, 0);
}

namespace
{
using Reader3dsChunk = ftest3ds::Chunk;

Reader3dsChunk Reader3dsPoint(float x, float y, float z)
{
    // Used only as a holder for the point's twelve bytes: the vertex list below takes its data and
    // drops the chunk, so the identifier 0 never reaches a file.
    return Reader3dsChunk(0, ftest3ds::Cat({ftest3ds::F32(x), ftest3ds::F32(y), ftest3ds::F32(z)}));
}

// A small scene: a material with its colour, a triangle mesh, a keyframe node with a position key.
// Parts can be swapped for damaged ones: the material's colour, the node's position track.
ftest3ds::Bytes Reader3dsSmallScene(const ftest3ds::Bytes& colour = {255, 0, 0},
                                    const ftest3ds::Bytes& track = {})
{
    using ftest3ds::Cat;
    using ftest3ds::F32;
    using ftest3ds::Str;
    using ftest3ds::U16;
    using ftest3ds::U32;
    // The count as 16 bits, then twelve bytes per point: 2 + 36 bytes of data, and 44 with the
    // six-byte chunk header.
    ftest3ds::Bytes vertices = U16(3);
    for (const Reader3dsChunk& p :
         {Reader3dsPoint(0, 0, 0), Reader3dsPoint(1, 0, 0), Reader3dsPoint(0, 1, 0)})
        vertices = Cat({vertices, p.data});
    // Fourteen bytes before the keys, with the key count as the last four, then one key of 18: a
    // 32-bit frame, 16 bits of flags and three floats. An empty argument selects this intact
    // track.
    const ftest3ds::Bytes position =
        track.empty() ? Cat({U16(0), U32(0), U32(0), U32(1), U32(0), U16(0), F32(1), F32(2), F32(3)}) : track;
    // Encode works out the length of each chunk from its parts, so a swapped colour or track stays
    // consistent with its holders and is the only thing wrong in the file.
    const Reader3dsChunk root(
        0x4D4D, {},
        {Reader3dsChunk(0x0002, U32(3)),
         Reader3dsChunk(0x3D3D, {},
                        {Reader3dsChunk(0x3D3E, U32(3)),
                         Reader3dsChunk(0xAFFF, {},
                                        {Reader3dsChunk(0xA000, Str("Red")),
                                         Reader3dsChunk(0xA020, {}, {Reader3dsChunk(0x0011, colour)})}),
                         Reader3dsChunk(0x4000, Str("Box"),
                                        {Reader3dsChunk(0x4100, {},
                                                        {Reader3dsChunk(0x4110, vertices),
                                                         Reader3dsChunk(0x4120, Cat({U16(1), U16(0), U16(1),
                                                                                     U16(2), U16(0)}))})})}),
         Reader3dsChunk(
             0xB000, {},
             {Reader3dsChunk(0xB00A, Cat({U16(5), Str(""), U32(30)})),
              Reader3dsChunk(0xB002, {},
                             {Reader3dsChunk(0xB030, U16(0)),
                              Reader3dsChunk(0xB010, Cat({Str("Box"), U16(0), U16(0), U16(0xFFFF)})),
                              Reader3dsChunk(0xB020, position)})})});
    return ftest3ds::Encode(root);
}

// Where the n-th chunk of the identifier starts (the first by default), from the exact lengths of
// the file; SIZE_MAX when there is none.
size_t Reader3dsOffsetOf(const ftest3ds::Bytes& file, uint16_t id, int n = 0)
{
    bool exact;
    // The && matters here: n is counted down only for chunks with the wanted identifier, so n = 1
    // finds the second of them and not the second chunk of the file.
    for (const ftest3ds::Listed& c : ftest3ds::List(file, exact))
        if (c.id == id && n-- == 0) return c.offset;
    return SIZE_MAX;
}

void Reader3dsPutLength(ftest3ds::Bytes& file, size_t offset, uint32_t length)
{
    // A chunk starts with a 16-bit identifier, so its 32-bit length sits at offset + 2. It is
    // overwritten in place: the file keeps its size, and the lengths of the chunks around it stay
    // as they were.
    const ftest3ds::Bytes bytes = ftest3ds::U32(length);
    std::copy(bytes.begin(), bytes.end(), file.begin() + std::ptrdiff_t(offset + 2));
}
} // namespace

// Damaged files read through the importer: each read fails with error 7, and its message names the
// file, the damaged chunk and the offset where that chunk starts.
TEST(Reader3dsErrors, DamagedFilesNameTheFileTheChunkAndItsOffset)
{
    // Has to be intact, since the offsets and most of the damaged copies are taken from it.
    const ftest3ds::Bytes good = Reader3dsSmallScene();
    struct Case
    {
        // Serves as the file's name on disk, as the trace and as text the error has to contain.
        const char* name;
        ftest3ds::Bytes bytes;
        const char* chunk; // the chunk named, as "Chunk 0x4110"; null when the file holds none whole
        // Where the named chunk starts in the damaged file, or the place of the stray bytes when
        // no chunk is named.
        size_t offset;
        const char* cause;
    };
    std::vector<Case> cases;
    const size_t vertices = Reader3dsOffsetOf(good, 0x4110), faces = Reader3dsOffsetOf(good, 0x4120);
    const size_t keyframes = Reader3dsOffsetOf(good, 0xB000), track = Reader3dsOffsetOf(good, 0xB020);
    {
        ftest3ds::Bytes b = good;
        // The chunk really has 44 bytes. It starts at offset 79 and the mesh data ends at 139, so
        // a length of 400 reaches far past its holder.
        Reader3dsPutLength(b, vertices, 400);
        cases.push_back(
            {"bad_length_past_parent.3ds", b, "Chunk 0x4110", vertices, "length 400 runs past its parent"});
    }
    {
        // The keyframe section and the root both claim 100 bytes more than the file has.
        ftest3ds::Bytes b = good;
        // Both lengths are raised to end at the same place, 100 bytes past the file. The section
        // then fits its parent, and the end of the file is what stops it. Raising the section
        // alone would give the error about the parent instead.
        Reader3dsPutLength(b, 0, uint32_t(b.size() + 100));
        Reader3dsPutLength(b, keyframes, uint32_t(b.size() + 100 - keyframes));
        cases.push_back(
            {"bad_length_past_end.3ds", b, "Chunk 0xB000", keyframes, "cut short by the end of the file"});
    }
    // Three bytes of the track's header are left: the identifier and the first byte of the length.
    // That is enough to name the chunk.
    cases.push_back({"bad_cut_in_header.3ds",
                     ftest3ds::Bytes(good.begin(), good.begin() + std::ptrdiff_t(track + 3)), "Chunk 0xB020",
                     track, "header cut short by the end of the file"});
    // Sixteen bytes of the chunk are left: six of header, two of count and eight of the first
    // point's twelve.
    cases.push_back({"bad_cut_in_data.3ds",
                     ftest3ds::Bytes(good.begin(), good.begin() + std::ptrdiff_t(vertices + 16)),
                     "Chunk 0x4110", vertices, "cut short by the end of the file"});
    {
        ftest3ds::Bytes b = good;
        // The count follows the six-byte header, low byte first: 0xE8 and 0x03 make 0x03E8, which
        // is 1000. The chunk's length stays right for three points.
        b[vertices + 6] = 0xE8; // 1000 vertices
        b[vertices + 7] = 0x03;
        cases.push_back(
            {"bad_vertex_count.3ds", b, "Chunk 0x4110", vertices, "count 1000 runs past its chunk"});
    }
    {
        ftest3ds::Bytes b = good;
        // Likewise 0x01F4, which is 500, where the chunk has the data of one face.
        b[faces + 6] = 0xF4; // 500 faces
        b[faces + 7] = 0x01;
        cases.push_back({"bad_face_count.3ds", b, "Chunk 0x4120", faces, "count 500 runs past its chunk"});
    }
    {
        // Two bytes where a colour takes three. The lengths fit the short data, so it is the
        // colour's own reading that fails.
        const ftest3ds::Bytes b = Reader3dsSmallScene({255, 0});
        cases.push_back({"bad_material_colour.3ds", b, "Material chunk 0x0011", Reader3dsOffsetOf(b, 0x0011),
                         "data cut short"});
    }
    {
        // Two keys counted, one there.
        using ftest3ds::U16;
        using ftest3ds::U32;
        // After the fourteen bytes that end with the count there are 22 left: a whole key of 18
        // and the four-byte frame of the second. Two keys need at least 36.
        const ftest3ds::Bytes b = Reader3dsSmallScene(
            {255, 0, 0}, ftest3ds::Cat({U16(0), U32(0), U32(0), U32(2), U32(0), U16(0), ftest3ds::F32(1),
                                        ftest3ds::F32(2), ftest3ds::F32(3), U32(5)}));
        cases.push_back({"bad_key_count.3ds", b, "Keyframe chunk 0xB020", Reader3dsOffsetOf(b, 0xB020),
                         "count 2 runs past its chunk (2 entries of at least 18 bytes, 22 bytes there)"});
    }
    {
        // Two keys counted and room for two plain ones, but the second key's tension takes four bytes
        // of its point.
        using ftest3ds::F32;
        using ftest3ds::U16;
        using ftest3ds::U32;
        // The second key has its frame, the flags with the tension bit, the tension and only two
        // floats: 4 + 2 + 4 + 8 = 18 bytes. Together 36 bytes pass the test of two times 18, so
        // the lack is noticed only while reading key 2.
        const ftest3ds::Bytes b = Reader3dsSmallScene(
            {255, 0, 0}, ftest3ds::Cat({U16(0), U32(0), U32(0), U32(2), U32(0), U16(0), F32(1), F32(2),
                                        F32(3), U32(5), U16(1), F32(0.5f), F32(1), F32(2)}));
        cases.push_back({"bad_key_flags.3ds", b, "Keyframe chunk 0xB020", Reader3dsOffsetOf(b, 0xB020),
                         "count 2 runs past its chunk (key 2 of 2 cut short)"});
    }
    {
        // The material's name loses its NUL: the entry and the file get one byte shorter.
        ftest3ds::Bytes b = good;
        const size_t name = Reader3dsOffsetOf(good, 0xA000);
        // Six bytes of header and the three letters of "Red" come before the NUL.
        b.erase(b.begin() + std::ptrdiff_t(name + 6 + 3));
        for (uint16_t id : {0x4D4D, 0x3D3D, 0xAFFF, 0xA000})
        {
            // The offsets come from the intact file and still hold in the changed one, because all
            // four chunks start before the byte that was taken out.
            const size_t at = Reader3dsOffsetOf(good, id);
            // Puts the length together from its two low bytes, which is enough for a file this
            // small, and takes one off. The name's chunk goes from 10 to 9.
            Reader3dsPutLength(b, at, uint32_t(good[at + 2] | good[at + 3] << 8) - 1);
        }
        cases.push_back({"bad_unterminated_name.3ds", b, "Material chunk 0xA000", name,
                         "a string without its terminator"});
    }
    {
        // Three bytes more at the end of the triangle mesh, its holders grown to match: too few for a
        // sub-chunk's header.
        ftest3ds::Bytes b = good;
        const size_t tri = Reader3dsOffsetOf(good, 0x4100);
        const size_t triEnd = tri + (good[tri + 2] | good[tri + 3] << 8);
        // Later chunks move back by three bytes, but the four chunks whose lengths change start
        // before this place, so their offsets stay good.
        b.insert(b.begin() + std::ptrdiff_t(triEnd), 3, 0x41);
        for (uint16_t id : {0x4D4D, 0x3D3D, 0x4000, 0x4100})
        {
            const size_t at = Reader3dsOffsetOf(good, id);
            Reader3dsPutLength(b, at, uint32_t(good[at + 2] | good[at + 3] << 8) + 3);
        }
        // Three bytes cannot hold a header of six, so there is no identifier to name and just the
        // offset where the bytes start is expected.
        cases.push_back({"bad_leftover_bytes.3ds", b, nullptr, triEnd, "Chunk header cut short"});
    }
    {
        // 40 mesh-data sections, one in the other: the first too deep is the 33rd level's.
        Reader3dsChunk nested(0x3D3D);
        // One section to begin with and 39 wrapped around it make 40.
        for (int k = 0; k < 39; ++k)
            nested = Reader3dsChunk(0x3D3D, {}, {nested});
        const ftest3ds::Bytes b = ftest3ds::Encode(Reader3dsChunk(0x4D4D, {}, {nested}));
        // The chunks have no data, so each starts six bytes after its holder. With the root at 0,
        // the 33rd section is at 6 x 33 = 198.
        cases.push_back({"bad_deep_nesting.3ds", b, "Chunk 0x3D3D", 6 * 33, "chunks nested too deep"});
    }
    cases.push_back(
        {"bad_tiny.3ds", ftest3ds::Bytes{0x4D, 0x4D, 0x10}, nullptr, 0, "is shorter than a chunk header"});

    ftest3ds::Folder folder;
    // The intact file is imported first. If it failed as well, the failures below would say
    // nothing about the damage.
    ftest3ds::WriteBytes(folder.Path("good.3ds"), good);
    YRyxFormats3D_Register();
    Reader3dsRead read;
    YRyxImporter* importer = read.manager->CreateYRyxImporter();
    ASSERT_NE(importer, nullptr);
    ASSERT_TRUE(importer->Initialize(folder.Path("good.3ds").c_str()));
    importer->SetFileFormat(YRyxImporter::e3DStudio3ds);
    ASSERT_TRUE(importer->Import(*read.scene)) << importer->GetLastErrorString();
    ASSERT_NE(read.Mesh("Box"), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // SIZE_MAX would mean that the search for the chunk found nothing, which is a mistake in
        // building the case and not in the reader.
        ASSERT_NE(c.offset, SIZE_MAX);
        ftest3ds::WriteBytes(folder.Path(c.name), c.bytes);
        ASSERT_TRUE(importer->Initialize(folder.Path(c.name).c_str()));
        importer->SetFileFormat(YRyxImporter::e3DStudio3ds);
        // A scene for each file, so whatever a failed import leaves behind does not meet the next
        // one.
        YRyxScene* scene = read.manager->CreateYRyxScene();
        EXPECT_FALSE(importer->Import(*scene));
        EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eFileCorrupted);
        const std::string text = importer->GetLastErrorString();
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        // Gives "Chunk 0x4110 at offset 79" when a chunk is named and "at offset 139" alone when
        // none is. Name and place are searched for as one text, so the right offset beside another
        // chunk does not pass.
        const std::string place = std::string(c.chunk ? c.chunk : "") + (c.chunk ? " " : "") + "at offset " +
                                  std::to_string(c.offset);
        EXPECT_NE(text.find(place), std::string::npos) << text;
    }
    read.manager->DestroyYRyxImporter(importer);
}

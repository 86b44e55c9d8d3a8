// The SDK under sequences of legal calls: a seeded driver that, step by step, draws an operation of
// the SDK's public interface (the manager's create and destroy operations, the hierarchy,
// attributes, layers, curves, takes, media, poses, characters, deformers and links, user
// properties, scene information, the camera switcher and producer cameras, an export through a row
// of the exporter read back by its importer, an import into what is left) and applies it to what
// exists at that step, in one of two managers; after each step it checks what the headers state of
// everything it can reach. Each step draws from its own generator, so a run given a subset of its
// steps (a failing run shrunk) replays the same kind of call at each step kept.
#pragma once

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxnull.h"
#include "scene/yryxobjectref.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxthumbnail.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace apisweep
{
using namespace ryxsdk_600;

// The kinds of operation; a run favours one of them (the sweep's rows).
enum Family
{
    // The values index kFamilyNames, so a kind added here needs its name at the same place there,
    // and eFamilyCount has to stay last because it sizes that array. RunStep compares these values
    // with the favoured kind and multiplies the weight of a match by eight.
    eHierarchy,
    eAttributes,
    eLayers,
    eCurves,
    eTakes,
    eMedia,
    ePoses,
    eCharacters,
    eDeformers,
    eUserProperties,
    eSceneInfo,
    eCameras,
    eExports,
    eImports,
    eManagers,
    eFamilyCount
};
// Held to eFamilyCount entries: one name too many does not compile, but one too few leaves a null
// pointer at the end without any error. The order is that of Family.
inline const char* const kFamilyNames[eFamilyCount] = {
    "hierarchy", "attributes", "layers and elements", "curves and keys", "takes", "media",
    "poses", "characters and control sets", "deformers and links", "user properties",
    "scene information", "camera switcher and producers", "exports", "imports", "managers and scenes"};

// A file a step wrote and its reader read back, for later imports.
struct Written
{
    // OpExport fills these values before it keeps the file, and it returns early for a row without
    // a reader, so no entry of the list carries the default importerRow of -1. The files lie in
    // the run's folder, which RunSeed removes at the end.
    std::string path;
    int importerRow = -1;
    std::string skeleton; // the ASF file an AMC file is read onto
};

// Declared ahead because Operation's function takes a World, while World's RunStep takes a list of
// Operation.
class World;

// One operation: false when nothing it acts on exists (another is drawn).
struct Operation
{
    // Put in front of the breach when the step fails, so a failing run names the operation that
    // was drawn and not only what broke.
    const char* name;
    Family family;
    // A share and not a percentage: RunStep sums the weights and draws below the sum, so raising
    // one lowers the odds of the rest. Changing a weight also changes what a given seed replays.
    int weight;
    // False makes RunStep draw again within the same step, from the generator where it stands. The
    // operations test what they need before they act, so a false leaves the managers as they were;
    // a Fail or Destroyed noted before it would be held against the operation drawn next.
    bool (*run)(World& world, int manager);
};

// The state of one run. Operations read what exists from the managers at each step instead of
// keeping lists, since one call may destroy many objects. The driver itself keeps only what no
// scene's list leads to: loose generic nodes, deformers and user properties. During a step an
// operation notes breaches through Fail and dead pointers through Destroyed; RunStep reports the
// first breach noted, or else runs Check, which compares the managers' lists with those dead
// pointers.
class World
{
public:
    // Both managers start with a scene, so the operations that need one can act from the first
    // step. Nothing is drawn here: the generator is seeded only when a step runs.
    World(std::string folder, std::string texture) : m_folder(std::move(folder)), m_texture(std::move(texture))
    {
        for (auto& manager : m_managers)
            manager = std::make_unique<YRyxSdkManager>();
        for (int m = 0; m < 2; ++m)
            Manager(m).CreateYRyxScene();
    }
    // Deleting the copies also keeps the compiler from making moves, so a World stays where it was
    // built and the references operations hold to it last for the run.
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // The body runs before any member is destroyed, so the managers go while the loose references
    // still exist. Left to the order of the members, the references would be dropped first.
    ~World()
    {
        // The loose user properties go with their manager.
        for (auto& manager : m_managers)
            manager.reset();
    }

    // m has to be 0 or 1; it is not tested. The reference holds until ReplaceManager(m), after
    // which it has to be asked for again, as the replacing case of OpScenes does.
    YRyxSdkManager& Manager(int m) { return *m_managers[m]; }
    std::mt19937_64& Random() { return m_random; }
    // A number from 0 to n - 1, and 0 for n = 0, in which case nothing is drawn. Taking the
    // remainder of the engine's output gives the same number with any standard library, which the
    // standard's distributions do not promise, so a seed replays alike.
    size_t Below(size_t n) { return n == 0 ? 0 : size_t(m_random() % n); }
    // The draw is 0 to 99, so Chance(85) is true for 0 to 84; 0 is never true and 100 always is.
    // One number is consumed whatever the percentage.
    bool Chance(int percent) { return int(m_random() % 100) < percent; }
    // Null for an empty list, without a draw. Callers use that null as the sign that nothing of
    // the kind exists, and most answer false on it.
    template <class T> T* Pick(const std::vector<T*>& list) { return list.empty() ? nullptr : list[Below(list.size())]; }
    const std::string& Folder() const { return m_folder; }
    const std::string& Texture() const { return m_texture; }
    int Step() const { return m_step; }

    // What the step did, in the order it did it: the transcript a shrunk run is read from.
    void Say(const std::string& call)
    {
        // Without a transcript nothing is kept or printed, but the caller has built the text by
        // then, including any draw made inside it. Turning the transcript on or off therefore does
        // not change what a seed does. Operations call this before the call they describe, so the
        // last line printed before a crash names the call that crashed.
        if (!m_transcribing) return;
        m_transcript.push_back("step " + std::to_string(m_step) + ": " + call);
        // Printed at once: a run that crashes keeps what it did.
        std::printf("%s\n", m_transcript.back().c_str());
        std::fflush(stdout);
    }
    // A breach of what the headers state, found by the operation itself (counts, results).
    void Fail(const std::string& what)
    {
        // The first breach is kept and later ones are dropped, since they are often just
        // consequences of it.
        if (m_failure.empty()) m_failure = what;
    }
    // Pointers the step destroyed: after it, no list may hold them.
    void Destroyed(const void* object)
    {
        // Only the address is kept and compared, never read through, so it may be noted before or
        // after the destroy. What has to be read from the object first, such as its children or
        // its attribute, must be gathered before.
        if (object) m_destroyed.insert(object);
    }

    // --- what exists, read from the SDK's own lists ---
    // The manager's list of a kind, without nulls.
    template <class T>
    static std::vector<T*> Listed(YRyxSdkManager& manager, int (YRyxSdkManager::*count)() const, T* (YRyxSdkManager::*get)(int))
    {
        // A copy of the list at this moment, in the list's order, so a caller can destroy objects
        // while it walks the result. Pointers in it go stale as soon as a call destroys them.
        // Nulls are left out here, and Check finds them by comparing the size with the manager's
        // count.
        std::vector<T*> list;
        for (int i = 0; i < (manager.*count)(); ++i)
            if (T* object = (manager.*get)(i)) list.push_back(object);
        return list;
    }
    // Nodes of the whole manager, including those with no parent and in no scene. The order is
    // that of the manager's list, which the lookups by name in Check depend on.
    std::vector<YRyxNode*> Nodes(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxNodeCount, &YRyxSdkManager::GetYRyxNode);
    }
    // A character pose's own scene counts as a scene of the manager too, and Check fails when it
    // is missing from this list. Operations may therefore draw it like any other scene.
    std::vector<YRyxScene*> Scenes(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxSceneCount, &YRyxSdkManager::GetYRyxScene);
    }
    std::vector<YRyxMaterial*> Materials(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxMaterialCount, &YRyxSdkManager::GetYRyxMaterial);
    }
    std::vector<YRyxTexture*> Textures(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxTextureCount, &YRyxSdkManager::GetYRyxTexture);
    }
    std::vector<YRyxVideo*> Videos(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxVideoCount, &YRyxSdkManager::GetYRyxVideo);
    }
    std::vector<YRyxPose*> Poses(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxPoseCount, &YRyxSdkManager::GetYRyxPose);
    }
    std::vector<YRyxLink*> Links(int m)
    {
        return Listed(Manager(m), &YRyxSdkManager::GetYRyxLinkCount, &YRyxSdkManager::GetYRyxLink);
    }
    // Reached through the scenes, since the characters are read from each scene's own list. That
    // takes in the characters of the scenes belonging to character poses.
    std::vector<YRyxCharacter*> Characters(int m)
    {
        std::vector<YRyxCharacter*> list;
        for (YRyxScene* scene : Scenes(m))
            for (int i = 0; i < scene->GetCharacterCount(); ++i)
                if (YRyxCharacter* character = scene->GetCharacter(i)) list.push_back(character);
        return list;
    }
    // Found through the nodes, so a geometry attached to nothing is not among them. Callers use
    // GetNode() of the result to label it in the transcript.
    std::vector<YRyxGeometry*> Geometries(int m)
    {
        std::vector<YRyxGeometry*> list;
        for (YRyxNode* node : Nodes(m))
            if (YRyxGeometry* geometry = node->GetGeometry()) list.push_back(geometry);
        return list;
    }
    // Only attributes that sit on a node. OpMoveAttribute and OpDetachAttribute read the node from
    // the attribute they draw and work with it directly, which is why a loose one must not appear
    // here.
    std::vector<YRyxNodeAttribute*> Attributes(int m)
    {
        std::vector<YRyxNodeAttribute*> list;
        for (YRyxNode* node : Nodes(m))
            if (YRyxNodeAttribute* attribute = node->GetNodeAttribute()) list.push_back(attribute);
        return list;
    }
    std::vector<YRyxGenericNode*> GenericNodes(int m)
    {
        std::vector<YRyxGenericNode*> list;
        // The same node can be in a scene's list and among the loose ones, for instance when it
        // was moved out and kept. The set lets each appear once, so it has one share in the draw
        // and is not destroyed twice by a caller that walks the list.
        std::unordered_set<YRyxGenericNode*> seen;
        for (YRyxScene* scene : Scenes(m))
            for (int i = 0; i < scene->GetGenericNodeCount(); ++i)
                if (YRyxGenericNode* node = scene->GetGenericNode(i); node && seen.insert(node).second) list.push_back(node);
        // A loose node is held by a reference, not a bare pointer. Where Get() answers null the
        // entry is skipped; spent entries stay in the list until ForgetLoose clears it.
        for (const auto& ref : m_looseGenericNodes[m])
            if (YRyxGenericNode* node = ref.Get(); node && seen.insert(node).second) list.push_back(node);
        return list;
    }
    std::vector<YRyxDeformer*> Deformers(int m)
    {
        std::vector<YRyxDeformer*> list;
        std::unordered_set<YRyxDeformer*> seen;
        for (YRyxScene* scene : Scenes(m))
            for (int i = 0; i < scene->GetDeformerCount(); ++i)
                if (YRyxDeformer* deformer = scene->GetDeformer(i); deformer && seen.insert(deformer).second)
                    list.push_back(deformer);
        // Deformers taken out of a scene, or never put in one, are found only here. The set covers
        // one that is loose and also still listed by another scene, as OpDeformer may ask a scene
        // to remove a deformer it does not hold.
        for (const auto& ref : m_looseDeformers[m])
            if (YRyxDeformer* deformer = ref.Get(); deformer && seen.insert(deformer).second) list.push_back(deformer);
        return list;
    }
    // Everything that takes user properties and takes.
    std::vector<YRyxTakeNodeContainer*> Animatables(int m)
    {
        // Each object has one equal share, so a world with many nodes and few media mostly draws
        // nodes. Check also indexes this list by the step number, which makes its order part of
        // what is looked at in a given step.
        std::vector<YRyxTakeNodeContainer*> list;
        for (YRyxNode* node : Nodes(m))
            list.push_back(node);
        for (YRyxMaterial* material : Materials(m))
            list.push_back(material);
        for (YRyxTexture* texture : Textures(m))
            list.push_back(texture);
        for (YRyxVideo* video : Videos(m))
            list.push_back(video);
        for (YRyxPose* pose : Poses(m))
            list.push_back(pose);
        for (YRyxCharacter* character : Characters(m))
            list.push_back(character);
        for (YRyxGenericNode* node : GenericNodes(m))
            list.push_back(node);
        for (YRyxDeformer* deformer : Deformers(m))
            list.push_back(deformer);
        return list;
    }

    // Called for a node no scene lists any more, or it could not be drawn again. Keeping the same
    // node twice does no harm, because GenericNodes removes duplicates.
    void KeepLoose(int m, YRyxGenericNode* node) { m_looseGenericNodes[m].emplace_back(node); }
    void KeepLoose(int m, YRyxDeformer* deformer) { m_looseDeformers[m].emplace_back(deformer); }
    // User properties the driver made and attached to nothing (only the driver destroys them).
    std::vector<YRyxUserProperty*>& LooseProperties(int m) { return m_looseProperties[m]; }
    // The manager is cleared or replaced: what the driver kept of it goes.
    void ForgetLoose(int m)
    {
        // Nothing is destroyed here; the driver only lets go. It has to happen before the manager
        // is cleared or deleted, since the properties are bare pointers and would otherwise be
        // drawn in a later step after their manager took them away.
        m_looseGenericNodes[m].clear();
        m_looseDeformers[m].clear();
        m_looseProperties[m].clear();
    }
    // The old manager is fully gone before the new one is made; assigning the new one directly
    // would have both alive for a moment. References from Manager(m) are dead afterwards, and the
    // new manager has no scene until the caller creates one.
    void ReplaceManager(int m)
    {
        ForgetLoose(m);
        m_managers[m].reset();
        m_managers[m] = std::make_unique<YRyxSdkManager>();
    }
    // Shared by both managers and untouched when one is cleared or replaced, since the files are
    // on disk. A file written from one manager can thus be read into the other.
    std::vector<Written>& WrittenFiles() { return m_written; }

    // Runs the step with its own generator; "" when every check holds, else what broke.
    std::string RunStep(uint64_t seed, int step, Family favoured, const std::vector<Operation>& operations);
    const std::vector<std::string>& Transcript() const { return m_transcript; }
    // How many times each operation of the table was made.
    const std::vector<uint64_t>& Calls() const { return m_calls; }
    // On by default, so calls made by hand on a World are printed. RunSeed sets it before the
    // first step.
    void Transcribe(bool on) { m_transcribing = on; }
    // The checks of a step, run on the state as it is (a kept run's calls made by hand): "" when
    // they hold. The pointers noted destroyed are forgotten after.
    std::string CheckNow()
    {
        // A breach noted by the calls comes first and Check is then not run, the same order as in
        // RunStep. Both the breach and the dead pointers are cleared, so the next call starts
        // afresh.
        std::string broken = m_failure.empty() ? Check() : m_failure;
        m_failure.clear();
        m_destroyed.clear();
        return broken;
    }

private:
    std::string m_folder;
    std::string m_texture;
    // Two of them, so that an object of one can be handed to the other, which has to refuse it,
    // and an exported file can be read back where none of the original objects exist.
    std::unique_ptr<YRyxSdkManager> m_managers[2];
    std::mt19937_64 m_random;
    // Besides labelling the transcript it names the files OpExport writes and selects the objects
    // Check looks up by name.
    int m_step = 0;
    bool m_transcribing = true;
    // Operations made, by their place in the table.
    std::vector<uint64_t> m_calls = std::vector<uint64_t>(64, 0);
    std::vector<std::string> m_transcript;
    // Empty while the operation has found nothing wrong. It is cleared at the start of a step, not
    // between the attempts within one.
    std::string m_failure;
    // Addresses that no longer may be read. They last one step only: the allocator may give the
    // same address to a new object later, which would then look destroyed.
    std::unordered_set<const void*> m_destroyed;
    std::vector<YRyxObjectRef<YRyxGenericNode>> m_looseGenericNodes[2];
    std::vector<YRyxObjectRef<YRyxDeformer>> m_looseDeformers[2];
    // Bare pointers, unlike the two lists above, so each path that attaches or destroys a property
    // has to take it off this list itself.
    std::vector<YRyxUserProperty*> m_looseProperties[2];
    std::vector<Written> m_written;

    // Only reads the managers, and answers with the first breach found, empty when there is none.
    std::string Check();
};

// ---------------------------------------------------------------------------------------------
// Names: small pools, so that clashes are frequent.

inline std::string Label(YRyxObject* object)
{
    // Null gets a label too, so transcript lines can be built without testing the object first.
    // Names come from small pools and repeat, so a label does not identify one object.
    return object ? std::string(object->GetName()) : std::string("null");
}

inline std::string Label(int m, YRyxObject* object)
{
    return "m" + std::to_string(m) + ":" + Label(object);
}

inline const char* NodeName(World& world)
{
    // The last three are names that scenes or cameras may already use. The first five are drawn 85
    // times in 100 and otherwise any of the eight, so one of the last three comes up in about 15 x
    // 3 / 8, or 5.6, of 100 draws.
    static const char* const names[] = {"a", "b", "c", "d", "e", "RootNode", "Producer Top", "Camera Switcher"};
    return names[world.Below(world.Chance(85) ? 5 : 8)];
}

inline const char* MediaName(World& world)
{
    // Materials, textures and videos share this pool, so the same name turns up both within one
    // kind and across kinds.
    static const char* const names[] = {"wood", "stone", "skin", "glass"};
    return names[world.Below(4)];
}

inline const char* TakeName(World& world)
{
    // "Default" is reachable only in the tenth of the draws that uses all four names, so it comes
    // up about 2.5 times in 100.
    static const char* const names[] = {"Take 001", "Take 002", "Walk", "Default"};
    return names[world.Below(world.Chance(90) ? 3 : 4)];
}

inline YTime Frames(double frames)
{
    // Builds the length of a single frame in the 30 mode and multiplies it, so Frames(45) is
    // forty-five such frames. Keys and take spans are made through this and therefore fall on
    // whole frames when the argument is whole.
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period * frames;
}

// Whether the node is the ancestor's descendant or the ancestor itself.
inline bool IsUnder(YRyxNode* node, YRyxNode* ancestor)
{
    // The walk starts at the node itself, so a node counts as under itself. A null node, or a null
    // ancestor, answers false. The depth limit ends the walk if the parents ever form a loop,
    // which is one of the things a broken hierarchy could contain.
    for (int depth = 0; node && depth < 100000; ++depth, node = node->GetParent())
        if (node == ancestor) return true;
    return false;
}

// The node and its subtree, parents first.
inline std::vector<YRyxNode*> Subtree(YRyxNode* node)
{
    // The list is read by index while it grows, since push_back may move its storage. For a with
    // children b and c, and d under b, the result is a, b, c, d. The node must not be null, and
    // the size limit stops the walk if children form a loop.
    std::vector<YRyxNode*> nodes{node};
    for (size_t i = 0; i < nodes.size() && nodes.size() < 100000; ++i)
        for (int c = 0; c < nodes[i]->GetChildCount(false); ++c)
            if (YRyxNode* child = nodes[i]->GetChild(c)) nodes.push_back(child);
    return nodes;
}

// True for the node a scene's registry calls its root. Null and a node without a registry both
// answer false. AddChildChecked expects such a node to be refused as a child.
inline bool IsRegistryRoot(YRyxNode* node)
{
    return node && node->GetEntity() && node->GetEntity()->GetRootNode() == node;
}

// A unit cube on the mesh, with a material and a texture on layer 0 now and then.
inline void BuildCube(World& world, int m, YRyxMesh* mesh)
{
    ryxsweep::CubeFaces(*mesh);
    if (world.Chance(50))
    {
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        YRyxMaterial* material = world.Pick(world.Materials(m));
        // With materials at hand, half of the time one of them is reused, so several meshes come
        // to hold the same material and destroying it has to clear more than one layer.
        if (!material || world.Chance(50)) material = world.Manager(m).CreateYRyxMaterial(MediaName(world));
        mesh->AM(material, 0);
    }
    if (world.Chance(40))
    {
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        YRyxTexture* texture = world.Pick(world.Textures(m));
        if (!texture || world.Chance(50))
        {
            texture = world.Manager(m).CreateYRyxTexture(MediaName(world));
            // Only a texture made here is pointed at the run's texture file; a reused one keeps
            // whatever file name it has.
            texture->SetFileName(world.Texture().c_str());
        }
        mesh->AT(texture, 0);
    }
}

// A new attribute of a kind drawn, with content where the kind has some.
inline YRyxNodeAttribute* NewAttribute(World& world, int m, std::string& kind)
{
    // The attribute comes back attached to nothing, and the caller has to put it on a node or
    // destroy it. The kind is passed out only for the transcript.
    YRyxSdkManager& manager = world.Manager(m);
    // Ten equal draws. Skeletons and meshes have two cases each, so each is 20 in 100, while the
    // last case is shared: 5 in 100 for a nurb and 2.5 each for a patch and a camera switcher.
    switch (world.Below(10))
    {
    case 0:
        kind = "Null";
        return manager.CreateYRyxNull();
    case 1:
    {
        kind = "Marker";
        YRyxMarker* marker = manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::EType(world.Below(4)));
        return marker;
    }
    case 2:
    case 3:
    {
        kind = "Skeleton";
        YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
        skeleton->SetSkeletonType(YRyxSkeleton::ESkeletonType(world.Below(4)));
        return skeleton;
    }
    case 4:
        kind = "OpticalReference";
        return manager.CreateYRyxOpticalReference();
    case 5:
        kind = "Camera";
        return manager.CreateYRyxCamera();
    case 6:
    {
        kind = "Light";
        YRyxLight* light = manager.CreateYRyxLight();
        light->SetLightType(YRyxLight::ELightType(world.Below(3)));
        return light;
    }
    case 7:
    case 8:
    {
        kind = "Mesh";
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        BuildCube(world, m, mesh);
        return mesh;
    }
    default:
        if (world.Chance(50))
        {
            kind = "Nurb";
            return manager.CreateYRyxNurb();
        }
        kind = world.Chance(50) ? "Patch" : "CameraSwitcher";
        // The casts give both branches the common base type, which the conditional operator needs
        // to return two different attribute kinds.
        return kind == "Patch" ? static_cast<YRyxNodeAttribute*>(manager.CreateYRyxPatch())
                               : static_cast<YRyxNodeAttribute*>(manager.CreateYRyxCameraSwitcher());
    }
}

// Destroys an attribute the caller was handed (replaced, detached); notes it gone.
inline void DestroyHanded(World& world, int m, YRyxNodeAttribute* attribute)
{
    // SetNodeAttribute answers null when the node had nothing to give back, so callers pass its
    // result straight in.
    if (!attribute) return;
    world.Say("m" + std::to_string(m) + ".DestroyYRyxNodeAttribute(the attribute handed back)");
    // The attribute is off its node but still the manager's to destroy. Noting its address
    // afterwards lets Check fail if any node still carries it.
    if (!world.Manager(m).DestroyYRyxNodeAttribute(attribute))
        world.Fail("DestroyYRyxNodeAttribute of an attribute the manager made answered false");
    world.Destroyed(attribute);
}

// AddChild, with what its header promises: the child under the parent unless the parent is the
// child, below it, or the child is a registry's root.
inline void AddChildChecked(World& world, int m, YRyxNode* parent, YRyxNode* child)
{
    world.Say(Label(m, parent) + "->AddChild(" + Label(child) + ")");
    // Worked out before the call, which changes the parents it reads. IsUnder starts at the parent
    // itself, so a node added to itself is covered along with a node added below its own
    // descendant.
    const bool refusedByHeader = IsUnder(parent, child) || IsRegistryRoot(child);
    // The references tell whether the call destroyed either node. If one is gone, the bare
    // pointers must not be read, and the function returns before the tests below.
    const YRyxObjectRef<YRyxNode> heldParent(parent), heldChild(child);
    const int before = parent->GetChildCount(false);
    // Adding a node to the parent it already has must not change the count: a parent with three
    // children stays at three, and goes to four only for a child that comes from elsewhere.
    const bool wasChild = child->GetParent() == parent;
    const bool added = parent->AddChild(child);
    if (!heldParent.Get() || !heldChild.Get()) return;
    if (refusedByHeader)
    {
        if (added) world.Fail("AddChild of an ancestor or a registry's root answered true");
        return;
    }
    // The child has to end up under the parent whatever the call answered. A false answer with the
    // child in place and the count right is accepted; the registries are compared only when the
    // answer was true, since that is when the child must have joined the parent's.
    if (child->GetParent() != parent)
        world.Fail("AddChild left the child without the parent (" +
                   std::string(added ? "answered true" : child->GetLastErrorString()) + ")");
    else if (parent->GetChildCount(false) != before + (wasChild ? 0 : 1))
        world.Fail("AddChild moved the parent's child count by " + std::to_string(parent->GetChildCount(false) - before));
    else if (added && child->GetEntity() != parent->GetEntity())
        world.Fail("AddChild answered true with the child outside the parent's registry");
}

// ---------------------------------------------------------------------------------------------
// The checks: what the headers state, of everything reachable.

inline std::string World::Check()
{
    // Membership is the method used throughout: the manager's lists are turned into sets first,
    // and a pointer found in a node, layer, scene or character is looked up there. A pointer to a
    // destroyed object or to one of the other manager fails the same way, without being read.
    std::string failure;
    const auto fail = [&failure](const std::string& what)
    {
        if (failure.empty()) failure = what;
    };
    // The loop stops at the manager where something broke, since the first breach is the one
    // reported.
    for (int m = 0; m < 2 && failure.empty(); ++m)
    {
        const std::string where = "m" + std::to_string(m) + ": ";
        YRyxSdkManager& manager = Manager(m);
        const std::vector<YRyxNode*> nodeList = Nodes(m);
        // Nodes() leaves out nulls, so a size below the manager's count means the list has a null
        // entry.
        if (int(nodeList.size()) != manager.GetYRyxNodeCount()) fail(where + "the node list holds null");
        const std::unordered_set<YRyxNode*> nodes(nodeList.begin(), nodeList.end());
        const auto materialList = Materials(m);
        const std::unordered_set<YRyxMaterial*> materials(materialList.begin(), materialList.end());
        const auto textureList = Textures(m);
        const std::unordered_set<YRyxTexture*> textures(textureList.begin(), textureList.end());
        const auto videoList = Videos(m);
        const std::unordered_set<YRyxVideo*> videos(videoList.begin(), videoList.end());
        const auto poseList = Poses(m);
        const std::unordered_set<YRyxPose*> poses(poseList.begin(), poseList.end());
        const auto linkList = Links(m);
        const std::unordered_set<YRyxLink*> links(linkList.begin(), linkList.end());
        const auto sceneList = Scenes(m);
        const std::unordered_set<YRyxScene*> scenes(sceneList.begin(), sceneList.end());
        std::unordered_set<YRyxCharacter*> characters;
        std::unordered_set<YRyxEntity*> entities;
        for (YRyxScene* scene : sceneList)
        {
            // Nodes name a registry and link to characters, but the manager has no list of either
            // that is used here, so both sets are gathered from the scenes.
            entities.insert(scene->GetEntity());
            for (int i = 0; i < scene->GetCharacterCount(); ++i)
                characters.insert(scene->GetCharacter(i));
        }
        // Null is never counted as destroyed. The test compares addresses with those the operation
        // of this step noted.
        const auto gone = [this](const void* object) { return object && m_destroyed.count(object) != 0; };
        // The lists are tested for dead pointers before anything is read through them. The sets
        // are used here, and the ordered list is walked below.
        for (YRyxNode* node : nodes)
            if (gone(node)) fail(where + "a destroyed node is still in the manager's list");
        for (YRyxMaterial* object : materials)
            if (gone(object)) fail(where + "a destroyed material is still listed");
        for (YRyxTexture* object : textures)
            if (gone(object)) fail(where + "a destroyed texture is still listed");
        for (YRyxVideo* object : videos)
            if (gone(object)) fail(where + "a destroyed video is still listed");
        for (YRyxPose* object : poses)
            if (gone(object)) fail(where + "a destroyed pose is still listed");
        for (YRyxLink* object : links)
            if (gone(object)) fail(where + "a destroyed link is still listed");

        for (YRyxNode* node : nodeList)
        {
            // Once something is broken the following nodes may lead to freed memory, so the walk
            // ends instead of reading on.
            if (!failure.empty()) break;
            const std::string at = where + Label(node) + ": ";
            YRyxNode* parent = node->GetParent();
            if (parent && !nodes.count(parent)) fail(at + "its parent is no node of the manager (" + (gone(parent) ? "destroyed" : "unknown") + ")");
            if (parent)
            {
                // The link is tested from both ends: here the parent must list the node, and below
                // each child listed must name this node as its parent. One side alone would miss a
                // removal that updated only the other.
                bool listed = false;
                for (int c = 0; c < parent->GetChildCount(false) && !listed; ++c)
                    listed = parent->GetChild(c) == node;
                if (!listed) fail(at + "its parent does not list it as a child");
            }
            for (int c = 0; c < node->GetChildCount(false); ++c)
            {
                YRyxNode* child = node->GetChild(c);
                if (!child || !nodes.count(child)) fail(at + "lists a child that is no node of the manager");
                else if (child->GetParent() != node) fail(at + "lists a child whose parent is another");
            }
            if (YRyxNodeAttribute* attribute = node->GetNodeAttribute())
            {
                // The dead address is tested first, as asking a destroyed attribute for its node
                // would read freed memory.
                if (gone(attribute)) fail(at + "carries a destroyed attribute");
                else if (attribute->GetNode() != node) fail(at + "carries an attribute that names another node");
            }
            // A node may have no target. One it has must be in this manager's list, so destroying
            // a targeted node has to clear the target in the nodes that aim at it.
            for (YRyxNode* target : {node->GetTarget(), node->GetTargetUp()})
                if (target && !nodes.count(target)) fail(at + "targets a node the manager does not list");
            // A node outside the scenes' trees may have no registry, which is allowed. One that is
            // named must belong to a scene of this manager and list the node; the scene loop below
            // tests the same bond from the registry's side.
            if (YRyxEntity* entity = node->GetEntity())
            {
                if (!entities.count(entity)) fail(at + "names a registry of no scene of the manager");
                else if (!entity->HasNode(node)) fail(at + "names a registry that does not list it");
            }
            for (int i = 0; i < node->GetPropertyCount(); ++i)
            {
                // The answer of GetBoundProperty is thrown away: the call is there to read through
                // the property's own pointer, so a stale one shows up at this step and not much
                // later.
                YRyxUserProperty* property = node->GetProperty(i);
                if (!property) fail(at + "lists a null user property");
                else if (gone(property)) fail(at + "lists a user property destroyed this step");
                else (void)property->GetBoundProperty();
            }
            for (int i = 0; i < node->GetCharacterLinkCount(); ++i)
            {
                YRyxCharacter* character = nullptr;
                int kind = 0, id = 0, sub = 0;
                // The link is tested only when the call answers true, and then against the
                // characters of this manager's scenes. Destroying a character therefore has to
                // remove the links its nodes hold to it.
                if (node->GetCharacterLink(i, &character, &kind, &id, &sub) && !characters.count(character))
                    fail(at + "holds a link to a character no scene lists");
            }
            if (YRyxGeometry* geometry = node->GetGeometry())
            {
                for (int i = 0; i < geometry->GetLinkCount(); ++i)
                {
                    // Both nodes a link can name may be null. A link that is still held by a
                    // geometry after its destroy fails here because the manager's list no longer
                    // has it.
                    YRyxLink* link = geometry->GetLink(i);
                    if (!link || !links.count(link)) fail(at + "its geometry holds a link the manager does not list");
                    else
                        for (YRyxNode* linked : {link->GetLink(), link->GetAssociateModel()})
                            if (linked && !nodes.count(linked)) fail(at + "a link of its geometry names a node the manager does not list");
                }
                // Shapes are not compared with a list of the manager, so only a null or a shape
                // destroyed in this very step can be told apart.
                for (int i = 0; i < geometry->GetShapeCount(); ++i)
                    if (!geometry->GetShape(i) || gone(geometry->GetShape(i))) fail(at + "its geometry holds a destroyed shape");
                for (int l = 0; l < geometry->GetLayerCount(); ++l)
                {
                    YRyxLayer* layer = geometry->GetLayer(l);
                    if (!layer) continue;
                    // A null entry in the direct array is allowed. Entries that are set must still
                    // be in the manager's list, so destroying a material or texture has to clear
                    // it from the layers of all the geometries that use it.
                    if (const auto* element = layer->GetMaterials())
                        for (int j = 0; j < element->mDirectArray.GetCount(); ++j)
                            if (YRyxMaterial* material = element->mDirectArray[j]; material && !materials.count(material))
                                fail(at + "a layer holds a material the manager does not list");
                    if (const auto* element = layer->GetTextures())
                        for (int j = 0; j < element->mDirectArray.GetCount(); ++j)
                            if (YRyxTexture* texture = element->mDirectArray[j]; texture && !textures.count(texture))
                                fail(at + "a layer holds a texture the manager does not list");
                }
            }
        }

        // Scenes are looked at only when the nodes were in order, since the tests below read nodes
        // through the registry and the root.
        for (size_t sceneIndex = 0; sceneIndex < sceneList.size() && failure.empty(); ++sceneIndex)
        {
            YRyxScene* scene = sceneList[sceneIndex];
            const std::string at = where + "scene " + std::to_string(sceneIndex) + ": ";
            YRyxNode* root = scene->GetRootNode();
            // A scene may have lost its root, for example when that node was destroyed, so null
            // passes. A root that is there must be listed and have no parent.
            if (root && !nodes.count(root)) fail(at + "its root is no node of the manager");
            if (root && root->GetParent()) fail(at + "its root has a parent");
            YRyxEntity* entity = scene->GetEntity();
            // Together with the registry test on the nodes this holds both sides equal: the
            // registry's nodes name it, and the nodes naming it are listed.
            for (int i = 0; entity && i < entity->GetNodeCount(); ++i)
            {
                YRyxNode* node = entity->GetNode(i);
                // Membership comes first in the chain so that the node is read only when it is
                // known to be alive. With a null root IsUnder answers false, so a scene without a
                // root must have an empty node registry.
                if (!node || !nodes.count(node)) fail(at + "the registry lists a node the manager does not");
                else if (node->GetEntity() != entity) fail(at + "the registry lists a node that names another registry");
                else if (!IsUnder(node, root)) fail(at + "the registry lists " + Label(node) + ", which is not in the root's tree");
            }
            // The sets hold no null, so a null entry in the registry fails this test as well as a
            // destroyed one.
            for (int i = 0; entity && i < entity->GetMaterialCount(); ++i)
                if (!materials.count(entity->GetMaterial(i))) fail(at + "the registry lists a material the manager does not");
            for (int i = 0; entity && i < entity->GetTextureCount(); ++i)
                if (!textures.count(entity->GetTexture(i))) fail(at + "the registry lists a texture the manager does not");
            for (int i = 0; entity && i < entity->GetVideoCount(); ++i)
                if (!videos.count(entity->GetVideo(i))) fail(at + "the registry lists a video the manager does not");
            // As with shapes there is no list of the manager to compare with here, so only nulls
            // and this step's destroyed nodes are found.
            for (int i = 0; i < scene->GetGenericNodeCount(); ++i)
                if (!scene->GetGenericNode(i) || gone(scene->GetGenericNode(i))) fail(at + "lists a destroyed generic node");
            for (int i = 0; i < scene->GetDeformerCount(); ++i)
                if (!scene->GetDeformer(i) || gone(scene->GetDeformer(i))) fail(at + "lists a destroyed deformer");
            if (YRyxNode* switcher = scene->GetCameraSwitcher(); switcher && !nodes.count(switcher))
                fail(at + "its camera switcher is no node of the manager");
            // OpCameras can destroy a producer's node, destroy its camera or move the camera to
            // another node. All of these are allowed states; what must not remain is a pointer to
            // something gone.
            if (YRyxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings())
                for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
                {
                    const auto which = YRyxGlobalCameraSettings::EProducer(i);
                    if (YRyxNode* node = cameras->GetCameraProducerNode(which); node && !nodes.count(node))
                        fail(at + "producer node " + std::to_string(i) + " is no node of the manager");
                    YRyxCamera* camera = cameras->GetCameraProducer(which);
                    // A camera without a node passes. The dead address is tested before GetNode()
                    // is called on the camera.
                    if (camera && gone(camera)) fail(at + "producer camera " + std::to_string(i) + " was destroyed");
                    else if (camera && camera->GetNode() && !nodes.count(camera->GetNode()))
                        fail(at + "producer camera " + std::to_string(i) + " is on a node the manager does not list");
                }
            for (int i = 0; i < scene->GetPoseCount(); ++i)
                if (!poses.count(scene->GetPose(i))) fail(at + "lists a pose the manager does not");
            for (int i = 0; i < scene->GetCharacterPoseCount(); ++i)
            {
                // A character pose carries a scene of its own, and that scene must be among the
                // manager's. OpScenes counts on this when it works out how many scenes a destroy
                // takes away.
                YRyxCharacterPose* pose = scene->GetCharacterPose(i);
                if (!pose) fail(at + "lists a null character pose");
                else if (pose->GetScene() && !scenes.count(pose->GetScene())) fail(at + "a character pose's own scene is no scene of the manager");
            }
            for (int i = 0; i < scene->GetCharacterCount(); ++i)
            {
                YRyxCharacter* character = scene->GetCharacter(i);
                if (!character) continue;
                for (int id = 0; id < kCharacterNodeIdCount; ++id)
                {
                    // A fresh link for each id, so a node left from the previous id cannot be
                    // mistaken for this one. An id with no link answers false, and a link may also
                    // hold a null node.
                    YRyxCharacterLink link;
                    if (character->GetCharacterLink(id, &link) && link.mNode && !nodes.count(link.mNode))
                        fail(at + "a character links a node the manager does not list");
                }
                const YRyxControlSet& controls = character->GetControlSet();
                for (int id = 0; id < kCharacterNodeIdCount; ++id)
                {
                    YRyxControlSetLink link;
                    if (controls.GetControlSetLink(id, &link) && link.mNode && !nodes.count(link.mNode))
                        fail(at + "a control set links a node the manager does not list");
                }
                for (int id = 0; id < kEffectorNodeIdCount; ++id)
                {
                    YRyxEffector effector;
                    if (controls.GetEffector(id, &effector) && effector.mNode && !nodes.count(effector.mNode))
                        fail(at + "an effector names a node the manager does not list");
                    // The auxiliary sets count from one, so the loop runs up to and including
                    // kEffectorSetCount.
                    for (int set = 1; set <= kEffectorSetCount; ++set)
                    {
                        YRyxNode* aux = nullptr;
                        if (controls.GetEffectorAux(id, &aux, set) && aux && !nodes.count(aux))
                            fail(at + "an auxiliary effector names a node the manager does not list");
                    }
                }
            }
        }
        // Every object with user properties: none lists a destroyed one, and a search by name finds
        // the first of that name, as a walk of the list does.
        const std::vector<YRyxTakeNodeContainer*> animatables = Animatables(m);
        // Nodes were covered above; this loop adds the materials, textures, videos, poses,
        // characters, generic nodes and deformers, which take user properties as well.
        for (YRyxTakeNodeContainer* object : animatables)
        {
            if (!failure.empty()) break;
            for (int i = 0; i < object->GetPropertyCount(); ++i)
                if (YRyxUserProperty* property = object->GetProperty(i); !property || gone(property))
                    fail(where + Label(object) + " lists a destroyed user property");
        }
        // One object a step, one of its names.
        if (YRyxTakeNodeContainer* object = animatables.empty() ? nullptr : animatables[m_step % animatables.size()];
            failure.empty() && object && object->GetPropertyCount() > 0)
        {
            // The step number does the choosing, so one object is looked at in a step and
            // different ones over a run, at little cost: with seven objects step 9 takes the one
            // at 2, and with three properties on it the one at 0.
            const std::string name = object->GetProperty(m_step % object->GetPropertyCount())->GetName().ToChars();
            YRyxUserProperty* first = nullptr;
            for (int i = 0; i < object->GetPropertyCount() && !first; ++i)
                if (name == object->GetProperty(i)->GetName().ToChars()) first = object->GetProperty(i);
            if (object->FindPropertyByName(name.c_str()) != first)
                fail(where + Label(object) + ": FindPropertyByName(\"" + name + "\") is not the first of that name");
        }
        // The manager's lookups by name answer as a walk of its list from the front would.
        const auto firstNamed = [](const auto& list, const std::string& name, int index)
        {
            // The index goes down only on a name that matches, because the right side of the && is
            // not evaluated otherwise. Asked for index 1 in a, b, a, the first a lowers it to 0
            // and the second a is the answer. A negative or exhausted count ends in null.
            for (auto* object : list)
                if (name == object->GetName() && index-- == 0) return object;
            // A lambda's returns have to agree on one type, so null is cast to the pointer type of
            // the list.
            return decltype(list.front())(nullptr);
        };
        if (failure.empty() && !nodeList.empty())
        {
            // Both the first and the second node of the name are asked for. Names clash often, and
            // a lookup that keeps an index of its own can go wrong on the second after a rename or
            // a destroy.
            YRyxNode* node = nodeList[m_step % nodeList.size()];
            const std::string name = node->GetName();
            for (int index = 0; index < 2; ++index)
                if (manager.FindYRyxNode(name.c_str(), index) != firstNamed(nodeList, name, index))
                    fail(where + "FindYRyxNode(\"" + name + "\", " + std::to_string(index) + ") is not the one a walk of the list finds");
        }
        if (failure.empty() && !materialList.empty())
        {
            // Index 1 asks for the second of that name, and null is the right answer when there is
            // only one.
            const std::string name = materialList[m_step % materialList.size()]->GetName();
            if (manager.FindYRyxMaterial(name.c_str(), 1) != firstNamed(materialList, name, 1))
                fail(where + "FindYRyxMaterial(\"" + name + "\", 1) is not the one a walk of the list finds");
        }
        if (failure.empty() && !textureList.empty())
        {
            const std::string name = textureList[m_step % textureList.size()]->GetName();
            if (manager.FindYRyxTexture(name.c_str(), 0) != firstNamed(textureList, name, 0))
                fail(where + "FindYRyxTexture(\"" + name + "\", 0) is not the one a walk of the list finds");
        }
    }
    return failure;
}

// Makes one operation, drawn by weight, and then checks both managers. A breach noted by the
// operation is reported ahead of Check, as it is closer to the cause. The message starts with the
// operation's name, and RunSeed puts the step number before it.
inline std::string World::RunStep(uint64_t seed, int step, Family favoured, const std::vector<Operation>& operations)
{
    m_step = step;
    // The generator depends on the seed and the step number alone, so leaving out steps does not
    // shift the draws of the others. The two have different multipliers, so seed 1 at step 2 and
    // seed 2 at step 1 start apart; overflow just wraps, as the numbers are unsigned.
    m_random.seed(seed * 0x9E3779B97F4A7C15ull + uint64_t(step) * 0xD1B54A32D192ED03ull + 1);
    m_failure.clear();
    // Notes of the previous step are dropped, because their addresses may belong to new objects by
    // now.
    m_destroyed.clear();
    // With the table below the weights add up to 53. Favouring the hierarchy lifts its 14 to 112
    // and the total to 151, so creating a node, weight 4, has 32 chances in 151 instead of 4 in
    // 53.
    int total = 0;
    for (const Operation& operation : operations)
        total += operation.weight * (operation.family == favoured ? 8 : 1);
    // An operation with nothing to act on answers false and another is drawn, going on with the
    // same generator. The limit ends the step if twenty draws in a row find nothing.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // The draw is taken down by each weight in turn until it goes below zero. With the
        // hierarchy favoured, a draw of 40 leaves 8 after create node (32), then falls below zero
        // at add child (24), which is chosen.
        int draw = int(Below(size_t(total)));
        const Operation* chosen = &operations.front();
        for (const Operation& operation : operations)
        {
            draw -= operation.weight * (operation.family == favoured ? 8 : 1);
            if (draw < 0)
            {
                chosen = &operation;
                break;
            }
        }
        // Drawn after the operation and anew for each attempt, so an operation that found nothing
        // in one manager may come up again for the other.
        const int m = int(Below(2));
        if (!chosen->run(*this, m)) continue;
        // The place in the table is the distance from its first entry, so chosen must point into
        // the caller's vector. The counters are 64, which the table must not outgrow. Attempts
        // that answered false are not counted.
        ++m_calls[size_t(chosen - operations.data())];
        if (!m_failure.empty()) return std::string(chosen->name) + ": " + m_failure;
        const std::string broken = Check();
        return broken.empty() ? std::string() : std::string(chosen->name) + ": " + broken;
    }
    // Nothing could act, so nothing changed: the step passes without a Check.
    return std::string();
}

// ---------------------------------------------------------------------------------------------
// The operations, by kind.

inline std::string M(int m)
{
    return "m" + std::to_string(m);
}

// --- hierarchy ---

inline bool OpCreateNode(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    // Keeps the world small, since Check walks the nodes of both managers after each step. Above
    // the limit another operation is drawn; copies and imports can still add nodes.
    if (manager.GetYRyxNodeCount() > 160) return false;
    const int before = manager.GetYRyxNodeCount();
    const char* name = NodeName(world);
    world.Say(M(m) + ".CreateYRyxNode(\"" + name + "\")");
    YRyxNode* node = manager.CreateYRyxNode(name);
    if (!node || manager.GetYRyxNodeCount() != before + 1) world.Fail("CreateYRyxNode did not add one node to the list");
    if (!node || !world.Chance(75)) return true;
    // Three in four nodes try for a parent and the rest stay outside any tree. The new node is in
    // the list by now, so it can draw itself, in which case it is left alone.
    if (YRyxNode* parent = world.Pick(world.Nodes(m)); parent && parent != node) AddChildChecked(world, m, parent, node);
    return true;
}

// Parent and child come from the same list, so they may be the same node, the child may be above
// the parent, or it may be a scene's root. These refusals are wanted, and AddChildChecked knows
// which answer to expect.
inline bool OpAddChild(World& world, int m)
{
    const std::vector<YRyxNode*> nodes = world.Nodes(m);
    YRyxNode* parent = world.Pick(nodes);
    YRyxNode* child = world.Pick(nodes);
    if (!parent || !child) return false;
    AddChildChecked(world, m, parent, child);
    return true;
}

inline bool OpRemoveChild(World& world, int m)
{
    // Only nodes with a parent are offered, so the operation acts whenever any exists.
    std::vector<YRyxNode*> children;
    for (YRyxNode* node : world.Nodes(m))
        if (node->GetParent()) children.push_back(node);
    YRyxNode* child = world.Pick(children);
    if (!child) return false;
    YRyxNode* parent = child->GetParent();
    // The registry is read from the parent before the removal. Afterwards the child and its whole
    // subtree must be missing from it, not just the child, since the subtree leaves the scene's
    // tree with it.
    YRyxEntity* entity = parent->GetEntity();
    const int before = parent->GetChildCount(false);
    const std::vector<YRyxNode*> subtree = Subtree(child);
    world.Say(Label(m, parent) + "->RemoveChild(" + Label(child) + ")");
    if (parent->RemoveChild(child) != child) world.Fail("RemoveChild did not answer the child");
    if (child->GetParent()) world.Fail("RemoveChild left the child with a parent");
    if (parent->GetChildCount(false) != before - 1) world.Fail("RemoveChild did not take one child off");
    for (YRyxNode* node : subtree)
        if (entity && entity->HasNode(node)) world.Fail("RemoveChild left " + Label(node) + " counted by the registry");
    return true;
}

// Any node may be drawn, a scene's root, a camera switcher or a producer among them, so the scenes
// have to cope with losing these.
inline bool OpDestroyNode(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxNode* node = world.Pick(world.Nodes(m));
    if (!node) return false;
    const bool recursive = world.Chance(50);
    // Gathered before the destroy, as the children cannot be asked for afterwards. The size is
    // also the number expected to leave the list: with ten nodes and a subtree of three, seven
    // remain after a recursive destroy and nine after a plain one.
    const std::vector<YRyxNode*> going = recursive ? Subtree(node) : std::vector<YRyxNode*>{node};
    const int before = manager.GetYRyxNodeCount();
    world.Say(M(m) + ".DestroyYRyxNode(" + Label(node) + ", " + (recursive ? "true" : "false") + ")");
    // Without the recursive flag the attribute stays, without its node.
    for (YRyxNode* gone : going)
    {
        // Noted before the call, because the attribute has to be read from a node that still
        // exists. A node without an attribute passes null, which Destroyed ignores.
        world.Destroyed(gone);
        if (recursive) world.Destroyed(gone->GetNodeAttribute());
    }
    if (!manager.DestroyYRyxNode(node, recursive)) world.Fail("DestroyYRyxNode of a listed node answered false");
    if (manager.GetYRyxNodeCount() != before - int(going.size()))
        world.Fail("DestroyYRyxNode took " + std::to_string(before - manager.GetYRyxNodeCount()) + " nodes off the list, not " +
                   std::to_string(going.size()));
    return true;
}

inline bool OpRenameNode(World& world, int m)
{
    YRyxNode* node = world.Pick(world.Nodes(m));
    if (!node) return false;
    const char* name = NodeName(world);
    // Said before the rename, so the transcript shows the old name on the left and the new one as
    // the argument.
    world.Say(Label(m, node) + "->SetName(\"" + name + "\")");
    node->SetName(name);
    return true;
}

inline bool OpTarget(World& world, int m)
{
    const std::vector<YRyxNode*> nodes = world.Nodes(m);
    YRyxNode* node = world.Pick(nodes);
    YRyxNode* target = world.Pick(nodes);
    if (!node || !target) return false;
    // A node may be drawn as its own target. What matters comes in later steps, when the target is
    // destroyed and Check looks for nodes still aiming at it.
    const bool up = world.Chance(40);
    world.Say(Label(m, node) + (up ? "->SetTargetUp(" : "->SetTarget(") + Label(target) + ")");
    if (up)
        node->SetTargetUp(target);
    else
        node->SetTarget(target);
    return true;
}

inline bool OpTransform(World& world, int m)
{
    YRyxNode* node = world.Pick(world.Nodes(m));
    if (!node) return false;
    // From -45 to 44 in whole numbers. The results of these calls are not compared here; the point
    // is that they go before and after the structural calls of other steps.
    const double v = double(world.Below(90)) - 45.0;
    switch (world.Below(6))
    {
    case 0:
        world.Say(Label(m, node) + "->SetDefaultT(...)");
        node->SetDefaultT(YRyxVector4(v, 1.0, -v));
        break;
    case 1:
        world.Say(Label(m, node) + "->SetDefaultR(...)");
        node->SetDefaultR(YRyxVector4(0.0, v, 0.0));
        break;
    case 2:
        world.Say(Label(m, node) + "->SetRotationOrder(set 0, ...)");
        node->SetRotationOrder(YRyxNode::eSourceSet, ERotationOrder(world.Below(6)));
        break;
    case 3:
        world.Say(Label(m, node) + "->SetVisibility(...)");
        node->SetVisibility(world.Chance(50));
        break;
    case 4:
        world.Say(Label(m, node) + "->SetRotationActive(true), SetPreRotation");
        node->SetRotationActive(true);
        node->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(v, 0.0, 0.0));
        break;
    default:
        world.Say(Label(m, node) + "->Reset()");
        node->Reset();
        break;
    }
    return true;
}

// --- attributes ---

inline bool OpSetAttribute(World& world, int m)
{
    YRyxNode* node = world.Pick(world.Nodes(m));
    if (!node) return false;
    std::string kind;
    // A new mesh may bring a new material or texture with it, so this operation can also lengthen
    // those lists.
    YRyxNodeAttribute* attribute = NewAttribute(world, m, kind);
    world.Say(Label(m, node) + "->SetNodeAttribute(a new " + kind + ")");
    const YRyxObjectRef<YRyxNode> held(node);
    // What the node carried before is handed back and no longer reached through any node, so it
    // has to be destroyed here or the driver would lose it.
    YRyxNodeAttribute* replaced = node->SetNodeAttribute(attribute);
    if (held.Get() && node->GetNodeAttribute() != attribute) world.Fail("SetNodeAttribute did not attach the attribute");
    DestroyHanded(world, m, replaced);
    return true;
}

inline bool OpMoveAttribute(World& world, int m)
{
    YRyxNodeAttribute* attribute = world.Pick(world.Attributes(m));
    YRyxNode* node = world.Pick(world.Nodes(m));
    if (!attribute || !node) return false;
    // Read before the call, since afterwards the attribute should name its new node. It may be the
    // very node drawn, and the test that the old node let go is skipped then.
    YRyxNode* from = attribute->GetNode();
    world.Say(Label(m, node) + "->SetNodeAttribute(the attribute of " + Label(from) + ")");
    const YRyxObjectRef<YRyxNode> held(node), heldFrom(from);
    YRyxNodeAttribute* replaced = node->SetNodeAttribute(attribute);
    if (held.Get() && node->GetNodeAttribute() != attribute) world.Fail("SetNodeAttribute did not attach the attribute");
    if (from != node && heldFrom.Get() && from->GetNodeAttribute() == attribute) world.Fail("SetNodeAttribute left the attribute on its old node too");
    DestroyHanded(world, m, replaced);
    return true;
}

inline bool OpDetachAttribute(World& world, int m)
{
    YRyxNodeAttribute* attribute = world.Pick(world.Attributes(m));
    if (!attribute) return false;
    YRyxNode* node = attribute->GetNode();
    // Two ways to part an attribute from its node: destroyed while attached, when the manager has
    // to clear the node, or taken off with a null, when the caller gets it back and decides.
    if (world.Chance(50))
    {
        world.Say(M(m) + ".DestroyYRyxNodeAttribute(the attribute of " + Label(node) + ")");
        world.Destroyed(attribute);
        const YRyxObjectRef<YRyxNode> held(node);
        if (!world.Manager(m).DestroyYRyxNodeAttribute(attribute)) world.Fail("DestroyYRyxNodeAttribute of an attached attribute answered false");
        if (held.Get() && node->GetNodeAttribute()) world.Fail("the node kept an attribute destroyed");
        return true;
    }
    world.Say(Label(m, node) + "->SetNodeAttribute(nullptr)");
    YRyxNodeAttribute* handed = node->SetNodeAttribute(nullptr);
    if (handed != attribute) world.Fail("SetNodeAttribute(nullptr) did not hand back the attribute");
    if (handed && handed->GetNode()) world.Fail("the attribute handed back still names its node");
    // Attached elsewhere now and then, else destroyed.
    YRyxNode* other = world.Pick(world.Nodes(m));
    // Only a node without an attribute is given the one handed back, so the call replaces nothing
    // and its result need not be destroyed.
    if (handed && other && !other->GetNodeAttribute() && world.Chance(50))
    {
        world.Say(Label(m, other) + "->SetNodeAttribute(the attribute handed back)");
        other->SetNodeAttribute(handed);
        return true;
    }
    DestroyHanded(world, m, handed);
    return true;
}

// --- layers and elements ---

inline bool OpLayer(World& world, int m)
{
    YRyxGeometry* geometry = world.Pick(world.Geometries(m));
    if (!geometry) return false;
    const std::string at = Label(m, geometry->GetNode());
    switch (world.Below(7))
    {
    case 0:
        world.Say(at + " geometry->CreateLayer()");
        geometry->CreateLayer();
        break;
    case 1:
    {
        YRyxMaterial* material = world.Pick(world.Materials(m));
        if (!material) material = world.Manager(m).CreateYRyxMaterial(MediaName(world));
        // The count itself is among the numbers drawn: with two layers it is 0, 1 or 2, and 2 asks
        // for a layer that does not exist yet.
        const unsigned layer = unsigned(world.Below(size_t(geometry->GetLayerCount()) + 1));
        world.Say(at + " geometry->AM(" + Label(material) + ", " + std::to_string(layer) + ")");
        geometry->AM(material, layer);
        break;
    }
    case 2:
    {
        YRyxTexture* texture = world.Pick(world.Textures(m));
        if (!texture)
        {
            texture = world.Manager(m).CreateYRyxTexture(MediaName(world));
            texture->SetFileName(world.Texture().c_str());
        }
        const unsigned layer = unsigned(world.Below(size_t(geometry->GetLayerCount()) + 1));
        world.Say(at + " geometry->AT(" + Label(texture) + ", " + std::to_string(layer) + ")");
        geometry->AT(texture, layer);
        break;
    }
    case 3:
        world.Say(at + " geometry->ClearLayers()");
        geometry->ClearLayers();
        break;
    case 4:
    {
        // An element put in a layer's empty slot, or the slot's element taken out.
        YRyxLayer* layer = geometry->GetLayer(int(world.Below(size_t(geometry->GetLayerCount()))));
        // With no layers Below(0) answers 0, and the null that GetLayer gives for it sends the
        // step to another operation.
        if (!layer) return false;
        if (layer->GetMaterials())
        {
            world.Say(at + " layer->SetMaterials(nullptr), element deleted");
            // The pointer is fetched while the slot still has it. The slot is emptied before the
            // delete, so the layer is never left with a freed element.
            YRyxLayerElementMaterial* element = layer->GetMaterials();
            layer->SetMaterials(nullptr);
            delete element;
        }
        else
        {
            world.Say(at + " layer->SetMaterials(a new element, all same, index to direct)");
            // One index is enough in the all-same mode, where a single entry covers the whole
            // geometry. The layer holds the element from here on; the branch above is where the
            // driver deletes one again.
            auto* element = new YRyxLayerElementMaterial;
            element->mMappingMode = YRyxLayerElement::eAllSame;
            element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
            element->mIndexArray.Add(0);
            layer->SetMaterials(element);
        }
        break;
    }
    case 5:
    {
        // Only a mesh has polygons, while the geometry drawn may be a nurb or a patch. Going
        // through the node gives null for those, and another operation is drawn.
        YRyxMesh* mesh = geometry->GetNode() ? geometry->GetNode()->GetMesh() : nullptr;
        if (!mesh) return false;
        world.Say(at + " mesh: InitMaterialIndices / InitTextureIndices by polygon");
        mesh->InitMaterialIndices(world.Chance(50) ? YRyxLayerElement::eByPolygon : YRyxLayerElement::eAllSame);
        mesh->InitTextureIndices(world.Chance(50) ? YRyxLayerElement::eByPolygon : YRyxLayerElement::eAllSame);
        break;
    }
    default:
    {
        YRyxMesh* mesh = geometry->GetNode() ? geometry->GetNode()->GetMesh() : nullptr;
        if (!mesh) return false;
        world.Say(at + " mesh: a triangle added");
        const int points = mesh->GetControlPointsCount();
        // A triangle needs three points to draw from. This ends the operation as made, not as
        // refused, so the step goes on to Check.
        if (points < 3) return true;
        mesh->BeginPolygon();
        // Each index is within the mesh's points, but the three are drawn separately and may
        // repeat, so triangles with no area do occur.
        for (int i = 0; i < 3; ++i)
            mesh->AddPolygon(int(world.Below(size_t(points))));
        mesh->EndPolygon();
        break;
    }
    }
    return true;
}

// --- curves and keys ---

// A curve of the object's current take (or another of its takes), found in its channel tree.
inline YFCurve* PickCurve(World& world, YRyxTakeNodeContainer* object, std::string& path)
{
    const int takes = object->GetTakeNodeCount();
    // The current take in 60 of 100 draws, otherwise any of them, which may be the current one
    // again. An object without takes asks for number 0, and a null take ends the search.
    YRyxTakeNode* take = world.Chance(60) ? object->GetCurrentTakeNode() : object->GetTakeNode(int(world.Below(size_t(takes))));
    if (!take) return nullptr;
    YFCurveNode* root = take->GetYFCurveNode();
    std::vector<std::pair<YFCurveNode*, std::string>> curves;
    std::vector<std::pair<YFCurveNode*, std::string>> pending{{root, std::string(take->GetName())}};
    // The channel tree is walked with a list of pending channels instead of recursion, and the
    // path is carried along for the transcript. The walk stops at 400 curves, enough to draw from.
    while (!pending.empty() && curves.size() < 400)
    {
        auto [channel, name] = pending.back();
        pending.pop_back();
        if (!channel) continue;
        // A channel can have a curve and children at once, so both are looked at.
        if (channel->FCurveGet()) curves.emplace_back(channel, name);
        for (int i = 0; i < channel->GetCount(); ++i)
            if (YFCurveNode* child = channel->Get(i)) pending.emplace_back(child, name + "/" + child->GetName());
    }
    if (curves.empty()) return nullptr;
    // The path is written only once a curve has been chosen, so a caller that gets null finds it
    // unchanged.
    const auto& [channel, name] = curves[world.Below(curves.size())];
    path = name;
    return channel->FCurveGet();
}

inline bool OpKeys(World& world, int m)
{
    YRyxTakeNodeContainer* object = world.Pick(world.Animatables(m));
    if (!object) return false;
    std::string path;
    YFCurve* curve = PickCurve(world, object, path);
    if (!curve) return false;
    const std::string at = Label(m, object) + " curve " + path;
    switch (world.Below(5))
    {
    case 0:
    case 1:
    {
        // One to four keys at whole frames 0 to 59. The same frame can be drawn twice, in this
        // step or a later one, so adding at a time that already has a key is covered.
        const int keys = 1 + int(world.Below(4));
        world.Say(at + ": " + std::to_string(keys) + " keys added");
        for (int k = 0; k < keys; ++k)
        {
            // The index is tested before it is used, so a key that could not be added is not
            // written to. Values run from -100 to 99.
            const int index = curve->KeyAdd(Frames(double(world.Below(60))));
            if (index >= 0 && index < curve->KeyGetCount()) curve->KeySetValue(index, double(world.Below(200)) - 100.0);
        }
        break;
    }
    case 2:
        if (curve->KeyGetCount() == 0) return false;
        world.Say(at + ": KeyRemove");
        curve->KeyRemove(int(world.Below(size_t(curve->KeyGetCount()))));
        break;
    case 3:
        if (curve->KeyGetCount() == 0) return false;
        world.Say(at + ": KeyMove");
        // The new time goes up to frame 79, beyond the range keys are added in, so a moved key can
        // pass its neighbours.
        curve->KeyMove(int(world.Below(size_t(curve->KeyGetCount()))), Frames(double(world.Below(80))));
        break;
    default:
        world.Say(at + ": KeyClear");
        curve->KeyClear();
        break;
    }
    return true;
}

// --- takes ---

inline bool OpSceneTake(World& world, int m)
{
    YRyxScene* scene = world.Pick(world.Scenes(m));
    if (!scene) return false;
    // The name need not be that of an existing take: removing or selecting an unknown one is a
    // legal call too, and so is creating one that is there already. The answers are not tested
    // here; Check looks at the state left behind.
    const char* name = TakeName(world);
    const std::string at = M(m) + " scene";
    switch (world.Below(5))
    {
    case 0:
    case 1:
        world.Say(at + "->CreateTake(\"" + name + "\")");
        scene->CreateTake(name);
        break;
    case 2:
        world.Say(at + "->RemoveTake(\"" + name + "\")");
        scene->RemoveTake(name);
        break;
    case 3:
        world.Say(at + "->SetCurrentTake(\"" + name + "\")");
        scene->SetCurrentTake(name);
        break;
    default:
    {
        YRyxTakeInfo info;
        info.mName = name;
        // At least one frame long, from frame 0 to between 1 and 90, so the span is never empty.
        info.mLocalTimeSpan.Set(Frames(0), Frames(double(1 + world.Below(90))));
        world.Say(at + "->SetTakeInfo(\"" + name + "\")");
        scene->SetTakeInfo(info);
        break;
    }
    }
    return true;
}

// Works on the takes of one object alone, so its takes can differ from the scene's and the scene
// operations then meet objects that lack a take or have one too many.
inline bool OpObjectTake(World& world, int m)
{
    YRyxTakeNodeContainer* object = world.Pick(world.Animatables(m));
    if (!object) return false;
    const char* name = TakeName(world);
    switch (world.Below(3))
    {
    case 0:
        world.Say(Label(m, object) + "->CreateTakeNode(\"" + name + "\")");
        object->CreateTakeNode(name);
        break;
    case 1:
    {
        // One past the last is included: with two takes the index is 0, 1 or 2, and the last of
        // these names no take.
        const int index = int(world.Below(size_t(object->GetTakeNodeCount()) + 1));
        world.Say(Label(m, object) + "->RemoveTakeNode(" + std::to_string(index) + ")");
        object->RemoveTakeNode(index);
        break;
    }
    default:
        world.Say(Label(m, object) + "->SetCurrentTakeNode(\"" + name + "\")");
        object->SetCurrentTakeNode(name);
        break;
    }
    return true;
}

// --- media ---

inline bool OpCreateMedia(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    const char* name = MediaName(world);
    // Optional here: without a geometry the new object is only in the manager's list, and the
    // operation still counts as made.
    YRyxGeometry* geometry = world.Pick(world.Geometries(m));
    switch (world.Below(3))
    {
    case 0:
    {
        const int before = manager.GetYRyxMaterialCount();
        world.Say(M(m) + ".CreateYRyxMaterial(\"" + name + "\")" + (geometry ? ", AM on a geometry's layer 0" : ""));
        YRyxMaterial* material = manager.CreateYRyxMaterial(name);
        if (manager.GetYRyxMaterialCount() != before + 1) world.Fail("CreateYRyxMaterial did not add one material");
        if (geometry) geometry->AM(material, 0);
        break;
    }
    case 1:
    {
        const int before = manager.GetYRyxTextureCount();
        world.Say(M(m) + ".CreateYRyxTexture(\"" + name + "\")" + (geometry ? ", AT on a geometry's layer 0" : ""));
        YRyxTexture* texture = manager.CreateYRyxTexture(name);
        if (manager.GetYRyxTextureCount() != before + 1) world.Fail("CreateYRyxTexture did not add one texture");
        texture->SetFileName(world.Texture().c_str());
        if (geometry) geometry->AT(texture, 0);
        break;
    }
    default:
    {
        const int before = manager.GetYRyxVideoCount();
        world.Say(M(m) + ".CreateYRyxVideo(\"" + name + "\")");
        YRyxVideo* video = manager.CreateYRyxVideo(name);
        if (manager.GetYRyxVideoCount() != before + 1) world.Fail("CreateYRyxVideo did not add one video");
        video->SetFileName(world.Texture().c_str());
        break;
    }
    }
    return true;
}

// The object is drawn without regard to who uses it, so it is often still in layers and
// registries. The count is tested here, and Check then finds whoever kept a pointer to it.
inline bool OpDestroyMedia(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    switch (world.Below(3))
    {
    case 0:
    {
        YRyxMaterial* material = world.Pick(world.Materials(m));
        if (!material) return false;
        const int before = manager.GetYRyxMaterialCount();
        world.Say(M(m) + ".DestroyYRyxMaterial(" + Label(material) + ")");
        world.Destroyed(material);
        // The count is read only when the call answered true, and either failure gives the same
        // message.
        if (!manager.DestroyYRyxMaterial(material) || manager.GetYRyxMaterialCount() != before - 1)
            world.Fail("DestroyYRyxMaterial of a listed material did not take it off");
        break;
    }
    case 1:
    {
        YRyxTexture* texture = world.Pick(world.Textures(m));
        if (!texture) return false;
        const int before = manager.GetYRyxTextureCount();
        world.Say(M(m) + ".DestroyYRyxTexture(" + Label(texture) + ")");
        world.Destroyed(texture);
        if (!manager.DestroyYRyxTexture(texture) || manager.GetYRyxTextureCount() != before - 1)
            world.Fail("DestroyYRyxTexture of a listed texture did not take it off");
        break;
    }
    default:
    {
        YRyxVideo* video = world.Pick(world.Videos(m));
        if (!video) return false;
        const int before = manager.GetYRyxVideoCount();
        world.Say(M(m) + ".DestroyYRyxVideo(" + Label(video) + ")");
        world.Destroyed(video);
        if (!manager.DestroyYRyxVideo(video) || manager.GetYRyxVideoCount() != before - 1)
            world.Fail("DestroyYRyxVideo of a listed video did not take it off");
        break;
    }
    }
    return true;
}

inline bool OpRenameMedia(World& world, int m)
{
    // Collected by their common base, which is all SetName needs. The three kinds share one draw,
    // so a kind with more objects is renamed more often.
    std::vector<YRyxObject*> media;
    for (YRyxMaterial* material : world.Materials(m))
        media.push_back(material);
    for (YRyxTexture* texture : world.Textures(m))
        media.push_back(texture);
    for (YRyxVideo* video : world.Videos(m))
        media.push_back(video);
    YRyxObject* object = world.Pick(media);
    if (!object) return false;
    const char* name = MediaName(world);
    world.Say(Label(m, object) + "->SetName(\"" + name + "\")");
    object->SetName(name);
    return true;
}

// --- poses ---

inline bool OpPose(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxScene* scene = world.Pick(world.Scenes(m));
    YRyxPose* pose = world.Pick(world.Poses(m));
    switch (world.Below(6))
    {
    case 0:
    case 1:
    {
        const bool bind = world.Chance(60);
        const int before = manager.GetYRyxPoseCount();
        world.Say(M(m) + ".CreateYRyxPose(\"pose\", " + (bind ? "true" : "false") + "), entries of nodes, AddPose");
        YRyxPose* made = manager.CreateYRyxPose("pose", bind);
        if (manager.GetYRyxPoseCount() != before + 1) world.Fail("CreateYRyxPose did not add one pose");
        const std::vector<YRyxNode*> nodes = world.Nodes(m);
        // Up to three entries, their number drawn once at the start of the loop. An entry carries
        // the node's name, not its pointer, so a pose can name nodes that are renamed or destroyed
        // later. The same node may be drawn twice.
        for (int i = 0, n = int(world.Below(4)); i < n && !nodes.empty(); ++i)
            made->Add(world.Pick(nodes)->GetName(), YRyxMatrix(), world.Chance(30));
        // One pose in five stays out of the scenes, known to its manager only, and can be added by
        // the next case.
        if (scene && world.Chance(80)) scene->AddPose(made);
        break;
    }
    case 2:
        if (!pose || !scene) return false;
        world.Say(M(m) + " scene->AddPose / RemovePose(" + Label(pose) + ")");
        // Works as a switch: a pose the scene does not accept is taken off instead, so repeated
        // draws put it in and out.
        if (!scene->AddPose(pose)) scene->RemovePose(pose);
        break;
    case 3:
    {
        if (!pose) return false;
        const int before = manager.GetYRyxPoseCount();
        world.Say(M(m) + ".DestroyYRyxPose(" + Label(pose) + ")");
        world.Destroyed(pose);
        if (!manager.DestroyYRyxPose(pose) || manager.GetYRyxPoseCount() != before - 1)
            world.Fail("DestroyYRyxPose of a listed pose did not take it off");
        break;
    }
    case 4:
        if (!pose || pose->GetCount() == 0) return false;
        world.Say(Label(m, pose) + "->Remove(an entry)");
        pose->Remove(int(world.Below(size_t(pose->GetCount()))));
        break;
    default:
        if (!pose || pose->GetCount() == 0) return false;
        world.Say(Label(m, pose) + "->ReplaceNodeName(an entry, a node's name)");
        // The name comes from the pool and not from the nodes that exist, so an entry may end up
        // naming none, or the same one as its neighbour.
        pose->ReplaceNodeName(int(world.Below(size_t(pose->GetCount()))), NodeName(world));
        break;
    }
    return true;
}

// --- characters and control sets ---

inline bool OpCharacter(World& world, int m)
{
    YRyxScene* scene = world.Pick(world.Scenes(m));
    YRyxCharacter* character = world.Pick(world.Characters(m));
    YRyxNode* node = world.Pick(world.Nodes(m));
    switch (world.Below(9))
    {
    case 0:
    case 1:
    {
        if (!scene) return false;
        const int before = scene->GetCharacterCount();
        world.Say(M(m) + " scene->CreateCharacter(\"hero\")");
        const int index = scene->CreateCharacter("hero");
        // The answer of CreateCharacter is used as an index into the scene's list, so the test
        // also covers that the number leads to a character.
        if (scene->GetCharacterCount() != before + 1 || !scene->GetCharacter(index)) world.Fail("CreateCharacter did not add one character");
        break;
    }
    case 2:
    {
        if (!character || !node) return false;
        YRyxCharacterLink link;
        // In 15 of 100 draws the link is set with no node, which is a different path from giving
        // it another one.
        link.mNode = world.Chance(85) ? node : nullptr;
        // Twelve ids only, so that setting a link already set comes up often.
        const int id = int(world.Below(12));
        world.Say(Label(m, character) + "->SetCharacterLink(" + std::to_string(id) + ", " + Label(link.mNode) + ")");
        character->SetCharacterLink(id, link);
        break;
    }
    case 3:
    {
        if (!character || !node) return false;
        YRyxControlSetLink link;
        link.mNode = node;
        const int id = int(world.Below(12));
        world.Say(Label(m, character) + " control set: SetControlSetLink(" + std::to_string(id) + ", " + Label(node) + ")");
        character->GetControlSet().SetControlSetLink(id, link);
        break;
    }
    case 4:
    {
        if (!character || !node) return false;
        const int id = int(world.Below(6));
        if (world.Chance(50))
        {
            YRyxEffector effector;
            effector.mNode = node;
            world.Say(Label(m, character) + " control set: SetEffector(" + std::to_string(id) + ", " + Label(node) + ")");
            character->GetControlSet().SetEffector(id, effector);
        }
        else
        {
            world.Say(Label(m, character) + " control set: SetEffectorAux(" + std::to_string(id) + ", " + Label(node) + ", 1)");
            character->GetControlSet().SetEffectorAux(id, node, 1);
        }
        break;
    }
    case 5:
    {
        // May be the very character drawn above, as nothing keeps the two apart.
        YRyxCharacter* input = world.Pick(world.Characters(m));
        if (!character) return false;
        world.Say(Label(m, character) + "->SetInput(1, " + Label(input) + ")");
        character->SetInput(eCharacterInputCharacter, input);
        break;
    }
    case 6:
    {
        if (!scene || scene->GetCharacterCount() == 0) return false;
        const int index = int(world.Below(size_t(scene->GetCharacterCount())));
        // The pointer is read while the index still leads to it. Inputs, links on nodes and poses
        // may refer to this character, and Check tests the links on the nodes.
        world.Destroyed(scene->GetCharacter(index));
        const int before = scene->GetCharacterCount();
        world.Say(M(m) + " scene->DestroyCharacter(" + std::to_string(index) + ")");
        scene->DestroyCharacter(index);
        if (scene->GetCharacterCount() != before - 1) world.Fail("DestroyCharacter did not take one character off");
        break;
    }
    case 7:
    {
        if (!scene) return false;
        if (scene->GetControlSetPlugCount() > 0 && world.Chance(50))
        {
            world.Say(M(m) + " scene->DestroyControlSetPlug(0)");
            scene->DestroyControlSetPlug(0);
        }
        else
        {
            world.Say(M(m) + " scene->CreateControlSetPlug(\"rig\"), the control set of a character into it");
            const int index = scene->CreateControlSetPlug("rig");
            // Without a character the plug is made and left as it is.
            if (YRyxControlSetPlug* plug = scene->GetControlSetPlug(index); plug && character)
                character->GetControlSet().ToPlug(*plug);
        }
        break;
    }
    default:
    {
        if (!scene) return false;
        if (scene->GetCharacterPoseCount() > 0 && world.Chance(40))
        {
            const int index = int(world.Below(size_t(scene->GetCharacterPoseCount())));
            world.Say(M(m) + " scene->DestroyCharacterPose(" + std::to_string(index) + ")");
            scene->DestroyCharacterPose(index);
            break;
        }
        world.Say(M(m) + " scene->CreateCharacterPose(\"stance\"), a node's children and a character copied in");
        const int index = scene->CreateCharacterPose("stance");
        YRyxCharacterPose* pose = scene->GetCharacterPose(index);
        if (!pose) break;
        // Copying a node adds nodes to the manager, so it stops at 200 to keep the world small.
        // The copies go into the pose's own scene, under its root.
        if (node && node->GetSdkManager().GetYRyxNodeCount() < 200) pose->CopyNode(node, pose->GetRootNode());
        if (character) pose->CopyCharacter(character, pose->GetCharacter(), pose->GetRootNode());
        break;
    }
    }
    return true;
}

// --- deformers, links and shapes ---

inline bool OpDeformer(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxScene* scene = world.Pick(world.Scenes(m));
    YRyxDeformer* deformer = world.Pick(world.Deformers(m));
    switch (world.Below(6))
    {
    case 0:
    case 1:
    {
        // Both kinds are made under the same name "d", so only the kind tells them apart in the
        // transcript.
        const bool cluster = world.Chance(50);
        world.Say(M(m) + ".CreateYRyxDeformer(\"d\", \"" + (cluster ? "Cluster" : "Skin") + "\")" + (scene ? ", AddDeformer" : ""));
        YRyxDeformer* made = manager.CreateYRyxDeformer("d", cluster ? "Cluster" : "Skin");
        if (!made) break;
        // One in five is left out of the scene on purpose. No list of a scene would lead to it, so
        // it has to be kept for later steps to find.
        if (scene && world.Chance(80))
            scene->AddDeformer(made);
        else
            world.KeepLoose(m, made);
        break;
    }
    case 2:
        if (!deformer || !scene) return false;
        world.Say(M(m) + " scene->RemoveDeformer(" + Label(deformer) + ")");
        // The scene is drawn apart from the deformer and may not hold it. It is kept as loose
        // either way, since Deformers removes duplicates.
        scene->RemoveDeformer(deformer);
        world.KeepLoose(m, deformer);
        break;
    case 3:
        if (!deformer) return false;
        world.Say(M(m) + ".DestroyYRyxDeformer(" + Label(deformer) + ")");
        world.Destroyed(deformer);
        if (!manager.DestroyYRyxDeformer(deformer)) world.Fail("DestroyYRyxDeformer of a deformer the manager made answered false");
        break;
    case 4:
        if (!scene) return false;
        world.Say(M(m) + " scene->BuildYRyxDeformerFromYRyxLink()");
        // Builds deformers out of what OpLink left on the geometries, and the next case goes the
        // other way, so both forms of the same skinning can exist at once.
        scene->BuildYRyxDeformerFromYRyxLink();
        break;
    default:
        if (!scene) return false;
        if (world.Chance(50))
        {
            world.Say(M(m) + " scene->BuildYRyxLinkFromYRyxDeformer()");
            scene->BuildYRyxLinkFromYRyxDeformer();
        }
        else
        {
            world.Say(M(m) + " scene->RemoveYRyxDeformers()");
            // The pointers are gathered first, because the list they are read from is emptied by
            // the call.
            for (int i = 0; i < scene->GetDeformerCount(); ++i)
                world.Destroyed(scene->GetDeformer(i));
            scene->RemoveYRyxDeformers();
        }
        break;
    }
    return true;
}

inline bool OpLink(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxGeometry* geometry = world.Pick(world.Geometries(m));
    switch (world.Below(5))
    {
    case 0:
    case 1:
    {
        if (!geometry) return false;
        YRyxNode* linked = world.Pick(world.Nodes(m));
        const int before = manager.GetYRyxLinkCount();
        world.Say(M(m) + ".CreateYRyxLink(), SetLink(" + Label(linked) + "), weights, AddLink on the geometry of " +
                  Label(geometry->GetNode()));
        YRyxLink* link = manager.CreateYRyxLink();
        if (manager.GetYRyxLinkCount() != before + 1) world.Fail("CreateYRyxLink did not add one link");
        if (!link) break;
        // A geometry is only found through a node, so there is at least one node to link, possibly
        // the geometry's own.
        link->SetLink(linked);
        if (world.Chance(40)) link->SetAssociateModel(world.Pick(world.Nodes(m)));
        const int points = geometry->GetControlPointsCount();
        // The first four points, or fewer if there are fewer, with weights 0.25, 0.5, 0.75 and 1.
        for (int i = 0; i < points && i < 4; ++i)
            link->AddControlPointIndex(i, 0.25 * double(i + 1));
        geometry->AddLink(link);
        break;
    }
    case 2:
    {
        if (!geometry || geometry->GetLinkCount() == 0) return false;
        const int index = int(world.Below(size_t(geometry->GetLinkCount())));
        world.Say(Label(m, geometry->GetNode()) + " geometry->RemoveLink(" + std::to_string(index) + "), destroyed");
        // Taking a link off the geometry does not destroy it: the manager still lists it, so it is
        // destroyed as a second step.
        YRyxLink* link = geometry->RemoveLink(index);
        world.Destroyed(link);
        if (link && !manager.DestroyYRyxLink(link)) world.Fail("DestroyYRyxLink of a listed link answered false");
        break;
    }
    case 3:
    {
        // Drawn from the manager's list, so a geometry usually still holds it. The destroy has to
        // take it off there as well, which Check looks for.
        YRyxLink* link = world.Pick(world.Links(m));
        if (!link) return false;
        const int before = manager.GetYRyxLinkCount();
        world.Say(M(m) + ".DestroyYRyxLink(a link of " + Label(link->GetLink()) + ")");
        world.Destroyed(link);
        if (!manager.DestroyYRyxLink(link) || manager.GetYRyxLinkCount() != before - 1)
            world.Fail("DestroyYRyxLink of a listed link did not take it off");
        break;
    }
    default:
    {
        if (!geometry) return false;
        if (geometry->GetShapeCount() > 0 && world.Chance(50))
        {
            // The shape is destroyed while the geometry still holds it, and Check then fails if it
            // is still among that geometry's shapes.
            YRyxShape* shape = geometry->GetShape(int(world.Below(size_t(geometry->GetShapeCount()))));
            world.Say(M(m) + ".DestroyYRyxShape(a shape of " + Label(geometry->GetNode()) + ")");
            world.Destroyed(shape);
            if (!manager.DestroyYRyxShape(shape)) world.Fail("DestroyYRyxShape of a geometry's shape answered false");
            break;
        }
        world.Say(M(m) + ".CreateYRyxShape(), AddShape on the geometry of " + Label(geometry->GetNode()));
        YRyxShape* shape = manager.CreateYRyxShape();
        // Given as many control points as the geometry has, since a shape stands for other
        // positions of the same points.
        shape->InitControlPoints(geometry->GetControlPointsCount());
        geometry->AddShape(shape, "smile");
        break;
    }
    }
    return true;
}

// --- user properties ---

inline bool OpUserProperty(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxTakeNodeContainer* object = world.Pick(world.Animatables(m));
    std::vector<YRyxUserProperty*>& loose = world.LooseProperties(m);
    switch (world.Below(6))
    {
    case 0:
    case 1:
    {
        static const char* const types[] = {"Bool", "Real", "Color", "Integer", "Vector", "Unidentified"};
        // "Gain" appears twice, so half of the properties made have that name. That gives Check
        // objects with several of one name, where the search has to answer the first.
        static const char* const names[] = {"Gain", "Tint", "Flag", "Gain"};
        const char* type = types[world.Below(6)];
        const char* name = names[world.Below(4)];
        world.Say(M(m) + ".CreateYRyxUserProperty(\"" + name + "\", \"" + type + "\", \"\")" +
                  (object ? ", animatable, AddProperty on " + Label(object) : std::string()));
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(name, type, "");
        // Types that cannot be made are allowed to answer null, and the operation ends there.
        if (!property) break;
        property->ModifyFlag(YRyxUserProperty::eUser | (world.Chance(60) ? YRyxUserProperty::eAnimatable : 0), true);
        // What is attached belongs to the object's list; what is not has to go on the loose list,
        // or nothing would lead to it again.
        if (object && world.Chance(85))
            object->AddProperty(property);
        else
            loose.push_back(property);
        break;
    }
    case 2:
    {
        if (!object || object->GetPropertyCount() == 0) return false;
        YRyxUserProperty* property = object->GetProperty(int(world.Below(size_t(object->GetPropertyCount()))));
        world.Say(Label(m, object) + "->RemoveProperty(\"" + property->GetName().ToChars() + "\")");
        const int before = object->GetPropertyCount();
        object->RemoveProperty(property);
        if (object->GetPropertyCount() != before - 1) world.Fail("RemoveProperty did not take one property off");
        // A property taken off an object still exists, so it moves to the loose list to be
        // attached again or destroyed.
        loose.push_back(property);
        break;
    }
    case 3:
    {
        // One of an object's (made by the user or published) or a loose one.
        YRyxUserProperty* property = nullptr;
        std::string from;
        // If there are loose ones, 30 of 100 draws take one of them; otherwise one still on an
        // object is destroyed, which also tests that the object lets go of it.
        if (!loose.empty() && world.Chance(30))
        {
            const size_t at = world.Below(loose.size());
            property = loose[at];
            loose.erase(loose.begin() + long(at));
            from = "a loose one";
        }
        else if (object && object->GetPropertyCount() > 0)
        {
            property = object->GetProperty(int(world.Below(size_t(object->GetPropertyCount()))));
            from = "\"" + std::string(property->GetName().ToChars()) + "\" of " + Label(object);
            // Makes sure that no copy of the pointer is left among the loose ones, where a later
            // step would use it after the destroy.
            std::erase(loose, property);
        }
        if (!property) return false;
        world.Say(M(m) + ".DestroyYRyxUserProperty(" + from + ")");
        world.Destroyed(property);
        if (!manager.DestroyYRyxUserProperty(property)) world.Fail("DestroyYRyxUserProperty of a listed property answered false");
        break;
    }
    case 4:
    {
        if (!object || object->GetPropertyCount() == 0) return false;
        YRyxUserProperty* property = object->GetProperty(int(world.Below(size_t(object->GetPropertyCount()))));
        world.Say(Label(m, object) + " property \"" + property->GetName().ToChars() + "\"->SetDefaultValue(...)");
        property->SetDefaultValue(double(world.Below(10)));
        break;
    }
    default:
    {
        if (loose.empty() || !object) return false;
        const size_t at = world.Below(loose.size());
        YRyxUserProperty* property = loose[at];
        // Taken off the loose list before it is attached, so a property is either loose or on an
        // object. Other cases rely on that when they destroy one.
        loose.erase(loose.begin() + long(at));
        world.Say(Label(m, object) + "->AddProperty(a loose property)");
        object->AddProperty(property);
        break;
    }
    }
    return true;
}

// --- scene information and thumbnails ---

inline bool OpSceneInfo(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxScene* scene = world.Pick(world.Scenes(m));
    if (!scene) return false;
    switch (world.Below(5))
    {
    case 0:
    case 1:
    {
        // A scene that has information gets a new one in only 30 of 100 draws, so the information
        // lives long enough for the cases that use it.
        if (scene->GetSceneInfo() && world.Chance(70)) return false;
        world.Say(M(m) + ".CreateYRyxSceneInfo(), a title" + std::string(world.Chance(50) ? ", a thumbnail" : "") + ", SetSceneInfo");
        YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
        info->mTitle = "title";
        if (world.Chance(50))
        {
            YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
            thumbnail->SetSize(YRyxThumbnail::e64x64);
            // The buffer takes its length from the thumbnail, so the size has to be set before.
            // The pixels are a local array, gone at the end of this block.
            std::vector<unsigned char> pixels(thumbnail->GetSizeInBytes(), 0x40);
            thumbnail->SetThumbnailImage(pixels.data());
            info->SetSceneThumbnail(thumbnail);
        }
        // The information replaced stays the manager's.
        scene->SetSceneInfo(info);
        break;
    }
    case 2:
    {
        YRyxSceneInfo* info = scene->GetSceneInfo();
        if (!info) return false;
        world.Say(M(m) + ".DestroyYRyxSceneInfo(the scene's)");
        world.Destroyed(info);
        if (!manager.DestroyYRyxSceneInfo(info)) world.Fail("DestroyYRyxSceneInfo of a scene's information answered false");
        // Destroying the information has to clear it from the scene, which still pointed to it
        // when the call was made.
        if (scene->GetSceneInfo()) world.Fail("the scene kept its information destroyed");
        break;
    }
    case 3:
    {
        YRyxSceneInfo* info = scene->GetSceneInfo();
        YRyxThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
        if (!thumbnail) return false;
        world.Say(M(m) + ".DestroyYRyxThumbnail(the scene information's)");
        world.Destroyed(thumbnail);
        if (!manager.DestroyYRyxThumbnail(thumbnail)) world.Fail("DestroyYRyxThumbnail of a listed thumbnail answered false");
        if (info->GetSceneThumbnail()) world.Fail("the scene information kept its thumbnail destroyed");
        break;
    }
    default:
    {
        // A take's description showing the scene's thumbnail.
        YRyxSceneInfo* info = scene->GetSceneInfo();
        if (!info || !info->GetSceneThumbnail() || scene->GetTakeInfoCount() == 0) return false;
        world.Say(M(m) + " scene take info 0 ->SetTakeThumbnail(the scene's thumbnail)");
        // From here on the same thumbnail is shown by the scene information and by a take, so
        // destroying it has two holders to clear.
        scene->GetTakeInfo(0)->SetTakeThumbnail(info->GetSceneThumbnail());
        break;
    }
    }
    return true;
}

// --- the camera switcher and the producer cameras ---

inline bool OpCameras(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxScene* scene = world.Pick(world.Scenes(m));
    if (!scene) return false;
    YRyxGlobalCameraSettings* cameras = scene->GetGlobalCameraSettings();
    const auto which = YRyxGlobalCameraSettings::EProducer(world.Below(YRyxGlobalCameraSettings::eProducerCount));
    // Null when an earlier step destroyed the producer's node; the cases that need it then give
    // way to another operation.
    YRyxNode* producer = cameras->GetCameraProducerNode(which);
    YRyxNode* node = world.Pick(world.Nodes(m));
    switch (world.Below(9))
    {
    case 0:
    {
        YRyxNode* replacement = world.Chance(30) ? nullptr : node;
        // Made after the draw above and overriding it. In 100 draws about 30 are a new switcher,
        // 21 are null and 49 are a node as it was drawn, whether it carries a switcher or not.
        if (world.Chance(30))
        {
            replacement = manager.CreateYRyxNode("Camera Switcher");
            replacement->SetNodeAttribute(manager.CreateYRyxCameraSwitcher());
        }
        world.Say(M(m) + " scene->ReplaceCameraSwitcher(" + Label(replacement) + ")");
        // The switcher in place is read first, because the call destroys it with its subtree.
        // Those nodes are noted while they can still be walked. Giving the switcher already in
        // place destroys nothing.
        YRyxNode* current = scene->GetCameraSwitcher();
        // A replacement below the switcher it replaces goes with it.
        const bool goesWith = current && current != replacement && IsUnder(replacement, current);
        if (current && current != replacement)
            for (YRyxNode* going : Subtree(current))
                world.Destroyed(going);
        scene->ReplaceCameraSwitcher(replacement);
        // If the replacement was below the old switcher it is destroyed along with it, and the
        // scene is left with none; otherwise the scene must show exactly the node given.
        if (scene->GetCameraSwitcher() != (goesWith ? nullptr : replacement))
            world.Fail("ReplaceCameraSwitcher left another switcher than the node given");
        break;
    }
    case 1:
    {
        YRyxNode* switcher = scene->GetCameraSwitcher();
        YRyxCameraSwitcher* attribute = switcher ? switcher->GetCameraSwitcher() : nullptr;
        if (!attribute) return false;
        world.Say(M(m) + " switcher: AddCameraName(" + Label(node) + "), SetDefaultCameraIndex");
        attribute->AddCameraName(node ? node->GetName() : "none");
        // The count itself is included, so the index may be one past the last name.
        attribute->SetDefaultCameraIndex(int(world.Below(size_t(attribute->GetCameraNameCount()) + 1)));
        break;
    }
    case 2:
    {
        if (!producer) return false;
        const bool recursive = world.Chance(50);
        world.Say(M(m) + ".DestroyYRyxNode(producer " + std::to_string(which) + ", " + (recursive ? "true" : "false") + ")");
        // The same notes as in OpDestroyNode: the attributes go only with a recursive destroy. The
        // settings must then not lead to the node any more, which Check tests.
        for (YRyxNode* going : recursive ? Subtree(producer) : std::vector<YRyxNode*>{producer})
        {
            world.Destroyed(going);
            if (recursive) world.Destroyed(going->GetNodeAttribute());
        }
        manager.DestroyYRyxNode(producer, recursive);
        break;
    }
    case 3:
        if (!producer || !node) return false;
        // The producer is used as child and as parent, so producers end up inside the scene's tree
        // and with children of their own.
        if (world.Chance(50))
            AddChildChecked(world, m, node, producer);
        else
            AddChildChecked(world, m, producer, node);
        break;
    case 4:
    {
        YRyxCamera* camera = cameras->GetCameraProducer(which);
        if (!camera || !node) return false;
        world.Say(Label(m, node) + "->SetNodeAttribute(producer camera " + std::to_string(which) + ")");
        // The camera moves off its producer node, and whatever the other node carried is handed
        // back and destroyed.
        DestroyHanded(world, m, node->SetNodeAttribute(camera));
        break;
    }
    case 5:
    {
        YRyxCamera* camera = cameras->GetCameraProducer(which);
        if (!camera) return false;
        world.Say(M(m) + ".DestroyYRyxNodeAttribute(producer camera " + std::to_string(which) + ")");
        world.Destroyed(camera);
        manager.DestroyYRyxNodeAttribute(camera);
        break;
    }
    case 6:
    {
        YRyxCamera* camera = node ? node->GetCamera() : nullptr;
        if (!camera) return false;
        world.Say(M(m) + " cameras->CopyProducerCamera(\"Producer Left\", the camera of " + Label(node) + ")");
        cameras->CopyProducerCamera("Producer Left", camera);
        break;
    }
    case 7:
        world.Say(M(m) + " cameras->RestoreDefaultSettings()");
        cameras->RestoreDefaultSettings();
        break;
    default:
        world.Say(M(m) + " cameras->SetDefaultCamera(" + Label(node) + ")");
        // The name is given without its namespace prefix, and any node will do, camera or not. In
        // a manager without nodes a fixed producer name is used.
        cameras->SetDefaultCamera(node ? node->GetNameWithoutNameSpacePrefix().ToChars() : "Producer Top");
        break;
    }
    return true;
}

// --- exports and imports ---

// A refusal says why: not empty, not the table's bare "Unidentified error".
inline bool ClearReason(const std::string& text)
{
    // The end of the text is compared, so a message with something in front, such as "file:
    // Unidentified error", is refused like the bare one. Empty text and "not read" are refused
    // too, while "Object not found" counts as a reason.
    const std::string vague = "Unidentified error";
    return !text.empty() && text != "not read" &&
           !(text.size() >= vague.size() && text.compare(text.size() - vague.size(), vague.size(), vague) == 0);
}

inline std::string ExportName(int row)
{
    return std::string(YRyxExporter::GetFileFormatDescription(row));
}

inline bool OpExport(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxScene* scene = world.Pick(world.Scenes(m));
    if (!scene) return false;
    const int row = int(world.Below(YRyxExporter::eFileFormatCount));
    // Named after the step, so the files of one run do not overwrite each other and stay available
    // for later imports.
    const std::string stem = world.Folder() + "/x" + std::to_string(world.Step());
    const std::string path = stem + "." + YRyxExporter::GetFileFormatExtension(row);
    world.Say(M(m) + " export of a scene through row " + std::to_string(row) + " (" + ExportName(row) + ")");
    YStreamOptions* options = ryxsweep::RowOptions(manager, *scene, row, stem + "_options.asf");
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(row);
    const bool written = exporter->Export(*scene, options);
    // Copied into a string before the exporter is destroyed, since the text is the exporter's.
    const std::string refusal = written ? "" : exporter->GetLastErrorString();
    manager.DestroyYRyxExporter(exporter);
    // A row may need no options, in which case there is nothing to destroy. They must last until
    // the export is over.
    if (options) options->Destroy(0);
    if (!written && !ClearReason(refusal))
        world.Fail("row " + std::to_string(row) + " (" + ExportName(row) + ") refused without a reason: \"" + refusal + "\"");
    // A refusal with a reason is a fair answer, as a scene may hold things a format cannot take,
    // and the step ends there.
    if (!written) return true;
    // Negative for a format that has no reader, so there is nothing to read back and the file is
    // not kept.
    const int importerRow = ryxsweep::ImporterRowOf(row);
    if (importerRow < 0) return true;
    Written file{path, importerRow, ""};
    // The motion file is read onto a skeleton, so one is written from the same scene and its path
    // kept with the file; OpImport needs both again.
    if (importerRow == YRyxImporter::eAcclaimAmc)
    {
        file.skeleton = stem + "_skeleton.asf";
        ryxsweep::WriteAsfSkeleton(manager, *scene, file.skeleton);
    }
    // Read back into a fresh scene of the other manager.
    YRyxSdkManager& other = world.Manager(1 - m);
    // Using the other manager means the reader finds none of the objects that were exported, and
    // must build them from the file alone.
    YRyxScene* fresh = other.CreateYRyxScene();
    const std::string refused = ryxsweep::ImportRow(other, importerRow, path, file.skeleton, *fresh);
    // The scene served only for this reading, so it is destroyed with its nodes before the result
    // is looked at.
    other.DestroyYRyxScene(fresh, true);
    if (!refused.empty())
        world.Fail("row " + std::to_string(row) + " (" + ExportName(row) + ") wrote a file its reader refuses: " + refused);
    else
        world.WrittenFiles().push_back(file);
    return true;
}

// Unlike the reading back in OpExport, the file goes into a scene that already has content,
// perhaps with the same names. The file stays in the list and can be imported many times.
inline bool OpImport(World& world, int m)
{
    const std::vector<Written>& files = world.WrittenFiles();
    if (files.empty()) return false;
    const Written file = files[world.Below(files.size())];
    YRyxScene* scene = world.Pick(world.Scenes(m));
    if (!scene) return false;
    world.Say(M(m) + " import of " + std::filesystem::path(file.path).filename().string() + " through importer row " +
              std::to_string(file.importerRow) + " into a live scene");
    // Read before the import, which could change it. A scene without a root has nowhere to hang
    // nodes, so the reader has to refuse it.
    const bool rootless = scene->GetRootNode() == nullptr;
    const std::string refusal = ryxsweep::ImportRow(world.Manager(m), file.importerRow, file.path, file.skeleton, *scene);
    if (rootless && refusal.empty()) world.Fail("a read into a scene without root node answered true");
    if (!refusal.empty() && !ClearReason(refusal)) world.Fail("a read refused without a reason: \"" + refusal + "\"");
    return true;
}

// --- managers and scenes ---

inline bool OpScenes(World& world, int m)
{
    YRyxSdkManager& manager = world.Manager(m);
    YRyxScene* scene = world.Pick(world.Scenes(m));
    // Twelve equal draws: three for a new scene, two for a destroy, three for a clear, and one
    // each for the refusals, clearing the manager, replacing it, and the generic nodes.
    switch (world.Below(12))
    {
    case 0:
    case 1:
    case 2:
    {
        // A manager with more than four scenes gets no further one here, so this case brings it to
        // five at the most.
        if (manager.GetYRyxSceneCount() > 4) return false;
        const int before = manager.GetYRyxSceneCount();
        world.Say(M(m) + ".CreateYRyxScene()");
        manager.CreateYRyxScene();
        if (manager.GetYRyxSceneCount() != before + 1) world.Fail("CreateYRyxScene did not add one scene");
        break;
    }
    case 3:
    case 4:
    {
        if (!scene) return false;
        const bool recursive = world.Chance(70);
        world.Say(M(m) + ".DestroyYRyxScene(a scene, " + (recursive ? "true" : "false") + ")");
        world.Destroyed(scene);
        if (recursive && scene->GetRootNode())
            for (YRyxNode* going : Subtree(scene->GetRootNode()))
                world.Destroyed(going);
        // The scene's character poses take their own scenes with them.
        int going = 0;
        // Counts the scene itself and, through its character poses, the scenes within it, however
        // deeply they are nested. A scene with two poses, one of whose scenes has a pose of its
        // own, makes four. It has to be counted before the destroy, while the poses can be asked.
        for (std::vector<YRyxScene*> pending{scene}; !pending.empty(); ++going)
        {
            YRyxScene* next = pending.back();
            pending.pop_back();
            for (int i = 0; i < next->GetCharacterPoseCount(); ++i)
                if (YRyxCharacterPose* pose = next->GetCharacterPose(i); pose && pose->GetScene()) pending.push_back(pose->GetScene());
        }
        const int before = manager.GetYRyxSceneCount();
        manager.DestroyYRyxScene(scene, recursive);
        if (manager.GetYRyxSceneCount() != before - going)
            world.Fail("DestroyYRyxScene took " + std::to_string(before - manager.GetYRyxSceneCount()) + " scenes off, not " + std::to_string(going));
        break;
    }
    case 5:
    case 6:
    case 7:
        if (!scene) return false;
        world.Say(M(m) + " scene->Clear()");
        scene->Clear();
        break;
    case 8:
    {
        // Every destroy given null, or an object of the other manager: "Object not found".
        YRyxSdkManager& other = world.Manager(1 - m);
        // Null when the other manager has none of the kind. The tests with && below then answer
        // false without making a call.
        YRyxNode* foreign = world.Pick(world.Nodes(1 - m));
        YRyxMaterial* material = world.Pick(world.Materials(1 - m));
        YRyxScene* foreignScene = world.Pick(world.Scenes(1 - m));
        world.Say(M(m) + ": every destroy given null and objects of the other manager");
        // Counted before, so that a wrong manager that answers false but still removes something
        // is found out.
        const int nodes = other.GetYRyxNodeCount(), materials = other.GetYRyxMaterialCount(), scenes = other.GetYRyxSceneCount();
        // The entries of a braced list are evaluated from left to right, so the destroys are made
        // in the order written. Each has to answer false, and the last one made leaves the error
        // that is tested below.
        const bool answers[] = {
            manager.DestroyYRyxNode(nullptr, true), manager.DestroyYRyxNodeAttribute(nullptr),
            manager.DestroyYRyxUserProperty(nullptr), manager.DestroyYRyxShape(nullptr),
            manager.DestroyYRyxLink(nullptr), manager.DestroyYRyxMaterial(nullptr),
            manager.DestroyYRyxTexture(nullptr), manager.DestroyYRyxVideo(nullptr),
            manager.DestroyYRyxDeformer(nullptr), manager.DestroyYRyxPose(nullptr),
            manager.DestroyYRyxGenericNode(nullptr), manager.DestroyYRyxScene(nullptr, true),
            manager.DestroyYRyxThumbnail(nullptr), manager.DestroyYRyxSceneInfo(nullptr),
            foreign && manager.DestroyYRyxNode(foreign, true),
            foreign && foreign->GetNodeAttribute() && manager.DestroyYRyxNodeAttribute(foreign->GetNodeAttribute()),
            material && manager.DestroyYRyxMaterial(material),
            foreignScene && manager.DestroyYRyxScene(foreignScene, true)};
        for (bool answer : answers)
            if (answer) world.Fail("a destroy given null or another manager's object answered true");
        if (manager.GetLastErrorID() != YRyxSdkManager::eObjectNotFound) world.Fail("the refused destroy left no \"Object not found\"");
        if (other.GetYRyxNodeCount() != nodes || other.GetYRyxMaterialCount() != materials || other.GetYRyxSceneCount() != scenes)
            world.Fail("a destroy through the wrong manager took an object off its own manager");
        break;
    }
    case 9:
        // Clearing a manager throws away what the steps built up, so only a quarter of these draws
        // go through.
        if (!world.Chance(25)) return false;
        world.Say(M(m) + ".Clear()");
        // Has to come before Clear, which takes away the objects the loose lists point to.
        world.ForgetLoose(m);
        manager.Clear();
        if (manager.GetYRyxNodeCount() != 0 || manager.GetYRyxSceneCount() != 0) world.Fail("Clear left objects listed");
        // The clear removed the scenes too, and one is made so that later steps still have a scene
        // to work on.
        manager.CreateYRyxScene();
        break;
    case 10:
        if (!world.Chance(25)) return false;
        world.Say("manager " + M(m) + " deleted, a new one made");
        world.ReplaceManager(m);
        // Asked for again on purpose: the reference taken at the top of the function belongs to
        // the manager just deleted.
        world.Manager(m).CreateYRyxScene();
        break;
    default:
    {
        // Generic nodes: made into a scene, moved out, destroyed.
        YRyxGenericNode* generic = world.Pick(world.GenericNodes(m));
        if (!scene) return false;
        if (generic && world.Chance(50))
        {
            if (world.Chance(50))
            {
                world.Say(M(m) + ".DestroyYRyxGenericNode(" + Label(generic) + ")");
                world.Destroyed(generic);
                if (!manager.DestroyYRyxGenericNode(generic)) world.Fail("DestroyYRyxGenericNode of one the manager made answered false");
            }
            else
            {
                world.Say(M(m) + " scene->RemoveGenericNode(" + Label(generic) + ")");
                scene->RemoveGenericNode(generic);
                // Kept as loose, since the scene that was asked no longer leads to it.
                world.KeepLoose(m, generic);
            }
            break;
        }
        world.Say(M(m) + ".CreateYRyxGenericNode(\"g\"), AddGenericNode");
        YRyxGenericNode* made = manager.CreateYRyxGenericNode("g");
        if (!made) break;
        scene->AddGenericNode(made);
        break;
    }
    }
    return true;
}

// The place in this table matters twice: RunStep goes through it in order to turn a draw into an
// operation, and the call counts are kept by position. Adding, moving or reweighting an entry
// therefore changes what known seeds replay. The table is built once and stays where it is.
inline const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {"create node", eHierarchy, 4, OpCreateNode},
        {"add child", eHierarchy, 3, OpAddChild},
        {"remove child", eHierarchy, 2, OpRemoveChild},
        {"destroy node", eHierarchy, 2, OpDestroyNode},
        {"rename node", eHierarchy, 1, OpRenameNode},
        {"target", eHierarchy, 1, OpTarget},
        {"transform", eHierarchy, 1, OpTransform},
        {"set attribute", eAttributes, 3, OpSetAttribute},
        {"move attribute", eAttributes, 1, OpMoveAttribute},
        {"detach attribute", eAttributes, 1, OpDetachAttribute},
        {"layers", eLayers, 3, OpLayer},
        {"keys", eCurves, 3, OpKeys},
        {"scene takes", eTakes, 2, OpSceneTake},
        {"object takes", eTakes, 1, OpObjectTake},
        {"create media", eMedia, 2, OpCreateMedia},
        {"destroy media", eMedia, 1, OpDestroyMedia},
        {"rename media", eMedia, 1, OpRenameMedia},
        {"poses", ePoses, 2, OpPose},
        {"characters", eCharacters, 3, OpCharacter},
        {"deformers", eDeformers, 2, OpDeformer},
        {"links and shapes", eDeformers, 2, OpLink},
        {"user properties", eUserProperties, 3, OpUserProperty},
        {"scene information", eSceneInfo, 2, OpSceneInfo},
        {"cameras", eCameras, 3, OpCameras},
        {"export", eExports, 1, OpExport},
        {"import", eImports, 1, OpImport},
        {"scenes", eManagers, 2, OpScenes},
    };
    return operations;
}

// A seed's run: "" when every step held, else "step N: <operation>: <what broke>".
inline std::string RunSeed(const std::string& folder, const std::string& texture, uint64_t seed, Family favoured,
                           const std::vector<int>& steps, std::vector<std::string>* transcript = nullptr,
                           std::vector<uint64_t>* calls = nullptr)
{
    // The folder is removed with its content at the end, so it must belong to this run alone.
    std::filesystem::create_directories(folder);
    std::string failure;
    // On the heap, so that a broken world can be let go without being destroyed.
    auto world = std::make_unique<World>(folder, texture);
    // Without a transcript to fill, the steps print nothing either.
    world->Transcribe(transcript != nullptr);
    // Any selection of steps will do, since each seeds its own generator; a step still acts on
    // what the steps kept before it left behind. The run ends at the first breach.
    for (int step : steps)
    {
        const std::string broken = world->RunStep(seed, step, favoured, Operations());
        if (!broken.empty())
        {
            failure = "step " + std::to_string(step) + ": " + broken;
            std::fprintf(stderr, "api sweep, seed %llu: %s\n", static_cast<unsigned long long>(seed), failure.c_str());
            break;
        }
    }
    // Copied out before the world goes, for passing and failing runs alike.
    if (transcript) *transcript = world->Transcript();
    if (calls) *calls = world->Calls();
    // A world that broke is left as it is: taking it apart would read what broke and crash, and
    // the run would say that instead of the breach (the run's process ends soon after).
    if (!failure.empty())
        static_cast<void>(world.release());
    // Does nothing for a broken world, which was released above. Otherwise the managers are
    // destroyed here, before the folder with their files is removed.
    world.reset();
    // With an error code the removal does not throw for file system errors, so a file that cannot
    // be deleted neither ends the process nor changes the result of the run.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return failure;
}

} // namespace apisweep

// YRyxWriterRyx6: the sections of a version 6 document: "Definitions" (object counts by type),
// "Objects" (one block per object), "Relations" (the objects again, without content) and
// "Connections" (object-to-object and object-to-property links from a walk of the connection
// graph), with the node's "Model" object and the generic nodes.
#include <unordered_set>
#include <vector>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yprogress.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
constexpr const char* kDashes = "------------------------------------------------------------------";

// The object whose property handler the plug is, or null.
YRyxObject* ObjectOfHandler(YPlug* plug)
{
    // The run-time type test has to come before the cast, because a plug can also be a property,
    // as WriteFieldConnection shows. Null goes in and comes out as null, so callers pass a source
    // or an owner unchecked and test only the result.
    return plug != nullptr && plug->Is(YRyxPropertyHandler::ClassId)
               ? static_cast<YRyxPropertyHandler*>(plug)->GetYRyxObject()
               : nullptr;
}

// Decides by name space alone: true for the node name space and for objects whose name space is
// eNoPrefix. WriteConnectionsFrom uses it to stop its walk at such a source when it comes from
// another eNoPrefix object.
bool IsNodeDeformerOrGeneric(const YRyxObject& object)
{
    return object.GetNameSpace() == YRyxObject::eNode || object.GetNameSpace() == YRyxObject::eNoPrefix;
}
} // namespace

// Runs before the other steps because they count and list what it makes: the totals in
// "Definitions" already include the added clips and deformers. RestoreScene is its counterpart,
// and anything new that is made here for the write needs a matching removal there.
void YRyxWriterRyx6::PrepareScene(YRyxScene& scene)
{
    scene.ConnectMaterials();
    scene.ConnectTextures();
    // The clips made for textures and gobos that play a file are the write's own: they go again
    // after it, and the next write makes the same ones. What was there before is noted first, so
    // that a write stopped half-way (no memory) still takes away what it made.
    m_videosBefore.clear();
    m_deformersBefore.clear();
    // Stays false until both sets below are complete. If the write stops while they are being
    // filled, RestoreScene must not compare against them, or it would take the scene's own clips
    // and deformers for made ones and destroy them.
    m_noted = false;
    // Set before the names are kept and the sets are filled, since RestoreScene returns at once
    // for a scene that is not noted here. A stop at any later point therefore still reaches the
    // clean-up.
    m_prepared = &scene;
    // Paired with PutBackMediaNames in RestoreScene.
    KeepMediaNames(scene);
    // Clips are noted from the manager's list and deformers from the entity's. RestoreScene has to
    // search the same two lists, because a clip or deformer counts as made by the write when it is
    // in the list but not in the set.
    for (int i = 0; i < m_manager.GetYRyxVideoCount(); ++i)
        m_videosBefore.insert(m_manager.GetYRyxVideo(i));
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; entity != nullptr && i < entity->GetDeformerCount(); ++i)
        m_deformersBefore.insert(entity->GetDeformer(i));
    m_noted = true;
    scene.ConnectVideos();
    // Compares the list with the set noted before ConnectVideos. With clips A and B noted and A, B
    // and C listed now, only C is recorded as made.
    for (int i = 0; i < m_manager.GetYRyxVideoCount(); ++i)
        if (YRyxVideo* video = m_manager.GetYRyxVideo(i); video != nullptr && m_videosBefore.count(video) == 0)
        {
            // The hold is taken before the pointer is listed, so no pointer in m_madeVideos is
            // without one. Should the second line run out of memory, the clip is missing from the
            // list but RestoreScene still finds it through m_videosBefore.
            m_madeVideoHolds.emplace_back(video);
            m_madeVideos.push_back(video);
        }
    // The deformers must be noted before this call, as the loop after it tells the new ones from
    // the scene's own only by their absence from m_deformersBefore.
    scene.BuildYRyxDeformerFromYRyxLink();
    for (int i = 0; entity != nullptr && i < entity->GetDeformerCount(); ++i)
        if (YRyxDeformer* deformer = entity->GetDeformer(i); deformer != nullptr && m_deformersBefore.count(deformer) == 0)
        {
            m_madeDeformerHolds.emplace_back(deformer);
            m_madeDeformers.push_back(deformer);
        }
}

// Works in two passes for each kind: first the objects recorded as made, then whatever is listed
// now but was not there before. The second pass matters when PrepareScene stopped between making
// objects and recording them; after a complete one it normally finds nothing of the write's own.
void YRyxWriterRyx6::RestoreScene(YRyxScene& scene)
{
    // Makes a second call harmless. WriteDocument restores on its normal way out and AfterWrite
    // calls this again, by which time m_prepared is null. It also ignores a scene other than the
    // one prepared.
    if (m_prepared != &scene) return;
    for (YRyxDeformer* deformer : m_madeDeformers)
        scene.RemoveAndDestroyDeformer(deformer);
    // Those made before the write stopped half-way, which it had not noted yet.
    if (YRyxEntity* entity = m_noted ? scene.GetEntity() : nullptr)
        for (int i = entity->GetDeformerCount() - 1; i >= 0; --i)
            if (YRyxDeformer* deformer = entity->GetDeformer(i); deformer != nullptr && m_deformersBefore.count(deformer) == 0)
                scene.RemoveAndDestroyDeformer(deformer);
    // The pointers are dropped first and their holds next, both after the destroy calls above,
    // which may be given a deformer that is already destroyed and is kept in memory only by its
    // hold.
    m_madeDeformers.clear();
    m_madeDeformerHolds.clear();
    // One a call-out destroyed already is no longer listed, and stays in memory while held.
    for (YRyxVideo* video : m_madeVideos)
        m_manager.DestroyYRyxVideo(video);
    // Runs from the end because destroying a clip shortens the list: the indexes still to visit
    // stay valid, where an upward loop would skip the clip that moves into the gap. When the sets
    // were never completed the start is -1 and the loop does not run.
    for (int i = m_noted ? m_manager.GetYRyxVideoCount() - 1 : -1; i >= 0; --i)
        if (YRyxVideo* video = m_manager.GetYRyxVideo(i); video != nullptr && m_videosBefore.count(video) == 0)
            m_manager.DestroyYRyxVideo(video);
    m_madeVideos.clear();
    m_madeVideoHolds.clear();
    PutBackMediaNames();
    // Last: a restore that runs out of memory part-way is tried again whole, and each step takes only
    // what is still there (so what was there before is known until the end).
    m_videosBefore.clear();
    m_deformersBefore.clear();
    // Cleared as the very last step, so that an interrupted restore still passes the test at the
    // top when it is called again.
    m_prepared = nullptr;
}

void YRyxWriterRyx6::AfterWrite(YRyxScene& scene)
{
    RestoreScene(scene);
}

void YRyxWriterRyx6::WriteSectionBanner(const char* title)
{
    m_file->WriteComments("");
    m_file->WriteComments(title);
    m_file->WriteComments(kDashes);
    m_file->WriteComments("");
}

// The root itself is not visited. Definitions, Objects and Relations all go through this walk,
// which keeps their models in the same order and the count in step with the records. Missing
// producer cameras and a missing switcher are skipped.
void YRyxWriterRyx6::ForEachModel(YRyxScene& scene, const std::function<void(YRyxNode&)>& visit)
{
    // Depth first without recursion: a deep hierarchy must not exhaust the stack.
    if (YRyxNode* root = scene.GetRootNode())
    {
        std::vector<YRyxNode*> pending;
        // Children are pushed last to first because the stack gives back the newest entry. For a
        // root with children A and B, where A has a child A1, the stack holds B, A; A is visited,
        // A1 is pushed on top of B, and the order is A, A1, B.
        for (int i = root->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(root->GetChild(i));
        while (!pending.empty())
        {
            YRyxNode* node = pending.back();
            pending.pop_back();
            if (node == nullptr) continue;
            visit(*node);
            // The children are read after the visit, so the walk follows the hierarchy as the
            // visit left it.
            for (int i = node->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(node->GetChild(i));
        }
    }
    if (YRyxGlobalCameraSettings* settings = scene.GetGlobalCameraSettings())
        for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
            if (YRyxNode* node = settings->GetCameraProducerNode(YRyxGlobalCameraSettings::EProducer(i))) visit(*node);
    if (YRyxNode* switcher = scene.GetCameraSwitcher()) visit(*switcher);
}

// Both conditions are needed. With the embedding option on and an ASCII file this is false, and
// ListsVideos then depends on the videos option alone.
bool YRyxWriterRyx6::EmbedsMedia() const
{
    return m_options->GetOption(YStreamOptionsRyx::eEmbedMedia) && m_file->IsBinary();
}

bool YRyxWriterRyx6::ListsVideos() const
{
    // The media embedded travel in the videos: a read finds only the videos Definitions lists.
    return m_options->GetOption(YStreamOptionsRyx::eVideos) || EmbedsMedia();
}

// Writes the total first and the count of each type after it, so everything is counted before the
// block is opened. The conditions must agree with those of the steps that write the objects, since
// readers rely on the types listed here.
bool YRyxWriterRyx6::WriteObjectDefinition(YRyxScene& scene)
{
    const YStreamOptionsRyx& options = *m_options;
    YRyxEntity* entity = scene.GetEntity();
    // The models the Objects block will hold: what the walk visits, not the registry (a producer
    // camera or the switcher destroyed, a subtree outside the registry).
    int models = 0;
    // The walk is run once just to count, with a visitor that writes nothing.
    ForEachModel(scene, [&models](YRyxNode&) { ++models; });
    const bool characters = options.GetOption(YStreamOptionsRyx::eCharacters);
    // The two flags differ on purpose. "written" decides whether the type gets its own ObjectType
    // block, "counted" whether its number goes into the total. A type with no objects but its
    // option on is counted as 0 and gets no block, while "Model" gets a block even at 0.
    struct Entry
    {
        const char* type;
        int count;
        bool written;
        bool counted;
    };
    const int genericNodes = scene.GetGenericNodeCount();
    const int materials = entity != nullptr ? entity->GetMaterialCount() : 0;
    const int textures = entity != nullptr ? entity->GetTextureCount() : 0;
    const int videos = entity != nullptr ? entity->GetVideoCount() : 0;
    const int deformers = scene.GetDeformerCount();
    const int poses = scene.GetPoseCount();
    const int characterPoses = characters ? scene.GetCharacterPoseCount() : 0;
    const int plugs = scene.GetControlSetPlugCount();
    const int constraints = scene.GetCharacterCount();
    const bool sceneInfo = scene.GetSceneInfo() != nullptr;
    // The rows set the order of the ObjectType blocks. Characters are listed under "Constraint",
    // and the two kinds of pose share one "Pose" row, where character poses are already 0 if the
    // characters option is off.
    const Entry entries[] = {
        {"Model", models, true, true},
        {"GenericNode", genericNodes, genericNodes > 0, true},
        {"Material", materials, options.GetOption(YStreamOptionsRyx::eMaterials) && materials > 0,
         options.GetOption(YStreamOptionsRyx::eMaterials)},
        {"Texture", textures, options.GetOption(YStreamOptionsRyx::eTextures) && textures > 0,
         options.GetOption(YStreamOptionsRyx::eTextures)},
        {"Video", videos, ListsVideos() && videos > 0, ListsVideos()},
        {"SceneInfo", 1, sceneInfo, sceneInfo},
        {"Deformer", deformers, options.GetOption(YStreamOptionsRyx::eLinksAndDeformers) && deformers > 0,
         options.GetOption(YStreamOptionsRyx::eLinksAndDeformers)},
        {"Pose", poses + characterPoses, poses > 0 || characterPoses > 0, true},
        {"ControlSetPlug", plugs, characters && plugs > 0, characters},
        {"Constraint", constraints, characters && constraints > 0, characters},
    };
    // Example: 3 models, 2 materials with the materials option off and a scene info, nothing else,
    // give a total of 4. The materials are neither added here nor given a block below.
    int total = 0;
    for (const Entry& entry : entries)
        if (entry.counted) total += entry.count;
    WriteSectionBanner(" Object definitions");
    YRyxWriteBlockField(*m_file, "Definitions",
                        [&]
                        {
                            YRyxWriteField(*m_file, "Version", 100);
                            YRyxWriteField(*m_file, "Count", total);
                            for (const Entry& entry : entries)
                            {
                                if (!entry.written) continue;
                                m_file->FieldWriteBegin("ObjectType");
                                m_file->FieldWriteC(entry.type);
                                YRyxWriteBlockAndEnd(*m_file, [&] { YRyxWriteField(*m_file, "Count", entry.count); });
                            }
                        });
    return true;
}

bool YRyxWriterRyx6::WriteObjectProperties(YRyxScene& scene)
{
    WriteSectionBanner(" Object properties");
    YRyxWriteBlockField(*m_file, "Objects",
                        [&]
                        {
                            ReportProgress("Storing models");
                            const YRyxNode* root = scene.GetRootNode();
                            m_progressCounter = 0;
                            // One step for each node below the root, one for each generic node,
                            // which reports its own progress, and eight for the seven producer
                            // cameras and the switcher that ForEachModel visits after the
                            // hierarchy.
                            m_progressTotal =
                                (root != nullptr ? root->GetChildCount(true) : 0) + scene.GetGenericNodeCount() + 8;
                            ForEachModel(scene,
                                         [&](YRyxNode& node)
                                         {
                                             ReportProgress("Storing models");
                                             // Not a node the call-out destroyed (the write then fails).
                                             if (!node.IsDestroyPending()) WriteYRyxNode(node);
                                         });
                            WriteYRyxGenericNodes(scene);
                            WriteSceneInfo(scene.GetSceneInfo());
                            WriteYRyxPoses(scene);
                            WriteYRyxMaterials(scene);
                            WriteYRyxDeformers(scene);
                            WriteYRyxVideos(scene);
                            WriteYRyxTextures(scene);
                            if (m_options->GetOption(YStreamOptionsRyx::eCharacters))
                            {
                                WriteYRyxControlSetPlugs(scene);
                                WriteYRyxCharacters(scene);
                            }
                        });
    if (IProgress* progress = YGetGlobalProgress()) progress->UpdateSection(nullptr, nullptr);
    return true;
}

void YRyxWriterRyx6::WriteRelation(const char* type, const char* name, const char* subtype)
{
    m_file->FieldWriteBegin(type);
    m_file->FieldWriteC(name);
    m_file->FieldWriteC(subtype);
    YRyxWriteBlockAndEnd(*m_file, [] {});
}

// Each type is listed under the same option that WriteObjectDefinition counts it by, so a change
// to a condition has to be made in both places.
bool YRyxWriterRyx6::WriteObjectRelations(YRyxScene& scene)
{
    const YStreamOptionsRyx& options = *m_options;
    YRyxEntity* entity = scene.GetEntity();
    auto relate = [&](const char* type, YRyxObject* object, const char* subtype = nullptr)
    {
        // The type name is passed on within this one expression: if GetTypeName returns a
        // temporary string, it lives until WriteRelation has returned. Keeping the character
        // pointer in a variable first could leave it dangling. Null objects give no record.
        if (object != nullptr)
            WriteRelation(type, object->GetName(), subtype != nullptr ? subtype : object->GetTypeName().ToChars());
    };
    WriteSectionBanner(" Object relations");
    YRyxWriteBlockField(
        *m_file, "Relations",
        [&]
        {
            ForEachModel(scene, [&](YRyxNode& node) { relate("Model", &node); });
            if (entity != nullptr && options.GetOption(YStreamOptionsRyx::eMaterials))
                for (int i = 0; i < entity->GetMaterialCount(); ++i)
                    relate("Material", entity->GetMaterial(i));
            if (entity != nullptr && options.GetOption(YStreamOptionsRyx::eTextures))
                for (int i = 0; i < entity->GetTextureCount(); ++i)
                    relate("Texture", entity->GetTexture(i));
            if (entity != nullptr && ListsVideos())
                for (int i = 0; i < entity->GetVideoCount(); ++i)
                    relate("Video", entity->GetVideo(i));
            if (options.GetOption(YStreamOptionsRyx::eCharacters))
                for (int i = 0; i < scene.GetCharacterCount(); ++i)
                    relate("Constraint", scene.GetCharacter(i));
            if (options.GetOption(YStreamOptionsRyx::eLinksAndDeformers))
                for (int i = 0; i < scene.GetDeformerCount(); ++i)
                    relate("Deformer", scene.GetDeformer(i));
            for (int i = 0; i < scene.GetPoseCount(); ++i)
                relate("Pose", scene.GetPose(i));
            if (options.GetOption(YStreamOptionsRyx::eCharacters))
                for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
                    relate("Pose", scene.GetCharacterPose(i), "CharacterPose");
            if (scene.GetSceneInfo() != nullptr) WriteRelation("SceneInfo", "SceneInfo::GlobalInfo", "UserData");
        });
    // The result is true whatever happened to the file; WriteDocument takes its own result from
    // WriteFailed once the steps are over.
    return true;
}

bool YRyxWriterRyx6::WriteObjectConnections(YRyxScene& scene)
{
    WriteSectionBanner(" Object connections");
    YRyxNode* root = scene.GetRootNode();
    YRyxWriteBlockField(*m_file, "Connections",
                        [&]
                        {
                            // Starting at the root with the walk on covers the objects reachable
                            // through handler sources. The plugs and characters below start with
                            // it off, so only the links that end at them or at their properties
                            // are written.
                            if (root != nullptr) WriteConnectionsFrom(*root, true, root);
                            // Leaves the lambda only; the function still goes on to return true.
                            if (!m_options->GetOption(YStreamOptionsRyx::eCharacters)) return;
                            for (int i = 0; i < scene.GetControlSetPlugCount(); ++i)
                                if (YRyxControlSetPlug* plug = scene.GetControlSetPlug(i))
                                    WriteConnectionsFrom(*plug, false, root);
                            for (int i = 0; i < scene.GetCharacterCount(); ++i)
                                if (YRyxCharacter* character = scene.GetCharacter(i))
                                    WriteConnectionsFrom(*character, false, root);
                        });
    return true;
}

void YRyxWriterRyx6::WriteConnectionsFrom(YRyxObject& start, bool walk, YRyxNode* root)
{
    // The walk without recursion (a deep hierarchy must not exhaust the stack): a frame per object
    // on the path, with the next of its handler's sources to visit. An object already on the path
    // is not entered again, so that a cycle of links ends; one reached along two paths is written
    // twice.
    struct Frame
    {
        YRyxObject* object;
        bool walk;
        int next;
    };
    // onPath holds the objects of the frames in path and no others. An object is added when it is
    // entered and removed when its frame is popped, which is why it can be entered again later
    // along another path but not from below itself.
    std::vector<Frame> path;
    std::unordered_set<YRyxObject*> onPath;
    // Writes all records that end at the object before anything further down is visited: first the
    // sources of its handler, then those of each property. The frame is pushed even when the walk
    // stops here, and the loop then pops it at once.
    auto enter = [&](YRyxObject* object, bool objectWalk)
    {
        YRyxPropertyHandler* handler = object->GetPropertyHandler();
        // The insert both tests and marks: it fails for an object already on the path. An object
        // without a handler is turned away before it is marked, as no frame would be there to
        // unmark it.
        if (handler == nullptr || !onPath.insert(object).second) return;
        for (int i = 0; i < handler->GetSrcCount(); ++i)
            WriteFieldConnection(handler->GetSrc(i), handler, root);
        for (int p = 0; p < handler->GetPropertyCount(); ++p)
            if (YProperty* property = handler->GetProperty(p))
                for (int i = 0; i < property->GetSrcCount(); ++i)
                    WriteFieldConnection(property->GetSrc(i), property, root);
        path.push_back({object, objectWalk, 0});
    };
    enter(&start, walk);
    while (!path.empty())
    {
        // This reference is good only until enter pushes a frame, since the vector may then move
        // its contents. The index is advanced and the name space read before that call, and
        // nothing uses the frame after it.
        Frame& frame = path.back();
        YRyxPropertyHandler* handler = frame.object->GetPropertyHandler();
        if (!frame.walk || handler == nullptr || frame.next >= handler->GetSrcCount())
        {
            onPath.erase(frame.object);
            path.pop_back();
            continue;
        }
        YRyxObject* source = ObjectOfHandler(handler->GetSrc(frame.next++));
        if (source == nullptr) continue;
        const YRyxObject::ENameSpace kind = frame.object->GetNameSpace();
        // Decides whether the source's own sources are visited too. From a node the walk goes on
        // through any source; from an eNoPrefix object only through sources that are neither nodes
        // nor eNoPrefix. From other kinds it ends with the source: for a node fed by a material
        // fed by a texture, the links into the texture are written, but the objects behind them
        // are not entered.
        const bool sourceWalk = kind == YRyxObject::eNode ||
                                (kind == YRyxObject::eNoPrefix && !IsNodeDeformerOrGeneric(*source));
        enter(source, sourceWalk);
    }
}

void YRyxWriterRyx6::WriteFieldConnection(YPlug* source, YPlug* destination, YRyxNode* root)
{
    YRyxObject* from = ObjectOfHandler(source);
    if (from == nullptr || destination == nullptr) return;
    // The root is recognised by its address, not its name, and appears under the fixed name
    // whatever it is called. The callers below pass only pointers already checked for null.
    auto name = [&](YRyxObject* object) { return object == root ? kRyxRootObjectName : object->GetName(); };
    // A handler as destination means a link between two objects, written source first. Any other
    // destination has to be a property to get a record.
    if (YRyxObject* to = ObjectOfHandler(destination))
    {
        m_file->FieldWriteBegin("Connect");
        m_file->FieldWriteC("OO");
        m_file->FieldWriteC(name(from));
        m_file->FieldWriteC(name(to));
        m_file->FieldWriteEnd();
        return;
    }
    if (!destination->Is(YProperty::ClassId)) return;
    auto* property = static_cast<YProperty*>(destination);
    // A property is written through the object that owns it. For example, a texture plugged into
    // property P of material M gives "OP", the texture's name, M's name and P. Without an owning
    // object there is no name to write, so the link is left out.
    YRyxObject* owner = ObjectOfHandler(property->GetOwnerObject());
    if (owner == nullptr) return;
    m_file->FieldWriteBegin("Connect");
    m_file->FieldWriteC("OP");
    m_file->FieldWriteC(name(from));
    m_file->FieldWriteC(name(owner));
    m_file->FieldWriteC(property->GetPropertyName());
    m_file->FieldWriteEnd();
}

// ---- the "Model" object of a node, generic nodes ----

bool YRyxWriterRyx6::WriteYRyxNode(YRyxNode& node)
{
    // Keeps the node in memory until its block is closed, even if a call-out destroys it while its
    // parts are being written.
    YRyxTakeNodeContainer::Hold hold(&node);
    WriteYRyxNodeBegin(node);
    WriteYRyxNodeParameters(node);
    WriteYRyxNodeEnd();
    return true;
}

// Opens a field and a block that WriteYRyxNodeEnd closes in reverse order. The two calls must stay
// paired, or the records after this one end up inside the node's block.
void YRyxWriterRyx6::WriteYRyxNodeBegin(YRyxNode& node)
{
    m_file->FieldWriteBegin("Model");
    m_file->FieldWriteC(node.GetName());
    m_file->FieldWriteC(node.GetTypeName());
    m_file->FieldWriteBlockBegin();
}

void YRyxWriterRyx6::WriteYRyxNodeEnd()
{
    m_file->FieldWriteBlockEnd();
    m_file->FieldWriteEnd();
}

void YRyxWriterRyx6::WriteYRyxNodeParameters(YRyxNode& node)
{
    WriteYRyxNodeVersion();
    WriteYRyxNodeProperties(node);
    WriteYRyxNodeAnimationSettings(node);
    WriteYRyxNodeShading(node);
    WriteYRyxNodeCullingType(node);
    WriteYRyxNodeAttribute(node);
}

void YRyxWriterRyx6::WriteYRyxNodeVersion()
{
    YRyxWriteField(*m_file, "Version", 231);
}

void YRyxWriterRyx6::WriteYRyxGenericNodes(YRyxScene& scene)
{
    for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
    {
        YRyxGenericNode* genericNode = scene.GetGenericNode(i);
        if (genericNode == nullptr) continue;
        ReportProgress("Storing models");
        m_file->FieldWriteBegin("GenericNode");
        m_file->FieldWriteC(genericNode->GetName());
        m_file->FieldWriteC(genericNode->GetTypeName());
        YRyxWriteBlockAndEnd(*m_file,
                             [&]
                             {
                                 YRyxWriteField(*m_file, "Version", 100);
                                 YArrayTemplate<YProperty*> properties;
                                 genericNode->FillPropertyList(&properties);
                                 m_file->FieldWritePropertiesList(properties);
                             });
    }
}

} // namespace ryxsdk_600

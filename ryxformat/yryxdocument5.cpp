// The version 5 document: the "Model" blocks of the nodes below the root, written depth first and
// read into nodes whose hierarchy, links and targets are resolved by name once all are read, and
// the "SceneGenericPersistence" section (poses and scene information) both versions' readers
// look for.
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/yryxgeometry.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yprogress.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxnodesbyname.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// Child names go through PrefixName with this prefix so that they can be compared with GetName,
// the form in which m_models holds its nodes.
const char* const kModelPrefix = "Model::";

// Passes null for both arguments once a model loop is over. Without a global progress object there
// is nothing to close.
void CloseProgressSection()
{
    if (IProgress* progress = YGetGlobalProgress()) progress->UpdateSection(nullptr, nullptr);
}

} // namespace

// ---- writer ----

bool YRyxWriterRyx::WriteNodes(YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    if (root == nullptr) return true;
    m_progressCounter = 0;
    m_progressTotal = root->GetChildCount(true);
    // A node that fails turns the result false but does not stop the walk: WriteYRyxNode stands
    // left of the &&, so it is called for later nodes even when ok is already false.
    bool ok = true;
    YRyxForEachNodeBelow(root,
                         [&](YRyxNode& node)
                         {
                             ReportProgress("Storing models");
                             // Not a node the call-out destroyed (the write then fails).
                             if (!node.IsDestroyPending()) ok = WriteYRyxNode(node) && ok;
                         });
    CloseProgressSection();
    return ok;
}

bool YRyxWriterRyx::WriteSceneGenericPersistenceSection(YRyxScene& scene)
{
    // The option decides both whether character poses can open the section and whether they are
    // written. With it off, a scene that has two character poses, no other pose and no scene info
    // gets no section.
    const bool characters = m_options->GetOption(YStreamOptionsRyx::eCharacters);
    YRyxSceneInfo* sceneInfo = scene.GetSceneInfo();
    if (scene.GetPoseCount() == 0 && sceneInfo == nullptr && !(characters && scene.GetCharacterPoseCount() > 0))
        return true;
    // The pose steps' results only say whether there was anything to write.
    YRyxWriteBlockField(*m_file, "SceneGenericPersistence",
                        [&]
                        {
                            if (characters) WriteCharacterPose(scene);
                            WritePose(scene);
                            // The pointer is null when poses alone caused the section to be
                            // opened, so WriteSceneInfo must accept null.
                            WriteSceneInfo(sceneInfo);
                        });
    return true;
}

// ---- reader ----

bool YRyxReaderRyx::ReadNode(YRyxScene&)
{
    ClearMediaOrder();
    // With a count of zero the loop does not run, so the division for the percentage is never
    // reached. Four models report 0, 25, 50 and 75.
    const int count = m_file->FieldGetInstanceCount("Model");
    ReportProgress("Retrieving models", nullptr, 0.f);
    for (int i = 0; i < count; ++i)
    {
        ReportProgress("Retrieving models", nullptr, float(i) * 100.f / float(count));
        if (!m_file->FieldReadBegin("Model")) break;
        const char* name = m_file->FieldReadC();
        // A missing name is read as an empty one. If no node is created, the block is passed over,
        // yet FieldReadEnd below still pairs with FieldReadBegin.
        if (YRyxNode* node = m_manager.CreateYRyxNode(name != nullptr ? name : ""))
        {
            // The node is filed under the name it bears after creation, not the string from the
            // file. The pointer is stored as an integer, which ResolveHierarchy casts back. No
            // parent is set here, because a listed child may not have been read yet.
            AddName(m_models, node->GetName(), reinterpret_cast<uintptr_t>(node));
            m_fileModels.Add(node);
            // The inner scope ends the life of this object before FieldReadEnd is called for the
            // surrounding field.
            YRyxReadBlock block(*m_file);
            if (block.Entered())
            {
                ReadYRyxNode(*node);
                m_file->ObjectRegister(node->GetName(), node->GetPropertyHandler());
            }
        }
        m_file->FieldReadEnd();
    }
    CloseProgressSection();
    return true;
}

// Works in three steps: share out models whose names occur more than once, attach each node's
// listed children, then hang whatever still has no parent below the root. Links, targets and up
// nodes come last because they are looked up in the finished tree.
bool YRyxReaderRyx::ResolveHierarchy(YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    if (!m_file->IsBeforeVersion6() || root == nullptr) return true;
    auto childName = [](YRyxNode* node, int c) {
        return std::string(
            YRyxSdkManager::PrefixName(kModelPrefix, node->GetChildName(unsigned(c))).ToChars());
    };
    // A node lists its children by name: where several models bear a child's name, the file's
    // order places them (each model under the innermost of the nodes before it that lists its
    // name), and the models of that name the order places under nobody are there for the names it
    // leaves, in the file's order.
    std::unordered_map<std::pair<YRyxNode*, std::string>, std::deque<YRyxNode*>, YRyxPairHash> placed;
    std::unordered_map<std::string, std::deque<YRyxNode*>> unlisted;
    // When no name is shared, both maps stay empty and each child is found by name in m_models
    // alone.
    if (m_fileModels.AnyShared())
    {
        // Counts how often a node lists a name, so that a node listing X twice can take two models
        // named X but not a third.
        std::unordered_map<std::pair<YRyxNode*, std::string>, int, YRyxPairHash> open;
        for (YRyxNode* node : m_fileModels.InOrder())
            for (int c = 0; c < node->GetChildNameCount(); ++c)
                ++open[{node, childName(node, c)}];
        const std::vector<YRyxNode*>& models = m_fileModels.InOrder();
        // The callback spends one listing for each placement it accepts, and a null parent is
        // always accepted, so a model nobody lists still gets a place. For the file order A, X, B,
        // X, where A and B each list X once, the first X goes to A and the second to B.
        const std::vector<YRyxPlacement> placements = YRyxPlaceInFileOrder(
            models, [](YRyxNode*) { return true; },
            [&](YRyxNode* parent, YRyxNode* model)
            {
                if (parent == nullptr) return true;
                const auto found = open.find({parent, model->GetName()});
                if (found == open.end() || found->second == 0) return false;
                --found->second;
                return true;
            });
        for (std::size_t m = 0; m < models.size(); ++m)
        {
            // Placements run parallel to models, by index. A model with a unique name needs no
            // queue, since the attaching loop finds it through m_models.
            if (m_fileModels.Namesakes(models[m]->GetName()) == nullptr) continue;
            if (placements[m].parent != nullptr)
                placed[{placements[m].parent, models[m]->GetName()}].push_back(models[m]);
            else
                unlisted[models[m]->GetName()].push_back(models[m]);
        }
    }
    // This fixes the order in which both loops below visit the nodes.
    m_models.Sort();
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node == nullptr) continue;
        for (int c = 0; c < node->GetChildNameCount(); ++c)
        {
            const std::string name = childName(node, c);
            YRyxNode* child = nullptr;
            if (const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(name))
            {
                // Indexing a map adds an empty queue for a missing key, which simply counts as
                // nothing left. Models are taken from the front and removed, so each is handed out
                // once and in file order.
                std::deque<YRyxNode*>& mine = placed[{node, name}];
                std::deque<YRyxNode*>& left = unlisted[name];
                if (!mine.empty())
                {
                    child = mine.front();
                    mine.pop_front();
                }
                else if (!left.empty())
                {
                    child = left.front();
                    left.pop_front();
                    // Only this fallback is remarked on, as the file's order gave this node no
                    // model of that name.
                    Remark(
                        YRyxNamesakeRemark("The children of node \"" + YRyxFileName(node->GetName()) + "\"",
                                           YRyxFileName(name.c_str()), namesakes->size(),
                                           "the first of them no other node lists is taken"));
                }
            }
            else
            {
                child = reinterpret_cast<YRyxNode*>(m_models.Get(name.c_str()));
            }
            // A child that is the node itself or one of its ancestors would make a cycle that
            // every later walk of the tree follows forever: it stays where it is.
            if (child == nullptr || child == node) continue;
            // If A lists B and B lists A, whichever is visited first gets the other as its child,
            // and the second AddChild is refused. The refusal is tolerated, so its error is
            // cleared and reading goes on.
            if (!node->AddChild(child)) node->GetError().ClearLastError();
        }
    }
    // In the byte order of their names; the models of one name in the file's order.
    std::unordered_set<std::string> rooted;
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node == nullptr) continue;
        const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(node->GetName());
        // The first entry of a shared name handles all its models at once, so later entries of
        // that name are skipped.
        if (namesakes != nullptr && !rooted.insert(node->GetName()).second) continue;
        // The conditional yields a vector by value, so the loop runs over its own copy, either of
        // the namesakes or of the single node.
        for (YRyxNode* model : namesakes != nullptr ? *namesakes : std::vector<YRyxNode*>{node})
            if (model != root && model->GetParent() == nullptr) root->AddChild(model);
    }
    // Links depend on the option, while targets and up nodes are resolved regardless of it.
    if (m_options != nullptr && m_options->GetOption(YStreamOptionsRyx::eLinksAndDeformers)) ResolveLinks(*root, *root);
    ResolveTargets(*root);
    ResolveUpNodes(*root);
    return true;
}

// The text in who opens the remark, so callers pass the thing that holds the reference. An
// ambiguous name still gives a node; only an unknown one gives null.
YRyxNode* YRyxReaderRyx::FindNamedNode(const YRyxNodesByName& nodes, const YString& name,
                                       const std::string& who)
{
    YRyxNode* found = nodes.Find(name);
    if (found == nullptr) return nullptr;
    // The check uses the found node's own name, which may differ in form from the name asked for.
    if (const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(found->GetName()))
        Remark(YRyxNamesakeRemark(who, YRyxFileName(found->GetName()), namesakes->size(),
                                  "the first of them in the hierarchy is taken"));
    return found;
}

// Names are looked up in the whole tree below root, while only the links in the subtree of node
// are set, so a link may point outside that subtree.
bool YRyxReaderRyx::ResolveLinks(YRyxNode& root, YRyxNode& node)
{
    const YRyxNodesByName nodes(&root);
    // The node, then each child's subtree in child order, without recursion.
    std::vector<YRyxNode*> pending{&node};
    while (!pending.empty())
    {
        YRyxNode* current = pending.back();
        pending.pop_back();
        if (current == nullptr) continue;
        if (YRyxGeometry* geometry = current->GetGeometry())
        {
            const std::string of = " of node \"" + YRyxFileName(current->GetName()) + "\"";
            for (int i = 0; i < geometry->GetLinkCount(); ++i)
            {
                YRyxLink* link = geometry->GetLink(i);
                if (link == nullptr) continue;
                // A link whose name is not found is left as it was read.
                if (YRyxNode* found = FindNamedNode(nodes, link->GetLinkName(), "A skin link" + of))
                    link->SetLink(found);
                const YString associate = link->GetAssociateModelName();
                if (!associate.IsEmpty())
                    if (YRyxNode* found =
                            FindNamedNode(nodes, associate, "The associate model of a skin link" + of))
                        link->SetAssociateModel(found);
            }
        }
        // Children are pushed last to first because the stack is popped from the back: a, b, c go
        // in as c, b, a, and a with its whole subtree is handled before b.
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(current->GetChild(i));
    }
    return true;
}

bool YRyxReaderRyx::ResolveTargets(YRyxNode& root)
{
    // Returning here saves building the name index when no target was recorded.
    if (m_targetNames.GetCount() == 0) return true;
    const YRyxNodesByName nodes(&root);
    m_targetNames.Sort();
    for (int i = 0; i < m_targetNames.GetCount(); ++i)
    {
        const char* name = nullptr;
        // Each entry pairs the name of the target with the node that looks at it. Unlike a skin
        // link, the target is set even when the lookup fails, which passes null to SetTarget.
        auto* node = reinterpret_cast<YRyxNode*>(m_targetNames.GetFromIndex(i, &name));
        if (node != nullptr)
            node->SetTarget(FindNamedNode(
                nodes, name, "The look-at target of node \"" + YRyxFileName(node->GetName()) + "\""));
    }
    return true;
}

// Follows the same scheme as ResolveTargets, with the entry's name being that of the up-vector
// node and its value the node that uses it.
bool YRyxReaderRyx::ResolveUpNodes(YRyxNode& root)
{
    if (m_upVectorNames.GetCount() == 0) return true;
    const YRyxNodesByName nodes(&root);
    m_upVectorNames.Sort();
    for (int i = 0; i < m_upVectorNames.GetCount(); ++i)
    {
        const char* name = nullptr;
        auto* node = reinterpret_cast<YRyxNode*>(m_upVectorNames.GetFromIndex(i, &name));
        if (node != nullptr)
            node->SetTargetUp(FindNamedNode(
                nodes, name, "The up-vector node of node \"" + YRyxFileName(node->GetName()) + "\""));
    }
    return true;
}

// The entity's textures must already be present, as names are matched against them here, exactly
// and without a prefix.
bool YRyxReaderRyx::ResolveCameraBackgrounds(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr || m_cameraBackgroundNames.GetCount() == 0) return true;
    // Textures by name, each name with its textures in registry order.
    std::unordered_map<std::string, std::vector<YRyxTexture*>> textures;
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
            if (const char* name = texture->GetName()) textures[name].push_back(texture);
    m_cameraBackgroundNames.Sort();
    for (int i = 0; i < m_cameraBackgroundNames.GetCount(); ++i)
    {
        const char* name = nullptr;
        auto* camera = reinterpret_cast<YRyxCamera*>(m_cameraBackgroundNames.GetFromIndex(i, &name));
        // An entry without a name is treated like one that matches no texture, and the camera is
        // left alone.
        const auto found = name != nullptr ? textures.find(name) : textures.end();
        if (camera == nullptr || found == textures.end()) continue;
        // Where several textures bear the name, each is passed to the camera in turn.
        for (YRyxTexture* texture : found->second)
            camera->SetBackgroundTexture(texture);
    }
    return true;
}

bool YRyxReaderRyx::ReadSceneGenericPersistenceSection(YRyxScene& scene)
{
    YRyxReadFieldBlock(*m_file, "SceneGenericPersistence",
                       [&]
                       {
                           const bool characters =
                               m_options != nullptr && m_options->GetOption(YStreamOptionsRyx::eCharacters);
                           // Ordinary poses are read when characters are switched off, when there
                           // are no options, or when ReadCharacterPose returns false.
                           if (!characters || !ReadCharacterPose(scene)) ReadPose(scene);
                           YRyxSceneInfo* sceneInfo = ReadSceneInfo();
                           if (YRyxSceneInfo* old = scene.GetSceneInfo())
                           {
                               // The old scene info is detached before it is destroyed, so the
                               // scene does not hold a dangling pointer in between. If
                               // ReadSceneInfo gave null, the scene ends up with none.
                               scene.SetSceneInfo(nullptr);
                               m_manager.DestroyYRyxSceneInfo(old);
                           }
                           scene.SetSceneInfo(sceneInfo);
                       });
    return true;
}

} // namespace ryxsdk_600

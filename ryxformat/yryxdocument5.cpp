// The version 5 document: the "Model" blocks of the nodes below the root, written depth first and
// read into nodes whose hierarchy, links and targets are resolved by name once all are read, and
// the "SceneGenericPersistence" section (poses and scene information) both versions' readers
// look for.
#include <string>
#include <unordered_map>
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
const char* const kModelPrefix = "Model::";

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
                            WriteSceneInfo(sceneInfo);
                        });
    return true;
}

// ---- reader ----

bool YRyxReaderRyx::ReadNode(YRyxScene&)
{
    ClearMediaOrder();
    const int count = m_file->FieldGetInstanceCount("Model");
    ReportProgress("Retrieving models", nullptr, 0.f);
    for (int i = 0; i < count; ++i)
    {
        ReportProgress("Retrieving models", nullptr, float(i) * 100.f / float(count));
        if (!m_file->FieldReadBegin("Model")) break;
        const char* name = m_file->FieldReadC();
        if (YRyxNode* node = m_manager.CreateYRyxNode(name != nullptr ? name : ""))
        {
            m_models.Add(node->GetName(), reinterpret_cast<uintptr_t>(node));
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

bool YRyxReaderRyx::ResolveHierarchy(YRyxScene& scene)
{
    YRyxNode* root = scene.GetRootNode();
    if (!m_file->IsBeforeVersion6() || root == nullptr) return true;
    m_models.Sort();
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node == nullptr) continue;
        for (int c = 0; c < node->GetChildNameCount(); ++c)
        {
            const YString name = YRyxSdkManager::PrefixName(kModelPrefix, node->GetChildName(unsigned(c)));
            auto* child = reinterpret_cast<YRyxNode*>(m_models.Get(name));
            // A child that is the node itself or one of its ancestors would make a cycle that
            // every later walk of the tree follows forever: it stays where it is.
            if (child == nullptr || child == node) continue;
            if (!node->AddChild(child)) node->GetError().ClearLastError();
        }
    }
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node != nullptr && node != root && node->GetParent() == nullptr) root->AddChild(node);
    }
    if (m_options != nullptr && m_options->GetOption(YStreamOptionsRyx::eLinksAndDeformers)) ResolveLinks(*root, *root);
    ResolveTargets(*root);
    ResolveUpNodes(*root);
    return true;
}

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
            for (int i = 0; i < geometry->GetLinkCount(); ++i)
            {
                YRyxLink* link = geometry->GetLink(i);
                if (link == nullptr) continue;
                const YString linkName = link->GetLinkName();
                if (YRyxNode* found = nodes.Find(linkName)) link->SetLink(found);
                const YString associate = link->GetAssociateModelName();
                if (!associate.IsEmpty())
                    if (YRyxNode* found = nodes.Find(associate)) link->SetAssociateModel(found);
            }
        }
        for (int i = current->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(current->GetChild(i));
    }
    return true;
}

bool YRyxReaderRyx::ResolveTargets(YRyxNode& root)
{
    if (m_targetNames.GetCount() == 0) return true;
    const YRyxNodesByName nodes(&root);
    m_targetNames.Sort();
    for (int i = 0; i < m_targetNames.GetCount(); ++i)
    {
        const char* name = nullptr;
        auto* node = reinterpret_cast<YRyxNode*>(m_targetNames.GetFromIndex(i, &name));
        if (node != nullptr) node->SetTarget(nodes.Find(name));
    }
    return true;
}

bool YRyxReaderRyx::ResolveUpNodes(YRyxNode& root)
{
    if (m_upVectorNames.GetCount() == 0) return true;
    const YRyxNodesByName nodes(&root);
    m_upVectorNames.Sort();
    for (int i = 0; i < m_upVectorNames.GetCount(); ++i)
    {
        const char* name = nullptr;
        auto* node = reinterpret_cast<YRyxNode*>(m_upVectorNames.GetFromIndex(i, &name));
        if (node != nullptr) node->SetTargetUp(nodes.Find(name));
    }
    return true;
}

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
        const auto found = name != nullptr ? textures.find(name) : textures.end();
        if (camera == nullptr || found == textures.end()) continue;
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
                           if (!characters || !ReadCharacterPose(scene)) ReadPose(scene);
                           YRyxSceneInfo* sceneInfo = ReadSceneInfo();
                           if (YRyxSceneInfo* old = scene.GetSceneInfo())
                           {
                               scene.SetSceneInfo(nullptr);
                               m_manager.DestroyYRyxSceneInfo(old);
                           }
                           scene.SetSceneInfo(sceneInfo);
                       });
    return true;
}

} // namespace ryxsdk_600

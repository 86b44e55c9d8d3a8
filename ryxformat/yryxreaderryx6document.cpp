// YRyxReaderRyx: the version 6 document: the object types "Definitions" lists, the objects of
// "Objects" made by type and registered under their names, the producer cameras and camera
// switchers among the models, the links of "Connections", and the pass after a read.
#include "ryxformat/yryxreaderryx.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeproperties.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// A "Connect" kind keeps at most this many characters.
constexpr size_t kConnectKindLength = 31;

YObject* AsObject(IYObject* object)
{
    return static_cast<YObject*>(IQUERYFNC(object, IID_YObject, 0));
}

YRyxNode* NodeOf(YPlug* plug)
{
    return plug != nullptr && plug->Is(YRyxNodeProperties::ClassId)
               ? static_cast<YRyxNodeProperties*>(plug)->GetYRyxNode()
               : nullptr;
}

// The node and every node below it.
std::vector<YRyxNode*> SubtreeOf(YRyxNode* top)
{
    std::vector<YRyxNode*> nodes;
    std::vector<YRyxNode*> pending{top};
    while (!pending.empty())
    {
        YRyxNode* next = pending.back();
        pending.pop_back();
        nodes.push_back(next);
        for (int c = 0; c < next->GetChildCount(); ++c)
            if (YRyxNode* child = next->GetChild(c)) pending.push_back(child);
    }
    return nodes;
}

// True when the source already feeds the destination. A link sits in both plugs' lists (unless the
// destination records links on its side only): the shorter one is searched, so that the many
// children of one parent cost no scan of its long list.
bool AreConnected(YPlug* source, YPlug* destination)
{
    const bool oneWay = (destination->GetDirection() & YPlug::yDirectionOneWay) != 0;
    return !oneWay && source->GetDstCount() <= destination->GetSrcCount() ? source->IsConnectedDst(destination)
                                                                           : destination->IsConnectedSrc(source);
}

// True when the node is the other one or one of its ancestors. A node without children is no
// node's ancestor, which keeps a file's records, each child linked before its own children, from
// walking the whole chain above them.
bool IsSelfOrAncestorOf(YRyxNode* node, YRyxNode* other)
{
    if (node == other) return true;
    if (node->GetChildCount() == 0) return false;
    for (YRyxNode* up = other->GetParent(); up != nullptr; up = up->GetParent())
        if (up == node) return true;
    return false;
}

// One "OO" or "OP" record of "Connections".
struct YRyxConnectRecord
{
    bool objects = true; // "OO"; else "OP", to the destination's property
    int place = 0;       // among the "Connect" records
    YString source;
    YString destination;
    YString property;
};

// The nodes a record's names reach where several models bear a name (null: the name alone tells).
struct YRyxNamesakeEnds
{
    YRyxNode* source = nullptr;
    YRyxNode* destination = nullptr;
};

// The writer lists a node's links from its children and objects, and to its properties, when its
// walk of the hierarchy enters the node, each node once, in the order the models stand in the file:
// the links to a name several models bear come in their order, each model's together. Links from a
// node to its parent place the models (YRyxPlaceInFileOrder); every other link to such a name goes
// to a model its neighbours and the placed links allow, and a link from such a name (a skin link's
// node, a look-at target, a character's link) names it alone.
std::vector<YRyxNamesakeEnds>
ResolveNamesakeConnections(const std::vector<YRyxConnectRecord>& records, const YRyxFileModels& models,
                           const std::function<void(const std::string&)>& remark)
{
    static const std::string kRoot = "Model::Scene";
    std::vector<YRyxNamesakeEnds> ends(records.size());
    auto shared = [&models](const YString& name) { return models.Namesakes(name.ToChars()); };
    auto shown = [](const YString& name) { return "\"" + YRyxFileName(name.ToChars()) + "\""; };

    // Links from a node to its parent (or the root), by child and parent name, in the file's order.
    std::vector<bool> hierarchy(records.size(), false);
    std::unordered_map<std::pair<std::string, std::string>, std::deque<std::size_t>, YRyxPairHash> open;
    std::unordered_map<std::string, std::size_t> openFrom;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const YRyxConnectRecord& record = records[i];
        const std::string source = record.source.ToChars();
        const std::string destination = record.destination.ToChars();
        if (!record.objects || !models.Has(source) || !(destination == kRoot || models.Has(destination)))
            continue;
        hierarchy[i] = true;
        open[{source, destination}].push_back(i);
        ++openFrom[source];
    }
    std::vector<bool> placedRecord(records.size(), false);
    const std::vector<YRyxPlacement> placements = YRyxPlaceInFileOrder(
        models.InOrder(),
        [&](YRyxNode* model)
        {
            const auto found = openFrom.find(model->GetName());
            return found != openFrom.end() && found->second > 0;
        },
        [&](YRyxNode* parent, YRyxNode* model)
        {
            const auto found = open.find({model->GetName(), parent != nullptr ? parent->GetName() : kRoot});
            if (found == open.end() || found->second.empty()) return false;
            const std::size_t i = found->second.front();
            found->second.pop_front();
            --openFrom[model->GetName()];
            ends[i] = {model, parent};
            placedRecord[i] = true;
            return true;
        });
    // The models the placing left without a parent, by name in the file's order, for the links it
    // left (a file laid out in another order).
    std::unordered_map<std::string, std::deque<YRyxNode*>> unplaced;
    for (std::size_t m = 0; m < placements.size(); ++m)
    {
        YRyxNode* model = models.InOrder()[m];
        const std::vector<YRyxNode*>* namesakes =
            model != nullptr ? models.Namesakes(model->GetName()) : nullptr;
        if (namesakes == nullptr) continue;
        if (!placements[m].placed)
            unplaced[model->GetName()].push_back(model);
        else if (!placements[m].told)
            remark(YRyxNamesakeRemark("The link of node " + shown(model->GetName()) + " to its parent",
                                      YRyxFileName(placements[m].parent->GetName()),
                                      models.Namesakes(placements[m].parent->GetName())->size(),
                                      "it is placed under the innermost of them"));
    }
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (!hierarchy[i] || placedRecord[i]) continue;
        const YRyxConnectRecord& record = records[i];
        if (const std::vector<YRyxNode*>* namesakes = shared(record.source))
        {
            std::deque<YRyxNode*>& left = unplaced[record.source.ToChars()];
            ends[i].source = left.empty() ? namesakes->front() : left.front();
            if (!left.empty()) left.pop_front();
            remark(YRyxNamesakeRemark("The link to parent " + shown(record.destination),
                                      YRyxFileName(record.source.ToChars()), namesakes->size(),
                                      "the first of them without a parent is placed there"));
        }
        if (const std::vector<YRyxNode*>* namesakes = shared(record.destination))
        {
            // the last of them before the child: a parent stands before its children
            YRyxNode* parent = namesakes->front();
            if (ends[i].source != nullptr)
                for (YRyxNode* model : *namesakes)
                    if (model != ends[i].source && models.Place(model) < models.Place(ends[i].source))
                        parent = model;
            ends[i].destination = parent;
            remark(YRyxNamesakeRemark("The link of node " + shown(record.source) + " to its parent",
                                      YRyxFileName(record.destination.ToChars()), namesakes->size(),
                                      "it is placed under the last of them before it in the file"));
        }
    }

    // Every link to a name several models bear: the k-th model's links all stand after the
    // (k-1)-th's, and a link standing apart from the one before it (other records between them)
    // belongs to a later model. Each takes the earliest model that allows (lower), and the order
    // tells only where that is also the latest (upper).
    std::unordered_map<std::string, std::vector<std::size_t>> toName;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (shared(records[i].destination) != nullptr) toName[records[i].destination.ToChars()].push_back(i);
    for (const auto& [name, list] : toName)
    {
        const std::vector<YRyxNode*>& namesakes = *models.Namesakes(name);
        const std::size_t k = namesakes.size();
        std::unordered_map<YRyxNode*, std::size_t> number;
        for (std::size_t n = 0; n < k; ++n)
            number.emplace(namesakes[n], n + 1);
        std::vector<std::size_t> pin(list.size(), 0), lower(list.size()), upper(list.size());
        for (std::size_t j = 0; j < list.size(); ++j)
            if (hierarchy[list[j]] && ends[list[j]].destination != nullptr)
                pin[j] = number[ends[list[j]].destination];
        auto apart = [&](std::size_t j) { return records[list[j + 1]].place != records[list[j]].place + 1; };
        bool allowed = true;
        for (std::size_t j = 0; j < list.size(); ++j)
        {
            lower[j] = j == 0 ? 1 : lower[j - 1] + (apart(j - 1) ? 1 : 0);
            if (pin[j] != 0) lower[j] = std::max(lower[j], pin[j]);
        }
        for (std::size_t j = list.size(); j-- > 0;)
        {
            upper[j] = j + 1 == list.size() ? k : upper[j + 1] - (apart(j) ? 1 : 0);
            if (pin[j] != 0) upper[j] = std::min(upper[j], pin[j]);
            allowed = allowed && upper[j] >= 1 && lower[j] <= upper[j];
        }
        for (std::size_t j = 0; j < list.size(); ++j)
        {
            if (pin[j] != 0) continue;
            const std::size_t i = list[j];
            const bool told = allowed && lower[j] == upper[j];
            ends[i].destination = namesakes[allowed ? lower[j] - 1 : 0];
            if (!told)
                remark(YRyxNamesakeRemark("A link from " + shown(records[i].source),
                                          YRyxFileName(name.c_str()), k,
                                          "it goes to the first of them its place in the file allows"));
        }
    }

    // Links from such a name to anything but a parent name the node alone.
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        if (hierarchy[i]) continue;
        const YRyxConnectRecord& record = records[i];
        const std::vector<YRyxNode*>* namesakes = shared(record.source);
        if (namesakes == nullptr) continue;
        ends[i].source = namesakes->front();
        std::string to = "A link to " + shown(record.destination);
        if (!record.objects) to += " (its property \"" + std::string(record.property.ToChars()) + "\")";
        remark(YRyxNamesakeRemark(to, YRyxFileName(record.source.ToChars()), namesakes->size(),
                                  "the first of them in the file is linked"));
    }
    return ends;
}
} // namespace

bool YRyxReaderRyx::ReadDefinitionSection()
{
    m_objectTypes.clear();
    m_definitionsPlace.clear();
    m_modelCount = -1;
    if (m_file->IsBeforeVersion6()) return true;
    YRyxReadFieldBlock(*m_file, "Definitions",
                       [&]
                       {
                           m_definitionsPlace = m_file->FieldReadPlace();
                           const int count = m_file->FieldGetInstanceCount("ObjectType");
                           for (int i = 0; i < count && m_file->FieldReadBegin("ObjectType"); ++i)
                           {
                               const std::string type = m_file->FieldReadC();
                               if (type == "Model" && m_modelCount < 0)
                               {
                                   YRyxReadBlock block(*m_file);
                                   if (block.Entered()) m_modelCount = m_file->FieldReadI("Count", -1);
                               }
                               m_file->FieldReadEnd();
                               if (std::find(m_objectTypes.begin(), m_objectTypes.end(), type) == m_objectTypes.end())
                                   m_objectTypes.push_back(type);
                           }
                       });
    return true;
}

bool YRyxReaderRyx::ReadObjectSection(YRyxScene& scene)
{
    ClearMediaOrder();
    m_objectsPlace.clear();
    // Every writer lists its models (the producer cameras at least): a type list without them, or
    // models listed with no section to hold them, is a damaged name that would read as an empty
    // scene.
    const bool modelsListed = std::find(m_objectTypes.begin(), m_objectTypes.end(), "Model") != m_objectTypes.end();
    bool found = false;
    bool contradicted = false;
    YRyxReadFieldBlock(*m_file, "Objects",
                       [&]
                       {
                           found = true;
                           m_objectsPlace = m_file->FieldReadPlace();
                           const int models = m_file->FieldGetInstanceCount("Model");
                           if (modelsListed && models < m_modelCount)
                           {
                               // The count is of the models the writer wrote: one whose record
                               // name is damaged would be passed over, its subtree with it.
                               m_file->NoteReadDamage(("the \"Objects\" block at " + m_file->FieldReadPlace() +
                                                       " holds fewer models (" + std::to_string(models) +
                                                       ") than \"Definitions\" at " + m_definitionsPlace + " counts (" +
                                                       std::to_string(m_modelCount) + ")")
                                                          .c_str());
                               contradicted = true;
                               return;
                           }
                           if (!modelsListed && models > 0)
                           {
                               const std::string listed = m_definitionsPlace.empty()
                                                              ? "the file has no \"Definitions\" to list their type"
                                                              : "\"Definitions\" at " + m_definitionsPlace +
                                                                    " does not list their type";
                               m_file->NoteReadDamage(("the \"Objects\" block at " + m_file->FieldReadPlace() +
                                                       " holds models, but " + listed)
                                                          .c_str());
                               contradicted = true;
                               return;
                           }
                           for (const std::string& type : m_objectTypes)
                           {
                               const int count = m_file->FieldGetInstanceCount(type.c_str());
                               for (int i = 0; i < count && m_file->FieldReadBegin(type.c_str()); ++i)
                               {
                                   // Connections find an object by its name only: one whose name
                                   // is no text (a damaged type code) would be lost with its links.
                                   if (m_file->FieldReadGetType() != 'S')
                                   {
                                       m_file->NoteReadDamage(("\"" + type + "\" record " + std::to_string(i + 1) +
                                                               " of the \"Objects\" block at " + m_file->FieldReadPlace() +
                                                               " has a name that is no text")
                                                                  .c_str());
                                       contradicted = true;
                                       m_file->FieldReadEnd();
                                       return;
                                   }
                                   const YString name = m_file->FieldReadC();
                                   const YString subtype = m_file->FieldReadC();
                                   {
                                       YRyxReadBlock block(*m_file);
                                       if (block.Entered()) ReadObject(scene, YString(type.c_str()), subtype, name);
                                   }
                                   m_file->FieldReadEnd();
                               }
                           }
                       });
    if (!found && modelsListed)
    {
        m_file->NoteReadDamage(("\"Definitions\" at " + m_definitionsPlace +
                                " lists models, but the file has no \"Objects\" block to hold them")
                                   .c_str());
        contradicted = true;
    }
    return !contradicted;
}

void YRyxReaderRyx::ReadObject(YRyxScene& scene, const YString& type, const YString& subtype, const YString& name)
{
    YRyxSdkManager& manager = m_manager;
    auto enter = [&](YRyxObject* object)
    {
        if (object != nullptr) m_file->ObjectRegister(name, object->GetPropertyHandler());
    };
    if (type == "SceneInfo")
    {
        if (YRyxSceneInfo* old = scene.GetSceneInfo())
        {
            scene.SetSceneInfo(nullptr);
            manager.DestroyYRyxSceneInfo(old);
        }
        scene.SetSceneInfo(ReadSceneInfo(subtype));
    }
    else if (type == "Model")
    {
        YRyxNode* node = manager.CreateYRyxNode(name);
        if (node == nullptr) return;
        AddName(m_models, name, reinterpret_cast<uintptr_t>(node));
        m_fileModels.Add(node);
        ReadYRyxNode(*node);
        enter(node);
    }
    else if (type == "Material")
    {
        YRyxMaterial* material = manager.CreateYRyxMaterial(name);
        if (material == nullptr) return;
        ReadYRyxMaterial(*material);
        m_materialOrder.push_back(material->GetName());
        enter(material);
    }
    else if (type == "Texture")
    {
        YRyxTexture* texture = manager.CreateYRyxTexture(name);
        if (texture == nullptr) return;
        ReadYRyxTexture(*texture);
        m_textureOrder.push_back(texture->GetName());
        enter(texture);
    }
    else if (type == "Video")
    {
        YRyxVideo* video = manager.CreateYRyxVideo(name);
        if (video == nullptr) return;
        ReadYRyxVideo(*video);
        m_videoOrder.push_back(video->GetName());
        enter(video);
    }
    else if (type == "Deformer")
    {
        if (subtype != "Skin" && subtype != "Cluster") return;
        YRyxDeformer* deformer = manager.CreateYRyxDeformer(name, subtype);
        if (deformer == nullptr) return;
        ReadYRyxDeformer(*deformer);
        scene.AddDeformer(deformer);
        enter(deformer);
    }
    else if (type == "Pose")
    {
        if (subtype == "CharacterPose")
        {
            YRyxCharacterPose* pose = scene.GetCharacterPose(scene.CreateCharacterPoseToRead(name));
            if (pose != nullptr && !ReadYRyxCharacterPose(*pose)) DestroyCharacterPose(scene, pose);
        }
        else if (subtype == "BindPose" || subtype == "RestPose")
        {
            YRyxPose* pose = manager.CreateYRyxPose(name, subtype == "BindPose");
            if (pose == nullptr) return;
            if (!ReadYRyxPose(*pose) || !scene.AddPose(pose)) manager.DestroyYRyxPose(pose);
        }
    }
    else if (type == "GenericNode")
    {
        YRyxGenericNode* genericNode = manager.CreateYRyxGenericNode(name);
        if (genericNode == nullptr) return;
        ReadYRyxGenericNode(*genericNode);
        scene.AddGenericNode(genericNode);
        enter(genericNode);
    }
    else if (type == "Constraint")
    {
        if (subtype != "Character") return;
        YRyxCharacter* character = scene.GetCharacter(scene.CreateCharacter(name));
        if (character == nullptr) return;
        // Held until it is registered: the read calls out.
        YRyxTakeNodeContainer::Hold hold(character);
        ReadYRyxCharacter(*character);
        enter(character);
    }
    else if (type == "ControlSetPlug")
    {
        if (subtype != "ControlSetPlug") return;
        YRyxControlSetPlug* plug = scene.GetControlSetPlug(scene.CreateControlSetPlug(name));
        if (plug == nullptr) return;
        m_file->FieldReadI("Version", 100);
        YArrayTemplate<YProperty*> properties;
        plug->FillPropertyList(&properties);
        m_file->FieldReadPropertiesList(properties, plug->GetPropertyHandler());
        PublishYRyxProperties(*plug);
        enter(plug);
    }
}

void YRyxReaderRyx::PublishYRyxProperties(YRyxTakeNodeContainer& object)
{
    object.PublishProperties();
}

void YRyxReaderRyx::UnregisterNodes(const std::vector<YRyxNode*>& nodes)
{
    // At once: many nodes of one name would each search the entries of that name.
    std::vector<IYObject*> handlers;
    handlers.reserve(nodes.size());
    for (YRyxNode* node : nodes)
        if (YRyxPropertyHandler* handler = node->GetPropertyHandler()) handlers.push_back(handler);
    m_file->ObjectUnregister(handlers);
}

void YRyxReaderRyx::RemoveFromNameSets(const std::unordered_set<uintptr_t>& nodes)
{
    if (nodes.empty()) return;
    for (YCharPtrSet* set : {&m_models, &m_targetNames, &m_upVectorNames, &m_cameraBackgroundNames})
        for (int i = set->GetCount() - 1; i >= 0; --i)
            if (nodes.count(set->GetFromIndex(i)) != 0) set->RemoveFromIndex(i);
    m_fileModels.Forget(nodes);
}

void YRyxReaderRyx::ForgetNodes(const std::vector<YRyxNode*>& nodes)
{
    UnregisterNodes(nodes);
    std::unordered_set<uintptr_t> values;
    for (YRyxNode* node : nodes)
        values.insert(reinterpret_cast<uintptr_t>(node));
    RemoveFromNameSets(values);
}

void YRyxReaderRyx::InstallProducerCameras(YRyxScene& scene)
{
    YRyxGlobalCameraSettings* settings = scene.GetGlobalCameraSettings();
    std::vector<YRyxNode*> switchers;
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node == nullptr) continue;
        if (YRyxCamera* camera = node->GetCamera())
        {
            if (settings != nullptr) settings->CopyProducerCamera(node->GetNameWithoutNameSpacePrefix(), camera);
        }
        else if (node->GetCameraSwitcher() != nullptr)
        {
            switchers.push_back(node);
        }
    }
    // The scene keeps the last in name order. Each replacement destroys the node installed before
    // it with its subtree: those nodes leave the registry first, so that no "Connect" reaches
    // them, and the name sets after the loop.
    std::unordered_set<uintptr_t> gone;
    for (YRyxNode* node : switchers)
    {
        if (gone.count(reinterpret_cast<uintptr_t>(node)) != 0) continue;
        std::vector<YRyxNode*> subtree;
        if (YRyxNode* current = scene.GetCameraSwitcher(); current != nullptr && current != node)
        {
            subtree = SubtreeOf(current);
            // A later switcher inside the subtree goes with it and is not installed.
            if (std::find(subtree.begin(), subtree.end(), node) != subtree.end()) continue;
        }
        UnregisterNodes(subtree);
        for (YRyxNode* below : subtree)
            gone.insert(reinterpret_cast<uintptr_t>(below));
        scene.ReplaceCameraSwitcher(node);
    }
    RemoveFromNameSets(gone);
}

void YRyxReaderRyx::DestroyModelsOutsideTheScene(YRyxScene& scene)
{
    std::vector<YRyxNode*> outside;
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node != nullptr && node->GetParent() == nullptr && node != scene.GetRootNode() &&
            node != scene.GetCameraSwitcher())
            outside.push_back(node);
    }
    // Without parents, their subtrees do not overlap. Forgotten at once: each pass over the name
    // sets costs their size.
    std::vector<YRyxNode*> gone;
    for (YRyxNode* node : outside)
        for (YRyxNode* below : SubtreeOf(node))
            gone.push_back(below);
    ForgetNodes(gone);
    for (YRyxNode* node : outside)
        m_manager.DestroyYRyxNode(node, true);
}

bool YRyxReaderRyx::ReadConnectionSection(YRyxScene&)
{
    bool broken = false;
    std::vector<YRyxConnectRecord> records;
    const bool found = YRyxReadFieldBlock(
        *m_file, "Connections",
        [&]
        {
            const int count = m_file->FieldGetInstanceCount("Connect");
            for (int i = 0; i < count && !broken && m_file->FieldReadBegin("Connect"); ++i)
            {
                // A kind or a name that is no text (a damaged type code) would leave a node out
                // of the hierarchy, its subtree with it.
                auto text = [&]() -> YString
                {
                    if (m_file->FieldReadGetType() != 'S' && !broken)
                    {
                        m_file->NoteReadDamage(("\"Connect\" record " + std::to_string(i + 1) +
                                                " of the \"Connections\" block at " + m_file->FieldReadPlace() +
                                                " holds a value that is no text")
                                                   .c_str());
                        broken = true;
                    }
                    return m_file->FieldReadC();
                };
                std::string kind = text().ToChars();
                if (kind.size() > kConnectKindLength) kind.resize(kConnectKindLength);
                if (kind == "OO" || kind == "OP")
                {
                    YRyxConnectRecord record;
                    record.objects = kind == "OO";
                    record.place = i;
                    record.source = text();
                    record.destination = text();
                    if (!record.objects) record.property = text();
                    records.push_back(std::move(record));
                }
                m_file->FieldReadEnd();
            }
        });
    if (broken) return false;
    // The nodes of names several models bear, told apart by the order of the file.
    const std::vector<YRyxNamesakeEnds> ends =
        m_fileModels.AnyShared()
            ? ResolveNamesakeConnections(records, m_fileModels,
                                         [this](const std::string& text) { Remark(text); })
            : std::vector<YRyxNamesakeEnds>();
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const YRyxConnectRecord& record = records[i];
        YRyxNode* sourceNode = i < ends.size() ? ends[i].source : nullptr;
        YRyxNode* destinationNode = i < ends.size() ? ends[i].destination : nullptr;
        YPlug* source = sourceNode != nullptr ? AsObject(sourceNode->GetPropertyHandler())
                                              : AsObject(m_file->ObjectFetch(record.source));
        YObject* object = destinationNode != nullptr ? AsObject(destinationNode->GetPropertyHandler())
                                                     : AsObject(m_file->ObjectFetch(record.destination));
        YPlug* destination = object;
        if (!record.objects && object != nullptr) destination = object->FindPropertyByName(record.property);
        if (source == nullptr || destination == nullptr || AreConnected(source, destination)) continue;
        // A node under itself or one of its descendants would make every walk of the tree endless.
        YRyxNode* child = NodeOf(source);
        YRyxNode* parent = NodeOf(destination);
        if (child != nullptr && parent != nullptr && IsSelfOrAncestorOf(child, parent)) continue;
        destination->ConnectSrc(source);
    }
    if (found) return true;
    // Without the block nothing places the nodes: cameras and switchers alone need no place.
    for (int i = 0; i < m_models.GetCount(); ++i)
    {
        const auto* node = reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i));
        if (node == nullptr || node->GetCamera() != nullptr || node->GetCameraSwitcher() != nullptr) continue;
        m_file->NoteReadDamage(("the \"Objects\" block at " + m_objectsPlace + " holds nodes (\"" +
                                std::string(node->GetName()) + "\" first), but the file has no \"Connections\" block to place them")
                                   .c_str());
        return false;
    }
    return true;
}

void YRyxReaderRyx::PostPass(YRyxScene& scene)
{
    scene.BuildMaterialLayersDirectArray();
    scene.BuildTextureLayersDirectArray();
    CheckSceneLayerIndices(scene);
    DropClusterIndicesOutside(scene);
    scene.BuildYRyxLinkFromYRyxDeformer();
    // The deformers go: their names leave the registry first.
    for (int i = 0; i < scene.GetDeformerCount(); ++i)
        if (YRyxDeformer* deformer = scene.GetDeformer(i))
            if (YRyxPropertyHandler* handler = deformer->GetPropertyHandler()) m_file->ObjectUnregister(handler);
    scene.RemoveYRyxDeformers();
    ApplyMediaOrder(scene);
}

void YRyxReaderRyx::ClearMediaOrder()
{
    m_materialOrder.clear();
    m_textureOrder.clear();
    m_videoOrder.clear();
}

void YRyxReaderRyx::ApplyMediaOrder(YRyxScene& scene)
{
    // They join the registry as connections reach them, in another order than the file's.
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return;
    entity->OrderMaterials(m_materialOrder);
    entity->OrderTextures(m_textureOrder);
    entity->OrderVideos(m_videoOrder);
}

} // namespace ryxsdk_600

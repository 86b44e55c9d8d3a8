// Files of other writers whose nodes share a name, in every RYX row of the exporter: each node
// comes back once, under its own parent, with its own values and take keys; and every kind of link
// a file makes to a node by its name reaches the node it was made to, or a warning names the name
// and what the read did with the link. The files are written here with names of their own and then
// given the shared names, byte for byte (an enciphered file: field for field). The outcome's verdict
// (io/tests/yryxoutcome.h) holds the whole read against the same file of plain names read, its nodes
// given the shared names: what differs, the read's message names. RYX_SWEEP_TABLES prints the tables.
#include "ryxformat/tests/ryxformattest.h"

#include "ryxformat/yryxnodesbyname.h"
#include "foundation/tests/sweeptable.h"
#include "io/tests/yryxoutcome.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxnodeproperties.h"

#include <fstream>
#include <iterator>

namespace
{
using namespace ryxformattest;

// A text of that length (4 or more) that no other text of the files holds.
std::string NamesakeMarker(size_t index, size_t length)
{
    std::string marker = "Qz";
    for (size_t n = index; marker.size() < 4; n /= 26)
        marker += char('a' + n % 26);
    while (marker.size() < length)
        marker += 'q';
    return marker;
}

std::string NamesakeText(const std::string& text,
                         const std::vector<std::pair<std::string, std::string>>& names)
{
    std::string out = text;
    for (const auto& [from, to] : names)
        for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
            out.replace(at, from.size(), to);
    return out;
}

// Copies the current list of the source, instance by instance, into the destination with the names
// replaced in every text; the records the file container writes itself are its own at the top.
void NamesakeCopyFields(YRyx& source, YRyx& destination,
                        const std::vector<std::pair<std::string, std::string>>& names, bool top)
{
    static const char* const kContainerRecords[] = {
        "RYXHeaderExtension", "FileId", "Source", "CreationTime", "Creator", "NodeId", "Param2a"};
    for (int f = 0; f < source.FieldGetCount(); ++f)
    {
        const std::string name = source.FieldGetName(f);
        if (top && std::find(std::begin(kContainerRecords), std::end(kContainerRecords), name) !=
                       std::end(kContainerRecords))
            continue;
        for (int n = 0; n < source.FieldGetInstanceCount(name.c_str()); ++n)
        {
            ASSERT_TRUE(source.FieldReadBegin(f, n)) << name;
            destination.FieldWriteBegin(name.c_str());
            while (source.FieldReadGetRemain() > 0)
            {
                switch (source.FieldReadGetType())
                {
                case 'C':
                    destination.FieldWriteCH(source.FieldReadCH());
                    break;
                case 'I':
                    destination.FieldWriteI(source.FieldReadI());
                    break;
                case 'L':
                    destination.FieldWriteLL(source.FieldReadLL());
                    break;
                case 'F':
                    destination.FieldWriteF(source.FieldReadF());
                    break;
                case 'D':
                    destination.FieldWriteD(source.FieldReadD());
                    break;
                case 'R':
                {
                    int length = 0;
                    const char* bytes = source.FieldReadR(length);
                    destination.FieldWriteR(bytes, length);
                    break;
                }
                default:
                    destination.FieldWriteC(NamesakeText(source.FieldReadC(), names).c_str());
                    break;
                }
            }
            if (source.FieldReadIsBlock() && source.FieldReadBlockBegin())
            {
                destination.FieldWriteBlockBegin();
                NamesakeCopyFields(source, destination, names, false);
                destination.FieldWriteBlockEnd();
                source.FieldReadBlockEnd();
            }
            destination.FieldWriteEnd();
            source.FieldReadEnd();
        }
    }
}

// Gives the file's texts the names: byte for byte where its bytes show them, else (an enciphered
// file) field for field into a file of the same kind and version.
void NamesakeRename(const std::string& path, const std::vector<std::pair<std::string, std::string>>& names)
{
    const Bytes bytes = ryxtest::ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    if (text.find(names.front().first) != std::string::npos)
    {
        const std::string renamed = NamesakeText(text, names);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(renamed.data(), std::streamsize(renamed.size()));
        return;
    }
    YRyx source;
    YRyxFileHeaderInfo info;
    ASSERT_TRUE(source.ProjectOpen(path.c_str(), false, false, &info)) << source.GetLastErrorString();
    YRyx destination;
    const std::string copy = path + ".copy";
    info.mFileVersion = source.ProjectGetSectionVersion(0);
    ASSERT_TRUE(
        destination.ProjectCreateDirect(copy.c_str(), source.IsBinary(), source.IsEnciphered(), &info))
        << destination.GetLastErrorString();
    for (int s = 0; s <= source.ProjectGetExtensionSectionCount(); ++s)
    {
        ASSERT_TRUE(source.ProjectOpenSection(s)) << s;
        if (s > 0)
        {
            ASSERT_TRUE(destination.ProjectCreateExtensionSection(false)) << destination.GetLastErrorString();
        }
        NamesakeCopyFields(source, destination, names, true);
        source.ProjectCloseSection();
        destination.ProjectCloseSection();
    }
    ASSERT_TRUE(destination.ProjectClose()) << destination.GetLastErrorString();
    source.ProjectClose();
    ASSERT_EQ(std::rename(copy.c_str(), path.c_str()), 0);
}

class RyxNamesakeSweep : public RyxFormatTest
{
protected:
    // Reads the file into a new scene; the importer's message (what it warns of) in m_message.
    YRyxScene* Read(const std::string& path)
    {
        YRyxScene* scene = manager->CreateYRyxScene();
        YRyxImporter* importer = manager->CreateYRyxImporter();
        const bool read = importer->Initialize(path.c_str()) && importer->Import(*scene);
        YString message;
        importer->GetMessage(message);
        m_message = read ? message.ToChars() : std::string("read failed: ") + importer->GetLastErrorString();
        manager->DestroyYRyxImporter(importer);
        m_scenes.push_back(scene);
        return scene;
    }

    void TearDown() override
    {
        for (YRyxScene* scene : m_scenes)
            manager->DestroyYRyxScene(scene, true);
        m_scenes.clear();
        RyxFormatTest::TearDown();
    }

    // The nodes below the root whose default translation x is that value.
    static std::vector<YRyxNode*> NodesAt(YRyxScene& scene, double x)
    {
        std::vector<YRyxNode*> found;
        YRyxForEachNodeBelow(scene.GetRootNode(),
                             [&](YRyxNode& node)
                             {
                                 YRyxVector4 t;
                                 node.GetDefaultT(t);
                                 if (t[0] == x) found.push_back(&node);
                             });
        return found;
    }

    // The first key value of the take's translation Y, or 0.
    static float WalkKey(YRyxTakeNodeContainer& object)
    {
        YRyxTakeNode* take = TakeNodeNamed(object, "Walk");
        YFCurve* curve = take != nullptr ? take->GetTranslationY() : nullptr;
        return curve != nullptr && curve->KeyGetCount() > 0 ? curve->KeyGetValue(0) : 0.f;
    }

    // The scene read as the verdict sees it, each node k of the file (the one at translation x k + 1)
    // named after names[k] and its place ("twin#1"): a file's namesakes and a file of plain names
    // compare node by node, whatever order a read gives them (a version 5 read sorts them by name).
    // The times and the current take are the plain read's.
    ryxoutcome::Outcome Seen(YRyxScene& scene, const std::vector<std::string>& names, const ryxoutcome::RoadTimes& times,
                             const std::string& current) const
    {
        for (size_t k = 0; k < names.size(); ++k)
            for (YRyxNode* node : NodesAt(scene, double(k + 1)))
                node->SetName((std::string(node->GetNameSpacePrefix().ToChars()) + names[k] + "#" + std::to_string(k)).c_str());
        ryxoutcome::Outcome outcome;
        outcome.scene = ryxoutcome::RoadCaptureScene(scene, times, current);
        outcome.messages = m_message;
        return outcome;
    }

    // The verdict on the read of the file once it holds the shared names (renames: the plain name of
    // each, then the shared one) against the read of the file of plain names, node k of each the
    // file's node k (names[k] its shared name): "" when the same or named, else the first difference.
    // The read of shared names is the last scene read.
    std::string WholeRead(const std::string& path, const std::vector<std::pair<std::string, std::string>>& renames,
                          const std::vector<std::string>& names)
    {
        YRyxScene* plain = Read(path);
        const ryxoutcome::RoadTimes times = ryxoutcome::RoadSampleTimes(*plain);
        const std::string current = plain->GetCurrentTakeName();
        const ryxoutcome::Outcome plainly = Seen(*plain, names, times, current);
        NamesakeRename(path, renames);
        if (::testing::Test::HasFatalFailure()) return "not renamed";
        YRyxScene* read = Read(path);
        ryxoutcome::Outcome shared = Seen(*read, names, times, current);
        const std::string verdict = ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(plainly, shared), shared);
        // the read's nodes by their names again, for the checks that follow
        for (size_t k = 0; k < names.size(); ++k)
            for (YRyxNode* node : NodesAt(*read, double(k + 1)))
                node->SetName((std::string(node->GetNameSpacePrefix().ToChars()) + names[k]).c_str());
        return verdict == "same" || verdict == "named" ? "" : verdict;
    }

    // A line of the message that names the name as the file has it.
    bool Named(const std::string& name) const
    {
        return m_message.find("\"" + name + "\"") != std::string::npos;
    }

    std::string m_message;
    std::vector<YRyxScene*> m_scenes;
};

// ---- files whose nodes share a name ----

struct NamesakeNode
{
    std::string name;
    int parent = -1; // an earlier node, or -1 for the top
};

struct NamesakeFile
{
    std::string name;
    std::vector<NamesakeNode> nodes;
};

const NamesakeFile kNamesakeFiles[] = {
    {"two siblings of one name", {{"twin"}, {"twin"}}},
    {"one name under two parents", {{"tips"}, {"ns::odd"}, {"tips", 1}}},
    {"one name under two parents, the inner one first", {{"ns::odd"}, {"tips", 0}, {"tips"}}},
    {"one name as parent and child", {{"arms"}, {"arms", 0}}},
    {"a name under each of two parents of one name", {{"twin"}, {"kids", 0}, {"twin"}, {"kids", 2}}},
    {"a name beside its namesake's parent", {{"tops"}, {"amid", 0}, {"leaf", 1}, {"leaf", 0}}},
    {"one name at three depths", {{"deep"}, {"deep", 0}, {"deep", 1}}},
};

// Each node k: translation x k + 1, and a key of value 10 (k + 1) on translation Y in "Walk". A
// node comes back once, named as the file names it, under the node of its parent, with its key; or
// the read's message names it.
TEST_F(RyxNamesakeSweep, FilesWithNodesOfOneName)
{
    SweepTable table("RYX reader: files other writers write with nodes of one name", "file");
    table.Holding({"comes back", "named"});
    for (const NamesakeFile& file : kNamesakeFiles)
        for (int row : RyxExporterRows())
        {
            const std::string column = YRyxExporter::GetFileFormatDescription(row);
            YRyxScene* source = manager->CreateYRyxScene();
            m_scenes.push_back(source);
            std::vector<YRyxNode*> made;
            std::vector<std::pair<std::string, std::string>> names;
            for (size_t k = 0; k < file.nodes.size(); ++k)
            {
                const NamesakeNode& node = file.nodes[k];
                names.emplace_back(NamesakeMarker(k, node.name.size()), node.name);
                made.push_back(AddNode(*manager,
                                       node.parent < 0 ? source->GetRootNode() : made[size_t(node.parent)],
                                       names.back().first));
                made.back()->SetDefaultT(YRyxVector4(double(k + 1), 0, 0));
            }
            // the take once every node is made: it makes its take nodes on the nodes there are
            ASSERT_TRUE(source->CreateTake("Walk"));
            for (size_t k = 0; k < made.size(); ++k)
                SetTakeKeys(*made[k], "Walk", [](YRyxTakeNode& t) { return t.GetTranslationY(); },
                            {{0.0, 10.f * float(k + 1)}});
            const std::string path = Path("file" + std::to_string(row) + ".ryx");
            std::string failure;
            ASSERT_TRUE(ExportScene(*manager, *source, row, path, "", &failure)) << failure;
            std::vector<std::string> shared;
            for (const NamesakeNode& node : file.nodes)
                shared.push_back(node.name);
            const std::string whole = WholeRead(path, names, shared);
            ASSERT_FALSE(HasFatalFailure());
            YRyxScene* read = m_scenes.back();
            std::vector<YRyxNode*> found(file.nodes.size(), nullptr);
            std::vector<std::string> wrong;
            bool named = false;
            for (size_t k = 0; k < file.nodes.size(); ++k)
            {
                const std::vector<YRyxNode*> at = NodesAt(*read, double(k + 1));
                if (at.size() == 1) found[k] = at.front();
            }
            for (size_t k = 0; k < file.nodes.size(); ++k)
            {
                const NamesakeNode& node = file.nodes[k];
                std::string fault;
                if (found[k] == nullptr)
                    fault = "did not come back once";
                else if (found[k]->GetName() != "Model::" + node.name)
                    fault = std::string("came back as ") + found[k]->GetName();
                else if (found[k]->GetParent() !=
                         (node.parent < 0 ? read->GetRootNode() : found[size_t(node.parent)]))
                    fault = "came back under another parent";
                else if (WalkKey(*found[k]) != 10.f * float(k + 1))
                    fault = "came back with another node's keys";
                if (fault.empty()) continue;
                if (Named(node.name))
                    named = true;
                else
                    wrong.push_back("\"" + node.name + "\" (" + std::to_string(k) + ") " + fault);
            }
            const std::string verdict =
                !wrong.empty()
                    ? wrong.front() + (wrong.size() > 1 ? " (+" + std::to_string(wrong.size() - 1) + ")" : "")
                : !whole.empty() ? whole
                : named          ? "named"
                                 : "comes back";
            table.Set(file.name, column, verdict);
            EXPECT_TRUE(table.Passes(verdict)) << file.name << ", " << column << ": " << verdict << "\n"
                                               << m_message;
        }
}

// ---- links to a node by its name ----

// The node of the list's handler at that place, or null.
const YRyxNode* NamesakeListNode(YPropertyObjectList* list, int index)
{
    YObject* object = list != nullptr && index < list->GetCount() ? list->GetAt(index) : nullptr;
    return object != nullptr && object->Is(YRyxNodeProperties::ClassId)
               ? static_cast<YRyxNodeProperties*>(object)->GetYRyxNode()
               : nullptr;
}

// The one namesake for which the test holds, or null (none, or both).
const YRyxNode* NamesakeWhere(const std::vector<YRyxNode*>& namesakes,
                              const std::function<bool(YRyxNode&)>& holds)
{
    const YRyxNode* found = nullptr;
    for (YRyxNode* node : namesakes)
        if (node != nullptr && holds(*node))
        {
            if (found != nullptr) return nullptr;
            found = node;
        }
    return found;
}

// A kind of link to a node: how a scene makes it to one node, and which node the scene read has it
// reach (null for none). The namesakes are meshes, or cameras.
struct NamesakeLink
{
    std::string name;
    bool cameras;
    std::function<void(YRyxSdkManager&, YRyxScene&, YRyxNode& to)> make;
    std::function<const YRyxNode*(YRyxScene&, const std::vector<YRyxNode*>& namesakes)> reached;
};

std::vector<NamesakeLink> NamesakeLinks()
{
    auto root = [](YRyxScene& scene) { return scene.GetRootNode(); };
    auto child = [](YRyxScene& scene, const char* name)
    { return scene.GetRootNode()->FindChild(name, true); };
    // The namesake with keys on its translation Y in "Walk".
    auto keyedInWalk = [](YRyxScene&, const std::vector<YRyxNode*>& namesakes)
    {
        return NamesakeWhere(namesakes,
                             [](YRyxNode& node)
                             {
                                 YRyxTakeNode* take = TakeNodeNamed(node, "Walk");
                                 return take != nullptr && take->GetTranslationY() != nullptr &&
                                        take->GetTranslationY()->KeyGetCount() > 0;
                             });
    };
    auto bodyLink = [child](YRyxScene& scene) -> YRyxLink*
    {
        YRyxNode* body = child(scene, "body");
        YRyxMesh* mesh = body != nullptr ? body->GetMesh() : nullptr;
        return mesh != nullptr && mesh->GetLinkCount() == 1 ? mesh->GetLink(0) : nullptr;
    };
    auto camera = [child](YRyxScene& scene) { return child(scene, "cams"); };
    auto hero = [](YRyxScene& scene)
    { return scene.GetCharacterCount() == 1 ? scene.GetCharacter(0) : nullptr; };
    return {
        {"parent of a node", false,
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode& to) { AddNode(manager, &to, "kids"); },
         [child](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         { return child(scene, "kids") != nullptr ? child(scene, "kids")->GetParent() : nullptr; }},
        {"take keys", false,
         [](YRyxSdkManager&, YRyxScene&, YRyxNode& to) {
             SetTakeKeys(to, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationY(); }, {{0.0, 5.f}});
         },
         keyedInWalk},
        // The other namesake has no take node of the take, and so no record in it.
        {"take keys, the other without the take", false,
         [](YRyxSdkManager&, YRyxScene& scene, YRyxNode& to)
         {
             for (int c = 0; c < 2; ++c)
             {
                 YRyxNode* other = scene.GetRootNode()->GetChild(c);
                 if (other == &to) continue;
                 EXPECT_TRUE(other->RemoveTakeNode("Walk"));
             }
             SetTakeKeys(to, "Walk", [](YRyxTakeNode& t) { return t.GetTranslationY(); }, {{0.0, 5.f}});
         },
         keyedInWalk},
        {"material and texture", false,
         [](YRyxSdkManager& manager, YRyxScene&, YRyxNode& to)
         {
             YRyxTexture* texture = manager.CreateYRyxTexture("mark");
             texture->SetFileName("/maps/mark.png");
             DressMesh(*to.GetMesh(), manager.CreateYRyxMaterial("gold"), texture);
         },
         [](YRyxScene&, const std::vector<YRyxNode*>& namesakes)
         {
             return NamesakeWhere(namesakes,
                                  [](YRyxNode& node)
                                  {
                                      YRyxMesh* mesh = node.GetMesh();
                                      return mesh != nullptr && mesh->GMC(0) == 1 && mesh->GTC(0) == 1;
                                  });
         }},
        // Each namesake with its own: the links of each stand apart in the file.
        {"own material and texture, beside the other's", false,
         [](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to)
         {
             YRyxNode* root = scene.GetRootNode();
             for (int c = 0; c < 2; ++c)
             {
                 YRyxNode* node = root->GetChild(c);
                 YRyxTexture* texture = manager.CreateYRyxTexture(node == &to ? "mark" : "plain");
                 texture->SetFileName(node == &to ? "/maps/mark.png" : "/maps/plain.png");
                 DressMesh(*node->GetMesh(), manager.CreateYRyxMaterial(node == &to ? "gold" : "lead"),
                           texture);
             }
         },
         [](YRyxScene&, const std::vector<YRyxNode*>& namesakes)
         {
             return NamesakeWhere(namesakes,
                                  [](YRyxNode& node)
                                  {
                                      YRyxMesh* mesh = node.GetMesh();
                                      return mesh != nullptr && mesh->GMC(0) == 1 && mesh->GTC(0) == 1 &&
                                             std::string(mesh->GM(0, 0)->GetName()) == "Material::gold" &&
                                             std::string(mesh->GT(0, 0)->GetName()) == "Texture::mark";
                                  });
         }},
        {"skin of the node", false,
         [root](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to) {
             AddLinkTo(manager, *to.GetMesh(), AddNode(manager, root(scene), "bone"), YRyxLink::eAdditive,
                       {0, 1});
         },
         [](YRyxScene&, const std::vector<YRyxNode*>& namesakes)
         {
             return NamesakeWhere(namesakes,
                                  [](YRyxNode& node) {
                                      return node.GetMesh() != nullptr && node.GetMesh()->GetLinkCount() == 1;
                                  });
         }},
        {"node a skin link names", false,
         [root](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to)
         {
             AddLinkTo(manager, *AddMeshNode(manager, root(scene), "body", 3, {{0, 1, 2}}), &to,
                       YRyxLink::eAdditive, {0, 1});
         },
         [bodyLink](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         { return bodyLink(scene) != nullptr ? bodyLink(scene)->GetLink() : nullptr; }},
        {"associate model of a skin link", false,
         [root](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to)
         {
             YRyxMesh* body = AddMeshNode(manager, root(scene), "body", 3, {{0, 1, 2}});
             AddLinkTo(manager, *body, AddNode(manager, root(scene), "bone"), YRyxLink::eAdditive, {0, 1},
                       &to);
         },
         [bodyLink](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         { return bodyLink(scene) != nullptr ? bodyLink(scene)->GetAssociateModel() : nullptr; }},
        {"look-at target", false,
         [root](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to) {
             AddAttributeNode(manager, root(scene), "cams", MakeCamera(manager, 2, 3, 1, 35.0))
                 ->SetTarget(&to);
         },
         [camera](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         { return camera(scene) != nullptr ? camera(scene)->GetTarget() : nullptr; }},
        {"up-vector node", false,
         [root](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to) {
             AddAttributeNode(manager, root(scene), "cams", MakeCamera(manager, 2, 3, 1, 35.0))
                 ->SetTargetUp(&to);
         },
         [camera](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         { return camera(scene) != nullptr ? camera(scene)->GetTargetUp() : nullptr; }},
        {"character link", false,
         [](YRyxSdkManager&, YRyxScene& scene, YRyxNode& to) {
             EXPECT_TRUE(
                 AddCharacter(scene, "Hero")->SetCharacterLink(eCharacterHips, CharacterLinkOf(1, "", &to)));
         },
         [hero](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         {
             YRyxCharacterLink link;
             return hero(scene) != nullptr && hero(scene)->GetCharacterLink(eCharacterHips, &link)
                        ? link.mNode
                        : nullptr;
         }},
        {"control-set link and effector", false,
         [](YRyxSdkManager&, YRyxScene& scene, YRyxNode& to)
         {
             YRyxControlSet& set = AddCharacter(scene, "Hero")->GetControlSet();
             YRyxControlSetLink link;
             link.mNode = &to;
             EXPECT_TRUE(set.SetControlSetLink(eCharacterHips, link));
             YRyxEffector effector;
             effector.mNode = &to;
             EXPECT_TRUE(set.SetEffector(eHipsEffector, effector));
         },
         [hero](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         {
             YRyxControlSetLink link;
             YRyxEffector effector;
             if (hero(scene) == nullptr ||
                 !hero(scene)->GetControlSet().GetControlSetLink(eCharacterHips, &link) ||
                 !hero(scene)->GetControlSet().GetEffector(eHipsEffector, &effector) ||
                 link.mNode != effector.mNode)
                 return nullptr;
             return link.mNode;
         }},
        {"control set plug list", false,
         [](YRyxSdkManager&, YRyxScene& scene, YRyxNode& to)
         {
             YRyxControlSetPlug* plug = scene.GetControlSetPlug(scene.CreateControlSetPlug("Rig plug"));
             auto& properties = *static_cast<YRyxControlSetPlugProperties*>(plug->GetPropertyHandler());
             EXPECT_TRUE(properties.GetBodyPartList(0)->Add(to.GetPropertyHandler()));
         },
         [](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         {
             if (scene.GetControlSetPlugCount() != 1) return nullptr;
             auto& properties = *static_cast<YRyxControlSetPlugProperties*>(
                 scene.GetControlSetPlug(0)->GetPropertyHandler());
             return NamesakeListNode(properties.GetBodyPartList(0), 0);
         }},
        // A pose entry holds a name only: it reaches the node of that name, when only one bears it.
        {"bind pose entry", false,
         [](YRyxSdkManager& manager, YRyxScene& scene, YRyxNode& to)
         {
             YRyxPose* pose = manager.CreateYRyxPose("bind", true);
             YRyxMatrix matrix;
             matrix[12] = 3;
             EXPECT_GE(pose->Add(to.GetName(), matrix), 0);
             EXPECT_TRUE(scene.AddPose(pose));
         },
         [](YRyxScene& scene, const std::vector<YRyxNode*>& namesakes) -> const YRyxNode*
         {
             const YRyxPose* pose = scene.GetPoseCount() == 1 ? scene.GetPose(0) : nullptr;
             if (pose == nullptr || pose->GetCount() != 1) return nullptr;
             return NamesakeWhere(namesakes,
                                  [pose](YRyxNode& node) { return pose->GetNodeName(0) == node.GetName(); });
         }},
        // The switcher's index counts the scene's cameras in depth-first order.
        {"camera of the camera switcher", true,
         [](YRyxSdkManager&, YRyxScene& scene, YRyxNode& to)
         {
             YRyxNode* root = scene.GetRootNode();
             scene.GetCameraSwitcher()->GetCameraSwitcher()->SetDefaultCameraIndex(
                 root->GetChild(0) == &to ? 1 : 2);
         },
         [](YRyxScene& scene, const std::vector<YRyxNode*>&) -> const YRyxNode*
         {
             YRyxNode* node = scene.GetCameraSwitcher();
             if (node == nullptr || node->GetCameraSwitcher() == nullptr) return nullptr;
             int index = node->GetCameraSwitcher()->GetDefaultCameraIndex();
             const YRyxNode* found = nullptr;
             YRyxForEachNodeBelow(scene.GetRootNode(),
                                  [&](YRyxNode& below)
                                  {
                                      if (below.GetCamera() != nullptr && --index == 0) found = &below;
                                  });
             return found;
         }},
    };
}

// Two nodes of one name, "twin" (translation x 1 and 2, in the file's order), and one link to one of
// them: the read scene's link reaches that one, or the read's message names "twin". A link that a
// row does not carry even between nodes of names of their own is left out ("not carried"). Without
// RYX_SWEEP_FULL, every third cell.
TEST_F(RyxNamesakeSweep, LinksToANodeOfASharedName)
{
    SweepTable table("RYX reader: links to a node whose name another node bears", "link, to the namesake");
    table.Holding({"comes back", "named"});
    table.NotApplicable({"not carried"});
    size_t cell = 0;
    for (const NamesakeLink& link : NamesakeLinks())
        for (int to = 0; to < 2; ++to)
            for (int row : RyxExporterRows())
            {
                if (!SweepTable::Full() && cell++ % 3 != 0) continue;
                const std::string where = link.name + (to == 0 ? ", the first" : ", the second");
                const std::string column = YRyxExporter::GetFileFormatDescription(row);
                const std::string marker = NamesakeMarker(0, 4);
                YRyxScene* source = manager->CreateYRyxScene();
                m_scenes.push_back(source);
                std::vector<YRyxNode*> namesakes;
                for (int k = 0; k < 2; ++k)
                {
                    const std::string name = k == 0 ? "twin" : marker;
                    YRyxNode* node =
                        link.cameras
                            ? AddAttributeNode(*manager, source->GetRootNode(), name,
                                               MakeCamera(*manager, 2, 3, 1, 35.0))
                            : AddMeshNode(*manager, source->GetRootNode(), name, 3, {{0, 1, 2}})->GetNode();
                    node->SetDefaultT(YRyxVector4(double(k + 1), 0, 0));
                    namesakes.push_back(node);
                }
                ASSERT_TRUE(source->CreateTake("Walk"));
                link.make(*manager, *source, *namesakes[size_t(to)]);
                ASSERT_FALSE(HasFatalFailure()) << where;
                const std::string path = Path("link" + std::to_string(row) + ".ryx");
                std::string failure;
                ASSERT_TRUE(ExportScene(*manager, *source, row, path, "", &failure))
                    << where << ": " << failure;
                auto verdictOf = [&](YRyxScene& read)
                {
                    std::vector<YRyxNode*> found;
                    for (int k = 0; k < 2; ++k)
                    {
                        const std::vector<YRyxNode*> at = NodesAt(read, double(k + 1));
                        found.push_back(at.size() == 1 ? at.front() : nullptr);
                    }
                    if (found[0] == nullptr || found[1] == nullptr)
                        return std::string("a namesake did not come back once");
                    const YRyxNode* reached = link.reached(read, found);
                    if (reached == found[size_t(to)]) return std::string("comes back");
                    if (Named("twin")) return std::string("named");
                    return std::string(reached == found[size_t(1 - to)] ? "reaches the other \"twin\""
                                                                        : "reaches no \"twin\"") +
                           ", and nothing says so";
                };
                // the link as the row carries it between names of their own
                if (verdictOf(*Read(path)) != "comes back")
                {
                    table.Set(where, column, "not carried");
                    continue;
                }
                const std::string whole = WholeRead(path, {{marker, "twin"}}, {"twin", "twin"});
                ASSERT_FALSE(HasFatalFailure());
                std::string verdict = verdictOf(*m_scenes.back());
                if ((verdict == "comes back" || verdict == "named") && !whole.empty()) verdict = whole;
                table.Set(where, column, verdict);
                EXPECT_TRUE(table.Passes(verdict)) << where << ", " << column << ": " << verdict << "\n"
                                                   << m_message;
            }
}

// Records that name models in the file's order, each once at most (a take's records): a record of a
// name two models bear takes the one the records around it leave room for, and says when they
// leave room for both or do not keep the order. Models: aaaa, twin, mids, twin, tail.
TEST_F(RyxNamesakeSweep, RecordsInTheFilesOrderPickTheirModel)
{
    YRyxScene* source = manager->CreateYRyxScene();
    m_scenes.push_back(source);
    YRyxFileModels models;
    for (const char* name : {"aaaa", "twin", "mids", "twin", "tail"})
        models.Add(AddNode(*manager, source->GetRootNode(), name));
    const std::vector<YRyxNode*>& order = models.InOrder();
    struct Case
    {
        std::vector<std::string> records;
        std::vector<std::pair<int, bool>> twins; // each "twin" record: the model's place, told
    };
    const Case cases[] = {
        {{"twin", "twin"}, {{1, true}, {3, true}}},
        {{"twin"}, {{1, false}}},
        {{"mids", "twin"}, {{3, true}}},
        {{"twin", "mids"}, {{1, true}}},
        {{"aaaa", "twin", "mids", "twin", "tail"}, {{1, true}, {3, true}}},
        {{"mids", "twin", "twin"}, {{3, false}, {1, false}}},
        {{"tail", "twin"}, {{1, false}}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> names;
        for (const std::string& record : c.records)
            names.push_back("Model::" + record);
        const std::vector<YRyxOrderedPick> picks = YRyxPickInFileOrder(names, models);
        std::vector<std::pair<int, bool>> twins;
        for (size_t j = 0; j < picks.size(); ++j)
        {
            if (c.records[j] != "twin")
            {
                EXPECT_EQ(picks[j].node, models.Model(names[j])) << ::testing::PrintToString(c.records);
                continue;
            }
            const auto at = std::find(order.begin(), order.end(), picks[j].node);
            twins.emplace_back(int(at - order.begin()), picks[j].told);
        }
        EXPECT_EQ(twins, c.twins) << ::testing::PrintToString(c.records);
    }
}

} // namespace

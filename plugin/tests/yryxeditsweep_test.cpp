// The edits a pipeline program makes through the SDK on a file the plug-in wrote (rename, delete and
// re-parent a node; add, copy and delete a take; shift and scale keys in time; change a material;
// add a texture), on every scene of the round-trip pool and a skinned rig, each written through
// every RYX row of the exporter and read back: what is read is the edited scene, as the same edit
// done plainly leaves it in memory, whole (the outcome's verdict, io/tests/yryxoutcome.h: the takes
// in their order, the file's take list and current take, every key's time and value, the media)
// and to its last value (the scene's deep state). And the options each RYX row takes: a password
// given to the exporter and to the importer before or after Initialize, and embedded media. The rows
// are the exporter's own whose files the RYX reader reads, so a row added later joins the tables.
#include "fcurve/yfcurvefiltertimeshiftandscale.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "geometry/yryxlink.h"
#include "io/ystreamoptionsryx.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/yryxroadsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "ryxfile/iryxobject.h"
#include "ryxfile/yryxobjectglobal.h"
#include "scene/tests/yryxscenestate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The scenes the edits start from, each written by the version 6 binary row and read back first, as
// the plug-in's file would be: the round-trip pool's (ryxroad::RoadPool), then a rig.
constexpr int eEditSweepRig = ryxroad::eRoadPoolCount; // a skinned, textured mesh on a chain of joints with a bind pose, two takes
constexpr int eEditSweepSceneCount = eEditSweepRig + 1;

const char* EditSweepSceneName(int scene)
{
    return scene == eEditSweepRig ? "rig" : ryxroad::kRoadPoolNames[scene];
}

// The edits, in the table's order; each is one or two of the SDK's own operations.
enum EditSweepEdit
{
    eEditSweepNone,       // written back as read
    eEditSweepRename,     // YRyxObject::SetName on a joint of the bind pose
    eEditSweepDelete,     // YRyxSdkManager::DestroyYRyxNode on a leaf joint
    eEditSweepReparent,   // YRyxNode::AddChild of a node under another parent
    eEditSweepAddTake,    // YRyxScene::CreateTake, a key in it and its take info
    eEditSweepCopyTake,   // YRyxScene::CreateTake, then YFCurveNode::CopyFrom of every object's first take
    eEditSweepDeleteTake, // YRyxScene::RemoveTake of the first take
    eEditSweepShift,      // YFCurveFilterTimeShiftAndScale with a shift on the first take, its span too
    eEditSweepScale,      // the same with a scale
    eEditSweepMaterial,   // YRyxMaterial's colour setters
    eEditSweepTexture,    // a new texture on one face of a mesh (YRyxLayerContainer::AT)
    eEditSweepEditCount
};
const char* const kEditSweepEditNames[eEditSweepEditCount] = {
    "none",        "rename",      "delete node", "re-parent", "add take", "copy take",
    "delete take", "shift keys",  "scale keys",  "material",  "add texture"};

// The options a RYX row takes, in the second table's order.
enum EditSweepOption
{
    eEditSweepExporterPasswordBefore, // the exporter's password set before Initialize
    eEditSweepExporterPasswordAfter,  // and after it
    eEditSweepImporterPasswordBefore, // the importer's password set before Initialize, of a protected file
    eEditSweepImporterPasswordAfter,  // and after it
    eEditSweepEmbedMedia,             // embedded media asked: the file read with its images gone
    eEditSweepOptionCount
};
const char* const kEditSweepOptionNames[eEditSweepOptionCount] = {
    "exporter password before Initialize", "exporter password after Initialize",
    "importer password before Initialize", "importer password after Initialize", "embedded media"};

// A frame at 30 frames per second.
YTime EditSweepFrames(int frames)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period * frames;
}

// The exporter's rows whose files the RYX reader reads.
std::vector<int> EditSweepRyxRows()
{
    std::vector<int> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
    {
        const int importer = ryxsweep::ImporterRowOf(row);
        if (importer >= YRyxImporter::eRyxAscii && importer <= YRyxImporter::eRyxEncrypted) rows.push_back(row);
    }
    return rows;
}

YRyxNode* EditSweepJoint(YRyxSdkManager& manager, YRyxNode* parent, const char* name, YRyxSkeleton::ESkeletonType type)
{
    YRyxNode* joint = manager.CreateYRyxNode(name);
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetSkeletonType(type);
    joint->SetNodeAttribute(skeleton);
    parent->AddChild(joint);
    return joint;
}

// The rig: "Root" > "Spine" > "Arm" > "Hand" (the spine turned by a joint orient), a skinned box
// "Body" with the material "Skin" and the texture "Skin" (the image at texturePath), a bind pose
// "BindPose1" of the joints and the box, and the takes "Take 001" and "Take 002" keying the joints.
void EditSweepBuildRig(YRyxSdkManager& manager, YRyxScene& scene, const std::string& texturePath)
{
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* parent = root;
    std::vector<YRyxNode*> joints;
    for (const char* name : {"Root", "Spine", "Arm", "Hand"})
    {
        YRyxNode* joint = EditSweepJoint(manager, parent, name, joints.empty() ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
        if (!joints.empty()) joint->SetDefaultT(YRyxVector4(0.0, 4.0, 0.5 * double(joints.size())));
        joints.push_back(joint);
        parent = joint;
    }
    joints[1]->SetRotationActive(true);
    joints[1]->SetPreRotation(YRyxNode::eSourceSet, YRyxVector4(0.0, 11.459, 0.0));

    YRyxNode* body = manager.CreateYRyxNode("Body");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(8);
    for (int i = 0; i < 8; ++i)
        mesh->GetControlPoints()[i] = YRyxVector4(double(i & 1), 4.0 * double(i >> 1 & 1) + double(i >> 2), double(i >> 2), 1.0);
    // textures by polygon, each polygon given none (BeginPolygon's -1): the texture is on the layer only
    mesh->InitTextureIndices(YRyxLayerElement::eByPolygon);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    for (const auto& quad : quads)
    {
        mesh->BeginPolygon();
        for (int point : quad)
            mesh->AddPolygon(point);
        mesh->EndPolygon();
    }
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    YRyxMaterial* material = manager.CreateYRyxMaterial("Skin");
    material->SetDiffuse(YRyxColor(0.8, 0.6, 0.5));
    mesh->AM(material, 0);
    YRyxTexture* texture = manager.CreateYRyxTexture("Skin");
    texture->SetFileName(texturePath.c_str());
    mesh->AT(texture, 0);
    body->SetNodeAttribute(mesh);
    root->AddChild(body);
    for (size_t j = 1; j < joints.size(); ++j)
    {
        YRyxLink* link = manager.CreateYRyxLink();
        link->SetLink(joints[j]);
        link->SetLinkMode(YRyxLink::eTotal1);
        for (int point = 0; point < 8; ++point)
            if (point % 3 == int(j) - 1 || point == 7) link->AddControlPointIndex(point, point == 7 ? 1.0 / 3.0 : 1.0);
        YRyxXMatrix placed;
        placed.SetT(YRyxVector4(0.0, 4.0 * double(j), 0.0));
        link->SetTransformLinkMatrix(placed);
        mesh->AddLink(link);
    }

    YRyxPose* pose = manager.CreateYRyxPose("BindPose1", true);
    for (size_t j = 0; j < joints.size(); ++j)
    {
        YRyxMatrix matrix;
        matrix.Set(3, 1, 4.0 * double(j));
        pose->Add(joints[j]->GetName(), matrix);
    }
    pose->Add(body->GetName(), YRyxMatrix());
    scene.AddPose(pose);

    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    for (const char* take : {"Take 001", "Take 002"})
    {
        scene.CreateTake(take);
        scene.SetCurrentTake(take);
        const bool second = std::string(take) == "Take 002";
        YRyxTakeInfo info;
        info.mName = take;
        info.mLocalTimeSpan.Set(YTime(0), EditSweepFrames(second ? 20 : 40));
        scene.SetTakeInfo(info);
        for (size_t j = 0; j < joints.size(); ++j)
            if (YRyxTakeNode* node = joints[j]->GetCurrentTakeNode())
                for (int k = 0; k < 5; ++k)
                {
                    YFCurve* curve = node->GetEulerRotationX();
                    YFCurveKey key;
                    const YTime time = EditSweepFrames(k * (second ? 5 : 10));
                    key.Set(time, float(k * (second ? -7 : 5)) + float(j));
                    curve->KeyAdd(time, key);
                }
    }
    scene.SetCurrentTake("Take 001");
}

// A texture's relative name as the path it names, from the folder of the file read.
std::string EditSweepResolve(const std::string& folder, const char* relative)
{
    if (relative == nullptr || *relative == '\0') return "";
    return (std::filesystem::path(folder) / relative).lexically_normal().string();
}

// What the deep state leaves out and an edit reaches: each pose's entries (name, matrix, local
// flag) and each link's nodes, weights and matrices.
std::string EditSweepPosesAndLinks(YRyxScene& scene)
{
    std::string text;
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (YRyxPose* pose = scene.GetPose(i))
        {
            text += std::string("pose ") + pose->GetName() + (pose->IsBindPose() ? " bind" : " rest") + "\n";
            for (int e = 0; e < pose->GetCount(); ++e)
            {
                // an entry stands for the node of its name, else for the node first named so
                const char* name = pose->GetNodeName(e).ToChars();
                const YRyxNode* node = scene.GetRootNode()->FindChild(name);
                if (!node) node = scene.GetRootNode()->FindChild(name, true, true);
                text += std::string("  ") + (node ? node->GetName() : name) + (pose->IsLocalMatrix(e) ? " local" : "");
                for (int v = 0; v < 16; ++v)
                    text += " " + scenestate::Exact(pose->GetMatrix(e).Get(v / 4, v % 4));
                text += "\n";
            }
        }
    YRyxEntity* entity = scene.GetEntity();
    for (int n = 0; entity != nullptr && n < entity->GetNodeCount(); ++n)
        if (YRyxGeometry* geometry = entity->GetNode(n) ? entity->GetNode(n)->GetGeometry() : nullptr)
            for (int l = 0; l < geometry->GetLinkCount(); ++l)
                if (YRyxLink* link = geometry->GetLink(l))
                {
                    // the name a link keeps is the one its node had when linked: the node's is what is written
                    text += std::string("link of ") + entity->GetNode(n)->GetName() + " to " +
                            (link->GetLink() ? link->GetLink()->GetName()
                                             : "nothing (" + std::string(link->GetLinkName().ToChars()) + ")") +
                            " mode " + std::to_string(int(link->GetLinkMode()));
                    for (int p = 0; p < link->GetControlPointIndicesCount(); ++p)
                        text += " " + std::to_string(link->GetControlPointIndices()[p]) + ":" +
                                scenestate::Exact(link->GetControlPointWeights()[p]);
                    YRyxXMatrix matrix;
                    link->GetTransformLinkMatrix(matrix);
                    text += " link";
                    for (int v = 0; v < 16; ++v)
                        text += " " + scenestate::Exact(matrix.mMatrix.mData[v]);
                    text += "\n";
                }
    return text;
}

// Textures and materials show their built-in properties as user properties once published, which
// a version 6 read does and an object the SDK made or a version 5 read does not: both sides are
// published, so that their values compare.
void EditSweepPublish(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i); texture != nullptr && texture->GetPropertyCount() == 0)
            texture->PublishProperties();
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i); material != nullptr && material->GetPropertyCount() == 0)
            material->PublishProperties();
}

// What the file has no place for, left out of a state's text: the initial name of an object (a file
// keeps one name); the order in which the manager made the nodes (a read makes them in the file's
// order); the takes of the root node (the takes section holds no record of the root); the take
// information of a take no object has (the section writes the takes the objects have); a skin link
// whose node was destroyed (a link is written by its node's name); the clips of textures with
// their names (each write makes a clip of each texture's file and names it anew: a video in version
// 6, a media name in version 5); and the materials and textures of the manager (the file holds the
// scene's, in the scene's order).
std::string EditSweepLeaveOutNoPlace(std::string text, YRyxScene& scene)
{
    for (size_t at = text.find(" (initial "); at != std::string::npos; at = text.find(" (initial ", at))
        text.erase(at, text.find(')', at) + 1 - at);
    if (const size_t listed = text.find("manager nodes "); listed != std::string::npos)
    {
        YRyxSdkManager& manager = scene.GetSdkManager();
        std::vector<std::string> names;
        for (int i = 0; i < manager.GetYRyxNodeCount(); ++i)
            if (YRyxNode* node = manager.GetYRyxNode(i)) names.emplace_back(node->GetName());
        std::sort(names.begin(), names.end());
        std::string line = "manager nodes " + std::to_string(names.size()) + ":";
        for (const std::string& name : names)
            line += " " + name;
        text.replace(listed, text.find('\n', listed) - listed, line);
    }
    std::istringstream in(text);
    std::string out;
    const std::string root = scene.GetRootNode()->GetName();
    YArrayTemplate<YString*> takes;
    scene.FillTakeNameArray(takes);
    std::set<std::string> taken;
    for (int i = 0; i < takes.GetCount(); ++i)
    {
        taken.insert(takes[i]->ToChars());
        delete takes[i];
    }
    bool inRoot = false, inRootTakes = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("  " + root + " [", 0) == 0)
            line = "  " + root + line.substr(line.find(" properties "));
        if (line.rfind("node ", 0) == 0) inRoot = line == "node /" + root;
        if (inRoot && line.rfind("  takes ", 0) == 0)
        {
            inRootTakes = true;
            continue;
        }
        if (inRootTakes && line.rfind("   ", 0) == 0) continue;
        inRootTakes = false;
        if (line.rfind("video ", 0) == 0) continue;
        if (line.rfind("manager materials ", 0) == 0 || line.rfind("manager textures ", 0) == 0) continue;
        if (line.rfind("texture ", 0) == 0 && line.find(" | ") != std::string::npos)
            line.erase(line.rfind(" | "));
        if (line.rfind("take info ", 0) == 0)
        {
            bool known = false;
            for (const std::string& name : taken)
                known = known || line.rfind("take info " + name + " ", 0) == 0;
            if (!known) continue;
        }
        if (line.rfind("  links ", 0) == 0)
        {
            // "  links N a/x b/y -/z": a link to no node reads "-"
            std::istringstream words(line.substr(8));
            int count = 0;
            words >> count;
            std::string kept;
            for (std::string word; words >> word;)
                if (word.rfind("-/", 0) == 0)
                    --count;
                else
                    kept += " " + word;
            line = "  links " + std::to_string(count) + kept;
        }
        if (line.rfind("link of ", 0) == 0 && line.find(" to nothing ") != std::string::npos) continue;
        out += line + "\n";
    }
    return out;
}

// The state's blocks of top-level nodes (each with the nodes below it, in the listing and in the
// deep state), of materials and of textures, each run of them sorted: the top-level nodes of a
// version 5 file come back in the byte order of their names, and its materials and textures in the
// order its nodes use them.
std::string EditSweepSortedBlocks(const std::string& text)
{
    const auto kind = [](const std::string& line) -> int
    {
        if (line.rfind("node /", 0) == 0)
            return std::count(line.begin(), line.end(), '/') == 2 ? 1 : 0; // a node below one: its block's
        if (line.rfind("material ", 0) == 0) return 2;
        if (line.rfind("texture ", 0) == 0) return 3;
        if (line.rfind("    Model::", 0) == 0) return 4; // a top-level node of the listing, its nodes below
        return line.rfind(" ", 0) == 0 ? 0 : -1; // an indented line goes with its block
    };
    std::istringstream in(text);
    std::vector<std::pair<int, std::string>> blocks; // kind (-1: a line of its own), text
    for (std::string line; std::getline(in, line);)
    {
        const int k = kind(line);
        if (k == 0 && !blocks.empty() && blocks.back().first > 0)
            blocks.back().second += line + "\n";
        else
            blocks.emplace_back(k == 0 ? -1 : k, line + "\n");
    }
    for (size_t start = 0; start < blocks.size();)
    {
        size_t end = start + 1;
        while (end < blocks.size() && blocks[start].first > 0 && blocks[end].first == blocks[start].first)
            ++end;
        std::sort(blocks.begin() + std::ptrdiff_t(start), blocks.begin() + std::ptrdiff_t(end));
        start = end;
    }
    std::string out;
    for (const auto& [k, block] : blocks)
        out += block;
    return out;
}

// The scene's deep state with every texture's relative name as the path it names from the folder
// of the file it was read from (a file written elsewhere names the same image by another relative
// name), and what EditSweepPosesAndLinks gives.
std::string EditSweepState(YRyxScene& scene, const std::string& folder)
{
    EditSweepPublish(scene);
    std::string text = scenestate::SceneDeepStateText(scene);
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; entity != nullptr && i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
        {
            // a texture without a relative name gets one made from its file name in the file
            const std::string relative = texture->GetRelativeFileName();
            const std::string from = std::string(" ") + texture->GetFileName() + " | " + relative + " | ";
            const std::string to = std::string(" ") + texture->GetFileName() + " | " +
                                   (relative.empty() ? texture->GetFileName() : EditSweepResolve(folder, relative.c_str())) +
                                   " | ";
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        }
    return EditSweepLeaveOutNoPlace(text + EditSweepPosesAndLinks(scene), scene);
}

// Each pose entry that names a node of the scene, with that node, held so that one an edit destroys
// stays readable as destroyed.
struct EditSweepPoseMember
{
    EditSweepPoseMember(YRyxPose* p, YRyxNode* n) : pose(p), hold(n), node(n) {}
    YRyxPose* pose;
    YRyxTakeNodeContainer::Hold hold;
    YRyxNode* node;
};
std::deque<EditSweepPoseMember> EditSweepPoseMembers(YRyxScene& scene)
{
    std::deque<EditSweepPoseMember> members;
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (YRyxPose* pose = scene.GetPose(i))
            for (int e = 0; e < pose->GetCount(); ++e)
                if (YRyxNode* node = scene.GetRootNode()->FindChild(pose->GetNodeName(e).ToChars()))
                    members.emplace_back(pose, node);
    return members;
}

// Each member the poses hold after the edit, by pose and node name: a pose keeps each node it named
// before, renamed or not, unless the edit destroyed it.
std::vector<std::pair<std::string, std::string>> EditSweepKeptMembers(const std::deque<EditSweepPoseMember>& before)
{
    std::vector<std::pair<std::string, std::string>> kept;
    for (const EditSweepPoseMember& member : before)
        if (!member.node->IsDestroyPending()) kept.emplace_back(member.pose->GetName(), member.node->GetName());
    return kept;
}

// The members a scene read back lacks: each pose of that name names the node of that name.
std::string EditSweepLostMembers(YRyxScene& scene, const std::vector<std::pair<std::string, std::string>>& kept)
{
    std::string lost;
    for (const auto& [poseName, nodeName] : kept)
    {
        bool found = false;
        for (int i = 0; i < scene.GetPoseCount() && !found; ++i)
            if (YRyxPose* pose = scene.GetPose(i); pose != nullptr && poseName == pose->GetName())
                for (int e = 0; e < pose->GetCount() && !found; ++e)
                {
                    const YRyxNode* node = scene.GetRootNode()->FindChild(pose->GetNodeName(e).ToChars());
                    found = node != nullptr && nodeName == node->GetName();
                }
        if (!found) lost += (lost.empty() ? "" : "; ") + poseName + " comes back without " + nodeName;
    }
    return lost;
}

// The first lines where two states differ, each side, short.
std::string EditSweepDifference(const std::string& expected, const std::string& read)
{
    std::istringstream a(expected), b(read);
    std::vector<std::string> left, right;
    for (std::string line; std::getline(a, line);)
        left.push_back(line);
    for (std::string line; std::getline(b, line);)
        right.push_back(line);
    std::string out;
    int shown = 0;
    const int most = 4;
    size_t i = 0, j = 0;
    while ((i < left.size() || j < right.size()) && shown < most)
    {
        if (i < left.size() && j < right.size() && left[i] == right[j])
        {
            ++i, ++j;
            continue;
        }
        // a line missing on one side: look a little ahead for the other side's line
        size_t skip = 0;
        bool found = false;
        for (skip = 1; skip < 40 && !found; ++skip)
        {
            if (i + skip < left.size() && j < right.size() && left[i + skip] == right[j])
            {
                for (size_t k = i; k < i + skip && shown < most; ++k, ++shown)
                    out += " | lost: " + left[k].substr(0, 160);
                i += skip;
                found = true;
            }
            else if (j + skip < right.size() && i < left.size() && right[j + skip] == left[i])
            {
                for (size_t k = j; k < j + skip && shown < most; ++k, ++shown)
                    out += " | added: " + right[k].substr(0, 160);
                j += skip;
                found = true;
            }
        }
        if (found) continue;
        out += " | edited: " + (i < left.size() ? left[i].substr(0, 160) : std::string("(end)")) +
               " | read: " + (j < right.size() ? right[j].substr(0, 160) : std::string("(end)"));
        ++shown, ++i, ++j;
    }
    return out;
}

// Parts one case's verdict from its first trip's.
const char* const kEditSweepApart = " \x1f ";
const char* const kEditSweepFirstTrip = "first trip";

// Each texture record of a version 6 file whose relative name, from the file's folder, names
// another file than its file name (a reader then finds no image through it); empty when none.
std::string EditSweepTextureRecords(const std::string& path)
{
    IRyxObject* file = YRyxObjectCreate();
    std::string fault;
    if (file->ProjectOpen(path.c_str(), false, true, nullptr) && !file->IsBeforeVersion6() &&
        file->FieldReadBegin("Objects") && file->FieldReadBlockBegin())
    {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        const int count = file->FieldGetInstanceCount("Texture");
        for (int i = 0; i < count && file->FieldReadBegin("Texture", i); ++i)
        {
            const std::string name = file->FieldReadC();
            if (file->FieldReadBlockBegin())
            {
                const std::string named = file->FieldReadC("FileName", "");
                const std::string relative = file->FieldReadC("RelativeFilename", "");
                if (!named.empty() && !relative.empty() && EditSweepResolve(folder, relative.c_str()) != named)
                    fault += "texture record " + name + " has the relative name \"" + relative + "\", which from the file names no " +
                             named + "; ";
                file->FieldReadBlockEnd();
            }
            file->FieldReadEnd();
        }
        file->FieldReadBlockEnd();
        file->FieldReadEnd();
    }
    file->ProjectClose();
    file->Destroy(0);
    return fault;
}

class EditSweep : public RoadPoolTest
{
protected:
    void SetUp() override
    {
        RoadPoolTest::SetUp();
        if (HasFatalFailure()) return;
        m_stone = m_dir + "/images/stone.png";
        ryxsweep::WriteBytes(m_stone, std::string("\x89PNG\r\n\x1a\n", 8) + "stone");
    }

    void Build(YRyxSdkManager& manager, YRyxScene& scene, int which) const
    {
        if (which == eEditSweepRig)
            EditSweepBuildRig(manager, scene, m_texture);
        else
            BuildPoolScene(manager, scene, which);
    }

    // Writes the scene through the row: empty, or what failed; what the write said in message.
    static std::string Write(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path,
                             std::string* message = nullptr)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(row);
        const bool written = exporter->Export(scene);
        std::string fault = written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        if (message)
        {
            YString said;
            exporter->GetMessage(said);
            *message = said.ToChars();
        }
        manager.DestroyYRyxExporter(exporter);
        return fault;
    }

    // Reads the file into the scene: empty, or what failed; what the read said and the take list the
    // file gives the importer in gave.
    static std::string Read(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path,
                            ryxroad::RoadRead* gave = nullptr)
    {
        YRyxImporter* importer = manager.CreateYRyxImporter();
        bool read = importer->Initialize(path.c_str());
        if (gave && read)
            for (int i = 0; i < importer->GetTakeCount(); ++i)
                if (const YRyxTakeInfo* take = importer->GetTakeInfo(i)) gave->takes.push_back(take->mName.ToChars());
        read = read && importer->Import(scene);
        const std::string fault = read ? "" : std::string("not read: ") + importer->GetLastErrorString();
        if (gave)
        {
            YString said;
            importer->GetMessage(said);
            gave->message = said.ToChars();
        }
        manager.DestroyYRyxImporter(importer);
        return fault;
    }

    // The node of that name (without or with its "Model::" prefix), or null.
    static YRyxNode* Node(YRyxScene& scene, const char* name)
    {
        if (YRyxNode* node = scene.GetRootNode()->FindChild(name, true)) return node;
        return nullptr;
    }

    // Every object of the scene that has takes: the registry's nodes, materials and textures.
    static std::vector<YRyxTakeNodeContainer*> TakeObjects(YRyxScene& scene)
    {
        std::vector<YRyxTakeNodeContainer*> objects;
        YRyxEntity* entity = scene.GetEntity();
        for (int i = 0; i < entity->GetNodeCount(); ++i)
            objects.push_back(entity->GetNode(i));
        for (int i = 0; i < entity->GetMaterialCount(); ++i)
            objects.push_back(entity->GetMaterial(i));
        for (int i = 0; i < entity->GetTextureCount(); ++i)
            objects.push_back(entity->GetTexture(i));
        return objects;
    }

    // Moves (scale 1) or stretches (shift 0) every key of the first take and its span.
    static std::string Retime(YRyxScene& scene, YTime shift, double scale)
    {
        const YRyxTakeInfo* first = scene.GetTakeInfoCount() > 0 ? scene.GetTakeInfo(0) : nullptr;
        if (!first) return "-";
        const std::string name = first->mName.ToChars();
        YRyxTakeInfo info = *first;
        const auto map = [&](YTime time) { return YTime(int64_t(double((time + shift).Get()) * scale)); };
        info.mLocalTimeSpan.Set(map(info.mLocalTimeSpan.GetStart()), map(info.mLocalTimeSpan.GetStop()));
        scene.SetTakeInfo(info);
        YFCurveFilterTimeShiftAndScale filter;
        filter.SetShift(shift);
        filter.SetScale(scale);
        for (YRyxTakeNodeContainer* object : TakeObjects(scene))
            for (int t = 1; t < object->GetTakeNodeCount(); ++t)
                if (name == object->GetTakeNodeName(t))
                    if (YFCurveNode* channels = object->GetTakeNode(t)->GetYFCurveNode()) filter.Apply(*channels, true);
        return "";
    }

    // The nodes the edits work on, by their parts in any scene: the first node with children (renamed),
    // the last leaf joint, else the last leaf (destroyed), the first geometry, else the last leaf
    // (re-parented) under the second joint, else under another node; the first node (keyed in a new
    // take) and the first mesh of more than one face (textured on its second).
    struct EditSweepTargets
    {
        YRyxNode* renamed = nullptr;
        YRyxNode* leaf = nullptr;
        YRyxNode* moved = nullptr;
        YRyxNode* parent = nullptr;
        YRyxNode* keyed = nullptr;
        YRyxNode* mesh = nullptr;
    };
    static EditSweepTargets Targets(YRyxScene& scene)
    {
        EditSweepTargets targets;
        std::vector<YRyxNode*> nodes, joints;
        YRyxEntity* entity = scene.GetEntity();
        for (int i = 0; i < entity->GetNodeCount(); ++i)
            if (YRyxNode* node = entity->GetNode(i); node && node != scene.GetRootNode())
            {
                nodes.push_back(node);
                if (node->GetSkeleton()) joints.push_back(node);
            }
        if (nodes.empty()) return targets;
        targets.keyed = nodes.front();
        for (YRyxNode* node : nodes)
        {
            if (!targets.renamed && node->GetChildCount() > 0) targets.renamed = node;
            if (!targets.mesh && node->GetMesh() && node->GetMesh()->GetPolygonCount() > 1) targets.mesh = node;
            if (!targets.moved && node->GetGeometry()) targets.moved = node;
            if (node->GetChildCount() == 0 && (node->GetSkeleton() || !targets.leaf || !targets.leaf->GetSkeleton()))
                targets.leaf = node;
        }
        if (!targets.renamed) targets.renamed = nodes.front();
        if (!targets.moved) targets.moved = nodes.back();
        const auto below = [](YRyxNode* node, YRyxNode* above)
        {
            for (YRyxNode* at = node; at; at = at->GetParent())
                if (at == above) return true;
            return false;
        };
        std::vector<YRyxNode*> candidates = joints.size() > 1 ? std::vector<YRyxNode*>(joints.begin() + 1, joints.end()) : nodes;
        candidates.insert(candidates.end(), nodes.begin(), nodes.end());
        for (YRyxNode* node : candidates)
            if (!below(node, targets.moved) && node != targets.moved->GetParent())
            {
                targets.parent = node;
                break;
            }
        if (!targets.parent && targets.moved->GetParent() != scene.GetRootNode()) targets.parent = scene.GetRootNode();
        return targets;
    }

    // The edit on the scene read: empty, "-" when the scene has nothing for it (no take, no
    // material, no mesh), or why it could not be made.
    std::string Edit(YRyxSdkManager& manager, YRyxScene& scene, int edit) const
    {
        const EditSweepTargets targets = Targets(scene);
        if (!targets.keyed) return "-";
        switch (edit)
        {
        case eEditSweepNone:
            return "";
        case eEditSweepRename:
            targets.renamed->SetName("Chest");
            return "";
        case eEditSweepDelete:
            if (!targets.leaf) return "-";
            return manager.DestroyYRyxNode(targets.leaf, true) ? "" : "not destroyed";
        case eEditSweepReparent:
            if (!targets.parent) return "-";
            return targets.parent->AddChild(targets.moved) ? "" : "not moved";
        case eEditSweepAddTake:
        {
            const std::string current = scene.GetCurrentTakeName();
            if (!scene.CreateTake("Added")) return std::string("no take made: ") + scene.GetLastErrorString();
            if (!targets.keyed->SetCurrentTakeNode("Added")) return "no take on the node";
            YFCurve* curve = targets.keyed->GetCurrentTakeNode()->GetTranslationY();
            for (int k = 0; k < 3; ++k)
            {
                YFCurveKey key;
                key.Set(EditSweepFrames(k * 6), float(k * k) - 1.5f);
                curve->KeyAdd(EditSweepFrames(k * 6), key);
            }
            if (current.empty())
                scene.ClearCurrentTake();
            else
                scene.SetCurrentTake(current.c_str());
            YRyxTakeInfo info;
            info.mName = "Added";
            info.mLocalTimeSpan.Set(YTime(0), EditSweepFrames(12));
            info.mReferenceTimeSpan = info.mLocalTimeSpan;
            return scene.SetTakeInfo(info) ? "" : "no take info";
        }
        case eEditSweepCopyTake:
        {
            const YRyxTakeInfo* first = scene.GetTakeInfoCount() > 0 ? scene.GetTakeInfo(0) : nullptr;
            if (!first) return "-";
            const std::string from = first->mName.ToChars();
            YRyxTakeInfo info = *first;
            info.mName = "Copied";
            if (!scene.CreateTake("Copied")) return std::string("no take made: ") + scene.GetLastErrorString();
            for (YRyxTakeNodeContainer* object : TakeObjects(scene))
            {
                YRyxTakeNode* source = nullptr;
                YRyxTakeNode* target = nullptr;
                for (int t = 0; t < object->GetTakeNodeCount(); ++t)
                {
                    if (from == object->GetTakeNodeName(t)) source = object->GetTakeNode(t);
                    if (std::string("Copied") == object->GetTakeNodeName(t)) target = object->GetTakeNode(t);
                }
                if (source && target) target->GetYFCurveNode()->CopyFrom(source->GetYFCurveNode());
            }
            return scene.SetTakeInfo(info) ? "" : "no take info";
        }
        case eEditSweepDeleteTake:
        {
            const YRyxTakeInfo* first = scene.GetTakeInfoCount() > 0 ? scene.GetTakeInfo(0) : nullptr;
            if (!first) return "-";
            const std::string name = first->mName.ToChars();
            if (name == scene.GetCurrentTakeName())
            {
                const YRyxTakeInfo* other = scene.GetTakeInfoCount() > 1 ? scene.GetTakeInfo(1) : nullptr;
                if (other)
                    scene.SetCurrentTake(other->mName.ToChars());
                else
                    scene.ClearCurrentTake();
            }
            // False when an object (the root, a material) never had the take; those that had it lose it.
            scene.RemoveTake(name.c_str());
            return scene.FindTakeName(YString(name.c_str())) ? "the take stays" : "";
        }
        case eEditSweepShift:
            return Retime(scene, EditSweepFrames(10), 1.0);
        case eEditSweepScale:
            return Retime(scene, YTime(0), 2.0);
        case eEditSweepMaterial:
        {
            YRyxEntity* entity = scene.GetEntity();
            if (entity->GetMaterialCount() == 0) return "-";
            YRyxMaterial* material = entity->GetMaterial(0);
            material->SetDiffuse(YRyxColor(0.1, 0.7, 0.3));
            material->SetDefaultShininess(0.25);
            return "";
        }
        case eEditSweepTexture:
        {
            YRyxMesh* mesh = targets.mesh ? targets.mesh->GetMesh() : nullptr;
            if (!mesh) return "-";
            YRyxTexture* texture = manager.CreateYRyxTexture("Stone");
            texture->SetFileName(m_stone.c_str());
            // the new texture on the second face, the others keep theirs
            YRyxLayer* layer = mesh->GetLayer(0);
            YRyxLayerElementTexture* textures = layer ? layer->GetTextures() : nullptr;
            const int kept = textures && textures->mIndexArray.GetCount() > 0 ? textures->mIndexArray[0] : -1;
            if (!textures || textures->mMappingMode != YRyxLayerElement::eByPolygon)
            {
                mesh->InitTextureIndices(YRyxLayerElement::eByPolygon);
                layer = mesh->GetLayer(0);
                textures = layer ? layer->GetTextures() : nullptr;
                if (!textures) return "no texture layer made";
                textures->mIndexArray.Clear();
                for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                    textures->mIndexArray.Add(kept);
            }
            const int index = mesh->AT(texture, 0);
            if (index < 0 || textures->mIndexArray.GetCount() < 2) return "no texture added";
            textures->mIndexArray[1] = index;
            return "";
        }
        default:
            return "no such edit";
        }
    }

    // A trip through the row: the scene written to the file and read into a new scene of the
    // manager; empty, or what failed; what the write and the read said, and the file's take list, in
    // gave. The file's texture records must name their images from where the file is, as its clips do.
    static std::string Trip(YRyxSdkManager& manager, YRyxScene& scene, int row, const std::string& path,
                            YRyxSdkManager& into, YRyxScene*& read, ryxroad::RoadRead* gave = nullptr)
    {
        std::string said;
        std::string fault = Write(manager, scene, row, path, &said);
        if (!fault.empty()) return fault;
        read = into.CreateYRyxScene();
        fault = Read(into, *read, path, gave);
        if (gave) gave->message = said + "\n" + gave->message;
        if (!fault.empty()) return fault;
        return EditSweepTextureRecords(path);
    }

    // The scene as the outcome's verdict sees it, sampled at the times under the current take; the
    // file's take list (the scene's own takes for the scene in memory) and textures named from folder.
    static ryxoutcome::Outcome Seen(YRyxScene& scene, const ryxroad::RoadTimes& times, const std::string& current,
                                    const std::vector<std::string>& takes, const std::string& folder,
                                    const std::string& messages = "")
    {
        ryxoutcome::Outcome outcome;
        outcome.scene = ryxroad::RoadCaptureScene(scene, times, current, {}, folder);
        ryxroad::RoadAddTakeIndex(outcome.scene, takes, times, current);
        outcome.messages = messages;
        return outcome;
    }

    // One case: the scene the plug-in's kind of file gives (built, written by the version 6 binary
    // row, read) goes through the row once (the first trip: what the row keeps of it), is edited,
    // goes through the row again and is read. The reference is the same edit done plainly: the
    // edited scene in memory. The case's cell is "comes back" when what is read is that scene, whole
    // and to its last value, "named" when what differs the write or the read names, "-" when the
    // scene has nothing the edit works on; without an edit, it is the second trip, which must change
    // nothing. The first trip's own verdict follows after kEditSweepApart.
    std::string RunCase(int row, int which, int edit)
    {
        const std::string base = Path("case_" + std::to_string(row) + "_" + std::to_string(which) + "_" + std::to_string(edit));
        std::filesystem::remove_all(base);
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        const std::string source = base + "/source/plugin.ryx";
        const std::string first = base + "/first/trip." + extension;
        const std::string target = base + "/out/deeper/edited." + extension;
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            Build(manager, *scene, which);
            const std::string fault = Write(manager, *scene, YRyxExporter::eRyxBinary, source);
            if (!fault.empty()) return "source " + fault;
        }
        YRyxSdkManager sourceManager, firstManager;
        YRyxScene* original = sourceManager.CreateYRyxScene();
        std::string fault = Read(sourceManager, *original, source);
        if (!fault.empty()) return "source " + fault;
        YRyxScene* scene = nullptr;
        ryxroad::RoadRead firstGave;
        fault = Trip(sourceManager, *original, row, first, firstManager, scene, &firstGave);
        if (!fault.empty()) return "first trip: " + fault;
        std::string firstTrip;
        if (edit == eEditSweepNone)
        {
            const std::string before = EditSweepState(*original, base + "/source");
            const std::string after = EditSweepState(*scene, base + "/first");
            firstTrip = before == after ? "comes back" : "differs:" + EditSweepDifference(before, after);
        }
        std::vector<std::pair<std::string, std::string>> members;
        {
            // held only across the edit: a node it destroys goes once the members are taken
            const std::deque<EditSweepPoseMember> before = EditSweepPoseMembers(*scene);
            fault = Edit(firstManager, *scene, edit);
            members = EditSweepKeptMembers(before);
        }
        if (fault == "-") return "-";
        if (!fault.empty()) return "edit: " + fault;
        std::string expected = EditSweepState(*scene, base + "/first");
        const ryxroad::RoadTimes times = ryxroad::RoadSampleTimes(*scene);
        const std::string current = scene->GetCurrentTakeName();
        const ryxoutcome::Outcome plainly =
            Seen(*scene, times, current, ryxroad::RoadTakeNames(*scene), base + "/first");
        YRyxSdkManager manager;
        YRyxScene* read = nullptr;
        ryxroad::RoadRead gave;
        fault = Trip(firstManager, *scene, row, target, manager, read, &gave);
        if (!fault.empty()) return fault;
        std::string got = EditSweepState(*read, base + "/out/deeper");
        const bool version5 = std::string(YRyxExporter::GetFileFormatDescription(row)).find("5.") != std::string::npos;
        if (version5)
        {
            got = EditSweepSortedBlocks(got);
            expected = EditSweepSortedBlocks(expected);
        }
        const ryxoutcome::Outcome cell = Seen(*read, times, current, gave.takes, base + "/out/deeper", gave.message);
        std::filesystem::remove_all(base);
        // a pose names its nodes by name: the file's must name them as the scene does now
        const std::string lost = EditSweepLostMembers(*read, members);
        if (!lost.empty()) return "pose " + lost;
        std::string verdict = ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(plainly, cell), cell);
        if (got != expected) verdict = "differs:" + EditSweepDifference(expected, got);
        const std::string result = verdict == "same" ? "comes back" : verdict;
        return firstTrip.empty() ? result : result + kEditSweepApart + firstTrip;
    }

    // The motion scene written through the row by an exporter given the password before or after
    // Initialize (none when empty), with embedded media asked or not: empty, or what failed; the
    // write's message in message.
    std::string WriteWithOptions(int row, const std::string& path, const char* password, bool passwordFirst,
                                 bool embed, std::string& message) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        Build(manager, *scene, ryxroad::eRoadPoolMotion);
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        if (*password != '\0' && passwordFirst) exporter->SetPassword(password);
        exporter->Initialize(path.c_str());
        if (*password != '\0' && !passwordFirst) exporter->SetPassword(password);
        exporter->SetFileFormat(row);
        YStreamOptions* options = exporter->GetExportOptions();
        if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options))
            native->SetOption(YStreamOptionsRyx::eEmbedMedia, embed);
        const bool written = options && exporter->Export(*scene, options);
        const std::string fault = written ? "" : std::string("not written: ") + exporter->GetLastErrorString();
        YString said;
        exporter->GetMessage(said);
        message = said.ToChars();
        exporter->ReleaseExportOptions(options);
        manager.DestroyYRyxExporter(exporter);
        return fault;
    }

    // Reads the file with the password given to the importer before or after Initialize (none when
    // empty): empty when the scene comes with its nodes, else why not.
    static std::string ReadWithPassword(const std::string& path, const char* password, bool passwordFirst)
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxImporter* importer = manager.CreateYRyxImporter();
        if (*password != '\0' && passwordFirst) importer->SetPassword(password);
        bool read = importer->Initialize(path.c_str());
        if (*password != '\0' && !passwordFirst) importer->SetPassword(password);
        read = read && importer->Import(*scene);
        std::string fault = read ? "" : std::string("not read: ") + importer->GetLastErrorString();
        if (read && !scene->GetRootNode()->FindChild("Spine")) fault = "read without its nodes";
        manager.DestroyYRyxImporter(importer);
        return fault;
    }

    // One cell of the options table.
    std::string RunOption(int row, int option)
    {
        const std::string base = Path("option_" + std::to_string(row) + "_" + std::to_string(option));
        std::filesystem::remove_all(base);
        const std::string path = base + "/scene." + YRyxExporter::GetFileFormatExtension(row);
        std::string message;
        if (option == eEditSweepEmbedMedia)
        {
            std::string fault = WriteWithOptions(row, path, "", false, true, message);
            if (!fault.empty()) return fault;
            // the file moved alone: its images are not where it names them
            const std::string kept = m_dir + "/images.kept";
            std::filesystem::rename(m_dir + "/images", kept);
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            fault = Read(manager, *scene, path);
            std::string image;
            if (fault.empty())
                for (int i = 0; i < scene->GetEntity()->GetTextureCount(); ++i)
                    if (std::string(scene->GetEntity()->GetTexture(i)->GetName()) == "Texture::Wood")
                        image = ryxsweep::ReadBytes(scene->GetEntity()->GetTexture(i)->GetFileName());
            std::filesystem::rename(kept, m_dir + "/images");
            std::filesystem::remove_all(base);
            if (!fault.empty()) return fault;
            if (image == ryxsweep::ReadBytes(m_texture)) return "comes back";
            // not embedded: the write must have said so
            if (message.find("Media not embedded in \"" + path + "\"") != std::string::npos) return "named";
            return "not embedded, and the write said nothing of it (message \"" + message + "\")";
        }
        const bool exporterFirst = option != eEditSweepExporterPasswordAfter;
        const bool importerFirst = option == eEditSweepImporterPasswordBefore;
        const std::string fault = WriteWithOptions(row, path, "secret", exporterFirst, false, message);
        if (!fault.empty())
        {
            // an encoding that cannot hold a password refuses it, and writes nothing
            const bool refused = fault.find("cannot hold one") != std::string::npos && !std::filesystem::exists(path);
            std::filesystem::remove_all(base);
            return refused ? "no place" : fault;
        }
        std::string cell = ReadWithPassword(path, "secret", importerFirst);
        // the file is protected: without the password it does not read
        if (cell.empty() && ReadWithPassword(path, "", false).find("password") == std::string::npos)
            cell = "reads without the password";
        std::filesystem::remove_all(base);
        return cell.empty() ? "comes back" : cell;
    }

    std::string m_stone;
    ryxsweep::PinnedFiles m_pinned;
};

// Every RYX row × every edit × every scene; without RYX_SWEEP_FULL a slice of the cases.
TEST_F(EditSweep, EveryRyxRowBringsBackEveryEdit)
{
    SweepTable table(SweepTable::Full() ? "RYX rows × the SDK's edits"
                                        : "RYX rows × the SDK's edits (a slice: \"-\" also marks a case not run)",
                     "exporter row");
    table.Holding({"comes back", "named"});
    // What the row keeps of the scenes themselves is the rows × scenes sweep's to judge: here it is
    // shown, and the edits are judged on what the row keeps.
    table.Columns({kEditSweepFirstTrip});
    table.Informative({kEditSweepFirstTrip});
    struct Case
    {
        int row, scene, edit;
    };
    std::vector<Case> cases;
    const std::vector<int> rows = EditSweepRyxRows();
    ASSERT_FALSE(rows.empty());
    for (int row : rows)
        for (int edit = 0; edit < eEditSweepEditCount; ++edit)
        {
            table.Set(YRyxExporter::GetFileFormatDescription(row), kEditSweepEditNames[edit], "-");
            for (int scene = 0; scene < eEditSweepSceneCount; ++scene)
                if (SweepTable::Full() || (row + edit + scene) % 23 == 0) cases.push_back({row, scene, edit});
        }
    const std::vector<std::string> results = ryxsweep::RunForked(
        cases.size(), [&](size_t i) { return RunCase(cases[i].row, cases[i].scene, cases[i].edit); });
    // A cell holds when every scene run in it came back (or was named); otherwise it names the scenes
    // that did not. A scene without what the edit works on gives "-".
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> cells; // failing, holding
    const auto add = [&](const std::string& row, const std::string& column, int scene, const std::string& verdict)
    {
        auto& [failing, holding] = cells[{row, column}];
        if (verdict == "comes back" || verdict == "named" || verdict == "-")
        {
            if (holding != "named" && verdict != "-") holding = verdict;
        }
        else
            failing += (failing.empty() ? "" : "; ") + std::string(EditSweepSceneName(scene)) + ": " + verdict;
        table.Set(row, column, !failing.empty() ? failing : holding.empty() ? "-" : holding);
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        const std::string rowName = YRyxExporter::GetFileFormatDescription(c.row);
        const size_t apart = results[i].find(kEditSweepApart);
        const std::string cell = results[i].substr(0, apart);
        if (apart != std::string::npos)
            add(rowName, kEditSweepFirstTrip, c.scene, results[i].substr(apart + std::strlen(kEditSweepApart)));
        add(rowName, kEditSweepEditNames[c.edit], c.scene, cell);
        EXPECT_TRUE(table.Passes(cell)) << rowName << ", " << EditSweepSceneName(c.scene) << ": " << cell << ", "
                                      << kEditSweepEditNames[c.edit];
    }
}

// Every RYX row × every option it takes: a password given to the exporter or the importer before or
// after Initialize comes back (an encoding that cannot hold one refuses it: "no place"), and embedded
// media asked comes back with the file moved away from its images, or the write says it embedded
// nothing ("named").
TEST_F(EditSweep, EveryRyxRowTakesItsOptions)
{
    SweepTable table("RYX rows × their options", "exporter row");
    table.Holding({"comes back", "named"});
    table.NotApplicable({"no place"});
    std::vector<std::pair<int, int>> cases;
    for (int row : EditSweepRyxRows())
        for (int option = 0; option < eEditSweepOptionCount; ++option)
            cases.push_back({row, option});
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(), [&](size_t i) { return RunOption(cases[i].first, cases[i].second); });
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto [row, option] = cases[i];
        table.Set(YRyxExporter::GetFileFormatDescription(row), kEditSweepOptionNames[option], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i])) << YRyxExporter::GetFileFormatDescription(row) << ", "
                                            << kEditSweepOptionNames[option] << ": " << cells[i];
    }
}

} // namespace

// The names sweep's pieces: the kinds of name users give objects, a scene that holds two objects of
// every kind that bears a name (plain names, or the names a case gives), the names a scene read back
// gives each object (found by where it stands or what it holds, not by its name), and the verdict on
// the names of one case against the same work with the plain names: each name comes back whole; or
// the write changed it, its message naming the object by the old and the new name (as YQuotedName
// shows them) and the README listing the format's rule; or the format keeps no such name and the
// write says so; or the write refused it, naming it, and left the target as it was.
#pragma once

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "foundation/yhelpers.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/tests/yryxroadsweep.h"
#include "scene/yryxsceneinfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ryxnames
{
using namespace ryxsdk_600;

// ---- the kinds of name

// A column of the tables: one name given to the first object of a kind, or two names given to both
// objects (names that a writer's change could make equal).
struct NamesKind
{
    std::string column;
    std::vector<std::string> names;
};

inline std::string NamesLong(size_t bytes, char last = 'z')
{
    std::string name = "Long";
    while (name.size() + 1 < bytes)
        name += char('a' + name.size() % 26);
    return name + last;
}

// The kinds of name a user gives: blanks and control characters, the separators and comment marks
// of text formats, other scripts, bytes that are no UTF-8, names a parser takes for numbers, no
// name, long names, and pairs that a writer's change (a blank made "_", a cut, a namespace dropped,
// case folded, a letter beyond ASCII made "_") would make one.
inline const std::vector<NamesKind>& NamesKinds()
{
    static const std::vector<NamesKind> kinds = {
        {"blank", {"a b"}},
        {"blanks at the ends", {" ab "}},
        {"tab", {"a\tb"}},
        {"line feed", {"a\nb"}},
        {"carriage return", {"a\rb"}},
        {"quotes", {"a\"b'c"}},
        {"backslash", {"a\\b"}},
        {"colon", {"Subject1:LFHD"}},
        {"double colon", {"ns::b"}},
        {"comma", {"a,b"}},
        {"semicolon", {"a;b"}},
        {"hash", {"#c"}},
        {"braces and brackets", {"{a}[b]"}},
        {"accent", {"W\xC3\xBCrfel"}},
        {"other scripts", {"\xD0\xA1\xD1\x83\xD1\x81\xD1\x82\xD0\xB0\xD0\xB2\xE9\x96\xA2\xE7\xAF\x80"}},
        {"emoji", {"\xF0\x9F\x98\x80"}},
        {"invalid UTF-8", {"a\xFF\xC3" "b"}},
        {"digits only", {"123"}},
        {"number", {"-1.5e3"}},
        {"empty", {""}},
        {"1,000 bytes", {NamesLong(1000)}},
        {"70,000 bytes", {NamesLong(70000)}},
        {"pair: blank and _", {"a b", "a_b"}},
        {"pair: blanks apart", {"a b", "a c"}},
        {"pair: two namespaces", {"ns1:b", "ns2:b"}},
        {"pair: long, last byte apart", {NamesLong(1000, 'y'), NamesLong(1000, 'z')}},
        {"pair: case apart", {"Ab", "ab"}},
        {"pair: accent and _", {"W\xC3\xBCrfel", "W_rfel"}},
    };
    return kinds;
}

// ---- the objects that bear names

enum NamesObject
{
    eNamesNode,          // a mesh node
    eNamesMarker,        // an optical marker
    eNamesJoint,         // a skeleton joint below the root joint (a bone, a segment)
    eNamesMaterial,      // a mesh's material
    eNamesTexture,       // a mesh's texture
    eNamesTextureFile,   // the image file a texture names (its name before ".png")
    eNamesTake,          // a take
    eNamesTakeText,      // a take's description
    eNamesPose,          // a bind pose, a rest pose
    eNamesCharacter,     // a character
    eNamesCharacterPose, // a character pose
    eNamesUserProperty,  // a user property of a mesh node
    eNamesSceneText,     // the scene information's texts (one object)
    eNamesObjectCount
};

inline const char* const kNamesObjectNames[eNamesObjectCount] = {
    "node",  "marker",    "joint", "material",  "texture",        "texture file",  "take",
    "take text", "pose", "character", "character pose", "user property", "scene text"};

// The plain names of the two objects of each kind: none a part of another.
inline const char* const kNamesPlain[eNamesObjectCount][2] = {
    {"NodeA", "NodeB"},   {"MarkA", "MarkB"},   {"BoneA", "BoneB"},     {"MatA", "MatB"}, {"TexA", "TexB"},
    {"imgA", "imgB"},     {"TakeA", "TakeB"},   {"NoteA", "NoteB"},     {"PoseA", "PoseB"}, {"CharA", "CharB"},
    {"StanceA", "StanceB"}, {"PropA", "PropB"}, {"InfoA", "InfoA"}};

// How many objects of the kind the scene holds.
inline int NamesInstances(int object)
{
    return object == eNamesSceneText ? 1 : 2;
}

// The names a case gives: (object, instance) -> name; any other object keeps its plain name.
using NamesNaming = std::map<std::pair<int, int>, std::string>;

inline std::string NamesNameOf(const NamesNaming& naming, int object, int instance)
{
    const auto found = naming.find({object, instance});
    return found == naming.end() ? kNamesPlain[object][instance] : found->second;
}

// The naming of a kind on the object: its first name on the first object, its second on the second.
inline NamesNaming NamesNamingOf(int object, const std::vector<std::string>& names)
{
    NamesNaming naming;
    for (size_t i = 0; i < names.size() && int(i) < NamesInstances(object); ++i)
        naming[{object, int(i)}] = names[i];
    return naming;
}

// ---- the scene

// Frames of the takes: the first take spans frames 0 to 20, the second 0 to 10.
inline constexpr int kNamesFramesA = 20;
inline constexpr int kNamesFramesB = 10;

inline YRyxNode* NamesJoint(YRyxSdkManager& manager, YRyxNode* parent, const std::string& name, bool root,
                            const YRyxVector4& at)
{
    YRyxNode* joint = manager.CreateYRyxNode(name.c_str());
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetSkeletonType(root ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
    joint->SetNodeAttribute(skeleton);
    joint->SetDefaultT(at);
    parent->AddChild(joint);
    return joint;
}

inline void NamesKeyFrames(YFCurve* curve, int frames, double first, double step)
{
    if (!curve || !curve->KeyModifyBegin(frames + 1)) return;
    for (int f = 0; f <= frames; ++f)
        curve->KeySet(f, ryxroad::RoadFrame(f), float(first + step * f));
    curve->KeyModifyEnd(frames + 1);
}

// Builds the scene of the naming: under the root a skeleton "BoneR" with the joints A (at 0, 10, 0)
// and B (at 10, 0, 0), a marker set "MarkSet" of markers A (x 30) and B (x 40), and meshes A (at
// x 50) and B (at x 60), each with its material, its texture of an image in folder/images and a user
// property; takes A (current, described, keying the skeleton and the markers) and B (the root joint),
// a bind pose A and a rest pose B, characters A (hips and head) and B (hips), character poses A (a
// head) and B (head and hips), and the scene information. "" when made, else why the case cannot be
// made ("the system holds no such file name", "the SDK makes no such take: ...").
inline std::string NamesBuild(YRyxSdkManager& manager, YRyxScene& scene, const std::string& folder,
                              const NamesNaming& naming)
{
    const auto name = [&naming](int object, int instance) { return NamesNameOf(naming, object, instance); };
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    YRyxNode* root = scene.GetRootNode();
    YRyxNode* boneR = NamesJoint(manager, root, "BoneR", true, YRyxVector4());
    YRyxNode* bones[2] = {NamesJoint(manager, boneR, name(eNamesJoint, 0), false, YRyxVector4(0.0, 10.0, 0.0)),
                          NamesJoint(manager, boneR, name(eNamesJoint, 1), false, YRyxVector4(10.0, 0.0, 0.0))};

    YRyxNode* set = manager.CreateYRyxNode("MarkSet");
    set->SetNodeAttribute(manager.CreateYRyxOpticalReference());
    root->AddChild(set);
    YRyxNode* markers[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        markers[i] = manager.CreateYRyxNode(name(eNamesMarker, i).c_str());
        YRyxMarker* marker = manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        markers[i]->SetNodeAttribute(marker);
        set->AddChild(markers[i]);
    }

    std::filesystem::create_directories(folder + "/images");
    YRyxNode* meshes[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        const std::string image = folder + "/images/" + name(eNamesTextureFile, i) + ".png";
        {
            std::ofstream out(image, std::ios::binary | std::ios::trunc);
            out << std::string("\x89PNG\r\n\x1a\n", 8) << "image " << i;
            if (!out.good()) return "the system holds no such file name";
        }
        meshes[i] = ryxroad::RoadSquare(manager, scene, name(eNamesNode, i).c_str(), 2.0,
                                        YRyxVector4(50.0 + 10.0 * i, 0.0, 0.0), name(eNamesMaterial, i).c_str(),
                                        name(eNamesTexture, i).c_str(), image);
        YRyxUserProperty* property = manager.CreateYRyxUserProperty(name(eNamesUserProperty, i).c_str(), "Real", "");
        property->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        meshes[i]->AddProperty(property);
        property->SetDefaultValue(1.5 + i);
    }

    const int frames[2] = {kNamesFramesA, kNamesFramesB};
    for (int i = 0; i < 2; ++i)
    {
        const std::string take = name(eNamesTake, i);
        if (!scene.CreateTake(take.c_str()) || !scene.SetCurrentTake(take.c_str()))
            return "the SDK makes no such take: " + std::string(scene.GetLastErrorString());
        YRyxTakeInfo info;
        info.mName = take.c_str();
        info.mDescription = name(eNamesTakeText, i).c_str();
        info.mLocalTimeSpan.Set(YTime(0), ryxroad::RoadFrame(frames[i]));
        info.mReferenceTimeSpan = info.mLocalTimeSpan;
        scene.SetTakeInfo(info);
        if (YRyxTakeNode* node = boneR->GetCurrentTakeNode()) NamesKeyFrames(node->GetTranslationX(), frames[i], 0.0, 0.5 + i);
        if (i == 1) continue;
        for (int b = 0; b < 2; ++b)
            if (YRyxTakeNode* node = bones[b]->GetCurrentTakeNode())
                NamesKeyFrames(node->GetEulerRotationZ(), frames[i], 0.0, b == 0 ? 3.0 : -2.0);
        for (int m = 0; m < 2; ++m)
            if (YRyxTakeNode* node = markers[m]->GetCurrentTakeNode())
            {
                NamesKeyFrames(node->GetTranslationX(), frames[i], 30.0 + 10.0 * m, 1.0);
                NamesKeyFrames(node->GetTranslationY(), frames[i], 5.0, -0.25);
                NamesKeyFrames(node->GetTranslationZ(), frames[i], 2.0 * m, 0.5);
            }
    }
    if (!scene.SetCurrentTake(name(eNamesTake, 0).c_str()))
        return "the SDK makes no such take current: " + std::string(scene.GetLastErrorString());

    YRyxPose* bind = manager.CreateYRyxPose(name(eNamesPose, 0).c_str(), true);
    for (YRyxNode* node : {boneR, bones[0], bones[1], meshes[0]})
    {
        YRyxMatrix matrix;
        YRyxVector4 t;
        node->GetDefaultT(t);
        for (int axis = 0; axis < 3; ++axis)
            matrix.Set(3, axis, t[axis]);
        bind->Add(node->GetName(), matrix);
    }
    scene.AddPose(bind);
    YRyxPose* rest = manager.CreateYRyxPose(name(eNamesPose, 1).c_str(), false);
    rest->Add(boneR->GetName(), YRyxMatrix());
    scene.AddPose(rest);

    for (int i = 0; i < 2; ++i)
    {
        YRyxCharacter* character = scene.GetCharacter(scene.CreateCharacter(name(eNamesCharacter, i).c_str()));
        if (!character) return "the SDK makes no such character";
        YRyxCharacterLink link;
        link.mNode = i == 0 ? boneR : bones[1];
        character->SetCharacterLink(eCharacterHips, link);
        if (i == 0)
        {
            link.mNode = bones[0];
            character->SetCharacterLink(eCharacterHead, link);
            character->GetControlSet().SetControlSetLink(eCharacterHips, {boneR, ""});
        }
        YRyxCharacterPose* pose = scene.GetCharacterPose(scene.CreateCharacterPose(name(eNamesCharacterPose, i).c_str()));
        if (!pose) return "the SDK makes no such character pose";
        YRyxCharacterLink held;
        held.mTemplateName = "head";
        pose->GetCharacter()->SetCharacterLink(eCharacterHead, held);
        if (i == 1)
        {
            held.mTemplateName = "hips";
            pose->GetCharacter()->SetCharacterLink(eCharacterHips, held);
        }
    }

    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    const std::string text = name(eNamesSceneText, 0);
    for (YString* field : {&info->mTitle, &info->mSubject, &info->mAuthor, &info->mKeywords, &info->mRevision,
                           &info->mComment})
        *field = text.c_str();
    scene.SetSceneInfo(info);
    return "";
}

// ---- the names a scene gives each object

// An object found: where it stands or what it holds (its signature), and its name.
struct NamesFound
{
    std::string signature;
    std::string name;
};

inline std::string NamesRound(double value)
{
    const long long whole = std::llround(value);
    return std::to_string(whole == 0 ? 0 : whole);
}

// A node's signature: its kind and where it stands at the start of the current take (a mesh by the
// corner of its points nearest minus infinity in X).
inline std::string NamesNodeSignature(YRyxNode& node, YRyxScene& scene)
{
    const std::string take = scene.GetCurrentTakeName();
    YTime start;
    if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str()))) start = info->mLocalTimeSpan.GetStart();
    const ryxroad::RoadPlacement world = ryxroad::RoadWorld(node, scene, &take, start);
    if (YRyxGeometry* geometry = node.GetGeometry())
    {
        double least = 1e300;
        for (int i = 0; i < geometry->GetControlPointsCount(); ++i)
            least = std::min(least, world.Apply(geometry->GetControlPoints()[i])[0]);
        return std::string("mesh ") + NamesRound(least);
    }
    return std::string(ryxroad::RoadKind(node)) + " " + NamesRound(world.m[0][3]) + "," + NamesRound(world.m[1][3]) +
           "," + NamesRound(world.m[2][3]);
}

inline std::string NamesTakeSignature(YRyxScene& scene, const std::string& take)
{
    const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str()));
    if (!info) return "take without information";
    const YTime length = info->mLocalTimeSpan.GetStop() - info->mLocalTimeSpan.GetStart();
    return "take of " + NamesRound(double(length.Get()) / double(ryxroad::RoadFrame(1).Get())) + " frames";
}

inline int NamesLinkCount(const YRyxCharacter& character)
{
    int count = 0;
    for (int id = 0; id <= eCharacterLastNodeId; ++id)
    {
        YRyxCharacterLink link;
        count += character.GetCharacterLink(id, &link) && link.IsPresent();
    }
    return count;
}

// The objects of the kind the scene holds, with their names.
inline std::vector<NamesFound> NamesRead(YRyxScene& scene, int object)
{
    std::vector<NamesFound> found;
    YRyxEntity* entity = scene.GetEntity();
    const auto objectName = [](const YRyxObject* o) { return std::string(o->GetNameWithoutNameSpacePrefix().ToChars()); };
    for (int n = 0; n < entity->GetNodeCount(); ++n)
    {
        YRyxNode* node = entity->GetNode(n);
        if (!node || node == scene.GetRootNode()) continue;
        YRyxNodeAttribute* attribute = node->GetNodeAttribute();
        const int type = attribute ? int(attribute->GetAttributeType()) : -1;
        const bool mesh = node->GetGeometry() != nullptr;
        switch (object)
        {
        case eNamesNode:
            if (mesh) found.push_back({NamesNodeSignature(*node, scene), objectName(node)});
            break;
        case eNamesMarker:
            if (type == YRyxNodeAttribute::eMarker) found.push_back({NamesNodeSignature(*node, scene), objectName(node)});
            break;
        case eNamesJoint:
            if (type == YRyxNodeAttribute::eSkeleton) found.push_back({NamesNodeSignature(*node, scene), objectName(node)});
            break;
        case eNamesMaterial:
        case eNamesTexture:
        case eNamesTextureFile:
            if (YRyxGeometry* geometry = node->GetGeometry())
            {
                const std::string at = NamesNodeSignature(*node, scene);
                for (int l = 0; l < geometry->GetLayerCount(); ++l)
                {
                    const int count = object == eNamesMaterial ? geometry->GMC(unsigned(l)) : geometry->GTC(unsigned(l));
                    for (int i = 0; i < count; ++i)
                    {
                        const std::string where = std::string(kNamesObjectNames[object]) + " " + std::to_string(l) +
                                                  "." + std::to_string(i) + " of " + at;
                        if (object == eNamesMaterial)
                        {
                            if (YRyxMaterial* material = geometry->GM(i, unsigned(l))) found.push_back({where, objectName(material)});
                        }
                        else if (YRyxTexture* texture = geometry->GT(i, unsigned(l)))
                        {
                            const std::string file = std::filesystem::path(texture->GetFileName()).filename().string();
                            found.push_back({where, object == eNamesTexture ? objectName(texture) : file});
                        }
                    }
                }
            }
            break;
        case eNamesUserProperty:
            for (int p = 0; p < node->GetPropertyCount(); ++p)
                if (YRyxUserProperty* property = node->GetProperty(p); property && property->GetFlag(YRyxUserProperty::eUser))
                {
                    double value = 0.0;
                    property->GetDefaultValue(value);
                    found.push_back({"property of " + NamesNodeSignature(*node, scene) + " at " + ryxroad::RoadNumber(value),
                                     property->GetName().ToChars()});
                }
            break;
        default: break;
        }
    }
    switch (object)
    {
    case eNamesTake:
        for (const std::string& take : ryxroad::RoadTakeNames(scene))
            found.push_back({NamesTakeSignature(scene, take), take});
        break;
    case eNamesTakeText:
        for (const std::string& take : ryxroad::RoadTakeNames(scene))
            if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
                found.push_back({"description of the " + NamesTakeSignature(scene, take), info->mDescription.ToChars()});
        break;
    case eNamesPose:
        for (int i = 0; i < scene.GetPoseCount(); ++i)
            if (YRyxPose* pose = scene.GetPose(i))
                found.push_back({std::string(pose->IsBindPose() ? "bind" : "rest") + " pose of " + std::to_string(pose->GetCount()),
                                 objectName(pose)});
        break;
    case eNamesCharacter:
        for (int i = 0; i < scene.GetCharacterCount(); ++i)
            if (YRyxCharacter* character = scene.GetCharacter(i))
                found.push_back({"character of " + std::to_string(NamesLinkCount(*character)) + " links", objectName(character)});
        break;
    case eNamesCharacterPose:
        for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
            if (YRyxCharacterPose* pose = scene.GetCharacterPose(i))
                found.push_back({"character pose of " +
                                     std::to_string(pose->GetCharacter() ? NamesLinkCount(*pose->GetCharacter()) : -1) + " links",
                                 objectName(pose)});
        break;
    case eNamesSceneText:
        if (YRyxSceneInfo* info = scene.GetSceneInfo())
        {
            const std::pair<const char*, const YString*> fields[] = {{"title", &info->mTitle},       {"subject", &info->mSubject},
                                                                     {"author", &info->mAuthor},     {"keywords", &info->mKeywords},
                                                                     {"revision", &info->mRevision}, {"comment", &info->mComment}};
            for (const auto& [field, text] : fields)
                found.push_back({std::string("scene ") + field, text->ToChars()});
        }
        break;
    default: break;
    }
    return found;
}

// ---- the verdict

inline std::string NamesReplaced(std::string text, const std::string& from, const std::string& to)
{
    if (from.empty() || from == to) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A name as a cell shows it: quoted, cut to 40 bytes, a "|" escaped for the table.
inline std::string NamesShown(const std::string& name)
{
    const std::string quoted = YQuotedName(name.c_str(), name.size());
    std::string shown = quoted.size() <= 42 ? quoted : quoted.substr(0, 36) + "...\" (" + std::to_string(name.size()) + " bytes)";
    for (size_t at = shown.find('|'); at != std::string::npos; at = shown.find('|', at + 2))
        shown.replace(at, 1, "\\|");
    return shown;
}

// True when a line of the text holds every one of the pieces.
inline bool NamesLineHolds(const std::string& text, const std::vector<std::string>& pieces)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (std::all_of(pieces.begin(), pieces.end(), [&line](const std::string& piece) { return line.find(piece) != std::string::npos; }))
            return true;
    return false;
}

// The README's section of what each format does to names.
inline const std::string& NamesReadmeRules()
{
    static const std::string rules = []
    {
        std::ifstream in(RYX_README);
        std::string text, line;
        bool inside = false;
        while (std::getline(in, line))
        {
            if (line.starts_with("## ")) inside = line == "## What each format does to names";
            if (inside) text += line + "\n";
        }
        return text;
    }();
    return rules;
}

// True when the README's list of what each format does to names has an entry for the format, by
// any of its words ("- TRC: ...", its rule on that line and the lines indented below it).
inline bool NamesReadmeSays(const std::vector<std::string>& formats)
{
    std::istringstream lines(NamesReadmeRules());
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.starts_with("- ")) continue;
        const std::string head = line.substr(2, line.find(':') == std::string::npos ? std::string::npos : line.find(':') - 2);
        if (std::any_of(formats.begin(), formats.end(), [&head](const std::string& f) { return ryxroad::RoadHasName(head, f); }))
            return true;
    }
    return false;
}

// What one road gave: the write, the read, the names and the scene read.
struct NamesOutcome
{
    std::string made;       // "" or why the case cannot be made
    bool written = false;
    std::string error;      // the write's error
    std::string message;    // the write's message (the import's and export's for the plug-in)
    bool targetKept = true; // a refused write left the file of the user's as it was
    std::string read;       // "" or the read's fault
    std::vector<NamesFound> names[eNamesObjectCount];
    ryxroad::RoadCapture capture;
    std::set<std::string> folder; // what the write left in the output folder
    std::string where;            // the case's folder, which its messages may name
};

// "" when the scene holds every name of the naming as given, else why not: the SDK names an object
// otherwise than asked (a name's text up to its first "::" is the SDK's kind prefix, and an empty
// name is "Name"), and what a writer does to that name is the other name's case.
inline std::string NamesHeld(YRyxScene& scene, const NamesNaming& naming)
{
    for (const auto& [key, given] : naming)
    {
        const std::vector<NamesFound> found = NamesRead(scene, key.first);
        const std::string name = key.first == eNamesTextureFile ? given + ".png" : given;
        if (std::none_of(found.begin(), found.end(), [&name](const NamesFound& f) { return f.name == name; }))
            return "the SDK names the " + std::string(kNamesObjectNames[key.first]) + " otherwise";
    }
    return "";
}

// Captures what a scene read back holds.
inline void NamesTake(NamesOutcome& outcome, YRyxScene& scene)
{
    for (int object = 0; object < eNamesObjectCount; ++object)
        outcome.names[object] = NamesRead(scene, object);
    outcome.capture = ryxroad::RoadCaptureScene(scene, ryxroad::RoadSampleTimes(scene), scene.GetCurrentTakeName());
}

// What differs elsewhere than in the names, judged by the outcome's verdict (io/tests/yryxoutcome.h)
// against the plain case with its names replaced by those the case's came back as: the scene read
// back whole, the messages (but the plain lines that name the case's objects, which are the names'
// verdict's) and the entries left in the folder. "" when nothing differs or each difference is
// named by the case's messages, else the first that is not. Aspects passed over are the name's
// consequences said already (the image a texture's new file name names).
inline std::string NamesRestDiffers(const NamesOutcome& plain, const NamesOutcome& test,
                                    const std::vector<std::pair<std::string, std::string>>& replace,
                                    const std::vector<std::string>& plainNames, const std::set<std::string>& passOver)
{
    const auto rename = [&replace](std::string text)
    {
        for (const auto& [from, to] : replace)
            text = NamesReplaced(text, from, to);
        return text;
    };
    ryxoutcome::Outcome reference, cell;
    for (const auto& [key, entry] : plain.capture)
    {
        ryxroad::RoadEntry copy = entry;
        copy.node = rename(entry.node);
        copy.text = rename(entry.text);
        reference.scene[rename(key)] = copy;
    }
    cell.scene = test.capture;
    std::istringstream lines(plain.message);
    for (std::string line; std::getline(lines, line);)
        if (std::none_of(plainNames.begin(), plainNames.end(), [&line](const std::string& name) { return line.find(name) != std::string::npos; }))
            reference.messages += line + "\n";
    cell.messages = test.message;
    // the entries left, not their bytes (a file of names holds other bytes for other names)
    for (const std::string& entry : plain.folder)
        reference.folder[rename(entry)] = "entry";
    for (const std::string& entry : test.folder)
        cell.folder[entry] = "entry";
    ryxoutcome::OutcomeOptions options;
    options.passOver = passOver;
    // the case's folder for the plain case's, in what the case said
    if (!test.where.empty() && !plain.where.empty()) options.replace.emplace_back(test.where, plain.where);
    const std::string verdict = ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(reference, cell, options), cell);
    return verdict == "same" || verdict == "named" ? "" : NamesShown(verdict);
}

// The verdict of a case on the object against the plain case, the format known by its words in the
// README's list (ryxroad::RoadFormatWords). Cells that hold: "comes back" (every
// name whole), "changed, said" (a write's change, said and listed in the README), "not kept, said"
// (the format keeps no such name, and says so), "no place" (the format keeps no such text: every
// read gives it empty), "refused" (the write refused the name, naming it, and left the file). A
// difference elsewhere in what was read fails the cell as much as a name does.
inline std::string NamesVerdict(const std::vector<std::string>& formats, int object, const NamesNaming& naming, const NamesOutcome& plain,
                                const NamesOutcome& test)
{
    if (!test.made.empty()) return "-";
    std::vector<int> instances;
    for (const auto& [key, name] : naming)
        if (key.first == object) instances.push_back(key.second);
    if (!test.written)
    {
        if (test.error.empty()) return "refused without a reason";
        if (!test.targetKept) return "refused, but the file of the user's changed";
        // the refusal names a name of the case (one of a pair may be refused alone)
        for (int i : instances)
        {
            const std::string& name = naming.at({object, i});
            if (test.error.find(YQuotedName(name.c_str(), name.size())) != std::string::npos ||
                (!name.empty() && test.error.find(name) != std::string::npos))
                return "refused";
        }
        return "refused without naming the name: " + NamesShown(test.error);
    }
    if (!test.read.empty()) return "the reader refuses what the write wrote: " + NamesShown(test.read);

    // each object named by the case, found in the plain read by its plain name and in the test read
    // by its signature
    std::vector<std::pair<std::string, std::string>> replace;
    bool said = false, notKept = false, noPlace = false;
    std::vector<bool> taken(test.names[object].size(), false);
    for (int i : instances)
    {
        const std::string plainName = kNamesPlain[object][i];
        const std::string& given = naming.at({object, i});
        // a texture's file as a message names it: with its extension
        const std::string extension = object == eNamesTextureFile ? ".png" : "";
        const std::string quoted = YQuotedName((given + extension).c_str(), given.size() + extension.size());
        const auto at = std::find_if(plain.names[object].begin(), plain.names[object].end(),
                                     [&plainName](const NamesFound& f) { return f.name.find(plainName) != std::string::npos; });
        if (at == plain.names[object].end())
        {
            // the format keeps no such name: every read of the object gives another, or none
            const bool empty = std::all_of(plain.names[object].begin(), plain.names[object].end(),
                                           [](const NamesFound& f) { return f.name.empty(); });
            if (empty && (object == eNamesTakeText || object == eNamesSceneText))
            {
                noPlace = true;
                continue;
            }
            if (!NamesLineHolds(test.message, {quoted})) return "not kept, nothing said of " + NamesShown(given);
            if (!NamesReadmeSays(formats)) return "not kept, said, but not in the README's list";
            notKept = true;
            continue;
        }
        const std::string expected = NamesReplaced(at->name, plainName, given);
        // the object of the same signature: of the expected name, else one that bears no name the
        // plain read gave another object (objects alike but for their names, as a take and its copy)
        const auto plainHas = [&plain, object](const std::string& name)
        {
            return std::any_of(plain.names[object].begin(), plain.names[object].end(),
                               [&name](const NamesFound& f) { return f.name == name; });
        };
        size_t best = taken.size();
        int bestRank = -1;
        for (size_t k = 0; k < test.names[object].size(); ++k)
            if (!taken[k] && test.names[object][k].signature == at->signature)
            {
                const std::string& name = test.names[object][k].name;
                const int rank = name == expected ? 2 : !plainHas(name) ? 1 : 0;
                if (rank > bestRank) best = k, bestRank = rank;
            }
        if (best == taken.size()) return NamesShown(given) + " did not come back (" + at->signature + ")";
        taken[best] = true;
        const std::string& back = test.names[object][best].name;
        // a name the read makes of the object's (a scene text, a leaf's "_End") follows it
        std::string became = back;
        if (at->name != plainName)
        {
            const size_t part = at->name.find(plainName);
            const size_t tail = at->name.size() - part - plainName.size();
            if (back.size() >= part + tail && back.compare(0, part, at->name, 0, part) == 0 &&
                back.compare(back.size() - tail, tail, at->name, part + plainName.size(), tail) == 0)
                became = back.substr(part, back.size() - part - tail);
        }
        // (a texture's file by its whole name: a write may name it anew, its extension too)
        if (object == eNamesTextureFile)
            replace.emplace_back(at->name, back);
        else
            replace.emplace_back(plainName, became);
        if (back == expected) continue;
        const std::string shownBack =
            object == eNamesTextureFile ? std::filesystem::path(back).filename().string() : became;
        const std::string now = YQuotedName(shownBack.c_str(), shownBack.size());
        // a file's name may stand at the end of its path: "/folder/NAME"
        const auto tail = [](const std::string& q) { return "/" + q.substr(1); };
        if (!NamesLineHolds(test.message, {quoted, now}) &&
            !(object == eNamesTextureFile && NamesLineHolds(test.message, {tail(quoted), tail(now)})))
            return NamesShown(given) + " came back " + NamesShown(became) + " without a word";
        if (!NamesReadmeSays(formats)) return NamesShown(given) + " came back " + NamesShown(became) + ", said, but not in the README's list";
        said = true;
    }
    // the plain names the case changed, and what their change carries with it
    std::vector<std::string> plainNames;
    std::set<std::string> passOver;
    for (int i : instances)
        plainNames.push_back(kNamesPlain[object][i]);
    if (object == eNamesTextureFile && said) passOver.insert("media");
    if (const std::string rest = NamesRestDiffers(plain, test, replace, plainNames, passOver); !rest.empty())
        return "differs elsewhere: " + rest;
    return said ? "changed, said" : notKept ? "not kept, said" : noPlace ? "no place" : "comes back";
}

// The words of cells that hold.
inline std::vector<std::string> NamesHolding()
{
    return {"comes back", "changed, said", "not kept, said", "refused"};
}

inline std::vector<std::string> NamesNotApplicable()
{
    return {"no place"};
}

} // namespace ryxnames

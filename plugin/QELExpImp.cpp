// The character-solver bridge.
#include "plugin/QELExpImp.h"

#include "character/yryxcharacter.h"
#include "foundation/yhelpers.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornwalk.h"
#include "plugin/sornutility.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "sornapi/hfndependencynode.h"

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace ryxsdk_600
{
namespace
{
// The solver's address of a body part: group 0 index 0 for the reference, else the SDK group plus
// one and the index in it. Parts in no group (the floor contacts) have none.
bool SolverAddress(int id, int& group, int& index)
{
    if (id == 67)
    {
        group = index = 0;
        return true;
    }
    int sdkGroup = -1;
    int sdkIndex = -1;
    if (!YRyxCharacter::GetCharacterGroupIndexByElement(id, &sdkGroup, &sdkIndex) || sdkGroup < 0 || sdkIndex < 0)
        return false;
    group = sdkGroup + 1;
    index = sdkIndex;
    return true;
}

// The first answer of a solver command; failures are not reported.
std::string Ask(const std::string& command)
{
    HStringArray result;
    SornRunCommand(command, result, false, SornReport::kQuiet);
    return SornFirstResult(result);
}

std::string PartFlags(int character, int group, int index)
{
    return " -ci " + std::to_string(character) + " -lti " + std::to_string(group) + " -li " + std::to_string(index);
}

void AppendVector(HString& command, const YRyxVector4& v, double factor)
{
    for (int i = 0; i < 3; ++i)
    {
        command += " ";
        command += v[i] * factor;
    }
}

// The host node the import made for an SDK node: its kept host path, else its bare name.
std::string HostNodeName(YRyxNode* node)
{
    if (auto* sornNode = dynamic_cast<RyxSornNode*>(node))
        if (HDagPath* path = sornNode->GetDagPath(); path && path->isValid())
        {
            const HString full = path->fullPathName();
            if (full.length() > 0) return full.str();
        }
    return node->GetNameWithoutNameSpacePrefix().ToChars();
}
} // namespace

bool ProcedureExist(const char* name)
{
    if (!name) return false;
    HStringArray result;
    if (!SornRunCommand(std::string("exists ") + SornWord(name), result, false, SornReport::kQuiet)) return false;
    return SornFirstResult(result) == "1";
}

bool RYXCharacterPreSave(YRyxScene*)
{
    return true;
}

bool RYXCharacterPreLoad(YRyxScene*)
{
    return true;
}

bool RYXCharacterPostSave(YRyxScene* scene, std::vector<std::string>* notSaved)
{
    if (!ProcedureExist("QELGetCharacterCount")) return false;
    if (!scene) return true;
    const int count = std::atoi(Ask("QELGetCharacterCount").c_str());
    for (int i = 0; i < count; ++i)
    {
        const std::string name = Ask("QELGetCharacterName  -ci " + std::to_string(i));
        const int made = scene->CreateCharacter(name.c_str());
        YRyxCharacter* character = made >= 0 ? scene->GetCharacter(made) : nullptr;
        if (!character) continue;
        std::vector<std::string> unlinked;
        const int links = ExtractCharacterFromSorn(i, scene, character, notSaved ? &unlinked : nullptr);
        if (!notSaved || links < 0) continue;
        const std::string quoted = YQuotedName(name.c_str(), name.size());
        for (const std::string& line : unlinked)
            notSaved->push_back("Character " + quoted + ": " + line);
        if (links > 0)
            notSaved->push_back("Character " + quoted + ": the character solver gives no offsets of a link to read, so " +
                                (links == 1 ? std::string("its link goes") : "its " + std::to_string(links) + " links go") +
                                " to the file without offsets (no translation or rotation, scaling 1), and an import links " +
                                (links == 1 ? "it" : "them") + " so.");
    }
    return true;
}

int ExtractCharacterFromSorn(int hostIndex, YRyxScene* scene, YRyxCharacter* character, std::vector<std::string>* unlinked)
{
    if (!ProcedureExist("QELGetCharacterNodeLink")) return -1;
    YRyxNode* root = scene ? scene->GetRootNode() : nullptr;
    if (!root || !character) return -1;
    int links = 0;
    // the exported nodes by host path, made at the first answer
    std::unordered_map<std::string, YRyxNode*> byPath;
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        int group = 0;
        int index = 0;
        if (!SolverAddress(id, group, index)) continue;
        const std::string answer = Ask("QELGetCharacterNodeLink" + PartFlags(hostIndex, group, index));
        if (answer.empty()) continue;
        HDagPath path;
        YRyxNode* node = nullptr;
        if (ExtractPath(HString(answer), path))
        {
            // the node made for that path: the export may have renamed it (a name shared or differing
            // by case); by name for a node the export made without a path
            if (byPath.empty())
                RyxSornWalkSubtree(root,
                                   [&byPath](YRyxNode* node)
                                   {
                                       auto* sornNode = dynamic_cast<RyxSornNode*>(node);
                                       if (sornNode && sornNode->GetDagPath() && sornNode->GetDagPath()->isValid())
                                           byPath.try_emplace(sornNode->GetDagPath()->fullPathName().str(), node);
                                       return true;
                                   });
            const auto found = byPath.find(path.fullPathName().str());
            node = found != byPath.end() ? found->second : nullptr;
            if (!node) node = root->FindChild(HFnDependencyNode(path.node()).name().asChar(), true);
        }
        YRyxCharacterLink link;
        link.mNode = node;
        if (node) character->SetCharacterLink(id, link, true);
        if (node && character->GetCharacterLink(id, &link) && link.mNode)
        {
            ++links;
            continue;
        }
        if (!unlinked) continue;
        const char* part = nullptr;
        YRyxCharacter::GetCharacterNodeNameFromNodeId(id, &part);
        unlinked->push_back("its body part " + YQuotedName(part ? part : "") + " links " +
                            YQuotedName(answer.c_str(), answer.size()) +
                            ", which is not exported; the file holds no link of that body part.");
    }
    QELProperty2RYXParam(hostIndex, character);
    return links;
}

bool RYXCharacterPostLoad(YRyxScene* scene)
{
    if (!ProcedureExist("QELCreateCharacter")) return false;
    if (!scene) return true;
    // A new host character goes after those the host holds: linking character i of the scene to host
    // index i would link the user's own characters when the host holds some (an import that adds).
    const bool counted = ProcedureExist("QELGetCharacterCount");
    for (int i = 0; i < scene->GetCharacterCount(); ++i)
    {
        YRyxCharacter* character = scene->GetCharacter(i);
        if (!character) continue;
        const int hostIndex = counted ? std::atoi(Ask("QELGetCharacterCount").c_str()) : i;
        // The name comes from the file: quoted, so it stays one argument whatever it holds.
        SornRunCommand("QELCreateCharacter " + SornQuote(character->GetName()), false, SornReport::kQuiet);
        // a character the solver did not make has none to link
        if (counted && std::atoi(Ask("QELGetCharacterCount").c_str()) != hostIndex + 1) continue;
        ExtractCharacterFromRyx(character, hostIndex);
    }
    return true;
}

bool ExtractCharacterFromRyx(YRyxCharacter* character, int hostIndex)
{
    if (!ProcedureExist("QELSetCharacterNodeLink") || !ProcedureExist("QELSetCharacterNodeLinkTRS") ||
        !ProcedureExist("QELCharacterize"))
        return false;
    if (!character) return false;
    constexpr double kDegreesToRadians = 0.017453292519943295;
    for (int id = 0; id < kCharacterNodeIdCount; ++id)
    {
        YRyxCharacterLink link;
        if (!character->GetCharacterLink(id, &link) || !link.mNode) continue;
        int group = 0;
        int index = 0;
        if (!SolverAddress(id, group, index)) continue;
        const std::string hostName = HostNodeName(link.mNode);
        HDagPath path;
        if (hostName.empty() || !ExtractPath(HString(hostName), path)) continue;
        const std::string part = PartFlags(hostIndex, group, index);
        SornRunCommand("QELSetCharacterNodeLink" + part + " -nn " + SornQuote(hostName), false, SornReport::kQuiet);
        HString offsets(("QELSetCharacterNodeLinkTRS" + part + " -t").c_str());
        AppendVector(offsets, link.mOffsetT, 1.0);
        offsets += " -r";
        AppendVector(offsets, link.mOffsetR, kDegreesToRadians);
        offsets += " -s";
        AppendVector(offsets, link.mOffsetS, 1.0);
        SornRunCommand(offsets.str(), false, SornReport::kQuiet);
    }
    SornRunCommand("QELCharacterize  -ci " + std::to_string(hostIndex) + " -keepTstance", false, SornReport::kQuiet);
    RYXParam2QELProperty(character, hostIndex);
    return true;
}

void QELProperty2RYXParam(int, YRyxCharacter*) {}

void RYXParam2QELProperty(YRyxCharacter*, int) {}
} // namespace ryxsdk_600

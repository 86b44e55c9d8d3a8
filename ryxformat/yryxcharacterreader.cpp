// YRyxReaderRyx: characters (the version 5 "CHARACTER" blocks and the body of a version 6
// "Constraint" object of type "Character"), their link groups, filter sets and control sets with
// effectors; bind, rest and character poses, a character pose read as a document nested in the
// pose's block.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "character/yryxpose.h"
#include "foundation/yryxmatrix.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxcharacterfields.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "scene/yryxnode.h"
#include "scene/yryxobjectref.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// The character-pose documents being read on this thread, one inside the other.
thread_local int tCharacterPoseDepth = 0;

// The text of a string value; the file object's buffer is reused by the next read.
YString ReadText(IRyxObject& file, const char* name, const char* defaultValue)
{
    // The default also stands in for a null result, so the caller gets text in both cases. The
    // copy is made before another field is read.
    const char* value = file.FieldReadC(name, defaultValue);
    return YString(value != nullptr ? value : defaultValue);
}

void ReadOffset(IRyxObject& file, const char* const names[3], double defaultValue, YRyxVector4& offset)
{
    // The file carries three axes per offset; the fourth component of the vector stays as the
    // caller had it.
    for (int i = 0; i < 3; ++i)
        offset[i] = file.FieldReadD(names[i], defaultValue);
}
} // namespace

// Resolves a "MODEL" value in two steps: first through the namesakes kept in m_fileModels, then
// through FindNode. The first step gives a name borne by several models a defined result and a
// remark. The remark opens with who, so callers pass the record that asked for the node.
YRyxNode* YRyxReaderRyx::FindModel(const char* name, const std::string& who)
{
    // An empty "MODEL" is the ordinary case of a link without a node: it gives null and no remark.
    if (name == nullptr || *name == '\0') return nullptr;
    const YString full = YRyxPrefixName("Model::", name);
    if (const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(full.ToChars()))
    {
        Remark(YRyxNamesakeRemark(who, YRyxFileName(full.ToChars()), namesakes->size(),
                                  "the first of them in the file is taken"));
        return namesakes->front();
    }
    return FindNode(full);
}

// Walks the "LINK" blocks of the group block the file stands in, turns each into a character node
// id and calls read(id) while the file is inside that link's block. Characters and control sets
// share this walk and differ only in the callback.
void YRyxReaderRyx::ReadLinkGroup(int group, const std::function<void(int)>& read)
{
    // The first "LINK" decides: named links are matched by name, unnamed ones by position.
    bool byName = false;
    // A look ahead: the first "LINK" is opened for its leading value and closed again. A group
    // with no links, or a first link without a value, leaves byName false.
    if (m_file->FieldReadBegin("LINK"))
    {
        const char* first = m_file->FieldReadGetCount() > 0 ? m_file->FieldReadC() : nullptr;
        byName = first != nullptr && *first != '\0';
        m_file->FieldReadEnd();
    }
    // Rewinds after the look ahead. Without it the loop would start at the second "LINK" and the
    // positions would be one off.
    m_file->FieldReadResetPosition();
    const int count = m_file->FieldGetInstanceCount("LINK");
    for (int n = 0; n < count && m_file->FieldReadBegin("LINK"); ++n)
    {
        // Stays -1 when the link resolves to no element. Such a link is passed over, but its field
        // is still closed below so that the next one can be opened.
        int id = -1;
        if (byName)
        {
            const char* name = m_file->FieldReadGetCount() > 0 ? m_file->FieldReadC() : nullptr;
            // Set afresh for each link, because the search receives its address. The id is then
            // taken from the group it holds after the search, which need not be the group of the
            // block.
            int foundGroup = group;
            int index = -1;
            if (name != nullptr && YRyxCharacter::FindCharacterGroupIndexByName(name, true, &foundGroup, &index))
                id = YRyxCharacter::GetCharacterGroupElementByIndex(foundGroup, index);
        }
        else if (n < YRyxCharacter::GetCharacterGroupCount(group))
        {
            // The third unnamed link has n = 2 and gets element 2 of the group; links past the
            // group's count keep -1 and are dropped. Matching by position thus relies on links
            // written in group order without gaps.
            id = YRyxCharacter::GetCharacterGroupElementByIndex(group, n);
        }
        if (id >= 0)
        {
            YRyxReadBlock block(*m_file);
            if (block.Entered()) read(id);
        }
        m_file->FieldReadEnd();
    }
}

// ---- characters ----

bool YRyxReaderRyx::ReadCharacter(YRyxScene& scene)
{
    // The input index of each character made, in order; a reference that reads null once a
    // call-out of a later read destroyed the character.
    std::vector<std::pair<YRyxObjectRef<YRyxCharacter>, int>> inputs;
    // Counts only the characters without a "CONSTRAINT" field: the first becomes "Character", the
    // second "Character1", the third "Character2".
    int unnamed = 0;
    const int count = m_file->FieldGetInstanceCount("CHARACTER");
    for (int i = 0; i < count && m_file->FieldReadBegin("CHARACTER"); ++i)
    {
        {
            // The inner braces end this object before FieldReadEnd runs, so the block is left
            // before the field that holds it. The pose loops below nest the same way.
            YRyxReadBlock block(*m_file);
            if (block.Entered())
            {
                YString name;
                // The character is created by name, so the name is fetched here, ahead of the rest
                // of the block.
                if (m_file->FieldGetInstanceCount("CONSTRAINT") > 0)
                {
                    name = ReadText(*m_file, "CONSTRAINT", "");
                }
                else
                {
                    name = "Character";
                    if (unnamed > 0) name += YString(unnamed);
                    ++unnamed;
                }
                if (YRyxCharacter* character = scene.GetCharacter(scene.CreateCharacter(name)))
                {
                    // Taken while the character is alive: the read calls out.
                    YRyxObjectRef<YRyxCharacter> reference(character);
                    int input = -1;
                    ReadYRyxCharacter(*character, input);
                    // An actor index arrives in the same variable, so the loop below checks the
                    // input type again before it uses the number as a character index. A number
                    // outside the scene's characters is skipped, and that character keeps its
                    // input type without an object.
                    inputs.emplace_back(reference, input);
                }
            }
        }
        m_file->FieldReadEnd();
    }
    // Once all exist, so that a character may name one after it.
    for (const auto& [reference, input] : inputs)
        if (YRyxCharacter* character = reference.Get();
            character != nullptr && character->GetInputType() == eCharacterInputCharacter && input >= 0 &&
            input < scene.GetCharacterCount())
            character->SetInput(eCharacterInputCharacter, scene.GetCharacter(input));
    return true;
}

// Drops the input index, so an input character named in a version 5 block is not attached through
// this overload. For a version 6 body the index is -1 anyway.
bool YRyxReaderRyx::ReadYRyxCharacter(YRyxCharacter& character)
{
    int input = -1;
    return ReadYRyxCharacter(character, input);
}

// Reads one character body of either version. Both share the lock fields, the single links and the
// groups; version 6 has a property list in front, version 5 has the input fields and, at the end,
// the game mode parent, filter set and control set. The input is handed back as an index because
// the character it names may not have been created yet.
bool YRyxReaderRyx::ReadYRyxCharacter(YRyxCharacter& character, int& inputIndex)
{
    YRyxTakeNodeContainer::Hold hold(&character);
    const bool version6 = !m_file->IsBeforeVersion6();
    inputIndex = -1;
    // Must be set before the first link is read: the link, control set and effector readers put it
    // into the remarks FindModel makes. The quotes are part of the stored text, as in: Character
    // "Hero".
    m_characterName = std::string("\"") + character.GetNameWithoutNameSpacePrefix().ToChars() + "\"";
    if (version6)
    {
        // The properties have to be read before they are copied into the filter set below; the
        // other way round the filter set would get the values from before the read.
        YArrayTemplate<YProperty*> properties;
        character.FillPropertyList(&properties);
        m_file->FieldReadPropertiesList(properties, character.GetPropertyHandler());
        // Version 6 carries the filter set in these properties only.
        if (auto* mirror = dynamic_cast<YRyxCharacterProperties*>(character.GetPropertyHandler()))
            mirror->PropertiesToFilterSet();
    }
    PublishYRyxProperties(character);
    // These three values are read and dropped; the writers put out the constants 1, 0 and 0 for
    // them.
    m_file->FieldReadI("CHARACTERIZE", 0);
    m_file->FieldReadI("LOCK_XFORM", 0);
    m_file->FieldReadI("LOCK_PICK", 0);
    if (!version6)
    {
        // Dropped as well: ReadCharacter has already used this field to name the character.
        m_file->FieldReadC("CONSTRAINT", "");
        // Without the field the type the character already has is kept, and it also decides which
        // of the two index fields is read.
        const int type = m_file->FieldReadI("INPUTOUTPUTTYPE", character.GetInputType());
        if (type == eCharacterInputActor)
            inputIndex = m_file->FieldReadI("ACTORINDEX", -1);
        else if (type == eCharacterInputCharacter)
            inputIndex = m_file->FieldReadI("CHARACTERINDEX", -1);
        // Sets the type alone. ReadCharacter adds the object in its second pass, once the
        // characters of the file have been made.
        character.SetInput(type, nullptr);
    }
    for (const YRyxCharacterSingleLink& single : kRyxCharacterSingleLinks)
        YRyxReadFieldBlock(*m_file, single.keyword, [&] { ReadYRyxCharacterLink(character, single.id); });
    for (const YRyxCharacterGroupKeyword& group : kRyxCharacterGroups)
        YRyxReadFieldBlock(*m_file, group.keyword, [&] { ReadYRyxCharacterLinkGroup(character, group.group); });
    // A version 6 body ends here: its filter set came with the properties above, and the version 6
    // writer puts no game mode parent or control set into it.
    if (version6) return true;
    YRyxReadFieldBlock(*m_file, kRyxGameModeParentKeyword,
                       [&] { ReadYRyxCharacterLinkGroup(character, eCharacterGroupGameModeParent); });
    YRyxReadFieldBlock(*m_file, "FILTERSET", [&] { ReadYRyxFilterSet(character.GetFilterSet()); });
    // The version 5 writer uses "PT_CONTROLSET", but "CONTROLSET" wins when it is present, so at
    // most one of the two is read.
    const char* controlSet = m_file->FieldGetInstanceCount("CONTROLSET") > 0 ? "CONTROLSET" : "PT_CONTROLSET";
    YRyxReadFieldBlock(*m_file, controlSet, [&] { ReadYRyxControlSet(character.GetControlSet()); });
    return true;
}

void YRyxReaderRyx::ReadYRyxCharacterLinkGroup(YRyxCharacter& character, int group)
{
    ReadLinkGroup(group, [&](int id) { ReadYRyxCharacterLink(character, id); });
}

// Builds a complete link from the current block and stores it under the id. Fields that are absent
// get neutral values, which are also what the version 5 writer puts out for an element without a
// usable link.
void YRyxReaderRyx::ReadYRyxCharacterLink(YRyxCharacter& character, int id)
{
    static const char* const kT[3] = {"TOFFSETX", "TOFFSETY", "TOFFSETZ"};
    static const char* const kR[3] = {"ROFFSETX", "ROFFSETY", "ROFFSETZ"};
    static const char* const kS[3] = {"SOFFSETX", "SOFFSETY", "SOFFSETZ"};
    YRyxCharacterLink link;
    // Version 6 bodies carry no "MODEL", so there the node member keeps its default and only the
    // name and offsets come from here.
    if (m_file->IsBeforeVersion6())
        link.mNode = FindModel(ReadText(*m_file, "MODEL", ""), "Character " + m_characterName);
    const YString name = ReadText(*m_file, "NAME", "");
    if (!name.IsEmpty()) link.mTemplateName = name;
    // The defaults differ on purpose of the values: a missing translation or rotation is 0, while
    // a missing scaling must be 1 to leave the size unchanged.
    ReadOffset(*m_file, kT, 0.0, link.mOffsetT);
    ReadOffset(*m_file, kR, 0.0, link.mOffsetR);
    ReadOffset(*m_file, kS, 1.0, link.mOffsetS);
    // Stored even when neither a node nor a template name was found, unlike a control set link,
    // which has to pass IsPresent first.
    character.SetCharacterLink(id, link, true);
}

void YRyxReaderRyx::ReadYRyxFilterSet(YRyxFilterSet& filterSet)
{
    const int count = m_file->FieldGetInstanceCount("PARAM");
    for (int i = 0; i < count; ++i)
        YRyxReadFieldBlock(*m_file, "PARAM",
                           [&]
                           {
                               const YString name = ReadText(*m_file, "NAME", "PARAM");
                               const int mode = m_file->FieldReadI("MODE", 0);
                               // "VALUE" serves as the fallback for "VALUE0": a block with just
                               // "VALUE" 0.5 gives 0.5, one that also has "VALUE0" 0.2 gives 0.2,
                               // and one with neither gives 0.
                               const double value = m_file->FieldReadD("VALUE", 0.0);
                               double values[3] = {m_file->FieldReadD("VALUE0", value), 0.0, 0.0};
                               // The limits are read and dropped. They belong to the parameter
                               // itself, as the writer's static lookups show, and not to one
                               // filter set.
                               m_file->FieldReadD("MIN", 0.0);
                               m_file->FieldReadD("MAX", 0.0);
                               // Stores one value under the block's mode. A name that
                               // YRyxFilterSet does not know gives a negative index and is
                               // ignored, so unknown parameters do not stop the read.
                               auto set = [&](const YString& parameter, double v)
                               {
                                   const int index = YRyxFilterSet::GetParameterIndex(parameter);
                                   if (index < 0) return;
                                   filterSet.SetParameterMode(index, mode);
                                   filterSet.SetParameterValue(index, v);
                               };
                               // Older writers kept these offsets as one parameter of three values.
                               if (name == "ChestTOffset" || name == "HipsTOffset")
                               {
                                   // A missing axis repeats the first one: "HipsTOffset" with only
                                   // a first value of 3 sets HipsTOffsetX, HipsTOffsetY and
                                   // HipsTOffsetZ to 3, with the same mode for the three.
                                   values[1] = m_file->FieldReadD("VALUE1", values[0]);
                                   values[2] = m_file->FieldReadD("VALUE2", values[0]);
                                   static const char* const kAxes[3] = {"X", "Y", "Z"};
                                   for (int c = 0; c < 3; ++c)
                                   {
                                       YString parameter = name;
                                       parameter += kAxes[c];
                                       set(parameter, values[c]);
                                   }
                               }
                               else
                               {
                                   set(name, values[0]);
                               }
                           });
}

void YRyxReaderRyx::ReadYRyxControlSet(YRyxControlSet& controlSet)
{
    // The current values of the set serve as defaults here, so a field that is absent changes
    // nothing.
    controlSet.SetType(YRyxControlSet::EType(m_file->FieldReadI("TYPE", controlSet.GetType())));
    controlSet.SetLockTransform(m_file->FieldReadI("LOCK_XFORM", controlSet.GetLockTransform() ? 1 : 0) != 0);
    controlSet.SetLock3DPick(m_file->FieldReadI("LOCK_PICK", controlSet.GetLock3DPick() ? 1 : 0) != 0);
    // Of the single links a control set has this one alone; the four floor contacts are read for
    // the character only.
    YRyxReadFieldBlock(*m_file, "REFERENCE", [&] { ReadYRyxControlSetLink(controlSet, eCharacterReference); });
    for (const YRyxCharacterGroupKeyword& group : kRyxCharacterGroups)
        if (group.inControlSet)
            YRyxReadFieldBlock(*m_file, group.keyword,
                               [&] { ReadYRyxControlSetLinkGroup(controlSet, group.group); });
    YRyxReadFieldBlock(*m_file, "EFFECTOR", [&] { ReadYRyxEffector(controlSet); });
    YRyxReadFieldBlock(*m_file, "EFFECTOR_AUX1", [&] { ReadYRyxEffectorAux(controlSet); });
}

void YRyxReaderRyx::ReadYRyxControlSetLinkGroup(YRyxControlSet& controlSet, int group)
{
    ReadLinkGroup(group, [&](int id) { ReadYRyxControlSetLink(controlSet, id); });
}

void YRyxReaderRyx::ReadYRyxControlSetLink(YRyxControlSet& controlSet, int id)
{
    YRyxControlSetLink link;
    link.mNode = FindModel(ReadText(*m_file, "MODEL", ""), "The control set of character " + m_characterName);
    link.mTemplateName = ReadText(*m_file, "NAME", "");
    // The version 5 writer can put out "LINK" blocks with neither node nor name. The test lets a
    // link that is not present leave its place in the set untouched.
    if (link.IsPresent()) controlSet.SetControlSetLink(id, link);
}

// Effectors are matched by the name inside each "LINK", not by position or by a leading value as
// in the link groups, so their order in the file does not matter.
void YRyxReaderRyx::ReadYRyxEffector(YRyxControlSet& controlSet)
{
    const int count = m_file->FieldGetInstanceCount("LINK");
    for (int i = 0; i < count; ++i)
        YRyxReadFieldBlock(*m_file, "LINK",
                           [&]
                           {
                               const int id = YRyxControlSet::GetEffectorNodeId(ReadText(*m_file, "NAME", "Unknown"));
                               YRyxNode* node = FindModel(ReadText(*m_file, "MODEL", ""),
                                                          "The control set of character " + m_characterName);
                               // Both an effector name that is known and a node that was found are
                               // needed; otherwise the block changes nothing in the set.
                               if (id < 0 || node == nullptr) return;
                               YRyxEffector effector;
                               // Starts from the effector as it stands, so that a flag missing
                               // from the block keeps its present value when the whole structure
                               // is stored again.
                               controlSet.GetEffector(id, &effector);
                               auto flag = [&](const char* name, bool current)
                               { return m_file->FieldReadI(name, current ? 1 : 0) != 0; };
                               effector.mShow = flag("SHOW", effector.mShow);
                               effector.mTActive = flag("TACTIVE", effector.mTActive);
                               effector.mRActive = flag("RACTIVE", effector.mRActive);
                               effector.mCandidateTActive = flag("CANDIDATE_TACTIVE", effector.mCandidateTActive);
                               effector.mCandidateRActive = flag("CANDIDATE_RACTIVE", effector.mCandidateRActive);
                               effector.mNode = node;
                               controlSet.SetEffector(id, effector);
                           });
}

void YRyxReaderRyx::ReadYRyxEffectorAux(YRyxControlSet& controlSet)
{
    const int count = m_file->FieldGetInstanceCount("LINK");
    for (int i = 0; i < count; ++i)
        YRyxReadFieldBlock(*m_file, "LINK",
                           [&]
                           {
                               const int id = YRyxControlSet::GetEffectorNodeId(ReadText(*m_file, "NAME", "Unknown"));
                               YRyxNode* node = FindModel(ReadText(*m_file, "MODEL", ""),
                                                          "The control set of character " + m_characterName);
                               // The last argument has to agree with the one the writer passes to
                               // GetEffectorAux.
                               if (id >= 0 && node != nullptr) controlSet.SetEffectorAux(id, node, 1);
                           });
}

// ---- poses ----

void YRyxReaderRyx::ReportPoseNamesakes()
{
    // Works off the entries ReadYRyxPose collected. A pose stores names and not nodes, so an
    // ambiguous name cannot be settled there and is only reported here.
    for (const PoseEntry& entry : m_poseEntries)
    {
        const std::string node = YRyxPrefixName("Model::", entry.node.c_str()).ToChars();
        const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(node);
        if (namesakes == nullptr) continue;
        Remark(YRyxNamesakeRemark(
            std::string(entry.bind ? "Bind pose \"" : "Rest pose \"") + entry.pose + "\"",
            YRyxFileName(node.c_str()), namesakes->size(),
            entry.kept ? "a pose entry holds a name only, and this one is kept under the name"
                       : "the pose holds the name with another matrix already, and this entry is left out"));
    }
    // Emptied so that a later call does not report the same entries again.
    m_poseEntries.clear();
}

// Fills the pose from its "PoseNode" blocks and notes each entered block in m_poseEntries for
// ReportPoseNamesakes. Without "NbPoseNodes" the bound is 0 and no entry is read.
bool YRyxReaderRyx::ReadYRyxPose(YRyxPose& pose)
{
    static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const bool bind = pose.IsBindPose();
    // The count only bounds the entries: the fields present end the loop first.
    const int count = m_file->FieldReadI("NbPoseNodes", 0);
    for (int i = 0; i < count && m_file->FieldReadBegin("PoseNode"); ++i)
    {
        {
            YRyxReadBlock block(*m_file);
            if (block.Entered())
            {
                const YString node = ReadText(*m_file, "Node", "");
                double values[16];
                m_file->FieldReadDn("Matrix", values, kIdentity, 16);
                YRyxMatrix matrix;
                // Sixteen values in a row become a 4 by 4 matrix: value 13 goes to (3, 1), since
                // 13 / 4 is 3 and 13 % 4 is 1. YRyxWritePoseNodes counts the same way.
                for (int v = 0; v < 16; ++v)
                    matrix.Set(v / 4, v % 4, values[v]);
                // For a bind pose the field is not even looked up, and the entry counts as not
                // local.
                const bool local = !bind && m_file->FieldReadI("Local", 0) != 0;
                // A refused entry (another matrix for the node) is dropped.
                const bool kept = pose.Add(node, matrix, local) >= 0;
                // Refused entries are noted too, with kept false, because the remark for them is
                // worded differently.
                m_poseEntries.push_back(
                    {pose.GetNameWithoutNameSpacePrefix().ToChars(), bind, node.ToChars(), kept});
            }
        }
        m_file->FieldReadEnd();
    }
    return true;
}

// The result tells which kinds were met, not whether they could be read: a character pose that
// fails is removed and does not turn it false.
bool YRyxReaderRyx::ReadCharacterPose(YRyxScene& scene)
{
    // All three kinds in one pass; false once a bind or rest pose was among them.
    bool metOtherPose = false;
    const int count = m_file->FieldGetInstanceCount("Pose");
    for (int i = 0; i < count && m_file->FieldReadBegin("Pose"); ++i)
    {
        // The name is a value of the "Pose" field itself, so it is taken before the block is
        // entered. A record without values gets an empty name.
        const YString name = m_file->FieldReadGetCount() > 0 ? YString(m_file->FieldReadC()) : YString();
        {
            YRyxReadBlock block(*m_file);
            if (block.Entered())
            {
                const YString type = ReadText(*m_file, "Type", "");
                if (type == "CharacterPose")
                {
                    if (m_file->FieldReadBegin("PoseScene"))
                    {
                        if (m_file->FieldReadIsBlock())
                        {
                            // The pose must exist before its content is read, because the nested
                            // document is imported into the scene the pose owns or refers to
                            // through GetScene.
                            YRyxCharacterPose* pose = scene.GetCharacterPose(scene.CreateCharacterPoseToRead(name));
                            YRyxReadBlock poseScene(*m_file);
                            // A pose whose block cannot be entered or whose document fails to
                            // import is taken out again, so no half-read pose stays in the scene.
                            if (pose != nullptr && (!poseScene.Entered() || !ReadYRyxCharacterPose(*pose)))
                                DestroyCharacterPose(scene, pose);
                        }
                        m_file->FieldReadEnd();
                    }
                }
                else if (type == "BindPose" || type == "RestPose")
                {
                    metOtherPose = true;
                    // The scene takes the pose when AddPose succeeds. If the read or AddPose
                    // fails, the pose is still ours and is destroyed here.
                    if (YRyxPose* pose = m_manager.CreateYRyxPose(name, type == "BindPose"))
                        if (!ReadYRyxPose(*pose) || !scene.AddPose(pose)) m_manager.DestroyYRyxPose(pose);
                }
            }
        }
        m_file->FieldReadEnd();
    }
    return !metOtherPose;
}

// The pointer is only compared, not followed, so a pose that has already left the list is simply
// not found and nothing happens.
void YRyxReaderRyx::DestroyCharacterPose(YRyxScene& scene, const YRyxCharacterPose* pose)
{
    // Found again after the nested read, whose call-outs may have changed the scene's list; the
    // newest is the likeliest.
    for (int i = scene.GetCharacterPoseCount() - 1; i >= 0; --i)
        if (scene.GetCharacterPose(i) == pose)
        {
            scene.DestroyCharacterPose(i);
            return;
        }
}

bool YRyxReaderRyx::ReadPose(YRyxScene& scene)
{
    // Bind and rest poses; records an earlier pass used up are not read again.
    const int count = m_file->FieldGetInstanceCount("Pose");
    for (int i = 0; i < count && m_file->FieldReadBegin("Pose"); ++i)
    {
        const YString name = m_file->FieldReadGetCount() > 0 ? YString(m_file->FieldReadC()) : YString();
        {
            YRyxReadBlock block(*m_file);
            if (block.Entered())
            {
                // Records of type "CharacterPose" fall through here unread; ReadCharacterPose
                // deals with them.
                const YString type = ReadText(*m_file, "Type", "");
                if (type == "BindPose" || type == "RestPose")
                    if (YRyxPose* pose = m_manager.CreateYRyxPose(name, type == "BindPose"))
                        if (!ReadYRyxPose(*pose) || !scene.AddPose(pose)) m_manager.DestroyYRyxPose(pose);
            }
        }
        m_file->FieldReadEnd();
    }
    return true;
}

// Reads the pose's scene by running a second importer on the same file object, which stands inside
// the "PoseScene" block at this point. False makes the caller remove the pose.
bool YRyxReaderRyx::ReadYRyxCharacterPose(YRyxCharacterPose& pose)
{
    // A forged file can nest pose documents without end; ours nest one level.
    if (tCharacterPoseDepth >= kMaxCharacterPoseNesting) return false;
    // Raises the depth for the rest of this function and lowers it on every way out, the early
    // returns included. It comes after the limit test, so a refused read leaves the count alone.
    struct Depth
    {
        Depth() { ++tCharacterPoseDepth; }
        ~Depth() { --tCharacterPoseDepth; }
    } depth;
    YRyxScene* scene = pose.GetScene();
    if (scene == nullptr) return false;
    YRyxImporter* importer = m_manager.CreateYRyxImporter();
    if (importer == nullptr) return false;
    bool read = false;
    if (YStreamOptionsRyx* options = importer->GetImportOptions(m_file))
    {
        // A pose document is read without these parts; the version 5 writer turns the same ones
        // off, and embedded media besides.
        for (YStreamOptionsRyx::EOption off :
             {YStreamOptionsRyx::eNodeAttributes, YStreamOptionsRyx::eMaterials, YStreamOptionsRyx::eTextures,
              YStreamOptionsRyx::eShapes, YStreamOptionsRyx::eGobos, YStreamOptionsRyx::eAnimation,
              YStreamOptionsRyx::eGlobalSettings, YStreamOptionsRyx::ePivots})
            options->SetOption(uint32_t(off), false);
        read = importer->Import(*scene, options, m_file);
        // What the nested read says is said of this read.
        YString said;
        importer->GetMessage(said);
        const std::string lines = said.ToChars();
        for (std::size_t start = 0; start < lines.size();)
        {
            // Without a final line break find gives npos, which min turns into the length of the
            // text. For "a", an empty line and "b" the loop makes two remarks, as the empty line
            // has end equal to start.
            const std::size_t end = std::min(lines.find('\n', start), lines.size());
            if (end > start) Remark(lines.substr(start, end - start));
            start = end + 1;
        }
        // The scene info is destroyed before the options are released, and the pointer is cleared
        // so that the release does not meet a destroyed object.
        if (options->mSceneInfo != nullptr) m_manager.DestroyYRyxSceneInfo(options->mSceneInfo);
        options->mSceneInfo = nullptr;
        importer->ReleaseImportOptions(options);
    }
    // Reached also when no options could be had; read is then still false.
    m_manager.DestroyYRyxImporter(importer);
    return read;
}

} // namespace ryxsdk_600

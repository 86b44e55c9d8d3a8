// The character, control-set-plug and pose records of both writers: the version 5 "CHARACTER"
// blocks with their filter and control sets, the "Constraints" section, the "Pose" records of the
// persistence section (a character pose as a nested document); the version 6 "Constraint" objects
// of type "Character", "ControlSetPlug" and "Pose" objects.
#include <vector>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "character/yryxpose.h"
#include "foundation/yryxmatrix.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yproperty.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxcharacterfields.h"
#include "ryxformat/yryxnodesbyname.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// Rows are translation, rotation and scaling, columns X, Y and Z, so [1][2] is "ROFFSETZ".
// WriteOffsets relies on this order, and the names have to match those ReadYRyxCharacterLink asks
// for.
const char* const kOffsetNames[3][3] = {
    {"TOFFSETX", "TOFFSETY", "TOFFSETZ"},
    {"ROFFSETX", "ROFFSETY", "ROFFSETZ"},
    {"SOFFSETX", "SOFFSETY", "SOFFSETZ"},
};

void WriteDouble(IRyxObject& file, const char* name, double value)
{
    file.FieldWriteBegin(name);
    file.FieldWriteD(value);
    file.FieldWriteEnd();
}

void WriteOffsets(IRyxObject& file, const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    // The order has to follow the rows of kOffsetNames. Nine fields come out; the fourth component
    // of the vectors is not written.
    const YRyxVector4* offsets[3] = {&t, &r, &s};
    for (int o = 0; o < 3; ++o)
        for (int c = 0; c < 3; ++c)
            WriteDouble(file, kOffsetNames[o][c], (*offsets[o])[c]);
}

// The link body both versions share after "MODEL": the template name and the offsets.
void WriteLinkNameAndOffsets(IRyxObject& file, const YRyxCharacterLink& link)
{
    // An empty template name is left out, and the reader then keeps the link's default.
    if (!link.mTemplateName.IsEmpty()) YRyxWriteField(file, "NAME", link.mTemplateName.ToChars());
    WriteOffsets(file, link.mOffsetT, link.mOffsetR, link.mOffsetS);
}

// The names the scene's pose entries keep of their nodes: what a pose write asks of the renamed
// nodes, and all it asks.
std::vector<const char*> PoseNodeNames(YRyxScene& scene)
{
    // Names are gathered from bind and rest poses alike, without removing repeats: a node held by
    // three poses appears three times.
    std::vector<const char*> names;
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (const YRyxPose* pose = scene.GetPose(i))
            for (int n = 0; n < pose->GetCount(); ++n)
                names.push_back(pose->GetNodeName(n).ToChars());
    return names;
}

// The list a read gives back: a reader publishes the properties it reads, which marks the
// animatable ones as animated.
void WritePublishedProperties(IRyxObject& file, YRyxTakeNodeContainer& object)
{
    // Publishing has to come before the list is filled, so that the list shows the properties in
    // their published state.
    object.PublishProperties();
    YArrayTemplate<YProperty*> properties;
    object.FillPropertyList(&properties);
    file.FieldWritePropertiesList(properties);
}

// Fixed values, not taken from the character; the reader drops them.
void WriteCharacterHeader(IRyxObject& file)
{
    YRyxWriteField(file, "CHARACTERIZE", 1);
    YRyxWriteField(file, "LOCK_XFORM", 0);
    YRyxWriteField(file, "LOCK_PICK", 0);
}
} // namespace

// ---- shared ----

YRyxSceneContent::YRyxSceneContent(YRyxScene& scene)
{
    // Takes a snapshot of the scene: nodes or characters added later are not seen, so the object
    // is built right before a write. The tree is walked with a stack of its own instead of
    // recursion, so a deep hierarchy does not use up the call stack.
    std::vector<const YRyxNode*> pending;
    if (const YRyxNode* root = scene.GetRootNode()) pending.push_back(root);
    while (!pending.empty())
    {
        const YRyxNode* node = pending.back();
        pending.pop_back();
        // Only children are inserted, which is why a link to the root itself does not count as
        // held. A node goes on the stack only when it was new to the set, so one reached twice is
        // walked once and the loop ends.
        for (int i = 0; i < node->GetChildCount(); ++i)
            if (const YRyxNode* child = node->GetChild(i); child != nullptr && m_nodes.insert(child).second)
                pending.push_back(child);
    }
    // The first index of each, as a search in scene order finds it.
    for (int i = scene.GetCharacterCount() - 1; i >= 0; --i)
        if (const YRyxCharacter* character = scene.GetCharacter(i)) m_characters[character] = i;
}

int YRyxSceneContent::CharacterIndex(const YRyxObject* object) const
{
    // Looks the object up by address, so a null object, one that is no character and a character
    // of another scene all give -1.
    const auto found = object != nullptr ? m_characters.find(object) : m_characters.end();
    return found != m_characters.end() ? found->second : -1;
}

bool YRyxSceneContent::IsUsable(const YRyxCharacter& character, int id, YRyxCharacterLink* link) const
{
    YRyxCharacterLink found;
    if (!character.GetCharacterLink(id, &found)) return false;
    // Either part is enough: a link to a node outside the scene is still usable when it has a
    // template name, while one with neither is treated as if it were not there.
    if (!Holds(found.mNode) && found.mTemplateName.IsEmpty()) return false;
    // Written on success only, so after false the caller's link is as it was before.
    if (link != nullptr) *link = found;
    return true;
}

void YRyxWritePoseNodes(IRyxObject& file, YRyxPose& pose, const YRyxRenamedNodes& renamed)
{
    const bool rest = !pose.IsBindPose();
    // This number must equal the count of blocks that follow, because ReadYRyxPose reads no more
    // entries than it says. For that reason the loop skips nothing.
    YRyxWriteField(file, "NbPoseNodes", pose.GetCount());
    for (int i = 0; i < pose.GetCount(); ++i)
        YRyxWriteBlockField(file, "PoseNode",
                            [&]
                            {
                                // the entry keeps the name its node had when it was added
                                YRyxWriteField(file, "Node", renamed.Current(pose.GetNodeName(i).ToChars()).c_str());
                                // Written in the order the reader splits it up again: value 7 is
                                // Get(1, 3).
                                const YRyxMatrix& matrix = pose.GetMatrix(i);
                                file.FieldWriteBegin("Matrix");
                                for (int v = 0; v < 16; ++v)
                                    file.FieldWriteD(matrix.Get(v / 4, v % 4));
                                file.FieldWriteEnd();
                                // A bind pose has no such field, and the reader does not ask for
                                // one there; for a rest pose a missing field would read as 0.
                                if (rest) YRyxWriteField(file, "Local", pose.IsLocalMatrix(i) ? 1 : 0);
                            });
}

// ---- version 5 ----

bool YRyxWriterRyx::WriteCharacter(YRyxScene& scene)
{
    // Built once and shared by the characters, since it walks the whole node tree.
    const YRyxSceneContent content(scene);
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        WriteYRyxCharacter(scene, i, content);
    return true;
}

// Writes one "CHARACTER" block in the form ReadYRyxCharacter takes apart. Single links and groups
// come from the same keyword tables the reader uses, so a keyword added there reaches both sides.
void YRyxWriterRyx::WriteYRyxCharacter(YRyxScene& scene, int index, const YRyxSceneContent& content)
{
    YRyxCharacter* character = scene.GetCharacter(index);
    if (character == nullptr) return;
    // Lives until the block is complete; the lambda below uses the character through the raw
    // pointer.
    YRyxTakeNodeContainer::Hold hold(character);
    YRyxWriteBlockField(
        *m_file, "CHARACTER",
        [&]
        {
            WriteCharacterHeader(*m_file);
            // The field carries the character's name, from which ReadCharacter creates the
            // character again.
            YRyxWriteField(*m_file, "CONSTRAINT", character->GetName());
            const int type = character->GetInputType();
            YRyxWriteField(*m_file, "INPUTOUTPUTTYPE", type);
            if (type != eCharacterInputActor)
            {
                YRyxWriteField(*m_file, "ACTORINDEX", -1);
                // An index can be stored only for an input that is a character of this scene. If
                // the second character drives this one the field is 1; an input of another kind,
                // or an object not in the scene, gives -1, which the reader ignores.
                const int input =
                    type == eCharacterInputCharacter ? content.CharacterIndex(character->GetInputObject()) : -1;
                YRyxWriteField(*m_file, "CHARACTERINDEX", input);
            }
            // The last argument forces a body: a single link that is not usable still gets its
            // neutral offsets.
            for (const YRyxCharacterSingleLink& single : kRyxCharacterSingleLinks)
                YRyxWriteBlockField(*m_file, single.keyword,
                                    [&] { WriteYRyxCharacterLink(*character, single.id, content, true); });
            // The true passed here has no effect, as the group writer leaves that parameter
            // unnamed and decides for each element by its version.
            for (const YRyxCharacterGroupKeyword& group : kRyxCharacterGroups)
                YRyxWriteBlockField(*m_file, group.keyword,
                                    [&] { WriteYRyxCharacterLinkGroup(*character, group.group, content, true); });
            YRyxWriteBlockField(*m_file, "FILTERSET", [&] { WriteYRyxFilterSet(character->GetFilterSet()); });
            YRyxWriteBlockField(
                *m_file, kRyxGameModeParentKeyword,
                [&] { WriteYRyxCharacterLinkGroup(*character, eCharacterGroupGameModeParent, content, true); });
            YRyxWriteBlockField(*m_file, "PT_CONTROLSET",
                                [&] { WriteYRyxControlSet(character->GetControlSet(), content, true); });
        });
}

void YRyxWriterRyx::WriteYRyxCharacterLinkGroup(YRyxCharacter& character, int group, const YRyxSceneContent& content,
                                                bool)
{
    // Elements of version 4000 or lower come out whether or not they are linked; newer ones come
    // out only with a usable link. An unlinked element of version 4000 thus gives a "LINK" with
    // neutral offsets, and one of version 4001 gives nothing.
    for (int i = 0; i < YRyxCharacter::GetCharacterGroupCount(group); ++i)
    {
        const int id = YRyxCharacter::GetCharacterGroupElementByIndex(group, i);
        const bool old = YRyxCharacter::GetCharacterGroupVersionByIndex(group, i) <= kRyxCharacterForcedVersion;
        if (!old && !content.IsUsable(character, id)) continue;
        m_file->FieldWriteBegin("LINK");
        // The name lets ReadLinkGroup match by name. Since newer elements may be left out above, a
        // match by position would shift the links after a gap.
        m_file->FieldWriteC(YRyxCharacter::GetCharacterGroupNameByIndex(group, i));
        YRyxWriteBlockAndEnd(*m_file, [&] { WriteYRyxCharacterLink(character, id, content, old); });
    }
}

void YRyxWriterRyx::WriteYRyxCharacterLink(YRyxCharacter& character, int id, const YRyxSceneContent& content,
                                           bool forced)
{
    // Three outcomes: a usable link is written in full, an unusable one gives neutral offsets when
    // forced, and otherwise the block stays empty.
    YRyxCharacterLink link;
    if (content.IsUsable(character, id, &link))
    {
        // A node outside the scene still names itself when the link has a template name.
        if (link.mNode != nullptr) YRyxWriteField(*m_file, "MODEL", link.mNode->GetName());
        WriteLinkNameAndOffsets(*m_file, link);
    }
    else if (forced)
    {
        // Zero translation and rotation and a scaling of 1, the same values the reader assumes for
        // missing fields. No "MODEL" or "NAME" is written, so the element reads back without a
        // node.
        WriteOffsets(*m_file, YRyxVector4(0, 0, 0, 1), YRyxVector4(0, 0, 0, 1), YRyxVector4(1, 1, 1, 1));
    }
}

// Writes the parameters one block each, including those still at their default, so the file does
// not depend on what a reader takes for the default.
void YRyxWriterRyx::WriteYRyxFilterSet(YRyxFilterSet& filterSet)
{
    for (int p = 0; p < YRyxFilterSet::GetParameterCount(); ++p)
        YRyxWriteBlockField(*m_file, "PARAM",
                            [&]
                            {
                                // The reader finds the parameter by this name and not by its place
                                // in the list, so the order of the blocks carries no meaning.
                                YRyxWriteField(*m_file, "NAME", YRyxFilterSet::GetParameterName(p));
                                YRyxWriteField(*m_file, "MODE", filterSet.GetParameterMode(p));
                                // The limits come from the parameter and not from this filter set;
                                // ReadYRyxFilterSet passes over them.
                                WriteDouble(*m_file, "MIN", YRyxFilterSet::GetParameterMinValue(p));
                                WriteDouble(*m_file, "MAX", YRyxFilterSet::GetParameterMaxValue(p));
                                // "VALUE0" is the field the reader prefers to plain "VALUE".
                                WriteDouble(*m_file, "VALUE0", filterSet.GetParameterValue(p));
                            });
}

// The unnamed flag has no influence; as with the character's groups, the group writer goes by the
// version of each element.
void YRyxWriterRyx::WriteYRyxControlSet(YRyxControlSet& controlSet, const YRyxSceneContent& content, bool)
{
    YRyxWriteField(*m_file, "TYPE", int(controlSet.GetType()));
    YRyxWriteField(*m_file, "LOCK_XFORM", controlSet.GetLockTransform() ? 1 : 0);
    YRyxWriteField(*m_file, "LOCK_PICK", controlSet.GetLock3DPick() ? 1 : 0);
    // The block is written even if the set has no reference link, and is empty then.
    YRyxWriteBlockField(*m_file, "REFERENCE", [&] { WriteYRyxControlSetLink(controlSet, eCharacterReference, content); });
    for (const YRyxCharacterGroupKeyword& group : kRyxCharacterGroups)
        if (group.inControlSet)
            YRyxWriteBlockField(*m_file, group.keyword,
                                [&] { WriteYRyxControlSetLinkGroup(controlSet, group.group, content); });
    YRyxWriteBlockField(*m_file, "EFFECTOR",
                        [&]
                        {
                            // Every effector id is tried, and those without a node in the scene
                            // write nothing, so "EFFECTOR" may end up as an empty block.
                            for (int id = 0; id < kEffectorNodeIdCount; ++id)
                                WriteYRyxEffector(controlSet, id, content);
                        });
    YRyxWriteBlockField(*m_file, "EFFECTOR_AUX1",
                        [&]
                        {
                            for (int id = 0; id < kEffectorNodeIdCount; ++id)
                                WriteYRyxEffectorAux(controlSet, id, content);
                        });
}

void YRyxWriterRyx::WriteYRyxControlSetLinkGroup(YRyxControlSet& controlSet, int group,
                                                 const YRyxSceneContent& content)
{
    for (int i = 0; i < YRyxCharacter::GetCharacterGroupCount(group); ++i)
    {
        const int id = YRyxCharacter::GetCharacterGroupElementByIndex(group, i);
        YRyxControlSetLink link;
        // The same rule as YRyxSceneContent::IsUsable, which takes a character and cannot be asked
        // about a control set link.
        const bool usable =
            controlSet.GetControlSetLink(id, &link) && (content.Holds(link.mNode) || !link.mTemplateName.IsEmpty());
        // An unusable link is skipped only when its element is newer than the forced version. An
        // older element still gets its "LINK", which has no fields if the set gives no link for
        // it.
        if (!usable && YRyxCharacter::GetCharacterGroupVersionByIndex(group, i) > kRyxCharacterForcedVersion) continue;
        m_file->FieldWriteBegin("LINK");
        m_file->FieldWriteC(YRyxCharacter::GetCharacterGroupNameByIndex(group, i));
        YRyxWriteBlockAndEnd(*m_file, [&] { WriteYRyxControlSetLink(controlSet, id, content); });
    }
}

void YRyxWriterRyx::WriteYRyxControlSetLink(YRyxControlSet& controlSet, int id, const YRyxSceneContent& content)
{
    YRyxControlSetLink link;
    if (!controlSet.GetControlSetLink(id, &link)) return;
    // Stricter than the character's own links: a node outside the scene is not named even when a
    // template name is present, and then "NAME" stands alone.
    if (content.Holds(link.mNode)) YRyxWriteField(*m_file, "MODEL", link.mNode->GetName());
    if (!link.mTemplateName.IsEmpty()) YRyxWriteField(*m_file, "NAME", link.mTemplateName.ToChars());
}

void YRyxWriterRyx::WriteYRyxEffector(YRyxControlSet& controlSet, int id, const YRyxSceneContent& content)
{
    YRyxEffector effector;
    // GetEffector is asked first because the node is valid to test only after it has filled the
    // structure. An effector without a node in the scene is left out; the reader would drop it
    // anyway, as it needs a node it can find.
    if (!controlSet.GetEffector(id, &effector) || !content.Holds(effector.mNode)) return;
    YRyxWriteBlockField(*m_file, "LINK",
                        [&]
                        {
                            // GetEffectorNodeId turns this name back into the id on reading, so
                            // the numeric id itself does not appear in the file.
                            YRyxWriteField(*m_file, "NAME", YRyxControlSet::GetEffectorNodeName(id));
                            YRyxWriteField(*m_file, "MODEL", effector.mNode->GetName());
                            YRyxWriteField(*m_file, "SHOW", effector.mShow ? 1 : 0);
                            YRyxWriteField(*m_file, "TACTIVE", effector.mTActive ? 1 : 0);
                            YRyxWriteField(*m_file, "RACTIVE", effector.mRActive ? 1 : 0);
                            YRyxWriteField(*m_file, "CANDIDATE_TACTIVE", effector.mCandidateTActive ? 1 : 0);
                            YRyxWriteField(*m_file, "CANDIDATE_RACTIVE", effector.mCandidateRActive ? 1 : 0);
                        });
}

void YRyxWriterRyx::WriteYRyxEffectorAux(YRyxControlSet& controlSet, int id, const YRyxSceneContent& content)
{
    YRyxNode* node = nullptr;
    // Holds is false for null, so an auxiliary effector without a node is covered by the same
    // test. The 1 has to match the argument the reader gives to SetEffectorAux.
    if (!controlSet.GetEffectorAux(id, &node, 1) || !content.Holds(node)) return;
    YRyxWriteBlockField(*m_file, "LINK",
                        [&]
                        {
                            YRyxWriteField(*m_file, "NAME", YRyxControlSet::GetEffectorNodeName(id));
                            YRyxWriteField(*m_file, "MODEL", node->GetName());
                        });
}

// Writes a section that merely lists the characters by name with fixed fields. Their links, filter
// sets and control sets are in the "CHARACTER" blocks.
bool YRyxWriterRyx::WriteConstraint(YRyxScene& scene)
{
    // Without characters the section is left out, and that counts as success.
    if (scene.GetCharacterCount() == 0) return true;
    YRyxWriteBlockField(*m_file, "Constraints",
                        [&]
                        {
                            WriteDouble(*m_file, "Version", 4.0);
                            m_file->FieldWriteBegin("Group");
                            m_file->FieldWriteC("Constraint Group");
                            YRyxWriteBlockAndEnd(*m_file,
                                                 [&]
                                                 {
                                                     for (int i = 0; i < scene.GetCharacterCount(); ++i)
                                                     {
                                                         YRyxCharacter* character = scene.GetCharacter(i);
                                                         if (character == nullptr) continue;
                                                         m_file->FieldWriteBegin("Constraint");
                                                         // The same name that stands in the "CONSTRAINT"
                                                         // field of the character's own block.
                                                         m_file->FieldWriteC(character->GetName());
                                                         YRyxWriteBlockAndEnd(*m_file,
                                                                              [&]
                                                                              {
                                                                                  YRyxWriteField(*m_file, "Type", "Character");
                                                                                  YRyxWriteField(*m_file, "MultiLayer", 1);
                                                                                  YRyxWriteField(*m_file, "Flags", "Active");
                                                                                  YRyxWriteField(*m_file, "Description",
                                                                                                 "Character");
                                                                              });
                                                     }
                                                 });
                        });
    return true;
}

// Writes one "Pose" record per character pose, each with a whole document nested in it. Unlike
// WritePose it returns false when the scene has none, so the caller can tell that no record was
// written.
bool YRyxWriterRyx::WriteCharacterPose(YRyxScene& scene)
{
    if (scene.GetCharacterPoseCount() == 0) return false;
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
    {
        YRyxCharacterPose* pose = scene.GetCharacterPose(i);
        if (pose == nullptr) continue;
        m_file->FieldWriteBegin("Pose");
        m_file->FieldWriteC(pose->GetName());
        YRyxWriteBlockAndEnd(*m_file,
                             [&]
                             {
                                 // ReadCharacterPose chooses by this text whether to look for
                                 // "PoseScene", so it must stay exactly as the reader compares it.
                                 YRyxWriteField(*m_file, "Type", "CharacterPose");
                                 YRyxWriteBlockField(*m_file, "PoseScene", [&] { WriteYRyxCharacterPose(*pose); });
                             });
    }
    return true;
}

// Exports the pose's scene with a second exporter into the file object already in use, which is
// inside the "PoseScene" block at this moment. ReadYRyxCharacterPose is the counterpart.
bool YRyxWriterRyx::WriteYRyxCharacterPose(YRyxCharacterPose& pose)
{
    YRyxScene* scene = pose.GetScene();
    YRyxExporter* exporter = m_manager.CreateYRyxExporter();
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    bool written = false;
    // Exporter and options are both requested before this test, so that whichever of them was
    // created is released below even when the other is missing.
    if (scene != nullptr && exporter != nullptr && options != nullptr)
    {
        // The same parts the reader turns off for a pose document, with embedded media in
        // addition.
        for (YStreamOptionsRyx::EOption off :
             {YStreamOptionsRyx::eNodeAttributes, YStreamOptionsRyx::eMaterials, YStreamOptionsRyx::eTextures,
              YStreamOptionsRyx::eShapes, YStreamOptionsRyx::eGobos, YStreamOptionsRyx::eAnimation,
              YStreamOptionsRyx::eGlobalSettings, YStreamOptionsRyx::ePivots, YStreamOptionsRyx::eEmbedMedia})
            options->SetOption(uint32_t(off), false);
        written = exporter->Export(*scene, options, m_file);
    }
    // The options were created here and not by the exporter, so they are destroyed separately.
    if (options != nullptr) options->Destroy(0);
    if (exporter != nullptr) m_manager.DestroyYRyxExporter(exporter);
    return written;
}

bool YRyxWriterRyx::WritePose(YRyxScene& scene)
{
    // Built once for the poses together. It gets the root and the names the entries keep, and
    // later gives the present name of a node renamed since it was added to a pose.
    const YRyxRenamedNodes renamed(scene.GetRootNode(), PoseNodeNames(scene));
    for (int i = 0; i < scene.GetPoseCount(); ++i)
    {
        YRyxPose* pose = scene.GetPose(i);
        if (pose == nullptr) continue;
        m_file->FieldWriteBegin("Pose");
        m_file->FieldWriteC(pose->GetName());
        YRyxWriteBlockAndEnd(*m_file,
                             [&]
                             {
                                 // The readers accept "BindPose" and "RestPose" here and pass over
                                 // a record with another text, so the type name decides whether
                                 // the pose is found again.
                                 YRyxWriteField(*m_file, "Type", pose->GetTypeName().ToChars());
                                 WriteYRyxPose(*pose, renamed);
                             });
    }
    return true;
}

void YRyxWriterRyx::WriteYRyxPose(YRyxPose& pose, const YRyxRenamedNodes& renamed)
{
    // Both versions store the entries alike, so the work is in the shared function and the records
    // differ only in what surrounds it.
    YRyxWritePoseNodes(*m_file, pose, renamed);
}

// ---- version 6 ----

void YRyxWriterRyx6::WriteYRyxCharacters(YRyxScene& scene)
{
    const YRyxSceneContent content(scene);
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        WriteYRyxCharacter(scene, i, content);
}

// Writes one "Constraint" object of type "Character". Compared with version 5 the filter set goes
// into the property list, and neither input fields nor a control set are written in the body.
void YRyxWriterRyx6::WriteYRyxCharacter(YRyxScene& scene, int index, const YRyxSceneContent& content)
{
    YRyxCharacter* character = scene.GetCharacter(index);
    if (character == nullptr) return;
    YRyxTakeNodeContainer::Hold hold(character);
    // The property list mirrors the filter set, which may have been set directly since.
    if (auto* properties = dynamic_cast<YRyxCharacterProperties*>(character->GetPropertyHandler()))
        properties->FilterSetToProperties();
    // Tested after the properties were set, as that step may lead to the character's destruction,
    // and before FieldWriteBegin, so that no object is left half written.
    if (character->IsDestroyPending()) return;
    m_file->FieldWriteBegin("Constraint");
    m_file->FieldWriteC(character->GetName());
    // A version 6 object carries two values, its name and its kind; the kind is repeated as "Type"
    // inside the block.
    m_file->FieldWriteC("Character");
    YRyxWriteBlockAndEnd(*m_file,
                         [&]
                         {
                             YRyxWriteField(*m_file, "Type", "Character");
                             YRyxWriteField(*m_file, "MultiLayer", 0);
                             // This carries the filter set, so FilterSetToProperties above must
                             // have run first or older values would be written.
                             WritePublishedProperties(*m_file, *character);
                             WriteCharacterHeader(*m_file);
                             // The blocks are written for all five links, but one that is not
                             // usable stays empty, as version 6 has no forced offsets.
                             for (const YRyxCharacterSingleLink& single : kRyxCharacterSingleLinks)
                                 YRyxWriteBlockField(*m_file, single.keyword,
                                                     [&] { WriteYRyxCharacterLink(*character, single.id, content); });
                             for (const YRyxCharacterGroupKeyword& group : kRyxCharacterGroups)
                                 YRyxWriteBlockField(*m_file, group.keyword,
                                                     [&]
                                                     { WriteYRyxCharacterLinkGroup(*character, group.group, content); });
                         });
}

void YRyxWriterRyx6::WriteYRyxCharacterLinkGroup(YRyxCharacter& character, int group,
                                                 const YRyxSceneContent& content)
{
    for (int i = 0; i < YRyxCharacter::GetCharacterGroupCount(group); ++i)
    {
        const int id = YRyxCharacter::GetCharacterGroupElementByIndex(group, i);
        // The age of the element plays no part in version 6: an unusable link is left out even
        // where version 5 would write neutral offsets.
        if (!content.IsUsable(character, id)) continue;
        m_file->FieldWriteBegin("LINK");
        // With elements left out, the name is what lets the reader assign the link to its element.
        m_file->FieldWriteC(YRyxCharacter::GetCharacterGroupNameByIndex(group, i));
        YRyxWriteBlockAndEnd(*m_file, [&] { WriteYRyxCharacterLink(character, id, content); });
    }
}

void YRyxWriterRyx6::WriteYRyxCharacterLink(YRyxCharacter& character, int id, const YRyxSceneContent& content)
{
    // The node travels through "Connections".
    YRyxCharacterLink link;
    // For an unusable link nothing is written; the reader then takes 0 for translation and
    // rotation and 1 for scaling.
    if (content.IsUsable(character, id, &link)) WriteLinkNameAndOffsets(*m_file, link);
}

void YRyxWriterRyx6::WriteYRyxControlSetPlugs(YRyxScene& scene)
{
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i)
    {
        YRyxControlSetPlug* plug = scene.GetControlSetPlug(i);
        if (plug == nullptr) continue;
        // Declared inside the loop, so it covers one plug while its properties are published and
        // written, and ends before the next.
        YRyxTakeNodeContainer::Hold hold(plug);
        m_file->FieldWriteBegin("ControlSetPlug");
        m_file->FieldWriteC(plug->GetName());
        m_file->FieldWriteC("ControlSetPlug");
        YRyxWriteBlockAndEnd(*m_file,
                             [&]
                             {
                                 YRyxWriteField(*m_file, "Type", "ControlSetPlug");
                                 YRyxWriteField(*m_file, "MultiLayer", 0);
                                 // Apart from the two fixed fields the property list is the whole
                                 // body of a plug.
                                 WritePublishedProperties(*m_file, *plug);
                             });
    }
}

void YRyxWriterRyx6::WriteYRyxPoses(YRyxScene& scene)
{
    // Needed before the first pose is written, since an entry stores a name and the node may have
    // been renamed since.
    const YRyxRenamedNodes renamed(scene.GetRootNode(), PoseNodeNames(scene));
    for (int i = 0; i < scene.GetPoseCount(); ++i)
    {
        YRyxPose* pose = scene.GetPose(i);
        if (pose == nullptr) continue;
        // Fetched once, as the same text goes into the object's header and into its "Type" field.
        const YString type = pose->GetTypeName();
        m_file->FieldWriteBegin("Pose");
        m_file->FieldWriteC(pose->GetName());
        m_file->FieldWriteC(type.ToChars());
        YRyxWriteBlockAndEnd(*m_file,
                             [&]
                             {
                                 YRyxWriteField(*m_file, "Type", type.ToChars());
                                 YRyxWriteField(*m_file, "Version", 100);
                                 // Version 6 poses carry a property list before their nodes; the
                                 // version 5 record goes straight from "Type" to the entries.
                                 WritePublishedProperties(*m_file, *pose);
                                 WriteYRyxPose(*pose, renamed);
                             });
    }
}

void YRyxWriterRyx6::WriteYRyxPose(YRyxPose& pose, const YRyxRenamedNodes& renamed)
{
    // The count, the node names, the matrices and the "Local" flags of rest poses come from here,
    // in the layout ReadYRyxPose expects.
    YRyxWritePoseNodes(*m_file, pose, renamed);
}

} // namespace ryxsdk_600

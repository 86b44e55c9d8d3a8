// YRyxCharacter: how a skeleton maps onto the character solver's body model: one link per body
// part (the node that plays it, a template name, offsets) and the character's control set. Each
// node a link names carries a back-reference to the character, so that a node that goes clears
// the link.
#pragma once

#include <cstdint>

#include "foundation/yerror.h"
#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YPropertyObjectList;
class YRyxControlSet;
class YRyxNode;

// Body parts of the solver's body model.
enum ECharacterNodeId : int32_t
{
    eCharacterFirstNodeId = 0,
    eCharacterLastNodeId = 190,
};
inline constexpr int kCharacterNodeIdCount = 191;

// The kinds of back-reference a node holds to a character.
enum ECharacterLinkKind : int32_t
{
    eCharacterLinkBodyPart = 0,
    eCharacterLinkControlSet = 1,
    eCharacterLinkEffector = 2,
    eCharacterLinkEffectorAux = 3,
};

// One body part's link. Present when it has a node or a template name. Copies take the node, the
// template name and the offsets; the link property stays with its link.
class YRyxCharacterLink
{
public:
    YRyxCharacterLink() = default;
    YRyxCharacterLink(const YRyxCharacterLink& other);
    YRyxCharacterLink& operator=(const YRyxCharacterLink& other);

    // No node, no template name, offsets (0, 0, 0, 1), (0, 0, 0, 1), (1, 1, 1, 1), no link property.
    void Reset();
    bool IsPresent() const { return mNode || !mTemplateName.IsEmpty(); }

    YRyxNode* mNode = nullptr;
    YString mTemplateName;
    YRyxVector4 mOffsetT{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mOffsetR{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mOffsetS{1.0, 1.0, 1.0, 1.0};
    YPropertyObjectList* mPropertyLink = nullptr;
};

class YRyxCharacter : public YRyxTakeNodeContainer
{
public:
    YRyxCharacter(YRyxSdkManager& manager, const char* name);
    YRyxCharacter(const YRyxCharacter&) = delete;
    YRyxCharacter& operator=(const YRyxCharacter&) = delete;
    // The nodes of its links and of its control set lose their back-references.
    ~YRyxCharacter() override;

    ENameSpace GetNameSpace() const override { return eCharacter; }
    YString GetTypeName() override { return YString("Character"); }
    void GetTypeFlags(YStringList& flags) override;
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    // False for an id outside 0 .. 190. The node linked before loses its back-reference and the
    // new one gets one.
    bool SetCharacterLink(int id, const YRyxCharacterLink& link, bool updateProperty = true);
    // False for an id outside 0 .. 190 or a link not present; the link is copied out when asked.
    bool GetCharacterLink(int id, YRyxCharacterLink* link) const;
    YRyxControlSet& GetControlSet() { return *m_controlSet; }

    // A node being destroyed clears the reference its back-reference names, when it still names
    // the node.
    void ForgetNode(YRyxNode* node, int kind, int nodeId, int subIndex);

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YError m_error;
    YRyxCharacterLink m_links[kCharacterNodeIdCount];
    YRyxControlSet* m_controlSet;
};

} // namespace ryxsdk_600

/*
 * Reads and changes a set's membership in the host scene. Each member call fetches the node anew,
 * fails if there is none, and otherwise names the set to the scene by its serial.
 */
#include "sornapi/hfnset.h"

#include "sornapi/hscene.h"

HFnSet::HFnSet(const HObject& object, HStatus* status)
{
    attach(object, status);
}

bool HFnSet::accepts(const HObject& object) const
{
    const HSceneNode* n = hostScene().node(object);
    return n && n->set;
}

HStatus HFnSet::getMembers(HSelectionList& members, bool flatten) const
{
    const HSceneNode* n = sceneNode();
    if (!n) return HStatus::kFailure;
    // Replaces what the caller's list held; the failure return above leaves it untouched.
    members = HSelectionList(hostScene().members(n->serial, flatten));
    return HStatus::kSuccess;
}

HStatus HFnSet::addMembers(const HSelectionList& list)
{
    const HSceneNode* n = sceneNode();
    if (!n) return HStatus::kFailure;
    // every item must fit before any is added
    for (const HSelectionItem& item : list.items())
        if (!hostScene().memberExists(item) || item.node == n->serial) return HStatus::kInvalidParameter;
    // The loop above has already vetted the items, so the message is dropped.
    std::string ignored;
    for (const HSelectionItem& item : list.items())
        hostScene().addMember(n->serial, item, ignored);
    return HStatus::kSuccess;
}

HStatus HFnSet::removeMembers(const HSelectionList& list)
{
    const HSceneNode* n = sceneNode();
    if (!n) return HStatus::kFailure;
    for (const HSelectionItem& item : list.items())
        hostScene().removeMember(n->serial, item, false);
    return HStatus::kSuccess;
}

HFnSet::Restriction HFnSet::restriction(HStatus* status) const
{
    const HSceneNode* n = sceneNode();
    // Without a node the answer is kNone as well, so status is what tells that from an
    // unrestricted set.
    return hAnswer(status, n != nullptr, n && n->hasFn(HFn::kShadingGroup) ? kRenderableOnly : kNone);
}

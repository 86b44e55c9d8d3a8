// HFnSet, the function set of sets (454): their members and their restriction.
//
// The stand-in's choices: shading groups (30, a kind of set) are restricted to renderable members (5),
// every other set is not restricted (0); members are what the scene gave the set (hscene.h), those
// whose nodes or paths no longer exist left out; flattening puts a member set's members in its place,
// each set walked once.
#pragma once

#include "sornapi/hfndependencynode.h"
#include "sornapi/hselection.h"

class HFnSet : public HFnDependencyNode
{
public:
    enum Restriction : int
    {
        kNone = 0,
        kVerticesOnly = 1,
        kEdgesOnly = 2,
        kFacetsOnly = 3,
        kEditPointsOnly = 4,
        kRenderableOnly = 5,
    };

    HFnSet() = default;
    explicit HFnSet(const HObject& object, HStatus* status = nullptr);

    HStatus getMembers(HSelectionList& members, bool flatten) const;
    // Adds the items (each once); an item that names nothing, or the set itself, adds none of them
    // (status code 3).
    HStatus addMembers(const HSelectionList& list);
    // Takes out the members equal to the items; items the set does not hold change nothing.
    HStatus removeMembers(const HSelectionList& list);
    Restriction restriction(HStatus* status = nullptr) const;

protected:
    bool accepts(const HObject& object) const override;
};

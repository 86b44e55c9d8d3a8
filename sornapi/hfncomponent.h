// HFnComponent, the function set of components: the vertices (537) or polygons (21) of a mesh, the
// CVs (525) of a NURBS surface. A component is a list of indices (CVs: pairs of u and v) that names
// part of a geometry; it belongs to no geometry until used with one.
//
// The stand-in's choices: create makes an empty component of one of those three kinds and attaches
// to it; elements keep the order they were added in and may repeat; indices are not negative; a
// component lives until the scene is emptied.
#pragma once

#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

class HFnComponent
{
public:
    HFnComponent() = default;
    explicit HFnComponent(const HObject& component, HStatus* status = nullptr);

    HObject create(HFn::Type kind, HStatus* status = nullptr);
    HObject object(HStatus* status = nullptr) const;
    HStatus setObject(const HObject& component);
    HFn::Type componentType(HStatus* status = nullptr) const;

    int elementCount(HStatus* status = nullptr) const;
    bool isEmpty(HStatus* status = nullptr) const;
    // An index of a vertex or polygon component.
    HStatus addElement(int index);
    HStatus addElements(const HIntArray& indices);
    int element(int position, HStatus* status = nullptr) const;
    HStatus getElements(HIntArray& indices) const;
    // A (u, v) pair of a CV component.
    HStatus addElement(int u, int v);
    HStatus getElement(int position, int& u, int& v) const;

private:
    HObject mComponent;
};

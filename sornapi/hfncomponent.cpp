/*
 * Builds and reads components, which are lists of indices kept by the host scene. The function set
 * holds just a handle, and its methods look the data up again through data(), so a component the
 * scene no longer knows shows up as a failure and not as a stale pointer. single() then decides
 * which overloads apply: one index per element, or a (u, v) pair.
 */
#include "sornapi/hfncomponent.h"

#include "sornapi/hscene.h"

namespace
{
HComponentData* data(const HObject& component)
{
    return component.isNull() ? nullptr : hostScene().component(component);
}

// A null part is not single either, so the pair overloads must test for null themselves before
// they rely on this answer.
bool single(const HComponentData* part)
{
    return part && part->kind != HFn::kSurfaceCVComponent;
}
} // namespace

HFnComponent::HFnComponent(const HObject& component, HStatus* status)
{
    const HStatus attached = setObject(component);
    if (status) *status = attached;
}

HObject HFnComponent::create(HFn::Type kind, HStatus* status)
{
    mComponent = hostScene().makeComponent(kind);
    return hAnswer(status, !mComponent.isNull(), mComponent);
}

HObject HFnComponent::object(HStatus* status) const
{
    return hAnswer(status, data(mComponent) != nullptr, mComponent);
}

HStatus HFnComponent::setObject(const HObject& component)
{
    mComponent = data(component) ? component : HObject();
    return mComponent.isNull() ? HStatus::kFailure : HStatus::kSuccess;
}

HFn::Type HFnComponent::componentType(HStatus* status) const
{
    const HComponentData* part = data(mComponent);
    return hAnswer(status, part != nullptr, part ? part->kind : HFn::kInvalid);
}

// A pair counts once, as first holds the u of each pair.
int HFnComponent::elementCount(HStatus* status) const
{
    const HComponentData* part = data(mComponent);
    return hAnswer(status, part != nullptr, part ? static_cast<int>(part->first.size()) : 0);
}

bool HFnComponent::isEmpty(HStatus* status) const
{
    return elementCount(status) == 0;
}

HStatus HFnComponent::addElement(int index)
{
    HComponentData* part = data(mComponent);
    if (!single(part) || index < 0) return HStatus::kFailure;
    part->first.push_back(index);
    return HStatus::kSuccess;
}

HStatus HFnComponent::addElements(const HIntArray& indices)
{
    HComponentData* part = data(mComponent);
    if (!single(part)) return HStatus::kFailure;
    // The whole list is checked before anything is added: 3, -1 adds nothing, not even the 3.
    for (int index : indices)
        if (index < 0) return HStatus::kFailure;
    part->first.insert(part->first.end(), indices.begin(), indices.end());
    return HStatus::kSuccess;
}

// On failure the answer is 0, which is a valid index too, so the status tells the two apart.
int HFnComponent::element(int position, HStatus* status) const
{
    const HComponentData* part = data(mComponent);
    const bool ok = single(part) && position >= 0 && static_cast<std::size_t>(position) < part->first.size();
    return hAnswer(status, ok, ok ? part->first[static_cast<std::size_t>(position)] : 0);
}

HStatus HFnComponent::getElements(HIntArray& indices) const
{
    const HComponentData* part = data(mComponent);
    if (!single(part)) return HStatus::kFailure;
    indices = HIntArray(part->first);
    return HStatus::kSuccess;
}

HStatus HFnComponent::addElement(int u, int v)
{
    HComponentData* part = data(mComponent);
    if (!part || single(part) || u < 0 || v < 0) return HStatus::kFailure;
    // first and second must grow together: getElement reads both at one position after checking
    // the size of first alone.
    part->first.push_back(u);
    part->second.push_back(v);
    return HStatus::kSuccess;
}

HStatus HFnComponent::getElement(int position, int& u, int& v) const
{
    const HComponentData* part = data(mComponent);
    if (!part || single(part) || position < 0 || static_cast<std::size_t>(position) >= part->first.size())
        return HStatus::kFailure;
    u = part->first[static_cast<std::size_t>(position)];
    v = part->second[static_cast<std::size_t>(position)];
    return HStatus::kSuccess;
}

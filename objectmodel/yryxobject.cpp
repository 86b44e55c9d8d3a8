// The SDK object base and the SDK manager's name prefixing.
#include "objectmodel/yryxobject.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "objectmodel/yhandle.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yryxpropertyhandler.h"

namespace ryxsdk_600
{

YString YRyxPrefixName(const char* prefix, const char* name)
{
    const char* rest = name ? name : "";
    if (const char* separator = std::strstr(rest, "::")) rest = separator + 2;
    YString result(prefix ? prefix : "");
    result += *rest ? rest : "Name";
    return result;
}

YRyxObject::YRyxObject(YRyxSdkManager& manager, const char* name)
    : m_name(name), m_userProperties(YObject::kPropertyListBlock), m_manager(manager)
{
}

namespace
{
// Set by every SDK manager made, on any thread: atomic.
std::atomic<YRyxObject::NameChangedHook> gNameChangedHook{nullptr};
std::atomic<uint64_t> gNameChanges{0};
std::atomic<YRyxObject::ListedAsideHook> gListedAsideHook{nullptr};
} // namespace

YRyxObject::~YRyxObject()
{
    if (!m_listsAside) return;
    if (const ListedAsideHook hook = gListedAsideHook.load(std::memory_order_relaxed)) hook(*this, nullptr);
}

void YRyxObject::SetListedAsideHook(ListedAsideHook hook)
{
    gListedAsideHook.store(hook, std::memory_order_relaxed);
}

void YRyxObject::SetNameChangedHook(NameChangedHook hook)
{
    gNameChangedHook.store(hook, std::memory_order_relaxed);
}

uint64_t YRyxObject::GetNameChangeCount()
{
    return gNameChanges.load(std::memory_order_relaxed);
}

void YRyxObject::NameChanged()
{
    gNameChanges.fetch_add(1, std::memory_order_relaxed);
    if (const NameChangedHook hook = gNameChangedHook.load(std::memory_order_relaxed)) hook(*this);
}

YRyxObject& YRyxObject::operator=(const YRyxObject& other)
{
    if (&other != this && other.GetNameSpace() == GetNameSpace())
    {
        m_name = other.m_name;
        NameChanged();
    }
    return *this;
}

void YRyxObject::SetName(const char* name)
{
    const YString prefix = GetNameSpacePrefix();
    m_name.SetCurrentName(YRyxPrefixName(prefix, name));
    NameChanged();
}

void YRyxObject::SetInitialName(const char* name)
{
    m_name.SetInitialName(name);
    NameChanged();
}

YString YRyxObject::GetNameWithoutNameSpacePrefix() const
{
    const char* name = GetName();
    const YString prefix = GetNameSpacePrefix();
    // An empty prefix matches every name.
    if (std::strncmp(name, prefix, prefix.GetLen()) == 0) return YString(name + prefix.GetLen());
    if (const char* separator = std::strstr(name, "::")) return YString(separator + 2);
    return YString(name);
}

YString YRyxObject::GetDefaultNameSpacePrefix(ENameSpace nameSpace)
{
    switch (nameSpace)
    {
    case eNode:
        return "Model::";
    case eTexture:
        return "Texture::";
    case eMaterial:
        return "Material::";
    case eVideo:
    case eClip:
        return "Video::";
    case eConstraint:
    case eCharacter:
        return "Constraint::";
    case eMarkerSet:
        return "MarkerSet::";
    case eCharacterPose:
    case ePose:
        return "Pose::";
    case eControlSetPlug:
        return "ControlSetPlug::";
    default:
        return "";
    }
}

YString YRyxObject::RemovePrefix(const char* text)
{
    if (!text) return YString();
    const char* colon = std::strrchr(text, ':');
    return YString(colon ? colon + 1 : text);
}

int YRyxObject::GetPropertyCount(YRyxUserProperty::EFlags flag) const
{
    int count = 0;
    for (int i = 0; i < m_userProperties.GetCount(); i++)
        if (m_userProperties[i]->GetFlag(flag)) count++;
    return count;
}

// The attached user properties, each with the property it was bound to when filed, and by that
// property in list order. A user property rebound since (YRyxUserProperty::GetRebindCount) makes
// the whole index filed again on the next search; one whose property was destroyed stays filed
// and is passed over.
struct YRyxObject::PropertyIndex
{
    std::unordered_map<const YRyxUserProperty*, const YProperty*> filedUnder;
    std::unordered_map<const YProperty*, std::vector<YRyxUserProperty*>> byBound;
    uint64_t filedAtRebind = 0;

    // Files the user property under the property it is bound to now, after those filed before.
    void File(YRyxUserProperty* property)
    {
        const YProperty* bound = property->GetBoundProperty();
        filedUnder[property] = bound;
        byBound[bound].push_back(property);
    }
};

void YRyxObject::PropertyIndexDelete::operator()(PropertyIndex* index) const
{
    delete index;
}

YRyxObject::PropertyIndex* YRyxObject::Index() const
{
    if (!m_index && m_userProperties.GetCount() <= kIndexFrom) return nullptr;
    const uint64_t rebinds = YRyxUserProperty::GetRebindCount();
    if (!m_index || m_index->filedAtRebind != rebinds)
    {
        if (!m_index) m_index.reset(new PropertyIndex);
        m_index->filedAtRebind = rebinds;
        m_index->filedUnder.clear();
        m_index->byBound.clear();
        for (int i = 0; i < m_userProperties.GetCount(); i++)
            m_index->File(m_userProperties[i]);
    }
    return m_index.get();
}

void YRyxObject::AddProperty(YRyxUserProperty* property)
{
    if (!property) return;
    // Whether it is attached does not depend on what it is bound to: an index filed before a
    // rebinding still answers.
    const PropertyIndex* index = m_index ? m_index.get() : Index();
    if (index ? index->filedUnder.count(property) != 0 : m_userProperties.Find(property) >= 0) return;
    // Attaching calls out, which may destroy this object (its handler then reads null or forgets
    // it) or ask the property's destruction (held until the end).
    YRyxPropertyHandler* handler = GetPropertyHandler();
    const HdlYPlug watched(handler);
    const YRyxUserProperty::Hold hold(property);
    AddUnattachedProperty(property);
    if (handler && (!watched.IsValid() || handler->GetYRyxObject() != this)) return;
    if (property->DestroyAsked() || (handler && property->GetPropertyHandler() == handler)) return;
    // Not tied to this object through its handler: the manager learns that this list holds it.
    if (const ListedAsideHook hook = gListedAsideHook.load(std::memory_order_relaxed))
    {
        m_listsAside = true;
        hook(*this, property);
    }
}

void YRyxObject::AddUnattachedProperty(YRyxUserProperty* property)
{
    AttachUnattachedProperty(property);
    PropertyAdded(property);
}

void YRyxObject::FileInIndex(YRyxUserProperty* property)
{
    m_index->File(property);
}

void YRyxObject::RemoveProperty(YRyxUserProperty* property)
{
    if (!property) return;
    const int at = m_userProperties.Find(property);
    if (at < 0) return;
    if (m_index)
    {
        const auto filed = m_index->filedUnder.find(property);
        if (filed != m_index->filedUnder.end())
        {
            auto bucket = m_index->byBound.find(filed->second);
            if (bucket != m_index->byBound.end())
            {
                std::erase(bucket->second, property);
                if (bucket->second.empty()) m_index->byBound.erase(bucket);
            }
            m_index->filedUnder.erase(filed);
        }
    }
    m_userProperties.RemoveAt(at);
    ++m_propertyChanges;
    PropertyRemoved(property);
}

YRyxUserProperty* YRyxObject::GetProperty(YProperty* property) const
{
    if (!property) return nullptr;
    if (PropertyIndex* index = Index())
    {
        const auto bucket = index->byBound.find(property);
        if (bucket == index->byBound.end()) return nullptr;
        for (YRyxUserProperty* candidate : bucket->second)
            if (*candidate == property) return candidate;
        return nullptr;
    }
    for (int i = 0; i < m_userProperties.GetCount(); i++)
        if (*m_userProperties[i] == property) return m_userProperties[i];
    return nullptr;
}

YRyxUserProperty* YRyxObject::FindPropertyByName(const char* name) const
{
    if (!name) return nullptr;
    for (int i = 0; i < m_userProperties.GetCount(); i++)
        if (std::strcmp(m_userProperties[i]->GetName(), name) == 0) return m_userProperties[i];
    return nullptr;
}

} // namespace ryxsdk_600

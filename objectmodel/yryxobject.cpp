// The SDK object base and the SDK manager's name prefixing.
#include "objectmodel/yryxobject.h"

#include <algorithm>
#include <cstring>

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
    : m_name(name), m_userProperties(16), m_manager(manager)
{
}

YRyxObject::~YRyxObject() = default;

namespace
{
YRyxObject::NameChangedHook gNameChangedHook = nullptr;
} // namespace

void YRyxObject::SetNameChangedHook(NameChangedHook hook)
{
    gNameChangedHook = hook;
}

void YRyxObject::NameChanged()
{
    if (gNameChangedHook) gNameChangedHook(*this);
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

void YRyxObject::FileBound(YRyxUserProperty* property) const
{
    const YProperty* bound = property->GetBoundProperty();
    m_filedUnder[property] = bound;
    m_byBound[bound].push_back(property);
}

void YRyxObject::AddProperty(YRyxUserProperty* property)
{
    if (!property || m_filedUnder.count(property) != 0) return;
    m_userProperties.Add(property);
    FileBound(property);
    PropertyAdded(property);
}

void YRyxObject::RemoveProperty(YRyxUserProperty* property)
{
    if (!property) return;
    const auto filed = m_filedUnder.find(property);
    if (filed == m_filedUnder.end()) return;
    auto bucket = m_byBound.find(filed->second);
    if (bucket != m_byBound.end())
    {
        std::erase(bucket->second, property);
        if (bucket->second.empty()) m_byBound.erase(bucket);
    }
    m_filedUnder.erase(filed);
    m_userProperties.RemoveAt(m_userProperties.FindAfter(-1, property));
    PropertyRemoved(property);
}

YRyxUserProperty* YRyxObject::GetProperty(int index) const
{
    return m_userProperties.ValidateIndex(index) ? m_userProperties[index] : nullptr;
}

YRyxUserProperty* YRyxObject::GetProperty(YProperty* property) const
{
    if (!property) return nullptr;
    if (m_filedAtRebind != YRyxUserProperty::GetRebindCount())
    {
        m_filedAtRebind = YRyxUserProperty::GetRebindCount();
        m_filedUnder.clear();
        m_byBound.clear();
        for (int i = 0; i < m_userProperties.GetCount(); i++)
            FileBound(m_userProperties[i]);
    }
    const auto bucket = m_byBound.find(property);
    if (bucket == m_byBound.end()) return nullptr;
    for (YRyxUserProperty* candidate : bucket->second)
        if (*candidate == property) return candidate;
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

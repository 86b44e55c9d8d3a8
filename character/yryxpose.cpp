// Bind and rest poses.
#include "character/yryxpose.h"

#include <algorithm>

#include "character/yryxbindposeindex.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
const char* const kPoseErrorTable[] = {"Error"};
constexpr int kBindPoses = 1;
constexpr int kRestPoses = 2;
} // namespace

YPLUG_CLASS_INFO_DEFINE(YRyxPoseProperties, YRyxPropertyHandler)

YRyxPoseProperties::YRyxPoseProperties(YRyxPose* pose) : YRyxContainerProperties(pose)
{
    YRyxSceneModel_RegisterClasses();
}

YRyxPose* YRyxPoseProperties::GetYRyxPose()
{
    return static_cast<YRyxPose*>(GetYRyxObject());
}

YRyxPose::YRyxPose(YRyxSdkManager& manager, const char* name, bool bindPose)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kPoseErrorTable, 1), m_bindPose(bindPose),
      m_properties(new YRyxPoseProperties(this))
{
    InitOrDropProperties(m_properties);
}

YRyxPose::~YRyxPose()
{
    m_properties->ForgetOwner();
    // A scene lists its poses without owning them: none may keep this one, nor its entries. It
    // leaves them before its properties go, so no call-out of that meets it in a scene's list.
    while (!m_listedBy.empty())
    {
        YRyxScene* scene = m_listedBy.back();
        UnlistedBy(scene);
        scene->DropDestroyedPoses();
    }
    m_properties->Destroy(0);
}

void YRyxPose::Destruct()
{
    m_properties->Destruct();
}

YRyxPropertyHandler* YRyxPose::GetPropertyHandler()
{
    return m_properties;
}

void YRyxPose::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxPose::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

void YRyxPose::Reindex() const
{
    if (!m_indexStale) return;
    m_names.clear();
    for (int i = 0; i < GetCount(); ++i)
    {
        auto [slot, made] = m_names.try_emplace(m_entries[i].name.ToChars(), NameSlot{i, 0});
        ++slot->second.count;
    }
    m_indexStale = false;
}

int YRyxPose::FirstOf(const std::string& name) const
{
    Reindex();
    const auto found = m_names.find(name);
    return found == m_names.end() ? -1 : found->second.first;
}

int YRyxPose::Find(const char* name) const
{
    return name ? FirstOf(name) : -1;
}

bool YRyxPose::ListedIn(const YRyxSdkManager& manager, std::size_t scenes) const
{
    return std::any_of(m_listedBy.begin(), m_listedBy.begin() + std::ptrdiff_t(scenes),
                       [&](const YRyxScene* scene) { return &scene->GetSdkManager() == &manager; });
}

template <class Call> void YRyxPose::ForEachIndex(Call call)
{
    if (!m_bindPose) return;
    for (std::size_t i = 0; i < m_listedBy.size(); ++i)
        if (YRyxSdkManager& manager = m_listedBy[i]->GetSdkManager(); !ListedIn(manager, i))
            call(manager.GetBindPoseIndex());
}

void YRyxPose::FirstEntryMoved(const std::string& name, const YRyxMatrix* before, const YRyxMatrix* after)
{
    ForEachIndex(
        [&](YRyxBindPoseIndex& index)
        {
            if (before) index.Erase(name, *before);
            if (after) index.Insert(name, *after);
        });
}

void YRyxPose::InsertFirstEntries(YRyxBindPoseIndex& index) const
{
    Reindex();
    for (const auto& [name, slot] : m_names)
        index.Insert(name, m_entries[std::size_t(slot.first)].matrix);
}

void YRyxPose::EraseFirstEntries(YRyxBindPoseIndex& index) const
{
    Reindex();
    for (const auto& [name, slot] : m_names)
        index.Erase(name, m_entries[std::size_t(slot.first)].matrix);
}

bool YRyxPose::IsListedBy(const YRyxScene* scene) const
{
    return std::find(m_listedBy.begin(), m_listedBy.end(), scene) != m_listedBy.end();
}

void YRyxPose::ListedBy(YRyxScene* scene)
{
    YRyxSdkManager& manager = scene->GetSdkManager();
    const bool first = !ListedIn(manager, m_listedBy.size());
    m_listedBy.push_back(scene);
    if (m_bindPose && first) InsertFirstEntries(manager.GetBindPoseIndex());
}

void YRyxPose::UnlistedBy(YRyxScene* scene)
{
    const auto found = std::find(m_listedBy.begin(), m_listedBy.end(), scene);
    if (found == m_listedBy.end()) return;
    m_listedBy.erase(found);
    YRyxSdkManager& manager = scene->GetSdkManager();
    const bool last = !ListedIn(manager, m_listedBy.size());
    if (m_bindPose && last) EraseFirstEntries(manager.GetBindPoseIndex());
}

bool YRyxPose::LocalValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const
{
    index = Find(name);
    return index < 0 || m_entries[index].matrix == matrix;
}

bool YRyxPose::ValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const
{
    // The index holds this pose's own first entries too when a scene lists it: the check of this
    // pose below refuses whatever they would.
    if (m_bindPose && !GetSdkManager().GetBindPoseIndex().Agrees(name, matrix)) return false;
    return LocalValidateParams(name, matrix, index);
}

int YRyxPose::Add(const char* nodeName, const YRyxMatrix& matrix, bool local)
{
    if (!nodeName) return -1;
    int index = -1;
    if (!ValidateParams(nodeName, matrix, index)) return -1;
    if (index >= 0) return index;
    index = GetCount();
    m_entries.push_back(Entry{YString(nodeName), matrix, local});
    // Find has just brought the names up to date.
    const std::string name(nodeName);
    m_names.emplace(name, NameSlot{index, 1});
    FirstEntryMoved(name, nullptr, &matrix);
    return index;
}

void YRyxPose::Remove(int index)
{
    if (index < 0 || index >= GetCount()) return;
    if (!m_bindPose || m_listedBy.empty())
    {
        m_entries.erase(m_entries.begin() + index);
        m_indexStale = true;
        return;
    }
    const std::string name = m_entries[std::size_t(index)].name.ToChars();
    const YRyxMatrix matrix = m_entries[std::size_t(index)].matrix;
    const bool wasFirst = FirstOf(name) == index;
    m_entries.erase(m_entries.begin() + index);
    m_indexStale = true;
    if (!wasFirst) return;
    const int next = FirstOf(name);
    FirstEntryMoved(name, &matrix, next < 0 ? nullptr : &m_entries[std::size_t(next)].matrix);
}

const YString& YRyxPose::GetNodeName(int index) const
{
    static const YString empty;
    return index >= 0 && index < GetCount() ? m_entries[index].name : empty;
}

const YRyxMatrix& YRyxPose::GetMatrix(int index) const
{
    static const YRyxMatrix identity;
    return index >= 0 && index < GetCount() ? m_entries[index].matrix : identity;
}

bool YRyxPose::IsLocalMatrix(int index) const
{
    return index >= 0 && index < GetCount() && m_entries[index].local;
}

void YRyxPose::ReplaceNodeName(int index, const char* name)
{
    if (index < 0 || index >= GetCount() || !name || !*name) return;
    Entry& entry = m_entries[std::size_t(index)];
    const std::string from = entry.name.ToChars(), to = name;
    if (from == to) return;
    // The names are kept in step here, so that renaming every entry stays linear.
    Reindex();
    entry.name = name;
    NameSlot& left = m_names.find(from)->second;
    const bool wasFirst = left.first == index;
    if (--left.count == 0)
        m_names.erase(from);
    else if (wasFirst)
        for (int i = index + 1; i < GetCount(); ++i)
            if (m_entries[std::size_t(i)].name == from.c_str())
            {
                left.first = i;
                break;
            }
    auto [joined, made] = m_names.try_emplace(to, NameSlot{index, 0});
    const int toBefore = made ? -1 : joined->second.first;
    ++joined->second.count;
    joined->second.first = std::min(joined->second.first, index);

    if (wasFirst)
    {
        const int next = FirstOf(from);
        FirstEntryMoved(from, &entry.matrix, next < 0 ? nullptr : &m_entries[std::size_t(next)].matrix);
    }
    if (toBefore < 0 || toBefore > index)
        FirstEntryMoved(to, toBefore < 0 ? nullptr : &m_entries[std::size_t(toBefore)].matrix, &entry.matrix);
}

bool YRyxPose::Containing(YRyxSdkManager& manager, const char* name, int kinds, YArrayTemplate<YRyxPose*>& poses,
                          YArrayTemplate<int>& indexes)
{
    bool found = false;
    for (int s = 0; s < manager.GetYRyxSceneCount(); ++s)
    {
        YRyxScene* scene = manager.GetYRyxScene(s);
        for (int p = 0; scene && p < scene->GetPoseCount(); ++p)
        {
            YRyxPose* pose = scene->GetPose(p);
            if (!pose || !(kinds & (pose->m_bindPose ? kBindPoses : kRestPoses))) continue;
            const int index = pose->Find(name);
            if (index < 0) continue;
            poses.Add(pose);
            indexes.Add(index);
            found = true;
        }
    }
    return found;
}

bool YRyxPose::GetPosesContaining(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                                  YArrayTemplate<int>& indexes)
{
    return Containing(manager, name, kBindPoses | kRestPoses, poses, indexes);
}

bool YRyxPose::GetBindPoseContaining(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                                     YArrayTemplate<int>& indexes)
{
    return Containing(manager, name, kBindPoses, poses, indexes);
}

bool YRyxPose::GetRestPoseContaining(YRyxSdkManager& manager, const char* name, YArrayTemplate<YRyxPose*>& poses,
                                     YArrayTemplate<int>& indexes)
{
    return Containing(manager, name, kRestPoses, poses, indexes);
}

} // namespace ryxsdk_600

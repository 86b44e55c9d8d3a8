// Bind and rest poses.
#include "character/yryxpose.h"

#include "scene/yryxscene.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
const char* const kErrorTable[] = {"Error"};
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
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kErrorTable, 1), m_bindPose(bindPose),
      m_properties(new YRyxPoseProperties(this))
{
    Init();
}

YRyxPose::~YRyxPose()
{
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
    // A scene lists its poses without owning them: none may keep this one.
    YRyxSdkManager& manager = GetSdkManager();
    for (int i = 0; i < manager.GetYRyxSceneCount(); ++i)
        if (YRyxScene* scene = manager.GetYRyxScene(i))
            while (scene->RemovePose(this))
            {
            }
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

int YRyxPose::Find(const char* name) const
{
    if (!name) return -1;
    if (m_indexStale)
    {
        m_firstByName.clear();
        for (int i = 0; i < GetCount(); ++i)
            m_firstByName.emplace(m_entries[i].name.ToChars(), i);
        m_indexStale = false;
    }
    const auto found = m_firstByName.find(name);
    return found == m_firstByName.end() ? -1 : found->second;
}

bool YRyxPose::LocalValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const
{
    index = Find(name);
    return index < 0 || m_entries[index].matrix == matrix;
}

bool YRyxPose::ValidateParams(const char* name, const YRyxMatrix& matrix, int& index) const
{
    if (m_bindPose)
    {
        YRyxSdkManager& manager = GetSdkManager();
        for (int s = 0; s < manager.GetYRyxSceneCount(); ++s)
        {
            YRyxScene* scene = manager.GetYRyxScene(s);
            for (int p = 0; scene && p < scene->GetPoseCount(); ++p)
            {
                const YRyxPose* pose = scene->GetPose(p);
                int other = -1;
                if (pose && pose != this && pose->m_bindPose && !pose->LocalValidateParams(name, matrix, other))
                    return false;
            }
        }
    }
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
    if (!m_indexStale) m_firstByName.emplace(nodeName, index);
    return index;
}

void YRyxPose::Remove(int index)
{
    if (index < 0 || index >= GetCount()) return;
    m_entries.erase(m_entries.begin() + index);
    m_indexStale = true;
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
    m_entries[index].name = name;
    m_indexStale = true;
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

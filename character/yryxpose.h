// YRyxPose: a bind or rest pose, which scenes list without owning.
#pragma once

#include "foundation/yerror.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxPose : public YRyxTakeNodeContainer
{
public:
    // A bind pose when the flag is set, else a rest pose.
    YRyxPose(YRyxSdkManager& manager, const char* name, bool bindPose);
    YRyxPose(const YRyxPose&) = delete;
    YRyxPose& operator=(const YRyxPose&) = delete;

    ENameSpace GetNameSpace() const override { return ePose; }
    // "BindPose" or "RestPose"; no type flags.
    YString GetTypeName() override { return YString(m_bindPose ? "BindPose" : "RestPose"); }
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    bool IsBindPose() const { return m_bindPose; }

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    YError m_error;
    bool m_bindPose;
};

} // namespace ryxsdk_600

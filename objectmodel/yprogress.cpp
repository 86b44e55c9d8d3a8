// The quiet progress object and the process-wide progress.
#include "objectmodel/yprogress.h"

#include <new>

namespace ryxsdk_600
{

namespace
{

IProgress* g_globalProgress = nullptr;

} // namespace

YProgress::YProgress() : m_percent(0), m_cancelRequest(0), m_cancelPolled(0)
{
    SetDefaultPixmapFilename();
    ProgressClear();
}

YProgress::~YProgress()
{
    m_lists[0].RemoveAll();
    if (g_globalProgress == static_cast<IProgress*>(this)) g_globalProgress = nullptr;
}

void* YProgress::IQuery(uint32_t interfaceId, int)
{
    switch (interfaceId)
    {
    case IID_IYObject:
    case IID_IRegister:
        return static_cast<IRegister*>(this);
    case IID_IProgress:
        return static_cast<IProgress*>(this);
    default:
        return nullptr;
    }
}

void YProgress::Destroy(int)
{
    delete this;
}

bool YProgress::Register(int, ICallback*, YCallbackFnc, int)
{
    return false;
}

bool YProgress::Unregister(int, ICallback*, YCallbackFnc)
{
    return false;
}

bool YProgress::SetProgressInfo(const char*, const char*, int)
{
    return false;
}

bool YProgress::SetProgressTitle(const char*)
{
    return false;
}

bool YProgress::SetProgressValue(const char*)
{
    return false;
}

bool YProgress::SetProgressPercent(int)
{
    return false;
}

void YProgress::ProgressClear()
{
    m_percent = 0;
    m_cancelRequest = 0;
    m_cancelPolled = 0;
}

bool YProgress::GetCancelCommand()
{
    m_cancelPolled = 1;
    return m_cancelRequest != 0;
}

// A null text empties the title rather than leaving the string invalid.
void YProgress::SetStatus(const char* text)
{
    m_title = text ? text : "";
    m_value.Empty();
}

void YProgress::ClearStatus()
{
    m_title.Empty();
    m_value.Empty();
}

IProgress* YProgressCreate()
{
    auto* progress = new (std::nothrow) YProgress();
    return progress ? static_cast<IProgress*>(progress->IQuery(IID_IProgress, 0)) : nullptr;
}

IProgress* YGetGlobalProgress()
{
    if (!g_globalProgress) g_globalProgress = YProgressCreate();
    return g_globalProgress;
}

} // namespace ryxsdk_600

// The quiet progress object and the process-wide progress.
#include "objectmodel/yprogress.h"

#include <atomic>
#include <new>

namespace ryxsdk_600
{

namespace
{

// Readers and writers on any thread ask for it: made by whichever asks first.
std::atomic<IProgress*> g_globalProgress{nullptr};

} // namespace

YProgress::YProgress() : m_percent(0), m_cancelRequest(0), m_cancelPolled(0)
{
    SetDefaultPixmapFilename();
    ProgressClear();
}

YProgress::~YProgress()
{
    m_lists[0].RemoveAll();
    IProgress* self = this;
    g_globalProgress.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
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
    IProgress* progress = g_globalProgress.load(std::memory_order_acquire);
    if (progress) return progress;
    IProgress* made = YProgressCreate();
    if (!made) return nullptr;
    // Another thread's, made meanwhile, is the one.
    if (g_globalProgress.compare_exchange_strong(progress, made, std::memory_order_acq_rel)) return made;
    made->Destroy(0);
    return progress;
}

} // namespace ryxsdk_600

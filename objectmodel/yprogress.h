// The progress interface that long operations report through, the quiet process-wide progress
// object behind YGetGlobalProgress (it keeps its texts, percentage and cancel request and shows
// nothing), and its factory.
#pragma once

#include <cstdint>

#include "foundation/ystringa.h"
#include "objectmodel/yevent.h"

namespace ryxsdk_600
{

inline constexpr uint32_t IID_IProgress = 12;

class IProgress : public IYObject
{
public:
    virtual bool SetProgressInfo(const char* title, const char* value, int percent) = 0;
    virtual bool SetProgressTitle(const char* title) = 0;
    virtual bool SetProgressValue(const char* value) = 0;
    virtual bool SetProgressPercent(int percent) = 0;
    virtual const char* GetProgressTitle() = 0;
    virtual const char* GetProgressValue() = 0;
    virtual int GetProgressPercent() = 0;
    virtual void SetDefaultPixmapFilename() = 0;
    virtual void SetPixmapFilename(char* fileName) = 0;
    virtual const char* GetPixmapFilename() = 0;
    virtual void ProgressAddSteps(int steps) = 0;
    virtual void ProgressStep(int steps) = 0;
    virtual void ProgressClear() = 0;
    // Marks that cancel was polled and answers the cancel request.
    virtual bool GetCancelCommand() = 0;
    // Whether cancel was polled since the last ProgressClear.
    virtual bool GetCanCancelCommand() = 0;
    virtual void SetCancelCommand() = 0;
    virtual void ProgressBegin() = 0;
    virtual void ProgressDone() = 0;
    virtual void WaitBegin(const char* text) = 0;
    virtual void WaitDone() = 0;
    virtual void SetStatus(const char* text) = 0;
    virtual void ClearStatus() = 0;
    virtual void DivideSection(int steps) = 0;
    virtual void UpdateSection(const char* title, const char* value) = 0;
    virtual void CloseSection() = 0;
};

// The quiet progress. Answers 0 and 3 with itself, 12 with its IProgress part.
class YProgress : public IRegister, public IProgress
{
public:
    YProgress();
    // Forgets the process-wide progress when it is this one, so the next call makes a new one.
    ~YProgress() override;
    YProgress(const YProgress&) = delete;
    YProgress& operator=(const YProgress&) = delete;

    void* IQuery(uint32_t interfaceId, int param) override;
    void Destroy(int param) override;
    // Nothing registers here: both do nothing and answer false.
    bool Register(int eventKind, ICallback* object, YCallbackFnc function, int mask) override;
    bool Unregister(int eventKind, ICallback* object, YCallbackFnc function) override;

    // Display requests do nothing and answer false.
    bool SetProgressInfo(const char* title, const char* value, int percent) override;
    bool SetProgressTitle(const char* title) override;
    bool SetProgressValue(const char* value) override;
    bool SetProgressPercent(int percent) override;
    const char* GetProgressTitle() override { return m_title.ToChars(); }
    const char* GetProgressValue() override { return m_value.ToChars(); }
    int GetProgressPercent() override { return m_percent; }
    void SetDefaultPixmapFilename() override {}
    void SetPixmapFilename(char*) override {}
    const char* GetPixmapFilename() override { return ""; }
    void ProgressAddSteps(int) override {}
    void ProgressStep(int) override {}
    void ProgressClear() override;
    bool GetCancelCommand() override;
    bool GetCanCancelCommand() override { return m_cancelPolled != 0; }
    void SetCancelCommand() override { m_cancelRequest = 1; }
    void ProgressBegin() override {}
    void ProgressDone() override {}
    void WaitBegin(const char* text) override { SetStatus(text); }
    void WaitDone() override {}
    void SetStatus(const char* text) override;
    void ClearStatus() override;
    void DivideSection(int) override {}
    void UpdateSection(const char*, const char*) override {}
    void CloseSection() override {}

    int ComputePercent(int) const { return 0; }

private:
    YString m_title;
    YString m_value;
    int32_t m_percent;
    int32_t m_cancelRequest;
    int32_t m_cancelPolled;
    RegisterEntryList m_lists[3]; // kept empty: nothing adds to them
};

// A new quiet progress, as its IProgress part; null when memory is short.
IProgress* YProgressCreate();
// The process-wide progress, made by the first call (and again after it was destroyed).
IProgress* YGetGlobalProgress();

} // namespace ryxsdk_600

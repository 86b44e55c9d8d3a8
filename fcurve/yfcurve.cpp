// YFCurve: key pages, settings, key search and insertion, selection, events and callbacks.
#include "fcurve/yfcurve.h"
#include "objectmodel/yslabpool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace ryxsdk_600
{

static_assert(std::is_trivially_copyable_v<YFCurveKey>, "key pages are moved with memmove");

namespace
{

// Counted in 64 bits so that many large curves cannot wrap it; read back saturated.
std::atomic<std::int64_t> gRecordingMemory{0};

constexpr std::size_t kPageBytes = YFCurve::kKeysPerPage * sizeof(YFCurveKey);

std::size_t TableBytes(int entries)
{
    return static_cast<std::size_t>(entries) * sizeof(YFCurveKey*);
}

// What a table of that many entries is charged: a table of fewer than a block's entries as a block.
std::size_t TableCharge(int entries)
{
    return TableBytes(std::max(entries, int(YFCurve::kPagesPerBlock)));
}

// The largest key count whose page table length times 32 still fits an int.
constexpr int kMaxKeyCount =
    (std::numeric_limits<int>::max() / YFCurve::kKeysPerBlock) * YFCurve::kKeysPerBlock;

// Walks up from key j while the next key is earlier than the time; returns the last key earlier
// than the time. A long walk finishes by binary search, which stops where the walk would on keys
// in time order.
template <class TimeAt> int WalkUp(int j, int count, YTime time, TimeAt timeAt)
{
    for (int step = 0; step < 8; ++step)
    {
        if (j + 1 >= count || !(timeAt(j + 1) < time)) return j;
        ++j;
    }
    int lo = j + 1, hi = count; // first key not earlier than the time lies in [lo, hi]
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

// Walks down from key j while the previous key is later than the time; returns the first key of
// the walk whose predecessor is not later (0 when every key before is later).
template <class TimeAt> int WalkDown(int j, YTime time, TimeAt timeAt)
{
    for (int step = 0; step < 8; ++step)
    {
        if (j == 0 || !(timeAt(j - 1) > time)) return j;
        --j;
    }
    int lo = 0, hi = j; // first key later than the time lies in [lo, hi]
    while (lo < hi)
    {
        const int mid = lo + (hi - lo) / 2;
        if (timeAt(mid) > time)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Memory counter

namespace
{
std::atomic<bool> gRefuseKeyStore{false};
// Pieces still granted before the store refuses; negative while no count is set.
std::atomic<int> gKeyStoreGrants{-1};
thread_local unsigned gKeyRoomRefusals = 0;

void* KeyStoreCallocOrNull(std::size_t size)
{
    if (gRefuseKeyStore.load(std::memory_order_relaxed)) return nullptr;
    if (gKeyStoreGrants.load(std::memory_order_relaxed) >= 0 &&
        gKeyStoreGrants.fetch_sub(1, std::memory_order_relaxed) <= 0)
    {
        gKeyStoreGrants.store(0, std::memory_order_relaxed);
        return nullptr;
    }
    return std::calloc(1, size);
}

void* KeyStoreCalloc(std::size_t size)
{
    void* block = KeyStoreCallocOrNull(size);
    if (!block) ++gKeyRoomRefusals;
    return block;
}
} // namespace

unsigned YFCurveKeyRoomRefusals()
{
    return gKeyRoomRefusals;
}

void YFCurveRefuseKeyStoreForTests(bool refuse)
{
    gRefuseKeyStore.store(refuse, std::memory_order_relaxed);
}

void YFCurveRefuseKeyStoreAfterForTests(int granted)
{
    gKeyStoreGrants.store(granted < 0 ? -1 : granted, std::memory_order_relaxed);
}

void* WatchMalloc(std::size_t size)
{
    void* block = KeyStoreCalloc(size);
    if (block) gRecordingMemory.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    return block;
}

void WatchFree(void* pointer, std::size_t size)
{
    if (pointer) gRecordingMemory.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    std::free(pointer);
}

namespace
{
// WatchMalloc and WatchFree for a block charged at another size than its own.
void* ChargedMalloc(std::size_t size, std::size_t charge)
{
    void* block = KeyStoreCalloc(size);
    if (block) gRecordingMemory.fetch_add(static_cast<std::int64_t>(charge), std::memory_order_relaxed);
    return block;
}
} // namespace

int GetRecordingMemory()
{
    const std::int64_t bytes = gRecordingMemory.load(std::memory_order_relaxed);
    if (bytes > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (bytes < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(bytes);
}

// ---------------------------------------------------------------------------------------------
// Events

void YFCurveEvent::Clear()
{
    mType = 0;
    mFirst = -1;
    mLast = -1;
    mCount = 0;
}

void YFCurveEvent::Add(int type, int index)
{
    mType |= static_cast<unsigned>(type);
    ++mCount;
    // -1 (whole curve) takes the first place whenever first is larger.
    if (index < mFirst || mFirst == -1) mFirst = index;
    if (index > mLast) mLast = index;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

namespace
{
// Made on first use and kept to the end: a curve may go after everything else, from any thread.
YSlabPool& CurvePool()
{
    static YSlabPool* const pool = new YSlabPool(sizeof(YFCurve), alignof(YFCurve), true);
    return *pool;
}
} // namespace

void* YFCurve::operator new(std::size_t size)
{
    return CurvePool().AllocateSized(size);
}

YFCurve::YFCurve() : mCandidateTime(YTime::kPlusInfinity) {}

YFCurve::~YFCurve()
{
    mDestroying = true; // a Destroy from the callbacks below does nothing
    if (mCallbacks.empty())
    {
        // Nothing can hear the clearing or the destruction: the keys go without events. A curve
        // that never held a key has no store to free.
        mEventsOn = false;
        if (mKeyPages) FreeKeyStore();
        return;
    }
    KeyClear();
    // The callbacks always see the destruction, with whatever was still pending.
    mCallbacksEnabled = true;
    mEventsOn = true;
    mDelivering = false; // even from inside a delivery, the destruction is not left waiting
    CallbackAddEvent(YFCurveEvent::eDESTROY, -1);
}

YFCurve* YFCurveCreate()
{
    return new YFCurve();
}

YTime YFCurve::GetMoveTolerance()
{
    static const YTime tolerance = []
    {
        YTime t;
        t.SetSecondDouble(1e-5);
        return t;
    }();
    return tolerance;
}

void YFCurve::CandidateResetTime()
{
    mCandidateTime = YTime::kPlusInfinity;
}

// ---------------------------------------------------------------------------------------------
// Settings

void YFCurve::SetValue(double value)
{
    Hold hold(this);
    mValue = value;
    CallbackAddEvent(YFCurveEvent::eDEFAULT_VALUE, -1);
    ++mUpdateId;
}

void YFCurve::SetColor(const float* color)
{
    if (color) std::memcpy(mColor, color, sizeof mColor);
}

void YFCurve::SetPreExtrapolation(unsigned mode)
{
    mPreExtrapolation = mode;
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

void YFCurve::SetPreExtrapolationCount(unsigned long count)
{
    mPreExtrapolationCount = static_cast<std::uint32_t>(count);
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

void YFCurve::SetPostExtrapolation(unsigned mode)
{
    mPostExtrapolation = mode;
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

void YFCurve::SetPostExtrapolationCount(unsigned long count)
{
    mPostExtrapolationCount = static_cast<std::uint32_t>(count);
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

// ---------------------------------------------------------------------------------------------
// Key values and selection

void YFCurve::KeySetValue(int index, double value)
{
    KeyGetPtr(index)->SetValue(value);
    CallbackAddEvent(YFCurveEvent::eKEY_VALUE, index);
}

void YFCurve::KeyIncValue(int index, double delta)
{
    KeyGetPtr(index)->IncValue(delta);
    CallbackAddEvent(YFCurveEvent::eKEY_VALUE, index);
}

void YFCurve::KeyMultValue(int index, double factor)
{
    KeyGetPtr(index)->MultValue(factor);
    CallbackAddEvent(YFCurveEvent::eKEY_VALUE, index);
}

int YFCurve::KeyGetSelectionCount() const
{
    int selected = 0;
    for (int i = 0; i < mKeyCount; ++i)
        if (KeyGetPtr(i)->GetSelected()) ++selected;
    return selected;
}

void YFCurve::KeySelectAll()
{
    SelectAll(true);
}

void YFCurve::KeyUnselectAll()
{
    SelectAll(false);
}

void YFCurve::SelectAll(bool selected)
{
    Hold hold(this);
    int changes = 0;
    int highest = -1;
    int lowest = -1;
    for (int i = mKeyCount - 1; i >= 0; --i)
    {
        YFCurveKey* key = KeyGetPtr(i);
        if (key->GetSelected() == selected) continue;
        key->SetSelected(selected);
        if (changes++ == 0) highest = i;
        lowest = i;
    }
    if (changes == 1)
    {
        CallbackAddEvent(YFCurveEvent::eSELECTION, highest);
    }
    else if (changes > 1)
    {
        KeyModifyBegin();
        CallbackAddEvent(YFCurveEvent::eSELECTION, highest);
        CallbackAddEvent(YFCurveEvent::eSELECTION, lowest);
        KeyModifyEnd();
    }
}

// ---------------------------------------------------------------------------------------------
// Pages

bool YFCurve::ReservePages(int n)
{
    CandidateResetTime();
    if (n > mKeyCapacity)
    {
        if (n > kMaxKeyCount)
        {
            ++gKeyRoomRefusals;
            return false;
        }
        const int entries =
            n <= kKeysPerPage ? 1 : (n + kKeysPerBlock - 1) / kKeysPerBlock * kPagesPerBlock;
        YFCurveKey** table = NewPageTable(entries);
        if (!table) return false;
        if (mKeyPages && mKeyCapacity != 0)
        {
            const int oldEntries = mKeyCapacity / kKeysPerPage;
            std::memcpy(table, mKeyPages, TableBytes(oldEntries));
            FreePageTable(oldEntries);
        }
        mKeyPages = table;
        mKeyCapacity = entries * kKeysPerPage;
    }
    if (mKeyPages)
    {
        if (mSmallFirstPage && n > kSmallPageKeys && !GrowFirstPage()) return false;
        // (n - 1) / 32 truncates toward zero, as the page of key n - 1.
        const int lastNeeded = (n - 1) / kKeysPerPage;
        while (mLastPage < lastNeeded)
        {
            const bool small = mLastPage == -1 && n <= kSmallPageKeys;
            auto* page = static_cast<YFCurveKey*>(
                ChargedMalloc(small ? kSmallPageKeys * sizeof(YFCurveKey) : kPageBytes, kPageBytes));
            if (!page) return false;
            mKeyPages[++mLastPage] = page;
            if (mLastPage == 0) mSmallFirstPage = small;
        }
    }
    return true;
}

YFCurveKey** YFCurve::NewPageTable(int entries)
{
    if (entries == 1)
    {
        gRecordingMemory.fetch_add(static_cast<std::int64_t>(TableCharge(1)), std::memory_order_relaxed);
        mFirstPageEntry = nullptr;
        return &mFirstPageEntry;
    }
    return static_cast<YFCurveKey**>(ChargedMalloc(TableBytes(entries), TableCharge(entries)));
}

void YFCurve::FreePageTable(int entries)
{
    if (mKeyPages == &mFirstPageEntry)
        gRecordingMemory.fetch_sub(static_cast<std::int64_t>(TableCharge(entries)), std::memory_order_relaxed);
    else
        WatchFree(mKeyPages, TableCharge(entries));
}

bool YFCurve::GrowFirstPage()
{
    if (!mSmallFirstPage) return true;
    auto* page = static_cast<YFCurveKey*>(KeyStoreCalloc(kPageBytes));
    if (!page) return false;
    std::memcpy(static_cast<void*>(page), mKeyPages[0], kSmallPageKeys * sizeof(YFCurveKey));
    std::free(mKeyPages[0]);
    mKeyPages[0] = page;
    mSmallFirstPage = false;
    return true;
}

int YFCurve::AllocatedKeys() const
{
    if (!mKeyPages || mLastPage < 0) return 0;
    return mSmallFirstPage ? kSmallPageKeys : (mLastPage + 1) * kKeysPerPage;
}

void YFCurve::ForEachKeyInterval(const std::function<void(int)>& visit)
{
    Hold hold(this);
    if (!mCallbacks.empty() || mKeyCount <= 2 * kKeysPerPage)
    {
        for (int i = 0; i + 1 < mKeyCount; ++i)
            visit(i);
        return;
    }
    KeyAside aside(*this);
    aside.SetAsideFrom(2 * kKeysPerPage);
    for (int i = 0;; ++i)
    {
        // Keys i to i + 2 are what the interval's evaluations and insertions read; they come back
        // a page at a time.
        if (mKeyCount < i + 3) aside.BringBackTo(i + 3 + kKeysPerPage);
        if (i + 1 >= mKeyCount) break;
        visit(i);
    }
}

// ---------------------------------------------------------------------------------------------
// Keys set aside

void YFCurve::KeyAside::SetAsideFrom(int index)
{
    int& count = mCurve.mKeyCount;
    index = std::max(index, 0);
    // Each key leaves the curve as it goes aside: a failed allocation leaves no key in both places.
    for (int i = count - 1; i >= index; --i)
    {
        mAside.push_back(*mCurve.KeyGetPtr(i));
        count = i;
    }
}

bool YFCurve::KeyAside::BringBackOne()
{
    // The pages of the keys set aside stay allocated: the reservation only confirms them.
    if (!mCurve.ReservePages(mCurve.mKeyCount + 1)) return false;
    *mCurve.KeyGetPtr(mCurve.mKeyCount++) = mAside.back();
    mAside.pop_back();
    return true;
}

void YFCurve::KeyAside::BringBackAfter(YTime time)
{
    while (!mAside.empty() &&
           (mCurve.mKeyCount < kWindow || !(mCurve.KeyGetTime(mCurve.mKeyCount - kWindow) > time)))
        if (!BringBackOne()) return;
}

void YFCurve::KeyAside::BringBackTo(int count)
{
    while (!mAside.empty() && mCurve.mKeyCount < count)
        if (!BringBackOne()) return;
}

void YFCurve::FreeKeyStore()
{
    if (!mKeyPages) return;
    // One change of the shared counter for the whole store.
    const int entries = mKeyCapacity / kKeysPerPage;
    std::size_t charge = TableCharge(entries);
    for (int p = 0; p < entries; ++p)
    {
        if (!mKeyPages[p]) continue;
        std::free(mKeyPages[p]);
        charge += kPageBytes;
    }
    if (mKeyPages != &mFirstPageEntry) std::free(mKeyPages);
    gRecordingMemory.fetch_sub(static_cast<std::int64_t>(charge), std::memory_order_relaxed);
}

void YFCurve::KeyClear()
{
    FreeKeyStore();
    mKeyPages = nullptr;
    mKeyCount = 0;
    mKeyCapacity = 0;
    mLastPage = -1;
    mSmallFirstPage = false;
    CandidateResetTime();
    CallbackAddEvent(YFCurveEvent::eKEY, -1);
}

void YFCurve::KeyShrink()
{
    if (!mKeyPages) return;
    const int entries = mKeyCapacity / kKeysPerPage;
    if (mKeyCount == 0)
    {
        FreeKeyStore();
        mKeyPages = nullptr;
        mLastPage = -1;
        mKeyCapacity = 0;
        mSmallFirstPage = false;
        return;
    }
    const int lastUsed = (mKeyCount - 1) / kKeysPerPage;
    int freed = 0;
    for (int p = lastUsed + 1; p <= mLastPage && p < entries && mKeyPages[p]; ++p)
    {
        WatchFree(mKeyPages[p], kPageBytes);
        mKeyPages[p] = nullptr;
        ++freed;
    }
    mLastPage -= freed;
    if (mKeyCapacity / kKeysPerBlock > mKeyCount / kKeysPerBlock + 1)
    {
        const int newEntries = (mKeyCount + kKeysPerBlock - 1) / kKeysPerBlock * kPagesPerBlock;
        auto** table = static_cast<YFCurveKey**>(WatchMalloc(TableBytes(newEntries)));
        if (!table) return; // keeping the larger table loses nothing
        std::memcpy(table, mKeyPages, TableBytes(std::min(mLastPage + 1, newEntries)));
        FreePageTable(entries);
        mKeyPages = table;
        mKeyCapacity = newEntries * kKeysPerPage;
    }
}

int YFCurve::CheckCurve() const
{
    if (mKeyPages && mLastPage != -1)
    {
        const int entries = mKeyCapacity / kKeysPerPage;
        const int needed = std::max((mKeyCount - 1) / kKeysPerPage, mLastPage);
        if (needed >= entries) return 0;
        for (int p = 0; p <= needed; ++p)
            if (!mKeyPages[p]) return 0;
        for (int p = mLastPage + 1; p < entries; ++p)
            if (mKeyPages[p]) return 0;
        return 1;
    }
    return (!mKeyPages && mLastPage == -1 && mKeyCount == 0) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Searching and adding

double YFCurve::KeyFind(YTime time, int* hint)
{
    int insertIndex;
    bool exact;
    return FindKey(time, hint, insertIndex, exact);
}

double YFCurve::FindKey(YTime time, int* hint, int& insertIndex, bool& exact)
{
    exact = false;
    insertIndex = 0;
    if (mKeyCount == 0) return -1.0;
    int& h = hint ? *hint : mFindHint;
    const int start = std::clamp(h, 0, mKeyCount - 1);
    const auto timeAt = [this](int i) { return KeyGetPtr(i)->GetTime(); };
    const YTime startTime = timeAt(start);
    // Seconds of the fraction between the bracketing keys j and j + 1.
    const auto fraction = [&](int j)
    {
        const YTime tj = timeAt(j);
        // Exact distances: keys at the infinities must not wrap them into the wrong sign.
        return j + YTimeSecondsBetween(tj, time) / YTimeSecondsBetween(tj, timeAt(j + 1));
    };

    if (time == startTime)
    {
        h = start;
        exact = true;
        insertIndex = start;
        return start;
    }
    if (time > startTime)
    {
        const int j = WalkUp(start, mKeyCount, time, timeAt);
        if (j + 1 >= mKeyCount)
        {
            h = mKeyCount;
            insertIndex = mKeyCount;
            return mKeyCount - 0.5;
        }
        h = j + 1;
        insertIndex = j + 1;
        exact = timeAt(j + 1) == time;
        return exact ? j + 1 : fraction(j);
    }
    const int j = WalkDown(start, time, timeAt);
    if (j == 0)
    {
        h = 0;
        insertIndex = 0;
        return -0.5;
    }
    const int k = j - 1;
    h = k;
    exact = timeAt(k) == time;
    insertIndex = exact ? k : k + 1;
    return exact ? k : fraction(k);
}

int YFCurve::KeyAdd(YTime time, const YFCurveKey& key, int* hint)
{
    YFCurveKey copy = key;
    copy.SetTime(time);
    if (!ReservePages(mKeyCount + 1)) return -1;
    int index = 0;
    if (mKeyCount > 0)
    {
        // The key is looked up by its exact time: a fractional index so close to a whole number
        // that it rounds to it must not overwrite a neighbour.
        bool exact;
        FindKey(time, hint, index, exact);
        if (exact)
        {
            KeySet(index, copy);
            return index;
        }
    }
    if (index < mKeyCount)
    {
        // Move keys index .. count - 1 up one slot, carrying one key across each page boundary.
        const int indexPage = index / kKeysPerPage;
        for (int p = mKeyCount / kKeysPerPage; p > indexPage; --p)
        {
            YFCurveKey* page = mKeyPages[p];
            std::memmove(static_cast<void*>(page + 1), page, (kKeysPerPage - 1) * sizeof(YFCurveKey));
            page[0] = mKeyPages[p - 1][kKeysPerPage - 1];
        }
        YFCurveKey* page = mKeyPages[indexPage];
        const int slot = index % kKeysPerPage;
        std::memmove(static_cast<void*>(page + slot + 1), page + slot,
                     static_cast<std::size_t>(PageKeys(indexPage) - 1 - slot) * sizeof(YFCurveKey));
    }
    ++mKeyCount;
    *KeyGetPtr(index) = copy;
    if (hint) *hint = index;
    ++mUpdateId;
    CallbackAddEvent(YFCurveEvent::eKEY, index);
    return index;
}

int YFCurve::KeyAdd(YTime time, YFCurve* source, int index, int* hint)
{
    return KeyAdd(time, source->KeyGet(index), hint);
}

int YFCurve::KeyAppendFast(YTime time, double value)
{
    if (!ReservePages(mKeyCount + 1)) return -1;
    // Built whole, so that a slot left behind by a removed key passes none of its flags on.
    YFCurveKey key;
    key.Set(time, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.0f, 0.0f, 0,
            YFCURVE_DEFAULT_WEIGHT, YFCURVE_DEFAULT_WEIGHT, 0.0f, 0.0f);
    const int index = mKeyCount;
    *KeyGetPtr(index) = key;
    ++mKeyCount;
    ++mUpdateId;
    return index;
}

int YFCurve::KeySet(int index, const YFCurveKey& key)
{
    CandidateResetTime();
    // An index outside the keys has no slot to write: refused like an out-of-order key.
    if (index < 0 || index >= mKeyCount) return 1;
    const YTime time = key.GetTime();
    if (index > 0 && !(time > KeyGetTime(index - 1))) return 1;
    if (index < mKeyCount - 1 && !(time < KeyGetTime(index + 1))) return 1;
    *KeyGetPtr(index) = key;
    CallbackAddEvent(YFCurveEvent::eKEY, index);
    return 0;
}

int YFCurve::KeySet(int index, YFCurve* source, int sourceIndex)
{
    return KeySet(index, source->KeyGet(sourceIndex));
}

// ---------------------------------------------------------------------------------------------
// Bulk bracket

void YFCurve::KeyModifyBegin()
{
    CallbackEnable(false);
}

bool YFCurve::KeyModifyBegin(int n)
{
    CallbackEnable(false);
    return ReservePages(n);
}

void YFCurve::KeyModifyEnd()
{
    CandidateResetTime();
    ++mUpdateId;
    CallbackEnable(true);
}

void YFCurve::KeyModifyEnd(int n)
{
    // A count beyond the allocated pages would point past them. A small first page stands for a
    // whole one: its keys past the small room read as zero, as a whole page's would.
    if (n > kSmallPageKeys) GrowFirstPage();
    mKeyCount = std::clamp(n, 0, AllocatedKeys());
    KeyModifyEnd();
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void YFCurve::CallbackRegister(YFCurveCallback callback, void* data)
{
    if (!callback) return; // nothing to call
    mCallbacks.push_back({callback, data, mNextCallbackSerial++});
}

void YFCurve::CallbackUnregister(YFCurveCallback callback, void* data)
{
    for (CallbackEntry* it = mCallbacks.end(); it != mCallbacks.begin();)
    {
        --it;
        if (it->mFunction == callback && it->mData == data)
        {
            mCallbacks.erase(it);
            return;
        }
    }
}

int YFCurve::CallbackGetCount(YFCurveCallback function) const
{
    return static_cast<int>(std::count_if(mCallbacks.begin(), mCallbacks.end(),
                                          [&](const CallbackEntry& entry) { return entry.mFunction == function; }));
}

void YFCurve::CallbackEnable(bool enable)
{
    if (mCallbacks.empty() && !mDelivering)
    {
        // Nobody to call: what a release would deliver goes nowhere.
        if (enable) mPendingEvent.Clear();
        mCallbacksEnabled = enable;
        return;
    }
    Hold hold(this);
    const bool release = enable && !mCallbacksEnabled;
    if (release && mPendingEvent.mCount >= 1) DeliverPendingEvent();
    mCallbacksEnabled = enable;
    // Recorded by a callback while the held-back event was delivered.
    if (release && mPendingEvent.mCount >= 1) DeliverPendingEvent();
}

void YFCurve::CallbackAddEvent(int type, int index)
{
    if (!mEventsOn) return;
    mUpdateId += (type == YFCurveEvent::eSELECTION) ? 0x10000u : 1u;
    if (mCallbacksEnabled && mCallbacks.empty() && !mDelivering)
    {
        // Nobody hears it: a delivery would only empty the record.
        mPendingEvent.Clear();
        return;
    }
    mPendingEvent.Add(type, index);
    if (mCallbacksEnabled) DeliverPendingEvent();
}

// The event goes out as a copy, so that a callback changing the curve neither empties nor widens
// what the later callbacks receive: its change waits in the pending record for the next round.
void YFCurve::DeliverPendingEvent()
{
    if (mDelivering) return;
    Hold hold(this);
    mDelivering = true;
    do
    {
        YFCurveEvent event = mPendingEvent;
        mPendingEvent.Clear();
        CallEachCallback(&event);
    } while (mCallbacksEnabled && mPendingEvent.mCount >= 1);
    mDelivering = false;
}

// A callback may register or unregister callbacks meanwhile: each next entry is looked up afresh
// by serial, so a removed entry is skipped, a new one waits for the next event and none is called
// twice.
void YFCurve::CallEachCallback(YFCurveEvent* event)
{
    if (mCallbacks.empty()) return;
    const std::uint64_t lastSerial = mCallbacks.back().mSerial;
    std::uint64_t called = 0;
    for (;;)
    {
        const auto next = std::upper_bound(mCallbacks.begin(), mCallbacks.end(), called,
                                           [](std::uint64_t serial, const CallbackEntry& entry)
                                           { return serial < entry.mSerial; });
        if (next == mCallbacks.end() || next->mSerial > lastSerial) break;
        called = next->mSerial;
        const CallbackEntry entry = *next;
        entry.mFunction(this, event, entry.mData);
    }
}

} // namespace ryxsdk_600

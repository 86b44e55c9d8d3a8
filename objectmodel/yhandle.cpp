// The handle manager: slot blocks, the free list, the counted process-wide instance and the
// counted start and stop of the object layer.
#include "objectmodel/yhandle.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include "foundation/yrecursivelock.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600
{

YHDL_MADE_ONCE(, YPlug)
YHDL_MADE_ONCE(, YObject)
#undef YHDL_MADE_ONCE

namespace
{

// Managers of the SDK on several threads make and destroy plugs at once. The counts of live plugs
// and the serials are atomic (every plug changes them); the manager's making, its use count, the
// library's start count and the kept slots change under LifeLock, which a plug takes only when the
// live count leaves or reaches 0. Recursive: the object layer's start makes plugs.
std::atomic<YHdlManager*> gManager{nullptr};
int gUseCount = 0;
std::atomic<uint32_t> gSerialCounter{0};
std::atomic<int> gLivePlugs{0};
int gPlugInitCount = 0;

std::recursive_mutex& LifeLock()
{
    // Never destroyed: plugs of static objects go after every static destructor of this unit.
    static auto* const lock = new std::recursive_mutex;
    return *lock;
}
// The slots of the calling thread's active batch not yet taken.
thread_local YHdlSlot* tBatchSlots = nullptr;
thread_local bool tBatchActive = false;
// The slots freed during the calling thread's active release batch, last freed first.
thread_local YHdlSlot* tReleasedSlots = nullptr;
thread_local bool tReleaseActive = false;

// Slot blocks outlive the manager that made them: handles to destroyed plugs must still resolve
// to null after the manager is released at use count 0 and a new one is made. A new manager adopts
// them; they are freed when the library is unloaded.
struct RetainedSlots
{
    YArrayTemplate<YHdlSlot*> blocks{16};
    YHdlSlot* freeList = nullptr;

    ~RetainedSlots()
    {
        for (int i = 0; i < blocks.GetCount(); i++)
            std::free(blocks[i]);
    }
};

// Made by the first manager, so it is destroyed after every static plug that made one.
RetainedSlots& Retained()
{
    static RetainedSlots retained;
    return retained;
}

} // namespace

YHdlManager::YHdlManager() : m_blocks(16), m_freeList(nullptr), m_lock(nullptr), m_multithreaded(0) {}

YHdlManager::~YHdlManager()
{
    bool locked = Lock();
    for (int i = 0; i < m_blocks.GetCount(); i++)
        std::free(m_blocks[i]);
    m_blocks.Clear();
    m_freeList = nullptr;
    Unlock(locked);
    delete m_lock;
    m_lock = nullptr;
    m_multithreaded = 0;
}

bool YHdlManager::Lock()
{
    // A failing platform lock is not reported; the caller goes on without it.
    return m_lock && m_lock->Lock();
}

void YHdlManager::Unlock(bool locked)
{
    if (locked) m_lock->Unlock();
}

bool YHdlManager::Grow()
{
    auto* block = static_cast<YHdlSlot*>(std::malloc(sizeof(YHdlSlot) * kHdlSlotsPerBlock));
    if (!block) return false;
    for (int i = 0; i < kHdlSlotsPerBlock - 1; i++)
    {
        block[i].serial = kHdlFillValue;
        block[i].link.next = &block[i + 1];
    }
    block[kHdlSlotsPerBlock - 1].serial = kHdlFillValue;
    block[kHdlSlotsPerBlock - 1].link.next = m_freeList;
    m_freeList = block;
    m_blocks.Add(block);
    return true;
}

YHdlSlot* YHdlManager::TakeSlots(int count)
{
    bool locked = Lock();
    YHdlSlot* chain = nullptr;
    YHdlSlot* last = nullptr;
    for (int i = 0; i < count && (m_freeList || Grow()); i++)
    {
        YHdlSlot* slot = m_freeList;
        m_freeList = slot->link.next;
        if (last)
            last->link.next = slot;
        else
            chain = slot;
        last = slot;
    }
    if (last) last->link.next = nullptr;
    Unlock(locked);
    return chain;
}

void YHdlManager::GiveBackSlots(YHdlSlot* chain)
{
    if (!chain) return;
    bool locked = Lock();
    YHdlSlot* last = chain;
    while (last->link.next)
        last = last->link.next;
    last->link.next = m_freeList;
    m_freeList = chain;
    Unlock(locked);
}

YHdlSlot* YHdlManager::AllocateHdl(YPlug* plug, int32_t serial)
{
    // A slot in use must never carry a serial that marks it free or that no handle can name.
    if (serial == 0 || serial == kHdlFillValue) return nullptr;
    bool locked = Lock();
    if (!m_freeList) Grow();
    YHdlSlot* slot = m_freeList;
    if (slot)
    {
        m_freeList = slot->link.next;
        slot->serial = serial;
        slot->link.plug = plug;
    }
    Unlock(locked);
    return slot;
}

void YHdlManager::FreeHdl(YPlug* plug, YHdlSlot*& slotField)
{
    bool locked = Lock();
    YHdlSlot* slot = slotField;
    if (slot && slot->serial != kHdlFillValue && slot->link.plug == plug)
    {
        slot->serial = kHdlFillValue;
        slot->link.next = m_freeList;
        m_freeList = slot;
        slotField = nullptr;
    }
    Unlock(locked);
}

YHdlManager* GetGlobal_ObjectHdlManager()
{
    if (YHdlManager* manager = gManager.load(std::memory_order_acquire)) return manager;
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    YHdlManager* manager = gManager.load(std::memory_order_relaxed);
    if (!manager)
    {
        manager = new YHdlManager;
        RetainedSlots& kept = Retained();
        manager->m_blocks = kept.blocks;
        manager->m_freeList = kept.freeList;
        kept.blocks.Clear();
        kept.freeList = nullptr;
        gManager.store(manager, std::memory_order_release);
    }
    return manager;
}

namespace
{
// A chain of free slots back in front of the free list. The manager that made them may have been
// released meanwhile (its blocks then went to the next one, or wait for it): they go where its free
// list went.
void GiveBackChain(YHdlSlot* chain)
{
    if (!chain) return;
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    if (YHdlManager* manager = gManager.load(std::memory_order_acquire))
    {
        manager->GiveBackSlots(chain);
        return;
    }
    RetainedSlots& kept = Retained();
    YHdlSlot* last = chain;
    while (last->link.next)
        last = last->link.next;
    last->link.next = kept.freeList;
    kept.freeList = chain;
}
} // namespace

void HdlManagerInitMultithread()
{
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    if (gUseCount == 0)
    {
        YHdlManager* manager = GetGlobal_ObjectHdlManager();
        if (!manager->m_multithreaded)
        {
            manager->m_lock = new (std::nothrow) YRecursiveLock;
            manager->m_multithreaded = manager->m_lock ? 1 : 0;
        }
    }
    gUseCount++;
}

void HdlManagerCloseMultithread()
{
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    // An unmatched close would leave the count negative and the manager alive forever.
    if (gUseCount <= 0) return;
    if (--gUseCount > 0 || !gManager.load(std::memory_order_relaxed)) return;
    YHdlManager* manager = gManager.exchange(nullptr, std::memory_order_acq_rel);
    bool locked = manager->Lock();
    RetainedSlots& kept = Retained();
    if (manager->m_freeList && kept.freeList)
    {
        YHdlSlot* tail = manager->m_freeList;
        while (tail->link.next)
            tail = tail->link.next;
        tail->link.next = kept.freeList;
    }
    if (manager->m_freeList) kept.freeList = manager->m_freeList;
    kept.blocks.AddArray(manager->m_blocks);
    manager->m_blocks.Clear();
    manager->m_freeList = nullptr;
    manager->Unlock(locked);
    delete manager;
}

int HdlManagerGetUseCount()
{
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    return gUseCount;
}

namespace
{
// One more live plug. Only the first holds a use of the manager, taken under the lock, so that a
// plug made on one thread while the last goes on another finds the manager there.
void CountPlugIn()
{
    int live = gLivePlugs.load(std::memory_order_relaxed);
    while (live > 0)
        if (gLivePlugs.compare_exchange_weak(live, live + 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    // The count leaves 0 only here, under the lock.
    if (gLivePlugs.load(std::memory_order_relaxed) == 0) HdlManagerInitMultithread();
    gLivePlugs.fetch_add(1, std::memory_order_acq_rel);
}

// One live plug fewer; the last gives back its use of the manager, under the lock.
void CountPlugOut()
{
    int live = gLivePlugs.load(std::memory_order_relaxed);
    while (live > 1)
        if (gLivePlugs.compare_exchange_weak(live, live - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return;
    if (live <= 0) return;
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    live = gLivePlugs.load(std::memory_order_relaxed);
    while (live > 0 &&
           !gLivePlugs.compare_exchange_weak(live, live - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
    if (live == 1) HdlManagerCloseMultithread();
}
} // namespace

YHdlSlot* HdlPlugSlotTake(YPlug* plug)
{
    CountPlugIn();
    if (YHdlSlot* slot = tBatchSlots)
    {
        // The batch's slots are this thread's alone: no other taker or giver reaches them.
        tBatchSlots = slot->link.next;
        slot->serial = HdlNextSerial(gSerialCounter);
        slot->link.plug = plug;
        return slot;
    }
    return GetGlobal_ObjectHdlManager()->AllocateHdl(plug, HdlNextSerial(gSerialCounter));
}

YHdlSlotBatch::YHdlSlotBatch(int count)
{
    if (tBatchActive || count <= 0) return;
    tBatchActive = m_active = true;
    tBatchSlots = GetGlobal_ObjectHdlManager()->TakeSlots(count);
}

YHdlSlotBatch::~YHdlSlotBatch()
{
    if (!m_active) return;
    YHdlSlot* left = tBatchSlots;
    tBatchSlots = nullptr;
    tBatchActive = false;
    GiveBackChain(left);
}

YHdlReleaseBatch::YHdlReleaseBatch()
{
    if (tReleaseActive) return;
    tReleaseActive = m_active = true;
}

YHdlReleaseBatch::~YHdlReleaseBatch()
{
    if (!m_active) return;
    YHdlSlot* released = tReleasedSlots;
    tReleasedSlots = nullptr;
    tReleaseActive = false;
    GiveBackChain(released);
}

void HdlPlugSlotGiveBack(YPlug* plug, YHdlSlot*& slotField)
{
    YHdlSlot* slot = slotField;
    YHdlManager* manager = gManager.load(std::memory_order_acquire);
    if (tReleaseActive && manager)
    {
        // The slot is the plug's alone until it is on a free list: no lock is needed to mark it.
        if (slot && slot->serial != kHdlFillValue && slot->link.plug == plug)
        {
            slot->serial = kHdlFillValue;
            slot->link.next = tReleasedSlots;
            tReleasedSlots = slot;
            slotField = nullptr;
        }
    }
    else if (manager)
    {
        manager->FreeHdl(plug, slotField);
    }
    CountPlugOut();
}

int HdlGetLivePlugCount()
{
    return gLivePlugs.load(std::memory_order_relaxed);
}

void YPlug_Init()
{
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    if (gPlugInitCount == 0)
    {
        HdlManagerInitMultithread();
        // The class filters freed by the last stop are made again from the kept definitions.
        YPlug_ClassRegistryStart();
    }
    gPlugInitCount++;
}

void YPlug_Terminate()
{
    const std::lock_guard<std::recursive_mutex> life(LifeLock());
    if (gPlugInitCount <= 0) return;
    if (--gPlugInitCount == 0)
    {
        // The filters are plugs: they go first, so the last of the live plugs' uses goes with them.
        YPlug_ClassRegistryStop();
        HdlManagerCloseMultithread();
    }
}

} // namespace ryxsdk_600

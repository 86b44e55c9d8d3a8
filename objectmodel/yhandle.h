// Guarded weak handles to plugs and the process-wide handle manager that hands out their slots.
// A handle is {serial, slot}; it resolves to its plug only while the slot still carries that serial.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/yarrayul.h"

namespace ryxsdk_600
{

class YPlug;
class YObject;
class YRecursiveLock;

// Serial of a free slot. No plug ever gets it (nor 0), so a free slot never matches a handle.
inline constexpr int32_t kHdlFillValue = 0x5A5A5A5A;
inline constexpr int kHdlSlotsPerBlock = 1024;

// One slot of a block. While in use it names its plug; while free it links the free list. Packed
// to 12 bytes (every plug has one): the pointer is read in place, never through its address.
#pragma pack(push, 4)
struct YHdlSlot
{
    int32_t serial;
    union
    {
        YPlug* plug;
        YHdlSlot* next;
    } link;
};
#pragma pack(pop)

// Weak reference to a plug of class T (resolving does not check the class; whoever made the
// handle did). Copied freely; takes no lock.
template <class T> class HdlYObjectTemplate
{
public:
    constexpr HdlYObjectTemplate() : m_serial(0), m_slot(nullptr) {}

    // The current handle of a plug (its slot and the serial in it); a null plug gives the null handle.
    HdlYObjectTemplate(T* object) : HdlYObjectTemplate(FromSlot(object ? object->GetHdlSlot() : nullptr)) {}

    // A handle that names a free slot, or the fill value, becomes the null handle: it could never
    // resolve, and it must never read a free slot's link as a plug.
    HdlYObjectTemplate(int32_t serial, YHdlSlot* slot)
        : m_serial(slot && serial != 0 && serial != kHdlFillValue ? serial : 0),
          m_slot(slot && serial != 0 && serial != kHdlFillValue ? slot : nullptr)
    {
    }

    // Reinterprets a handle of another class; the caller vouches for the class (see `Is`).
    template <class U>
    explicit HdlYObjectTemplate(const HdlYObjectTemplate<U>& other)
        : m_serial(other.GetSerial()), m_slot(other.GetSlot())
    {
    }

    static HdlYObjectTemplate FromSlot(YHdlSlot* slot)
    {
        return slot ? HdlYObjectTemplate(slot->serial, slot) : HdlYObjectTemplate();
    }

    int32_t GetSerial() const { return m_serial; }
    YHdlSlot* GetSlot() const { return m_slot; }

    // The plug, or null once it is destroyed (whether or not its slot was reused since).
    YPlug* GetPlug() const { return m_slot && m_slot->serial == m_serial ? m_slot->link.plug : nullptr; }
    T* Get() const { return static_cast<T*>(GetPlug()); }
    T* operator->() const { return Get(); }
    bool IsValid() const { return GetPlug() != nullptr; }

    template <class U> bool operator==(const HdlYObjectTemplate<U>& other) const
    {
        return m_serial == other.GetSerial() && m_slot == other.GetSlot();
    }

private:
    int32_t m_serial;
    YHdlSlot* m_slot;
};

// The generic handle (any plug) and the object handle.
using HdlYPlug = HdlYObjectTemplate<YPlug>;
using HdlYObject = HdlYObjectTemplate<YObject>;
// Their members that compare are made once, in the object layer's own unit (yhandle.cpp): a call
// not inlined reaches that copy whichever unit makes it, so in the fuzz build it traces no
// comparison, as object-layer code does not.
#define YHDL_MADE_ONCE(Kind, T)                                                                           \
    Kind template HdlYObjectTemplate<T>::HdlYObjectTemplate(T*);                                         \
    Kind template HdlYObjectTemplate<T>::HdlYObjectTemplate(int32_t, YHdlSlot*);                         \
    Kind template HdlYObjectTemplate<T> HdlYObjectTemplate<T>::FromSlot(YHdlSlot*);                      \
    Kind template YPlug* HdlYObjectTemplate<T>::GetPlug() const;                                         \
    Kind template T* HdlYObjectTemplate<T>::Get() const;                                                 \
    Kind template T* HdlYObjectTemplate<T>::operator->() const;                                          \
    Kind template bool HdlYObjectTemplate<T>::IsValid() const;
YHDL_MADE_ONCE(extern, YPlug)
YHDL_MADE_ONCE(extern, YObject)

// The null handles: {0, null}. Read-only, so no caller can corrupt the shared null value.
inline constexpr HdlYPlug NullHandle{};
inline constexpr HdlYObject HdlNull{};

// The table of handle slots. Slots come 1024 to a block; freed slots are reused last in, first out.
class YHdlManager
{
public:
    YHdlManager();
    ~YHdlManager();
    YHdlManager(const YHdlManager&) = delete;
    YHdlManager& operator=(const YHdlManager&) = delete;

    // A slot holding serial and plug.
    YHdlSlot* AllocateHdl(YPlug* plug, int32_t serial);
    // Gives back the slot in slotField (the plug's own slot field) when it is the plug's live slot,
    // and clears the field; otherwise changes nothing.
    void FreeHdl(YPlug* plug, YHdlSlot*& slotField);

    // Takes up to count slots off the free list under one lock (making blocks as needed), still
    // marked free, linked in free-list order; null for none. GiveBackSlots puts such a chain back in
    // front of the free list, in its order.
    YHdlSlot* TakeSlots(int count);
    void GiveBackSlots(YHdlSlot* chain);

    int GetBlockCount() const { return m_blocks.GetCount(); }
    bool IsMultithreaded() const { return m_multithreaded != 0; }

private:
    // The process-wide lifecycle: the lock, and handing the slot blocks on from one manager to the next.
    friend YHdlManager* GetGlobal_ObjectHdlManager();
    friend void HdlManagerInitMultithread();
    friend void HdlManagerCloseMultithread();

    bool Lock();
    void Unlock(bool locked);
    // A new block's slots in front of the free list; false when the heap has none. Under the lock.
    bool Grow();

    YArrayTemplate<YHdlSlot*> m_blocks;
    YHdlSlot* m_freeList;
    YRecursiveLock* m_lock;
    int32_t m_multithreaded;
};

// The manager, made by the first call (and again after it was released).
YHdlManager* GetGlobal_ObjectHdlManager();
// Counted hold on the manager; the first makes its lock, the last releases the manager.
void HdlManagerInitMultithread();
void HdlManagerCloseMultithread();
int HdlManagerGetUseCount();

// What a plug does with the manager in its constructor and destructor: take a slot with the next
// serial (the live plugs together hold one use of the manager), and give it back.
YHdlSlot* HdlPlugSlotTake(YPlug* plug);
void HdlPlugSlotGiveBack(YPlug* plug, YHdlSlot*& slotField);
int HdlGetLivePlugCount();

// A batch of slots taken under one lock for the plugs the calling thread makes while it lasts (the
// plugs of one object, made one after another), so that each takes its slot without the lock.
// Plugs get the slots in the order they would have had from the free list; the slots not taken
// go back in front of it, in their order, when the batch ends. A batch made while another is
// active on the thread does nothing.
class YHdlSlotBatch
{
public:
    explicit YHdlSlotBatch(int count);
    ~YHdlSlotBatch();
    YHdlSlotBatch(const YHdlSlotBatch&) = delete;
    YHdlSlotBatch& operator=(const YHdlSlotBatch&) = delete;

private:
    bool m_active = false;
};

// A batch for the plugs the calling thread destroys while it lasts (the plugs of one object, gone
// one after another): each slot is marked free at once, so handles to its plug read null, and the
// slots go back in front of the free list under one lock when the batch ends, last freed first, as
// one by one they would have. A batch made while another is active on the thread does nothing.
class YHdlReleaseBatch
{
public:
    YHdlReleaseBatch();
    ~YHdlReleaseBatch();
    YHdlReleaseBatch(const YHdlReleaseBatch&) = delete;
    YHdlReleaseBatch& operator=(const YHdlReleaseBatch&) = delete;

private:
    bool m_active = false;
};

// Advances the serial counter and returns the new serial, skipping 0 and the fill value on wrap.
// Inline: every plug made takes one.
inline int32_t HdlNextSerial(uint32_t& counter)
{
    do
        counter++;
    while (counter == 0 || counter == static_cast<uint32_t>(kHdlFillValue));
    return static_cast<int32_t>(counter);
}

// The same on the counter that plugs made on every thread share.
inline int32_t HdlNextSerial(std::atomic<uint32_t>& counter)
{
    uint32_t serial;
    do
        serial = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    while (serial == 0 || serial == static_cast<uint32_t>(kHdlFillValue));
    return static_cast<int32_t>(serial);
}

// Start and stop of the object layer, counted; each start holds one use of the handle manager.
void YPlug_Init();
void YPlug_Terminate();
// Hands YPlug_Init and YPlug_Terminate to the foundation library once, so that YBaseLib_Init and
// YBaseLib_Terminate start and stop the object layer; a library already started starts it at once.
// Called by the registration of the object model's classes (so by every plug's construction and at
// load) and by the SDK manager's start-up: no program reaches the object layer without it.
void YPlug_RegisterObjectLayer();

} // namespace ryxsdk_600

// User properties of SDK objects.
#include "objectmodel/yryxuserproperty.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "objectmodel/yslabpool.h"

namespace ryxsdk_600
{

namespace
{

// A plug's handle (the null one for null), kept as its slot and serial.
void KeepHandle(YPlug* plug, YHdlSlot*& slot, int32_t& serial)
{
    // Only the slot and serial are kept, so the user property refers to the plug without owning it
    // and can tell later that it has gone.
    const HdlYPlug handle(plug);
    slot = handle.GetSlot();
    serial = handle.GetSerial();
}

// The plug of a handle kept so, as HdlYPlug::GetPlug reads it.
YPlug* KeptPlug(const YHdlSlot* slot, int32_t serial)
{
    // The serial is compared before the plug is read: a slot that has moved on to another serial
    // gives null, not whatever plug it links to now.
    return slot && slot->serial == serial ? slot->link.plug : nullptr;
}

// The order is that of EUserPropertyType: GetPropertyTypeName indexes this table with the enum
// value and GetPropertyTypeFromName casts the index back, so "Color" at index 3 becomes
// EUserPropertyType(3). CreateYProperty also looks data types up by these names.
const char* const kTypeNames[] = {"Unidentified", "Bool", "Real", "Color", "Integer", "Vector"};
constexpr int kTypeCount = int(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

// The process-wide pool of objects of that size (the user property's own, or a derived class's),
// made on first use and kept to the end: an object may be freed at any time.
YSlabPool& SharedPool(std::size_t size)
{
    static YSlabPool* const own = new YSlabPool(sizeof(YRyxUserProperty), alignof(YRyxUserProperty), true);
    // The common size returns here without taking the mutex; only derived classes of another size
    // reach the list below.
    if (size == own->GetObjectSize()) return *own;
    static std::mutex lock;
    static std::vector<YSlabPool*> others;
    const std::lock_guard<std::mutex> guard(lock);
    for (YSlabPool* pool : others)
        if (pool->GetObjectSize() == size) return *pool;
    // Only the size is known here, not the derived class's alignment, so the strictest fundamental
    // alignment is used.
    others.push_back(new YSlabPool(size, alignof(std::max_align_t), true));
    return *others.back();
}

// The user properties held now, each with its hold count and whether a Destroy waits for the
// holds to end. Holds are brief and nest a few deep, so the table stays short; the newest are
// last, where a hold's end looks first.
struct HeldRecord
{
    const YRyxUserProperty* property;
    int32_t count;
    bool destroyAsked;
};
struct HeldTable
{
    // A spin flag: the table is kept for a few instructions at a time.
    std::atomic_flag busy;
    std::vector<HeldRecord> records;

    // Call it with the busy flag taken. The reference points into the vector, so it is good only
    // until the next push_back or pop_back.
    HeldRecord& Find(const YRyxUserProperty* property)
    {
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->property == property) return *it;
        std::abort(); // a user property tagged held is always listed
    }
};
HeldTable& Held()
{
    // Kept to the end: a user property may be held while the program ends.
    static HeldTable* const table = []
    {
        auto* made = new HeldTable;
        // Room made ahead keeps the first sixteen records from allocating while the busy flag is
        // taken.
        made->records.reserve(16);
        return made;
    }();
    return *table;
}
class HeldGuard
{
public:
    // The flag is not recursive: a second guard on the same thread would spin forever. Code under
    // a guard must therefore not add or end a hold, call DestroyAsked on a held property or ask
    // for its destruction.
    HeldGuard() : m_table(Held())
    {
        // Waiting is done on the plain read, which is cheaper than repeated writes to a contended
        // flag; the exchange is tried again once the flag looks free. Its acquire pairs with the
        // release in the destructor, so the records written by the last owner are seen.
        while (m_table.busy.test_and_set(std::memory_order_acquire))
            while (m_table.busy.test(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    ~HeldGuard() { m_table.busy.clear(std::memory_order_release); }
    HeldGuard(const HeldGuard&) = delete;
    HeldGuard& operator=(const HeldGuard&) = delete;
    HeldTable* operator->() const { return &m_table; }

private:
    HeldTable& m_table;
};

// Out of line: a destroy that waits for holds is rare, and a user property's plain destroy stays
// short.
[[gnu::noinline]] void AskDestroy(const YRyxUserProperty* property)
{
    const HeldGuard table;
    table->Find(property).destroyAsked = true;
}

void* Allocated(void* memory)
{
    // A throwing operator new must not return null, because the new expression would then
    // construct the object at a null address.
    if (!memory) throw std::bad_alloc();
    return memory;
}

} // namespace

void* YRyxUserProperty::operator new(std::size_t size)
{
    return Allocated(SharedPool(size).Allocate());
}

void* YRyxUserProperty::operator new(std::size_t size, YSlabPool& pool)
{
    // A pool hands out one object size. A derived class of another size, given the same pool, is
    // served from the shared pool of its own size instead.
    return Allocated(size == pool.GetObjectSize() ? pool.Allocate() : SharedPool(size).Allocate());
}

void YRyxUserProperty::operator delete(void* property)
{
    // Free takes no pool, so memory from a caller's pool and from a shared one goes back the same
    // way.
    YSlabPool::Free(property);
}

// Called by the language only when a constructor throws after the matching operator new with a
// pool.
void YRyxUserProperty::operator delete(void* property, YSlabPool&)
{
    YSlabPool::Free(property);
}

// An unknown or null type name becomes eUnidentified, and the flags start empty.
YRyxUserProperty::YRyxUserProperty(YRyxSdkManager& manager, const char* name, const char* typeName,
                                   const char* label)
    : YRyxUserProperty(manager, name, GetPropertyTypeFromName(typeName), label, 0)
{
}

YRyxUserProperty::YRyxUserProperty(YRyxSdkManager& manager, const char* name, EUserPropertyType type,
                                   const char* label, int32_t flags)
{
    // The description lives in this record until a property is bound, and stays beside it
    // afterwards. Null texts become empty ones, and the infinite limits mean no limit.
    auto* pending = new PendingRecord{&manager, YString(name ? name : ""), type, YString(label ? label : ""),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::infinity(), flags};
    // m_owner holds either the manager or, marked by the tag, the record, which in turn names the
    // manager. The tags share the word with the pointer, so it must be masked before use as an
    // address.
    m_owner = reinterpret_cast<uintptr_t>(pending) | kPendingTag;
}

YRyxUserProperty::YRyxUserProperty(YRyxSdkManager& manager, YProperty* property)
{
    // Bound from the start, so there is no record: the untagged word is the manager itself. Should
    // the property go, the getters fall back to empty or default answers.
    m_owner = reinterpret_cast<uintptr_t>(&manager);
    KeepHandle(property, m_propertySlot, m_propertySerial);
}

YRyxUserProperty::~YRyxUserProperty()
{
    delete Pending();
}

// Without a hold the object is gone when this returns; with one, the last Hold to end deletes it.
// Either way the caller must be done with it.
void YRyxUserProperty::Destroy()
{
    if (m_owner & kHeldTag)
        AskDestroy(this);
    else
        delete this;
}

void YRyxUserProperty::AddHold()
{
    const HeldGuard table;
    // A property has one record however many holds nest on it; further holds only raise the count.
    if (m_owner & kHeldTag)
    {
        ++table->Find(this).count;
        return;
    }
    table->records.push_back(HeldRecord{this, 1, false});
    m_owner |= kHeldTag;
}

bool YRyxUserProperty::DestroyAsked() const
{
    // An unheld property cannot have a destroy waiting, since Destroy deletes it at once, so the
    // table need not be searched.
    if (!(m_owner & kHeldTag)) return false;
    const HeldGuard table;
    return table->Find(this).destroyAsked;
}

YRyxUserProperty::Hold::~Hold()
{
    bool destroy = false;
    {
        const HeldGuard table;
        HeldRecord& record = table->Find(m_held);
        // With two nested holds the inner end takes the count from 2 to 1 and leaves record and
        // tag alone; the outer one takes it to 0 and goes on.
        if (--record.count > 0) return;
        destroy = record.destroyAsked;
        // The last record fills the gap, so nothing is shifted: removing A from A, B, C leaves C,
        // B. When the record is itself the last, it is merely copied onto itself.
        record = table->records.back();
        table->records.pop_back();
        // Cleared under the same guard that removes the record, because Find aborts on a property
        // that is tagged but not listed.
        m_held->m_owner &= ~kHeldTag;
    }
    // Deleting waits until the guard is released, so that the destructor does not run with the
    // busy flag taken.
    if (destroy) delete m_held;
}

void YRyxUserProperty::SetPropertyHandler(YRyxPropertyHandler* handler)
{
    KeepHandle(handler, m_handlerSlot, m_handlerSerial);
}

YRyxPropertyHandler* YRyxUserProperty::GetPropertyHandler() const
{
    return static_cast<YRyxPropertyHandler*>(KeptPlug(m_handlerSlot, m_handlerSerial));
}

void YRyxUserProperty::Bind(YProperty* property)
{
    // Every call counts, including one with null or with the property already bound. Relaxed order
    // is enough for the counter itself, but it orders no other memory.
    s_rebindCount.fetch_add(1, std::memory_order_relaxed);
    KeepHandle(property, m_propertySlot, m_propertySerial);
}

// ---------------------------------------------------------------------------------------------
// Default values

namespace
{
bool IsColor(const YProperty* property)
{
    return property->GetPropertyType() == ePropertyColorRGB ||
           property->GetPropertyType() == ePropertyColorRGBA;
}
} // namespace

void YRyxUserProperty::NotifyDefaultValueChanged()
{
    // A destroy asked for while the value was being written silences the notice, so the handler is
    // not handed a property about to be deleted.
    if (DestroyAsked()) return;
    if (YRyxPropertyHandler* handler = GetPropertyHandler()) handler->DefaultValueChanged(this);
}

void YRyxUserProperty::SetData(YProperty* property, void* value)
{
    // Writing the value may run code that destroys this user property. The hold puts the deletion
    // off until the notice below is done, so callers must touch no member after SetData returns.
    Hold hold(this);
    property->SetData(value, 0, nullptr, nullptr);
    NotifyDefaultValueChanged();
}

void YRyxUserProperty::SetDefaultValue(bool value)
{
    SetDefaultValue(value ? 1 : 0);
}

void YRyxUserProperty::SetDefaultValue(int value)
{
    YProperty* property = Bound();
    if (!property) return;
    Hold hold(this);
    // The handler hears of it only when the property reports success, unlike in SetData, which
    // always notifies.
    if (property->SetInteger(value)) NotifyDefaultValueChanged();
}

void YRyxUserProperty::SetDefaultValue(double value)
{
    YProperty* property = Bound();
    if (!property) return;
    Hold hold(this);
    if (property->SetDouble(value)) NotifyDefaultValueChanged();
}

void YRyxUserProperty::SetDefaultValue(const YRyxColor& color)
{
    YProperty* property = Bound();
    if (!property || !IsColor(property)) return;
    // Large enough for either colour type; an RGB property ignores the fourth value.
    double value[4] = {color.mRed, color.mGreen, color.mBlue, 1.0};
    SetData(property, value);
}

void YRyxUserProperty::SetDefaultValue(double a, double b, double c)
{
    YProperty* property = Bound();
    if (!property) return;
    // Colours go through the colour overload and three-part vectors are written directly; a
    // property of another type is left as it is, without a notice.
    if (IsColor(property))
    {
        SetDefaultValue(YRyxColor(a, b, c, 1.0));
    }
    else if (property->GetPropertyType() == ePropertyVector3D)
    {
        double value[4] = {a, b, c, 1.0};
        SetData(property, value);
    }
}

void YRyxUserProperty::GetDefaultValue(bool& value) const
{
    // Like the other getters, this leaves the argument untouched when nothing is bound, so the
    // caller's preset value serves as the fallback.
    if (YProperty* property = Bound()) value = property->AsInteger() != 0;
}

void YRyxUserProperty::GetDefaultValue(int& value) const
{
    if (YProperty* property = Bound()) value = property->AsInteger();
}

void YRyxUserProperty::GetDefaultValue(double& value) const
{
    if (YProperty* property = Bound()) value = property->AsDouble();
}

void YRyxUserProperty::GetDefaultValue(YRyxColor& color) const
{
    YProperty* property = Bound();
    if (!property || !IsColor(property)) return;
    double value[4] = {0.0, 0.0, 0.0, 0.0};
    property->GetData(value, 0, nullptr, nullptr);
    // The caller's alpha is kept; only the three colour parts come from the property.
    color.Set(value[0], value[1], value[2], color.mAlpha);
}

void YRyxUserProperty::GetDefaultValue(double& a, double& b, double& c) const
{
    YProperty* property = Bound();
    if (!property || (!IsColor(property) && property->GetPropertyType() != ePropertyVector3D)) return;
    double value[4] = {0.0, 0.0, 0.0, 0.0};
    property->GetData(value, 0, nullptr, nullptr);
    a = value[0];
    b = value[1];
    c = value[2];
}

// ---------------------------------------------------------------------------------------------
// Description

void YRyxUserProperty::ModifyFlag(int32_t flags, bool on)
{
    // The record is updated even while a property is bound, so the flags are still right after
    // unbinding.
    if (PendingRecord* pending = Pending())
    {
        if (on)
            pending->flags |= flags;
        else
            pending->flags &= ~flags;
    }
    if (YProperty* property = Bound())
    {
        // Only a change is written: a built-in property keeps sharing its class's description.
        uint32_t bits = 0;
        // The two enums number their flags separately, so each is translated; a flag outside these
        // three reaches only the record.
        if (flags & eAnimatable) bits |= YPropertyInfo::eAnimatable;
        if (flags & eUser) bits |= YPropertyInfo::eUser;
        if (flags & eTemporary) bits |= YPropertyInfo::eTemporary;
        const uint32_t current = static_cast<const YProperty*>(property)->GetPropertyInfo()->mFlags;
        // Switching on, the write is skipped when all bits are already set; switching off, when
        // all are already clear. Asked to set animatable and user where only animatable is set,
        // the masked value differs from bits and the change is written. With no translated bits
        // both sides are 0 and nothing happens.
        if ((on ? current & bits : ~current & bits) != bits) property->GetPropertyInfo()->ModifyFlag(bits, on);
    }
}

bool YRyxUserProperty::GetFlag(EFlags flag) const
{
    if (YProperty* property = Bound())
    {
        switch (flag)
        {
        case eAnimatable:
            return property->GetFlag(YPropertyInfo::eAnimatable);
        case eUser:
            return property->GetFlag(YPropertyInfo::eUser);
        case eTemporary:
            return property->GetFlag(YPropertyInfo::eTemporary);
        default:
            return false;
        }
    }
    // Reached only when unbound: a bound property's own flags win over the record.
    return Pending() && (Pending()->flags & flag) != 0;
}

YString YRyxUserProperty::GetName() const
{
    if (YProperty* property = Bound()) return YString(property->GetPropertyName());
    if (PendingRecord* pending = Pending()) return pending->name;
    return YString();
}

YString YRyxUserProperty::GetLabel(bool fallBack) const
{
    YString label;
    if (YProperty* property = Bound())
    {
        const char* text = property->GetPropertyLabel();
        label = text ? text : "";
    }
    else if (PendingRecord* pending = Pending())
        label = pending->label;
    // GetName follows the same order, the bound property first and then the record.
    if (fallBack && label.IsEmpty()) return GetName();
    return label;
}

void YRyxUserProperty::SetLabel(const YString& label)
{
    if (YProperty* property = Bound())
        property->SetPropertyLabel(label);
    else if (PendingRecord* pending = Pending())
        pending->label = label;
}

YRyxUserProperty::EUserPropertyType YRyxUserProperty::GetPropertyType() const
{
    if (YProperty* property = Bound())
    {
        // Several property types share one answer, so the exact type cannot be recovered from it:
        // float and double both read as eReal, RGB and RGBA as eColor.
        switch (property->GetPropertyType())
        {
        case ePropertyInt:
            return eInteger;
        case ePropertyBool:
            return eBool;
        case ePropertyFloat:
        case ePropertyDouble:
            return eReal;
        case ePropertyVector3D:
            return eVector;
        case ePropertyColorRGB:
        case ePropertyColorRGBA:
            return eColor;
        default:
            return eUnidentified;
        }
    }
    return Pending() ? Pending()->type : eUnidentified;
}

const char* YRyxUserProperty::GetPropertyTypeName(EUserPropertyType type)
{
    // Null for a value outside the table, on which CreateYProperty gives up.
    return type >= 0 && type < kTypeCount ? kTypeNames[type] : nullptr;
}

YRyxUserProperty::EUserPropertyType YRyxUserProperty::GetPropertyTypeFromName(const char* typeName)
{
    // The match is exact, case included.
    if (typeName)
        for (int i = 0; i < kTypeCount; i++)
            if (std::strcmp(typeName, kTypeNames[i]) == 0) return EUserPropertyType(i);
    return eUnidentified;
}

// ---------------------------------------------------------------------------------------------
// Limits

void YRyxUserProperty::SetMinLimit(double minimum)
{
    // Both places are written, so a limit set while bound still holds after unbinding.
    if (PendingRecord* pending = Pending()) pending->minimum = minimum;
    if (YProperty* property = Bound()) property->SetPropertyMin(minimum);
}

void YRyxUserProperty::SetMaxLimit(double maximum)
{
    if (PendingRecord* pending = Pending()) pending->maximum = maximum;
    if (YProperty* property = Bound()) property->SetPropertyMax(maximum);
}

void YRyxUserProperty::SetLimits(double minimum, double maximum)
{
    if (PendingRecord* pending = Pending())
    {
        pending->minimum = minimum;
        pending->maximum = maximum;
    }
    // Both limits go to the property in one call, not one after the other.
    if (YProperty* property = Bound()) property->SetPropertyMinMax(minimum, maximum);
}

double YRyxUserProperty::GetMinLimit() const
{
    if (YProperty* property = Bound()) return property->GetPropertyMin();
    // With neither property nor record the answer is unlimited, the same as a fresh record's.
    return Pending() ? Pending()->minimum : -std::numeric_limits<double>::infinity();
}

double YRyxUserProperty::GetMaxLimit() const
{
    if (YProperty* property = Bound()) return property->GetPropertyMax();
    return Pending() ? Pending()->maximum : std::numeric_limits<double>::infinity();
}

} // namespace ryxsdk_600

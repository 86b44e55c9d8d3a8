// YRyxUserProperty: a user property of an SDK object. Unbound it describes the property to be made
// (a pending record: name, type, label, limits, flags); bound it stands for a YProperty of the
// object's property handler, which binds and unbinds it, and forwards default values to it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/yryxcolor.h"
#include "foundation/ystringa.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yproperty.h"

namespace ryxsdk_600
{

class YProperty;
class YRyxPropertyHandler;
class YRyxSdkManager;
class YSlabPool;

class YRyxUserProperty
{
public:
    // User flags, and the property-info flags they stand for once bound: 1 animatable (2), 2 user
    // (64), 4 temporary (128).
    enum EFlags : int32_t
    {
        eAnimatable = 1,
        eUser = 2,
        eTemporary = 4,
    };
    enum EUserPropertyType : int32_t
    {
        eUnidentified = 0,
        eBool = 1,
        eReal = 2,
        eColor = 3,
        eInteger = 4,
        eVector = 5,
    };

    // Unbound, from a type name (a null or unknown name gives "Unidentified").
    YRyxUserProperty(YRyxSdkManager& manager, const char* name, const char* typeName, const char* label);
    // Unbound, from a type code and flags.
    YRyxUserProperty(YRyxSdkManager& manager, const char* name, EUserPropertyType type, const char* label,
                     int32_t flags);
    // Bound to an existing property, without a pending record.
    YRyxUserProperty(YRyxSdkManager& manager, YProperty* property);
    ~YRyxUserProperty();
    YRyxUserProperty(const YRyxUserProperty&) = delete;
    // Copies nothing.
    YRyxUserProperty& operator=(const YRyxUserProperty&) { return *this; }

    // User properties are made from slabs: those of a pool the caller names (the SDK manager's),
    // others from one pool for the process. Each goes back to its own slab, from any delete.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, YSlabPool& pool);
    static void operator delete(void* property);
    static void operator delete(void* property, YSlabPool& pool);

    // Deletes the user property, or, while one of its own operations is running (a listener of
    // the value it writes may destroy it), when that operation ends. The SDK manager destroys
    // user properties this way.
    void Destroy();
    // Keeps a user property alive across a call-out: a Destroy asked for meanwhile happens when
    // the last hold ends.
    class Hold
    {
    public:
        explicit Hold(YRyxUserProperty* property) : m_held(property) { m_held->AddHold(); }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        YRyxUserProperty* m_held;
    };

    // The handler is told about default-value changes; one destroyed elsewhere reads as null.
    void SetPropertyHandler(YRyxPropertyHandler* handler);
    YRyxPropertyHandler* GetPropertyHandler() const;
    YRyxSdkManager& GetSdkManager() const
    {
        return (m_owner & kPendingTag) ? *Pending()->manager : *reinterpret_cast<YRyxSdkManager*>(m_owner & ~kTags);
    }

    // True when the property is not null and is the bound one.
    bool operator==(YProperty* property) const { return property && property == Bound(); }
    // The bound property; null while unbound.
    YProperty* GetBoundProperty() const { return Bound(); }
    // How many times user properties were bound or unbound after their construction, all
    // together: lists that file user properties by their bound property file them again when it
    // has changed.
    static uint64_t GetRebindCount() { return s_rebindCount.load(std::memory_order_relaxed); }

    // --- default values: no-ops while unbound (getters leave their arguments alone) ---
    // Each setter that wrote a value then tells the handler (DefaultValueChanged); a value of a
    // type the property does not take is neither written nor announced.
    void SetDefaultValue(bool value);
    void SetDefaultValue(int value);
    void SetDefaultValue(double value);
    // A colour property takes red, green and blue; an RGBA one gets alpha 1, not the colour's.
    void SetDefaultValue(const YRyxColor& color);
    // A colour property takes the colour (a, b, c, 1), clamped to [0, 1]; a vector takes (a, b, c).
    void SetDefaultValue(double a, double b, double c);
    void GetDefaultValue(bool& value) const;
    void GetDefaultValue(int& value) const;
    void GetDefaultValue(double& value) const;
    // Red, green and blue of a colour property; the colour's alpha stays.
    void GetDefaultValue(YRyxColor& color) const;
    // The three components of a colour or vector property.
    void GetDefaultValue(double& a, double& b, double& c) const;

    // --- description ---
    bool GetFlag(EFlags flag) const;
    // Sets or clears user flags in the record and, once bound, the matching property-info flags.
    void ModifyFlag(int32_t flags, bool on);
    YString GetName() const;
    // With fallBack, an empty label gives the name.
    YString GetLabel(bool fallBack) const;
    // The bound property's label; the record's while unbound.
    void SetLabel(const YString& label);
    EUserPropertyType GetPropertyType() const;
    // Null for a code outside 0 to 5.
    static const char* GetPropertyTypeName(EUserPropertyType type);

    // --- limits: kept in the record and, once bound, in the property; minus and plus infinity
    // while neither exists ---
    void SetMinLimit(double minimum);
    void SetMaxLimit(double maximum);
    void SetLimits(double minimum, double maximum);
    double GetMinLimit() const;
    double GetMaxLimit() const;

private:
    friend class YRyxPropertyHandler;
    friend class YRyxObject;

    // The code of a type name (exact case); 0 for null or a name not in the table.
    static EUserPropertyType GetPropertyTypeFromName(const char* typeName);

    // The description kept while unbound, and after binding as well; it names the manager in the
    // user property's place.
    struct PendingRecord
    {
        YRyxSdkManager* manager;
        YString name;
        EUserPropertyType type;
        YString label;
        double minimum;
        double maximum;
        int32_t flags;
    };

    // The bound property; null while unbound or once the property itself was destroyed. Inline:
    // a node's publishing asks it of each of its some fifty new user properties, twice.
    YProperty* Bound() const
    {
        return m_propertySlot && m_propertySlot->serial == m_propertySerial
                   ? static_cast<YProperty*>(m_propertySlot->link.plug)
                   : nullptr;
    }
    void Bind(YProperty* property);

    // Writes a whole value through the property's data setter, then tells the handler.
    void SetData(YProperty* property, void* value);
    // Tells the handler that a default value was written, unless the user property is going.
    void NotifyDefaultValueChanged();
    // One more hold; and whether a Destroy waits for the holds to end.
    void AddHold();
    bool DestroyAsked() const;

    // The pending record, or null for a user property made bound.
    PendingRecord* Pending() const
    {
        return (m_owner & kPendingTag) ? reinterpret_cast<PendingRecord*>(m_owner & ~kTags) : nullptr;
    }

    // GetRebindCount's count.
    static inline std::atomic<uint64_t> s_rebindCount{0};

    // The bound property by handle: one destroyed behind the user property's back reads as
    // unbound. The handler the same way. Each handle is kept as its slot and serial apart, the two
    // serials side by side. The last word is the manager, or the pending record that names it,
    // with two tag bits: the record, and held. A held user property's hold count and a Destroy
    // asked for meanwhile are kept aside, in a table of the few held at a time: a user property
    // (54 for every node) takes 32 bytes.
    static constexpr uintptr_t kPendingTag = 1;
    static constexpr uintptr_t kHeldTag = 2;
    static constexpr uintptr_t kTags = kPendingTag | kHeldTag;
    YHdlSlot* m_propertySlot = nullptr;
    YHdlSlot* m_handlerSlot = nullptr;
    int32_t m_propertySerial = 0;
    int32_t m_handlerSerial = 0;
    uintptr_t m_owner = 0;
};

} // namespace ryxsdk_600

// Properties: the named, typed values of objects. YPropertyInfo (the description), YProperty (the
// base with conversions, text forms, names, limits, enumeration texts and references), the property
// types and their stored names, YPropertyEvent, and YPropertyTemplate, the value holders of the twelve
// value types.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <typeinfo>

#include "foundation/ymathutils.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "objectmodel/yevent.h"
#include "objectmodel/yplug.h"
#include "objectmodel/yslabpool.h"

namespace ryxsdk_600
{

class YDataType;
struct YEvaluateInfo;
class YObject;
class YProperty;
class YStringList;
class YWorldState;

// Property types. The names of the table in yproperty.cpp are stored in files.
enum yPropertyType : int32_t
{
    ePropertyUnknown = 0,
    ePropertyInt = 1,
    ePropertyBool = 2,
    ePropertyFloat = 3,
    ePropertyDouble = 4,
    ePropertyCharPtr = 5,
    ePropertyEnum = 6,
    ePropertyTime = 7,
    ePropertyString = 8,
    ePropertyObject = 9,
    ePropertyEvent = 10,
    ePropertyStringList = 11,
    ePropertyVector4D = 12,
    ePropertyVector3D = 13,
    ePropertyColorRGB = 14,
    ePropertyColorRGBA = 15,
    ePropertyAction = 16,
    ePropertyReference = 17,
    ePropertyVectorElement = 18,
};
inline constexpr int kPropertyTypeCount = 19;

// Bits of the property flag word.
enum yPropertyFlag : uint32_t
{
    ePropertyFlagNone = 0,
    ePropertyFlagBuiltIn = 0x1, // set on some built-in properties; nothing reads it
    ePropertyFlagDisabled = 0x4,
    ePropertyFlagAnimated = 0x8,
    ePropertyFlagNotStored = 0x10, // skipped by the property-list writers and readers
    ePropertyFlagReadOnly = 0x20,
};

// The notifications a property sends besides those of its plug and the renames (yNameChanging and
// yNameChanged, with the new and the stored name).
inline constexpr yPlugAction yPropertyDataChanging = yPlugAction(20); // new value, held value
inline constexpr yPlugAction yPropertyDataChanged = yPlugAction(21);  // new value
inline constexpr yPlugAction yPropertyLimitsChanged = yPlugAction(31);

// Accessors on the owner plug. They are kept in one form and called in the form of the value type
// (see YPropertyGetter and YPropertySetter below).
using YPropertyGetFunc = void (YPlug::*)();
using YPropertySetFunc = void (YPlug::*)();
// Names an enumeration value; the owner answers null for a value without a name.
using YPropertyAsStringFunc = const char* (YPlug::*)(int value);

// The description of a property.
class YPropertyInfo
{
public:
    enum yFlags : uint32_t
    {
        eDynamic = 0x1,    // made at run time, holds its own value
        eAnimatable = 0x2, // has a data type and may carry curves
        eList = 0x4,       // a property list
        eObjectList = 0x8, // an object-list property
        eWorld = 0x10,     // gets a property id when its object joins a world
        eAllocatedName = 0x20,
        eUser = 0x40, // added by a user or a file, not built into the class
        eTemporary = 0x80,
        eNoAutomaticRename = 0x100,
        eAsStringFunc = 0x200, // the enumeration texts come from the owner's as-string function
    };

    YPropertyInfo();
    // Frees an owned name and the label; never the enumeration texts.
    ~YPropertyInfo();
    YPropertyInfo(const YPropertyInfo&) = delete;
    YPropertyInfo& operator=(const YPropertyInfo&) = delete;

    // A property's own copy is made with it, so descriptions come from a process-wide pool; each
    // goes back to it from any thread, after its property's manager too.
    static void* operator new(std::size_t size) { return Pool().AllocateSized(size); }
    static void operator delete(void* info, std::size_t size)
    {
        YSlabPool::FreeSized(info, size, sizeof(YPropertyInfo));
    }

    void ModifyFlag(uint32_t bits, bool on);
    // The name becomes an owned copy without double quotes.
    void SetAllocatedName(const char* name);
    void CopyPropertyNameFiltred(const char* name);
    static bool PropertyNameCharIsValid(char c) { return c != '"'; }
    // A null or empty text clears the label; any other is copied.
    void SetAllocatedLabel(const char* label);
    void SetAsStringFunc(YPropertyAsStringFunc function);

    // A description that the instances of a class share for one of their built-in properties: a
    // borrowed name, the owner's accessors, the property type and the flags, all else as a new
    // description has it. Made once and kept for the process; a property that changes it first takes a copy
    // of its own (see YProperty::SetSharedPropertyInfo).
    // setterStoresOnlyFor: the class whose setter only stores the value in the property (see
    // mSetterStoresOnlyFor).
    static const YPropertyInfo* MakeShared(const char* name, YPropertyGetFunc getter, YPropertySetFunc setter,
                                           yPropertyType type, uint32_t flags = 0,
                                           const std::type_info* setterStoresOnlyFor = nullptr);
    // A shared description holding what the model holds (an owned name stays marked owned: a
    // property that copies the description copies the name).
    static const YPropertyInfo* MakeShared(const YPropertyInfo& model);
    bool IsShared() const { return mShared; }

    uint32_t mFlags;
    char* mName; // owned when eAllocatedName is set, else borrowed; never null
    char* mLabel;
    YDataType* mDataType;
    YPropertyGetFunc mGetter;
    YPropertySetFunc mSetter;
    double mMin;
    double mMax;
    yPropertyType mType;
    YStringList* mEnumStringList;        // the source while eAsStringFunc is clear
    YPropertyAsStringFunc mAsStringFunc; // the source while eAsStringFunc is set
    int16_t mPropertyId;                 // written by the world; -1 while not registered
    // On an owner of exactly this class, mSetter only stores the value in the property and calls
    // nothing out (a derived class may override it); null when not known.
    const std::type_info* mSetterStoresOnlyFor = nullptr;

private:
    friend class YProperty;

    static YSlabPool& Pool();

    // Shared descriptions are never changed nor freed.
    bool mShared = false;
    // Set when YProperty::GetEnumStringList made the list, which the property then deletes.
    bool mOwnsEnumStringList = false;
    // A shared description's twin with an as-string function, made by the first property of the
    // class that sets one (every instance sets the same).
    mutable std::atomic<const YPropertyInfo*> mWithAsStringFunc{nullptr};
};

class YProperty : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YProperty();
    // A property deleted while its owner lists it leaves the list (and the world) without
    // notifications: a property embedded in its owner goes while the owner is taken apart.
    ~YProperty() override;
    // Leaves the owner's list, with its notifications, before the plug is taken apart.
    void Destruct() override;

    // --- virtual operations of their own, in slot order ---
    virtual int AsInteger();
    virtual bool SetInteger(int value);
    virtual double AsDouble();
    virtual bool SetDouble(double value);
    // False when the owner refused the new name (the name then stays).
    virtual bool SetPropertyName(const char* name, bool validate);
    // The buffer holds one value of the type the property type names; nothing here.
    virtual void GetData(void* buffer, int index, YEvaluateInfo* info, YWorldState* state);
    virtual void SetData(void* value, int index, YEvaluateInfo* info, YWorldState* state);
    // Copies the value of a property of the same type, with this property's notifications. The
    // answer is false whether or not a value was copied.
    virtual bool CopyPropertyValueFrom(YProperty* source);
    // Copies the current value only; curves are not copied here.
    virtual bool CopyAnimationFrom(YProperty* source);

    // --- description ---
    // The writable description is the property's own: one still shared with its class is copied
    // first.
    YPropertyInfo* GetPropertyInfo() { return &OwnInfo(); }
    const YPropertyInfo* GetPropertyInfo() const { return mInfo; }
    // Adopted by the owner as an owned plug; the name is kept by pointer.
    void SetPropertyInfo(const char* name, YObject* owner, YPropertyGetFunc getter = nullptr,
                         YPropertySetFunc setter = nullptr);
    void SetPropertyInfo(const char* name, yPropertyType type);
    // When the property's own description holds exactly what the shared one does, the property
    // reads the shared one from now on and frees its own; otherwise nothing changes.
    void ShareDescription(const YPropertyInfo* shared);
    // The same as SetPropertyInfo (name, owner, getter, setter), SetPropertyType and setting the
    // flags with the shared description's values (YPropertyInfo::MakeShared), which a property
    // with a new description reads from there until it changes its description.
    void SetSharedPropertyInfo(const YPropertyInfo* shared, YObject* owner);
    // The same from the owner's constructor, for a caller that knows that neither the owner's class
    // overrides ConnectOwnedPlug nor the property's SetOwnerPlug: those calls are made directly.
    void SetSharedPropertyInfoWhileMade(const YPropertyInfo* shared, YObject* owner);
    const char* GetPropertyName() const { return mInfo->mName; }
    const char* GetPropertyLabel() const { return mInfo->mLabel; }
    void SetPropertyLabel(const char* label);
    yPropertyType GetPropertyType() const { return mInfo->mType; }
    void SetPropertyType(yPropertyType type)
    {
        if (type != mInfo->mType) OwnInfo().mType = type;
    }
    // The enumeration texts come from the owner's function (YPropertyInfo::SetAsStringFunc).
    void SetAsStringFunc(YPropertyAsStringFunc function);
    const char* GetPropertyTypeName() const;
    // The first type whose stored name equals the text exactly; 0 when none does.
    static yPropertyType GetPropertyTypeFromTypeName(const char* name);
    void SetPropertyDataType(YDataType* dataType)
    {
        if (dataType != mInfo->mDataType) OwnInfo().mDataType = dataType;
    }
    // The stored data type, else the one the property type implies, else null.
    YDataType* GetPropertyDataType() const;
    YObject* GetOwnerObject() const;

    // --- info flags ---
    bool GetFlag(uint32_t bits) const { return (mInfo->mFlags & bits) != 0; }
    bool IsDynamic() const { return GetFlag(YPropertyInfo::eDynamic); }
    bool IsAnimatable() const { return GetFlag(YPropertyInfo::eAnimatable); }
    bool IsPropertyList() const { return GetFlag(YPropertyInfo::eList); }
    bool IsPropertyObjectList() const { return GetFlag(YPropertyInfo::eObjectList); }
    bool IsUserProperty() const { return GetFlag(YPropertyInfo::eUser); }
    bool IsTemporary() const { return GetFlag(YPropertyInfo::eTemporary); }
    bool IsNoAutomaticRename() const { return GetFlag(YPropertyInfo::eNoAutomaticRename); }

    // --- property flags ---
    void SetPropertyFlag(uint32_t flags) { mPropertyFlags = flags; }
    void ModifyPropertyFlag(uint32_t bits, bool on);
    uint32_t GetPropertyFlag() const { return mPropertyFlags; }
    bool GetPropertyFlag(uint32_t bits) const { return (mPropertyFlags & bits) != 0; }
    bool IsReadOnly() const { return GetPropertyFlag(ePropertyFlagReadOnly); }
    void SetReadOnly(bool readOnly) { ModifyPropertyFlag(ePropertyFlagReadOnly, readOnly); }
    bool IsAnimated() const { return GetPropertyFlag(ePropertyFlagAnimated); }
    void SetEnable(bool enable) { ModifyPropertyFlag(ePropertyFlagDisabled, !enable); }
    bool GetEnable() const { return !GetPropertyFlag(ePropertyFlagDisabled); }

    // --- limits: informative, never applied to values; a change sends action 31 ---
    double GetPropertyMin() const { return mInfo->mMin; }
    double GetPropertyMax() const { return mInfo->mMax; }
    bool SetPropertyMin(double min);
    bool SetPropertyMax(double max);
    bool SetPropertyMinMax(double min, double max);

    // --- text ---
    // "?" for a type without a text form; the invalid string for a null text or a nameless
    // enumeration value.
    YString AsString();
    // Types 5 (keeps the caller's pointer) and 8 only.
    bool SetString(const char* text);

    // --- enumeration texts ---
    const char* GetValueAsString(int value);
    // Null for a property whose texts come from an as-string function.
    YStringList* GetEnumStringList(bool create);
    void NotifyEnumStringListChanged();

    // --- references ---
    bool IsReferenceProperty() const { return mInfo->mType == ePropertyReference; }
    // This property unless it is a reference; a reference answers the property it follows, or null.
    YProperty* GetRefProperty();
    // The properties that follow this one.
    int GetReferencePropertyCount();
    YProperty* GetReferenceProperty(int index);

    // Makes the name unique among the owner object's other properties with a number after it.
    void ValidatePropertyName(YString& name);

    // Whether the owner's setter is one known to only store the value (a set then calls nothing out).
    bool SetterOnlyStores() const
    {
        const YPlug* owner = GetOwnerPlug();
        return mInfo->mSetterStoresOnlyFor != nullptr && owner != nullptr &&
               typeid(*owner) == *mInfo->mSetterStoresOnlyFor;
    }

protected:
    // Whether a change of value would reach no one: every plug on the routing chain, this one
    // first, handles data notifications as YPlug or YObject does, no object on it has an entity,
    // and the plug at the top has no listeners.
    bool DataChangeUnheard() const;

    // The description to read; OwnInfo before writing it.
    const YPropertyInfo& Info() const { return *mInfo; }
    YPropertyInfo& OwnInfo() { return mInfo->mShared ? CopyInfo() : *mInfo; }

    uint32_t mPropertyFlags;

private:
    friend class YObject;
    friend class YPropertyInfo;

    // Replaces a shared description by a copy of its own.
    YPropertyInfo& CopyInfo();
    // A copy, names and label included, not shared.
    static YPropertyInfo* CloneInfo(const YPropertyInfo& from);

    void SetBorrowedName(const char* name);
    // Tell the owner that the name is about to change, and has changed.
    void NameChanging();
    void NameChanged();
    bool SendLimitsChanged();
    // The class filter's id when YProperty has one of its own, else -1 (the plug's own lists).
    static int ReferenceClassId();

    // The description: the property's own, or one shared with its class while it has not changed
    // it (a new property shares the process's blank description).
    YPropertyInfo* mInfo;
    // Where the owner's list had the property when it was added (it can only have moved towards
    // the front since); -1 while it is in no list. Last, so that a derived property's value of
    // four bytes or less takes the word after it (the flags take the plug's last word).
    int32_t mListHint;
};

// A property that hands callback registrations on to a registration interface.
class YPropertyEvent : public YProperty
{
public:
    YPropertyEvent();
    ~YPropertyEvent() override;

    void Init(IRegister* source, int eventId, int registrationValue);
    void Add(ICallback* callback, YCallbackFnc function);
    void Remove(ICallback* callback, YCallbackFnc function);

private:
    IRegister* mRegister;
    int32_t mEventId;
    int32_t mRegistrationValue;
};

// The property type of a value type; the pointer is used only for its type.
inline yPropertyType YPropertyGetType(int*)
{
    return ePropertyInt;
}
inline yPropertyType YPropertyGetType(bool*)
{
    return ePropertyBool;
}
inline yPropertyType YPropertyGetType(float*)
{
    return ePropertyFloat;
}
inline yPropertyType YPropertyGetType(double*)
{
    return ePropertyDouble;
}
inline yPropertyType YPropertyGetType(char**)
{
    return ePropertyCharPtr;
}
inline yPropertyType YPropertyGetType(YTime*)
{
    return ePropertyTime;
}
inline yPropertyType YPropertyGetType(YString*)
{
    return ePropertyString;
}
inline yPropertyType YPropertyGetType(YObject**)
{
    return ePropertyObject;
}
inline yPropertyType YPropertyGetType(YgeTVector*)
{
    return ePropertyVector3D;
}
inline yPropertyType YPropertyGetType(YgeRGBVector*)
{
    return ePropertyColorRGB;
}
inline yPropertyType YPropertyGetType(YgeRGBAVector*)
{
    return ePropertyColorRGBA;
}
inline yPropertyType YPropertyGetType(YProperty**)
{
    return ePropertyReference;
}

// The property type that holds values of a data type; 0 for null and for the Matrix types.
yPropertyType DataTypeToPropertyType(YDataType* dataType);

namespace detail
{
// Accessors of every value type share one stored form; all member-function pointers of one class
// have the same representation, so the round trip is exact.
template <class To, class From> To AccessorAs(From accessor)
{
    static_assert(sizeof(To) == sizeof(From));
    return std::bit_cast<To>(accessor);
}
} // namespace detail

// The stored form of an owner's accessors for a value of type T.
template <class T, class C> YPropertyGetFunc YPropertyGetter(T (C::*getter)())
{
    return detail::AccessorAs<YPropertyGetFunc>(static_cast<T (YPlug::*)()>(getter));
}
template <class T, class C> YPropertySetFunc YPropertySetter(void (C::*setter)(T))
{
    return detail::AccessorAs<YPropertySetFunc>(static_cast<void (YPlug::*)(T)>(setter));
}

namespace detail
{
// How a holder moves its value: whole, except the vectors, which keep the fourth component of the
// destination.
template <class T> inline void CopyPropertyValue(T& to, const T& from)
{
    to = from;
}
template <> inline void CopyPropertyValue(YgeTVector& to, const YgeTVector& from)
{
    to.X = from.X;
    to.Y = from.Y;
    to.Z = from.Z;
}
template <> inline void CopyPropertyValue(YgeRGBVector& to, const YgeRGBVector& from)
{
    to.R = from.R;
    to.G = from.G;
    to.B = from.B;
}
} // namespace detail

// A property holding a value of type T, or routing it to accessors of its owner.
template <class T> class YPropertyTemplate : public YProperty
{
public:
    YPropertyTemplate() : mValue() {}
    // A dynamic property: adopted and listed by the owner, which must be a valid object. A Destroy
    // asked by a listener while it is built waits for the next hold on it (CreatePropertyFromType
    // takes one at once) or for its owner's end.
    YPropertyTemplate(YObject* owner, const char* name, YDataType* dataType, bool user, YProperty* referenced,
                      uint32_t propertyFlags);
    ~YPropertyTemplate() override = default;

    // Made one by one with their owners, so taken from a process-wide pool of the class's own
    // size; a derived class of another size comes from the heap. Each goes back to where it came
    // from, from any thread, after its owner and manager too.
    static void* operator new(std::size_t size) { return Pool().AllocateSized(size); }
    static void operator delete(void* property, std::size_t size)
    {
        YSlabPool::FreeSized(property, size, sizeof(YPropertyTemplate));
    }
    // The room of one from the pool; null when there is none.
    static void* NewRoom() noexcept { return Pool().Allocate(); }

    void Init(YPropertyInfo*) { SetPropertyType(YPropertyGetType(static_cast<T*>(nullptr))); }

    void GetData(void* buffer, int index, YEvaluateInfo* info, YWorldState* state) override
    {
        if (Info().mGetter && GetOwnerPlug())
            detail::CopyPropertyValue(mValue,
                                      (GetOwnerPlug()->*detail::AccessorAs<T (YPlug::*)()>(Info().mGetter))());
        if (buffer && buffer != &mValue) detail::CopyPropertyValue(*static_cast<T*>(buffer), mValue);
    }

    // Announced before and after; a change cannot be refused. A listener may destroy the property
    // or its owner: the write then stops after the first notification, and the destruction
    // completes at the end of the write. Announcements that would reach no one are not sent.
    void SetData(void* value, int index, YEvaluateInfo* info, YWorldState* state) override
    {
        if (!value) return;
        const bool unheard = DataChangeUnheard();
        // A write that calls nothing out needs no hold, nor a second look for listeners.
        if (unheard && (!(Info().mSetter && GetOwnerPlug()) || SetterOnlyStores()))
        {
            if (!IsDestroyPending()) StoreValue(value);
            return;
        }
        YPlugHold hold(this);
        if (!unheard) PlugDataNotify(nullptr, yPropertyDataChanging, this, value, &mValue, 0);
        if (IsDestroyPending()) return;
        StoreValue(value);
        // The owner's setter may have given the change someone to hear it.
        if (!unheard || !DataChangeUnheard())
            PlugDataNotify(nullptr, yPropertyDataChanged, this, value, nullptr, 0);
    }
    yDataNotifyKind GetDataNotifyKind() const override { return YPlugDataNotifyKindOf(*this); }

    T Get() { return Get(0, nullptr, nullptr); }
    T Get(int index) { return Get(index, nullptr, nullptr); }
    T Get(YEvaluateInfo* info, YWorldState* state) { return Get(0, info, state); }
    T Get(int index, YEvaluateInfo* info, YWorldState* state)
    {
        GetData(&mValue, index, info, state);
        return mValue;
    }
    void Set(T value, int index = 0, YEvaluateInfo* info = nullptr, YWorldState* state = nullptr)
    {
        SetData(&value, index, info, state);
    }

    operator T() { return Get(); }
    YPropertyTemplate& operator=(const T& value)
    {
        T copy = value;
        SetData(&copy, 0, nullptr, nullptr);
        return *this;
    }
    // Takes the other's current value; the held value follows even when a setter took the write.
    YPropertyTemplate& operator=(YPropertyTemplate& other)
    {
        other.GetData(&other.mValue, 0, nullptr, nullptr);
        T copy = other.mValue;
        SetData(&copy, 0, nullptr, nullptr);
        detail::CopyPropertyValue(mValue, copy);
        return *this;
    }

protected:
    T mValue;

private:
    static YSlabPool& Pool();

    // Through the owner's setter when it has one.
    void StoreValue(void* value)
    {
        if (Info().mSetter && GetOwnerPlug())
            (GetOwnerPlug()->*detail::AccessorAs<void (YPlug::*)(T)>(Info().mSetter))(*static_cast<T*>(value));
        else if (value != &mValue)
            detail::CopyPropertyValue(mValue, *static_cast<T*>(value));
    }
};

extern template class YPropertyTemplate<double>;
extern template class YPropertyTemplate<float>;
extern template class YPropertyTemplate<bool>;
extern template class YPropertyTemplate<int>;
extern template class YPropertyTemplate<char*>;
extern template class YPropertyTemplate<YTime>;
extern template class YPropertyTemplate<YObject*>;
extern template class YPropertyTemplate<YgeTVector>;
extern template class YPropertyTemplate<YgeRGBAVector>;
extern template class YPropertyTemplate<YgeRGBVector>;
extern template class YPropertyTemplate<YProperty*>;
extern template class YPropertyTemplate<YString>;

} // namespace ryxsdk_600

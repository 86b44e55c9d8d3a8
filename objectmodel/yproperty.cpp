// Properties and the typed value holders.
#include "objectmodel/yproperty.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "foundation/ystringlist.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/ynumbertext.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"

namespace ryxsdk_600
{

namespace
{

// Gives objects named, typed values by splitting each property in two: the property itself, and a
// description holding its name, type, limits and accessors. New properties read one blank shared
// description, and writes go through OwnInfo, which first swaps a shared description for a private
// copy. Conversions and text forms switch on the property type and hand GetData or SetData a
// buffer of exactly that type. A change of name runs between NameChanging and NameChanged, so that
// an owner listing the property can follow it. Value holders are built completely, name and type
// included, before their owner lists them.
char gEmptyName[1] = "";

// Indexed by yPropertyType, so the order must follow the enum. The texts are also what
// GetPropertyTypeFromTypeName matches, so changing one changes which stored names are recognised.
const char* const kPropertyTypeNames[kPropertyTypeCount] = {
    "unknown",  "int",       "bool",   "float",     "double",        "charptr",  "enum",
    "YTime",    "YString",   "object", "event",     "stringlist",    "Vector4D", "Vector3D",
    "ColorRGB", "ColorRGBA", "Action", "Reference", "VectorElement",
};

// Room for one value of any plain value type (up to four doubles), so that a holder that moves
// more than the property type suggests still writes inside the buffer.
union ValueBuffer
{
    int i;
    bool b;
    float f;
    double d;
    double d4[4];
    char* text;
    void* pointer;
    int64_t ticks;
};

// A double truncated toward zero into the int range; NaN gives 0.
int TruncateToInt(double x)
{
    // NaN compares false with both bounds below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(x)) return 0;
    // Both bounds are exact as doubles. 3e9 gives INT_MAX and -3e9 gives INT_MIN, while 3.9 and
    // -3.9 pass through to the cast and give 3 and -3.
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// Returns a malloc'ed copy without double quotes, which the caller must free; null means that
// memory ran out, since a null text counts as empty. The room is measured before filtering, so it
// can be larger than needed: a"b takes 4 bytes and ends as ab.
char* CopyFiltered(const char* text)
{
    if (!text) text = "";
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) return nullptr;
    size_t k = 0;
    for (size_t i = 0; i < n; i++)
        if (YPropertyInfo::PropertyNameCharIsValid(text[i])) copy[k++] = text[i];
    copy[k] = '\0';
    return copy;
}

YString InvalidString()
{
    YString s;
    s.Invalidate();
    return s;
}

// Adds one to a decimal number written without leading zeros.
void IncrementDecimal(std::string& digits)
{
    // The test comes before the decrement, so the unsigned index stops at 0 instead of wrapping
    // around.
    for (size_t i = digits.size(); i-- > 0;)
    {
        // The first digit from the right that is not 9 takes the carry and ends the work: 129
        // becomes 120, then 130.
        if (digits[i] != '9')
        {
            digits[i]++;
            return;
        }
        digits[i] = '0';
    }
    // Reached when every digit was 9, or when there was none: 99 has become 00 and now gets its
    // leading 1, giving 100.
    digits.insert(digits.begin(), '1');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// YPropertyInfo

YPropertyInfo::YPropertyInfo()
    : mFlags(0), mName(gEmptyName), mLabel(nullptr), mDataType(nullptr), mGetter(nullptr), mSetter(nullptr),
      mMin(0.0), mMax(100.0), mType(ePropertyUnknown), mEnumStringList(nullptr), mAsStringFunc(nullptr),
      mPropertyId(-1)
{
}

YPropertyInfo::~YPropertyInfo()
{
    // A borrowed name may be a literal or gEmptyName, so the flag decides whether it may be freed.
    // The label has no such flag, because it is always a malloc'ed copy or null.
    if (mFlags & eAllocatedName) std::free(mName);
    std::free(mLabel);
}

void YPropertyInfo::ModifyFlag(uint32_t bits, bool on)
{
    if (on)
        mFlags |= bits;
    else
        mFlags &= ~bits;
}

void YPropertyInfo::SetAllocatedName(const char* name)
{
    // The copy is made first: the text may be the current name.
    char* copy = CopyFiltered(name);
    // Without memory the old name and its ownership flag both stay as they were.
    if (!copy) return;
    if (mFlags & eAllocatedName) std::free(mName);
    mName = copy;
    mFlags |= eAllocatedName;
}

void YPropertyInfo::CopyPropertyNameFiltred(const char* name)
{
    char* copy = CopyFiltered(name);
    if (copy) mName = copy;
}

// Copies before freeing, so the current label may be passed in, and a failed allocation leaves the
// old label in place.
void YPropertyInfo::SetAllocatedLabel(const char* label)
{
    char* copy = nullptr;
    // For a null or empty text the copy stays null, and the lines below then clear the label.
    if (label && *label)
    {
        size_t n = std::strlen(label) + 1;
        copy = static_cast<char*>(std::malloc(n));
        if (!copy) return;
        std::memcpy(copy, label, n);
    }
    std::free(mLabel);
    mLabel = copy;
}

// Keeps the flag and the pointer in step: GetValueAsString and GetEnumStringList look at the flag
// to choose between the function and the text list.
void YPropertyInfo::SetAsStringFunc(YPropertyAsStringFunc function)
{
    mAsStringFunc = function;
    ModifyFlag(eAsStringFunc, function != nullptr);
}

// Made on first use and kept to the end: a description may go after everything else, from any
// thread.
YSlabPool& YPropertyInfo::Pool()
{
    static YSlabPool* const pool = new YSlabPool(sizeof(YPropertyInfo), alignof(YPropertyInfo), true);
    return *pool;
}

const YPropertyInfo* YPropertyInfo::MakeShared(const char* name, YPropertyGetFunc getter, YPropertySetFunc setter,
                                               yPropertyType type, uint32_t flags,
                                               const std::type_info* setterStoresOnlyFor)
{
    auto* info = new YPropertyInfo;
    // Without a setter there is nothing that could only store, so the class is dropped.
    info->mSetterStoresOnlyFor = setter ? setterStoresOnlyFor : nullptr;
    // The name below is borrowed. With the owned bit set, a later private copy would be treated as
    // owning its name.
    info->mFlags = flags & ~uint32_t(eAllocatedName);
    // Kept by pointer for the life of the process, so the caller's text must last as long; a
    // string literal does.
    info->mName = const_cast<char*>(name ? name : gEmptyName);
    info->mGetter = getter;
    info->mSetter = setter;
    info->mType = type;
    // From here on OwnInfo copies this description before any write, and ~YProperty leaves it
    // alone.
    info->mShared = true;
    return info;
}

namespace
{
// What a property reads before its description is first set: the description a new one has.
YPropertyInfo* BlankInfo()
{
    // One object for the whole process, because SetSharedPropertyInfo and SetAsStringFunc
    // recognise an untouched property by comparing with this pointer. The const_cast only fits the
    // type of mInfo; the shared mark keeps writers away.
    static YPropertyInfo* const blank =
        const_cast<YPropertyInfo*>(YPropertyInfo::MakeShared(nullptr, nullptr, nullptr, ePropertyUnknown));
    return blank;
}

// Unlike CopyFiltered this keeps every character. The text must not be null; the result is null
// when memory runs out.
char* CopyText(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// YProperty

YPLUG_CLASS_INFO_DEFINE(YProperty, YPlug)

YProperty::YProperty() : mPropertyFlags(0), mInfo(BlankInfo()), mListHint(-1) {}

// Leaves the owner's list first, while the description and the owner link can still be read, and
// frees the description afterwards.
YProperty::~YProperty()
{
    // The hint only tells that the property is listed. Its place may have moved since, so ListedAt
    // looks up the present one, and a negative answer means there is nothing to remove.
    if (mListHint >= 0)
        if (YObject* owner = GetOwnerObject())
            if (const int at = owner->ListedAt(this); at >= 0) owner->RemoveListed(at);
    // A shared description serves other properties too and stays for the process.
    if (mInfo->mShared) return;
    // A user property owns its text list; so does any property that made its list itself.
    if (IsUserProperty() || mInfo->mOwnsEnumStringList) delete mInfo->mEnumStringList;
    mInfo->mEnumStringList = nullptr;
    delete mInfo;
    mInfo = nullptr;
}

// The clone has its own copies of an owned name and of the label, so the model may change or go
// afterwards. The enumeration list is shared by pointer and must outlive the new description.
const YPropertyInfo* YPropertyInfo::MakeShared(const YPropertyInfo& model)
{
    YPropertyInfo* shared = YProperty::CloneInfo(model);
    shared->mShared = true;
    return shared;
}

namespace
{
// Equal pointers cover the case of two nulls; one null against a text counts as different.
bool SamePropertyText(const char* a, const char* b)
{
    return a == b || (a && b && std::strcmp(a, b) == 0);
}
} // namespace

// Saves memory after a property was set up step by step and ended up with the values of its class.
// A single differing field leaves the property with its own description.
void YProperty::ShareDescription(const YPropertyInfo* shared)
{
    const YPropertyInfo& own = *mInfo;
    // A list made by this property keeps it from sharing: the shared description would not record
    // that the property has to delete it.
    if (!shared || !shared->mShared || own.mShared || own.mOwnsEnumStringList) return;
    const bool same = own.mFlags == shared->mFlags && SamePropertyText(own.mName, shared->mName) &&
                      SamePropertyText(own.mLabel, shared->mLabel) && own.mDataType == shared->mDataType &&
                      own.mGetter == shared->mGetter && own.mSetter == shared->mSetter &&
                      own.mSetterStoresOnlyFor == shared->mSetterStoresOnlyFor && own.mMin == shared->mMin &&
                      own.mMax == shared->mMax && own.mType == shared->mType &&
                      own.mEnumStringList == shared->mEnumStringList && own.mAsStringFunc == shared->mAsStringFunc &&
                      own.mPropertyId == shared->mPropertyId;
    if (!same) return;
    // The name is the same text: the index that files the property by it needs no news.
    delete mInfo;
    // The reference taken above now points to freed memory, so nothing after the delete may read
    // it. Pointers obtained earlier to an owned name or label are gone as well.
    mInfo = const_cast<YPropertyInfo*>(shared);
}

// Three things are deliberately left at their defaults: the shared mark, the ownership of the
// enumeration list and the cached twin. The result is therefore private and writable until the
// caller marks it otherwise.
YPropertyInfo* YProperty::CloneInfo(const YPropertyInfo& from)
{
    auto* copy = new YPropertyInfo;
    copy->mFlags = from.mFlags;
    copy->mName = from.mName;
    // Each description frees its own owned name, so that text is duplicated. A borrowed pointer
    // can simply be used by both.
    if (from.mFlags & YPropertyInfo::eAllocatedName)
    {
        copy->mName = CopyText(from.mName);
        if (!copy->mName)
        {
            // When the copy fails the name becomes the static empty text. The owned bit must go
            // with it, or the destructor would free static storage.
            copy->mName = gEmptyName;
            copy->mFlags &= ~uint32_t(YPropertyInfo::eAllocatedName);
        }
    }
    copy->mLabel = from.mLabel ? CopyText(from.mLabel) : nullptr;
    copy->mDataType = from.mDataType;
    copy->mGetter = from.mGetter;
    copy->mSetter = from.mSetter;
    copy->mSetterStoresOnlyFor = from.mSetterStoresOnlyFor;
    copy->mMin = from.mMin;
    copy->mMax = from.mMax;
    copy->mType = from.mType;
    // Both descriptions now point to the same list, and the copy is not marked as having made it.
    copy->mEnumStringList = from.mEnumStringList;
    copy->mAsStringFunc = from.mAsStringFunc;
    copy->mPropertyId = from.mPropertyId;
    return copy;
}

// OwnInfo comes here when the description is shared. The old one is not freed, as others read it,
// but a pointer to it taken before the call no longer shows this property's later changes.
YPropertyInfo& YProperty::CopyInfo()
{
    mInfo = CloneInfo(*mInfo);
    return *mInfo;
}

void YProperty::SetSharedPropertyInfo(const YPropertyInfo* shared, YObject* owner)
{
    if (!shared) return;
    // Only an untouched property can simply switch pointers. Any other takes the name, owner,
    // accessors and type one by one, so that a label or limits set earlier survive.
    if (mInfo != BlankInfo() || !shared->mShared)
    {
        // A description already changed keeps what was changed in it.
        SetPropertyInfo(shared->mName, owner, shared->mGetter, shared->mSetter);
        // Must follow SetPropertyInfo, which clears this field because it cannot know what its
        // setter does.
        OwnInfo().mSetterStoresOnlyFor = shared->mSetterStoresOnlyFor;
        SetPropertyType(shared->mType);
        if (shared->mFlags & ~mInfo->mFlags) OwnInfo().ModifyFlag(shared->mFlags, true);
        return;
    }
    if (owner) owner->ConnectOwnedPlug(this);
    // An unlisted property (one being made) has no one to tell of its name.
    if (mListHint < 0)
    {
        mInfo = const_cast<YPropertyInfo*>(shared);
        return;
    }
    // A listed property has to announce the change while mInfo still gives the old name, and again
    // once the new one can be read.
    NameChanging();
    mInfo = const_cast<YPropertyInfo*>(shared);
    NameChanged();
}

void YProperty::SetSharedPropertyInfoWhileMade(const YPropertyInfo* shared, YObject* owner)
{
    // Unlisted, without owner and with the blank description: YPlug's ConnectOwnedPlug only calls
    // SetOwnerPlug, and no one is told of the name.
    if (!shared || !owner || mInfo != BlankInfo() || !shared->mShared || mListHint >= 0 || GetOwnerPlug())
    {
        SetSharedPropertyInfo(shared, owner);
        return;
    }
    YPlug::SetOwnerPlug(owner);
    mInfo = const_cast<YPropertyInfo*>(shared);
}

void YProperty::SetPropertyLabel(const char* label)
{
    // Clearing a label that is not there returns early, so a shared description is not copied for
    // nothing.
    if (!mInfo->mLabel && !(label && *label)) return;
    OwnInfo().SetAllocatedLabel(label);
}

// Looks for a shared twin of the present description that already has the function, and makes it
// when there is none. Later instances of the class then switch one pointer instead of each holding
// a copy.
void YProperty::SetAsStringFunc(YPropertyAsStringFunc function)
{
    // A private description is simply written to. The blank one is shared by unrelated classes, so
    // no twin is kept for it, and clearing the function also takes the private way.
    if (!mInfo->mShared || mInfo == BlankInfo() || !function)
    {
        OwnInfo().SetAsStringFunc(function);
        return;
    }
    // Every instance of a class sets the same function on its built-in property: they share the
    // description that has it too.
    const YPropertyInfo* twin = mInfo->mWithAsStringFunc.load(std::memory_order_acquire);
    if (!twin)
    {
        // The twin is finished, shared mark included, before the exchange publishes it; release
        // and acquire ordering then let other threads see complete fields.
        YPropertyInfo* made = CloneInfo(*mInfo);
        made->SetAsStringFunc(function);
        made->mShared = true;
        const YPropertyInfo* expected = nullptr;
        // Several threads may build a twin at once, and only the first is stored. For the others
        // the exchange puts the winner into expected, and their own copy, seen by no one else, can
        // be deleted.
        if (mInfo->mWithAsStringFunc.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        {
            twin = made;
        }
        else
        {
            delete made;
            twin = expected;
        }
    }
    // The twin carries the function of whoever came first. A property that wants another one gets
    // a private copy instead of changing the twin under the others.
    if (twin->mAsStringFunc != function)
        OwnInfo().SetAsStringFunc(function);
    else
        mInfo = const_cast<YPropertyInfo*>(twin);
}

// Reads the integer and boolean kinds only. A double property holding 2.5 answers 0 here, not 2;
// AsDouble is the reader that spans all the numeric types.
int YProperty::AsInteger()
{
    // Starts at zero because GetData may write nothing, as the base version does; an integer
    // property then answers 0.
    ValueBuffer v{};
    switch (mInfo->mType)
    {
    case ePropertyInt:
    case ePropertyEnum:
        // SetData and GetData trust the caller about the buffer's type, so the member used must
        // match the case: an int here, a bool below.
        GetData(&v, 0, nullptr, nullptr);
        return v.i;
    case ePropertyBool:
    case ePropertyAction:
        GetData(&v, 0, nullptr, nullptr);
        return v.b ? 1 : 0;
    default:
        return 0;
    }
}

// The answer tells whether the property type takes integers. A listener or the owner's setter may
// still leave another value in place.
bool YProperty::SetInteger(int value)
{
    switch (mInfo->mType)
    {
    case ePropertyInt:
    case ePropertyEnum:
    {
        ValueBuffer v{};
        v.i = value;
        SetData(&v, 0, nullptr, nullptr);
        return true;
    }
    case ePropertyBool:
    case ePropertyAction:
    {
        ValueBuffer v{};
        // Compared with zero rather than narrowed, so 256 sets true although its low byte is 0.
        v.b = value != 0;
        SetData(&v, 0, nullptr, nullptr);
        return true;
    }
    default:
        return false;
    }
}

double YProperty::AsDouble()
{
    ValueBuffer v{};
    switch (mInfo->mType)
    {
    case ePropertyInt:
    case ePropertyEnum:
    case ePropertyBool:
    case ePropertyAction:
        // Reuses the integer path, so an enumeration value of 3 gives 3.0 and a true boolean gives
        // 1.0.
        return AsInteger();
    case ePropertyFloat:
        GetData(&v, 0, nullptr, nullptr);
        return v.f;
    case ePropertyDouble:
        GetData(&v, 0, nullptr, nullptr);
        return v.d;
    default:
        return 0.0;
    }
}

bool YProperty::SetDouble(double value)
{
    switch (mInfo->mType)
    {
    case ePropertyInt:
    case ePropertyEnum:
    case ePropertyBool:
    case ePropertyAction:
        // Truncation comes before the boolean test: 0.5 becomes 0 and sets false, while -1.5
        // becomes -1 and sets true.
        return SetInteger(TruncateToInt(value));
    case ePropertyFloat:
    {
        ValueBuffer v{};
        v.f = static_cast<float>(value);
        SetData(&v, 0, nullptr, nullptr);
        return true;
    }
    case ePropertyDouble:
    {
        ValueBuffer v{};
        v.d = value;
        SetData(&v, 0, nullptr, nullptr);
        return true;
    }
    default:
        return false;
    }
}

// The owner must be reached before YPlug::Destruct runs. The present position is looked up, since
// the list may have shifted since the property was added.
void YProperty::Destruct()
{
    if (mListHint >= 0)
        if (YObject* owner = GetOwnerObject()) owner->PropertyIndexRemoveFromList(owner->ListedAt(this));
    YPlug::Destruct();
}

// Asks first, then renames, then reports. The first notification can refuse, in which case neither
// the description nor the owner's index has been touched.
bool YProperty::SetPropertyName(const char* name, bool validate)
{
    // A listener may destroy the property or its owner: the rename then stops after the first
    // notification.
    YPlugHold hold(this);
    // A copy, because the caller may pass the property's current name, which SetAllocatedName
    // frees. It also keeps the text alive for both notifications.
    YString text(name);
    if (validate) ValidatePropertyName(text);
    // Taken after the validation, which may replace the text and with it the buffer.
    char* newName = const_cast<char*>(text.ToChars());
    if (!PlugStateNotify(nullptr, yNameChanging, this, newName, mInfo->mName, 0) || IsDestroyPending())
        return false;
    NameChanging();
    // Double quotes are dropped on storing. Without validation the listeners therefore see a"b as
    // the new name while ab is what gets stored.
    OwnInfo().SetAllocatedName(newName);
    NameChanged();
    PlugStateNotify(nullptr, yNameChanged, this, newName, mInfo->mName, 0);
    return true;
}

// Must run before mInfo or its name changes, so that the owner can still read the old name. An
// unlisted property has nobody to tell.
void YProperty::NameChanging()
{
    if (mListHint >= 0)
        if (YObject* owner = GetOwnerObject()) owner->PropertyRenaming(this);
}

void YProperty::NameChanged()
{
    if (mListHint >= 0)
        if (YObject* owner = GetOwnerObject()) owner->PropertyRenamed(this);
}

// Writes nothing, so whatever the caller put in the buffer stands as the value.
void YProperty::GetData(void*, int, YEvaluateInfo*, YWorldState*) {}

void YProperty::SetData(void*, int, YEvaluateInfo*, YWorldState*) {}

// No conversion takes place: the types must be equal, and an int is not copied into a double. The
// value is read through the source's getter and written with this property's usual announcements.
bool YProperty::CopyPropertyValueFrom(YProperty* source)
{
    if (!source || source == this || source->GetPropertyType() != GetPropertyType()) return false;
    // A YString has to be constructed and destroyed, so it cannot travel in the raw ValueBuffer
    // like the other types. For a charptr only the pointer moves, and both properties then refer
    // to the same text.
    if (GetPropertyType() == ePropertyString)
    {
        YString value;
        source->GetData(&value, 0, nullptr, nullptr);
        SetData(&value, 0, nullptr, nullptr);
    }
    else
    {
        ValueBuffer value{};
        source->GetData(&value, 0, nullptr, nullptr);
        SetData(&value, 0, nullptr, nullptr);
    }
    return false;
}

bool YProperty::CopyAnimationFrom(YProperty* source)
{
    return CopyPropertyValueFrom(source);
}

// An owned name is freed first: kept with the owned flag, the caller's text would later be freed.
void YProperty::SetBorrowedName(const char* name)
{
    NameChanging();
    // Taken once for all three writes: OwnInfo may replace mInfo, and the reference must be to the
    // resulting private description.
    YPropertyInfo& info = OwnInfo();
    if (info.mFlags & YPropertyInfo::eAllocatedName) std::free(info.mName);
    info.mFlags &= ~uint32_t(YPropertyInfo::eAllocatedName);
    info.mName = const_cast<char*>(name ? name : gEmptyName);
    NameChanged();
}

void YProperty::SetPropertyInfo(const char* name, YObject* owner, YPropertyGetFunc getter,
                                YPropertySetFunc setter)
{
    // The owner is connected before the name is set, so the accessors stored below already have
    // the plug they are called on.
    if (owner) owner->ConnectOwnedPlug(this);
    SetBorrowedName(name);
    OwnInfo().mGetter = getter;
    OwnInfo().mSetter = setter;
    // A setter given here is not known to only store.
    OwnInfo().mSetterStoresOnlyFor = nullptr;
}

void YProperty::SetPropertyInfo(const char* name, yPropertyType type)
{
    SetBorrowedName(name);
    OwnInfo().mType = type;
}

const char* YProperty::GetPropertyTypeName() const
{
    // Read as a plain int and checked on both sides, so a value outside the enum gives "unknown"
    // instead of a read past the table.
    int type = mInfo->mType;
    return type >= 0 && type < kPropertyTypeCount ? kPropertyTypeNames[type] : kPropertyTypeNames[0];
}

// The type named "unknown" and a name that matches nothing give the same answer, so a caller
// cannot tell them apart by the result.
yPropertyType YProperty::GetPropertyTypeFromTypeName(const char* name)
{
    if (!name) return ePropertyUnknown;
    // The names by first letter, each chain in type order: at most three compares a lookup.
    struct ByFirstLetter
    {
        int first[256];
        int next[kPropertyTypeCount];
    };
    // Built on the first call; the language makes the initialisation of a local static safe
    // between threads.
    static const ByFirstLetter table = []
    {
        ByFirstLetter made{};
        // -1 ends a chain, since 0 is itself a valid type.
        std::fill(std::begin(made.first), std::end(made.first), -1);
        // Each type is put at the head of its chain, so going downwards leaves the chains in
        // rising order. For the letter e, 10 (event) goes in first and 6 (enum) is then put before
        // it.
        for (int type = kPropertyTypeCount - 1; type >= 0; type--)
        {
            // A plain char may be signed, and a byte above 127 would then give a negative index;
            // the lookup below converts in the same way.
            const auto letter = static_cast<unsigned char>(kPropertyTypeNames[type][0]);
            made.next[type] = made.first[letter];
            made.first[letter] = type;
        }
        return made;
    }();
    for (int type = table.first[static_cast<unsigned char>(name[0])]; type >= 0; type = table.next[type])
        if (std::strcmp(kPropertyTypeNames[type], name) == 0) return static_cast<yPropertyType>(type);
    return ePropertyUnknown;
}

// An explicitly stored data type wins. Types such as int, bool, float and enum have no implied one
// here, so callers must expect null for them.
YDataType* YProperty::GetPropertyDataType() const
{
    if (mInfo->mDataType) return mInfo->mDataType;
    switch (mInfo->mType)
    {
    case ePropertyDouble:
        return YDataTypeNumber::DataType;
    case ePropertyTime:
        return YDataTypeTime::DataType;
    case ePropertyVector4D:
        return YDataTypeVector4::DataType;
    case ePropertyVector3D:
        return YDataTypeVector::DataType;
    case ePropertyColorRGB:
        return YDataTypeColor::DataType;
    case ePropertyColorRGBA:
        return YDataTypeColorAndAlpha::DataType;
    default:
        return nullptr;
    }
}

// Null both without an owner and when the owner plug does not answer as a YObject, so callers test
// the result before using it.
YObject* YProperty::GetOwnerObject() const
{
    YPlug* owner = GetOwnerPlug();
    return owner ? static_cast<YObject*>(owner->IQuery(IID_YObject, 0)) : nullptr;
}

bool YProperty::DataChangeUnheard() const
{
    const YPlug* plug = this;
    for (;;)
    {
        const yDataNotifyKind kind = plug->GetDataNotifyKind();
        // A class with its own handling of data notifications could do anything with one, so the
        // change counts as heard.
        if (kind == yDataNotifyKind::Own) return false;
        // This kind is also what makes the cast below valid: it is reported by plugs that handle
        // the notification as YObject does.
        if (kind == yDataNotifyKind::Object)
        {
            // Most objects have no entity: the handle tells without a call.
            const auto* object = static_cast<const YObject*>(plug);
            if (object->m_entity.GetPlug() && object->EntityLink()) return false;
        }
        YPlug* owner = plug->RoutingOwner();
        // The walk ends at the plug without a routing owner, and its handler list decides.
        if (!owner) return !plug->GetNotifyHandlers();
        plug = owner;
    }
}

void YProperty::ModifyPropertyFlag(uint32_t bits, bool on)
{
    if (on)
        mPropertyFlags |= bits;
    else
        mPropertyFlags &= ~bits;
}

bool YProperty::SendLimitsChanged()
{
    PlugStateNotify(nullptr, yPropertyLimitsChanged, this, nullptr, nullptr, 0);
    return true;
}

bool YProperty::SetPropertyMin(double min)
{
    // An unchanged limit is not announced, nor does it cost a property its shared description.
    if (min == mInfo->mMin) return true;
    OwnInfo().mMin = min;
    return SendLimitsChanged();
}

bool YProperty::SetPropertyMax(double max)
{
    if (max == mInfo->mMax) return true;
    OwnInfo().mMax = max;
    return SendLimitsChanged();
}

// Stores both limits before the single notification, so listeners never see a new minimum beside
// an old maximum. Two separate setter calls would announce twice.
bool YProperty::SetPropertyMinMax(double min, double max)
{
    if (min == mInfo->mMin && max == mInfo->mMax) return true;
    OwnInfo().mMin = min;
    OwnInfo().mMax = max;
    return SendLimitsChanged();
}

YString YProperty::AsString()
{
    std::string text;
    switch (mInfo->mType)
    {
    case ePropertyInt:
        detail::AppendInt(text, AsInteger());
        break;
    case ePropertyBool:
    case ePropertyAction:
        return YString(AsInteger() ? "True" : "False");
    case ePropertyFloat:
    case ePropertyDouble:
        detail::AppendFixed(text, AsDouble(), 6);
        break;
    case ePropertyCharPtr:
    {
        ValueBuffer v{};
        GetData(&v, 0, nullptr, nullptr);
        // A null pointer becomes the invalid string, which keeps it distinct from an empty text.
        return v.text ? YString(v.text) : InvalidString();
    }
    case ePropertyEnum:
    {
        const char* name = GetValueAsString(AsInteger());
        return name ? YString(name) : InvalidString();
    }
    case ePropertyTime:
    {
        YTime time;
        GetData(&time, 0, nullptr, nullptr);
        char buffer[64] = {};
        time.GetTimeString(buffer, 5, YTime::eModeGlobal, YTime::eProtocolGlobal);
        return YString(buffer);
    }
    case ePropertyString:
    {
        YString value;
        GetData(&value, 0, nullptr, nullptr);
        return value;
    }
    case ePropertyObject:
    {
        ValueBuffer v{};
        GetData(&v, 0, nullptr, nullptr);
        YObject* object = static_cast<YObject*>(v.pointer);
        if (object) return object->GetObjectFullName();
        // A null object still needs a text, and the placeholder tells a list property from a
        // single one.
        return YString(IsPropertyObjectList() ? "ObjectList!" : "Object!");
    }
    case ePropertyVector4D:
    case ePropertyColorRGB:
    case ePropertyColorRGBA:
    case ePropertyVector3D:
    {
        // A colour without alpha fills three of the four and shows the preset 1 as its fourth.
        ValueBuffer v{};
        v.d4[3] = 1.0;
        GetData(&v, 0, nullptr, nullptr);
        // The plain vector shows three components and the other three types show four. A colour of
        // 1, 0, 0 without alpha leaves the preset in place and so shows a fourth component of 1.
        const int count = mInfo->mType == ePropertyVector3D ? 3 : 4;
        text += '{';
        for (int i = 0; i < count; i++)
        {
            if (i > 0) text += ',';
            detail::AppendFixed(text, v.d4[i], 6);
        }
        text += '}';
        break;
    }
    default:
        return YString("?");
    }
    return YString(text.c_str(), unsigned(text.size()));
}

bool YProperty::SetString(const char* text)
{
    if (mInfo->mType == ePropertyCharPtr)
    {
        char* pointer = const_cast<char*>(text);
        // SetData expects the address of the value, and here the value is itself a pointer, so the
        // address of a local char* is passed.
        SetData(&pointer, 0, nullptr, nullptr);
        return true;
    }
    if (mInfo->mType == ePropertyString)
    {
        YString value(text);
        SetData(&value, 0, nullptr, nullptr);
        return true;
    }
    return false;
}

const char* YProperty::GetValueAsString(int value)
{
    // A user property skips the owner's function even when the flag is set, and looks in its text
    // list.
    if (!IsUserProperty() && GetFlag(YPropertyInfo::eAsStringFunc))
    {
        YPlug* owner = GetOwnerPlug();
        // The function is called on the owner plug, so without an owner there is no name to give.
        return owner && mInfo->mAsStringFunc ? (owner->*mInfo->mAsStringFunc)(value) : nullptr;
    }
    YStringList* list = mInfo->mEnumStringList;
    // The value is the index into the list: with three texts, 0 to 2 have a name, while -1 and 3
    // give null.
    if (list && value >= 0 && value < list->GetCount()) return list->GetStringAt(value);
    return nullptr;
}

// An existing list is returned as it is, and may be one that other descriptions point to as well.
// With create false, a null answer just means that there is none yet.
YStringList* YProperty::GetEnumStringList(bool create)
{
    if (GetFlag(YPropertyInfo::eAsStringFunc)) return nullptr;
    if (!mInfo->mEnumStringList && create)
    {
        // The private description comes first. Hanging the new list on a shared one would give it
        // to every property of the class.
        YPropertyInfo& info = OwnInfo();
        info.mEnumStringList = new (std::nothrow) YStringList;
        // When the allocation fails the mark stays false and null is returned, so the caller has
        // to test even with create set.
        info.mOwnsEnumStringList = info.mEnumStringList != nullptr;
    }
    return mInfo->mEnumStringList;
}

void YProperty::NotifyEnumStringListChanged()
{
    SendLimitsChanged();
}

int YProperty::ReferenceClassId()
{
    return ClassId != 0 && ClassId != YPlug::ClassId ? ClassId : kClassIdAny;
}

// Follows one step, to the first source of the reference. If that source is a reference too, it is
// returned as such.
YProperty* YProperty::GetRefProperty()
{
    if (!IsReferenceProperty()) return this;
    const int classId = ReferenceClassId();
    if (GetSrcCount(classId) == 0) return nullptr;
    return static_cast<YProperty*>(GetSrc(classId, 0));
}

int YProperty::GetReferencePropertyCount()
{
    // Without destinations there is nothing to count, and no typed list need be made for it.
    if (IsSubPlug() || GetDstCount() == 0) return 0;
    return GetDstCount(ReferenceClassId());
}

YProperty* YProperty::GetReferenceProperty(int index)
{
    // The count is taken again on each call, so an index stays good only while the connections do
    // not change.
    if (index < 0 || index >= GetReferencePropertyCount()) return nullptr;
    return static_cast<YProperty*>(GetDst(ReferenceClassId(), index));
}

void YProperty::ValidatePropertyName(YString& name)
{
    YObject* owner = GetOwnerObject();
    // The work area grows with the name, so any length is safe.
    // Compared as it will be stored, without double quotes.
    std::string text;
    // The same filter as when storing. Otherwise a"b and ab would look different here and clash
    // once stored.
    for (unsigned i = 0; i < name.GetLen(); i++)
        if (YPropertyInfo::PropertyNameCharIsValid(name.ToChars()[i])) text += name.ToChars()[i];
    size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    // A name made of blanks or quotes alone still has to become something, and the numbering below
    // can continue from 1.
    if (text.empty()) text = "1";
    // Written back already here, because a property without an owner leaves with just the cleaned
    // text.
    name = text.c_str();

    // Trailing digits are replaced by their value plus one; without any, a number goes after a blank.
    size_t digitsAt = text.size();
    while (digitsAt > 0 && text[digitsAt - 1] >= '0' && text[digitsAt - 1] <= '9')
        digitsAt--;
    std::string next;
    if (digitsAt < text.size())
    {
        // For "Cube 09" the digits 09 lose their zero and go up to 10, and the stem "Cube " keeps
        // its blank. The digits stay text, so a number of any length cannot overflow.
        next = text.substr(digitsAt);
        // With zeros only, the search finds nothing and min cuts the huge result down to the size.
        // All is erased, and 00 continues as 0, then 1.
        next.erase(0, std::min(next.find_first_not_of('0'), next.size()));
        if (next.empty()) next = "0";
        IncrementDecimal(next);
        text.erase(digitsAt);
    }
    else
    {
        text += ' ';
        next = "1";
    }
    if (!owner) return;

    // A pass over the other properties that restarts at each clash amounts to trying numbers until
    // the candidate is not among their names.
    std::string candidate(name.ToChars(), name.GetLen());
    // The cleaned name is tried first, so a name without a clash keeps its digits and leading
    // zeros. With "Cube" and "Cube 1" taken, "Cube" fails, "Cube 1" fails and "Cube 2" is kept.
    // The number rises each time, so the loop ends once it passes the names in use.
    while (owner->HasOtherPropertyNamed(candidate.c_str(), this))
    {
        candidate = text + next;
        IncrementDecimal(next);
    }
    name = candidate.c_str();
}

// ---------------------------------------------------------------------------------------------
// YPropertyEvent

YPropertyEvent::YPropertyEvent() : mRegister(nullptr), mEventId(0), mRegistrationValue(0) {}

YPropertyEvent::~YPropertyEvent() = default;

// The source is kept as a bare pointer and not owned, so it must outlive its use here. With a null
// source, or before Init, Add and Remove do nothing.
void YPropertyEvent::Init(IRegister* source, int eventId, int registrationValue)
{
    mRegister = source;
    mEventId = eventId;
    mRegistrationValue = registrationValue;
}

void YPropertyEvent::Add(ICallback* callback, YCallbackFnc function)
{
    if (mRegister) mRegister->Register(mEventId, callback, function, mRegistrationValue);
}

void YPropertyEvent::Remove(ICallback* callback, YCallbackFnc function)
{
    // The registration value is not part of the removal: the event id, callback and function
    // identify the entry, so Init must not change the id between Add and Remove.
    if (mRegister) mRegister->Unregister(mEventId, callback, function);
}

// ---------------------------------------------------------------------------------------------
// Free functions

yPropertyType DataTypeToPropertyType(YDataType* dataType)
{
    if (!dataType) return ePropertyUnknown;
    // Types with a property type of their own are matched exactly first. Those left are sorted by
    // their base data type, so several data types can share one property type.
    if (dataType == YDataTypeAction::DataType) return ePropertyAction;
    if (dataType == YDataTypeBool::DataType) return ePropertyBool;
    if (dataType == YDataTypeInteger::DataType) return ePropertyInt;
    if (dataType == YDataTypeColor::DataType) return ePropertyColorRGB;
    if (dataType == YDataTypeColorAndAlpha::DataType) return ePropertyColorRGBA;
    if (dataType == YDataTypeEnum::DataType) return ePropertyEnum;
    YDataType* base = dataType->GetBaseDataType();
    if (base == YDataTypeTime::DataType) return ePropertyTime;
    if (base == YDataTypeNumber::DataType) return ePropertyDouble;
    if (base == YDataTypeVector::DataType) return ePropertyVector3D;
    if (base == YDataTypeVector4::DataType) return ePropertyVector4D;
    return ePropertyUnknown;
}

// ---------------------------------------------------------------------------------------------
// YPropertyTemplate

template <class T>
YPropertyTemplate<T>::YPropertyTemplate(YObject* owner, const char* name, YDataType* dataType, bool user,
                                        YProperty* referenced, uint32_t propertyFlags)
    : mValue()
{
    // A property cannot go before it is built: a Destroy from the notifications below only marks it.
    PostponedDestroyBegin();
    // Taken before the first notification, since a listener may destroy the owner; the bare
    // pointer could not tell that afterwards.
    const HdlYPlug ownerHandle(owner);
    mPropertyFlags = propertyFlags;
    // Only borrows the caller's text for the moment; SetPropertyName then replaces it with an
    // owned copy. The property is not listed yet, so neither step reaches the owner's name index.
    SetPropertyInfo(name, owner, nullptr, nullptr);
    SetPropertyName(name, false);
    // A name that found no memory for its copy would stay borrowed from the caller's text, read
    // after it is gone: the property is not made.
    YRequireGrowth(GetPropertyInfo()->mFlags & YPropertyInfo::eAllocatedName);
    // The null pointer is not read: its type alone selects the overload, so a double holder
    // becomes ePropertyDouble.
    SetPropertyType(YPropertyGetType(static_cast<T*>(nullptr)));
    OwnInfo().ModifyFlag(YPropertyInfo::eUser, user);
    OwnInfo().ModifyFlag(YPropertyInfo::eDynamic, true);
    SetPropertyDataType(dataType);
    // A reference property follows the property it refers to as its source.
    if (referenced) ConnectSrc(referenced, 0);
    // The owner may have gone meanwhile.
    if (YObject* alive = YObjectFromPlug(ownerHandle.GetPlug())) alive->PropertyAddToList(this);
    // Lowered without acting on a pending Destroy: the next hold on the property completes it.
    SetPostponedDestroyCount(GetPostponedDestroyCount() - 1);
}

// Made on first use and kept to the end: a property may go after everything else, from any thread.
template <class T> YSlabPool& YPropertyTemplate<T>::Pool()
{
    static YSlabPool* const pool = new YSlabPool(sizeof(YPropertyTemplate), alignof(YPropertyTemplate), true);
    return *pool;
}

// The header declares these instantiations extern, so they have to exist here. A further value
// type needs a line in both places and an overload of YPropertyGetType.
template class YPropertyTemplate<double>;
template class YPropertyTemplate<float>;
template class YPropertyTemplate<bool>;
template class YPropertyTemplate<int>;
template class YPropertyTemplate<char*>;
template class YPropertyTemplate<YTime>;
template class YPropertyTemplate<YObject*>;
template class YPropertyTemplate<YgeTVector>;
template class YPropertyTemplate<YgeRGBAVector>;
template class YPropertyTemplate<YgeRGBVector>;
template class YPropertyTemplate<YProperty*>;
template class YPropertyTemplate<YString>;

} // namespace ryxsdk_600

// Data types and their registry.
#include "objectmodel/ydatatypes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/ycharptrseta.h"
#include "foundation/yconfigfile.h"
#include "foundation/ytime.h"
#include "objectmodel/ynumbertext.h"

namespace ryxsdk_600
{

// Describes the kinds of value a property can hold: each type object knows its value's size and
// member count, and can zero, parse, print and compare a value in raw memory. Five behaviour
// classes do that work, and the named types reuse them under their own names. Constructing a type
// enters it in one shared set and destroying it takes it out, both under a lock. Lookups by name
// go first to a cache owned by the calling thread and reach the set only on a miss. A generation
// counter, moved on by each change to the set, makes every thread drop outdated answers.
YCharPtrSet* YDataType::smDataTypeSet = nullptr;

namespace
{

// The is_transparent tag, with the transparent equal_to, lets the cache be searched with a
// string_view, so a hit builds no temporary std::string.
struct NameHash
{
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The answers YDataTypeGet found, by the exact text asked for. Lookups come from every thread at
// once, so each thread keeps its own answers, without a lock; they are emptied whenever a type is
// registered or unregistered (the generation moves on), so they never answer with a type the set
// no longer holds. The set itself, which sorts itself at a lookup, is searched and changed under
// TypeSetLock: once per name and thread.
using NameCache = std::unordered_map<std::string, YDataType*, NameHash, std::equal_to<>>;
// Names a file can vary without end: past this many the cache starts again.
constexpr std::size_t kNameCacheLimit = 256;
// Only compared for equality with the number a thread's cache was filled under; the value itself
// has no meaning.
std::atomic<uint64_t> gNameGeneration{0};

std::mutex& TypeSetLock()
{
    // Never destroyed, and made at first use: types register and unregister during static
    // initialisation and exit.
    static auto* const lock = new std::mutex;
    return *lock;
}

// The names are valid only for the generation stored beside them, so the two must change together.
struct ThreadNames
{
    NameCache names;
    uint64_t generation = 0;
};
// Plain pointers, so that a lookup from a static destructor after the thread's own storage went
// finds no cache rather than a destroyed one.
thread_local ThreadNames* tNames = nullptr;
thread_local bool tNamesGone = false;
// The destructor runs at thread exit only in threads that have used the keeper, which is what the
// write to armed is for; nothing reads the flag. Setting tNamesGone stops a later lookup in the
// same thread from making a new cache that nobody would free.
struct ThreadNamesKeeper
{
    bool armed = false;
    ~ThreadNamesKeeper()
    {
        delete tNames;
        tNames = nullptr;
        tNamesGone = true;
    }
};
thread_local ThreadNamesKeeper tNamesKeeper;

// The calling thread's answers, up to date; null when there is no room for them, or at its exit.
NameCache* ThreadNameCache()
{
    if (tNamesGone) return nullptr;
    if (!tNames)
    {
        tNamesKeeper.armed = true; // frees them when the thread ends
        tNames = new (std::nothrow) ThreadNames;
        if (!tNames) return nullptr;
    }
    // Pairs with the increment in ForgetNames. A new cache starts at generation 0 and so is
    // usually "cleared" once while still empty, which does no harm.
    const uint64_t generation = gNameGeneration.load(std::memory_order_acquire);
    if (tNames->generation != generation)
    {
        tNames->names.clear();
        tNames->generation = generation;
    }
    return &tNames->names;
}

// The constructor and destructor call this while holding TypeSetLock, before they touch the set. A
// thread that already sees the new generation finds its cache emptied, goes to the set and waits
// at the lock until the change is complete, so it cannot keep an answer from before the change.
void ForgetNames()
{
    gNameGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// A larger setting is taken as this many: beyond it a double has no further digits to show.
constexpr int kMaxDecimals = 100;

// Read once from the configuration; any thread may be the first to ask.
std::atomic<int> gDecimals{-1};

// Reads an integer as atoi does (blanks, a sign, digits), saturating instead of overflowing.
int ParseDecimals(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    // The loop stops as soon as the value passes the limit, so it never exceeds 1009 and cannot
    // overflow. "250" goes 2, 25, 250 and is then cut to 100; "100" is taken as it is.
    while (*p >= '0' && *p <= '9' && value <= kMaxDecimals)
        value = value * 10 + (*p++ - '0');
    // Any negative setting counts as no decimals, which also keeps -1 free as the "not read yet"
    // mark in gDecimals.
    if (negative) return 0;
    return value > kMaxDecimals ? kMaxDecimals : int(value);
}

// Relaxed order is enough because the number is all that is shared. Two threads that ask first at
// the same moment may both read the configuration, and each stores what it read. Once stored, the
// setting stays for the rest of the run.
int Decimals()
{
    int decimals = gDecimals.load(std::memory_order_relaxed);
    if (decimals < 0)
    {
        decimals = detail::ReadNumericFieldDecimals();
        gDecimals.store(decimals, std::memory_order_relaxed);
    }
    return decimals;
}

// Copies as strncpy to bufferLength - 1 (padding with NULs) and terminates at bufferLength - 1.
bool CopyOut(const std::string& text, char* buffer, int bufferLength)
{
    if (!buffer || bufferLength < 1) return false;
    // One byte is set aside for the terminator. With a buffer of 8 and "2.50", room is 7 and n is
    // 4, so the memset clears the last 4 bytes. Text that is too long is cut and the answer is
    // still true, so callers cannot tell from it that characters were lost.
    size_t room = size_t(bufferLength) - 1;
    size_t n = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, room - n + 1);
    return true;
}

// Joins the members with commas into one string and cuts it to the buffer at the end. With braces
// the layout is the one SetReals reads, but digits beyond the configured decimals are lost, so
// writing and reading back can change a value.
bool GetReals(const double* members, int count, bool braces, char* buffer, int bufferLength)
{
    if (!members || !buffer || bufferLength < 1) return false;
    const int decimals = Decimals();
    std::string text;
    if (braces) text += '{';
    for (int i = 0; i < count; i++)
    {
        if (i > 0) text += ',';
        detail::AppendFixed(text, members[i], decimals);
    }
    if (braces) text += '}';
    return CopyOut(text, buffer, bufferLength);
}

// "{m0,m1,...}": each member is stored as soon as it is read, so a failure leaves the members read
// before it, and the failing one, changed.
bool SetReals(const char* text, double* members, int count)
{
    if (!text || !members || text[0] != '{') return false;
    // Points at the separator before the next member: first the opening brace, then each comma.
    // That is why every number starts one character further on.
    const char* position = text;
    for (int i = 0; i < count; i++)
    {
        const char* start = position + 1;
        const char* end = start;
        members[i] = detail::TextToDouble(start, &end);
        if (end == start) return false;
        // Every member but the last must be followed by a comma. For three members, "{1,2}" fails
        // at the second, where a brace stands instead, with the first two already stored.
        if (*end != ',' && i != count - 1) return false;
        position = end;
    }
    // The last member's end is checked here rather than in the loop. Text after the closing brace
    // is not looked at, so "{1,2,3}abc" is accepted for three members.
    return *position == '}';
}

// Zero bytes are 0.0 for each double, so one fill serves values of every member count.
bool Zero(void* value, int size)
{
    if (!value) return false;
    std::memset(value, 0, size_t(size));
    return true;
}

// Any index outside the list, negative ones included, answers "?" rather than null.
const char* MemberName(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : "?";
}

} // namespace

namespace detail
{

int ReadNumericFieldDecimals()
{
    YConfigFile config("@Application.txt", false);
    // A missing entry gives 2 decimals through the default, while an entry with no digits in it
    // parses as 0. The result is always between 0 and 100.
    return ParseDecimals(config.Get("NumericField", "Decimal", "2"));
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// YDataType

YDataType::YDataType(const char* name) : mSize(0), mMemberCount(0), mName(name), mBaseDataType(this)
{
    const std::lock_guard<std::mutex> lock(TypeSetLock());
    ForgetNames();
    // The set is made by whichever type is constructed first, so types defined in different source
    // files may come up in any order.
    if (!smDataTypeSet) smDataTypeSet = new YCharPtrSet(20);
    // A second type under a name already taken is added beside the first.
    smDataTypeSet->Add(name, reinterpret_cast<uintptr_t>(this));
}

YDataType::~YDataType()
{
    const std::lock_guard<std::mutex> lock(TypeSetLock());
    ForgetNames();
    if (!smDataTypeSet) return;
    // Removes this type's own record, not another one registered under the same name.
    for (int i = smDataTypeSet->GetCount() - 1; i >= 0; i--)
    {
        if (smDataTypeSet->GetFromIndex(i) == reinterpret_cast<uintptr_t>(this))
        {
            smDataTypeSet->RemoveFromIndex(i);
            break;
        }
    }
    // The last type to go takes the set with it. A type constructed later finds the null pointer
    // and starts a new set.
    if (smDataTypeSet->GetCount() == 0)
    {
        delete smDataTypeSet;
        smDataTypeSet = nullptr;
    }
}

// The base answers for Init, Set and Get report failure and touch nothing; the behaviour classes
// override them.
bool YDataType::Init(void*)
{
    return false;
}

bool YDataType::Set(const char*, void*)
{
    return false;
}

bool YDataType::Get(char*, int, const void*)
{
    return false;
}

const char* YDataType::GetMemberName(int)
{
    return nullptr;
}

// Only the time type is made of times; every other type, whatever its member count, is treated as
// made of doubles.
YDataType* YDataType::GetMemberDataType() const
{
    return this == YDataTypeTime::DataType ? YDataTypeTime::DataType : YDataTypeNumber::DataType;
}

// Decided by the identity of the instance, not by its class or base type: another type built on
// "Integer" would answer false, and a new whole-number type has to be added to this list.
bool YDataType::IsOrdinal() const
{
    return this == YDataTypeBool::DataType || this == YDataTypeAction::DataType ||
           this == YDataTypeInteger::DataType || this == YDataTypeEnum::DataType ||
           this == YDataTypeCameraIndex::DataType || this == YDataTypeVisibility::DataType;
}

bool YDataType::IsEqual(const void* a, const void* b, double tolerance) const
{
    // Two nulls are equal; one null and one value are not.
    if (!a || !b) return a == b;
    // Times and types without members are compared byte by byte over mSize, and the tolerance
    // plays no part.
    if (GetMemberDataType() != YDataTypeNumber::DataType || mMemberCount == 0)
        return std::memcmp(a, b, size_t(mSize)) == 0;
    const double* x = static_cast<const double*>(a);
    const double* y = static_cast<const double*>(b);
    for (int i = 0; i < mMemberCount; i++)
    {
        double difference = x[i] - y[i];
        if (difference < 0) difference = -difference;
        // Each member is checked on its own and the limit is inclusive. With a tolerance of 1,
        // (0,0,0) equals (1,1,1), although the points lie about 1.73 apart.
        if (difference > tolerance) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Behaviour classes

YDataTypeNumber::YDataTypeNumber(const char* name) : YDataType(name)
{
    // The base constructor has left both counts at zero; each behaviour class fills in its own
    // here, and the named types inherit them.
    mSize = 8;
    mMemberCount = 1;
}

bool YDataTypeNumber::Init(void* value)
{
    return Zero(value, mSize);
}

bool YDataTypeNumber::Set(const char* text, void* value)
{
    if (!text || !value) return false;
    // Text that is no number reads as 0.
    *static_cast<double*>(value) = detail::TextToDouble(text, nullptr);
    return true;
}

bool YDataTypeNumber::Get(char* buffer, int bufferLength, const void* value)
{
    // One value and no braces, so the text can be read back by Set, which expects a bare number.
    return GetReals(static_cast<const double*>(value), 1, false, buffer, bufferLength);
}

// Null means that the type has no member names at all, unlike the "?" given for an index outside a
// list of names.
const char* YDataTypeNumber::GetMemberName(int)
{
    return nullptr;
}

YDataTypeTime::YDataTypeTime(const char* name) : YDataType(name)
{
    mSize = 8;
    // Zero members, although the value takes 8 bytes: this sends IsEqual to the byte comparison
    // instead of reading the time as a double.
    mMemberCount = 0;
}

bool YDataTypeTime::Init(void* value)
{
    return Zero(value, mSize);
}

bool YDataTypeTime::Set(const char* text, void* value)
{
    if (!text || !value) return false;
    // Refused text leaves the value unchanged and still answers true.
    static_cast<YTime*>(value)->SetTimeString(text, YTime::eModeGlobal, YTime::eProtocolGlobal);
    return true;
}

bool YDataTypeTime::Get(char* buffer, int bufferLength, const void* value)
{
    if (!value || !buffer || bufferLength < 1) return false;
    // Formatted into a zeroed local buffer first, so that CopyOut can apply the same cutting and
    // padding as for the other types.
    char text[64] = {};
    static_cast<const YTime*>(value)->GetTimeString(text, 5, YTime::eModeGlobal, YTime::eProtocolGlobal);
    return CopyOut(text, buffer, bufferLength);
}

const char* YDataTypeTime::GetMemberName(int)
{
    return "?";
}

YDataTypeVector::YDataTypeVector(const char* name) : YDataType(name)
{
    // Three doubles of 8 bytes each. SetReals and GetReals rely on the members lying one after
    // another, so the size, the member count and the counts passed below have to agree.
    mSize = 24;
    mMemberCount = 3;
}

bool YDataTypeVector::Init(void* value)
{
    return Zero(value, mSize);
}

bool YDataTypeVector::Set(const char* text, void* value)
{
    return SetReals(text, static_cast<double*>(value), 3);
}

bool YDataTypeVector::Get(char* buffer, int bufferLength, const void* value)
{
    return GetReals(static_cast<const double*>(value), 3, true, buffer, bufferLength);
}

const char* YDataTypeVector::GetMemberName(int index)
{
    static const char* const kNames[] = {"x", "y", "z"};
    return MemberName(kNames, 3, index);
}

YDataTypeVector4::YDataTypeVector4(const char* name) : YDataType(name)
{
    mSize = 32;
    mMemberCount = 4;
}

bool YDataTypeVector4::Init(void* value)
{
    return Zero(value, mSize);
}

bool YDataTypeVector4::Set(const char* text, void* value)
{
    return SetReals(text, static_cast<double*>(value), 4);
}

bool YDataTypeVector4::Get(char* buffer, int bufferLength, const void* value)
{
    return GetReals(static_cast<const double*>(value), 4, true, buffer, bufferLength);
}

const char* YDataTypeVector4::GetMemberName(int index)
{
    static const char* const kNames[] = {"x", "y", "z", "w"};
    return MemberName(kNames, 4, index);
}

YDataTypeMatrix::YDataTypeMatrix(const char* name) : YDataType(name)
{
    // Sixteen doubles of 8 bytes, read and written as one flat list in memory order, with no
    // grouping into rows.
    mSize = 128;
    mMemberCount = 16;
}

bool YDataTypeMatrix::Init(void* value)
{
    return Zero(value, mSize);
}

bool YDataTypeMatrix::Set(const char* text, void* value)
{
    return SetReals(text, static_cast<double*>(value), 16);
}

bool YDataTypeMatrix::Get(char* buffer, int bufferLength, const void* value)
{
    return GetReals(static_cast<const double*>(value), 16, true, buffer, bufferLength);
}

const char* YDataTypeMatrix::GetMemberName(int)
{
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Named types

#define YDATATYPE_DEFINE(Class, Base, Name)                                                                  \
    Class::Class() : Base(Name)                                                                              \
    {                                                                                                        \
        mBaseDataType = Base::DataType;                                                                      \
    }

// The number of names comes from the list itself, not from mMemberCount, so a short list is
// allowed and the remaining indexes answer "?".
#define YDATATYPE_DEFINE_MEMBERS(Class, Base, Name, ...)                                                     \
    YDATATYPE_DEFINE(Class, Base, Name)                                                                      \
    const char* Class::GetMemberName(int index)                                                              \
    {                                                                                                        \
        static const char* const kNames[] = {__VA_ARGS__};                                                   \
        return MemberName(kNames, int(sizeof kNames / sizeof kNames[0]), index);                             \
    }

// The base constructor does most of the work. YDataTypeReal runs YDataTypeNumber("Real"), which
// registers the name and sets 8 bytes and one member; then mBaseDataType changes from the type
// itself to the plain number type. A new named type needs a definition here, an instance below and
// a DataType pointer to it.
YDATATYPE_DEFINE(YDataTypeReal, YDataTypeNumber, "Real")
YDATATYPE_DEFINE(YDataTypeInteger, YDataTypeNumber, "Integer")
YDATATYPE_DEFINE(YDataTypeAction, YDataTypeNumber, "Action")
YDATATYPE_DEFINE(YDataTypeIntensity, YDataTypeNumber, "Intensity")
YDATATYPE_DEFINE(YDataTypeConeAngle, YDataTypeNumber, "Cone angle")
YDATATYPE_DEFINE(YDataTypeFog, YDataTypeNumber, "Fog")
YDATATYPE_DEFINE(YDataTypeShape, YDataTypeNumber, "Shape")
YDATATYPE_DEFINE(YDataTypeFieldOfView, YDataTypeNumber, "FieldOfView")
YDATATYPE_DEFINE(YDataTypeFieldOfViewX, YDataTypeNumber, "FieldOfViewX")
YDATATYPE_DEFINE(YDataTypeFieldOfViewY, YDataTypeNumber, "FieldOfViewY")
YDATATYPE_DEFINE(YDataTypeOpticalCenterX, YDataTypeNumber, "OpticalCenterX")
YDATATYPE_DEFINE(YDataTypeOpticalCenterY, YDataTypeNumber, "OpticalCenterY")
YDATATYPE_DEFINE(YDataTypeRoll, YDataTypeNumber, "Roll")
YDATATYPE_DEFINE(YDataTypeCameraIndex, YDataTypeNumber, "Camera Index")
YDATATYPE_DEFINE(YDataTypeTimeWarp, YDataTypeNumber, "TimeWarp")
YDATATYPE_DEFINE(YDataTypeVisibility, YDataTypeNumber, "Visibility")
YDATATYPE_DEFINE(YDataTypeBool, YDataTypeNumber, "Bool")
YDATATYPE_DEFINE(YDataTypeEnum, YDataTypeNumber, "Enum")
YDATATYPE_DEFINE_MEMBERS(YDataTypeColor, YDataTypeVector, "Color", "r", "g", "b")
YDATATYPE_DEFINE_MEMBERS(YDataTypeColorAndAlpha, YDataTypeVector4, "ColorAndAlpha", "r", "g", "b", "a")
// Three members but only two names: the third answers "?".
YDATATYPE_DEFINE_MEMBERS(YDataTypeTranslationUV, YDataTypeVector, "Translation UV", "U", "V")
YDATATYPE_DEFINE_MEMBERS(YDataTypeScalingUV, YDataTypeVector, "Scaling UV", "U", "V")
YDATATYPE_DEFINE_MEMBERS(YDataTypeColorHSB, YDataTypeVector, "HSB", "H", "S", "B")
YDATATYPE_DEFINE(YDataTypeTranslation, YDataTypeVector, "Translation")
YDATATYPE_DEFINE(YDataTypeScaling, YDataTypeVector, "Scaling")
YDATATYPE_DEFINE(YDataTypeRotation, YDataTypeVector, "Rotation")
YDATATYPE_DEFINE(YDataTypeLclTranslation, YDataTypeVector, "Lcl Translation")
YDATATYPE_DEFINE(YDataTypeLclScaling, YDataTypeVector, "Lcl Scaling")
YDATATYPE_DEFINE(YDataTypeLclRotation, YDataTypeVector, "Lcl Rotation")
YDATATYPE_DEFINE(YDataTypeMatrixTranslation, YDataTypeMatrix, "Matrix Translation")
YDATATYPE_DEFINE(YDataTypeMatrixScaling, YDataTypeMatrix, "Matrix Scaling")
YDATATYPE_DEFINE(YDataTypeMatrixRotation, YDataTypeMatrix, "Matrix Rotation")
YDATATYPE_DEFINE(YDataTypeMatrixTransformation, YDataTypeMatrix, "Matrix Transformation")
YDATATYPE_DEFINE(YDataTypeOrientation, YDataTypeVector, "Orientation")
YDATATYPE_DEFINE(YDataTypeLookAt, YDataTypeVector, "Look at")
YDATATYPE_DEFINE(YDataTypeQuaternion, YDataTypeVector4, "Quaternion")
YDATATYPE_DEFINE(YDataTypeLclQuaternion, YDataTypeVector4, "Lcl Quaternion")
YDATATYPE_DEFINE(YDataTypeOcclusion, YDataTypeNumber, "Occlusion")
YDATATYPE_DEFINE(YDataTypeWeight, YDataTypeNumber, "Weight")
YDATATYPE_DEFINE(YDataTypeIKReachTranslation, YDataTypeNumber, "IK Reach Translation")
YDATATYPE_DEFINE(YDataTypeIKReachRotation, YDataTypeNumber, "IK Reach Rotation")

// ---------------------------------------------------------------------------------------------
// The 46 instances, constructed at load in this order and destroyed in the reverse. The DataType
// pointers are constant-initialised, so they hold their addresses before any initialiser runs.

namespace
{
// The first five are the behaviour types, and each keeps itself as its base type. They go last at
// exit, so the types built on them are unregistered first.
YDataTypeNumber gNumber;
YDataTypeTime gTime;
YDataTypeVector gVector;
YDataTypeVector4 gVector4;
YDataTypeMatrix gMatrix;
// From here on each instance stores its Base::DataType. Only the address is copied, not anything
// inside the base instance.
YDataTypeReal gReal;
YDataTypeInteger gInteger;
YDataTypeAction gAction;
YDataTypeIntensity gIntensity;
YDataTypeConeAngle gConeAngle;
YDataTypeFog gFog;
YDataTypeShape gShape;
YDataTypeFieldOfView gFieldOfView;
YDataTypeFieldOfViewX gFieldOfViewX;
YDataTypeFieldOfViewY gFieldOfViewY;
YDataTypeOpticalCenterX gOpticalCenterX;
YDataTypeOpticalCenterY gOpticalCenterY;
YDataTypeRoll gRoll;
YDataTypeCameraIndex gCameraIndex;
YDataTypeTimeWarp gTimeWarp;
YDataTypeVisibility gVisibility;
YDataTypeBool gBool;
YDataTypeEnum gEnum;
YDataTypeColor gColor;
YDataTypeColorAndAlpha gColorAndAlpha;
YDataTypeTranslationUV gTranslationUV;
YDataTypeScalingUV gScalingUV;
YDataTypeColorHSB gColorHSB;
YDataTypeTranslation gTranslation;
YDataTypeScaling gScaling;
YDataTypeRotation gRotation;
YDataTypeLclTranslation gLclTranslation;
YDataTypeLclScaling gLclScaling;
YDataTypeLclRotation gLclRotation;
YDataTypeMatrixTranslation gMatrixTranslation;
YDataTypeMatrixScaling gMatrixScaling;
YDataTypeMatrixRotation gMatrixRotation;
YDataTypeMatrixTransformation gMatrixTransformation;
YDataTypeOrientation gOrientation;
YDataTypeLookAt gLookAt;
YDataTypeQuaternion gQuaternion;
YDataTypeLclQuaternion gLclQuaternion;
YDataTypeOcclusion gOcclusion;
YDataTypeWeight gWeight;
YDataTypeIKReachTranslation gIKReachTranslation;
YDataTypeIKReachRotation gIKReachRotation;
} // namespace

// Each pointer must name the instance of its own class. All of them convert to YDataType*, so a
// wrong pairing would compile, and then IsOrdinal, GetMemberDataType and the base types would
// quietly give other answers.
YDataType* const YDataTypeNumber::DataType = &gNumber;
YDataType* const YDataTypeTime::DataType = &gTime;
YDataType* const YDataTypeVector::DataType = &gVector;
YDataType* const YDataTypeVector4::DataType = &gVector4;
YDataType* const YDataTypeMatrix::DataType = &gMatrix;
YDataType* const YDataTypeReal::DataType = &gReal;
YDataType* const YDataTypeInteger::DataType = &gInteger;
YDataType* const YDataTypeAction::DataType = &gAction;
YDataType* const YDataTypeIntensity::DataType = &gIntensity;
YDataType* const YDataTypeConeAngle::DataType = &gConeAngle;
YDataType* const YDataTypeFog::DataType = &gFog;
YDataType* const YDataTypeShape::DataType = &gShape;
YDataType* const YDataTypeFieldOfView::DataType = &gFieldOfView;
YDataType* const YDataTypeFieldOfViewX::DataType = &gFieldOfViewX;
YDataType* const YDataTypeFieldOfViewY::DataType = &gFieldOfViewY;
YDataType* const YDataTypeOpticalCenterX::DataType = &gOpticalCenterX;
YDataType* const YDataTypeOpticalCenterY::DataType = &gOpticalCenterY;
YDataType* const YDataTypeRoll::DataType = &gRoll;
YDataType* const YDataTypeCameraIndex::DataType = &gCameraIndex;
YDataType* const YDataTypeTimeWarp::DataType = &gTimeWarp;
YDataType* const YDataTypeVisibility::DataType = &gVisibility;
YDataType* const YDataTypeBool::DataType = &gBool;
YDataType* const YDataTypeEnum::DataType = &gEnum;
YDataType* const YDataTypeColor::DataType = &gColor;
YDataType* const YDataTypeColorAndAlpha::DataType = &gColorAndAlpha;
YDataType* const YDataTypeTranslationUV::DataType = &gTranslationUV;
YDataType* const YDataTypeScalingUV::DataType = &gScalingUV;
YDataType* const YDataTypeColorHSB::DataType = &gColorHSB;
YDataType* const YDataTypeTranslation::DataType = &gTranslation;
YDataType* const YDataTypeScaling::DataType = &gScaling;
YDataType* const YDataTypeRotation::DataType = &gRotation;
YDataType* const YDataTypeLclTranslation::DataType = &gLclTranslation;
YDataType* const YDataTypeLclScaling::DataType = &gLclScaling;
YDataType* const YDataTypeLclRotation::DataType = &gLclRotation;
YDataType* const YDataTypeMatrixTranslation::DataType = &gMatrixTranslation;
YDataType* const YDataTypeMatrixScaling::DataType = &gMatrixScaling;
YDataType* const YDataTypeMatrixRotation::DataType = &gMatrixRotation;
YDataType* const YDataTypeMatrixTransformation::DataType = &gMatrixTransformation;
YDataType* const YDataTypeOrientation::DataType = &gOrientation;
YDataType* const YDataTypeLookAt::DataType = &gLookAt;
YDataType* const YDataTypeQuaternion::DataType = &gQuaternion;
YDataType* const YDataTypeLclQuaternion::DataType = &gLclQuaternion;
YDataType* const YDataTypeOcclusion::DataType = &gOcclusion;
YDataType* const YDataTypeWeight::DataType = &gWeight;
YDataType* const YDataTypeIKReachTranslation::DataType = &gIKReachTranslation;
YDataType* const YDataTypeIKReachRotation::DataType = &gIKReachRotation;

// ---------------------------------------------------------------------------------------------
// Registry

int YDataTypeGetCount()
{
    // The lock is needed even for a count, because the destructor of the last type deletes the
    // set.
    const std::lock_guard<std::mutex> lock(TypeSetLock());
    return YDataType::smDataTypeSet ? YDataType::smDataTypeSet->GetCount() : 0;
}

// The index follows the set's present order, which registering, unregistering or a sorting lookup
// can change, so it should not be kept as a lasting id for a type.
YDataType* YDataTypeGet(int index)
{
    const std::lock_guard<std::mutex> lock(TypeSetLock());
    if (!YDataType::smDataTypeSet) return nullptr;
    return reinterpret_cast<YDataType*>(YDataType::smDataTypeSet->GetFromIndex(index));
}

YDataType* YDataTypeGet(const char* name)
{
    if (!name) return nullptr;
    // An older name of "Action", matched exactly.
    if (std::strcmp(name, "Trigger") == 0) return YDataTypeAction::DataType;
    const std::string_view text(name);
    NameCache* cache = ThreadNameCache();
    if (cache)
        if (const auto it = cache->find(text); it != cache->end()) return it->second;
    YDataType* type = nullptr;
    {
        // The cache was brought up to date before this lock. If a type is registered or
        // unregistered in between, the answer is filed under the older generation and thrown away
        // at this thread's next lookup.
        const std::lock_guard<std::mutex> lock(TypeSetLock());
        if (YDataType::smDataTypeSet) type = reinterpret_cast<YDataType*>(YDataType::smDataTypeSet->Get(name));
    }
    if (!type || !cache) return type; // unknown names are not kept
    // With 256 names held, the next new one empties the cache and becomes its only entry. Dropping
    // everything keeps the memory bounded without tracking which names are in use.
    if (cache->size() >= kNameCacheLimit) cache->clear();
    // The key is a copy of the text, so the caller's buffer need not outlive the call.
    cache->emplace(text, type);
    return type;
}

void YDataTypeRemoveAll()
{
    ForgetNames();
    // Each destruction unregisters its type (under the lock), so take the first remaining entry
    // until none is left.
    for (;;)
    {
        YDataType* type = nullptr;
        {
            // Held only while the entry is picked. The type's destructor takes the same mutex,
            // which is not recursive, so destroying it inside this block would deadlock.
            const std::lock_guard<std::mutex> lock(TypeSetLock());
            if (!YDataType::smDataTypeSet || YDataType::smDataTypeSet->GetCount() == 0) break;
            type = reinterpret_cast<YDataType*>(YDataType::smDataTypeSet->GetFromIndex(0));
            if (!type)
            {
                // A null entry has no destructor to unregister it; left in place, it would be
                // picked again on each pass and the loop would not end.
                YDataType::smDataTypeSet->RemoveFromIndex(0);
                continue;
            }
        }
        delete type;
    }
    const std::lock_guard<std::mutex> lock(TypeSetLock());
    // Usually the last destructor has already deleted the set. It is still here, empty, when the
    // last entry removed was a null one.
    if (YDataType::smDataTypeSet && YDataType::smDataTypeSet->GetCount() == 0)
    {
        delete YDataType::smDataTypeSet;
        YDataType::smDataTypeSet = nullptr;
    }
}

} // namespace ryxsdk_600

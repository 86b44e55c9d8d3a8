// Data types: the named kinds of value that animatable properties and curve channels carry, with their
// size, members, text forms and comparison; the 46 built-in types and the registry that finds them by
// name. The registered names are stored in files.
#pragma once

#include <cstdint>

namespace ryxsdk_600
{

class YCharPtrSet;

class YDataType
{
public:
    // Registers the type under the name, whose text is kept by pointer, not copied.
    explicit YDataType(const char* name);
    // Unregisters the type; the last one out frees the registry.
    virtual ~YDataType();
    YDataType(const YDataType&) = delete;
    YDataType& operator=(const YDataType&) = delete;

    // Zeroes a value; false on a bare data type.
    virtual bool Init(void* value);
    // Parses the text into the value; false on a bare data type and for text of the wrong form.
    virtual bool Set(const char* text, void* value);
    // Writes the value as text, cut to bufferLength - 1 characters and always terminated.
    virtual bool Get(char* buffer, int bufferLength, const void* value);
    // The name of one member; null when the type names no members.
    virtual const char* GetMemberName(int index);

    int SizeOf() const { return mSize; }
    int GetMemberCount() const { return mMemberCount; }
    const char* GetName() const { return mName; }
    YDataType* GetBaseDataType() const { return mBaseDataType; }
    // The Time type for the Time type itself, the Number type for every other.
    YDataType* GetMemberDataType() const;
    // True for "Bool", "Action", "Integer", "Enum", "Camera Index" and "Visibility".
    bool IsOrdinal() const;
    // Member by member within the tolerance (a difference equal to it is equal); bytewise for the
    // Time type and for types without members.
    bool IsEqual(const void* a, const void* b, double tolerance) const;

    // Name -> type, ignoring case; null while no type exists.
    static YCharPtrSet* smDataTypeSet;

protected:
    int32_t mSize;
    int32_t mMemberCount;
    const char* mName;
    YDataType* mBaseDataType;
};

// One real number; Integer, Bool and Enum values are doubles too.
class YDataTypeNumber : public YDataType
{
public:
    explicit YDataTypeNumber(const char* name = "Number");
    bool Init(void* value) override;
    bool Set(const char* text, void* value) override;
    bool Get(char* buffer, int bufferLength, const void* value) override;
    const char* GetMemberName(int index) override;
    static YDataType* const DataType;
};

// One YTime.
class YDataTypeTime : public YDataType
{
public:
    explicit YDataTypeTime(const char* name = "Time");
    bool Init(void* value) override;
    bool Set(const char* text, void* value) override;
    bool Get(char* buffer, int bufferLength, const void* value) override;
    const char* GetMemberName(int index) override;
    static YDataType* const DataType;
};

// Three reals written "{x,y,z}".
class YDataTypeVector : public YDataType
{
public:
    explicit YDataTypeVector(const char* name = "Vector");
    bool Init(void* value) override;
    bool Set(const char* text, void* value) override;
    bool Get(char* buffer, int bufferLength, const void* value) override;
    const char* GetMemberName(int index) override;
    static YDataType* const DataType;
};

class YDataTypeVector4 : public YDataType
{
public:
    explicit YDataTypeVector4(const char* name = "Vector4");
    bool Init(void* value) override;
    bool Set(const char* text, void* value) override;
    bool Get(char* buffer, int bufferLength, const void* value) override;
    const char* GetMemberName(int index) override;
    static YDataType* const DataType;
};

// Sixteen reals.
class YDataTypeMatrix : public YDataType
{
public:
    explicit YDataTypeMatrix(const char* name = "Matrix");
    bool Init(void* value) override;
    bool Set(const char* text, void* value) override;
    bool Get(char* buffer, int bufferLength, const void* value) override;
    const char* GetMemberName(int index) override;
    static YDataType* const DataType;
};

// A named type with the behaviour of its base class.
#define YDATATYPE_DECLARE(Class, Base)                                                                       \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Class();                                                                                             \
        static YDataType* const DataType;                                                                    \
    };

// A named type that names its members itself.
#define YDATATYPE_DECLARE_MEMBERS(Class, Base)                                                               \
    class Class : public Base                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Class();                                                                                             \
        const char* GetMemberName(int index) override;                                                       \
        static YDataType* const DataType;                                                                    \
    };

YDATATYPE_DECLARE(YDataTypeReal, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeInteger, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeAction, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeIntensity, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeConeAngle, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeFog, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeShape, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeFieldOfView, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeFieldOfViewX, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeFieldOfViewY, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeOpticalCenterX, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeOpticalCenterY, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeRoll, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeCameraIndex, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeTimeWarp, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeVisibility, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeBool, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeEnum, YDataTypeNumber)
YDATATYPE_DECLARE_MEMBERS(YDataTypeColor, YDataTypeVector)
YDATATYPE_DECLARE_MEMBERS(YDataTypeColorAndAlpha, YDataTypeVector4)
YDATATYPE_DECLARE_MEMBERS(YDataTypeTranslationUV, YDataTypeVector)
YDATATYPE_DECLARE_MEMBERS(YDataTypeScalingUV, YDataTypeVector)
YDATATYPE_DECLARE_MEMBERS(YDataTypeColorHSB, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeTranslation, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeScaling, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeRotation, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeLclTranslation, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeLclScaling, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeLclRotation, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeMatrixTranslation, YDataTypeMatrix)
YDATATYPE_DECLARE(YDataTypeMatrixScaling, YDataTypeMatrix)
YDATATYPE_DECLARE(YDataTypeMatrixRotation, YDataTypeMatrix)
YDATATYPE_DECLARE(YDataTypeMatrixTransformation, YDataTypeMatrix)
YDATATYPE_DECLARE(YDataTypeOrientation, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeLookAt, YDataTypeVector)
YDATATYPE_DECLARE(YDataTypeQuaternion, YDataTypeVector4)
YDATATYPE_DECLARE(YDataTypeLclQuaternion, YDataTypeVector4)
YDATATYPE_DECLARE(YDataTypeOcclusion, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeWeight, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeIKReachTranslation, YDataTypeNumber)
YDATATYPE_DECLARE(YDataTypeIKReachRotation, YDataTypeNumber)

#undef YDATATYPE_DECLARE
#undef YDATATYPE_DECLARE_MEMBERS

// The number of registered types; 0 while none exists.
int YDataTypeGetCount();
// The type at a position of the registry in name order, ignoring case; null outside 0 to count - 1.
YDataType* YDataTypeGet(int index);
// The type registered under the name, ignoring case; the exact text "Trigger" names "Action". Null
// when none is.
YDataType* YDataTypeGet(const char* name);
// Destroys every type in the registry. Only for types made on the heap: never while the built-in
// types are registered.
void YDataTypeRemoveAll();

namespace detail
{
// The decimals of the numeric text forms as the application configuration gives them now; the types
// read this once per process and keep it.
int ReadNumericFieldDecimals();
} // namespace detail

} // namespace ryxsdk_600

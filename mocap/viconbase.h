// The C3D binary layer: the block-buffered loader with its header record and parameter walk, the
// parameters with their typed value arrays, the point records of the data section, and the words
// written early and filled in later. Reads any of the three processor types; writes DEC.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/yhelpers.h"

namespace ryxsdk_600
{

class YViconLoaderBase;

// The representations of 16-bit integers and 32-bit floats a file may use.
enum EViconProcessor
{
    eViconIntel = 1,
    eViconDec = 2,
    eViconMips = 3
};

// The host's own representation.
inline constexpr int kViconHostProcessor = std::endian::native == std::endian::big ? eViconMips : eViconIntel;

inline bool YViconIsIeee(int type)
{
    return type != eViconDec;
}

// Where byte j of a float goes between two representations.
inline const int* YViconFloatOrder(int from, int to)
{
    static const int kReverse[4] = {3, 2, 1, 0};
    static const int kPairs[4] = {1, 0, 3, 2};
    static const int kHalves[4] = {2, 3, 0, 1};
    if ((from == eViconDec) != (to == eViconDec)) return (from == eViconMips || to == eViconMips) ? kPairs : kHalves;
    return kReverse;
}

// The byte with the sign and the high exponent bits in a representation.
inline int YViconExponentByte(int type)
{
    return type == eViconIntel ? 3 : type == eViconDec ? 1 : 0;
}

// Bytes of a value in file order turned into another representation's (inline: the point decoding
// calls them for every value).
inline void YViconConvertShort(const unsigned char* in, int from, int to, unsigned char* out)
{
    const bool swap = (from == eViconMips) != (to == eViconMips);
    out[0] = in[swap ? 1 : 0];
    out[1] = in[swap ? 0 : 1];
}

inline void YViconConvertFloat(const unsigned char* in, int from, int to, unsigned char* out)
{
    if (from == to)
    {
        std::memcpy(out, in, 4);
        return;
    }
    if (in[0] == 0 && (in[1] == 0 || in[1] == 0x80) && in[2] == 0 && in[3] == 0)
    {
        std::memset(out, 0, 4);
        return;
    }
    const int* order = YViconFloatOrder(from, to);
    for (int j = 0; j < 4; ++j)
        out[order[j]] = in[j];
    if (from == eViconDec && YViconIsIeee(to))
        out[YViconExponentByte(to)] = static_cast<unsigned char>(out[YViconExponentByte(to)] - 1);
    else if (YViconIsIeee(from) && to == eViconDec)
        out[YViconExponentByte(to)] = static_cast<unsigned char>(out[YViconExponentByte(to)] + 1);
}

// A native float as the four bytes of a VAX F-float.
void YViconFloatToDec(float value, unsigned char* out);
// A float as an integer, saturating; NaN gives -1 (an invalid point's mark).
inline int YViconFloatToInt(float value)
{
    if (value != value) return -1;
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    if (value >= 2147483647.0f) return std::numeric_limits<int>::max();
    return int(value);
}

// A 16-bit word already written whose value is known only later.
struct YViconTag
{
    int64_t offset = -1;
    int value = 0;

    // Writes the value at the tag's offset (little-endian) and returns to where the writer was;
    // false when the stream failed.
    bool Resolve(YViconLoaderBase& loader, int newValue);
};

// Reads through a loader within the bytes an entry has left.
struct YViconReadScope
{
    YViconLoaderBase& loader;
    int64_t left;

    bool Take(int64_t count);
    bool GetChar(signed char& value);
    bool GetChar(unsigned char& value);
    bool GetShort(short& value);
    bool GetFloat(float& value);
    // Skips whatever the entry still holds.
    bool SkipRest();
};

// Writes through a loader, counting the bytes for an entry's offset word.
struct YViconWriteScope
{
    YViconLoaderBase& loader;
    int64_t written = 0;

    void PutChar(unsigned char value);
    void PutShort(short value);
    void PutFloat(float value);
};

// A typed array of any number of dimensions, the value of a parameter. Its size array holds the
// file's dimensions in reverse order (entry 0 is the slowest) and one more entry, always 1.
class YViconArray
{
public:
    enum : uint32_t
    {
        eSizeMask = 0xF,
        eSigned = 0x80000000u,
        eCharacterBit = 0x40000000u,
        eFloatingBit = 0x20000000u,
        eCharacter = eCharacterBit | 1,
        eByte = 1,
        eShort = eSigned | 2,
        eInt = eSigned | 4,
        eFloat = eSigned | eFloatingBit | 4,
        eDouble = eSigned | eFloatingBit | 8,
    };
    enum EOwnership
    {
        eOwnsSizes = 1,
        eOwnsData = 2
    };

    // A view on existing data and sizes (in memory order); owns nothing.
    YViconArray(uint32_t type, int dimensions, const int* sizes, void* data);
    // The sizes in file order (the first varying fastest); without data, storage for every element
    // is allocated (zeroed) and owned.
    YViconArray(void* data, uint32_t type, std::initializer_list<int> sizes);
    YViconArray(uint32_t type, std::initializer_list<int> sizes);
    // Reads type, dimensions and elements; an array whose elements would not fit the entry's
    // bytes, or of an unknown type, is left without data (IsValid false).
    explicit YViconArray(YViconReadScope& scope);
    ~YViconArray();
    YViconArray(YViconArray&& other) noexcept;
    YViconArray(const YViconArray&) = delete;
    YViconArray& operator=(const YViconArray&) = delete;

    // Only characters, bytes, 16-bit integers and floats can be written.
    bool Write(YViconWriteScope& scope) const;

    // Row i of the slowest dimension (a view, one dimension fewer); empty beyond the rows.
    YViconArray operator[](int row) const;

    bool IsValid() const { return !m_invalid; }
    // Why a read array is not valid ("unknown type code 7", "its dimensions 200 x 200 need 40000
    // bytes, 4 left"); empty for a valid one.
    const std::string& GetFault() const { return m_fault; }
    int GetDimensions() const { return m_dimensions; }
    int GetSize(int i) const { return i >= 0 && i < m_dimensions ? m_sizes[i] : 0; }
    uint32_t GetType() const { return m_type; }
    int GetElementSize() const { return int(m_type & eSizeMask); }
    int64_t GetCount() const { return m_count; }
    void* GetVectorPtr() const { return m_data; }
    // The data of a character array (not terminated), null for other types.
    const char* GetChars() const { return (m_type & eCharacterBit) ? static_cast<const char*>(m_data) : nullptr; }
    explicit operator const char*() const { return GetChars(); }

    // The first element, converted; 0 when there is none. Floating values out of the target's range
    // saturate and NaN gives 0.
    template <class T>
    T Value() const
    {
        static_assert(std::is_arithmetic_v<T>);
        if (!m_data || m_count < 1) return T(0);
        if (m_type & eFloatingBit)
        {
            const double v = GetElementSize() == 8 ? *static_cast<const double*>(m_data)
                                                   : double(*static_cast<const float*>(m_data));
            return Saturate<T>(v);
        }
        switch (GetElementSize())
        {
        case 1:
            return (m_type & eSigned) || (m_type & eCharacterBit)
                       ? T(*static_cast<const signed char*>(m_data))
                       : T(*static_cast<const unsigned char*>(m_data));
        case 2:
            return T(*static_cast<const short*>(m_data));
        case 4:
            return T(*static_cast<const int32_t*>(m_data));
        default:
            return T(*static_cast<const int64_t*>(m_data));
        }
    }
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    explicit operator T() const
    {
        return Value<T>();
    }
    // Stores the value, converted to the element type, in the first element.
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    YViconArray& operator=(T value)
    {
        if (!m_data || m_count < 1) return *this;
        if (m_type & eFloatingBit)
        {
            if (GetElementSize() == 8)
                *static_cast<double*>(m_data) = double(value);
            else
                *static_cast<float*>(m_data) = float(value);
            return *this;
        }
        switch (GetElementSize())
        {
        case 1:
            *static_cast<signed char*>(m_data) = static_cast<signed char>(Saturate<int64_t>(double(value)));
            break;
        case 2:
            *static_cast<short*>(m_data) = Saturate<short>(double(value));
            break;
        case 4:
            *static_cast<int32_t*>(m_data) = Saturate<int32_t>(double(value));
            break;
        default:
            *static_cast<int64_t*>(m_data) = Saturate<int64_t>(double(value));
            break;
        }
        return *this;
    }

private:
    YViconArray() = default;
    void SetSizes(std::initializer_list<int> fileOrder);
    void Allocate();

    template <class T>
    static T Saturate(double v)
    {
        if constexpr (std::is_floating_point_v<T>)
            return T(v);
        else
        {
            if (v != v) return T(0);
            if (v <= double(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
            if (v >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
            return T(v);
        }
    }

    void* m_data = nullptr;
    int* m_sizes = nullptr;
    uint32_t m_type = eByte;
    int m_dimensions = 0;
    int64_t m_count = 0;
    int m_ownership = 0;
    bool m_invalid = false;
    std::string m_fault;
};

// A group (negative id) or a parameter (positive id: its group's number) of the parameter section.
class YViconParameter
{
public:
    // Reads the entry whose name length and id were read; the loader ends at the next entry.
    YViconParameter(YViconLoaderBase& loader, int nameLength, int id);
    // Refers to the array and description without owning them.
    YViconParameter(const char* name, int id, bool locked, const char* description, YViconArray* array);
    ~YViconParameter();
    YViconParameter(const YViconParameter&) = delete;
    YViconParameter& operator=(const YViconParameter&) = delete;

    // Writes the entry with its offset word; false when the stream failed.
    bool Write(YViconLoaderBase& loader);

    const char* GetName() const { return m_name.c_str(); }
    bool IsGroup() const { return m_id < 0; }
    bool IsParameter() const { return m_id > 0; }
    int Id() const { return m_id < 0 ? -m_id : m_id; }
    bool IsLocked() const { return m_locked; }
    YViconArray* GetArray() const { return m_array; }
    const char* GetDescription() const { return m_description ? m_description : ""; }
    // False when the name or the offset word could not be read.
    bool IsComplete() const { return m_complete; }
    // Damage of a read entry: an offset word that does not lead to a next entry (the walk ends here
    // and loses what follows), else a value that does not fit the entry; empty for a sound entry.
    const std::string& GetFault() const;
    bool HasOffsetFault() const { return !m_offsetFault.empty(); }
    // Where Write put the first element of the array (-1 when it has none).
    int64_t GetDataOffset() const { return m_dataOffset; }

private:
    std::string m_name;
    int m_id = 0;
    bool m_locked = false;
    YViconArray* m_array = nullptr;
    char* m_description = nullptr;
    int m_ownership = 0;
    int64_t m_dataOffset = -1;
    bool m_complete = false;
    std::string m_offsetFault;
};

// One 3D point of the data section.
struct YViconDataRecord
{
    double x = 0.0, y = 0.0, z = 0.0, residual = 0.0;
    int cameraMask = 0;
    bool valid = true;

    // scale < 0: floats; else 16-bit integers times the scale. Then skip bytes are skipped.
    bool Read(YViconLoaderBase& loader, double scale, int skip, double unitFactor);
    // false when an integer coordinate does not fit 16 bits: the point is then written invalid.
    bool Write(YViconLoaderBase& loader, double scale, const double* point, double unitFactor) const;
};

class YViconLoaderBase
{
public:
    static constexpr int kBlockSize = 512;

    struct Event
    {
        char label[5] = {};
        float time = 0.0f;
        unsigned char flag = 0;
    };

    YViconLoaderBase();
    virtual ~YViconLoaderBase();
    YViconLoaderBase(const YViconLoaderBase&) = delete;
    YViconLoaderBase& operator=(const YViconLoaderBase&) = delete;

    // Reading: the stream is given (the loader does not close it). Writing: through a replacer of
    // the target, committed by CloseOutput.
    void SetInput(FILE* stream);
    bool OpenOutput(const char* path);
    // Flushes and renames the new file over the target; false (nothing replaced) when any write
    // failed or the output was abandoned.
    bool CloseOutput();
    void AbandonOutput();
    bool IsWriting() const { return m_writing; }
    bool IsOutputOK() const { return m_writing && m_outputOK; }
    // The system's reason (errno) why the output could not all be written or put in place: the
    // first failure's; 0 while none is known.
    int GetOutputError() const { return m_outputError; }

    // Makes the 0-based block current, its start the read position.
    bool Goto(int64_t block);
    bool GetChar(char& value);
    bool GetChar(signed char& value);
    bool GetChar(unsigned char& value);
    bool GetShort(short& value);
    bool GetShort(unsigned short& value);
    bool GetFloat(float& value);
    // n characters, terminated (the buffer holds n + 1); stops early at the end of the file.
    bool GetString(char* buffer, int n);
    bool SkipChar();
    bool SkipShort();
    bool SkipFloat();
    bool SkipString(int64_t n);
    // The file offset of the next byte read.
    int64_t ReadPosition() const { return m_block * kBlockSize + m_pos; }
    bool SetReadPosition(int64_t offset);

    // The output's position: Seek moves it (origin SEEK_SET or SEEK_CUR), Tell gives it.
    bool Seek(int64_t offset, int origin);
    int64_t Tell() const;

    void PutChar(char value);
    void PutChar(signed char value);
    void PutChar(unsigned char value);
    void PutString(const char* text, int n);
    void PutShort(short value);
    void PutShort(unsigned short value);
    void PutFloat(float value);
    void PadChar(char c, int64_t n);
    YViconTag PutShortTag(int value);

    // The header record from the file's first byte; false when it cannot be read, its first word
    // is not 0x5nnn, or its block numbers lie outside the file.
    bool ReadHeader(FILE* stream);
    // Why the last ReadHeader failed; "" after a success.
    const char* GetHeaderFault() const { return m_headerFault; }
    // The byte of the header field at fault, or -1 when the header is cut where reading stopped.
    int64_t GetHeaderFaultAt() const { return m_headerFaultAt; }
    // The last ReadHeader failed on the header's mark (its second byte) or on a parameter section
    // that cannot be where the first byte puts it: not a C3D file.
    bool IsHeaderMarkFault() const { return m_headerMarkFault; }
    bool WriteHeader();
    // The next entry of the parameter section (the caller deletes it); null at its end.
    YViconParameter* GetParameter();
    // The section's four leading bytes and the group POINT with its standard parameters (the
    // header fields give their values; DATA_START and the block count are filled in later).
    bool WriteParametersBase();
    // Ends the parameter section at the next block: zero bytes up to it, the data section's block
    // into DATA_START and, past 8 blocks, the section's real block count.
    bool EndParameterSection();
    // Fills in the header's first word and its data section block.
    bool ResolveHeaderTags();

    int GetProcessorType() const { return m_processor; }
    void SetProcessorType(int type) { m_processor = type; }
    int GetHostType() const { return m_hostType; }
    const std::vector<Event>& GetEvents() const { return m_events; }

    // Header fields.
    int m_parameterBlock = 2;
    int m_pointCount = 0;
    int m_analogCount = 0;
    int m_firstFrame = 1;
    int m_lastFrame = 0;
    int m_maxGap = 0;
    float m_scale = 0.14490029f;
    int m_dataStart = 0;
    int m_analogSamples = 1;
    float m_frameRate = 30.0f;
    int m_eventKey = 12345;

protected:
    friend class YViconParameter;
    friend struct YViconDataRecord;

    // Starts the walk of the parameter section after its four leading bytes.
    bool StartParameterWalk();
    // The bytes a value of n bytes needs, in the buffer: false at the end of the file.
    bool Need(int n);
    void PutBytes(const void* data, size_t n);
    bool FlushOutput();
    int64_t SectionEnd() const { return m_sectionEnd; }

    FILE* m_stream = nullptr;
    unsigned char m_store[4 + kBlockSize] = {};
    unsigned char* const m_buffer = m_store + 4;
    int m_pos = 0;
    int m_count = 0;
    int64_t m_block = -1;
    bool m_eof = false;
    int64_t m_fileSize = 0;
    int64_t m_sectionEnd = 0;
    const char* m_headerFault = "";
    int64_t m_headerFaultAt = -1;
    bool m_headerMarkFault = false;
    bool m_walkEnded = false;
    int m_entriesRead = 0;

    int m_processor = eViconIntel;
    int m_hostType = kViconHostProcessor;
    std::vector<Event> m_events;
    std::unique_ptr<YViconTag> m_firstWordTag;
    std::unique_ptr<YViconTag> m_dataStartTag;
    YViconTag m_blockCountTag;
    YViconTag m_parameterDataStartTag;

    // Output.
    bool m_writing = false;
    bool m_outputOK = false;
    int m_outputError = 0;
    YFileReplacer m_replacer;
    std::vector<unsigned char> m_out;
    int64_t m_outStart = 0;

    // Used by the file object.
    // Scene axis k takes file axis |entry k| - 1, negated for a negative entry: (-X, Z, Y) by default.
    int m_sceneAxes[3] = {-1, 3, 2};
    double m_unitFactor = 0.1;
    int m_pointGroup = 1;
    bool m_usesPrefixes = false;
};

} // namespace ryxsdk_600

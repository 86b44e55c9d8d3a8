// The C3D binary layer: block buffer, processor conversions, header, parameters, point records.
#include "mocap/viconbase.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ytime.h"

namespace ryxsdk_600
{

namespace
{

// Known types only: -1 character, 1 byte, 2 16-bit integer, 4 float.
bool TypeOfFileCode(int code, uint32_t& type)
{
    // An unknown code leaves type untouched, so the caller must test the result first.
    // YViconArray::Write holds the reverse mapping, where -1 goes out as the byte 0xFF; the two
    // must change together.
    switch (code)
    {
    case -1:
        type = YViconArray::eCharacter;
        return true;
    case 1:
        type = YViconArray::eByte;
        return true;
    case 2:
        type = YViconArray::eShort;
        return true;
    case 4:
        type = YViconArray::eFloat;
        return true;
    default:
        return false;
    }
}

} // namespace

// DEC floats store the high 16-bit word first, low byte first in each word, with an exponent two
// higher than IEEE single precision. 1.0f is 0x3F800000: the shuffle gives 80 3F 00 00, and the
// raised exponent makes it 80 40 00 00.
void YViconFloatToDec(float value, unsigned char* out)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    out[0] = static_cast<unsigned char>(bits >> 16);
    out[1] = static_cast<unsigned char>(bits >> 24);
    out[2] = static_cast<unsigned char>(bits);
    out[3] = static_cast<unsigned char>(bits >> 8);
    // Negative zero is 0x80000000. Without its sign byte all four bytes are zero, so it goes out
    // as plain zero instead of having its exponent raised in the next step.
    if (out[1] == 0x80) out[1] = 0;
    // One more in this byte is two in the exponent, whose lowest bit lies in out[0]. Zero has to
    // stay four zero bytes, because with a raised exponent it would read back as a small number.
    if (out[0] || out[1] || out[2] || out[3]) out[1] = static_cast<unsigned char>(out[1] + 1);
}

// ---- tags and scopes

bool YViconTag::Resolve(YViconLoaderBase& loader, int newValue)
{
    // The value is kept even when the tag has no place in the output yet. In that case the result
    // is false and nothing is written.
    value = newValue;
    if (offset < 0) return false;
    // The value is patched in behind the current end of the output, so the write position is put
    // back afterwards for whatever follows.
    const int64_t back = loader.Tell();
    loader.Seek(offset, SEEK_SET);
    loader.PutShort(static_cast<short>(newValue));
    loader.Seek(back, SEEK_SET);
    return loader.IsOutputOK();
}

// Takes bytes off the entry's allowance without moving the loader. A refused request leaves the
// allowance as it was.
bool YViconReadScope::Take(int64_t count)
{
    if (count < 0 || count > left) return false;
    left -= count;
    return true;
}

bool YViconReadScope::GetChar(signed char& value)
{
    // The allowance is charged before the stream is read, so a refused value does not consume a
    // byte of the next entry.
    return Take(1) && loader.GetChar(value);
}

bool YViconReadScope::GetChar(unsigned char& value)
{
    return Take(1) && loader.GetChar(value);
}

bool YViconReadScope::GetShort(short& value)
{
    return Take(2) && loader.GetShort(value);
}

bool YViconReadScope::GetFloat(float& value)
{
    return Take(4) && loader.GetFloat(value);
}

bool YViconReadScope::SkipRest()
{
    const int64_t n = left;
    // Cleared before the skip, so further reads through this scope are refused even if the file
    // ends during it.
    left = 0;
    return loader.SkipString(n);
}

void YViconWriteScope::PutChar(unsigned char value)
{
    // The scope counts what it was asked to write. Whether the bytes reached the disk is the
    // loader's to tell, through IsOutputOK.
    loader.PutChar(value);
    written += 1;
}

void YViconWriteScope::PutShort(short value)
{
    loader.PutShort(value);
    written += 2;
}

void YViconWriteScope::PutFloat(float value)
{
    loader.PutFloat(value);
    written += 4;
}

// ---- arrays

YViconArray::YViconArray(uint32_t type, int dimensions, const int* sizes, void* data)
    : m_data(data), m_sizes(const_cast<int*>(sizes)), m_type(type), m_dimensions(std::max(0, dimensions))
{
    // Without sizes the count stays 1, a single value. The sizes are taken in stored order,
    // outermost first, and both pointers remain the caller's, since no ownership flag is set here.
    m_count = 1;
    for (int i = 0; i < m_dimensions && sizes; ++i)
        m_count *= std::max(0, sizes[i]);
}

// Data passed in is borrowed and must outlive the array, while the sizes are copied and owned.
// With null data the array allocates zeroed elements of its own.
YViconArray::YViconArray(void* data, uint32_t type, std::initializer_list<int> sizes) : m_type(type)
{
    SetSizes(sizes);
    if (data)
        m_data = data;
    else
        Allocate();
}

YViconArray::YViconArray(uint32_t type, std::initializer_list<int> sizes) : m_type(type)
{
    SetSizes(sizes);
    Allocate();
}

void YViconArray::SetSizes(std::initializer_list<int> fileOrder)
{
    m_dimensions = int(fileOrder.size());
    // The file lists the fastest running dimension first; the array stores the slowest first, so
    // that operator[] can step over m_sizes[0]. File order {4, 20}, twenty labels of four
    // characters, is stored as 20, 4, 1.
    m_sizes = new int[size_t(m_dimensions) + 1];
    m_ownership |= eOwnsSizes;
    int k = m_dimensions;
    m_count = 1;
    for (int size : fileOrder)
    {
        m_sizes[--k] = std::max(0, size);
        m_count *= std::max(0, size);
    }
    // The extra entry keeps m_sizes + 1 readable for the view that operator[] makes of a
    // one-dimensional array. It is not counted in m_dimensions.
    m_sizes[m_dimensions] = 1;
}

void YViconArray::Allocate()
{
    const size_t bytes = size_t(m_count) * size_t(GetElementSize());
    // At least one byte, so an empty array still has a data pointer, and zeroed, so elements that
    // a failed read does not reach are 0.
    m_data = new unsigned char[std::max<size_t>(bytes, 1)]();
    m_ownership |= eOwnsData;
}

YViconArray::YViconArray(YViconReadScope& scope)
{
    m_count = 0;
    signed char code = 0;
    unsigned char dimensions = 0;
    // The array counts as invalid, with a reason already set, until its dimensions are accepted.
    // Each early return below therefore leaves a usable fault text.
    m_invalid = true;
    m_fault = "its type and dimensions run past the entry";
    if (!scope.GetChar(code)) return;
    if (!TypeOfFileCode(code, m_type))
    {
        m_fault = "unknown type code " + std::to_string(int(code));
        return;
    }
    if (!scope.GetChar(dimensions)) return;
    m_dimensions = dimensions;
    m_sizes = new int[size_t(m_dimensions) + 1];
    m_ownership |= eOwnsSizes;
    m_sizes[m_dimensions] = 1;
    for (int k = 0; k < m_dimensions; ++k)
    {
        unsigned char size = 0;
        if (!scope.GetChar(size))
        {
            // The sizes are only partly filled at this point, so the array drops back to no
            // dimensions and nobody reads the rest.
            m_dimensions = 0;
            return;
        }
        m_sizes[m_dimensions - 1 - k] = size;
    }
    // The element count, held below what the entry has left, so it cannot overflow.
    const int elementSize = GetElementSize();
    int64_t count = 1;
    for (int k = 0; k < m_dimensions && count > 0; ++k)
    {
        count *= m_sizes[k];
        // Stopping as soon as the entry is exceeded keeps the next factor, at most 255, from
        // multiplying an already large count.
        if (count * elementSize > scope.left) break;
    }
    // The loop above may have stopped before it met a zero. Stored sizes 255, 255, 0 for floats
    // with 1000 bytes left stop at 255 * 4 = 1020, yet the array is empty and valid.
    for (int k = 0; k < m_dimensions; ++k)
        if (m_sizes[k] == 0) count = 0;
    if (count * elementSize > scope.left)
    {
        m_fault = "its dimensions ";
        // Walking the stored sizes backwards names the dimensions in the file's order.
        for (int k = m_dimensions - 1; k >= 0; --k)
            m_fault += std::to_string(m_sizes[k]) + (k > 0 ? " x " : "");
        // The bytes they need, exact up to 7 dimensions (255 to the 7th fits): many more overflow.
        int64_t needed = elementSize;
        for (int k = 0; k < m_dimensions && k < 7; ++k)
            needed *= m_sizes[k];
        m_fault += " need " + std::string(m_dimensions > 7 ? "at least " : "") + std::to_string(needed) +
                   " bytes, " + std::to_string(scope.left) + " left";
        return;
    }
    m_invalid = false;
    m_fault.clear();
    m_count = count;
    Allocate();
    auto* bytes = static_cast<unsigned char*>(m_data);
    for (int64_t i = 0; i < m_count; ++i)
    {
        bool ok = false;
        switch (m_type)
        {
        case eCharacter:
            ok = scope.GetChar(bytes[i]);
            break;
        case eByte:
            // One-byte values are truth values.
            ok = scope.GetChar(bytes[i]);
            bytes[i] = bytes[i] ? 1 : 0;
            break;
        case eShort:
        {
            short v = 0;
            ok = scope.GetShort(v);
            std::memcpy(bytes + i * 2, &v, 2);
            break;
        }
        default:
        {
            float v = 0.0f;
            ok = scope.GetFloat(v);
            std::memcpy(bytes + i * 4, &v, 4);
            break;
        }
        }
        // The entry is known to have room for all elements, so a failure here means that the file
        // ended. The array stays valid and its remaining elements are zero.
        if (!ok) break;
    }
}

YViconArray::~YViconArray()
{
    // Allocate creates the data as unsigned char whatever the element type, so it must be deleted
    // as that type too.
    if (m_ownership & eOwnsData) delete[] static_cast<unsigned char*>(m_data);
    if (m_ownership & eOwnsSizes) delete[] m_sizes;
}

YViconArray::YViconArray(YViconArray&& other) noexcept
    : m_data(other.m_data), m_sizes(other.m_sizes), m_type(other.m_type), m_dimensions(other.m_dimensions),
      m_count(other.m_count), m_ownership(other.m_ownership), m_invalid(other.m_invalid),
      m_fault(std::move(other.m_fault))
{
    // The moved-from object keeps its pointers but frees nothing. It is now a view, usable only as
    // long as the new owner lives.
    other.m_ownership = 0;
}

YViconArray YViconArray::operator[](int row) const
{
    YViconArray view;
    view.m_count = 0;
    view.m_type = m_type;
    // A wrong row gives an empty view instead of a fault. The test also rules out m_sizes[0] being
    // 0 before the division below.
    if (!m_data || m_dimensions < 1 || row < 0 || row >= m_sizes[0]) return view;
    view.m_dimensions = m_dimensions - 1;
    view.m_sizes = m_sizes + 1;
    view.m_count = m_count / m_sizes[0];
    // Sizes 20 and 4 hold 80 characters: a row has 80 / 20 = 4, and row 3 starts at byte 3 * 4 * 1
    // = 12. The view owns nothing and must not outlive this array.
    view.m_data = static_cast<unsigned char*>(m_data) + int64_t(row) * view.m_count * GetElementSize();
    return view;
}

bool YViconArray::Write(YViconWriteScope& scope) const
{
    unsigned char code = 0;
    switch (m_type)
    {
    case eCharacter:
        code = 0xFF;
        break;
    case eByte:
        code = 1;
        break;
    case eShort:
        code = 2;
        break;
    case eFloat:
        code = 4;
        break;
    default:
        // Refused before the first byte goes out, so an unknown type adds nothing to the entry.
        return false;
    }
    scope.PutChar(code);
    scope.PutChar(static_cast<unsigned char>(m_dimensions));
    // Turned back into file order, the reverse of SetSizes. A dimension has one byte, so it must
    // not exceed 255.
    for (int k = m_dimensions - 1; k >= 0; --k)
        scope.PutChar(static_cast<unsigned char>(m_sizes[k]));
    const auto* bytes = static_cast<const unsigned char*>(m_data);
    for (int64_t i = 0; i < m_count && bytes; ++i)
    {
        if (GetElementSize() == 1)
            scope.PutChar(bytes[i]);
        else if (m_type == eShort)
        {
            short v = 0;
            std::memcpy(&v, bytes + i * 2, 2);
            scope.PutShort(v);
        }
        else
        {
            float v = 0.0f;
            std::memcpy(&v, bytes + i * 4, 4);
            scope.PutFloat(v);
        }
    }
    return true;
}

// ---- parameters

YViconParameter::YViconParameter(YViconLoaderBase& loader, int nameLength, int id)
    : m_id(id), m_locked(nameLength < 0), m_ownership(YViconArray::eOwnsSizes | YViconArray::eOwnsData)
{
    // A length byte of -128 names 128 characters.
    const int length = std::abs(nameLength);
    // The length is a signed byte whose sign is the lock, so 128 characters and the terminator are
    // the most that can come.
    char name[129];
    // Leaving early keeps the entry incomplete. GetParameter then deletes it and ends the walk.
    if (!loader.GetString(name, length)) return;
    m_name = name;
    // The offset counts from its own first byte. With the word at 600 and an offset of 7, the next
    // entry starts at 607 and 5 bytes remain for this one.
    const int64_t at = loader.ReadPosition();
    short offset = 0;
    if (!loader.GetShort(offset)) return;
    // A zero offset makes this the section's last entry, bounded by the section's end. A backward or
    // overlong one does too, but is damage: the entries after it are lost.
    int64_t end = at + offset;
    int64_t limit = offset - 2;
    if (offset < 2 || end > loader.SectionEnd())
    {
        const std::string given = "its offset to the next entry, " + std::to_string(offset);
        if (offset < 0 || offset == 1)
            m_offsetFault = given + ", does not lead past the entry";
        else if (offset > 0)
            m_offsetFault = given + ", runs past the parameter section, which ends at byte " +
                            std::to_string(loader.SectionEnd());
        // Without a usable offset there is no way to find a further entry, so the walk stops here,
        // but this entry is still read as far as the section allows.
        loader.m_walkEnded = true;
        end = -1;
        limit = std::max<int64_t>(0, loader.SectionEnd() - (at + 2));
    }
    YViconReadScope scope{loader, limit};
    if (IsParameter())
    {
        m_array = new YViconArray(scope);
        unsigned char descriptionLength = 0;
        // The whole description is charged to the scope at once and then read directly from the
        // loader. A length beyond the entry leaves it without a description.
        if (scope.GetChar(descriptionLength) && scope.Take(descriptionLength))
        {
            m_description = new char[size_t(descriptionLength) + 1];
            if (!loader.GetString(m_description, descriptionLength)) m_description[0] = 0;
        }
    }
    // Complete means that the frame of the entry was read. An entry whose array is invalid still
    // reaches the caller, who gets its name and GetFault.
    m_complete = true;
    // The jump follows the offset, not the point where reading stopped, so a damaged array or a
    // group's unread description does not shift the entries that follow.
    if (end >= 0 && !loader.SetReadPosition(end)) loader.m_walkEnded = true;
}

const std::string& YViconParameter::GetFault() const
{
    // A bad offset goes first, since it costs the later entries as well. A group has no array, and
    // its empty offset fault means that nothing is wrong.
    if (!m_offsetFault.empty() || !m_array) return m_offsetFault;
    return m_array->GetFault();
}

// Describes an entry to be written. Array and description stay the caller's and must live until
// Write has run, because no ownership flag is set here.
YViconParameter::YViconParameter(const char* name, int id, bool locked, const char* description,
                                 YViconArray* array)
    : m_name(name ? name : ""), m_id(id), m_locked(locked), m_array(array),
      m_description(const_cast<char*>(description)), m_complete(true)
{
}

YViconParameter::~YViconParameter()
{
    // One flag covers both the array and the description. It is set only by the constructor that
    // reads from a file.
    if (m_ownership & YViconArray::eOwnsData)
    {
        delete m_array;
        delete[] m_description;
    }
}

bool YViconParameter::Write(YViconLoaderBase& loader)
{
    // The sign of the length byte carries the lock, which leaves 127 characters for the name. A
    // longer one is cut.
    const int length = int(std::min<size_t>(m_name.size(), 127));
    loader.PutChar(static_cast<signed char>(m_locked ? -length : length));
    loader.PutChar(static_cast<signed char>(m_id));
    loader.PutString(m_name.c_str(), length);
    const int64_t at = loader.Tell();
    // Holds the place of the offset, which is known only once the entry has been written and is
    // filled in below.
    loader.PutShort(short(0));
    YViconWriteScope scope{loader};
    if (m_array && IsParameter())
    {
        // Past the offset word come one byte of type, one for the number of dimensions and one for
        // each dimension. A scalar's value thus lies at at + 4, which is where DATA_START is
        // patched later.
        m_dataOffset = at + 2 + 2 + m_array->GetDimensions();
        if (!m_array->Write(scope)) return false;
    }
    const int descriptionLength = m_description ? int(std::min<size_t>(std::strlen(m_description), 255)) : 0;
    loader.PutChar(static_cast<unsigned char>(descriptionLength));
    loader.PutString(m_description, descriptionLength);
    const int64_t end = loader.Tell();
    // An entry too long for its offset word is written as the section's last.
    const int64_t offset = end - at;
    loader.Seek(at, SEEK_SET);
    loader.PutShort(short(offset <= 32767 ? offset : 0));
    loader.Seek(end, SEEK_SET);
    return loader.IsOutputOK();
}

// ---- point records

bool YViconDataRecord::Read(YViconLoaderBase& loader, double scale, int skip, double unitFactor)
{
    // A negative scale marks a file that stores its points as floats. They are already in the
    // file's units, so only the unit factor applies and the size of the scale plays no part.
    if (scale < 0.0)
    {
        float v[4];
        for (float& f : v)
            if (!loader.GetFloat(f)) return false;
        x = double(v[0]) * unitFactor;
        y = double(v[1]) * unitFactor;
        z = double(v[2]) * unitFactor;
        // Bit 15 of the fourth word, taken as an integer, marks a missing point. The -1.0 that
        // Write puts there sets it.
        valid = (YViconFloatToInt(v[3]) & 0x8000) == 0;
        residual = 0.0;
        cameraMask = 0;
    }
    else
    {
        short v[3];
        for (short& s : v)
            if (!loader.GetShort(s)) return false;
        // Read one by one, because a 16-bit read would pass through the processor conversion and
        // could swap them.
        unsigned char bytes[2];
        if (!loader.GetChar(bytes[0]) || !loader.GetChar(bytes[1])) return false;
        // A stored 1000 with a scale of 0.1 and a unit factor of 0.1 becomes 10.
        const double factor = scale * unitFactor;
        x = double(v[0]) * factor;
        y = double(v[1]) * factor;
        z = double(v[2]) * factor;
        residual = double(bytes[0]) * unitFactor;
        cameraMask = bytes[1] & 0x3F;
        valid = (bytes[1] & 0x80) == 0;
    }
    return skip <= 0 || loader.SkipString(skip);
}

// The position comes from point, not from x, y and z; of the record itself only the valid flag is
// used. Dividing by the factors reverses what Read multiplies by.
bool YViconDataRecord::Write(YViconLoaderBase& loader, double scale, const double* point, double unitFactor) const
{
    if (scale < 0.0)
    {
        for (int i = 0; i < 3; ++i)
            loader.PutFloat(float(point[i] / unitFactor));
        loader.PutFloat(valid ? 0.0f : -1.0f);
        return true;
    }
    const double factor = scale * unitFactor;
    short v[3] = {0, 0, 0};
    bool fits = true;
    for (int i = 0; i < 3; ++i)
    {
        const double q = point[i] / factor;
        // The bounds allow for the truncation that follows: 32767.9 becomes 32767 and -32768.9
        // becomes -32768. A NaN fails both comparisons and counts as not fitting.
        if (q > -32769.0 && q < 32768.0)
            v[i] = static_cast<short>(std::trunc(q));
        else
            fits = false;
    }
    // One coordinate out of range drops all three, so no mixed position is left behind. The record
    // keeps its full length and is marked missing, and the caller learns of it from the result.
    if (!fits) v[0] = v[1] = v[2] = 0;
    for (short s : v)
        loader.PutShort(s);
    loader.PutChar(static_cast<unsigned char>(0));
    loader.PutChar(static_cast<unsigned char>(valid && fits ? 0 : 128));
    return fits;
}

// ---- loader

YViconLoaderBase::YViconLoaderBase() = default;

YViconLoaderBase::~YViconLoaderBase()
{
    // Output that was never closed is dropped, since nothing has confirmed that it is complete.
    if (m_writing) AbandonOutput();
}

void YViconLoaderBase::SetInput(FILE* stream)
{
    m_stream = stream;
    m_block = -1;
    // A count of 0 makes the next Goto seek, even to block 0, wherever the stream happens to
    // stand.
    m_count = 0;
    m_pos = 0;
    m_eof = false;
    m_fileSize = 0;
    struct stat st;
    // If the size cannot be found it stays 0, and ReadHeader then refuses the file, because no
    // section can start inside it.
    if (stream && fstat(fileno(stream), &st) == 0) m_fileSize = int64_t(st.st_size);
}

bool YViconLoaderBase::OpenOutput(const char* path)
{
    AbandonOutput();
    // The buffer's memory before the file exists: a write that cannot have it leaves nothing.
    m_out.clear();
    m_out.reserve(1 << 16);
    if (!path || !m_replacer.Open(path, path) || m_replacer.GetDescriptor() < 0)
    {
        m_replacer.Abandon();
        return false;
    }
    m_writing = true;
    m_outputOK = true;
    m_outputError = 0;
    m_outStart = 0;
    return true;
}

bool YViconLoaderBase::CloseOutput()
{
    if (!m_writing) return false;
    // The last bytes are still in the buffer, and writing them may be what fails, so the flush
    // comes before the state is judged.
    FlushOutput();
    const bool ok = m_outputOK;
    m_writing = false;
    m_outputOK = false;
    if (!ok)
    {
        m_replacer.Abandon();
        return false;
    }
    // Cleared so that the value read after a failed Commit does not come from an earlier call. An
    // error already recorded by a write is kept.
    errno = 0;
    if (m_replacer.Commit()) return true;
    if (m_outputError == 0) m_outputError = errno;
    return false;
}

void YViconLoaderBase::AbandonOutput()
{
    m_replacer.Abandon();
    m_writing = false;
    m_outputOK = false;
    m_out.clear();
}

bool YViconLoaderBase::FlushOutput()
{
    if (!m_writing) return false;
    const int fd = m_replacer.GetDescriptor();
    size_t done = 0;
    while (m_outputOK && done < m_out.size())
    {
        // The offset is given with each write, so Seek only has to change m_outStart. A short
        // write continues at done, an interrupted one is repeated, and a result of 0 counts as
        // failure so that the loop cannot spin.
        const ssize_t n = pwrite(fd, m_out.data() + done, m_out.size() - done, off_t(m_outStart + int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            if (n < 0) m_outputError = errno;
            m_outputOK = false;
        }
        else
            done += size_t(n);
    }
    // The position advances even after a failure. Tell then still gives consistent offsets, while
    // m_outputOK stays false and stops further writes.
    m_outStart += int64_t(m_out.size());
    m_out.clear();
    return m_outputOK;
}

void YViconLoaderBase::PutBytes(const void* data, size_t n)
{
    if (!m_writing || n == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_out.insert(m_out.end(), bytes, bytes + n);
    // The buffer is emptied once it reaches 65536 bytes. A single larger piece is taken whole and
    // flushed right after.
    if (m_out.size() >= (1 << 16)) FlushOutput();
}

bool YViconLoaderBase::Seek(int64_t offset, int origin)
{
    // Only SEEK_CUR is relative; any other origin is taken as the start of the file.
    const int64_t target = origin == SEEK_CUR ? Tell() + offset : offset;
    if (!m_writing || target < 0) return false;
    // The buffered bytes belong at the old position and have to go out before m_outStart moves.
    FlushOutput();
    m_outStart = target;
    return m_outputOK;
}

int64_t YViconLoaderBase::Tell() const
{
    return m_outStart + int64_t(m_out.size());
}

bool YViconLoaderBase::Goto(int64_t block)
{
    // Blocks count from 0 here, while the numbers stored in the file count from 1. The upper limit
    // keeps block * kBlockSize from overflowing.
    if (!m_stream || block < 0 || block > (std::numeric_limits<int64_t>::max() / kBlockSize))
    {
        m_eof = true;
        return false;
    }
    // The block is still in the buffer, so going back to its start needs no read. This also clears
    // an end-of-file mark.
    if (block == m_block && m_count > 0)
    {
        m_pos = 0;
        m_eof = false;
        return true;
    }
    // After a full block the stream already stands at the next one, so reading forward needs no
    // seek. After a short block or a failed read its place is not relied on.
    if ((block != m_block + 1 || m_count != kBlockSize) && fseeko(m_stream, off_t(block * kBlockSize), SEEK_SET) != 0)
    {
        m_block = -1;
        m_count = m_pos = 0;
        m_eof = true;
        return false;
    }
    const size_t n = std::fread(m_buffer, 1, kBlockSize, m_stream);
    m_block = n > 0 ? block : -1;
    m_count = int(n);
    m_pos = 0;
    m_eof = n == 0;
    return n > 0;
}

bool YViconLoaderBase::Need(int n)
{
    if (m_eof) return false;
    const int avail = m_count - m_pos;
    if (avail >= n) return true;
    // A block that was not full is the last one, so nothing can follow to complete the value.
    if (m_count < kBlockSize)
    {
        m_eof = true;
        return false;
    }
    // The value straddles two blocks: what is left of this one goes in front of the next.
    unsigned char keep[4];
    std::memcpy(keep, m_buffer + m_pos, size_t(avail));
    if (!Goto(m_block + 1)) return false;
    std::memcpy(m_buffer - avail, keep, size_t(avail));
    // The position turns negative, and m_buffer needs writable bytes in front of it for that. With
    // 1 byte left and a float wanted, reading starts at -1 and takes 3 bytes of the new block.
    m_pos = -avail;
    if (m_count - m_pos < n)
    {
        m_eof = true;
        return false;
    }
    return true;
}

bool YViconLoaderBase::GetChar(char& value)
{
    if (!Need(1)) return false;
    value = static_cast<char>(m_buffer[m_pos++]);
    return true;
}

bool YViconLoaderBase::GetChar(signed char& value)
{
    if (!Need(1)) return false;
    value = static_cast<signed char>(m_buffer[m_pos++]);
    return true;
}

bool YViconLoaderBase::GetChar(unsigned char& value)
{
    if (!Need(1)) return false;
    value = m_buffer[m_pos++];
    return true;
}

bool YViconLoaderBase::GetShort(short& value)
{
    // Need makes the bytes contiguous first, so the conversion can read them in place even when
    // they straddle two blocks.
    if (!Need(2)) return false;
    unsigned char native[2];
    YViconConvertShort(m_buffer + m_pos, m_processor, m_hostType, native);
    std::memcpy(&value, native, 2);
    m_pos += 2;
    return true;
}

bool YViconLoaderBase::GetShort(unsigned short& value)
{
    short v = 0;
    if (!GetShort(v)) return false;
    value = static_cast<unsigned short>(v);
    return true;
}

bool YViconLoaderBase::GetFloat(float& value)
{
    if (!Need(4)) return false;
    unsigned char native[4];
    YViconConvertFloat(m_buffer + m_pos, m_processor, m_hostType, native);
    std::memcpy(&value, native, 4);
    m_pos += 4;
    return true;
}

// The buffer needs n + 1 bytes. If the file ends early, the text read so far is terminated where
// it broke off, and the result is false.
bool YViconLoaderBase::GetString(char* buffer, int n)
{
    for (int i = 0; i < n; ++i)
    {
        if (!GetChar(buffer[i]))
        {
            buffer[i] = 0;
            return false;
        }
    }
    buffer[std::max(0, n)] = 0;
    return true;
}

bool YViconLoaderBase::SkipChar()
{
    return SkipString(1);
}

bool YViconLoaderBase::SkipShort()
{
    // Asking for the whole value first makes half a value at the end of the file a failure instead
    // of a partial skip.
    return Need(2) && SkipString(2);
}

bool YViconLoaderBase::SkipFloat()
{
    return Need(4) && SkipString(4);
}

bool YViconLoaderBase::SkipString(int64_t n)
{
    while (n > 0)
    {
        if (!Need(1)) return false;
        // Goes no further than the end of the loaded block; Need fetches the next one in the
        // following round. Carried-over bytes in front of the buffer are counted too, since m_pos
        // is then negative.
        const int take = int(std::min<int64_t>(n, m_count - m_pos));
        m_pos += take;
        n -= take;
    }
    return true;
}

bool YViconLoaderBase::SetReadPosition(int64_t offset)
{
    if (offset < 0) return false;
    if (!Goto(offset / kBlockSize)) return false;
    const int pos = int(offset % kBlockSize);
    // A position exactly at the end of the block's bytes is accepted, and the next read finds out
    // whether anything follows.
    if (pos > m_count)
    {
        m_eof = true;
        return false;
    }
    m_pos = pos;
    return true;
}

void YViconLoaderBase::PutChar(char value)
{
    PutBytes(&value, 1);
}

void YViconLoaderBase::PutChar(signed char value)
{
    PutBytes(&value, 1);
}

void YViconLoaderBase::PutChar(unsigned char value)
{
    PutBytes(&value, 1);
}

void YViconLoaderBase::PutString(const char* text, int n)
{
    if (text && n > 0) PutBytes(text, size_t(n));
}

void YViconLoaderBase::PutShort(short value)
{
    // Low byte first on every host, which suits the DEC files written here just as PutFloat does.
    const auto u = static_cast<uint16_t>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
    PutBytes(bytes, 2);
}

void YViconLoaderBase::PutShort(unsigned short value)
{
    PutShort(static_cast<short>(value));
}

void YViconLoaderBase::PutFloat(float value)
{
    unsigned char bytes[4];
    YViconFloatToDec(value, bytes);
    PutBytes(bytes, 4);
}

void YViconLoaderBase::PadChar(char c, int64_t n)
{
    for (; n > 0; --n)
        PutChar(c);
}

YViconTag YViconLoaderBase::PutShortTag(int value)
{
    // The value goes out now to hold its place, and the tag remembers where, so that Resolve can
    // overwrite it once the final one is known.
    YViconTag tag;
    tag.offset = Tell();
    tag.value = value;
    PutShort(static_cast<short>(value));
    return tag;
}

bool YViconLoaderBase::ReadHeader(FILE* stream)
{
    SetInput(stream);
    m_events.clear();
    m_walkEnded = false;
    m_processor = eViconIntel;
    // The processor byte is the fourth of block 2, wherever the parameter section starts.
    if (Goto(1) && m_count > 3)
    {
        // C3D numbers its processors 84 for Intel, 85 for DEC and 86 for MIPS. This has to be
        // settled before the first GetShort or GetFloat, since both convert by it; another value
        // leaves Intel in force.
        const int type = int(m_buffer[3]) - 83;
        if (type >= eViconIntel && type <= eViconMips) m_processor = type;
    }
    // Each fault text is set before the step it describes and cleared only at the end, so every
    // return in between reports the right one. A position of -1 means that no single byte is to
    // blame.
    m_headerFault = "header cut short";
    m_headerFaultAt = -1;
    m_headerMarkFault = false;
    if (!Goto(0)) return false;
    unsigned char first[2];
    if (!GetChar(first[0]) || !GetChar(first[1])) return false;
    m_headerFault = "not a C3D header: its second byte is not 0x50";
    m_headerFaultAt = 1;
    m_headerMarkFault = (first[1] >> 4) != 5;
    if (m_headerMarkFault) return false;
    m_headerFault = "header cut short";
    m_headerFaultAt = -1;
    // The low four bits of the mark byte extend the block number: bytes 02 50 give block 2, bytes
    // 01 51 give 0x101, which is 257.
    m_parameterBlock = (first[1] & 0x0F) << 8 | first[0];
    short points = 0, firstFrame = 0, lastFrame = 0, maxGap = 0, samples = 0, key = 0, events = 0;
    unsigned short analog = 0, dataStart = 0;
    float scale = 0.0f, rate = 0.0f;
    // The order of the reads is the layout of the header. Up to the frame rate it takes 24 bytes,
    // so skipping 274 leads to the event key at byte 298.
    if (!GetShort(points) || !GetShort(analog) || !GetShort(firstFrame) || !GetShort(lastFrame) ||
        !GetShort(maxGap) || !GetFloat(scale) || !GetShort(dataStart) || !GetShort(samples) || !GetFloat(rate) ||
        !SkipString(274) || !GetShort(key) || !GetShort(events))
        return false;
    if (events >= 0 && events <= 18)
    {
        m_events.resize(size_t(events));
        for (Event& event : m_events)
            if (!GetFloat(event.time)) return false;
        for (Event& event : m_events)
            if (!GetChar(event.flag)) return false;
        for (Event& event : m_events)
            if (!GetString(event.label, 4)) return false;
    }
    m_pointCount = points;
    m_analogCount = analog;
    m_firstFrame = firstFrame;
    m_lastFrame = lastFrame;
    m_maxGap = maxGap;
    m_dataStart = dataStart;
    m_analogSamples = samples;
    m_eventKey = key;
    // A negative scale is kept whatever its size, since its sign selects the float records. Zero,
    // NaN or a positive value outside the range gets the default.
    m_scale = scale < 0.0f || (scale > 0.001f && scale < 1000.0f) ? scale : 0.1449f;
    // Capture runs at 1,000 frames a second and more: any rate a time holds frames of is kept.
    m_frameRate = rate > 0.001f && double(rate) <= double(YTime::kTicksPerSecond) ? rate : 30.0f;
    // Both sections must start inside the file; the data section may start at its very end.
    const int64_t parameters = int64_t(m_parameterBlock - 1) * kBlockSize;
    const int64_t data = int64_t(m_dataStart - 1) * kBlockSize;
    m_headerFault = "the parameter or data section starts outside the file";
    // The parameter block is in the first word, the data start in the ninth.
    m_headerFaultAt = 0;
    // The mark is one nibble: a parameter section that cannot be there shows a file of another kind.
    m_headerMarkFault = m_parameterBlock < 2 || parameters >= m_fileSize;
    if (m_headerMarkFault) return false;
    m_headerFaultAt = 16;
    if (m_dataStart < 2 || data > m_fileSize) return false;
    // Parameters normally end where the data starts. If the data lies in front of them, only the
    // end of the file bounds the section.
    m_sectionEnd = data > parameters ? data : m_fileSize;
    m_headerFault = "";
    m_headerFaultAt = -1;
    return true;
}

bool YViconLoaderBase::StartParameterWalk()
{
    m_walkEnded = false;
    m_entriesRead = 0;
    // Steps over the four lead bytes of the section, the ones WriteParametersBase puts out.
    // ReadHeader must have succeeded before, because the start block comes from it.
    return Goto(m_parameterBlock - 1) && SkipString(4);
}

// Hands out one entry per call, groups as well as parameters, and the caller has to delete it.
// Null means the end of the section, a zero length or id, or an entry cut short.
YViconParameter* YViconLoaderBase::GetParameter()
{
    if (m_walkEnded || m_eof || ReadPosition() >= m_sectionEnd) return nullptr;
    signed char length = 0, id = 0;
    if (!GetChar(length) || !GetChar(id) || length == 0 || id == 0) return nullptr;
    auto* parameter = new YViconParameter(*this, length, id);
    if (!parameter->IsComplete())
    {
        delete parameter;
        m_walkEnded = true;
        return nullptr;
    }
    // Entries with a fault count as well, as long as their frame could be read.
    ++m_entriesRead;
    return parameter;
}

bool YViconLoaderBase::WriteHeader()
{
    // The parameter block and the data start may not be final yet, so both words are written as
    // tags, which ResolveHeaderTags fills in later.
    m_firstWordTag = std::make_unique<YViconTag>(PutShortTag(0x5000 | (m_parameterBlock & 0x0FFF)));
    PutShort(static_cast<short>(m_pointCount));
    PutShort(static_cast<short>(m_analogCount));
    PutShort(static_cast<short>(m_firstFrame));
    PutShort(static_cast<short>(m_lastFrame));
    PutShort(static_cast<short>(m_maxGap));
    PutFloat(m_scale);
    m_dataStartTag = std::make_unique<YViconTag>(PutShortTag(m_dataStart));
    PutShort(static_cast<short>(m_analogSamples));
    PutFloat(m_frameRate);
    // Brings the event key to byte 298, where ReadHeader expects it. The header ends after 302
    // bytes and is not padded here to a full block.
    PadChar(0, 274);
    PutShort(static_cast<short>(m_eventKey));
    PutShort(short(0));
    return IsOutputOK();
}

bool YViconLoaderBase::WriteParametersBase()
{
    // The block count is the third byte of the lead. EndParameterSection replaces it if the
    // section grows past the 8 blocks stated here.
    m_blockCountTag.offset = Tell() + 2;
    // The fourth byte names the processor: 0x55 is 85, DEC, which is the form PutFloat writes.
    // ReadHeader picks its conversion by this byte.
    const unsigned char lead[4] = {1, 0x50, 8, 0x55};
    PutBytes(lead, 4);
    // A group has a negative id, and its parameters carry the same number as a positive one: -1
    // here, 1 in the two helpers below.
    YViconParameter("POINT", -1, false, nullptr, nullptr).Write(*this);
    // Parameters of the group POINT, unlocked and without description.
    const auto scalar = [this](const char* name, uint32_t type, double value)
    {
        // No dimensions means a single element.
        YViconArray array(type, {});
        array = value;
        YViconParameter parameter(name, 1, false, nullptr, &array);
        parameter.Write(*this);
        return parameter.GetDataOffset();
    };
    const auto text = [this](const char* name, const char* value)
    {
        // The text is borrowed for the duration of the write, and its length goes out as the only
        // dimension, without a terminator.
        YViconArray array(const_cast<char*>(value), YViconArray::eCharacter, {int(std::strlen(value))});
        YViconParameter(name, 1, false, nullptr, &array).Write(*this);
    };
    scalar("USED", YViconArray::eShort, m_pointCount);
    scalar("FRAMES", YViconArray::eShort, m_lastFrame - m_firstFrame + 1);
    // The value is still 0, because the start of the data depends on how long this section
    // becomes. The offset kept here lets EndParameterSection write the real one.
    m_parameterDataStartTag.offset = scalar("DATA_START", YViconArray::eShort, 0);
    scalar("SCALE", YViconArray::eFloat, m_scale);
    scalar("RATE", YViconArray::eFloat, m_frameRate);
    text("X_SCREEN", "+X");
    text("Y_SCREEN", "+Z");
    text("UNITS", "mm  ");
    return IsOutputOK();
}

bool YViconLoaderBase::EndParameterSection()
{
    const int64_t at = Tell();
    // Rounds up to a whole block and numbers it from 1. With blocks of 512 bytes, an end at 1500
    // gives (1500 + 511) / 512 + 1 = 4, so 36 bytes of padding bring the data to 1536.
    const int64_t block = (at + kBlockSize - 1) / kBlockSize + 1;
    PadChar(0, (block - 1) * kBlockSize - at);
    m_dataStart = int(block);
    // Peers take the section's length from its block count: past 8 blocks, the real one.
    const int64_t blocks = block - m_parameterBlock;
    if (blocks > 8 && m_blockCountTag.offset >= 0)
    {
        const int64_t back = Tell();
        Seek(m_blockCountTag.offset, SEEK_SET);
        // The count has a single byte, so a longer section is stated as 255 blocks.
        PutChar(static_cast<unsigned char>(std::min<int64_t>(blocks, 255)));
        Seek(back, SEEK_SET);
    }
    if (m_parameterDataStartTag.offset >= 0) m_parameterDataStartTag.Resolve(*this, m_dataStart);
    return IsOutputOK();
}

// Comes after EndParameterSection, which sets m_dataStart. The call stands to the left of && so
// that the second tag is still written when the first one failed.
bool YViconLoaderBase::ResolveHeaderTags()
{
    bool ok = IsOutputOK();
    if (m_firstWordTag) ok = m_firstWordTag->Resolve(*this, 0x5000 + m_parameterBlock) && ok;
    if (m_dataStartTag) ok = m_dataStartTag->Resolve(*this, m_dataStart) && ok;
    return ok;
}

} // namespace ryxsdk_600

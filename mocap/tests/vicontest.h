// Test helpers of the C3D files: C3D bytes built by hand in any processor type (header, parameter
// entries, point records), and the loader and file object over a file of those bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vicontest
{

// Values in a processor type's representation: 1 Intel, 2 DEC, 3 MIPS.
struct Encoding
{
    int processor = 1;

    std::string Short(int value) const
    {
        const auto u = static_cast<uint16_t>(value);
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        return processor == 3 ? std::string{hi, lo} : std::string{lo, hi};
    }
    std::string Float(float value) const
    {
        if (processor == 2)
        {
            // A VAX F-float is the IEEE pattern of four times the value, its 16-bit halves swapped.
            if (value == 0.0f) return std::string(4, '\0');
            const uint32_t bits = std::bit_cast<uint32_t>(value * 4.0f);
            return Short(int(bits >> 16)) + Short(int(bits & 0xFFFF));
        }
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        std::string out(4, '\0');
        for (int k = 0; k < 4; ++k)
            out[size_t(processor == 3 ? 3 - k : k)] = char((bits >> (8 * k)) & 0xFF);
        return out;
    }
};

struct Header
{
    int points = 1;
    int analog = 0;
    int first = 1;
    int last = 1;
    float scale = -1.0f;
    int dataStart = 3;
    float rate = 30.0f;
    int parameterBlock = 2;
    int events = 0;
};

inline std::string HeaderBlock(const Encoding& e, const Header& h)
{
    std::string out;
    out += char(h.parameterBlock & 0xFF);
    out += char(0x50 | ((h.parameterBlock >> 8) & 0x0F));
    out += e.Short(h.points) + e.Short(h.analog) + e.Short(h.first) + e.Short(h.last) + e.Short(0);
    out += e.Float(h.scale) + e.Short(h.dataStart) + e.Short(1) + e.Float(h.rate);
    out.resize(298, '\0');
    out += e.Short(12345) + e.Short(h.events);
    out.resize(512, '\0');
    return out;
}

// One parameter entry: name, id, then (for a parameter) type, dimensions and data bytes, and a
// description. Without an offset, the offset word is computed.
inline constexpr int kAutoOffset = 0x7FFFFFFF;
inline std::string Entry(const Encoding& e, const std::string& name, int id, int type, const std::vector<int>& dims,
                         const std::string& data, const std::string& description = "", int offset = kAutoOffset)
{
    std::string payload;
    if (id > 0)
    {
        payload += char(type);
        payload += char(dims.size());
        for (int d : dims)
            payload += char(d);
        payload += data;
    }
    payload += char(description.size());
    payload += description;
    std::string out;
    out += char(name.size());
    out += char(id);
    out += name;
    out += e.Short(offset == kAutoOffset ? int(payload.size()) + 2 : offset);
    out += payload;
    return out;
}

inline std::string Group(const Encoding& e, const std::string& name, int number)
{
    return Entry(e, name, -number, 0, {}, "");
}

inline std::string Chars(const Encoding& e, const std::string& name, const std::string& text, int group = 1)
{
    return Entry(e, name, group, -1, {int(text.size())}, text);
}

// Labels of one width, as a two-dimensional character array.
inline std::string Labels(const Encoding& e, const std::vector<std::string>& labels, int width, int group = 1)
{
    std::string data;
    for (const std::string& label : labels)
        data += (label + std::string(size_t(width), ' ')).substr(0, size_t(width));
    return Entry(e, "LABELS", group, -1, {width, int(labels.size())}, data);
}

// Header, the parameter section from block 2 (four leading bytes, the entries, a zero end) padded
// to the data block the header names, then the data.
inline std::string File(const Encoding& e, const Header& h, const std::string& entries, const std::string& data)
{
    std::string out = HeaderBlock(e, h);
    out += std::string{1, 0x50, 1, char(83 + e.processor)};
    out += entries;
    out += std::string(2, '\0');
    out.resize(size_t(h.dataStart - 1) * 512, '\0');
    return out + data;
}

// A point record of floating data (fourth value -1 when invalid) or of integer data.
inline std::string FloatPoint(const Encoding& e, float x, float y, float z, bool valid = true)
{
    return e.Float(x) + e.Float(y) + e.Float(z) + e.Float(valid ? 0.0f : -1.0f);
}

inline std::string IntPoint(const Encoding& e, int x, int y, int z, bool valid = true)
{
    return e.Short(x) + e.Short(y) + e.Short(z) + std::string(1, '\0') + char(valid ? 0 : 0x80);
}

} // namespace vicontest

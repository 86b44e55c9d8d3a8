// What every fuzz target shares: a reader that splits the fuzzer's bytes into choices and texts, and
// the check that stops the run (as a crash the fuzzer keeps) when an invariant does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// An invariant of the code under test; a failure aborts so the fuzzer files the input.
#define FUZZ_CHECK(condition)                                                                              \
    do                                                                                                     \
    {                                                                                                      \
        if (!(condition))                                                                                  \
        {                                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);             \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (0)

namespace ryxfuzz
{

// Reads the input front to back. Texts end at a NUL byte (or the end), so that a corpus file stays
// readable as lines of text and the fuzzer's dictionary words land inside one text.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    uint8_t Byte()
    {
        return m_at < m_size ? m_data[m_at++] : 0;
    }
    bool Bool() { return Byte() & 1; }
    // A value in lo..hi from one byte (two for wider ranges).
    int Int(int lo, int hi)
    {
        const unsigned span = static_cast<unsigned>(hi - lo) + 1u;
        unsigned raw = Byte();
        if (span > 256) raw = raw << 8 | Byte();
        return lo + static_cast<int>(raw % span);
    }
    int64_t Int64()
    {
        uint64_t v = 0;
        for (int k = 0; k < 8; ++k)
            v = v << 8 | Byte();
        return static_cast<int64_t>(v);
    }
    // The bytes up to the next NUL (consumed) or the end; at most max of them are kept.
    std::string Text(size_t max = SIZE_MAX)
    {
        // Found at once: a byte-by-byte copy of a long text cost more than reading it.
        if (m_at >= m_size) return std::string();
        const uint8_t* start = m_data + m_at;
        const void* nul = std::memchr(start, 0, m_size - m_at);
        const size_t length = nul != nullptr ? size_t(static_cast<const uint8_t*>(nul) - start) : m_size - m_at;
        std::string s(reinterpret_cast<const char*>(start), length < max ? length : max);
        m_at += length;
        if (m_at < m_size) ++m_at;
        return s;
    }
    // Everything left, NUL bytes included.
    std::string Rest()
    {
        std::string s(reinterpret_cast<const char*>(m_data) + m_at, m_size - m_at);
        m_at = m_size;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The input split into its lines (without the line ends); used where the input is a list of texts.
inline std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A private folder for the targets that touch the disk, made once per process and removed at exit:
// in the memory file system /dev/shm where there is one, since on a disk file system the files each
// input makes, renames and removes cost a target like obj a quarter of its time; else in the
// temporary folder.
inline const std::string& Sandbox()
{
    static const std::string folder = []
    {
        std::string pattern = "/dev/shm/ryxfuzz.XXXXXX";
        if (!mkdtemp(pattern.data()))
        {
            pattern = (std::filesystem::temp_directory_path() / "ryxfuzz.XXXXXX").string();
            if (!mkdtemp(pattern.data())) std::abort();
        }
        static const std::string made = pattern;
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(made, ignored);
            });
        return pattern;
    }();
    return folder;
}

// True for one input in oneIn, drawn from a hash of all its bytes, so that every change to an input
// draws again: a target that reads most inputs from memory takes the slow road through a file on
// disk for that slice only, however many inputs of the corpus took it.
inline uint32_t Hash(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

inline bool InSlice(const uint8_t* data, size_t size, unsigned oneIn)
{
    return Hash(data, size) % oneIn == 0;
}

// Keeps a value computed from what was read, so that the reads are not optimised away.
inline volatile unsigned gKept;
inline void Keep(unsigned value)
{
    gKept = value;
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ryxfuzz

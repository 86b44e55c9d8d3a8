// File container: the cipher and CRC layers over a 256 MB memory file (sequential write and read,
// 4-byte patches every 40 bytes, the CRC of the whole file) next to a memcpy of the same bytes; and
// record parsing of binary and ASCII lists at two sizes ten times apart.
#include "ryxfile/ycrcfile.h"
#include "ryxfile/yencryptedfile.h"
#include "ryxfile/yryxfieldlist.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// 268,435,456 bytes, below 2^31, so offsets and sizes survive the casts to int and unsigned
// further down.
constexpr size_t kFileSize = size_t(256) << 20;
// Divides kFileSize exactly, into 4096 chunks. The write and read loops rely on that, since they
// never shorten a last chunk.
constexpr unsigned kChunk = 64 * 1024;
const unsigned char kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

std::vector<unsigned char>& Source()
{
    static std::vector<unsigned char> bytes = []
    {
        std::vector<unsigned char> b(kFileSize);
        // Only bits 24 to 31 of the product are kept, which gives a fixed but scattered pattern: i
        // = 1 yields 158, i = 2 yields 60.
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
        return b;
    }();
    return bytes;
}

// One block shared by all the 256 MB benchmarks, so each finds whatever bytes the one before it
// left there.
std::vector<unsigned char>& Image()
{
    static std::vector<unsigned char> bytes(kFileSize);
    return bytes;
}

// Both blocks made and touched before any timing starts.
void Prepare()
{
    Source();
    Image();
}

// A cipher layer from offset 0 over the whole memory image.
YEncryptedFile* CipherOver(std::vector<unsigned char>& image, YChainedFile::EMode mode)
{
    // The bottom file is made on the heap and no caller here deletes it; the cipher layer gets
    // true as its last argument, where Crc256MB passes false for a bottom on the stack.
    YChainedFile* bottom = new YChainedFile(0, nullptr, YChainedFile::eClosed, false);
    bottom->Open(image.data(), unsigned(image.size()));
    return new YEncryptedFile(kKey, 0, bottom, mode, true);
}

void Memcpy256MB(benchmark::State& state)
{
    Prepare();
    for (auto _ : state)
    {
        std::memcpy(Image().data(), Source().data(), kFileSize);
        // Makes the compiler treat the copied bytes as observed, so the memcpy can't be dropped as
        // a dead store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void CipherWrite256MB(benchmark::State& state)
{
    Prepare();
    for (auto _ : state)
    {
        // A new layer for each iteration starts again at offset 0; making, closing and deleting it
        // are part of the measured time.
        YEncryptedFile* cipher = CipherOver(Image(), YChainedFile::eWriting);
        for (size_t at = 0; at < kFileSize; at += kChunk)
            cipher->Write(Source().data() + at, kChunk);
        cipher->Close();
        delete cipher;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void CipherRead256MB(benchmark::State& state)
{
    Prepare();
    // One chunk is reused for the whole read, so the figure leaves out the cost of filling a
    // second 256 MB block.
    std::vector<unsigned char> out(kChunk);
    for (auto _ : state)
    {
        YEncryptedFile* cipher = CipherOver(Image(), YChainedFile::eReading);
        for (size_t at = 0; at < kFileSize; at += kChunk)
            cipher->Read(out.data(), kChunk);
        benchmark::DoNotOptimize(out.data());
        cipher->Close();
        delete cipher;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// What the record writer does when it fills in headers: a few bytes at a time, away from the end.
void CipherPatchEvery40Bytes256MB(benchmark::State& state)
{
    Prepare();
    for (auto _ : state)
    {
        YEncryptedFile* cipher = CipherOver(Image(), YChainedFile::eWriting);
        // The bound keeps the whole patch inside the image: the last one starts at 268,435,440 and
        // ends 12 bytes before the end.
        for (size_t at = 0; at + 4 <= kFileSize; at += 40)
        {
            cipher->SetPosition(int(at));
            cipher->Write("head", 4);
        }
        cipher->Close();
        delete cipher;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFileSize / 40));
    // Counts the full image although only 4 of every 40 bytes are written, so the rate reads as
    // time per file, like the others.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void Crc256MB(benchmark::State& state)
{
    Prepare();
    // Puts known content back, because the cipher benchmarks write to the same image.
    std::memcpy(Image().data(), Source().data(), kFileSize);
    uint32_t crc = 0;
    for (auto _ : state)
    {
        YChainedFile bottom(0, nullptr, YChainedFile::eClosed, false);
        bottom.Open(Image().data(), unsigned(kFileSize));
        // Declared after the bottom file it points to, so it is destroyed first.
        YCrcFile layer(0, &bottom, YChainedFile::eReading, false);
        // The XOR only keeps each result in use; equal values cancel out in pairs, so the final
        // number is no checksum to compare.
        crc ^= layer.ReadCrc();
    }
    benchmark::DoNotOptimize(crc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// A binary list of n records, big-endian, each with three values; distinct names or one name.
std::vector<unsigned char> BinaryList(int n, bool distinctNames)
{
    std::vector<unsigned char> bytes;
    auto put32 = [&](uint32_t v)
    {
        // High byte first: 43 becomes 0, 0, 0, 43.
        for (int k = 3; k >= 0; --k)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * k)));
    };
    for (int i = 0; i < n; ++i)
    {
        const std::string name = distinctNames ? "Property" + std::to_string(i) : std::string("Key");
        const size_t start = bytes.size();
        // Each value is a type letter plus its data: 'I' 1 + 4, 'D' 1 + 8, 'S' 1 + 4 for the
        // length, then 8 characters; 27 in all. Changing a value below means changing this sum.
        const uint32_t valueBytes = 5 + 9 + 5 + 8;
        // The record's end counted from the start of the list, not its length. The 13 covers three
        // 32-bit numbers and the name's length byte: with the name "Key" the first record ends at
        // 43, the second at 86.
        put32(uint32_t(start + 13 + name.size() + valueBytes));
        put32(3);
        put32(valueBytes);
        // A single byte holds the length, so names must stay under 256 characters; the longest
        // here, "Property199999", has 14.
        bytes.push_back(static_cast<unsigned char>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back('I');
        put32(uint32_t(i));
        bytes.push_back('D');
        // The high half of the double 1.0; the low half follows as zero.
        put32(0x3FF00000u);
        put32(0);
        bytes.push_back('S');
        put32(8);
        bytes.insert(bytes.end(), {'M', 'o', 'd', 'e', 'l', ':', ':', 'X'});
    }
    // As long as a record header with an empty name, with end offset, value count, value bytes and
    // name length all zero.
    bytes.insert(bytes.end(), 13, 0);
    return bytes;
}

std::vector<unsigned char> AsciiList(int n, bool distinctNames)
{
    std::string text = "; list\n";
    // Gives the same kinds of values as the binary list, one record per line, such as Property7:
    // 7,1.5,"Model::X".
    for (int i = 0; i < n; ++i)
        text += (distinctNames ? "Property" + std::to_string(i) : std::string("Key")) + ": " +
                std::to_string(i) + ",1.5,\"Model::X\"\n";
    return std::vector<unsigned char>(text.begin(), text.end());
}

void Parse(benchmark::State& state, bool binary)
{
    const int n = int(state.range(0));
    const bool distinct = state.range(1) != 0;
    // Built once outside the timed loop; the file opened below works on this buffer, which
    // therefore has to outlive it.
    std::vector<unsigned char> bytes = binary ? BinaryList(n, distinct) : AsciiList(n, distinct);
    for (auto _ : state)
    {
        YChainedFile file(0, nullptr, YChainedFile::eClosed, false);
        file.Open(bytes.data(), unsigned(bytes.size()));
        // File and list are new in each iteration, so no parse starts with names or records from
        // an earlier one; setting up and destroying them is timed too.
        YRyxFieldList list(&file, 0, binary, true);
        benchmark::DoNotOptimize(list.Parse());
        benchmark::DoNotOptimize(list.GetFieldCount());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["records"] = n;
}

void ParseBinary(benchmark::State& state)
{
    Parse(state, true);
}

void ParseAscii(benchmark::State& state)
{
    Parse(state, false);
}
} // namespace

BENCHMARK(Memcpy256MB)->Unit(benchmark::kMillisecond);
BENCHMARK(CipherWrite256MB)->Unit(benchmark::kMillisecond);
BENCHMARK(CipherRead256MB)->Unit(benchmark::kMillisecond);
BENCHMARK(CipherPatchEvery40Bytes256MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Crc256MB)->Unit(benchmark::kMillisecond);
// Records, then 1 for distinct names (the name set grows) or 0 for one name (instances grow).
BENCHMARK(ParseBinary)
    ->Args({20000, 1})
    ->Args({200000, 1})
    ->Args({20000, 0})
    ->Args({200000, 0})
    ->Unit(benchmark::kMillisecond);
// The same argument pairs as the binary runs, so the two encodings compare case by case, and
// 20,000 against 200,000 shows whether time grows in step with the records.
BENCHMARK(ParseAscii)
    ->Args({20000, 1})
    ->Args({200000, 1})
    ->Args({20000, 0})
    ->Args({200000, 0})
    ->Unit(benchmark::kMillisecond);

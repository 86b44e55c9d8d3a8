// The RYX file object on large files: a binary file of small fields (10,000,000 per GB, in object
// blocks of 1,000) followed by 100 MB raw values up to the size, and an ASCII file of small fields,
// once with short doubles (0.5 steps) and once with doubles of seventeen digits (thirds); each
// written, then read back field by field. The argument is the file's size in MB (1024 and 102
// binary, 100 and 10 ASCII: ten times apart). The binary file is also written and read enciphered
// (every byte after the key block through the cipher layer). Every run also copies the file it made
// to another file and reports that time, the ratio to it, and the peak memory of the operation.
#include "ryxfile/yryx.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ryxsdk_600;
using namespace ryxbench;

namespace
{
constexpr int kFieldsPerObject = 1000;
constexpr int64_t kMB = int64_t(1) << 20;
constexpr int64_t kRawValue = 100 * kMB;
constexpr int kRawPiece = 512 * 1024;
// Bytes of one small binary field ("Pnn", 'I', 'D' and a 6-character 'S') and of one object's
// record around its block.
constexpr int64_t kBinaryFieldBytes = 16 + 5 + 9 + 11;
constexpr int64_t kAsciiFieldBytes = 30;
constexpr int64_t kAsciiLongFieldBytes = 42;

const std::string& Folder()
{
    return ryxbench::TempFolder("ryxbench");
}

// The three encodings measured, ASCII with short and with long doubles.
enum class Kind
{
    eBinary,
    eAscii,
    eEnciphered,
    eAsciiLong
};

std::string FileFor(Kind kind, int64_t megabytes)
{
    static const char* const kPrefixes[] = {"binary_", "ascii_", "enciphered_", "ascii_long_"};
    return Folder() + "/" + kPrefixes[int(kind)] + std::to_string(megabytes) + ".ryx";
}

void WriteFile(const std::string& path, Kind kind, int64_t megabytes)
{
    const bool binary = kind != Kind::eAscii && kind != Kind::eAsciiLong;
    const bool thirds = kind == Kind::eAsciiLong;
    const int64_t bytes = megabytes * kMB;
    const int64_t perField = binary ? kBinaryFieldBytes : thirds ? kAsciiLongFieldBytes : kAsciiFieldBytes;
    // Binary: 10,000,000 fields per GB, raw values for the rest; ASCII: fields only.
    const int64_t fields = binary ? bytes / 1024 * 10000000 / kMB : bytes / perField;
    const int64_t objects = (fields + kFieldsPerObject - 1) / kFieldsPerObject;
    YRyx file;
    if (!file.ProjectCreate(path.c_str(), binary, kind == Kind::eEnciphered, nullptr)) std::abort();
    char name[8] = "P00";
    for (int64_t o = 0; o < objects; ++o)
    {
        const std::string object = "Model::Object" + std::to_string(o);
        file.FieldWriteObjectBegin("Object", object.c_str(), "Mesh");
        for (int f = 0; f < kFieldsPerObject; ++f)
        {
            name[1] = char('0' + f / 10 % 10);
            name[2] = char('0' + f % 10);
            file.FieldWriteBegin(name);
            file.FieldWriteI(f);
            file.FieldWriteD(thirds ? f / 3.0 + double(o) : f * 0.5);
            file.FieldWriteC("value1");
            file.FieldWriteEnd();
        }
        file.FieldWriteObjectEnd();
    }
    if (binary)
    {
        std::vector<char> piece(kRawPiece, 'r');
        for (int64_t left = bytes - objects * kFieldsPerObject * perField; left > 0; left -= kRawValue)
        {
            const int64_t size = left < kRawValue ? left : kRawValue;
            file.FieldWriteBegin("Media");
            file.BinaryWriteRawSize(int(size));
            for (int64_t done = 0; done < size; done += kRawPiece)
                file.BinaryWriteRawBlock(piece.data(), int(size - done < kRawPiece ? size - done : kRawPiece));
            file.FieldWriteEnd();
        }
    }
    if (!file.ProjectClose()) std::abort();
}

// Reads every value of every field of every object, and every raw value; returns a checksum.
double ReadFile(const std::string& path)
{
    YRyx file;
    if (!file.ProjectOpen(path.c_str(), false, true, nullptr)) std::abort();
    double sum = 0.0;
    while (file.FieldReadBegin("Object"))
    {
        sum += double(std::strlen(file.FieldReadC()));
        if (file.FieldReadBlockBegin())
        {
            for (int f = 0; f < file.FieldGetCount(); ++f)
            {
                const int instances = file.FieldGetInstanceCount(file.FieldGetName(f));
                for (int n = 0; n < instances && file.FieldReadBegin(f, n); ++n)
                {
                    sum += file.FieldReadI();
                    sum += file.FieldReadD();
                    sum += double(file.FieldReadC()[0]);
                    file.FieldReadEnd();
                }
            }
            file.FieldReadBlockEnd();
        }
        file.FieldReadEnd();
    }
    int length = 0;
    while (file.FieldReadBegin("Media"))
    {
        const char* raw = file.FieldReadR(length);
        sum += raw != nullptr ? raw[length / 2] + length : 0;
        file.FieldReadEnd();
    }
    return sum;
}

void Report(benchmark::State& state, const std::string& path, double seconds, double peak)
{
    const double copy = CopySeconds({path});
    const double iterations = double(state.iterations());
    state.counters["MB"] = double(std::filesystem::file_size(path)) / double(kMB);
    state.counters["copy_s"] = copy;
    state.counters["ratio"] = seconds / iterations / copy;
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(int64_t(iterations) * int64_t(std::filesystem::file_size(path)));
}

void Write(benchmark::State& state, Kind kind)
{
    const int64_t megabytes = state.range(0);
    const std::string path = FileFor(kind, megabytes);
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state)
    {
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        WriteFile(path, kind, megabytes);
        seconds += Seconds(start);
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, path, seconds, peak);
}

void Read(benchmark::State& state, Kind kind)
{
    const int64_t megabytes = state.range(0);
    const std::string path = FileFor(kind, megabytes);
    if (!std::filesystem::exists(path)) WriteFile(path, kind, megabytes);
    double seconds = 0.0;
    double peak = 0.0;
    for (auto _ : state)
    {
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadFile(path));
        seconds += Seconds(start);
        peak = std::max(peak, PeakMemoryMB());
    }
    Report(state, path, seconds, peak);
}

void BinaryWrite(benchmark::State& state)
{
    Write(state, Kind::eBinary);
}

void BinaryRead(benchmark::State& state)
{
    Read(state, Kind::eBinary);
}

void EncipheredWrite(benchmark::State& state)
{
    Write(state, Kind::eEnciphered);
}

void EncipheredRead(benchmark::State& state)
{
    Read(state, Kind::eEnciphered);
}

void AsciiWrite(benchmark::State& state)
{
    Write(state, Kind::eAscii);
}

void AsciiRead(benchmark::State& state)
{
    Read(state, Kind::eAscii);
}

void AsciiLongWrite(benchmark::State& state)
{
    Write(state, Kind::eAsciiLong);
}

void AsciiLongRead(benchmark::State& state)
{
    Read(state, Kind::eAsciiLong);
}
} // namespace

BENCHMARK(BinaryWrite)->Arg(102)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BinaryRead)->Arg(102)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EncipheredWrite)->Arg(102)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EncipheredRead)->Arg(102)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsciiWrite)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsciiRead)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsciiLongWrite)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(AsciiLongRead)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

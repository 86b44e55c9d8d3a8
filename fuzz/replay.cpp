// The replay driver of the normal build: runs a fuzz target once on every file of the folders (or on
// the files) named on its command line, so CTest replays each corpus without the fuzzing engine.
// A fault aborts as it would under the fuzzer; an empty or missing corpus fails.
#include "fuzz/fuzzinput.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace
{
std::vector<uint8_t> ReadAll(const std::filesystem::path& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
} // namespace

int main(int argc, char** argv)
{
    // made absolute first: a target may change the current folder when it starts
    std::vector<std::filesystem::path> named;
    for (int i = 1; i < argc; ++i)
        named.push_back(std::filesystem::absolute(argv[i]));
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::path& path : named)
    {
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
        {
            for (const auto& entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file()) files.push_back(entry.path());
        }
        else if (std::filesystem::is_regular_file(path, error))
            files.push_back(path);
        else
        {
            std::cerr << "replay: no such file or folder: " << path << '\n';
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty())
    {
        std::cerr << "replay: no input to replay\n";
        return 2;
    }
    for (const auto& file : files)
    {
        bool ok = false;
        const std::vector<uint8_t> bytes = ReadAll(file, ok);
        if (!ok)
        {
            std::cerr << "replay: cannot read " << file << '\n';
            return 2;
        }
        // the engine never hands a target a null pointer, even for an empty input
        static const uint8_t kNothing = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    }
    std::cout << "replayed " << files.size() << " inputs\n";
    return 0;
}

// Helpers shared by the benchmarks that work on files: a private folder removed at exit, wall
// and CPU time, and the peak resident memory of an operation.
#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace ryxbench
{

// A folder made once per program in the temporary folder, named from prefix, removed at exit. The
// name is never destroyed: the exit handler that removes the folder runs after static destructors.
inline const std::string& TempFolder(const char* prefix = "ryxbench")
{
    static const std::string* const folder = [prefix]
    {
        auto* made = new std::string((std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string());
        if (mkdtemp(made->data()) == nullptr) std::abort();
        std::atexit([] { std::filesystem::remove_all(TempFolder()); });
        return made;
    }();
    return *folder;
}

// A field of /proc/self/status in kB ("VmHWM:", "VmRSS:").
inline double StatusKB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::char_traits<char>::length(field);
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + length, nullptr);
    return 0.0;
}

// Peak resident memory since the last reset, in MB.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline double PeakMemoryMB()
{
    return StatusKB("VmHWM:") / 1024.0;
}

// An operation's own growth of the resident set: the heap's free pages go back to the system
// first, so that what an earlier, larger operation left behind neither shows in the peak nor
// hides the growth; then the peak is counted from the resident set at the start.
class ResidentGrowth
{
public:
    ResidentGrowth()
    {
        malloc_trim(0);
        ResetPeakMemory();
        m_startKB = StatusKB("VmRSS:");
    }

    double MB() const { return (StatusKB("VmHWM:") - m_startKB) / 1024.0; }

private:
    double m_startKB = 0.0;
};

// The process's CPU seconds so far: a section's cost on a machine other work shares.
inline double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The process's CPU seconds spent in the kernel so far (page faults, reads): on a machine that
// hands out fresh memory slowly, a large load's time is mostly this.
inline double KernelSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

inline double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Copies each file to a new file in 1 MB pieces and removes the copies: the time of moving the
// same bytes through the system, the yardstick of a file operation.
inline double CopySeconds(const std::vector<std::string>& paths)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> buffer(size_t(1) << 20);
    for (const std::string& path : paths)
    {
        const int in = open(path.c_str(), O_RDONLY);
        const int out = open((path + ".copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t got;
        while ((got = read(in, buffer.data(), buffer.size())) > 0)
            if (write(out, buffer.data(), size_t(got)) != got) break;
        close(in);
        close(out);
    }
    const double seconds = Seconds(start);
    for (const std::string& path : paths)
        unlink((path + ".copy").c_str());
    return seconds;
}

} // namespace ryxbench

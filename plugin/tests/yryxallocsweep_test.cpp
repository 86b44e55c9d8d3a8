// Every allocation failing in turn: each writer row and reader row of the exporter's and importer's
// tables, the plug-in's RYXExport and RYXImport of scenes of the host's pool, and the host's load of
// those scenes, run with the n-th allocation of the operation failing, for every n of the run (a
// sample of them in the test suite). Each run ends in the plain success (the same bytes, scene and
// messages) or in a failure that says "Not enough memory" and names the file, with the user's file
// as it was and nothing beside it, and the caller's scene as it was; and the next command of the same
// session succeeds as the plain one. A run that crashes, or that a sanitizer stops, fails its cell.
//
// The allocations are counted by this program's own allocation functions, which stand in front of the
// C library's (or the address sanitizer's): malloc and its kin, and operator new where the sanitizer
// gives its own. They count only while a run is armed, on the thread that armed it.
#include "foundation/tests/sweeptable.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxshape.h"
#include "plugin/ryxsorn.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornroundtrip.h"
#include "plugin/tests/ryxsornsweep.h"
#include "plugin/tests/ryxsorntest.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hglobal.h"
#include "sornapi/hscenefile.h"

#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The allocation functions. Under the thread sanitizer, or a clang sanitizer whose runtime is linked
// into the program, the program cannot stand in front of them: the sweep skips there.
#if defined(__SANITIZE_THREAD__)
#define RYX_ALLOC_SWEEP_OFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || (defined(__clang__) && __has_feature(address_sanitizer))
#define RYX_ALLOC_SWEEP_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RYX_ALLOC_SWEEP_ASAN 1
#include <sanitizer/lsan_interface.h>
#endif

namespace allocfault
{
// Armed on one thread: its allocations are counted, and the one whose number is gFailAt fails.
static thread_local bool tArmed = false;
static thread_local bool tPaused = false;
static long gCount = 0;
static long gFailAt = 0;
static bool gFired = false;
// Where the failing allocation was made, kept when asked (RYX_ALLOCSWEEP_WHERE=1).
static bool gKeepWhere = false;
static void* gWhere[40];
static int gWhereDepth = 0;

bool Available()
{
#ifdef RYX_ALLOC_SWEEP_OFF
    return false;
#else
    return true;
#endif
}
// Code whose allocations fail (ArmWithin): those made with a frame's return address in
// (gWithinBegin, gWithinEnd], from the gWithinSkip + 1-th on, gWithinLeft of them.
static const char* gWithinBegin = nullptr;
static const char* gWithinEnd = nullptr;
static long gWithinSkip = 0;
static long gWithinLeft = 0;

// Counts from now on; the failAt-th allocation fails (0: none does).
void Arm(long failAt)
{
    static const bool keep = [] {
        const char* where = std::getenv("RYX_ALLOCSWEEP_WHERE");
        void* warm[4];
#ifdef RYX_ALLOC_SWEEP_ASAN
        // what the loader keeps of it is no leak of ours
        __lsan::ScopedDisabler loading;
#endif
        backtrace(warm, 4); // its first call loads what it needs
        return where && *where == '1';
    }();
    gKeepWhere = keep;
    gCount = 0;
    gFailAt = failAt;
    gFired = false;
    gWithinLeft = 0;
    tPaused = false;
    tArmed = true;
}
// Counts from now on; of the allocations made while the code of (begin, end] runs (it or what it
// calls), the first-th and the count - 1 after it fail.
void ArmWithin(const char* begin, const char* end, long first, long count)
{
    Arm(0);
    gWithinBegin = begin;
    gWithinEnd = end;
    gWithinSkip = first - 1;
    gWithinLeft = count;
}
// Stops counting; the allocations counted.
long Disarm()
{
    tArmed = false;
    return gCount;
}
bool Fired()
{
    return gFired;
}
// The program's own frames of the failing allocation, as offsets into the program ("" unless asked).
std::string Where()
{
    if (!gKeepWhere || !gFired) return "";
    std::string text;
    for (int i = 2; i < gWhereDepth; ++i)
    {
        Dl_info info;
        if (!dladdr(gWhere[i], &info) || !info.dli_fname || !std::strstr(info.dli_fname, "plugin_tests")) continue;
        char offset[32];
        std::snprintf(offset, sizeof offset, " 0x%zx", size_t(static_cast<char*>(gWhere[i]) - static_cast<char*>(info.dli_fbase)) - 1);
        text += offset;
    }
    return text;
}
// A stretch of the caller's own work inside an armed run: not counted.
class Pause
{
public:
    Pause() : m_was(tPaused) { tPaused = true; }
    ~Pause() { tPaused = m_was; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    bool m_was;
};
} // namespace allocfault

#ifndef RYX_ALLOC_SWEEP_OFF
// Nothing here may be instrumented: the sanitizer's runtime calls these before it is ready.
#define RYX_ALLOC_RAW __attribute__((no_sanitize("address", "undefined"), noinline))

namespace
{
using AllocMalloc = void* (*)(size_t);
using AllocCalloc = void* (*)(size_t, size_t);
using AllocRealloc = void* (*)(void*, size_t);
using AllocFree = void (*)(void*);
using AllocMemalign = void* (*)(size_t, size_t);
using AllocPosixMemalign = int (*)(void**, size_t, size_t);

struct AllocNext
{
    AllocMalloc malloc;
    AllocCalloc calloc;
    AllocRealloc realloc;
    AllocFree free;
    AllocMemalign memalign;
    AllocMemalign aligned_alloc;
    AllocPosixMemalign posix_memalign;
    AllocMalloc valloc;
    AllocMalloc pvalloc;
};
AllocNext gAllocNext;
int gAllocResolving = 0;

// What the lookup of the next functions allocates, before they are known: a small arena never freed.
alignas(16) char gAllocBoot[1 << 16];
size_t gAllocBootUsed = 0;

RYX_ALLOC_RAW bool AllocIsBoot(const void* p)
{
    return static_cast<const char*>(p) >= gAllocBoot && static_cast<const char*>(p) < gAllocBoot + sizeof gAllocBoot;
}

RYX_ALLOC_RAW void* AllocBoot(size_t size)
{
    const size_t rounded = (size + 31) & ~size_t(15);
    if (gAllocBootUsed + rounded > sizeof gAllocBoot) return nullptr;
    char* block = gAllocBoot + gAllocBootUsed + 16;
    gAllocBootUsed += rounded;
    *reinterpret_cast<size_t*>(block - 16) = size;
    return block;
}

RYX_ALLOC_RAW void AllocResolve()
{
    if (gAllocNext.free || gAllocResolving) return;
    gAllocResolving = 1;
    AllocNext next;
    next.malloc = reinterpret_cast<AllocMalloc>(dlsym(RTLD_NEXT, "malloc"));
    next.calloc = reinterpret_cast<AllocCalloc>(dlsym(RTLD_NEXT, "calloc"));
    next.realloc = reinterpret_cast<AllocRealloc>(dlsym(RTLD_NEXT, "realloc"));
    next.memalign = reinterpret_cast<AllocMemalign>(dlsym(RTLD_NEXT, "memalign"));
    next.aligned_alloc = reinterpret_cast<AllocMemalign>(dlsym(RTLD_NEXT, "aligned_alloc"));
    next.posix_memalign = reinterpret_cast<AllocPosixMemalign>(dlsym(RTLD_NEXT, "posix_memalign"));
    next.valloc = reinterpret_cast<AllocMalloc>(dlsym(RTLD_NEXT, "valloc"));
    next.pvalloc = reinterpret_cast<AllocMalloc>(dlsym(RTLD_NEXT, "pvalloc"));
    next.free = reinterpret_cast<AllocFree>(dlsym(RTLD_NEXT, "free"));
    gAllocNext = next;
    gAllocResolving = 0;
}

} // namespace

// Where a debugger stops to see which allocation fails ("break ryx_alloc_fault_fired").
extern "C" RYX_ALLOC_RAW void ryx_alloc_fault_fired()
{
    asm volatile("");
}

namespace
{
// True when this allocation is the one to fail.
RYX_ALLOC_RAW bool AllocFails()
{
    if (!allocfault::tArmed || allocfault::tPaused) return false;
    const long number = ++allocfault::gCount;
    if (allocfault::gWithinLeft > 0)
    {
        void* frames[40];
        allocfault::tPaused = true;
        const int depth = backtrace(frames, 40);
        allocfault::tPaused = false;
        bool within = false;
        bool exception = false;
        for (int i = 1; i < depth && !within && !exception; ++i)
        {
            within = static_cast<const char*>(frames[i]) > allocfault::gWithinBegin &&
                     static_cast<const char*>(frames[i]) <= allocfault::gWithinEnd;
            // the C++ runtime's own, for an exception thrown there (it has a pool to fall back on)
            Dl_info info;
            exception = i < 4 && dladdr(frames[i], &info) && info.dli_sname &&
                        std::strcmp(info.dli_sname, "__cxa_allocate_exception") == 0;
        }
        if (!within || exception) return false;
        if (allocfault::gWithinSkip > 0)
        {
            --allocfault::gWithinSkip;
            return false;
        }
        --allocfault::gWithinLeft;
    }
    else if (number != allocfault::gFailAt)
        return false;
    allocfault::gFired = true;
    ryx_alloc_fault_fired();
    if (allocfault::gKeepWhere)
    {
        allocfault::tPaused = true;
        allocfault::gWhereDepth = backtrace(allocfault::gWhere, 40);
        allocfault::tPaused = false;
    }
    // As the C library's own failure: errno says why.
    errno = ENOMEM;
    return true;
}
} // namespace

extern "C" {
RYX_ALLOC_RAW void* malloc(size_t size)
{
    AllocResolve();
    if (!gAllocNext.malloc) return AllocBoot(size);
    return AllocFails() ? nullptr : gAllocNext.malloc(size);
}

RYX_ALLOC_RAW void* calloc(size_t count, size_t size)
{
    AllocResolve();
    if (!gAllocNext.calloc)
    {
        // The arena is zero and never reused.
        return size != 0 && count > SIZE_MAX / size ? nullptr : AllocBoot(count * size);
    }
    return AllocFails() ? nullptr : gAllocNext.calloc(count, size);
}

RYX_ALLOC_RAW void* realloc(void* block, size_t size)
{
    AllocResolve();
    if (block && AllocIsBoot(block))
    {
        void* moved = malloc(size);
        const size_t had = *reinterpret_cast<size_t*>(static_cast<char*>(block) - 16);
        for (size_t i = 0; moved && i < had && i < size; ++i)
            static_cast<char*>(moved)[i] = static_cast<char*>(block)[i];
        return moved;
    }
    if (!gAllocNext.realloc) return AllocBoot(size);
    // A block given back (size 0) is no allocation.
    if (size != 0 && AllocFails()) return nullptr;
    return gAllocNext.realloc(block, size);
}

RYX_ALLOC_RAW void free(void* block)
{
    if (!block || AllocIsBoot(block)) return;
    AllocResolve();
    if (gAllocNext.free) gAllocNext.free(block);
}

RYX_ALLOC_RAW void* memalign(size_t alignment, size_t size)
{
    AllocResolve();
    return !gAllocNext.memalign || AllocFails() ? nullptr : gAllocNext.memalign(alignment, size);
}

RYX_ALLOC_RAW void* aligned_alloc(size_t alignment, size_t size)
{
    AllocResolve();
    return !gAllocNext.aligned_alloc || AllocFails() ? nullptr : gAllocNext.aligned_alloc(alignment, size);
}

RYX_ALLOC_RAW int posix_memalign(void** block, size_t alignment, size_t size)
{
    AllocResolve();
    if (!gAllocNext.posix_memalign) return ENOMEM;
    if (AllocFails()) return ENOMEM;
    return gAllocNext.posix_memalign(block, alignment, size);
}

RYX_ALLOC_RAW void* valloc(size_t size)
{
    AllocResolve();
    return !gAllocNext.valloc || AllocFails() ? nullptr : gAllocNext.valloc(size);
}

RYX_ALLOC_RAW void* pvalloc(size_t size)
{
    AllocResolve();
    return !gAllocNext.pvalloc || AllocFails() ? nullptr : gAllocNext.pvalloc(size);
}
} // extern "C"

#ifdef RYX_ALLOC_SWEEP_ASAN
// The sanitizer's operator new does not go through malloc: its forms stand here too, in front of its
// own, which keep their checks (each block is freed by the sanitizer's operator delete).
namespace
{
using AllocNew = void* (*)(size_t);
using AllocNewNothrow = void* (*)(size_t, const std::nothrow_t&);
using AllocNewAligned = void* (*)(size_t, std::align_val_t);
using AllocNewAlignedNothrow = void* (*)(size_t, std::align_val_t, const std::nothrow_t&);

template <class F> RYX_ALLOC_RAW F AllocNextNew(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

RYX_ALLOC_RAW void* operator new(size_t size)
{
    static const AllocNew next = AllocNextNew<AllocNew>("_Znwm");
    if (AllocFails()) throw std::bad_alloc();
    return next(size);
}
RYX_ALLOC_RAW void* operator new[](size_t size)
{
    static const AllocNew next = AllocNextNew<AllocNew>("_Znam");
    if (AllocFails()) throw std::bad_alloc();
    return next(size);
}
RYX_ALLOC_RAW void* operator new(size_t size, const std::nothrow_t& tag) noexcept
{
    static const AllocNewNothrow next = AllocNextNew<AllocNewNothrow>("_ZnwmRKSt9nothrow_t");
    return AllocFails() ? nullptr : next(size, tag);
}
RYX_ALLOC_RAW void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    static const AllocNewNothrow next = AllocNextNew<AllocNewNothrow>("_ZnamRKSt9nothrow_t");
    return AllocFails() ? nullptr : next(size, tag);
}
RYX_ALLOC_RAW void* operator new(size_t size, std::align_val_t alignment)
{
    static const AllocNewAligned next = AllocNextNew<AllocNewAligned>("_ZnwmSt11align_val_t");
    if (AllocFails()) throw std::bad_alloc();
    return next(size, alignment);
}
RYX_ALLOC_RAW void* operator new[](size_t size, std::align_val_t alignment)
{
    static const AllocNewAligned next = AllocNextNew<AllocNewAligned>("_ZnamSt11align_val_t");
    if (AllocFails()) throw std::bad_alloc();
    return next(size, alignment);
}
RYX_ALLOC_RAW void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    static const AllocNewAlignedNothrow next =
        AllocNextNew<AllocNewAlignedNothrow>("_ZnwmSt11align_val_tRKSt9nothrow_t");
    return AllocFails() ? nullptr : next(size, alignment, tag);
}
RYX_ALLOC_RAW void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    static const AllocNewAlignedNothrow next =
        AllocNextNew<AllocNewAlignedNothrow>("_ZnamSt11align_val_tRKSt9nothrow_t");
    return AllocFails() ? nullptr : next(size, alignment, tag);
}
#endif // RYX_ALLOC_SWEEP_ASAN
#undef RYX_ALLOC_RAW
#endif // RYX_ALLOC_SWEEP_OFF

// ---------------------------------------------------------------------------------------------
// The sweep.

namespace allocsweep
{
using namespace ryxsdk_600;

// What a failure for memory says, in any case ("Not enough memory", "RYXImport error: not enough memory").
bool AllocSweepSaysMemory(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("not enough memory") != std::string::npos;
}

// The columns: what a run may break, in the order a run's first fault is looked for.
const std::vector<std::string> kAllocSweepColumns = {"crash", "error", "user's file", "stray files", "scene",
                                                      "next command", "success"};

// Faults the sweep finds that are left open, none now: a road (whose name starts with the text) and a
// column. Their cells read "left: ..." in the table and do not fail the test; every other cell does.
const std::vector<std::pair<std::string, std::string>> kAllocSweepLeft = {};

bool AllocSweepLeft(const std::string& road, const std::string& column)
{
    for (const auto& [prefix, leftColumn] : kAllocSweepLeft)
        if (road.rfind(prefix, 0) == 0 && column == leftColumn) return true;
    return false;
}

// One run's fault: its column and what it was; none when the run held.
struct AllocFault
{
    std::string column;
    std::string what;
    bool Held() const { return column.empty(); }
};

// The error of a failed run: it says memory and names the file (when there is one).
AllocFault AllocSweepRefusal(const std::string& error, const std::string& path)
{
    if (!AllocSweepSaysMemory(error))
        return {"error", "says \"" + error.substr(0, 160) + "\""};
    const std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && error.find(name) == std::string::npos)
        return {"error", "names no file: \"" + error.substr(0, 160) + "\""};
    return {};
}

// A success's message against the plain one's: the same, unless it tells of memory.
AllocFault AllocSweepSaid(const std::string& plain, const std::string& said)
{
    if (said == plain || AllocSweepSaysMemory(said)) return {};
    return {"success", "said \"" + said.substr(0, 120) + "\" where the plain one said \"" + plain.substr(0, 120) + "\""};
}

// The entries of the folder other than those it held before.
std::vector<std::string> AllocSweepOthers(const std::string& folder, const std::set<std::string>& kept)
{
    std::vector<std::string> others;
    for (const std::string& entry : ryxsweep::Entries(folder))
        if (!kept.count(entry)) others.push_back(entry);
    return others;
}

// One road of the sweep, set up in the process that runs its steps: a session that runs the road's
// operation again and again, the n-th allocation failing.
class AllocRoad
{
public:
    virtual ~AllocRoad() = default;
    // The plain run, which the others are held to; "" when it succeeded.
    virtual std::string Plain() = 0;
    // A run with the n-th allocation failing (0: none).
    virtual AllocFault Run(long n) = 0;
    // The allocations of the plain run.
    long Allocations() const { return m_allocations; }

protected:
    long m_allocations = 0;
};

// ---- writers: the sweep scene written over the user's file

class AllocWriteRoad : public AllocRoad
{
public:
    AllocWriteRoad(const std::string& folder, int row) : m_row(row), m_out(folder + "/out")
    {
        std::filesystem::create_directories(m_out);
        m_texture = ryxsweep::PrepareFolder(folder);
        m_scene = m_manager.CreateYRyxScene();
        ryxsweep::BuildScene(m_manager, *m_scene, m_texture);
        m_options = ryxsweep::RowOptions(m_manager, *m_scene, row, folder + "/options.asf");
        m_target = m_out + "/target." + YRyxExporter::GetFileFormatExtension(row);
        m_before = scenestate::SceneDeepStateText(*m_scene);
        Restore();
    }
    ~AllocWriteRoad() override
    {
        if (m_options) m_options->Destroy(0);
    }

    std::string Plain() override
    {
        allocfault::Arm(0);
        const bool written = Export(m_said);
        m_allocations = allocfault::Disarm();
        if (!written) return m_said;
        m_plain = ryxsweep::FolderOutcome(m_out);
        Restore();
        return "";
    }

    AllocFault Run(long n) override
    {
        allocfault::Arm(n);
        std::string said;
        const bool written = Export(said);
        allocfault::Disarm();
        AllocFault fault = Judge(written, said);
        Keep();
        Restore();
        if (fault.Held() && !written)
        {
            const bool again = Export(said);
            const std::string unlike =
                again ? ryxsweep::FirstDifference(ryxsweep::FolderDifferences(m_plain, ryxsweep::FolderOutcome(m_out))) : "";
            if (!again || !unlike.empty())
                fault = {"next command", again ? "the plain write that follows writes otherwise: " + unlike
                                               : "the plain write that follows fails: " + said};
            Keep();
            Restore();
        }
        return fault;
    }

private:
    // The export through the row: its error, or on success its message, in said.
    bool Export(std::string& said)
    {
        YRyxExporter* exporter = nullptr;
        {
            allocfault::Pause pause;
            exporter = m_manager.CreateYRyxExporter();
        }
        bool written = false;
        try
        {
            exporter->Initialize(m_target.c_str());
            exporter->SetFileFormat(m_row);
            written = exporter->Export(*m_scene, m_options);
        }
        catch (const std::exception& thrown)
        {
            allocfault::Disarm();
            said = std::string("threw ") + thrown.what();
            m_manager.DestroyYRyxExporter(exporter);
            m_threw = true;
            return false;
        }
        allocfault::Pause pause;
        if (written)
        {
            YString message;
            exporter->GetMessage(message);
            said = message.ToChars();
        }
        else
        {
            said = exporter->GetLastErrorString();
        }
        m_manager.DestroyYRyxExporter(exporter);
        return written;
    }

    AllocFault Judge(bool written, const std::string& said)
    {
        if (m_threw)
        {
            m_threw = false;
            return {"crash", said};
        }
        if (const std::string now = scenestate::SceneDeepStateText(*m_scene); now != m_before)
            return {"scene", "the write changed the scene: " + ryxsweep::TextDifference(m_before, now)};
        if (written)
        {
            // A success that names what it left out for memory passes with it.
            if (AllocSweepSaysMemory(said)) return {};
            const std::string unlike =
                ryxsweep::FirstDifference(ryxsweep::FolderDifferences(m_plain, ryxsweep::FolderOutcome(m_out)));
            if (!unlike.empty()) return {"success", "unlike the plain success: " + unlike + " (said \"" + said.substr(0, 200) + "\")"};
            return AllocSweepSaid(m_said, said);
        }
        const AllocFault refusal = AllocSweepRefusal(said, m_target);
        if (!refusal.Held()) return refusal;
        if (ryxsweep::ReadBytes(m_target) != kUsers) return {"user's file", "the user's file changed"};
        if (const std::vector<std::string> others =
                AllocSweepOthers(m_out, {"target." + std::string(YRyxExporter::GetFileFormatExtension(m_row))});
            !others.empty())
            return {"stray files", "left " + others.front()};
        return {};
    }

    // RYX_ALLOCSWEEP_KEEP=FOLDER keeps what the last run wrote there, to be looked at.
    void Keep()
    {
        const char* keep = std::getenv("RYX_ALLOCSWEEP_KEEP");
        if (!keep || !*keep) return;
        std::error_code ignored;
        std::filesystem::remove_all(keep, ignored);
        std::filesystem::copy(m_out, keep, std::filesystem::copy_options::recursive, ignored);
    }

    // The folder as the user had it: their file alone.
    void Restore()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_out, ignored);
        std::filesystem::create_directories(m_out, ignored);
        ryxsweep::WriteBytes(m_target, kUsers);
    }

    static constexpr const char* kUsers = "the user's own bytes\n";
    const ryxsweep::PinnedFiles m_pinned; // every write gives the same bytes
    int m_row;
    std::string m_out;
    std::string m_texture;
    std::string m_target;
    YRyxSdkManager m_manager;
    YRyxScene* m_scene = nullptr;
    YStreamOptions* m_options = nullptr;
    std::string m_before;
    std::string m_said;
    ryxoutcome::OutcomeFolder m_plain;
    bool m_threw = false;
};

// ---- readers: a file of the sweep scene read into a scene with content of the user's

class AllocReadRoad : public AllocRoad
{
public:
    AllocReadRoad(const std::string& folder, int row) : m_row(row), m_folder(folder + "/in")
    {
        const std::string texture = ryxsweep::PrepareFolder(folder);
        std::filesystem::create_directories(m_folder);
        const int writerRow = ryxsweep::ExporterRowOf(row);
        m_path = m_folder + "/input." + YRyxImporter::GetFileFormatExtension(row);
        {
            const ryxsweep::PinnedFiles pinned;
            YRyxSdkManager writer;
            YRyxScene* scene = writer.CreateYRyxScene();
            ryxsweep::BuildScene(writer, *scene, texture);
            YStreamOptions* options = ryxsweep::RowOptions(writer, *scene, writerRow, folder + "/options.asf");
            YRyxExporter* exporter = writer.CreateYRyxExporter();
            exporter->Initialize(m_path.c_str());
            exporter->SetFileFormat(writerRow);
            if (!exporter->Export(*scene, options)) m_setup = exporter->GetLastErrorString();
            writer.DestroyYRyxExporter(exporter);
            if (options) options->Destroy(0);
            if (row == YRyxImporter::eAcclaimAmc)
            {
                m_skeleton = m_folder + "/skeleton.asf";
                ryxsweep::WriteAsfSkeleton(writer, *scene, m_skeleton);
            }
        }
        m_bytes = ryxsweep::ReadBytes(m_path);
        m_entries = ryxsweep::Entries(m_folder);
    }

    std::string Plain() override
    {
        if (!m_setup.empty()) return "the input was not written: " + m_setup;
        YRyxScene* scene = UsersScene();
        allocfault::Arm(0);
        const bool read = Import(*scene, m_said);
        m_allocations = allocfault::Disarm();
        if (read) m_plain = scenestate::SceneDeepStateText(*scene);
        m_manager.Clear();
        return read ? "" : m_said;
    }

    AllocFault Run(long n) override
    {
        YRyxScene* scene = UsersScene();
        const std::string before = scenestate::SceneDeepStateText(*scene);
        YRyxNode* root = scene->GetRootNode();
        std::string said;
        allocfault::Arm(n);
        const bool read = Import(*scene, said);
        allocfault::Disarm();
        AllocFault fault;
        if (m_threw)
            fault = {"crash", said};
        else if (read && scenestate::SceneDeepStateText(*scene) != m_plain)
            fault = {"success", "unlike the plain success: " +
                                    ryxsweep::TextDifference(m_plain, scenestate::SceneDeepStateText(*scene))};
        else if (read)
            fault = AllocSweepSaid(m_said, said);
        else if (fault = AllocSweepRefusal(said, m_path); !fault.Held())
        {
        }
        else if (scene->GetRootNode() != root || scenestate::SceneDeepStateText(*scene) != before)
            fault = {"scene", "the scene changed: " + ryxsweep::TextDifference(before, scenestate::SceneDeepStateText(*scene))};
        else if (ryxsweep::ReadBytes(m_path) != m_bytes)
            fault = {"user's file", "the file read changed"};
        else if (const std::vector<std::string> others = AllocSweepOthers(m_folder, m_entries); !others.empty())
            fault = {"stray files", "left " + others.front()};
        m_threw = false;
        m_manager.Clear();
        if (fault.Held() && !read)
        {
            YRyxScene* next = UsersScene();
            const bool again = Import(*next, said);
            if (!again || scenestate::SceneDeepStateText(*next) != m_plain)
                fault = {"next command", again ? "the plain read that follows reads otherwise: " +
                                                     ryxsweep::TextDifference(m_plain, scenestate::SceneDeepStateText(*next))
                                               : "the plain read that follows fails: " + said};
            m_manager.Clear();
        }
        return fault;
    }

private:
    // A scene with content of the user's, alone in the manager (each run's objects go with Clear).
    YRyxScene* UsersScene()
    {
        YRyxScene* scene = m_manager.CreateYRyxScene();
        scenestate::AddSceneContent(m_manager, *scene);
        return scene;
    }

    // The read through the row: its error, or on success its message, in said. An AMC file is read
    // onto the skeleton of its ASF file, which the caller reads apart.
    bool Import(YRyxScene& scene, std::string& said)
    {
        YRyxImporter* importer = nullptr;
        YStreamOptions* options = nullptr;
        bool read = false;
        try
        {
            {
                allocfault::Pause pause;
                importer = m_manager.CreateYRyxImporter();
                importer->SetFileFormat(m_row);
            }
            const bool opened = importer->Initialize(m_path.c_str());
            if (opened && m_row == YRyxImporter::eAcclaimAmc)
            {
                allocfault::Pause pause;
                options = ryxsweep::AsfSkeletonOptions(m_manager, m_skeleton, importer->GetImportOptions());
            }
            read = opened && importer->Import(scene, options);
        }
        catch (const std::exception& thrown)
        {
            allocfault::Disarm();
            said = std::string("threw ") + thrown.what();
            m_threw = true;
        }
        allocfault::Pause pause;
        if (!m_threw)
        {
            if (read)
            {
                YString message;
                importer->GetMessage(message);
                said = message.ToChars();
            }
            else
            {
                said = importer->GetLastErrorString();
            }
        }
        if (importer) m_manager.DestroyYRyxImporter(importer);
        if (options) options->Destroy(0);
        return read;
    }

    int m_row;
    std::string m_folder;
    std::string m_path;
    std::string m_skeleton;
    std::string m_bytes;
    std::set<std::string> m_entries; // what the writer left beside the file
    std::string m_setup;
    YRyxSdkManager m_manager;
    std::string m_plain;
    std::string m_said;
    bool m_threw = false;
};

// ---- the host: the plug-in's export and import of a scene of the host's pool, and the scene's load

// The plug-in loaded once in the process that runs the host's roads, its dialogs off.
void AllocSweepLoadPlugin(const std::string& folder)
{
    static HObject plugin;
    static std::unique_ptr<PluginEnv> path;
    if (path) return;
    std::filesystem::create_directories(folder);
    LoadPluginFrom(folder + "/", plugin, path);
    auto* params = static_cast<RyxSornUserParams*>(RyxSornUserParams::Instance());
    params->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
}

enum class AllocHostWork
{
    eExport,
    eImport,
    eLoad
};

class AllocHostRoad : public AllocRoad
{
public:
    AllocHostRoad(const std::string& folder, AllocHostWork work, const std::string& scene)
        : m_work(work), m_folder(folder + "/files"), m_text(RoundTripData(scene.c_str()))
    {
        AllocSweepLoadPlugin(folder + "/plugin");
        HHost::instance().setOutput(&m_out);
        HHost::instance().setErrorOutput(&m_err);
        std::filesystem::create_directories(m_folder);
        m_file = m_folder + "/scene.ryx";
        if (m_work == AllocHostWork::eImport)
        {
            // The file the import reads: the scene exported by the plug-in.
            const ryxsweep::PinnedFiles pinned;
            Reset();
            if (!Command("RYXExport -f " + SornQuote(m_file))) m_setup = m_err.str();
            m_bytes = ryxsweep::ReadBytes(m_file);
        }
        Reset();
    }

    std::string Plain() override
    {
        if (!m_setup.empty()) return "no file to import: " + m_setup;
        Reset();
        allocfault::Arm(0);
        const bool done = Work();
        m_allocations = allocfault::Disarm();
        if (!done) return m_said;
        m_plainSaid = m_said;
        m_plainListing = HSceneFile::listing();
        if (m_work == AllocHostWork::eExport) m_plainFolder = ryxsweep::FolderOutcome(m_folder);
        Reset();
        return "";
    }

    AllocFault Run(long n) override
    {
        Reset();
        const std::string before = HSceneFile::listing();
        allocfault::Arm(n);
        const bool done = Work();
        allocfault::Disarm();
        AllocFault fault = Judge(done, before);
        if (fault.Held() && !done)
        {
            Reset();
            const bool again = Work();
            if (!again || HSceneFile::listing() != m_plainListing ||
                (m_work == AllocHostWork::eExport && ryxsweep::FolderOutcome(m_folder) != m_plainFolder))
                fault = {"next command", again ? "the plain command that follows gives otherwise"
                                               : "the plain command that follows fails: " + m_said.substr(0, 160)};
        }
        return fault;
    }

private:
    // The session's scene and folder as the user had them.
    void Reset()
    {
        allocfault::Pause pause;
        HHost::instance().scene().clear();
        if (m_work != AllocHostWork::eLoad)
        {
            std::string error;
            if (!HSceneFile::load(m_text, error)) m_setup = "the scene does not load: " + error;
        }
        if (m_work == AllocHostWork::eExport)
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
            std::filesystem::create_directories(m_folder, ignored);
            ryxsweep::WriteBytes(m_file, kUsers);
        }
    }

    bool Command(const std::string& text)
    {
        // A stream that could not take a line is made good again.
        m_out.clear();
        m_err.clear();
        m_err.str("");
        HValue value;
        return bool(HHost::instance().execute(text, false, false, value));
    }

    // The road's work: what it said (its error output, or the load's error) in m_said.
    bool Work()
    {
        bool done = false;
        m_threw = false;
        try
        {
            if (m_work == AllocHostWork::eLoad)
            {
                std::string error;
                done = HSceneFile::load(m_text, error);
                allocfault::Pause pause;
                m_said = error;
                return done;
            }
            std::optional<ryxsweep::PinnedFiles> pinned;
            std::string command;
            {
                // The sweep's own work is not the command's.
                allocfault::Pause pause;
                pinned.emplace();
                command = std::string(m_work == AllocHostWork::eExport ? "RYXExport" : "RYXImport") + " -f " +
                          SornQuote(m_file);
            }
            done = Command(command);
        }
        catch (const std::exception& thrown)
        {
            allocfault::Disarm();
            m_threw = true;
            m_said = std::string("threw ") + thrown.what();
            return false;
        }
        allocfault::Pause pause;
        m_said = m_err.str();
        return done;
    }

    AllocFault Judge(bool done, const std::string& before)
    {
        allocfault::Pause pause;
        if (m_threw) return {"crash", m_said};
        const std::string listing = HSceneFile::listing();
        if (m_work == AllocHostWork::eExport && listing != before)
            return {"scene", "the export changed the host's scene: " + ryxsweep::TextDifference(before, listing)};
        if (done)
        {
            if (listing != m_plainListing)
                return {"success", "unlike the plain success: " + ryxsweep::TextDifference(m_plainListing, listing)};
            if (m_work == AllocHostWork::eExport)
                if (const std::string unlike = ryxsweep::FirstDifference(
                        ryxsweep::FolderDifferences(m_plainFolder, ryxsweep::FolderOutcome(m_folder)));
                    !unlike.empty())
                    return {"success", "unlike the plain success: " + unlike};
            return AllocSweepSaid(m_plainSaid, m_said);
        }
        const AllocFault refusal = AllocSweepRefusal(m_said, m_work == AllocHostWork::eLoad ? "" : m_file);
        if (!refusal.Held()) return refusal;
        if (listing != before) return {"scene", "the host's scene changed: " + ryxsweep::TextDifference(before, listing)};
        if (m_work == AllocHostWork::eLoad) return {};
        if (ryxsweep::ReadBytes(m_file) != (m_work == AllocHostWork::eExport ? std::string(kUsers) : m_bytes))
            return {"user's file", "the user's file changed"};
        if (const std::vector<std::string> others = AllocSweepOthers(m_folder, {"scene.ryx"}); !others.empty())
            return {"stray files", "left " + others.front()};
        return {};
    }

    static constexpr const char* kUsers = "the user's own bytes\n";
    AllocHostWork m_work;
    std::string m_folder;
    std::string m_text;
    std::string m_file;
    std::string m_bytes;
    std::string m_setup;
    std::string m_said;
    std::string m_plainSaid;
    std::string m_plainListing;
    ryxoutcome::OutcomeFolder m_plainFolder;
    std::ostringstream m_out;
    std::ostringstream m_err;
    bool m_threw = false;
};

// ---- the table's rows

// The scenes of the host's pool the plug-in's rows take (all those the host loads, when whole).
std::vector<std::string> AllocSweepHostScenes()
{
    if (!SweepTable::Full()) return {"cube_shading.sorn"};
    std::vector<std::string> scenes;
    for (const auto& [name, text] : SweepHostSceneFiles())
    {
        std::string error;
        HHost::instance().scene().clear();
        if (HSceneFile::load(text, error)) scenes.push_back(name);
    }
    HHost::instance().scene().clear();
    return scenes;
}

struct AllocSweepRow
{
    std::string name;
    std::function<std::unique_ptr<AllocRoad>(const std::string& folder)> make;
};

std::vector<AllocSweepRow> AllocSweepRows()
{
    std::vector<AllocSweepRow> rows;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        rows.push_back({std::string("write ") + YRyxExporter::GetFileFormatDescription(row),
                        [row](const std::string& folder) { return std::make_unique<AllocWriteRoad>(folder, row); }});
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        rows.push_back({std::string("read ") + YRyxImporter::GetFileFormatDescription(row),
                        [row](const std::string& folder) { return std::make_unique<AllocReadRoad>(folder, row); }});
    for (const std::string& scene : AllocSweepHostScenes())
        for (const auto& [work, name] : {std::pair{AllocHostWork::eExport, "RYXExport "}, std::pair{AllocHostWork::eImport, "RYXImport "},
                                         std::pair{AllocHostWork::eLoad, "host load of "}})
            rows.push_back({name + scene, [work, scene](const std::string& folder)
                            { return std::make_unique<AllocHostRoad>(folder, work, scene); }});
    // RYX_ALLOCSWEEP_ROW=TEXT keeps the rows whose name holds the text.
    if (const char* only = std::getenv("RYX_ALLOCSWEEP_ROW"); only && *only)
        std::erase_if(rows, [only](const AllocSweepRow& row) { return row.name.find(only) == std::string::npos; });
    return rows;
}

// The n of a row's runs: every one when whole (and past the plain run's count, for runs that take more
// once a failure sends them another way), else a few spread over the run.
std::vector<long> AllocSweepSteps(long allocations)
{
    std::vector<long> steps;
    // RYX_ALLOCSWEEP_N=N runs that n alone, N-M those from N to M (with RYX_SWEEP_NO_FORK=1, in this
    // process, for a debugger).
    if (const char* only = std::getenv("RYX_ALLOCSWEEP_N"); only && *only)
    {
        const char* dash = std::strchr(only, '-');
        for (long n = std::atol(only); n <= (dash ? std::atol(dash + 1) : std::atol(only)); ++n)
            steps.push_back(n);
        return steps;
    }
    if (SweepTable::Full())
    {
        for (long n = 1; n <= allocations + allocations / 8 + 16; ++n)
            steps.push_back(n);
        return steps;
    }
    constexpr long kSlice = 3;
    for (long i = 0; i < kSlice; ++i)
        steps.push_back(1 + (allocations - 1) * i / (kSlice - 1));
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    return steps;
}

} // namespace allocsweep

namespace
{
using namespace allocsweep;

class AllocationSweep : public PluginTest
{
};

TEST_F(AllocationSweep, EveryRoadWithEachAllocationFailing)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    ryxsweep::RegisterFormats();
    const std::vector<AllocSweepRow> rows = AllocSweepRows();

    // The process that runs steps keeps one road's session at a time; a road left behind is not taken
    // apart (what a failure broke would crash there, in another row's cell).
    static size_t sCurrent = SIZE_MAX;
    static std::unique_ptr<AllocRoad> sRoad;
    const auto roadOf = [&](size_t row) -> AllocRoad&
    {
        if (sCurrent != row)
        {
            static_cast<void>(sRoad.release());
            const std::string folder = Path("road" + std::to_string(row));
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            std::filesystem::create_directories(folder);
            sRoad = rows[row].make(folder);
            sCurrent = row;
        }
        return *sRoad;
    };

    // The plain run of each road: its allocations, or why it failed.
    const std::vector<std::string> plain = ryxsweep::RunForked(
        rows.size(),
        [&](size_t row)
        {
            AllocRoad& road = roadOf(row);
            const std::string failure = road.Plain();
            return failure.empty() ? std::to_string(road.Allocations()) : "plain run fails: " + failure;
        });

    struct Case
    {
        size_t row;
        long n;
    };
    std::vector<Case> cases;
    for (size_t row = 0; row < rows.size(); ++row)
    {
        if (plain[row].empty() || !std::isdigit(static_cast<unsigned char>(plain[row][0]))) continue;
        for (const long n : AllocSweepSteps(std::stol(plain[row])))
            cases.push_back({row, n});
    }
    sCurrent = SIZE_MAX;
    const std::vector<std::string> cells = ryxsweep::RunForked(
        cases.size(),
        [&](size_t index)
        {
            AllocRoad& road = roadOf(cases[index].row);
            if (sCurrent == cases[index].row && road.Allocations() == 0)
            {
                // A fresh session: its plain run first, as the first command of the session.
                if (const std::string failure = road.Plain(); !failure.empty()) return "next command\tthe plain run fails: " + failure;
            }
            const AllocFault fault = road.Run(cases[index].n);
            return fault.Held() ? std::string() : fault.column + "\t" + fault.what + allocfault::Where();
        });

    SweepTable table("Each allocation failing in turn", "road");
    table.Columns(kAllocSweepColumns);
    table.Informative({"allocations", "runs"});
    std::map<std::pair<size_t, std::string>, std::pair<int, std::string>> faults;
    std::vector<int> runs(rows.size(), 0);
    size_t failing = 0;
    for (size_t index = 0; index < cases.size(); ++index)
    {
        ++runs[cases[index].row];
        const std::string& cell = cells[index];
        if (cell.empty()) continue;
        ++failing;
        const size_t tab = cell.find('\t');
        // A case the process did not come back from crashed.
        const std::string column = tab == std::string::npos ? "crash" : cell.substr(0, tab);
        const std::string what = tab == std::string::npos ? cell : cell.substr(tab + 1);
        auto& [count, first] = faults[{cases[index].row, column}];
        if (count++ == 0) first = "n=" + std::to_string(cases[index].n) + ": " + what;
        if (std::getenv("RYX_ALLOCSWEEP_ROW"))
            std::printf("%s, n=%ld: %s: %s\n", rows[cases[index].row].name.c_str(), cases[index].n, column.c_str(), what.c_str());
    }
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const std::string& name = rows[row].name;
        const bool counted = !plain[row].empty() && std::isdigit(static_cast<unsigned char>(plain[row][0]));
        table.Set(name, "allocations", counted ? plain[row] : "-");
        table.Set(name, "runs", std::to_string(runs[row]));
        for (const std::string& column : kAllocSweepColumns)
        {
            const auto found = faults.find({row, column});
            if (found != faults.end())
                table.Set(name, column, std::string(AllocSweepLeft(name, column) ? "left: " : "") +
                                            std::to_string(found->second.first) + " runs, first " + found->second.second);
            else
                table.Ok(name, column);
        }
        if (!counted) table.Set(name, "crash", plain[row].empty() ? "the plain run did not come back" : plain[row]);
        EXPECT_TRUE(counted) << name << ": " << plain[row];
    }
    for (const auto& [key, fault] : faults)
        if (!AllocSweepLeft(rows[key.first].name, key.second))
            ADD_FAILURE() << rows[key.first].name << ", " << key.second << ": " << fault.first << " runs, first " << fault.second;
    table.Print();
    if (SweepTable::Printing())
        std::printf("allocation sweep: %zu runs, %zu failed\n", cases.size(), failing);
}

// A node the host makes with each of its allocations failing in turn: the make either succeeds or
// leaves the scene as it was (a half-made node, unnamed in the scene's indexes, once stayed and was
// never deleted).
TEST_F(AllocationSweep, AHostNodeThatFindsNoMemoryIsNotMade)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    std::string error;
    HHost::instance().scene().clear();
    ASSERT_TRUE(HSceneFile::load(RoundTripData("cube_shading.sorn"), error)) << error;
    // in a child, as the sweep's runs are: what the loader sets up there with an allocation failing is
    // not the host's to take back
    const std::vector<std::string> cells = ryxsweep::RunForked(1, [](size_t)
    {
        const std::string before = HSceneFile::listing();
        std::string changed;
        for (long n = 1;; ++n)
        {
            HObject made;
            allocfault::Arm(n);
            try
            {
                HFnPhongShader phong;
                made = phong.create(true);
            }
            catch (const std::bad_alloc&)
            {
            }
            allocfault::Disarm();
            if (!made.isNull() && !HGlobal::deleteNode(made)) return "n=" + std::to_string(n) + ": not deleted";
            if (HSceneFile::listing() != before) changed += " n=" + std::to_string(n);
            if (!allocfault::Fired()) return changed;
        }
    });
    EXPECT_EQ(cells[0], "") << "the scene changed";
    HHost::instance().scene().clear();
}

// The parent command on a node in sets and selected, with each of its allocations failing in turn:
// it either moves the node as a plain run does or leaves the scene as it was (hierarchy, names, each
// set's members, the selection) and fails for memory. Set members re-added one by one were once lost.
TEST_F(AllocationSweep, AParentThatFindsNoMemoryMovesNothing)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    // b already has a child named a: the moved node is renamed
    const std::string scene = "node transform a\nnode mesh aShape -parent |a\n"
                              "mesh |a|aShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n"
                              "node transform b\nnode transform a -parent |b\nnode transform c\n"
                              "node objectSet s\nmember s |c\nmember s |a\nmember s |a|aShape -polygons 0\n"
                              "node shadingGroup g\nmember g |a|aShape\nmember g |c\n"
                              "select |c\nselect |a|aShape\nselect |a\n";
    const std::vector<std::string> cells = ryxsweep::RunForked(1, [&](size_t)
    {
        HHost& host = HHost::instance();
        std::string error;
        HValue value;
        host.scene().clear();
        if (!HSceneFile::load(scene, error)) return "load: " + error;
        const std::string before = HSceneFile::listing();
        if (!host.execute("parent |a |b", false, false, value)) return std::string("the plain run failed");
        const std::string moved = HSceneFile::listing();
        if (moved == before) return std::string("the plain run moved nothing");
        std::string wrong;
        for (long n = 1;; ++n)
        {
            host.scene().clear();
            if (!HSceneFile::load(scene, error)) return "load: " + error;
            allocfault::Arm(n);
            const bool done = bool(host.execute("parent |a |b", false, false, value));
            allocfault::Disarm();
            if (!allocfault::Fired()) return wrong;
            const std::string after = HSceneFile::listing();
            if (after != (done ? moved : before))
                wrong += " n=" + std::to_string(n) + (done ? " (succeeded)" : "") + ": " +
                         ryxsweep::TextDifference(done ? moved : before, after);
        }
    });
    EXPECT_EQ(cells[0], "");
    HHost::instance().scene().clear();
}

// The code of a function of the program, by its symbol name in the program's symbol table, or of a
// shared library's function, by its address: its start and end in memory (both null when not found).
std::pair<const char*, const char*> ProgramFunction(const char* symbol)
{
    const char* const reference = "_ZN10allocfault3ArmEl";
    std::pair<const char*, const char*> found{nullptr, nullptr};
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (fd < 0 || fstat(fd, &info) != 0 || size_t(info.st_size) < sizeof(Elf64_Ehdr))
    {
        if (fd >= 0) close(fd);
        return found;
    }
    void* mapped = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return found;
    const char* base = static_cast<const char*>(mapped);
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    const Elf64_Sym* wanted = nullptr;
    const Elf64_Sym* known = nullptr;
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_SYMTAB) continue;
        const char* names = base + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
        for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k)
        {
            if (symbols[k].st_size == 0) continue;
            if (std::strcmp(names + symbols[k].st_name, symbol) == 0) wanted = &symbols[k];
            if (std::strcmp(names + symbols[k].st_name, reference) == 0) known = &symbols[k];
        }
    }
    if (wanted && known)
    {
        // where the program stands in memory, told by a function of its own
        const char* at = reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(&allocfault::Arm) -
                                                        known->st_value + wanted->st_value);
        found = {at, at + wanted->st_size};
    }
    munmap(mapped, size_t(info.st_size));
    return found;
}

std::pair<const char*, const char*> LibraryFunction(std::uintptr_t address)
{
    Dl_info info;
    void* entry = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(address), &info, &entry, RTLD_DL_SYMENT) || !entry ||
        reinterpret_cast<std::uintptr_t>(info.dli_saddr) != address)
        return {nullptr, nullptr};
    const char* at = static_cast<const char*>(info.dli_saddr);
    return {at, at + static_cast<const Elf64_Sym*>(entry)->st_size};
}

// An export of two unshaded quads whose two default shaders cannot be deleted (no memory): the
// export stops for memory, and the host's scene is as it was, neither shader left in it (the
// second one's once took the first one's place, which stayed).
TEST_F(AllocationSweep, AnExportThatCannotPutTheHostBackStopsAtOnce)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    const auto [begin, end] = LibraryFunction(reinterpret_cast<std::uintptr_t>(&HGlobal::deleteNode));
    if (!begin) GTEST_SKIP() << "the host's deleteNode is not found in its library";
    std::string error;
    ASSERT_TRUE(HSceneFile::load("node transform a\nnode mesh aShape -parent |a\n"
                                 "mesh |a|aShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
                                 "node transform b\nnode mesh bShape -parent |b\n"
                                 "mesh |b|bShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n",
                                 error))
        << error;
    const std::string file = Path("quads.ryx");
    const std::vector<std::string> cells = ryxsweep::RunForked(1, [&, begin = begin, end = end](size_t)
    {
        const std::string before = HSceneFile::listing();
        auto exporter = std::make_unique<RyxSornExport>();
        bool stopped = false;
        // the first allocation of each of the first two deletions
        allocfault::ArmWithin(begin, end, 1, 2);
        try
        {
            exporter->Export(file.c_str());
        }
        catch (const std::bad_alloc&)
        {
            stopped = true;
        }
        allocfault::Disarm();
        exporter.reset();
        if (!allocfault::Fired()) return std::string("no deletion failed");
        if (!stopped) return std::string("the export went on");
        const std::string after = HSceneFile::listing();
        return after == before ? std::string() : "the host's scene changed: " + ryxsweep::TextDifference(before, after);
    });
    EXPECT_EQ(cells[0], "");
}

// Each object the SDK manager makes, made with each allocation failing in turn, by the SDK's
// manager and the plug-in's: a making that fails leaves nothing of the object listed (the manager's
// lists as they were), the next making succeeds, and the manager's end reads nothing freed (the
// sanitizer's part). Run in a child process, as the sweep's runs are.
TEST_F(AllocationSweep, AnSdkObjectThatFindsNoMemoryIsNotMade)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    struct Kind
    {
        const char* name;
        std::function<bool(YRyxSdkManager&)> make;
    };
    const std::vector<Kind> kinds = {
        {"node", [](YRyxSdkManager& m) { return m.CreateYRyxNode("made") != nullptr; }},
        {"marker", [](YRyxSdkManager& m) { return m.CreateYRyxMarker() != nullptr; }},
        {"null", [](YRyxSdkManager& m) { return m.CreateYRyxNull() != nullptr; }},
        {"skeleton", [](YRyxSdkManager& m) { return m.CreateYRyxSkeleton() != nullptr; }},
        {"optical reference", [](YRyxSdkManager& m) { return m.CreateYRyxOpticalReference() != nullptr; }},
        {"camera", [](YRyxSdkManager& m) { return m.CreateYRyxCamera() != nullptr; }},
        {"light", [](YRyxSdkManager& m) { return m.CreateYRyxLight() != nullptr; }},
        {"camera switcher", [](YRyxSdkManager& m) { return m.CreateYRyxCameraSwitcher() != nullptr; }},
        {"mesh", [](YRyxSdkManager& m) { return m.CreateYRyxMesh() != nullptr; }},
        {"nurb", [](YRyxSdkManager& m) { return m.CreateYRyxNurb() != nullptr; }},
        {"patch", [](YRyxSdkManager& m) { return m.CreateYRyxPatch() != nullptr; }},
        {"shape", [](YRyxSdkManager& m) { return m.CreateYRyxShape() != nullptr; }},
        {"link", [](YRyxSdkManager& m) { return m.CreateYRyxLink() != nullptr; }},
        {"material", [](YRyxSdkManager& m) { return m.CreateYRyxMaterial("made") != nullptr; }},
        {"texture", [](YRyxSdkManager& m) { return m.CreateYRyxTexture("made") != nullptr; }},
        {"video", [](YRyxSdkManager& m) { return m.CreateYRyxVideo("made") != nullptr; }},
        {"deformer", [](YRyxSdkManager& m) { return m.CreateYRyxDeformer("made", "Cluster") != nullptr; }},
        {"pose", [](YRyxSdkManager& m) { return m.CreateYRyxPose("made", true) != nullptr; }},
        {"user property", [](YRyxSdkManager& m) { return m.CreateYRyxUserProperty("made", "Number", "") != nullptr; }},
        {"generic node", [](YRyxSdkManager& m) { return m.CreateYRyxGenericNode("made") != nullptr; }},
        {"scene", [](YRyxSdkManager& m) { return m.CreateYRyxScene() != nullptr; }},
        {"thumbnail", [](YRyxSdkManager& m) { return m.CreateYRyxThumbnail() != nullptr; }},
        {"scene info", [](YRyxSdkManager& m) { return m.CreateYRyxSceneInfo() != nullptr; }},
        {"geometry converter", [](YRyxSdkManager& m) { return m.CreateYRyxGeometryConverter() != nullptr; }},
        {"image converter", [](YRyxSdkManager& m) { return m.CreateYRyxImageConverter() != nullptr; }},
        {"exporter", [](YRyxSdkManager& m) { return m.CreateYRyxExporter() != nullptr; }},
        {"importer", [](YRyxSdkManager& m) { return m.CreateYRyxImporter() != nullptr; }},
    };
    const auto listed = [](YRyxSdkManager& m)
    {
        return std::vector<int>{m.GetYRyxNodeCount(),  m.GetYRyxMaterialCount(), m.GetYRyxTextureCount(),
                                m.GetYRyxVideoCount(), m.GetYRyxSceneCount(),    m.GetYRyxPoseCount(),
                                m.GetYRyxLinkCount()};
    };
    const std::vector<std::string> faults = ryxsweep::RunForked(kinds.size() * 2, [&](size_t cell)
    {
        const Kind& kind = kinds[cell / 2];
        const bool plugin = cell % 2 == 1;
        std::string found;
        for (long n = 1;; ++n)
        {
            const std::unique_ptr<YRyxSdkManager> manager =
                plugin ? std::make_unique<RyxSornSdkManager>(RyxSornSdkManager::eImport) : std::make_unique<YRyxSdkManager>();
            const std::vector<int> before = listed(*manager);
            bool made = false;
            allocfault::Arm(n);
            try
            {
                made = kind.make(*manager);
            }
            catch (const std::bad_alloc&)
            {
            }
            allocfault::Disarm();
            const bool fired = allocfault::Fired();
            const std::string at = std::string(kind.name) + (plugin ? " (plug-in's manager)" : "") + ", allocation " +
                                   std::to_string(n) + ": ";
            if (fired && !made && listed(*manager) != before) found += at + "a failed making left an object listed; ";
            if (!kind.make(*manager)) found += at + "the next making failed; ";
            if (fired) continue;
#ifdef RYX_ALLOC_SWEEP_ASAN
            // An object a failed making kept is listed nowhere, so reachable from nothing. The child
            // ends here, failing this cell alone (a leak stays in the process for the next cells).
            // One from a slab pool (a user property) shows only once every slab of its region is
            // held so: a later cell may report it.
            if (__lsan_do_recoverable_leak_check() != 0)
            {
                std::fprintf(stderr, "%s%s: a failed making leaked what it had made (the report above)\n", kind.name,
                             plugin ? " (plug-in's manager)" : "");
                std::fflush(nullptr);
                _exit(1);
            }
#endif
            return found;
        }
    });
    for (const std::string& fault : faults)
        EXPECT_EQ(fault, "");
}

// A version 6 write with media embedded and each allocation that its restore of the scene makes
// failing in turn, then the same exporter writing again: the caller's scene keeps its clips and
// texture file names as they were before the first write (a restore that lost what was there
// before would leave the clips it made behind after the retry).
TEST_F(AllocationSweep, AVersion6WriteThatFindsNoMemoryWhileRestoringLeavesTheSceneAsItWas)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    const auto restore = ProgramFunction("_ZN10ryxsdk_60014YRyxWriterRyx612RestoreSceneERNS_9YRyxSceneE");
    ASSERT_TRUE(restore.first) << "the restore's code is not found";
    ryxsweep::RegisterFormats();
    const std::string image = Path("clip.png");
    std::ofstream(image, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "image bytes";
    const std::string target = Path("restore.ryx");
    const std::vector<std::string> cells = ryxsweep::RunForked(1, [&](size_t)
    {
        std::string wrong;
        for (long k = 1;; ++k)
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            YRyxNode* node = manager.CreateYRyxNode("m");
            YRyxMesh* mesh = manager.CreateYRyxMesh();
            node->SetNodeAttribute(mesh);
            scene->GetRootNode()->AddChild(node);
            mesh->InitControlPoints(3);
            mesh->BeginPolygon();
            for (int vertex = 0; vertex < 3; ++vertex)
                mesh->AddPolygon(vertex);
            mesh->EndPolygon();
            YRyxTexture* texture = manager.CreateYRyxTexture("t");
            texture->SetFileName(image.c_str());
            mesh->AT(texture, 0);
            const auto state = [&]
            { return std::to_string(manager.GetYRyxVideoCount()) + " clips, file " + texture->GetFileName(); };
            const std::string before = state();
            YRyxExporter* exporter = manager.CreateYRyxExporter();
            exporter->Initialize(target.c_str());
            exporter->SetFileFormat(YRyxExporter::eRyxBinary);
            YStreamOptions* options = exporter->GetExportOptions();
            if (!options) return std::string("no export options");
            static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
            allocfault::ArmWithin(restore.first, restore.second, k, 1);
            try
            {
                exporter->Export(*scene, options);
            }
            catch (const std::bad_alloc&)
            {
            }
            allocfault::Disarm();
            const bool fired = allocfault::Fired();
            const std::string afterFailure = state();
            const bool retried = exporter->Export(*scene, options);
            const std::string afterRetry = state();
            exporter->ReleaseExportOptions(options);
            if (afterFailure != before || !retried || afterRetry != before)
                wrong += " allocation " + std::to_string(k) + " of the restore: before " + before + "; after it " +
                         afterFailure + "; after the retry" + (retried ? "" : " (failed)") + " " + afterRetry + ";";
            if (!fired) return std::to_string(k - 1) + "\t" + wrong;
        }
    });
    // The number of the restore's allocations (each failed once), then what changed the scene.
    const size_t tab = cells[0].find('\t');
    ASSERT_NE(tab, std::string::npos) << cells[0];
    RecordProperty("restoreAllocations", cells[0].substr(0, tab));
    EXPECT_EQ(cells[0].substr(tab + 1), "");
}

// A mesh with a material joining a scene (given to a node of it) and a shape joining the mesh, each
// with every allocation failing in turn, and a material joining a mesh of the scene whose layer is
// full, with each growth of an array failing in turn: the mesh and the shape are listed by the scene's
// registry, with the material counted, or not at all, the registry counts the materials the mesh
// holds, and the scene destroyed first leaves nothing that reads it afterwards (the sanitizer's
// part). Run in a child process, as the sweep's runs are.
TEST_F(AllocationSweep, AGeometryJoinsASceneWholeOrNotAtAll)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    // An array that cannot reserve room tries once more as it adds: its growth fails when both fail.
    const auto grow = ProgramFunction("_ZN10ryxsdk_60010YBaseArray10ReallocateEjb");
    ASSERT_NE(grow.first, nullptr) << "the program's symbol table does not hold the arrays' growth";
    const std::vector<std::string> faults = ryxsweep::RunForked(3, [&grow](size_t cell)
    {
        const bool shape = cell == 1;
        const bool material = cell == 2;
        std::string found;
        for (long n = 1;; ++n)
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            YRyxNode* node = manager.CreateYRyxNode("holder");
            scene->GetRootNode()->AddChild(node);
            YRyxMesh* mesh = manager.CreateYRyxMesh();
            mesh->AM(manager.CreateYRyxMaterial("paint"), 0);
            YRyxShape* made = manager.CreateYRyxShape();
            if (shape || material) node->SetNodeAttribute(mesh);
            // the layer's first growth is at its 17th material
            for (int i = 1; material && i < 16; ++i)
                mesh->AM(manager.CreateYRyxMaterial(("paint" + std::to_string(i)).c_str()), 0);
            YRyxMaterial* extra = manager.CreateYRyxMaterial("extra");
            if (material)
                allocfault::ArmWithin(grow.first, grow.second, n, 2);
            else
                allocfault::Arm(n);
            try
            {
                if (material)
                    mesh->AM(extra, 0);
                else if (shape)
                    mesh->AddShape(made, "smile");
                else
                    node->SetNodeAttribute(mesh);
            }
            catch (const std::bad_alloc&)
            {
            }
            allocfault::Disarm();
            const bool fired = allocfault::Fired();
            const std::string at = std::string(material ? "material" : shape ? "shape" : "mesh") + ", allocation " +
                                   std::to_string(n) + ": ";
            YRyxEntity* entity = scene->GetEntity();
            if (material && entity->GetMaterialCount() != mesh->GMC(0))
                found += at + "the registry counts " + std::to_string(entity->GetMaterialCount()) +
                         " materials where the mesh holds " + std::to_string(mesh->GMC(0)) + "; ";
            YRyxLayerContainer* joined = shape ? static_cast<YRyxLayerContainer*>(made) : mesh;
            if (joined->GetEntity() != nullptr && joined->GetEntity() != entity) found += at + "names another registry; ";
            if (!shape && !material && entity->GetMaterialCount() != (mesh->GetEntity() == entity ? 1 : 0))
                found += at + "the material is counted " + std::to_string(entity->GetMaterialCount()) +
                         " times by a registry that " + (mesh->GetEntity() ? "lists" : "does not list") + " the mesh; ";
            manager.DestroyYRyxScene(scene, false);
            if (joined->GetEntity() != nullptr) found += at + "names a registry destroyed; ";
            if (!fired) return found;
        }
    });
    for (const std::string& fault : faults)
        EXPECT_EQ(fault, "");
}

// Moving a generic node and a subtree to another scene with each allocation failing in turn: the
// generic node ends listed by one scene, moved or not, and the subtree moves whole or not at all: all
// of it under the one scene's root that lists it, in its order, and none of it listed by the other.
// Run in a child process, as the sweep's runs are.
TEST_F(AllocationSweep, AMoveBetweenScenesLeavesItsObjectsListedOnce)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    const auto listedAsFound = [](YRyxScene& scene, YRyxNode* node)
    {
        YRyxEntity* entity = scene.GetEntity();
        int listed = 0;
        for (int i = 0; i < entity->GetNodeCount(); ++i)
            listed += entity->GetNode(i) == node;
        return listed == (entity->HasNode(node) ? 1 : 0);
    };
    const std::vector<std::string> faults = ryxsweep::RunForked(
        1,
        [&](size_t)
        {
            std::string found;
            bool fired = true;
            for (long n = 1; fired; ++n)
            {
                YRyxSdkManager manager;
                YRyxScene* from = manager.CreateYRyxScene();
                YRyxScene* to = manager.CreateYRyxScene();
                YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Extra");
                from->AddGenericNode(generic);
                std::vector<YRyxNode*> subtree;
                for (const char* name : {"Top", "A", "B", "C"})
                {
                    subtree.push_back(manager.CreateYRyxNode(name));
                    (subtree.size() == 1 ? from->GetRootNode() : subtree[subtree.size() - 2])->AddChild(subtree.back());
                }
                // the subtree between two siblings, whose place it keeps when it stays
                for (const char* name : {"Before", "After"})
                {
                    YRyxNode* sibling = manager.CreateYRyxNode(name);
                    from->GetRootNode()->AddChild(sibling);
                    if (*name == 'B') from->GetRootNode()->AddChild(subtree.front());
                }

                int home = -1;
                for (int i = 0; i < from->GetRootNode()->GetChildCount(); ++i)
                    if (from->GetRootNode()->GetChild(i) == subtree.front()) home = i;
                allocfault::Arm(n);
                try
                {
                    to->AddGenericNode(generic);
                    to->GetRootNode()->AddChild(subtree.front());
                }
                catch (const std::bad_alloc&)
                {
                }
                allocfault::Disarm();
                fired = allocfault::Fired();

                const std::string at = "allocation " + std::to_string(n) + ": ";
                const bool inFrom = from->GetGenericNodeCount() == 1 && from->GetGenericNode(0) == generic;
                const bool inTo = to->GetGenericNodeCount() == 1 && to->GetGenericNode(0) == generic;
                if (inFrom == inTo)
                    found += at + "the generic node is listed by " + (inFrom ? "both scenes; " : "neither scene; ");
                for (YRyxScene* scene : {from, to})
                    for (YRyxNode* node : subtree)
                        if (!listedAsFound(*scene, node)) found += at + node->GetName() + " is found but not listed; ";
                const bool moved = subtree.front()->GetParent() == to->GetRootNode();
                YRyxScene* holder = moved ? to : from;
                YRyxScene* other = moved ? from : to;
                const int place = moved ? to->GetRootNode()->GetChildCount() - 1 : home;
                if (holder->GetRootNode()->GetChild(place) != subtree.front())
                    found += at + "the subtree is not in its place under either scene's root; ";
                for (YRyxNode* node : subtree)
                    if (!holder->GetEntity()->HasNode(node) || other->GetEntity()->HasNode(node))
                        found += at + node->GetName() + " is not listed by the scene that holds it alone; ";
            }
            return found;
        });
    EXPECT_EQ(faults, std::vector<std::string>{""});
}

// The plug-in's own duties when an import runs out of memory, at every allocation of the command's
// start (the file opened, its takes read) and at a sample of the rest (the host commands the import
// runs among them): no crash, a failure that names the file, the host's scene as it was, and the
// session's next import the plain one. What the reader says of it, and a success that the reader
// made unlike the file, are the reader rows' to judge.
TEST_F(AllocationSweep, ImportOutOfMemoryLeavesTheSessionWhole)
{
    if (!allocfault::Available()) GTEST_SKIP() << "this build's allocation functions cannot be stood in front of";
    ryxsweep::RegisterFormats();
    const std::string folder = Path("import");
    const std::vector<std::string> cells = ryxsweep::RunForked(
        1,
        [&](size_t)
        {
            // Not taken apart: the session is the child's to the end.
            auto* road = new AllocHostRoad(folder, AllocHostWork::eImport, "cube_shading.sorn");
            if (const std::string failure = road->Plain(); !failure.empty()) return "the plain run fails: " + failure;
            std::string faults;
            for (long n = 1; n <= road->Allocations(); n += n < 60 ? 1 : 31)
            {
                const AllocFault fault = road->Run(n);
                const bool owed = fault.column == "crash" || fault.column == "scene" || fault.column == "next command" ||
                                  (fault.column == "error" && fault.what.rfind("names no file", 0) == 0);
                if (owed) faults += "n=" + std::to_string(n) + ": " + fault.column + ": " + fault.what + "; ";
            }
            return faults;
        });
    EXPECT_EQ(cells[0], "");
}

} // namespace

#undef RYX_ALLOC_SWEEP_OFF
#undef RYX_ALLOC_SWEEP_ASAN

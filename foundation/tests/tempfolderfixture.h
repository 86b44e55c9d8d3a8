// Fixture for tests that touch the disk: a fresh temporary folder per test, made the master and
// configuration directory (with its trailing "/"), removed afterwards with the directories restored.
#pragma once

#include "foundation/ylibglobal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

// A test's temporary folder, made with the prefix. A process the tests start again (a death test's
// child, which dies before any TearDown, or a sweep's fresh process) makes its folders inside the
// folder of the test that started it, which removes them; the folder just made is the one the
// process's own children get, until the returned holder puts the previous one back.
class TestFolder
{
public:
    explicit TestFolder(const char* prefix)
    {
        static const std::string inherited = [] {
            const char* folder = std::getenv(kVariable);
            return std::string(folder ? folder : "");
        }();
        std::error_code ignored;
        const std::filesystem::path base = !inherited.empty() && std::filesystem::is_directory(inherited, ignored)
                                               ? std::filesystem::path(inherited)
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / (std::string(prefix) + ".XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return;
        m_path = pattern;
        const char* previous = std::getenv(kVariable);
        m_hadPrevious = previous != nullptr;
        if (previous) m_previous = previous;
        setenv(kVariable, m_path.c_str(), 1);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    // Removes the folder and puts the previous one back for children.
    ~TestFolder()
    {
        if (m_path.empty()) return;
        if (m_hadPrevious)
            setenv(kVariable, m_previous.c_str(), 1);
        else
            unsetenv(kVariable);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // The folder, empty when none could be made.
    const std::string& Path() const { return m_path; }

private:
    static constexpr const char* kVariable = "RYX_TEST_PARENT_FOLDER";
    std::string m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

class TempFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<TestFolder>("ryxtest");
        ASSERT_FALSE(m_folder->Path().empty());
        m_dir = m_folder->Path();
        m_master = ryxsdk_600::YLib_GetMasterDirectory();
        m_config = ryxsdk_600::YLib_GetConfigDirectory();
        ryxsdk_600::YLib_SetMasterDirectory((m_dir + "/").c_str());
        ryxsdk_600::YLib_SetConfigDirectory((m_dir + "/").c_str());
    }

    void TearDown() override
    {
        ryxsdk_600::YLib_SetMasterDirectory(m_master.c_str());
        ryxsdk_600::YLib_SetConfigDirectory(m_config.c_str());
        m_folder.reset();
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static bool Exists(const std::string& path)
    {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    }

    // Sets the file's modification time back to a day long past, so that any write shows in
    // StillAged.
    static void AgeFile(const std::string& path)
    {
        const timespec times[2] = {{978307200, 0}, {978307200, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    static bool StillAged(const std::string& path)
    {
        struct stat status;
        return stat(path.c_str(), &status) == 0 && status.st_mtim.tv_sec == 978307200 && status.st_mtim.tv_nsec == 0;
    }

    // Entries of the folder, so tests can see that no temporary file was left behind.
    size_t EntryCount() const
    {
        size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(m_dir);
             it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }

    std::string m_dir;
    std::unique_ptr<TestFolder> m_folder;

private:
    std::string m_master;
    std::string m_config;
};

// The process's address space in bytes, from /proc.
inline size_t ProcessAddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * size_t(sysconf(_SC_PAGESIZE));
}

// Limits the process's address space (soft and hard) to what it holds now and margin bytes more;
// false when the limit could not be set. For a child process that is to run out of memory.
inline bool LimitAddressSpace(rlim_t margin)
{
    const rlim_t room = rlim_t(ProcessAddressSpace()) + margin;
    const rlimit limit = {room, room};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Limits the size of the files this process writes for one scope, with SIGXFSZ ignored, so a write
// past it fails with EFBIG instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_previous)(int) = nullptr;
};

// Sets or clears an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

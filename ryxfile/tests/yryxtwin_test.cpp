// Saving through the twin: the twin is written through the descriptor that created it (a link
// planted at its name, before or after the twin is made, never redirects the save), its mode comes
// from the target or from open under the umask (which is never changed), a target name of up to
// 255 bytes can be saved, and a create that made no file is reported by the close.
//
// This file stands in for two C library calls of the whole test program, so that a test can act
// between a save's steps: chmod (to plant a link at the twin's name as it is called on it) and
// umask (to count who changes it). Both forward to the library's own.
#include "ryxfile/tests/yryxtestutil.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Armed by a test: the link chmod plants (at a path holding the marker) before it acts.
std::string gTwinPlantMarker;
std::string gTwinPlantTarget;
int gTwinUmaskZeroCalls = 0;
} // namespace

extern "C" int chmod(const char* path, mode_t mode)
{
    using Chmod = int (*)(const char*, mode_t);
    static const Chmod real = reinterpret_cast<Chmod>(dlsym(RTLD_NEXT, "chmod"));
    if (!gTwinPlantMarker.empty() && std::string(path).find(gTwinPlantMarker) != std::string::npos)
    {
        unlink(path);
        if (symlink(gTwinPlantTarget.c_str(), path) != 0) std::abort();
        gTwinPlantMarker.clear();
    }
    return real(path, mode);
}

extern "C" mode_t umask(mode_t mask)
{
    using Umask = mode_t (*)(mode_t);
    static const Umask real = reinterpret_cast<Umask>(dlsym(RTLD_NEXT, "umask"));
    if (mask == 0) ++gTwinUmaskZeroCalls;
    return real(mask);
}

namespace
{
using namespace ryxsdk_600;
using namespace ryxtest;

class RyxTwinTest : public TempFolderTest
{
protected:
    // The entries of the test folder whose names start with the prefix.
    std::vector<std::string> Named(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    static mode_t ModeOf(const std::string& path)
    {
        struct stat status;
        return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    // Writes one field into a new file created under name and closes it; the close's answer.
    static bool Save(YRyx& file, const std::string& name)
    {
        if (!file.ProjectCreate(name.c_str(), true, false, nullptr)) return false;
        file.FieldWriteBegin("Saved");
        file.FieldWriteI(1);
        file.FieldWriteEnd();
        return file.ProjectClose();
    }
};

TEST_F(RyxTwinTest, ALinkPlantedAtTheTwinsNameNeverRedirectsTheSave)
{
    const std::string victim = Path("victim.txt");
    WriteFile(victim, "private");
    chmod(victim.c_str(), 0600);

    // Between the twin's creation and its first write, as a second user in a shared folder could.
    gTwinPlantMarker = "/.scene.ryx.";
    gTwinPlantTarget = victim;
    YRyx file;
    const bool saved = Save(file, Path("scene.ryx"));
    gTwinPlantMarker.clear();
    EXPECT_EQ(ReadFile(victim), "private");
    EXPECT_EQ(ModeOf(victim), 0600u);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(file.ProjectOpen(Path("scene.ryx").c_str(), false, true, nullptr));
    EXPECT_EQ(file.FieldReadI("Saved", 0), 1);
    file.ProjectClose();

    // After the twin is made: the save goes on into the twin's own file, the link is neither
    // followed nor put in the target's place, and the close says the save failed.
    WriteFile(Path("other.ryx"), "old");
    ASSERT_TRUE(file.ProjectCreate(Path("other.ryx").c_str(), true, false, nullptr));
    const std::vector<std::string> twins = Named(".other.ryx.");
    ASSERT_EQ(twins.size(), 1u);
    ASSERT_EQ(unlink(twins[0].c_str()), 0);
    ASSERT_EQ(symlink(victim.c_str(), twins[0].c_str()), 0);
    file.FieldWriteBegin("Saved");
    file.FieldWriteI(2);
    file.FieldWriteEnd();
    EXPECT_FALSE(file.ProjectClose());
    EXPECT_EQ(file.GetLastErrorID(), YRyx::eFileNotCreated);
    EXPECT_EQ(ReadFile(victim), "private");
    EXPECT_EQ(ReadFile(Path("other.ryx")), "old");
}

TEST_F(RyxTwinTest, ModesComeFromTheTargetOrTheUmaskWhichStaysUnchanged)
{
    const mode_t saved = ::umask(027);
    gTwinUmaskZeroCalls = 0;
    YRyx file;
    EXPECT_TRUE(Save(file, Path("new.ryx")));
    WriteFile(Path("kept.ryx"), "old");
    chmod(Path("kept.ryx").c_str(), 0604);
    EXPECT_TRUE(Save(file, Path("kept.ryx")));
    const int zeroCalls = gTwinUmaskZeroCalls;
    ::umask(saved);
    EXPECT_EQ(zeroCalls, 0) << "the umask was changed while saving";
    EXPECT_EQ(ModeOf(Path("new.ryx")), 0640u);
    EXPECT_EQ(ModeOf(Path("kept.ryx")), 0604u);
}

TEST_F(RyxTwinTest, LongNamesSaveAndAFailedCreateIsReportedByTheClose)
{
    for (const size_t length : {size_t(247), size_t(248), size_t(255)})
    {
        const std::string name = std::string(length - 4, 'n') + ".ryx";
        YRyx file;
        EXPECT_TRUE(Save(file, Path(name))) << length << ": " << file.GetLastErrorString();
        EXPECT_TRUE(Exists(Path(name))) << length;
    }
    EXPECT_EQ(EntryCount(), 3u); // no twin left behind

    YRyx file;
    EXPECT_FALSE(Save(file, Path(std::string(252, 'n') + ".ryx"))); // 256 bytes: too long for any folder
    EXPECT_FALSE(file.ProjectCreate(Path("missing/scene.ryx").c_str(), true, false, nullptr));
    EXPECT_FALSE(file.ProjectClose());
    EXPECT_EQ(file.GetLastErrorID(), YRyx::eFileNotCreated);
    // The next file is judged on its own, once the error is cleared.
    file.GetError().ClearLastError();
    EXPECT_TRUE(Save(file, Path("after.ryx")));
    EXPECT_EQ(EntryCount(), 4u);
}

} // namespace

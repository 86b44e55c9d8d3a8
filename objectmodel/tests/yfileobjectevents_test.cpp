// File-object event hub: registration by event type, delivery of code and file object, the
// temporary-file manager cleaning up on code 15, and the hub never made again once destroyed.
#include "objectmodel/yfileobjectevents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/ytemporaryfilemanager.h"

using namespace ryxsdk_600;

namespace
{

// Exercises the process-wide file-object hub through a recorder that keeps the source, code and
// file object of each delivery. Events arrive inside YRyxObject_GenerateEvent, so the vectors can
// be checked as soon as it returns. The tests share one hub, so listener counts are compared with
// a count taken beforehand, and the hub is destroyed only in a child process.
class FileEventRecorder : public ICallback
{
public:
    void* IQuery(uint32_t interfaceId, int) override { return interfaceId == IID_ICallback ? this : nullptr; }
    // The tests keep recorders on the stack, so nothing may call this on them.
    void Destroy(int) override { delete this; }

    void OnFileEvent(IRegister* source, YEventBase* event)
    {
        sources.push_back(source);
        // On a mismatch ASSERT_EQ returns from this method, so the casts below run only for the
        // matching event type.
        ASSERT_EQ(event->type, kYRyxObjectEventType);
        codes.push_back(static_cast<YRyxObjectEvent*>(event)->code);
        objects.push_back(static_cast<YRyxObjectEvent*>(event)->fileObject);
    }

    std::vector<IRegister*> sources;
    std::vector<int> codes;
    std::vector<IYObject*> objects;
};

const YCallbackFnc kOnFileEvent = YCallbackOf(&FileEventRecorder::OnFileEvent);

TEST(FileObjectEvents, ListenersReceiveCodeAndFileObject)
{
    FileEventRecorder recorder;
    // Serves only as the file object; the test compares its address and never registers it.
    FileEventRecorder fileObject;
    YRyxObject_Register(&recorder, kOnFileEvent);
    // A second identical registration counts separately: code 16 arrives twice, one Unregister
    // leaves one delivery of 15, and the second leaves none, giving 16, 16, 15.
    YRyxObject_Register(&recorder, kOnFileEvent);
    YRyxObject_GenerateEvent(&fileObject, 16);
    YRyxObject_Unregister(&recorder, kOnFileEvent);
    YRyxObject_GenerateEvent(nullptr, 15);
    YRyxObject_Unregister(&recorder, kOnFileEvent);
    YRyxObject_GenerateEvent(nullptr, 15);

    EXPECT_EQ(recorder.codes, (std::vector<int>{16, 16, 15}));
    EXPECT_EQ(recorder.objects[0], &fileObject);
    auto* hub = static_cast<ICallback*>(YRyxObject_GetManager());
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(recorder.sources[0], hub->IQuery(IID_IRegister, 0));
}

TEST(FileObjectEvents, OnlyTheFileObjectEventTypeRegisters)
{
    auto* hub = static_cast<YRyxObjectManager*>(static_cast<ICallback*>(YRyxObject_GetManager()));
    FileEventRecorder recorder;
    int before = hub->GetListenerCount();
    // Another event type also returns true, so the result alone does not show that a listener was
    // added.
    EXPECT_TRUE(hub->Register(kYRyxObjectEventType + 1, &recorder, kOnFileEvent, 0));
    EXPECT_TRUE(hub->Unregister(kYRyxObjectEventType + 1, &recorder, kOnFileEvent));
    EXPECT_EQ(hub->GetListenerCount(), before);
    EXPECT_EQ(hub->IQuery(99, 0), nullptr);
}

TEST(FileObjectEvents, TemporaryFileManagerCleansUpOnCodeFifteen)
{
    // mkdtemp overwrites the X characters in place, so the string must be writable and afterwards
    // holds the real directory name.
    std::string dir = (std::filesystem::temp_directory_path() / "ryxevents.XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::filesystem::create_directories(dir + "/scene.rym");
    std::string file = dir + "/scene.rym/tex.tif";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // manager gets its path.
    std::ofstream(file) << "x";

    auto* hub = static_cast<YRyxObjectManager*>(static_cast<ICallback*>(YRyxObject_GetManager()));
    int before = hub->GetListenerCount();
    {
        YTemporaryFileManager manager;
        EXPECT_EQ(hub->GetListenerCount(), before + 1);
        manager.SetKeepAllFileOverride(false);
        manager.AddFile(file.c_str(), true);
        // Sent first to show that an event with another code leaves the file alone.
        YRyxObject_GenerateEvent(nullptr, 16);
        EXPECT_TRUE(std::filesystem::exists(file));
        YRyxObject_GenerateEvent(nullptr, 15);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_FALSE(std::filesystem::exists(dir + "/scene.rym"));
    }
    // The manager's listener left with it.
    EXPECT_EQ(hub->GetListenerCount(), before);
    std::filesystem::remove_all(dir);
}

// The first YRyxObject_GetManager call makes sure there is a hub to destroy. The later calls must
// then do nothing without crashing, and the child exits with 0 only if the manager stays null and
// nothing was recorded.
TEST(FileObjectEvents, DestroyedHubIsNeverMadeAgain)
{
    // In a child process: the hub is process-wide.
    EXPECT_EXIT(
        {
            FileEventRecorder recorder;
            YRyxObject_GetManager();
            DestroyYRyxObjectManager();
            YRyxObject_Register(&recorder, kOnFileEvent);
            YRyxObject_GenerateEvent(nullptr, 15);
            YRyxObject_Unregister(&recorder, kOnFileEvent);
            std::exit(YRyxObject_GetManager() == nullptr && recorder.codes.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

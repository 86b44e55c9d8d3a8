// BVH files: the input is read as a BVH file into a scene with the options the reader proposes; a
// read that succeeds is written back and the copy read again.
#include "fuzz/fuzzinput.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreaderbiovision.h"
#include "mocap/yryxwriterbiovision.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

using namespace ryxsdk_600;

namespace
{

bool ReadInto(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path, int& frames)
{
    YRyxReaderBiovision reader(manager);
    if (!reader.FileOpen(path.c_str())) return false;
    bool read = false;
    if (YStreamOptions* options = reader.GetReadOptions(true))
    {
        read = reader.Read(scene, options);
        frames = static_cast<YStreamOptionsMotion*>(options)->GetFrameCount();
        options->Destroy(0);
    }
    FUZZ_CHECK(reader.FileClose());
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input input(data, size);
    const std::string path = ryxfuzz::Sandbox() + "/input.bvh";
    ryxfuzz::WriteFile(path, input.Rest());

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    int frames = 0;
    const bool read = ReadInto(manager, *scene, path, frames);
    YRyxNode* root = scene->GetRootNode();
    FUZZ_CHECK(root->GetChildCount() <= 1);
    // The reference node holds the root joint.
    if (read && root->GetChildCount() == 1 && root->GetChild(0)->GetChildCount() == 1 && frames <= 64)
    {
        YRyxNode* joint = root->GetChild(0)->GetChild(0);
        joint->SetSelected(true);
        const std::string copy = ryxfuzz::Sandbox() + "/copy.bvh";
        YRyxWriterBiovision writer(manager);
        if (writer.FileCreate(copy.c_str()))
        {
            YStreamOptions* options = writer.GetWriteOptions();
            static_cast<YStreamOptionsMotion*>(options)->SetFrameCount(frames);
            const bool written = writer.Write(*scene, options);
            options->Destroy(0);
            FUZZ_CHECK(writer.FileClose());
            YRyxScene* again = manager.CreateYRyxScene();
            int framesAgain = 0;
            // Names with blanks are refused by the writer; anything written reads back. A file
            // without frames has a take of one instant, which the writer's default options write as
            // one frame.
            if (written)
                FUZZ_CHECK(ReadInto(manager, *again, copy, framesAgain) &&
                           framesAgain == (frames > 0 ? frames : 1));
            manager.DestroyYRyxScene(again, true);
        }
    }
    manager.DestroyYRyxScene(scene, true);
    return 0;
}

// The tracker and table files: the first byte picks BRD, VPM or MOV, the rest is read as that file
// into a scene with the options the reader proposes. A read that succeeds puts one parent under the
// root; a failed BRD or MOV read leaves nothing of it.
#include "fuzz/fuzzinput.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxreaderwavefrontmov.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <memory>

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input input(data, size);
    const int format = input.Byte() % 3;
    static const char* const kExtensions[] = {".brd", ".vpm", ".mov"};
    const std::string path = ryxfuzz::Sandbox() + "/input" + kExtensions[format];
    ryxfuzz::WriteFile(path, input.Rest());

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const int nodesBefore = manager.GetYRyxNodeCount();
    std::unique_ptr<YRyxReader> reader;
    if (format == 0)
        reader = std::make_unique<YRyxReaderAscension>(manager);
    else if (format == 1)
        reader = std::make_unique<YRyxReaderPuppeteer>(manager);
    else
        reader = std::make_unique<YRyxReaderWavefrontMov>(manager);
    bool read = false;
    if (reader->FileOpen(path.c_str()))
    {
        YStreamOptions* options = reader->GetReadOptions(true);
        if (options)
        {
            read = reader->Read(*scene, options);
            options->Destroy(0);
        }
        FUZZ_CHECK(reader->FileClose());
    }
    YRyxNode* root = scene->GetRootNode();
    if (!read) FUZZ_CHECK(root->GetChildCount() == 0 && manager.GetYRyxNodeCount() == nodesBefore);
    FUZZ_CHECK(root->GetChildCount() == (read ? 1 : 0));
    if (read) ryxfuzz::Keep(unsigned(root->GetChild(0)->GetChildCount()));
    manager.DestroyYRyxScene(scene, true);
    return 0;
}

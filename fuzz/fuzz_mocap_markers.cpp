// The marker files: the first byte picks AOA, MCD or TRC; for TRC the text up to the first NUL is
// the ".tc" time-code file beside it (none when empty). The rest is read through the format's reader
// into a scene with the options the reader proposes. A failed read leaves the scene without any
// node of it; a read that succeeds puts one parent under the root, with a marker per name.
#include "fuzz/fuzzinput.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <memory>

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input input(data, size);
    const int format = input.Byte() % 3;
    static const char* const kExtensions[] = {".aoa", ".mcd", ".trc"};
    const std::string path = ryxfuzz::Sandbox() + "/input" + kExtensions[format];
    const std::string timeCode = ryxfuzz::Sandbox() + "/input.tc";
    std::filesystem::remove(timeCode);
    if (format == 2)
    {
        const std::string text = input.Text();
        if (!text.empty()) ryxfuzz::WriteFile(timeCode, text);
    }
    ryxfuzz::WriteFile(path, input.Rest());

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const int nodesBefore = manager.GetYRyxNodeCount();
    std::unique_ptr<YRyxReaderMotionBase> reader;
    if (format == 2)
        reader = std::make_unique<YRyxReaderMotionAnalysisTrc>(manager);
    else
        reader = std::make_unique<YRyxReaderAdaptiveOptics>(manager, format == 1);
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
    FUZZ_CHECK(root->GetChildCount() <= 1);
    if (root->GetChildCount() == 1) ryxfuzz::Keep(unsigned(root->GetChild(0)->GetChildCount()));
    manager.DestroyYRyxScene(scene, true);
    return 0;
}

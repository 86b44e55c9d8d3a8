// The Acclaim skeleton and its motion: the text up to the first NUL is the ASF file, the rest the
// AMC file. The skeleton is read through the ASF reader, then the motion onto it through the AMC
// reader, with the options each reader proposes. A failed skeleton read leaves nothing in the scene.
#include "fuzz/fuzzinput.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxreaderacclaimamc.h"
#include "mocap/yryxreaderacclaimasf.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input input(data, size);
    const std::string asfPath = ryxfuzz::Sandbox() + "/input.asf";
    const std::string amcPath = ryxfuzz::Sandbox() + "/input.amc";
    ryxfuzz::WriteFile(asfPath, input.Text());
    ryxfuzz::WriteFile(amcPath, input.Rest());

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const int nodesBefore = manager.GetYRyxNodeCount();
    YRyxReaderAcclaimAsf asfReader(manager);
    FUZZ_CHECK(asfReader.FileOpen(asfPath.c_str()));
    YStreamOptions* options = asfReader.GetReadOptions(true);
    FUZZ_CHECK(options != nullptr);
    const bool skeleton = asfReader.Read(*scene, options);
    FUZZ_CHECK(asfReader.FileClose());
    YRyxNode* root = scene->GetRootNode();
    if (!skeleton) FUZZ_CHECK(root->GetChildCount() == 0 && manager.GetYRyxNodeCount() == nodesBefore);

    YRyxReaderAcclaimAmc amcReader(manager);
    if (skeleton && amcReader.FileOpen(amcPath.c_str()))
    {
        YStreamOptions* motion = amcReader.GetReadOptions(true);
        if (motion)
        {
            auto* motionOptions = static_cast<YStreamOptionsMotion*>(motion);
            motionOptions->SetASFScene(static_cast<YStreamOptionsMotion*>(options)->GetASFScene(), false);
            if (amcReader.Read(*scene, motion)) ryxfuzz::Keep(unsigned(root->GetChildCount()));
            motion->Destroy(0);
        }
        FUZZ_CHECK(amcReader.FileClose());
    }
    options->Destroy(0);
    manager.DestroyYRyxScene(scene, true);
    return 0;
}

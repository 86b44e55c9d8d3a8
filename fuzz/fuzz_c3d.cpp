// C3D files: the input is read through the C3D reader into a scene with the options the reader
// proposes, and its header and parameter section are walked through the binary layer. A failed
// read leaves the scene without any node of it; a read that succeeds puts one parent under the root.
#include "fuzz/fuzzinput.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/viconbase.h"
#include "mocap/yryxreadervicon.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <cstdio>
#include <memory>

using namespace ryxsdk_600;

namespace
{

// The loader's walk, which the file object starts for its reads.
class Walker : public YViconLoaderBase
{
public:
    int Walk(FILE* stream)
    {
        if (!ReadHeader(stream) || !StartParameterWalk()) return -1;
        int entries = 0;
        while (YViconParameter* parameter = GetParameter())
        {
            if (const YViconArray* array = parameter->GetArray())
            {
                ryxfuzz::Keep(unsigned(array->GetCount()));
                if (array->GetDimensions() > 0) ryxfuzz::Keep(unsigned((*array)[0].Value<int>()));
                ryxfuzz::Keep(unsigned(array->Value<double>() > 0.0));
            }
            delete parameter;
            ++entries;
        }
        return entries;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input input(data, size);
    const std::string path = ryxfuzz::Sandbox() + "/input.c3d";
    ryxfuzz::WriteFile(path, input.Rest());

    if (FILE* stream = std::fopen(path.c_str(), "rb"))
    {
        Walker walker;
        ryxfuzz::Keep(unsigned(walker.Walk(stream)));
        std::fclose(stream);
    }

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    const int nodesBefore = manager.GetYRyxNodeCount();
    bool read = false;
    {
        YRyxReaderVicon reader(manager);
        if (reader.FileOpen(path.c_str()))
        {
            YStreamOptions* options = reader.GetReadOptions(true);
            if (options)
            {
                read = reader.Read(*scene, options);
                options->Destroy(0);
            }
            FUZZ_CHECK(reader.FileClose());
        }
    }
    YRyxNode* root = scene->GetRootNode();
    if (!read) FUZZ_CHECK(root->GetChildCount() == 0 && manager.GetYRyxNodeCount() == nodesBefore);
    FUZZ_CHECK(root->GetChildCount() <= 1);
    if (root->GetChildCount() == 1) ryxfuzz::Keep(unsigned(root->GetChild(0)->GetChildCount()));
    manager.DestroyYRyxScene(scene, true);
    return 0;
}

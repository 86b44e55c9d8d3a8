// The 3DS chunk layer: the input as a file read into a database, every record handed out, then the
// database written again. What was read without an error is written, and the written file reads back
// without an error into as many records. The 3DS reader also reads the input into a scene, with
// options chosen by the input's length: a scene or a clean error.
#include "formats3d/formats3d.h"
#include "formats3d/tests/ytoolkit3dstest.h"
#include "fuzz/fuzzinput.h"
#include "io/ystreamoptions3ds.h"
#include "scene/yryxsdkmanager.h"

#include <memory>

using namespace ryxsdk_600;

namespace
{
void ReadScene(const std::string& input, size_t size)
{
    std::unique_ptr<YRyxSdkManager> manager(YRyxSdkManager::CreateYRyxSdkManager());
    YRyxScene* scene = manager->CreateYRyxScene();
    YRyxReader3DS reader(*manager);
    FUZZ_CHECK(reader.FileOpen(input.c_str()));
    auto* options = static_cast<YStreamOptions3ds*>(reader.GetReadOptions(false));
    options->SetOption(1, (size & 1) != 0);  // "Create Reference Node"
    options->SetOption(9, (size & 2) == 0);  // "Anim"
    options->SetOption(16, (size & 4) == 0); // "Smooth Group"
    options->SetOption(15, (size & 8) != 0); // "Reduce Keys"
    const bool read = reader.Read(*scene, options);
    options->Destroy(0);
    FUZZ_CHECK(read || (reader.GetLastErrorID() == YRyxReader::eFileCorrupted && *reader.GetLastErrorString()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    YRyxFormats3D_Register();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = ryxfuzz::Sandbox() + "/input.3ds";
    const std::string output = ryxfuzz::Sandbox() + "/output.3ds";
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    ryxfuzz::WriteFile(input, std::string(reinterpret_cast<const char*>(data), size));
    ReadScene(input, size);

    YToolkit3ds kit;
    database3ds* database = ftest3ds::ReadDatabase(kit, input);
    FUZZ_CHECK(database != nullptr);
    const int records = ftest3ds::GetEverything(kit, database);
    if (kit.HasError())
    {
        FUZZ_CHECK(kit.GetErrorCount() > 0 && *kit.GetLastErrorText());
        kit.ReleaseDatabase3ds(&database);
        return 0;
    }
    file3ds* file = kit.OpenFile3ds(output.c_str(), "wb");
    kit.WriteDatabase3ds(file, database);
    kit.CloseAllFiles3ds();
    kit.ReleaseDatabase3ds(&database);
    if (kit.HasError())
    {
        // Only a database left empty by a file of another kind has nothing to write.
        FUZZ_CHECK(records == 0 && kit.GetErrorId(0) == eWrongDatabase3ds);
        return 0;
    }
    YToolkit3ds again;
    database = ftest3ds::ReadDatabase(again, output);
    FUZZ_CHECK(ftest3ds::GetEverything(again, database) == records);
    FUZZ_CHECK(!again.HasError());
    again.ReleaseDatabase3ds(&database);
    return 0;
}

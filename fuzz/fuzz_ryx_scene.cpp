// The RYX reader and writers: after a flags byte and a password, the input is a whole file, read
// through the importer into a scene (by one of its native rows, with or without the password, with
// or without a take query first, and with its "Summary" rewritten from the file's own options when
// asked); the scene is then written back through one native row of the exporter, drawn from a hash of
// the input so that every row is reached across the corpus, with the password when the flags give it
// to the importer. A damaged file reads or fails with an error; every write of what was read succeeds.
#include "fuzz/fuzzinput.h"

#include <cstring>
#include <string>

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

using namespace ryxsdk_600;

namespace
{
// Reads the file into the scene; false when the importer refused it, with an error set.
bool Import(YRyxSdkManager& manager, YRyxScene& scene, const std::string& path, int row, const std::string* password,
            bool queryTakes, bool update)
{
    YRyxImporter* importer = manager.CreateYRyxImporter();
    FUZZ_CHECK(importer != nullptr);
    importer->SetFileFormat(row);
    bool ok = importer->Initialize(path.c_str());
    if (ok)
    {
        if (password != nullptr) importer->SetPassword(password->c_str());
        if (queryTakes)
            for (int i = 0; i < importer->GetTakeCount(); ++i)
                FUZZ_CHECK(importer->GetTakeInfo(i) != nullptr);
        if (update)
        {
            YStreamOptions* options = importer->GetImportOptions(0);
            if (options != nullptr) importer->UpdateImportOptions(options);
            importer->ReleaseImportOptions(options);
        }
        ok = importer->Import(scene);
    }
    if (!ok) FUZZ_CHECK(importer->GetLastErrorID() != -1);
    manager.DestroyYRyxImporter(importer);
    return ok;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TMPDIR", ryxfuzz::Sandbox().c_str(), 1);
    YRyxFormat_Register();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const std::string password = in.Text(64);
    const std::string path = ryxfuzz::Sandbox() + "/input.ryx";
    ryxfuzz::WriteFile(path, in.Rest());

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    FUZZ_CHECK(scene != nullptr);
    Import(manager, *scene, path, flags % 3, (flags & 4) != 0 ? &password : nullptr,
                             (flags & 8) != 0, (flags & 16) != 0);
    const int rows = YRyxExporter::eRyx5Ascii - YRyxExporter::eRyxBinary + 1;
    const int row = YRyxExporter::eRyxBinary + static_cast<int>(ryxfuzz::Hash(data, size) % rows);
    const std::string copy = ryxfuzz::Sandbox() + "/copy.ryx";
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->Initialize(copy.c_str());
    exporter->SetFileFormat(row);
    if ((flags & 4) != 0) exporter->SetPassword(password.c_str());
    // Only a scene whose nodes share a name, or a password for an ASCII row, is refused, and with
    // its reason.
    FUZZ_CHECK(exporter->Export(*scene) ||
               std::strncmp(exporter->GetLastErrorString(), "Cannot write ", 13) == 0);
    manager.DestroyYRyxExporter(exporter);
    manager.DestroyYRyxScene(scene, true);
    return 0;
}

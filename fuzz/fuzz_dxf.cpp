// The DXF reader: the input as a DXF file read into a scene by layer, by entity and by block. A read
// ends in success or a clean error, and every polygon read names points of its own mesh; a scene
// read by layer is written by the DXF writer, and that file reads back with as many polygons.
#include "formats3d/formats3d.h"
#include "formats3d/tests/yryxdxftest.h"
#include "formats3d/yryxwriterdxf.h"
#include "fuzz/fuzzinput.h"

using namespace ryxsdk_600;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    YRyxFormats3D_Register();
    return 0;
}

namespace
{

// Checks every index of the scene's meshes; their total polygon count.
int CheckDxfMeshes(YRyxScene& scene)
{
    int polygons = 0;
    for (YRyxNode* node : ftestdxf::AllNodes(scene))
    {
        YRyxMesh* mesh = node->GetMesh();
        if (!mesh) continue;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            FUZZ_CHECK(mesh->GetPolygonSize(p) >= 3);
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            {
                const int point = mesh->GetPolygonVertex(p, k);
                FUZZ_CHECK(point >= 0 && point < mesh->GetControlPointsCount());
            }
            ++polygons;
        }
    }
    return polygons;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string made = ryxfuzz::Sandbox() + "/dxf";
        std::filesystem::create_directory(made);
        return made;
    }();
    const std::string input = folder + "/input.dxf";
    ryxfuzz::WriteFile(input, std::string(reinterpret_cast<const char*>(data), size));

    for (auto derivation : {YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByEntity, YStreamOptionsDxf::eByBlock})
    {
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ftestdxf::ReadSettings settings;
        settings.derivation = derivation;
        const ftestdxf::ReadResult read = ftestdxf::ReadDxfFile(manager, *scene, input, settings);
        FUZZ_CHECK(read.opened);
        if (!read.ok)
        {
            // Damage, or (nothing of a DXF file read yet, or no entity the read takes) what the file is.
            FUZZ_CHECK(read.error == YRyxReader::eFileCorrupted &&
                       (read.errorText.rfind("File is corrupted (line ", 0) == 0 ||
                        read.errorText.rfind("Not a DXF file: ", 0) == 0 ||
                        read.errorText.rfind("Nothing the DXF reader imports: ", 0) == 0));
            continue;
        }
        const int polygons = CheckDxfMeshes(*scene);
        if (derivation != YStreamOptionsDxf::eByLayer) continue;
        const std::string output = folder + "/output.dxf";
        YRyxWriterDxf writer(manager);
        FUZZ_CHECK(writer.FileCreate(output.c_str()));
        YStreamOptionsDxf* options = YStreamOptionsDxfCreate();
        options->SetOption(2, 0);
        // Only a drawing without a mesh is refused: it would write an empty file.
        const bool written = writer.Write(*scene, options);
        FUZZ_CHECK(written || (writer.GetLastErrorID() == YRyxWriter::eFileNotCreated && polygons == 0));
        options->Destroy(0);
        FUZZ_CHECK(writer.FileClose());
        if (!written) continue;
        YRyxSdkManager again;
        YRyxScene* copy = again.CreateYRyxScene();
        ftestdxf::ReadSettings plain;
        plain.weld = false;
        const ftestdxf::ReadResult reread = ftestdxf::ReadDxfFile(again, *copy, output, plain);
        FUZZ_CHECK(reread.ok);
        FUZZ_CHECK(CheckDxfMeshes(*copy) == polygons);
    }
    return 0;
}

// Registration of the 3DS, DXF and OBJ readers and writers.
#include "formats3d/yryxformats3d.h"

#include "formats3d/yryxreader3ds.h"
#include "formats3d/yryxwriter3ds.h"

#include "formats3d/yryxreaderdxf.h"
#include "formats3d/yryxwriterdxf.h"

#include "formats3d/yryxreaderobj.h"
#include "formats3d/yryxwriterobj.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"

namespace ryxsdk_600
{

void YRyxFormats3D_Register()
{
    // Each reader and writer adds its row here as it lands:
    // YRyxImporter::RegisterReader(YRyxImporter::e3DStudio3ds, ...) and
    // YRyxExporter::RegisterWriter(YRyxExporter::e3DStudio3ds, ...), the same for DXF and OBJ.
    YRyxImporter::RegisterReader(YRyxImporter::e3DStudio3ds,
                                 [](YRyxSdkManager& manager) -> YRyxReader* { return new YRyxReader3DS(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::e3DStudio3ds,
                                 [](YRyxSdkManager& manager) -> YRyxWriter* { return new YRyxWriter3DS(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eAutocadDxf,
                                 [](YRyxSdkManager& manager) -> YRyxReader* { return new YRyxReaderDxf(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eAutocadDxf,
                                 [](YRyxSdkManager& manager) -> YRyxWriter* { return new YRyxWriterDxf(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eOstalObj,
                                 [](YRyxSdkManager& manager) -> YRyxReader* { return new YRyxReaderObj(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eOstalObj,
                                 [](YRyxSdkManager& manager) -> YRyxWriter* { return new YRyxWriterObj(manager); });
}

} // namespace ryxsdk_600

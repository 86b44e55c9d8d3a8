// The importer's and exporter's rows that read and write the same files: matched by description,
// else by extension. Shared by the fault sweeps and the growth benchmark.
#pragma once

#include "io/yryxexporter.h"
#include "io/yryximporter.h"

#include <string>

namespace ryxformatrows
{

// The importer's row that reads what the exporter's row writes: the one of the same description,
// else the first of the same extension; -1 when none.
inline int ImporterRowOf(int exporterRow)
{
    using ryxsdk_600::YRyxExporter;
    using ryxsdk_600::YRyxImporter;
    const std::string description = YRyxExporter::GetFileFormatDescription(exporterRow);
    const std::string extension = YRyxExporter::GetFileFormatExtension(exporterRow);
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        if (description == YRyxImporter::GetFileFormatDescription(row)) return row;
    for (int row = 0; row < YRyxImporter::eFileFormatCount; ++row)
        if (extension == YRyxImporter::GetFileFormatExtension(row)) return row;
    return -1;
}

// The exporter's row that writes what the importer's row reads, as above.
inline int ExporterRowOf(int importerRow)
{
    using ryxsdk_600::YRyxExporter;
    using ryxsdk_600::YRyxImporter;
    const std::string description = YRyxImporter::GetFileFormatDescription(importerRow);
    const std::string extension = YRyxImporter::GetFileFormatExtension(importerRow);
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (description == YRyxExporter::GetFileFormatDescription(row)) return row;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        if (extension == YRyxExporter::GetFileFormatExtension(row)) return row;
    return -1;
}

} // namespace ryxformatrows

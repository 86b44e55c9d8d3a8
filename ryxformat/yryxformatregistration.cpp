/*
 * Hands the importer a factory for the reader and the exporter two for the writers, version 6
 * first and then version 5.
 */
#include "ryxformat/yryxformatregistration.h"

#include <new>

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"

namespace ryxsdk_600
{

void YRyxFormat_Register()
{
    YRyxImporter::RegisterNativeReader([](YRyxSdkManager& manager, YRyxImporter& importer) -> YRyxNativeReader* {
        // With nothrow a failed allocation reaches the caller as a null pointer, not as an
        // exception.
        return new (std::nothrow) YRyxReaderRyx(manager, importer);
    });
    YRyxExporter::RegisterNativeWriters(
        [](YRyxSdkManager& manager, YRyxExporter& exporter) -> YRyxNativeWriter* {
            return new (std::nothrow) YRyxWriterRyx6(manager, exporter);
        },
        [](YRyxSdkManager& manager, YRyxExporter& exporter) -> YRyxNativeWriter* {
            return new (std::nothrow) YRyxWriterRyx(manager, exporter);
        });
}

} // namespace ryxsdk_600

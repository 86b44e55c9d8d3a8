#include "mocap/yryxmocapregistration.h"

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreadervicon.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/yryxwritervicon.h"

namespace ryxsdk_600
{

void YRyxMocap_RegisterFormats()
{
    YRyxImporter::RegisterReader(YRyxImporter::eViconC3d,
                                 [](YRyxSdkManager& manager) -> YRyxReader* { return new YRyxReaderVicon(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eViconC3d,
                                 [](YRyxSdkManager& manager) -> YRyxWriter* { return new YRyxWriterVicon(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eMotionAnalysisTrc,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderMotionAnalysisTrc(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eAdaptiveOpticsAoa,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAdaptiveOptics(manager, false); });
    YRyxImporter::RegisterReader(YRyxImporter::eSuperfluoMcd,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAdaptiveOptics(manager, true); });
    YRyxExporter::RegisterWriter(YRyxExporter::eMotionAnalysisTrc,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterMotionAnalysisTrc(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eAdaptiveOpticsAoa,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterAdaptiveOptics(manager, false); });
    YRyxExporter::RegisterWriter(YRyxExporter::eSuperfluoMcd,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterAdaptiveOptics(manager, true); });
}

} // namespace ryxsdk_600

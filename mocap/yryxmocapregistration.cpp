#include "mocap/yryxmocapregistration.h"

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxreaderbiovision.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreadervicon.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxreaderwavefrontmov.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/yryxwriterascension.h"
#include "mocap/yryxwriterbiovision.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/yryxwritervicon.h"
#include "mocap/yryxwriterpuppeteer.h"
#include "mocap/yryxwriterwavefrontmov.h"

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
    YRyxImporter::RegisterReader(YRyxImporter::eBiovisionBvh,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderBiovision(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eBiovisionBvh,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterBiovision(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eAscensionBrd,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAscension(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eAscensionBrd,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterAscension(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::ePuppeteerVpm,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderPuppeteer(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::ePuppeteerVpm,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterPuppeteer(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eWavefrontMov,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderWavefrontMov(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eWavefrontMov,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterWavefrontMov(manager); });
}

} // namespace ryxsdk_600

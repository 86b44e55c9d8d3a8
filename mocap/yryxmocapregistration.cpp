/*
 * Enters the motion-capture formats in the importer's and exporter's tables, a reader and a writer
 * for each format id, and registers the library's plug-in classes. Class registration sits behind
 * one flag and runs from a static object when the library loads; the format call runs it again
 * first, so the classes are in place whichever comes first. Nothing is read or written here: each
 * table entry is a small factory that builds its reader or writer for the manager it is given. The
 * I/O library's classes must go in before these, since class ids follow the order of registration.
 */
#include "mocap/yryxmocapregistration.h"

#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/ystream.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxreaderacclaimamc.h"
#include "mocap/yryxreaderacclaimasf.h"
#include "mocap/yryxwriteracclaimamc.h"
#include "mocap/yryxwriteracclaimasf.h"
#include "objectmodel/yplugfilter.h"
#include "mocap/yryxreaderadaptiveoptics.h"
#include "mocap/yryxreaderascension.h"
#include "mocap/yryxreaderbiovision.h"
#include "mocap/yryxreadermotionanalysishtr.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreadervicon.h"
#include "mocap/yryxreaderpuppeteer.h"
#include "mocap/yryxreaderwavefrontmov.h"
#include "mocap/yryxwriteradaptiveoptics.h"
#include "mocap/yryxwriterascension.h"
#include "mocap/yryxwriterbiovision.h"
#include "mocap/yryxwritermotionanalysishtr.h"
#include "mocap/yryxwritermotionanalysistrc.h"
#include "mocap/yryxwritervicon.h"
#include "mocap/yryxwriterpuppeteer.h"
#include "mocap/yryxwriterwavefrontmov.h"

namespace ryxsdk_600
{

namespace
{

// Ids follow this order, after the I/O library's classes.
const YClassRegistration kMocapClasses[] = {
    {&YRyxAsfScene::ClassDefinition, -1},
};

// Has a constant initial value, so it already holds false before any constructor of a static
// object runs. A call from another file's static initialiser therefore finds it in a valid state.
bool gMocapRegistered = false;

// Its one object exists for the side effect of its constructor. It stands below the class table
// and the flag because objects of one file are initialised in the order they are written.
struct RegisterMocapAtLoad
{
    RegisterMocapAtLoad() { YRyxMocap_RegisterClasses(); }
} gRegisterMocapAtLoad;

} // namespace

// Reached from the static object above and from YRyxMocap_RegisterFormats; whichever call comes
// first does the work and later ones return at once.
void YRyxMocap_RegisterClasses()
{
    if (gMocapRegistered) return;
    // Set before the calls below, so that a call coming back here while they run returns instead
    // of registering twice.
    gMocapRegistered = true;
    // Must stay ahead of this library's own table: swapping the two would change the ids the
    // classes get.
    YRyxIO_RegisterClasses();
    // The count is taken from the array itself, so a new line in the table needs no change here;
    // with the one class listed now it is 1.
    YPlug_RegisterClasses(kMocapClasses, int(sizeof(kMocapClasses) / sizeof(kMocapClasses[0])));
}

// Keeps no flag for the formats: a second call enters every reader and writer again under the same
// id.
void YRyxMocap_RegisterFormats()
{
    // Covers a caller that runs before this file's static object has been constructed; otherwise
    // the flag makes it a cheap return.
    YRyxMocap_RegisterClasses();
    // The factories capture nothing and get all they need from the manager passed in. The explicit
    // return type gives the base class pointer; without it each lambda would return its own reader
    // type and the signatures would differ.
    YRyxImporter::RegisterReader(YRyxImporter::eViconC3d,
                                 [](YRyxSdkManager& manager) -> YRyxReader* { return new YRyxReaderVicon(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eViconC3d,
                                 [](YRyxSdkManager& manager) -> YRyxWriter* { return new YRyxWriterVicon(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eMotionAnalysisTrc,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderMotionAnalysisTrc(manager); });
    // One reader class serves two formats, told apart by the constructor's second argument: false
    // here, true for the eSuperfluoMcd entry below.
    YRyxImporter::RegisterReader(YRyxImporter::eAdaptiveOpticsAoa,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAdaptiveOptics(manager, false); });
    YRyxImporter::RegisterReader(YRyxImporter::eSuperfluoMcd,
                                 [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAdaptiveOptics(manager, true); });
    YRyxExporter::RegisterWriter(YRyxExporter::eMotionAnalysisTrc,
                                 [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterMotionAnalysisTrc(manager); });
    // The same flag as on the reading side: it must agree with the reader's value for the same
    // format id, or a file would be written as one format and read as the other.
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
    // The skeleton and motion halves of Acclaim are separate formats with an id and a class each,
    // unlike the pair that shares a class above.
    YRyxImporter::RegisterReader(YRyxImporter::eAcclaimAsf, [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAcclaimAsf(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eAcclaimAmc, [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderAcclaimAmc(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eAcclaimAsf, [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterAcclaimAsf(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eAcclaimAmc, [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterAcclaimAmc(manager); });
    YRyxImporter::RegisterReader(YRyxImporter::eMotionAnalysisHtr, [](YRyxSdkManager& manager) -> YRyxReader*
                                 { return new YRyxReaderMotionAnalysisHtr(manager); });
    YRyxExporter::RegisterWriter(YRyxExporter::eMotionAnalysisHtr, [](YRyxSdkManager& manager) -> YRyxWriter*
                                 { return new YRyxWriterMotionAnalysisHtr(manager); });
}

} // namespace ryxsdk_600

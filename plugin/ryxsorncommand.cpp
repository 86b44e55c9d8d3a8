// The plug-in's host commands.
#include "plugin/ryxsorncommand.h"

#include "io/yryximporter.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "scene/yryxtakeinfo.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <string>

using namespace ryxsdk_600;

namespace
{
const char kTranslatorCaller[] = "RYXSornTranslator";
const char kImportDialogCaller[] = "RYXImportDialog";
const char kExportDialogCaller[] = "RYXExportDialog";
const char kImportUsage[] = "Use syntax: RYXImport -f \"filename\" [-t take_index_zero_based]";
const char kExportUsage[] = "Use syntax: RYXExport -f \"filename\"";
const char kNoFile[] = "No RYX file to query. Use command RYXRead first.";
const char kNoTake[] = "No such take.";

RyxSornUserParams* Params()
{
    return static_cast<RyxSornUserParams*>(RyxSornUserParams::Instance());
}

bool IsValueOption(const HString& text)
{
    return text == "-v" || text == "-value";
}

bool IsFileOption(const HString& text)
{
    return text == "-f" || text == "-file";
}

HStatus Fail(const std::string& message, HStatus status = HStatus::kFailure)
{
    HPxCommand::displayError(HString(message));
    return status;
}

// The take of the shared object for an index argument; null after the message was shown.
YRyxTakeInfo* TakeArgument(const HArgList& args, const char* name, HStatus& status)
{
    status = HStatus::kFailure;
    if (args.length() != 1)
    {
        Fail(std::string("Use syntax: ") + name + " takeindex");
        return nullptr;
    }
    YRyxImporter* importer = CommandImportBase::smImporter ? CommandImportBase::smImporter->GetImporter() : nullptr;
    if (!importer)
    {
        Fail(kNoFile);
        return nullptr;
    }
    const int index = args.asInt(0);
    YRyxTakeInfo* take = index >= 0 && index < importer->GetTakeCount() ? importer->GetTakeInfo(index) : nullptr;
    if (!take) Fail(kNoTake);
    else status = HStatus::kSuccess;
    return take;
}

// The span's start and stop in the host's current time unit.
HDoubleArray SpanInHostUnits(const YTimeSpan& span)
{
    const double ratio = RyxSornUtility::TimeUnitRatio();
    HDoubleArray values;
    values.append(span.GetStart().GetSecondDouble() * ratio);
    values.append(span.GetStop().GetSecondDouble() * ratio);
    return values;
}
} // namespace

RyxSornImport* CommandImportBase::smImporter = nullptr;
YString CommandImportBase::smFileName;

void CommandImportBase::DestroyImporter()
{
    RyxSornImport* importer = smImporter;
    smImporter = nullptr;
    delete importer;
}

// ---- RYXImport ----

HStatus CommandImport::doIt(const HArgList& args)
{
    HString fileName;
    int takeIndex = -1;
    bool dialogMode = false;
    // One argument at a time, so an option's value is looked at as an argument too.
    for (unsigned i = 0; i < args.length(); ++i)
    {
        const HString arg = args.asString(i);
        const bool hasNext = i + 1 < args.length();
        if (arg == "-caller" && hasNext)
        {
            const HString caller = args.asString(i + 1);
            if (caller == kTranslatorCaller) break;
            if (caller == kImportDialogCaller) dialogMode = true;
        }
        else if (IsFileOption(arg) && hasNext)
            fileName = args.asString(i + 1);
        else if ((arg == "-t" || arg == "-take") && hasNext)
            takeIndex = args.asInt(i + 1);
    }

    if (dialogMode)
    {
        // The read-back of the import dialog comes with the dialog commands; without the object made
        // when the dialog was shown there is nothing to read back either way.
        return Fail(kImportUsage);
    }

    if (fileName.length() == 0)
    {
        DestroyImporter();
        return Fail(kImportUsage);
    }
    if (smImporter && smFileName != fileName.asChar()) DestroyImporter();
    if (!smImporter)
    {
        smImporter = new RyxSornImport;
        const HStatus opened = smImporter->OpenProject(fileName);
        if (!opened)
        {
            DestroyImporter();
            return Fail(opened.statusCode() == HStatus::kNotFound ? "RYXImport error: file not found." : kImportUsage,
                        opened);
        }
        smFileName = fileName.asChar();
    }

    const int takeCount = smImporter->GetImporter()->GetTakeCount();
    if (takeIndex >= takeCount) return Fail("RYXImport error: take not found.", HStatus::kNotFound);
    if (takeIndex < 0) takeIndex = takeCount >= 2 ? 0 : -1;

    if (Params()->GetBoolParam(RyxSornUserParams::kImportShowUI)) return DisplayImportDialog(fileName);

    const HStatus status = ImportFile(takeIndex);
    if (status) setResult("Success");
    return status;
}

HStatus CommandImport::ImportFile(int takeIndex)
{
    if (!smImporter) return HStatus::kFailure;
    YRyxImporter* importer = smImporter->GetImporter();
    YString label;
    if (takeIndex < 0)
        importer->SetState(6, false);
    else
    {
        const int count = importer->GetTakeCount();
        for (int i = 0; i < count; ++i)
            if (YRyxTakeInfo* take = importer->GetTakeInfo(i)) take->mSelect = i == takeIndex ? 1 : 0;
        if (YRyxTakeInfo* chosen = importer->GetTakeInfo(takeIndex))
        {
            smImporter->SetTakeName(chosen->mName);
            label = YString("Importing take ") + chosen->mName;
        }
    }
    RyxSornProgressMeter::Reset(Params()->GetBoolParam(RyxSornUserParams::kImportShowUI), "RYXIMPORTWINDOW");
    RyxSornProgressMeter::Label(label);

    // Detached before the import: its error dialog is a call-out that may run any command, "RYXRead"
    // or "RYXImport" included, which must neither destroy nor reuse the object being imported.
    const std::unique_ptr<RyxSornImport> importing(smImporter);
    smImporter = nullptr;
    return importing->Import();
}

HStatus CommandImport::DisplayImportDialog(const HString&)
{
    // The import dialog comes with the dialog commands; until then, the usage message.
    return Fail(kImportUsage);
}

// ---- RYXExport ----

HStatus CommandExport::doIt(const HArgList& args)
{
    bool dialogMode = false;
    for (unsigned i = 0; i + 1 < args.length(); ++i)
    {
        if (args.asString(i) != "-caller") continue;
        const HString caller = args.asString(i + 1);
        if (caller == kTranslatorCaller) break;
        if (caller == kExportDialogCaller)
        {
            dialogMode = true;
            break;
        }
    }
    HString fileName;
    for (unsigned i = 0; i + 1 < args.length(); ++i)
        if (IsFileOption(args.asString(i)))
        {
            fileName = args.asString(i + 1);
            break;
        }
    if (fileName.length() == 0) return Fail(kExportUsage);

    if (dialogMode || Params()->GetBoolParam(RyxSornUserParams::kExportShowUI)) return DisplayExportDialog(fileName);
    const HStatus status = ExportFile(fileName);
    if (status) setResult("Success");
    return status;
}

HStatus CommandExport::ExportFile(const HString& fileName)
{
    RyxSornExport exporter;
    RyxSornProgressMeter::Reset(Params()->GetBoolParam(RyxSornUserParams::kExportShowUI), "RYXEXPORTWINDOW");
    RyxSornProgressMeter::Label("Exporting...");
    return exporter.Export(fileName.asChar());
}

HStatus CommandExport::DisplayExportDialog(const HString&)
{
    // The export dialog comes with the dialog commands; until then, the usage message.
    return Fail(kExportUsage);
}

// ---- option setters ----

HStatus CommandBoolSetter::doIt(const HArgList& args)
{
    if (args.length() != 2 || !IsValueOption(args.asString(0)))
        return Fail(std::string("Use syntax: ") + m_name + " -v true|false");
    Params()->SetBoolParam(m_param, args.asBool(1));
    setResult("Success");
    return HStatus::kSuccess;
}

#define RYX_SORN_SETTER_BODY(Class, name, param)                                                    \
    Class::Class() : CommandBoolSetter(name, param) {}
RYX_SORN_SETTER_BODY(CommandImportShowUI, "RYXImportShowUI", RyxSornUserParams::kImportShowUI)
RYX_SORN_SETTER_BODY(CommandImportMergeBackNullPivots, "RYXImportMergeBackNullPivots",
                     RyxSornUserParams::kImportNullsToPivot)
RYX_SORN_SETTER_BODY(CommandImportConvertDeformingNullsToJoint, "RYXImportConvertDeformingNullsToJoint",
                     RyxSornUserParams::kImportDeformNullsAsJoints)
RYX_SORN_SETTER_BODY(CommandImportHardEdges, "RYXImportHardEdges", RyxSornUserParams::kImportHardEdges)
RYX_SORN_SETTER_BODY(CommandImportProtectDrivenKeys, "RYXImportProtectDrivenKeys",
                     RyxSornUserParams::kProtectDrivenKeys)
RYX_SORN_SETTER_BODY(CommandExportShowUI, "RYXExportShowUI", RyxSornUserParams::kExportShowUI)
RYX_SORN_SETTER_BODY(CommandExportApplyConstantKeyReducer, "RYXExportApplyConstantKeyReducer",
                     RyxSornUserParams::kExportApplyCstKeyRed)
RYX_SORN_SETTER_BODY(CommandExportEmbeddedTextures, "RYXExportEmbeddedTextures",
                     RyxSornUserParams::kExportEmbedTextures)
RYX_SORN_SETTER_BODY(CommandExportConvert2Tif, "RYXExportConvert2Tif", RyxSornUserParams::kExportConvert_2Tiff)
RYX_SORN_SETTER_BODY(CommandExportHardEdges, "RYXExportHardEdges", RyxSornUserParams::kExportHardEdges)
RYX_SORN_SETTER_BODY(CommandExportInAscii, "RYXExportInAscii", RyxSornUserParams::kAsciiRyx)
#undef RYX_SORN_SETTER_BODY

HStatus CommandImportMode::doIt(const HArgList& args)
{
    const char usage[] = "Use syntax: RYXImportMode -v exmerge | add | merge";
    if (args.length() != 2 || !IsValueOption(args.asString(0))) return Fail(usage);
    std::string word = args.asString(1).str();
    for (char& c : word)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    YRyxUserParams::ELoadMode mode;
    if (word == "merge")
        mode = YRyxUserParams::kMerge;
    else if (word == "add")
        mode = YRyxUserParams::kCreate;
    else if (word == "exmerge")
        mode = YRyxUserParams::kExclusiveMerge;
    else
        return Fail(usage);
    Params()->SetImportType(mode);
    setResult("Success");
    return HStatus::kSuccess;
}

HStatus CommandResamplingRate::doIt(const HArgList& args)
{
    const char usage[] = "Use syntax: RYXResamplingRate -v float";
    if (args.length() != 2 || !IsValueOption(args.asString(0))) return Fail(usage);
    HStatus read;
    const double rate = args.asDouble(1, &read);
    // A rate divides time: only a finite one above 0 is stored.
    if (!read || !std::isfinite(rate) || !(rate > 0.0)) return Fail(usage);
    Params()->SetResamplingRate(rate, false);
    Params()->SetResamplingRate(rate, true);
    setResult("Success");
    return HStatus::kSuccess;
}

HStatus CommandImportMerge::doIt(const HArgList&)
{
    return Fail("RYXImportMerge: obsolete command. Use RYXImportMode instead.");
}

HStatus CommandImportMergeAnimationOnly::doIt(const HArgList&)
{
    return Fail("RYXImportMergeAnimationOnly: obsolete command. Use RYXImportMode instead.");
}

HStatus CommandExportReplacePivotsByNulls::doIt(const HArgList&)
{
    setResult("Success");
    return HStatus::kSuccess;
}

HStatus CommandBatchDialog::doIt(const HArgList&)
{
    return Fail("RYXBatchDialog: the batch dialog is not available in this build.");
}

HStatus CommandSetUserParams::doIt(const HArgList&)
{
    return Fail("RYXSetUserParams: the export dialog is not available in this build.");
}

// ---- RYXRead and the take queries ----

HStatus CommandRead::doIt(const HArgList& args)
{
    HString fileName;
    if (args.length() == 2 && IsFileOption(args.asString(0))) fileName = args.asString(1);
    HStatus status = HStatus::kFailure;
    if (fileName.length() > 0)
    {
        if (smImporter && smFileName != fileName.asChar()) DestroyImporter();
        if (!smImporter) smImporter = new RyxSornImport;
        status = smImporter->OpenProject(fileName);
    }
    if (status)
    {
        smFileName = fileName.asChar();
        setResult("Success");
        return status;
    }
    DestroyImporter();
    return Fail(status.statusCode() == HStatus::kNotFound ? "RYXRead error: file not found."
                                                          : "Use syntax: RYXRead -f filename",
                status);
}

HStatus CommandGetTakeCount::doIt(const HArgList& args)
{
    if (args.length() != 0) return Fail("Use syntax: RYXGetTakeCount");
    if (!smImporter || !smImporter->GetImporter()) return Fail(kNoFile);
    setResult(smImporter->GetImporter()->GetTakeCount());
    return HStatus::kSuccess;
}

HStatus CommandGetTakeIndex::doIt(const HArgList& args)
{
    if (args.length() != 1) return Fail("Use syntax: RYXGetTakeIndex takename");
    if (!smImporter || !smImporter->GetImporter()) return Fail(kNoFile);
    YRyxImporter* importer = smImporter->GetImporter();
    const std::string name = args.asString(0).str();
    const int count = importer->GetTakeCount();
    for (int i = 0; i < count; ++i)
    {
        const YRyxTakeInfo* take = importer->GetTakeInfo(i);
        if (take && name == static_cast<const char*>(take->mName))
        {
            setResult(i);
            return HStatus::kSuccess;
        }
    }
    return Fail(kNoTake);
}

HStatus CommandGetTakeName::doIt(const HArgList& args)
{
    HStatus status;
    if (const YRyxTakeInfo* take = TakeArgument(args, "RYXGetTakeName", status)) setResult(HString(static_cast<const char*>(take->mName)));
    return status;
}

HStatus CommandGetTakeComment::doIt(const HArgList& args)
{
    HStatus status;
    if (const YRyxTakeInfo* take = TakeArgument(args, "RYXGetTakeComment", status))
        setResult(HString(static_cast<const char*>(take->mDescription)));
    return status;
}

HStatus CommandGetTakeLocalTimeSpan::doIt(const HArgList& args)
{
    HStatus status;
    if (const YRyxTakeInfo* take = TakeArgument(args, "RYXGetTakeLocalTimeSpan", status))
        setResult(SpanInHostUnits(take->mLocalTimeSpan));
    return status;
}

HStatus CommandGetTakeReferenceTimeSpan::doIt(const HArgList& args)
{
    HStatus status;
    if (const YRyxTakeInfo* take = TakeArgument(args, "RYXGetTakeReferenceTimeSpan", status))
        setResult(SpanInHostUnits(take->mReferenceTimeSpan));
    return status;
}

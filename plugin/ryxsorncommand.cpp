// The plug-in's host commands.
#include "plugin/ryxsorncommand.h"

#include "foundation/ryxlogfile.h"
#include "foundation/yhelpers.h"
#include "foundation/ystringa.h"
#include "io/yryximporter.h"
#include "plugin/ryxsornbuild.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornexport.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "scene/yryxtakeinfo.h"
#include "sornapi/hglobal.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenecheckpoint.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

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
const char kImportMemory[] = "RYXImport error: not enough memory to import ";
const char kImportStopped[] = "; the import stopped and the scene is as it was.";
const char kExportMemory[] = "RYXExport error: not enough memory to export ";
const char kExportStopped[] = "; the export stopped.";

RyxSornUserParams* CommandParams()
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

// Fail with the three texts as one; when even that finds no memory, with the first alone.
HStatus OutOfMemory(const char* what, const char* file, const char* after)
{
    try
    {
        return Fail(std::string(what) + file + after);
    }
    catch (const std::bad_alloc&)
    {
        HPxCommand::displayError(HString(what));
        return HStatus::kFailure;
    }
}

// The file that the arguments name ("" when none), for a failure that came before they were read.
std::string FileArgument(const HArgList& args)
{
    for (unsigned i = 0; i + 1 < args.length(); ++i)
        if (IsFileOption(args.asString(i))) return args.asString(i + 1).str();
    return "";
}

// The log of an import or export that failed before (or after) the run that keeps a log of its own:
// the message the user was shown, without the command's "NAME error: " in front, under the header
// the run would have written ("File import: NAME", "File Export : NAME").
void LogFailure(const char* command, const std::string& header, const std::string& message)
{
    const std::string prefix = std::string(command) + " error: ";
    const std::string line = message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    std::unique_ptr<RyxLogFile> log = RyxSornMakeLog(header);
    *log += line.c_str();
    RyxSornWriteLog(*log, command);
}

// The command's file for its failure: the name read, else the one the arguments give, else "" when
// even that finds no memory.
std::string NamedFile(const HArgList& args, const HString& read)
{
    try
    {
        return read.length() > 0 ? read.str() : FileArgument(args);
    }
    catch (const std::bad_alloc&)
    {
        return "";
    }
}

// Fail with what (the command's "NAME error: not enough memory to ..."), the file and after, the
// message also in the command's log under the header its run would have written, when that can be had.
HStatus MemoryFailure(const char* command, const char* header, const char* what, const char* file, const char* after)
{
    const HStatus status = OutOfMemory(what, file, after);
    try
    {
        LogFailure(command, header + std::string(file), std::string(what) + file + after);
    }
    catch (const std::bad_alloc&)
    {
    }
    return status;
}

// Fail, with the message also in the log of the import of the file.
HStatus FailImport(const std::string& file, const std::string& message, HStatus status = HStatus::kFailure)
{
    Fail(message, status);
    LogFailure("RYXImport", "File import: " + file, message);
    return status;
}

// The number of takes of the importer's file; false, after showing "<command> error: " and the
// SDK's reason (also given in shown when asked), when the file's takes could not be read (damaged,
// empty, protected).
bool CountTakes(YRyxImporter& importer, const char* command, int& count, std::string* shown = nullptr)
{
    importer.GetError().ClearLastError();
    count = importer.GetTakeCount();
    if (count > 0 || importer.GetLastErrorID() == -1) return true;
    const char* text = importer.GetLastErrorString();
    const std::string message = std::string(command) + " error: " + (*text ? text : "the file's takes could not be read.");
    Fail(message);
    if (shown) *shown = message;
    return false;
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
    HStatus read;
    const int index = args.asInt(0, &read);
    if (!read)
    {
        Fail(std::string("Use syntax: ") + name + " takeindex");
        return nullptr;
    }
    int count = 0;
    if (!CountTakes(*importer, name, count)) return nullptr;
    YRyxTakeInfo* take = index >= 0 && index < count ? importer->GetTakeInfo(index) : nullptr;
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

// ---- dialogs ----

const char kAboutFirstLine[] = "RYX-Sorn import/export plugin.";
const char kLegalNotice1[] = "Copyright (c) the authors of this plug-in. All rights reserved.";
const char kLegalNotice2[] = "Use of this plug-in is subject to the licence that came with it.";

// Lines of the about texts joined by the scripting language's newline escape.
std::string AboutText()
{
    return std::string(kAboutFirstLine) + "\\n" + kLegalNotice1 + "\\n" + kLegalNotice2 + "\\n" + "Build number: " +
           RyxSornBuild::kBuildNumber;
}

std::string BatchAboutText()
{
    return std::string(kAboutFirstLine) + "\\n" + kLegalNotice1 + "\\n" + "Build number: " + RyxSornBuild::kBuildNumber;
}

// The host version number as "%2d" prints it.
std::string HostVersionText()
{
    std::string text = std::to_string(RyxSornBuild::HostVersion());
    if (text.size() < 2) text.insert(0, 2 - text.size(), ' ');
    return text;
}

// Whole below 49 characters, else the first 3, "..." and the last 42.
std::string ShortFileName(const std::string& name)
{
    if (name.size() < 49) return name;
    return name.substr(0, 3) + "..." + name.substr(name.size() - 42);
}

std::string CheckValue(bool on)
{
    return on ? "-v true " : "-v false ";
}

// A rate as a single-precision value with six decimals, whatever the locale.
std::string RateText(double rate)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, static_cast<float>(rate), std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(text, end) : std::string("0.000000");
}

// Dialog strings are run one by one; their results and statuses are not looked at.
void Ui(const std::string& command)
{
    HStringArray ignored;
    HGlobal::executeCommand(HString(command), ignored, false, false);
}

// A query of a control; false (out unchanged) when the host could not answer.
bool QueryInt(const std::string& command, int& out)
{
    int value = 0;
    if (!HGlobal::executeCommand(HString(command), value, false, false)) return false;
    out = value;
    return true;
}

bool QueryDouble(const std::string& command, double& out)
{
    double value = 0.0;
    if (!HGlobal::executeCommand(HString(command), value, false, false)) return false;
    out = value;
    return true;
}

// A check box read into a parameter: true exactly when the query gives 1 (or, with anyNonZero,
// any value but 0); inverted for the batch boxes. A failed query leaves the parameter alone.
void ReadCheckBox(const char* name, uint32_t param, bool anyNonZero = false, bool inverted = false)
{
    int value = 0;
    if (!QueryInt(std::string("checkBox -q -v ") + name, value)) return;
    bool on = anyNonZero ? value != 0 : value == 1;
    if (inverted) on = value == 0;
    CommandParams()->SetBoolParam(param, on);
}

// The rate field into both rates (export first when exportFirst), as the settings file holds it.
// Only a rate the commands take is stored: a rate divides time.
void ReadRateField(bool exportFirst)
{
    double rate = 0.0;
    if (!QueryDouble("floatField -q -v RYXFRAMERATEFIELD", rate) || !RyxSornUserParams::StoredRate(rate, rate)) return;
    CommandParams()->SetResamplingRate(rate, !exportFirst);
    CommandParams()->SetResamplingRate(rate, exportFirst);
}

// The import mode from the three radio buttons, stored only when the buttons answered (without
// them the mode stays as it was). The mode now held.
YRyxUserParams::ELoadMode ReadImportMode()
{
    int exclusive = 0, add = 0;
    if (!QueryInt("radioButton -q -sl $rb1_ExclusiveMerge", exclusive) ||
        !QueryInt("radioButton -q -sl $rb2_AddToNewScene", add))
        return CommandParams()->GetImportType();
    const YRyxUserParams::ELoadMode mode = exclusive ? YRyxUserParams::kExclusiveMerge
                                           : add     ? YRyxUserParams::kCreate
                                                     : YRyxUserParams::kMerge;
    CommandParams()->SetImportType(mode);
    return mode;
}

// Whether the window is there, as a dialog's button that reads it back needs.
// The progress meter's run, until the import or export returns or throws.
struct ProgressRun
{
    ProgressRun() = default;
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
    ~ProgressRun() { RyxSornProgressMeter::Done(); }
};

bool WindowShown(const char* name)
{
    int exists = 0;
    return QueryInt(std::string("window -ex ") + name, exists) && exists;
}

// The radio collection of the import modes, the current one selected.
std::string ImportModeRadios()
{
    std::string command = "string $collection1 = `radioCollection`;"
                          "string $rb1_ExclusiveMerge = `radioButton -label \"Exclusive Merge\"`;"
                          "string $rb2_AddToNewScene = `radioButton -label \"Add to new scene\"`;"
                          "string $rb3_Merge = `radioButton -label \"Merge\"`;"
                          "setParent ..; setParent ..;";
    switch (CommandParams()->GetImportType())
    {
    case YRyxUserParams::kExclusiveMerge:
        command += "\tradioCollection -edit -select $rb1_ExclusiveMerge $collection1;";
        break;
    case YRyxUserParams::kMerge:
        command += "\tradioCollection -edit -select $rb3_Merge $collection1;";
        break;
    case YRyxUserParams::kCreate:
        command += "\tradioCollection -edit -select $rb2_AddToNewScene $collection1;";
        break;
    }
    return command;
}

// The two lines of a unit description (split at its first line feed), each as a text.
void UnitTexts(const YString& description)
{
    const std::string text = description.ToChars();
    const std::size_t feed = text.find('\n');
    const std::string first = feed == std::string::npos ? text : text.substr(0, feed);
    const std::string second = feed == std::string::npos ? "" : text.substr(feed + 1);
    Ui("text -al \"left\" -label " + SornQuote(" " + first) + " ");
    Ui("text -al \"left\" -label " + SornQuote(" " + second) + " ");
}

// A window of the name still there (hidden by Cancel) goes before a new one is built.
void DeleteWindow(const char* name)
{
    int exists = 0;
    if (QueryInt(std::string("window -ex ") + name, exists) && exists) Ui(std::string("deleteUI ") + name);
}

const char kFrameRateRow[] = "rowLayout -p %s -numberOfColumns 2 -columnWidth2 150 50 -columnAlign 1 \"left\"\t\t\t\t"
                             "-columnAlign 2 \"left\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0";
const char kButtonRow[] = "rowLayout -p %s -numberOfColumns 4 -columnWidth4 65 75 5 75 -columnAlign 2 \"center\""
                          "\t\t\t\t-columnAlign 4 \"center\" -columnAttach 2 \"both\" 0  \t\t\t\t-columnAttach 4 \"both\" 0";

std::string WithParent(const char* pattern, const char* parent)
{
    std::string text = pattern;
    text.replace(text.find("%s"), 2, parent);
    return text;
}
} // namespace

RyxSornImport* CommandImportBase::smImporter = nullptr;
YString CommandImportBase::smFileName;

std::string CommandImportBase::OpenError(const char* command)
{
    const YRyxImporter* importer = smImporter ? smImporter->GetImporter() : nullptr;
    const char* text = importer ? importer->GetLastErrorString() : "";
    return std::string(command) + " error: " + (*text ? text : "file not found.");
}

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
    // Memory may run out anywhere in the command: the shared object, which may be half opened or
    // half read then, goes with the failure (the next command opens the file anew), and the failure
    // names the file. The import itself puts the scene back.
    try
    {
        return Run(args, fileName);
    }
    catch (const std::bad_alloc&)
    {
        DestroyImporter();
        return MemoryFailure("RYXImport", "File import: ", kImportMemory, NamedFile(args, fileName).c_str(),
                             kImportStopped);
    }
}

HStatus CommandImport::Run(const HArgList& args, HString& fileName)
{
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
        {
            HStatus read;
            takeIndex = args.asInt(i + 1, &read);
            // A take that is no whole number imports nothing, rather than the first take; a whole
            // number below 0 is no take index, as scripts pass it: the file's take.
            if (!read) return Fail(kImportUsage);
            if (takeIndex < 0) takeIndex = -1;
        }
    }

    if (dialogMode)
    {
        // Without the object made when the dialog was shown (the mode typed by hand, or a second
        // press after the import), or without the dialog itself (a file read by RYXRead, the mode
        // typed by hand), there is nothing to read back: nothing is touched.
        if (!smImporter || !smImporter->GetImporter()) return Fail(kImportUsage);
        if (!WindowShown("RYXIMPORTWINDOW"))
            return Fail("RYXImport error: the import dialog is not open; nothing was imported. " + std::string(kImportUsage));
        return ReadBackImportDialog(*this);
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
            // The SDK's reason, which names the file: missing, damaged, or of a version not supported.
            const std::string error = opened.statusCode() == HStatus::kNotFound ? OpenError("RYXImport") : kImportUsage;
            DestroyImporter();
            return FailImport(fileName.asChar(), error, opened);
        }
        smFileName = fileName.asChar();
    }

    int takeCount = 0;
    if (std::string shown; !CountTakes(*smImporter->GetImporter(), "RYXImport", takeCount, &shown))
    {
        // An importer whose takes could not be read (memory ran out, the file is damaged) is not
        // kept for the next command.
        DestroyImporter();
        LogFailure("RYXImport", "File import: " + std::string(fileName.asChar()), shown);
        return HStatus::kFailure;
    }
    if (takeIndex >= takeCount) return FailImport(fileName.asChar(), "RYXImport error: take not found.", HStatus::kNotFound);
    // Without a take index the first take is imported; a file without takes imports no animation.
    if (takeIndex < 0) takeIndex = takeCount >= 1 ? 0 : -1;

    if (CommandParams()->GetBoolParam(RyxSornUserParams::kImportShowUI)) return DisplayImportDialog(fileName);

    return ImportFile(takeIndex, this);
}

HStatus CommandImport::ImportFile(int takeIndex, HPxCommand* command)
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
    RyxSornProgressMeter::Reset(CommandParams()->GetBoolParam(RyxSornUserParams::kImportShowUI), "RYXIMPORTWINDOW");
    const ProgressRun run;
    RyxSornProgressMeter::Label(label);

    // What the media folder beside the file holds before: a refused import says what it left there.
    const std::vector<std::string> mediaBefore = RyxSornImport::MediaFilesOf(smFileName.ToChars());
    // Detached before the import: its error dialog is a call-out that may run any command, "RYXRead"
    // or "RYXImport" included, which must neither destroy nor reuse the object being imported.
    std::unique_ptr<RyxSornImport> importing(smImporter);
    smImporter = nullptr;
    // A file may ask for more memory than there is: the import stops, the host scene comes back as
    // it was, and the host goes on.
    try
    {
        importing->SetMediaBefore(mediaBefore);
        HSceneCheckpoint checkpoint(hostScene());
        try
        {
            const HStatus status = importing->Import();
            // Given while the scene can still go back: a command that fails leaves it as it was.
            if (status && command) command->setResult(HString(importing->ResultText()));
            return status;
        }
        catch (const std::bad_alloc&)
        {
            // What the import made goes first: putting the scene back needs memory too.
            importing.reset();
            checkpoint.restore();
            throw;
        }
    }
    catch (const std::bad_alloc&)
    {
        importing.reset();
        std::string after;
        try
        {
            after = kImportStopped + RyxSornImport::MediaLeft(smFileName.ToChars(), mediaBefore);
        }
        catch (const std::bad_alloc&)
        {
            after.clear();
        }
        return MemoryFailure("RYXImport", "File import: ", kImportMemory, smFileName.ToChars(),
                             after.empty() ? kImportStopped : after.c_str());
    }
}

HStatus CommandImport::DisplayImportDialog(const HString& fileName)
{
    YRyxImporter* importer = smImporter ? smImporter->GetImporter() : nullptr;
    const int takeCount = importer ? importer->GetTakeCount() : 0;
    int major = 0, minor = 0, revision = 0;
    if (importer) importer->GetFileVersion(major, minor, revision);
    RyxSornUserParams* params = CommandParams();
    const YRyxUserParams::ELoadMode mode = params->GetImportType();

    Ui("commandEcho -st false");
    DeleteWindow("RYXIMPORTWINDOW");
    Ui(std::string("window -rtf true -s false -t \"RYX Importer ") + RyxSornBuild::kPluginVersion + "    for Sorn " +
       HostVersionText() + "\"  RYXIMPORTWINDOW");
    Ui("columnLayout -p RYXIMPORTWINDOW -w 300 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT");
    // Names come from the command and the file: each pasted as a quoted string.
    Ui("text -al \"left\" -label " + SornQuote("File : " + ShortFileName(fileName.str())) + " ");
    Ui("separator -hr true -st \"none\"");
    Ui("text -label \"Choose the animation take to import\" -al \"left\"");
    std::string list = "textScrollList -w 280 -p RYXIMPORTWINDOW -numberOfRows 8  -allowMultiSelection false"
                       " -append \"No Animation.\"";
    for (int i = 0; i < takeCount; ++i)
    {
        const YRyxTakeInfo* take = importer->GetTakeInfo(i);
        list += " -append " + SornQuote(take ? static_cast<const char*>(take->mName) : "");
    }
    Ui(list + " -selectIndexedItem " + std::to_string(takeCount + 1) + " RYXTAKELIST");
    Ui("separator -w 280;");
    Ui(ImportModeRadios());
    Ui("separator -w 280;");
    params->ResetImport();
    Ui("setParent ..");
    UnitTexts(params->GetMasterUnitStr(true));
    Ui("separator -w 280;");
    const std::string box = "checkBox -p RYXIMPORTWINDOW -h 20 -label ";
    Ui(box + "\"Pre-normalize weights\" -al \"left\" " +
       CheckValue(params->GetBoolParam(RyxSornUserParams::kImportForceWeightNormalize)) +
       " RYXIMPORTFORCEWEIGHTNORMALIZE");
    Ui(box + "\"Convert incoming deforming Nulls to Joints\" -al \"left\" " +
       CheckValue(params->GetBoolParam(RyxSornUserParams::kImportDeformNullsAsJoints)) +
       " RYXCONVERTDEFORMINGNULLTOJOINT");
    std::string pivotState;
    if (major > 5)
        pivotState = "-en false -v false";
    else if (mode == YRyxUserParams::kCreate)
        pivotState = CheckValue(params->GetBoolParam(YRyxUserParams::kImportNullsToPivot));
    else
        pivotState = "-en false -v true";
    Ui(box + "\"Merge pivot nodes as rotate axis and joint orient\" -al \"left\" " + pivotState +
       " RYXREPLACENULLBYPIVOTS");
    if (major <= 5)
    {
        Ui("radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" $rb1_ExclusiveMerge");
        Ui("radioButton -edit -cc \"checkBox -e -en true RYXREPLACENULLBYPIVOTS\" $rb2_AddToNewScene");
        Ui("radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" $rb3_Merge");
    }
    Ui(box + "\"Import Hard Edges \" -al \"left\" " + CheckValue(params->GetBoolParam(RyxSornUserParams::kImportHardEdges)) +
       " RYXEXPORTHARDEDGES");
    Ui(box + "\"Protect Driven Keys \" -al \"left\" " +
       CheckValue(params->GetBoolParam(RyxSornUserParams::kProtectDrivenKeys)) + " RYXIMPORTPROTECTDRIVENKEYS");
    Ui(WithParent(kFrameRateRow, "RYXIMPORTWINDOW"));
    Ui("text -label \"Resampling frame rate (fps)\"");
    Ui("floatField -v " + RateText(params->GetResamplingRate(true)) + " -precision 3 -step 1 RYXFRAMERATEFIELD");
    Ui("separator -p RYXIMPORTWINDOW -hr true -st \"none\"");
    // The file name goes into the button's command as a string, and that command into the variable
    // as a string: quoted twice.
    Ui("string $RYXImportButtonCommand = " +
       SornQuote("RYXImport -f " + SornQuote(fileName.str()) + " -caller \"RYXImportDialog\""));
    Ui(WithParent(kButtonRow, "RYXIMPORTWINDOW"));
    Ui("separator -st \"none\"");
    Ui("button -rs false -label \"Import\" -c $RYXImportButtonCommand  RYXSORNBUTTON");
    Ui("separator -st \"none\"");
    Ui("string $RYXCancelButtonCommand = \"window -e -vis false RYXIMPORTWINDOW\"");
    Ui("button -rs false -label \"Cancel\" -c $RYXCancelButtonCommand RYXCANCELBUTTON");
    Ui("setParent ..;");
    Ui("separator -w 280 -st \"single\";");
    Ui("text -p RYXIMPORTWINDOW -label \" \" -al \"center\" RYXSORNSTATUS");
    Ui("text -p RYXIMPORTWINDOW -label \" \" -al \"center\" RYXSORNPROGRESSMETER");
    Ui("separator -w 280 -st \"single\";");
    Ui("text -p RYXIMPORTWINDOW -label\"" + AboutText() + "\" -al \"left\"");
    Ui("showWindow RYXIMPORTWINDOW");
    return HStatus::kSuccess;
}

HStatus CommandImport::ReadBackImportDialog(HPxCommand& command)
{
    Ui("text -e -label \"Importing...\" RYXSORNSTATUS");
    const YRyxUserParams::ELoadMode mode = ReadImportMode();
    // No selected item imports without a take.
    int takeIndex = -1;
    HIntArray selected;
    if (HGlobal::executeCommand("textScrollList -q -sii RYXTAKELIST", selected, false, false) && selected.length() > 0)
        takeIndex = selected[0] - 2 >= 0 ? selected[0] - 2 : -1;
    ReadCheckBox("RYXIMPORTFORCEWEIGHTNORMALIZE", RyxSornUserParams::kImportForceWeightNormalize);
    ReadCheckBox("RYXCONVERTDEFORMINGNULLTOJOINT", RyxSornUserParams::kImportDeformNullsAsJoints);
    if (mode == YRyxUserParams::kCreate)
        ReadCheckBox("RYXREPLACENULLBYPIVOTS", YRyxUserParams::kImportNullsToPivot);
    else
        CommandParams()->SetBoolParam(YRyxUserParams::kImportNullsToPivot, true);
    ReadRateField(false);
    ReadCheckBox("RYXEXPORTHARDEDGES", RyxSornUserParams::kImportHardEdges);
    ReadCheckBox("RYXIMPORTPROTECTDRIVENKEYS", RyxSornUserParams::kProtectDrivenKeys);
    const HStatus status = ImportFile(takeIndex, &command);
    DeleteWindow("RYXIMPORTWINDOW");
    RyxSornSaveSettings("RYXImport");
    return status;
}

// ---- RYXExport ----

HStatus CommandExport::doIt(const HArgList& args)
{
    HString fileName;
    // Memory may run out anywhere in the command, not only in the export: the failure names the file.
    try
    {
        return Run(args, fileName);
    }
    catch (const std::bad_alloc&)
    {
        clearResult();
        return MemoryFailure("RYXExport", "File Export : ", kExportMemory, NamedFile(args, fileName).c_str(),
                             kExportStopped);
    }
}

HStatus CommandExport::Run(const HArgList& args, HString& fileName)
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
    for (unsigned i = 0; i + 1 < args.length(); ++i)
        if (IsFileOption(args.asString(i)))
        {
            fileName = args.asString(i + 1);
            break;
        }
    if (fileName.length() == 0) return Fail(kExportUsage);
    // the scope the host's Export All or Export Selected asks for, over the parameter's
    int scope = -1;
    for (unsigned i = 0; i + 1 < args.length(); ++i)
        if (args.asString(i) == "-selection")
        {
            HStatus read;
            scope = args.asBool(i + 1, &read) ? 1 : 0;
            if (!read) return Fail(kExportUsage);
        }

    if (dialogMode)
    {
        // Typed without the dialog, there is nothing to read back: nothing is touched or exported.
        if (!WindowShown("RYXEXPORTWINDOW"))
            return Fail("RYXExport error: the export dialog is not open; nothing was exported. " + std::string(kExportUsage));
        const HStatus status = ReadBackExportDialog(fileName, scope);
        if (status) setResult("Success");
        return status;
    }
    if (CommandParams()->GetBoolParam(RyxSornUserParams::kExportShowUI)) return DisplayExportDialog(fileName, scope);
    // Given before the write: once the file is in place the command has succeeded, and no allocation
    // after it may turn that into a failure.
    setResult("Success");
    const HStatus status = ExportFile(fileName, scope);
    if (!status) clearResult();
    return status;
}

HStatus CommandExport::ExportFile(const HString& fileName, int scope)
{
    // The scene may need more memory to write than there is: the export stops, the host goes on.
    try
    {
        RyxSornExport exporter;
        exporter.SetScope(scope);
        RyxSornProgressMeter::Reset(CommandParams()->GetBoolParam(RyxSornUserParams::kExportShowUI), "RYXEXPORTWINDOW");
        const ProgressRun run;
        RyxSornProgressMeter::Label("Exporting...");
        return exporter.Export(fileName.asChar());
    }
    catch (const std::bad_alloc&)
    {
        return MemoryFailure("RYXExport", "File Export : ", kExportMemory, fileName.asChar(), kExportStopped);
    }
}

HStatus CommandExport::DisplayExportDialog(const HString& fileName, int scope)
{
    RyxSornUserParams* params = CommandParams();
    Ui("commandEcho -st false");
    DeleteWindow("RYXEXPORTWINDOW");
    Ui(std::string("window -rtf true -s false -t \"RYX Exporter ") + RyxSornBuild::kPluginVersion + "  for Sorn " +
       HostVersionText() + "\"  RYXEXPORTWINDOW");
    Ui("columnLayout -p RYXEXPORTWINDOW -w 300 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT");
    Ui("text -al \"left\" -label " + SornQuote("File : " + ShortFileName(fileName.str())));
    Ui("separator -hr true -st \"none\"");
    Ui("separator -w 280;");
    params->ResetExport();
    Ui("setParent ..");
    UnitTexts(params->GetMasterUnitStr(false));
    Ui("separator -w 280;");
    Ui("checkBox -h 20 -label \"Apply constant key reducer filtering\" -al \"left\" " +
       CheckValue(params->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed)) + " RYXAPPLYCONSTANTKEYREDUCER");
    Ui(WithParent(kFrameRateRow, "RYXEXPORTWINDOW"));
    Ui("text -label \"Resampling frame rate (fps)\"");
    Ui("floatField -v " + RateText(params->GetResamplingRate(false)) + " -precision 3 -step 1 RYXFRAMERATEFIELD");
    const std::string box = "checkBox -p RYXEXPORTWINDOW -h 20 -label ";
    Ui(box + "\"Export Hard Edges\" -al \"left\" " + CheckValue(params->GetBoolParam(RyxSornUserParams::kExportHardEdges)) +
       " RYXEXPORTHARDEDGES");
    const bool embed = params->GetBoolParam(YRyxUserParams::kExportEmbedTextures);
    Ui(box + "\"Embed Textures\" -al \"left\" " + CheckValue(embed) + "-en true  RYXEXPORTEMBEDTEXTURES");
    Ui(box + "\"Portable format (TIFF)\" -al \"left\" " + (embed ? "" : "-en false ") +
       CheckValue(params->GetBoolParam(YRyxUserParams::kExportConvert_2Tiff)) + " RYXEXPORTCONVERT2TIF");
    Ui("checkBox -edit -cc \"checkBox -e -en `checkBox -q -v RYXEXPORTEMBEDTEXTURES` RYXEXPORTCONVERT2TIF\" "
       "RYXEXPORTEMBEDTEXTURES");
    Ui("separator -p RYXEXPORTWINDOW -hr true -st \"none\"");
    Ui(WithParent(kButtonRow, "RYXEXPORTWINDOW"));
    Ui("separator -st \"none\"");
    Ui("string $RYXExportButtonCommand = " +
       SornQuote("RYXExport -f " + SornQuote(fileName.str()) + " -caller \"RYXExportDialog\"" +
                 (scope < 0 ? "" : scope ? " -selection true" : " -selection false")));
    Ui("button -rs false -label \"Export\" -c $RYXExportButtonCommand  RYXSORNBUTTON");
    Ui("separator -st \"none\"");
    Ui("button -rs false -label \"Cancel\" -c \"window -e -vis false RYXEXPORTWINDOW\" RYXCANCELBUTTON");
    Ui("setParent ..;");
    Ui("separator -w 280 -st \"single\";");
    Ui("text -p RYXEXPORTWINDOW -label \" \" -al \"center\" RYXSORNSTATUS");
    Ui("text -p RYXEXPORTWINDOW -label \" \" -al \"center\" RYXSORNPROGRESSMETER");
    Ui("separator -w 280 -st \"single\";");
    Ui("separator -p RYXEXPORTWINDOW -st \"none\"");
    Ui("text -p RYXEXPORTWINDOW -label\"" + AboutText() + "\" -al \"left\"");
    Ui("showWindow RYXEXPORTWINDOW");
    return HStatus::kSuccess;
}

HStatus CommandExport::ReadBackExportDialog(const HString& fileName, int scope)
{
    ReadCheckBox("RYXAPPLYCONSTANTKEYREDUCER", YRyxUserParams::kExportApplyCstKeyRed, true);
    ReadRateField(true);
    ReadCheckBox("RYXEXPORTHARDEDGES", RyxSornUserParams::kExportHardEdges);
    ReadCheckBox("RYXEXPORTEMBEDTEXTURES", YRyxUserParams::kExportEmbedTextures);
    ReadCheckBox("RYXEXPORTCONVERT2TIF", YRyxUserParams::kExportConvert_2Tiff);
    const HStatus status = ExportFile(fileName, scope);
    DeleteWindow("RYXEXPORTWINDOW");
    RyxSornSaveSettings("RYXExport");
    return status;
}

// ---- option setters ----

HStatus CommandBoolSetter::doIt(const HArgList& args)
{
    HStatus read;
    const bool value = args.length() == 2 && IsValueOption(args.asString(0)) && args.asBool(1, &read);
    // A text that is no boolean ("True", "yes", "") is refused, not taken as false.
    if (args.length() != 2 || !IsValueOption(args.asString(0)) || !read)
        return Fail(std::string("Use syntax: ") + m_name + " -v true|false");
    CommandParams()->SetBoolParam(m_param, value);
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
        c = ryxsdk_600::YAsciiToLower(c);
    YRyxUserParams::ELoadMode mode;
    if (word == "merge")
        mode = YRyxUserParams::kMerge;
    else if (word == "add")
        mode = YRyxUserParams::kCreate;
    else if (word == "exmerge")
        mode = YRyxUserParams::kExclusiveMerge;
    else
        return Fail(usage);
    CommandParams()->SetImportType(mode);
    setResult("Success");
    return HStatus::kSuccess;
}

HStatus CommandResamplingRate::doIt(const HArgList& args)
{
    const char usage[] = "Use syntax: RYXResamplingRate -v float";
    if (args.length() != 2 || !IsValueOption(args.asString(0))) return Fail(usage);
    HStatus read;
    double rate = args.asDouble(1, &read);
    // A rate divides time: only one within what the host's time units count, and the settings file
    // holds, is stored, as the file holds it, so that this session samples as the next ones will.
    if (!read || !RyxSornUserParams::StoredRate(rate, rate)) return Fail(usage);
    CommandParams()->SetResamplingRate(rate, false);
    CommandParams()->SetResamplingRate(rate, true);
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
    RyxSornUserParams* params = CommandParams();
    Ui("commandEcho -st false");
    DeleteWindow("RYXBATCHUIWINDOW");
    Ui("\t\twindow -rtf true -s false -t \"RYX Batch Import/Export Settings Dialog\" RYXBATCHUIWINDOW;"
       "\t\tcolumnLayout -p RYXBATCHUIWINDOW -w 350 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT");
    Ui("text -al \"left\" -label \"RYX Import Settings\"");
    Ui("separator -w 280 -st \"single\"");
    // A ticked batch box means no dialog.
    Ui(std::string("checkBox -h 20 -label \"Batch Import Mode (No dialog on import RYX)\" -al \"left\"") +
       (params->GetBoolParam(RyxSornUserParams::kImportShowUI) ? "-v false" : "-v true") + " RYXIMPORTUI");
    Ui(ImportModeRadios());
    Ui("separator -hr true -st \"none\"");
    Ui("separator -hr true -st \"none\"");
    Ui("text -al \"left\" -label \"RYX Export Settings\"");
    Ui("separator -w 280 -st \"single\"");
    Ui(std::string("checkBox -h 20 -label \"Batch Export Mode (No dialog on export RYX)\" -al \"left\"") +
       (params->GetBoolParam(RyxSornUserParams::kExportShowUI) ? "-v false" : "-v true") + " RYXEXPORTUI");
    Ui("checkBox -h 20 -label \"Apply constant key reducer filtering\" -al \"left\" " +
       CheckValue(params->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed)) + " RYXAPPLYCONSTANTKEYREDUCER");
    Ui("separator -hr true -st \"none\"");
    Ui("separator -hr true -st \"none\"");
    Ui("separator -w 280 -st \"single\"");
    Ui(WithParent(kFrameRateRow, "RYXBATCHUIWINDOW"));
    Ui("text -label \"Resampling frame rate (fps)\"");
    Ui("floatField -v " + RateText(params->GetResamplingRate(false)) + " -precision 3 -step 1 RYXFRAMERATEFIELD");
    Ui("separator -p RYXBATCHUIWINDOW -hr true -st \"none\"");
    Ui(WithParent(kButtonRow, "RYXBATCHUIWINDOW") + " RYXBATCHROWLAYOUT");
    Ui("separator -p RYXBATCHROWLAYOUT -st \"none\"");
    Ui("string $RYXOKButtonCommand = \"RYXSetUserParams -caller \\\"RYXCommandBatchDialog\\\"\"");
    Ui("button -rs false -label \"   Store as Defaults   \" -c $RYXOKButtonCommand  RYXSORNBUTTON");
    Ui("separator -p RYXBATCHROWLAYOUT -st \"none\"");
    Ui("separator -p RYXBATCHUIWINDOW -st \"none\"");
    Ui("text -p RYXBATCHUIWINDOW -label\"" + BatchAboutText() + "\" -al \"left\"");
    Ui("showWindow RYXBATCHUIWINDOW");
    return HStatus::kSuccess;
}

HStatus CommandSetUserParams::doIt(const HArgList& args)
{
    Ui("commandEcho -st false");
    if (args.length() != 2 || args.asString(0) != "-caller") return HStatus::kSuccess;
    const HString caller = args.asString(1);
    if (caller != "RYXCommandBatchDialog" && caller != kTranslatorCaller) return HStatus::kSuccess;
    // Typed without the dialog, there is nothing to store: nothing is touched, and that is said.
    if (!WindowShown("RYXBATCHUIWINDOW"))
        return Fail("RYXSetUserParams error: the batch settings dialog is not open (RYXBatchDialog shows it); no "
                    "setting was changed.");
    ReadCheckBox("RYXIMPORTUI", RyxSornUserParams::kImportShowUI, false, true);
    ReadImportMode();
    ReadCheckBox("RYXEXPORTUI", RyxSornUserParams::kExportShowUI, false, true);
    ReadCheckBox("RYXAPPLYCONSTANTKEYREDUCER", YRyxUserParams::kExportApplyCstKeyRed, true);
    ReadRateField(true);
    Ui("window -e -vis false RYXBATCHUIWINDOW");
    RyxSornSaveSettings("RYXSetUserParams");
    return HStatus::kSuccess;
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
    const std::string error =
        status.statusCode() == HStatus::kNotFound ? OpenError("RYXRead") : "Use syntax: RYXRead -f filename";
    DestroyImporter();
    return Fail(error, status);
}

HStatus CommandGetTakeCount::doIt(const HArgList& args)
{
    if (args.length() != 0) return Fail("Use syntax: RYXGetTakeCount");
    if (!smImporter || !smImporter->GetImporter()) return Fail(kNoFile);
    int count = 0;
    if (!CountTakes(*smImporter->GetImporter(), "RYXGetTakeCount", count)) return HStatus::kFailure;
    setResult(count);
    return HStatus::kSuccess;
}

HStatus CommandGetTakeIndex::doIt(const HArgList& args)
{
    if (args.length() != 1) return Fail("Use syntax: RYXGetTakeIndex takename");
    if (!smImporter || !smImporter->GetImporter()) return Fail(kNoFile);
    YRyxImporter* importer = smImporter->GetImporter();
    const std::string name = args.asString(0).str();
    int count = 0;
    if (!CountTakes(*importer, "RYXGetTakeIndex", count)) return HStatus::kFailure;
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
    if (const YRyxTakeInfo* take = TakeArgument(args, "RYXGetTakeName", status))
    {
        // The name itself is the result, for the commands that take it; a line break in it, which
        // would print the name as two, is said.
        const YString& name = take->mName;
        if (std::strpbrk(name.ToChars(), "\n\r"))
            HHost::instance().showWarning("RYXGetTakeName: the take's name " + YQuotedName(name.ToChars(), name.GetLen()) +
                                          " holds a line break: the name printed runs over more than one line");
        setResult(HString(static_cast<const char*>(name)));
    }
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

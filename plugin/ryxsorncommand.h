// The plug-in's host commands: import and export, the option setters, "RYXRead" and the take
// queries. Each class overrides only doIt; the host makes one object per call through creator.
#pragma once

#include <string>

#include "foundation/ystringa.h"
#include "sornapi/hpxcommand.h"

class RyxSornImport;

// The base of the commands that share one import object: "RYXImport", "RYXRead" and the take
// queries. The base owns the object.
class CommandImportBase : public HPxCommand
{
public:
    HStatus doIt(const HArgList& args) override = 0;

    // Destroys the shared import object, if any (also at unload, so nothing outlives the plug-in).
    static void DestroyImporter();
    // "<command> error: " and why the shared object's file did not open, as the SDK says it.
    static std::string OpenError(const char* command);

    static RyxSornImport* smImporter;
    static ryxsdk_600::YString smFileName;
};

class CommandImport : public CommandImportBase
{
public:
    static HPxCommand* creator() { return new CommandImport; }
    HStatus doIt(const HArgList& args) override;
    // Imports the shared object's file with the take (-1 for none), then destroys the object. The
    // result the command gives: "Success", or what the import left out when a part did not come in.
    static HStatus ImportFile(int takeIndex, std::string* result = nullptr);
    static HStatus DisplayImportDialog(const HString& fileName);

private:
    // Reads the dialog's controls into the parameters, imports, deletes the window and saves.
    static HStatus ReadBackImportDialog(std::string& result);
};

class CommandExport : public HPxCommand
{
public:
    static HPxCommand* creator() { return new CommandExport; }
    HStatus doIt(const HArgList& args) override;
    // The scope: -1 as parameter kExportSelectionOnly says, 0 the whole scene, 1 the active selection
    // (the host's Export All and Export Selected give 0 and 1 through "-selection").
    static HStatus ExportFile(const HString& fileName, int scope = -1);
    static HStatus DisplayExportDialog(const HString& fileName, int scope = -1);

private:
    // The command, the file's name in fileName once read.
    HStatus Run(const HArgList& args, HString& fileName);
    // Reads the dialog's controls into the parameters, exports, deletes the window and saves.
    static HStatus ReadBackExportDialog(const HString& fileName, int scope);
};

// One boolean parameter set from "-v"|"-value" true|false.
class CommandBoolSetter : public HPxCommand
{
public:
    HStatus doIt(const HArgList& args) override;

protected:
    CommandBoolSetter(const char* name, uint32_t param) : m_name(name), m_param(param) {}

private:
    const char* m_name;
    uint32_t m_param;
};

#define RYX_SORN_BOOL_SETTER(Class)                                                                 \
    class Class : public CommandBoolSetter                                                          \
    {                                                                                               \
    public:                                                                                         \
        Class();                                                                                    \
        static HPxCommand* creator() { return new Class; }                                          \
    };
RYX_SORN_BOOL_SETTER(CommandImportShowUI)
RYX_SORN_BOOL_SETTER(CommandImportMergeBackNullPivots)
RYX_SORN_BOOL_SETTER(CommandImportConvertDeformingNullsToJoint)
RYX_SORN_BOOL_SETTER(CommandImportHardEdges)
RYX_SORN_BOOL_SETTER(CommandImportProtectDrivenKeys)
RYX_SORN_BOOL_SETTER(CommandExportShowUI)
RYX_SORN_BOOL_SETTER(CommandExportApplyConstantKeyReducer)
RYX_SORN_BOOL_SETTER(CommandExportEmbeddedTextures)
RYX_SORN_BOOL_SETTER(CommandExportConvert2Tif)
RYX_SORN_BOOL_SETTER(CommandExportHardEdges)
// Made but not registered.
RYX_SORN_BOOL_SETTER(CommandExportInAscii)
#undef RYX_SORN_BOOL_SETTER

#define RYX_SORN_COMMAND(Class, Base)                                                               \
    class Class : public Base                                                                       \
    {                                                                                               \
    public:                                                                                         \
        static HPxCommand* creator() { return new Class; }                                          \
        HStatus doIt(const HArgList& args) override;                                                \
    };
RYX_SORN_COMMAND(CommandImportMode, HPxCommand)
RYX_SORN_COMMAND(CommandResamplingRate, HPxCommand)
RYX_SORN_COMMAND(CommandImportMerge, HPxCommand)
RYX_SORN_COMMAND(CommandImportMergeAnimationOnly, HPxCommand)
RYX_SORN_COMMAND(CommandExportReplacePivotsByNulls, HPxCommand)
// "RYXBatchDialog" shows the batch settings window; "RYXSetUserParams" stores it.
RYX_SORN_COMMAND(CommandBatchDialog, HPxCommand)
RYX_SORN_COMMAND(CommandSetUserParams, HPxCommand)
RYX_SORN_COMMAND(CommandRead, CommandImportBase)
RYX_SORN_COMMAND(CommandGetTakeCount, CommandImportBase)
RYX_SORN_COMMAND(CommandGetTakeIndex, CommandImportBase)
RYX_SORN_COMMAND(CommandGetTakeName, CommandImportBase)
RYX_SORN_COMMAND(CommandGetTakeComment, CommandImportBase)
RYX_SORN_COMMAND(CommandGetTakeLocalTimeSpan, CommandImportBase)
RYX_SORN_COMMAND(CommandGetTakeReferenceTimeSpan, CommandImportBase)
#undef RYX_SORN_COMMAND

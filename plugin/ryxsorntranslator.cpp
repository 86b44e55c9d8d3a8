// The file translator.
#include "plugin/ryxsorntranslator.h"

#include "foundation/ystringa.h"
#include "plugin/sornutility.h"
#include "sornapi/hglobal.h"

#include <cctype>
#include <string>

HPxFileTranslator* RyxSornTranslator::creator()
{
    return new RyxSornTranslator;
}

HString RyxSornTranslator::CommandFor(const char* command, const HString& fullName)
{
    // Quoted, so a path with quotes, blanks or ";" stays one argument of one command.
    return HString((std::string(command) + " -f " + SornQuote(fullName.str()) + " -caller \"RYXSornTranslator\"").c_str());
}

HStatus RyxSornTranslator::reader(const HFileObject& file, const HString&, AccessMode)
{
    HStringArray result;
    return HGlobal::executeCommand(CommandFor("RYXImport", file.fullName()), result, false, false);
}

HStatus RyxSornTranslator::writer(const HFileObject& file, const HString&, AccessMode mode)
{
    // the host's Export Selected writes the selection, its Save and Export All the whole scene,
    // whatever the plug-in's own selection setting says
    std::string command = CommandFor("RYXExport", file.fullName()).str();
    if (mode == kAccessExportSelected)
        command += " -selection true";
    else if (mode == kAccessExport || mode == kAccessSave)
        command += " -selection false";
    HStringArray result;
    return HGlobal::executeCommand(HString(command.c_str()), result, false, false);
}

HPxFileTranslator::FileKind RyxSornTranslator::identifyFile(const HFileObject& file, const char*, short) const
{
    std::string name = file.name().str();
    for (char& c : name)
        c = ryxsdk_600::YAsciiToLower(c);
    const std::size_t at = name.find(defaultExtension().str());
    return at != std::string::npos && at >= 1 ? kFileIsMine : kFileNotMine;
}

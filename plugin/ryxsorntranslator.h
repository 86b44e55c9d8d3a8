// RyxSornTranslator: makes RYX a file type of the host's Open, Import and Export menus. It reads
// and writes nothing itself: it runs "RYXImport" or "RYXExport" on the chosen file.
#pragma once

#include "sornapi/hpxfiletranslator.h"

class RyxSornTranslator : public HPxFileTranslator
{
public:
    static HPxFileTranslator* creator();

    // The command's status, so the host learns of a failed read or write (a dialog shown is a success).
    HStatus reader(const HFileObject& file, const HString& options, AccessMode mode) override;
    HStatus writer(const HFileObject& file, const HString& options, AccessMode mode) override;
    bool haveReadMethod() const override { return true; }
    bool haveWriteMethod() const override { return true; }
    HString defaultExtension() const override { return "ryx"; }
    bool canBeOpened() const override { return true; }
    // Of this type when the lower-cased name holds "ryx" after its first character.
    FileKind identifyFile(const HFileObject& file, const char* bytes, short byteCount) const override;

    // The command the reader ("RYXImport") or writer ("RYXExport") runs for a file.
    static HString CommandFor(const char* command, const HString& fullName);
};

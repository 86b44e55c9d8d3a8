// HPxFileTranslator: the base of a plug-in file translator, which makes a file type part of the host's
// Open, Import and Export menus. The slots below are in the order the host's table keeps them.
//
// The stand-in's defaults: no read or write method, no namespace or reference support, an empty
// extension, the filter "*.*", a file that cannot be opened, and every file not of this type; the
// default reader and writer fail.
#pragma once

#include "sornapi/hfileobject.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

class HPxFileTranslator
{
public:
    // Why the host asks a translator to read or write.
    enum AccessMode
    {
        kAccessUnknown,
        kAccessOpen,
        kAccessReference,
        kAccessImport,
        kAccessSave,
        kAccessExport,
        kAccessExportSelected,
    };
    // A translator's answer to whether a file is of its type.
    enum FileKind
    {
        kFileIsMine,
        kFileMightBeMine,
        kFileNotMine,
    };

    HPxFileTranslator() = default;
    HPxFileTranslator(const HPxFileTranslator&) = delete;
    HPxFileTranslator& operator=(const HPxFileTranslator&) = delete;
    virtual ~HPxFileTranslator();

    virtual HStatus reader(const HFileObject& file, const HString& options, AccessMode mode);
    virtual HStatus writer(const HFileObject& file, const HString& options, AccessMode mode);
    virtual bool haveReadMethod() const { return false; }
    virtual bool haveWriteMethod() const { return false; }
    virtual bool haveNamespaceSupport() const { return false; }
    virtual bool haveReferenceMethod() const { return false; }
    virtual HString defaultExtension() const { return HString(); }
    virtual HString filter() const { return "*.*"; }
    virtual bool canBeOpened() const { return false; }
    // bytes holds the first byteCount bytes of the file (none when it could not be read).
    virtual FileKind identifyFile(const HFileObject& file, const char* bytes, short byteCount) const;
};

using HTranslatorCreator = HPxFileTranslator* (*)();

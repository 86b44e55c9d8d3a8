/*
 * Turns the id a file object reports into the id of the reader or writer that used it. Separate
 * mappings cover opening, creating and closing, and each falls back to the unidentified error for
 * an id it does not list. The closing helper takes the fitting mapping as a function pointer and
 * applies it after a failed close.
 */
#include "ryxformat/yryxformaterrors.h"

#include "foundation/yerror.h"
#include "foundation/ystringa.h"
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "ryxfile/iryxobject.h"

namespace ryxsdk_600
{

int YRyxReaderErrorOfOpen(int fileError)
{
    // Ids in this range go through unchanged, so both enums must keep the same numbers there.
    return fileError >= YRyx::eFileCorrupted && fileError <= YRyx::eFileNotCreated ? fileError
                                                                                   : YRyxReader::eUnidentifiedError;
}

int YRyxReaderErrorOfClose(int fileError)
{
    return fileError == YRyx::eFileNotOpened ? YRyxReader::eFileNotOpened : YRyxReader::eUnidentifiedError;
}

int YRyxWriterErrorOfCreate(int fileError)
{
    return fileError == YRyx::eFileCorrupted         ? YRyxWriter::eFileCorrupted
           : fileError == YRyx::eFileNotCreated      ? YRyxWriter::eFileNotCreated
           : fileError == YRyx::eNoSpaceLeftOnDevice ? YRyxWriter::eOutOfDiskSpace
                                                     : YRyxWriter::eUnidentifiedError;
}

int YRyxWriterErrorOfClose(int fileError)
{
    return fileError == YRyx::eFileNotOpened         ? YRyxWriter::eFileNotOpened
           : fileError == YRyx::eFileNotCreated      ? YRyxWriter::eFileNotCreated
           : fileError == YRyx::eNoSpaceLeftOnDevice ? YRyxWriter::eOutOfDiskSpace
                                                     : YRyxWriter::eUnidentifiedError;
}

bool YRyxCloseOwnFile(IRyxObject*& file, YError& error, int (*closeError)(int fileError))
{
    IRyxObject* closing = file;
    file = nullptr;
    const bool closed = closing->ProjectClose();
    // The id and the text are fetched before Destroy, because the object cannot be asked
    // afterwards.
    const int fileError = closing->GetLastErrorID();
    const YString message = closing->GetLastErrorString();
    closing->Destroy(0);
    if (closed) return true;
    const int id = closeError(fileError);
    if (fileError == YRyx::eFileNotOpened)
        error.SetLastErrorID(id);
    else
        error.SetLastError(id, message);
    return false;
}

} // namespace ryxsdk_600

#include "ryxformat/yryxformaterrors.h"

#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "ryxfile/yryx.h"

namespace ryxsdk_600
{

int YRyxReaderErrorOfOpen(int fileError)
{
    return fileError >= YRyx::eFileCorrupted && fileError <= YRyx::eFileNotCreated ? fileError
                                                                                   : YRyxReader::eUnidentifiedError;
}

int YRyxReaderErrorOfClose(int fileError)
{
    return fileError == YRyx::eFileNotOpened ? YRyxReader::eFileNotOpened : YRyxReader::eUnidentifiedError;
}

int YRyxWriterErrorOfCreate(int fileError)
{
    return fileError == YRyx::eFileCorrupted    ? YRyxWriter::eFileCorrupted
           : fileError == YRyx::eFileNotCreated ? YRyxWriter::eFileNotCreated
                                                : YRyxWriter::eUnidentifiedError;
}

int YRyxWriterErrorOfClose(int fileError)
{
    return fileError == YRyx::eFileNotOpened ? YRyxWriter::eFileNotOpened : YRyxWriter::eUnidentifiedError;
}

} // namespace ryxsdk_600

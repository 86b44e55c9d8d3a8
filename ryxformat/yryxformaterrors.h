// How the RYX reader and writers pass on a failure of their file object under their own ids.
#pragma once

namespace ryxsdk_600
{

class IRyxObject;
class YError;

// Opening a file, or its main section: the file object's ids 0 to 4 mean what the reader's mean;
// any other is the reader's "Unidentified error".
int YRyxReaderErrorOfOpen(int fileError);
// Closing: "File not opened" stays itself, anything else is unidentified.
int YRyxReaderErrorOfClose(int fileError);
// Creating: "File is corrupted", "File not created" and a failed write ("Out of disk space")
// keep their meaning, anything else is unidentified.
int YRyxWriterErrorOfCreate(int fileError);
// Closing: "File not opened", "File not created" (the file not put in place) and a failed write
// keep their meaning, anything else is unidentified.
int YRyxWriterErrorOfClose(int fileError);

// Closes a reader's or writer's own file object, destroys it and forgets it (file becomes null).
// When the close fails, error gets the id closeError gives the file object's failure: with the
// table's text for "File not opened", with the file object's message otherwise.
bool YRyxCloseOwnFile(IRyxObject*& file, YError& error, int (*closeError)(int fileError));

} // namespace ryxsdk_600

// The content steps of the RYX documents, one per kind of block, that read and write nothing yet:
// each succeeds and leaves the scene and the file as they are, so that a scene without that kind
// of content reads and writes as a complete document. A step moves to its own unit when its
// blocks are built.
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "ryxformat/yryxwriterryxbase.h"

namespace ryxsdk_600
{

bool YRyxReaderRyx::ReadActor(YRyxScene&)
{
    return true;
}



bool YRyxWriterRyx::WriteActor(YRyxScene&)
{
    return true;
}



} // namespace ryxsdk_600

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

void YRyxReaderRyx::RemoveDuplicateTextures(YRyxScene&)
{
}
void YRyxReaderRyx::RemoveDuplicateMaterials(YRyxScene&)
{
}
bool YRyxReaderRyx::ReadMedia(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadActor(YRyxScene&)
{
    return true;
}

bool YRyxReaderRyx::ReadYRyxMaterial(YRyxMaterial&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxTexture(YRyxTexture&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxVideo(YRyxVideo&)
{
    return true;
}


bool YRyxWriterRyx::WriteMedia(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteActor(YRyxScene&)
{
    return true;
}

// ---- version 6 writer ----
void YRyxWriterRyx6::WriteYRyxMaterials(YRyxScene&)
{
}
void YRyxWriterRyx6::WriteYRyxVideos(YRyxScene&)
{
}
void YRyxWriterRyx6::WriteYRyxTextures(YRyxScene&)
{
}

void YRyxWriterRyx::WriteYRyxMaterial(YRyxMaterial&)
{
}
void YRyxWriterRyx::WriteYRyxTexture(YRyxTexture&)
{
}

} // namespace ryxsdk_600

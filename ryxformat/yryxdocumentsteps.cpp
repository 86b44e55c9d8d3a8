// The content steps of the RYX documents, one per kind of block, that read and write nothing yet:
// each succeeds and leaves the scene and the file as they are, so that a scene without that kind
// of content reads and writes as a complete document. A step moves to its own unit when its
// blocks are built.
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"

namespace ryxsdk_600
{

// ---- reader ----
bool YRyxReaderRyx::ReadDefinitionSection()
{
    return true;
}
bool YRyxReaderRyx::ReadCameraSwitcher(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadNode(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadObjectSection(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ResolveHierarchy(YRyxScene&)
{
    return true;
}
void YRyxReaderRyx::InstallProducerCameras(YRyxScene&)
{
}
bool YRyxReaderRyx::ResolveCameraBackgrounds(YRyxScene&)
{
    return true;
}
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
bool YRyxReaderRyx::ReadGobo(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadMarkerSet(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadActor(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadCharacter(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadSceneGenericPersistenceSection(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadGlobalSettings(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadConnectionSection(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadAnimation(YRyxScene&)
{
    return true;
}
void YRyxReaderRyx::PostPass(YRyxScene&)
{
}
void YRyxReaderRyx::ReorderCameraSwitcherIndices(YRyxScene&)
{
}

// ---- version 5 writer ----
void YRyxWriterRyx::ConvertShapeNamesToV5Format(YRyxNode*)
{
}
void YRyxWriterRyx::RevertShapeNamesToV6Format(YRyxNode*)
{
}
bool YRyxWriterRyx::WriteMedia(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteCameraSwitcher(YRyxScene&)
{
    return true;
}
void YRyxWriterRyx::FindAnimatedChannels(YRyxScene&)
{
}
bool YRyxWriterRyx::WriteNodes(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteAnimation(YRyxScene&)
{
    return true;
}
void YRyxWriterRyx::ClearAnimatedChannels()
{
}
bool YRyxWriterRyx::WriteGobo(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteMarkerSet(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteActor(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteCharacter(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteSceneGenericPersistenceSection(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteConstraint(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteGlobalLightSettings(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx::WriteGlobalCameraAndTimeSettings(YRyxScene&)
{
    return true;
}

// ---- version 6 writer ----
void YRyxWriterRyx6::PrepareScene(YRyxScene&)
{
}
bool YRyxWriterRyx6::WriteObjectDefinition(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx6::WriteObjectProperties(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx6::WriteObjectRelations(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx6::WriteObjectConnections(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx6::WriteAnimation(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx6::WriteVersion5Settings(YRyxScene&)
{
    return true;
}
void YRyxWriterRyx6::RestoreScene(YRyxScene&)
{
}

} // namespace ryxsdk_600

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

// ---- reader ----
bool YRyxReaderRyx::ReadCameraSwitcher(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ReadNode(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ResolveHierarchy(YRyxScene&)
{
    return true;
}
bool YRyxReaderRyx::ResolveCameraBackgrounds(YRyxScene&)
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
bool YRyxReaderRyx::ReadAnimation(YRyxScene&)
{
    return true;
}
void YRyxReaderRyx::ReorderCameraSwitcherIndices(YRyxScene&)
{
}

// Attribute and object bodies: the objects are made, registered and connected, with nothing
// read into them (poses and character poses are not kept).
bool YRyxReaderRyx::ReadYRyxMarker(YRyxMarker&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxSkeleton(YRyxSkeleton&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxNurb(YRyxNurb&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxPatch(YRyxPatch&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxLight(YRyxLight&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxCamera(YRyxCamera&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxCameraSwitcher(YRyxCameraSwitcher&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxDeformer(YRyxDeformer&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxPose(YRyxPose&)
{
    return false;
}
bool YRyxReaderRyx::ReadYRyxCharacterPose(YRyxCharacterPose&)
{
    return false;
}
bool YRyxReaderRyx::ReadYRyxCharacter(YRyxCharacter&)
{
    return true;
}

// The "Link" and "Shape" blocks of a geometry, and the version 5 "Material" and "Texture" blocks.
bool YRyxReaderRyx::ReadYRyxGeometryLinks(YRyxGeometry&)
{
    return true;
}
bool YRyxReaderRyx::ReadYRyxGeometryShapes(YRyxGeometry&)
{
    return true;
}
bool YRyxWriterRyx::WriteYRyxLink(YRyxLink&)
{
    return false;
}
void YRyxWriterRyx::WriteYRyxShape(YRyxShape&, const char*, YRyxGeometry&)
{
}
void YRyxWriterRyx6::WriteYRyxShape(YRyxShape&, const char*, YRyxGeometry&)
{
}

// ---- both writers: attribute records ----
void YRyxWriterRyxBase::WriteYRyxMarker(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxSkeleton(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxNurb(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxPatch(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxCamera(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxCameraSwitcher(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxLight(YRyxNode&)
{
}
void YRyxWriterRyxBase::WriteYRyxOpticalReference(YRyxNode&)
{
}

// ---- version 5 writer ----
void YRyxWriterRyx::WriteYRyxNodeAnimatedPropertyNames(YRyxNode&)
{
}
void YRyxWriterRyx::ConvertShapeNamesToV5Format(YRyxNode*)
{
}
void YRyxWriterRyx::RevertShapeNamesToV6Format(YRyxNode*)
{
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
void YRyxWriterRyx6::WriteYRyxPoses(YRyxScene&)
{
}
void YRyxWriterRyx6::WriteYRyxDeformers(YRyxScene&)
{
}
void YRyxWriterRyx6::WriteYRyxControlSetPlugs(YRyxScene&)
{
}
void YRyxWriterRyx6::WriteYRyxCharacters(YRyxScene&)
{
}
bool YRyxWriterRyx6::WriteAnimation(YRyxScene&)
{
    return true;
}
bool YRyxWriterRyx6::WriteVersion5Settings(YRyxScene&)
{
    return true;
}

} // namespace ryxsdk_600

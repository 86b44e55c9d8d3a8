/*
 * Writes a scene as a version 5 document, one section step after another in a fixed order.
 * BeforeWrite clears what an earlier write noted and renames shape channels in the caller's scene
 * itself, so AfterWrite has to follow to undo it. Between them WriteDocument picks steps by
 * option, and the notes gathered on the way feed the closing remarks.
 */
#include "ryxformat/yryxwriterryx.h"

#include "io/ystreamoptionsryx.h"
#include "ryxformat/yryxformatfields.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

YRyxWriterRyx::YRyxWriterRyx(YRyxSdkManager& manager, YRyxExporter& exporter)
    : YRyxWriterRyxBase(manager, exporter, true)
{
}

int YRyxWriterRyx::FindString(const YString& text, YArrayTemplate<YString*>& strings)
{
    return YRyxFindString(text, strings);
}

void YRyxWriterRyx::BeforeWrite(YRyxScene& scene)
{
    m_mediaCount = 0;
    // Empties both the names and the count of each kind, so a second write with this object does
    // not repeat old remarks.
    for (NotKept& notKept : m_notKept)
        notKept = NotKept();
    m_convertedRotations.clear();
    m_convertedLimits = NotKept();
    m_unplacedNodes.clear();
    m_unplacedGeometries.clear();
    m_writtenMaterials.clear();
    m_scene = &scene;
    ConvertShapeNamesToV5Format(scene.GetRootNode());
}

void YRyxWriterRyx::AfterWrite(YRyxScene& scene)
{
    RevertShapeNamesToV6Format(scene.GetRootNode());
    PutBackMediaNames();
    m_rotationBake.Restore();
    m_scene = nullptr;
}

bool YRyxWriterRyx::WriteDocument(YRyxScene& scene)
{
    const YStreamOptionsRyx& options = *m_options;
    // With the textures off, the section still holds the cameras' background images.
    if (options.GetOption(YStreamOptionsRyx::eTextures) || NamesCameraBackground(scene))
        RunStep([&] { return WriteMedia(scene); });
    RunStep([&] { return WriteCameraSwitcher(scene); });
    RunStep(
        [&]
        {
            // Must precede WriteNodes: texture and material records look up the flags noted here.
            FindAnimatedChannels(scene);
            return WriteNodes(scene);
        });
    RunStep([&] { return WritePassword(); });
    if (options.GetOption(YStreamOptionsRyx::eAnimation)) RunStep([&] { return WriteAnimation(scene); });
    // Whether or not a step failed.
    ClearAnimatedChannels();
    if (options.GetOption(YStreamOptionsRyx::eGobos)) RunStep([&] { return WriteGobo(scene); });
    if (options.GetOption(YStreamOptionsRyx::eCharacters))
        RunStep(
            [&]
            {
                // Results are held in variables because chaining the calls with && would skip the
                // later sections once one returned false.
                const bool markerSets = WriteMarkerSet(scene);
                const bool actors = WriteActor(scene);
                return WriteCharacter(scene) && markerSets && actors;
            });
    RunStep([&] { return WriteSceneGenericPersistenceSection(scene); });
    if (options.GetOption(YStreamOptionsRyx::eCharacters)) RunStep([&] { return WriteConstraint(scene); });
    if (options.GetOption(YStreamOptionsRyx::eGlobalSettings))
        RunStep([&] { return WriteGlobalLightSettings(scene) && WriteGlobalCameraAndTimeSettings(scene); });
    // Comes after the steps, whose notes it reports.
    RemarkNotKept();
    RemarkObjectsNotKept(scene);
    return !WriteFailed();
}

} // namespace ryxsdk_600

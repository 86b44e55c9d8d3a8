#include "ryxformat/yryxwriterryx6.h"

#include <string>

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "foundation/yhelpers.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometry.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/iryxobject.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

namespace
{
// Whether the control set holds a link or an effector of its own.
bool HoldsSomething(const YRyxControlSet& controlSet)
{
    for (int id = 0; id <= eCharacterLastNodeId; ++id)
        if (YRyxControlSetLink link; controlSet.GetControlSetLink(id, &link) && link.IsPresent()) return true;
    for (int id = 0; id < 44; ++id)
        if (YRyxEffector effector; controlSet.GetEffector(id, &effector) && effector.IsPresent()) return true;
    return false;
}

// Whether a control set plug feeds the character's control set: the file carries it then.
bool Plugged(YRyxCharacter& character)
{
    YRyxPropertyHandler* handler = character.GetPropertyHandler();
    auto* list = handler ? static_cast<YPropertyObjectList*>(handler->FindPropertyByName("ControlSet")) : nullptr;
    return list != nullptr && list->GetCount() > 0;
}

// Whether a read gives the deformer back: a skin that deforms a node's geometry, a cluster that
// feeds such a skin (the read makes each into the links of that geometry and leaves out the rest).
bool DeformsGeometry(YRyxDeformer& deformer)
{
    YRyxPropertyHandler* handler = deformer.GetPropertyHandler();
    for (int d = 0; handler && d < handler->GetDstCount(); ++d)
    {
        auto* destination = dynamic_cast<YRyxPropertyHandler*>(handler->GetDst(d));
        YRyxObject* object = destination ? destination->GetYRyxObject() : nullptr;
        if (deformer.GetDeformerType() == YRyxDeformer::eSkin)
        {
            if (auto* node = dynamic_cast<YRyxNode*>(object); node && node->GetGeometry()) return true;
        }
        else if (auto* skin = dynamic_cast<YRyxDeformer*>(object);
                 skin && skin->GetDeformerType() == YRyxDeformer::eSkin && DeformsGeometry(*skin))
            return true;
    }
    return false;
}

std::string Quoted(const YRyxObject& object)
{
    const YString name = object.GetNameWithoutNameSpacePrefix();
    return YQuotedName(name.ToChars(), name.GetLen());
}
} // namespace

YRyxWriterRyx6::YRyxWriterRyx6(YRyxSdkManager& manager, YRyxExporter& exporter)
    : YRyxWriterRyxBase(manager, exporter, false)
{
}

void YRyxWriterRyx6::RemarkKeptContent(YRyxScene& scene, bool videosForMedia)
{
    const std::string into = *m_file->GetFilename() != '\0'
                                 ? " in \"" + std::string(m_file->GetFullFilePath(m_file->GetFilename())) + "\""
                                 : std::string();
    if (videosForMedia)
        AddRemark(("Videos written" + into +
                   " although the options leave them out: the media embedded travel in them; turn embedding off "
                   "to leave them out")
                      .c_str());
    bool shapes = false;
    if (YRyxEntity* entity = scene.GetEntity(); entity != nullptr && !m_options->GetOption(YStreamOptionsRyx::eShapes))
        for (int i = 0; i < entity->GetNodeCount() && !shapes; ++i)
            if (YRyxNode* node = entity->GetNode(i); node != nullptr && node->GetGeometry() != nullptr)
                shapes = node->GetGeometry()->GetShapeCount() > 0;
    if (shapes)
        AddRemark(("Shapes written" + into +
                   " although the options leave them out: a version 6 file keeps them (a version 5 file leaves "
                   "them out)")
                      .c_str());
    if (!m_options->GetOption(YStreamOptionsRyx::eAnimation) && !m_writtenTakes.empty())
        AddRemark(("Animation written" + into +
                   " although the options leave it out: a version 6 file keeps its takes (a version 5 file leaves "
                   "them out)")
                      .c_str());
}

bool YRyxWriterRyx6::WriteDocument(YRyxScene& scene)
{
    PrepareScene(scene);
    RunStep([&] { return WriteObjectDefinition(scene); });
    RunStep([&] { return WriteObjectProperties(scene); });
    // In the section's top-level list, where readers look for it (inside "Objects" the file object
    // refuses it).
    RunStep([&] { return WritePassword(); });
    RunStep([&] { return WriteObjectRelations(scene); });
    RunStep([&] { return WriteObjectConnections(scene); });
    RunStep([&] { return WriteAnimation(scene); });
    if (m_options->GetOption(YStreamOptionsRyx::eGlobalSettings))
        RunStep([&] { return WriteVersion5Settings(scene); });
    // A deformer of the scene's that deforms no geometry is written, and a read leaves it out: said.
    std::string idle;
    if (m_options->GetOption(YStreamOptionsRyx::eLinksAndDeformers))
        for (int i = 0; i < scene.GetDeformerCount(); ++i)
            if (YRyxDeformer* deformer = scene.GetDeformer(i); deformer && !DeformsGeometry(*deformer))
            {
                // without the kind's prefixes a deformer's name holds ("SubDeformer::")
                std::string name = deformer->GetName();
                if (const size_t at = name.rfind("::"); at != std::string::npos) name.erase(0, at + 2);
                idle += (idle.empty() ? "" : ", ") + YQuotedName(name.c_str(), name.size());
            }
    // Listed though the options leave them out: said below (the clips made for the write go now).
    const bool videosForMedia = !m_options->GetOption(YStreamOptionsRyx::eVideos) && EmbedsMedia() &&
                                scene.GetEntity() != nullptr && scene.GetEntity()->GetVideoCount() > 0;
    RestoreScene(scene);
    RemarkKeptContent(scene, videosForMedia);
    if (!idle.empty())
        AddRemark(("Deformers that deform no geometry, which a read leaves out: " + idle).c_str());
    // A camera's background file has no field in a version 6 file: said.
    std::string backgrounds;
    YArrayTemplate<YRyxNode*> cameras;
    if (YRyxEntity* entity = scene.GetEntity()) entity->FillNodeArray(cameras, YRyxNodeAttribute::eCamera, false);
    for (int i = 0; i < cameras.GetCount(); ++i)
        if (const YRyxCamera* camera = cameras[i] != nullptr ? cameras[i]->GetCamera() : nullptr;
            camera != nullptr && camera->GetBackgroundFileName() != nullptr)
            backgrounds += (backgrounds.empty() ? "" : ", ") + Quoted(*cameras[i]);
    if (!backgrounds.empty())
        AddRemark(("A version 6 file holds no camera background file (a version 5 file does): the background images of " +
                   backgrounds + " do not come back")
                      .c_str());
    // What a version 6 file has no place for is said, not left out in silence.
    if (m_options->GetOption(YStreamOptionsRyx::eCharacters))
    {
        std::string poses, controlSets;
        for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
            if (const YRyxCharacterPose* pose = scene.GetCharacterPose(i)) poses += (poses.empty() ? "" : ", ") + Quoted(*pose);
        for (int i = 0; i < scene.GetCharacterCount(); ++i)
            if (YRyxCharacter* character = scene.GetCharacter(i);
                character != nullptr && HoldsSomething(character->GetControlSet()) && !Plugged(*character))
                controlSets += (controlSets.empty() ? "" : ", ") + Quoted(*character);
        if (!poses.empty())
            AddRemark(("A version 6 file holds no character poses (a version 5 file does): " + poses + " do not come back")
                          .c_str());
        if (!controlSets.empty())
            AddRemark(("A version 6 file holds a character's control set only as a control set plug connected to it: "
                       "the control sets of " +
                       controlSets + " do not come back")
                          .c_str());
    }
    return !WriteFailed();
}

} // namespace ryxsdk_600

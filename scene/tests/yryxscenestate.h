// What a scene holds, as text that two states of it compare by: the hierarchy with each node's
// takes (with the keys of every take but the default one), user properties and default transform, the
// registry's lists, characters and poses, take descriptions, the current take and the settings a read may
// change; and a scene with some of everything, for a read to leave as it was. Free of GoogleTest, so the
// readers' tests of every folder share it.
#pragma once

#include <string>

#include "character/yryxcharacter.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"
#include "foundation/yryxcolor.h"
#include "geometry/yryxdeformer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace scenestate
{

using namespace ryxsdk_600;

inline void AppendTakes(std::string& text, YRyxTakeNodeContainer& object)
{
    text += " [";
    for (int i = 0; i < object.GetTakeNodeCount(); ++i)
    {
        if (i > 0) text += ",";
        text += object.GetTakeNodeName(i);
    }
    text += "] current " + std::to_string(object.GetCurrentTakeNodeIndex());
}

// Each curve with keys in the channel tree, by its path: the count, the first and the last key.
inline void AppendKeys(std::string& text, YFCurveNode* channel, const std::string& path)
{
    const std::string here = path + "/" + channel->GetName();
    if (YFCurve* curve = channel->FCurveGet(); curve != nullptr && curve->KeyGetCount() > 0)
    {
        const int last = curve->KeyGetCount() - 1;
        text += " " + here + ":" + std::to_string(curve->KeyGetCount()) + " " +
                std::to_string(curve->KeyGetTime(0).Get()) + "=" + std::to_string(curve->KeyGetValue(0)) +
                " " + std::to_string(curve->KeyGetTime(last).Get()) + "=" +
                std::to_string(curve->KeyGetValue(last));
    }
    for (int i = 0; i < channel->GetCount(); ++i)
        if (YFCurveNode* child = channel->Get(i)) AppendKeys(text, child, here);
}

// The keys of every take but the default one (whose curves follow the property values).
inline void AppendTakeKeys(std::string& text, YRyxTakeNodeContainer& object)
{
    for (int i = 1; i < object.GetTakeNodeCount(); ++i)
        if (YRyxTakeNode* take = object.GetTakeNode(i); take != nullptr && take->GetYFCurveNode() != nullptr)
        {
            text += std::string(" keys of ") + object.GetTakeNodeName(i) + ":";
            AppendKeys(text, take->GetYFCurveNode(), "");
        }
}

inline void AppendXYZ(std::string& text, const char* label, const YRyxVector4& value)
{
    text += std::string(" ") + label + " " + std::to_string(value[0]) + " " + std::to_string(value[1]) + " " +
            std::to_string(value[2]);
}

// The count of user properties, then the name and default value of those a user or a file made.
inline void AppendProperties(std::string& text, YRyxObject& object)
{
    text += " properties " + std::to_string(object.GetPropertyCount());
    for (int i = 0; i < object.GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = object.GetProperty(i);
        if (!property->GetFlag(YRyxUserProperty::eUser)) continue;
        double a = 0.0, b = 0.0, c = 0.0;
        if (property->GetPropertyType() == YRyxUserProperty::eVector)
            property->GetDefaultValue(a, b, c);
        else
            property->GetDefaultValue(a);
        text += std::string(" {") + property->GetName().ToChars() + " " + std::to_string(a) + " " +
                std::to_string(b) + " " + std::to_string(c) + "}";
    }
}

inline void AppendNode(std::string& text, YRyxNode* node, int depth)
{
    text += std::string(std::size_t(depth) * 2, ' ') + node->GetName();
    AppendTakes(text, *node);
    AppendTakeKeys(text, *node);
    AppendProperties(text, *node);
    YRyxVector4 value;
    AppendXYZ(text, "T", node->GetDefaultT(value));
    AppendXYZ(text, "R", node->GetDefaultR(value));
    AppendXYZ(text, "S", node->GetDefaultS(value));
    text += "\n";
    for (int i = 0; i < node->GetChildCount(false); ++i)
        AppendNode(text, node->GetChild(i), depth + 1);
}

inline std::string SceneStateText(YRyxScene& scene)
{
    std::string text = "nodes\n";
    AppendNode(text, scene.GetRootNode(), 1);
    YRyxEntity* entity = scene.GetEntity();
    text += "registered nodes " + std::to_string(entity->GetNodeCount()) + "\n";
    if (YRyxNode* switcher = scene.GetCameraSwitcher())
    {
        text += std::string("switcher ") + switcher->GetName();
        AppendTakes(text, *switcher);
        text += "\n";
    }
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
    {
        text += std::string("material ") + entity->GetMaterial(i)->GetName();
        AppendTakes(text, *entity->GetMaterial(i));
        text += "\n";
    }
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        text += std::string("texture ") + entity->GetTexture(i)->GetName(), AppendTakes(text, *entity->GetTexture(i)), text += "\n";
    for (int i = 0; i < entity->GetVideoCount(); ++i)
        text += std::string("video ") + entity->GetVideo(i)->GetName() + "\n";
    for (int i = 0; i < entity->GetDeformerCount(0); ++i)
        text += std::string("deformer ") + entity->GetDeformer(i, 0)->GetName() + "\n";
    for (int i = 0; i < entity->GetGenericNodeCount(); ++i)
        text += std::string("generic ") + entity->GetGenericNode(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        text += std::string("character ") + scene.GetCharacter(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetControlSetPlugCount(); ++i)
        text += std::string("control set plug ") + scene.GetControlSetPlug(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetCharacterPoseCount(); ++i)
        text += std::string("character pose ") + scene.GetCharacterPose(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        text += std::string("pose ") + scene.GetPose(i)->GetName() + "\n";
    for (int i = 0; i < scene.GetTakeInfoCount(); ++i)
    {
        const YRyxTakeInfo* info = scene.GetTakeInfo(i);
        text += std::string("take info ") + info->mName.ToChars() + " " +
                std::to_string(info->mLocalTimeSpan.GetStart().Get()) + " " +
                std::to_string(info->mLocalTimeSpan.GetStop().Get()) + "\n";
    }
    text += std::string("current take ") + scene.GetCurrentTakeName() + "\n";
    text += "time mode " + std::to_string(int(scene.GetGlobalTimeSettings()->GetTimeMode())) + "\n";
    const YRyxColor ambient = scene.GetGlobalLightSettings()->GetAmbientColor();
    text += "ambient " + std::to_string(ambient.mRed) + " " + std::to_string(ambient.mGreen) + " " +
            std::to_string(ambient.mBlue) + "\n";
    text += std::string("default camera ") + scene.GetGlobalCameraSettings()->GetDefaultCamera() + "\n";
    if (YRyxSceneInfo* info = scene.GetSceneInfo()) text += std::string("scene info ") + info->mTitle.ToChars() + "\n";
    return text;
}

// A scene with content of every kind a read may add to or clear: a skeleton chain (posed, its last
// joint with a user property "Gain") and a textured mesh on the take "Walk" (current, described, its
// root's translation and rotation keyed), a generic node, a deformer, a character, a bind pose and
// settings away from their defaults.
inline void AddSceneContent(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* parent = scene.GetRootNode();
    for (const char* name : {"Rig", "Hip", "Knee"})
    {
        YRyxNode* joint = manager.CreateYRyxNode(name);
        joint->SetNodeAttribute(manager.CreateYRyxSkeleton());
        joint->SetDefaultT(YRyxVector4(0.0, 2.5, 0.0));
        joint->SetDefaultR(YRyxVector4(10.0, 0.0, 5.0));
        parent->AddChild(joint);
        parent = joint;
    }
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "");
    gain->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
    parent->AddProperty(gain);
    gain->SetDefaultValue(0.75);
    YRyxNode* box = manager.CreateYRyxNode("Box");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(3);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
    mesh->AM(manager.CreateYRyxMaterial("Paint"), 0);
    mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
    mesh->AT(manager.CreateYRyxTexture("Wood"), 0);
    box->SetNodeAttribute(mesh);
    scene.GetRootNode()->AddChild(box);
    scene.AddGenericNode(manager.CreateYRyxGenericNode("Extra"));
    scene.AddDeformer(manager.CreateYRyxDeformer("Skin", "Skin"));
    scene.CreateCharacter("Hero");
    scene.AddPose(manager.CreateYRyxPose("Bind", true));
    scene.CreateTake("Walk");
    scene.SetCurrentTake("Walk");
    if (YRyxTakeNode* walk = scene.GetRootNode()->GetChild(0)->GetCurrentTakeNode())
        for (YFCurve* curve : {walk->GetTranslationX(), walk->GetEulerRotationZ()})
            for (int k = 0; curve != nullptr && k < 3; ++k)
            {
                YFCurveKey key;
                key.Set(YTime(1539538600) * k, float(k) * 2.5f - 1.0f);
                curve->KeyAdd(YTime(1539538600) * k, key);
            }
    YRyxTakeInfo info;
    info.mName = "Walk";
    info.mLocalTimeSpan.Set(YTime(0), YTime(4618615800));
    scene.SetTakeInfo(info);
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode24);
    scene.GetGlobalLightSettings()->SetAmbientColor(YRyxColor(0.1, 0.2, 0.3));
}

} // namespace scenestate

// The looks sweep's lists: the kinds of object whose properties it sets (materials, textures,
// cameras and lights), every property of their lists that a file may store and a user may set, how
// a property is set off its default, the words a message names it by, and their capture as the
// outcome's entries (io/tests/yryxoutcome.h). The scene fuzzer draws its looks from them too.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "formats3d/yryxbaking.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxoutcome.h"
#include "plugin/tests/yryxroadsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace ryxlooks
{
using namespace ryxsdk_600;

// The kinds of object the sweep sets properties of, in the scene's order.
enum LooksKind
{
    eLooksMaterial,
    eLooksTexture,
    eLooksCamera,
    eLooksLight,
    eLooksKindCount
};
inline const char* const kLooksKindNames[eLooksKindCount] = {"material", "texture", "camera", "light"};

// The scene of the sweep: a textured box of one material, a camera and a spot light beside it.
struct LooksScene
{
    explicit LooksScene(YRyxSdkManager& manager, const std::string& folder) : scene(manager.CreateYRyxScene())
    {
        YRyxNode* box = manager.CreateYRyxNode("Box");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        box->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(box);
        ryxsweep::CubeFaces(*mesh);
        mesh->InitMaterialIndices(YRyxLayerElement::eAllSame);
        material = manager.CreateYRyxMaterial("Paint");
        mesh->AM(material, 0);
        texture = manager.CreateYRyxTexture("Grain");
        ryxsweep::WriteBytes(folder + "/grain.png", std::string("\x89PNG\r\n\x1a\ngrain", 13));
        texture->SetFileName((folder + "/grain.png").c_str());
        mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
        mesh->AT(texture, 0);
        cam = manager.CreateYRyxNode("Cam");
        camera = manager.CreateYRyxCamera();
        cam->SetNodeAttribute(camera);
        cam->SetDefaultT(YRyxVector4(0, 2, 10));
        scene->GetRootNode()->AddChild(cam);
        lamp = manager.CreateYRyxNode("Lamp");
        light = manager.CreateYRyxLight();
        light->SetLightType(YRyxLight::eSpot);
        lamp->SetNodeAttribute(light);
        lamp->SetDefaultT(YRyxVector4(3, 5, 0));
        scene->GetRootNode()->AddChild(lamp);
    }
    // The object that lists the kind's properties.
    YObject* Properties(int kind) const
    {
        switch (kind)
        {
        case eLooksMaterial: return material->GetPropertyHandler();
        case eLooksTexture: return texture->GetPropertyHandler();
        case eLooksCamera: return camera->GetPropertyHandler();
        default: return light->GetPropertyHandler();
        }
    }
    // The default take that holds the kind's curves: the object's own, a camera's or light's node's.
    YRyxTakeNode* Defaults(int kind) const
    {
        switch (kind)
        {
        case eLooksMaterial: return material->GetDefaultTakeNode();
        case eLooksTexture: return texture->GetDefaultTakeNode();
        case eLooksCamera: return cam->GetDefaultTakeNode();
        default: return lamp->GetDefaultTakeNode();
        }
    }
    // The object whose takes hold the kind's curves: the material, the texture, a camera's or light's node.
    YRyxTakeNodeContainer* Holder(int kind) const
    {
        switch (kind)
        {
        case eLooksMaterial: return material;
        case eLooksTexture: return texture;
        case eLooksCamera: return cam;
        default: return lamp;
        }
    }
    YRyxScene* scene;
    YRyxNode* cam = nullptr;
    YRyxNode* lamp = nullptr;
    YRyxMaterial* material = nullptr;
    YRyxTexture* texture = nullptr;
    YRyxCamera* camera = nullptr;
    YRyxLight* light = nullptr;
};

// A property the sweep sets: its kind's object and its name.
struct LooksProperty
{
    int kind;
    std::string name;
};

// The properties of a type the sweep can give a value (numbers, flags, enumerations, colours),
// that a file may store and a user may set.
inline bool LooksSettable(YProperty& property)
{
    return !YRyxStoredValue(property).empty();
}

// Every property of the kinds' lists, in list order.
inline const std::vector<LooksProperty>& LooksProperties()
{
    static const std::vector<LooksProperty> properties = []
    {
        std::vector<LooksProperty> out;
        YRyxSdkManager manager;
        const std::string folder = std::filesystem::temp_directory_path().string();
        LooksScene built(manager, folder);
        for (int kind = 0; kind < eLooksKindCount; ++kind)
            if (YObject* handler = built.Properties(kind))
                for (int i = 0; i < handler->GetPropertyCount(); ++i)
                    if (YProperty* property = handler->GetProperty(i); property && LooksSettable(*property))
                        out.push_back({kind, property->GetPropertyName()});
        std::filesystem::remove(folder + "/grain.png");
        return out;
    }();
    return properties;
}

// The property's value as numbers.
inline std::vector<double> LooksValue(YProperty& property)
{
    return YRyxStoredValue(property);
}

// The property's value set off: a flag turned, an enumeration or count to the next (the first
// again past 3), a number moved by a quarter and a half, a colour another.
inline std::vector<double> LooksOffValue(YProperty& property)
{
    const std::vector<double> now = LooksValue(property);
    switch (property.GetPropertyType())
    {
    case ePropertyBool: return {now[0] != 0.0 ? 0.0 : 1.0};
    case ePropertyInt:
    case ePropertyEnum: return {now[0] >= 3.0 ? 0.0 : now[0] + 1.0};
    case ePropertyColorRGB: return {now[0] == 0.25 ? 0.75 : 0.25, 0.5, now[2] == 0.875 ? 0.125 : 0.875};
    default: return {now[0] == 0.0 ? 0.25 : now[0] * 0.75 + 0.125};
    }
}

// Sets the property off its value. An animated one through the curves of the default take that
// holds it (its values follow them), as a user sets it; any other in the list.
inline void LooksSetOff(YProperty& property, YRyxTakeNode* defaults)
{
    const std::vector<double> value = LooksOffValue(property);
    YFCurveNode* root = defaults ? defaults->GetYFCurveNode() : nullptr;
    YFCurveNode* group = root && property.GetPropertyFlag(ePropertyFlagAnimated)
                             ? root->FindRecursive(property.GetPropertyName())
                             : nullptr;
    if (group && group->FCurveGet())
    {
        group->FCurveGet()->SetValue(float(value[0]));
        return;
    }
    if (group && group->GetCount() >= int(value.size()))
    {
        for (size_t m = 0; m < value.size(); ++m)
            if (YFCurve* curve = group->Get(int(m))->FCurveGet()) curve->SetValue(float(value[m]));
        return;
    }
    if (property.GetPropertyType() != ePropertyColorRGB)
    {
        property.SetDouble(value[0]);
        return;
    }
    YgeRGBVector colour{};
    colour.R = value[0];
    colour.G = value[1];
    colour.B = value[2];
    property.SetData(&colour, 0, nullptr, nullptr);
}

// The words a message names a property by: its name in lower case, others a writer or the README's
// list uses for it, and "none of its values", which names every property of an object left out whole.
inline std::string LooksPlace(int kind, const std::string& name)
{
    static const std::map<std::string, std::string> words = {
        {"material Diffuse", "palette"},
        {"material Opacity", "transparen"},
        {"texture Texture alpha", "alpha"},
        {"texture WrapModeU", "wrap|clamp"},
        {"texture WrapModeV", "wrap|clamp"},
        {"texture UVSwap", "exchanged"},
        {"camera DisplayTurnTableIcon", "turntable icon"},
        {"camera Motion Blur Intensity", "motion blur"},
        {"camera UseMotionBlur", "motion blur"},
        {"camera UseRealTimeMotionBlur", "motion blur"},
        {"camera ShowOpticalCenter", "optical centre display"},
        {"camera ViewFrustum", "view frustum display"},
        {"camera LockInterestNavigation", "interest navigation lock"},
        {"camera SafeAreaAspectRatio", "safe-area aspect ratio"},
        {"camera Use2DMagnifierZoom", "2D magnifier"},
        {"camera 2D Magnifier Zoom", "2D magnifier"},
        {"camera 2D Magnifier X", "2D magnifier"},
        {"camera 2D Magnifier Y", "2D magnifier"},
        {"camera FilmAspectRatio", "film aspect ratio"},
        {"light DrawVolumetricLight", "volumetric"},
        {"light DrawFrontFacingVolumetricLight", "volumetric"},
        {"light DrawGroundProjection", "ground projection"},
        {"texture UseMipMap", "mipmap flag"},
        {"texture CurrentMappingType", "unified mapping type"},
    };
    const std::string aspect = std::string(kLooksKindNames[kind]) + " " + name;
    std::string place = "words " + aspect + ": " + ryxroad::RoadLower(name) + "|none of its values";
    // (a message's line is matched in lower case)
    if (const auto found = words.find(aspect); found != words.end()) place += "|" + ryxroad::RoadLower(found->second);
    return place;
}

// Every listed property of the scene's materials, textures, cameras and lights as entries, by kind
// and place among its kind ("camera 0|property NearPlane"), each of its object by the object's name.
inline void LooksCapture(YRyxScene& scene, ryxroad::RoadCapture& capture)
{
    int counts[eLooksKindCount] = {};
    const auto add = [&](int kind, YObject* handler, const YRyxObject& object)
    {
        const std::string at = std::string(kLooksKindNames[kind]) + " " + std::to_string(counts[kind]++);
        for (int i = 0; handler && i < handler->GetPropertyCount(); ++i)
            if (YProperty* property = handler->GetProperty(i); property && LooksSettable(*property))
            {
                ryxroad::RoadEntry& entry = capture[at + "|property " + property->GetPropertyName()];
                entry.aspect = std::string(kLooksKindNames[kind]) + " " + property->GetPropertyName();
                entry.place = LooksPlace(kind, property->GetPropertyName());
                entry.node = object.GetNameWithoutNameSpacePrefix().ToChars();
                entry.numbers = LooksValue(*property);
                entry.set = true;
            }
    };
    YArrayTemplate<YRyxMaterial*> materials;
    scene.FillMaterialArray(materials);
    for (int i = 0; i < materials.GetCount(); ++i)
        add(eLooksMaterial, materials[i]->GetPropertyHandler(), *materials[i]);
    YArrayTemplate<YRyxTexture*> textures;
    scene.FillTextureArray(textures);
    for (int i = 0; i < textures.GetCount(); ++i)
        add(eLooksTexture, textures[i]->GetPropertyHandler(), *textures[i]);
    for (YRyxNode* node : ryxroad::RoadNodes(scene))
    {
        if (YRyxCamera* camera = node->GetCamera()) add(eLooksCamera, camera->GetPropertyHandler(), *node);
        if (YRyxLight* light = node->GetLight()) add(eLooksLight, light->GetPropertyHandler(), *node);
    }
}

// The column of the SDK's copy of each object, after the exporter's rows.
inline constexpr int kLooksCopy = -1;

// The roads: the copy, then the exporter rows whose files hold materials, textures, cameras or lights.
inline std::vector<int> LooksRoads()
{
    return {kLooksCopy,
            YRyxExporter::eRyxBinary,
            YRyxExporter::eRyxAscii,
            YRyxExporter::eRyxEncrypted,
            YRyxExporter::eRyx5Binary,
            YRyxExporter::eRyx5Ascii,
            YRyxExporter::eAutocadDxf,
            YRyxExporter::e3DStudio3ds,
            YRyxExporter::eOstalObj};
}

} // namespace ryxlooks

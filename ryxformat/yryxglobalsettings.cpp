// The global settings blocks ("AmbientRenderSettings", "FogOptions", "ShadowPlanes",
// "RendererSetting", "Settings" with its producer cameras, time fields and time markers), written
// by both writers and read back with the defaults restored first; the version 5 "Switcher" block;
// the version 5 gobo section ("GoboManager") and the marker-set steps, which carry nothing.
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ytime.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxnodesbyname.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxcamera.h"
#include "scene/yryxcameraswitcher.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
using Producer = YRyxGlobalCameraSettings::EProducer;
// The order of the version 5 "Settings" block.
constexpr Producer kVersion5ProducerOrder[] = {
    YRyxGlobalCameraSettings::ePerspective, YRyxGlobalCameraSettings::eTop,  YRyxGlobalCameraSettings::eFront,
    YRyxGlobalCameraSettings::eRight,       YRyxGlobalCameraSettings::eLeft, YRyxGlobalCameraSettings::eBack,
    YRyxGlobalCameraSettings::eBottom};
// ReadSettings casts the position in this table to a Producer, so the names must stand in the
// order of the enum's values, with one for each value below eProducerCount. The write order above
// is a separate matter and may differ.
constexpr const char* kProducerNames[] = {"Producer Perspective", "Producer Top",   "Producer Bottom",
                                          "Producer Front",       "Producer Back",  "Producer Right",
                                          "Producer Left"};
constexpr const char* kShadowDashes = "----------------------------------------------------";
constexpr const char* kVersion5Dashes = "------------------------------------------------------------------";

// Writes one field that holds all the values of the list, in list order. The reader takes them
// back by position, so the order at each call is part of the format.
void WriteSettingDoubles(IRyxObject& file, const char* name, std::initializer_list<double> values)
{
    file.FieldWriteBegin(name);
    for (double value : values)
        file.FieldWriteD(value);
    file.FieldWriteEnd();
}

// ---- blocks both writers write alike ----

void WriteAmbientColor(IRyxObject& file, YRyxGlobalLightSettings& settings)
{
    const YRyxColor color = settings.GetAmbientColor();
    YRyxWriteBlockField(file, "AmbientRenderSettings",
                        [&]
                        {
                            // ReadAmbientColor does not look at this number; it goes by whether
                            // the colour field is there.
                            YRyxWriteField(file, "Version", 101);
                            WriteSettingDoubles(file, "AmbientLightColor", {color.mRed, color.mGreen, color.mBlue, color.mAlpha});
                        });
}

void WriteFogOption(IRyxObject& file, YRyxGlobalLightSettings& settings)
{
    const YRyxColor color = settings.GetFogColor();
    YRyxWriteBlockField(file, "FogOptions",
                        [&]
                        {
                            // ReadFogOption looks for exactly this spelling and takes 0 when the
                            // field is absent, so changing the name here alone would read enabled
                            // fog back as disabled.
                            YRyxWriteField(file, "FlogEnable", settings.GetFogEnable() ? 1 : 0);
                            YRyxWriteField(file, "FogMode", int32_t(settings.GetFogMode()));
                            WriteSettingDoubles(file, "FogDensity", {settings.GetFogDensity()});
                            WriteSettingDoubles(file, "FogStart", {settings.GetFogStart()});
                            WriteSettingDoubles(file, "FogEnd", {settings.GetFogEnd()});
                            // The fourth value is a constant: the alpha of the fog colour is not
                            // stored, and the reader sets 1.0 as well.
                            WriteSettingDoubles(file, "FogColor", {color.mRed, color.mGreen, color.mBlue, 1.0});
                        });
}

void WriteShadowPlane(IRyxObject& file, YRyxGlobalLightSettings& settings)
{
    const int count = settings.GetShadowPlaneCount();
    // Without planes the whole block is left out, "UseShadow" and "ShadowIntensity" included. The
    // reader then keeps the restored defaults for those two.
    if (count == 0) return;
    YRyxWriteBlockField(file, "ShadowPlanes",
                        [&]
                        {
                            file.WriteComments("Shadow Planes Section ");
                            file.WriteComments(kShadowDashes);
                            YRyxWriteField(file, "Version", 108);
                            // This is the count the settings report, null planes included,
                            // although the loop below skips those. With three planes of which one
                            // is null the file says 3 and holds two "Plane" fields;
                            // ReadShadowPlane copes, as it stops when no further "Plane" is found.
                            YRyxWriteField(file, "Count", count);
                            for (int i = 0; i < count; ++i)
                            {
                                const YRyxGlobalLightSettings::YRyxShadowPlane* plane = settings.GetShadowPlane(i);
                                if (plane == nullptr) continue;
                                file.FieldWriteBegin("Plane");
                                // A plane is seven values in a row: the origin's x, y and z, the
                                // normal's x, y and z, then 1 or 0 for enabled. The fourth
                                // component of the two vectors is not written, and the reader
                                // fills it with 0.
                                for (int axis = 0; axis < 3; ++axis)
                                    file.FieldWriteD(plane->mOrigin[axis]);
                                for (int axis = 0; axis < 3; ++axis)
                                    file.FieldWriteD(plane->mNormal[axis]);
                                file.FieldWriteI(plane->mEnable ? 1 : 0);
                                file.FieldWriteEnd();
                            }
                            YRyxWriteField(file, "UseShadow", settings.GetShadowEnable() ? 1 : 0);
                            WriteSettingDoubles(file, "ShadowIntensity", {settings.GetShadowIntensity()});
                        });
}

void WriteLightSettings(IRyxObject& file, YRyxScene& scene)
{
    YRyxGlobalLightSettings* settings = scene.GetGlobalLightSettings();
    if (settings == nullptr) return;
    WriteAmbientColor(file, *settings);
    WriteFogOption(file, *settings);
    WriteShadowPlane(file, *settings);
}

// Used by both writers: version 5 puts this block ahead of "Settings", version 6 puts it last
// inside "Version5". ReadRendererSetting reads it for either version.
void WriteRendererSetting(IRyxObject& file, YRyxScene& scene)
{
    YRyxGlobalCameraSettings* settings = scene.GetGlobalCameraSettings();
    if (settings == nullptr) return;
    YRyxWriteBlockField(file, "RendererSetting",
                        [&]
                        {
                            // a camera renamed since it became the default goes by its name now
                            const char* kept = settings->GetDefaultCamera();
                            const std::string camera = YRyxRenamedNodes(scene.GetRootNode(), {kept}).Current(kept);
                            YRyxWriteField(file, "DefaultCamera", camera.c_str());
                            YRyxWriteField(file, "DefaultViewingMode", int32_t(settings->GetDefaultViewingMode()));
                        });
}

// "FrameRate", "TimeFormat", "SnapOnFrames" and "ReferenceTimeIndex".
void WriteTimeFields(IRyxObject& file, YRyxGlobalTimeSettings& settings)
{
    // The rate goes out as text. ReadSettings treats the text "0.0" as no rate given and then
    // turns to the "TimeMode" field, which the version 5 writer alone adds.
    YRyxWriteField(file, "FrameRate", YTime_GetGlobalFrameRateString(settings.GetTimeMode()));
    YRyxWriteField(file, "TimeFormat", int32_t(settings.GetTimeProtocol()));
    YRyxWriteField(file, "SnapOnFrames", int32_t(settings.GetSnapOnFrameMode()));
    // An index into the time markers, so it has a meaning only together with the markers written
    // after it. The reader fetches it by name once the markers have been added.
    YRyxWriteField(file, "ReferenceTimeIndex", settings.GetCurrentTimeMarker());
}

// One "TimeMarker" per time marker, in marker order: its name, and a block of its "Time" and "Loop".
void WriteTimeMarkers(IRyxObject& file, YRyxGlobalTimeSettings& settings)
{
    for (int i = 0; i < settings.GetTimeMarkerCount(); ++i)
    {
        const YRyxGlobalTimeSettings::YRyxTimeMarker* marker = settings.GetTimeMarker(i);
        if (marker == nullptr) continue;
        file.FieldWriteBegin("TimeMarker");
        // The name is a value of the field itself and has to precede the block, since the reader
        // takes it before entering the block.
        file.FieldWriteC(marker->mName.ToChars());
        YRyxWriteBlockAndEnd(file,
                             [&]
                             {
                                 file.FieldWriteBegin("Time");
                                 file.FieldWriteT(marker->mTime);
                                 file.FieldWriteEnd();
                                 YRyxWriteField(file, "Loop", marker->mLoop ? 1 : 0);
                             });
    }
}

// The light nodes of the scene in the registry's order.
std::vector<YRyxNode*> LightNodes(YRyxScene& scene)
{
    std::vector<YRyxNode*> lights;
    YRyxEntity* entity = scene.GetEntity();
    // A scene without an entity gives an empty list, as the null test is part of the loop
    // condition. Callers may rely on each node returned being non-null and having a light.
    for (int i = 0; entity != nullptr && i < entity->GetNodeCount(); ++i)
        if (YRyxNode* node = entity->GetNode(i); node != nullptr && node->GetLight() != nullptr) lights.push_back(node);
    return lights;
}

// The next value of the field as text; "" past its end or for a value without text.
std::string NextText(IRyxObject& file)
{
    // The remaining count is checked first so that a field with too few values gives an empty
    // string and not a read past its end.
    const char* text = file.FieldReadGetRemain() > 0 ? file.FieldReadC() : nullptr;
    return text != nullptr ? text : "";
}

// One projection record, used by both the writer and the reader. Lights do not hold it: a
// "LightGobo" field ties a light to it by name. The three flags are written and read in the order
// in which they stand here.
struct Gobo
{
    std::string name;
    std::string path;
    bool ground = false;
    bool volumetric = false;
    bool frontVolumetric = false;
};
} // namespace

// ---- version 5 writer ----

bool YRyxWriterRyx::WriteCameraSwitcher(YRyxScene& scene)
{
    // Collects the cameras below the root and writes the switcher's node parameters with their
    // names. No switcher, no root or no camera means no block, which still counts as success.
    YRyxNode* node = scene.GetCameraSwitcher();
    YRyxNode* root = scene.GetRootNode();
    if (node == nullptr || root == nullptr) return true;
    std::vector<YRyxNode*> cameras;
    std::vector<YRyxNode*> pending;
    // Children are pushed last to first so that the stack gives them back first to last. For
    // children A and B, where A has a child A1, the visiting order is A, A1, B, the same as a
    // recursive walk but without its call depth. The root itself is not looked at.
    for (int i = root->GetChildCount() - 1; i >= 0; --i)
        pending.push_back(root->GetChild(i));
    while (!pending.empty())
    {
        YRyxNode* next = pending.back();
        pending.pop_back();
        if (next == nullptr) continue;
        if (next->GetCamera() != nullptr) cameras.push_back(next);
        for (int i = next->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(next->GetChild(i));
    }
    // This leaves before the field is begun, so a scene without cameras gets no empty "Switcher"
    // block.
    if (cameras.empty()) return true;
    YRyxTakeNodeContainer::Hold hold(node);
    YRyxWriteBlockField(*m_file, "Switcher",
                        [&]
                        {
                            WriteYRyxNodeParameters(*node);
                            // All names are values of this one field, in the depth-first order
                            // collected above.
                            m_file->FieldWriteBegin("CameraIndexName");
                            for (YRyxNode* camera : cameras)
                                m_file->FieldWriteC(camera->GetName());
                            m_file->FieldWriteEnd();
                        });
    return true;
}

bool YRyxWriterRyx::WriteGlobalLightSettings(YRyxScene& scene)
{
    WriteLightSettings(*m_file, scene);
    return true;
}

// Writes one producer camera as a "Camera" field of the "Settings" block: its name as the value,
// then node and camera data in the block. A node without a camera is left unchanged and writes
// nothing. The caller holds the node while this runs.
void YRyxWriterRyx::WriteProducerCamera(YRyxNode& node)
{
    YRyxCamera* camera = node.GetCamera();
    if (camera == nullptr) return;
    // The producer nodes stay invisible and flat-shaded after the write.
    node.SetVisibility(false);
    // Visibility and shading mode are set before the block is opened, so the node data written
    // below is taken from the node in this state.
    node.SetShadingMode(YRyxNode::EShadingMode(1));
    m_file->FieldWriteBegin("Camera");
    // ReadSettings converts this name and compares it with kProducerNames; a camera whose name
    // matches none of them is passed over on reading.
    m_file->FieldWriteC(node.GetNameWithoutNameSpacePrefix());
    YRyxWriteBlockAndEnd(*m_file,
                         [&]
                         {
                             WriteYRyxNodeVersion();
                             WriteYRyxNodeAnimationSettings(node);
                             WriteYRyxNodeShading(node);
                             WriteYRyxNodeCullingType(node);
                             WriteYRyxNodeLimits(node);
                             WriteYRyxNodeProperties(node);
                             WriteYRyxNodeAnimatedProperties(node);
                             WriteYRyxCameraRecord(*camera, true);
                         });
}

bool YRyxWriterRyx::WriteGlobalCameraAndTimeSettings(YRyxScene& scene)
{
    // This block stands beside "Settings", not inside it, and is written first.
    WriteRendererSetting(*m_file, scene);
    YRyxGlobalCameraSettings* cameras = scene.GetGlobalCameraSettings();
    YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    // The "Settings" block is written even when the scene has neither camera nor time settings; it
    // is then empty.
    YRyxWriteBlockField(*m_file, "Settings",
                        [&]
                        {
                            // Without camera settings each pass gets a null node, so the loop
                            // writes nothing and the time fields still follow.
                            for (Producer producer : kVersion5ProducerOrder)
                                if (YRyxNode* node = cameras != nullptr ? cameras->GetCameraProducerNode(producer) : nullptr)
                                {
                                    // The hold is made anew for each node and ends with its pass,
                                    // after the camera has been written.
                                    YRyxTakeNodeContainer::Hold hold(node);
                                    WriteProducerCamera(*node);
                                }
                            // This leaves the lambda alone; YRyxWriteBlockField still ends the
                            // block and the field.
                            if (time == nullptr) return;
                            // The same time mode in its older numbering, beside the "FrameRate"
                            // text that WriteTimeFields adds. ReadSettings uses this number when
                            // the rate is missing or "0.0".
                            YRyxWriteField(*m_file, "TimeMode", YTime_GetOldTimeModeCorrespondance(time->GetTimeMode()));
                            WriteTimeFields(*m_file, *time);
                            WriteTimeMarkers(*m_file, *time);
                        });
    return true;
}

bool YRyxWriterRyx::WriteGobo(YRyxScene& scene)
{
    // The section is written even when no light has a file name. ReadGobo returns false for a file
    // in which the section is missing.
    YRyxWriteBlockField(*m_file, "GoboManager", [&] { WriteGoboSection(scene); });
    return true;
}

// Gives lights with the same path and flags one shared record, then writes the records and one
// link per light. For lights A, B and C in registry order, where B and C share a.png and A has
// b.png, the walk from the back names C's record gobo-0, merges B into it while using up 1, and
// names A's gobo-2. The file gets the records gobo-2 and gobo-0, then the links C to gobo-0, B to
// gobo-0 and A to gobo-2.
void YRyxWriterRyx::WriteGoboSection(YRyxScene& scene)
{
    const std::vector<YRyxNode*> lights = LightNodes(scene);
    std::vector<Gobo> kept;
    // Holds names and not pointers into kept, because kept may move its elements as it grows.
    std::vector<std::pair<YRyxNode*, std::string>> links;
    // Path and flags (three letters after a NUL) to the kept record that has them.
    std::unordered_map<std::string, size_t> byContent;
    int number = 0;
    for (auto it = lights.rbegin(); it != lights.rend(); ++it)
    {
        // No null test is needed, as LightNodes returns nodes that have a light.
        YRyxLight* light = (*it)->GetLight();
        const char* path = light->GetFileName();
        // A light without a file name gets no record and no link, and it uses up no number.
        if (path == nullptr || *path == 0) continue;
        // A merged light still uses up its number.
        Gobo gobo{"gobo-" + std::to_string(number++), path, light->GetGroundProjection(),
                  light->GetVolumetricProjection(), light->GetFrontVolumetricProjection()};
        // For a.png with ground projection alone the key is a.png, a NUL, then 100. The path comes
        // from a C string and so holds no NUL itself, which keeps path and flags apart.
        std::string key = gobo.path;
        key += '\0';
        for (bool flag : {gobo.ground, gobo.volumetric, gobo.frontVolumetric})
            key += flag ? '1' : '0';
        const auto found = byContent.find(key);
        if (found != byContent.end())
        {
            // The light is linked to the record kept earlier; the name just made for it is dropped
            // and leaves a gap in the numbering.
            links.emplace_back(*it, kept[found->second].name);
            continue;
        }
        // The size before the push is the index the new record is about to get, so this has to
        // come before push_back.
        byContent.emplace(key, kept.size());
        // The name is copied into the link before the record is moved from on the next line; after
        // the move it could no longer be relied on.
        links.emplace_back(*it, gobo.name);
        kept.push_back(std::move(gobo));
    }
    IRyxObject& file = *m_file;
    // The records go out last kept first, which means with falling numbers, while the links below
    // keep the order of the walk.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        YRyxWriteBlockField(file, "Gobo",
                            [&]
                            {
                                // ReadGoboSection does not look at this number.
                                YRyxWriteField(file, "Version", 250);
                                YRyxWriteField(file, "GoboName", it->name.c_str());
                                YRyxWriteField(file, "GoboPath", it->path.c_str());
                                // The three flags are told apart by position alone, so their order
                                // must match the reads in ReadGoboSection.
                                file.FieldWriteBegin("DrawComponent");
                                file.FieldWriteI(it->ground ? 1 : 0);
                                file.FieldWriteI(it->volumetric ? 1 : 0);
                                file.FieldWriteI(it->frontVolumetric ? 1 : 0);
                                file.FieldWriteEnd();
                            });
    for (const auto& [node, name] : links)
    {
        // The node's name comes first and the record's name second; the reader takes the two texts
        // in that order.
        file.FieldWriteBegin("LightGobo");
        file.FieldWriteC(node->GetName());
        file.FieldWriteC(name.c_str());
        file.FieldWriteEnd();
    }
}

bool YRyxWriterRyx::WriteMarkerSet(YRyxScene&)
{
    // Marker sets have no record.
    return true;
}

// ---- version 6 writer ----

bool YRyxWriterRyx6::WriteVersion5Settings(YRyxScene& scene)
{
    // Wraps the global settings in one "Version5" block, in the order light, time, camera. Each
    // part may write nothing when its settings object is missing, but the block itself is written
    // in any case.
    m_file->WriteComments("Version 5 settings");
    m_file->WriteComments(kVersion5Dashes);
    m_file->WriteComments("");
    YRyxWriteBlockField(*m_file, "Version5",
                        [&]
                        {
                            WriteGlobalLightSettings(scene);
                            WriteGlobalTimeSettings(scene);
                            WriteGlobalCameraSettings(scene);
                        });
    return true;
}

bool YRyxWriterRyx6::WriteGlobalLightSettings(YRyxScene& scene)
{
    WriteLightSettings(*m_file, scene);
    return true;
}

bool YRyxWriterRyx6::WriteGlobalTimeSettings(YRyxScene& scene)
{
    // The time markers too, which the reader takes from either version's block: without them the
    // "ReferenceTimeIndex" would name a marker the file does not hold.
    YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    // Unlike in version 5, no "Settings" block is written when the scene has no time settings.
    // Producer cameras and "TimeMode" are not part of this block, which is why the reader passes
    // false to ReadSettings for version 6.
    if (time != nullptr)
        YRyxWriteBlockField(*m_file, "Settings",
                            [&]
                            {
                                WriteTimeFields(*m_file, *time);
                                WriteTimeMarkers(*m_file, *time);
                            });
    return true;
}

bool YRyxWriterRyx6::WriteGlobalCameraSettings(YRyxScene& scene)
{
    WriteRendererSetting(*m_file, scene);
    return true;
}

// ---- reader ----

bool YRyxReaderRyx::ReadGlobalSettings(YRyxScene& scene)
{
    // Light settings are read alike for both versions. A version 5 "Settings" block holds producer
    // cameras as well as time fields, so one step reads both there, while version 6 reads the time
    // block and the renderer block in separate steps.
    ReadGlobalLightSettings(scene);
    if (m_file->IsBeforeVersion6())
    {
        ReadGlobalCameraAndTimeSettings(scene);
    }
    else
    {
        ReadGlobalTimeSettings(scene);
        ReadGlobalCameraSettings(scene);
    }
    return true;
}

void YRyxReaderRyx::ReadGlobalLightSettings(YRyxScene& scene)
{
    // The reset has to come before the three reads: they leave a setting alone when its block is
    // absent, and the colour reads use the current colour as their fallback. After the reads it
    // would wipe out what the file gave.
    if (YRyxGlobalLightSettings* settings = scene.GetGlobalLightSettings()) settings->RestoreDefaultSettings();
    ReadAmbientColor(scene);
    ReadFogOption(scene);
    ReadShadowPlane(scene);
}

void YRyxReaderRyx::ReadAmbientColor(YRyxScene& scene)
{
    YRyxGlobalLightSettings* settings = scene.GetGlobalLightSettings();
    if (settings == nullptr) return;
    // Without its colour field the block keeps the restored colour; it is left in every case.
    YRyxReadFieldBlock(*m_file, "AmbientRenderSettings",
                       [&]
                       {
                           if (m_file->FieldGetInstanceCount("AmbientLightColor") == 0) return;
                           // The colour now in the settings, which is the restored one at this
                           // point, is passed along as the default for the four values.
                           const YRyxColor current = settings->GetAmbientColor();
                           const double defaults[4] = {current.mRed, current.mGreen, current.mBlue, current.mAlpha};
                           double values[4] = {};
                           m_file->FieldReadDn("AmbientLightColor", values, defaults, 4);
                           settings->SetAmbientColor(YRyxColor(values[0], values[1], values[2], values[3]));
                       });
}

void YRyxReaderRyx::ReadFogOption(YRyxScene& scene)
{
    YRyxGlobalLightSettings* settings = scene.GetGlobalLightSettings();
    if (settings == nullptr) return;
    YRyxReadFieldBlock(*m_file, "FogOptions",
                       [&]
                       {
                           IRyxObject& file = *m_file;
                           // An absent fog field gives 0 here and not the restored default: once
                           // the block parses, mode, density, start and end are all set. Only the
                           // colour keeps its current value when its field is missing.
                           settings->SetFogEnable(file.FieldReadI("FlogEnable", 0) != 0);
                           settings->SetFogMode(YRyxGlobalLightSettings::EFogMode(file.FieldReadI("FogMode", 0)));
                           settings->SetFogDensity(file.FieldReadD("FogDensity", 0.0));
                           const double start = file.FieldReadD("FogStart", 0.0);
                           const double end = file.FieldReadD("FogEnd", 0.0);
                           // The start is kept below the current end: a start beyond it needs the
                           // new end first.
                           if (start > settings->GetFogEnd())
                           {
                               // With a current end of 5 and a file giving start 10 and end 20, 10
                               // is beyond 5, so the end becomes 20 first and 10 then fits below
                               // it. With start 1 and end 3 the other branch runs and sets the
                               // start first.
                               settings->SetFogEnd(end);
                               settings->SetFogStart(start);
                           }
                           else
                           {
                               settings->SetFogStart(start);
                               settings->SetFogEnd(end);
                           }
                           if (file.FieldGetInstanceCount("FogColor") == 0) return;
                           const YRyxColor current = settings->GetFogColor();
                           const double defaults[4] = {current.mRed, current.mGreen, current.mBlue, 1.0};
                           double values[4] = {};
                           file.FieldReadDn("FogColor", values, defaults, 4);
                           // The alpha is fixed at 1.0, whatever fourth value the field holds.
                           settings->SetFogColor(YRyxColor(values[0], values[1], values[2], 1.0));
                       });
}

void YRyxReaderRyx::ReadShadowPlane(YRyxScene& scene)
{
    YRyxGlobalLightSettings* settings = scene.GetGlobalLightSettings();
    if (settings == nullptr) return;
    // Done before the block is looked for, so that planes already in the settings do not stay when
    // the file has none, and are not mixed with the file's.
    settings->RemoveAllShadowPlanes();
    YRyxReadFieldBlock(*m_file, "ShadowPlanes",
                       [&]
                       {
                           IRyxObject& file = *m_file;
                           const int count = file.FieldReadI("Count", 0);
                           // A count of zero or less also skips "UseShadow" and "ShadowIntensity",
                           // which keep their current values.
                           if (count <= 0) return;
                           // Planes beyond the count are ignored; a count beyond the planes ends at
                           // the last one.
                           for (int i = 0; i < count && file.FieldReadBegin("Plane"); ++i)
                           {
                               double values[6] = {};
                               // Missing values become 0. A "Plane" holding just 0, 1, 0 gives the
                               // origin (0, 1, 0), the normal (0, 0, 0) and a disabled plane,
                               // which is added all the same.
                               for (double& value : values)
                                   value = file.FieldReadGetRemain() > 0 ? file.FieldReadD() : 0.0;
                               const int enable = file.FieldReadGetRemain() > 0 ? file.FieldReadI() : 0;
                               file.FieldReadEnd();
                               YRyxGlobalLightSettings::YRyxShadowPlane plane;
                               plane.mOrigin = YRyxVector4(values[0], values[1], values[2], 0.0);
                               plane.mNormal = YRyxVector4(values[3], values[4], values[5], 0.0);
                               plane.mEnable = enable != 0;
                               settings->AddShadowPlane(plane);
                           }
                           settings->SetShadowEnable(file.FieldReadI("UseShadow", 0) != 0);
                           settings->SetShadowIntensity(file.FieldReadD("ShadowIntensity", 0.0));
                       });
}

void YRyxReaderRyx::ReadGlobalCameraAndTimeSettings(YRyxScene& scene)
{
    // Both resets come ahead of the reads, because the reads below fall back on the current values
    // for fields that are missing.
    if (YRyxGlobalCameraSettings* cameras = scene.GetGlobalCameraSettings()) cameras->RestoreDefaultSettings();
    if (YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings()) time->RestoreDefaultSettings();
    ReadRendererSetting(scene);
    ReadSettings(scene, true);
}

void YRyxReaderRyx::ReadGlobalTimeSettings(YRyxScene& scene)
{
    if (YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings()) time->RestoreDefaultSettings();
    // False leaves out the producer cameras, which the version 6 writer does not put into this
    // block.
    ReadSettings(scene, false);
}

void YRyxReaderRyx::ReadGlobalCameraSettings(YRyxScene& scene)
{
    ReadRendererSetting(scene);
}

void YRyxReaderRyx::ReadRendererSetting(YRyxScene& scene)
{
    YRyxGlobalCameraSettings* settings = scene.GetGlobalCameraSettings();
    if (settings == nullptr) return;
    YRyxReadFieldBlock(*m_file, "RendererSetting",
                       [&]
                       {
                           // The name in use serves as the default, so a block without
                           // "DefaultCamera" offers the settings the camera they already have,
                           // after conversion.
                           const YString current = settings->GetDefaultCamera();
                           const YString name = ConvertCameraName(m_file->FieldReadC("DefaultCamera", current));
                           // A name the settings refuse leaves the one they have; in a version 6
                           // file a camera of the file's is not below the root yet: it is given
                           // again after the connections.
                           if (!settings->SetDefaultCamera(name) && !m_file->IsBeforeVersion6()) m_defaultCamera = name;
                           // A missing mode keeps the current one, since the current value is
                           // passed as the default.
                           settings->SetDefaultViewingMode(YRyxGlobalCameraSettings::EViewingMode(
                               m_file->FieldReadI("DefaultViewingMode", settings->GetDefaultViewingMode())));
                       });
}

// Reads the "Settings" block of either version: producer cameras if asked for, then the time mode,
// the other time fields, the markers and last the current marker. The time settings must have been
// reset before, because missing fields keep their current values and markers are added to those
// already there.
void YRyxReaderRyx::ReadSettings(YRyxScene& scene, bool producerCameras)
{
    YRyxGlobalCameraSettings* cameras = scene.GetGlobalCameraSettings();
    YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    YRyxReadFieldBlock(
        *m_file, "Settings",
        [&]
        {
            IRyxObject& file = *m_file;
            // Zero when the caller wants no producer cameras or the scene has no camera settings;
            // the loop then does not run and the "Camera" fields are left unread.
            const int cameraCount = producerCameras && cameras != nullptr ? file.FieldGetInstanceCount("Camera") : 0;
            for (int i = 0; i < cameraCount && file.FieldReadBegin("Camera"); ++i)
            {
                // The name is a value of the field and is taken before the block is entered,
                // matching the order in which WriteProducerCamera writes.
                const YString name = ConvertCameraName(NextText(file).c_str());
                YRyxCamera* camera = nullptr;
                for (int p = 0; p < YRyxGlobalCameraSettings::eProducerCount; ++p)
                    if (name == kProducerNames[p]) camera = cameras->GetCameraProducer(Producer(p));
                // For an unknown name the block is not entered, and the FieldReadEnd below still
                // uses up the instance so that the loop goes on to the next camera.
                if (camera != nullptr)
                {
                    // The braces matter: the block is left by the destructor of this object, which
                    // has to run before FieldReadEnd ends the field.
                    YRyxReadBlock block(file);
                    if (block.Entered()) ReadYRyxCamera(*camera);
                }
                file.FieldReadEnd();
            }
            // Tested after the cameras, so that they are read even when the scene has no time
            // settings.
            if (time == nullptr) return;
            const YString rate = file.FieldReadC("FrameRate", "0.0");
            YTime::ETimeMode mode = time->GetTimeMode();
            // The text "0.0" stands both for a missing field and for a rate written that way. The
            // old "TimeMode" number then decides if it is present; with neither of them the
            // current mode stays. Any other text is converted as a rate and "TimeMode" is ignored.
            if (rate == "0.0")
            {
                if (file.FieldGetInstanceCount("TimeMode") > 0)
                    mode = YTime_GetTimeModeFromOldValue(file.FieldReadI("TimeMode", 0));
            }
            else
            {
                mode = YTime_GetTimeModeFromFrameRate(rate);
            }
            time->SetTimeMode(mode);
            time->SetTimeProtocol(YTime::ETimeProtocol(file.FieldReadI("TimeFormat", time->GetTimeProtocol())));
            time->SetSnapOnFrameMode(YRyxGlobalTimeSettings::ESnapOnFrameMode(
                file.FieldReadI("SnapOnFrames", time->GetSnapOnFrameMode())));
            const int markers = file.FieldGetInstanceCount("TimeMarker");
            for (int i = 0; i < markers && file.FieldReadBegin("TimeMarker"); ++i)
            {
                YRyxGlobalTimeSettings::YRyxTimeMarker marker;
                marker.mName = NextText(file).c_str();
                {
                    // As with the cameras, the inner scope leaves the block before the field is
                    // ended.
                    YRyxReadBlock block(file);
                    if (block.Entered())
                    {
                        // A marker without a "Time" field gets a default YTime, and one without
                        // "Loop" does not loop.
                        marker.mTime = file.FieldGetInstanceCount("Time") > 0 ? file.FieldReadT("Time") : YTime();
                        marker.mLoop = file.FieldReadI("Loop", 0) != 0;
                        // The marker is added from inside the block, so one whose block is missing
                        // or does not parse is dropped, even though its name was read.
                        time->AddTimeMarker(marker);
                    }
                }
                file.FieldReadEnd();
            }
            // Offered once every marker is there, so that any of them can be the current one.
            if (time->GetTimeMarkerCount() > 0)
                time->SetCurrentTimeMarker(file.FieldReadI("ReferenceTimeIndex", time->GetCurrentTimeMarker()));
        });
}

bool YRyxReaderRyx::ReadGobo(YRyxScene& scene)
{
    // The result tells whether a "GoboManager" field was found, not whether a light was changed:
    // it is true as well when the block does not parse or holds no links.
    return YRyxReadFieldBlock(*m_file, "GoboManager", [&] { ReadGoboSection(scene); });
}

// Reads all records first, then indexes the scene's nodes by name, and finally applies each
// "LightGobo" link to its light. The nodes must already be below the root, since those are the
// ones searched.
void YRyxReaderRyx::ReadGoboSection(YRyxScene& scene)
{
    IRyxObject& file = *m_file;
    std::vector<Gobo> gobos;
    // Each name to its first record.
    std::unordered_map<std::string, size_t> byName;
    const int count = file.FieldGetInstanceCount("Gobo");
    for (int i = 0; i < count; ++i)
        YRyxReadFieldBlock(file, "Gobo",
                           [&]
                           {
                               Gobo gobo;
                               gobo.name = file.FieldReadC("GoboName", "");
                               gobo.path = file.FieldReadC("GoboPath", "");
                               // Without this field the three flags stay false, as Gobo
                               // initialises them.
                               if (file.FieldReadBegin("DrawComponent"))
                               {
                                   // The remaining count is tested before each read, so a short
                                   // field is accepted: a single 1 gives ground projection and
                                   // leaves the other two flags false.
                                   gobo.ground = file.FieldReadGetRemain() > 0 && file.FieldReadI() != 0;
                                   gobo.volumetric = file.FieldReadGetRemain() > 0 && file.FieldReadI() != 0;
                                   gobo.frontVolumetric = file.FieldReadGetRemain() > 0 && file.FieldReadI() != 0;
                                   file.FieldReadEnd();
                               }
                               // emplace keeps an existing entry, so a second record with the same
                               // name is stored but not reached by a link. The index is the size
                               // before the push and must be taken first.
                               byName.emplace(gobo.name, gobos.size());
                               gobos.push_back(std::move(gobo));
                           });
    const int links = file.FieldGetInstanceCount("LightGobo");
    // Without links no record can reach a light, so the walk over the nodes is spared.
    if (links == 0) return;
    // The nodes below the root by name, the first of each name in depth-first order (as a
    // recursive search finds them).
    std::unordered_map<std::string, YRyxNode*> nodes;
    if (YRyxNode* root = scene.GetRootNode())
    {
        std::vector<YRyxNode*> pending;
        // Pushed in reverse, as in WriteCameraSwitcher, so that nodes come off the stack in
        // depth-first order. That order matters here, because it decides which of several nodes
        // with one name is found.
        for (int i = root->GetChildCount() - 1; i >= 0; --i)
            pending.push_back(root->GetChild(i));
        while (!pending.empty())
        {
            YRyxNode* node = pending.back();
            pending.pop_back();
            if (node == nullptr) continue;
            // emplace does not replace an entry, which is what makes the first node of a name win.
            nodes.emplace(node->GetName(), node);
            for (int i = node->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(node->GetChild(i));
        }
    }
    for (int i = 0; i < links && file.FieldReadBegin("LightGobo"); ++i)
    {
        const std::string nodeName = NextText(file);
        const std::string goboName = NextText(file);
        // The field is ended before the lookups, so that the continue below cannot leave it open.
        file.FieldReadEnd();
        // The name from the file is passed through PrefixName before the search, so it is compared
        // in the "Model::" form and not as it stands in the file.
        const auto node = nodes.find(YRyxSdkManager::PrefixName("Model::", nodeName.c_str()).ToChars());
        const auto gobo = byName.find(goboName);
        YRyxLight* light = node != nodes.end() ? node->second->GetLight() : nullptr;
        // A link to an unknown node, to a node without a light or to an unknown record is passed
        // over, and the reading goes on with the next one.
        if (light == nullptr || gobo == byName.end()) continue;
        // The reference stays valid, because gobos no longer grows once the links are being read.
        // Lights that share a record each get their own path and flags set from it.
        const Gobo& record = gobos[gobo->second];
        light->SetFileName(record.path.c_str());
        light->SetGroundProjection(record.ground);
        light->SetVolumetricProjection(record.volumetric);
        light->SetFrontVolumetricProjection(record.frontVolumetric);
    }
}

bool YRyxReaderRyx::ReadMarkerSet(YRyxScene&)
{
    // Marker sets have no record.
    return true;
}

} // namespace ryxsdk_600

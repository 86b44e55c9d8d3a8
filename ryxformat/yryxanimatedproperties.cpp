// The version 5 animated-property lists: "AnimatedProperty" (member names) and "Animated" (channel
// names) of a node, fixed by the node's kind and by which of its channels have keys in a take other
// than the default one, and the notes of the animated texture and material channels that their
// records list.
#include <string>
#include <vector>

#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yryxuserproperty.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"
#include "scene/yryxentity.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"

namespace ryxsdk_600
{

namespace
{
// The names of the flags of a texture's and of a material's note, bit 0 first.
constexpr const char* kAnimatedTextureChannels[] = {"Translation", "Rotation", "Scaling", "Alpha"};
// The first four names must stay in the order of kAnimatedMaterialColors: FindAnimatedChannels
// sets bits 0 to 3 by an index into that table, and WriteNotedLists turns the bits back into names
// through this one.
constexpr const char* kAnimatedMaterialChannels[] = {"Ambient", "Diffuse",      "Specular", "Emissive",
                                                     "Opacity", "Reflectivity", "Shininess"};
// Channels tested axis by axis. The index is also the flag bit, so the table must match the start
// of kAnimatedTextureChannels; "Alpha", a single value, has bit 3 to itself.
constexpr const char* kAnimatedTextureVectors[] = {"Translation", "Rotation", "Scaling"};
constexpr const char* kAnimatedMaterialColors[] = {"Ambient", "Diffuse", "Specular", "Emissive"};
// Marks a noted object, so that a note without a flag is still one.
constexpr uintptr_t kNoted = uintptr_t(1) << 16;

// One property under its two spellings. It holds bare pointers, so only strings that outlive the
// list may go in, which the literals used here do.
struct AnimatedName
{
    // Goes to the "AnimatedProperty" list.
    const char* member;
    // Goes to the "Animated" list, at the same position as the member name.
    const char* channel;
};

// One animated axis is enough; the search stops at the first that has keys.
bool IsAnimatedVector(YRyxTakeNodeContainer& object, const char* channel)
{
    for (const char* axis : {"X", "Y", "Z"})
        if (object.IsChannelAnimated(channel, axis, nullptr)) return true;
    return false;
}

bool IsAnimated(YRyxTakeNodeContainer& object, const char* channel)
{
    return object.IsChannelAnimated(channel, nullptr, nullptr);
}

// Asks by data type, with both names null, for channels that are recognised by what they hold.
bool IsAnimated(YRyxTakeNodeContainer& object, YDataType* type)
{
    return object.IsChannelAnimated(nullptr, nullptr, type);
}

// Writes all names as the values of one field. An empty list still opens and closes the field, so
// a caller that wants no field must not call this.
void WriteNameList(IRyxObject& file, const char* field, const std::vector<std::string>& names)
{
    file.FieldWriteBegin(field);
    for (const std::string& name : names)
        file.FieldWriteC(name.c_str());
    file.FieldWriteEnd();
}

// N comes from the name table, so bits past its end are ignored. For a texture, flags 5 (bits 0
// and 2) list "Translation" and "Scaling", the same names in both fields.
template <size_t N> void WriteNotedLists(IRyxObject& file, int flags, const char* const (&names)[N])
{
    // Without a flag neither field is written, not even an empty one.
    if (flags == 0) return;
    std::vector<std::string> listed;
    for (size_t i = 0; i < N; ++i)
        if ((flags & (1 << i)) != 0) listed.emplace_back(names[i]);
    WriteNameList(file, "AnimatedProperty", listed);
    WriteNameList(file, "Animated", listed);
}

// The mask drops the kNoted bit: a note of 0x10009 comes back as 9, which is "Translation" and
// "Alpha" for a texture, and a note of 0x10000 comes back as 0.
int Noted(const YSet& notes, const void* object)
{
    return int(notes.Get(reinterpret_cast<uintptr_t>(object)) & (kNoted - 1));
}
} // namespace

// Collects the names in a fixed order: the three transforms, visibility, the channels of the
// node's kind, then the user properties. Both lists grow together, so that entry i of one belongs
// to entry i of the other.
void YRyxWriterRyx::WriteYRyxNodeAnimatedPropertyNames(YRyxNode& node)
{
    // The transforms are listed for every node, animated or not.
    std::vector<AnimatedName> names = {
        {"mTranslationProperty", "Lcl Translation"},
        {"mRotationProperty", "Lcl Rotation"},
        {"mScalingProperty", "Lcl Scaling"},
    };
    if (IsAnimated(node, YDataTypeVisibility::DataType)) names.push_back({"mVisibilityProperty", "Visibility"});
    auto add = [&](bool animated, const char* member, const char* channel)
    {
        if (animated) names.push_back({member, channel});
    };
    // Only the first kind that matches adds names; a node of none of these kinds keeps just the
    // general ones.
    if (node.GetLight() != nullptr)
    {
        add(IsAnimatedVector(node, "Color"), "mLightColor", "Color");
        add(IsAnimated(node, "Intensity"), "mIntensity", "Intensity");
        add(IsAnimated(node, "Cone angle"), "mConeAngle", "Cone angle");
        add(IsAnimated(node, "Fog"), "mFog", "Fog");
    }
    else if (node.GetCameraSwitcher() != nullptr)
    {
        add(IsAnimated(node, "Camera Index"), "mCameraIndexProperty", "Camera Index");
    }
    else if (node.GetCamera() != nullptr)
    {
        add(IsAnimated(node, "Roll"), "mRollProperty", "Roll");
        add(IsAnimated(node, "FieldOfView"), "mApertureProperty", "FieldOfView");
        add(IsAnimated(node, "FieldOfViewX"), "mFieldOfViewXProperty", "FieldOfViewX");
        add(IsAnimated(node, "FieldOfViewY"), "mFieldOfViewYProperty", "FieldOfViewY");
        add(IsAnimated(node, "OpticalCenterX"), "mOpticalCenterXProperty", "OpticalCenterX");
        add(IsAnimated(node, "OpticalCenterY"), "mOpticalCenterYProperty", "OpticalCenterY");
        add(IsAnimated(node, "TurnTable"), "mTurnTableProperty", "TurnTable");
        // The channel is looked up as "BackgroundColor (Color)" but listed as "BackgroundColor";
        // the two strings are not interchangeable.
        add(IsAnimatedVector(node, "BackgroundColor (Color)"), "mBackColorProperty", "BackgroundColor");
    }
    else if (const YRyxMarker* marker = node.GetMarker())
    {
        // Markers of other types add nothing of their own.
        if (marker->GetType() == YRyxMarker::eOpticalMarker)
        {
            add(IsAnimated(node, YDataTypeOcclusion::DataType), "Occlusion", "Occlusion");
        }
        else if (marker->GetType() == YRyxMarker::eIKEffector)
        {
            add(IsAnimated(node, YDataTypeIKReachTranslation::DataType), "IK Reach Translation",
                "IK Reach Translation");
            add(IsAnimated(node, YDataTypeIKReachRotation::DataType), "IK Reach Rotation", "IK Reach Rotation");
        }
    }
    std::vector<std::string> members;
    std::vector<std::string> channels;
    for (const AnimatedName& name : names)
    {
        members.emplace_back(name.member);
        channels.emplace_back(name.channel);
    }
    // User properties are listed whether or not they are animated.
    for (int i = 0; i < node.GetPropertyCount(); ++i)
    {
        YRyxUserProperty* property = node.GetProperty(i);
        // A property without the eUser flag is passed over here; the built-in ones get in only
        // through the tests above.
        if (property == nullptr || !property->GetFlag(YRyxUserProperty::eUser)) continue;
        // The same shortened name goes into both lists, which keeps them equally long.
        const std::string name = RyxWithoutUserTypeSuffix(property->GetName().ToChars());
        members.push_back(name);
        channels.push_back(name);
    }
    WriteNameList(*m_file, "AnimatedProperty", members);
    WriteNameList(*m_file, "Animated", channels);
}

void YRyxWriterRyx::FindAnimatedChannels(YRyxScene& scene)
{
    // Comes before the entity test, so that a scene without an entity leaves no notes of an
    // earlier scene behind.
    ClearAnimatedChannels();
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return;
    for (int i = 0; i < entity->GetTextureCount(); ++i)
    {
        YRyxTexture* texture = entity->GetTexture(i);
        if (texture == nullptr) continue;
        // Starting from kNoted makes the stored value nonzero even when no channel has keys.
        uintptr_t flags = kNoted;
        for (int c = 0; c < 3; ++c)
            if (IsAnimatedVector(*texture, kAnimatedTextureVectors[c])) flags |= uintptr_t(1) << c;
        if (IsAnimated(*texture, "Alpha")) flags |= uintptr_t(1) << 3;
        // The texture's address is the key, and GetAnimatedTextureChannels looks it up by the same
        // address, so a note is of use only while that object lives.
        YRequireGrowth(m_textureChannels.Add(reinterpret_cast<uintptr_t>(texture), flags) == 0);
    }
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
    {
        YRyxMaterial* material = entity->GetMaterial(i);
        if (material == nullptr) continue;
        uintptr_t flags = kNoted;
        // Bits 0 to 3 are colours, with keys on separate axes; bits 4 to 6 below are single
        // values, so an animated "Shininess", index 6, sets bit 64.
        for (int c = 0; c < 4; ++c)
            if (IsAnimatedVector(*material, kAnimatedMaterialColors[c])) flags |= uintptr_t(1) << c;
        for (int c = 4; c < 7; ++c)
            if (IsAnimated(*material, kAnimatedMaterialChannels[c])) flags |= uintptr_t(1) << c;
        YRequireGrowth(m_materialChannels.Add(reinterpret_cast<uintptr_t>(material), flags) == 0);
    }
}

void YRyxWriterRyx::ClearAnimatedChannels()
{
    // The notes are flags held in the sets themselves: nothing else to free.
    m_textureChannels.Clear();
    m_materialChannels.Clear();
}

// Gives the flags in the bit order of kAnimatedTextureChannels. They are the state at the last
// FindAnimatedChannels call, and keys added later do not show.
int YRyxWriterRyx::GetAnimatedTextureChannels(const YRyxTexture& texture) const
{
    return Noted(m_textureChannels, &texture);
}

// Gives the flags in the bit order of kAnimatedMaterialChannels, as FindAnimatedChannels last
// noted them.
int YRyxWriterRyx::GetAnimatedMaterialChannels(const YRyxMaterial& material) const
{
    return Noted(m_materialChannels, &material);
}

// Relies on the notes and does not look at the channels again, so FindAnimatedChannels has to run
// before the texture records are written.
void YRyxWriterRyx::WriteYRyxTextureAnimatedProperties(const YRyxTexture& texture)
{
    WriteNotedLists(*m_file, GetAnimatedTextureChannels(texture), kAnimatedTextureChannels);
}

// As for textures, the notes must be there first; a material without animated channels gets
// neither field.
void YRyxWriterRyx::WriteYRyxMaterialAnimatedProperties(const YRyxMaterial& material)
{
    WriteNotedLists(*m_file, GetAnimatedMaterialChannels(material), kAnimatedMaterialChannels);
}

} // namespace ryxsdk_600

// Textures and clips: property lists and texts, defaults, the mapping mirror and use tables, the
// animated transform and alpha, equality and copy, reset; clips with their path buffer, playback
// settings, and the names and scene registration that a connection brings; call-outs on the
// default take's curves that destroy the object while it writes them.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using Textures = SceneTest;
using Clips = SceneTest;

// The names come back in index order, so a comparison with a literal list fixes each property's
// position as well as its presence. The tests that call GetProperty with a number rely on that
// order.
std::vector<std::string> TexturePropertyNames(YObject* properties)
{
    std::vector<std::string> names;
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
        names.push_back(properties->GetProperty(i)->GetPropertyName());
    return names;
}

// The property must exist, because the lookup result is used without a check. The returned text is
// null for a value outside the enumeration, so callers compare with nullptr where they expect
// that.
const char* TextureText(YObject* properties, const char* name, int value)
{
    return properties->FindPropertyByName(name)->GetValueAsString(value);
}

// A curve callback that destroys the object given as data through its manager.
template <class T> void TextureDestroyOnChange(YFCurve*, YFCurveEvent*, void* data)
{
    // The void pointer is cast straight back to T*, so the registration has to pass a pointer of
    // exactly that type as its data.
    auto* object = static_cast<T*>(data);
    // A further curve event can arrive once destruction has begun; returning here keeps the object
    // from being handed to its manager twice.
    if (object->IsDestroyPending()) return;
    YRyxSdkManager& manager = object->GetSdkManager();
    // The branch is chosen at compile time, so only the destroy call that fits T is instantiated.
    // Any T other than a texture falls into the material branch; a third type needs a branch of
    // its own.
    if constexpr (std::is_same_v<T, YRyxTexture>)
        manager.DestroyYRyxTexture(object);
    else
        manager.DestroyYRyxMaterial(object);
}

} // namespace

TEST_F(Textures, NewTextureHasItsPropertiesAndDefaults)
{
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    YObject* properties = texture->GetPropertyHandler();
    // The positions matter below: 0 to 3 are the animated properties, 5 is the blend mode, 12 the
    // rotation pivot and 14 the video connection.
    EXPECT_EQ(TexturePropertyNames(properties),
              (std::vector<std::string>{"Translation", "Rotation", "Scaling", "Texture alpha", "TextureTypeUse",
                                        "CurrentTextureBlendMode", "UseMaterial", "UseMipMap", "CurrentMappingType",
                                        "UVSwap", "WrapModeU", "WrapModeV", "TextureRotationPivot",
                                        "TextureScalingPivot", "VideoProperty"}));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(properties->GetProperty(i)->IsAnimatable()) << i;
        EXPECT_TRUE(properties->GetProperty(i)->IsAnimated()) << i;
    }
    EXPECT_EQ(properties->GetProperty(0)->GetPropertyType(), ePropertyVector3D);
    EXPECT_EQ(properties->GetProperty(5)->GetPropertyType(), ePropertyEnum);
    EXPECT_EQ(properties->GetProperty(12)->GetPropertyType(), ePropertyVector3D);
    EXPECT_EQ(properties->GetProperty(14)->GetPropertyType(), ePropertyObject);
    // The mask keeps the lowest three flag bits, so bit 0 must be set and bits 1 and 2 clear;
    // higher flags are not checked.
    EXPECT_EQ(properties->GetProperty(14)->GetFlags() & 7u, 1u);

    EXPECT_STREQ(texture->GetTextureType(), "TextureVideoClip");
    EXPECT_EQ(texture->GetMappingType(), YRyxTexture::eUV);
    EXPECT_EQ(texture->GetProperties()->CurrentMappingType.Value(), YRyxTexture::eUMT_UV);
    EXPECT_EQ(texture->GetBlendMode(), YRyxTexture::eAdditive);
    EXPECT_EQ(texture->GetWrapModeU(), YRyxTexture::eRepeat);
    EXPECT_EQ(texture->GetUVScaling()[0], 1.0);
    EXPECT_EQ(texture->GetUVScaling()[1], 1.0);
    EXPECT_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(texture->GetScaleU(), 1.0);
    EXPECT_EQ(texture->GetMaterialUse(), YRyxTexture::eDefaultMaterial);
    EXPECT_EQ(texture->GetNameSpace(), YRyxObject::eTexture);
    // The setters take only U and V for scaling, but the property is a three-component vector, and
    // its third component has to start at 1 as well.
    YgeTVector scaling;
    properties->FindPropertyByName("Scaling")->GetData(&scaling, 0, nullptr, nullptr);
    EXPECT_EQ(scaling.Z, 1.0);

    // A set made alone has blend mode 0 until a texture's Init.
    auto* bare = new YRyxTextureProperties(nullptr);
    EXPECT_EQ(bare->CurrentTextureBlendMode.Value(), YRyxTexture::eTranslucent);
    // This set was made with new and belongs to no texture, so the test destroys it itself.
    bare->Destroy(0);

    // Channels of the default take, with their data and layer types.
    YFCurveNode* root = texture->GetDefaultTakeNode()->GetYFCurveNode();
    // Four channels match the four animated properties. The count is asserted because the loop
    // below dereferences Get(i) for each of them.
    ASSERT_EQ(root->GetCount(), 4);
    const struct
    {
        const char* name;
        const char* type;
        int layer;
    } groups[] = {{"Translation", "Translation", 1}, {"Rotation", "Rotation", 2}, {"Scaling", "Scaling", 3}, {"Alpha", "Number", 1}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(root->Get(i)->GetName(), groups[i].name);
        EXPECT_STREQ(root->Get(i)->GetDataType()->GetName(), groups[i].type);
        EXPECT_EQ(root->Get(i)->GetLayerType(), groups[i].layer);
    }
    // The scale curve starts at 1 like the property; a curve left at 0 would disagree with
    // GetScaleV from the start.
    EXPECT_EQ(texture->GetDefaultTakeNode()->GetTextureScaleY()->GetValue(), 1.0f);
    EXPECT_EQ(texture->GetDefaultTakeCallbackCount(), 0);
}

TEST_F(Textures, EnumerationTexts)
{
    YObject* p = manager.CreateYRyxTexture("Wood")->GetPropertyHandler();
    struct Case
    {
        const char* property;
        int value;
        const char* text;
    };
    // A null text marks a value that must have none. Several cases sit on a border: use 5 has a
    // text and 6 has none, mapping 10 has one and 11 has none.
    const Case cases[] = {
        {"TextureTypeUse", 1, "Spherical Reflection Map"}, {"TextureTypeUse", 5, "Bump Map (NormalMap)"},
        {"TextureTypeUse", 6, nullptr},                    {"CurrentTextureBlendMode", 3, "Modulate2"},
        {"CurrentTextureBlendMode", -1, nullptr},          {"CurrentMappingType", 7, "Projection"},
        {"CurrentMappingType", 10, "None"},                {"CurrentMappingType", 11, nullptr},
        {"WrapModeU", 1, "Clamp"},                         {"WrapModeV", 0, "Repeat"},
        {"WrapModeV", 2, nullptr},
    };
    for (const Case& c : cases)
    {
        const char* text = TextureText(p, c.property, c.value);
        if (c.text)
            EXPECT_STREQ(text, c.text) << c.property << " " << c.value;
        else
            EXPECT_EQ(text, nullptr) << c.property << " " << c.value;
    }
}

TEST_F(Textures, MappingMirrorAndUseTables)
{
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    // The lambda reads the property anew at each call, so every expectation sees what the latest
    // setter left there.
    auto mirror = [&] { return int(texture->GetProperties()->CurrentMappingType.Value()); };
    texture->SetMappingType(YRyxTexture::ePlanar);
    // While the mapping is planar, the mirrored value depends on the normal: Z gives 1, X gives 2
    // and Y gives 3.
    texture->SetPlanarMappingNormal(YRyxTexture::ePlanarNormalZ);
    EXPECT_EQ(mirror(), 1);
    texture->SetPlanarMappingNormal(YRyxTexture::ePlanarNormalY);
    EXPECT_EQ(mirror(), 3);
    // A normal outside the enumeration is still stored and read back as 7, but it selects no
    // mirror value, so the 3 from the Y normal stays.
    texture->SetPlanarMappingNormal(YRyxTexture::EPlanarMappingNormal(7));
    EXPECT_EQ(mirror(), 3) << "another normal leaves it";
    EXPECT_EQ(texture->GetPlanarMappingNormal(), 7);
    texture->SetMappingType(YRyxTexture::eSpherical);
    // The mapping is spherical now, so a change of normal must not reach the mirror, which keeps
    // 4.
    texture->SetPlanarMappingNormal(YRyxTexture::ePlanarNormalX);
    EXPECT_EQ(mirror(), 4);
    // Each pair is a mapping type and its mirrored value. Planar is tested apart because it also
    // needs the normal. The unknown type 42 ends on 10, the value whose text is "None", just as
    // type 0 does.
    const std::pair<int, int> types[] = {{0, 10}, {3, 5}, {4, 8}, {5, 9}, {6, 0}, {7, 6}, {42, 10}};
    for (const auto& [type, expected] : types)
    {
        texture->SetMappingType(YRyxTexture::EMappingType(type));
        EXPECT_EQ(mirror(), expected) << type;
    }
    // Here the normal is set before the type, the reverse of the first steps. The mirror must come
    // out as 2 all the same, so both setters have to update it, and SetMappingType has to use the
    // stored normal.
    texture->SetPlanarMappingNormal(YRyxTexture::ePlanarNormalX);
    texture->SetMappingType(YRyxTexture::ePlanar);
    EXPECT_EQ(mirror(), 2);

    // The stored numbers differ from the use values: 1 is stored as 3 and 3 as 1, 2 as 4 and 4 as
    // 2, while 0 and 5 stay. The getter has to undo this, so use 1 is stored as 3 and read back as
    // 1. The unknown use 9 is stored as 0 and therefore reads back as 0.
    const std::pair<int, int> uses[] = {{0, 0}, {1, 3}, {2, 4}, {3, 1}, {4, 2}, {5, 5}, {9, 0}};
    for (const auto& [use, stored] : uses)
    {
        texture->SetTextureUse(YRyxTexture::ETextureUse(use));
        EXPECT_EQ(int(texture->GetProperties()->TextureTypeUse.Value()), stored) << use;
        EXPECT_EQ(int(texture->GetTextureUse()), use == 9 ? 0 : use) << use;
    }
    // The material use is held as a boolean property, where true stands for the model material.
    texture->SetMaterialUse(YRyxTexture::eModelMaterial);
    EXPECT_TRUE(texture->GetProperties()->UseMaterial.Value());
    EXPECT_EQ(texture->GetMaterialUse(), YRyxTexture::eModelMaterial);
    // Four different numbers, in the order left, top, right, bottom, so that two swapped sides
    // would show.
    texture->SetCropping(1, 2, 3, 4);
    EXPECT_EQ(texture->GetCroppingLeft(), 1);
    EXPECT_EQ(texture->GetCroppingTop(), 2);
    EXPECT_EQ(texture->GetCroppingRight(), 3);
    EXPECT_EQ(texture->GetCroppingBottom(), 4);
}

TEST_F(Textures, TransformAndAlphaOnCurvesAndProperties)
{
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    texture->SetTranslation(0.5, 0.25);
    texture->SetRotation(10.0, 20.0, 30.0);
    texture->SetScale(2.0, 3.0);
    texture->SetDefaultAlpha(0.3);
    EXPECT_EQ(texture->GetTranslationV(), 0.25);
    EXPECT_EQ(texture->GetRotationW(), 30.0);
    EXPECT_EQ(texture->GetScaleV(), 3.0);
    // The property holds a double and the curve a float. As a double, 0.3f is about 0.30000001, so
    // this exact comparison would fail if the value came back by way of the curve.
    EXPECT_EQ(texture->GetDefaultAlpha(), 0.3);
    EXPECT_EQ(texture->GetDefaultTakeNode()->GetTextureAlpha()->GetValue(), 0.3f);
    YgeTVector rotation;
    texture->GetPropertyHandler()->FindPropertyByName("Rotation")->GetData(&rotation, 0, nullptr, nullptr);
    EXPECT_EQ(rotation.Y, 20.0);
    // The vector starts with 0 in its third place and 7 in its fourth. The call must fill the
    // third with 1, which SetScale(2, 3) left alone, and not touch the fourth.
    YRyxVector4 scaling(0.0, 0.0, 0.0, 7.0);
    EXPECT_EQ(texture->GetDefaultS(scaling).mData[2], 1.0);
    EXPECT_EQ(scaling.mData[3], 7.0) << "the fourth component is left";

    // Reset keeps the names and what Init leaves alone.
    texture->SetFileName("/a/wood.png");
    texture->SetMediaName("Video::Wood");
    texture->GetProperties()->UseMipMap.Value() = true;
    texture->SetBlendMode(YRyxTexture::eModulate);
    // A second take is added so that the take count of 1 after the reset proves that the extra
    // take was removed.
    texture->CreateTakeNode("Walk");
    // The reset brings back the takes, transform, alpha and blend mode of a new texture, while
    // both names and the mip map switch keep what was set above.
    texture->Reset();
    EXPECT_EQ(texture->GetTakeNodeCount(), 1);
    EXPECT_EQ(texture->GetTranslationU(), 0.0);
    EXPECT_EQ(texture->GetDefaultAlpha(), 1.0);
    EXPECT_EQ(texture->GetBlendMode(), YRyxTexture::eAdditive);
    EXPECT_STREQ(texture->GetFileName(), "/a/wood.png");
    EXPECT_STREQ(texture->GetMediaName(), "Video::Wood");
    EXPECT_TRUE(texture->GetProperties()->UseMipMap.Value());
}

// A reader publishes a texture's properties: "Texture alpha" then lives in the "Alpha" channel of
// every take, which takes its value, and no channel of its own name is made.
TEST_F(Textures, PublishedAlphaIsTheAlphaChannel)
{
    YRyxTexture* texture = manager.CreateYRyxTexture("Glass");
    YProperty* alpha = texture->GetPropertyHandler()->FindPropertyByName("Texture alpha");
    // 0.25 is exact in both double and float, so the curve values can be compared for equality
    // below.
    alpha->SetDouble(0.25);
    // The property is written first and then copied to the default take, so the channel already
    // holds 0.25 when the properties are published.
    texture->UpdateDefaultTakeFromProperties();
    texture->PublishProperties();
    // This take is made after publishing, and it too must carry the alpha value in its own "Alpha"
    // channel.
    texture->CreateTakeNode("Walk");
    YRyxUserProperty* published = texture->GetProperty(alpha);
    ASSERT_NE(published, nullptr);
    for (int take = 0; take < texture->GetTakeNodeCount(); ++take)
    {
        YRyxTakeNode* node = texture->GetTakeNode(take);
        EXPECT_EQ(node->GetYFCurveNode()->FindRecursive("Texture alpha"), nullptr) << take;
        EXPECT_EQ(node->GetTextureAlpha()->GetValue(), 0.25f) << take;
        // This compares pointers: the published property's animation has to be the alpha curve
        // itself, not another curve with the same value.
        EXPECT_EQ(node->GetPropertyAnimation(published, 0), node->GetTextureAlpha()) << take;
    }
}

TEST_F(Textures, EqualityAcrossTrailingDigitsAndCopy)
{
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood01");
    struct Case
    {
        const char* name;
        std::function<void(YRyxTexture*)> change;
        bool equal;
    };
    // Trailing digits, and a space before them, do not count: "Wood01", "Wood 2" and "Wood" all
    // compare as "Wood". In "Wood01a" the digits are not at the end, so they do count. Blend mode,
    // wrap modes, relative file name and the third translation component are ignored, while one
    // differing cropping side is enough to make two textures unequal.
    const Case cases[] = {
        {"Wood 2", [](YRyxTexture*) {}, true},
        {"Wood", [](YRyxTexture*) {}, true},
        {"Wood01", [](YRyxTexture* t) { t->SetBlendMode(YRyxTexture::eModulate); }, true},
        {"Wood01", [](YRyxTexture* t) { t->SetWrapMode(YRyxTexture::eClamp, YRyxTexture::eClamp); }, true},
        {"Wood01", [](YRyxTexture* t) { t->SetRelativeFileName("x.png"); }, true},
        {"Wood01", [](YRyxTexture* t) { t->SetDefaultT(YRyxVector4(0.0, 0.0, 5.0)); }, true},
        {"Wood01a", [](YRyxTexture*) {}, false},
        {"Woods", [](YRyxTexture*) {}, false},
        {"Wood01", [](YRyxTexture* t) { t->SetCropping(0, 0, 0, 1); }, false},
        {"Wood01", [](YRyxTexture* t) { t->SetDefaultAlpha(0.5); }, false},
        {"Wood01", [](YRyxTexture* t) { t->SetSwapUV(true); }, false},
        {"Wood01", [](YRyxTexture* t) { t->SetFileName("x.png"); }, false},
        {"Wood01", [](YRyxTexture* t) { t->GetUVTranslation()[1] = 0.5; }, false},
        {"Wood01", [](YRyxTexture* t) { t->SetTextureUse(YRyxTexture::eLightMap); }, false},
    };
    for (const Case& c : cases)
    {
        // Many cases reuse the name "Wood01", which the manager accepts; each creation gives a new
        // texture that starts from the defaults, so one case's change cannot leak into the next.
        YRyxTexture* other = manager.CreateYRyxTexture(c.name);
        c.change(other);
        EXPECT_EQ(*wood == *other, c.equal) << c.name;
    }

    YRyxTexture* source = manager.CreateYRyxTexture("Stone");
    source->SetFileName("/a/stone.png");
    source->SetRelativeFileName("stone.png");
    source->SetMediaName("Video::Stone");
    source->SetMappingType(YRyxTexture::ePlanar);
    source->SetPlanarMappingNormal(YRyxTexture::ePlanarNormalZ);
    source->SetWrapMode(YRyxTexture::eClamp, YRyxTexture::eRepeat);
    source->SetCropping(1, 2, 3, 4);
    source->SetScale(4.0, 4.0);
    *wood = *source;
    // Equality looks at names too, and "Wood01" would not match "Stone", so this also shows that
    // the assignment carries the name across.
    EXPECT_TRUE(*wood == *source);
    // The equality just tested does not notice this difference, because it leaves relative file
    // names out.
    EXPECT_STREQ(wood->GetRelativeFileName(), "") << "not copied";
    // The mirrored mapping property must follow the copied mapping: planar with the Z normal gives
    // XY.
    EXPECT_EQ(wood->GetProperties()->CurrentMappingType.Value(), YRyxTexture::eUMT_XY);
    EXPECT_EQ(wood->GetWrapModeU(), YRyxTexture::eClamp);
    EXPECT_EQ(wood->GetScaleU(), 4.0);
    // An empty source name leaves the target's.
    YRyxTexture* blank = manager.CreateYRyxTexture("Blank");
    *wood = *blank;
    EXPECT_STREQ(wood->GetFileName(), "/a/stone.png");
    // An empty file name is refused with false and the old one stays, in line with the assignment
    // above.
    EXPECT_FALSE(wood->SetFileName(""));
    EXPECT_STREQ(wood->GetFileName(), "/a/stone.png");
}

TEST_F(Textures, CurveCallOutsThatDestroyTheWriterEndTheWrite)
{
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    texture->GetDefaultTakeNode()->GetTextureTranslationX()->CallbackRegister(&TextureDestroyOnChange<YRyxTexture>,
                                                                               texture);
    // The X curve's callback destroys the texture in the middle of this call, so the setter must
    // stop without touching its object again. The pointer is dead afterwards, which is why the
    // check asks the manager.
    texture->SetTranslation(1.0, 2.0);
    EXPECT_EQ(manager.GetYRyxTextureCount(), 0);

    YRyxMaterial* material = manager.CreateYRyxMaterial("Red");
    // Green is the middle one of the three colour channels, so the material is destroyed by a
    // channel other than the first one named.
    material->GetDefaultTakeNode()->GetMaterialDiffuseColorG()->CallbackRegister(&TextureDestroyOnChange<YRyxMaterial>,
                                                                                  material);
    material->SetDiffuse(YRyxColor(0.1, 0.2, 0.3));
    EXPECT_EQ(manager.GetYRyxMaterialCount(), 0);
}

TEST_F(Textures, ConnectingToANodeRegistersInItsScene)
{
    YRyxEntity entity{manager};
    YRyxNode* node = MakeNode("Cube");
    // The node is put in the scene before the texture is connected, since the connection registers
    // the texture in the scene that the node belongs to.
    ASSERT_TRUE(node->SetEntity(&entity, true));
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    ASSERT_TRUE(node->GetPropertyHandler()->ConnectSrc(texture->GetPropertyHandler()));
    ASSERT_EQ(entity.GetTextureCount(), 1);
    EXPECT_EQ(entity.GetTexture(0), texture);
    EXPECT_EQ(manager.FindYRyxTexture("Wood", 0), texture);
    EXPECT_EQ(manager.GetYRyxTexture(0), texture);
}

TEST_F(Clips, NewClipHasItsPropertiesAndDefaults)
{
    YRyxVideo* video = manager.CreateYRyxVideo("Intro");
    EXPECT_EQ(TexturePropertyNames(video->GetPropertyHandler()),
              (std::vector<std::string>{"FrameRate", "LastFrame", "Width", "Height", "Path", "StartFrame", "StopFrame",
                                        "PlaySpeed", "Offset", "InterlaceMode", "FreeRunning", "Loop", "AccessMode"}));
    YObject* p = video->GetPropertyHandler();
    // No clip property can be animated, unlike the first four of a texture.
    for (int i = 0; i < p->GetPropertyCount(); ++i)
        EXPECT_FALSE(p->GetProperty(i)->IsAnimatable()) << i;
    EXPECT_EQ(p->GetProperty(4)->GetPropertyType(), ePropertyCharPtr);
    EXPECT_EQ(p->GetProperty(8)->GetPropertyType(), ePropertyTime);
    EXPECT_EQ(video->GetPlaySpeed(), 1.0);
    EXPECT_EQ(video->GetFrameRate(), 0.0);
    EXPECT_EQ(video->GetWidth(), 0);
    EXPECT_EQ(video->GetOffset().Get(), 0);
    EXPECT_FALSE(video->GetLoop());
    // A clip with no path returns null and not an empty string, so callers must check before they
    // use it as text.
    EXPECT_EQ(video->GetFileName(), nullptr);
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_FALSE(video->ImageTextureGetMipMap());
    EXPECT_STREQ(TextureText(p, "InterlaceMode", 7), "Full Frame Odd/Even");
    EXPECT_STREQ(TextureText(p, "AccessMode", 2), "Disk Async");
    EXPECT_EQ(TextureText(p, "AccessMode", 3), nullptr);
    EXPECT_EQ(TextureText(p, "InterlaceMode", -1), nullptr);

    // Settings through the properties; readers set the read-only ones there.
    video->SetStartFrame(3);
    video->SetInterlaceMode(YRyxVideo::eFullEven);
    video->SetAccessMode(YRyxVideo::eMemory);
    int width = 640;
    // The width is written through the property with a pointer to an int, and the clip's getter
    // must see it at once.
    p->FindPropertyByName("Width")->SetData(&width, 0, nullptr, nullptr);
    EXPECT_EQ(video->GetWidth(), 640);
    EXPECT_EQ(p->FindPropertyByName("StartFrame")->AsInteger(), 3);
    EXPECT_EQ(video->GetInterlaceMode(), YRyxVideo::eFullEven);
    EXPECT_EQ(video->GetAccessMode(), YRyxVideo::eMemory);

    // Reset keeps names and settings, restores what embedding set.
    video->SetFileName("/m/intro.mov");
    video->SetOriginalFormat(false);
    video->SetOriginalFilename("/m/intro.psd");
    video->ImageTextureSetMipMap(true);
    // The path and start frame survive the reset, but the original format flag, the original file
    // name and the mip map switch go back to their initial values.
    video->Reset();
    EXPECT_STREQ(video->GetFileName(), "/m/intro.mov");
    EXPECT_EQ(video->GetStartFrame(), 3);
    EXPECT_TRUE(video->GetOriginalFormat());
    EXPECT_STREQ(video->GetOriginalFilename(), "");
    EXPECT_FALSE(video->ImageTextureGetMipMap());
}

TEST_F(Clips, PathBufferGrowsOnlyForLongerTexts)
{
    YRyxVideo* video = manager.CreateYRyxVideo("Intro");
    YRyxVideoProperties* p = video->GetProperties();
    // The first text is the longest one, at 18 characters, so the 6 characters of "/b.mov" fit
    // into the buffer it created and the pointer must stay the same.
    p->PathSet("/a/longer/name.mov");
    char* buffer = p->PathGet();
    p->PathSet("/b.mov");
    EXPECT_EQ(p->PathGet(), buffer);
    EXPECT_STREQ(video->GetFileName(), "/b.mov");
    // Source and destination are the same buffer here. Releasing or clearing it before the copy
    // would lose the text.
    p->PathSet(p->PathGet());
    EXPECT_STREQ(p->PathGet(), "/b.mov");
    // GetData stores a character pointer in this variable; it does not write the characters into
    // it.
    char* text = nullptr;
    p->FindPropertyByName("Path")->GetData(&text, 0, nullptr, nullptr);
    EXPECT_STREQ(text, "/b.mov");
}

TEST_F(Clips, ConnectionGivesTheTextureItsNamesAndRegistersTheClip)
{
    YRyxEntity entity{manager};
    YRyxNode* node = MakeNode("Cube");
    ASSERT_TRUE(node->SetEntity(&entity, true));
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    texture->SetFileName("/own.png");
    // The texture joins the node before any clip is connected, because a clip finds its scene
    // through the texture's node.
    ASSERT_TRUE(node->GetPropertyHandler()->ConnectSrc(texture->GetPropertyHandler()));

    // A clip without a file name leaves the texture's, and joins the scene of the texture's node.
    YRyxVideo* empty = manager.CreateYRyxVideo("Empty");
    ASSERT_TRUE(texture->GetPropertyHandler()->ConnectSrc(empty->GetPropertyHandler()));
    EXPECT_STREQ(texture->GetFileName(), "/own.png");
    EXPECT_STREQ(texture->GetMediaName(), "Video::Empty");
    EXPECT_EQ(entity.GetVideoCount(), 1);
    EXPECT_EQ(empty->GetFileName(), nullptr) << "the texture's name does not go back on connection";

    YRyxVideo* video = manager.CreateYRyxVideo("Intro");
    video->SetFileName("/m/intro.mov");
    video->SetRelativeFileName("intro.mov");
    // This texture is connected to no node. It still takes all three names from the clip, but the
    // clip reaches no scene through it.
    YRyxTexture* other = manager.CreateYRyxTexture("Stone");
    ASSERT_TRUE(other->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    EXPECT_STREQ(other->GetFileName(), "/m/intro.mov");
    EXPECT_STREQ(other->GetRelativeFileName(), "intro.mov");
    EXPECT_STREQ(other->GetMediaName(), "Video::Intro");
    EXPECT_EQ(entity.GetVideoCount(), 1) << "a texture on no node registers nowhere";
    // The same clip now also feeds a texture that is on a node, and only this connection adds it
    // to the scene, next to the empty clip.
    ASSERT_TRUE(texture->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    EXPECT_EQ(entity.GetVideoCount(), 2);
    // The scene is searched with the "Video::" prefix, the manager with the bare name.
    EXPECT_EQ(entity.GetVideo(YString("Video::Intro")), video);
    EXPECT_EQ(manager.FindYRyxVideo("Intro", 0), video);
    EXPECT_EQ(manager.GetYRyxVideoCount(), 2);
}

// Each texture and clip keeps its own error: a failed take query on one leaves every other one's
// as it was, whatever manager (or thread) it belongs to.
TEST_F(Clips, TakeErrorsAreEachObjectsOwn)
{
    // Index 0 of both arrays belongs to the fixture's manager and index 1 to this second one.
    YRyxSdkManager elsewhere;
    YRyxTexture* textures[] = {manager.CreateYRyxTexture("Wood"), elsewhere.CreateYRyxTexture("Stone")};
    YRyxVideo* clips[] = {manager.CreateYRyxVideo("Intro"), elsewhere.CreateYRyxVideo("Outro")};
    // Take 99 does not exist, so the query returns null and records an error on the object that
    // was asked. The objects at index 1 are never queried, so their error texts must still be
    // empty.
    EXPECT_EQ(textures[0]->GetTakeNode(99), nullptr);
    EXPECT_EQ(clips[0]->GetTakeNode(99), nullptr);
    EXPECT_STREQ(textures[0]->GetLastErrorString(), "Take node does not exist");
    EXPECT_STREQ(clips[0]->GetLastErrorString(), "Take node does not exist");
    EXPECT_STREQ(textures[1]->GetLastErrorString(), "");
    EXPECT_STREQ(clips[1]->GetLastErrorString(), "");
}

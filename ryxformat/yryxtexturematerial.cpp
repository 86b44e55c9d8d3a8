// Textures and materials: the version 6 "Texture" and "Material" objects, the version 5 blocks of
// the same names inside a geometry, and the merge of equal textures and equal materials after a
// read.
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/yryxgeometry.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxtexturematerial.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"

namespace ryxsdk_600
{

namespace
{

// Each table is indexed by the integer value of its enum: NameOf writes the entry at that index
// and ValueOf turns the position of the text back into the value. Reordering or inserting an entry
// changes what existing files mean.
const char* const kAlphaSourceNames[] = {"None", "RGB_Intensity", "Alpha_Black"};
const char* const kMappingTypeNames[] = {"None", "Planar", "Spherical", "Cylindrical", "Box", "Face", "UV", "Environment"};
const char* const kPlanarNormalNames[] = {"X", "Y", "Z"};
const char* const kTextureUseNames[] = {"Standard",           "ShadowMap",          "LightMap",
                                        "SphericalReflexionMap", "SphereReflexionMap", "BumpNormalMap"};

// The fallback index is used without a check, so it must lie inside the table. With
// kMappingTypeNames, a value of 9 and a fallback of 6, the result is "UV".
template <std::size_t N> const char* NameOf(const char* const (&names)[N], int value, int fallback)
{
    return value >= 0 && value < int(N) ? names[value] : names[fallback];
}

// The value whose name is the text (compared exactly), else 0.
template <std::size_t N> int ValueOf(const char* const (&names)[N], const char* text)
{
    // A null text fails the loop condition at once and gives 0, the same as a text found nowhere
    // in the table.
    for (std::size_t i = 0; text != nullptr && i < N; ++i)
        if (std::string(names[i]) == text) return int(i);
    // Index 0 therefore doubles as the default for a missing or unknown name: "None", "X" or
    // "Standard", depending on the table.
    return 0;
}

// The field gets exactly as many numbers as the list holds, so the caller settles the field's
// width: two for a UV pair, three for a colour, one for a single factor.
void WriteMaterialDoubles(IRyxObject& file, const char* name, std::initializer_list<double> values)
{
    file.FieldWriteBegin(name);
    for (double value : values)
        file.FieldWriteD(value);
    file.FieldWriteEnd();
}

void WriteCropping(IRyxObject& file, const YRyxTexture& texture)
{
    // The order must match ReadCropping, since the four integers carry no labels of their own.
    file.FieldWriteBegin("Cropping");
    file.FieldWriteI(texture.GetCroppingLeft());
    file.FieldWriteI(texture.GetCroppingRight());
    file.FieldWriteI(texture.GetCroppingTop());
    file.FieldWriteI(texture.GetCroppingBottom());
    file.FieldWriteEnd();
}

// A default value as the object's property keeps it, in double precision (the objects' getters
// give their curves' single precision): a member of a vector (0 to 2), or the value itself
// (member -1); the getter's value without the property.
double DefaultValue(YRyxTakeNodeContainer& object, const char* property, int member, double fallback)
{
    // An object without a handler is treated like one without the property: the caller's fallback
    // comes back.
    YRyxPropertyHandler* handler = object.GetPropertyHandler();
    YProperty* found = handler != nullptr ? handler->FindPropertyByName(property) : nullptr;
    if (found == nullptr) return fallback;
    if (member < 0) return found->AsDouble();
    // GetData gets a bare pointer without a size, so the property must hold doubles, and no more
    // than four of them. Zeroing first makes a member that is not filled read as 0.
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    found->GetData(values, 0, nullptr, nullptr);
    return values[member];
}

// After a setter, which keeps single precision, the property takes the value as the file gives it,
// as a version 6 read leaves it.
void KeepDefaultValue(YRyxTakeNodeContainer& object, const char* property, int member, double value)
{
    YRyxTakeNodeContainer::Hold hold(&object);
    // An object that is about to be destroyed is treated as having no handler, so nothing is
    // written to it.
    YRyxPropertyHandler* handler = object.IsDestroyPending() ? nullptr : object.GetPropertyHandler();
    YProperty* found = handler != nullptr ? handler->FindPropertyByName(property) : nullptr;
    if (found == nullptr) return;
    if (member < 0)
    {
        // Member -1 marks a property with one number, such as "Shininess" or "Opacity", which is
        // set directly.
        found->SetDouble(value);
        return;
    }
    // SetData stores the whole vector, so the present members are read first and only one is
    // replaced. A colour is thus built up by three calls with members 0, 1 and 2, each keeping
    // what the others stored.
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    found->GetData(values, 0, nullptr, nullptr);
    values[member] = value;
    found->SetData(values, 0, nullptr, nullptr);
}

// As the material's setters clamp.
double UnitClamped(double value)
{
    // For example, -0.2 gives 0, 0.25 stays 0.25 and 1.5 gives 1.
    return value < 0.0 ? 0.0 : (value >= 1.0 ? 1.0 : value);
}

// The file holds left, right, top, bottom; the setter takes left, top, right, bottom.
void ReadCropping(IRyxObject& file, YRyxTexture& texture)
{
    // Without the field the texture keeps the cropping it already has.
    if (!file.FieldReadBegin("Cropping")) return;
    const int left = file.FieldReadI();
    const int right = file.FieldReadI();
    const int top = file.FieldReadI();
    const int bottom = file.FieldReadI();
    file.FieldReadEnd();
    texture.SetCropping(left, top, right, bottom);
}

// Two values when the field is present.
bool ReadPair(IRyxObject& file, const char* name, YRyxVector2& value)
{
    // When the field is absent the value is left untouched. Callers rely on this by passing the
    // texture's own UV vectors, which are then filled in place or keep their defaults.
    if (!file.FieldReadBegin(name)) return false;
    const double u = file.FieldReadD();
    const double v = file.FieldReadD();
    file.FieldReadEnd();
    value.Set(u, v);
    return true;
}

// Null becomes the empty string, so the result can be handed to a setter through c_str() without a
// further test.
std::string ReadText(IRyxObject& file, const char* name)
{
    const char* text = file.FieldReadC(name, "");
    return text != nullptr ? text : "";
}

// Folds only the letters A to Z, whatever the locale; other bytes, such as those of UTF-8 text,
// pass unchanged. The writers, the reader and the material key all use it, so a shading model
// compares the same everywhere.
std::string Lower(const char* text)
{
    std::string lower = text != nullptr ? text : "";
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return lower;
}

// The same list goes out twice, first under "AnimatedProperty" and then under "Animated". With no
// animated channel neither field is written.
void WriteAnimatedNames(IRyxObject& file, const std::vector<const char*>& names)
{
    if (names.empty()) return;
    for (const char* field : {"AnimatedProperty", "Animated"})
    {
        file.FieldWriteBegin(field);
        for (const char* name : names)
            file.FieldWriteC(name);
        file.FieldWriteEnd();
    }
}

// The names of the flags set in a version 5 animated-channel note, in the order given.
std::vector<const char*> SetFlagNames(uintptr_t flags, std::initializer_list<const char*> names)
{
    std::vector<const char*> set;
    int bit = 0;
    // The place of a name in the list is its bit number, and the bit advances whether or not the
    // name is taken. Flags of 5 with Translation, Rotation, Scaling, Alpha give Translation (bit
    // 0) and Scaling (bit 2).
    for (const char* name : names)
        if ((flags >> bit++) & 1u) set.push_back(name);
    return set;
}

// The version 6 writer and reader both get their property list here, so both work from what the
// object itself lists.
void FillProperties(YRyxTakeNodeContainer& object, YArrayTemplate<YProperty*>& properties)
{
    object.FillPropertyList(&properties);
}

// Every direct-array entry of the kind (textures or materials) in the geometry's layers that was
// removed is pointed at the object it was found equal to.
template <class T, class Element>
void Remap(YRyxGeometry& geometry, Element* (YRyxLayer::*get)() const, const std::unordered_map<T*, T*>& kept,
           YRyxEntity* entity, bool (YRyxEntity::*add)(T*))
{
    for (int l = 0; l < geometry.GetLayerCount(); ++l)
    {
        // Layers without the element are normal here: a geometry may carry materials in one layer
        // and no textures in it.
        YRyxLayer* layer = geometry.GetLayer(l);
        Element* element = layer != nullptr ? (layer->*get)() : nullptr;
        if (element == nullptr) continue;
        for (int i = 0; i < element->mDirectArray.GetCount(); ++i)
        {
            // The entry is only looked up by address, so this must run while the duplicates still
            // exist and before their addresses can be reused.
            auto found = kept.find(element->mDirectArray[i]);
            if (found == kept.end()) continue;
            element->mDirectArray[i] = found->second;
            // The call is made for each entry replaced, so the same survivor can be passed several
            // times.
            if (entity != nullptr) (entity->*add)(found->second);
        }
    }
}

// Version 6 carries the mapping only as the unified "CurrentMappingType" property: the mapping
// type (and, for planar mappings, the normal) come back from it.
void SetMappingFromProperty(YRyxTexture& texture)
{
    YRyxTextureProperties* properties = texture.GetProperties();
    if (properties == nullptr) return;
    using T = YRyxTexture;
    // A plane is named by its two axes and the normal is the third: XY gives Z, YZ gives X and XZ
    // gives Y. A value with no case of its own ends up as no mapping.
    switch (properties->CurrentMappingType.Value())
    {
    case T::eUMT_UV: texture.SetMappingType(T::eUV); break;
    case T::eUMT_XY: texture.SetPlanarMappingNormal(T::ePlanarNormalZ), texture.SetMappingType(T::ePlanar); break;
    case T::eUMT_YZ: texture.SetPlanarMappingNormal(T::ePlanarNormalX), texture.SetMappingType(T::ePlanar); break;
    case T::eUMT_XZ: texture.SetPlanarMappingNormal(T::ePlanarNormalY), texture.SetMappingType(T::ePlanar); break;
    case T::eUMT_SPHERICAL: texture.SetMappingType(T::eSpherical); break;
    case T::eUMT_CYLINDRICAL: texture.SetMappingType(T::eCylindrical); break;
    case T::eUMT_ENVIRONMENT: texture.SetMappingType(T::eEnvironment); break;
    case T::eUMT_BOX: texture.SetMappingType(T::eBox); break;
    case T::eUMT_FACE: texture.SetMappingType(T::eFace); break;
    default: texture.SetMappingType(T::eNull); break;
    }
}

} // namespace

// Textures whose names differ only in a trailing number share a key if file, media and type agree:
// "wood 2" and "wood 11" both start from "wood". The key only picks candidates; operator== still
// decides. It must not be stricter than that equality, or equal textures would land in different
// buckets and both stay.
std::string YRyxTextureKey(const YRyxTexture& texture)
{
    std::string key = YRyxNameStem(texture.GetName());
    // The zero byte cannot occur inside a C string, so it keeps the parts apart: "ab" with "c" and
    // "a" with "bc" give different keys.
    for (const char* part : {texture.GetFileName(), texture.GetMediaName(), texture.GetTextureType()})
        key.append(1, '\0').append(part != nullptr ? part : "");
    return key;
}

// Unlike a texture's key this takes the whole name, trailing digits included, so "mat1" and "mat2"
// are not compared with each other. The shading model counts without regard to case.
std::string YRyxMaterialKey(const YRyxMaterial& material)
{
    std::string key = material.GetName() != nullptr ? material.GetName() : "";
    key.append(1, '\0').append(Lower(material.GetShadingModel()));
    return key;
}

std::string YRyxNameStem(const char* name)
{
    std::string stem = name != nullptr ? name : "";
    // Digits and white space are stripped in any mix from the end: "brick_12 3" becomes "brick_".
    // A name made only of digits becomes empty.
    while (!stem.empty() && std::string_view("0123456789 \t\n\v\f\r").find(stem.back()) != std::string_view::npos)
        stem.pop_back();
    return stem;
}

// ---- version 6 writer ----

void YRyxWriterRyx6::WriteYRyxMaterials(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    // Without a registry, or with the option for materials off, no record is written at all.
    if (entity == nullptr || !m_options->GetOption(YStreamOptionsRyx::eMaterials)) return;
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i))
        {
            YRyxTakeNodeContainer::Hold hold(material);
            m_file->FieldWriteBegin("Material");
            m_file->FieldWriteC(material->GetName());
            // The second value of the record's header, where a texture record carries its type,
            // stays empty for a material.
            m_file->FieldWriteC("");
            YRyxWriteBlockAndEnd(*m_file, [&] { WriteYRyxMaterial(*material); });
        }
}

// Writes only the inside of the block; WriteYRyxMaterials writes the header around it. Colours and
// factors have no fields of their own here and travel in the property list, unlike in the version
// 5 block.
void YRyxWriterRyx6::WriteYRyxMaterial(YRyxMaterial& material)
{
    YRyxWriteField(*m_file, "Version", 101);
    YRyxWriteField(*m_file, "ShadingModel", Lower(material.GetShadingModel()).c_str());
    YRyxWriteField(*m_file, "MultiLayer", material.GetMultiLayer() ? 1 : 0);
    YArrayTemplate<YProperty*> properties;
    FillProperties(material, properties);
    m_file->FieldWritePropertiesList(properties);
}

// Follows the same pattern as the materials, but WriteYRyxTexture writes its own header and takes
// the hold itself.
void YRyxWriterRyx6::WriteYRyxTextures(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr || !m_options->GetOption(YStreamOptionsRyx::eTextures)) return;
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i)) WriteYRyxTexture(*texture);
}

void YRyxWriterRyx6::WriteYRyxTexture(YRyxTexture& texture)
{
    YRyxTakeNodeContainer::Hold hold(&texture);
    IRyxObject& file = *m_file;
    file.FieldWriteBegin("Texture");
    file.FieldWriteC(texture.GetName());
    file.FieldWriteC(texture.GetTextureType());
    // The type stands in the header and again as the "Type" field inside the block.
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             YRyxWriteField(file, "Type", texture.GetTextureType());
                             YRyxWriteField(file, "Version", 202);
                             YRyxWriteField(file, "TextureName", texture.GetName());
                             // The list is filled just before it is written, so it reflects the
                             // properties the texture has at this moment.
                             YArrayTemplate<YProperty*> properties;
                             FillProperties(texture, properties);
                             file.FieldWritePropertiesList(properties);
                             YRyxWriteField(file, "Media", texture.GetMediaName());
                             YRyxWriteField(file, "FileName", texture.GetFileName());
                             // From the file being written, as its clip's: the name the texture holds
                             // is relative to the file it was read from.
                             const char* named = texture.GetFileName();
                             // With no file name there is nothing to work a relative path out
                             // from, so the stored relative name is written instead. The result is
                             // kept as a YString so that its characters stay valid for the write
                             // below.
                             const YString relative = named != nullptr && *named != '\0'
                                                          ? YString(file.GetRelativeFilePath(named))
                                                          : YString(texture.GetRelativeFileName());
                             YRyxWriteField(file, "RelativeFilename", relative.ToChars());
                             // The UV offset and scale, the alpha source and the cropping are
                             // written as fields after the property list; the version 6 branch of
                             // ReadYRyxTexture reads them back under the same names.
                             const YRyxVector2& t = texture.GetUVTranslation();
                             const YRyxVector2& s = texture.GetUVScaling();
                             WriteMaterialDoubles(file, "ModelUVTranslation", {t.mData[0], t.mData[1]});
                             WriteMaterialDoubles(file, "ModelUVScaling", {s.mData[0], s.mData[1]});
                             YRyxWriteField(file, "Texture_Alpha_Source",
                                            NameOf(kAlphaSourceNames, texture.GetAlphaSource(), 0));
                             WriteCropping(file, texture);
                         });
}

// ---- version 5 writer ----

void YRyxWriterRyx::WriteYRyxMaterial(YRyxMaterial& material)
{
    YRyxTakeNodeContainer::Hold hold(&material);
    // The material is noted as written before its block goes out. The set is keyed by address, so
    // writing it again adds nothing.
    m_writtenMaterials.insert(&material);
    IRyxObject& file = *m_file;
    file.FieldWriteBegin("Material");
    file.FieldWriteC(material.GetName());
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             YRyxWriteField(file, "Version", 100);
                             YRyxWriteField(file, "ShadingModel", Lower(material.GetShadingModel()).c_str());
                             // Each name serves twice: as the field in the file and as the
                             // property to look up. The getter's colour is only the fallback for a
                             // missing property.
                             const std::pair<const char*, YRyxColor> colours[] = {
                                 {"Ambient", material.GetAmbient()},
                                 {"Diffuse", material.GetDiffuse()},
                                 {"Specular", material.GetSpecular()},
                                 {"Emissive", material.GetEmissive()}};
                             // In double precision, as the properties keep them.
                             for (const auto& [name, colour] : colours)
                                 WriteMaterialDoubles(file, name,
                                              {DefaultValue(material, name, 0, colour.mRed),
                                               DefaultValue(material, name, 1, colour.mGreen),
                                               DefaultValue(material, name, 2, colour.mBlue)});
                             // The property holds the shininess times 128.
                             const double shininess = UnitClamped(
                                 DefaultValue(material, "Shininess", -1, material.GetDefaultShininess() * 128.0) *
                                 0.0078125);
                             // The file's scale runs from 0 to 100. A property value of 32 gives
                             // 32 / 128 = 0.25, written as 25.
                             WriteMaterialDoubles(file, "Shininess", {shininess * 100.0});
                             // The field "Alpha" carries the property "Opacity"; the reader makes
                             // the same switch back.
                             WriteMaterialDoubles(file, "Alpha", {DefaultValue(material, "Opacity", -1, material.GetDefaultOpacity())});
                             WriteMaterialDoubles(file, "Reflectivity",
                                          {DefaultValue(material, "Reflectivity", -1, material.GetDefaultReflectivity())});
                             // The note's flags go Ambient, Diffuse, Specular, Emissive, ...; the record
                             // lists Emissive first.
                             const uintptr_t note = m_materialChannels.Get(uintptr_t(&material));
                             // Bit 3 (Emissive) moves to bit 0, bits 0 to 2 move up by one, and
                             // bits 4 to 6 stay. A note of 9 (Ambient and Emissive) becomes 1 | 2
                             // = 3, which names Emissive and Ambient. The name list below must
                             // keep this order.
                             const uintptr_t flags = (note >> 3 & 1) | (note & 7) << 1 | (note & 0x70);
                             WriteAnimatedNames(file, SetFlagNames(flags, {"Emissive", "Ambient", "Diffuse", "Specular",
                                                                           "Opacity", "Reflectivity", "Shininess"}));
                         });
}

void YRyxWriterRyx::WriteYRyxTexture(YRyxTexture& texture)
{
    YRyxTakeNodeContainer::Hold hold(&texture);
    IRyxObject& file = *m_file;
    file.FieldWriteBegin("Texture");
    file.FieldWriteC(texture.GetName());
    YRyxWriteBlockAndEnd(
        file,
        [&]
        {
            YRyxWriteField(file, "Type", texture.GetTextureType());
            YRyxWriteField(file, "Version", 202);
            YRyxWriteField(file, "TextureName", texture.GetName());
            YRyxWriteField(file, "Media", texture.GetMediaName());
            // The getters supply fallbacks for all three members; the loop then replaces each one
            // with the property's double where the property exists.
            YRyxVector4 t, r, s;
            texture.GetDefaultT(t), texture.GetDefaultR(r), texture.GetDefaultS(s);
            for (int i = 0; i < 3; ++i)
            {
                t.mData[i] = DefaultValue(texture, "Translation", i, t.mData[i]);
                r.mData[i] = DefaultValue(texture, "Rotation", i, r.mData[i]);
                s.mData[i] = DefaultValue(texture, "Scaling", i, s.mData[i]);
            }
            // Only two members of translation and scaling are written, while rotation gets three.
            // On reading, the third member is filled in as 0 for translation and 1 for scaling.
            WriteMaterialDoubles(file, "Translation", {t.mData[0], t.mData[1]});
            WriteMaterialDoubles(file, "Scaling", {s.mData[0], s.mData[1]});
            const YRyxVector2& uvT = texture.GetUVTranslation();
            const YRyxVector2& uvS = texture.GetUVScaling();
            WriteMaterialDoubles(file, "ModelUVTranslation", {uvT.mData[0], uvT.mData[1]});
            WriteMaterialDoubles(file, "ModelUVScaling", {uvS.mData[0], uvS.mData[1]});
            WriteMaterialDoubles(file, "Rotation", {r.mData[0], r.mData[1], r.mData[2]});
            WriteMaterialDoubles(file, "TextureAlpha", {texture.GetDefaultAlpha()});
            YRyxWriteField(file, "Texture_Alpha_Source", NameOf(kAlphaSourceNames, texture.GetAlphaSource(), 0));
            WriteCropping(file, texture);
            // The fallback here is index 6, "UV", not index 0: a mapping type outside the table is
            // written as a UV mapping.
            YRyxWriteField(file, "Texture_Mapping_Type", NameOf(kMappingTypeNames, texture.GetMappingType(), 6));
            YRyxWriteField(file, "Texture_Planar_Mapping_Normal",
                           NameOf(kPlanarNormalNames, texture.GetPlanarMappingNormal(), 0));
            YRyxWriteField(file, "SwapUV", texture.GetSwapUV() ? 1 : 0);
            // This mode, both wraps and the blend mode are written as plain integers, so the
            // numeric values of their enums are part of the file format, just as the order of the
            // name tables is.
            YRyxWriteField(file, "MaterialMode", int(texture.GetMaterialUse()));
            YRyxWriteField(file, "TextureUse", NameOf(kTextureUseNames, texture.GetTextureUse(), 0));
            YRyxWriteField(file, "WrapU", int(texture.GetWrapModeU()));
            YRyxWriteField(file, "WrapV", int(texture.GetWrapModeV()));
            YRyxWriteField(file, "BlendMode", int(texture.GetBlendMode()));
            // The channel note is looked up by the texture's address. Its bits already follow the
            // order of these names, so no rearranging is needed as it is for materials.
            WriteAnimatedNames(file, SetFlagNames(m_textureChannels.Get(uintptr_t(&texture)),
                                                  {"Translation", "Rotation", "Scaling", "Alpha"}));
        });
}

// ---- reader ----

bool YRyxReaderRyx::ReadYRyxMaterial(YRyxMaterial& material)
{
    IRyxObject& file = *m_file;
    if (!file.IsBeforeVersion6())
    {
        file.FieldReadI("Version", 100);
        // A missing shading model counts as "phong", and the name is kept in lower case, as the
        // writers put it out.
        material.SetShadingModel(Lower(file.FieldReadC("ShadingModel", "phong")).c_str());
        material.SetMultiLayer(file.FieldReadI("MultiLayer", 0) != 0);
        YArrayTemplate<YProperty*> properties;
        FillProperties(material, properties);
        file.FieldReadPropertiesList(properties, material.GetPropertyHandler());
        // The order matters: the file's values first land in the properties, and the default take
        // is then brought up to date from them. Doing this before the read would carry over the
        // old values.
        material.UpdateDefaultTakeFromProperties();
        PublishYRyxProperties(material);
        // Remembered for RemoveDuplicateMaterials, because the scene's registry may not list the
        // material yet. The version 5 path below does not add to this list.
        m_readMaterials.push_back(&material);
        return true;
    }
    YRyxReadBlock block(file);
    // A record without a block is not an error: the material keeps its defaults and the read goes
    // on.
    if (!block.Entered()) return true;
    material.SetShadingModel(Lower(file.FieldReadC("ShadingModel", "phong")).c_str());
    // Material colours may lie above 1: they are kept as the file gives them.
    for (const char* name : {"Ambient", "Diffuse", "Specular", "Emissive"})
    {
        if (!file.FieldReadBegin(name)) continue;
        const double red = file.FieldReadD();
        const double green = file.FieldReadD();
        const double blue = file.FieldReadD();
        file.FieldReadEnd();
        // The setter must come first. It keeps single precision, so run last it would replace the
        // exact doubles that KeepDefaultValue stores: 0.1 would turn into about 0.1000000015.
        material.SetDefaultColorValues(name, red, green, blue);
        const double values[3] = {red, green, blue};
        for (int i = 0; i < 3; ++i)
            KeepDefaultValue(material, name, i, values[i]);
    }
    if (file.FieldReadBegin("Shininess"))
    {
        const double value = file.FieldReadD();
        file.FieldReadEnd();
        // A negative section index stands for no current section; section 0 is then asked for the
        // version.
        const int section = file.ProjectGetCurrentSection();
        const int version = file.ProjectGetSectionVersion(section >= 0 ? section : 0);
        // The scale depends on the section's version: above 2999 the value is a percentage,
        // otherwise it runs to 128. So 25 in a section of version 3000 and 32 in an older one both
        // give 0.25, and the property gets 0.25 * 128 = 32.
        const double shininess = value * (version > 2999 ? 0.01 : 0.0078125);
        material.SetDefaultShininess(shininess);
        // The property is written directly, past the setter's clamp, so the value is clamped here
        // before it is scaled.
        KeepDefaultValue(material, "Shininess", -1, UnitClamped(shininess) * 128.0);
    }
    if (file.FieldReadBegin("Reflectivity"))
    {
        const double reflectivity = file.FieldReadD();
        file.FieldReadEnd();
        material.SetDefaultReflectivity(reflectivity);
        // Reflectivity and opacity are held to 0 to 1, unlike the colours above, which may exceed
        // 1.
        KeepDefaultValue(material, "Reflectivity", -1, UnitClamped(reflectivity));
    }
    if (file.FieldReadBegin("Alpha"))
    {
        const double opacity = file.FieldReadD();
        file.FieldReadEnd();
        material.SetDefaultOpacity(opacity);
        KeepDefaultValue(material, "Opacity", -1, UnitClamped(opacity));
    }
    return true;
}

bool YRyxReaderRyx::ReadYRyxTexture(YRyxTexture& texture)
{
    IRyxObject& file = *m_file;
    if (!file.IsBeforeVersion6())
    {
        // A text field that is absent comes back as an empty string, and the setter stores that.
        texture.SetName(ReadText(file, "TextureName").c_str());
        texture.SetFileName(ReadText(file, "FileName").c_str());
        texture.SetRelativeFileName(ReadText(file, "RelativeFilename").c_str());
        texture.SetMediaName(ReadText(file, "Media").c_str());
        YArrayTemplate<YProperty*> properties;
        FillProperties(texture, properties);
        file.FieldReadPropertiesList(properties, texture.GetPropertyHandler());
        texture.UpdateDefaultTakeFromProperties();
        PublishYRyxProperties(texture);
        // Must follow the property read, since the mapping is worked out from the
        // CurrentMappingType value that the read has just filled.
        SetMappingFromProperty(texture);
        ReadPair(file, "ModelUVTranslation", texture.GetUVTranslation());
        ReadPair(file, "ModelUVScaling", texture.GetUVScaling());
        // A missing or unknown name gives index 0, "None".
        texture.SetAlphaSource(
            YRyxTexture::EAlphaSource(ValueOf(kAlphaSourceNames, file.FieldReadC("Texture_Alpha_Source", ""))));
        ReadCropping(file, texture);
        // Kept for RemoveDuplicateTextures, which also considers textures that the registry does
        // not list yet.
        m_readTextures.push_back(&texture);
        return true;
    }
    YRyxReadBlock block(file);
    if (!block.Entered()) return true;
    // The version 5 block carries the media name but no file name, so this branch leaves the file
    // name as it is.
    texture.SetMediaName(ReadText(file, "Media").c_str());
    YRyxVector2 pair;
    // The file holds only two numbers, so the third is set to the neutral value: 0 for translation
    // here and 1 for scaling below.
    if (ReadPair(file, "Translation", pair)) texture.SetDefaultT(YRyxVector4(pair.mData[0], pair.mData[1], 0.0));
    double rotation[3] = {0, 0, 0};
    // The rotation is set only when the read succeeds; otherwise the texture's own rotation stays.
    if (file.FieldReadDn("Rotation", rotation, nullptr, 3))
        texture.SetDefaultR(YRyxVector4(rotation[0], rotation[1], rotation[2]));
    if (ReadPair(file, "Scaling", pair)) texture.SetDefaultS(YRyxVector4(pair.mData[0], pair.mData[1], 1.0));
    if (file.FieldReadBegin("TextureAlpha"))
    {
        const double alpha = file.FieldReadD();
        file.FieldReadEnd();
        // Values outside 0 to 1 are pulled to the nearer end: 1.5 is set as 1.
        texture.SetDefaultAlpha(alpha < 0.0 ? 0.0 : alpha > 1.0 ? 1.0 : alpha);
    }
    ReadPair(file, "ModelUVTranslation", texture.GetUVTranslation());
    ReadPair(file, "ModelUVScaling", texture.GetUVScaling());
    texture.SetAlphaSource(
        YRyxTexture::EAlphaSource(ValueOf(kAlphaSourceNames, file.FieldReadC("Texture_Alpha_Source", ""))));
    ReadCropping(file, texture);
    // A missing name gives 0, "None", so the reader's default differs from the "UV" that the
    // writer falls back on.
    texture.SetMappingType(
        YRyxTexture::EMappingType(ValueOf(kMappingTypeNames, file.FieldReadC("Texture_Mapping_Type", ""))));
    texture.SetPlanarMappingNormal(YRyxTexture::EPlanarMappingNormal(
        ValueOf(kPlanarNormalNames, file.FieldReadC("Texture_Planar_Mapping_Normal", ""))));
    texture.SetSwapUV(file.FieldReadI("SwapUV", 0) != 0);
    texture.SetMaterialUse(YRyxTexture::EMaterialUse(file.FieldReadI("MaterialMode", 0)));
    const int wrapU = file.FieldReadI("WrapU", 0);
    const int wrapV = file.FieldReadI("WrapV", 0);
    // Both wraps are read before the call because the setter takes them as a pair.
    texture.SetWrapMode(YRyxTexture::EWrapMode(wrapU), YRyxTexture::EWrapMode(wrapV));
    texture.SetBlendMode(YRyxTexture::EBlendMode(file.FieldReadI("BlendMode", 0)));
    texture.SetTextureUse(YRyxTexture::ETextureUse(ValueOf(kTextureUseNames, file.FieldReadC("TextureUse", ""))));
    return true;
}

// The geometries of the scene's tree and of the models read, each once.
std::vector<YRyxGeometry*> YRyxReaderRyx::Geometries(YRyxScene& scene)
{
    std::vector<YRyxGeometry*> geometries;
    std::unordered_set<YRyxGeometry*> seen;
    auto add = [&](YRyxNode* node)
    {
        YRyxGeometry* geometry = node != nullptr ? node->GetGeometry() : nullptr;
        // Nodes can share one geometry, so the set lets it through only the first time. The vector
        // keeps the order in which geometries were met.
        if (geometry != nullptr && seen.insert(geometry).second) geometries.push_back(geometry);
    };
    // Depth first without recursion: a deep hierarchy must not exhaust the stack.
    std::vector<YRyxNode*> pending;
    if (YRyxNode* root = scene.GetRootNode()) pending.push_back(root);
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        add(node);
        // Children are pushed last to first, so the first child is popped next and the nodes come
        // out in the usual order of parent, first child, second child.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    // Models that were read may not hang in the tree yet; those that do are filtered out again by
    // the set. The entries are stored as bare values and taken as node pointers, so m_models must
    // hold nothing else.
    for (int i = 0; i < m_models.GetCount(); ++i)
        add(reinterpret_cast<YRyxNode*>(m_models.GetFromIndex(i)));
    return geometries;
}

// The removal keeps the pairwise rule (each surviving object, in list order, absorbs every later
// object equal to it) but compares only within a bucket of what equality compares.
template <class T, class Key, class Destroy>
std::unordered_map<T*, T*> YRyxReaderRyx::RemoveDuplicates(YRyxScene& scene, std::vector<T*>& list, Key key, Destroy& destroy)
{
    // Positions are added in list order, so each bucket is ascending and the first of several
    // equal objects becomes the survivor.
    std::unordered_map<std::string, std::vector<std::size_t>> buckets;
    for (std::size_t i = 0; i < list.size(); ++i)
        buckets[key(*list[i])].push_back(i);
    std::vector<bool> removed(list.size(), false);
    std::unordered_map<T*, T*> kept;
    // The buckets come in no fixed order, but this has no effect on the result: no object is in
    // two buckets, and the final list is rebuilt in its original order.
    for (auto& [k, positions] : buckets)
        for (std::size_t a = 0; a < positions.size(); ++a)
        {
            // Take positions 0 to 3 in one bucket, where 0 equals 2 and 1 equals 3. Position 0
            // absorbs 2, position 1 absorbs 3, and positions 2 and 3 are skipped here.
            if (removed[positions[a]]) continue;
            T* survivor = list[positions[a]];
            for (std::size_t b = a + 1; b < positions.size(); ++b)
                if (!removed[positions[b]] && *list[positions[b]] == *survivor)
                {
                    removed[positions[b]] = true;
                    // A survivor is not itself removed later, because only positions after the
                    // current one are marked. The map therefore leads to the final object in one
                    // step, with no chain to follow.
                    kept.emplace(list[positions[b]], survivor);
                }
        }
    // Without duplicates the list is already right, and the walk over the whole scene is saved.
    if (kept.empty()) return kept;
    // Layer entries move to the survivors before the duplicates go (destroying one clears it from
    // the layers).
    for (YRyxGeometry* geometry : Geometries(scene))
        destroy.remap(*geometry, kept);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (!removed[i]) continue;
        T* duplicate = list[i];
        T* survivor = kept[duplicate];
        // A connection naming the duplicate reaches the survivor.
        if (YRyxPropertyHandler* handler = duplicate->GetPropertyHandler())
        {
            // The duplicate's handler and name are both needed here, so this has to happen before
            // it is destroyed. The old handler is withdrawn first, then the duplicate's name is
            // registered for the survivor's handler.
            m_file->ObjectUnregister(handler);
            m_file->ObjectRegister(duplicate->GetName(), survivor->GetPropertyHandler());
        }
        destroy.destroy(duplicate);
    }
    // The list is rebuilt without the destroyed pointers, in its old order. The callers pass it on
    // to ListInReadOrder straight afterwards.
    std::vector<T*> rest;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!removed[i]) rest.push_back(list[i]);
    list.swap(rest);
    // The keys of the returned map are addresses of destroyed objects: they may be compared but
    // not followed.
    return kept;
}

namespace
{

// The list to merge: the scene registry's objects, then (version 6, before "Connections") those
// read that no registry lists yet; each once.
template <class T, class Count, class Get>
std::vector<T*> MergeList(YRyxEntity* entity, Count count, Get get, const std::vector<T*>& read)
{
    // Registry objects come first, so when one of them equals an object that was just read, the
    // registry's object survives.
    std::vector<T*> list;
    std::unordered_set<T*> seen;
    // Without an entity the list is made only of the objects read.
    const int n = entity != nullptr ? count(*entity) : 0;
    for (int i = 0; i < n; ++i)
        if (T* object = get(*entity, i); object != nullptr && seen.insert(object).second) list.push_back(object);
    for (T* object : read)
        if (object != nullptr && seen.insert(object).second) list.push_back(object);
    return list;
}

// Lists the survivors of the merge that the registry lacks, in the order they were read. Left to
// the connections, they would be listed in the order the first node names them, and the next
// write would order the objects (and version 5 clip names) differently from the file read.
template <class T>
void ListInReadOrder(YRyxEntity* entity, const std::vector<T*>& survivors, bool (YRyxEntity::*add)(T*))
{
    if (entity == nullptr) return;
    // Collects what the registry holds now, after the merge, so survivors that Remap has already
    // added are not added again.
    std::unordered_set<const T*> listed;
    // The registry has separate accessors for each kind, so the choice is made at compile time.
    // Any type other than YRyxTexture is taken to be a material.
    if constexpr (std::is_same_v<T, YRyxTexture>)
        for (int i = 0; i < entity->GetTextureCount(); ++i)
            listed.insert(entity->GetTexture(i));
    else
        for (int i = 0; i < entity->GetMaterialCount(); ++i)
            listed.insert(entity->GetMaterial(i));
    // Inserting into the set as it goes also stops a survivor from being added twice.
    for (T* object : survivors)
        if (listed.insert(object).second) (entity->*add)(object);
}

} // namespace

// Runs in three steps that depend on their order: gather the candidates, merge them, then list the
// survivors. The middle step shortens the list in place, so the last one sees only live textures.
void YRyxReaderRyx::RemoveDuplicateTextures(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    std::vector<YRyxTexture*> list = MergeList<YRyxTexture>(
        entity, [](YRyxEntity& e) { return e.GetTextureCount(); }, [](YRyxEntity& e, int i) { return e.GetTexture(i); },
        m_readTextures);
    // Cleared before the merge, since the merge may destroy textures that it points at. A later
    // call then starts with an empty list.
    m_readTextures.clear();
    // Bundles the two type-dependent steps that RemoveDuplicates calls by name, remap and destroy.
    // Both names must stay the same in this struct and in the one for materials.
    struct
    {
        YRyxSdkManager& manager;
        YRyxEntity* entity;
        void remap(YRyxGeometry& geometry, const std::unordered_map<YRyxTexture*, YRyxTexture*>& kept)
        {
            Remap<YRyxTexture>(geometry, &YRyxLayer::GetTextures, kept, entity, &YRyxEntity::AddTexture);
        }
        // Destruction goes through the manager rather than a plain delete.
        void destroy(YRyxTexture* texture) { manager.DestroyYRyxTexture(texture); }
    } steps{m_manager, entity};
    RemoveDuplicates<YRyxTexture>(scene, list, [](const YRyxTexture& t) { return YRyxTextureKey(t); }, steps);
    ListInReadOrder(entity, list, &YRyxEntity::AddTexture);
}

// The counterpart for materials, with the same steps in the same order; a change to one function
// usually belongs in the other too.
void YRyxReaderRyx::RemoveDuplicateMaterials(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    std::vector<YRyxMaterial*> list = MergeList<YRyxMaterial>(
        entity, [](YRyxEntity& e) { return e.GetMaterialCount(); },
        [](YRyxEntity& e, int i) { return e.GetMaterial(i); }, m_readMaterials);
    // As with the textures, the pointers must go before the merge can destroy what they point at.
    m_readMaterials.clear();
    struct
    {
        YRyxSdkManager& manager;
        YRyxEntity* entity;
        void remap(YRyxGeometry& geometry, const std::unordered_map<YRyxMaterial*, YRyxMaterial*>& kept)
        {
            Remap<YRyxMaterial>(geometry, &YRyxLayer::GetMaterials, kept, entity, &YRyxEntity::AddMaterial);
        }
        void destroy(YRyxMaterial* material) { manager.DestroyYRyxMaterial(material); }
    } steps{m_manager, entity};
    // Only materials with the same full name and the same shading model are compared, so two
    // identical materials under different names both stay.
    RemoveDuplicates<YRyxMaterial>(scene, list, [](const YRyxMaterial& m) { return YRyxMaterialKey(m); }, steps);
    ListInReadOrder(entity, list, &YRyxEntity::AddMaterial);
}

} // namespace ryxsdk_600

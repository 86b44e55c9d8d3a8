// Materials, textures and vertex colours of the export: shaders found through shading groups, the
// SDK material made from a shader, file and layered textures with their placement, the layer-mapping
// record that gathers a shader's layers and texture keys, and its copy into a geometry's layers.
#include "plugin/ryxsornexport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfnset.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hglobal.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hselection.h"

using namespace ryxsdk_600;

namespace
{
// Degrees in one radian, 180 / pi. SetTexture multiplies the placement's angles by it, so pi / 2
// becomes 90, before they are added up and written as the texture's rotation.
constexpr double kTextureRadToDeg = 57.29577951308232;
// The material of geometry without a shader, in the file.
const char* const kDefaultMaterialName = "Default_Material";
// Spacing of the record's texture keys: AddData stores index + layer * 1024 and FillLayerData gets
// the index back with a mask of 1023. The mask works only for a power of two, and a texture index
// must stay below this value or its key runs into the next layer's range.
constexpr int kKeysPerLayer = 1024;

// Allocates an element that the callers hand straight to a layer's SetTextures. The mapping
// arrives as a plain int from the layer-mapping record and is cast without a check, so it has to
// be a value of EMappingMode.
YRyxLayerElementTexture* NewTextureElement(int mapping)
{
    auto* element = new YRyxLayerElementTexture;
    element->mMappingMode = YRyxLayerElement::EMappingMode(mapping);
    element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    element->mBlendMode = YRyxLayerElementTexture::eTranslucent;
    element->mAlpha = 1.0;
    return element;
}

// The mapping a new texture element of a record gets: its alternative one once a texture covers
// only part of the polygons.
int NewTextureMapping(const RyxSornExport::YLayerMapping& record)
{
    // Judged by the record's first key alone. The emptiness tests come first because entry 0 of
    // both arrays is read here. With a polygon count of 0, as SetNodeGeometryMaterial sets it,
    // this is not partial and the default mapping is used.
    const bool partial = record.mHoldsData && !record.mTextureObjects.empty() && !record.mTextureObjects[0].isNull() &&
                         !record.mUseCounts.empty() && record.mUseCounts[0] < record.mPolygonCount;
    return partial ? record.mAlternativeTextureMapping : record.mDefaultTextureMapping;
}

// A number as the messages write it, whatever the process locale.
std::string NumberText(double value)
{
    // The shortest text that reads back as the same double fits well within 64 characters.
    // to_chars writes no terminating zero, so the string is built from the two pointers.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return written.ec == std::errc() ? std::string(text, written.ptr) : std::string("?");
}

// The layered textures being read, so that one feeding itself (through others) is read once.
thread_local std::vector<HObject> gLayeredOpen;

// Gives the plugs that feed this one, not those it feeds: the two flags ask for connections in
// which the plug is the destination. An unconnected plug gives an empty array.
HPlugArray Sources(const HPlug& plug)
{
    HPlugArray sources;
    plug.connectedTo(sources, true, false);
    return sources;
}
} // namespace

// Gives the layer at an index, first creating every layer missing below it: index 2 on a geometry
// without layers creates three. Returns null for a null geometry, a negative index or a failed
// creation; layers already made by then stay on the geometry.
YRyxLayer* RyxSornExport::MakeLayer(YRyxGeometry* geometry, int index)
{
    if (!geometry || index < 0) return nullptr;
    while (geometry->GetLayerCount() <= index)
        if (geometry->CreateLayer() < 0) return nullptr;
    return geometry->GetLayer(index);
}

// Notes that a shader uses a texture on a layer. mKeys, mUseCounts and mTextureObjects run in
// parallel and must grow together. mLayers is separate and holds a layer once, in order of first
// use; FillLayerData pairs its entry i with key i.
void RyxSornExport::YLayerMapping::AddData(int layer, int textureIndex, const HObject& texture)
{
    mHoldsData = 1;
    if (std::find(mLayers.begin(), mLayers.end(), layer) == mLayers.end()) mLayers.push_back(layer);
    // Index 5 on layer 2 becomes 5 + 2 * 1024 = 2053. A negative index, meaning no texture, is
    // stored unchanged, so it carries no layer and remains recognisable by its sign.
    const int key = textureIndex >= 0 ? textureIndex + layer * kKeysPerLayer : textureIndex;
    const auto at = std::find(mKeys.begin(), mKeys.end(), key);
    if (at == mKeys.end())
    {
        mKeys.push_back(key);
        // The count starts at 0 and grows when the key is added again, so it tells the repeats
        // after the first use: three calls with one key leave 2.
        mUseCounts.push_back(0);
        mTextureObjects.push_back(texture);
    }
    else
        ++mUseCounts[size_t(at - mKeys.begin())];
}

// Takes the first set associated with the path whose restriction is renderable-only, which tells a
// shading group from an ordinary object set. Sets that the function set cannot attach to are
// passed over. A null object means that no shading group was found.
HObject RyxSornExport::FindShadingGroup(const HDagPath& path)
{
    HSelectionList list;
    list.add(path);
    HObjectArray sets;
    HGlobal::getAssociatedSets(list, sets);
    for (const HObject& set : sets)
    {
        HStatus status;
        const HFnSet fn(set, &status);
        if (status && fn.restriction() == HFnSet::kRenderableOnly) return set;
    }
    return HObject();
}

HObject RyxSornExport::FindShader(const HObject& shadingGroup)
{
    HStatus status;
    const HFnDependencyNode group(shadingGroup, &status);
    if (!status) return HObject();
    const HPlug plug = group.findPlug("surfaceShader", &status);
    if (!status || plug.isNull()) return HObject();
    const HPlugArray sources = Sources(plug);
    // Anything but exactly one source counts as no shader. The link is noted as read only after
    // this test, so a group that yields no shader leaves no note.
    if (sources.length() != 1) return HObject();
    NoteLinkRead(plug);
    return sources[0].node();
}

// Returns the material's index in layer 0 of the geometry, or -1 on failure. It looks in three
// places in turn: the geometry's own materials, the manager's materials, then a new one filled
// from the shader. The first two match by name alone and leave the material's values as they are,
// so the names passed in must tell shaders apart.
int RyxSornExport::DefineMaterial(const char* name, const HObject& shader, YRyxGeometry* geometry,
                                  LayerMaterialNames* names)
{
    if (!geometry) return -1;
    // Shaders registered by CreateDefaultShader as equal to an existing default one take the
    // shared name here, whatever the host called them, and so meet the same material. A null name
    // is treated as empty.
    const char* plain = m_defaultShaders.count(shader.serial()) ? kDefaultMaterialName : name ? name : "";
    // what GMI gives, through the names of layer 0's materials when they are kept
    const auto layerIndex = [&]
    {
        YRyxLayer* layer = names ? geometry->GetLayer(0) : nullptr;
        const YRyxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
        const int count = materials ? materials->mDirectArray.GetCount() : 0;
        // More names indexed than there are materials means the map no longer describes this
        // layer, so the SDK's own search is used instead.
        if (!materials || names->indexed > count) return geometry->GMI(plain, 0);
        // Indexes only the materials added since the last call, so a geometry with many shaders is
        // not searched from the start each time. emplace leaves an existing entry alone, so of two
        // materials with one name the lower index wins.
        for (; names->indexed < count; ++names->indexed)
            if (const YRyxMaterial* material = materials->mDirectArray[names->indexed])
                names->first.emplace(material->GetName(), names->indexed);
        // The map's keys come from GetName, which carries the "Material::" prefix, so the plain
        // name needs the same prefix before it is looked up.
        const YString full = YRyxSdkManager::PrefixName("Material::", plain);
        const auto found = names->first.find(full.ToChars());
        if (found == names->first.end()) return -1;
        const YRyxMaterial* material = materials->mDirectArray[found->second];
        // The name is compared again because a material may have been renamed or replaced after it
        // was indexed. When it no longer matches, the SDK search decides.
        return material && std::strcmp(full.ToChars(), material->GetName()) == 0 ? found->second
                                                                                  : geometry->GMI(plain, 0);
    };
    int index = layerIndex();
    if (index < 0)
        if (YRyxMaterial* existing = m_manager.FindYRyxMaterial(plain, 0)) index = geometry->AM(existing, 0);
    if (index >= 0) return index;

    YRyxMaterial* material = m_manager.CreateYRyxMaterial(plain);
    if (!material) return -1;
    // The three kinds are tested separately because they overlap: the specular colour is read
    // through the reflect function set for a phong too, and the diffuse, ambient and transparency
    // values through the lambert one.
    HStatus phongStatus, reflectStatus, lambertStatus;
    const HFnPhongShader phong(shader, &phongStatus);
    const HFnReflectShader reflect(shader, &reflectStatus);
    const HFnLambertShader lambert(shader, &lambertStatus);
    if (phongStatus)
    {
        const double power = phong.cosPower();
        // A cosine power of 32 is written as 32 / 128 = 0.25. A power of 200 is clamped to 128 and
        // written as 1.0, and the message below reports the loss.
        material->SetShininess(std::clamp(power, 0.0, 128.0) / 128.0);
        // the file's shininess reaches a cosine power of 128
        if (power > 128.0 || power < 0.0)
            NotCarried("Shader \"" + std::string(plain) + "\": its cosine power " + NumberText(power) +
                       " comes back " + (power > 128.0 ? "128." : "0."));
    }
    else if (reflectStatus)
        NotCarried("Shader \"" + std::string(plain) + "\": its kind (" + HFnDependencyNode(shader).typeName().asChar() +
                   "); the file holds phong shading, so it comes back a phong with its colours.");
    // a shader without a specular part has none, not the material's default
    const HColor c = reflectStatus ? reflect.specularColor() : HColor(0.0f, 0.0f, 0.0f);
    // shader colours may lie above 1: they go to the file as they are
    material->SetDefaultColorValues("Specular", c.r, c.g, c.b);
    if (lambertStatus)
    {
        const HColor c = lambert.color();
        material->SetDefaultColorValues("Diffuse", c.r, c.g, c.b);
        const HColor t = lambert.transparency();
        // Opacity is one number, so it takes the mean of the three channels: a transparency of
        // (0.2, 0.4, 0.6) gives 1 - 0.4 = 0.6. When the channels differ, the mean cannot restore
        // them, so the next step hands over the separate values as well.
        material->SetOpacity(1.0 - (double(t.r) + double(t.g) + double(t.b)) / 3.0);
        if (t.r != t.g || t.g != t.b) RyxSornSetMaterialTransparency(m_manager, *material, t.r, t.g, t.b);
        const HColor a = lambert.ambientColor();
        material->SetDefaultColorValues("Ambient", a.r, a.g, a.b);
    }
    // A shader of none of the three kinds has no colours that can be read here, so it gets a
    // middle grey. Its specular colour was already set to black above.
    if (!phongStatus && !reflectStatus && !lambertStatus)
    {
        material->SetAmbient(YRyxColor(0.5, 0.5, 0.5, 1.0));
        material->SetDiffuse(YRyxColor(0.5, 0.5, 0.5, 1.0));
    }
    ExportMaterialCurves(material, shader);
    return geometry->AM(material, 0);
}

// Fills the record from whatever feeds the shader's "color". The geometry comes from the node, and
// a null node or one without geometry gets no texture. The caller passes the result to
// FillLayerData, where false leaves the texture elements untouched.
bool RyxSornExport::DefineTextures(const HObject& shader, RyxSornNode* node, YLayerMapping& record)
{
    record.mShader = shader;
    HStatus status;
    const HFnDependencyNode fn(shader, &status);
    const HPlug color = status ? fn.findPlug("color", &status) : HPlug();
    const HPlugArray sources = status && !color.isNull() ? Sources(color) : HPlugArray();
    if (sources.length() == 0)
    {
        // The entry for layer 0 is needed even without a texture: FillLayerData does nothing for a
        // record that holds no data and writes the material index while visiting layer 0. Without
        // this call an untextured shader's material would not be assigned.
        record.AddData(0, -1, HObject());
        return false;
    }
    YRyxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    bool result = false;
    for (unsigned i = 0; i < sources.length(); ++i)
    {
        const HObject texture = sources[i].node();
        if (texture.hasFn(HFn::kLayeredTexture) || texture.hasFn(HFn::kFileTexture)) NoteLinkRead(color);
        if (texture.hasFn(HFn::kLayeredTexture))
            result = SetLayeredTexture(node, texture, record);
        else if (texture.hasFn(HFn::kFileTexture) && geometry)
        {
            YRyxLayer* layer = MakeLayer(geometry, 0);
            // The element must be in place before SetTexture, which copies the blend mode from it
            // into the texture. An element left by an earlier shader is kept, with its mapping.
            if (layer && !layer->GetTextures()) layer->SetTextures(NewTextureElement(NewTextureMapping(record)));
            result = SetTexture(node, texture, record, int(i), 0, 1.0f, 0);
            node->SetShadingMode(YRyxNode::eShadingTextured);
        }
        else
            record.AddData(0, -1, HObject());
    }
    return result;
}

// Turns one host file texture into an SDK texture on the given layer and enters it in the record.
// connection chooses the placement among the sources of the texture's "uv". Returns false, with
// nothing recorded, when there is no geometry, the layer is negative, the file name cannot be read
// or the texture cannot be made.
bool RyxSornExport::SetTexture(RyxSornNode* node, const HObject& texture, YLayerMapping& record, int connection,
                               int layerIndex, float alpha, int alphaSource)
{
    YRyxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    if (!geometry || layerIndex < 0) return false;
    HStatus status;
    const HFnDependencyNode fn(texture, &status);
    HString fileName;
    const HPlug filePlug = status ? fn.findPlug("fileTextureName", &status) : HPlug();
    if (status) status = filePlug.getValue(fileName);
    if (!status)
    {
        status.perror("Cannot find the texture file name.");
        return false;
    }

    // the node's whole name, however long
    const std::string name = fn.name().asChar();
    TextureUse use;
    use.alphaSource = alphaSource;
    use.alpha = alpha;
    // the host reads a relative name from the working directory: the file gets that path, from
    // which the writer makes the name relative to the file's own folder
    const std::string hostFileName = fileName.asChar();
    // (a backslash is a character of the name, as the host reads it)
    use.fileName = hostFileName.empty() ? "" : YPosixFullPathFromHere(hostFileName.c_str()).ToChars();
    // The blend mode belongs to the layer's element, so the caller has to set it before calling. A
    // value outside 0 to 3 is ignored, and so is a layer without a texture element.
    if (YRyxLayer* layer = geometry->GetLayer(layerIndex))
        if (const YRyxLayerElementTexture* element = layer->GetTextures())
            if (element->mBlendMode >= 0 && element->mBlendMode <= 3) use.blendMode = element->mBlendMode;

    // placement; values not read keep offset 0, rotation 0 and repeat 1
    NoteExportedNode(texture);
    const HPlugArray placements = status ? Sources(fn.findPlug("uv")) : HPlugArray();
    double offsetU = 0.0, offsetV = 0.0, frameU = 0.0, frameV = 0.0, rotateFrame = 0.0, rotateUV = 0.0;
    double repeatU = 1.0, repeatV = 1.0;
    // Placement values are read only when a source exists at this position. With sources present
    // but none at this position, neither branch runs and the neutral values above stand.
    if (connection >= 0 && unsigned(connection) < placements.length())
    {
        const HFnDependencyNode placement(placements[unsigned(connection)].node());
        NoteExportedNode(placements[unsigned(connection)].node());
        NoteLinkRead(fn.findPlug("uv"));
        const struct
        {
            const char* plug;
            double* value;
        } reads[] = {{"offsetU", &offsetU},     {"offsetV", &offsetV},   {"translateFrameU", &frameU},
                     {"translateFrameV", &frameV}, {"rotateFrame", &rotateFrame}, {"rotateUV", &rotateUV},
                     {"repeatU", &repeatU},     {"repeatV", &repeatV}};
        // Each value is read with a status of its own, so one missing attribute leaves its own
        // default in place and does not stop the others from being read.
        for (const auto& read : reads)
        {
            HStatus readStatus;
            const HPlug plug = placement.findPlug(read.plug, &readStatus);
            double value = 0.0;
            if (readStatus) readStatus = plug.getValue(value);
            DebugCheckStatus(readStatus);
            if (readStatus) *read.value = value;
        }
        // Both angles must be converted before they are summed into theta, since theta goes to the
        // file in degrees.
        rotateFrame *= kTextureRadToDeg;
        rotateUV *= kTextureRadToDeg;
        // the file keeps what the placement does, not how it was set
        if (frameU != 0.0 || frameV != 0.0 || rotateUV != 0.0)
            NotCarried("Placement of texture \"" + name + "\": its frame translation and UV rotation come back "
                       "added into its offset and frame rotation.");
    }
    else if (placements.length() == 0)
    {
        // a "uv" set by hand or fed by something other than a placement: the file keeps a placement
        const HPlug uv = fn.findPlug("uv");
        bool given = false;
        for (unsigned c = 0; c < uv.numChildren(); ++c)
        {
            const HPlug part = uv.child(c);
            double value = 0.0;
            HPlugArray sources;
            // A "uv" counts as set when a part is non-zero or has a source: (0, 0.25) is enough,
            // an unconnected (0, 0) is not. Once one part qualifies the other tests are skipped,
            // but each part's link is still noted.
            given = given || (part.getValue(value) && value != 0.0) || part.connectedTo(sources, true, false);
            NoteLinkRead(part);
        }
        if (given)
            NotCarried("Texture \"" + name + "\": its \"uv\" is set without a placement; the file keeps a "
                       "placement only, so it comes back placed as a new placement places it.");
    }
    // The file has one rotation, so the two angles are added: a frame rotation of 30 degrees and a
    // UV rotation of 15 give 45. The pivot call then fills tx and ty, the shift that goes with
    // that total, and both branches below subtract it.
    const double theta = rotateFrame + rotateUV;
    double tx = 0.0, ty = 0.0;
    RyxSornTexturePivot(theta, tx, ty);
    if (const YRyxNurb* surface = node->GetNurb())
    {
        // the import moves a closed direction's offset by two of its spans; taken back here
        const double closedV =
            surface->GetVType() == YRyxNurb::eClosed && surface->GetVCount() > 0 ? 2.0 / surface->GetVCount() : 0.0;
        const double closedU =
            surface->GetUType() == YRyxNurb::eClosed && surface->GetUCount() > 0 ? 2.0 / surface->GetUCount() : 0.0;
        // On a surface the two repeats change places, the offset and frame terms take the opposite
        // signs and the rotation is negated, to go with swapUV. Take repeats 2 (U) and 3 (V),
        // offsetU 0.1, no frame or pivot shift, and a closed V direction with a count of 8: the
        // scale is (3, 2) and the first translation is -0.1 + 2 / 8 = 0.15.
        use.scale[0] = repeatV;
        use.scale[1] = repeatU;
        use.translation[0] = frameU - ty - offsetU + closedV;
        use.translation[1] = frameV - tx - offsetV + closedU;
        use.rotation = -theta;
        use.swapUV = true;
    }
    else
    {
        // On other geometry the axes stay in order. An offsetU of 0.25 with a frame shift of 0.1
        // and no pivot shift gives a translation of 0.15.
        use.scale[0] = repeatU;
        use.scale[1] = repeatV;
        use.translation[0] = offsetU - frameU - tx;
        use.translation[1] = offsetV - frameV - ty;
        use.rotation = theta;
    }
    YRyxTexture* made = TextureOfUse(texture, name, use);
    if (!made) return false;
    // its place among the layer's textures, once however many polygons or shaders use it
    int index = -1;
    for (int i = 0; i < geometry->GTC(unsigned(layerIndex)) && index < 0; ++i)
        if (geometry->GT(i, unsigned(layerIndex)) == made) index = i;
    // AT appends to the layer and would add the same texture again, so it is reached only when the
    // search above found nothing.
    if (index < 0) index = geometry->AT(made, unsigned(layerIndex));
    record.AddData(layerIndex, index, texture);
    return true;
}

bool RyxSornExport::TextureUse::operator==(const TextureUse& other) const
{
    // NaN is not equal to itself, so with a plain == a use holding one would match nothing, not
    // even its own earlier entry, and every polygon using it would create another texture.
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return fileName == other.fileName && alphaSource == other.alphaSource && same(alpha, other.alpha) &&
           blendMode == other.blendMode && same(scale[0], other.scale[0]) && same(scale[1], other.scale[1]) &&
           same(translation[0], other.translation[0]) && same(translation[1], other.translation[1]) &&
           same(rotation, other.rotation) && swapUV == other.swapUV;
}

// Finds or makes the SDK texture for one host texture and one set of file values. Entries are kept
// by the host node's serial, so a second use with equal values returns the object made by the
// first, while a use that differs in any field gets its own.
YRyxTexture* RyxSornExport::TextureOfUse(const HObject& texture, const std::string& name, const TextureUse& use)
{
    // one texture object per host texture, whichever geometries share it, as long as what the file
    // keeps on it agrees
    auto& made = m_texturesOfHost[texture.serial()];
    // The reference can be empty if the object has since been destroyed. Such an entry is passed
    // over, and a new texture is made for its values.
    for (const auto& [held, object] : made)
        if (YRyxTexture* found = object.Get(); found && held == use) return found;
    if (!made.empty())
        NotCarried("Texture \"" + name + "\": its uses differ in what the file keeps on a texture (its alpha, "
                   "blend mode or placement on a mesh or a surface); it comes back as a file texture for each, "
                   "the first of its name, the others of names made from it.",
                   texture);
    // of the same name: the file's names are made unique as node names are
    YRyxTexture* created = m_manager.CreateYRyxTexture(name.c_str());
    // Nothing is stored on failure, so a later use of the same texture tries again.
    if (!created) return nullptr;
    created->SetAlphaSource(YRyxTexture::EAlphaSource(use.alphaSource));
    created->SetDefaultAlpha(use.alpha);
    created->SetFileName(use.fileName.c_str());
    created->SetMaterialUse(YRyxTexture::eModelMaterial);
    // A negative blend mode means none was taken from a layer, and the SDK's own default stays.
    if (use.blendMode >= 0) created->SetBlendMode(YRyxTexture::EBlendMode(use.blendMode));
    created->SetScale(use.scale[0], use.scale[1]);
    created->SetTranslation(use.translation[0], use.translation[1]);
    // A texture turns in its own plane, so the angle goes into the third component and the first
    // two are zero.
    created->SetRotation(0.0, 0.0, use.rotation);
    if (use.swapUV) created->SetSwapUV(true);
    // Stored together with the values it was made from, since these, not the texture object, are
    // what later uses are compared with.
    made.emplace_back(use, YRyxObjectRef<YRyxTexture>(created));
    return created;
}

// Spreads a layered texture's inputs over the geometry's layers, one SDK texture for each file
// texture found, and calls itself for a layered texture among them. All calls add to the same
// record. Returns true as soon as at least one texture, at whatever depth, was placed.
bool RyxSornExport::SetLayeredTexture(RyxSornNode* node, const HObject& layered, YLayerMapping& record)
{
    YRyxGeometry* geometry = node ? node->GetGeometry() : nullptr;
    HStatus status;
    const HFnDependencyNode fn(layered, &status);
    if (!status || !geometry) return false;
    const HPlug inputs = fn.findPlug("inputs", &status);
    if (!status || inputs.isNull()) return false;
    if (std::find(gLayeredOpen.begin(), gLayeredOpen.end(), layered) != gLayeredOpen.end()) return false;
    // The push and the pop near the end must stay paired. A return added between them would leave
    // this texture marked as open, and later reads of it on this thread would be refused as if it
    // fed itself.
    gLayeredOpen.push_back(layered);
    NoteExportedNode(layered);
    const unsigned n = inputs.numElements();
    bool result = false;
    bool anyTextured = false;
    // These messages are held until every input has been seen, because the wording depends on the
    // whole: with a texture on some input each line is reported, with none a single message
    // replaces them all.
    std::vector<std::string> untextured;
    for (unsigned i = 0; i < n; ++i)
    {
        const HPlug element = inputs.elementByPhysicalIndex(i);
        int blend = YRyxLayerElementTexture::eTranslucent;
        float alpha = 1.0f;
        // Children are visited from last to first so that the blend mode (2) and the alpha (1) are
        // known when the colour (0) creates the textures. Going forwards would give them the
        // defaults. The decrement inside the condition also lets the unsigned index stop at zero.
        for (unsigned child = element.numChildren(); child-- > 0;)
        {
            const HPlug plug = element.child(child);
            if (child == 2)
            {
                short value = 0;
                if (plug.getValue(value))
                {
                    // 4 becomes additive and 6 modulating; all other values become translucent. Of
                    // those, only 1 passes without a message. A mode that cannot be read stays
                    // translucent as well.
                    blend = value == 4   ? YRyxLayerElementTexture::eAdd
                            : value == 6 ? YRyxLayerElementTexture::eModulate
                                         : YRyxLayerElementTexture::eTranslucent;
                    // the file blends over, adds or multiplies
                    if (value != 1 && value != 4 && value != 6)
                        NotCarried("Layered texture \"" + std::string(fn.name().asChar()) + "\", input " +
                                   std::to_string(inputs.elementByPhysicalIndex(i).logicalIndex()) +
                                   ": its blend mode \"" +
                                   HFnEnumAttribute(plug.attribute()).fieldName(value).asChar() +
                                   "\" comes back \"over\".");
                }
            }
            else if (child == 1)
            {
                double value = 1.0;
                if (plug.getValue(value)) alpha = float(value);
            }
            else if (child == 0)
            {
                const HPlugArray sources = Sources(plug);
                bool textured = false;
                for (unsigned j = 0; j < sources.length(); ++j)
                    textured = textured || sources[j].node().hasFn(HFn::kFileTexture) ||
                               sources[j].node().hasFn(HFn::kLayeredTexture);
                if (textured)
                {
                    NoteLinkRead(plug);
                    anyTextured = true;
                }
                else
                {
                    // the file's layers are textures: a colour alone has none to be
                    untextured.push_back("Layered texture \"" + std::string(fn.name().asChar()) + "\", input " +
                                         std::to_string(element.logicalIndex()) +
                                         ": it takes no texture, and the file's layers are textures; it does not come "
                                         "back, and the inputs after it come back one place lower.");
                    NoteLinkRead(plug);
                    for (unsigned c = 0; c < plug.numChildren(); ++c)
                        NoteLinkRead(plug.child(c));
                }
                for (unsigned j = 0; j < sources.length(); ++j)
                {
                    const HObject texture = sources[j].node();
                    if (texture.hasFn(HFn::kLayeredTexture))
                    {
                        if (SetLayeredTexture(node, texture, record)) result = true;
                        continue;
                    }
                    // The order is turned round: with three inputs, input 0 goes to layer 2, input
                    // 1 to layer 1 and input 2 to layer 0. As i is below n, the unsigned
                    // subtraction cannot wrap.
                    const int c = int(n - i - 1);
                    YRyxLayer* layer = MakeLayer(geometry, c);
                    if (!layer) continue;
                    if (!layer->GetTextures()) layer->SetTextures(NewTextureElement(NewTextureMapping(record)));
                    layer->GetTextures()->mReferenceMode = YRyxLayerElement::eIndexToDirect;
                    // Set before SetTexture, which reads it back from this element and stores it
                    // on the texture. The alpha travels as an argument instead.
                    layer->GetTextures()->mBlendMode = blend;
                    if (SetTexture(node, texture, record, int(j), c, alpha, 0)) result = true;
                }
            }
        }
    }
    gLayeredOpen.pop_back();
    // it comes back as a layered texture of the import's naming, over the textures it layers
    if (result) NoteCarried(layered);
    if (anyTextured)
        for (const std::string& line : untextured)
            NotCarried(line);
    else if (!untextured.empty())
        NotCarried("Layered texture \"" + std::string(fn.name().asChar()) +
                   "\": none of its inputs takes a texture, and the file's layers are textures; it does not come "
                   "back, and the colour it feeds comes back as the value the host gives it.");
    return result;
}

// Writes a record's material and texture indices into the geometry's layer elements. With a
// by-polygon mapping a call adds one entry, so it has to be called once for each polygon, in
// polygon order. A record without data or a null geometry changes nothing.
void RyxSornExport::FillLayerData(const YLayerMapping& record, YRyxGeometry* geometry, bool textured)
{
    if (!record.mHoldsData || !geometry) return;
    for (size_t i = 0; i < record.mLayers.size(); ++i)
    {
        const int b = record.mLayers[i];
        YRyxLayer* layer = MakeLayer(geometry, b);
        if (!layer) continue;
        if (b == 0)
        {
            if (!layer->GetMaterials()) layer->SetMaterials(new YRyxLayerElementMaterial);
            YRyxLayerElementMaterial* materials = layer->GetMaterials();
            materials->mMappingMode = YRyxLayerElement::EMappingMode(record.mMaterialMapping);
            materials->mReferenceMode = YRyxLayerElement::eIndexToDirect;
            // One entry serves the whole geometry, and AddUnique keeps a repeated call from adding
            // the same index again. The by-polygon case below must append even equal indices,
            // since the position tells which polygon an entry belongs to.
            if (record.mMaterialMapping == YRyxLayerElement::eAllSame)
                YRequireGrowth(materials->mIndexArray.AddUnique(record.mMaterialIndex) >= 0);
            else if (record.mMaterialMapping == YRyxLayerElement::eByPolygon)
                YAppend(materials->mIndexArray, record.mMaterialIndex);
        }
        if (!textured) continue;
        int k = i < record.mKeys.size() ? record.mKeys[i] : -1;
        // Takes the layer part off the key: 2053 gives 5, and 1024, the first texture of layer 1,
        // gives 0. The test leaves -1 alone, which the mask would turn into 1023.
        if (k > 0) k &= kKeysPerLayer - 1;
        if (!layer->GetTextures()) layer->SetTextures(NewTextureElement(YRyxLayerElement::eNone));
        YRyxLayerElementTexture* textures = layer->GetTextures();
        textures->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        // Only a by-polygon element grows with each call. Any other mapping keeps a single entry,
        // which a later call overwrites.
        if (textures->mMappingMode == YRyxLayerElement::eByPolygon)
            YAppend(textures->mIndexArray, k);
        else if (textures->mIndexArray.GetCount() > 0)
            textures->mIndexArray[0] = k;
        else
            YAppend(textures->mIndexArray, k);
    }
}

// Writes the mesh's face-vertex colours as a table of colours plus one index for each polygon
// corner. Returns true when there are no colours to write, so false means that the mesh, its layer
// or the polygon iteration failed.
bool RyxSornExport::SetVertexColors(YRyxMesh* mesh, const HFnMesh& finalMesh)
{
    if (!mesh) return false;
    HColorArray colors;
    finalMesh.getFaceVertexColors(colors);
    // A corner without a colour shows up with negative components, so one colour with no negative
    // component is enough to go on.
    const bool any = std::any_of(colors.begin(), colors.end(), [](const HColor& c) {
        return c.r >= 0.0f && c.g >= 0.0f && c.b >= 0.0f && c.a >= 0.0f;
    });
    if (!any) return true;
    // the import sets no colour of (0, 0, 0, 0), which it takes for none
    if (std::any_of(colors.begin(), colors.end(),
                    [](const HColor& c) { return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f; }))
        NotCarried("Mesh \"" + std::string(finalMesh.name().asChar()) +
                   "\": its face-vertex colours of (0, 0, 0, 0) come back unset.");

    // Asks first for a layer that already holds vertex colours, so that an existing element is
    // refilled rather than a second one started. Layer 0 is the fallback.
    YRyxLayer* layer = mesh->GetLayer(0, YRyxLayerElement::eVertexColor);
    if (!layer)
    {
        layer = MakeLayer(mesh, 0);
        if (!layer) return false;
        if (!layer->GetVertexColors()) layer->SetVertexColors(new YRyxLayerElementVertexColor);
    }
    YRyxLayerElementVertexColor* element = layer->GetVertexColors();
    element->mMappingMode = YRyxLayerElement::eByPolygonVertex;
    element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    element->mDirectArray.Clear();
    element->mDirectArray.Reserve(int(colors.length()));
    // The order must stay exactly as the host gave it, without merging equal colours, because the
    // indices written below are the host's own and count positions in this array.
    for (const HColor& c : colors)
        YAppend(element->mDirectArray, YRyxColor(c.r, c.g, c.b, c.a));
    element->mIndexArray.Clear();

    HDagPath path;
    finalMesh.getPath(path);
    path.extendToShape();
    HStatus status;
    HItMeshPolygon it(path, HObject(), &status);
    if (!status) return false;
    element->mIndexArray.Reserve(int(colors.length()));
    // The by-polygon-vertex mapping finds an entry by counting corners through the polygons in
    // order, so every corner needs its entry, even one without a colour. index starts at -1 for
    // that case.
    for (; !it.isDone(); it.next())
    {
        const int polygon = it.index();
        const unsigned corners = it.polygonVertexCount();
        for (unsigned l = 0; l < corners; ++l)
        {
            int index = -1;
            finalMesh.getFaceVertexColorIndex(polygon, int(l), index);
            YAppend(element->mIndexArray, index);
        }
    }
    return true;
}

// Deletes the temporary shader when its holder goes out of scope. A destructor must not let an
// exception out, so when memory runs out the node is passed on through left instead, and the
// exporter still knows which node remains.
RyxSornDefaultShader::~RyxSornDefaultShader()
{
    if (node.isNull()) return;
    try
    {
        HGlobal::deleteNode(node);
    }
    catch (const std::bad_alloc&)
    {
        *left = node;
    }
}

// Makes a phong shader with fixed values for geometry that has none. The returned object is owned
// by the holder passed in and is valid only while that holder lives. A null object means that
// creation failed.
HObject RyxSornExport::CreateDefaultShader(RyxSornDefaultShader& shader)
{
    HStatus made;
    HFnPhongShader phong;
    phong.create(true, &made);
    if (!made)
    {
        made.perror("Cannot create default shader");
        return HObject();
    }
    // held before anything else can fail, so that every way out deletes it
    shader.node = phong.object();
    // setName returns the name actually given, which differs from the requested one when that is
    // already taken. The comparison below relies on this to notice an existing shader of the name.
    const std::string name = phong.setName(kDefaultMaterialName).asChar();
    phong.setCosPower(3.0f);
    phong.setSpecularColor(HColor(0.3f, 0.3f, 0.3f, 1.0f));
    phong.setColor(HColor(0.5f, 0.5f, 0.5f, 1.0f));
    phong.setTransparency(HColor(0.0f, 0.0f, 0.0f, 1.0f));
    phong.setAmbientColor(HColor(0.4f, 0.4f, 0.4f, 1.0f));
    // beside a shader of the name that is the same as this one (an import of an earlier file made
    // it), the file keeps one material, of that name, rather than an identical "Default_Material1"
    HObject named;
    // Registering the serial makes DefineMaterial use the shared name for this shader. If the
    // existing one differs in any value or is driven by a connection, the new shader keeps its own
    // name and gets its own material.
    if (name != kDefaultMaterialName && SornFindNode(kDefaultMaterialName, named) && SameAsDefaultShader(named, phong.object()))
        m_defaultShaders.insert(phong.object().serial());
    return phong.object();
}

// Compares the values as read from the two nodes, with exact float equality, so the found shader
// must hold the very numbers the default one was given. Alpha is left out of the colour
// comparison.
bool RyxSornExport::SameAsDefaultShader(const HObject& shader, const HObject& made)
{
    HStatus status, madeStatus;
    const HFnPhongShader phong(shader, &status);
    const HFnPhongShader own(made, &madeStatus);
    if (!status || !madeStatus || phong.cosPower() != own.cosPower()) return false;
    const auto same = [](const HColor& a, const HColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    if (!same(phong.color(), own.color()) || !same(phong.transparency(), own.transparency()) ||
        !same(phong.ambientColor(), own.ambientColor()) || !same(phong.specularColor(), own.specularColor()))
        return false;
    // nothing drives its values (a texture, a curve, another node)
    for (const char* name : {"color", "transparency", "ambientColor", "specularColor", "cosinePower"})
    {
        HStatus found;
        const HPlug plug = phong.findPlug(name, &found);
        if (!found || plug.isConnected()) return false;
        // A connection to a single component, such as only the red of a colour, is tested on the
        // child plugs as well as on the whole attribute.
        for (unsigned c = 0; c < plug.numChildren(); ++c)
            if (plug.child(c).isConnected()) return false;
    }
    return true;
}

// Gives a geometry other than a mesh its material and textures. The whole surface has one shader,
// so a single record is built and written once. Nodes without geometry or a path are left alone.
void RyxSornExport::SetNodeGeometryMaterial(RyxSornNode* node)
{
    if (!node) return;
    YRyxGeometry* geometry = node->GetGeometry();
    if (!geometry || geometry->GetAttributeType() == YRyxNodeAttribute::eMesh || !node->GetDagPath()) return;
    const HDagPath& path = *node->GetDagPath();
    HObject group;
    // the surface's own shape first, wherever it stands among the children, then the others
    const HObject surface = RyxSornUtility::ShapeOf(path, HFn::kNurbsSurface);
    // Step 0 tries the surface shape and step i tries child i - 1, hence the inclusive bound: two
    // children make steps 0, 1 and 2. The shape is skipped when it turns up again as a child. The
    // path is copied each time because push extends it.
    for (unsigned i = 0; i <= path.childCount() && group.isNull(); ++i)
    {
        const HObject candidate = i == 0 ? surface : path.child(i - 1);
        HDagPath child = path;
        if (candidate.isNull() || (i > 0 && candidate == surface) || !child.push(candidate)) continue;
        const HObject found = FindShadingGroup(child);
        if (found.hasFn(HFn::kSet)) group = found;
    }
    // a surface without a shader goes with the default one, as a mesh does; it lives for this surface
    if (!group.isNull()) NoteExportedNode(group);
    HObject shader = group.isNull() ? HObject() : FindShader(group);
    // Declared at function level because the shader is still read further down, for its textures
    // and its ambient colour. Leaving the function by any way deletes a shader made here; with a
    // shader found through the group the holder stays empty.
    RyxSornDefaultShader defaultShader(m_shaderLeft);
    if (shader.isNull()) shader = CreateDefaultShader(defaultShader);
    if (shader.isNull()) return;
    HStatus status;
    const HString name = HFnDependencyNode(shader, &status).name();
    const int index = DefineMaterial(status ? name.asChar() : "", shader, geometry);
    YLayerMapping record;
    record.mDefaultTextureMapping = 4;
    record.mAlternativeTextureMapping = 4;
    record.mMaterialMapping = 4;
    record.mPolygonCount = 0;
    const bool textured = DefineTextures(shader, node, record);
    // Has to be set before FillLayerData, which copies it into layer 0's material indices.
    record.mMaterialIndex = index;
    if (textured)
        if (YRyxMaterial* material = geometry->GM(index, 0))
        {
            material->SetAmbient(YRyxColor(0.5, 0.5, 0.5, 1.0));
            material->SetDiffuse(YRyxColor(0.5, 0.5, 0.5, 1.0));
            // the texture gives the colour; an ambient colour of another grey is lost with it
            HStatus lambertStatus;
            const HFnLambertShader lambert(shader, &lambertStatus);
            const HColor a = lambertStatus ? lambert.ambientColor() : HColor(0.5f, 0.5f, 0.5f);
            if (a.r != 0.5f || a.g != 0.5f || a.b != 0.5f)
                NotCarried("Shader \"" + std::string(name.asChar()) + "\" on NURBS surface \"" +
                           path.fullPathName().str() +
                           "\": textured, it goes with a grey colour and ambient colour (the texture gives the "
                           "colour), so its ambientColor comes back 0.5 grey.");
        }
    FillLayerData(record, geometry, textured);
}

// Reports shaders and textures that stay behind because no geometry uses them. It works in two
// passes, first collecting what is in use and then checking every node. It must run after the
// geometry has been exported, since m_exportedNodes is what keeps exported nodes from being
// reported.
void RyxSornExport::NoteUnattachedShading()
{
    // the shaders of shading groups that hold something, and every node that feeds one of them
    std::unordered_set<std::uint64_t> assigned;
    std::unordered_set<std::uint64_t> feeding;
    for (HItDependencyNodes it(HFn::kShadingGroup); !it.isDone(); it.next())
    {
        HStatus status;
        const HFnSet group(it.item(), &status);
        HSelectionList members;
        // A shading group without members does not count as use, so a shader that belongs only to
        // empty groups is reported below.
        if (!status || !group.getMembers(members, false) || members.isEmpty()) continue;
        const HObject shader = FindShader(it.item());
        // insert tells whether the shader is new. One shared by several groups is followed
        // upstream only once.
        if (shader.isNull() || !assigned.insert(shader.serial()).second) continue;
        // what feeds a shader that feeds another is known already
        if (feeding.count(shader.serial())) continue;
        for (HItDependencyGraph up(shader, HFn::kInvalid, HItDependencyGraph::kUpstream); !up.isDone(); up.next())
            feeding.insert(up.currentItem().serial());
    }
    // A node is worth a message when it was not exported and, if the export is limited to a
    // selection, belongs to that selection. A null m_selection sets no such limit.
    auto wanted = [&](const HObject& node)
    {
        return !m_exportedNodes.count(node.serial()) && (!m_selection || m_selection->hasItem(node));
    };
    for (HItDependencyNodes it; !it.isDone(); it.next())
    {
        const HObject node = it.item();
        if (node.hasFn(HFn::kLambert) && !assigned.count(node.serial()) && wanted(node))
            NotCarried("Shader \"" + HFnDependencyNode(node).name().str() +
                           "\": it is assigned to nothing; the file keeps the shaders of geometry only, so it does "
                           "not come back.",
                       node);
        else if ((node.hasFn(HFn::kFileTexture) || node.hasFn(HFn::kLayeredTexture)) &&
                 !feeding.count(node.serial()) && wanted(node))
            NotCarried("Texture \"" + HFnDependencyNode(node).name().str() +
                           "\": it feeds no shader assigned to geometry; the file keeps the textures of geometry "
                           "only, so it does not come back.",
                       node);
    }
}

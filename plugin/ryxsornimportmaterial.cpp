// The import's material pass: one Phong shader per SDK material (shared by name across nodes), a
// shading group per material slot of each node, the faces assigned to the groups by the layer's
// material mapping, and file or layered textures on the shaders' colour.
#include "plugin/ryxsornimport.h"

#include "formats3d/yryxbaking.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxlayercontainer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/ryxsornutility.h"
#include "plugin/sornutility.h"
#include "scene/yryxtakenode.h"
#include "sornapi/hfntransform.h"
#include "ryxfile/yryx.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hdgmodifier.h"
#include "sornapi/hfnattribute.h"
#include "sornapi/hfncomponent.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hglobal.h"
#include "sornapi/hselection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ryxsdk_600;

// Number for the next layered texture's name, one counter for the whole class.
// ConnectLayeredTexture raises it before the host makes the node, so a failed attempt uses up its
// number: after a failed "layeredTexture4" the next one is "layeredTexture5".
int RyxSornImport::smLayeredTextureCount = 0;

namespace
{
HColor ToHost(const YRyxColor& c)
{
    // The file colour's own alpha is dropped for a fixed 1.0; vertex colours, where alpha counts,
    // have a conversion of their own in SetVertexColors.
    return HColor(static_cast<float>(c.mRed), static_cast<float>(c.mGreen), static_cast<float>(c.mBlue), 1.0f);
}

std::string Format(const char* format, int a, int b, int c, int d = 0)
{
    char text[160];
    // snprintf cuts a longer text at 159 characters and still ends it with a null. A format with
    // three places leaves the fourth number unread.
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// The host node of that name; a null object when there is none.
HObject NodeNamed(const HString& name)
{
    HSelectionList list;
    HObject node;
    // The empty name is turned away before it reaches the selection list, so the result of a
    // failed RunForName can be passed straight in and comes out as a null object.
    if (name.str().empty() || !list.add(name) || !list.getDependNode(0, node)) return HObject();
    return node;
}

// The first result of a command run without echo and undo; empty when it failed.
HString RunForName(const std::string& command)
{
    HStringArray result;
    // The status is dropped here: a failed command shows only as an empty name, which callers
    // notice as the null object NodeNamed makes of it.
    HGlobal::executeCommand(HString(command), result, false, false);
    return result.length() > 0 ? result[0] : HString();
}

// The child of a compound plug whose attribute has that name; a null plug when none does.
HPlug FindChildPlug(const HPlug& parent, const char* name)
{
    // Searched by attribute name, so callers do not depend on the order in which the host lists
    // the children of a compound.
    for (unsigned i = 0; i < parent.numChildren(); ++i)
    {
        HPlug child = parent.child(i);
        const HFnAttribute attribute(child.attribute());
        if (attribute.name() == HString(name)) return child;
    }
    return HPlug();
}

// "node.attribute" with the attribute's long name, as messages name a plug.
std::string PlugText(const HPlug& plug)
{
    return plug.partialName(true, false, false, false, false, true).str();
}

// The name of a texture's use that a shader of the host has no plug for; null for the colour.
const char* UseWithoutPlace(const YRyxTexture& texture)
{
    switch (texture.GetTextureUse())
    {
    case YRyxTexture::eStandard: return nullptr;
    case YRyxTexture::eShadowMap: return "a shadow map";
    case YRyxTexture::eLightMap: return "a light map";
    case YRyxTexture::eSphericalReflexionMap: return "a spherical reflection map";
    case YRyxTexture::eSphereReflexionMap: return "a sphere reflection map";
    case YRyxTexture::eBumpNormalMap: return "a bump map";
    }
    // Reached by a value outside the cases above. It returns a text and not null, so such a
    // texture is reported and left out instead of landing on the colour.
    return "an unknown use";
}

// The element's value at position, or -1 when the position is outside the array.
int IndexAt(const YArrayTemplate<int>& array, int position)
{
    // An array of 4 gives -1 for position 4 as well as for position -1. Since a stored -1 comes
    // back unchanged, callers need one test, below zero, for both "outside" and "none".
    return position >= 0 && position < array.GetCount() ? array[position] : -1;
}
} // namespace

HObject RyxSornImport::FindMaterialShader(const std::string& name) const
{
    // The map gives a position in mMaterialShaderList, whose entries pair the name with the
    // shader. Entries must therefore keep their places in the list once they are indexed.
    const auto it = mMaterialShaderIndex.find(name);
    return it == mMaterialShaderIndex.end() ? HObject() : mMaterialShaderList[it->second].second;
}

HString RyxSornImport::ConnectMaterialShader(const HObject&, const char* nodeName, const HObject& shader)
{
    // Makes an empty set, then connects the shader's outColor to it. The set is addressed by the
    // name the command returns, not the one asked for: a node "cube" with three slots asks for
    // "cubeSG" three times.
    HStringArray result;
    const HStatus made = HGlobal::executeCommand(
        HString("sets -renderable true -noSurfaceShader true -empty -name " + SornQuote(std::string(nodeName) + "SG")),
        result, false, false);
    const HString group = result.length() > 0 ? result[0] : HString();
    const HFnDependencyNode shaderNode(shader);
    HStringArray ignored;
    const HStatus connected = HGlobal::executeCommand(
        HString("connectAttr -f " + SornQuote(shaderNode.name().str() + ".outColor") + "  " +
                SornQuote(group.str() + ".surfaceShader") + "  "),
        ignored, false, false);
    const std::string what = "Shading group of \"" + std::string(nodeName) + "\" for shader \"" +
                             shaderNode.name().str() + "\"";
    // The connection is tried even when no set was made, but it is reported only if the set
    // succeeded, so one cause does not give two messages.
    if (CheckHostCall(made, what)) CheckHostCall(connected, what);
    return group;
}

void RyxSornImport::FillSetWith(const HString& setName, const char* member, HStringArray result, bool forceElement)
{
    // The member is quoted as a single argument: a shape's path or one selection string such as a
    // run of polygons, never several strings joined.
    const std::string command = std::string(forceElement ? "sets -e -forceElement " : "sets -e ") +
                                SornQuote(setName.str()) + "  " + SornQuote(member);
    // A failure is reported and nothing is returned, so the callers' loops go on with the
    // remaining slots and strings.
    CheckHostCall(HGlobal::executeCommand(HString(command), result, false, false),
                  "\"" + std::string(member) + "\" in shading group \"" + setName.str() + "\"");
}

// For each shape the order is fixed: shaders and groups for its slots, then the faces into the
// groups, which leaves one record per slot in use, then textures on the shaders of those records.
// The texture step sees nothing that was not recorded during assignment.
void RyxSornImport::BuildMaterialInformation(RyxSornNode* root)
{
    // a stack in place of a call per level: a file nests its nodes as deep as it has nodes
    struct Frame
    {
        // The node whose children are being walked; its own materials were done before the frame
        // was pushed.
        RyxSornNode* node;
        // Index of the child to enter next, counting down. A node with three children starts at 2,
        // and the frame is dropped once this is -1.
        int next;
    };
    std::vector<Frame> stack;
    // each node before its children, the last child first
    auto enter = [&](RyxSornNode* node)
    {
        // A missing child pushes no frame; the parent's index has already moved on, so the walk
        // continues with the next sibling.
        if (!node) return;
        RyxSornProgressMeter::Activate(node->GetNameWithoutNameSpacePrefix().ToChars());
        YRyxGeometry* geometry = node->GetGeometry();
        // -1 stands for a node without geometry, so the type tests below need no null check of
        // their own.
        const int type = geometry ? static_cast<int>(geometry->GetAttributeType()) : -1;
        HDagPath* path = node->GetDagPath();
        // A node that fails these tests still reaches the push at the end of the lambda, so its
        // children are visited whatever it is itself.
        if (path && !node->mMerged &&
            RyxSornUserParams::Instance()->GetImportType() != YRyxUserParams::kExclusiveMerge &&
            (type == YRyxNodeAttribute::eMesh || type == YRyxNodeAttribute::eNurbs ||
             type == YRyxNodeAttribute::ePatch))
        {
            // Held across the host calls below: a copy of the path, not the node's own.
            const HDagPath nodePath = *path;
            const std::string nodeName = node->GetNameWithoutNameSpacePrefix().ToChars();
            // The number of slots the geometry really has, with a negative count taken as 0. It
            // can be one less than the number of groups, because the loop below makes one group
            // even when n is 0.
            const int n = geometry->GMC(0) > 0 ? geometry->GMC(0) : 0;
            std::vector<HString> groups;
            std::vector<HObject> shaders;
            std::vector<std::unique_ptr<FaceAttributes>> records;
            HStringArray empty;

            // Runs at least once: a shape without materials gets one default shader and one group,
            // so the code after the loop can rely on slot 0.
            for (int k = 0; k < n || k == 0; ++k)
            {
                // May be null for an empty slot. The slot is kept and gets a default shader, so
                // that slot numbers stay in step with the indices in the material mapping.
                YRyxMaterial* material = geometry->GM(k, 0);
                const std::string materialName =
                    material ? material->GetNameWithoutNameSpacePrefix().ToChars() : "";
                // by the file's name of the material: two that the host's form of their names makes
                // equal ("a b", "a_b") stay two shaders
                const std::string fileName = material ? FileName(*material) : "";
                HObject shader = material ? FindMaterialShader(fileName) : HObject();
                // True for a material met for the first time and for a slot without one. Slots
                // without a material are not looked up or registered, so each gets a shader of its
                // own.
                if (shader.isNull())
                {
                    HStatus status;
                    HFnPhongShader phong;
                    shader = phong.create(true, &status);
                    if (!status)
                    {
                        status.perror("Cannot create shader");
                        NoteHostFailure("Shader of material \"" + materialName + "\" on \"" + nodeName + "\"",
                                        status.errorString().str());
                    }
                    if (material && mMaterialShaderIndex.find(fileName) == mMaterialShaderIndex.end())
                    {
                        // The index is the list's size before the append, so this line must come
                        // first: with two entries in the list it stores 2, and the next line fills
                        // place 2.
                        mMaterialShaderIndex.emplace(fileName, mMaterialShaderList.size());
                        mMaterialShaderList.emplace_back(fileName, shader);
                    }
                    if (!shader.isNull())
                    {
                        phong.setCosPower(3.0f);
                        // Scales the file's shininess to the host's exponent: 0.5 becomes 64.
                        // Without a material the 3.0 set above stays.
                        if (material) phong.setCosPower(static_cast<float>(material->GetShininess() * 128.0));
                        // The host wants transparency, the file gives opacity: opacity 0.75
                        // becomes 0.25. No material means fully opaque.
                        const double t = material ? 1.0 - material->GetOpacity() : 0.0;
                        phong.setSpecularColor(material ? ToHost(material->GetSpecular())
                                                        : HColor(0.3f, 0.3f, 0.3f));
                        phong.setColor(material ? ToHost(material->GetDiffuse()) : HColor(0.5f, 0.5f, 0.5f));
                        // All three channels start from the single opacity value before the helper
                        // is given the chance to set them one by one.
                        double tr = t, tg = t, tb = t;
                        if (material) RyxSornGetMaterialTransparency(*material, tr, tg, tb);
                        phong.setTransparency(
                            HColor(static_cast<float>(tr), static_cast<float>(tg), static_cast<float>(tb)));
                        phong.setAmbientColor(material ? ToHost(material->GetAmbient())
                                                       : HColor(0.4f, 0.4f, 0.4f));
                        if (material)
                        {
                            // The host returns the name it really gave, which can differ from the
                            // one asked for; that returned name goes into the log beside the
                            // file's name.
                            const HString named = phong.setName(HString(materialName.empty() ? "unnamed" : materialName));
                            LogRenamed("Material", fileName, named.str());
                            // the shader takes the colours, opacity and shininess alone: the rest
                            // set off a new material's values is named
                            YWriterOwned<YRyxMaterial> fresh(material->GetSdkManager(),
                                                             material->GetSdkManager().CreateYRyxMaterial(""));
                            // A newly created material serves as the yardstick: properties that
                            // differ from it are listed, except the five already carried over.
                            // Should a further property be carried to the shader one day, its name
                            // belongs in this list too.
                            const std::string lost = OffDefaultValues(
                                material->GetPropertyHandler(), fresh.Get() ? fresh.Get()->GetPropertyHandler() : nullptr,
                                {"Ambient", "Diffuse", "Specular", "Shininess", "Opacity"});
                            if (!lost.empty())
                                NoteNotCarried("Material \"" + fileName + "\": its " + lost +
                                               " (the host's shader has no place for them).");
                        }
                    }
                }
                HObject shaderList = NodeNamed("defaultShaderList1");
                if (shaderList.isNull()) HStatus(HStatus::kFailure).perror("Cannot get ShaderList");
                // A group is made for every slot of every node, even when the shader was found and
                // not made: two nodes using one material share the shader but have a group each.
                // Groups and shaders are pushed together, so index l means slot l in both.
                groups.push_back(ConnectMaterialShader(shaderList, nodeName.c_str(), shader));
                shaders.push_back(shader);
            }
            const int slots = static_cast<int>(groups.size());
            // Notes that a shader is in use on this shape. The polygon tells the texture step
            // where to look up the texture; -1 stands for the whole shape.
            auto record = [&](int polygon, const HObject& shader)
            {
                auto r = std::make_unique<FaceAttributes>();
                r->mGeometry = geometry;
                r->mPolygon = polygon;
                r->mShader = shader;
                records.push_back(std::move(r));
            };

            // Null for surfaces and patches, which are then handled as having one mapping for the
            // whole shape. Tests of mesh below double as tests of the geometry type.
            auto* mesh = type == YRyxNodeAttribute::eMesh ? static_cast<YRyxMesh*>(geometry) : nullptr;
            const int mode =
                mesh ? static_cast<int>(mesh->GetMaterialMappingMode()) : YRyxLayerElement::eAllSame;
            const YRyxLayer* layer0 = geometry->GetLayer(0);
            const YRyxLayerElementMaterial* materials = layer0 ? layer0->GetMaterials() : nullptr;
            HDagPath shapePath = nodePath;
            // Polygon components are added to the selection with the shape's path, while the
            // whole-shape case further down uses nodePath as it stands.
            shapePath.extendToShape();
            // Each slot's polygons join its set, one selection string at a time; slotLabel and
            // stringLabel give the progress texts.
            auto assignSlots = [&](const std::vector<HFnComponent>& components, const std::vector<HObject>& objects,
                                   auto&& slotLabel, auto&& stringLabel)
            {
                for (int l = 0; l < slots; ++l)
                {
                    slotLabel(l);
                    // A slot that no polygon uses gets no command; its group simply stays empty.
                    if (components[l].isEmpty()) continue;
                    HSelectionList list;
                    list.add(shapePath, objects[l]);
                    HStringArray strings;
                    list.getSelectionStrings(strings);
                    const int s = static_cast<int>(strings.length());
                    // One selection can come back as several strings, and each is sent as a
                    // command of its own. A failure in one does not hold up the rest.
                    for (int t = 0; t < s; ++t)
                    {
                        RyxSornProgressMeter::Label(stringLabel(l, t, s).c_str());
                        FillSetWith(groups[l], strings[t].asChar(), empty, true);
                    }
                }
            };

            // Each polygon's material in every mapping and reference mode: the host holds one per
            // polygon, and none on no polygon (the export gives such a shape its default material).
            std::vector<int> polygonMaterials;
            // Fills one slot number per polygon. The result is false when some polygon's corners
            // disagreed and one material had to be picked, which is what the first message below
            // reports. Geometry other than a mesh has nothing to disagree.
            const bool whole = !mesh || YPolygonMaterials(*mesh, polygonMaterials);
            if (mesh && materials)
            {
                bool someNone = false;
                // A polygon counts as without a material when its index is outside the slots or
                // the slot itself is empty. The range is tested first, so GM is not asked for an
                // index outside it.
                for (const int m : polygonMaterials)
                    someNone = someNone || m < 0 || m >= slots || !geometry->GM(m, 0);
                if (!whole)
                    NoteNotCarried("Mesh \"" + FileName(*node) +
                                   "\": the materials of polygons whose corners have more than one (a polygon "
                                   "takes the material most of its corners have).");
                if (someNone)
                    NoteNotCarried("Mesh \"" + FileName(*node) +
                                   "\": its polygons without a material (they take the default material).");
            }
            // the host holds one material per polygon: those of the first layer
            if (mesh)
            {
                std::string later;
                // Starts at the second layer and counts from 1 for the reader: materials on layers
                // 1 and 3 give "2, 4". The comma in that text then decides between "layer" and
                // "layers".
                for (int i = 1; i < mesh->GetLayerCount(); ++i)
                    if (mesh->GetLayer(i) && mesh->GetLayer(i)->GetMaterials())
                        later += (later.empty() ? "" : ", ") + std::to_string(i + 1);
                if (!later.empty())
                    NoteNotCarried("Mesh \"" + FileName(*node) + "\": the materials of its layer" +
                                   (later.find(',') == std::string::npos ? " " : "s ") + later +
                                   " (the host holds one material per polygon, the first layer's).");
            }
            if (mode == YRyxLayerElement::eAllSame)
            {
                // a mesh's one material; another geometry's every slot, as it lists them
                const HString partial = nodePath.partialPathName();
                for (int l = 0; l < slots; ++l)
                {
                    // For a mesh the first polygon speaks for all: if its slot is 2, only group 2
                    // gets the shape. A mesh without polygons is put in no group and leaves no
                    // record, so it gets no textures either.
                    if (mesh && (polygonMaterials.empty() || polygonMaterials[0] != l)) continue;
                    FillSetWith(groups[l], partial.asChar(), empty, true);
                    record(-1, shaders[l]);
                }
            }
            else if (mesh && n > 0)
            {
                // The warning is shown only when the import may show its interface; the assignment
                // below runs in either case.
                if (mode == YRyxLayerElement::eByControlPoint &&
                    RyxSornUserParams::Instance()->GetBoolParam(RyxSornUserParams::kImportShowUI))
                {
                    RyxSornConfirmDialog dialog;
                    dialog.Title("RYX import warning");
                    dialog.Message(
                        "Materials assigned by Control Points. Results may differ from original assignment.");
                    dialog.Button(0, "Ok");
                    dialog.Pop();
                }
                const int polygons = mesh->GetPolygonCount();
                // One pass: the polygons of each slot in order; a polygon of no slot is left out.
                std::vector<HFnComponent> components(slots);
                std::vector<HObject> objects(slots);
                for (int l = 0; l < slots; ++l)
                    objects[l] = components[l].create(HFn::kMeshPolygonComponent);
                std::vector<int> first(slots, -1);
                for (int m = 0; m < polygons; ++m)
                {
                    // Relies on YPolygonMaterials having written an entry for every polygon up to
                    // GetPolygonCount.
                    const int l = polygonMaterials[size_t(m)];
                    if (l >= 0 && l < slots)
                    {
                        components[l].addElement(m);
                        // records in the order of their first polygons
                        if (first[l] < 0)
                        {
                            first[l] = m;
                            record(m, shaders[l]);
                        }
                    }
                    // The 100.0 makes the division a floating-point one; with integers the share
                    // would be lost. Polygon 0 of 4 shows 25%, and the last one shows 100%.
                    RyxSornProgressMeter::Label(Format("processing material %d of %d ( %d%% )", 1, n,
                                                       static_cast<int>((m + 1) * 100.0 / polygons))
                                                    .c_str());
                }
                assignSlots(
                    components, objects,
                    [&](int l)
                    {
                        RyxSornProgressMeter::Label(
                            Format("processing material %d of %d( %d%% )", l + 1, n, 0).c_str());
                    },
                    [&](int l, int t, int s)
                    {
                        return Format("assigning material %d of %d ( %d%% )", l + 1, n,
                                      static_cast<int>((t + 1) * 100.0 / s));
                    });
            }
            // Textures, from every layer that holds a texture element.
            if (geometry->GetLayerCount(YRyxLayerElement::eTexture) > 0)
            {
                // Goes over all layers and skips those without textures, since the count tested
                // above does not say which layers hold them.
                for (int i = 0; i < geometry->GetLayerCount(); ++i)
                {
                    const YRyxLayer* layer = geometry->GetLayer(i);
                    const YRyxLayerElementTexture* element = layer ? layer->GetTextures() : nullptr;
                    if (!element) continue;
                    YRyxLayerElementTexture substitute;
                    if (element->mDirectArray.GetCount() == 0 && element->mIndexArray.GetCount() == 0)
                    {
                        if (mesh) continue;
                        YRyxTexture* texture = geometry->GT(0, 0);
                        substitute.mMappingMode = YRyxLayerElement::eAllSame;
                        substitute.mReferenceMode = YRyxLayerElement::eIndexToDirect;
                        YAppend(substitute.mDirectArray, texture);
                        YAppend(substitute.mIndexArray, 0);
                        substitute.mBlendMode = texture ? static_cast<int32_t>(texture->GetBlendMode()) : 0;
                        // The pointer is good for this pass of the layer loop only, as the
                        // substitute lives inside the loop body.
                        element = &substitute;
                    }
                    for (auto& r : records)
                    {
                        // Entry 0 serves the whole shape, both for an all-same mapping and for a
                        // record with polygon -1. Otherwise the record's first polygon number is
                        // the position, so the result is never negative.
                        const int position =
                            element->mMappingMode == YRyxLayerElement::eAllSame || r->mPolygon < 0
                                ? 0
                                : r->mPolygon;
                        YRyxTexture* texture = nullptr;
                        if (element->mReferenceMode == YRyxLayerElement::eIndexToDirect)
                        {
                            // With an index array of 2, -1 the first polygon takes the third
                            // texture of the element and the second has none. An index past the
                            // direct array is skipped the same way.
                            const int idx = IndexAt(element->mIndexArray, position);
                            if (idx < 0 || idx >= element->mDirectArray.GetCount()) continue;
                            texture = element->mDirectArray[idx];
                        }
                        else if (element->mReferenceMode == YRyxLayerElement::eIndex)
                        {
                            const int idx = IndexAt(element->mIndexArray, position);
                            if (idx < 0) continue;
                            // Here the index points into the geometry's own texture list and not
                            // into the element's direct array.
                            texture = geometry->GT(idx, 0);
                        }
                        else if (element->mReferenceMode == YRyxLayerElement::eDirect)
                        {
                            // Only the upper end needs a test, because the position is 0 or a
                            // polygon number.
                            if (position >= element->mDirectArray.GetCount()) continue;
                            texture = element->mDirectArray[position];
                        }
                        // A texture that names no image gives a file texture nothing to load, so
                        // it is passed over without a message.
                        if (!texture || !texture->GetFileName() || !*texture->GetFileName()) continue;
                        // the shader takes a texture on its colour only
                        if (const char* use = UseWithoutPlace(*texture))
                        {
                            NoteNotCarried("Texture \"" + FileName(*texture) + "\": its use as " + use +
                                           " (a shader here takes a texture on its colour only).");
                            continue;
                        }
                        // The same texture on two layers counts once, with the blend mode of the
                        // first layer that brought it. This matters for the choice below: such a
                        // record holds one texture and needs no layered texture.
                        bool known = false;
                        for (YRyxTexture* t : r->mTextures)
                            known = known || t == texture;
                        if (known) continue;
                        // Textures and blend modes are parallel lists: ConnectLayeredTexture reads
                        // both with one index, so they must grow together.
                        r->mTextures.push_back(texture);
                        r->mBlendModes.push_back(element->mBlendMode);
                    }
                }
                // Waits until all layers have been read, because the number of distinct textures
                // decides between a direct connection and a layered texture.
                for (auto& r : records)
                {
                    if (r->mTextures.size() == 1)
                        ConnectTexture(r->mShader, r->mTextures[0], r->mGeometry);
                    else if (r->mTextures.size() > 1)
                        ConnectLayeredTexture(r.get());
                }
            }
        }
        // Pushed after the node's own work, which puts parents before children. A leaf gets -1 and
        // is dropped on the next turn.
        stack.push_back({node, node->GetChildCount(false) - 1});
    };
    enter(root);
    while (!stack.empty())
    {
        // This reference holds only until enter is called: pushing a frame can move the vector's
        // storage.
        Frame& top = stack.back();
        if (top.next < 0)
        {
            stack.pop_back();
            continue;
        }
        // The child index is read and lowered while the argument is evaluated, before enter can
        // push and invalidate top. Nothing may use top after this call.
        enter(static_cast<RyxSornNode*>(top.node->GetChild(top.next--)));
    }
}

void RyxSornImport::ConnectTexture(const HObject& shader, YRyxTexture* texture, YRyxGeometry* geometry)
{
    HStatus status;
    const HFnPhongShader phong(shader, &status);
    DebugCheckStatus(status);
    // Finds the shader's colour plug and leaves the rest to the plug overload, which also serves
    // the inputs of a layered texture. If the plug is not found, nothing is connected.
    HPlug color = phong.findPlug("color", &status);
    DebugCheckStatus(status);
    if (!status) return;
    ConnectTexture(color, texture, geometry);
}

void RyxSornImport::ConnectTexture(HPlug& plug, YRyxTexture* texture, YRyxGeometry* geometry)
{
    if (!texture) return;
    HStatus status;
    std::string fileName = texture->GetFileName() ? texture->GetFileName() : "";
    // A name not rooted at '/' is relative: a fresh file object has no project folder, so what
    // stays relative is put behind the current directory.
    if (!fileName.empty() && fileName[0] != '/')
    {
        // The library's own lookup goes first, and the current directory is used only when its
        // answer is empty or still relative. From /work, "maps/wood.png" can end as
        // "/work/maps/wood.png". An empty name does not come here and stays empty.
        YRyx files;
        fileName = files.GetFullFilePath(fileName.c_str());
        if (fileName.empty() || fileName[0] != '/')
            fileName = YPosixFullPathFromHere(fileName.c_str()).ToChars();
    }
    const std::string what = "Texture \"" + std::string(texture->GetNameWithoutNameSpacePrefix().ToChars()) +
                             "\" (\"" + fileName + "\") on \"" + PlugText(plug) + "\"";

    // The file texture this import made for the texture already, when it still exists: a texture
    // that reaches several plugs comes from one file texture, as it went out.
    HObject file;
    if (const auto made = mTextureFileNodes.find(texture); made != mTextureFileNodes.end())
    {
        // The host node may have been deleted since it was made. The status tells whether the
        // stored object still stands for a node; if not, file stays null and a new one is made
        // below.
        HStatus alive;
        HFnDependencyNode(made->second, &alive);
        if (alive) file = made->second;
    }
    // A plug takes one input: one it has already stays, and the texture is reported missing.
    HPlugArray sources;
    // Asks only for what feeds the plug, not for what the plug feeds.
    plug.connectedTo(sources, true, false);
    // Already fed by this texture's file node: nothing to do and nothing to report. This is the
    // usual case when several shapes share a shader.
    for (unsigned i = 0; i < sources.length(); ++i)
        if (!file.isNull() && sources[i].node() == file) return;
    // Tested before any node is made, so a plug that is already taken does not leave an
    // unconnected file texture in the scene.
    if (sources.length() > 0)
    {
        NoteHostFailure(what, "the plug already takes \"" + PlugText(sources[0]) + "\"");
        return;
    }

    if (file.isNull())
    {
        file = NodeNamed(RunForName("shadingNode -at file"));
        if (file.isNull())
        {
            CheckHostCall(HStatus::kFailure, what + ": no file texture made", "Cannot create the texture.");
            return;
        }
        HFnDependencyNode fileNode(file, &status);
        const std::string own = texture->GetNameWithoutNameSpacePrefix().ToChars();
        LogRenamed("Texture", FileName(*texture), fileNode.setName(HString(own.c_str())).str());
        HPlug fileTextureName = fileNode.findPlug("fileTextureName", &status);
        // The value is set only if the plug was found, and status then holds whichever step
        // failed, so the one check below covers both.
        if (status) status = fileTextureName.setValue(HString(fileName));
        CheckHostCall(status, what + ": no file name", "Cannot find the texture file name.");

        // A missing placement is reported but not fatal: the file texture is still remembered and
        // connected to the plug.
        const HObject placement = NodeNamed(RunForName("shadingNode -au place2dTexture"));
        if (placement.isNull())
            CheckHostCall(HStatus::kFailure, what + ": no placement made", "Cannot create the texture placement object.");
        else
        {
            HFnDependencyNode placementNode(placement, &status);
            HDGModifier modifier;
            DebugCheckStatus(modifier.connect(placementNode.findPlug("outUV"), fileNode.findPlug("uv")));
            CheckHostCall(modifier.doIt(), what + ": no placement connected");
            SetPlacement(placementNode, texture, geometry);
        }
        // Written when a node has been made, replacing an entry whose node is gone. Later plugs
        // reuse the node as it stands, so its placement comes from the geometry that reached the
        // texture first.
        mTextureFileNodes[texture] = file;
    }

    HDGModifier link;
    DebugCheckStatus(link.connect(HFnDependencyNode(file).findPlug("outColor"), plug));
    CheckHostCall(link.doIt(), what);
}

void RyxSornImport::SetPlacement(HFnDependencyNode& placementNode, const YRyxTexture* texture,
                                 const YRyxGeometry* geometry)
{
    HStatus status;
    // The placement the export reads back as this texture: rotation in the frame, the UV-centre pivot
    // of the rotation added back to the offsets; a surface's U and V exchanged and negated as the
    // export writes them.
    const bool nurbs = geometry && geometry->GetAttributeType() == YRyxNodeAttribute::eNurbs;
    // a surface's U and V are exchanged below; elsewhere a placement has no exchange
    if (!nurbs && texture->GetSwapUV())
        NoteNotCarried("Texture \"" + FileName(*texture) +
                       "\": its U and V exchanged (a placement here has no exchange; the image comes in "
                       "transposed).");
    // The sign is settled before the pivot is worked out, since the pivot depends on the angle the
    // host will really use: a surface's 30 becomes -30 for both.
    const double degrees = nurbs ? -texture->GetRotationW() : texture->GetRotationW();
    double pivotU = 0.0, pivotV = 0.0;
    RyxSornTexturePivot(degrees, pivotU, pivotV);
    double offsetU = texture->GetTranslationU() + pivotU;
    double offsetV = texture->GetTranslationV() + pivotV;
    double repeatU = texture->GetScaleU();
    double repeatV = texture->GetScaleV();
    if (nurbs)
    {
        // For a surface the translation keeps its axis and changes sign, while the pivot and the
        // scale change axis. With both pivots 0, translation (0.25, 0.5) and scale (2, 3) give
        // offsets (-0.25, -0.5) and repeats (3, 2).
        offsetU = -texture->GetTranslationU() - pivotV;
        offsetV = -texture->GetTranslationV() - pivotU;
        repeatU = texture->GetScaleV();
        repeatV = texture->GetScaleU();
        const auto* surface = static_cast<const YRyxNurb*>(geometry);
        // A surface closed in V shifts the U offset, as the axes are exchanged: a V count of 8
        // adds 2 / 8 = 0.25. The count is tested to keep a zero out of the division.
        if (surface->GetVType() == YRyxNurb::eClosed && surface->GetVCount() > 0) offsetU += 2.0 / surface->GetVCount();
        if (surface->GetUType() == YRyxNurb::eClosed && surface->GetUCount() > 0)
            offsetV += 2.0 / surface->GetUCount();
    }
    // Degrees to radians: 90 becomes about 1.5708.
    const double rotate = degrees * 0.017453292519943295;
    const std::pair<const char*, double> values[] = {
        {"offsetU", offsetU}, {"offsetV", offsetV}, {"rotateFrame", rotate}, {"repeatU", repeatU}, {"repeatV", repeatV}};
    // Each attribute is looked up, set and reported by itself, so one that fails does not keep the
    // others from being set.
    for (const auto& [name, value] : values)
    {
        HPlug target = placementNode.findPlug(name, &status);
        if (status) status = target.setValue(value);
        CheckHostCall(status, "Placement of texture \"" + std::string(texture->GetNameWithoutNameSpacePrefix().ToChars()) +
                                  "\": its " + name);
    }
}

void RyxSornImport::ConnectLayeredTexture(FaceAttributes* attributes)
{
    HStatus status;
    const HFnPhongShader phong(attributes->mShader, &status);
    // If the shader cannot be opened, status keeps that failure and the plug stays null; the
    // message then names the plug as "?" and the check below ends the method.
    HPlug color = status ? phong.findPlug("color", &status) : HPlug();
    std::string what = "Layered texture of";
    for (std::size_t i = 0; i < attributes->mTextures.size(); ++i)
        what += std::string(i == 0 ? " \"" : ", \"") +
                attributes->mTextures[i]->GetNameWithoutNameSpacePrefix().ToChars() + "\"";
    what += " on \"" + (status ? PlugText(color) : std::string("?")) + "\"";
    if (!CheckHostCall(status, what)) return;
    // A shader that another geometry of the file shares has its layered texture already when the
    // textures are the same; otherwise the plug keeps what it takes and the textures are missing.
    HPlugArray sources;
    color.connectedTo(sources, true, false);
    // Counts as the same only if the node feeding the plug was made here from the same textures in
    // the same order with the same blend modes. A different order would blend differently, so it
    // is not taken as equal.
    for (unsigned i = 0; i < sources.length(); ++i)
        for (const LayeredTextureMade& made : mLayeredTexturesMade)
            if (sources[i].node() == made.node && made.textures == attributes->mTextures &&
                made.blendModes == attributes->mBlendModes)
                return;
    if (sources.length() > 0)
    {
        NoteHostFailure(what, "the plug already takes \"" + PlugText(sources[0]) + "\"");
        return;
    }

    const std::string name = "layeredTexture" + std::to_string(smLayeredTextureCount++);
    const HObject layered = NodeNamed(RunForName("shadingNode -at layeredTexture"));
    if (layered.isNull())
    {
        CheckHostCall(HStatus::kFailure, what + ": no layered texture made", "Cannot create the texture.");
        return;
    }
    HFnDependencyNode layeredNode(layered, &status);
    layeredNode.setName(HString(name));
    const HPlug inputs = layeredNode.findPlug("inputs", &status);
    if (!CheckHostCall(status, what)) return;
    const int c = static_cast<int>(attributes->mTextures.size());
    for (int i = 0; i < c; ++i)
    {
        // The order is turned round: of three textures the first goes to input 2 and the last to
        // input 0, so later layers get the lower indices.
        const HPlug element = inputs.elementByLogicalIndex(static_cast<unsigned>(c - 1 - i), &status);
        DebugCheckStatus(status);
        // An input that cannot be reached loses its texture, and the others are still connected.
        if (!status) continue;
        const int blend = attributes->mBlendModes[i];
        if (blend == YRyxLayerElementTexture::eModulate2 || blend == YRyxLayerElementTexture::eMaxBlend)
            NoteNotCarried("Layered texture \"" + name + "\", texture \"" + FileName(*attributes->mTextures[i]) +
                           "\": its blend mode " + (blend == YRyxLayerElementTexture::eModulate2 ? "\"modulate 2\"" : "\"max blend\"") +
                           " (it blends as " + (blend == YRyxLayerElementTexture::eModulate2 ? "\"multiply\"" : "\"over\"") + ").");
        HPlug blendMode = FindChildPlug(element, "blendMode");
        // translucent layers blend over those below; additive adds, either modulate multiplies
        DebugCheckStatus(blendMode.setValue(static_cast<short>(blend == 1 ? 4 : blend == 2 || blend == 3 ? 6 : 1)));
        HPlug alpha = FindChildPlug(element, "alpha");
        DebugCheckStatus(alpha.setValue(attributes->mTextures[i]->GetDefaultAlpha()));
        HPlug input = FindChildPlug(element, "color");
        // Goes through the plug overload, so the existing file node of a texture is reused here
        // too, and a failure is reported for that input alone.
        ConnectTexture(input, attributes->mTextures[i], attributes->mGeometry);
    }
    HDGModifier modifier;
    DebugCheckStatus(modifier.connect(layeredNode.findPlug("outColor"), color));
    // Remembered only once the colour really takes it, because the comparison at the top looks for
    // this node as the plug's source.
    if (CheckHostCall(modifier.doIt(), what))
        mLayeredTexturesMade.push_back({layered, attributes->mTextures, attributes->mBlendModes});
}

// Returns true when there is nothing to set, and false when the colour count does not fit the
// points or the host refuses. The polygons and corners of hostMesh must be in the same order as
// those of mesh.
bool RyxSornImport::SetVertexColors(YRyxMesh* mesh, HFnMesh& hostMesh)
{
    const YRyxLayer* layer = mesh ? mesh->GetLayer(0, YRyxLayerElement::eVertexColor) : nullptr;
    const YRyxLayerElementVertexColor* element = layer ? layer->GetVertexColors() : nullptr;
    if (!element) return true;
    const auto& direct = element->mDirectArray;
    // A colour with all four parts 0 is taken as "not set" and left out. Black with alpha 1 is a
    // real colour and is kept.
    auto visible = [](const YRyxColor& c)
    { return c.mRed != 0.0 || c.mGreen != 0.0 || c.mBlue != 0.0 || c.mAlpha != 0.0; };
    auto toHost = [](const YRyxColor& c)
    {
        return HColor(static_cast<float>(c.mRed), static_cast<float>(c.mGreen), static_cast<float>(c.mBlue),
                      static_cast<float>(c.mAlpha));
    };
    HColorArray colors;
    HIntArray vertices, faces;
    if (element->mMappingMode == YRyxLayerElement::eByControlPoint && element->mReferenceMode == YRyxLayerElement::eDirect)
    {
        const int points = mesh->GetControlPointsCount();
        // One colour per point is required here, since the loop reads both with the same index.
        if (direct.GetCount() != points) return false;
        for (int i = 0; i < points; ++i)
        {
            // Points without a colour are skipped in both arrays at once, so entry i of colors
            // still belongs to entry i of vertices.
            if (!visible(direct[i])) continue;
            colors.append(toHost(direct[i]));
            vertices.append(i);
        }
        return static_cast<bool>(hostMesh.setVertexColors(colors, vertices));
    }
    if (element->mMappingMode == YRyxLayerElement::eNone) return true;
    // Every other way the colours are stored, each corner's own, set on its face-vertex.
    HStatus status;
    HItMeshPolygon polygon(hostMesh.dagPath(), HObject(), &status);
    // Counts corners over the whole mesh, not within a polygon. In a mesh of quads, corner 2 of
    // polygon 1 is number 6.
    int corner = 0;
    // The host's iterator moves in step with j, and the loop stops at whichever mesh runs out of
    // polygons first.
    for (int j = 0; j < mesh->GetPolygonCount() && !polygon.isDone(); ++j, polygon.next())
    {
        const int size = mesh->GetPolygonSize(j);
        // corner is raised in the loop header so that a skipped corner is counted too; otherwise
        // every colour stored per corner after it would be read from the wrong place.
        for (int k = 0; k < size; ++k, ++corner)
        {
            // Resolves the element's mapping and reference modes to a place in the direct array,
            // from the control point, the corner number or the polygon. A negative result means
            // this corner has no colour.
            const int at = YDirectIndexAt(*element, mesh->GetPolygonVertex(j, k), corner, j);
            const YRyxColor* c = at >= 0 ? &direct[at] : nullptr;
            if (!c || !visible(*c)) continue;
            // The host's own vertex number for this corner, as setFaceVertexColors addresses a
            // colour by face and vertex.
            const int vertex = polygon.vertexIndex(k);
            if (vertex < 0) continue;
            colors.append(toHost(*c));
            vertices.append(vertex);
            faces.append(j);
        }
    }
    // No visible colour at all is a success, and the host is not called with empty arrays.
    if (colors.length() == 0) return true;
    return static_cast<bool>(hostMesh.setFaceVertexColors(colors, faces, vertices));
}

// Does two things: puts the take's default translation, rotation and scale on the host transform,
// then works out the node's global transform and stores it on the node. The second part reads the
// parent's stored globals, so a parent must be handled before its children.
void RyxSornImport::SetDefaultGeometry(RyxSornNode* node, HFnTransform& transform)
{
    YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
    if (!take) return;
    double t[3], r[3], s[3];
    SetTransformVector(t, take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ());
    SetTransformVector(r, take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ());
    SetTransformVector(s, take->GetScaleX(), take->GetScaleY(), take->GetScaleZ());
    DebugCheckStatus(transform.setTranslation(HVector(t[0], t[1], t[2]), HSpace::kTransform));
    // Preset, because GetRotationOrder writes its answer into this variable.
    ERotationOrder order = eEulerXYZ;
    node->GetRotationOrder(YRyxNode::eDestinationSet, order);
    // Indexed by the file's order and holding the host's order plus one, which the cast below
    // takes off again: file order 1 reads 4 and becomes host order 3.
    static const int kHostOrder[6] = {1, 4, 2, 5, 3, 6};
    const int sdk = static_cast<int>(order);
    // An order outside the table leaves the host's rotation as it was; translation and scale are
    // set regardless.
    if (sdk >= 0 && sdk < 6)
        DebugCheckStatus(transform.setRotation(HEulerRotation(
            RyxSornUtility::Unscale(r[0], 57.29577951308232), RyxSornUtility::Unscale(r[1], 57.29577951308232),
            RyxSornUtility::Unscale(r[2], 57.29577951308232),
            static_cast<HEulerRotation::RotationOrder>(kHostOrder[sdk] - 1))));
    DebugCheckStatus(transform.setScale(s));

    // Local matrix: rotation rows scaled by S, T as the translation row.
    double local[16];
    std::copy(YmIdentity, YmIdentity + 16, local);
    YmIJKtoR(local, r[0], r[1], r[2], 0);
    // Each rotation row is multiplied by its own scale factor, so a row's length carries the
    // scale. The lengths taken further down rely on this layout.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            local[4 * row + c] *= s[row];
    local[12] = t[0];
    local[13] = t[1];
    local[14] = t[2];
    // A node directly under the root skips this step, and its local matrix already serves as the
    // global one. Deeper nodes are combined with the parent's stored global values.
    if (auto* parent = static_cast<RyxSornNode*>(node->GetParent()); parent && parent->GetParent())
    {
        double matrix[16];
        std::copy(YmIdentity, YmIdentity + 16, matrix);
        const YgeRVector& pr = parent->GetGlobalRotation();
        const YgeSVector& ps = parent->GetGlobalScaling();
        const YgeTVector& pt = parent->GetGlobalTranslation();
        YmIJKtoR(matrix, pr.X, pr.Y, pr.Z, 0);
        const double scale[3] = {ps.X, ps.Y, ps.Z};
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                matrix[4 * row + c] *= scale[row];
        matrix[12] = pt.X;
        matrix[13] = pt.Y;
        matrix[14] = pt.Z;
        // The product goes back into local, which holds the node's global matrix from here on.
        YmAA(local, matrix, local);
    }
    YgeTVector globalT;
    globalT.X = local[12];
    globalT.Y = local[13];
    globalT.Z = local[14];
    double length[3];
    // The length of a row is the scale on that axis: a row of (0, 3, 4) gives 5.
    for (int row = 0; row < 3; ++row)
        length[row] = std::sqrt(local[4 * row] * local[4 * row] + local[4 * row + 1] * local[4 * row + 1] +
                                local[4 * row + 2] * local[4 * row + 2]);
    const double* a = local;
    const double* b = local + 4;
    const double* c = local + 8;
    // The triple product of the three rows, (a x b) . c. It is negative when the matrix mirrors.
    const double triple = (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] +
                          (a[0] * b[1] - a[1] * b[0]) * c[2];
    // A mirror is put on all three axes: scale (-1, 1, 1) comes back as (-1, -1, -1), and the
    // rotation takes up the difference. This must happen before the division below, which then
    // leaves rows without a mirror for the angles to be read from.
    if (triple < 0.0)
        for (double& l : length)
            l = -l;
    double rotation[16];
    std::copy(YmIdentity, YmIdentity + 16, rotation);
    // Dividing by the lengths takes the scale out of the rows. An axis scaled to 0 gives a row of
    // zeros in place of a division by zero.
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            rotation[4 * row + k] = length[row] != 0.0 ? local[4 * row + k] / length[row] : 0.0;
    double euler[3];
    YmRtoVXYZ(euler, rotation);
    YgeRVector globalR;
    globalR.X = euler[0];
    globalR.Y = euler[1];
    globalR.Z = euler[2];
    YgeSVector globalS;
    globalS.X = length[0];
    globalS.Y = length[1];
    globalS.Z = length[2];
    // Stored for the node's children, which read these three values as their parent's when their
    // own turn comes.
    node->SetGlobalTranslation(globalT);
    node->SetGlobalRotation(globalR);
    node->SetGlobalScaling(globalS);
}

// The import's material pass on hand-built SDK and host scenes: shaders shared by name, a shading
// group per slot, face assignment by polygon and by polygon vertex, damaged index arrays, and file
// and layered textures.
#include "plugin/ryxsornimport.h"

#include <cmath>

#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxpatch.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxscene.h"
#include "sornapi/hfnmesh.h"
#include "sornapi/hfnset.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hfnshader.h"
#include "sornapi/hscenefile.h"
#include "sornapi/hselection.h"

using namespace ryxsdk_600;

namespace
{
class RyxSornImportMaterialTest : public ImportPassTest
{
protected:
    void SetUp() override
    {
        ImportPassTest::SetUp();
        Params()->SetImportType(YRyxUserParams::kCreate);
    }

    // A host strip of count quads (transform name, shape name + "Shape") and an SDK mesh node bound
    // to it, with the same polygons.
    YRyxMesh* Strip(const std::string& name, int count, RyxSornNode** made = nullptr)
    {
        std::string points, polygons;
        for (int i = 0; i <= count; ++i)
            points += " " + std::to_string(i) + " 0 0 " + std::to_string(i) + " 1 0";
        for (int i = 0; i < count; ++i)
            polygons += " 4 " + std::to_string(2 * i) + " " + std::to_string(2 * i + 2) + " " +
                        std::to_string(2 * i + 3) + " " + std::to_string(2 * i + 1);
        std::string error;
        EXPECT_TRUE(HSceneFile::load("node transform " + name + "\nnode mesh " + name + "Shape -parent |" + name +
                                         "\nmesh |" + name + "|" + name + "Shape -points" + points + " -polygons" +
                                         polygons + "\n",
                                     error))
            << error;
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name.c_str()));
        m_scene->GetRootNode()->AddChild(node);
        HDagPath path;
        EXPECT_TRUE(ExtractPath(("|" + name).c_str(), path));
        node->SetDagPath(&path);
        YRyxMesh* mesh = Manager().CreateYRyxMesh();
        node->SetNodeAttribute(mesh);
        mesh->InitControlPoints(2 * count + 2);
        for (int i = 0; i < count; ++i)
        {
            mesh->BeginPolygon();
            for (int c : {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1})
                mesh->AddPolygon(c);
        }
        if (made) *made = node;
        return mesh;
    }
    // Materials named as given on layer 0, read through indices in that mapping mode.
    YRyxLayerElementMaterial* Materials(YRyxMesh* mesh, const std::vector<const char*>& names,
                                        YRyxLayerElement::EMappingMode mode, const std::vector<int>& indices)
    {
        for (const char* name : names)
            mesh->AM(Manager().CreateYRyxMaterial(name), 0);
        YRyxLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
        element->mMappingMode = mode;
        element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
        element->mIndexArray.Clear();
        for (int i : indices)
            element->mIndexArray.Add(i);
        return element;
    }
    static HObject Node(const std::string& name)
    {
        HSelectionList list;
        HObject node;
        if (!list.add(HString(name)) || !list.getDependNode(0, node)) return HObject();
        return node;
    }
    // The group's members as the host writes them.
    static std::vector<std::string> Members(const std::string& group)
    {
        HSelectionList members;
        EXPECT_TRUE(HFnSet(Node(group)).getMembers(members, false)) << group;
        HStringArray strings;
        members.getSelectionStrings(strings);
        std::vector<std::string> out;
        for (unsigned i = 0; i < strings.length(); ++i)
            out.push_back(strings[i].str());
        return out;
    }
    // The name of the shader connected to the group.
    static std::string ShaderOf(const std::string& group)
    {
        HPlugArray sources;
        HFnDependencyNode(Node(group)).findPlug("surfaceShader").connectedTo(sources, true, false);
        return sources.length() == 1 ? HFnDependencyNode(sources[0].node()).name().str() : std::string();
    }
    void Run()
    {
        for (int i = 0; i < m_scene->GetRootNode()->GetChildCount(false); ++i)
            m_import.BuildMaterialInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()->GetChild(i)));
    }

};

// A mesh without materials: one default phong and one group, nothing assigned.
TEST_F(RyxSornImportMaterialTest, MeshWithoutMaterialsGetsOneEmptyDefaultGroup)
{
    Strip("plain", 2);
    Run();
    EXPECT_TRUE(Members("plainSG").empty());
    const HFnPhongShader phong(Node(ShaderOf("plainSG")));
    EXPECT_FLOAT_EQ(phong.cosPower(), 3.0f);
    EXPECT_FLOAT_EQ(phong.color().r, 0.5f);
    EXPECT_FLOAT_EQ(phong.specularColor().g, 0.3f);
    EXPECT_FLOAT_EQ(phong.ambientColor().b, 0.4f);
    EXPECT_FLOAT_EQ(phong.transparency().r, 0.0f);
    EXPECT_TRUE(m_import.mMaterialShaderList.empty());
}

// By polygon: each group gets its compact ranges; a shared material name shares one shader across
// meshes while each mesh has its own groups; values come from the material;
// index values naming no slot and a short index array leave those polygons out.
TEST_F(RyxSornImportMaterialTest, ByPolygonRangesSharedShadersAndBadIndices)
{
    YRyxMesh* a = Strip("a", 6);
    Materials(a, {"wood", ""}, YRyxLayerElement::eByPolygon, {0, 0, 0, 1, 1, 0});
    a->GM(0, 0)->SetShininess(0.5);
    a->GM(0, 0)->SetDiffuse(YRyxColor(0.1, 0.2, 0.3));
    a->GM(0, 0)->SetOpacity(0.75);
    YRyxMesh* b = Strip("b", 5);
    // 7 and -2 name no slot; polygon 4 has no index at all
    Materials(b, {"wood"}, YRyxLayerElement::eByPolygon, {7, 0, -2, 0});
    Run();

    EXPECT_EQ(Members("aSG"), (std::vector<std::string>{"aShape.f[0:2]", "aShape.f[5]"}));
    EXPECT_EQ(Members("aSG1"), (std::vector<std::string>{"aShape.f[3:4]"}));
    EXPECT_EQ(Members("bSG"), (std::vector<std::string>{"bShape.f[1]", "bShape.f[3]"}));
    EXPECT_EQ(ShaderOf("aSG"), "wood");
    EXPECT_EQ(ShaderOf("bSG"), "wood");
    EXPECT_EQ(ShaderOf("aSG1"), "Name"); // the SDK names an empty name "Name"
    const HFnPhongShader wood(Node("wood"));
    EXPECT_FLOAT_EQ(wood.cosPower(), 64.0f);
    EXPECT_FLOAT_EQ(wood.color().g, 0.2f);
    EXPECT_FLOAT_EQ(wood.transparency().b, 0.25f);
    ASSERT_EQ(m_import.mMaterialShaderList.size(), 2u);
}

// By polygon vertex: the majority of a polygon's corners wins, the first value on a tie; a corner
// without an index does not vote.
TEST_F(RyxSornImportMaterialTest, ByPolygonVertexMajority)
{
    // strip of 3 quads, each corner its own index: quad 0 {0, 1, 1, 0} tie -> slot 0; quad 1
    // {1, 2, 2, 1} tie -> 1; quad 2 {-1, -1, 2, -1} -> 2
    YRyxMesh* mesh = Strip("m", 3);
    Materials(mesh, {"x", "y", "z"}, YRyxLayerElement::eByPolygonVertex, {0, 1, 1, 0, 1, 2, 2, 1, -1, -1, 2, -1});
    Run();
    EXPECT_EQ(Members("mSG"), (std::vector<std::string>{"mShape.f[0]"}));
    EXPECT_EQ(Members("mSG1"), (std::vector<std::string>{"mShape.f[1]"}));
    EXPECT_EQ(Members("mSG2"), (std::vector<std::string>{"mShape.f[2]"}));
}

// Exclusive merge and merged nodes make nothing; a merged node's children are still visited.
TEST_F(RyxSornImportMaterialTest, ExclusiveMergeAndMergedNodes)
{
    RyxSornNode* parent = nullptr;
    Strip("p", 1, &parent);
    parent->mMerged = true;
    RyxSornNode* child = nullptr;
    Strip("c", 1, &child);
    m_scene->GetRootNode()->RemoveChild(child);
    parent->AddChild(child);
    Params()->SetImportType(YRyxUserParams::kExclusiveMerge);
    Run();
    EXPECT_TRUE(Node("cSG").isNull());
    Params()->SetImportType(YRyxUserParams::kCreate);
    Run();
    EXPECT_TRUE(Node("pSG").isNull());
    EXPECT_FALSE(Node("cSG").isNull());
}

// Textures: one texture goes to the shader's colour with its placement values; a relative name is
// stored absolute; three textures make one layered texture whose inputs hold them in reverse; an
// index beyond the texture array skips the record.
TEST_F(RyxSornImportMaterialTest, FileAndLayeredTextures)
{
    // mesh "one": polygon 0 on material 0 with texture 0, polygon 1 on material 1 whose texture
    // index points beyond the array
    YRyxMesh* one = Strip("one", 2);
    Materials(one, {"single", "other"}, YRyxLayerElement::eByPolygon, {0, 1});
    YRyxTexture* wood = Manager().CreateYRyxTexture("woodTex");
    wood->SetFileName("maps/wood.png");
    wood->SetScale(2.0, 3.0);
    wood->SetTranslation(0.25, 0.5);
    wood->SetRotation(0.0, 0.0, 90.0);
    auto* element = new YRyxLayerElementTexture;
    element->mMappingMode = YRyxLayerElement::eByPolygon;
    element->mDirectArray.Add(wood);
    element->mIndexArray.Add(0);
    element->mIndexArray.Add(5);
    one->GetLayer(0)->SetTextures(element);

    // mesh "three": one material, three layers each with a texture (the empty-named one ignored,
    // the first met twice counted once)
    YRyxMesh* three = Strip("three", 1);
    Materials(three, {"layered"}, YRyxLayerElement::eAllSame, {0});
    const char* files[] = {"/t/a.png", "/t/b.png", "", "/t/c.png"};
    std::vector<YRyxTexture*> textures;
    for (int i = 0; i < 4; ++i)
    {
        textures.push_back(Manager().CreateYRyxTexture(("tex" + std::to_string(i)).c_str()));
        textures.back()->SetFileName(files[i]);
    }
    const std::vector<std::vector<YRyxTexture*>> layers = {
        {textures[0]}, {textures[1]}, {textures[2]}, {textures[0]}, {textures[3]}};
    for (std::size_t l = 0; l < layers.size(); ++l)
    {
        while (three->GetLayerCount() <= static_cast<int>(l))
            three->CreateLayer();
        auto* e = new YRyxLayerElementTexture;
        e->mMappingMode = YRyxLayerElement::eAllSame;
        e->mBlendMode = l == 1 ? YRyxLayerElementTexture::eAdd : YRyxLayerElementTexture::eTranslucent;
        e->mDirectArray.Add(layers[l][0]);
        e->mIndexArray.Add(0);
        three->GetLayer(static_cast<int>(l))->SetTextures(e);
    }
    const int before = RyxSornImport::smLayeredTextureCount;
    Run();

    // the single texture: placement values and an absolute file name
    HPlugArray sources;
    HFnDependencyNode(Node("single")).findPlug("color").connectedTo(sources, true, false);
    ASSERT_EQ(sources.length(), 1u);
    const HFnDependencyNode file(sources[0].node());
    EXPECT_EQ(file.name().str(), "woodTex");
    HString fileName;
    file.findPlug("fileTextureName").getValue(fileName);
    EXPECT_EQ(fileName.str().front(), '/');
    EXPECT_NE(fileName.str().find("maps/wood.png"), std::string::npos);
    HPlugArray placement;
    file.findPlug("uv").connectedTo(placement, true, false);
    ASSERT_EQ(placement.length(), 1u);
    const HFnDependencyNode place(placement[0].node());
    double value = 0.0;
    // the translation with the pivot of a quarter turn about (0.5, 0.5) added back: (1, 0)
    place.findPlug("offsetU").getValue(value);
    EXPECT_DOUBLE_EQ(value, 1.25);
    place.findPlug("offsetV").getValue(value);
    EXPECT_DOUBLE_EQ(value, 0.5);
    place.findPlug("repeatU").getValue(value);
    EXPECT_DOUBLE_EQ(value, 2.0);
    place.findPlug("rotateFrame").getValue(value);
    EXPECT_NEAR(value, 1.5707963267948966, 1e-9);
    HFnDependencyNode(Node("other")).findPlug("color").connectedTo(sources, true, false);
    EXPECT_EQ(sources.length(), 0u);

    // three textures in one layered texture, the first the last input
    EXPECT_EQ(RyxSornImport::smLayeredTextureCount, before + 1);
    const std::string layeredName = "layeredTexture" + std::to_string(before);
    HFnDependencyNode(Node("layered")).findPlug("color").connectedTo(sources, true, false);
    ASSERT_EQ(sources.length(), 1u);
    EXPECT_EQ(HFnDependencyNode(sources[0].node()).name().str(), layeredName);
    const HPlug inputs = HFnDependencyNode(Node(layeredName)).findPlug("inputs");
    const char* expected[] = {"tex3", "tex1", "tex0"};
    // translucent layers blend "over" (1), additive ones "add" (4)
    const short blends[] = {1, 4, 1};
    for (unsigned i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const HPlug input = inputs.elementByLogicalIndex(i);
        HPlugArray in;
        for (unsigned c = 0; c < input.numChildren(); ++c)
        {
            const HPlug child = input.child(c);
            const std::string name = child.partialName().str();
            if ((name.find("color") != std::string::npos || name.find(".c") != std::string::npos) &&
                child.connectedTo(in, true, false) && in.length() == 1)
            {
                EXPECT_EQ(HFnDependencyNode(in[0].node()).name().str(), expected[i]);
            }
            if (name.find("blendMode") != std::string::npos || name.find("bm") != std::string::npos)
            {
                short blend = -1;
                child.getValue(blend);
                EXPECT_EQ(blend, blends[i]);
            }
        }
        EXPECT_EQ(in.length(), 1u);
    }
}
// Vertex colours: by control point with too few colours sets nothing; by polygon vertex through
// indices sets every corner but the (0, 0, 0, 0) ones and those whose index is out of range.
TEST_F(RyxSornImportMaterialTest, VertexColors)
{
    YRyxMesh* mesh = Strip("v", 1); // one quad, corners on points 0, 2, 3, 1
    auto* element = new YRyxLayerElementVertexColor;
    mesh->GetLayer(0)->SetVertexColors(element);
    element->mMappingMode = YRyxLayerElement::eByControlPoint;
    element->mReferenceMode = YRyxLayerElement::eDirect;
    element->mDirectArray.Add(YRyxColor(1, 0, 0, 1));
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|v|vShape", path));
    HFnMesh host(path);
    EXPECT_FALSE(m_import.SetVertexColors(mesh, host));
    HColorArray colors;
    host.getFaceVertexColors(colors);
    for (unsigned i = 0; i < colors.length(); ++i)
        EXPECT_FLOAT_EQ(colors[i].r, -1.0f) << i;

    element->mMappingMode = YRyxLayerElement::eByPolygonVertex;
    element->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    element->mDirectArray.Add(YRyxColor(0, 0, 0, 0));
    element->mDirectArray.Add(YRyxColor(0, 0.5, 0, 0.25));
    for (int i : {2, 1, 9, 0})
        element->mIndexArray.Add(i);
    EXPECT_TRUE(m_import.SetVertexColors(mesh, host));
    host.getFaceVertexColors(colors);
    ASSERT_EQ(colors.length(), 4u);
    EXPECT_FLOAT_EQ(colors[0].g, 0.5f);
    EXPECT_FLOAT_EQ(colors[0].a, 0.25f);
    EXPECT_FLOAT_EQ(colors[1].r, -1.0f); // transparent black is never written
    EXPECT_FLOAT_EQ(colors[2].r, -1.0f); // index 9 names no colour
    EXPECT_FLOAT_EQ(colors[3].r, 1.0f);
}
// Default geometry: the child's global transform is built on the parent's recorded one; a mirrored
// parent gives a negative triple product, so all three scales come out negated.
TEST_F(RyxSornImportMaterialTest, DefaultGeometryUnderMirroredParent)
{
    std::string error;
    ASSERT_TRUE(HSceneFile::load("node transform p\nnode transform c -parent |p\n", error)) << error;
    auto* parent = static_cast<RyxSornNode*>(Manager().CreateYRyxNode("p"));
    auto* child = static_cast<RyxSornNode*>(Manager().CreateYRyxNode("c"));
    m_scene->GetRootNode()->AddChild(parent);
    parent->AddChild(child);
    YgeSVector mirrored;
    mirrored.X = -1.0;
    mirrored.Y = 2.0;
    mirrored.Z = 1.0;
    parent->SetGlobalScaling(mirrored);
    YgeTVector moved;
    moved.X = 5.0;
    parent->SetGlobalTranslation(moved);
    HDagPath path;
    ASSERT_TRUE(ExtractPath("|p|c", path));
    HFnTransform transform(path);
    m_import.SetDefaultGeometry(child, transform);
    const YgeSVector& s = child->GetGlobalScaling();
    EXPECT_NEAR(s.X, -1.0, 1e-9);
    EXPECT_NEAR(s.Y, -2.0, 1e-9);
    EXPECT_NEAR(s.Z, -1.0, 1e-9);
    EXPECT_NEAR(std::fabs(child->GetGlobalRotation().X), 180.0, 1e-6);
    EXPECT_NEAR(child->GetGlobalTranslation().X, 5.0, 1e-9);
}

// By control point: the warning dialog when the UI is on, none when off; a polygon's corners
// {a, b, b, c} go to b, a tie to the first value.
TEST_F(RyxSornImportMaterialTest, ByControlPointWarnsAndVotes)
{
    for (const bool showUI : {true, false})
    {
        SCOPED_TRACE(showUI);
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, showUI);
        host().record().clear();
        const std::string name = showUI ? "cp" : "quiet";
        // quad 0 {0,2,3,1} reads {0, 1, 1, 2}; quad 1 {2,4,5,3} reads {1, 2, 2, 1}
        YRyxMesh* mesh = Strip(name, 2);
        Materials(mesh, {"x", "y", "z"}, YRyxLayerElement::eByControlPoint, {0, 2, 1, 1, 2, 2});
        m_import.BuildMaterialInformation(static_cast<RyxSornNode*>(
            m_scene->GetRootNode()->GetChild(m_scene->GetRootNode()->GetChildCount(false) - 1)));
        EXPECT_TRUE(Members(name + "SG").empty());
        EXPECT_EQ(Members(name + "SG1"), (std::vector<std::string>{name + "Shape.f[0:1]"}));
        EXPECT_TRUE(Members(name + "SG2").empty());
        const std::vector<HRecordEntry> shown = dialogs();
        ASSERT_EQ(shown.size(), showUI ? 1u : 0u);
        if (showUI)
        {
            EXPECT_EQ(shown[0].title, "RYX import warning");
            EXPECT_EQ(shown[0].message,
                      "Materials assigned by Control Points. Results may differ from original assignment.");
        }
    }
}

// A surface or a patch goes whole to its material's group; a surface's placement swaps the repeats
// and the translations, negates the rotation and the translations and shifts the offsets of its
// closed directions, a patch's stays as a mesh's (each with the rotation's pivot added back).
TEST_F(RyxSornImportMaterialTest, SurfacesAndPatchesGoWholeWithTheirPlacement)
{
    for (const bool patchNode : {false, true})
    {
        SCOPED_TRACE(patchNode ? "patch" : "surface");
        const std::string name = patchNode ? "patchy" : "sheet";
        YRyxPatch* patch = Manager().CreateYRyxPatch();
        patch->InitControlPoints(4, YRyxPatch::eLinear, 4, YRyxPatch::eBezier);
        patch->SetClosed(true, false);
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 4; ++u)
                patch->GetControlPoints()[u + 4 * v] = YRyxVector4(u, v, 0, 1.0);
        YRyxGeometryConverter* converter = Manager().CreateYRyxGeometryConverter();
        YRyxNurb* nurb = converter->ConvertPatchToNurb(patch);
        Manager().DestroyYRyxGeometryConverter(converter);
        ASSERT_NE(nurb, nullptr);
        ASSERT_EQ(nurb->GetUType(), YRyxNurb::eClosed);
        ASSERT_NE(nurb->GetVType(), YRyxNurb::eClosed);
        const int uCount = nurb->GetUCount();
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name.c_str()));
        m_scene->GetRootNode()->AddChild(node);
        node->SetNodeAttribute(nurb);
        m_import.CreateNurbGeometry(node);
        ASSERT_NE(node->GetDagPath(), nullptr);
        YRyxGeometry* geometry = nurb;
        if (patchNode)
        {
            node->SetNodeAttribute(patch);
            Manager().DestroyYRyxNodeAttribute(nurb);
            geometry = patch;
        }
        else
            Manager().DestroyYRyxNodeAttribute(patch);

        geometry->AM(Manager().CreateYRyxMaterial((name + "Mat").c_str()), 0);
        YRyxTexture* texture = Manager().CreateYRyxTexture((name + "Tex").c_str());
        texture->SetFileName("/t/skin.png");
        texture->SetScale(2.0, 3.0);
        texture->SetTranslation(0.25, 0.5);
        texture->SetRotation(0.0, 0.0, 90.0);
        auto* element = new YRyxLayerElementTexture;
        element->mMappingMode = YRyxLayerElement::eAllSame;
        element->mDirectArray.Add(texture);
        element->mIndexArray.Add(0);
        geometry->GetLayer(0)->SetTextures(element);
        m_import.BuildMaterialInformation(node);

        const std::vector<std::string> members = Members(name + "SG");
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members[0], name) << "the node's own path";
        HPlugArray sources;
        HFnDependencyNode(Node(name + "Mat")).findPlug("color").connectedTo(sources, true, false);
        ASSERT_EQ(sources.length(), 1u);
        HPlugArray placement;
        HFnDependencyNode(sources[0].node()).findPlug("uv").connectedTo(placement, true, false);
        ASSERT_EQ(placement.length(), 1u);
        const HFnDependencyNode place(placement[0].node());
        const double quarter = 90.0 * 0.017453292519943295;
        const std::pair<const char*, double> expected[] = {{"offsetU", patchNode ? 1.25 : -1.25},
                                                           {"offsetV", patchNode ? 0.5 : -0.5 + 2.0 / uCount},
                                                           {"rotateFrame", patchNode ? quarter : -quarter},
                                                           {"repeatU", patchNode ? 2.0 : 3.0},
                                                           {"repeatV", patchNode ? 3.0 : 2.0}};
        for (const auto& [plug, value] : expected)
        {
            double got = -99.0;
            place.findPlug(plug).getValue(got);
            EXPECT_NEAR(got, value, 1e-9) << plug;
        }
    }
}
} // namespace

// Host failures the passes noted are reported once, with the file, in one dialog when the import
// shows its messages; then they are forgotten.
TEST_F(RyxSornImportMaterialTest, HostFailuresReportedOnceInOneDialog)
{
    Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
    m_import.mHostFailures = {"Texture \"a\" (\"/a.png\") on \"s.color\" (Failure)", "Mesh \"m\": normals (Failure)"};
    m_import.ReportHostFailures();
    const std::vector<HRecordEntry> shown = dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "RYX import error");
    EXPECT_NE(shown[0].message.find("The host refused part of file"), std::string::npos) << shown[0].message;
    EXPECT_NE(shown[0].message.find("Mesh \"m\": normals (Failure)"), std::string::npos) << shown[0].message;
    EXPECT_TRUE(m_import.mHostFailures.empty());
    m_import.ReportHostFailures();
    EXPECT_EQ(dialogs().size(), 1u) << "nothing more to say";
}

// tinyobjloader, a reader of its own, against ours: it reads what our writer writes (names, face
// sizes, vertex, texture and normal indices, positions, materials and their maps with their scale
// and offset), and both read the public OBJ files of other writers to the same vertices, faces,
// groups and materials.
#include "formats3d/tests/yryxobjtest.h"
#include "foundation/tests/corpusfolder.h"

// Positions in double precision, as ours: the double library defines TINYOBJLOADER_USE_DOUBLE.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

using namespace ryxsdk_600;

namespace
{

// One parse by tinyobjloader with its outcome. The shapes, materials and coordinates are handed
// out by the reader as references into itself, so this object must outlive them.
struct TinyObjFile
{
    bool ok = false;
    std::string error;
    tinyobj::ObjReader reader;
};

// Fills the given object: ok is set only if the parse succeeded and the reader holds a valid
// result, and error takes the reader's text in either case.
void ParseWithTinyObj(TinyObjFile& file, const std::string& path)
{
    tinyobj::ObjReaderConfig config;
    // Faces keep their corners. The default would split each quad into two triangles, and the six
    // faces of a cube would count as twelve.
    config.triangulate = false;
    // Material files are named relative to the OBJ file, so they are looked for in its folder and
    // not in the working directory.
    config.mtl_search_path = std::filesystem::path(path).parent_path().string();
    file.ok = file.reader.ParseFromFile(path, config) && file.reader.Valid();
    file.error = file.reader.Error();
}

// What both readers can be compared by: per face its corner positions (rounded), with the counts.
struct ObjCounts
{
    size_t vertices = 0; // distinct positions faces use
    size_t faces = 0;
    size_t groups = 0;   // groups (shapes) holding faces
    size_t materials = 0; // distinct materials faces use
    // Each face's corner coordinates, the faces sorted.
    std::vector<std::vector<double>> faceShapes;
};

// Makes a position into text that can be a key in a set. Both counts go through here, so equal
// positions are merged by the same rounding for either reader.
std::string Corner(double x, double y, double z)
{
    const double v[3] = {x, y, z};
    return ftestobj::Vector(v, 3);
}

// The two readers' numbers may differ in the last bits.
bool SameFaces(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b)
{
    // Faces are compared pairwise by place, which needs both lists sorted beforehand, as the two
    // counting functions leave them.
    if (a.size() != b.size()) return false;
    for (size_t f = 0; f < a.size(); ++f)
    {
        if (a[f].size() != b[f].size()) return false;
        // The tolerance is 1e-9 for values up to 1 and grows with larger ones: at 2000 it is 2e-6.
        for (size_t k = 0; k < a[f].size(); ++k)
            if (std::fabs(a[f][k] - b[f][k]) > 1e-9 * std::max(1.0, std::fabs(a[f][k]))) return false;
    }
    return true;
}

ObjCounts CountTinyObj(const tinyobj::ObjReader& reader)
{
    ObjCounts counts;
    // One flat array, three numbers per vertex: vertex i begins at 3 * i.
    const std::vector<tinyobj::real_t>& v = reader.GetAttrib().vertices;
    std::set<std::string> positions;
    std::set<int> materials;
    for (const tinyobj::shape_t& shape : reader.GetShapes())
    {
        // A shape without faces is not a group here, just as CountOurs passes over a mesh without
        // polygons.
        if (shape.mesh.num_face_vertices.empty()) continue;
        ++counts.groups;
        // Runs over the corners of the whole shape and is not reset per face: after a quad, the
        // next face begins at corner 4.
        size_t at = 0;
        for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f)
        {
            std::vector<double> face;
            for (size_t k = 0; k < size_t(shape.mesh.num_face_vertices[f]); ++k)
            {
                const size_t i = size_t(shape.mesh.indices[at++].vertex_index);
                positions.insert(Corner(v[3 * i], v[3 * i + 1], v[3 * i + 2]));
                face.insert(face.end(), {v[3 * i], v[3 * i + 1], v[3 * i + 2]});
            }
            counts.faceShapes.push_back(face);
            ++counts.faces;
            // A negative identifier means a face without a material, which adds nothing to the
            // count.
            if (f < shape.mesh.material_ids.size() && shape.mesh.material_ids[f] >= 0) materials.insert(shape.mesh.material_ids[f]);
        }
    }
    counts.vertices = positions.size();
    counts.materials = materials.size();
    // The readers may meet the faces in different orders, and only sorted lists can be compared
    // place by place.
    std::sort(counts.faceShapes.begin(), counts.faceShapes.end());
    return counts;
}

// Takes the same counts from the scene our reader built, by the same rules as CountTinyObj.
// Positions are the control points as they stand, without the transforms of the nodes.
ObjCounts CountOurs(YRyxScene& scene)
{
    ObjCounts counts;
    std::set<std::string> positions;
    std::set<YRyxMaterial*> materials;
    // A stack of nodes still to visit, instead of recursion. It takes the last child first, which
    // does not matter as the results are sets, sums and a sorted list.
    std::vector<YRyxNode*> stack = {scene.GetRootNode()};
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetChildCount(); ++i)
            stack.push_back(node->GetChild(i));
        YRyxMesh* mesh = node->GetMesh();
        if (!mesh || mesh->GetPolygonCount() == 0) continue;
        ++counts.groups;
        // Materials are counted only where each polygon has its own index. With another mapping
        // the pointer stays null and the mesh adds no material.
        const int* materialIndices = mesh->GetMaterialMappingMode() == YRyxLayerElement::eByPolygon ? mesh->GetMaterialIndices() : nullptr;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            std::vector<double> face;
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            {
                const YRyxVector4& point = mesh->GetControlPoints()[mesh->GetPolygonVertex(p, k)];
                positions.insert(Corner(point[0], point[1], point[2]));
                face.insert(face.end(), {point[0], point[1], point[2]});
            }
            counts.faceShapes.push_back(face);
            ++counts.faces;
            // The set holds pointers, so a material shared by several meshes counts once.
            if (YRyxMaterial* material = materialIndices ? mesh->GM(materialIndices[p], 0) : nullptr) materials.insert(material);
        }
    }
    counts.vertices = positions.size();
    counts.materials = materials.size();
    std::sort(counts.faceShapes.begin(), counts.faceShapes.end());
    return counts;
}

// Per material name: ambient, diffuse and specular colours and the opacity.
using TinyObjMaterials = std::map<std::string, std::vector<double>>;

// Ten numbers per material: 0 to 2 ambient, 3 to 5 diffuse, 6 to 8 specular, 9 the opacity.
// OurMaterialValues must keep the same order, since the two are compared by position.
TinyObjMaterials TinyObjMaterialValues(const tinyobj::ObjReader& reader)
{
    TinyObjMaterials values;
    for (const tinyobj::material_t& m : reader.GetMaterials())
        values[m.name] = {m.ambient[0], m.ambient[1],  m.ambient[2],  m.diffuse[0],  m.diffuse[1],
                          m.diffuse[2], m.specular[0], m.specular[1], m.specular[2], m.dissolve};
    return values;
}

// Collects the materials from the geometry of every node visited. One that hangs on several nodes
// is written again under its name, so it still has one entry.
TinyObjMaterials OurMaterialValues(YRyxScene& scene)
{
    TinyObjMaterials values;
    ftestobj::VisitNodes(scene,
                         [&](YRyxNode* node)
                         {
                             YRyxGeometry* geometry = node->GetGeometry();
                             // The test of geometry in the condition ends the loop at once for a
                             // node without any.
                             for (int i = 0; geometry && i < geometry->GMC(0); ++i)
                             {
                                 const YRyxMaterial* m = geometry->GM(i, 0);
                                 const YRyxColor a = m->GetAmbient(), d = m->GetDiffuse(),
                                                 s = m->GetSpecular();
                                 // The name goes in without a namespace prefix, as the other
                                 // reader knows only the plain name of the material file.
                                 values[m->GetNameWithoutNameSpacePrefix().ToChars()] = {
                                     a.mRed,  a.mGreen, a.mBlue,  d.mRed,  d.mGreen,
                                     d.mBlue, s.mRed,   s.mGreen, s.mBlue, m->GetOpacity()};
                             }
                         });
    return values;
}

// Per material name, the file of its diffuse texture ("" without one).
std::map<std::string, std::string> TinyObjTextureFiles(const tinyobj::ObjReader& reader)
{
    std::map<std::string, std::string> files;
    for (const tinyobj::material_t& m : reader.GetMaterials())
        files[m.name] = m.diffuse_texname;
    return files;
}

// A texture is not part of a material in the scene. The two are paired here through the polygons
// that use both, and the file is kept under the material's name, as in TinyObjTextureFiles.
std::map<std::string, std::string> OurTextureFiles(YRyxScene& scene)
{
    std::map<std::string, std::string> files;
    ftestobj::VisitNodes(scene,
                         [&](YRyxNode* node)
                         {
                             YRyxGeometry* geometry = node->GetGeometry();
                             YRyxMesh* mesh = node->GetMesh();
                             for (int p = 0; mesh && geometry && p < mesh->GetPolygonCount(); ++p)
                             {
                                 const int* materials = mesh->GetMaterialIndices();
                                 const int* textures = mesh->GetTextureIndices();
                                 // Without indices, or with a null from the lookup, the polygon
                                 // has no pair and leaves no entry.
                                 YRyxMaterial* m = materials ? geometry->GM(materials[p], 0) : nullptr;
                                 YRyxTexture* t = textures ? geometry->GT(textures[p], 0) : nullptr;
                                 // colour maps: the other reader's diffuse texture names
                                 if (m && t && std::string(t->GetName()) != "Texture::_empty_" &&
                                     t->GetTextureUse() == YRyxTexture::eStandard)
                                     files[m->GetNameWithoutNameSpacePrefix().ToChars()] = t->GetFileName();
                             }
                         });
    return files;
}

// The materials both readers know, compared to single precision (ours keeps its values so).
void ExpectSameMaterials(const TinyObjMaterials& ours, const TinyObjMaterials& theirs)
{
    for (const auto& [name, values] : theirs)
    {
        const auto found = ours.find(name);
        // A material our scene lacks is passed over without a failure. A test that needs all of
        // them has to check their number itself.
        if (found == ours.end()) continue;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(found->second[i], values[i], 1e-6) << name << " value " << i;
    }
}

// A cube with normals and two materials, and a quad with texture coordinates and a texture, so
// that each shape lacks what the other has and the shared lists of the file get different offsets.
TEST(TinyObjReadBack, ReadsWhatTheWriterWrites)
{
    ftestobj::Folder folder;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxMesh* cube = ftestobj::AddCube(manager, scene->GetRootNode(), "Cube", true);
    YRyxMaterial* red = manager.CreateYRyxMaterial("red");
    YRyxMaterial* blue = manager.CreateYRyxMaterial("blue");
    // A glass of a quarter opacity reads so there; an ambient colour beyond 1 keeps its value.
    blue->SetOpacity(0.25);
    blue->SetDefaultColorValues("Ambient", 20.0, 20.0, 20.0);
    cube->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    cube->AM(red, 0);
    cube->AM(blue, 0);
    // Polygons 0 to 3 get index 0, red, and polygons 4 and 5 get index 1, blue.
    for (int p = 0; p < 6; ++p)
        cube->GetLayer(0)->GetMaterials()->mIndexArray.Add(p < 4 ? 0 : 1);
    YRyxMesh* quad = ftestobj::AddMesh(manager, scene->GetRootNode(), "Quad", {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 1}, {0, 2, 0, 1}},
                                       {{0, 1, 2, 3}});
    // One coordinate per control point: (0, 0), (1, 0), (0, 1) and (1, 1), so corner k of the quad
    // has texture index k.
    quad->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    for (int i = 0; i < 4; ++i)
        quad->AddTextureUV(YRyxVector2(i % 2, i / 2));
    quad->InitMaterialIndices(YRyxLayerElement::eAllSame);
    // The same red as on the cube, but here together with a texture.
    quad->AM(red, 0);
    quad->InitTextureIndices(YRyxLayerElement::eAllSame);
    YRyxTexture* wood = manager.CreateYRyxTexture("wood");
    wood->SetFileName(folder.Path("wood.png").c_str());
    wood->SetScale(2.0, 0.5);
    wood->SetTranslation(0.25, -1.0);
    quad->AT(wood, 0);
    ASSERT_TRUE(ftestobj::WriteObj(manager, *scene, folder.Path("ours.obj")).ok);

    TinyObjFile tiny;
    ParseWithTinyObj(tiny, folder.Path("ours.obj"));
    ASSERT_TRUE(tiny.ok) << tiny.error;
    const tinyobj::attrib_t& attrib = tiny.reader.GetAttrib();
    // The arrays are flat. Positions are the 8 of the cube and the 4 of the quad, three numbers
    // each. Only the cube has normals, 8 of them, and only the quad has texture coordinates, 4
    // with two numbers each.
    EXPECT_EQ(attrib.vertices.size(), size_t(3 * 12));
    EXPECT_EQ(attrib.normals.size(), size_t(3 * 8));
    EXPECT_EQ(attrib.texcoords.size(), size_t(2 * 4));
    // Vertex 10 is the third point of the quad (8 + 2), whose x is 2.
    EXPECT_FLOAT_EQ(attrib.vertices[3 * 10], 2.0f);
    const std::vector<tinyobj::shape_t>& shapes = tiny.reader.GetShapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].name, "Cube");
    EXPECT_EQ(shapes[1].name, "Quad");
    ASSERT_EQ(shapes[0].mesh.num_face_vertices.size(), 6u);
    // Goes on over all faces: corner k of face p is at 4 * p + k.
    size_t at = 0;
    for (int p = 0; p < 6; ++p)
    {
        ASSERT_EQ(size_t(shapes[0].mesh.num_face_vertices[size_t(p)]), 4u);
        for (int k = 0; k < 4; ++k, ++at)
        {
            // The cube comes first in the file, so its indices have no offset, and the other
            // reader gives them counted from 0.
            EXPECT_EQ(shapes[0].mesh.indices[at].vertex_index, cube->GetPolygonVertex(p, k));
            EXPECT_EQ(shapes[0].mesh.indices[at].normal_index, cube->GetPolygonVertex(p, k));
            // -1 stands for a corner without such an index.
            EXPECT_EQ(shapes[0].mesh.indices[at].texcoord_index, -1);
        }
    }
    const std::vector<tinyobj::material_t>& materials = tiny.reader.GetMaterials();
    // Uses at for each step, so a face without a material (-1, a huge number as size_t) throws and
    // fails the test instead of reading outside the array.
    const auto materialName = [&](const tinyobj::shape_t& shape, size_t face)
    { return materials.at(size_t(shape.mesh.material_ids.at(face))).name; };
    EXPECT_EQ(materialName(shapes[0], 0), "red");
    EXPECT_EQ(materialName(shapes[0], 5), "blue");
    // An MTL entry holds colours and map together, so red with the texture is an entry of its own,
    // beside the cube's red without one.
    EXPECT_EQ(materialName(shapes[1], 0), "red1");
    const tinyobj::material_t& textured = materials.at(size_t(shapes[1].mesh.material_ids[0]));
    // The texture was set with its full path. Lying beside the OBJ file, it is named there by the
    // file name alone.
    EXPECT_EQ(textured.diffuse_texname, "wood.png");
    // The map's scale and offset, with the third values the texture does not keep.
    EXPECT_EQ(std::vector<double>(textured.diffuse_texopt.scale, textured.diffuse_texopt.scale + 3),
              (std::vector<double>{2.0, 0.5, 1.0}));
    EXPECT_EQ(
        std::vector<double>(textured.diffuse_texopt.origin_offset, textured.diffuse_texopt.origin_offset + 3),
        (std::vector<double>{0.25, -1.0, 0.0}));
    // Face 5 is one of the two blue ones.
    const tinyobj::material_t& glass = materials.at(size_t(shapes[0].mesh.material_ids.at(5)));
    EXPECT_DOUBLE_EQ(glass.dissolve, 0.25);
    EXPECT_DOUBLE_EQ(glass.ambient[0], 20.0);
    EXPECT_DOUBLE_EQ(materials.at(size_t(shapes[0].mesh.material_ids.at(0))).dissolve, 1.0)
        << "an opaque material";
    for (int k = 0; k < 4; ++k)
    {
        // Positions are numbered through the whole file, so those of the quad follow the cube's 8.
        // Its texture coordinates are the only ones and begin at 0.
        EXPECT_EQ(shapes[1].mesh.indices[size_t(k)].vertex_index, 8 + k);
        EXPECT_EQ(shapes[1].mesh.indices[size_t(k)].texcoord_index, k);
        EXPECT_EQ(shapes[1].mesh.indices[size_t(k)].normal_index, -1);
    }
}

// Opacity as other programs give it: "d", "Tr" alone (the transparency), both (then "d").
TEST(TinyObjReadBack, BothReadOpacityAndColoursAlike)
{
    ftestobj::Folder folder;
    // Colours the file does not give are each reader's own defaults: all are given.
    const std::string colours = "Ka 20 20 20\nKd 1.5 0.25 0\nKs 0 2 0\n";
    // The opacities to expect are 0.25 from "d", 1 - 0.25 = 0.75 from "Tr" alone, and 0.5 for the
    // last, where "d" wins although "Tr" stands before it.
    ftestobj::WriteText(folder.Path("alike.mtl"), "newmtl dissolved\nd 0.25\n" + colours +
                                                      "newmtl transparent\nTr 0.25\n" + colours +
                                                      "newmtl both\nTr 0.9\nd 0.5\n" + colours);
    // One triangle is drawn three times, once with each material, so that none of them is left
    // unused.
    ftestobj::WriteText(folder.Path("alike.obj"),
                        "mtllib alike.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                        "usemtl dissolved\nf 1 2 3\nusemtl transparent\nf 1 2 3\nusemtl both\nf 1 2 3\n");
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    ASSERT_TRUE(ftestobj::ReadObj(manager, *scene, folder.Path("alike.obj")).ok);
    TinyObjFile tiny;
    ParseWithTinyObj(tiny, folder.Path("alike.obj"));
    ASSERT_TRUE(tiny.ok) << tiny.error;
    const TinyObjMaterials ours = OurMaterialValues(*scene);
    // ExpectSameMaterials skips what ours lacks, so the number of materials is checked first.
    ASSERT_EQ(ours.size(), 3u);
    ExpectSameMaterials(ours, TinyObjMaterialValues(tiny.reader));
    // Value 9 is the opacity. It is compared with the number itself too, as two readers could
    // agree on a wrong one.
    EXPECT_NEAR(ours.at("transparent")[9], 0.75, 1e-6);
}

TEST(TinyObjReadBack, BothReadThePublicFilesAlike)
{
    const std::string corpus = CorpusFolder(RYX_CORPUS_DIR, "obj");
    // Without the files there is nothing to compare, and the test is reported as skipped, not as
    // passed.
    if (corpus.empty()) GTEST_SKIP() << "no corpus";
    int files = 0;
    int textures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        if (entry.path().extension() != ".obj") continue;
        const std::string name = entry.path().filename().string();
        // Adds the file's name to every failure reported in this round of the loop.
        SCOPED_TRACE(name);
        // Counted before the special cases below, so the files that must be refused are part of
        // the total at the end.
        ++files;
        // A new manager and scene for each file, so nothing read earlier enters the counts.
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        const ftestobj::ReadResult ours = ftestobj::ReadObj(manager, *scene, entry.path().string());
        TinyObjFile tiny;
        ParseWithTinyObj(tiny, entry.path().string());
        // The one file its source marks invalid (a face index 0) fails at its first face.
        if (name == "issue-140-zero-face-idx.obj")
        {
            // Only our reader's answer is checked for this file: the refusal, with the line and
            // the reason in the text.
            EXPECT_FALSE(ours.ok);
            EXPECT_EQ(ours.errorText, "File is corrupted (line 16 of \"" + entry.path().string() +
                                          "\"): a face refers to index 0, and OBJ indices count from 1");
            continue;
        }
        // Lines and points are not read: a file of nothing else is refused, and the note says why.
        if (name == "line-prim.obj" || name == "points-prim.obj")
        {
            EXPECT_FALSE(ours.ok);
            // rfind from position 0 finds the text only at the very start, so this checks how the
            // message begins and leaves its end open.
            EXPECT_EQ(ours.errorText.rfind(
                          "Nothing the OBJ reader imports: \"" + entry.path().string() + "\" (no face or surface: ", 0),
                      0u)
                << ours.errorText;
            EXPECT_NE(ours.message.find(
                          name == "line-prim.obj"
                              ? "2 line element(s) (l) left out: lines are not read (first at line 15)"
                              : "1 point element(s) (p) left out: points are not read (first at line 15)"),
                      std::string::npos)
                << ours.message;
            // A refused file must leave no nodes behind in the scene.
            EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
            continue;
        }
        // A failure here ends the whole test and not just this file, since the comparisons below
        // need both results.
        ASSERT_TRUE(ours.ok) << ours.errorText;
        ASSERT_TRUE(tiny.ok) << tiny.error;
        const ObjCounts a = CountOurs(*scene);
        const ObjCounts b = CountTinyObj(tiny.reader);
        EXPECT_EQ(a.vertices, b.vertices);
        EXPECT_EQ(a.faces, b.faces);
        EXPECT_TRUE(SameFaces(a.faceShapes, b.faceShapes)) << "the same faces over the same positions";
        EXPECT_EQ(a.materials, b.materials);
        // Objects are groups in a file without "g" statements (cornell_box.obj names nine).
        EXPECT_EQ(a.groups, b.groups);
        // Colours and opacity ("d", else 1 - "Tr": issue-162-smoothing-group.mtl gives both).
        ExpectSameMaterials(OurMaterialValues(*scene), TinyObjMaterialValues(tiny.reader));
        // Texture files by name, with their blanks ("texture 01.png"). The other reader takes the
        // two optional values of "-o" whatever follows: "-o 0.1 diffuse.jpg" names no file there.
        const auto theirTextures = TinyObjTextureFiles(tiny.reader);
        // Goes by the textures we found, so a texture only the other reader knows is not reported.
        for (const auto& [material, file] : OurTextureFiles(*scene))
        {
            ++textures;
            // The first case replaces the other reader's answer for the one file where it finds no
            // name. A material it does not know gives "?", which shows as a mismatch in the
            // report.
            const std::string theirs = name == "texture-options-issue-85.obj" ? "diffuse.jpg"
                                       : theirTextures.count(material)        ? theirTextures.at(material)
                                                                              : "?";
            EXPECT_EQ(file, theirs) << material;
        }
    }
    // The texture comparison would also pass if no texture were ever found, so a least number is
    // asked for.
    EXPECT_GE(textures, 2) << "the map with options and the name with blanks";
    CorpusFilesRead(corpus, files);
    // The exact number of OBJ files in the folder. Adding or removing one means changing it here.
    EXPECT_EQ(files, 14);
}

} // namespace

// NURBS surfaces, patches, shapes and links in their "Model" blocks: the reader's NURBS checks
// with their messages, version 5 blocks written, read and written again byte for byte (shape
// names in their version 5 form for the write), the link records and the version 6 deformers
// they become, and hand-made documents with forged counts and indices past the points.
#include "ryxformat/tests/ryxformattest.h"

#include <fstream>
#include <map>

#include "geometry/yryxdeformer.h"
#include "ryxformat/yryxwriterryx6.h"

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::Real;
using ryxtest::RyxField;
using ryxtest::Text;

// Writes one node's version 5 "Model" block with the shape names in their version 5 form, as the
// version 5 document does around its nodes.
class RyxSurfaceBlockWriter : public RyxModel5Writer
{
public:
    using RyxModel5Writer::RyxModel5Writer;
    void Write(const std::string& path, bool binary, YStreamOptionsRyx& options, YRyxNode& node)
    {
        ConvertShapeNamesToV5Format(&node);
        WriteBlock(path, binary, options, node);
        RevertShapeNamesToV6Format(&node);
    }
};

// Reads the first "Model" block of a version 5 file into a node, keeping the file object's last
// error.
class RyxSurfaceBlockReader : public YRyxReaderRyx
{
public:
    using YRyxReaderRyx::YRyxReaderRyx;
    int errorId = -1;
    std::string message;

    void Read(const std::string& path, YStreamOptionsRyx& options, YRyxNode& node)
    {
        IRyxObject* file = YRyxObjectCreate();
        ASSERT_TRUE(file->ProjectOpen(path.c_str(), false, true, nullptr));
        file->SetIsBeforeVersion6(true);
        m_file = file;
        m_options = &options;
        YRyxReadFieldBlock(*file, "Model", [&] { ReadYRyxNode(node); });
        errorId = file->GetLastErrorID();
        message = file->GetLastErrorString() != nullptr ? file->GetLastErrorString() : "";
        m_file = nullptr;
        m_options = nullptr;
        file->ProjectClose();
        file->Destroy(0);
    }
};

std::vector<ryxtest::RyxValue> Reals(const std::vector<double>& values)
{
    return Reals6(values);
}
std::vector<ryxtest::RyxValue> Ints(const std::vector<int64_t>& values)
{
    return Ints6(values);
}
std::vector<double> Filled(int count, double value)
{
    return std::vector<double>(std::size_t(count), value);
}

// The fields of a good 4 x 4 open cubic surface, with one field replaced when given.
std::vector<RyxField> SurfaceFields(const std::map<std::string, RyxField>& replaced)
{
    std::vector<RyxField> fields = {
        RyxField("Type", {Text('S', "Nurb")}),
        RyxField("NurbVersion", Ints({100})),
        RyxField("NurbOrder", Ints({4, 4})),
        RyxField("Form", {Text('S', "Open"), Text('S', "Open")}),
        RyxField("Dimensions", Ints({4, 4})),
        RyxField("Points", Reals(Filled(64, 1.0))),
        RyxField("MultiplicityU", Ints({1, 1, 1, 1})),
        RyxField("MultiplicityV", Ints({1, 1, 1, 1})),
        RyxField("KnotVectorU", Reals(Filled(8, 0.0))),
        RyxField("KnotVectorV", Reals(Filled(8, 0.0))),
    };
    for (RyxField& field : fields)
        if (auto found = replaced.find(field.name); found != replaced.end()) field = found->second;
    return fields;
}

class RyxSurfaceTest : public RyxFrameTest
{
protected:
    void SetUp() override
    {
        RyxFrameTest::SetUp();
        parent = manager->CreateYRyxNode("parent");
    }
    void TearDown() override
    {
        manager->DestroyYRyxNode(parent, true);
        RyxFrameTest::TearDown();
    }
    // The version 5 "Model" block of hand-made fields, read into a new node under the parent.
    YRyxNode* ReadFields(const std::vector<RyxField>& fields, RyxSurfaceBlockReader& reader)
    {
        ryxtest::WriteRyx(Path("hand5.ryx"), false, 5800,
                          [&](YRyx& file) { ryxtest::WriteDocument(file, {RyxField("Model", {Text('S', "Model::s")}, true, fields)}); });
        return ReadBlock(Path("hand5.ryx"), reader);
    }
    YRyxNode* ReadBlock(const std::string& path, RyxSurfaceBlockReader& reader, const std::string& name = "")
    {
        YRyxNode* node = manager->CreateYRyxNode((name.empty() ? "read" + std::to_string(++reads) : name).c_str());
        EXPECT_TRUE(parent->AddChild(node));
        reader.Read(path, *options, *node);
        return node;
    }
    std::string WriteBlock(YRyxNode& node, bool binary, const std::string& name)
    {
        RyxSurfaceBlockWriter writer(*manager, *exporter);
        writer.Write(Path(name), binary, *options, node);
        return Path(name);
    }
    std::string Text5(YRyxNode& node)
    {
        const Bytes bytes = ryxtest::ReadBytes(WriteBlock(node, false, "text5.ryx"));
        return std::string(bytes.begin(), bytes.end());
    }
    // A version 5 read leaves links with names only: the nodes are found by name, as the
    // document reader does after all models.
    void ResolveLinks(YRyxNode& node, const std::vector<YRyxNode*>& candidates)
    {
        YRyxGeometry* geometry = node.GetGeometry();
        for (int i = 0; geometry != nullptr && i < geometry->GetLinkCount(); ++i)
        {
            YRyxLink* link = geometry->GetLink(i);
            const std::string associate = link->GetAssociateModelName().ToChars();
            for (YRyxNode* candidate : candidates)
            {
                if (link->GetLinkName() == YString(candidate->GetName())) link->SetLink(candidate);
                if (associate == candidate->GetName()) link->SetAssociateModel(candidate);
            }
        }
    }

    YRyxNode* parent = nullptr;
    int reads = 0;
};

// Each check, reached by a block that is otherwise good: its code and message on the file
// object, and the surface attached all the same.
TEST_F(RyxSurfaceTest, EachNurbsCheckReportsItsMessageAndKeepsTheSurface)
{
    std::vector<double> light = Filled(64, 1.0);
    light[31] = 0.00001; // the weight of point 7
    std::vector<double> barely = Filled(64, 1.0);
    barely[31] = 0.000011;
    const struct
    {
        const char* what;
        std::map<std::string, RyxField> replaced;
        int errorId;
        const char* message;
    } cases[] = {
        {"good", {}, -1, ""},
        // Closed in U: 4 + 2 x 4 - 1 knots.
        {"other case",
         {{"Form", RyxField("Form", {Text('S', "closed"), Text('S', "OPEN")})},
          {"KnotVectorU", RyxField("KnotVectorU", Reals(Filled(11, 0)))}},
         -1, ""},
        // An unknown name is periodic: 11 knots in V.
        {"unknown form",
         {{"Form", RyxField("Form", {Text('S', "Open"), Text('S', "Curly")})},
          {"KnotVectorV", RyxField("KnotVectorV", Reals(Filled(11, 0)))}},
         YRyx::eInvalidData, "Type of nurb unknown (invalid data)."},
        {"weight 0.00001", {{"Points", RyxField("Points", Reals(light))}}, YRyx::eInvalidData,
         "Weight of control point must be greater than 0 (invalid data)."},
        {"weight 0.000011", {{"Points", RyxField("Points", Reals(barely))}}, -1, ""},
        {"63 values", {{"Points", RyxField("Points", Reals(Filled(63, 1.0)))}}, YRyx::eCountError,
         "Control point definition error (wrong number of data)."},
        {"multiplicity U", {{"MultiplicityU", RyxField("MultiplicityU", Ints({1, 1, 1}))}}, YRyx::eCountError,
         "Multiplicity U definition error (wrong number of data)."},
        {"multiplicity V", {{"MultiplicityV", RyxField("MultiplicityV", Ints({1, 1, 1, 1, 1}))}}, YRyx::eCountError,
         "Multiplicity V definition error (wrong number of data)."},
        {"knots U", {{"KnotVectorU", RyxField("KnotVectorU", Reals(Filled(7, 0)))}}, YRyx::eCountError,
         "U knot vector definition error (wrong number of data)."},
        {"knots V", {{"KnotVectorV", RyxField("KnotVectorV", Reals(Filled(9, 0)))}}, YRyx::eCountError,
         "V knot vector definition error (wrong number of data)."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RyxSurfaceBlockReader reader(*manager, *importer);
        YRyxNode* node = ReadFields(SurfaceFields(c.replaced), reader);
        ASSERT_NE(node->GetNurb(), nullptr);
        YRyxNurb& nurb = *node->GetNurb();
        EXPECT_EQ(nurb.GetUCount(), 4);
        if (c.errorId >= 0)
        {
            EXPECT_EQ(reader.errorId, c.errorId);
            EXPECT_EQ(reader.message, c.message);
        }
        else
            EXPECT_NE(reader.errorId, YRyx::eCountError) << reader.message;
        if (std::string(c.what) == "other case")
        {
            EXPECT_EQ(nurb.GetUType(), YRyxNurb::eClosed);
            EXPECT_EQ(nurb.GetVType(), YRyxNurb::eOpen);
        }
        if (std::string(c.what) == "63 values")
        {
            EXPECT_EQ(nurb.GetControlPoints()[0].mData[3], 0.0) << "no point read";
        }
        if (std::string(c.what).rfind("weight", 0) == 0)
        {
            EXPECT_EQ(nurb.GetControlPoints()[7].mData[3], c.errorId >= 0 ? 0.00001 : 0.000011) << "values kept";
        }
    }
}

// Patch types compare without case; an unknown name is linear; the patch reader checks nothing.
TEST_F(RyxSurfaceTest, PatchTypesReadWithoutCase)
{
    RyxSurfaceBlockReader reader(*manager, *importer);
    YRyxNode* node = ReadFields({RyxField("Type", {Text('S', "Patch")}),
                                 RyxField("PatchType", {Text('S', "bspline"), Text('S', "linear")}),
                                 RyxField("Dimensions", Ints({2, 2})), RyxField("Points", Reals({1, 2, 3, 4, 5}))},
                                reader);
    ASSERT_NE(node->GetPatch(), nullptr);
    EXPECT_EQ(node->GetPatch()->GetUType(), YRyxPatch::eBSpline);
    EXPECT_EQ(node->GetPatch()->GetVType(), YRyxPatch::eLinear);
    ASSERT_EQ(node->GetPatch()->GetControlPointsCount(), 4);
    EXPECT_EQ(node->GetPatch()->GetControlPoints()[1].mData[1], 5.0);
    EXPECT_EQ(node->GetPatch()->GetControlPoints()[1].mData[2], 0.0) << "values past the field read as 0";
    EXPECT_EQ(node->GetPatch()->GetControlPoints()[3].mData[3], 1.0);
}

// Version 5 blocks of every surface, shape and link scene of the round-trip table: written, read
// (link nodes found by name), written again alike; shapes of surfaces travel as "Shape 01" ...
// and the scene keeps its own names.
TEST_F(RyxSurfaceTest, Version5BlocksComeBackAndWriteAgainAlike)
{
    for (const RyxSceneCase& sceneCase : RyxSceneTable())
    {
        if (sceneCase.name != "nurbs_forms" && sceneCase.name != "patch_types" && sceneCase.name != "shapes" &&
            sceneCase.name != "links")
            continue;
        YRyxScene* built = manager->CreateYRyxScene();
        sceneCase.build(*manager, *built);
        YRyxNode* root = built->GetRootNode();
        std::vector<YRyxNode*> nodes;
        for (int i = 0; i < root->GetChildCount(); ++i)
            nodes.push_back(root->GetChild(i));
        for (YRyxNode* node : nodes)
        {
            if (node->GetGeometry() == nullptr) continue;
            for (const bool binary : {true, false})
            {
                const std::string where = sceneCase.name + " " + node->GetName() + (binary ? " binary" : " ascii");
                const std::string first = WriteBlock(*node, binary, "first5.ryx");
                RyxSurfaceBlockReader reader(*manager, *importer);
                const std::string name = node->GetName();
                YRyxNode* back = ReadBlock(first, reader, name.substr(name.find("::") + 2));
                ResolveLinks(*back, nodes);
                const std::string second = WriteBlock(*back, binary, "second5.ryx");
                EXPECT_TRUE(ryxtest::ReadBytes(first) == ryxtest::ReadBytes(second)) << where;

                std::vector<std::string> expected = SurfaceOutline(*node);
                std::vector<std::string> actual = SurfaceOutline(*back);
                EXPECT_EQ(expected.size(), actual.size()) << where;
                EXPECT_EQ(expected.front(), actual.front()) << where;
                if (YRyxNurb* nurb = back->GetNurb())
                {
                    for (int p = 0; p < nurb->GetControlPointsCount(); ++p)
                        EXPECT_EQ(nurb->GetControlPoints()[p].mData[3],
                                  node->GetNurb()->GetControlPoints()[p].mData[3])
                            << where;
                }
            }
        }
        manager->DestroyYRyxScene(built, true);
    }
}

TEST_F(RyxSurfaceTest, Version5ShapeNamesForTheWriteOnly)
{
    YRyxNurb* nurb = AddNurbNode(*manager, parent, "lid", 3, 3, 3, 3, YRyxNurb::eOpen, YRyxNurb::eOpen);
    AddShapeTo(*manager, *nurb, "Smile", {0}, 1, 1);
    AddShapeTo(*manager, *nurb, "Frown", {1}, 1, 1);
    YRyxMesh* mesh = AddMeshNode(*manager, parent, "face", 3, {{0, 1, 2}});
    AddShapeTo(*manager, *mesh, "Blink ", {2}, 1, 1);
    YRyxNode* node = nurb->GetNode();
    const std::string text = Text5(*node);
    EXPECT_NE(text.find("Shape: \"Shape 01\""), std::string::npos);
    EXPECT_NE(text.find("Shape: \"Shape 02\""), std::string::npos);
    EXPECT_STREQ(nurb->GetShapeName(0), "Smile");
    EXPECT_STREQ(nurb->GetShapeName(1), "Frown");
    YRyxTakeNode* take = node->GetDefaultTakeNode();
    EXPECT_NE(nurb->GetShapeChannel(take, 0), nullptr) << "the channel has its own name again";
    // A mesh keeps its shape names (trimmed when added); only the channel changes for the write.
    const std::string meshText = Text5(*mesh->GetNode());
    EXPECT_NE(meshText.find("Shape: \"Blink\""), std::string::npos);
    EXPECT_STREQ(mesh->GetShapeName(0), "Blink");
}

// The "Shape" block: the points a shape moves, offsets through the pivot; one index 0 and a zero
// offset for a shape that moves nothing or has another number of points (read back: a copy of
// the geometry).
TEST_F(RyxSurfaceTest, ShapeBlocksHoldTheMovedPointsThroughThePivot)
{
    YRyxMesh* mesh = AddMeshNode(*manager, parent, "m", 8, {{0, 1, 2, 3}});
    AddShapeTo(*manager, *mesh, "moved", {3, 7}, 0, 1);
    std::string text = Text5(*mesh->GetNode());
    EXPECT_EQ(AsciiFieldValue(text, "Indexes", "Shape: \"moved\""), "3,7");
    EXPECT_EQ(AsciiFieldValue(text, "Vertices", "Shape: \"moved\""), "0,0,1,0,0,1");
    mesh->SetPivot(MakePivot(YRyxVector4(5, 5, 5, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(2, 2, 2, 0)));
    text = Text5(*mesh->GetNode());
    EXPECT_EQ(AsciiFieldValue(text, "Vertices", "Shape: \"moved\""), "0,0,2,0,0,2");

    YRyxMesh* other = AddMeshNode(*manager, parent, "o", 4, {{0, 1, 2, 3}});
    AddShapeTo(*manager, *other, "same", {}, 0, 0);
    YRyxShape* fewer = manager->CreateYRyxShape();
    fewer->InitControlPoints(2);
    ASSERT_GE(other->AddShape(fewer, "fewer"), 0);
    text = Text5(*other->GetNode());
    for (const char* name : {"Shape: \"same\"", "Shape: \"fewer\""})
    {
        EXPECT_EQ(AsciiFieldValue(text, "Indexes", name), "0") << name;
        EXPECT_EQ(AsciiFieldValue(text, "Vertices", name), "0,0,0") << name;
    }
    RyxSurfaceBlockReader reader(*manager, *importer);
    YRyxNode* back = ReadBlock(WriteBlock(*other->GetNode(), true, "fewer.ryx"), reader);
    ASSERT_NE(back->GetMesh(), nullptr);
    ASSERT_EQ(back->GetMesh()->GetShapeCount(), 2);
    EXPECT_EQ(back->GetMesh()->GetShape(1)->GetControlPointsCount(), 4) << "a full copy";
}

// Hand-made shapes: indices past the points or the normals and triples without an index are
// ignored; a name the geometry refuses destroys the shape.
TEST_F(RyxSurfaceTest, ShapeIndicesThatNameNothingAreIgnored)
{
    RyxSurfaceBlockReader reader(*manager, *importer);
    YRyxNode* node = ReadFields(
        {RyxField("Vertices", Reals({0, 0, 0, 1, 1, 1})), RyxField("Normals", Reals({0, 0, 1, 0, 0, 1})),
         RyxField("Shape", {Text('S', "s")}, true,
                  {RyxField("Indexes", Ints({1, 2, -1, 2147483647})),
                   RyxField("Vertices", Reals({1, 1, 1, 5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8})),
                   RyxField("Normals", Reals({0, 1, 0, 3, 3, 3}))}),
         RyxField("Shape", {Text('S', "s")}, true, {RyxField("Indexes", Ints({0})), RyxField("Vertices", Reals({1, 1, 1}))}),
         RyxField("Shape", {Text('S', "short")}, true, {RyxField("Indexes", Ints({0})), RyxField("Vertices", Reals({1, 1, 1, 2, 2, 2}))})},
        reader);
    YRyxMesh* mesh = node->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetShapeCount(), 2) << "the second \"s\" is refused";
    YRyxShape* shape = mesh->GetShape(0);
    ASSERT_EQ(shape->GetControlPointsCount(), 2);
    EXPECT_EQ(shape->GetControlPoints()[1].mData[0], 2.0);
    EXPECT_EQ(shape->GetControlPoints()[0].mData[0], 0.0);
    YRyxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
    ASSERT_EQ(normals->mDirectArray.GetCount(), 2);
    EXPECT_EQ(normals->mDirectArray[1].mData[1], 1.0);
    EXPECT_EQ(mesh->GetShape(1)->GetControlPoints()[0].mData[0], 1.0) << "one index, one triple";
    EXPECT_EQ(mesh->GetShape(1)->GetControlPoints()[1].mData[0], 1.0);
}

// The version 5 "Link" record: no "Mode" for mode 0, "Additive" for a new link, Transform stored
// relative to TransformLink, a sheared matrix read back without its shear; a record without
// TransformLink reads an identity one; indices past the points are dropped with their weights; a
// link without node writes nothing; with option 4 off the records are passed over.
TEST_F(RyxSurfaceTest, LinkRecords)
{
    YRyxNode* joint = AddNode(*manager, parent, "joint");
    YRyxMesh* mesh = AddMeshNode(*manager, parent, "skin", 4, {{0, 1, 2, 3}});
    YRyxLink* normalize = AddLinkTo(*manager, *mesh, joint, YRyxLink::eNormalize, {0});
    normalize->SetTransformLinkMatrix(YRyxXMatrix());
    YRyxLink* fresh = manager->CreateYRyxLink();
    fresh->SetLink(joint);
    YRyxXMatrix sheared = MakePivot(YRyxVector4(1, 2, 3, 0), YRyxVector4(0, 0, 0, 0), YRyxVector4(1, 1, 1, 0));
    static_cast<double*>(sheared)[4] = 0.5; // y leans into x
    fresh->SetTransformMatrix(sheared);
    fresh->SetTransformLinkMatrix(sheared);
    mesh->AddLink(fresh);
    mesh->AddLink(manager->CreateYRyxLink()); // no node
    const std::string text = Text5(*mesh->GetNode());
    const size_t first = text.find("Link: \"Model::joint\"");
    const size_t second = text.find("Link: \"Model::joint\"", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.find("Link: \"", second + 1), std::string::npos) << "the link without node is absent";
    EXPECT_EQ(text.substr(first, second - first).find("Mode:"), std::string::npos) << "mode 0 writes no Mode";
    EXPECT_EQ(AsciiFieldValue(text.substr(second), "Mode"), "\"Additive\"");
    EXPECT_EQ(AsciiFieldValue(text, "Transform", "Link: \"Model::joint\""), "2,0,0,0,0,2,0,0,0,0,2,0,1,2,3,1")
        << "with an identity TransformLink, Transform as it is";
    // Transform equal to TransformLink: the identity, to the rounding of the inverse that makes it.
    std::istringstream relative(AsciiFieldValue(text.substr(second), "Transform"));
    std::string cell;
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_TRUE(std::getline(relative, cell, ',')) << i;
        EXPECT_NEAR(std::stod(cell), i % 5 == 0 ? 1.0 : 0.0, 1e-15) << "cell " << i;
    }

    RyxSurfaceBlockReader reader(*manager, *importer);
    YRyxNode* back = ReadBlock(WriteBlock(*mesh->GetNode(), true, "links5.ryx"), reader);
    ASSERT_EQ(back->GetMesh()->GetLinkCount(), 2);
    YRyxLink* read = back->GetMesh()->GetLink(1);
    EXPECT_EQ(read->GetLinkMode(), YRyxLink::eAdditive);
    YRyxXMatrix matrix;
    read->GetTransformMatrix(matrix);
    EXPECT_NEAR(matrix.Get(1, 0), 0.0, 1e-12) << "no shear";
    EXPECT_EQ(back->GetMesh()->GetLink(0)->GetLinkMode(), YRyxLink::eNormalize);

    const std::vector<RyxField> hand = {
        RyxField("Vertices", Reals({0, 0, 0, 1, 1, 1, 2, 2, 2})),
        RyxField("Link", {Text('S', "bone")}, true,
                 {RyxField("Mode", {Text('S', "tOTAL1")}), RyxField("Indexes", Ints({2, 3, -1, 1, 2147483647})),
                  RyxField("Weights", Reals({0.5, 0.25, 0.125})),
                  RyxField("Transform", Reals({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}))})};
    RyxSurfaceBlockReader handReader(*manager, *importer);
    YRyxNode* handNode = ReadFields(hand, handReader);
    ASSERT_EQ(handNode->GetMesh()->GetLinkCount(), 1);
    YRyxLink* link = handNode->GetMesh()->GetLink(0);
    EXPECT_EQ(link->GetLinkName(), YString("bone"));
    EXPECT_EQ(link->GetLinkMode(), YRyxLink::eTotal1);
    ASSERT_EQ(link->GetControlPointIndicesCount(), 2) << "3, -1 and the largest index name no point";
    EXPECT_EQ(link->GetControlPointIndices()[0], 2);
    EXPECT_EQ(link->GetControlPointWeights()[0], 0.5);
    EXPECT_EQ(link->GetControlPointIndices()[1], 1);
    EXPECT_EQ(link->GetControlPointWeights()[1], 0.0) << "a missing weight reads as 0";
    link->GetTransformMatrix(matrix);
    EXPECT_EQ(matrix.Get(3, 0), 7.0) << "an identity TransformLink leaves Transform as read";
    link->GetTransformLinkMatrix(matrix);
    EXPECT_TRUE(matrix == YRyxXMatrix());

    options->SetOption(YStreamOptionsRyx::eLinksAndDeformers, false);
    RyxSurfaceBlockReader offReader(*manager, *importer);
    EXPECT_EQ(ReadFields(hand, offReader)->GetMesh()->GetLinkCount(), 0);
}

// Version 6: one skin per skinned geometry, one cluster per link with a node, the second cluster
// of a base name numbered; a link without node makes no cluster but its geometry a skin. Read
// back, the deformers are links again.
TEST_F(RyxSurfaceTest, Version6WritesDeformersAndReadsLinks)
{
    YRyxNode* root = scene->GetRootNode();
    YRyxNode* joint = AddNode(*manager, root, "joint");
    YRyxMesh* a = AddMeshNode(*manager, root, "a", 3, {{0, 1, 2}});
    YRyxMesh* b = AddMeshNode(*manager, root, "b", 3, {{0, 1, 2}});
    AddLinkTo(*manager, *a, joint, YRyxLink::eNormalize, {0, 1});
    AddLinkTo(*manager, *b, joint, YRyxLink::eAdditive, {2});
    YRyxMesh* c = AddMeshNode(*manager, root, "c", 3, {{0, 1, 2}});
    c->AddLink(manager->CreateYRyxLink());
    ASSERT_TRUE(ExportScene(*manager, *scene, YRyxExporter::eRyxAscii, Path("skin6.ryx"), ""));
    EXPECT_EQ(scene->GetDeformerCount(), 0) << "the deformers live only for the write";
    const Bytes bytes = ryxtest::ReadBytes(Path("skin6.ryx"));
    const std::string text(bytes.begin(), bytes.end());
    for (const char* object : {"Deformer: \"Deformer::Skin a\", \"Skin\"", "Deformer: \"Deformer::Skin b\", \"Skin\"",
                               "Deformer: \"Deformer::Skin c\", \"Skin\"",
                               "Deformer: \"SubDeformer::Cluster joint\", \"Cluster\"",
                               "Deformer: \"SubDeformer::Cluster joint 1\", \"Cluster\""})
        EXPECT_NE(text.find(object), std::string::npos) << object;
    EXPECT_EQ(text.find("Cluster joint 2"), std::string::npos);
    EXPECT_EQ(AsciiFieldValue(text, "Link_DeformAcuracy"), "50");

    YRyxScene* read = manager->CreateYRyxScene();
    ASSERT_TRUE(ImportScene(*manager, *read, Path("skin6.ryx"), ""));
    EXPECT_EQ(read->GetDeformerCount(), 0);
    YRyxMesh* readA = FindMesh(*read, "a");
    ASSERT_NE(readA, nullptr);
    ASSERT_EQ(readA->GetLinkCount(), 1);
    EXPECT_EQ(readA->GetLink(0)->GetLinkMode(), YRyxLink::eNormalize);
    ASSERT_NE(readA->GetLink(0)->GetLink(), nullptr);
    EXPECT_STREQ(readA->GetLink(0)->GetLink()->GetName(), "Model::joint");
    EXPECT_EQ(FindMesh(*read, "c")->GetLinkCount(), 0);
    manager->DestroyYRyxScene(read, true);
}

// Forged counts and indices past the points: read without an allocation the file cannot back,
// with what names nothing dropped.
TEST_F(RyxSurfaceTest, BadDocumentsReadSoundly)
{
    const std::map<std::string, std::function<void(YRyxScene&)>> checks = {
        {"_bad_surface_dimensions",
         [](YRyxScene& read)
         {
             for (const char* name : {"huge", "negative", "hugepatch"})
             {
                 YRyxNode* node = read.GetRootNode()->FindChild(name);
                 ASSERT_NE(node, nullptr) << name;
                 ASSERT_NE(node->GetGeometry(), nullptr) << name << ": attached all the same";
                 EXPECT_EQ(node->GetGeometry()->GetControlPointsCount(), 0) << name;
             }
         }},
        {"_bad_surface_orders",
         [](YRyxScene& read)
         {
             YRyxNode* node = read.GetRootNode()->FindChild("flat");
             ASSERT_NE(node, nullptr);
             ASSERT_NE(node->GetNurb(), nullptr);
             EXPECT_EQ(node->GetNurb()->GetUCount(), 2);
             YRyxNode* shortNode = read.GetRootNode()->FindChild("short");
             ASSERT_NE(shortNode, nullptr);
             ASSERT_NE(shortNode->GetNurb(), nullptr);
             EXPECT_EQ(shortNode->GetNurb()->GetControlPoints()[0].mData[0], 0.0) << "63 values: no point read";
         }},
        {"_bad_shape_and_link_indexes",
         [](YRyxScene& read)
         {
             YRyxMesh* mesh = FindMesh(read, "M");
             ASSERT_NE(mesh, nullptr);
             ASSERT_EQ(mesh->GetShapeCount(), 1);
             EXPECT_EQ(mesh->GetShape(0)->GetControlPoints()[1].mData[2], 1.0);
             ASSERT_EQ(mesh->GetLinkCount(), 1);
             ASSERT_EQ(mesh->GetLink(0)->GetControlPointIndicesCount(), 1) << "4 and 99 name no point";
             EXPECT_EQ(mesh->GetLink(0)->GetControlPointIndices()[0], 2);
             EXPECT_EQ(mesh->GetLink(0)->GetControlPointWeights()[0], 0.75);
         }},
    };
    for (const RyxBadDocument& document : RyxBadSurfaceDocuments())
    {
        SCOPED_TRACE(document.name);
        ryxtest::WriteRyx(Path("bad6.ryx"), false, 6000, [&](YRyx& file) { ryxtest::WriteDocument(file, document.main); });
        YRyxScene* read = manager->CreateYRyxScene();
        std::string failure;
        ImportScene(*manager, *read, Path("bad6.ryx"), "", &failure);
        checks.at(document.name)(*read);
        manager->DestroyYRyxScene(read, true);
        if (!ryxtest::RewriteFixtures()) continue;
        const Bytes seed = FuzzInput(ryxtest::ReadBytes(Path("bad6.ryx")), "", 0);
        std::ofstream(std::string(RYX_SCENE_CORPUS) + "/" + document.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
}

} // namespace

namespace
{
// A surface that asks for a flip is written as its flipped copy (dimensions, orders and knot
// counts exchanged) and stays as it was; each point keeps its weight.
TEST_F(RyxSurfaceTest, AFlippedSurfaceIsWrittenAsItsCopy)
{
    YRyxNurb* nurb = AddNurbNode(*manager, parent, "flip", 4, 2, 3, 2, YRyxNurb::eOpen, YRyxNurb::ePeriodic);
    nurb->SetApplyFlipUV(true);
    const std::string text = Text5(*nurb->GetNode());
    EXPECT_EQ(AsciiFieldValue(text, "Dimensions"), "2,4");
    EXPECT_EQ(AsciiFieldValue(text, "NurbOrder"), "2,3");
    EXPECT_EQ(AsciiFieldValue(text, "Form"), "\"Periodic\", \"Open\"");
    EXPECT_EQ(AsciiFieldValue(text, "MultiplicityU"), "1,1");
    EXPECT_EQ(nurb->GetUCount(), 4) << "the surface itself is not flipped";
    const std::string points = AsciiFieldValue(text, "Points");
    // point 0 of the copy is point 0 with its weight 0.5; point 5 (weight 1.125) comes fourth
    EXPECT_EQ(points.rfind("2,2,3,0.5,", 0), 0u) << points;
    EXPECT_NE(points.find(",2.25,2.5,2.375,1.125,"), std::string::npos) << points;
}
} // namespace

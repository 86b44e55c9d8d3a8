// The geometry slice: layers and their lookups by kind, a mesh's deep copy, the pivot on control
// points and normals (a zero scale included), links and clusters, shapes with their channels and
// node properties, the manager's creators, and clips whose file names reach their textures.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

#include <iterator>
#include <memory>
#include <set>

using namespace scenetest;

namespace
{

using Layers = SceneTest;
using Pivots = SceneTest;
using Links = SceneTest;
using Shapes = SceneTest;
using Media = SceneTest;
using Registry = SceneTest;

// Two layers: layer 0 with direct materials (one null entry) and normals, layer 1 with
// index-to-direct materials and textures.
YRyxMesh* TwoLayerMesh(YRyxSdkManager& manager, YRyxMaterial* red, YRyxMaterial* blue, YRyxTexture* wood)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(2);
    mesh->GetControlPoints()[0] = YRyxVector4(1, 2, 3, 0.5);
    mesh->GetControlPoints()[1] = YRyxVector4(-4, 0, 1, 1);
    YRyxLayer* first = mesh->GetLayer(mesh->CreateLayer());
    auto* direct = new YRyxLayerElementMaterial;
    direct->mMappingMode = YRyxLayerElement::eByPolygon;
    direct->mDirectArray.Add(red);
    direct->mDirectArray.Add(nullptr);
    first->SetMaterials(direct);
    auto* normals = new YRyxLayerElementNormal;
    normals->mDirectArray.Add(YRyxVector4(0, 0, 1, 0));
    normals->mDirectArray.Add(YRyxVector4(1, 0, 0, 7));
    first->SetNormals(normals);
    YRyxLayer* second = mesh->GetLayer(mesh->CreateLayer());
    auto* indexed = new YRyxLayerElementMaterial;
    indexed->mReferenceMode = YRyxLayerElement::eIndexToDirect;
    indexed->mDirectArray.Add(blue);
    indexed->mIndexArray.Add(0);
    indexed->mIndexArray.Add(0);
    second->SetMaterials(indexed);
    auto* textures = new YRyxLayerElementTexture;
    textures->mDirectArray.Add(wood);
    second->SetTextures(textures);
    return mesh;
}

TEST_F(Layers, CountsAndLookupsByKind)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* blue = manager.CreateYRyxMaterial("Blue");
    YRyxMesh* mesh = TwoLayerMesh(manager, red, blue, manager.CreateYRyxTexture("Wood"));

    EXPECT_EQ(mesh->GetLayerCount(), 2);
    EXPECT_EQ(mesh->GetLayerCount(YRyxLayerElement::eMaterial), 2);
    EXPECT_EQ(mesh->GetLayerCount(YRyxLayerElement::eTexture), 1);
    EXPECT_EQ(mesh->GetLayerCount(YRyxLayerElement::eUV), 0);
    EXPECT_EQ(mesh->GetLayer(0, YRyxLayerElement::eTexture), mesh->GetLayer(1));
    EXPECT_EQ(mesh->GetLayer(1, YRyxLayerElement::eMaterial), mesh->GetLayer(1));
    EXPECT_EQ(mesh->GetLayer(1, YRyxLayerElement::eTexture), nullptr);
    EXPECT_EQ(mesh->GetLayer(-1, YRyxLayerElement::eMaterial), nullptr);
    EXPECT_EQ(mesh->GetLayer(-1), nullptr);
    EXPECT_EQ(mesh->GetLayer(2), nullptr);
    for (int kind : {0, 7})
        EXPECT_EQ(mesh->GetLayer(1)->GetLayerElementOfType(kind), nullptr) << kind;

    YRyxLayerElementMaterial* direct = mesh->GetLayer(0)->GetMaterials();
    ASSERT_EQ(direct->mDirectArray.GetCount(), 2);
    EXPECT_EQ(direct->mDirectArray[0], red);
    EXPECT_EQ(direct->mDirectArray[1], nullptr);
    EXPECT_EQ(mesh->GetLayer(1)->GetMaterials()->mReferenceMode, YRyxLayerElement::eIndexToDirect);
    EXPECT_EQ(mesh->GetLayer(0)->GetTextures(), nullptr);
    // A fresh texture element references index to direct, blends translucent, alpha 1.
    YRyxLayerElementTexture* textures = mesh->GetLayer(1)->GetTextures();
    EXPECT_EQ(textures->mReferenceMode, YRyxLayerElement::eIndexToDirect);
    EXPECT_EQ(textures->mBlendMode, YRyxLayerElementTexture::eTranslucent);
    EXPECT_DOUBLE_EQ(textures->mAlpha, 1.0);
}

TEST_F(Layers, MeshCopyIsDeepButSharesMaterialsAndTextures)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxMesh* source = TwoLayerMesh(manager, red, manager.CreateYRyxMaterial("Blue"), wood);
    source->GetLayer(1)->GetTextures()->mBlendMode = YRyxLayerElementTexture::eModulate;
    source->GetLayer(1)->GetTextures()->mAlpha = 0.25;
    YRyxMesh* copy = manager.CreateYRyxMesh();
    copy->CreateLayer();
    copy->CreateLayer();
    copy->CreateLayer();
    copy->GetLayer(2)->SetUVs(new YRyxLayerElementUV);

    *copy = *source;
    ASSERT_EQ(copy->GetLayerCount(), 2);
    EXPECT_EQ(copy->GetLayerCount(YRyxLayerElement::eUV), 0);
    ASSERT_EQ(copy->GetControlPointsCount(), 2);
    EXPECT_DOUBLE_EQ(copy->GetControlPoints()[0].mData[3], 0.5);
    YRyxLayerElementMaterial* materials = copy->GetLayer(0)->GetMaterials();
    ASSERT_NE(materials, source->GetLayer(0)->GetMaterials());
    EXPECT_EQ(materials->mDirectArray[0], red);
    EXPECT_EQ(materials->mDirectArray[1], nullptr);
    EXPECT_EQ(copy->GetLayer(1)->GetMaterials()->mIndexArray.GetCount(), 2);
    EXPECT_EQ(copy->GetLayer(1)->GetTextures()->mDirectArray[0], wood);
    EXPECT_EQ(copy->GetLayer(1)->GetTextures()->mBlendMode, YRyxLayerElementTexture::eModulate);
    EXPECT_DOUBLE_EQ(copy->GetLayer(1)->GetTextures()->mAlpha, 0.25);
    materials->mDirectArray.Add(red);
    EXPECT_EQ(source->GetLayer(0)->GetMaterials()->mDirectArray.GetCount(), 2);
}

void ExpectVector(const YRyxVector4& v, double x, double y, double z, double w)
{
    EXPECT_NEAR(v.mData[0], x, 1e-12);
    EXPECT_NEAR(v.mData[1], y, 1e-12);
    EXPECT_NEAR(v.mData[2], z, 1e-12);
    EXPECT_DOUBLE_EQ(v.mData[3], w);
}

TEST_F(Pivots, PointsTakeTheWholePivotAndNormalsItsRotation)
{
    YRyxMesh* mesh = TwoLayerMesh(manager, nullptr, nullptr, nullptr);
    const YRyxVector4* normals = &mesh->GetNormalsElement()->mDirectArray[0];

    // A mirror in X with a translation: normals turn by the rotation part (X kept, Y and Z negated).
    YRyxXMatrix pivot;
    pivot.mMatrix.mData[0] = -1.0;
    pivot.mMatrix.mData[12] = 10.0;
    pivot.mMatrix.mData[13] = 20.0;
    mesh->SetPivot(pivot);
    mesh->ApplyPivot();
    ExpectVector(mesh->GetControlPoints()[0], 9, 22, 3, 0.5);
    ExpectVector(mesh->GetControlPoints()[1], 14, 20, 1, 1);
    ExpectVector(normals[0], 0, 0, -1, 0);
    ExpectVector(normals[1], 1, 0, 0, 7);
    YRyxXMatrix kept;
    EXPECT_EQ(mesh->GetPivot(kept), pivot);

    // 90 degrees about Z scaled by 3: normals are rotated, not scaled.
    mesh->SetPivot(YRyxXMatrix(YRyxVector4(0, 0, 0), YRyxVector4(0, 0, 90), YRyxVector4(3, 3, 3)));
    mesh->ApplyPivot();
    ExpectVector(mesh->GetControlPoints()[1], -60, 42, 3, 1);
    ExpectVector(normals[1], 0, 1, 0, 7);
}

TEST_F(Pivots, AZeroScaleMovesThePointsAndLeavesTheNormals)
{
    YRyxMesh* mesh = TwoLayerMesh(manager, nullptr, nullptr, nullptr);
    mesh->SetPivot(YRyxXMatrix(YRyxVector4(5, 0, 0), YRyxVector4(0, 0, 0), YRyxVector4(0, 1, 1)));
    mesh->ApplyPivot();
    ExpectVector(mesh->GetControlPoints()[0], 5, 2, 3, 0.5);
    const YRyxVector4* normals = &mesh->GetNormalsElement()->mDirectArray[0];
    ExpectVector(normals[0], 0, 0, 1, 0);
    ExpectVector(normals[1], 1, 0, 0, 7);

    // Without layers there are no normals to turn.
    YRyxPatch* patch = manager.CreateYRyxPatch();
    patch->InitControlPoints(1, YRyxPatch::eLinear, 1, YRyxPatch::eLinear);
    patch->SetPivot(YRyxXMatrix(YRyxVector4(1, 1, 1), YRyxVector4(0, 0, 0), YRyxVector4(1, 1, 1)));
    patch->ApplyPivot();
    ExpectVector(patch->GetControlPoints()[0], 1, 1, 1, 0);
}

TEST_F(Links, LinksFollowTheirNodesAndCopyNewObjects)
{
    YRyxNode* bone = MakeNode("Bone");
    YRyxNode* hip = MakeNode("Hip");
    YRyxLink* link = manager.CreateYRyxLink();
    EXPECT_EQ(link->GetLinkMode(), YRyxLink::eAdditive);
    link->SetLink(bone);
    link->SetLink(nullptr);
    EXPECT_EQ(link->GetLink(), bone);
    link->SetAssociateModel(hip);
    link->AddControlPointIndex(-1, 0.5);
    link->AddControlPointIndex(3, 0.5);
    ASSERT_EQ(link->GetControlPointIndicesCount(), 1);
    EXPECT_EQ(link->GetControlPointIndices()[0], 3);
    bone->SetName("Femur");
    hip->SetName("Pelvis");
    EXPECT_EQ(std::string(link->GetLinkName()), "Model::Bone");
    EXPECT_EQ(std::string(link->GetAssociateModelName()), "Model::Pelvis");

    YRyxNurb* source = manager.CreateYRyxNurb();
    EXPECT_EQ(source->AddLink(link), 0);
    EXPECT_EQ(source->GetLink(0), link);
    EXPECT_EQ(source->GetLink(1), nullptr);
    EXPECT_EQ(source->GetLastErrorID(), YRyxGeometry::eParameterOutOfRange);
    EXPECT_STREQ(source->GetLastErrorString(), "Parameter out of range.");

    YRyxNurb* copy = manager.CreateYRyxNurb();
    copy->AddLink(manager.CreateYRyxLink());
    *copy = *source;
    ASSERT_EQ(copy->GetLinkCount(), 1);
    EXPECT_NE(copy->GetLink(0), link);
    EXPECT_EQ(copy->GetLink(0)->GetLink(), bone);
    EXPECT_EQ(std::string(copy->GetLink(0)->GetLinkName()), "Model::Femur");
    EXPECT_EQ(copy->GetLink(0)->GetControlPointIndicesCount(), 1);
    // The geometry owns its links: destroying it gives them back to the manager.
    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(source));
    EXPECT_FALSE(manager.DestroyYRyxLink(link));
}

TEST_F(Links, ClustersCarryALinksDataBothWays)
{
    YRyxLink link;
    link.SetLinkMode(YRyxLink::eTotal1);
    link.SetUserData("Id", "Data");
    link.AddControlPointIndex(4, 0.75);
    link.SetTransformMatrix(YRyxXMatrix(YRyxVector4(1, 2, 3), YRyxVector4(0, 0, 0), YRyxVector4(1, 1, 1)));
    link.SetTransformParentMatrix(YRyxXMatrix());
    YRyxDeformer* cluster = manager.CreateYRyxDeformer("Arm", "CLUSTER");
    YRyxDeformer* skin = manager.CreateYRyxDeformer("Body", "Skin");
    *cluster = link;
    *skin = link;
    EXPECT_EQ(cluster->mLinkMode, YRyxLink::eTotal1);
    EXPECT_EQ(cluster->mIndices.GetCount(), 1);
    EXPECT_TRUE(cluster->mParent);
    EXPECT_DOUBLE_EQ(cluster->mTransform.Get(3, 1), 2.0);
    EXPECT_EQ(skin->mIndices.GetCount(), 0);
    EXPECT_EQ(skin->mLinkMode, 0);

    cluster->mParent = false;
    YRyxLink back;
    back = *cluster;
    EXPECT_EQ(back.GetLinkMode(), YRyxLink::eTotal1);
    EXPECT_EQ(std::string(back.GetUserData("ID")), "Data");
    EXPECT_EQ(std::string(back.GetUserData("Other")), "");
    ASSERT_EQ(back.GetControlPointIndicesCount(), 1);
    EXPECT_DOUBLE_EQ(back.GetControlPointWeights()[0], 0.75);
    EXPECT_FALSE(back.GetParentFlag());
    YRyxXMatrix transform;
    EXPECT_NEAR(back.GetTransformMatrix(transform).Get(3, 2), 3.0, 1e-12);
    back = *skin;
    EXPECT_EQ(back.GetLinkMode(), YRyxLink::eAdditive);
    EXPECT_EQ(back.GetControlPointIndicesCount(), 0);
}

TEST_F(Shapes, AddingRefusesBadShapesAndNames)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    YRyxShape* smile = manager.CreateYRyxShape();
    EXPECT_EQ(mesh->AddShape(smile, "  Smile\t"), 0);
    EXPECT_STREQ(mesh->GetShapeName(0), "Smile");
    const struct
    {
        YRyxShape* shape;
        const char* name;
        int error;
    } refused[] = {
        {nullptr, "Frown", YRyxGeometry::eParameterIsNull},
        {smile, "Frown", YRyxGeometry::eShapeAlreadyAdded},
        {manager.CreateYRyxShape(), "   ", YRyxGeometry::eShapeNameIsInvalid},
        {manager.CreateYRyxShape(), nullptr, YRyxGeometry::eShapeNameIsInvalid},
        {manager.CreateYRyxShape(), "Smile", YRyxGeometry::eShapeNameIsAlreadyUsed},
    };
    for (const auto& c : refused)
    {
        EXPECT_EQ(mesh->AddShape(c.shape, c.name), -1) << c.error;
        EXPECT_EQ(mesh->GetLastErrorID(), c.error);
    }
    EXPECT_EQ(mesh->GetShapeCount(), 1);
    EXPECT_EQ(mesh->GetShapeName(1), nullptr);
    EXPECT_EQ(mesh->GetShape(-1), nullptr);
    EXPECT_STREQ(mesh->GetLastErrorString(), "Parameter out of range.");
}

TEST_F(Shapes, ChannelsFollowTheNodesTakes)
{
    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Walk");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->AddShape(manager.CreateYRyxShape(), "Smile");
    EXPECT_EQ(node->SetNodeAttribute(mesh), nullptr);
    EXPECT_EQ(node->GetGeometry(), mesh);
    EXPECT_EQ(node->GetMesh(), mesh);
    EXPECT_EQ(node->GetNurb(), nullptr);
    node->CreateTakeNode("Run");

    // Shapes added while attached reach every take too, with the colour of their position.
    for (int i = 1; i < 24; ++i)
        ASSERT_EQ(mesh->AddShape(manager.CreateYRyxShape(), ("S" + std::to_string(i)).c_str()), i);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
    {
        YRyxTakeNode* take = node->GetTakeNode(t);
        ASSERT_NE(take->GetShapeChannel(mesh, 0), nullptr) << take->GetName();
        YFCurve* last = take->GetShapeChannel(mesh, 23);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(std::vector<float>(last->GetColor(), last->GetColor() + 3), (std::vector<float>{1, 1, 0}));
    }
    YProperty* property = node->GetPropertyHandler()->FindPropertyByName("Smile");
    ASSERT_NE(property, nullptr);
    EXPECT_TRUE(property->IsAnimatable());
    EXPECT_TRUE(property->IsAnimated());

    YRyxTakeNode* take = node->GetDefaultTakeNode();
    EXPECT_EQ(take->GetShapeChannel(mesh, 24), nullptr);
    EXPECT_EQ(take->GetLastErrorID(), YRyxTakeNode::eCurveNotFound);
    EXPECT_EQ(mesh->GetLastErrorID(), YRyxGeometry::eNoShapeCurveFound);
    EXPECT_EQ(take->GetShapeChannel(nullptr, 0), nullptr);
    EXPECT_EQ(mesh->GetShapeChannel(nullptr, 0), nullptr);

    // Detached, the channels leave the takes; the property stays on the node.
    node->SetNodeAttribute(nullptr);
    EXPECT_EQ(mesh->GetShapeChannel(take, 0), nullptr);
    EXPECT_NE(node->GetPropertyHandler()->FindPropertyByName("Smile"), nullptr);
}

// A listener of the node's properties may destroy the node, and the mesh with it, when a shape's
// property gets its first value: while a shape is added to the attached mesh, and while a mesh
// with shapes is attached. A listener of a channel already named after the shape (without a
// curve) may do the same when the shape's channel gets its curve.
TEST_F(Shapes, ListenersMayDestroyTheNodeDuringShapeWork)
{
    enum Moment
    {
        eAddShape,
        eAttach,
        eChannel
    };
    for (Moment moment : {eAddShape, eAttach, eChannel})
    {
        SCOPED_TRACE(int(moment));
        YRyxNode* node = MakeNode("Face");
        node->CreateTakeNode("Talk");
        YRyxMesh* mesh = manager.CreateYRyxMesh();
        mesh->AddShape(manager.CreateYRyxShape(), "Smile");
        if (moment != eAttach) node->SetNodeAttribute(mesh);
        bool destroyed = false;
        auto destroy = [&]
        {
            if (destroyed) return;
            destroyed = true;
            manager.DestroyYRyxNode(node, true);
        };
        DataListener listener;
        node->GetProperties()->RegisterNotify(&listener);
        if (moment != eChannel) listener.onNotify = destroy;
        auto heard = [](YFCurveNode*, YFCurveNodeEvent*, void* data) { (*static_cast<decltype(destroy)*>(data))(); };
        if (moment == eChannel)
            node->GetTakeNode(1)->GetYFCurveNode()->FindOrCreate("Frown", false)->CallbackRegister(heard, &destroy);

        if (moment == eAttach)
            node->SetNodeAttribute(mesh);
        else
            EXPECT_EQ(mesh->AddShape(manager.CreateYRyxShape(), "Frown"), 1);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
    }
}

TEST_F(Shapes, CopiesMakeNewShapesUnderTheSameNames)
{
    YRyxNode* node = MakeNode();
    YRyxPatch* source = manager.CreateYRyxPatch();
    YRyxShape* smile = manager.CreateYRyxShape();
    smile->InitControlPoints(3);
    source->AddShape(smile, "Smile");
    YRyxPatch* copy = manager.CreateYRyxPatch();
    copy->AddShape(manager.CreateYRyxShape(), "Frown");
    node->SetNodeAttribute(copy);

    *copy = *source;
    ASSERT_EQ(copy->GetShapeCount(), 1);
    EXPECT_NE(copy->GetShape(0), smile);
    EXPECT_STREQ(copy->GetShapeName(0), "Smile");
    EXPECT_EQ(copy->GetShape(0)->GetControlPointsCount(), 3);
    YRyxTakeNode* take = node->GetDefaultTakeNode();
    EXPECT_NE(copy->GetShapeChannel(take, 0), nullptr);
    EXPECT_EQ(take->GetYFCurveNode()->Find("Frown"), -1);
}

TEST_F(Media, ManagerNamesEachKindWithItsPrefix)
{
    YRyxVideo* video = manager.CreateYRyxVideo("Clip::Intro");
    EXPECT_STREQ(video->GetName(), "Video::Intro");
    EXPECT_EQ(video->GetNameSpace(), YRyxObject::eClip);
    EXPECT_EQ(std::string(video->GetNameSpacePrefix()), "Video::");
    EXPECT_EQ(std::string(video->GetTypeName()), "Clip");
    EXPECT_EQ(TypeFlagsOf(video), (std::vector<std::string>{"Clip"}));
    EXPECT_EQ(std::string(YRyxObject::GetDefaultNameSpacePrefix(YRyxObject::eVideo)), "Video::");
    EXPECT_STREQ(manager.CreateYRyxMaterial("Red")->GetName(), "Material::Red");
    YRyxTexture* texture = manager.CreateYRyxTexture("Wood");
    EXPECT_STREQ(texture->GetName(), "Texture::Wood");
    EXPECT_EQ(std::string(texture->GetTypeName()), "TextureVideoClip");
    EXPECT_EQ(texture->GetTakeNodeCount(), 1);

    const struct
    {
        const char* type;
        const char* name;
        YRyxDeformer::EDeformerType kind;
        const char* typeName;
    } deformers[] = {
        {"cluster", "SubDeformer::Arm", YRyxDeformer::eCluster, "Cluster"},
        {"Cluster", "SubDeformer::Arm", YRyxDeformer::eCluster, "Cluster"},
        {"Skin", "Deformer::Arm", YRyxDeformer::eSkin, "Skin"},
        {"clusters", "Deformer::Arm", YRyxDeformer::eSkin, "Skin"},
    };
    // A deformer needs a type.
    EXPECT_EQ(manager.CreateYRyxDeformer("Arm", nullptr), nullptr);
    for (const auto& d : deformers)
    {
        YRyxDeformer* deformer = manager.CreateYRyxDeformer("Arm", d.type);
        EXPECT_STREQ(deformer->GetName(), d.name);
        EXPECT_EQ(deformer->GetDeformerType(), d.kind);
        EXPECT_EQ(std::string(deformer->GetTypeName()), d.typeName);
        EXPECT_EQ(TypeFlagsOf(deformer), (std::vector<std::string>{"Deformer"}));
        EXPECT_DOUBLE_EQ(deformer->mAccuracy, 50.0);
        EXPECT_EQ(deformer->GetTakeNodeCount(), 1);
    }
    // Deformers carry no prefix of their own: a new name loses it.
    YRyxDeformer* deformer = manager.CreateYRyxDeformer("Leg", "Skin");
    deformer->SetName("Deformer::Shin");
    EXPECT_STREQ(deformer->GetName(), "Shin");

    // Each kind has its own class id; all are property handlers.
    const int ids[] = {YRyxTexture::GetClassID(), YRyxMaterial::GetClassID(), YRyxVideo::GetClassID(),
                       YRyxDeformer::GetClassID()};
    EXPECT_EQ(std::set<int>(std::begin(ids), std::end(ids)).size(), 4u);
    EXPECT_TRUE(deformer->GetPropertyHandler()->Is(YRyxPropertyHandler::ClassId));
    EXPECT_FALSE(deformer->GetPropertyHandler()->Is(YRyxTexture::GetClassID()));
    EXPECT_TRUE(manager.DestroyYRyxDeformer(deformer));
    EXPECT_FALSE(manager.DestroyYRyxDeformer(deformer));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
    EXPECT_TRUE(manager.DestroyYRyxVideo(video));
    EXPECT_TRUE(manager.DestroyYRyxTexture(texture));
}

TEST_F(Media, ClipFileNamesReachTheirTextures)
{
    YRyxVideo* video = manager.CreateYRyxVideo("Intro");
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxTexture* stone = manager.CreateYRyxTexture("Stone");
    YRyxTexture* loose = manager.CreateYRyxTexture("Loose");
    ASSERT_TRUE(wood->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    ASSERT_TRUE(stone->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    EXPECT_EQ(wood->GetVideo(), video);
    EXPECT_EQ(video->GetFileName(), nullptr);

    for (const char* refused : {static_cast<const char*>(nullptr), ""})
    {
        EXPECT_FALSE(video->SetFileName(refused));
        EXPECT_FALSE(video->SetRelativeFileName(refused));
        EXPECT_FALSE(wood->SetFileName(refused));
    }
    EXPECT_EQ(video->GetFileName(), nullptr);

    // Names are kept as given, quotes and blanks included.
    const char* name = " /media/a \"b\";c.mov ";
    EXPECT_TRUE(video->SetFileName(name));
    EXPECT_TRUE(video->SetRelativeFileName("a.mov"));
    for (YRyxTexture* texture : {wood, stone})
    {
        EXPECT_STREQ(texture->GetFileName(), name);
        EXPECT_STREQ(texture->GetRelativeFileName(), "a.mov");
    }
    EXPECT_STREQ(loose->GetFileName(), "");

    // A texture's new name goes back to its clip, which passes it to the other texture.
    EXPECT_TRUE(stone->SetFileName("b.mov"));
    EXPECT_STREQ(video->GetFileName(), "b.mov");
    EXPECT_STREQ(wood->GetFileName(), "b.mov");
    EXPECT_TRUE(wood->SetRelativeFileName("c.mov"));
    EXPECT_STREQ(video->GetRelativeFileName(), "c.mov");
    EXPECT_STREQ(stone->GetRelativeFileName(), "c.mov");

    // Connected, a texture takes the clip's names, and its full name as media name.
    ASSERT_TRUE(loose->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    EXPECT_STREQ(loose->GetFileName(), "b.mov");
    EXPECT_STREQ(loose->GetRelativeFileName(), "c.mov");
    EXPECT_STREQ(loose->GetMediaName(), "Video::Intro");
    EXPECT_TRUE(video->SetFileName("b.mov"));
}

// A clip feeding a light node gives the light its file name; with no destination of the node's set
// the clip joins no registry.
TEST_F(Media, ClipConnectedToALightNodeNamesTheLight)
{
    YRyxNode* node = MakeNode();
    YRyxLight* light = manager.CreateYRyxLight();
    node->SetNodeAttribute(light);
    YRyxEntity entity(manager);
    node->SetEntity(&entity, true);
    YRyxVideo* video = manager.CreateYRyxVideo("Gobo");
    ASSERT_TRUE(video->SetFileName("gobo.tif"));
    ASSERT_TRUE(node->GetPropertyHandler()->ConnectSrc(video->GetPropertyHandler()));
    EXPECT_STREQ(light->GetFileName(), "gobo.tif");
    EXPECT_EQ(entity.GetVideoCount(), 0);
    node->SetEntity(nullptr, true);
}

TEST_F(Media, ManagerClearFreesGeometriesWithTheirLinksAndShapes)
{
    YRyxNode* node = MakeNode();
    YRyxMesh* mesh = TwoLayerMesh(manager, manager.CreateYRyxMaterial("Red"), nullptr, manager.CreateYRyxTexture("T"));
    mesh->AddLink(manager.CreateYRyxLink());
    mesh->AddShape(manager.CreateYRyxShape(), "Smile");
    node->SetNodeAttribute(mesh);
    manager.CreateYRyxVideo("V");
    manager.CreateYRyxDeformer("D", "Cluster");
    manager.Clear();
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

// The materials and textures a registry counts for a container.
std::vector<std::string> Listed(YRyxEntity& entity)
{
    std::vector<std::string> names;
    for (int i = 0; i < entity.GetMaterialCount(); ++i)
        names.emplace_back(entity.GetMaterial(i)->GetName());
    for (int i = 0; i < entity.GetTextureCount(); ++i)
        names.emplace_back(entity.GetTexture(i)->GetName());
    for (int i = 0; i < entity.GetVideoCount(); ++i)
        names.emplace_back(entity.GetVideo(i)->GetName());
    return names;
}

// A container lists the materials and textures its direct elements hold (index-only elements
// and null entries take no part) and moves them between registries; a registry's Clear forgets
// the geometry and the shapes of its nodes without unlisting anything.
TEST_F(Registry, ContainersListTheirDirectMediaAndClearForgetsThem)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMesh* mesh = TwoLayerMesh(manager, red, manager.CreateYRyxMaterial("Blue"), manager.CreateYRyxTexture("Wood"));
    auto* indexOnly = new YRyxLayerElementMaterial;
    indexOnly->mReferenceMode = YRyxLayerElement::eIndex;
    indexOnly->mDirectArray.Add(manager.CreateYRyxMaterial("Green"));
    mesh->GetLayer(mesh->CreateLayer())->SetMaterials(indexOnly);

    YRyxEntity first(manager);
    YRyxEntity second(manager);
    mesh->SetEntity(&first);
    mesh->SetEntity(&first);
    EXPECT_EQ(mesh->GetEntity(), &first);
    EXPECT_EQ(Listed(first), (std::vector<std::string>{"Material::Red", "Material::Blue", "Texture::Wood"}));
    mesh->SetEntity(&second);
    EXPECT_TRUE(Listed(first).empty());
    EXPECT_EQ(Listed(second).size(), 3u);

    YRyxShape* shape = manager.CreateYRyxShape();
    auto* shapeMaterials = new YRyxLayerElementMaterial;
    shapeMaterials->mDirectArray.Add(red);
    shape->GetLayer(shape->CreateLayer())->SetMaterials(shapeMaterials);
    shape->SetEntity(&second);
    ASSERT_EQ(mesh->AddShape(shape, "Smile"), 0);
    YRyxNode* node = MakeNode("Box");
    node->SetNodeAttribute(mesh);
    ASSERT_TRUE(second.GetRootNode()->AddChild(node));
    EXPECT_EQ(shape->GetEntity(), &second);

    second.Clear();
    EXPECT_EQ(node->GetEntity(), nullptr);
    EXPECT_EQ(mesh->GetEntity(), nullptr);
    EXPECT_EQ(shape->GetEntity(), nullptr);
    EXPECT_TRUE(Listed(second).empty());
    // Forgotten, so leaving unlists nothing from the registry.
    second.GetError().ClearLastError();
    mesh->UnsetEntity();
    EXPECT_EQ(second.GetLastErrorID(), -1);
}

// A subtree brings the materials, textures and clips of its geometries into the registry and takes
// them out again; materials and textures count once per geometry that names them.
TEST_F(Registry, SubtreesCarryTheMediaOfTheirGeometries)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxVideo* clip = manager.CreateYRyxVideo("Intro");
    ASSERT_TRUE(wood->GetPropertyHandler()->ConnectSrc(clip->GetPropertyHandler()));
    YRyxNode* box = MakeNode("Box");
    box->SetNodeAttribute(TwoLayerMesh(manager, red, manager.CreateYRyxMaterial("Blue"), wood));
    YRyxNode* ball = MakeNode("Ball");
    YRyxNode* inner = MakeNode("Inner");
    ASSERT_TRUE(ball->AddChild(inner));
    // Both meshes of this subtree use red: it counts once for the subtree.
    ball->SetNodeAttribute(TwoLayerMesh(manager, red, nullptr, nullptr));
    inner->SetNodeAttribute(TwoLayerMesh(manager, red, nullptr, nullptr));

    YRyxEntity entity(manager);
    ASSERT_TRUE(entity.GetRootNode()->AddChild(box));
    ASSERT_TRUE(entity.GetRootNode()->AddChild(ball));
    EXPECT_EQ(Listed(entity), (std::vector<std::string>{"Material::Red", "Material::Blue", "Texture::Wood", "Video::Intro"}));

    entity.GetRootNode()->RemoveChild(box);
    EXPECT_EQ(Listed(entity), std::vector<std::string>{"Material::Red"});
    entity.GetRootNode()->RemoveChild(ball);
    EXPECT_TRUE(Listed(entity).empty());
    EXPECT_EQ(entity.GetNodeCount(), 1);
}

// A shape whose layer 0 lists the texture directly.
YRyxShape* ShapeWithTexture(YRyxSdkManager& manager, YRyxTexture* texture)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->AT(texture, 0);
    return shape;
}

// Attaching lists what the geometry and its shapes name in the node's registry, once per
// container that names it; a shape added while attached joins; detaching takes all of it out.
TEST_F(Registry, AttachingCountsTheGeometryAndItsShapesInTheNodesRegistry)
{
    YRyxEntity entity(manager);
    YRyxNode* node = MakeNode("Box");
    ASSERT_TRUE(entity.GetRootNode()->AddChild(node));
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMesh* mesh = TwoLayerMesh(manager, red, nullptr, nullptr);
    YRyxShape* shape = ShapeWithTexture(manager, manager.CreateYRyxTexture("Wood"));
    shape->AM(red, 0);
    mesh->AddShape(shape, "Smile");
    EXPECT_EQ(shape->GetEntity(), nullptr);

    node->SetNodeAttribute(mesh);
    EXPECT_EQ(mesh->GetEntity(), &entity);
    EXPECT_EQ(shape->GetEntity(), &entity);
    EXPECT_EQ(Listed(entity), (std::vector<std::string>{"Material::Red", "Texture::Wood"}));
    mesh->AddShape(ShapeWithTexture(manager, manager.CreateYRyxTexture("Stone")), "Frown");
    EXPECT_EQ(Listed(entity), (std::vector<std::string>{"Material::Red", "Texture::Wood", "Texture::Stone"}));

    // Red counts twice (the mesh and the shape): it goes with the second.
    node->SetNodeAttribute(nullptr);
    EXPECT_TRUE(Listed(entity).empty());
    EXPECT_EQ(mesh->GetEntity(), nullptr);
    EXPECT_EQ(shape->GetEntity(), nullptr);
}

// A subtree moving between registries takes its geometries' counts along: nothing stays behind,
// nothing is counted twice, and detaching afterwards unlists from the registry the node is in.
TEST_F(Registry, RegistrationFollowsTheNodeBetweenRegistries)
{
    YRyxEntity first(manager);
    YRyxEntity second(manager);
    YRyxNode* group = MakeNode("Group");
    YRyxNode* box = MakeNode("Box");
    ASSERT_TRUE(group->AddChild(box));
    ASSERT_TRUE(first.GetRootNode()->AddChild(group));
    YRyxMesh* mesh = TwoLayerMesh(manager, manager.CreateYRyxMaterial("Red"), nullptr, nullptr);
    YRyxShape* shape = ShapeWithTexture(manager, manager.CreateYRyxTexture("Wood"));
    mesh->AddShape(shape, "Smile");
    box->SetNodeAttribute(mesh);
    EXPECT_EQ(Listed(first).size(), 2u);

    ASSERT_TRUE(second.GetRootNode()->AddChild(group));
    EXPECT_TRUE(Listed(first).empty());
    EXPECT_EQ(Listed(second), (std::vector<std::string>{"Material::Red", "Texture::Wood"}));
    EXPECT_EQ(mesh->GetEntity(), &second);
    EXPECT_EQ(shape->GetEntity(), &second);

    first.GetError().ClearLastError();
    second.GetError().ClearLastError();
    box->SetNodeAttribute(nullptr);
    EXPECT_TRUE(Listed(second).empty());
    EXPECT_EQ(first.GetLastErrorID(), -1);
    EXPECT_EQ(second.GetLastErrorID(), -1);
}

// The registry, its node or the geometry going first leaves no count and no pointer behind.
TEST_F(Registry, WhateverGoesFirstLeavesNoStaleRegistration)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxEntity kept(manager);
    // A node joins as a child of the registry's root, or on its own (no parent to leave first).
    auto attachedIn = [&](YRyxEntity& entity, const char* name, bool child = true)
    {
        YRyxNode* node = MakeNode(name);
        EXPECT_TRUE(child ? entity.GetRootNode()->AddChild(node) : node->SetEntity(&entity, false));
        YRyxMesh* mesh = TwoLayerMesh(manager, red, nullptr, nullptr);
        mesh->AddShape(ShapeWithTexture(manager, manager.CreateYRyxTexture(name)), "Smile");
        node->SetNodeAttribute(mesh);
        return mesh;
    };

    // The registry first: the geometry and its shape forget it, and can join another.
    auto doomed = std::make_unique<YRyxEntity>(manager);
    YRyxMesh* orphan = attachedIn(*doomed, "Orphan");
    doomed.reset();
    EXPECT_EQ(orphan->GetEntity(), nullptr);
    EXPECT_EQ(orphan->GetShape(0)->GetEntity(), nullptr);
    YRyxNode* host = MakeNode("Host");
    ASSERT_TRUE(kept.GetRootNode()->AddChild(host));
    host->SetNodeAttribute(orphan);
    EXPECT_EQ(Listed(kept), (std::vector<std::string>{"Material::Red", "Texture::Orphan"}));
    host->SetNodeAttribute(nullptr);

    // The node first, then the geometry while attached.
    YRyxMesh* widowed = attachedIn(kept, "Widowed", false);
    EXPECT_TRUE(manager.DestroyYRyxNode(widowed->GetNode(), false));
    EXPECT_TRUE(Listed(kept).empty());
    EXPECT_EQ(widowed->GetEntity(), nullptr);
    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(attachedIn(kept, "Gone")));
    EXPECT_TRUE(Listed(kept).empty());
}

// The finder walks the direct materials and textures of each geometry and the clips behind the
// textures: a clash with the registry or, while the call has none yet, with what it saw earlier.
TEST_F(Registry, DuplicateNameFinderChecksGeometryMedia)
{
    YRyxEntity entity(manager);
    entity.AddMaterial(manager.CreateYRyxMaterial("Red"));
    entity.AddVideo(manager.CreateYRyxVideo("Intro"));
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* blue = manager.CreateYRyxMaterial("Blue");
    YRyxMaterial* blueTwin = manager.CreateYRyxMaterial("Blue");
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxVideo* intro = manager.CreateYRyxVideo("Intro");
    ASSERT_TRUE(wood->GetPropertyHandler()->ConnectSrc(intro->GetPropertyHandler()));

    // Top: red clashes with the registry, so blue (later in the same call) meets only the registry.
    // Twin: its blue meets the blue seen before. Clip: only a clip clash, which does not count.
    YRyxNode* top = MakeNode("Top");
    YRyxNode* twin = MakeNode("Twin");
    YRyxNode* clipUser = MakeNode("ClipUser");
    ASSERT_TRUE(top->AddChild(twin));
    ASSERT_TRUE(top->AddChild(clipUser));
    top->SetNodeAttribute(TwoLayerMesh(manager, red, blue, nullptr));
    twin->SetNodeAttribute(TwoLayerMesh(manager, blueTwin, nullptr, nullptr));
    clipUser->SetNodeAttribute(TwoLayerMesh(manager, nullptr, nullptr, wood));
    // An index-only textures element is not read.
    YRyxMesh* indexOnly = TwoLayerMesh(manager, nullptr, nullptr, manager.CreateYRyxTexture("Wood"));
    indexOnly->GetLayer(1)->GetTextures()->mReferenceMode = YRyxLayerElement::eIndex;
    YRyxNode* skipped = MakeNode("Skipped");
    skipped->SetNodeAttribute(indexOnly);
    ASSERT_TRUE(top->AddChild(skipped));

    YRyxNodeFinderDuplicateName finder(&entity);
    for (int state : {YRyxNodeFinderDuplicateName::eMaterialName, YRyxNodeFinderDuplicateName::eTextureName,
                      YRyxNodeFinderDuplicateName::eVideoName})
        finder.SetState(state, true);
    YArrayTemplate<YRyxNode*>& found = finder.Apply(top);
    ASSERT_EQ(found.GetCount(), 2);
    EXPECT_EQ(found[0], top);
    EXPECT_EQ(found[1], twin);
    ASSERT_EQ(finder.GetDuplicateMaterialArray().GetCount(), 2);
    EXPECT_EQ(finder.GetDuplicateMaterialArray()[0], red);
    EXPECT_EQ(finder.GetDuplicateMaterialArray()[1], blueTwin);
    EXPECT_EQ(finder.GetMaterialArray().GetCount(), 3);
    EXPECT_EQ(finder.GetDuplicateTextureArray().GetCount(), 0);
    EXPECT_EQ(finder.GetTextureArray().GetCount(), 1);
    ASSERT_EQ(finder.GetDuplicateVideoArray().GetCount(), 1);
    EXPECT_EQ(finder.GetDuplicateVideoArray()[0], intro);

    // With the checks off (the default) media are only gathered, every visit again.
    YRyxNodeFinderDuplicateName gathering(&entity);
    gathering.Apply(top);
    gathering.Apply(top);
    EXPECT_EQ(gathering.GetFound().GetCount(), 4);
    EXPECT_EQ(gathering.GetMaterialArray().GetCount(), 6);
    EXPECT_EQ(gathering.GetDuplicateMaterialArray().GetCount(), 0);
}

} // namespace

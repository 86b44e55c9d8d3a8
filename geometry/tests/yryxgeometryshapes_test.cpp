// Geometries: links handed back, default shape values, clearing and copying shapes, the version 5
// shape names and channels around a write, and channel cleaning after a version 5 read.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

#include <utility>

using namespace scenetest;

namespace
{

using GeometryLinks = SceneTest;
// A node "Face" below the registry's root, with the takes "Default" and "Talk".
class GeometryShapes : public SceneTest
{
protected:
    YRyxNode* FaceWithTwoTakes(YRyxEntity& entity)
    {
        YRyxNode* node = MakeNode("Face");
        EXPECT_TRUE(entity.GetRootNode()->AddChild(node));
        node->CreateTakeNode("Talk");
        return node;
    }
};
using ShapeNamesV5 = SceneTest;

// A shape whose layer 0 lists the material directly.
YRyxShape* ShapeNaming(YRyxSdkManager& manager, YRyxMaterial* material)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    auto* materials = new YRyxLayerElementMaterial;
    materials->mDirectArray.Add(material);
    shape->GetLayer(shape->CreateLayer())->SetMaterials(materials);
    return shape;
}

std::vector<std::string> MaterialNames(YRyxEntity& entity)
{
    std::vector<std::string> names;
    for (int i = 0; i < entity.GetMaterialCount(); ++i)
        names.emplace_back(entity.GetMaterial(i)->GetName());
    return names;
}

bool HasChannel(YRyxTakeNode* take, const char* name)
{
    return take->GetYFCurveNode()->Find(name) >= 0;
}

TEST_F(GeometryLinks, RemovedAndClearedLinksAreHandedBackAlive)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    YRyxLink* links[] = {manager.CreateYRyxLink(), manager.CreateYRyxLink(), manager.CreateYRyxLink()};
    for (YRyxLink* link : links)
        nurb->AddLink(link);

    EXPECT_EQ(nurb->RemoveLink(1), links[1]);
    ASSERT_EQ(nurb->GetLinkCount(), 2);
    EXPECT_EQ(nurb->GetLink(1), links[2]);
    for (int bad : {-1, 2})
    {
        nurb->GetError().ClearLastError();
        EXPECT_EQ(nurb->RemoveLink(bad), nullptr);
        EXPECT_EQ(nurb->GetLastErrorID(), YRyxGeometry::eParameterOutOfRange);
    }
    nurb->ClearLink();
    EXPECT_EQ(nurb->GetLinkCount(), 0);
    // The geometry no longer owns them: destroying it leaves them to the manager.
    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(nurb));
    for (YRyxLink* link : links)
        EXPECT_TRUE(manager.DestroyYRyxLink(link));

    const char* const messages[] = {"Parameter out of range.", "Parameter is NULL.",     "Material not found.",
                                    "Material already added.", "Texture not found.",     "Texture already added.",
                                    "Shape already added.",    "Shape name is invalid.", "Shape name is already used.",
                                    "No shape curve found."};
    YRyxPatch* patch = manager.CreateYRyxPatch();
    ASSERT_EQ(patch->GetError().GetErrorCount(), 10);
    for (int id = 0; id < 10; ++id)
        EXPECT_STREQ(patch->GetError().GetErrorString(id), messages[id]) << id;
}

TEST_F(GeometryShapes, DefaultValuesLiveInTheDefaultTake)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->AddShape(manager.CreateYRyxShape(), "Smile");
    // Without a node there is no channel to hold a value.
    mesh->SetDefaultShape(0, 0.5);
    EXPECT_EQ(mesh->GetDefaultShape(0), 0.0);

    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Talk");
    node->SetNodeAttribute(mesh);
    mesh->SetDefaultShape(0, 0.1);
    EXPECT_EQ(mesh->GetDefaultShape(0), double(0.1f));
    EXPECT_EQ(node->GetTakeNode(1)->GetShapeChannel(mesh, 0)->GetValue(), 0.0f);

    mesh->GetError().ClearLastError();
    mesh->SetDefaultShape(1, 1.0);
    EXPECT_EQ(mesh->GetLastErrorID(), YRyxGeometry::eNoShapeCurveFound);
    EXPECT_EQ(mesh->GetDefaultShape(-1), 0.0);
}

// Clearing takes the channels out of every take and the shapes out of the registry, keeps the
// geometry on its node and the shapes alive; the same shape can then come back.
TEST_F(GeometryShapes, ClearTakesChannelsAndRegistrationButKeepsTheShapes)
{
    YRyxEntity entity(manager);
    YRyxNode* node = FaceWithTwoTakes(entity);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    YRyxShape* smile = ShapeNaming(manager, manager.CreateYRyxMaterial("Lips"));
    mesh->AddShape(smile, "Smile");
    node->SetNodeAttribute(mesh);
    EXPECT_EQ(MaterialNames(entity), std::vector<std::string>{"Material::Lips"});

    mesh->ClearShape();
    EXPECT_EQ(mesh->GetShapeCount(), 0);
    EXPECT_EQ(mesh->GetShapeName(0), nullptr);
    EXPECT_EQ(mesh->GetNode(), node);
    EXPECT_EQ(smile->GetEntity(), nullptr);
    EXPECT_TRUE(MaterialNames(entity).empty());
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        EXPECT_FALSE(HasChannel(node->GetTakeNode(t), "Smile")) << t;
    EXPECT_NE(node->GetPropertyHandler()->FindPropertyByName("Smile"), nullptr);

    ASSERT_EQ(mesh->AddShape(smile, "Smile"), 0);
    EXPECT_TRUE(HasChannel(node->GetTakeNode(1), "Smile"));
    EXPECT_EQ(MaterialNames(entity), std::vector<std::string>{"Material::Lips"});
    mesh->ClearShape();
    EXPECT_TRUE(manager.DestroyYRyxShape(smile));
}

// Assigning onto an attached geometry in a registry: the old shapes leave the takes and the
// registry before they are destroyed, and the copied layers and shapes are listed in their place.
TEST_F(GeometryShapes, AssignmentReplacesShapesAndLayersInTakesAndRegistry)
{
    YRyxEntity entity(manager);
    YRyxNode* node = FaceWithTwoTakes(entity);
    YRyxNurb* target = manager.CreateYRyxNurb();
    target->AM(manager.CreateYRyxMaterial("Coat"), 0);
    target->AddShape(ShapeNaming(manager, manager.CreateYRyxMaterial("Old")), "Frown");
    node->SetNodeAttribute(target);

    YRyxNurb* source = manager.CreateYRyxNurb();
    source->AM(manager.CreateYRyxMaterial("Paint"), 0);
    source->AddShape(ShapeNaming(manager, manager.CreateYRyxMaterial("New")), "Smile");
    source->AddLink(manager.CreateYRyxLink());
    source->AddLink(manager.CreateYRyxLink());
    source->SetPivot(YRyxXMatrix(YRyxVector4(1, 2, 3), YRyxVector4(0, 0, 0), YRyxVector4(1, 1, 1)));

    // Clearing after destroying would touch the freed shape (a fault under the sanitizers).
    *target = *source;
    ASSERT_EQ(target->GetShapeCount(), 1);
    EXPECT_STREQ(target->GetShapeName(0), "Smile");
    EXPECT_EQ(target->GetLinkCount(), 2);
    YRyxXMatrix pivot;
    EXPECT_DOUBLE_EQ(target->GetPivot(pivot).Get(3, 2), 3.0);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
    {
        EXPECT_FALSE(HasChannel(node->GetTakeNode(t), "Frown")) << t;
        EXPECT_TRUE(HasChannel(node->GetTakeNode(t), "Smile")) << t;
    }
    EXPECT_EQ(MaterialNames(entity), (std::vector<std::string>{"Material::Paint", "Material::New"}));
    node->SetNodeAttribute(nullptr);
    EXPECT_TRUE(MaterialNames(entity).empty());
}

// A mesh copied over a node's mesh: a shape the copy has by the same name keeps its channel in
// every take (its default weight and keys), one it has not loses it, a new one gets its own.
TEST_F(GeometryShapes, AssignmentKeepsTheChannelsOfTheShapesItKeeps)
{
    YRyxEntity entity(manager);
    YRyxNode* node = FaceWithTwoTakes(entity);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->AddShape(manager.CreateYRyxShape(), "Smile");
    mesh->AddShape(manager.CreateYRyxShape(), "Frown");
    node->SetNodeAttribute(mesh);
    mesh->SetDefaultShape(0, 40.0);
    YFCurve* talk = node->GetTakeNode(1)->GetShapeChannel(mesh, 0);
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(talk->KeyModifyBegin(1));
    talk->KeySet(0, YTime(), 70.0f);
    talk->KeyModifyEnd(1);

    // the same shapes and back, and a copy that has "smile" (its case) and "Wink" and no "Frown"
    YRyxMesh* made = manager.CreateYRyxMesh();
    *made = *mesh;
    *mesh = *made;
    EXPECT_EQ(mesh->GetDefaultShape(0), 40.0);
    YRyxMesh* other = manager.CreateYRyxMesh();
    other->AddShape(manager.CreateYRyxShape(), "Wink");
    other->AddShape(manager.CreateYRyxShape(), "smile");
    *mesh = *other;
    EXPECT_EQ(mesh->GetDefaultShape(1), 40.0);
    EXPECT_EQ(mesh->GetDefaultShape(0), 0.0);
    YFCurve* kept = node->GetTakeNode(1)->GetShapeChannel(mesh, 1);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->KeyGetCount(), 1);
    EXPECT_EQ(kept->KeyGetValue(0), 70.0f);
    for (int t = 0; t < node->GetTakeNodeCount(); ++t)
    {
        EXPECT_FALSE(HasChannel(node->GetTakeNode(t), "Frown")) << t;
        EXPECT_TRUE(HasChannel(node->GetTakeNode(t), "Wink")) << t;
    }
    manager.DestroyYRyxNodeAttribute(made);
    manager.DestroyYRyxNodeAttribute(other);
}

struct V5Case
{
    bool mesh;
    const char* names[2];
    const char* v5Names[2];
    const char* channels[2];
};

// The writer's sequence over every take: convert, (write), revert. Curves travel with their
// channels, which become the root's last children.
TEST_F(ShapeNamesV5, ConvertAndRevertInEveryTake)
{
    const V5Case cases[] = {
        {false, {"Smile", "Frown"}, {"Shape 01", "Shape 02"}, {"Shape 01 (Shape)", "Shape 02 (Shape)"}},
        {true, {"Smile", "Grin (Shape)"}, {"Smile", "Grin (Shape)"}, {"Smile (Shape)", "Grin (Shape)"}},
    };
    for (const V5Case& c : cases)
    {
        SCOPED_TRACE(c.mesh ? "mesh" : "surface");
        YRyxNode* node = MakeNode(c.mesh ? "Head" : "Sheet");
        node->CreateTakeNode("Talk");
        YRyxGeometry* geometry = c.mesh ? static_cast<YRyxGeometry*>(manager.CreateYRyxMesh()) : manager.CreateYRyxNurb();
        for (const char* name : c.names)
            geometry->AddShape(manager.CreateYRyxShape(), name);
        node->SetNodeAttribute(geometry);
        YRyxTakeNode* talk = node->GetTakeNode(1);
        talk->GetShapeChannel(geometry, 0)->SetValue(0.25f);

        geometry->ClearTemporaryShapeNames();
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            geometry->ConvertShapeNamesToV5Format(node->GetTakeNode(t));
        for (int i = 0; i < 2; ++i)
            EXPECT_STREQ(geometry->GetShapeName(i), c.v5Names[i]);
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        {
            std::vector<std::string> channels = RootChannels(node->GetTakeNode(t));
            ASSERT_GE(channels.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(channels.end() - 2, channels.end()),
                      (std::vector<std::string>{c.channels[0], c.channels[1]}));
        }
        EXPECT_EQ(CurveAt(talk, c.channels[0])->GetValue(), 0.25f);

        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
            geometry->RevertShapeNamesToV6Format(node->GetTakeNode(t));
        geometry->ClearTemporaryShapeNames();
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_STREQ(geometry->GetShapeName(i), c.names[i]);
            for (int t = 0; t < node->GetTakeNodeCount(); ++t)
                EXPECT_NE(geometry->GetShapeChannel(node->GetTakeNode(t), i), nullptr) << i << " " << t;
        }
        EXPECT_EQ(talk->GetShapeChannel(geometry, 0)->GetValue(), 0.25f);
        // The records are gone: a revert finds nothing to give back.
        geometry->RevertShapeNamesToV6Format(talk);
        EXPECT_STREQ(geometry->GetShapeName(1), c.names[1]);
    }

    // Without a node nothing is converted or recorded.
    YRyxNurb* loose = manager.CreateYRyxNurb();
    loose->AddShape(manager.CreateYRyxShape(), "Smile");
    YRyxNode* other = MakeNode("Other");
    loose->ConvertShapeNamesToV5Format(other->GetDefaultTakeNode());
    loose->RevertShapeNamesToV6Format(other->GetDefaultTakeNode());
    EXPECT_STREQ(loose->GetShapeName(0), "Smile");
}

// After a version 5 read the curves of "<name> (Shape)", else for a surface of "Shape NN (Shape)",
// move into the channel named after the shape: a mesh's shape keeps its weight.
TEST_F(ShapeNamesV5, CleaningMovesVersion5CurvesIntoTheShapeChannels)
{
    for (bool mesh : {false, true})
    {
        SCOPED_TRACE(mesh ? "mesh" : "surface");
        YRyxNode* node = MakeNode(mesh ? "Head" : "Sheet");
        YRyxGeometry* geometry = mesh ? static_cast<YRyxGeometry*>(manager.CreateYRyxMesh()) : manager.CreateYRyxPatch();
        for (const char* name : {"Smile", "Frown", "Wink"})
            geometry->AddShape(manager.CreateYRyxShape(), name);
        node->SetNodeAttribute(geometry);
        YRyxTakeNode* take = node->GetDefaultTakeNode();
        YFCurveNode* root = take->GetYFCurveNode();
        root->FindOrCreate("Smile (Shape)", true)->FCurveGet()->SetValue(0.5f);
        root->FindOrCreate("Shape 02 (Shape)", true)->FCurveGet()->SetValue(0.75f);

        geometry->CleanShapeChannels(take);
        EXPECT_FALSE(HasChannel(take, "Smile (Shape)"));
        EXPECT_EQ(HasChannel(take, "Shape 02 (Shape)"), mesh);
        EXPECT_EQ(take->GetShapeChannel(geometry, 0)->GetValue(), 0.5f);
        EXPECT_EQ(take->GetShapeChannel(geometry, 1)->GetValue(), mesh ? 0.0f : 0.75f);
        EXPECT_NE(take->GetShapeChannel(geometry, 2), nullptr);
    }
}

// Channel names compare without regard to case: two shapes whose names differ only in case share a
// channel, and a step that takes a child lets the next step find another of that name. The
// results are those of going shape by shape.
TEST_F(ShapeNamesV5, NamesEqualButForCaseGoShapeByShape)
{
    YRyxNode* node = MakeNode("Sheet");
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->AddShape(manager.CreateYRyxShape(), "Smile");
    nurb->AddShape(manager.CreateYRyxShape(), "smile");
    node->SetNodeAttribute(nurb);
    YRyxTakeNode* take = node->GetDefaultTakeNode();
    YFCurveNode* root = take->GetYFCurveNode();
    const std::size_t before = RootChannels(take).size();
    root->Add(YFCurveNodeCreate("SMILE", static_cast<YDataType*>(nullptr)));

    nurb->ConvertShapeNamesToV5Format(take);
    std::vector<std::string> channels = RootChannels(take);
    ASSERT_EQ(channels.size(), before + 1);
    EXPECT_EQ(std::vector<std::string>(channels.end() - 2, channels.end()),
              (std::vector<std::string>{"Shape 01 (Shape)", "Shape 02 (Shape)"}));
    nurb->RevertShapeNamesToV6Format(take);
    channels = RootChannels(take);
    EXPECT_EQ(std::vector<std::string>(channels.end() - 2, channels.end()), (std::vector<std::string>{"Smile", "smile"}));

    nurb->ClearShape();
    EXPECT_EQ(RootChannels(take).size(), before - 1);
    EXPECT_FALSE(HasChannel(take, "smile"));
}

// A listener of a shape channel destroys the node, and the surface with it, when the conversion
// replaces that channel: the conversion ends on what it holds.
TEST_F(ShapeNamesV5, ListenerDestroyingTheNodeDuringConversion)
{
    YRyxNode* node = MakeNode("Sheet");
    node->CreateTakeNode("Talk");
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->AddShape(manager.CreateYRyxShape(), "Smile");
    nurb->AddShape(manager.CreateYRyxShape(), "Frown");
    node->SetNodeAttribute(nurb);
    YRyxTakeNode* talk = node->GetTakeNode(1);
    nurb->ConvertShapeNamesToV5Format(node->GetDefaultTakeNode());

    struct Destroyer
    {
        YRyxSdkManager* manager;
        YRyxNode* node;
    } destroyer{&manager, node};
    auto heard = [](YFCurveNode*, YFCurveNodeEvent*, void* data)
    {
        auto* d = static_cast<Destroyer*>(data);
        if (YRyxNode* doomed = std::exchange(d->node, nullptr)) d->manager->DestroyYRyxNode(doomed, true);
    };
    talk->GetYFCurveNode()->Get(talk->GetYFCurveNode()->Find("Smile"))->CallbackRegister(heard, &destroyer);
    nurb->ConvertShapeNamesToV5Format(talk);
    EXPECT_EQ(destroyer.node, nullptr);
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

} // namespace

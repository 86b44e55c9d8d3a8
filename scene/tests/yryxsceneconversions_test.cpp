// The scene's conversions between geometry layers and connected materials and textures, texture
// file names and videos, and links and deformers.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// Fixture for the conversion tests. Each test builds one side by hand on the mesh and node that
// the base fixture supplies, either layer elements, connected sources, links or deformers, then
// runs a scene conversion and reads the other side back. Many tests run the conversion a second
// time, because it must leave what it already made alone.
class SceneConversions : public MeshSceneTest
{
protected:
    // Puts a new element on a layer of its own, so several calls give the mesh several elements of
    // one kind. The setter is passed as a pointer to member, from which Element is deduced, so the
    // same helper serves materials and textures. The returned pointer stays in use after the layer
    // has the element: tests fill its arrays through it and later read the converted values from
    // it.
    template <class Element> Element* AddLayer(void (YRyxLayer::*set)(Element*), int32_t mode)
    {
        auto* element = new Element;
        element->mReferenceMode = mode;
        (mesh->GetLayer(mesh->CreateLayer())->*set)(element);
        return element;
    }

    // Lists the sources in connection order. Comparing the whole vector checks the order and also
    // that nothing else is connected.
    std::vector<YPlug*> Sources(YPlug* plug) const
    {
        std::vector<YPlug*> sources;
        for (int i = 0; i < plug->GetSrcCount(); ++i)
            sources.push_back(plug->GetSrc(i));
        return sources;
    }
};

// Three elements cover the reference modes. Materials in the direct arrays of the direct and
// index-to-direct elements become sources of the node, while the eIndex element is passed over.
TEST_F(SceneConversions, ConnectMaterialsOnceAndCutsIndexesPastTheDirectArray)
{
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxMaterial* blue = manager.CreateYRyxMaterial("Blue");
    YRyxMaterial* green = manager.CreateYRyxMaterial("Green");
    YRyxMaterial* unused = manager.CreateYRyxMaterial("Unused");
    auto* direct = AddLayer(&YRyxLayer::SetMaterials, YRyxLayerElement::eDirect);
    direct->mDirectArray.Add(red);
    // A null entry must be skipped without ending the walk: blue comes after it and still has to
    // be connected.
    direct->mDirectArray.Add(nullptr);
    direct->mDirectArray.Add(blue);
    // Red and blue are also in the direct element. Only three sources are expected below, so a
    // material met in two elements is connected once.
    auto* indexed = AddLayer(&YRyxLayer::SetMaterials, YRyxLayerElement::eIndexToDirect);
    for (YRyxMaterial* material : {red, blue, green})
        indexed->mDirectArray.Add(material);
    // The direct array has three entries, so 0 to 2 are valid. 3 is the first index past the end
    // and 5 lies further out.
    for (int index : {0, 5, 2, 3, -1})
        indexed->mIndexArray.Add(index);
    // In this mode the indexes don't refer to the element's direct array. Its material must stay
    // unconnected, and its index 7 must survive although the array has a single entry.
    auto* byIndex = AddLayer(&YRyxLayer::SetMaterials, YRyxLayerElement::eIndex);
    byIndex->mDirectArray.Add(unused);
    byIndex->mIndexArray.Add(7);

    // The second call meets materials that are already sources of the node and must not connect
    // them again.
    scene->ConnectMaterials();
    scene->ConnectMaterials();
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    EXPECT_EQ(handler->GetSrcCount(YRyxMaterial::GetClassID()), 3);
    EXPECT_TRUE(handler->IsConnectedSrc(red->GetPropertyHandler()));
    EXPECT_TRUE(handler->IsConnectedSrc(blue->GetPropertyHandler()));
    EXPECT_TRUE(handler->IsConnectedSrc(green->GetPropertyHandler()));
    EXPECT_FALSE(handler->IsConnectedSrc(unused->GetPropertyHandler()));
    std::vector<int> indexes;
    for (int i = 0; i < indexed->mIndexArray.GetCount(); ++i)
        indexes.push_back(indexed->mIndexArray[i]);
    // Entry by entry: 0 and 2 stay, 5 and 3 are cut to -1, and the -1 that was there is left as it
    // was. The array keeps its length, so an entry still belongs to the same place in the
    // geometry.
    EXPECT_EQ(indexes, (std::vector<int>{0, -1, 2, -1, -1}));
    EXPECT_EQ(byIndex->mIndexArray[0], 7);
}

// The texture counterpart of the material test, with the same cutting of indexes.
TEST_F(SceneConversions, ConnectTexturesFromTextureLayers)
{
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    auto* textures = AddLayer(&YRyxLayer::SetTextures, YRyxLayerElement::eIndexToDirect);
    textures->mDirectArray.Add(wood);
    // With one texture in the direct array, 1 is the first index past the end. No valid index
    // names the texture, yet it is connected: connections come from the direct array, not from the
    // indexes.
    textures->mIndexArray.Add(1);
    // A node without geometry is passed over.
    scene->GetRootNode()->AddChild(manager.CreateYRyxNode("Empty"));
    scene->ConnectTextures();
    EXPECT_EQ(Sources(node->GetPropertyHandler()), (std::vector<YPlug*>{wood->GetPropertyHandler()}));
    EXPECT_EQ(textures->mIndexArray[0], -1);
}

// The opposite direction: the node's connected materials fill the direct arrays. Before the call
// an index entry is a position among the connected materials (0 is First, 1 is Second); afterwards
// it is a position in the element's own direct array.
TEST_F(SceneConversions, BuildMaterialLayersFromConnectedMaterials)
{
    YRyxMaterial* first = manager.CreateYRyxMaterial("First");
    YRyxMaterial* second = manager.CreateYRyxMaterial("Second");
    YRyxMaterial* kept = manager.CreateYRyxMaterial("Kept");
    node->GetPropertyHandler()->ConnectSrc(first->GetPropertyHandler(), 0);
    node->GetPropertyHandler()->ConnectSrc(second->GetPropertyHandler(), 0);
    // A direct element has no index entries to choose by, so it receives every connected material
    // in connection order.
    auto* direct = AddLayer(&YRyxLayer::SetMaterials, YRyxLayerElement::eDirect);
    // Both entries name connection 1, so Second is stored once, at slot 0, and both entries become
    // 0. First is not added here.
    auto* onlySecond = AddLayer(&YRyxLayer::SetMaterials, YRyxLayerElement::eIndexToDirect);
    onlySecond->mIndexArray.Add(1);
    onlySecond->mIndexArray.Add(1);
    // The direct array already holds an entry: sources land after it, in source order whatever the
    // order of the entries, and every index follows its own source (renaming 0 to 1 first must not
    // send it on to 2).
    auto* filled = AddLayer(&YRyxLayer::SetMaterials, YRyxLayerElement::eIndexToDirect);
    filled->mDirectArray.Add(kept);
    // Kept occupies slot 0, so First lands in slot 1 and Second in slot 2. Entry 1 therefore
    // becomes 2 and entry 0 becomes 1. 9 and -1 name no connected material and stay as they are.
    for (int index : {1, 0, 9, -1, 1})
        filled->mIndexArray.Add(index);

    scene->BuildMaterialLayersDirectArray();
    ASSERT_EQ(direct->mDirectArray.GetCount(), 2);
    EXPECT_EQ(direct->mDirectArray[0], first);
    EXPECT_EQ(direct->mDirectArray[1], second);
    ASSERT_EQ(onlySecond->mDirectArray.GetCount(), 1);
    EXPECT_EQ(onlySecond->mDirectArray[0], second);
    EXPECT_EQ(onlySecond->mIndexArray[0], 0);
    EXPECT_EQ(onlySecond->mIndexArray[1], 0);
    ASSERT_EQ(filled->mDirectArray.GetCount(), 3);
    EXPECT_EQ(filled->mDirectArray[1], first);
    EXPECT_EQ(filled->mDirectArray[2], second);
    std::vector<int> indexes;
    for (int i = 0; i < filled->mIndexArray.GetCount(); ++i)
        indexes.push_back(filled->mIndexArray[i]);
    EXPECT_EQ(indexes, (std::vector<int>{2, 1, 9, -1, 2}));

    // A second pass finds the direct array full.
    scene->BuildMaterialLayersDirectArray();
    EXPECT_EQ(direct->mDirectArray.GetCount(), 2);
}

// Materials connected to the node that no entry names (a material no polygon uses) stay on the
// geometry: on the first index-to-direct element, in connection order, unless an element holds them.
TEST_F(SceneConversions, BuildMaterialLayersKeepsTheMaterialsNoEntryNames)
{
    // One row of the table. The outer vectors run in parallel, with one item per layer, and the
    // loops below index all of them by the same layer number.
    struct Case
    {
        const char* what;
        std::vector<int32_t> modes;            // the layers' references
        std::vector<std::vector<int>> entries; // each layer's index entries (connection positions)
        // Connection positions stand in for the pointers, which don't exist yet when the table is
        // written.
        std::vector<std::vector<int>> direct;  // each layer's direct array after, as connection positions
        std::vector<std::vector<int>> indexes; // each layer's entries after
    };
    const int32_t toDirect = YRyxLayerElement::eIndexToDirect, direct = YRyxLayerElement::eDirect;
    // In the third row the first layer names material 2 and the second names 1, so nobody names 0
    // and 3. The first layer takes them and holds {0, 2, 3} in connection order, which moves its
    // entry from 2 to 1. The second holds only {1}, and its entries become 0. In the last row the
    // direct element already holds all four, so the indexed one keeps just the material it names.
    const std::vector<Case> cases = {
        {"one element, one material used", {toDirect}, {{1}}, {{0, 1, 2, 3}}, {{1}}},
        {"one element, two used out of order", {toDirect}, {{3, 1, 3}}, {{0, 1, 2, 3}}, {{3, 1, 3}}},
        {"two elements: the first takes the unnamed", {toDirect, toDirect}, {{2}, {1, 1}}, {{0, 2, 3}, {1}}, {{1}, {0, 0}}},
        {"a direct element holds them all", {direct, toDirect}, {{}, {2}}, {{0, 1, 2, 3}, {2}}, {{}, {0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own node and mesh, so that connections and layers don't mix. The
        // earlier nodes stay in the scene, but a case reads back only its own elements.
        YRyxNode* owner = manager.CreateYRyxNode(c.what);
        YRyxMesh* geometry = manager.CreateYRyxMesh();
        owner->SetNodeAttribute(geometry);
        scene->GetRootNode()->AddChild(owner);
        std::vector<YRyxMaterial*> materials;
        // Materials are connected in the order of their creation, so the position in this vector
        // equals the connection position used in the table.
        for (int m = 0; m < 4; ++m)
        {
            materials.push_back(manager.CreateYRyxMaterial(("m" + std::to_string(m)).c_str()));
            owner->GetPropertyHandler()->ConnectSrc(materials.back()->GetPropertyHandler(), 0);
        }
        std::vector<YRyxLayerElementMaterial*> elements;
        for (size_t l = 0; l < c.modes.size(); ++l)
        {
            // The elements are built here instead of through AddLayer because that helper adds to
            // the fixture's mesh, while each case needs its own geometry.
            elements.push_back(new YRyxLayerElementMaterial);
            elements.back()->mReferenceMode = c.modes[l];
            for (int entry : c.entries[l])
                elements.back()->mIndexArray.Add(entry);
            geometry->GetLayer(geometry->CreateLayer())->SetMaterials(elements.back());
        }

        scene->BuildMaterialLayersDirectArray();
        for (size_t l = 0; l < elements.size(); ++l)
        {
            std::vector<int> held, indexes;
            // Turns each pointer back into its connection position. A pointer that isn't among the
            // materials gives 4, which no row expects, so a null or foreign entry fails the
            // comparison.
            for (int i = 0; i < elements[l]->mDirectArray.GetCount(); ++i)
                held.push_back(int(std::find(materials.begin(), materials.end(), elements[l]->mDirectArray[i]) - materials.begin()));
            for (int i = 0; i < elements[l]->mIndexArray.GetCount(); ++i)
                indexes.push_back(elements[l]->mIndexArray[i]);
            EXPECT_EQ(held, c.direct[l]) << "layer " << l;
            EXPECT_EQ(indexes, c.indexes[l]) << "layer " << l;
        }
    }
}

// A material is connected ahead of the texture, so the texture is source 1 of the node. The layer
// must pick sources by class and end up with the texture alone.
TEST_F(SceneConversions, BuildTextureLayersFromConnectedTextures)
{
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxMaterial* paint = manager.CreateYRyxMaterial("Paint");
    node->GetPropertyHandler()->ConnectSrc(paint->GetPropertyHandler(), 0);
    node->GetPropertyHandler()->ConnectSrc(wood->GetPropertyHandler(), 0);
    auto* textures = AddLayer(&YRyxLayer::SetTextures, YRyxLayerElement::eDirect);
    scene->BuildTextureLayersDirectArray();
    ASSERT_EQ(textures->mDirectArray.GetCount(), 1);
    EXPECT_EQ(textures->mDirectArray[0], wood);
}

// Four textures cover the cases: named after itself, named by its media name, without a file, and
// already having a source.
TEST_F(SceneConversions, ConnectVideosForTexturesWithFilesAndNoSource)
{
    YRyxTexture* plain = manager.CreateYRyxTexture("Wood");
    plain->SetFileName("/maps/wood.tif");
    plain->SetRelativeFileName("maps/wood.tif");
    YRyxTexture* named = manager.CreateYRyxTexture("Stone");
    named->SetFileName("stone.tif");
    // A media name that is set takes precedence over the texture's own name: the clip is called
    // Pebbles, not Stone.
    named->SetMediaName("Video::Pebbles");
    YRyxTexture* noFile = manager.CreateYRyxTexture("Blank");
    YRyxTexture* linked = manager.CreateYRyxTexture("Linked");
    linked->SetFileName("linked.tif");
    YRyxVideo* existing = manager.CreateYRyxVideo("Existing");
    // This source is connected before the conversion, so the texture must keep it as its only one
    // even though it has a file name.
    linked->GetPropertyHandler()->ConnectSrc(existing->GetPropertyHandler(), 0);
    for (YRyxTexture* texture : {plain, named, noFile, linked})
        scene->GetEntity()->AddTexture(texture);

    scene->ConnectVideos();
    YRyxVideo* video = plain->GetVideo();
    ASSERT_NE(video, nullptr);
    // No media name was set, so the clip's name is the prefix followed by the texture's name. Both
    // the absolute and the relative file name are carried over.
    EXPECT_STREQ(video->GetName(), "Video::Wood");
    EXPECT_STREQ(video->GetFileName(), "/maps/wood.tif");
    EXPECT_STREQ(video->GetRelativeFileName(), "maps/wood.tif");
    ASSERT_NE(named->GetVideo(), nullptr);
    EXPECT_STREQ(named->GetVideo()->GetName(), "Video::Pebbles");
    EXPECT_STREQ(named->GetVideo()->GetFileName(), "stone.tif");
    // A texture's file name is never null: one without a file still gets its video, whose empty
    // file name is refused.
    ASSERT_NE(noFile->GetVideo(), nullptr);
    EXPECT_STREQ(noFile->GetVideo()->GetName(), "Video::Blank");
    EXPECT_EQ(Sources(linked->GetPropertyHandler()), (std::vector<YPlug*>{existing->GetPropertyHandler()}));

    // Each texture now has its source: nothing more is made.
    scene->ConnectVideos();
    // The same pointer shows that the clip was not replaced, and the count of one that no second
    // clip was connected beside it.
    EXPECT_EQ(plain->GetVideo(), video);
    EXPECT_EQ(plain->GetPropertyHandler()->GetSrcCount(), 1);
}

// Light gobos: every node of the manager with a light file gets a clip named after the file, once.
TEST_F(SceneConversions, ConnectVideosForLightGobos)
{
    YRyxNode* lamp = manager.CreateYRyxNode("Lamp"); // outside the scene
    lamp->SetNodeAttribute(manager.CreateYRyxLight());
    lamp->GetLight()->SetFileName("/maps/gobo.tif");
    // A light without a file name gets no clip. It is the counterpart to the lamp and must end
    // with no sources.
    YRyxNode* dark = manager.CreateYRyxNode("Dark");
    dark->SetNodeAttribute(manager.CreateYRyxLight());
    // Compared as a difference, so clips that exist already don't matter. The lamp alone accounts
    // for the one added.
    const int clipsBefore = manager.GetYRyxVideoCount();

    scene->ConnectVideos();
    YRyxPropertyHandler* handler = lamp->GetPropertyHandler();
    ASSERT_EQ(handler->GetSrcCount(), 1);
    // A source is stored as a plug, here the property handler of the clip, so the way back to the
    // object goes through that handler. The dynamic_cast gives null if the object is of another
    // class.
    auto* video = dynamic_cast<YRyxVideo*>(static_cast<YRyxPropertyHandler*>(handler->GetSrc(0))->GetYRyxObject());
    ASSERT_NE(video, nullptr);
    // The name takes only the last part of the path: /maps/gobo.tif gives gobo.tif, while the
    // clip's file name below keeps the full path.
    EXPECT_STREQ(video->GetName(), "Video::gobo.tif");
    EXPECT_STREQ(video->GetFileName(), "/maps/gobo.tif");
    const char* relative = video->GetRelativeFileName();
    // Null and empty both count as no relative name. The message is streamed only when the check
    // fails, which takes a non-empty string, so a null pointer never reaches the stream.
    EXPECT_TRUE(!relative || !*relative) << relative;
    EXPECT_STREQ(lamp->GetLight()->GetFileName(), "/maps/gobo.tif");
    EXPECT_EQ(dark->GetPropertyHandler()->GetSrcCount(), 0);
    EXPECT_EQ(manager.GetYRyxVideoCount(), clipsBefore + 1);

    scene->ConnectVideos();
    EXPECT_EQ(manager.GetYRyxVideoCount(), clipsBefore + 1);
}

// Builds a skin for the geometry node and a cluster for each usable link. Connections run from the
// linked node into its cluster, from the clusters into the skin, and from the skin into the
// geometry node.
TEST_F(SceneConversions, DeformersFromLinksWithNumberedClusterNames)
{
    // Two different nodes share one name, so their clusters would be called the same without a
    // number.
    YRyxNode* leftArm = manager.CreateYRyxNode("Arm");
    YRyxNode* rightArm = manager.CreateYRyxNode("Arm");
    YRyxNode* model = manager.CreateYRyxNode("Model");
    for (YRyxNode* linked : {leftArm, rightArm})
    {
        YRyxLink* link = manager.CreateYRyxLink();
        link->SetLink(linked);
        link->SetAssociateModel(model);
        mesh->AddLink(link);
    }
    // A link without a link node gives no cluster.
    mesh->AddLink(manager.CreateYRyxLink());
    // This cluster already has the unnumbered name, so the new ones must start at 1. It is also
    // first in the scene's list, which puts the new skin at index 1.
    YRyxDeformer* earlier = manager.CreateYRyxDeformer("Cluster Arm", "Cluster");
    scene->AddDeformer(earlier);

    scene->BuildYRyxDeformerFromYRyxLink();
    // The earlier cluster, the skin and two new clusters. The link without a node adds nothing.
    ASSERT_EQ(scene->GetEntity()->GetDeformerCount(), 4);
    auto* skin = static_cast<YRyxDeformer*>(scene->GetEntity()->GetDeformer(1));
    EXPECT_STREQ(skin->GetName(), "Deformer::Skin Body");
    EXPECT_EQ(skin->GetDeformerType(), YRyxDeformer::eSkin);
    auto* first = scene->GetDeformer("SubDeformer::Cluster Arm 1");
    auto* second = scene->GetDeformer("SubDeformer::Cluster Arm 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetDeformerType(), YRyxDeformer::eCluster);
    EXPECT_EQ(Sources(node->GetPropertyHandler()), (std::vector<YPlug*>{skin->GetPropertyHandler()}));
    // The clusters follow the order of the links. The earlier cluster was not made from a link and
    // must not appear here.
    EXPECT_EQ(Sources(skin->GetPropertyHandler()),
              (std::vector<YPlug*>{first->GetPropertyHandler(), second->GetPropertyHandler()}));
    EXPECT_EQ(Sources(first->GetPropertyHandler()), (std::vector<YPlug*>{leftArm->GetPropertyHandler()}));
    EXPECT_EQ(Sources(second->GetPropertyHandler()), (std::vector<YPlug*>{rightArm->GetPropertyHandler()}));
}

// With no cluster in the scene beforehand, the first Arm keeps the plain name and only the repeat
// is numbered, starting at 1. Linking the same node twice still gives two clusters. The skin comes
// before its clusters in the list.
TEST_F(SceneConversions, ClusterNamesWithoutAClash)
{
    YRyxNode* arm = manager.CreateYRyxNode("Arm");
    YRyxNode* leg = manager.CreateYRyxNode("Leg");
    for (YRyxNode* linked : {arm, leg, arm})
    {
        YRyxLink* link = manager.CreateYRyxLink();
        link->SetLink(linked);
        mesh->AddLink(link);
    }
    scene->BuildYRyxDeformerFromYRyxLink();
    std::vector<std::string> names;
    for (int i = 0; i < scene->GetEntity()->GetDeformerCount(); ++i)
        names.emplace_back(scene->GetEntity()->GetDeformer(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Deformer::Skin Body", "SubDeformer::Cluster Arm",
                                               "SubDeformer::Cluster Leg", "SubDeformer::Cluster Arm 1"}));
}

// The index counts within the requested type, and type 0 takes in every deformer. The skin sits
// between the clusters so that the two ways of counting differ: second is at index 2 of the whole
// list but at index 1 of the clusters.
TEST_F(SceneConversions, TypedDeformerLists)
{
    YRyxDeformer* skin = manager.CreateYRyxDeformer("Skin", "Skin");
    YRyxDeformer* first = manager.CreateYRyxDeformer("A", "Cluster");
    YRyxDeformer* second = manager.CreateYRyxDeformer("B", "Cluster");
    for (YRyxDeformer* deformer : {first, skin, second})
        scene->AddDeformer(deformer);
    const struct
    {
        int type, count;
        std::vector<YRyxDeformer*> listed;
    } cases[] = {{0, 3, {first, skin, second}}, {1, 1, {skin}}, {2, 2, {first, second}}, {3, 0, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(scene->GetDeformerCount(c.type), c.count);
        for (int i = 0; i < int(c.listed.size()); ++i)
            EXPECT_EQ(scene->GetDeformer(i, c.type), c.listed[std::size_t(i)]);
        // The count is the first index past the end of a typed list. Type 3 has no deformers, so
        // there index 0 is already past it.
        EXPECT_EQ(scene->GetDeformer(c.count, c.type), nullptr);
    }
    // Index 0 would be valid for the whole list, so the null comes from the type.
    EXPECT_EQ(scene->GetDeformer(0, -1), nullptr);
}

// Links made into deformers come back as links on every geometry node the skin is connected to,
// with their link nodes and associate models (through the cluster's "SrcModelReference").
TEST_F(SceneConversions, LinksFromDeformersRoundTrip)
{
    YRyxNode* arm = manager.CreateYRyxNode("Arm");
    YRyxNode* leg = manager.CreateYRyxNode("Leg");
    YRyxNode* model = manager.CreateYRyxNode("Model");
    for (YRyxNode* linked : {arm, leg, model})
        scene->GetRootNode()->AddChild(linked);
    for (YRyxNode* linked : {arm, leg})
    {
        YRyxLink* link = manager.CreateYRyxLink();
        link->SetLink(linked);
        // Only the arm has an associate model, so the round trip has to keep a set model and a
        // missing one apart.
        if (linked == arm) link->SetAssociateModel(model);
        mesh->AddLink(link);
    }
    scene->BuildYRyxDeformerFromYRyxLink();
    YRyxDeformer* skin = scene->GetDeformer(0, YRyxDeformer::eSkin);
    ASSERT_NE(skin, nullptr);
    YRyxDeformer* armCluster = scene->GetDeformer(0, YRyxDeformer::eCluster);
    ASSERT_NE(armCluster, nullptr);
    YProperty* reference = armCluster->GetPropertyHandler()->FindPropertyByName("SrcModelReference");
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->GetSrcCount(), 1);
    EXPECT_EQ(reference->GetSrc(0), model->GetPropertyHandler());
    // The leg's cluster has the property as well, but with no source, since its link had no
    // associate model.
    EXPECT_EQ(scene->GetDeformer(1, YRyxDeformer::eCluster)
                  ->GetPropertyHandler()
                  ->FindPropertyByName("SrcModelReference")
                  ->GetSrcCount(),
              0);

    // A second geometry node connected to the same skin, and a node without geometry.
    YRyxNode* copy = manager.CreateYRyxNode("Copy");
    YRyxMesh* copyMesh = manager.CreateYRyxMesh();
    copy->SetNodeAttribute(copyMesh);
    scene->GetRootNode()->AddChild(copy);
    copy->GetPropertyHandler()->ConnectSrc(skin->GetPropertyHandler(), 0);
    // The model node has no geometry that could receive links. The conversion must pass it over
    // although the skin is connected to it.
    model->GetPropertyHandler()->ConnectSrc(skin->GetPropertyHandler(), 0);

    scene->BuildYRyxLinkFromYRyxDeformer();
    // Links are appended: the mesh had two and gains two, while the copy started with none.
    ASSERT_EQ(mesh->GetLinkCount(), 4);
    ASSERT_EQ(copyMesh->GetLinkCount(), 2);
    EXPECT_EQ(model->GetGeometry(), nullptr);
    for (YRyxGeometry* geometry : {static_cast<YRyxGeometry*>(copyMesh), static_cast<YRyxGeometry*>(mesh)})
    {
        // The last two links are the ones just made. On the mesh that is index 2, past its
        // original pair; on the copy it is index 0.
        const int first = geometry->GetLinkCount() - 2;
        EXPECT_EQ(geometry->GetLink(first)->GetLink(), arm);
        EXPECT_EQ(geometry->GetLink(first)->GetAssociateModel(), model);
        EXPECT_EQ(geometry->GetLink(first + 1)->GetLink(), leg);
        EXPECT_EQ(geometry->GetLink(first + 1)->GetAssociateModel(), nullptr);
    }
}

// Counts deformer destructions.
class DeformerCountingManager : public YRyxSdkManager
{
public:
    // Counts before handing over to the base class, which destroys the deformer. Afterwards the
    // pointer serves only as a map key and must not be dereferenced.
    bool DestroyYRyxDeformer(YRyxDeformer* deformer) override
    {
        ++destroyed[deformer];
        return YRyxSdkManager::DestroyYRyxDeformer(deformer);
    }
    std::map<YRyxDeformer*, int> destroyed;
};

TEST(SceneDeformers, RemoveDestroysEachDeformerOnceEvenWhenAddedTwice)
{
    DeformerCountingManager counting;
    YRyxScene* scene = counting.CreateYRyxScene();
    YRyxDeformer* skin = counting.CreateYRyxDeformer("Skin", "Skin");
    YRyxDeformer* twice = counting.CreateYRyxDeformer("Twice", "Cluster");
    YRyxDeformer* once = counting.CreateYRyxDeformer("Once", "Cluster");
    // Two of the three deformers are added a second time, apart from their first entry. Destroying
    // one again would show as a count of 2.
    for (YRyxDeformer* deformer : {skin, twice, skin, once, twice})
        scene->AddDeformer(deformer);
    scene->RemoveYRyxDeformers();
    EXPECT_EQ(scene->GetDeformerCount(0), 0);
    EXPECT_EQ(counting.destroyed, (std::map<YRyxDeformer*, int>{{skin, 1}, {twice, 1}, {once, 1}}));
    // Calling it on the emptied scene is allowed and brings no new deformer into the map.
    scene->RemoveYRyxDeformers();
    EXPECT_EQ(counting.destroyed.size(), 3u);
    counting.DestroyYRyxScene(scene, true);
}

// Adds a cluster to the scene from inside the first destruction, as a listener could.
class DeformerAddingManager : public DeformerCountingManager
{
public:
    // The late cluster is made before the base class counts or destroys anything. That keeps the
    // condition true for the first call only, and the new cluster can't be given the address of a
    // destroyed one, which would merge two counts under one key.
    bool DestroyYRyxDeformer(YRyxDeformer* deformer) override
    {
        if (scene != nullptr && destroyed.empty()) scene->AddDeformer(added = CreateYRyxDeformer("Late", "Cluster"));
        return DeformerCountingManager::DestroyYRyxDeformer(deformer);
    }
    // Null until the test sets it; while it is null, destructions add nothing to the list.
    YRyxScene* scene = nullptr;
    YRyxDeformer* added = nullptr;
};

// 60 clusters then 20 skins: taking the clusters from the front squeezes the list halfway, which
// renumbers its slots under the walk; the cluster added meanwhile goes too.
TEST(SceneDeformers, RemoveDestroysEveryDeformerOnceWhenTheListIsRenumberedOrGrows)
{
    DeformerAddingManager counting;
    YRyxScene* scene = counting.CreateYRyxScene();
    counting.scene = scene;
    std::vector<YRyxDeformer*> made;
    for (int i = 0; i < 80; ++i)
    {
        // Numbers 0 to 59 are clusters and 60 to 79 are skins.
        made.push_back(counting.CreateYRyxDeformer(("d" + std::to_string(i)).c_str(), i < 60 ? "Cluster" : "Skin"));
        scene->AddDeformer(made.back());
    }
    scene->RemoveYRyxDeformers();
    EXPECT_EQ(scene->GetDeformerCount(0), 0);
    ASSERT_NE(counting.added, nullptr);
    made.push_back(counting.added);
    // 80 deformers made here plus the late one give 81. The size is compared before the loop
    // because operator[] would insert any missing key. Together with a count of 1 for each, it
    // shows that nothing was left out and nothing else was destroyed.
    EXPECT_EQ(counting.destroyed.size(), made.size());
    for (YRyxDeformer* deformer : made)
        EXPECT_EQ(counting.destroyed[deformer], 1);
    counting.DestroyYRyxScene(scene, true);
}

} // namespace

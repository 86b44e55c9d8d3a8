// Layer containers and geometry bases: layer elements and their copies, typed layer indexes, the
// texture and material lists of a layer in the three reference modes, registry counting, normals
// and control points, shape assignment.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace scenetest;

namespace
{

using LayerElements = SceneTest;
using LayerMedia = SceneTest;
using GeometryBases = SceneTest;
using LinkSets = SceneTest;
using Deformers = SceneTest;

TEST_F(LayerElements, DefaultsKindsAndCopies)
{
    YRyxLayerElementTexture fresh;
    // Textures start in index-to-direct mode and UVs in direct mode. Tests further down set or
    // check the mode explicitly because it decides which array the lookups use.
    EXPECT_EQ(fresh.mReferenceMode, YRyxLayerElement::eIndexToDirect);
    EXPECT_EQ(fresh.mBlendMode, YRyxLayerElementTexture::eTranslucent);
    EXPECT_EQ(fresh.mAlpha, 1.0);
    EXPECT_EQ(YRyxLayerElementUV().mReferenceMode, YRyxLayerElement::eDirect);

    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxLayer source;
    // The layer takes over the elements handed to it, which is why nothing in this test deletes
    // them.
    source.SetNormals(new YRyxLayerElementNormal);
    source.SetMaterials(new YRyxLayerElementMaterial);
    source.SetTextures(new YRyxLayerElementTexture);
    source.SetPolygonGroups(new YRyxLayerElementPolygonGroup);
    source.SetUVs(new YRyxLayerElementUV);
    source.SetVertexColors(new YRyxLayerElementVertexColor);
    // Valid kinds run from 1 to 6. The values just outside that range, a negative one and the
    // largest int must give null instead of reading past the known kinds.
    for (int kind : {0, 7, -1, INT_MAX})
        EXPECT_EQ(source.GetLayerElementOfType(kind), nullptr) << kind;
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_NE(source.GetLayerElementOfType(kind), nullptr) << kind;

    YRyxLayerElementTexture* textures = source.GetTextures();
    textures->mBlendMode = YRyxLayerElementTexture::eModulate2;
    textures->mAlpha = 0.25;
    textures->mMappingMode = YRyxLayerElement::eByPolygon;
    textures->mDirectArray.Add(wood);
    textures->mIndexArray.Add(0);
    // Constructed first and assigned afterwards, so the assignment operator is what gets tested,
    // not the copy constructor.
    YRyxLayer copy;
    copy = source;
    ASSERT_NE(copy.GetTextures(), textures);
    EXPECT_EQ(copy.GetTextures()->mBlendMode, YRyxLayerElementTexture::eModulate2);
    EXPECT_EQ(copy.GetTextures()->mAlpha, 0.25);
    EXPECT_EQ(copy.GetTextures()->mMappingMode, YRyxLayerElement::eByPolygon);
    // The copied element is a new object, but its direct array still points to the same texture:
    // elements are duplicated, media are shared.
    EXPECT_EQ(copy.GetTextures()->mDirectArray[0], wood);
    // Adding to the copy must leave the source's index array at one entry, which shows that the
    // arrays don't share storage.
    copy.GetTextures()->mIndexArray.Add(3);
    EXPECT_EQ(textures->mIndexArray.GetCount(), 1);
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_NE(copy.GetLayerElementOfType(kind), nullptr) << kind;

    // An empty source empties the destination (its elements freed, checked by the sanitizer).
    copy = YRyxLayer();
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(copy.GetLayerElementOfType(kind), nullptr) << kind;
}

TEST_F(LayerElements, TypedIndexesAndContainerCopies)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    for (int i = 0; i < 4; ++i)
        shape->CreateLayer();
    // UVs on layers 0 and 3 leave a gap, so the typed numbers 0 and 1 differ from the plain layer
    // numbers.
    shape->GetLayer(0)->SetUVs(new YRyxLayerElementUV);
    shape->GetLayer(3)->SetUVs(new YRyxLayerElementUV);
    // The typed index counts the layers of a kind up to and including the given one, minus one.
    // Layer 2 has no UVs of its own and still gives 0, because layer 0 lies before it. A layer out
    // of range, or a kind found on no layer, gives -1.
    struct Case
    {
        int index, kind, typed;
    } cases[] = {{3, YRyxLayerElement::eUV, 1}, {0, YRyxLayerElement::eUV, 0}, {2, YRyxLayerElement::eUV, 0},
                 {7, YRyxLayerElement::eUV, -1}, {-1, YRyxLayerElement::eUV, -1}, {3, YRyxLayerElement::eNormal, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(shape->GetLayerTypedIndex(c.index, c.kind), c.typed) << c.index << " " << c.kind;
    // The opposite direction: the second UV layer is layer 3, and there is no third.
    EXPECT_EQ(shape->GetLayerIndex(1, YRyxLayerElement::eUV), 3);
    EXPECT_EQ(shape->GetLayerIndex(2, YRyxLayerElement::eUV), -1);

    YRyxShape* other = manager.CreateYRyxShape();
    // The destination already has a layer, so a result of 4 instead of 5 shows that Copy replaces
    // the layers and does not append.
    other->CreateLayer();
    other->Copy(*shape, manager);
    EXPECT_EQ(other->GetLayerCount(), 4);
    EXPECT_EQ(other->GetLayerCount(YRyxLayerElement::eUV), 2);
    EXPECT_NE(other->GetLayer(3)->GetUVs(), shape->GetLayer(3)->GetUVs());
}

// AT and AM make the layers and the element they need, keep one entry per object and count it
// once in the registry; an index that is not a non-negative int creates nothing.
TEST_F(LayerMedia, AddingMakesLayersAndListsEachObjectOnce)
{
    YRyxEntity entity(manager);
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->SetEntity(&entity);
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");

    // The shape starts without layers, so layers 0 and 1 have to appear along with the requested
    // layer 2. The result is the position in the direct array, not the layer number.
    EXPECT_EQ(shape->AT(wood, 2), 0);
    EXPECT_EQ(shape->GetLayerCount(), 3);
    YRyxLayerElementTexture* textures = shape->GetLayer(2)->GetTextures();
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(textures->mReferenceMode, YRyxLayerElement::eIndexToDirect);
    // A repeat gives the same position and adds no second entry.
    EXPECT_EQ(shape->AT(wood, 2), 0);
    EXPECT_EQ(textures->mDirectArray.GetCount(), 1);
    EXPECT_EQ(shape->AM(red, 0), 0);
    EXPECT_EQ(shape->AM(red, 0), 0);
    EXPECT_EQ(shape->GetLayer(0)->GetMaterials()->mReferenceMode, YRyxLayerElement::eDirect);
    EXPECT_EQ(shape->AM(manager.CreateYRyxMaterial("Blue"), 0), 1);

    // The layer argument is unsigned, so these arrive as 4294967295 and 2147483648. Neither fits
    // an int, and a careless conversion would turn them into negative layer numbers.
    for (unsigned int bad : {static_cast<unsigned int>(-1), static_cast<unsigned int>(INT_MAX) + 1u})
    {
        EXPECT_EQ(shape->AT(wood, bad), -1);
        EXPECT_EQ(shape->AM(red, bad), -1);
        EXPECT_EQ(shape->GTC(bad), 0);
        EXPECT_EQ(shape->GT(0, bad), nullptr);
        EXPECT_EQ(shape->GMI("Red", bad), -1);
    }
    // Still three: the rejected calls must not have created layers on the way.
    EXPECT_EQ(shape->GetLayerCount(), 3);

    // Added once each, so one unlisting drops them.
    EXPECT_EQ(entity.GetTextureCount(), 1);
    EXPECT_EQ(entity.GetMaterialCount(), 2);
    // Wood and Red were each given twice. If the registry had counted every call, one departure
    // would leave them listed.
    shape->UnsetEntity();
    EXPECT_EQ(entity.GetTextureCount(), 0);
    EXPECT_EQ(entity.GetMaterialCount(), 0);

    // An index-mode element still receives into its direct array.
    textures->mReferenceMode = YRyxLayerElement::eIndex;
    // Wood already holds position 0, so the new texture is at 1 even though the reference mode was
    // switched.
    EXPECT_EQ(shape->AT(manager.CreateYRyxTexture("Stone"), 2), 1);
}

// Two containers sharing a material: the registry keeps it until both have left.
TEST_F(LayerMedia, RegistryCountsContainersSharingAnObject)
{
    YRyxEntity entity(manager);
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxShape* first = manager.CreateYRyxShape();
    YRyxShape* second = manager.CreateYRyxShape();
    // The material is in place before either shape joins a registry, so SetEntity has to list what
    // the layers already hold.
    first->AM(red, 0);
    second->AM(red, 1);
    first->SetEntity(&entity);
    second->SetEntity(&entity);
    first->UnsetEntity();
    // The second shape still holds the material, so one departure lowers the count of holders
    // without removing the entry.
    EXPECT_EQ(entity.GetMaterialCount(), 1);
    // Passing null leaves the registry just as UnsetEntity does.
    second->SetEntity(nullptr);
    EXPECT_EQ(entity.GetMaterialCount(), 0);
    EXPECT_EQ(second->GetEntity(), nullptr);

    // AT takes any pointer: an object given as both kinds is counted in each list apart, and
    // leaves both when destroyed.
    first->SetEntity(&entity);
    // A material goes into a texture list here on purpose. The registry must then keep separate
    // counts for its texture and material lists, or leaving would upset one of them.
    first->AT(red, 3);
    EXPECT_EQ(entity.GetTextureCount(), 1);
    EXPECT_EQ(entity.GetMaterialCount(), 1);
    first->UnsetEntity();
    EXPECT_EQ(entity.GetTextureCount(), 0);
    EXPECT_EQ(entity.GetMaterialCount(), 0);
    first->SetEntity(&entity);
    // Destroying the object has to clear it from both registry lists and from the layer, which
    // would otherwise keep a dangling pointer.
    EXPECT_TRUE(manager.DestroyYRyxMaterial(red));
    EXPECT_EQ(entity.GetTextureCount(), 0);
    EXPECT_EQ(entity.GetMaterialCount(), 0);
    EXPECT_EQ(first->GT(0, 3), nullptr);
}

TEST_F(LayerMedia, DirectModesReadTheDirectArray)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    YRyxTexture* cube = manager.CreateYRyxTexture("Cube");
    YRyxMaterial* cubeMaterial = manager.CreateYRyxMaterial("Cube");
    // Sphere takes position 0 and Cube position 1 among the textures, while Cube is at 0 among the
    // materials. The two expected columns below differ for that reason.
    shape->AT(manager.CreateYRyxTexture("Sphere"), 0);
    shape->AT(cube, 0);
    shape->AM(cubeMaterial, 0);
    for (int mode : {YRyxLayerElement::eDirect, YRyxLayerElement::eIndexToDirect})
    {
        shape->GetLayer(0)->GetTextures()->mReferenceMode = mode;
        EXPECT_EQ(shape->GTC(0), 2);
        EXPECT_EQ(shape->GT(1, 0), cube);
        EXPECT_EQ(shape->GT(2, 0), nullptr);
        EXPECT_EQ(shape->GT(-1, 0), nullptr);
    }
    // A prefix such as "Texture::" is dropped before the comparison, whichever kind it names. What
    // remains must match exactly: case counts and so does a trailing space. Null and empty names
    // find nothing.
    struct Case
    {
        const char* name;
        int texture, material;
    } cases[] = {{"Cube", 1, 0},          {"Texture::Cube", 1, 0}, {"Material::Cube", 1, 0}, {"cube", -1, -1},
                 {"Sphere", 0, -1},       {nullptr, -1, -1},       {"", -1, -1},              {"Cube ", -1, -1}};
    for (const Case& c : cases)
    {
        // The message picks a substitute for null because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(shape->GTI(c.name, 0), c.texture) << (c.name ? c.name : "null");
        EXPECT_EQ(shape->GMI(c.name, 0), c.material) << (c.name ? c.name : "null");
    }
    // Missing layers and elements.
    EXPECT_EQ(shape->GMC(1), 0);
    EXPECT_EQ(shape->GM(0, 1), nullptr);
    EXPECT_EQ(shape->GTI("Cube", 1), -1);
    // Now layer 1 exists but has no texture element, which must read the same as a missing layer.
    shape->CreateLayer();
    EXPECT_EQ(shape->GTC(1), 0);
    EXPECT_EQ(shape->GT(0, 1), nullptr);
}

// Index mode reads the node's connected objects: the count is the smaller of the distinct indexes
// and the connections; a container without a node has none.
TEST_F(LayerMedia, IndexModeReadsTheNodesConnections)
{
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    YRyxLayer* layer = mesh->GetLayer(mesh->CreateLayer());
    auto* textures = new YRyxLayerElementTexture;
    textures->mReferenceMode = YRyxLayerElement::eIndex;
    // Five entries but three distinct values, 0, 1 and 2. The distinct number is what enters the
    // count.
    for (int index : {0, 1, 1, 0, 2})
        textures->mIndexArray.Add(index);
    // Sits in the direct array to show that index mode doesn't count it, although the lookup by
    // name still finds it.
    textures->mDirectArray.Add(manager.CreateYRyxTexture("Unused"));
    layer->SetTextures(textures);
    auto* materials = new YRyxLayerElementMaterial;
    materials->mReferenceMode = YRyxLayerElement::eIndex;
    materials->mIndexArray.Add(4);
    layer->SetMaterials(materials);

    // The mesh has no node yet, so there are no connections to read whatever the index array says.
    EXPECT_EQ(mesh->GTC(0), 0);
    EXPECT_EQ(mesh->GT(0, 0), nullptr);

    YRyxNode* node = MakeNode("Box");
    node->SetNodeAttribute(mesh);
    YRyxTexture* first = manager.CreateYRyxTexture("First");
    YRyxTexture* second = manager.CreateYRyxTexture("Second");
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    YRyxPropertyHandler* handler = node->GetPropertyHandler();
    ASSERT_TRUE(handler->ConnectSrc(first->GetPropertyHandler()));
    // The material is connected between the two textures on purpose: positions are counted per
    // kind, so Second is texture 1 and not 2.
    ASSERT_TRUE(handler->ConnectSrc(red->GetPropertyHandler()));
    ASSERT_TRUE(handler->ConnectSrc(second->GetPropertyHandler()));

    // Three distinct indexes but two connected textures, so the smaller number, 2, wins.
    EXPECT_EQ(mesh->GTC(0), 2);
    EXPECT_EQ(mesh->GT(0, 0), first);
    EXPECT_EQ(mesh->GT(1, 0), second);
    EXPECT_EQ(mesh->GT(2, 0), nullptr);
    // One distinct index, 4, and one connected material give 1. The index value itself is not used
    // as a position here.
    EXPECT_EQ(mesh->GMC(0), 1);
    EXPECT_EQ(mesh->GM(0, 0), red);
    EXPECT_EQ(mesh->GM(1, 0), nullptr);
    // Names are looked up in the direct array only.
    EXPECT_EQ(mesh->GTI("Unused", 0), 0);
    EXPECT_EQ(mesh->GTI("First", 0), -1);

    // Any value counts as an index, up to the number of connections (now three).
    ASSERT_TRUE(handler->ConnectSrc(manager.CreateYRyxTexture("Third")->GetPropertyHandler()));
    // With three textures connected, {0, 0, 0} gives 1 and {4, 5, 6, 7} is capped from 4 to 3.
    // Negative and huge values count like others. INT_MIN with INT_MAX rules out counting by the
    // span between them, which would overflow an int.
    struct Case
    {
        std::vector<int> indexes;
        int count;
    } cases[] = {{{0, 1, 1, 0, 2}, 3}, {{0, 0, 0}, 1}, {{-5, 1000000, -5}, 2}, {{}, 0}, {{4, 5, 6, 7}, 3},
                 {{INT_MIN, INT_MAX, 2}, 3}};
    for (const Case& c : cases)
    {
        // Cleared between cases, so that distinct values from the case before don't add to the
        // count.
        textures->mIndexArray.Clear();
        for (int index : c.indexes)
            textures->mIndexArray.Add(index);
        EXPECT_EQ(mesh->GTC(0), c.count) << ::testing::PrintToString(c.indexes);
    }
}

// With many objects on a layer, AT and AM find each at its first position, whatever callers
// wrote into the direct array themselves.
TEST_F(LayerMedia, ManyObjectsKeepTheirFirstPositions)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    std::vector<YRyxTexture*> textures;
    for (int i = 0; i < 100; ++i)
    {
        textures.push_back(manager.CreateYRyxTexture(("T" + std::to_string(i)).c_str()));
        ASSERT_EQ(shape->AT(textures.back(), 0), i);
    }
    // Asks in reverse order, so an answer that relied on the last position found would fail.
    for (int i = 99; i >= 0; --i)
        EXPECT_EQ(shape->AT(textures[std::size_t(i)], 0), i);
    // A reference kept across the calls below. It stays usable only as long as the layer keeps the
    // same texture element.
    auto& direct = shape->GetLayer(0)->GetTextures()->mDirectArray;

    // Written by a caller: an added item, an item written over, a repeated item.
    YRyxTexture* added = manager.CreateYRyxTexture("Added");
    // Written straight into the array, behind the back of any lookup structure. The next call must
    // find it at 100 and not append it again.
    direct.Add(added);
    EXPECT_EQ(shape->AT(added, 0), 100);
    // Slot 5 now repeats the texture at 70. The overwritten texture is no longer listed and goes
    // to the end at 101, while the repeated one must be reported at 5, its first position.
    direct[5] = textures[70];
    EXPECT_EQ(shape->AT(textures[5], 0), 101);
    EXPECT_EQ(shape->AT(textures[70], 0), 5);
    // Null is treated as an entry like any other: it takes position 102 once and is found there
    // the second time.
    EXPECT_EQ(shape->AT(nullptr, 0), 102);
    EXPECT_EQ(shape->AT(nullptr, 0), 102);
    EXPECT_EQ(direct.GetCount(), 103);
    // A new object written over an entry, and one replacing the last: count and storage unchanged.
    YRyxTexture* over = manager.CreateYRyxTexture("Over");
    direct[7] = over;
    EXPECT_EQ(shape->AT(over, 0), 7);
    YRyxTexture* last = manager.CreateYRyxTexture("Last");
    // Takes off the null at 102 and puts another object in its place. Since the count ends up the
    // same, a lookup can't use the count alone to tell that the array was changed.
    direct.RemoveLast();
    direct.Add(last);
    EXPECT_EQ(shape->AT(last, 0), 102);
    EXPECT_EQ(direct.GetCount(), 103);

    // A copied layer finds the same positions; emptied, it starts again.
    YRyxShape* copy = manager.CreateYRyxShape();
    copy->CopyLayers(*shape);
    EXPECT_EQ(copy->AT(textures[99], 0), 99);
    // Positions remembered from before must not survive the emptying: the texture that was at 99
    // now becomes the first entry.
    copy->GetLayer(0)->GetTextures()->mDirectArray.Empty();
    EXPECT_EQ(copy->AT(textures[99], 0), 0);

    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    // Forty materials with the same name take forty positions, because entries are told apart by
    // object and not by name.
    for (int i = 0; i < 40; ++i)
        shape->AM(manager.CreateYRyxMaterial("M"), 1);
    EXPECT_EQ(shape->AM(red, 1), 40);
    EXPECT_EQ(shape->AM(red, 1), 40);
}

// Adding media, joining and leaving a registry and reading index-mode elements call no one: a
// listener on the node and on every medium, which would destroy the node and its mesh, never runs.
// (Were one to run, these operations would have to hold the container and its node across it.)
TEST_F(LayerMedia, ContainerOperationsCallNoListener)
{
    YRyxEntity entity(manager);
    YRyxEntity other(manager);
    YRyxNode* node = MakeNode("Box");
    node->SetEntity(&entity, false);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxMaterial* red = manager.CreateYRyxMaterial("Red");
    // Connected before any listener is registered, so the notifications of connecting don't reach
    // the one set up below.
    node->GetPropertyHandler()->ConnectSrc(wood->GetPropertyHandler());
    node->GetPropertyHandler()->ConnectSrc(red->GetPropertyHandler());

    bool destroyed = false;
    DataListener listener;
    // If this ever ran, it would destroy the node during an operation on its mesh. The flag keeps
    // the node from being destroyed a second time by a later notification.
    listener.onNotify = [&]
    {
        if (!destroyed) manager.DestroyYRyxNode(node, true);
        destroyed = true;
    };
    node->GetProperties()->RegisterNotify(&listener);
    wood->GetPropertyHandler()->RegisterNotify(&listener);
    red->GetPropertyHandler()->RegisterNotify(&listener);

    // The order matters: the first step creates layer 1 and its texture element, which the last
    // step switches to index mode and reads.
    const std::function<void()> steps[] = {
        [&] { mesh->AT(wood, 1); },
        [&] { mesh->AM(red, 1); },
        [&] { mesh->SetEntity(&other); },
        [&] { mesh->SetEntity(&entity); },
        [&] { mesh->UnsetEntity(); },
        [&]
        {
            mesh->GetLayer(1)->GetTextures()->mReferenceMode = YRyxLayerElement::eIndex;
            mesh->GetLayer(1)->GetTextures()->mIndexArray.Add(0);
            EXPECT_EQ(mesh->GTC(1), 1);
            EXPECT_EQ(mesh->GT(0, 1), wood);
        },
    };
    // Once a listener has run, the mesh is gone and the remaining steps would use a dangling
    // pointer, so they are skipped and the checks below report the failure.
    for (const auto& step : steps)
        if (!destroyed) step();
    // Nothing heard also covers notifications that would have done no harm, so the test is
    // stricter than the destroyed flag alone.
    EXPECT_EQ(listener.heard, std::vector<std::string>{});
    EXPECT_FALSE(destroyed);
}

TEST_F(GeometryBases, NormalsFollowTheControlPoints)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    EXPECT_EQ(shape->GetNormals(), nullptr);
    // Eight points, so a request for eight normals can be told from one for 24.
    shape->InitControlPoints(8);
    // Zero or a negative count means one normal per control point. A count equal to the number of
    // points is mapped the same way, and a different one, such as 24 on 8 points, is mapped by
    // polygon vertex.
    struct Case
    {
        int count, normals, mapping;
    } cases[] = {{0, 8, YRyxLayerElement::eByControlPoint}, {24, 24, YRyxLayerElement::eByPolygonVertex},
                 {8, 8, YRyxLayerElement::eByControlPoint}, {-3, 8, YRyxLayerElement::eByControlPoint}};
    for (const Case& c : cases)
    {
        shape->InitNormals(c.count);
        YRyxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(normals->mDirectArray.GetCount(), c.normals) << c.count;
        EXPECT_EQ(normals->mMappingMode, c.mapping) << c.count;
        EXPECT_EQ(normals->mReferenceMode, YRyxLayerElement::eDirect);
        // GetNormals gives the address of the first array item, so a pointer kept from before may
        // be stale once the normals are set up anew.
        EXPECT_EQ(shape->GetNormals(), &normals->mDirectArray[0]);
        for (int i = 0; i < c.normals; ++i)
            EXPECT_EQ(normals->mDirectArray[i].mData[3], 0.0);
    }
    // Repeated calls reuse layer 0 and its place instead of adding a layer each time.
    EXPECT_EQ(shape->GetLayerCount(), 1);
}

TEST_F(GeometryBases, SetControlPointAtGrowsBothArrays)
{
    YRyxShape* shape = manager.CreateYRyxShape();
    shape->InitControlPoints(4);
    // Without a normal array the whole call has no effect: the point isn't stored either, which
    // the zero read back below confirms.
    shape->SetControlPointAt(YRyxVector4(1, 1, 1, 1), YRyxVector4(0, 1, 0, 0), 2);
    EXPECT_EQ(shape->GetControlPointsCount(), 4) << "no normals: nothing stored";
    EXPECT_EQ(shape->GetControlPoints()[2].mData[0], 0.0);

    shape->InitNormals(0);
    // A marker in an old slot, checked after the growth to show that existing points are carried
    // over.
    shape->GetControlPoints()[1] = YRyxVector4(5, 5, 5, 5);
    // Index 10 in arrays of 4 grows both to 11, so points and normals keep equal lengths.
    shape->SetControlPointAt(YRyxVector4(1, 2, 3, 0.5), YRyxVector4(0, 0, 1, 0), 10);
    ASSERT_EQ(shape->GetControlPointsCount(), 11);
    YRyxLayerElementNormal* normals = shape->GetLayer(0)->GetNormals();
    ASSERT_EQ(normals->mDirectArray.GetCount(), 11);
    // Slots 4 to 9 were skipped by the call and must read as zero, not as leftover memory.
    for (int i = 4; i < 10; ++i)
    {
        EXPECT_EQ(shape->GetControlPoints()[i].mData[1], 0.0) << i;
        EXPECT_EQ(normals->mDirectArray[i].mData[2], 0.0) << i;
    }
    EXPECT_EQ(shape->GetControlPoints()[1].mData[0], 5.0);
    EXPECT_EQ(shape->GetControlPoints()[10].mData[3], 0.5);
    EXPECT_EQ(normals->mDirectArray[10].mData[2], 1.0);
    shape->SetControlPointAt(YRyxVector4(9, 9, 9, 9), YRyxVector4(), -1);
    // The size needed for this index is INT_MAX + 1, which no int can hold, so the call must be
    // ignored just like the one with -1.
    shape->SetControlPointAt(YRyxVector4(9, 9, 9, 9), YRyxVector4(), INT_MAX);
    EXPECT_EQ(shape->GetControlPointsCount(), 11);

    // Filling one by one keeps the block size and stays linear (reserved ahead).
    for (int i = 11; i < 5000; ++i)
        shape->SetControlPointAt(YRyxVector4(i, 0, 0, 1), YRyxVector4(), i);
    EXPECT_EQ(shape->GetControlPointsCount(), 5000);
    EXPECT_EQ(shape->GetControlPoints()[4999].mData[0], 4999.0);

    YRyxShape* copy = manager.CreateYRyxShape();
    *copy = *shape;
    // The plain assignment above copies points and layers into a fresh shape.
    EXPECT_EQ(copy->GetControlPointsCount(), 5000);
    EXPECT_EQ(copy->GetLayerCount(), 1);
    // Separate storage, so later changes to one shape's normals don't show in the other.
    EXPECT_NE(copy->GetNormals(), shape->GetNormals());
    EXPECT_EQ(copy->GetNormals()[10].mData[2], 1.0);
    EXPECT_EQ(copy->GetAttributeType(), YRyxNodeAttribute::eShape);
}

TEST_F(LinkSets, ResetStateAndTransformVectors)
{
    YRyxLink link;
    YRyxVector4 v;
    using Get = YRyxVector4& (YRyxLink::*)(YRyxVector4&) const;
    // These three tables list the same four transform sets in the same order, so one set number in
    // the loops below picks matching translation, rotation and scaling getters.
    const Get translations[] = {&YRyxLink::GetTransformT, &YRyxLink::GetTransformLinkT,
                                &YRyxLink::GetTransformAssociateModelT, &YRyxLink::GetTransformParentT};
    const Get rotations[] = {&YRyxLink::GetTransformR, &YRyxLink::GetTransformLinkR,
                             &YRyxLink::GetTransformAssociateModelR, &YRyxLink::GetTransformParentR};
    const Get scalings[] = {&YRyxLink::GetTransformS, &YRyxLink::GetTransformLinkS,
                            &YRyxLink::GetTransformAssociateModelS, &YRyxLink::GetTransformParentS};
    // Used for a new link and again after Reset, so both must agree on one starting state.
    auto expectReset = [&]
    {
        EXPECT_EQ(link.GetLinkMode(), YRyxLink::eAdditive);
        EXPECT_FALSE(link.GetParentFlag());
        EXPECT_EQ(link.GetControlPointIndicesCount(), 0);
        for (int set = 0; set < 4; ++set)
            for (int c = 0; c < 4; ++c)
            {
                // Translations and rotations start as (0, 0, 0, 1) and scalings as (1, 1, 1, 1).
                // The fourth component is 1 in all of them, hence the exception for c == 3.
                EXPECT_EQ((link.*translations[set])(v).mData[c], c == 3 ? 1.0 : 0.0) << set;
                EXPECT_EQ((link.*rotations[set])(v).mData[c], c == 3 ? 1.0 : 0.0) << set;
                EXPECT_EQ((link.*scalings[set])(v).mData[c], 1.0) << set;
            }
    };
    expectReset();

    link.SetTransformLinkR(YRyxVector4(0, 90, 0));
    // Setting another transform set leaves the parent flag alone. It turns true when the parent
    // set is written, as the next lines show.
    EXPECT_FALSE(link.GetParentFlag());
    link.SetTransformParentT(YRyxVector4(1, 2, 3));
    EXPECT_TRUE(link.GetParentFlag());
    EXPECT_EQ(link.GetTransformParentT(v).mData[2], 3.0);
    // Vectors and matrices are two views of one set.
    link.SetTransformAssociateModelMatrix(YRyxXMatrix(YRyxVector4(4, 5, 6), YRyxVector4(0, 0, 0), YRyxVector4(2, 2, 2)));
    // Compared with a tolerance because the values have passed through a matrix and back.
    EXPECT_NEAR(link.GetTransformAssociateModelT(v).mData[1], 5.0, 1e-12);
    EXPECT_NEAR(link.GetTransformAssociateModelS(v).mData[0], 2.0, 1e-12);
    YRyxXMatrix matrix;
    // Row 3 holds the translation, so column 0 is the x value 1 that was set through the vector.
    EXPECT_NEAR(link.GetTransformParentMatrix(matrix).Get(3, 0), 1.0, 1e-12);

    link.SetUserData("Id", "Data");
    link.AddControlPointIndex(2, 0.5);
    // Filled with values that differ from the defaults first, so the assignment has something to
    // carry over.
    YRyxLink copy;
    copy = link;
    EXPECT_TRUE(copy.GetParentFlag());
    EXPECT_NEAR(copy.GetTransformLinkR(v).mData[1], 90.0, 1e-12);
    EXPECT_EQ(std::string(copy.GetUserDataID()), "Id");
    link.Reset();
    // Reset must also undo the parent flag, the control point index and the transform values set
    // above, not just the user data.
    expectReset();
    EXPECT_EQ(std::string(link.GetUserData()), "");
}

TEST_F(Deformers, KindDefaultsAndRegistry)
{
    // The comparison ignores case but needs the whole word: "clusters" and the empty name fall
    // back to a skin.
    struct Case
    {
        const char* typeName;
        YRyxDeformer::EDeformerType type;
    } cases[] = {{"cluster", YRyxDeformer::eCluster}, {"CLUSTER", YRyxDeformer::eCluster},
                 {"Cluster", YRyxDeformer::eCluster}, {"Skin", YRyxDeformer::eSkin},
                 {"clusters", YRyxDeformer::eSkin},   {"", YRyxDeformer::eSkin}};
    for (const Case& c : cases)
    {
        YRyxDeformer* deformer = manager.CreateYRyxDeformer("D", c.typeName);
        EXPECT_EQ(deformer->GetDeformerType(), c.type) << c.typeName;
        const bool cluster = c.type == YRyxDeformer::eCluster;
        // The type name comes out in its standard spelling, however the caller wrote it: "CLUSTER"
        // reads back as "Cluster".
        EXPECT_EQ(std::string(deformer->GetTypeName()), cluster ? "Cluster" : "Skin");
        YRyxPropertyHandler* properties = deformer->GetPropertyHandler();
        // The two source model properties exist on clusters alone, so code that casts the handler
        // to the cluster type must know the kind first.
        EXPECT_EQ(properties->FindPropertyByName("SrcModel") != nullptr, cluster) << c.typeName;
        EXPECT_EQ(properties->FindPropertyByName("SrcModelReference") != nullptr, cluster) << c.typeName;
        EXPECT_TRUE(properties->Is(YRyxPropertyHandler::ClassId));
        EXPECT_TRUE(properties->Is(YRyxDeformer::GetClassID()));
        EXPECT_FALSE(properties->Is(YRyxTexture::GetClassID()));
        EXPECT_TRUE(manager.DestroyYRyxDeformer(deformer));
    }

    YRyxDeformer* skin = manager.CreateYRyxDeformer("Body", "Skin");
    EXPECT_EQ(skin->mAccuracy, 50.0);
    EXPECT_EQ(skin->mLinkMode, 0);
    EXPECT_FALSE(skin->mParent);
    EXPECT_EQ(skin->GetNameSpace(), YRyxObject::eNoPrefix);
    // A new deformer starts with one take node, named "Default".
    ASSERT_EQ(skin->GetTakeNodeCount(), 1);
    EXPECT_STREQ(skin->GetTakeNodeName(0), "Default");
    YStringList flags = skin->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_EQ(std::string(flags[0]), "Deformer");

    YRyxEntity entity(manager);
    YRyxEntity other(manager);
    EXPECT_TRUE(skin->SetEntity(&entity));
    // Joining the same registry again succeeds without a second entry.
    EXPECT_TRUE(skin->SetEntity(&entity));
    EXPECT_EQ(entity.GetDeformerCount(), 1);
    // Moving to another registry has to take the deformer off the first, so a single call changes
    // both lists.
    EXPECT_TRUE(skin->SetEntity(&other));
    EXPECT_EQ(entity.GetDeformerCount(), 0);
    EXPECT_EQ(other.GetDeformer(0), skin);
    EXPECT_TRUE(skin->SetEntity(nullptr));
    EXPECT_EQ(other.GetDeformerCount(), 0);
    EXPECT_EQ(skin->GetEntity(), nullptr);
}

// Registries and deformers may go in either order: a destroyed deformer leaves every registry
// listing it (however often and however it was added), and a registry that goes or unlists the
// deformer is forgotten by it.
TEST_F(Deformers, RegistryAndDeformerOutliveEachOther)
{
    YRyxDeformer* skin = manager.CreateYRyxDeformer("Body", "Skin");
    YRyxDeformer* cluster = manager.CreateYRyxDeformer("Arm", "Cluster");
    YRyxEntity kept(manager);
    {
        // Lives in an inner scope so that it is destroyed while both deformers still exist. The
        // registry outside the scope goes on to test the opposite order.
        YRyxEntity gone(manager);
        skin->SetEntity(&gone);
        // Listed twice here and once in the other registry, without SetEntity, so leaving can't
        // rely on the deformer's own entity pointer.
        gone.AddDeformer(cluster);
        gone.AddDeformer(cluster);
        kept.AddDeformer(cluster);
        ASSERT_EQ(skin->GetEntity(), &gone);
    }
    // The destroyed registry must have cleared this pointer. Otherwise the SetEntity call that
    // follows would try to leave a registry that no longer exists.
    EXPECT_EQ(skin->GetEntity(), nullptr);
    EXPECT_TRUE(skin->SetEntity(&kept));
    EXPECT_EQ(kept.GetDeformerCount(), 2);

    // The skin is already listed through SetEntity and is now added directly as well. Destroying
    // it must remove it completely, which the count of 0 below checks.
    kept.AddDeformer(skin);
    EXPECT_TRUE(manager.DestroyYRyxDeformer(skin));
    EXPECT_TRUE(manager.DestroyYRyxDeformer(cluster));
    EXPECT_EQ(kept.GetDeformerCount(), 0);
    EXPECT_EQ(kept.GetDeformer(0), nullptr);

    // Unlisted by the registry itself, the deformer no longer holds it.
    YRyxDeformer* other = manager.CreateYRyxDeformer("Leg", "Skin");
    {
        YRyxEntity unlisting(manager);
        other->SetEntity(&unlisting);
        EXPECT_TRUE(unlisting.RemoveDeformer(other));
        EXPECT_EQ(other->GetEntity(), nullptr);
        // Joined once more so that the end of the scope also tests a registry that goes while it
        // lists the deformer.
        other->SetEntity(&unlisting);
    }
    EXPECT_TRUE(other->SetEntity(&kept));
    EXPECT_EQ(kept.GetDeformer(0), other);
}

// A cluster's source models are node lists.
TEST_F(Deformers, ClusterSourceModelsTakeNodes)
{
    YRyxDeformer* cluster = manager.CreateYRyxDeformer("Arm", "Cluster");
    // The cast holds because the deformer was created as "Cluster"; a skin's handler doesn't carry
    // these two lists.
    auto* properties = static_cast<YRyxClusterDeformerProperties*>(cluster->GetPropertyHandler());
    YRyxNode* bone = MakeNode("Bone");
    EXPECT_EQ(properties->SrcModel.GetPropertyType(), ePropertyObject);
    EXPECT_TRUE(properties->SrcModel.Add(bone->GetPropertyHandler()));
    EXPECT_EQ(properties->SrcModel.GetCount(), 1);
    EXPECT_EQ(properties->SrcModelReference.GetCount(), 0);

    // Only nodes: other objects are refused however they are offered.
    YRyxTexture* wood = manager.CreateYRyxTexture("Wood");
    YRyxDeformer* skin = manager.CreateYRyxDeformer("Body", "Skin");
    // Two lists, two kinds of wrong object and three ways in, so the type check can't sit in one
    // of the insert methods alone.
    for (YPropertyObjectList* list : {&properties->SrcModel, &properties->SrcModelReference})
        for (YRyxPropertyHandler* other : {wood->GetPropertyHandler(), skin->GetPropertyHandler()})
        {
            EXPECT_FALSE(list->Add(other)) << list->GetPropertyName();
            EXPECT_FALSE(list->InsertAt(0, other)) << list->GetPropertyName();
            // The index just past the end, 1 for the first list and 0 for the second.
            EXPECT_FALSE(list->SetAt(list->GetCount(), other)) << list->GetPropertyName();
        }
    EXPECT_EQ(properties->SrcModel.GetCount(), 1);
    EXPECT_EQ(properties->SrcModel.GetAt(0), bone->GetPropertyHandler());
    EXPECT_EQ(properties->SrcModelReference.GetCount(), 0);
    // A refusal must leave no half-made connection on the refused object either.
    EXPECT_EQ(wood->GetPropertyHandler()->GetDstCount(), 0);
}

// Shapes are constructed by the manager itself; links and deformers come from the allocators,
// and nothing is listed when those give none.
class RefusingLinkManager : public YRyxSdkManager
{
public:
    // Returning null here changes nothing for shapes, since the manager doesn't ask this
    // allocator. The test shows that by still getting one.
    YRyxShape* AllocateYRyxShape() override { return nullptr; }
    YRyxLink* AllocateYRyxLink() override { return nullptr; }
    YRyxDeformer* AllocateYRyxDeformer(const char*, const char*) override { return nullptr; }
};

TEST(ManagerGeometryKinds, ShapesLinksAndDeformers)
{
    {
        RefusingLinkManager refusing;
        EXPECT_NE(refusing.CreateYRyxShape(), nullptr);
        EXPECT_EQ(refusing.CreateYRyxLink(), nullptr);
        // A refused link must not be listed as a null entry, which later walks over the list would
        // stumble on.
        EXPECT_EQ(refusing.GetYRyxLinkCount(), 0);
        EXPECT_EQ(refusing.CreateYRyxDeformer("D", "Skin"), nullptr);
    }

    YRyxSdkManager manager;
    YRyxShape* shape = manager.CreateYRyxShape();
    YRyxLink* link = manager.CreateYRyxLink();
    YRyxDeformer* deformer = manager.CreateYRyxDeformer("D", "Cluster");
    ASSERT_TRUE(shape && link && deformer);
    // Wrapped as functions so that one loop can call each destroy twice with the same pointer.
    const std::function<bool()> destroys[] = {[&] { return manager.DestroyYRyxShape(shape); },
                                              [&] { return manager.DestroyYRyxLink(link); },
                                              [&] { return manager.DestroyYRyxDeformer(deformer); }};
    for (const auto& destroy : destroys)
    {
        // Sets the ID to -1, so a later 0 can only come from the destroy call being tested.
        manager.GetError().ClearLastError();
        EXPECT_TRUE(destroy());
        EXPECT_EQ(manager.GetLastErrorID(), -1);
        // The object is gone, so the manager must answer from its list without touching the
        // pointer, and record error 0.
        EXPECT_FALSE(destroy());
        EXPECT_EQ(manager.GetLastErrorID(), 0);
    }
    EXPECT_FALSE(manager.DestroyYRyxShape(nullptr));
    EXPECT_EQ(manager.GetYRyxLinkCount(), 0);

    // Whatever is still alive goes with Clear: a free shape, one a mesh owns, links, and a
    // deformer listed in a scene's registry.
    manager.CreateYRyxShape();
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    // This shape belongs to the mesh and the one before belongs to nobody. Clear has to free both,
    // and each exactly once.
    mesh->AddShape(manager.CreateYRyxShape(), "Smile");
    mesh->AddLink(manager.CreateYRyxLink());
    manager.CreateYRyxLink();
    YRyxScene* scene = manager.CreateYRyxScene();
    // Ties a deformer to a registry that Clear also destroys, so either may go first and neither
    // may be left with a pointer to the other.
    manager.CreateYRyxDeformer("Body", "Skin")->SetEntity(scene->GetEntity());
    manager.Clear();
    EXPECT_EQ(manager.GetYRyxLinkCount(), 0);
    // The manager stays usable after Clear, and a new shape starts without layers.
    EXPECT_EQ(manager.CreateYRyxShape()->GetLayerCount(), 0);
}

} // namespace

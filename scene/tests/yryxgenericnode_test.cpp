// Generic nodes: a new one, channels for animatable properties only, registry moves, the manager's
// create and destroy, and the property handler's class.
#include "objectmodel/yplugfilter.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

using GenericNode = SceneTest;

TEST_F(GenericNode, NewGenericNodeHasTheDefaultTakeAndNoProperties)
{
    // A null name is refused with a null result, so a generic node is not created without a name.
    EXPECT_EQ(manager.CreateYRyxGenericNode(nullptr), nullptr);
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Model::Settings");
    ASSERT_NE(generic, nullptr);
    EXPECT_STREQ(generic->GetName(), "Model::Settings");
    // "Model::" stays inside the stored name, yet the name space reads eNoPrefix: the creation
    // call does not split the prefix off into the name space.
    EXPECT_EQ(generic->GetNameSpace(), YRyxObject::eNoPrefix);
    EXPECT_STREQ(generic->GetTypeName().ToChars(), "GenericNode");
    YStringList flags = generic->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0].ToChars(), "GenericNode");
    EXPECT_EQ(generic->GetTakeNodeCount(), 1);
    EXPECT_STREQ(generic->GetCurrentTakeNodeName(), "Default");
    EXPECT_EQ(generic->GetPropertyHandler()->GetPropertyCount(), 0);
    EXPECT_EQ(generic->GetEntity(), nullptr);
    EXPECT_EQ(generic->GetPropertyHandler()->GetYRyxObject(), generic);
    EXPECT_TRUE(generic->GetPropertyHandler()->Is(YPlug_GetClassId("YRyxGenericNodeProperties")));

    EXPECT_TRUE(manager.DestroyYRyxGenericNode(generic));
    // The first call already took the node out of the manager, so the same pointer now fails with
    // eObjectNotFound. The manager has to reject it without reading through it.
    EXPECT_FALSE(manager.DestroyYRyxGenericNode(generic));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
}

TEST_F(GenericNode, ChannelsOnlyForAnimatableProperties)
{
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Settings");
    YRyxPropertyHandler* handler = generic->GetPropertyHandler();
    handler->CreatePropertyFromType("Gain", ePropertyDouble, YDataTypeIntensity::DataType, true, false, nullptr);
    handler->CreatePropertyFromType("Note", ePropertyString, nullptr, false, false, nullptr);
    handler->CreatePropertyFromType("Offset", ePropertyVector3D, YDataTypeLclTranslation::DataType, true, false,
                                    nullptr);
    generic->Reset();
    // "Note" was created as not animatable and without a data type, so it gets no channel. The
    // other two keep the order in which they were created.
    EXPECT_EQ(RootChannels(generic->GetDefaultTakeNode()), (std::vector<std::string>{"Gain", "Offset"}));
}

TEST_F(GenericNode, SetEntityMovesBetweenRegistries)
{
    YRyxEntity first(manager);
    YRyxEntity second(manager);
    YRyxGenericNode* generic = manager.CreateYRyxGenericNode("Settings");
    EXPECT_TRUE(generic->SetEntity(&first));
    // The current registry is not asked again: the count stays 1.
    EXPECT_TRUE(generic->SetEntity(&first));
    // Taking the node out by hand and adding it back leaves it registered once with the first
    // entity, which is the state the move below starts from.
    EXPECT_TRUE(first.RemoveGenericNode(generic));
    first.AddGenericNode(generic);

    EXPECT_TRUE(generic->SetEntity(&second));
    EXPECT_EQ(first.GetGenericNodeCount(), 0);
    EXPECT_EQ(second.GetGenericNode("Settings"), generic);
    EXPECT_EQ(generic->GetEntity(), &second);
    // A null entity detaches the node. Both entities are locals that die when the test ends, while
    // the node stays with the manager, so it must not keep pointing at either.
    EXPECT_TRUE(generic->SetEntity(nullptr));
    EXPECT_EQ(second.GetGenericNodeCount(), 0);
}

} // namespace

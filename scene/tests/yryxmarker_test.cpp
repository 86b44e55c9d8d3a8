// Node attributes and markers: the channel hooks per take, the marker's display values, its
// channels by type and their default-take values, type changes on an attached marker, copies,
// texts and property list.
#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

using AttributeBase = SceneTest;
using Markers = SceneTest;

// The test attribute writes down each hook call, "+" for channels added and "-" for channels
// removed, followed by the take's name. The recorded list therefore shows both which takes were
// visited and in what order.
TEST_F(AttributeBase, HooksRunForEveryTakeInOrder)
{
    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Walk");
    node->CreateTakeNode("Run");
    TestAttributePtr attribute(new TestAttribute(manager, YRyxNodeAttribute::eNull));

    EXPECT_EQ(node->SetNodeAttribute(attribute.get()), nullptr);
    EXPECT_EQ(attribute->GetNode(), node);
    EXPECT_EQ(&attribute->GetSdkManager(), &manager);
    EXPECT_EQ(attribute->calls, (std::vector<std::string>{"+Default", "+Walk", "+Run"}));
    attribute->calls.clear();
    attribute->UnsetNode();
    // The second call finds no node and must add nothing to the record, so unsetting may be
    // repeated.
    attribute->UnsetNode();
    EXPECT_EQ(attribute->calls, (std::vector<std::string>{"-Default", "-Walk", "-Run"}));
    EXPECT_EQ(attribute->GetNode(), nullptr);

    // Nothing of its own: no type name, no flags, no properties.
    EXPECT_STREQ(attribute->GetTypeName(), "");
    YStringList flags = attribute->GetTypeFlags();
    EXPECT_EQ(flags.GetCount(), 0);
    // The 16 is room, not content: the count read below is still 0 after the attribute has been
    // asked for its properties.
    YArrayTemplate<YProperty*> list(16);
    attribute->FillPropertyList(&list);
    EXPECT_EQ(list.GetCount(), 0);

    // A node building its first take asks the attribute last.
    node->SetNodeAttribute(attribute.get());
    attribute->calls.clear();
    // The qualified call resets the takes alone and not the whole node. "Walk" and "Run" go, and
    // one default take is built, for which the attribute is asked again without any removal being
    // recorded.
    node->YRyxTakeNodeContainer::Reset();
    EXPECT_EQ(attribute->calls, (std::vector<std::string>{"+Default"}));
    // The attribute belongs to the smart pointer of this test and the node to the manager, so the
    // two are parted before the pointer lets go.
    node->SetNodeAttribute(nullptr);
}

// The hooks run in the middle of SetNodeAttribute, so after each hook both the node and the
// attribute may be gone. The two halves of this test cover one loss each.
TEST_F(AttributeBase, HooksMayDestroyTheNodeOrTheAttribute)
{
    // The node goes while its attribute is being attached: the attribute ends unattached.
    YRyxNode* node = MakeNode();
    // A second take leaves work to do after the first hook has destroyed the node, so a loop that
    // simply went on would touch a node that is gone.
    node->CreateTakeNode("Walk");
    TestAttributePtr attribute(new TestAttribute(manager, YRyxNodeAttribute::eNull));
    attribute->onAddChannels = [&] { manager.DestroyYRyxNode(node, false); };
    node->SetNodeAttribute(attribute.get());
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
    EXPECT_EQ(attribute->GetNode(), nullptr);

    // The attribute goes while it is being attached: the node ends without attribute.
    node = MakeNode();
    // A raw pointer is used because this attribute destroys itself in its hook. A smart pointer
    // would release it a second time.
    TestAttribute* doomed = new TestAttribute(manager, YRyxNodeAttribute::eNull);
    doomed->onAddChannels = [doomed] { doomed->Destroy(); };
    // No earlier attribute existed, so null is returned, and the node must not keep a pointer to
    // the one that has just gone.
    EXPECT_EQ(node->SetNodeAttribute(doomed), nullptr);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
}

TEST_F(Markers, ANewMarkerIsARedCube)
{
    YRyxMarker* marker = manager.CreateYRyxMarker();
    EXPECT_EQ(marker->GetType(), YRyxMarker::eMarker);
    EXPECT_EQ(marker->GetAttributeType(), YRyxNodeAttribute::eMarker);
    EXPECT_EQ(marker->GetLook(), YRyxMarker::eCube);
    EXPECT_EQ(marker->GetSize(), 100.0);
    EXPECT_EQ(marker->GetColor(), YRyxColor(1, 0, 0, 1));
    EXPECT_FALSE(marker->GetShowLabel());
    // The pivot is compared through the inequality operator, so a false result means equal.
    EXPECT_FALSE(marker->GetIKPivot() != YRyxVector4(0, 0, 0, 1));

    YRyxNode* node = MakeNode();
    node->SetNodeAttribute(marker);
    // A marker of the plain type adds no channels, so the take holds just the node's own two.
    EXPECT_EQ(RootChannels(node->GetDefaultTakeNode()), (std::vector<std::string>{"Transform", "Visibility"}));

    // Display values: the colour clamps, the pivot keeps X, Y and Z.
    marker->SetColor(YRyxColor(0.5, 2.0, -1.0, 0.0));
    // The getter both fills this variable and returns the colour. The value is clamped per
    // component: 2.0 becomes 1, -1.0 becomes 0, and the alpha given as 0 reads as 1.
    YRyxColor color;
    EXPECT_EQ(marker->GetDefaultColor(color), YRyxColor(0.5, 1.0, 0.0, 1.0));
    // Writing the property directly goes round SetColor, yet 3.0 still reads back as 1. The limit
    // therefore also holds for values that did not come through the setter.
    marker->GetPropertyHandler()->Color.Set(YgeRGBVector{3.0, 0.25, 0.0, 1.0});
    EXPECT_EQ(marker->GetColor(), YRyxColor(1.0, 0.25, 0.0, 1.0));
    // The fourth component given, 9, is dropped and reads as 1.
    marker->SetIKPivot(YRyxVector4(1, 2, 3, 9));
    EXPECT_FALSE(marker->GetIKPivot() != YRyxVector4(1, 2, 3, 1));
    marker->SetLook(YRyxMarker::eSphere);
    marker->SetSize(2.0);
    marker->SetShowLabel(true);
    // Look, size and label were moved off their defaults just above, so the checks that follow can
    // fail if Reset misses one of them.
    marker->Reset();
    EXPECT_EQ(marker->GetLook(), YRyxMarker::eCube);
    EXPECT_EQ(marker->GetSize(), 100.0);
    EXPECT_FALSE(marker->GetShowLabel());
}

TEST_F(Markers, ChannelsFollowTheTypeInEveryTake)
{
    struct Channel
    {
        const char* name;
        YDataType* type;
        int layerType;
    };
    // Occlusion is expected with no layer behaviour, whereas the two reach channels are additive.
    const Channel occlusion{"Occlusion", YDataTypeOcclusion::DataType, YFCurveNode::eLAYER_NONE};
    const Channel reachT{"IK Reach Translation", YDataTypeIKReachTranslation::DataType, YFCurveNode::eLAYER_ADDITIVE};
    const Channel reachR{"IK Reach Rotation", YDataTypeIKReachRotation::DataType, YFCurveNode::eLAYER_ADDITIVE};
    struct Case
    {
        YRyxMarker::EType type;
        std::vector<Channel> channels;
        const char* typeName;
    };
    // The last row uses a value outside the named types. It must act like a plain marker, with the
    // same type name and no channels.
    const Case cases[] = {
        {YRyxMarker::eMarker, {}, "Marker"},
        {YRyxMarker::eOpticalMarker, {occlusion}, "OpticalMarker"},
        {YRyxMarker::eIKEffector, {reachT, reachR}, "IKEffector"},
        {YRyxMarker::eFKEffector, {}, "FKEffector"},
        {YRyxMarker::EType(7), {}, "Marker"},
    };
    for (const Case& c : cases)
    {
        YRyxNode* node = MakeNode();
        // The second take shows that the channels are added in each take and not just in the
        // default one.
        node->CreateTakeNode("Walk");
        YRyxMarker* marker = manager.CreateYRyxMarker();
        // Set before attaching: attaching adds the channels of the type.
        marker->SetType(c.type);
        node->SetNodeAttribute(marker);
        EXPECT_STREQ(marker->GetTypeName(), c.typeName);
        for (int t = 0; t < node->GetTakeNodeCount(); ++t)
        {
            YFCurveNode* root = node->GetTakeNode(t)->GetYFCurveNode();
            // The node's Transform and Visibility come first, so a type with two channels gives a
            // count of 4. The check stops the test on a mismatch because the loop below reads from
            // index 2 onwards.
            ASSERT_EQ(root->GetCount(), 2 + int(c.channels.size())) << c.typeName;
            for (std::size_t i = 0; i < c.channels.size(); ++i)
            {
                YFCurveNode* channel = root->Get(2 + int(i));
                EXPECT_STREQ(channel->GetName(), c.channels[i].name);
                EXPECT_EQ(channel->GetDataType(), c.channels[i].type);
                EXPECT_EQ(channel->GetLayerType(), c.channels[i].layerType);
                // A channel without a curve would make the next lines read through null, hence the
                // assertion.
                ASSERT_NE(channel->FCurveGet(), nullptr);
                EXPECT_EQ(channel->FCurveGet()->GetValue(), 0.0f);
                EXPECT_EQ(channel->FCurveGet()->GetColor()[0], 0.75f);
            }
        }
    }
    // A marker with no type set reports a single flag, the name of the plain type.
    YStringList flags = manager.CreateYRyxMarker()->GetTypeFlags();
    EXPECT_EQ(std::string(flags.GetStringAt(0)), "Marker");
    EXPECT_EQ(flags.GetCount(), 1);
}

TEST_F(Markers, ATypeChangeReplacesTheOldTypesChannels)
{
    YRyxNode* node = MakeNode();
    node->CreateTakeNode("Walk");
    YRyxMarker* marker = manager.CreateYRyxMarker();
    node->SetNodeAttribute(marker);
    // The helper reads the channel names afresh at each call, because every type change below
    // alters the list.
    auto channelsOf = [&](int take) { return RootChannels(node->GetTakeNode(take)); };
    const std::vector<std::string> plain{"Transform", "Visibility"};

    marker->SetType(YRyxMarker::eOpticalMarker);
    for (int take : {0, 1})
        EXPECT_EQ(channelsOf(take), (std::vector<std::string>{"Transform", "Visibility", "Occlusion"}));
    // The same type again changes nothing, keys included.
    YFCurve* occlusion = node->GetTakeNode(1)->GetOcclusion();
    // The key marks this curve. If the channel were removed and made again for an unchanged type,
    // the pointer comparison below would be there to notice it.
    occlusion->KeyAdd(Seconds(1.0));
    marker->SetType(YRyxMarker::eOpticalMarker);
    EXPECT_EQ(node->GetTakeNode(1)->GetOcclusion(), occlusion);

    // The old type's channel goes before or as the new ones come, so the list ends with the two
    // reach channels and no "Occlusion", in both takes.
    marker->SetType(YRyxMarker::eIKEffector);
    for (int take : {0, 1})
        EXPECT_EQ(channelsOf(take),
                  (std::vector<std::string>{"Transform", "Visibility", "IK Reach Translation", "IK Reach Rotation"}));

    // A take that already holds a channel of the new type keeps it, keys and all.
    YFCurveNode* kept = YFCurveNodeCreate("Occlusion", YDataTypeOcclusion::DataType, 0, 0);
    kept->FCurveSet(YFCurveCreate(), false);
    kept->FCurveGet()->KeyAdd(Seconds(2.0));
    // The channel is added by hand while the marker is still an effector, and only to take 1. The
    // coming type change then meets one take without an "Occlusion" channel and one that has it
    // already.
    node->GetTakeNode(1)->GetYFCurveNode()->Add(kept);
    marker->SetType(YRyxMarker::eOpticalMarker);
    EXPECT_EQ(channelsOf(0), (std::vector<std::string>{"Transform", "Visibility", "Occlusion"}));
    EXPECT_EQ(channelsOf(1), (std::vector<std::string>{"Transform", "Visibility", "Occlusion"}));
    // The single key is the one set at 2 seconds. A freshly made channel would have none, and the
    // key set at 1 second went with the earlier channel.
    EXPECT_EQ(node->GetTakeNode(1)->GetOcclusion()->KeyGetCount(), 1);

    // This type has no channels of its own, so the change is a pure removal and both takes return
    // to the node's two channels.
    marker->SetType(YRyxMarker::eFKEffector);
    EXPECT_EQ(channelsOf(0), plain);
    EXPECT_EQ(channelsOf(1), plain);
    // The node's modes are set when the attribute is, not by type changes.
    EXPECT_EQ(node->GetMultiTakeMode(), YRyxNode::eMultiTakeOn);
}

TEST_F(Markers, DefaultTakeValuesBelongToTheirType)
{
    YRyxNode* node = MakeNode();
    YRyxMarker* marker = manager.CreateYRyxMarker();
    marker->SetType(YRyxMarker::eOpticalMarker);
    // Unattached: nothing to read or write.
    marker->SetDefaultOcclusion(0.5);
    // The values live in the channels of the node's default take. Without a node the write above
    // has nowhere to go, and the read gives 0.
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);

    node->SetNodeAttribute(marker);
    marker->SetDefaultOcclusion(0.3);
    // The curve holds floats, so 0.3 comes back as the nearest float widened to double, which
    // differs from the double 0.3. The comparison has to convert in the same way.
    EXPECT_EQ(marker->GetDefaultOcclusion(), double(0.3f));
    EXPECT_EQ(node->GetDefaultTakeNode()->GetOcclusion()->GetValue(), 0.3f);
    // An optical marker has no reach value, so the write is ignored and the read gives 0.
    marker->SetDefaultIKReachRotation(0.7);
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), 0.0);

    marker->SetType(YRyxMarker::eIKEffector);
    marker->SetDefaultIKReachTranslation(0.25);
    marker->SetDefaultIKReachRotation(0.75);
    // 0.25 and 0.75 are exact in a float, so here the doubles can be compared without conversion.
    EXPECT_EQ(marker->GetDefaultIKReachTranslation(), 0.25);
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), 0.75);
    EXPECT_EQ(marker->GetDefaultOcclusion(), 0.0);
    // Without the channel the value is 0.
    YFCurveNode* root = node->GetDefaultTakeNode()->GetYFCurveNode();
    root->Delete(root->Find(YDataTypeIKReachRotation::DataType));
    EXPECT_EQ(marker->GetDefaultIKReachRotation(), 0.0);
    // With the type right but the channel deleted, the write must simply do nothing.
    marker->SetDefaultIKReachRotation(0.5);
}

TEST_F(Markers, CopiesTakeTypeAndDisplayButNoChannels)
{
    YRyxMarker* effector = manager.CreateYRyxMarker();
    effector->SetType(YRyxMarker::eIKEffector);
    effector->SetLook(YRyxMarker::eHardCross);
    effector->SetSize(3.0);
    effector->SetColor(YRyxColor(0, 0, 1));
    effector->SetShowLabel(true);
    effector->SetIKPivot(YRyxVector4(5, 5, 5, 1));

    YRyxNode* node = MakeNode();
    YRyxMarker* marker = manager.CreateYRyxMarker();
    node->SetNodeAttribute(marker);
    *marker = *effector;
    EXPECT_EQ(marker->GetType(), YRyxMarker::eIKEffector);
    EXPECT_EQ(marker->GetLook(), YRyxMarker::eHardCross);
    EXPECT_EQ(marker->GetSize(), 3.0);
    EXPECT_EQ(marker->GetColor(), YRyxColor(0, 0, 1));
    EXPECT_TRUE(marker->GetShowLabel());
    // The effector's pivot was (5, 5, 5), yet the copy still has the default one. The IK pivot
    // does not travel with an assignment.
    EXPECT_FALSE(marker->GetIKPivot() != YRyxVector4(0, 0, 0, 1));
    EXPECT_EQ(marker->GetNode(), node);
    // The marker is now an IK effector by type, but assignment does not touch the takes, unlike
    // SetType on an attached marker. Code that copies onto an attached marker cannot count on the
    // reach channels being there.
    EXPECT_EQ(RootChannels(node->GetDefaultTakeNode()), (std::vector<std::string>{"Transform", "Visibility"}));
}

TEST_F(Markers, PropertiesAreListedWithTheirTexts)
{
    YRyxMarker* marker = manager.CreateYRyxMarker();
    YArrayTemplate<YProperty*> list(16);
    marker->FillPropertyList(&list);
    struct Case
    {
        const char* name;
        yPropertyType type;
    };
    const Case cases[] = {{"Look", ePropertyEnum},
                          {"Size", ePropertyDouble},
                          {"Color", ePropertyColorRGB},
                          {"ShowLabel", ePropertyBool},
                          {"IKPivot", ePropertyVector3D}};
    // The checks below index the list directly, so a wrong count ends the test here.
    ASSERT_EQ(list.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(list[i]->GetPropertyName(), cases[i].name);
        EXPECT_EQ(list[i]->GetPropertyType(), cases[i].type);
    }
    const char* const looks[] = {"Cube", "Hard Cross", "Light Cross", "Sphere"};
    // The texts are looked up by enum value, so their order must match the order of the looks.
    for (int look = 0; look < 4; ++look)
        EXPECT_STREQ(list[0]->GetValueAsString(look), looks[look]);
    // An index just past the last text gives null and not an empty string.
    EXPECT_EQ(list[0]->GetValueAsString(4), nullptr);
    EXPECT_EQ(std::string(list[1]->AsString()), "100.000000");

    YRyxMarkerProperties* properties = marker->GetPropertyHandler();
    EXPECT_STREQ(properties->GetClassIdName(), "YRyxMarkerProperties");
    // The class check follows the actual base classes. The object counts as a YObject but not as a
    // YRyxPropertyHandler, although it is obtained through GetPropertyHandler.
    EXPECT_TRUE(properties->Is(YObject::ClassId));
    EXPECT_FALSE(properties->Is(YRyxPropertyHandler::ClassId));
}

} // namespace

// Nodes: a new node's state and channels, the hierarchy and its searches, attributes and the
// modes they set, targets, display, character back-references, child names, selection,
// animation intervals, reset, limits, destruction with call-outs, and hierarchies deeper than a
// small call stack.
#include "scene/tests/scenetest.h"

#include <pthread.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "objectmodel/yplugfilter.h"
#include "objectmodel/yryxuserproperty.h"

using namespace scenetest;

namespace
{

using Nodes = SceneTest;
using Hierarchy = SceneTest;
using Attributes = SceneTest;
using NodeState = SceneTest;
using DeepHierarchy = SceneTest;

// Null entries are written as "null", so a failed comparison prints a readable list and the helper
// does not call through a null pointer.
std::vector<std::string> Names(const std::vector<YRyxNode*>& nodes)
{
    std::vector<std::string> names;
    for (YRyxNode* node : nodes)
        names.emplace_back(node ? node->GetName() : "null");
    return names;
}

// The list is a snapshot of the direct children in index order. Later moves of nodes do not change
// a list already taken.
std::vector<YRyxNode*> Children(YRyxNode* node)
{
    std::vector<YRyxNode*> children;
    for (int i = 0; i < node->GetChildCount(); ++i)
        children.push_back(node->GetChild(i));
    return children;
}

TEST_F(Nodes, ANewNodeIsAVisibleNullWithItsTransformChannels)
{
    YRyxNode* node = MakeNode("Cube");
    // The stored name carries the "Model::" prefix although the node was created as plain "Cube".
    EXPECT_STREQ(node->GetName(), "Model::Cube");
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_EQ(node->GetShadingMode(), YRyxNode::eShadingLit);
    EXPECT_EQ(node->GetMultiTakeMode(), YRyxNode::eMultiTakeOn);
    EXPECT_FALSE(node->GetMultiLayer());
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetEntity(), nullptr);
    EXPECT_EQ(node->mCullingType, 0);
    EXPECT_STREQ(node->GetTypeName(), "Null");
    YStringList flags = node->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags.GetStringAt(0), "Null");
    // One user property per property of the node.
    EXPECT_EQ(node->GetPropertyCount(), 54);
    ASSERT_NE(node->FindPropertyByName("Lcl Rotation"), nullptr);

    ASSERT_EQ(node->GetTakeNodeCount(), 1);
    YRyxTakeNode* take = node->GetDefaultTakeNode();
    EXPECT_STREQ(take->GetName(), "Default");
    EXPECT_EQ(RootChannels(take), (std::vector<std::string>{"Transform", "Visibility"}));
    // Transform is the first channel of the take and Visibility the second, as the names checked
    // just above confirm, so the fixed indices 0 and 1 can be used.
    YFCurveNode* transform = take->GetYFCurveNode()->Get(0);
    struct Channel
    {
        const char* name;
        YDataType* type;
        int layerType;
        float value;
    };
    // Translation and rotation start at 0 but scaling starts at 1, the neutral value for its
    // multiplicative layer.
    const Channel channels[] = {
        {"T", YDataTypeLclTranslation::DataType, YFCurveNode::eLAYER_ADDITIVE, 0.0f},
        {"R", YDataTypeLclRotation::DataType, YFCurveNode::eLAYER_EULER_ROTATION, 0.0f},
        {"S", YDataTypeLclScaling::DataType, YFCurveNode::eLAYER_MULTIPLICATIVE, 1.0f},
    };
    // X, Y and Z curves are red, green and blue in all three channels, hence one row per axis and
    // not per channel.
    const float colors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ASSERT_EQ(transform->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        YFCurveNode* channel = transform->Get(i);
        EXPECT_STREQ(channel->GetName(), channels[i].name);
        EXPECT_EQ(channel->GetDataType(), channels[i].type);
        EXPECT_EQ(channel->GetLayerType(), channels[i].layerType);
        ASSERT_EQ(channel->GetCount(), 3);
        for (int axis = 0; axis < 3; ++axis)
        {
            YFCurve* curve = channel->Get(axis)->FCurveGet();
            ASSERT_NE(curve, nullptr);
            // This builds a one-letter string from the axis number: axis 1 picks "Y" from "XYZ".
            EXPECT_STREQ(channel->Get(axis)->GetName(), std::string(1, "XYZ"[axis]).c_str());
            EXPECT_EQ(curve->GetValue(), channels[i].value) << channels[i].name << axis;
            EXPECT_EQ(std::vector<float>(curve->GetColor(), curve->GetColor() + 3),
                      std::vector<float>(colors[axis], colors[axis] + 3));
        }
    }
    YFCurveNode* visibility = take->GetYFCurveNode()->Get(1);
    EXPECT_EQ(visibility->GetDataType(), YDataTypeVisibility::DataType);
    EXPECT_EQ(visibility->GetLayerType(), YFCurveNode::eLAYER_ADDITIVE);
    EXPECT_EQ(visibility->FCurveGet()->GetValue(), 1.0f);
    EXPECT_EQ(visibility->FCurveGet()->GetColor()[0], 0.75f);
    // Nine transform curves and the visibility curve write back into the properties.
    EXPECT_EQ(node->GetDefaultTakeCallbackCount(), 10);
}

TEST_F(Nodes, DefaultTakeCurvesAndPropertiesFollowEachOther)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    YRyxTakeNode* take = node->GetDefaultTakeNode();

    // A curve's new value reaches its member of the property.
    CurveAt(take, "Transform/R/Y")->SetValue(45.0f);
    // Member 1 of the vector is Y, so writing the "R/Y" curve changes just that member of the
    // rotation.
    EXPECT_EQ(VectorMember(properties->FindPropertyByName("Lcl Rotation"), 1), 45.0);
    // Visibility is a curve value like the others, and 0 reads back through the node as not
    // visible.
    CurveAt(take, "Visibility")->SetValue(0.0f);
    EXPECT_FALSE(node->GetVisibility());

    // A default value set on the user property reaches the curves.
    node->FindPropertyByName("Lcl Translation")->SetDefaultValue(1.0, 2.0, 3.0);
    // The third default value lands in the Z curve, which shows that the three values are spread
    // over the axes in order.
    EXPECT_EQ(CurveAt(take, "Transform/T/Z")->GetValue(), 3.0f);

    // Takes rebuilt from scratch start from the property values; a user property added since
    // gets its channel after the node's own.
    SetVector(properties->FindPropertyByName("Lcl Scaling"), 2.0, 3.0, 4.0);
    YRyxUserProperty* gain = manager.CreateYRyxUserProperty("Gain", "Real", "Gain");
    // The property is marked animatable before it is added. The rebuilt take at the end of the
    // test then holds a channel for it.
    gain->ModifyFlag(YRyxUserProperty::eAnimatable, true);
    node->AddProperty(gain);
    // The qualified call rebuilds the takes but leaves the properties alone. The node's own Reset
    // would put the scaling back to its default and defeat the check below.
    node->YRyxTakeNodeContainer::Reset();
    // The reset replaced the old take, so the earlier pointer must not be used any more.
    take = node->GetDefaultTakeNode();
    // The Y scaling was set to 3 on the property before the rebuild, and the new curve starts from
    // it, not from the usual 1.
    EXPECT_EQ(CurveAt(take, "Transform/S/Y")->GetValue(), 3.0f);
    EXPECT_EQ(RootChannels(take), (std::vector<std::string>{"Transform", "Visibility", "Gain"}));
}

TEST_F(Hierarchy, ChildrenAreConnectionsOfThePropertyObjects)
{
    YRyxNode* parent = MakeNode("Parent");
    YRyxNode* other = MakeNode("Other");
    YRyxNode* a = MakeNode("A");
    YRyxNode* b = MakeNode("B");
    YRyxNode* c = MakeNode("C");

    // A null child is refused with a false result and leaves the parent as it was.
    EXPECT_FALSE(parent->AddChild(nullptr));
    EXPECT_TRUE(parent->AddChild(a));
    EXPECT_TRUE(parent->AddChild(b));
    EXPECT_TRUE(other->AddChild(c));
    EXPECT_EQ(a->GetParent(), parent);
    EXPECT_EQ(Names(Children(parent)), (std::vector<std::string>{"Model::A", "Model::B"}));

    // Adding a child of another node moves it; re-adding a child makes it the last.
    EXPECT_TRUE(parent->AddChild(c));
    // A node has one parent at a time, so the move must also take the child off the list of its
    // former parent.
    EXPECT_EQ(other->GetChildCount(), 0);
    EXPECT_EQ(c->GetParent(), parent);
    EXPECT_TRUE(parent->AddChild(a));
    EXPECT_EQ(Names(Children(parent)), (std::vector<std::string>{"Model::B", "Model::C", "Model::A"}));

    // Other connections of the property object are no children.
    parent->SetTarget(other);
    // The target is connected to a property of the same property object that holds the children.
    // The count must stay 3, so the child list has to tell the two kinds of connection apart.
    EXPECT_EQ(parent->GetChildCount(), 3);
    EXPECT_EQ(other->GetParent(), nullptr);

    // Both ends are checked: -1 lies before the first child and 3 just past the last of three.
    // Each gives null.
    EXPECT_EQ(parent->GetChild(-1), nullptr);
    EXPECT_EQ(parent->GetChild(3), nullptr);
    // Removing a child returns it without destroying it. It stays usable without a parent and is
    // added elsewhere below.
    EXPECT_EQ(parent->RemoveChild(b), b);
    EXPECT_EQ(parent->RemoveChild(nullptr), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 2);

    // Counting: two children with one child each make four descendants.
    a->AddChild(b);
    c->AddChild(other);
    // After the removal the parent holds C and A, and each of them now has one child, so the full
    // count is 2 + 2. The parent itself is not counted.
    EXPECT_EQ(parent->GetChildCount(true), 4);
    EXPECT_EQ(b->GetChildCount(true), 0);
}

TEST_F(Hierarchy, ANodeCannotBecomeItsOwnDescendant)
{
    YRyxNode* root = MakeNode("Root");
    YRyxNode* middle = MakeNode("Middle");
    YRyxNode* leaf = MakeNode("Leaf");
    root->AddChild(middle);
    middle->AddChild(leaf);

    // Each pair would close a loop: a node under itself, under its grandchild, and twice under its
    // direct child.
    struct Case
    {
        YRyxNode* parent;
        YRyxNode* child;
    };
    const Case cases[] = {{leaf, leaf}, {leaf, root}, {leaf, middle}, {middle, root}};
    for (const Case& c : cases)
    {
        // The same parent appears in several cases and keeps its last error. Without clearing it,
        // the error of an earlier case could satisfy the check for a later one.
        c.parent->GetError().ClearLastError();
        EXPECT_FALSE(c.parent->AddChild(c.child)) << c.parent->GetName() << " " << c.child->GetName();
        EXPECT_EQ(c.parent->GetLastErrorID(), YRyxNode::eCyclicGraph);
    }
    // Nothing moved, also when the property objects are connected directly.
    EXPECT_FALSE(leaf->GetProperties()->ConnectSrc(root->GetProperties(), 0));
    EXPECT_EQ(middle->GetParent(), root);
    EXPECT_EQ(leaf->GetParent(), middle);
    EXPECT_EQ(root->GetChildCount(true), 2);
    // The error is recorded on the node that was asked to take the child. The root was not asked
    // in any case, so its record is still empty.
    EXPECT_STREQ(root->GetLastErrorString(), "");
}

TEST_F(Hierarchy, FindChildComparesPrefixedNamesDepthFirst)
{
    // Root
    //   First
    //     Target (a deeper namesake found before the later sibling)
    //   Target
    //   Cube (renamed Box)
    //     " "Odd" name "
    //     a::b::c (named Model::b::c)
    YRyxNode* root = MakeNode("Root");
    YRyxNode* first = MakeNode("First");
    YRyxNode* deep = MakeNode("Target");
    YRyxNode* target = MakeNode("Target");
    YRyxNode* cube = MakeNode("Cube");
    root->AddChild(first);
    first->AddChild(deep);
    root->AddChild(target);
    root->AddChild(cube);
    // Renaming changes the current name, while the name given at creation stays "Cube" and can
    // still be searched for.
    cube->SetName("Box");
    YRyxNode* odd = MakeNode(" \"Odd\" name ");
    YRyxNode* nested = MakeNode("a::b::c");
    cube->AddChild(odd);
    cube->AddChild(nested);

    struct Case
    {
        const char* name;
        bool recursive;
        bool initialName;
        YRyxNode* expected;
    };
    // The part before the first "::" is replaced by "Model::" before comparing, so "X::Target"
    // finds "Model::Target" and "x::b::c" finds "Model::b::c". "b::c" turns into "Model::c" and
    // finds nothing. Case, spaces and quotes must match exactly, and the node that starts the
    // search is not a candidate.
    const Case cases[] = {
        {"Target", true, false, deep},   {"Target", false, false, target}, {"X::Target", true, false, deep},
        {"Model::Target", true, false, deep}, {"target", true, false, nullptr}, {"Cube", true, false, nullptr},
        {"Box", true, false, cube},      {"Cube", true, true, cube},       {"Box", true, true, nullptr},
        {"Root", true, false, nullptr},  {nullptr, true, false, nullptr},
        {" \"Odd\" name ", true, false, odd}, {"\"Odd\" name", true, false, nullptr},
        {"x::b::c", true, true, nested}, {"b::c", true, false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root->FindChild(c.name, c.recursive, c.initialName), c.expected)
            << (c.name ? c.name : "null") << " " << c.recursive << c.initialName;
}

TEST_F(Attributes, SettingAnAttributeMovesItAndItsChannels)
{
    YRyxNode* a = MakeNode("A");
    YRyxNode* b = MakeNode("B");
    // The second take of B lets the loop below check that the marker's channels arrive in all of
    // its takes.
    b->CreateTakeNode("Walk");
    YRyxMarker* marker = manager.CreateYRyxMarker();
    YRyxMarker* previous = manager.CreateYRyxMarker();
    marker->SetType(YRyxMarker::eIKEffector);

    EXPECT_EQ(a->SetNodeAttribute(marker), nullptr);
    EXPECT_EQ(a->GetMarker(), marker);
    EXPECT_TRUE(a->GetMultiLayer());
    // Setting the attribute a node already has changes nothing and returns null, not the attribute
    // itself.
    EXPECT_EQ(a->SetNodeAttribute(marker), nullptr);
    EXPECT_STREQ(a->GetTypeName(), "IKEffector");

    EXPECT_EQ(b->SetNodeAttribute(previous), nullptr);
    // One call has three effects: the former marker of B is detached and returned, the IK marker
    // leaves A, and it is attached to B.
    EXPECT_EQ(b->SetNodeAttribute(marker), previous);
    EXPECT_EQ(previous->GetNode(), nullptr);
    EXPECT_EQ(marker->GetNode(), b);
    EXPECT_EQ(a->GetNodeAttribute(), nullptr);
    // Losing its attribute puts the modes of A back to those of a node without one. The IK
    // effector had switched multi-layer on.
    EXPECT_FALSE(a->GetMultiLayer());
    EXPECT_EQ(a->GetMultiTakeMode(), YRyxNode::eMultiTakeOn);
    EXPECT_EQ(RootChannels(a->GetDefaultTakeNode()), (std::vector<std::string>{"Transform", "Visibility"}));
    for (int i = 0; i < b->GetTakeNodeCount(); ++i)
        EXPECT_EQ(RootChannels(b->GetTakeNode(i)),
                  (std::vector<std::string>{"Transform", "Visibility", "IK Reach Translation", "IK Reach Rotation"}));
    // The attribute's properties follow the node's.
    YArrayTemplate<YProperty*> list(16);
    b->FillPropertyList(&list);
    // The 54 properties of the node come first, followed by the 5 of the marker, so index 54 is
    // the marker's first property, "Look".
    EXPECT_EQ(list.GetCount(), 54 + 5);
    EXPECT_STREQ(list[54]->GetPropertyName(), "Look");
}

TEST_F(Attributes, TheAttributeKindSetsTheNodeModes)
{
    struct Case
    {
        YRyxNodeAttribute::EAttributeType type;
        // The value -1 means that the kind is not a marker and a test attribute of the given kind
        // is used.
        int markerType;
        bool multiLayer;
        YRyxNode::EMultiTakeMode multiTake;
    };
    const Case cases[] = {
        {YRyxNodeAttribute::eMarker, YRyxMarker::eMarker, false, YRyxNode::eMultiTakeOn},
        {YRyxNodeAttribute::eMarker, YRyxMarker::eOpticalMarker, false, YRyxNode::eMultiTakeOff},
        {YRyxNodeAttribute::eMarker, YRyxMarker::eIKEffector, true, YRyxNode::eMultiTakeOn},
        {YRyxNodeAttribute::eMarker, YRyxMarker::eFKEffector, true, YRyxNode::eMultiTakeOn},
        {YRyxNodeAttribute::eLight, -1, false, YRyxNode::eMultiTakeOff},
        {YRyxNodeAttribute::eCamera, -1, false, YRyxNode::eMultiTakeOff},
        {YRyxNodeAttribute::eCameraSwitcher, -1, false, YRyxNode::eMultiTakeOn},
        {YRyxNodeAttribute::eMesh, -1, false, YRyxNode::eMultiTakeOn},
    };
    // One node serves for all cases, so each attribute must set both modes anew. A mode left over
    // from the previous case would show up here.
    YRyxNode* node = MakeNode();
    for (const Case& c : cases)
    {
        YRyxNodeAttribute* attribute;
        if (c.markerType >= 0)
        {
            YRyxMarker* marker = manager.CreateYRyxMarker();
            marker->SetType(YRyxMarker::EType(c.markerType));
            attribute = marker;
        }
        else
        {
            // The modes depend on the kind that the attribute reports, so a test attribute can
            // stand for lights, cameras and meshes.
            attribute = new TestAttribute(manager, c.type);
        }
        YRyxNodeAttribute* old = node->SetNodeAttribute(attribute);
        EXPECT_EQ(node->GetMultiLayer(), c.multiLayer) << c.type << " " << c.markerType;
        EXPECT_EQ(node->GetMultiTakeMode(), c.multiTake) << c.type << " " << c.markerType;
        // The manager destroys the markers it created and returns false for test attributes, which
        // it does not know. Those are destroyed directly.
        if (old && !manager.DestroyYRyxNodeAttribute(old)) old->Destroy();
    }
    YRyxNodeAttribute* last = node->SetNodeAttribute(nullptr);
    // The last case used a test attribute, not one from the manager, so it is destroyed directly.
    last->Destroy();
    EXPECT_FALSE(node->GetMultiLayer());
    EXPECT_EQ(node->GetMultiTakeMode(), YRyxNode::eMultiTakeOn);
    EXPECT_STREQ(node->GetTypeName(), "Null");
}

TEST_F(NodeState, TargetsAccumulateAndTheFirstCounts)
{
    YRyxNode* node = MakeNode("N");
    YRyxNode* b = MakeNode("B");
    YRyxNode* c = MakeNode("C");
    node->SetTarget(b);
    node->SetTarget(c);
    node->SetTarget(b);
    node->SetTarget(nullptr);
    EXPECT_EQ(node->GetTarget(), b);
    // Four calls leave two entries: B and C are stored, the repeated B is not added again, and
    // null neither adds an entry nor clears the list.
    EXPECT_EQ(node->GetProperties()->LookAtProperty.GetCount(), 2);
    EXPECT_EQ(node->GetTargetUp(), nullptr);
    node->SetTargetUp(c);
    EXPECT_EQ(node->GetTargetUp(), c);
    // The lists hold node property objects only.
    TestHandler* handler = new TestHandler;
    // The filter of the list turns away a plug of another class. The handler stays unconnected and
    // is destroyed by the test.
    EXPECT_FALSE(node->GetProperties()->UpVectorProperty.ConnectSrc(handler, 0));
    handler->Destroy(0);

    node->SetPostTargetRotation(YRyxVector4(1, 2, 3, 4));
    node->SetTargetUpVector(YRyxVector4(0, 1, 0, 0));
    EXPECT_EQ(node->GetPostTargetRotation()[2], 3.0);
    EXPECT_EQ(node->GetTargetUpVector()[1], 1.0);
}

// The look-at and up-vector lists and the target vectors weigh nothing until a target is set, on a
// copy as on the node copied; the lists still take node property objects only, and a target
// destroyed leaves its list.
TEST_F(NodeState, TargetListsWeighNothingUntilUsed)
{
    YRyxNode* root = MakeNode("Root");
    root->AddChild(MakeNode("First"));
    // The baseline is taken when the root already has one child, so whatever a first child costs
    // the root is already counted.
    const int before = YPlug::GetLinksInUse();
    YRyxNode* node = MakeNode("N");
    EXPECT_EQ(YPlug::GetLinksInUse(), before) << "a node on its own";
    root->AddChild(node);
    // This count must be read before GetParent is called, because that first read itself adds a
    // link, as the next count shows.
    EXPECT_EQ(YPlug::GetLinksInUse(), before + 1) << "a child: its parent, on its property object";
    EXPECT_EQ(node->GetParent(), root);
    EXPECT_EQ(YPlug::GetLinksInUse(), before + 2) << "and on that one's node view, made when first read";

    YRyxNode* target = MakeNode("T");
    YRyxNode* up = MakeNode("U");
    node->SetTarget(target);
    YRyxNode* copy = MakeNode("Copy");
    // The target vectors read zero until set, and a copy carries them, or their absence.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(node->GetPostTargetRotation()[i], 0.0);
        EXPECT_EQ(node->GetTargetUpVector()[i], 0.0);
    }
    // The copy is given a vector of its own first. The assignment from a node without one must
    // then clear it, so a 7 left in component 2 would show the missing step.
    copy->SetTargetUpVector(YRyxVector4(5, 6, 7, 8));
    *copy = *node;
    EXPECT_EQ(copy->GetTargetUpVector()[2], 0.0);
    node->SetPostTargetRotation(YRyxVector4(1, 2, 3, 4));
    node->SetTargetUpVector(YRyxVector4(0, 1, 0, 0));
    *copy = *node;
    EXPECT_EQ(copy->GetPostTargetRotation()[3], 4.0);
    EXPECT_EQ(copy->GetTargetUpVector()[1], 1.0);
    // The source is changed after the copy was made, and the copy keeps its 1. The two nodes do
    // not share the stored vectors.
    node->SetPostTargetRotation(YRyxVector4(9, 9, 9, 9));
    EXPECT_EQ(copy->GetPostTargetRotation()[0], 1.0);
    // The up target is set on the copy alone, so the checks below also show that the lists of the
    // two nodes are separate although their target is the same.
    copy->SetTargetUp(up);
    for (YRyxNode* n : {node, copy})
    {
        YRyxNodeProperties* properties = n->GetProperties();
        for (YPropertyObjectList* list : {&properties->LookAtProperty, &properties->UpVectorProperty})
        {
            // Both nodes and both lists are tested, since a list that has not been used yet must
            // already answer with its filter, here the one for node property objects.
            EXPECT_EQ(list->GetFilter(), YPlug_GetFilter(YRyxNodeProperties::ClassId)) << n->GetName();
            TestHandler* handler = new TestHandler;
            EXPECT_FALSE(list->ConnectSrc(handler, 0)) << n->GetName();
            handler->Destroy(0);
        }
        EXPECT_EQ(n->GetTarget(), target) << n->GetName();
    }
    EXPECT_EQ(node->GetTargetUp(), nullptr);
    EXPECT_EQ(copy->GetTargetUp(), up);
    // The target is in the lists of two nodes, so its destruction must remove it from both and not
    // just from the first one found.
    ASSERT_TRUE(manager.DestroyYRyxNode(target, false));
    ASSERT_TRUE(manager.DestroyYRyxNode(up, false));
    EXPECT_EQ(node->GetTarget(), nullptr);
    EXPECT_EQ(copy->GetTarget(), nullptr);
    EXPECT_EQ(copy->GetTargetUp(), nullptr);
    EXPECT_EQ(copy->GetProperties()->UpVectorProperty.GetCount(), 0);
}

// A node's two property lists start with little room to spare; user properties added past it
// keep every property, in order, with the built-in ones first.
TEST_F(NodeState, PropertyListsGrowPastTheirStartingRoom)
{
    YRyxNode* node = MakeNode("N");
    YRyxNodeProperties* properties = node->GetProperties();
    const int builtIn = properties->GetPropertyCount();
    // The node's list and the property object's list run in parallel, with the same count and the
    // same order. The rest of the test depends on this index by index.
    ASSERT_EQ(node->GetPropertyCount(), builtIn);
    std::vector<YProperty*> handlerBefore;
    // The pointers are kept because growing a list must move its entries without remaking the
    // properties they point to.
    for (int i = 0; i < builtIn; ++i)
        handlerBefore.push_back(properties->GetProperty(i));
    const int added = 20;
    std::vector<YRyxUserProperty*> users;
    for (int i = 0; i < added; ++i)
    {
        const std::string name = "Extra " + std::to_string(i);
        YRyxUserProperty* user = manager.CreateYRyxUserProperty(name.c_str(), "Real", "");
        user->ModifyFlag(YRyxUserProperty::eUser, true);
        node->AddProperty(user);
        users.push_back(user);
    }
    ASSERT_EQ(node->GetPropertyCount(), builtIn + added);
    ASSERT_EQ(properties->GetPropertyCount(), builtIn + added);
    for (int i = 0; i < builtIn; ++i)
    {
        EXPECT_EQ(properties->GetProperty(i), handlerBefore[size_t(i)]) << i;
        // Each entry of the node is bound to the property at the same index on the other side, and
        // that must still hold after both lists have grown.
        EXPECT_EQ(node->GetProperty(i)->GetBoundProperty(), handlerBefore[size_t(i)]) << i;
    }
    for (int i = 0; i < added; ++i)
    {
        // Added properties follow the built-in ones in the order of their adding: with n built-in
        // ones, "Extra 0" is at index n on both sides.
        EXPECT_EQ(node->GetProperty(builtIn + i), users[size_t(i)]) << i;
        EXPECT_EQ(users[size_t(i)]->GetBoundProperty(), properties->GetProperty(builtIn + i)) << i;
        // The property made on the handler side carries the name given when the user property was
        // created.
        EXPECT_EQ(std::string(properties->GetProperty(builtIn + i)->GetPropertyName()),
                  "Extra " + std::to_string(i));
    }
}

TEST_F(NodeState, VisibilityWritesShowThenTheVisibilityValue)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    DataListener listener;
    properties->RegisterNotify(&listener);
    node->SetVisibility(false);
    // The listener lives on the stack of this test, so it is taken off before the checks go on.
    properties->RemoveNotify(&listener);
    // Each write is heard as a pair, 20 and then 21, with the property's name. The pair for "Show"
    // is complete before the one for "Visibility" begins, so a listener can meet the moment
    // between the two writes.
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"20 Show", "21 Show", "20 Visibility", "21 Visibility"}));
    EXPECT_FALSE(properties->GetShow());
    EXPECT_FALSE(node->GetVisibility());
    EXPECT_EQ(CurveAt(node->GetDefaultTakeNode(), "Visibility")->GetValue(), 0.0f) << "the default take follows";

    node->SetShadingMode(YRyxNode::eShadingWire);
    node->SetMultiTakeMode(YRyxNode::eMultiTakeOff);
    node->SetMultiLayer(true);
    EXPECT_EQ(node->GetShadingMode(), YRyxNode::eShadingWire);
    EXPECT_EQ(node->GetMultiTakeMode(), YRyxNode::eMultiTakeOff);
    EXPECT_TRUE(node->GetMultiLayer());
}

TEST_F(NodeState, CharacterLinksAndChildNamesAreRecords)
{
    YRyxNode* node = MakeNode();
    YRyxScene* scene = manager.CreateYRyxScene();
    // Creating a character returns its index in the scene, from which the object is then fetched.
    YRyxCharacter* character = scene->GetCharacter(scene->CreateCharacter("Hero"));
    EXPECT_EQ(node->AddCharacterLink(character, 0, 5, 0), 0);
    EXPECT_EQ(node->AddCharacterLink(character, 3, 2, 1), 1);
    // Equal links are not merged. The same four values added twice make two records, and the index
    // of the new one is returned each time.
    EXPECT_EQ(node->AddCharacterLink(character, 0, 5, 0), 2);
    EXPECT_EQ(node->AddCharacterLink(nullptr, 0, 5, 0), -1);
    EXPECT_EQ(node->FindCharacterLink(character, 3, 2, 1), 1);
    // A link matches if all four values agree, so a different last value is enough for -1.
    EXPECT_EQ(node->FindCharacterLink(character, 3, 2, 0), -1);
    EXPECT_EQ(node->FindCharacterLink(nullptr, 0, 5, 0), -1);
    // Of the two equal records the first goes, index 0, and the other two move down by one. That
    // is why (3, 2, 1) is read at index 0 below.
    EXPECT_EQ(node->RemoveCharacterLink(character, 0, 5, 0), 0);
    EXPECT_EQ(node->RemoveCharacterLink(character, 1, 5, 0), -1);
    ASSERT_EQ(node->GetCharacterLinkCount(), 2);
    YRyxCharacter* out = nullptr;
    int kind = -1, id = -1, sub = -1;
    EXPECT_TRUE(node->GetCharacterLink(0, &out, &kind, &id, &sub));
    EXPECT_EQ(out, character);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(sub, 1);
    EXPECT_FALSE(node->GetCharacterLink(2, &out, &kind, &id, &sub));
    EXPECT_FALSE(node->GetCharacterLink(-1, &out, &kind, &id, &sub));
    // All the output pointers are required. One null among them makes the call fail, even for a
    // valid index.
    EXPECT_FALSE(node->GetCharacterLink(0, &out, nullptr, &id, &sub));

    // Child names are stored exactly as given, with prefix and spaces, and the index of the new
    // entry is returned.
    EXPECT_EQ(node->AddChildName(" Model::Arm "), 0);
    // A null name still makes an entry, which reads back as an empty string. An index past the end
    // gives null instead.
    EXPECT_EQ(node->AddChildName(nullptr), 1);
    EXPECT_EQ(node->GetChildNameCount(), 2);
    EXPECT_STREQ(node->GetChildName(0), " Model::Arm ");
    EXPECT_STREQ(node->GetChildName(1), "");
    EXPECT_EQ(node->GetChildName(2), nullptr);
}

// Many records, repeats among them, leaving in a shuffled order: every answer is the one a list
// searched from the front would give.
TEST_F(NodeState, ManyCharacterLinksLeaveInAnyOrder)
{
    YRyxNode* node = MakeNode();
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxCharacter* characters[2] = {scene->GetCharacter(scene->CreateCharacter("A")),
                                    scene->GetCharacter(scene->CreateCharacter("B"))};
    struct Link
    {
        YRyxCharacter* character;
        int kind, id;
        // The defaulted comparison checks the members in turn, and std::find below uses it to
        // locate the first equal record in the model.
        bool operator==(const Link&) const = default;
    };
    std::vector<Link> model;
    // The fixed seed makes a failing run repeatable.
    std::mt19937 random(11);
    for (int i = 0; i < 300; ++i)
    {
        // There are 2 x 4 x 60 = 480 possible links for 300 draws, so repeats are to be expected.
        // Inside braces the three draws are made from left to right.
        const Link link{characters[random() % 2], int(random() % 4), int(random() % 60)};
        ASSERT_EQ(node->AddCharacterLink(link.character, link.kind, link.id, 0), int(model.size()));
        model.push_back(link);
    }
    std::vector<Link> leaving = model;
    std::shuffle(leaving.begin(), leaving.end(), random);
    for (const Link& link : leaving)
    {
        // The plain vector is the reference: the first equal record is the one to be found and
        // removed, and erasing it there moves the later indices in the same way.
        const int expected = int(std::find(model.begin(), model.end(), link) - model.begin());
        ASSERT_EQ(node->FindCharacterLink(link.character, link.kind, link.id, 0), expected);
        ASSERT_EQ(node->RemoveCharacterLink(link.character, link.kind, link.id, 0), expected);
        model.erase(model.begin() + expected);
        // The full comparison of the lists is made only when the remaining size is a multiple of
        // 37, at 296, 259 and so on down to 0. This keeps the test quick while each removal is
        // still checked by its index.
        if (model.size() % 37 != 0) continue;
        ASSERT_EQ(node->GetCharacterLinkCount(), int(model.size()));
        for (int i = 0; i < int(model.size()); ++i)
        {
            YRyxCharacter* character = nullptr;
            int kind = -1, id = -1, sub = -1;
            ASSERT_TRUE(node->GetCharacterLink(i, &character, &kind, &id, &sub));
            EXPECT_EQ((Link{character, kind, id}), model[std::size_t(i)]) << i;
        }
    }
    EXPECT_EQ(node->GetCharacterLinkCount(), 0);
    EXPECT_EQ(node->RemoveCharacterLink(characters[0], 0, 0, 0), -1);
}

TEST_F(NodeState, SelectionAndAnimationIntervalsCoverTheSubtree)
{
    YRyxNode* root = MakeNode("Root");
    YRyxNode* child = MakeNode("Child");
    YRyxNode* grandChild = MakeNode("GrandChild");
    root->AddChild(child);
    child->AddChild(grandChild);

    grandChild->SetSelected(true);
    // Without the argument the question is about the node alone. With true a selected node
    // anywhere below is enough, here the grandchild.
    EXPECT_FALSE(root->GetSelected());
    EXPECT_TRUE(root->GetSelected(true));
    root->SetSelected(false, true);
    EXPECT_FALSE(root->GetSelected(true));
    // Selecting with true reaches downwards only, so the grandchild is selected and the root is
    // not.
    child->SetSelected(true, true);
    EXPECT_TRUE(grandChild->GetSelected());
    EXPECT_FALSE(root->GetSelected());

    YTime start = Seconds(2.0);
    YTime stop = Seconds(3.0);
    // Without any keys the result is false and both times keep the values they had before the
    // call.
    EXPECT_FALSE(root->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(2.0));
    EXPECT_EQ(stop, Seconds(3.0));
    CurveAt(grandChild->GetDefaultTakeNode(), "Transform/T/X")->KeyAdd(Seconds(1.0));
    CurveAt(child->GetDefaultTakeNode(), "Visibility")->KeyAdd(Seconds(2.5));
    // The times passed in are widened, not replaced. From 2 to 3 seconds, the key at 1 moves the
    // start to 1, while the key at 2.5 lies inside and leaves the stop at 3.
    EXPECT_TRUE(root->GetAnimationInterval(start, stop));
    EXPECT_EQ(start, Seconds(1.0));
    EXPECT_EQ(stop, Seconds(3.0));
}

TEST_F(NodeState, ResetRestoresTheDefaultsAndLimitsMirrorRotationActive)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    // The values are moved off their defaults across different groups: pivots, scaling, limits,
    // rotation and stiffness. The checks after the reset would otherwise hold without it doing
    // anything.
    properties->SetRotationPivot(YgeTVector{1, 2, 3, 1});
    properties->SetGeometricScaling(YgeTVector{2, 2, 2, 1});
    properties->SetScalingMaxZ(true);
    properties->SetRotationOrder(eSphericXYZ);
    properties->SetAxisLen(4.0);
    properties->SetQuaternionInterpolate(true);
    properties->SetRotationStiffnessY(0.5);
    properties->SetShow(false);
    properties->GetPivot(YRyxNode::eDestinationSet).mPivotState = YRyxNode::ePivotActive;
    properties->GetPivot(YRyxNode::eSourceSet).mPreRotation = YRyxVector4(1, 1, 1, 1);

    DataListener listener;
    // The listener is added after the values have been changed, so its record holds just what the
    // reset announces.
    properties->RegisterNotify(&listener);
    EXPECT_TRUE(node->Reset());
    properties->RemoveNotify(&listener);
    // Only these four are written with their notifications.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"20 QuaternionInterpolate", "21 QuaternionInterpolate",
                                                        "20 RotationStiffnessX", "21 RotationStiffnessX",
                                                        "20 RotationStiffnessY", "21 RotationStiffnessY",
                                                        "20 RotationStiffnessZ", "21 RotationStiffnessZ"}));
    EXPECT_EQ(properties->GetRotationPivot().X, 0.0);
    // Geometric scaling goes back to 1 and not to 0, unlike the rotation pivot.
    EXPECT_EQ(properties->GetGeometricScaling().Y, 1.0);
    EXPECT_FALSE(properties->GetScalingMaxZ());
    EXPECT_EQ(properties->GetRotationOrder(), eEulerXYZ);
    EXPECT_EQ(properties->GetAxisLen(), 0.0);
    EXPECT_FALSE(properties->GetQuaternionInterpolate());
    EXPECT_EQ(properties->GetRotationStiffnessY(), 0.0);
    // The flag was false before the reset and is still false after it, so code that resets a node
    // must not count on "Show" being turned on.
    EXPECT_FALSE(properties->GetShow());
    EXPECT_EQ(properties->GetPivot(YRyxNode::eDestinationSet).mPivotState, YRyxNode::ePivotReference);
    EXPECT_EQ(properties->GetPivot(YRyxNode::eSourceSet).mPreRotation[0], 0.0);

    // The limits write their rotation flag through to "RotationActive".
    YRyxNodeLimits* limits = node->GetLimits();
    EXPECT_EQ(limits->GetLimitedNode(), node);
    EXPECT_FALSE(limits->GetRotationLimitActive());
    // Rotation is the flag that the node shares. Setting it here makes the node report its
    // rotation as active.
    limits->SetRotationLimitActive(true);
    EXPECT_TRUE(node->GetRotationActive());
    limits->SetTranslationLimitActive(true);
    EXPECT_TRUE(limits->GetTranslationLimitActive());
    EXPECT_FALSE(limits->GetScalingLimitActive());
    YRyxLimits& rotation = limits->mRotationLimits;
    EXPECT_FALSE(rotation.GetLimitSomethingActive());
    // One flag on one side, here the maximum of Z, is enough for the limits to count as active.
    rotation.SetLimitMaxActive(false, false, true);
    EXPECT_TRUE(rotation.GetLimitSomethingActive());
    bool x, y, z;
    rotation.GetLimitMaxActive(x, y, z);
    EXPECT_TRUE(!x && !y && z);
    rotation.SetLimitMin(YRyxVector4(-1, -2, -3, -4));
    // The fourth component of a limit is stored too and not normalised.
    EXPECT_EQ(rotation.GetLimitMin()[3], -4.0);
    // Limits without a node have no property to write through to, so the rotation flag must be
    // held by the limits themselves.
    YRyxNodeLimits unbound(nullptr);
    unbound.SetRotationLimitActive(true);
    EXPECT_TRUE(unbound.GetRotationLimitActive());
}

TEST_F(NodeState, ErrorTableHoldsEightMessages)
{
    const char* const expected[] = {"Take node error",
                                    "Node name clash",
                                    "Material name clash",
                                    "Texture name clash",
                                    "Video name clash",
                                    "Target node is not a child of this object",
                                    "Operation with a target of the entity would generate a cyclic graph",
                                    "Index out of range"};
    YRyxNode* node = MakeNode();
    // The ids run from 0 to 7 in the order of the table above, so a message inserted in the middle
    // would shift all the later ones.
    for (int id = 0; id < 8; ++id)
    {
        node->GetError().SetLastErrorID(id);
        EXPECT_STREQ(node->GetLastErrorString(), expected[id]);
    }
    // The take operations report through the node's record.
    EXPECT_FALSE(node->RemoveTakeNode(0));
    EXPECT_EQ(node->GetLastErrorID(), 0);
    EXPECT_STREQ(node->GetLastErrorString(), "Cannot remove default take node");
}

TEST_F(Nodes, ADestroyedNodeLeavesItsChildrenAndAttributeBehind)
{
    YRyxNode* parent = MakeNode("Parent");
    YRyxNode* node = MakeNode("Node");
    YRyxNode* child = MakeNode("Child");
    YRyxMarker* marker = manager.CreateYRyxMarker();
    parent->AddChild(node);
    node->AddChild(child);
    node->SetNodeAttribute(marker);
    parent->SetTarget(node);

    // With false the node goes alone. Its child and its marker live on and must no longer point to
    // it.
    EXPECT_TRUE(manager.DestroyYRyxNode(node, false));
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 0);
    // The node was also a target, so the list of the parent must lose it as well.
    EXPECT_EQ(parent->GetTarget(), nullptr);
    EXPECT_EQ(marker->GetNode(), nullptr);

    // An attribute destroyed while attached leaves its node without attribute.
    child->SetNodeAttribute(marker);
    EXPECT_TRUE(manager.DestroyYRyxNodeAttribute(marker));
    EXPECT_EQ(child->GetNodeAttribute(), nullptr);
    EXPECT_STREQ(child->GetTypeName(), "Null");
}

TEST_F(Nodes, ListenersMayDestroyTheNodeTheyHear)
{
    // During the visibility writes.
    YRyxNode* node = MakeNode();
    DataListener listener;
    node->GetProperties()->RegisterNotify(&listener);
    // The node goes at the first notification, while SetVisibility still has its second write
    // ahead of it. The setter has to notice this and stop.
    listener.onNotify = [&] { manager.DestroyYRyxNode(node, true); };
    node->SetVisibility(false);
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);

    // While a marker changes type: the removal of a channel of the old type destroys the node
    // and, with it, the marker.
    YRyxNode* other = MakeNode();
    YRyxMarker* marker = manager.CreateYRyxMarker();
    marker->SetType(YRyxMarker::eOpticalMarker);
    // With a second take the removal of the old channels is not finished when the first take's
    // channel destroys the node.
    other->CreateTakeNode("Walk");
    EXPECT_EQ(other->SetNodeAttribute(marker), nullptr);
    // The callback is a plain function pointer, so the lambda captures nothing and receives the
    // manager through the data argument.
    other->GetDefaultTakeNode()->GetYFCurveNode()->Find(YDataTypeOcclusion::DataType)->CallbackRegister(
        [](YFCurveNode*, YFCurveNodeEvent*, void* data)
        {
            auto* sdk = static_cast<YRyxSdkManager*>(data);
            // The first half of the test left no nodes, so index 0 is the node under test. The
            // true also destroys its marker, whose SetType call is still running.
            sdk->DestroyYRyxNode(sdk->GetYRyxNode(0), true);
        },
        &manager);
    marker->SetType(YRyxMarker::eIKEffector);
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

// Hears the connection notifications of the plug it is registered on and runs a hook after each.
class ReleaseHearer : public YPlug
{
public:
    // The action is recorded before the hook runs, so it is kept whatever the hook destroys. The
    // tests use this to see that something was heard at all.
    int PlugNotify(YPlugCallstack*, yPlugAction action, YPlug*, int, YPlug*, yConnectionType, YPlug*) override
    {
        heard.push_back(int(action));
        if (onNotify) onNotify();
        return 1;
    }

    std::vector<int> heard;
    std::function<void()> onNotify;
};

// A listener registered after the nodes were made hears a parent go, and may destroy and make
// nodes meanwhile: what went reads as gone at once, what was made works.
TEST_F(Nodes, ListenersHearANodeGoAndMayDestroyAndMakeNodesMeanwhile)
{
    YRyxNode* parent = MakeNode("Parent");
    YRyxNode* child = MakeNode("Child");
    YRyxNode* bystander = MakeNode("Bystander");
    ASSERT_TRUE(parent->AddChild(child));
    // A handle can still be asked after its plug has gone, whereas a raw pointer could not be used
    // any more. The handles are the way to look at destroyed objects in this test.
    const HdlYPlug parentProperties(parent->GetProperties());
    const HdlYPlug bystanderProperties(bystander->GetProperties());
    // This handle watches a property inside the bystander, so the test covers the node's single
    // properties as well as the object that holds them.
    const HdlYPlug bystanderShow(&bystander->GetProperties()->Show);
    ReleaseHearer hearer;
    child->GetProperties()->RegisterNotify(&hearer);
    YRyxNode* madeMeanwhile = nullptr;
    hearer.onNotify = [&]
    {
        // The hook does its work once. Later notifications return here, so the bystander is not
        // destroyed a second time.
        if (madeMeanwhile) return;
        EXPECT_TRUE(manager.DestroyYRyxNode(bystander, false));
        // The handle must already read as gone while the parent's destruction is still in
        // progress, not just after the outer call returns.
        EXPECT_FALSE(bystanderProperties.IsValid());
        EXPECT_FALSE(bystanderShow.IsValid());
        madeMeanwhile = MakeNode("Meanwhile");
    };
    EXPECT_TRUE(manager.DestroyYRyxNode(parent, false));
    // The child outlives the hearer, which is a local variable, so the registration has to end
    // before the test does.
    child->GetProperties()->RemoveNotify(&hearer);
    EXPECT_FALSE(hearer.heard.empty());
    EXPECT_FALSE(parentProperties.IsValid());
    ASSERT_NE(madeMeanwhile, nullptr);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(madeMeanwhile->AddChild(child));
    EXPECT_EQ(child->GetParent(), madeMeanwhile);
    // A node made in the middle of a destruction must be complete, so its properties are counted
    // against those of a node made in the normal way.
    EXPECT_EQ(madeMeanwhile->GetProperties()->GetPropertyCount(), child->GetProperties()->GetPropertyCount());
    // Three nodes were made at first and one in the hook, and the parent and the bystander went,
    // so the child and the new node remain.
    EXPECT_EQ(manager.GetYRyxNodeCount(), 2);
}

// Hears the state notifications of the object it is registered on, its properties' own included,
// as "action:property" ("action:-" for the object's own).
class ReleaseStateHearer : public YPlug
{
public:
    // The property's name is copied into the record at once, because the property may be gone by
    // the time the list is compared. The class is checked before the cast, and anything that is
    // not a property is written as "-".
    int PlugStateNotify(YPlugCallstack*, yPlugAction action, YPlug* plug, void*, void*, int) override
    {
        const auto* property = plug && plug->Is(YProperty::ClassId) ? static_cast<YProperty*>(plug) : nullptr;
        heard.push_back(std::to_string(action) + ":" + (property ? property->GetPropertyName() : "-"));
        if (onNotify) onNotify();
        return 1;
    }

    std::vector<std::string> heard;
    std::function<void()> onNotify;
};

// A node's property object heard while the node goes, by each road (destroyed alone, with its
// parent, with its manager): the same notifications in the same order each time, its own
// destruction and that of each property made for it (its four animatable ones and a user one)
// among them. A listener that destroys a bystander node and its camera meanwhile is safe.
TEST_F(Nodes, ANodeGoesWithTheSameNotificationsByEveryRoad)
{
    enum Road
    {
        eAlone,
        eWithParent,
        eWithManager,
    };
    // Each road gets a manager and nodes of its own, set up in the same way, so the recorded lists
    // can be compared entry by entry.
    auto heardAlong = [](Road road)
    {
        auto sdk = std::make_unique<YRyxSdkManager>();
        YRyxNode* parent = sdk->CreateYRyxNode("Parent");
        YRyxNode* node = sdk->CreateYRyxNode("Node");
        YRyxNode* bystander = sdk->CreateYRyxNode("Bystander");
        EXPECT_EQ(bystander->SetNodeAttribute(sdk->CreateYRyxCamera()), nullptr);
        EXPECT_EQ(node->SetNodeAttribute(sdk->CreateYRyxCamera()), nullptr);
        EXPECT_TRUE(parent->AddChild(node));
        YRyxUserProperty* gain = sdk->CreateYRyxUserProperty("Gain", "Real", "");
        // The animatable flag gives this property a channel in the take as well, so its release
        // takes in more than that of a plain value.
        gain->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        node->AddProperty(gain);
        ReleaseStateHearer hearer;
        node->GetProperties()->RegisterNotify(&hearer);
        const HdlYPlug bystanderProperties(bystander->GetProperties());
        // The hook also runs while the manager is being destroyed. By then reset has already
        // emptied the smart pointer, so the hook needs this separate pointer to reach the manager.
        YRyxSdkManager* raw = sdk.get();
        hearer.onNotify = [&]
        {
            // The bystander is destroyed at the first notification. From then on its handle is
            // invalid and the hook does nothing more.
            if (!bystanderProperties.IsValid()) return;
            // The manager's destruction may have taken the camera off its list already.
            if (YRyxNodeAttribute* camera = bystander->GetNodeAttribute())
            {
                // The camera is detached before it is destroyed, and both happen before the
                // bystander itself goes.
                bystander->SetNodeAttribute(nullptr);
                raw->DestroyYRyxNodeAttribute(camera);
            }
            EXPECT_TRUE(raw->DestroyYRyxNode(bystander, false));
            EXPECT_FALSE(bystanderProperties.IsValid());
        };
        if (road == eAlone) { EXPECT_TRUE(sdk->DestroyYRyxNode(node, false)); }
        if (road == eWithParent) { EXPECT_TRUE(sdk->DestroyYRyxNode(parent, true)); }
        // Emptying the smart pointer destroys the manager with all its nodes, and that is the
        // third road.
        if (road == eWithManager) sdk.reset();
        return hearer.heard;
    };
    // The node destroyed alone gives the reference list, and the other two roads must match it in
    // content and order.
    const std::vector<std::string> alone = heardAlong(eAlone);
    EXPECT_EQ(heardAlong(eWithParent), alone);
    EXPECT_EQ(heardAlong(eWithManager), alone);
    // The entries start with the action number, so this prefix joined with a name gives the exact
    // text to look for. The name "-" stands for the property object itself.
    const std::string destroyed = std::to_string(yDestruct) + ":";
    for (const char* name : {"-", "Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility", "Gain"})
        EXPECT_NE(std::find(alone.begin(), alone.end(), destroyed + name), alone.end()) << name;
}

TEST_F(DeepHierarchy, ChainsDeeperThanTheStackAreWalkedAndDestroyed)
{
    constexpr int kDepth = 3000;
    YRyxNode* root = MakeNode("Link");
    YRyxNode* last = root;
    // The loop starts at 1 because the root is the first link, so the chain has 3000 nodes in all.
    for (int i = 1; i < kDepth; ++i)
    {
        YRyxNode* next = MakeNode("Link");
        ASSERT_TRUE(last->AddChild(next));
        last = next;
    }
    last->SetName("End");
    // The only key sits on the last node, so the interval can be found only by walking the whole
    // chain.
    CurveAt(last->GetDefaultTakeNode(), "Visibility")->KeyAdd(Seconds(4.0));

    // The work runs on a deliberately small stack. A walk that called itself once per level would
    // run out of it at this depth, so these operations have to keep their own list of pending
    // nodes or follow links.
    OnSmallStack(
        [&]
        {
            // The root does not count as its own descendant, which leaves 2999.
            EXPECT_EQ(root->GetChildCount(true), kDepth - 1);
            EXPECT_EQ(root->FindChild("End"), last);
            root->SetSelected(true, true);
            EXPECT_TRUE(last->GetSelected());
            // Since the call widens the times it is given, this pair starts as an empty interval,
            // and the first key found sets both ends.
            YTime start = YTime::kPlusInfinity;
            YTime stop = YTime::kMinusInfinity;
            EXPECT_TRUE(root->GetAnimationInterval(start, stop));
            EXPECT_EQ(stop, Seconds(4.0));
            // Destruction of the whole chain is part of the test and also happens on the small
            // stack.
            EXPECT_TRUE(manager.DestroyYRyxNode(root, true));
        });
    EXPECT_EQ(manager.GetYRyxNodeCount(), 0);
}

// A read sets every property of every node: the classes on their way answer for themselves, so
// sets that no one hears go without announcements.
TEST_F(Nodes, PropertySetsOnAPlainNodeCanGoUnannounced)
{
    YRyxNode* node = MakeNode();
    YRyxNodeProperties* properties = node->GetProperties();
    EXPECT_EQ(properties->GetDataNotifyKind(), yDataNotifyKind::Object);
    for (const char* name : {"TranslationActive", "TranslationMin", "Lcl Translation", "Visibility"})
    {
        YProperty* property = properties->FindPropertyByName(name);
        ASSERT_NE(property, nullptr) << name;
        // The names cover a flag, a limit, a transform and the visibility, so properties of
        // different kinds must all give the same answer.
        EXPECT_EQ(property->GetDataNotifyKind(), yDataNotifyKind::Plug) << name;
        // Each property names the node's property object as its owner, which is where the question
        // of who needs to hear a change is settled.
        EXPECT_EQ(property->GetOwnerPlug(), properties) << name;
    }
    // A node on its own has no owner to pass announcements on to, so nothing above it needs to be
    // told about a set.
    EXPECT_EQ(properties->RoutingOwner(), nullptr);
}

} // namespace

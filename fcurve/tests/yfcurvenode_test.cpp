// Curve node tree: construction and factories, children and searching, names, the curve slot,
// flags, layers, time warps, template, data node, locks, update ids, callbacks and destruction,
// including callbacks that edit or destroy the nodes they hear from.
#include "fcurve/tests/yfcurvenodetest.h"

#include "objectmodel/yproperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

std::vector<std::string> ChildNames(YFCurveNode* node)
{
    std::vector<std::string> names;
    for (int i = 0; i < node->GetCount(); ++i)
        names.push_back(node->Get(i)->GetName());
    return names;
}

// Counts the destruction events of the nodes it is attached to.
struct DestroyCounter
{
    int destroyed = 0;
    static void Callback(YFCurveNode*, YFCurveNodeEvent* event, void* data)
    {
        if (event->mType & YFCurveNodeEvent::eDESTROY) ++static_cast<DestroyCounter*>(data)->destroyed;
    }
    void Attach(YFCurveNode* node) { node->CallbackRegister(&Callback, this); }
};

} // namespace

TEST(YFCurveNode, NewNodeAndItsFlags)
{
    NodePtr node(YFCurveNodeCreate("Visibility", "Number", "Number"));
    EXPECT_EQ(node->GetFlags(), 0x60);
    EXPECT_EQ(node->GetVisibility(), 0);
    EXPECT_EQ(node->IsExpended(), 0x20);
    EXPECT_EQ(node->IsMultiLayer(), 0x40);
    EXPECT_EQ(node->ObjectLayerGet(), node.get());
    EXPECT_EQ(node->GetDataType(), YDataTypeNumber::DataType);
    EXPECT_STREQ(node->GetTypeName(), "Number");
    EXPECT_STREQ(node->GetTimeWarpName(), "Number");

    // The type setters take the same bit of their argument; getters give the masked bit.
    node->SetTakeType(0x10);
    EXPECT_EQ(node->GetTakeType(), 0x10);
    node->SetTakeType(1);
    EXPECT_EQ(node->GetTakeType(), 0);
    node->SetIOType(3);
    EXPECT_EQ(node->GetIOType(), 1);
    node->SetContainerType(0x08 | 0x40);
    EXPECT_EQ(node->GetContainerType(), 0x08);
    EXPECT_EQ(node->IsMultiLayer(), 0x40);
    node->SetExpended(false);
    EXPECT_EQ(node->IsExpended(), 0);
}

TEST(YFCurveNode, Factories)
{
    NodePtr warp(YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType));
    EXPECT_STREQ(warp->GetTimeWarpName(), "");
    NodePtr plain(YFCurveNodeCreate("Roll", YDataTypeRoll::DataType));
    EXPECT_STREQ(plain->GetTimeWarpName(), "Roll");
    NodePtr unknown(YFCurveNodeCreate("N", "U", "No Such Type"));
    EXPECT_EQ(unknown->GetDataType(), nullptr);
    EXPECT_STREQ(unknown->GetTypeName(), "");

    struct Case
    {
        YDataType* type;
        int layerType;
        std::vector<std::string> children;
    };
    const std::vector<std::string> matrix = {"X", "Y", "Z", " ", " ", " ", " ", " ",
                                             " ", " ", " ", " ", " ", " ", " ", " "};
    const Case cases[] = {
        {YDataTypeLclRotation::DataType, 2, {"X", "Y", "Z"}},
        {YDataTypeMatrixRotation::DataType, 2, matrix},
        {YDataTypeLclScaling::DataType, 3, {"X", "Y", "Z"}},
        {YDataTypeScaling::DataType, 3, {"X", "Y", "Z"}},
        {YDataTypeLclTranslation::DataType, 1, {"X", "Y", "Z"}},
        {YDataTypeNumber::DataType, 1, {}},
        {nullptr, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type ? c.type->GetName() : "null");
        NodePtr node(FCurveNodeCreateFromDataType(c.type, "Channel"));
        EXPECT_EQ(node->GetLayerType(), c.layerType);
        EXPECT_EQ(ChildNames(node.get()), c.children);
        EXPECT_EQ(node->FCurveGet(), nullptr);
        for (int i = 0; i < node->GetCount(); ++i)
        {
            EXPECT_EQ(node->Get(i)->GetDataType(), nullptr);
            EXPECT_EQ(node->Get(i)->ParentGet(), node.get());
        }
    }
}

// Nodes made from a template share one name record, freed by the last one.
TEST(YFCurveNode, TemplatesShareTheNameRecord)
{
    NodePtr model(MakeChannel("T", YDataTypeLclTranslation::DataType));
    model->SetRotationOrder(3);
    NodePtr made(YFCurveNodeCreate(model.get()));
    EXPECT_EQ(made->GetNameInfo(), model->GetNameInfo());
    EXPECT_EQ(made->TemplateGet(), model.get());
    EXPECT_EQ(made->GetRotationOrder(), 3);
    EXPECT_EQ(made->GetCount(), 0);
    made->SetTimeWarpName("Shared");
    EXPECT_STREQ(model->GetTimeWarpName(), "Shared");

    // TemplateSet follows the children pairwise.
    NodePtr other(MakeChannel("Other", YDataTypeLclTranslation::DataType));
    other->TemplateSet(model.get());
    EXPECT_STREQ(other->GetName(), "T");
    EXPECT_EQ(other->Get(1)->TemplateGet(), model->Get(1));
    EXPECT_EQ(other->Get(1)->GetNameInfo(), model->Get(1)->GetNameInfo());
    other->TemplateSet(nullptr); // needs a template: nothing happens
    EXPECT_EQ(other->TemplateGet(), model.get());

    // A released record leaves an empty name, never a dangling one.
    model.reset();
    EXPECT_STREQ(made->GetName(), "T");
    made->SetNameInfo(nullptr);
    EXPECT_STREQ(made->GetName(), "");
    EXPECT_EQ(made->GetDataType(), nullptr);
    made->SetTimeWarpName("ignored");
    EXPECT_STREQ(made->GetTimeWarpName(), "");
}

TEST(YFCurveNode, PropertyGivesTheName)
{
    YProperty property;
    property.SetPropertyInfo("Lcl Translation", ePropertyDouble);
    NodePtr node(YFCurveNodeCreate("T", "T", "Lcl Translation"));
    node->SetProperty(&property);
    EXPECT_STREQ(node->GetName(), "Lcl Translation");
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    parent->Add(node.release());
    EXPECT_EQ(parent->Find("lcl translation"), 0);
}

TEST(YFCurveNode, Children)
{
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    for (const char* name : {"A", "B", "C"})
        EXPECT_GE(parent->Add(new YFCurveNode(name, name, YDataTypeNumber::DataType)), 0);
    EXPECT_EQ(parent->Add(nullptr), -1);
    auto* b = new YFCurveNode("b", "b", nullptr);
    EXPECT_EQ(parent->SortedAdd(b), 1);
    EXPECT_EQ(ChildNames(parent.get()), (std::vector<std::string>{"A", "b", "B", "C"}));
    EXPECT_EQ(b->ParentGet(), nullptr); // a sorted insertion leaves the parent alone
    b->ParentSet(parent.get());

    EXPECT_EQ(parent->Find("c"), 3);
    EXPECT_EQ(parent->Find("D"), -1);
    EXPECT_EQ(parent->Find(b), 1);
    EXPECT_EQ(parent->Find(YDataTypeNumber::DataType), parent->Get(0));
    EXPECT_EQ(parent->Get(-1), nullptr);
    EXPECT_EQ(parent->Get(4), nullptr);
    EXPECT_TRUE(parent->IsChild(b, false));

    auto* grandChild = new YFCurveNode("G", "G", nullptr);
    b->Add(grandChild);
    EXPECT_FALSE(parent->IsChild(grandChild, false));
    EXPECT_TRUE(parent->IsChild(grandChild, true));

    // Remove keeps the node; Delete destroys it; out-of-range indices change nothing.
    YFCurveNode* a = parent->Get(0);
    parent->Remove(0);
    EXPECT_EQ(a->ParentGet(), nullptr);
    a->Destroy();
    parent->Remove(7);
    parent->Delete(7);
    parent->Delete(0); // b with its child
    EXPECT_EQ(ChildNames(parent.get()), (std::vector<std::string>{"B", "C"}));

    // A node that is not a child is destroyed all the same, and leaves its own parent.
    NodePtr other(new YFCurveNode("O", "O", nullptr));
    YFCurveNode* stranger = new YFCurveNode("S", "S", nullptr);
    other->Add(stranger);
    parent->Delete(stranger);
    EXPECT_EQ(other->GetCount(), 0);

    // A container refers to its children without owning them.
    NodePtr container(new YFCurveNode("Container", "", nullptr));
    container->SetContainerType(0x08);
    container->Add(parent->Get(0));
    EXPECT_EQ(parent->Get(0)->ParentGet(), parent.get());
    container->Clear();
    EXPECT_EQ(parent->GetCount(), 2);
}

// The first three children live in the node, more on the heap: appends, sorted insertions,
// removals, deletions and children destroyed on their own, across that boundary both ways, keep the
// order, the lookups and the parents of a plain list.
TEST(YFCurveNode, ChildrenAcrossTheInlineRoom)
{
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    std::vector<std::string> model;
    std::mt19937 random(7);
    int made = 0;
    for (int step = 0; step < 400; ++step)
    {
        const int count = int(model.size());
        const int pick = count ? int(random() % unsigned(count)) : 0;
        // Growth is likelier below four children, shrinking above: the count keeps crossing 3.
        const unsigned op = random() % 5;
        const bool grow = count == 0 || (count < 4 ? op < 3 : op < 2);
        if (grow)
        {
            const std::string name = "N" + std::to_string(made++ * 7919 % 10007); // unique, in no order
            auto* child = new YFCurveNode(name.c_str(), name.c_str(), nullptr);
            if (op % 2 == 0)
            {
                parent->Add(child);
                model.push_back(name);
            }
            else
            {
                const int at = parent->SortedAdd(child);
                child->ParentSet(parent.get());
                const auto place = std::find_if(model.begin(), model.end(), [&](const std::string& m)
                                                { return YCompareNoCase(m.c_str(), name.c_str()) >= 0; });
                EXPECT_EQ(at, int(place - model.begin()));
                model.insert(place, name);
            }
        }
        else if (op == 2 || op == 4)
        {
            YFCurveNode* child = parent->Get(pick);
            if (op == 2)
            {
                parent->Remove(pick);
                EXPECT_EQ(child->ParentGet(), nullptr);
                child->Destroy();
            }
            else
            {
                child->Destroy(); // leaves its parent's list as it goes
            }
            model.erase(model.begin() + pick);
        }
        else
        {
            parent->Delete(pick);
            model.erase(model.begin() + pick);
        }
        ASSERT_EQ(ChildNames(parent.get()), model) << "step " << step;
        if (!model.empty())
        {
            const int probe = int(random() % model.size());
            EXPECT_EQ(parent->Find(model[probe].c_str()), probe);
            EXPECT_EQ(parent->Get(probe)->ParentGet(), parent.get());
            EXPECT_EQ(parent->Find(parent->Get(probe)), probe);
        }
    }
}

// A node held while its parent goes keeps its children and curve (on the heap or inline) until
// the hold ends.
TEST(YFCurveNode, AHeldChildOutlivesItsParent)
{
    for (int children : {0, 3, 4})
    {
        SCOPED_TRACE(children);
        auto* parent = new YFCurveNode("P", "P", nullptr);
        auto* held = new YFCurveNode("H", "H", nullptr);
        parent->Add(held);
        for (int i = 0; i < children; ++i)
            held->CreateChild(("C" + std::to_string(i)).c_str(), true);
        held->FCurveSet(YFCurveCreate(), true);
        held->FCurveGet()->KeyAppendFast(YTime(0), 2.0f);
        {
            YFCurveNode::Hold hold(held);
            parent->Destroy();
            EXPECT_EQ(held->GetCount(), children);
            for (int i = 0; i < children; ++i)
                EXPECT_EQ(std::string(held->Get(i)->GetName()), "C" + std::to_string(i));
            ASSERT_NE(held->FCurveGet(), nullptr);
            EXPECT_EQ(held->FCurveGet()->KeyGetValue(0), 2.0f);
        }
    }
}

TEST(YFCurveNode, FindRecursive)
{
    NodePtr root(new YFCurveNode("Root", "", nullptr));
    YFCurveNode* transform = MakeTransform();
    root->Add(new YFCurveNode("Visibility", "", nullptr));
    root->Add(transform);
    YFCurveNode* translation = transform->Get(0);
    translation->GetNameInfo()->mName = "Lcl Translation";

    struct Case
    {
        const char* path;
        YFCurveNode* expected;
    };
    const Case cases[] = {
        {"T/X", translation->Get(0)},       // "T" by the data type, "X" below it
        {"t/x", nullptr},                   // the one-letter aliases are exact
        {"Transform/R/Z", transform->Get(1)->Get(2)},
        {"X", translation->Get(0)},         // several levels down before the next sibling
        {"S/Y/Nothing", nullptr},
        {"Visibility", root->Get(0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        char path[32];
        std::strcpy(path, c.path);
        EXPECT_EQ(root->FindRecursive(path), c.expected);
        EXPECT_STREQ(path, c.path); // the caller's text comes back unchanged
    }
    EXPECT_EQ(root->FindRecursive(YDataTypeLclScaling::DataType), transform->Get(2));
    EXPECT_EQ(root->FindRecursive(static_cast<const char*>(nullptr)), nullptr);

    YFCurve* t[3] = {};
    YFCurve* r[3] = {};
    YFCurve* s[3] = {};
    EXPECT_TRUE(root->GetTransformCurves(t, r, s));
    EXPECT_EQ(s[2], transform->Get(2)->Get(2)->FCurveGet());
    transform->Get(1)->Get(1)->FCurveSet(nullptr, true);
    YFCurve* r2[3] = {};
    EXPECT_FALSE(root->GetTransformCurves(t, r2, s));
    EXPECT_EQ(r2[0], transform->Get(1)->Get(0)->FCurveGet()); // filled before the missing one
}

// Small nodes are walked, a wide one below them is searched through its index, a container is
// walked into its references: the first match depth-first wins, by name (case ignored) or alias.
TEST(YFCurveNode, FindRecursiveAcrossSmallWideAndContainerNodes)
{
    NodePtr root(new YFCurveNode("Root", "", nullptr));
    NodePtr other(new YFCurveNode("Other", "", nullptr));
    root->Add(new YFCurveNode("Leaf", "", nullptr));
    auto* wide = new YFCurveNode("Wide", "", nullptr);
    root->Add(wide);
    for (int i = 0; i < 9; ++i)
        wide->Add(new YFCurveNode(("w" + std::to_string(i)).c_str(), "", nullptr));
    auto* deep = new YFCurveNode("Deep", "", nullptr);
    wide->Get(7)->Add(deep);
    auto* turn = new YFCurveNode("Turn", "", YDataTypeLclRotation::DataType);
    wide->Get(8)->Add(turn);
    auto* small = new YFCurveNode("Small", "", nullptr);
    root->Add(small);
    small->Add(new YFCurveNode("deep", "", nullptr));
    auto* aim = new YFCurveNode("Aim", "", YDataTypeLclTranslation::DataType);
    small->Add(aim);
    auto* container = new YFCurveNode("Container", "", nullptr);
    container->SetContainerType(YFCurveNode::eFLAG_CONTAINER);
    root->Add(container);
    auto* referred = new YFCurveNode("Referred", "", nullptr);
    other->Add(referred);
    auto* ref = new YFCurveNode("Ref", "", nullptr);
    referred->Add(ref);
    container->Add(referred);

    struct Case
    {
        const char* name;
        YFCurveNode* expected;
    };
    const Case cases[] = {
        {"DEEP", deep},       // below the wide node, before the small node's "deep"
        {"R", turn},          // the alias, below the wide node
        {"T", aim},           // the alias, below a small node
        {"w8", wide->Get(8)},
        {"ref", ref},         // through the container
        {"Small", small},
        {"Nothing", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(root->FindRecursive(c.name), c.expected);
    }
    container->Clear(); // lets go of its references
}

// Searches pass over children by their first letter: a node named by its property, an empty
// name and names differing only by case are still found, first in child order, in a parent that
// is walked and in one wide enough to be indexed.
TEST(YFCurveNode, NameSearchesKeepEveryCandidateWhateverItsInitial)
{
    YProperty property;
    property.SetPropertyInfo("Bound", ePropertyDouble);
    for (const int fillers : {0, 40})
    {
        SCOPED_TRACE(fillers);
        NodePtr root(new YFCurveNode("Root", "", nullptr));
        for (int i = 0; i < fillers; ++i)
            root->Add(new YFCurveNode(("f" + std::to_string(i)).c_str(), "", nullptr));
        auto* bound = new YFCurveNode("alpha", "", nullptr); // named "Bound" through its property
        bound->SetProperty(&property);
        root->Add(bound);
        auto* upper = new YFCurveNode("BOUND", "", nullptr);
        root->Add(upper);
        auto* empty = new YFCurveNode("", "", nullptr);
        root->Add(empty);
        auto* holder = new YFCurveNode("Holder", "", nullptr);
        root->Add(holder);
        auto* deep = new YFCurveNode("_deep", "", nullptr);
        holder->Add(deep);

        struct Case
        {
            const char* name;
            YFCurveNode* expected;
        };
        const Case cases[] = {
            {"bound", bound}, {"BOUND", bound}, {"alpha", nullptr}, {"", empty},
            {nullptr, empty}, {"_DEEP", deep},  {"holder", holder}, {"bounds", nullptr},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name ? c.name : "(null)");
            EXPECT_EQ(root->FindRecursive(c.name), c.name ? c.expected : nullptr); // no path, no node
            EXPECT_EQ(root->Get(root->Find(c.name)), c.expected == deep ? nullptr : c.expected);
        }
        // Unbound, the record's own name counts again.
        bound->SetProperty(nullptr);
        EXPECT_EQ(root->Get(root->Find("Bound")), upper);
        EXPECT_EQ(root->FindRecursive("ALPHA"), bound);
    }
}

TEST(YFCurveNode, FindOrCreateAndCreateFCurve)
{
    NodePtr node(new YFCurveNode("Light", "", nullptr));
    NodeRecorder rec;
    YFCurveNode* intensity = node->FindOrCreate("Intensity", false);
    EXPECT_EQ(intensity->FCurveGet(), nullptr);
    rec.Attach(intensity);
    EXPECT_EQ(node->FindOrCreate("intensity", true), intensity);
    EXPECT_NE(intensity->FCurveGet(), nullptr);
    EXPECT_EQ(rec.events, (std::vector<NodeRecorder::Event>{{4, 1}}));
    EXPECT_STREQ(intensity->GetTimeWarpName(), "Intensity");

    NodePtr transform(MakeTransform());
    EXPECT_TRUE(transform->FCurveCreated());
    transform->Get(0)->Get(1)->FCurveSet(nullptr, true);
    EXPECT_FALSE(transform->FCurveCreated());
    transform->CreateFCurve();
    EXPECT_TRUE(transform->FCurveCreated());
    EXPECT_EQ(transform->Get(0)->FCurveGet(), nullptr); // nodes with children get none
    node.reset();
    rec.events.clear();
}

TEST(YFCurveNode, CurveSlot)
{
    NodeRecorder rec;
    NodePtr node(new YFCurveNode("N", "N", nullptr));
    rec.Attach(node.get());
    EXPECT_EQ(node->GetColor()[0], 0.0f);
    EXPECT_FALSE(node->SetPreExtrapolation(2, false));
    EXPECT_FALSE(node->IsEditable());

    YFCurve* first = YFCurveCreate();
    EXPECT_EQ(node->FCurveSet(first, false), nullptr);
    EXPECT_EQ(node->FCurveSet(first, false), nullptr); // the same curve: nothing, no event
    YFCurve* second = YFCurveCreate();
    EXPECT_EQ(node->FCurveSet(second, false), first);
    EXPECT_EQ(node->FCurveReplace(first), nullptr); // second destroyed
    EXPECT_EQ(rec.events.size(), 3u);

    const float red[3] = {1.0f, 0.0f, 0.0f};
    node->SetColor(red);
    EXPECT_EQ(node->GetColor()[1], 0.0f);
    node->SetVisibility(true);
    EXPECT_TRUE(node->IsEditable());

    node->UserLockAdd();
    EXPECT_FALSE(node->SetPostExtrapolation(2, true));
    EXPECT_TRUE(node->SetPostExtrapolation(2, false));
    node->UserLockRemove();
    EXPECT_TRUE(node->SetPreExtrapolationCount(3, true));
    EXPECT_TRUE(node->SetPostExtrapolationCount(4, true));
    EXPECT_TRUE(node->SetPreExtrapolation(3, true));
    EXPECT_EQ(first->GetPostExtrapolation(), 2u);
    EXPECT_EQ(first->GetPreExtrapolationCount(), 3u);
    node.reset();
}

TEST(YFCurveNode, Visibility)
{
    struct Case
    {
        bool recurseChildren;
        bool recurseLayers;
        int childIndex;
        int node, child0, child1, layer, layerChild0; // visibility bits afterwards
    };
    const Case cases[] = {
        {false, false, -1, 2, 0, 0, 0, 0},
        {true, false, -1, 2, 2, 2, 0, 0},
        {true, true, -1, 2, 2, 2, 2, 2},
        {false, false, 1, 0, 0, 2, 0, 0},
        {false, true, 0, 0, 2, 0, 0, 2},
        {true, true, 5, 0, 0, 0, 0, 0}, // no such child: no node changes, the event still goes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.recurseChildren << c.recurseLayers << c.childIndex);
        NodeRecorder rec;
        NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
        YFCurveNode* layer = node->LayerCreate(1, true);
        rec.Attach(node.get());
        node->SetVisibility(true, c.recurseChildren, c.recurseLayers, c.childIndex);
        EXPECT_EQ(node->GetVisibility(), c.node);
        EXPECT_EQ(node->Get(0)->GetVisibility(), c.child0);
        EXPECT_EQ(node->Get(1)->GetVisibility(), c.child1);
        EXPECT_EQ(layer->GetVisibility(), c.layer);
        EXPECT_EQ(layer->Get(0)->GetVisibility(), c.layerChild0);
        // One visibility event on the node; a visited layer sends its own to itself.
        EXPECT_EQ(rec.events, (std::vector<NodeRecorder::Event>{{1, 1}}));
        node.reset();
    }
}

TEST(YFCurveNode, SetMultiLayerReachesTheChildrenNotTheLayers)
{
    NodePtr node(MakeChannel("R", YDataTypeLclRotation::DataType));
    YFCurveNode* layer = node->LayerCreate(2, true);
    node->SetMultiLayer(false);
    EXPECT_EQ(node->Get(2)->IsMultiLayer(), 0);
    EXPECT_EQ(layer->IsMultiLayer(), 0x40);
    EXPECT_EQ(node->LayerCreate(3, true), nullptr);
    EXPECT_EQ(node->GetCorrectLayerID(7), 0);
    EXPECT_EQ(node->GetLayerNode(2), node.get());
}

TEST(YFCurveNode, QuaternionLayerTypeAddsAndRemovesW)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    NodePtr base(new YFCurveNode("Base", "", nullptr));
    r->SetLayerType(4, base.get());
    ASSERT_EQ(r->GetCount(), 4);
    YFCurveNode* w = r->Get(3);
    EXPECT_STREQ(w->GetName(), "W");
    EXPECT_EQ(w->GetDataType(), YDataTypeNumber::DataType);
    EXPECT_NE(w->FCurveGet(), nullptr);
    EXPECT_EQ(w->ObjectLayerGet(), base.get());
    r->SetLayerType(2, nullptr);
    EXPECT_EQ(r->GetCount(), 3);
    r->SetLayerType(3, nullptr);
    EXPECT_EQ(r->GetCount(), 3);
}

TEST(YFCurveNode, LayerChain)
{
    NodeRecorder rec;
    NodePtr node(MakeChannel("S", YDataTypeLclScaling::DataType));
    const float green[3] = {0.0f, 1.0f, 0.0f};
    node->Get(1)->SetColor(green);
    rec.Attach(node.get());
    node->CreateLayerAt(3);
    EXPECT_EQ(rec.events.size(), 2u); // the link and the creation
    node->CreateLayerAt(7);
    node->CreateLayerAt(0);
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 3, 7}));
    rec.events.clear();
    node->CreateLayerAt(5);
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 3, 5, 7}));
    EXPECT_EQ(rec.events, (std::vector<NodeRecorder::Event>{{16, 1}, {16, 1}}));
    rec.events.clear();
    node->CreateLayerAt(3);
    EXPECT_TRUE(rec.events.empty());

    // A new layer: the same shape, empty curves with the neutral values and the node's colours.
    YFCurveNode* five = node->LayerGet(5);
    EXPECT_EQ(five->ObjectLayerGet(), node.get());
    EXPECT_EQ(five->Get(1)->ObjectLayerGet(), node->Get(1));
    EXPECT_EQ(five->Get(1)->GetLayerId(), 5);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(five->Get(i)->FCurveGet()->GetValue(), 1.0f); // scaling: 1, not the index
        EXPECT_EQ(five->Get(i)->FCurveGet()->KeyGetCount(), 0);
    }
    EXPECT_EQ(five->Get(1)->GetColor()[1], 1.0f);

    EXPECT_EQ(node->LayerGet(4), nullptr);
    EXPECT_EQ(node->LayerGet(7), node->LayerGet(5)->LayerGet());
    EXPECT_EQ(node->GetPreviousLayer(0), nullptr);
    EXPECT_EQ(node->GetPreviousLayer(5), node->LayerGet(3));
    EXPECT_EQ(node->GetPreviousLayer(6), five);
    EXPECT_EQ(node->GetCorrectLayer(4, false), nullptr);
    EXPECT_EQ(node->GetCorrectLayer(4, true)->GetLayerId(), 4);

    YFCurveNode* removed = node->RemoveLayer(5, false);
    EXPECT_EQ(removed, five);
    EXPECT_EQ(five->LayerGet(), nullptr);
    five->Destroy();
    EXPECT_EQ(node->RemoveLayer(5, true), nullptr);
    EXPECT_EQ(node->RemoveLayer(7, true), nullptr);
    EXPECT_EQ(LayerIds(node.get()), (std::vector<int>{0, 3, 4}));

    // Rotation order goes to every following layer.
    node->SetRotationOrder(5);
    EXPECT_EQ(node->LayerGet(4)->GetRotationOrder(), 5);
    node.reset();
}

TEST(YFCurveNode, QuaternionLayerNeutralValues)
{
    NodePtr r(MakeChannel("R", YDataTypeLclRotation::DataType));
    r->SetLayerType(4);
    YFCurveNode* layer = r->LayerCreate(1, true);
    std::vector<float> values;
    for (int i = 0; i < 4; ++i)
        values.push_back(layer->Get(i)->FCurveGet()->GetValue());
    EXPECT_EQ(values, (std::vector<float>{0, 0, 0, 1}));
    double zero[4];
    EXPECT_EQ(r->GetZeroValues(zero), 4);
    NodePtr leaf(YFCurveNodeCreate("V", YDataTypeVisibility::DataType, 3));
    EXPECT_EQ(leaf->GetZeroValues(zero), 0);
    leaf->CreateFCurve();
    EXPECT_EQ(leaf->GetZeroValues(zero), 1);
    EXPECT_EQ(zero[0], 1.0);
}

TEST(YFCurveNode, TimeWarpsAreSharedAndFreedByTheLastUser)
{
    DestroyCounter counter;
    NodeRecorder rec;
    YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
    counter.Attach(warp);
    NodePtr a(new YFCurveNode("A", "", nullptr));
    NodePtr b(new YFCurveNode("B", "", nullptr));
    rec.Attach(a.get());
    a->TimeWarpSet(warp);
    a->TimeWarpSet(warp);
    EXPECT_EQ(rec.events, (std::vector<NodeRecorder::Event>{{8, 1}}));
    b->TimeWarpSet(warp);
    a->TimeWarpSet(nullptr);
    EXPECT_EQ(counter.destroyed, 0);
    b.reset(); // its last user
    EXPECT_EQ(counter.destroyed, 1);
    a.reset();
}

TEST(YFCurveNode, DataNodeChainAndUserLock)
{
    NodePtr a(MakeChannel("A", YDataTypeLclTranslation::DataType));
    NodePtr b(MakeChannel("B", YDataTypeLclTranslation::DataType));
    NodePtr c(MakeChannel("C", YDataTypeLclTranslation::DataType));
    EXPECT_EQ(a->DataNodeGet(), a.get());
    a->DataNodeSet(a.get(), true);
    EXPECT_EQ(a->DataNodeGet(), a.get());
    a->DataNodeSet(b.get(), true);
    b->DataNodeSet(c.get(), false);
    EXPECT_EQ(a->DataNodeGet(), c.get());
    EXPECT_EQ(a->Get(2)->DataNodeGet(), b->Get(2));
    c->DataNodeSet(a.get(), false); // a loop ends the walk instead of hanging
    EXPECT_NE(a->DataNodeGet(), nullptr);

    YFCurveNode* layer = a->LayerCreate(1, true);
    a->UserLockAdd();
    a->UserLockAdd();
    a->UserLockRemove();
    EXPECT_TRUE(a->IsUserLocked());
    EXPECT_TRUE(a->Get(1)->IsUserLocked());
    EXPECT_TRUE(layer->Get(1)->IsUserLocked());
    a->UserLockRemove();
    EXPECT_FALSE(layer->IsUserLocked());
}

TEST(YFCurveNode, UpdateIds)
{
    NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
    YFCurveNode* layer = node->LayerCreate(1, true);
    const int values = node->GetValuesUpdateId();
    const int all = node->GetUpdateId();
    node->Get(0)->FCurveGet()->SetValue(2.0f);
    layer->Get(0)->FCurveGet()->SetValue(2.0f);
    layer->Get(0)->FCurveGet()->KeySelectAll(); // no keys: no selection change
    EXPECT_EQ(node->GetUpdateId(), all + 2);          // layers not included
    EXPECT_EQ(node->GetValuesUpdateId(), values + 4); // layers included

    NodeRecorder rec;
    EXPECT_EQ(node->GetNodeUpdateId(), 0);
    node->CallbackAddEvent(1);
    EXPECT_EQ(node->GetNodeUpdateId(), 0); // counted only while a callback list exists
    rec.Attach(node.get());
    node->CallbackAddEvent(1);
    EXPECT_EQ(node->GetNodeUpdateId(), 1);
    node.reset();
}

TEST(YFCurveNode, CloneTemplate)
{
    NodePtr node(MakeChannel("R", YDataTypeLclRotation::DataType));
    KeyAt(node.get(), 1, {10, 20, 30});
    node->SetUseQuaternion(true);
    node->SetRotationOrder(4);
    node->SetVisibility(true);
    node->UserLockAdd();

    NodePtr full(node->Clone(false));
    EXPECT_STREQ(full->GetName(), "R");
    EXPECT_NE(full->GetNameInfo(), node->GetNameInfo());
    EXPECT_EQ(full->GetLayerType(), 2);
    EXPECT_TRUE(full->GetUseQuaternion());
    EXPECT_EQ(full->GetRotationOrder(), 4);
    EXPECT_EQ(full->GetVisibility(), 2);
    EXPECT_TRUE(full->IsUserLocked());
    EXPECT_EQ(full->Get(2)->FCurveGet()->KeyGetValue(0), 30.0f);
    EXPECT_EQ(full->ObjectLayerGet(), full.get());

    NodePtr shared(node->Clone(true));
    EXPECT_EQ(shared->GetNameInfo(), node->GetNameInfo());
    EXPECT_EQ(shared->Get(0)->TemplateGet(), node->Get(0));

    NodePtr empty(node->CloneTemplate(false, false, true, 3));
    EXPECT_EQ(empty->GetLayerId(), 3);
    EXPECT_EQ(empty->Get(0)->GetLayerId(), 3);
    EXPECT_EQ(empty->ObjectLayerGet(), node.get());
    EXPECT_EQ(empty->Get(0)->FCurveGet()->KeyGetCount(), 0);
    NodePtr bare(node->CloneTemplate(false, false, false, -1));
    EXPECT_EQ(bare->Get(0)->FCurveGet(), nullptr);
}

TEST(YFCurveNode, CandidateClearKeepsTheValues)
{
    NodePtr node(MakeChannel("T", YDataTypeLclTranslation::DataType));
    YFCurveNode* layer = node->LayerCreate(1, true);
    KeyAt(node.get(), 0, {1, 2, 3});
    double out[3];
    node->CandidateEvaluate(out, Seconds(0));
    layer->Get(0)->FCurveGet()->CandidateSet(Seconds(0), 5.0);
    EXPECT_TRUE(node->IsCandidate());
    node->CandidateClear(0, true);
    EXPECT_FALSE(node->IsCandidate());
    EXPECT_FALSE(layer->Get(0)->FCurveGet()->IsCandidate());
    EXPECT_FALSE(node->Get(0)->FCurveGet()->IsCandidate());
}

// ---------------------------------------------------------------------------------------------
// Callbacks

TEST(YFCurveNode, EventsMergeWhileDisabled)
{
    NodeRecorder first, second;
    NodePtr node(new YFCurveNode("N", "", nullptr));
    EXPECT_TRUE(node->CallbackIsEnable());
    EXPECT_EQ(node->CallbackEnable(false), 0); // no list yet: nothing
    EXPECT_TRUE(node->CallbackIsEnable());
    first.Attach(node.get());
    second.Attach(node.get());
    node->CallbackEnable(false);
    for (int i = 0; i < 3; ++i)
        node->FCurveReplace(YFCurveCreate());
    EXPECT_TRUE(first.events.empty());
    node->CallbackEnable(true);
    EXPECT_EQ(first.events, (std::vector<NodeRecorder::Event>{{4, 3}}));
    EXPECT_EQ(second.events, first.events);

    node->CallbackEnable(false);
    node->CallbackAddEvent(8);
    node->CallbackClear();
    node->CallbackEnable(true);
    EXPECT_EQ(first.events.size(), 1u);

    // Data events go at once, enabled or not, and leave the merged record alone.
    node->CallbackEnable(false);
    node->CallbackAddEvent(1);
    std::vector<IData*> seen;
    node->CallbackRegister(
        [](YFCurveNode*, YFCurveNodeEvent* event, void* data)
        {
            if (event->mType == YFCurveNodeEvent::eDATA_UPDATED)
                static_cast<std::vector<IData*>*>(data)->push_back(event->mData);
        },
        &seen);
    IData* payload = reinterpret_cast<IData*>(&seen);
    const int id = node->GetNodeUpdateId();
    node->DataUpdated(payload);
    EXPECT_EQ(seen, std::vector<IData*>{payload});
    EXPECT_EQ(first.events.back(), (NodeRecorder::Event{32, 1}));
    EXPECT_EQ(node->GetNodeUpdateId(), id);
    node->CallbackEnable(true);
    EXPECT_EQ(first.events.back(), (NodeRecorder::Event{1, 1}));

    // The destruction is heard with callbacks disabled too, merged with what was pending.
    node->CallbackEnable(false);
    node->CallbackAddEvent(8);
    node.reset();
    EXPECT_EQ(first.events.back(), (NodeRecorder::Event{8 | 2, 2}));
}

namespace
{

struct Ordered
{
    std::string log;
    static void A(YFCurveNode*, YFCurveNodeEvent*, void* d) { static_cast<Ordered*>(d)->log += "a"; }
    static void B(YFCurveNode*, YFCurveNodeEvent*, void* d) { static_cast<Ordered*>(d)->log += "b"; }
    static void C(YFCurveNode*, YFCurveNodeEvent*, void* d) { static_cast<Ordered*>(d)->log += "c"; }
    // Moves "a" to the end of the list.
    static void Reregister(YFCurveNode* node, YFCurveNodeEvent*, void* d)
    {
        static_cast<Ordered*>(d)->log += "r";
        node->CallbackUnregister(&A, d);
        node->CallbackRegister(&A, d);
    }
};

} // namespace

TEST(YFCurveNode, DeliveryOrderAndUnregistering)
{
    Ordered o;
    NodePtr node(new YFCurveNode("N", "", nullptr));
    node->CallbackRegister(&Ordered::A, &o);
    node->CallbackRegister(&Ordered::B, &o);
    node->CallbackRegister(&Ordered::C, &o);
    node->CallbackRegister(nullptr, &o);
    node->CallbackAddEvent(1);
    EXPECT_EQ(o.log, "cba"); // last registered first
    o.log.clear();
    node->CallbackEnable(false);
    node->CallbackAddEvent(1);
    node->CallbackEnable(true);
    EXPECT_EQ(o.log, "abc"); // the held-back event: first registered first
    o.log.clear();
    node->DataUpdated(nullptr);
    EXPECT_EQ(o.log, "cba");

    // A callback registered during a delivery waits for the next event.
    o.log.clear();
    node->CallbackRegister(&Ordered::Reregister, &o);
    node->CallbackAddEvent(1);
    EXPECT_EQ(o.log, "rcb"); // "a" moved behind the delivery: not called twice, nor this time
    o.log.clear();
    node->CallbackAddEvent(1);
    EXPECT_EQ(o.log, "arcb");

    node->CallbackUnregister(&Ordered::Reregister, &o);
    node->CallbackUnregister(&Ordered::B, &o);
    node->CallbackUnregister(&Ordered::B, &o); // no match: the list stays while it holds pairs
    node->CallbackEnable(false);
    EXPECT_FALSE(node->CallbackIsEnable());
    node->CallbackUnregister(&Ordered::A, &o);
    node->CallbackUnregister(&Ordered::C, &o);
    node->CallbackUnregister(&Ordered::C, &o); // no match on an empty list: the list goes
    EXPECT_TRUE(node->CallbackIsEnable());
}

namespace
{

// On its first call, runs an action on the node that sent the event; logs every call.
struct Actor
{
    std::vector<std::string> log;
    void (*action)(YFCurveNode*, Actor*) = nullptr;
    bool acted = false;
    static void Act(YFCurveNode* node, YFCurveNodeEvent* event, void* data)
    {
        auto* a = static_cast<Actor*>(data);
        a->log.push_back("act:" + std::to_string(event->mType));
        if (a->acted) return;
        a->acted = true;
        a->action(node, a);
    }
    static void Watch(YFCurveNode*, YFCurveNodeEvent* event, void* data)
    {
        static_cast<Actor*>(data)->log.push_back("watch:" + std::to_string(event->mType) + "/" +
                                                 std::to_string(event->mCount));
    }
};

} // namespace

// A callback may edit or destroy the node that calls it: the event in progress reaches the other
// callbacks whole, what the callback caused follows, and a destruction waits for the delivery.
TEST(YFCurveNode, CallbacksThatEditOrDestroyTheirSender)
{
    struct Case
    {
        const char* name;
        void (*action)(YFCurveNode*, Actor*);
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"edit", [](YFCurveNode* n, Actor*) { n->FCurveReplace(YFCurveCreate()); },
         {"watch:1/1", "act:1", "watch:4/1", "act:4", "watch:2/1", "act:2"}},
        {"destroy", [](YFCurveNode* n, Actor*) { n->Destroy(); }, {"watch:1/1", "act:1", "watch:2/1", "act:2"}},
        {"unregister all",
         [](YFCurveNode* n, Actor* a)
         {
             n->CallbackUnregister(&Actor::Act, a);
             n->CallbackUnregister(&Actor::Watch, a);
             n->CallbackUnregister(&Actor::Watch, a); // an empty list goes once the delivery ends
         },
         {"watch:1/1", "act:1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Actor actor;
        actor.action = c.action;
        YFCurveNode* node = new YFCurveNode("N", "", nullptr);
        node->CallbackRegister(&Actor::Act, &actor);
        node->CallbackRegister(&Actor::Watch, &actor);
        node->SetVisibility(true);
        if (std::string(c.name) != "destroy") node->Destroy();
        EXPECT_EQ(actor.log, c.expected);
    }
}

namespace
{

// Destroys the tree's root whenever the node it listens to reports anything.
struct RootDestroyer
{
    YFCurveNode* root;
    int calls = 0;
    static void Callback(YFCurveNode*, YFCurveNodeEvent*, void* data)
    {
        auto* self = static_cast<RootDestroyer*>(data);
        ++self->calls;
        self->root->Destroy();
    }
};

} // namespace

// A listener on a child destroys the root while the root walks its children, or while the child
// is being deleted: the root goes once it is done, the child's listener hears the child's end.
TEST(YFCurveNode, ListenersThatDestroyTheRootDuringAWalk)
{
    for (const bool walk : {true, false})
    {
        SCOPED_TRACE(walk ? "walk" : "delete");
        RootDestroyer destroyer{MakeTransform()};
        YFCurveNode* rotation = destroyer.root->Get(1);
        rotation->Get(0)->CallbackRegister(&RootDestroyer::Callback, &destroyer);
        if (walk)
            destroyer.root->SetVisibility(true, true);
        else
            rotation->Delete(0);
        EXPECT_EQ(destroyer.calls, walk ? 2 : 1);
    }
}

TEST(YFCurveNode, DestructionTakesDownTheTreeAndItsLayers)
{
    DestroyCounter counter;
    YFCurveNode* node = MakeChannel("T", YDataTypeLclTranslation::DataType);
    YFCurveNode* layer = node->LayerCreate(1, true);
    counter.Attach(layer);
    counter.Attach(layer->Get(0));
    counter.Attach(node->Get(2));
    NodePtr parent(new YFCurveNode("P", "", nullptr));
    parent->Add(node);
    node->Destroy();
    EXPECT_EQ(parent->GetCount(), 0);
    EXPECT_EQ(counter.destroyed, 3);
}

namespace
{

// The first node of that name below the node, depth-first, as the plain walk finds it.
YFCurveNode* WalkFindNode(YFCurveNode* node, const char* name)
{
    YDataType* alias = std::strcmp(name, "T") == 0   ? YDataTypeLclTranslation::DataType
                       : std::strcmp(name, "R") == 0 ? YDataTypeLclRotation::DataType
                                                     : nullptr;
    for (int i = 0; i < node->GetCount(); ++i)
    {
        YFCurveNode* child = node->Get(i);
        if (YString(child->GetName()).CompareNoCase(name) == 0 || (alias && child->GetDataType() == alias))
            return child;
        if (YFCurveNode* below = WalkFindNode(child, name)) return below;
    }
    return nullptr;
}

} // namespace

// Wide trees searched by name (below the root, and among its children) while children are added, inserted in order, removed, destroyed,
// renamed, bound to a property and referred to by a container: the search finds what the plain
// depth-first walk finds, names differing only by case and the local transform aliases included.
TEST(YFCurveNode, FindRecursiveInWideTreesMatchesTheWalk)
{
    const char* names[] = {"a", "A", "b", "Value", "VALUE", "x", "X", "T", "R", "t", "Lcl Rotation", "Bound"};
    YProperty property;
    property.SetPropertyInfo("Bound", ePropertyDouble);
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto draw = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        // The container of the searched tree refers to nodes of the other tree, never destroyed.
        NodePtr root(new YFCurveNode("Root", "", nullptr));
        NodePtr other(new YFCurveNode("Other", "", nullptr));
        auto* container = new YFCurveNode("Container", "", nullptr);
        container->SetContainerType(YFCurveNode::eFLAG_CONTAINER);
        root->Add(container);
        std::vector<YFCurveNode*> nodes{root.get()};
        std::vector<YFCurveNode*> others{other.get()};
        const auto alive = [&]
        {
            std::vector<YFCurveNode*> kept;
            for (YFCurveNode* node : nodes)
                if (node == root.get() || root->IsChild(node, true)) kept.push_back(node);
            nodes = kept;
        };
        for (int step = 0; step < 300; ++step)
        {
            const int op = draw(10);
            YFCurveNode* node = nodes[std::size_t(draw(int(nodes.size())))];
            if (op < 5)
            {
                // Mostly under the root, so that its index is built and kept.
                YFCurveNode* parent = op < 3 ? root.get() : node;
                if (parent->GetContainerType()) continue;
                auto* child = new YFCurveNode(names[draw(int(std::size(names)))], "",
                                              op == 0 ? YDataTypeLclRotation::DataType : nullptr);
                if (op == 4)
                {
                    parent->SortedAdd(child); // the parent is left to the caller
                    if (draw(2))
                    {
                        child->ParentSet(parent);
                    }
                    else
                    {
                        parent->Remove(parent->Find(child));
                        parent->Add(child);
                    }
                }
                else
                {
                    parent->Add(child);
                }
                nodes.push_back(child);
            }
            else if (op == 5 && node->GetCount() > 0)
            {
                const int index = draw(node->GetCount());
                if (node->Get(index) == container) continue;
                node->Delete(index);
                alive();
            }
            else if (op == 6 && node != root.get() && node != container)
            {
                node->Destroy();
                alive();
            }
            else if (op == 7 && node != root.get())
            {
                // Shares another node's name record; now and then the record takes the property's name.
                node->SetNameInfo(nodes[std::size_t(draw(int(nodes.size())))]->GetNameInfo());
                if (draw(4) == 0) node->SetProperty(draw(2) ? &property : nullptr);
            }
            else if (op == 8)
            {
                YFCurveNode* target = others[std::size_t(draw(int(others.size())))];
                auto* child = new YFCurveNode(names[draw(int(std::size(names)))], "", nullptr);
                target->Add(child);
                others.push_back(child);
            }
            else if (op == 9)
            {
                container->Add(others[std::size_t(draw(int(others.size())))]);
            }
            if (step % 4 == 0)
                for (const char* name : names)
                {
                    ASSERT_EQ(root->FindRecursive(name), WalkFindNode(root.get(), name)) << name << " at " << step;
                    int first = 0;
                    while (first < root->GetCount() && YString(root->Get(first)->GetName()).CompareNoCase(name))
                        ++first;
                    ASSERT_EQ(root->Find(name), first < root->GetCount() ? first : -1) << name << " at " << step;
                }
        }
        container->Clear(); // lets go of its references
    }
}

// Curve node storage in RYX files: takes written and read back through the file object in both
// encodings and both write forms, the three matching rules, skipping and creating, time warps by
// nick number, the layer-type corrections, layers, damaged and hostile channel trees, and listeners
// that destroy what is being read.
#include "fcurve/tests/yfcurvenodetest.h"
#include "fcurve/tests/yfcurvestoretest.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yset.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace fcurvetest;

namespace
{

RyxField Channel(const std::string& name, std::vector<RyxField> block)
{
    return RyxField("Channel", {Text('S', name)}, true, std::move(block));
}

RyxField Number(const char* name, int value)
{
    return RyxField(name, {Int('I', value)});
}

RyxField DefaultValue(double value)
{
    return RyxField("Default", {Real('D', value)});
}

// Reads every "Channel" of the current list into the parent; the nodes returned, in order.
std::vector<YFCurveNode*> ReadChannels(YRyx& file, YFCurveNode* parent, bool defaultsOnly, bool createMissing,
                                       bool colours = false)
{
    std::vector<YFCurveNode*> read;
    while (YFCurveNode* node = YFCurveNodeCreate(&file, parent, defaultsOnly, createMissing, colours))
        read.push_back(node);
    return read;
}

// A transform keyed at two times, its curves coloured.
NodePtr KeyedTransform()
{
    NodePtr transform(MakeTransform());
    KeyAt(transform.get(), 0, {1, 2, 3, 10, 20, 30, 1, 1, 1});
    KeyAt(transform.get(), 1.5, {-1, 0.5, 4, 15, -20, 90, 2, 1, 0.5});
    const float color[3] = {0.5f, 0.25f, 1.0f};
    transform->Get(1)->Get(2)->SetColor(color);
    return transform;
}

// The same channels under other names: "T", "R" and "S" find them by their data types only.
NodePtr RenamedTransform()
{
    auto* transform = new YFCurveNode("Transform", "Transform", nullptr);
    transform->Add(MakeChannel("Lcl Translation", YDataTypeLclTranslation::DataType));
    transform->Add(MakeChannel("Lcl Rotation", YDataTypeLclRotation::DataType));
    transform->Add(MakeChannel("Lcl Scaling", YDataTypeLclScaling::DataType));
    return NodePtr(transform);
}

void ExpectSameCurves(YFCurveNode* expected, YFCurveNode* actual, const std::string& where)
{
    ASSERT_EQ(expected->GetCount(), actual->GetCount()) << where;
    ASSERT_EQ(bool(expected->FCurveGet()), bool(actual->FCurveGet())) << where;
    if (expected->FCurveGet())
    {
        ExpectSameKeys(*expected->FCurveGet(), *actual->FCurveGet(), where);
        EXPECT_EQ(expected->FCurveGet()->GetValue(), actual->FCurveGet()->GetValue()) << where;
    }
    for (int i = 0; i < expected->GetCount(); ++i)
        ExpectSameCurves(expected->Get(i), actual->Get(i), where + "/" + expected->Get(i)->GetName());
}

// The bound on nested channel and layer blocks.
struct NodeLimits : YFCurveNode
{
    static constexpr int kNesting = kMaxRyxNesting;
};

int Depth(YFCurveNode* node)
{
    int depth = 0;
    for (; node->GetCount() > 0; node = node->Get(0))
        ++depth;
    return depth;
}

class NodeStoreTest : public RyxFileTest, public ::testing::WithParamInterface<Encoding>
{
protected:
    bool Binary() const { return GetParam().binary; }

    // The "Take" block's channels read into the root's children.
    std::vector<YFCurveNode*> ReadInto(YFCurveNode* root, bool defaultsOnly = false, bool createMissing = true)
    {
        std::vector<YFCurveNode*> read;
        ReadTake([&](YRyx& file) { read = ReadChannels(file, root, defaultsOnly, createMissing); });
        return read;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Encodings, NodeStoreTest, ::testing::Values(Encoding{true}, Encoding{false}), EncodingName);

// ---------------------------------------------------------------------------------------------
// Round trips

TEST_P(NodeStoreTest, ATakeComesBackIntoChannelsOfOtherNamesThroughTheirDataTypes)
{
    NodePtr stored = KeyedTransform();
    for (bool beforeVersion6 : {false, true})
    {
        WriteTake(Binary(), [&](YRyx& file)
                  { EXPECT_EQ(stored->RyxStore(&file, false, true, true, "Channel", true, beforeVersion6), 0); });
        NodePtr root(new YFCurveNode("Root", "Root", nullptr));
        YFCurveNode* target = RenamedTransform().release();
        root->Add(target);
        const std::vector<YFCurveNode*> read = ReadInto(root.get());
        ASSERT_EQ(read, std::vector<YFCurveNode*>{target});
        ASSERT_EQ(root->GetCount(), 1);
        ExpectSameCurves(stored.get(), target, beforeVersion6 ? "version 5 form" : "version 6 form");
        EXPECT_EQ(target->Get(1)->Get(2)->FCurveGet()->GetColor()[2], 1.0f);
        EXPECT_STREQ(target->Get(0)->GetName(), "Lcl Translation");
        EXPECT_EQ(target->Get(1)->GetLayerType(), YFCurveNode::eLAYER_EULER_ROTATION);
    }
}

TEST_P(NodeStoreTest, AFreeStandingChannelBecomesANewTree)
{
    NodePtr stored = KeyedTransform();
    stored->SetTimeWarpName("Moves");
    WriteTake(Binary(), [&](YRyx& file) { stored->RyxStore(&file, false, false, false, "Channel", false, false); });
    ReadTake(
        [&](YRyx& file)
        {
            NodePtr tree(YFCurveNodeCreate(&file, false, false));
            ASSERT_TRUE(tree);
            EXPECT_STREQ(tree->GetName(), "Transform");
            EXPECT_STREQ(tree->GetTimeWarpName(), "Moves");
            EXPECT_STREQ(tree->Get(2)->GetName(), "S");
            EXPECT_EQ(tree->Get(2)->GetLayerType(), YFCurveNode::eLAYER_MULTIPLICATIVE);
            EXPECT_EQ(tree->Get(0)->Get(0)->GetLayerType(), 0);
            ExpectSameCurves(stored.get(), tree.get(), "new tree");
            EXPECT_EQ(YFCurveNodeCreate(&file, false, false), nullptr);
        });
}

TEST_P(NodeStoreTest, RyxRetrieveTakesTheStoredNameAndReadsTheBlock)
{
    WriteDocument(Binary(), {Channel("Stored", {DefaultValue(4)})});
    ReadTake(
        [&](YRyx& file)
        {
            NodePtr node(new YFCurveNode("Old", "OldUser", nullptr));
            EXPECT_EQ(node->RyxRetrieve(&file, false, true, false), 0);
            EXPECT_STREQ(node->GetName(), "Stored");
            EXPECT_STREQ(node->GetTimeWarpName(), "Stored");
            ASSERT_TRUE(node->FCurveGet());
            EXPECT_EQ(node->FCurveGet()->GetValue(), 4.0f);
            EXPECT_EQ(node->RyxRetrieve(&file, false, true, false), 1);
            EXPECT_STREQ(node->GetName(), "Stored");
            EXPECT_EQ(YFCurveNodeLayerCreate(&file, node.get(), false), nullptr);
        });
}

// ---------------------------------------------------------------------------------------------
// Matching

TEST_P(NodeStoreTest, StoredChannelsFindTheirChildrenByTypeNameOrNameWithoutSuffix)
{
    struct Case
    {
        const char* stored;
        bool createMissing;
        const char* matched; // the child read into; "+" a new child; null when skipped
    };
    const Case cases[] = {
        {"T", false, "Lcl Translation"},   // by data type
        {"alpha", false, "Alpha"},         // by name, case ignored
        {"Beta (copy)", false, "Beta"},    // without the suffix
        {"Beta  (2)", false, "Beta"},      // and up to two blanks before it
        {"Beta   (3)", true, "+"},         // a third blank stays part of the name
        {"Delta", false, nullptr},         // unmatched: skipped
        {"Delta", true, "+"},              // unmatched: created
        {"R", true, "+"},                  // no child of that type nor name
        {"A channel name of many letters", true, "+"}, // longer than a short name's room
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The channel after the one tried shows that reading goes on.
        WriteDocument(Binary(), {Channel(c.stored, {DefaultValue(7)}), Channel("Alpha", {DefaultValue(8)})});
        NodePtr parent(new YFCurveNode("P", "P", nullptr));
        YFCurveNode* alpha = parent->FindOrCreate("Alpha", true);
        parent->FindOrCreate("Beta", true);
        YFCurveNode* translation = MakeChannel("Lcl Translation", YDataTypeLclTranslation::DataType);
        parent->Add(translation);
        const std::vector<YFCurveNode*> read = ReadInto(parent.get(), false, c.createMissing);
        ASSERT_EQ(read.size(), c.matched ? 2u : 1u);
        EXPECT_EQ(read.back(), alpha);
        EXPECT_EQ(alpha->FCurveGet()->GetValue(), 8.0f);
        if (!c.matched)
        {
            EXPECT_EQ(parent->GetCount(), 3);
            continue;
        }
        YFCurveNode* node = read.front();
        if (std::string(c.matched) == "+")
        {
            EXPECT_EQ(parent->GetCount(), 4);
            EXPECT_EQ(parent->Get(3), node);
            EXPECT_STREQ(node->GetName(), c.stored);
            EXPECT_STREQ(node->GetTimeWarpName(), c.stored);
            EXPECT_EQ(node->GetDataType(), nullptr);
        }
        else
        {
            EXPECT_EQ(parent->GetCount(), 3);
            EXPECT_STREQ(node->GetName(), c.matched);
        }
        // A leaf takes the stored curve (Alpha's is read twice); a node with children drops it.
        if (node == alpha) continue;
        if (node->GetCount() == 0)
            EXPECT_EQ(node->FCurveGet()->GetValue(), 7.0f);
        else
            EXPECT_EQ(node->FCurveGet(), nullptr);
    }
}

TEST_P(NodeStoreTest, ChannelsUnderALeafWithACurveAreSkippedAndReadingGoesOn)
{
    WriteDocument(Binary(), {Channel("Gamma", {DefaultValue(5), Channel("Nope", {DefaultValue(1)}),
                                               Channel("Nope2", {DefaultValue(2)})}),
                             Channel("Alpha", {DefaultValue(6)})});
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    YFCurveNode* gamma = parent->FindOrCreate("Gamma", true);
    YFCurveNode* alpha = parent->FindOrCreate("Alpha", true);
    EXPECT_EQ(ReadInto(parent.get()), (std::vector<YFCurveNode*>{gamma, alpha}));
    EXPECT_EQ(gamma->GetCount(), 0);
    EXPECT_EQ(gamma->FCurveGet()->GetValue(), 5.0f);
    EXPECT_EQ(alpha->FCurveGet()->GetValue(), 6.0f);
}

// Channel by channel, and the whole list at once with one index.
TEST_P(NodeStoreTest, ManyChildrenMatchThroughTheIndexEvenWhenAListenerRemovesOne)
{
    constexpr int kChildren = 40;
    std::vector<RyxField> channels;
    for (int i = kChildren - 1; i >= 0; --i)
        channels.push_back(Channel("c" + std::to_string(i), {DefaultValue(i)}));
    channels.push_back(Channel("T", {Channel("X", {DefaultValue(-1)})}));
    WriteDocument(Binary(), channels);

    for (const bool all : {false, true})
    {
        NodePtr parent(new YFCurveNode("P", "P", nullptr));
        for (int i = 0; i < kChildren; ++i)
            parent->FindOrCreate(("C" + std::to_string(i)).c_str(), true);
        YFCurveNode* translation = MakeChannel("Position", YDataTypeLclTranslation::DataType);
        parent->Add(translation);
        // When c20 is read, child C0 goes away: "c0" then finds nothing and becomes a new child.
        struct Remover
        {
            YFCurveNode* parent;
            static void Callback(YFCurve*, YFCurveEvent*, void* data)
            {
                YFCurveNode* p = static_cast<Remover*>(data)->parent;
                if (p->Find("C0") == 0) p->Delete(0);
            }
        } remover{parent.get()};
        parent->Get(20)->FCurveGet()->CallbackRegister(&Remover::Callback, &remover);

        if (all)
        {
            ReadTake([&](YRyx& file) { YFCurveNodeCreateAll(&file, parent.get(), false, true, false); });
        }
        else
        {
            const std::vector<YFCurveNode*> read = ReadInto(parent.get());
            ASSERT_EQ(read.size(), size_t(kChildren + 1));
            for (int i = kChildren - 1; i >= 1; --i)
                EXPECT_EQ(read[size_t(kChildren - 1 - i)], parent->Get(i - 1));
            EXPECT_EQ(read[size_t(kChildren - 1)], parent->Get(kChildren));
            EXPECT_EQ(read.back(), translation);
        }
        ASSERT_EQ(parent->GetCount(), kChildren + 1) << all;
        for (int i = 1; i < kChildren; ++i)
        {
            EXPECT_STREQ(parent->Get(i - 1)->GetName(), ("C" + std::to_string(i)).c_str()) << all;
            EXPECT_EQ(parent->Get(i - 1)->FCurveGet()->GetValue(), float(i)) << all;
        }
        EXPECT_EQ(parent->Get(kChildren - 1), translation) << all;
        EXPECT_EQ(translation->Get(0)->FCurveGet()->GetValue(), -1.0f) << all;
        EXPECT_STREQ(parent->Get(kChildren)->GetName(), "c0") << all;
        EXPECT_EQ(parent->Get(kChildren)->FCurveGet()->GetValue(), 0.0f) << all;
    }
}

// ---------------------------------------------------------------------------------------------
// Time warps

TEST_P(NodeStoreTest, TimeWarpsGoByNickNumberToTheNodeOrTheParentOfAnAxis)
{
    // Time warps belong to their users: two keepers hold them for the test.
    YFCurveNode* warp = YFCurveNodeCreate("Warp", YDataTypeTimeWarp::DataType);
    warp->FCurveSet(YFCurveCreate(), true);
    YFCurveNode* otherWarp = YFCurveNodeCreate("Warp2", YDataTypeTimeWarp::DataType);
    NodePtr keeper(new YFCurveNode("K", "K", nullptr));
    keeper->TimeWarpSet(warp);
    NodePtr otherKeeper(new YFCurveNode("K2", "K2", nullptr));
    otherKeeper->TimeWarpSet(otherWarp);
    YSet set;
    set.Add(7, reinterpret_cast<uintptr_t>(warp));
    set.Add(8, reinterpret_cast<uintptr_t>(otherWarp));
    struct Installed
    {
        explicit Installed(YSet* set) { YFCurve_SetTWSet(set); }
        ~Installed() { YFCurve_SetTWSet(nullptr); }
    } installed(&set);

    // Written: a node whose warp has a nick number stores it.
    NodePtr stored(MakeChannel("T", YDataTypeLclTranslation::DataType));
    stored->Get(0)->TimeWarpSet(warp);
    stored->TimeWarpSet(otherWarp);
    WriteTake(Binary(), [&](YRyx& file) { stored->RyxStore(&file, false, true, true, "Channel", false, false); });
    NodePtr root(new YFCurveNode("Root", "Root", nullptr));
    YFCurveNode* target = MakeChannel("Lcl Translation", YDataTypeLclTranslation::DataType);
    root->Add(target);
    ReadInto(root.get());
    // The X leaf's warp went to its parent, and the parent's own came after it.
    EXPECT_EQ(target->Get(0)->TimeWarpGet(), nullptr);
    EXPECT_EQ(target->TimeWarpGet(), otherWarp);

    // Read: unknown nick numbers, and warps that lead back to their node, are left out.
    otherWarp->TimeWarpSet(warp);
    WriteDocument(Binary(), {Channel("Y", {Number("TimeWarpID", 7)}), Channel("Solo", {Number("TimeWarpID", 7)}),
                             Channel("Lost", {Number("TimeWarpID", 99)})});
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    const std::vector<YFCurveNode*> read = ReadInto(parent.get());
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(parent->TimeWarpGet(), warp);
    EXPECT_EQ(read[0]->TimeWarpGet(), nullptr);
    EXPECT_EQ(read[1]->TimeWarpGet(), warp);
    EXPECT_EQ(read[2]->TimeWarpGet(), nullptr);
    WriteDocument(Binary(), {Channel("Warp", {Number("TimeWarpID", 8)})});
    ReadTake([&](YRyx& file) { EXPECT_EQ(warp->RyxRetrieve(&file, false, true, false), 0); });
    EXPECT_EQ(warp->TimeWarpGet(), nullptr); // Warp -> Warp2 -> Warp would never end
}

// ---------------------------------------------------------------------------------------------
// Layer types

TEST_P(NodeStoreTest, LayerTypesAreCorrectedByNameTypeChildrenAndSectionVersion)
{
    struct Case
    {
        const char* name;
        YDataType* type;
        int children;
        int storedType;
        int version;
        int expected;
    };
    const Case cases[] = {
        {"R", nullptr, 3, 0, 6000, YFCurveNode::eLAYER_EULER_ROTATION},
        {"R", nullptr, 4, 4, 6000, YFCurveNode::eLAYER_QUATERNION_ROTATION},
        {"Turn", YDataTypeLclRotation::DataType, 2, 2, 6000, 0},
        {"T", nullptr, 0, 0, 6000, YFCurveNode::eLAYER_ADDITIVE},
        {"Some Translation", nullptr, 0, 3, 6000, YFCurveNode::eLAYER_ADDITIVE},
        {"S", nullptr, 0, 0, 6000, YFCurveNode::eLAYER_MULTIPLICATIVE},
        {"UVScaling", nullptr, 0, 0, 6000, YFCurveNode::eLAYER_MULTIPLICATIVE},
        {"Scaling", nullptr, 0, 0, 6000, YFCurveNode::eLAYER_MULTIPLICATIVE}, // the word alone
        {"Translation", nullptr, 0, 3, 6000, YFCurveNode::eLAYER_ADDITIVE},
        {"Scalin", nullptr, 0, 2, 6000, YFCurveNode::eLAYER_EULER_ROTATION},
        {"Lcl Translation", YDataTypeLclTranslation::DataType, 0, 1, 6000, YFCurveNode::eLAYER_ADDITIVE},
        {"Lcl Translation", YDataTypeLclTranslation::DataType, 0, 1, 4000, 0},
        {"Lcl Scaling", YDataTypeLclScaling::DataType, 0, 3, 4000, 0},
        {"Other", nullptr, 0, 2, 4000, YFCurveNode::eLAYER_EULER_ROTATION},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
        std::vector<RyxField> block{Number("LayerType", c.storedType)};
        const char* axes[] = {"X", "Y", "Z", "W"};
        for (int i = 0; i < c.children; ++i)
            block.push_back(Channel(axes[i], {DefaultValue(0)}));
        WriteDocument(Binary(), {Channel(c.name, block)});
        if (c.version != 6000)
        {
            // Only old ASCII files are of version 4000: the header says so in two places.
            if (Binary()) continue;
            std::string text = ReadFile(TakePath());
            text.replace(0, text.find('\n'), "; RYX 4.0.0 project file");
            text.replace(text.find("RYXVersion: 6000"), 16, "RYXVersion: 4000");
            WriteFile(TakePath(), text);
        }
        NodePtr parent(new YFCurveNode("P", "P", nullptr));
        YFCurveNode* node = new YFCurveNode(c.name, c.name, c.type);
        parent->Add(node);
        ReadTake(
            [&](YRyx& file)
            {
                EXPECT_EQ(file.ProjectGetSectionVersion(file.ProjectGetCurrentSection()), c.version);
                ASSERT_EQ(ReadChannels(file, parent.get(), false, true), std::vector<YFCurveNode*>{node});
            });
        EXPECT_EQ(node->GetCount(), c.children);
        EXPECT_EQ(node->GetLayerType(), c.expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Layers

TEST_P(NodeStoreTest, LayersNestAndTheirChannelsStandForTheBaseChannels)
{
    NodePtr stored(MakeChannel("T", YDataTypeLclTranslation::DataType));
    KeyAt(stored.get(), 0, {1, 2, 3});
    YFCurveNode* layer1 = stored->LayerCreate(1, true);
    KeyAt(layer1, 1, {4, 5, 6});
    layer1->LayerCreate(2, true);
    WriteTake(Binary(), [&](YRyx& file) { stored->RyxStore(&file, false, true, true, "Channel", true, false); });

    NodePtr root(new YFCurveNode("Root", "Root", nullptr));
    YFCurveNode* target = MakeChannel("Position", YDataTypeLclTranslation::DataType);
    root->Add(target);
    // A chain the node had before the file is replaced (and freed).
    target->LayerCreate(3, true);
    ReadInto(root.get());
    YFCurveNode* read1 = target->LayerGet();
    ASSERT_TRUE(read1);
    EXPECT_EQ(read1->GetLayerId(), 1);
    EXPECT_EQ(read1->ObjectLayerGet(), target);
    EXPECT_EQ(read1->GetNameInfo(), target->GetNameInfo());
    ASSERT_EQ(read1->GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read1->Get(i)->ObjectLayerGet(), target->Get(i));
        EXPECT_EQ(read1->Get(i)->GetNameInfo(), target->Get(i)->GetNameInfo());
        EXPECT_EQ(read1->Get(i)->GetLayerId(), 1);
    }
    ExpectSameCurves(layer1, read1, "layer 1");
    ASSERT_TRUE(read1->LayerGet());
    EXPECT_EQ(read1->LayerGet()->GetLayerId(), 2);
    EXPECT_EQ(read1->LayerGet()->ObjectLayerGet(), target);
    EXPECT_EQ(read1->LayerGet()->LayerGet(), nullptr);
    EXPECT_EQ(target->LayerGet(3), nullptr);
}

TEST_F(RyxFileTest, DefaultsOnlyWritesNoLayerNorKeysButTheLayerFields)
{
    NodePtr stored(MakeChannel("T", YDataTypeLclTranslation::DataType));
    KeyAt(stored.get(), 0, {1, 2, 3});
    const double defaults[] = {1, 2, 3};
    stored->SetValue(defaults);
    YFCurveNode* layer = stored->LayerCreate(1, true);
    layer->Get(0)->SetTimeWarpName("Sideways");
    stored->SetLayerType(YFCurveNode::eLAYER_QUATERNION_ROTATION); // adds "W"
    WriteTake(false, [&](YRyx& file) { stored->RyxStore(&file, true, true, true, "Channel", true, true); });
    std::string text = ReadFile(TakePath());
    text = text.substr(text.find("Take:"));
    EXPECT_EQ(text, "Take:  {\n"
                    "    Channel: \"T\" {\n"
                    "        Channel: \"X\" {\n            Default: 1\n        }\n"
                    "        Channel: \"Y\" {\n            Default: 2\n        }\n"
                    "        Channel: \"Z\" {\n            Default: 3\n        }\n"
                    "        Channel: \"W\" {\n            Default: 0\n        }\n"
                    "        LayerType: 4\n"
                    "    }\n"
                    "}\n");
    // Without defaults only the layer follows, nested, written without colours and with user names.
    WriteTake(false, [&](YRyx& file) { stored->RyxStore(&file, false, false, false, "Channel", true, false); });
    text = ReadFile(TakePath());
    const size_t layerAt = text.find("LayerChannel: \"T\" {");
    ASSERT_NE(layerAt, std::string::npos);
    EXPECT_NE(text.find("UserName: \"Sideways\"", layerAt), std::string::npos);
    EXPECT_NE(text.find("LayerID: 1", layerAt), std::string::npos);
    EXPECT_EQ(text.find("Color", layerAt), std::string::npos);
    EXPECT_NE(text.find("Color"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile trees

TEST_P(NodeStoreTest, DamagedAndHostileChannelTreesReadCleanly)
{
    // A channel without a block is skipped: the fields around it are not its own.
    WriteDocument(Binary(), {DefaultValue(9), RyxField("Channel", {Text('S', "Alpha")}),
                             RyxField("Channel", {}, true, {DefaultValue(3)}), Channel("Beta", {DefaultValue(2)}),
                             RyxField("LayerChannel", {Text('S', "Beta")})});
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    YFCurveNode* alpha = parent->FindOrCreate("Alpha", true);
    YFCurveNode* beta = parent->FindOrCreate("Beta", true);
    ReadTake(
        [&](YRyx& file)
        {
            const std::vector<YFCurveNode*> read = ReadChannels(file, parent.get(), false, true);
            ASSERT_EQ(read.size(), 2u);
            EXPECT_STREQ(read[0]->GetName(), ""); // a channel without a name value
            EXPECT_EQ(read[1], beta);
            EXPECT_EQ(YFCurveNodeLayerCreate(&file, beta, false), nullptr);
        });
    EXPECT_EQ(alpha->FCurveGet()->GetValue(), 0.0f);
    EXPECT_EQ(beta->FCurveGet()->GetValue(), 2.0f);
    EXPECT_EQ(beta->LayerGet(), nullptr);

    // Nesting deeper than any real tree: the channels below the bound are skipped.
    RyxField deep = Channel("N", {DefaultValue(1)});
    for (int i = 0; i < 110; ++i)
        deep = Channel("N", {deep});
    RyxField layers = RyxField("LayerChannel", {Text('S', "L")}, true, {Number("LayerID", 110)});
    for (int i = 109; i > 0; --i)
        layers = RyxField("LayerChannel", {Text('S', "L")}, true, {Number("LayerID", i), layers});
    layers = Channel("L", {layers});
    WriteDocument(Binary(), {deep, layers});
    ReadTake(
        [&](YRyx& file)
        {
            NodePtr tree(YFCurveNodeCreate(&file, false, false));
            ASSERT_TRUE(tree);
            EXPECT_EQ(Depth(tree.get()), NodeLimits::kNesting - 1);
            NodePtr chain(YFCurveNodeCreate(&file, false, false));
            ASSERT_TRUE(chain);
            int length = 0;
            for (YFCurveNode* layer = chain->LayerGet(); layer; layer = layer->LayerGet())
                ++length;
            EXPECT_EQ(length, NodeLimits::kNesting - 1);
        });
}

TEST_F(RyxFileTest, EveryDamagedCopyOfAStoredTakeReadsCleanly)
{
    NodePtr stored = KeyedTransform();
    stored->Get(0)->LayerCreate(1, true);
    for (bool binary : {true, false})
    {
        WriteTake(binary, [&](YRyx& file) { stored->RyxStore(&file, false, true, false, "Channel", true, false); });
        const std::string text = ReadFile(TakePath());
        ryxtest::DamageSweep(ryxtest::Bytes(text.begin(), text.end()), 34, 3,
                             binary ? ryxtest::kBinaryDamage : ryxtest::kAsciiDamage,
                             [](ryxtest::Bytes& bytes, const std::string&)
                             {
                                 bytes.reserve(1);
                                 YRyx file;
                                 if (!file.ProjectOpen(bytes.data(), unsigned(bytes.size()), false, true, nullptr)) return;
                                 if (!file.FieldReadBegin("Take") || !file.FieldReadBlockBegin()) return;
                                 NodePtr root(new YFCurveNode("Root", "Root", nullptr));
                                 root->Add(RenamedTransform().release());
                                 ReadChannels(file, root.get(), false, true);
                             });
    }
}

// ---------------------------------------------------------------------------------------------
// Listeners

TEST_P(NodeStoreTest, AListenerMayDestroyTheNodeBeingReadOrItsParent)
{
    WriteDocument(Binary(), {Channel("A", {DefaultValue(1)}), Channel("B", {DefaultValue(2)})});
    struct Destroyer
    {
        YFCurveNode* victim;
        static void Callback(YFCurveNode*, YFCurveNodeEvent* event, void* data)
        {
            auto* self = static_cast<Destroyer*>(data);
            if ((event->mType & YFCurveNodeEvent::eFCURVE) && self->victim)
                std::exchange(self->victim, nullptr)->Destroy();
        }
    };
    // The node destroys itself when it gets its curve: the next channel is handed out instead.
    NodePtr parent(new YFCurveNode("P", "P", nullptr));
    YFCurveNode* a = parent->FindOrCreate("A", false);
    YFCurveNode* b = parent->FindOrCreate("B", false);
    Destroyer self{a};
    a->CallbackRegister(&Destroyer::Callback, &self);
    EXPECT_EQ(ReadInto(parent.get()), std::vector<YFCurveNode*>{b});
    EXPECT_EQ(parent->GetCount(), 1);
    EXPECT_EQ(b->FCurveGet()->GetValue(), 2.0f);

    // It destroys the parent: nothing is handed out, and reading stops there.
    auto* doomed = new YFCurveNode("P", "P", nullptr);
    YFCurveNode* child = doomed->FindOrCreate("A", false);
    Destroyer parentKiller{doomed};
    child->CallbackRegister(&Destroyer::Callback, &parentKiller);
    ReadTake([&](YRyx& file) { EXPECT_EQ(YFCurveNodeCreate(&file, doomed, false, true, false), nullptr); });
    // Read as a whole list, the same: the read stops with the parent.
    doomed = new YFCurveNode("P", "P", nullptr);
    child = doomed->FindOrCreate("A", false);
    parentKiller.victim = doomed;
    child->CallbackRegister(&Destroyer::Callback, &parentKiller);
    ReadTake([&](YRyx& file) { YFCurveNodeCreateAll(&file, doomed, false, true, false); });
    EXPECT_EQ(parentKiller.victim, nullptr);
}

// Other writers and other versions put the fields in any order, repeat them, leave them out or add
// their own: every field is still read by its name (any case), the first of a repeated one counts,
// and one inside an unknown block is not taken for the list's own.
TEST_P(NodeStoreTest, FieldsInAnyOrderRepeatedMissingOrUnknownReadByName)
{
    const auto tick = [](double seconds) { return Int('T', Seconds(seconds).Get()); };
    const auto letter = [](char c) { return Int('C', c); };
    const RyxField z = Channel(
        "Z",
        {RyxField("Post-Extrapolation", {}, true, {Number("Repetition", 2), RyxField("Type", {letter('R')})}),
         RyxField("Color", {Real('D', 0.25), Real('D', 0.5), Real('D', 0.75)}),
         RyxField("Key", {tick(0), Real('D', 1), letter('L'), tick(2), Real('D', 3), letter('L')}),
         Number("KeyCount", 2), RyxField("Future", {Text('S', "x")}), Number("KeyVer", 4004), DefaultValue(5),
         DefaultValue(6), Number("KeyCount", 1)});
    const RyxField y =
        Channel("Y", {RyxField("KEY", {tick(1), Real('D', 7), letter('L')}), Number("keycount", 1),
                      RyxField("dEfAuLt", {Real('D', 2)}), Number("KEYVER", 4004)});
    const RyxField pos = Channel(
        "Pos",
        {Number("LayerType", 3), RyxField("Future", {Int('I', 1)}, true, {Channel("W", {DefaultValue(9)})}),
         z, Channel("X", {DefaultValue(1)}), Number("LayerID", 3), Number("LayerID", 4),
         RyxField("UserName", {Text('S', "Moves")}), RyxField("UserName", {Text('S', "Other")}), y});
    for (int version : {6000, 5800})
    {
        SCOPED_TRACE(version);
        WriteDocument(Binary(), {pos}, version);
        ReadTake(
            [&](YRyx& file)
            {
                NodePtr tree(YFCurveNodeCreate(&file, nullptr, false, true, true));
                ASSERT_TRUE(tree);
                EXPECT_EQ(YFCurveNodeCreate(&file, false, true), nullptr);
                EXPECT_STREQ(tree->GetTimeWarpName(), "Moves");
                EXPECT_EQ(tree->GetLayerId(), 3);
                EXPECT_EQ(tree->GetLayerType(), YFCurveNode::eLAYER_MULTIPLICATIVE);
                ASSERT_EQ(tree->GetCount(), 3);
                EXPECT_STREQ(tree->Get(0)->GetName(), "Z");
                EXPECT_STREQ(tree->Get(1)->GetName(), "X");
                EXPECT_STREQ(tree->Get(2)->GetName(), "Y");
                EXPECT_EQ(tree->Find("W"), -1);

                YFCurve* zc = tree->Get(0)->FCurveGet();
                ASSERT_TRUE(zc);
                EXPECT_EQ(zc->GetValue(), 5.0f);
                ASSERT_EQ(zc->KeyGetCount(), 2);
                EXPECT_EQ(zc->KeyGetTime(1), Seconds(2));
                EXPECT_EQ(zc->KeyGetValue(1), 3.0f);
                EXPECT_EQ(zc->KeyGetInterpolation(0), YFCURVE_INTERPOLATION_LINEAR);
                EXPECT_EQ(zc->GetPostExtrapolation(), unsigned(YFCURVE_EXTRAPOLATION_REPETITION));
                EXPECT_EQ(zc->GetPostExtrapolationCount(), 2u);
                EXPECT_EQ(zc->GetColor()[2], 0.75f);

                YFCurve* fresh = YFCurveCreate();
                YFCurve* xc = tree->Get(1)->FCurveGet();
                ASSERT_TRUE(xc);
                EXPECT_EQ(xc->GetValue(), 1.0f);
                EXPECT_EQ(xc->KeyGetCount(), 0);
                EXPECT_EQ(xc->GetPreExtrapolation(), fresh->GetPreExtrapolation());
                EXPECT_EQ(xc->GetColor()[0], fresh->GetColor()[0]);
                fresh->Destroy();

                YFCurve* yc = tree->Get(2)->FCurveGet();
                ASSERT_TRUE(yc);
                EXPECT_EQ(yc->GetValue(), 2.0f);
                ASSERT_EQ(yc->KeyGetCount(), 1);
                EXPECT_EQ(yc->KeyGetValue(0), 7.0f);
                EXPECT_EQ(tree->Get(2)->GetLayerId(), 0);
            });
    }
}

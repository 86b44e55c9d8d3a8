// Copies of channel trees: a clone equals the tree built node by node through the public setters
// (names, flags, layers, curves with their keys, colours and update ids), and searching it by
// index, name and path answers as in the original, in deep and wide trees.
#include "fcurve/tests/yfcurvenodetest.h"
#include "objectmodel/yproperty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

// The copy as made one node at a time through the setters and Add, with a curve copied by CopyFrom.
YFCurveNode* CloneStepwise(YFCurveNode* source, bool copyCurves, bool emptyCurves, int layerId)
{
    if (layerId == -1) layerId = source->GetLayerId();
    auto* clone = new YFCurveNode(source->GetName(), source->GetTimeWarpName(), source->GetDataType(),
                                  source->GetLayerType(), layerId);
    clone->SetUseQuaternion(source->GetUseQuaternion());
    clone->SetRotationOrder(source->GetRotationOrder());
    if (source->GetVisibility()) clone->SetVisibility(true);
    if (layerId != 0) clone->ObjectLayerSet(source->ObjectLayerGet());
    if (YFCurve* curve = source->FCurveGet(); curve && (copyCurves || emptyCurves))
    {
        YFCurve* copy = YFCurveCreate();
        if (copyCurves) copy->CopyFrom(*curve, true);
        clone->FCurveReplace(copy);
    }
    for (int i = 0; i < source->GetCount(); ++i)
        clone->Add(CloneStepwise(source->Get(i), copyCurves, emptyCurves, layerId));
    return clone;
}

void ExpectSameCurve(YFCurve* a, YFCurve* b)
{
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    EXPECT_EQ(a->GetValue(), b->GetValue());
    EXPECT_EQ(0, std::memcmp(a->GetColor(), b->GetColor(), 3 * sizeof(float)));
    EXPECT_EQ(a->GetPreExtrapolation(), b->GetPreExtrapolation());
    EXPECT_EQ(a->GetPreExtrapolationCount(), b->GetPreExtrapolationCount());
    EXPECT_EQ(a->GetPostExtrapolation(), b->GetPostExtrapolation());
    EXPECT_EQ(a->GetPostExtrapolationCount(), b->GetPostExtrapolationCount());
    EXPECT_EQ(a->GetWasData(), b->GetWasData());
    EXPECT_EQ(a->GetUpdateId(), b->GetUpdateId());
    EXPECT_EQ(a->IsCandidate(), b->IsCandidate());
    EXPECT_EQ(a->CandidateGet(), b->CandidateGet());
    EXPECT_EQ(a->CandidateGetTime(), b->CandidateGetTime());
    EXPECT_EQ(a->CallbackGetCount(), b->CallbackGetCount());
    EXPECT_EQ(a->CheckCurve(), b->CheckCurve());
    ASSERT_EQ(a->KeyGetCount(), b->KeyGetCount());
    for (int k = 0; k < a->KeyGetCount(); ++k)
        EXPECT_EQ(0, std::memcmp(a->KeyGetPtr(k), b->KeyGetPtr(k), sizeof(YFCurveKey))) << "key " << k;
    // Both grow alike from here.
    a->KeyAdd(Seconds(1000), YFCurveKey());
    b->KeyAdd(Seconds(1000), YFCurveKey());
    EXPECT_EQ(a->KeyGetCount(), b->KeyGetCount());
    EXPECT_EQ(a->GetUpdateId(), b->GetUpdateId());
}

// Every node of the two trees alike but the lock counts, which LockSteps compares.
void ExpectSameTree(YFCurveNode* a, YFCurveNode* b, YFCurveNode* parentA, YFCurveNode* parentB)
{
    SCOPED_TRACE(a->GetName());
    EXPECT_STREQ(a->GetName(), b->GetName());
    EXPECT_STREQ(a->GetTimeWarpName(), b->GetTimeWarpName());
    EXPECT_EQ(a->GetDataType(), b->GetDataType());
    EXPECT_EQ(a->GetLayerType(), b->GetLayerType());
    EXPECT_EQ(a->GetLayerId(), b->GetLayerId());
    EXPECT_EQ(a->GetFlags(), b->GetFlags());
    EXPECT_EQ(a->GetUseQuaternion(), b->GetUseQuaternion());
    EXPECT_EQ(a->GetRotationOrder(), b->GetRotationOrder());
    EXPECT_EQ(a->IsCandidate(), b->IsCandidate());
    EXPECT_EQ(a->GetNodeUpdateId(), b->GetNodeUpdateId());
    EXPECT_EQ(a->CallbackIsEnable(), b->CallbackIsEnable());
    EXPECT_EQ(a->ParentGet(), parentA);
    EXPECT_EQ(b->ParentGet(), parentB);
    EXPECT_EQ(a->ObjectLayerGet() == a, b->ObjectLayerGet() == b);
    if (a->ObjectLayerGet() != a)
    {
        EXPECT_EQ(a->ObjectLayerGet(), b->ObjectLayerGet());
    }
    EXPECT_EQ(a->LayerGet(), nullptr);
    EXPECT_EQ(a->TimeWarpGet(), nullptr);
    EXPECT_EQ(a->TemplateGet(), b->TemplateGet());
    ExpectSameCurve(a->FCurveGet(), b->FCurveGet());
    ASSERT_EQ(a->GetCount(), b->GetCount());
    for (int i = 0; i < a->GetCount(); ++i)
        ExpectSameTree(a->Get(i), b->Get(i), a, b);
}

// The nodes' locks, depth-first, as the locks are taken off the whole tree one by one.
std::vector<bool> LockSteps(YFCurveNode* root)
{
    std::vector<bool> steps;
    for (int step = 0; step < 4; ++step)
    {
        std::vector<YFCurveNode*> pending{root};
        while (!pending.empty())
        {
            YFCurveNode* node = pending.back();
            pending.pop_back();
            steps.push_back(node->IsUserLocked());
            for (int i = 0; i < node->GetCount(); ++i)
                pending.push_back(node->Get(i));
        }
        root->UserLockRemove();
    }
    return steps;
}

// The path of indices from the root to the node, or {-1} when it is not below the root.
std::vector<int> PathOf(YFCurveNode* root, YFCurveNode* node)
{
    std::vector<int> path;
    if (!node) return {-2};
    for (YFCurveNode* at = node; at != root; at = at->ParentGet())
    {
        if (!at->ParentGet()) return {-1};
        path.insert(path.begin(), at->ParentGet()->Find(at));
    }
    return path;
}

void ExpectSameSearches(YFCurveNode* original, YFCurveNode* copy, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(copy->Find(name.c_str()), original->Find(name.c_str()));
        EXPECT_EQ(PathOf(copy, copy->FindRecursive(name.c_str())),
                  PathOf(original, original->FindRecursive(name.c_str())));
    }
    EXPECT_EQ(PathOf(copy, copy->FindRecursive(YDataTypeLclRotation::DataType)),
              PathOf(original, original->FindRecursive(YDataTypeLclRotation::DataType)));
}

// A tree of every kind of node: keyed, empty and keyless curves with colours and settings, a
// quaternion rotation, locked and visible nodes, a time-warp name, nested channels, a channel
// added after the others, and width children named so that searches cross them.
YFCurveNode* RichTree(int width, int depth)
{
    auto* root = new YFCurveNode("Defaults", "", nullptr);
    root->Add(MakeTransform());
    YFCurveNode* r = root->FindRecursive("R");
    r->SetUseQuaternion(true);
    r->SetRotationOrder(3);
    r->SetLayerType(YFCurveNode::eLAYER_QUATERNION_ROTATION);
    KeyAt(root->Get(0)->Get(0), 1.0, {1, 2, 3});
    KeyAt(root->Get(0)->Get(0), 2.5, {4, 5, 6});
    for (int k = 0; k < 40; ++k) // past a small page and a whole page
        root->FindRecursive("S")->Get(1)->FCurveGet()->KeyAppendFast(Seconds(k * 0.1), float(k));
    const float colour[3] = {0.25f, 0.5f, 0.75f};
    root->FindRecursive("T")->Get(2)->SetColor(colour);
    YFCurve* x = root->FindRecursive("T")->Get(0)->FCurveGet();
    x->SetPreExtrapolation(YFCURVE_EXTRAPOLATION_MIRROR);
    x->SetPostExtrapolationCount(7);
    x->SetWasData(2);
    x->SetValue(3.5f);
    x->CandidateSet(Seconds(4), 9.0);

    auto* wide = new YFCurveNode("Wide", "Wide", nullptr);
    for (int i = 0; i < width; ++i)
    {
        const std::string name = i % 5 == 0 ? "Same" : "w" + std::to_string(i);
        auto* child = new YFCurveNode(name.c_str(), name.c_str(), i % 7 == 3 ? YDataTypeLclRotation::DataType : nullptr);
        if (i % 2 == 0) child->FCurveSet(YFCurveCreate(), false); // empty curve
        if (i % 3 == 0) child->SetVisibility(true);
        wide->Add(child);
    }
    root->Add(wide);

    YFCurveNode* chain = root;
    for (int d = 0; d < depth; ++d)
    {
        const std::string name = "d" + std::to_string(d);
        auto* link = new YFCurveNode(name.c_str(), "warp", nullptr, YFCurveNode::eLAYER_ADDITIVE, 0);
        if (d % 2 == 1) link->UserLockAdd();
        chain->Add(link);
        chain = link;
    }
    chain->FindOrCreate("Leaf", true)->FCurveGet()->KeyAppendFast(Seconds(2), 8.0f);
    root->FindOrCreate("Later", true)->SetExpended(false); // flags the copy does not carry
    root->Get(0)->SetMultiLayer(false);
    return root;
}

} // namespace

// Trees below and above the sizes at which children are indexed and searches give up walking.
TEST(YFCurveNodeClone, EqualsTheStepwiseCopy)
{
    struct Case
    {
        int width;
        int depth;
    };
    const Case cases[] = {{1, 1}, {7, 3}, {8, 8}, {33, 2}, {200, 70}};
    const std::vector<std::string> names = {"T", "R", "S", "X", "z", "W", "Same", "w33", "w199", "d0",
                                            "d69", "Leaf", "Later", "Wide", "Transform", "none",
                                            "Wide/Same", "d1/Leaf", "Transform/R/Y"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.depth << " deep");
        NodePtr original(RichTree(c.width, c.depth));
        // Searched before copying, so that the original's indexes are built.
        for (const std::string& name : names)
            original->FindRecursive(name.c_str());
        NodePtr copy(original->Clone(false));
        NodePtr stepwise(CloneStepwise(original.get(), true, false, -1));
        ExpectSameSearches(original.get(), copy.get(), names);
        ExpectSameTree(copy.get(), stepwise.get(), nullptr, nullptr);

        // Changed after copying, the copy's searches follow.
        copy->Get(1)->Add(new YFCurveNode("Added", "", nullptr));
        original->Get(1)->Add(new YFCurveNode("Added", "", nullptr));
        copy->Get(1)->Delete(0);
        original->Get(1)->Delete(0);
        ExpectSameSearches(original.get(), copy.get(), {"Added", "Same", "w1", "w5"});

        // An empty-curve layer copy keeps the object layer and ids.
        for (const int layer : {0, 2})
        {
            NodePtr empty(original->CloneTemplate(false, false, true, layer));
            NodePtr emptyStepwise(CloneStepwise(original.get(), false, true, layer));
            ExpectSameTree(empty.get(), emptyStepwise.get(), nullptr, nullptr);
        }
        NodePtr bare(original->CloneTemplate(false, false, false, -1));
        NodePtr bareStepwise(CloneStepwise(original.get(), false, false, -1));
        ExpectSameTree(bare.get(), bareStepwise.get(), nullptr, nullptr);
        EXPECT_EQ(LockSteps(copy.get()), LockSteps(original.get()));
    }
}

// A clone made from templates shares the name records and refers to the original's nodes.
TEST(YFCurveNodeClone, FromTemplatesSharesTheNames)
{
    NodePtr original(RichTree(12, 2));
    NodePtr copy(original->Clone(true));
    std::vector<std::pair<YFCurveNode*, YFCurveNode*>> pending{{original.get(), copy.get()}};
    while (!pending.empty())
    {
        auto [a, b] = pending.back();
        pending.pop_back();
        EXPECT_EQ(b->TemplateGet(), a);
        EXPECT_EQ(b->GetNameInfo(), a->GetNameInfo());
        EXPECT_EQ(b->GetLayerType(), a->GetLayerType());
        YFCurve* expected = nullptr;
        if (a->FCurveGet())
        {
            expected = YFCurveCreate();
            expected->CopyFrom(*a->FCurveGet(), true);
        }
        ExpectSameCurve(expected, b->FCurveGet());
        if (expected) expected->Destroy();
        ASSERT_EQ(a->GetCount(), b->GetCount());
        for (int i = 0; i < a->GetCount(); ++i)
        {
            EXPECT_EQ(b->Get(i)->ParentGet(), b);
            pending.emplace_back(a->Get(i), b->Get(i));
        }
    }
    ExpectSameSearches(original.get(), copy.get(), {"T", "Same", "w11", "d1", "Leaf"});
}

// A copy's names, at and around the length kept inline, after a rename from a long name to a
// short one, and taken from a property; the copy's record is its own.
TEST(YFCurveNodeClone, NamesOfEveryLength)
{
    const std::string lengths[] = {"", "X", std::string(15, 'a'), std::string(16, 'b'), std::string(40, 'c')};
    YProperty property;
    property.SetPropertyInfo("Lcl Translation", ePropertyDouble);
    NodePtr root(new YFCurveNode("Defaults", "", nullptr));
    for (const std::string& name : lengths)
        for (const std::string& user : lengths)
            root->Add(new YFCurveNode(name.c_str(), user.c_str(), YDataTypeLclRotation::DataType));
    auto* renamed = new YFCurveNode(std::string(30, 'r').c_str(), std::string(14, 'w').c_str(), nullptr);
    renamed->SetTimeWarpName("short");
    root->Add(renamed);
    auto* named = new YFCurveNode("T", "T", nullptr);
    named->SetProperty(&property);
    root->Add(named);

    NodePtr copy(root->Clone(false));
    NodePtr stepwise(CloneStepwise(root.get(), true, false, -1));
    ExpectSameTree(copy.get(), stepwise.get(), nullptr, nullptr);
    EXPECT_STREQ(copy->Get(root->GetCount() - 1)->GetName(), "Lcl Translation");
    EXPECT_EQ(copy->Get(root->GetCount() - 1)->GetProperty(), nullptr);
    for (int i = 0; i < root->GetCount(); ++i)
        EXPECT_NE(copy->Get(i)->GetNameInfo(), root->Get(i)->GetNameInfo());
    copy->Get(0)->SetTimeWarpName(std::string(20, 'z').c_str());
    copy->Get(1)->SetTimeWarpName("q");
    EXPECT_STREQ(root->Get(0)->GetTimeWarpName(), "");
    EXPECT_STREQ(root->Get(1)->GetTimeWarpName(), "X");
}

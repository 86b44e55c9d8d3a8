// Names between host and file: the export's reversible suffixes and namespaces, the import's
// restored host-legal names for nodes, materials, textures and pose entries (suffixes at the end
// only), the round trip of case-only clashes, and the name-clash table.
#include "plugin/ryxsornnameclash.h"

#include "character/yryxpose.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/tests/ryxsorntest.h"

using namespace ryxsdk_600;

namespace
{
using RyxSornNameClash = PluginTest;

std::vector<RyxSornNode*> MakeClashNodes(RyxSornSdkManager& manager, const std::vector<std::string>& names)
{
    std::vector<RyxSornNode*> nodes;
    for (const std::string& name : names)
        nodes.push_back(manager.CreateRyxSornNode(name.c_str(), nullptr));
    return nodes;
}

TEST_F(RyxSornNameClash, ExportMakesNamesUniqueAndNotesNamespaces)
{
    struct Case
    {
        std::vector<std::string> names;
        std::vector<std::string> renamed;
    };
    const Case cases[] = {
        {{"Arm", "Arm", "Arm"}, {"Model::Arm", "Model::Arm_ncl1_1", "Model::Arm_ncl1_2"}},
        // bit 7: the differing character's place in the full name
        {{"Arm", "arm"}, {"Model::Arm", "Model::Arm_ncl2_ul128"}},
        {{"Arm", "ARM"}, {"Model::Arm", "Model::Arm_ncl2_lu768"}},
        {{"Arm", "arm", "arm"}, {"Model::Arm", "Model::Arm_ncl2_ul128", "Model::Arm_ncl2_ul128_ncl1_1"}},
        {{"ns:Arm", "Leg", "other:leg"}, {"Model::ns:Arm", "Model::Leg", "Model::other:leg"}},
    };
    for (const Case& c : cases)
    {
        RyxSornSdkManager manager(RyxSornSdkManager::eExport);
        const std::vector<RyxSornNode*> nodes = MakeClashNodes(manager, c.names);
        manager.ResolveNameClashing();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            EXPECT_STREQ(nodes[i]->GetName(), c.renamed[i].c_str()) << c.names[i];
    }

    RyxSornSdkManager manager(RyxSornSdkManager::eExport);
    const std::vector<RyxSornNode*> nodes = MakeClashNodes(manager, {"ns:Arm", "Arm", "Arm"});
    manager.ResolveNameClashing();
    EXPECT_STREQ(nodes[0]->mNameSpace, "ns");
    EXPECT_TRUE(nodes[0]->mCreateNameSpace);
    EXPECT_STREQ(nodes[1]->mNameSpace, "");
    EXPECT_FALSE(nodes[1]->mCreateNameSpace);
    // the initial name is the name the last pass was given
    EXPECT_STREQ(nodes[2]->GetInitialName(), "Model::Arm");
    EXPECT_STREQ(nodes[2]->GetName(), "Model::Arm_ncl1_1");
    EXPECT_EQ(manager.FindYRyxNode("Arm_ncl1_1", 0), nodes[2]) << "the manager's name lookup follows";
}

TEST_F(RyxSornNameClash, ImportRestoresHostLegalNames)
{
    struct Case
    {
        const char* read;
        const char* current;
        const char* nameSpace;
    };
    const Case cases[] = {
        {"Arm_ncl1_2", "Model::Arm", ""},
        {"Leg(3)", "Model::Leg", ""},
        {"(3)", "Model::_3_", ""},
        {"Leg(x3)", "Model::Leg_x3_", ""},
        {"ns:left arm", "Model::left_arm", "ns"},
        // nested namespaces: the levels before the last ':'
        {"a:b:c", "Model::c", "a:b"},
        {"a b:c d:e", "Model::e", "a_b:c_d"},
        {"n s:x\xc3\xa9", "Model::x__", "n_s"},
        // masks count from the full name's first character: bit 7 is the bare name's first
        {"Arm_ncl2_ul128", "Model::arm", ""},
        {"Arm_ncl2_ul1", "Model::Arm", ""},
        {"ns:Arm_ncl2_ul1024lu2048", "Model::aRm", "ns"},
    };
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    std::vector<RyxSornNode*> nodes;
    for (const Case& c : cases)
        nodes.push_back(manager.CreateRyxSornNode(c.read, nullptr));
    manager.ResolveNameClashing();
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_STREQ(nodes[i]->GetName(), cases[i].current) << cases[i].read;
        EXPECT_STREQ(nodes[i]->GetInitialName(), ("Model::" + std::string(cases[i].read)).c_str());
        EXPECT_STREQ(nodes[i]->mNameSpace, cases[i].nameSpace) << cases[i].read;
    }
}

// Suffixes count at the end of a name only, one of each kind; a mark keeps what stands before it;
// masks of any length cost no more than their text, and a number too long for a mask is no suffix.
TEST_F(RyxSornNameClash, ImportUndoesSuffixesAtTheEndOnly)
{
    struct Case
    {
        std::string read;
        std::string current;
    };
    const Case cases[] = {
        {"door_ncl1_2_ncl0_", "door_ncl1_2"},
        {"door_ncl0__ncl0_", "door_ncl0_"},
        {"_ncl0_", "_ncl0_"},
        {"_ncl1_3", "_ncl1_3"},
        {"Arm_ncl1_2x", "Arm_ncl1_2x"},
        {"Leg(3)x", "Leg_3_x"},
        {"Arm_ncl2_ul128_ncl1_1", "arm"},
        {"Arm_ncl1_1_ncl1_1", "Arm_ncl1_1"},
        // bit 7 + 40 of a hexadecimal mask: the bare name's character 40
        {std::string(41, 'a') + "_ncl2_lux800000000000", std::string(40, 'a') + "A"},
        {"ab_ncl2_lux" + std::string(2000, 'f'), "AB"},
        {"ab_ncl2_ul" + std::string(25, '9'), "ab_ncl2_ul" + std::string(25, '9')},
        {"ab_ncl2_ulx", "ab_ncl2_ulx"},
    };
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    std::vector<RyxSornNode*> nodes;
    for (const Case& c : cases)
        nodes.push_back(manager.CreateRyxSornNode(c.read.c_str(), nullptr));
    manager.ResolveNameClashing();
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(std::string(nodes[i]->GetName()), "Model::" + cases[i].current) << cases[i].read.substr(0, 60);
}

TEST_F(RyxSornNameClash, ImportNamespacesMaterialsTexturesAndPoses)
{
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    const std::vector<RyxSornNode*> nodes =
        MakeClashNodes(manager, {"a:one", "a:two", "plain", "b:three", "a:four"});
    YRyxMaterial* material = manager.CreateYRyxMaterial("lib:wood");
    YRyxTexture* texture = manager.CreateYRyxTexture("lib:grain map");
    YRyxPose* pose = manager.CreateYRyxPose("bind", true);
    YRyxMatrix identity;
    ASSERT_GE(pose->Add("Model::Arm_ncl1_1", identity), 0);
    ASSERT_GE(pose->Add("ns:Leg", identity), 0);
    manager.ResolveNameClashing();

    const bool created[] = {true, false, false, true, true};
    const char* const spaces[] = {"a", "a", "", "b", "a"};
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_EQ(nodes[i]->mCreateNameSpace, created[i]) << i;
        EXPECT_STREQ(nodes[i]->mNameSpace, spaces[i]) << i;
    }
    EXPECT_STREQ(material->GetName(), "Material::wood");
    EXPECT_STREQ(material->GetInitialName(), "Material::lib:wood");
    EXPECT_STREQ(texture->GetName(), "Texture::grain_map");
    EXPECT_STREQ(pose->GetNodeName(0), "Arm_ncl1_1");
    EXPECT_STREQ(pose->GetNodeName(1), "ns:Leg");
}

// A case-only clash comes back as it was exported, namespaces included; duplicates come back equal.
TEST_F(RyxSornNameClash, CaseClashesRoundTrip)
{
    const std::vector<std::string> names = {"Arm", "arm", "arm", "ARM", "ns:Hand", "ns:hand", "Leg", "Leg", "lEG"};
    RyxSornSdkManager exported(RyxSornSdkManager::eExport);
    MakeClashNodes(exported, names);
    exported.ResolveNameClashing();
    std::vector<std::string> written;
    for (int i = 0; i < exported.GetYRyxNodeCount(); ++i)
        written.push_back(exported.GetYRyxNode(i)->GetNameWithoutNameSpacePrefix().ToChars());

    RyxSornSdkManager imported(RyxSornSdkManager::eImport);
    const std::vector<RyxSornNode*> nodes = MakeClashNodes(imported, written);
    imported.ResolveNameClashing();
    const std::vector<std::string> restored = {"Arm", "arm", "arm", "ARM", "Hand", "hand", "Leg", "Leg", "lEG"};
    for (std::size_t i = 0; i < nodes.size(); ++i)
    {
        EXPECT_STREQ(nodes[i]->GetName(), ("Model::" + restored[i]).c_str()) << written[i];
        EXPECT_STREQ(nodes[i]->mNameSpace, i == 4 || i == 5 ? "ns" : "") << written[i];
    }
}

TEST_F(RyxSornNameClash, ClashTableAndSortedNodes)
{
    RyxSornSdkManager manager(RyxSornSdkManager::eImport);
    // pre-order R, X, A, A, Y, A, B, b with A under X and under Y
    RyxSornNode* root = manager.CreateRyxSornNode("R", nullptr);
    const std::vector<RyxSornNode*> n = MakeClashNodes(manager, {"X", "A", "A", "Y", "A", "B", "b"});
    ASSERT_TRUE(root->AddChild(n[0]) && n[0]->AddChild(n[1]) && root->AddChild(n[2]) && root->AddChild(n[3]) &&
                n[3]->AddChild(n[4]) && root->AddChild(n[5]) && root->AddChild(n[6]));

    RyxNameClashTable table(root);
    ASSERT_EQ(table.GetCount(), 1);
    RyxNameClashTable::Clash* clash = table.Find("A");
    ASSERT_NE(clash, nullptr);
    ASSERT_EQ(clash->mNodes.GetCount(), 3);
    EXPECT_EQ(clash->mNodes[0], n[1]);
    EXPECT_EQ(clash->mNodes[1], n[2]);
    EXPECT_EQ(clash->mNodes[2], n[4]);
    EXPECT_EQ(table.Find("B"), nullptr);
    EXPECT_EQ(table.Find("a"), nullptr) << "names compare with their letter case";
    EXPECT_EQ(RyxNameClashTable(nullptr).GetCount(), 0);

    // more clashes come sorted; a node of a clash renamed later does not matter to the table
    RyxSornNode* second = manager.CreateRyxSornNode("B", nullptr);
    ASSERT_TRUE(n[0]->AddChild(second));
    RyxNameClashTable again(root);
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_STREQ(again.Get(0)->mName, "A");
    EXPECT_STREQ(again.Get(1)->mName, "B");
    EXPECT_EQ(again.Find("B")->mNodes[0], second) << "visiting order, not creation order";

    // the sorted array: one sort gives what adding one by one gives
    RyxSornYRyxNodeSortedArray sorted;
    sorted.AddSubtree(root);
    RyxSornYRyxNodeSortedArray added;
    for (YRyxNode* node : {static_cast<YRyxNode*>(root), static_cast<YRyxNode*>(n[0]),
                           static_cast<YRyxNode*>(n[1]), static_cast<YRyxNode*>(second),
                           static_cast<YRyxNode*>(n[2]), static_cast<YRyxNode*>(n[3]),
                           static_cast<YRyxNode*>(n[4]), static_cast<YRyxNode*>(n[5]),
                           static_cast<YRyxNode*>(n[6])})
        added.Add(node);
    ASSERT_EQ(sorted.GetCount(), 9);
    ASSERT_EQ(added.GetCount(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(sorted.Get(i), added.Get(i)) << i;
    EXPECT_STREQ(sorted.Find("Y")->GetName(), "Model::Y");
    EXPECT_STREQ(sorted.Find("A")->GetName(), "Model::A");
    EXPECT_EQ(sorted.Find("Z"), nullptr);
    EXPECT_EQ(sorted.Find(nullptr), nullptr);
}
} // namespace

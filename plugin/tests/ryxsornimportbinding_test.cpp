// The import's deformation pass on hand-built SDK and host scenes: smooth skin clusters with the
// file's weights, rigid bindings, weighted clusters, and the element and sorting helpers.
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornimportbinding.h"

#include "character/yryxpose.h"
#include "foundation/ryxlogfile.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "foundation/tests/commalocale.h"
#include "plugin/tests/ryxsorntest.h"
#include "scene/yryxnull.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "sornapi/hfncomponent.h"
#include "sornapi/hglobal.h"
#include "sornapi/hscenefile.h"

#include <algorithm>
#include <fstream>

using namespace ryxsdk_600;

namespace
{
// Two joints, a locator and an eight-point mesh.
constexpr const char* kRig = "node joint j1\n"
                             "node joint j2 -parent |j1\n"
                             "set |j1|j2.translate 0 1 0\n"
                             "node transform loc\n"
                             "node transform body\n"
                             "node mesh bodyShape -parent |body\n"
                             "mesh |body|bodyShape -points 0 0 0 1 0 0 1 0 1 0 0 1 0 2 0 1 2 0 1 2 1 0 2 1"
                             " -polygons 4 0 1 5 4 4 1 2 6 5 4 2 3 7 6 4 3 0 4 7\n";

struct LinkData
{
    RyxSornNode* node;
    YRyxLink::ELinkMode mode;
    std::vector<int> indices;
    std::vector<double> weights;
};

bool Contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

class RyxSornImportBindingTest : public ImportPassTest
{
protected:
    RyxSornNode* Joint(const char* name, const char* hostPath, YRyxNode* parent = nullptr)
    {
        RyxSornNode* node = Add(name, hostPath, parent);
        node->SetNodeAttribute(Manager().CreateYRyxSkeleton());
        return node;
    }
    RyxSornNode* Locator(const char* name, const char* hostPath)
    {
        RyxSornNode* node = Add(name, hostPath);
        node->SetNodeAttribute(Manager().CreateYRyxNull());
        return node;
    }
    // A mesh of that many control points on the node.
    YRyxMesh* Mesh(RyxSornNode* node, int points)
    {
        YRyxMesh* mesh = Manager().CreateYRyxMesh();
        mesh->InitControlPoints(points);
        node->SetNodeAttribute(mesh);
        return mesh;
    }
    YRyxLink* Link(YRyxGeometry* geometry, const LinkData& data)
    {
        YRyxLink* link = Manager().CreateYRyxLink();
        link->SetLink(data.node);
        link->SetLinkMode(data.mode);
        for (std::size_t i = 0; i < data.indices.size(); ++i) link->AddControlPointIndex(data.indices[i], data.weights[i]);
        geometry->AddLink(link);
        return link;
    }
    std::vector<std::string> LogLines()
    {
        m_import.GetLog()->OutputLog();
        std::ifstream in(m_import.GetLog()->GetPath().ToChars());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '\t') lines.push_back(line.substr(1));
        return lines;
    }
    // The skin cluster's weight of each point of the body for one joint.
    static std::vector<double> Weights(const char* skinName, const char* joint, int points)
    {
        HObject object;
        EXPECT_TRUE(SornFindNode(skinName, object));
        HFnSkinCluster skin(object);
        HDagPath shape, jointPath;
        EXPECT_TRUE(ExtractPath("|body|bodyShape", shape));
        EXPECT_TRUE(ExtractPath(joint, jointPath));
        HFnComponent component;
        HObject vertices = component.create(HFn::kMeshVertexComponent);
        for (int i = 0; i < points; ++i) component.addElement(i);
        HDoubleArray weights;
        EXPECT_TRUE(skin.getWeights(shape, vertices, skin.indexForInfluenceObject(jointPath), weights));
        return weights.items();
    }

};

// The main road in both builds: joints and a plain transform in normalize mode. The skin holds the
// file's weights on all three; a null the host has no node for is named in the log and the dialog.
TEST_F(RyxSornImportBindingTest, SmoothBindingWithLocatorInBothBuilds)
{
    for (int version : {65, 60})
    {
        SCOPED_TRACE(version);
        host().resetSession();
        LoadHost(kRig);
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
        m_import.mHostVersion = version;
        Manager().DestroyYRyxScene(m_scene, true);
        m_scene = Manager().CreateYRyxScene();
        RyxSornNode* j1 = Joint("j1", "|j1");
        RyxSornNode* j2 = Joint("j2", "|j1|j2", j1);
        RyxSornNode* loc = Locator("loc", "|loc");
        RyxSornNode* body = Add("body", "|body");
        YRyxMesh* mesh = Mesh(body, 8);
        Link(mesh, {j1, YRyxLink::eNormalize, {0, 1, 2, 3, 7}, {1.0, 1.0, 0.7, 0.7, 0.25}});
        YRyxLink* second = Link(mesh, {j2, YRyxLink::eNormalize, {2, 3, 7}, {0.3, 0.3, 0.75}});
        YRyxXMatrix raised;
        for (int i = 0; i < 16; ++i)
            raised.mMatrix.mData[i] = i % 5 == 0 ? 1.0 : 0.0;
        raised.mMatrix.mData[13] = 3.0;
        second->SetTransformLinkMatrix(raised);
        Link(mesh, {loc, YRyxLink::eNormalize, {4}, {1.0}});
        Link(mesh, {Locator("ghost", ""), YRyxLink::eNormalize, {5}, {1.0}});
        user().queueAnswer("Ok");
        m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

        const auto cmds = commands();
        EXPECT_TRUE(Contains(cmds, "select -tgl \"j1\" \"j2\" \"loc\" ")) << ::testing::PrintToString(cmds);
        EXPECT_TRUE(Contains(cmds, "select -tgl  |body.vtx[0:4] |body.vtx[7]"));
        EXPECT_TRUE(Contains(cmds, "newSkinCluster \"-toSelectedBones -mi 5 -dr 4\""));
        const std::vector<double> w1 = Weights("skinCluster1", "|j1", 8), w2 = Weights("skinCluster1", "|j1|j2", 8);
        const std::vector<double> e1{1, 1, 0.7, 0.7, 0, 0, 0, 0.25}, e2{0, 0, 0.3, 0.3, 0, 0, 0, 0.75};
        const std::vector<double> w3 = Weights("skinCluster1", "|loc", 8);
        for (int i : {0, 1, 2, 3, 4, 7})
        {
            EXPECT_NEAR(w1[i], e1[i], 1e-6) << i;
            EXPECT_NEAR(w2[i], e2[i], 1e-6) << i;
            EXPECT_EQ(w3[i], i == 4 ? 1.0 : 0.0) << i;
        }
        if (version == 60)
            EXPECT_TRUE(Contains(cmds, "skinPercent -prw 10000 -normalize off skinCluster1 \"bodyShape\""));
        else
            EXPECT_TRUE(Contains(cmds, "skinPercent -tv j1 0 -tv j2 0 -tv loc 0 skinCluster1"))
                << ::testing::PrintToString(cmds);
        const auto lines = LogLines();
        EXPECT_TRUE(Contains(lines, "ghost"));
        EXPECT_FALSE(Contains(lines, "loc"));
        EXPECT_TRUE(Contains(lines, "The resulting skin operation may produce errors."));
        const auto shown = dialogs();
        ASSERT_FALSE(shown.empty());
        // no bind pose holds the joints: each gets a bind matrix of its own, from its link
        HDoubleArray bind;
        ASSERT_TRUE(HGlobal::executeCommand("getAttr |j1|j2.bindPose", bind));
        ASSERT_EQ(bind.length(), 16u);
        EXPECT_DOUBLE_EQ(bind[13], 3.0);
    }
}

// A skin binds as its links were bound, whatever a bind pose holds for its joints: the joint's bind
// matrix in the skin is the link's own, and a pose that holds another is named in the log with what
// comes back. A total-one skin whose weights do not sum to 1 is named too: the host has no such mode.
TEST_F(RyxSornImportBindingTest, SkinBindsAtItsLinksAndNamesWhatDiffers)
{
    struct Case
    {
        const char* what;
        double poseRaise;       // the knee's height in the bind pose; 0: no pose
        YRyxLink::ELinkMode mode;
        double weight;          // of each point on the knee
        bool poseNamed, modeNamed;
    };
    const Case cases[] = {
        {"no pose", 0.0, YRyxLink::eNormalize, 1.0, false, false},
        {"pose agreeing with the links", 3.0, YRyxLink::eNormalize, 1.0, false, false},
        {"pose elsewhere", 5.0, YRyxLink::eNormalize, 1.0, true, false},
        {"total one summing to 1", 0.0, YRyxLink::eTotal1, 1.0, false, false},
        {"total one summing to 0.6", 0.0, YRyxLink::eTotal1, 0.6, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host().resetSession();
        LoadHost(kRig);
        Manager().DestroyYRyxScene(m_scene, true);
        m_scene = Manager().CreateYRyxScene();
        const int logged = m_import.GetLog()->GetLineCount();
        RyxSornNode* j1 = Joint("j1", "|j1");
        RyxSornNode* j2 = Joint("j2", "|j1|j2", j1);
        RyxSornNode* body = Add("body", "|body");
        YRyxMesh* mesh = Mesh(body, 8);
        Link(mesh, {j1, c.mode, {0, 1, 2, 3}, {1.0, 1.0, 1.0, 1.0}});
        YRyxLink* knee = Link(mesh, {j2, c.mode, {4, 5, 6, 7}, {c.weight, c.weight, c.weight, c.weight}});
        YRyxXMatrix raised;
        raised.SetTRS(YRyxVector4(0.0, 3.0, 0.0), YRyxVector4(), YRyxVector4(1.0, 1.0, 1.0));
        knee->SetTransformLinkMatrix(raised);
        if (c.poseRaise != 0.0)
        {
            YRyxPose* pose = Manager().CreateYRyxPose("legBind", true);
            YRyxMatrix at;
            for (int i = 0; i < 16; ++i)
                at.mData[i] = i % 5 == 0 ? 1.0 : 0.0;
            pose->Add(j1->GetName(), at);
            at.mData[13] = c.poseRaise;
            pose->Add(j2->GetName(), at);
            m_scene->AddPose(pose);
        }
        m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

        HDoubleArray bindPre;
        ASSERT_TRUE(HGlobal::executeCommand("getAttr skinCluster1.bindPreMatrix[1]", bindPre));
        ASSERT_EQ(bindPre.length(), 16u);
        EXPECT_NEAR(bindPre[13], -3.0, 1e-9);
        std::string log;
        for (int i = logged; i < m_import.GetLog()->GetLineCount(); ++i)
            log += std::string(m_import.GetLog()->GetLine(i)) + "\n";
        EXPECT_EQ(log.find("Bind pose \"legBind\" holds another matrix for \"j2\"") != std::string::npos, c.poseNamed)
            << log;
        EXPECT_EQ(log.find("Total1") != std::string::npos, c.modeNamed) << log;
    }
}

// The skin holds the file's weights and nothing more, in both builds: the bind's own weights and
// the joints a point has no weight of leave no weight behind (a weight of 0 in the file neither).
TEST_F(RyxSornImportBindingTest, SmoothBindingKeepsOnlyTheFilesWeights)
{
    for (int version : {65, 60})
    {
        SCOPED_TRACE(version);
        host().resetSession();
        std::string rig = "node transform body\nnode mesh bodyShape -parent |body\n"
                          "mesh |body|bodyShape -points 0 0 0 1 0 0 1 0 1 0 0 1 0 2 0 1 2 0 1 2 1 0 2 1"
                          " -polygons 4 0 1 5 4 4 1 2 6 5 4 2 3 7 6 4 3 0 4 7\n";
        for (int j = 0; j < 6; ++j)
            rig += "node joint j" + std::to_string(j) + "\nset |j" + std::to_string(j) + ".translate 0 " +
                   std::to_string(j * 0.4) + " 0\n";
        LoadHost(rig);
        m_import.mHostVersion = version;
        Manager().DestroyYRyxScene(m_scene, true);
        m_scene = Manager().CreateYRyxScene();
        RyxSornNode* body = Add("body", "|body");
        YRyxMesh* mesh = Mesh(body, 8);
        // point p: 0.75 to joint p % 6, 0.25 to joint (p + 1) % 6; joint 5 also names point 0 with 0
        std::vector<LinkData> links;
        for (int j = 0; j < 6; ++j)
            links.push_back({Joint(("j" + std::to_string(j)).c_str(), ("|j" + std::to_string(j)).c_str()),
                             YRyxLink::eNormalize, {}, {}});
        for (int p = 0; p < 8; ++p)
            for (const auto& [joint, weight] : {std::pair{p % 6, 0.75}, std::pair{(p + 1) % 6, 0.25}})
            {
                links[std::size_t(joint)].indices.push_back(p);
                links[std::size_t(joint)].weights.push_back(weight);
            }
        links[5].indices.push_back(0);
        links[5].weights.push_back(0.0);
        for (const LinkData& link : links)
            Link(mesh, link);
        m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

        HObject skin;
        ASSERT_TRUE(SornFindNode("skinCluster1", skin));
        const HPlug rows = HFnDependencyNode(skin).findPlug("weightList");
        unsigned held = 0;
        for (unsigned p = 0; p < 8; ++p)
            held += rows.elementByLogicalIndex(p).child(0u).numElements();
        EXPECT_EQ(held, 16u);
        const std::vector<double> w0 = Weights("skinCluster1", "|j0", 8);
        EXPECT_EQ(w0, (std::vector<double>{0.75, 0, 0, 0, 0, 0.25, 0.75, 0}));
    }
}

// Element texts: the sorted set of distinct indices out of links, grouped in maximal runs.
TEST_F(RyxSornImportBindingTest, ElementSetsAndTexts)
{
    RyxSornNode* j1 = Joint("j1", "");
    YRyxMesh* mesh = Mesh(Add("body", ""), 8);
    std::vector<int> set;
    FillClusterElements(set, Link(mesh, {j1, YRyxLink::eNormalize, {7, 2, 3}, {1, 1, 1}}), 8);
    FillClusterElements(set, Link(mesh, {j1, YRyxLink::eNormalize, {0, 1, 2, 9, -1}, {1, 1, 1, 1, 1}}), 8);
    EXPECT_EQ(set, (std::vector<int>{0, 1, 2, 3, 7}));
    std::vector<ElementRange> ranges;
    GroupElementsByRange(set, ranges);
    std::string text;
    BuildSelectCommandArgFromElementRange(text, ranges, "|body.vtx");
    EXPECT_EQ(text, " |body.vtx[0:3] |body.vtx[7]");

    YRyxNurb* surface = Manager().CreateYRyxNurb();
    Add("s", "")->SetNodeAttribute(surface);
    surface->InitControlPoints(3, YRyxNurb::eOpen, 2, YRyxNurb::eOpen);
    text.clear();
    BuildSelectCommandArgFromElementCV(text, {0, 4, 5}, "|s.cv", *surface);
    EXPECT_EQ(text, " |s.cv[0][0] |s.cv[1][1] |s.cv[1][2]");
}

// The pair sort: weights follow their indices; a reverse-sorted link of a million indices sorts
// without deep recursion.
TEST_F(RyxSornImportBindingTest, SortMovesWeightsWithIndices)
{
    RyxSornNode* j1 = Joint("j1", "");
    YRyxMesh* mesh = Mesh(Add("body", ""), 8);
    YRyxLink* link = Link(mesh, {j1, YRyxLink::eNormalize, {5, 3, 4, 3}, {0.5, 0.3, 0.4, 0.31}});
    RyxSornImport::SortControlPointsOnSmoothSkin(link);
    const int* indices = link->GetControlPointIndices();
    const double* weights = link->GetControlPointWeights();
    EXPECT_EQ(std::vector<int>(indices, indices + 4), (std::vector<int>{3, 3, 4, 5}));
    EXPECT_NEAR(weights[0] + weights[1], 0.61, 1e-12);
    EXPECT_DOUBLE_EQ(weights[2], 0.4);
    EXPECT_DOUBLE_EQ(weights[3], 0.5);

    constexpr int n = 1000000;
    std::vector<int> big(n);
    std::vector<double> bigWeights(n);
    for (int i = 0; i < n; ++i)
    {
        big[i] = n - 1 - i;
        bigWeights[i] = big[i] * 0.5;
    }
    DoubleQuickSort(big.data(), bigWeights.data(), 0, n - 1);
    for (int i = 0; i < n; ++i)
        if (big[i] != i || bigWeights[i] != i * 0.5) FAIL() << "position " << i;
}

// Forced normalisation: shared points share out their sum, a lone weight becomes 1, a point whose
// weights sum to 0 keeps them, additive links and indices outside the geometry are left alone.
TEST_F(RyxSornImportBindingTest, NormalizeSmoothSkinWeights)
{
    RyxSornNode* j1 = Joint("j1", "");
    RyxSornNode* j2 = Joint("j2", "");
    RyxSornNode* loc = Locator("loc", "");
    YRyxMesh* mesh = Mesh(Add("body", ""), 4);
    YRyxLink* a = Link(mesh, {j1, YRyxLink::eNormalize, {0, 1, 2, 7}, {0.2, 0.4, 0.0, 0.3}});
    YRyxLink* b = Link(mesh, {loc, YRyxLink::eTotal1, {0, 2}, {0.6, 0.0}});
    YRyxLink* c = Link(mesh, {j2, YRyxLink::eAdditive, {1, 3}, {0.5, 0.5}});
    NormalizeSmoothSkinWeights(mesh);
    const double* wa = a->GetControlPointWeights();
    const double* wb = b->GetControlPointWeights();
    const double* wc = c->GetControlPointWeights();
    EXPECT_DOUBLE_EQ(wa[0], 0.25);
    EXPECT_DOUBLE_EQ(wb[0], 0.75);
    EXPECT_DOUBLE_EQ(wa[1], 1.0);
    EXPECT_DOUBLE_EQ(wa[2], 0.0);
    EXPECT_DOUBLE_EQ(wb[1], 0.0);
    EXPECT_DOUBLE_EQ(wa[3], 0.3);
    EXPECT_DOUBLE_EQ(wc[0], 0.5);
    EXPECT_DOUBLE_EQ(wc[1], 0.5);
}

// Additive links: weighted clusters with run-length weights, reused by a second geometry; an
// unknown hint with the parent as associate model turns rigid; "CompensationCluster" and a node
// without host path give nothing.
TEST_F(RyxSornImportBindingTest, AdditiveLinks)
{
    LoadHost(std::string(kRig) + "node transform loc2\n"
                                 "node transform other\n"
                                 "node mesh otherShape -parent |other\n"
                                 "mesh |other|otherShape -points 0 0 0 1 0 0 1 1 0 -polygons 3 0 1 2\n");
    RyxSornNode* j1 = Joint("j1", "|j1");
    RyxSornNode* j2 = Joint("j2", "|j1|j2", j1);
    RyxSornNode* loc = Locator("loc", "|loc");
    RyxSornNode* loc2 = Locator("loc2", "|loc2");
    RyxSornNode* ghost = Locator("ghost", "");
    // Built from the last child down: "other" first, then "body" reuses loc's cluster (named "loc1"
    // and "loc21" by the host: the locators' own names are taken).
    YRyxMesh* mesh = Mesh(Add("body", "|body"), 8);
    YRyxMesh* second = Mesh(Add("other", "|other"), 3);
    Link(mesh, {loc, YRyxLink::eAdditive, {1, 2, 3, 5, 40}, {0.5, 0.5, 0.5, 0.5, 0.5}});
    Link(mesh, {loc2, YRyxLink::eAdditive, {1, 2}, {0.5, 0.6}});
    Link(mesh, {ghost, YRyxLink::eAdditive, {0}, {1.0}});
    YRyxLink* compensation = Link(mesh, {loc2, YRyxLink::eAdditive, {6}, {1.0}});
    compensation->SetUserData("Sorn_ClusterHint", "CompensationCluster");
    YRyxLink* hinted = Link(mesh, {j2, YRyxLink::eAdditive, {7}, {1.0}});
    hinted->SetUserData("Sorn_ClusterHint", "Whatever");
    hinted->SetAssociateModel(j1);
    Link(second, {loc, YRyxLink::eAdditive, {0, 1}, {0.25, 0.25}});

    m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

    const auto cmds = commands();
    const auto count = [&](const std::string& prefix)
    {
        return std::count_if(cmds.begin(), cmds.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("cluster -n loc "), 1) << ::testing::PrintToString(cmds);
    EXPECT_TRUE(Contains(cmds, "percent -v 0.250000 loc1  other.vtx[0:1]")) << ::testing::PrintToString(cmds);
    EXPECT_TRUE(Contains(cmds, "percent -v 0.500000 loc1  body.vtx[1:3]"));
    EXPECT_TRUE(Contains(cmds, "percent -v 0.500000 loc1  body.vtx[5]"));
    EXPECT_TRUE(Contains(cmds, "percent -v 0.500000 loc21  body.vtx[1]"));
    EXPECT_TRUE(Contains(cmds, "percent -v 0.600000 loc21  body.vtx[2]"));
    EXPECT_EQ(count("percent "), 5);
    EXPECT_EQ(count("cluster "), 2);
    EXPECT_TRUE(Contains(cmds, "select -tgl |j1|j2 "));
    EXPECT_TRUE(Contains(cmds, "newBindSkin \"-byClosestPoint -toSelectedBones\""));
    EXPECT_STREQ(hinted->GetUserData("Sorn_ClusterHint").ToChars(), "RigidBind");
    EXPECT_STREQ(loc->mClusterName.asChar(), "loc1");
}

// A host in a decimal-comma locale: the weights go into the host's commands with a point, so the
// host takes every one of them (six decimals, or every digit a small weight needs).
TEST_F(RyxSornImportBindingTest, ClusterWeightsReachTheHostInACommaLocale)
{
    LoadHost(kRig);
    RyxSornNode* loc = Locator("loc", "|loc");
    YRyxMesh* mesh = Mesh(Add("body", "|body"), 8);
    Link(mesh, {loc, YRyxLink::eAdditive, {1, 2, 5}, {0.5, 0.25, 1e-7}});
    const size_t errorsBefore = host().record().errors().size();
    {
        ScopedCommaLocale comma;
        ASSERT_TRUE(comma.IsActive());
        m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));
    }
    const auto cmds = commands();
    EXPECT_TRUE(Contains(cmds, "percent -v 0.500000 loc1  body.vtx[1]")) << ::testing::PrintToString(cmds);
    EXPECT_TRUE(Contains(cmds, "percent -v 0.250000 loc1  body.vtx[2]"));
    EXPECT_TRUE(Contains(cmds, "percent -v 9.9999999999999995e-08 loc1  body.vtx[5]"));
    EXPECT_EQ(host().record().errors().size(), errorsBefore) << ::testing::PrintToString(host().record().errors());
}

// A skin under its own joint: unsorted links sorted, weights forced to sum to 1, the warning
// logged, and the skin still bound.
TEST_F(RyxSornImportBindingTest, ParentedSkinWithForcedNormalize)
{
    LoadHost("node joint j1\n"
             "node transform body -parent |j1\n"
             "node mesh bodyShape -parent |j1|body\n"
             "mesh |j1|body|bodyShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
             "node joint j2\n");
    Params()->SetBoolParam(RyxSornUserParams::kImportForceWeightNormalize, true);
    RyxSornNode* j1 = Joint("j1", "|j1");
    RyxSornNode* j2 = Joint("j2", "|j2");
    RyxSornNode* body = Add("body", "|j1|body", j1);
    YRyxMesh* mesh = Mesh(body, 4);
    YRyxLink* a = Link(mesh, {j1, YRyxLink::eNormalize, {3, 0, 1}, {0.4, 0.2, 0.6}});
    Link(mesh, {j2, YRyxLink::eNormalize, {1, 0}, {0.2, 0.6}});
    m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

    EXPECT_EQ(std::vector<int>(a->GetControlPointIndices(), a->GetControlPointIndices() + 3),
              (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(Contains(LogLines(), "Warning: The skin is parented to the deforming bone (j1). Inconsistent "
                                     "behaviour may occur."));
    HObject object;
    ASSERT_TRUE(SornFindNode("skinCluster1", object));
    HFnSkinCluster skin(object);
    HDagPath shape, joint;
    ASSERT_TRUE(ExtractPath("|j1|body|bodyShape", shape));
    ASSERT_TRUE(ExtractPath("|j1", joint));
    HFnComponent component;
    HObject vertices = component.create(HFn::kMeshVertexComponent);
    for (int i : {0, 1, 3}) component.addElement(i);
    HDoubleArray weights;
    ASSERT_TRUE(skin.getWeights(shape, vertices, skin.indexForInfluenceObject(joint), weights));
    EXPECT_NEAR(weights[0], 0.25, 1e-6);
    EXPECT_NEAR(weights[1], 0.75, 1e-6);
    EXPECT_NEAR(weights[2], 1.0, 1e-6);
}
} // namespace

namespace
{
// A surface periodic in SDK U with an uneven knot step: its host rows repeat the first U order - 1
// columns, and the skin weights reach both copies; indices outside the surface are skipped.
TEST_F(RyxSornImportBindingTest, SmoothBindingOnNonUniformSurface)
{
    // SDK surface of U 3 (order 2) x V 2 (order 2); host CV (row, column) with 2 rows of 3 + 1 columns.
    LoadHost("node joint j1\nnode joint j2\nnode transform s\nnode nurbsSurface sShape -parent |s\n"
             "surface |s|sShape -degrees 1 1 -forms 1 3 -cvs 2 4 -knotsU 0 1 -knotsV 0 1 2 3 "
             "-points 0 0 0 1 1 0 0 1 2 0 0 1 0 0 0 1 0 1 0 1 1 1 0 1 2 1 0 1 0 1 0 1\n");
    RyxSornNode* j1 = Joint("j1", "|j1");
    RyxSornNode* j2 = Joint("j2", "|j2");
    RyxSornNode* s = Add("s", "|s");
    s->mSdkUNonUniform = true;
    YRyxNurb* surface = Manager().CreateYRyxNurb();
    surface->SetOrder(2, 2);
    surface->InitControlPoints(3, YRyxNurb::ePeriodic, 2, YRyxNurb::eOpen);
    s->SetNodeAttribute(surface);
    Link(surface, {j1, YRyxLink::eTotal1, {0, 5, 9}, {0.25, 0.6, 1.0}});
    Link(surface, {j2, YRyxLink::eTotal1, {0, 5}, {0.75, 0.4}});
    m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

    const auto cmds = commands();
    EXPECT_TRUE(Contains(cmds, "select -tgl  |s.cv[0][0] |s.cv[1][2]")) << ::testing::PrintToString(cmds);
    HObject object;
    ASSERT_TRUE(SornFindNode("skinCluster1", object)) << ::testing::PrintToString(cmds);
    HFnSkinCluster skin(object);
    HDagPath shape, joint;
    ASSERT_TRUE(ExtractPath("|s|sShape", shape));
    ASSERT_TRUE(ExtractPath("|j1", joint));
    HFnComponent component;
    HObject cvs = component.create(HFn::kSurfaceCVComponent);
    for (auto [row, column] : std::vector<std::pair<int, int>>{{0, 0}, {0, 3}, {1, 2}}) component.addElement(row, column);
    HDoubleArray weights;
    ASSERT_TRUE(skin.getWeights(shape, cvs, skin.indexForInfluenceObject(joint), weights));
    EXPECT_NEAR(weights[0], 0.25, 1e-6);
    EXPECT_NEAR(weights[1], 0.25, 1e-6);
    EXPECT_NEAR(weights[2], 0.6, 1e-6);
}
} // namespace

namespace
{
// Weighted clusters on a surface and on a patch (converted to a surface for its counts): one
// "percent" per CV, never past the SDK grid; on a surface periodic in SDK U the repeated column gets
// the weight of the column it repeats.
TEST_F(RyxSornImportBindingTest, WeightedClustersOnSurfaceAndPatch)
{
    const char* grid = " -degrees 1 1 -forms 1 1 -cvs 2 3 -knotsU 0 1 -knotsV 0 1 2 "
                       "-points 0 0 0 1 1 0 0 1 2 0 0 1 0 1 0 1 1 1 0 1 2 1 0 1\n";
    LoadHost(std::string("node transform loc\nnode transform s\nnode nurbsSurface sShape -parent |s\nsurface |s|sShape") +
             grid + "node transform p\nnode nurbsSurface pShape -parent |p\nsurface |p|pShape" + grid +
             "node transform w\nnode nurbsSurface wShape -parent |w\nsurface |w|wShape -degrees 1 1 -forms 1 3 "
             "-cvs 2 4 -knotsU 0 1 -knotsV 0 1 2 3 -points 0 0 0 1 1 0 0 1 2 0 0 1 0 0 0 1 0 1 0 1 1 1 0 1 "
             "2 1 0 1 0 1 0 1\n");
    RyxSornNode* loc = Locator("loc", "|loc");
    YRyxNurb* surface = Manager().CreateYRyxNurb();
    surface->SetOrder(2, 2);
    surface->InitControlPoints(3, YRyxNurb::eOpen, 2, YRyxNurb::eOpen);
    Add("s", "|s")->SetNodeAttribute(surface);
    YRyxPatch* patch = Manager().CreateYRyxPatch();
    patch->InitControlPoints(3, YRyxPatch::eLinear, 2, YRyxPatch::eLinear);
    Add("p", "|p")->SetNodeAttribute(patch);
    Link(surface, {loc, YRyxLink::eAdditive, {5, 1, 6}, {0.5, 0.25, 1.0}});
    Link(patch, {loc, YRyxLink::eAdditive, {3, 40}, {0.75, 1.0}});
    YRyxNurb* wrapped = Manager().CreateYRyxNurb();
    wrapped->SetOrder(2, 2);
    wrapped->InitControlPoints(3, YRyxNurb::ePeriodic, 2, YRyxNurb::eOpen);
    Add("w", "|w")->SetNodeAttribute(wrapped);
    Link(wrapped, {loc, YRyxLink::eAdditive, {3, 1}, {0.5, 0.25}});
    m_import.BuildClusterInformation(static_cast<RyxSornNode*>(m_scene->GetRootNode()));

    const auto cmds = commands();
    std::vector<std::string> percents;
    std::copy_if(cmds.begin(), cmds.end(), std::back_inserter(percents),
                 [](const std::string& c) { return c.rfind("percent ", 0) == 0; });
    EXPECT_EQ(percents, (std::vector<std::string>{"percent -v 0.500000  loc1  w.cv[1][0]",
                                                  "percent -v 0.500000  loc1  w.cv[1][3]",
                                                  "percent -v 0.250000  loc1  w.cv[0][1]",
                                                  "percent -v 0.750000  loc1  p.cv[1][0]",
                                                  "percent -v 0.500000  loc1  s.cv[1][2]",
                                                  "percent -v 0.250000  loc1  s.cv[0][1]"}))
        << ::testing::PrintToString(cmds);
}
} // namespace

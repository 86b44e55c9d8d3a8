// The pivot bake of the motion writers: while it lasts the subtree's animation has its pivots baked
// in, and afterwards the scene is exactly as it was, the caller's curve objects included, also when
// a call-out destroyed nodes meanwhile.
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxmesh.h"
#include "scene/yryxpivotbake.h"
#include "scene/tests/yryxscenestate.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// Hips (active pivots of both sets, other rotation orders, keyed) > Spine (automatic limits, keyed)
// > Box (a mesh with a pivot of its own, normals and a geometric transform).
void PivotBakeScene(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxNode* parent = scene.GetRootNode();
    for (const char* name : {"Hips", "Spine"})
    {
        YRyxNode* joint = manager.CreateYRyxNode(name);
        joint->SetNodeAttribute(manager.CreateYRyxSkeleton());
        joint->SetDefaultT(YRyxVector4(0.0, 4.0, 0.0));
        parent->AddChild(joint);
        parent = joint;
    }
    YRyxNode* box = manager.CreateYRyxNode("Box");
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    mesh->InitControlPoints(3);
    mesh->GetControlPoints()[1] = YRyxVector4(1.0, 0.0, 0.0);
    mesh->GetControlPoints()[2] = YRyxVector4(0.0, 1.0, 0.0);
    mesh->BeginPolygon();
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    mesh->ComputeVertexNormals();
    YRyxXMatrix pivot;
    pivot.SetT(YRyxVector4(0.5, 0.0, 0.0));
    mesh->SetPivot(pivot);
    box->SetNodeAttribute(mesh);
    parent->AddChild(box);
    scene.CreateTake("Walk");
    scene.SetCurrentTake("Walk");

    const YRyxNode::EPivotSet source = YRyxNode::eSourceSet, destination = YRyxNode::eDestinationSet;
    YRyxNode* hips = manager.FindYRyxNode("Hips", 0);
    hips->SetPivotState(source, YRyxNode::ePivotActive);
    hips->SetPreRotation(source, YRyxVector4(10.0, 20.0, 30.0));
    hips->SetPostRotation(source, YRyxVector4(0.0, 0.0, 15.0));
    hips->SetRotationOffset(source, YRyxVector4(1.0, 0.0, 2.0));
    hips->SetRotationPivot(source, YRyxVector4(0.0, 3.0, 0.0));
    hips->SetRotationOrder(source, eEulerZXY);
    hips->SetPivotState(destination, YRyxNode::ePivotActive);
    hips->SetRotationPivot(destination, YRyxVector4(0.0, 1.0, 0.0));
    hips->SetRotationOrder(destination, eEulerYXZ);
    box->SetPivotState(source, YRyxNode::ePivotActive);
    box->SetGeometricTranslation(source, YRyxVector4(1.0, 2.0, 3.0));
    box->SetGeometricRotation(source, YRyxVector4(0.0, 45.0, 0.0));
    for (const char* name : {"Hips", "Spine"})
    {
        YRyxTakeNode* take = manager.FindYRyxNode(name, 0)->GetCurrentTakeNode();
        for (YFCurve* curve : {take->GetTranslationX(), take->GetEulerRotationZ()})
            for (int k = 0; k < 4; ++k)
            {
                YFCurveKey key;
                key.Set(YTime(1539538600) * k, float(k) * 2.5f - 1.0f);
                curve->KeyAdd(YTime(1539538600) * k, key);
            }
    }
}

// The first line where two scene states differ, or empty.
std::string PivotBakeDifference(const std::string& expected, const std::string& actual)
{
    if (expected == actual) return "";
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    const size_t at = size_t(mismatch.first - expected.begin());
    const size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1) + 1;
    const auto line = [from](const std::string& text) { return text.substr(from, text.find('\n', from) - from); };
    return "\"" + line(expected) + "\" became \"" + line(actual) + "\"";
}

class PivotBakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scene = m_manager.CreateYRyxScene();
        PivotBakeScene(m_manager, *m_scene);
    }
    void TearDown() override { m_manager.DestroyYRyxScene(m_scene, true); }

    YRyxNode* Node(const char* name) { return m_manager.FindYRyxNode(name, 0); }

    YRyxSdkManager m_manager;
    YRyxScene* m_scene = nullptr;
};

// What a writer does inside the bake: its automatic limits are worked out of the baked pose.
TEST_F(PivotBakeTest, TheBakeWorksOnItsOwnCurvesAndRestorePutsEverythingBack)
{
    const std::string before = scenestate::SceneDeepStateText(*m_scene);
    YFCurve* callers = Node("Hips")->GetCurrentTakeNode()->GetTranslationX();
    const int keys = callers->KeyGetCount();
    const float first = callers->KeyGetValue(0);
    {
        YRyxPivotBake bake;
        bake.Bake(Node("Hips"));
        ERotationOrder order;
        Node("Hips")->GetRotationOrder(YRyxNode::eSourceSet, order);
        EXPECT_EQ(order, eEulerXYZ) << "the pivots are baked in";
        EXPECT_NE(Node("Hips")->GetCurrentTakeNode()->GetTranslationX(), callers);
        EXPECT_EQ(callers->KeyGetCount(), keys);
        EXPECT_EQ(callers->KeyGetValue(0), first) << "the caller's curve is never touched";
        YRyxLimitsUtilities(Node("Spine")->GetLimits()).UpdateAutomatic(Node("Spine"));
        EXPECT_NE(scenestate::SceneDeepStateText(*m_scene), before);
    }
    EXPECT_EQ(Node("Hips")->GetCurrentTakeNode()->GetTranslationX(), callers);
    EXPECT_EQ(PivotBakeDifference(before, scenestate::SceneDeepStateText(*m_scene)), "");
}

// A call-out during the write destroys nodes: afterwards the scene is what it would be had they
// been destroyed without any write.
TEST_F(PivotBakeTest, NodesDestroyedDuringTheBakeStayGoneAndTheRestIsPutBack)
{
    for (const char* doomed : {"Box", "Spine", "Hips"})
    {
        SCOPED_TRACE(doomed);
        std::string expected;
        {
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            PivotBakeScene(manager, *scene);
            manager.DestroyYRyxNode(manager.FindYRyxNode(doomed, 0), true);
            expected = scenestate::SceneDeepStateText(*scene);
            manager.DestroyYRyxScene(scene, true);
        }
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        PivotBakeScene(manager, *scene);
        {
            YRyxPivotBake bake;
            bake.Bake(manager.FindYRyxNode("Hips", 0));
            manager.DestroyYRyxNode(manager.FindYRyxNode(doomed, 0), true);
        }
        EXPECT_EQ(PivotBakeDifference(expected, scenestate::SceneDeepStateText(*scene)), "");
        manager.DestroyYRyxScene(scene, true);
    }
}

// A call-out while the bake keys a node's curves may destroy one it has still to key, and give
// another node a new mesh in place of its own: the bake passes over the curve that went, and the new
// mesh keeps its points and pivot (the old one cannot lend it its address).
TEST_F(PivotBakeTest, ACurveOrMeshACallOutReplacesIsLeftAlone)
{
    struct Replacer
    {
        YRyxSdkManager& manager;
        YFCurveNode* x;
        YFCurveNode* y;
        YFCurve* callersX;
        YFCurve* callersY;
        YFCurve* copyX = nullptr;
        bool done = false;
        // Listens to the bake's copy of the X curve once it is in its channel.
        static void Heard(YFCurveNode*, YFCurveNodeEvent*, void* data)
        {
            auto* r = static_cast<Replacer*>(data);
            if (r->copyX || r->x->FCurveGet() == r->callersX) return;
            r->copyX = r->x->FCurveGet();
            r->copyX->CallbackRegister(&Replacer::Keyed, r);
        }
        // The bake keys its copy of X: the copy of Y, keyed next, goes.
        static void Keyed(YFCurve*, YFCurveEvent*, void* data)
        {
            auto* r = static_cast<Replacer*>(data);
            if (r->done || r->y->FCurveGet() == r->callersY) return;
            r->done = true;
            r->y->FCurveReplace(YFCurveCreate());
            YRyxNode* box = r->manager.FindYRyxNode("Box", 0);
            YRyxNodeAttribute* old = box->GetNodeAttribute();
            box->SetNodeAttribute(nullptr);
            r->manager.DestroyYRyxNodeAttribute(old);
            YRyxMesh* mesh = r->manager.CreateYRyxMesh();
            mesh->InitControlPoints(3);
            for (int i = 0; i < 3; ++i)
                mesh->GetControlPoints()[i] = YRyxVector4(7.0, double(i), 0.0);
            box->SetNodeAttribute(mesh);
            for (const YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
            {
                box->SetGeometricTranslation(set, YRyxVector4(0.0, 0.0, 0.0));
                box->SetGeometricRotation(set, YRyxVector4(0.0, 0.0, 0.0));
            }
        }
    };
    YRyxTakeNode* take = Node("Hips")->GetCurrentTakeNode();
    YFCurveNode *t[3] = {}, *r[3] = {}, *sc[3] = {};
    ASSERT_TRUE(take->GetYFCurveNode()->GetTransformNodes(t, r, sc));
    Replacer replacer{m_manager, t[0], t[1], t[0]->FCurveGet(), t[1]->FCurveGet()};
    t[0]->CallbackRegister(&Replacer::Heard, &replacer);
    {
        YRyxPivotBake bake;
        bake.Bake(Node("Hips"), YTime(0), YTime(1539538600), 4);
    }
    t[0]->CallbackUnregister(&Replacer::Heard, &replacer);
    ASSERT_TRUE(replacer.done);
    EXPECT_EQ(t[1]->FCurveGet(), replacer.callersY) << "the caller's curve is back";
    YRyxMesh* mesh = Node("Box")->GetMesh();
    ASSERT_NE(mesh, nullptr);
    YRyxXMatrix pivot;
    EXPECT_EQ(mesh->GetPivot(pivot).GetT(), YRyxVector4(0.0, 0.0, 0.0));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mesh->GetControlPoints()[i], YRyxVector4(7.0, double(i), 0.0)) << i;
}

// A skeleton's file holds no scaling: folded into the offsets, every joint stands where it stood in
// the world at rest and at each frame, unscaled and turned by a proper rotation, and nothing below an
// unscaled node above them moves; the scene comes back whole after.
TEST(PivotBakeFold, ScalingFoldsIntoOffsetsKeepingEveryJointInPlace)
{
    const YTime period(1539538600);
    for (const YRyxVector4& scaling : {YRyxVector4(1, 2, 0.5), YRyxVector4(-1, 1, 1), YRyxVector4(1, 1, 1)})
    {
        SCOPED_TRACE(testing::Message() << scaling[0] << " " << scaling[1] << " " << scaling[2]);
        // a scene of its own: the take matrices' caches are the SDK's, stale by design
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        PivotBakeScene(manager, *scene);
        const auto node = [&manager](const char* name) { return manager.FindYRyxNode(name, 0); };
        node("Spine")->SetDefaultS(scaling);
        node("Spine")->SetDefaultR(YRyxVector4(0.0, 0.0, 25.0));
        node("Box")->SetDefaultT(YRyxVector4(0.0, 6.0, 2.0));
        node("Box")->SetDefaultR(YRyxVector4(30.0, 0.0, 0.0));
        const std::string before = scenestate::SceneDeepStateText(*scene);
        std::vector<YRyxNode*> folded;
        {
            YRyxPivotBake bake;
            bake.Bake(node("Hips"), YTime(0), period, 4);
            // where each node stands once the pivots are baked, before the fold
            std::vector<YRyxXMatrix> rest, keyed;
            for (const char* name : {"Hips", "Spine", "Box"})
            {
                rest.push_back(YRyxWorldPlacement(*node(name)));
                const YTime at = period * 2;
                keyed.push_back(YRyxWorldPlacement(*node(name), &at));
            }
            folded = bake.FoldScaling(YTime(0), period, 4);
            for (int i = 0; i < 3; ++i)
            {
                YRyxNode* joint = node(i == 0 ? "Hips" : i == 1 ? "Spine" : "Box");
                const YTime at = period * 2;
                for (const auto& [was, is] : {std::pair{rest[size_t(i)], YRyxWorldPlacement(*joint)},
                                              std::pair{keyed[size_t(i)], YRyxWorldPlacement(*joint, &at)}})
                {
                    for (int c = 12; c < 15; ++c)
                        EXPECT_NEAR(is.mMatrix.mData[c], was.mMatrix.mData[c], 1e-4) << joint->GetName();
                    // a proper rotation: unit rows, determinant 1
                    for (int axis = 0; axis < 3; ++axis)
                        EXPECT_NEAR(is.GetS()[axis], 1.0, 1e-6) << joint->GetName();
                }
            }
        }
        const bool scaled = scaling[0] != 1.0 || scaling[1] != 1.0;
        const std::vector<YRyxNode*> below = {node("Spine"), node("Box")};
        EXPECT_EQ(folded, scaled ? below : std::vector<YRyxNode*>());
        EXPECT_EQ(PivotBakeDifference(before, scenestate::SceneDeepStateText(*scene)), "");
        manager.DestroyYRyxScene(scene, true);
    }
}

} // namespace

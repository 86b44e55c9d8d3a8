// Copying one node into another: the attribute kinds, the settings, pivots, limits and takes, a
// copy between registries, and listeners destroying either node during the copy.
#include "geometry/yryxmesh.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "scenetest.h"

namespace
{

using namespace scenetest;

// A null that counts its destructions, so that a test sees the attribute a copy replaced go.
class CopyCountedNull : public YRyxNull
{
public:
    // The counter is taken by reference and belongs to the manager, so it can still be read once
    // the null itself is gone.
    CopyCountedNull(YRyxSdkManager& manager, int& destroyed) : YRyxNull(manager), m_destroyed(destroyed) {}
    ~CopyCountedNull() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

// Replaces the manager's allocation hook for nulls, so nulls that a test gets from CreateYRyxNull
// are counted ones. The total grows over a test's whole run, and tests compare differences rather
// than the raw number.
class CopyManager : public YRyxSdkManager
{
public:
    YRyxNull* AllocateYRyxNull() override { return new CopyCountedNull(*this, nullsDestroyed); }
    int nullsDestroyed = 0;
};

class NodeCopy : public ::testing::Test
{
protected:
    CopyManager manager;
};

// One source attribute kind: how the source gets it, with a value that tells copies apart, and
// that value read back; the kind the copy ends with (-1: none).
struct CopyKindCase
{
    const char* label;
    // Returns an attribute not yet set on a node, or null for the row whose source has none.
    YRyxNodeAttribute* (*make)(YRyxSdkManager& manager);
    // Returns double so that sizes, counts and enum values share one signature. It is null in the
    // row without an attribute, so check copiedType before calling it.
    double (*value)(YRyxNodeAttribute* attribute);
    int copiedType;
};

// Returns the base attribute type, which lets the table's one-line lambdas deduce the return type
// that the make field needs.
YRyxNodeAttribute* CopyGeometryWithPoints(YRyxGeometry* geometry)
{
    geometry->InitControlPoints(5);
    return geometry;
}

// The cast is unchecked, so use this just in rows whose make returns a geometry: mesh, NURBS and
// patch.
double CopyPointCount(YRyxNodeAttribute* attribute)
{
    return static_cast<YRyxGeometry*>(attribute)->GetControlPointsCount();
}

const CopyKindCase kCopyKindCases[] = {
    {"null",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute*
     {
         YRyxNull* null = m.CreateYRyxNull();
         null->SetSize(42.0);
         return null;
     },
     [](YRyxNodeAttribute* a) { return static_cast<YRyxNull*>(a)->GetSize(); }, YRyxNodeAttribute::eNull},
    {"marker",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute*
     {
         YRyxMarker* marker = m.CreateYRyxMarker();
         marker->SetSize(7.0);
         return marker;
     },
     [](YRyxNodeAttribute* a) { return static_cast<YRyxMarker*>(a)->GetSize(); }, YRyxNodeAttribute::eMarker},
    {"skeleton",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute*
     {
         YRyxSkeleton* skeleton = m.CreateYRyxSkeleton();
         skeleton->SetLimbNodeSize(3.0);
         return skeleton;
     },
     [](YRyxNodeAttribute* a) { return static_cast<YRyxSkeleton*>(a)->GetLimbNodeSize(); },
     YRyxNodeAttribute::eSkeleton},
    {"camera",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute*
     {
         YRyxCamera* camera = m.CreateYRyxCamera();
         camera->SetFocalLength(85.0);
         return camera;
     },
     [](YRyxNodeAttribute* a) { return static_cast<YRyxCamera*>(a)->GetFocalLength(); },
     YRyxNodeAttribute::eCamera},
    {"light",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute*
     {
         YRyxLight* light = m.CreateYRyxLight();
         light->SetLightType(YRyxLight::eSpot);
         return light;
     },
     [](YRyxNodeAttribute* a) -> double { return static_cast<YRyxLight*>(a)->GetLightType(); },
     YRyxNodeAttribute::eLight},
    {"camera switcher",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute*
     {
         YRyxCameraSwitcher* switcher = m.CreateYRyxCameraSwitcher();
         switcher->AddCameraName("Left");
         switcher->AddCameraName("Right");
         return switcher;
     },
     [](YRyxNodeAttribute* a) -> double { return static_cast<YRyxCameraSwitcher*>(a)->GetCameraNameCount(); },
     YRyxNodeAttribute::eCameraSwitcher},
    {"mesh", [](YRyxSdkManager& m) { return CopyGeometryWithPoints(m.CreateYRyxMesh()); }, CopyPointCount,
     YRyxNodeAttribute::eMesh},
    {"NURBS", [](YRyxSdkManager& m) { return CopyGeometryWithPoints(m.CreateYRyxNurb()); }, CopyPointCount,
     YRyxNodeAttribute::eNurbs},
    {"patch", [](YRyxSdkManager& m) { return CopyGeometryWithPoints(m.CreateYRyxPatch()); }, CopyPointCount,
     YRyxNodeAttribute::ePatch},
    {"optical reference",
     [](YRyxSdkManager& m) -> YRyxNodeAttribute* { return m.CreateYRyxOpticalReference(); },
     [](YRyxNodeAttribute*) -> double { return 0.0; }, YRyxNodeAttribute::eOpticalReference},
    {"none", [](YRyxSdkManager&) -> YRyxNodeAttribute* { return nullptr; }, nullptr, -1},
};

// Runs each row against a copy that already holds a null, so one loop covers keeping, replacing
// and removing the old attribute.
TEST_F(NodeCopy, EachAttributeKindIsCopiedIntoOneOfItsKind)
{
    for (const CopyKindCase& c : kCopyKindCases)
    {
        SCOPED_TRACE(c.label);
        YRyxNode* source = manager.CreateYRyxNode("Source");
        YRyxNodeAttribute* from = c.make(manager);
        // In the last row this passes null, which leaves the source without an attribute.
        source->SetNodeAttribute(from);
        // The copy starts with a null of its own.
        YRyxNode* copy = manager.CreateYRyxNode("Copy");
        YRyxNull* own = manager.CreateYRyxNull();
        copy->SetNodeAttribute(own);
        // Read anew in each round, because the counter is never reset between rows.
        const int destroyedBefore = manager.nullsDestroyed;

        *copy = *source;
        YRyxNodeAttribute* to = copy->GetNodeAttribute();
        if (c.copiedType < 0)
        {
            // A source without an attribute clears the copy's own one instead of leaving it in
            // place.
            EXPECT_EQ(to, nullptr);
        }
        else
        {
            // Stops the test here on null, since the checks below dereference the pointer.
            ASSERT_NE(to, nullptr);
            // The copy must get an object of its own; sharing the source's would leave two nodes
            // with one attribute.
            EXPECT_NE(to, from);
            EXPECT_EQ(to->GetAttributeType(), c.copiedType);
            EXPECT_EQ(to->GetNode(), copy);
            EXPECT_EQ(c.value(to), c.value(from));
        }
        // A null onto a null keeps it; any other source replaces it, and it goes.
        const bool kept = c.copiedType == YRyxNodeAttribute::eNull;
        // For the null row, to is still own and the count rises by 0. For the marker row, to is a
        // new object and the count rises by 1. For the last row, to is null, which also differs
        // from own, and the count rises by 1.
        EXPECT_EQ(to == own, kept);
        EXPECT_EQ(manager.nullsDestroyed - destroyedBefore, kept ? 0 : 1);
        EXPECT_EQ(source->GetNodeAttribute(), from);
        // Both nodes go after the count has been compared, so nothing destroyed here can enter
        // this round's difference.
        manager.DestroyYRyxNode(source, true);
        manager.DestroyYRyxNode(copy, true);
    }
}

// With the same kind on both sides the existing attribute object is kept and filled, so the names
// it had before remain.
TEST_F(NodeCopy, SwitcherOntoASwitcherAppendsItsNames)
{
    YRyxNode* source = manager.CreateYRyxNode("Source");
    YRyxCameraSwitcher* from = manager.CreateYRyxCameraSwitcher();
    from->AddCameraName("Left");
    source->SetNodeAttribute(from);
    YRyxNode* copy = manager.CreateYRyxNode("Copy");
    YRyxCameraSwitcher* own = manager.CreateYRyxCameraSwitcher();
    own->AddCameraName("Top");
    copy->SetNodeAttribute(own);

    *copy = *source;
    ASSERT_EQ(copy->GetCameraSwitcher(), own);
    ASSERT_EQ(own->GetCameraNameCount(), 2);
    // The copy's own "Top" comes first, so the appended name lands at index 1 and the count is 1 +
    // 1 = 2.
    EXPECT_STREQ(own->GetCameraName(1), "Left");
}

TEST_F(NodeCopy, SettingsPivotsLimitsAndTakesAreCopiedNameAndHierarchyStay)
{
    YRyxNode* aim = manager.CreateYRyxNode("Aim");
    YRyxNode* source = manager.CreateYRyxNode("Source");
    source->SetTarget(aim);
    source->SetPostTargetRotation(YRyxVector4(0, 90, 0));
    source->SetTargetUpVector(YRyxVector4(0, 0, 1));
    source->SetVisibility(false);
    source->SetShadingMode(YRyxNode::eShadingWire);
    source->SetMultiLayer(true);
    source->SetMultiTakeMode(YRyxNode::eMultiTakeOff);
    source->mCullingType = 2;
    for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        // Makes the values differ between the two sets, so a copy that mixed them up would show. A
        // set with enum value 0 gives k = 1 and a pre-rotation of 10; one with value 1 gives 2 and
        // 20.
        const double k = int(set) + 1.0;
        source->SetRotationOffset(set, YRyxVector4(k, 0, 0));
        source->SetRotationPivot(set, YRyxVector4(0, k, 0));
        source->SetRotationPivotUpdateOffset(set, YRyxVector4(0, 0, k));
        source->SetPreRotation(set, YRyxVector4(10 * k, 0, 0));
        source->SetPostRotation(set, YRyxVector4(0, 10 * k, 0));
        source->SetScalingPivot(set, YRyxVector4(0, 0, 10 * k));
        source->SetScalingPivotUpdateOffset(set, YRyxVector4(k, k, 0));
        // each of these places the node or its geometry too
        source->SetScalingOffset(set, YRyxVector4(9, 9, 9));
        source->SetGeometricTranslation(set, YRyxVector4(9, 9, 9));
        source->SetGeometricRotation(set, YRyxVector4(0, 0, 9 * k));
        source->SetGeometricScaling(set, YRyxVector4(1, 2, k));
        source->SetRotationOrder(set, eEulerZYX);
        // True for the destination set alone, so the flag too tells the sets apart.
        source->SetUseRotationSpaceForLimitOnly(set, set == YRyxNode::eDestinationSet);
        source->SetPivotState(set, YRyxNode::ePivotActive);
    }
    // A reference to the source's live limits, so the calls below change the node itself.
    YRyxNodeLimits& limits = *source->GetLimits();
    limits.mRotationLimits.SetLimitMin(YRyxVector4(-45, 0, 0));
    // The middle flag differs from its neighbours, so flags that were merged into one would be
    // noticed.
    limits.mRotationLimits.SetLimitMinActive(true, false, true);
    limits.mScalingLimits.SetLimitMax(YRyxVector4(2, 2, 2));
    limits.SetTranslationLimitActive(true);
    limits.SetRotationLimitActive(true);
    source->SetDefaultT(YRyxVector4(5, 0, 0));
    source->SetDefaultR(YRyxVector4(0, 30, 0));
    source->SetDefaultS(YRyxVector4(1, 2, 3));
    // A node already has one take when it is created, so "Walk" gets index 1.
    source->CreateTakeNode("Walk");
    source->SetCurrentTakeNode(1);
    // One key on a curve of the new take shows later that the take's animation came across, not
    // just its name.
    CurveAt(source->GetTakeNode(1), "T/X")->KeyAdd(Seconds(1.0));

    YRyxNode* parent = manager.CreateYRyxNode("Parent");
    YRyxNode* copy = manager.CreateYRyxNode("Copy");
    YRyxNode* child = manager.CreateYRyxNode("Child");
    parent->AddChild(copy);
    copy->AddChild(child);
    // Caches and states filled before the copy.
    EXPECT_EQ(copy->GetLocalFromDefaultTake().mMatrix.mData[12], 0.0);
    // Any id other than 0xFFFFFFFF would do; the copy must put both back to that value.
    copy->SetLocalStateId(7, false);
    copy->SetGlobalStateId(7, false);

    *copy = *source;
    // The target is a plain link to another node: both nodes aim at the same one, and it is not
    // cloned.
    EXPECT_EQ(copy->GetTarget(), aim);
    EXPECT_EQ(copy->GetPostTargetRotation(), YRyxVector4(0, 90, 0));
    EXPECT_EQ(copy->GetTargetUpVector(), YRyxVector4(0, 0, 1));
    EXPECT_FALSE(copy->GetVisibility());
    EXPECT_EQ(copy->GetShadingMode(), YRyxNode::eShadingWire);
    EXPECT_TRUE(copy->GetMultiLayer());
    EXPECT_EQ(copy->GetMultiTakeMode(), YRyxNode::eMultiTakeOff);
    EXPECT_EQ(copy->mCullingType, 2);
    for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        SCOPED_TRACE(set);
        // A braced list of member pointers needs them all to be of one type. The loop compares the
        // copy with the source, which also covers the scaling offset that was set to the same
        // value in both sets.
        for (auto get : {&YRyxNode::GetRotationOffset, &YRyxNode::GetRotationPivot,
                         &YRyxNode::GetRotationPivotUpdateOffset, &YRyxNode::GetPreRotation,
                         &YRyxNode::GetPostRotation, &YRyxNode::GetScalingOffset, &YRyxNode::GetScalingPivot,
                         &YRyxNode::GetScalingPivotUpdateOffset})
            EXPECT_EQ((copy->*get)(set), (source->*get)(set));
        for (auto get : {&YRyxNode::GetGeometricTranslation, &YRyxNode::GetGeometricRotation,
                         &YRyxNode::GetGeometricScaling})
            EXPECT_EQ((copy->*get)(set), (source->*get)(set));
        ERotationOrder order;
        copy->GetRotationOrder(set, order);
        EXPECT_EQ(order, eEulerZYX);
        EXPECT_EQ(copy->GetUseRotationSpaceForLimitOnly(set), set == YRyxNode::eDestinationSet);
        YRyxNode::EPivotState state;
        copy->GetPivotState(set, state);
        EXPECT_EQ(state, YRyxNode::ePivotActive);
    }
    // the default transform, which the properties hold, and not the default take's copy alone
    YRyxVector4 t, r, scaling;
    copy->GetDefaultT(t);
    copy->GetDefaultR(r);
    copy->GetDefaultS(scaling);
    // Compares x, y and z; the fourth component is left out.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(t[c], (YRyxVector4(5, 0, 0)[c]));
        EXPECT_EQ(r[c], (YRyxVector4(0, 30, 0)[c]));
        EXPECT_EQ(scaling[c], (YRyxVector4(1, 2, 3)[c]));
    }
    const YRyxNodeLimits& copied = *copy->GetLimits();
    EXPECT_EQ(copied.mRotationLimits.GetLimitMin(), YRyxVector4(-45, 0, 0));
    bool x, y, z;
    copied.mRotationLimits.GetLimitMinActive(x, y, z);
    // The source had x and z on and y off.
    EXPECT_TRUE(x && !y && z);
    EXPECT_EQ(copied.mScalingLimits.GetLimitMax(), YRyxVector4(2, 2, 2));
    EXPECT_TRUE(copied.GetTranslationLimitActive());
    EXPECT_TRUE(copied.GetRotationLimitActive());
    // The source set a scaling maximum but never switched scaling limits on, so the copy must have
    // the value with the flag still off.
    EXPECT_FALSE(copied.GetScalingLimitActive());
    // The copy stays its own limited node: its rotation flag reaches its own property only.
    EXPECT_EQ(copied.GetLimitedNode(), copy);
    EXPECT_TRUE(copy->GetRotationActive());
    // Switching the flag off on the copy must leave the source's on, which shows that the two
    // nodes do not share the property.
    copy->GetLimits()->SetRotationLimitActive(false);
    EXPECT_FALSE(copy->GetRotationActive());
    EXPECT_TRUE(source->GetRotationActive());

    // The take each node starts with, plus "Walk". The checks by index below depend on this count.
    ASSERT_EQ(copy->GetTakeNodeCount(), 2);
    EXPECT_EQ(copy->GetCurrentTakeNodeIndex(), 1);
    EXPECT_STREQ(copy->GetTakeNodeName(1), "Walk");
    EXPECT_EQ(CurveAt(copy->GetTakeNode(1), "T/X")->KeyGetCount(), 1);
    // The take is a separate object, so later edits to the copy's animation stay out of the
    // source.
    EXPECT_NE(copy->GetTakeNode(1), source->GetTakeNode(1));
    // Both caches and states were reset: the matrix comes from the copied default take.
    EXPECT_EQ(copy->GetLocalFromDefaultTake().mMatrix.mData[12], 5.0);
    EXPECT_EQ(copy->GetLocalStateId(), 0xFFFFFFFFu);
    EXPECT_EQ(copy->GetGlobalStateId(), 0xFFFFFFFFu);

    // The name given at creation stays, read back with its "Model::" prefix.
    EXPECT_STREQ(copy->GetName(), "Model::Copy");
    EXPECT_EQ(copy->GetParent(), parent);
    ASSERT_EQ(copy->GetChildCount(), 1);
    EXPECT_EQ(copy->GetChild(0), child);
    // The copy's child was not moved or linked to the source either.
    EXPECT_EQ(source->GetChildCount(), 0);
}

// Two managers, each with a scene and a node of the same name, so an entry that went to the wrong
// registry could not be told by name; the entities and their node counts tell it.
TEST_F(NodeCopy, OntoANodeOfAnotherManagersRegistry)
{
    YRyxSdkManager other;
    YRyxScene* otherScene = other.CreateYRyxScene();
    YRyxNode* source = other.CreateYRyxNode("Cube");
    otherScene->GetRootNode()->AddChild(source);
    source->SetNodeAttribute(other.CreateYRyxMarker());
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* copy = manager.CreateYRyxNode("Cube");
    scene->GetRootNode()->AddChild(copy);
    // Counted after both nodes have joined their scenes, so the assignment itself must leave both
    // numbers unchanged.
    const int nodes = scene->GetEntity()->GetNodeCount();
    const int otherNodes = otherScene->GetEntity()->GetNodeCount();

    *copy = *source;
    EXPECT_EQ(copy->GetEntity(), scene->GetEntity());
    EXPECT_EQ(source->GetEntity(), otherScene->GetEntity());
    EXPECT_EQ(scene->GetEntity()->GetNodeCount(), nodes);
    EXPECT_EQ(otherScene->GetEntity()->GetNodeCount(), otherNodes);
    // The new marker is the copy's manager's: the other manager does not list it.
    ASSERT_NE(copy->GetMarker(), nullptr);
    EXPECT_FALSE(other.DestroyYRyxNodeAttribute(copy->GetMarker()));
    // The source's manager goes first; the copy keeps nothing of it.
    other.Clear();
    EXPECT_NE(copy->GetMarker(), nullptr);
    // Returns true because the copy is still registered with its own manager after the other one
    // was cleared.
    EXPECT_TRUE(manager.DestroyYRyxNode(copy, true));
}

// Assigning to the copy changes its properties, which notifies the listener while the assignment
// is still running. One round destroys the copy from there, the other the source, and the
// assignment has to return normally in both.
TEST_F(NodeCopy, AListenerMayDestroyEitherNodeDuringTheCopy)
{
    for (bool destroySource : {false, true})
    {
        SCOPED_TRACE(destroySource ? "source destroyed" : "copy destroyed");
        YRyxNode* source = manager.CreateYRyxNode("Source");
        source->SetNodeAttribute(manager.CreateYRyxCamera());
        source->CreateTakeNode("Walk");
        YRyxNode* copy = manager.CreateYRyxNode("Copy");
        DataListener listener;
        copy->GetProperties()->RegisterNotify(&listener);
        YRyxNode* victim = destroySource ? source : copy;
        bool fired = false;
        listener.onNotify = [&]
        {
            // The victim is destroyed on the first notification alone; later ones would find a
            // pointer to a node already gone.
            if (!fired) manager.DestroyYRyxNode(victim, true);
            fired = true;
        };

        *copy = *source;
        // Shows that the callback really ran, without which the rest of the round would prove
        // nothing.
        EXPECT_FALSE(listener.heard.empty());
        // Two nodes were made and one destroyed. The check is fatal because the survivor is then
        // fetched by index.
        ASSERT_EQ(manager.GetYRyxNodeCount(), 1);
        // The copy may be read in this round alone; in the other one its pointer no longer refers
        // to a node.
        if (destroySource)
        {
            // The copy stopped before the takes.
            EXPECT_EQ(manager.GetYRyxNode(0), copy);
            // One is the take the copy was created with; the source's "Walk" never arrived.
            EXPECT_EQ(copy->GetTakeNodeCount(), 1);
        }
        // Clears inside the loop body, while the listener and the variables its callback captures
        // still exist, since a surviving copy is still registered with them. It also lets the next
        // round start with no nodes.
        manager.Clear();
    }
}

} // namespace

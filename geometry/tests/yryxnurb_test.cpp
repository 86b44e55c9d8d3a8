// NURBS surfaces and patches: settings after construction, knot counts by type, control-point
// grids (hostile counts included), assignment with vectors of their own, and the manager's kinds.
#include "geometry/geometry.h"
#include "scene/tests/scenetest.h"

#include <climits>
#include <memory>
#include <utility>

using namespace scenetest;

namespace
{

using Surfaces = SceneTest;

// Only construction runs before these checks, so they fix what a caller sees when it sets nothing:
// orders and counts of 0, open NURBS directions and linear patch directions.
TEST_F(Surfaces, NewSurfacesAndPatchesStartFromTheirDefaults)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    EXPECT_EQ(nurb->GetAttributeType(), YRyxNodeAttribute::eNurbs);
    EXPECT_EQ(std::string(nurb->GetTypeName()), "Nurb");
    EXPECT_TRUE(TypeFlagsOf(nurb).empty());
    EXPECT_EQ(nurb->GetUOrder() + nurb->GetVOrder(), 0u);
    EXPECT_EQ(nurb->GetUCount() + nurb->GetVCount() + nurb->GetUStep() + nurb->GetVStep(), 0);
    EXPECT_EQ(nurb->GetUType(), YRyxNurb::eOpen);
    EXPECT_EQ(nurb->GetVType(), YRyxNurb::eOpen);
    EXPECT_EQ(nurb->GetSurfaceMode(), 4);
    // Knot and multiplicity vectors stay null until InitControlPoints makes them, so code handed a
    // fresh surface has to allow for null here.
    EXPECT_EQ(nurb->GetUKnotVector(), nullptr);
    EXPECT_EQ(nurb->GetVKnotVector(), nullptr);
    EXPECT_EQ(nurb->GetUMultiplicityVector(), nullptr);
    EXPECT_EQ(nurb->GetVMultiplicityVector(), nullptr);
    EXPECT_FALSE(nurb->GetApplyFlipUV());
    EXPECT_FALSE(nurb->GetApplyFlipLinks());

    YRyxPatch* patch = manager.CreateYRyxPatch();
    EXPECT_EQ(patch->GetAttributeType(), YRyxNodeAttribute::ePatch);
    EXPECT_EQ(std::string(patch->GetTypeName()), "Patch");
    EXPECT_TRUE(TypeFlagsOf(patch).empty());
    EXPECT_EQ(patch->GetUType(), YRyxPatch::eLinear);
    EXPECT_EQ(patch->GetVType(), YRyxPatch::eLinear);
    EXPECT_EQ(patch->GetUCount() + patch->GetVCount() + patch->GetUStep() + patch->GetVStep(), 0);
    EXPECT_FALSE(patch->GetUClosed() || patch->GetVClosed() || patch->GetUCappedBottom() || patch->GetUCappedTop() ||
                 patch->GetVCappedBottom() || patch->GetVCappedTop());
    EXPECT_EQ(patch->GetSurfaceMode(), 4);
}

// The expected numbers follow two rules. An open direction has count + order knots, so 6 points at
// order 4 give 10. Closed and periodic directions have count + 1 + 2 * (order - 1), so the same 6
// points give 6 + 1 + 6 = 13.
TEST_F(Surfaces, KnotCountsFollowOrderCountAndType)
{
    const struct
    {
        unsigned order;
        int count;
        YRyxNurb::ENurbType type;
        // Expected knot count, the same for U and V because the loop gives both directions the
        // same order, count and type.
        int knots;
    } cases[] = {
        {4, 6, YRyxNurb::eOpen, 10},
        {4, 6, YRyxNurb::eClosed, 13},
        {4, 6, YRyxNurb::ePeriodic, 13},
        {3, 5, YRyxNurb::eOpen, 8},
        {4, 3, YRyxNurb::eClosed, 10},
        // Out of an int's range the count is held at the ends rather than wrapping.
        {0, 0, YRyxNurb::ePeriodic, 0},
    };
    for (const auto& c : cases)
    {
        YRyxNurb* nurb = manager.CreateYRyxNurb();
        // The orders go in before the grid because InitControlPoints sizes the knot vectors from
        // the orders in force at that moment.
        nurb->SetOrder(c.order, c.order);
        nurb->InitControlPoints(c.count, c.type, c.count, c.type);
        EXPECT_EQ(nurb->GetUKnotCount(), c.knots) << c.order << " " << c.count << " " << c.type;
        EXPECT_EQ(nurb->GetVKnotCount(), c.knots);
        // A vector exists exactly when there are knots to hold. In the last case the periodic rule
        // gives 0 + 1 - 2 = -1, which is held at 0, and the pointer stays null.
        EXPECT_EQ(nurb->GetUKnotVector() != nullptr, c.knots > 0);
        manager.DestroyYRyxNodeAttribute(nurb);
    }
    // The rule reads the settings as they are now (no vector is made here).
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    // With no points, an open direction's knot count is just its order. UINT_MAX does not fit an
    // int and is reported as INT_MAX, while order 1 gives 1.
    nurb->SetOrder(UINT_MAX, 1);
    EXPECT_EQ(nurb->GetUKnotCount(), INT_MAX);
    EXPECT_EQ(nurb->GetVKnotCount(), 1);
}

TEST_F(Surfaces, InitControlPointsSizesPointsKnotsAndMultiplicities)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(3, 4);
    // The directions differ in order, count and type, so mixing up U and V would show: U has 5 + 3
    // = 8 knots, V has 3 + 1 + 2 * 3 = 10, and the grid has 5 * 3 = 15 points.
    nurb->InitControlPoints(5, YRyxNurb::eOpen, 3, YRyxNurb::eClosed);
    EXPECT_EQ(nurb->GetControlPointsCount(), 15);
    EXPECT_EQ(nurb->GetUKnotCount(), 8);
    EXPECT_EQ(nurb->GetVKnotCount(), 10);
    // Multiplicities have one entry per control point of their direction, not one per knot, and
    // each starts at 1.
    EXPECT_EQ(std::vector<int>(nurb->GetUMultiplicityVector(), nurb->GetUMultiplicityVector() + 5), std::vector<int>(5, 1));
    EXPECT_EQ(std::vector<int>(nurb->GetVMultiplicityVector(), nurb->GetVMultiplicityVector() + 3), std::vector<int>(3, 1));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(nurb->GetControlPoints()[i], YRyxVector4(0, 0, 0, 0)) << i;
    EXPECT_EQ(std::vector<double>(nurb->GetUKnotVector(), nurb->GetUKnotVector() + 8), std::vector<double>(8, 0.0));

    // Counts from a damaged file: negative ones count as 0, a grid beyond an int gives none.
    const struct
    {
        // Requested counts, then the counts expected to remain. A negative count only zeroes its
        // own direction, so -3 x 4 keeps V at 4. A product too large for an int zeroes both: 65536
        // * 65536 is 2^32, which 32-bit arithmetic would wrap to a harmless-looking 0.
        int u, v, uKept, vKept;
    } hostile[] = {{-3, 4, 0, 4}, {-1, -1, 0, 0}, {INT_MAX, 2, 0, 0}, {65536, 65536, 0, 0}};
    for (const auto& h : hostile)
    {
        SCOPED_TRACE(std::to_string(h.u) + " x " + std::to_string(h.v));
        // The same surface is reused, and it still holds the 5 x 3 grid when the first case runs,
        // so the checks below also show that old points and multiplicities are dropped.
        nurb->InitControlPoints(h.u, YRyxNurb::eOpen, h.v, YRyxNurb::eOpen);
        EXPECT_EQ(nurb->GetControlPointsCount(), 0);
        EXPECT_EQ(nurb->GetUCount(), h.uKept);
        EXPECT_EQ(nurb->GetVCount(), h.vKept);
        EXPECT_EQ(nurb->GetUMultiplicityVector(), nullptr);
        // The knot count still follows the rule without any points: V is open with order 4, so a
        // kept count of 4 gives 8 and a kept count of 0 gives 4.
        EXPECT_EQ(nurb->GetVKnotCount(), h.vKept + 4);

        YRyxPatch* patch = manager.CreateYRyxPatch();
        patch->InitControlPoints(h.u, YRyxPatch::eBezier, h.v, YRyxPatch::eCardinal);
        EXPECT_EQ(patch->GetControlPointsCount(), 0);
        EXPECT_EQ(patch->GetUCount(), h.uKept);
        EXPECT_EQ(patch->GetVCount(), h.vKept);
        // The patch is new in each round and starts as eLinear, so this shows that the type is
        // stored even when the grid is refused.
        EXPECT_EQ(patch->GetVType(), YRyxPatch::eCardinal);
    }
}

// Orders changed after the grid: the knot vectors follow the knot counts, so that every reader
// taking the count as the length (a copy among them) stays inside them.
TEST_F(Surfaces, KnotVectorsFollowOrdersSetAfterTheGrid)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(4, 4);
    nurb->InitControlPoints(6, YRyxNurb::eOpen, 4, YRyxNurb::ePeriodic);
    ASSERT_EQ(nurb->GetUKnotCount(), 10);
    // Values from 1 up leave no zero among the old knots, so the zeros added by growth can be told
    // apart from the kept ones.
    for (int i = 0; i < 10; ++i)
        nurb->GetUKnotVector()[i] = i + 1;
    // U goes from 6 + 4 = 10 knots to 6 + 6 = 12, while periodic V shrinks from 4 + 1 + 2 * 3 = 11
    // to 4 + 1 + 2 * 1 = 7. One call must handle both directions. Growth keeps the old knots and
    // appends zeros.
    nurb->SetOrder(6, 2);
    ASSERT_EQ(nurb->GetUKnotCount(), 12);
    ASSERT_EQ(nurb->GetVKnotCount(), 7);
    const std::vector<double> grown{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0};
    EXPECT_EQ(std::vector<double>(nurb->GetUKnotVector(), nurb->GetUKnotVector() + 12), grown);
    YRyxNurb* copy = manager.CreateYRyxNurb();
    *copy = *nurb;
    EXPECT_EQ(std::vector<double>(copy->GetUKnotVector(), copy->GetUKnotVector() + 12), grown);
    // Order 1 leaves 6 + 1 = 7 U knots. Shrinking keeps the front of the vector and cuts the tail.
    nurb->SetOrder(1, 2);
    EXPECT_EQ(std::vector<double>(nurb->GetUKnotVector(), nurb->GetUKnotVector() + 7),
              std::vector<double>(grown.begin(), grown.begin() + 7));
}

// Orders from a damaged file far beyond the grid: refused, with the surface as it was, whether
// they come after the grid or before it; orders a valid surface can have pass by either road.
TEST_F(Surfaces, OrdersFarBeyondTheGridLeaveTheSurfaceAsItWas)
{
    YRyxNurb* nurb = manager.CreateYRyxNurb();
    nurb->SetOrder(4, 4);
    ASSERT_TRUE(nurb->InitControlPoints(4, YRyxNurb::eOpen, 4, YRyxNurb::eOpen));
    for (int i = 0; i < 8; ++i)
        nurb->GetUKnotVector()[i] = i;
    const double* knots = nurb->GetUKnotVector();
    // Each pair has one order out of reach and one valid one, so a refusal must also leave the
    // valid direction alone. The pair with 33 sits just past the limit for this 4 x 4 grid, since
    // 32 is accepted below.
    for (const auto& [u, v] : {std::pair{0x7FFFFFF0u, 4u}, {4u, 0x7FFFFFF0u}, {33u, 4u}})
    {
        EXPECT_FALSE(nurb->SetOrder(u, v)) << u << " " << v;
        EXPECT_EQ(nurb->GetUOrder() + nurb->GetVOrder(), 8u);
        EXPECT_EQ(nurb->GetUKnotCount(), 8);
        EXPECT_EQ(nurb->GetVKnotCount(), 8);
        // The same pointer as before the calls: a refused SetOrder does not reallocate, so
        // pointers that callers already hold stay usable.
        EXPECT_EQ(nurb->GetUKnotVector(), knots);
    }
    EXPECT_EQ(nurb->GetUKnotVector()[7], 7.0);
    // Above the points but within reach of a degenerate grid.
    EXPECT_TRUE(nurb->SetOrder(5, 32));
    EXPECT_EQ(nurb->GetVKnotCount(), 36);

    YRyxNurb* early = manager.CreateYRyxNurb();
    // Without a grid there is nothing to measure the order against, so SetOrder accepts it and the
    // check falls to InitControlPoints, which then refuses and leaves no grid or vectors.
    EXPECT_TRUE(early->SetOrder(0x7FFFFFF0u, 4));
    EXPECT_FALSE(early->InitControlPoints(4, YRyxNurb::eOpen, 4, YRyxNurb::eOpen));
    EXPECT_EQ(early->GetControlPointsCount(), 0);
    EXPECT_EQ(early->GetUCount(), 0);
    EXPECT_EQ(early->GetUKnotVector(), nullptr);
    EXPECT_EQ(early->GetUMultiplicityVector(), nullptr);
    // Orders set first, then a grid that has the points for them.
    EXPECT_TRUE(early->SetOrder(40, 2));
    // Order 40 passes here although 33 was refused above, because the limit grows with the grid.
    // Closed U has 40 + 1 + 2 * 39 = 119 knots and open V has 2 + 2 = 4.
    ASSERT_TRUE(early->InitControlPoints(40, YRyxNurb::eClosed, 2, YRyxNurb::eOpen));
    EXPECT_EQ(early->GetUKnotCount(), 119);
    EXPECT_EQ(early->GetVKnotCount(), 4);
    // The flip sets the exchanged orders on the grid before it exchanges the grid.
    YRyxGeometryConverter* converter = manager.CreateYRyxGeometryConverter();
    // During the flip, order 40 sits for a moment on the direction with 2 points. The order check
    // has to let that through, or the flipped surface could not end up with orders 2 and 40.
    YRyxNurb* flipped = converter->FlipNurb(early, true, false);
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(flipped->GetUOrder(), 2u);
    EXPECT_EQ(flipped->GetVOrder(), 40u);
    EXPECT_EQ(flipped->GetVKnotCount(), 119);
    manager.DestroyYRyxGeometryConverter(converter);
}

// A copy has the source's values in vectors of its own, with the geometry's part (points, links,
// shapes, pivot) and every setting.
TEST_F(Surfaces, AssignmentCopiesSettingsAndOwnVectors)
{
    YRyxNurb* source = manager.CreateYRyxNurb();
    source->SetOrder(2, 3);
    source->InitControlPoints(2, YRyxNurb::ePeriodic, 3, YRyxNurb::eOpen);
    source->SetStep(7, 9);
    source->SetSurfaceMode(YRyxGeometry::ESurfaceMode(-2));
    source->SetApplyFlipUV(true);
    for (int i = 0; i < source->GetUKnotCount(); ++i)
        source->GetUKnotVector()[i] = 0.5 * i;
    for (int i = 0; i < source->GetVKnotCount(); ++i)
        source->GetVKnotVector()[i] = -1.0 * i;
    source->GetVMultiplicityVector()[2] = 3;
    source->GetControlPoints()[5] = YRyxVector4(1, 2, 3, 0.5);
    source->AddLink(manager.CreateYRyxLink());
    source->AddShape(manager.CreateYRyxShape(), "Smile");

    YRyxNurb* copy = manager.CreateYRyxNurb();
    // The target starts with a larger grid, other types and a flag the source lacks, so the
    // assignment must replace old contents and clear settings, not just fill an empty object.
    copy->SetOrder(4, 4);
    copy->InitControlPoints(9, YRyxNurb::eClosed, 9, YRyxNurb::eClosed);
    copy->SetApplyFlipLinks(true);
    *copy = *source;
    EXPECT_EQ(copy->GetUOrder(), 2u);
    EXPECT_EQ(copy->GetVOrder(), 3u);
    EXPECT_EQ(copy->GetUType(), YRyxNurb::ePeriodic);
    EXPECT_EQ(copy->GetUStep(), 7);
    EXPECT_EQ(copy->GetVStep(), 9);
    EXPECT_EQ(copy->GetSurfaceMode(), -2);
    EXPECT_TRUE(copy->GetApplyFlipUV());
    EXPECT_FALSE(copy->GetApplyFlipLinks());
    ASSERT_EQ(copy->GetUKnotCount(), 5);
    ASSERT_EQ(copy->GetVKnotCount(), 6);
    EXPECT_NE(copy->GetUKnotVector(), source->GetUKnotVector());
    EXPECT_EQ(std::vector<double>(copy->GetUKnotVector(), copy->GetUKnotVector() + 5),
              (std::vector<double>{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(copy->GetVKnotVector()[5], -5.0);
    EXPECT_EQ(std::vector<int>(copy->GetVMultiplicityVector(), copy->GetVMultiplicityVector() + 3),
              (std::vector<int>{1, 1, 3}));
    EXPECT_EQ(copy->GetControlPoints()[5], YRyxVector4(1, 2, 3, 0.5));
    EXPECT_EQ(copy->GetLinkCount(), 1);
    EXPECT_STREQ(copy->GetShapeName(0), "Smile");
    // Writing to the copy and reading the source back proves the vectors are separate, beyond the
    // pointer comparison above.
    copy->GetUKnotVector()[1] = 99.0;
    copy->GetUMultiplicityVector()[0] = 4;
    EXPECT_EQ(source->GetUKnotVector()[1], 0.5);
    EXPECT_EQ(source->GetUMultiplicityVector()[0], 1);

    YRyxPatch* patch = manager.CreateYRyxPatch();
    patch->InitControlPoints(2, YRyxPatch::eBSpline, 2, YRyxPatch::eBezierQuadric);
    patch->GetControlPoints()[3] = YRyxVector4(4, 5, 6, 1);
    patch->SetStep(3, 4);
    patch->SetClosed(true, false);
    patch->SetUCapped(false, true);
    patch->SetVCapped(true, false);
    patch->SetSurfaceMode(YRyxGeometry::ESurfaceMode(1));
    YRyxPatch* patchCopy = manager.CreateYRyxPatch();
    // The opposite of the source's closed flags, so both must be overwritten, one in each
    // direction.
    patchCopy->SetClosed(false, true);
    *patchCopy = *patch;
    EXPECT_EQ(patchCopy->GetUType(), YRyxPatch::eBSpline);
    EXPECT_EQ(patchCopy->GetVType(), YRyxPatch::eBezierQuadric);
    EXPECT_EQ(patchCopy->GetUCount() * patchCopy->GetVCount(), 4);
    EXPECT_EQ(patchCopy->GetControlPoints()[3], YRyxVector4(4, 5, 6, 1));
    EXPECT_EQ(patchCopy->GetVStep(), 4);
    EXPECT_TRUE(patchCopy->GetUClosed());
    EXPECT_FALSE(patchCopy->GetVClosed());
    EXPECT_EQ((std::vector<bool>{patchCopy->GetUCappedBottom(), patchCopy->GetUCappedTop(), patchCopy->GetVCappedBottom(),
                                 patchCopy->GetVCappedTop()}),
              (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(patchCopy->GetSurfaceMode(), 1);
}

// A derived manager makes its own surfaces and patches, or none.
class SurfaceManager : public YRyxSdkManager
{
public:
    YRyxNurb* AllocateYRyxNurb() override
    {
        // Counted before the refusal is decided, so refused requests are included. Two refused and
        // two successful creations make the 4 expected in the test below.
        ++nurbs;
        return refuse ? nullptr : YRyxSdkManager::AllocateYRyxNurb();
    }
    YRyxPatch* AllocateYRyxPatch() override
    {
        ++patches;
        return refuse ? nullptr : YRyxSdkManager::AllocateYRyxPatch();
    }

    bool refuse = false;
    int nurbs = 0;
    int patches = 0;
};

TEST(SurfaceKinds, ManagerMakesListsAndFreesSurfacesAndPatches)
{
    auto manager = std::make_unique<SurfaceManager>();
    manager->refuse = true;
    // A null from the allocate override must come back as null from the create call.
    EXPECT_EQ(manager->CreateYRyxNurb(), nullptr);
    EXPECT_EQ(manager->CreateYRyxPatch(), nullptr);
    manager->refuse = false;
    YRyxNurb* nurb = manager->CreateYRyxNurb();
    YRyxPatch* patch = manager->CreateYRyxPatch();
    EXPECT_EQ(manager->nurbs + manager->patches, 4);
    EXPECT_EQ(&nurb->GetSdkManager(), manager.get());
    EXPECT_TRUE(manager->DestroyYRyxNodeAttribute(nurb));
    // The manager no longer knows this pointer, so the second call returns false and sets
    // eObjectNotFound.
    EXPECT_FALSE(manager->DestroyYRyxNodeAttribute(nurb));
    EXPECT_EQ(manager->GetLastErrorID(), YRyxSdkManager::eObjectNotFound);

    // Left alive, attached with links and shapes: the manager frees them all.
    YRyxNode* node = manager->CreateYRyxNode("Sheet");
    patch->InitControlPoints(4, YRyxPatch::eBezier, 4, YRyxPatch::eBezier);
    patch->AddLink(manager->CreateYRyxLink());
    patch->AddShape(manager->CreateYRyxShape(), "Bulge");
    node->SetNodeAttribute(patch);
    manager->Clear();
    EXPECT_EQ(manager->GetYRyxNodeCount(), 0);
    EXPECT_EQ(manager->GetYRyxLinkCount(), 0);
    // Ownership leaves the unique_ptr so that the object is deleted exactly once, here through a
    // base pointer. That requires YRyxSdkManager to have a virtual destructor.
    YRyxSdkManager* base = manager.release();
    delete base;
}

} // namespace

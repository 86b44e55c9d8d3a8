// The hierarchy: kinds, names, paths with instances, the DAG walk, deletion.
#include "sornapi/tests/scenetest.h"

#include <algorithm>
#include <vector>

namespace
{
// |group
//   |cam (transform) > camShape (camera)
//   |arm (joint) > |hand (joint)
// |other
//   |cam (transform, a second node of that name) > camShape
// |shared (a transform under |group and under |other)
const char* const kHierarchy = "node transform group\n"
                               "node transform cam -parent |group\n"
                               "node camera camShape -parent |group|cam\n"
                               "node joint arm -parent |group\n"
                               "node joint hand -parent |group|arm\n"
                               "node transform other\n"
                               "node transform cam -parent |other\n"
                               "node camera camShape -parent |other|cam\n"
                               "node transform shared -parent |group\n"
                               "instance |group|shared -parent |other\n";

using Scene = SceneTest;

TEST_F(Scene, KindsAnswerForWhatTheyDeriveFrom)
{
    load("node joint j\nnode spotLight spot\nnode camera c -also 275\nnode node plain");
    struct Case
    {
        const char* name;
        HFn::Type kind;
        bool has;
    };
    const Case cases[] = {
        {"j", HFn::kJoint, true},         {"j", HFn::kTransform, true},
        {"j", HFn::kDagNode, true},       {"j", HFn::kDependencyNode, true},
        {"j", HFn::kLookAt, false},       {"spot", HFn::kSpotLight, true},
        {"spot", HFn::kLight, true},      {"spot", HFn::kPointLight, false},
        {"spot", HFn::kTransform, false}, {"c", HFn::kCamera, true},
        {"c", HFn::kPlainNullKind, true}, {"plain", HFn::kDagNode, false},
        {"plain", HFn::kInvalid, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(object(c.name).hasFn(c.kind), c.has) << c.name << " " << c.kind;
    EXPECT_EQ(object("j").apiType(), HFn::kJoint);
    // a handle to a deleted node keeps its kind but no longer answers for its extra kinds
    const HObject camera = object("c");
    ASSERT_TRUE(run("delete c"));
    EXPECT_TRUE(camera.hasFn(HFn::kCamera));
    EXPECT_FALSE(camera.hasFn(HFn::kPlainNullKind));
}

// The list of kinds holds each kind once, after the kind it derives from, found again by its name;
// the kinds of nodes and of attributes are all there.
TEST_F(Scene, KindsAreListedEachAfterItsBase)
{
    std::vector<HFn::Type> seen;
    for (const HKindInfo* kind : HKinds::all())
    {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kind->code), 0) << kind->name;
        if (kind->parent != HFn::kInvalid)
        {
            EXPECT_NE(std::find(seen.begin(), seen.end(), kind->parent), seen.end()) << kind->name;
        }
        EXPECT_EQ(HKinds::byName(kind->name), kind);
        seen.push_back(kind->code);
    }
    for (HFn::Type code : {HFn::kDependencyNode, HFn::kTransform, HFn::kSpotLight, HFn::kSkinCluster, HFn::kNumericAttribute})
        EXPECT_NE(std::find(seen.begin(), seen.end(), code), seen.end()) << code;
}

TEST_F(Scene, NamesAreUniqueAmongSiblingsAndTakenNamesGetANumber)
{
    load(kHierarchy);
    std::string error;
    EXPECT_EQ(scene().create(HFn::kTransform, "cam", path("|group").nodes().back(), true, error), nullptr);
    EXPECT_EQ(error, "the name \"cam\" is taken");
    // top-level hierarchy nodes and other nodes share one name space
    EXPECT_EQ(scene().create(HFn::kDependencyNode, "group", 0, true, error), nullptr);
    EXPECT_EQ(scene().create(HFn::kTransform, "cam", path("|group").nodes().back(), false, error)->name,
              "cam1");
    EXPECT_EQ(scene().create(HFn::kTransform, "", 0, false, error)->name, "transform1");
    EXPECT_EQ(scene().create(HFn::kTransform, "1bad", 0, true, error), nullptr);
    EXPECT_EQ(scene().create(HFn::kTransform, "1bad", 0, false, error)->name, "_1bad");
    EXPECT_EQ(scene().create(HFn::kLight, "l", 0, false, error), nullptr); // no node is only a light
    const HSceneNode* plain = scene().create(HFn::kDependencyNode, "plain", 0, true, error);
    EXPECT_EQ(scene().create(HFn::kCamera, "c", plain->serial, false, error),
              nullptr); // not in the hierarchy

    HFnDependencyNode fn(object("|group|arm"));
    EXPECT_EQ(fn.setName("cam").str(), "cam2"); // its parent already has cam and cam1
    EXPECT_EQ(fn.setName("ns:arm").str(), "ns_arm"); // no namespace ns yet
    ASSERT_TRUE(scene().addNamespace("ns", error)) << error;
    EXPECT_EQ(fn.setName("ns:arm").str(), "ns:arm");
    EXPECT_EQ(fn.name().str(), "ns:arm");
}

TEST_F(Scene, PathsNameNodesFullyPartiallyAndPerInstance)
{
    load(kHierarchy);
    struct Case
    {
        const char* name;
        const char* full;
        const char* partial;
        unsigned length;
        unsigned instance;
    };
    const Case cases[] = {
        {"|group|cam|camShape", "|group|cam|camShape", "group|cam|camShape", 3, 0},
        {"other|cam", "|other|cam", "other|cam", 2, 0},
        {"arm|hand", "|group|arm|hand", "hand", 3, 0},
        {"hand", "|group|arm|hand", "hand", 3, 0},
        {"|group|shared", "|group|shared", "group|shared", 2, 0},
        {"other|shared", "|other|shared", "other|shared", 2, 1},
    };
    for (const Case& c : cases)
    {
        const HDagPath p = path(c.name);
        EXPECT_EQ(p.fullPathName().str(), c.full) << c.name;
        EXPECT_EQ(p.partialPathName().str(), c.partial) << c.name;
        EXPECT_EQ(p.length(), c.length) << c.name;
        EXPECT_EQ(p.instanceNumber(), c.instance) << c.name;
    }
    EXPECT_TRUE(path("|other|shared").isInstanced());
    EXPECT_FALSE(path("hand").isInstanced());
    HDagPathArray all;
    ASSERT_TRUE(HDagPath::getAllPathsTo(object("|group|shared"), all));
    ASSERT_EQ(all.length(), 2u);
    EXPECT_EQ(all[0], path("|group|shared"));
    EXPECT_EQ(all[1], path("|other|shared"));
    HDagPath first;
    ASSERT_TRUE(HDagPath::getAPathTo(object("|group|shared"), first));
    EXPECT_EQ(first, path("|group|shared"));
    EXPECT_FALSE(path("|group|shared") == path("|other|shared"));

    std::string error;
    std::uint64_t serial = 0;
    HNodePath nodes;
    EXPECT_FALSE(scene().resolve("cam", serial, nodes, error));
    EXPECT_EQ(error, "more than one object matches name \"cam\"");
    EXPECT_FALSE(scene().resolve("shared", serial, nodes, error)); // two paths
    EXPECT_FALSE(scene().resolve("|cam", serial, nodes, error));
    EXPECT_EQ(error, "no object matches name \"|cam\"");
    EXPECT_FALSE(scene().resolve("group||cam", serial, nodes, error));
}

TEST_F(Scene, PathsThroughInstancesFollowEachNodesParentsInOrder)
{
    // x under |a|m (m also under |b), then under |d, then at the top
    load("node transform a\nnode transform b\nnode transform d\nnode transform m -parent |a\n"
         "instance |a|m -parent |b\nnode transform x -parent |a|m\ninstance |a|m|x -parent |d\n"
         "instance |d|x -parent |\n");
    std::vector<std::string> full;
    for (const HNodePath& p : scene().pathsTo(object("|d|x").serial()))
        full.push_back(scene().fullPathName(p));
    EXPECT_EQ(full, (std::vector<std::string>{"|a|m|x", "|b|m|x", "|d|x", "|x"}));
    EXPECT_TRUE(scene().pathsTo(object("defaultShaderList1").serial()).empty()); // not in the hierarchy

    // isFirstPath tells the path getAPathTo gives from the others, before and after m's first parent goes
    auto firstPaths = [&]
    {
        std::vector<std::string> firsts;
        for (HItDag it(HItDag::kDepthFirst, HFn::kInvalid); !it.isDone(); it.next())
        {
            HDagPathArray all;
            HDagPath first;
            EXPECT_TRUE(HDagPath::getAllPathsTo(it.currentItem(), all));
            EXPECT_TRUE(HDagPath::getAPathTo(it.currentItem(), first));
            for (unsigned i = 0; i < all.length(); ++i)
            {
                EXPECT_EQ(all[i].isFirstPath(), all[i] == first) << all[i].fullPathName().str();
                if (all[i].isFirstPath()) firsts.push_back(all[i].fullPathName().str());
            }
        }
        // the walk meets an instanced node once per path
        std::sort(firsts.begin(), firsts.end());
        firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
        return firsts;
    };
    EXPECT_EQ(firstPaths(), (std::vector<std::string>{"|a", "|a|m", "|a|m|x", "|b", "|d"}));
    const HDagPath old = path("|a|m|x");
    EXPECT_FALSE(path("|b|m|x").isFirstPath());
    EXPECT_TRUE(old.isFirstPath());
    HDagPath head = old;
    ASSERT_TRUE(head.pop(3));
    EXPECT_FALSE(head.isFirstPath()) << "no path at all";
    ASSERT_TRUE(scene().removeParent(object("|a|m").serial(), object("|a").serial()));
    EXPECT_EQ(firstPaths(), (std::vector<std::string>{"|a", "|b", "|b|m", "|b|m|x", "|d"}));
    EXPECT_FALSE(old.isFirstPath()) << "a path no longer in the hierarchy";
    EXPECT_FALSE(HDagPath().isFirstPath());
}

// A path found valid is remembered so until the hierarchy changes: every road that parts a node from
// its parent ends it, and changes that keep the links do not.
TEST_F(Scene, PathsStayValidOnlyWhileEveryLinkHolds)
{
    enum Direct
    {
        kCommand,
        kTakeSharedOutOfGroup,
        kRenameArm,
    };
    struct Case
    {
        Direct direct;
        const char* command;
        const char* path;
        bool valid;
    };
    const Case cases[] = {
        {kCommand, "delete |group|arm", "|group|arm|hand", false},
        {kCommand, "parent |group|arm|hand |other", "|group|arm|hand", false},
        {kCommand, "file -f -new", "|group|cam", false},
        {kTakeSharedOutOfGroup, "", "|group|shared", false},
        {kTakeSharedOutOfGroup, "", "|other|shared", true},
        {kRenameArm, "", "|group|arm|hand", true},
        {kCommand, "createNode transform -p |group", "|group|cam|camShape", true},
        {kCommand, "connectAttr |group.translateX |other.translateY", "|other|cam", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + c.path);
        host().resetSession();
        load(kHierarchy);
        HDagPath p = path(c.path);
        ASSERT_TRUE(p.isValid());
        HDagPath shorter = p;
        ASSERT_TRUE(shorter.pop());
        ASSERT_TRUE(shorter.isValid());
        HDagPath pushed = shorter;
        ASSERT_TRUE(pushed.push(p.node()));
        std::string error;
        if (c.direct == kCommand) { ASSERT_TRUE(run(c.command)) << err.str(); }
        if (c.direct == kTakeSharedOutOfGroup)
        {
            ASSERT_TRUE(scene().removeParent(object("|group|shared").serial(), object("|group").serial()));
        }
        if (c.direct == kRenameArm)
        {
            ASSERT_TRUE(scene().rename(object("|group|arm").serial(), "leg", true, error));
        }
        for (const HDagPath& each : {p, pushed})
        {
            EXPECT_EQ(each.isValid(), c.valid);
            HStatus status;
            EXPECT_EQ(each.length(&status), p.nodes().size());
            EXPECT_EQ(bool(status), c.valid);
            EXPECT_EQ(each.node().isNull(), !c.valid);
        }
    }
}

// A file can make a hierarchy as deep as it has nodes: walks over it must not nest once per level.
TEST_F(Scene, DeepChainsArePathedAndListedWithoutStackPerLevel)
{
    const std::vector<std::uint64_t> serials = chain(5000);
    ASSERT_EQ(serials.size(), 5000u);
    std::vector<HNodePath> paths;
    RunOnSmallStack([&] { paths = scene().pathsTo(serials.back()); });
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], serials);

    // the deepest node made first: naming it names every node above it
    ASSERT_TRUE(run("file -f -new"));
    ASSERT_EQ(chain(2000, true).size(), 2000u);
    std::string text;
    RunOnSmallStack([&] { text = listing(); });
    std::string parent;
    for (int i = 1999; i > 0; --i)
        parent += "|n" + std::to_string(i);
    EXPECT_NE(text.find("node transform n0 -parent " + parent + "\n"), std::string::npos);
    ASSERT_TRUE(run("file -f -new"));
    load(text);
    EXPECT_EQ(listing(), text);
}

// However a path to a node is made, equal paths compare and hash equal; the last copy of a deep path
// goes without nesting per level; the first path follows the hierarchy as it changes.
TEST_F(Scene, EqualPathsAreOneWhateverTheirMakingAndDepth)
{
    const std::vector<std::uint64_t> serials = chain(5000);
    ASSERT_EQ(serials.size(), 5000u);
    RunOnSmallStack(
        [&]
        {
            HDagPath walked;
            for (HItDag it; !it.isDone(); it.next())
                if (it.depth() == serials.size()) { ASSERT_TRUE(it.getPath(walked)); }
            HDagPath first;
            ASSERT_TRUE(HDagPath::getAPathTo(walked.node(), first));
            HDagPath pushed;
            for (std::uint64_t serial : serials)
                ASSERT_TRUE(pushed.push(scene().node(serial)->object()));
            for (const HDagPath& each : {first, pushed, HDagPath(serials)})
            {
                EXPECT_TRUE(each == walked);
                EXPECT_EQ(std::hash<HDagPath>()(each), std::hash<HDagPath>()(walked));
            }
            EXPECT_TRUE(walked.isFirstPath());
            EXPECT_EQ(walked.nodes(), serials);
            HDagPath above = walked;
            ASSERT_TRUE(above.pop(1));
            EXPECT_FALSE(above == walked);
            EXPECT_EQ(above.length(), 4999u);
        });

    host().resetSession();
    load(kHierarchy);
    const HDagPath shared = path("|group|shared");
    HDagPath first;
    ASSERT_TRUE(HDagPath::getAPathTo(shared.node(), first));
    EXPECT_TRUE(first == shared);
    EXPECT_FALSE(path("|other|shared").isFirstPath());
    ASSERT_TRUE(scene().removeParent(object("|group|shared").serial(), object("|group").serial()));
    ASSERT_TRUE(HDagPath::getAPathTo(object("|other|shared"), first));
    EXPECT_EQ(std::string(first.fullPathName().asChar()), "|other|shared");
    EXPECT_TRUE(first.isFirstPath());
    EXPECT_FALSE(shared.isValid());
}

TEST_F(Scene, FirstFreeNumberFollowsDeletionsRenamesAndExactNames)
{
    std::string error;
    auto make = [&](std::uint64_t parent) { return scene().create(HFn::kTransform, "cube", parent, false, error)->name; };
    std::vector<std::string> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(make(0));
    EXPECT_EQ(made, (std::vector<std::string>{"cube", "cube1", "cube2", "cube3"}));
    // the numbered node deleted first frees its number, and only that one
    ASSERT_TRUE(run("delete cube1"));
    EXPECT_EQ(make(0), "cube1");
    EXPECT_EQ(make(0), "cube4");
    // renamed away, renamed onto the base, taken by an exact name, numbers of another base
    EXPECT_EQ(HFnDependencyNode(object("cube2")).setName("other").str(), "other");
    ASSERT_NE(scene().create(HFn::kTransform, "cube5", 0, true, error), nullptr);
    ASSERT_NE(scene().create(HFn::kTransform, "cube12", 0, true, error), nullptr);
    ASSERT_TRUE(run("delete cube12"));
    EXPECT_EQ(make(0), "cube2");
    EXPECT_EQ(make(0), "cube6");
    HFnDependencyNode fn(object("other"));
    EXPECT_EQ(fn.setName("cube").str(), "cube7");
    EXPECT_EQ(fn.setName("cube").str(), "cube7"); // its own number is free again while it is renamed
    ASSERT_TRUE(run("delete cube3"));
    EXPECT_EQ(fn.setName("cube").str(), "cube3");
    EXPECT_EQ(make(0), "cube7");
    // each parent numbers its own children
    const std::uint64_t group = scene().create(HFn::kTransform, "group", 0, true, error)->serial;
    EXPECT_EQ(make(group), "cube");
    EXPECT_EQ(make(group), "cube1");
    // a child moved out of the group frees its number there
    const std::uint64_t moved = object("|group|cube1").serial();
    ASSERT_TRUE(scene().addParent(moved, scene().node(object("cube4"))->serial, error)) << error;
    ASSERT_TRUE(scene().removeParent(moved, group));
    EXPECT_EQ(make(group), "cube1");
    scene().clear();
    EXPECT_EQ(make(0), "cube");
    EXPECT_EQ(make(0), "cube1");
}

TEST_F(Scene, PartialNamesOfClashingNamesFollowRenamesReparentingAndDeletions)
{
    // two chains of joints of one name, and a lone joint under a third group
    load("node transform g0\nnode joint joint -parent |g0\nnode joint joint -parent |g0|joint\n"
         "node joint joint -parent |g0|joint|joint\nnode transform g1\nnode joint joint -parent |g1\n"
         "node joint joint -parent |g1|joint\nnode joint joint -parent |g1|joint|joint\n"
         "node transform g2\nnode joint lone -parent |g2\n");
    auto partial = [&](const char* full) { return path(full).partialPathName().str(); };
    EXPECT_EQ(partial("|g0|joint"), "g0|joint");
    EXPECT_EQ(partial("|g1|joint|joint|joint"), "g1|joint|joint|joint");
    EXPECT_EQ(partial("|g2|lone"), "lone");
    std::string error;
    std::uint64_t serial = 0;
    HNodePath nodes;
    EXPECT_FALSE(scene().resolve("joint|joint|joint", serial, nodes, error));
    EXPECT_EQ(error, "more than one object matches name \"joint|joint|joint\"");
    ASSERT_TRUE(scene().resolve("g1|joint|joint", serial, nodes, error)) << error;
    EXPECT_EQ(scene().fullPathName(nodes), "|g1|joint|joint");

    // the clashing tree renamed at its top, then deleted: the other chain's tails become unique
    EXPECT_EQ(HFnDependencyNode(object("g1")).setName("g3").str(), "g3");
    EXPECT_EQ(partial("|g3|joint|joint"), "g3|joint|joint");
    ASSERT_TRUE(run("delete g3"));
    EXPECT_EQ(partial("|g0|joint|joint|joint"), "joint|joint|joint");
    EXPECT_EQ(partial("|g0|joint|joint"), "g0|joint|joint");
    ASSERT_TRUE(scene().resolve("joint|joint|joint", serial, nodes, error)) << error;
    EXPECT_EQ(scene().fullPathName(nodes), "|g0|joint|joint|joint");

    // a lone node renamed into the clash, and an instance: two paths share every tail of one node
    EXPECT_EQ(HFnDependencyNode(object("|g2|lone")).setName("joint").str(), "joint");
    EXPECT_EQ(partial("|g2|joint"), "g2|joint");
    ASSERT_TRUE(scene().addParent(object("|g2").serial(), object("|g0|joint|joint|joint").serial(), error)) << error;
    EXPECT_EQ(partial("|g0|joint|joint|joint|g2|joint"), "joint|g2|joint");
    EXPECT_EQ(partial("|g2|joint"), "|g2|joint");
    ASSERT_TRUE(scene().removeParent(object("|g2").serial(), 0));
    EXPECT_EQ(partial("|g0|joint|joint|joint|g2|joint"), "g2|joint");

    // a node outside the hierarchy bears the bare name: the bare name is that node
    ASSERT_NE(scene().create(HFn::kDependencyNode, "lone", 0, true, error), nullptr) << error;
    EXPECT_EQ(HFnDependencyNode(object("|g0|joint|joint|joint|g2|joint")).setName("lone").str(), "lone");
    EXPECT_EQ(partial("|g0|joint|joint|joint|g2|lone"), "g2|lone");
    ASSERT_TRUE(scene().resolve("lone", serial, nodes, error)) << error;
    EXPECT_TRUE(nodes.empty());
}

TEST_F(Scene, PathsPopPushExtendToShapesAndFindTheirTransform)
{
    load(kHierarchy);
    HDagPath cam = path("|group|cam");
    EXPECT_TRUE(cam.hasFn(HFn::kCamera)); // a transform with one shape answers for it
    EXPECT_EQ(cam.apiType(), HFn::kTransform);
    EXPECT_FALSE(path("|group").hasFn(HFn::kCamera)); // several children, none a lone shape
    EXPECT_FALSE(path("|group|arm").hasFn(HFn::kCamera));
    EXPECT_EQ(cam.transform(), object("|group|cam"));
    EXPECT_EQ(cam.childCount(), 1u);
    EXPECT_EQ(cam.child(0), object("|group|cam|camShape"));
    EXPECT_TRUE(cam.child(1).isNull());

    ASSERT_TRUE(cam.extendToShape());
    EXPECT_EQ(cam.fullPathName().str(), "|group|cam|camShape");
    EXPECT_EQ(cam.transform(), object("|group|cam")); // a shape's transform is the one above it
    EXPECT_TRUE(cam.extendToShape());                 // a shape stays
    EXPECT_EQ(cam.length(), 3u);

    HDagPath group = path("|group");
    EXPECT_FALSE(group.extendToShape()); // two transforms and no shape below it
    EXPECT_TRUE(cam.pop(2));
    EXPECT_EQ(cam, group);
    EXPECT_FALSE(cam.pop(2));
    EXPECT_TRUE(cam.push(object("|group|shared")));
    EXPECT_EQ(cam.fullPathName().str(), "|group|shared");
    EXPECT_FALSE(cam.push(object("|other|cam"))); // not a child of shared
    EXPECT_TRUE(cam.pop(2));
    EXPECT_FALSE(cam.isValid());
    EXPECT_TRUE(cam.node().isNull());
    EXPECT_EQ(cam.fullPathName().str(), "");
}

std::vector<std::string> walk(HItDag::TraversalType type, HFn::Type filter)
{
    std::vector<std::string> seen;
    for (HItDag it(type, filter); !it.isDone(); it.next())
    {
        HDagPath p;
        EXPECT_TRUE(it.getPath(p));
        seen.push_back(p.fullPathName().str());
    }
    return seen;
}

TEST_F(Scene, DagWalksVisitEveryPathOnceInTheirOrder)
{
    load(kHierarchy);
    const std::vector<std::string> depth = {
        "|group",        "|group|cam", "|group|cam|camShape", "|group|arm",          "|group|arm|hand",
        "|group|shared", "|other",     "|other|cam",          "|other|cam|camShape", "|other|shared"};
    EXPECT_EQ(walk(HItDag::kDepthFirst, HFn::kInvalid), depth);
    const std::vector<std::string> breadth = {
        "|group",     "|other",        "|group|cam",          "|group|arm",      "|group|shared",
        "|other|cam", "|other|shared", "|group|cam|camShape", "|group|arm|hand", "|other|cam|camShape"};
    EXPECT_EQ(walk(HItDag::kBreadthFirst, HFn::kInvalid), breadth);
    // the filter reports its kind only, but the walk still goes below the others
    EXPECT_EQ(walk(HItDag::kDepthFirst, HFn::kCamera),
              (std::vector<std::string>{"|group|cam|camShape", "|other|cam|camShape"}));
    EXPECT_EQ(walk(HItDag::kDepthFirst, HFn::kJoint),
              (std::vector<std::string>{"|group|arm", "|group|arm|hand"}));
    HStatus status;
    HItDag bad(HItDag::kInvalidType, HFn::kInvalid, &status);
    EXPECT_FALSE(status);
    EXPECT_TRUE(bad.isDone());
}

TEST_F(Scene, DagWalkSurvivesTheSceneChangingUnderIt)
{
    load(kHierarchy);
    std::vector<std::string> seen;
    for (HItDag it; !it.isDone(); it.next())
    {
        HDagPath p;
        ASSERT_TRUE(it.getPath(p));
        seen.push_back(p.fullPathName().str());
        // deleting what comes next, and adding below what is current, while walking
        if (seen.back() == "|group|cam") { ASSERT_TRUE(run("delete |group|arm; delete |group|cam|camShape")); }
        std::string error;
        if (seen.back() == "|other") scene().create(HFn::kTransform, "late", p.nodes().back(), true, error);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"|group", "|group|cam", "|group|shared", "|other", "|other|cam",
                                              "|other|cam|camShape", "|other|shared", "|other|late"}));
}

TEST_F(Scene, DeleteTakesTheSubtreeButKeepsInstancesAndDropsLinks)
{
    load(std::string(kHierarchy) + "node node n\nattr n in double\nconnect |group|arm.translateX n.in\n"
                                   "select |group|arm|hand\nselect |other\n");
    const HObject shared = object("|group|shared");
    const HObject hand = object("hand");
    ASSERT_TRUE(plug("n.in").isConnected());
    ASSERT_TRUE(run("delete |group"));
    EXPECT_TRUE(hostScene().node(hand) == nullptr);
    EXPECT_FALSE(plug("n.in").isConnected());
    // the shared node lost one parent and lives on under the other
    HDagPathArray paths;
    ASSERT_TRUE(HDagPath::getAllPathsTo(shared, paths));
    ASSERT_EQ(paths.length(), 1u);
    EXPECT_EQ(paths[0].fullPathName().str(), "|other|shared");
    EXPECT_EQ(path("other|cam").instanceNumber(), 0u);
    ASSERT_EQ(scene().selection().size(), 1u); // the hand's entry went with it
    EXPECT_EQ(scene().fullPathName(scene().selection().front().path), "|other");

    EXPECT_FALSE(run("delete |other nothere"));
    EXPECT_NE(lastError().find("delete: no object matches name \"nothere\""), std::string::npos);
    EXPECT_TRUE(hostScene().node(object("|other")) != nullptr); // nothing went when one name failed
}

TEST_F(Scene, DagNodeFunctionSetMovesAndInstancesChildren)
{
    load(kHierarchy);
    HFnDagNode other(path("|other"));
    EXPECT_EQ(other.childCount(), 2u);
    EXPECT_EQ(other.fullPathName().str(), "|other");
    const HObject hand = object("hand");
    ASSERT_TRUE(other.addChild(hand, 0));
    EXPECT_EQ(other.child(0), hand);
    EXPECT_EQ(path("|other|hand").fullPathName().str(), "|other|hand");
    HFnDagNode handFn(hand);
    EXPECT_EQ(handFn.parentCount(), 1u);
    EXPECT_EQ(handFn.parent(0), object("|other"));
    ASSERT_TRUE(HFnDagNode(path("|group")).addChild(hand, HFnDagNode::kNextPos, true));
    EXPECT_EQ(handFn.parentCount(), 2u);
    EXPECT_FALSE(HFnDagNode(path("|group|cam")).addChild(object("|group"))); // no node under itself
    EXPECT_FALSE(HFnDagNode(path("|group")).addChild(object("|other|cam"))); // a sibling has that name
    ASSERT_TRUE(other.removeChild(hand));
    ASSERT_TRUE(HFnDagNode(path("|group")).removeChild(hand)); // its last parent: it moves to the top
    EXPECT_EQ(path("|hand").length(), 1u);
    HStatus status;
    HFnDagNode none(HObject(), &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(none.childCount(&status), 0u);
    EXPECT_FALSE(status);
}

// What a deletion leaves: the children of the top and of |other, in order, then which names still
// resolve, then the selection.
std::string deletionOutcome(HScene& s)
{
    std::string out;
    auto names = [&](const std::vector<std::uint64_t>& serials) {
        for (std::uint64_t serial : serials)
            out += s.node(serial)->name + " ";
    };
    names(s.topChildren());
    std::uint64_t other = 0;
    HNodePath at;
    std::string error;
    if (s.resolve("|other", other, at, error))
    {
        out += "/ ";
        names(s.children(other));
    }
    out += "/";
    for (const char* name : {"cam", "camShape", "shared", "hand", "mid"})
    {
        std::uint64_t serial = 0;
        out += std::string(" ") + name + (s.resolve(name, serial, at, error) ? "+" : "-");
    }
    out += " /";
    for (const HSelectionItem& item : s.selection())
        out += " " + s.fullPathName(item.path);
    return out;
}

TEST_F(Scene, DeletionsKeepChildOrderNamesAndSelection)
{
    const std::string base = std::string(kHierarchy) +
                             "node transform mid -parent |other\nnode transform last -parent |other\n"
                             "select |group|arm|hand\nselect |other|mid\nselect |other|shared\nselect |group\n";
    struct Case
    {
        const char* command;
        const char* left;
    };
    const Case cases[] = {
        {"delete |other|cam", "group other / shared mid last / cam+ camShape+ shared- hand+ mid+ / |group|arm|hand |other|mid |other|shared |group"},
        {"delete |other|mid", "group other / cam shared last / cam- camShape- shared- hand+ mid- / |group|arm|hand |other|shared |group"},
        {"delete |other|last", "group other / cam shared mid / cam- camShape- shared- hand+ mid+ / |group|arm|hand |other|mid |other|shared |group"},
        {"delete |group|shared", "group other / cam mid last / cam- camShape- shared- hand+ mid+ / |group|arm|hand |other|mid |group"},
        {"delete |group", "other / cam shared mid last / cam+ camShape+ shared+ hand- mid+ / |other|mid |other|shared"},
        {"delete |group |other", "/ cam- camShape- shared- hand- mid- /"},
        {"delete |other|last |other|cam |other|mid", "group other / shared / cam+ camShape+ shared- hand+ mid- / |group|arm|hand |other|shared |group"},
        {"delete |group|arm|hand |group", "other / cam shared mid last / cam+ camShape+ shared+ hand- mid+ / |other|mid |other|shared"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        scene().clear();
        load(base);
        ASSERT_TRUE(run(c.command));
        EXPECT_EQ(deletionOutcome(scene()), c.left);
    }
}

// What a deletion leaves of the links: the destinations of src.x in the order made, then each
// surviving plug that reads another through a link, with its source, then any link entry that still
// names a node that went.
std::string linkOutcome(HScene& s)
{
    std::string out = "src.x>";
    std::string error;
    HPlug source;
    if (s.plugFromText("src.x", source, error))
        for (const HPlug& to : s.connections(source, false, true))
            out += " " + s.plugText(to, true, false, false);
    out += " /";
    for (const char* plug : {"d0.y", "d1.y", "d2.y", "d3.y", "loop.b"})
    {
        HPlug at;
        HPlug from;
        if (s.plugFromText(plug, at, error) && s.sourceOf(at, from))
            out += std::string(" ") + plug + "<" + s.plugText(from, true, false, false);
    }
    // an entry left behind for a node that went is invisible to the lookups but costs every later walk
    for (std::uint64_t serial : s.nodes())
    {
        const HSceneNode& n = *s.node(serial);
        for (const auto& [key, list] : n.destinations)
            for (const HLink& link : list)
                if (!s.node(link.node)) out += " dangling:" + n.name + "." + key;
        for (const auto& [key, link] : n.sources)
            if (!s.node(link.node)) out += " dangling:" + n.name + "." + key;
    }
    return out;
}

TEST_F(Scene, DeletionsDropTheLinksOfWhatGoesAndKeepTheOrderOfTheRest)
{
    // src.x feeds d0.x to d3.x and then d0.z; d0.y feeds d1.y, which feeds d2.y; loop.a feeds loop.b
    std::string base = "node node src\nattr src x double\nnode node loop\nattr loop a double\nattr loop b double\n";
    for (const char* d : {"d0", "d1", "d2", "d3"})
        base += std::string("node node ") + d + "\nattr " + d + " x double\nattr " + d + " y double\n";
    base += "attr d0 z double\n";
    for (const char* d : {"d0", "d1", "d2", "d3"})
        base += std::string("connect src.x ") + d + ".x\n";
    base += "connect src.x d0.z\nconnect d0.y d1.y\nconnect d1.y d2.y\nconnect loop.a loop.b\n";
    struct Case
    {
        const char* command;
        const char* left;
    };
    const Case cases[] = {
        {"delete d3", "src.x> d0.x d1.x d2.x d0.z / d1.y<d0.y d2.y<d1.y loop.b<loop.a"},
        {"delete d0", "src.x> d1.x d2.x d3.x / d2.y<d1.y loop.b<loop.a"},
        {"delete d2 d0", "src.x> d1.x d3.x / loop.b<loop.a"},
        {"delete d1 d3 loop", "src.x> d0.x d2.x d0.z /"},
        {"delete src", "src.x> / d1.y<d0.y d2.y<d1.y loop.b<loop.a"},
        {"delete d0 src d2", "src.x> / loop.b<loop.a"},
        {"delete d3 d2 d1 d0", "src.x> / loop.b<loop.a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        scene().clear();
        load(base);
        ASSERT_TRUE(run(c.command));
        EXPECT_EQ(linkOutcome(scene()), c.left);
    }
}

} // namespace

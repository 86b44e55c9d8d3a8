// Attributes and plugs: static and dynamic attributes, compound and array plugs, values, names,
// connections, and the dependency-graph walks.
#include "sornapi/tests/scenetest.h"

#include <cmath>
#include <vector>

namespace
{
using Plugs = SceneTest;

// Creation is checked here, but the outcome of adding is handed to the caller, because some
// callers expect a refusal. The attribute is returned either way, so a caller cannot tell from it
// whether the node took it.
HObject addNumeric(HFnDependencyNode& node, const char* longName, const char* shortName,
                   HFnNumericData::Type type, HStatus* added = nullptr)
{
    HFnNumericAttribute fn;
    HStatus made;
    const HObject attribute = fn.create(longName, shortName, type, 0.0, &made);
    EXPECT_TRUE(made) << longName;
    const HStatus status = node.addAttribute(attribute);
    if (added) *added = status;
    return attribute;
}

TEST_F(Plugs, StaticAttributesAreFoundByEveryName)
{
    load("node transform t");
    HFnDependencyNode t(object("t"));
    EXPECT_EQ(t.typeName().str(), "transform");
    struct Case
    {
        const char* name;
        const char* longName;
        unsigned children;
        bool child;
    };
    // Long and short names must lead to the same attribute: tx is reported as translateX. Only
    // translate has children, and only its parts count as children.
    const Case cases[] = {{"translateX", "translateX", 0, true}, {"tx", "translateX", 0, true},
                          {"translate", "translate", 3, false},  {"v", "visibility", 0, false},
                          {"ro", "rotateOrder", 0, false},       {"limitValue", "limitValue", 0, false}};
    for (const Case& c : cases)
    {
        HStatus status;
        const HPlug found = t.findPlug(c.name, &status);
        ASSERT_TRUE(status) << c.name;
        EXPECT_EQ(HFnAttribute(found.attribute()).name().str(), c.longName);
        EXPECT_EQ(found.numChildren(), c.children) << c.name;
        EXPECT_EQ(found.isChild(), c.child) << c.name;
    }
    const HPlug translate = t.findPlug("t");
    // Children are in the order X, Y, Z, so index 1 is ty. Going up from tz gives the same
    // compound, both by plug and by attribute.
    EXPECT_EQ(translate.child(1), t.findPlug("ty"));
    EXPECT_EQ(t.findPlug("tz").parent(), translate);
    EXPECT_EQ(HFnAttribute(t.findPlug("tz").attribute()).parent(), translate.attribute());
    // A triple of doubles reports this type. The colour made in the next test, a triple of floats,
    // reports kTripleAttribute, so code that tests for triples has to accept both.
    EXPECT_EQ(translate.attribute().apiType(), HFn::kTripleAttributeAlt);
    EXPECT_EQ(t.findPlug("tx").attribute().apiType(), HFn::kNumericAttribute);
    EXPECT_TRUE(t.findPlug("limitValue").isArray());
    // the node's attributes: the base kinds' first, each compound followed by its children
    EXPECT_EQ(HFnAttribute(t.attribute(0u)).name().str(), "message");
    EXPECT_EQ(HFnAttribute(t.attribute(1u)).name().str(), "visibility");
    EXPECT_EQ(HFnAttribute(t.attribute(2u)).name().str(), "intermediateObject");
    EXPECT_EQ(HFnAttribute(t.attribute(3u)).name().str(), "translate");
    EXPECT_EQ(HFnAttribute(t.attribute(4u)).name().str(), "translateX");
    EXPECT_EQ(t.attributeClass(t.attribute(4u)), HFnDependencyNode::kNormalAttr);
    // The count is one past the last index, and asking there gives a null object.
    EXPECT_TRUE(t.attribute(t.attributeCount()).isNull());
    HStatus status;
    EXPECT_TRUE(t.findPlug("nothing", &status).isNull());
    EXPECT_FALSE(status);
    // A transform has no jointOrient, so the lookup yields nothing that could be classified, and
    // the answer is the invalid class.
    EXPECT_EQ(t.attributeClass(HFnDependencyNode(object("t")).attribute("jointOrient")),
              HFnDependencyNode::kInvalidAttr);
}

TEST_F(Plugs, DynamicAttributesAddUnlessANameClashes)
{
    load("node transform t");
    HFnDependencyNode t(object("t"));
    // Added attributes follow the built-in ones, so the first new attribute gets exactly this
    // index. The later positions in this test are counted from it.
    const unsigned before = t.attributeCount();
    HStatus added;
    const HObject user = addNumeric(t, "userA", "ua", HFnNumericData::kDouble, &added);
    ASSERT_TRUE(added);
    EXPECT_EQ(t.attributeClass(user), HFnDependencyNode::kLocalDynamicAttr);
    EXPECT_EQ(t.attribute(before), user);
    struct Case
    {
        const char* longName;
        const char* shortName;
    };
    // a long or short name that the node uses already
    const Case clashes[] = {{"translateX", "utx"}, {"userB", "ua"}, {"userA", "ub"}, {"rotateOrder", "rord"}};
    for (const Case& c : clashes)
    {
        addNumeric(t, c.longName, c.shortName, HFnNumericData::kInt, &added);
        EXPECT_EQ(added, HStatus::kInvalidParameter) << c.longName;
    }
    HFnNumericAttribute color;
    ASSERT_FALSE(t.addAttribute(color.createColor("tint", "t"))); // short name of translate
    EXPECT_EQ(t.addAttribute(color.object()), HStatus::kInvalidParameter);
    // Only userA has joined the node. The refused compound must not leave its three children
    // behind either.
    EXPECT_EQ(t.attributeCount(), before + 1);
    EXPECT_TRUE(HGlobal::deleteNode(color.object())); // never added: thrown away
    // An attribute that belongs to no node can be thrown away once; the second attempt finds
    // nothing to delete. One that sits on a node is refused, as the next line shows.
    EXPECT_FALSE(HGlobal::deleteNode(color.object()));
    EXPECT_FALSE(HGlobal::deleteNode(user)); // on a node

    ASSERT_TRUE(t.addAttribute(color.createColor("tint", "tn")));
    EXPECT_EQ(color.object().apiType(), HFn::kTripleAttribute);
    EXPECT_EQ(color.unitType(), HFnNumericData::k3Float);
    EXPECT_TRUE(color.isUsedAsColor());
    // The compound takes index before + 1, and its children R, G and B follow it at + 2, + 3 and +
    // 4. Their short names extend the short name tn, which makes the last one tnb.
    EXPECT_EQ(HFnAttribute(t.attribute(before + 2)).name().str(), "tintR");
    EXPECT_EQ(HFnAttribute(t.attribute(before + 4)).shortName().str(), "tnb");
    HFnNumericAttribute point;
    // With an empty short name the long one serves for both, as the check of shortName below
    // shows.
    ASSERT_TRUE(t.addAttribute(point.createPoint("aim", "")));
    EXPECT_EQ(point.object().apiType(), HFn::kTripleAttributeAlt);
    EXPECT_EQ(point.unitType(), HFnNumericData::k3Double);
    EXPECT_EQ(point.shortName().str(), "aim");
    HStatus made;
    // This pair type is not one that create accepts, so it reports failure through the status.
    HFnNumericAttribute().create("pair", "pr", HFnNumericData::k2Short, 0.0, &made);
    EXPECT_FALSE(made);
    // Unlike a node name, an attribute name with a space is refused, not mended.
    HFnNumericAttribute().create("bad name", "", HFnNumericData::kInt, 0.0, &made);
    EXPECT_FALSE(made);

    // Removal detaches the attribute but does not destroy it. The object stays valid, and
    // deleteNode at the end of the test can then get rid of it, which it refused while the node
    // held it.
    ASSERT_TRUE(t.removeAttribute(user));
    EXPECT_FALSE(t.hasAttribute("userA"));
    EXPECT_TRUE(t.removeAttribute(t.attribute("translate")) == HStatus::kFailure); // static attributes stay
    EXPECT_TRUE(HGlobal::deleteNode(user));                                        // off its node now
}

TEST_F(Plugs, NumericAttributesKeepDefaultsAndLimits)
{
    HFnNumericAttribute fn;
    const HObject made = fn.create("userA", "ua", HFnNumericData::kFloat, 0.1);
    double value = 0.0;
    ASSERT_TRUE(fn.getDefault(value));
    // Stored as a float, 0.1 becomes about 0.1000000015. Comparing with plain 0.1 would fail, so
    // the expected value takes the same detour.
    EXPECT_EQ(value, static_cast<double>(0.1f)); // kept in single precision
    EXPECT_FALSE(fn.hasSoftMin());
    // The getter fails when no limit was set, so callers must check its status before using the
    // value.
    EXPECT_FALSE(fn.getSoftMin(value));
    fn.setSoftMin(0.0);
    fn.setSoftMax(10.0);
    // A second function set on the same object sees the limit, so limits are kept in the attribute
    // and not in the function set that wrote them.
    ASSERT_TRUE(HFnNumericAttribute(made).getSoftMax(value));
    EXPECT_EQ(value, 10.0);
    // Soft limits and hard limits are separate: setting the soft pair leaves hasMin and hasMax
    // false.
    EXPECT_TRUE(fn.hasSoftMin() && fn.hasSoftMax() && !fn.hasMin() && !fn.hasMax());
    double xyz[3];
    // The number of outputs must match the attribute: three for a single value fail here, and one
    // for a triple fails further down.
    EXPECT_FALSE(fn.getDefault(xyz[0], xyz[1], xyz[2]));

    int whole = 0;
    char small = 0;
    HFnNumericAttribute chars;
    // 300 is above the largest char value, so the default becomes 127. Wrapping round would have
    // given 44.
    chars.create("letter", "lt", HFnNumericData::kChar, 300.0); // kept within the type's range
    ASSERT_TRUE(chars.getDefault(whole) && chars.getDefault(small));
    EXPECT_EQ(whole, 127);
    EXPECT_EQ(small, 127);

    // The function set now stands for the new point. The float attribute made earlier remains
    // reachable through made, which the clean-up at the end needs.
    fn.createPoint("aim", "am");
    ASSERT_TRUE(fn.setDefault(1.0, 2.0, 3.0));
    ASSERT_TRUE(fn.getDefault(xyz[0], xyz[1], xyz[2]));
    EXPECT_EQ(xyz[2], 3.0);
    EXPECT_FALSE(fn.getDefault(value));

    HStatus status;
    // A typed string attribute is not numeric, so attaching this function set to it reports a
    // failure.
    HFnNumericAttribute wrong(HFnTypedAttribute().create("s", "s", HFnData::kString), &status);
    EXPECT_FALSE(status);
    // Attributes that were not added to a node are not deleted along with one, so they are thrown
    // away by hand.
    for (const HObject& thrownAway : {made, fn.object(), wrong.object()})
        HGlobal::deleteNode(thrownAway);
}

TEST_F(Plugs, ValuesAreStoredAsTheirAttributeHoldsThem)
{
    load("node transform t\n"
         "attr t flag bool\nattr t count int\nattr t small short\nattr t half float\nattr t label string\n"
         "attr t pick enum -field low 0 -field high 5\nattr t m matrix\n");
    struct Case
    {
        const char* plug;
        double given;
        double stored;
    };
    // A nonzero number counts as true, so 0.4 is stored as 1. Whole-number types cut towards zero
    // (-2.7 becomes -2), stop at the ends of their range (1e12 becomes 2147483647, 40000 becomes
    // 32767) and take NaN as 0. A float attribute rounds to single precision.
    const Case cases[] = {
        {"t.flag", 0.4, 1.0},
        {"t.flag", 0.0, 0.0},
        {"t.count", 2.7, 2.0},
        {"t.count", -2.7, -2.0},
        {"t.count", 1e12, 2147483647.0},
        {"t.small", 40000.0, 32767.0},
        {"t.half", 0.1, static_cast<double>(0.1f)},
        {"t.count", NAN, 0.0},
        {"t.pick", 5.0, 5.0},
        {"t.translateX", -0.0, -0.0},
    };
    for (const Case& c : cases)
    {
        HPlug p = plug(c.plug);
        ASSERT_TRUE(p.setValue(c.given)) << c.plug;
        EXPECT_EQ(p.asDouble(), c.stored) << c.plug << " " << c.given;
    }
    HPlug count = plug("t.count");
    int i = 0;
    short s = 0;
    bool b = false;
    ASSERT_TRUE(count.setValue(70000));
    ASSERT_TRUE(count.getValue(s));
    EXPECT_EQ(s, 32767); // read as short: clamped, not wrapped
    ASSERT_TRUE(plug("t.flag").getValue(i));
    // The plug still holds 0.1 from the table above, and reading it as a bool follows the same
    // rule: not zero means true.
    ASSERT_TRUE(plug("t.half").getValue(b));
    EXPECT_TRUE(b);
    HString text;
    EXPECT_FALSE(count.getValue(text)); // numbers are no strings
    // Quotes inside the text must come back unchanged, which would fail if the value were kept in
    // its quoted form.
    ASSERT_TRUE(plug("t.label").setValue("a \"b\""));
    EXPECT_EQ(plug("t.label").asString().str(), "a \"b\"");
    EXPECT_FALSE(plug("t.label").setValue(1.0));
    HMatrix m;
    // One changed entry makes this matrix differ from the fresh one read into below, so a read
    // that does nothing would be noticed.
    m(3, 0) = 5.0;
    ASSERT_TRUE(plug("t.m").setValue(m));
    HMatrix back;
    ASSERT_TRUE(plug("t.m").getValue(back));
    EXPECT_EQ(back, m);
    EXPECT_FALSE(plug("t.translate").setValue(1.0)); // a compound holds no number of its own
    EXPECT_FALSE(plug("t.message").setValue(1.0));
}

TEST_F(Plugs, ArraysCountOnlyTheirExistingElements)
{
    load("node node n\nattr n samples double -array\n");
    HPlug samples = plug("n.samples");
    // Writing to an element creates it. The indices are given out of order on purpose, to show
    // below that physical positions follow ascending logical indices.
    for (unsigned index : {7u, 2u, 5u})
        ASSERT_TRUE(samples.elementByLogicalIndex(index).setValue(index * 10.0));
    EXPECT_EQ(samples.numElements(), 3u);
    const unsigned expected[] = {2, 5, 7};
    for (unsigned i = 0; i < 3; ++i)
    {
        const HPlug element = samples.elementByPhysicalIndex(i);
        // Physical positions 0, 1, 2 stand for logical indices 2, 5, 7. A loop over physical
        // positions therefore cannot use its counter as the logical index.
        EXPECT_EQ(element.logicalIndex(), expected[i]);
        EXPECT_EQ(element.asDouble(), expected[i] * 10.0);
        EXPECT_EQ(element.array(), samples);
        EXPECT_TRUE(element.isElement());
    }
    HStatus status;
    EXPECT_TRUE(samples.elementByPhysicalIndex(3, &status).isNull());
    EXPECT_FALSE(status);
    HIntArray indices;
    EXPECT_EQ(samples.getExistingArrayAttributeIndices(indices), 3);
    EXPECT_EQ(indices, HIntArray({2, 5, 7}));
    // reading an element that does not exist gives the default and makes nothing
    EXPECT_EQ(samples.elementByLogicalIndex(9).asDouble(&status), 0.0);
    EXPECT_TRUE(status);
    // Still three: neither asking for element 9 nor reading it has added it.
    EXPECT_EQ(samples.numElements(), 3u);
    samples.asDouble(&status);
    EXPECT_FALSE(status); // the whole array has no value
    // The first step gives a plug for element 1 without creating it; the second asks an element
    // for an element, which fails.
    samples.elementByLogicalIndex(1).elementByLogicalIndex(1, &status);
    EXPECT_FALSE(status); // an element is no array
}

TEST_F(Plugs, CompoundArrayPlugsTakeAncestorIndices)
{
    load("node node skin");
    // wl[i].weights[j], as a weight list keeps one weight array per geometry
    HAttributePtr list = HAttribute::compound("weightList", "wl");
    // Both levels are arrays, so a value needs two indices: one on the parent and one on weights
    // itself.
    list->array = true;
    HAttributePtr weights = HAttribute::numeric("weights", "w", HFnNumericData::kDouble);
    weights->array = true;
    list->addChild(weights);
    list->markDynamic();
    HFnDependencyNode skin(object("skin"));
    // The compound is complete before it is added, so weights comes along with it and can be found
    // by its own name afterwards.
    ASSERT_TRUE(skin.addAttribute(list->object()));

    // A plug found by the child's name does not know which element of the parent it belongs to. It
    // cannot be read until that index is chosen.
    HPlug w = skin.findPlug("weights");
    HStatus status;
    w.elementByLogicalIndex(4).asDouble(&status);
    EXPECT_FALSE(status); // wl has no index yet
    ASSERT_TRUE(w.selectAncestorLogicalIndex(3, list->object()));
    // Message is no ancestor of weights, so the call fails and the index 3 chosen before stays in
    // force.
    EXPECT_FALSE(w.selectAncestorLogicalIndex(3, HFnDependencyNode(object("skin")).attribute("message")));
    // The element is taken after the parent index was set, so it carries wl[3]. The plugs read by
    // text below reach the same value.
    HPlug element = w.elementByLogicalIndex(4);
    ASSERT_TRUE(element.setValue(0.5));
    ASSERT_TRUE(w.elementByLogicalIndex(0).setValue(0.25));
    EXPECT_EQ(plug("skin.wl[3].w[4]").asDouble(), 0.5);
    EXPECT_EQ(plug("skin.weightList[3].weights[0]").asDouble(), 0.25);
    // The number of weights is counted inside wl[3], where 0 and 4 exist. The parent has a single
    // element with logical index 3 at physical position 0, and the failed read above added none.
    EXPECT_EQ(w.numElements(), 2u);
    EXPECT_EQ(skin.findPlug("wl").numElements(), 1u);
    EXPECT_EQ(skin.findPlug("wl").elementByPhysicalIndex(0).logicalIndex(), 3u);
    // names: the short and long forms, and the parts partialName asks for
    EXPECT_EQ(element.name().str(), "skin.wl[3].w[4]");
    EXPECT_EQ(element.info().str(), "skin.weightList[3].weights[4]");
    EXPECT_EQ(element.partialName().str(), "wl[3].w[4]");
    // Here the first flag adds the node's name and the last one asks for long names. With both on,
    // the result equals info().
    EXPECT_EQ(element.partialName(true, false, false, false, false, true).str(),
              "skin.weightList[3].weights[4]");
    // Element 0 of the parent does not exist, yet a plug for it can still be built and named. Its
    // child shows no index of its own, because it stands for the whole weights array.
    HPlug wl0 = skin.findPlug("wl").elementByLogicalIndex(0);
    EXPECT_EQ(wl0.child(0).partialName(false, false, false, false, false, true).str(),
              "weightList[0].weights");
}

TEST_F(Plugs, PlugNamesUseTheNodesShortestName)
{
    // Two nodes are called cube, so the bare name is not enough and the shortest unique form is
    // a|cube.
    load(
        "node transform a\nnode transform cube -parent |a\nnode transform b\nnode transform cube -parent |b\n"
        "attr |a|cube bindPose matrix -short bps\n");
    const HPlug p = plug("a|cube.tx");
    EXPECT_EQ(p.name().str(), "a|cube.tx");
    EXPECT_EQ(p.info().str(), "a|cube.translateX");
    EXPECT_EQ(p.partialName().str(), "tx");
    // The fifth flag writes the path through the compound, so the parent translate appears before
    // translateX.
    EXPECT_EQ(p.partialName(false, false, false, false, true, true).str(), "translate.translateX");
    EXPECT_EQ(plug("|a|cube.bps").partialName(false, false, false, false, false, true).str(), "bindPose");
    std::string error;
    HPlug none;
    // The name cube fits two nodes, so the text is refused instead of picking one of them.
    EXPECT_FALSE(scene().plugFromText("cube.tx", none, error));
    EXPECT_FALSE(scene().plugFromText("a|cube.nothing", none, error));
    EXPECT_EQ(error, "\"a|cube.nothing\": transform \"cube\" has no attribute \"nothing\"");
    // The refusals that follow are an index on a plain attribute, a negative index, an index that
    // is no number, and a node without an attribute.
    EXPECT_FALSE(scene().plugFromText("a|cube.tx[2]", none, error));
    EXPECT_FALSE(scene().plugFromText("a|cube.limitValue[-1]", none, error));
    EXPECT_FALSE(scene().plugFromText("a|cube.limitValue[x]", none, error));
    EXPECT_FALSE(scene().plugFromText("a|cube", none, error));
    // After all these failures the plug is still null, so callers never receive a half-parsed one.
    EXPECT_TRUE(none.name().str().empty());
}

TEST_F(Plugs, ConnectionsFeedReadsAndListInOrder)
{
    load("node transform t\nnode node n\nattr n out double\nattr n vec double3\nattr n loop double\n"
         "node node m\nattr m loop double\nset n.out 4\nset n.vecY 7\n");
    HPlug out = plug("n.out");
    std::string error;
    ASSERT_TRUE(scene().connect(out, plug("t.sx"), error)) << error;
    ASSERT_TRUE(scene().connect(out, plug("t.tx"), error));
    EXPECT_EQ(plug("t.tx").asDouble(), 4.0);
    // Setting a connected plug succeeds without a visible effect. The 9 is kept underneath and
    // appears again near the end of this test, once the connection is cut.
    ASSERT_TRUE(plug("t.tx").setValue(9.0)); // stored, but the connection wins
    EXPECT_EQ(plug("t.tx").asDouble(), 4.0);
    HPlugArray found;
    // The second argument asks for incoming connections, the third for outgoing ones. n.out feeds
    // two plugs and has no source, so the same call with the flags swapped returns false.
    EXPECT_TRUE(out.connectedTo(found, false, true));
    ASSERT_EQ(found.length(), 2u);
    // t.sx was connected first and is listed first, although translate comes earlier among the
    // transform's attributes. The order is that of connecting.
    EXPECT_EQ(found[0], plug("t.sx"));
    EXPECT_EQ(found[1], plug("t.tx"));
    EXPECT_FALSE(out.connectedTo(found, true, false));
    EXPECT_TRUE(plug("t.tx").connectedTo(found, true, false));
    EXPECT_EQ(found[0], out);
    EXPECT_TRUE(out.isSource() && !out.isDestination() && out.isConnected());
    EXPECT_FALSE(plug("t.ty").isConnected());
    // The scene's connect does not replace an existing source. That is left to the connectAttr
    // command with -f.
    EXPECT_FALSE(scene().connect(plug("n.loop"), plug("t.tx"), error));
    EXPECT_EQ(error, "\"t.translateX\" already has an incoming connection");
    EXPECT_FALSE(scene().connect(out, out, error));

    // a compound feeds a compound child by child
    ASSERT_TRUE(scene().connect(plug("n.vec"), plug("t.rotate"), error));
    // Only the compounds were connected, yet ry reads 7, the value of vecY. Reading a child has to
    // look for a connection on its parent too.
    EXPECT_EQ(plug("t.ry").asDouble(), 7.0);
    HValue value;
    ASSERT_TRUE(run("getAttr t.rotate", &value));
    EXPECT_EQ(value, HValue::ofDoubles({0.0, 7.0, 0.0}));
    // a loop of connections is refused on reading, not followed forever
    ASSERT_TRUE(scene().connect(plug("n.loop"), plug("m.loop"), error));
    // Closing the loop is allowed; it is the reading that detects it and fails, through the plug
    // and through getAttr alike.
    ASSERT_TRUE(scene().connect(plug("m.loop"), plug("n.loop"), error));
    HStatus status;
    plug("m.loop").asDouble(&status);
    EXPECT_FALSE(status);
    EXPECT_FALSE(run("getAttr m.loop"));
    EXPECT_NE(lastError().find("reads through a loop of connections"), std::string::npos);

    EXPECT_TRUE(scene().disconnect(out, plug("t.tx")));
    EXPECT_FALSE(scene().disconnect(out, plug("t.tx")));
    EXPECT_EQ(plug("t.tx").asDouble(), 9.0);
    // removing an attribute drops its connections at both ends
    ASSERT_TRUE(HFnDependencyNode(object("n")).removeAttribute(out.attribute()));
    EXPECT_FALSE(plug("t.sx").isConnected());
}

// The iterator is taken by value, so the walk starts where the caller's stood and advances a copy.
// The plugs are added to a name only if the iterator gives one, which it does at the plug level.
std::vector<std::string> graphWalk(HItDependencyGraph it)
{
    std::vector<std::string> seen;
    for (; !it.isDone(); it.next())
    {
        std::string entry = HFnDependencyNode(it.currentItem()).name().str();
        if (!it.thisPlug().isNull())
            entry += " by " + it.thisPlug().info().str() + " from " + it.previousPlug().info().str();
        seen.push_back(entry);
    }
    return seen;
}

TEST_F(Plugs, DependencyGraphWalksFollowConnections)
{
    // a -> b -> c, a -> d (from a second plug), b -> t (a transform), c -> a (back to the start)
    load("node node a\nattr a o1 double\nattr a o2 double\nattr a i double\n"
         "node node b\nattr b i double\nattr b o double\n"
         "node node c\nattr c i double\nattr c o double\n"
         "node node d\nattr d i double\nnode transform t\n"
         "connect a.o1 b.i\nconnect a.o2 d.i\nconnect b.o c.i\nconnect b.o t.tx\nconnect c.o a.i\n");
    using G = HItDependencyGraph;
    const HObject a = object("a");
    // Depth first finishes what lies behind b, namely c and t, before turning to d. The connection
    // from c back to a ends there, since a node already visited is not listed again.
    EXPECT_EQ(graphWalk(G(a, HFn::kInvalid, G::kDownstream, G::kDepthFirst)),
              (std::vector<std::string>{"a", "b", "c", "t", "d"}));
    EXPECT_EQ(graphWalk(G(a, HFn::kInvalid, G::kDownstream, G::kBreadthFirst)),
              (std::vector<std::string>{"a", "b", "d", "c", "t"}));
    EXPECT_EQ(graphWalk(G(object("c"), HFn::kInvalid, G::kUpstream, G::kBreadthFirst)),
              (std::vector<std::string>{"c", "b", "a"}));
    // The filter limits what is reported, not where the walk goes: t is reached through b, which
    // does not match the filter itself.
    EXPECT_EQ(graphWalk(G(a, HFn::kTransform, G::kDownstream, G::kBreadthFirst)),
              (std::vector<std::string>{"t"}));
    // from a plug the walk leaves the root only through it; at the plug level it names the plugs
    EXPECT_EQ(graphWalk(G(plug("a.o2"), HFn::kInvalid, G::kDownstream, G::kDepthFirst)),
              (std::vector<std::string>{"a", "d"}));
    // The root was not reached over a connection, so its previous plug is empty and the text stops
    // after "from". Further on, the first plug is the one entered and the second the one it is fed
    // from.
    EXPECT_EQ(graphWalk(G(plug("a.o1"), HFn::kInvalid, G::kDownstream, G::kBreadthFirst, G::kPlugLevel)),
              (std::vector<std::string>{"a by a.o1 from ", "b by b.i from a.o1", "c by c.i from b.o",
                                        "t by t.translateX from b.o"}));
    // pruned at b: past it the walk reaches only what it reaches by another way (d)
    std::vector<std::string> pruned;
    for (G it(a, HFn::kInvalid, G::kDownstream, G::kBreadthFirst); !it.isDone(); it.next())
    {
        pruned.push_back(HFnDependencyNode(it.currentItem()).name().str());
        // Pruning applies to the current node, so it must happen before next() moves on. The
        // braces keep the assertion macro, which contains an if of its own, apart from this one.
        if (pruned.back() == "b") { ASSERT_TRUE(it.prune()); }
    }
    EXPECT_EQ(pruned, (std::vector<std::string>{"a", "b", "d"}));
    HStatus status;
    // A null start is reported through the status, and the iterator is done at once, so a loop
    // over it would not run.
    G none(HObject(), HFn::kInvalid, G::kDownstream, G::kDepthFirst, G::kNodeLevel, &status);
    EXPECT_FALSE(status);
    EXPECT_TRUE(none.isDone());

    std::vector<std::string> all;
    // Nodes come in the order of their creation, the scene's own shader list first. Transforms
    // match this general kind as well.
    for (HItDependencyNodes it(HFn::kDependencyNode); !it.isDone(); it.next())
        all.push_back(HFnDependencyNode(it.item()).name().str());
    EXPECT_EQ(all, (std::vector<std::string>{"defaultShaderList1", "a", "b", "c", "d", "t"}));
    all.clear();
    for (HItDependencyNodes it; !it.isDone(); it.next())
    {
        all.push_back(HFnDependencyNode(it.item()).name().str());
        // The deletion happens while the iterator stands on the first node, with c still ahead.
        // The iterator must cope with a scene that shrinks during the walk.
        if (all.size() == 1) { ASSERT_TRUE(run("delete c")); } // deleted before the walk reaches it: skipped
    }
    EXPECT_EQ(all, (std::vector<std::string>{"defaultShaderList1", "a", "b", "d", "t"}));
}
} // namespace

// The scene file and its listing, the scene commands, and the file command driving a translator.
#include "sornapi/tests/scenetest.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <locale>
#include <random>

namespace
{
using SceneFiles = SceneTest;

// Every kind of statement, with values that test the text: blanks, quotes and escapes in strings, array
// elements with gaps, numbers that only read back when written in full.
const char* const kRichScene = "units -distance 8 -angle 1 -time 8\n"
                               "playback 0 48\n"
                               "currentTime 12.5\n"
                               "jointDisplayScale 0.25\n"
                               "# a comment\n"
                               "node transform group\n"
                               "node joint root -parent |group\n"
                               "node joint tip -parent |group|root\n"
                               "node transform camXform -parent |group\n"
                               "node camera camShape -parent |group|camXform -also plainNull\n"
                               "node lookAt aim\n"
                               "node spotLight spot -parent |aim\n"
                               "node node net\n"
                               "instance |group|root|tip -parent |aim\n"
                               "  attr net label string -default \"say \\\"hi\\\"\"\n"
                               "attr net count int -short cnt -min -5 -max 5 -keyable\n"
                               "attr net tint color -default 0.5 0.25 1\n"
                               "attr net soft double -softMin 0 -softMax 10 -hidden -notConnectable\n"
                               "attr net aim double3 -usedAsColor -internal\n"
                               "attr net pick enum -field \"low value\" 0 -field high 3\n"
                               "attr net samples float -array -notStorable\n"
                               "attr net weights double -array\n"
                               "attr |group|root bindPose matrix\n"
                               "set |group|root.translate 1 2 3\n"
                               "set |group|root.rotateOrder 5\n"
                               "set |group|root.jointOrient 0.1 0.30000000000000004 1e-07\n"
                               "set |group|root.limitEnable[13] true\n"
                               "set |group|root.limitValue[13] 1.5707963267948966\n"
                               "set |group|root.bindPose 1 0 0 0 0 1 0 0 0 0 1 0 5 -inf nan 1\n"
                               "set net.label \"two words\\tand a tab\\nand a line\"\n"
                               "set net.count 3\n"
                               "set net.pick high\n"
                               "set net.weights[7] 0.125\n"
                               "set net.weights[2] 0\n"
                               "set |group|camXform|camShape.focalLength 50\n"
                               "set aim.visibility false\n"
                               "curve spin -type 0 -weighted\n"
                               "curve slide\n"
                               "key spin 0 0 -in 2 -out 1 -outTangent 0.5 1.25\n"
                               "key spin 1 6.283185307179586 -in 1 -inTangent 1 0 -out 5 -tangentsLocked 0\n"
                               "key slide 0.5 -3 -weightsLocked false\n"
                               "connect spin.output |group|root.rotateY\n"
                               "connect slide.output net.weights[9]\n"
                               "connect |group|root.tx |aim|spot.intensity\n"
                               "select |group|root|tip\n"
                               "select net\n";

// Every type the attr statement names makes an attribute of its own on a node.
TEST_F(SceneFiles, EveryAttributeTypeMakesAnAttribute)
{
    // The statements are built from attributeTypes(), so a type added to that list is tried here
    // with no change to the test. For a type such as double the line reads "attr holder
    // doubleAttribute double"; an enum also gets one field, named one with the value 1.
    std::string text = "node node holder\n";
    for (const std::string& type : HSceneFile::attributeTypes())
        text += "attr holder " + type + "Attribute " + type + (type == "enum" ? " -field one 1" : "") + "\n";
    load(text);
    HSceneNode* holder = scene().node(object("holder").serial());
    ASSERT_NE(holder, nullptr);
    // Each type has its own attribute name, so none can be refused as taken, and comparing the
    // counts is enough to show a type that loaded without adding its attribute to the node.
    EXPECT_EQ(holder->dynamicAttributes.size(), HSceneFile::attributeTypes().size());
}

// Compares a listing with the listing of its own reload, not with kRichScene, since the listing
// leaves out comments and has its own order and spelling. That alone would pass a value lost on
// the first load, so the checks after it read single values back through plugs and function sets.
TEST_F(SceneFiles, ListingReadsBackToTheSameScene)
{
    load(kRichScene);
    const std::string first = listing();
    // The second load needs an empty scene: a node statement fails when its name is already taken.
    host().resetSession();
    load(first);
    EXPECT_EQ(listing(), first);
    // what the text set is what the scene holds
    EXPECT_EQ(plug("net.label").asString().str(), "two words\tand a tab\nand a line");
    // This double is the neighbour of 0.3 and needs 17 digits to read back, so the exact
    // comparison fails if the text was rounded to 0.3 anywhere on the way.
    EXPECT_EQ(plug("|group|root.jointOrientY").asDouble(), 0.30000000000000004);
    // The sixteen values fill the matrix row by row: -inf is value 13 counted from 0, so row 3,
    // column 1, and nan is value 14, column 2. A nan equals nothing, itself included, hence isnan
    // in place of a comparison.
    HMatrix bind;
    ASSERT_TRUE(plug("|group|root.bindPose").getValue(bind));
    EXPECT_TRUE(std::isinf(bind(3, 1)) && bind(3, 1) < 0 && std::isnan(bind(3, 2)));
    // The text sets the field by its name, high, and the plug gives the number the field was
    // defined with, 3, not its position in the list.
    EXPECT_EQ(plug("net.pick").asInt(), 3);
    // Element 2 was set to 0 and still has to count after the reload, so the listing may not drop
    // an array element for holding a zero.
    EXPECT_EQ(plug("net.weights").numElements(), 3u); // 2, 7 and the connected 9
    EXPECT_EQ(HTime::uiUnit(), HTime::kNTSCFrame);
    // The 12.5 of the text is read back in NTSC frames, the unit set by the units statement ahead
    // of it, and not in the unit a new session starts with.
    EXPECT_EQ(HAnimControl::currentTime().as(HTime::kNTSCFrame), 12.5);
    EXPECT_TRUE(object("camShape").hasFn(HFn::kPlainNullKind));
    // The joint tip sits under root first and under aim by the instance statement, so its path
    // through aim is number 1. The listing has to write the two parents in an order that keeps
    // these numbers.
    EXPECT_EQ(path("aim|tip").instanceNumber(), 1u);
    // The curve is reached through the plug it drives, which also shows that the connection from
    // spin.output came back. Key 1 is the one the text gave -tangentsLocked 0.
    HFnAnimCurve spin(plug("|group|root.rotateY"));
    EXPECT_TRUE(spin.isWeighted());
    EXPECT_FALSE(spin.tangentsLocked(1));
    HFnNumericAttribute count(HFnDependencyNode(object("net")).attribute("count"));
    double low = 0;
    ASSERT_TRUE(count.getMin(low));
    EXPECT_EQ(low, -5.0);
}

// A host that sets a decimal-comma C++ global locale lists the same text: no comma for a point, no
// digit grouping in counts and indices (a mesh of more than a thousand points).
TEST_F(SceneFiles, TheListingIsTheSameInADecimalCommaLocale)
{
    // Builds a mesh of 1002 points, numbered 0 to 1001, whose x values all have a decimal point.
    // The triangle added below uses the corners 0, 1000 and 1001, since a number under a thousand
    // would show no digit grouping.
    std::string mesh = "node transform big\nnode mesh bigShape -parent |big\nmesh |big|bigShape -points";
    for (int i = 0; i < 1002; ++i)
        mesh += " " + std::to_string(i) + ".5 0 0";
    load(std::string(kRichScene) + mesh + " -polygons 3 0 1000 1001\n");
    const std::string plain = listing();
    // A default-constructed std::locale is a copy of the current global one, kept so that it can
    // be put back.
    const std::locale before;
    try
    {
        // The named locale is constructed before global() is called. If the system lacks it the
        // constructor throws, the global locale stays as it was, and the test can leave at once
        // with nothing to restore.
        std::locale::global(std::locale("de_DE.UTF-8"));
    }
    catch (const std::exception&)
    {
        FAIL() << "no locale de_DE.UTF-8 (the test command installs locales-all)";
    }
    const std::string comma = listing();
    // Put back before the comparison, because the global locale belongs to the whole process: the
    // messages below and the tests that run later would otherwise format under the German one.
    std::locale::global(before);
    // With both ends given, mismatch stops at the shorter text, so a listing that is a mere prefix
    // of the other is handled too. The failure message then shows up to 40 characters from the
    // first difference instead of two whole listings.
    const auto differ = std::mismatch(plain.begin(), plain.end(), comma.begin(), comma.end());
    EXPECT_TRUE(comma == plain) << "from \"" << std::string(differ.first, plain.end()).substr(0, 40) << "\" came \""
                                << std::string(differ.second, comma.end()).substr(0, 40) << "\"";
    // Makes sure the listing really holds indices above a thousand; without them the comparison
    // would say nothing about digit grouping.
    EXPECT_NE(plain.find("-polygons 3 0 1000 1001"), std::string::npos);
}

// A checkpoint puts the scene back whole after any change a command may make: nodes made, deleted
// and renamed, values, connections, keys and attribute definitions changed, the selection and the
// namespaces, a new scene; the same node and attribute objects resolve again.
TEST_F(SceneFiles, ACheckpointPutsTheSceneBackWhole)
{
    load(kRichScene);
    // The listing leaves the namespaces out.
    const auto state = []
    {
        std::string text = listing() + "namespaces";
        for (const std::string& space : scene().namespaces())
            text += " " + space;
        return text + " current " + scene().currentNamespace();
    };
    const std::string before = state();
    // These handles are taken before any change and used again after each restore. They must lead
    // to the same node and attribute, not to new ones that happen to bear the same names.
    const HObject net = object("net");
    const HObject count = HFnDependencyNode(net).attribute("count");
    // Each entry starts from the scene the round before it restored. The functions return void
    // because a gtest ASSERT needs that, and a failing one leaves just the lambda, not the test.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"made and changed", [] { load("node transform extra -parent |group\nset net.count 4\nkey spin 2 1\n"
                                       "attr net more double\nconnect slide.output net.more\nselect extra\n"); }},
        {"deleted and renamed", [this, &net]
         {
             ASSERT_TRUE(run("delete aim"));
             std::string error;
             ASSERT_TRUE(scene().rename(net.serial(), "other", false, error)) << error;
         }},
        {"namespace", [this] { ASSERT_TRUE(run("namespace -add chr")); ASSERT_TRUE(run("namespace -set chr")); }},
        {"definition", [&count] { ASSERT_TRUE(HFnNumericAttribute(count).setMin(-9)); }},
        {"new scene", [this] { ASSERT_TRUE(run("file -f -new")); load("node transform fresh\n"); }},
    };
    // One round takes a checkpoint, makes one change, restores, and then checks both the listed
    // state and the old handles.
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        // The checkpoint must be constructed before the change, since it is this moment's scene
        // that restore() puts back. A new one is made in every round.
        HSceneCheckpoint checkpoint(scene());
        change();
        // Shows that the change had an effect on the compared text; otherwise the equality after
        // the restore would hold for a restore that does nothing. The namespace change is seen
        // here because state() adds the namespaces to the listing.
        EXPECT_NE(state(), before);
        checkpoint.restore();
        EXPECT_EQ(state(), before);
        // Asserted, because the next line reads through the pointer. It matters most after the new
        // scene, where the node had gone and the old handle has to find it again.
        ASSERT_NE(scene().node(net), nullptr);
        EXPECT_EQ(scene().node(net)->name, "net");
        HFnNumericAttribute definition(HFnDependencyNode(net).attribute("count"));
        EXPECT_EQ(HFnDependencyNode(net).attribute("count"), count);
        // The definition round sets the minimum to -9 through the count handle, so -5 here shows
        // that the attribute's definition is restored along with the node's values.
        double low = 0;
        ASSERT_TRUE(definition.getMin(low));
        EXPECT_EQ(low, -5.0);
        // The scene goes on: what is made now is named as before the change.
        load("node transform later\n");
        // Removes the node again so that the next round starts from the state in before, and so
        // that its own "later" finds the name free.
        EXPECT_TRUE(run("delete later"));
    }
}

// The input is out of order and partly redundant on purpose. zeta is loaded first and listed after
// the transforms. scaleX 1 and nearClipPlane 0.1 leave no line because they equal the defaults,
// while translateY 2 does. The four session lines at the top appear although the text sets none of
// them, and the curve's type 3 and the key's tangent types are spelled out although the text gave
// none. Short names come out long: a.tx is written as |a.translateX.
TEST_F(SceneFiles, ListingIsSortedAndWritesOnlyWhatDiffersFromTheDefaults)
{
    load("node node zeta\nnode transform b\nnode transform a\nnode camera s -parent |b\ncurve c\n"
         "set |b|s.nearClipPlane 0.1\nset a.translateY 2\nset a.scaleX 1\nattr zeta on bool -default 1\n"
         "key c 0.5 1\nconnect c.output a.tx\nconnect c.output zeta.on\nselect |b\n");
    EXPECT_EQ(listing(), "units -distance 6 -angle 2 -time 6\n"
                         "playback 1 24\n"
                         "currentTime 1\n"
                         "jointDisplayScale 1\n"
                         "node transform a\n"
                         "node transform b\n"
                         "node camera s -parent |b\n"
                         "node node zeta\n"
                         "curve c -type 3\n"
                         "set |a.translateY 2\n"
                         "attr zeta on bool -default 1\n"
                         "key c 0.5 1 -in 0 -out 0\n"
                         "connect c.output zeta.on\n"
                         "connect c.output |a.translateX\n"
                         "select |b\n");
}

// Each text fails in its last statement and the whole message is compared, so changing the wording
// of an error means changing this table.
TEST_F(SceneFiles, BadStatementsFailWithTheirLine)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"node transform a\nnode nothing b", "line 2: \"nothing\" is no kind of node"},
        {"node transform a\n\nnode transform a", "line 3: the name \"a\" is taken"},
        {"node transform a -parent nowhere", "line 1: no object matches name \"nowhere\""},
        {"node transform a -parent", "line 1: node: -parent takes 1 argument"},
        {"node transform a -colour red", "line 1: node: unexpected \"-colour\""},
        {"node transform 9lives", "line 1: \"9lives\" is no valid node name"},
        {"node camera c\nnode transform t -parent c|c", "line 2: no object matches name \"c|c\""},
        {"node camera c\nnode transform t -parent c", "line 2: only transforms take children"},
        {"node animCurve c", "line 1: animation curves are made with \"curve\""},
        {"node light l", "line 1: no node can be made of kind light"},
        {"node node n -parent |x", "line 1: no object matches name \"|x\""},
        {"instance", "line 1: instance takes 1 argument before its flags"},
        {"node transform a\ninstance a", "line 2: instance: -parent is missing"},
        {"node transform a\ninstance a -parent a", "line 2: \"a\" cannot sit under itself"},
        {"node transform a\ninstance a -parent |", "line 2: \"a\" already sits under that parent"},
        {"node transform a\nset a.tx", "line 2: set takes a plug and its value"},
        {"node transform a\nset a.tx abc", "line 2: \"abc\" is no number"},
        {"node transform a\nset a.translate 1 2", "line 2: \"a.translate\" takes 3 values, not 2"},
        {"node transform a\nset a.limitValue 1",
         "line 2: \"a.limitValue\" is an array: name one of its elements"},
        {"node transform a\nset a.message 1", "line 2: \"a.message\" cannot take a value"},
        {"node transform a\nset a.tx[1] 1", "line 2: \"a.tx[1]\": \"tx\" is no array"},
        {"node transform a\nattr a x float3 -default 1 2",
         "line 2: attr: -default takes 3 values for a float3"},
        {"node transform a\nattr a tx double", "line 2: \"a\" already has an attribute named like \"tx\""},
        {"node transform a\nattr a x quad", "line 2: \"quad\" is no attribute type"},
        {"node transform a\nattr a x int -field a 1", "line 2: attr: -field is for enums"},
        {"node transform a\nconnect a.tx a.tx", "line 2: \"a.translateX\" cannot feed itself"},
        {"curve c -type 9", "line 1: curve: types run from 0 to 8"},
        {"curve c\nkey c inf 1", "line 2: a key's time must be finite"},
        {"curve c\nkey c 0 1 -in 12", "line 2: key: tangent types run from 0 to 9"},
        {"curve c\nkey c 0 1 -inTangent 1", "line 2: key: -inTangent takes 2 arguments"},
        {"node transform a\nkey a 0 1", "line 2: \"a\" is no animation curve"},
        {"units -time 99", "line 1: no time unit 99"},
        {"playback 1", "line 1: playback takes 2 arguments before its flags"},
        {"select nothing", "line 1: no object matches name \"nothing\""},
        {"frobnicate 1", "line 1: unknown statement \"frobnicate\""},
        {"node transform \"open", "line 1: string without its closing quote"},
        {"node transform \"a\\q\"", "line 1: unknown escape in a string"},
        {"node transform a\x01", "line 1: control character 1"},
    };
    for (const Case& c : cases)
    {
        // The cases reuse the names a and c, which a node left from the case before would make
        // taken, giving a different error.
        host().resetSession();
        std::string error;
        EXPECT_FALSE(HSceneFile::load(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // what the lines before the failing one made stays
    host().resetSession();
    // Loading is not all or nothing: the second statement fails, yet the first a is still counted.
    // A caller that needs the old scene back has to take an HSceneCheckpoint before it loads.
    std::string error;
    EXPECT_FALSE(HSceneFile::load("node transform a\nnode transform a", error));
    EXPECT_EQ(scene().nodeCount(), 2u) << "a and the shader list every scene has";
}

// Random statements over names, paths, plugs with brackets, quoted texts with escapes and odd numbers,
// a fifth of them damaged with what matters to the format (a stray quote, comment mark, bracket, blank,
// line end or a long word): each loads or fails with its line, and the scene that the ones that loaded
// made lists the same again after a reload.
TEST_F(SceneFiles, RandomStatementsLoadOrFailCleanlyAndTheSceneListsTheSameAgain)
{
    // The fixed seed gives the same draws on each run, so a failing round can be repeated. Adding
    // or removing a draw anywhere below shifts the statements that follow it.
    std::mt19937 random(2024);
    // Picks one choice by remainder and returns it by value, since the list's strings die with the
    // call. The whole list is built before the pick, so generators nested in it run and use up
    // draws even when their text is not chosen.
    auto one = [&](std::initializer_list<std::string> choices)
    { return *(choices.begin() + random() % choices.size()); };
    const std::string longName(300, 'x');
    // A few names shared by all statements make collisions and hits on existing nodes frequent;
    // one has a namespace and one is 300 characters long.
    auto name = [&] { return one({"a", "b", "c", "d", "ns:e", longName}); };
    auto path = [&] { return one({name(), "|a", "|a|b", "a|b", "|a|b|c", "|d|a"}); };
    // Mixes built-in attributes, the u, w and m that attr statements add, and element plugs such
    // as u[3]. Many pairs of path and attribute do not exist, which is how the refusals come
    // about.
    auto attribute = [&] {
        return one({"tx", "translate", "v", "u", "u[3]", "limitValue[2]", "output", "s", "m", "w"});
    };
    auto plug = [&] { return path() + "." + attribute(); };
    auto number = [&] {
        return one({"0", "-1", "2.5", "1e308", "-inf", "nan", "0.30000000000000004", "true"});
    };
    // A single number, three numbers for a compound, a quoted string with an escaped quote and a
    // tab escape, or a bare word. The value is chosen without regard to the plug's type.
    auto value = [&] {
        return one({number(), number() + " " + number() + " " + number(), "\"q \\\" \\t\"", "x"});
    };
    auto statement = [&]() -> std::string
    {
        // Nine equal draws: node and set hold two case labels each and so come up twice as often
        // as the other statements.
        switch (random() % 9)
        {
        case 0:
        case 1:
            return "node " + one({"transform", "joint", "camera", "node", "lookAt", "spotLight"}) + " " +
                   name() + (random() % 2 ? " -parent " + path() : "") +
                   (random() % 5 ? "" : " -also plainNull");
        case 2:
            // The default is a single number whatever the type, so a type of three values such as
            // double3 also meets the check on the number of values.
            return "attr " + path() + " " + one({"u", "w", "m"}) + " " +
                   one({"double", "double3", "string", "matrix", "enum -field lo 0 -field \"h i\" 2", "bool",
                        "color"}) +
                   (random() % 3 ? "" : " -array") + (random() % 3 ? "" : " -default " + number());
        case 3:
        case 4:
            return "set " + plug() + " " + value();
        case 5:
            // The remainder gives types 0 to 8, the full range a curve accepts; the key statement
            // below likewise draws -in from 0 to 9. These statements fail for other reasons, such
            // as a key at an infinite time.
            return "curve " + one({"c1", "c2"}) + (random() % 2 ? " -weighted" : "") + " -type " +
                   std::to_string(random() % 9);
        case 6:
            return "key " + one({"c1", "c2"}) + " " + number() + " " + number() + " -in " +
                   std::to_string(random() % 10) + " -out 1 -outTangent " + number() + " 1";
        case 7:
            return "connect " + one({"c1.output", "c2.output", plug()}) + " " + plug();
        default:
            // Both statements get the same optional tail, so half of the instance statements lack
            // the -parent they need.
            return one({"select ", "instance "}) + path() + (random() % 2 ? " -parent " + path() : "");
        }
    };
    std::size_t loaded = 0;
    for (int round = 0; round < 40; ++round)
    {
        host().resetSession();
        // A small known scene, so that paths like |a|b|c, the array element d.u[3] and the matrix
        // |a.m exist from the first statement on.
        load("node transform a\nnode joint b -parent |a\nnode transform c -parent |a|b\nnode node d\ncurve "
             "c1\n"
             "attr d u double -array\nattr |a m matrix\n");
        for (int line = 0; line < 80; ++line)
        {
            // Each statement is loaded by a call of its own, so one that fails does not stop those
            // after it, and what it did before failing stays in the scene.
            std::string text = statement();
            // The position runs from 0 to the text's full size, so the piece may also land in
            // front or at the very end. An inserted line end makes two statements of one.
            if (random() % 5 == 0)
                text.insert(random() % (text.size() + 1),
                            one({"\"", "#", "[", "]", " ", "\t", "\n", "|", ".", longName}));
            std::string error;
            if (HSceneFile::load(text, error))
                ++loaded;
            else
                EXPECT_EQ(error.rfind("line ", 0), 0u) << text;
        }
        // The scenes are compared as text, which also works for values that are nan and would not
        // equal themselves as numbers.
        const std::string first = listing();
        host().resetSession();
        std::string error;
        ASSERT_TRUE(HSceneFile::load(first, error)) << error << "\n" << first;
        EXPECT_EQ(listing(), first);
    }
    // 40 rounds of 80 statements make 3200 tries, so rather under a fifth of them must load. The
    // bound keeps the test from passing on statements that are nearly all refused.
    EXPECT_GT(loaded, 600u); // the rounds build scenes of some size
}

TEST_F(SceneFiles, GetAttrAndSetAttrReadAndWriteValues)
{
    load("node joint j\nattr j bindPose matrix\nattr j label string\nattr j pick enum -field low 0 -field "
         "high 3\n");
    HValue value;
    struct Case
    {
        const char* command;
        HValue expected;
    };
    // The kind of the result is part of the check: a bool and an enum come back as ints, a
    // compound as three doubles, and a matrix as sixteen doubles that start as the identity.
    const Case cases[] = {
        {"getAttr \"|j.visibility\"", HValue::ofInt(1)},
        {"getAttr j.tx", HValue::ofDouble(0)},
        {"getAttr j.s", HValue::ofDoubles({1, 1, 1})},
        {"getAttr j.label", HValue::ofString("")},
        {"getAttr j.ro", HValue::ofInt(0)},
        {"getAttr j.bindPose", HValue::ofDoubles({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(run(c.command, &value)) << c.command << ": " << lastError();
        EXPECT_EQ(value, c.expected) << c.command;
    }
    // the matrix text the plug-in builds, numbers as the host writes them, reads back the same
    HString command("setAttr j.bindPose -type \"matrix\"");
    // Chosen to strain the number text: an exponent, minus infinity and a value that needs 17
    // digits. There is no nan, because the element checks below compare with ==.
    const double written[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e-07, -HUGE_VAL, 0.30000000000000004, 1};
    for (double v : written)
        command += HString(" ") + v;
    ASSERT_TRUE(HGlobal::executeCommand(command)) << lastError();
    HDoubleArray back;
    ASSERT_TRUE(HGlobal::executeCommand("getAttr j.bindPose", back));
    // Asserted before the loop, which indexes sixteen elements.
    ASSERT_EQ(back.length(), 16u);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(back[i], written[i]) << i;
    // Starts at a value that is neither true nor false, so a command that leaves the result
    // unwritten cannot pass for visibility 0.
    int visible = -1;
    // Two statements in one command: the result handed back is that of the last, the getAttr,
    // which already sees what the setAttr before it wrote.
    ASSERT_TRUE(
        HGlobal::executeCommand("setAttr \"j.visibility\" false; getAttr \"|j.visibility\"", visible));
    EXPECT_EQ(visible, 0);
    ASSERT_TRUE(
        run("setAttr j.label -type \"string\" \"a b\"; setAttr j.translate 1 2 3; setAttr j.pick high"));
    EXPECT_EQ(plug("j.label").asString().str(), "a b");
    EXPECT_EQ(plug("j.tz").asDouble(), 3.0);
    EXPECT_EQ(plug("j.pick").asInt(), 3);

    // Reuses Case with the expected error text in place of a result. The "2 to 17" in the last one
    // is the plug plus one to sixteen values, sixteen being a matrix.
    const Case failures[] = {
        {"getAttr j.nothing",
         HValue::ofString("getAttr: \"j.nothing\": joint \"j\" has no attribute \"nothing\"")},
        {"getAttr j.message", HValue::ofString("getAttr: \"j.message\" holds no value")},
        {"getAttr j.limitValue",
         HValue::ofString("getAttr: \"j.limitValue\" is an array: name one of its elements")},
        {"getAttr nobody.tx", HValue::ofString("getAttr: no object matches name \"nobody\"")},
        {"setAttr j.tx -type \"matrix\" 1",
         HValue::ofString("setAttr: \"j.translateX\" cannot take a value of type matrix")},
        {"setAttr j.bindPose -type \"matrix\" 1 2",
         HValue::ofString("setAttr: \"j.bindPose\" takes 16 values, not 2")},
        {"setAttr j.tx -type \"double3\" 1",
         HValue::ofString("setAttr: \"j.translateX\" cannot take a value of type double3")},
        {"setAttr j.pick middle", HValue::ofString("setAttr: \"middle\" is no number")},
        {"setAttr j.tx", HValue::ofString("setAttr: 1 argument after the flags, expects 2 to 17")},
    };
    for (const Case& c : failures)
    {
        EXPECT_FALSE(run(c.command)) << c.command;
        EXPECT_EQ(lastError(), c.expected.texts().front()) << c.command;
    }
}

TEST_F(SceneFiles, DeleteJointDisplayScaleAndTheListingCommand)
{
    load("node transform a\nnode transform b\nnode node n\n");
    double scale = 0;
    ASSERT_TRUE(HGlobal::executeCommand("jointDisplayScale -q -a", scale));
    EXPECT_EQ(scale, 1.0);
    // Zero is accepted as a scale, while a negative or infinite one is refused below.
    ASSERT_TRUE(run("jointDisplayScale -a 0"));
    ASSERT_TRUE(HGlobal::executeCommand("jointDisplayScale -q -a", scale));
    EXPECT_EQ(scale, 0.0);
    EXPECT_FALSE(run("jointDisplayScale -2"));
    EXPECT_FALSE(run("jointDisplayScale inf"));
    EXPECT_EQ(lastError(), "jointDisplayScale: \"inf\" is no scale");

    ASSERT_TRUE(run("delete a n"));
    EXPECT_EQ(scene().nodeCount(), 2u) << "b and the shader list every scene has";
    HValue value;
    ASSERT_TRUE(run("sornListScene", &value));
    // The command's result is the listing without its final line end, hence the one character cut
    // off here.
    EXPECT_EQ(value, HValue::ofString(listing().substr(0, listing().size() - 1)));
    // The line end in the searched text makes it match up to the end of a line, so a longer name
    // that starts with b would not do.
    EXPECT_NE(listing().find("node transform b\n"), std::string::npos);
    EXPECT_EQ(listing().find("node transform a\n"), std::string::npos);
}

// A translator for the file command: its reader makes a node, and it remembers what it was asked.
struct Asked
{
    static inline std::string path;
    static inline std::string options;
    static inline HPxFileTranslator::AccessMode mode = HPxFileTranslator::kAccessUnknown;
    static inline bool dropRegistration = false;
};

// The host makes the translator through creator(), so the test holds no pointer to it; what a call
// received is left in the static members of Asked. The options text "fail" makes writer report
// failure, which lets a command line choose that outcome.
class ProbeTranslator : public HPxFileTranslator
{
public:
    static HPxFileTranslator* creator() { return new ProbeTranslator; }
    HStatus reader(const HFileObject& file, const HString& options, AccessMode mode) override
    {
        remember(file, options, mode);
        std::string ignored;
        // The error text is dropped because a taken name is no failure here: create then numbers
        // the name, so a second read into the same scene makes read1.
        hostScene().create(HFn::kTransform, "read", 0, false, ignored);
        return HStatus::kSuccess;
    }
    HStatus writer(const HFileObject& file, const HString& options, AccessMode mode) override
    {
        remember(file, options, mode);
        return options == "fail" ? HStatus::kFailure : HStatus::kSuccess;
    }
    bool haveReadMethod() const override { return true; }
    bool haveWriteMethod() const override { return true; }
    // Called without any contents, so the name alone decides: a file ending in .prb is claimed,
    // others are not.
    FileKind identifyFile(const HFileObject& file, const char* bytes, short count) const override
    {
        EXPECT_EQ(bytes, nullptr); // the stand-in opens no file
        EXPECT_EQ(count, 0);
        return file.name().str().ends_with(".prb") ? kFileIsMine : kFileNotMine;
    }

private:
    // Everything is recorded before the registration may be removed, so the test can still read
    // it. With dropRegistration set, the plug-in goes while reader or writer is still running.
    void remember(const HFileObject& file, const HString& options, AccessMode mode)
    {
        Asked::path = file.fullName().str();
        Asked::options = options.str();
        Asked::mode = mode;
        if (Asked::dropRegistration) HHost::instance().removePlugin(owner);
    }

public:
    // The plug-in that registered this translator, set by the test; it must be set before
    // dropRegistration is used, as removePlugin takes it.
    static inline HObject owner;
};

// Overrides neither haveWriteMethod nor identifyFile, so whether it writes is left to the base
// class's answer, and the test below expects an export through it to be refused.
class ReadOnlyTranslator : public HPxFileTranslator
{
public:
    static HPxFileTranslator* creator() { return new ReadOnlyTranslator; }
    bool haveReadMethod() const override { return true; }
};

TEST_F(SceneFiles, FileCommandDrivesARegisteredTranslator)
{
    HTranslatorRegistration probe;
    probe.name = "Probe";
    probe.defaultOptions = "v=1;";
    probe.creator = ProbeTranslator::creator;
    ASSERT_TRUE(host().registerTranslator(fake, probe));
    HTranslatorRegistration readOnly;
    readOnly.name = "ReadOnly";
    readOnly.creator = ReadOnlyTranslator::creator;
    ASSERT_TRUE(host().registerTranslator(fake, readOnly));
    ProbeTranslator::owner = fake;

    struct Case
    {
        const char* command;
        HPxFileTranslator::AccessMode mode;
        const char* path;
        const char* options;
    };
    // The first case shows that given options replace the registered "v=1;" and that a quoted path
    // keeps its blank. The second and third name no type, so the .prb ending has to find the
    // translator; "out" has no ending and needs -type.
    const Case cases[] = {
        {"file -i -type \"Probe\" -options \"a=2;b=3;\" \"/tmp/x y.any\"", HPxFileTranslator::kAccessImport,
         "/tmp/x y.any", "a=2;b=3;"},
        {"file -f -o \"/tmp/scene.prb\"", HPxFileTranslator::kAccessOpen, "/tmp/scene.prb", "v=1;"},
        {"file -exportAll \"/tmp/out.prb\"", HPxFileTranslator::kAccessExport, "/tmp/out.prb", "v=1;"},
        {"file -es -type Probe out", HPxFileTranslator::kAccessExportSelected, "out", "v=1;"},
    };
    for (const Case& c : cases)
    {
        load("node transform before");
        ASSERT_TRUE(run(c.command)) << c.command << ": " << lastError();
        EXPECT_EQ(Asked::mode, c.mode) << c.command;
        EXPECT_EQ(Asked::path, c.path) << c.command;
        EXPECT_EQ(Asked::options, c.options) << c.command;
        // Clears the scene for the next case. The registrations outlast it, since the cases that
        // follow still find Probe.
        host().resetSession();
    }
    // opening replaces the scene, importing adds to it
    load("node transform before");
    ASSERT_TRUE(run("file -o x.prb"));
    EXPECT_EQ(listing().find("before"), std::string::npos);
    // The open before this left a node named read. That the import's node is called read1 shows
    // that the earlier one was still there when it was made.
    ASSERT_TRUE(run("file -i x.prb"));
    EXPECT_NE(listing().find("read1"), std::string::npos);

    struct Failure
    {
        const char* command;
        const char* error;
    };
    const Failure failures[] = {
        {"file x.prb", "file: give one of -o, -i, -ea and -es"},
        {"file -i -o x.prb", "file: give one of -o, -i, -ea and -es"},
        {"file -i -type \"Nope\" x.prb", "file: there is no translator \"Nope\""},
        {"file -i x.unknown", "file: no translator knows \"x.unknown\""},
        {"file -ea -type ReadOnly x.ro", "file: the translator \"ReadOnly\" cannot write"},
        {"file -ea -options fail x.prb", "file: the translator \"Probe\" could not write \"x.prb\""},
    };
    for (const Failure& c : failures)
    {
        EXPECT_FALSE(run(c.command)) << c.command;
        EXPECT_EQ(lastError(), c.error) << c.command;
    }
    // a reader that removes its own registration while it runs
    Asked::dropRegistration = true;
    // The command must finish and succeed although its translator's registration disappears
    // halfway, so the host may not depend on the registration once the reader has been called.
    EXPECT_TRUE(run("file -i x.prb"));
    // The flag is static and would otherwise go on removing the plug-in in later calls.
    Asked::dropRegistration = false;
    EXPECT_EQ(host().translator("Probe"), nullptr);
    // The plug-in behind fake was removed by the reader, so the fixture's member is given a new
    // one and does not keep a handle to a plug-in that is gone.
    fake = host().addPlugin("fake plug-in again");
}
} // namespace

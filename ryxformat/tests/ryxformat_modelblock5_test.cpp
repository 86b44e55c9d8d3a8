// The version 5 "Model" block, written by the version 5 writer's block writer and read by the
// reader's: a node's fields, limits, targets, user properties with their type suffixes and
// default-take channels come back; hand-made blocks show the defaults and rules of each record.
#include "ryxformat/tests/ryxformattest.h"

#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxwriterryx.h"

namespace
{
using namespace ryxformattest;
using ryxtest::Int;
using ryxtest::Real;
using ryxtest::RyxField;
using ryxtest::Text;

using Model5Writer = RyxModel5BlockWriter;
using Model5Reader = RyxModel5BlockReader;

// Pairs the block writer with the block reader, without a whole scene between them. What the
// reader cannot settle within one block, such as the targets, stays in the reader object, so tests
// pass in their own reader and look at it afterwards.
class RyxModelBlock5Test : public RyxFrameTest
{
protected:
    // Returns the path and not the contents, so a call can be nested in Read, Text5 or ReadBytes.
    // Calls under the same name overwrite each other; tests that compare two files must name them
    // apart.
    std::string Write(YRyxNode& node, bool binary = false, const std::string& name = "block.ryx")
    {
        Model5Writer writer(*manager, *exporter);
        writer.WriteBlock(Path(name), binary, *options, node);
        return Path(name);
    }
    // A fresh node read from the file.
    YRyxNode* Read(const std::string& path, Model5Reader& reader)
    {
        // Every read gets a new node, so a value found on it comes from the block or is a default,
        // never a leftover of an earlier read.
        YRyxNode* node = manager->CreateYRyxNode("read");
        reader.ReadBlock(path, *options, *node);
        return node;
    }
    // Wraps the given fields in one "Model" record named "Model::hand" and reads it as text of
    // version 5800. The fields are not completed in any way, so whatever a test leaves out shows
    // the reader's default.
    YRyxNode* ReadHandMade(const std::vector<RyxField>& block, Model5Reader& reader)
    {
        ryxtest::WriteRyx(Path("hand.ryx"), false, 5800,
                          [&](YRyx& file)
                          { ryxtest::WriteDocument(file, {RyxField("Model", {Text('S', "Model::hand")}, true, block)}); });
        return Read(Path("hand.ryx"), reader);
    }
    std::string Text5(const std::string& path)
    {
        const ryxtest::Bytes bytes = ryxtest::ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
};

// A node's display values, take modes, attribute and default transform.
std::string NodeValues(YRyxNode* node)
{
    // Puts everything in one line so that a single comparison shows which value differs. The type
    // name is asked for only when there is an attribute, with "-" standing for none. The stream
    // prints six significant digits, so finer differences do not show here.
    YRyxVector4 t, r, s;
    node->GetDefaultT(t);
    node->GetDefaultR(r);
    node->GetDefaultS(s);
    std::ostringstream line;
    line << "v" << node->GetVisibility() << " s" << node->GetShadingMode() << " c" << node->mCullingType << " l"
         << node->GetMultiLayer() << " t" << node->GetMultiTakeMode() << " "
         << (node->GetNodeAttribute() != nullptr ? node->GetTypeName().ToChars() : "-") << " T" << t[0] << ","
         << t[1] << "," << t[2] << " R" << r[0] << "," << r[1] << "," << r[2] << " S" << s[0] << "," << s[1] << ","
         << s[2];
    return line.str();
}

TEST_F(RyxModelBlock5Test, ABlockComesBackAndIsWrittenAgainAlike)
{
    YRyxNode* target = manager->CreateYRyxNode("target");
    YRyxNode* up = manager->CreateYRyxNode("up");
    // The mask spreads the settings over nine nodes. Its three low bits choose the manual limits:
    // mask 5 makes types 0 and 2 manual and leaves 1 automatic. Mask 8 has none of these bits and
    // stands for the extra case of limits that are all manual but disabled.
    for (int mask = 0; mask < 9; ++mask)
    {
        SCOPED_TRACE(mask);
        YRyxNode* node = manager->CreateYRyxNode(("source" + std::to_string(mask)).c_str());
        // The attribute is set because the writer puts out a null for a node without one; the node
        // read would then have an attribute that the source lacks, and the two lines of values
        // would differ.
        node->SetNodeAttribute(manager->CreateYRyxNull());
        // The default take's "Visibility" channel, which the block also carries, follows the
        // default value.
        node->SetVisibility(mask % 2 == 0);
        node->SetDefaultVisibility(mask % 2 == 0 ? 1.0 : 0.0);
        node->SetShadingMode(YRyxNode::EShadingMode(mask % 6));
        node->mCullingType = mask % 3;
        node->SetMultiLayer(mask % 2 == 1);
        node->SetMultiTakeMode(YRyxNode::EMultiTakeMode(mask % 2));
        node->SetDefaultT(YRyxVector4(mask, -2.5, 1e-9, 0));
        node->SetDefaultR(YRyxVector4(45, -90, 180.5, 0));
        node->SetDefaultS(YRyxVector4(1, 0.5, 3, 0));
        YRyxLimitsUtilities limits(node->GetLimits());
        for (int c = 0; c < 3; ++c)
        {
            const auto type = YRyxLimitsUtilities::ELimitType(c);
            const bool manual = mask == 8 || (mask >> c & 1) != 0;
            limits.SetAuto(type, !manual);
            // Automatic limits are left without values of their own, since the comparison further
            // down would otherwise depend on what the writer does with unused ones.
            if (!manual) continue;
            limits.SetEnable(type, mask != 8);
            // The values depend on both type and mask, so swapped types or mixed-up ends are
            // noticed. For mask 5 and type 2 the range is -3,-2.5,-5 to 3,2.5,5.5.
            limits.SetMin(type, YRyxVector4(-1 - c, -2.5, -mask, 0));
            limits.SetMax(type, YRyxVector4(1 + c, 2.5, mask + 0.5, 0));
        }
        // Targets go to masks 0, 3 and 6 and up nodes to the even masks, which covers every
        // pairing: both at 0, an up node alone at 2, a target alone at 3 and neither at 1.
        if (mask % 3 == 0)
        {
            node->SetTarget(target);
            node->SetPostTargetRotation(YRyxVector4(1, 2, 3, 0));
            node->SetTargetUpVector(YRyxVector4(0, 1, 0, 0));
        }
        if (mask % 2 == 0) node->SetTargetUp(up);
        // Names carrying their type's suffix come back as they are; a vector has none.
        AddUserProperty(*manager, node, "flag (Bool)", "Bool", "A flag")->SetDefaultValue(true);
        // The descriptions of these properties hold braces, quotes, a comma, a semicolon or
        // nothing at all, characters that a text file must not mistake for its own syntax.
        YRyxUserProperty* real = AddUserProperty(*manager, node, "gain (Real)", "Real", "{gain}");
        real->SetDefaultValue(0.125 * mask);
        real->SetLimits(-2.0, 8.0);
        AddUserProperty(*manager, node, "count (Integer)", "Integer", "count, \"n\"")->SetDefaultValue(-7);
        AddUserProperty(*manager, node, "tint (Color)", "Color", "")->SetDefaultValue(YRyxColor(0.25, 0.5, 1, 1));
        AddUserProperty(*manager, node, "aim", "Vector", "; aim")->SetDefaultValue(1.0, -2.0, 3.5);

        for (bool binary : {false, true})
        {
            const std::string first = Write(*node, binary, "first.ryx");
            // A new reader for each file keeps its name lists to this one block, which the counts
            // of 1 or 0 below depend on.
            Model5Reader reader(*manager, *importer);
            YRyxNode* read = Read(first, reader);
            EXPECT_EQ(NodeValues(node), NodeValues(read)) << binary;
            EXPECT_EQ(LimitsText(node, true), LimitsText(read, true)) << binary;
            // The expected texts are passed through AsciiForm for a text file only; the binary
            // file has to give them back unchanged. The texts of the node read are never
            // converted, so a loss on reading still shows.
            std::vector<std::string> properties = UserProperties(node, true);
            if (!binary)
                for (std::string& property : properties)
                    property = AsciiForm(property);
            EXPECT_EQ(properties, UserProperties(read, true)) << binary;
            EXPECT_EQ(reader.m_targetNames.GetCount(), mask % 3 == 0 ? 1 : 0);
            EXPECT_EQ(reader.m_upVectorNames.GetCount(), mask % 2 == 0 ? 1 : 0);
            if (mask % 3 == 0)
            {
                // The block holds only the target's name. The reader therefore files the address
                // of the node that wants the target under that name, and the up nodes go into a
                // list of their own in the same way.
                EXPECT_EQ(reader.m_targetNames.Get("Model::target"), reinterpret_cast<uintptr_t>(read));
                EXPECT_EQ(read->GetPostTargetRotation()[2], 3.0);
                EXPECT_EQ(read->GetTargetUpVector()[1], 1.0);
            }
            if (mask % 2 == 0)
            {
                EXPECT_EQ(reader.m_upVectorNames.Get("Model::up"), reinterpret_cast<uintptr_t>(read));
            }
            // The node read, under the same name with the same target nodes, writes the same bytes.
            read->SetName(node->GetName());
            // The reader has kept the targets as names, so the links are set by hand from the
            // source node. Without them the second file would lack the target records and could
            // not match the first.
            read->SetTarget(node->GetTarget());
            read->SetTargetUp(node->GetTargetUp());
            // Comparing the bytes also covers values that the printed lines round off. The
            // comparison sits inside EXPECT_TRUE so that a failure does not print both files.
            EXPECT_TRUE(ryxtest::ReadBytes(first) == ryxtest::ReadBytes(Write(*read, binary, "second.ryx"))) << binary;
        }
    }
}

TEST_F(RyxModelBlock5Test, TheWriterLeavesOutWhatCarriesNothing)
{
    YRyxNode* node = manager->CreateYRyxNode("n");
    YRyxNode* other = manager->CreateYRyxNode("other");
    // Neither number is among the modes the round trip above uses. The writer treats them
    // differently: the shading record is left out, while the culling record is still written, as
    // "CullingOff".
    node->SetShadingMode(YRyxNode::EShadingMode(6));
    node->mCullingType = 7;
    // The target is needed for the two rotation checks below, because without one the writer skips
    // the rotation whatever its value.
    node->SetTarget(other);
    // The flipped form of a zero rotation is zero; a whole turn is not.
    node->SetPostTargetRotation(YRyxVector4(180, -180, 540, 0));
    node->SetTargetUpVector(YRyxVector4(360, 0, 0, 0));
    node->AddChild(manager->CreateYRyxNode("first"));
    node->AddChild(manager->CreateYRyxNode("second"));
    std::string text = Text5(Write(*node));
    EXPECT_EQ(text.find("Shading"), std::string::npos);
    EXPECT_NE(text.find("Culling: \"CullingOff\""), std::string::npos);
    EXPECT_EQ(text.find("PostTargetRotation"), std::string::npos);
    EXPECT_NE(text.find("UpTargetRotation: 360,0,0"), std::string::npos);
    EXPECT_NE(text.find("Children: \"Model::first\", \"Model::second\""), std::string::npos);
    EXPECT_NE(text.find("Type: \"Null\""), std::string::npos) << "a node without attribute writes a null";
    EXPECT_NE(text.find("Size: 100"), std::string::npos);
    EXPECT_EQ(text.find("Properties60"), std::string::npos) << "version 5 files carry no property list";
    EXPECT_NE(text.find("Channel: \"Transform\""), std::string::npos);

    // An up-vector node without a target writes only its name.
    YRyxNode* upOnly = manager->CreateYRyxNode("up only");
    upOnly->SetTargetUp(other);
    upOnly->SetPostTargetRotation(YRyxVector4(1, 2, 3, 0));
    text = Text5(Write(*upOnly));
    EXPECT_NE(text.find("UpVectorModel: \"Model::other\""), std::string::npos);
    EXPECT_EQ(text.find("LookAtModel"), std::string::npos);
    EXPECT_EQ(text.find("PostTargetRotation"), std::string::npos);
}

// A user property's "Name" has lost the type suffix its name may end in; its default-take channel
// has the whole name, which the property takes, with the channel's value: the first channel of the
// block not taken yet that has the name, or the name and a type suffix. Without one (or when it is
// a channel of the node's own), the type's suffix is added unless the type is a vector.
TEST_F(RyxModelBlock5Test, AUserPropertyTakesTheWholeNameOfItsChannel)
{
    // Leaves out "Value", "Min" and "Max", so a value seen in the result can only come from a
    // channel or be the default, and the range stays open at both ends.
    const auto property = [](const char* name, const char* type)
    {
        return RyxField("UserProperty", {}, true,
                        {RyxField("Name", {Text('S', name)}), RyxField("Type", {Text('S', type)})});
    };
    const auto channel = [](const char* name, double value)
    { return RyxField("Channel", {Text('S', name)}, true, {RyxField("Default", {Real('D', value)})}); };
    // Builds a channel with one child per axis, each value one higher than the last: starting at 1
    // gives 1,2,3, and starting at 0.25 gives 0.25,1.25,2.25.
    const auto vector = [](const char* name, double x)
    {
        std::vector<RyxField> axes;
        for (const char* axis : {"X", "Y", "Z"})
            axes.push_back(
                RyxField("Channel", {Text('S', axis)}, true, {RyxField("Default", {Real('D', x++)})}));
        return RyxField("Channel", {Text('S', name)}, true, axes);
    };
    const struct
    {
        const char* what;
        std::vector<RyxField> block;
        // One text per expected property, in the order of the records: name, type, lower and upper
        // limit, value. "gain (Real) Real -inf inf 0.5" is a property named "gain (Real)" of type
        // Real, without limits, at 0.5.
        std::vector<std::string> properties;
    } cases[] = {
        {"named without a suffix",
         {property("gain", "Real"), channel("gain", 0.5)},
         {"gain Real -inf inf 0.5"}},
        {"named with its type's suffix",
         {property("gain", "Real"), channel("gain (Real)", 0.5)},
         {"gain (Real) Real -inf inf 0.5"}},
        {"named with another type's suffix",
         {property("gain", "Integer"), channel("gain (Bool)", 3)},
         {"gain (Bool) Integer -inf inf 3"}},
        {"a vector named with its suffix",
         {property("aim", "Vector"), vector("aim (Vector)", 1)},
         {"aim (Vector) Vector -inf inf 1,2,3"}},
        {"one name twice, in channel order",
         {property("on", "Bool"), property("on", "Bool"), channel("on (Bool)", 1), channel("on", 0)},
         {"on (Bool) Bool -inf inf 1", "on Bool -inf inf 0"}},
        {"no channel",
         {property("gain", "Real"), property("aim", "Vector")},
         {"gain (Real) Real -inf inf 0", "aim Vector -inf inf 0,0,0"}},
        {"a channel of the node's own",
         {property("Visibility", "Bool"), channel("Visibility", 0)},
         {"Visibility (Bool) Bool -inf inf 0"}},
        // The marker's colour channel is read before the user properties.
        {"on a marker",
         {RyxField("Type", {Text('S', "Marker")}), property("gain", "Real"), vector("Color", 0.25),
          channel("gain", 0.5)},
         {"gain Real -inf inf 0.5"}},
    };
    // One reader serves all the cases, several of which use the same names. Which channels are
    // already taken must therefore be counted afresh for each block.
    Model5Reader reader(*manager, *importer);
    for (const auto& c : cases)
    {
        YRyxNode* node = ReadHandMade(c.block, reader);
        EXPECT_EQ(UserProperties(node), c.properties) << c.what;
        // Applies to the marker case alone. Red is the first axis of the "Color" channel, so 0.25
        // shows that the channel went to the marker, while "gain" still found its own.
        if (node->GetMarker() != nullptr)
        {
            EXPECT_EQ(node->GetMarker()->GetColor().mRed, 0.25) << c.what;
        }
    }
}

TEST_F(RyxModelBlock5Test, HandMadeBlocksReadWithTheirDefaults)
{
    Model5Reader reader(*manager, *importer);
    // Only "TAuto" 0: translation manual and disabled, the others automatic, neutral values.
    YRyxNode* node = ReadHandMade({RyxField("Limits", {}, true, {RyxField("TAuto", {Int('I', 0)})})}, reader);
    // Each group gives the automatic and enabled flags and then three vectors. The neutral value
    // is 0 for translation and rotation but 1 for scaling, since a scale of 0 would flatten the
    // node.
    EXPECT_EQ(LimitsText(node), "T a0 e0 0,0,0 0,0,0 0,0,0; R a1 e0 0,0,0 0,0,0 0,0,0; S a1 e0 1,1,1 1,1,1 1,1,1; ");

    // Children stop at the first empty name; a missing "UpTargetRotation" reads as zero.
    node = ReadHandMade({RyxField("Children", {Text('S', "Model::a"), Text('S', ""), Text('S', "Model::b")}),
                         RyxField("PostTargetRotation", {Real('D', 1), Real('D', 2), Real('D', 3)})},
                        reader);
    // "Model::b" stands behind the empty name and is lost. The children are kept as names here,
    // not as nodes.
    ASSERT_EQ(node->GetChildNameCount(), 1);
    EXPECT_STREQ(node->GetChildName(0), "Model::a");
    // The rotation is read although the block names no target, which the writer itself would not
    // produce.
    EXPECT_EQ(node->GetPostTargetRotation()[1], 2.0);
    EXPECT_EQ(node->GetTargetUpVector()[0], 0.0);
    EXPECT_EQ(node->GetTargetUpVector()[2], 0.0);

    // User properties: the type's suffix is added unless the type is a vector (in any case), also
    // when the type is missing; a value is read by the type.
    node = ReadHandMade(
        {RyxField("Type", {Text('S', "Null")}),
         RyxField("UserProperty", {}, true,
                  {RyxField("Name", {Text('S', "gain")}), RyxField("Type", {Text('S', "Real")}),
                   RyxField("Value", {Real('D', 2.5)}), RyxField("Max", {Real('D', 4)})}),
         RyxField("UserProperty", {}, true,
                  {RyxField("Name", {Text('S', "aim")}), RyxField("Type", {Text('S', "Vector")}),
                   RyxField("Value", {Real('D', 1), Real('D', 2), Real('D', 3)})}),
         RyxField("UserProperty", {}, true,
                  {RyxField("Name", {Text('S', "lower")}), RyxField("Type", {Text('S', "vECTOR")})}),
         RyxField("UserProperty", {}, true, {RyxField("Name", {Text('S', "untyped")})}),
         RyxField("UserProperty", {}, true, {RyxField("Type", {Text('S', "Bool")}), RyxField("Value", {Int('I', 3)})})},
        reader);
    std::vector<std::string> properties = UserProperties(node);
    // The entries are reached by index from here on, so a short list has to end the test at once.
    ASSERT_GE(properties.size(), 3u);
    // "Min" is missing and stays unbounded, while "Max" gives 4; each end is read for itself.
    EXPECT_EQ(properties[0], "gain (Real) Real -inf 4 2.5");
    EXPECT_EQ(properties[1], "aim Vector -inf inf 1,2,3");
    // A property without a name is called "UserProp" and gets its type's suffix like the others.
    // The whole number 3 is read by the type Bool and becomes 1.
    EXPECT_EQ(properties.back(), "UserProp (Bool) Bool -inf inf 1");
    int suffixed = 0;
    for (const std::string& property : properties)
    {
        // Searching backwards from position 0 can match only at the start of the text, so this
        // tests for a prefix. The two odd properties are found by name and not by place.
        if (property.rfind("untyped", 0) == 0)
        {
            EXPECT_EQ(property.rfind("untyped ()", 0), 0u) << property;
        }
        if (property.rfind("lower", 0) == 0)
        {
            // "vECTOR" counts as a vector for the suffix rule, so no bracket may follow the name.
            EXPECT_EQ(property.rfind("lower (", 0), std::string::npos) << property;
        }
        // Adds 1 for each of the two names found in the expected form. The sum catches a property
        // that is missing, for which the checks inside the loop would never run.
        suffixed += property.rfind("untyped ()", 0) == 0 || property.rfind("lower", 0) == 0;
    }
    EXPECT_EQ(suffixed, 2) << "a block without a type, and one of a type the manager does not know, still make one";

    // A switcher and an unknown type read no user properties.
    for (const char* type : {"CameraSwitcher", "Unknown"})
    {
        node = ReadHandMade({RyxField("Type", {Text('S', type)}),
                             RyxField("UserProperty", {}, true,
                                      {RyxField("Name", {Text('S', "skipped")}), RyxField("Type", {Text('S', "Real")})})},
                            reader);
        EXPECT_TRUE(UserProperties(node).empty()) << type;
    }

    // "Pivots" fill the two pivot sets only with the pivots option on.
    const std::vector<RyxField> pivots = {RyxField(
        "Pivots", {}, true,
        {RyxField("Version", {Int('I', 100)}),
         RyxField("Package", {}, true,
                  {RyxField("PivotEnabled", {Int('I', 1)}),
                   RyxField("RotationPivot", {Real('D', 1), Real('D', 2), Real('D', 3)}),
                   RyxField("TranslationOffset", {Real('D', 4), Real('D', 5), Real('D', 6)})}),
         RyxField("File", {}, true, {RyxField("PivotEnabled", {Int('I', 0)}), RyxField("PreRotation", {Real('D', 9)})})})};
    // Runs the same block with the option off and then on. The option must be set before the read,
    // since it is then that the pivots are taken or passed over.
    for (bool option : {false, true})
    {
        options->SetOption(YStreamOptionsRyx::ePivots, option);
        node = ReadHandMade(pivots, reader);
        YRyxNode::EPivotState state;
        node->GetPivotState(YRyxNode::eSourceSet, state);
        // "Package" fills the source set, and its "PivotEnabled" of 1 makes the set active, but
        // only when the option lets the block in.
        EXPECT_EQ(state == YRyxNode::ePivotActive, option);
        EXPECT_EQ(node->GetRotationPivot(YRyxNode::eSourceSet)[2], option ? 3.0 : 0.0);
        // The record is called "TranslationOffset" in the file but lands in the rotation offset of
        // the node.
        EXPECT_EQ(node->GetRotationOffset(YRyxNode::eSourceSet)[0], option ? 4.0 : 0.0);
        // "PreRotation" carries a single number here, and it still reaches the first component of
        // the destination set, which "File" fills.
        EXPECT_EQ(node->GetPreRotation(YRyxNode::eDestinationSet)[0], option ? 9.0 : 0.0);
        node->GetPivotState(YRyxNode::eDestinationSet, state);
        // The same in both runs: with the option off nothing changes the set, and with it on the
        // "PivotEnabled" of 0 in "File" gives the reference state. Only the pre-rotation above
        // tells the two runs apart for this set.
        EXPECT_EQ(state, YRyxNode::ePivotReference);
    }
}

} // namespace

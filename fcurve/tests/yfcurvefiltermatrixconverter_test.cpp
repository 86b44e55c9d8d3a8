// Tests of the matrix converter: matrix blocks, conversions that recompose to the source transform
// at every sample, the sampling interval, refusals and the passes after the conversion.
#include "fcurve/tests/yfcurvefiltertest.h"
#include "fcurve/yfcurvefiltermatrixconverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ryxsdk_600;
using namespace fcurvetest;

namespace
{

using Converter = YFCurveFilterMatrixConverter;

// Builds on a default matrix, which the first test treats as identity, so just the offset is
// written. Elements are indexed as 4 * row + column, which puts the translation in row 3: 12, 13
// and 14.
YgeAMatrix TranslationMatrix(double x, double y, double z)
{
    YgeAMatrix m;
    m.mData[12] = x;
    m.mData[13] = y;
    m.mData[14] = z;
    return m;
}

// Turns three angles in degrees into an affine matrix by way of the default rotation order. Only
// the upper 3x3 block is copied, so row 3 and column 3 keep their identity values and the result
// carries no offset.
YgeAMatrix Rotation(double x, double y, double z)
{
    YgeAMatrix m;
    YgeRMatrix r;
    YPTRotationOrder().V2M(r, YgeRVector{x, y, z, 0.0});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.mData[4 * row + column] = r.mData[4 * row + column];
    return m;
}

// The factors go on the diagonal, elements 0, 5 and 10; element 15 stays as the default matrix has
// it.
YgeAMatrix Scaling(double x, double y, double z)
{
    YgeAMatrix m;
    m.mData[0] = x;
    m.mData[5] = y;
    m.mData[10] = z;
    return m;
}

YgeAMatrix Times(const YgeAMatrix& outer, const YgeAMatrix& inner)
{
    YgeAMatrix m;
    YmAA(m.mData, outer.mData, inner.mData);
    return m;
}

// Pairs a matrix with its slot in a block. The same list feeds both the converter's setters and
// BlockOf, so the conversion and the check on it work from the same matrices.
struct Placed
{
    Converter::EMatrixID id;
    YgeAMatrix matrix;
};

// Keys of the nine channels: T X, Y, Z, R X, Y, Z, S X, Y, Z, each a list of (seconds, value).
using MatrixKeys = std::vector<std::vector<std::pair<double, float>>>;

// Builds a root with one transform below it, which is why the tests call Apply with its second
// argument true. Lists are taken in channel order; a short or empty list leaves its channels
// without keys, so those evaluate to their default value.
NodePtr MakeNode(const MatrixKeys& keys)
{
    NodePtr root(new YFCurveNode("Root", "", nullptr));
    YFCurveNode* transform = MakeTransform();
    root->Add(transform);
    YFCurve* curves[9];
    transform->GetTransformCurves(curves, curves + 3, curves + 6);
    // Scaling channels without keys must default to 1, or the node would not carry unit scaling.
    for (int i = 6; i < 9; ++i)
        curves[i]->SetValue(1.0f);
    for (std::size_t i = 0; i < keys.size() && i < 9; ++i)
        for (const auto& [seconds, value] : keys[i])
            curves[i]->KeyAdd(Seconds(seconds), MakeKey(value));
    return root;
}

// Fills the array in the order T, R, S. It has to be called again after Apply, because a
// conversion can put new curve objects in the node. The assertion ends only this helper, not the
// test that called it.
void Curves(YFCurveNode& node, YFCurve* curves[9])
{
    ASSERT_TRUE(node.GetTransformCurves(curves, curves + 3, curves + 6));
}

// Evaluates the nine channels at one time and lets the converter compose them with the matrices of
// a block. Source and converted curves both go through this function, so a difference between two
// results comes from the curves or the blocks, not from two ways of composing.
YgeAMatrix Recompose(Converter& converter, const Converter::Cell& block, YFCurve* const* curves, YTime t)
{
    double values[9];
    for (int i = 0; i < 9; ++i)
        values[i] = curves[i]->Evaluate(t);
    YgeAMatrix total;
    converter.ComputeTotalMatrix(total, block, values, values + 3, values + 6);
    return total;
}

// A block holding the matrices, none of them identity.
Converter::Cell BlockOf(const std::vector<Placed>& placed)
{
    Converter::Cell block;
    for (const Placed& p : placed)
    {
        // A stored matrix needs both flags cleared: its own and the one for the whole block. An
        // empty list leaves the block in its default state, which serves as the model without
        // matrices.
        block.mMatrix[p.id] = p.matrix;
        block.mIsIdentity[p.id] = 0;
        block.mAllIdentity = 0;
    }
    return block;
}

} // namespace

TEST(YFCurveFilterMatrixConverter, MatricesAndFlags)
{
    Converter converter;
    EXPECT_STREQ(converter.GetName(), "FCurve Matrix Converter");
    EXPECT_EQ(converter.GetResamplingPeriod().Get(), 0);
    EXPECT_TRUE(converter.GetApplyUnroll() && converter.GetApplyConstantKeyReducer() &&
                converter.GetGenerateLastKeyExactlyAtEndTime() && converter.GetResampleTranslation() &&
                converter.GetResamplingOnFrameRateMultiple());
    YgeAMatrix nearlyIdentity;
    // Half of the 1e-6 tolerance, so this matrix must still count as identity and leave the source
    // block equal to the destination block.
    nearlyIdentity.mData[13] = 5e-7;
    converter.SetSourceMatrix(Converter::eRotationPivot, nearlyIdentity);
    converter.SetSourceMatrix(Converter::eScalingPivot, TranslationMatrix(1, 2, 3));
    converter.SetSourceMatrix(Converter::eOuterTransform, YgeAMatrix());
    YgeAMatrix out;
    out.mData[3] = 42.0; // column 3 is not written
    converter.GetSourceMatrix(Converter::eScalingPivot, out);
    EXPECT_EQ(out.mData[13], 2.0);
    EXPECT_EQ(out.mData[3], 42.0);
    // An identity within 1e-6 changes nothing: the converter still finds both blocks equal after a
    // non-identity matrix is set back to identity on the source only.
    converter.SetSourceMatrix(Converter::eScalingPivot, YgeAMatrix());
    NodePtr node = MakeNode({{{0, 1.0f}, {1, 2.0f}}});
    // Both blocks are equal again, so there is nothing to convert, and the later passes find
    // nothing to change in two keys of different values. The call therefore reports failure with
    // error 1.
    EXPECT_FALSE(converter.Apply(*node, true));
    EXPECT_EQ(converter.GetLastErrorID(), 1);
    EXPECT_STREQ(converter.GetLastErrorString(), "MatrixConverter, No key were changed by filter.");

    YFCurve curve;
    YFCurve* curves[] = {&curve};
    // The forms that take bare curves instead of a node are refused with error 2.
    EXPECT_FALSE(converter.Apply(curve));
    EXPECT_STREQ(converter.GetLastErrorString(), "MatrixConverter, invalid apply method.");
    EXPECT_FALSE(converter.Apply(curves, 1));
    EXPECT_EQ(converter.GetLastErrorID(), 2);
}

// Source and destination models, with keys on every channel: the converted curves, recomposed
// under the destination model, give the source transform at every sample time.
TEST(YFCurveFilterMatrixConverter, ConvertedCurvesRecomposeToTheSourceTransform)
{
    // The channels have different key times, and T Z has a single key at 0.25 s, so the samples
    // must come from the span of the whole group, 0 to 1 s. R Y starts one degree short of 90, and
    // R X swings from 170 to -100, which makes the angles hard to recover.
    const MatrixKeys keys = {
        {{0, 1.0f}, {0.5, 4.0f}, {1, -2.0f}},   {{0, 0.0f}, {1, 3.0f}},  {{0.25, 5.0f}},
        {{0, 10.0f}, {0.5, 170.0f}, {1, -100.0f}}, {{0, 89.0f}, {1, -30.0f}}, {{0, 0.0f}, {1, 179.0f}},
        {{0, 1.0f}, {1, 2.0f}},                  {{0, 1.0f}, {1, 2.0f}},  {{0, 1.0f}, {1, 2.0f}},
    };
    struct Case
    {
        const char* name;
        std::vector<Placed> source;
        std::vector<Placed> dest;
        bool uniformScaling; // rotations inside the scaling need it to stay free of shear
    };
    const Case cases[] = {
        {"inner rotation", {{Converter::eInnerTransform, Rotation(0, 0, 90)}}, {}, true},
        {"pivots and pre-rotation",
         {{Converter::eRotationPivot, TranslationMatrix(1, 2, 3)},
          {Converter::eScalingPivot, TranslationMatrix(-2, 0, 1)},
          {Converter::eRotationOuter, Rotation(30, 0, 45)}},
         {},
         false},
        {"rotated offset",
         {{Converter::eRotatedOffset, TranslationMatrix(0, 5, 0)}, {Converter::eRotationOuter, Rotation(0, 20, 0)}},
         {},
         false},
        {"outer and translation offsets",
         {{Converter::eOuterTransform, Times(TranslationMatrix(3, 0, 0), Rotation(0, 0, 30))},
          {Converter::eTranslationOuter, TranslationMatrix(0, -1, 2)}},
         {},
         false},
        {"destination pre-rotation", {}, {{Converter::eRotationOuter, Rotation(10, 20, 30)}}, false},
        {"destination translation rotation", {}, {{Converter::eTranslationInner, Rotation(0, 45, 0)}}, false},
        {"destination outer matrices",
         {{Converter::eRotationOuter, Rotation(0, 0, 60)}},
         {{Converter::eOuterTransform, TranslationMatrix(1, 1, 1)},
          {Converter::eTranslationOuter, TranslationMatrix(0, 2, 0)},
          {Converter::eScalingOuter, Scaling(2, 2, 2)},
          {Converter::eInnerTransform, TranslationMatrix(0, 0, -4)}},
         true},
        {"both models",
         {{Converter::eRotationPivot, TranslationMatrix(0, 1, 0)}, {Converter::eRotationInner, Rotation(5, 0, 0)}},
         {{Converter::eRotationInner, Rotation(0, 0, -15)}, {Converter::eScalingInner, Scaling(3, 3, 3)}},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MatrixKeys caseKeys = keys;
        // All three scaling channels take the X keys, 1 to 2, so the scaling is uniform at every
        // time.
        if (c.uniformScaling) caseKeys[7] = caseKeys[8] = caseKeys[6];
        // Y shrinks while X and Z grow: at 1 s the scaling is (2, 0.5, 2). This covers the cases
        // where unequal factors bring no shear.
        if (!c.uniformScaling) caseKeys[7] = {{0, 1.0f}, {1, 0.5f}};
        // Apply rewrites the curves of its node, so a second node with the same keys is kept as
        // the source to compare with.
        NodePtr original = MakeNode(caseKeys);
        NodePtr node = MakeNode(caseKeys);
        Converter converter;
        for (const Placed& p : c.source)
            converter.SetSourceMatrix(p.id, p.matrix);
        for (const Placed& p : c.dest)
            converter.SetDestMatrix(p.id, p.matrix);
        YTime period = Frame(1);
        converter.SetResamplingPeriod(period);
        // Both later passes are switched off to test the bare conversion; the reducer could also
        // remove keys, and the number of keys is checked below.
        converter.SetApplyUnroll(false);
        converter.SetApplyConstantKeyReducer(false);
        ASSERT_TRUE(converter.Apply(*node, true)) << converter.GetLastErrorString();

        YFCurve* before[9];
        YFCurve* after[9];
        Curves(*original, before);
        Curves(*node, after);
        const Converter::Cell source = BlockOf(c.source);
        const Converter::Cell dest = BlockOf(c.dest);
        // One second holds 30 frames, and with both ends sampled that gives 31 keys. Stopping here
        // also keeps the loop below from passing without comparing anything.
        ASSERT_EQ(after[3]->KeyGetCount(), 31);
        // The comparison is made at key times only. Between keys each channel is interpolated on
        // its own, so the recomposed matrix need not match the source there.
        for (int k = 0; k < after[3]->KeyGetCount(); ++k)
        {
            const YTime t = after[3]->KeyGetTime(k);
            const YgeAMatrix expected = Recompose(converter, source, before, t);
            const YgeAMatrix got = Recompose(converter, dest, after, t);
            // The tolerance has a fixed and a relative part: 2e-4 for an expected element of 0,
            // and 8e-4 for one of 3. Key values are floats, so the error grows with the size of
            // the element.
            for (int e = 0; e < 16; ++e)
                ASSERT_NEAR(got.mData[e], expected.mData[e], 2e-4 * (1.0 + std::fabs(expected.mData[e])))
                    << "element " << e << " at " << t.GetSecondDouble();
        }
    }
}

// The inner rotation of the source with resample translation off: rotation and scaling get a key
// every frame from 0 to 1 s, the translation keeps its curves.
TEST(YFCurveFilterMatrixConverter, InnerRotationKeepsTheTranslationCurves)
{
    NodePtr node = MakeNode({{{0, 1.0f}, {1, 2.0f}}, {}, {}, {{0, 10.0f}, {1, 50.0f}}, {}, {}, {{0, 2.0f}}, {{0, 2.0f}}, {{0, 2.0f}}});
    YFCurve* curves[9];
    Curves(*node, curves);
    YFCurve* translation = curves[0];
    Converter converter;
    converter.SetSourceMatrix(Converter::eInnerTransform, Rotation(0, 0, 90));
    // An inner rotation changes the orientation but not the position, so the translation can stay
    // as it is. The pointer kept above shows that even the curve object is the same afterwards.
    converter.SetResampleTranslation(false);
    converter.SetApplyUnroll(false);
    converter.SetApplyConstantKeyReducer(false);
    YTime period = Frame(1);
    converter.SetResamplingPeriod(period);
    EXPECT_TRUE(converter.Apply(*node, true));
    Curves(*node, curves);
    EXPECT_EQ(curves[0], translation);
    EXPECT_EQ(TimesOf(*translation), (std::vector<double>{0, 1}));
    // R Y and R Z had no keys and the scaling channels one each, yet all six must get the full 31,
    // because the span comes from the group and not from the single channel.
    for (int i = 3; i < 9; ++i)
    {
        ASSERT_EQ(curves[i]->KeyGetCount(), 31) << i;
        EXPECT_EQ(curves[i]->KeyGetTime(30), Seconds(1));
    }
    // X of 10 then 90 about Z applied first: the angles of Rz(90) followed by Rx(10).
    double expected[3];
    YgeRMatrix r;
    YmRR(r.mData, Rotation(10, 0, 0).mData, Rotation(0, 0, 90).mData);
    YmRtoVXYZ(expected, r.mData);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(curves[3 + k]->KeyGetValue(0), expected[k], 1e-4);
    // The scaling is 2 on all axes, so a rotation inside it leaves the factors unchanged.
    EXPECT_NEAR(curves[6]->KeyGetValue(0), 2.0, 1e-6);
}

// The sampling interval: where the keys go for spans of 1.5 periods, a start off the period grid
// and keys all at one time.
TEST(YFCurveFilterMatrixConverter, SamplingInterval)
{
    struct Case
    {
        const char* name;
        double first, last; // in frames
        bool lastAtEnd;
        bool onMultiple;
        std::vector<double> frames;
    };
    // With the multiple option on, a start off the grid is cut towards zero: 1.5 becomes 1, before
    // the first key, and -1.5 becomes -1, after it. With it off, sampling steps from 1.5 to 2.5,
    // and the last key goes to the end at 3. A span of 0 to 1.5 ends at 1.5 when the last key is
    // set at the end, otherwise at the next grid time, 2.
    const Case cases[] = {
        {"1.5 periods, last at end", 0, 1.5, true, true, {0, 1, 1.5}},
        {"1.5 periods, last on the grid", 0, 1.5, false, true, {0, 1, 2}},
        {"start 1.5 periods in", 1.5, 3, true, true, {1, 2, 3}},
        {"start off the grid kept", 1.5, 3, true, false, {1.5, 2.5, 3}},
        {"negative start moves up", -1.5, 1, true, true, {-1, 0, 1}},
        {"all keys at one time", 2, 2, true, true, {2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // MakeNode takes seconds, so the frame numbers are converted first. When first and last
        // are equal, both keys are added at the same time.
        const double a = Frame(c.first).GetSecondDouble(), b = Frame(c.last).GetSecondDouble();
        NodePtr node = MakeNode({{{a, 1.0f}, {b, 2.0f}}});
        Converter converter;
        // Any matrix that is not identity will do here; with equal blocks the converter would
        // refuse and sample nothing.
        converter.SetSourceMatrix(Converter::eOuterTransform, TranslationMatrix(1, 0, 0));
        YTime period = Frame(1);
        converter.SetResamplingPeriod(period);
        converter.SetGenerateLastKeyExactlyAtEndTime(c.lastAtEnd);
        converter.SetResamplingOnFrameRateMultiple(c.onMultiple);
        converter.SetApplyUnroll(false);
        converter.SetApplyConstantKeyReducer(false);
        EXPECT_TRUE(converter.Apply(*node, true));
        YFCurve* curves[9];
        Curves(*node, curves);
        std::vector<double> frames;
        // R Y had no keys of its own, so the times read here come from the sampling alone. Each is
        // rounded to the nearest half frame, because the trip through seconds in floating point
        // may move a key by a few ticks.
        for (int i = 0; i < curves[4]->KeyGetCount(); ++i)
            frames.push_back(std::round(double(curves[4]->KeyGetTime(i).Get()) / double(kFrame) * 2) / 2);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(curves[0]->KeyGetValue(0), curves[0]->Evaluate(curves[0]->KeyGetTime(0)));
    }
}

// Refusals leave the curves as they were: a period not above 0 (sampling would never end), a
// missing curve; curves without keys only change their default values.
TEST(YFCurveFilterMatrixConverter, RefusalsAndKeylessCurves)
{
    for (std::int64_t ticks : {std::int64_t(0), -kFrame})
    {
        NodePtr node = MakeNode({{{0, 1.0f}, {1, 2.0f}}});
        YFCurve* curves[9];
        Curves(*node, curves);
        // The snapshot is compared after the refused call, together with the curve pointer, so
        // both a changed curve and a replaced one would be noticed.
        const CurveState state = CurveState::Of(*curves[0]);
        Converter converter;
        converter.SetSourceMatrix(Converter::eOuterTransform, TranslationMatrix(1, 0, 0));
        YTime period(ticks);
        converter.SetResamplingPeriod(period);
        // The reducer runs even after a refused conversion, so it is turned off to keep it away
        // from the curves being compared.
        converter.SetApplyConstantKeyReducer(false);
        EXPECT_FALSE(converter.Apply(*node, true));
        EXPECT_EQ(converter.GetLastErrorID(), 1);
        YFCurve* now[9];
        Curves(*node, now);
        EXPECT_EQ(now[0], curves[0]);
        EXPECT_TRUE(CurveState::Of(*now[0]) == state);
    }
    {
        NodePtr node = MakeNode({{{0, 1.0f}}});
        // Removes the child at index 2 of the scaling node, so the nine curves can no longer all
        // be found.
        node->FindRecursive("S")->Delete(2);
        Converter converter;
        converter.SetSourceMatrix(Converter::eOuterTransform, TranslationMatrix(1, 0, 0));
        EXPECT_FALSE(converter.Apply(*node, true));
        EXPECT_EQ(converter.GetLastErrorID(), 3);
        EXPECT_STREQ(converter.GetLastErrorString(), "MatrixConverter, Missing curve.");
    }
    {
        NodePtr node = MakeNode({});
        Converter converter;
        converter.SetSourceMatrix(Converter::eOuterTransform, TranslationMatrix(1, 2, 3));
        EXPECT_TRUE(converter.Apply(*node, true)); // no period needed without keys
        YFCurve* curves[9];
        Curves(*node, curves);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(curves[i]->KeyGetCount(), 0);
        // The outer translation (1, 2, 3) is added to default values of 0, giving 1 for X and 3
        // for Z, while the scaling default stays 1.
        EXPECT_FLOAT_EQ(curves[0]->GetValue(), 1.0f);
        EXPECT_FLOAT_EQ(curves[2]->GetValue(), 3.0f);
        EXPECT_FLOAT_EQ(curves[6]->GetValue(), 1.0f);
    }
}

// Equal blocks refuse the conversion with error 1 while the passes after it still run; a rotation
// pivot turns resample translation on for good, and the translation is then resampled.
TEST(YFCurveFilterMatrixConverter, PassesAfterTheConversionAndTheRotationPivot)
{
    {
        NodePtr node = MakeNode({{{0, 1.0f}, {0.5, 1.0f}, {1, 1.0f}, {1.5, 1.0f}},
                                 {},
                                 {},
                                 {{0, 10.0f}, {1, 380.0f}}});
        Converter converter;
        YTime period = Frame(1);
        converter.SetResamplingPeriod(period);
        // No matrix is set, so the conversion is refused, and the result stays false even though
        // the passes after it do change the curves.
        EXPECT_FALSE(converter.Apply(*node, true));
        EXPECT_EQ(converter.GetLastErrorID(), 1);
        YFCurve* curves[9];
        Curves(*node, curves);
        EXPECT_LT(curves[0]->KeyGetCount(), 4); // the reducer ran
        // The key at 1 s held 380, which is 370 away from the 10 before it; taking off a full turn
        // gives 20.
        EXPECT_NEAR(curves[3]->Evaluate(Seconds(1)), 20.0, 1e-3); // the unroll ran
    }
    {
        NodePtr node = MakeNode({{{0, 1.0f}, {1, 2.0f}}, {}, {}, {{0, 0.0f}, {1, 90.0f}}});
        YFCurve* curves[9];
        Curves(*node, curves);
        YFCurve* translation = curves[0];
        Converter converter;
        // Turned off before the pivot is set, yet it must read true after Apply: turning about a
        // pivot also moves the object, so the translation depends on the rotation and needs keys
        // of its own.
        converter.SetResampleTranslation(false);
        converter.SetSourceMatrix(Converter::eRotationPivot, TranslationMatrix(0, 1, 0));
        YTime period = Frame(1);
        converter.SetResamplingPeriod(period);
        EXPECT_TRUE(converter.Apply(*node, true));
        EXPECT_TRUE(converter.GetResampleTranslation());
        Curves(*node, curves);
        // A different curve object shows that the translation was resampled, in contrast to the
        // inner rotation test, where the pointer stays the same.
        EXPECT_NE(curves[0], translation);
    }
    {
        // No "R" below the node: the unroll and resample passes are skipped.
        NodePtr node(new YFCurveNode("Root", "", nullptr));
        Converter converter;
        converter.SetSourceMatrix(Converter::eOuterTransform, TranslationMatrix(1, 0, 0));
        EXPECT_FALSE(converter.Apply(*node, true));
        EXPECT_EQ(converter.GetLastErrorID(), 3);
    }
}

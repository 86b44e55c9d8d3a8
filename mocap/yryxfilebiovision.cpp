// The BVH motion file: hierarchy, motion header and frames read into joints, nodes and curves, and
// the printing steps of the writer.
#include "mocap/yryxfilebiovision.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/ymathutils.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotiontextio.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// Reads BVH text into a tree of joint records, gives those joints scene nodes and curves, and keys
// the motion lines on them; the print methods write the same layout piece by piece. ReadOptions
// only looks for the motion header, to pass rate and frame count to the options. ReadMain then
// builds the joints and stops after the frame time line, where ReadFrames goes on with the next
// line. CreateNodes has to run between those two, because it fetches the curves that ReadFrames
// fills. The order of the joint list ties it all together: it is the file's order, and the values
// of a frame line are dealt out in it.
thread_local YToken YRyxFileBiovision::mMain[] = {{"HIERARCHY", 0}, {"MOTION", 0}, {"", 0}};
thread_local YToken YRyxFileBiovision::mHierarchy[] = {{"ROOT", 0}, {"", 0}};
thread_local YToken YRyxFileBiovision::mJoint[] = {{"{", 0},     {"OFFSET", 0},   {"CHANNELS", 0}, {"JOINT", 0},
                                      {"End Site", 0}, {"}", 0},     {"", 0}};
thread_local YToken YRyxFileBiovision::mChannels[] = {{"Xposition", 0}, {"Yposition", 0}, {"Zposition", 0},
                                         {"Xrotation", 0}, {"Yrotation", 0}, {"Zrotation", 0},
                                         {"", 0}};
thread_local YToken YRyxFileBiovision::mMotion[] = {{"Frames:", 0}, {"Frame Time:", 0}, {"", 0}};
const char* const YRyxFileBiovision::mType = "BioVision";
const char* const YRyxFileBiovision::mDel = " \t\r\n";
const char* const YRyxFileBiovision::mCom = "";

namespace
{

enum EJointToken
{
    eOpen = 0,
    eOffset = 1,
    eChannels = 2,
    eJoint = 3,
    eEndSite = 4,
    eClose = 5
};

// The rotation block of one angle (degrees) about axis 0, 1 or 2.
YgeRMatrix AxisRotation(int axis, double degrees)
{
    double angles[3] = {0.0, 0.0, 0.0};
    angles[axis] = degrees;
    YgeRMatrix matrix;
    YmIJKtoR(matrix.mData, angles[0], angles[1], angles[2], 0);
    return matrix;
}

// A number as "%g" prints it, without the process locale.
struct Number
{
    // The comparison also catches negative zero, which would otherwise print as "-0".
    explicit Number(double value) { YTextFile::PrintNumber(mText, std::fabs(value) <= 0.0 ? 0.0 : value, 'g', 6); }
    char mText[YTextFile::kNumberTextSize];
};

// An offset component: magnitudes of 1e-5 or less are written as 0.
struct OffsetNumber : Number
{
    explicit OffsetNumber(double value) : Number(std::fabs(value) <= 1e-5 ? 0.0 : value) {}
};

} // namespace

// Starts afresh from the offset on each call, so nothing carries over from the frame before except
// mPreviousRotation, which AddFrame keeps. Whatever order the rotation channels have, the product
// is taken apart again as XYZ angles, the form the three rotation curves hold.
void YBVHJoint::SetFrame(const double* values)
{
    mTranslation = mOffset;
    mTranslation[3] = 1.0;
    YgeRMatrix rotation;
    for (int k = 0; k < mChannelCount && k < 6; ++k)
    {
        const int type = mChannelType[k];
        if (type < 3)
            mTranslation[type] = values[k];
        else
        {
            const YgeRMatrix axis = AxisRotation(type - 3, values[k]);
            // The new axis goes on the right of the product so far: channels Z, X, Y give Z * X *
            // Y, in which Y acts first.
            YmRR(rotation.mData, rotation.mData, axis.mData);
        }
    }
    YmRtoVXYZ(mRotation, rotation.mData);
}

// Needs SetFrame to have run for the same frame, and frames to come in ascending order from 0.
void YBVHJoint::AddFrame(int i, YTime time)
{
    // The same test for 6 channels decides in ReadFrames which curves are opened and closed; the
    // two must agree. Other joints stay at the default translation CreateNodes gave their node.
    if (mChannelCount == 6)
        for (int c = 0; c < 3; ++c)
            YRyxSetMotionKey(mCurve[c], i, time, mTranslation[c]);
    // Frame 0 has no predecessor to follow. Later angles are compared with the adjusted ones
    // stored below, not with the file's, so turns add up: -179 after 179 can be keyed as 181, and
    // the next frame continues from there.
    if (i > 0)
    {
        static const int kAxes[3] = {0, 1, 2};
        YVNGetContinuousRotation(mRotation, mRotation, mPreviousRotation, kAxes);
    }
    for (int c = 0; c < 3; ++c)
    {
        mPreviousRotation[c] = mRotation[c];
        YRyxSetMotionKey(mCurve[3 + c], i, time, mRotation[c]);
    }
}

YRyxFileBiovision::YRyxFileBiovision(bool messagesEnabled) : YTextFile(mType, mDel, mCom, true, messagesEnabled) {}

YRyxFileBiovision::~YRyxFileBiovision()
{
    FreeJoints();
}

// The list owns the joints, while mParent and mChildren merely point into it. The channel total
// goes back to 0 with them because ReadChannels adds to it.
void YRyxFileBiovision::FreeJoints()
{
    for (int i = 0; i < m_joints.GetCount(); ++i)
        delete m_joints.GetAt(i);
    m_joints.Clear();
    m_totalChannels = 0;
}

YBVHJoint* YRyxFileBiovision::NewJoint(YBVHJoint* parent)
{
    // Until the list has taken the joint, the unique_ptr frees it should the append throw.
    std::unique_ptr<YBVHJoint> made(new YBVHJoint);
    made->mParent = parent;
    YTextFileAppend(m_joints, made.get());
    // The list owns it from here.
    YBVHJoint* joint = made.release();
    if (parent) YTextFileAppend(parent->mChildren, joint);
    return joint;
}

// HIERARCHY is followed by another turn of the loop, which then expects MOTION on the line just
// fetched. The motion header is read with null options, so this pass leaves the rate and frame
// count stored in the options alone.
int YRyxFileBiovision::ReadMain(YStreamOptionsMotion*)
{
    // Counted from the start again, so that an error names the line of this pass.
    m_lineNumber = 0;
    if (!FirstLine()) return Fail("the file is empty");
    for (;;)
    {
        const int token = Handle(mMain);
        if (token == 0)
        {
            if (!NextLine()) return Fail("ROOT missing after HIERARCHY");
            if (!ReadHierarchy()) return 0;
            if (!NextLine()) return Fail("MOTION missing");
        }
        else if (token == 1)
            return NextLine() ? ReadMotionHeader(nullptr) : Fail("\"Frames:\" missing after MOTION");
        else
            return FailOtherKind("HIERARCHY or MOTION expected");
    }
}

int YRyxFileBiovision::ReadHierarchy()
{
    return Handle(mHierarchy) == 0 ? ReadRoot() : Fail("ROOT expected");
}

int YRyxFileBiovision::ReadRoot()
{
    // A repeated read or a second HIERARCHY block replaces the earlier joints instead of adding to
    // them.
    FreeJoints();
    return ReadJointBody(NewJoint(nullptr), 0);
}

int YRyxFileBiovision::ReadJoint(YBVHJoint* parent, int depth)
{
    // The root has depth 0, so depth 256 is still read and 257 is refused. This bounds the
    // recursion between ReadJoint and ReadJointBody, and with it the stack a file can use up.
    if (depth > kMaxDepth) return Fail("joints nested too deep");
    return ReadJointBody(NewJoint(parent), depth);
}

// Entered with the cursor behind the ROOT or JOINT keyword and left on the line of the closing
// brace; the caller fetches the line after it. Since a nested joint takes its own "}", the one met
// in this loop belongs to this joint. OFFSET and CHANNELS must come in that order before any
// child.
int YRyxFileBiovision::ReadJointBody(YBVHJoint* joint, int depth)
{
    // The name ends at the first delimiter; it is kept whole.
    if (!GetString(joint->mName)) joint->mName.Empty();
    if (!NextLine() || Handle(mJoint) != eOpen) return Fail("\"{\" expected");
    if (!NextLine() || !ReadOffset(joint)) return Fail("OFFSET expected");
    if (!NextLine() || !ReadChannels(joint)) return Fail("CHANNELS expected");
    for (;;)
    {
        if (!NextLine()) return Fail("\"}\" missing");
        switch (Handle(mJoint))
        {
        case eJoint:
            if (!ReadJoint(joint, depth + 1)) return 0;
            break;
        case eEndSite:
            if (!ReadEndSite(joint)) return 0;
            break;
        case eClose: return 1;
        default: return Fail("JOINT, End Site or \"}\" expected");
        }
    }
}

// An end site keeps a channel count of 0 and so takes no values from a frame line. The name set
// here is provisional: CreateNodes builds the node's name from the parent's.
int YRyxFileBiovision::ReadEndSite(YBVHJoint* parent)
{
    YBVHJoint* joint = NewJoint(parent);
    joint->mName = "End";
    joint->mEndSite = 1;
    // Without "{" the end site keeps a zero offset and its line is passed over.
    if (!NextLine() || Handle(mJoint) != eOpen) return 1;
    if (!NextLine() || !ReadOffset(joint)) return Fail("OFFSET expected");
    return NextLine() && Handle(mJoint) == eClose ? 1 : Fail("\"}\" expected");
}

int YRyxFileBiovision::ReadOffset(YBVHJoint* joint)
{
    // A wrong keyword returns 0 without a message here, as the callers report it.
    if (Handle(mJoint) != eOffset) return 0;
    double offset[3] = {0.0, 0.0, 0.0};
    if (!GetVector(offset, 1.0)) return Fail("three numbers expected after OFFSET");
    joint->mOffset = YRyxVector4(offset[0], offset[1], offset[2], 1.0);
    return 1;
}

int YRyxFileBiovision::ReadChannels(YBVHJoint* joint)
{
    int count = 0;
    if (Handle(mJoint) != eChannels) return 0;
    if (!GetInteger(count)) return Fail("channel count expected after CHANNELS");
    // The record holds six channel types.
    if (count < 0 || count > 6) return Fail("channel count outside 0 to 6");
    for (int k = 0; k < count; ++k)
    {
        const int type = Handle(mChannels);
        if (type < 0) return Fail("channel name expected");
        joint->mChannelType[k] = type;
    }
    // Count and total change only after all names have parsed. The total is the number of values
    // per frame line: a root with 6 channels and two joints with 3 make 12.
    joint->mChannelCount = count;
    m_totalChannels += count;
    return 1;
}

int YRyxFileBiovision::ReadMotionHeader(YStreamOptionsMotion* options)
{
    int frames = 0;
    double frameTime = 0.0;
    // A negative count is damage: the frame lines after it would go unread.
    if (Handle(mMotion) != 0 || !GetInteger(frames) || frames < 0)
        return Fail("\"Frames:\" and a count expected");
    if (frames == 0) return Fail(kYRyxNoFrame);
    if (!NextLine() || Handle(mMotion) != 1 || !GetDouble(frameTime, 1.0))
        return Fail("\"Frame Time:\" and a number expected");
    m_frameCount = frames;
    m_frameTime = frameTime;
    // A zero, negative, NaN or infinite frame time gives rate 0. Otherwise 0.0333333 gives about
    // 30.00003, which lies within the tolerance of 0.003 around 30, whereas 23.976 is 0.024 away
    // from 24 and outside its tolerance of 0.0024. If the rate is unusable, the frame time comes
    // from the rate the options already hold.
    const double rate = frameTime > 0.0 && frameTime < std::numeric_limits<double>::max() ? 1.0 / frameTime : 0.0;
    if (YRyxIsUsableFrameRate(rate))
    {
        // A frame time written to four digits or more still names its standard mode; any other
        // rate (23.976 included) stays the file's own, so that key times do not drift.
        const YTime::ETimeMode mode = YTime::ConvertFrameRateToTimeMode(rate, rate * 1e-4);
        if (options) options->SetTimeMode(mode, rate);
    }
    else if (options)
        m_frameTime = 1.0 / options->GetFrameRate();
    if (options) options->SetFrameCount(m_frameCount);
    return 1;
}

// Steps over the hierarchy without parsing it, so errors in the joints show up only in ReadMain.
// The loop tests before it fetches, because FirstLine has already loaded the first line.
int YRyxFileBiovision::ReadOptions(YStreamOptionsMotion* options)
{
    int result = 0;
    m_lineNumber = 0;
    if (FirstLine())
    {
        // A file starts with HIERARCHY or MOTION: nothing else shows it to be a BVH file.
        if (Check(mMain) < 0) return FailOtherKind("HIERARCHY or MOTION expected");
        do
        {
            if (Check(mMain) == 1)
            {
                Handle(mMain);
                result = NextLine() ? ReadMotionHeader(options) : Fail("\"Frames:\" missing after MOTION");
                break;
            }
        } while (NextLine());
    }
    if (result == 0) Fail("MOTION missing");
    if (options) options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, YStreamOptionsMotion::eOn);
    return result;
}

// Fetches no further line, and leaves numbers beyond the count unread.
int YRyxFileBiovision::ReadOneFrame(double* values, int count)
{
    for (int k = 0; k < count; ++k)
        if (!GetDouble(values[k], 1.0)) return 0;
    return 1;
}

// A joint enters the list before its children are read, so the parent's node has already been
// dealt with when a child looks for it. A joint whose node could not be made keeps null curves,
// which is why ReadFrames tests the pointers.
int YRyxFileBiovision::CreateNodes(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName,
                                   YStreamOptionsMotion*)
{
    for (int j = 0; j < m_joints.GetCount(); ++j)
    {
        YBVHJoint* joint = m_joints.GetAt(j);
        YString name = joint->mName;
        // Below a joint "Hand" the end site becomes "Hand_End".
        if (joint->mEndSite && joint->mParent)
        {
            name = joint->mParent->mName;
            name += "_End";
        }
        YRyxNode* node = manager.CreateYRyxNode(name.ToChars());
        joint->mNode = node;
        if (!node) continue;
        if (YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton())
        {
            skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
            node->SetNodeAttribute(skeleton);
        }
        // The root's offset is where it stands at rest too: its position channels, when it has them,
        // key where it goes.
        const YRyxVector4 translation(joint->mOffset[0], joint->mOffset[1], joint->mOffset[2], 1.0);
        YRyxNode* parentNode = joint->mParent ? joint->mParent->mNode : parent;
        if (parentNode) parentNode->AddChild(node);
        node->SetDefaultT(translation);
        node->SetDefaultR(YRyxVector4(joint->mRotation[0], joint->mRotation[1], joint->mRotation[2], 0.0));
        if (node->CreateTakeNode(takeName)) node->SetCurrentTakeNode(takeName);
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
        {
            joint->mCurve[0] = take->GetTranslationX();
            joint->mCurve[1] = take->GetTranslationY();
            joint->mCurve[2] = take->GetTranslationZ();
            joint->mCurve[3] = take->GetEulerRotationX();
            joint->mCurve[4] = take->GetEulerRotationY();
            joint->mCurve[5] = take->GetEulerRotationZ();
        }
        // The root gets no limits, so it stays free to move.
        if (!joint->mParent || !node->GetLimits()) continue;
        YRyxLimitsUtilities limits(node->GetLimits());
        limits.SetAuto(YRyxLimitsUtilities::eTranslation, false);
        limits.SetDefault(YRyxLimitsUtilities::eTranslation, joint->mOffset);
        // Minimum and maximum are both the offset, a range of zero width.
        limits.SetMin(YRyxLimitsUtilities::eTranslation, joint->mOffset);
        limits.SetMax(YRyxLimitsUtilities::eTranslation, joint->mOffset);
        if (joint->mEndSite)
        {
            limits.SetAuto(YRyxLimitsUtilities::eRotation, false);
            limits.SetAxisLength(0.0);
            continue;
        }
        // Only a single child, which may be an end site, gives the joint one clear bone direction.
        // With none or several, the rotation limits are left as they are.
        if (joint->mChildren.GetCount() != 1) continue;
        const YRyxVector4& offset = joint->mChildren.GetAt(0)->mOffset;
        const double length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
        // Written as a negation so that NaN is caught too; a zero length would be divided by
        // below. An offset of (0, 3, 4) has length 5 and direction (0, 0.6, 0.8).
        if (!(length > 0.0) || !std::isfinite(length)) continue;
        YgeTVector direction;
        direction.X = offset[0] / length;
        direction.Y = offset[1] / length;
        direction.Z = offset[2] / length;
        YgeQuaternion q;
        YgeSetQuaternion(q, direction);
        // W is the cosine of half the angle, so a value near 0 means a half turn, for which many
        // axes serve equally well. A fixed quaternion makes the result definite.
        if (std::fabs(q.W) < 1e-9) q = YgeQuaternion{0.0, 0.0, 1.0, 0.0};
        YgeRMatrix matrix;
        YmQtoR(matrix.mData, q);
        double angles[3];
        YmRtoVXYZ(angles, matrix.mData);
        const YRyxVector4 axis(angles[0], angles[1], angles[2], 0.0);
        limits.SetAuto(YRyxLimitsUtilities::eRotation, false);
        limits.SetDefault(YRyxLimitsUtilities::eRotation, axis);
        limits.SetRotationAxis(axis);
        limits.SetAxisLength(length);
        limits.SetRotationType(YRyxLimitsUtilities::eRotationSpheric);
        limits.SetRotationClampType(YRyxLimitsUtilities::eRotationClampSpheric);
        limits.SetMin(YRyxLimitsUtilities::eRotation, YRyxVector4(-180.0, -150.0, -150.0, 0.0));
        limits.SetMax(YRyxLimitsUtilities::eRotation, YRyxVector4(180.0, 150.0, 150.0, 0.0));
    }
    return 1;
}

// Works on the curves CreateNodes stored in the joints and begins at the line after the motion
// header. Keys are written between YRyxBeginMotionKeys and KeyModifyEnd, and all ways out after
// the opening pass through the closing call.
int YRyxFileBiovision::ReadFrames(YStreamOptionsMotion* options)
{
    m_framesRead = 0;
    if (!options) return 0;
    // The options can ask for fewer frames than the file announces, but not for more.
    if (m_frameCount < options->GetFrameCount()) options->SetFrameCount(m_frameCount);
    const int n = options->GetFrameCount();
    const YTime start = options->GetStart();
    const YTime period = options->GetFramePeriod();
    const YStreamProgressCallback progress = options->ProgressCallback;
    // Every value of every frame takes at least a byte: a count the file cannot hold sizes nothing.
    const uint64_t cells = uint64_t(n) * uint64_t(m_totalChannels > 0 ? m_totalChannels : 1);
    // 1000 frames of 60 channels need at least 60000 bytes. The product is taken in 64 bits
    // because two large int counts would overflow, and a file without channels counts as one value
    // per frame.
    if (cells > GetRemainingBytes()) return Fail("more frames than the rest of the file holds");

    std::vector<YBVHJoint*> animated;
    for (int j = 0; j < m_joints.GetCount(); ++j)
        if (!m_joints.GetAt(j)->mEndSite) animated.push_back(m_joints.GetAt(j));
    bool room = true;
    for (YBVHJoint* joint : animated)
    {
        // Any channel count other than 6 keys rotation alone, so the opening starts at curve 3.
        const int first = joint->mChannelCount == 6 ? 0 : 3;
        if (!YRyxBeginMotionKeys(joint->mCurve + first, 6 - first, n)) room = false;
    }
    if (!room)
    {
        // One failed opening closes the curves of all animated joints with no keys, so that no
        // curve is left in the middle of an edit.
        for (YBVHJoint* joint : animated)
            for (int c = joint->mChannelCount == 6 ? 0 : 3; c < 6; ++c)
                if (joint->mCurve[c]) joint->mCurve[c]->KeyModifyEnd(0);
        return FailOutOfMemory();
    }

    // The extra element keeps data() a valid pointer when the file has no channels.
    std::vector<double> values(size_t(m_totalChannels) + 1, 0.0);
    bool complete = true;
    for (int i = 0; i < n; ++i)
    {
        // In 32 bits, 100 * i would overflow from frame 21474837 on.
        if (progress) progress(nullptr, nullptr, float(int64_t(100) * i / n));
        // A short or unreadable line ends the loop before any joint is keyed for that frame, so
        // the curves all stop at the same frame. IsAtEnd goes into the cause, and the frame is
        // named counting from 1.
        if (!NextLine() || !ReadOneFrame(values.data(), m_totalChannels))
        {
            YString numbers;
            numbers += m_totalChannels;
            numbers += " numbers";
            const YString cause = YRyxFrameCause(i + 1, n, IsAtEnd(), numbers.ToChars());
            Fail(cause.ToChars());
            complete = false;
            break;
        }
        const YTime time = start + period * i;
        const double* slice = values.data();
        for (YBVHJoint* joint : animated)
        {
            joint->SetFrame(slice);
            joint->AddFrame(i, time);
            // With channel counts of 6, 3 and 3, the slices start at 0, 6 and 9. End sites can be
            // left out of the walk because they take no values.
            slice += joint->mChannelCount;
        }
        m_framesRead = i + 1;
    }

    // The curves keep the frames read, so that no key stays unset. A filter that runs out of memory
    // fails the read; every bracket is closed all the same.
    bool filtered = true;
    for (YBVHJoint* joint : animated)
    {
        for (int c = joint->mChannelCount == 6 ? 0 : 3; c < 6; ++c)
            if (joint->mCurve[c]) joint->mCurve[c]->KeyModifyEnd(m_framesRead);
        if (!filtered) continue;
        if (joint->mChannelCount == 6 && joint->mCurve[0] && joint->mCurve[1] && joint->mCurve[2])
            filtered = YRyxReduceMotionKeys(joint->mCurve, 3);
        if (filtered && joint->mCurve[3] && joint->mCurve[4] && joint->mCurve[5])
        {
            // The rotation filter comes before the reduction, so that keys are dropped according
            // to the values the filter leaves.
            filtered = YRyxApplyRotationFilter(joint->mCurve + 3);
            if (filtered) filtered = YRyxReduceMotionKeys(joint->mCurve + 3, 3);
        }
    }
    if (!filtered) return FailOutOfMemory();
    return complete ? 1 : 0;
}

void YRyxFileBiovision::PrintOffset(const YRyxVector4& offset, int depth)
{
    const OffsetNumber x(offset[0]), y(offset[1]), z(offset[2]);
    Print(depth, "%s %s %s %s\n", "OFFSET", x.mText, y.mText, z.mText);
}

// Leaves the brace open: children or an end site are printed next, and PrintJointEnd closes it at
// the same depth. With order set the rotation channels are Z, X, Y, otherwise Z, Y, X.
void YRyxFileBiovision::PrintJointBegin(const char* name, bool isRoot, const YRyxVector4& offset, int depth,
                                        bool rotationOnly, bool order)
{
    if (isRoot)
    {
        Print(depth, "HIERARCHY\n");
        Print(depth, "%s %s\n", "ROOT", name);
    }
    else
        Print(depth, "%s %s\n", "JOINT", name);
    Print(depth, "{\n");
    PrintOffset(offset, depth + 1);
    const char* first = "Zrotation";
    const char* second = order ? "Xrotation" : "Yrotation";
    const char* third = order ? "Yrotation" : "Xrotation";
    // PrintMotion makes the same choice between 3 and 6 values. If the two differed, the values on
    // a frame line would no longer match the channels declared, and ReadFrames would give joints
    // the wrong slices.
    if (!isRoot && rotationOnly)
        Print(depth + 1, "%s 3 %s %s %s\n", "CHANNELS", first, second, third);
    else
        Print(depth + 1, "%s 6 %s %s %s %s %s %s\n", "CHANNELS", "Xposition", "Yposition", "Zposition", first,
              second, third);
}

void YRyxFileBiovision::PrintJointEnd(int depth)
{
    Print(depth, "}\n");
}

// Prints no CHANNELS line, since ReadEndSite expects the closing brace right after the offset.
void YRyxFileBiovision::PrintJointEndSite(const YRyxVector4& offset, int depth)
{
    Print(depth, "End Site\n");
    Print(depth, "{\n");
    PrintOffset(offset, depth + 1);
    Print(depth, "}\n");
}

// Comes after the whole hierarchy has been printed and before the first PrintMotion. The frame
// count is written as given, so the caller must print exactly that many frame lines.
void YRyxFileBiovision::PrintMotionHeader(int frameCount, double frameTime)
{
    // as ReadMotionHeader finds a rate's mode: within a ten-thousandth of it
    char time[kNumberTextSize];
    YRyxPrintFrameTime(time, std::fabs(frameTime) <= 0.0 ? 0.0 : frameTime, 1e-4, true);
    Print(0, "MOTION\n");
    Print(0, "%s\t%d\n", "Frames:", frameCount);
    Print(0, "%s\t%s\n", "Frame Time:", time);
}

// PrintMotion ends with a space and no line break, so this call finishes the line once all joints
// of the frame are printed.
void YRyxFileBiovision::PrintMotionFrameEnd()
{
    Print(0, "\n");
}

// Called for the joints in the order their PrintJointBegin calls were made, because a frame line
// carries no names. With channels Z, X, Y and a rotation of {10, 20, 30}, meaning Y 10, X 20 and Z
// 30, the line gets "30 20 10".
void YRyxFileBiovision::PrintMotion(bool isRoot, const YRyxVector4& translation, const double* rotation,
                                    bool rotationOnly, bool)
{
    // The rotation comes as the angles about the axes applied first, second and third; the line
    // lists them in CHANNELS order, the last applied first.
    const Number r0(rotation[2]), r1(rotation[1]), r2(rotation[0]);
    if (isRoot || !rotationOnly)
    {
        const Number x(translation[0]), y(translation[1]), z(translation[2]);
        Print(0, "%s %s %s %s %s %s ", x.mText, y.mText, z.mText, r0.mText, r1.mText, r2.mText);
    }
    else
        Print(0, "%s %s %s ", r0.mText, r1.mText, r2.mText);
}

} // namespace ryxsdk_600

// The AMC motion file: keywords, frames and bone lines read onto a skeleton, and printed from it.
#include "mocap/yryxfileacclaimamc.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/iyryxfilemotionbase.h"
#include "mocap/yryxasfscene.h"

namespace ryxsdk_600
{

namespace
{

const char* const kAmcWords[] = {":FORMAT", ":FULLY-SPECIFIED", ":DEGREES", ":ASF-FILE", ":ASF-PATH",
                                 ":SAMPLES-PER-SECOND", ":FRAME-RANGE", ":KEYFRAME-LIST", ":SMPTE", ":"};

enum EAmcKeyword
{
    eFormat = 0,
    eFullySpecified = 1,
    eSamplesPerSecond = 5,
    eFrameRange = 6,
    eUnknownKeyword = 9
};

constexpr double kInchesPerCentimetre = 0.39370078740157477;

// The X, Y and Z values of a channel at the time: a curve where there is one, the member's value
// otherwise, the fallback without the channel.
void EvaluateChannel(YFCurveNode* channel, YTime time, double fallback, double out[3])
{
    static const char* const kMembers[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
    {
        out[i] = fallback;
        const int index = channel ? channel->Find(kMembers[i]) : -1;
        YFCurveNode* member = index >= 0 ? channel->Get(index) : nullptr;
        if (!member) continue;
        if (YFCurve* curve = member->FCurveGet())
            out[i] = curve->Evaluate(time);
        else
        {
            double values[4] = {fallback, fallback, fallback, fallback};
            member->GetValue(values);
            out[i] = values[0];
        }
    }
}

// The plain product a x b of two 3x3 blocks.
void MulMatrices(double* out, const double* a, const double* b)
{
    YmRR(out, b, a);
}

YRyxVector4 Transform(const double* v, const double* m)
{
    YRyxVector4 out;
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
    out[3] = 1.0;
    return out;
}

} // namespace

YRyxFileAcclaimAmc::YRyxFileAcclaimAmc(bool messages)
    : YRyxAcclaimTextFile("AMC", " \t,()\r\n", "#", true, messages)
{
    for (size_t i = 0; i < 10; ++i)
        mKeywords[i] = {kAmcWords[i], 0};
    mKeywords[10] = {"", 0};
}

YRyxFileAcclaimAmc::~YRyxFileAcclaimAmc() = default;

std::string YRyxFileAcclaimAmc::Number(double value) const
{
    char text[kNumberTextSize];
    // Adding zero prints a negative zero as "0".
    return PrintNumber(text, value + 0.0, 'g', 6);
}

std::vector<const char*> YRyxFileAcclaimAmc::Keywords()
{
    return std::vector<const char*>(std::begin(kAmcWords), std::end(kAmcWords));
}

int YRyxFileAcclaimAmc::HandleKeyword()
{
    return Handle(mKeywords);
}

bool YRyxFileAcclaimAmc::FormatAccepted()
{
    char word[kWordLength + 1];
    if (!GetWord(word, kWordLength)) return false;
    const char* refused = "FIRSTFRAME-INDEXED";
    return !(std::strlen(word) == std::strlen(refused) && CmpTok(word, refused));
}

int YRyxFileAcclaimAmc::SkipFrame()
{
    int skipped = 0;
    while (NextLine() && !AtNumber())
        ++skipped;
    return skipped;
}

bool YRyxFileAcclaimAmc::ReadOptions(YStreamOptionsMotion& options)
{
    bool haveRate = false, haveRange = false;
    double rate = 0.0;
    int first = 0, last = 0;
    int64_t frames = 0;
    // A keyword of the format's own or a frame shows the file to be an AMC file.
    bool marked = false;
    FirstLine();
    while (!IsAtEnd())
    {
        const int keyword = HandleKeyword();
        if (keyword >= 0)
        {
            marked = marked || keyword != eUnknownKeyword;
            if (keyword == eFormat && !FormatAccepted()) return Fail("Unsupported DOF line format");
            double value = 0.0;
            if (keyword == eSamplesPerSecond && GetFinite(value) && YRyxIsUsableFrameRate(value))
            {
                rate = value;
                haveRate = true;
            }
            int a = 0, b = 0;
            char dash = 0;
            if (keyword == eFrameRange && GetInteger(a) && GetChar(dash) && dash == '-' && GetInteger(b) && b >= a)
            {
                first = a;
                last = b;
                haveRange = true;
            }
            NextLine();
            continue;
        }
        int frame = 0;
        if (!GetInteger(frame))
            return marked ? Fail("a keyword or a frame number expected")
                          : FailOtherKind("a keyword or a frame number expected");
        ++frames;
        SkipFrame();
    }
    if (haveRate) options.SetTimeMode(YTime::eModeGlobal, rate);
    if (haveRange && int64_t(last) - first + 1 < frames) frames = int64_t(last) - first + 1;
    options.SetStart(options.GetFramePeriod() * (haveRange ? first : 0));
    options.SetFrameCount(frames > INT_MAX ? INT_MAX : int(frames));
    return true;
}

bool YRyxFileAcclaimAmc::Read(YRyxAsfScene* skeleton, YStreamOptionsMotion& options)
{
    YRyxAsfNode* root = skeleton ? skeleton->mRootNode : nullptr;
    if (!root) return false;
    const YTime start = options.GetStart();
    const YTime period = options.GetFramePeriod();
    const int limit = options.GetFrameCount();
    const YStreamProgressCallback progress = options.ProgressCallback;

    // Bone lookup by name, built once: the first bone of a name in depth-first order.
    mBones.clear();
    std::vector<YRyxAsfNode*> stack{root};
    while (!stack.empty())
    {
        YRyxAsfNode* node = stack.back();
        stack.pop_back();
        mBones.emplace(node->mName, node);
        stack.insert(stack.end(), node->mChildren.rbegin(), node->mChildren.rend());
    }
    mBones["root"] = root;
    // A fully specified frame lists every bone that can move: one that lists fewer is cut short.
    int movingBones = 0;
    for (const auto& [name, bone] : mBones)
        if (bone->mDofCount > 0 && (bone != root || name == "root")) ++movingBones;
    bool fullySpecified = false;

    // Counted from the start again, so that an error names the line of this pass.
    m_lineNumber = 0;
    FirstLine();
    root->CreateDataFromDOF();
    root->StartSamplingData();
    bool ok = true;
    int frames = 0;
    int movingLines = 0;
    bool haveLast = false;
    YTime last;
    // A keyword of the format's own or a frame that names a bone that moves shows the file to be an
    // AMC file: a failure before either is of a file of another kind.
    bool marked = false;
    while (ok && !IsAtEnd())
    {
        const int keyword = HandleKeyword();
        if (keyword >= 0)
        {
            marked = marked || keyword != eUnknownKeyword;
            if (keyword == eFormat && !FormatAccepted())
            {
                Error("Unsupported DOF line format\n");
                ok = false;
                break;
            }
            if (keyword == eUnknownKeyword) Warning("Ignoring unknown keyword (:%s)\n", GetCursor());
            if (keyword == eFullySpecified) fullySpecified = true;
            if (!NextLine())
            {
                Error("Unexpected end of file\n");
                ok = false;
            }
            continue;
        }
        int frame = 0;
        if (!GetInteger(frame))
        {
            Error("Unknown keyword\n");
            ok = false;
            break;
        }
        if (limit > 0 && frames >= limit) break;
        if (progress)
            progress(nullptr, "Reading AMC animation frames", limit > 0 ? float(frames) * 100.0f / float(limit) : 0.0f);
        // Frame numbers are checked before they place a key: times must rise and stay in range.
        int64_t offset = 0, ticks = 0;
        if (__builtin_mul_overflow(period.Get(), int64_t(frame) - 1, &offset) ||
            __builtin_add_overflow(start.Get(), offset, &ticks) || (haveLast && ticks <= last.Get()))
        {
            Error("Bad frame number (%d)\n", frame);
            ok = false;
            break;
        }
        last = YTime(ticks);
        // The take starts at the first frame's time: frame numbers may count from the start.
        if (!haveLast) options.SetStart(last);
        haveLast = true;
        int moving = 0;
        ok = ReadFrame(skeleton, last, moving);
        marked = marked || moving > 0;
        movingLines += moving;
        if (ok && fullySpecified && moving < movingBones)
        {
            Error("Frame %d lists %d of the %d bones that move\n", frame, moving, movingBones);
            ok = false;
        }
        ++frames;
    }
    if (!ok && !marked) MarkOtherKind();
    // Not one frame: the file holds no motion (empty, or another kind of file).
    if (ok && frames == 0) ok = Fail("no frame: a frame number, then a line per bone, expected", false) != 0;
    // Frames that list no bone that moves hold no motion either.
    if (ok && movingBones > 0 && movingLines == 0) ok = Fail("no frame lists a bone that moves", false) != 0;
    if (!root->StopSamplingData() && ok) ok = FailOutOfMemory() != 0;
    mBones.clear();
    mLastFrameTime = haveLast ? last : options.GetStart();
    return ok;
}

bool YRyxFileAcclaimAmc::ReadFrame(YRyxAsfScene* skeleton, YTime time, int& moving)
{
    moving = 0;
    const double lengthFactor = skeleton->mUnitLength > 0.0 ? 2.54 / skeleton->mUnitLength : 2.54;
    // Each bone once per frame: a second key at the same time would break the curve's order. (A
    // set: a frame lists every bone, and a search of those seen would grow with their square.)
    std::unordered_set<const YRyxAsfNode*> seen;
    while (NextLine())
    {
        if (AtNumber()) return true;
        char name[kWordLength + 1];
        if (!GetWord(name, kWordLength)) continue;
        const auto found = mBones.find(name);
        YRyxAsfNode* bone = found == mBones.end() ? nullptr : found->second;
        if (!bone || !seen.insert(bone).second)
        {
            Error("Unknown bone name (%s)\n", name);
            return false;
        }
        if (bone->mDofCount > 0) ++moving;
        double values[YRyxAsfNode::kMaxDofs] = {};
        double value = 0.0;
        int count = 0;
        for (; GetDouble(value, 1.0); ++count)
        {
            if (!std::isfinite(value))
            {
                Error("Bad DOF value (%s)\n", name);
                return false;
            }
            if (count < YRyxAsfNode::kMaxDofs) values[count] = value;
        }
        // Text among the values is damage: the values after it would be read as 0. A comment may
        // end the line.
        if (*GetCursor() != '\0' && *GetCursor() != '#')
        {
            Error("Bad DOF value (%s)\n", name);
            return false;
        }
        // A line cut short would read its missing values as 0. Values past the bone's are passed over.
        if (count < bone->mDofCount)
        {
            Error("Bone %s has %d values for its %d degrees of freedom\n", name, count, bone->mDofCount);
            return false;
        }
        if (!bone->AddSampleFromDOF(values, time, lengthFactor, skeleton->mUnitAngle)) return FailOutOfMemory();
    }
    return true;
}

void YRyxFileAcclaimAmc::WriteHeader(YRyxAsfScene*, bool writeRate, double rate, bool writeRange, int first, int last)
{
    if (writeRate) Print(0, "%s %s\n", ":SAMPLES-PER-SECOND", Number(rate).c_str());
    if (writeRange) Print(0, "%s %d-%d\n", ":FRAME-RANGE", first, last);
    Print(0, "%s\n", ":FULLY-SPECIFIED");
    Print(0, "%s\n", ":DEGREES");
}

void YRyxFileAcclaimAmc::WriteFrame(YRyxAsfScene* skeleton, YTime time, int index, const YRyxXMatrix* matrix)
{
    Print(0, "%d\n", index);
    if (!skeleton || !skeleton->mRootNode) return;
    // Depth first without recursion, each bone with the matrix its parent hands down.
    struct Pending
    {
        YRyxAsfNode* bone;
        YRyxXMatrix matrix;
        bool given;
    };
    std::vector<Pending> pending{{skeleton->mRootNode, matrix ? *matrix : YRyxXMatrix(), matrix != nullptr}};
    while (!pending.empty())
    {
        const Pending at = pending.back();
        pending.pop_back();
        YRyxXMatrix handed;
        WriteBone(skeleton, at.bone, time, at.given ? &at.matrix : nullptr, handed);
        for (auto child = at.bone->mChildren.rbegin(); child != at.bone->mChildren.rend(); ++child)
            pending.push_back({*child, handed, true});
    }
}

void YRyxFileAcclaimAmc::WriteBone(YRyxAsfScene* skeleton, YRyxAsfNode* bone, YTime time, const YRyxXMatrix* matrix,
                                   YRyxXMatrix& handed)
{
    // The scale in M's rows, and M's rotation with it taken out.
    double s[3] = {1.0, 1.0, 1.0};
    double rotation[16];
    std::memcpy(rotation, YmIdentity, sizeof rotation);
    if (matrix)
    {
        const double* m = *matrix;
        const double determinant = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                                   m[2] * (m[4] * m[9] - m[5] * m[8]);
        for (int r = 0; r < 3; ++r)
        {
            s[r] = std::sqrt(m[4 * r] * m[4 * r] + m[4 * r + 1] * m[4 * r + 1] + m[4 * r + 2] * m[4 * r + 2]);
            if (determinant < 0.0) s[r] = -s[r];
            for (int c = 0; c < 3; ++c)
                rotation[4 * r + c] = s[r] != 0.0 ? m[4 * r + c] / s[r] : 0.0;
        }
    }
    double* h = handed;
    std::memcpy(h, YmIdentity, sizeof(double) * 16);
    if (bone->mDofCount > 0)
    {
        double t[3], e[3], scaling[3];
        EvaluateChannel(bone->mTCurveNode, time, 0.0, t);
        EvaluateChannel(bone->mRCurveNode, time, 0.0, e);
        EvaluateChannel(bone->mSCurveNode, time, 1.0, scaling);
        if (matrix)
        {
            const double* m = *matrix;
            YRyxVector4 moved = Transform(t, m);
            for (int c = 0; c < 3; ++c)
                t[c] = moved[c] + m[12 + c];
            double r[16], product[16];
            std::memcpy(r, YmIdentity, sizeof r);
            YmIJKtoR(r, e[0], e[1], e[2], eAsfOrderXYZ);
            std::memcpy(product, YmIdentity, sizeof product);
            MulMatrices(product, r, rotation);
            YmRtoVXYZ(e, product);
        }
        for (int r = 0; r < 3; ++r)
            h[5 * r] = (matrix ? s[r] : 1.0) * scaling[r];

        double r[16], d[16], step[16];
        std::memcpy(r, YmIdentity, sizeof r);
        YmIJKtoR(r, e[0], e[1], e[2], eAsfOrderXYZ);
        std::memcpy(step, YmIdentity, sizeof step);
        MulMatrices(step, r, bone->mParentAxisMatrix);
        std::memcpy(d, YmIdentity, sizeof d);
        MulMatrices(d, step, bone->mAxisMatrixInverse);
        const int code = bone->GetDofRotationOrder();
        double ordered[3], angles[3];
        YmRtoVord(ordered, d, code);
        for (int n = 0; n < 3; ++n)
            angles[YmEulerAxis[code][n]] = ordered[n];

        YRyxVector4 local = Transform(t, bone->mParentAxisMatrix);
        for (int c = 0; c < 3; ++c)
            local[c] -= bone->mParentOffset[c];
        const double toFile = skeleton->mUnitLength * kInchesPerCentimetre;
        const YRyxVector4 offset = Transform(local.mData, bone->mAxisMatrixInverse) * toFile;

        Print(0, "%s ", bone->mName);
        for (int i = 0; i < bone->mDofCount; ++i)
        {
            const int code = bone->mDofs[i];
            const double value = code <= eAsfTz ? offset[code] : angles[5 - code];
            Print(0, " %s", Number(value).c_str());
        }
        Print(0, "\n");
    }
    else if (matrix)
        for (int r = 0; r < 3; ++r)
            h[5 * r] = s[r];
}

} // namespace ryxsdk_600

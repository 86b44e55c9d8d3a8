// The HTR motion file: header, hierarchy and base positions read into segments, the segments made
// into limb nodes keyed frame by frame, and the printing steps of the writer.
#include "mocap/yryxfilemotionanalysishtr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/yconfigfile.h"
#include "foundation/yryxmatrix.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmocapkeys.h"
#include "mocap/yryxmotiontextio.h"
#include "scene/yryxlimitsutilities.h"
#include "scene/yryxnode.h"
#include "character/yryxpose.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

// Takes a motion text file through one shared cursor in stages, each leaning on members the one
// before has set. ReadOptions scans the header alone into the stream options; ReadMain starts
// again at the first line, fills the unit factors, rotation order and segment list, and stops with
// the cursor on the first bracketed segment name. CreateNodes then gives the segments their nodes
// and curves, and ReadFrames goes on from that cursor to set the keys, optionally rewriting them
// relative to the rest pose. The segments belong to mSegments, while the name index, node index
// and root merely point at them. The Print methods emit the same sections in the order the reader
// demands.
thread_local YToken YRyxFileMotionAnalysisHtr::mMainT[] = {
    {"[Header]", 0}, {"[SegmentNames&Hierarchy]", 0}, {"[BasePosition]", 0}, {"[EndOfFile]", 0}, {"", 0}};
// The position of each word is the value the switch in ReadHeader works with, so this order and
// that of EHeaderToken have to change together.
thread_local YToken YRyxFileMotionAnalysisHtr::mHeaderT[] = {
    {"FileType", 0},           {"DataType", 0},           {"FileVersion", 0},      {"NumSegments", 0},
    {"NumFrames", 0},          {"DataFrameRate", 0},      {"EulerRotationOrder", 0}, {"CalibrationUnits", 0},
    {"RotationUnits", 0},      {"GlobalAxisofGravity", 0}, {"BoneLengthAxis", 0},  {"ScaleFactor", 0},
    {"", 0}};
thread_local YToken YRyxFileMotionAnalysisHtr::mFileTypeT[] = {{"htr", 0}, {"", 0}};
thread_local YToken YRyxFileMotionAnalysisHtr::mDataTypeT[] = {{"HTRS", 0}, {"", 0}};
// Runs parallel to mRotationOrderCode. "ZYX" is entry 0 and gives code 0, the order in which the
// X, Y and Z rotation curves are turned back into a matrix in MinimizeRotationOffsetOf.
thread_local YToken YRyxFileMotionAnalysisHtr::mRotationOrderT[] = {{"ZYX", 0}, {"YXZ", 0}, {"XZY", 0}, {"ZXY", 0},
                                                      {"YZX", 0}, {"XYZ", 0}, {"", 0}};
// Each unit shares its index with a factor in mCalibrationFactorT, so a unit added here needs its
// factor at the same place there.
thread_local YToken YRyxFileMotionAnalysisHtr::mCalibrationUnitsT[] = {{"mm", 0}, {"cm", 0}, {"in", 0}, {"", 0}};
thread_local YToken YRyxFileMotionAnalysisHtr::mRotationUnitsT[] = {{"Degrees", 0}, {"Radians", 0}, {"", 0}};
thread_local YToken YRyxFileMotionAnalysisHtr::mAxisT[] = {{"X", 0}, {"Y", 0}, {"Z", 0}, {"", 0}};
// A name lists the axes from last applied to first: the code of the reversed sequence.
const int YRyxFileMotionAnalysisHtr::mRotationOrderCode[6] = {0, 8, 4, 6, 2, 10};
// Brings lengths to centimetres: 250 mm becomes 25, and 10 in becomes 25.4.
const double YRyxFileMotionAnalysisHtr::mCalibrationFactorT[3] = {0.1, 1.0, 2.54};
// Brings angles to degrees: those already in degrees pass unchanged, and radians are multiplied by
// 180/pi.
const double YRyxFileMotionAnalysisHtr::mRotationFactorT[2] = {1.0, 57.29577951308232};

namespace
{

// Mirrors the order of mHeaderT; an entry inserted in one but not the other would send values to
// the wrong case.
enum EHeaderToken
{
    eFileType = 0,
    eDataType,
    eFileVersion,
    eNumSegments,
    eNumFrames,
    eDataFrameRate,
    eEulerRotationOrder,
    eCalibrationUnits,
    eRotationUnits,
    eGlobalAxisofGravity,
    eBoneLengthAxis,
    eScaleFactor
};

// Smallest lines: a hierarchy line "a b" and a base-position line of a name and seven numbers; a
// frame line holds eight numbers, each at least a character and a separator.
constexpr uint64_t kSegmentBytes = 4;
// A divisor for bounding counts before memory is reserved for them: with 800 bytes left, 100 frame
// lines are the most that is accepted.
constexpr uint64_t kFrameLineBytes = 8;

// Compares four characters, the fourth being the terminator, so "YES" and "Yes" match while "yes1"
// does not. A shorter text differs at its own terminator, which ends the loop before anything past
// it is read.
bool IsYes(const char* value)
{
    if (!value) return false;
    const char* yes = "yes";
    for (int i = 0; i < 4; ++i)
    {
        const char c = value[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != yes[i]) return false;
    }
    return true;
}

// A number as "%g" prints it, without the process locale.
struct HtrNumber
{
    explicit HtrNumber(double value)
    {
        // The comparison catches negative zero as well as zero, so that "-0" is not written. Six
        // significant digits are kept: 123.456789 is printed as 123.457.
        YTextFile::PrintNumber(mText, std::fabs(value) <= 0.0 ? 0.0 : value, 'g', 6);
    }
    char mText[YTextFile::kNumberTextSize];
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Segments

YRyxHtrSegment::YRyxHtrSegment()
{
    mName[0] = '\0';
    mParentName[0] = '\0';
}

// A null name becomes an empty text, and one too long for its array is cut but still terminated.
void YRyxHtrSegment::Init(const char* name, const char* parentName, int dataType)
{
    std::snprintf(mName, sizeof mName, "%s", name ? name : "");
    std::snprintf(mParentName, sizeof mParentName, "%s", parentName ? parentName : "");
    mDataType = dataType;
}

// Expects values already converted: lengths in centimetres and angles in degrees, with the code of
// the file's rotation order. Once the angles are a matrix, later steps no longer depend on that
// order.
void YRyxHtrSegment::SetBasePosition(const double* translation, const double* angles, int code, double length)
{
    for (int c = 0; c < 3; ++c)
        mBaseTranslation[c] = translation[c];
    mBaseLength = length;
    YmIJKtoR(mBaseRotation.mData, angles[0], angles[1], angles[2], code);
}

// Opens all nine curves for n keys. When it fails, the caller still closes them with
// StopSampling(0).
bool YRyxHtrSegment::StartSampling(int n)
{
    return YRyxBeginMotionKeys(mCurves, int(std::size(mCurves)), n);
}

// The count is the number of keys really set, which is lower than the number announced to
// StartSampling when the frame lines run out early. Curves are null when the node had no current
// take node, and are passed over.
void YRyxHtrSegment::StopSampling(int n)
{
    for (YFCurve* curve : mCurves)
        if (curve) curve->KeyModifyEnd(n);
}

// The curve slots are 0 to 2 for translation, 3 to 5 for rotation and 6 to 8 for scaling, the
// layout CreateNodes fills in. Rotation is expected as X, Y, Z angles in degrees.
void YRyxHtrSegment::AddFrame(int index, YTime time, const double* translation, const double* rotation,
                              const double* scaling)
{
    for (int c = 0; c < 3; ++c)
    {
        YRyxSetMotionKey(mCurves[c], index, time, translation[c]);
        YRyxSetMotionKey(mCurves[3 + c], index, time, rotation[c]);
        YRyxSetMotionKey(mCurves[6 + c], index, time, scaling[c]);
    }
}

// ---------------------------------------------------------------------------------------------
// File object

YRyxFileMotionAnalysisHtr::YRyxFileMotionAnalysisHtr(bool messagesEnabled)
    : YTextFile("HTR", " \t\r\n", "#", true, messagesEnabled)
{
    YConfigFile config("@Application.txt");
    // This flag picks the axes SetLimits stores and also decides whether ReadFrames rewrites the
    // keys. Both must see the same value, so it must not change between CreateNodes and
    // ReadFrames.
    mMinimizeRotationOffset = IsYes(config.Get("MotionImportHTR", "MinimizeRotationOffset", "Yes"));
}

// The text file closes what it read and drops a written file that was never closed.
YRyxFileMotionAnalysisHtr::~YRyxFileMotionAnalysisHtr()
{
    FreeSegments();
}

// Deletes the segments and, with them, everything that points at them: both indexes and the root.
// Leaving one of those filled would keep dangling pointers. The scene nodes are not deleted here.
void YRyxFileMotionAnalysisHtr::FreeSegments()
{
    for (int i = mSegments.GetCount() - 1; i >= 0; --i)
        delete mSegments.GetAt(i);
    mSegments.Clear();
    m_byName.clear();
    m_byNode.clear();
    m_indexed = false;
    m_root = nullptr;
}

// Builds the rotation that lays the X axis along the chosen axis, 0 to 2 for X to Z; axis 1 gives
// the direction (0, 1, 0). SetLimits multiplies this matrix onto the rest rotation, and
// SetLimitsEnd uses the plain index.
void YRyxFileMotionAnalysisHtr::SetBoneLengthAxis(int axis)
{
    mBoneLengthAxis = axis;
    YgeTVector direction;
    direction.X = axis == 0 ? 1.0 : 0.0;
    direction.Y = axis == 1 ? 1.0 : 0.0;
    direction.Z = axis == 2 ? 1.0 : 0.0;
    YgeQuaternion q;
    YgeSetQuaternion(q, direction);
    YmQtoR(mBoneAxisMatrix.mData, q);
}

// Handles one header entry per call and returns 1 to go on or 0 to stop. Entries that change how
// numbers are interpreted are errors when unreadable, while the version, the calibration unit and
// the gravity axis only warn. The options may be null, and then the members alone are set.
int YRyxFileMotionAnalysisHtr::ReadHeader(YStreamOptionsMotion* options)
{
    int index = -1;
    switch (Handle(mHeaderT))
    {
    case eFileType:
        index = Handle(mFileTypeT);
        if (index < 0) return Error("Unknown file type"), 0;
        mFileTypeIndex = index;
        return 1;
    case eDataType:
        index = Handle(mDataTypeT);
        if (index < 0) return Error("Unknown data type"), 0;
        mDataTypeIndex = index;
        return 1;
    case eFileVersion:
        if (!GetInteger(mFileVersion)) Warning("Can't read version");
        return 1;
    case eNumSegments:
    {
        // Every segment needs a hierarchy and a base-position line in what follows.
        int count = 0;
        // The sign is tested before the cast, since a negative count would turn into a huge
        // unsigned one. With 400 bytes left, at most 100 segments are accepted.
        if (!GetInteger(count) || count < 0 || uint64_t(count) > GetRemainingBytes() / kSegmentBytes)
            return Error("Can't read segment count"), 0;
        if (count == 0) return Error("the header counts no segment"), 0;
        // This count ends both the hierarchy and the base positions: ReadSegments and
        // ReadBasePosition compare mSegmentIndex with it to leave their section.
        mSegmentCount = count;
        return 1;
    }
    case eNumFrames:
    {
        // Every frame needs a line per segment in what follows.
        int count = 0;
        if (!GetInteger(count) || count < 0 || uint64_t(count) > GetRemainingBytes() / kFrameLineBytes)
            return Error("Can't read frame count"), 0;
        if (count == 0) return Error("%s", kYRyxNoFrame), 0;
        mFrameCount = count;
        // ReadFrames treats the options' count as the number wanted and mFrameCount as the number
        // present in the file, so the two may differ by then.
        if (options) options->SetFrameCount(count);
        return 1;
    }
    case eDataFrameRate:
    {
        // A rate of 0 or below would make the frame period a division by zero.
        int rate = 0;
        if (!GetInteger(rate) || rate <= 0) return Error("Can't read data frame rate"), 0;
        mFrameRate = rate;
        // ReadFrames takes its frame period from the options rather than from mFrameRate, so the
        // rate has to reach them here.
        if (options) options->SetTimeMode(YTime::eModeGlobal, double(rate));
        return 1;
    }
    case eEulerRotationOrder:
        index = Handle(mRotationOrderT);
        if (index < 0) return Error("Unknown euler rotation order"), 0;
        mRotationOrderIndex = index;
        mRotationOrder = mRotationOrderCode[index];
        return 1;
    case eCalibrationUnits:
        index = Handle(mCalibrationUnitsT);
        if (index < 0)
            Warning("Unknown calibration units");
        else
            mCalibrationUnitsIndex = index;
        // An unknown unit leaves the index as it was, and the factor is then taken from that
        // index, so the two stay in step.
        mCalibrationFactor = mCalibrationFactorT[mCalibrationUnitsIndex];
        return 1;
    case eRotationUnits:
        index = Handle(mRotationUnitsT);
        if (index < 0) return Error("Unknown rotation units"), 0;
        mRotationUnitsIndex = index;
        mRotationFactor = mRotationFactorT[index];
        return 1;
    case eGlobalAxisofGravity:
        index = Handle(mAxisT);
        if (index < 0)
            Warning("Unknown axis of gravity");
        else
            mGravityAxis = index;
        return 1;
    case eBoneLengthAxis:
        index = Handle(mAxisT);
        if (index < 0) return Error("Unknown bone length axis"), 0;
        SetBoneLengthAxis(index);
        return 1;
    case eScaleFactor:
        // Lengths in the file are divided by this value, both for base positions and for frames.
        if (!GetDouble(mScaleFactor, 1.0)) return Error("Can't read scale factor"), 0;
        return 1;
    default:
        // An entry that is not in mHeaderT is skipped with its whole line, so additional header
        // entries do not stop the import.
        if (!NextLine()) return Error("Unexpected end of file"), 0;
        return 1;
    }
}

// Reads one hierarchy line, a segment name and its parent's name, into a new segment. Parents are
// kept as names here and resolved in FindParents, so a child may be listed before its parent.
int YRyxFileMotionAnalysisHtr::ReadSegments()
{
    char name[256];
    char parent[256];
    // Each part that fails reports the ones after it as missing.
    if (IsAtEnd() || !GetString(name, 255))
    {
        Error("Can't read segment name");
        Error("Can't read parent name");
        Error("Unexpected end of file");
        return 0;
    }
    if (!GetString(parent, 255))
    {
        Error("Unexpected end of file");
        return 0;
    }
    // The cursor moves on before the segment is stored, but the end of the file is reported only
    // afterwards, so the last segment is in the list even then.
    const bool next = NextLine();
    // Held by the unique_ptr while it is appended, so that an exception on the way would free it.
    std::unique_ptr<YRyxHtrSegment> made(new YRyxHtrSegment);
    made->Init(name, parent, mDataTypeIndex);
    YTextFileAppend(mSegments, made.get());
    // The list owns it from here.
    made.release();
    // The name index was built without this segment; clearing the flag makes the next lookup build
    // it anew.
    m_indexed = false;
    // After the announced number of segments the section is left, and further lines are skipped by
    // ReadMain until the next section mark.
    if (++mSegmentIndex == mSegmentCount) mSection = eSectionNone;
    if (!next) return Error("Unexpected end of file"), 0;
    return 1;
}

// Reads one base-position line: name, three translations, three rotations and the bone length. The
// numbers are collected raw, then scaled, and the segment is changed only after the whole line was
// read and its name matched.
int YRyxFileMotionAnalysisHtr::ReadBasePosition()
{
    char name[256];
    double translation[3] = {0.0, 0.0, 0.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    double length = 0.0;
    int failed = 0;
    if (IsAtEnd())
        failed = 1;
    else if (!GetString(name, 255))
        failed = 2;
    else if (!GetVector(translation, 1.0))
        failed = 3;
    else if (!GetVector(rotation, 1.0))
        failed = 4;
    else if (!GetDouble(length, 1.0))
        failed = 5;
    static const char* const kMissing[] = {"Unexpected end of file", "Can't read segment name",
                                           "Can't read segment base translation", "Can't read segment base rotation",
                                           "Can't read segment length", "Unexpected end of file"};
    if (failed)
    {
        // Starts at the message for the part after the one that failed. If the translation was
        // unreadable, failed is 3 and the messages begin with the base rotation; if the file had
        // already ended, the list starts at 0 and every message is given.
        for (int k = failed == 1 ? 0 : failed; k < 6; ++k)
            Error("%s", kMissing[k]);
        return 0;
    }
    const bool next = NextLine();
    // Base positions come in hierarchy order.
    if (mSegmentIndex >= mSegments.GetCount()) return Fail("more base positions than segments");
    YRyxHtrSegment* segment = mSegments.GetAt(mSegmentIndex);
    if (std::strcmp(segment->mName, name) != 0) return Fail("base positions out of hierarchy order");
    // With millimetres and a scale factor of 2 this is 0.1 / 2 = 0.05, so a length of 250 becomes
    // 12.5.
    const double lengthFactor = mCalibrationFactor / mScaleFactor;
    for (int c = 0; c < 3; ++c)
    {
        translation[c] *= lengthFactor;
        rotation[c] *= mRotationFactor;
    }
    segment->SetBasePosition(translation, rotation, mRotationOrder, length * lengthFactor);
    // The last base position switches to the frames section, and the NextLine above has already
    // put the cursor on the following line. ReadMain returns there, which leaves the first segment
    // name for ReadFrames.
    if (++mSegmentIndex == mSegmentCount)
    {
        mSegmentIndex = 0;
        mSection = eSectionFrames;
    }
    // The end of the file is an error after the last base position too, because frames have to
    // follow.
    if (!next) return Error("Unexpected end of file"), 0;
    return 1;
}

// Works as a state machine: each turn first looks for a section mark, which sets mSection, and
// otherwise hands the line to the reader of the current section. Header, hierarchy and base
// positions must come in this order, and success means the cursor stands at the first frame block.
int YRyxFileMotionAnalysisHtr::ReadMain(YStreamOptionsMotion*)
{
    mSection = eSectionNone;
    mSegmentIndex = 0;
    // Counted from the start again, so that an error names the line of this pass.
    m_lineNumber = 0;
    if (!FirstLine()) return Fail("empty file", false);
    bool header = false;
    bool hierarchy = false;
    // The file ends before the section that comes next; before any section (every other section
    // needs the header first) nothing showed it to be an HTR file.
    const auto ended = [&]
    { return !header ? FailOtherKind("\"[Header]\" expected") : Fail("\"[BasePosition]\" expected"); };
    for (;;)
    {
        switch (Handle(mMainT))
        {
        case 0:
            header = true;
            mSection = eSectionHeader;
            continue;
        case 1:
            if (!header) return Error("Header not found"), 0;
            // Drops segments from an earlier reading or an earlier hierarchy section, which would
            // otherwise be counted together with the new ones.
            FreeSegments();
            hierarchy = true;
            mSegmentIndex = 0;
            mSection = eSectionHierarchy;
            if (!NextLine()) return ended();
            continue;
        case 2:
            if (!hierarchy) return Error("Hierarchy not found"), 0;
            // From here the list and the announced count agree, so ReadBasePosition finds a
            // segment for each line and finishes exactly on the last one.
            if (mSegments.GetCount() != mSegmentCount) return Error("Bad segment count"), 0;
            mSection = eSectionBasePosition;
            mSegmentIndex = 0;
            if (!NextLine()) return Fail("base positions expected");
            continue;
        // The end mark reached before any frame block means there is nothing to key.
        case 3: return Error("Animation data not found"), 0;
        default: break;
        }
        switch (mSection)
        {
        case eSectionHeader:
            // No options are passed, so this pass sets the members without touching frame count or
            // rate in the caller's options.
            if (!ReadHeader(nullptr)) return 0;
            break;
        case eSectionHierarchy:
            if (!ReadSegments()) return 0;
            break;
        case eSectionBasePosition:
            if (!ReadBasePosition()) return 0;
            break;
        case eSectionFrames: return 1;
        default:
            // Outside a section, as between the last hierarchy line and the next mark, lines are
            // skipped unread.
            if (!NextLine()) return ended();
            break;
        }
    }
}

// Reads no further than the first section mark after the header. It returns 1 only if such a mark
// was reached and "[Header]" came before it; the hierarchy itself is left to ReadMain, which
// starts over.
int YRyxFileMotionAnalysisHtr::ReadOptions(YStreamOptionsMotion* options)
{
    int result = 0;
    mSection = eSectionNone;
    m_lineNumber = 0;
    bool begun = false;
    bool marked = false;
    const bool empty = !FirstLine();
    if (empty)
        Fail("empty file", false);
    else
    {
        for (;;)
        {
            const int section = Handle(mMainT);
            // Remembers whether any section mark was seen at all, which separates a damaged HTR
            // file from a file of another kind at the end.
            marked = marked || section >= 0;
            if (section == 0)
            {
                begun = true;
                mSection = eSectionHeader;
                continue;
            }
            if (section > 0)
            {
                // Another section before the header leaves the result at 0, although the file has
                // then been recognised by its mark.
                result = begun ? 1 : 0;
                break;
            }
            if (mSection == eSectionHeader)
            {
                if (!ReadHeader(options)) break;
            }
            else if (!NextLine())
                break;
        }
    }
    // What the header's own checks did not name: the section missing where the file ends or goes on.
    if (result == 0) Fail(begun ? "\"[SegmentNames&Hierarchy]\" expected" : "\"[Header]\" expected");
    // Lines, but no section among them: nothing showed the file to be an HTR file.
    if (result == 0 && !marked && !empty) MarkOtherKind();
    // Set whether or not the header could be read.
    if (options) options->SetOption(YStreamOptionsMotion::eImportCreateReferenceNode, YStreamOptionsMotion::eOn);
    return result;
}

// Rebuilds the name lookup only when segments were added or freed since the last time. A second
// segment of the same name cannot be found through it, so a file that holds one fails in
// ReadFrames, where its frame block leads back to the first.
void YRyxFileMotionAnalysisHtr::IndexSegments()
{
    if (m_indexed) return;
    m_byName.clear();
    m_byName.reserve(size_t(mSegments.GetCount()));
    // The first segment of a name wins.
    for (int i = 0; i < mSegments.GetCount(); ++i)
        m_byName.emplace(mSegments.GetAt(i)->mName, mSegments.GetAt(i));
    m_indexed = true;
}

YRyxHtrSegment* YRyxFileMotionAnalysisHtr::GetSegmentByName(const char* name)
{
    if (!name) return nullptr;
    IndexSegments();
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

// Knows just the nodes CreateNodes made for segments. The "_End" nodes are not in the index and
// give null, as does every node after ForgetNodes.
YRyxHtrSegment* YRyxFileMotionAnalysisHtr::GetSegmentByNode(const YRyxNode* node)
{
    if (!node) return nullptr;
    const auto found = m_byNode.find(node);
    return found == m_byNode.end() ? nullptr : found->second;
}

// Null stands for an unreadable word, a word without brackets and a name no segment has; the
// caller ends the import on each of them.
YRyxHtrSegment* YRyxFileMotionAnalysisHtr::ReadSegmentName()
{
    // "[" and "]" around a name of at most 255 characters.
    char word[260];
    // The limit of 258 leaves room for 255 characters of name and both brackets, and the buffer of
    // 260 for the terminator as well.
    if (!GetString(word, 258))
    {
        Error("Can't read frame name");
        return nullptr;
    }
    const size_t length = std::strlen(word);
    // The length is tested first, because an empty word has no last character to look at.
    if (length < 2 || word[0] != '[' || word[length - 1] != ']') return nullptr;
    // Cuts the closing bracket and then starts behind the opening one: "[Hips]" is looked up as
    // "Hips".
    word[length - 1] = '\0';
    return GetSegmentByName(word + 1);
}

// Turns one frame line into a key at the given index and time. The line's own frame number is read
// to get past it but does not place the key. Translation and rotation are offsets from the
// segment's base position, so both are combined with it here.
int YRyxFileMotionAnalysisHtr::ReadFrame(YRyxHtrSegment* segment, int index, YTime time)
{
    int frame = 0;
    double translation[3] = {0.0, 0.0, 0.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    double scale = 0.0;
    if (!segment) return 0;
    if (!GetInteger(frame))
    {
        Error("Can't read frame translation");
        Error("Can't read frame rotation");
        Error("Can't read frame scaling");
        return 0;
    }
    if (!GetVector(translation, 1.0))
    {
        Error("Can't read frame rotation");
        Error("Can't read frame scaling");
        return 0;
    }
    if (!GetVector(rotation, 1.0))
    {
        Error("Can't read frame scaling");
        return 0;
    }
    if (!GetDouble(scale, 1.0)) return 0;

    // In millimetres with a scale factor of 1, a translation of 20 on a base of 25 cm gives 20 *
    // 0.1 + 25 = 27.
    const double lengthFactor = mCalibrationFactor / mScaleFactor;
    double t[3];
    for (int c = 0; c < 3; ++c)
        t[c] = translation[c] * lengthFactor + segment->mBaseTranslation[c];
    // The line's rotation, then the base rotation.
    YgeRMatrix m;
    YmIJKtoR(m.mData, rotation[0] * mRotationFactor, rotation[1] * mRotationFactor, rotation[2] * mRotationFactor,
             mRotationOrder);
    // The matrix is an operand as well as the result, so the line's rotation no longer exists on
    // its own afterwards.
    YmRR(m.mData, segment->mBaseRotation.mData, m.mData);
    double r[3];
    // The curves are written as X, Y, Z angles whatever order the file uses, so later steps can
    // read them back with code 0.
    YmRtoVXYZ(r, m.mData);
    // The file's scale column is not applied.
    static const double kUnit[3] = {1.0, 1.0, 1.0};
    segment->AddFrame(index, time, t, r, kUnit);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Import steps

int YRyxFileMotionAnalysisHtr::FindParents(std::vector<YRyxHtrSegment*>& parents)
{
    // Resolves the parent names, finds the root and checks that the segments form a single tree of
    // limited depth. The result runs parallel to mSegments, with null for the root alone.
    // CreateNodes relies on this before it links any node.
    const int n = mSegments.GetCount();
    parents.assign(size_t(n), nullptr);
    // Maps a segment back to its list position, so that climbing from parent to parent needs no
    // search through the list.
    std::unordered_map<const YRyxHtrSegment*, int> indexOf;
    indexOf.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        indexOf.emplace(mSegments.GetAt(i), i);
    m_root = nullptr;
    for (int i = 0; i < n; ++i)
    {
        YRyxHtrSegment* segment = mSegments.GetAt(i);
        // A parent name that no segment carries, such as "GLOBAL", gives null and marks a root. A
        // misspelled parent therefore counts as a root as well and is reported as the second one.
        parents[size_t(i)] = GetSegmentByName(segment->mParentName);
        if (parents[size_t(i)]) continue;
        // A second segment without parent segment makes two roots.
        if (m_root) return Fail("two root segments", false);
        m_root = segment;
    }
    if (!m_root) return Fail("no root segment", false);
    // Every chain of parents must reach the root: a segment that is its own ancestor would make a
    // node its own ancestor. Depths are found once per segment.
    std::vector<int> depth(size_t(n), -1);
    std::vector<int> chain;
    for (int i = 0; i < n; ++i)
    {
        chain.clear();
        int at = i;
        // Climbs to the first ancestor with a known depth, or to the root, and notes the segments
        // passed. With Head below Spine below Hips and Head listed first, the chain is Head, Spine
        // and the climb stops at Hips; walking the chain backwards then gives Spine depth 1 and
        // Head depth 2.
        while (depth[size_t(at)] < 0)
        {
            // A tree of n segments has no chain longer than n, so a longer one must be going round
            // in a circle; without this test the climb would not end.
            if (int(chain.size()) > n || !parents[size_t(at)]) break;
            chain.push_back(at);
            at = indexOf[parents[size_t(at)]];
        }
        int d = depth[size_t(at)];
        if (d < 0)
        {
            // The chain came back on itself.
            if (parents[size_t(at)]) return Fail("a segment is its own ancestor", false);
            d = depth[size_t(at)] = 0;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            if (depth[size_t(*it)] >= 0) return Fail("a segment is its own ancestor", false);
            depth[size_t(*it)] = ++d;
            if (d > kMaxDepth) return Fail("segments nested too deep", false);
        }
    }
    return 1;
}

// Works in three passes. All nodes are made first, because a parent may stand later in the list
// than its child; then they are linked; then limits and end nodes are set, which needs the
// finished links. Returns 0 for an empty list, a broken hierarchy or a node that could not be
// made.
int YRyxFileMotionAnalysisHtr::CreateNodes(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName,
                                           YStreamOptionsMotion*)
{
    m_byNode.clear();
    const int n = mSegments.GetCount();
    if (n == 0) return 0;
    std::vector<YRyxHtrSegment*> parents;
    // Checked before the first node is made, so a bad hierarchy adds nothing to the scene.
    if (!FindParents(parents)) return 0;
    m_byNode.reserve(size_t(n) * 2);

    for (int i = 0; i < n; ++i)
    {
        YRyxHtrSegment* segment = mSegments.GetAt(i);
        YRyxNode* node = manager.CreateYRyxNode(segment->mName);
        segment->mNode = node;
        if (!node) return 0;
        m_byNode.emplace(node, segment);
        if (YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton())
        {
            skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
            node->SetNodeAttribute(skeleton);
        }
        double angles[3];
        // The rest rotation is stored as X, Y, Z angles, the same form ReadFrame gives the keys,
        // not in the file's own order.
        YmRtoVXYZ(angles, segment->mBaseRotation.mData);
        node->SetDefaultT(YRyxVector4(segment->mBaseTranslation[0], segment->mBaseTranslation[1],
                                      segment->mBaseTranslation[2], 1.0));
        node->SetDefaultR(YRyxVector4(angles[0], angles[1], angles[2], 0.0));
        node->SetDefaultS(YRyxVector4(1.0, 1.0, 1.0, 0.0));
        if (node->CreateTakeNode(takeName)) node->SetCurrentTakeNode(takeName);
        if (YRyxTakeNode* take = node->GetCurrentTakeNode())
        {
            // The order of these slots is relied on by AddFrame, by the rotation rewriting and by
            // the key reduction, which takes three neighbouring curves at a time.
            segment->mCurves[0] = take->GetTranslationX();
            segment->mCurves[1] = take->GetTranslationY();
            segment->mCurves[2] = take->GetTranslationZ();
            segment->mCurves[3] = take->GetEulerRotationX();
            segment->mCurves[4] = take->GetEulerRotationY();
            segment->mCurves[5] = take->GetEulerRotationZ();
            segment->mCurves[6] = take->GetScaleX();
            segment->mCurves[7] = take->GetScaleY();
            segment->mCurves[8] = take->GetScaleZ();
        }
    }
    for (int i = 0; i < n; ++i)
    {
        YRyxHtrSegment* segment = mSegments.GetAt(i);
        // Only the root has no parent segment, so it alone goes under the node the caller passed;
        // with a null parent it stays unattached.
        YRyxNode* parentNode = parents[size_t(i)] ? parents[size_t(i)]->mNode : parent;
        if (parentNode) parentNode->AddChild(segment->mNode);
    }
    for (int i = 0; i < n; ++i)
    {
        YRyxHtrSegment* segment = mSegments.GetAt(i);
        // The limits use the node's global rest transform, which is right only once the ancestors
        // are linked, hence the separate pass.
        SetLimits(segment);
        // Segments that carry no other segment get an end node to mark where their bone stops.
        // Afterwards each segment's node has a child, and MinimizeRotationOffsetOf uses that to
        // tell end nodes from segments.
        if (segment->mNode->GetChildCount() != 0) continue;
        // The extra eight characters hold "_End", so the longest segment name is not cut.
        char name[sizeof segment->mName + 8];
        std::snprintf(name, sizeof name, "%s_End", segment->mName);
        YRyxNode* end = manager.CreateYRyxNode(name);
        if (!end) return 0;
        if (YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton())
        {
            skeleton->SetSkeletonType(YRyxSkeleton::eLimbNode);
            end->SetNodeAttribute(skeleton);
        }
        segment->mNode->AddChild(end);
        // Has to follow AddChild, because the end node is found there as the first child.
        SetLimitsEnd(segment);
    }
    return 1;
}

// Stores the inverse rest rotation in the segment and describes the bone in the node's limits:
// default offset and rotation, rotation axis, length and ranges.
void YRyxFileMotionAnalysisHtr::SetLimits(YRyxHtrSegment* segment)
{
    YRyxNode* node = segment ? segment->mNode : nullptr;
    if (!node) return;
    YgeRMatrix q;
    YgeSetRM(q, node->GetGlobalFromDefaultTake().mMatrix);
    // Taken before the test for limits, since the key rewriting needs it for nodes without limits
    // too.
    YmRi(segment->mRestInverse.mData, q.mData);
    // The bone frame (X along the bone length axis) from the node (the rotation axis) and from its
    // parent (the rotation default), in the frame the keys turn the node in: the writer reads the
    // keys' frame from the rotation axis. Keyed relative to the rest, every node stands unturned at
    // rest, so both are the rest's bone frame in world axes. Keyed as the file gives them, the node
    // turns by its rest: the bone length axis in its own axes, then its rest rotation for the
    // parent's.
    YgeRMatrix post, pre;
    if (mMinimizeRotationOffset)
    {
        YmRR(post.mData, q.mData, mBoneAxisMatrix.mData);
        pre = post;
    }
    else
    {
        post = mBoneAxisMatrix;
        YgeRMatrix local;
        YgeSetRM(local, node->GetLocalFromDefaultTake().mMatrix);
        YmRR(pre.mData, local.mData, mBoneAxisMatrix.mData);
    }
    double v[3];
    YmRtoVXYZ(v, post.mData);
    const YRyxVector4 axis(v[0], v[1], v[2], 0.0);
    YmRtoVXYZ(v, pre.mData);
    const YRyxVector4 rotationDefault(v[0], v[1], v[2], 0.0);
    if (!node->GetLimits()) return;
    YRyxLimitsUtilities limits(node->GetLimits());
    YRyxVector4 translation;
    node->GetDefaultT(translation);
    limits.SetAuto(YRyxLimitsUtilities::eTranslation, false);
    limits.SetAuto(YRyxLimitsUtilities::eRotation, false);
    // The node's rest offset as the file gives it. When the keys are made relative to the rest,
    // ReadFrames later replaces it with the turned offset for every segment that has a parent
    // segment.
    limits.SetDefault(YRyxLimitsUtilities::eTranslation, translation);
    limits.SetDefault(YRyxLimitsUtilities::eRotation, rotationDefault);
    limits.SetRotationAxis(axis);
    limits.SetAxisLength(segment->mBaseLength);
    limits.SetRotationType(YRyxLimitsUtilities::eRotationSpheric);
    limits.SetRotationClampType(YRyxLimitsUtilities::eRotationClampSpheric);
    // X runs along the bone in this frame, so twist is allowed for a half turn either way, and the
    // two swing directions up to 150 degrees.
    limits.SetMin(YRyxLimitsUtilities::eRotation, YRyxVector4(-180.0, -150.0, -150.0, 0.0));
    limits.SetMax(YRyxLimitsUtilities::eRotation, YRyxVector4(180.0, 150.0, 150.0, 0.0));
}

// Puts the end node one bone length away along the file's bone length axis: axis 1 and length 25
// give (0, 25, 0). When the keys are rewritten relative to the rest, MinimizeRotationOffsetOf puts
// it elsewhere.
void YRyxFileMotionAnalysisHtr::SetLimitsEnd(YRyxHtrSegment* segment)
{
    YRyxNode* node = segment ? segment->mNode : nullptr;
    YRyxNode* end = node && node->GetChildCount() > 0 ? node->GetChild(0) : nullptr;
    if (!end) return;
    YRyxVector4 e(0.0, 0.0, 0.0, 1.0);
    e[mBoneLengthAxis] = segment->mBaseLength;
    end->SetDefaultT(e);
    if (!end->GetLimits()) return;
    YRyxLimitsUtilities limits(end->GetLimits());
    limits.SetAuto(YRyxLimitsUtilities::eTranslation, false);
    limits.SetAuto(YRyxLimitsUtilities::eRotation, false);
    limits.SetEnable(YRyxLimitsUtilities::eTranslation, true);
    limits.SetDefault(YRyxLimitsUtilities::eTranslation, e);
    limits.SetAxisLength(0.0);
}

// Reads the number through a copy of the cursor, so ReadFrame still finds it on the line. Frame 1
// keeps the start, and frame 5 moves it by four periods; an unreadable number leaves it alone.
YTime YRyxFileMotionAnalysisHtr::FirstFrameStart(YTime start, YTime period) const
{
    const char* cursor = GetCursor();
    if (!cursor) return start;
    // The frame number as every other number of the file is read ("+5" too).
    int number = 0;
    if (!ScanInteger(cursor, number)) return start;
    // Frames before the first, as far as a time can count them; a number beyond that is not a
    // place in time, and the take stays where the options put it.
    const double offset = (double(number) - 1.0) * double(period.Get()) + double(start.Get());
    // The place is first computed as a double, where it cannot wrap, and compared with a bound
    // below the 64-bit limit of about 9.2e18. Written as a negation, the test would turn away a
    // NaN as well.
    if (!(std::fabs(offset) < 4e18)) return start;
    return YTime(start.Get() + period.Get() * (int64_t(number) - 1));
}

// Expects ReadMain and CreateNodes to have run and the cursor to stand on the first segment name.
// Each segment's block of frames is keyed in turn, the keys are then rewritten relative to the
// rest if wanted, and last they are filtered and reduced.
int YRyxFileMotionAnalysisHtr::ReadFrames(YStreamOptionsMotion* options, YRyxNode*)
{
    if (mDataTypeIndex != 0 || !options) return 0;
    // The count is only ever lowered to what the file holds. If 100 frames are asked for and the
    // file has 300, 100 are keyed and the other 200 lines of each segment are passed over.
    if (mFrameCount < options->GetFrameCount()) options->SetFrameCount(mFrameCount);
    // Copied now: a callback may change or destroy the options.
    const YTime period = options->GetFramePeriod();
    const int frames = options->GetFrameCount();
    const YStreamProgressCallback progress = options->ProgressCallback;
    const int n = mSegments.GetCount();
    if (n == 0) return 0;
    // Every key of every segment needs a frame line of what remains.
    if (uint64_t(frames) * uint64_t(n) > GetRemainingBytes() / kFrameLineBytes)
        return Fail("more frames than the rest of the file holds");

    bool ok = true;
    // The frame number of the first line (from 1) places the take: a take written from a later
    // start is read back at it.
    YTime start = options->GetStart();
    bool placed = false;
    std::unordered_set<const YRyxHtrSegment*> sampled;
    sampled.reserve(size_t(n));
    for (int i = 0; i < n && ok; ++i)
    {
        if (progress) progress(nullptr, nullptr, float(int64_t(i) * 100 / n));
        // The first segment's name is already the current line, left there by ReadMain; for the
        // others the cursor still stands on the last frame line before.
        if (i > 0 && !NextLine())
        {
            ok = Fail("a segment's frames missing");
            break;
        }
        YRyxHtrSegment* segment = ReadSegmentName();
        // A segment keyed twice would leave another without keys.
        if (!segment || !sampled.insert(segment).second)
        {
            ok = Fail(segment ? "a segment's frames come twice" : "[segment name] expected");
            break;
        }
        if (!segment->StartSampling(frames))
        {
            // Closes the curves that were opened before the failure, with no key kept.
            segment->StopSampling(0);
            ok = FailOutOfMemory();
            break;
        }
        int keyed = 0;
        // The count is tested before the line is fetched. The other way round, a line beyond the
        // last wanted frame would be consumed, and the next segment's name would be lost.
        while (keyed < frames && NextLine())
        {
            // Done once, at the first frame line of the first segment; all other segments share
            // that start and so stay in time with it.
            if (!placed)
            {
                placed = true;
                start = FirstFrameStart(start, period);
                options->SetStart(start);
            }
            // Keys are spaced evenly from the start by their position in the block, whatever
            // numbers the later lines carry.
            if (!ReadFrame(segment, keyed, start + period * keyed)) break;
            ++keyed;
        }
        // The curves keep the keys that were set.
        segment->StopSampling(keyed);
        // With 41 keys set out of 100 the message reads "frame 42 of 100 missing".
        if (keyed < frames)
        {
            YString cause = "frame ";
            cause += keyed + 1;
            cause += " of ";
            cause += frames;
            cause += " missing";
            ok = Fail(cause.ToChars());
            break;
        }
        // Passes over frames beyond the wanted count, so that the next line fetched is the
        // following segment's name. Reaching the end of the file here is noticed by the next
        // segment's NextLine.
        for (int j = frames; j < mFrameCount; ++j)
            if (!NextLine()) break;
    }

    if (ok && mMinimizeRotationOffset && m_root && m_root->mNode)
    {
        // The sampling has closed the curves, so they are opened again for the rewriting. Scaling
        // is not touched, hence six curves instead of nine.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 6; ++c)
                if (YFCurve* curve = mSegments.GetAt(i)->mCurves[c]) curve->KeyModifyBegin();
        const YgeAMatrix identity;
        // One walk over the whole tree per frame. The root starts from identity matrices, so a
        // node above it plays no part. The curves are closed below even when a walk fails.
        for (int k = 0; k < frames && ok; ++k)
            ok = MinimizeRotationOffset(m_root->mNode, identity, identity, k) != 0;
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 6; ++c)
                if (YFCurve* curve = mSegments.GetAt(i)->mCurves[c]) curve->KeyModifyEnd();
        // The translation limit's default, the base a writer measures the keys from, goes into
        // the keys' frame too: the base translation turned by the parent's rest.
        for (int i = 0; i < n; ++i)
        {
            const YRyxHtrSegment* segment = mSegments.GetAt(i);
            YRyxNode* node = segment->mNode;
            const YRyxHtrSegment* above = node ? GetSegmentByNode(node->GetParent()) : nullptr;
            // The root has no segment above it and keeps its base translation as the default.
            if (!above || !node->GetLimits()) continue;
            YRyxVector4 t(0.0, 0.0, 0.0, 1.0);
            // The indexes into the inverse are swapped on purpose: the transpose of a rotation's
            // inverse is the rotation itself, so this turns the offset by the parent's rest
            // without computing that matrix again.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    t[c] += segment->mBaseTranslation[r] * above->mRestInverse.mData[4 * c + r];
            YRyxLimitsUtilities(node->GetLimits()).SetDefault(YRyxLimitsUtilities::eTranslation, t);
        }
    }
    if (!ok) return 0;

    for (int i = 0; i < n; ++i)
    {
        YFCurve** curves = mSegments.GetAt(i)->mCurves;
        // The filter works on the three rotation curves together while there is still one key per
        // frame, so it has to come before the reduction, which may leave the curves with fewer
        // keys.
        if (curves[3] && curves[4] && curves[5] && !YRyxApplyRotationFilter(curves + 3)) return FailOutOfMemory();
        if (curves[0] && curves[1] && curves[2] && !YRyxReduceMotionKeys(curves, 3)) return FailOutOfMemory();
        if (curves[3] && curves[4] && curves[5] && !YRyxReduceMotionKeys(curves + 3, 3)) return FailOutOfMemory();
    }
    return 1;
}

// Walks the tree from the given node for one frame. The first matrix is the parent's global
// transform from the file's keys, the second the same with the parent's rest taken out; both are
// identity for the root.
int YRyxFileMotionAnalysisHtr::MinimizeRotationOffset(YRyxNode* node, const YgeAMatrix& a, const YgeAMatrix& b,
                                                      int index)
{
    // Without recursion: a hierarchy may be as deep as the file makes it. Each node's keys need
    // only what its parent handed down; the first failure stops.
    struct Pending
    {
        YRyxNode* node;
        YgeAMatrix a, b;
    };
    std::vector<Pending> pending{{node, a, b}};
    while (!pending.empty())
    {
        // Copied out before the pop, since the element ceases to exist there and the pushes below
        // may move the storage.
        const Pending at = pending.back();
        pending.pop_back();
        YgeAMatrix g, rest;
        if (!MinimizeRotationOffsetOf(at.node, at.a, at.b, index, g, rest)) return 0;
        // Pushed last to first, so the first child is taken from the stack first.
        for (int i = at.node->GetChildCount() - 1; i >= 0; --i)
            pending.push_back({at.node->GetChild(i), g, rest});
    }
    return 1;
}

// Rewrites one node's key at the given index and hands back the two matrices its children need.
// For an end node they are left as they are, as there is no child to use them. Returns 0 if the
// node is no segment, lacks a curve or has no key at that index.
int YRyxFileMotionAnalysisHtr::MinimizeRotationOffsetOf(YRyxNode* node, const YgeAMatrix& a, const YgeAMatrix& b,
                                                        int index, YgeAMatrix& g, YgeAMatrix& rest)
{
    if (!node) return 0;
    if (node->GetChildCount() == 0)
    {
        // An end node: one bone length along the parent's rotation axis.
        YRyxNode* parent = node->GetParent();
        const YRyxHtrSegment* segment = GetSegmentByNode(parent);
        if (!parent || !parent->GetLimits()) return 0;
        const YRyxVector4 axis = YRyxLimitsUtilities(parent->GetLimits()).GetRotationAxis();
        const double length = segment ? segment->mBaseLength : 0.0;
        YgeRMatrix rotation;
        // The first row of this matrix is the bone direction, so no turn and a length of 25 place
        // the end at (25, 0, 0).
        YmIJKtoR(rotation.mData, axis[0], axis[1], axis[2], 0);
        const YRyxVector4 d(rotation.mData[0] * length, rotation.mData[1] * length, rotation.mData[2] * length, 1.0);
        node->SetDefaultT(d);
        if (node->GetLimits())
        {
            YRyxLimitsUtilities limits(node->GetLimits());
            limits.SetAuto(YRyxLimitsUtilities::eTranslation, false);
            limits.SetAuto(YRyxLimitsUtilities::eRotation, false);
            limits.SetEnable(YRyxLimitsUtilities::eTranslation, true);
            limits.SetDefault(YRyxLimitsUtilities::eTranslation, d);
            limits.SetAxisLength(0.0);
        }
        return 1;
    }
    YRyxHtrSegment* segment = GetSegmentByNode(node);
    if (!segment) return 0;
    YFCurve** curves = segment->mCurves;
    // Checked before anything is changed, so a node without a full set of keys keeps the ones it
    // has.
    for (int c = 0; c < 6; ++c)
        if (!curves[c] || index >= curves[c]->KeyGetCount()) return 0;

    // L = the key's local transform; G = L x A; N = rest inverse x G; K = N x inverse(B).
    YgeAMatrix l;
    // About a single axis: a root resting at 90 degrees and keyed at 100 gives N = 10, and K = 10.
    // Its child, resting at 30 below it and keyed at 50, has G = 150, a global rest of 120 and N =
    // 30, so K = 30 - 10 = 20, its own turn away from the rest.
    YmIJKtoR(l.mData, curves[3]->KeyGetValue(index), curves[4]->KeyGetValue(index), curves[5]->KeyGetValue(index), 0);
    for (int c = 0; c < 3; ++c)
        l.mData[12 + c] = curves[c]->KeyGetValue(index);
    YmAA(g.mData, a.mData, l.mData);
    YgeAMatrix restInverse;
    // Copies the rotation part alone. The translation stays zero, so multiplying with it changes
    // the axes of G but not its position.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            restInverse.mData[4 * r + c] = segment->mRestInverse.mData[4 * r + c];
    YmAA(rest.mData, g.mData, restInverse.mData);
    YgeAMatrix k;
    YmAiA(k.mData, b.mData, rest.mData);
    // Brings the rotation rows back to unit length after the products of rounded key values,
    // before angles are taken from them.
    YRyxNormalizeRotationRows(k.mData);
    double angles[3];
    YmRtoVXYZ(angles, k.mData);
    // K's translation is the key's translation in the parent's frame relative to its rest: the
    // file's translation kept would move every joint below a segment whose rest is turned.
    for (int c = 0; c < 3; ++c)
    {
        // Replaces the value this method read above, so a frame must be processed once only; a
        // second pass would take the rest out again. Children are unaffected, as they work from
        // the matrices handed down and not from these keys.
        curves[c]->KeySetValue(index, float(k.mData[12 + c]));
        curves[3 + c]->KeySetValue(index, float(angles[c]));
    }
    return 1;
}

// Cuts the ties to nodes and curves, which the segments point at but do not own. The segments,
// their names and the root stay, and CreateNodes can fill the pointers again.
void YRyxFileMotionAnalysisHtr::ForgetNodes()
{
    for (int i = 0; i < mSegments.GetCount(); ++i)
    {
        YRyxHtrSegment* segment = mSegments.GetAt(i);
        segment->mNode = nullptr;
        for (YFCurve*& curve : segment->mCurves)
            curve = nullptr;
    }
    m_byNode.clear();
}

// Stores each segment's base position as a matrix under its name, in a pose called after the given
// name: "Walk" gives "Walk_RESTPOSE". The values are the same parent-relative ones CreateNodes
// uses as defaults.
bool YRyxFileMotionAnalysisHtr::StoreRestPose(YRyxSdkManager& manager, YRyxScene& scene, const char* name)
{
    const YString poseName = YString(name ? name : "") + "_RESTPOSE";
    YRyxPose* pose = manager.CreateYRyxPose(poseName, false);
    if (!pose) return false;
    for (int i = 0; i < mSegments.GetCount(); ++i)
    {
        const YRyxHtrSegment* segment = mSegments.GetAt(i);
        double angles[3];
        YmRtoVXYZ(angles, segment->mBaseRotation.mData);
        const YRyxMatrix matrix(
            YRyxVector4(segment->mBaseTranslation[0], segment->mBaseTranslation[1], segment->mBaseTranslation[2], 1.0),
            YRyxVector4(angles[0], angles[1], angles[2], 0.0), YRyxVector4(1.0, 1.0, 1.0, 0.0));
        if (pose->Add(segment->mName, matrix, true) == -1) return false;
    }
    // Reached only when every segment is in the pose, so the scene does not receive a partial one.
    scene.AddPose(pose);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Printing

void YRyxFileMotionAnalysisHtr::PrintHeader(int segmentCount, int frameCount, int frameRate)
{
    // These fixed settings bind the other print steps: they must be given millimetres, degrees,
    // angles for the ZYX order and bones along Y. The segment count has to match the hierarchy and
    // base-position lines, and the frame count the lines printed for each segment, because the
    // reader goes by both.
    Print(0,
          "[Header]\nFileType HTR\nDataType HTRS\nFileVersion 1\nNumSegments %d\nNumFrames %d\nDataFrameRate %d\n"
          "EulerRotationOrder ZYX\nCalibrationUnits mm\nRotationUnits Degrees\nGlobalAxisofGravity Y\n"
          "BoneLengthAxis Y\nScaleFactor 1.0\n",
          segmentCount, frameCount, frameRate);
}

void YRyxFileMotionAnalysisHtr::PrintHierarchyHeader()
{
    Print(0, "[SegmentNames&Hierarchy]\n");
}

void YRyxFileMotionAnalysisHtr::PrintHierarchy(const char* name, const char* parentName)
{
    // A null parent is written as "GLOBAL", which the reader resolves to no segment and so takes
    // as the root, provided no segment bears that name.
    Print(0, "%s\t%s\n", name, parentName ? parentName : "GLOBAL");
}

void YRyxFileMotionAnalysisHtr::PrintBasePositionHeader()
{
    Print(0, "[BasePosition]\n");
}

// Writes the eight columns in the order ReadBasePosition reads them. Lines must come in the order
// of the hierarchy, as the reader compares each name with the segment at that position.
void YRyxFileMotionAnalysisHtr::PrintBasePosition(const char* name, const double* translation,
                                                  const double* rotation, double length)
{
    const HtrNumber tx(translation[0]), ty(translation[1]), tz(translation[2]);
    const HtrNumber rx(rotation[0]), ry(rotation[1]), rz(rotation[2]), len(length);
    Print(0, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", name, tx.mText, ty.mText, tz.mText, rx.mText, ry.mText, rz.mText,
          len.mText);
}

// Opens one segment's block; the brackets are what ReadSegmentName looks for. The blocks may come
// in any order, since segments are found by name.
void YRyxFileMotionAnalysisHtr::PrintAnimationHeader(const char* name)
{
    Print(0, "[%s]\n", name);
}

// The frame number of the first line matters on reading: FirstFrameStart places the take by it,
// counting from 1. The scale column is a constant 1.0, and ReadFrame reads that column without
// applying it.
void YRyxFileMotionAnalysisHtr::PrintAnimation(int frame, const double* translation, const double* rotation)
{
    const HtrNumber tx(translation[0]), ty(translation[1]), tz(translation[2]);
    const HtrNumber rx(rotation[0]), ry(rotation[1]), rz(rotation[2]);
    Print(0, "%d\t%s\t%s\t%s\t%s\t%s\t%s\t1.0\n", frame, tx.mText, ty.mText, tz.mText, rx.mText, ry.mText,
          rz.mText);
}

// Belongs after the last frame block; ReadMain rejects a file in which this mark comes before the
// frames.
void YRyxFileMotionAnalysisHtr::PrintFooter()
{
    Print(0, "[EndOfFile]\n");
}

} // namespace ryxsdk_600

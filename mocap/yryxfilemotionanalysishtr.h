// YRyxFileMotionAnalysisHtr: the HTR motion file (header, segment hierarchy, base positions, then
// one line of translation, rotation and scale per segment and frame), read into limb nodes keyed
// frame by frame and printed for the writer; YRyxHtrSegment, one segment while a file is read.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/ymathutils.h"
#include "foundation/ytime.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxNode;
class YRyxScene;
class YRyxSdkManager;
class YStreamOptionsMotion;

class YRyxHtrSegment
{
public:
    YRyxHtrSegment();

    void Init(const char* name, const char* parentName, int dataType);
    // The angles (degrees) compose in the order they were read, by the Euler code.
    void SetBasePosition(const double* translation, const double* angles, int code, double length);
    // Bulk edits of the nine curves with room for n keys; false when memory for them cannot be had
    // (the edits are open all the same: StopSampling closes them).
    bool StartSampling(int n);
    void StopSampling(int n);
    // Key index of the nine curves: cubic, automatic tangents, single precision.
    void AddFrame(int index, YTime time, const double* translation, const double* rotation, const double* scaling);

    char mName[256];
    char mParentName[256];
    int mDataType = -1;
    // Centimetres, in the parent's axes.
    double mBaseTranslation[3] = {0.0, 0.0, 0.0};
    YgeRMatrix mBaseRotation;
    double mBaseLength = 0.0;
    // The inverse of the node's global rest rotation.
    YgeRMatrix mRestInverse;
    YRyxNode* mNode = nullptr;
    // Translation X, Y, Z, rotation X, Y, Z, scaling X, Y, Z of the node's take.
    YFCurve* mCurves[9] = {};
};

class YRyxFileMotionAnalysisHtr : public YTextFile
{
public:
    // Sections of mSection.
    enum ESection
    {
        eSectionNone = -1,
        eSectionHeader = 0,
        eSectionHierarchy = 1,
        eSectionBasePosition = 2,
        eSectionFrames = 100
    };
    // A hierarchy deeper than this is refused as a damaged file.
    static constexpr int kMaxDepth = 512;

    // Reads "MinimizeRotationOffset" of section "MotionImportHTR" in "@Application.txt".
    explicit YRyxFileMotionAnalysisHtr(bool messagesEnabled);
    ~YRyxFileMotionAnalysisHtr() override;

    // Reading steps: 1 on success, 0 on failure.
    int ReadOptions(YStreamOptionsMotion* options);
    int ReadMain(YStreamOptionsMotion* options);
    int ReadHeader(YStreamOptionsMotion* options);
    int ReadSegments();
    int ReadBasePosition();
    // The segment whose "[name]" is the next word; null when none.
    YRyxHtrSegment* ReadSegmentName();
    int ReadFrame(YRyxHtrSegment* segment, int index, YTime time);

    YRyxHtrSegment* GetSegmentByName(const char* name);
    YRyxHtrSegment* GetSegmentByNode(const YRyxNode* node);
    int GetSegmentCount() const { return mSegments.GetCount(); }
    YRyxHtrSegment* GetSegment(int index) const { return mSegments.GetAt(index); }

    // Import steps, run by the reader after ReadMain.
    int CreateNodes(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName, YStreamOptionsMotion* options);
    void SetLimits(YRyxHtrSegment* segment);
    void SetLimitsEnd(YRyxHtrSegment* segment);
    // The frames are keyed from the first frame line's number (1 the options' start) and the
    // options' start becomes that frame's time.
    int ReadFrames(YStreamOptionsMotion* options, YRyxNode* topNode);
    // The time of frame 1 when the current line's frame number stands at the start given.
    YTime FirstFrameStart(YTime start, YTime period) const;
    // Rekeys the node's frame k relative to the rest orientation, then its children's. A and B are
    // affine matrices (row vectors): the parent's pose from the file's keys and relative to its
    // rest. The translation keys go into the parent's frame relative to its rest too, so that
    // every joint stays where the file puts it.
    int MinimizeRotationOffset(YRyxNode* node, const YgeAMatrix& a, const YgeAMatrix& b, int index);
    // One node's keys at the index from its parent's G and rest (a and b); its own G and rest for
    // its children.
    int MinimizeRotationOffsetOf(YRyxNode* node, const YgeAMatrix& a, const YgeAMatrix& b, int index, YgeAMatrix& g,
                                 YgeAMatrix& rest);
    bool StoreRestPose(YRyxSdkManager& manager, YRyxScene& scene, const char* name);
    // Clears every segment's node and curve pointers and the node index.
    void ForgetNodes();
    // The segment without parent segment after CreateNodes; null before.
    YRyxHtrSegment* GetRootSegment() const { return m_root; }

    // Printing for the writer.
    void PrintHeader(int segmentCount, int frameCount, int frameRate);
    void PrintHierarchyHeader();
    void PrintHierarchy(const char* name, const char* parentName);
    void PrintBasePositionHeader();
    void PrintBasePosition(const char* name, const double* translation, const double* rotation, double length);
    void PrintAnimationHeader(const char* name);
    void PrintAnimation(int frame, const double* translation, const double* rotation);
    void PrintFooter();

    // Keyword tables; a read counts each keyword in them, so every thread has its own.
    static thread_local YToken mMainT[];
    static thread_local YToken mHeaderT[];
    static thread_local YToken mFileTypeT[];
    static thread_local YToken mDataTypeT[];
    static thread_local YToken mRotationOrderT[];
    static thread_local YToken mCalibrationUnitsT[];
    static thread_local YToken mRotationUnitsT[];
    static thread_local YToken mAxisT[];
    // Euler code of each rotation-order name, centimetres per calibration unit, degrees per
    // rotation unit.
    static const int mRotationOrderCode[6];
    static const double mCalibrationFactorT[3];
    static const double mRotationFactorT[2];

    // Header state.
    int mFileTypeIndex = 0;
    int mDataTypeIndex = 0;
    int mFileVersion = 1;
    int mSegmentCount = 0;
    int mFrameCount = 0;
    int mFrameRate = 60;
    int mRotationOrderIndex = 0;
    int mCalibrationUnitsIndex = 0;
    int mRotationUnitsIndex = 0;
    int mGravityAxis = 1;
    int mBoneLengthAxis = 1;
    double mScaleFactor = 1.0;
    int mRotationOrder = 0;
    double mCalibrationFactor = 0.1;
    double mRotationFactor = 1.0;
    YgeRMatrix mBoneAxisMatrix;
    int mSection = eSectionNone;
    int mSegmentIndex = 0;
    bool mMinimizeRotationOffset = true;

private:
    void FreeSegments();
    void SetBoneLengthAxis(int axis);
    // The name index, built once per read.
    void IndexSegments();
    int FindParents(std::vector<YRyxHtrSegment*>& parents);

    YArrayTemplate<YRyxHtrSegment*> mSegments;
    std::unordered_map<std::string, YRyxHtrSegment*> m_byName;
    std::unordered_map<const YRyxNode*, YRyxHtrSegment*> m_byNode;
    bool m_indexed = false;
    YRyxHtrSegment* m_root = nullptr;
};

} // namespace ryxsdk_600

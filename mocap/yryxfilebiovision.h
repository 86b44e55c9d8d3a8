// YRyxFileBiovision: the BVH motion file (a joint hierarchy with offsets and channel lists, then
// one line of channel values per frame), read into and printed from YBVHJoint records.
#pragma once

#include <cstdint>

#include "foundation/yarrayul.h"
#include "foundation/yryxvector4.h"
#include "foundation/ytime.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxNode;
class YRyxSdkManager;
class YStreamOptionsMotion;

// One joint or end site of a BVH hierarchy and its state in the frame being read.
struct YBVHJoint
{
    YBVHJoint* mParent = nullptr;
    // In file order; not owned.
    YArrayTemplate<YBVHJoint*> mChildren;
    // The whole name the file gives.
    YString mName;
    int mChannelCount = 0;
    // 0-2 X, Y, Z position, 3-5 X, Y, Z rotation, in file order.
    int mChannelType[6] = {};
    int mEndSite = 0;
    YRyxVector4 mOffset{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mTranslation{0.0, 0.0, 0.0, 1.0};
    // Euler XYZ, degrees.
    double mRotation[3] = {};
    double mPreviousRotation[3] = {};
    YRyxNode* mNode = nullptr;
    // Translation X, Y, Z and rotation X, Y, Z of the node's take.
    YFCurve* mCurve[6] = {};

    // The joint's slice of a frame: the translation starts at the offset, position channels
    // replace its components and rotation channels compose in CHANNELS order (the last listed
    // applies first).
    void SetFrame(const double* values);
    // Keys frame i: translation for 6-channel joints, rotation made continuous with the last frame.
    void AddFrame(int i, YTime time);
};

class YRyxFileBiovision : public YTextFile
{
public:
    // Nesting deeper than this is refused as a damaged file.
    static constexpr int kMaxDepth = 256;

    explicit YRyxFileBiovision(bool messagesEnabled);
    ~YRyxFileBiovision() override;

    // Reading: 1 on success, 0 on failure.
    int ReadOptions(YStreamOptionsMotion* options);
    int ReadMain(YStreamOptionsMotion* options);
    int ReadHierarchy();
    int ReadRoot();
    int ReadJoint(YBVHJoint* parent, int depth);
    int ReadEndSite(YBVHJoint* parent);
    int ReadOffset(YBVHJoint* joint);
    int ReadChannels(YBVHJoint* joint);
    int ReadMotionHeader(YStreamOptionsMotion* options);
    int ReadOneFrame(double* values, int count);
    // Keys the frames; the curves keep exactly the frames read.
    int ReadFrames(YStreamOptionsMotion* options);
    int CreateNodes(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName,
                    YStreamOptionsMotion* options);

    void PrintJointBegin(const char* name, bool isRoot, const YRyxVector4& offset, int depth, bool rotationOnly,
                         bool order);
    void PrintJointEnd(int depth);
    void PrintJointEndSite(const YRyxVector4& offset, int depth);
    void PrintMotionHeader(int frameCount, double frameTime);
    void PrintMotionFrameBegin() {}
    void PrintMotionFrameEnd();
    void PrintMotion(bool isRoot, const YRyxVector4& translation, const double* rotation, bool rotationOnly,
                     bool order);

    int GetJointCount() const { return m_joints.GetCount(); }
    YBVHJoint* GetJoint(int index) const { return m_joints.GetAt(index); }
    int GetTotalChannelCount() const { return m_totalChannels; }
    int GetFrameCount() const { return m_frameCount; }
    double GetFrameTime() const { return m_frameTime; }
    // The frames ReadFrames keyed.
    int GetFramesRead() const { return m_framesRead; }

    // Keyword tables; a read counts each keyword in them, so every thread has its own.
    static thread_local YToken mMain[];
    static thread_local YToken mHierarchy[];
    static thread_local YToken mJoint[];
    static thread_local YToken mChannels[];
    static thread_local YToken mMotion[];
    static const char* const mType;
    static const char* const mDel;
    static const char* const mCom;

private:
    void FreeJoints();
    YBVHJoint* NewJoint(YBVHJoint* parent);
    // Name, "{", OFFSET, CHANNELS, children, "}".
    int ReadJointBody(YBVHJoint* joint, int depth);
    void PrintOffset(const YRyxVector4& offset, int depth);

    YArrayTemplate<YBVHJoint*> m_joints;
    int m_totalChannels = 0;
    int m_frameCount = 0;
    double m_frameTime = 0.0;
    int m_framesRead = 0;
};

} // namespace ryxsdk_600

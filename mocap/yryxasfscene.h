// YRyxAsfScene and YRyxAsfNode: an Acclaim skeleton in memory (bones with their axis frames and
// degrees of freedom), its conversion to and from SDK skeleton nodes, and the sampling of DOF values
// into animation curves.
#pragma once

#include <string>
#include <vector>

#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "objectmodel/yobject.h"

namespace ryxsdk_600
{

class YFCurve;
class YFCurveNode;
class YRyxDescendantNames;
class YRyxNode;
class YRyxSdkManager;

// Euler order codes of YmIJKtoR used by the skeleton.
enum EAsfOrder : int
{
    eAsfOrderXYZ = 0,
    eAsfOrderXZY = 2,
    eAsfOrderYZX = 4,
    eAsfOrderYXZ = 6,
    eAsfOrderZXY = 8,
    eAsfOrderZYX = 10,
};

// DOF codes: 0 to 2 translate, 3 to 5 rotate about axis 5 - code.
enum EAsfDof : int
{
    eAsfTx = 0,
    eAsfTy = 1,
    eAsfTz = 2,
    eAsfRz = 3,
    eAsfRy = 4,
    eAsfRx = 5,
};

class YRyxAsfNode
{
public:
    static constexpr int kNameSize = 256;
    static constexpr int kMaxDofs = 6;
    // Bones below the root, dummies included; deeper trees are refused by whatever builds them, so
    // that every walk of a skeleton stays within the call stack.
    static constexpr int kMaxDepth = 512;

    YRyxAsfNode();
    // Destroys the curves still held, then the children.
    ~YRyxAsfNode();
    YRyxAsfNode(const YRyxAsfNode&) = delete;
    YRyxAsfNode& operator=(const YRyxAsfNode&) = delete;

    // Cut at 255 bytes.
    void SetName(const char* name);
    // Ignored past six.
    void AddDof(int code);

    // This node or the first descendant, depth first, of exactly that name; null when none.
    YRyxAsfNode* Find(const char* name);
    void AddChild(YRyxAsfNode* node);
    void RemoveChild(YRyxAsfNode* node);
    // Levels below this node (0 for a leaf).
    int GetHeight() const;

    // Bone frames after a file read.
    void SetupPosition();
    // Dissolves the bones without DOFs below this one.
    void RemoveDummy();
    // Drops the childless, unanimated bones of length 0 below this one.
    void RemoveEndSite();

    YRyxNode* ASFToRYX(YRyxSdkManager& manager, const char* takeName, bool limits);
    int MergeASFToRYX(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName, bool limits);
    // Hands the sampled curves and the defaults to the node's take of that name.
    int SetYFCurvePointers(YRyxNode* node, const char* takeName);
    // The current take's transform curve nodes of the node, unless that take is the default one.
    void GetYFCurvePointers(YRyxNode* node);
    void SetLimits(YRyxNode* node);
    // The frame the bone turns in: T = scaled translation, R = Euler XYZ degrees.
    void SetupNode(const YRyxVector4& translation, const double* rotation, const YRyxVector4& scale,
                   double unitLength);

    void CreateDataFromDOF();
    void StartSamplingData();
    // values[i] belongs to the i-th DOF. False when memory for a key could not be had.
    bool AddSampleFromDOF(const double* values, YTime time, double lengthFactor, double angleFactor);
    // Closes the edits of the subtree's curves and filters them; false when a rotation filter ran
    // out of memory.
    [[nodiscard]] bool StopSamplingData();

    // The Euler order code of the rotation DOFs: from the last one listed and the one before it.
    int GetDofRotationOrder() const;
    bool HasTranslationDof() const;
    int GetRotationDofCount() const;

    char mName[kNameSize] = {};
    // The name of the scene's node the bone was made of, where the file names it otherwise (whole:
    // mName keeps 255 bytes).
    std::string mSceneName;
    int mDofCount = 0;
    int mDofs[kMaxDofs] = {};
    int mRotationOrder = 0;
    double mAxisAngles[3] = {};
    YRyxVector4 mOffset{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mDirection{0.0, 0.0, 0.0, 1.0};
    double mLength = 0.0;
    YRyxAsfNode* mParent = nullptr;
    std::vector<YRyxAsfNode*> mChildren;
    double mAxisMatrix[16];
    double mAxisMatrixInverse[16];
    double mParentAxisMatrix[16];
    double mParentAxisMatrixInverse[16];
    YRyxVector4 mParentOffset{0.0, 0.0, 0.0, 1.0};
    YRyxVector4 mDefaultT{0.0, 0.0, 0.0, 1.0};
    double mDefaultR[3] = {};
    YFCurveNode* mTCurveNode = nullptr;
    YFCurveNode* mRCurveNode = nullptr;
    YFCurveNode* mSCurveNode = nullptr;
    YFCurve* mTCurves[3] = {};
    YFCurve* mRCurves[3] = {};

private:
    void DestroyCurves();
    YRyxNode* ConvertOne(YRyxSdkManager& manager, const char* takeName, bool limits);
    // The merge below the parent, with found its first child of this bone's name (or null).
    int MergeOnto(YRyxSdkManager& manager, YRyxNode* parent, YRyxNode* found, const char* takeName, bool limits);
};

class YRyxAsfScene : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YRyxAsfScene();
    ~YRyxAsfScene() override;

    const char* GetName() const { return mName; }
    // Cut at 255 bytes.
    void SetName(const char* name);

    YRyxNode* ASFToRYX(YRyxSdkManager& manager, const char* takeName, bool limits);
    int MergeASFToRYX(YRyxSdkManager& manager, YRyxNode* parent, const char* takeName, bool limits);
    // 0 (and no bones) when the SDK tree, dummies included, is deeper than the skeleton allows.
    int RYXToASF(YRyxNode* root, bool translation, const YRyxVector4& scale);
    // Gives every bone below the root the name an ASF and an AMC file hold (YRyxMotionNames: a word
    // of at most 255 bytes, none of the readers' delimiters in it, that no line can take for a
    // comment, a section, a keyword, a group word (which a line's first word begins, in any case) or a
    // frame number, and none "root"), keeping the scene's name where it changes; the message's lines
    // for those, kept in mRenamed too.
    YString NameBonesForFiles();
    // The form of a bone's name in those files.
    static std::string FileNameForm(const std::string& name);
    int MergeRYXToASF(YRyxNode* root);
    // Forgets every bone's curve nodes: they belong to SDK nodes that may go once a write is over.
    void ClearCurveNodes();

    // The scene's bone of exactly that name, or null.
    YRyxAsfNode* Find(const char* name) { return mRootNode ? mRootNode->Find(name) : nullptr; }

    char mName[YRyxAsfNode::kNameSize] = {};
    // What NameBonesForFiles said.
    YString mRenamed;
    double mUnitMass = 1.0;
    double mUnitLength = 1.0;
    double mUnitAngle = 1.0;
    YRyxAsfNode* mRootNode = nullptr;

private:
    YRyxAsfNode* CreateRoot(YRyxNode* node);
    bool RecursiveCreate(YRyxNode* node, YRyxAsfNode* asf, bool translation, const YRyxVector4& scale,
                         int depth);
    // Binds each bone below asf to the node of its name below node's (descendants: what FindChild,
    // recursive, finds below a node of the merged tree, by name).
    void MergeBones(YRyxNode* node, YRyxAsfNode* asf, YRyxAsfNode* matched, const YRyxDescendantNames& descendants);
};

} // namespace ryxsdk_600

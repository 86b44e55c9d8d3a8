// YRyxWriterMotionAnalysisHtr: writes the scene's single root hierarchy as an HTR file: base
// positions from the node limits, keys relative to them, millimetres and degrees.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/ymathutils.h"
#include "foundation/yryxvector4.h"
#include "foundation/ytime.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "mocap/yryxmotiontextio.h"
#include "io/ystream.h"

namespace ryxsdk_600
{

class YFCurve;
class YRyxLimitsUtilities;
class YStreamOptionsMotion;

class YRyxWriterMotionAnalysisHtr : public YRyxMotionTextWriter<YRyxFileMotionAnalysisHtr>
{
public:
    explicit YRyxWriterMotionAnalysisHtr(YRyxSdkManager& manager) : YRyxMotionTextWriter(manager) {}

    YStreamOptions* GetWriteOptions() override;
    // Writes the whole file and closes it; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

    // The end node the reader makes under a leaf segment: a leaf named after its parent with
    // "_End", without motion in its current take, whose rotation limit is manual and whose axis
    // length is 0. Any other leaf is a segment.
    static bool IsEndSite(YRyxNode* node);
    // Nodes of the subtree that are not end sites.
    static int GetSegmentCount(YRyxNode* node);
    // The bone length of a node after the automatic update: the automatic value when its rotation
    // limit is automatic, else the length of the translation to its end point.
    static double GetAxisLength(YRyxNode* node);
    static double AxisLengthAfterUpdate(YRyxNode* node, YRyxLimitsUtilities& limits);
    // A segment's name as the HTR reader gives it back: a word of at most 255 bytes, which a line
    // starting with "#" (a comment) or "[" (a section) cannot begin, and which the parent "GLOBAL"
    // of a root segment may not be; blanks, tabs and line ends are refused before.
    static std::string NameForm(const std::string& name);

private:
    // A node of the hierarchy written, its copy and the index of its parent's pair (-1 for the root).
    struct HtrPair
    {
        YRyxNode* node;
        YRyxNode* copy;
        int parent;
    };
    // The copy of the hierarchy; m_pairs lists both, a parent before its children, children in order.
    YRyxNode* CopyNodeTree(YRyxNode* root);
    // The copies of the nodes below root, under top, into m_pairs.
    void CopyBelow(YRyxNode* root, YRyxNode* top);
    // Each step below handles one node; W (the parent's matrix) is null for the root. False for an
    // end site (nothing done: its children are not visited either).
    bool ConvertBasePosition(YRyxNode* node, YRyxNode* copy, const YgeAMatrix* w, YgeAMatrix& k);
    // False when memory for the keys of the copy cannot be had (the bracket is open all the same).
    bool ConvertAnimationBegin(YRyxNode* node, YRyxNode* copy, int frames);
    bool ConvertAnimation(YRyxNode* node, YRyxNode* copy, YTime time, int index, double factor,
                          const YgeAMatrix* w, YgeAMatrix& q);
    void ConvertAnimationEnd(YRyxNode* node, YRyxNode* copy, int frames);
    // The converted copy goes, and with it what the write kept of the scene.
    void EndConversion(YRyxNode* copy);
    // An end site of the running Write.
    bool IsSkipped(const YRyxNode* node) const;
    // The copy's six curves; nulls when it has none.
    const std::array<YFCurve*, 6>& Curves(const YRyxNode* copy) const;
    void WriteNodeHierarchy(YRyxNode* node, YRyxNode* parent);
    void WriteNodeBasePosition(YRyxNode* node, YRyxNode* copy);
    void WriteNodeAnimation(YRyxNode* node, YRyxNode* copy, int frames, int& counter, int segmentCount);

    // Ends the bulk edits of the copies' curves, found through the curves kept, not the trees,
    // which a call-out may have changed.
    void EndKeys(int frames);

    // The nodes of the running Write, and whether a call-out destroyed one of them.
    const YRyxWrittenNodes* m_written = nullptr;
    bool m_stopped = false;
    YStreamOptionsMotion* m_options = nullptr;
    YRyxNode* m_root = nullptr;
    YStreamProgressCallback m_progress = nullptr;
    double m_lengthFactor = 0.1;
    // The frame of the take's start at the written rate.
    int m_firstFrame = 0;
    // The bone length (millimetres) of each copy.
    std::unordered_map<const YRyxNode*, double> m_lengths;
    // The manual rotation axes of the written nodes, taken before the pivot reset.
    std::unordered_map<const YRyxNode*, YRyxVector4> m_axes;
    // The translation and Euler rotation curves of each copy's take.
    std::unordered_map<const YRyxNode*, std::array<YFCurve*, 6>> m_curves;
    std::unordered_set<const YRyxNode*> m_endSites;
    std::vector<HtrPair> m_pairs;
    // The copy of the hierarchy is in the manager, until EndConversion.
    bool m_copyAlive = false;
    // Each segment's name in the file (YRyxMotionNames), by node.
    std::unordered_map<const YRyxNode*, std::string> m_names;
    const char* WrittenName(const YRyxNode* node) const;
};

} // namespace ryxsdk_600

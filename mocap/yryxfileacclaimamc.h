// YRyxFileAcclaimAmc: an Acclaim motion file, read frame by frame onto a skeleton and printed from
// the curves bound to one.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ytime.h"
#include "mocap/yryxacclaimtextfile.h"

namespace ryxsdk_600
{

class YRyxAsfNode;
class YRyxAsfScene;
class YRyxXMatrix;
class YStreamOptionsMotion;

class YRyxFileAcclaimAmc : public YRyxAcclaimTextFile
{
public:
    explicit YRyxFileAcclaimAmc(bool messages = false);
    ~YRyxFileAcclaimAmc() override;

    // The words of the reader's keyword table (":" alone stands for any other word of a colon).
    static std::vector<const char*> Keywords();
    // Rate, start and frame count from the file; false when a frame number cannot be read or the
    // format is refused.
    bool ReadOptions(YStreamOptionsMotion& options);
    // Samples every frame onto the skeleton; frame times must rise. The options' start becomes the
    // first frame's time.
    bool Read(YRyxAsfScene* skeleton, YStreamOptionsMotion& options);
    // The time of the last frame the read sampled.
    YTime GetLastFrameTime() const { return mLastFrameTime; }
    // One frame's bone lines; moving counts the bones listed that have degrees of freedom.
    bool ReadFrame(YRyxAsfScene* skeleton, YTime time, int& moving);
    // Skips the bone lines of a frame; the number of lines skipped.
    int SkipFrame();

    void WriteHeader(YRyxAsfScene* skeleton, bool writeRate, double rate, bool writeRange, int first, int last);
    void WriteFrame(YRyxAsfScene* skeleton, YTime time, int index, const YRyxXMatrix* matrix);
    // One bone's line; handed becomes the matrix its children get.
    void WriteBone(YRyxAsfScene* skeleton, YRyxAsfNode* bone, YTime time, const YRyxXMatrix* matrix,
                   YRyxXMatrix& handed);

private:
    // -1 for a line that is no keyword; else the keyword's index, the cursor after it.
    int HandleKeyword();
    // For ":FORMAT": false without a word or for the refused one.
    bool FormatAccepted();
    std::string Number(double value) const;

    YToken mKeywords[11];
    std::unordered_map<std::string, YRyxAsfNode*> mBones;
    YTime mLastFrameTime;
};

} // namespace ryxsdk_600

// YRyxFilePuppeteer: the VPM file, one block per segment (a header, column and unit lines, then
// one row of translation in inches, rotation in degrees and scaling in percent per frame).
#pragma once

#include "foundation/yryxvector4.h"
#include "foundation/ystringa.h"
#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

// One entry of the writer's frame buffer.
struct YVPMFrame
{
    YRyxVector4 mTranslation;
    YRyxVector4 mRotation;
};

class YRyxFilePuppeteer : public YTextFile
{
public:
    YRyxFilePuppeteer();
    ~YRyxFilePuppeteer() override;

    // "Segment:", "Frames:" and "Frame Time:" on three lines, from the first content line when
    // first is set; true for a name, a count of 0 or more (above 0 in the first block, whose count
    // is the file's) and a frame time above 0. noLine tells
    // that no line was left for the block.
    bool ReadHeader(YString& name, int& frameCount, double& frameTime, bool first, bool& noLine);
    // The column and unit lines, nine words each, not compared.
    bool ReadAnimationHeader();
    // One row; the translation in centimetres, the scaling always (1, 1, 1, 1).
    bool ReadAnimationFrame(YRyxVector4& translation, YRyxVector4& rotation, YRyxVector4& scaling);

    // Control characters of the name (tabs and line breaks included) are written as '_'.
    void PrintHeader(const char* name, int frameCount, double frameTime);
    void PrintAnimationHeader();
    void PrintAnimationFrame(const YRyxVector4& translation, const YRyxVector4& rotation,
                             const YRyxVector4& scaling);

    // The line of the last header's "Segment:" keyword.
    int GetHeaderLine() const { return m_headerLine; }

    // Keyword tables; a read counts each keyword in them, so every thread has its own.
    static thread_local YToken mMain[];
    static const char* const mType;
    static const char* const mDel;
    static const char* const mCom;

private:
    bool SkipWords(int count);

    int m_headerLine = 0;
};

} // namespace ryxsdk_600

// YRyxFileWavefrontMov: the MOV channel file, a table of numbers with one row per frame (the time
// in seconds, then three columns per enabled group of each node).
#pragma once

#include "mocap/ytextfile.h"

namespace ryxsdk_600
{

class YRyxFileWavefrontMov : public YTextFile
{
public:
    YRyxFileWavefrontMov();
    ~YRyxFileWavefrontMov() override;

    // The number of content lines; false when there is none.
    bool GetRowCount(int& count);
    // The numbers of the first line; false when it holds anything else.
    bool GetColumnCount(int& count);
    // The first count numbers of the first or next line (more are passed over); false when no line
    // is left or the line holds fewer numbers before its end or a word.
    bool ReadRow(double* values, int count, bool first);
};

} // namespace ryxsdk_600

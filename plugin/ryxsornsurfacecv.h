// A NURBS surface's CVs between the file and the host: the file's control point index on its U x V
// grid and the host's CV (row, column), whose rows run along the file's V and columns along its U.
#pragma once

#include <vector>

struct RyxSornSurfaceCV
{
    int row = 0;
    int column = 0;
};

// The file's index of the host CV; uCount > 0.
inline int RyxSornSurfaceCVIndex(int row, int column, int uCount)
{
    return column + uCount * row;
}

// The host CV of the file's index; uCount > 0.
inline RyxSornSurfaceCV RyxSornSurfaceCVOf(int index, int uCount)
{
    return {index / uCount, index % uCount};
}

// The host CVs a file index stands for: its own and, where the import gave a wrapped direction its
// first order - 1 CVs again as points of their own (uWrapped, vWrapped), those copies too, so they
// stay with the CVs they repeat.
inline void RyxSornHostSurfaceCVs(int index, int uCount, int vCount, int uOrder, int vOrder, bool uWrapped,
                                  bool vWrapped, std::vector<RyxSornSurfaceCV>& out)
{
    const RyxSornSurfaceCV cv = RyxSornSurfaceCVOf(index, uCount);
    const bool uCopy = uWrapped && cv.column < uOrder - 1;
    const bool vCopy = vWrapped && cv.row < vOrder - 1;
    out.push_back(cv);
    if (uCopy) out.push_back({cv.row, cv.column + uCount});
    if (vCopy) out.push_back({cv.row + vCount, cv.column});
    if (uCopy && vCopy) out.push_back({cv.row + vCount, cv.column + uCount});
}

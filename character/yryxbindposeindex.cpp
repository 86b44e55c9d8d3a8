// The manager's index over the first entries of its scenes' bind poses.
#include "character/yryxbindposeindex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ryxsdk_600
{

// Answers whether a node's bind matrix agrees with those already recorded for its name, without
// walking them one by one. Insert and Erase count exact bit patterns per name, and once two
// different patterns are held, Agrees compares against the lowest and highest value of each
// element. That spread is worked out late: a removal at an edge only marks it invalid, and the
// next Agrees that needs it calls Rebuild.
YRyxBindPoseIndex::Bits YRyxBindPoseIndex::BitsOf(const YRyxMatrix& matrix)
{
    Bits bits;
    std::memcpy(bits.data(), matrix.mData, sizeof bits);
    return bits;
}

YRyxMatrix YRyxBindPoseIndex::MatrixOf(const Bits& bits)
{
    YRyxMatrix matrix;
    std::memcpy(matrix.mData, bits.data(), sizeof bits);
    return matrix;
}

bool YRyxBindPoseIndex::HasNaN(const YRyxMatrix& matrix)
{
    return std::any_of(matrix.mData, matrix.mData + 16, [](double value) { return std::isnan(value); });
}

// Can work on a const Matrices because the spread is reached through a pointer, which lets the
// const Agrees refresh it. Matrices with a NaN are left out, as they would upset min and max.
void YRyxBindPoseIndex::Rebuild(const Matrices& matrices)
{
    Spread& spread = *matrices.spread;
    bool first = true;
    for (const auto& [bits, count] : matrices.counts)
    {
        const YRyxMatrix matrix = MatrixOf(bits);
        if (HasNaN(matrix)) continue;
        for (int e = 0; e < 16; ++e)
        {
            spread.low.mData[e] = first ? matrix.mData[e] : std::min(spread.low.mData[e], matrix.mData[e]);
            spread.high.mData[e] = first ? matrix.mData[e] : std::max(spread.high.mData[e], matrix.mData[e]);
        }
        first = false;
    }
    spread.valid = true;
}

void YRyxBindPoseIndex::Insert(const std::string& name, const YRyxMatrix& matrix)
{
    Matrices& matrices = m_names[name];
    // A repeated matrix only raises its count: the spread and withNaN follow distinct matrices.
    if (++matrices.counts[BitsOf(matrix)] > 1) return;
    const bool nan = HasNaN(matrix);
    if (nan) ++matrices.withNaN;
    if (matrices.counts.size() < 2) return;
    if (!matrices.spread)
    {
        // Starts invalid, so the matrices held so far are folded in by the next Rebuild.
        matrices.spread = std::make_unique<Spread>();
        return;
    }
    Spread& spread = *matrices.spread;
    if (!spread.valid || nan) return;
    for (int e = 0; e < 16; ++e)
    {
        spread.low.mData[e] = std::min(spread.low.mData[e], matrix.mData[e]);
        spread.high.mData[e] = std::max(spread.high.mData[e], matrix.mData[e]);
    }
}

void YRyxBindPoseIndex::Erase(const std::string& name, const YRyxMatrix& matrix)
{
    const auto named = m_names.find(name);
    if (named == m_names.end()) return;
    Matrices& matrices = named->second;
    const auto held = matrices.counts.find(BitsOf(matrix));
    if (held == matrices.counts.end() || --held->second > 0) return;
    matrices.counts.erase(held);
    if (matrices.counts.empty())
    {
        m_names.erase(named);
        return;
    }
    if (HasNaN(matrix))
    {
        --matrices.withNaN;
        return;
    }
    if (matrices.counts.size() < 2)
    {
        matrices.spread.reset();
        return;
    }
    // Only a matrix on an edge of the spread that others do not share may move it.
    Spread& spread = *matrices.spread;
    for (int e = 0; spread.valid && e < 16; ++e)
    {
        const double low = spread.low.mData[e], high = spread.high.mData[e], value = matrix.mData[e];
        // With element values 1, 2 and 3, removing the 2 leaves the spread valid, while removing
        // the 3 does not.
        if (low < high && (value == low || value == high)) spread.valid = false;
    }
}

bool YRyxBindPoseIndex::Agrees(const std::string& name, const YRyxMatrix& matrix) const
{
    const auto named = m_names.find(name);
    // An unknown name has nothing to disagree with.
    if (named == m_names.end()) return true;
    const Matrices& matrices = named->second;
    if (matrices.withNaN > 0) return false;
    // A single matrix is compared directly, with no need of a spread.
    if (matrices.counts.size() == 1) return MatrixOf(matrices.counts.begin()->first) == matrix;
    if (!matrices.spread->valid) Rebuild(matrices);
    return matrices.spread->low == matrix && matrices.spread->high == matrix;
}

std::size_t YRyxBindPoseIndex::GetMatrixCount(const std::string& name) const
{
    const auto named = m_names.find(name);
    return named == m_names.end() ? 0 : named->second.counts.size();
}

} // namespace ryxsdk_600

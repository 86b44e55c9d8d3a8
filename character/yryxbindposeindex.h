// YRyxBindPoseIndex: per SDK manager, the matrix of each node name's first entry in every bind pose
// that a scene of the manager lists, so that a bind-pose entry is checked against all of them by
// its name alone rather than pose by pose.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "foundation/yryxmatrix.h"

namespace ryxsdk_600
{

class YRyxBindPoseIndex
{
public:
    // One pose's first entry of the name more or less (Erase of a pair not inserted: nothing).
    void Insert(const std::string& name, const YRyxMatrix& matrix);
    void Erase(const std::string& name, const YRyxMatrix& matrix);
    // True when every matrix held for the name equals the given one (YRyxMatrix equality).
    bool Agrees(const std::string& name, const YRyxMatrix& matrix) const;
    // Names held; pairs of one name and one exact matrix held (for tests).
    std::size_t GetNameCount() const { return m_names.size(); }
    std::size_t GetMatrixCount(const std::string& name) const;

private:
    // The exact bits of a matrix: -0 and 0, or two NaNs, are told apart, as each gives its own answer.
    using Bits = std::array<std::uint64_t, 16>;
    // Per element, the lowest and highest value over the matrices without a NaN: a matrix equals
    // all of them exactly when it equals these two, since a difference grows with the distance.
    struct Spread
    {
        YRyxMatrix low, high;
        bool valid = false;
    };
    struct Matrices
    {
        std::map<Bits, int> counts; // pose count of each exact matrix
        int withNaN = 0;             // matrices in counts with a NaN: such a one equals nothing
        std::unique_ptr<Spread> spread; // kept from two matrices on, rebuilt after a removal at an edge
    };

    static Bits BitsOf(const YRyxMatrix& matrix);
    static YRyxMatrix MatrixOf(const Bits& bits);
    static bool HasNaN(const YRyxMatrix& matrix);
    static void Rebuild(const Matrices& matrices);

    std::unordered_map<std::string, Matrices> m_names;
};

} // namespace ryxsdk_600

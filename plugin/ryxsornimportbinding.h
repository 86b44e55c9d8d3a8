// The free helpers of the import's deformation pass: element sets and ranges of control points,
// the select-command texts built from them, the pair sort of a link's indices and weights, weight
// normalisation and the transfer of one link's weights into a skin cluster.
#pragma once

#include "foundation/yarrayul.h"
#include "sornapi/hfndeformer.h"

#include <string>
#include <vector>

namespace ryxsdk_600
{
class YRyxGeometry;
class YRyxLink;
class YRyxNurb;
} // namespace ryxsdk_600

class RyxSornNode;

// A run of consecutive control-point indices, both ends included.
struct ElementRange
{
    int mFirst = 0;
    int mLast = 0;
};

// Adds the link's indices in 0 .. count - 1 to the sorted set of distinct indices (count < 0: no
// upper bound).
void FillClusterElements(std::vector<int>& set, const ryxsdk_600::YRyxLink* link, int count = -1);
// The maximal runs of the sorted set.
void GroupElementsByRange(const std::vector<int>& set, std::vector<ElementRange>& ranges);
// Appends " prefix[first]" or " prefix[first:last]" per range.
void BuildSelectCommandArgFromElementRange(std::string& text, const std::vector<ElementRange>& ranges,
                                           const std::string& prefix);
// Appends " prefix[row][column]" per index of the surface's U x V grid.
void BuildSelectCommandArgFromElementCV(std::string& text, const std::vector<int>& set, const std::string& prefix,
                                        const ryxsdk_600::YRyxNurb& surface);

// Rewrites the weights of the geometry's normalize and total1 links so that each control point's
// weights sum to 1 (a single weight between 0 and 1 becomes 1); a point whose weights sum to 0 is
// left as it is.
void NormalizeSmoothSkinWeights(ryxsdk_600::YRyxGeometry* geometry);
// Sorts indices[first .. last] ascending, each weight moving with its index; the stack depth stays
// logarithmic.
void DoubleQuickSort(int* indices, double* weights, int first, int last);
// Hoare's partition around indices[first]; gives the split position.
int DoublePartition(int* indices, double* weights, int first, int last);

// The link's weights set on its influence of the skin cluster, on the points of the node's geometry.
void SetSornSmoothBindingSornParameter(RyxSornNode* node, ryxsdk_600::YRyxLink* link, int influence,
                                       HFnSkinCluster& skin, bool normalize);

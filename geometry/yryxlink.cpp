// Links: nodes, user data, transform sets, control points, and the copies from links and clusters.
#include "geometry/yryxlink.h"

#include "geometry/yryxdeformer.h"
#include "geometry/yryxgeometry.h"
#include "scene/yryxnode.h"

#include <new>

namespace ryxsdk_600
{

YRyxLink::~YRyxLink()
{
    // Every holder must drop its pointer before the link goes. The loop relies on ForgetLink
    // taking the holder off m_holders; it would not end otherwise.
    while (!m_holders.empty())
        m_holders.back()->ForgetLink(this);
}

// Leaves m_holders alone: new contents do not change who holds the link.
void YRyxLink::Reset()
{
    m_link.Set(nullptr);
    m_linkName.Empty();
    m_linkMode = eAdditive;
    m_associateModel.Set(nullptr);
    m_associateModelName.Empty();
    m_userDataId.Empty();
    m_userData.Empty();
    // The sets are reached through pointers so that the assignment lands in the members and not in
    // copies of them.
    for (TransformSet* set : {&m_transform, &m_transformLink, &m_transformAssociateModel, &m_transformParent})
        *set = {YRyxVector4(0, 0, 0, 1), YRyxVector4(0, 0, 0, 1), YRyxVector4(1, 1, 1, 1)};
    m_parent = false;
    m_indices.Clear();
    m_weights.Clear();
}

YRyxLink& YRyxLink::operator=(const YRyxLink& source)
{
    if (&source == this) return *this;
    // SetLink ignores null, so without the reset a source that has no link node would leave the
    // old one in place.
    Reset();
    SetLink(source.GetLink());
    SetAssociateModel(source.GetAssociateModel());
    m_userDataId = source.m_userDataId;
    m_userData = source.m_userData;
    m_linkMode = source.m_linkMode;
    m_transform = source.m_transform;
    m_transformLink = source.m_transformLink;
    m_transformAssociateModel = source.m_transformAssociateModel;
    m_transformParent = source.m_transformParent;
    m_parent = source.m_parent;
    m_indices = source.m_indices;
    m_weights = source.m_weights;
    return *this;
}

YRyxLink& YRyxLink::operator=(const YRyxDeformer& deformer)
{
    Reset();
    // A deformer of another type leaves the link in its reset state, not with its earlier
    // contents.
    if (deformer.GetDeformerType() != YRyxDeformer::eCluster) return *this;
    m_linkMode = ELinkMode(deformer.mLinkMode);
    m_userDataId = deformer.mUserDataId;
    m_userData = deformer.mUserData;
    m_indices = deformer.mIndices;
    m_weights = deformer.mWeights;
    // The deformer holds whole matrices while the link keeps rotation, translation and scale, so
    // these go through the setters. No link node or associate model is set here; both stay null
    // after the reset.
    SetTransformMatrix(deformer.mTransform);
    SetTransformLinkMatrix(deformer.mTransformLink);
    SetTransformAssociateModelMatrix(deformer.mTransformAssociateModel);
    SetTransformParentMatrix(deformer.mTransformParent);
    m_parent = deformer.mParent;
    return *this;
}

void YRyxLink::SetLink(YRyxNode* node)
{
    // Null does not clear the link; Reset does that.
    if (!node) return;
    m_link.Set(node);
    m_linkName = node->GetName();
}

YRyxNode* YRyxLink::GetLink() const
{
    return m_link.Get();
}

void YRyxLink::SetAssociateModel(YRyxNode* node)
{
    // Unlike SetLink, null is taken here and clears both the node and its name.
    m_associateModel.Set(node);
    m_associateModelName = node ? node->GetName() : "";
}

YRyxNode* YRyxLink::GetAssociateModel() const
{
    return m_associateModel.Get();
}

YString YRyxLink::GetAssociateModelName()
{
    // While the node is there its current name is stored again, so a renaming is followed.
    // Afterwards the last stored name is returned.
    if (YRyxNode* model = GetAssociateModel()) m_associateModelName = model->GetName();
    return m_associateModelName;
}

void YRyxLink::SetUserData(const YString& id, const YString& data)
{
    m_userDataId = id;
    m_userData = data;
}

YString YRyxLink::GetUserData(const YString& id) const
{
    // Ids match without regard to case. An empty result can mean another id or empty data.
    return m_userDataId.CompareNoCase(static_cast<const char*>(id)) == 0 ? m_userData : YString();
}

void YRyxLink::AddControlPointIndex(int index, double weight)
{
    // The weight is dropped with the index. An index given twice is stored twice.
    if (index < 0) return;
    // Both lists or neither: a list that cannot grow is a failed allocation.
    YAppend(m_indices, index);
    if (m_weights.Add(weight) >= 0) return;
    // Entry k of the weights belongs to entry k of the indices, so an index without its weight
    // must go before the throw.
    m_indices.RemoveLast();
    throw std::bad_alloc();
}

// Just the three parts are kept, so a matrix that is more than translation, rotation and scale
// does not come back the same from GetSet.
void YRyxLink::SetSet(TransformSet& set, const YRyxXMatrix& matrix)
{
    set.r = matrix.GetR();
    set.t = matrix.GetT();
    set.s = matrix.GetS();
}

YRyxXMatrix& YRyxLink::GetSet(const TransformSet& set, YRyxXMatrix& matrix)
{
    matrix.SetTRS(set.t, set.r, set.s);
    return matrix;
}

} // namespace ryxsdk_600

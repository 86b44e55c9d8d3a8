// YRyxLink: one influence of a skin on a geometry: the node that deforms it, an associate model,
// the link mode, the control points it moves with their weights, four transform sets and a user
// data pair. The version 6 files store links as cluster deformers.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yryxvector4.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "scene/yryxobjectref.h"

namespace ryxsdk_600
{

class YRyxDeformer;
class YRyxGeometry;
class YRyxNode;

class YRyxLink
{
public:
    enum ELinkMode : int32_t
    {
        eNormalize = 0,
        eAdditive = 1,
        eTotal1 = 2,
    };

    YRyxLink() { Reset(); }
    YRyxLink(const YRyxLink&) = delete;
    // The geometries listing the link let go of it.
    virtual ~YRyxLink();
    // Everything but the names, which are taken from the nodes again.
    YRyxLink& operator=(const YRyxLink& source);
    // A cluster's data; a skin leaves the link reset.
    YRyxLink& operator=(const YRyxDeformer& deformer);

    // No nodes, additive, zero translations and rotations, unit scalings, no parent transform, no
    // control points.
    void Reset();

    // A null node is ignored; otherwise the node and its name are kept. A node destroyed since
    // reads as none (the name stays).
    void SetLink(YRyxNode* node);
    YRyxNode* GetLink() const;
    YString GetLinkName() const { return m_linkName; }
    // The name alone, for a reader that finds the node by name later.
    void SetLinkName(const char* name) { m_linkName = name != nullptr ? name : ""; }
    // Null allowed; a node destroyed since reads as none.
    void SetAssociateModel(YRyxNode* node);
    YRyxNode* GetAssociateModel() const;
    // The associate model's current name; the last one known once it is gone.
    YString GetAssociateModelName();
    void SetAssociateModelName(const char* name) { m_associateModelName = name != nullptr ? name : ""; }

    void SetLinkMode(ELinkMode mode) { m_linkMode = mode; }
    ELinkMode GetLinkMode() const { return m_linkMode; }
    void SetUserData(const YString& id, const YString& data);
    YString GetUserDataID() const { return m_userDataId; }
    YString GetUserData() const { return m_userData; }
    // The data when the id matches the stored one ignoring case, else empty.
    YString GetUserData(const YString& id) const;

    // The four transform sets (Euler XYZ rotations in degrees); the parent setters also mark the
    // parent transform as given.
    void SetTransformMatrix(const YRyxXMatrix& matrix) { SetSet(m_transform, matrix); }
    void SetTransformLinkMatrix(const YRyxXMatrix& matrix) { SetSet(m_transformLink, matrix); }
    void SetTransformAssociateModelMatrix(const YRyxXMatrix& matrix) { SetSet(m_transformAssociateModel, matrix); }
    void SetTransformParentMatrix(const YRyxXMatrix& matrix)
    {
        SetSet(m_transformParent, matrix);
        m_parent = true;
    }
    YRyxXMatrix& GetTransformMatrix(YRyxXMatrix& matrix) const { return GetSet(m_transform, matrix); }
    YRyxXMatrix& GetTransformLinkMatrix(YRyxXMatrix& matrix) const { return GetSet(m_transformLink, matrix); }
    YRyxXMatrix& GetTransformAssociateModelMatrix(YRyxXMatrix& matrix) const
    {
        return GetSet(m_transformAssociateModel, matrix);
    }
    YRyxXMatrix& GetTransformParentMatrix(YRyxXMatrix& matrix) const { return GetSet(m_transformParent, matrix); }
    bool GetParentFlag() const { return m_parent; }
    // Each set's vectors; a getter copies into the caller's vector and returns it.
    void SetTransformT(const YRyxVector4& v) { m_transform.t = v; }
    YRyxVector4& GetTransformT(YRyxVector4& v) const { return v = m_transform.t; }
    void SetTransformR(const YRyxVector4& v) { m_transform.r = v; }
    YRyxVector4& GetTransformR(YRyxVector4& v) const { return v = m_transform.r; }
    void SetTransformS(const YRyxVector4& v) { m_transform.s = v; }
    YRyxVector4& GetTransformS(YRyxVector4& v) const { return v = m_transform.s; }
    void SetTransformLinkT(const YRyxVector4& v) { m_transformLink.t = v; }
    YRyxVector4& GetTransformLinkT(YRyxVector4& v) const { return v = m_transformLink.t; }
    void SetTransformLinkR(const YRyxVector4& v) { m_transformLink.r = v; }
    YRyxVector4& GetTransformLinkR(YRyxVector4& v) const { return v = m_transformLink.r; }
    void SetTransformLinkS(const YRyxVector4& v) { m_transformLink.s = v; }
    YRyxVector4& GetTransformLinkS(YRyxVector4& v) const { return v = m_transformLink.s; }
    void SetTransformAssociateModelT(const YRyxVector4& v) { m_transformAssociateModel.t = v; }
    YRyxVector4& GetTransformAssociateModelT(YRyxVector4& v) const { return v = m_transformAssociateModel.t; }
    void SetTransformAssociateModelR(const YRyxVector4& v) { m_transformAssociateModel.r = v; }
    YRyxVector4& GetTransformAssociateModelR(YRyxVector4& v) const { return v = m_transformAssociateModel.r; }
    void SetTransformAssociateModelS(const YRyxVector4& v) { m_transformAssociateModel.s = v; }
    YRyxVector4& GetTransformAssociateModelS(YRyxVector4& v) const { return v = m_transformAssociateModel.s; }
    void SetTransformParentT(const YRyxVector4& v)
    {
        m_transformParent.t = v;
        m_parent = true;
    }
    YRyxVector4& GetTransformParentT(YRyxVector4& v) const { return v = m_transformParent.t; }
    void SetTransformParentR(const YRyxVector4& v)
    {
        m_transformParent.r = v;
        m_parent = true;
    }
    YRyxVector4& GetTransformParentR(YRyxVector4& v) const { return v = m_transformParent.r; }
    void SetTransformParentS(const YRyxVector4& v)
    {
        m_transformParent.s = v;
        m_parent = true;
    }
    YRyxVector4& GetTransformParentS(YRyxVector4& v) const { return v = m_transformParent.s; }

    // A negative index is ignored.
    void AddControlPointIndex(int index, double weight);
    int GetControlPointIndicesCount() const { return m_indices.GetCount(); }
    // The arrays' storage: it moves when they grow.
    int* GetControlPointIndices() const { return m_indices.GetCount() ? &m_indices[0] : nullptr; }
    double* GetControlPointWeights() const { return m_weights.GetCount() ? &m_weights[0] : nullptr; }

private:
    friend class YRyxDeformer;
    friend class YRyxGeometry;

    struct TransformSet
    {
        YRyxVector4 t, r, s;
    };
    static void SetSet(TransformSet& set, const YRyxXMatrix& matrix);
    static YRyxXMatrix& GetSet(const TransformSet& set, YRyxXMatrix& matrix);

    YRyxObjectRef<YRyxNode> m_link;
    YString m_linkName;
    ELinkMode m_linkMode = eAdditive;
    YRyxObjectRef<YRyxNode> m_associateModel;
    YString m_associateModelName;
    YString m_userDataId;
    YString m_userData;
    TransformSet m_transform;
    TransformSet m_transformLink;
    TransformSet m_transformAssociateModel;
    bool m_parent = false;
    TransformSet m_transformParent;
    YArrayTemplate<int> m_indices{256};
    YArrayTemplate<double> m_weights{256};
    // The geometries whose link lists hold it, once per entry.
    std::vector<YRyxGeometry*> m_holders;
};

} // namespace ryxsdk_600

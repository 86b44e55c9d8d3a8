// RyxSornNode: the SDK node of the plug-in, with its link to the host: the host path and shape it
// stands for, pivot and global transform values computed once per export or import, its host
// namespace, its shape index and the flags the export and import set on it.
#pragma once

#include "foundation/ycharptrseta.h"
#include "foundation/ymathutils.h"
#include "foundation/ystringa.h"
#include "scene/yryxnode.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hobject.h"
#include "sornapi/hstring.h"

class RyxSornSdkManager;

class RyxSornNode : public ryxsdk_600::YRyxNode
{
public:
    // The manager makes nodes (RyxSornSdkManager::AllocateYRyxNode), with the name already prefixed.
    RyxSornNode(RyxSornSdkManager& manager, const char* name);
    // Frees the strings of the user-property attribute names.
    ~RyxSornNode() override;

    // A null path marks the node as having none (the path stored before stays, unused).
    void SetDagPath(const HDagPath* path);
    // Null while the node has no host path.
    HDagPath* GetDagPath();
    void SetShapeObject(const HObject* object);
    HObject* GetShapeObject();

    void SetRelativePivot(const double* pivot);
    double* GetRelativePivot() { return m_relativePivot; }
    void SetPivotState(EPivotSet set, EPivotState state) { YRyxNode::SetPivotState(set, state); }
    void GetPivotState(EPivotSet set, EPivotState& state) const { YRyxNode::GetPivotState(set, state); }

    // The fourth component stays 1.
    void SetGlobalTranslation(const YgeTVector& t);
    const YgeTVector& GetGlobalTranslation() const { return m_globalTranslation; }
    void SetGlobalRotation(const YgeRVector& r);
    const YgeRVector& GetGlobalRotation() const { return m_globalRotation; }
    void SetGlobalScaling(const YgeSVector& s);
    const YgeSVector& GetGlobalScaling() const { return m_globalScaling; }

    // Among the host transform's children, the shape that holds the node's geometry; -1 none.
    void SetShapeIndex(int index) { m_shapeIndex = index; }
    int GetShapeIndex() const { return m_shapeIndex; }

    // The host cluster the import made when the node drives a cluster (import only).
    HString mClusterName;
    // Bound by the merge matcher to a host node that already existed.
    bool mMerged = false;
    // The host namespace of the node's name, without the ':'.
    ryxsdk_600::YString mNameSpace;
    // Set with the namespace where a run of nodes with it begins: the import makes it there.
    bool mCreateNameSpace = false;
    // The name the file gives the node, namespace and all, before the import made it one the host
    // holds (import only).
    ryxsdk_600::YString mFileName;
    // Label of a user property -> owned YString* with the host attribute made for it.
    ryxsdk_600::YCharPtrSet mUserPropertyAttributeNames;
    // The host mesh has another vertex count before and after its history: deformers and shapes
    // are not exported.
    bool mVertexCountMismatch = false;
    // The import gave the NURBS surface an open host form for uneven knots in SDK U (V).
    bool mSdkUNonUniform = false;
    bool mSdkVNonUniform = false;

private:
    bool m_pathSet = false;
    HDagPath m_path;
    bool m_shapeSet = false;
    HObject m_shape;
    double m_relativePivot[3] = {0.0, 0.0, 0.0};
    YgeTVector m_globalTranslation;
    YgeRVector m_globalRotation;
    YgeSVector m_globalScaling{1.0, 1.0, 1.0, 0.0};
    int m_shapeIndex = -1;
};

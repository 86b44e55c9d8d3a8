// Meshes, NURBS surfaces, materials, textures and vertex colours of the export. Until they are
// built, each step does nothing and makes no node.
#include "plugin/ryxsornexport.h"

RyxSornNode* RyxSornExport::BuildMeshGeometry(const HDagPath&, const HFnDagNode&)
{
    return nullptr;
}

RyxSornNode* RyxSornExport::ExportGeometryNurb(const HDagPath&, const HFnDagNode&)
{
    return nullptr;
}

void RyxSornExport::SetNodeGeometryMaterial(RyxSornNode*) {}

void RyxSornExport::SplitMeshOnNormalPerPolyVertex(RyxSornNode*) {}

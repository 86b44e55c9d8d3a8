// Steps of the export that later parts of the plug-in fill in: meshes, NURBS surfaces and materials;
// light and camera values, global transforms, binding and blend shapes; the character-solver hooks
// and the image converters. Until then each does nothing and makes no node.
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

bool RyxSornExport::ExportLights(RyxSornNode*)
{
    return false;
}

bool RyxSornExport::ExportCamera(RyxSornNode*)
{
    return false;
}

void RyxSornExport::ExtractGlobalTransforms(RyxSornNode*) {}

void RyxSornExport::ExportRigidBinding(RyxSornNode*) {}

void RyxSornExport::ExportSmoothBinding() {}

void RyxSornExport::ExportShape(RyxSornNode*) {}

void RyxSornExport::SplitMeshOnNormalPerPolyVertex(RyxSornNode*) {}

void RYXCharacterPreSave(ryxsdk_600::YRyxScene*) {}

void RYXCharacterPostSave(ryxsdk_600::YRyxScene*) {}

void RyxSornRegisterImageConverters(RyxSornSdkManager&) {}

// Lights and cameras, global transforms and bind poses, rigid and smooth binding and blend shapes
// of the export. Until they are built, each step does nothing.
#include "plugin/ryxsornexport.h"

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

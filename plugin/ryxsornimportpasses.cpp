// The import's passes that build the host scene from the SDK scene: host nodes and user attributes,
// materials, animation, and skinning with clusters. Each is called by RyxSornImport::Import in its
// turn; until a pass is built it leaves the host as it is.
#include "plugin/ryxsornimport.h"

void RyxSornImport::ImportGeometry() {}

void RyxSornImport::BuildMaterialInformation(RyxSornNode*) {}

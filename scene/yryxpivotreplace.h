// Pivot replacement, for applications without pre- and post-rotation: export turns a node's
// pre-rotation into an inserted parent "<name>__Pre_" (which also takes the node's translation and
// its animation) and its post-rotation into an inserted child "<name>__Post_"; import folds such
// nodes back. Both walk the whole hierarchy below the node; rotations are read from and written to
// the source pivot set, whatever set is passed.
#pragma once

#include "scene/yryxnode.h"

namespace ryxsdk_600
{

class YRyxSdkManager;

// False for null; otherwise true when a pivot node was inserted for the node itself.
bool ReplacePivotExport(YRyxNode* node, YRyxNode::EPivotSet set, YRyxSdkManager& manager);
// The pivot nodes folded back are detached from the hierarchy, not destroyed (the manager frees
// them with everything else).
void ReplacePivotImport(YRyxNode* node, YRyxNode::EPivotSet set, YRyxSdkManager& manager);

} // namespace ryxsdk_600

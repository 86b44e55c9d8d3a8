// The host's deformer commands, each one entry of the command table in hbuiltins.cpp. A deformer is
// put into a shape's chain as a host does: the shape's incoming geometry (or, the first time, a copy
// of the shape named "<shape>Orig", marked intermediate) feeds the deformer's next input, whose output
// feeds the shape; each deformer gets a set "<deformer>Set" fed by its message, holding what it deforms.
//   newSkinCluster [OPTIONS]        skins the selected geometry or components to the selected joints
//                                   (a selected transform that holds no mesh or surface counts as one):
//                                   a skin cluster with the joints as influences (bind pre-matrices the
//                                   inverses of their world matrices), each point weighted to its
//                                   nearest joints by distance; the options text holds
//                                   "-toSelectedBones", "-mi N" (at most N joints per point, 5 without
//                                   it) and "-dr RATE" (each weight (nearest distance / distance) ^ RATE,
//                                   4 without it; a point on joints goes to them alone), the weights
//                                   normalised; gives its name
//   newBindSkin [OPTIONS]           binds the selected geometry rigidly to the selected joints: one joint
//                                   cluster per joint, holding the points nearest to it with weight 1,
//                                   driven by a cluster handle made under the joint;
//                                   gives their names
//   skinPercent [-tv JOINT VALUE]... [-prw LIMIT] [-normalize B] SKIN [ITEM...]  on the points of the
//                                   items (else of the selected items the skin deforms, else all of
//                                   its points): weights below LIMIT become 0, each JOINT's weight is
//                                   set, then the rows are normalised (sum 1) with -normalize true, or
//                                   without the flag when the skin's normalizeWeights is 1 and a -tv
//                                   was given
//   percent -v VALUE DEFORMER ITEM...  sets a cluster's weight of the points (putting the cluster into
//                                   the chain of a geometry it does not deform yet)
//   cluster [-n NAME] [-rel] [-bf] [-bs ENVELOPE] [-wn NODE NODE]  a cluster on the selected geometry
//                                   (none is fine): its handle is a cluster handle shape under the
//                                   -wn node, else under a new transform "<name>Handle"; gives the
//                                   cluster's and the handle shape's names
#pragma once

#include "sornapi/hinterpreter.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <string>

#include <cstdint>

class HHost;
class HScene;

namespace HDeformCommands
{
// Puts a deformer into the chain of a mesh or surface shape; gives the logical index of the input it
// takes.
bool insertDeformer(HScene& scene, std::uint64_t deformer, std::uint64_t shape, unsigned& index, std::string& error);

HStatus newSkinCluster(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus newBindSkin(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus skinPercent(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus percent(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus cluster(HHost& host, const HCall& call, HValue& result, std::string& error);
} // namespace HDeformCommands

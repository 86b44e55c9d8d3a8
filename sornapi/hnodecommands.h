// The host's node commands, each one entry of the command table in hbuiltins.cpp. Names are made
// valid and unique as hscene.h says; a command that makes nodes gives back their names.
//   createNode TYPE [-n NAME] [-p PARENT]  makes a node of a kind by its name (hkinds.h; a shape made
//                                   at the top gets a transform of its own); gives its name
//   shadingNode -at|-au|-as TYPE [-n NAME]  the same for a texture ("file", "layeredTexture"), a
//                                   placement ("place2dTexture") or a shader ("lambert", "phong")
//   namespace -add NAME             adds a namespace, named from the root (a nested one "a:b" needs a)
//   namespace -set NAME             makes a namespace current, named from the current one; ":" is
//                                   the root
//   namespaceInfo -lon              every namespace by its full name, in the order made
//   namespaceInfo -currentNamespace the current namespace's full name, ":" for the root
//   select [-cl] [-tgl|-r|-add|-d] ITEM...  clears the selection, toggles, replaces (the default),
//                                   adds or takes out items: names, paths or components (hscene.h)
//   parent CHILD PARENT             moves a hierarchy node under a transform (its other parents
//                                   left), keeping the sets and the selection it was in; gives
//                                   its new partial path name
//   connectAttr [-f] SOURCE DEST    connects two plugs; -f first breaks DEST's incoming connection
//   sets [-renderable B] [-noSurfaceShader B] [-empty] [-name NAME] [ITEM...]  makes a set (a
//                                   shading group when renderable) holding the items; gives its name
//   sets -e [-forceElement] SET ITEM  adds the item; -forceElement first takes what it names out of
//                                   every other shading group
//   camera [FLAG VALUE]...          makes a camera transform and shape with the values of the flags
//                                   it knows (focal length, squeeze, apertures, film fit, clipping
//                                   planes, orthographic), selects the transform; gives the two names
//   objectMoveCommand               nothing (the stand-in has no view to move to)
//   cameraMakeNode COUNT NAME       on the selected camera: 1 changes nothing; 2 puts it into a look-at
//                                   group "<camera>_group" with an aim locator "<camera>_aim"; 3 adds an
//                                   up locator "<camera>_up"; selects camera, (up,) aim
//   upAxis -q -axis | upAxis -axis y|z  the scene's up axis
//   setDrivenKeyframe -q -cd PLUG   the plugs driving the driven keys of a plug, or "No drivers."
//   transformLimits [-tx MIN MAX]... [-etx ON ON]... NODE  sets and turns on or off the limits of a
//                                   transform (translation -t*, rotation -r* in the UI angle unit, scale
//                                   -s*; x, y or z), each pair minimum first
//   about -b                        1 in batch mode, else 0 (hhost.h preferences)
//   optionVar -q NAME | -iv NAME VALUE  an integer option variable (an unset one reads 0)
//   isAttributeEditorVisible, setAttributeEditorVisible B, setChannelBoxVisible B  the visibility of
//                                   the host's editors, as ints; openAEWindow shows the attribute editor,
//                                   refreshAE does nothing
#pragma once

#include "sornapi/hinterpreter.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <string>

class HHost;

namespace HNodeCommands
{
HStatus createNode(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus shadingNode(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus namespaceCommand(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus namespaceInfo(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus select(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus parent(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus connectAttr(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus sets(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus camera(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus objectMoveCommand(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus cameraMakeNode(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus upAxis(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus setDrivenKeyframe(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus transformLimits(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus about(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus optionVar(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus editorVisibility(HHost& host, const HCall& call, HValue& result, std::string& error);
} // namespace HNodeCommands

// The host's scene commands, each one entry of the command table in hbuiltins.cpp:
//   getAttr PLUG                    the plug's value (HSceneFile::value): an int, a double, a string,
//                                   16 doubles for a matrix, the children's doubles for a compound
//   setAttr PLUG VALUE... [-type T] sets the plug (HSceneFile::setValues); T is "matrix", "string",
//                                   "double3" or "float3"; the flag may stand anywhere after the plug
//   delete NAME...                  deletes the nodes (hscene.h); every name must resolve first
//   jointDisplayScale [-a] VALUE    sets the joint display scale (finite, not negative);
//   jointDisplayScale -q -a         gives it as a double
//   sornListScene                   the scene listing (hscenefile.h) as one string, without its last
//                                   line end
//   file -o|-i|-ea|-es [-type NAME] [-options TEXT] [-f] PATH
//                                   opens (after emptying the scene), imports, exports everything or
//                                   exports the selection through a registered translator: the one
//                                   named by -type, else the first whose identifyFile says the file is
//                                   its own (then the first that says it might be), asked with the
//                                   name only, as the stand-in opens no file; the options are -options,
//                                   else the translator's registered defaults; -f is accepted and
//                                   changes nothing. The translator's status is the command's.
//   file [-f] -new                  a new scene (only its default shader list), without a question
#pragma once

#include "sornapi/hinterpreter.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <string>

class HHost;

namespace HSceneCommands
{
HStatus getAttr(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus setAttr(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus deleteNodes(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus jointDisplayScale(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus listScene(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus file(HHost& host, const HCall& call, HValue& result, std::string& error);
} // namespace HSceneCommands

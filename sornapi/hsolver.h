// The character solver: its commands over the scene's characters (hscene.h), each one entry of the
// command table in hbuiltins.cpp. The solver is off until switched on (HHost::setSolver, sorn --solver);
// while it is off its commands do not exist, so "exists" answers 0 for them and running one fails.
//
//   QELGetCharacterCount                          the number of characters (an int)
//   QELGetCharacterName -ci C                     character C's name
//   QELCreateCharacter NAME                       a new character of that name, last; its index
//   QELGetCharacterNodeLink -ci C -lti G -li I    the full path (or name, outside the hierarchy) of the
//                                                 node linked to body part (G, I); "" when none is
//   QELSetCharacterNodeLink -ci C -lti G -li I -nn NAME
//                                                 links the part to the node NAME names (hscene.h), with
//                                                 zero offsets and unit scaling
//   QELSetCharacterNodeLinkTRS -ci C -lti G -li I [-t X Y Z] [-r X Y Z] [-s X Y Z]
//                                                 sets a linked part's offsets (rotation in radians)
//   QELCharacterize -ci C [-keepTstance]          marks the character characterized
//
// The stand-in's choices: characters are numbered from 0 in the order made and may share a name; a body
// part is a group 0 to 12 and an index 0 to 255; a link to a node that was deleted counts as none.
#pragma once

#include "sornapi/hinterpreter.h"
#include "sornapi/hstatus.h"
#include "sornapi/hvalue.h"

#include <string>

class HHost;

namespace HSolverCommands
{
constexpr int kGroups = 13;
constexpr int kIndices = 256;

HStatus count(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus name(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus create(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus nodeLink(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus setNodeLink(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus setNodeLinkTRS(HHost& host, const HCall& call, HValue& result, std::string& error);
HStatus characterize(HHost& host, const HCall& call, HValue& result, std::string& error);
} // namespace HSolverCommands

// The character-solver bridge: the host's characters carried into the SDK scene after an export
// built it, and the scene's characters recreated in the host after an import read it, through the
// solver's commands when the solver is loaded.
#pragma once

#include <string>
#include <vector>

namespace ryxsdk_600
{
class YRyxScene;
class YRyxCharacter;

// True when the host command "exists <name>" answers 1.
bool ProcedureExist(const char* name);
// Do nothing; true.
bool RYXCharacterPreSave(YRyxScene* scene);
bool RYXCharacterPreLoad(YRyxScene* scene);
// False (nothing changed) without the solver; else every host character becomes an SDK character
// of the scene, in host order, linked to the exported nodes of the same names. What the save left
// out of the host's characters goes to notSaved, a line each: each link to a node the export did not
// write, and the offsets of every character that links a node (the solver answers no link's
// offsets, so the file holds none). Each link is asked of the host once.
bool RYXCharacterPostSave(YRyxScene* scene, std::vector<std::string>* notSaved = nullptr);
// False (nothing changed) without the solver; else every character of the scene is created in the
// host, linked to the host nodes of its linked nodes and characterized. The host character made for
// a scene character goes after those the host holds already: its index is their count.
bool RYXCharacterPostLoad(YRyxScene* scene);
// Fills the character's links from host character hostIndex: the count of links made, -1 without the
// link query. Each answer that links no exported node gives a line to unlinked when it is given.
int ExtractCharacterFromSorn(int hostIndex, YRyxScene* scene, YRyxCharacter* character,
                             std::vector<std::string>* unlinked = nullptr);
// Links and characterizes host character hostIndex; false unless the three commands exist.
bool ExtractCharacterFromRyx(YRyxCharacter* character, int hostIndex);
// No solver property is carried either way.
void QELProperty2RYXParam(int hostIndex, YRyxCharacter* character);
void RYXParam2QELProperty(YRyxCharacter* character, int hostIndex);
} // namespace ryxsdk_600

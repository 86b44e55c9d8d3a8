// The character-solver bridge: the host's characters carried into the SDK scene after an export
// built it, and the scene's characters recreated in the host after an import read it, through the
// solver's commands when the solver is loaded.
#pragma once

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
// of the scene, in host order, linked to the exported nodes of the same names.
bool RYXCharacterPostSave(YRyxScene* scene);
// False (nothing changed) without the solver; else every character of the scene is created in the
// host, linked to the host nodes of its linked nodes and characterized. The host character made for
// scene character i is taken to have index i.
bool RYXCharacterPostLoad(YRyxScene* scene);
// Fills the character's links from host character hostIndex; false without the link query.
bool ExtractCharacterFromSorn(int hostIndex, YRyxScene* scene, YRyxCharacter* character);
// Links and characterizes host character hostIndex; false unless the three commands exist.
bool ExtractCharacterFromRyx(YRyxCharacter* character, int hostIndex);
// No solver property is carried either way.
void QELProperty2RYXParam(int hostIndex, YRyxCharacter* character);
void RYXParam2QELProperty(YRyxCharacter* character, int hostIndex);
} // namespace ryxsdk_600

// The character-solver bridge: the host's characters carried into the SDK scene after an export
// built it, and the scene's characters recreated in the host after an import read it, through the
// solver's commands when the solver is loaded.
#pragma once

namespace ryxsdk_600
{
class YRyxScene;

// True when the host command "exists <name>" answers 1.
bool ProcedureExist(const char* name);
bool RYXCharacterPreSave(YRyxScene* scene);
bool RYXCharacterPostSave(YRyxScene* scene);
bool RYXCharacterPreLoad(YRyxScene* scene);
bool RYXCharacterPostLoad(YRyxScene* scene);
} // namespace ryxsdk_600

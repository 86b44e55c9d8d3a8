// The scene model's characters: characters with their body-part links, solver filter sets,
// control sets and control set plugs, poses and character poses.
#pragma once

#include "character/yfiltersetbase.h"
#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxfilterset.h"
#include "character/yryxpose.h"

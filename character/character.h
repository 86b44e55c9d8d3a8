// The scene model's characters: characters with their body-part links, control sets and control
// set plugs, poses and character poses.
#pragma once

#include "character/yryxcharacter.h"
#include "character/yryxcharacterpose.h"
#include "character/yryxcontrolset.h"
#include "character/yryxpose.h"

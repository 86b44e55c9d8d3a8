// The scene model's scene graph: the SDK manager, take nodes and the take node container.
#pragma once

#include "scene/yryxsdkmanager.h"
#include "scene/yryxsdkobjectlist.h"
#include "scene/yryxtakenode.h"
#include "scene/yryxtakenodecontainer.h"

// Textures, materials and clips join the content registry of a scene when their property set is
// connected as a source of a scene node's property set.
#pragma once

#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"

namespace ryxsdk_600
{

// The scene node owning the property set that the plug is; null for any other plug.
inline YRyxNode* YRyxNodeOfPropertySet(YPlug* plug)
{
    if (!plug || !plug->Is(YRyxPropertyHandler::ClassId)) return nullptr;
    YRyxObject* owner = static_cast<YRyxPropertyHandler*>(plug)->GetYRyxObject();
    return owner && owner->GetNameSpace() == YRyxObject::eNode ? static_cast<YRyxNode*>(owner) : nullptr;
}

// Adds the object to the node's registry unless one of its full name is listed there already.
template <class T>
inline void YRyxRegisterInScene(YRyxNode* node, T* object, T* (YRyxEntity::*get)(const YString&),
                                bool (YRyxEntity::*add)(T*))
{
    YRyxEntity* entity = node && object ? node->GetEntity() : nullptr;
    if (entity && !(entity->*get)(YString(object->GetName()))) (entity->*add)(object);
}

} // namespace ryxsdk_600

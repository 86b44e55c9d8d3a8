// YRyxObjectRef: a pointer to an SDK object that reads null once the object is destroyed, by
// whatever road. It watches the object's property handler, which forgets its owner when the owner
// goes and is itself guarded by a handle, so a freed object is never read and an object made later
// at the same address is never taken for it.
#pragma once

#include "objectmodel/yhandle.h"
#include "objectmodel/yryxpropertyhandler.h"

namespace ryxsdk_600
{

template <class T> class YRyxObjectRef
{
public:
    YRyxObjectRef() = default;
    explicit YRyxObjectRef(T* object) { Set(object); }

    // An object without a property handler cannot be watched: it is kept as given.
    void Set(T* object)
    {
        m_object = object;
        YRyxPropertyHandler* handler = object ? object->GetPropertyHandler() : nullptr;
        m_handler = HdlYPlug(handler);
        m_watched = handler != nullptr;
    }

    T* Get() const
    {
        if (!m_object || !m_watched) return m_object;
        auto* handler = static_cast<YRyxPropertyHandler*>(m_handler.GetPlug());
        return handler && handler->GetYRyxObject() == m_object ? m_object : nullptr;
    }

private:
    T* m_object = nullptr;
    HdlYPlug m_handler;
    bool m_watched = false;
};

} // namespace ryxsdk_600

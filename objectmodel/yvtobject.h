// YVTObject: an object that carries an interface-object holder and offers it as IVTObjectHolder.
#pragma once

#include "objectmodel/vtobject.h"
#include "objectmodel/yobject.h"

namespace ryxsdk_600
{

class YVTObject : public YObject, public IVTObjectHolder
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YVTObject() = default;
    // The holder goes first, and with it the owned attached objects, then the object part.
    ~YVTObject() override = default;

    // Interface 51 gives the holder interface of this object; any other id is the object's answer.
    void* IQuery(uint32_t interfaceId, int param) override;
    // Destroyed as every object is: postponed while a disconnection is under way on it.
    void Destroy(int param) override;
    YVTObjectHolder* GetVTHolder() override { return &m_holder; }

private:
    YVTObjectHolder m_holder;
};

} // namespace ryxsdk_600

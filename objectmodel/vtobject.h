// The interface-object holder: a fixed table of seven attached interface objects, each marked as
// owned or not, and IVTObjectHolder, the interface (id 51) of objects that carry one.
#pragma once

#include <cstdint>

#include "objectmodel/yevent.h"

namespace ryxsdk_600
{

inline constexpr uint32_t IID_IVTObjectHolder = 51;

class YVTObjectHolder
{
public:
    static constexpr int kSlotCount = 7;

    YVTObjectHolder() = default;
    // Destroys the owned objects (each slot cleared before its object's Destroy), then the tables.
    ~YVTObjectHolder();
    YVTObjectHolder(const YVTObjectHolder&) = delete;
    YVTObjectHolder& operator=(const YVTObjectHolder&) = delete;

    // Stores the object and whether the holder owns it in a slot 0 to 6; other slots are ignored.
    void SetVTObject(IYObject* object, int slot, bool owned);
    // The object in the slot; null while nothing was stored or for a slot outside 0 to 6.
    IYObject* GetVTObject(int slot) const;

private:
    IYObject** m_objects = nullptr;
    int* m_owned = nullptr;
};

class IVTObjectHolder : public IYObject
{
public:
    virtual YVTObjectHolder* GetVTHolder() = 0;
};

} // namespace ryxsdk_600

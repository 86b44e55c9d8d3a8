// The interface-object holder.
#include "objectmodel/vtobject.h"

#include <cstdlib>

namespace ryxsdk_600
{

// Keeps seven numbered slots of attached interface objects, with the ownership flags in a parallel
// table. The first store into a valid slot allocates both tables together, zeroed, so reads before
// it answer null and destruction then has nothing to release. At destruction the slots are walked
// in ascending order, and objects that are not owned are left alone.
YVTObjectHolder::~YVTObjectHolder()
{
    if (m_objects && m_owned)
    {
        for (int slot = 0; slot < kSlotCount; slot++)
        {
            IYObject* object = m_objects[slot];
            if (m_owned[slot] && object)
            {
                // Cleared first, so the object's Destroy never finds itself still attached.
                m_objects[slot] = nullptr;
                m_owned[slot] = 0;
                object->Destroy(0);
            }
        }
    }
    std::free(m_objects);
    std::free(m_owned);
}

void YVTObjectHolder::SetVTObject(IYObject* object, int slot, bool owned)
{
    if (slot < 0 || slot >= kSlotCount) return;
    if (!m_objects || !m_owned)
    {
        auto* objects = static_cast<IYObject**>(std::calloc(kSlotCount, sizeof(IYObject*)));
        auto* ownedFlags = static_cast<int*>(std::calloc(kSlotCount, sizeof(int)));
        // If either allocation fails both are dropped, so the tables exist as a pair or not at
        // all, and the object is not stored.
        if (!objects || !ownedFlags)
        {
            std::free(objects);
            std::free(ownedFlags);
            return;
        }
        m_objects = objects;
        m_owned = ownedFlags;
    }
    m_objects[slot] = object;
    m_owned[slot] = owned ? 1 : 0;
}

IYObject* YVTObjectHolder::GetVTObject(int slot) const
{
    if (!m_objects || slot < 0 || slot >= kSlotCount) return nullptr;
    return m_objects[slot];
}

} // namespace ryxsdk_600

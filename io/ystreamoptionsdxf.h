// YStreamOptionsDxf: the option set of the DXF reader and writer, with the object derivation that
// mirrors its "Layer~Block~Entity" choice.
#pragma once

#include "io/ystreamoptionsbase.h"

namespace ryxsdk_600
{

class YStreamOptionsDxf : public YStreamOptionsBase
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    enum EObjectDerivation : int32_t
    {
        eByLayer = 0,
        eByEntity = 1,
        eByBlock = 2
    };

    YStreamOptionsDxf();
    ~YStreamOptionsDxf() override;
    // The option table and the stored derivation.
    YStreamOptionsDxf& operator=(const YStreamOptionsDxf& other);

    // Writes options 1 to 6 and sets the stored derivation to by layer.
    void Reset() override;

    // Read from option 6 (items Layer, Block, Entity) and stored; for any other choice value the
    // stored derivation.
    EObjectDerivation GetObjectDerivation();
    // Stores the derivation and selects the matching item of option 6.
    void SetObjectDerivation(EObjectDerivation derivation);

private:
    EObjectDerivation m_objectDerivation;
};

YStreamOptionsDxf* YStreamOptionsDxfCreate();

} // namespace ryxsdk_600

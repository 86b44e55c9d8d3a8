// The OBJ option set.
#include "io/ystreamoptionsobj.h"

namespace ryxsdk_600
{

// Sets up the OBJ option set, which is the base table with three rows and no state of its own, so
// copying is left to the base.
YPLUG_CLASS_INFO_DEFINE(YStreamOptionsObj, YStreamOptionsBase)

namespace
{

using Base = YStreamOptionsBase;
const Base::OptionRow kObjOptions[] = {
    {Base::eOption1, "Create Reference Node", 1, Base::eImport, Base::eBool, Base::eOptionNone},
    {Base::eOption2, "Force Triangulation", 0, Base::eExport, Base::eBool, Base::eOptionNone},
    {Base::eOption3, "Evaluate Link/Shape deformations", 1, Base::eExport, Base::eBool, Base::eOptionNone},
};

} // namespace

YStreamOptionsObj* YStreamOptionsObjCreate()
{
    return new YStreamOptionsObj;
}

YStreamOptionsObj::YStreamOptionsObj()
{
    YStreamOptionsObj::Reset();
}

YStreamOptionsObj::~YStreamOptionsObj() = default;

YStreamOptionsObj& YStreamOptionsObj::operator=(const YStreamOptionsObj& other)
{
    YStreamOptionsBase::operator=(other);
    return *this;
}

void YStreamOptionsObj::Reset()
{
    YStreamOptions::Reset();
    // The count comes from the array's size, so a row added to the table is picked up here. A
    // value that a caller gave to an option outside the table survives the reset.
    ApplyRows(kObjOptions, int(sizeof(kObjOptions) / sizeof(kObjOptions[0])));
}

} // namespace ryxsdk_600

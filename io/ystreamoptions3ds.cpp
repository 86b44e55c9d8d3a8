// The 3DS option set.
#include "io/ystreamoptions3ds.h"

namespace ryxsdk_600
{

// Builds the 3DS option set by laying a constant table of rows over the records of the base class.
// The constructor goes through Reset, so a new set and a reset one agree on the records the table
// lists. The three content counts live outside the base's records, so this class clears and copies
// them itself.
YPLUG_CLASS_INFO_DEFINE(YStreamOptions3ds, YStreamOptionsBase)

namespace
{

using Base = YStreamOptionsBase;
// Texture Mapping is the one row with a group, option 7, which places it under Materials.
const Base::OptionRow k3dsOptions[] = {
    {Base::eOption1, "Create Reference Node", 0, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption7, "Materials", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption8, "Texture Mapping", 1, Base::eBoth, Base::eBool, Base::eOption7},
    {Base::eOption9, "Anim", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption10, "Geometries", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption11, "Lights", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption12, "Camera", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption13, "Ambient Light", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption14, "Rescale", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption15, "Reduce Keys", 0, Base::eImport, Base::eBool, Base::eOptionNone},
    {Base::eOption16, "Smooth Group", 1, Base::eBoth, Base::eBool, Base::eOptionNone},
    {Base::eOption17, "UV per polygon", 1, Base::eExport, Base::eBool, Base::eOptionNone},
};

} // namespace

YStreamOptions3ds* YStreamOptions3dsCreate()
{
    return new YStreamOptions3ds;
}

YStreamOptions3ds::YStreamOptions3ds() : m_contentCounts{}
{
    YStreamOptions3ds::Reset();
}

YStreamOptions3ds::~YStreamOptions3ds() = default;

YStreamOptions3ds& YStreamOptions3ds::operator=(const YStreamOptions3ds& other)
{
    // On self-assignment the base returns at once and the counts are written onto themselves, so
    // nothing changes.
    YStreamOptionsBase::operator=(other);
    for (int i = 0; i < eContentCountCount; ++i) m_contentCounts[i] = other.m_contentCounts[i];
    return *this;
}

void YStreamOptions3ds::Reset()
{
    YStreamOptions::Reset();
    ApplyRows(k3dsOptions, int(sizeof(k3dsOptions) / sizeof(k3dsOptions[0])));
    for (int32_t& count : m_contentCounts) count = 0;
}

bool YStreamOptions3ds::HandleTakes()
{
    // True opens the base's SetTakeName and GetTakeName, which otherwise ignore the name and
    // return null.
    return true;
}

void YStreamOptions3ds::SetContentCount(uint32_t index, int value)
{
    // A negative index is caught by the same test: -1 arrives as 4294967295, which is not below 3.
    if (index < uint32_t(eContentCountCount)) m_contentCounts[index] = value;
}

int YStreamOptions3ds::GetContentCount(uint32_t index) const
{
    return index < uint32_t(eContentCountCount) ? m_contentCounts[index] : 0;
}

} // namespace ryxsdk_600

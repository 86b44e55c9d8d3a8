// The option table of the 3DS, DXF and OBJ option sets.
#include "io/ystreamoptionsbase.h"

namespace ryxsdk_600
{

// Keeps the option records as parallel arrays that share one index, so an option's value,
// validity, mode, type, name and group sit at the same position. A format's class fills its
// records by handing rows to ApplyRows, which uses the same setters as a caller. Each indexed
// setter and getter passes the Reachable test first, while construction and assignment walk the
// whole arrays. The take name is gated by the virtual HandleTakes, so the format's class decides
// whether it is kept.
YPLUG_CLASS_INFO_DEFINE(YStreamOptionsBase, YStreamOptions)

YStreamOptionsBase::YStreamOptionsBase()
    : m_exportContentType(EExportContentType(4)), m_overwriteExistingFiles(0), m_addPrefix(0),
      m_takeStartEnd(ETakeStartEnd(1))
{
    // The records start out not valid, so an option that no row of a format names stays out of use
    // until a caller marks it valid.
    for (int i = 0; i < eOptionCount; ++i)
    {
        m_values[i] = 0;
        m_valid[i] = 0;
        m_modes[i] = eBoth;
        m_types[i] = i == 0 ? eLabel : eBool;
        m_groups[i] = eOptionNone;
    }
}

YStreamOptionsBase::~YStreamOptionsBase() = default;

YStreamOptionsBase& YStreamOptionsBase::operator=(const YStreamOptionsBase& other)
{
    if (this == &other) return *this;
    YStreamOptions::operator=(other);
    for (int i = 0; i < eOptionCount; ++i)
    {
        m_values[i] = other.m_values[i];
        m_valid[i] = other.m_valid[i];
        m_modes[i] = other.m_modes[i];
        m_types[i] = other.m_types[i];
        m_names[i] = other.m_names[i];
        m_groups[i] = other.m_groups[i];
    }
    return *this;
}

bool YStreamOptionsBase::HandleTakes()
{
    // A format without an override neither stores nor returns a take name.
    return false;
}

void YStreamOptionsBase::ApplyRows(const OptionRow* rows, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const OptionRow& row = rows[i];
        // Each row carries its own index, so rows may come in any order. If two rows named the
        // same option, the later one would win.
        SetOption(row.index, row.value);
        SetValid(row.index, true);
        SetMode(row.index, row.mode);
        SetType(row.index, row.type);
        SetName(row.index, row.name);
        SetGroupId(row.index, row.group);
    }
}

void YStreamOptionsBase::SetOption(uint32_t index, int value)
{
    if (Reachable(index)) m_values[index] = value;
}

int YStreamOptionsBase::GetOption(uint32_t index) const
{
    return Reachable(index) ? m_values[index] : 0;
}

void YStreamOptionsBase::SetValid(uint32_t index, bool valid)
{
    if (Reachable(index)) m_valid[index] = valid ? 1 : 0;
}

bool YStreamOptionsBase::IsValid(uint32_t index) const
{
    return Reachable(index) && m_valid[index] != 0;
}

void YStreamOptionsBase::SetMode(uint32_t index, EOptionMode mode)
{
    if (Reachable(index)) m_modes[index] = mode;
}

YStreamOptionsBase::EOptionMode YStreamOptionsBase::GetMode(uint32_t index) const
{
    return Reachable(index) ? m_modes[index] : eBoth;
}

void YStreamOptionsBase::SetType(uint32_t index, EOptionType type)
{
    if (Reachable(index)) m_types[index] = type;
}

YStreamOptionsBase::EOptionType YStreamOptionsBase::GetType(uint32_t index) const
{
    return Reachable(index) ? m_types[index] : eLabel;
}

void YStreamOptionsBase::SetName(uint32_t index, const YString& name)
{
    if (Reachable(index)) m_names[index] = name;
}

YString YStreamOptionsBase::GetName(uint32_t index) const
{
    return Reachable(index) ? m_names[index] : YString();
}

void YStreamOptionsBase::SetGroupId(uint32_t index, EOption group)
{
    if (Reachable(index)) m_groups[index] = group;
}

YStreamOptionsBase::EOption YStreamOptionsBase::GetGroupId(uint32_t index) const
{
    return Reachable(index) ? m_groups[index] : eOptionNone;
}

void YStreamOptionsBase::SetTakeName(const char* name)
{
    if (HandleTakes()) m_takeName = name;
}

const char* YStreamOptionsBase::GetTakeName()
{
    // The pointer comes from the member string, not from a copy made for the caller, so do not
    // hold it across a later SetTakeName or beyond the life of the set.
    return HandleTakes() ? m_takeName.ToChars() : nullptr;
}

} // namespace ryxsdk_600

// YRyx: field reading from the current record list.
#include "ryxfile/yryx.h"

#include <cstring>
#include <string>

namespace ryxsdk_600
{

// Entering a list drops its field selection, so value reads give their fallbacks until a
// FieldReadBegin selects a field in it.
void YRyx::EnterList(YRyxFieldList* list)
{
    m_currentList = list;
    if (list != nullptr) list->SetCurrentField(static_cast<YRyxField*>(nullptr));
}

// Reads the value under the selected instance's cursor and moves the cursor on by one; with no
// instance selected, none is returned and get is not called. The cursor stops at the value count:
// with 3 values the reads pass 0, 1, 2, and each later one passes 3, so get must cope with an
// index equal to the count.
template <class T, class Get> T YRyx::NextValue(T none, Get get)
{
    YRyxFieldInstance* instance = SelectedInstance();
    if (instance == nullptr) return none;
    const int cursor = instance->GetValueCursor();
    if (cursor < instance->GetValueCount()) instance->SetValueCursor(cursor + 1);
    return get(instance, cursor);
}

std::string YRyx::FieldReadPlace()
{
    if (m_currentList == nullptr) return "";
    const int start = m_currentList->GetStartOffset();
    return m_binary ? "offset " + std::to_string(start) : "line " + std::to_string(m_currentList->LineAt(start));
}

// Besides rewinding the fields this deletes the child list and clears the selection, so a
// FieldReadBegin must come before the next value read.
void YRyx::FieldReadResetPosition()
{
    if (m_currentList == nullptr) return;
    m_currentList->ResetPosition();
    EnterList(m_currentList);
}

int YRyx::FieldGetCount() const
{
    return m_currentList != nullptr ? m_currentList->GetFieldCount() : 0;
}

const char* YRyx::FieldGetName(int index) const
{
    return m_currentList != nullptr ? m_currentList->GetFieldName(index) : "";
}

int YRyx::FieldGetInstanceCount(const char* name) const
{
    const YRyxField* field = m_currentList != nullptr ? m_currentList->FindField(name) : nullptr;
    return field != nullptr ? field->GetInstanceCount() : 0;
}

// The index is a place in the case-insensitive sorted order, as FieldGetName and the indexed
// FieldReadBegin take it. Adding a field that sorts earlier shifts it.
int YRyx::FieldGetIndex(const char* name) const
{
    int index = -1;
    if (m_currentList != nullptr) m_currentList->FindField(name, &index);
    return index;
}

// Selects the instance at the field's read cursor. Paired with FieldReadEnd, repeated calls with
// one name walk through its instances; without the End, the same instance is read again from its
// first value.
bool YRyx::FieldReadBegin(const char* name)
{
    if (m_currentList == nullptr) return false;
    YRyxField* field = m_currentList->FindField(name);
    // Set even when the name is absent: the null selection keeps later reads from taking values of
    // the field selected before.
    m_currentList->SetCurrentField(field);
    YRyxFieldInstance* instance = field != nullptr ? field->GetReadCurrent() : nullptr;
    if (instance == nullptr) return false;
    instance->SetValueCursor(0);
    return true;
}

bool YRyx::FieldReadBegin(const char* name, int instance)
{
    if (m_currentList == nullptr) return false;
    YRyxField* field = m_currentList->FindField(name);
    m_currentList->SetCurrentField(field);
    // Checked before the read cursor moves, so a bad instance number leaves the field's cursor
    // where it was, though the field is now the selected one.
    if (field == nullptr || field->GetInstance(instance) == nullptr) return false;
    field->SetReadCurrent(instance);
    field->GetInstance(instance)->SetValueCursor(0);
    return true;
}

bool YRyx::FieldReadBegin(int fieldIndex, int instance)
{
    if (m_currentList == nullptr) return false;
    YRyxField* field = m_currentList->GetField(fieldIndex);
    m_currentList->SetCurrentField(field);
    if (field == nullptr || field->GetInstance(instance) == nullptr) return false;
    field->SetReadCurrent(instance);
    field->GetInstance(instance)->SetValueCursor(0);
    return true;
}

// Steps the selected field to its next instance. The read cursor may reach the instance count but
// not pass it: with 2 instances it goes 0, 1, 2 and stays there.
void YRyx::FieldReadEnd()
{
    YRyxField* field = m_currentList != nullptr ? m_currentList->GetCurrentField() : nullptr;
    if (field != nullptr && field->GetReadCursor() < field->GetInstanceCount()) field->IncReadCurrent();
}

bool YRyx::FieldReadIsBlock() const
{
    const YRyxFieldInstance* instance = SelectedInstance();
    return instance != nullptr && instance->GetExtensionPosition() != 0;
}

// Enters the block of the selected instance: makes a child list at the block's position, makes it
// current and parses it. The parent keeps its own selection meanwhile. An extension position of 0
// means the instance has no block.
bool YRyx::FieldReadBlockBegin()
{
    const YRyxFieldInstance* instance = SelectedInstance();
    if (instance == nullptr || instance->GetExtensionPosition() == 0) return false;
    YRyxFieldList* child =
        m_currentList->CreateChildFieldList(instance->GetExtensionPosition(), instance->GetExtensionEnd());
    if (child == nullptr)
    {
        // Nested deeper than a list tree goes (damage), or no memory: the current list stays.
        const bool tooDeep = m_currentList->GetDepth() >= YRyxFieldList::kMaxDepth;
        // The last argument marks a memory failure, as in the parse failure below. A child is
        // refused only for depth or memory, so a list above the depth limit means memory.
        NoteParseFailure(("the block at offset " + std::to_string(instance->GetExtensionPosition()) +
                          (tooDeep ? " is nested too deep to read" : " has no memory to be read"))
                             .c_str(),
                         true, !tooDeep);
        return false;
    }
    EnterList(child);
    // The child is already current here, so after damage the fields it did read can be reached,
    // and FieldReadBlockEnd leads back to the parent.
    if (!child->Parse())
    {
        NoteParseFailure(child->GetFailure(), true, child->IsOutOfMemory());
        return false;
    }
    return true;
}

void YRyx::FieldReadBlockEnd()
{
    YRyxFieldList* parent = m_currentList != nullptr ? m_currentList->GetParentFieldList() : nullptr;
    if (parent == nullptr) return;
    // Assigned directly, since EnterList would clear the parent's selection, which the
    // FieldReadEnd that follows a block needs. It also comes before the delete, so the current
    // list is never the deleted one.
    m_currentList = parent;
    parent->DeleteChildFieldList();
}

int YRyx::FieldReadGetCount() const
{
    const YRyxFieldInstance* instance = SelectedInstance();
    return instance != nullptr ? instance->GetValueCount() : 0;
}

// Values from the cursor to the end: 5 values with the cursor at 2 leave 3.
int YRyx::FieldReadGetRemain() const
{
    const YRyxFieldInstance* instance = SelectedInstance();
    if (instance == nullptr) return 0;
    const int remain = instance->GetValueCount() - instance->GetValueCursor();
    return remain > 0 ? remain : 0;
}

// Looks at the next value without moving the cursor. ASCII values carry no type here, so they are
// reported as 'S'.
char YRyx::FieldReadGetType() const
{
    const YRyxFieldInstance* instance = SelectedInstance();
    if (instance == nullptr || !m_binary) return 'S';
    return instance->GetValueType(instance->GetValueCursor());
}

char YRyx::FieldReadCH()
{
    return NextValue<char>(0, [this](YRyxFieldInstance* i, int c) { return i->GetValueCH(c, BigEndian()); });
}

const char* YRyx::FieldReadC()
{
    return NextValue<const char*>("", [this](YRyxFieldInstance* i, int c) { return i->GetValueC(c, BigEndian()); });
}

int32_t YRyx::FieldReadI()
{
    return NextValue<int32_t>(0, [this](YRyxFieldInstance* i, int c) { return i->GetValueI(c, BigEndian()); });
}

int64_t YRyx::FieldReadLL()
{
    return NextValue<int64_t>(0, [this](YRyxFieldInstance* i, int c) { return i->GetValueLL(c, BigEndian()); });
}

float YRyx::FieldReadF()
{
    return NextValue<float>(0.0f, [this](YRyxFieldInstance* i, int c) { return i->GetValueF(c, BigEndian()); });
}

double YRyx::FieldReadD()
{
    return NextValue<double>(0.0, [this](YRyxFieldInstance* i, int c) { return i->GetValueD(c, BigEndian()); });
}

const char* YRyx::FieldReadR(int& length)
{
    // Cleared first because the lambda that sets it does not run when no instance is selected.
    length = 0;
    return NextValue<const char*>(nullptr, [this, &length](YRyxFieldInstance* i, int c)
                                  { return i->GetValueR(c, BigEndian(), &length); });
}

// The form of the time must be settled before the read, which moves the cursor. Binary goes by the
// value's own type; ASCII goes by the section version, so 2000 is read as seconds in a double and
// 2001 as a 64-bit tick count.
YTime YRyx::FieldReadT()
{
    const YRyxFieldInstance* instance = SelectedInstance();
    if (instance == nullptr) return YTime();
    const bool ticks = m_binary ? instance->GetValueType(instance->GetValueCursor()) == 'L' : SectionVersion() > 2000;
    if (ticks) return YTime(FieldReadLL());
    YTime time;
    time.SetSecondDouble(FieldReadD());
    return time;
}

YTime YRyx::ValueRun::T()
{
    if (m_instance == nullptr) return YTime();
    // Looked up at m_cursor before Next is called below, so that type and value belong to the same
    // entry.
    const bool ticks = m_binary ? m_instance->GetValueType(m_cursor) == 'L' : m_asciiTicks;
    if (ticks) return YTime(m_instance->GetValueLL(Next(), m_bigEndian));
    YTime time;
    time.SetSecondDouble(m_instance->GetValueD(Next(), m_bigEndian));
    return time;
}

YTimeSpan YRyx::FieldReadTS()
{
    // Two statements, not two calls inside the constructor's arguments, whose evaluation order C++
    // leaves open: the start is stored first.
    const YTime start = FieldReadT();
    const YTime stop = FieldReadT();
    return YTimeSpan(start, stop);
}

// The default stands in only when no instance can be selected, not for an instance that lacks
// values. Each successful call uses up one instance, so a second call with the same name reads the
// next one.
template <class T, class Read> T YRyx::ReadNamed(const char* name, T defaultValue, Read read)
{
    if (!FieldReadBegin(name)) return defaultValue;
    const T value = read();
    FieldReadEnd();
    return value;
}

char YRyx::FieldReadCH(const char* name, char defaultValue)
{
    return ReadNamed<char>(name, defaultValue, [this] { return FieldReadCH(); });
}

const char* YRyx::FieldReadC(const char* name, const char* defaultValue)
{
    return ReadNamed<const char*>(name, defaultValue, [this] { return FieldReadC(); });
}

int32_t YRyx::FieldReadI(const char* name, int32_t defaultValue)
{
    return ReadNamed<int32_t>(name, defaultValue, [this] { return FieldReadI(); });
}

int64_t YRyx::FieldReadLL(const char* name, int64_t defaultValue)
{
    return ReadNamed<int64_t>(name, defaultValue, [this] { return FieldReadLL(); });
}

float YRyx::FieldReadF(const char* name, float defaultValue)
{
    return ReadNamed<float>(name, defaultValue, [this] { return FieldReadF(); });
}

double YRyx::FieldReadD(const char* name, double defaultValue)
{
    return ReadNamed<double>(name, defaultValue, [this] { return FieldReadD(); });
}

const char* YRyx::FieldReadR(const char* name, int& length)
{
    length = 0;
    if (!FieldReadBegin(name)) return nullptr;
    const char* value = FieldReadR(length);
    FieldReadEnd();
    return value;
}

YTime YRyx::FieldReadT(const char* name)
{
    return ReadNamed<YTime>(name, YTime(), [this] { return FieldReadT(); });
}

// Both times come from one instance, as the Begin and End enclose the pair of reads.
YTimeSpan YRyx::FieldReadTS(const char* name)
{
    return ReadNamed<YTimeSpan>(name, YTimeSpan(), [this] { return FieldReadTS(); });
}

// Returns whether the field was found, not whether it held count values: elements past the stored
// ones get what read gives at the end, not their defaults.
template <class T, class Read> bool YRyx::ReadArray(const char* name, T* values, const T* defaults, int count, Read read)
{
    // With nothing to fill, the field is still begun and ended, so its instance is used up and the
    // result still tells of its presence.
    if (values == nullptr || count < 0) count = 0;
    if (FieldReadBegin(name))
    {
        for (int i = 0; i < count; ++i)
            values[i] = read();
        FieldReadEnd();
        return true;
    }
    // Null defaults leave values untouched. The byte copy needs a trivially copyable T and arrays
    // that do not overlap.
    if (defaults != nullptr && count > 0) std::memcpy(values, defaults, size_t(count) * sizeof(T));
    return false;
}

bool YRyx::FieldReadFn(const char* name, float* values, const float* defaults, int count)
{
    return ReadArray(name, values, defaults, count, [this] { return FieldReadF(); });
}

bool YRyx::FieldReadDn(const char* name, double* values, const double* defaults, int count)
{
    return ReadArray(name, values, defaults, count, [this] { return FieldReadD(); });
}

} // namespace ryxsdk_600

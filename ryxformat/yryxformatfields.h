// Field helpers of the RYX reader and writers: a block entered for a scope (leaving exactly what it
// entered, also when the block does not parse), a field's block read or written through a
// function, one-value fields, and the string search both the reader and the version 5 writer use.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>
#include <utility>

#include "foundation/yarrayul.h"
#include "foundation/ystringa.h"
#include "ryxfile/iryxobject.h"

namespace ryxsdk_600
{

// The object name a version 6 file gives the scene's root in its connections.
inline constexpr const char* kRyxRootObjectName = "Model::Scene";
// The bound a version 5 "Limits" block gives an axis left free in a channel whose limits are
// enabled (the block enables all six limits of a channel or none): no value passes it.
inline constexpr double kUnboundedLimit = std::numeric_limits<double>::max();
// The type names a user property's name may end in, as " (Real)", in the order they are tried.
inline constexpr const char* kRyxUserTypeSuffixes[] = {"Bool", "Real", "Color", "Integer", "Vector"};
// The name without the first of those suffixes it ends in; the name itself when it ends in none.
inline std::string RyxWithoutUserTypeSuffix(const std::string& name)
{
    for (const char* type : kRyxUserTypeSuffixes)
    {
        const std::string suffix = std::string(" (") + type + ")";
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    }
    return name;
}

// Enters the block of the selected field instance for its scope. Entered() tells whether the
// block's fields can be read; a block that fails to parse is entered all the same by the file
// object, and is left again here.
class YRyxReadBlock
{
public:
    explicit YRyxReadBlock(IRyxObject& file) : m_file(file), m_before(file.GetCurrentList())
    {
        m_entered = file.FieldReadBlockBegin();
    }
    ~YRyxReadBlock()
    {
        if (m_file.GetCurrentList() != m_before) m_file.FieldReadBlockEnd();
    }
    YRyxReadBlock(const YRyxReadBlock&) = delete;
    YRyxReadBlock& operator=(const YRyxReadBlock&) = delete;

    bool Entered() const { return m_entered; }

private:
    IRyxObject& m_file;
    YRyxFieldList* m_before;
    bool m_entered;
};

// Selects the next unread instance of the field, calls read inside its block when the instance has
// one that parses (read may first take the instance's values), and uses the instance up. False
// when no unread instance is left.
template <class Read> bool YRyxReadFieldBlock(IRyxObject& file, const char* name, Read read)
{
    if (!file.FieldReadBegin(name)) return false;
    {
        YRyxReadBlock block(file);
        if (block.Entered()) read();
    }
    file.FieldReadEnd();
    return true;
}

// One-value fields; the record goes out in one write.
inline void YRyxWriteField(IRyxObject& file, const char* name, int32_t value)
{
    YRyx::RecordValues values(file);
    values.Int(value);
    file.WriteRecord(name, values);
}

inline void YRyxWriteField(IRyxObject& file, const char* name, const char* value)
{
    YRyx::RecordValues values(file);
    values.Text(value != nullptr ? value : "");
    file.WriteRecord(name, values);
}

// Writes the block of the open field through write, then ends the field.
template <class Write> void YRyxWriteBlockAndEnd(IRyxObject& file, Write write)
{
    file.FieldWriteBlockBegin();
    write();
    file.FieldWriteBlockEnd();
    file.FieldWriteEnd();
}

// A field without values whose block write fills.
template <class Write> void YRyxWriteBlockField(IRyxObject& file, const char* name, Write write)
{
    file.FieldWriteBegin(name);
    YRyxWriteBlockAndEnd(file, write);
}

// The index of the first string of the array equal to the text (null entries passed over), or -1.
int YRyxFindString(const YString& text, YArrayTemplate<YString*>& strings);

class YObject;
class YProperty;
class YRyxNode;
// The property of the name set to the node's channel of that name in the default take, where its value
// lives, when they differ; the property and its value before added to kept.
void YRyxPropertyFromDefaultTake(YObject& handler, YRyxNode& node, const char* name,
                                 std::vector<std::pair<YProperty*, double>>& kept);
// Each shape property of the node set to its shape's channel in the default take, where a shape's
// weight lives; the properties changed, with their values before.
std::vector<std::pair<YProperty*, double>> YRyxShapePropertiesFromDefaultTake(YRyxNode& node);

} // namespace ryxsdk_600

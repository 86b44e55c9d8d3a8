// HAttribute: the definition of one node attribute (names, value kind, defaults, limits, flags,
// children), shared by every node of a kind for the static attributes and owned by one node for a
// dynamic one; and the registry that turns an attribute's HObject back into its definition.
//
// The stand-in's choices:
// - numeric values are kept as doubles: boolean attributes hold 0 or 1, integer ones are cut toward
//   zero and clamped to their type's range, float ones rounded to single precision;
// - a three-value compound made by HFnNumericAttribute (three floats, three doubles, a colour) has three
//   numeric children named after it with "X", "Y", "Z" (a colour: "R", "G", "B"), short names likewise
//   with "x", "y", "z" ("r", "g", "b"); its kind code is 721 for floats and colours, 722 for doubles;
// - a string attribute defaults to "", a matrix attribute to the identity, an enum to its default
//   value; a message attribute holds no value, nor does a geometry attribute: reading one gives the
//   geometry that flows into it (hplug.h).
#pragma once

#include "sornapi/hobject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The numeric data types of numeric attributes.
struct HFnNumericData
{
    enum Type : int
    {
        kInvalid = 0,
        kBoolean = 1,
        kByte = 2,
        kChar = 3,
        kShort = 4,
        k2Short = 5,
        k3Short = 6,
        kInt = 7,
        k2Int = 8,
        k3Int = 9,
        kFloat = 10,
        k2Float = 11,
        k3Float = 12,
        kDouble = 13,
        k2Double = 14,
        k3Double = 15,
    };
};

// The data types of typed attributes; the numbers are the stand-in's own.
struct HFnData
{
    enum Type : int
    {
        kInvalid = 0,
        kString = 1,
        kMatrix = 2,
    };
};

struct HAttribute : std::enable_shared_from_this<HAttribute>
{
    enum class Kind
    {
        Numeric,
        Compound,
        String,
        Enum,
        Matrix,
        Message,
        Geometry, // a mesh or surface passed along connections; read as a data object (HPlug::getValue)
    };
    // What a numeric value measures; animation curves made for the attribute follow it.
    enum class Unit
    {
        None,
        Distance,
        Angle,
        Time,
    };

    std::uint64_t serial = 0;
    HFn::Type apiType = HFn::kAttribute;
    Kind kind = Kind::Numeric;
    std::string longName;
    std::string shortName;
    HFnNumericData::Type numericType = HFnNumericData::kInvalid; // 12 or 15 on a three-value compound
    Unit unit = Unit::None;
    double defaultValue = 0.0;
    std::string defaultText;
    bool hasMin = false;
    bool hasMax = false;
    bool hasSoftMin = false;
    bool hasSoftMax = false;
    double min = 0.0;
    double max = 0.0;
    double softMin = 0.0;
    double softMax = 0.0;
    bool array = false;
    bool hidden = false;
    bool connectable = true;
    bool storable = true;
    bool keyable = false;
    bool usedAsColor = false;
    bool usedAsFilename = false; // a string naming a file: a relative name reads from the current folder
    bool internal = false;
    bool readable = true;
    bool writable = true;
    std::vector<std::pair<std::string, int>> fields; // an enum's names and values
    std::vector<std::shared_ptr<HAttribute>> children;
    HAttribute* parent = nullptr; // the compound that owns this one
    // A dynamic attribute belongs to the node it was added to (0 before that); static ones to none.
    bool dynamic = false;
    std::uint64_t owner = 0;

    HObject object() const { return HObject(apiType, serial); }
    bool hasName(const std::string& name) const { return name == longName || name == shortName; }
    // The value a number becomes when stored in this attribute.
    double storedNumber(double value) const;
    // The top of the compound tree this attribute sits in.
    const HAttribute* root() const;

    // Makers; each new definition gets its serial and is registered.
    static std::shared_ptr<HAttribute> numeric(const std::string& longName, const std::string& shortName,
                                               HFnNumericData::Type type, double defaultValue = 0.0);
    // Three-float (12) or three-double (15) compound, or a colour when color is true.
    static std::shared_ptr<HAttribute> triple(const std::string& longName, const std::string& shortName,
                                              HFnNumericData::Type type, bool color = false,
                                              double defaultValue = 0.0);
    static std::shared_ptr<HAttribute> compound(const std::string& longName, const std::string& shortName);
    static std::shared_ptr<HAttribute> string(const std::string& longName, const std::string& shortName);
    static std::shared_ptr<HAttribute> enumeration(const std::string& longName, const std::string& shortName,
                                                   int defaultValue = 0);
    static std::shared_ptr<HAttribute> matrix(const std::string& longName, const std::string& shortName);
    static std::shared_ptr<HAttribute> message(const std::string& longName, const std::string& shortName);
    static std::shared_ptr<HAttribute> geometry(const std::string& longName, const std::string& shortName);
    void addChild(const std::shared_ptr<HAttribute>& child);
    // Marks this attribute and its children as dynamic (made by a plug-in or a scene file).
    void markDynamic();

    // The definition behind an attribute's object; null when there is none (or it was deleted).
    static std::shared_ptr<HAttribute> find(const HObject& object);
    // Forgets a dynamic attribute that no node holds; false when the object names none.
    static bool forget(const HObject& object);
    // Forgets every dynamic attribute (a new scene); static definitions stay.
    static void forgetDynamic();
    // Every dynamic attribute registered now, and one registered again under its serial (what a
    // scene checkpoint keeps and puts back).
    static std::vector<std::shared_ptr<HAttribute>> dynamicAttributes();
    static void remember(const std::shared_ptr<HAttribute>& attribute);
};

using HAttributePtr = std::shared_ptr<HAttribute>;

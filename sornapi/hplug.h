// HPlug: one attribute of one node, down to an element of an array or a child of a compound; its value,
// its connections and its names.
//
// The stand-in's choices:
// - a plug names its node, its attribute and the logical index of every array on the way down; an
//   array plug without an index stands for the whole array and has no value;
// - elements exist once a value was set on them or they were connected; elementByLogicalIndex makes no
//   element, and numElements, elementByPhysicalIndex and getExistingArrayAttributeIndices count only
//   existing ones, in ascending logical order;
// - a plug with an incoming connection reads its source's value (an animation curve's output gives the
//   curve's value at the current time); a connection into a compound feeds its children by position;
//   setting a value on a connected plug stores it, but reads keep following the connection;
// - a numeric plug reads as any number type (integers cut toward zero), a boolean plug as 0 or 1;
//   strings, matrices and numbers do not convert into one another;
// - names: name() is the node's shortest unique name, ".", and the attribute with short names;
//   info() the same with long names; the attribute part is the plug's own attribute with its index,
//   preceded by its parents only when one of them is an array ("input[2].groupId"), or by all of them
//   when partialName asks for the full attribute path; partialName follows its flags for the node name,
//   the full attribute path and long names, and always writes the indices of the attributes it names
//   (the non-mandatory, instanced and alias flags change nothing here);
// - isLocked answers for the plug and the compounds above it; setLocked sets the plug's own lock.
#pragma once

#include "sornapi/hattribute.h"
#include "sornapi/hmath.h"
#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <cstdint>
#include <vector>

// One level of a plug's way down: an attribute and, for an array, the logical index (-1 for none).
struct HPlugStep
{
    HAttributePtr attribute;
    int index = -1;

    bool operator==(const HPlugStep& other) const
    {
        return attribute == other.attribute && index == other.index;
    }
};

class HPlug;
using HPlugArray = HArrayOf<HPlug>;

class HPlug
{
public:
    HPlug() = default;
    // The plug of a node's attribute (every array on the way without an index).
    HPlug(const HObject& node, const HObject& attribute);
    HPlug(const HObject& node, std::vector<HPlugStep> steps) : mNode(node), mSteps(std::move(steps)) {}

    // The way down to an attribute: its compound ancestors, then itself, none with an index.
    static std::vector<HPlugStep> stepsTo(const HAttributePtr& attribute);

    bool isNull() const { return mSteps.empty(); }
    HObject node(HStatus* status = nullptr) const;
    HObject attribute(HStatus* status = nullptr) const;
    const std::vector<HPlugStep>& steps() const { return mSteps; }

    HString name(HStatus* status = nullptr) const;
    HString info(HStatus* status = nullptr) const;
    HString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                        bool includeInstancedIndices = false, bool useAlias = false,
                        bool useFullAttributePath = false, bool useLongNames = false,
                        HStatus* status = nullptr) const;

    bool isArray() const;
    bool isElement() const;
    bool isCompound() const;
    bool isChild() const;
    unsigned numChildren() const;
    HPlug child(unsigned index, HStatus* status = nullptr) const;
    HPlug child(const HObject& attribute, HStatus* status = nullptr) const;
    HPlug parent(HStatus* status = nullptr) const;
    HPlug array(HStatus* status = nullptr) const;
    unsigned numElements(HStatus* status = nullptr) const;
    HPlug elementByLogicalIndex(unsigned index, HStatus* status = nullptr) const;
    HPlug elementByPhysicalIndex(unsigned index, HStatus* status = nullptr) const;
    unsigned logicalIndex(HStatus* status = nullptr) const;
    // Gives the nearest array among this plug's attribute and its ancestors that is attribute (or, for
    // a null attribute, the nearest array) the logical index.
    HStatus selectAncestorLogicalIndex(unsigned index, const HObject& attribute = HObject());
    int getExistingArrayAttributeIndices(HIntArray& indices, HStatus* status = nullptr) const;

    // A locked plug (or one whose compound parent is locked) takes no value and no incoming connection.
    bool isLocked(HStatus* status = nullptr) const;
    HStatus setLocked(bool locked);

    bool connectedTo(HPlugArray& plugs, bool asDestination, bool asSource, HStatus* status = nullptr) const;
    bool isConnected(HStatus* status = nullptr) const;
    bool isSource(HStatus* status = nullptr) const;
    bool isDestination(HStatus* status = nullptr) const;

    HStatus getValue(double& value) const;
    HStatus getValue(float& value) const;
    HStatus getValue(int& value) const;
    HStatus getValue(short& value) const;
    HStatus getValue(char& value) const;
    HStatus getValue(bool& value) const;
    HStatus getValue(HString& value) const;
    HStatus getValue(HMatrix& value) const;
    // The geometry that flows into a geometry plug, as a data object (hscene.h).
    HStatus getValue(HObject& value) const;
    HStatus setValue(double value);
    HStatus setValue(float value) { return setValue(static_cast<double>(value)); }
    HStatus setValue(int value) { return setValue(static_cast<double>(value)); }
    HStatus setValue(short value) { return setValue(static_cast<double>(value)); }
    HStatus setValue(char value) { return setValue(static_cast<double>(value)); }
    HStatus setValue(bool value) { return setValue(value ? 1.0 : 0.0); }
    HStatus setValue(const HString& value);
    HStatus setValue(const char* value) { return setValue(HString(value)); }
    HStatus setValue(const HMatrix& value);

    double asDouble(HStatus* status = nullptr) const;
    float asFloat(HStatus* status = nullptr) const;
    int asInt(HStatus* status = nullptr) const;
    short asShort(HStatus* status = nullptr) const;
    char asChar(HStatus* status = nullptr) const;
    bool asBool(HStatus* status = nullptr) const;
    HString asString(HStatus* status = nullptr) const;

    bool operator==(const HPlug& other) const { return mNode == other.mNode && mSteps == other.mSteps; }

private:
    HObject mNode;
    std::vector<HPlugStep> mSteps;
};

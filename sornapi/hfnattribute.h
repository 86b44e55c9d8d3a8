// The function sets of attributes: HFnAttribute (names, parent, flags) and the makers of dynamic
// attributes: HFnNumericAttribute (numbers, three-value compounds, colours, defaults, limits),
// HFnTypedAttribute (strings and matrices) and HFnEnumAttribute.
//
// The stand-in's choices:
// - create makes a new dynamic attribute and attaches the function set to it; it belongs to no node
//   until HFnDependencyNode::addAttribute, and HGlobal::deleteNode throws an unused one away;
// - names follow the node-name rule (hscene.h); a short name left empty is the long name;
// - numeric create takes the single types 1, 2, 3, 4, 7, 10, 13 and the three-value types 12 and 15
//   (three floats, three doubles); any other type fails; createColor makes three floats used as a
//   colour, createPoint three doubles; the children share the compound's default;
// - a new attribute is connectable, storable, readable and writable, and not hidden, keyable, internal,
//   an array or a colour; defaults are 0, "" and the identity matrix;
// - a three-value compound answers unitType 12 or 15 and getDefault with its children's defaults; its
//   limits are those of its children, set on all three at once.
#pragma once

#include "sornapi/hattribute.h"
#include "sornapi/hobject.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

class HFnAttribute
{
public:
    HFnAttribute() = default;
    explicit HFnAttribute(const HObject& attribute, HStatus* status = nullptr);
    virtual ~HFnAttribute() = default;

    HObject object(HStatus* status = nullptr) const;
    HStatus setObject(const HObject& attribute);
    HString name(HStatus* status = nullptr) const;
    HString shortName(HStatus* status = nullptr) const;
    HObject parent(HStatus* status = nullptr) const;

    bool isUsedAsColor(HStatus* status = nullptr) const;
    HStatus setUsedAsColor(bool on);
    bool isHidden(HStatus* status = nullptr) const;
    HStatus setHidden(bool on);
    bool isConnectable(HStatus* status = nullptr) const;
    HStatus setConnectable(bool on);
    bool isStorable(HStatus* status = nullptr) const;
    HStatus setStorable(bool on);
    bool isKeyable(HStatus* status = nullptr) const;
    HStatus setKeyable(bool on);
    bool isInternal(HStatus* status = nullptr) const;
    HStatus setInternal(bool on);
    bool isArray(HStatus* status = nullptr) const;
    HStatus setArray(bool on);
    bool isReadable(HStatus* status = nullptr) const;
    HStatus setReadable(bool on);
    bool isWritable(HStatus* status = nullptr) const;
    HStatus setWritable(bool on);

protected:
    virtual bool accepts(const HAttribute& attribute) const { return true; }
    void attach(const HObject& attribute, HStatus* status);
    // Registers a newly made attribute as dynamic and attaches to it.
    HObject adopt(const HAttributePtr& made, HStatus* status);
    bool flag(bool HAttribute::*member, HStatus* status) const;
    HStatus setFlag(bool HAttribute::*member, bool on);

    HAttributePtr mAttribute;
};

class HFnNumericAttribute : public HFnAttribute
{
public:
    HFnNumericAttribute() = default;
    explicit HFnNumericAttribute(const HObject& attribute, HStatus* status = nullptr);

    HObject create(const HString& longName, const HString& shortName, HFnNumericData::Type type,
                   double defaultValue = 0.0, HStatus* status = nullptr);
    HObject createColor(const HString& longName, const HString& shortName, HStatus* status = nullptr);
    HObject createPoint(const HString& longName, const HString& shortName, HStatus* status = nullptr);

    HFnNumericData::Type unitType(HStatus* status = nullptr) const;
    HStatus getDefault(double& value) const;
    HStatus getDefault(float& value) const;
    HStatus getDefault(int& value) const;
    HStatus getDefault(char& value) const;
    HStatus getDefault(bool& value) const;
    HStatus getDefault(double& x, double& y, double& z) const;
    HStatus getDefault(float& x, float& y, float& z) const;
    HStatus setDefault(double value);
    HStatus setDefault(double x, double y, double z);

    bool hasMin() const;
    bool hasMax() const;
    bool hasSoftMin() const;
    bool hasSoftMax() const;
    HStatus getMin(double& value) const;
    HStatus getMax(double& value) const;
    HStatus getSoftMin(double& value) const;
    HStatus getSoftMax(double& value) const;
    HStatus setMin(double value);
    HStatus setMax(double value);
    HStatus setSoftMin(double value);
    HStatus setSoftMax(double value);

protected:
    bool accepts(const HAttribute& attribute) const override;
};

class HFnTypedAttribute : public HFnAttribute
{
public:
    HFnTypedAttribute() = default;
    explicit HFnTypedAttribute(const HObject& attribute, HStatus* status = nullptr);

    HObject create(const HString& longName, const HString& shortName, HFnData::Type type,
                   HStatus* status = nullptr);
    HFnData::Type attrType(HStatus* status = nullptr) const;

protected:
    bool accepts(const HAttribute& attribute) const override;
};

class HFnEnumAttribute : public HFnAttribute
{
public:
    HFnEnumAttribute() = default;
    explicit HFnEnumAttribute(const HObject& attribute, HStatus* status = nullptr);

    HObject create(const HString& longName, const HString& shortName, short defaultValue = 0,
                   HStatus* status = nullptr);
    HStatus addField(const HString& name, short value);
    HString fieldName(short value, HStatus* status = nullptr) const;

protected:
    bool accepts(const HAttribute& attribute) const override;
};

// YRyxNull: the node attribute of a node that is only a transform, with a display size kept in
// YRyxNullProperties and a flag that tells a chosen size from the default.
#pragma once

#include "objectmodel/yobject.h"
#include "scene/yryxbuiltinproperty.h"
#include "scene/yryxnodeattribute.h"

namespace ryxsdk_600
{

class YRyxNullProperties;

class YRyxNull : public YRyxNodeAttribute
{
public:
    // Size 100.0, not set.
    explicit YRyxNull(YRyxSdkManager& manager);
    ~YRyxNull() override;
    // Reset, then the other's size and its is-set flag (a copy of an unset size stays unset).
    YRyxNull& operator=(const YRyxNull& other);

    void Reset();
    // Written without notifications; marks the size as set.
    void SetSize(double size);
    double GetSize() const;
    bool GetSizeIsSet() const { return m_sizeIsSet; }
    static double GetSizeDefaultValue() { return 100.0; }

    // --- attribute operations ---
    EAttributeType GetAttributeType() const override { return YRyxNodeAttribute::eNull; }
    void FillPropertyList(void* list) override;
    // "Null".
    YString GetTypeName() override { return YString("Null"); }
    // "Null".
    YStringList GetTypeFlags() override;
    YRyxNullProperties* GetPropertyHandler() const { return m_properties; }

private:
    bool m_sizeIsSet = false;
    YRyxNullProperties* m_properties;
};

#define YRYX_NULL_PROPERTIES(X) X(double, Size, ePropertyDouble, 0)

class YRyxNullProperties : public YObject
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    YRyxNullProperties();
    ~YRyxNullProperties() override;

    YRYX_NULL_PROPERTIES(YRYX_DECLARE_PROPERTY_ACCESSORS)
    YRYX_NULL_PROPERTIES(YRYX_DECLARE_PROPERTY_MEMBER)
};

} // namespace ryxsdk_600

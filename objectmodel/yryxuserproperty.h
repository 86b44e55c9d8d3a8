// YRyxUserProperty: a user property of an SDK object. Unbound it describes the property to be made
// (a pending record: name, type, label, flags); bound it stands for a YProperty of the object's
// property handler, which binds and unbinds it.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/ystringa.h"
#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

class YProperty;
class YRyxPropertyHandler;
class YRyxSdkManager;

class YRyxUserProperty
{
public:
    // User flags, and the property-info flags they stand for once bound: 1 animatable (2), 2 user
    // (64), 4 temporary (128).
    enum EFlags : int32_t
    {
        eAnimatable = 1,
        eUser = 2,
        eTemporary = 4,
    };
    enum EUserPropertyType : int32_t
    {
        eUnidentified = 0,
        eBool = 1,
        eReal = 2,
        eColor = 3,
        eInteger = 4,
        eVector = 5,
    };

    // Unbound, from a type name (a null or unknown name gives "Unidentified").
    YRyxUserProperty(YRyxSdkManager& manager, const char* name, const char* typeName, const char* label);
    // Unbound, from a type code and flags.
    YRyxUserProperty(YRyxSdkManager& manager, const char* name, EUserPropertyType type, const char* label,
                     int32_t flags);
    // Bound to an existing property, without a pending record.
    YRyxUserProperty(YRyxSdkManager& manager, YProperty* property);
    ~YRyxUserProperty();
    YRyxUserProperty(const YRyxUserProperty&) = delete;
    // Copies nothing.
    YRyxUserProperty& operator=(const YRyxUserProperty&) { return *this; }

    void SetPropertyHandler(YRyxPropertyHandler* handler) { m_handler = handler; }
    YRyxPropertyHandler* GetPropertyHandler() const { return m_handler; }
    YRyxSdkManager& GetSdkManager() const { return m_manager; }

    // True when the property is not null and is the bound one.
    bool operator==(YProperty* property) const;

    bool GetFlag(EFlags flag) const;
    YString GetName() const;
    // With fallBack, an empty label gives the name.
    YString GetLabel(bool fallBack) const;
    EUserPropertyType GetPropertyType() const;
    // Null for a code outside 0 to 5.
    static const char* GetPropertyTypeName(EUserPropertyType type);

private:
    friend class YRyxPropertyHandler;

    // The code of a type name (exact case); 0 for null or a name not in the table.
    static EUserPropertyType GetPropertyTypeFromName(const char* typeName);

    // The description kept while unbound, and after binding as well.
    struct PendingRecord
    {
        YString name;
        EUserPropertyType type;
        YString label;
        double minimum;
        double maximum;
        int32_t flags;
    };

    // The bound property; null while unbound or once the property itself was destroyed.
    YProperty* Bound() const;
    void Bind(YProperty* property);

    YProperty* m_property;
    // Guards m_property: a property destroyed behind the user property's back reads as unbound.
    HdlYPlug m_propertyHandle;
    YRyxPropertyHandler* m_handler;
    std::unique_ptr<PendingRecord> m_pending;
    YRyxSdkManager& m_manager;
};

} // namespace ryxsdk_600

// YRyxGenericNode: a named, animatable scene object outside the node hierarchy. It has no built-in
// properties: only those added to it (user properties or properties read from a file), each with
// its channels in every take. Its property handler is YRyxGenericNodeProperties.
#pragma once

#include <vector>

#include "foundation/yerror.h"
#include "objectmodel/yhandle.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/yryxtakenodecontainer.h"

namespace ryxsdk_600
{

class YRyxEntity;
class YRyxGenericNode;

class YRyxGenericNodeProperties : public YRyxPropertyHandler
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxGenericNodeProperties(YRyxGenericNode* owner) : m_owner(owner) {}

    // Forwarded to the owner, which writes the value into its default take.
    void DefaultValueChanged(YRyxUserProperty* property) override;
    YRyxObject* GetYRyxObject() override;
    YRyxGenericNode* GetYRyxGenericNode() const { return m_owner; }
    // The owner is going: later notifications reach nothing.
    void ForgetOwner() { m_owner = nullptr; }

private:
    YRyxGenericNode* m_owner;
};

class YRyxGenericNode : public YRyxTakeNodeContainer
{
public:
    // The SDK manager makes generic nodes; the name is kept as given (no prefix).
    YRyxGenericNode(YRyxSdkManager& manager, const char* name);
    YRyxGenericNode(const YRyxGenericNode&) = delete;
    YRyxGenericNode& operator=(const YRyxGenericNode&) = delete;

    // Takes the property handler's properties apart.
    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eNoPrefix; }
    YRyxPropertyHandler* GetPropertyHandler() override;
    ~YRyxGenericNode() override;
    YString GetTypeName() override { return YString("GenericNode"); }
    YStringList GetTypeFlags() override;
    // A channel per animatable property, in list order.
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;

    // Leaves the current registry (if any) and joins the new one (if any); true.
    bool SetEntity(YRyxEntity* entity);
    YRyxEntity* GetEntity() const { return m_entity; }

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

private:
    friend class YRyxEntity;

    YRyxGenericNodeProperties* Props() const;
    // Called by a registry that no longer lists this generic node.
    void Unlisted(YRyxEntity* entity);

    YRyxEntity* m_entity = nullptr;
    // Every registry whose list holds this generic node, however it got there: the destructor
    // leaves each, so that no registry keeps a destroyed generic node.
    std::vector<YRyxEntity*> m_listedIn;
    YRyxGenericNodeProperties* m_properties = nullptr;
    HdlYPlug m_propertiesHandle;
    YError m_error;
};

} // namespace ryxsdk_600

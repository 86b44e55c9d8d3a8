// YRyxNodeAttribute: the base of what a node is (null, marker, skeleton, geometry, camera, light,
// ...): the back-link to the node that carries it, and the hooks through which each kind adds its
// channels to the takes of its node, removes them, lists its properties and names its type.
#pragma once

#include <memory>

#include "foundation/ystringa.h"
#include "foundation/ystringlist.h"
#include "objectmodel/yhandle.h"

namespace ryxsdk_600
{

class YRyxNode;
class YRyxSdkManager;
class YRyxTakeNode;
struct YRyxChannelSpec;

class YRyxNodeAttribute
{
public:
    enum EAttributeType
    {
        eShape = 0,
        eNull = 1,
        eMarker = 2,
        eSkeleton = 3,
        eMesh = 4,
        eNurbs = 5,
        ePatch = 6,
        eCamera = 7,
        eCameraSwitcher = 8,
        eLight = 9,
        eOpticalReference = 10,
    };

    // Not attached to any node.
    explicit YRyxNodeAttribute(YRyxSdkManager& manager) : m_manager(manager) {}
    YRyxNodeAttribute(const YRyxNodeAttribute&) = delete;
    // Copies nothing: the node and the manager stay. Kinds copy their own state.
    YRyxNodeAttribute& operator=(const YRyxNodeAttribute&) { return *this; }

    // --- virtual operations, in slot order ---
    virtual EAttributeType GetAttributeType() const = 0;
    // An attribute that goes while attached leaves its node without an attribute (its channels
    // stay in the takes).
    virtual ~YRyxNodeAttribute();
    // Records the node, then adds the kind's channels to each take of the node, first to last.
    // The node's SetNodeAttribute calls it; an attribute is attached to one node at a time.
    virtual void SetNode(YRyxNode& node);
    // Removes the kind's channels from each take of the node, first to last, then forgets the
    // node. Nothing when not attached.
    virtual void UnsetNode();
    virtual void AddChannels(YRyxTakeNode* /*take*/) {}
    virtual void RemoveChannels(YRyxTakeNode* /*take*/) {}
    // Appends the properties of the kind's property object to a YArrayTemplate<YProperty*>.
    virtual void FillPropertyList(void* /*list*/) {}
    virtual YString GetTypeName() { return YString(); }
    // The kind's type flags; none here.
    virtual YStringList GetTypeFlags() { return YStringList(); }

    YRyxNode* GetNode() const { return m_node; }
    YRyxSdkManager& GetSdkManager() const { return m_manager; }

    // Deletes the attribute, or, while one of its operations is running (its call-outs may
    // destroy it), when that operation ends. The manager destroys attributes this way.
    void Destroy();
    bool IsDestroyPending() const { return m_destroyPending || m_deleting; }
    // Whether the attribute is being attached where no call-out can reach a listener (a producer
    // camera on its new node): the channels' curves may then be kept instead of found afresh.
    bool IsAttachUnheard() const { return m_attachUnheard; }

    // A kind's table channels kept for its node's default take while that tree is not built:
    // YRyxAddAttributeChannels keeps them, the build adds them as they would stand by then (the
    // values set so far, the colours once all are set).
    struct KeptChannels
    {
        const YRyxChannelSpec* specs = nullptr;
        // Each channel's bound property as bound when kept (none for a take not named "Default").
        std::shared_ptr<HdlYPlug[]> bound;
        int count = 0;
        int valuesSet = 0;
        bool coloured = false;
    };
    KeptChannels& GetKeptChannels() { return m_kept; }
    const KeptChannels& GetKeptChannels() const { return m_kept; }
    // Whether the node's default take, not built yet, is to get channels kept by this attribute.
    bool KeepsChannels() const;

    // Keeps an attribute alive across a call-out; null holds nothing.
    class Hold
    {
    public:
        explicit Hold(YRyxNodeAttribute* attribute) : m_attribute(attribute)
        {
            if (m_attribute) ++m_attribute->m_holdCount;
        }
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        YRyxNodeAttribute* m_attribute;
    };

protected:
    // Builds the node's default take now when it is to get channels kept by this attribute: a
    // kind calls it before what those channels bind to goes (its properties, in its destructor).
    void BuildKeptChannels();

private:
    friend class YRyxNode;
    friend class YRyxGlobalCameraSettings;
    friend class YRyxSdkManager;

    YRyxNode* m_node = nullptr;
    YRyxSdkManager& m_manager;
    int m_holdCount = 0;
    bool m_destroyPending = false;
    bool m_deleting = false;
    bool m_attachUnheard = false;
    KeptChannels m_kept;
    // In the manager's list of attributes: it leaves the list when it goes by any road.
    bool m_listed = false;
};

} // namespace ryxsdk_600

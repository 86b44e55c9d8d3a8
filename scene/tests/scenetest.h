// Scene-model test objects: an animatable object with a property handler that holds a few typed
// properties, a fixture that keeps a manager alive around each test, and curve helpers.
#pragma once

#include <pthread.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "geometry/yryxmesh.h"
#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "scene/scene.h"

namespace scenetest
{

using namespace ryxsdk_600;

inline YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// The handler forwards default-value changes to its object and can run a hook after a property
// value changed (data notification 21).
class TestHandler : public YRyxPropertyHandler
{
public:
    void DefaultValueChanged(YRyxUserProperty* property) override
    {
        ++defaultValueChanges;
        if (owner) owner->PropertyDefaultValueChanged(property);
    }
    YRyxObject* GetYRyxObject() override { return owner; }
    int PlugDataNotify(YPlugCallstack* callstack, yPlugAction action, YPlug* plug, void* data1, void* data2,
                       int value) override
    {
        const int answer = YRyxPropertyHandler::PlugDataNotify(callstack, action, plug, data1, data2, value);
        if (action == yPropertyDataChanged && onDataChanged) onDataChanged(static_cast<YProperty*>(plug));
        return answer;
    }

    YRyxTakeNodeContainer* owner = nullptr;
    int defaultValueChanges = 0;
    std::function<void(YProperty*)> onDataChanged;
};

// An animatable object. Its animatable properties: "Intensity" (a number of data type Intensity),
// "Lcl Translation" (a vector), "Count" (an int without data type), "Tint" (a colour) and
// "Visible" (a bool of data type Bool); "Label" is a text and not animatable.
class TestObject : public YRyxTakeNodeContainer
{
public:
    TestObject(YRyxSdkManager& manager, const char* name, bool init = true)
        : YRyxTakeNodeContainer(manager, name, &error), handler(new TestHandler), handle(handler)
    {
        handler->owner = this;
        intensity = Make("Intensity", ePropertyDouble, YDataTypeIntensity::DataType);
        translation = Make("Lcl Translation", ePropertyVector3D, YDataTypeLclTranslation::DataType);
        count = Make("Count", ePropertyInt, nullptr);
        tint = Make("Tint", ePropertyColorRGB, YDataTypeColor::DataType);
        visible = Make("Visible", ePropertyBool, YDataTypeBool::DataType);
        handler->CreatePropertyFromType("Label", ePropertyString, nullptr, false, false, nullptr);
        if (init) Init();
    }
    // The handler may outlive the object while it is notifying: it forgets its owner first.
    ~TestObject() override
    {
        if (YPlug* plug = handle.GetPlug())
        {
            handler->owner = nullptr;
            plug->Destroy(0);
        }
    }

    ENameSpace GetNameSpace() const override { return eNode; }
    YRyxPropertyHandler* GetPropertyHandler() override { return handle.IsValid() ? handler : nullptr; }
    void AddChannels(YRyxTakeNode* take) override
    {
        ++addChannelsCalls;
        for (int i = 0; i < handler->GetPropertyCount(); ++i)
            if (handler->GetProperty(i)->IsAnimatable())
                CreateChannelsForProperty(handler->GetProperty(i), take);
    }
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override
    {
        return GetSdkManager().CreateYRyxUserProperty(property);
    }

    static constexpr const char* kErrors[] = {"Take node error"};
    YError error{kErrors, 1};
    TestHandler* handler;
    HdlYPlug handle;
    YProperty* intensity;
    YProperty* translation;
    YProperty* count;
    YProperty* tint;
    YProperty* visible;
    int addChannelsCalls = 0;

private:
    YProperty* Make(const char* name, yPropertyType type, YDataType* dataType)
    {
        return handler->CreatePropertyFromType(name, type, dataType, true, false, nullptr);
    }
};

struct ContainerDeleter
{
    void operator()(YRyxTakeNodeContainer* container) const { container->Destroy(); }
};
using ObjectPtr = std::unique_ptr<TestObject, ContainerDeleter>;

// A manager alive for the whole test (it starts the object layer), made first and gone last; it
// frees the nodes and attributes a test leaves.
class SceneTest : public ::testing::Test
{
protected:
    ObjectPtr MakeObject(const char* name = "Cube", bool init = true)
    {
        return ObjectPtr(new TestObject(manager, name, init));
    }
    YRyxNode* MakeNode(const char* name = "Cube") { return manager.CreateYRyxNode(name); }

    YRyxSdkManager manager;
};

// A scene with one registered node, "Body", holding a mesh.
class MeshSceneTest : public SceneTest
{
protected:
    MeshSceneTest()
    {
        scene = manager.CreateYRyxScene();
        node = manager.CreateYRyxNode("Body");
        mesh = manager.CreateYRyxMesh();
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
    }

    YRyxScene* scene;
    YRyxNode* node;
    YRyxMesh* mesh;
};

// An attribute of any type that records the takes its channel hooks were called for ("+Default",
// "-Walk") and can run a hook from AddChannels.
class TestAttribute : public YRyxNodeAttribute
{
public:
    TestAttribute(YRyxSdkManager& manager, EAttributeType type) : YRyxNodeAttribute(manager), type(type) {}

    EAttributeType GetAttributeType() const override { return type; }
    void AddChannels(YRyxTakeNode* take) override
    {
        calls.push_back(std::string("+") + take->GetName());
        if (onAddChannels) onAddChannels();
    }
    void RemoveChannels(YRyxTakeNode* take) override { calls.push_back(std::string("-") + take->GetName()); }

    EAttributeType type;
    std::vector<std::string> calls;
    std::function<void()> onAddChannels;
};

struct AttributeDeleter
{
    void operator()(YRyxNodeAttribute* attribute) const { attribute->Destroy(); }
};
using TestAttributePtr = std::unique_ptr<TestAttribute, AttributeDeleter>;

// Hears the data notifications of the plug it is registered on ("20 Show", "21 Show") and can
// run a hook after each.
class DataListener : public YPlug
{
public:
    int PlugDataNotify(YPlugCallstack*, yPlugAction action, YPlug* plug, void*, void*, int) override
    {
        heard.push_back(std::to_string(int(action)) + " " + static_cast<YProperty*>(plug)->GetPropertyName());
        if (onNotify) onNotify();
        return 1;
    }

    std::vector<std::string> heard;
    std::function<void()> onNotify;
};

// The tree below a channel, one line per channel: depth, name, data type, layer type, and its
// curve's value, colour and key count.
inline void DumpChannelTree(YFCurveNode* node, int depth, std::ostringstream& out)
{
    out << std::string(std::size_t(depth), ' ') << node->GetName() << " type="
        << (node->GetDataType() ? node->GetDataType()->GetName() : "-") << " layer=" << node->GetLayerType();
    if (YFCurve* curve = node->FCurveGet())
        out << " value=" << curve->GetValue() << " colour=" << curve->GetColor()[0] << "," << curve->GetColor()[1]
            << "," << curve->GetColor()[2] << " keys=" << curve->KeyGetCount();
    out << "\n";
    for (int i = 0; i < node->GetCount(); ++i)
        if (YFCurveNode* child = node->Get(i)) DumpChannelTree(child, depth + 1, out);
}

// The names of the channels right below a take's root, in order.
inline std::vector<std::string> RootChannels(YRyxTakeNode* take)
{
    std::vector<std::string> names;
    YFCurveNode* root = take->GetYFCurveNode();
    for (int i = 0; i < root->GetCount(); ++i)
        names.emplace_back(root->Get(i)->GetName());
    return names;
}

// The curve at a path of a take's channel tree; null when it is missing.
// The type flags of an attribute or an SDK object, in order.
template <class T> std::vector<std::string> TypeFlagsOf(T* object)
{
    YStringList flags = object->GetTypeFlags();
    std::vector<std::string> result;
    for (int i = 0; i < flags.GetCount(); ++i)
        result.push_back(flags.GetStringAt(i));
    return result;
}

inline YFCurve* CurveAt(YRyxTakeNode* take, const char* path)
{
    YFCurveNode* node =
        take && take->GetYFCurveNode() ? take->GetYFCurveNode()->FindRecursive(path) : nullptr;
    return node ? node->FCurveGet() : nullptr;
}

inline double VectorMember(YProperty* property, int member)
{
    double value[4] = {0.0, 0.0, 0.0, 0.0};
    property->GetData(value, 0, nullptr, nullptr);
    return value[member];
}

inline void SetVector(YProperty* property, double x, double y, double z)
{
    double value[4] = {x, y, z, 1.0};
    property->SetData(value, 0, nullptr, nullptr);
}

// Runs the work on a thread whose stack holds a few hundred frames at most: a walk that took one
// frame per level of a deep hierarchy would overflow it.
inline void OnSmallStack(const std::function<void()>& work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto run = [](void* data) -> void*
    {
        (*static_cast<const std::function<void()>*>(data))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace scenetest

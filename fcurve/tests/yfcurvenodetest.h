// Trees for the curve node tests: channels of a data type with keyed curves, a transform, owning
// pointers and a recorder of node events.
#pragma once

#include "fcurve/tests/yfcurvetest.h"
#include "fcurve/yfcurvenode.h"
#include "objectmodel/ydatatypes.h"

#include <memory>
#include <vector>

namespace fcurvetest
{

struct NodeDeleter
{
    void operator()(YFCurveNode* node) const { node->Destroy(); }
};
using NodePtr = std::unique_ptr<YFCurveNode, NodeDeleter>;

// A node of the data type with an empty curve on every leaf.
inline YFCurveNode* MakeChannel(const char* name, YDataType* type)
{
    YFCurveNode* node = FCurveNodeCreateFromDataType(type, name);
    node->CreateFCurve();
    return node;
}

// Keys the values of the tree at a time, in the evaluation layout.
inline void KeyAt(YFCurveNode* node, double seconds, std::vector<double> values)
{
    node->KeyAdd(Seconds(seconds), values.data());
}

// "Transform" with "T", "R" and "S" below it, each with X, Y and Z leaves holding curves.
inline YFCurveNode* MakeTransform()
{
    auto* transform = new YFCurveNode("Transform", "Transform", nullptr);
    transform->Add(MakeChannel("T", YDataTypeLclTranslation::DataType));
    transform->Add(MakeChannel("R", YDataTypeLclRotation::DataType));
    transform->Add(MakeChannel("S", YDataTypeLclScaling::DataType));
    return transform;
}

// The layer ids of a node and of the layers stacked on it, bottom first.
inline std::vector<int> LayerIds(YFCurveNode* node)
{
    std::vector<int> ids;
    for (YFCurveNode* layer = node; layer; layer = layer->LayerGet())
        ids.push_back(layer->GetLayerId());
    return ids;
}

inline std::vector<double> GeneralValues(YFCurveNode* node, YTime time, bool candidate = false, int* hint = nullptr)
{
    double out[64];
    double* end = node->GeneralEvaluate(out, time, hint, candidate);
    return std::vector<double>(out, end);
}

// Declare it before the node: the node reports its destruction to it.
struct NodeRecorder
{
    struct Event
    {
        int type;
        int count;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;

    static void Callback(YFCurveNode*, YFCurveNodeEvent* event, void* data)
    {
        static_cast<NodeRecorder*>(data)->events.push_back({event->mType, event->mCount});
    }
    void Attach(YFCurveNode* node) { node->CallbackRegister(&Callback, this); }
};

inline std::ostream& operator<<(std::ostream& os, const NodeRecorder::Event& e)
{
    return os << "{type " << e.type << ", count " << e.count << "}";
}

} // namespace fcurvetest

// An object's takes taken apart: listeners on channels and curves of every level hear the same
// events in the same order, with the object's own default-take records still there, whether they
// only listen or destroy another curve or the object itself midway.
#include "scene/tests/scenetest.h"

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace scenetest;

namespace
{

using Teardown = SceneTest;

// Writes one line per event heard: who, the event type, for a curve its key range, how many
// callbacks the sender has at that moment and how many the witness has: the default take's first
// channel's curve, which goes last.
struct TeardownListener
{
    std::vector<std::string>* log;
    std::string name;
    YFCurve* witness = nullptr;
    std::function<void()> onDestroy; // run once, at the first destruction event heard

    void Heard(int type, const std::string& detail, int callbacks)
    {
        std::string line = name + ":" + std::to_string(type) + detail + "/" + std::to_string(callbacks);
        if (witness) line += " w" + std::to_string(witness->CallbackGetCount());
        log->push_back(line);
        if ((type & (int(YFCurveEvent::eDESTROY) | int(YFCurveNodeEvent::eDESTROY))) && onDestroy)
            std::exchange(onDestroy, nullptr)();
    }
    static void OnCurve(YFCurve* curve, YFCurveEvent* event, void* data)
    {
        const std::string range = " " + std::to_string(event->mFirst) + ".." + std::to_string(event->mLast);
        static_cast<TeardownListener*>(data)->Heard(int(event->mType), range, curve->CallbackGetCount());
    }
    static void OnNode(YFCurveNode* node, YFCurveNodeEvent* event, void* data)
    {
        static_cast<TeardownListener*>(data)->Heard(event->mType, "", node->CallbackGetCount());
    }
};

// The object with a second take "Walk" whose translation has a layer; the default take's curves
// carry the object's records.
struct TeardownScene
{
    ObjectPtr object;
    std::vector<std::string> log;
    std::deque<TeardownListener> listeners;

    YFCurveNode* Channel(int take, const char* path)
    {
        return object->GetTakeNode(take)->GetYFCurveNode()->FindRecursive(path);
    }
    // Listens to a node or curve named by its take ("default" or "walk") and channel path, a
    // trailing "+" naming the channel's curve and "layer" the first layer of the walk translation.
    TeardownListener& Listen(const std::string& name)
    {
        const bool walk = name.rfind("walk", 0) == 0;
        TeardownListener& listener = listeners.emplace_back(TeardownListener{&log, name, nullptr, nullptr});
        listener.witness = object->GetDefaultTakeNode()->GetYFCurveNode()->Get(0)->FCurveGet();
        const bool curve = name.back() == '+';
        std::string path = name.substr(name.find(' ') + 1);
        if (curve) path.pop_back();
        YFCurveNode* node = path == "layer"        ? Channel(1, "Lcl Translation")->LayerGet()
                            : path == "layer/X"    ? Channel(1, "Lcl Translation")->LayerGet()->Get(0)
                            : path == "Defaults"   ? object->GetTakeNode(walk ? 1 : 0)->GetYFCurveNode()
                                                   : Channel(walk ? 1 : 0, path.c_str());
        if (curve)
            node->FCurveGet()->CallbackRegister(&TeardownListener::OnCurve, &listener);
        else
            node->CallbackRegister(&TeardownListener::OnNode, &listener);
        return listener;
    }
};

} // namespace

TEST_F(Teardown, ListenersHearWhatTheyHeardWithTheRecordsStillThere)
{
    enum Midway
    {
        eNothing,
        eCurveDestroyed, // the first listener destroys the default take's "Count" curve
        eObjectDestroyed // the object is removing "Walk" when the first listener destroys it
    };
    struct Case
    {
        std::vector<std::string> listen;
        Midway midway;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{}, eNothing, {}},
        {{"walk Tint"}, eNothing, {"walk Tint:2/1 w1"}},
        {{"walk layer"}, eNothing, {"walk layer:2/1 w1"}},
        {{"walk layer/X+"}, eNothing, {"walk layer/X+:16 -1..-1/1 w1", "walk layer/X+:512 -1..-1/1 w1"}},
        {{"default Intensity+"}, eNothing, {"default Intensity+:16 -1..-1/2 w2", "default Intensity+:512 -1..-1/1 w1"}},
        {{"default Defaults"}, eNothing, {"default Defaults:2/1 w1"}},
        {{"walk Intensity+", "default Defaults", "default Lcl Translation", "default Lcl Translation/X+",
          "walk Tint", "walk layer", "walk layer/X+", "default Count+"},
         eNothing,
         {"walk Tint:2/1 w1", "walk layer:2/1 w1", "walk layer/X+:16 -1..-1/1 w1", "walk layer/X+:512 -1..-1/1 w1",
          "walk Intensity+:16 -1..-1/1 w1", "walk Intensity+:512 -1..-1/1 w1", "default Defaults:2/1 w1",
          "default Count+:16 -1..-1/2 w1", "default Count+:512 -1..-1/1 w1", "default Lcl Translation:2/1 w1",
          "default Lcl Translation/X+:16 -1..-1/2 w1", "default Lcl Translation/X+:512 -1..-1/1 w1"}},
        {{"walk Intensity+", "default Count+", "default Lcl Translation/X+"},
         eCurveDestroyed,
         {"walk Intensity+:16 -1..-1/1 w1", "walk Intensity+:512 -1..-1/1 w1", "default Count+:16 -1..-1/2 w1",
          "default Count+:512 -1..-1/1 w1", "default Lcl Translation/X+:16 -1..-1/2 w1",
          "default Lcl Translation/X+:512 -1..-1/1 w1"}},
        {{"walk Intensity+", "walk Tint", "default Lcl Translation/X+"},
         eObjectDestroyed,
         {"walk Tint:2/1 w1", "walk Intensity+:16 -1..-1/1 w1", "walk Intensity+:512 -1..-1/1 w1",
          "default Lcl Translation/X+:16 -1..-1/2 w1", "default Lcl Translation/X+:512 -1..-1/1 w1"}},
        {{"walk Intensity+"}, eObjectDestroyed, {"walk Intensity+:16 -1..-1/1 w1", "walk Intensity+:512 -1..-1/1 w1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.listen));
        TeardownScene scene{MakeObject(), {}, {}};
        scene.object->CreateTakeNode("Walk");
        ASSERT_NE(scene.Channel(1, "Lcl Translation")->LayerCreate(1, true), nullptr);
        for (const std::string& name : c.listen)
            scene.Listen(name);
        if (c.midway == eCurveDestroyed)
        {
            YFCurveNode* count = scene.Channel(0, "Count");
            scene.listeners[0].onDestroy = [count] { count->FCurveReplace(YFCurveCreate()); };
        }
        if (c.midway == eObjectDestroyed)
        {
            scene.listeners[0].onDestroy = [&scene] { scene.object.reset(); };
            scene.object->RemoveTakeNode(1);
            EXPECT_EQ(scene.object, nullptr);
        }
        scene.object.reset();
        EXPECT_EQ(scene.log, c.expected);
    }
}

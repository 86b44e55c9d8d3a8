// The scene's character, control-set plug and pose lists after destructions by every road (the
// scene's calls, the objects' own Destroy, the manager's, a call-out during another list's read),
// step by step beside plain reference lists pruned at every read: the counts, the index of each
// live object and the order must be theirs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "character/character.h"
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// Runs its hook once, at the first notification its plug sends after the plug's owner let go.
class OwnerGoneListener : public YPlug
{
public:
    // All three kinds of notification go to Heard, so whichever comes first after the owner's
    // release runs the hook.
    int PlugStateNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override { return Heard(); }
    int PlugDataNotify(YPlugCallstack*, yPlugAction, YPlug*, void*, void*, int) override { return Heard(); }
    int PlugNotify(YPlugCallstack*, yPlugAction, YPlug*, int, YPlug*, yConnectionType, YPlug*) override
    {
        return Heard();
    }

    // WhenGone sets this to an object's property handler. Heard casts it back to that type without
    // a check, so it must not hold another kind of plug.
    HdlYPlug watched;
    std::function<void()> hook;
    int fired = 0;

private:
    int Heard()
    {
        auto* handler = static_cast<YRyxPropertyHandler*>(watched.GetPlug());
        // Notifications that come while the handler still has its owner are passed over, because
        // GetYRyxObject must return null first. An empty hook means it has already run.
        if (!hook || !handler || handler->GetYRyxObject()) return 1;
        ++fired;
        // The member is emptied before the function is called, so notifications set off by the
        // hook's own destructions stop at the check above instead of running it again.
        std::exchange(hook, nullptr)();
        return 1;
    }
};

enum ListStepKind
{
    kCreateCharacter,
    kCreatePlug,
    kAddNewPose,
    kAddPoseAgain,
    kSceneDestroyCharacter,
    kSceneDestroyPlug,
    kRemovePoseAt,
    kRemovePose,
    kOwnDestroyCharacter,
    kOwnDestroyPlug,
    kManagerDestroyPose,
    // Character `index` is destroyed by the scene while the pose list is read; the call-out from
    // its property handler destroys the last character by its own Destroy, control-set plug 0 by
    // the scene and the last pose through the manager.
    kCallOutDuringPoseRead,
    // Pose `index`, destroyed through the manager, is added to the scene again from its own
    // destruction.
    kAddPoseFromItsDestruction,
};

struct ListStep
{
    ListStepKind kind;
    // A position in the list as it stands when the step runs, not the identity of an object. The
    // creating steps ignore it.
    int index = 0;
};

struct ListCase
{
    const char* name;
    std::vector<ListStep> steps;
};

// An entry's Get returns null once its object is destroyed, so a destruction the model was not
// told about still drops out at the next prune.
template <class T> using ModelList = std::vector<YRyxObjectRef<T>>;

template <class T> ModelList<T>& PrunedModel(ModelList<T>& list)
{
    // Erasing keeps the survivors in order, so an index is a rank among live objects: with C1 to
    // C4 listed and C2 destroyed, index 1 gives C3.
    std::erase_if(list, [](const YRyxObjectRef<T>& ref) { return ref.Get() == nullptr; });
    return list;
}

template <class T> T* ModelAt(ModelList<T>& list, int index)
{
    PrunedModel(list);
    return index >= 0 && index < static_cast<int>(list.size()) ? list[std::size_t(index)].Get() : nullptr;
}

template <class T> void ModelEraseAt(ModelList<T>& list, int index)
{
    // Pruning comes first so that the index counts live objects only. An index out of range
    // changes nothing, as in the step that destroys plug 7.
    PrunedModel(list);
    if (index >= 0 && index < static_cast<int>(list.size())) list.erase(list.begin() + index);
}

template <class T> int ModelFind(ModelList<T>& list, T* object)
{
    PrunedModel(list);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == object) return static_cast<int>(i);
    return -1;
}

// A scene of four characters, three control-set plugs and three poses, and its reference lists.
class SceneLists : public SceneTest, public ::testing::WithParamInterface<ListCase>
{
protected:
    SceneLists()
    {
        // One serial counter names everything, so the start is C1 to C4, then P5, P7 and P9 among
        // the plugs and Pose6, Pose8 and Pose10 among the poses.
        scene = manager.CreateYRyxScene();
        for (int i = 0; i < 4; ++i)
            Run({kCreateCharacter});
        for (int i = 0; i < 3; ++i)
        {
            Run({kCreatePlug});
            Run({kAddNewPose});
        }
    }

    ~SceneLists() override
    {
        for (OwnerGoneListener* listener : listeners)
            listener->Destroy(0);
    }

    void Check(const std::string& where)
    {
        SCOPED_TRACE(where);
        const int characters = scene->GetCharacterCount();
        // A wrong count returns from Check at once and leaves the later lists uncompared, but the
        // test still goes on to its next step.
        ASSERT_EQ(characters, static_cast<int>(PrunedModel(characterModel).size()));
        // The loop runs up to the count itself: one past the end ModelAt gives null, and the scene
        // must do the same.
        for (int i = 0; i <= characters; ++i)
            EXPECT_EQ(scene->GetCharacter(i), ModelAt(characterModel, i)) << "character " << i;
        const int plugs = scene->GetControlSetPlugCount();
        ASSERT_EQ(plugs, static_cast<int>(PrunedModel(plugModel).size()));
        for (int i = 0; i <= plugs; ++i)
            EXPECT_EQ(scene->GetControlSetPlug(i), ModelAt(plugModel, i)) << "plug " << i;
        const int poses = scene->GetPoseCount();
        ASSERT_EQ(poses, static_cast<int>(PrunedModel(poseModel).size()));
        for (int i = 0; i <= poses; ++i)
            EXPECT_EQ(scene->GetPose(i), ModelAt(poseModel, i)) << "pose " << i;
    }

    // A listener that runs the hook when the handler's owner has let go of it.
    void WhenGone(YRyxTakeNodeContainer* object, std::function<void()> hook)
    {
        auto* listener = new OwnerGoneListener;
        listener->watched = HdlYPlug(object->GetPropertyHandler());
        listener->hook = std::move(hook);
        object->GetPropertyHandler()->RegisterNotify(listener);
        listeners.push_back(listener);
    }

    void Run(const ListStep& step)
    {
        const int i = step.index;
        switch (step.kind)
        {
        case kCreateCharacter:
        {
            const int made = scene->CreateCharacter(("C" + std::to_string(++serial)).c_str());
            // The returned index must be the live count before the addition, so a new object goes
            // to the end. In CreateAfterDestroy all four characters are gone first, and the next
            // creation must return 0.
            EXPECT_EQ(made, static_cast<int>(PrunedModel(characterModel).size()));
            characterModel.emplace_back(scene->GetCharacter(made));
            break;
        }
        case kCreatePlug:
        {
            const int made = scene->CreateControlSetPlug(("P" + std::to_string(++serial)).c_str());
            EXPECT_EQ(made, static_cast<int>(PrunedModel(plugModel).size()));
            plugModel.emplace_back(scene->GetControlSetPlug(made));
            break;
        }
        case kAddNewPose:
        {
            YRyxPose* pose = manager.CreateYRyxPose(("Pose" + std::to_string(++serial)).c_str(), false);
            EXPECT_TRUE(scene->AddPose(pose));
            poseModel.emplace_back(pose);
            break;
        }
        case kAddPoseAgain:
            EXPECT_FALSE(scene->AddPose(ModelAt(poseModel, i)));
            break;
        case kSceneDestroyCharacter:
            // The model is edited before the scene destroys the object. Done afterwards, the prune
            // in ModelEraseAt would already have dropped it, and the index would hit its
            // successor: from C1, C2, C3, destroying index 1 would leave only C1.
            ModelEraseAt(characterModel, i);
            scene->DestroyCharacter(i);
            break;
        case kSceneDestroyPlug:
            ModelEraseAt(plugModel, i);
            scene->DestroyControlSetPlug(i);
            break;
        case kRemovePoseAt:
        {
            // Read before the model changes, since it is the expected result: true for a listed
            // pose, false for an index past the end.
            const bool listed = ModelAt(poseModel, i) != nullptr;
            ModelEraseAt(poseModel, i);
            EXPECT_EQ(scene->RemovePose(i), listed);
            break;
        }
        case kRemovePose:
        {
            YRyxPose* pose = ModelAt(poseModel, i);
            ModelEraseAt(poseModel, i);
            EXPECT_TRUE(scene->RemovePose(pose));
            EXPECT_FALSE(scene->RemovePose(pose));
            break;
        }
        case kOwnDestroyCharacter:
            // The model needs no edit here because its reference goes null by itself. ModelAt's
            // result is used unchecked, so the step's index must be in range.
            ModelAt(characterModel, i)->Destroy();
            break;
        case kOwnDestroyPlug:
            ModelAt(plugModel, i)->Destroy();
            break;
        case kManagerDestroyPose:
            EXPECT_TRUE(manager.DestroyYRyxPose(ModelAt(poseModel, i)));
            break;
        case kCallOutDuringPoseRead:
        {
            int fired = 0;
            // The hook runs inside the DestroyCharacter call below, while this frame and its
            // counter still exist. Its first Check demands that the scene has already dropped the
            // character being destroyed.
            WhenGone(ModelAt(characterModel, i),
                     [this, &fired]
                     {
                         ++fired;
                         Check("call-out, before its destructions");
                         ModelAt(characterModel, static_cast<int>(PrunedModel(characterModel).size()) - 1)->Destroy();
                         ModelEraseAt(plugModel, 0);
                         scene->DestroyControlSetPlug(0);
                         manager.DestroyYRyxPose(ModelAt(poseModel, static_cast<int>(PrunedModel(poseModel).size()) - 1));
                         Check("call-out, after its destructions");
                     });
            // The count is read again at each turn because the hook shortens the list. With three
            // poses, the hook fires at p 1 and destroys the last, the count falls to 2 and the
            // loop ends. At least two poses are needed for it to fire.
            for (int p = 0; p < scene->GetPoseCount(); ++p)
            {
                EXPECT_EQ(scene->GetPose(p), ModelAt(poseModel, p)) << "pose read " << p;
                if (p != 1) continue;
                ModelEraseAt(characterModel, i);
                scene->DestroyCharacter(i);
            }
            EXPECT_EQ(fired, 1);
            break;
        }
        case kAddPoseFromItsDestruction:
        {
            YRyxPose* pose = ModelAt(poseModel, i);
            int fired = 0;
            WhenGone(pose,
                     [this, pose, &fired]
                     {
                         ++fired;
                         // The model decides the expected answer: the scene must accept the pose
                         // if its reference has already gone null, and refuse it if the pose still
                         // counts as listed.
                         EXPECT_EQ(scene->AddPose(pose), ModelFind(poseModel, pose) < 0);
                         poseModel.emplace_back(pose);
                         Check("added back from its destruction");
                     });
            manager.DestroyYRyxPose(pose);
            EXPECT_EQ(fired, 1);
            break;
        }
        }
    }

    YRyxScene* scene = nullptr;
    ModelList<YRyxCharacter> characterModel;
    ModelList<YRyxControlSetPlug> plugModel;
    ModelList<YRyxPose> poseModel;
    std::vector<OwnerGoneListener*> listeners;
    int serial = 0;
};

TEST_P(SceneLists, MatchPlainListsPrunedAtEveryRead)
{
    Check("start");
    int n = 0;
    for (const ListStep& step : GetParam().steps)
    {
        Run(step);
        Check("after step " + std::to_string(n++));
    }
}

// Indexes follow the shrinking lists. In SceneCalls, destroying character 1 leaves C1, C3, C4,
// destroying 0 leaves C3, C4, creating adds C11, and destroying 2 takes C11 away again.
const ListCase kListCases[] = {
    {"SceneCalls",
     {{kSceneDestroyCharacter, 1}, {kSceneDestroyCharacter, 0}, {kCreateCharacter}, {kSceneDestroyCharacter, 2},
      {kSceneDestroyPlug, 2}, {kSceneDestroyPlug, 7}, {kRemovePoseAt, 0}, {kRemovePoseAt, 5}, {kRemovePose, 1},
      {kAddPoseAgain, 0}}},
    {"OwnDestroy",
     {{kOwnDestroyCharacter, 1}, {kOwnDestroyCharacter, 0}, {kCreateCharacter}, {kOwnDestroyCharacter, 2},
      {kOwnDestroyPlug, 0}, {kOwnDestroyPlug, 1}, {kCreatePlug}}},
    {"ManagerDestroy",
     {{kManagerDestroyPose, 1}, {kAddPoseAgain, 1}, {kAddNewPose}, {kManagerDestroyPose, 0}, {kRemovePose, 0},
      {kManagerDestroyPose, 0}}},
    {"CreateAfterDestroy",
     {{kOwnDestroyCharacter, 3}, {kOwnDestroyCharacter, 0}, {kOwnDestroyCharacter, 0}, {kOwnDestroyCharacter, 0},
      {kCreateCharacter}, {kCreateCharacter}, {kManagerDestroyPose, 2}, {kAddNewPose}, {kAddNewPose},
      {kOwnDestroyCharacter, 1}, {kCreateCharacter}}},
    {"MixedRoads",
     {{kOwnDestroyCharacter, 2}, {kSceneDestroyCharacter, 2}, {kManagerDestroyPose, 0}, {kRemovePoseAt, 1},
      {kOwnDestroyPlug, 2}, {kSceneDestroyPlug, 0}, {kCreateCharacter}, {kAddNewPose}}},
    {"CallOutDuringAnotherListsRead", {{kCallOutDuringPoseRead, 0}, {kCreatePlug}, {kCallOutDuringPoseRead, 1}}},
    {"PoseAddedFromItsDestruction", {{kAddPoseFromItsDestruction, 1}, {kAddNewPose}, {kAddPoseFromItsDestruction, 0}}},
};

// GoogleTest builds test names from these strings, so a case name must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Roads, SceneLists, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

} // namespace

// Version 5 writes of joints of another rotation order than XYZ, whose rotations the write converts
// to Euler XYZ one take at a time: N joints keyed on their three rotation axes every tenth frame of
// a take of F frames, the take converted at every frame. N = 100 and 1,000 with F = 300, and F = 300
// and 3,000 with N = 100 (each pair 10 times apart), beside the same scene in Euler XYZ, which the
// write leaves as it is. Reported with the file's size, bytes per joint and the write's peak resident
// memory.
#include "fcurve/yfcurve.h"
#include "io/yryxexporter.h"
#include "ryxformat/ryxformat.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

#include "bench/benchutil.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

using namespace ryxsdk_600;

namespace
{
YTime RotationOrderFrame(int frame)
{
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eMode30);
    return period * frame;
}

struct RotationOrderScene
{
    RotationOrderScene(int joints, int frames, bool converted) : joints(joints)
    {
        YRyxFormat_Register();
        scene = manager.CreateYRyxScene();
        scene->GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
        YRyxNode* parent = scene->GetRootNode();
        for (int i = 0; i < joints; ++i)
        {
            YRyxNode* joint = manager.CreateYRyxNode(("joint " + std::to_string(i)).c_str());
            YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
            skeleton->SetSkeletonType(i == 0 ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
            joint->SetNodeAttribute(skeleton);
            joint->SetRotationOrder(YRyxNode::eSourceSet, converted ? ERotationOrder(1 + i % 5) : eEulerXYZ);
            // a chain of twenty-joint limbs under the root
            (i % 20 == 0 ? scene->GetRootNode() : parent)->AddChild(joint);
            parent = joint;
        }
        scene->CreateTake("Take 001");
        YRyxTakeInfo info;
        info.mName = "Take 001";
        info.mLocalTimeSpan.Set(YTime(0), RotationOrderFrame(frames));
        scene->SetTakeInfo(info);
        const int keys = frames / 10 + 1;
        for (int i = 0; i < scene->GetEntity()->GetNodeCount(); ++i)
        {
            YRyxNode* node = scene->GetEntity()->GetNode(i);
            if (node == scene->GetRootNode()) continue;
            node->SetCurrentTakeNode("Take 001");
            YRyxTakeNode* take = node->GetCurrentTakeNode();
            YFCurve* curves[3] = {take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
            for (int c = 0; c < 3; ++c)
            {
                if (!curves[c]->KeyModifyBegin(keys)) std::abort();
                for (int k = 0; k < keys; ++k)
                    curves[c]->KeyGetPtr(k)->Set(RotationOrderFrame(10 * k), double((k * 37 + c * 11 + i) % 90 - 45));
                curves[c]->KeyModifyEnd(keys);
            }
            node->SetCurrentTakeNode(0);
        }
        path = ryxbench::TempFolder("ryxorders") + "/j" + std::to_string(joints) + "f" + std::to_string(frames) +
               (converted ? "_orders" : "_xyz") + ".ryx";
    }

    bool Write()
    {
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(path.c_str());
        exporter->SetFileFormat(YRyxExporter::eRyx5Binary);
        const bool written = exporter->Export(*scene);
        manager.DestroyYRyxExporter(exporter);
        return written;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = nullptr;
    int joints;
    std::string path;
};

// One scene at a time, made on first use of its size.
RotationOrderScene& RotationOrderSceneOf(int joints, int frames, bool converted)
{
    static std::unique_ptr<RotationOrderScene> scene;
    static std::tuple<int, int, bool> size;
    if (!scene || size != std::tuple{joints, frames, converted})
    {
        scene.reset();
        scene = std::make_unique<RotationOrderScene>(joints, frames, converted);
        size = {joints, frames, converted};
    }
    return *scene;
}

void BM_Version5RotationOrders(benchmark::State& state)
{
    RotationOrderScene& scene = RotationOrderSceneOf(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    const ryxbench::ResidentGrowth growth;
    for (auto _ : state)
        if (!scene.Write()) state.SkipWithError("write failed");
    const double bytes = double(std::filesystem::file_size(scene.path));
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["bytes_per_joint"] = bytes / double(scene.joints);
    state.counters["peak_MB"] = growth.MB();
}

BENCHMARK(BM_Version5RotationOrders)
    ->ArgNames({"joints", "frames", "orders"})
    ->Args({100, 300, 0})
    ->Args({100, 300, 1})
    ->Args({1000, 300, 0})
    ->Args({1000, 300, 1})
    ->Args({100, 3000, 0})
    ->Args({100, 3000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

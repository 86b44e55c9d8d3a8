// Test helpers of the ASF and AMC formats: reads and writes through the readers and writers with
// one shared option set, skeletons read straight from text, and the curves a read left on a node.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/yryxmocaptest.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxfileacclaimasf.h"
#include "mocap/yryxreaderacclaimamc.h"
#include "mocap/yryxreaderacclaimasf.h"
#include "mocap/yryxwriteracclaimamc.h"
#include "mocap/yryxwriteracclaimasf.h"
#include "scene/yryxnode.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ryxacclaimtest
{
using namespace ryxsdk_600;
using namespace ryxmocaptest;

// T and R of a node at one time.
using Pose = std::array<double, 6>;

struct OptionsDeleter
{
    void operator()(YStreamOptions* options) const
    {
        if (options) options->Destroy(0);
    }
};
using Options = std::unique_ptr<YStreamOptionsMotion, OptionsDeleter>;

struct SkeletonDeleter
{
    void operator()(YRyxAsfScene* scene) const
    {
        if (scene) scene->Destroy(0);
    }
};
using Skeleton = std::unique_ptr<YRyxAsfScene, SkeletonDeleter>;

class AcclaimTest : public MocapTest
{
protected:
    // The skeleton the file object reads from the text; null when the read fails.
    Skeleton ParseAsf(const std::string& text, bool removeDummies = false)
    {
        const std::string path = Put("parsed.asf", text);
        YRyxFileAcclaimAsf file(false);
        if (file.Open(path.c_str(), "r") != 0) return nullptr;
        Skeleton skeleton(new YRyxAsfScene);
        if (!file.Read(skeleton.get(), removeDummies)) return nullptr;
        return skeleton;
    }

    // Opens, takes the default options, lets the test change them, reads; the options stay with
    // the test (they hold the skeleton). Null options when the open or the read fails; the reader's
    // last error goes to error.
    Options ReadAsf(const std::string& path, const std::function<void(YStreamOptionsMotion&)>& adjust = {},
                    int* error = nullptr, YRyxScene* scene = nullptr)
    {
        YRyxReaderAcclaimAsf reader(m_manager);
        if (!reader.FileOpen(path.c_str())) return nullptr;
        Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
        if (adjust) adjust(*options);
        const bool ok = reader.Read(scene ? *scene : *m_scene, options.get());
        if (error) *error = reader.GetLastErrorID();
        return ok ? std::move(options) : nullptr;
    }

    // Reads the motion with the skeleton of the given options: the file's own options take the
    // skeleton over for the read (not owning it).
    bool ReadAmc(const std::string& path, YStreamOptionsMotion& skeletonOptions, int* error = nullptr,
                 const std::function<void(YStreamOptionsMotion&)>& adjust = {}, YRyxScene* scene = nullptr)
    {
        YRyxReaderAcclaimAmc reader(m_manager);
        if (!reader.FileOpen(path.c_str())) return false;
        Options options(static_cast<YStreamOptionsMotion*>(reader.GetReadOptions(true)));
        if (!options)
        {
            if (error) *error = reader.GetLastErrorID();
            return false;
        }
        options->SetASFScene(skeletonOptions.GetASFScene(), false);
        if (adjust) adjust(*options);
        const bool ok = reader.Read(scene ? *scene : *m_scene, options.get());
        if (error) *error = reader.GetLastErrorID();
        return ok;
    }

    // The ASF and then the AMC file written from the scene with one option set.
    bool WriteAsfAmc(const std::string& asf, const std::string& amc, int frames, YTime start, double rate,
                     const std::function<void(YStreamOptionsMotion&)>& adjust = {}, int* error = nullptr)
    {
        YRyxWriterAcclaimAsf asfWriter(m_manager);
        YRyxWriterAcclaimAmc amcWriter(m_manager);
        Options options(static_cast<YStreamOptionsMotion*>(asfWriter.GetWriteOptions()));
        options->SetFrameCount(frames);
        options->SetStart(start);
        options->SetTimeMode(YTime::eModeGlobal, rate);
        if (adjust) adjust(*options);
        bool ok = asfWriter.FileCreate(asf.c_str()) && asfWriter.Write(*m_scene, options.get());
        if (error) *error = asfWriter.GetLastErrorID();
        ok = asfWriter.FileClose() && ok;
        if (!ok) return false;
        ok = amcWriter.FileCreate(amc.c_str()) && amcWriter.Write(*m_scene, options.get());
        if (error) *error = amcWriter.GetLastErrorID();
        return amcWriter.FileClose() && ok;
    }

    // The node's current-take translation and rotation at the time.
    static Pose PoseAt(YRyxNode* node, YTime time)
    {
        Pose pose{};
        YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        if (!take) return pose;
        YFCurve* curves[6] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
        for (size_t i = 0; i < 6; ++i)
            pose[i] = curves[i] ? curves[i]->Evaluate(time) : -999.0;
        return pose;
    }

    static void ExpectPose(const Pose& actual, const Pose& expected, double tolerance, const std::string& label)
    {
        for (size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << label << " channel " << i;
    }

    YRyxNode* Node(const char* name) const { return m_scene->GetRootNode()->FindChild(name, true); }
};

} // namespace ryxacclaimtest

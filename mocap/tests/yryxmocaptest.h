// Test helpers of the motion-capture formats: a temporary folder with a manager and a scene,
// marker scenes keyed frame by frame, reads and writes through the marker bases, and the values a
// read left in the scene.
#pragma once

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurveglobal.h"
#include "foundation/tests/tempfolderfixture.h"
#include "foundation/yryxxmatrix.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/tests/yryxwrittentext.h"
#include "mocap/yryxmocapregistration.h"
#include "mocap/yryxreadermotionanalysistrc.h"
#include "mocap/yryxreadermotionbase.h"
#include "mocap/yryxwritermotionbase.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxopticalreference.h"
#include "scene/yryxscene.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ryxmocaptest
{
using namespace ryxsdk_600;

// X, Y, Z and W (1 occluded) of one marker in one frame.
using Point = std::array<double, 4>;
using Frames = std::vector<Point>;

inline std::string DataPath(const std::string& name)
{
    return std::string(RYX_MOCAP_TEST_DATA) + "/" + name;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline YTime Seconds(double seconds)
{
    YTime time;
    time.SetSecondDouble(seconds);
    return time;
}

// What a marker file's ReadHeader gave.
struct HeaderRead
{
    bool ok = false;
    int markers = -1;
    int frames = -1;
    double rate = 0.0;
    double scale = 0.0;
    YTime start = YTime(-1);
};

inline HeaderRead ReadHeaderOf(IYRyxFileMotionBase& file)
{
    HeaderRead header;
    header.ok = file.ReadHeader(header.markers, header.start, header.frames, header.rate, header.scale);
    return header;
}

// The first node of the name (without its namespace) at or below the node, depth first.
inline YRyxNode* FindNode(YRyxNode* node, const std::string& name)
{
    if (!node) return nullptr;
    if (name == node->GetNameWithoutNameSpacePrefix().ToChars()) return node;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (YRyxNode* found = FindNode(node->GetChild(i), name)) return found;
    return nullptr;
}

// The node and every node below it, level by level.
inline std::vector<YRyxNode*> NodesBelow(YRyxNode* node)
{
    std::vector<YRyxNode*> nodes{node};
    for (size_t i = 0; i < nodes.size(); ++i)
        for (int c = 0; c < nodes[i]->GetChildCount(); ++c)
            nodes.push_back(nodes[i]->GetChild(c));
    return nodes;
}

// One frame at the rate, as the motion options give it.
inline YTime PeriodOf(double rate)
{
    YStreamOptionsMotion options;
    options.SetTimeMode(YTime::eModeGlobal, rate);
    return options.GetFramePeriod();
}

// The two nodes' global matrices agree at each frame from the start.
inline void ExpectSameGlobalMotion(YRyxNode* a, YRyxNode* b, YTime start, YTime period, int frames,
                                   double tolerance, const std::string& label)
{
    ASSERT_TRUE(a && b) << label;
    for (int f = 0; f < frames; ++f)
    {
        const YRyxXMatrix ma = a->GetGlobalFromCurrentTake(start + period * f);
        const YRyxXMatrix mb = b->GetGlobalFromCurrentTake(start + period * f);
        const double* da = ma;
        const double* db = mb;
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(da[k], db[k], tolerance * (1.0 + std::fabs(da[k])))
                << label << " frame " << f << " element " << k;
    }
}

// A skeleton joint (a root when root) under the parent with the default translation and rotation,
// the take made and current on it.
inline YRyxNode* AddSkeletonJoint(YRyxSdkManager& manager, YRyxNode* parent, const char* name, bool root,
                                  const YRyxVector4& t, const YRyxVector4& r, const char* take)
{
    YRyxNode* joint = manager.CreateYRyxNode(name);
    YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
    skeleton->SetSkeletonType(root ? YRyxSkeleton::eRoot : YRyxSkeleton::eLimbNode);
    joint->SetNodeAttribute(skeleton);
    joint->SetDefaultT(t);
    joint->SetDefaultR(r);
    parent->AddChild(joint);
    joint->CreateTakeNode(take);
    joint->SetCurrentTakeNode(take);
    return joint;
}

// The translation and Euler rotation curves (X, Y, Z each) of the node's current take.
inline std::array<YFCurve*, 6> TransformCurves(YRyxNode* node)
{
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    return {take->GetTranslationX(),   take->GetTranslationY(),   take->GetTranslationZ(),
            take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ()};
}

// Whether the exporter's row writes motion: its default options are motion options.
inline bool IsMotionExporterRow(int writer)
{
    YRyxSdkManager manager;
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    exporter->SetFileFormat(writer);
    YStreamOptions* options = exporter->GetExportOptions();
    const bool motion = options && options->Is(YStreamOptionsMotion::ClassId);
    if (options) options->Destroy(0);
    manager.DestroyYRyxExporter(exporter);
    return motion;
}

// Reads keep every key while it lives: the constant-key reducer is turned off.
class ReducerOff
{
public:
    ReducerOff() : m_was(YFCURVE_GetUseConstantKeyReducer()) { YFCURVE_SetUseConstantKeyReducer(false); }
    ~ReducerOff() { YFCURVE_SetUseConstantKeyReducer(m_was); }
    ReducerOff(const ReducerOff&) = delete;
    ReducerOff& operator=(const ReducerOff&) = delete;

private:
    bool m_was;
};

// A fresh temporary folder, a manager and a scene per test; the TRC reader's switches put back.
class MocapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        YRyxMocap_RegisterFormats();
        m_folder = std::make_unique<TestFolder>("ryxmocap");
        ASSERT_FALSE(m_folder->Path().empty());
        m_dir = m_folder->Path();
        m_scene = m_manager.CreateYRyxScene();
        m_loadTC = YRyxReaderMotionAnalysisTrc::smLoadTCFile;
        m_doNotAsk = YRyxReaderMotionAnalysisTrc::smDoNotAskForTCFile;
    }

    void TearDown() override
    {
        YRyxReaderMotionAnalysisTrc::smLoadTCFile = m_loadTC;
        YRyxReaderMotionAnalysisTrc::smDoNotAskForTCFile = m_doNotAsk;
        m_folder.reset();
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // Writes the text as a file of the folder and returns its path.
    std::string Put(const std::string& name, const std::string& content) const
    {
        WriteFile(Path(name), content);
        return Path(name);
    }

    // Opens, asks for the default options, lets the test change them, reads.
    bool ReadInto(YRyxReaderMotionBase& reader, const std::string& path,
                  const std::function<void(YStreamOptionsMotion&)>& adjust = {}, YRyxScene* scene = nullptr)
    {
        if (!reader.FileOpen(path.c_str())) return false;
        YStreamOptions* options = reader.GetReadOptions(true);
        if (!options) return false;
        if (adjust) adjust(static_cast<YStreamOptionsMotion&>(*options));
        const bool ok = reader.Read(scene ? *scene : *m_scene, options);
        options->Destroy(0);
        return ok;
    }

    // Creates the file, takes the default options with the take's frames, lets the test change
    // them, writes and closes.
    bool WriteFrom(YRyxWriterMotionBase& writer, const std::string& path, int frames, YTime start,
                   double rate, const std::function<void(YStreamOptionsMotion&)>& adjust = {})
    {
        if (!writer.FileCreate(path.c_str())) return false;
        YStreamOptions* options = writer.GetWriteOptions();
        auto& motion = static_cast<YStreamOptionsMotion&>(*options);
        motion.SetFrameCount(frames);
        motion.SetStart(start);
        motion.SetTimeMode(YTime::eModeGlobal, rate);
        if (adjust) adjust(motion);
        const bool ok = writer.Write(*m_scene, options);
        options->Destroy(0);
        // The exporter fails an export whose FileClose does: a closed file answers true.
        const bool closed = writer.FileClose();
        return ok && closed;
    }

    // A marker node under the parent, keyed once per frame in the take (made current), selected.
    YRyxNode* AddMarker(YRyxNode* parent, const std::string& name, const Frames& frames, YTime start,
                        YTime period, const char* take = "Take")
    {
        YRyxNode* node = m_manager.CreateYRyxNode(name.c_str());
        YRyxMarker* marker = m_manager.CreateYRyxMarker();
        marker->SetType(YRyxMarker::eOpticalMarker);
        node->SetNodeAttribute(marker);
        parent->AddChild(node);
        node->CreateTakeNode(take);
        node->SetCurrentTakeNode(take);
        YRyxTakeNode* takeNode = node->GetCurrentTakeNode();
        YFCurve* curves[4] = {takeNode->GetTranslationX(), takeNode->GetTranslationY(),
                              takeNode->GetTranslationZ(), takeNode->GetOcclusion()};
        const int n = int(frames.size());
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_TRUE(curves[c]->KeyModifyBegin(n));
            for (int f = 0; f < n; ++f)
                curves[c]->KeySet(f, start + period * f, float(frames[size_t(f)][size_t(c)]),
                                  c == 3 ? unsigned(YFCURVE_INTERPOLATION_CONSTANT)
                                         : unsigned(YFCURVE_INTERPOLATION_CUBIC));
            curves[c]->KeyModifyEnd(n);
        }
        node->SetSelected(true);
        return node;
    }

    // A parent with an optical reference under the scene root, unselected.
    YRyxNode* AddMarkerSet(const char* name = "Set")
    {
        YRyxNode* parent = m_manager.CreateYRyxNode(name);
        parent->SetNodeAttribute(m_manager.CreateYRyxOpticalReference());
        m_scene->GetRootNode()->AddChild(parent);
        return parent;
    }

    // The node a read put under the scene root, by full name.
    YRyxNode* TopNode(const std::string& name) const
    {
        YRyxNode* root = m_scene->GetRootNode();
        for (int i = 0; i < root->GetChildCount(); ++i)
            if (name == root->GetChild(i)->GetName()) return root->GetChild(i);
        return nullptr;
    }

    // The names of a node's children, without "Model::".
    static std::vector<std::string> ChildNames(YRyxNode* parent)
    {
        std::vector<std::string> names;
        for (int i = 0; parent && i < parent->GetChildCount(); ++i)
            names.push_back(parent->GetChild(i)->GetNameWithoutNameSpacePrefix().ToChars());
        return names;
    }

    // The current take's X, Y, Z and occlusion of a read marker, evaluated at each frame time.
    static Frames Sample(YRyxNode* node, YTime start, YTime period, int n)
    {
        Frames frames;
        YRyxTakeNode* take = node ? node->GetCurrentTakeNode() : nullptr;
        if (!take) return frames;
        YFCurve* curves[4] = {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
                              take->GetOcclusion()};
        for (int f = 0; f < n; ++f)
        {
            Point point{};
            for (int c = 0; c < 4; ++c)
                point[size_t(c)] = curves[c] ? curves[c]->Evaluate(start + period * f) : -99.0;
            frames.push_back(point);
        }
        return frames;
    }

    // Each coordinate within the tolerance (absolute plus relative), occlusion exactly.
    static void ExpectFrames(const Frames& actual, const Frames& expected, double tolerance,
                             const std::string& label)
    {
        ASSERT_EQ(actual.size(), expected.size()) << label;
        for (size_t f = 0; f < expected.size(); ++f)
        {
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(actual[f][c], expected[f][c], tolerance * (1.0 + std::abs(expected[f][c])))
                    << label << " frame " << f << " axis " << c;
            EXPECT_EQ(actual[f][3], expected[f][3]) << label << " frame " << f;
        }
    }

    YRyxSdkManager m_manager;
    YRyxScene* m_scene = nullptr;
    std::string m_dir;
    std::unique_ptr<TestFolder> m_folder;

private:
    bool m_loadTC = true;
    bool m_doNotAsk = false;
};

} // namespace ryxmocaptest

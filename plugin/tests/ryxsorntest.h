// What the plug-in's tests share: a host session with a fresh folder as the master and
// configuration directory, the hostile texts that names from files may hold, and the program's
// own folder for the parameter object's save at exit.
#pragma once

#include "foundation/tests/tempfolderfixture.h"
#include "foundation/ylibglobal.h"
#include "sornapi/sornapi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// The parameter object saves when the program ends, into the configuration directory current then:
// the program points both directories at a folder of its own, removed after the last test, so that
// save writes nothing anywhere.
class PluginTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_folder = std::make_unique<TestFolder>("ryxplugintest");
        ASSERT_FALSE(m_folder->Path().empty());
        m_dir = m_folder->Path();
        ryxsdk_600::YLib_SetMasterDirectory((m_dir + "/").c_str());
        ryxsdk_600::YLib_SetConfigDirectory((m_dir + "/").c_str());
    }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<TestFolder> m_folder;
    std::string m_dir;
};

inline ::testing::Environment* const gPluginTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new PluginTestEnvironment);

// A fresh host session (empty scene, UI, record, no queued answers) with its output captured, and a
// fresh folder as the master and configuration directory.
class PluginTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        host().resetSession();
        host().setOutput(&m_out);
        host().setErrorOutput(&m_err);
    }
    void TearDown() override
    {
        host().resetSession();
        TempFolderTest::TearDown();
    }

    static HHost& host() { return HHost::instance(); }
    static HResponder& user() { return host().responder(); }
    static std::vector<std::string> commands() { return host().record().commands(); }
    static std::vector<HRecordEntry> dialogs() { return host().record().dialogs(); }
    // A window that a command smuggled into a text would delete.
    static void MakeTargetWindow()
    {
        HValue ignored;
        ASSERT_TRUE(host().execute("window RYXIMPORTWINDOW", false, false, ignored));
    }
    static bool TargetWindowExists() { return host().ui().window("RYXIMPORTWINDOW") != nullptr; }
    // The plug-in's log of the run, in the test's folder.
    std::string Log() const { return ReadFile(Path("ryxsornlog.txt")); }
    // How often the part stands in the text.
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::ostringstream m_out;
    std::ostringstream m_err;
};

// A box of one quad with UVs, assigned to the phong "shiny" through "shinySG": the start of a
// scene for tests of textures connected to it.
inline std::string ShinyBoxScene()
{
    return "node transform box\nnode mesh boxShape -parent |box\n"
           "mesh |box|boxShape -points 0 0 0 1 0 0 1 1 0 0 1 0 -polygons 4 0 1 2 3\n"
           "uvSet |box|boxShape map1 -uvs 0 0 1 0 1 1 0 1 -ids 0 1 2 3\n"
           "node phong shiny\nnode shadingGroup shinySG\nconnect shiny.outColor shinySG.surfaceShader\n"
           "member shinySG |box|boxShape\n";
}

// Texts that names and messages read from files may hold: a smuggled command, quotes, backslashes,
// line ends, tabs, and the characters the host's language treats specially outside strings.
inline const std::vector<std::string>& HostileTexts()
{
    static const std::vector<std::string> texts = {
        "\"; deleteUI RYXIMPORTWINDOW; \"",
        "a\\\"; deleteUI RYXIMPORTWINDOW; \\\"",
        "back\\slash\\",
        "line\nfeed\rand\ttab",
        "$var `deleteUI RYXIMPORTWINDOW` = ; |a|b.c[0]",
        "  blanks at both ends  ",
        std::string(300, 'x') + "\"",
        "",
    };
    return texts;
}

// Sets (or, with a null value, unsets) an environment variable for the object's lifetime.
using PluginEnv = ScopedEnv;

// A file read into an SDK scene of plug-in nodes the way the import reads it, with nothing built in
// the host: for tests that look at what a file holds (the import object destroys its scene when
// the import ends). GetScene is null when the file did not load.
#include "io/yryximporter.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornnode.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "ryxformat/yryxformatregistration.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "sornapi/hscenefile.h"

class RyxSornReadBack
{
public:
    explicit RyxSornReadBack(const std::string& file) : m_manager(RyxSornSdkManager::eImport)
    {
        ryxsdk_600::YRyxImporter* importer = m_manager.CreateYRyxImporter();
        ryxsdk_600::YRyxScene* scene = m_manager.CreateYRyxScene();
        if (importer && scene && importer->Initialize(file.c_str()) && importer->Import(*scene)) m_scene = scene;
        if (importer) m_manager.DestroyYRyxImporter(importer);
    }
    RyxSornReadBack(const RyxSornReadBack&) = delete;
    RyxSornReadBack& operator=(const RyxSornReadBack&) = delete;
    ryxsdk_600::YRyxScene* GetScene() const { return m_scene; }

private:
    RyxSornSdkManager m_manager;
    ryxsdk_600::YRyxScene* m_scene = nullptr;
};

// The export's parameters as the export tests start from: defaults, no selection, hard edges or
// inheritance bypass, dialogs on, master scale 1, no constant-key reduction, no pivot nulls.
inline void ResetExportParametersForTests()
{
    RyxSornUserParams* params = RyxSornUserParams::Instance();
    params->ResetExport();
    for (auto index : {RyxSornUserParams::kExportSelectionOnly, RyxSornUserParams::kExportHardEdges,
                       RyxSornUserParams::kExportBypassRrsInheritance})
        params->SetBoolParam(index, false);
    params->SetBoolParam(RyxSornUserParams::kExportShowUI, true);
    params->SetDoubleParam(ryxsdk_600::YRyxUserParams::kExportMasterScale, 1.0);
    params->SetBoolParam(ryxsdk_600::YRyxUserParams::kExportApplyCstKeyRed, false);
    params->SetBoolParam(ryxsdk_600::YRyxUserParams::kExportPivotToNull, false);
}

// The export's parameters as the export tests start from (and as they leave them), the RYX formats
// registered.
class ExportPassTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ryxsdk_600::YRyxFormat_Register();
        ResetExportParametersForTests();
    }
    void TearDown() override
    {
        RyxSornUserParams::Instance()->ResetExport();
        PluginTest::TearDown();
    }
};

// An import object with an SDK scene of its manager and the pass log open, the parameters reset and
// dialogs off: for tests that run the import's passes on hand-built SDK and host scenes.
class ImportPassTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        Params()->Reset();
        Params()->SetBoolParam(RyxSornUserParams::kImportShowUI, false);
        m_scene = Manager().CreateYRyxScene();
        m_import.OpenPassLog();
    }
    void TearDown() override
    {
        Manager().DestroyYRyxScene(m_scene, true);
        Params()->Reset();
        PluginTest::TearDown();
    }
    static RyxSornUserParams* Params() { return RyxSornUserParams::Instance(); }
    RyxSornSdkManager& Manager() { return m_import.GetSdkManager(); }
    static void LoadHost(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
    // An SDK node bound to the host node of that path (none for an empty path), under the root
    // unless a parent is given.
    RyxSornNode* Add(const char* name, const char* hostPath = "", ryxsdk_600::YRyxNode* parent = nullptr)
    {
        auto* node = static_cast<RyxSornNode*>(Manager().CreateYRyxNode(name));
        (parent ? parent : m_scene->GetRootNode())->AddChild(node);
        HDagPath path;
        if (*hostPath && ExtractPath(hostPath, path)) node->SetDagPath(&path);
        return node;
    }

    RyxSornImport m_import;
    ryxsdk_600::YRyxScene* m_scene = nullptr;
};

// Loads the plug-in into the host from the folder (given with its trailing "/"): a stand-in library
// file is made there, and SORN_PLUG_IN_PATH names the folder until path is reset. False when the
// plug-in did not initialise.
#include "plugin/ryxsorn.h"
#include "plugin/ryxsorncommand.h"
#include <fstream>
#include <memory>
inline bool LoadPluginFrom(const std::string& folder, HObject& plugin, std::unique_ptr<PluginEnv>& path)
{
    std::ofstream(folder + "ryxsorn65.so").put('x');
    std::string slashless = folder;
    slashless.pop_back();
    path = std::make_unique<PluginEnv>("SORN_PLUG_IN_PATH", slashless.c_str());
    plugin = HHost::instance().addPlugin("ryxsorn65.so");
    return static_cast<bool>(RyxSornPlugin::Initialize(plugin));
}
// Unloads what LoadPluginFrom loaded and restores the plug-in path.
inline void UnloadPlugin(HObject& plugin, std::unique_ptr<PluginEnv>& path)
{
    EXPECT_TRUE(RyxSornPlugin::Uninitialize(plugin));
    EXPECT_TRUE(HHost::instance().removePlugin(plugin).empty());
    path.reset();
}

// The plug-in loaded into the host from the test's folder, where its settings file and log go;
// unloaded, with the importer it may hold, after the test.
class LoadedPluginTest : public PluginTest
{
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        ASSERT_TRUE(LoadPluginFrom(Path(""), m_plugin, m_pluginPath));
    }
    void TearDown() override
    {
        CommandImportBase::DestroyImporter();
        UnloadPlugin(m_plugin, m_pluginPath);
        PluginTest::TearDown();
    }
    HObject m_plugin;
    std::unique_ptr<PluginEnv> m_pluginPath;
};

// Adds under the scene's root a node of that name holding one triangle whose texture ("wood") is
// image; false when the root did not take it.
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/ystreamoptionsryx.h"
inline bool AddTexturedTriangle(ryxsdk_600::YRyxSdkManager& manager, ryxsdk_600::YRyxScene& scene, const char* name,
                                const std::string& image)
{
    using namespace ryxsdk_600;
    YRyxNode* node = manager.CreateYRyxNode(name);
    YRyxMesh* mesh = manager.CreateYRyxMesh();
    node->SetNodeAttribute(mesh);
    const bool added = scene.GetRootNode()->AddChild(node);
    mesh->InitControlPoints(3);
    mesh->BeginPolygon(-1, -1, 0);
    for (int i = 0; i < 3; ++i)
        mesh->AddPolygon(i);
    YRyxTexture* texture = manager.CreateYRyxTexture("wood");
    texture->SetFileName(image.c_str());
    mesh->AT(texture, 0);
    return added;
}

// Writes file as a version 6 binary of one triangle whose texture is image, with media embedded.
inline void WriteEmbeddedTextureScene(ryxsdk_600::YRyxSdkManager& manager, const std::string& image,
                                      const std::string& file)
{
    using namespace ryxsdk_600;
    YRyxScene* scene = manager.CreateYRyxScene();
    ASSERT_TRUE(AddTexturedTriangle(manager, *scene, "box", image));
    YRyxExporter* exporter = manager.CreateYRyxExporter();
    ASSERT_TRUE(exporter->Initialize(file.c_str()));
    exporter->SetFileFormat(YRyxExporter::eRyxBinary);
    YStreamOptions* options = exporter->GetExportOptions();
    static_cast<YStreamOptionsRyx*>(options)->SetOption(YStreamOptionsRyx::eEmbedMedia, true);
    EXPECT_TRUE(exporter->Export(*scene, options));
    exporter->ReleaseExportOptions(options);
    manager.DestroyYRyxExporter(exporter);
}

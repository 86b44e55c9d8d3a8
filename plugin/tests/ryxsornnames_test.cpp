// Names through the plug-in: a texture's file name keeps a backslash through the export; the import
// names in its log each material, texture, user attribute and bind pose it names otherwise, each rest
// pose it leaves out and the take it makes the scene's; RYXGetTakeName gives a take's name as it is
// and says when a line break in it prints it over more than one line.
#include "plugin/tests/ryxsornroundtrip.h"

#include "character/yryxpose.h"
#include "foundation/yhelpers.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/tests/yryxroadsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace ryxsdk_600;

class RyxSornNamesTest : public RyxSornRoundTripTest
{
protected:
    // A file of a triangle "Box" with the material, its texture of an image, a user property, a bind
    // pose of the box, a rest pose and the take, all named as given; written by the SDK.
    std::string NamedFile(const std::string& material, const std::string& texture, const std::string& property,
                          const std::string& bind, const std::string& rest, const std::string& take)
    {
        ryxsweep::RegisterFormats();
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        const std::string image = Path("wood.png");
        ryxsweep::WriteBytes(image, std::string("\x89PNG\r\n\x1a\n", 8) + "wood");
        YRyxNode* box = ryxroad::RoadSquare(manager, *scene, "Box", 1.0, YRyxVector4(), material.c_str(), texture.c_str(), image);
        YRyxUserProperty* user = manager.CreateYRyxUserProperty(property.c_str(), "Real", "");
        user->ModifyFlag(YRyxUserProperty::eUser | YRyxUserProperty::eAnimatable, true);
        box->AddProperty(user);
        YRyxPose* bindPose = manager.CreateYRyxPose(bind.c_str(), true);
        bindPose->Add(box->GetName(), YRyxMatrix());
        scene->AddPose(bindPose);
        YRyxPose* restPose = manager.CreateYRyxPose(rest.c_str(), false);
        restPose->Add(box->GetName(), YRyxMatrix());
        scene->AddPose(restPose);
        scene->CreateTake(take.c_str());
        scene->SetCurrentTake(take.c_str());
        YRyxTakeInfo info;
        info.mName = take.c_str();
        info.mLocalTimeSpan.Set(YTime(0), YTime(46186158000));
        scene->SetTakeInfo(info);
        const std::string file = Path("named.ryx");
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(file.c_str());
        exporter->SetFileFormat(YRyxExporter::eRyxBinary);
        EXPECT_TRUE(exporter->Export(*scene)) << exporter->GetLastErrorString();
        manager.DestroyYRyxExporter(exporter);
        return file;
    }
};

// Each object the host names otherwise is named in the import's log, by both names; a rest pose is
// named as left out, and the take as the scene's animation.
TEST_F(RyxSornNamesTest, TheImportNamesEveryObjectItNamesOtherwise)
{
    const std::string file = NamedFile("Skin tone", "Wood grain", "Grip strength", "Bind pose 1", "Rest pose", "Walk cycle");
    std::filesystem::remove(Path("ryxsornlog.txt"));
    ASSERT_TRUE(ImportIntoNewSession(file)) << m_errors;
    const std::string log = Log();
    for (const char* line : {"Material \"Skin tone\" of the file is named \"Skin_tone\" in the scene",
                             "Texture \"Wood grain\" of the file is named \"Wood_grain\" in the scene",
                             "User attribute \"Grip strength\" of the file is named \"Grip_strength\" in the scene",
                             "Bind pose \"Bind pose 1\" of the file is named \"Bind_pose_1\" in the scene",
                             "Rest pose \"Rest pose\" of the file is not imported",
                             "Take \"Walk cycle\" of the file is the scene's animation"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in: " << log;
}

// Names the host holds as they are go unsaid.
TEST_F(RyxSornNamesTest, NamesTheHostHoldsAreNotLogged)
{
    const std::string file = NamedFile("Skin", "Wood", "Grip", "BindPose1", "Rest", "Take 001");
    std::filesystem::remove(Path("ryxsornlog.txt"));
    ASSERT_TRUE(ImportIntoNewSession(file)) << m_errors;
    const std::string log = Log();
    for (const char* word : {"Material \"", "Texture \"", "User attribute \"", "Bind pose \"", "Take \""})
        EXPECT_EQ(log.find(word), std::string::npos) << word << " in: " << log;
    EXPECT_NE(log.find("Rest pose \"Rest\" of the file is not imported"), std::string::npos) << log;
}

// A backslash is a character of a file's name here: the export writes the texture's file as the host
// names it.
TEST_F(RyxSornNamesTest, ExportKeepsABackslashInATextureFileName)
{
    std::filesystem::create_directories(Path("images"));
    const std::string image = Path("images/a\\b.png");
    ryxsweep::WriteBytes(image, std::string("\x89PNG\r\n\x1a\n", 8) + "slashed");
    Build("node transform plane\nnode mesh planeShape -parent |plane\n"
          "mesh |plane|planeShape -points 0 0 0 1 0 0 1 0 1 0 0 1 -polygons 4 0 1 2 3\n"
          "node fileTexture picture\nset picture.fileTextureName " +
          SornQuote(image) +
          "\nnode lambert paint\nnode shadingGroup paintSG\nconnect paint.outColor paintSG.surfaceShader\n"
          "member paintSG |plane|planeShape -polygons 0\nconnect picture.outColor paint.color\n");
    ASSERT_TRUE(ExportTo(Path("slashed.ryx"))) << m_errors;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxImporter* importer = manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(Path("slashed.ryx").c_str()) && importer->Import(*scene));
    manager.DestroyYRyxImporter(importer);
    ASSERT_EQ(scene->GetEntity()->GetTextureCount(), 1);
    EXPECT_EQ(std::string(scene->GetEntity()->GetTexture(0)->GetFileName()), image);
}

// RYXGetTakeName answers the name itself; a line break in it is said on the error output.
TEST_F(RyxSornNamesTest, TakeNameWithALineBreakIsSaid)
{
    const std::string file = NamedFile("Skin", "Wood", "Grip", "BindPose1", "Rest", "two\nlines");
    ASSERT_TRUE(RunCommand("RYXRead -f " + SornQuote(file))) << m_errors;
    HValue answer;
    m_err.str("");
    ASSERT_TRUE(static_cast<bool>(host().execute("RYXGetTakeName 0", false, false, answer)));
    EXPECT_EQ(answer.joined(), "two\nlines");
    EXPECT_NE(m_err.str().find("the take's name \"two\\nlines\" holds a line break"), std::string::npos) << m_err.str();
    m_err.str("");
    ASSERT_TRUE(RunCommand("RYXRead -f " + SornQuote(NamedFile("Skin", "Wood", "Grip", "BindPose1", "Rest", "one line"))));
    ASSERT_TRUE(static_cast<bool>(host().execute("RYXGetTakeName 0", false, false, answer)));
    EXPECT_EQ(m_err.str().find("line break"), std::string::npos) << m_err.str();
}

} // namespace

// The import, export and batch dialogs through the host: the command strings built, compared one by
// one, then worked through the responder (take, mode, boxes, rate; Import, Export, Cancel, Store as
// Defaults) with the parameters and the settings file checked afterwards; names from files that
// would smuggle commands into the dialogs' strings.
#include "plugin/ryxsorn.h"
#include "plugin/ryxsornbuild.h"
#include "plugin/ryxsorndialog.h"
#include "plugin/ryxsorncommand.h"
#include "plugin/ryxsornimport.h"
#include "plugin/ryxsornsdkmanager.h"
#include "plugin/ryxsornuserparams.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsorntest.h"
#include "io/yryxexporter.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "sornapi/hscenefile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

using namespace ryxsdk_600;

namespace
{
// The \\n stays as two characters in the command string and becomes a line break in the host.
// Import and export share this text; the batch dialog has its own, without the licence line.
const char kDialogAbout[] = "RYX-Sorn import/export plugin.\\n"
                            "Copyright (c) the authors of this plug-in. All rights reserved.\\n"
                            "Use of this plug-in is subject to the licence that came with it.\\n"
                            "Build number: 20050511";
// A minimal scene for the export test: a time unit, a playback range and one transform.
const char kDialogScene[] = "units -time 8\n"
                            "playback 1 30\n"
                            "node transform rig\n";

// The trailing blank counts, because the strings are compared character by character. Followed by
// a control name with its own leading blank, it gives two blanks in a row.
std::string DialogCheck(bool on)
{
    return on ? "-v true " : "-v false ";
}

// The rows of the import dialog as built for a file name shown, the button's file, the takes, the
// import mode and the file's major version, with the parameters at the values the test set.
std::vector<std::string> ImportDialogStrings(const std::string& shown, const std::string& file,
                                             const std::vector<std::string>& takes, int mode, int major)
{
    // The list starts from a host without this window: the existence query is followed by the
    // creation, with no deleteUI between them.
    std::vector<std::string> c = {
        "commandEcho -st false",
        "window -ex RYXIMPORTWINDOW",
        "window -rtf true -s false -t \"RYX Importer 6.0.2    for Sorn 65\"  RYXIMPORTWINDOW",
        "columnLayout -p RYXIMPORTWINDOW -w 300 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT",
        "text -al \"left\" -label \"File : " + shown + "\" ",
        "separator -hr true -st \"none\"",
        "text -label \"Choose the animation take to import\" -al \"left\"",
    };
    // "No Animation." is item 1 of the list, so the takes of the file start at item 2.
    std::string list = "textScrollList -w 280 -p RYXIMPORTWINDOW -numberOfRows 8  -allowMultiSelection false"
                       " -append \"No Animation.\"";
    for (const std::string& take : takes)
        list += " -append \"" + take + "\"";
    // Items count from 1, and the last one is preselected. With takes A and B that is 2 + 1 = 3,
    // which is B; with no takes it is 1, "No Animation.".
    c.push_back(list + " -selectIndexedItem " + std::to_string(takes.size() + 1) + " RYXTAKELIST");
    c.push_back("separator -w 280;");
    // The host picks the names of the radio buttons, so the script keeps them in variables. Later
    // strings refer to these variables, and the tests read them through Variable().
    std::string radio = "string $collection1 = `radioCollection`;"
                        "string $rb1_ExclusiveMerge = `radioButton -label \"Exclusive Merge\"`;"
                        "string $rb2_AddToNewScene = `radioButton -label \"Add to new scene\"`;"
                        "string $rb3_Merge = `radioButton -label \"Merge\"`;"
                        "setParent ..; setParent ..;";
    // Indexed by mode: 0 is exclusive merge, 1 is merge and 2 is add to new scene. This is not the
    // order in which the buttons stand in the dialog.
    const char* const selects[] = {"\tradioCollection -edit -select $rb1_ExclusiveMerge $collection1;",
                                   "\tradioCollection -edit -select $rb3_Merge $collection1;",
                                   "\tradioCollection -edit -select $rb2_AddToNewScene $collection1;"};
    c.push_back(radio + selects[mode]);
    c.push_back("separator -w 280;");
    c.push_back("setParent ..");
    c.push_back("text -al \"left\" -label \" Detected destination world unit = Centimeters\" ");
    c.push_back("text -al \"left\" -label \" 1 centimeter = 1 centimeter\" ");
    c.push_back("separator -w 280;");
    const std::string box = "checkBox -p RYXIMPORTWINDOW -h 20 -label \"";
    c.push_back(box + "Pre-normalize weights\" -al \"left\" " + DialogCheck(true) + " RYXIMPORTFORCEWEIGHTNORMALIZE");
    c.push_back(box + "Convert incoming deforming Nulls to Joints\" -al \"left\" " + DialogCheck(false) +
                " RYXCONVERTDEFORMINGNULLTOJOINT");
    // Files above major version 5 get the pivot box disabled and off. For older files it can be
    // changed only in mode 2, where it shows the parameter set to false in SetUp; the two merge
    // modes lock it on.
    const std::string state = major > 5 ? "-en false -v false" : mode == 2 ? DialogCheck(false) : "-en false -v true";
    c.push_back(box + "Merge pivot nodes as rotate axis and joint orient\" -al \"left\" " + state +
                " RYXREPLACENULLBYPIVOTS");
    // The commands that lock and free the pivot box as the mode changes exist only for files up to
    // version 5. For newer ones the box stays disabled whatever mode is picked.
    if (major <= 5)
    {
        c.push_back("radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" $rb1_ExclusiveMerge");
        c.push_back("radioButton -edit -cc \"checkBox -e -en true RYXREPLACENULLBYPIVOTS\" $rb2_AddToNewScene");
        c.push_back("radioButton -edit -cc \"checkBox -e -en false -v true RYXREPLACENULLBYPIVOTS\" $rb3_Merge");
    }
    // In the import dialog too this box is named RYXEXPORTHARDEDGES, so a test that sets it must
    // use that name.
    c.push_back(box + "Import Hard Edges \" -al \"left\" " + DialogCheck(false) + " RYXEXPORTHARDEDGES");
    c.push_back(box + "Protect Driven Keys \" -al \"left\" " + DialogCheck(true) + " RYXIMPORTPROTECTDRIVENKEYS");
    c.push_back("rowLayout -p RYXIMPORTWINDOW -numberOfColumns 2 -columnWidth2 150 50 -columnAlign 1 \"left\"\t\t\t\t"
                "-columnAlign 2 \"left\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0");
    c.push_back("text -label \"Resampling frame rate (fps)\"");
    c.push_back("floatField -v 30.000000 -precision 3 -step 1 RYXFRAMERATEFIELD");
    c.push_back("separator -p RYXIMPORTWINDOW -hr true -st \"none\"");
    // Two layers of quoting: the host variable receives a command that itself holds quoted
    // arguments. The file name is pasted in as it stands, so this builder suits only names without
    // quotes or backslashes.
    c.push_back("string $RYXImportButtonCommand = \"RYXImport -f \\\"" + file + "\\\" -caller \\\"RYXImportDialog\\\"\"");
    c.push_back("rowLayout -p RYXIMPORTWINDOW -numberOfColumns 4 -columnWidth4 65 75 5 75 -columnAlign 2 \"center\""
                "\t\t\t\t-columnAlign 4 \"center\" -columnAttach 2 \"both\" 0  \t\t\t\t-columnAttach 4 \"both\" 0");
    c.push_back("separator -st \"none\"");
    c.push_back("button -rs false -label \"Import\" -c $RYXImportButtonCommand  RYXSORNBUTTON");
    c.push_back("separator -st \"none\"");
    c.push_back("string $RYXCancelButtonCommand = \"window -e -vis false RYXIMPORTWINDOW\"");
    c.push_back("button -rs false -label \"Cancel\" -c $RYXCancelButtonCommand RYXCANCELBUTTON");
    c.push_back("setParent ..;");
    c.push_back("separator -w 280 -st \"single\";");
    // These two texts start as a single blank and are edited by name during a run, the first with
    // the status and the second by the progress meter.
    c.push_back("text -p RYXIMPORTWINDOW -label \" \" -al \"center\" RYXSORNSTATUS");
    c.push_back("text -p RYXIMPORTWINDOW -label \" \" -al \"center\" RYXSORNPROGRESSMETER");
    c.push_back("separator -w 280 -st \"single\";");
    c.push_back(std::string("text -p RYXIMPORTWINDOW -label\"") + kDialogAbout + "\" -al \"left\"");
    c.push_back("showWindow RYXIMPORTWINDOW");
    return c;
}

// Takes the label text and the file apart, because a long name is shortened in the label but must
// stay whole in the button's command. The other values are written out as SetUp leaves them.
std::vector<std::string> ExportDialogStrings(const std::string& shown, const std::string& file)
{
    // The TIFF box is checked but disabled because embedding is off. The later -cc string ties the
    // two together: each change of the embed box copies its state into the TIFF box's -en.
    return {
        "commandEcho -st false",
        "window -ex RYXEXPORTWINDOW",
        "window -rtf true -s false -t \"RYX Exporter 6.0.2  for Sorn 65\"  RYXEXPORTWINDOW",
        "columnLayout -p RYXEXPORTWINDOW -w 300 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT",
        "text -al \"left\" -label \"File : " + shown + "\"",
        "separator -hr true -st \"none\"",
        "separator -w 280;",
        "setParent ..",
        "text -al \"left\" -label \" Detected source world unit = Centimeter\" ",
        "text -al \"left\" -label \" 1 centimeter = 1 centimeter\" ",
        "separator -w 280;",
        "checkBox -h 20 -label \"Apply constant key reducer filtering\" -al \"left\" -v true  RYXAPPLYCONSTANTKEYREDUCER",
        "rowLayout -p RYXEXPORTWINDOW -numberOfColumns 2 -columnWidth2 150 50 -columnAlign 1 \"left\"\t\t\t\t"
        "-columnAlign 2 \"left\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0",
        "text -label \"Resampling frame rate (fps)\"",
        "floatField -v 30.000000 -precision 3 -step 1 RYXFRAMERATEFIELD",
        "checkBox -p RYXEXPORTWINDOW -h 20 -label \"Export Hard Edges\" -al \"left\" -v false  RYXEXPORTHARDEDGES",
        "checkBox -p RYXEXPORTWINDOW -h 20 -label \"Embed Textures\" -al \"left\" -v false -en true  "
        "RYXEXPORTEMBEDTEXTURES",
        "checkBox -p RYXEXPORTWINDOW -h 20 -label \"Portable format (TIFF)\" -al \"left\" -en false -v true  "
        "RYXEXPORTCONVERT2TIF",
        "checkBox -edit -cc \"checkBox -e -en `checkBox -q -v RYXEXPORTEMBEDTEXTURES` RYXEXPORTCONVERT2TIF\" "
        "RYXEXPORTEMBEDTEXTURES",
        "separator -p RYXEXPORTWINDOW -hr true -st \"none\"",
        "rowLayout -p RYXEXPORTWINDOW -numberOfColumns 4 -columnWidth4 65 75 5 75 -columnAlign 2 \"center\""
        "\t\t\t\t-columnAlign 4 \"center\" -columnAttach 2 \"both\" 0  \t\t\t\t-columnAttach 4 \"both\" 0",
        "separator -st \"none\"",
        "string $RYXExportButtonCommand = \"RYXExport -f \\\"" + file + "\\\" -caller \\\"RYXExportDialog\\\"\"",
        "button -rs false -label \"Export\" -c $RYXExportButtonCommand  RYXSORNBUTTON",
        "separator -st \"none\"",
        "button -rs false -label \"Cancel\" -c \"window -e -vis false RYXEXPORTWINDOW\" RYXCANCELBUTTON",
        "setParent ..;",
        "separator -w 280 -st \"single\";",
        "text -p RYXEXPORTWINDOW -label \" \" -al \"center\" RYXSORNSTATUS",
        "text -p RYXEXPORTWINDOW -label \" \" -al \"center\" RYXSORNPROGRESSMETER",
        "separator -w 280 -st \"single\";",
        "separator -p RYXEXPORTWINDOW -st \"none\"",
        std::string("text -p RYXEXPORTWINDOW -label\"") + kDialogAbout + "\" -al \"left\"",
        "showWindow RYXEXPORTWINDOW",
    };
}

// Written for the state BatchDialogStoresDefaults sets up: mode kCreate and kExportShowUI false.
std::vector<std::string> BatchDialogStrings()
{
    // The two batch boxes are the reverse of the ShowUI parameters: import shows its dialog, so
    // its box is off; export does not, so its box is on.
    return {
        "commandEcho -st false",
        "window -ex RYXBATCHUIWINDOW",
        "\t\twindow -rtf true -s false -t \"RYX Batch Import/Export Settings Dialog\" RYXBATCHUIWINDOW;"
        "\t\tcolumnLayout -p RYXBATCHUIWINDOW -w 350 -co \"both\" 10 -rs 5 RYXCOLUMNLAYOUT",
        "text -al \"left\" -label \"RYX Import Settings\"",
        "separator -w 280 -st \"single\"",
        "checkBox -h 20 -label \"Batch Import Mode (No dialog on import RYX)\" -al \"left\"-v false RYXIMPORTUI",
        "string $collection1 = `radioCollection`;"
        "string $rb1_ExclusiveMerge = `radioButton -label \"Exclusive Merge\"`;"
        "string $rb2_AddToNewScene = `radioButton -label \"Add to new scene\"`;"
        "string $rb3_Merge = `radioButton -label \"Merge\"`;"
        "setParent ..; setParent ..;\tradioCollection -edit -select $rb2_AddToNewScene $collection1;",
        "separator -hr true -st \"none\"",
        "separator -hr true -st \"none\"",
        "text -al \"left\" -label \"RYX Export Settings\"",
        "separator -w 280 -st \"single\"",
        "checkBox -h 20 -label \"Batch Export Mode (No dialog on export RYX)\" -al \"left\"-v true RYXEXPORTUI",
        "checkBox -h 20 -label \"Apply constant key reducer filtering\" -al \"left\" -v true  RYXAPPLYCONSTANTKEYREDUCER",
        "separator -hr true -st \"none\"",
        "separator -hr true -st \"none\"",
        "separator -w 280 -st \"single\"",
        "rowLayout -p RYXBATCHUIWINDOW -numberOfColumns 2 -columnWidth2 150 50 -columnAlign 1 \"left\"\t\t\t\t"
        "-columnAlign 2 \"left\" -columnAttach 1 \"both\" 0 -columnAttach 2 \"both\" 0",
        "text -label \"Resampling frame rate (fps)\"",
        "floatField -v 30.000000 -precision 3 -step 1 RYXFRAMERATEFIELD",
        "separator -p RYXBATCHUIWINDOW -hr true -st \"none\"",
        "rowLayout -p RYXBATCHUIWINDOW -numberOfColumns 4 -columnWidth4 65 75 5 75 -columnAlign 2 \"center\""
        "\t\t\t\t-columnAlign 4 \"center\" -columnAttach 2 \"both\" 0  \t\t\t\t-columnAttach 4 \"both\" 0 "
        "RYXBATCHROWLAYOUT",
        "separator -p RYXBATCHROWLAYOUT -st \"none\"",
        "string $RYXOKButtonCommand = \"RYXSetUserParams -caller \\\"RYXCommandBatchDialog\\\"\"",
        "button -rs false -label \"   Store as Defaults   \" -c $RYXOKButtonCommand  RYXSORNBUTTON",
        "separator -p RYXBATCHROWLAYOUT -st \"none\"",
        "separator -p RYXBATCHUIWINDOW -st \"none\"",
        "text -p RYXBATCHUIWINDOW -label\"RYX-Sorn import/export plugin.\\n"
        "Copyright (c) the authors of this plug-in. All rights reserved.\\nBuild number: 20050511\" -al \"left\"",
        "showWindow RYXBATCHUIWINDOW",
    };
}

} // namespace

// The plug-in loaded from the test's folder, where its settings file goes; parameters at known values.
class RyxSornDialogsTest : public LoadedPluginTest
{
protected:
    void SetUp() override
    {
        LoadedPluginTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the parameters would be used although the plug-in may not have loaded.
        if (HasFatalFailure()) return;
        RyxSornUserParams* params = Params();
        // Reset comes first, so parameters not listed below have their defaults as well, whatever
        // an earlier test stored in the shared instance.
        params->Reset();
        params->SetImportType(YRyxUserParams::kMerge);
        params->SetBoolParam(RyxSornUserParams::kImportShowUI, true);
        params->SetBoolParam(RyxSornUserParams::kExportShowUI, true);
        params->SetBoolParam(RyxSornUserParams::kImportForceWeightNormalize, true);
        params->SetBoolParam(RyxSornUserParams::kImportDeformNullsAsJoints, false);
        params->SetBoolParam(YRyxUserParams::kImportNullsToPivot, false);
        params->SetBoolParam(RyxSornUserParams::kImportHardEdges, false);
        params->SetBoolParam(RyxSornUserParams::kProtectDrivenKeys, true);
        params->SetBoolParam(YRyxUserParams::kExportApplyCstKeyRed, true);
        params->SetBoolParam(RyxSornUserParams::kExportHardEdges, false);
        params->SetBoolParam(YRyxUserParams::kExportEmbedTextures, false);
        params->SetBoolParam(YRyxUserParams::kExportConvert_2Tiff, true);
        // The flag picks one of two separate rates, true for import and false for export, so both
        // are set.
        params->SetResamplingRate(30.0, true);
        params->SetResamplingRate(30.0, false);
        // Done last, so that a file found by Settings() was written by the test itself. A missing
        // file makes remove fail, which does no harm here.
        std::remove(SettingsPath().c_str());
    }
    static RyxSornUserParams* Params() { return RyxSornUserParams::Instance(); }
    std::string SettingsPath() const { return Path(RyxSornUserParams::GetRegistryPath().ToChars()); }
    // "key = value" lines of the settings file.
    std::map<std::string, std::string> Settings() const
    {
        std::map<std::string, std::string> lines;
        std::istringstream file(ReadFile(SettingsPath()));
        // Lines without " = " are skipped. "kImportHardEdges = 1" is cut into the key before the
        // separator and the value three characters after its start; if a key came twice, the later
        // line would win.
        for (std::string line; std::getline(file, line);)
            if (const std::size_t equals = line.find(" = "); equals != std::string::npos)
                lines[line.substr(0, equals)] = line.substr(equals + 3);
        return lines;
    }
    // Runs the text as if typed. The status is returned and the result is left in m_result, where
    // an absent result and an empty one both read as "".
    HStatus Run(const std::string& text)
    {
        HValue value;
        const HStatus status = host().execute(text, false, false, value);
        m_result = value.isNone() ? "" : value.joined();
        return status;
    }
    // The commands recorded from position from on.
    static std::vector<std::string> CommandsFrom(std::size_t from)
    {
        const std::vector<std::string> all = commands();
        // A start at or past the end gives an empty list instead of an invalid iterator. With five
        // commands and from at 3, the last two come back.
        return from < all.size() ? std::vector<std::string>(all.begin() + long(from), all.end())
                                 : std::vector<std::string>();
    }
    // Compares the beginning only: commands recorded after the expected ones are allowed. The
    // fatal size check leaves this helper, not the calling test.
    static void ExpectStrings(const std::vector<std::string>& got, const std::vector<std::string>& expected)
    {
        ASSERT_GE(got.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(got[i], expected[i]) << "string " << i;
    }
    // The file's take names; the file written by the SDK with the takes and the major version.
    std::string WriteTakes(const std::string& name, const std::vector<std::string>& takes, bool version5)
    {
        const std::string file = Path(name);
        RyxSornSdkManager manager(RyxSornSdkManager::eExport);
        YRyxScene* scene = manager.CreateYRyxScene();
        YRyxNode* node = manager.CreateYRyxNode("box");
        scene->GetRootNode()->AddChild(node);
        // Takes are created in the order given, which is the order the take list of the import
        // dialog is checked against.
        for (const std::string& take : takes)
            EXPECT_TRUE(scene->CreateTake(take.c_str()));
        YRyxExporter* exporter = manager.CreateYRyxExporter();
        exporter->Initialize(file.c_str());
        // The format decides the major version the import later finds, and with it whether the
        // pivot box of the dialog can be used.
        exporter->SetFileFormat(version5 ? YRyxExporter::eRyx5Binary : YRyxExporter::eRyxBinary);
        EXPECT_TRUE(exporter->Export(*scene));
        // Only the exporter is handed back by name; the scene and the node stay with the manager,
        // which goes out of scope on return.
        manager.DestroyYRyxExporter(exporter);
        return file;
    }
    // Reads a variable that a dialog's script set in the host. An unknown name fails the test but
    // does not stop it.
    static std::string Variable(const char* name)
    {
        HValue held;
        EXPECT_TRUE(host().interpreter().variable(name, held)) << name;
        return held.joined();
    }

    std::string m_result;
};

TEST_F(RyxSornDialogsTest, ImportDialogIsBuiltChosenInAndPressed)
{
    const std::string file = WriteTakes("takes.ryx", {"A", "B"}, true);
    // Writing the file comes before this, so the positions used below count from the RYXImport
    // command.
    host().record().clear();
    ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file)));
    EXPECT_EQ(m_result, "") << "showing the dialog sets no result";
    // A name of 49 or more characters becomes its first 3, three dots and its last 42, which makes
    // 48 in total. The test folder's length decides which case applies here.
    const std::string shown = file.size() < 49 ? file : file.substr(0, 3) + "..." + file.substr(file.size() - 42);
    // Position 0 is the typed RYXImport itself, so the dialog's own strings start at 1. Mode 1 is
    // the merge set in SetUp.
    ExpectStrings(CommandsFrom(1), ImportDialogStrings(shown, file, {"A", "B"}, 1, 5));
    ASSERT_NE(CommandImportBase::smImporter, nullptr) << "open while the dialog is shown";

    const HUiControl* list = host().ui().find("RYXTAKELIST");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items, (std::vector<std::string>{"No Animation.", "A", "B"}));
    EXPECT_EQ(list->selection, std::vector<int>{3});
    // The pointer is kept to watch the box change as the mode is picked. It must not be used after
    // the import, which deletes the window.
    const HUiControl* pivots = host().ui().find("RYXREPLACENULLBYPIVOTS");
    EXPECT_TRUE(!pivots->enabled && pivots->checked) << "a merge mode locks the pivot box on";

    // Take A, add to new scene (which frees the pivot box), pivot box off, normalize off, rate 25.
    ASSERT_TRUE(user().setControl("RYXTAKELIST", "2"));
    // The button is found through the script's variable. Picking it runs its -cc command, which
    // has to happen before the pivot box can be set below.
    ASSERT_TRUE(user().selectRadioButton(Variable("rb2_AddToNewScene")));
    EXPECT_TRUE(pivots->enabled);
    ASSERT_TRUE(user().setCheckBox("RYXREPLACENULLBYPIVOTS", false));
    ASSERT_TRUE(user().setCheckBox("RYXIMPORTFORCEWEIGHTNORMALIZE", false));
    ASSERT_TRUE(user().setCheckBox("RYXEXPORTHARDEDGES", true));
    ASSERT_TRUE(user().setControl("RYXFRAMERATEFIELD", "25"));
    // The position is noted right before the press, so that what the button causes can be told
    // from the commands that built the dialog.
    const std::size_t pressed = commands().size();
    ASSERT_TRUE(user().press("RYXSORNBUTTON"));
    const std::vector<std::string> after = CommandsFrom(pressed);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after[0], "RYXImport -f " + SornQuote(file) + " -caller \"RYXImportDialog\"");
    // The dialog is looked for first: typed without it, the command reads nothing back.
    EXPECT_EQ(after[1], "window -ex RYXIMPORTWINDOW");
    EXPECT_EQ(after[2], "text -e -label \"Importing...\" RYXSORNSTATUS");
    // The window goes last, because the controls are read and the status text is written while it
    // still exists.
    EXPECT_EQ(after.back(), "deleteUI RYXIMPORTWINDOW");

    EXPECT_EQ(host().ui().window("RYXIMPORTWINDOW"), nullptr);
    EXPECT_EQ(CommandImportBase::smImporter, nullptr) << "the import closes the shared object";
    EXPECT_EQ(Params()->GetImportType(), YRyxUserParams::kCreate);
    EXPECT_FALSE(Params()->GetBoolParam(YRyxUserParams::kImportNullsToPivot));
    EXPECT_FALSE(Params()->GetBoolParam(RyxSornUserParams::kImportForceWeightNormalize));
    EXPECT_TRUE(Params()->GetBoolParam(RyxSornUserParams::kImportHardEdges));
    EXPECT_TRUE(Params()->GetBoolParam(RyxSornUserParams::kProtectDrivenKeys));
    // The dialog has one rate field, and its value is stored for import and export alike; both
    // stood at 30 before.
    EXPECT_EQ(Params()->GetResamplingRate(true), 25.0);
    EXPECT_EQ(Params()->GetResamplingRate(false), 25.0);
    // at() throws when a key is missing, so a setting that was not saved fails the test instead of
    // reading as empty.
    const std::map<std::string, std::string> saved = Settings();
    EXPECT_EQ(saved.at("kImportLoadMode"), "kCreate");
    EXPECT_EQ(saved.at("kImportHardEdges"), "1");
    EXPECT_EQ(saved.at("kExportSamplingRate"), "25.000000");

    // Pressed again (or typed by hand): no shared object, so nothing is read or touched.
    Params()->SetImportType(YRyxUserParams::kMerge);
    host().record().clear();
    // The mode was just set to differ from the kCreate stored by the import, so a second read of
    // the dialog would show up in the checks below.
    EXPECT_FALSE(Run("RYXImport -f " + SornQuote(file) + " -caller RYXImportDialog"));
    EXPECT_EQ(m_result, "");
    EXPECT_EQ(Params()->GetImportType(), YRyxUserParams::kMerge);
    // The one entry is the typed command itself.
    EXPECT_EQ(commands().size(), 1u) << "no control was queried";
}

TEST_F(RyxSornDialogsTest, VersionSixFileWithoutTakesCancelAndRebuild)
{
    const std::string file = WriteTakes("still.ryx", {}, false);
    // Exclusive merge would lock the pivot box on for a version 5 file. Here the file is version
    // 6, and the box must be both disabled and off.
    Params()->SetImportType(YRyxUserParams::kExclusiveMerge);
    ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file)));
    const HUiControl* pivots = host().ui().find("RYXREPLACENULLBYPIVOTS");
    EXPECT_TRUE(!pivots->enabled && !pivots->checked);
    EXPECT_EQ(host().ui().find("RYXTAKELIST")->items, std::vector<std::string>{"No Animation."});
    // With no takes the preselected last item is also the first, "No Animation.".
    EXPECT_EQ(host().ui().find("RYXTAKELIST")->selection, std::vector<int>{1});

    // Cancel hides; showing the dialog again replaces the hidden window instead of failing on its name.
    ASSERT_TRUE(user().press("RYXCANCELBUTTON"));
    EXPECT_FALSE(host().ui().window("RYXIMPORTWINDOW")->visible);
    ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file)));
    EXPECT_EQ(host().record().errors().size(), 0u);
    ASSERT_NE(host().ui().window("RYXIMPORTWINDOW"), nullptr);
    EXPECT_TRUE(host().ui().window("RYXIMPORTWINDOW")->visible);
    // Counts hidden windows too, so a leftover of the cancelled dialog would make it two.
    EXPECT_EQ(host().ui().windows().size(), 1u);

    // No item selected: imported without a take; an exclusive merge still turns the pivot merge on.
    ASSERT_TRUE(user().selectListItems("RYXTAKELIST", {}));
    ASSERT_TRUE(user().press("RYXSORNBUTTON"));
    EXPECT_EQ(Params()->GetImportType(), YRyxUserParams::kExclusiveMerge);
    // The box was off and disabled, and SetUp had cleared the parameter, so the true found here
    // follows from the import mode and not from the control.
    EXPECT_TRUE(Params()->GetBoolParam(YRyxUserParams::kImportNullsToPivot));
    EXPECT_EQ(host().ui().window("RYXIMPORTWINDOW"), nullptr);
    EXPECT_EQ(Settings().at("kImportLoadMode"), "kExclusiveMerge");
}

TEST_F(RyxSornDialogsTest, ShortenedFileNamesAndHostileNamesRunNoExtraCommand)
{
    struct Case
    {
        std::string name;
        std::string shown;
    };
    // 48 characters is the longest name shown whole.
    const std::string n48(48, 'a');
    // 3 + 4 + 42 = 49 characters, one more than fits. The four x are the part that the dots
    // replace, so the label ends up 48 characters long.
    const std::string n49 = "abc" + std::string(4, 'x') + std::string(42, 'z');
    const Case cases[] = {
        {n48, n48},
        {n49, "abc..." + std::string(42, 'z')},
    };
    for (const Case& c : cases)
    {
        // Starting afresh makes the dialog's first unnamed text text1 again, the name the label is
        // looked up by.
        host().resetSession();
        // Called directly with a name that belongs to no file: building the dialog does not depend
        // on the file being readable.
        ASSERT_TRUE(CommandImport::DisplayImportDialog(HString(c.name)));
        EXPECT_EQ(host().ui().find("text1")->label, "File : " + c.shown) << c.name.size();
        // Only the label is shortened. The button must carry the full name, or the import would
        // look for a file with dots in its name.
        EXPECT_EQ(host().ui().find("RYXSORNBUTTON")->command,
                  "RYXImport -f \"" + c.name + "\" -caller \"RYXImportDialog\"");
        ASSERT_TRUE(CommandExport::DisplayExportDialog(HString(c.name)));
        EXPECT_EQ(host().ui().window("RYXEXPORTWINDOW") != nullptr, true);
    }
    host().resetSession();
    ASSERT_TRUE(CommandExport::DisplayExportDialog(HString("scene.ryx")));
    // No command was typed here, so the dialog's strings start at position 0 and not at 1 as after
    // Run().
    ExpectStrings(commands(), ExportDialogStrings("scene.ryx", "scene.ryx"));

    // Take and file names holding quotes, backslashes, line feeds and commands: each stays text. A
    // smuggled "deleteUI RYXIMPORTWINDOW" would remove the dialog while it is built (or the target
    // window beside the export dialog), and leave errors behind.
    for (const std::string& hostile : HostileTexts())
    {
        host().resetSession();
        // Set again after each reset, so that messages of this round reach m_err.
        host().setErrorOutput(&m_err);
        const std::string name = "/scenes/" + hostile + ".ryx";
        ASSERT_TRUE(CommandImport::DisplayImportDialog(HString(name)));
        ASSERT_NE(host().ui().window("RYXIMPORTWINDOW"), nullptr) << hostile;
        EXPECT_TRUE(host().ui().window("RYXIMPORTWINDOW")->visible) << hostile;
        EXPECT_EQ(host().record().errors().size(), 0u) << hostile;
        // The name is cut before it is quoted for the host. Cutting the quoted form could split an
        // escape sequence and leave a quote open.
        const std::string shown = name.size() < 49 ? name : name.substr(0, 3) + "..." + name.substr(name.size() - 42);
        EXPECT_EQ(host().ui().find("text1")->label, "File : " + shown) << hostile;
        // What the button holds is one command with the name as a quoted argument. It has been
        // through two layers of quoting and must come out with exactly one left.
        EXPECT_EQ(host().ui().find("RYXSORNBUTTON")->command,
                  "RYXImport -f " + SornQuote(name) + " -caller \"RYXImportDialog\"");

        host().resetSession();
        // Made after the reset, so that the window stands in the same session as the export dialog
        // it is to outlive.
        MakeTargetWindow();
        ASSERT_TRUE(CommandExport::DisplayExportDialog(HString(name)));
        EXPECT_EQ(host().ui().find("RYXSORNBUTTON")->command,
                  "RYXExport -f " + SornQuote(name) + " -caller \"RYXExportDialog\"");
        EXPECT_TRUE(TargetWindowExists()) << hostile;
        EXPECT_TRUE(host().ui().window("RYXEXPORTWINDOW")->visible) << hostile;
        EXPECT_EQ(host().record().errors().size(), 0u) << hostile;
    }

    // A real file: hostile take names listed as they are, the file's own name (the SDK reads no
    // backslash in a name) pasted into the button; pressing imports that file and runs nothing else.
    for (const std::string& hostile : HostileTexts())
    {
        // The empty text would give a take without a name and add nothing hostile to the file
        // name.
        if (hostile.empty()) continue;
        host().resetSession();
        host().setErrorOutput(&m_err);
        // Long texts are cut so that the file name stays within what file systems accept. The take
        // name below still gets the whole text.
        std::string part = hostile.substr(0, 100);
        std::replace(part.begin(), part.end(), '\\', '_');
        const std::string file = WriteTakes("h" + part + ".ryx", {hostile, "B"}, false);
        ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file))) << hostile << m_err.str();
        const HUiControl* list = host().ui().find("RYXTAKELIST");
        ASSERT_NE(list, nullptr) << hostile;
        EXPECT_EQ(list->items, (std::vector<std::string>{"No Animation.", hostile, "B"}));
        // Item 2 is the hostile take, right after "No Animation.", so its name goes through the
        // read-back as well as the listing.
        ASSERT_TRUE(user().setControl("RYXTAKELIST", "2"));
        const std::size_t pressed = commands().size();
        ASSERT_TRUE(user().press("RYXSORNBUTTON")) << hostile;
        EXPECT_EQ(CommandsFrom(pressed).at(0), "RYXImport -f " + SornQuote(file) + " -caller \"RYXImportDialog\"");
        EXPECT_EQ(host().ui().window("RYXIMPORTWINDOW"), nullptr);
        EXPECT_EQ(host().record().errors().size(), 0u) << hostile;
        // Each round writes a file of its own, removed here once the import is done with it.
        std::filesystem::remove(file);
    }
}

TEST_F(RyxSornDialogsTest, ExportDialogReadBack)
{
    std::string error;
    ASSERT_TRUE(HSceneFile::load(kDialogScene, error)) << error;
    const std::string file = Path("out.ryx");
    ASSERT_TRUE(Run("RYXExport -f " + SornQuote(file)));
    EXPECT_EQ(m_result, "");
    EXPECT_FALSE(Exists(file)) << "shown, not exported";
    const HUiControl* tiff = host().ui().find("RYXEXPORTCONVERT2TIF");
    ASSERT_NE(tiff, nullptr);
    // SetUp turned embedding off, so the TIFF box starts locked although it is checked.
    EXPECT_FALSE(tiff->enabled);
    ASSERT_TRUE(user().setCheckBox("RYXEXPORTEMBEDTEXTURES", true));
    // Checking the embed box ran its -cc command, which freed this one. The order matters: the
    // TIFF box is changed only after that.
    EXPECT_TRUE(tiff->enabled);
    ASSERT_TRUE(user().setCheckBox("RYXEXPORTCONVERT2TIF", false));
    ASSERT_TRUE(user().setCheckBox("RYXAPPLYCONSTANTKEYREDUCER", false));
    ASSERT_TRUE(user().setCheckBox("RYXEXPORTHARDEDGES", true));
    ASSERT_TRUE(user().setFloatField("RYXFRAMERATEFIELD", 24.0));
    // a run longer than the meter's interval (here none) shows its progress in the dialog
    RyxSornProgressMeter::smInterval = 0.0;
    const std::size_t pressed = commands().size();
    ASSERT_TRUE(user().press("RYXSORNBUTTON"));
    // The interval is static, so it goes back to 1.0 once the export is over.
    RyxSornProgressMeter::smInterval = 1.0;
    const std::vector<std::string> after = CommandsFrom(pressed);
    // rfind with position 0 is a starts-with test. The middle of the string is left open, since
    // the text after "Exporting..." is the meter's current item and not fixed.
    const auto writing = [](const std::string& command)
    { return command.rfind("text -e -label \"Writing output file... - Exporting...", 0) == 0 &&
             command.ends_with("\" RYXSORNPROGRESSMETER"); };
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), writing));
    EXPECT_TRUE(Exists(file));
    EXPECT_EQ(host().ui().window("RYXEXPORTWINDOW"), nullptr);
    // Each value checked from here on is the opposite of what SetUp stored, so it can only have
    // come from the dialog's controls.
    EXPECT_TRUE(Params()->GetBoolParam(YRyxUserParams::kExportEmbedTextures));
    EXPECT_FALSE(Params()->GetBoolParam(YRyxUserParams::kExportConvert_2Tiff));
    EXPECT_FALSE(Params()->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed));
    EXPECT_TRUE(Params()->GetBoolParam(RyxSornUserParams::kExportHardEdges));
    // One field again serves both directions, as in the import dialog.
    EXPECT_EQ(Params()->GetResamplingRate(false), 24.0);
    EXPECT_EQ(Params()->GetResamplingRate(true), 24.0);
    EXPECT_EQ(Settings().at("kExportEmbedTextures"), "1");

    // The export fails (no folder): no "Success", and the window still goes.
    ASSERT_TRUE(Run("RYXExport -f " + SornQuote(Path("none/out.ryx"))));
    // Showing the dialog succeeded although the folder does not exist; the path matters only when
    // the file is written.
    host().record().clear();
    // The press returns the outcome of the button's command, so the failed export shows up here as
    // false.
    ASSERT_FALSE(user().press("RYXSORNBUTTON"));
    EXPECT_EQ(host().ui().window("RYXEXPORTWINDOW"), nullptr);
}

TEST_F(RyxSornDialogsTest, BatchDialogStoresDefaults)
{
    // This and the next line depart from SetUp to match the fixed strings of BatchDialogStrings:
    // "Add to new scene" selected and batch export on.
    Params()->SetImportType(YRyxUserParams::kCreate);
    Params()->SetBoolParam(RyxSornUserParams::kExportShowUI, false);
    ASSERT_TRUE(Run("RYXBatchDialog ignored arguments"));
    // The words after the command name must leave no trace, neither in the strings nor as an
    // error. Position 0 is the typed command.
    ExpectStrings(CommandsFrom(1), BatchDialogStrings());
    EXPECT_EQ(host().record().errors().size(), 0u);
    ASSERT_TRUE(Run("RYXBatchDialog"));
    EXPECT_EQ(host().ui().windows().size(), 1u) << "built again, not twice";
    // The boxes ask for batch mode, the parameters for showing a dialog, so a box is on when its
    // parameter is false.
    EXPECT_FALSE(host().ui().find("RYXIMPORTUI")->checked);
    EXPECT_TRUE(host().ui().find("RYXEXPORTUI")->checked);

    // Without the batch dialog's caller: success, nothing read.
    const std::size_t before = commands().size();
    // Three ways to miss: no caller, another caller, and the right name behind a different flag.
    // None of them may read the controls or hide the window.
    for (const char* command : {"RYXSetUserParams", "RYXSetUserParams -caller other", "RYXSetUserParams -x RYXCommandBatchDialog"})
    {
        ASSERT_TRUE(Run(command)) << command;
        EXPECT_TRUE(host().ui().window("RYXBATCHUIWINDOW")->visible);
    }
    // Three calls with two entries each, the typed command and its commandEcho, make 6. A control
    // query would raise the count.
    EXPECT_EQ(commands().size(), before + 6) << "each call ran its commandEcho only";

    ASSERT_TRUE(user().setCheckBox("RYXIMPORTUI", true));
    ASSERT_TRUE(user().setCheckBox("RYXEXPORTUI", false));
    ASSERT_TRUE(user().setCheckBox("RYXAPPLYCONSTANTKEYREDUCER", false));
    ASSERT_TRUE(user().selectRadioButton(Variable("rb3_Merge")));
    ASSERT_TRUE(user().setFloatField("RYXFRAMERATEFIELD", 48.0));
    ASSERT_TRUE(user().press("RYXSORNBUTTON"));
    // Storing hides the window and keeps it, unlike import and export, which delete theirs.
    EXPECT_FALSE(host().ui().window("RYXBATCHUIWINDOW")->visible);
    // Both boxes were flipped, and each is stored reversed: import box on gives false, export box
    // off gives true.
    EXPECT_FALSE(Params()->GetBoolParam(RyxSornUserParams::kImportShowUI));
    EXPECT_TRUE(Params()->GetBoolParam(RyxSornUserParams::kExportShowUI));
    EXPECT_FALSE(Params()->GetBoolParam(YRyxUserParams::kExportApplyCstKeyRed));
    EXPECT_EQ(Params()->GetImportType(), YRyxUserParams::kMerge);
    EXPECT_EQ(Params()->GetResamplingRate(false), 48.0);
    EXPECT_EQ(Params()->GetResamplingRate(true), 48.0);
    const std::map<std::string, std::string> saved = Settings();
    // Switches are saved as "0" or "1" and the mode by its name, so the file is checked for the
    // text as well as the parameters for the value.
    EXPECT_EQ(saved.at("kImportShowUI"), "0");
    EXPECT_EQ(saved.at("kImportLoadMode"), "kMerge");

    // Batch import on: "RYXImport" imports at once.
    const std::string file = WriteTakes("batch.ryx", {}, false);
    ASSERT_TRUE(Run("RYXImport -f " + SornQuote(file)));
    // The result tells the two paths apart: "Success" after a real import, an empty string when
    // the command merely shows the dialog.
    EXPECT_EQ(m_result, "Success");
    EXPECT_EQ(host().ui().window("RYXIMPORTWINDOW"), nullptr);
}

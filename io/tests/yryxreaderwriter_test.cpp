// Reader and writer bases: the name checks and the root-node search the format readers and writers use.
#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <gtest/gtest.h>

namespace
{
using namespace ryxsdk_600;

// Fills the format-specific functions with fixed answers so that a reader can be created; the
// tests call only what the base itself supplies.
struct BareReader : YRyxReader
{
    using YRyxReader::YRyxReader;
    bool FileOpen(const char*) override { return false; }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    YStreamOptions* GetReadOptions(bool) override { return nullptr; }
    bool Read(YRyxScene&, YStreamOptions*) override { return false; }
};

struct BareWriter : YRyxWriter
{
    using YRyxWriter::YRyxWriter;
    bool FileCreate(const char*) override { return false; }
    bool FileClose() override { return true; }
    bool IsFileOpen() override { return false; }
    YStreamOptions* GetWriteOptions() override { return nullptr; }
    bool Write(YRyxScene&, YStreamOptions*) override { return false; }
};

class ReaderWriterBase : public ::testing::Test
{
protected:
    YRyxNode* Node(const char* name, YRyxNode* parent)
    {
        YRyxNode* node = manager.CreateYRyxNode(name);
        EXPECT_TRUE(parent->AddChild(node));
        return node;
    }

    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxNode* root = scene->GetRootNode();
    BareReader reader{manager};
    BareWriter writer{manager};
};

TEST_F(ReaderWriterBase, ClashingNamesAreListedOnceEach)
{
    // The text set beforehand shows that the check appends to the message: it stays as it is when
    // no name clashes and comes first when some do.
    YString message("head");
    Node("Spine", root);
    EXPECT_TRUE(reader.CheckDuplicateNodeNames(root, message));
    EXPECT_STREQ(message, "head");

    // Hip now names three nodes and Spine two, at different depths, yet each clashing name adds
    // one line.
    YRyxNode* hip = Node("Hip", root);
    Node("Hip", hip);
    Node("Hip", root);
    Node("Spine", hip);
    EXPECT_FALSE(reader.CheckDuplicateNodeNames(root, message));
    EXPECT_STREQ(message, "head\n    Model::Hip\n    Model::Spine");
}

TEST_F(ReaderWriterBase, RootNodeIsTheFirstSelectedNodeOfTheSingleChildChain)
{
    EXPECT_EQ(writer.FindRootNode(*scene), nullptr);
    YRyxNode* a = Node("A", root);
    YRyxNode* b = Node("B", a);
    YRyxNode* c = Node("C", b);
    EXPECT_EQ(writer.FindRootNode(*scene), nullptr) << "nothing selected";
    c->SetSelected(true);
    EXPECT_EQ(writer.FindRootNode(*scene), c);
    b->SetSelected(true);
    // C is still selected, but B comes earlier on the way down from the root, so it wins.
    EXPECT_EQ(writer.FindRootNode(*scene), b);
    // The chain ends where a node has two children.
    Node("D", a);
    // D gives A a second child, so the walk ends at A before reaching B and C; A is not selected,
    // which leaves null. Once A is selected the walk finds it, since the node where the chain ends
    // is still looked at.
    EXPECT_EQ(writer.FindRootNode(*scene), nullptr);
    a->SetSelected(true);
    EXPECT_EQ(writer.FindRootNode(*scene), a);
    Node("E", root);
    EXPECT_EQ(writer.FindRootNode(*scene), nullptr) << "root with two children";
}

TEST_F(ReaderWriterBase, BlanksAndLineEndsInNamesAreReportedThroughTheWholeSubtree)
{
    YString message;
    YRyxNode* arm = Node("Left Arm", root);
    YRyxNode* hand = Node("Hand", arm);
    Node("Thumb\t1", hand);
    Node("Finger\n2", arm);
    // Created after Finger but expected before it: the walk is depth first, so Hand's whole
    // subtree is reported before the next child of "Left Arm".
    Node("Nail\r3", hand);
    Node("Clean", root);
    // each name quoted, one to a line, whatever it holds
    EXPECT_FALSE(writer.CheckSpaceInNodeNameRecursive(root, message));
    // Tab, carriage return and line feed appear as backslash escapes, so a name cannot break the
    // list into extra lines.
    EXPECT_STREQ(message, "\n    \"Left Arm\"\n    \"Thumb\\t1\"\n    \"Nail\\r3\"\n    \"Finger\\n2\"");

    YString below;
    EXPECT_FALSE(writer.CheckSpaceInNodeNameRecursive(hand, below));
    EXPECT_STREQ(below, "\n    \"Thumb\\t1\"\n    \"Nail\\r3\"");
    YString none;
    EXPECT_TRUE(writer.CheckSpaceInNodeNameRecursive(root->GetChild(1), none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(ReaderWriterBase, TablesKeepTheIdsTheImporterAndExporterRelyOn)
{
    EXPECT_STREQ(reader.GetError().GetErrorString(YRyxReader::eWrongPassword), "Wrong password");
    EXPECT_STREQ(reader.GetError().GetErrorString(YRyxReader::eUnidentifiedError), "Unidentified error");
    // The count pins the table's size, so an added or removed entry shows up even while the texts
    // above keep their ids.
    EXPECT_EQ(reader.GetError().GetErrorCount(), 8);
    EXPECT_STREQ(writer.GetError().GetErrorString(YRyxWriter::eFileNotCreated), "File not created");
    EXPECT_STREQ(writer.GetError().GetErrorString(YRyxWriter::eOutOfDiskSpace), "Out of disk space");
    EXPECT_EQ(writer.GetError().GetErrorCount(), 6);
}

} // namespace

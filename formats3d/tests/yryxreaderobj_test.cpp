// OBJ reader: vertices, references and faces, line joining and line ends, groups and smoothing
// groups, normals filled in, materials from the libraries, texture coordinates, surfaces, the
// reference node, what is only noted, the failures with their line, and the importer's row.
#include "formats3d/tests/yryxobjtest.h"
#include "formats3d/yryxformats3d.h"
#include "geometry/yryxnurb.h"
#include "io/yryximporter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include <sys/stat.h>

using namespace ryxsdk_600;

namespace
{

// Fixture with a temporary folder, a manager and one scene per test, since GoogleTest builds a new
// fixture object for each. Read() writes its files into the folder and reads them into the shared
// scene, so a second Read() in one test meets what the first left there. Tests that loop over
// cases which succeed therefore make a manager and scene per case, or use ftestobj::ReadAlone,
// while loops over failing reads may share the scene, because a failed read has to leave it
// unchanged.
class ObjReader : public ::testing::Test
{
protected:
    // Writes the OBJ text (and the MTL texts by name) into the folder and reads it.
    ftestobj::ReadResult Read(const std::string& obj, const std::map<std::string, std::string>& mtl = {},
                              bool referenceNode = false, const std::string& name = "scene.obj")
    {
        // The libraries must be on disk before the OBJ file is read, because an mtllib statement
        // names them by file name and they are looked up beside the OBJ file.
        for (const auto& [file, text] : mtl)
            ftestobj::WriteText(folder.Path(file), text);
        ftestobj::WriteText(folder.Path(name), obj);
        return ftestobj::ReadObj(manager, *scene, folder.Path(name), referenceNode);
    }
    // Returns null when no node of that name is found, so a test can assert that a group made no
    // node. Check the result before using it wherever the node may be missing.
    YRyxMesh* Mesh(const std::string& name)
    {
        YRyxNode* node = ftestobj::FindNode(*scene, name);
        return node ? node->GetMesh() : nullptr;
    }
    std::string Faces(const std::string& name, bool normals = false)
    {
        YRyxMesh* mesh = Mesh(name);
        // A missing mesh becomes a text holding the name, so a comparison fails with a readable
        // message instead of following a null pointer.
        return mesh ? ftestobj::DescribeMesh(*mesh, normals) : "no mesh " + name;
    }

    YRyxNode* Root() { return scene->GetRootNode(); }

    ftestobj::Folder folder;
    // Must stay declared before scene, whose initialiser calls it: members are initialised in the
    // order of declaration.
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
};

const char kReaderSquare[] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

TEST_F(ObjReader, FaceReferencesAndTheFacesTheyLeave)
{
    // With four vertices read, reference -n means vertex 4 - n + 1: -4 is vertex 1 and -2 is
    // vertex 3, while -9 gives -4, which is out of range just as 9 is. An empty expected text
    // means that the face is left out, and with it the whole content of the file.
    const struct
    {
        const char* faces;
        const char* expected;
    } cases[] = {
        // Negative references count back from the last vertex read.
        {"f -4 -3 -2\n", "[-] (0.00000 0.00000 0.00000) (1.00000 0.00000 0.00000) (1.00000 1.00000 0.00000)\n"},
        {"f 1 2 3 4\n", "[-] (0.00000 0.00000 0.00000) (1.00000 0.00000 0.00000) (1.00000 1.00000 0.00000) "
                        "(0.00000 1.00000 0.00000)\n"},
        // Two corners discard the face; tabs separate corners as blanks do.
        {"f 1 2\n", ""},
        {"f\t1\t2 \t3\n", "[-] (0.00000 0.00000 0.00000) (1.00000 0.00000 0.00000) (1.00000 1.00000 0.00000)\n"},
        // Corners out of range are dropped; fewer than three left drop the face.
        {"f 1 2 9 3\n", "[-] (0.00000 0.00000 0.00000) (1.00000 0.00000 0.00000) (1.00000 1.00000 0.00000)\n"},
        {"f 1 2 9 -9\n", ""},
        // Blank runs separate corners; texture and normal parts are optional.
        {"f  1//1   2/1/1 3/5\n", "[-] (0.00000 0.00000 0.00000) (1.00000 0.00000 0.00000) (1.00000 1.00000 0.00000)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.faces);
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        // One normal and no texture vertex are defined, so 2/1/1 and 3/5 in the last case name
        // texture vertices that do not exist. Those corners must stay all the same, as their
        // vertex references are good.
        ftestobj::WriteText(folder.Path("refs.obj"), std::string(kReaderSquare) + "vn 0 0 1\n" + c.faces);
        const ftestobj::ReadResult result = ftestobj::ReadObj(own, *ownScene, folder.Path("refs.obj"));
        // A file whose only face is left out holds nothing.
        ASSERT_EQ(result.ok, *c.expected != '\0') << result.errorText;
        YRyxNode* node = ftestobj::FindNode(*ownScene, "default");
        if (!result.ok)
        {
            // The read failed as expected, so there is no node; the loop goes on before the lines
            // below would use it.
            EXPECT_EQ(node, nullptr);
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(ftestobj::DescribeMesh(*node->GetMesh(), false), c.expected);
    }
}

// Faces the reader cannot use, and line and point elements, are counted in one note per kind with
// the first line; a reference 0 is an error of the file.
TEST_F(ObjReader, UnusableFacesAreCountedAndIndexZeroFails)
{
    const ftestobj::ReadResult result = Read(
        std::string(kReaderSquare) + "f 1 2\nf 1 2 9 3\nf 1 x 3\nl 1 2\nf 1 2 3\nl 2 3\np 1\nf 1 9 -9 2\n"
                                     "g edges\nf 1 2\n");
    ASSERT_TRUE(result.ok) << result.errorText;
    EXPECT_EQ(Mesh("edges"), nullptr) << "a group whose faces were all left out makes no node";
    EXPECT_EQ(
        result.message,
        "4 face(s) left out: fewer than three corners that name a vertex, or a corner that cannot be read "
        "(first at line 5)\n"
        "1 face(s) kept without their corners that name no vertex (first at line 6)\n"
        "2 line element(s) (l) left out: lines are not read (first at line 8)\n"
        "1 point element(s) (p) left out: points are not read (first at line 11)\n");
    EXPECT_EQ(Mesh("default")->GetPolygonCount(), 2);

    for (const char* face : {"f 0 1 2\n", "f 1/0 2/1 3/1\n", "f 1//0 2//1 3//1\n", "f 1 2 -0\n"})
    {
        SCOPED_TRACE(face);
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("zero.obj"), std::string(kReaderSquare) + "vt 0 0\nvn 0 0 1\n" + face);
        const ftestobj::ReadResult zero = ftestobj::ReadObj(own, *ownScene, folder.Path("zero.obj"));
        EXPECT_FALSE(zero.ok);
        EXPECT_EQ(zero.error, YRyxReader::eFileCorrupted);
        EXPECT_EQ(zero.errorText, "File is corrupted (line 7 of \"" + folder.Path("zero.obj") +
                                      "\"): a face refers to index 0, and OBJ indices count from 1");
        EXPECT_EQ(ownScene->GetRootNode()->GetChildCount(), 0);
    }
}

// A file of a few bytes per group cannot make a node per group without bound: past the limit (10,000
// nodes, or one per 16 bytes of a larger file) the read fails with the line; a group met again makes
// no new node.
TEST_F(ObjReader, GroupNodesStopAtTheLimit)
{
    // Two names in turn over 20,000 group statements: twice the limit in statements, but two
    // nodes. This shows that nodes are counted, not statements.
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 2 * YRyxReaderObj::kMaxNodes; ++i)
        text += i % 2 ? "g b\nf 1 2 3\n" : "g a\nf 1 2 3\n";
    ftestobj::ReadResult result = Read(text);
    ASSERT_TRUE(result.ok) << result.errorText;
    EXPECT_EQ(Root()->GetChildCount(), 2);

    text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // One name more than the limit, each new. The text is 158,931 bytes long, and a sixteenth of
    // that is 9,933, so the fixed limit of 10,000 is the one that applies.
    for (int i = 0; i <= YRyxReaderObj::kMaxNodes; ++i)
        text += "g g" + std::to_string(i) + "\nf 1 2 3\n";
    YRyxSdkManager own;
    YRyxScene* ownScene = own.CreateYRyxScene();
    ftestobj::WriteText(folder.Path("groups.obj"), text);
    result = ftestobj::ReadObj(own, *ownScene, folder.Path("groups.obj"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText,
              "Limit reached (line " + std::to_string(3 + 2 * YRyxReaderObj::kMaxNodes + 2) + " of \"" +
                  folder.Path("groups.obj") +
                  "\"): a read of this file makes at most 10000 group and surface nodes");
    EXPECT_EQ(ownScene->GetRootNode()->GetChildCount(), 0);

    // A file of 192,000 bytes makes at most 12,000: groups of three-letter names, and a comment.
    text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The index written in base 26 gives 17,576 different three-letter names, enough for the
    // 12,001 needed: 0 is "aaa" and 12000 is "rto". Each group takes 14 bytes, so with the
    // vertices the text has 168,038 bytes, well below the size it is filled up to.
    for (int i = 0; i <= 12000; ++i)
        text += std::string("g ") + char('a' + i / 676) + char('a' + i / 26 % 26) + char('a' + i % 26) +
                "\nf 1 2 3\n";
    // Guards the unsigned subtraction below, which would wrap to a huge count if the text were
    // already longer than the target size.
    ASSERT_LT(text.size(), 192000u);
    // The # and the line end take the 2 bytes subtracted, so the file has exactly 192,000 bytes,
    // and 192,000 / 16 = 12,000 nodes. A comment adds size without adding a group.
    text += "#" + std::string(192000 - text.size() - 2, '.') + "\n";
    ftestobj::WriteText(folder.Path("larger.obj"), text);
    // The scene of the previous failed read can serve again, as that read left no node in it,
    // which was checked above.
    result = ftestobj::ReadObj(own, *ownScene, folder.Path("larger.obj"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorText, "Limit reached (line " + std::to_string(3 + 2 * 12000 + 2) + " of \"" +
                                    folder.Path("larger.obj") +
                                    "\"): a read of this file makes at most 12000 group and surface nodes");
}

// A file without any vertex, face or free-form statement is no OBJ file, whatever it is (lines and
// points, which are not read, make none: a binary file may hold an "l" at a line's start): the
// read fails with the file's name, makes no node and notes none of its lines.
TEST_F(ObjReader, FilesOfAnotherKindAreRefused)
{
    // The texts are C strings, so a case cannot hold a zero byte: the text would end there. The
    // settings case names a library that does not exist, and the binary case has readable l and p
    // lines, yet neither may leave a note, because the refusal of the file takes the place of
    // notes on its lines.
    const struct
    {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "is empty"},
        {" \n\t\r\n", "is empty"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n  "
         "0\nENDSEC\n  0\nEOF\n",
         "holds no vertex (v), face (f) or surface (surf) statement"},
        {"Dear Sir,\n\nthe parts came on time; thank you.\n\nYours faithfully,\nA. Reader\n",
         "holds no vertex (v), face (f) or surface (surf) statement"},
        {"# settings only\nmtllib absent.mtl\ng part\nusemtl red\ns 1\no thing\n",
         "holds no vertex (v), face (f) or surface (surf) statement"},
        {"RYX\x01\x9c\xfe binary\nl \x07\x10\nl 1 2\np 1\n\xff\xd8",
         "holds no vertex (v), face (f) or surface (surf) statement"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The last argument asks for the reference node, so that the child count below also shows
        // that no such node is left behind.
        const ftestobj::ReadAlone alone(folder.Path("other.obj"), c.text, true);
        EXPECT_FALSE(alone.result.ok);
        EXPECT_EQ(alone.result.error, YRyxReader::eFileCorrupted);
        EXPECT_EQ(alone.result.errorText, "Not an OBJ file: \"" + folder.Path("other.obj") + "\" " + c.why);
        EXPECT_EQ(alone.result.message, "");
        EXPECT_EQ(alone.scene->GetRootNode()->GetChildCount(), 0) << "not even the reference node";
    }
}

// Coordinates read to the double strtod gives, whatever their form: the short plain ones, and those
// of many digits, large exponents, hexadecimal digits or other signs.
TEST_F(ObjReader, NumbersReadAsStrtodReadsThem)
{
    // Each form can go wrong in its own way. 9007199254740993 is 2^53 + 1, which no double holds,
    // so it has to be rounded as strtod does it. 1e400 becomes infinity and -1e-400 a negative
    // zero. 0x1.8p1 is 1.5 * 2 = 3, and leading zeros do not make a number octal.
    const char* const numbers[] = {"0.166667",
                                   "-12.5",
                                   "+3",
                                   "1.",
                                   ".5",
                                   "-0",
                                   "7e2",
                                   "1.25E-3",
                                   "0.1e+22",
                                   "4e-23",
                                   "12345678901234567890",
                                   "0.30000000000000004441",
                                   "9007199254740993",
                                   "1e400",
                                   "-1e-400",
                                   "0x1.8p1",
                                   "00012.50",
                                   "3.14159265358979323846264338327950288"};
    for (const char* number : numbers)
    {
        SCOPED_TRACE(number);
        // The number is the y coordinate of the first vertex, hence the [0][1] below. The other
        // two vertices and the face are there because a file without a face gives no mesh to look
        // at.
        const ftestobj::ReadAlone alone(folder.Path("number.obj"),
                                        std::string("v 1 ") + number + " 3\nv 0 0 0\nv 1 1 1\nf 1 2 3\n");
        ASSERT_TRUE(alone.result.ok);
        const double expected = std::strtod(number, nullptr);
        const double read = ftestobj::FindNode(*alone.scene, "default")->GetMesh()->GetControlPoints()[0][1];
        // The bytes are compared, not the values: -0 == 0 holds, so a lost sign would pass an
        // ordinary comparison.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << read << " for " << expected;
    }
}

// The lists a read keeps its coordinates and corners in hand each value back where it was put, across
// their blocks and after a cut.
TEST(ObjBlockList, ValuesStayInPlaceAcrossBlocksAndCuts)
{
    // The list starts as 0 to 4999 and gets back to that state at the end of every round, so each
    // cut begins from the same content. The cuts get smaller down to 0, which empties the list.
    YObjBlockList<int> list;
    for (int i = 0; i < 5000; ++i)
        list.push_back(i);
    for (size_t cut : {4000u, 2048u, 1500u, 1024u, 3u, 0u})
    {
        SCOPED_TRACE(cut);
        list.Truncate(cut);
        ASSERT_EQ(list.size(), cut);
        // The new values are zero or negative while the old ones are zero or positive, so an old
        // value left in place after the cut shows up. For cut 1500, index 1502 must now give -2
        // and no longer 1502.
        for (int i = 0; i < 3000; ++i)
            list.push_back(-i);
        // The comparisons are gathered in one flag, so that a fault gives one failure per cut
        // instead of thousands.
        bool same = true;
        for (size_t i = 0; i < cut; ++i)
            same = same && list[i] == int(i);
        for (size_t i = cut; i < list.size(); ++i)
            same = same && list[i] == -int(i - cut);
        EXPECT_TRUE(same);
        // Takes the negative values off again and puts the original ones back up to 5000, ready
        // for the next cut.
        list.Truncate(cut);
        for (size_t i = cut; i < 5000; ++i)
            list.push_back(int(i));
    }
}

TEST_F(ObjReader, LinesJoinAfterABackslashAndEndInAnyWay)
{
    // A trailing backslash joins the next line, also right after the keyword; one inside a line is an
    // ordinary character.
    const std::string lf = "# C:\\models\\box.obj\nv 1 2 3 \\\n  4\nv 5 6 7\nv 8 9 10\ng \\\n  a\\b\nf 1 2 3";
    // The text has no line end after its last face, so the read also has to take a final line that
    // the end of the file closes. The backslashes in the comment line must not join it to the
    // first vertex; that would lose the vertex and leave the face one corner short.
    ASSERT_TRUE(Read(lf).ok);
    YRyxMesh* mesh = Mesh("a\\b");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetControlPointsCount(), 3);
    EXPECT_EQ(mesh->GetControlPoints()[0][3], 4.0) << "the joined line gives w";
    EXPECT_EQ(mesh->GetControlPoints()[1][3], 1.0) << "w defaults to 1";
    const std::string expected = Faces("a\\b");

    std::string crlf;
    // The same text with the two other line ends. The backslash that joins lines is now followed
    // by CR LF or by CR alone, and must join just the same.
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string cr = crlf;
    // Erases the LF of each pair and searches on from the CR that stays. That CR is no longer
    // followed by an LF, so the search moves on and the loop ends.
    for (size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at))
        cr.erase(at + 1, 1);
    for (const std::string& text : {crlf, cr})
    {
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("ends.obj"), text);
        ASSERT_TRUE(ftestobj::ReadObj(own, *ownScene, folder.Path("ends.obj")).ok);
        YRyxNode* node = ftestobj::FindNode(*ownScene, "a\\b");
        ASSERT_NE(node, nullptr);
        // The joined group name has already been found above; equal descriptions show that the
        // faces do not depend on the line ends either.
        EXPECT_EQ(ftestobj::DescribeMesh(*node->GetMesh(), false), expected);
    }
}

// The face is a single line of 13,894 characters with 3000 references, so neither the length of a
// line nor the number of corners may be cut off at a fixed size. All its points lie on the x axis,
// so the face has no area and no normal of its own, and the read must succeed even then.
TEST_F(ObjReader, AFaceOfThousandsOfCornersIsReadWhole)
{
    std::string text;
    const int corners = 3000;
    for (int i = 0; i < corners; ++i)
        text += "v " + std::to_string(i) + " 0 0\n";
    text += "f";
    for (int i = 1; i <= corners; ++i)
        text += " " + std::to_string(i);
    ASSERT_GT(text.size(), 14000u);
    ASSERT_TRUE(Read(text + "\n").ok);
    YRyxMesh* mesh = Mesh("default");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    EXPECT_EQ(mesh->GetPolygonSize(0), corners);
}

TEST_F(ObjReader, GroupNamesAndTheirOrder)
{
    // A bare g goes back to the group "default". The first blank of a name becomes an underscore
    // and a later one stays: "a b" gives a_b, "a b c" gives "a_b c". The o and mg lines at the end
    // must add no node.
    const std::string text = std::string(kReaderSquare) +
                             "g zeta\nf 1 2 3\n"
                             "g\nf 1 2 3\n"
                             "g a b\nf 1 2 3\n"
                             "g a b c\nf 1 2 3\n"
                             "g cube\nf 2 3 4\n"
                             "g Cube\nf 1 2 3\n"
                             "g cube\nf 1 3 4\n"
                             "o ignored\nmg 1\n";
    ASSERT_TRUE(Read(text).ok);
    std::vector<std::string> names;
    YRyxNode* root = scene->GetRootNode();
    for (int i = 0; i < root->GetChildCount(); ++i)
        names.emplace_back(root->GetChild(i)->GetNameWithoutNameSpacePrefix().ToChars());
    // Sorted without regard to case, names alike but for case in the order met: cube and Cube are
    // two groups, each filled wherever it is named.
    EXPECT_EQ(names, (std::vector<std::string>{"a_b", "a_b c", "cube", "Cube", "default", "zeta"}));
    // The second "g cube" comes after "g Cube" and adds to the first group of that spelling, so
    // cube has the faces 2 3 4 and 1 3 4, and Cube has just its own.
    ASSERT_NE(Mesh("cube"), nullptr);
    EXPECT_EQ(Mesh("cube")->GetPolygonCount(), 2);
    ASSERT_NE(Mesh("Cube"), nullptr);
    EXPECT_EQ(Mesh("Cube")->GetPolygonCount(), 1);
}

// A file that names its objects and no group has a node per object, as groups give; once a group
// is named, objects name nothing, and the faces before the first group are the default group's,
// in file order.
TEST_F(ObjReader, ObjectsAreGroupsInAFileWithoutGroups)
{
    // Object names follow the rules for groups: "back wall" becomes back_wall, the nodes are
    // sorted by name and not by first use, and the second "o floor" adds its face to the floor
    // already there.
    ASSERT_TRUE(
        Read(std::string(kReaderSquare) + "o floor\nf 1 2 3\no back wall\nf 2 3 4\no floor\nf 1 3 4\n").ok);
    std::vector<std::string> names;
    for (int i = 0; i < Root()->GetChildCount(); ++i)
        names.emplace_back(Root()->GetChild(i)->GetNameWithoutNameSpacePrefix().ToChars());
    EXPECT_EQ(names, (std::vector<std::string>{"back_wall", "floor"}));
    EXPECT_EQ(Mesh("floor")->GetPolygonCount(), 2);

    // Reads a text into a scene of its own and returns the description of all that came of it, so
    // that two files can be compared as wholes.
    const auto describe = [&](const std::string& text)
    {
        const ftestobj::ReadAlone alone(folder.Path("objects.obj"), text);
        EXPECT_TRUE(alone.result.ok);
        return ftestobj::DescribeScene(*alone.scene);
    };
    // The first g comes after three objects have received faces, so it is known late that objects
    // do not count here. Their faces then have to go back to the default group in file order. The
    // smoothing changes and the explicit normals make a wrong order or a lost smoothing group show
    // up in the description.
    const auto withObjects =
        describe(std::string(kReaderSquare) + "vn 0 0 1\nf 1 2 3\no a\nf 2 3 4\no b\ns 1\nf 1 2 4\no a\n"
                                              "s 0\nf 1//1 3//1 4//1\ng c\nf 1 2 4\no d\nf 2 3 4\n");
    const auto without =
        describe(std::string(kReaderSquare) + "vn 0 0 1\nf 1 2 3\nf 2 3 4\ns 1\nf 1 2 4\n"
                                              "s 0\nf 1//1 3//1 4//1\ng c\nf 1 2 4\nf 2 3 4\n");
    EXPECT_EQ(withObjects, without);
    // The nodes are default and c. Without this count, two empty descriptions would pass as equal.
    EXPECT_EQ(withObjects.size(), 2u);
}

TEST_F(ObjReader, SmoothingGroupsOrderFacesAndFillMissingNormals)
{
    // A box corner: three faces around vertex 1, none with normals.
    const std::string corner = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n";
    // Face 1 3 2 has the normal (0, 0, -1) and face 1 2 4 the normal (0, -1, 0). With smoothing,
    // vertices 1 and 2, which both faces use, get the sum (0, -1, -1), normalised to -0.70711
    // twice. In the last case the first face brings (1, 0, 0) at vertex 1, so the second face gets
    // (1, -1, 0) normalised there, while vertex 2 still uses the two face normals. Normals are not
    // shared between different smoothing groups.
    const struct
    {
        const char* statements;
        const char* expected;
    } cases[] = {
        // Smoothing off, 0 and no smoothing line give each face its own flat normal.
        {"s off\nf 1 3 2\nf 1 2 4\n",
         "[-] (0.00000 0.00000 0.00000)n(0.00000 0.00000 -1.00000) (0.00000 1.00000 0.00000)n(0.00000 0.00000 -1.00000) "
         "(1.00000 0.00000 0.00000)n(0.00000 0.00000 -1.00000)\n"
         "[-] (0.00000 0.00000 0.00000)n(0.00000 -1.00000 0.00000) (1.00000 0.00000 0.00000)n(0.00000 -1.00000 0.00000) "
         "(0.00000 0.00000 1.00000)n(0.00000 -1.00000 0.00000)\n"},
        // One smoothing group: the shared vertices get the normalised sum of the face normals.
        {"s 1\nf 1 3 2\nf 1 2 4\n",
         "[-] (0.00000 0.00000 0.00000)n(0.00000 -0.70711 -0.70711) (0.00000 1.00000 0.00000)n(0.00000 0.00000 -1.00000) "
         "(1.00000 0.00000 0.00000)n(0.00000 -0.70711 -0.70711)\n"
         "[-] (0.00000 0.00000 0.00000)n(0.00000 -0.70711 -0.70711) (1.00000 0.00000 0.00000)n(0.00000 -0.70711 -0.70711) "
         "(0.00000 0.00000 1.00000)n(0.00000 -1.00000 0.00000)\n"},
        // Group 2 read before group 1 comes after it; a smoothing line without a number keeps the group.
        {"s 2\nf 1 2 4\ns\ns 1\nf 1 3 2\n",
         "[-] (0.00000 0.00000 0.00000)n(0.00000 0.00000 -1.00000) (0.00000 1.00000 0.00000)n(0.00000 0.00000 -1.00000) "
         "(1.00000 0.00000 0.00000)n(0.00000 0.00000 -1.00000)\n"
         "[-] (0.00000 0.00000 0.00000)n(0.00000 -1.00000 0.00000) (1.00000 0.00000 0.00000)n(0.00000 -1.00000 0.00000) "
         "(0.00000 0.00000 1.00000)n(0.00000 -1.00000 0.00000)\n"},
        // A corner with its own normal keeps it in a smoothing group and counts in its neighbours'.
        {"vn 1 0 0\ns 1\nf 1//1 3 2\nf 1 2 4\n",
         "[-] (0.00000 0.00000 0.00000)n(1.00000 0.00000 0.00000) (0.00000 1.00000 0.00000)n(0.00000 0.00000 -1.00000) "
         "(1.00000 0.00000 0.00000)n(0.00000 -0.70711 -0.70711)\n"
         "[-] (0.00000 0.00000 0.00000)n(0.70711 -0.70711 0.00000) (1.00000 0.00000 0.00000)n(0.00000 -0.70711 -0.70711) "
         "(0.00000 0.00000 1.00000)n(0.00000 -1.00000 0.00000)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.statements);
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("smooth.obj"), corner + c.statements);
        ASSERT_TRUE(ftestobj::ReadObj(own, *ownScene, folder.Path("smooth.obj")).ok);
        YRyxNode* node = ftestobj::FindNode(*ownScene, "default");
        ASSERT_NE(node, nullptr);
        // Normals are part of this description, unlike in the tests that pass false.
        EXPECT_EQ(ftestobj::DescribeMesh(*node->GetMesh()), c.expected);
    }
}

TEST_F(ObjReader, MaterialsComeFromTheLibrariesBesideTheFile)
{
    // The entries overlap on purpose: shiny is in both libraries, dull and Dull differ in case
    // alone, and painted has two maps. In dull, illum comes before Ns, so the highlight must stay
    // off although a shininess follows. Ns 50 is read as 0.5 and Tr 0.5 as an opacity of 1 - 0.5.
    const std::map<std::string, std::string> libraries = {
        {"first.mtl", "newmtl shiny\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\nillum 2\nNs 50\nd 0.25\n"
                      "newmtl dull\nillum 1\nNs 50\nTr 0.5\nKd 1 2\n"},
        {"second.mtl", "newmtl shiny\nKd 0 0 0\n"
                       "newmtl painted\n  map_Kd   paint  01.png  \nmap_Kd wood.png\n"
                       "newmtl Dull\nKd 0 0 1\n"},
    };
    const std::string text = std::string(kReaderSquare) +
                             "mtllib first.mtl second.mtl\n"
                             "f 1 2 3\n"
                             "usemtl shiny\nf 1 2 3\nusemtl dull\nf 2 3 4\nusemtl SHINY\nf 1 3 4\n"
                             "usemtl painted\nf 1 2 4\nusemtl nowhere\nf 1 2 3\nusemtl Dull\nf 2 3 4\n";
    const ftestobj::ReadResult result = Read(text, libraries);
    ASSERT_TRUE(result.ok) << result.errorText;
    // Just "nowhere" is noted. SHINY finds its material by ignoring case, and the face before the
    // first usemtl is no failed lookup.
    EXPECT_EQ(result.message, "Unable to read material \"nowhere\" in .mtl file\n");
    YRyxMesh* mesh = Mesh("default");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPolygonCount(), 7);
    ASSERT_EQ(mesh->GetMaterialMappingMode(), YRyxLayerElement::eByPolygon);
    std::vector<std::string> perPolygon;
    for (int p = 0; p < 7; ++p)
    {
        // GM() takes the index of a material, not of a polygon, so the polygon number goes through
        // the index list first.
        YRyxMaterial* material = mesh->GM(mesh->GetMaterialIndices()[p], 0);
        perPolygon.emplace_back(material ? material->GetNameWithoutNameSpacePrefix().ToChars() : "null");
    }
    // The face before any material takes "default". A name no library holds as it is spelt takes
    // the material of that name but for case; names that differ in case alone are two materials.
    EXPECT_EQ(perPolygon,
              (std::vector<std::string>{"default", "shiny", "dull", "shiny", "painted", "nowhere", "Dull"}));
    EXPECT_NEAR(mesh->GM(mesh->GetMaterialIndices()[6], 0)->GetDiffuse().mBlue, 1.0, 1e-6);

    // Index 0 is the "default" material of the first face; shiny and dull follow as 1 and 2 in the
    // order the faces use them.
    YRyxMaterial* shiny = mesh->GM(1, 0);
    EXPECT_NEAR(shiny->GetAmbient().mBlue, 0.3, 1e-6);
    EXPECT_NEAR(shiny->GetDiffuse().mRed, 0.4, 1e-6) << "the first library holding the name wins";
    EXPECT_NEAR(shiny->GetSpecular().mGreen, 0.8, 1e-6);
    EXPECT_NEAR(shiny->GetShininess(), 0.5, 1e-6);
    EXPECT_NEAR(shiny->GetOpacity(), 0.25, 1e-6);
    YRyxMaterial* dull = mesh->GM(2, 0);
    EXPECT_EQ(dull->GetShininess(), 0.0) << "illumination model 1 has no highlight";
    EXPECT_NEAR(dull->GetOpacity(), 0.5, 1e-6);
    EXPECT_NEAR(dull->GetDiffuse().mRed, 0.8, 1e-6) << "a colour of two numbers is ignored: the default stays";

    // The later map replaces the earlier; the untextured faces use the transparent placeholder.
    ASSERT_EQ(mesh->GetTextureMappingMode(), YRyxLayerElement::eByPolygon);
    // Two textures for seven faces: the placeholder at 0 and the map of painted at 1. Polygon 4 is
    // the painted face, and polygon 3 is the one that asked for SHINY.
    ASSERT_EQ(mesh->GTC(0), 2);
    EXPECT_STREQ(mesh->GT(0, 0)->GetName(), "Texture::_empty_");
    EXPECT_EQ(mesh->GT(0, 0)->GetDefaultAlpha(), 0.0);
    EXPECT_STREQ(mesh->GT(1, 0)->GetFileName(), "wood.png");
    EXPECT_EQ(mesh->GetTextureIndices()[4], 1);
    EXPECT_EQ(mesh->GetTextureIndices()[3], 0);
    EXPECT_EQ(ftestobj::FindNode(*scene, "default")->GetShadingMode(), YRyxNode::eShadingLitTextured);
}

// A texture map's options are read: scale and offset kept, the others passed over with their
// arguments, before or after the file name, whose blanks stay.
TEST_F(ObjReader, TextureMapOptionsAreReadAndTheFileNameFollowsThem)
{
    // A value that is not given keeps its default: "-o 0.5" leaves the V offset at 0 and "-s 2"
    // the V scale at 1. In "-o -1e-1 -2" the leading minus belongs to a number and not to an
    // option, and "-5.png" is no option either but the file name. Options behind the name are
    // taken off it, while the double blank inside "my  file 01.png" stays.
    const struct
    {
        const char* map;
        const char* file; // null: no texture
        double scale[2];
        double offset[2];
    } cases[] = {
        {"-s 1 1 1 -o 0 0 0 red.png", "red.png", {1, 1}, {0, 0}},
        {"-s 2 3 -o 0.5 red.png", "red.png", {2, 3}, {0.5, 0}},
        {"-s 2 -t 1 maps/red.png", "maps/red.png", {2, 1}, {0, 0}},
        {"-clamp on -blendu off -blendv on -mm 0 1 -t 0.1 0.2 0.3 -bm 2 -imfchan r -type sphere -texres 512 "
         "-cc on "
         "-boost 2 red.png",
         "red.png",
         {1, 1},
         {0, 0}},
        {"-o 1 2 3\tmy  file 01.png -bm 1.5 -s 4 5", "my  file 01.png", {4, 5}, {1, 2}},
        {"-o -1e-1 -2 tex.png", "tex.png", {1, 1}, {-0.1, -2}},
        {"-5.png", "-5.png", {1, 1}, {0, 0}},
        {"-s 1 1", nullptr, {1, 1}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.map);
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("maps.mtl"),
                            std::string("newmtl m\nKd 1 0 0\nmap_Kd ") + c.map + "\n");
        ftestobj::WriteText(folder.Path("maps.obj"),
                            std::string(kReaderSquare) + "mtllib maps.mtl\nusemtl m\nf 1 2 3\n");
        const ftestobj::ReadResult result = ftestobj::ReadObj(own, *ownScene, folder.Path("maps.obj"));
        ASSERT_TRUE(result.ok) << result.errorText;
        YRyxMesh* mesh = ftestobj::FindNode(*ownScene, "default")->GetMesh();
        // A map line with options but no file gives a note and no texture, and the material itself
        // is still used.
        if (!c.file)
        {
            EXPECT_EQ(mesh->GTC(0), 0);
            EXPECT_EQ(result.message, "Texture map of material \"m\" names no file: left out\n");
            continue;
        }
        EXPECT_EQ(result.message, "");
        ASSERT_EQ(mesh->GTC(0), 1);
        YRyxTexture* texture = mesh->GT(0, 0);
        EXPECT_STREQ(texture->GetFileName(), c.file);
        EXPECT_NEAR(texture->GetScaleU(), c.scale[0], 1e-6) << "curves hold single precision";
        EXPECT_NEAR(texture->GetScaleV(), c.scale[1], 1e-6);
        EXPECT_NEAR(texture->GetTranslationU(), c.offset[0], 1e-6);
        EXPECT_NEAR(texture->GetTranslationV(), c.offset[1], 1e-6);
    }
}

// A bump or reflection map comes in as the material's texture of that use; beside a colour map,
// which the face keeps, it is left out and named.
TEST_F(ObjReader, BumpAndReflectionMapsComeInWithTheirUseOrAreNamed)
{
    // The last two cases put the colour map before and after the other map: the face keeps the
    // colour map either way, so the order of the lines does not decide. An empty said means that
    // the read must leave no message.
    const struct
    {
        const char* maps;
        const char* file;
        int use;
        const char* said;
    } cases[] = {
        {"bump -bm 1 b.png\n", "b.png", YRyxTexture::eBumpNormalMap, ""},
        {"map_Bump b.png\n", "b.png", YRyxTexture::eBumpNormalMap, ""},
        {"refl -type sphere r.png\n", "r.png", YRyxTexture::eSphericalReflexionMap, ""},
        {"map_Kd c.png\nbump b.png\n", "c.png", YRyxTexture::eStandard,
         "The bump map of material \"m\" is left out: a face takes one texture, its colour map\n"},
        {"refl r.png\nmap_Kd c.png\n", "c.png", YRyxTexture::eStandard, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maps);
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("maps.mtl"), std::string("newmtl m\nKd 1 0 0\n") + c.maps);
        ftestobj::WriteText(folder.Path("maps.obj"),
                            std::string(kReaderSquare) + "mtllib maps.mtl\nusemtl m\nf 1 2 3\n");
        const ftestobj::ReadResult result = ftestobj::ReadObj(own, *ownScene, folder.Path("maps.obj"));
        ASSERT_TRUE(result.ok) << result.errorText;
        EXPECT_EQ(result.message, c.said);
        YRyxMesh* mesh = ftestobj::FindNode(*ownScene, "default")->GetMesh();
        ASSERT_EQ(mesh->GTC(0), 1);
        EXPECT_STREQ(mesh->GT(0, 0)->GetFileName(), c.file);
        EXPECT_EQ(mesh->GT(0, 0)->GetTextureUse(), c.use);
    }
}

// The opacity is "d", else 1 - "Tr" (the transparency), but "Tr" in the material files this
// system's writer wrote before, where it was the opacity. Colours keep their values, also beyond 1,
// on the way back out.
TEST_F(ObjReader, OpacityAndColoursAsOtherProgramsWriteThem)
{
    // The flag ours puts the header of this system's writer at the top of the library, and that
    // alone changes the meaning of Tr: "Tr 0.25" gives an opacity of 1 - 0.25 = 0.75 without the
    // header and 0.25 with it. A d wins over Tr whichever comes first.
    const struct
    {
        const char* entry;
        bool ours;
        double opacity;
    } cases[] = {
        {"d 0.25\n", false, 0.25},       {"Tr 0.25\n", false, 0.75}, {"d 1.0000\nTr 0.0000\n", false, 1.0},
        {"Tr 0.0\nd 0.5\n", false, 0.5}, {"Tr 0.25\n", true, 0.25},  {"d 0.4\n", true, 0.4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        ftestobj::WriteText(folder.Path("see.mtl"), std::string(c.ours ? kObjWriterMtlHeader : "") +
                                                        "newmtl glass\nKa 20 20 20\nKd 1.5 0.5 0\n" +
                                                        c.entry);
        ftestobj::ReadAlone alone(folder.Path("see.obj"),
                                  std::string(kReaderSquare) + "mtllib see.mtl\nusemtl glass\nf 1 2 3\n");
        ASSERT_TRUE(alone.result.ok);
        YRyxMaterial* glass = ftestobj::FindNode(*alone.scene, "default")->GetMesh()->GM(0, 0);
        EXPECT_NEAR(glass->GetOpacity(), c.opacity, 1e-6);
        // Compared exactly, as 20 and 1.5 have exact binary forms; a value clamped to 1 on reading
        // would fail here.
        EXPECT_EQ(glass->GetAmbient().mRed, 20.0);
        EXPECT_EQ(glass->GetDiffuse().mRed, 1.5);

        // The scene is written into a folder of its own, because the written library is also
        // called see.mtl and would otherwise replace the input. The folder is removed at the end
        // of each case, so that no case can read the output of the one before.
        std::filesystem::create_directory(folder.Path("out"));
        ASSERT_TRUE(ftestobj::WriteObj(alone.manager, *alone.scene, folder.Path("out/see.obj")).ok);
        const std::string mtl = ftestobj::ReadText(folder.Path("out/see.mtl"));
        EXPECT_NE(mtl.find("Ka 20.000000 20.000000 20.000000\nKd 1.500000 0.500000 0.000000\n"),
                  std::string::npos)
            << mtl;
        char opacity[32];
        // The line end in front makes the match begin at the start of a line, so the d of another
        // keyword cannot pass for it. An opacity of 0.25 is searched as "d 0.250000".
        std::snprintf(opacity, sizeof opacity, "\nd %.6f\n", c.opacity);
        EXPECT_NE(mtl.find(opacity), std::string::npos) << mtl;
        std::filesystem::remove_all(folder.Path("out"));
    }
}

TEST_F(ObjReader, AReaderUsedAgainReadsADestroyedMaterialAnew)
{
    ftestobj::WriteText(folder.Path("lib.mtl"), "newmtl wood\nKd 0.5 0.25 0\nmap_Kd wood.png\n");
    const std::string text = std::string(kReaderSquare) + "mtllib lib.mtl\nusemtl wood\nf 1 2 3\nusemtl plain\nf 2 3 4\n";
    ftestobj::WriteText(folder.Path("a.obj"), text);
    // One reader object does all three reads; that is the point of the test. If it held on to a
    // material or texture of an earlier read, that pointer would be dangling after the destruction
    // below.
    YRyxReaderObj reader(manager);
    YStreamOptionsObj* options = YStreamOptionsObjCreate();
    // Turns the reference node off, so that the mesh node hangs directly under the root, where
    // onlyMesh looks for it.
    options->SetOption(1, 0);
    ASSERT_TRUE(reader.FileOpen(folder.Path("a.obj").c_str()));
    ASSERT_TRUE(reader.Read(*scene, options));
    ASSERT_TRUE(reader.FileClose());
    // The one mesh node under the root (the renaming strategy numbers the later reads' names).
    const auto onlyMesh = [&]() -> YRyxMesh*
    { return Root()->GetChildCount() == 1 ? Root()->GetChild(0)->GetMesh() : nullptr; };
    // The material, then the texture of the first read go, each before a read of its own.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        YRyxMesh* first = onlyMesh();
        ASSERT_NE(first, nullptr);
        // The object to destroy is reached through the mesh, so it has to go before the node does.
        // Polygon 0 uses wood, which gives both the material and the texture of the library entry.
        if (round == 0)
            manager.DestroyYRyxMaterial(first->GM(first->GetMaterialIndices()[0], 0));
        else
            manager.DestroyYRyxTexture(first->GT(first->GetTextureIndices()[0], 0));
        // With the old node gone, the root again has a single child after the next read, as
        // onlyMesh needs.
        manager.DestroyYRyxNode(Root()->GetChild(0), true);

        ASSERT_TRUE(reader.FileOpen(folder.Path("a.obj").c_str()));
        ASSERT_TRUE(reader.Read(*scene, options));
        ASSERT_TRUE(reader.FileClose());
        YRyxMesh* again = onlyMesh();
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->GetPolygonCount(), 2);
        YRyxMaterial* wood = again->GM(again->GetMaterialIndices()[0], 0);
        ASSERT_NE(wood, nullptr);
        EXPECT_STREQ(wood->GetNameWithoutNameSpacePrefix().ToChars(), "wood");
        // These values come from lib.mtl, so the material was read anew and not just replaced by
        // one of the same name with default values.
        EXPECT_NEAR(wood->GetDiffuse().mGreen, 0.25, 1e-6);
        YRyxTexture* texture = again->GT(again->GetTextureIndices()[0], 0);
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetFileName(), "wood.png");
    }
    // The same options serve all three reads, so they are destroyed after the last one.
    options->Destroy(0);
}

TEST_F(ObjReader, MissingLibrariesAreNotedAndTheirMaterialsKeepDefaults)
{
    // The library that cannot be opened comes first in the list, so this also shows that the
    // search goes on to the next. As found.mtl holds red, there is no second note about the
    // material.
    const ftestobj::ReadResult result =
        Read(std::string(kReaderSquare) + "mtllib absent.mtl found.mtl\nusemtl red\nf 1 2 3\n", {{"found.mtl", "newmtl red\nKd 1 0 0\n"}});
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, "Unable to load material library: Cannot open file \"" +
                                  folder.Path("absent.mtl") + "\" for reading (No such file or directory).\n")
        << "not every library opened";
    EXPECT_NEAR(Mesh("default")->GM(0, 0)->GetDiffuse().mGreen, 0.0, 1e-6) << "the library that opened is read";

    // Here the file names no library at all: the missing material is noted, but no library is
    // reported, and no material is made. A name missing from libraries that were read does get a
    // material, as "nowhere" does above.
    YRyxSdkManager own;
    YRyxScene* ownScene = own.CreateYRyxScene();
    ftestobj::WriteText(folder.Path("none.obj"), std::string(kReaderSquare) + "usemtl red\nf 1 2 3\n");
    const ftestobj::ReadResult none = ftestobj::ReadObj(own, *ownScene, folder.Path("none.obj"));
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.message, "Unable to read material \"red\" in .mtl file\n");
    YRyxMesh* mesh = ftestobj::FindNode(*ownScene, "default")->GetMesh();
    EXPECT_EQ(mesh->GetMaterialMappingMode(), YRyxLayerElement::eAllSame) << "without a library: one index for all";
    EXPECT_EQ(mesh->GMC(0), 0);
}

TEST_F(ObjReader, ALibraryIsAPlainFileBesideTheObjFileFirst)
{
    // The name resolves beside the OBJ file before the current directory; a pipe is not read.
    ASSERT_EQ(mkfifo(folder.Path("pipe.mtl").c_str(), 0600), 0);
    // Opening a pipe that has no writer for reading normally blocks, so a reader that opened it
    // like a file would hang this test rather than fail it. The message gives the full path
    // although the OBJ file holds the bare name, which shows where the name was looked up.
    const ftestobj::ReadResult result = Read(std::string(kReaderSquare) + "mtllib pipe.mtl\nusemtl red\nf 1 2 3\n");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message,
              "Unable to load material library: Cannot open file \"" + folder.Path("pipe.mtl") +
                  "\" for reading (not a regular file).\nUnable to read material \"red\" in .mtl file\n");
}

// Texture coordinates are kept whether a texture uses them or not; a corner without one has none.
TEST_F(ObjReader, TextureCoordinatesAreKeptWithOrWithoutATexture)
{
    // Two materials, with and without a map, around the same corners. The material stays in force
    // across a g line, so the group after takes wood although usemtl comes before its g.
    const std::map<std::string, std::string> libraries = {{"tex.mtl", "newmtl plain\nKd 1 1 1\nnewmtl wood\nmap_Kd wood.png\n"}};
    const std::string text = std::string(kReaderSquare) +
                             "vt 0 0\nvt 1 0\nvt 1 1\nvt 0.5\n"
                             "mtllib tex.mtl\nusemtl plain\n"
                             "g before\nf 1/1 2/2 3/3\n"
                             "usemtl wood\ng after\nf 1/1 2/2 3/3\n"
                             "usemtl plain\ng mixed\nf 1/1 2/2 3/4 4\n";
    ASSERT_TRUE(Read(text, libraries).ok);
    EXPECT_EQ(Faces("before"), "[plain] (0.00000 0.00000 0.00000)t(0.00000 0.00000) "
                               "(1.00000 0.00000 0.00000)t(1.00000 0.00000) "
                               "(1.00000 1.00000 0.00000)t(1.00000 1.00000)\n")
        << "before any textured material";
    EXPECT_EQ(Faces("after"),
              "[wood wood.png] (0.00000 0.00000 0.00000)t(0.00000 0.00000) (1.00000 0.00000 0.00000)t(1.00000 0.00000) "
              "(1.00000 1.00000 0.00000)t(1.00000 1.00000)\n");
    // Some corners without a texture vertex: they get UV index -1, the others a UV of the list.
    YRyxMesh* mixed = Mesh("mixed");
    // The mesh has its own list of the coordinates it uses: the file's texture vertices 1, 2 and 4
    // become UV 0, 1 and 2, and number 3 is not among them. The corner 3/4 therefore has UV index
    // 2.
    ASSERT_EQ(mixed->GetTextureUVCount(), 3);
    EXPECT_EQ(mixed->GetTextureUVIndex(0, 2), 2);
    EXPECT_EQ(mixed->GetTextureUV()[2][0], 0.5);
    EXPECT_EQ(mixed->GetTextureUVIndex(0, 3), -1);
}

TEST_F(ObjReader, RationalBSplineSurfacesBecomeNurbs)
{
    std::string points;
    // The x and y of point i are i % 4 and i / 4 and its weight is 1 + i, so each point can be
    // told from the others and a wrong order in the grid is seen.
    for (int i = 0; i < 16; ++i)
        points += "v " + std::to_string(i % 4) + " " + std::to_string(i / 4) + " 0 " + std::to_string(1 + i) + "\n";
    // Each direction has 8 knots: 4 points plus the order 4, which is the degree 3 plus 1. The u
    // knots end at 1 and the v knots at 2, so the checks below can tell which direction became
    // which.
    const std::string block = "surf 0 1 0 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n"
                              "parm u 0 0 0 0 1 1 1 1\nparm v 0 0 0 0 2 2 2 2\ntrim 0 1 1\nend\n";
    // Three surfaces and a curve follow each other. The first is rational and complete. The second
    // has the same block without rat, and the third has one degree, three points and one parm
    // line, so neither gives a node.
    const std::string text = points + "g patch\ncstype rat bspline\ndeg 3 3\n" + block + "cstype bspline\n" + block +
                             "cstype rat bspline\ndeg 3\nsurf 0 1 0 1 1 2 3\nparm u 0 1\nend\n"
                             "curv 0 1 1 2\nparm u 0 1\nend\n";
    const ftestobj::ReadResult result = Read(text);
    ASSERT_TRUE(result.ok) << result.errorText;
    YRyxNode* root = scene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1) << "the non-rational and the mismatched surfaces give nothing";
    YRyxNurb* nurb = root->GetChild(0)->GetNurb();
    ASSERT_NE(nurb, nullptr);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Model::patch");
    EXPECT_EQ(nurb->GetUCount(), 4);
    EXPECT_EQ(nurb->GetVCount(), 4);
    EXPECT_EQ(nurb->GetUOrder(), 4u);
    EXPECT_EQ(nurb->GetVOrder(), 4u);
    // Index 7 is the last of the 8 knots; the ends 2 and 1 show that U and V change places.
    EXPECT_EQ(nurb->GetUKnotVector()[7], 2.0) << "the OBJ v parameters are the U knots";
    EXPECT_EQ(nurb->GetVKnotVector()[7], 1.0);
    // OBJ point i (u fastest) goes to i / 4 + 4 * (i % 4): the grid is transposed.
    EXPECT_EQ(ftestobj::Vector(nurb->GetControlPoints()[4], 4), "(1.00000 0.00000 0.00000 2.00000)") << "point 1, with its weight";
    EXPECT_EQ(ftestobj::Vector(nurb->GetControlPoints()[1], 4), "(0.00000 1.00000 0.00000 5.00000)") << "point 4";
}

TEST_F(ObjReader, BlocksCutShortByTheEndOfTheFileAreLeftOut)
{
    std::string points;
    for (int i = 0; i < 4; ++i)
        points += "v " + std::to_string(i) + " 0 0\n";
    const struct
    {
        const char* tail;
        const char* message;
    } cases[] = {
        {"curv 0 1 1 2\nparm u 0 1\n",
         "1 curve(s) (curv, curv2) left out: curves are not read (first at line 6)\n"},
        {"cstype rat bspline\ndeg 1 1\nsurf 0 1 0 1 1 2 3 4\nparm u 0 0 1 1\nparm v 0 0 1 1\n",
         "1 surface(s) (surf) left out: the end of the file cuts them short (first at line 8)\n"},
    };
    for (const auto& c : cases)
    {
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("cut.obj"), points + "f 1 2 3\n" + c.tail);
        const ftestobj::ReadResult result = ftestobj::ReadObj(own, *ownScene, folder.Path("cut.obj"));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, c.message);
        ASSERT_EQ(ownScene->GetRootNode()->GetChildCount(), 1) << c.tail;
        EXPECT_STREQ(ownScene->GetRootNode()->GetChild(0)->GetName(), "Model::default");
    }
}

// A file that gives nothing (vertices alone, faces all left out, elements the reader does not read,
// surfaces it does not convert) is refused with the file, its notes kept, and the scene as it was.
// Only faces that name no vertex and a surface cut short are damage; a sound file of lines, points
// or surfaces of other kinds holds nothing the reader imports, and says so.
TEST_F(ObjReader, FilesThatGiveNothingAreRefused)
{
    // A node that was there before the read. It must be the single child of the root after each
    // case, which also lets all the cases share one scene.
    Root()->AddChild(manager.CreateYRyxNode("Mine"));
    // The flag damaged selects the wording of the error; the error number is eFileCorrupted in
    // both forms. The expected message holds the notes, which must outlive the refusal, because
    // they tell the user why nothing came in.
    const struct
    {
        const char* text;
        const char* message;
        bool damaged;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\n", "", false},
        {"v 0 0 0\nv 1 0 0\ng a\nf 1 2\ng b\nf 1 2 3\n",
         "2 face(s) left out: fewer than three corners that name a vertex, or a corner that cannot be read "
         "(first at line 4)\n",
         true},
        {"v 0 0 0\nv 1 0 0\nl 1 2\np 1\n",
         "1 line element(s) (l) left out: lines are not read (first at line 3)\n"
         "1 point element(s) (p) left out: points are not read (first at line 4)\n",
         false},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ncstype bspline\ndeg 1 1\nsurf 0 1 0 1 1 2 3 4\nparm u 0 0 1 1\n"
         "parm v 0 0 1 1\nend\n",
         "1 surface(s) (surf) left out: only rational B-spline surfaces whose parameters give their control "
         "points "
         "are read (first at line 7)\n",
         false},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\ncstype rat bspline\ndeg 1 1\nsurf 0 1 0 1 1 2 3 4\nparm u 0 0 "
         "1 1\n",
         "1 surface(s) (surf) left out: the end of the file cuts them short (first at line 7)\n", true},
    };
    const std::string cause = "no face or surface: the file holds no face (f) of three corners that name a vertex "
                              "and no rational B-spline surface (surf) that can be read";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The reference node is asked for, so the child count below would also catch one left
        // behind by the failed read.
        const ftestobj::ReadResult result = Read(c.text, {}, true);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, YRyxReader::eFileCorrupted);
        EXPECT_EQ(result.errorText, c.damaged ? "File is corrupted (\"" + folder.Path("scene.obj") + "\"): " + cause
                                              : "Nothing the OBJ reader imports: \"" + folder.Path("scene.obj") +
                                                    "\" (" + cause + ")");
        EXPECT_EQ(result.message, c.message);
        ASSERT_EQ(Root()->GetChildCount(), 1);
        EXPECT_STREQ(Root()->GetChild(0)->GetName(), "Model::Mine");
    }
}

TEST_F(ObjReader, TheReferenceNodeHoldsTheGroupsButNotTheSurfaces)
{
    // The degrees are 1, so each direction has 2 points and 2 + 2 = 4 knots. The points are listed
    // as 1 2 4 3 because u runs fastest: the rows are 1 2 and 4 3, which gives the plain square.
    const std::string text = std::string(kReaderSquare) + "g side\nf 1 2 3\ng sheet\ncstype rat bspline\ndeg 1 1\n"
                                                          "surf 0 1 0 1 1 2 4 3\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n";
    ASSERT_TRUE(Read(text, {}, true, "box.obj").ok);
    YRyxNode* root = scene->GetRootNode();
    // The surface comes first under the root because it is made at its end statement, while the
    // reference node with the groups follows it.
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_NE(root->GetChild(0)->GetNurb(), nullptr) << "surfaces are made as they are read";
    EXPECT_STREQ(root->GetChild(1)->GetName(), "Model::box_root");
    ASSERT_EQ(root->GetChild(1)->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(1)->GetChild(0)->GetName(), "Model::side");
}

// The reference node is named after the file: a backslash is a character of its name here.
TEST_F(ObjReader, TheReferenceNodeIsNamedAfterTheWholeFileName)
{
    // The name is the whole file name without .obj, plus _root. Taking the backslash for a folder
    // separator would give b_root.
    const std::string text = std::string(kReaderSquare) + "g side\nf 1 2 3\n";
    ASSERT_TRUE(Read(text, {}, true, "a\\b.obj").ok);
    YRyxNode* root = scene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Model::a\\b_root");
}

TEST_F(ObjReader, WhatIsNotCoveredIsNoted)
{
    const ftestobj::ReadResult result =
        Read(std::string(kReaderSquare) + "l 1 2\np 1\nend\nparm u 0 1\nvp 0.5\nbmat u 1\nstep 1 1\nverylongkeywordbeyondtwenty 1\nf 1 2 3\n");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, "Object not supported : end\n"
                              "Object not supported : parm\nObject not supported : verylongkeywordbeyon\n"
                              "1 line element(s) (l) left out: lines are not read (first at line 5)\n"
                              "1 point element(s) (p) left out: points are not read (first at line 6)\n");
    EXPECT_EQ(Mesh("default")->GetPolygonCount(), 1);
}

TEST_F(ObjReader, StatementsThatCannotBeReadFailWithTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"v 1 2 3\nv 1 2\n", "(line 2 of FILE): a vertex (v) needs three numbers"},
        {"# one\n\n\nvn 0 1\n", "(line 4 of FILE): a normal (vn) needs three numbers"},
        {"v 1 2 3\r\nvt\r\n", "(line 2 of FILE): a texture vertex (vt) needs a number"},
        {"vp x\n", "(line 1 of FILE): a parameter vertex (vp) needs a number"},
        {"v 1 2 \\\n3\nv 0 0 0\nsurf 0 1 0 1 1\n",
         "(line 4 of FILE): a surface (surf) comes before any curve type (cstype)"},
        // A face line without a corner is no face to leave out.
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf\n", "(line 4 of FILE): a face (f) without any corner"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng b\nf \t \n",
         "(line 6 of FILE): a face (f) without any corner"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        ftestobj::WriteText(folder.Path("bad.obj"), c.text);
        const ftestobj::ReadResult result = ftestobj::ReadObj(own, *ownScene, folder.Path("bad.obj"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, YRyxReader::eFileCorrupted);
        std::string expected = std::string("File is corrupted ") + c.error;
        // Replaces the 4 characters of FILE by the path; each case holds the word once.
        expected.replace(expected.find("FILE"), 4, "\"" + folder.Path("bad.obj") + "\"");
        EXPECT_EQ(result.errorText, expected);
        EXPECT_EQ(ownScene->GetRootNode()->GetChildCount(), 0) << "no mesh node is made";
    }
}

// A read that fails leaves the scene as it was: the surfaces it made as it went, and the reference
// node, go again.
TEST_F(ObjReader, AFailedReadLeavesTheSceneAsItWas)
{
    Root()->AddChild(manager.CreateYRyxNode("Mine"));
    // The surface is complete, so its node already exists when the tail fails, and the read has to
    // take it away again. One tail fails at a short vertex, the other at a face with index 0.
    const std::string surface = std::string(kReaderSquare) +
                                "cstype rat bspline\ndeg 1 1\n"
                                "surf 0 1 0 1 1 2 4 3\nparm u 0 0 1 1\nparm v 0 0 1 1\nend\n";
    for (const std::string& tail : {std::string("f 1 2 3\nv 1 2\n"), std::string("f 1 2 3\nf 1 2 0\n")})
    {
        SCOPED_TRACE(tail);
        const ftestobj::ReadResult result = Read(surface + tail, {}, true);
        EXPECT_FALSE(result.ok);
        ASSERT_EQ(Root()->GetChildCount(), 1);
        EXPECT_STREQ(Root()->GetChild(0)->GetName(), "Model::Mine");
    }
}

TEST_F(ObjReader, TheBadFilesOfTheDataFolderFailCleanly)
{
    const std::string data = std::string(RYX_FORMATS3D_TEST_DATA) + "/obj";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data))
    {
        const std::string name = entry.path().filename().string();
        // Takes just the OBJ files marked as bad by their name; other files in the folder are
        // passed over.
        if (name.find("_bad_") == std::string::npos || entry.path().extension() != ".obj") continue;
        SCOPED_TRACE(name);
        ++files;
        YRyxSdkManager own;
        YRyxScene* ownScene = own.CreateYRyxScene();
        const ftestobj::ReadResult result = ftestobj::ReadObj(own, *ownScene, entry.path().string());
        EXPECT_FALSE(result.ok);
        // rfind with position 0 looks at the start of the text alone, so this is a test for the
        // prefix. It demands an error with a line, which a refusal of the whole file does not
        // give.
        EXPECT_EQ(result.errorText.rfind("File is corrupted (line ", 0), 0u) << result.errorText;
    }
    // Without this, a wrong or empty folder would let the test pass with nothing read.
    EXPECT_GE(files, 3);
}

TEST_F(ObjReader, OptionsAndOpeningAreChecked)
{
    YRyxReaderObj reader(manager);
    // What cannot be opened is named with the system's reason.
    std::filesystem::create_directory(folder.Path("folder.obj"));
    // A plain file used as a folder in "plain/under.obj", which makes the system answer "Not a
    // directory".
    ftestobj::WriteText(folder.Path("plain"), "");
    for (const auto& [name, reason] :
         {std::pair<std::string, std::string>{"absent.obj", "No such file or directory"},
          {"folder.obj", "Is a directory"},
          {"plain/under.obj", "Not a directory"}})
    {
        EXPECT_FALSE(reader.FileOpen(folder.Path(name).c_str()));
        EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eFileNotOpened);
        EXPECT_EQ(std::string(reader.GetLastErrorString()),
                  "Cannot open file \"" + folder.Path(name) + "\" for reading (" + reason + ").");
    }
    ftestobj::WriteText(folder.Path("one.obj"), kReaderSquare);
    ASSERT_TRUE(reader.FileOpen(folder.Path("one.obj").c_str()));
    // The default options of the reader: option 1, the reference node, is on. The tests that read
    // with their own options have to turn it off themselves.
    YStreamOptions* options = reader.GetReadOptions(false);
    ASSERT_TRUE(options->Is(YStreamOptionsObj::ClassId));
    EXPECT_EQ(static_cast<YStreamOptionsObj*>(options)->GetOption(1), 1);
    options->Destroy(0);
    // Options of the base class are refused by their class, and null is refused as well. Neither
    // may close the file, so a caller can try again with proper options, as the last check shows.
    YStreamOptions* other = new YStreamOptions;
    EXPECT_FALSE(reader.Read(*scene, other));
    other->Destroy(0);
    EXPECT_EQ(reader.GetLastErrorID(), YRyxReader::eStreamOptionsNotSet);
    EXPECT_FALSE(reader.Read(*scene, nullptr));
    EXPECT_TRUE(reader.IsFileOpen());
}

TEST_F(ObjReader, TheImporterReadsThroughItsRow)
{
    // The format has to be registered before the importer is asked for it by number below.
    YRyxFormats3D_Register();
    ftestobj::WriteText(folder.Path("imported.obj"), std::string(kReaderSquare) + "g quad\nf 1 2 3 4\nl 1 2\n");
    YRyxImporter* importer = manager.CreateYRyxImporter();
    ASSERT_TRUE(importer->Initialize(folder.Path("imported.obj").c_str()));
    importer->SetFileFormat(YRyxImporter::eOstalObj);
    ASSERT_TRUE(importer->Import(*scene));
    YString message;
    importer->GetMessage(message);
    EXPECT_STREQ(message, "1 line element(s) (l) left out: lines are not read (first at line 7)\n");
    YRyxNode* reference = ftestobj::FindNode(*scene, "imported_root");
    ASSERT_NE(reference, nullptr) << "option 1 is on by default";
    EXPECT_EQ(reference->GetChildCount(), 1);

    // The same importer is used again. Each file goes through Initialize, SetFileFormat and Import
    // in this order, with the format set anew after every Initialize.
    ftestobj::WriteText(folder.Path("broken.obj"), "v 1 2\n");
    ASSERT_TRUE(importer->Initialize(folder.Path("broken.obj").c_str()));
    importer->SetFileFormat(YRyxImporter::eOstalObj);
    EXPECT_FALSE(importer->Import(*scene));
    // The reader's reason and line, with the file's name.
    EXPECT_EQ(importer->GetLastErrorID(), YRyxIO::eFileCorrupted);
    const std::string error = importer->GetLastErrorString();
    EXPECT_NE(error.find("broken.obj"), std::string::npos) << error;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;

    // A folder and a file of another kind, each named with what is wrong.
    std::filesystem::create_directory(folder.Path("folder.obj"));
    ftestobj::WriteText(folder.Path("letter.obj"), "Dear Sir,\n");
    // The two failures have different numbers: a folder cannot be opened at all, while the letter
    // opens and is then refused for its content. The texts must be the reader's own, word for
    // word, so nothing may be lost or added on the way through the importer.
    for (const auto& [name, id, text] :
         {std::tuple<std::string, int, std::string>{"folder.obj", YRyxIO::eFileNotOpened,
                                                    "Cannot open file \"" + folder.Path("folder.obj") +
                                                        "\" for reading (Is a directory)."},
          {"letter.obj", YRyxIO::eFileCorrupted,
           "Not an OBJ file: \"" + folder.Path("letter.obj") +
               "\" holds no vertex (v), face (f) or surface (surf) statement"}})
    {
        ASSERT_TRUE(importer->Initialize(folder.Path(name).c_str()));
        importer->SetFileFormat(YRyxImporter::eOstalObj);
        EXPECT_FALSE(importer->Import(*scene));
        EXPECT_EQ(importer->GetLastErrorID(), id);
        EXPECT_EQ(std::string(importer->GetLastErrorString()), text);
    }
    manager.DestroyYRyxImporter(importer);
}

} // namespace

// YRyxFileAcclaimAsf: an Acclaim skeleton file read into a YRyxAsfScene and printed from one.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mocap/yryxacclaimtextfile.h"

namespace ryxsdk_600
{

class YRyxAsfNode;
class YRyxAsfScene;

class YRyxFileAcclaimAsf : public YRyxAcclaimTextFile
{
public:
    explicit YRyxFileAcclaimAsf(bool messages);
    ~YRyxFileAcclaimAsf() override;

    // Reads the whole file into the empty scene; on success the bone frames are set up and, when
    // asked, the bones without DOFs removed. On failure the partly built scene is the caller's.
    bool Read(YRyxAsfScene* scene, bool removeDummies);
    // Prints the scene; the stream is checked when the file is closed.
    void Write(YRyxAsfScene* scene);

    // The words of the reader's keyword tables, each once.
    static std::vector<const char*> Keywords();
    // The DOF keyword of a code, "" outside 0 .. 5.
    static const char* DofName(int code);
    // The Euler order code of an axis keyword index of the table "zyx", "xzy", "yxz", "yzx", "zxy",
    // "xyz".
    static int AxisOrderCode(int index);

private:
    bool AtSection() const;
    // Moves to the next section line; false at the end of the file.
    bool SkipToSection();
    bool ReadVersion();
    bool ReadName();
    bool ReadUnits();
    bool ReadDocumentation();
    bool ReadRoot();
    bool ReadBoneData();
    // Reads from the line after "begin" to the closing "begin" or "end" line, where it stays.
    bool ReadBone();
    // After a list of degrees of freedom: false, with the error, when a word that names none is
    // left on the line (the ones after it would be lost); a comment may end the line.
    bool EndOfDofs();
    bool ReadHierarchy();
    void ReadSkin();
    // The index of the first bone of the name in mBoneList; -1 when none.
    int Lookup(const char* name) const;
    // The bone at the top of the bone's tree (a child of the root) and the bone's depth below the
    // root (1 at the top).
    std::pair<int, int> TopOf(int bone);
    // Moves a top bone under the parent unless that makes a cycle or too deep a tree.
    bool MoveBone(int parent, int child);

    void WriteRoot();
    void WriteBoneData();
    void WriteBone(YRyxAsfNode* node, int id);
    void WriteHierarchy();
    void WriteHierarchyRecursive(YRyxAsfNode* node);
    void WriteFamily(YRyxAsfNode* node);
    std::string Number(double value) const;

    YRyxAsfScene* mScene = nullptr;
    YToken mMain[9];
    YToken mUnits[4];
    YToken mRoot[5];
    YToken mGroup[3];
    YToken mBoneData[10];
    YToken mAngleUnits[3];
    YToken mAxis[7];
    YToken mOrder[7];
    YToken mDof[8];
    // A bone read, with its link toward the top of its tree: its depth is offset plus the depth of
    // the bone linked to, and a top bone (up -1) keeps the levels below it.
    struct Bone
    {
        YRyxAsfNode* node;
        int up = -1;
        int offset = 0;
        int height = 0;
    };
    // The bones in the order read, and the first bone of each name.
    std::vector<Bone> mBoneList;
    std::unordered_map<std::string, int> mBones;
};

} // namespace ryxsdk_600

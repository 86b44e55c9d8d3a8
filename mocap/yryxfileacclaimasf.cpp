// The ASF skeleton file: sections, bones and hierarchy read into a skeleton, and printed back.
#include "mocap/yryxfileacclaimasf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/ymathutils.h"
#include "mocap/yryxasfscene.h"

namespace ryxsdk_600
{

namespace
{

// Turns an ASF text into a tree of bone nodes and prints such a tree back. Reading runs a section
// loop: a section's reader starts on its heading line and stops on the next heading, so the loop
// can take the following section word straight from the cursor. Bones first all hang under the
// root and are indexed by name; the hierarchy section then moves them under their parents, using
// linked records to check depth and cycles. Scene pointer, name index and records serve one pass
// and are dropped at its end. Writing walks the finished tree with explicit stacks.
const char* const kMainWords[] = {":version", ":name", ":units", ":documentation", ":root", ":bonedata", ":hierarchy",
                                  ":skin"};
const char* const kUnitWords[] = {"mass", "length", "angle"};
const char* const kRootWords[] = {"axis", "order", "position", "orientation"};
const char* const kGroupWords[] = {"begin", "end"};
// The position of a word is its case number in ReadBone, and positions 1, 2 and 3 are also the
// entries whose counts are tested there for a missing name, direction or length. Reordering the
// words means changing both.
const char* const kBoneWords[] = {"id", "name", "direction", "length", "axis", "dof", "limits", "bodymass", "cofmass"};
const char* const kAngleWords[] = {"deg", "rad"};
const char* const kAxisWords[] = {"zyx", "xzy", "yxz", "yzx", "zxy", "xyz"};
const char* const kOrderWords[] = {"tx", "ty", "tz", "rz", "ry", "rx"};
// The first six words stand at the same positions as in kOrderWords, so a DOF code means the same
// for the root's "order" and a bone's "dof", and DofName can print both from this table.
const char* const kDofWords[] = {"tx", "ty", "tz", "rz", "ry", "rx", "l"};

// The values are positions in kMainWords: Read switches on the index found there and uses the same
// index to name the section in its error, so the two lists must stay in step.
enum EMain
{
    eVersion,
    eName,
    eUnits,
    eDocumentation,
    eRootSection,
    eBoneData,
    eHierarchy,
    eSkin
};

constexpr double kRadiansToDegrees = 57.29577951308232;

// Copies a word list into a keyword table with each count at 0. The table has one entry more than
// the list, for the empty keyword that closes it; a word added without enlarging the member array
// stops the build.
template <size_t N, size_t M> void FillTokens(YToken (&table)[N], const char* const (&words)[M])
{
    static_assert(N == M + 1, "a table ends with an empty keyword");
    for (size_t i = 0; i < M; ++i)
        table[i] = {words[i], 0};
    table[M] = {"", 0};
}

// The bone's axis frame from its angles and order.
void SetAxisMatrix(YRyxAsfNode& node)
{
    std::memcpy(node.mAxisMatrix, YmIdentity, sizeof node.mAxisMatrix);
    YmIJKtoR(node.mAxisMatrix, node.mAxisAngles[0], node.mAxisAngles[1], node.mAxisAngles[2], node.mRotationOrder);
    std::memcpy(node.mAxisMatrixInverse, YmIdentity, sizeof node.mAxisMatrixInverse);
    // The inverse is derived from the matrix just built, so this comes last. The readers call the
    // function once a node's lines are all read, because angles and rotation order can arrive on
    // different lines.
    YmRi(node.mAxisMatrixInverse, node.mAxisMatrix);
}

} // namespace

YRyxFileAcclaimAsf::YRyxFileAcclaimAsf(bool messages)
    : YRyxAcclaimTextFile("ASF", " \t,()\r\n", "#", true, messages)
{
    FillTokens(mMain, kMainWords);
    FillTokens(mUnits, kUnitWords);
    FillTokens(mRoot, kRootWords);
    FillTokens(mGroup, kGroupWords);
    FillTokens(mBoneData, kBoneWords);
    FillTokens(mAngleUnits, kAngleWords);
    FillTokens(mAxis, kAxisWords);
    FillTokens(mOrder, kOrderWords);
    FillTokens(mDof, kDofWords);
}

YRyxFileAcclaimAsf::~YRyxFileAcclaimAsf() = default;

// Joins the tables and drops repeats by comparing the text. "length", for example, stands in both
// the unit and the bone words and is listed once, while ":name" and "name" differ by the colon and
// both stay.
std::vector<const char*> YRyxFileAcclaimAsf::Keywords()
{
    std::vector<const char*> words;
    const auto add = [&words](const auto& table)
    {
        for (const char* word : table)
            if (std::none_of(words.begin(), words.end(), [word](const char* w) { return std::strcmp(w, word) == 0; }))
                words.push_back(word);
    };
    add(kMainWords);
    add(kUnitWords);
    add(kRootWords);
    add(kGroupWords);
    add(kBoneWords);
    add(kAngleWords);
    add(kAxisWords);
    add(kOrderWords);
    add(kDofWords);
    return words;
}

// Index 6 of the table, "l", is a word the reader recognises but never stores as a DOF, so the
// bound is 6 and not the table's size.
const char* YRyxFileAcclaimAsf::DofName(int code)
{
    return code >= 0 && code < 6 ? kDofWords[code] : "";
}

int YRyxFileAcclaimAsf::AxisOrderCode(int index)
{
    static const int kCodes[] = {eAsfOrderZYX, eAsfOrderYXZ, eAsfOrderXZY, eAsfOrderZXY, eAsfOrderYZX, eAsfOrderXYZ};
    return index >= 0 && index < 6 ? kCodes[index] : 0;
}

bool YRyxFileAcclaimAsf::AtSection() const
{
    return Check(mMain) >= 0;
}

// Moves on before it tests, so the heading the cursor stands on is not found again.
bool YRyxFileAcclaimAsf::SkipToSection()
{
    while (NextLine())
        if (AtSection()) return true;
    return false;
}

int YRyxFileAcclaimAsf::Lookup(const char* name) const
{
    const auto it = mBones.find(name);
    return it == mBones.end() ? -1 : it->second;
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

bool YRyxFileAcclaimAsf::Read(YRyxAsfScene* scene, bool removeDummies)
{
    if (!scene) return false;
    mScene = scene;
    mBones.clear();
    mBoneList.clear();
    InitTokens(mMain);
    // Counted from the start again, so that an error names the line of this pass.
    m_lineNumber = 0;
    // The second operand runs only when there is no first line, and its false result then keeps
    // the section loop from starting.
    bool ok = FirstLine() || Fail("empty file", false);
    // A section of the format's own shows the file to be an ASF file.
    bool marked = false;
    while (ok && !IsAtEnd())
    {
        // Relies on the previous section's reader having stopped on a heading. The index is
        // negative for a word that is not in the table, which the default case handles.
        const int section = HandleWord(mMain);
        marked = marked || section >= 0;
        switch (section)
        {
        case eVersion:
            ok = ReadVersion();
            break;
        case eName:
            ok = ReadName();
            break;
        case eUnits:
            ok = ReadUnits();
            break;
        case eDocumentation:
            ok = ReadDocumentation();
            break;
        case eRootSection:
            // One root: a second one would orphan the bones hung under the first.
            ok = mScene->mRootNode ? Fail("a second \":root\" section") : ReadRoot();
            break;
        case eBoneData:
            // Bones are added as children of the root as they are read, so the root has to exist
            // by now.
            ok = mScene->mRootNode ? ReadBoneData() : Fail("\":bonedata\" before \":root\"");
            break;
        case eHierarchy:
            ok = ReadHierarchy();
            break;
        case eSkin:
            ReadSkin();
            break;
        default:
            Warning("Ignoring unknown keyword (:%s)\n", GetCursor());
            // An unknown section is passed over up to the next line that starts with a colon,
            // known or not, which the outer loop then judges afresh.
            while (NextLine() && GetCursor()[0] != ':')
            {
            }
            break;
        }
        // A section that the file's end cuts short: the sections after it are lost.
        if (!ok && GetFailure().IsEmpty() && IsAtEnd() && section >= 0)
        {
            const std::string cause = std::string("the file ends in its \"") + kMainWords[section] + "\" section";
            Fail(cause.c_str());
        }
    }
    // With at least one known section seen, the missing root is an error in an ASF file; with
    // none, the file is reported as being of another kind.
    if (ok && !mScene->mRootNode)
        ok = marked ? Fail("no \":root\" section", false) : FailOtherKind("no \":root\" section", false);
    if (ok)
    {
        mScene->mRootNode->SetupPosition();
        if (removeDummies) mScene->mRootNode->RemoveDummy();
    }
    // The records hold plain pointers to nodes of the scene, which the caller goes on to use and
    // change, so none is kept after the pass.
    mBones.clear();
    mBoneList.clear();
    mScene = nullptr;
    return ok;
}

bool YRyxFileAcclaimAsf::ReadVersion()
{
    double version = 0.0;
    // Copied before the number is read, because the warning below quotes the text as it stood.
    const std::string rest = GetCursor();
    if (GetDouble(version, 1.0))
    {
        char text[kNumberTextSize];
        // Two decimals count: 1.1 and 1.109 both truncate to 110 and pass, while 1.2 gives 120 and
        // draws the warning. Reading goes on either way.
        if (!(std::trunc(version * 100.0) == 110.0))
            Warning("Bad File format version (%s), trying 1.10\n", PrintNumber(text, version, 'f', 6));
    }
    else
        Warning("Can't read file format version (%s), trying version 1.10\n", rest.c_str());
    return SkipToSection();
}

bool YRyxFileAcclaimAsf::ReadName()
{
    char name[kWordLength + 1];
    if (GetWord(name, kWordLength))
        mScene->SetName(name);
    else
    {
        mScene->SetName("Untitled");
        Warning("Can't read skeleton name, using \"%s\"\n", mScene->GetName());
    }
    // Lines between the name and the next heading are taken as unit lines, so units given without
    // a ":units" line still count. When a heading follows at once, this returns on it without
    // touching the units.
    return ReadUnits();
}

// A unit that cannot be read leaves the scene's present value in place. Root position and bone
// lengths are scaled with the length unit as they are read, so this section has to come before
// them to have an effect on them.
bool YRyxFileAcclaimAsf::ReadUnits()
{
    while (NextLine())
    {
        if (AtSection()) return true;
        double value = 0.0;
        switch (Handle(mUnits))
        {
        case 0:
            if (GetFinite(value))
                mScene->mUnitMass = value;
            else
            {
                char text[kNumberTextSize];
                Warning("Can't read mass unit, using %s\n", PrintNumber(text, mScene->mUnitMass, 'f', 6));
            }
            break;
        case 1:
            // A length unit divides bone lengths and AMC translations: it must be above 0.
            if (GetFinite(value) && value > 0.0)
                mScene->mUnitLength = value;
            else
            {
                char text[kNumberTextSize];
                Warning("Can't read length unit, using %s\n", PrintNumber(text, mScene->mUnitLength, 'f', 6));
            }
            break;
        case 2:
            switch (Handle(mAngleUnits))
            {
            case 0:
                mScene->mUnitAngle = 1.0;
                break;
            case 1:
                // The stored value is the factor that turns the file's angles into degrees, hence
                // 1 for "deg".
                mScene->mUnitAngle = kRadiansToDegrees;
                break;
            default:
                Warning("Unknown angle unit, using default (deg)\n");
                break;
            }
            break;
        default:
            Warning("Unknown unit token\n");
            break;
        }
    }
    return false;
}

bool YRyxFileAcclaimAsf::ReadDocumentation()
{
    return SkipToSection();
}

bool YRyxFileAcclaimAsf::ReadRoot()
{
    // The node belongs to this function until a heading closes the section, so an error or the end
    // of the file frees it and leaves the scene without a root.
    auto root = std::make_unique<YRyxAsfNode>();
    root->SetName("root");
    while (NextLine())
    {
        if (AtSection())
        {
            // Done at the heading and not on the "axis" or "orientation" line, as either may come
            // first and the frame needs both.
            SetAxisMatrix(*root);
            mScene->mRootNode = root.release();
            return true;
        }
        double vector[3];
        switch (Handle(mRoot))
        {
        case 0:
        {
            const int axis = Handle(mAxis);
            if (axis < 0)
            {
                Error("Unknown rotation order\n");
                return false;
            }
            root->mRotationOrder = AxisOrderCode(axis);
            break;
        }
        case 1:
        {
            // A repeated "order" line replaces the earlier list instead of adding to it.
            root->mDofCount = 0;
            for (int code = Handle(mOrder); code >= 0; code = Handle(mOrder))
                root->AddDof(code);
            if (!EndOfDofs()) return false;
            break;
        }
        case 2:
            // In the file's length units, as bone lengths are.
            if (GetFiniteVector(vector))
            {
                // The unit works as a divisor of inches: with a length unit of 0.45 the factor is
                // 2.54 / 0.45 = 5.6444, so a position of 10 becomes 56.444 centimetres.
                const double toCentimetres = mScene->mUnitLength > 0.0 ? 2.54 / mScene->mUnitLength : 1.0;
                root->mOffset.Set(vector[0] * toCentimetres, vector[1] * toCentimetres,
                                  vector[2] * toCentimetres, 1.0);
            }
            else
                Warning("Can't read position, using 0.0 0.0 0.0\n");
            break;
        case 3:
            if (GetFiniteVector(vector))
                std::memcpy(root->mAxisAngles, vector, sizeof vector);
            else
                Warning("Can't read orientation, using 0.0 0.0 0.0\n");
            break;
        default:
            Warning("Unknown %s token (%s)\n", ":root", GetCursor());
            break;
        }
    }
    return false;
}

bool YRyxFileAcclaimAsf::EndOfDofs()
{
    if (*GetCursor() == '\0' || *GetCursor() == '#') return true;
    // Measures just the offending word for the message. In "rx foo ry" the list stops at "foo",
    // and the error names "foo" without the rest of the line.
    const int length = int(std::strcspn(GetCursor(), " \t,()"));
    // Comparing the result with 0 turns a reported error into false; the bone and hierarchy
    // readers use the same form.
    return Error("Unknown degree of freedom (%.*s)\n", length, GetCursor()) == 0;
}

bool YRyxFileAcclaimAsf::ReadBoneData()
{
    InitTokens(mGroup);
    if (!NextLine()) return false;
    for (;;)
    {
        if (AtSection()) return true;
        const int group = Handle(mGroup);
        // A bone stops on its closing line, which this loop takes next: "end", or the next "begin".
        if (group == 0)
        {
            if (!ReadBone()) return false;
            // No line is fetched here, since the bone's closing line is still unread. An "end" is
            // then handled as group 1 and passed by, and a "begin" opens the next bone even though
            // the "end" before it is absent.
            continue;
        }
        if (group != 1) Warning("Begin/End keyword expected\n");
        if (!NextLine()) return false;
    }
}

bool YRyxFileAcclaimAsf::ReadBone()
{
    {
        auto bone = std::make_unique<YRyxAsfNode>();
        // The keyword counts are examined after the loop to find missing lines, so they must cover
        // this bone alone.
        InitTokens(mBoneData);
        bool closed = false;
        while (!closed && NextLine())
        {
            // Only checks for the word and leaves it on the line, because ReadBoneData has to
            // handle it.
            if (Check(mGroup) >= 0)
            {
                closed = true;
                break;
            }
            double value = 0.0;
            double vector[3];
            char name[kWordLength + 1];
            switch (Handle(mBoneData))
            {
            case 0:
            {
                int id = 0;
                if (!GetInteger(id)) Warning("Can't read bone id value\n");
                break;
            }
            case 1:
                if (!GetWord(name, kWordLength)) return Error("Can't read bone name\n") == 0;
                // "root" is reserved: the hierarchy section takes it to mean the root node and
                // never looks it up among the bones.
                if (std::strcmp(name, "root") == 0) return Error("Forbidden bone name\n") == 0;
                bone->SetName(name);
                break;
            case 2:
                if (!GetFiniteVector(vector)) return Error("Can't read bone direction\n") == 0;
                bone->mDirection.Set(vector[0], vector[1], vector[2], 1.0);
                // Scaled to unit length; a zero direction is kept as read, which avoids a division
                // by 0.
                if (const double length = bone->mDirection.Length(); length > 0.0)
                    bone->mDirection.Set(vector[0] / length, vector[1] / length, vector[2] / length, 1.0);
                break;
            case 3:
                if (!GetFinite(value)) return Error("Can't read bone length\n") == 0;
                bone->mLength = value;
                // The same inch rule as for the root's position: length 10 with unit 0.45 is
                // stored as 56.444.
                if (mScene->mUnitLength > 0.0) bone->mLength *= 2.54 / mScene->mUnitLength;
                break;
            case 4:
            {
                if (!GetFiniteVector(vector)) return Error("Can't read bone local coordinate system\n") == 0;
                std::memcpy(bone->mAxisAngles, vector, sizeof vector);
                const int axis = Handle(mAxis);
                if (axis < 0) return Error("Unknown rotation order\n") == 0;
                bone->mRotationOrder = AxisOrderCode(axis);
                break;
            }
            case 5:
                bone->mDofCount = 0;
                for (int code = Handle(mDof); code >= 0; code = Handle(mDof))
                {
                    // The word "l" is passed over with a warning and the list goes on, so "rx l
                    // ry" leaves the bone with two DOFs.
                    if (code == 6)
                        Warning("Unknown degree of freedom (%s)\n", GetCursor());
                    else
                        bone->AddDof(code);
                }
                if (!EndOfDofs()) return false;
                break;
            case 6:
                // One pair per DOF, from this line or, when it has none left, from the next.
                for (int i = 0; i < bone->mDofCount; ++i)
                {
                    double pair[2];
                    // The pairs are parsed but not stored. Their number comes from the DOFs read
                    // so far, so the "dof" line has to precede "limits" for them to be checked.
                    if (GetPair(pair, 1.0)) continue;
                    if (!NextLine() || !GetPair(pair, 1.0)) return Error("Can't read dof limits\n") == 0;
                }
                break;
            case 7:
                if (!GetFinite(value)) Warning("Can't read bodymass value\n");
                break;
            case 8:
                if (!GetFinite(value)) Warning("Can't read cofmass value\n");
                break;
            default:
                Warning("Unknown bonedata token\n");
                break;
            }
        }
        // The lines ran out inside the bone. No error is raised here; Read sees the end of the
        // file and names the section.
        if (!closed) return false;
        if (mBoneData[1].mCount == 0) return Error("Bone has no name\n") == 0;
        if (mBoneData[2].mCount == 0) return Error("Bone has no direction\n") == 0;
        if (mBoneData[3].mCount == 0) return Error("Bone has no length\n") == 0;
        SetAxisMatrix(*bone);
        YRyxAsfNode* made = bone.release();
        // From here the tree holds the node. Every bone starts as a child of the root, and one
        // that the hierarchy never mentions as a child stays there.
        mScene->mRootNode->AddChild(made);
        // The index is the list's size before the push below, so the two lines cannot be swapped.
        // emplace keeps the first bone of a name; a later one of the same name stays in the tree
        // but cannot be reached through Lookup.
        mBones.emplace(made->mName, int(mBoneList.size()));
        mBoneList.push_back(Bone{made});
        return true;
    }
}

// Follows the links upward while adding the offsets, then shortens the path. Take C linked to B
// with offset 1 and B linked to A with offset 1: the depth of C is 1 + 1 + 1 = 3. The second loop
// links C to A with offset 2, lowers the remainder to 1 and gives B that offset, so both depths
// stay the same and the next walk takes one step.
std::pair<int, int> YRyxFileAcclaimAsf::TopOf(int bone)
{
    int depth = 1;
    int top = bone;
    for (; mBoneList[size_t(top)].up >= 0; top = mBoneList[size_t(top)].up)
        depth += mBoneList[size_t(top)].offset;
    // Every bone passed is linked straight to the top, so that no path is walked twice.
    for (int at = bone, below = depth - 1; at != top;)
    {
        Bone& link = mBoneList[size_t(at)];
        // The old link and offset are saved before they are overwritten; the walk and the
        // remaining distance still need them.
        const int next = link.up;
        const int offset = link.offset;
        link.up = top;
        link.offset = below;
        below -= offset;
        at = next;
    }
    return {top, depth};
}

// Expects a child that has no link upward yet, which ReadHierarchy ensures by passing over bones
// already moved. Nothing is changed when the move is refused.
bool YRyxFileAcclaimAsf::MoveBone(int parent, int child)
{
    // The child is a top bone: it is the parent or one of its ancestors when it tops the parent's tree.
    const auto [top, depth] = TopOf(parent);
    if (top == child) return false;
    Bone& moved = mBoneList[size_t(child)];
    // The child lands at depth + 1 and its deepest descendant moved.height levels lower, so this
    // sum is the deepest level the move would create.
    if (depth + 1 + moved.height > YRyxAsfNode::kMaxDepth) return false;
    // The root's list of children is pruned once the section is read.
    moved.node->mParent = nullptr;
    mBoneList[size_t(parent)].node->AddChild(moved.node);
    // The link goes to the top of the tree and not to the parent, with the parent's depth as
    // offset. Under a parent at depth 2 the child gets offset 2, hence depth 3.
    moved.up = top;
    moved.offset = depth;
    Bone& joined = mBoneList[size_t(top)];
    // The top sits at depth 1, so the levels below it are one fewer than the deepest depth. With
    // the parent at depth 2 and a child of height 1, the deepest bone is at depth 4, three levels
    // below the top.
    joined.height = std::max(joined.height, depth + moved.height);
    return true;
}

bool YRyxFileAcclaimAsf::ReadHierarchy()
{
    InitTokens(mGroup);
    bool inGroup = false;
    YRyxAsfNode* root = mScene->mRootNode;
    // On every way out, the root keeps only the bones still hung under it, in their order.
    struct Prune
    {
        YRyxAsfNode* root;
        // Moved bones remain in the root's list until this runs, and so stand in two child lists
        // at once. Doing it in a destructor covers the error returns too, and one pass at the end
        // saves a search of the list for each move.
        ~Prune()
        {
            if (!root) return;
            auto& children = root->mChildren;
            children.erase(std::remove_if(children.begin(), children.end(),
                                          [this](const YRyxAsfNode* child) { return child->mParent != root; }),
                           children.end());
        }
    } prune{root};
    while (NextLine())
    {
        if (AtSection()) return true;
        const int group = Handle(mGroup);
        if (group >= 0)
        {
            inGroup = group == 0;
            continue;
        }
        if (!inGroup)
        {
            Warning("Begin/End keyword expected\n");
            continue;
        }
        char name[kWordLength + 1];
        if (!GetWord(name, kWordLength))
        {
            Warning("Can't read parent bone name\n");
            continue;
        }
        // Bones listed under the root are its children already, so the line needs no work.
        if (std::strcmp(name, "root") == 0) continue;
        const int parent = Lookup(name);
        if (parent < 0 || !root) return Error("Unknown parent bone name (%s)\n", name) == 0;
        // The buffer is reused for the child names; the parent's index was taken before this
        // overwrites its name.
        while (GetWord(name, kWordLength))
        {
            const int child = Lookup(name);
            if (child < 0) return Error("Unknown child bone name (%s)\n", name) == 0;
            // The first parent given to a bone wins: a later mention of it as a child is passed
            // over.
            if (mBoneList[size_t(child)].node->mParent != root) continue;
            // A bone hung under its own descendant would leave the tree with it.
            if (!MoveBone(parent, child)) return Error("Bad hierarchy (%s)\n", name) == 0;
        }
    }
    // Running out of lines is no error here, so the hierarchy may be the last section.
    return true;
}

// The names are read and dropped. The section cannot fail, and it stops at any line with a leading
// colon, where the section loop resumes.
void YRyxFileAcclaimAsf::ReadSkin()
{
    // Up to three names, from the ":skin" line and the lines after it; a section line is never one.
    char name[kWordLength + 1];
    for (int words = 0; GetWord(name, kWordLength);)
    {
        if (++words == 3) break;
        if (!NextLine() || GetCursor()[0] == ':') return;
    }
    while (NextLine())
        if (GetCursor()[0] == ':') return;
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

std::string YRyxFileAcclaimAsf::Number(double value) const
{
    // Six significant digits are printed, so 56.44444 is written as 56.4444 and a value read back
    // can differ slightly from the one in the scene.
    char text[kNumberTextSize];
    // Adding zero prints a negative zero as "0".
    return PrintNumber(text, value + 0.0, 'g', 6);
}

// The section order is the one Read depends on: units before the lengths they scale, the root
// before the bones, and the hierarchy last, which may end a file.
void YRyxFileAcclaimAsf::Write(YRyxAsfScene* scene)
{
    if (!scene) return;
    mScene = scene;
    Print(0, "%s 1.10\n", ":version");
    Print(0, "%s %s\n", ":name", scene->GetName());
    Print(0, "%s\n", ":units");
    Print(1, "mass %s\n", Number(1.0).c_str());
    Print(1, "length %s\n", Number(scene->mUnitLength).c_str());
    Print(1, "angle deg\n");
    Print(0, "%s\n", ":documentation");
    Print(1, "ASF file generated by Dorvane\n");
    WriteRoot();
    WriteBoneData();
    WriteHierarchy();
    mScene = nullptr;
}

void YRyxFileAcclaimAsf::WriteRoot()
{
    Print(0, "%s\n", ":root");
    Print(1, "axis xyz\n");
    Print(1, "order ");
    if (YRyxAsfNode* root = mScene->mRootNode)
        for (int i = 0; i < root->mDofCount; ++i)
            Print(0, " %s", DofName(root->mDofs[i]));
    Print(0, "\n");
    // The root node's own place: its translation in the file's length units and its rotation.
    const YRyxAsfNode* root = mScene->mRootNode;
    // The factor 0.3937... is 1 / 2.54, so this undoes the scaling in ReadRoot: with unit 0.45 it
    // is 0.177165, and 56.444 centimetres are printed as 10.
    const double toUnits = mScene->mUnitLength * 0.39370078740157477;
    const YRyxVector4 position = root ? root->mOffset * toUnits : YRyxVector4();
    const double zero[3] = {0.0, 0.0, 0.0};
    const double* orientation = root ? root->mAxisAngles : zero;
    Print(1, "position %s %s %s\n", Number(position[0]).c_str(), Number(position[1]).c_str(),
          Number(position[2]).c_str());
    Print(1, "orientation %s %s %s\n", Number(orientation[0]).c_str(), Number(orientation[1]).c_str(),
          Number(orientation[2]).c_str());
}

void YRyxFileAcclaimAsf::WriteBoneData()
{
    Print(0, "%s\n", ":bonedata");
    YRyxAsfNode* root = mScene->mRootNode;
    if (!root) return;
    // Depth first, a bone before its children, without recursion.
    std::vector<YRyxAsfNode*> stack(root->mChildren.rbegin(), root->mChildren.rend());
    int id = 0;
    while (!stack.empty())
    {
        YRyxAsfNode* node = stack.back();
        stack.pop_back();
        WriteBone(node, ++id);
        // Children are pushed in reverse so that the first is popped first. With children A and B
        // of the root, A gets id 1, the bones below A follow, and B comes after them.
        stack.insert(stack.end(), node->mChildren.rbegin(), node->mChildren.rend());
    }
}

void YRyxFileAcclaimAsf::WriteBone(YRyxAsfNode* node, int id)
{
    Print(1, "begin\n");
    Print(2, "id %d\n", id);
    Print(2, "name %s\n", node->mName);
    Print(2, "direction %s %s %s\n", Number(node->mDirection[0]).c_str(), Number(node->mDirection[1]).c_str(),
          Number(node->mDirection[2]).c_str());
    Print(2, "length %s\n", Number(node->mLength).c_str());
    Print(2, "axis %s %s %s xyz\n", Number(node->mAxisAngles[0]).c_str(), Number(node->mAxisAngles[1]).c_str(),
          Number(node->mAxisAngles[2]).c_str());
    // A bone without DOFs gets no "dof" line at all.
    if (node->mDofCount > 0)
    {
        Print(2, "dof");
        for (int i = 0; i < node->mDofCount; ++i)
            Print(0, " %s", DofName(node->mDofs[i]));
        Print(0, "\n");
    }
    Print(1, "end\n");
}

void YRyxFileAcclaimAsf::WriteHierarchy()
{
    Print(0, "%s\n", ":hierarchy");
    Print(1, "begin\n");
    if (mScene->mRootNode) WriteHierarchyRecursive(mScene->mRootNode);
    Print(1, "end\n");
}

// Visits the nodes in the same order as WriteBoneData but starts with the root itself, whose line
// comes first.
void YRyxFileAcclaimAsf::WriteHierarchyRecursive(YRyxAsfNode* node)
{
    // Pre-order through an explicit stack; the skeleton's depth is bounded, its breadth is not.
    std::vector<YRyxAsfNode*> stack{node};
    while (!stack.empty())
    {
        YRyxAsfNode* top = stack.back();
        stack.pop_back();
        WriteFamily(top);
        stack.insert(stack.end(), top->mChildren.rbegin(), top->mChildren.rend());
    }
}

// Prints a parent and its children on one line, the form ReadHierarchy takes apart; a bone without
// children gets no line.
void YRyxFileAcclaimAsf::WriteFamily(YRyxAsfNode* node)
{
    if (node->mChildren.empty()) return;
    Print(2, "%s", node->mName);
    for (YRyxAsfNode* child : node->mChildren)
        Print(0, " %s", child->mName);
    Print(0, "\n");
}

} // namespace ryxsdk_600

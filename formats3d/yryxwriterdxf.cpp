// The DXF writer: a polyface mesh per mesh node, as fixed tables of pairs.
#include "formats3d/yryxwriterdxf.h"

#include "formats3d/yryxbaking.h"
#include "formats3d/yryxreaderdxf.h"
#include "foundation/ygeomutils.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "io/yryxwrittenframes.h"
#include "io/yryxwrittennumbers.h"
#include "io/ystreamoptionsdxf.h"
#include "objectmodel/ynumbertext.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace ryxsdk_600
{

namespace
{

// Size the text buffer may reach before Flush(false) hands it to the file: 1 MiB (1 << 20 bytes).
// Without such a limit a large scene would be held in memory whole.
constexpr size_t kDxfFlushSize = size_t(1) << 20;

// The node, then its subtree depth first; a loop, since a scene can be deeper than the call stack.
template <class Visit> void VisitSubtree(YRyxNode* root, Visit visit)
{
    // Each entry is a node on the current path and the number of its next child to visit. For a
    // root A with children B and C, where B has a child D, the order is A, B, D, C. The root must
    // not be null; null children are skipped.
    std::vector<std::pair<YRyxNode*, int>> path{{root, 0}};
    visit(root);
    while (!path.empty())
    {
        auto& [node, next] = path.back();
        if (next >= node->GetChildCount(false))
        {
            path.pop_back();
            continue;
        }
        // The counter is advanced through a reference into the vector, so this has to come before
        // emplace_back below, which may move the entries and leave node and next dangling.
        YRyxNode* child = node->GetChild(next++);
        if (!child) continue;
        visit(child);
        path.emplace_back(child, 0);
    }
}

int CountNodes(YRyxNode* root)
{
    // The visit includes the root, so starting at -1 leaves only the nodes below it: a root with
    // two children, one of which has a child, gives 3.
    int count = -1; // the root itself
    VisitSubtree(root, [&](YRyxNode*) { ++count; });
    return count;
}

// The diffuse colour's index of the mesh's last material, 0 without one.
int MeshColor(YRyxMesh* mesh)
{
    const int count = mesh->GMC(0);
    YRyxMaterial* material = count > 0 ? mesh->GM(count - 1, 0) : nullptr;
    return material ? YRyxWriterDxf::GetACIFromRYXColor(material->GetDiffuse()) : 0;
}

} // namespace

YRyxWriterDxf::YRyxWriterDxf(YRyxSdkManager& manager) : YRyxWriter(manager), m_triangulated(manager) {}

// Turns a node name into a layer name by copying letters, digits, "_", "-" and "$" and replacing
// the rest with "_". The length limit is tested against the output, not the input. A null or empty
// name becomes "_", so a layer is not left without a name. Two node names can end up equal here;
// NameLayers sorts that out.
std::string YRyxWriterDxf::LayerName(const char* name)
{
    const std::string text = name ? name : "";
    std::string layer;
    for (size_t i = 0; i < text.size() && layer.size() < kMaxLayerName;)
    {
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '_' || c == '-' || c == '$';
        layer += kept ? char(c) : '_';
        // A byte of 0x80 or more starts a UTF-8 sequence, and its continuation bytes (10xxxxxx)
        // are skipped so that one character gives one underscore: "Größe" becomes "Gr__e", not
        // "Gr____e".
        if (c >= 0x80)
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                ++i;
    }
    return layer.empty() ? std::string("_") : layer;
}

// Fills m_layers with one layer name for each mesh node below the root, distinct without regard to
// case. It works in two passes: first each node claims its own cleaned name, then the nodes that
// came too late get a number. MeshOf decides which nodes take part, so the triangulated meshes
// have to exist before this is called.
void YRyxWriterDxf::NameLayers(YRyxNode* root)
{
    m_layers.clear();
    const auto key = [](const std::string& name)
    {
        std::string lower = name;
        for (char& c : lower)
            c = YAsciiToLower(c);
        return lower;
    };
    std::unordered_map<std::string, int> taken; // by lower-case name: the next number to try
    // Clashes wait until all plain names are claimed, so that a made-up name does not take one a
    // later node has by right. With "Box", "box" and "box1", the first and third keep their names
    // and "box" becomes "box2", as "box1" is gone.
    std::vector<std::pair<const YRyxNode*, std::string>> clashes;
    VisitSubtree(root,
                 [&](YRyxNode* node)
                 {
                     if (node == root || !MeshOf(node)) return;
                     std::string name = LayerName(node->GetNameWithoutNameSpacePrefix());
                     if (taken.try_emplace(key(name), 1).second)
                         m_layers.emplace(node, std::move(name));
                     else
                         clashes.emplace_back(node, std::move(name));
                 });
    for (auto& [node, name] : clashes)
    {
        // The reference stays valid while try_emplace below adds entries, because an unordered_map
        // does not move its elements on a rehash. The counter lives on in the map, so a further
        // clash of the same name resumes from the last number instead of from 1.
        int& next = taken[key(name)];
        for (;; ++next)
        {
            const std::string number = std::to_string(next);
            // The name is cut to make room for the number, so the result stays within
            // kMaxLayerName: a name already at the limit loses one character for "2" and two for
            // "10".
            std::string candidate = name.substr(0, kMaxLayerName - number.size()) + number;
            // Candidates are recorded as taken too, so a number given out here cannot be given out
            // again, even when another name cut short leads to the same text.
            if (!taken.try_emplace(key(candidate), 1).second) continue;
            m_layers.emplace(node, std::move(candidate));
            break;
        }
    }
}

YRyxWriterDxf::~YRyxWriterDxf()
{
    YRyxWriterDxf::FileClose();
}

// Opens the output for one Write. A file still open from an earlier call is abandoned first, and
// the buffer and the recorded write error are reset so that nothing of it carries over.
bool YRyxWriterDxf::FileCreate(const char* fileName)
{
    FileClose();
    if (!m_file.Open(fileName))
    {
        m_error.SetLastError(eFileNotOpened, m_file.GetErrorText());
        return false;
    }
    // Kept only for the error text, should putting the file in place fail in WriteDrawing.
    m_path = fileName;
    m_writeError = 0;
    m_text.clear();
    return true;
}

bool YRyxWriterDxf::FileClose()
{
    // Write puts a whole file in place: one still open here was refused or cut short, and the path
    // stays as it was.
    m_file.Abandon();
    m_text.clear();
    m_path = "";
    return true;
}

bool YRyxWriterDxf::IsFileOpen()
{
    return m_file.GetDescriptor() >= 0;
}

YStreamOptions* YRyxWriterDxf::GetWriteOptions()
{
    return YStreamOptionsDxfCreate();
}

// Hands the buffered text to the file, either when it has reached kDxfFlushSize or, with all set,
// whatever its size. The buffer is emptied even if the write fails, so the writer goes on and the
// callers need no check; WriteDrawing reports the trouble when Commit fails.
void YRyxWriterDxf::Flush(bool all)
{
    if ((all || m_text.size() >= kDxfFlushSize) && !m_text.empty())
    {
        // Cleared so that a value left by some earlier call is not taken for the reason of this
        // failure. Only the first reason is kept, since later ones may just follow from it.
        errno = 0;
        if (!m_file.Write(m_text.data(), m_text.size()) && m_writeError == 0) m_writeError = errno;
        m_text.clear();
    }
}

// Writes the group code line that opens each pair: 0 becomes "  0", 70 becomes " 70" and 999 stays
// as it is. The value line must follow at once, as a DXF file is read as alternating lines of code
// and value.
void YRyxWriterDxf::Code(int code)
{
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, code).ptr;
    // Right-aligned in three characters.
    for (std::ptrdiff_t n = end - digits; n < 3; ++n)
        m_text += ' ';
    m_text.append(digits, size_t(end - digits));
    m_text += '\n';
}

// The value is written unchecked, so it must hold no line break. That is true of the constants
// passed here; text coming from the scene goes through NamePair.
void YRyxWriterDxf::Pair(int code, const char* value)
{
    Code(code);
    m_text += value;
    m_text += '\n';
}

// The value is set off by three spaces, so IntPair(70, 64) writes the lines " 70" and "   64".
// Sixteen characters are enough for a 32-bit int with its sign.
void YRyxWriterDxf::IntPair(int code, int value)
{
    Code(code);
    char digits[16];
    m_text += "   ";
    m_text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    m_text += '\n';
}

void YRyxWriterDxf::RealPair(int code, double value)
{
    Code(code);
    detail::AppendFixed(m_text, value, 6);
    m_text += '\n';
}

// Replaces control characters with "_" and passes other bytes on unchanged; a null name gives an
// empty value line. Layer names have already been reduced to ASCII by LayerName, so here this is a
// second barrier.
void YRyxWriterDxf::NamePair(int code, const char* name)
{
    Code(code);
    // A line break in a name would start a pair of its own.
    for (const char* c = name ? name : ""; *c; ++c)
        m_text += static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F ? '_' : *c;
    m_text += '\n';
}

// A thin shell around WriteDrawing, which has many early returns: clearing here covers each of
// them, whether the write succeeded or was refused.
bool YRyxWriterDxf::Write(YRyxScene& scene, YStreamOptions* options)
{
    const bool written = WriteDrawing(scene, options);
    // The triangulations were the write's own.
    m_triangulated.Clear();
    return written;
}

// The single question "which mesh does this node write", null for none. Layer names, layer table,
// polylines and messages all ask it, which keeps them agreed on the same set of nodes.
YRyxMesh* YRyxWriterDxf::MeshOf(YRyxNode* node) const
{
    return m_triangulated.MeshOf(node);
}

// Checks first, then text, then the file. The refusals for options, open file, missing geometry
// and bad numbers come before the first pair. After that the header, tables and entities go
// through the buffer, and Commit puts the file in place at the end. The order within the tables
// matters: meshes are triangulated, then layers named, then layer records written, and the
// entities use those names.
bool YRyxWriterDxf::WriteDrawing(YRyxScene& scene, YStreamOptions* options)
{
    m_renamedText.Empty();
    // The class test is what permits the static_cast further down; null and foreign options are
    // refused alike.
    if (!options || !options->Is(YStreamOptionsDxf::ClassId))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    if (!IsFileOpen())
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    auto* dxfOptions = static_cast<YStreamOptionsDxf*>(options);
    // Options are read by number, and the value 1 turns them on: 2 forces triangulation, 3 bakes
    // shapes and links into the points.
    m_forceTriangulation = dxfOptions->GetOption(2) == 1;
    m_evaluateDeformations = dxfOptions->GetOption(3) == 1;
    YRyxNode* root = scene.GetRootNode();
    // childCount holds the root's direct children, nodeCount all nodes below the root at any
    // depth.
    const int childCount = root ? root->GetChildCount(false) : 0;
    const int nodeCount = root ? CountNodes(root) : 0;
    // A drawing without a mesh would be an empty file reported as written.
    bool geometry = false;
    if (root)
        VisitSubtree(root,
                     [&geometry](YRyxNode* node)
                     {
                         const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
                         const auto type =
                             attribute ? attribute->GetAttributeType() : YRyxNodeAttribute::eNull;
                         geometry = geometry || type == YRyxNodeAttribute::eMesh ||
                                    type == YRyxNodeAttribute::eNurbs || type == YRyxNodeAttribute::ePatch;
                     });
    // A null root leaves geometry false as well, so the code after this return can use root
    // without a test.
    if (!geometry)
    {
        m_error.SetLastError(eFileNotCreated, "Nothing to export: the scene holds no mesh, NURBS surface or "
                                              "patch, and a DXF file holds meshes only.");
        return false;
    }
    // A number that is none would be written as text no reader takes, or spread to the other
    // coordinates of the points it places.
    std::string unwritable;
    std::unordered_set<const YRyxNode*> checked;
    VisitSubtree(root,
                 [&](YRyxNode* node)
                 {
                     const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
                     const auto type = attribute ? attribute->GetAttributeType() : YRyxNodeAttribute::eNull;
                     // VisitSubtree cannot be stopped early, so once a text is set the remaining
                     // nodes are passed over, and the error names the first number found.
                     if (unwritable.empty() &&
                         (type == YRyxNodeAttribute::eMesh || type == YRyxNodeAttribute::eNurbs ||
                          type == YRyxNodeAttribute::ePatch))
                         unwritable = UnwritableGeometryNumber(*node, m_evaluateDeformations, false,
                                                               YRyxWrittenMaterials::eNone, YTime(), checked);
                 });
    if (!unwritable.empty())
    {
        const std::string text =
            "Cannot export " + unwritable + ": " + YRyxWrittenNumbersRule("a DXF file") + ".";
        m_error.SetLastError(eFileNotCreated, text.c_str());
        return false;
    }

    Pair(999, "Dorvane Dxf writer for RYX");
    Pair(0, "SECTION");
    Pair(2, "HEADER");
    Pair(9, "$ACADVER");
    Pair(1, "AC1008");
    // Origin at zero, X axis (1, 0, 0) and Y axis (0, 1, 0): the user coordinate system coincides
    // with the world, in which the points are written.
    Pair(9, "$UCSORG");
    Pair(10, "0.0");
    Pair(20, "0.0");
    Pair(30, "0.0");
    Pair(9, "$UCSXDIR");
    Pair(10, "1.0");
    Pair(20, "0.0");
    Pair(30, "0.0");
    Pair(9, "$TILEMODE");
    IntPair(70, 1);
    Pair(9, "$UCSYDIR");
    Pair(10, "0.0");
    Pair(20, "1.0");
    Pair(30, "0.0");
    Pair(0, "ENDSEC");

    Pair(0, "SECTION");
    Pair(2, "TABLES");
    if (childCount > 0)
    {
        // One line type is enough: each layer record names CONTINUOUS as its line type, so it has
        // to be defined before the layers.
        Pair(0, "TABLE");
        Pair(2, "LTYPE");
        IntPair(70, 1);
        Pair(0, "LTYPE");
        Pair(2, "CONTINUOUS");
        IntPair(70, 64);
        Pair(3, "Solid line");
        IntPair(72, 65);
        IntPair(73, 0);
        Pair(40, "0.0");
        Pair(0, "ENDTAB");
        Pair(0, "TABLE");
        Pair(2, "LAYER");
        // An upper bound, not the exact number of records: nodes without a mesh are counted but
        // write no layer.
        IntPair(70, nodeCount);
        // Surfaces become meshes of the writer's own first: the layers are named once every mesh is
        // known.
        m_triangulated.Clear();
        VisitSubtree(root,
                     [this, root](YRyxNode* node)
                     {
                         // The root is given no attribute here, which makes this visit pass it
                         // over. It gets no layer and no polyline either.
                         YRyxNodeAttribute* attribute = node == root ? nullptr : node->GetNodeAttribute();
                         const auto type =
                             attribute ? attribute->GetAttributeType() : YRyxNodeAttribute::eNull;
                         if (type == YRyxNodeAttribute::eNurbs || type == YRyxNodeAttribute::ePatch ||
                             (type == YRyxNodeAttribute::eMesh && m_forceTriangulation))
                             m_triangulated.Add(node);
                         // a face cut into triangles is told: every face of more than three corners when
                         // triangulation is forced, else those above the four a DXF face holds
                         if (type == YRyxNodeAttribute::eMesh)
                         {
                             auto* mesh = static_cast<YRyxMesh*>(attribute);
                             const int most = m_forceTriangulation ? 3 : 4;
                             // The break below ends the loop at the first face that is too large,
                             // so a mesh is told once however many such faces it has.
                             for (int p = 0; p < mesh->GetPolygonCount(); ++p)
                                 if (mesh->GetPolygonSize(p) > most)
                                 {
                                     m_message += "Mesh \"";
                                     m_message += node->GetNameWithoutNameSpacePrefix().ToChars();
                                     m_message += m_forceTriangulation
                                                      ? "\": faces of more than three corners written as triangles "
                                                        "(option \"Force Triangulation\").\n"
                                                      : "\": faces of more than four corners written as triangles "
                                                        "(a DXF face holds at most four).\n";
                                     break;
                                 }
                         }
                         // a material is a colour of the file's palette: one it does not hold is told
                         if (YRyxGeometry* geometry = type == YRyxNodeAttribute::eMesh || type == YRyxNodeAttribute::eNurbs ||
                                                              type == YRyxNodeAttribute::ePatch
                                                          ? node->GetGeometry()
                                                          : nullptr)
                             for (int i = 0; i < geometry->GMC(0); ++i)
                                 if (YRyxMaterial* material = geometry->GM(i, 0))
                                 {
                                     // The colour is sent through the palette and back, by the
                                     // same translation the reader uses. Only if all three
                                     // components return equal in single precision is the material
                                     // left unmentioned.
                                     const YRyxColor diffuse = material->GetDiffuse();
                                     const int index = GetACIFromRYXColor(diffuse);
                                     YRyxColor shown;
                                     YRyxReaderDxf::TranslateColor(index, shown);
                                     if (float(shown.mRed) == float(diffuse.mRed) &&
                                         float(shown.mGreen) == float(diffuse.mGreen) &&
                                         float(shown.mBlue) == float(diffuse.mBlue))
                                         continue;
                                     m_message += "Mesh \"";
                                     m_message += node->GetNameWithoutNameSpacePrefix().ToChars();
                                     m_message += "\": material \"";
                                     m_message += material->GetNameWithoutNameSpacePrefix().ToChars();
                                     const std::string said = "\" written as colour " + std::to_string(index) +
                                                              " of the DXF palette, which does not hold its own colour.\n";
                                     m_message += said.c_str();
                                 }
                     });
        NameLayers(root);
        // Each node written under another layer name, and each material, which the file keeps as a
        // colour only, is said (once the file is in place).
        std::string said;
        // Remembers the materials already told, so that one shared by several meshes is listed
        // once.
        std::unordered_set<const YRyxMaterial*> colours;
        VisitSubtree(root,
                     [&](YRyxNode* node)
                     {
                         const auto layer = m_layers.find(node);
                         YRyxMesh* mesh = MeshOf(node);
                         if (layer == m_layers.end() || !mesh) return;
                         const YString own = node->GetNameWithoutNameSpacePrefix();
                         if (layer->second != own.ToChars())
                             said += "Node " + YQuotedName(own.ToChars(), own.GetLen()) + " is written on layer " +
                                     YQuotedName(layer->second.c_str(), layer->second.size()) +
                                     ": a DXF layer name holds at most 255 ASCII letters, digits, \"_\", \"-\" and "
                                     "\"$\" (any other character \"_\"), and names apart only in case are numbered.\n";
                         for (int m = 0; m < mesh->GMC(0); ++m)
                             if (YRyxMaterial* material = mesh->GM(m, 0); material && colours.insert(material).second)
                             {
                                 const YString name = material->GetNameWithoutNameSpacePrefix();
                                 said += "Material " + YQuotedName(name.ToChars(), name.GetLen()) + " is written as colour " +
                                         std::to_string(GetACIFromRYXColor(material->GetDiffuse())) +
                                         ": a DXF file holds no material names, and its materials come back named by "
                                         "colour (\"Material0\", ...).\n";
                                 // the colour is all of it: every other value goes
                                 YWriterOwned<YRyxMaterial> fresh(m_manager, m_manager.CreateYRyxMaterial(""));
                                 const std::string lost = OffDefaultValues(
                                     material->GetPropertyHandler(),
                                     fresh.Get() ? fresh.Get()->GetPropertyHandler() : nullptr, {"Diffuse"});
                                 if (!lost.empty())
                                     said += "Material " + YQuotedName(name.ToChars(), name.GetLen()) +
                                             ": a DXF file has no place for its " + lost +
                                             ", which come back at their defaults.\n";
                             }
                     });
        m_renamedText = said.c_str();
        // Starts at the children so that the root is left out, just as in NameLayers. The entities
        // below are walked in the same way, so layers and polylines come in the same order.
        for (int i = 0; i < childCount; ++i)
            if (YRyxNode* child = root->GetChild(i)) VisitSubtree(child, [this](YRyxNode* node) { WriteLayerTable(node); });
        Pair(0, "ENDTAB");
    }
    Pair(0, "ENDSEC");

    Pair(0, "SECTION");
    Pair(2, "BLOCKS");
    Pair(0, "ENDSEC");

    Pair(0, "SECTION");
    Pair(2, "ENTITIES");
    m_faceRecords = 0;
    for (int i = 0; i < childCount; ++i)
        if (YRyxNode* child = root->GetChild(i)) VisitSubtree(child, [this](YRyxNode* node) { WritePolyfaceMesh(node); });
    // Catches what the geometry check above lets through: meshes with no usable face, or a mesh on
    // the root alone. Text already flushed sits in a file that has not been committed, and
    // FileClose abandons it.
    if (m_faceRecords == 0)
    {
        m_text.clear();
        m_error.SetLastError(eFileNotCreated,
                             "Nothing to export: the scene's meshes hold no face, and a DXF file "
                             "of meshes without faces reads as nothing.");
        return false;
    }
    Pair(0, "ENDSEC");
    Pair(0, "EOF");

    // The rest of the buffer must go out before Commit, or the end of the drawing would be missing
    // from the file.
    Flush(true);
    // What the write says, held whole before the file is put in place.
    YString message = m_message;
    message += m_renamedText;
    message += FlattenedMeshesText("DXF", root, [this](YRyxNode* node) { return HasPolygons(MeshOf(node)); }).c_str();
    message += UncarriedLayersText("DXF", root, eHeldNothing, [this](YRyxNode* node) { return MeshOf(node); }).c_str();
    message += (YRyxUnwrittenPosesLine("DXF", scene) + YRyxUnwrittenUserPropertiesLine("DXF", scene)).c_str();
    YRequireString(message);
    errno = 0;
    if (!m_file.Commit())
    {
        // An error noted earlier by Flush takes precedence, being the first cause; otherwise the
        // reason is the one Commit left in errno, which was cleared just before.
        if (m_writeError == 0) m_writeError = errno;
        // Error 3 with the file and the system's reason: a full disk, a size limit, a failed rename.
        m_error.SetLastError(eOutOfDiskSpace, YFileWriteErrorText(m_path, m_writeError));
        return false;
    }
    m_message = std::move(message);
    return true;
}

// Writes the layer record of one mesh node. NameLayers must have run, since looking up an unnamed
// node in m_layers would insert an empty name.
void YRyxWriterDxf::WriteLayerTable(YRyxNode* node)
{
    YRyxMesh* mesh = MeshOf(node);
    if (!mesh) return;
    const int color = MeshColor(mesh);
    Pair(0, "LAYER");
    NamePair(2, m_layers[node].c_str());
    IntPair(70, 0);
    // A negative colour number marks a layer as switched off, which is how a hidden node is
    // carried: colour 5 is written as -5.
    IntPair(62, node->GetVisibility() ? color : -color);
    Pair(6, "CONTINUOUS");
    Flush(false);
}

// Writes one mesh as a POLYLINE header, a VERTEX record for each point, a VERTEX record for each
// face and a closing SEQEND. The header states the number of points and faces, so the polygons are
// gone through twice: once to count, once to write.
void YRyxWriterDxf::WritePolyfaceMesh(YRyxNode* node)
{
    YRyxMesh* mesh = MeshOf(node);
    if (!mesh) return;
    // the points in the world: every part of the node's transform and its geometric transform, the
    // shear of a turned mesh under a non-uniform scale kept
    YRyxXMatrix global = GetGeometryPosition(node);
    // A negative determinant means the placement mirrors the mesh, which reverses the apparent
    // turn of its faces; the corner order below makes up for it.
    const bool mirrored = YRyxDeterminant(global) < 0.0;
    const bool hasMaterials = mesh->GMC(0) > 0;
    const int meshColor = hasMaterials ? MeshColor(mesh) : 0;
    const int pointCount = mesh->GetControlPointsCount();
    const int polygonCount = mesh->GetPolygonCount();

    // Each polygon's face records: one for up to four corners, a fan of triangles beyond; a polygon
    // with a corner outside the points is left out.
    int faceCount = 0;
    // Remembers the verdict on each polygon, so that the writing loop leaves out exactly those
    // that were not counted and the stated face count stays true. Empty polygons count as not
    // valid.
    std::vector<char> valid(size_t(polygonCount), 0);
    for (int p = 0; p < polygonCount; ++p)
    {
        const int size = mesh->GetPolygonSize(p);
        bool inside = size > 0;
        for (int k = 0; k < size; ++k)
        {
            const int point = mesh->GetPolygonVertex(p, k);
            if (point < 0 || point >= pointCount) inside = false;
        }
        if (!inside) continue;
        valid[size_t(p)] = 1;
        // Must match what the writing loop produces: a quad adds 1, a polygon of seven corners
        // adds 5 triangles.
        faceCount += size <= 4 ? 1 : size - 2;
    }

    // A copy, so that the pointer taken from it holds for the whole method whatever happens to the
    // map.
    const std::string layerName = m_layers[node];
    const char* name = layerName.c_str();
    Pair(0, "POLYLINE");
    NamePair(8, name);
    if (hasMaterials) IntPair(62, meshColor);
    IntPair(66, 1);
    Pair(10, "0.0");
    Pair(20, "0.0");
    Pair(30, "0.0");
    // 64 marks the polyline as a polyface mesh. Among the vertices, 192 (128 + 64) marks a point
    // and 128 alone a face record, and this is how a reader tells the two apart.
    IntPair(70, 64);
    IntPair(71, pointCount);
    IntPair(72, faceCount);

    // The points as written: the mesh's, with its shapes and links baked in when asked.
    std::vector<YRyxVector4> baked;
    const YRyxVector4* points = mesh->GetControlPoints();
    if (m_evaluateDeformations && points && (mesh->GetShapeCount() > 0 || mesh->GetLinkCount() > 0))
    {
        // The deformations work on a copy, which leaves the scene's own points untouched. Shapes
        // come before links, so the links move the already shaped points.
        baked.assign(points, points + pointCount);
        if (mesh->GetShapeCount() > 0) ComputeShapeDeformation(DefaultShapeWeights(node), mesh, baked.data());
        if (mesh->GetLinkCount() > 0) ComputeLinkDeformation(global, mesh, baked.data());
        points = baked.data();
    }

    const auto mode = mesh->GetMaterialMappingMode();
    YRyxLayer* layer = mesh->GetLayer(0);
    const YRyxLayerElementMaterial* materials = layer ? layer->GetMaterials() : nullptr;
    const int indexCount = materials ? materials->mIndexArray.GetCount() : 0;
    // The colour of material entry at, -1 when there is none.
    const auto colorAt = [&](int at) -> int
    {
        // The index array may be shorter than the polygons or points it is asked about. A missing
        // entry gives -1, and the caller then writes no colour for that record.
        if (!materials || at < 0 || at >= indexCount) return -1;
        YRyxMaterial* material = mesh->GM(materials->mIndexArray[at], 0);
        return material ? GetACIFromRYXColor(material->GetDiffuse()) : -1;
    };

    for (int i = 0; i < pointCount; ++i)
    {
        Pair(0, "VERTEX");
        NamePair(8, name);
        if (mode == YRyxLayerElement::eByControlPoint)
        {
            const int color = colorAt(i);
            if (color >= 0) IntPair(62, color);
        }
        // Turns Y up into Z up after placing the point in the world: (1, 2, 3) is written as (1,
        // -3, 2). This is a rotation, not a mirroring, so it does not affect the order of the
        // corners.
        const YRyxVector4 q = global.MultT(points[i]);
        RealPair(10, q[0]);
        RealPair(20, -q[2]);
        RealPair(30, q[1]);
        IntPair(70, 192);
        Flush(false);
    }

    std::vector<int> triangles;
    std::vector<double> xyz;
    for (int p = 0; p < polygonCount; ++p)
    {
        if (!valid[size_t(p)]) continue;
        // With materials mapped by polygon, each face takes its own colour or none; in other modes
        // the mesh's colour is repeated on each face, unless it is 0.
        int color = -1;
        if (mode == YRyxLayerElement::eByPolygon)
            color = colorAt(p);
        else if (meshColor > 0)
            color = meshColor;
        const int size = mesh->GetPolygonSize(p);
        // Takes positions within the polygon, not point numbers; GetPolygonVertex turns them into
        // points at the time of writing. That lets whole faces and cut triangles share the same
        // code. At most four corners fit, under codes 71 to 74.
        const auto face = [&](std::initializer_list<int> corners)
        {
            // A record of one corner names no face the reader takes.
            if (corners.size() >= 2) ++m_faceRecords;
            Pair(0, "VERTEX");
            NamePair(8, name);
            if (color >= 0) IntPair(62, color);
            Pair(10, "0.0");
            Pair(20, "0.0");
            Pair(30, "0.0");
            IntPair(70, 128);
            // Corners last to first, counted from 1; first to last under a mirrored placement, which
            // turns the faces inside out.
            int code = 71;
            // A triangle on points 4, 5, 6 is written as 7, 6, 5, or as 5, 6, 7 when mirrored.
            if (mirrored)
                for (int k : corners)
                    IntPair(code++, mesh->GetPolygonVertex(p, k) + 1);
            else
                for (auto k = std::rbegin(corners); k != std::rend(corners); ++k)
                    IntPair(code++, mesh->GetPolygonVertex(p, *k) + 1);
        };
        if (size == 1)
            face({0});
        else if (size == 2)
            face({0, 1});
        else if (size == 3)
            face({0, 1, 2});
        else if (size == 4)
            face({0, 1, 2, 3});
        else
        {
            // Split so that every triangle lies inside the polygon, a concave one too.
            triangles.resize(size_t(3 * (size - 2)));
            xyz.resize(size_t(size) * 3);
            for (int k = 0; k < size; ++k)
            {
                // Takes the points as written, with any deformation baked in, so the cut suits the
                // shape that ends up in the file. The node's placement is left out here.
                const YRyxVector4& q = points[mesh->GetPolygonVertex(p, k)];
                std::copy(q.mData, q.mData + 3, xyz.begin() + 3 * k);
            }
            YTriangulatePolygon(triangles.data(), xyz.data(), size);
            // The vector was resized for this very polygon, so no triangles remain from a larger
            // one before it. Five corners give nine entries and so three faces, the size - 2
            // counted above.
            for (size_t j = 0; j < triangles.size(); j += 3)
                face({triangles[j], triangles[j + 1], triangles[j + 2]});
        }
        Flush(false);
    }
    Pair(0, "SEQEND");
}

// Finds a colour index in three steps: an exact match gives 1 to 9 or 250, a near grey gives 250
// to 255, and the rest gives 10 to 249, built from hue, brightness and paleness. For example,
// (0.8, 0.4, 0.2) gives 23, as followed through the steps below.
int YRyxWriterDxf::GetACIFromRYXColor(const YRyxColor& color)
{
    const double r = color.mRed, g = color.mGreen, b = color.mBlue;
    struct Exact
    {
        double r, g, b;
        int index;
    };
    static const Exact kExact[] = {{1, 0, 0, 1},           {1, 1, 0, 2},          {0, 1, 0, 3}, {0, 1, 1, 4},
                                   {0, 0, 1, 5},           {1, 0, 1, 6},          {1, 1, 1, 7},
                                   {0.502, 0.502, 0.502, 8}, {0.753, 0.753, 0.753, 9}, {0, 0, 0, 250}};
    // Materials keep their colours in single precision: 0.502 comes back as 0.50199997.
    const auto same = [](double a, double b) { return float(a) == float(b); };
    for (const Exact& e : kExact)
        if (same(r, e.r) && same(g, e.g) && same(b, e.b)) return e.index;

    // The two largest components name the hue's row.
    enum
    {
        eR,
        eG,
        eB
    };
    // Sorts the components and notes which colour is largest and which second. On a tie red goes
    // before green and green before blue.
    double max, mid, min;
    int maxC, midC;
    if (r >= g && r >= b)
    {
        max = r, maxC = eR;
        if (g < b)
            mid = b, midC = eB, min = g;
        else
            mid = g, midC = eG, min = b;
    }
    else if (g >= r && g >= b)
    {
        max = g, maxC = eG;
        if (r < b)
            mid = b, midC = eB, min = r;
        else
            mid = r, midC = eR, min = b;
    }
    else
    {
        max = b, maxC = eB;
        if (r < g)
            mid = g, midC = eG, min = r;
        else
            mid = r, midC = eR, min = g;
    }
    // The share of the smallest component tells how close the colour is to grey. Black was matched
    // in the table above, which keeps this from dividing zero by zero. The example gives 0.2 / 0.8
    // = 0.25.
    const double s = min / max;
    if (s > 0.8)
    {
        // Nearly equal components are treated as grey and graded by their mean alone: (0.5, 0.5,
        // 0.45) has a mean of about 0.483 and gives 251.
        const double a = (max + mid + min) * 0.3333333333333333;
        return a < 0.4 ? 250 : a < 0.53 ? 251 : a < 0.66 ? 252 : a < 0.8 ? 253 : a < 0.93 ? 254 : 255;
    }
    const double l = mid / max;
    // Places the middle component between the smallest and the largest and rounds to the nearest
    // quarter: level 0 is close to the largest, level 4 close to the smallest. In the example l is
    // 0.5, above 0.25 + 0.75 * 0.125 = 0.34 but not above 0.53, so the level is 3.
    int level = 4;
    if (l > s + (1 - s) * 0.875)
        level = 0;
    else if (l > s + (1 - s) * 0.625)
        level = 1;
    else if (l > s + (1 - s) * 0.375)
        level = 2;
    else if (l > s + (1 - s) * 0.125)
        level = 3;
    // Rows are pairs of largest and second colour, columns are levels. Neighbouring rows share
    // their end values (50, 90, 130, 170, 210 and 10), so a tie between two components gives the
    // same hue whichever is taken as the largest.
    static const int kRows[6][5] = {{50, 40, 30, 20, 10},      {50, 60, 70, 80, 90},      {130, 120, 110, 100, 90},
                                    {130, 140, 150, 160, 170}, {210, 200, 190, 180, 170}, {210, 220, 230, 240, 10}};
    // The final else is red with blue second, the one pair left over. The example is red with
    // green second, row 0, and level 3 there gives 20.
    int row = 0;
    if (maxC == eR && midC == eG)
        row = 0;
    else if (maxC == eG && midC == eR)
        row = 1;
    else if (maxC == eG && midC == eB)
        row = 2;
    else if (maxC == eB && midC == eG)
        row = 3;
    else if (maxC == eB && midC == eR)
        row = 4;
    else
        row = 5;
    int index = kRows[row][level];
    // Darker colours move up in even steps within the group of ten, and the paler ones, with s
    // above 0.2, take the odd number after. The example has max 0.8, so 20 + 2, and s 0.25, so one
    // more: 23. The largest possible result is 240 + 8 + 1 = 249, short of the greys.
    index += max > 0.85 ? 0 : max > 0.6 ? 2 : max > 0.4 ? 4 : max > 0.2 ? 6 : 8;
    if (s > 0.2) ++index;
    return index;
}

} // namespace ryxsdk_600

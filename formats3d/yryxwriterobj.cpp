// The OBJ writer: every mesh node as one group, its materials as MTL entries.
#include "formats3d/yryxwriterobj.h"

#include "formats3d/yryxbaking.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "foundation/yname.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxwrittenframes.h"
#include "io/yryxwrittennumbers.h"
#include "io/ystreamoptionsobj.h"
#include "objectmodel/ynumbertext.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ryxsdk_600
{

namespace
{

constexpr size_t kFlushSize = size_t(1) << 20;

// "%lf": six decimals, whatever the process locale.
void AppendReal(std::string& out, double value)
{
    detail::AppendFixed(out, value, 6);
}

void AppendInteger(std::string& out, int64_t value)
{
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendTriple(std::string& out, const char* keyword, double a, double b, double c)
{
    out += keyword;
    AppendReal(out, a);
    out += ' ';
    AppendReal(out, b);
    out += ' ';
    AppendReal(out, c);
    out += '\n';
}

// A name for one line of the file: line breaks and other control characters become '_', and so does
// a closing backslash, which would join the next line to this one.
std::string LineName(const char* name)
{
    std::string text = name ? name : "";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    if (!text.empty() && text.back() == '\\') text.back() = '_';
    return text;
}

// A group or material name as one word, which is all that readers take of it: blanks become '_' as
// well, and an empty name is "default", as the reader names a group without one.
std::string WordName(const char* name)
{
    std::string text = LineName(name);
    std::replace(text.begin(), text.end(), ' ', '_');
    return text.empty() ? std::string("default") : text;
}

// A texture placement value, in the fewest digits that read back as the single-precision value the
// texture keeps.
void AppendPlacement(std::string& out, double value)
{
    char digits[64];
    out += ' ';
    out.append(digits, std::to_chars(digits, digits + sizeof digits, float(value)).ptr);
}

// The index array of an element, with its length; none without the element.
const int* IndexArray(const YRyxLayerElement* element, const YArrayTemplate<int>* indices, int& count)
{
    count = element && indices ? indices->GetCount() : 0;
    return count > 0 ? &(*indices)[0] : nullptr;
}

int IndexAt(const int* indices, int count, int at)
{
    return indices && at >= 0 && at < count ? indices[at] : -1;
}

} // namespace

void YRyxWriterObj::Names::Clear()
{
    m_reserved.clear();
    m_taken.clear();
    m_next.clear();
}

std::string YRyxWriterObj::Names::Take(const std::string& name, bool numbered)
{
    if (!numbered && m_taken.insert(name).second) return name;
    // The next number from the last one this name took: a run of one name stays linear.
    int& next = m_next[name];
    std::string numberedName;
    do
        numberedName = name + std::to_string(++next);
    while (m_taken.count(numberedName) > 0 || m_reserved.count(numberedName) > 0);
    m_taken.insert(numberedName);
    return numberedName;
}

YRyxWriterObj::YRyxWriterObj(YRyxSdkManager& manager) : YRyxWriter(manager), m_triangulated(manager) {}

YRyxWriterObj::~YRyxWriterObj()
{
    // A write that ran out of memory ends here too: the files go first, and the default material
    // it made stays the manager's if even its destruction finds no memory.
    try
    {
        Discard();
    }
    catch (...)
    {
    }
}

bool YRyxWriterObj::FileCreate(const char* fileName)
{
    FileClose();
    const char* path = fileName ? fileName : "";
    // A missing folder is refused like any other place that cannot be written, never made.
    if (!m_obj.Open(path))
    {
        m_error.SetLastError(eFileNotOpened, m_obj.GetErrorText());
        return false;
    }
    m_path = fileName;
    m_objText.clear();
    m_writeError = 0;
    return true;
}

bool YRyxWriterObj::FileClose()
{
    // Closed without a write: the file there before stays as it was.
    if (IsFileOpen()) m_obj.Abandon();
    m_objText.clear();
    m_path = "";
    return true;
}

bool YRyxWriterObj::IsFileOpen()
{
    return m_obj.GetDescriptor() >= 0;
}

YStreamOptions* YRyxWriterObj::GetWriteOptions()
{
    return YStreamOptionsObjCreate();
}

void YRyxWriterObj::NoteWriteError(const std::string& path)
{
    if (m_writeError != 0) return;
    m_writeError = errno != 0 ? errno : EIO;
    m_writeErrorPath = path;
}

void YRyxWriterObj::Flush(bool all)
{
    if (all || m_objText.size() >= kFlushSize)
    {
        errno = 0;
        if (!m_objText.empty() && !m_obj.Write(m_objText.data(), m_objText.size()))
            NoteWriteError(m_path.ToChars());
        m_objText.clear();
    }
    if (all || m_mtlText.size() >= kFlushSize)
    {
        errno = 0;
        if (m_mtlOpen && !m_mtlText.empty() && !m_mtl.Write(m_mtlText.data(), m_mtlText.size()))
            NoteWriteError(m_mtlPath);
        m_mtlText.clear();
    }
}

bool YRyxWriterObj::Refuse(const char* why)
{
    const std::string text = "Cannot write \"" + std::string(m_path.ToChars()) + "\": " + why;
    Discard();
    m_error.SetLastError(eFileNotCreated, text.c_str());
    return false;
}

bool YRyxWriterObj::Write(YRyxScene& scene, YStreamOptions* options)
{
    if (!options || !options->Is(YStreamOptionsObj::ClassId))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    if (!IsFileOpen())
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    auto* objOptions = static_cast<YStreamOptionsObj*>(options);
    m_forceTriangulation = objOptions->GetOption(2) == 1;
    m_evaluateDeformations = objOptions->GetOption(3) == 1;
    m_sceneHasMaterials = false;
    m_geometryNodes = 0;
    m_facesWritten = 0;
    m_groupNames.Clear();
    m_entryNames.Clear();
    m_saidTextures.clear();
    m_saidLosses.clear();
    m_saidMaterials.clear();
    YRyxNode* root = scene.GetRootNode();
    if (!InitNodes(root)) return Refuse("the scene has no root node");
    // Writing nothing in place of the user's file is no export.
    if (m_geometryNodes == 0)
        return Refuse("the scene holds no mesh, NURBS surface or patch, and an OBJ file holds nothing else");
    // A number that is none would be written as text no reader takes, or spread to the other
    // coordinates of the points it places.
    std::string unwritable;
    std::unordered_set<const YRyxNode*> checked;
    WalkNodes(root,
              [&](YRyxNode* node)
              {
                  if (unwritable.empty() && IsGeometryNode(node))
                      unwritable = UnwritableGeometryNumber(*node, m_evaluateDeformations, false,
                                                            YRyxWrittenMaterials::eFactors, YTime(), checked);
              });
    if (!unwritable.empty())
        return Refuse((unwritable + "; " + YRyxWrittenNumbersRule("an OBJ file")).c_str());

    m_objText += "# \n# Wavefront OBJ file\n# Created with Dorvane RYX\n# \n";
    if (m_sceneHasMaterials)
    {
        if (InitMtlLib())
        {
            m_objText += "mtllib ";
            m_objText += LineName(m_mtlName.ToChars());
            m_objText += "\n\n";
        }
        YName name("default");
        m_renaming.Rename(name);
        m_defaultMaterial = m_manager.CreateYRyxMaterial(name.GetCurrentName());
    }
    WalkNodes(root, [this](YRyxNode* node) { WriteNode(node); });
    if (m_facesWritten == 0)
        return Refuse(
            "the scene's meshes hold no face of three corners, and an OBJ file without one reads as nothing");
    if (m_defaultMaterial) m_manager.DestroyYRyxMaterial(m_defaultMaterial);
    m_defaultMaterial = nullptr;
    m_message += FlattenedMeshesText(
                     "OBJ", root, [this](YRyxNode* node) { return HasPolygons(m_triangulated.MeshOf(node)); })
                     .c_str();
    m_message += UncarriedLayersText("OBJ", root, eHeldNormals | eHeldUVs | eHeldPolygonMaterials,
                                     [this](YRyxNode* node) { return m_triangulated.MeshOf(node); })
                     .c_str();
    m_message += (YRyxUnwrittenPosesLine("OBJ", scene) + YRyxUnwrittenUserPropertiesLine("OBJ", scene)).c_str();
    return Commit();
}

bool YRyxWriterObj::Commit()
{
    // What the write says, held whole before the files are put in place.
    YRequireString(m_message);
    m_materials.clear();
    m_materialIndex.clear();
    Flush(true);
    // Both files whole before either is put in place.
    errno = 0;
    if (!m_obj.Finish()) NoteWriteError(m_path.ToChars());
    errno = 0;
    if (m_mtlOpen && !m_mtl.Finish()) NoteWriteError(m_mtlPath);
    bool ok = m_writeError == 0 && m_obj.IsOK() && (!m_mtlOpen || m_mtl.IsOK());
    // The material file goes in place first; the one it replaces keeps a second name until the
    // OBJ file is in place too, and is put back when that fails.
    YFileAside aside;
    if (ok && m_mtlOpen)
    {
        if (m_mtlReplacing) aside.Make(m_mtlPath.c_str());
        errno = 0;
        // The name is had before the file is in place: after it, nothing may fail for memory.
        std::string claimed = m_mtlReplacing ? std::string() : m_mtlPath;
        ok = m_mtl.Commit();
        if (!ok) NoteWriteError(m_mtlPath);
        if (ok && !m_mtlReplacing) m_mtlClaimed.swap(claimed);
        m_mtlOpen = false;
    }
    if (ok)
    {
        errno = 0;
        ok = m_obj.Commit();
        if (!ok) NoteWriteError(m_path.ToChars());
    }
    if (!ok && m_writeError == 0) NoteWriteError(m_path.ToChars());
    if (!ok && aside.IsHeld()) aside.Restore();
    aside.Drop();
    if (ok)
    {
        // What this write made is the user's now.
        m_mtlClaimed.clear();
        m_copied.clear();
    }
    const int error = m_writeError;
    const std::string failed = m_writeErrorPath;
    Discard();
    if (ok) return true;
    m_error.SetLastError(eOutOfDiskSpace, YFileWriteErrorText(failed.c_str(), error));
    return false;
}

void YRyxWriterObj::Discard()
{
    if (IsFileOpen()) m_obj.Abandon();
    if (m_mtlOpen) m_mtl.Abandon();
    m_mtlOpen = false;
    // The material file and the texture copies this write made, unless it put them in place for good.
    if (!m_mtlClaimed.empty()) unlink(m_mtlClaimed.c_str());
    for (const std::string& copy : m_copied)
        unlink(copy.c_str());
    m_mtlClaimed.clear();
    m_copied.clear();
    m_mtlReplacing = false;
    m_mtlPath.clear();
    m_materials.clear();
    m_materialIndex.clear();
    m_mtlText.clear();
    m_objText.clear();
    m_mtlName = "";
    m_writeError = 0;
    m_writeErrorPath.clear();
    if (m_defaultMaterial) m_manager.DestroyYRyxMaterial(m_defaultMaterial);
    m_defaultMaterial = nullptr;
    m_triangulated.Clear();
}

bool YRyxWriterObj::IsGeometryNode(YRyxNode* node)
{
    YRyxNodeAttribute* attribute = node ? node->GetNodeAttribute() : nullptr;
    if (!attribute) return false;
    const auto type = attribute->GetAttributeType();
    return type == YRyxNodeAttribute::eMesh || type == YRyxNodeAttribute::eNurbs || type == YRyxNodeAttribute::ePatch;
}

void YRyxWriterObj::TriangulateGeometry(YRyxNode* node)
{
    const auto type = node->GetNodeAttribute()->GetAttributeType();
    if (type == YRyxNodeAttribute::eMesh && !m_forceTriangulation) return;
    m_triangulated.Add(node);
}

void YRyxWriterObj::CheckMaterials(YRyxNode* node)
{
    YRyxMesh* triangulated = m_triangulated.MeshOf(node);
    YRyxGeometry* geometry = triangulated ? triangulated : node->GetGeometry();
    if (geometry && (geometry->GMC(0) > 0 || geometry->GTC(0) > 0)) m_sceneHasMaterials = true;
    // Each material keeps its name in the file: a second entry of a name (the material with another
    // texture, or another material of that name) is numbered past the names the materials have.
    for (int i = 0; geometry && i < geometry->GMC(0); ++i)
        if (YRyxMaterial* material = geometry->GM(i, 0))
            m_entryNames.Reserve(WordName(material->GetNameWithoutNameSpacePrefix().ToChars()));
}

bool YRyxWriterObj::InitNodes(YRyxNode* node)
{
    if (!node) return false;
    WalkNodes(node,
              [this](YRyxNode* visited)
              {
                  if (!IsGeometryNode(visited)) return;
                  ++m_geometryNodes;
                  m_groupNames.Reserve(WordName(visited->GetNameWithoutNameSpacePrefix()));
                  TriangulateGeometry(visited);
                  CheckMaterials(visited);
              });
    return true;
}

namespace
{

// The name a material library line gives, when the first statement of the file at path is one,
// with nothing but comments before it (as this writer writes it); empty otherwise.
std::string MaterialLibraryNamedBy(const std::string& path)
{
    const int fd = YOpen(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return std::string();
    struct stat status;
    char head[4096];
    ssize_t got = -1;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) got = pread(fd, head, sizeof head, 0);
    close(fd);
    std::string_view text(head, got > 0 ? size_t(got) : 0);
    while (!text.empty())
    {
        const size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) break;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.substr(0, 7) != "mtllib ") break;
        line.remove_prefix(7);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        if (line.find_first_of(" \t/\\") != std::string_view::npos) break;
        return std::string(line);
    }
    return std::string();
}

// Whether the file at path is a plain file (not a link) that this writer made as a material file.
bool IsOwnMaterialFile(const std::string& path)
{
    const int fd = YOpen(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status;
    char head[sizeof kObjWriterMtlHeader - 1];
    const bool own = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                     pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
                     std::memcmp(head, kObjWriterMtlHeader, sizeof head) == 0;
    close(fd);
    return own;
}

} // namespace

bool YRyxWriterObj::InitMtlLib()
{
    const std::string path = m_path.ToChars();
    size_t separator = path.rfind('/');
    if (separator == std::string::npos) separator = path.rfind('\\');
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const std::string folder = path.substr(0, start);
    const std::string given = path.substr(start);
    // The output's name, case kept, with ".mtl" for its ".obj" (in any case, also before a further
    // extension), else for its last extension, else added: "Model.OBJ" gives "Model.mtl", "plate"
    // "plate.mtl". Blanks become "_": the library line cannot name a file with one.
    std::string lower = given;
    for (char& c : lower)
        c = YAsciiToLower(c);
    size_t extension = lower.rfind(".obj");
    std::string rest;
    if (extension != std::string::npos && (extension + 4 == lower.size() || lower[extension + 4] == '.'))
        rest = LineName(given.substr(extension + 4).c_str());
    else
    {
        extension = given.rfind('.');
        if (extension == std::string::npos || extension == 0) extension = given.size();
    }
    std::string stem = LineName(given.substr(0, extension).c_str());
    std::replace(stem.begin(), stem.end(), ' ', '_');
    std::replace(rest.begin(), rest.end(), ' ', '_');
    const auto candidate = [&](int n)
    { return stem + (n > 0 ? std::to_string(n) : std::string()) + ".mtl" + rest; };
    constexpr int kNames = 1000;
    const std::string wanted = candidate(0);

    // The material file that the OBJ file being replaced names, of a name this output would take,
    // is replaced when this writer made it. Any other file is the user's: the next free name is
    // taken (made only when the write succeeds, never over a file that appeared meanwhile), and
    // the message says so.
    std::string name = MaterialLibraryNamedBy(path);
    bool replacing = false;
    for (int n = 0; !name.empty() && n < kNames && !replacing; ++n)
        replacing = name == candidate(n);
    replacing = replacing && name != given && IsOwnMaterialFile(folder + name);
    int error = 0;
    bool opened = false;
    if (!replacing)
    {
        for (int n = 0; n < kNames && !opened && error == 0; ++n)
        {
            name = candidate(n);
            struct stat taken;
            if (name == given || lstat((folder + name).c_str(), &taken) == 0) continue;
            opened = m_mtl.OpenNew((folder + name).c_str());
            if (!opened && m_mtl.GetError() != EEXIST) error = m_mtl.GetError() != 0 ? m_mtl.GetError() : EIO;
        }
        if (!opened)
        {
            m_message += "Material file not written: ";
            if (error != 0)
                m_message += m_mtl.GetErrorText();
            else
                m_message += ("no free name beside \"" + path + "\".").c_str();
            m_message += "\n";
            return false;
        }
    }
    const std::string mtlPath = folder + name;
    struct stat status;
    if (name != wanted && wanted != given && lstat((folder + wanted).c_str(), &status) == 0)
    {
        m_message += "Material file \"";
        m_message += (folder + wanted).c_str();
        m_message += "\" exists and was left as it is: the materials are in \"";
        m_message += mtlPath.c_str();
        m_message += "\".\n";
    }
    if (!opened && !m_mtl.Open(mtlPath.c_str()))
    {
        m_message += "Material file not written: ";
        m_message += m_mtl.GetErrorText();
        m_message += "\n";
        return false;
    }
    // The material file is no more readable than the OBJ file it goes with.
    if (lstat(m_obj.GetReplacedPath(), &status) == 0 && S_ISREG(status.st_mode)) m_mtl.LimitMode(status.st_mode);
    m_mtlPath = mtlPath;
    m_mtlReplacing = replacing;
    m_mtlOpen = true;
    m_mtlName = name.c_str();
    m_mtlText = kObjWriterMtlHeader;
    return true;
}

size_t YRyxWriterObj::PairHash::operator()(const std::pair<YRyxMaterial*, YRyxTexture*>& pair) const
{
    const size_t a = std::hash<const void*>()(pair.first);
    return a ^ (std::hash<const void*>()(pair.second) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
}

int YRyxWriterObj::FindObjMaterial(YRyxMaterial* material, YRyxTexture* texture) const
{
    const auto found = m_materialIndex.find({material, texture});
    return found == m_materialIndex.end() ? -1 : found->second;
}

const YString& YRyxWriterObj::SelectMaterial(YRyxMaterial* material, YRyxTexture* texture)
{
    const int found = FindObjMaterial(material, texture);
    if (found >= 0) return m_materials[size_t(found)]->mName;
    // The entries of the default material are "default1", "default2" and on, past the names the
    // scene's materials have: a material named "default" keeps its name.
    const bool isDefault = material == m_defaultMaterial;
    const std::string name = m_entryNames.Take(
        isDefault ? std::string("default") : WordName(material->GetNameWithoutNameSpacePrefix().ToChars()),
        isDefault);
    if (!isDefault) SayRenamed("Material", material->GetNameWithoutNameSpacePrefix(), name);
    auto entry = std::make_unique<YObjMaterial>();
    entry->mMaterial = material;
    entry->mTexture = texture;
    entry->mName = name.c_str();
    m_materialIndex.emplace(std::make_pair(material, texture), int(m_materials.size()));
    m_materials.push_back(std::move(entry));
    WriteMaterial(m_materials.back()->mName, material, texture);
    return m_materials.back()->mName;
}

void YRyxWriterObj::SayTextureLoss(const YRyxTexture* texture, const char* what)
{
    const YString own = texture->GetNameWithoutNameSpacePrefix();
    m_message += ("Texture " + YQuotedName(own.ToChars(), own.GetLen()) + ": " + what + ".\n").c_str();
}

void YRyxWriterObj::SayRenamed(const char* what, const YString& name, const std::string& written)
{
    if (written == name.ToChars()) return;
    m_message += (std::string(what) + " " + YQuotedName(name.ToChars(), name.GetLen()) + " is written " +
                  YQuotedName(written.c_str(), written.size()) +
                  ": OBJ group and material names are one word, their blanks and control characters \"_\", an empty "
                  "one \"default\", a name met again numbered.\n")
                     .c_str();
}

namespace
{
// The MTL keyword of the texture's map by its use: the colour's, a bump map's, a spherical
// reflection map's; null for a use an MTL file has no map for.
const char* ObjMapKeyword(const YRyxTexture& texture)
{
    switch (texture.GetTextureUse())
    {
    case YRyxTexture::eStandard: return "map_Kd";
    case YRyxTexture::eBumpNormalMap: return "bump";
    case YRyxTexture::eSphericalReflexionMap: return "refl -type sphere";
    default: return nullptr;
    }
}
} // namespace

bool YRyxWriterObj::WriteMaterial(const YString& name, YRyxMaterial* material, YRyxTexture* texture)
{
    if (!m_mtlOpen || !material) return false;
    m_mtlText += "\nnewmtl ";
    m_mtlText += name.ToChars();
    m_mtlText += '\n';
    const char* keyword = texture ? ObjMapKeyword(*texture) : nullptr;
    if (keyword)
    {
        // A file that is no image is neither copied nor named.
        bool refused = false;
        YString copied;
        CopyTextureFile(m_path, texture->GetFileName(), m_message, &refused, &copied);
        // A copy that cannot be listed goes at once: a failed write removes the listed ones.
        if (!copied.IsEmpty())
            try
            {
                m_copied.emplace_back(copied.ToChars());
            }
            catch (...)
            {
                unlink(copied.ToChars());
                throw;
            }
        if (!refused)
        {
            // Scale and offset as options before the name, when not the defaults; the third value
            // (w) is one the texture does not keep.
            m_mtlText += keyword;
            // one clamp for both directions
            const bool clampU = texture->GetWrapModeU() == YRyxTexture::eClamp;
            const bool clampV = texture->GetWrapModeV() == YRyxTexture::eClamp;
            if (clampU && clampV) m_mtlText += " -clamp on";
            if (clampU != clampV)
                SayTextureLoss(texture, "one direction clamped and the other repeated (an MTL map clamps both or "
                                        "neither): it comes back repeated");
            if (texture->GetRotationW() != 0.0)
                SayTextureLoss(texture, "its rotation (an MTL map holds none): it comes back unturned");
            const double scale[2] = {texture->GetScaleU(), texture->GetScaleV()};
            const double offset[2] = {texture->GetTranslationU(), texture->GetTranslationV()};
            if (scale[0] != 1.0 || scale[1] != 1.0)
            {
                m_mtlText += " -s";
                AppendPlacement(m_mtlText, scale[0]);
                AppendPlacement(m_mtlText, scale[1]);
                m_mtlText += " 1";
            }
            if (offset[0] != 0.0 || offset[1] != 0.0)
            {
                m_mtlText += " -o";
                AppendPlacement(m_mtlText, offset[0]);
                AppendPlacement(m_mtlText, offset[1]);
                m_mtlText += " 0";
            }
            m_mtlText += ' ';
            // the name of the copy beside the file (a backslash is a character of it); a reader takes
            // it from the first character that is no blank
            const YString file = YPosixNameOf(texture->GetFileName());
            std::string line = LineName(file);
            m_mtlText += line;
            m_mtlText += '\n';
            line.erase(0, line.find_first_not_of(" \t"));
            if (line != file.ToChars())
                m_message += ("Texture file " + YQuotedName(file.ToChars(), file.GetLen()) + " is named " +
                              YQuotedName(line.c_str(), line.size()) +
                              " in the MTL file: a name there holds no control character, begins with no blank and "
                              "ends with no backslash.\n")
                                 .c_str();
            if (m_saidTextures.insert(texture).second)
            {
                // an MTL map holds its file, use, placement and clamp alone
                YWriterOwned<YRyxTexture> fresh(m_manager, m_manager.CreateYRyxTexture(""));
                const std::string lost = OffDefaultValues(
                    texture->GetPropertyHandler(), fresh.Get() ? fresh.Get()->GetPropertyHandler() : nullptr,
                    {"TextureTypeUse", "WrapModeU", "WrapModeV", "Translation", "Rotation", "Scaling"});
                if (!lost.empty())
                    SayTextureLoss(texture, ("an MTL map has no place for its " + lost +
                                             ", which come back at their defaults")
                                                .c_str());
                const YString own = texture->GetNameWithoutNameSpacePrefix();
                m_message += ("Texture " + YQuotedName(own.ToChars(), own.GetLen()) + " comes back named " +
                              YQuotedName(name.ToChars(), name.GetLen()) +
                              ", after its material: an OBJ file holds no texture names.\n")
                                 .c_str();
            }
        }
    }
    const YRyxColor ambient = material->GetAmbient();
    const YRyxColor diffuse = material->GetDiffuse();
    const YRyxColor specular = material->GetSpecular();
    AppendTriple(m_mtlText, "Ka ", ambient.mRed, ambient.mGreen, ambient.mBlue);
    AppendTriple(m_mtlText, "Kd ", diffuse.mRed, diffuse.mGreen, diffuse.mBlue);
    AppendTriple(m_mtlText, "Ks ", specular.mRed, specular.mGreen, specular.mBlue);
    m_mtlText += "illum 2\nNs ";
    AppendReal(m_mtlText, material->GetShininess() * 100.0);
    // The opacity as "d" (dissolve): readers take "Tr" for the transparency, its complement.
    m_mtlText += "\nd ";
    AppendReal(m_mtlText, material->GetOpacity());
    m_mtlText += '\n';
    if (m_saidMaterials.insert(material).second)
    {
        YWriterOwned<YRyxMaterial> fresh(m_manager, m_manager.CreateYRyxMaterial(""));
        const std::string lost =
            OffDefaultValues(material->GetPropertyHandler(), fresh.Get() ? fresh.Get()->GetPropertyHandler() : nullptr,
                             {"Ambient", "Diffuse", "Specular", "Shininess", "Opacity"});
        const YString own = material->GetNameWithoutNameSpacePrefix();
        if (!lost.empty())
            m_message += ("Material " + YQuotedName(own.ToChars(), own.GetLen()) + ": an MTL file has no place for its " +
                          lost + ", which come back at their defaults.\n")
                             .c_str();
    }
    Flush(false);
    return true;
}

void YRyxWriterObj::WriteNode(YRyxNode* node)
{
    YRyxMesh* mesh = node ? m_triangulated.MeshOf(node) : nullptr;
    if (!mesh) return;
    const int pointCount = mesh->GetControlPointsCount();
    const int uvCount = mesh->GetTextureUVCount();
    const int materialCount = mesh->GMC(0);
    const int textureCount = mesh->GTC(0);
    const int polygonCount = mesh->GetPolygonCount();
    const auto materialMode = mesh->GetMaterialMappingMode();
    const auto textureMode = mesh->GetTextureMappingMode();
    YRyxLayer* layer = mesh->GetLayer(0);
    int textureIndexCount = 0;
    // each polygon's material in every mapping and reference mode (the message names a mesh whose
    // corners differ)
    std::vector<int> polygonMaterials;
    YPolygonMaterials(*mesh, polygonMaterials);
    const int* textureIndices = IndexArray(layer ? layer->GetTextures() : nullptr,
                                           layer && layer->GetTextures() ? &layer->GetTextures()->mIndexArray : nullptr,
                                           textureIndexCount);
    const YRyxVector4* points = mesh->GetControlPoints();
    // The normals as the element holds them, each corner naming its own: by control point and
    // direct, one per point (an array shorter than the points is none), which deformations move.
    const auto* normalsElement = mesh->GetNormalsElement();
    const bool normalsByPoint = normalsElement && normalsElement->mMappingMode == YRyxLayerElement::eByControlPoint &&
                                normalsElement->mReferenceMode == YRyxLayerElement::eDirect;
    const int normalEntries = normalsElement ? normalsElement->mDirectArray.GetCount() : 0;
    const YRyxVector4* normals =
        normalsByPoint ? (pointCount > 0 && normalEntries >= pointCount ? mesh->GetNormals() : nullptr) : mesh->GetNormals();
    const int normalCount = !normals ? 0 : normalsByPoint ? pointCount : normalEntries;
    const auto normalAt = [&](int p, int k, int64_t at) -> int
    {
        if (!normals) return -1;
        const int point = mesh->GetPolygonVertex(p, k);
        return normalsByPoint ? point : YDirectIndexAt(*normalsElement, point, int(at), p);
    };
    const YRyxVector2* uvs = mesh->GetTextureUV();
    const YRyxLayerElementUV* uvElement = layer ? layer->GetUVs() : nullptr;
    // The entry of the UV array a corner (at: its place among the mesh's corners) uses, -1 for none.
    const auto uvAt = [&](int p, int k, int64_t at)
    { return uvElement ? YDirectIndexAt(*uvElement, mesh->GetPolygonVertex(p, k), int(at), p) : -1; };
    const int64_t vertexBase = m_vertexBase;
    const int64_t textureVertexBase = m_textureVertexBase;
    const int64_t normalBase = m_normalBase;

    // the points in the world: every part of the node's transform and its geometric transform, the
    // shear of a turned mesh under a non-uniform scale kept; normals by the inverse transpose
    const YRyxXMatrix global = GetGeometryPosition(node);
    const YRyxXMatrix normalMatrix = YRyxAffineInverse(global).Transpose();
    const bool mirrored = YRyxDeterminant(global) < 0.0;

    // Each node a group of its own: a name met again takes the first number no other node has.
    m_objText += "g ";
    const std::string group = m_groupNames.Take(WordName(node->GetNameWithoutNameSpacePrefix()), false);
    SayRenamed("Node", node->GetNameWithoutNameSpacePrefix(), group);
    m_objText += group;
    m_objText += '\n';

    const bool hasShapes = mesh->GetShapeCount() > 0;
    const bool hasLinks = mesh->GetLinkCount() > 0;
    // The points and normals as written, the deformations baked into copies of the writer's own.
    std::vector<YRyxVector4> bakedPoints, bakedNormals;
    if (m_evaluateDeformations && (hasShapes || hasLinks) && points)
    {
        bakedPoints.assign(points, points + pointCount);
        // only normals by point move with their points; the others go as they are
        const YRyxVector4* unmoved = normalsByPoint ? nullptr : normals;
        if (unmoved) normals = nullptr;
        if (normals) bakedNormals.assign(normals, normals + pointCount);
        // The normals go through the deformation as the tips of unit arrows on the points; a shape
        // moves a tip as it moves the point (it turns no normal).
        if (hasShapes) ComputeShapeDeformation(DefaultShapeWeights(node), mesh, bakedPoints.data());
        std::vector<YRyxVector4> tips;
        if (normals)
        {
            tips.resize(size_t(pointCount));
            for (int i = 0; i < pointCount; ++i)
                tips[size_t(i)] = bakedPoints[size_t(i)] + normals[i];
        }
        if (hasLinks)
        {
            YRyxXMatrix linkGlobal = global;
            ComputeLinkDeformation(linkGlobal, mesh, bakedPoints.data());
            if (normals) ComputeLinkDeformation(linkGlobal, mesh, tips.data());
        }
        if (normals)
            for (int i = 0; i < pointCount; ++i)
                bakedNormals[size_t(i)] = tips[size_t(i)] - bakedPoints[size_t(i)];
        points = bakedPoints.data();
        normals = normals ? bakedNormals.data() : unmoved;
    }

    for (int i = 0; i < pointCount; ++i)
    {
        const YRyxVector4 p = global.MultT(points[i]);
        AppendTriple(m_objText, "v ", p[0], p[1], p[2]);
        ++m_vertexBase;
        Flush(false);
    }

    // A mesh triangulated by the option holds a copy of a corner's UV and normal for each triangle
    // at that corner: equal entries share one line, so the triangles of a polygon stay joined.
    const bool shareEqual = m_forceTriangulation && node->GetNodeAttribute() &&
                            node->GetNodeAttribute()->GetAttributeType() == YRyxNodeAttribute::eMesh;
    // Per entry, when equal entries share lines: its line from the node's first on.
    std::vector<int64_t> uvEntryLines, normalEntryLines;
    std::map<std::tuple<bool, double, double>, int64_t> uvLineOfValue;

    // Texture vertices: the UV array as it is, its entries swapped for a swapping texture, or, when
    // the textures change from polygon to polygon, the UVs the corners use, each as their texture
    // has it.
    bool perCorner = false;
    int64_t uvLines = 0;
    // Per corner, when the lines go by corner: its line from the node's first on, -1 for none.
    std::vector<int64_t> cornerLines;
    const auto writeUV = [&](const YRyxVector2& uv, bool swap)
    {
        m_objText += "vt ";
        AppendReal(m_objText, swap ? uv[1] : uv[0]);
        m_objText += ' ';
        AppendReal(m_objText, swap ? uv[0] : uv[1]);
        m_objText += '\n';
        ++m_textureVertexBase;
        ++uvLines;
        Flush(false);
    };
    if (uvs && (textureCount == 0 || textureMode == YRyxLayerElement::eAllSame))
    {
        YRyxTexture* last = textureCount > 0 ? mesh->GT(textureCount - 1, 0) : nullptr;
        const bool swap = last && last->GetSwapUV();
        for (int i = 0; i < uvCount; ++i)
        {
            if (shareEqual)
            {
                const auto [at, added] = uvLineOfValue.emplace(std::make_tuple(swap, uvs[i][0], uvs[i][1]), uvLines);
                uvEntryLines.push_back(at->second);
                if (!added) continue;
            }
            writeUV(uvs[i], swap);
        }
    }
    else if (uvs && textureMode == YRyxLayerElement::eByPolygon)
    {
        perCorner = true;
        // A UV written once (as it is, or swapped) serves every corner that has it: corners that
        // share a point and a UV come back as one point.
        std::vector<int64_t> lineOf[2] = {std::vector<int64_t>(size_t(std::max(uvCount, 0)), -1),
                                          std::vector<int64_t>(size_t(std::max(uvCount, 0)), -1)};
        int64_t corners = 0;
        for (int p = 0; p < polygonCount; ++p)
        {
            YRyxTexture* texture = mesh->GT(IndexAt(textureIndices, textureIndexCount, p), 0);
            const bool swap = texture && texture->GetSwapUV();
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            {
                const int at = uvAt(p, k, corners++);
                // A corner without a UV has no line, and its face goes without UVs, as it came.
                if (at < 0 || at >= uvCount)
                {
                    cornerLines.push_back(-1);
                    continue;
                }
                int64_t& line = lineOf[swap ? 1 : 0][size_t(at)];
                if (line < 0 && shareEqual)
                {
                    const auto [found, added] =
                        uvLineOfValue.emplace(std::make_tuple(swap, uvs[at][0], uvs[at][1]), uvLines);
                    if (!added) line = found->second;
                }
                if (line < 0)
                {
                    line = uvLines;
                    writeUV(uvs[at], swap);
                }
                cornerLines.push_back(line);
            }
        }
    }

    if (normals)
    {
        std::map<std::tuple<double, double, double>, int64_t> normalLineOfValue;
        int64_t normalLines = 0;
        for (int i = 0; i < normalCount; ++i)
        {
            if (shareEqual)
            {
                const auto [at, added] = normalLineOfValue.emplace(
                    std::make_tuple(normals[i][0], normals[i][1], normals[i][2]), normalLines);
                normalEntryLines.push_back(at->second);
                if (!added) continue;
                ++normalLines;
            }
            YRyxVector4 n = normalMatrix.MultT(normals[i]);
            // A normal of unit length to the six decimals written (one read back) is written as it
            // is: made unit again, its last digit could change from one trip to the next.
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (std::fabs(length - 1.0) > 1e-6) n.Normalize();
            AppendTriple(m_objText, "vn ", n[0], n[1], n[2]);
            ++m_normalBase;
            Flush(false);
        }
    }

    // A texture no map names (one without a file, as the reader's placeholder for the faces without
    // one, or one of another use than the diffuse colour) is none: its faces share the entry of
    // their material alone.
    const auto textureAt = [&](int index) -> YRyxTexture*
    {
        YRyxTexture* texture = mesh->GT(index, 0);
        return texture && *texture->GetFileName() && ObjMapKeyword(*texture) ? texture : nullptr;
    };
    // what the faces' entries leave out: a texture of another use, a later layer's textures
    for (int l = 0; l < mesh->GetLayerCount(); ++l)
        for (int i = 0; i < mesh->GTC(unsigned(l)); ++i)
            if (YRyxTexture* texture = mesh->GT(i, unsigned(l)); texture && *texture->GetFileName())
            {
                if (!ObjMapKeyword(*texture) && m_saidLosses.insert(texture).second)
                    SayTextureLoss(texture, "its use other than the colour, a bump map or a spherical reflection "
                                            "map (an MTL file has no map for it): it is left out");
                else if (l > 0 && m_saidLosses.insert(texture).second)
                    SayTextureLoss(texture, "on a layer after the first (an OBJ face takes one texture): it is "
                                            "left out");
            }
    const bool materialData = materialCount > 0 || textureCount > 0;
    const bool oneMaterial = (materialCount == 0 || materialMode == YRyxLayerElement::eAllSame) &&
                             (textureCount == 0 || textureMode == YRyxLayerElement::eAllSame);
    const auto useMaterial = [&](YRyxMaterial* material, YRyxTexture* texture)
    {
        m_objText += "usemtl ";
        m_objText += SelectMaterial(material, texture).ToChars();
        m_objText += '\n';
    };
    if (materialData && oneMaterial)
    {
        YRyxMaterial* material =
            materialCount == 0 ? m_defaultMaterial
                               : mesh->GM(polygonMaterials.empty() ? materialCount - 1 : polygonMaterials[0], 0);
        YRyxTexture* texture = textureCount > 0 ? textureAt(textureCount - 1) : nullptr;
        if (material) useMaterial(material, texture);
    }
    else if (!materialData && m_sceneHasMaterials && m_defaultMaterial)
        useMaterial(m_defaultMaterial, nullptr);

    YRyxMaterial* currentMaterial = nullptr;
    YRyxTexture* currentTexture = nullptr;
    int64_t corner = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const int size = mesh->GetPolygonSize(p);
        if (materialData && !oneMaterial)
        {
            YRyxMaterial* material = nullptr;
            if (materialCount == 0)
                material = m_defaultMaterial;
            else if (polygonMaterials[size_t(p)] >= 0)
                material = mesh->GM(polygonMaterials[size_t(p)], 0);
            YRyxTexture* texture = nullptr;
            if (textureCount > 0 && textureMode == YRyxLayerElement::eAllSame)
                texture = textureAt(textureCount - 1);
            else if (textureMode == YRyxLayerElement::eByPolygon)
                texture = textureAt(IndexAt(textureIndices, textureIndexCount, p));
            if (material != currentMaterial || texture != currentTexture)
            {
                currentTexture = texture;
                if (material) useMaterial(material, texture);
                currentMaterial = material;
            }
        }

        // Every reference must name a line of this node: a face with a corner outside the points
        // is left out, one whose texture vertices are not all written goes without them.
        bool pointsValid = size > 0;
        bool uvValid = uvLines > 0;
        bool normalValid = normals != nullptr;
        for (int k = 0; k < size; ++k)
        {
            const int point = mesh->GetPolygonVertex(p, k);
            if (point < 0 || point >= pointCount) pointsValid = false;
            const int64_t uv =
                perCorner ? (size_t(corner + k) < cornerLines.size() ? cornerLines[size_t(corner + k)] : -1)
                          : uvAt(p, k, corner + k);
            if (uv < 0 || uv >= (perCorner ? uvLines : uvCount)) uvValid = false;
            const int normal = normalAt(p, k, corner + k);
            if (normal < 0 || normal >= normalCount) normalValid = false;
        }
        if (pointsValid)
        {
            m_objText += 'f';
            for (int j = 0; j < size; ++j)
            {
                // a mirrored placement turns its faces inside out: their corners go the other way round
                const int k = mirrored ? size - 1 - j : j;
                const int point = mesh->GetPolygonVertex(p, k);
                m_objText += ' ';
                AppendInteger(m_objText, point + vertexBase);
                if (normalValid || uvValid) m_objText += '/';
                if (uvValid)
                {
                    int64_t uv = perCorner ? cornerLines[size_t(corner + k)] : uvAt(p, k, corner + k);
                    if (!perCorner && shareEqual) uv = uvEntryLines[size_t(uv)];
                    AppendInteger(m_objText, uv + textureVertexBase);
                }
                if (normalValid)
                {
                    m_objText += '/';
                    const int normal = normalAt(p, k, corner + k);
                    AppendInteger(m_objText, (shareEqual ? normalEntryLines[size_t(normal)] : normal) + normalBase);
                }
            }
            m_objText += '\n';
            if (size >= 3) ++m_facesWritten;
        }
        corner += size > 0 ? size : 0;
        Flush(false);
    }
}

} // namespace ryxsdk_600

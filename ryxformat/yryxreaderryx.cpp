// YRyxReaderRyx: opening and closing, the version rule, the password, and the frame of a read.
#include "ryxformat/yryxreaderryx.h"

#include <array>
#include <cstring>
#include <new>
#include <string>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/yryximporter.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yfileobjectevents.h"
#include "objectmodel/yprogress.h"
#include "objectmodel/yryxpropertyhandler.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformaterrors.h"
#include "ryxformat/yryxformatfields.h"
#include "geometry/yryxgeometry.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

namespace
{
// The file-object event a reader raises when the password given does not open the file.
constexpr int kPasswordEvent = 16;

bool Gone(const std::weak_ptr<const bool>& life)
{
    const std::shared_ptr<const bool> alive = life.lock();
    return alive == nullptr || !*alive;
}

int SelectedTakes(const YStreamOptionsRyx* options)
{
    int selected = 0;
    for (int i = 0; options != nullptr && i < options->mTakeInfo.GetCount(); ++i)
        if (const YRyxTakeInfo* take = options->mTakeInfo.GetAt(i); take != nullptr && take->mSelect != 0)
            ++selected;
    return selected;
}
} // namespace

void YRyxFileCloser::operator()(IRyxObject* file) const
{
    if (file == nullptr) return;
    file->ProjectClose();
    file->Destroy(0);
}

YRyxReaderRyx::YRyxReaderRyx(YRyxSdkManager& manager, YRyxImporter& importer)
    : YRyxNativeReader(manager), m_importer(importer)
{
    for (YCharPtrSet* set : {&m_models, &m_targetNames, &m_upVectorNames, &m_cameraBackgroundNames})
        set->SetCaseSensitive(1);
}

YRyxReaderRyx::~YRyxReaderRyx()
{
    if (m_ownFile != nullptr) FileClose();
}

void YRyxReaderRyx::ClearNameSets()
{
    for (YCharPtrSet* set : {&m_models, &m_targetNames, &m_upVectorNames, &m_cameraBackgroundNames})
        set->Clear();
    m_fileModels.Clear();
    m_poseEntries.clear();
    m_defaultCamera = "";
}

void YRyxReaderRyx::AddName(YCharPtrSet& set, const char* name, uintptr_t value)
{
    YRequireGrowth(set.Add(name, value));
}

bool YRyxReaderRyx::FileOpen(const char* fileName)
{
    m_hasRenderResolution = false;
    m_openNotice = "";
    ClearNameSets();
    // The file object is made on the first open: without memory for it the file is not opened.
    if (m_ownFile == nullptr && (m_ownFile = YRyxObjectCreate()) == nullptr) return FailOutOfMemory();
    m_file = m_ownFile;
    // The name as given: a backslash in it is a character of the name on this platform.
    YString path;
    try
    {
        path = YPosixFullPathFromHere(fileName != nullptr ? fileName : "");
    }
    catch (const std::bad_alloc&)
    {
        return FailOutOfMemory();
    }
    YRyxFileHeaderInfo info;
    // A new file starts without the error an earlier one left.
    m_ownFile->GetError().ClearLastError();
    if (!m_ownFile->ProjectOpen(path, false, false, &info))
    {
        m_error.SetLastError(YRyxReaderErrorOfOpen(m_ownFile->GetLastErrorID()), m_ownFile->GetLastErrorString());
        return false;
    }
    // Which file was read when the one named was not there (its project's data folder), or which
    // folder beside it was passed over: the caller reads it after the read.
    m_openNotice = m_ownFile->GetNotice();
    m_message = m_openNotice;
    if (info.mCameraResolutionW != 0.0 && info.mCameraResolutionH != 0.0 && !info.mCameraResolutionMode.IsEmpty())
    {
        m_hasRenderResolution = true;
        m_renderCamera = info.mCameraName;
        m_renderMode = info.mCameraResolutionMode;
        m_renderWidth = info.mCameraResolutionW;
        m_renderHeight = info.mCameraResolutionH;
    }
    return true;
}

bool YRyxReaderRyx::FileClose()
{
    if (m_ownFile == nullptr)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    m_file = nullptr;
    return YRyxCloseOwnFile(m_ownFile, m_error, YRyxReaderErrorOfClose);
}

int YRyxReaderRyx::GetImportMode()
{
    if (m_file == nullptr) return 0;
    return m_file->IsEnciphered() ? 2 : m_file->IsBinary() ? 1 : 0;
}

void YRyxReaderRyx::GetVersion(int& major, int& minor, int& revision)
{
    const int version = m_file != nullptr ? m_file->ProjectGetSectionVersion(0) : 0;
    YRyx::ProjectConvertVersionNumber(version, major, minor, revision);
}

bool YRyxReaderRyx::GetDefaultRenderResolution(YString& camera, YString& mode, double& width, double& height)
{
    if (!m_hasRenderResolution) return false;
    camera = m_renderCamera;
    mode = m_renderMode;
    width = m_renderWidth;
    height = m_renderHeight;
    return true;
}

void YRyxReaderRyx::Remark(const std::string& text)
{
    if (!m_remarks.insert(text).second) return;
    if (!m_message.IsEmpty()) m_message += "\n";
    m_message += text.c_str();
}

YRyxNode* YRyxReaderRyx::FindNode(const char* name) const
{
    return name != nullptr ? reinterpret_cast<YRyxNode*>(m_models.Get(name)) : nullptr;
}

int YRyxReaderRyx::FindString(const YString& text, YArrayTemplate<YString*>& strings)
{
    return YRyxFindString(text, strings);
}

YString YRyxReaderRyx::FindFile(const YString& path, const YString& relativePath)
{
    // The file object keeps its answer only until its next path operation.
    auto resolve = [this](const YString& name) -> YString
    {
        if (name.IsEmpty()) return YString();
        return m_file != nullptr ? YString(m_file->GetFullFilePath(name))
                                 : YPosixFullPathFromHere(name);
    };
    const YString absolute = resolve(path);
    const YString relative = resolve(relativePath);
    if (!absolute.IsEmpty() && FileExist(absolute)) return absolute;
    if (!relative.IsEmpty() && FileExist(relative)) return relative;
    // A file written on another platform may separate the folders of its relative name with
    // backslashes: that reading comes after the name as it stands.
    if (!relativePath.IsEmpty() && relativePath.Find('\\') >= 0)
    {
        const YString separated = resolve(YCleanPath(relativePath));
        if (!separated.IsEmpty() && FileExist(separated)) return separated;
    }
    return !path.IsEmpty() ? absolute : relative;
}

YRyxFilePtr YRyxReaderRyx::OpenTakeFile(const char* value, int& errorId, YString& message)
{
    const YString name = value != nullptr ? value : "";
    // The value comes from the file: anything but a plain name could reach outside the project
    // folder, so it names no take file that opens. A backslash is a character of a name here.
    const bool plain = !name.IsEmpty() && name != "." && name != ".." && name.Find('/') < 0;
    // The take record names the file: the failure says which, and where.
    auto refuse = [&](const char* why)
    {
        errorId = YRyx::eFileNotOpened;
        const std::string file = m_file != nullptr ? m_file->GetFilename() : "";
        message = ("Cannot open the take file \"" + std::string(name.ToChars()) + "\" that " +
                   (file.empty() ? std::string("the file") : "\"" + file + "\"") + " names at " +
                   (m_file != nullptr ? m_file->FieldReadPlace() : std::string("its take")) + ": " + why)
                      .c_str();
        return nullptr;
    };
    if (!plain) return refuse("only a file beside it may be named");
    if (m_file == nullptr || YString(m_file->GetFilename()).IsEmpty()) return refuse("a file read from memory has no folder");
    const YString path = m_file->GetFullFilePath(name);
    YRyxFilePtr take(YRyxObjectCreate());
    if (take == nullptr) return refuse("not enough memory");
    if (take->ProjectOpenDirect(path, false, true, nullptr)) return take;
    errorId = take->GetLastErrorID();
    message = take->GetLastErrorString();
    return nullptr;
}

void YRyxReaderRyx::SetIsBeforeVersion6WithMainSection(bool openMain)
{
    m_layoutNote.clear();
    m_layoutMissing.clear();
    if (m_file == nullptr) return;
    int major, minor, revision;
    GetVersion(major, minor, revision);
    bool before = major < 5 || (major == 5 && minor <= 7);
    const bool opened = !openMain || m_file->ProjectOpenMainSection();
    if (!opened) before = m_file->IsBeforeVersion6();
    // The version 5 writer's header version: only the layout tells.
    if (opened && major == 5 && minor == 8 && revision == 0) before = m_file->FieldGetInstanceCount("Definitions") == 0;
    if (opened)
    {
        // What each layout writes at the top of the main section: a file whose version names the
        // other layout (a writer a revision or a minor version away, a hand edit) is read as it is
        // laid out, never as an empty scene.
        static const char* const kVersion6[] = {"Definitions", "Objects", "Relations", "Connections", "Version5"};
        static const char* const kVersion5[] = {"Model",      "Media",       "Settings",       "AmbientRenderSettings",
                                                "FogOptions", "ShadowPlanes", "RendererSetting"};
        // and what both read at the top
        static const char* const kBoth[] = {"Takes", "Switcher", "SceneGenericPersistence", "CHARACTER", "GoboManager"};
        const auto any = [this](const auto& names)
        {
            for (const char* name : names)
                if (m_file->FieldGetInstanceCount(name) > 0) return true;
            return false;
        };
        const bool version6 = any(kVersion6), version5 = any(kVersion5);
        const std::string version =
            std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
        if (before && !version5 && version6)
        {
            before = false;
            m_layoutNote = "The file's version " + version +
                           " names the version 5 layout, but the file holds the version 6 layout: read in that layout";
        }
        else if (!before && !version6 && version5)
        {
            before = true;
            m_layoutNote = "The file's version " + version +
                           " names the version 6 layout, but the file holds the version 5 layout: read in that layout";
        }
        else if (!version5 && !version6 && !any(kBoth) && HoldsADocument())
            m_layoutMissing = "the main section at " + m_file->FieldReadPlace() + " holds none of the sections of the version " +
                              (before ? "5" : "6") + " layout its version " + version + " names (" +
                              (before ? "\"Model\" blocks" : "\"Definitions\", \"Objects\"") +
                              "), nor those of the version " + (before ? "6" : "5") + " layout";
        if (openMain) m_file->ProjectCloseSection();
    }
    m_file->SetIsBeforeVersion6(before);
}

bool YRyxReaderRyx::ReadPassword(const YString& password)
{
    if (!m_file->IsPasswordProtected() || m_file->CheckPassword(password)) return true;
    // A listener may answer with the password, and may destroy the file object too.
    const std::weak_ptr<const bool> life = m_file->GetLifeToken();
    IRyxObject* file = m_file;
    YRyxObject_GenerateEvent(static_cast<ICallback*>(file), kPasswordEvent);
    if (Gone(life))
    {
        if (m_ownFile == file) m_ownFile = nullptr;
        m_file = m_ownFile;
        return false;
    }
    return !file->IsPasswordProtected();
}

bool YRyxReaderRyx::PasswordOpens(IRyxObject* given, const YString& password)
{
    IRyxObject* file = given != nullptr ? given : m_ownFile;
    // Only a binary section holds a password.
    if (file == nullptr || !file->IsBinary()) return true;
    const bool openHere = file->ProjectGetCurrentSection() == -1;
    // A main section that does not open holds nothing to show; the read reports why.
    if (openHere && !file->ProjectOpenMainSection())
    {
        file->GetError().ClearLastError();
        return true;
    }
    const std::weak_ptr<const bool> life = file->GetLifeToken();
    m_file = file;
    const bool opens = ReadPassword(password);
    if (openHere && !Gone(life)) file->ProjectCloseSection();
    m_file = m_ownFile;
    return opens;
}

void YRyxReaderRyx::ReportProgress(const char* text, const char* detail, float percent)
{
    m_importer.ProgressUpdate(nullptr, text, detail, percent);
}

bool YRyxReaderRyx::ChooseFile(IRyxObject* given)
{
    m_file = given != nullptr ? given : m_ownFile;
    if (m_file == nullptr)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    // The names a call registers live as long as the call: every object it registered is the
    // scene's, which the next call clears.
    m_file->SetAsideObjectRegistry();
    return true;
}

void YRyxReaderRyx::ReleaseFile(IRyxObject* given)
{
    m_file = m_ownFile;
    if (IRyxObject* chosen = given != nullptr ? given : m_ownFile) chosen->RestoreObjectRegistry();
}

bool YRyxReaderRyx::Read(YRyxScene& scene, YStreamOptions* options, IRyxObject* given)
{
    m_options = nullptr;
    IProgress* progress = YGetGlobalProgress();
    if (progress != nullptr) progress->ProgressBegin();
    auto* native = dynamic_cast<YStreamOptionsRyx*>(options);
    bool ok = native != nullptr;
    if (!ok) m_error.SetLastErrorID(eStreamOptionsNotSet);
    const bool chosen = ok && ChooseFile(given);
    bool openedHere = false;
    ok = ok && chosen;
    if (progress != nullptr) progress->DivideSection(1 + (ok ? SelectedTakes(native) : 0));
    if (ok)
    {
        m_options = native;
        openedHere = m_file->ProjectGetCurrentSection() == -1;
        if (openedHere)
        {
            ok = m_file->ProjectOpenMainSection();
            if (ok)
                SetIsBeforeVersion6WithMainSection(false);
            else if (m_file->IsOutOfMemory())
                FailOutOfMemory();
            else
                m_error.SetLastError(YRyxReaderErrorOfOpen(m_file->GetLastErrorID()), m_file->GetLastErrorString());
        }
        else if (m_file == m_ownFile)
        {
            m_file->FieldReadResetPosition();
        }
    }
    // A given file object is checked too: a section it opened protected stays shut without the
    // password, and one a read already opened with it checks at once.
    const std::weak_ptr<const bool> givenLife = given != nullptr ? given->GetLifeToken() : std::weak_ptr<const bool>();
    if (ok && !ReadPassword(native->mPassword))
    {
        m_error.SetLastErrorID(eWrongPassword);
        ok = false;
    }
    // What a write that stopped after creating its file leaves reads as nothing at all: it is
    // refused as damaged, and the caller's scene is not cleared for it. So is a document of neither
    // layout, which would read as an empty scene.
    if (ok && openedHere && !m_layoutMissing.empty())
    {
        m_file->NoteReadDamage(m_layoutMissing.c_str());
        m_error.SetLastError(eFileCorrupted, m_file->GetReadDamage());
        ok = false;
    }
    if (ok && openedHere && !HoldsADocument())
    {
        m_file->NoteReadDamage(("the main section at " + m_file->FieldReadPlace() +
                                " holds only the file's header and no scene")
                                   .c_str());
        m_error.SetLastError(eFileCorrupted, m_file->GetReadDamage());
        ok = false;
    }
    // A listener of the failed check may have destroyed the given file object.
    const bool givenGone = given != nullptr && Gone(givenLife);
    scene.Clear();
    ClearNameSets();
    m_message = m_openNotice;
    m_remarks.clear();
    m_mendedLayers.clear();
    if (ok && openedHere && !m_layoutNote.empty()) Remark(m_layoutNote);
    // A file may ask for more memory than there is: the read fails, and the frame below still
    // gives the file object back.
    try
    {
        if (ok) ok = ReadDocument(scene);
    }
    catch (const std::bad_alloc&)
    {
        ok = FailOutOfMemory();
    }
    // The steps pass over a block that does not open; the read is no success then, whatever it
    // kept, and the damage is the reason given unless a step gave its own.
    const char* damage = chosen && !givenGone && m_file != nullptr ? m_file->GetReadDamage() : "";
    if (*damage != '\0' && (ok || m_error.GetLastErrorID() < 0 || m_error.GetLastErrorID() == eUnidentifiedError))
    {
        // A block that could not have the memory for its records is no damage.
        if (m_file->IsOutOfMemory())
            FailOutOfMemory();
        else
            m_error.SetLastError(eFileCorrupted, damage);
        ok = false;
    }
    if (chosen && !givenGone) ReleaseFile(given);
    if (givenGone) m_file = m_ownFile;
    m_objectTypes.clear();
    m_options = nullptr;
    // The reader's own file is left with no section open: the next query finds its Summary, and
    // the next read opens the main section again and checks its password again.
    if (given == nullptr && m_ownFile != nullptr && m_ownFile->ProjectGetCurrentSection() != -1)
        m_ownFile->ProjectCloseSection();
    if (ok && given == nullptr)
    {
        // The Summary is an extra: a file that cannot take one still read whole.
        try
        {
            AddMissingSummary();
        }
        catch (const std::bad_alloc&)
        {
            m_options = nullptr;
            if (m_ownFile->ProjectGetCurrentSection() != -1) m_ownFile->ProjectCloseSection();
        }
        m_file = m_ownFile;
    }
    if (progress != nullptr)
    {
        progress->CloseSection();
        progress->ProgressDone();
    }
    return ok;
}

bool YRyxReaderRyx::HoldsADocument() const
{
    // The records the file container writes into every main section itself.
    static const char* const kContainerRecords[] = {"RYXHeaderExtension", "FileId", "Source", "CreationTime",
                                                    "Creator", "NodeId", "Param2a"};
    for (int i = 0; i < m_file->FieldGetCount(); ++i)
    {
        const char* name = m_file->FieldGetName(i);
        bool container = false;
        for (const char* record : kContainerRecords)
            container = container || (name != nullptr && std::strcmp(name, record) == 0);
        if (!container) return true;
    }
    return false;
}

std::array<int, 5> YRyxReaderRyx::KeptContentCounts(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return {};
    int links = scene.GetDeformerCount();
    int attributes = 0;
    for (int i = 0; i < entity->GetNodeCount(); ++i)
        if (YRyxNode* node = entity->GetNode(i); node != nullptr && node->GetNodeAttribute() != nullptr)
        {
            ++attributes;
            if (node->GetGeometry() != nullptr) links += node->GetGeometry()->GetLinkCount();
        }
    return {entity->GetMaterialCount(), entity->GetTextureCount(), links, scene.GetCharacterCount(), attributes};
}

void YRyxReaderRyx::RemarkKeptContent(YRyxScene& scene, const std::array<int, 5>& before, bool version6)
{
    const std::array<int, 5> after = KeptContentCounts(scene);
    // A read of either version keeps the nodes' attributes; one of version 6 the rest too.
    const struct
    {
        YStreamOptionsRyx::EOption option;
        const char* what;
        bool kept;
    } kinds[] = {{YStreamOptionsRyx::eMaterials, "Materials", version6},
                 {YStreamOptionsRyx::eTextures, "Textures", version6},
                 {YStreamOptionsRyx::eLinksAndDeformers, "Links and deformers", version6},
                 {YStreamOptionsRyx::eCharacters, "Characters", version6},
                 {YStreamOptionsRyx::eNodeAttributes, "Node attributes", true}};
    const std::string from = *m_file->GetFilename() != '\0'
                                 ? " from \"" + std::string(m_file->GetFullFilePath(m_file->GetFilename())) + "\""
                                 : std::string();
    for (std::size_t i = 0; i < after.size(); ++i)
        if (kinds[i].kept && after[i] > before[i] && !m_options->GetOption(uint32_t(kinds[i].option)))
            Remark(std::string(kinds[i].what) + " read" + from + " although the options leave them out: a version " +
                   (version6 ? "6" : "5") + " read keeps them");
}

bool YRyxReaderRyx::ReadDocument(YRyxScene& scene)
{
    const bool version6 = !m_file->IsBeforeVersion6();
    const YStreamOptionsRyx& options = *m_options;
    const std::array<int, 5> held = KeptContentCounts(scene);
    if (version6 && !ReadDefinitionSection()) return false;
    // A document without a "Switcher" block goes on.
    ReadCameraSwitcher(scene);
    m_file->FieldReadResetPosition();
    if (!(version6 ? ReadObjectSection(scene) : ReadNode(scene))) return false;
    if (YRyxNode* root = scene.GetRootNode())
    {
        m_file->ObjectNameUnregister("Model::Scene");
        m_file->ObjectRegister("Model::Scene", root->GetPropertyHandler());
    }
    if (!ResolveHierarchy(scene)) return false;
    if (version6) InstallProducerCameras(scene);
    if (!ResolveCameraBackgrounds(scene)) return false;
    RemoveDuplicateTextures(scene);
    RemoveDuplicateMaterials(scene);
    // With the textures off too: the cameras' background images are no textures.
    ReadMedia(scene);
    if (options.GetOption(YStreamOptionsRyx::eGobos)) ReadGobo(scene);
    if (options.GetOption(YStreamOptionsRyx::eCharacters))
    {
        ReadMarkerSet(scene);
        ReadActor(scene);
        ReadCharacter(scene);
    }
    ReadSceneGenericPersistenceSection(scene);
    if (options.GetOption(YStreamOptionsRyx::eGlobalSettings))
    {
        if (!version6)
            ReadGlobalSettings(scene);
        else
            YRyxReadFieldBlock(*m_file, "Version5", [&] { ReadGlobalSettings(scene); });
    }
    if (version6)
    {
        const bool connected = ReadConnectionSection(scene);
        DestroyModelsOutsideTheScene(scene);
        if (!connected) return false;
        if (YRyxGlobalCameraSettings* settings = scene.GetGlobalCameraSettings(); settings && !m_defaultCamera.IsEmpty())
            settings->SetDefaultCamera(m_defaultCamera);
        m_defaultCamera = "";
    }
    if (options.GetOption(YStreamOptionsRyx::eAnimation) && options.mTakeInfo.GetCount() > 0 && !ReadAnimation(scene))
        return false;
    if (version6) PostPass(scene);
    RemarkKeptContent(scene, held, version6);
    ReorderCameraSwitcherIndices(scene);
    ReportPoseNamesakes();
    return true;
}

} // namespace ryxsdk_600

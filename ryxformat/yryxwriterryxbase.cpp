#include "ryxformat/yryxwriterryxbase.h"

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/yryxexporter.h"
#include "io/yryxwrittennumbers.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yprogress.h"
#include "objectmodel/yproperty.h"
#include "ryxfile/yryxobjectglobal.h"
#include "ryxformat/yryxformaterrors.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxnodesbyname.h"
#include "ryxformat/yryxsummary.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobalcamerasettings.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

namespace
{
const char* const kDefaultTake = "Default";

int SelectedTakes(const YStreamOptionsRyx& options)
{
    int selected = 0;
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i)
        if (const YRyxTakeInfo* take = options.mTakeInfo.GetAt(i); take != nullptr && take->mSelect != 0) ++selected;
    return selected;
}

// The first name (in write order) that several nodes below the root share, and how many share
// it (with the root's name in version 6, the root counts as one of them); a count of 0 when
// every node has its own.
std::pair<std::string, int> SharedNodeName(YRyxScene& scene, bool version5)
{
    std::unordered_map<std::string, int> counts;
    if (!version5) counts[kRyxRootObjectName] = 1;
    std::string shared;
    bool found = false;
    YRyxForEachNodeBelow(scene.GetRootNode(),
                         [&](YRyxNode& node)
                         {
                             const std::string name = node.GetName() != nullptr ? node.GetName() : "";
                             if (++counts[name] == 2 && !found)
                             {
                                 shared = name;
                                 found = true;
                             }
                         });
    return {shared, found ? counts[shared] : 0};
}

// Why the nodes cannot be written to the file.
std::string SharedNodeNameMessage(const char* fileName, const std::string& name, int count, bool version5)
{
    const std::string shown = YRyxSdkManager::PrefixName("", name.c_str()).ToChars();
    std::string message = "Cannot write ";
    message += fileName != nullptr && *fileName != '\0' ? "\"" + std::string(fileName) + "\"" : "the file";
    if (!version5 && name == kRyxRootObjectName)
        message += ": a node is named \"" + shown + "\", the name a version 6 file gives the scene's root";
    else
        message += ": " + std::to_string(count) + " nodes are named \"" + shown +
                   "\", and a RYX file tells nodes apart by their names only";
    return message + "; give each node a name of its own";
}

// A version 5 file gives its cameras' and materials' values back through their setters, which hold
// some of them to a range: a value such a setter would not hold as it is (one that is no number
// included) would read back as another. The first such value of the scene, said with the camera or
// material and the field; "" when there is none.
std::string Version5CameraRefusal(YRyxSdkManager& manager, YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return "";
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i))
            if (std::string said = YRyxUnheldMaterialNumber(*material, false); !said.empty()) return said;
    YArrayTemplate<YRyxNode*> cameras;
    entity->FillNodeArray(cameras, YRyxNodeAttribute::eCamera, false);
    const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
    for (int i = 0; i < cameras.GetCount(); ++i)
    {
        YRyxCamera* camera = cameras[i] != nullptr ? cameras[i]->GetCamera() : nullptr;
        if (camera == nullptr) continue;
        // The values as the reader sets them, on a camera of its own, in the reader's order.
        YRyxCamera* check = manager.CreateYRyxCamera();
        if (check == nullptr) return "";
        const YRyxColor frame = camera->GetFrameColor();
        check->SetPixelRatio(camera->GetPixelRatio());
        check->SetNearPlane(camera->GetNearPlane());
        check->SetFarPlane(camera->GetFarPlane());
        // A far plane the reader holds otherwise takes the near plane along: it is named first.
        check->SetFrameColor(frame);
        const YRyxColor held = check->GetFrameColor();
        // The values the camera's properties hold, which its getters may hold to a range already.
        YArrayTemplate<YProperty*> list;
        camera->FillPropertyList(&list);
        const auto raw = [&list](const char* name, int component, double fallBack)
        {
            for (int p = 0; p < list.GetCount(); ++p)
                if (list[p] != nullptr && std::string(name) == list[p]->GetPropertyName())
                {
                    double values[4] = {fallBack, fallBack, fallBack, fallBack};
                    if (list[p]->GetPropertyType() == ePropertyDouble ||
                        list[p]->GetPropertyType() == ePropertyColorRGB)
                        list[p]->GetData(values, 0, nullptr, nullptr);
                    return values[component];
                }
            return fallBack;
        };
        const struct
        {
            const char* field;
            double value, back;
        } fields[] = {{"pixel aspect ratio", raw("PixelAspectRatio", 0, camera->GetPixelRatio()),
                       check->GetPixelRatio()},
                      {"far plane", raw("FarPlane", 0, camera->GetFarPlane()), check->GetFarPlane()},
                      {"near plane", raw("NearPlane", 0, camera->GetNearPlane()), check->GetNearPlane()},
                      {"frame color red", raw("FrameColor", 0, frame.mRed), held.mRed},
                      {"frame color green", raw("FrameColor", 1, frame.mGreen), held.mGreen},
                      {"frame color blue", raw("FrameColor", 2, frame.mBlue), held.mBlue}};
        manager.DestroyYRyxNodeAttribute(check);
        for (const auto& field : fields)
            if (!same(field.value, field.back))
                return "camera \"" + std::string(cameras[i]->GetNameWithoutNameSpacePrefix().ToChars()) +
                       "\": its " + field.field + " " + YRyxNumberText(field.value) + " would read back as " +
                       YRyxNumberText(field.back) + ", the most a version 5 file's camera holds";
    }
    return "";
}

// The file a message names: its full path, or "" for a file in memory.
std::string ShownName(IRyxObject& file)
{
    return *file.GetFilename() != '\0' ? std::string(file.GetFullFilePath(file.GetFilename())) : std::string();
}

// Why nothing was written.
std::string EmptyDocumentMessage(const char* fileName)
{
    std::string message = "Cannot write ";
    message += fileName != nullptr && *fileName != '\0' ? "\"" + std::string(fileName) + "\"" : "the file";
    return message + ": the scene holds nothing that the options let into the file; export a node, or "
                     "turn on what the scene holds";
}

// Why a password cannot go where a file object given for the write stands.
std::string BlockPasswordMessage(const char* fileName)
{
    std::string message = "Cannot write ";
    message += fileName != nullptr && *fileName != '\0' ? "\"" + std::string(fileName) + "\"" : "the file";
    return message + " with a password here: a password protects a whole section, and this one is "
                     "inside a block or protected already; write it without the password";
}

// Why a password cannot go into an ASCII file.
std::string AsciiPasswordMessage(const char* fileName)
{
    std::string message = "Cannot write ";
    message += fileName != nullptr && *fileName != '\0' ? "\"" + std::string(fileName) + "\"" : "the file";
    return message + " with a password: an ASCII RYX file cannot hold one, and anyone could read it; "
                     "write it binary or encrypted, or without the password";
}

// What an ASCII write asked to embed media says: the encoding has no place for them.
std::string AsciiMediaMessage(const char* fileName)
{
    std::string message = "Media not embedded in ";
    message += fileName != nullptr && *fileName != '\0' ? "\"" + std::string(fileName) + "\"" : "the file";
    return message + ": an ASCII RYX file cannot hold them, and names each image where it is; write it binary "
                     "or encrypted to embed them";
}

// Whether the scene holds a marker, skeleton, camera or light, which a write keeps without node attributes.
bool KeepsAttributes(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    for (int i = 0; entity != nullptr && i < entity->GetNodeCount(); ++i)
        if (const YRyxNode* node = entity->GetNode(i); node != nullptr && node->GetNodeAttribute() != nullptr)
            switch (node->GetNodeAttribute()->GetAttributeType())
            {
            case YRyxNodeAttribute::eMarker:
            case YRyxNodeAttribute::eSkeleton:
            case YRyxNodeAttribute::eCamera:
            case YRyxNodeAttribute::eLight:
                return true;
            default:
                break;
            }
    return false;
}

// Whether the scene names a file a write may embed: a texture's, a clip's or a camera background's.
bool NamesMedia(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return false;
    if (entity->GetVideoCount() > 0) return true;
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (const YRyxTexture* texture = entity->GetTexture(i); texture != nullptr && *texture->GetFileName() != '\0')
            return true;
    return YRyxWriterRyxBase::NamesCameraBackground(scene);
}

// The text of a write stopped because a call-out destroyed a node of the scene being written.
const char* const kWriteStopped =
    "The export was stopped: a node being written was destroyed during the write.";

// Every node a write may reach, held across the write's call-outs: a node one destroys stays in
// memory (marked as destroyed) until the write is over.
class HeldNodes
{
public:
    explicit HeldNodes(YRyxScene& scene)
    {
        YRyxForEachNodeBelow(scene.GetRootNode(), [this](YRyxNode& node) { Add(&node); });
        if (YRyxGlobalCameraSettings* settings = scene.GetGlobalCameraSettings())
            for (int i = 0; i < YRyxGlobalCameraSettings::eProducerCount; ++i)
                if (YRyxNode* node = settings->GetCameraProducerNode(YRyxGlobalCameraSettings::EProducer(i)))
                    Add(node);
        if (YRyxNode* switcher = scene.GetCameraSwitcher()) Add(switcher);
    }
    bool AnyDestroyed() const
    {
        return std::any_of(m_nodes.begin(), m_nodes.end(),
                           [](const YRyxNode* node) { return node->IsDestroyPending(); });
    }

private:
    void Add(YRyxNode* node)
    {
        m_holds.emplace_back(node);
        m_nodes.push_back(node);
    }
    std::deque<YRyxTakeNodeContainer::Hold> m_holds;
    std::vector<YRyxNode*> m_nodes;
};

// A motion-capture write stores animation only.
void SetMotionOptions(YStreamOptionsRyx& options)
{
    for (YStreamOptionsRyx::EOption off :
         {YStreamOptionsRyx::eNodeAttributes, YStreamOptionsRyx::eMaterials, YStreamOptionsRyx::eTextures,
          YStreamOptionsRyx::eLinksAndDeformers, YStreamOptionsRyx::eShapes, YStreamOptionsRyx::eGobos,
          YStreamOptionsRyx::eCharacters, YStreamOptionsRyx::eGlobalSettings, YStreamOptionsRyx::ePivots,
          YStreamOptionsRyx::eEmbedMedia})
        options.SetOption(uint32_t(off), false);
    options.SetOption(YStreamOptionsRyx::eAnimation, true);
}
} // namespace

bool YRyxWriterRyxBase::NamesCameraBackground(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return false;
    YArrayTemplate<YRyxNode*> cameras;
    entity->FillNodeArray(cameras, YRyxNodeAttribute::eCamera, false);
    for (int i = 0; i < cameras.GetCount(); ++i)
        if (const YRyxCamera* camera = cameras[i] != nullptr ? cameras[i]->GetCamera() : nullptr;
            camera != nullptr && camera->GetBackgroundFileName() != nullptr)
            return true;
    return false;
}

YRyxWriterRyxBase::YRyxWriterRyxBase(YRyxSdkManager& manager, YRyxExporter& exporter, bool version5)
    : YRyxNativeWriter(manager), m_exporter(exporter), m_version5(version5)
{
}

YRyxWriterRyxBase::~YRyxWriterRyxBase()
{
    if (m_ownFile != nullptr) FileClose();
    YWipeString(m_password);
}

void YRyxWriterRyxBase::SetExportMode(int mode)
{
    m_exportMode = mode;
}

void YRyxWriterRyxBase::SetPassword(const char* password)
{
    YWipeString(m_password);
    m_password = password != nullptr ? password : "";
}

const YString* YRyxWriterRyxBase::PasswordToWrite() const
{
    if (m_options != nullptr && m_options->mPasswordProtected != 0 && !m_options->mPassword.IsEmpty())
        return &m_options->mPassword;
    return !m_password.IsEmpty() ? &m_password : nullptr;
}

bool YRyxWriterRyxBase::FileCreate(const char* fileName)
{
    if (m_ownFile == nullptr)
    {
        m_ownFile = YRyxObjectCreate();
        // Only memory keeps the file object from being made: the write fails for it.
        if (m_ownFile == nullptr) throw std::bad_alloc();
        if (m_version5) m_ownFile->SetIsBeforeVersion6(true);
    }
    m_file = m_ownFile;
    m_documentWritten = false;
    YRyxFileHeaderInfo info;
    info.mFileVersion = m_version5 ? 5800 : 6000;
    // The name as given: a backslash in it is a character of the name on this platform.
    const YString path = YPosixFullPathFromHere(fileName != nullptr ? fileName : "");
    const bool binary = m_exportMode == eBinary || m_exportMode == eEnciphered;
    // A new file starts without the error an earlier one left.
    m_ownFile->GetError().ClearLastError();
    if (m_ownFile->ProjectCreate(path, binary, m_exportMode == eEnciphered, &info)) return true;
    m_error.SetLastError(YRyxWriterErrorOfCreate(m_ownFile->GetLastErrorID()), m_ownFile->GetLastErrorString());
    return false;
}

bool YRyxWriterRyxBase::FileClose()
{
    if (m_ownFile == nullptr)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    m_file = nullptr;
    if (!m_documentWritten) m_ownFile->ProjectDiscardCreated();
    m_documentWritten = false;
    return YRyxCloseOwnFile(m_ownFile, m_error, YRyxWriterErrorOfClose);
}

YStreamOptions* YRyxWriterRyxBase::GetWriteOptions(IRyxObject*)
{
    return YStreamOptionsRyxCreate();
}

bool YRyxWriterRyxBase::Write(YRyxScene& scene, YStreamOptions* options, IRyxObject* given)
{
    if (given == nullptr) m_documentWritten = false;
    m_writtenTakes.clear();
    BeforeWrite(scene);
    ClearMessage();
    YStreamOptionsRyx* own = YStreamOptionsRyxCreate();
    m_options = nullptr;
    IProgress* progress = YGetGlobalProgress();
    // A failed allocation leaves the write: what the frame set up is undone on the way out (the
    // own file stays unwritten, and FileClose keeps the user's).
    struct Frame
    {
        YRyxWriterRyxBase& writer;
        YRyxScene& scene;
        YStreamOptionsRyx* own;
        IProgress* progress;
        bool progressOpen = false;
        ~Frame()
        {
            writer.m_options = nullptr;
            writer.m_file = writer.m_ownFile;
            if (progressOpen)
            {
                progress->CloseSection();
                progress->ProgressDone();
            }
            if (own != nullptr) own->Destroy(0);
            // Putting the scene back may need memory too: it is tried again once, and nothing leaves
            // the destructor.
            try
            {
                writer.AfterWrite(scene);
            }
            catch (...)
            {
                try
                {
                    writer.AfterWrite(scene);
                }
                catch (...)
                {
                }
            }
        }
    } frame{*this, scene, own, progress};
    if (progress != nullptr)
    {
        progress->ProgressBegin();
        frame.progressOpen = true;
    }

    YStreamOptionsRyx* inUse = dynamic_cast<YStreamOptionsRyx*>(options);
    if (inUse == nullptr && own != nullptr && dynamic_cast<YStreamOptionsMotion*>(options) != nullptr)
    {
        SetMotionOptions(*own);
        inUse = own;
        // The file holds less than an export with RYX options would: said, not left for the user to find.
        AddRemark("Written with the options of a motion export: the file holds the animation of the scene's "
                  "nodes without their attributes, materials, textures, links, deformers, shapes, gobos, "
                  "characters, pivots, global settings or embedded media; write with RYX options to keep them");
    }
    IRyxObject* file = given != nullptr ? given : m_ownFile;
    bool ok = false;
    m_options = inUse;
    const bool protect = inUse != nullptr && PasswordToWrite() != nullptr;
    m_options = nullptr;
    if (inUse == nullptr)
        m_error.SetLastErrorID(eStreamOptionsNotSet);
    else if (file == nullptr)
        m_error.SetLastErrorID(eFileNotCreated);
    else if (protect && !file->IsBinary())
    {
        // The ASCII encoding has no place for a password: the file would open for anyone. Nothing
        // is written, and the user's file stays as it was.
        m_error.SetLastError(eFileNotCreated, AsciiPasswordMessage(ShownName(*file).c_str()).c_str());
    }
    else if (protect && !file->CanTakePassword())
    {
        // Inside a block, or in a section protected already, a password would not protect it.
        m_error.SetLastError(eFileNotCreated, BlockPasswordMessage(ShownName(*file).c_str()).c_str());
    }
    else if (const std::string camera = m_version5 ? Version5CameraRefusal(m_manager, scene) : std::string();
             !camera.empty())
        m_error.SetLastError(eFileNotCreated,
                             ("Cannot write \"" + ShownName(*file) + "\": " + camera).c_str());
    else if (const auto [name, count] = SharedNodeName(scene, m_version5); count > 0)
    {
        // Files name the parent, links, targets and animation of a node by its name alone: of
        // nodes that share one, a read would bring back one in the place of all. Nothing is
        // written, and the user's file stays as it was.
        m_error.SetLastError(eFileNotCreated,
                             SharedNodeNameMessage(ShownName(*file).c_str(), name, count, m_version5).c_str());
    }
    else
        ok = true;
    if (progress != nullptr) progress->DivideSection(1 + (ok ? SelectedTakes(*inUse) : 0));

    if (ok)
    {
        m_options = inUse;
        m_file = file;
        m_stepFailed = false;
        m_progressCounter = m_progressTotal = 0;
        const int replacedBefore = file->GetReplacedCharacterCount();
        const size_t textsBefore = file->GetReplacedTexts().size();
        const HeldNodes held(scene);
        const int recordsBefore = file->GetTopLevelRecordCount();
        ok = WriteDocument(scene) && !m_stepFailed;
        // A document of no record (nothing in the scene that the options let through) would read
        // as a file of its header alone, which readers refuse as damaged: it is refused here.
        const int records = file->GetTopLevelRecordCount() - recordsBefore - (file->IsPasswordProtected() ? 1 : 0);
        if (ok && given == nullptr && records <= 0)
        {
            m_error.SetLastError(eFileNotCreated, EmptyDocumentMessage(ShownName(*file).c_str()).c_str());
            ok = false;
        }
        // A document that failed is not summarised: the file will not replace the user's.
        if (given == nullptr && ok)
        {
            file->ProjectCloseSection();
            WriteExtensionSection(scene, GetMediaCount());
        }
        // A node destroyed by a call-out leaves a file that holds it in some parts and not in
        // others: nothing is written, and the user's file stays as it was.
        if (ok && held.AnyDestroyed())
        {
            ok = false;
            m_error.SetLastError(eUnidentifiedError, kWriteStopped);
            if (given == nullptr) file->ProjectDiscardCreated();
        }
        // Without node attributes, geometry goes as nulls and the other kinds stay: said (a motion
        // write says what it holds already, and a document nested in another file is the caller's).
        if (ok && inUse != own && given == nullptr && !inUse->GetOption(YStreamOptionsRyx::eNodeAttributes) &&
            KeepsAttributes(scene))
            AddRemark(("Node attributes of markers, skeletons, cameras and lights written" +
                       (ShownName(*file).empty() ? std::string() : " in \"" + ShownName(*file) + "\"") +
                       " although the options leave them out: a write keeps them, and writes geometry as nulls")
                          .c_str());
        // Asked of an ASCII file, embedding is said to have not happened rather than left silent.
        if (ok && !file->IsBinary() && inUse->GetOption(YStreamOptionsRyx::eEmbedMedia) && NamesMedia(scene))
            AddRemark(AsciiMediaMessage(ShownName(*file).c_str()).c_str());
        if (const int replaced = file->GetReplacedCharacterCount() - replacedBefore; replaced > 0)
        {
            // The ASCII encoding has no escape for them; the write still succeeds, and names each text
            // (by its record and the name without its kind's prefix) as it was and as it is written.
            const std::string remark = std::to_string(replaced) +
                                       " characters of names or texts ('\"' and line ends) were written as '\\'' "
                                       "and blanks: an ASCII file cannot hold them";
            AddRemark(remark.c_str());
            const auto& texts = file->GetReplacedTexts();
            for (size_t i = textsBefore; i < texts.size(); ++i)
            {
                std::string given = texts[i].second;
                const size_t prefix = given.find("::");
                if (prefix != std::string::npos && prefix > 0 &&
                    std::all_of(given.begin(), given.begin() + std::ptrdiff_t(prefix), [](char c) { return YAsciiIsAlnum(c); }))
                    given.erase(0, prefix + 2);
                std::string written = given;
                for (char& c : written)
                    if (c == '"')
                        c = '\'';
                    else if (c == '\n' || c == '\r')
                        c = ' ';
                AddRemark((texts[i].first + " " + YQuotedName(given.c_str(), given.size()) + " is written " +
                           YQuotedName(written.c_str(), written.size()) + " in an ASCII file")
                              .c_str());
            }
        }
    }
    if (given == nullptr) m_documentWritten = ok;
    return ok;
}

bool YRyxWriterRyxBase::RunStep(const std::function<bool()>& step)
{
    if (m_stepFailed) return false;
    m_error.ClearLastError();
    const bool done = step();
    if (done && m_file->GetLastErrorID() == -1) return true;
    m_stepFailed = true;
    // The file object's reason (the system's, with the file) when it has one.
    if (m_file->GetLastErrorID() != -1)
        m_error.SetLastError(eOutOfDiskSpace, m_file->GetLastErrorString());
    else if (m_error.GetLastErrorID() == -1)
        m_error.SetLastErrorID(eOutOfDiskSpace);
    return false;
}

bool YRyxWriterRyxBase::WritePassword()
{
    const YString* password = PasswordToWrite();
    // A password asked for and not written would leave the file open to anyone.
    return password == nullptr || m_file->WritePassword(*password);
}

void YRyxWriterRyxBase::WriteExtensionSection(YRyxScene& scene, int mediaCount)
{
    if (!m_file->ProjectCreateExtensionSection(false)) return;
    YStreamOptionsRyx& options = *m_options;
    YRyxSummary summary;
    if (YRyxEntity* entity = scene.GetEntity())
    {
        for (int i = 0; i < entity->GetNodeCount(); ++i)
        {
            const YRyxNode* node = entity->GetNode(i);
            if (node != nullptr && YRyxIsTemplateName(node->GetName()))
            {
                summary.isTemplate = 1;
                break;
            }
        }
    }
    options.mIsTemplate = summary.isTemplate;
    summary.passwordProtection = PasswordToWrite() != nullptr ? 1 : 0;
    const YRyxNode* root = scene.GetRootNode();
    summary.contentCounts[YStreamOptionsRyx::eModelCount] = root != nullptr ? root->GetChildCount(true) : 0;
    summary.contentCounts[YStreamOptionsRyx::eCharacterCount] = scene.GetCharacterCount();
    // Characters are this format's constraints.
    summary.contentCounts[YStreamOptionsRyx::eConstraintCount] = scene.GetCharacterCount();
    summary.contentCounts[YStreamOptionsRyx::eMediaCount] = mediaCount;
    summary.sceneInfo = scene.GetSceneInfo();
    // A version 5 write without animation has no takes section: its summary lists none either,
    // as an ASCII file, which has no summary, gives none.
    const bool takes = !m_version5 || options.GetOption(YStreamOptionsRyx::eAnimation);
    summary.currentTake = takes ? WrittenCurrentTake(scene) : YString();
    // The first info of each name, as the scene's lookup by name gives it, found in one pass; a
    // take the takes section wrote as it wrote it.
    std::unordered_map<std::string, const YRyxTakeInfo*> infos;
    for (int i = scene.GetTakeInfoCount() - 1; i >= 0; --i)
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(i)) infos[info->mName.ToChars()] = info;
    for (const YRyxTakeInfo& written : m_writtenTakes)
        infos[written.mName.ToChars()] = &written;
    YArrayTemplate<YString*> names;
    scene.FillTakeNameArray(names);
    for (int i = 0; takes && i < names.GetCount(); ++i)
    {
        if (*names[i] == kDefaultTake) continue;
        const auto found = infos.find(names[i]->ToChars());
        if (found != infos.end() && found->second->mSelect != 0) summary.takes.push_back(found->second);
    }
    YRyxWriteSummary(*m_file, summary, !m_version5);
    for (int i = 0; i < names.GetCount(); ++i)
        delete names[i];
    m_file->ProjectCloseSection();
}

void YRyxWriterRyxBase::WriteSceneInfo(YRyxSceneInfo* sceneInfo)
{
    if (sceneInfo != nullptr) YRyxWriteSceneInfo(*m_file, *sceneInfo, !m_version5);
}

void YRyxWriterRyxBase::WriteThumbnail(YRyxThumbnail* thumbnail)
{
    YRyxWriteThumbnail(*m_file, thumbnail);
}

void YRyxWriterRyxBase::KeepMediaNames(YRyxScene& scene)
{
    PutBackMediaNames();
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return;
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
        {
            m_keptTextureHolds.emplace_back(texture);
            m_keptTextures.push_back({texture, YString(texture->GetFileName()), YString(texture->GetRelativeFileName()),
                                      YString(texture->GetMediaName())});
        }
    YArrayTemplate<YRyxNode*> cameras;
    entity->FillNodeArray(cameras, YRyxNodeAttribute::eCamera, false);
    for (int i = 0; i < cameras.GetCount(); ++i)
        if (YRyxCamera* camera = cameras[i] != nullptr ? cameras[i]->GetCamera() : nullptr)
        {
            m_keptCameraHolds.emplace_back(camera);
            m_keptCameras.push_back({camera, YString(camera->GetBackgroundMediaName())});
        }
}

void YRyxWriterRyxBase::PutBackMediaNames()
{
    for (const KeptTexture& kept : m_keptTextures)
        kept.texture->RestoreNames(kept.fileName, kept.relativeFileName, kept.mediaName);
    for (const KeptCamera& kept : m_keptCameras)
        kept.camera->SetBackgroundMediaName(kept.mediaName.ToChars());
    m_keptTextures.clear();
    m_keptCameras.clear();
    m_keptTextureHolds.clear();
    m_keptCameraHolds.clear();
}

void YRyxWriterRyxBase::ReportProgress(const char* text, const char* detail)
{
    const float percent = m_progressTotal > 0 ? float(m_progressCounter) * 100.f / float(m_progressTotal) : 0.f;
    ++m_progressCounter;
    m_exporter.ProgressUpdate(nullptr, text, detail, percent);
}

void YRyxWriterRyxBase::AddRemark(const char* text)
{
    if (!m_message.IsEmpty()) m_message += "\n";
    m_message += text;
}

void YRyxWriterRyxBase::AddRemarkOnce(const char* text)
{
    const std::string message = m_message.ToChars();
    const std::string line = text != nullptr ? text : "";
    for (size_t start = 0; start <= message.size();)
    {
        const size_t end = std::min(message.find('\n', start), message.size());
        if (message.compare(start, end - start, line) == 0) return;
        start = end + 1;
    }
    AddRemark(text);
}

} // namespace ryxsdk_600

#include "io/yryxexporter.h"

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/yhelpers.h"
#include "geometry/yryxmesh.h"
#include "io/yryxwriter.h"
#include "io/ystreamoptionsmotion.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
struct ExportFormat
{
    const char* description;
    const char* extension;
    int exportMode; // of the native rows: 0 ASCII, 1 binary, 2 binary enciphered
};

const ExportFormat kExportFormats[YRyxExporter::eFileFormatCount] = {
    {"RYX binary (*.ryx)", "ryx", 1},
    {"RYX ascii (*.ryx)", "ryx", 0},
    {"RYX encrypted (*.ryx)", "ryx", 2},
    {"RYX 5.0 binary (*.ryx)", "ryx", 1},
    {"RYX 5.0 ascii (*.ryx)", "ryx", 0},
    {"Biovision (*.bvh)", "bvh", -1},
    {"Motion Analysis HTR (*.htr)", "htr", -1},
    {"Motion Analysis TRC (*.trc)", "trc", -1},
    {"Acclaim ASF (*.asf)", "asf", -1},
    {"Acclaim AMC (*.amc)", "amc", -1},
    {"Vicon C3D (*.c3d)", "c3d", -1},
    {"Adaptive Optics AOA (*.aoa)", "aoa", -1},
    {"Superfluo MCD (*.mcd)", "mcd", -1},
    {"Puppeteer VPM (*.vpm)", "vpm", -1},
    {"Wavefront MOV (*.mov)", "mov", -1},
    {"Ascension BRD (*.brd)", "brd", -1},
    {"Autocad DXF (*.dxf)", "dxf", -1},
    {"3D Studio 3DS (*.3ds)", "3ds", -1},
    {"Ostal OBJ (*.obj)", "obj", -1}};

// Registration may run on several threads at once, while others export: each entry is atomic.
std::atomic<YRyxExporter::NativeWriterConstructor> gVersion6Writer{nullptr};
std::atomic<YRyxExporter::NativeWriterConstructor> gVersion5Writer{nullptr};
std::atomic<YRyxExporter::WriterConstructor> gWriters[YRyxExporter::eFileFormatCount] = {};

constexpr int kEmbedMediaState = 3;

// A line for each badly formed layer element of the scene's meshes: no row can write what such an
// element does not give, and a row may leave it out.
std::string BadlyFormedElementLines(YRyxScene& scene)
{
    std::string lines;
    std::vector<YRyxNode*> pending;
    if (YRyxNode* root = scene.GetRootNode()) pending.push_back(root);
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        if (const YRyxMesh* mesh = node->GetMesh())
            for (const std::string& line : YBadlyFormedElements(*mesh))
                lines += "Mesh " + YQuotedName(node->GetNameWithoutNameSpacePrefix().ToChars()) + ": " + line +
                         "; the corners it gives no value may come back without one or with another, or the "
                         "element without its values.\n";
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    return lines;
}
} // namespace

void YRyxExporter::RegisterNativeWriters(NativeWriterConstructor version6, NativeWriterConstructor version5)
{
    gVersion6Writer = version6;
    gVersion5Writer = version5;
}

bool YRyxExporter::RegisterWriter(int index, WriterConstructor constructor)
{
    if (index <= eRyx5Ascii || index >= eFileFormatCount) return false;
    gWriters[index] = constructor;
    return true;
}

const char* YRyxExporter::GetFileFormatDescription(int index)
{
    return index >= 0 && index < eFileFormatCount ? kExportFormats[index].description : "";
}

const char* YRyxExporter::GetFileFormatExtension(int index)
{
    return index >= 0 && index < eFileFormatCount ? kExportFormats[index].extension : "";
}

YRyxExporter::YRyxExporter(YRyxSdkManager& manager) : YRyxIO(manager)
{
    ResetConfiguration();
}

YRyxExporter::~YRyxExporter()
{
    Reset();
}

bool YRyxExporter::Initialize(const char* fileName)
{
    Reset();
    return YRyxIO::Initialize(fileName);
}

void YRyxExporter::ResetConfiguration()
{
    for (bool& state : m_states) state = true;
    m_states[kEmbedMediaState] = false;
}

void YRyxExporter::Reset()
{
    FileClose();
    ResetConfiguration();
    m_message = "";
    // The password stays: set before Initialize, it still protects the file written.
}

void YRyxExporter::FileClose()
{
    delete m_writer;
    m_writer = nullptr;
}

YRyxNativeWriter* YRyxExporter::MakeVersion5Writer()
{
    const NativeWriterConstructor version5 = gVersion5Writer.load();
    return version5 ? version5(m_manager, *this) : nullptr;
}

bool YRyxExporter::FileCreatePart1()
{
    FileClose();
    if (IsNative())
    {
        const NativeWriterConstructor version6 = gVersion6Writer.load();
        YRyxNativeWriter* writer = m_fileFormat <= eRyxEncrypted ? (version6 ? version6(m_manager, *this) : nullptr)
                                                                 : MakeVersion5Writer();
        if (writer) writer->SetExportMode(kExportFormats[m_fileFormat].exportMode);
        m_writer = writer;
    }
    else if (m_fileFormat >= 0 && m_fileFormat < eFileFormatCount)
    {
        if (const WriterConstructor constructor = gWriters[m_fileFormat].load()) m_writer = constructor(m_manager);
    }
    // A registered writer that could not be made had no memory: as a failed operator new.
    if (!m_writer && HasWriter()) throw std::bad_alloc();
    return m_writer != nullptr;
}

bool YRyxExporter::FileCreatePart2()
{
    if (m_fileName.IsEmpty())
    {
        m_error.SetLastErrorID(eUninitializedFilename);
        return false;
    }
    if (!m_writer && !FileCreatePart1())
    {
        SetFileError(eFileNotCreated, NoWriterText().c_str());
        return false;
    }
    if (m_writer->FileCreate(m_fileName)) return true;
    SetFileError(IdOfWriterError(m_writer->GetLastErrorID(), eFileNotCreated), m_writer->GetLastErrorString());
    FileClose();
    return false;
}

bool YRyxExporter::HasWriter() const
{
    if (IsNative()) return (m_fileFormat <= eRyxEncrypted ? gVersion6Writer : gVersion5Writer).load() != nullptr;
    return m_fileFormat >= 0 && m_fileFormat < eFileFormatCount && gWriters[m_fileFormat].load() != nullptr;
}

std::string YRyxExporter::NoWriterText() const
{
    return "Cannot write \"" + std::string(m_fileName.ToChars()) +
           "\": " + NoFormatText(false, m_fileFormat, GetFileFormatDescription(m_fileFormat));
}

void YRyxExporter::CopyTo(YStreamOptionsRyx& options) const
{
    options.Reset();
    if (!m_password.IsEmpty())
    {
        options.mPasswordProtected = 1;
        options.mPassword = m_password;
    }
    for (int state = 0; state < eStateCount; ++state)
        options.SetOption(uint32_t(state == kEmbedMediaState ? YStreamOptionsRyx::eEmbedMedia : state),
                          m_states[state]);
}

void YRyxExporter::ExchangeSceneInfo(YRyxScene& scene, YStreamOptionsRyx& options)
{
    if (YRyxSceneInfo* sceneInfo = scene.GetSceneInfo())
    {
        if (!options.mSceneInfo) options.mSceneInfo = m_manager.CreateYRyxSceneInfo();
        if (options.mSceneInfo) *options.mSceneInfo = *sceneInfo;
    }
    else if (options.mSceneInfo)
    {
        scene.SetSceneInfo(m_manager.CreateYRyxSceneInfo());
        if (YRyxSceneInfo* copy = scene.GetSceneInfo()) *copy = *options.mSceneInfo;
    }
}

bool YRyxExporter::Export(YRyxScene& scene, YStreamOptions* options)
{
    // A scene may need more memory to write than there is: the export fails, the program goes on.
    try
    {
        return ExportWithWriter(scene, options);
    }
    catch (const std::bad_alloc&)
    {
        m_optionsUnderWay = nullptr;
        FileClose();
        SetOutOfMemoryError("to write the file");
        return false;
    }
}

void YRyxExporter::SetWriterError(YRyxWriter& writer)
{
    // A writer that names no reason failed to write: the disk is the likely cause.
    SetFileError(IdOfWriterError(writer.GetLastErrorID(), eOutOfDiskSpace), writer.GetLastErrorString());
}

std::string YRyxExporter::RefusedOptions(YStreamOptions& options)
{
    if (IsNative())
    {
        if (options.Is(YStreamOptionsRyx::ClassId) || options.Is(YStreamOptionsMotion::ClassId)) return "";
        return "RYX options (YStreamOptionsRyx) or motion-capture options (YStreamOptionsMotion)";
    }
    // Any other row takes the kind of options its writer gives.
    if (!m_writer && !FileCreatePart1()) return "";
    YStreamOptions* own = m_writer->GetWriteOptions();
    if (!own) return "";
    const bool taken = options.Is(own->GetClassId());
    const std::string kind = own->GetClassIdName();
    own->Destroy(0);
    return taken ? "" : "its own options (" + kind + ")";
}

bool YRyxExporter::ExportWithWriter(YRyxScene& scene, YStreamOptions* options)
{
    // A local set goes on every way out, a failed allocation in the write included; the record
    // made for it is the manager's, given back with the set.
    const auto release = [this](YStreamOptionsRyx* set) {
        if (set->mSceneInfo) m_manager.DestroyYRyxSceneInfo(set->mSceneInfo);
        set->Destroy(0);
    };
    std::unique_ptr<YStreamOptionsRyx, decltype(release)> local(nullptr, release);
    const auto destroy = [](YStreamOptions* set) { set->Destroy(0); };
    std::unique_ptr<YStreamOptions, decltype(destroy)> rowDefaults(nullptr, destroy);
    const std::string file = m_fileName.ToChars();
    const std::string format = GetFileFormatDescription(m_fileFormat);
    // A format number without a writer is said first, whatever else the call holds.
    if (!m_writer && !HasWriter())
    {
        SetFileError(eFileNotCreated, NoWriterText().c_str());
        return false;
    }
    // A password asks for a protected file, which only the RYX rows write: any other format is
    // refused before the file is touched.
    if (!m_password.IsEmpty() && !IsNative())
    {
        SetFileError(eFileNotCreated, ("Cannot write \"" + file + "\" with a password: " +
                                       (format.empty() ? std::string("this format") : "the format " + format) +
                                       " cannot hold one; export it without the password")
                                          .c_str());
        return false;
    }
    if (!options && IsNative())
    {
        local.reset(YStreamOptionsRyxCreate());
        CopyTo(*local);
        ExchangeSceneInfo(scene, *local);
        options = local.get();
    }
    else if (!options)
    {
        // Without options, the row's own defaults, as GetExportOptions gives them.
        if (!m_writer && !FileCreatePart1())
        {
            SetFileError(eFileNotCreated, NoWriterText().c_str());
            return false;
        }
        rowDefaults.reset(m_writer->GetWriteOptions());
        if (!rowDefaults)
        {
            SetFileError(eStreamOptionsNotSet,
                         ("Cannot write \"" + file + "\": the writer of " + format + " gave no options").c_str());
            return false;
        }
        options = rowDefaults.get();
    }
    else if (const std::string expected = RefusedOptions(*options); !expected.empty())
    {
        // The options of another format: nothing is written, the user's file stays as it was.
        FileClose();
        SetFileError(eStreamOptionsNotSet,
                     ("Cannot write \"" + file + "\": the options given (" + options->GetClassIdName() +
                      ") are another format's; " + (format.empty() ? std::string("this format") : format) +
                      " takes " + expected + ", as GetExportOptions gives them")
                         .c_str());
        return false;
    }
    bool written = false;
    if (!FileCreatePart2())
    {
        // No name at all: there is no file to name.
        if (GetLastErrorID() == eUninitializedFilename) m_error.SetLastErrorID(eFileNotCreated);
    }
    else
    {
        if (IsNative()) m_optionsUnderWay = options;
        // Whichever way the options came, the password set here reaches the file.
        if (auto* native = dynamic_cast<YRyxNativeWriter*>(m_writer)) native->SetPassword(m_password);
        // judged before the write, which may mend what it writes
        const std::string badlyFormed = BadlyFormedElementLines(scene);
        written = m_writer->Write(scene, options);
        m_writer->TakeMessage(m_message);
        // What the write says is part of it: a message that could not be held whole is a write that
        // ran out of memory, and the file is not put in place (a writer that puts it in place
        // itself holds its message whole first).
        if (written) m_message += badlyFormed.c_str();
        if (written) YRequireString(m_message);
        // Only the RYX rows embed media: any other row asked to says so rather than succeed in silence.
        if (written && !IsNative() && m_states[kEmbedMediaState])
            m_message += ("Media not embedded: " + (format.empty() ? std::string("this format") : format) +
                          " cannot embed them; \"" + file + "\" names its textures and clips by their files.\n")
                             .c_str();
        m_optionsUnderWay = nullptr;
        // What the writer says of a failed write (a refused scene, for one), before closing
        // replaces it.
        const int writeErrorId = written ? 0 : m_writer->GetLastErrorID();
        const YString writeError = written ? YString("") : YString(m_writer->GetLastErrorString());
        // The file is in place only once the writer has closed it: a failed close is a failed export.
        written = m_writer->FileClose() && written;
        if (!written && !writeError.IsEmpty())
            SetFileError(IdOfWriterError(writeErrorId, eOutOfDiskSpace), writeError.ToChars());
        else if (!written)
            SetWriterError(*m_writer);
        FileClose();
    }
    return written;
}

bool YRyxExporter::Export(YRyxScene& scene, YStreamOptions* options, IRyxObject* file)
{
    if (!options)
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    try
    {
        std::unique_ptr<YRyxNativeWriter> writer(file ? MakeVersion5Writer() : nullptr);
        if (!writer)
        {
            if (file)
                m_error.SetLastError(eFileNotCreated,
                                     NoFormatText(false, eRyx5Binary, GetFileFormatDescription(eRyx5Binary)).c_str());
            else
                m_error.SetLastErrorID(eFileNotCreated);
            return false;
        }
        // The password set here protects this document too, or refuses it where it cannot.
        writer->SetPassword(m_password);
        const std::string badlyFormed = BadlyFormedElementLines(scene);
        const bool written = writer->Write(scene, options, file);
        writer->GetMessage(m_message);
        if (written) m_message += badlyFormed.c_str();
        if (!written) SetFileObjectWriterError(*writer, file);
        return written;
    }
    catch (const std::bad_alloc&)
    {
        SetOutOfMemoryError("to write the file");
        return false;
    }
}

void YRyxExporter::SetFileObjectWriterError(YRyxWriter& writer, IRyxObject* file)
{
    // The file object's file when the exporter has no name of its own.
    const YString name = m_fileName;
    if (m_fileName.IsEmpty() && file != nullptr && *file->GetFilename() != '\0')
        m_fileName = file->GetFullFilePath(file->GetFilename());
    SetWriterError(writer);
    m_fileName = name;
}

YStreamOptions* YRyxExporter::GetExportOptions()
{
    try
    {
        if (!FileCreatePart1())
        {
            SetFileError(eFileNotCreated, NoFormatText(false, m_fileFormat, GetFileFormatDescription(m_fileFormat)).c_str());
            return nullptr;
        }
        YStreamOptions* options = m_writer->GetWriteOptions();
        if (!options) m_error.SetLastErrorID(eUnidentifiedError);
        return options;
    }
    catch (const std::bad_alloc&)
    {
        SetOutOfMemoryError("to make the write's options");
        return nullptr;
    }
}

YStreamOptions* YRyxExporter::GetExportOptions(IRyxObject* file)
{
    YRyxNativeWriter* writer = file ? MakeVersion5Writer() : nullptr;
    if (!writer)
    {
        if (file)
            m_error.SetLastError(eFileNotCreated,
                                 NoFormatText(false, eRyx5Binary, GetFileFormatDescription(eRyx5Binary)).c_str());
        else
            m_error.SetLastErrorID(eFileNotCreated);
        return nullptr;
    }
    YStreamOptions* options = writer->GetWriteOptions(file);
    delete writer;
    if (!options) m_error.SetLastErrorID(eUnidentifiedError);
    return options;
}

void YRyxExporter::ReleaseExportOptions(YStreamOptions* options)
{
    if (options) options->Destroy(0);
}

} // namespace ryxsdk_600

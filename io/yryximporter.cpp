#include "io/yryximporter.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "io/yryxreader.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "scene/yryxscene.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxscenerestore.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"

namespace ryxsdk_600
{

namespace
{
struct ImportFormat
{
    const char* description;
    const char* extension;
};

const ImportFormat kImportFormats[YRyxImporter::eFileFormatCount] = {
    {"RYX ascii (*.ryx)", "ryx"},
    {"RYX binary (*.ryx)", "ryx"},
    {"RYX encrypted (*.ryx)", "ryx"},
    {"Biovision (*.bvh)", "bvh"},
    {"Motion Analysis (*.htr)", "htr"},
    {"Motion Analysis (*.trc)", "trc"},
    {"Acclaim ASF (*.asf)", "asf"},
    {"Acclaim AMC (*.amc)", "amc"},
    {"Vicon C3D (*.c3d)", "c3d"},
    {"Adaptive Optics AOA (*.aoa)", "aoa"},
    {"Superfluo MCD (*.mcd)", "mcd"},
    {"Puppeteer VPM (*.vpm)", "vpm"},
    {"Wavefront MOV (*.mov)", "mov"},
    {"Ascension BRD (*.brd)", "brd"},
    {"Autocad DXF (*.dxf)", "dxf"},
    {"3D Studio 3DS (*.3ds)", "3ds"},
    {"Ostal OBJ (*.obj)", "obj"}};

// Registration may run on several threads at once, while others import: each entry is atomic.
std::atomic<YRyxImporter::NativeReaderConstructor> gNativeReader{nullptr};
std::atomic<YRyxImporter::ReaderConstructor> gReaders[YRyxImporter::eFileFormatCount] = {};

const char* const kWrongPassword = "File is password protected and the provided password is wrong.";

// A reader's refusal of a file that begins with a UTF-8 byte order mark, which no format read here
// holds: the mark is named, so that the user can save the file without it.
std::string WithByteOrderMark(const std::string& text, const char* path)
{
    if (text.find("byte order mark") != std::string::npos || !path || !*path) return text;
    unsigned char start[3] = {};
    FILE* file = std::fopen(path, "rb");
    const size_t read = file ? std::fread(start, 1, sizeof start, file) : 0;
    if (file) std::fclose(file);
    if (read < 3 || start[0] != 0xEF || start[1] != 0xBB || start[2] != 0xBF) return text;
    return text + " (the file begins with a byte order mark, EF BB BF, which the format does not hold: "
                  "saved without it, it may read)";
}

// States 0 to 2 drive options 0 to 2, states 3 to 10 options 4 to 11.
uint32_t OptionOfState(int state)
{
    return uint32_t(state < 3 ? state : state + 1);
}

// The read, with the scene as it was when it fails or runs out of memory. The RYX reader clears the
// scene first: what the clear would destroy is set aside until the read is over. A read that ran out
// of memory has `release` free its reader first (keeping what is reported of it), so that what the
// reader holds is free for putting the scene back.
template <class Read, class Release>
bool ReadRestoringOnFailure(YRyxScene& scene, bool clearsScene, Read read, Release release)
{
    YRyxSceneRestore restore(scene);
    if (clearsScene) restore.SetAside();
    bool done = false;
    try
    {
        done = read();
        if (done) restore.Keep();
    }
    catch (const std::bad_alloc&)
    {
        release(true);
        restore.Restore();
        throw;
    }
    if (done) return true;
    release(false);
    restore.Restore();
    return false;
}

// True when the extension of the name's last component, lower-cased, contains "ryx".
bool HasNativeExtension(const char* fileName)
{
    const std::string name(fileName);
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = YAsciiToLower(c);
    return extension.find(kImportFormats[YRyxImporter::eRyxAscii].extension) != std::string::npos;
}

// A copy of the take's description at the list's end; std::bad_alloc when the list cannot grow.
void AppendTakeInfo(YArrayTemplate<YRyxTakeInfo*>& list, const YRyxTakeInfo& take)
{
    auto copy = std::make_unique<YRyxTakeInfo>(take);
    YAppend(list, copy.get());
    copy.release();
}
} // namespace

void YRyxImporter::RegisterNativeReader(NativeReaderConstructor constructor)
{
    gNativeReader = constructor;
}

bool YRyxImporter::RegisterReader(int index, ReaderConstructor constructor)
{
    if (index <= eRyxEncrypted || index >= eFileFormatCount) return false;
    gReaders[index] = constructor;
    return true;
}

const char* YRyxImporter::GetFileFormatDescription(int index)
{
    return index >= 0 && index < eFileFormatCount ? kImportFormats[index].description : "";
}

const char* YRyxImporter::GetFileFormatExtension(int index)
{
    return index >= 0 && index < eFileFormatCount ? kImportFormats[index].extension : "";
}

YRyxImporter::YRyxImporter(YRyxSdkManager& manager) : YRyxIO(manager)
{
    ResetConfiguration();
}

YRyxImporter::~YRyxImporter()
{
    Reset();
}

bool YRyxImporter::Initialize(const char* fileName)
{
    try
    {
        Reset();
        YRyxIO::Initialize(fileName);
        if (HasNativeExtension(m_fileName)) return FileOpen();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        FileClose();
        SetOutOfMemoryError("to open the file");
        return false;
    }
}

void YRyxImporter::ResetConfiguration()
{
    for (bool& state : m_states) state = true;
}

void YRyxImporter::FreeTakes()
{
    while (m_takeInfo.GetCount() > 0) delete m_takeInfo.RemoveLast();
}

void YRyxImporter::Reset()
{
    FileClose();
    FreeTakes();
    if (m_sceneInfo) m_manager.DestroyYRyxSceneInfo(m_sceneInfo);
    m_sceneInfo = nullptr;
    m_currentTakeName = "";
    ResetConfiguration();
    m_version[0] = m_version[1] = m_version[2] = 0;
    m_hasRenderResolution = false;
    m_renderCamera = "";
    m_renderMode = "";
    m_renderWidth = m_renderHeight = 0.0;
    m_message = "";
    // The password stays: set before Initialize, it still opens the file named.
}

// A registered reader that could not be made had no memory: as a failed operator new.
YRyxNativeReader* YRyxImporter::MakeNativeReader()
{
    const NativeReaderConstructor native = gNativeReader.load();
    YRyxNativeReader* reader = native ? native(m_manager, *this) : nullptr;
    if (native && !reader) throw std::bad_alloc();
    return reader;
}

YRyxReader* YRyxImporter::MakeReader()
{
    if (IsNative()) return m_nativeReader = MakeNativeReader();
    if (m_fileFormat < 0 || m_fileFormat >= eFileFormatCount) return nullptr;
    const ReaderConstructor constructor = gReaders[m_fileFormat].load();
    YRyxReader* reader = constructor ? constructor(m_manager) : nullptr;
    if (constructor && !reader) throw std::bad_alloc();
    return reader;
}

void YRyxImporter::FileClose()
{
    delete m_reader;
    m_reader = nullptr;
    m_nativeReader = nullptr;
    m_takeInfoRead = false;
}

bool YRyxImporter::FileOpen()
{
    try
    {
        return OpenReader();
    }
    catch (const std::bad_alloc&)
    {
        FileClose();
        SetOutOfMemoryError("to open the file");
        return false;
    }
}

bool YRyxImporter::OpenReader()
{
    if (m_fileName.IsEmpty())
    {
        m_error.SetLastErrorID(eUninitializedFilename);
        return false;
    }
    FileClose();
    m_reader = MakeReader();
    if (!m_reader)
    {
        SetFileError(eIndexOutOfRange, ("Cannot read \"" + std::string(m_fileName.ToChars()) + "\": " +
                                        NoFormatText(true, m_fileFormat, GetFileFormatDescription(m_fileFormat)))
                                           .c_str());
        return false;
    }
    if (m_reader->FileOpen(m_fileName))
    {
        if (!m_nativeReader) return true;
        const int mode = m_nativeReader->GetImportMode();
        if (mode >= eRyxAscii && mode <= eRyxEncrypted) m_fileFormat = mode;
        m_nativeReader->GetVersion(m_version[0], m_version[1], m_version[2]);
        m_hasRenderResolution = m_nativeReader->GetDefaultRenderResolution(m_renderCamera, m_renderMode,
                                                                           m_renderWidth, m_renderHeight);
        return true;
    }
    const int id = IdOfReaderError(m_reader->GetLastErrorID(), eUnidentifiedError);
    if (m_nativeReader && (id == eFileVersionNotSupportedYet || id == eFileVersionNotSupportedAnymore))
        m_nativeReader->GetVersion(m_version[0], m_version[1], m_version[2]);
    SetFileError(id, WithByteOrderMark(m_reader->GetLastErrorString(), m_fileName.ToChars()).c_str());
    FileClose();
    return false;
}

void YRyxImporter::CopyFrom(const YStreamOptionsRyx& options)
{
    FreeTakes();
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i)
        if (const YRyxTakeInfo* take = options.mTakeInfo.GetAt(i)) AppendTakeInfo(m_takeInfo, *take);
    if (m_sceneInfo) m_manager.DestroyYRyxSceneInfo(m_sceneInfo);
    m_sceneInfo = nullptr;
    if (options.mSceneInfo && (m_sceneInfo = m_manager.CreateYRyxSceneInfo())) *m_sceneInfo = *options.mSceneInfo;
    m_currentTakeName = options.mCurrentTakeName;
    for (int state = 0; state < eStateCount; ++state) m_states[state] = options.GetOption(OptionOfState(state));
}

void YRyxImporter::CopyTo(YStreamOptionsRyx& options) const
{
    while (options.mTakeInfo.GetCount() > 0) delete options.mTakeInfo.RemoveLast();
    for (int i = 0; i < m_takeInfo.GetCount(); ++i) AppendTakeInfo(options.mTakeInfo, *m_takeInfo.GetAt(i));
    options.mCurrentTakeName = m_currentTakeName;
    YWipeString(options.mPassword);
    options.mPassword = m_password;
    for (int state = 0; state < eStateCount; ++state) options.SetOption(OptionOfState(state), m_states[state]);
}

YStreamOptions* YRyxImporter::GetImportOptions(int generation)
{
    if (!m_reader && !FileOpen()) return nullptr;
    YStreamOptions* options = nullptr;
    try
    {
        options = m_reader->GetReadOptions(generation == 0);
    }
    catch (const std::bad_alloc&)
    {
        FileClose();
        SetOutOfMemoryError("to read the file's options");
        return nullptr;
    }
    if (!options)
    {
        if (generation == 0) SetReaderError();
        return nullptr;
    }
    if (auto* native = dynamic_cast<YStreamOptionsRyx*>(options))
    {
        if (m_nativeReader && RefuseLockedOptions(*native, *m_nativeReader, nullptr)) return nullptr;
        CopyFrom(*native);
        // A caller may hand the set to Import: the password set here goes with it.
        YWipeString(native->mPassword);
        native->mPassword = m_password;
    }
    return options;
}

YStreamOptionsRyx* YRyxImporter::GetImportOptions(IRyxObject* file)
{
    if (!file)
    {
        m_error.SetLastErrorID(eFileNotCreated);
        return nullptr;
    }
    std::unique_ptr<YRyxNativeReader> reader;
    YStreamOptions* options = nullptr;
    try
    {
        reader.reset(MakeNativeReader());
        options = reader ? reader->GetReadOptions(file, true) : nullptr;
    }
    catch (const std::bad_alloc&)
    {
        SetOutOfMemoryError("to read the file's options");
        return nullptr;
    }
    auto* native = dynamic_cast<YStreamOptionsRyx*>(options);
    if (native && RefuseLockedOptions(*native, *reader, file)) return nullptr;
    if (native)
    {
        // As on the other road: the set goes to Import with the password set here.
        YWipeString(native->mPassword);
        native->mPassword = m_password;
    }
    else
    {
        if (options) options->Destroy(0);
        if (reader)
            SetFileObjectError(file, IdOfReaderError(reader->GetLastErrorID(), eUnidentifiedError),
                               reader->GetLastErrorString());
        else
            m_error.SetLastErrorID(eUnidentifiedError);
    }
    return native;
}

bool YRyxImporter::RefuseLockedOptions(YStreamOptionsRyx& options, YRyxNativeReader& reader, IRyxObject* file)
{
    // Takes, scene information and counts of a protected file are its content too.
    if (options.mPasswordProtected == 0 || reader.PasswordOpens(file, m_password)) return false;
    if (options.mSceneInfo) m_manager.DestroyYRyxSceneInfo(options.mSceneInfo);
    options.mSceneInfo = nullptr;
    options.Destroy(0);
    SetFileObjectError(file, ePasswordError, kWrongPassword);
    return true;
}

void YRyxImporter::SetFileObjectError(IRyxObject* file, int id, const char* text)
{
    if (id == ePasswordError) text = kWrongPassword;
    // A file object the caller opened names the file when the importer has no name of its own.
    const YString name = m_fileName;
    if (m_fileName.IsEmpty() && file != nullptr && *file->GetFilename() != '\0')
        m_fileName = file->GetFullFilePath(file->GetFilename());
    SetFileError(id, text);
    m_fileName = name;
}

void YRyxImporter::ReleaseImportOptions(YStreamOptions* options)
{
    if (options) options->Destroy(0);
}

bool YRyxImporter::UpdateImportOptions(YStreamOptions* options)
{
    if (!IsNative() || !dynamic_cast<YStreamOptionsRyx*>(options)) return false;
    // The takes and scene information of a protected file are its content: rewriting them asks for
    // the password as reading them does.
    if (!m_reader && !FileOpen()) return false;
    if (!m_nativeReader) return false;
    YStreamOptions* current = nullptr;
    try
    {
        // The summary alone: a file without one has nothing to rewrite, and is not parsed here.
        current = m_reader->GetReadOptions(false);
    }
    catch (const std::bad_alloc&)
    {
        SetOutOfMemoryError("to read the file's options");
        return false;
    }
    auto* native = dynamic_cast<YStreamOptionsRyx*>(current);
    if (!native)
    {
        if (current) current->Destroy(0);
        // Nothing to rewrite; a protected file says so only to the one who has its password.
        if (!m_nativeReader->PasswordOpens(nullptr, m_password))
            SetFileError(ePasswordError, kWrongPassword);
        else
            SetFileError(eUnidentifiedError, "The summary cannot be rewritten: the file has none");
        return false;
    }
    if (RefuseLockedOptions(*native, *m_nativeReader, nullptr)) return false;
    ReleaseImportOptions(native);
    if (m_nativeReader->UpdateImportOptions(options)) return true;
    SetReaderError();
    return false;
}

void YRyxImporter::GetFileVersion(int& major, int& minor, int& revision) const
{
    if (m_version[0] >= 1 && m_version[0] <= 4)
    {
        major = 5;
        minor = revision = 0;
        return;
    }
    major = m_version[0];
    minor = m_version[1];
    revision = m_version[2];
}

bool YRyxImporter::GetDefaultRenderResolution(YString& camera, YString& mode, double& width, double& height) const
{
    if (!m_hasRenderResolution) return false;
    camera = m_renderCamera;
    mode = m_renderMode;
    width = m_renderWidth;
    height = m_renderHeight;
    return true;
}

bool YRyxImporter::ReadTakeInformation()
{
    if (!IsNative()) return false;
    if (m_takeInfoRead) return true;
    YStreamOptions* options = GetImportOptions(0);
    if (!options) return false;
    options->Destroy(0);
    m_takeInfoRead = true;
    return true;
}

int YRyxImporter::GetTakeCount()
{
    return ReadTakeInformation() ? m_takeInfo.GetCount() : 0;
}

YRyxTakeInfo* YRyxImporter::GetTakeInfo(int index)
{
    if (!ReadTakeInformation() || index < 0 || index >= m_takeInfo.GetCount()) return nullptr;
    return m_takeInfo.GetAt(index);
}

YString YRyxImporter::GetCurrentTakeName()
{
    return ReadTakeInformation() ? m_currentTakeName : YString("");
}

YRyxSceneInfo* YRyxImporter::GetSceneInfo()
{
    return ReadTakeInformation() ? m_sceneInfo : nullptr;
}

bool YRyxImporter::Import(YRyxScene& scene, YStreamOptions* options)
{
    // A file may ask for more memory than there is: the read fails, the program goes on.
    try
    {
        return ImportWithReader(scene, options);
    }
    catch (const std::bad_alloc&)
    {
        m_optionsUnderWay = nullptr;
        FileClose();
        SetOutOfMemoryError("to read the file");
        return false;
    }
}

void YRyxImporter::SetReaderError()
{
    const int id = IdOfReaderError(m_reader ? m_reader->GetLastErrorID() : -1, eUnidentifiedError);
    if (id == ePasswordError)
        SetFileError(id, kWrongPassword);
    else
        SetFileError(id, WithByteOrderMark(m_reader ? m_reader->GetLastErrorString() : "", m_fileName.ToChars()).c_str());
}

bool YRyxImporter::RefusesRootlessScene(const YRyxScene& scene)
{
    // Every reader puts what it reads below the root: without one, all of it would be lost.
    if (scene.GetRootNode()) return false;
    SetFileError(eUnidentifiedError, "Cannot read into this scene: it has no root node (it was destroyed)");
    return true;
}

bool YRyxImporter::ImportWithReader(YRyxScene& scene, YStreamOptions* options)
{
    if (RefusesRootlessScene(scene)) return false;
    if (!m_reader && !FileOpen()) return false;
    // Options made here go on every way out, a failed allocation in the read included.
    const auto destroy = [](YStreamOptions* set) { set->Destroy(0); };
    std::unique_ptr<YStreamOptions, decltype(destroy)> owned(nullptr, destroy);
    if (!options)
    {
        if (IsNative() && m_takeInfoRead)
        {
            YStreamOptionsRyx* local = YStreamOptionsRyxCreate();
            owned.reset(local);
            CopyTo(*local);
        }
        else
        {
            owned.reset(GetImportOptions(0));
            if (!owned) return false;
            m_takeInfoRead = true;
            // The file's options replace the states, never the caller's password.
            if (auto* native = dynamic_cast<YStreamOptionsRyx*>(owned.get()))
            {
                YWipeString(native->mPassword);
                native->mPassword = m_password;
            }
        }
        options = owned.get();
    }
    // Reading the options may have closed a reader that failed; nothing is left to read with.
    if (!m_reader) return false;
    m_reader->ReadyOutOfMemoryText();
    m_optionsUnderWay = options;
    const bool read = ReadRestoringOnFailure(
        scene, IsNative(),
        [&]
        {
            if (!m_reader->Read(scene, options)) return false;
            // Within the read: a scene that cannot take its information goes back as it was.
            if (m_sceneInfo)
            {
                if (!scene.GetSceneInfo()) scene.SetSceneInfo(m_manager.CreateYRyxSceneInfo());
                if (YRyxSceneInfo* target = scene.GetSceneInfo()) *target = *m_sceneInfo;
            }
            // What the read says is part of it: a message that could not be held whole is a read
            // that ran out of memory.
            m_reader->GetMessage(m_message);
            YRequireString(m_message);
            return true;
        },
        [&](bool thrown)
        {
            if (thrown || !m_reader->IsOutOfMemory()) return;
            m_reader->GetMessage(m_message);
            SetReaderError();
            FileClose();
        });
    m_optionsUnderWay = nullptr;
    // A reader that ran out of memory is closed, its message and error kept.
    if (!m_reader) return false;
    if (read) return true;
    m_reader->GetMessage(m_message);
    SetReaderError();
    return false;
}

bool YRyxImporter::Import(YRyxScene& scene, YStreamOptions* options, IRyxObject* file)
{
    if (!options)
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    if (!file)
    {
        m_error.SetLastErrorID(eFileNotCreated);
        return false;
    }
    if (RefusesRootlessScene(scene)) return false;
    try
    {
        std::unique_ptr<YRyxNativeReader> reader(MakeNativeReader());
        if (!reader)
        {
            m_error.SetLastError(eIndexOutOfRange,
                                 NoFormatText(true, eRyxBinary, GetFileFormatDescription(eRyxBinary)).c_str());
            return false;
        }
        // What the reader says of its read, kept before a reader that ran out of memory goes.
        const auto report = [&](bool read)
        {
            reader->GetMessage(m_message);
            if (!read)
                SetFileObjectError(file, IdOfReaderError(reader->GetLastErrorID(), eUnidentifiedError),
                                   reader->GetLastErrorString());
        };
        const bool read = ReadRestoringOnFailure(scene, true, [&] { return reader->Read(scene, options, file); },
                                                 [&](bool thrown)
                                                 {
                                                     if (thrown || !reader->IsOutOfMemory()) return;
                                                     report(false);
                                                     reader.reset();
                                                 });
        if (reader) report(read);
        return read;
    }
    catch (const std::bad_alloc&)
    {
        SetOutOfMemoryError("to read the file");
        return false;
    }
}

} // namespace ryxsdk_600

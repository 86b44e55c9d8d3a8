/*
 * Keeps the state and error reporting that import and export share, and gives the manager its
 * makers for both kinds of object. Initialize stores the file name that later error texts carry,
 * and prepares an out-of-memory text while memory can still be had. When a reader or writer fails,
 * IdOfReaderError or IdOfWriterError turns its id into one of this table, and SetFileError or
 * SetOutOfMemoryError stores the text. Both of those may give the prepared text away, after which
 * another Initialize is needed to make a new one.
 */
#include "io/yryxio.h"

#include <memory>
#include <new>
#include <string>

#include "io/yryxreader.h"
#include "io/yryxwriter.h"
#include "io/ystream.h"
#include "io/ystreamoptionsryx.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
// Indexed by EError, so the order must follow the enum: id 9, ePasswordError, finds "Password
// error".
const char* const kIOErrors[YRyxIO::eErrorCount] = {
    "File is corrupted",
    "File version is not supported yet",
    "File version is not supported anymore",
    "File not opened",
    "File not created",
    "Out of disk space",
    "Uninitialized filename, use method Initialize(yCharPtr pFilename) first",
    "Unidentified error",
    "Index out of range",
    "Password error",
    "Stream options not set"};

// How the manager makes and deletes importers and exporters, registered by the first call that
// makes one, so that no program depends on how it was linked to have them. Once, whichever thread
// makes the first.
void RegisterIOConstructors()
{
    // The initialiser of a local static runs once even when threads race for it, the others
    // waiting until it is done; later calls pass straight through.
    static const bool registered = []
    {
        YRyxSdkManager::IOConstructors constructors;
        constructors.newExporter = [](YRyxSdkManager& manager) { return new YRyxExporter(manager); };
        constructors.deleteExporter = [](YRyxExporter* exporter) { delete exporter; };
        constructors.newImporter = [](YRyxSdkManager& manager) { return new YRyxImporter(manager); };
        constructors.deleteImporter = [](YRyxImporter* importer) { delete importer; };
        YRyxSdkManager::SetIOConstructors(constructors);
        return true;
    }();
    (void)registered;
}
} // namespace

// The manager's makers of the objects of this library live here: a program that asks the manager
// for an importer or an exporter links this unit, and the call registers how they are made.
YRyxExporter* YRyxSdkManager::CreateYRyxExporter()
{
    // Must come before the allocation, so that the constructors are in place when the manager
    // makes the object.
    RegisterIOConstructors();
    return Listed(m_exporters, AllocateYRyxExporter(), [](YRyxExporter* exporter) { delete exporter; });
}

YRyxImporter* YRyxSdkManager::CreateYRyxImporter()
{
    RegisterIOConstructors();
    return Listed(m_importers, AllocateYRyxImporter(), [](YRyxImporter* importer) { delete importer; });
}

YRyxIO::YRyxIO(YRyxSdkManager& manager) : m_error(kIOErrors, eErrorCount), m_manager(manager)
{
}

YRyxIO::~YRyxIO()
{
    YWipeString(m_password);
}

void YRyxIO::SetState(int state, bool value)
{
    if (state >= 0 && state < eStateCount) m_states[state] = value;
}

bool YRyxIO::GetState(int state) const
{
    return state >= 0 && state < eStateCount && m_states[state];
}

void YRyxIO::SetPassword(const char* password)
{
    // Wiped before the assignment, since afterwards the old characters could lie in a buffer this
    // object no longer reaches. Null leaves the password empty.
    YWipeString(m_password);
    m_password = password ? password : "";
}

bool YRyxIO::Initialize(const char* fileName)
{
    m_fileName = fileName ? fileName : "";
    // Made now, while there is memory for it: a failure for memory may find none.
    try
    {
        const std::string name = m_fileName.ToChars();
        m_outOfMemoryText = std::make_unique<YString>(
            ((name.empty() ? std::string() : name + ": ") +
             "Not enough memory (the file asks for more memory than the process may use)")
                .c_str());
    }
    catch (const std::bad_alloc&)
    {
        // Drops the text made for an earlier file, which would put the wrong name before a later
        // failure. The new name is stored already, so the call still succeeds.
        m_outOfMemoryText.reset();
    }
    return true;
}

YString YRyxIO::GetFileName()
{
    return m_fileName;
}

void YRyxIO::ProgressUpdate(const char* title, const char* text, const char* detail, float percent)
{
    if (!m_optionsUnderWay || !m_optionsUnderWay->ProgressCallback) return;
    // A null detail passes the text on untouched, even a null one; an empty detail goes on below,
    // where a null text becomes "". Text "Reading" with detail "nodes" gives "Reading - nodes".
    if (!detail)
    {
        m_optionsUnderWay->ProgressCallback(title, text, percent);
        return;
    }
    YString full(text ? text : "");
    if (*detail)
    {
        full += " - ";
        full += detail;
    }
    m_optionsUnderWay->ProgressCallback(title, full, percent);
}

void YRyxIO::SetFileError(int id, const char* text)
{
    std::string message = text != nullptr && *text != '\0' ? text : m_error.GetErrorString(id);
    const std::string name = m_fileName.ToChars();
    const std::size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // With "/tmp/a.ryx" only "a.ryx" is looked for: "a.ryx is damaged" stays as it is, while "File
    // not opened" becomes "/tmp/a.ryx: File not opened". A name ending in a slash has an empty
    // base, which find would match in every text, so the whole name is looked for instead.
    if (!name.empty() && message.find(base.empty() ? name : base) == std::string::npos)
        message = name + ": " + message;
    m_error.SetLastError(id, message.c_str());
    // A text the error could not keep (no memory for it) leaves the one made as the file was named.
    if (*m_error.GetLastErrorString() == '\0' && !message.empty() && m_outOfMemoryText && m_outOfMemoryText->IsOK())
        m_error.SetLastError(id, std::move(m_outOfMemoryText));
}

int YRyxIO::IdOfReaderError(int readerId, int fallback)
{
    // The two enums number their errors differently, so an id cannot be passed through as it is: a
    // reader's 5, wrong password, becomes 9 here, where 5 means out of disk space.
    switch (readerId)
    {
    case YRyxReader::eFileCorrupted: return eFileCorrupted;
    case YRyxReader::eFileVersionNotSupportedYet: return eFileVersionNotSupportedYet;
    case YRyxReader::eFileVersionNotSupportedAnymore: return eFileVersionNotSupportedAnymore;
    case YRyxReader::eFileNotOpened: return eFileNotOpened;
    case YRyxReader::eFileNotCreated: return eFileNotCreated;
    case YRyxReader::eWrongPassword: return ePasswordError;
    case YRyxReader::eStreamOptionsNotSet: return eStreamOptionsNotSet;
    case YRyxReader::eUnidentifiedError: return eUnidentifiedError;
    default: return fallback;
    }
}

int YRyxIO::IdOfWriterError(int writerId, int fallback)
{
    switch (writerId)
    {
    case YRyxWriter::eFileCorrupted: return eFileCorrupted;
    case YRyxWriter::eFileNotOpened: return eFileNotOpened;
    case YRyxWriter::eFileNotCreated: return eFileNotCreated;
    case YRyxWriter::eOutOfDiskSpace: return eOutOfDiskSpace;
    case YRyxWriter::eStreamOptionsNotSet: return eStreamOptionsNotSet;
    case YRyxWriter::eUnidentifiedError: return eUnidentifiedError;
    default: return fallback;
    }
}

void YRyxIO::SetOutOfMemoryError(const char* doing)
{
    // Building the text may fail too: the table's text is kept then.
    try
    {
        // The argument continues the sentence and must not be null: "to read the scene" gives "Not
        // enough memory to read the scene (...)".
        SetFileError(eUnidentifiedError, (std::string("Not enough memory ") + doing +
                                          " (it asks for more memory than the process may use)")
                                             .c_str());
    }
    catch (const std::bad_alloc&)
    {
        // Moving the text out leaves the pointer null, so a second failure before the next
        // Initialize falls to the table's text.
        if (m_outOfMemoryText && m_outOfMemoryText->IsOK())
            m_error.SetLastError(eUnidentifiedError, std::move(m_outOfMemoryText));
        else
            m_error.SetLastErrorID(eUnidentifiedError);
    }
}

std::string YRyxIO::NoFormatText(bool importer, int index, const char* description)
{
    struct Registration
    {
        int first, last;
        const char* call;
    };
    // Which format library registers which rows of each table.
    static const Registration kReaders[] = {{0, 2, "YRyxFormat_Register"},
                                            {3, 13, "YRyxMocap_RegisterFormats"},
                                            {14, 16, "YRyxFormats3D_Register"}};
    static const Registration kWriters[] = {{0, 4, "YRyxFormat_Register"},
                                            {5, 15, "YRyxMocap_RegisterFormats"},
                                            {16, 18, "YRyxFormats3D_Register"}};
    // The last rows end at 16 and 18, so the counts must be 17 and 19; a format added to either
    // enum stops the build until the ranges above are brought up to date.
    static_assert(YRyxImporter::eFileFormatCount == 17 && YRyxExporter::eFileFormatCount == 19);
    const Registration* table = importer ? kReaders : kWriters;
    const int count = importer ? int(YRyxImporter::eFileFormatCount) : int(YRyxExporter::eFileFormatCount);
    const std::string side = importer ? "importer" : "exporter";
    const std::string kind = importer ? "reader" : "writer";
    const std::string range = std::to_string(0) + " to " + std::to_string(count - 1);
    for (int i = 0; i < 3; ++i)
    {
        const Registration& r = table[i];
        // Both ends belong to a range: importer index 5 passes over 0 to 2 and stops at 3 to 13,
        // so the text names YRyxMocap_RegisterFormats.
        if (index < r.first || index > r.last) continue;
        return "no " + kind + " is registered for format " + std::to_string(index) + ", " +
               (description ? description : "") + " (" + r.call + " registers the " + side + "'s formats " +
               std::to_string(r.first) + " to " + std::to_string(r.last) + "; its formats are " + range + ")";
    }
    // Reached only when no row holds the index, such as -1 or 17 for the importer; the text then
    // lists all three registrations.
    std::string text = std::to_string(index) + " is no format of the " + side + ": its formats are " + range +
                       ", each " + (importer ? "read" : "written") + " once registered (";
    for (int i = 0; i < 3; ++i)
        text += std::string(i ? ", " : "") + table[i].call + ": " + std::to_string(table[i].first) + " to " +
                std::to_string(table[i].last);
    return text + ")";
}

void YRyxIO::GetCurrentVersion(int& major, int& minor, int& revision)
{
    major = 6;
    minor = 0;
    revision = 0;
}

} // namespace ryxsdk_600

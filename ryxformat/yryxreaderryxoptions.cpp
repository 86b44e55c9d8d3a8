// YRyxReaderRyx: read options from a file's "Summary" or from its main section, the Summary
// written back, and the scene-info and thumbnail blocks.
#include "ryxformat/yryxreaderryx.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "foundation/yhelpers.h"
#include "io/ystreamoptionsryx.h"
#include "ryxformat/yryxformaterrors.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxsummary.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxthumbnail.h"

namespace ryxsdk_600
{

namespace
{
// Takes live in take files, which carry their own spans and comments, from this version on.
constexpr int kTakeFileVersion = 2000;

// "Comments", "LocalTime" and "ReferenceTime" of the current list.
void ReadTakeTexts(IRyxObject& file, YRyxTakeInfo& take)
{
    // Both callers leave the right list current first: the "Take" block itself, or the opened take
    // file. A missing "Comments" gives an empty description.
    take.mDescription = file.FieldReadC("Comments", "");
    take.mLocalTimeSpan = file.FieldReadTS("LocalTime");
    take.mReferenceTimeSpan = file.FieldReadTS("ReferenceTime");
}
} // namespace

// Scene information goes back through the manager, so it is detached before the options destroy
// themselves and they no longer hold a pointer to it. Null is accepted, which lets callers pass
// the result of a failed creation.
void YRyxReaderRyx::DestroyOptions(YStreamOptionsRyx* options)
{
    if (options == nullptr) return;
    ReplaceSceneInfo(*options, nullptr);
    options->Destroy(0);
}

// The options own one scene information object at a time. The old one is destroyed before the new
// one takes its place; passing the object already held changes nothing, and passing null just
// drops the old one.
void YRyxReaderRyx::ReplaceSceneInfo(YStreamOptionsRyx& options, YRyxSceneInfo* sceneInfo)
{
    if (options.mSceneInfo != nullptr && options.mSceneInfo != sceneInfo)
        m_manager.DestroyYRyxSceneInfo(options.mSceneInfo);
    options.mSceneInfo = sceneInfo;
}

// Returns a new set of options that passes to the caller, or null when nothing was read. With no
// section open, a Summary is tried first because it spares reading the main section; the main
// section is read only when parseFile is set. With a section already open, the options come from
// the current block, again only with parseFile.
YStreamOptions* YRyxReaderRyx::GetReadOptions(IRyxObject* given, bool parseFile)
{
    YStreamOptionsRyx* options = YStreamOptionsRyxCreate();
    if (options == nullptr) return nullptr;
    // The reading methods below take no options argument: they fill whatever m_options points to,
    // so it must be set before any of them is called.
    m_options = options;
    bool found = false;
    if (ChooseFile(given))
    {
        if (m_file->ProjectGetCurrentSection() == -1)
        {
            int index = -1;
            if (ReadOptionsInExtensionSection(index))
            {
                SetIsBeforeVersion6WithMainSection(true);
                found = true;
            }
            else if (parseFile && m_file->ProjectOpenMainSection())
            {
                // Not written back here: a Summary goes into a file only once it has read whole
                // with its password (AddMissingSummary).
                SetIsBeforeVersion6WithMainSection(false);
                ReadOptionsInMainSection();
                m_file->ProjectCloseSection();
                found = true;
            }
            else if (parseFile)
            {
                // The file's error is passed on to the reader's own error before ReleaseFile gives
                // the file up.
                m_error.SetLastError(YRyxReaderErrorOfOpen(m_file->GetLastErrorID()), m_file->GetLastErrorString());
            }
        }
        else if (parseFile)
        {
            // A nested document: its options come from the block being read.
            ReadOptionsInMainSection();
            found = true;
        }
        ReleaseFile(given);
    }
    // Cleared on success and failure alike, since the set is about to be handed out or destroyed
    // and must not stay reachable from the reader.
    m_options = nullptr;
    if (found) return options;
    DestroyOptions(options);
    return nullptr;
}

// Searches from the last section to the first, so the latest Summary wins. With sections 0, 1 and
// 2 and a Summary in 0 and 1, section 2 is opened and closed, index becomes 1 and section 0 is not
// looked at. On false, index keeps the caller's value. The damaged flag covers only the sections
// tried before the search ended. Needs m_file and m_options set and no section open; a section
// opened here is closed again on each return.
bool YRyxReaderRyx::ReadOptionsInExtensionSection(int& index, bool* damaged)
{
    if (damaged != nullptr) *damaged = false;
    for (int section = m_file->ProjectGetExtensionSectionCount() - 1; section >= 0; --section)
    {
        if (!m_file->ProjectOpenExtensionSection(section))
        {
            // A damaged section is passed over; an earlier one may still hold a Summary.
            m_file->GetError().ClearLastError();
            if (damaged != nullptr) *damaged = true;
            continue;
        }
        if (m_file->FieldGetInstanceCount("Summary") == 0)
        {
            m_file->ProjectCloseSection();
            continue;
        }
        index = section;
        YStreamOptionsRyx& options = *m_options;
        YRyxReadFieldBlock(*m_file, "Summary",
                           [&]
                           {
                               // A Summary without "Version" counts as 100, so its scene
                               // information is not read. From 101 on, the options take whatever
                               // ReadSceneInfo returns, and a null result removes what they held.
                               const int version = m_file->FieldReadI("Version", 100);
                               options.mIsTemplate = m_file->FieldReadI("Template", 0);
                               options.mPasswordProtected = m_file->FieldReadI("PasswordProtection", 0);
                               YRyxReadFieldBlock(*m_file, "ContentCount",
                                                  [&]
                                                  {
                                                      for (int i = 0; i < YStreamOptionsRyx::eContentCountCount; ++i)
                                                          options.SetContentCount(
                                                              uint32_t(i), m_file->FieldReadI(kRyxContentCountNames[i], 0));
                                                  });
                               // Version 100 carried no scene information: the options keep theirs.
                               if (version > 100) ReplaceSceneInfo(options, ReadSceneInfo());
                               // Called inside the "Summary" block because it looks for "Takes" in
                               // the current list; ReadOptionsInMainSection calls the same method
                               // with the main list current.
                               ReadTakeOptions();
                           });
        m_file->ProjectCloseSection();
        return true;
    }
    return false;
}

// Rebuilds the take list and the current take name from the "Takes" block of the current list.
// Without such a block, both end up empty.
void YRyxReaderRyx::ReadTakeOptions()
{
    YStreamOptionsRyx& options = *m_options;
    // The options own their takes, so the old ones are deleted here; a second read would otherwise
    // add to them.
    while (options.mTakeInfo.GetCount() > 0)
        delete options.mTakeInfo.RemoveLast();
    options.mCurrentTakeName.Empty();
    if (!YRyxReadFieldBlock(*m_file, "Takes",
                            [&]
                            {
                                options.mCurrentTakeName = m_file->FieldReadC("Current", "");
                                const int count = m_file->FieldGetInstanceCount("Take");
                                options.mTakeInfo.Reserve(count);
                                for (int i = 0; i < count; ++i)
                                {
                                    // The first "Take" that does not open ends the loop, and the
                                    // takes read before it are kept.
                                    if (!m_file->FieldReadBegin("Take")) break;
                                    auto* take = new YRyxTakeInfo;
                                    // The name is the value on the "Take" field itself, so it is
                                    // read before its block is entered. The import name starts out
                                    // equal to it.
                                    take->mName = m_file->FieldReadC();
                                    take->mImportName = take->mName;
                                    {
                                        // The inner braces end this object's life before
                                        // FieldReadEnd below, so the block is left before the
                                        // field that contains it.
                                        YRyxReadBlock block(*m_file);
                                        if (block.Entered())
                                        {
                                            // Without "FileName" the texts and thumbnail lie in
                                            // this block. With it, the texts come from the take
                                            // file and no thumbnail is read. If the take file does
                                            // not open, a file of version 2000 or later still
                                            // supplies both from this block, while one of version
                                            // 1999 leaves the take with its names only.
                                            if (m_file->FieldGetInstanceCount("FileName") == 0)
                                            {
                                                ReadTakeTexts(*m_file, *take);
                                                take->SetTakeThumbnail(ReadThumbnail());
                                            }
                                            else
                                            {
                                                const YString value = m_file->FieldReadC("FileName", "");
                                                int errorId = 0;
                                                YString message;
                                                if (YRyxFilePtr takeFile = OpenTakeFile(value, errorId, message))
                                                {
                                                    ReadTakeTexts(*takeFile, *take);
                                                }
                                                else if (m_file->GetVersion() >= kTakeFileVersion)
                                                {
                                                    ReadTakeTexts(*m_file, *take);
                                                    take->SetTakeThumbnail(ReadThumbnail());
                                                }
                                            }
                                        }
                                    }
                                    // A negative result means the list did not take the pointer,
                                    // so the take is still owned here and must be deleted before
                                    // the exception leaves.
                                    if (options.mTakeInfo.Add(take) < 0)
                                    {
                                        delete take;
                                        throw std::bad_alloc();
                                    }
                                    m_file->FieldReadEnd();
                                }
                            }))
        return;
    // An empty "Current" says that no take is current, and "Default" names the take every object
    // has, which no "Take" lists; only another name of no take gives way to the first.
    if (options.mCurrentTakeName.IsEmpty() || options.mCurrentTakeName == "Default") return;
    // For example, with takes "Run" and "Jump", a current name of "Walk" becomes "Run", while
    // "Jump" stays. With no takes listed, "Walk" becomes empty.
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i)
        if (options.mTakeInfo.GetAt(i)->mName == options.mCurrentTakeName) return;
    options.mCurrentTakeName = options.mTakeInfo.GetCount() > 0 ? options.mTakeInfo.GetAt(0)->mName : YString();
}

// Works out from the document itself what a Summary would have stored. The main section, or the
// block of a nested document, must be current. The read position is reset at the start so that
// earlier reads do not matter, and at the end so that the next reader starts from the top.
void YRyxReaderRyx::ReadOptionsInMainSection()
{
    YStreamOptionsRyx& options = *m_options;
    IRyxObject& file = *m_file;
    file.FieldReadResetPosition();
    // Asked of the file here, whereas the Summary route reads a stored "PasswordProtection" field.
    options.mPasswordProtected = file.IsPasswordProtected() ? 1 : 0;
    ReportProgress("Retrieving content information", nullptr, 0.f);
    const int models = file.FieldGetInstanceCount("Model");
    options.SetContentCount(YStreamOptionsRyx::eModelCount, models);
    for (int i = 0; i < models; ++i)
    {
        // Models are opened by index until one has a template name; one is enough, so the rest are
        // not opened. The model count was stored before the loop and is not affected by the early
        // stop.
        if (!file.FieldReadBegin("Model", i)) break;
        const bool mark = YRyxIsTemplateName(file.FieldReadC());
        // Closed before the name's result is acted on, so the break below does not leave the field
        // open.
        file.FieldReadEnd();
        if (mark)
        {
            options.mIsTemplate = 1;
            break;
        }
    }
    options.SetContentCount(YStreamOptionsRyx::eDeviceCount, file.FieldGetInstanceCount("Device"));
    options.SetContentCount(YStreamOptionsRyx::eCharacterCount, file.FieldGetInstanceCount("CHARACTER"));
    options.SetContentCount(YStreamOptionsRyx::eActorCount, file.FieldGetInstanceCount("ACTOR"));
    // Constraints sit one level down, inside groups, so the groups are summed: two groups with 3
    // and 4 constraints give 7. Without a "Constraints" block the count is 0.
    int constraints = 0;
    YRyxReadFieldBlock(file, "Constraints",
                       [&]
                       {
                           const int groups = file.FieldGetInstanceCount("Group");
                           for (int g = 0; g < groups; ++g)
                               YRyxReadFieldBlock(file, "Group",
                                                  [&] { constraints += file.FieldGetInstanceCount("Constraint"); });
                       });
    options.SetContentCount(YStreamOptionsRyx::eConstraintCount, constraints);
    // The "Video" block in "Media" holds further "Video" entries, and only those of type "Clip"
    // count. Three entries typed "Clip", "Still" and "Clip" give 2; an entry without "Type" reads
    // as empty and is not counted.
    int clips = 0;
    YRyxReadFieldBlock(file, "Media",
                       [&]
                       {
                           YRyxReadFieldBlock(file, "Video",
                                              [&]
                                              {
                                                  const int videos = file.FieldGetInstanceCount("Video");
                                                  for (int v = 0; v < videos; ++v)
                                                      YRyxReadFieldBlock(file, "Video",
                                                                         [&]
                                                                         {
                                                                             if (YString(file.FieldReadC("Type", "")) == "Clip")
                                                                                 ++clips;
                                                                         });
                                              });
                       });
    options.SetContentCount(YStreamOptionsRyx::eMediaCount, clips);
    ReadTakeOptions();
    ReadOptionsInGenericSection();
    file.FieldReadResetPosition();
}

// Looks for scene information in "SceneGenericPersistence" first. "Objects" is tried only when
// that gave nothing, so it cannot replace scene information already found.
void YRyxReaderRyx::ReadOptionsInGenericSection()
{
    YRyxReadFieldBlock(*m_file, "SceneGenericPersistence", [&] { ReplaceSceneInfo(*m_options, ReadSceneInfo()); });
    // A version 6 document keeps its scene information among its objects.
    if (m_options->mSceneInfo == nullptr && !m_file->IsBeforeVersion6())
        YRyxReadFieldBlock(*m_file, "Objects", [&] { ReplaceSceneInfo(*m_options, ReadSceneInfo()); });
}

// Returns the reason as text, or an empty string when the file can take a summary. It examines
// m_ownFile, not m_file, so it may be called before m_file is set. AddMissingSummary only tests
// for emptiness, while UpdateImportOptions puts the text into its error.
std::string YRyxReaderRyx::SummaryCannotBeWritten()
{
    IRyxObject& file = *m_ownFile;
    if (!file.IsBinary()) return "an ASCII file holds no summary";
    if (file.IsEnciphered()) return "an enciphered file is never written in place";
    if (*file.GetFilename() == '\0') return "a file read from memory cannot grow";
    if (file.GetOpenMode() != YRyx::eOpenReadWrite)
    {
        const std::string path = file.GetFullFilePath(file.GetFilename());
        // The call to access is made for its error code: errno means something only after a
        // failure, so it is read only then. If access succeeds, reason is 0 and the general
        // wording is used.
        const int reason = access(path.c_str(), W_OK) != 0 ? errno : 0;
        return std::string("the file could only be opened for reading (") +
               (reason != 0 ? YSystemErrorText(reason) : "it cannot be written") + ")";
    }
    return "";
}

// Adds a Summary to the reader's own file when it has none and can take one. An obstacle found at
// the start ends the method without an error, since nobody asked for the summary explicitly.
void YRyxReaderRyx::AddMissingSummary()
{
    if (m_ownFile == nullptr || !SummaryCannotBeWritten().empty()) return;
    // Destroyed on every way out, a failed allocation included.
    const auto destroy = [this](YStreamOptionsRyx* set) { DestroyOptions(set); };
    const std::unique_ptr<YStreamOptionsRyx, decltype(destroy)> options(YStreamOptionsRyxCreate(), destroy);
    if (!options) return;
    m_file = m_ownFile;
    m_options = options.get();
    int index = -1;
    bool damaged = false;
    // A file with a section that does not open is damaged: it is left as it is.
    if (!ReadOptionsInExtensionSection(index, &damaged) && !damaged && m_file->ProjectOpenMainSection())
    {
        // The options are collected in full and the main section is closed before the new section
        // is created, so the two are not open together.
        ReadOptionsInMainSection();
        m_file->ProjectCloseSection();
        WriteOptionsInExtensionSection(false);
    }
    // Whatever the attempts above left on the file object is cleared, so it is not taken later for
    // an error of the read itself.
    m_file->GetError().ClearLastError();
    m_options = nullptr;
}

// Writes the set in m_options to an extension section of m_file, either replacing the last one or
// adding another. Callers close any section they opened before calling this.
bool YRyxReaderRyx::WriteOptionsInExtensionSection(bool replaceLast)
{
    // Only a file the reader may write keeps what it adds; the file object refuses the others.
    if (m_file->GetOpenMode() != YRyx::eOpenReadWrite || !m_file->ProjectCreateExtensionSection(replaceLast))
    {
        // An error ID of -1 means the file reported nothing, as when the open mode alone stopped
        // the write; the message then names the mode. The text is built before the file's error is
        // cleared below.
        m_error.SetLastError(eUnidentifiedError,
                             (std::string("The summary cannot be written: ") +
                              (m_file->GetLastErrorID() != -1 ? m_file->GetLastErrorString()
                                                              : "the file is not open for writing"))
                                 .c_str());
        m_file->GetError().ClearLastError();
        return false;
    }
    const YStreamOptionsRyx& options = *m_options;
    YRyxSummary summary;
    summary.isTemplate = options.mIsTemplate;
    summary.passwordProtection = options.mPasswordProtected;
    for (int i = 0; i < YStreamOptionsRyx::eContentCountCount; ++i)
        summary.contentCounts[i] = options.GetContentCount(uint32_t(i));
    // The summary receives the options' own pointers to scene information and takes, without
    // copies made here. Both callers therefore destroy their options only after this method has
    // returned.
    summary.sceneInfo = options.mSceneInfo;
    summary.currentTake = options.mCurrentTakeName;
    for (int i = 0; i < options.mTakeInfo.GetCount(); ++i)
        summary.takes.push_back(options.mTakeInfo.GetAt(i));
    YRyxWriteSummary(*m_file, summary, false);
    m_file->ProjectCloseSection();
    return true;
}

// Reads the file's Summary into a fresh set, puts the caller's scene information and takes over it
// and writes the result. Content counts, the template and password flags and the current take name
// stay as the file had them. The caller's options are only read. Options of another type, a
// missing own file or an open section give false without a message.
bool YRyxReaderRyx::UpdateImportOptions(YStreamOptions* callerOptions)
{
    auto* caller = dynamic_cast<YStreamOptionsRyx*>(callerOptions);
    if (caller == nullptr || m_ownFile == nullptr || m_ownFile->ProjectGetCurrentSection() != -1) return false;
    m_file = m_ownFile;
    if (const std::string why = SummaryCannotBeWritten(); !why.empty())
    {
        m_error.SetLastError(eUnidentifiedError, ("The summary cannot be rewritten: " + why).c_str());
        return false;
    }
    YStreamOptionsRyx* fresh = YStreamOptionsRyxCreate();
    if (fresh == nullptr) return false;
    m_options = fresh;
    int index = -1;
    bool written = false;
    if (!ReadOptionsInExtensionSection(index))
        m_error.SetLastError(eUnidentifiedError, "The summary cannot be rewritten: the file has none");
    else
    {
        // If the file had scene information, its object is reused: overwritten with the caller's,
        // or cleared when the caller has none.
        if (fresh->mSceneInfo != nullptr)
        {
            if (caller->mSceneInfo != nullptr)
                *fresh->mSceneInfo = *caller->mSceneInfo;
            else
                fresh->mSceneInfo->Clear();
        }
        else if (caller->mSceneInfo != nullptr)
        {
            // The fresh set gets an object of its own instead of the caller's pointer, because
            // DestroyOptions below destroys what the fresh set holds.
            ReplaceSceneInfo(*fresh, m_manager.CreateYRyxSceneInfo());
            if (fresh->mSceneInfo != nullptr) *fresh->mSceneInfo = *caller->mSceneInfo;
        }
        // Takes are matched by position, not by name, up to the shorter list. With three takes in
        // the file and two from the caller, the third is written back as it was read.
        for (int i = 0; i < fresh->mTakeInfo.GetCount() && i < caller->mTakeInfo.GetCount(); ++i)
            if (caller->mTakeInfo.GetAt(i) != nullptr) *fresh->mTakeInfo.GetAt(i) = *caller->mTakeInfo.GetAt(i);
        // Only a Summary in the last section can be replaced. Of three sections, index 2 is
        // replaced; for index 1 a new section is added, leaving section 2 intact, and the backward
        // search finds the new Summary first.
        written = WriteOptionsInExtensionSection(index == m_file->ProjectGetExtensionSectionCount() - 1);
    }
    m_options = nullptr;
    DestroyOptions(fresh);
    return written;
}

// Null means that the current list has no "SceneInfo" block, or one of a type the overload below
// does not read. The caller owns the result; the callers here pass it to ReplaceSceneInfo.
YRyxSceneInfo* YRyxReaderRyx::ReadSceneInfo()
{
    YRyxSceneInfo* sceneInfo = nullptr;
    YRyxReadFieldBlock(*m_file, "SceneInfo", [&] { sceneInfo = ReadSceneInfo(YString(m_file->FieldReadC("Type", ""))); });
    return sceneInfo;
}

// Expects the "SceneInfo" block to be current. The type is compared without regard to case, and
// other types give null before anything is created. A missing "MetaData" block still gives an
// object, with its texts as the manager created them.
YRyxSceneInfo* YRyxReaderRyx::ReadSceneInfo(const YString& type)
{
    if (type.CompareNoCase("UserData") != 0) return nullptr;
    YRyxSceneInfo* sceneInfo = m_manager.CreateYRyxSceneInfo();
    if (sceneInfo == nullptr) return nullptr;
    m_file->FieldReadI("Version", 100);
    // ReadThumbnail may return null, so scene information without a usable thumbnail is still
    // kept.
    sceneInfo->SetSceneThumbnail(ReadThumbnail());
    YRyxReadFieldBlock(*m_file, "MetaData",
                       [&]
                       {
                           m_file->FieldReadI("Version", 100);
                           sceneInfo->mTitle = m_file->FieldReadC("Title", "");
                           sceneInfo->mSubject = m_file->FieldReadC("Subject", "");
                           sceneInfo->mAuthor = m_file->FieldReadC("Author", "");
                           sceneInfo->mKeywords = m_file->FieldReadC("Keywords", "");
                           sceneInfo->mRevision = m_file->FieldReadC("Revision", "");
                           sceneInfo->mComment = m_file->FieldReadC("Comment", "");
                       });
    return sceneInfo;
}

// The returns inside the lambda leave only the block, and kept is set on its last line, so each
// early exit makes the method return null. The caller owns the result.
YRyxThumbnail* YRyxReaderRyx::ReadThumbnail()
{
    YRyxThumbnail* kept = nullptr;
    YRyxReadFieldBlock(*m_file, "Thumbnail",
                       [&]
                       {
                           m_file->FieldReadI("Version", 100);
                           const int format = m_file->FieldReadI("Format", 0);
                           const int size = m_file->FieldReadI("Size", 0);
                           const int encoding = m_file->FieldReadI("ImageEncoding", 0);
                           // Only the sizes and formats a thumbnail can have: a forged one makes no
                           // thumbnail, so nothing is allocated from a count the file gives.
                           const bool known = (format == YRyxThumbnail::eRGB_24 || format == YRyxThumbnail::eRGBA_32) &&
                                              (size == YRyxThumbnail::e64x64 || size == YRyxThumbnail::e128x128);
                           // Refused before the thumbnail is created, so there is nothing to
                           // destroy on this path.
                           if (!known || encoding != 0) return;
                           YRyxThumbnail* thumbnail = m_manager.CreateYRyxThumbnail();
                           if (thumbnail == nullptr) return;
                           // Format and size are set before the image and its byte count are
                           // requested, since both depend on them: 64 by 64 pixels at 24 bits take
                           // 64 * 64 * 3 = 12288 bytes.
                           thumbnail->SetDataFormat(YRyxThumbnail::EDataFormat(format));
                           thumbnail->SetSize(YRyxThumbnail::EImageSize(size));
                           unsigned char* pixels = thumbnail->GetThumbnailImage();
                           if (pixels == nullptr)
                           {
                               // The thumbnail has not been handed to anyone yet, so it must be
                               // destroyed here.
                               m_manager.DestroyYRyxThumbnail(thumbnail);
                               return;
                           }
                           const unsigned bytes = thumbnail->GetSizeInBytes();
                           // Kept also without "ImageData": black rather than whatever memory held.
                           std::memset(pixels, 0, bytes);
                           if (m_file->FieldReadBegin("ImageData"))
                           {
                               // The limit is the thumbnail's own byte count, so surplus values in
                               // the file cannot run past the buffer. Each value is cut to its low
                               // eight bits: 255 stays 255, 256 becomes 0 and -1 becomes 255.
                               for (unsigned i = 0; i < bytes; ++i)
                                   pixels[i] = static_cast<unsigned char>(m_file->FieldReadI());
                               m_file->FieldReadEnd();
                           }
                           kept = thumbnail;
                       });
    return kept;
}

// The null check is needed because the writing function takes a reference; with null, nothing is
// written.
void YRyxReaderRyx::WriteSceneInfo(YRyxSceneInfo* sceneInfo)
{
    if (sceneInfo != nullptr) YRyxWriteSceneInfo(*m_file, *sceneInfo, false);
}

// Unlike scene information, the thumbnail is passed on as a pointer, null included.
void YRyxReaderRyx::WriteThumbnail(YRyxThumbnail* thumbnail)
{
    YRyxWriteThumbnail(*m_file, thumbnail);
}

} // namespace ryxsdk_600

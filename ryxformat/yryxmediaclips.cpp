// Video clips and media: the version 5 "Media" section and the version 6 "Video" objects, with the
// embedding of clip files in binary files, the image converters in both directions and the
// temporary TIFF copies of converted clips.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "foundation/ymediafile.h"
#include "geometry/yryximageconverter.h"
#include "geometry/yryxtexture.h"
#include "geometry/yryxvideo.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxtexturematerial.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxcamera.h"
#include "scene/yryxentity.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{

// True when anything (a link too, dangling or not) stands at the path.
bool PathTaken(const char* path)
{
    // The call is lstat and not stat, because stat follows a link and would report nothing for one
    // whose target is gone. A null or empty path counts as not taken.
    struct stat info;
    return path != nullptr && *path != '\0' && lstat(path, &info) == 0;
}

// True when both names reach one file (or both name nothing).
bool SameFile(const char* a, const char* b)
{
    struct stat first{}, second{};
    // Here stat is right, as links are to be followed: two different names may lead to one file.
    const bool hasFirst = stat(a, &first) == 0, hasSecond = stat(b, &second) == 0;
    // When just one of the names exists they cannot be the same file. When neither does, there is
    // nothing to compare but the texts.
    if (!hasFirst || !hasSecond) return !hasFirst && !hasSecond && std::string(a) == b;
    // Both numbers are needed, since an inode number is unique only within its own device.
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Changes the letters a to z only and leaves other bytes alone, so the result does not depend on
// the locale. Null gives an empty string.
std::string Upper(const char* text)
{
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

} // namespace

// ---- embedding a clip (both writers) ----

YRyxClipPreparation::~YRyxClipPreparation()
{
    // The preparation owns the descriptor opened in YRyxPrepareClip, and a negative value means
    // there is none. YRyxEmbedClip reads from it, so the object has to live until the content is
    // written.
    if (source.fd >= 0) close(source.fd);
}

// Opens the clip, lets the image converters try it and, when one delivers pixels, writes them as a
// TIFF copy. fileName changes only when that copy was written; every other way out leaves the
// clip's own name, and YRyxEmbedClip then embeds the opened file itself. A caller must therefore
// take the name for its fields after this call.
void YRyxPrepareClip(YRyxSdkManager& manager, YString& fileName, YRyxClipPreparation& prepared)
{
    prepared.buffer.SetOriginalFormat(true);
    prepared.buffer.SetOriginalFileName(fileName);
    // What the rule leaves out is neither converted nor embedded: a converter would carry its
    // pixels into the file as surely as the bytes.
    prepared.source = YOpenMediaFile(fileName.ToChars());
    if (prepared.source.verdict != YMediaVerdict::eTaken) return;
    // The converters work on a copy of the name, because a converter may replace it with the name
    // of its own output. The clip's real name must stay known for the comparison below.
    YString name = fileName;
    bool accepted = false;
    // The converters are asked in the order of the manager, and the first that accepts ends the
    // search. A buffer marked valid ends it too.
    for (int i = 0; i < manager.GetYRyxImageConverterCount() && !prepared.buffer.mValid; ++i)
        if (YRyxImageConverter* converter = manager.GetYRyxImageConverter(i))
            if (converter->Convert(0, name, prepared.buffer))
            {
                accepted = true;
                break;
            }
    // This is the ordinary case of a clip no converter handles: it is embedded as it is, and no
    // remark is made.
    if (!accepted || prepared.buffer.mPixels == nullptr) return;
    // The TIFF never goes over the clip's own file: a converter that kept the name gets a
    // temporary file of the writer's own. Pixels that end in no TIFF copy leave the clip's own file
    // to be embedded: the write says so, as its user asked for the copy.
    const std::string original = fileName.ToChars();
    bool own = false;
    // An unchanged name would make the TIFF overwrite the user's file, and an empty one names
    // nothing to write to.
    if (name == fileName || name.IsEmpty())
    {
        // In the temporary folder, else in "/tmp/" (GetTempName).
        const YString path = GetTempName(nullptr, "texfile");
        // Without a temporary name the clip is still embedded, only unconverted, and the text left
        // in notConverted is what the writer reports as a remark.
        if (path.IsEmpty())
        {
            prepared.notConverted = "Media file \"" + original +
                                    "\" embedded as it is, not as a TIFF copy: no temporary file could be made for "
                                    "the copy (" + YSystemErrorText(errno) + ").";
            return;
        }
        name = path;
        own = true;
    }
    if (WriteToTif(name, true, prepared.buffer))
    {
        // The flag and the temporary name are set together: the writers put the name on their list
        // of files to remove exactly when the flag is set.
        prepared.converted = true;
        prepared.temporary = name;
        // What is embedded is a TIFF copy, whatever the converter said.
        prepared.buffer.SetOriginalFormat(false);
        fileName = name;
    }
    else
    {
        prepared.notConverted = "Media file \"" + original + "\" embedded as it is, not as a TIFF copy: the copy \"" +
                                name.ToChars() + "\" could not be written.";
        // the writer's own copy, or the converter's temporary file: never the clip's own
        if (own || !SameFile(name.ToChars(), fileName.ToChars())) std::remove(name.ToChars());
    }
}

// Puts the clip into the open "Content" field, from the TIFF copy or from the opened source. When
// the source cannot be taken, it returns false and leaves the reason in leftOut, which is empty in
// the other cases.
bool YRyxEmbedClip(IRyxObject& file, YRyxClipPreparation& prepared, const YString& fileName,
                   const YString& relativeFileName, std::string& leftOut)
{
    leftOut.clear();
    // The writer's own TIFF copy of a file the rule took.
    if (prepared.converted) return file.FieldWriteEmbeddedFile(fileName, relativeFileName);
    YMediaFile& source = prepared.source;
    // The relative name is a second chance for a file that could not be read, and only for that: a
    // file refused for another reason is not looked for elsewhere.
    if (source.verdict == YMediaVerdict::eUnreadable && !relativeFileName.IsEmpty())
    {
        YMediaFile relative = YOpenMediaFile(relativeFileName.ToChars());
        // The second file takes over as soon as it could be read, even if it is then refused, so
        // the reason given below is about that file.
        if (relative.verdict != YMediaVerdict::eUnreadable) std::swap(source, relative);
        // After a swap this variable holds the earlier source, without one the failed second try.
        // Either way the descriptor that is not kept is closed here, and the kept one by the
        // destructor of the preparation.
        if (relative.fd >= 0) close(relative.fd);
    }
    if (source.verdict != YMediaVerdict::eTaken)
    {
        leftOut = "Media file \"" + std::string(prepared.buffer.mOriginalFileName.ToChars()) +
                  "\" not embedded: " + YMediaRefusalReason(source) + ".";
        return false;
    }
    // The bytes come from the descriptor that received the verdict, not from opening the name
    // again. What is embedded is thus the very file that was judged, even if the name has come to
    // mean another one since.
    return file.FieldWriteEmbeddedDescriptor(source.fd, fileName);
}

// Removes the TIFF copies and empties the list, so a second call does nothing. It may run only
// after the contents were embedded, because the copies are read at that point.
void YRyxDeleteTemporaryClips(std::vector<YString>& temporaries)
{
    for (const YString& name : temporaries)
        if (!name.IsEmpty()) std::remove(name.ToChars());
    temporaries.clear();
}

// ---- version 5 writer ----

bool YRyxWriterRyx::WriteMediaClip(YString& fileName, bool embed, bool& converted)
{
    IRyxObject& file = *m_file;
    converted = false;
    YRyxClipPreparation prepared;
    if (embed)
    {
        // The preparation comes before any field is written because it may replace fileName. With
        // a TIFF copy, "Filename" and "RelativeFilename" below name that copy, while
        // "OriginalFilename" keeps the clip's own name.
        YRyxPrepareClip(m_manager, fileName, prepared);
        converted = prepared.converted;
        // The copy is still needed for "Content" below, so it is only noted here; WriteMedia
        // removes it after the last clip.
        if (converted) m_temporaryClips.push_back(prepared.temporary);
        if (!prepared.notConverted.empty()) AddRemarkOnce(prepared.notConverted.c_str());
    }
    const YString relative = fileName.IsEmpty() ? YString("") : YString(file.GetRelativeFilePath(fileName.ToChars()));
    if (embed)
    {
        // These three fields go with embedded clips only. ReadMediaClip takes a missing "Version"
        // as 100 and then does not ask for the two original ones.
        YRyxWriteField(file, "Version", 101);
        YRyxWriteField(file, "OriginalFormat", prepared.buffer.mOriginalFormat ? 1 : 0);
        YRyxWriteField(file, "OriginalFilename", prepared.buffer.mOriginalFileName.ToChars());
    }
    YRyxWriteField(file, "Filename", fileName.ToChars());
    YRyxWriteField(file, "RelativeFilename", relative.ToChars());
    if (!embed) return true;
    // The field is opened and closed whether or not the clip can be embedded, so the structure of
    // the file stays whole when one is left out.
    file.FieldWriteBegin("Content");
    std::string leftOut;
    const bool result = YRyxEmbedClip(file, prepared, fileName, relative, leftOut);
    file.FieldWriteEnd();
    if (!leftOut.empty()) AddRemarkOnce(leftOut.c_str());
    return result;
}

bool YRyxWriterRyx::WriteMedia(YRyxScene& scene)
{
    IRyxObject& file = *m_file;
    // Embedding needs both the option and a binary file; in a text file the clips are written by
    // name alone.
    const bool embed = m_options->GetOption(YStreamOptionsRyx::eEmbedMedia) && file.IsBinary();
    YRyxMediaNames names;
    std::vector<std::pair<std::string, std::string>> clips; // name, cleaned path
    // A backslash is a character of a file's name on this platform: "/" alone separates folders.
    auto nameFor = [&](const char* path, bool keepExtension) -> std::string
    {
        // Textures pass keepExtension as false, background images as true: "/maps/wood.png"
        // proposes "wood" for a texture and "wood.png" for a camera.
        const YString cleaned = YPosixFullPath("", path);
        std::string candidate = YPosixNameOf(cleaned.ToChars()).ToChars();
        // without its extension, unless that leaves nothing (a name such as ".png")
        if (const size_t dot = candidate.rfind('.'); !keepExtension && dot != std::string::npos && dot > 0)
            candidate.resize(dot);
        // An empty path returns before the registry of names is asked, so a texture without a file
        // gets an empty media name and adds no clip.
        if (cleaned.IsEmpty() || candidate.empty()) return "";
        const auto [name, added] = names.Name(cleaned.ToChars(), candidate);
        // Only a path the registry reports as new joins the list. Textures that share a file then
        // share one clip, which is written and embedded once.
        if (added) clips.emplace_back(name, cleaned.ToChars());
        return name;
    };
    if (YRyxEntity* entity = scene.GetEntity())
    {
        // The names hold for this write only: AfterWrite puts back those the scene had.
        KeepMediaNames(scene);
        // A write without textures still names the cameras' background images, which are no textures.
        const bool textures = m_options->GetOption(YStreamOptionsRyx::eTextures);
        for (int i = 0; textures && i < entity->GetTextureCount(); ++i)
            if (YRyxTexture* texture = entity->GetTexture(i))
                texture->SetMediaName(nameFor(texture->GetFileName(), false).c_str());
        YArrayTemplate<YRyxNode*> cameras;
        entity->FillNodeArray(cameras, YRyxNodeAttribute::eCamera, false);
        for (int i = 0; i < cameras.GetCount(); ++i)
            if (YRyxCamera* camera = cameras[i] != nullptr ? cameras[i]->GetCamera() : nullptr)
                camera->SetBackgroundMediaName(nameFor(camera->GetBackgroundFileName(), true).c_str());
    }
    // The names have to be given before this point, as they fill the list of clips. The clips lie
    // two levels down: a "Video" block inside "Media" holds one "Video" record for each.
    YRyxWriteBlockField(file, "Media",
                        [&]
                        {
                            YRyxWriteBlockField(file, "Video",
                                                [&]
                                                {
                                                    // no structured binding: a lambda below uses the path
                                                    for (const auto& clip : clips)
                                                    {
                                                        const std::string& path = clip.second;
                                                        file.FieldWriteBegin("Video");
                                                        file.FieldWriteC(clip.first.c_str());
                                                        YRyxWriteBlockAndEnd(file,
                                                                             [&]
                                                                             {
                                                                                 YRyxWriteField(file, "Type", "Clip");
                                                                                 // WriteMediaClip may change the name it is given, so
                                                                                 // it gets a copy and the list keeps the path of the
                                                                                 // clip itself.
                                                                                 YString fileName(path.c_str());
                                                                                 bool converted = false;
                                                                                 WriteMediaClip(fileName, embed, converted);
                                                                             });
                                                    }
                                                });
                        });
    m_mediaCount = int(clips.size());
    // All contents are in the file by now, so the TIFF copies can go.
    YRyxDeleteTemporaryClips(m_temporaryClips);
    return true;
}

// ---- version 6 writer ----

bool YRyxWriterRyx6::WriteYRyxVideo(YRyxVideo& video, YString& fileName, bool& converted, bool embed)
{
    IRyxObject& file = *m_file;
    converted = false;
    YRyxClipPreparation prepared;
    if (embed)
    {
        // As in version 5, this runs before the names are used, since fileName may come back as
        // that of the TIFF copy.
        YRyxPrepareClip(m_manager, fileName, prepared);
        converted = prepared.converted;
        if (converted) m_temporaryClips.push_back(prepared.temporary);
        if (!prepared.notConverted.empty()) AddRemarkOnce(prepared.notConverted.c_str());
    }
    const YString relative = fileName.IsEmpty() ? YString("") : YString(file.GetRelativeFilePath(fileName.ToChars()));
    // The video takes the new names before its properties are written, because the file name is
    // among them: the reader takes it from the "Path" property. In the other order the properties
    // would name one file and "Filename" another.
    video.SetFileName(fileName.ToChars());
    video.SetRelativeFileName(relative.ToChars());
    YRyxWriteField(file, "Type", "Clip");
    YArrayTemplate<YProperty*> properties;
    video.FillPropertyList(&properties);
    file.FieldWritePropertiesList(properties);
    YRyxWriteField(file, "UseMipMap", video.ImageTextureGetMipMap() ? 1 : 0);
    // The fields about the original follow the properties and are written for embedded clips only.
    // ReadYRyxVideo takes a missing "Version" as 0 and then leaves the video's original format and
    // name alone.
    if (embed)
    {
        YRyxWriteField(file, "Version", 101);
        YRyxWriteField(file, "OriginalFormat", prepared.buffer.mOriginalFormat ? 1 : 0);
        YRyxWriteField(file, "OriginalFilename", prepared.buffer.mOriginalFileName.ToChars());
    }
    YRyxWriteField(file, "Filename", fileName.ToChars());
    YRyxWriteField(file, "RelativeFilename", relative.ToChars());
    if (!embed) return true;
    file.FieldWriteBegin("Content");
    std::string leftOut;
    const bool result = YRyxEmbedClip(file, prepared, fileName, relative, leftOut);
    file.FieldWriteEnd();
    if (!leftOut.empty()) AddRemarkOnce(leftOut.c_str());
    return result;
}

// Writes one "Video" object for each video of the scene. WriteYRyxVideo changes the names in the
// video itself, so each is put back after its object, and the TIFF copies are removed at the end.
void YRyxWriterRyx6::WriteYRyxVideos(YRyxScene& scene)
{
    YRyxEntity* entity = scene.GetEntity();
    if (entity == nullptr) return;
    IRyxObject& file = *m_file;
    const bool embed = EmbedsMedia();
    for (int i = 0; i < entity->GetVideoCount(); ++i)
    {
        YRyxVideo* video = entity->GetVideo(i);
        if (video == nullptr) continue;
        YRyxTakeNodeContainer::Hold hold(video);
        // Both names are kept as strings of their own before the write, since the video's are
        // overwritten during it.
        const YString before = video->GetFileName();
        const YString relativeBefore = video->GetRelativeFileName();
        YString fileName = before;
        bool converted = false;
        file.FieldWriteBegin("Video");
        file.FieldWriteC(video->GetName());
        file.FieldWriteC("Clip");
        YRyxWriteBlockAndEnd(file, [&] { WriteYRyxVideo(*video, fileName, converted, embed); });
        // The clip keeps naming its own file (not a temporary copy), relative to where it was.
        video->SetFileName(before.ToChars());
        video->SetRelativeFileName(relativeBefore.ToChars());
    }
    // The list was filled by WriteYRyxVideo, one entry for each converted clip; by now every copy
    // has been embedded.
    YRyxDeleteTemporaryClips(m_temporaryClips);
}

// ---- readers ----

void YRyxReaderRyx::ReadConvertedContent(YString& fileName, YString& relativeFileName, const YString& originalName,
                                         bool version6)
{
    // The name is remembered before the steps below can change it; the last line compares with it
    // to tell whether the image ended up in another file.
    const YString extracted = fileName;
    ImageConverterBuffer buffer;
    buffer.SetOriginalFileName(originalName);
    buffer.SetOriginalFormat(false);
    // When the extracted file cannot be read as a TIFF nothing is converted, and both names stay
    // as the extraction gave them.
    if (ReadFromTif(fileName, buffer, true) == 0) return;
    const std::string extension = Upper(ExtractFileExtension(fileName.ToChars()).ToChars());
    // The content is a TIFF whatever the name says, so the name is given that extension before the
    // converters see it: "/clips/wood.png" becomes "/clips/wood.tif".
    if (extension != "TIF" && extension != "TIFF")
    {
        std::string name = fileName.ToChars();
        const std::size_t dot = name.find_last_of('.');
        const std::size_t slash = name.find_last_of('/');
        // A dot counts only after the last slash. In "/v1.2/wood" the dot belongs to a folder, so
        // nothing is cut and the result is "/v1.2/wood.tif".
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
        name += ".tif";
        fileName = name.c_str();
        // A name that is taken (a file, a folder or a link) is never written over.
        if (PathTaken(fileName.ToChars()))
        {
            YString folder = (ExtractDirectoryFromFilePath(fileName.ToChars()) + "/").ToChars();
            YString base = ExtractFileName(fileName.ToChars(), true);
            YString free;
            m_file->GetUnusedEmbeddedName(folder, base, free, true);
            fileName = free;
        }
    }
    YRyxSdkManager& manager = m_manager;
    bool accepted = false;
    // The first argument of Convert is 1 here and 0 in YRyxPrepareClip: this is the way back, from
    // pixels to an image file. The first converter that accepts ends the loop, and it may change
    // fileName.
    for (int i = 0; i < manager.GetYRyxImageConverterCount() && !accepted; ++i)
        if (YRyxImageConverter* converter = manager.GetYRyxImageConverter(i))
            accepted = converter->Convert(1, fileName, buffer);
    // Without a converter that takes it, the image is kept as the TIFF it came as (its extracted
    // copy is gone).
    if (!accepted && !fileName.IsEmpty() && !PathTaken(fileName.ToChars())) WriteToTif(fileName, false, buffer);
    // The relative name still describes the extracted file, so it is cleared when the image went
    // elsewhere. Version 5 passes false, as ReadMediaClip returns the full name only.
    if (version6 && fileName != extracted) relativeFileName = "";
}

YString YRyxReaderRyx::ReadMediaClip()
{
    IRyxObject& file = *m_file;
    // Without a "Version" the clip counts as 100: it is taken to be in its original format, and no
    // conversion follows.
    const int version = file.FieldReadI("Version", 100);
    bool originalFormat = true;
    YString originalName;
    if (version > 100)
    {
        originalFormat = file.FieldReadI("OriginalFormat", 1) != 0;
        originalName = file.FieldReadC("OriginalFilename", "");
    }
    YString fileName = file.FieldReadC("Filename", "");
    YString relative = file.FieldReadC("RelativeFilename", "");
    if (file.FieldReadBegin("Content"))
    {
        // The extraction works on copies of the names. If it fails, the search at the end still
        // starts from what the file said.
        YString extractedName = fileName;
        YString extractedRelative = relative;
        bool extracted = false;
        const bool ok = file.FieldReadEmbeddedFile(extractedName, extractedRelative, nullptr, &extracted);
        file.FieldReadEnd();
        if (ok)
        {
            // Converting back needs both conditions: the clip was stored as a TIFF copy, and its
            // content was really extracted in this read. Otherwise there is no new file to turn
            // back.
            if (!originalFormat && extracted)
                ReadConvertedContent(extractedName, extractedRelative, originalName, false);
            return extractedName;
        }
    }
    // Reached without embedded content, or when its extraction failed: the clip is then looked for
    // under the two stored names.
    return FindFile(fileName, relative);
}

// Reads the clips into a map from name to path, then replaces the clip names held by textures,
// cameras and lights with those paths. The users of the clips must already be in the scene, since
// they are looked up there.
bool YRyxReaderRyx::ReadMedia(YRyxScene& scene)
{
    IRyxObject& file = *m_file;
    std::map<std::string, std::string> clips;
    // The clips in file order: the writer named them in the order of the textures using them.
    std::vector<std::string> clipOrder;
    if (file.IsBeforeVersion6())
        YRyxReadFieldBlock(file, "Media",
                           [&]
                           {
                               YRyxReadFieldBlock(file, "Video",
                                                  [&]
                                                  {
                                                      std::set<std::string> seen;
                                                      const int count = file.FieldGetInstanceCount("Video");
                                                      for (int i = 0; i < count && file.FieldReadBegin("Video"); ++i)
                                                      {
                                                          const std::string name = file.FieldReadC();
                                                          // The first record of a name counts, and later ones
                                                          // with the same name are passed over, as are records
                                                          // without a name. Their contents are not extracted,
                                                          // but the record is still closed below.
                                                          if (!name.empty() && seen.insert(name).second)
                                                          {
                                                              YRyxReadBlock block(file);
                                                              if (block.Entered() &&
                                                                  std::string(file.FieldReadC("Type", "")) == "Clip")
                                                              {
                                                                  const YString clip = ReadMediaClip();
                                                                  // A clip for which no file was found stays out of
                                                                  // both the map and the order, so its users keep the
                                                                  // names they have.
                                                                  if (!clip.IsEmpty())
                                                                  {
                                                                      clips[name] = clip.ToChars();
                                                                      clipOrder.push_back(name);
                                                                  }
                                                              }
                                                          }
                                                          file.FieldReadEnd();
                                                      }
                                                  });
                           });
    YRyxEntity* entity = scene.GetEntity();
    // For a version 6 file the map is still empty, so the function ends here; its clips come
    // through ReadYRyxVideo.
    if (clips.empty() || entity == nullptr) return true;
    auto clipOf = [&](const char* name) -> const std::string*
    {
        // Null is looked up as an empty name, which finds nothing because nameless records were
        // not stored.
        auto found = clips.find(name != nullptr ? name : "");
        return found != clips.end() ? &found->second : nullptr;
    };
    // The textures join the registry in the order of the models that carry them: they take the
    // order of their clips back, so that a new write names the clips as this file did.
    std::map<std::string, std::vector<std::string>> texturesByClip;
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
            if (clipOf(texture->GetMediaName()) != nullptr) texturesByClip[texture->GetMediaName()].push_back(texture->GetName());
    m_textureOrder.clear();
    // With clips in the order B, A and textures t1 using A and t2 using B, the list becomes t2,
    // t1. Textures that share a clip keep their order among themselves, and a clip used by none
    // adds nothing.
    for (const std::string& clip : clipOrder)
    {
        std::vector<std::string>& names = texturesByClip[clip];
        m_textureOrder.insert(m_textureOrder.end(), names.begin(), names.end());
        names.clear();
    }
    entity->OrderTextures(m_textureOrder);
    // A clip's file is a file of this machine (extracted, or found): a backslash in its folders'
    // names is a character of them, not a separator to clean away.
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
            if (const std::string* clip = clipOf(texture->GetMediaName()))
            {
                const YString cleaned = YPosixFullPath("", clip->c_str());
                texture->SetFileName(cleaned.ToChars());
                // A relative name the texture already has is kept; only a missing one is derived
                // from the path.
                if (*texture->GetRelativeFileName() == '\0')
                    texture->SetRelativeFileName(file.GetRelativeFilePath(cleaned.ToChars()));
            }
    YArrayTemplate<YRyxNode*> nodes;
    entity->FillNodeArray(nodes, YRyxNodeAttribute::eCamera, false);
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (YRyxCamera* camera = nodes[i] != nullptr ? nodes[i]->GetCamera() : nullptr)
            if (const std::string* clip = clipOf(camera->GetBackgroundMediaName()))
                camera->SetBackgroundFileName(YPosixFullPath("", clip->c_str()).ToChars());
    entity->FillNodeArray(nodes, YRyxNodeAttribute::eLight, false);
    // For lights, the file name itself holds the clip's name up to this point. A name that matches
    // no clip is left as it is.
    for (int i = 0; i < nodes.GetCount(); ++i)
        if (YRyxLight* light = nodes[i] != nullptr ? nodes[i]->GetLight() : nullptr)
            if (const std::string* clip = clipOf(light->GetFileName()))
                light->SetFileName(YPosixFullPath("", clip->c_str()).ToChars());
    return true;
}

// Reads a version 6 video and says whether it ends with a file name. Unlike ReadMediaClip, it does
// not search for a missing file: the name from the properties stands unless embedded content
// replaces it.
bool YRyxReaderRyx::ReadYRyxVideo(YRyxVideo& video)
{
    IRyxObject& file = *m_file;
    if (file.IsBeforeVersion6()) return true;
    YArrayTemplate<YProperty*> properties;
    video.FillPropertyList(&properties);
    file.FieldReadPropertiesList(properties, video.GetPropertyHandler());
    video.UpdateDefaultTakeFromProperties();
    PublishYRyxProperties(video);
    video.ImageTextureSetMipMap(file.FieldReadI("UseMipMap", 0) != 0);
    // The original format must be known before "Content" is handled, as it decides whether the
    // extracted file is converted back.
    if (file.FieldReadI("Version", 0) > 100)
    {
        video.SetOriginalFormat(file.FieldReadI("OriginalFormat", 0) != 0);
        video.SetOriginalFilename(file.FieldReadC("OriginalFilename", ""));
    }
    // The "Path" property just read names the file; "Filename" is not used.
    YString fileName = video.GetFileName() != nullptr ? video.GetFileName() : "";
    file.FieldReadC("Filename", "");
    YString relative = file.FieldReadC("RelativeFilename", "");
    if (file.FieldReadBegin("Content"))
    {
        bool extracted = false;
        // Both names are passed to be changed, so after an extraction they can name the extracted
        // file. If the conversion below moves the image, it changes them once more.
        const bool ok = file.FieldReadEmbeddedFile(fileName, relative, nullptr, &extracted);
        file.FieldReadEnd();
        if (ok && extracted && !video.GetOriginalFormat())
            ReadConvertedContent(fileName, relative, YString(video.GetOriginalFilename()), true);
    }
    // The names are stored only now, after extraction and conversion, so the video gets the file
    // that was left at the end.
    video.SetFileName(fileName.ToChars());
    video.SetRelativeFileName(relative.ToChars());
    const char* name = video.GetFileName();
    return name != nullptr && *name != '\0';
}

} // namespace ryxsdk_600

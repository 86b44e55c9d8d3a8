/*
 * Writes the "Summary" field of a file as nested blocks: flags, content counts, optional scene
 * information and the takes. YRyxWriteSummary drives it and hands the larger parts to
 * YRyxWriteSceneInfo and WriteTake, which both end in YRyxWriteThumbnail for their picture.
 * Nothing is kept between calls: values go from the caller's structures straight to the open file
 * object, so the order of the statements is the order of the fields in the file.
 */
#include "ryxformat/yryxsummary.h"

#include "objectmodel/yryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "scene/yryxsceneinfo.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxthumbnail.h"

namespace ryxsdk_600
{

namespace
{
// Shared by the "Summary" and "Takes" blocks, so a change here alters both.
constexpr int32_t kSummaryVersion = 101;
// Shared by the "Thumbnail", "SceneInfo" and "MetaData" blocks; "ContentCount" has its own literal
// instead.
constexpr int32_t kBlockVersion = 100;

// The take's name is a value of the "Take" field itself, so it has to be written before the block
// opens.
void WriteTake(IRyxObject& file, const YRyxTakeInfo& take)
{
    file.FieldWriteBegin("Take");
    file.FieldWriteC(take.mName);
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             // A take without a description gets no "Comments" field at all, while
                             // both time spans are written for every take.
                             if (!take.mDescription.IsEmpty()) YRyxWriteField(file, "Comments", take.mDescription);
                             file.FieldWriteBegin("LocalTime");
                             file.FieldWriteTS(take.mLocalTimeSpan);
                             file.FieldWriteEnd();
                             file.FieldWriteBegin("ReferenceTime");
                             file.FieldWriteTS(take.mReferenceTimeSpan);
                             file.FieldWriteEnd();
                             YRyxWriteThumbnail(file, take.GetTakeThumbnail());
                         });
}
} // namespace

bool YRyxIsTemplateName(const char* name)
{
    // The null test must come first, as the name is then handed to RemovePrefix.
    // "Model::~ryxexport~" gives true, "Model::~ryxexport~1" false.
    return name != nullptr && YRyxObject::RemovePrefix(name) == "~ryxexport~";
}

void YRyxWriteThumbnail(IRyxObject& file, const YRyxThumbnail* thumbnail)
{
    // Callers pass their thumbnail getter's result unchecked and rely on this test; on return not
    // even an empty "Thumbnail" block is left in the file.
    if (thumbnail == nullptr || thumbnail->GetSize() == YRyxThumbnail::eNOT_SET) return;
    YRyxWriteBlockField(file, "Thumbnail",
                        [&]
                        {
                            YRyxWriteField(file, "Version", kBlockVersion);
                            // 0 stands for eRGB_24 and 1 for every other format.
                            YRyxWriteField(file, "Format", thumbnail->GetDataFormat() == YRyxThumbnail::eRGB_24 ? 0 : 1);
                            YRyxWriteField(file, "Size", int32_t(thumbnail->GetSize()));
                            YRyxWriteField(file, "ImageEncoding", 0);
                            YRyx::RecordValues image(file);
                            const unsigned char* pixels = thumbnail->GetThumbnailImage();
                            // Without pixels the byte count is 0, so the loop is skipped and
                            // "ImageData" is still written, with no values. Otherwise each byte
                            // becomes one integer from 0 to 255.
                            const unsigned bytes = pixels != nullptr ? thumbnail->GetSizeInBytes() : 0;
                            for (unsigned i = 0; i < bytes; ++i)
                                image.Int(pixels[i]);
                            file.WriteRecord("ImageData", image);
                        });
}

void YRyxWriteSceneInfo(IRyxObject& file, const YRyxSceneInfo& sceneInfo, bool userDataValue)
{
    file.FieldWriteBegin("SceneInfo");
    file.FieldWriteC("SceneInfo::GlobalInfo");
    // Changes only the values ahead of the block; the "Type" field inside says "UserData" either
    // way.
    if (userDataValue) file.FieldWriteC("UserData");
    YRyxWriteBlockAndEnd(file,
                         [&]
                         {
                             YRyxWriteField(file, "Type", "UserData");
                             YRyxWriteField(file, "Version", kBlockVersion);
                             YRyxWriteThumbnail(file, sceneInfo.GetSceneThumbnail());
                             YRyxWriteBlockField(file, "MetaData",
                                                 [&]
                                                 {
                                                     YRyxWriteField(file, "Version", kBlockVersion);
                                                     YRyxWriteField(file, "Title", sceneInfo.mTitle);
                                                     YRyxWriteField(file, "Subject", sceneInfo.mSubject);
                                                     YRyxWriteField(file, "Author", sceneInfo.mAuthor);
                                                     YRyxWriteField(file, "Keywords", sceneInfo.mKeywords);
                                                     YRyxWriteField(file, "Revision", sceneInfo.mRevision);
                                                     YRyxWriteField(file, "Comment", sceneInfo.mComment);
                                                 });
                         });
}

void YRyxWriteSummary(IRyxObject& file, const YRyxSummary& summary, bool sceneInfoUserData)
{
    YRyxWriteBlockField(
        file, "Summary",
        [&]
        {
            YRyxWriteField(file, "Version", kSummaryVersion);
            YRyxWriteField(file, "Template", summary.isTemplate);
            YRyxWriteField(file, "PasswordProtection", summary.passwordProtection);
            YRyxWriteBlockField(file, "ContentCount",
                                [&]
                                {
                                    // A text, not a number, in every file of the format.
                                    YRyxWriteField(file, "Version", "100");
                                    // Names and counts are paired by index alone: 0 is "Model", 5
                                    // is "Media". Reordering one array without the other would
                                    // file counts under wrong names. Zero counts are written too.
                                    for (int i = 0; i < YStreamOptionsRyx::eContentCountCount; ++i)
                                        YRyxWriteField(file, kRyxContentCountNames[i], summary.contentCounts[i]);
                                });
            // Without scene information the whole "SceneInfo" field is left out.
            if (summary.sceneInfo != nullptr) YRyxWriteSceneInfo(file, *summary.sceneInfo, sceneInfoUserData);
            YRyxWriteBlockField(file, "Takes",
                                [&]
                                {
                                    YRyxWriteField(file, "Version", kSummaryVersion);
                                    YRyxWriteField(file, "Current", summary.currentTake);
                                    // Null entries are skipped. With no takes the block still
                                    // holds "Version" and "Current", and the current name is not
                                    // checked against the list.
                                    for (const YRyxTakeInfo* take : summary.takes)
                                        if (take != nullptr) WriteTake(file, *take);
                                });
        });
}

} // namespace ryxsdk_600

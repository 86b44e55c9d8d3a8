// Thumbnails (sizes by format, the image following format changes), take infos and scene infos
// (copies share the thumbnail, Clear leaves it alive), and the manager's create and destroy.
#include <vector>

#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

using SceneInfo = SceneTest;

// Without a size a thumbnail needs no bytes, so it has no image, and setting one is refused even
// with valid pixels.
TEST_F(SceneInfo, NewThumbnailIsEmpty)
{
    YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->GetDataFormat(), YRyxThumbnail::eRGB_24);
    EXPECT_EQ(thumbnail->GetSize(), YRyxThumbnail::eNOT_SET);
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 0u);
    EXPECT_EQ(thumbnail->GetThumbnailImage(), nullptr);
    const unsigned char pixel[4] = {1, 2, 3, 4};
    EXPECT_FALSE(thumbnail->SetThumbnailImage(pixel));

    EXPECT_TRUE(manager.DestroyYRyxThumbnail(thumbnail));
    // The pointer is stale by now. The manager answers with false and the not-found error instead
    // of destroying again.
    EXPECT_FALSE(manager.DestroyYRyxThumbnail(thumbnail));
    EXPECT_EQ(manager.GetLastErrorID(), YRyxSdkManager::eObjectNotFound);
}

// The byte count is width times height times 3 for format 0 and times 4 for the other formats
// tried: 64 x 64 x 3 = 12288 and 128 x 128 x 4 = 65536. Sizes other than 64 and 128 give 0,
// whatever the format.
TEST_F(SceneInfo, ThumbnailSizeInBytesByFormatAndSize)
{
    struct Case
    {
        int format;
        int size;
        unsigned bytes;
    };
    const Case cases[] = {
        {0, 64, 12288}, {0, 128, 49152}, {1, 64, 16384}, {1, 128, 65536},
        {7, 64, 16384}, {0, 32, 0},      {1, 32, 0},     {1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " size " << c.size);
        YRyxThumbnail thumbnail;
        thumbnail.SetDataFormat(YRyxThumbnail::EDataFormat(c.format));
        thumbnail.SetSize(YRyxThumbnail::EImageSize(c.size));
        EXPECT_EQ(thumbnail.GetSizeInBytes(), c.bytes);
        EXPECT_EQ(thumbnail.GetThumbnailImage() != nullptr, c.bytes != 0);
        // One spare byte keeps the vector non-empty when the count is 0, so a refusal comes from
        // the thumbnail's size and not from a null pointer.
        std::vector<unsigned char> pixels(c.bytes + 1, 0x5a);
        EXPECT_EQ(thumbnail.SetThumbnailImage(pixels.data()), c.bytes != 0);
        // Reading the last byte shows that the copy reaches the end of the image.
        if (c.bytes) { EXPECT_EQ(thumbnail.GetThumbnailImage()[c.bytes - 1], 0x5a); }
    }
}

// The image always holds the bytes the current format and size ask for, so filling it after a
// format change stays inside it (the sanitizer sees any write past it).
TEST_F(SceneInfo, ThumbnailImageFollowsFormatChanges)
{
    YRyxThumbnail thumbnail;
    thumbnail.SetSize(YRyxThumbnail::e64x64);
    ASSERT_EQ(thumbnail.GetSizeInBytes(), 12288u);
    // The size was set first, with the default three-byte format. Changing the format alone has to
    // enlarge the image from 12288 to 16384 bytes.
    thumbnail.SetDataFormat(YRyxThumbnail::eRGBA_32);
    ASSERT_EQ(thumbnail.GetSizeInBytes(), 16384u);
    std::vector<unsigned char> pixels(16384);
    // The cast wraps at 256, so neighbouring bytes differ. The last byte, at 16383, becomes 249,
    // which a zero-filled image would not match.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    ASSERT_TRUE(thumbnail.SetThumbnailImage(pixels.data()));
    EXPECT_EQ(std::vector<unsigned char>(thumbnail.GetThumbnailImage(), thumbnail.GetThumbnailImage() + 16384),
              pixels);

    // A format of the same byte size keeps the pixels.
    thumbnail.SetDataFormat(YRyxThumbnail::EDataFormat(2));
    EXPECT_EQ(thumbnail.GetThumbnailImage()[16383], pixels[16383]);

    // Now the image shrinks. The source buffer still has 16384 bytes, but only the first 12288
    // belong in the image, so index 12287 is the last one to check.
    thumbnail.SetDataFormat(YRyxThumbnail::eRGB_24);
    EXPECT_EQ(thumbnail.GetSizeInBytes(), 12288u);
    EXPECT_TRUE(thumbnail.SetThumbnailImage(pixels.data()));
    EXPECT_EQ(thumbnail.GetThumbnailImage()[12287], pixels[12287]);

    // A size outside the supported ones drops the image, and setting pixels is refused again, as
    // on a new thumbnail.
    thumbnail.SetSize(YRyxThumbnail::EImageSize(32));
    EXPECT_EQ(thumbnail.GetThumbnailImage(), nullptr);
    EXPECT_FALSE(thumbnail.SetThumbnailImage(pixels.data()));
}

// Checks the defaults first, then that copy construction and assignment both carry every field
// over.
TEST_F(SceneInfo, TakeInfoDefaultsAndCopiesShareTheThumbnail)
{
    YRyxTakeInfo info;
    EXPECT_STREQ(info.mName.ToChars(), "");
    EXPECT_STREQ(info.mImportName.ToChars(), "");
    EXPECT_STREQ(info.mDescription.ToChars(), "");
    EXPECT_EQ(info.mSelect, 1);
    EXPECT_EQ(info.mLocalTimeSpan.GetStart().Get(), 0);
    EXPECT_EQ(info.mReferenceTimeSpan.GetStop().Get(), 0);
    EXPECT_EQ(info.mImportOffset.Get(), 0);
    EXPECT_EQ(info.mImportOffsetType, 1);
    EXPECT_EQ(info.GetTakeThumbnail(), nullptr);

    YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
    info.mName = "Walk";
    info.mImportName = "Walk imported";
    info.mDescription = "a walk";
    // The default is 1, as it is for the offset type below. Both are set to 0 so that a field
    // missed in copying would show.
    info.mSelect = 0;
    info.mLocalTimeSpan.Set(Seconds(1), Seconds(2));
    info.mReferenceTimeSpan.Set(Seconds(0), Seconds(3));
    info.mImportOffset = Seconds(0.5);
    info.mImportOffsetType = 0;
    info.SetTakeThumbnail(thumbnail);

    YRyxTakeInfo copy(info);
    YRyxTakeInfo assigned;
    assigned = info;
    for (const YRyxTakeInfo* other : {&copy, &assigned})
    {
        EXPECT_STREQ(other->mName.ToChars(), "Walk");
        EXPECT_STREQ(other->mImportName.ToChars(), "Walk imported");
        EXPECT_STREQ(other->mDescription.ToChars(), "a walk");
        EXPECT_EQ(other->mSelect, 0);
        EXPECT_EQ(other->mLocalTimeSpan.GetStop().Get(), Seconds(2).Get());
        EXPECT_EQ(other->mReferenceTimeSpan.GetStop().Get(), Seconds(3).Get());
        EXPECT_EQ(other->mImportOffset.Get(), Seconds(0.5).Get());
        EXPECT_EQ(other->mImportOffsetType, 0);
        // The same pointer is expected: copies refer to one thumbnail and don't duplicate it.
        EXPECT_EQ(other->GetTakeThumbnail(), thumbnail);
    }
}

// A scene info refers to its thumbnail without owning it. Assignment shares the pointer, and
// neither Clear nor destroying the info ends the thumbnail's life.
TEST_F(SceneInfo, SceneInfoCopiesAndClearLeavesTheThumbnailAlive)
{
    YRyxSceneInfo* info = manager.CreateYRyxSceneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    YRyxThumbnail* thumbnail = manager.CreateYRyxThumbnail();
    thumbnail->SetSize(YRyxThumbnail::e64x64);
    info->mTitle = "Title";
    info->mSubject = "Subject";
    info->mAuthor = "Author";
    info->mKeywords = "Keywords";
    info->mRevision = "Revision";
    info->mComment = "Comment";
    info->SetSceneThumbnail(thumbnail);

    YRyxSceneInfo copy;
    copy = *info;
    EXPECT_EQ(copy.GetSceneThumbnail(), thumbnail);
    const std::vector<std::string> texts = {copy.mTitle.ToChars(),    copy.mSubject.ToChars(),
                                            copy.mAuthor.ToChars(),   copy.mKeywords.ToChars(),
                                            copy.mRevision.ToChars(), copy.mComment.ToChars()};
    EXPECT_EQ(texts, (std::vector<std::string>{"Title", "Subject", "Author", "Keywords", "Revision", "Comment"}));

    info->Clear();
    EXPECT_EQ(info->GetSceneThumbnail(), nullptr);
    EXPECT_STREQ(info->mTitle.ToChars(), "");
    EXPECT_STREQ(info->mComment.ToChars(), "");
    // The thumbnail is read through the test's own pointer, because the info has let go of it. Its
    // size is unchanged, so Clear neither destroyed nor reset it.
    EXPECT_EQ(thumbnail->GetSizeInBytes(), 12288u);
    EXPECT_TRUE(manager.DestroyYRyxSceneInfo(info));
    EXPECT_FALSE(manager.DestroyYRyxSceneInfo(info));
    // Still the manager's to destroy.
    EXPECT_TRUE(manager.DestroyYRyxThumbnail(thumbnail));
    // Thumbnails and scene infos left alive go with the manager.
    manager.CreateYRyxThumbnail()->SetSize(YRyxThumbnail::e128x128);
    manager.CreateYRyxSceneInfo();
}

} // namespace

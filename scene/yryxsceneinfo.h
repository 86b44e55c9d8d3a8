// YRyxSceneInfo: a scene's document information, six texts and an optional thumbnail that it
// points at without owning. Made and destroyed through the SDK manager.
#pragma once

#include "foundation/ystringa.h"

namespace ryxsdk_600
{

class YRyxThumbnail;

class YRyxSceneInfo
{
public:
    YRyxSceneInfo() = default;
    YRyxSceneInfo(const YRyxSceneInfo&) = delete;
    // The texts and the thumbnail pointer.
    YRyxSceneInfo& operator=(const YRyxSceneInfo&) = default;
    ~YRyxSceneInfo() = default;

    YRyxThumbnail* GetSceneThumbnail() const { return m_thumbnail; }
    void SetSceneThumbnail(YRyxThumbnail* thumbnail) { m_thumbnail = thumbnail; }

    // Empties the texts and forgets the thumbnail (which stays alive).
    void Clear();

    // In the order the file fields "Title", "Subject", "Author", "Keywords", "Revision" and
    // "Comment" carry them.
    YString mTitle;
    YString mSubject;
    YString mAuthor;
    YString mKeywords;
    YString mRevision;
    YString mComment;

private:
    YRyxThumbnail* m_thumbnail = nullptr;
};

} // namespace ryxsdk_600

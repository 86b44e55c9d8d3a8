// YRyxTakeInfo: the description of one take (names, description, selection, time spans, import
// offset and an optional thumbnail that it points at without owning).
#pragma once

#include "foundation/ystringa.h"
#include "foundation/ytime.h"

namespace ryxsdk_600
{

class YRyxThumbnail;

class YRyxTakeInfo
{
public:
    YRyxTakeInfo() = default;
    // Copies share the thumbnail.
    YRyxTakeInfo(const YRyxTakeInfo&) = default;
    YRyxTakeInfo& operator=(const YRyxTakeInfo&) = default;
    ~YRyxTakeInfo() = default;

    YRyxThumbnail* GetTakeThumbnail() const { return m_thumbnail; }
    void SetTakeThumbnail(YRyxThumbnail* thumbnail) { m_thumbnail = thumbnail; }

    YString mName;
    // The name the take is imported under.
    YString mImportName;
    YString mDescription;
    int mSelect = 1;
    YTimeSpan mLocalTimeSpan;
    YTimeSpan mReferenceTimeSpan;
    YTime mImportOffset;
    // How the import offset applies.
    int mImportOffsetType = 1;

private:
    YRyxThumbnail* m_thumbnail = nullptr;
};

} // namespace ryxsdk_600

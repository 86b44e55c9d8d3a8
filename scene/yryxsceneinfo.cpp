// The scene information's reset.
#include "scene/yryxsceneinfo.h"

#include <initializer_list>

namespace ryxsdk_600
{

void YRyxSceneInfo::Clear()
{
    for (YString* text : {&mTitle, &mSubject, &mAuthor, &mKeywords, &mRevision, &mComment})
        *text = "";
    m_thumbnail = nullptr;
}

} // namespace ryxsdk_600

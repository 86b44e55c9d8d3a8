// The native-format option set.
#include "io/ystreamoptionsryx.h"

#include "scene/yryxtakeinfo.h"

#include <string.h> // explicit_bzero

namespace ryxsdk_600
{

// Holds the switches, counts, takes and password of a native-format read or write. Reset,
// assignment and the destructor pass the old password through YWipeString; the member is public,
// so code that sets it directly has to do the same. Take entries are owned and duplicated on
// assignment, while the scene information is a shared pointer that is never freed here.
YPLUG_CLASS_INFO_DEFINE(YStreamOptionsRyx, YStreamOptions)

void YWipeString(YString& text)
{
    if (!text.IsOK()) return;
    // The text itself, wherever it lives; then the whole inline buffer, which keeps the tail of an
    // earlier, longer text after a shorter one was assigned.
    if (text.GetLen() > 0) explicit_bzero(text.Buffer(), text.GetLen());
    // Unlike a plain memset, explicit_bzero is not dropped by the optimiser when the bytes are not
    // read again.
    if (text.AllocBuffer(YString::kInlineMax) == 0) explicit_bzero(text.Buffer(), YString::kInlineMax + 1);
    text.Empty();
}

YStreamOptionsRyx* YStreamOptionsRyxCreate()
{
    return new YStreamOptionsRyx;
}

YStreamOptionsRyx::YStreamOptionsRyx()
    : mSceneInfo(nullptr), mPasswordProtected(0), mIsTemplate(0), m_options{}, m_contentCounts{}
{
    YStreamOptionsRyx::Reset();
}

YStreamOptionsRyx::~YStreamOptionsRyx()
{
    // The array holds plain pointers, so the entries are deleted before it goes.
    ClearTakes();
    YWipeString(mPassword);
}

// Take entries are copies owned by the set, freed last to first.
void YStreamOptionsRyx::ClearTakes()
{
    while (mTakeInfo.GetCount() > 0) delete mTakeInfo.RemoveLast();
}

void YStreamOptionsRyx::Reset()
{
    YStreamOptions::Reset();
    ClearTakes();
    mCurrentTakeName.Empty();
    mSceneInfo = nullptr;
    mPasswordProtected = 0;
    YWipeString(mPassword);
    mIsTemplate = 0;
    for (int32_t& count : m_contentCounts) count = 0;
    // Every switch goes on first and the exceptions are then turned off, so a switch added to the
    // enum starts on unless it is named below.
    for (int32_t& option : m_options) option = 1;
    m_options[eMergeLayersAndTimeWarps] = 0;
    m_options[eEmbedMedia] = 0;
}

YStreamOptionsRyx& YStreamOptionsRyx::operator=(const YStreamOptionsRyx& other)
{
    // Without this return ClearTakes would empty the very list being copied, and the password
    // would be wiped before it was read.
    if (this == &other) return *this;
    YStreamOptions::operator=(other);
    ClearTakes();
    for (int i = 0; i < other.mTakeInfo.GetCount(); ++i)
    {
        const YRyxTakeInfo* take = other.mTakeInfo.GetAt(i);
        // Null entries are skipped and later ones move up, so a list of take, null, take becomes
        // two takes.
        if (take) mTakeInfo.Add(new YRyxTakeInfo(*take));
    }
    mSceneInfo = other.mSceneInfo;
    mCurrentTakeName = other.mCurrentTakeName;
    mPasswordProtected = other.mPasswordProtected;
    YWipeString(mPassword);
    mPassword = other.mPassword;
    mIsTemplate = other.mIsTemplate;
    for (int i = 0; i < eContentCountCount; ++i) m_contentCounts[i] = other.m_contentCounts[i];
    for (int i = 0; i < eOptionCount; ++i) m_options[i] = other.m_options[i];
    return *this;
}

void YStreamOptionsRyx::SetOption(uint32_t index, bool value)
{
    if (index < uint32_t(eOptionCount)) m_options[index] = value ? 1 : 0;
}

bool YStreamOptionsRyx::GetOption(uint32_t index) const
{
    return index < uint32_t(eOptionCount) && m_options[index] != 0;
}

void YStreamOptionsRyx::SetContentCount(uint32_t index, int value)
{
    // Only the index is checked; the count is stored as given, negative values included.
    if (index < uint32_t(eContentCountCount)) m_contentCounts[index] = value;
}

int YStreamOptionsRyx::GetContentCount(uint32_t index) const
{
    return index < uint32_t(eContentCountCount) ? m_contentCounts[index] : 0;
}

} // namespace ryxsdk_600

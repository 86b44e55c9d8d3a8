// The motion-capture option set.
#include "io/ystreamoptionsmotion.h"

namespace ryxsdk_600
{

// Holds the timing of a take, a scene pointer that may be owned, and a table of three-state
// options. Time mode and frame rate are set together; when the mode is eModeGlobal, the rate alone
// defines the length of a frame. The constructor and the destructor both go through Reset, which
// is the one place where an owned scene is destroyed.
YPLUG_CLASS_INFO_DEFINE(YStreamOptionsMotion, YStreamOptions)

namespace
{

// Indexed by EOption, so the order must follow the enum. An enumerator added without a name here
// would leave a null pointer at the end of the array, which GetOptionName would pass to YString.
const char* const kMotionOptionNames[YStreamOptionsMotion::eOptionCount] = {
    "Translation",
    "Rotation",
    "Scaling",
    "UnusedSegments",
    "ImportAsOpticalSegments",
    "ImportExactZeroAsOccluded",
    "ImportSetOccludedToLastValidPosition",
    "ImportActorPrefix",
    "ImportCreateReferenceNode",
    "ImportDummyNodes",
    "ImportLimits",
    "ExportGapsAsValidData",
    "ExportC3DRealFormat",
    "ExportFromGlobalPosition",
    "ExportRequireSingleRootNode",
    "ExportFrameRate",
    "ExportFrameRange",
    "RenameDuplicateNames",
};

} // namespace

YStreamOptionsMotion* YStreamOptionsMotionCreate()
{
    return new YStreamOptionsMotion;
}

YStreamOptionsMotion::YStreamOptionsMotion()
    : m_frameCount(0), m_timeMode(YTime::eModeGlobal), m_frameRate(0.0), m_asfScene(nullptr), m_ownsASFScene(0)
{
    // Reset reads the scene pointer and its ownership flag, so both must be initialised before
    // this call.
    YStreamOptionsMotion::Reset();
}

YStreamOptionsMotion::~YStreamOptionsMotion()
{
    YStreamOptionsMotion::Reset();
}

YStreamOptionsMotion& YStreamOptionsMotion::operator=(const YStreamOptionsMotion& other)
{
    // Without this return a self-assignment would clear the ownership flag below, and no later
    // Reset would destroy the scene.
    if (this == &other) return *this;
    YStreamOptions::operator=(other);
    m_takeName = other.m_takeName;
    m_start = other.m_start;
    m_frameCount = other.m_frameCount;
    m_timeMode = other.m_timeMode;
    m_frameRate = other.m_frameRate;
    m_asfScene = other.m_asfScene;
    // Two owners would destroy the scene twice. The copied pointer is good only as long as the
    // other set's scene lives.
    m_ownsASFScene = 0;
    for (int i = 0; i < eOptionCount; ++i) m_options[i] = other.m_options[i];
    return *this;
}

void YStreamOptionsMotion::Reset()
{
    YStreamOptions::Reset();
    m_takeName.Empty();
    m_frameCount = 0;
    m_start = YTime();
    m_timeMode = YTime::GetGlobalTimeMode();
    m_frameRate = YTime::GetFrameRate(m_timeMode);
    // Cleared before the scene goes, so that nothing the destruction calls finds it still here.
    YObject* owned = m_ownsASFScene && m_asfScene ? m_asfScene : nullptr;
    m_ownsASFScene = 0;
    m_asfScene = nullptr;
    for (EThreeStateOption& option : m_options) option = eNotSet;
    if (owned) owned->Destroy(0);
}

void YStreamOptionsMotion::SetTimeMode(YTime::ETimeMode mode, double rate)
{
    if (mode != YTime::eModeGlobal)
    {
        m_timeMode = mode;
        m_frameRate = YTime::GetFrameRate(mode);
    }
    else if (rate != 0.0)
    {
        m_frameRate = rate;
        // The rate is stored as given, while the mode found may stand for one up to 0.001 away;
        // GetFramePeriod then goes by the mode.
        m_timeMode = YTime::ConvertFrameRateToTimeMode(rate, 0.001);
    }
    else
    {
        m_timeMode = YTime::GetGlobalTimeMode();
        m_frameRate = YTime::GetFrameRate(m_timeMode);
    }
}

YTime YStreamOptionsMotion::GetFramePeriod() const
{
    YTime period;
    // Without a mode the rate gives the length: at 12.5 frames a second, 1.0 / 12.5 is 0.08
    // seconds.
    if (m_timeMode != YTime::eModeGlobal)
        period.SetTime(0, 0, 0, 1, 0, m_timeMode);
    else
        period.SetSecondDouble(1.0 / m_frameRate);
    return period;
}

void YStreamOptionsMotion::SetASFScene(YObject* scene, bool owns)
{
    m_asfScene = scene;
    m_ownsASFScene = owns ? 1 : 0;
}

void YStreamOptionsMotion::SetOption(uint32_t index, EThreeStateOption value)
{
    if (index < uint32_t(eOptionCount)) m_options[index] = value;
}

YStreamOptionsMotion::EThreeStateOption YStreamOptionsMotion::GetOption(uint32_t index) const
{
    // An option nobody set and an index past the table both answer eNotSet, so a caller cannot
    // tell them apart.
    return index < uint32_t(eOptionCount) ? m_options[index] : eNotSet;
}

YString YStreamOptionsMotion::GetOptionName(uint32_t index) const
{
    return index < uint32_t(eOptionCount) ? YString(kMotionOptionNames[index]) : YString();
}

} // namespace ryxsdk_600

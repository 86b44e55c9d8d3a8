// Global time settings (modes standing for the process-wide ones, snapping, markers, copies) and
// global light settings (defaults, clamping setters, a restore that does not clamp, shadow planes).
#include "scene/tests/scenetest.h"

namespace
{

using namespace scenetest;

// Puts back the process-wide time mode and protocol a test changes.
class GlobalSettings : public SceneTest
{
protected:
    // Runs after each test, also when an ASSERT has left the body early, so a changed process-wide
    // mode cannot leak into the tests that follow.
    ~GlobalSettings() override
    {
        YTime::SetGlobalTimeMode(savedMode);
        YTime::SetGlobalTimeProtocol(savedProtocol);
    }
    // GoogleTest builds a new fixture for each test, and these initialisers run before the test
    // body, so they hold the values from before any change.
    YTime::ETimeMode savedMode = YTime::GetGlobalTimeMode();
    YTime::ETimeProtocol savedProtocol = YTime::GetGlobalTimeProtocol();
};

TEST_F(GlobalSettings, TimeDefaults)
{
    YRyxGlobalTimeSettings settings;
    EXPECT_EQ(settings.GetTimeMode(), YTime::eMode30);
    EXPECT_EQ(settings.GetTimeProtocol(), YTime::eProtocolFrameCount);
    EXPECT_FALSE(settings.GetSnapOnFrame());
    EXPECT_EQ(settings.GetSnapOnFrameMode(), YRyxGlobalTimeSettings::eNoSnap);
    EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
    // -1 stands for no current marker, since 0 is already a valid index.
    EXPECT_EQ(settings.GetCurrentTimeMarker(), -1);
}

TEST_F(GlobalSettings, ModeAndProtocolStandingForTheProcessWideOnes)
{
    struct Case
    {
        YTime::ETimeMode stored, global, expected;
    };
    // A stored eModeGlobal is looked up in the process-wide mode when read. If that is eModeGlobal
    // as well, the getter ends at eMode30. A real stored mode wins, as PAL does over a
    // process-wide 24.
    const Case modes[] = {
        {YTime::eModeGlobal, YTime::eModeGlobal, YTime::eMode30},
        {YTime::eModeGlobal, YTime::eMode24, YTime::eMode24},
        {YTime::eModePal, YTime::eMode24, YTime::eModePal},
    };
    for (const Case& c : modes)
    {
        YTime::SetGlobalTimeMode(c.global);
        YRyxGlobalTimeSettings settings;
        settings.SetTimeMode(c.stored);
        EXPECT_EQ(settings.GetTimeMode(), c.expected) << int(c.stored) << " " << int(c.global);
    }
    struct ProtocolCase
    {
        YTime::ETimeProtocol stored, global, expected;
    };
    // The same rule as for modes, with eProtocolFrameCount as the last resort when both sides say
    // global.
    const ProtocolCase protocols[] = {
        {YTime::eProtocolGlobal, YTime::eProtocolGlobal, YTime::eProtocolFrameCount},
        {YTime::eProtocolGlobal, YTime::eProtocolTimecode, YTime::eProtocolTimecode},
        {YTime::eProtocolTimecode, YTime::eProtocolFrameCount, YTime::eProtocolTimecode},
    };
    for (const ProtocolCase& c : protocols)
    {
        YTime::SetGlobalTimeProtocol(c.global);
        YRyxGlobalTimeSettings settings;
        settings.SetTimeProtocol(c.stored);
        EXPECT_EQ(settings.GetTimeProtocol(), c.expected) << int(c.stored) << " " << int(c.global);
    }
}

TEST_F(GlobalSettings, SnapModeIsKeptAsGiven)
{
    YRyxGlobalTimeSettings settings;
    // The mode is stored without a range check, and any value tried here other than 0 counts as
    // snapping.
    settings.SetSnapOnFrameMode(YRyxGlobalTimeSettings::ESnapOnFrameMode(3));
    EXPECT_TRUE(settings.GetSnapOnFrame());
    EXPECT_EQ(int(settings.GetSnapOnFrameMode()), 3);
    settings.SetSnapOnFrame(false);
    EXPECT_EQ(int(settings.GetSnapOnFrameMode()), 0);
    // Switching snapping off and on again does not bring back the earlier 3: off stores 0 and on
    // stores 1.
    settings.SetSnapOnFrame(true);
    EXPECT_EQ(int(settings.GetSnapOnFrameMode()), 1);
}

TEST_F(GlobalSettings, TimeMarkersAndTheCurrentMarker)
{
    YRyxGlobalTimeSettings settings;
    // With no markers, even index 0 is out of range.
    EXPECT_FALSE(settings.SetCurrentTimeMarker(0));
    EXPECT_EQ(settings.GetLastErrorID(), YRyxGlobalTimeSettings::eIndexOutOfRange);
    EXPECT_STREQ(settings.GetLastErrorString(), "Index out of range.");

    YRyxGlobalTimeSettings::YRyxTimeMarker marker;
    EXPECT_STREQ(marker.mName.ToChars(), "");
    EXPECT_EQ(marker.mTime.Get(), 0);
    EXPECT_FALSE(marker.mLoop);
    marker.mName = "Start";
    // The call returns the index of the new marker. The list keeps its own copy, so the same local
    // can be changed and added again for the second marker.
    EXPECT_EQ(settings.AddTimeMarker(marker), 0);
    marker.mName = "Loop";
    marker.mTime = Seconds(2);
    marker.mLoop = true;
    EXPECT_EQ(settings.AddTimeMarker(marker), 1);
    // Adding markers does not select one.
    EXPECT_EQ(settings.GetCurrentTimeMarker(), -1);

    // The getter returns a pointer to the stored marker, so writing through it changes the list
    // itself.
    settings.GetTimeMarker(0)->mTime = Seconds(1);
    EXPECT_EQ(settings.GetTimeMarker(0)->mTime.Get(), Seconds(1).Get());
    // The failed SetCurrentTimeMarker(0) above left the same message behind. Without clearing it,
    // the first check in the loop would pass even if GetTimeMarker reported nothing.
    settings.GetError().ClearLastError();
    // With two markers the valid indices are 0 and 1, so these are the nearest wrong ones on
    // either side.
    for (int bad : {-1, 2})
    {
        EXPECT_EQ(settings.GetTimeMarker(bad), nullptr);
        EXPECT_STREQ(settings.GetLastErrorString(), "Index out of range.");
        EXPECT_FALSE(settings.SetCurrentTimeMarker(bad));
    }
    EXPECT_TRUE(settings.SetCurrentTimeMarker(1));
    // A refused index leaves the earlier choice of 1 in place.
    EXPECT_FALSE(settings.SetCurrentTimeMarker(5));
    EXPECT_EQ(settings.GetCurrentTimeMarker(), 1);

    // A copy is deep: changing the source's markers leaves it alone.
    YRyxGlobalTimeSettings copy;
    // The target starts with three markers so that the count of 2 after the assignment shows its
    // list was replaced. Appending would give 5.
    copy.AddTimeMarker(marker);
    copy.AddTimeMarker(marker);
    copy.AddTimeMarker(marker);
    settings.SetTimeMode(YTime::eMode24);
    settings.SetSnapOnFrame(true);
    copy = settings;
    settings.GetTimeMarker(1)->mName = "Changed";
    ASSERT_EQ(copy.GetTimeMarkerCount(), 2);
    EXPECT_STREQ(copy.GetTimeMarker(0)->mName.ToChars(), "Start");
    EXPECT_STREQ(copy.GetTimeMarker(1)->mName.ToChars(), "Loop");
    EXPECT_TRUE(copy.GetTimeMarker(1)->mLoop);
    EXPECT_EQ(copy.GetCurrentTimeMarker(), 1);
    EXPECT_EQ(copy.GetTimeMode(), YTime::eMode24);
    EXPECT_TRUE(copy.GetSnapOnFrame());

    // Emptying the list also resets the current marker, as the old index 1 would point at nothing.
    settings.RemoveAllTimeMarkers();
    EXPECT_EQ(settings.GetTimeMarkerCount(), 0);
    EXPECT_EQ(settings.GetCurrentTimeMarker(), -1);
    copy.RestoreDefaultSettings();
    EXPECT_EQ(copy.GetTimeMarkerCount(), 0);
    EXPECT_EQ(copy.GetTimeMode(), YTime::eMode30);
    EXPECT_FALSE(copy.GetSnapOnFrame());
}

TEST_F(GlobalSettings, LightDefaults)
{
    YRyxGlobalLightSettings settings;
    EXPECT_EQ(settings.GetAmbientColor(), YRyxColor(0.4, 0.4, 0.4, 0.0));
    EXPECT_FALSE(settings.GetFogEnable());
    EXPECT_EQ(settings.GetFogColor(), YRyxColor(1.0, 1.0, 1.0, 0.0));
    EXPECT_EQ(int(settings.GetFogMode()), 0);
    // Compared exactly, since a default is stored as the literal and not computed.
    EXPECT_EQ(settings.GetFogStart(), 0.3);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
    EXPECT_EQ(settings.GetFogDensity(), 0.002);
    EXPECT_FALSE(settings.GetShadowEnable());
    EXPECT_EQ(settings.GetShadowIntensity(), 0.0);
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

TEST_F(GlobalSettings, LightClampingSetters)
{
    struct Case
    {
        const char* what;
        double start, end; // set in this order on default settings
        double expectedStart, expectedEnd;
    };
    // The start is held between 0 and the current end, and the end is never below the current
    // start. On defaults of 0.3 and 1000, a start of 5000 is cut to 1000 at once, before the end
    // is set; an end of 0.1 is raised to the start, 0.3.
    const Case fogCases[] = {
        {"start above the end", 5000, 1000, 1000, 1000},
        {"negative start", -1, 1000, 0, 1000},
        {"zero start", 0, 1000, 0, 1000},
        {"end below the start", 0.3, 0.1, 0.3, 0.3},
        {"end equal to the start", 5, 5, 5, 5},
        {"plain", 2, 50, 2, 50},
    };
    for (const Case& c : fogCases)
    {
        // A new object for each row, because each setter clamps against the value left by the
        // other.
        YRyxGlobalLightSettings settings;
        settings.SetFogStart(c.start);
        settings.SetFogEnd(c.end);
        EXPECT_EQ(settings.GetFogStart(), c.expectedStart) << c.what;
        EXPECT_EQ(settings.GetFogEnd(), c.expectedEnd) << c.what;
    }
    // Pairs of the value given and the value read back. The range is 0 to 300 with both ends
    // allowed, so 450 becomes 300 and -5 becomes 0, while 299.5 passes through without rounding.
    const double intensities[][2] = {{300, 300}, {450, 300}, {-5, 0}, {299.5, 299.5}, {0, 0}};
    for (const auto& intensity : intensities)
    {
        YRyxGlobalLightSettings settings;
        settings.SetShadowIntensity(intensity[0]);
        EXPECT_EQ(settings.GetShadowIntensity(), intensity[1]) << intensity[0];
    }
    YRyxGlobalLightSettings settings;
    // Density and fog mode have no limits: a negative density and the mode 9 come back as given.
    settings.SetFogDensity(-3.5);
    EXPECT_EQ(settings.GetFogDensity(), -3.5);
    settings.SetFogMode(YRyxGlobalLightSettings::EFogMode(9));
    EXPECT_EQ(int(settings.GetFogMode()), 9);
}

// Going through the setters would keep the old fog start when the restored end comes first.
TEST_F(GlobalSettings, LightRestoreDoesNotClamp)
{
    YRyxGlobalLightSettings settings;
    // The end has to be raised first. Against the default end of 1000, a start of 1500 would be
    // cut to 1000 and the test would lose its starting point.
    settings.SetFogEnd(2000);
    settings.SetFogStart(1500);
    settings.SetShadowIntensity(100);
    settings.AddShadowPlane({});
    // Setting the end to 1000 through its setter while the start is 1500 would raise it to 1500,
    // so the defaults have to be written directly.
    settings.RestoreDefaultSettings();
    EXPECT_EQ(settings.GetFogStart(), 0.3);
    EXPECT_EQ(settings.GetFogEnd(), 1000.0);
    EXPECT_EQ(settings.GetShadowIntensity(), 0.0);
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

TEST_F(GlobalSettings, ShadowPlanesAndCopies)
{
    YRyxGlobalLightSettings settings;
    EXPECT_EQ(settings.GetShadowPlane(0), nullptr);
    EXPECT_EQ(settings.GetLastErrorID(), YRyxGlobalLightSettings::eIndexOutOfRange);
    EXPECT_STREQ(settings.GetLastErrorString(), "Index out of range.");

    const YRyxGlobalLightSettings::YRyxShadowPlane plane;
    EXPECT_TRUE(plane.mEnable);
    EXPECT_EQ(plane.mOrigin, YRyxVector4(0, 0, 0, 0));
    // A new plane passes through the origin and faces up along Y.
    EXPECT_EQ(plane.mNormal, YRyxVector4(0, 1, 0, 0));
    settings.AddShadowPlane(plane);
    YRyxGlobalLightSettings::YRyxShadowPlane second;
    second.mEnable = false;
    second.mOrigin = YRyxVector4(1, 2, 3, 0);
    settings.AddShadowPlane(second);
    ASSERT_EQ(settings.GetShadowPlaneCount(), 2);
    // As with markers, the pointer leads to the stored plane; the copy checked further down must
    // carry this changed normal.
    settings.GetShadowPlane(0)->mNormal = YRyxVector4(0, 0, 1, 0);
    EXPECT_EQ(settings.GetShadowPlane(0)->mNormal, YRyxVector4(0, 0, 1, 0));
    EXPECT_EQ(settings.GetShadowPlane(-1), nullptr);
    EXPECT_EQ(settings.GetShadowPlane(2), nullptr);

    // The values set from here on differ from the defaults, so a field left out of the assignment
    // shows up in the copy. The fog end is not touched and should arrive as 1000.
    settings.SetAmbientColor(YRyxColor(0.1, 0.2, 0.3, 1.0));
    settings.SetFogEnable(true);
    settings.SetFogColor(YRyxColor(0.5, 0.5, 0.5, 0.5));
    settings.SetFogMode(YRyxGlobalLightSettings::EFogMode(2));
    settings.SetFogStart(10);
    settings.SetFogDensity(0.5);
    settings.SetShadowEnable(true);
    settings.SetShadowIntensity(42);
    YRyxGlobalLightSettings copy;
    // Three planes in the target against two in the source: the assignment must replace the list,
    // and appending would give 5.
    copy.AddShadowPlane(plane);
    copy.AddShadowPlane(plane);
    copy.AddShadowPlane(plane);
    copy = settings;
    // Changed after the assignment, so the copy must still read false for this plane. If both
    // shared their planes, it would read true.
    settings.GetShadowPlane(1)->mEnable = true;
    EXPECT_EQ(copy.GetAmbientColor(), YRyxColor(0.1, 0.2, 0.3, 1.0));
    EXPECT_TRUE(copy.GetFogEnable());
    EXPECT_EQ(copy.GetFogColor(), YRyxColor(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(int(copy.GetFogMode()), 2);
    EXPECT_EQ(copy.GetFogStart(), 10.0);
    EXPECT_EQ(copy.GetFogEnd(), 1000.0);
    EXPECT_EQ(copy.GetFogDensity(), 0.5);
    EXPECT_TRUE(copy.GetShadowEnable());
    EXPECT_EQ(copy.GetShadowIntensity(), 42.0);
    ASSERT_EQ(copy.GetShadowPlaneCount(), 2);
    EXPECT_EQ(copy.GetShadowPlane(0)->mNormal, YRyxVector4(0, 0, 1, 0));
    EXPECT_FALSE(copy.GetShadowPlane(1)->mEnable);
    EXPECT_EQ(copy.GetShadowPlane(1)->mOrigin, YRyxVector4(1, 2, 3, 0));
    settings.RemoveAllShadowPlanes();
    EXPECT_EQ(settings.GetShadowPlaneCount(), 0);
}

} // namespace

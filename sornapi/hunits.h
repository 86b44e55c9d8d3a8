// Time and units: HTime, HAngle, HDistance with the host's unit numberings, and HAnimControl, the
// playback range and current time. The user-interface units and the playback state belong to the
// host's scene (hscene.h) and return to their defaults with a new scene.
//
// The stand-in's choices:
// - times keep their value in their own unit, so a time converts only when asked (as); comparisons go
//   through seconds; an invalid unit counts as seconds;
// - the internal angle unit is radians (1) and the internal distance unit centimetres (6): every
//   angle and distance inside the scene is in them;
// - a new scene's user-interface units are film frames (6, 24 per second), degrees (2) and
//   centimetres (6); its playback range is frames 1 to 24 and its current time frame 1, in film frames;
// - setting a user-interface unit converts nothing; an invalid unit code is refused.
#pragma once

#include "sornapi/hstatus.h"

class HTime
{
public:
    // Units of the host's time settings, with their count per second.
    enum Unit : int
    {
        kInvalid = 0,
        kHours = 1,        // 1/3600
        kMinutes = 2,      // 1/60
        kSeconds = 3,      // 1
        kMilliseconds = 4, // 1000
        kGames = 5,        // 15
        kFilm = 6,         // 24
        kPALFrame = 7,     // 25
        kNTSCFrame = 8,    // 30
        kShowScan = 9,     // 48
        kPALField = 10,    // 50
        kNTSCField = 11,   // 60
        kLast = 12,
    };

    // Zero in the user-interface unit.
    HTime();
    HTime(double value, Unit unit);
    explicit HTime(double value);

    double value() const { return mValue; }
    Unit unit() const { return mUnit; }
    double as(Unit unit) const;
    void setValue(double value) { mValue = value; }
    // Keeps the time: the value is converted to the new unit.
    HStatus setUnit(Unit unit);

    bool operator==(const HTime& other) const { return seconds() == other.seconds(); }
    bool operator<(const HTime& other) const { return seconds() < other.seconds(); }
    bool operator<=(const HTime& other) const { return seconds() <= other.seconds(); }

    static Unit uiUnit();
    static HStatus setUIUnit(Unit unit);
    // How many of the unit make a second; 1 for an invalid unit.
    static double perSecond(Unit unit);

private:
    double seconds() const { return as(kSeconds); }

    double mValue = 0.0;
    Unit mUnit = kSeconds;
};

class HAngle
{
public:
    enum Unit : int
    {
        kInvalid = 0,
        kRadians = 1,
        kDegrees = 2,
        kAngMinutes = 3,
        kAngSeconds = 4,
        kLast = 5,
    };

    HAngle() = default;
    HAngle(double value, Unit unit) : mValue(value), mUnit(unit) {}

    double value() const { return mValue; }
    Unit unit() const { return mUnit; }
    double as(Unit unit) const;

    static Unit internalUnit() { return smInternalUnit; }
    // For tests: the internal unit that internalUnit reports (radians unless set).
    static void setInternalUnit(Unit unit) { smInternalUnit = unit; }
    static Unit uiUnit();
    static HStatus setUIUnit(Unit unit);

private:
    double mValue = 0.0;
    Unit mUnit = kRadians;
    inline static Unit smInternalUnit = kRadians;
};

class HDistance
{
public:
    // The host's numbering, with centimetres per unit.
    enum Unit : int
    {
        kInvalid = 0,
        kInches = 1,      // 2.54
        kFeet = 2,        // 30.48
        kYards = 3,       // 91.44
        kMiles = 4,       // 160934.4
        kMillimeters = 5, // 0.1
        kCentimeters = 6, // 1
        kKilometers = 7,  // 100000
        kMeters = 8,      // 100
        kLast = 9,
    };

    HDistance() = default;
    HDistance(double value, Unit unit) : mValue(value), mUnit(unit) {}

    double value() const { return mValue; }
    Unit unit() const { return mUnit; }
    double as(Unit unit) const;

    static Unit internalUnit() { return kCentimeters; }
    static Unit uiUnit();
    static HStatus setUIUnit(Unit unit);
    // Centimetres per unit; 1 for an invalid unit.
    static double centimetres(Unit unit);

private:
    double mValue = 0.0;
    Unit mUnit = kCentimeters;
};

class HAnimControl
{
public:
    static HTime minTime();
    static HTime maxTime();
    static HStatus setMinTime(const HTime& time);
    static HStatus setMaxTime(const HTime& time);
    static HTime currentTime();
    static HStatus setCurrentTime(const HTime& time);
};

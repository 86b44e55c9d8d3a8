/*
 * Converts times, angles and distances between units, and reads and writes the interface units and
 * playback times kept in the host scene's settings. Each quantity converts through one base
 * (seconds, radians or centimetres) by a factor per unit. The static getters and setters go to the
 * shared settings on every call, so nothing is cached here. A time built without a unit takes the
 * interface unit of that moment and keeps it when the setting changes later.
 */
#include "sornapi/hunits.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

#include <cmath>

namespace
{
HSceneSettings& settings()
{
    return HHost::instance().scene().settings();
}

// Degrees per radian.
constexpr double kDegreesPerRadian = 57.29577951308232;
} // namespace

HTime::HTime() : mUnit(uiUnit()) {}

HTime::HTime(double value, Unit unit) : mValue(value), mUnit(unit) {}

HTime::HTime(double value) : mValue(value), mUnit(uiUnit()) {}

double HTime::perSecond(Unit unit)
{
    // Indexed by the enum's numbers, so a new unit needs its entry at the matching position; slot
    // 0 only fills the place of kInvalid.
    static const double kPerSecond[kLast] = {1.0,  1.0 / 3600.0, 1.0 / 60.0, 1.0,  1000.0, 15.0,
                                             24.0, 25.0,         30.0,       48.0, 50.0,   60.0};
    return unit > kInvalid && unit < kLast ? kPerSecond[unit] : 1.0;
}

double HTime::as(Unit unit) const
{
    // Skips the division and multiplication, whose rounding could alter a value that needs no
    // conversion.
    if (unit == mUnit) return mValue;
    // 12 film frames as PAL fields: 12 / 24 * 50 = 25.
    return mValue / perSecond(mUnit) * perSecond(unit);
}

HStatus HTime::setUnit(Unit unit)
{
    if (unit <= kInvalid || unit >= kLast) return HStatus::kInvalidParameter;
    // Must come before the unit changes, because as() converts from mUnit.
    mValue = as(unit);
    mUnit = unit;
    return HStatus::kSuccess;
}

HTime::Unit HTime::uiUnit()
{
    return settings().timeUnit;
}

HStatus HTime::setUIUnit(Unit unit)
{
    if (unit <= kInvalid || unit >= kLast) return HStatus::kInvalidParameter;
    settings().timeUnit = unit;
    return HStatus::kSuccess;
}

double HAngle::as(Unit unit) const
{
    auto perRadian = [](Unit u)
    {
        switch (u)
        {
        case kDegrees:
            return kDegreesPerRadian;
        case kAngMinutes:
            return kDegreesPerRadian * 60.0;
        case kAngSeconds:
            return kDegreesPerRadian * 3600.0;
        default:
            return 1.0;
        }
    };
    return unit == mUnit ? mValue : mValue / perRadian(mUnit) * perRadian(unit);
}

HAngle::Unit HAngle::uiUnit()
{
    return settings().angleUnit;
}

HStatus HAngle::setUIUnit(Unit unit)
{
    if (unit <= kInvalid || unit >= kLast) return HStatus::kInvalidParameter;
    settings().angleUnit = unit;
    return HStatus::kSuccess;
}

double HDistance::centimetres(Unit unit)
{
    static const double kCentimetres[kLast] = {1.0, 2.54, 30.48, 91.44, 160934.4, 0.1, 1.0, 100000.0, 100.0};
    return unit > kInvalid && unit < kLast ? kCentimetres[unit] : 1.0;
}

double HDistance::as(Unit unit) const
{
    // The factors are centimetres per unit, so the order is the reverse of HTime's: 1 foot in
    // inches is 1 * 30.48 / 2.54 = 12.
    return unit == mUnit ? mValue : mValue * centimetres(mUnit) / centimetres(unit);
}

HDistance::Unit HDistance::uiUnit()
{
    return settings().distanceUnit;
}

HStatus HDistance::setUIUnit(Unit unit)
{
    if (unit <= kInvalid || unit >= kLast) return HStatus::kInvalidParameter;
    settings().distanceUnit = unit;
    return HStatus::kSuccess;
}

HTime HAnimControl::minTime()
{
    return settings().minTime;
}

HTime HAnimControl::maxTime()
{
    return settings().maxTime;
}

HTime HAnimControl::currentTime()
{
    return settings().currentTime;
}

namespace
{
HStatus store(HTime& slot, const HTime& time)
{
    // Tested in seconds, so a finite count of hours that overflows on conversion is refused along
    // with NaN and infinity; the slot then keeps its old time.
    if (!std::isfinite(time.as(HTime::kSeconds))) return HStatus::kInvalidParameter;
    slot = time;
    return HStatus::kSuccess;
}
} // namespace

HStatus HAnimControl::setMinTime(const HTime& time)
{
    return store(settings().minTime, time);
}

HStatus HAnimControl::setMaxTime(const HTime& time)
{
    return store(settings().maxTime, time);
}

HStatus HAnimControl::setCurrentTime(const HTime& time)
{
    return store(settings().currentTime, time);
}

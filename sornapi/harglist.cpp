/*
 * Reads one word of a command by index, as plain text or through HString's parsers, and reports
 * the outcome through an optional status pointer.
 */
#include "sornapi/harglist.h"

namespace
{
void report(HStatus* status, bool ok)
{
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
}
} // namespace

HString HArgList::asString(unsigned index, HStatus* status) const
{
    const bool ok = index < mArgs.size();
    report(status, ok);
    return ok ? mArgs[index] : HString();
}

int HArgList::asInt(unsigned index, HStatus* status) const
{
    int value = 0;
    // The index test stands first, so that && stops before mArgs[index] could be read past the
    // end; ok then covers both a bad index and text that does not parse.
    const bool ok = index < mArgs.size() && HString::parseInt(mArgs[index].str(), value);
    report(status, ok);
    return ok ? value : 0;
}

bool HArgList::asBool(unsigned index, HStatus* status) const
{
    bool value = false;
    const bool ok = index < mArgs.size() && HString::parseBool(mArgs[index].str(), value);
    report(status, ok);
    return ok && value;
}

double HArgList::asDouble(unsigned index, HStatus* status) const
{
    double value = 0.0;
    const bool ok = index < mArgs.size() && HString::parseDouble(mArgs[index].str(), value);
    report(status, ok);
    return ok ? value : 0.0;
}

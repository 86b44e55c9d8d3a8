/*
 * Turns a status code into its fixed English text and sends that, after the caller's own words, to
 * the host's error output.
 */
#include "sornapi/hstatus.h"

#include "sornapi/hhost.h"
#include "sornapi/hstring.h"

HString HStatus::errorString() const
{
    switch (mCode)
    {
    case kSuccess:
        return "Success";
    case kInvalidParameter:
        return "Invalid parameter";
    case kNotFound:
        return "Not found";
    case kFailure:
        break;
    }
    // A code value outside the enum also ends up here.
    return "Failure";
}

void HStatus::perror(const char* text) const
{
    HHost::instance().showError(std::string(text ? text : "") + ": " + errorString().asChar());
}

void HStatus::perror(const HString& text) const
{
    perror(text.asChar());
}

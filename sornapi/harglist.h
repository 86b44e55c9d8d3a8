// HArgList: the arguments the host hands a plug-in command, one text per word of the command string.
//
// The stand-in's choices: an argument is the word's text after quotes, variables and backticks were
// resolved. The conversions read the whole text with HString's rules (hstring.h); text that is no
// number (or no boolean) yields 0, 0.0 or false and a failure status, and so does an index past the end.
#pragma once

#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"

#include <vector>

class HArgList
{
public:
    HArgList() = default;
    explicit HArgList(std::vector<HString> args) : mArgs(std::move(args)) {}

    unsigned length() const { return static_cast<unsigned>(mArgs.size()); }
    HString asString(unsigned index, HStatus* status = nullptr) const;
    int asInt(unsigned index, HStatus* status = nullptr) const;
    bool asBool(unsigned index, HStatus* status = nullptr) const;
    double asDouble(unsigned index, HStatus* status = nullptr) const;

private:
    std::vector<HString> mArgs;
};

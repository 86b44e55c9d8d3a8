// HFileObject: the host's description of a file chosen in its file dialogs, handed to translators.
//
// The stand-in's choices: the object only holds the path it was given, touching no file; name() is
// the text after the last "/", and the whole path when there is none.
#pragma once

#include "sornapi/hstring.h"

class HFileObject
{
public:
    HFileObject() = default;
    explicit HFileObject(const HString& fullName) : mFullName(fullName) {}

    void setFullName(const HString& fullName) { mFullName = fullName; }
    HString fullName() const { return mFullName; }
    HString name() const;

private:
    HString mFullName;
};

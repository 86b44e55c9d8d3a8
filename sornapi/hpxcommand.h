// HPxCommand: the base of a plug-in command. The host makes one object per call through the
// registered creator, calls doIt once, takes the result and deletes the object.
//
// The stand-in's choices: a command is never undoable; a later setResult replaces an earlier one;
// displayError writes "Error: <text>" as one line to the host's error output and records the text;
// displayWarning the same with "Warning: ".
#pragma once

#include "sornapi/harglist.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"
#include "sornapi/hvalue.h"

class HPxCommand
{
public:
    HPxCommand() = default;
    HPxCommand(const HPxCommand&) = delete;
    HPxCommand& operator=(const HPxCommand&) = delete;
    virtual ~HPxCommand();

    virtual HStatus doIt(const HArgList& args) = 0;
    virtual bool isUndoable() const { return false; }

    void setResult(const HString& text) { mResult = HValue::ofString(text.str()); }
    void setResult(const char* text) { setResult(HString(text)); }
    void setResult(int value) { mResult = HValue::ofInt(value); }
    void setResult(const HDoubleArray& values) { mResult = HValue::ofDoubles(values.items()); }
    // No result again (takes no memory).
    void clearResult() { mResult = HValue(); }
    // The result the host takes after doIt.
    const HValue& result() const { return mResult; }

    static void displayError(const HString& text);
    static void displayWarning(const HString& text);

private:
    // The host takes the result as it is (a command that succeeded does not fail for want of memory
    // to copy its result).
    friend class HInterpreter;
    HValue mResult;
};

using HCommandCreator = HPxCommand* (*)();

// HStatus: the outcome of a host call (success, failure, not-found) and its error text.
// It holds only its code (trivially copyable), so it crosses the plug-in's C entry points by value.
#pragma once

class HString;

class HStatus
{
public:
    // The codes the stand-in produces; the numbers are fixed because plug-ins compare them.
    enum Code
    {
        kSuccess = 0,
        kFailure = 1,
        kNotFound = 7,
    };

    HStatus() = default;
    HStatus(Code code) : mCode(code) {}

    Code statusCode() const { return mCode; }
    bool error() const { return mCode != kSuccess; }
    explicit operator bool() const { return mCode == kSuccess; }
    bool operator==(const HStatus& other) const { return mCode == other.mCode; }
    bool operator==(Code code) const { return mCode == code; }

    // "Success", "Failure" or "Not found".
    HString errorString() const;
    // Writes "<text>: <error text>" as one line to the host's error output (and the host's record).
    void perror(const char* text) const;
    void perror(const HString& text) const;

private:
    Code mCode = kSuccess;
};

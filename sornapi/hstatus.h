// HStatus: the outcome of a host call (success, failure, invalid parameter, not-found) and its error text.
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
        // an argument the call refuses, such as an attribute whose name the node already uses
        kInvalidParameter = 3,
        kNotFound = 7,
    };

    HStatus() = default;
    HStatus(Code code) : mCode(code) {}

    Code statusCode() const { return mCode; }
    bool error() const { return mCode != kSuccess; }
    explicit operator bool() const { return mCode == kSuccess; }
    bool operator==(const HStatus& other) const { return mCode == other.mCode; }
    bool operator==(Code code) const { return mCode == code; }

    // "Success", "Failure", "Invalid parameter" or "Not found".
    HString errorString() const;
    // Writes "<text>: <error text>" as one line to the host's error output (and the host's record).
    void perror(const char* text) const;
    void perror(const HString& text) const;

private:
    Code mCode = kSuccess;
};

// Sets *status, when given, to success or failure and returns value: how host calls with an optional
// status argument answer.
template <typename T> T hAnswer(HStatus* status, bool ok, T value)
{
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
    return value;
}

// YRyxPlug: the interface base of the SDK's objects, with its two construction hooks.
#pragma once

namespace ryxsdk_600
{

class YRyxPlug
{
public:
    virtual void Construct() {}
    virtual void Destruct() {}

protected:
    // Not virtual: SDK objects are deleted through their own classes, never through this base.
    ~YRyxPlug() = default;
};

} // namespace ryxsdk_600

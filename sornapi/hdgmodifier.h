// HDGModifier: connections queued and made together by doIt, in the order queued.
//
// The stand-in's choices: doIt stops at the first connection the scene refuses (hscene.h), leaving
// the ones before it made, and fails; what it made is not undone; the queue is emptied either way.
#pragma once

#include "sornapi/hplug.h"
#include "sornapi/hstatus.h"

#include <vector>

class HDGModifier
{
public:
    HStatus connect(const HPlug& source, const HPlug& destination);
    HStatus disconnect(const HPlug& source, const HPlug& destination);
    HStatus doIt();

private:
    struct Change
    {
        HPlug source;
        HPlug destination;
        bool connect;
    };
    std::vector<Change> mQueue;
};

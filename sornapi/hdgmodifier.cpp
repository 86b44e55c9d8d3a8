/*
 * Null plugs are turned away when a change is queued; everything else is judged only when doIt
 * hands the changes to the scene one by one. A kSuccess from connect or disconnect therefore says
 * nothing about whether the scene will accept the change.
 */
#include "sornapi/hdgmodifier.h"

#include "sornapi/hhost.h"
#include "sornapi/hscene.h"

HStatus HDGModifier::connect(const HPlug& source, const HPlug& destination)
{
    if (source.isNull() || destination.isNull()) return HStatus::kInvalidParameter;
    mQueue.push_back({source, destination, true});
    return HStatus::kSuccess;
}

HStatus HDGModifier::disconnect(const HPlug& source, const HPlug& destination)
{
    if (source.isNull() || destination.isNull()) return HStatus::kInvalidParameter;
    mQueue.push_back({source, destination, false});
    return HStatus::kSuccess;
}

HStatus HDGModifier::doIt()
{
    std::vector<Change> queue;
    queue.swap(mQueue);
    HScene& scene = HHost::instance().scene();
    for (const Change& change : queue)
    {
        std::string error;
        const bool done = change.connect ? scene.connect(change.source, change.destination, error)
                                         : scene.disconnect(change.source, change.destination);
        if (!done)
        {
            // A refused disconnection fails without a message, because scene.disconnect is given
            // no error text to fill.
            if (!error.empty()) HHost::instance().showError(error);
            return HStatus::kFailure;
        }
    }
    return HStatus::kSuccess;
}

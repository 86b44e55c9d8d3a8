#include "sornapi/hobject.h"

#include "sornapi/hhost.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"

bool HObject::hasFn(HFn::Type type) const
{
    if (isNull() || type == HFn::kInvalid) return false;
    if (HKinds::derives(mType, type)) return true;
    // a scene node may answer for further kinds of its own
    const HSceneNode* node = HHost::instance().scene().node(*this);
    return node && node->hasFn(type);
}

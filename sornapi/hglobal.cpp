#include "sornapi/hglobal.h"

#include "sornapi/hattribute.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hselection.h"

namespace
{
// Runs the command; on success hands the result to convert, whose failure fails the call.
template <typename Convert>
HStatus run(const HString& command, bool displayEnabled, bool undoEnabled, Convert convert)
{
    HHost& host = HHost::instance();
    HValue value;
    HStatus status = host.execute(command.str(), displayEnabled, undoEnabled, value);
    if (status && !convert(value))
    {
        host.showError("result of \"" + command.str() + "\" is " + HValue::kindName(value.kind()) +
                       ", not the kind asked for");
        status = HStatus::kFailure;
    }
    return status;
}
} // namespace

HStatus HGlobal::executeCommand(const HString& command, bool displayEnabled, bool undoEnabled)
{
    return run(command, displayEnabled, undoEnabled, [](const HValue&) { return true; });
}

HStatus HGlobal::executeCommand(const HString& command, HStringArray& result, bool displayEnabled,
                                bool undoEnabled)
{
    result.clear();
    return run(command, displayEnabled, undoEnabled,
               [&](const HValue& value)
               {
                   for (const std::string& text : value.texts())
                       result.append(HString(text));
                   return true;
               });
}

HStatus HGlobal::executeCommand(const HString& command, int& result, bool displayEnabled, bool undoEnabled)
{
    result = 0;
    HStatus status =
        run(command, displayEnabled, undoEnabled, [&](const HValue& value) { return value.toInt(result); });
    if (!status) result = 0;
    return status;
}

HStatus HGlobal::executeCommand(const HString& command, double& result, bool displayEnabled, bool undoEnabled)
{
    result = 0.0;
    HStatus status = run(command, displayEnabled, undoEnabled,
                         [&](const HValue& value) { return value.toDouble(result); });
    if (!status) result = 0.0;
    return status;
}

HStatus HGlobal::executeCommand(const HString& command, HIntArray& result, bool displayEnabled,
                                bool undoEnabled)
{
    result.clear();
    std::vector<int> values;
    HStatus status =
        run(command, displayEnabled, undoEnabled, [&](const HValue& value) { return value.toInts(values); });
    if (status) result = HIntArray(values);
    return status;
}

HStatus HGlobal::executeCommand(const HString& command, HDoubleArray& result, bool displayEnabled,
                                bool undoEnabled)
{
    result.clear();
    std::vector<double> values;
    HStatus status = run(command, displayEnabled, undoEnabled,
                         [&](const HValue& value) { return value.toDoubles(values); });
    if (status) result = HDoubleArray(values);
    return status;
}

HStatus HGlobal::getActiveSelectionList(HSelectionList& list)
{
    list = HSelectionList(HHost::instance().scene().selection());
    return HStatus::kSuccess;
}

HStatus HGlobal::setActiveSelectionList(const HSelectionList& list)
{
    // items naming what was deleted are left out
    HHost::instance().scene().setSelection(list.items());
    return HStatus::kSuccess;
}

HStatus HGlobal::deleteNode(const HObject& object)
{
    HScene& scene = HHost::instance().scene();
    if (const HSceneNode* node = scene.node(object))
    {
        scene.remove(node->serial);
        return HStatus::kSuccess;
    }
    return HAttribute::forget(object) ? HStatus::kSuccess : HStatus::kFailure;
}

/*
 * Runs command strings for plug-in code through the one HHost, and reads or changes that host's
 * scene for selections, set membership and deletion. The overloads that take a command share the
 * helper run, which executes the text and then passes the resulting HValue to a conversion chosen
 * by the overload. Results are emptied before the command starts, so a failure cannot leave a
 * caller's old values behind. The scene functions work on node serials and turn them back into
 * objects only at the end.
 */
#include "sornapi/hglobal.h"

#include "sornapi/hattribute.h"
#include "sornapi/hhost.h"
#include "sornapi/hscene.h"
#include "sornapi/hselection.h"

#include <algorithm>

namespace
{
// Runs the command; on success hands the result to convert, whose failure fails the call.
template <typename Convert>
HStatus run(const HString& command, bool displayEnabled, bool undoEnabled, Convert convert)
{
    HHost& host = HHost::instance();
    HValue value;
    HStatus status = host.execute(command.str(), displayEnabled, undoEnabled, value);
    // Conversion is tried only after a successful command. When it fails, the command has already
    // run and its effects stay; its record entry keeps the success status, and only the caller
    // sees a failure.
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
    // The conversion ends in true whatever the value holds, so here only the command itself can
    // fail the call.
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
    // The conversion writes straight into the caller's variable, so whatever a failed one left
    // there is reset.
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
    // Converting into a local vector keeps a partly converted list away from the caller: result is
    // filled only on success and otherwise stays cleared.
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

// Gathers set serials in two lists, direct holders and shading groups inherited from a parent
// transform, then sorts each and appends the second after the first without repeats.
HStatus HGlobal::getAssociatedSets(const HSelectionList& list, HObjectArray& sets)
{
    const HScene& scene = HHost::instance().scene();
    std::vector<std::uint64_t> found;
    std::vector<std::uint64_t> inherited;
    // With wholeShadingOnly the search is narrowed to shading groups and to members without a
    // component, so faces assigned on a transform do not count for its shape.
    const auto holding = [&](std::uint64_t node, const HNodePath& path, bool wholeShadingOnly)
    {
        std::vector<std::uint64_t>& into = wholeShadingOnly ? inherited : found;
        for (std::uint64_t set : scene.setsHolding(node))
        {
            if (wholeShadingOnly && !scene.node(set)->hasFn(HFn::kShadingGroup)) continue;
            // The path must match as well as the node, since one node can be reached by several
            // paths. The break adds a set once per search however many of its members match.
            for (const HSelectionItem* member : scene.node(set)->set->on(node))
                if (member->path == path && (!wholeShadingOnly || member->component.isNull()) &&
                    scene.memberExists(*member))
                {
                    into.push_back(set);
                    break;
                }
        }
    };
    for (const HSelectionItem& wanted : list.items())
    {
        holding(wanted.node, wanted.path, false);
        // a shape is shaded by a whole-object assignment of the transform above it on its path
        const HSceneNode* n = scene.node(wanted.node);
        // For a shape with path {T, S}, size 2, this looks up node T with path {T}. A path of one
        // node has no transform above it, and an item naming a component inherits nothing.
        if (n && (n->mesh || n->surface) && wanted.component.isNull() && wanted.path.size() >= 2)
            holding(wanted.path[wanted.path.size() - 2],
                    HNodePath(wanted.path.begin(), wanted.path.end() - 1), true);
    }
    // an item's own sets first: a shape's own shading group shades it before its transform's does
    for (std::vector<std::uint64_t>* list : {&found, &inherited})
    {
        // std::unique drops only neighbouring repeats, so the sort must come first; the binary
        // search below also relies on found being sorted.
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    sets.clear();
    for (std::uint64_t set : found)
        sets.append(scene.node(set)->object());
    // With found {4, 9} and inherited {4, 7} the result is 4, 9, 7: set 4 is not listed twice.
    for (std::uint64_t set : inherited)
        if (!std::binary_search(found.begin(), found.end(), set)) sets.append(scene.node(set)->object());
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
    // An object that is no scene node falls through to the dynamic attributes, whose answer
    // decides the status.
    if (const HSceneNode* node = scene.node(object))
    {
        scene.remove(node->serial);
        return HStatus::kSuccess;
    }
    return HAttribute::forget(object) ? HStatus::kSuccess : HStatus::kFailure;
}

/*
 * Carries out script commands that make, name, select, parent and connect nodes, and a few that
 * read or write scene settings and host preferences. Each method takes a parsed call, turns its
 * texts into nodes, items or plugs through the scene, changes the scene, and gives back a value or
 * an error text that starts with the command's name. The usual order is to resolve and check the
 * arguments first and change the scene after, since nothing here rolls a change back by itself.
 * The parent and camera-rig commands share one way of moving a node, and node creation by type
 * shares another helper. The methods take it that the call already holds the arguments and flag
 * values they index.
 */
#include "sornapi/hnodecommands.h"

#include "sornapi/hhost.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hkinds.h"
#include "sornapi/hscene.h"
#include "sornapi/hstring.h"
#include "sornapi/hunits.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace
{
// Takes the message by value, so a caller may build it from the very error string that is
// overwritten here.
HStatus nodeFail(std::string& error, std::string message)
{
    error = std::move(message);
    return HStatus::kFailure;
}

// The item of a name, a path or a component, with the command's name before any error.
bool item(HScene& scene, const HCall& call, const std::string& text, HSelectionItem& out, std::string& error)
{
    // The error leaves here complete with its prefix, so callers return kFailure directly and do
    // not pass it through nodeFail, which would need a second prefix.
    if (scene.resolveItem(text, out, error)) return true;
    error = call.verb + ": " + error;
    return false;
}

std::string pathName(const HScene& scene, const HSceneNode& node)
{
    // A node with several paths is named by the first one; a node without a path goes by its bare
    // name.
    const std::vector<HNodePath> paths = scene.pathsTo(node.serial);
    return paths.empty() ? node.name : scene.partialPathName(paths.front());
}

HSelectionItem itemOf(const HScene& scene, const HSceneNode& node)
{
    HSelectionItem out;
    out.node = node.serial;
    // Takes the first path of a hierarchy node, so pathsTo must give at least one for it. Other
    // nodes keep an empty path.
    if (node.isDag()) out.path = scene.pathsTo(node.serial).front();
    return out;
}

// Gives false both for an attribute the node lacks and for a refused write; the scene's reason is
// dropped, so a caller that needs one must word it itself.
bool setNumber(HScene& scene, const HSceneNode& node, const char* name, double value)
{
    const HAttributePtr attribute = node.findAttribute(name);
    std::string ignored;
    return attribute && scene.writeNumber(HPlug(node.object(), HPlug::stepsTo(attribute)), value, ignored);
}

// A node of a kind by its type name, named as asked, under a parent named by text.
HStatus makeNode(HHost& host, const HCall& call, HFn::Type kind, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    // Serial 0 stands for no parent asked for and is passed on as such when -p is absent.
    std::uint64_t parent = 0;
    if (const HFlagUse* p = call.flag("p"))
    {
        HNodePath path;
        if (!scene.resolve(p->args[0], parent, path, error)) return nodeFail(error, call.verb + ": " + error);
    }
    HSceneNode* made = scene.createWithParent(kind, parent, false, error);
    if (!made) return nodeFail(error, call.verb + ": " + error);
    // The name is applied after creation, so a refused name has to remove the node just made
    // before the command fails.
    if (const HFlagUse* n = call.flag("n"); n && !scene.rename(made->serial, n->args[0], false, error))
    {
        scene.remove(made->serial);
        return nodeFail(error, call.verb + ": " + error);
    }
    // Read from the node after the rename, so the script gets the name the node really bears.
    result = HValue::ofString(made->name);
    return HStatus::kSuccess;
}

// Takes a node from under its parent on the path and puts it under another (0: the top). When
// moved is given, it gets the node's full path under the new parent before anything moves.
bool reparent(HScene& scene, const HNodePath& path, std::uint64_t parent, std::string& error,
              HValue* moved = nullptr)
{
    // The path, not the node alone, tells which parent is left: the entry before the last one. A
    // path of one entry means the node stands at the top.
    const std::uint64_t child = path.back();
    const std::uint64_t old = path.size() > 1 ? path[path.size() - 2] : 0;
    // a name the new parent has already gets the first free number, as a host does
    const std::string base = scene.node(child)->name;
    // With "arm" and "arm1" already under the new parent, "arm" becomes "arm2". The number is
    // added to the whole name, so a clashing "arm1" is tried as "arm11". The check on old and
    // parent keeps a node from clashing with itself when its parent does not change.
    std::string chosen = base;
    for (int n = 1; old != parent && scene.hasChildNamed(parent, chosen); ++n)
        chosen = base + std::to_string(n);
    // Filled even when the parent stays the same, so the caller has a result on both ways out. At
    // the top the path is just "|" and the name.
    if (moved)
        *moved = HValue::ofStrings(
            {(parent == 0 ? std::string() : scene.fullPathName(scene.pathsTo(parent).front())) + "|" + chosen});
    if (old == parent) return true;
    return scene.moveNode(path, parent, chosen, error);
}
} // namespace

HStatus HNodeCommands::createNode(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    const HKindInfo* info = HKinds::byName(call.args[0]);
    // A base kind that no node has as its own gets the same error as an unknown name.
    if (!info || !info->creatable) return nodeFail(error, "createNode: there is no node type \"" + call.args[0] + "\"");
    return makeNode(host, call, info->code, result, error);
}

HStatus HNodeCommands::shadingNode(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    struct Known
    {
        const char* type;
        const char* flag;
        HFn::Type kind;
    };
    // Each type is tied to the one flag it must be made with, although the type alone fixes the
    // kind: "phong" without -as fails, and the error names the flag to give.
    static const Known known[] = {
        {"file", "at", HFn::kFileTexture},          {"layeredTexture", "at", HFn::kLayeredTexture},
        {"place2dTexture", "au", HFn::kPlacement2d}, {"lambert", "as", HFn::kLambert},
        {"phong", "as", HFn::kPhong},                {"blinn", "as", HFn::kBlinn},
    };
    for (const Known& k : known)
        if (call.args[0] == k.type)
        {
            if (!call.flag(k.flag))
                return nodeFail(error, "shadingNode: \"" + call.args[0] + "\" is made with -" + k.flag);
            return makeNode(host, call, k.kind, result, error);
        }
    return nodeFail(error, "shadingNode: there is no shading node type \"" + call.args[0] + "\"");
}

HStatus HNodeCommands::namespaceCommand(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    if (const HFlagUse* add = call.flag("add"))
    {
        const std::string& name = add->args[0];
        // A name without a leading colon is put under the root: "props" becomes ":props". The
        // empty test comes first because front() needs at least one character.
        if (!scene.addNamespace(!name.empty() && name.front() == ':' ? name : ":" + name, error))
            return nodeFail(error, "namespace: " + error);
        // Counts on the scene putting the namespace it adds at the end of its list.
        result = HValue::ofString(scene.namespaces().back());
        return HStatus::kSuccess;
    }
    if (const HFlagUse* set = call.flag("set"))
    {
        if (!scene.setCurrentNamespace(set->args[0], error)) return nodeFail(error, "namespace: " + error);
        return HStatus::kSuccess;
    }
    return nodeFail(error, "namespace: give -add or -set");
}

HStatus HNodeCommands::namespaceInfo(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    const HScene& scene = host.scene();
    if (call.flag("lon"))
        result = HValue::ofStrings(scene.namespaces());
    else if (call.flag("currentNamespace"))
        result = HValue::ofStrings({scene.currentNamespace().empty() ? ":" : scene.currentNamespace()});
    else
        return nodeFail(error, "namespaceInfo: give -lon or -currentNamespace");
    return HStatus::kSuccess;
}

// Works out the new selection in a local list and hands it to the scene in one call at the end.
// Without a mode flag the items replace the selection; -add appends those not yet held, -d drops
// those held, and -tgl does one or the other for each item. With a and b selected, -tgl on a and c
// leaves b, c.
HStatus HNodeCommands::select(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HScene& scene = host.scene();
    const bool toggle = call.flag("tgl") != nullptr;
    const bool adding = call.flag("add") != nullptr;
    const bool removing = call.flag("d") != nullptr;
    // -cl is not counted, as it may go with a mode: it only makes the start list empty.
    if (int(toggle) + int(adding) + int(removing) + int(call.flag("r") != nullptr) > 1)
        return nodeFail(error, "select: give one of -tgl, -r, -add and -d");
    // every item resolves before the selection changes
    std::vector<HSelectionItem> items;
    for (const std::string& text : call.args)
    {
        HSelectionItem found;
        if (!item(scene, call, text, found, error)) return HStatus::kFailure;
        items.push_back(std::move(found));
    }
    std::vector<HSelectionItem> now = call.flag("cl") ? std::vector<HSelectionItem>() : scene.selection();
    // Replacing needs at least one item: a call without items, even with -r, leaves the selection
    // as it was unless -cl is given.
    if (!toggle && !adding && !removing && !call.args.empty()) now.clear();
    // components are new objects each time: an item is the same when its texts are (hashed)
    std::unordered_map<std::string, std::size_t> held;
    // Dropped items are only marked, because held stores positions in now and erasing at once
    // would shift them.
    std::vector<bool> kept(now.size(), true);
    auto key = [&](const HSelectionItem& one)
    {
        std::string text;
        // The line break after each part keeps the borders between parts in the key, so that "ab",
        // "c" and "a", "bc" differ.
        for (const std::string& part : scene.itemTexts(one))
            text += part + '\n';
        return text;
    };
    for (std::size_t at = 0; at < now.size(); ++at)
        held.emplace(key(now[at]), at);
    for (const HSelectionItem& one : items)
    {
        const std::string text = key(one);
        const auto found = held.find(text);
        // The key leaves held together with the item, so an item named twice under -tgl is dropped
        // first and then appended again at the end.
        if (found != held.end() && (toggle || removing))
        {
            kept[found->second] = false;
            held.erase(found);
        }
        else if (found == held.end() && !removing)
        {
            held.emplace(text, now.size());
            now.push_back(one);
            kept.push_back(true);
        }
    }
    std::vector<HSelectionItem> left;
    for (std::size_t at = 0; at < now.size(); ++at)
        if (kept[at]) left.push_back(std::move(now[at]));
    now.swap(left);
    scene.setSelection(now);
    return HStatus::kSuccess;
}

HStatus HNodeCommands::parent(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    std::uint64_t child = 0;
    std::uint64_t above = 0;
    HNodePath childPath;
    HNodePath abovePath;
    if (!scene.resolve(call.args[0], child, childPath, error) || !scene.resolve(call.args[1], above, abovePath, error))
        return nodeFail(error, "parent: " + error);
    // An empty path marks a node outside the hierarchy. Both paths are tested before the target is
    // asked whether it is a transform.
    if (childPath.empty() || abovePath.empty() || !scene.node(above)->isTransform())
        return nodeFail(error, "parent: only hierarchy nodes move, and only under a transform");
    // The result is made before the move (the full path) so that no allocation after it can fail a
    // command whose node has moved; the shorter name the scene then allows replaces it if it can.
    HValue made;
    if (!reparent(scene, childPath, above, error, &made)) return nodeFail(error, "parent: " + error);
    try
    {
        // made is assigned only once the new value is complete, so running out of memory in
        // building it leaves the full path in place.
        made = HValue::ofStrings({pathName(scene, *scene.node(child))});
    }
    catch (const std::bad_alloc&)
    {
    }
    // The caller's result is written only here, so a failed move leaves it as it was.
    result = std::move(made);
    return HStatus::kSuccess;
}

HStatus HNodeCommands::connectAttr(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HScene& scene = host.scene();
    HPlug source;
    HPlug destination;
    if (!scene.plugFromText(call.args[0], source, error) || !scene.plugFromText(call.args[1], destination, error))
        return nodeFail(error, "connectAttr: " + error);
    HPlug old;
    // Without -f an existing source is left alone and connect decides. With it the old connection
    // goes first, except when it is the one asked for: then the command succeeds with nothing to
    // do.
    if (call.flag("f") && scene.sourceOf(destination, old))
    {
        if (old == source) return HStatus::kSuccess;
        scene.disconnect(old, destination);
    }
    if (!scene.connect(source, destination, error)) return nodeFail(error, "connectAttr: " + error);
    return HStatus::kSuccess;
}

// Has two forms: in edit mode it puts one item into an existing set, otherwise it makes a set from
// the items given. Both resolve their items before they change the scene, so a mistyped name costs
// nothing.
HStatus HNodeCommands::sets(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    if (call.mode == HCall::Mode::Edit)
    {
        std::uint64_t set = 0;
        HNodePath ignored;
        HSelectionItem member;
        if (!scene.resolve(call.args[0], set, ignored, error)) return nodeFail(error, "sets: " + error);
        if (!item(scene, call, call.args[1], member, error)) return HStatus::kFailure;
        const HSceneNode* target = scene.node(set);
        if (!target->set) return nodeFail(error, "sets: \"" + call.args[0] + "\" is no set");
        if (call.flag("forceElement"))
        {
            // the shading groups holding something on the member's node or, for a transform, its shapes;
            // a component leaves only the groups that hold it exactly
            std::vector<std::uint64_t> on = {member.node};
            // Only direct children are added, and only for a member that is a whole node. With the
            // shape of "ball" in group A, forcing "ball" into group B finds A through that shape.
            if (member.component.isNull() && scene.node(member.node)->isTransform())
                on.insert(on.end(), scene.node(member.node)->children.begin(), scene.node(member.node)->children.end());
            // The groups are gathered first and changed afterwards, so that removing members
            // cannot disturb the lists being walked.
            std::vector<std::uint64_t> groups;
            const auto take = [&](std::uint64_t other)
            {
                // The target set is left out, so forcing an item into the group it is already in
                // does not take it out first. Plain sets are left out too and keep their members.
                if (other != set && scene.node(other)->hasFn(HFn::kShadingGroup)) groups.push_back(other);
            };
            if (member.component.isNull())
                for (std::uint64_t node : on)
                    for (std::uint64_t other : scene.setsHolding(node))
                        take(other);
            else
                for (std::uint64_t other : scene.setsHoldingItem(member))
                    take(other);
            // The last argument follows the two searches above: true for a whole node, false for a
            // component.
            for (std::uint64_t other : groups)
                scene.removeMember(other, member, member.component.isNull());
        }
        if (!scene.addMember(set, member, error)) return nodeFail(error, "sets: " + error);
        return HStatus::kSuccess;
    }
    std::vector<HSelectionItem> members;
    for (const std::string& text : call.args)
    {
        HSelectionItem found;
        if (!item(scene, call, text, found, error)) return HStatus::kFailure;
        members.push_back(std::move(found));
    }
    const HFlagUse* renderable = call.flag("renderable");
    bool shading = false;
    if (renderable) HString::parseBool(renderable->args[0], shading);
    const HFlagUse* name = call.flag("name");
    HSceneNode* made =
        scene.create(shading ? HFn::kShadingGroup : HFn::kSet, name ? name->args[0] : std::string(), 0, false, error);
    if (!made) return nodeFail(error, "sets: " + error);
    const std::uint64_t serial = made->serial;
    // One refused member undoes the whole command: the new set is removed, not left half filled.
    for (const HSelectionItem& member : members)
        if (!scene.addMember(serial, member, error))
        {
            scene.remove(serial);
            return nodeFail(error, "sets: " + error);
        }
    result = HValue::ofString(scene.node(serial)->name);
    return HStatus::kSuccess;
}

// Makes a camera shape together with its transform, writes the given numbers on the shape, then
// selects the transform. The result names the transform first and the shape second.
HStatus HNodeCommands::camera(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    HSceneNode* shape = scene.createWithParent(HFn::kCamera, 0, true, error);
    if (!shape) return nodeFail(error, "camera: " + error);
    const std::uint64_t shapeSerial = shape->serial;
    // The shape is what createWithParent returns here, so the transform is reached through the
    // shape's first parent.
    const std::uint64_t top = shape->parents.front();
    const struct
    {
        const char* flag;
        const char* attribute;
    } numbers[] = {{"focalLength", "focalLength"},
                   {"lensSqueezeRatio", "lensSqueezeRatio"},
                   {"horizontalFilmAperture", "horizontalFilmAperture"},
                   {"verticalFilmAperture", "verticalFilmAperture"},
                   {"nearClipPlane", "nearClipPlane"},
                   {"farClipPlane", "farClipPlane"},
                   {"orthographic", "orthographic"}};
    for (const auto& n : numbers)
        if (const HFlagUse* use = call.flag(n.flag))
        {
            double value = 0.0;
            bool flag = false;
            // A number is tried first and a boolean word second, so a flag such as -orthographic
            // takes either form; a true word is stored as 1.
            if (!HString::parseDouble(use->args[0], value) && HString::parseBool(use->args[0], flag))
                value = flag ? 1.0 : 0.0;
            setNumber(scene, *shape, n.attribute, value);
        }
    if (const HFlagUse* fit = call.flag("filmFit"))
    {
        // The position in this list is the stored value, so its order must match the filmFit enum:
        // "Vertical" becomes "vertical" and is written as 2.
        const char* const fits[] = {"fill", "horizontal", "vertical", "overscan"};
        std::string lower = fit->args[0];
        // ASCII letters only: in a Turkish locale the C library would keep "I" from becoming "i".
        std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        const auto at = std::find(std::begin(fits), std::end(fits), lower);
        if (at == std::end(fits))
        {
            // The camera exists by now, so a bad film fit removes it by its transform before
            // failing.
            scene.remove(top);
            return nodeFail(error, "camera: \"" + fit->args[0] + "\" is no film fit");
        }
        setNumber(scene, *shape, "filmFit", double(at - std::begin(fits)));
    }
    scene.setSelection({itemOf(scene, *scene.node(top))});
    result = HValue::ofStrings({scene.node(top)->name, scene.node(shapeSerial)->name});
    return HStatus::kSuccess;
}

// Accepts the command and succeeds without looking at its arguments or changing anything.
HStatus HNodeCommands::objectMoveCommand(HHost&, const HCall&, HValue&, std::string&)
{
    return HStatus::kSuccess;
}

// Builds a rig round the first selected camera, by count: 1 makes no nodes, 2 puts the camera
// under a look-at group with an aim locator, 3 adds an up locator. For "cam" and 3 the new nodes
// are asked for as cam_group, cam_aim and cam_up. The camera and its helpers, not the group, end
// up selected and named in the result.
HStatus HNodeCommands::cameraMakeNode(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    int count = 0;
    if (!HString::parseInt(call.args[0], count) || count < 1 || count > 3)
        return nodeFail(error, "cameraMakeNode: \"" + call.args[0] + "\" is no count of 1 to 3");
    const std::vector<HSelectionItem>& selected = scene.selection();
    const HSceneNode* camera = selected.empty() ? nullptr : scene.node(selected.front().node);
    // The selected item must be the transform with a camera shape directly under it; selecting the
    // shape itself is refused.
    const bool hasShape = camera && camera->isTransform() &&
                          std::any_of(camera->children.begin(), camera->children.end(),
                                      [&](std::uint64_t c) { return scene.node(c)->hasFn(HFn::kCamera); });
    if (!hasShape) return nodeFail(error, "cameraMakeNode: select a camera first");
    const std::uint64_t cam = camera->serial;
    // Copied before any node is made, since selected refers to the scene's own list and the path
    // is still needed for the move.
    const HNodePath camPath = selected.front().path;
    std::vector<HSelectionItem> now = {selected.front()};
    std::vector<std::string> names = {camera->name};
    if (count > 1)
    {
        const std::string base = camera->name;
        // The group is made under the camera's present parent, so it takes the camera's place in
        // the hierarchy. It must exist before the camera can move under it.
        const std::uint64_t above = camPath.size() > 1 ? camPath[camPath.size() - 2] : 0;
        HSceneNode* group = scene.create(HFn::kLookAt, base + "_group", above, false, error);
        if (!group) return nodeFail(error, "cameraMakeNode: " + error);
        const std::uint64_t groupSerial = group->serial;
        if (!reparent(scene, camPath, groupSerial, error)) return nodeFail(error, "cameraMakeNode: " + error);
        // the helpers: locators under the group
        auto helper = [&](const std::string& name) -> const HSceneNode*
        {
            HSceneNode* made = scene.create(HFn::kTransform, name, groupSerial, false, error);
            if (!made) return nullptr;
            const std::uint64_t serial = made->serial;
            // The shape's name is built from the name the transform got, which need not be the one
            // asked for.
            if (!scene.create(HFn::kLocator, made->name + "Shape", serial, false, error)) return nullptr;
            return scene.node(serial);
        };
        const HSceneNode* aim = helper(base + "_aim");
        // The up locator is tried only when the aim locator was made, so the error text still
        // tells of the first failure.
        const HSceneNode* up = count == 3 && aim ? helper(base + "_up") : nullptr;
        if (!aim || (count == 3 && !up)) return nodeFail(error, "cameraMakeNode: " + error);
        const std::uint64_t aimSerial = aim->serial;
        // The item is built anew because the move gave the camera another path. The order of the
        // selection and the names is camera, up, aim, though the aim is made first.
        now = {itemOf(scene, *scene.node(cam))};
        names = {scene.node(cam)->name};
        if (up)
        {
            now.push_back(itemOf(scene, *up));
            names.push_back(up->name);
        }
        now.push_back(itemOf(scene, *scene.node(aimSerial)));
        names.push_back(scene.node(aimSerial)->name);
    }
    scene.setSelection(now);
    result = HValue::ofStrings(names);
    return HStatus::kSuccess;
}

HStatus HNodeCommands::upAxis(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    // A reference into the scene's settings: the assignment below changes the scene directly. Only
    // the lower-case "y" and "z" are taken, and no node is turned to suit the new axis.
    std::string& axis = host.scene().settings().upAxis;
    if (call.mode == HCall::Mode::Query)
    {
        result = HValue::ofStrings({axis});
        return HStatus::kSuccess;
    }
    const HFlagUse* set = call.flag("axis");
    if (!set || (set->args[0] != "y" && set->args[0] != "z")) return nodeFail(error, "upAxis: give -axis y or z");
    axis = set->args[0];
    return HStatus::kSuccess;
}

// Walks two connections upstream: from the plug to the animation curve that feeds it, and from
// that curve's input to the plug driving it. This finds at most one driver.
HStatus HNodeCommands::setDrivenKeyframe(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HScene& scene = host.scene();
    if (call.mode != HCall::Mode::Query) return nodeFail(error, "setDrivenKeyframe: only -q -cd is known here");
    HPlug plug;
    if (!scene.plugFromText(call.args[0], plug, error)) return nodeFail(error, "setDrivenKeyframe: " + error);
    std::vector<std::string> drivers;
    HPlug curveOutput;
    if (scene.sourceOf(plug, curveOutput))
        if (const HSceneNode* curve = scene.node(curveOutput.node()); curve && curve->hasFn(HFn::kAnimCurve))
        {
            const HPlug input(curve->object(), HPlug::stepsTo(curve->findAttribute("input")));
            HPlug driver;
            if (scene.sourceOf(input, driver)) drivers.push_back(scene.plugText(driver, true, false, true));
        }
    // The script gets a text in place of an empty array, so it must compare with this text and not
    // test the size.
    if (drivers.empty()) drivers.push_back("No drivers.");
    result = HValue::ofStrings(drivers);
    return HStatus::kSuccess;
}

// Reads each flag's name as a code: an optional first letter for the on/off switches, then t, r or
// s, then the axis. Two-letter flags write the limit values and three-letter flags only the
// switches, each taking a minimum and a maximum.
HStatus HNodeCommands::transformLimits(HHost& host, const HCall& call, HValue&, std::string& error)
{
    HScene& scene = host.scene();
    std::uint64_t serial = 0;
    HNodePath path;
    if (!scene.resolve(call.args[0], serial, path, error)) return nodeFail(error, "transformLimits: " + error);
    if (!scene.node(serial)->isTransform()) return nodeFail(error, "transformLimits: \"" + call.args[0] + "\" is no transform");
    HFnTransform transform(scene.node(serial)->object());
    // the minimum codes of each kind and axis; the maximum is the next code
    const struct
    {
        char kind;
        HFnTransform::LimitType x;
    } kinds[] = {{'t', HFnTransform::kTranslateMinX}, {'r', HFnTransform::kRotateMinX}, {'s', HFnTransform::kScaleMinX}};
    for (const HFlagUse& use : call.flags)
    {
        // For "ery" the length 3 means switches, the kind is the letter at 1, "r", and "y" - "x"
        // gives axis 1.
        const bool enable = use.name.size() == 3;
        const char kind = use.name[enable ? 1 : 0];
        const int axis = use.name.back() - 'x';
        for (const auto& k : kinds)
            if (k.kind == kind)
            {
                // Minimum and maximum codes alternate along the axes, so "ty" gives kTranslateMinX
                // + 2 and + 3. Reordering the LimitType codes would break this arithmetic.
                const auto min = static_cast<HFnTransform::LimitType>(k.x + 2 * axis);
                const auto max = static_cast<HFnTransform::LimitType>(k.x + 2 * axis + 1);
                for (int side = 0; side < 2; ++side)
                {
                    const auto code = side == 0 ? min : max;
                    if (enable)
                    {
                        bool on = false;
                        HString::parseBool(use.args[side], on);
                        transform.enableLimit(code, on);
                        continue;
                    }
                    double value = 0.0;
                    HString::parseDouble(use.args[side], value);
                    // Rotation limits arrive in the user's angle unit and are stored in radians:
                    // 90 degrees becomes 1.5708. Translations and scales pass unchanged.
                    if (kind == 'r') value = HAngle(value, HAngle::uiUnit()).as(HAngle::kRadians);
                    transform.setLimit(code, value);
                }
            }
    }
    return HStatus::kSuccess;
}

// Answers whether the host runs in batch mode, 1 or 0, whatever flags the call has.
HStatus HNodeCommands::about(HHost& host, const HCall&, HValue& result, std::string&)
{
    result = HValue::ofInt(host.preferences().batch ? 1 : 0);
    return HStatus::kSuccess;
}

HStatus HNodeCommands::optionVar(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    std::map<std::string, int>& vars = host.preferences().optionVars;
    if (const HFlagUse* query = call.flag("q"))
    {
        // Looks the name up with find, so that a query does not create the variable. An unknown
        // name reads as 0, the same as a stored 0.
        const auto found = vars.find(query->args[0]);
        result = HValue::ofInt(found == vars.end() ? 0 : found->second);
        return HStatus::kSuccess;
    }
    if (const HFlagUse* set = call.flag("iv"))
    {
        int value = 0;
        // Parsed before the map is touched, so a bad value neither changes nor creates the
        // variable.
        if (!HString::parseInt(set->args[1], value)) return nodeFail(error, "optionVar: \"" + set->args[1] + "\" is no int");
        vars[set->args[0]] = value;
        return HStatus::kSuccess;
    }
    return nodeFail(error, "optionVar: give -q NAME or -iv NAME VALUE");
}

HStatus HNodeCommands::editorVisibility(HHost& host, const HCall& call, HValue& result, std::string& error)
{
    HHost::Preferences& preferences = host.preferences();
    // Without an argument the setting verbs switch on, which lets openAEWindow work bare. The
    // argument is checked before the verb is looked at, so a bad one fails the visibility query
    // too.
    bool on = true;
    if (!call.args.empty() && !HString::parseBool(call.args[0], on))
        return nodeFail(error, call.verb + ": \"" + call.args[0] + "\" is no boolean");
    // Only the preference flags are read or written here. A verb that matches none of these names
    // succeeds and changes nothing.
    if (call.verb == "isAttributeEditorVisible")
        result = HValue::ofInt(preferences.attributeEditorVisible ? 1 : 0);
    else if (call.verb == "setAttributeEditorVisible" || call.verb == "openAEWindow")
        preferences.attributeEditorVisible = on;
    else if (call.verb == "setChannelBoxVisible")
        preferences.channelBoxVisible = on;
    return HStatus::kSuccess;
}

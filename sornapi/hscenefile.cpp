/*
 * Turns the host scene into text of one statement per line and back, and reads and writes single
 * attribute values through plugs. load() splits each line into words and hands them to
 * runStatement(), which picks a branch by the first word; that branch parses its flags and changes
 * hostScene(), while words it does not know go on to HSceneGeometry. listing() goes the other way,
 * and its order matters: nodes come before what names them, attributes before their values, and
 * connections and the selection near the end. setValues() serves the set statement as well as
 * outside callers, and value() is its reading counterpart. Failures are told by a false return and
 * a message in the caller's error string.
 */
#include "sornapi/hscenefile.h"

#include "sornapi/hfnanimcurve.h"
#include "sornapi/hscene.h"
#include "sornapi/hscenecheckpoint.h"
#include "sornapi/hscenetext.h"
#include "sornapi/hstring.h"

#include <algorithm>
#include <map>
#include <locale>
#include <new>
#include <optional>
#include <sstream>

namespace
{
using namespace HSceneText;

// Applies distance, angle and time in that order, each taking effect as soon as it is accepted, so
// a bad time leaves a new distance and angle unit in place. The error string must come in empty,
// because it doubles as the sign of failure between the steps and in the return value.
bool setUnits(const Flags& flags, std::string& error)
{
    int code = 0;
    if (const auto* distance = flags.last("distance"))
    {
        if (!toInt(distance->front(), code, error)) return false;
        // The cast lets any integer through, so it is the answer of setUIUnit that decides whether
        // the code names a unit.
        if (!HDistance::setUIUnit(static_cast<HDistance::Unit>(code)))
            error = "no distance unit " + distance->front();
    }
    if (const auto* angle = flags.last("angle"); angle && error.empty())
    {
        if (!toInt(angle->front(), code, error)) return false;
        if (!HAngle::setUIUnit(static_cast<HAngle::Unit>(code))) error = "no angle unit " + angle->front();
    }
    if (const auto* time = flags.last("time"); time && error.empty())
    {
        if (!toInt(time->front(), code, error)) return false;
        if (!HTime::setUIUnit(static_cast<HTime::Unit>(code))) error = "no time unit " + time->front();
    }
    return error.empty();
}

// These are the type words makeAttribute() accepts. A new type has to be added here, to the
// branches there, and to attributeType(), or a listing will name it by another word.
const std::vector<std::string> kAttributeTypes = {"bool",  "byte",   "char",   "short",  "int",
                                                  "float", "double", "float3", "double3", "color",
                                                  "string", "matrix", "enum",   "message", "compound"};

// args holds the node, the attribute's name and its type; runStatement() asks for exactly these
// three positionals before calling. The attribute is built and filled completely before it is
// offered to the scene, so a bad flag leaves the node as it was.
bool makeAttribute(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    HSceneNode* node = nullptr;
    if (!resolveNode(args[0], node, error)) return false;
    const std::string& name = args[1];
    const std::string& type = args[2];
    // Without -short the long name serves as both, which is why listAttribute() writes -short only
    // when the two differ.
    const std::string shortName = flags.has("short") ? flags.last("short")->front() : name;
    if (!HScene::validName(name) || !HScene::validName(shortName))
    {
        error = "\"" + name + "\" is no valid attribute name";
        return false;
    }
    static const std::map<std::string, HFnNumericData::Type> kNumeric = {
        {"bool", HFnNumericData::kBoolean},   {"byte", HFnNumericData::kByte},
        {"char", HFnNumericData::kChar},      {"short", HFnNumericData::kShort},
        {"int", HFnNumericData::kInt},        {"float", HFnNumericData::kFloat},
        {"double", HFnNumericData::kDouble},  {"float3", HFnNumericData::k3Float},
        {"double3", HFnNumericData::k3Double}};
    // Stays null if the type matches none of the branches, and that is how an unknown type is
    // noticed below.
    HAttributePtr made;
    if (auto numeric = kNumeric.find(type); numeric != kNumeric.end())
        made = numeric->second == HFnNumericData::k3Float || numeric->second == HFnNumericData::k3Double
                   ? HAttribute::triple(name, shortName, numeric->second)
                   : HAttribute::numeric(name, shortName, numeric->second);
    else if (type == "color")
        made = HAttribute::triple(name, shortName, HFnNumericData::k3Float, true);
    else if (type == "string")
        made = HAttribute::string(name, shortName);
    else if (type == "matrix")
        made = HAttribute::matrix(name, shortName);
    else if (type == "enum")
        made = HAttribute::enumeration(name, shortName);
    else if (type == "message")
        made = HAttribute::message(name, shortName);
    else if (type == "compound")
        made = HAttribute::compound(name, shortName);
    if (!made)
    {
        error = "\"" + type + "\" is no attribute type";
        return false;
    }
    made->markDynamic();
    // thrown away again unless it ends up on the node
    struct Guard
    {
        HAttributePtr attribute;
        // Runs on every return from here on, the early ones for bad flags included. The root is
        // asked rather than the attribute itself because a child given to a compound hangs below
        // that compound, and it is the topmost attribute whose owner tells whether a node has it.
        ~Guard()
        {
            if (attribute->root()->owner == 0) HAttribute::forget(attribute->object());
        }
    } guard{made};
    // The attributes that carry numbers: the attribute itself, or the three children of a triple.
    // A fresh "compound" has no children yet and so counts as its own single part.
    std::vector<HAttribute*> parts;
    if (made->children.empty()) parts.push_back(made.get());
    for (const HAttributePtr& child : made->children)
        parts.push_back(child.get());
    if (const auto* values = flags.last("default"))
    {
        // A string takes its one default as text. For the others the number of values must match
        // the parts: float3 with -default 0 0 1 has three parts, and the third child gets 1.
        // Matrix, message and compound take no default at all, even if the count happens to fit.
        if (made->kind == HAttribute::Kind::String && values->size() == 1)
            made->defaultText = values->front();
        else if (values->size() != parts.size() || made->kind == HAttribute::Kind::Matrix ||
                 made->kind == HAttribute::Kind::Message || type == "compound")
        {
            error = "attr: -default takes " + std::to_string(parts.size()) + " value" +
                    (parts.size() == 1 ? "" : "s") + " for a " + type;
            return false;
        }
        else
            for (std::size_t i = 0; i < parts.size(); ++i)
            {
                double value = 0.0;
                if (!toNumber((*values)[i], value, error)) return false;
                parts[i]->defaultValue = parts[i]->storedNumber(value);
            }
    }
    // Pointers to members pair each flag with the switch and the number it sets, so one loop
    // covers all four. The separate switch lets a limit of 0 be told from no limit. On a triple
    // the limit goes to every part: -min 0 on a float3 gives all three children a minimum of 0.
    const std::pair<const char*, std::pair<bool HAttribute::*, double HAttribute::*>> limits[] = {
        {"min", {&HAttribute::hasMin, &HAttribute::min}},
        {"max", {&HAttribute::hasMax, &HAttribute::max}},
        {"softMin", {&HAttribute::hasSoftMin, &HAttribute::softMin}},
        {"softMax", {&HAttribute::hasSoftMax, &HAttribute::softMax}}};
    for (const auto& [flag, members] : limits)
        if (const auto* values = flags.last(flag))
        {
            double value = 0.0;
            if (!toNumber(values->front(), value, error)) return false;
            for (HAttribute* part : parts)
            {
                part->*members.first = true;
                part->*members.second = value;
            }
        }
    // Goes through all the flags given instead of asking for the last one, since -field is
    // repeated once for each entry. Each holds a name and its number, as in -field blue 5.
    for (const auto& [flag, values] : flags.given)
        if (flag == "field")
        {
            int value = 0;
            if (made->kind != HAttribute::Kind::Enum || !toInt(values[1], value, error))
            {
                if (error.empty()) error = "attr: -field is for enums";
                return false;
            }
            made->fields.emplace_back(values[0], value);
        }
    // The "or" keeps a true value the attribute was made with; plain assignment would clear it
    // whenever the flag is absent. The settings below are simply assigned, so leaving out a flag
    // means off, except that connectable and storable are on unless denied.
    made->usedAsColor = made->usedAsColor || flags.has("usedAsColor");
    made->hidden = flags.has("hidden");
    made->keyable = flags.has("keyable");
    made->connectable = !flags.has("notConnectable");
    made->storable = !flags.has("notStorable");
    made->internal = flags.has("internal");
    made->array = flags.has("array");
    // Starting from failure lets a parent that was not found take the same error path as a refusal
    // from addChildAttribute(). Any other bad status falls through to the message about a name
    // already in use.
    HStatus added = HStatus::kFailure;
    if (const auto* parent = flags.last("parent"))
    {
        const HAttributePtr compound = node->findAttribute(parent->front());
        added = compound ? hostScene().addChildAttribute(node->serial, *compound, made) : added;
        if (added == HStatus::kFailure)
        {
            error =
                "\"" + parent->front() + "\" is no compound attribute that \"" + node->name + "\" was given";
            return false;
        }
    }
    else
        added = hostScene().addAttribute(node->serial, made);
    if (added) return true;
    error = "\"" + node->name + "\" already has an attribute named like \"" + name + "\"";
    return false;
}

// args holds the curve, the time and the value. The key is put together in a local and added only
// once every flag has been read, so a statement that fails leaves the curve's keys alone.
bool addKey(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    HSceneNode* node = nullptr;
    if (!resolveNode(args[0], node, error)) return false;
    if (!node->curve)
    {
        error = "\"" + args[0] + "\" is no animation curve";
        return false;
    }
    HAnimKey key;
    if (!toNumber(args[1], key.time, error) || !toNumber(args[2], key.value, error)) return false;
    if (!std::isfinite(key.time))
    {
        error = "a key's time must be finite";
        return false;
    }
    const std::pair<const char*, int*> types[] = {{"in", &key.inType}, {"out", &key.outType}};
    // A flag that is absent leaves its slot at the default of HAnimKey. The same holds for the
    // tangents and locks below, and the listing relies on it when it leaves those flags out.
    for (const auto& [flag, slot] : types)
        if (const auto* given = flags.last(flag))
            if (!toInt(given->front(), *slot, error) || *slot < 0 || *slot > 9)
            {
                if (error.empty()) error = "key: tangent types run from 0 to 9";
                return false;
            }
    const std::pair<const char*, std::pair<double*, double*>> tangents[] = {
        {"inTangent", {&key.inX, &key.inY}}, {"outTangent", {&key.outX, &key.outY}}};
    for (const auto& [flag, slots] : tangents)
        if (const auto* given = flags.last(flag))
            if (!toNumber((*given)[0], *slots.first, error) || !toNumber((*given)[1], *slots.second, error))
                return false;
    const std::pair<const char*, bool*> locks[] = {{"tangentsLocked", &key.tangentsLocked},
                                                   {"weightsLocked", &key.weightsLocked}};
    for (const auto& [flag, slot] : locks)
        if (const auto* given = flags.last(flag))
            if (!HString::parseBool(given->front(), *slot))
            {
                error = "key: -" + std::string(flag) + " takes 0 or 1";
                return false;
            }
    node->curve->addKey(key);
    return true;
}

// Needs at least one word, which load() makes sure of, and an error string that comes in empty.
// Each branch parses first and returns at once on bad flags, so the scene is not touched by a
// statement that cannot be read.
bool runStatement(const std::vector<Word>& words, std::string& error)
{
    const std::string& verb = words[0].text;
    std::vector<std::string> args;
    Flags flags;
    // The table gives the number of values that follow each flag. The -1 used for -default leaves
    // the number open; makeAttribute() compares it with the attribute's parts later.
    auto parse = [&](std::size_t positional, const std::map<std::string, int>& table)
    { return parseFlags(words, positional, table, args, flags, error); };

    if (verb == "units")
    {
        if (!parse(0, {{"distance", 1}, {"angle", 1}, {"time", 1}})) return false;
        return setUnits(flags, error);
    }
    if (verb == "playback" || verb == "currentTime" || verb == "jointDisplayScale")
    {
        if (!parse(verb == "playback" ? 2 : 1, {})) return false;
        double values[2] = {0.0, 0.0};
        for (std::size_t i = 0; i < args.size(); ++i)
            if (!toNumber(args[i], values[i], error)) return false;
        // Times are taken in the time unit the settings hold when this line runs, so a units
        // statement meant for them has to come earlier. settingsText() writes its lines in that
        // order, with the times in the same unit.
        HSceneSettings& settings = hostScene().settings();
        if (verb == "jointDisplayScale")
            settings.jointDisplayScale = values[0];
        else if (verb == "currentTime")
            settings.currentTime = HTime(values[0], settings.timeUnit);
        else
        {
            settings.minTime = HTime(values[0], settings.timeUnit);
            settings.maxTime = HTime(values[1], settings.timeUnit);
        }
        return true;
    }
    if (verb == "node")
    {
        if (!parse(2, {{"parent", 1}, {"also", 1}})) return false;
        HFn::Type kind = HFn::kInvalid;
        std::uint64_t parent = 0;
        if (!toKind(args[0], kind, error)) return false;
        if (const auto* given = flags.last("parent"))
            if (!resolveParent(given->front(), parent, error)) return false;
        // -also may be repeated, so all the flags are walked. Kinds and parent are resolved before
        // create() is called; an unknown extra kind therefore makes no node.
        std::vector<HFn::Type> also;
        for (const auto& [flag, values] : flags.given)
            if (flag == "also")
            {
                HFn::Type extra = HFn::kInvalid;
                if (!toKind(values.front(), extra, error)) return false;
                also.push_back(extra);
            }
        if (kind == HFn::kAnimCurve)
        {
            error = "animation curves are made with \"curve\"";
            return false;
        }
        HSceneNode* made = hostScene().create(kind, args[1], parent, true, error);
        if (made) made->extraKinds = also;
        return made != nullptr;
    }
    if (verb == "curve")
    {
        if (!parse(1, {{"type", 1}, {"weighted", 0}, {"pre", 1}, {"post", 1}})) return false;
        // The type used when -type is absent. The listing writes -type for every curve and so does
        // not depend on this number.
        int type = 3;
        if (const auto* given = flags.last("type"))
            if (!toInt(given->front(), type, error) || type < 0 || type > 8)
            {
                if (error.empty()) error = "curve: types run from 0 to 8";
                return false;
            }
        int infinities[2] = {HFnAnimCurve::kConstant, HFnAnimCurve::kConstant};
        // Side 0 reads -pre into the first slot and side 1 reads -post into the second. Either
        // stays constant if not given, which is why the listing leaves constant infinities out.
        for (int side = 0; side < 2; ++side)
            if (const auto* given = flags.last(side == 0 ? "pre" : "post"))
                if (!toInt(given->front(), infinities[side], error) ||
                    infinities[side] < HFnAnimCurve::kConstant || infinities[side] > HFnAnimCurve::kOscillate)
                {
                    if (error.empty()) error = "curve: infinities run from 0 to 4";
                    return false;
                }
        HSceneNode* made = hostScene().create(HFn::kAnimCurve, args[0], 0, true, error);
        if (!made) return false;
        made->curve->curveType = type;
        made->curve->weighted = flags.has("weighted");
        made->curve->preInfinity = infinities[0];
        made->curve->postInfinity = infinities[1];
        return true;
    }
    if (verb == "instance")
    {
        if (!parse(1, {{"parent", 1}})) return false;
        HSceneNode* node = nullptr;
        std::uint64_t parent = 0;
        // Must come before the return below, which follows the pointer from last() without a test;
        // that pointer is null when the flag was not given.
        if (!flags.has("parent"))
        {
            error = "instance: -parent is missing";
            return false;
        }
        // The chain stops at the first failure, so addParent() runs only with both the node and
        // the parent resolved.
        return resolveNode(args[0], node, error) &&
               resolveParent(flags.last("parent")->front(), parent, error) &&
               hostScene().addParent(node->serial, parent, error);
    }
    if (verb == "attr")
    {
        if (!parse(3, {{"short", 1},
                       {"default", -1},
                       {"min", 1},
                       {"max", 1},
                       {"softMin", 1},
                       {"softMax", 1},
                       {"field", 2},
                       {"usedAsColor", 0},
                       {"hidden", 0},
                       {"keyable", 0},
                       {"notConnectable", 0},
                       {"notStorable", 0},
                       {"internal", 0},
                       {"array", 0},
                       {"parent", 1}}))
            return false;
        return makeAttribute(args, flags, error);
    }
    if (verb == "set")
    {
        HPlug plug;
        // Takes the words directly instead of going through parseFlags(), since how many values
        // are right depends on the attribute. Only the minimum of verb, plug and one value is
        // checked here; setValues() knows the exact number, such as 16 for a matrix.
        if (words.size() < 3)
        {
            error = "set takes a plug and its value";
            return false;
        }
        std::vector<std::string> values;
        for (std::size_t i = 2; i < words.size(); ++i)
            values.push_back(words[i].text);
        return hostScene().plugToSet(words[1].text, plug, error) &&
               HSceneFile::setValues(plug, values, "", error);
    }
    if (verb == "key")
    {
        if (!parse(3, {{"in", 1},
                       {"out", 1},
                       {"inTangent", 2},
                       {"outTangent", 2},
                       {"tangentsLocked", 1},
                       {"weightsLocked", 1}}))
            return false;
        return addKey(args, flags, error);
    }
    if (verb == "connect")
    {
        if (!parse(2, {})) return false;
        HPlug source;
        HPlug destination;
        // The source comes first and the destination second. listing() keeps its pairs the other
        // way round for sorting and swaps them back when it writes them.
        return hostScene().plugFromText(args[0], source, error) &&
               hostScene().plugFromText(args[1], destination, error) &&
               hostScene().connect(source, destination, error);
    }
    if (verb == "select")
    {
        if (!parse(1, {})) return false;
        HSelectionItem item;
        return hostScene().resolve(args[0], item.node, item.path, error) && hostScene().select(item);
    }
    // Statements not matched above belong to the geometry code. It reports through handled whether
    // it knew the verb; if it did not, the message about an unknown statement replaces whatever
    // error holds.
    bool handled = false;
    const bool ok = HSceneGeometry::run(words, handled, error);
    if (!handled) error = "unknown statement \"" + verb + "\"";
    return ok && handled;
}

// A colour's children are named with R, G and B.
bool colorNamed(const HAttribute& attribute)
{
    // A compound "tint" counts as a colour when its first child is "tintR". The other children are
    // not looked at.
    return !attribute.children.empty() && attribute.children.front()->longName == attribute.longName + "R";
}

// Writes a dynamic attribute; a compound made as such is followed by its children, each naming it.
void listAttribute(std::ostream& out, NodeNames& names, const HSceneNode& node, const HAttribute& attribute)
{
    out << "attr " << names.of(node) << ' ' << attribute.longName << ' ' << HSceneFile::attributeType(attribute);
    if (attribute.shortName != attribute.longName) out << " -short " << attribute.shortName;
    if (attribute.parent) out << " -parent " << attribute.parent->longName;
    // Tells a compound made with type "compound" from a triple. A triple has a numeric type and
    // fits on one line, because its type word alone makes the children again; a general compound
    // must have its children listed one by one.
    const bool general =
        attribute.kind == HAttribute::Kind::Compound && attribute.numericType == HFnNumericData::kInvalid;
    const HAttribute& first = attribute.children.empty() ? attribute : *attribute.children.front();
    if (attribute.kind == HAttribute::Kind::String && !attribute.defaultText.empty())
        out << " -default " << quote(attribute.defaultText);
    if (attribute.kind == HAttribute::Kind::Numeric || attribute.kind == HAttribute::Kind::Enum ||
        (attribute.kind == HAttribute::Kind::Compound && !general))
    {
        // The default is written only if some part differs from 0. A float3 with 0 0 1 is written
        // with all three numbers, since makeAttribute() wants one for each part; 0 0 0 is left out
        // altogether.
        bool zero = true;
        std::string defaults;
        std::vector<const HAttribute*> parts;
        for (const HAttributePtr& child : attribute.children)
            parts.push_back(child.get());
        if (parts.empty()) parts.push_back(&attribute);
        for (const HAttribute* part : parts)
        {
            zero = zero && part->defaultValue == 0.0;
            defaults += ' ' + numberText(*part, part->defaultValue);
        }
        if (!zero) out << " -default" << defaults;
    }
    if (general)
        ; // its children carry their own limits
    else if (first.hasMin)
        out << " -min " << number(first.min);
    if (first.hasMax) out << " -max " << number(first.max);
    if (first.hasSoftMin) out << " -softMin " << number(first.softMin);
    if (first.hasSoftMax) out << " -softMax " << number(first.softMax);
    for (const auto& [name, value] : attribute.fields)
        out << " -field " << word(name) << ' ' << value;
    // Colours named with R are already written with the type "color", so the flag is needed only
    // for other attributes used as colours.
    if (attribute.usedAsColor && !colorNamed(attribute)) out << " -usedAsColor";
    if (attribute.hidden) out << " -hidden";
    if (attribute.keyable) out << " -keyable";
    if (!attribute.connectable) out << " -notConnectable";
    if (!attribute.storable) out << " -notStorable";
    if (attribute.internal) out << " -internal";
    if (attribute.array) out << " -array";
    out << '\n';
    // The children have to follow their compound's line: each names it with -parent, and
    // makeAttribute() looks that name up on the node.
    if (general)
        for (const HAttributePtr& child : attribute.children)
            listAttribute(out, names, node, *child);
}

// Writes the stored values under one attribute; inside an array element every value is written.
void listValues(std::ostream& out, NodeNames& names, const HSceneNode& node, const HAttributePtr& attribute,
                const HValueTree* tree, std::vector<HPlugStep> steps, bool inElement)
{
    // Returning here also skips everything below a compound that is not storable, whatever its
    // children say.
    if (!attribute->storable || attribute->kind == HAttribute::Kind::Message ||
        attribute->kind == HAttribute::Kind::Geometry)
        return;
    // steps is this call's own copy, so adding to it does not disturb the caller or sibling
    // attributes. The index -1 stands for no element; the array loop below replaces it.
    steps.push_back({attribute, -1});
    // Shared by plain attributes and array elements: a compound passes its way down to each child,
    // anything else becomes one set line. A null tree means nothing is stored there, and the
    // default is used instead.
    auto leafOrChildren = [&](const HValueTree* at, const std::vector<HPlugStep>& way, bool element)
    {
        if (attribute->kind == HAttribute::Kind::Compound)
        {
            for (const HAttributePtr& child : attribute->children)
                listValues(out, names, node, child, at ? at->child(child->serial) : nullptr, way, element);
            return;
        }
        const bool set = at && at->set;
        std::string text;
        if (attribute->kind == HAttribute::Kind::String)
        {
            const std::string& value = set ? at->text : attribute->defaultText;
            // Outside arrays a value equal to the default needs no line, since a new attribute
            // reads the same. Within an element it is still written: if element 4 holds only
            // default values, these lines are all that records that it exists.
            if (!element && value == attribute->defaultText) return;
            text = quote(value);
        }
        else if (attribute->kind == HAttribute::Kind::Matrix)
        {
            HMatrix value;
            // The 16 numbers are stored row by row, so number 6 lands in row 1, column 2. With any
            // other size the matrix keeps its starting value.
            if (set && at->matrix.size() == 16)
                for (int i = 0; i < 16; ++i)
                    value.matrix[i / 4][i % 4] = at->matrix[static_cast<std::size_t>(i)];
            if (!element && value == HMatrix()) return;
            for (int i = 0; i < 16; ++i)
                text += (i ? " " : "") + number(value.matrix[i / 4][i % 4]);
        }
        else
        {
            const double value = set ? at->number : attribute->defaultValue;
            if (!element && !(value != attribute->defaultValue)) return;
            text = numberText(*attribute, value);
        }
        out << "set " << names.of(node) << '.'
            << hostScene().plugText(HPlug(node.object(), way), false, false, true) << ' ' << text << '\n';
    };
    if (!attribute->array)
    {
        leafOrChildren(tree, steps, inElement);
        return;
    }
    // An array without a stored tree has no elements, and so nothing to write.
    if (!tree) return;
    for (const auto& [index, element] : tree->elements)
    {
        // Only the last step changes from one element to the next, and each deeper call copies the
        // way, so the same vector can be used again for every index.
        steps.back().index = index;
        leafOrChildren(element.get(), steps, true);
    }
}

std::string settingsText()
{
    const HSceneSettings& s = hostScene().settings();
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // The units go first because loading reads the times on the following lines in the settings'
    // time unit.
    out << "units -distance " << s.distanceUnit << " -angle " << s.angleUnit << " -time " << s.timeUnit
        << '\n';
    out << "playback " << number(s.minTime.as(s.timeUnit)) << ' ' << number(s.maxTime.as(s.timeUnit)) << '\n';
    out << "currentTime " << number(s.currentTime.as(s.timeUnit)) << '\n';
    out << "jointDisplayScale " << number(s.jointDisplayScale) << '\n';
    return out.str();
}
} // namespace

const std::vector<std::string>& HSceneFile::attributeTypes()
{
    return kAttributeTypes;
}

bool HSceneFile::load(const std::string& text, std::string& error)
{
    // A load that runs out of memory leaves the scene as it was (what the host's undo would give);
    // one stopped by a statement keeps what the earlier lines made.
    std::optional<HSceneCheckpoint> checkpoint;
    try
    {
        checkpoint.emplace(hostScene());
        std::istringstream lines(text);
        // A line the stream could not hold stops the load, not ends it.
        lines.exceptions(std::ios::badbit);
        std::string line;
        // Counts every line from 1, blank lines and remarks included, so the number in an error is
        // the one a text editor shows.
        for (int number = 1; std::getline(lines, line); ++number)
        {
            std::vector<Word> words;
            std::string problem;
            // Only an unquoted # at the start of the first word makes a remark. The result of
            // runStatement() is not used: what stops the load is text in problem, so a statement
            // that fails has to leave a message.
            if (tokenize(line, words, problem) && !words.empty() &&
                !(words[0].text[0] == '#' && !words[0].quoted))
                runStatement(words, problem);
            if (!problem.empty())
            {
                error = "line " + std::to_string(number) + ": " + problem;
                return false;
            }
        }
        return true;
    }
    catch (const std::bad_alloc&)
    {
        if (checkpoint) checkpoint->restore();
        // Gives the checkpoint's memory back before the message is built, as the text may need an
        // allocation of its own. If even that fails, error keeps its old text and the false return
        // alone reports the failure.
        checkpoint.reset();
        try
        {
            error = "Not enough memory to load the scene; the scene is as it was";
        }
        catch (const std::bad_alloc&)
        {
        }
        return false;
    }
}

std::string HSceneFile::listing()
{
    HScene& s = hostScene();
    NodeNames names;
    // The C locale's numbers whatever the global locale: no digit grouping ("1.000" for 1000).
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // A listing that could not be held whole is no listing.
    out.exceptions(std::ios::badbit);
    out << settingsText();

    // The views borrow the strings held by names, which therefore has to outlive both lists and
    // must not move those strings.
    std::vector<std::pair<std::string_view, const HSceneNode*>> dag;
    std::vector<std::pair<std::string_view, const HSceneNode*>> other;
    for (std::uint64_t serial : s.nodes())
    {
        const HSceneNode* n = s.node(serial);
        (n->isDag() ? dag : other).emplace_back(names.of(*n), n);
    }
    // Sorted by name, so that the text does not depend on the order of the serials. A node line
    // can only name a parent made on an earlier line, so this order must place parents before
    // their children.
    std::sort(dag.begin(), dag.end());
    // plain nodes first, curves after them
    std::sort(other.begin(), other.end(),
              [](const auto& a, const auto& b)
              {
                  return std::make_pair(a.second->curve != nullptr, a.first) <
                         std::make_pair(b.second->curve != nullptr, b.first);
              });
    std::vector<const HSceneNode*> ordered;
    for (const auto& entry : dag)
        ordered.push_back(entry.second);
    for (const auto& entry : other)
        ordered.push_back(entry.second);

    for (const HSceneNode* n : ordered)
    {
        if (n->curve)
        {
            out << "curve " << word(n->name) << " -type " << n->curve->curveType
                << (n->curve->weighted ? " -weighted" : "");
            if (n->curve->preInfinity != HFnAnimCurve::kConstant) out << " -pre " << n->curve->preInfinity;
            if (n->curve->postInfinity != HFnAnimCurve::kConstant) out << " -post " << n->curve->postInfinity;
            out << '\n';
            continue;
        }
        // Only the node line is skipped. Default nodes stay in the ordered list, and their added
        // attributes and changed values are written further down.
        if (n->isDefault) continue; // every scene has it
        out << "node " << n->info->name << ' ' << word(n->name);
        // Only the first parent goes on the node line, and 0 there means no parent is named. The
        // remaining parents become instance lines.
        if (n->isDag() && n->parents.front() != 0) out << " -parent " << names.of(n->parents.front());
        for (HFn::Type extra : n->extraKinds)
            out << " -also " << HKinds::name(extra);
        out << '\n';
    }
    // Instance lines wait until all the node lines are out, because both names must exist by then.
    // A node with parents A, B and 0 has A on its node line and gets two instance lines, one for B
    // and one for "|".
    std::vector<std::string> instances;
    for (const HSceneNode* n : ordered)
        for (std::size_t i = 1; n->isDag() && i < n->parents.size(); ++i)
            instances.push_back("instance " + names.of(*n) + " -parent " +
                                (n->parents[i] == 0 ? std::string("|") : names.of(n->parents[i])) + "\n");
    std::sort(instances.begin(), instances.end());
    for (const std::string& line : instances)
        out << line;

    for (const HSceneNode* n : ordered)
    {
        // The attr lines come before the values, since a set statement can only find an added
        // attribute once it has been made.
        for (const HAttributePtr& attribute : n->dynamicAttributes)
            listAttribute(out, names, *n, *attribute);
        for (const HAttributePtr& attribute : n->info->attributes)
            listValues(out, names, *n, attribute, n->values.child(attribute->serial), {}, false);
        for (const HAttributePtr& attribute : n->dynamicAttributes)
            listValues(out, names, *n, attribute, n->values.child(attribute->serial), {}, false);
    }
    HSceneGeometry::list(out, names, ordered);
    for (const HSceneNode* n : ordered)
        if (n->curve)
            for (const HAnimKey& key : n->curve->keys)
            {
                out << "key " << word(n->name) << ' ' << number(key.time) << ' ' << number(key.value)
                    << " -in " << key.inType << " -out " << key.outType;
                // Tangent vectors are written only for tangent type 1. With other types the stored
                // numbers do not go into the text, and a loaded key has the defaults of HAnimKey
                // there.
                if (key.inType == 1) out << " -inTangent " << number(key.inX) << ' ' << number(key.inY);
                if (key.outType == 1) out << " -outTangent " << number(key.outX) << ' ' << number(key.outY);
                if (!key.tangentsLocked) out << " -tangentsLocked 0";
                if (!key.weightsLocked) out << " -weightsLocked 0";
                out << '\n';
            }
    // Connections wait until every node and attribute has been written, as either end may belong
    // to any node. Each pair holds the destination first, so the lines are sorted by the plug that
    // receives.
    std::vector<std::pair<std::string, std::string>> connections;
    for (const HSceneNode* n : ordered)
        for (const auto& [key, link] : n->sources)
        {
            const HSceneNode* from = s.node(link.node);
            connections.emplace_back(
                names.of(*n) + "." + s.plugText(HPlug(n->object(), link.ownSteps), false, false, true),
                names.of(*from) + "." + s.plugText(HPlug(from->object(), link.steps), false, false, true));
        }
    std::sort(connections.begin(), connections.end());
    for (const auto& [to, from] : connections)
        out << "connect " << word(from) << ' ' << word(to) << '\n';
    HSceneGeometry::listCharacters(out, names);
    // An item without a path is a plain node and goes by its name; the others need the full path,
    // which tells the instances of one node apart.
    for (const HSelectionItem& item : s.selection())
        out << "select " << word(item.path.empty() ? s.node(item.node)->name : s.fullPathName(item.path))
            << '\n';
    return out.str();
}

// Takes one text for each number, or a single text for a string. An empty type accepts whatever
// the attribute holds, as the set statement wants; otherwise the type must fit the attribute's
// kind. The tests run from the plug to the type to the count, and nothing is written until all
// have passed.
bool HSceneFile::setValues(const HPlug& plug, const std::vector<std::string>& texts, const std::string& type,
                           std::string& error)
{
    HScene& s = hostScene();
    // Has to come first, because the line after it takes the last step of the plug, which an
    // invalid plug need not have.
    if (!s.validPlug(plug))
    {
        error = "the plug names no attribute of an existing node";
        return false;
    }
    const HAttribute& attribute = *plug.steps().back().attribute;
    auto name = [&] { return s.plugText(plug, true, false, true); };
    const bool compound = attribute.kind == HAttribute::Kind::Compound;
    // 16 for a matrix, the number of children for a compound, otherwise 1. A float3 therefore
    // wants three texts, and "double3" or "float3" as the type fits any compound with exactly
    // three children.
    const std::size_t wanted = attribute.kind == HAttribute::Kind::Matrix ? 16
                               : compound                                 ? attribute.children.size()
                                                                          : 1;
    const bool typeFits = type.empty() || (type == "matrix" && attribute.kind == HAttribute::Kind::Matrix) ||
                          (type == "string" && attribute.kind == HAttribute::Kind::String) ||
                          ((type == "double3" || type == "float3") && compound && wanted == 3);
    if (!typeFits || attribute.kind == HAttribute::Kind::Message ||
        attribute.kind == HAttribute::Kind::Geometry || !attribute.writable)
    {
        error = "\"" + name() + "\" cannot take " +
                (type.empty() ? std::string("a value") : "a value of type " + type);
        return false;
    }
    if (texts.size() != wanted)
    {
        error = "\"" + name() + "\" takes " + std::to_string(wanted) + " value" + (wanted == 1 ? "" : "s") +
                ", not " + std::to_string(texts.size());
        return false;
    }
    if (attribute.kind == HAttribute::Kind::String) return s.writeText(plug, texts.front(), error);
    std::vector<double> numbers(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        bool flag = false;
        if (attribute.numericType == HFnNumericData::kBoolean && HString::parseBool(texts[i], flag))
        {
            numbers[i] = flag ? 1.0 : 0.0;
            continue;
        }
        // Field names are tried before numbers. With a field blue of 5, the text "blue" gives 5; a
        // field whose name is "2" would win over the number 2. Attributes without fields go
        // straight on to toNumber().
        auto field = std::find_if(attribute.fields.begin(), attribute.fields.end(),
                                  [&](const auto& f) { return f.first == texts[i]; });
        if (field != attribute.fields.end())
            numbers[i] = field->second;
        else if (!toNumber(texts[i], numbers[i], error))
            return false;
    }
    if (attribute.kind == HAttribute::Kind::Matrix)
    {
        HMatrix value;
        for (int i = 0; i < 16; ++i)
            value.matrix[i / 4][i % 4] = numbers[static_cast<std::size_t>(i)];
        return s.writeMatrix(plug, value, error);
    }
    if (!compound) return s.writeNumber(plug, numbers.front(), error);
    // All the children are checked before the first one is written, so a compound with, say, a
    // string or enum child is refused without being half changed.
    for (unsigned i = 0; i < numbers.size(); ++i)
        if (attribute.children[i]->kind != HAttribute::Kind::Numeric)
        {
            error = "\"" + name() + "\" has children that are no numbers";
            return false;
        }
    // Children are written in order and the first refusal ends the loop; those before it keep
    // their new numbers.
    for (unsigned i = 0; i < numbers.size(); ++i)
        if (!s.writeNumber(plug.child(i), numbers[i], error)) return false;
    return true;
}

// Fills out only on success. Text, matrix, whole number and decimal number each keep a form of
// their own, while a compound becomes one list of doubles.
bool HSceneFile::value(const HPlug& plug, HValue& out, std::string& error)
{
    HScene& s = hostScene();
    if (!s.validPlug(plug))
    {
        error = "the plug names no attribute of an existing node";
        return false;
    }
    const HAttribute& attribute = *plug.steps().back().attribute;
    switch (attribute.kind)
    {
    case HAttribute::Kind::String:
    {
        std::string text;
        if (!s.readText(plug, text, error)) return false;
        out = HValue::ofString(text);
        return true;
    }
    case HAttribute::Kind::Matrix:
    {
        HMatrix matrix;
        if (!s.readMatrix(plug, matrix, error)) return false;
        // Copies the 16 numbers in one run, row after row, which is the order setValues() expects
        // them in.
        out = HValue::ofDoubles(std::vector<double>(&matrix.matrix[0][0], &matrix.matrix[0][0] + 16));
        return true;
    }
    case HAttribute::Kind::Compound:
    {
        // Each child is read by this same method and its numbers are appended, so nesting is
        // flattened: a compound of a float3 and a float gives four numbers. One child that cannot
        // be read fails the whole compound.
        std::vector<double> values;
        for (unsigned i = 0; i < plug.numChildren(); ++i)
        {
            HValue part;
            std::vector<double> numbers;
            if (!value(plug.child(i), part, error)) return false;
            if (!part.toDoubles(numbers))
            {
                error = "\"" + s.plugText(plug, true, false, true) + "\" has children that are no numbers";
                return false;
            }
            values.insert(values.end(), numbers.begin(), numbers.end());
        }
        out = HValue::ofDoubles(values);
        return true;
    }
    case HAttribute::Kind::Message:
    case HAttribute::Kind::Geometry:
        error = "\"" + s.plugText(plug, true, false, true) + "\" holds no value";
        return false;
    case HAttribute::Kind::Numeric:
    case HAttribute::Kind::Enum:
        break;
    }
    double number = 0.0;
    if (!s.readNumber(plug, number, error)) return false;
    // The scene hands every number over as a double; integral attributes are turned back into an
    // int, with the cast dropping any fraction.
    if (isIntegral(attribute))
        out = HValue::ofInt(static_cast<int>(number));
    else
        out = HValue::ofDouble(number);
    return true;
}

// Gives the type word that makeAttribute() would take for such an attribute, as used on the attr
// lines of a listing.
std::string HSceneFile::attributeType(const HAttribute& attribute)
{
    switch (attribute.kind)
    {
    case HAttribute::Kind::String:
        return "string";
    case HAttribute::Kind::Matrix:
        return "matrix";
    case HAttribute::Kind::Enum:
        return "enum";
    case HAttribute::Kind::Message:
    case HAttribute::Kind::Geometry: // no scene file makes one
        return "message";
    case HAttribute::Kind::Compound:
        // The colour test must come first: makeAttribute() gives colours the same numeric type as
        // float3, so testing the number type before the names would list every colour as a float3.
        return colorNamed(attribute)                               ? "color"
               : attribute.numericType == HFnNumericData::k3Double ? "double3"
               : attribute.numericType == HFnNumericData::k3Float  ? "float3"
                                                                   : "compound";
    case HAttribute::Kind::Numeric:
        break;
    }
    switch (attribute.numericType)
    {
    case HFnNumericData::kBoolean:
        return "bool";
    case HFnNumericData::kByte:
        return "byte";
    case HFnNumericData::kChar:
        return "char";
    case HFnNumericData::kShort:
        return "short";
    case HFnNumericData::kInt:
        return "int";
    case HFnNumericData::kFloat:
        return "float";
    // Numeric types without a word of their own are listed as double.
    default:
        return "double";
    }
}

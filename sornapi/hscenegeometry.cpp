/*
 * Turns the statements for meshes, UV sets, surfaces, set members and solver characters into scene
 * data, and writes that data back as the same statements. run picks a handler by the first word
 * once the flags have been parsed against that verb's table; the mesh and surface handlers fill a
 * fresh object and replace the node's data with it after its checks have passed. list and
 * listCharacters go from the host's scene back to text. Both directions work on the one host
 * scene, so a node or character must exist before a statement refers to it, and a change of syntax
 * has to be made on both sides.
 */
#include "sornapi/hscene.h"
#include "sornapi/hscenetext.h"

#include <ostream>

using namespace HSceneText;

namespace
{
// Sets the message and returns false, so that a caller can fail in a single return statement.
bool sceneGeometryFail(std::string& error, std::string message)
{
    error = std::move(message);
    return false;
}

// An absent flag reads as an empty list, which lets handlers pass optional flags straight to the
// number readers. The empty list is static because the result is a reference that outlives the
// call.
const std::vector<std::string>& flagValues(const Flags& flags, const std::string& name)
{
    static const std::vector<std::string> kNone;
    const std::vector<std::string>* given = flags.last(name);
    return given ? *given : kNone;
}

// Groups the numbers by size, 3 or 4, and appends one point per group. With size 4, eight numbers
// make two points and seven are refused, as 7 % 4 is 3. With size 3 the fourth coordinate is set
// to 1.
bool points(const std::vector<std::string>& texts, std::size_t size, std::vector<HPoint>& out,
            std::string& error)
{
    std::vector<double> values;
    if (!toNumbers(texts, values, error)) return false;
    if (values.size() % size != 0)
        return sceneGeometryFail(error, "points take " + std::to_string(size) + " numbers each");
    for (std::size_t i = 0; i < values.size(); i += size)
        out.emplace_back(values[i], values[i + 1], values[i + 2], size == 4 ? values[i + 3] : 1.0);
    return true;
}

// Resolves the text and demands that the node carries the wanted geometry: mesh data when mesh is
// true, surface data otherwise. Null means failure with error set, so callers may use node->mesh
// or node->surface unchecked afterwards.
HSceneNode* shapeOf(const std::string& text, bool mesh, std::string& error)
{
    HSceneNode* node = nullptr;
    if (!resolveNode(text, node, error)) return nullptr;
    if (mesh ? node->mesh != nullptr : node->surface != nullptr) return node;
    error = "\"" + text + "\" is no " + (mesh ? "mesh" : "NURBS surface");
    return nullptr;
}

// Everything is built in a separate HMeshData and moved into the node at the end, so a statement
// that fails part way leaves the old mesh as it was. Success replaces the whole object, UV sets
// included, which is why uvSet statements have to follow their mesh statement.
bool runMesh(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    HSceneNode* node = shapeOf(args[0], true, error);
    if (!node) return false;
    if (!flags.has("points") || !flags.has("polygons"))
        return sceneGeometryFail(error, "mesh: give -points and -polygons");
    std::vector<HPoint> at;
    std::vector<int> polygons;
    if (!points(flagValues(flags, "points"), 3, at, error) ||
        !toInts(flagValues(flags, "polygons"), polygons, error))
        return false;
    // each polygon is its count followed by its vertices
    std::vector<int> counts;
    std::vector<int> vertices;
    // Splits the flat list into counts and vertices. For example 3 0 1 2 4 0 2 3 4 gives the
    // counts 3 4 and the vertices 0 1 2 0 2 3 4. The loop has no step of its own, as each pass
    // moves i past one whole polygon.
    for (std::size_t i = 0; i < polygons.size();)
    {
        const int count = polygons[i++];
        // i already stands behind the count and is at most the list's size, so the subtraction
        // cannot wrap. A list that ends in a lone 3 leaves 0 entries and is refused before the
        // copy below could read past the end.
        if (count < 0 || static_cast<std::size_t>(count) > polygons.size() - i)
            return sceneGeometryFail(error, "mesh: polygon " + std::to_string(counts.size()) +
                                   " has fewer vertices than its count");
        counts.push_back(count);
        vertices.insert(vertices.end(), polygons.begin() + static_cast<std::ptrdiff_t>(i),
                        polygons.begin() + static_cast<std::ptrdiff_t>(i) + count);
        i += static_cast<std::size_t>(count);
    }
    HMeshData made;
    if (!made.setTopology(std::move(at), std::move(counts), std::move(vertices), error)) return false;
    // Normals and their ids are accepted together or not at all, since each list is meaningless
    // without the other.
    if (flags.has("normals") != flags.has("normalIds"))
        return sceneGeometryFail(error, "mesh: give -normals with -normalIds");
    std::vector<HPoint> normals;
    std::vector<int> ids;
    if (!points(flagValues(flags, "normals"), 3, normals, error) ||
        !toInts(flagValues(flags, "normalIds"), ids, error))
        return false;
    // The reader yields points while setNormals takes vectors, so the coordinates are carried over
    // and the fourth one is dropped.
    std::vector<HVector> vectors;
    for (const HPoint& n : normals)
        vectors.emplace_back(n.x, n.y, n.z);
    // Without the flag setNormals is not called, and the mesh keeps the normals it has after
    // setTopology.
    if (flags.has("normals") && !made.setNormals(std::move(vectors), std::move(ids), error)) return false;
    std::vector<double> channels;
    if (!toNumbers(flagValues(flags, "colors"), channels, error)) return false;
    if (channels.size() % 4 != 0) return sceneGeometryFail(error, "mesh: colours take 4 numbers each");
    std::vector<HColor> colors;
    for (std::size_t i = 0; i < channels.size(); i += 4)
        colors.emplace_back(static_cast<float>(channels[i]), static_cast<float>(channels[i + 1]),
                            static_cast<float>(channels[i + 2]), static_cast<float>(channels[i + 3]));
    // This runs without -colors too, with an empty list, and is the last step that can refuse the
    // statement.
    if (!made.setColors(std::move(colors), error)) return false;
    *node->mesh = std::move(made);
    return true;
}

// Collects the name, UVs, ids and textures in a local set and hands it to the mesh as the last
// step, so an unreadable number or an unknown texture leaves the mesh's UV sets untouched.
bool runUvSet(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    HSceneNode* node = shapeOf(args[0], true, error);
    if (!node) return false;
    HUvSet set;
    set.name = args[1];
    std::vector<double> uvs;
    if (!toNumbers(flagValues(flags, "uvs"), uvs, error) || !toInts(flagValues(flags, "ids"), set.ids, error))
        return false;
    if (uvs.size() % 2 != 0) return sceneGeometryFail(error, "uvSet: UVs take 2 numbers each");
    for (std::size_t i = 0; i < uvs.size(); i += 2)
    {
        set.u.push_back(static_cast<float>(uvs[i]));
        set.v.push_back(static_cast<float>(uvs[i + 1]));
    }
    // Textures are kept by serial, not by name, so they must exist by the time this statement is
    // read.
    for (const std::string& name : flagValues(flags, "textures"))
    {
        HSceneNode* texture = nullptr;
        if (!resolveNode(name, texture, error)) return false;
        set.textures.push_back(texture->serial);
    }
    return node->mesh->setUvSet(std::move(set), error);
}

// Reads a flag that must be given with exactly two whole numbers. A missing flag arrives as an
// empty list and fails the size test, which is what makes -degrees, -forms and -cvs mandatory.
bool pair(const Flags& flags, const char* name, int& first, int& second, std::string& error)
{
    const std::vector<std::string>& given = flagValues(flags, name);
    if (given.size() != 2) return sceneGeometryFail(error, std::string("surface: give -") + name + " with 2 numbers");
    return toInt(given[0], first, error) && toInt(given[1], second, error);
}

bool runSurface(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    HSceneNode* node = shapeOf(args[0], false, error);
    if (!node) return false;
    HSurfaceData made;
    // The order matters: HSurfaceData::check comes last because it judges the finished surface.
    // Missing knots or points reach it as empty lists, and the node's surface is replaced only
    // after it has agreed.
    if (!pair(flags, "degrees", made.degreeU, made.degreeV, error) ||
        !pair(flags, "forms", made.formU, made.formV, error) ||
        !pair(flags, "cvs", made.cvsU, made.cvsV, error) ||
        !toNumbers(flagValues(flags, "knotsU"), made.knotsU, error) ||
        !toNumbers(flagValues(flags, "knotsV"), made.knotsV, error) ||
        !points(flagValues(flags, "points"), 4, made.cvs, error) || !HSurfaceData::check(made, error))
        return false;
    *node->surface = std::move(made);
    return true;
}

// Builds a selection item from the path or node name, gives it a component if one of the three
// flags is present, and leaves the joining itself to addMember. Without such a flag the whole node
// becomes the member.
bool runMember(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    HSceneNode* set = nullptr;
    HSelectionItem item;
    if (!resolveNode(args[0], set, error) || !hostScene().resolve(args[1], item.node, item.path, error))
        return false;
    const char* const kinds[] = {"vertices", "polygons", "cvs"};
    const HFn::Type codes[] = {HFn::kMeshVertexComponent, HFn::kMeshPolygonComponent,
                               HFn::kSurfaceCVComponent};
    // kinds and codes are parallel arrays, so an entry added to one needs its partner at the same
    // position in the other.
    for (int k = 0; k < 3; ++k)
    {
        if (!flags.has(kinds[k])) continue;
        // A component left by an earlier pass means a second flag was given: -vertices 1 -polygons
        // 2 fails when the loop reaches polygons.
        if (!item.component.isNull()) return sceneGeometryFail(error, "member: give one component");
        std::vector<int> indices;
        if (!toInts(flagValues(flags, kinds[k]), indices, error)) return false;
        if (codes[k] == HFn::kSurfaceCVComponent && indices.size() % 2 != 0)
            return sceneGeometryFail(error, "member: CVs take 2 numbers each");
        for (int index : indices)
            if (index < 0) return sceneGeometryFail(error, "member: component indices are not negative");
        item.component = hostScene().makeComponent(codes[k]);
        HComponentData* part = hostScene().component(item.component);
        // CVs are taken in pairs, so -cvs 0 1 2 3 stores first as 0 2 and second as 1 3. Vertices
        // and polygons step by one and leave second empty.
        for (std::size_t i = 0; i < indices.size(); i += codes[k] == HFn::kSurfaceCVComponent ? 2 : 1)
        {
            part->first.push_back(indices[i]);
            if (codes[k] == HFn::kSurfaceCVComponent) part->second.push_back(indices[i + 1]);
        }
    }
    return hostScene().addMember(set->serial, item, error);
}

// An absent flag counts as success and leaves out as it was, so the caller's default stands.
// Indexing three values relies on the verb table in run, which asks for 3 after -t, -r and -s.
bool vector(const Flags& flags, const char* name, HVector& out, std::string& error)
{
    const std::vector<std::string>* given = flags.last(name);
    if (!given) return true;
    std::vector<double> values;
    if (!toNumbers(*given, values, error)) return false;
    out = HVector(values[0], values[1], values[2]);
    return true;
}

// The character is named by its position in the host's list, so its character statement has to
// come earlier in the text.
bool runCharacterLink(const std::vector<std::string>& args, const Flags& flags, std::string& error)
{
    int character = 0;
    std::pair<int, int> part;
    if (!toInt(args[0], character, error) || !toInt(args[1], part.first, error) ||
        !toInt(args[2], part.second, error))
        return false;
    std::vector<HSolverCharacter>& all = hostScene().characters();
    // The negative test comes before the cast, which would otherwise turn -1 into a huge index.
    if (character < 0 || static_cast<std::size_t>(character) >= all.size())
        return sceneGeometryFail(error, "there is no character " + args[0]);
    if (part.first < 0 || part.first > 12 || part.second < 0 || part.second > 255)
        return sceneGeometryFail(error, "a body part is a group 0 to 12 and an index 0 to 255");
    HSceneNode* node = nullptr;
    if (!resolveNode(args[3], node, error)) return false;
    HSolverLink link;
    link.node = node->serial;
    if (!vector(flags, "t", link.translate, error) || !vector(flags, "r", link.rotate, error) ||
        !vector(flags, "s", link.scale, error))
        return false;
    // The body part is the key, so a second link for the same group and index replaces the first.
    all[static_cast<std::size_t>(character)].links[part] = link;
    return true;
}

// Each number brings its own leading blank, so the result goes directly behind a flag name and an
// empty list adds nothing. triple and ints follow the same rule.
std::string numbers(const std::vector<double>& values)
{
    std::string out;
    for (double value : values)
        out += ' ' + number(value);
    return out;
}

std::string triple(double x, double y, double z)
{
    return ' ' + number(x) + ' ' + number(y) + ' ' + number(z);
}

std::string ints(const std::vector<int>& values)
{
    std::string out;
    for (int value : values)
        out += ' ' + std::to_string(value);
    return out;
}

// Writes one mesh line and then a uvSet line for each UV set, in the order runMesh and runUvSet
// need for reading them back. A mesh with neither points nor polygons gets no line.
void listMesh(std::ostream& out, NodeNames& names, const std::string& name, const HMeshData& mesh)
{
    if (mesh.points.empty() && mesh.counts.empty()) return;
    out << "mesh " << name << " -points";
    for (const HPoint& p : mesh.points)
        out << triple(p.x, p.y, p.z);
    out << " -polygons";
    for (std::size_t p = 0; p < mesh.counts.size(); ++p)
    {
        // This is the flat form runMesh splits again: the count, then that many vertices.
        // faceVertex turns a polygon and a corner into a position in mesh.vertices.
        out << ' ' << mesh.counts[p];
        for (int l = 0; l < mesh.counts[p]; ++l)
            out << ' ' << mesh.vertices[static_cast<std::size_t>(mesh.faceVertex(static_cast<int>(p), l))];
    }
    // normals the mesh would compute itself are left out
    HMeshData computed = mesh;
    std::string ignored;
    // Empty lists make the copy compute its own normals. They are cleared on a copy because the
    // listed mesh must not change, and any difference in vectors or ids below means the stored
    // normals have to be written.
    computed.setNormals({}, {}, ignored);
    if (computed.normals != mesh.normals || computed.normalIds != mesh.normalIds)
    {
        out << " -normals";
        for (const HVector& n : mesh.normals)
            out << triple(n.x, n.y, n.z);
        out << " -normalIds" << ints(mesh.normalIds);
    }
    if (!mesh.colors.empty())
    {
        out << " -colors";
        for (const HColor& c : mesh.colors)
            out << ' ' << floatText(c.r) << ' ' << floatText(c.g) << ' ' << floatText(c.b) << ' '
                << floatText(c.a);
    }
    out << '\n';
    for (const HUvSet& set : mesh.uvSets)
    {
        out << "uvSet " << name << ' ' << word(set.name) << " -uvs";
        for (std::size_t i = 0; i < set.u.size(); ++i)
            out << ' ' << floatText(set.u[i]) << ' ' << floatText(set.v[i]);
        out << " -ids" << ints(set.ids);
        std::string textures;
        // A set may still hold the serial of a texture that no longer exists. Such serials are
        // skipped, and the flag is dropped when none remain, since their names could not be
        // resolved on loading.
        for (std::uint64_t serial : set.textures)
            if (hostScene().node(serial)) textures += ' ' + names.of(serial);
        if (!textures.empty()) out << " -textures" << textures;
        out << '\n';
    }
}

// The four numbers per point match the size of 4 that runSurface reads, and the points go out in
// their stored order, which is also the order they are read in.
void listSurface(std::ostream& out, const std::string& name, const HSurfaceData& surface)
{
    if (surface.cvs.empty()) return;
    out << "surface " << name << " -degrees " << surface.degreeU << ' ' << surface.degreeV << " -forms "
        << surface.formU << ' ' << surface.formV << " -cvs " << surface.cvsU << ' ' << surface.cvsV
        << " -knotsU" << numbers(surface.knotsU) << " -knotsV" << numbers(surface.knotsV) << " -points";
    for (const HPoint& p : surface.cvs)
        out << triple(p.x, p.y, p.z) << ' ' << number(p.w);
    out << '\n';
}

void listMembers(std::ostream& out, NodeNames& names, const HSceneNode& set)
{
    for (const HSelectionItem& item : set.set->members)
    {
        // Skipping members that no longer exist also protects the node lookup below, whose result
        // is used without a test.
        if (!hostScene().memberExists(item)) continue;
        // A member with a path is written by its full path, which tells instances of one node
        // apart; a node without a path has only its name.
        out << "member " << names.of(set) << ' '
            << word(item.path.empty() ? hostScene().node(item.node)->name
                                      : hostScene().fullPathName(item.path));
        if (const HComponentData* part = hostScene().component(item.component))
        {
            out << (part->kind == HFn::kMeshVertexComponent    ? " -vertices"
                    : part->kind == HFn::kMeshPolygonComponent ? " -polygons"
                                                               : " -cvs");
            for (std::size_t i = 0; i < part->first.size(); ++i)
            {
                out << ' ' << part->first[i];
                if (part->kind == HFn::kSurfaceCVComponent) out << ' ' << part->second[i];
            }
        }
        out << '\n';
    }
}
} // namespace

// handled tells two kinds of false apart: true with a false result is a statement that failed,
// with error set, while false means the verb belongs to someone else.
bool HSceneGeometry::run(const std::vector<Word>& words, bool& handled, std::string& error)
{
    const std::string& verb = words[0].text;
    std::vector<std::string> args;
    Flags flags;
    // The table gives the number of values each flag takes, with -1 for lists of any length.
    // Handlers run only after a successful parse, so they may index args up to the positional
    // count.
    auto parse = [&](std::size_t positional, const std::map<std::string, int>& table)
    { return parseFlags(words, positional, table, args, flags, error); };
    handled = true;
    if (verb == "mesh")
        return parse(
                   1,
                   {{"points", -1}, {"polygons", -1}, {"normals", -1}, {"normalIds", -1}, {"colors", -1}}) &&
               runMesh(args, flags, error);
    if (verb == "uvSet")
        return parse(2, {{"uvs", -1}, {"ids", -1}, {"textures", -1}}) && runUvSet(args, flags, error);
    if (verb == "surface")
        return parse(1, {{"degrees", 2},
                         {"forms", 2},
                         {"cvs", 2},
                         {"knotsU", -1},
                         {"knotsV", -1},
                         {"points", -1}}) &&
               runSurface(args, flags, error);
    if (verb == "member")
        return parse(2, {{"vertices", -1}, {"polygons", -1}, {"cvs", -1}}) && runMember(args, flags, error);
    if (verb == "character")
    {
        if (!parse(1, {{"characterized", 0}})) return false;
        // A character's number is simply its position here, so the order of these statements
        // decides what characterLink refers to.
        hostScene().characters().push_back(HSolverCharacter{args[0], {}, flags.has("characterized")});
        return true;
    }
    if (verb == "characterLink")
        return parse(4, {{"t", 3}, {"r", 3}, {"s", 3}}) && runCharacterLink(args, flags, error);
    handled = false;
    return false;
}

// All geometry is written before any set member, because a member's component refers to vertices,
// polygons or CVs that should exist when the listing is loaded.
void HSceneGeometry::list(std::ostream& out, NodeNames& names, const std::vector<const HSceneNode*>& ordered)
{
    for (const HSceneNode* n : ordered)
    {
        if (n->mesh) listMesh(out, names, names.of(*n), *n->mesh);
        if (n->surface) listSurface(out, names.of(*n), *n->surface);
    }
    for (const HSceneNode* n : ordered)
        if (n->set) listMembers(out, names, *n);
}

// Writes all characters first and their links after them, so that each index c already has its
// character when the text is read into a scene that had none.
void HSceneGeometry::listCharacters(std::ostream& out, NodeNames& names)
{
    const std::vector<HSolverCharacter>& all = hostScene().characters();
    for (const HSolverCharacter& character : all)
        out << "character " << word(character.name) << (character.characterized ? " -characterized" : "")
            << '\n';
    for (std::size_t c = 0; c < all.size(); ++c)
        for (const auto& [part, link] : all[c].links)
        {
            if (!hostScene().node(link.node)) continue;
            out << "characterLink " << c << ' ' << part.first << ' ' << part.second << ' '
                << names.of(link.node);
            // Pairs each offset with the value that needs no flag: zero for -t and -r, one for -s.
            // An omitted flag leaves HSolverLink's own default on loading, so these values have to
            // agree with those defaults.
            const std::pair<const char*, std::pair<const HVector*, HVector>> offsets[] = {
                {" -t", {&link.translate, HVector()}},
                {" -r", {&link.rotate, HVector()}},
                {" -s", {&link.scale, HVector(1.0, 1.0, 1.0)}}};
            for (const auto& [flag, value] : offsets)
                if (!(*value.first == value.second))
                    out << flag << triple(value.first->x, value.first->y, value.first->z);
            out << '\n';
        }
}

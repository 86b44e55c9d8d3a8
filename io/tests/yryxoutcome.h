// The outcome of a piece of work as a user sees it, and the verdict on a sweep's cell.
//
// An outcome is the scene the work leaves (read back from the file written, or the caller's scene
// after a read) as entries, each of one aspect of one object: the nodes with their kind, parent,
// transform, pivots, limits, visibility, user properties and links, points, materials with their
// values, textures with their file names and the bytes and format of the image each names; the takes
// in the scene's order (the order a writer writes them in, the index a host imports by), the take
// list a file gives its importer, the current take, each take's span, every curve's keys with their
// times and its values at each key and between keys, the world placement of every node in every
// take, the time mode and the poses. Beside the scene: the messages of the write and the read (or
// why either failed) and what is left in the folder (every entry, with each file's bytes and mode).
//
// How a sweep uses it:
//   1. Do the work plainly (the reference: the unedited scene, the plain process, the ordinary value,
//      the plain name) and in the cell's condition. For each, fill an Outcome: the scene through
//      RoadCaptureScene (sampled at the reference scene's RoadSampleTimes, under its current take), the
//      messages, and the folder through OutcomeFolderOf, before the work (folderBefore) and after it.
//   2. OutcomeCompare(reference, cell) gives the differences, each naming its object and aspect. A
//      round trip compares the scene written with the scene read instead: RoadCompare(before, after).
//   3. OutcomeVerdict(differences, cell) passes the cell ("same", "named") when nothing differs or
//      each difference is named by the cell's messages (a work that failed, by its reason), or, for
//      an aspect the format has no place for (a round trip learns the places with RoadAddPlaces), by
//      the README's list of what the project does not do; anything else fails the cell with the first
//      difference. A round trip classifies with RoadClassify ("comes back", "no place", "named").
#pragma once

#include "character/yryxcharacter.h"
#include "character/yryxpose.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yhelpers.h"
#include "foundation/yryxcolor.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "geometry/yryxtexture.h"
#include "io/yryxexporter.h"
#include "io/yryximporter.h"
#include "io/yryxio.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxentity.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxskeleton.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#ifndef RYX_README
#error "the outcome's verdict reads the README's list: define RYX_README for the test program"
#endif

namespace ryxoutcome
{
using namespace ryxsdk_600;

// ---- where a node stands

inline YRyxTakeNode* RoadTakeNode(YRyxNode& node, const std::string& name)
{
    for (int i = 0; i < node.GetTakeNodeCount(); ++i)
        if (name == node.GetTakeNodeName(i)) return node.GetTakeNode(i);
    return nullptr;
}

inline YFCurve* RoadChannel(YRyxTakeNode& take, int channel)
{
    static const char* const names[] = {"T", "R", "S"};
    static const char* const axes[] = {"X", "Y", "Z"};
    return take.GetYFCurve("Transform", names[channel / 3], axes[channel % 3]);
}


// A placement in the world, points as columns: p' = m p.
struct RoadPlacement
{
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    RoadPlacement operator*(const RoadPlacement& b) const
    {
        RoadPlacement out;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                out.m[r][c] = 0.0;
                for (int k = 0; k < 4; ++k)
                    out.m[r][c] += m[r][k] * b.m[k][c];
            }
        return out;
    }
    static RoadPlacement Move(const YRyxVector4& by, double sign = 1.0)
    {
        RoadPlacement out;
        for (int i = 0; i < 3; ++i)
            out.m[i][3] = sign * by[i];
        return out;
    }
    static RoadPlacement Scale(const YRyxVector4& by)
    {
        RoadPlacement out;
        for (int i = 0; i < 3; ++i)
            out.m[i][i] = by[i];
        return out;
    }
    static RoadPlacement Turn(int axis, double degrees)
    {
        RoadPlacement out;
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        out.m[i][i] = out.m[j][j] = std::cos(a);
        out.m[j][i] = std::sin(a);
        out.m[i][j] = -std::sin(a);
        return out;
    }
    // The rotation of the angles, its first axis turning first ("XYZ": X, then Y, then Z).
    static RoadPlacement Euler(const YRyxVector4& angles, ERotationOrder order)
    {
        static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
        const int* turns = axes[order >= eEulerXYZ && order <= eEulerZYX ? int(order) : 0];
        return Turn(turns[2], angles[turns[2]]) * Turn(turns[1], angles[turns[1]]) * Turn(turns[0], angles[turns[0]]);
    }
    RoadPlacement Transposed() const
    {
        RoadPlacement out;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                out.m[r][c] = m[c][r];
        return out;
    }
    YRyxVector4 Apply(const YRyxVector4& point) const
    {
        YRyxVector4 out;
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * point[0] + m[r][1] * point[1] + m[r][2] * point[2] + m[r][3];
        return out;
    }
};

// The node's placement in its parent with the translation, rotation and scaling given: every part a
// host applies (offsets, pivots, pre- and post-rotation, the rotate order) in the host's order. A
// rotation space for the limits only (as a motion reader gives its joints) turns nothing: the host
// takes neither its pre- and post-rotation nor its order.
inline RoadPlacement RoadLocal(YRyxNode& node, const YRyxVector4& t, const YRyxVector4& r, const YRyxVector4& s)
{
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    const bool space = !node.GetUseRotationSpaceForLimitOnly(set);
    ERotationOrder order = eEulerXYZ;
    if (space) node.GetRotationOrder(set, order);
    const YRyxVector4 pre = space ? node.GetPreRotation(set) : YRyxVector4();
    const YRyxVector4 post = space ? node.GetPostRotation(set) : YRyxVector4();
    const YRyxVector4 rotationPivot = node.GetRotationPivot(set);
    const YRyxVector4 scalingPivot = node.GetScalingPivot(set);
    return RoadPlacement::Move(t) * RoadPlacement::Move(node.GetRotationOffset(set)) *
           RoadPlacement::Move(rotationPivot) * RoadPlacement::Euler(pre, eEulerXYZ) *
           RoadPlacement::Euler(r, order) * RoadPlacement::Euler(post, eEulerXYZ).Transposed() *
           RoadPlacement::Move(rotationPivot, -1.0) * RoadPlacement::Move(node.GetScalingOffset(set)) *
           RoadPlacement::Move(scalingPivot) * RoadPlacement::Scale(s) *
           RoadPlacement::Move(scalingPivot, -1.0);
}

// The node's placement in its parent at the time of the take (null: as the node stands).
inline RoadPlacement RoadLocalAt(YRyxNode& node, const std::string* take, YTime time)
{
    YRyxVector4 trs[3];
    node.GetDefaultT(trs[0]);
    node.GetDefaultR(trs[1]);
    trs[2] = YRyxVector4(1.0, 1.0, 1.0);
    node.GetDefaultS(trs[2]);
    // a take's curve without keys holds its value throughout, as the host imports it
    if (YRyxTakeNode* takeNode = take ? RoadTakeNode(node, *take) : nullptr)
        for (int c = 0; c < 9; ++c)
            if (YFCurve* curve = RoadChannel(*takeNode, c))
                trs[c / 3][c % 3] = curve->KeyGetCount() > 0 ? curve->Evaluate(time) : curve->GetValueD();
    return RoadLocal(node, trs[0], trs[1], trs[2]);
}

// The node's placement in the world at the time of the take (null: as the node stands).
inline RoadPlacement RoadWorld(YRyxNode& node, YRyxScene& scene, const std::string* take, YTime time)
{
    RoadPlacement world;
    for (YRyxNode* at = &node; at && at != scene.GetRootNode(); at = at->GetParent())
        world = RoadLocalAt(*at, take, time) * world;
    return world;
}

// The placements in the world of the scene's nodes at a list of times of a take, each node's
// computed once from its parent's: a deep chain costs its length, not its square.
class RoadWorlds
{
public:
    RoadWorlds(YRyxScene& scene, const std::string* take, std::vector<YTime> times)
        : m_root(scene.GetRootNode()), m_take(take ? *take : ""), m_hasTake(take != nullptr), m_times(std::move(times))
    {
    }
    const std::vector<RoadPlacement>& Of(YRyxNode& node)
    {
        // the ancestors not placed yet, nearest first, then placed from the top down
        std::vector<YRyxNode*> pending;
        for (YRyxNode* at = &node; at && at != m_root && !m_worlds.count(at); at = at->GetParent())
            pending.push_back(at);
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        {
            YRyxNode* parent = (*it)->GetParent();
            const auto above = parent && parent != m_root ? m_worlds.find(parent) : m_worlds.end();
            std::vector<RoadPlacement>& worlds = m_worlds[*it];
            for (size_t t = 0; t < m_times.size(); ++t)
            {
                const RoadPlacement local = RoadLocalAt(**it, m_hasTake ? &m_take : nullptr, m_times[t]);
                worlds.push_back(above == m_worlds.end() ? local : above->second[t] * local);
            }
        }
        return m_worlds[&node];
    }

private:
    YRyxNode* m_root;
    std::string m_take;
    bool m_hasTake;
    std::vector<YTime> m_times;
    std::unordered_map<const YRyxNode*, std::vector<RoadPlacement>> m_worlds;
};

// ---- the capture

struct RoadEntry
{
    std::string aspect;
    std::string node; // "" for the scene's own entries
    std::string text;
    std::vector<double> numbers;
    bool set = false;  // holds something a new object does not
    std::string place; // what a format must have a place for, when it is not the aspect itself
};

using RoadCapture = std::map<std::string, RoadEntry>;

// The times each take is sampled at: its keys, the frames halfway between them and the span's ends.
using RoadTimes = std::map<std::string, std::vector<YTime>>;

inline const std::string& RoadPlaceOf(const RoadEntry& entry)
{
    return entry.place.empty() ? entry.aspect : entry.place;
}

inline const char* RoadKind(YRyxNode& node)
{
    static const char* const kinds[] = {"shape", "null",  "marker", "skeleton", "mesh",
                                        "nurbs", "patch", "camera", "camera switcher", "light", "optical reference"};
    YRyxNodeAttribute* attribute = node.GetNodeAttribute();
    if (!attribute) return "null";
    const int type = int(attribute->GetAttributeType());
    return type >= 0 && type < int(std::size(kinds)) ? kinds[type] : "other";
}

// The scene's takes in its own order, the order a writer writes them in; the default take left out.
inline std::vector<std::string> RoadTakeNames(YRyxScene& scene)
{
    YArrayTemplate<YString*> list;
    scene.FillTakeNameArray(list);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (YString(*list[i]).CompareNoCase("Default") != 0) names.push_back(list[i]->ToChars());
        delete list[i];
    }
    return names;
}

inline void RoadAddVector(std::vector<double>& numbers, const YRyxVector4& value)
{
    for (int i = 0; i < 3; ++i)
        numbers.push_back(value[i]);
}

inline bool RoadAnyNonZero(const std::vector<double>& numbers)
{
    return std::any_of(numbers.begin(), numbers.end(), [](double v) { return std::fabs(v) > 1e-12; });
}

// Every curve with keys in the channel tree of a take, by its path below the take ("Transform/T/X"),
// the nine transform channels by their short names ("TX" .. "SZ").
inline std::vector<std::pair<std::string, YFCurve*>> RoadCurves(YRyxTakeNode* take)
{
    std::vector<std::pair<std::string, YFCurve*>> out;
    if (!take || !take->GetYFCurveNode()) return out;
    static const char* const channels[] = {"TX", "TY", "TZ", "RX", "RY", "RZ", "SX", "SY", "SZ"};
    std::map<const YFCurve*, const char*> named;
    for (int c = 0; c < 9; ++c)
        if (YFCurve* curve = RoadChannel(*take, c)) named[curve] = channels[c];
    // the tree, walked with a list of its own: no recursion
    std::vector<std::pair<YFCurveNode*, std::string>> pending;
    YFCurveNode* root = take->GetYFCurveNode();
    for (int i = root->GetCount() - 1; i >= 0; --i)
        if (YFCurveNode* child = root->Get(i)) pending.emplace_back(child, "");
    while (!pending.empty())
    {
        auto [channel, path] = pending.back();
        pending.pop_back();
        const std::string here = path.empty() ? std::string(channel->GetName()) : path + "/" + channel->GetName();
        if (YFCurve* curve = channel->FCurveGet(); curve && curve->KeyGetCount() > 0)
        {
            const auto found = named.find(curve);
            out.emplace_back(found == named.end() ? here : std::string(found->second), curve);
        }
        for (int i = channel->GetCount() - 1; i >= 0; --i)
            if (YFCurveNode* child = channel->Get(i)) pending.emplace_back(child, here);
    }
    return out;
}

// The nodes below the scene's root as a user sees them, parents first (pre-order), walked with a list
// of their own: no recursion.
inline std::vector<YRyxNode*> RoadNodes(YRyxScene& scene)
{
    std::vector<YRyxNode*> nodes;
    std::vector<YRyxNode*> pending;
    YRyxNode* root = scene.GetRootNode();
    for (int i = root ? root->GetChildCount() - 1 : -1; i >= 0; --i)
        if (YRyxNode* child = root->GetChild(i)) pending.push_back(child);
    while (!pending.empty())
    {
        YRyxNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
    }
    return nodes;
}

inline YRyxTakeNode* RoadTakeNodeOf(YRyxTakeNodeContainer& object, const std::string& name)
{
    for (int i = 0; i < object.GetTakeNodeCount(); ++i)
        if (name == object.GetTakeNodeName(i)) return object.GetTakeNode(i);
    return nullptr;
}

// The objects of the scene that hold takes and that a user sees by name: the nodes, then the
// materials, the textures, the generic nodes and the characters.
inline std::vector<YRyxTakeNodeContainer*> RoadTakeObjects(YRyxScene& scene)
{
    std::vector<YRyxTakeNodeContainer*> objects;
    YRyxEntity* entity = scene.GetEntity();
    for (YRyxNode* node : RoadNodes(scene))
        objects.push_back(node);
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i)) objects.push_back(material);
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i)) objects.push_back(texture);
    for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
        if (YRyxGenericNode* generic = scene.GetGenericNode(i)) objects.push_back(generic);
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        if (YRyxCharacter* character = scene.GetCharacter(i)) objects.push_back(character);
    return objects;
}

// The sample times of every take of the scene: every key time, the time halfway between each two
// following ones, and the ends of the take's span.
inline RoadTimes RoadSampleTimes(YRyxScene& scene)
{
    RoadTimes times;
    const std::vector<YRyxTakeNodeContainer*> objects = RoadTakeObjects(scene);
    for (const std::string& take : RoadTakeNames(scene))
    {
        std::set<long long> at;
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
        {
            at.insert(info->mLocalTimeSpan.GetStart().Get());
            at.insert(info->mLocalTimeSpan.GetStop().Get());
        }
        for (YRyxTakeNodeContainer* object : objects)
            for (const auto& [path, curve] : RoadCurves(RoadTakeNodeOf(*object, take)))
                for (int k = 0; k < curve->KeyGetCount(); ++k)
                    at.insert(curve->KeyGetTime(k).Get());
        std::vector<YTime>& list = times[take];
        for (auto it = at.begin(); it != at.end(); ++it)
        {
            list.push_back(YTime(*it));
            if (auto next = std::next(it); next != at.end()) list.push_back(YTime(*it + (*next - *it) / 2));
        }
    }
    return times;
}

// A short fingerprint of bytes (64-bit FNV-1a), in hexadecimal.
inline std::string RoadHash(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211ull;
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The format of an image or movie by its first bytes.
inline const char* RoadMediaFormat(const std::string& bytes)
{
    const auto starts = [&bytes](const char* signature, size_t size) { return bytes.compare(0, size, signature, size) == 0; };
    if (starts("\x89PNG", 4)) return "png";
    if (starts("\xff\xd8\xff", 3)) return "jpeg";
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return "tiff";
    if (starts("BM", 2)) return "bmp";
    if (starts("GIF8", 4)) return "gif";
    return "data";
}

// What a user finds at the path: the image's format, size and fingerprint, or "missing".
inline std::string RoadMedia(const std::string& path)
{
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return "missing";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::string(RoadMediaFormat(bytes)) + " " + std::to_string(bytes.size()) + " bytes " + RoadHash(bytes);
}

// The file a texture names: its file name (a relative one from the folder of the file read), else
// its relative name from that folder.
inline std::string RoadTextureFile(YRyxTexture& texture, const std::string& folder)
{
    std::string named = texture.GetFileName() ? texture.GetFileName() : "";
    if (!named.empty() && !folder.empty() && std::filesystem::path(named).is_relative())
        named = (std::filesystem::path(folder) / named).lexically_normal().string();
    std::error_code error;
    if (!named.empty() && std::filesystem::is_regular_file(named, error)) return named;
    const std::string relative = texture.GetRelativeFileName() ? texture.GetRelativeFileName() : "";
    if (!relative.empty() && !folder.empty()) return (std::filesystem::path(folder) / relative).lexically_normal().string();
    return named;
}

// A name without its class prefix ("Model::").
inline std::string RoadBareName(const std::string& name)
{
    const size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

// The scene as entries. Takes are named as the times name them: a take of another name, when the
// scene has a single one and the times' current take is not among its takes, stands for that take
// (a format of one take writes the current one). Nodes are named without their namespace, a second
// node of a name with "#2" added (and so on), in the hierarchy's order. A take shifted (shifts) is
// sampled where its times went, its keys counted from where it started. Texture files given by a
// relative name are looked for from the folder of the file read.
inline RoadCapture RoadCaptureScene(YRyxScene& scene, const RoadTimes& times, const std::string& current,
                                    const std::map<std::string, long long>& shifts = {},
                                    const std::string& folder = "")
{
    RoadCapture capture;
    const auto add = [&capture](const std::string& key, const char* aspect, const std::string& node) -> RoadEntry&
    {
        RoadEntry& entry = capture[key];
        entry.aspect = aspect;
        entry.node = node;
        return entry;
    };
    const std::vector<std::string> takes = RoadTakeNames(scene);
    std::map<std::string, std::string> label; // the scene's take -> the name it stands for
    for (const std::string& take : takes)
        label[take] = take;
    if (takes.size() == 1 && !times.count(takes[0]) && times.count(current)) label[takes[0]] = current;

    RoadEntry& takeList = add("|takes", "take", "");
    for (const std::string& take : takes)
        takeList.text += label[take] + ";";
    takeList.set = takes.size() > 1;
    RoadEntry& currentTake = add("|current take", "current take", "");
    const std::string currentName = scene.GetCurrentTakeName();
    currentTake.text = label.count(currentName) ? label[currentName] : currentName;
    currentTake.set = !currentTake.text.empty();
    for (const auto& [take, as] : label)
        if (const YRyxTakeInfo* info = scene.GetTakeInfo(YString(take.c_str())))
        {
            RoadEntry& span = add("|span " + as, "start", "");
            span.numbers = {double(info->mLocalTimeSpan.GetStart().Get()), double(info->mLocalTimeSpan.GetStop().Get())};
            span.set = span.numbers[0] != 0.0;
        }
    RoadEntry& mode = add("|time mode", "rate", "");
    mode.numbers = {double(int(scene.GetGlobalTimeSettings()->GetTimeMode()))};
    mode.set = scene.GetGlobalTimeSettings()->GetTimeMode() != YTime::eMode30; // a new scene's
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, scene.GetGlobalTimeSettings()->GetTimeMode());
    const double ticksPerMillisecond = double(YTime::kTicksPerSecond) / 1000.0;

    // the names entries go by, namesakes told apart by their order
    YRyxEntity* entity = scene.GetEntity();
    const std::vector<YRyxNode*> nodes = RoadNodes(scene);
    std::unordered_map<const YRyxNode*, std::string> keys;
    {
        std::unordered_map<std::string, int> seen;
        for (YRyxNode* node : nodes)
        {
            const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
            const int count = ++seen[name];
            keys[node] = count == 1 ? name : name + "#" + std::to_string(count);
        }
    }
    const auto keyOf = [&keys](const YRyxNode* node)
    {
        const auto found = keys.find(node);
        return found != keys.end() ? found->second : std::string(node->GetNameWithoutNameSpacePrefix().ToChars());
    };

    // A take's curves of an object: each curve's values at the take's sample times, and its keys'
    // times (in milliseconds from where the take started); true when the object has a curve with keys.
    const auto addCurves = [&](YRyxTakeNodeContainer& object, const std::string& name, const std::string& take,
                               const std::string& as) -> bool
    {
        const auto sample = times.find(as);
        if (sample == times.end()) return false;
        const auto shift = shifts.find(as);
        const long long by = shift == shifts.end() ? 0 : shift->second;
        bool animated = false;
        for (const auto& [path, curve] : RoadCurves(RoadTakeNodeOf(object, take)))
        {
            animated = true;
            RoadEntry& entry = add(name + "|curve " + as + " :: " + path, "animation", name);
            for (YTime time : sample->second)
                entry.numbers.push_back(curve->Evaluate(YTime(time.Get() + by)));
            entry.set = true;
            RoadEntry& at = add(name + "|keys " + as + " :: " + path, "key times", name);
            bool everyFrame = curve->KeyGetCount() > 1 && period.Get() > 0;
            for (int k = 0; k < curve->KeyGetCount(); ++k)
            {
                const long long time = curve->KeyGetTime(k).Get();
                at.numbers.push_back(double(time - by) / ticksPerMillisecond);
                if (k > 0) everyFrame = everyFrame && std::llabs(time - curve->KeyGetTime(k - 1).Get() - period.Get()) <= 1;
            }
            // keys one a frame are what any file of frames gives back
            at.set = !everyFrame;
        }
        return animated;
    };

    RoadWorlds restWorlds(scene, nullptr, {YTime(0)});
    std::map<std::string, RoadWorlds> takeWorlds;
    for (const auto& [take, as] : label)
        if (const auto sample = times.find(as); sample != times.end())
        {
            const auto shift = shifts.find(as);
            const long long by = shift == shifts.end() ? 0 : shift->second;
            std::vector<YTime> at;
            for (YTime time : sample->second)
                at.push_back(YTime(time.Get() + by));
            takeWorlds.emplace(take, RoadWorlds(scene, &take, std::move(at)));
        }
    for (size_t n = 0; n < nodes.size(); ++n)
    {
        YRyxNode* node = nodes[n];
        const std::string name = keyOf(node);
        const std::string at = name + "|";
        RoadEntry& kind = add(at + "node", "node", name);
        kind.numbers = {double(n)}; // the node's place in the scene's hierarchy, parents first
        kind.text = RoadKind(*node);
        kind.set = true;
        // the ancestors, nearest first: a reader may add a node above (a file's own root), which the
        // comparison passes over
        RoadEntry& parent = add(at + "parent", "hierarchy", name);
        for (YRyxNode* up = node->GetParent(); up && up != scene.GetRootNode(); up = up->GetParent())
            parent.text += keyOf(up) + "/";
        parent.set = !parent.text.empty();
        YRyxVector4 value;
        RoadEntry& transform = add(at + "transform", "transform", name);
        RoadAddVector(transform.numbers, node->GetDefaultT(value));
        RoadAddVector(transform.numbers, node->GetDefaultR(value));
        RoadAddVector(transform.numbers, node->GetDefaultS(value));
        for (size_t i = 6; i < 9; ++i)
            transform.numbers[i] -= 1.0; // no scaling reads 0
        transform.set = RoadAnyNonZero(transform.numbers);
        RoadEntry& pivots = add(at + "pivots", "pivot", name);
        RoadAddVector(pivots.numbers, node->GetRotationOffset(YRyxNode::eSourceSet));
        RoadAddVector(pivots.numbers, node->GetRotationPivot(YRyxNode::eSourceSet));
        RoadAddVector(pivots.numbers, node->GetScalingOffset(YRyxNode::eSourceSet));
        RoadAddVector(pivots.numbers, node->GetScalingPivot(YRyxNode::eSourceSet));
        pivots.set = RoadAnyNonZero(pivots.numbers);
        ERotationOrder order = eEulerXYZ;
        node->GetRotationOrder(YRyxNode::eSourceSet, order);
        RoadEntry& orderEntry = add(at + "rotate order", "rotate order", name);
        orderEntry.numbers = {double(int(order))};
        orderEntry.set = order != eEulerXYZ;
        RoadEntry& orient = add(at + "orient", "joint orient", name);
        RoadAddVector(orient.numbers, node->GetPreRotation(YRyxNode::eSourceSet));
        RoadAddVector(orient.numbers, node->GetPostRotation(YRyxNode::eSourceSet));
        orient.set = RoadAnyNonZero(orient.numbers);
        RoadEntry& shown = add(at + "visibility", "visibility", name);
        shown.numbers = {node->GetDefaultVisibility()};
        shown.set = shown.numbers[0] != 1.0;
        if (const YRyxNodeLimits* limits = node->GetLimits())
        {
            RoadEntry& entry = add(at + "limits", "limit", name);
            const std::pair<bool, const YRyxLimits*> all[] = {{limits->GetTranslationLimitActive(), &limits->mTranslationLimits},
                                                              {limits->GetRotationLimitActive(), &limits->mRotationLimits},
                                                              {limits->GetScalingLimitActive(), &limits->mScalingLimits}};
            for (const auto& [active, limit] : all)
                for (int axis = 0; axis < 3; ++axis)
                {
                    const bool min = active && limit->mMinActive[axis];
                    const bool max = active && limit->mMaxActive[axis];
                    entry.text += std::string(min ? "1" : "0") + (max ? "1" : "0");
                    entry.numbers.push_back(min ? limit->GetLimitMin()[axis] : 0.0);
                    entry.numbers.push_back(max ? limit->GetLimitMax()[axis] : 0.0);
                    entry.set = entry.set || min || max;
                }
        }
        // the properties a user or a file made, each a place of its own
        for (int i = 0; i < node->GetPropertyCount(); ++i)
        {
            YRyxUserProperty* property = node->GetProperty(i);
            if (!property || !property->GetFlag(YRyxUserProperty::eUser)) continue;
            const std::string propertyName = property->GetName().ToChars();
            RoadEntry& entry = add(at + "property " + propertyName, "property", name);
            entry.place = "property " + propertyName;
            const YRyxUserProperty::EUserPropertyType type = property->GetPropertyType();
            entry.text = std::to_string(int(type));
            if (type == YRyxUserProperty::eBool)
            {
                bool on = false;
                property->GetDefaultValue(on);
                entry.numbers = {on ? 1.0 : 0.0};
            }
            else if (type == YRyxUserProperty::eInteger)
            {
                int whole = 0;
                property->GetDefaultValue(whole);
                entry.numbers = {double(whole)};
            }
            else if (type == YRyxUserProperty::eVector || type == YRyxUserProperty::eColor)
            {
                double a = 0.0, b = 0.0, c = 0.0;
                property->GetDefaultValue(a, b, c);
                entry.numbers = {a, b, c};
            }
            else
            {
                double real = 0.0;
                property->GetDefaultValue(real);
                entry.numbers = {real};
            }
            entry.set = true;
        }
        // the nodes it points at: its look-at target and up node, and the skin links of its geometry
        RoadEntry& links = add(at + "links", "link", name);
        if (const YRyxNode* target = node->GetTarget()) links.text += "target " + keyOf(target) + ";";
        if (const YRyxNode* up = node->GetTargetUp()) links.text += "up " + keyOf(up) + ";";
        // (a skin link whose node is gone links nothing a user sees)
        if (YRyxGeometry* geometry = node->GetGeometry())
            for (int l = 0; l < geometry->GetLinkCount(); ++l)
                if (YRyxLink* link = geometry->GetLink(l); link && link->GetLink())
                {
                    links.text += "skin " + keyOf(link->GetLink()) + " " + std::to_string(link->GetControlPointIndicesCount());
                    if (const YRyxNode* associate = link->GetAssociateModel()) links.text += " with " + keyOf(associate);
                    links.text += ";";
                }
        links.set = !links.text.empty();
        if (YRyxGeometry* geometry = node->GetGeometry())
        {
            // where the points stand in the world and the area their faces cover: a writer may bake the
            // node's placement into the points, give each face corner a point of its own or cut faces
            // into triangles; how many corners the faces have is an aspect of its own
            RoadEntry& points = add(at + "points", "geometry", name);
            RoadEntry& polygons = add(at + "polygons", "polygon", name);
            // the geometric transform places the geometry alone, in the node's frame
            const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
            const RoadPlacement world = RoadWorld(*node, scene, nullptr, YTime(0)) *
                                        RoadPlacement::Move(node->GetGeometricTranslation(set)) *
                                        RoadPlacement::Euler(node->GetGeometricRotation(set), eEulerXYZ) *
                                        RoadPlacement::Scale(node->GetGeometricScaling(set));
            std::set<std::vector<double>> corners;
            double area = 0.0;
            YRyxMesh* mesh = node->GetMesh();
            for (int p = 0; mesh && p < mesh->GetPolygonCount(); ++p)
            {
                std::vector<YRyxVector4> face;
                for (int v = 0; v < mesh->GetPolygonSize(p); ++v)
                    if (const int i = mesh->GetPolygonVertex(p, v); i >= 0 && i < mesh->GetControlPointsCount())
                        face.push_back(world.Apply(mesh->GetControlPoints()[i]));
                for (size_t v = 2; v < face.size(); ++v)
                {
                    const YRyxVector4 a = face[v - 1] - face[0], b = face[v] - face[0];
                    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
                    area += std::sqrt(x * x + y * y + z * z) / 2.0;
                }
                polygons.text += std::to_string(face.size()) + " ";
                polygons.set = polygons.set || face.size() > 3;
                for (const YRyxVector4& corner : face)
                    corners.insert({std::round(corner[0] * 1e4) / 1e4, std::round(corner[1] * 1e4) / 1e4,
                                    std::round(corner[2] * 1e4) / 1e4});
            }
            for (int i = 0; !mesh && i < geometry->GetControlPointsCount(); ++i)
            {
                const YRyxVector4 corner = world.Apply(geometry->GetControlPoints()[i]);
                corners.insert({corner[0], corner[1], corner[2]});
            }
            for (const std::vector<double>& corner : corners)
                points.numbers.insert(points.numbers.end(), corner.begin(), corner.end());
            points.numbers.push_back(area);
            points.set = true;
            // the materials by name and by their values, the textures by their files' names and by
            // what a user finds in those files
            RoadEntry& materials = add(at + "materials", "material", name);
            RoadEntry& shading = add(at + "material values", "material value", name);
            RoadEntry& textures = add(at + "textures", "texture", name);
            RoadEntry& media = add(at + "media", "media", name);
            for (int l = 0; l < geometry->GetLayerCount(); ++l)
            {
                for (int i = 0; i < geometry->GMC(unsigned(l)); ++i)
                    if (YRyxMaterial* material = geometry->GM(i, unsigned(l)))
                    {
                        materials.text += std::string(material->GetNameWithoutNameSpacePrefix().ToChars()) + ";";
                        for (const YRyxColor& colour : {material->GetAmbient(), material->GetDiffuse(),
                                                        material->GetSpecular(), material->GetEmissive()})
                            shading.numbers.insert(shading.numbers.end(), {colour.mRed, colour.mGreen, colour.mBlue});
                        shading.numbers.push_back(material->GetOpacity());
                        shading.numbers.push_back(material->GetShininess());
                    }
                for (int i = 0; i < geometry->GTC(unsigned(l)); ++i)
                    if (YRyxTexture* texture = geometry->GT(i, unsigned(l)))
                    {
                        const std::string file = RoadTextureFile(*texture, folder);
                        textures.text += std::filesystem::path(texture->GetFileName()).filename().string() + ";";
                        const std::string found = RoadMedia(file);
                        media.text += std::filesystem::path(file).filename().string() + " " + found + ";";
                        media.set = media.set || found != "missing";
                    }
            }
            materials.set = !materials.text.empty();
            shading.set = !shading.numbers.empty();
            textures.set = !textures.text.empty();
        }
        // the placement as the node stands, which stands in for the takes' where no take came back
        // (a geometry's, by its points)
        if (!node->GetGeometry())
        {
            RoadEntry& world = add(at + "rest world", "placement", name);
            RoadEntry& turn = add(at + "rest turn", "orientation", name);
            const RoadPlacement placement = restWorlds.Of(*node).front();
            for (int r = 0; r < 3; ++r)
            {
                world.numbers.push_back(placement.m[r][3]);
                for (int c = 0; c < 3; ++c)
                    turn.numbers.push_back(placement.m[r][c]);
            }
            world.set = turn.set = true;
        }
        for (const auto& [take, as] : label)
        {
            const auto sample = times.find(as);
            if (sample == times.end()) continue;
            bool animated = addCurves(*node, name, take, as);
            // the world placement; a node that moves in the take (or under one that does) is animation
            for (YRyxNode* above = node->GetParent(); above && !animated; above = above->GetParent())
                if (YRyxTakeNode* aboveTake = RoadTakeNode(*above, take))
                    for (int c = 0; c < 9 && !animated; ++c)
                        if (YFCurve* curve = RoadChannel(*aboveTake, c); curve && curve->KeyGetCount() > 0)
                            animated = true;
            RoadEntry& world = add(at + "world " + as, animated ? "animation" : "placement", name);
            RoadEntry& turn = add(at + "turn " + as, "orientation", name);
            for (const RoadPlacement& placement : takeWorlds.at(take).Of(*node))
            {
                for (int r = 0; r < 3; ++r)
                {
                    world.numbers.push_back(placement.m[r][3]);
                    for (int c = 0; c < 3; ++c)
                        turn.numbers.push_back(placement.m[r][c]);
                }
            }
            world.set = turn.set = true;
        }
    }
    // the curves of materials and textures, by their names
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i))
            for (const auto& [take, as] : label)
                addCurves(*material, material->GetNameWithoutNameSpacePrefix().ToChars(), take, as);
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i))
            for (const auto& [take, as] : label)
                addCurves(*texture, texture->GetNameWithoutNameSpacePrefix().ToChars(), take, as);
    // the generic nodes, after the nodes, and their curves
    for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
        if (YRyxGenericNode* generic = scene.GetGenericNode(i))
        {
            RoadEntry& kind = add(std::string(generic->GetName()) + "|node", "node", generic->GetName());
            kind.numbers = {double(nodes.size()) + i};
            kind.text = "generic node";
            kind.set = true;
            for (const auto& [take, as] : label)
                addCurves(*generic, generic->GetName(), take, as);
        }
    // the characters, after them: the nodes of their body parts and their curves
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        if (YRyxCharacter* character = scene.GetCharacter(i))
        {
            const std::string name = character->GetNameWithoutNameSpacePrefix().ToChars();
            RoadEntry& kind = add(name + "|node", "node", name);
            kind.numbers = {double(nodes.size()) + scene.GetGenericNodeCount() + i};
            kind.text = "character";
            kind.set = true;
            RoadEntry& links = add(name + "|links", "character link", name);
            YRyxCharacterLink link;
            for (int id = 0; id < kCharacterNodeIdCount; ++id)
                if (character->GetCharacterLink(id, &link) && link.mNode)
                    links.text += "part " + std::to_string(id) + " node " + keyOf(link.mNode) + ";";
            links.set = !links.text.empty();
            for (const auto& [take, as] : label)
                addCurves(*character, name, take, as);
        }
    // the poses, with the nodes they hold and their matrices
    for (int i = 0; i < scene.GetPoseCount(); ++i)
        if (YRyxPose* pose = scene.GetPose(i))
        {
            RoadEntry& entry = add("|pose " + RoadBareName(pose->GetName()), "pose", "");
            entry.text = pose->IsBindPose() ? "bind:" : "rest:";
            for (int e = 0; e < pose->GetCount(); ++e)
            {
                // an entry stands for the node of its name, else for the node first named so (a
                // node renamed since), as a writer finds it
                const std::string member = pose->GetNodeName(e).ToChars();
                const YRyxNode* node = scene.GetRootNode()->FindChild(member.c_str());
                if (!node) node = scene.GetRootNode()->FindChild(member.c_str(), true, true);
                entry.text += " " + (node ? keyOf(node) : RoadBareName(member));
                for (int v = 0; v < 16; ++v)
                    entry.numbers.push_back(pose->GetMatrix(e).Get(v / 4, v % 4));
            }
            entry.set = true;
        }
    return capture;
}

// The take list a file gives its importer, the list a host imports by index, as an entry of the
// capture ("|take index"), named as RoadCaptureScene names the capture's takes. For the scene a
// file is written of, the list is the scene's takes (RoadTakeNames), which a writer writes in order.
inline void RoadAddTakeIndex(RoadCapture& capture, const std::vector<std::string>& takes, const RoadTimes& times,
                             const std::string& current)
{
    RoadEntry& entry = capture["|take index"];
    entry.aspect = "take";
    entry.text.clear();
    for (const std::string& take : takes)
        entry.text += (takes.size() == 1 && !times.count(take) && times.count(current) ? current : take) + ";";
    entry.set = takes.size() > 1;
}

// ---- a rig: how its meshes deform, and its own data

// The general inverse of an affine placement (a bone under a non-uniform scale is sheared).
inline RoadPlacement RoadInverse(const RoadPlacement& a)
{
    const auto& m = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1], c01 = m[0][2] * m[2][1] - m[0][1] * m[2][2],
                 c02 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const double c10 = m[1][2] * m[2][0] - m[1][0] * m[2][2], c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0],
                 c12 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    const double c20 = m[1][0] * m[2][1] - m[1][1] * m[2][0], c21 = m[0][1] * m[2][0] - m[0][0] * m[2][1],
                 c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const double det = m[0][0] * c00 + m[0][1] * c10 + m[0][2] * c20;
    RoadPlacement out;
    const double cofactors[3][3] = {{c00, c01, c02}, {c10, c11, c12}, {c20, c21, c22}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = cofactors[r][c] / det;
    for (int r = 0; r < 3; ++r)
        out.m[r][3] = -(out.m[r][0] * m[0][3] + out.m[r][1] * m[1][3] + out.m[r][2] * m[2][3]);
    return out;
}

// An SDK matrix (points as rows, the translation in the fourth row) as a placement.
inline RoadPlacement RoadPlacementOf(const YRyxXMatrix& matrix)
{
    RoadPlacement out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = matrix.Get(c, r);
    return out;
}

// The states a rig is judged in: the bind, as it stands with its shapes at their default weights;
// every bone turned in its own frame (by an angle its name gives, so that the same bone turns alike
// in any scene); and every shape at 0, half and full weight.
inline const std::vector<std::string>& RoadRigStates()
{
    static const std::vector<std::string> states = {"bind", "moved", "blend 0", "blend 0.5", "blend 1"};
    return states;
}

// The weight (0 to 1) of the geometry's shape in the state: the blend state's, else its default weight.
inline double RoadShapeWeight(YRyxGeometry& geometry, int shape, const std::string& state)
{
    return state.starts_with("blend ") ? std::stod(state.substr(6)) : geometry.GetDefaultShape(shape) / 100.0;
}

// The mesh's normals (layer 0's, direct) with its shapes' own blended in as the points are in the
// state, turned into the world and made unit length, as a sorted set; none unless a shape has normals
// of the mesh's count.
inline std::vector<double> RoadBlendedNormals(YRyxNode& node, YRyxScene& scene, const std::string& state)
{
    std::vector<double> numbers;
    YRyxGeometry* geometry = node.GetGeometry();
    const YRyxVector4* base = geometry ? geometry->GetNormals() : nullptr;
    if (!base) return numbers;
    const int count = geometry->GetNormalsElement()->mDirectArray.GetCount();
    std::vector<YRyxVector4> normals(base, base + count);
    bool blended = false;
    for (int s = 0; s < geometry->GetShapeCount(); ++s)
    {
        YRyxShape* shape = geometry->GetShape(s);
        const YRyxVector4* own = shape ? shape->GetNormals() : nullptr;
        if (!own || shape->GetNormalsElement()->mDirectArray.GetCount() != count) continue;
        blended = true;
        const double weight = RoadShapeWeight(*geometry, s, state);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                normals[size_t(i)][c] += weight * (own[i][c] - base[i][c]);
    }
    if (!blended) return numbers;
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    RoadPlacement turn = RoadWorld(node, scene, nullptr, YTime(0)) *
                         RoadPlacement::Euler(node.GetGeometricRotation(set), eEulerXYZ);
    for (int r = 0; r < 3; ++r)
        turn.m[r][3] = 0.0;
    std::set<std::vector<double>> directions;
    for (const YRyxVector4& normal : normals)
    {
        const YRyxVector4 at = turn.Apply(normal);
        const double length = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
        if (!(length > 0.0)) continue;
        directions.insert({std::round(at[0] / length * 1e4) / 1e4, std::round(at[1] / length * 1e4) / 1e4,
                           std::round(at[2] / length * 1e4) / 1e4});
    }
    for (const std::vector<double>& direction : directions)
        numbers.insert(numbers.end(), direction.begin(), direction.end());
    return numbers;
}

// Where the mesh's points stand in the world in the state, computed here from the rig's data alone:
// the shapes' offsets at their weights (percentages) added to the points, then the skin of its links
// as the mode of the first link says (normalised by the weights' sum, the missing weight left at rest,
// or each link's move added in turn), each bone's placement now over its bind placement, the mesh's
// bind placement under it.
inline std::vector<double> RoadDeformedPoints(YRyxNode& node, YRyxScene& scene, const std::string& state)
{
    std::vector<double> numbers;
    YRyxGeometry* geometry = node.GetGeometry();
    if (!geometry || !geometry->GetControlPoints()) return numbers;
    const int count = geometry->GetControlPointsCount();
    std::vector<YRyxVector4> points(geometry->GetControlPoints(), geometry->GetControlPoints() + count);
    for (int s = 0; s < geometry->GetShapeCount(); ++s)
    {
        YRyxShape* shape = geometry->GetShape(s);
        if (!shape || shape->GetControlPointsCount() != count || !shape->GetControlPoints()) continue;
        const double weight = RoadShapeWeight(*geometry, s, state);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                points[size_t(i)][c] += weight * (shape->GetControlPoints()[i][c] - geometry->GetControlPoints()[i][c]);
    }
    const YRyxNode::EPivotSet set = YRyxNode::eSourceSet;
    const RoadPlacement world = RoadWorld(node, scene, nullptr, YTime(0)) *
                                RoadPlacement::Move(node.GetGeometricTranslation(set)) *
                                RoadPlacement::Euler(node.GetGeometricRotation(set), eEulerXYZ) *
                                RoadPlacement::Scale(node.GetGeometricScaling(set));
    const auto placed = [&](YRyxNode& bone)
    {
        RoadPlacement at = RoadWorld(bone, scene, nullptr, YTime(0));
        if (state != "moved") return at;
        const std::string name = bone.GetNameWithoutNameSpacePrefix().ToChars();
        return at * RoadPlacement::Turn(int(name.size() % 3), 10.0 + 7.0 * double(name.size() % 5));
    };
    YRyxLink* first = geometry->GetLinkCount() > 0 ? geometry->GetLink(0) : nullptr;
    const YRyxLink::ELinkMode mode = first ? first->GetLinkMode() : YRyxLink::eNormalize;
    std::vector<RoadPlacement> additive(static_cast<size_t>(count));
    std::vector<RoadPlacement> sums(static_cast<size_t>(count));
    std::vector<double> weights(size_t(count), 0.0);
    for (RoadPlacement& sum : sums)
        for (auto& row : sum.m)
            std::fill(std::begin(row), std::end(row), 0.0);
    for (int l = 0; l < geometry->GetLinkCount(); ++l)
    {
        YRyxLink* link = geometry->GetLink(l);
        if (!link || !link->GetLink()) continue;
        YRyxXMatrix transform, transformLink;
        link->GetTransformMatrix(transform);
        link->GetTransformLinkMatrix(transformLink);
        RoadPlacement reference = world;
        if (mode == YRyxLink::eAdditive && link->GetAssociateModel())
        {
            link->GetTransformAssociateModelMatrix(transform);
            reference = RoadWorld(*link->GetAssociateModel(), scene, nullptr, YTime(0));
        }
        // the move of the point in the mesh's frame
        const RoadPlacement move = RoadInverse(reference) * placed(*link->GetLink()) *
                                   RoadInverse(RoadPlacementOf(transformLink)) * RoadPlacementOf(transform);
        const int* indices = link->GetControlPointIndices();
        const double* linkWeights = link->GetControlPointWeights();
        for (int k = 0; indices && linkWeights && k < link->GetControlPointIndicesCount(); ++k)
        {
            const int i = indices[k];
            const double w = linkWeights[k];
            if (i < 0 || i >= count || w == 0.0) continue;
            if (mode == YRyxLink::eAdditive)
            {
                RoadPlacement step = move;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        step.m[r][c] = w * move.m[r][c] + (r == c ? 1.0 - w : 0.0);
                additive[size_t(i)] = step * additive[size_t(i)];
                weights[size_t(i)] = 1.0;
                continue;
            }
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    sums[size_t(i)].m[r][c] += w * move.m[r][c];
            weights[size_t(i)] += w;
        }
    }
    std::set<std::vector<double>> corners;
    for (int i = 0; i < count; ++i)
    {
        YRyxVector4 p = points[size_t(i)];
        const double w = weights[size_t(i)];
        if (w != 0.0 && mode == YRyxLink::eAdditive)
            p = additive[size_t(i)].Apply(p);
        else if (w != 0.0)
        {
            // the weighted sum of the moves (their translations weighted too)
            const YRyxVector4 moved = sums[size_t(i)].Apply(p);
            for (int c = 0; c < 3; ++c)
                p[c] = mode == YRyxLink::eNormalize ? moved[c] / w : mode == YRyxLink::eTotal1 ? moved[c] + (1.0 - w) * p[c] : moved[c];
        }
        const YRyxVector4 at = world.Apply(p);
        corners.insert({std::round(at[0] * 1e4) / 1e4, std::round(at[1] * 1e4) / 1e4, std::round(at[2] * 1e4) / 1e4});
    }
    for (const std::vector<double>& corner : corners)
        numbers.insert(numbers.end(), corner.begin(), corner.end());
    return numbers;
}

// The rig of every geometry of the scene as entries beside the capture's: the deformed points in
// each state (aspect "deformation"), each link's weights by its bone (in bone order, aspect "skin
// weight") and each link's bind matrices, its own and the mesh's (aspect "bind matrix").
inline void RoadAddRig(RoadCapture& capture, YRyxScene& scene)
{
    std::unordered_map<std::string, int> seen;
    for (YRyxNode* node : RoadNodes(scene))
    {
        const std::string bare = node->GetNameWithoutNameSpacePrefix().ToChars();
        const int number = ++seen[bare];
        const std::string name = number == 1 ? bare : bare + "#" + std::to_string(number);
        YRyxGeometry* geometry = node->GetGeometry();
        if (!geometry) continue;
        // the points a rig deforms are its own: a format that bakes the deformation gives others back
        const bool rigged = geometry->GetLinkCount() > 0 || geometry->GetShapeCount() > 0;
        if (const auto points = capture.find(name + "|points"); rigged && points != capture.end())
            points->second.place = "deformation";
        const auto add = [&](const std::string& what, const char* aspect) -> RoadEntry&
        {
            RoadEntry& entry = capture[name + "|" + what];
            entry.aspect = aspect;
            entry.node = name;
            return entry;
        };
        for (const std::string& state : RoadRigStates())
        {
            RoadEntry& entry = add("deformed " + state, "deformation");
            entry.numbers = RoadDeformedPoints(*node, scene, state);
            entry.set = rigged;
            if (!state.starts_with("blend ")) continue;
            std::vector<double> normals = RoadBlendedNormals(*node, scene, state);
            if (normals.empty()) continue;
            RoadEntry& turned = add("normals " + state, "deformation");
            turned.numbers = std::move(normals);
            turned.set = true;
        }
        std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> byBone;
        for (int l = 0; l < geometry->GetLinkCount(); ++l)
        {
            YRyxLink* link = geometry->GetLink(l);
            if (!link || !link->GetLink()) continue;
            auto& [weights, matrices] = byBone[link->GetLink()->GetNameWithoutNameSpacePrefix().ToChars()];
            std::vector<std::pair<int, double>> pairs;
            for (int k = 0; k < link->GetControlPointIndicesCount(); ++k)
                pairs.emplace_back(link->GetControlPointIndices()[k], link->GetControlPointWeights()[k]);
            std::sort(pairs.begin(), pairs.end());
            weights.push_back(double(int(link->GetLinkMode())));
            for (const auto& [index, weight] : pairs)
                weights.insert(weights.end(), {double(index), weight});
            YRyxXMatrix transform, transformLink;
            for (const YRyxXMatrix* matrix : {&link->GetTransformLinkMatrix(transformLink), &link->GetTransformMatrix(transform)})
                for (int v = 0; v < 16; ++v)
                    matrices.push_back(matrix->Get(v / 4, v % 4));
        }
        RoadEntry& weights = add("skin weights", "skin weight");
        RoadEntry& matrices = add("bind matrices", "bind matrix");
        for (const auto& [bone, data] : byBone)
        {
            weights.text += bone + ";";
            matrices.text += bone + ";";
            weights.numbers.insert(weights.numbers.end(), data.first.begin(), data.first.end());
            matrices.numbers.insert(matrices.numbers.end(), data.second.begin(), data.second.end());
        }
        weights.set = matrices.set = !byBone.empty();
    }
    // each character's links (body part, node, template name, offsets) and its weight, as it stands
    // and at samples of the scene's current take
    for (int c = 0; c < scene.GetCharacterCount(); ++c)
    {
        YRyxCharacter* character = scene.GetCharacter(c);
        if (!character) continue;
        const std::string name = "character " + std::string(character->GetNameWithoutNameSpacePrefix().ToChars());
        RoadEntry& links = capture[name + "|links"];
        links.aspect = "character link";
        for (int id = 0; id < kCharacterNodeIdCount; ++id)
        {
            YRyxCharacterLink link;
            if (!character->GetCharacterLink(id, &link)) continue;
            links.text += std::to_string(id) + " " +
                          (link.mNode ? link.mNode->GetNameWithoutNameSpacePrefix().ToChars() : std::string("-")) + " " +
                          link.mTemplateName.ToChars() + ";";
            for (const YRyxVector4* offset : {&link.mOffsetT, &link.mOffsetR, &link.mOffsetS})
                links.numbers.insert(links.numbers.end(), {(*offset)[0], (*offset)[1], (*offset)[2]});
        }
        links.set = !links.text.empty();
        RoadEntry& weight = capture[name + "|weight"];
        weight.aspect = "character link";
        YRyxTakeNode* take = character->GetDefaultTakeNode();
        for (int t = 0; scene.GetCurrentTakeName() && t < character->GetTakeNodeCount(); ++t)
            if (const char* named = character->GetTakeNodeName(t); named && std::string(named) == scene.GetCurrentTakeName())
                take = character->GetTakeNode(t);
        YFCurveNode* channel = take && take->GetYFCurveNode() ? take->GetYFCurveNode()->FindRecursive("Weight") : nullptr;
        YFCurve* curve = channel ? channel->FCurveGet() : nullptr;
        weight.numbers.push_back(curve ? curve->GetValue() : 0.0);
        for (int k = 0; curve && k <= 4; ++k)
            weight.numbers.push_back(curve->Evaluate(YTime(k * YTime::kTicksPerSecond / 12)));
        weight.set = curve && curve->KeyGetCount() > 0;
    }
}

// ---- differences and their classes

struct RoadDifference
{
    std::string aspect;
    std::string place; // what the format must have a place for: the aspect, or "node " and the kind
    std::string node;
    std::string text;
};

inline std::string RoadNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

// The capture with the names of its nodes that are not the before capture's given those of the before
// capture's nodes of the same kind that did not come back by name, in the order of the scenes (a format
// may keep no name of a kind, or give some a name of its own); each such name is a difference.
inline RoadCapture RoadMatched(const RoadCapture& before, const RoadCapture& given, std::vector<RoadDifference>& out)
{
    std::map<std::string, std::map<double, std::string>> missing, extra; // kind -> order -> name
    for (const auto& [key, entry] : before)
        if (entry.aspect == "node" && !given.count(key)) missing[entry.text][entry.numbers.at(0)] = entry.node;
    for (const auto& [key, entry] : given)
        if (entry.aspect == "node" && !before.count(key)) extra[entry.text][entry.numbers.at(0)] = entry.node;
    std::map<std::string, std::string> names; // given -> before
    for (auto& [kind, list] : missing)
    {
        // a name that came back with a prefix of the format's ("$$$DUMMY.") or cut ("Ryx_Roo") first
        std::map<double, std::string>& others = extra[kind];
        for (auto it = list.begin(); it != list.end();)
        {
            const auto same = std::find_if(
                others.begin(), others.end(),
                [&it](const auto& other)
                {
                    const std::string tail = other.second.substr(other.second.rfind('.') + 1);
                    return tail.size() >= 4 && tail != other.second && it->second.starts_with(tail);
                });
            if (same == others.end())
            {
                ++it;
                continue;
            }
            names[same->second] = it->second;
            out.push_back({"name", "name " + kind, it->second,
                           it->second + " (" + kind + ") came back named " + same->second});
            others.erase(same);
            it = list.erase(it);
        }
        // then in order; a node the reader added above nodes that came back by name (a file's own root)
        // stands for none that was not above them
        const auto above = [](const RoadCapture& capture, const RoadCapture& other, const std::string& name)
        {
            std::set<std::string> below;
            for (const auto& [key, entry] : capture)
                if (entry.aspect == "hierarchy" && other.count(entry.node + "|node") &&
                    ("/" + entry.text).find("/" + name + "/") != std::string::npos)
                    below.insert(entry.node);
            return below;
        };
        auto other = others.begin();
        for (auto it = list.begin(); it != list.end() && other != others.end(); ++other)
        {
            const std::set<std::string> reader = above(given, before, other->second);
            const std::set<std::string> was = above(before, given, it->second);
            if (!std::includes(was.begin(), was.end(), reader.begin(), reader.end())) continue;
            names[other->second] = it->second;
            out.push_back({"name", "name " + kind, it->second, it->second + " (" + kind + ") came back named " + other->second});
            ++it;
        }
    }
    if (names.empty()) return given;
    const auto rename = [&names](const std::string& name)
    {
        const auto found = names.find(name);
        return found == names.end() ? name : found->second;
    };
    RoadCapture matched;
    for (const auto& [key, entry] : given)
    {
        RoadEntry copy = entry;
        copy.node = rename(entry.node);
        if (entry.aspect == "hierarchy")
        {
            copy.text.clear();
            for (size_t start = 0, end; (end = entry.text.find('/', start)) != std::string::npos; start = end + 1)
                copy.text += rename(entry.text.substr(start, end - start)) + "/";
        }
        matched[entry.node.empty() ? key : copy.node + key.substr(entry.node.size())] = copy;
    }
    return matched;
}

// Whether the entry's key (or a difference's text, which follows it with ": ...") is a curve's or its
// keys' of a node's transform channels ("TX" .. "SZ"); a node's other curves (a camera's field of
// view, a light's colour) are no part of its placement.
inline bool RoadTransformCurve(const std::string& key)
{
    if (key.find("|curve ") == std::string::npos && key.find("|keys ") == std::string::npos) return false;
    const size_t at = key.find(" :: ");
    if (at == std::string::npos) return false;
    const std::string channel = key.substr(at + 4, 3);
    return channel.size() >= 2 && std::string("TRS").find(channel[0]) != std::string::npos &&
           std::string("XYZ").find(channel[1]) != std::string::npos && (channel.size() == 2 || channel[2] == ':' || channel[2] == ' ');
}

// The differences of after (given) from before: a node that did not come back (once, for all its
// entries) or that was not there, an entry missing or whose text differs, or whose numbers differ by
// more than 0.01 and the relative part (1e-5 unless given) of the entry's largest magnitude (motion
// files keep single precision). A node's curves and keys are not compared when its frame (pivots,
// rotate order, orient) came back otherwise: its world placement tells whether the motion came back.
inline std::vector<RoadDifference> RoadCompare(const RoadCapture& before, const RoadCapture& given,
                                               double relative = 1e-5)
{
    std::vector<RoadDifference> out;
    const RoadCapture after = RoadMatched(before, given, out);
    std::set<std::string> lost;
    std::set<std::string> reframed;
    const auto differs = [relative](const RoadEntry& a, const RoadEntry& b, std::string& what)
    {
        if (a.text != b.text)
        {
            what = "\"" + a.text.substr(0, 60) + "\" came back \"" + b.text.substr(0, 60) + "\"";
            return true;
        }
        if (a.numbers.size() != b.numbers.size())
        {
            what = std::to_string(a.numbers.size()) + " values came back " + std::to_string(b.numbers.size());
            return true;
        }
        double scale = 0.0;
        for (double v : a.numbers)
            scale = std::max(scale, std::fabs(v));
        size_t worst = a.numbers.size();
        double by = 0.0;
        for (size_t k = 0; k < a.numbers.size(); ++k)
            if (const double d = std::fabs(a.numbers[k] - b.numbers[k]); !(d <= 0.01 + relative * scale) && !(d <= by))
                worst = k, by = std::isnan(d) ? 1e300 : d;
        if (worst == a.numbers.size()) return false;
        what = RoadNumber(a.numbers[worst]) + " came back " + RoadNumber(b.numbers[worst]) + " (value " +
               std::to_string(worst) + ", " + RoadNumber(by) + " off)";
        return true;
    };
    for (const auto& [key, entry] : before)
    {
        if (entry.aspect != "pivot" && entry.aspect != "rotate order" && entry.aspect != "joint orient") continue;
        const auto found = after.find(key);
        std::string what;
        if (found == after.end() || differs(entry, found->second, what)) reframed.insert(entry.node);
    }
    // the takes that did not come back at all, and the take a take's entry belongs to
    std::set<std::string> lostTakes;
    for (const auto& [key, entry] : before)
        if (key.starts_with("|span ") && !after.count(key)) lostTakes.insert(key.substr(6));
    // a take of no span (no take info) that the take list no longer holds
    if (const auto was = before.find("|takes"), is = after.find("|takes"); was != before.end() && is != after.end())
        for (size_t start = 0, end; (end = was->second.text.find(';', start)) != std::string::npos; start = end + 1)
            if (const std::string take = was->second.text.substr(start, end - start);
                (";" + is->second.text).find(";" + take + ";") == std::string::npos)
                lostTakes.insert(take);
    const auto takeOf = [](const std::string& key)
    {
        for (const char* part : {"|world ", "|turn ", "|curve ", "|keys "})
            if (const size_t at = key.find(part); at != std::string::npos)
            {
                const std::string rest = key.substr(at + std::string(part).size());
                return rest.substr(0, rest.find(" :: "));
            }
        return key.starts_with("|span ") ? key.substr(6) : std::string();
    };
    // nodes whose placement in the world came back at every sample of every take that came back
    // (of every take, when none did): how their local transform is made up (translation, rotation,
    // orient, order, pivots, the curves) may be the format's own, and a difference there is one the
    // format has no place for
    const bool takeBack =
        std::any_of(before.begin(), before.end(),
                    [&after](const auto& entry)
                    { return entry.first.starts_with("|span ") && after.count(entry.first); });
    // the placement as the node stands is compared only then
    const auto rest = [](const std::string& key)
    { return key.find("|rest world") != std::string::npos || key.find("|rest turn") != std::string::npos; };
    std::set<std::string> misplaced;
    for (const auto& [key, entry] : before)
        if (const bool take =
                key.find("|world ") != std::string::npos || key.find("|turn ") != std::string::npos;
            takeBack ? take && !lostTakes.count(takeOf(key))
                     : rest(key) || (take && !before.count(entry.node + "|rest world")))
        {
            const auto found = after.find(key);
            std::string what;
            if (found == after.end() || differs(entry, found->second, what)) misplaced.insert(entry.node);
        }
    const auto local = [](const std::string& aspect, const std::string& key)
    {
        return aspect == "transform" || aspect == "pivot" || aspect == "rotate order" || aspect == "joint orient" ||
               RoadTransformCurve(key);
    };
    // a node that did not come back, or came back of another kind, is one difference
    for (const auto& [key, entry] : before)
    {
        if (entry.aspect != "node") continue;
        const auto found = after.find(key);
        if (found == after.end())
            out.push_back({"node", "node " + entry.text, entry.node, entry.node + " (" + entry.text + ") did not come back"});
        else if (found->second.text != entry.text)
            out.push_back({"node", "node " + entry.text, entry.node,
                           entry.node + " (" + entry.text + ") came back a " + found->second.text});
        else
            continue;
        lost.insert(entry.node);
    }
    // a node the scene did not have, which no node of the scene came back as
    for (const auto& [key, entry] : after)
        if (entry.aspect == "node" && !before.count(key))
            out.push_back({"node", "added node", entry.node, entry.node + " (" + entry.text + ") was not in the scene"});
    for (const auto& [key, entry] : before)
    {
        if (entry.aspect == "node" || (!entry.node.empty() && lost.count(entry.node)) ||
            (takeBack && rest(key)))
            continue;
        if (RoadTransformCurve(key) && reframed.count(entry.node))
            continue;
        const auto found = after.find(key);
        std::string what;
        if (found == after.end())
        {
            // a take's entry that did not come back is the take's; of a take that did not come back
            // at all, the take's alone, whatever node it keyed. A curve other than the transform's
            // missing from a take that came back is its own animation lost.
            const bool curve = key.find("|curve ") != std::string::npos || key.find("|keys ") != std::string::npos;
            const bool takeLost = (curve && (RoadTransformCurve(key) || lostTakes.count(takeOf(key)))) ||
                                  key.find("|world ") != std::string::npos || key.find("|turn ") != std::string::npos ||
                                  key.starts_with("|span ");
            out.push_back({takeLost ? "take" : entry.aspect, takeLost ? "take" : RoadPlaceOf(entry),
                           takeLost && lostTakes.count(takeOf(key)) ? takeOf(key) : entry.node,
                           key + " did not come back"});
            continue;
        }
        if (entry.aspect == "hierarchy")
        {
            const std::string was = entry.text.substr(0, entry.text.find('/'));
            std::string is;
            for (size_t start = 0, end; (end = found->second.text.find('/', start)) != std::string::npos; start = end + 1)
                if (const std::string up = found->second.text.substr(start, end - start); before.count(up + "|node"))
                {
                    is = up;
                    break;
                }
            if (was != is && !lost.count(was))
                out.push_back({entry.aspect, entry.aspect, entry.node,
                               key + ": under \"" + was + "\" came back under \"" + is + "\""});
            continue;
        }
        if (differs(entry, found->second, what))
            out.push_back({entry.aspect,
                           local(entry.aspect, key) && !misplaced.count(entry.node) ? "placed otherwise" : RoadPlaceOf(entry),
                           entry.node, key + ": " + what});
    }
    return out;
}

// How far each take of the first capture starts from where it started in the before capture, in time
// units: the takes whose start moved.
inline std::map<std::string, long long> RoadShifts(const RoadCapture& before, const RoadCapture& after)
{
    std::map<std::string, long long> shifts;
    for (const auto& [key, entry] : before)
        if (const auto found = after.find(key); key.starts_with("|span ") && found != after.end() &&
                                                found->second.numbers.at(0) != entry.numbers.at(0))
            shifts[key.substr(6)] = (long long)(found->second.numbers.at(0) - entry.numbers.at(0));
    return shifts;
}

// The scene read back from a round trip, captured as the written one was (before), with the take list
// its file gives the importer and its textures named from the folder of the file read. A take that
// came back at another time is compared where it went, when that leaves fewer differences (a format
// may keep the keys where they were and move the start alone): its start stays a difference. The
// shifts taken, for a second trip to be captured alike.
inline RoadCapture RoadCaptureReadBack(YRyxScene& read, const RoadCapture& before, const RoadTimes& times,
                                       const std::string& current, const std::vector<std::string>& fileTakes,
                                       const std::string& folder, std::map<std::string, long long>* taken = nullptr)
{
    RoadCapture after = RoadCaptureScene(read, times, current, {}, folder);
    RoadAddTakeIndex(after, fileTakes, times, current);
    const std::map<std::string, long long> shifts = RoadShifts(before, after);
    if (!shifts.empty())
    {
        RoadCapture shifted = RoadCaptureScene(read, times, current, shifts, folder);
        RoadAddTakeIndex(shifted, fileTakes, times, current);
        if (RoadCompare(before, shifted).size() < RoadCompare(before, after).size())
        {
            if (taken) *taken = shifts;
            return shifted;
        }
    }
    return after;
}

// What a format has a place for, from what its reader gave: every aspect of an entry that held
// something a new object does not. Kinds and names are learnt only from a round trip (the written scene
// as `written`): a node kind where the scene's nodes of that kind came back, by any name, and its names
// where one came back by its name; materials and textures where a geometry's came back by their names.
// A file of another writer gives no names to compare with, and its reader may make a kind of what the
// scene holds otherwise (a camera's target).
// Whether the node of the read capture is not the written scene's and stands above nodes of it.
inline bool RoadAddedAbove(const RoadCapture& read, const RoadCapture& written, const std::string& node)
{
    if (written.count(node + "|node")) return false;
    return std::any_of(read.begin(), read.end(),
                       [&](const auto& other)
                       {
                           return other.second.aspect == "hierarchy" && written.count(other.second.node + "|node") &&
                                  ("/" + other.second.text).find("/" + node + "/") != std::string::npos;
                       });
}

inline void RoadAddPlaces(std::set<std::string>& places, const RoadCapture& capture, const RoadCapture* written)
{
    for (const auto& [key, entry] : capture)
    {
        if (entry.aspect == "node" || entry.aspect == "material" || entry.aspect == "texture")
        {
            const auto was = written ? written->find(key) : RoadCapture::const_iterator();
            if (written && was != written->end() && was->second.text == entry.text && !entry.text.empty())
                places.insert(entry.aspect == "node" ? "name " + entry.text : entry.aspect);
            // a kind the written scene held came back, by its names or by others; a node the reader put
            // above nodes that came back (a file's own root) is none of the scene's
            if (written && entry.aspect == "node" && !RoadAddedAbove(capture, *written, entry.node) &&
                std::any_of(written->begin(), written->end(), [&entry](const auto& other)
                            { return other.second.aspect == "node" && other.second.text == entry.text; }))
                places.insert("node " + entry.text);
            continue;
        }
        // key times: where a round trip gave back keys that are not one a frame at the times written
        if (entry.aspect == "key times")
        {
            const auto was = written ? written->find(key) : RoadCapture::const_iterator();
            if (entry.set && written && was != written->end() && was->second.numbers.size() == entry.numbers.size() &&
                std::equal(entry.numbers.begin(), entry.numbers.end(), was->second.numbers.begin(),
                           [](double a, double b) { return std::fabs(a - b) <= 0.01; }))
                places.insert(entry.aspect);
            continue;
        }
        if (entry.set) places.insert(RoadPlaceOf(entry));
        // a take of its own span and keys is a place for takes, whatever their count
        if (key.starts_with("|span ") && entry.set) places.insert("take");
    }
}

// The words a message or the README uses for an aspect.
inline std::vector<std::string> RoadWords(const std::string& aspect)
{
    static const std::map<std::string, std::vector<std::string>> words = {
        {"hierarchy", {"parent", "hierarch"}},
        {"transform", {"transform", "translat", "rotat", "scal"}},
        {"pivot", {"pivot"}},
        {"rotate order", {"rotate order", "rotation order", "rotation orders", "rotate orders"}},
        {"joint orient", {"orient", "pre-rotation"}},
        {"limit", {"limit"}},
        {"geometry", {"point", "vert"}},
        {"polygon", {"polygon", "face", "triang"}},
        {"point", {"point", "vert", "weld"}},
        {"smoothing", {"smooth", "normal", "hard edge"}},
        {"uv", {"uv"}},
        {"global", {"ambient", "global"}},
        {"material", {"material"}},
        {"texture", {"texture"}},
        {"animation", {"key", "curve", "anim", "tangent", "motion"}},
        {"placement", {"world", "position", "place"}},
        {"orientation", {"turn", "axis", "axes", "frame", "orient"}},
        {"take", {"take"}},
        {"name", {"name"}},
        {"start", {"start"}},
        {"rate", {"frame rate", "time mode"}},
        {"current take", {"current"}},
        {"key times", {"key", "sampl"}},
        {"visibility", {"visib", "hidden", "shown", "hide"}},
        {"link", {"link", "target", "skin", "influence", "bind", "up-vector", "associate"}},
        {"character link", {"character", "link"}},
        {"material value", {"material", "colour", "color", "shin", "opac", "transparen"}},
        {"media", {"media", "image", "embed", "texture", "cop"}},
        {"pose", {"pose"}},
        {"deformation", {"deform", "skin", "shape", "blend", "bake"}},
        {"skin weight", {"weight", "skin"}},
        {"bind matrix", {"bind", "skin"}},
        {"character link", {"character"}},
        {"added node", {"node", "joint", "end site", "marker", "root"}},
        {"result", {"fail", "refus", "cannot", "not "}},
        {"message", {"message", "warn", "said"}},
        {"folder", {"file", "folder", "cop", "left", "written", "writ", "made"}},
        {"file mode", {"mode", "permission", "readable", "private"}},
    };
    if (aspect.starts_with("node ")) return {aspect.substr(5)};
    // a sweep's own words for a place of its own: "words WHAT: a|b|c"
    if (const size_t colon = aspect.rfind(": "); aspect.starts_with("words ") && colon != std::string::npos)
    {
        std::vector<std::string> out;
        for (size_t start = colon + 2, end; start <= aspect.size(); start = end + 1)
        {
            end = std::min(aspect.find('|', start), aspect.size());
            out.push_back(aspect.substr(start, end - start));
        }
        return out;
    }
    if (aspect.starts_with("property ")) return {"propert", "attribute"};
    if (aspect.starts_with("name ")) return {"name"};
    const auto found = words.find(aspect);
    return found == words.end() ? std::vector<std::string>{aspect} : found->second;
}

inline std::string RoadLower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// True when the name stands in the text as a word of its own.
inline bool RoadHasName(const std::string& text, const std::string& name)
{
    auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = text.find(name); !name.empty() && at != std::string::npos; at = text.find(name, at + 1))
        if ((at == 0 || !part(text[at - 1])) && (at + name.size() == text.size() || !part(text[at + name.size()])))
            return true;
    return false;
}

// The bullets of the README's "What it does not do".
inline const std::vector<std::string>& RoadReadmeBullets()
{
    static const std::vector<std::string> bullets = []
    {
        std::vector<std::string> out;
        std::ifstream in(RYX_README);
        bool inside = false;
        for (std::string line; std::getline(in, line);)
        {
            if (line.starts_with("## ")) inside = line == "## What it does not do";
            if (!inside) continue;
            if (line.starts_with("- "))
                out.push_back(line.substr(2));
            else if (!out.empty() && line.starts_with("  "))
                out.back() += " " + line.substr(2);
        }
        return out;
    }();
    return bullets;
}

// The words the README calls the row's format by: its extension in capitals, and for a RYX row its
// version ("version 5").
inline std::vector<std::string> RoadFormatWords(int row)
{
    std::string extension = YRyxExporter::GetFileFormatExtension(row);
    for (char& c : extension)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> words = {extension};
    if (extension == "RYX")
    {
        const std::string description = YRyxExporter::GetFileFormatDescription(row);
        int major = 0, minor = 0, revision = 0;
        YRyxIO::GetCurrentVersion(major, minor, revision);
        const size_t digit = description.find_first_of("0123456789");
        words.push_back("version " + (digit == std::string::npos ? std::to_string(major) : description.substr(digit, 1)));
    }
    return words;
}

// True when the place `at` of a bullet stands among what a clause of it (from the last ". ", ": " or
// "; ") says the format keeps: after a "keep" or "keeps" whose subject the format is (names), with no
// "no", "not", "nor", "but", "except" or "without" between and no "only" in the clause after it.
// "RYX files keep ... time markers" names no loss of time markers; "BVH files keep a frame rate,
// not a time mode, and no time markers" names the loss of both.
template <typename Names>
bool RoadSaidKept(const std::string& bullet, size_t at, const Names& names)
{
    size_t clause = 0;
    for (const char* end : {". ", ": ", "; "})
        if (const size_t found = bullet.rfind(end, at); found != std::string::npos && found + 2 <= at)
            clause = std::max(clause, found + 2);
    size_t clauseEnd = bullet.size();
    for (const char* end : {". ", ": ", "; "})
        clauseEnd = std::min(clauseEnd, bullet.find(end, at));
    // the clause's words, lower case, with where each starts
    std::vector<std::pair<std::string, size_t>> words;
    for (size_t i = clause; i < clauseEnd;)
    {
        if (!std::isalpha(static_cast<unsigned char>(bullet[i])))
        {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < clauseEnd && std::isalpha(static_cast<unsigned char>(bullet[i])))
            ++i;
        words.emplace_back(RoadLower(bullet.substr(start, i - start)), start);
    }
    size_t keep = words.size();
    for (size_t w = 0; w < words.size() && words[w].second < at; ++w)
        if (words[w].first == "keep" || words[w].first == "keeps") keep = w;
    if (keep == words.size() || !names(bullet.substr(clause, words[keep].second - clause))) return false;
    static const std::set<std::string> notKept = {"no", "not", "nor", "but", "except", "without"};
    for (size_t w = keep + 1; w < words.size(); ++w)
        if ((words[w].second < at && notKept.count(words[w].first)) || words[w].first == "only") return false;
    return true;
}

// True when the bullet names the format (names) and one of the words where it does not say the
// format keeps it.
template <typename Names>
bool RoadBulletSays(const std::string& bullet, const Names& names, const std::vector<std::string>& words)
{
    if (!names(bullet)) return false;
    const std::string lower = RoadLower(bullet);
    for (const std::string& word : words)
    {
        const std::string w = RoadLower(word);
        for (size_t at = lower.find(w); !w.empty() && at != std::string::npos; at = lower.find(w, at + 1))
            if (!RoadSaidKept(bullet, at, names)) return true;
    }
    return false;
}

// True when the bullet names the row's format and the aspect where it does not say the format keeps it.
inline bool RoadBulletSays(const std::string& bullet, int row, const std::string& aspect)
{
    const std::vector<std::string> formats = RoadFormatWords(row);
    const auto names = [&formats](const std::string& text)
    { return std::any_of(formats.begin(), formats.end(), [&](const std::string& f) { return RoadHasName(text, f); }); };
    return RoadBulletSays(bullet, names, RoadWords(aspect));
}

// True when a bullet of the README names the loss of the aspect for the row's format.
inline bool RoadReadmeSays(int row, const std::string& aspect)
{
    const std::vector<std::string>& bullets = RoadReadmeBullets();
    return std::any_of(bullets.begin(), bullets.end(),
                       [&](const std::string& bullet) { return RoadBulletSays(bullet, row, aspect); });
}

// The nodes a link difference names besides its holder: each name after "skin ", "target ", "up ",
// "with " or (a character's body part) "node " in its text, a namesake's by its name alone.
inline std::vector<std::string> RoadLinkedNames(const RoadDifference& difference)
{
    std::vector<std::string> names;
    if (difference.aspect != "link" && difference.aspect != "character link") return names;
    for (const char* part : {"skin ", "target ", "up ", "with ", "node "})
        for (size_t at = difference.text.find(part); at != std::string::npos; at = difference.text.find(part, at + 1))
        {
            const size_t start = at + std::string(part).size();
            const size_t end = difference.text.find_first_of(" ;#\"", start);
            names.push_back(difference.text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
    return names;
}

// The names a line quotes as YQuotedName quotes them, unescaped.
inline std::vector<std::string> RoadQuotedNames(const std::string& line)
{
    std::vector<std::string> names;
    for (size_t at = line.find('"'); at != std::string::npos;)
    {
        std::string name;
        size_t i = at + 1;
        for (; i < line.size() && line[i] != '"'; ++i)
        {
            if (line[i] != '\\' || i + 1 >= line.size())
            {
                name += line[i];
                continue;
            }
            const char escaped = line[++i];
            if (escaped == 't') name += '\t';
            else if (escaped == 'n') name += '\n';
            else if (escaped == 'r') name += '\r';
            else if (escaped == 'x' && i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
                     std::isxdigit(static_cast<unsigned char>(line[i + 2])))
            {
                name += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            }
            else name += escaped;
        }
        if (i >= line.size()) break;
        names.push_back(name);
        at = line.find('"', i + 1);
    }
    return names;
}

// True when a line of the message names the node (none for the scene's entries; for a link, the node
// that holds it or one it links) and the aspect. A name may stand quoted as YQuotedName quotes it,
// which keeps a name of any bytes on its line.
inline bool RoadMessageNames(const std::string& message, const RoadDifference& difference)
{
    const std::vector<std::string> words = RoadWords(difference.place);
    const std::vector<std::string> linked = RoadLinkedNames(difference);
    const std::string bare = difference.node.substr(0, difference.node.find('#'));
    // the quoted name, or a file's quoted at the end of its path ("/folder/NAME")
    const std::string core = YQuotedName(bare.c_str(), bare.size()).substr(1);
    const auto quoted = [&core](const std::string& line)
    {
        for (size_t at = line.find(core); at != std::string::npos; at = line.find(core, at + 1))
            if (at > 0 && (line[at - 1] == '"' || line[at - 1] == '/')) return true;
        return false;
    };
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
    {
        // a texture's media goes by the name of its file too ("Texture file \"a\\tb.png\" is not copied")
        const std::vector<std::string> files = difference.aspect == "media" ? RoadQuotedNames(line) : std::vector<std::string>{};
        const bool namesFile = std::any_of(files.begin(), files.end(), [&difference](const std::string& file)
        {
            const std::string name = std::filesystem::path(file).filename().string();
            return !name.empty() && (difference.text.find("\"" + name + " ") != std::string::npos ||
                                     difference.text.find(";" + name + " ") != std::string::npos);
        });
        // a namesake's entries go by the name and its place ("twin#2"): a message names the name
        if (!difference.node.empty() && !RoadHasName(line, bare) &&
            !quoted(line) && !namesFile &&
            std::none_of(linked.begin(), linked.end(), [&line](const std::string& name) { return RoadHasName(line, name); }))
            continue;
        const std::string lower = RoadLower(line);
        if (difference.aspect == "node" ||
            std::any_of(words.begin(), words.end(), [&](const std::string& w) { return lower.find(w) != std::string::npos; }))
            return true;
    }
    return false;
}

// A round trip's cell: "comes back" when nothing differs; else each difference passes when the format
// has no place for its aspect and the README's list says so ("no place"), or when the message names
// it ("named"), and the cell holds the first failing difference (and how many there are). How a
// node's local transform is made up is the format's own where its placement in the world came back
// ("placed otherwise"), or differs only as said. A take moved in time moves the user's animation: it
// is named, or failing, whatever the format holds.
inline std::string RoadClassify(int row, const std::vector<RoadDifference>& differences, const std::set<std::string>& places,
                                const std::string& message)
{
    if (differences.empty()) return "comes back";
    const auto noPlace = [&](const RoadDifference& difference)
    {
        return difference.place == "placed otherwise" ||
               (difference.aspect != "start" && !places.count(difference.place) && RoadReadmeSays(row, difference.place));
    };
    const auto said = [&](const RoadDifference& difference) { return RoadMessageNames(message, difference); };
    // nodes whose placement in the world differs only as the write said, or as the format has no
    // place for: how their local transform is made up may be the format's own
    std::map<std::string, bool> placedAsSaid;
    for (const RoadDifference& difference : differences)
        if (difference.text.find("|world ") != std::string::npos ||
            difference.text.find("|turn ") != std::string::npos ||
            difference.text.find("|rest ") != std::string::npos)
        {
            const auto [at, made] = placedAsSaid.emplace(difference.node, true);
            at->second = at->second && (noPlace(difference) || said(difference));
        }
    const auto ownLocal = [&placedAsSaid](const RoadDifference& difference)
    {
        const auto found = placedAsSaid.find(difference.node);
        return found != placedAsSaid.end() && found->second &&
               (difference.aspect == "transform" || difference.aspect == "pivot" ||
                difference.aspect == "rotate order" || difference.aspect == "joint orient" ||
                RoadTransformCurve(difference.text));
    };
    bool named = false;
    std::vector<std::string> failing;
    const char* debug = std::getenv("RYX_ROAD_DEBUG"); // every difference and its class, on the error output
    for (const RoadDifference& difference : differences)
    {
        const char* verdict = ownLocal(difference) || noPlace(difference) ? "no place"
                              : said(difference)                          ? "named"
                                                                          : "failing";
        if (debug)
            std::fprintf(stderr, "road %s: [%s] %s\n", row >= 0 ? YRyxExporter::GetFileFormatDescription(row) : "-",
                         verdict, difference.text.c_str());
        if (verdict[0] == 'n') named = named || verdict[1] == 'a';
        if (verdict[0] == 'f') failing.push_back(difference.text);
    }
    if (failing.empty()) return named ? "named" : "no place";
    return failing.front() + (failing.size() > 1 ? " (+" + std::to_string(failing.size() - 1) + " more)" : "");
}

// The files of the extension (any case) in the folders, as a round trip learns a format's places
// from them: small ones, none that must fail ("_bad_" in the name), sorted.
inline std::vector<std::string> RoadSampleFiles(const std::string& extension, const std::vector<std::string>& folders)
{
    std::vector<std::string> files;
    for (const std::string& folder : folders)
    {
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
        {
            const std::string name = it->path().filename().string();
            std::string suffix = it->path().extension().string();
            for (char& c : suffix)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            std::error_code ignored;
            if (suffix == "." + extension && name.find("_bad_") == std::string::npos && it->is_regular_file(ignored) &&
                it->file_size(ignored) <= 160 * 1024)
                files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A cell's differences as one line, for a sweep whose cells run in child processes; and back.
inline std::string RoadEncodeDifferences(const std::vector<RoadDifference>& differences)
{
    std::string out;
    for (const RoadDifference& difference : differences)
        for (const std::string* field : {&difference.aspect, &difference.place, &difference.node, &difference.text})
        {
            std::string text = *field;
            for (char& c : text)
                if (c == '\x1e' || c == '\x1d' || c == '\n' || c == '\r') c = ' ';
            out += text + (field == &difference.text ? '\x1e' : '\x1d');
        }
    return out;
}

inline std::vector<RoadDifference> RoadDecodeDifferences(const std::string& line)
{
    std::vector<RoadDifference> out;
    for (size_t start = 0, end; (end = line.find('\x1e', start)) != std::string::npos; start = end + 1)
    {
        std::vector<std::string> fields;
        const std::string record = line.substr(start, end - start);
        for (size_t from = 0, to;; from = to + 1)
        {
            to = record.find('\x1d', from);
            fields.push_back(record.substr(from, to == std::string::npos ? std::string::npos : to - from));
            if (to == std::string::npos) break;
        }
        if (fields.size() == 4) out.push_back({fields[0], fields[1], fields[2], fields[3]});
    }
    return out;
}

// ---- the outcome of a piece of work, and the verdict against the same work done plainly

// What is left in a folder: each entry below it by its path from the folder, as "folder MODE",
// "link to TARGET", "file MODE SIZE bytes HASH" or "other".
using OutcomeFolder = std::map<std::string, std::string>;

inline OutcomeFolder OutcomeFolderOf(const std::string& folder)
{
    OutcomeFolder out;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(
             folder, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string path = it->path().string();
        std::error_code ignored;
        const std::string name = std::filesystem::relative(it->path(), folder, ignored).string();
        struct stat status = {};
        if (lstat(path.c_str(), &status) != 0)
        {
            out[name] = "unreadable";
            continue;
        }
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        if (S_ISLNK(status.st_mode))
            out[name] = "link to " + std::filesystem::read_symlink(it->path(), ignored).string();
        else if (S_ISDIR(status.st_mode))
            out[name] = std::string("folder ") + mode;
        else if (S_ISREG(status.st_mode))
        {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            out[name] = std::string("file ") + mode + " " +
                        (in ? std::to_string(bytes.size()) + " bytes " + RoadHash(bytes) : std::string("unreadable"));
        }
        else
            out[name] = "other";
    }
    return out;
}

// The outcome of a piece of work as a user sees it.
struct Outcome
{
    RoadCapture scene;          // the scene the work left (RoadCaptureScene), read back or the caller's own
    std::string failed;         // "" when the work succeeded, else the reason it gave
    std::string messages;       // what the write and the read said (their messages, the log), a line each
    OutcomeFolder folder;       // what is left in the folder
    OutcomeFolder folderBefore; // the folder before the work: a work that failed leaves it so
};

// How a cell's outcome is compared with the reference's.
struct OutcomeOptions
{
    // texts of the cell replaced before the comparison (in its failure, messages and folder entries'
    // names), such as its own folder by the reference's
    std::vector<std::pair<std::string, std::string>> replace;
    // aspects (or places) left out: those the cell's condition is meant to change, judged apart
    std::set<std::string> passOver;
};

inline std::string OutcomeReplaced(std::string text, const OutcomeOptions& options)
{
    for (const auto& [from, to] : options.replace)
        for (size_t at = from.empty() ? std::string::npos : text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// The differences of the cell's outcome from the reference's, each saying which object and which
// aspect: the result (a work that failed where the other did not, or for another reason), the scene
// (RoadCompare; when both succeeded or both failed), each line of the reference's messages that the
// cell's lack (when both succeeded), and the folder's entries lost, added, of other bytes or of
// another mode (a cell that failed where the reference did not is compared with its folder before
// the work: nothing left, the user's files as they were).
inline std::vector<RoadDifference> OutcomeCompare(const Outcome& reference, const Outcome& cell,
                                                  const OutcomeOptions& options = {})
{
    std::vector<RoadDifference> out;
    const std::string failed = OutcomeReplaced(cell.failed, options);
    if (reference.failed.empty() != failed.empty())
        out.push_back({"result", "result", "",
                       failed.empty() ? "succeeded where the plain work failed (\"" + reference.failed + "\")"
                                      : "failed: " + failed});
    else if (failed != reference.failed)
        out.push_back({"result", "result", "", "failed otherwise: \"" + failed + "\", plainly \"" + reference.failed + "\""});
    if (reference.failed.empty() == failed.empty())
        for (RoadDifference& difference : RoadCompare(reference.scene, cell.scene))
            out.push_back(std::move(difference));
    if (reference.failed.empty() && failed.empty())
    {
        std::set<std::string> lines;
        std::istringstream said(OutcomeReplaced(cell.messages, options));
        for (std::string line; std::getline(said, line);)
            lines.insert(line);
        std::istringstream plain(reference.messages);
        for (std::string line; std::getline(plain, line);)
            if (!line.empty() && !lines.count(line))
                out.push_back({"message", "message", "", "the message lost \"" + line.substr(0, 160) + "\""});
    }
    OutcomeFolder left;
    for (const auto& [name, what] : cell.folder)
        left[OutcomeReplaced(name, options)] = what;
    const OutcomeFolder& expected = !failed.empty() && reference.failed.empty() ? cell.folderBefore : reference.folder;
    const auto fileName = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
    for (const auto& [name, what] : expected)
    {
        const auto found = left.find(name);
        if (found == left.end())
            out.push_back({"folder", "folder", fileName(name), name + " (" + what + ") is not left"});
        else if (found->second != what)
        {
            // a file's mode apart from its bytes
            const bool files = what.starts_with("file ") && found->second.starts_with("file ");
            if (files && what.substr(0, 9) != found->second.substr(0, 9))
                out.push_back({"file mode", "file mode", fileName(name),
                               name + ": mode " + what.substr(5, 4) + " came out " + found->second.substr(5, 4)});
            if (!files || what.substr(9) != found->second.substr(9))
                out.push_back({"folder", "folder", fileName(name), name + ": " + what + " came out " + found->second});
        }
    }
    for (const auto& [name, what] : left)
        if (!expected.count(name)) out.push_back({"folder", "folder", fileName(name), name + " (" + what + ") is left"});
    std::erase_if(out, [&options](const RoadDifference& difference)
                  { return options.passOver.count(difference.aspect) || options.passOver.count(difference.place); });
    return out;
}

// The verdict on a cell against the same work done plainly: "same" when nothing differs; "named" when
// each difference is named by a line of the cell's messages (a work that failed, by its reason), or,
// for an aspect the row's format has no place for (places given, as a round trip learns them), by the
// README's list of what the project does not do; else the first failing difference and how many
// more fail.
inline std::string OutcomeVerdict(const std::vector<RoadDifference>& differences, const Outcome& cell, int row = -1,
                                  const std::set<std::string>* places = nullptr)
{
    if (differences.empty()) return "same";
    const std::string said = cell.messages + "\n" + cell.failed;
    std::vector<std::string> failing;
    const char* debug = std::getenv("RYX_ROAD_DEBUG"); // every difference, on the error output
    for (const RoadDifference& difference : differences)
    {
        if (debug)
            std::fprintf(stderr, "outcome: [%s%s] %s\n", difference.place.c_str(),
                         RoadMessageNames(said, difference) ? ", said" : "", difference.text.c_str());
        // a work that failed tells the user why; a message lost or a work that did not fail where the
        // plain one did is named by nothing
        if (difference.aspect == "result" || difference.aspect == "message")
        {
            if (difference.aspect == "result" && !cell.failed.empty()) continue;
            failing.push_back(difference.text);
            continue;
        }
        if (RoadMessageNames(said, difference)) continue;
        if (row >= 0 && places && !places->count(difference.place) && RoadReadmeSays(row, difference.place)) continue;
        failing.push_back(difference.text);
    }
    if (failing.empty()) return "named";
    return failing.front() + (failing.size() > 1 ? " (+" + std::to_string(failing.size() - 1) + " more)" : "");
}

} // namespace ryxoutcome

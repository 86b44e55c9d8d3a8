// The scene fuzzer: seeded scenes that cross every content axis at once, drawn from the other
// sweeps' lists (the layer elements of the mesh sweep with their mapping and reference modes, the
// looks sweep's properties of materials, textures, cameras and lights, the rig sweep's skinned and
// blended strip with its bind pose, the channel sweep's user properties and listed keys): 3 to 30
// nodes of every kind with random transforms, pivots, rotation orders, non-uniform and mirrored
// scales; meshes of one to three layers; materials, shared textures, cameras and lights, half of
// them aimed; user properties of every type; one to four takes of random keys; names with blanks,
// namespaces, text beyond ASCII, 40 to 300 characters and case twins. Each seed goes through every
// exporter row and back and through the plug-in's file -> host -> file with both builds, judged by
// the shared outcome (io/tests/yryxoutcome.h, the meshes corner by corner by yryxoutcomemesh.h)
// against the same seed built again: it comes back, or the format has no place for what differs and
// the README says so, or the write's or the import's message names it, or the write refuses with
// its reason. A failing cell is cut down to its smallest failing scene (nodes, elements, takes,
// keys dropped one at a time while it still fails), which the test prints.
//
// The test suite runs a fixed set of seeds; RYX_SCENEFUZZ_SEEDS=N runs the seeds 1 to N (from
// RYX_SCENEFUZZ_FIRST=M on), RYX_SWEEP_FULL=1 alone runs 100 of them, RYX_SWEEP_TABLES=1 prints the
// table, RYX_SCENEFUZZ_SEED=N prints the scene of one seed and runs it alone, RYX_SCENEFUZZ_COLUMN=TEXT
// keeps the columns whose names hold the text, RYX_SCENEFUZZ_CUT=0 leaves failing scenes uncut, and
// RYX_SCENEFUZZ_KEEP=FOLDER keeps each cell's files there.
#include "foundation/tests/sweeptable.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/tests/yryxoutcome.h"
#include "io/tests/yryxoutcomemesh.h"
#include "objectmodel/yryxuserproperty.h"
#include "plugin/sornutility.h"
#include "plugin/tests/ryxsornrun.h"
#include "plugin/tests/yryxchannelsweep.h"
#include "plugin/tests/yryxlookssweep.h"
#include "plugin/tests/yryxmeshsweep.h"
#include "plugin/tests/yryxnamessweep.h"
#include "plugin/tests/yryxrigsweep.h"
#include "plugin/tests/yryxroadsweep.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/yryxcamera.h"
#include "scene/yryxlight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// ---- the scene of a seed, as a recipe: every part can be left out (for the cut-down scene)

// Numbers from a seed (splitmix64): the same scene on every platform and library.
class FuzzRandom
{
public:
    // (the seed mixed first, so that the streams of following seeds do not overlap)
    explicit FuzzRandom(uint64_t seed) : m_state(Mix(seed ^ 0x632BE59BD9B4E019ull)) {}
    uint64_t Next() { return Mix(m_state += 0x9E3779B97F4A7C15ull); }
    int Int(int low, int high) { return low + int(Next() % uint64_t(high - low + 1)); }
    // A number in the range, to a hundredth, as a user types it.
    double Real(double low, double high)
    {
        return std::round((low + (high - low) * double(Next() >> 11) / double(1ull << 53)) * 100.0) / 100.0;
    }
    bool Chance(int percent) { return Int(0, 99) < percent; }

private:
    static uint64_t Mix(uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t m_state;
};

enum FuzzKind
{
    eFuzzNull,
    eFuzzJoint,
    eFuzzMarkerSet,
    eFuzzMarker,
    eFuzzMesh,
    eFuzzCamera,
    eFuzzLight,
    eFuzzKindCount
};
const char* const kFuzzKindNames[eFuzzKindCount] = {"null", "joint", "marker set", "marker", "mesh", "camera", "light"};

// A layer element of a mesh (the mesh sweep's kinds, mappings and references).
struct FuzzElement
{
    bool on = true;
    int layer = 0, kind = 0, mapping = 0, reference = 0;
};

// A property of the looks sweep's list set off its default, on the object of its kind.
struct FuzzLook
{
    bool on = true;
    size_t property = 0; // in ryxlooks::LooksProperties()
};

struct FuzzNode
{
    bool on = true;
    int kind = eFuzzNull;
    int parent = -1; // an earlier node, -1 for the root
    std::string name;
    double t[3] = {}, r[3] = {}, s[3] = {1, 1, 1};
    bool pivots = false;
    double rotationPivot[3] = {}, scalingPivot[3] = {};
    int order = eEulerXYZ;
    int shape = 0;                     // a mesh's outline (the mesh sweep's shapes)
    std::vector<FuzzElement> elements; // a mesh's layer elements
    int texture = -1;                  // a mesh's texture of the scene's pool
    int aim = -1;                      // a camera's or light's target
    int lightType = YRyxLight::ePoint;
    std::vector<FuzzLook> looks; // of the material a mesh shows, a camera or a light
    bool users = false;          // a user property of each type (the channel sweep's)
    double userValues[3] = {};
};

struct FuzzTexture
{
    bool on = true;
    std::string name;
    std::vector<FuzzLook> looks;
};

struct FuzzTake
{
    bool on = true;
    std::string name;
    int first = 0, last = 30;
};

struct FuzzKey
{
    bool on = true;
    int frame = 0;
    double value = 0.0;
};

// Keys of one channel of a node in a take: 0-8 the transform (T, R, S by axis), 9 visibility, 10 the
// rig's blend-shape weight (node -1, the rig's strip).
struct FuzzCurve
{
    bool on = true;
    int take = 0, node = 0, channel = 0;
    std::vector<FuzzKey> keys;
};

// Keys on every animatable property a mesh's shown material (node) or a texture of the pool lists,
// in a take (the channel sweep's listed keys).
struct FuzzListed
{
    bool on = true;
    int take = 0;
    int node = -1;    // a mesh node's material
    int texture = -1; // or a texture of the pool
};

// The rig sweep's skinned strip with two blend shapes, under names of the seed's, with a bind pose.
struct FuzzRig
{
    bool on = false;
    std::string names[3];
    bool pose = false;
};

struct FuzzScene
{
    uint64_t seed = 0;
    std::vector<FuzzNode> nodes;
    std::vector<FuzzTexture> textures;
    std::vector<FuzzTake> takes;
    std::vector<FuzzCurve> curves;
    std::vector<FuzzListed> listed;
    FuzzRig rig;
    int current = 0; // the current take
};

// A name of the kinds users give: plain, with a blank, in a namespace, beyond ASCII (the names
// sweep's texts), 40 to 300 characters, or a twin of an earlier name in another case.
std::string FuzzName(FuzzRandom& random, const std::string& word, int index, const std::vector<std::string>& earlier)
{
    const std::string plain = word + std::to_string(index);
    switch (random.Int(0, 5))
    {
    case 1: return word + " " + std::to_string(index);
    case 2: return "ns" + std::to_string(random.Int(1, 2)) + ":" + plain;
    case 3: return (random.Chance(50) ? "W\xC3\xBCrfel" : "\xD0\xA1\xD1\x83\xD1\x81\xD1\x82\xD0\xB0\xD0\xB2") + plain;
    case 4: return plain + ryxnames::NamesLong(size_t(random.Int(40, 300)) - plain.size());
    case 5:
        if (!earlier.empty())
        {
            std::string twin = earlier[size_t(random.Int(0, int(earlier.size()) - 1))];
            bool changed = false;
            for (char& c : twin)
                if (std::isalpha(static_cast<unsigned char>(c)))
                {
                    const char flipped = std::isupper(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : char(std::toupper(c));
                    changed = changed || flipped != c;
                    c = flipped;
                    break;
                }
            if (changed && std::find(earlier.begin(), earlier.end(), twin) == earlier.end()) return twin;
        }
        return plain;
    default: return plain;
    }
}

// The looks sweep's properties of the kind, by their place in its list.
std::vector<size_t> FuzzLooksOf(int kind)
{
    std::vector<size_t> found;
    const std::vector<ryxlooks::LooksProperty>& properties = ryxlooks::LooksProperties();
    for (size_t i = 0; i < properties.size(); ++i)
        if (properties[i].kind == kind) found.push_back(i);
    return found;
}

std::vector<FuzzLook> FuzzDrawLooks(FuzzRandom& random, int kind)
{
    const std::vector<size_t> list = FuzzLooksOf(kind);
    std::vector<FuzzLook> looks;
    for (int n = random.Int(0, 3); n > 0 && !list.empty(); --n)
    {
        const size_t property = list[size_t(random.Int(0, int(list.size()) - 1))];
        if (std::none_of(looks.begin(), looks.end(), [property](const FuzzLook& l) { return l.property == property; }))
            looks.push_back({true, property});
    }
    return looks;
}

// The seed's scene.
FuzzScene FuzzDraw(uint64_t seed)
{
    FuzzRandom random(seed);
    FuzzScene scene;
    scene.seed = seed;
    std::vector<std::string> names;
    for (int t = random.Int(0, 3); t > 0; --t)
    {
        FuzzTexture texture;
        texture.name = FuzzName(random, "Tex", int(scene.textures.size()), names);
        texture.looks = FuzzDrawLooks(random, ryxlooks::eLooksTexture);
        names.push_back(texture.name);
        scene.textures.push_back(texture);
    }
    const int count = random.Int(3, 30);
    for (int i = 0; i < count; ++i)
    {
        FuzzNode node;
        node.kind = random.Int(0, eFuzzKindCount - 1);
        node.parent = i == 0 || random.Chance(40) ? -1 : random.Int(0, i - 1);
        node.name = FuzzName(random, kFuzzKindNames[node.kind][0] == 'm' ? "Mesh" : "Node", i, names);
        names.push_back(node.name);
        for (int a = 0; a < 3; ++a)
        {
            node.t[a] = random.Real(-50.0, 50.0);
            node.r[a] = random.Chance(70) ? random.Real(-180.0, 180.0) : 0.0;
        }
        // uniform, uneven or mirrored
        const int scaling = random.Int(0, 3);
        for (int a = 0; a < 3; ++a)
            node.s[a] = scaling == 0 ? 1.0 : random.Real(0.2, 3.0);
        if (scaling == 1) node.s[1] = node.s[2] = node.s[0];
        if (scaling == 3) node.s[random.Int(0, 2)] *= -1.0;
        node.order = random.Int(eEulerXYZ, eEulerZYX);
        node.pivots = random.Chance(30);
        for (int a = 0; node.pivots && a < 3; ++a)
        {
            node.rotationPivot[a] = random.Real(-5.0, 5.0);
            node.scalingPivot[a] = random.Chance(50) ? random.Real(-5.0, 5.0) : 0.0;
        }
        if (node.kind == eFuzzMesh)
        {
            node.shape = random.Int(0, ryxmeshsweep::eShapeCount - 1);
            const int layers = random.Int(1, 3);
            for (int layer = 0; layer < layers; ++layer)
                for (int kind = 0; kind < ryxoutcome::eOutcomeMeshKinds; ++kind)
                {
                    if (!random.Chance(layer == 0 ? 60 : 35)) continue;
                    FuzzElement element;
                    element.layer = layer;
                    element.kind = kind;
                    element.mapping = random.Int(YRyxLayerElement::eByControlPoint, YRyxLayerElement::eAllSame);
                    // index alone is a mode of materials and polygon groups (as the mesh sweep's cases)
                    const bool index = kind == ryxoutcome::eOutcomeMaterials || kind == ryxoutcome::eOutcomeGroups;
                    const int references[] = {YRyxLayerElement::eDirect, YRyxLayerElement::eIndexToDirect, YRyxLayerElement::eIndex};
                    element.reference = references[random.Int(0, index ? 2 : 1)];
                    node.elements.push_back(element);
                }
            if (!scene.textures.empty() && random.Chance(60))
                node.texture = random.Int(0, int(scene.textures.size()) - 1);
            node.looks = FuzzDrawLooks(random, ryxlooks::eLooksMaterial);
        }
        if (node.kind == eFuzzCamera || node.kind == eFuzzLight)
        {
            node.lightType = random.Int(YRyxLight::ePoint, YRyxLight::eSpot);
            node.looks = FuzzDrawLooks(random, node.kind == eFuzzCamera ? ryxlooks::eLooksCamera : ryxlooks::eLooksLight);
        }
        node.users = random.Chance(20);
        for (double& value : node.userValues)
            value = random.Real(-10.0, 10.0);
        scene.nodes.push_back(node);
    }
    // half of the cameras and lights aimed at another node
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        if ((scene.nodes[i].kind == eFuzzCamera || scene.nodes[i].kind == eFuzzLight) && random.Chance(50))
        {
            const int target = random.Int(0, count - 1);
            if (size_t(target) != i) scene.nodes[i].aim = target;
        }
    if (random.Chance(50))
    {
        scene.rig.on = true;
        for (int j = 0; j < 3; ++j)
        {
            scene.rig.names[j] = FuzzName(random, j == 2 ? "Skin" : "Bone", j, names);
            names.push_back(scene.rig.names[j]);
        }
        scene.rig.pose = random.Chance(70);
    }
    std::vector<std::string> takeNames;
    for (int t = random.Int(1, 4); t > 0; --t)
    {
        FuzzTake take;
        take.name = FuzzName(random, "Take", int(scene.takes.size()), takeNames);
        if (std::find(takeNames.begin(), takeNames.end(), take.name) != takeNames.end()) take.name += "b";
        takeNames.push_back(take.name);
        take.first = random.Int(0, 20);
        take.last = take.first + random.Int(10, 60);
        scene.takes.push_back(take);
    }
    scene.current = random.Int(0, int(scene.takes.size()) - 1);
    for (size_t t = 0; t < scene.takes.size(); ++t)
    {
        const FuzzTake& take = scene.takes[t];
        for (int c = random.Int(0, 6); c > 0; --c)
        {
            FuzzCurve curve;
            curve.take = int(t);
            curve.node = random.Int(0, count - 1);
            curve.channel = random.Int(0, 9);
            if (scene.rig.on && random.Chance(15))
            {
                curve.node = -1;
                curve.channel = 10;
            }
            std::set<int> frames;
            for (int k = random.Int(1, 5); k > 0; --k)
                frames.insert(random.Int(take.first, take.last));
            for (int frame : frames)
            {
                double value = curve.channel < 3    ? random.Real(-50.0, 50.0)
                               : curve.channel < 6  ? random.Real(-200.0, 200.0)
                               : curve.channel < 9  ? random.Real(0.2, 3.0)
                               : curve.channel == 9 ? double(random.Int(0, 1))
                                                    : random.Real(0.0, 100.0);
                curve.keys.push_back({true, frame, value});
            }
            scene.curves.push_back(curve);
        }
        if (random.Chance(30))
        {
            FuzzListed listed;
            listed.take = int(t);
            if (!scene.textures.empty() && random.Chance(50))
                listed.texture = random.Int(0, int(scene.textures.size()) - 1);
            else
                listed.node = random.Int(0, count - 1);
            scene.listed.push_back(listed);
        }
    }
    return scene;
}

// Every part of the recipe that can be left out, in a fixed order: the cut-down scene drops them one
// at a time. The node's own parts come before the node.
std::vector<bool*> FuzzParts(FuzzScene& scene)
{
    std::vector<bool*> parts;
    for (FuzzCurve& curve : scene.curves)
    {
        for (FuzzKey& key : curve.keys)
            parts.push_back(&key.on);
        parts.push_back(&curve.on);
    }
    for (FuzzListed& listed : scene.listed)
        parts.push_back(&listed.on);
    for (FuzzTake& take : scene.takes)
        parts.push_back(&take.on);
    for (FuzzNode& node : scene.nodes)
    {
        for (FuzzElement& element : node.elements)
            parts.push_back(&element.on);
        for (FuzzLook& look : node.looks)
            parts.push_back(&look.on);
        parts.push_back(&node.users);
        parts.push_back(&node.pivots);
    }
    for (FuzzNode& node : scene.nodes)
        parts.push_back(&node.on);
    for (FuzzTexture& texture : scene.textures)
    {
        for (FuzzLook& look : texture.looks)
            parts.push_back(&look.on);
        parts.push_back(&texture.on);
    }
    parts.push_back(&scene.rig.pose);
    parts.push_back(&scene.rig.on);
    return parts;
}

// The nearest node of the recipe above this one that is left in, -1 for the root.
int FuzzParentOf(const FuzzScene& scene, int node)
{
    int parent = scene.nodes[size_t(node)].parent;
    while (parent >= 0 && !scene.nodes[size_t(parent)].on)
        parent = scene.nodes[size_t(parent)].parent;
    return parent;
}

bool FuzzNodeOn(const FuzzScene& scene, int node)
{
    return node >= 0 && size_t(node) < scene.nodes.size() && scene.nodes[size_t(node)].on;
}

std::string FuzzTriple(const double* v)
{
    return "(" + ryxoutcome::RoadNumber(v[0]) + ", " + ryxoutcome::RoadNumber(v[1]) + ", " + ryxoutcome::RoadNumber(v[2]) + ")";
}

// The recipe as text, each part that is left in on a line of its own.
std::string FuzzDescribe(const FuzzScene& scene)
{
    const auto quoted = [](const std::string& name) { return YQuotedName(name.c_str(), name.size()); };
    std::string out = "seed " + std::to_string(scene.seed) + "\n";
    for (const FuzzTexture& texture : scene.textures)
    {
        if (!texture.on) continue;
        out += "  texture " + quoted(texture.name);
        for (const FuzzLook& look : texture.looks)
            if (look.on) out += ", " + ryxlooks::LooksProperties()[look.property].name + " set off";
        out += "\n";
    }
    for (size_t i = 0; i < scene.nodes.size(); ++i)
    {
        const FuzzNode& node = scene.nodes[i];
        if (!node.on) continue;
        const int parent = FuzzParentOf(scene, int(i));
        out += "  " + std::to_string(i) + ": " + kFuzzKindNames[node.kind] + " " + quoted(node.name) + " under " +
               (parent < 0 ? std::string("the root") : std::to_string(parent)) + ", T " + FuzzTriple(node.t) + " R " +
               FuzzTriple(node.r) + " S " + FuzzTriple(node.s) + " order " + std::to_string(node.order);
        if (node.pivots) out += ", pivots " + FuzzTriple(node.rotationPivot) + " " + FuzzTriple(node.scalingPivot);
        if (node.kind == eFuzzMesh)
        {
            out += ", " + std::string(ryxmeshsweep::kShapeNames[node.shape]);
            for (const FuzzElement& e : node.elements)
                if (e.on)
                    out += ", layer " + std::to_string(e.layer) + " " + ryxoutcome::kOutcomeMeshKindWords[e.kind] + " " +
                           ryxmeshsweep::kMappingNames[e.mapping] + " " + ryxmeshsweep::kReferenceNames[e.reference];
            if (node.texture >= 0 && scene.textures[size_t(node.texture)].on)
                out += ", texture " + std::to_string(node.texture);
        }
        if (node.kind == eFuzzLight) out += ", light type " + std::to_string(node.lightType);
        if (FuzzNodeOn(scene, node.aim)) out += ", aimed at " + std::to_string(node.aim);
        for (const FuzzLook& look : node.looks)
            if (look.on) out += ", " + ryxlooks::LooksProperties()[look.property].name + " set off";
        if (node.users) out += ", a user property of each type";
        out += "\n";
    }
    if (scene.rig.on)
        out += "  rig: skin " + quoted(scene.rig.names[2]) + " on " + quoted(scene.rig.names[0]) + " > " +
               quoted(scene.rig.names[1]) + ", two blend shapes" + (scene.rig.pose ? ", a bind pose" : "") + "\n";
    for (size_t t = 0; t < scene.takes.size(); ++t)
    {
        const FuzzTake& take = scene.takes[t];
        if (!take.on) continue;
        out += "  take " + std::to_string(t) + " " + quoted(take.name) + " frames " + std::to_string(take.first) + "-" +
               std::to_string(take.last) + (int(t) == scene.current ? ", current" : "") + "\n";
        for (const FuzzCurve& curve : scene.curves)
        {
            if (!curve.on || curve.take != int(t) || (curve.node >= 0 && !FuzzNodeOn(scene, curve.node)) ||
                (curve.node < 0 && !scene.rig.on))
                continue;
            out += "    " + (curve.node < 0 ? std::string("rig") : std::to_string(curve.node)) + " channel " +
                   std::to_string(curve.channel) + ":";
            for (const FuzzKey& key : curve.keys)
                if (key.on) out += " " + std::to_string(key.frame) + "=" + ryxoutcome::RoadNumber(key.value);
            out += "\n";
        }
        for (const FuzzListed& listed : scene.listed)
            if (listed.on && listed.take == int(t))
                out += "    listed keys of " +
                       (listed.texture >= 0 ? "texture " + std::to_string(listed.texture)
                                            : "node " + std::to_string(listed.node) + "'s material") +
                       "\n";
    }
    return out;
}

// ---- the scene made from the recipe

// What the build made that the capture needs beside the scene: the look properties set off, as
// "kind|object|property".
struct FuzzMade
{
    std::set<std::string> looks;
    std::string strip; // the rig's skinned and blended mesh, judged by its deformed points
};

std::string FuzzLookKey(int kind, const std::string& object, const std::string& property)
{
    return std::string(ryxlooks::kLooksKindNames[kind]) + "|" + object + "|" + property;
}

// Sets the looks on the object's list (its default take for its animated properties), noting each.
void FuzzSetLooks(const std::vector<FuzzLook>& looks, YObject* handler, YRyxTakeNode* defaults, const std::string& object,
                  FuzzMade& made)
{
    for (const FuzzLook& look : looks)
    {
        if (!look.on || !handler) continue;
        const ryxlooks::LooksProperty& listed = ryxlooks::LooksProperties()[look.property];
        if (YProperty* property = handler->FindPropertyByName(listed.name.c_str()))
        {
            ryxlooks::LooksSetOff(*property, defaults);
            made.looks.insert(FuzzLookKey(listed.kind, object, listed.name));
        }
    }
}

// The material the first polygon of a geometry shows (through the first layer that holds
// materials): the one whose looks a user sees, and which every format that keeps materials writes.
YRyxMaterial* FuzzShownMaterial(YRyxGeometry* geometry)
{
    for (int l = 0; geometry && l < geometry->GetLayerCount(); ++l)
    {
        const YRyxLayerElementMaterial* element = geometry->GetLayer(l)->GetMaterials();
        if (!element || geometry->GMC(unsigned(l)) == 0) continue;
        if (element->mReferenceMode == YRyxLayerElement::eDirect && element->mDirectArray.GetCount() > 0)
            return element->mDirectArray[0];
        const int index = element->mIndexArray.GetCount() > 0 ? element->mIndexArray[0] : 0;
        return geometry->GM(index >= 0 && index < geometry->GMC(unsigned(l)) ? index : 0, unsigned(l));
    }
    return nullptr;
}

// Builds the recipe into the scene; the textures' images go into folder/images.
FuzzMade FuzzBuild(YRyxSdkManager& manager, YRyxScene& scene, const FuzzScene& recipe, const std::string& folder)
{
    FuzzMade made;
    scene.GetGlobalTimeSettings()->SetTimeMode(YTime::eMode30);
    YRyxNode* strip = nullptr;
    if (recipe.rig.on)
    {
        // the rig sweep's skinned strip with its shapes ("Hip" > "Knee", "Leg"), under the seed's names
        ryxrig::BuildRig(manager, scene, ryxrig::eRigBlendSkin);
        YRyxNode* root = scene.GetRootNode();
        YRyxNode* hip = root->FindChild("Hip");
        YRyxNode* knee = hip ? hip->FindChild("Knee") : nullptr;
        strip = root->FindChild("Leg");
        YRyxNode* rig[3] = {hip, knee, strip};
        for (int j = 0; j < 3; ++j)
            if (rig[j]) rig[j]->SetName(recipe.rig.names[j].c_str());
        if (strip) made.strip = ryxoutcome::RoadBareName(strip->GetNameWithoutNameSpacePrefix().ToChars());
        if (recipe.rig.pose && hip && knee && strip)
        {
            YRyxPose* bind = manager.CreateYRyxPose("SkinBind", true);
            for (YRyxNode* node : rig)
                bind->Add(node->GetName(), ryxrig::RigMatrix(node->GetGlobalFromDefaultTake()));
            scene.AddPose(bind);
        }
    }
    std::vector<YRyxTexture*> textures(recipe.textures.size(), nullptr);
    if (!recipe.textures.empty()) std::filesystem::create_directories(folder + "/images");
    for (size_t t = 0; t < recipe.textures.size(); ++t)
    {
        const FuzzTexture& texture = recipe.textures[t];
        if (!texture.on) continue;
        const std::string image = folder + "/images/tex" + std::to_string(t) + ".png";
        ryxsweep::WriteBytes(image, std::string("\x89PNG\r\n\x1a\n", 8) + "texture " + std::to_string(t));
        textures[t] = manager.CreateYRyxTexture(texture.name.c_str());
        textures[t]->SetFileName(image.c_str());
        FuzzSetLooks(texture.looks, textures[t]->GetPropertyHandler(), textures[t]->GetDefaultTakeNode(),
                     textures[t]->GetNameWithoutNameSpacePrefix().ToChars(), made);
    }
    std::vector<YRyxNode*> nodes(recipe.nodes.size(), nullptr);
    for (size_t i = 0; i < recipe.nodes.size(); ++i)
    {
        const FuzzNode& fuzz = recipe.nodes[i];
        if (!fuzz.on) continue;
        const int parentIndex = FuzzParentOf(recipe, int(i));
        YRyxNode* parent = parentIndex < 0 ? scene.GetRootNode() : nodes[size_t(parentIndex)];
        YRyxNode* node = manager.CreateYRyxNode(fuzz.name.c_str());
        nodes[i] = node;
        switch (fuzz.kind)
        {
        case eFuzzJoint:
        {
            YRyxSkeleton* skeleton = manager.CreateYRyxSkeleton();
            const bool limb = parentIndex >= 0 && recipe.nodes[size_t(parentIndex)].kind == eFuzzJoint;
            skeleton->SetSkeletonType(limb ? YRyxSkeleton::eLimbNode : YRyxSkeleton::eRoot);
            node->SetNodeAttribute(skeleton);
            break;
        }
        case eFuzzMarkerSet: node->SetNodeAttribute(manager.CreateYRyxOpticalReference()); break;
        case eFuzzMarker:
        {
            YRyxMarker* marker = manager.CreateYRyxMarker();
            marker->SetType(YRyxMarker::eOpticalMarker);
            node->SetNodeAttribute(marker);
            break;
        }
        case eFuzzMesh:
        {
            YRyxMesh* mesh = ryxmeshsweep::OutlineMesh(manager, fuzz.shape);
            node->SetNodeAttribute(mesh);
            for (const FuzzElement& e : fuzz.elements)
                if (e.on) ryxmeshsweep::AddElement(manager, *mesh, e.layer, e.kind, e.mapping, e.reference, fuzz.name);
            if (fuzz.texture >= 0 && textures[size_t(fuzz.texture)])
            {
                mesh->InitTextureIndices(YRyxLayerElement::eAllSame);
                mesh->AT(textures[size_t(fuzz.texture)], 0);
            }
            if (YRyxMaterial* material = FuzzShownMaterial(mesh))
                FuzzSetLooks(fuzz.looks, material->GetPropertyHandler(), material->GetDefaultTakeNode(),
                             material->GetNameWithoutNameSpacePrefix().ToChars(), made);
            break;
        }
        case eFuzzCamera: node->SetNodeAttribute(manager.CreateYRyxCamera()); break;
        case eFuzzLight:
        {
            YRyxLight* light = manager.CreateYRyxLight();
            light->SetLightType(YRyxLight::ELightType(fuzz.lightType));
            node->SetNodeAttribute(light);
            break;
        }
        default: break;
        }
        node->SetDefaultT(YRyxVector4(fuzz.t[0], fuzz.t[1], fuzz.t[2]));
        node->SetDefaultR(YRyxVector4(fuzz.r[0], fuzz.r[1], fuzz.r[2]));
        node->SetDefaultS(YRyxVector4(fuzz.s[0], fuzz.s[1], fuzz.s[2]));
        node->SetRotationOrder(YRyxNode::eSourceSet, ERotationOrder(fuzz.order));
        if (fuzz.pivots)
        {
            node->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
            node->SetRotationActiveProperty(true);
            node->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(fuzz.rotationPivot[0], fuzz.rotationPivot[1], fuzz.rotationPivot[2]));
            node->SetScalingPivot(YRyxNode::eSourceSet, YRyxVector4(fuzz.scalingPivot[0], fuzz.scalingPivot[1], fuzz.scalingPivot[2]));
        }
        if (fuzz.users)
        {
            ryxchannel::ChannelUserProperties(manager, *node);
            for (int p = 0; p < node->GetPropertyCount(); ++p)
            {
                YRyxUserProperty* property = node->GetProperty(p);
                if (!property || !property->GetFlag(YRyxUserProperty::eUser)) continue;
                const double* v = fuzz.userValues;
                switch (property->GetPropertyType())
                {
                case YRyxUserProperty::eBool: property->SetDefaultValue(v[0] > 0.0); break;
                case YRyxUserProperty::eInteger: property->SetDefaultValue(int(v[1])); break;
                case YRyxUserProperty::eReal: property->SetDefaultValue(v[2]); break;
                case YRyxUserProperty::eColor: property->SetDefaultValue(std::fabs(v[0]) / 10.0, std::fabs(v[1]) / 10.0, std::fabs(v[2]) / 10.0); break;
                default: property->SetDefaultValue(v[0], v[1], v[2]); break;
                }
            }
        }
        if (YRyxCamera* camera = node->GetCamera())
            FuzzSetLooks(fuzz.looks, camera->GetPropertyHandler(), node->GetDefaultTakeNode(),
                         node->GetNameWithoutNameSpacePrefix().ToChars(), made);
        if (YRyxLight* light = node->GetLight())
            FuzzSetLooks(fuzz.looks, light->GetPropertyHandler(), node->GetDefaultTakeNode(),
                         node->GetNameWithoutNameSpacePrefix().ToChars(), made);
        parent->AddChild(node);
    }
    for (size_t i = 0; i < recipe.nodes.size(); ++i)
        if (nodes[i] && FuzzNodeOn(recipe, recipe.nodes[i].aim)) nodes[i]->SetTarget(nodes[size_t(recipe.nodes[i].aim)]);

    // the takes, made once the nodes are there (each gets its take node), then their keys
    std::vector<std::string> takes(recipe.takes.size());
    for (size_t t = 0; t < recipe.takes.size(); ++t)
        if (recipe.takes[t].on)
        {
            takes[t] = recipe.takes[t].name;
            ryxroad::RoadTake(scene, takes[t].c_str(), recipe.takes[t].first, recipe.takes[t].last);
        }
    for (const FuzzCurve& curve : recipe.curves)
    {
        if (!curve.on || takes[size_t(curve.take)].empty()) continue;
        YRyxNode* node = curve.node < 0 ? strip : FuzzNodeOn(recipe, curve.node) ? nodes[size_t(curve.node)] : nullptr;
        YRyxTakeNode* take = node ? ryxoutcome::RoadTakeNode(*node, takes[size_t(curve.take)]) : nullptr;
        if (!take) continue;
        YFCurve* keyed = curve.channel < 9   ? ryxoutcome::RoadChannel(*take, curve.channel)
                         : curve.channel == 9 ? take->GetVisibility()
                         : node->GetGeometry() ? node->GetGeometry()->GetShapeChannel(take, 0)
                                               : nullptr;
        std::vector<std::pair<int, double>> keys;
        for (const FuzzKey& key : curve.keys)
            if (key.on) keys.emplace_back(key.frame, key.value);
        if (keys.empty()) continue;
        ryxroad::RoadKeys(keyed, keys);
        if (curve.channel == 9)
            for (int k = 0; keyed && k < keyed->KeyGetCount(); ++k)
                keyed->KeySetInterpolation(k, YFCURVE_INTERPOLATION_CONSTANT);
    }
    for (size_t l = 0; l < recipe.listed.size(); ++l)
    {
        const FuzzListed& listed = recipe.listed[l];
        if (!listed.on || takes[size_t(listed.take)].empty()) continue;
        YRyxTakeNodeContainer* object = nullptr;
        if (listed.texture >= 0)
            object = textures[size_t(listed.texture)];
        else if (FuzzNodeOn(recipe, listed.node))
            object = FuzzShownMaterial(nodes[size_t(listed.node)]->GetGeometry());
        if (!object) continue;
        const std::string& name = takes[size_t(listed.take)];
        if (!ryxoutcome::RoadTakeNodeOf(*object, name)) object->CreateTakeNode(name.c_str());
        if (YRyxTakeNode* take = ryxoutcome::RoadTakeNodeOf(*object, name))
            ryxchannel::ChannelListedKeys(*object, *take, int(l % 3));
    }
    // the current take: the recipe's, else the last one left
    std::string current;
    for (size_t t = 0; t < takes.size(); ++t)
        if (!takes[t].empty() && (current.empty() || int(t) <= recipe.current)) current = takes[t];
    if (!current.empty()) scene.SetCurrentTake(current.c_str());
    return made;
}

// ---- the outcome of a trip

// The scene as the outcome sees it beside the rig's deformed points and the looks set off; and its
// meshes corner by corner.
struct FuzzCapture
{
    ryxroad::RoadCapture scene;
    ryxroad::RoadCapture looks;
    ryxoutcome::OutcomeMeshes meshes;
};

void FuzzAddLooks(ryxroad::RoadCapture& capture, YRyxScene& scene, const std::set<std::string>& looks)
{
    const auto add = [&](int kind, YObject* handler, const std::string& object)
    {
        for (int i = 0; handler && i < handler->GetPropertyCount(); ++i)
            if (YProperty* property = handler->GetProperty(i); property && ryxlooks::LooksSettable(*property))
            {
                const std::string key = FuzzLookKey(kind, object, property->GetPropertyName());
                if (!looks.count(key)) continue;
                ryxroad::RoadEntry& entry =
                    capture[object + "|look " + ryxlooks::kLooksKindNames[kind] + " " + property->GetPropertyName()];
                entry.aspect = std::string(ryxlooks::kLooksKindNames[kind]) + " " + property->GetPropertyName();
                entry.place = ryxlooks::LooksPlace(kind, property->GetPropertyName());
                entry.node = object;
                entry.numbers = ryxlooks::LooksValue(*property);
                entry.set = true;
            }
    };
    YArrayTemplate<YRyxMaterial*> materials;
    scene.FillMaterialArray(materials);
    for (int i = 0; i < materials.GetCount(); ++i)
        add(ryxlooks::eLooksMaterial, materials[i]->GetPropertyHandler(), materials[i]->GetNameWithoutNameSpacePrefix().ToChars());
    YArrayTemplate<YRyxTexture*> textures;
    scene.FillTextureArray(textures);
    for (int i = 0; i < textures.GetCount(); ++i)
        add(ryxlooks::eLooksTexture, textures[i]->GetPropertyHandler(), textures[i]->GetNameWithoutNameSpacePrefix().ToChars());
    for (YRyxNode* node : ryxroad::RoadNodes(scene))
    {
        const std::string name = node->GetNameWithoutNameSpacePrefix().ToChars();
        if (YRyxCamera* camera = node->GetCamera()) add(ryxlooks::eLooksCamera, camera->GetPropertyHandler(), name);
        if (YRyxLight* light = node->GetLight()) add(ryxlooks::eLooksLight, light->GetPropertyHandler(), name);
    }
}

// What the capture adds to the outcome's scene: the rig (the points at the bind count as the
// geometry, as the rig sweep counts them) and the looks set off.
void FuzzAddRest(FuzzCapture& capture, YRyxScene& scene, const FuzzMade& made)
{
    ryxoutcome::RoadAddRig(capture.scene, scene);
    for (auto& [key, entry] : capture.scene)
        if (key.ends_with("|deformed bind")) entry.aspect = "geometry";
    FuzzAddLooks(capture.looks, scene, made.looks);
    capture.meshes = ryxoutcome::OutcomeMeshCapture(scene);
}

// The seed built again in a manager of its own: the reference every trip is held to.
struct FuzzReference
{
    FuzzCapture capture;
    ryxroad::RoadTimes times;
    std::string current;
    FuzzMade made;
};

FuzzReference FuzzReferenceOf(const FuzzScene& recipe, const std::string& folder)
{
    FuzzReference reference;
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    reference.made = FuzzBuild(manager, *scene, recipe, folder);
    reference.times = ryxroad::RoadSampleTimes(*scene);
    reference.current = scene->GetCurrentTakeName();
    reference.capture.scene = ryxroad::RoadCaptureScene(*scene, reference.times, reference.current, {}, folder);
    ryxroad::RoadAddTakeIndex(reference.capture.scene, ryxroad::RoadTakeNames(*scene), reference.times, reference.current);
    FuzzAddRest(reference.capture, *scene, reference.made);
    return reference;
}

// Whether the row's files are judged by the looks sweep (their looks) and the mesh sweep (every
// mesh corner with what its layers give it).
bool FuzzJudgesLooks(int row)
{
    const std::vector<int> roads = ryxlooks::LooksRoads();
    return std::find(roads.begin(), roads.end(), row) != roads.end();
}
bool FuzzJudgesCorners(int row)
{
    return std::any_of(std::begin(ryxmeshsweep::kFileRoads), std::end(ryxmeshsweep::kFileRoads),
                       [row](const ryxmeshsweep::FileRoad& road) { return road.row == row; });
}

// A trip's verdict: the outcome's class of the scene (with the looks, where the row is judged by
// them: not the plug-in's road, which the looks sweep does not take) and the meshes' corners (where
// it is) together ("comes back", "named", "no place"), or the
// first failing difference.
std::string FuzzVerdict(int row, const FuzzReference& reference, YRyxScene& back, const std::vector<std::string>& fileTakes,
                        const std::string& folder, const std::string& message, bool plugin = false)
{
    FuzzCapture after;
    after.scene = ryxroad::RoadCaptureReadBack(back, reference.capture.scene, reference.times, reference.current, fileTakes, folder);
    FuzzAddRest(after, back, reference.made);
    ryxroad::RoadCapture before = reference.capture.scene;
    if (!plugin && FuzzJudgesLooks(row))
    {
        before.insert(reference.capture.looks.begin(), reference.capture.looks.end());
        after.scene.insert(after.looks.begin(), after.looks.end());
    }
    std::set<std::string> places;
    ryxroad::RoadAddPlaces(places, after.scene, &before);
    const std::string scene = ryxroad::RoadClassify(row, ryxroad::RoadCompare(before, after.scene), places, message);
    // the corners of the meshes that came back by their names (the scene's capture judges a mesh
    // gone or renamed), but the rig's, whose points its deformers move
    ryxoutcome::OutcomeMeshes meshes, came;
    for (const auto& [name, mesh] : reference.capture.meshes)
        if (const auto found = after.meshes.find(name); found != after.meshes.end() && name != reference.made.strip)
        {
            meshes[name] = mesh;
            came[name] = found->second;
        }
    const std::string corners =
        FuzzJudgesCorners(row) ? ryxoutcome::OutcomeMeshVerdict(ryxoutcome::OutcomeMeshCompare(meshes, came), message) : "same";
    if (scene != "comes back" && scene != "named" && scene != "no place") return scene;
    if (corners != "same" && corners != "named") return corners;
    return corners == "named" ? "named" : scene;
}

// The plug-in's road of a build: the seed's RYX file imported into a new host and exported.
struct FuzzPlugin
{
    const char* name;
    int build;
};
const FuzzPlugin kFuzzPlugins[] = {{"plug-in 6.5", 65}, {"plug-in 6.0", 60}};

// The columns: every exporter row, then the plug-in's builds.
constexpr int kFuzzColumns = YRyxExporter::eFileFormatCount + int(std::size(kFuzzPlugins));

std::string FuzzColumnName(int column)
{
    return column < YRyxExporter::eFileFormatCount ? YRyxExporter::GetFileFormatDescription(column)
                                                   : kFuzzPlugins[column - YRyxExporter::eFileFormatCount].name;
}

// The recipe through the column, held to the seed built again: the cell.
// The recipe of what the plug-in imports of the seed's file: its first take alone (the rig's, made
// first, when there is one), as the channel sweep judges the plug-in's road by the take imported.
FuzzScene FuzzPluginImported(const FuzzScene& recipe)
{
    FuzzScene imported = recipe;
    bool kept = recipe.rig.on;
    for (FuzzTake& take : imported.takes)
    {
        if (take.on && !kept)
        {
            kept = true;
            continue;
        }
        take.on = false;
    }
    return imported;
}

std::string FuzzCell(const FuzzScene& recipe, int column, const std::string& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const bool plugin = column >= YRyxExporter::eFileFormatCount;
    const FuzzReference reference = FuzzReferenceOf(plugin ? FuzzPluginImported(recipe) : recipe, folder);
    YRyxSdkManager manager;
    YRyxScene* scene = manager.CreateYRyxScene();
    FuzzBuild(manager, *scene, recipe, folder);
    YRyxSdkManager readManager;
    YRyxScene* back = readManager.CreateYRyxScene();
    ryxroad::RoadRead gave;
    std::string cell;
    if (plugin)
    {
        const FuzzPlugin& build = kFuzzPlugins[column - YRyxExporter::eFileFormatCount];
        const std::string in = folder + "/in.ryx", out = folder + "/out.ryx";
        if (const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, YRyxExporter::eRyxBinary, in); !write.written)
            return "not written: " + write.error;
        const SornSessionOutcome run = RunSornSession(build.build, folder, "",
                                                      {"RYXImportShowUI -v false", "RYXExportShowUI -v false",
                                                       "RYXImport -f " + SornQuote(in), "RYXExport -f " + SornQuote(out)});
        if (run.status != 0) return "sorn ended " + std::to_string(run.status) + ": " + run.err.substr(0, 160);
        const std::string fault = ryxroad::RoadImport(readManager, *back, YRyxExporter::eRyxBinary, out, nullptr, {}, &gave);
        cell = !fault.empty() ? "not read: " + fault
                              : FuzzVerdict(YRyxExporter::eRyxBinary, reference, *back, gave.takes, folder,
                                            run.out + "\n" + run.err + "\n" + run.log + "\n" + gave.message, true);
    }
    else
    {
        const std::string path = folder + "/scene." + YRyxExporter::GetFileFormatExtension(column);
        const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, column, path);
        if (!write.written)
        {
            if (std::getenv("RYX_ROAD_DEBUG")) std::fprintf(stderr, "refused %d: %s\n", column, write.error.c_str());
            cell = write.error.empty() ? "not written, nothing said" : "refused";
        }
        else if (const std::string fault = ryxroad::RoadImport(readManager, *back, column, path, scene, {}, &gave); !fault.empty())
            cell = "not read: " + fault;
        else
            cell = FuzzVerdict(column, reference, *back, gave.takes, folder, write.message + "\n" + gave.message);
    }
    if (!std::getenv("RYX_SCENEFUZZ_KEEP")) std::filesystem::remove_all(folder);
    return cell;
}

bool FuzzPasses(const std::string& cell)
{
    return cell == "comes back" || cell == "named" || cell == "no place" || cell == "refused";
}

// What kind of failure a cell is, without the names and numbers: the aspect of its first difference
// ("transform", "span"), what became of a node ("came back a null"), or a mesh's kind; so that the
// cut-down scene fails as the seed did, not otherwise.
std::string FuzzFailureKind(const std::string& cell)
{
    std::string text = cell.substr(0, cell.find(" (+"));
    if (const size_t bar = text.find('|'); bar != std::string::npos)
        return text.substr(bar + 1, text.find_first_of(" :", bar + 1) - bar - 1);
    if (const size_t kind = text.rfind(") "); kind != std::string::npos)
    {
        text = text.substr(kind + 2);
        return text.substr(0, text.find(" named "));
    }
    if (const size_t colon = text.find(": "); colon != std::string::npos)
        return text.substr(colon + 2, text.find(": ", colon + 2) - colon - 2);
    return text;
}

// The smallest scene of the recipe that still fails the column as it did: each part dropped in turn,
// kept out while the cell still fails with the same kind of failure, until a round drops nothing.
// Each try runs in a child process.
FuzzScene FuzzCutDown(const FuzzScene& recipe, int column, const std::string& folder, std::string& cell)
{
    FuzzScene smallest = recipe;
    for (bool dropped = true; dropped;)
    {
        dropped = false;
        const size_t parts = FuzzParts(smallest).size();
        for (size_t p = 0; p < parts; ++p)
        {
            FuzzScene tried = smallest;
            bool* part = FuzzParts(tried)[p];
            if (!*part) continue;
            *part = false;
            const std::string got = ryxsweep::RunForked(1, [&](size_t) { return FuzzCell(tried, column, folder); }, 120)[0];
            if (FuzzPasses(got) || FuzzFailureKind(got) != FuzzFailureKind(cell)) continue;
            smallest = tried;
            cell = got;
            dropped = true;
        }
    }
    return smallest;
}

// ---- the seeds

// Faults the fuzzer finds that are still open, by the column (its name's start) and the kind of the
// failing cell (FuzzFailureKind): their cells read "open: ..." and stay out of the verdict.
struct FuzzOpen
{
    const char* column;
    const char* kind;
};
const std::vector<FuzzOpen> kFuzzOpen = {
    // an unaimed 3DS camera or light (whose target the writer places from its turn) comes back turned
    // otherwise when it is scaled, or turned in another rotation order, unnamed
    {"3D Studio", "transform"},
};

bool FuzzIsOpen(const std::string& column, const std::string& cell)
{
    return std::any_of(kFuzzOpen.begin(), kFuzzOpen.end(), [&](const FuzzOpen& open)
                       { return column.rfind(open.column, 0) == 0 && FuzzFailureKind(cell) == open.kind; });
}

// The seeds the test suite runs: small scenes of nulls, marker sets, cameras and lights, each passing
// every column but for the open cells.
const std::vector<uint64_t> kFuzzSuiteSeeds = {20, 53};

uint64_t FuzzSetting(const char* name, uint64_t otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

// The seeds of this run: one (RYX_SCENEFUZZ_SEED), a count of them (RYX_SCENEFUZZ_SEEDS from
// RYX_SCENEFUZZ_FIRST, or 100 with RYX_SWEEP_FULL), else the suite's.
std::vector<uint64_t> FuzzSeeds()
{
    if (const uint64_t one = FuzzSetting("RYX_SCENEFUZZ_SEED", 0); one > 0) return {one};
    const uint64_t count = FuzzSetting("RYX_SCENEFUZZ_SEEDS", SweepTable::Full() ? 100 : 0);
    if (count == 0) return kFuzzSuiteSeeds;
    const uint64_t first = FuzzSetting("RYX_SCENEFUZZ_FIRST", 1);
    std::vector<uint64_t> seeds;
    for (uint64_t s = first; s < first + count; ++s)
        seeds.push_back(s);
    return seeds;
}

class SceneFuzzSweep : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        ryxsweep::PrepareFolder(m_dir);
    }
};

// Every seed through every column; a failing cell is cut down to its smallest scene, printed.
TEST_F(SceneFuzzSweep, EverySeedComesBackThroughEveryRoad)
{
    const std::vector<uint64_t> seeds = FuzzSeeds();
    if (FuzzSetting("RYX_SCENEFUZZ_SEED", 0) > 0) std::printf("%s", FuzzDescribe(FuzzDraw(seeds[0])).c_str());
    const char* only = std::getenv("RYX_SCENEFUZZ_COLUMN");
    std::vector<std::pair<uint64_t, int>> cells;
    for (uint64_t seed : seeds)
        for (int column = 0; column < kFuzzColumns; ++column)
            if (!only || FuzzColumnName(column).find(only) != std::string::npos) cells.emplace_back(seed, column);
    const std::vector<std::string> results = ryxsweep::RunForked(
        cells.size(),
        [&](size_t i)
        {
            const char* keep = std::getenv("RYX_SCENEFUZZ_KEEP");
            const std::string folder = (keep ? std::string(keep) : m_dir) + "/cell_" + std::to_string(cells[i].first) + "_" +
                                       std::to_string(cells[i].second);
            return FuzzCell(FuzzDraw(cells[i].first), cells[i].second, folder);
        },
        300);

    SweepTable table("Scene fuzzer: seeds × roads", "seed");
    table.Holding({"comes back", "named", "no place", "refused"});
    for (int column = 0; column < kFuzzColumns; ++column)
        table.Columns({FuzzColumnName(column)});
    std::set<uint64_t> cut;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto [seed, column] = cells[i];
        const std::string row = "seed " + std::to_string(seed), name = FuzzColumnName(column);
        std::string cell = results[i];
        if (!FuzzPasses(cell) && FuzzIsOpen(name, cell)) cell = "open: " + cell;
        table.Set(row, name, cell);
        if (FuzzPasses(cell) || cell.starts_with("open: ")) continue;
        ADD_FAILURE() << row << " × " << name << ": " << cell;
        // the first failing cell of a seed, cut down
        if (!cut.insert(seed).second || FuzzSetting("RYX_SCENEFUZZ_CUT", 1) == 0) continue;
        std::string smallest = cell;
        const FuzzScene scene = FuzzCutDown(FuzzDraw(seed), column, Path("cut"), smallest);
        if (const char* keep = std::getenv("RYX_SCENEFUZZ_KEEP"))
            FuzzCell(scene, column, std::string(keep) + "/smallest_" + std::to_string(seed) + "_" + std::to_string(column));
        std::printf("smallest failing scene, %s × %s: %s\n%s", row.c_str(), name.c_str(), smallest.c_str(),
                    FuzzDescribe(scene).c_str());
        std::fflush(stdout);
    }
}

} // namespace

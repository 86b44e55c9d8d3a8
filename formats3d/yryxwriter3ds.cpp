// The 3DS writer's driver: options, renaming, the node walk, the light and camera records and the
// scene settings.
#include "formats3d/yryxwriter3ds.h"

#include "character/yryxcharacter.h"
#include "formats3d/yryxbaking.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yhelpers.h"
#include "foundation/ymathutils.h"
#include "foundation/yryxcolor.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "io/yryxwrittenframes.h"
#include "io/yryxwrittennumbers.h"
#include "io/ystreamoptions3ds.h"
#include "objectmodel/yryxuserproperty.h"
#include "scene/yryxcamera.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxgloballightsettings.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxlight.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

namespace ryxsdk_600
{

constexpr double kDegToRad3ds = 0.017453292519943295;
constexpr double kInchToCm3ds = 0.3937007874015748;

// ---- renaming

YRenamingStrategy3DS::~YRenamingStrategy3DS()
{
    YRenamingStrategy3DS::Clear();
}

void YRenamingStrategy3DS::Clear()
{
    m_counters.clear();
    m_taken.clear();
}

bool YRenamingStrategy3DS::Rename(YName& name)
{
    return Rename(name, 10);
}

bool YRenamingStrategy3DS::RemoveVTPrefix(std::string& text)
{
    const size_t at = text.find("::");
    if (at != std::string::npos) text.erase(0, at + 2);
    return true;
}

bool YRenamingStrategy3DS::ReduceName(std::string& text, int n)
{
    if (n >= 0 && text.size() > size_t(n)) text.resize(YUtf8Prefix(text.data(), text.size(), size_t(n)));
    return true;
}

bool YRenamingStrategy3DS::Rename(YName& name, int limit)
{
    std::string text = name.GetCurrentName();
    RemoveVTPrefix(text);
    if (limit > 3 && text.size() > size_t(limit - 3)) ReduceName(text, limit - 3);
    auto entry = m_counters.find(text);
    if (entry == m_counters.end())
    {
        if (m_taken.insert(text).second)
        {
            m_counters.emplace(text, 0);
            name.SetCurrentName(text.c_str());
            return false;
        }
        // The text reads like a numbered name handed out before: number it too.
        entry = m_counters.emplace(text, 0).first;
    }
    std::string numbered;
    do
        numbered = entry->first + std::to_string(++entry->second);
    while (!m_taken.insert(numbered).second);
    name.SetCurrentName(numbered.c_str());
    return true;
}

// ---- writer

std::string YRyxWriter3DS::FileName3ds(YRenamingStrategy3DS& renaming, const YRyxObject* object, int limit)
{
    // A dummy that a 3DS file gave is named "$$$DUMMY." and its instance name: the instance name is
    // its own, and writing the record's name into it again would lose it on every trip.
    std::string full = object->GetName();
    const std::string dummy = "$$$DUMMY.";
    const size_t prefix = full.find("::");
    const size_t start = prefix == std::string::npos ? 0 : prefix + 2;
    if (full.size() > start + dummy.size() && full.compare(start, dummy.size(), dummy) == 0) full.erase(start, dummy.size());
    YName name;
    name.SetInitialName(full.c_str());
    renaming.Rename(name, limit);
    // The name as the object would give it without its prefix had it been renamed: the text after
    // a "::" it still holds, "Name" for an empty one.
    std::string text = name.GetCurrentName();
    const size_t at = text.find("::");
    if (at != std::string::npos) text.erase(0, at + 2);
    return text.empty() ? std::string("Name") : text;
}

void YRyxWriter3DS::SayRenamed(const char* what, const YRyxObject* object, const std::string& written, const char* rule)
{
    const YString name = object->GetNameWithoutNameSpacePrefix();
    if (written == name.ToChars()) return;
    m_message += (std::string(what) + " " + YQuotedName(name.ToChars(), name.GetLen()) + " is written " +
                  YQuotedName(written.c_str(), written.size()) + ": " + rule + ".\n")
                     .c_str();
}

std::string YRyxWriter3DS::ShortName(const YRyxObject* object) const
{
    const auto found = m_shortNames.find(object);
    return found != m_shortNames.end() ? found->second : std::string(object->GetNameWithoutNameSpacePrefix().ToChars());
}


YRyxWriter3DS::YRyxWriter3DS(YRyxSdkManager& manager) : YRyxWriter(manager) {}

YRyxWriter3DS::~YRyxWriter3DS()
{
    YRyxWriter3DS::FileClose();
    // A write that never ran leaves its file to the chunk layer, which drops it unwritten; one that
    // stopped half-way (a failed allocation) leaves the texture copies it listed, which go too.
    for (const std::string& copy : m_copiedTextures)
        std::remove(copy.c_str());
    if (m_meshSet) m_kit.ReleaseMeshSet3ds(&m_meshSet);
    if (m_database) m_kit.ReleaseDatabase3ds(&m_database);
}

bool YRyxWriter3DS::FileCreate(const char* fileName)
{
    errno = 0;
    m_file = fileName && *fileName ? m_kit.OpenFile3ds(fileName, "wb") : nullptr;
    if (!m_file)
    {
        const int error = errno;
        m_kit.ClearErrors();
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, true, error));
        return false;
    }
    return true;
}

bool YRyxWriter3DS::FileClose()
{
    return true;
}

bool YRyxWriter3DS::IsFileOpen()
{
    return true;
}

YStreamOptions* YRyxWriter3DS::GetWriteOptions()
{
    YStreamOptions3ds* options = YStreamOptions3dsCreate();
    if (options) options->Reset();
    return options;
}

YTime YRyxWriter3DS::Frame30(int64_t k)
{
    return YTime(k * (YTime::kTicksPerSecond / 30));
}

int64_t YRyxWriter3DS::FrameOf30(YTime time, bool up)
{
    const int64_t period = YTime::kTicksPerSecond / 30;
    int64_t frame = time.Get() / period;
    const int64_t rest = time.Get() % period;
    if (rest < 0 && !up) --frame;
    if (rest > 0 && up) ++frame;
    return frame;
}

int64_t& YRyxWriter3DS::FirstFrame()
{
    // one write at a time on a thread: a writer on another thread has its own
    thread_local int64_t first = 0;
    return first;
}

bool YRyxWriter3DS::Tested()
{
    return !m_kit.HasError();
}

bool YRyxWriter3DS::Write(YRyxScene& scene, YStreamOptions* options)
{
    if (!m_file)
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    // A scene without a node would be an empty file reported as written.
    YRyxNode* root = scene.GetRootNode();
    if (!root || root->GetChildCount(false) == 0)
    {
        m_kit.CloseAllFiles3ds();
        m_file = nullptr;
        m_error.SetLastError(eFileNotCreated, "Nothing to export: the scene holds no node.");
        return false;
    }
    // A write that a call-out of this one runs on the same thread sets its own first frame: this
    // write's comes back when that one ends.
    struct KeepFirstFrame
    {
        int64_t kept = FirstFrame();
        ~KeepFirstFrame() { FirstFrame() = kept; }
    } const keepFirstFrame;
    m_scene = &scene;
    m_copiedTextures.clear();
    if (!InitWrite(options)) return CleanupWrite() && false;
    // The file's floats would hold a number that is none, or the matrices that place the meshes and
    // the keys would spread it to the values beside it.
    std::string unwritable;
    std::unordered_set<const YRyxNode*> checked;
    YTime period;
    period.SetTime(0, 0, 0, 1, 0, YTime::eModeGlobal);
    WalkNodes(m_rootNode,
              [&](YRyxNode* node)
              {
                  if (unwritable.empty())
                      unwritable =
                          UnwritableGeometryNumber(*node, true, m_animationOn != 0,
                                                   YRyxWrittenMaterials::eFactorsAndColors, period, checked);
                  if (unwritable.empty() && node->GetLight())
                      unwritable = YRyxUnheldColorNumber(*node->GetLight(),
                                                         node->GetNameWithoutNameSpacePrefix().ToChars());
              });
    if (!unwritable.empty())
        return Refuse("Cannot export " + unwritable + ": " + YRyxWrittenNumbersRule("a 3DS file") + ".");
    // A mesh's points are stored placed by its default transform and read back through that
    // placement's inverse, which a scaling of 0 (the node's or a node's above it) leaves without
    // one. Keyed scalings of 0 are the keyframer's, which writes them as 1.
    checked.clear();
    WalkNodes(m_rootNode,
              [&](YRyxNode* node)
              {
                  if (unwritable.empty() && node->GetMesh())
                      unwritable = YRyxZeroPlacementScaling(*node, period, false, &checked);
              });
    if (!unwritable.empty())
        return Refuse(
            "Cannot export " + unwritable +
            ": a 3DS file holds a mesh's points placed, and a scaling of 0 leaves none of them to read "
            "back.");
    // A 3DS file keys every frame from 0 (or from its first key before it) to the last key, and
    // counts its frames in 32 bits: a key before or past them (at an infinity, say) is refused,
    // named, rather than asked of memory. Keys before them first: the frames from there are what a
    // later key would pass.
    const auto refuseKeys = [&](bool late)
    {
        WalkNodes(m_rootNode,
                  [&](YRyxNode* node)
                  {
                      YRyxTakeNode* take = node->GetCurrentTakeNode();
                      YTime first(0), last(0);
                      if (!unwritable.empty() || !take || !take->GetAnimationInterval(first, last)) return;
                      const YTime at = late ? last : first;
                      if (late ? at <= Frame30(std::numeric_limits<int32_t>::max() + FirstFrame())
                               : at >= Frame30(std::numeric_limits<int32_t>::min() + 1))
                          return;
                      unwritable = "the animation of \"" + std::string(node->GetNameWithoutNameSpacePrefix().ToChars()) +
                                   (late ? "\": its last key is at " : "\": its first key is at ") +
                                   (at >= YTime::kPlusInfinity    ? std::string("plus infinity")
                                    : at <= YTime::kMinusInfinity ? std::string("minus infinity")
                                                                  : std::to_string(at.GetSecondDouble()) + " s");
                  });
    };
    if (m_animationOn) refuseKeys(false);
    if (m_animationOn && unwritable.empty()) refuseKeys(true);
    if (unwritable.empty() && m_framesTo > Frame30(std::numeric_limits<int32_t>::max() + FirstFrame()))
        unwritable = "the take " + YQuotedName(m_scene->GetCurrentTakeName()) + ", which ends at " +
                     std::to_string(m_framesTo.GetSecondDouble()) +
                     " s with curves that go on changing after their last key,";
    if (!unwritable.empty())
        return Refuse("Cannot export " + unwritable +
                      ", and a 3DS file keys every frame from 0 (or from its first key before 0) to the last key, "
                      "2147483647 frames at the most (at 30 frames per second). Move the key.");
    m_refusal.clear();
    m_message += UnheldObjectsText().c_str();
    if (m_animationOn && GetFlag(eGeometries)) m_message += RestPoseText().c_str();
    if (GetFlag(eGeometries))
        m_message += UncarriedLayersText("3DS", m_rootNode,
                                         (GetFlag(eTextureMapping) ? eHeldUVs : eHeldNothing) | eHeldPolygonMaterials,
                                         [](YRyxNode* node) { return node->GetMesh(); })
                         .c_str();
    {
        // The file holds plain translation, rotation and scaling keys: the pivots, offsets, pre- and
        // post-rotation and rotation orders are baked into the keys of every frame written, and the
        // geometric transforms into the points, for the length of the write.
        // From the first frame written, which keys before 0 move before it.
        const int64_t last =
            m_animationOn ? std::max<int64_t>(m_stop.GetFrame(true, YTime::eMode30) - FirstFrame(), 0) : -1;
        YRyxPivotBake bake;
        bake.Bake(m_rootNode, Frame30(FirstFrame()), Frame30(1),
                  int(std::min<int64_t>(last + 1, std::numeric_limits<int>::max())));
        ExportRyxNode(m_rootNode);
    }
    if (!m_refusal.empty()) return Refuse(m_refusal);
    m_message += UntrackedKeysText().c_str();
    // one background, the last camera's: a camera of another is named
    for (YRyxNode* node : m_cameraNodes)
    {
        const YRyxColor own = node->GetCamera()->GetDefaultBackgroundColor();
        const YRyxColor held = m_cameraNodes.back()->GetCamera()->GetDefaultBackgroundColor();
        if (own.mRed != held.mRed || own.mGreen != held.mGreen || own.mBlue != held.mBlue)
            m_message += ("Camera " + YQuotedName(node->GetNameWithoutNameSpacePrefix().ToChars()) +
                          ": a 3DS file holds one background, the last camera's, and its BackgroundColor comes "
                          "back as " +
                          YQuotedName(m_cameraNodes.back()->GetNameWithoutNameSpacePrefix().ToChars()) + "'s.\n")
                             .c_str();
    }
    m_cameraNodes.clear();

    m_meshSet->ambientLight = {0, 0, 0};
    if (GetFlag(eAmbientLight) && scene.GetGlobalLightSettings())
    {
        const YRyxColor ambient = scene.GetGlobalLightSettings()->GetAmbientColor();
        m_meshSet->ambientLight = {float(ambient.mRed), float(ambient.mGreen), float(ambient.mBlue)};
    }
    m_meshSet->masterScale = GetFlag(eRescale) ? float(m_rootScale) : 1.0f;
    m_meshSet->unusedWord = 0;
    m_meshSet->rayTraceBias = 3.0f;
    m_meshSet->shadowMapSize = 500;
    m_meshSet->shadowFilter = 3.0f;
    m_kit.PutMeshSet3ds(m_database, m_meshSet);
    if (!Tested()) return CleanupWrite() && false;

    kfsettings3ds* settings = nullptr;
    m_kit.InitKfSets3ds(&settings);
    if (settings)
    {
        // in the file's frames, from its frame 0
        settings->animationLength = int32_t(std::min<int64_t>(FrameOf30(m_stop, true) - FirstFrame(), INT32_MAX));
        m_kit.PutKfSets3ds(m_database, settings);
        m_kit.ReleaseKfSets3ds(&settings);
    }
    return CleanupWrite();
}

bool YRyxWriter3DS::InitWrite(YStreamOptions* options)
{
    m_rootNode = m_scene->GetRootNode();
    if (options && options->Is(YStreamOptions3ds::GetClassID()))
    {
        auto* set = static_cast<YStreamOptions3ds*>(options);
        for (int f = 0; f < eFlagCount; ++f)
            m_flags[f] = set->GetOption(kFlagOption[f]) == 1 ? 1 : 0;
    }
    else
        m_error.SetLastErrorID(eStreamOptionsNotSet);
    m_rootScale = GetFlag(eRescale) ? kInchToCm3ds : 1.0;
    if (!GetFlag(eRescale))
        m_message +=
            "\"Rescale\" is off: the file holds the scene's centimetres with a master scale of 1, and a read "
            "with \"Rescale\" on (its default) takes them for inches: the scene comes back 2.54 times "
            "larger.\n";

    m_kit.InitDatabase3ds(&m_database);
    if (!Tested()) return false;
    m_kit.CreateNewDatabase3ds(m_database, eSceneDatabase3ds);
    if (!Tested()) return false;
    m_kit.InitMeshSet3ds(&m_meshSet);
    if (!Tested()) return false;

    // Every node and material of the manager gets its name for the file, in the manager's order;
    // the objects keep their own.
    m_shortNames.clear();
    m_saidMaterials.clear();
    m_saidTextures.clear();
    m_saidValues.clear();
    m_cameraNodes.clear();
    {
        YRenamingStrategy3DS renaming;
        for (int i = 0; i < m_manager.GetYRyxNodeCount(); ++i)
            if (YRyxNode* node = m_manager.GetYRyxNode(i)) m_shortNames[node] = FileName3ds(renaming, node, 10);
        // Each node of the scene written under another name is said, by both names.
        std::vector<YRyxNode*> pending;
        if (m_rootNode)
            for (int i = m_rootNode->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(m_rootNode->GetChild(i));
        while (!pending.empty())
        {
            YRyxNode* node = pending.back();
            pending.pop_back();
            if (!node) continue;
            SayRenamed("Node", node, m_shortNames[node],
                       "a 3DS file's node names hold 10 bytes, a longer one cut to 7 and numbered where taken");
            for (int i = node->GetChildCount() - 1; i >= 0; --i)
                pending.push_back(node->GetChild(i));
        }
    }
    {
        YRenamingStrategy3DS renaming;
        for (int i = 0; i < m_manager.GetYRyxMaterialCount(); ++i)
            if (YRyxMaterial* material = m_manager.GetYRyxMaterial(i))
                m_shortNames[material] = FileName3ds(renaming, material, 15);
    }

    m_animationOn = m_flags[eAnim];
    m_start = YTime(0);
    m_stop = YTime(0);
    if (m_rootNode) m_rootNode->GetAnimationInterval(m_start, m_stop);
    if (m_start == m_stop)
    {
        m_start = YTime(0);
        m_animationOn = 0;
        m_stop.SetTime(0, 0, 0, 100, 0, YTime::eModeGlobal);
    }
    // A curve that goes on changing after its last key (repeated, mirrored, keeping its slope) is
    // keyed on to the end of the take: a read gives back the frames of the file alone.
    m_framesTo = YTime(0);
    if (const YRyxTakeInfo* info =
            m_animationOn ? m_scene->GetTakeInfo(YString(m_scene->GetCurrentTakeName())) : nullptr;
        info && info->mLocalTimeSpan.GetStop() > m_stop)
        WalkNodes(m_rootNode,
                  [&](YRyxNode* node)
                  {
                      YRyxTakeNode* take = node->GetCurrentTakeNode();
                      YFCurveNode* curves = take ? take->GetYFCurveNode() : nullptr;
                      if (m_framesTo > YTime(0) || !curves) return;
                      std::vector<YFCurveNode*> pending{curves};
                      while (!pending.empty() && m_framesTo == YTime(0))
                      {
                          YFCurveNode* at = pending.back();
                          pending.pop_back();
                          const YFCurve* curve = at->FCurveGet();
                          if (curve && curve->KeyGetCount() > 1 &&
                              curve->GetPostExtrapolation() != YFCURVE_EXTRAPOLATION_CONSTANT &&
                              curve->GetPostExtrapolationCount() != 0)
                              m_framesTo = info->mLocalTimeSpan.GetStop();
                          for (int i = 0; i < at->GetCount(); ++i)
                              if (YFCurveNode* child = at->Get(i)) pending.push_back(child);
                      }
                  });
    if (m_framesTo > m_stop) m_stop = m_framesTo;
    // Keys before frame 0 go to the file's first frames: its frames start at 0. A key within a
    // thousandth of a frame of one stands on it, as the frames a file holds go.
    FirstFrame() = m_animationOn && m_start < YTime(0)
                       ? std::max<int64_t>(FrameOf30(m_start + YTime(Frame30(1).Get() / 1000), false),
                                           std::numeric_limits<int32_t>::min())
                       : 0;
    FirstFrame() = std::min<int64_t>(FirstFrame(), 0);
    if (const char* take = m_scene->GetCurrentTakeName(); m_scene->GetTakeInfo(YString(take)))
    {
        m_message += ("A 3DS file holds no take name: take " + YQuotedName(take) + " comes back as \"default take\".\n").c_str();
        // and one take: the others do not come back
        YArrayTemplate<YString*> takes;
        m_scene->FillTakeNameArray(takes);
        std::string others;
        for (int i = 0; i < takes.GetCount(); ++i)
        {
            if (takes[i]->CompareNoCase("Default") != 0 && *takes[i] != take)
                others += (others.empty() ? "" : ", ") + YQuotedName(takes[i]->ToChars(), takes[i]->GetLen());
            delete takes[i];
        }
        if (!others.empty())
            m_message += ("A 3DS file holds one take, the current one: these takes do not come back: " + others + ".\n").c_str();
    }
    // The keys go from frame 0, and a read takes the take's span from them: a later start is not kept.
    const YRyxTakeInfo* take = m_animationOn ? m_scene->GetTakeInfo(YString(m_scene->GetCurrentTakeName())) : nullptr;
    const std::string quoted = YQuotedName(m_scene->GetCurrentTakeName());
    const int64_t lastFrame = FrameOf30(m_stop, true) - FirstFrame();
    // keys the file cannot count (at an infinity) are refused by the write: nothing to say of them
    const bool counted = m_start >= Frame30(std::numeric_limits<int32_t>::min() + 1) &&
                         lastFrame <= std::numeric_limits<int32_t>::max();
    // a take without a span of its own starts at its first key
    YTime firstKey = YTime::kPlusInfinity, lastKey = YTime::kMinusInfinity;
    if (m_animationOn && !take && m_rootNode) m_rootNode->GetAnimationInterval(firstKey, lastKey);
    if (const int64_t first = take ? take->mLocalTimeSpan.GetStart().GetFrame(true, YTime::eMode30)
                              : firstKey < YTime::kPlusInfinity ? FrameOf30(firstKey, false)
                                                                : 0;
        first > 0 && FirstFrame() == 0 && counted)
        m_message += ("Take " + quoted + " starts at frame " + std::to_string(first) +
                      " (30 frames per second): a 3DS file keys every frame from frame 0, " +
                      std::to_string(lastFrame + 1) + " frames for each animated node here, and the take comes "
                      "back starting at frame 0.\n")
                         .c_str();
    if (FirstFrame() < 0 && counted)
    {
        std::vector<YRyxNode*> early;
        WalkNodes(m_rootNode,
                  [&early](YRyxNode* node)
                  {
                      YRyxTakeNode* take = node->GetCurrentTakeNode();
                      YTime first(0), last(0);
                      if (take && take->GetAnimationInterval(first, last) && first < YTime(0)) early.push_back(node);
                  });
        m_message += ("Take " + quoted + " is keyed from " + YRyxNumberText(m_start.GetSecondDouble()) +
                      " s, before frame 0, where a 3DS file's frames start (the keys of " + YRyxListedNodeNames(early) +
                      "): the file holds its frames from frame " + std::to_string(FirstFrame()) +
                      " (30 frames per second) as frames 0 on, and the take comes back starting " +
                      YRyxNumberText(Frame30(-FirstFrame()).GetSecondDouble()) + " s later.\n")
                         .c_str();
    }
    // A 3DS camera or spotlight looks at a target: a read makes one for each, "NAME.Target". A point
    // light looks at nothing: its target is not kept.
    std::vector<YRyxNode*> untargeted, unaimed;
    WalkNodes(m_rootNode,
              [&](YRyxNode* node)
              {
                  const YRyxLight* light = node->GetLight();
                  const bool spot = light && light->GetLightType() == YRyxLight::eSpot;
                  if (!node->GetTarget() && ((GetFlag(eCamera) && node->GetCamera()) || (GetFlag(eLights) && spot)))
                      untargeted.push_back(node);
                  if (node->GetTarget() && GetFlag(eLights) && light && light->GetLightType() == YRyxLight::ePoint)
                      unaimed.push_back(node);
              });
    if (!untargeted.empty())
        m_message += ("A 3DS camera or spotlight looks at a target node: these come back with one of their own, "
                      "named after them with \".Target\", where they looked: " +
                      YRyxListedNodeNames(untargeted) + ".\n")
                         .c_str();
    if (!unaimed.empty())
        m_message += ("A 3DS point light looks at no target node: the targets of these are not kept: " +
                      YRyxListedNodeNames(unaimed) + ".\n")
                         .c_str();
    // The file counts 30 frames a second and holds no rate: the scene comes back at 30, its keys at
    // the frames of 30.
    const YTime::ETimeMode mode =
        m_scene->GetGlobalTimeSettings() ? m_scene->GetGlobalTimeSettings()->GetTimeMode() : YTime::eMode30;
    if (mode != YTime::eMode30)
        m_message += ("The scene's time mode is " + YRyxTimeModeText(mode) +
                      ": a 3DS file keeps no frame rate and keys 30 frames per second, and the scene comes back at the "
                      "time mode " + YRyxTimeModeText(YTime::eMode30) + ".\n")
                         .c_str();
    if (m_animationOn && counted)
    {
        std::vector<YRyxNode*> nodes;
        WalkNodes(m_rootNode, [&nodes](YRyxNode* node) { nodes.push_back(node); });
        const std::vector<YRyxNode*> between = YRyxNodesKeyedBetweenFrames(nodes, Frame30(FirstFrame()), Frame30(1), m_stop);
        if (!between.empty())
            m_message += ("A 3DS file holds the values at its frames (30 frames per second): the keys of these nodes "
                          "between the frames do not come back, and their motion comes back as the frames hold it: " +
                          YRyxListedNodeNames(between) + ".\n")
                             .c_str();
        // a read gives the take the span of the keys: it ends at the frame of the last
        if (take && take->mLocalTimeSpan.GetStop() != Frame30(FrameOf30(m_stop, true)))
            m_message += ("Take " + quoted + " ends at " + YRyxNumberText(take->mLocalTimeSpan.GetStop().GetSecondDouble()) +
                          " s: a 3DS file gives a take the span of its keys, from frame 0, and the take comes back "
                          "starting there and ending at its last key's frame, frame " + std::to_string(lastFrame) +
                          " (" + YRyxNumberText(Frame30(lastFrame).GetSecondDouble()) +
                          " s), its reference span too.\n")
                             .c_str();
    }
    // A take that keys nothing comes back with the span a read gives a file without keys.
    const YRyxTakeInfo* still = m_animationOn ? nullptr : m_scene->GetTakeInfo(YString(m_scene->GetCurrentTakeName()));
    if (still && (still->mLocalTimeSpan.GetStart() != YTime(0) || still->mLocalTimeSpan.GetStop() != Frame30(150)))
    {
        m_message += "Take \"";
        m_message += m_scene->GetCurrentTakeName();
        m_message += "\" keys nothing: a 3DS file gives a take the span of its keys, and the take comes back "
                     "starting at frame 0 and ending at frame 150.\n";
    }
    // The file holds a take whatever the scene holds: one without comes back with the reader's.
    if (*m_scene->GetCurrentTakeName() == '\0')
        m_message += "The scene has no current take: a 3DS file holds one, and it comes back as the take \"default "
                     "take\".\n";
    return true;
}

bool YRyxWriter3DS::IsReferenceRoot(YRyxNode* node) const
{
    // Of the name the reader gives it ("Ryx_Root", cut by the renaming), and what the file's master
    // scale can stand for: a null alone at the top, placing the nodes below it by a uniform scale alone,
    // unkeyed, with "Rescale" on. Any other is the user's node, written as a dummy.
    if (!node || ShortName(node).compare(0, 7, "Ryx_Roo") != 0 || !GetFlag(eRescale)) return false;
    if (node->GetParent() != m_rootNode || m_rootNode->GetChildCount() != 1) return false;
    const YRyxNodeAttribute* attribute = node->GetNodeAttribute();
    if (attribute && attribute->GetAttributeType() != YRyxNodeAttribute::eNull) return false;
    const YRyxXMatrix local = YRyxDefaultLocalPlacement(*node);
    const double scale = local.mMatrix.mData[0];
    if (!(scale > 0.0)) return false;
    for (int i = 0; i < 15; ++i)
        if (!(std::fabs(local.mMatrix.mData[i] - (i % 5 == 0 ? scale : 0.0)) <= 1e-9 * scale)) return false;
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurveNode* curves = take ? take->GetYFCurveNode() : nullptr;
    YFCurve* channels[9] = {};
    if (curves) curves->GetTransformCurves(channels, channels + 3, channels + 6);
    for (YFCurve* curve : channels)
        if (curve && curve->KeyGetCount() > 0) return false;
    return true;
}

std::string YRyxWriter3DS::UnheldObjectsText()
{
    const auto quoted = [](const YRyxObject* object)
    {
        const YString name = object->GetNameWithoutNameSpacePrefix();
        return YQuotedName(name.ToChars(), name.GetLen());
    };
    std::string text, generic, characters;
    for (int i = 0; i < m_scene->GetGenericNodeCount(); ++i)
        if (const YRyxGenericNode* node = m_scene->GetGenericNode(i))
            generic += (generic.empty() ? "" : ", ") + quoted(node);
    for (int i = 0; i < m_scene->GetCharacterCount(); ++i)
        if (const YRyxCharacter* character = m_scene->GetCharacter(i))
            characters += (characters.empty() ? "" : ", ") + quoted(character);
    if (!generic.empty()) text += "A 3DS file holds no generic node: these do not come back: " + generic + ".\n";
    if (!characters.empty()) text += "A 3DS file holds no character: these do not come back: " + characters + ".\n";
    WalkNodes(m_rootNode,
              [&](YRyxNode* node)
              {
                  std::string properties;
                  for (int i = 0; i < node->GetPropertyCount(); ++i)
                  {
                      const YRyxUserProperty* property = node->GetProperty(i);
                      if (!property || !property->GetFlag(YRyxUserProperty::eUser)) continue;
                      const YString name = property->GetName();
                      properties += (properties.empty() ? "" : ", ") + YQuotedName(name.ToChars(), name.GetLen());
                  }
                  if (!properties.empty())
                      text += "A 3DS file holds no user property: these of node " + quoted(node) +
                              " do not come back: " + properties + ".\n";
              });
    return text;
}

std::string YRyxWriter3DS::RestPoseText()
{
    // Where the take has a mesh at frame 0, against where it stands at rest.
    std::vector<YRyxNode*> moved;
    const YTime first(0);
    WalkNodes(m_rootNode,
              [&](YRyxNode* node)
              {
                  if (!node->GetGeometry()) return;
                  const YRyxXMatrix rest = YRyxWorldPlacement(*node);
                  const YRyxXMatrix keyed = YRyxWorldPlacement(*node, &first);
                  bool differs = false;
                  for (int i = 0; i < 16 && !differs; ++i)
                      differs = !(std::fabs(rest.mMatrix.mData[i] - keyed.mMatrix.mData[i]) <=
                                  1e-5 * std::max(1.0, std::fabs(rest.mMatrix.mData[i])));
                  if (differs) moved.push_back(node);
              });
    if (moved.empty()) return "";
    return "A 3DS file holds no pose apart from the take's keys: the meshes " + YRyxListedNodeNames(moved) +
           " come back at rest as the take places them at frame 0, their points placed there.\n";
}

bool YRyxWriter3DS::Refuse(const std::string& text)
{
    // Nothing is written: the target stays as it was, and texture copies made so far go.
    m_kit.CloseAllFiles3ds();
    m_file = nullptr;
    if (m_meshSet) m_kit.ReleaseMeshSet3ds(&m_meshSet);
    if (m_database) m_kit.ReleaseDatabase3ds(&m_database);
    for (const std::string& copy : m_copiedTextures)
        std::remove(copy.c_str());
    m_copiedTextures.clear();
    m_shortNames.clear();
    m_saidMaterials.clear();
    m_saidTextures.clear();
    m_saidValues.clear();
    m_cameraNodes.clear();
    m_error.SetLastError(eFileNotCreated, text.c_str());
    return false;
}

bool YRyxWriter3DS::CleanupWrite()
{
    const std::string fileName = m_file ? m_file->GetFileName() : "";
    bool ok = m_database && m_file && Tested();
    // What the write says, held whole before the file is put in place.
    if (ok && !m_message.IsOK())
    {
        m_kit.Fail(eOutOfMemory3ds, "Not enough memory to hold what the write says");
        ok = false;
    }
    if (ok)
    {
        const int before = m_kit.GetErrorCount();
        m_kit.WriteDatabase3ds(m_file, m_database);
        ok = m_kit.GetErrorCount() == before && Tested();
    }
    if (m_meshSet) m_kit.ReleaseMeshSet3ds(&m_meshSet);
    ok = ok && Tested();
    if (m_database) m_kit.ReleaseDatabase3ds(&m_database);
    ok = ok && Tested();
    // Closing puts the new file in place of the target; a write that failed leaves the target alone.
    const int before = m_kit.GetErrorCount();
    m_kit.CloseAllFiles3ds();
    const bool closed = m_kit.GetErrorCount() == before;
    ok = ok && closed && Tested();
    m_file = nullptr;
    if (!ok && !fileName.empty()) SetWriteError(fileName);
    if (!ok)
        for (const std::string& copy : m_copiedTextures)
            std::remove(copy.c_str());
    m_copiedTextures.clear();
    m_shortNames.clear();
    m_saidMaterials.clear();
    m_saidTextures.clear();
    m_saidValues.clear();
    m_cameraNodes.clear();
    return ok;
}

void YRyxWriter3DS::SetWriteError(const std::string& fileName)
{
    // Whatever the layer refused (a failed write, a record it could not take), the file is not
    // written; the layer's first error is the cause, the later ones follow from it.
    std::string text = m_kit.GetErrorCount() > 0 ? m_kit.GetErrorText(0) : "Cannot write the file";
    if (text.find(fileName) == std::string::npos) text += " (\"" + fileName + "\")";
    m_error.SetLastError(eOutOfDiskSpace, text.c_str());
}

namespace
{

// The node placement of the current take at time 0, or the node's default when a curve is missing.
void Placement3ds(YRyxNode* node, YRyxVector4& t, YRyxVector4& r, YRyxVector4& s)
{
    DefaultTransform(node, t, r, s);
    YRyxTakeNode* take = node->GetCurrentTakeNode();
    YFCurveNode* curves = take ? take->GetYFCurveNode() : nullptr;
    if (!curves) return;
    YFCurve* ct[3] = {};
    YFCurve* cr[3] = {};
    YFCurve* cs[3] = {};
    curves->GetTransformCurves(ct, cr, cs);
    auto take3 = [](YFCurve* c[3], YRyxVector4& v)
    {
        if (!c[0] || !c[1] || !c[2]) return;
        for (int i = 0; i < 3; ++i)
            v[i] = c[i]->CandidateEvaluate(YRyxWriter3DS::Frame30(YRyxWriter3DS::FirstFrame()));
    };
    take3(ct, t);
    take3(cr, r);
    take3(cs, s);
}

// A copy of the mesh with the node's shapes at their default weights and its skin links baked into
// its points, as the DXF and OBJ writers write them; null when there is no memory for it.
YRyxMesh* DeformedCopy(YRyxSdkManager& manager, YRyxNode* node, YRyxMesh& mesh)
{
    const int count = mesh.GetControlPointsCount();
    const YRyxVector4* points = mesh.GetControlPoints();
    std::vector<YRyxVector4> baked(points, points + (points ? count : 0));
    if (mesh.GetShapeCount() > 0) ComputeShapeDeformation(DefaultShapeWeights(node), &mesh, baked.data());
    if (mesh.GetLinkCount() > 0)
    {
        YRyxXMatrix global = GetGeometryPosition(node);
        ComputeLinkDeformation(global, &mesh, baked.data());
    }
    YRyxMesh* copy = MeshCopy(manager, mesh);
    if (!copy || copy->GetControlPointsCount() != int(baked.size()))
    {
        if (copy) DestroyWriterObject(manager, copy);
        return nullptr;
    }
    std::copy(baked.begin(), baked.end(), copy->GetControlPoints());
    return copy;
}

} // namespace

void YRyxWriter3DS::ExportRyxNode(YRyxNode* root)
{
    if (root) WalkNodes(root, [this](YRyxNode* node) { ExportNodeOnly(node); });
}

void YRyxWriter3DS::ExportNodeOnly(YRyxNode* node)
{
    YRyxVector4 t, r, s;
    Placement3ds(node, t, r, s);
    const std::string name = ShortName(node);
    YRyxNodeAttribute* attribute = node->GetNodeAttribute();
    const auto type = attribute ? attribute->GetAttributeType() : YRyxNodeAttribute::eNull;

    if (type == YRyxNodeAttribute::eMesh || type == YRyxNodeAttribute::eNurbs || type == YRyxNodeAttribute::ePatch)
    {
        if (!GetFlag(eGeometries)) return;
        const int textureMapping = m_flags[eTextureMapping];
        // A surface is written as its triangulation, which the writer owns.
        YWriterOwned<YRyxMesh> triangulated(m_manager);
        YRyxMesh* mesh = node->GetMesh();
        if (type != YRyxNodeAttribute::eMesh)
        {
            m_flags[eTextureMapping] = 0;
            triangulated.Reset(TriangulatedCopy(m_manager, node));
            mesh = triangulated.Get();
        }
        YWriterOwned<YRyxMesh> deformed(m_manager);
        if (mesh && (mesh->GetShapeCount() > 0 || mesh->GetLinkCount() > 0))
        {
            deformed.Reset(DeformedCopy(m_manager, node, *mesh));
            if (!deformed.Get() && m_refusal.empty())
                m_refusal = "Cannot export mesh \"" + name + "\": there is no memory for its deformed points.";
            mesh = deformed.Get();
        }
        if (mesh)
        {
            if (mesh3ds* record = ConvMeshVTto3DS(mesh, t, r, s, name.c_str()))
            {
                m_kit.PutMesh3ds(m_database, record);
                m_kit.RelMeshObj3ds(&record);
            }
        }
        if (objectmotion3ds* motion = ConvMeshNodeVTto3DS(node))
        {
            m_kit.PutObjectMotion3ds(m_database, motion);
            m_kit.ReleaseObjectMotion3ds(&motion);
        }
        m_flags[eTextureMapping] = textureMapping;
        return;
    }
    if (type == YRyxNodeAttribute::eLight)
    {
        YRyxLight* light = node->GetLight();
        if (!GetFlag(eLights) || !light) return;
        if (light->GetLightType() == YRyxLight::ePoint)
        {
            if (light3ds* record = ConvOmnilightVTto3DS(light, t, name.c_str()))
            {
                m_kit.PutOmnilight3ds(m_database, record);
                m_kit.ReleaseLight3ds(&record);
            }
            if (omnimotion3ds* motion = ConvOmnilightNodeVTto3DS(node))
            {
                m_kit.PutOmnilightMotion3ds(m_database, motion);
                m_kit.ReleaseOmnilightMotion3ds(&motion);
            }
            YWriterOwned<YRyxNode> fresh(m_manager, HeldAttribute(m_manager, m_manager.CreateYRyxLight()));
            SayUnplaced("Light", node, light->GetPropertyHandler(),
                        fresh.Get() ? fresh.Get()->GetLight()->GetPropertyHandler() : nullptr,
                        {"Color", "Intensity", "LightType"});
        }
        else if (light->GetLightType() == YRyxLight::eSpot)
        {
            if (light3ds* record = ConvSpotlightVTto3DS(light, t, name.c_str()))
            {
                m_kit.PutSpotlight3ds(m_database, record);
                m_kit.ReleaseLight3ds(&record);
            }
            if (spotmotion3ds* motion = ConvSpotlightNodeVTto3DS(node))
            {
                m_kit.PutSpotlightMotion3ds(m_database, motion);
                m_kit.ReleaseSpotlightMotion3ds(&motion);
            }
            YWriterOwned<YRyxNode> fresh(m_manager, HeldAttribute(m_manager, m_manager.CreateYRyxLight()));
            SayUnplaced("Light", node, light->GetPropertyHandler(),
                        fresh.Get() ? fresh.Get()->GetLight()->GetPropertyHandler() : nullptr,
                        {"Color", "Intensity", "LightType", "Cone angle"});
        }
        else
        {
            // a 3DS light is a point light or, with a cone, a spot light: nothing else has a place
            const std::string kind = light->GetLightType() == YRyxLight::eInfinite
                                         ? "directional"
                                         : "of type " + std::to_string(int(light->GetLightType()));
            m_message += ("Light " + YQuotedName(name.c_str()) + " is " + kind +
                          ": a 3DS file holds point and spot lights only, and it is left out with none of its "
                          "values.\n")
                             .c_str();
        }
        return;
    }
    if (type == YRyxNodeAttribute::eCamera)
    {
        YRyxCamera* camera = node->GetCamera();
        if (!GetFlag(eCamera) || !camera) return;
        if (camera3ds* record = ConvCameraVTto3DS(camera, t, name.c_str()))
        {
            m_kit.PutCamera3ds(m_database, record);
            m_kit.ReleaseCamera3ds(&record);
        }
        if (cameramotion3ds* motion = ConvCameraNodeVTto3DS(node))
        {
            m_kit.PutCameraMotion3ds(m_database, motion);
            m_kit.ReleaseCameraMotion3ds(&motion);
        }
        // a 3DS camera holds its place, target, roll, one angle of view and its clip planes
        YWriterOwned<YRyxNode> fresh(m_manager, HeldAttribute(m_manager, m_manager.CreateYRyxCamera()));
        SayUnplaced("Camera", node, camera->GetPropertyHandler(),
                    fresh.Get() ? fresh.Get()->GetCamera()->GetPropertyHandler() : nullptr,
                    {"Roll", "NearPlane", "FarPlane"});
        m_cameraNodes.push_back(node);
        return;
    }
    // Any other node: the reference root sets the scale, the rest become dummies.
    if (IsReferenceRoot(node))
    {
        m_rootScale = s[0] * kInchToCm3ds;
        return;
    }
    if (!node->GetParent() && !GetFlag(eReferenceNode)) return;
    if (objectmotion3ds* motion = ConvMeshNodeVTto3DS(node))
    {
        SetName3ds(motion->name, "$$$DUMMY");
        SetName3ds(motion->instance, name.c_str());
        motion->boundMin = {-0.5f, -0.5f, -0.5f};
        motion->boundMax = {0.5f, 0.5f, 0.5f};
        m_kit.PutObjectMotion3ds(m_database, motion);
        m_kit.ReleaseObjectMotion3ds(&motion);
    }
}

void YRyxWriter3DS::SayUnplaced(const char* what, const YRyxObject* object, YObject* properties, YObject* defaults,
                                std::initializer_list<const char*> kept, const char* also)
{
    if (!object || !m_saidValues.insert(object).second) return;
    const std::string list = OffDefaultValues(properties, defaults, kept, also);
    if (list.empty()) return;
    const YString own = object->GetNameWithoutNameSpacePrefix();
    m_message += (std::string(what) + " " + YQuotedName(own.ToChars(), own.GetLen()) +
                  ": a 3DS file has no place for its " + list +
                  ", which come back at their defaults or as near as the file's own values give them.\n")
                     .c_str();
}

// ---- lights and cameras

namespace
{

// The fields omni and spot lights share.
void FillLight3ds(light3ds& record, YRyxLight* light, const YRyxVector4& t, const char* name)
{
    SetName3ds(record.name, name);
    record.position = YRyxWriter3DS::ConvTVTto3DS(t);
    YRyxColor color;
    light->GetDefaultColor(color);
    record.color = {float(color.mRed), float(color.mGreen), float(color.mBlue)};
    record.multiplier = float(light->GetDefaultIntensity() * 0.01);
}

} // namespace

light3ds* YRyxWriter3DS::ConvOmnilightVTto3DS(YRyxLight* light, const YRyxVector4& t, const char* name)
{
    light3ds* record = nullptr;
    m_kit.InitLight3ds(&record);
    if (record) FillLight3ds(*record, light, t, name);
    return record;
}

light3ds* YRyxWriter3DS::ConvSpotlightVTto3DS(YRyxLight* light, const YRyxVector4& t, const char* name)
{
    light3ds* record = nullptr;
    m_kit.InitSpotlight3ds(&record);
    if (!record) return nullptr;
    FillLight3ds(*record, light, t, name);
    if (record->spot) record->spot->hotspot = float(light->GetDefaultConeAngle());
    return record;
}

camera3ds* YRyxWriter3DS::ConvCameraVTto3DS(YRyxCamera* camera, const YRyxVector4& t, const char* name)
{
    camera3ds* record = nullptr;
    m_kit.InitCamera3ds(&record);
    if (!record) return nullptr;
    SetName3ds(record->name, name);
    record->position = ConvTVTto3DS(t);
    record->nearRange = float(camera->GetNearPlane());
    record->farRange = float(camera->GetFarPlane());
    if (camera->GetProjectionType() == YRyxCamera::eOrthographic)
        m_message += ("Camera " + YQuotedName(name) +
                      " is orthographic: a 3DS camera is perspective, and it comes back perspective.\n")
                         .c_str();
    // The last camera written decides the background.
    background3ds* background = nullptr;
    m_kit.InitBackground3ds(&background);
    if (background)
    {
        const YRyxColor color = camera->GetDefaultBackgroundColor();
        background->solid = {float(color.mRed), float(color.mGreen), float(color.mBlue)};
        m_kit.PutBackground3ds(m_database, background);
        m_kit.ReleaseBackground3ds(&background);
    }
    return record;
}

// ---- axis conversion

point3ds YRyxWriter3DS::ConvTVTto3DS(const YRyxVector4& t)
{
    return {float(t.mData[0]), float(-t.mData[2]), float(t.mData[1])};
}

point3ds YRyxWriter3DS::ConvSVTto3DS(const YRyxVector4& s)
{
    return {float(s.mData[0]), float(s.mData[2]), float(s.mData[1])};
}

void YRyxWriter3DS::EulerMatrix(double* m, double rx, double ry, double rz)
{
    const double cx = std::cos(rx * kDegToRad3ds), sx = std::sin(rx * kDegToRad3ds);
    const double cy = std::cos(ry * kDegToRad3ds), sy = std::sin(ry * kDegToRad3ds);
    const double cz = std::cos(rz * kDegToRad3ds), sz = std::sin(rz * kDegToRad3ds);
    const double rows[16] = {cz * cy, sz * cy, -sy, 0,
                             cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx, 0,
                             cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx, 0,
                             0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        m[i] = rows[i];
}

YRyxVector4 YRyxWriter3DS::ConvRVTto3DS(const YRyxVector4& r)
{
    double m[16];
    EulerMatrix(m, r.mData[0], r.mData[1], r.mData[2]);
    double q[4];
    YmRtoQ(q, m);
    const double turned[4] = {q[0], -q[2], q[1], q[3]};
    double back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    YmQtoR(back, turned);
    double angles[3];
    YmRtoVXYZ(angles, back);
    return YRyxVector4(angles[0], angles[1], angles[2]);
}

} // namespace ryxsdk_600

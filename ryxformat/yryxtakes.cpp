// The "Takes" section: written by both writers (one "Take" block per selected take with its file
// name, spans, comments, thumbnail and one record per animated object), and read into take nodes
// of the scene's objects, from the main file or from a take file beside it, with the time warps
// of the records, the optional baking of curve layers and time warps, and the shift of each take
// to its import offset.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/yryxcharacter.h"
#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvefilterconstantkeyreducer.h"
#include "fcurve/yfcurvefiltergimblekiller.h"
#include "fcurve/yfcurvefiltertimeshiftandscale.h"
#include "fcurve/yfcurveglobal.h"
#include "fcurve/yfcurvekey.h"
#include "fcurve/yfcurvenode.h"
#include "fcurve/yfcurveplot.h"
#include "foundation/yhelpers.h"
#include "foundation/yset.h"
#include "geometry/yryxgeometry.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxtexture.h"
#include "io/ystreamoptionsryx.h"
#include "objectmodel/yprogress.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformaterrors.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxnodesbyname.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxtakes.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "ryxformat/yryxwriterryxbase.h"
#include "scene/yryxentity.h"
#include "scene/yryxgenericnode.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

namespace
{
const char* const kDefaultTakeName = "Default";
const char* const kTakeDashes = "----------------------------------------------------";
// Main files of this version and later fall back to their own "Take" block when no take file opens.
constexpr int kMainTakeBlockVersion = 2000;
constexpr int kShininessScale = 100;

void CloseTakeProgressSection()
{
    if (IProgress* progress = YGetGlobalProgress()) progress->UpdateSection(nullptr, nullptr);
}

bool IsZeroSpan(const YTimeSpan& span)
{
    return span.GetStart() == YTime(0) && span.GetStop() == YTime(0);
}

// The take's animation interval over the switcher and the root's subtree (the scene's current
// take); empty (stop before start) when nothing is animated.
void SceneAnimationInterval(YRyxScene& scene, YTime& start, YTime& stop, bool withMedia)
{
    start = YTime::kPlusInfinity;
    stop = YTime::kMinusInfinity;
    if (YRyxNode* switcher = scene.GetCameraSwitcher()) switcher->GetAnimationInterval(start, stop);
    if (YRyxNode* root = scene.GetRootNode()) root->GetAnimationInterval(start, stop);
    YRyxEntity* entity = scene.GetEntity();
    if (!withMedia || entity == nullptr) return;
    for (int i = 0; i < entity->GetMaterialCount(); ++i)
        if (YRyxMaterial* material = entity->GetMaterial(i)) material->GetAnimationInterval(start, stop);
    for (int i = 0; i < entity->GetTextureCount(); ++i)
        if (YRyxTexture* texture = entity->GetTexture(i)) texture->GetAnimationInterval(start, stop);
}

// The object's take node of the name; null when it has none.
YRyxTakeNode* TakeNodeNamed(YRyxTakeNodeContainer* object, const YString& name)
{
    for (int t = 0; object != nullptr && t < object->GetTakeNodeCount(); ++t)
        if (name == YString(object->GetTakeNodeName(t))) return object->GetTakeNode(t);
    return nullptr;
}

YString TakeFileName(const YString& take)
{
    std::string name = take.ToChars();
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), '\t', '_');
    return YString((name + ".tak").c_str());
}

// The number of samples from start, every period, while before stop; -1 when there would be more
// than the limit (or the period is not above 0).
int64_t SampleCount(YTime start, YTime stop, YTime period, int64_t limit)
{
    if (period.Get() <= 0) return -1;
    if (stop <= start) return 0;
    // In floating point: the span of a damaged file may not fit in the ticks' range.
    const double count =
        std::ceil((double(stop.Get()) - double(start.Get())) / double(period.Get()));
    return count > double(limit) ? -1 : int64_t(count);
}
bool IsUserTangent(const YFCurveKey& key)
{
    const unsigned mode = key.GetTangeantMode();
    return key.GetInterpolation() == YFCURVE_INTERPOLATION_CUBIC &&
           (mode == YFCURVE_TANGEANT_USER || mode == YFCURVE_TANGEANT_USER_BREAK);
}

// Scales a curve so that it gives value times the factor (or divided by it) at every time: its
// value, its keys' values and each slope a key holds, the user key's own and the one a cubic key
// keeps for the key after it when that key takes its left slope from it. Auto values, weights,
// velocities and TCB parameters are relative to the values and stay.
void ScaleCurveValues(YFCurve& curve, float factor, bool divide)
{
    const auto scaled = [&](float value) { return divide ? value / factor : value * factor; };
    const int count = curve.KeyGetCount();
    curve.KeyModifyBegin();
    curve.SetValue(scaled(curve.GetValue()));
    for (int k = 0; k < count; ++k)
    {
        YFCurveKey* key = curve.KeyGetPtr(k);
        const YFCurveKey* next = k + 1 < count ? curve.KeyGetPtr(k + 1) : nullptr;
        key->SetValue(scaled(key->GetValue()));
        if (key->GetInterpolation() != YFCURVE_INTERPOLATION_CUBIC) continue;
        const unsigned mode = key->GetTangeantMode();
        const bool user = IsUserTangent(*key);
        const bool autoKey = mode == YFCURVE_TANGEANT_AUTO || mode == YFCURVE_TANGEANT_AUTO_BREAK;
        if (user) key->SetDataFloat(eRIGHT_SLOPE, scaled(key->GetDataFloat(eRIGHT_SLOPE)));
        // The next key's left slope: kept here for a user key after a user or auto key, and for a
        // linear or constant key after a user key; an auto key after it reads an auto value here.
        const bool nextSlope = next == nullptr ? user
                               : next->GetInterpolation() == YFCURVE_INTERPOLATION_CUBIC
                                   ? IsUserTangent(*next) && (user || autoKey)
                                   : user;
        if (nextSlope) key->SetDataFloat(eNEXT_LEFT_SLOPE, scaled(key->GetDataFloat(eNEXT_LEFT_SLOPE)));
    }
    curve.KeyModifyEnd();
}

// A version 5 take holds 100 times the scene's shininess curve when it has keys. Dividing gives
// the scene's floats back where a product with 0.01 would not.
void ScaleBackShininess(YRyxMaterial& material, const YString& takeName)
{
    YRyxTakeNodeContainer::Hold hold(&material);
    if (!material.SetCurrentTakeNode(takeName.ToChars())) return;
    YRyxTakeNode* take = material.GetCurrentTakeNode();
    YFCurve* shininess = take != nullptr ? take->GetMaterialShininess() : nullptr;
    if (shininess != nullptr && shininess->KeyGetCount() > 0) ScaleCurveValues(*shininess, float(kShininessScale), true);
    material.SetCurrentTakeNode(0);
}
} // namespace

// ---- writers ----

YString YRyxWriterRyxBase::WrittenCurrentTake(YRyxScene& scene)
{
    const YString current = scene.GetCurrentTakeName();
    if (current.IsEmpty() || current == kDefaultTakeName || scene.FindTakeName(current)) return current;
    const std::string text = "No object has a take " + YQuotedName(current.ToChars()) +
                             ", the scene's current take: the file names the take its objects play, \"" +
                             kDefaultTakeName + "\", current.";
    AddRemarkOnce(text.c_str());
    return YString(kDefaultTakeName);
}

bool YRyxWriterRyxBase::WriteTakesSection(YRyxScene& scene)
{
    const YString current = scene.GetCurrentTakeName();
    const YError error = scene.GetError();
    m_keyNotGivenBack.clear();
    m_file->WriteComments("Takes and animation section");
    m_file->WriteComments(kTakeDashes);
    m_file->WriteComments("");
    m_file->FieldWriteBegin("Takes");
    m_file->FieldWriteBlockBegin();
    YRyxWriteField(*m_file, "Current", WrittenCurrentTake(scene).ToChars());
    YArrayTemplate<YString*> names;
    scene.FillTakeNameArray(names);
    YRyxNode* root = scene.GetRootNode();
    YRyxEntity* entity = scene.GetEntity();
    const int textures = entity != nullptr ? entity->GetTextureCount() : 0;
    const int materials = entity != nullptr ? entity->GetMaterialCount() : 0;
    const int nodes = root != nullptr ? root->GetChildCount(true) : 0;
    const bool version5 = IsVersion5();
    for (int n = 0; n < names.GetCount(); ++n)
    {
        const YString name = *names[n];
        if (name == kDefaultTakeName) continue;
        // The take as written, in the writer's own data: the scene's description stays as it
        // was (a take without one gets none, a span left unset stays unset).
        const YRyxTakeInfo* described = scene.GetTakeInfo(name);
        if (described != nullptr && described->mSelect == 0) continue;
        YRyxTakeInfo written;
        if (described != nullptr)
            written = *described;
        else
        {
            written.mName = name;
            written.mImportName = name;
        }
        YRyxTakeInfo* info = &written;
        const std::string storing = std::string("Storing take ") + name.ToChars();
        m_progressCounter = 0;
        m_progressTotal = nodes + textures + materials;
        ReportProgress(storing.c_str());
        m_progressCounter = 0;
        m_file->FieldWriteBegin("Take");
        m_file->FieldWriteC(name);
        m_file->FieldWriteBlockBegin();
        YRyxWriteField(*m_file, "FileName", TakeFileName(name).ToChars());
        // Each take computes its own default span: none receives one computed for another.
        YTimeSpan defaultSpan(YTime(0), YTime(0));
        if (IsZeroSpan(info->mLocalTimeSpan) || IsZeroSpan(info->mReferenceTimeSpan))
        {
            scene.SetCurrentTake(name);
            YTime start, stop;
            SceneAnimationInterval(scene, start, stop, false);
            if (stop < start)
            {
                start = YTime(0);
                stop.SetSecondDouble(1.0);
            }
            defaultSpan.Set(start, stop);
        }
        if (IsZeroSpan(info->mLocalTimeSpan)) info->mLocalTimeSpan = defaultSpan;
        m_file->FieldWriteBegin("LocalTime");
        m_file->FieldWriteTS(info->mLocalTimeSpan);
        m_file->FieldWriteEnd();
        if (IsZeroSpan(info->mReferenceTimeSpan)) info->mReferenceTimeSpan = defaultSpan;
        m_file->FieldWriteBegin("ReferenceTime");
        m_file->FieldWriteTS(info->mReferenceTimeSpan);
        m_file->FieldWriteEnd();
        if (!info->mDescription.IsEmpty()) YRyxWriteField(*m_file, "Comments", info->mDescription.ToChars());
        WriteThumbnail(info->GetTakeThumbnail());
        m_writtenTakes.push_back(written);

        const char* takeName = name.ToChars();
        auto banner = [&](const char* title)
        {
            if (version5)
            {
                m_file->WriteComments(title);
                m_file->WriteComments(kTakeDashes);
                m_file->WriteComments("");
                return;
            }
            m_file->WriteComments("");
            m_file->WriteComments(title);
            m_file->WriteComments(kTakeDashes);
        };
        banner("Models animation");
        if (YRyxNode* switcher = scene.GetCameraSwitcher()) WriteTakeNode(*switcher, takeName, "Model", false);
        if (root != nullptr) ReportProgress(storing.c_str());
        YRyxForEachNodeBelow(root,
                         [&](YRyxNode& node)
                         {
                             ReportProgress(storing.c_str());
                             if (!node.IsDestroyPending()) WriteNodeTakeRecord(node, takeName);
                         });
        if (!version5)
        {
            banner("Generic nodes animation");
            for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
                if (YRyxGenericNode* generic = scene.GetGenericNode(i))
                    WriteTakeNode(*generic, takeName, "GenericNode", false);
            banner("Character nodes animation");
            for (int i = 0; i < scene.GetCharacterCount(); ++i)
                if (YRyxCharacter* character = scene.GetCharacter(i))
                    WriteTakeNode(*character, takeName, "Constraint", false);
        }
        banner("Textures animation");
        for (int i = 0; i < textures; ++i)
        {
            ReportProgress(storing.c_str());
            if (YRyxTexture* texture = entity->GetTexture(i)) WriteTakeNode(*texture, takeName, "Texture", false);
        }
        banner("Materials animation");
        for (int i = 0; i < materials; ++i)
        {
            ReportProgress(storing.c_str());
            if (YRyxMaterial* material = entity->GetMaterial(i))
                WriteTakeNode(*material, takeName, "Material", version5);
        }
        if (!version5) m_file->WriteComments("");
        m_file->FieldWriteBlockEnd();
        m_file->FieldWriteEnd();
        CloseTakeProgressSection();
    }
    for (int n = 0; n < names.GetCount(); ++n)
        delete names[n];
    m_file->FieldWriteBlockEnd();
    m_file->FieldWriteEnd();
    // Writing made each take current in turn: the scene gets back the take it had (none stays
    // none), and the error it had, since switching takes on objects that lack one is no failure.
    if (current.IsEmpty())
        scene.ClearCurrentTake();
    else
        scene.SetCurrentTake(current);
    scene.GetError() = error;
    if (!m_keyNotGivenBack.empty())
    {
        // Nothing is written: the user's file stays as it was.
        const std::string file = *m_file->GetFilename() != '\0' ? m_file->GetFullFilePath(m_file->GetFilename()) : "";
        const std::string message = "Cannot write " + (file.empty() ? std::string("the file") : "\"" + file + "\"") +
                                    ": " + m_keyNotGivenBack;
        m_error.SetLastError(eFileNotCreated, message.c_str());
        return false;
    }
    return true;
}

namespace
{
// Visits each curve of the channel tree, layers included, with its path ("Transform.T.X", a
// layer's "(layer N)" after its node's), until visit answers true; whether one did.
bool FindCurve(YFCurveNode* channel, const std::function<bool(YFCurve&, const std::string&)>& visit)
{
    std::vector<std::pair<YFCurveNode*, std::string>> pending{{channel, channel ? channel->GetName() : ""}};
    while (!pending.empty())
    {
        const auto [node, path] = pending.back();
        pending.pop_back();
        if (node == nullptr) continue;
        if (YFCurve* curve = node->FCurveGet(); curve && visit(*curve, path)) return true;
        for (int i = 0; i < node->GetCount(); ++i)
            if (YFCurveNode* child = node->Get(i)) pending.push_back({child, path + "." + child->GetName()});
        if (YFCurveNode* layer = node->LayerGet())
            pending.push_back({layer, path + " (layer " + std::to_string(layer->GetLayerId()) + ")"});
    }
    return false;
}

// One walk of the channel tree, layers included. notGivenBack (while empty): the first key that a
// read of the file would drop (a time below minus infinity, or one not later than the key before
// it), why, with the curve and the key. lines: one for each curve whose keys the form changes
// (YFCurveStoreChanges), naming the object, the curve and the take.
void ChannelNotes(YFCurveNode* channel, const std::string& object, const char* take, bool version5Form,
                  std::string& notGivenBack, std::vector<std::string>& lines)
{
    FindCurve(channel,
              [&](YFCurve& curve, const std::string& path)
              {
                  for (int k = 0; notGivenBack.empty() && k < curve.KeyGetCount(); ++k)
                  {
                      const YTime time = curve.KeyGetTime(k);
                      const char* why = time < YTime::kMinusInfinity ? "is at a time below minus infinity"
                                        : k > 0 && !(time > curve.KeyGetTime(k - 1))
                                            ? "is not later than the key before it"
                                            : nullptr;
                      if (why)
                          notGivenBack = "key " + std::to_string(k) + " of the curve \"" + path + "\" " + why +
                                         ", and a read of the file would drop it; move the key";
                  }
                  if (const std::string changes = YFCurveStoreChanges(curve, version5Form); !changes.empty())
                      lines.push_back(YQuotedName(object.c_str(), object.size()) + ", curve " +
                                      YQuotedName(path.c_str(), path.size()) + " of the take " +
                                      YQuotedName(take, std::strlen(take)) + ": " + changes);
                  return false;
              });
}
} // namespace

void YRyxWriterRyxBase::WriteNodeTakeRecord(YRyxNode& node, const char* takeName)
{
    WriteTakeNode(node, takeName, "Model", false);
}

void YRyxWriterRyxBase::WriteTakeNode(YRyxTakeNodeContainer& object, const char* takeName, const char* recordName,
                                      bool scaleShininess)
{
    YRyxTakeNodeContainer::Hold hold(&object);
    if (!object.SetCurrentTakeNode(takeName)) return;
    YRyxTakeNode* take = object.GetCurrentTakeNode();
    if (take == nullptr) return;
    m_file->FieldWriteBegin(recordName);
    m_file->FieldWriteC(object.GetName());
    YRyxWriteBlockAndEnd(
        *m_file,
        [&]
        {
            m_file->FieldWriteBegin("Version");
            m_file->FieldWriteD(1.1);
            m_file->FieldWriteEnd();
            YFCurveNode* root = take->GetYFCurveNode();
            if (take == object.GetDefaultTakeNode() || root == nullptr) return;
            // The file holds the version 5 shininess, 100 times the scene's; the scene's keys are
            // put back exactly as they were (scaling back by 0.01 would not give every float back).
            YFCurve* shininess = scaleShininess ? take->GetMaterialShininess() : nullptr;
            YFCurve* saved = nullptr;
            if (shininess != nullptr && shininess->KeyGetCount() > 0 && (saved = YFCurveCreate()) != nullptr)
            {
                saved->CopyFrom(*shininess, true);
                ScaleCurveValues(*shininess, float(kShininessScale), false);
            }
            for (int i = 0; i < root->GetCount(); ++i)
                if (YFCurveNode* channel = root->Get(i))
                {
                    const std::string name = object.GetNameWithoutNameSpacePrefix().ToChars();
                    std::string why;
                    std::vector<std::string> lines;
                    ChannelNotes(channel, name, takeName, m_file->IsBeforeVersion6(), why, lines);
                    if (m_keyNotGivenBack.empty() && !why.empty())
                        m_keyNotGivenBack = "in the take \"" + std::string(takeName) + "\", " + name + ": " + why;
                    for (const std::string& line : lines)
                        AddRemark(line.c_str());
                    channel->RyxStore(m_file, false, true, true, "Channel", true, m_file->IsBeforeVersion6());
                }
            if (saved != nullptr)
            {
                shininess->CopyFrom(*saved, true);
                saved->Destroy();
            }
        });
}

bool YRyxWriterRyx::WriteAnimation(YRyxScene& scene)
{
    return WriteTakesSection(scene);
}

bool YRyxWriterRyx6::WriteAnimation(YRyxScene& scene)
{
    return WriteTakesSection(scene);
}

// ---- reader ----

namespace
{
// A take's time warps by nick number, kept alive for the read of its records: each holder node
// counts as one user of its warp, so that a warp no channel took goes with its holder.
class YRyxTimeWarps
{
public:
    YRyxTimeWarps() = default;
    YRyxTimeWarps(const YRyxTimeWarps&) = delete;
    YRyxTimeWarps& operator=(const YRyxTimeWarps&) = delete;
    ~YRyxTimeWarps()
    {
        YFCurve_SetTWSet(nullptr);
        for (YFCurveNode* holder : m_holders)
            holder->Destroy();
    }

    // The "TimeWarps" field of the source's current list; installed as the set curves read from.
    void Read(IRyxObject& source)
    {
        YRyxReadFieldBlock(source, "TimeWarps",
                           [&]
                           {
                               const int count = source.FieldGetInstanceCount("TW");
                               for (int i = 0; i < count && source.FieldReadBegin("TW"); ++i)
                               {
                                   const int nick = source.FieldReadI();
                                   YRyxReadBlock block(source);
                                   if (block.Entered())
                                       if (YFCurveNode* warp = YFCurveNodeCreate(&source, false, true)) Keep(nick, warp);
                                   source.FieldReadEnd();
                               }
                           });
        YFCurve_SetTWSet(&m_set);
    }

private:
    void Keep(int nick, YFCurveNode* warp)
    {
        YFCurveNode* holder = YFCurveNodeCreate("TimeWarpHolder", static_cast<YDataType*>(nullptr));
        if (holder == nullptr)
        {
            warp->Destroy();
            return;
        }
        holder->TimeWarpSet(warp);
        m_holders.push_back(holder);
        // A nick number given twice keeps the last warp.
        const auto key = static_cast<uintptr_t>(static_cast<intptr_t>(nick));
        if (m_set.SetItem(key, reinterpret_cast<uintptr_t>(warp)) != 0)
            YRequireGrowth(m_set.Add(key, reinterpret_cast<uintptr_t>(warp)) == 0);
    }

    YSet m_set{20};
    std::vector<YFCurveNode*> m_holders;
};

void FinishMerge(YFCurveNode& node)
{
    // A filter without the memory it needs fails the read as any of its allocations does.
    if (!YFCURVE_ApplyRotationFilter(&node, YTime::kMinusInfinity, YTime::kPlusInfinity)) throw std::bad_alloc();
    if (YFCURVE_GetUseConstantKeyReducer())
    {
        YFCurveFilterConstantKeyReducer reducer;
        reducer.Apply(node, true);
        if (reducer.IsOutOfMemory()) throw std::bad_alloc();
    }
}

// The node's layers, with the time warp applied, baked into the node. False, leaving the node as
// read, when the sampling would not end or would exceed the limit.
bool MergeTimeWarpWithLayer(YFCurveNode& node, YFCurveNode* warp)
{
    YTime start = YTime::kPlusInfinity;
    YTime stop = YTime::kMinusInfinity;
    if (warp != nullptr)
        warp->GetAnimationInterval(start, stop);
    else
        node.GetAnimationInterval(start, stop);
    const YTime period = YFCURVE_GetPlotPeriod();
    if (stop < start || SampleCount(start, stop, period, kYRyxMaxBakedKeys) < 0) return false;
    YFCurve_PlotInLayers(&node, nullptr, 0, YFCURVE_PLOT_REPLACE_LAYER, start, stop, period, nullptr, nullptr, true,
                         nullptr);
    return true;
}

// The node's curve sampled through the time warp into plain keys, and the time warp removed.
// Nothing changes when the sampling would not end or would exceed the limit.
void MergeTimeWarpWithoutLayer(YFCurveNode& node, YFCurveNode& warp)
{
    YFCurve* curve = node.FCurveGet();
    YFCurve* warpCurve = warp.FCurveGet();
    if (curve != nullptr && curve->KeyGetCount() > 1 && warpCurve != nullptr && warpCurve->KeyGetCount() > 1)
    {
        YTime start = YTime::kPlusInfinity;
        YTime stop = YTime::kMinusInfinity;
        warp.GetAnimationInterval(start, stop);
        const YTime period = YFCURVE_GetPlotPeriod();
        const int64_t count = SampleCount(start, stop, period, kYRyxMaxBakedKeys);
        if (count < 0) return;
        // The result keeps the curve's own settings (colour, default value, extrapolations).
        YFCurve* result = YFCurveCreate();
        if (result == nullptr) return;
        result->CopyFrom(*curve, false);
        // Memory refused fails the read as any of its allocations does.
        if (!result->KeyModifyBegin(int(count)))
        {
            result->KeyModifyEnd(0);
            result->Destroy();
            throw std::bad_alloc();
        }
        int hint = 0;
        for (int64_t i = 0; i < count; ++i)
        {
            const YTime t = start + period * int(i);
            double warped = 0.0;
            warp.CandidateEvaluate(&warped, t);
            YTime local;
            local.SetSecondDouble(warped);
            const float value = curve->Evaluate(local, &hint);
            result->KeyGetPtr(int(i))->Set(t, value, YFCURVE_INTERPOLATION_CUBIC, YFCURVE_TANGEANT_AUTO, 0.f, 0.f, 0,
                                           1.f / 3.f, 1.f / 3.f, 0.f, 0.f);
        }
        result->KeyModifyEnd(int(count));
        curve->CopyFrom(*result, true);
        result->Destroy();
    }
    node.TimeWarpSet(nullptr);
}

bool CanSample(YFCurveNode& warp)
{
    YTime start = YTime::kPlusInfinity;
    YTime stop = YTime::kMinusInfinity;
    warp.GetAnimationInterval(start, stop);
    return SampleCount(start, stop, YFCURVE_GetPlotPeriod(), kYRyxMaxBakedKeys) >= 0;
}

// Bakes the layers and time warps of the node's tree. A time warp, the node's own or one it
// inherits, is baked into the node's curve and those below it, and removed from them all (a
// channel's own warp sits on the node above its X, Y, Z curves, which must lose it too). A warp
// whose sampling would not end, or would pass the limit, leaves the tree below it as read.
void MergeLayerAndTimeWarp(YFCurveNode& node, YFCurveNode* inherited)
{
    YFCurveNode::Hold hold(&node);
    YFCurveNode* warp = node.TimeWarpGet() != nullptr ? node.TimeWarpGet() : inherited;
    if (node.LayerGet() != nullptr)
    {
        if (MergeTimeWarpWithLayer(node, warp)) FinishMerge(node);
        return;
    }
    if (warp == nullptr)
    {
        for (int i = 0; i < node.GetCount(); ++i)
            if (YFCurveNode* child = node.Get(i)) MergeLayerAndTimeWarp(*child, nullptr);
        return;
    }
    if (!CanSample(*warp)) return;
    YFCurveNode::Hold holdWarp(warp);
    MergeTimeWarpWithoutLayer(node, *warp);
    for (int i = 0; i < node.GetCount(); ++i)
        if (YFCurveNode* child = node.Get(i)) MergeLayerAndTimeWarp(*child, warp);
    // The top of a baked tree finishes it whole.
    if (inherited == nullptr) FinishMerge(node);
}
} // namespace

bool YRyxReaderRyx::ReadAnimation(YRyxScene& scene)
{
    YStreamOptionsRyx& options = *m_options;
    bool ok = true;
    // The first take description of each name, looked up once per take of the file: a search of
    // the list per take would grow with the square of a file's takes.
    std::unordered_map<std::string, YRyxTakeInfo*> described;
    described.reserve(std::size_t(std::max(options.mTakeInfo.GetCount(), 0)));
    for (int t = 0; t < options.mTakeInfo.GetCount(); ++t)
        if (YRyxTakeInfo* candidate = options.mTakeInfo.GetAt(t))
            described.emplace(candidate->mName.ToChars(), candidate);
    // The scene's first object holds every take the file gives, in the file's order: a take that
    // keys nothing stays the scene's, and one added later goes after the file's, whichever objects
    // the file's records give takes to. Held: a progress call-out may destroy it.
    YRyxTakeNodeContainer* first = scene.GetCameraSwitcher();
    if (first == nullptr) first = scene.GetRootNode();
    YRyxTakeNodeContainer::Hold holdFirst(first);
    YRyxReadFieldBlock(*m_file, "Takes",
                       [&]
                       {
                           const int count = m_file->FieldGetInstanceCount("Take");
                           for (int i = 0; i < count && m_file->FieldReadBegin("Take"); ++i)
                           {
                               // A take of no name is a take like any other: passing it over would
                               // lose its keys.
                               const YString name = m_file->FieldReadC();
                               const auto found = described.find(name.ToChars());
                               YRyxTakeInfo* info = found != described.end() ? found->second : nullptr;
                               if (info != nullptr && info->mSelect != 0)
                               {
                                   YRyxReadBlock block(*m_file);
                                   if (block.Entered())
                                   {
                                       if (first != nullptr && !first->IsDestroyPending())
                                           first->CreateTakeNode(info->mImportName);
                                       if (ReadTakeAnimation(scene, *info))
                                           scene.AddTakeInfo(*info);
                                       else
                                           ok = false;
                                       CloseTakeProgressSection();
                                   }
                               }
                               m_file->FieldReadEnd();
                           }
                       });
    // A file that names no current take leaves none current, as the scene written had none; one
    // that names the default take makes it current. An empty name is also that of a take of no name
    // the file holds, which was then the current one.
    if (options.mCurrentTakeName.IsEmpty() && scene.GetTakeInfo(options.mCurrentTakeName) == nullptr)
        scene.ClearCurrentTake();
    else if (options.mCurrentTakeName == kDefaultTakeName || scene.GetTakeInfo(options.mCurrentTakeName) != nullptr)
        scene.SetCurrentTake(options.mCurrentTakeName);
    else
        Remark("Take " + YQuotedName(options.mCurrentTakeName.ToChars()) +
               ", the file's current take, is not read (it was not selected): the scene's current take is " +
               YQuotedName(scene.GetCurrentTakeName()) + ".");
    // The scene's switch leaves characters where they stand (on their default take, as read): each
    // is put on the scene's current take as its other objects are, so that its keys play.
    const char* current = scene.GetCurrentTakeName();
    for (int i = 0; i < scene.GetCharacterCount(); ++i)
        if (YRyxCharacter* character = scene.GetCharacter(i))
        {
            YRyxTakeNodeContainer::Hold hold(character);
            if (current == nullptr || *current == '\0' || !character->SetCurrentTakeNode(current))
                character->SetCurrentTakeNode(0);
        }
    return ok;
}

bool YRyxReaderRyx::ReadTakeAnimation(YRyxScene& scene, YRyxTakeInfo& take)
{
    bool ok = false;
    if (m_file->FieldGetInstanceCount("FileName") > 0)
    {
        const YString value = m_file->FieldReadC("FileName", "");
        int errorId = -1;
        YString message;
        if (YRyxFilePtr takeFile = OpenTakeFile(value, errorId, message))
        {
            ok = ReadNodeAnimation(*takeFile, scene, take);
            // A take file with a block that does not open has lost keys.
            if (*takeFile->GetReadDamage() != '\0')
            {
                if (takeFile->IsOutOfMemory()) return FailOutOfMemory();
                m_error.SetLastError(eFileCorrupted, takeFile->GetReadDamage());
                return false;
            }
        }
        else if (m_file->GetVersion() >= kMainTakeBlockVersion)
        {
            ok = ReadNodeAnimation(*m_file, scene, take);
        }
        else
        {
            // The take file's own reason; one that does not name it (a version refused) is told
            // whose it is.
            const int id = YRyxReaderErrorOfOpen(errorId);
            std::string text = message.ToChars();
            if (!value.IsEmpty() && text.find(value.ToChars()) == std::string::npos)
                text = "take file \"" + std::string(value.ToChars()) + "\": " + text;
            m_error.SetLastError(id, text.c_str());
            return false;
        }
    }
    else
    {
        ok = ReadNodeAnimation(*m_file, scene, take);
    }
    return ok && TimeShiftNodeAnimation(scene, take);
}

bool YRyxReaderRyx::ReadNodeAnimation(IRyxObject& source, YRyxScene& scene, YRyxTakeInfo& take)
{
    YRyxTimeWarps warps;
    warps.Read(source);
    const YString takeName = take.mImportName;
    const std::string retrieving = std::string("Retrieving take ") + takeName.ToChars();
    const int total = source.FieldGetInstanceCount("Model") + source.FieldGetInstanceCount("Texture") +
                      source.FieldGetInstanceCount("Material");
    ReportProgress(retrieving.c_str(), nullptr, 0.f);
    take.SetTakeThumbnail(ReadThumbnail());
    const bool merge = m_options != nullptr && m_options->GetOption(YStreamOptionsRyx::eMergeLayersAndTimeWarps);
    const bool version5 = m_file->IsBeforeVersion6();
    int counter = 0;
    auto report = [&] { ReportProgress(retrieving.c_str(), nullptr, total > 0 ? float(counter++) * 100.f / float(total) : 0.f); };

    const YRyxNodesByName nodes(scene.GetRootNode());
    auto isSwitcher = [](const YString& name)
    { return name == "Camera Switcher" || name == "Model::Camera Switcher"; };
    // The records name the models in the file's order, each once: that order tells apart the
    // models of a name several bear.
    const int models = source.FieldGetInstanceCount("Model");
    std::vector<std::string> names(size_t(std::max(models, 0)));
    for (int i = 0; i < models && source.FieldReadBegin("Model", i); ++i)
    {
        const YString name = source.FieldReadC();
        if (!isSwitcher(name)) names[size_t(i)] = YRyxSdkManager::PrefixName("Model::", name).ToChars();
        source.FieldReadEnd();
    }
    const std::vector<YRyxOrderedPick> picks =
        m_fileModels.AnyShared() ? YRyxPickInFileOrder(names, m_fileModels) : std::vector<YRyxOrderedPick>();
    for (int i = 0; i < models && source.FieldReadBegin("Model", i); ++i)
    {
        report();
        const YString name = source.FieldReadC();
        YRyxNode* target = nullptr;
        if (isSwitcher(name))
        {
            target = scene.GetCameraSwitcher();
        }
        else if (const std::vector<YRyxNode*>* namesakes = m_fileModels.Namesakes(names[size_t(i)]))
        {
            target = picks[size_t(i)].node;
            if (!picks[size_t(i)].told)
                Remark(YRyxNamesakeRemark(
                    "A record of take \"" + std::string(takeName.ToChars()) + "\"",
                    YRyxFileName(names[size_t(i)].c_str()), namesakes->size(),
                    "its keys go to the first of them its place among the records allows"));
        }
        else
        {
            target = nodes.Find(name);
        }
        if (target != nullptr) ReadTakeNode(source, *target, takeName, version5, merge);
        source.FieldReadEnd();
    }
    // Generic nodes' and characters' own keys: each record is named after its object.
    const auto readNamed = [&](const char* record, const auto& countOf, const auto& objectAt)
    {
        const int records = source.FieldGetInstanceCount(record);
        for (int i = 0; i < records && source.FieldReadBegin(record, i); ++i)
        {
            const YString name = source.FieldReadC();
            for (int k = 0; k < countOf(); ++k)
            {
                YRyxTakeNodeContainer* object = objectAt(k);
                if (object != nullptr && name == object->GetName())
                {
                    ReadTakeNode(source, *object, takeName, false, false);
                    break;
                }
            }
            source.FieldReadEnd();
        }
    };
    readNamed("GenericNode", [&] { return scene.GetGenericNodeCount(); },
              [&](int k) -> YRyxTakeNodeContainer* { return scene.GetGenericNode(k); });
    readNamed("Constraint", [&] { return scene.GetCharacterCount(); },
              [&](int k) -> YRyxTakeNodeContainer* { return scene.GetCharacter(k); });
    YRyxEntity* entity = scene.GetEntity();
    // A version 5 file shows the order of its textures and materials only here, in the order of
    // the records.
    std::vector<std::string> textureOrder, materialOrder;
    const int textures = source.FieldGetInstanceCount("Texture");
    for (int i = 0; i < textures && source.FieldReadBegin("Texture"); ++i)
    {
        report();
        YRyxTexture* texture = entity != nullptr ? entity->GetTexture(YString(source.FieldReadC())) : nullptr;
        if (texture != nullptr)
        {
            textureOrder.push_back(texture->GetName());
            ReadTakeNode(source, *texture, takeName, false, merge);
        }
        source.FieldReadEnd();
    }
    const int materials = source.FieldGetInstanceCount("Material");
    for (int i = 0; i < materials && source.FieldReadBegin("Material"); ++i)
    {
        report();
        YRyxMaterial* material = entity != nullptr ? entity->GetMaterial(YString(source.FieldReadC())) : nullptr;
        if (material != nullptr)
        {
            materialOrder.push_back(material->GetName());
            ReadTakeNode(source, *material, takeName, false, merge);
            if (version5) ScaleBackShininess(*material, takeName);
        }
        source.FieldReadEnd();
    }
    if (version5 && entity != nullptr)
    {
        entity->OrderTextures(textureOrder);
        entity->OrderMaterials(materialOrder);
    }
    return true;
}

void YRyxReaderRyx::ReadTakeNode(IRyxObject& source, YRyxTakeNodeContainer& object, const YString& takeName,
                                 bool cleanShapes, bool merge)
{
    YRyxTakeNodeContainer::Hold hold(&object);
    object.CreateTakeNode(takeName);
    if (!object.SetCurrentTakeNode(takeName.ToChars()))
    {
        object.SetCurrentTakeNode(0);
        return;
    }
    YRyxTakeNode* take = object.GetCurrentTakeNode();
    YFCurveNode* root = take != nullptr ? take->GetYFCurveNode() : nullptr;
    if (root != nullptr)
    {
        YFCurveNode::Hold holdRoot(root);
        {
            YRyxReadBlock block(source);
            if (block.Entered()) YFCurveNodeCreateAll(&source, root, false, true, true);
        }
        if (cleanShapes)
            if (auto* node = dynamic_cast<YRyxNode*>(&object))
                if (YRyxGeometry* geometry = node->GetGeometry()) geometry->CleanShapeChannels(take);
        if (merge) MergeLayerAndTimeWarp(*root, nullptr);
    }
    object.SetCurrentTakeNode(0);
}

bool YRyxReaderRyx::TimeShiftNodeAnimation(YRyxScene& scene, YRyxTakeInfo& take)
{
    scene.SetCurrentTake(take.mImportName);
    YTime shift(0);
    if (take.mImportOffsetType == 1)
    {
        shift = take.mImportOffset;
    }
    else
    {
        YTime start, stop;
        SceneAnimationInterval(scene, start, stop, true);
        // the generic nodes and characters the shift moves start the take's animation too
        const auto widen = [&](YRyxTakeNodeContainer* object)
        {
            if (YRyxTakeNode* named = TakeNodeNamed(object, take.mImportName)) named->GetAnimationInterval(start, stop);
        };
        for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
            widen(scene.GetGenericNode(i));
        for (int i = 0; i < scene.GetCharacterCount(); ++i)
            widen(scene.GetCharacter(i));
        // Nothing animated: no start to move to the offset, so nothing moves.
        if (start <= stop) shift = take.mImportOffset - start;
    }
    if (shift != YTime(0))
    {
        YFCurveFilterTimeShiftAndScale filter;
        filter.SetStartTime(YTime::kMinusInfinity);
        filter.SetStopTime(YTime::kPlusInfinity);
        filter.SetShift(shift);
        auto apply = [&](YRyxTakeNodeContainer* object)
        {
            YRyxTakeNode* current = object != nullptr ? object->GetCurrentTakeNode() : nullptr;
            if (YFCurveNode* root = current != nullptr ? current->GetYFCurveNode() : nullptr) filter.Apply(*root, true);
        };
        apply(scene.GetCameraSwitcher());
        if (YRyxEntity* entity = scene.GetEntity())
        {
            for (int i = 0; i < entity->GetNodeCount(); ++i)
                apply(entity->GetNode(i));
            for (int i = 0; i < entity->GetMaterialCount(); ++i)
                apply(entity->GetMaterial(i));
            for (int i = 0; i < entity->GetTextureCount(); ++i)
                apply(entity->GetTexture(i));
        }
        // every object a take record animates moves with the take: a generic node's or a
        // character's keys left where they were would play out of step with the rest. Their take
        // is found by its name: one without it keeps its other takes as they are.
        auto applyNamed = [&](YRyxTakeNodeContainer* object)
        {
            YRyxTakeNode* named = TakeNodeNamed(object, take.mImportName);
            if (YFCurveNode* root = named != nullptr ? named->GetYFCurveNode() : nullptr) filter.Apply(*root, true);
        };
        for (int i = 0; i < scene.GetGenericNodeCount(); ++i)
            applyNamed(scene.GetGenericNode(i));
        for (int i = 0; i < scene.GetCharacterCount(); ++i)
            applyNamed(scene.GetCharacter(i));
        take.mLocalTimeSpan.Set(take.mLocalTimeSpan.GetStart() + shift, take.mLocalTimeSpan.GetStop() + shift);
    }
    scene.SetCurrentTake(kDefaultTakeName);
    return true;
}

} // namespace ryxsdk_600

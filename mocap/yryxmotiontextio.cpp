// The error texts of the motion readers.
#include "mocap/yryxmotiontextio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include "fcurve/yfcurve.h"
#include "fcurve/yfcurvenode.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "io/yryxwrittenframes.h"
#include "io/yryxwrittennumbers.h"
#include "scene/yryxglobaltimesettings.h"
#include "scene/yryxmarker.h"
#include "scene/yryxnode.h"
#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeplacement.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakeinfo.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YString YRyxCorruptedText(const char* format, const YString& path, const YString& where, const YString& cause,
                          bool otherKind)
{
    // The cause arrives as a string, so it is compared by its characters with the three texts that
    // mean an empty file, not by address.
    const bool nothing = std::strcmp(cause.ToChars(), kYRyxNoFrame) == 0 ||
                         std::strcmp(cause.ToChars(), kYRyxNoMarker) == 0 ||
                         std::strcmp(cause.ToChars(), kYRyxNoPoint) == 0;
    if (otherKind || nothing)
    {
        std::string why = where.ToChars();
        // Place and cause are joined by a colon only when both are there, so neither an empty
        // place nor an empty cause leaves a stray separator.
        if (!cause.IsEmpty()) why += (why.empty() ? "" : ": ") + std::string(cause.ToChars());
        return YRefusalText(otherKind ? YRefusal::eOtherKind : YRefusal::eNothingToImport, format,
                            path.IsEmpty() ? "" : YPosixNameOf(path).ToChars(), why.c_str());
    }
    YString text = "File is corrupted (";
    text += format ? format : "";
    if (!where.IsEmpty())
    {
        text += ", ";
        text += where;
    }
    if (!cause.IsEmpty())
    {
        text += ": ";
        text += cause;
    }
    text += ")";
    if (!path.IsEmpty())
    {
        text += " in \"";
        text += YPosixNameOf(path);
        text += "\"";
    }
    return text;
}

YString YRyxWriteErrorText(const YString& path, int error)
{
    return YFileWriteErrorText(path, error);
}

// Gives a line only for a take that does not start at 0, since a file without a start time brings
// such a take back moved to 0.
YString YRyxNoStartText(const char* format, YTime start, const char* take)
{
    if (start.Get() == 0) return YString();
    char seconds[32];
    // One byte is held back because to_chars writes no terminator. The shortest form of a double
    // takes at most 24 characters, so 31 are enough, and the decimal point does not depend on the
    // locale.
    const auto written = std::to_chars(seconds, seconds + sizeof seconds - 1, start.GetSecondDouble());
    *written.ptr = '\0';
    YString text = format;
    text += " files keep no start time: the take";
    // A null or empty take name is left out, which leaves "the take, starting at" rather than a
    // pair of empty quotes.
    if (take != nullptr && *take != '\0')
    {
        text += " \"";
        text += take;
        text += "\"";
    }
    text += ", starting at ";
    text += seconds;
    text += " s, comes back starting at 0 s.\n";
    return text;
}

namespace
{

// A name added to a list of names the message gives, after a comma.
void AddListed(YString& list, const YString& name)
{
    list += list.IsEmpty() ? "" : ", ";
    list += name;
}

// Whether a node's current take keys what places it in the world, or with translations false what
// turns it: a curve with keys of its or an ancestor's transform (of its own translation too with them).
bool KeyedPlacement(YRyxNode& node, bool translations)
{
    // Climbs to the top of the scene, because a keyed ancestor moves the node as much as its own
    // keys do.
    for (YRyxNode* at = &node; at; at = at->GetParent())
    {
        YRyxTakeNode* take = at->GetCurrentTakeNode();
        // A node whose current take is its default take counts as unkeyed: the default take holds
        // the rest values, which the callers check apart.
        YFCurveNode* channels = take && take != at->GetDefaultTakeNode() ? take->GetYFCurveNode() : nullptr;
        // Three groups of three: translation in 0 to 2, rotation in 3 to 5, scaling in 6 to 8. The
        // array starts out null, so a channel without a curve is skipped below.
        YFCurve* curves[9] = {};
        if (channels) channels->GetTransformCurves(curves, curves + 3, curves + 6);
        // The start at 3 leaves out the node's own translation when translations is false;
        // ancestors are searched from 0 either way. A single key is enough, since it may hold a
        // value other than the rest one.
        for (int c = translations || at != &node ? 0 : 3; c < 9; ++c)
            if (curves[c] && curves[c]->KeyGetCount() > 0) return true;
    }
    return false;
}

// Whether what the placement keeps holds at rest and, when the take moves it, at each frame.
template <class Keeps>
bool KeptThroughout(YRyxNode& node, bool translations, YTime start, YTime period, int frames, Keeps keeps)
{
    // The rest placement is asked first, without a time. If that already fails there is no need to
    // walk the frames.
    if (!keeps(YRyxWorldPlacement(node))) return false;
    // Without keys the placement is the same at every frame, so the answer at rest stands for the
    // whole range and the costly loop is skipped.
    if (!KeyedPlacement(node, translations)) return true;
    for (int i = 0; i < frames; ++i)
    {
        // Each time is worked out from the start, giving the very times at which the frames are
        // written. With no frames the rest placement alone decides.
        const YTime time = start + period * i;
        if (!keeps(YRyxWorldPlacement(node, &time))) return false;
    }
    return true;
}

// Whether the node's placement in the world is the identity at rest and at each frame.
bool StaysAtOrigin(YRyxNode& node, YTime start, YTime period, int frames)
{
    return KeptThroughout(node, true, start, period, frames,
                          [](const YRyxXMatrix& world)
                          {
                              // Entries 0, 5 and 10 are the diagonal and must be 1, the others 0;
                              // the last entry is not looked at. The test is written as a negated
                              // "within" so that a value that is not a number counts as off the
                              // origin.
                              for (int i = 0; i < 15; ++i)
                                  if (!(std::fabs(world.mMatrix.mData[i] - (i % 5 == 0 ? 1.0 : 0.0)) <= 1e-9))
                                      return false;
                              return true;
                          });
}
// "FORMAT WHAT NAMES.": a line of a write's message, empty without names.
YString ListedLine(const char* format, const char* what, const YString& names)
{
    // The empty list itself is returned, so a caller can add the result to its message without
    // asking whether there was anything to say.
    if (names.IsEmpty()) return names;
    YString text = format;
    text += what;
    text += names;
    text += ".\n";
    return text;
}

} // namespace

// Names the joints whose translation leaves its rest value at some written frame, and apart from
// them the joints that only follow one of those. A moving "Hips" with a still "Spine" below it
// puts "Hips" in the first list and "Spine" in the second.
YString YRyxUnwrittenTranslationText(const char* format, const std::vector<YRyxNode*>& nodes, YTime start,
                                     YTime period, int frames)
{
    const auto moves = [start, period, frames](YRyxNode* node)
    {
        const YRyxVector4 rest = node->GetLocalFromDefaultTake().GetT();
        for (int i = 0; i < frames; ++i)
        {
            // Both sides are local translations, so the motion of a parent does not make its child
            // count as moving by itself.
            const YRyxVector4 t = node->GetLocalFromCurrentTake(start + period * i).GetT();
            for (int c = 0; c < 3; ++c)
                if (std::fabs(t[c] - rest[c]) > 1e-4 * (1.0 + std::fabs(rest[c]))) return true;
        }
        return false;
    };
    // The nodes come parents first: a joint below one that moves moves with it.
    std::unordered_set<const YRyxNode*> affected;
    // The first list holds joints with a motion of their own, the second those reached only
    // through an affected parent.
    YString names, below;
    for (YRyxNode* node : nodes)
    {
        if (!node) continue;
        const bool own = moves(node);
        if (!own && !affected.count(node->GetParent())) continue;
        // Joints of both kinds go in, so that the effect is handed on through any number of still
        // joints further down.
        affected.insert(node);
        AddListed(own ? names : below, node->GetNameWithoutNameSpacePrefix());
    }
    if (!names.IsEmpty() && !below.IsEmpty())
    {
        // ListedLine takes a single list, so the second sentence is joined on to the first list
        // and shares its closing full stop.
        names += ". Nor does the motion it gives the joints below them: ";
        names += below;
    }
    return ListedLine(
        format,
        " joints are written with their rotation alone (the option \"Translation\" writes their "
        "translation too): the translation of these moves and its motion does not come back: ",
        names);
}

YString YRyxUnscaledJointsText(const char* format, const std::vector<YRyxNode*>& nodes)
{
    // Which joints are scaled is the caller's decision: each node given is named, and an empty
    // list gives no line.
    const std::string names = YRyxListedNodeNames(nodes);
    if (names.empty()) return YString();
    return (std::string(format) +
            " files hold no scaling: these joints come back in place, turned as they were but unscaled (a "
            "mirroring as the turn that keeps the other axes), their scaling carried into the offsets of the "
            "joints below them: " +
            names + ".\n")
        .c_str();
}

YString YRyxUnplacedSkeletonText(const char* format, YRyxNode* root, const std::vector<YRyxNode*>& joints,
                                 YTime start, YTime period, int frames)
{
    std::vector<YRyxNode*> above;
    // Collects the ancestors from the nearest upwards and stops short of the scene's root, the
    // node without a parent. For scene root, A, B and then the skeleton's root, the list is B, A.
    for (YRyxNode* up = root ? root->GetParent() : nullptr; up && up->GetParent(); up = up->GetParent())
        above.push_back(up);
    // One test of the nearest ancestor covers them all, since its world placement already contains
    // every node above it. Testing each one would wrongly complain where two of them cancel out.
    if (above.empty() || StaysAtOrigin(*above.front(), start, period, frames)) return YString();
    return (std::string(format) + " files hold the skeleton alone: the nodes above its root (" +
            YRyxListedNodeNames(above) +
            ") are not written, and these joints come back placed, turned and in motion as if those "
            "nodes were not there (the option \"ExportFromGlobalPosition\" writes the root where it stands "
            "in the world): " +
            YRyxListedNodeNames(joints) + ".\n")
        .c_str();
}

namespace
{
// Calls visit on every node of the tree, depth first, a node before its children; an explicit
// stack, so that a hierarchy of any depth is walked.
template <class Visit> void YRyxVisitTree(YRyxNode* root, Visit visit)
{
    // A null root leaves the stack empty and nothing is visited.
    std::vector<YRyxNode*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty())
    {
        YRyxNode* node = stack.back();
        stack.pop_back();
        visit(node);
        // Pushed from last to first, so that the first child is on top and the children are
        // visited in their own order.
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) stack.push_back(child);
    }
}

// The file holds its markers in one list, which the read puts under a marker set of its own: the
// scene's marker sets and the markers' parents come back only where one set held every marker; and
// no rotate order, which comes back the default.
std::string MarkerSetsText(const char* format, const std::vector<YRyxNode*>& markers)
{
    // The top of the tree is found from the first marker, so the scene need not be passed in.
    // Without markers it stays null, no sets are found and the text comes out empty.
    YRyxNode* root = nullptr;
    for (YRyxNode* up = markers.empty() ? nullptr : markers.front(); up; up = up->GetParent())
        root = up;
    std::vector<YRyxNode*> sets;
    YRyxVisitTree(root,
                  [&sets, root](YRyxNode* node)
                  {
                      if (node != root && node->GetOpticalReference()) sets.push_back(node);
                  });
    // The one layout a read rebuilds: a single set directly below the top, with each marker
    // directly below that set. The size is tested first because front() on an empty list would not
    // be valid.
    const bool oneSet = sets.size() == 1 && sets.front()->GetParent() == root &&
                        std::all_of(markers.begin(), markers.end(),
                                    [&sets](YRyxNode* marker) { return marker && marker->GetParent() == sets.front(); });
    std::vector<YRyxNode*> ordered;
    for (YRyxNode* marker : markers)
    {
        // Starts at the default order, so a null marker is not listed.
        ERotationOrder order = eEulerXYZ;
        if (marker) marker->GetRotationOrder(YRyxNode::eSourceSet, order);
        if (order != eEulerXYZ) ordered.push_back(marker);
    }
    std::string text;
    if (!ordered.empty())
        text += std::string(format) + " files hold no rotate order: these markers come back with the default one: " +
                YRyxListedNodeNames(ordered) + ".\n";
    // The rotate order line is still returned here: having one set saves the parents, not the
    // orders.
    if (oneSet) return text;
    std::vector<YRyxNode*> moved;
    // Markers lying directly under the top with no set anywhere are not named. As soon as any set
    // exists, all markers are, since the one set the read makes cannot tell which came from where.
    for (YRyxNode* marker : markers)
        if (marker && (marker->GetParent() != root || !sets.empty())) moved.push_back(marker);
    if (!sets.empty())
        text += std::string(format) +
                " files hold no marker set: these come back as the one marker set the read makes, under no "
                "parent, placed at the origin, unturned and unscaled, without their pivots, rotate order or "
                "properties, or not at all: " +
                YRyxListedNodeNames(sets) + ".\n";
    if (!moved.empty())
        text += std::string(format) +
                " files hold no parents: these markers come back under the marker set the read makes: " +
                YRyxListedNodeNames(moved) + ".\n";
    return text;
}
} // namespace

YString YRyxUnplacedMarkersText(const char* format, const std::vector<YRyxNode*>& markers,
                                YRyxMarkerKeeps keeps, YTime start, YTime period, int frames)
{
    // Relative for large values and absolute for small ones: a value expected to be 1 may be off
    // by 0.000001, one expected to be 1000 by 0.001.
    const auto near = [](double a, double b)
    { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); };
    // Whether the placement is one the file keeps: for the nodes above, none but the identity.
    const auto kept = [&near](const YRyxXMatrix& world, YRyxMarkerKeeps what, bool translation)
    {
        const double* m = world.mMatrix.mData;
        // Entries 12 to 14 are the translation. It is tested only for the nodes above the markers,
        // since a marker's own position is what the file does hold.
        if (translation && (!near(m[12], 0.0) || !near(m[13], 0.0) || !near(m[14], 0.0))) return false;
        switch (what)
        {
        case YRyxMarkerKeeps::ePosition:
            // Only an upright, unscaled 3 by 3 part survives a file of positions, so it must equal
            // the identity.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (!near(m[4 * r + c], r == c ? 1.0 : 0.0)) return false;
            return true;
        case YRyxMarkerKeeps::eTurn:
            // orthonormal rows, not mirrored
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (!near(m[4 * r] * m[4 * c] + m[4 * r + 1] * m[4 * c + 1] + m[4 * r + 2] * m[4 * c + 2],
                              r == c ? 1.0 : 0.0))
                        return false;
            // A mirrored placement passes the row test above as well; only the sign of the
            // determinant tells it from a turn.
            return YRyxDeterminant(world) > 0.0;
        default:
        {
            // Puts the matrix together again from its turn and its scaling alone. Whatever does
            // not come back the same, such as a shear, is something those two cannot express.
            const YRyxXMatrix rebuilt(YRyxVector4(), world.GetR(), world.GetS());
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    if (!near(rebuilt.mMatrix.mData[4 * r + c], m[4 * r + c])) return false;
            return true;
        }
        }
    };
    std::vector<YRyxNode*> above;
    std::unordered_set<const YRyxNode*> seen;
    // The climb ends at the first ancestor seen before, because everything above that one was
    // collected on the earlier climb. Each shared parent is thus tested once, however many markers
    // it holds.
    for (YRyxNode* marker : markers)
        for (YRyxNode* up = marker ? marker->GetParent() : nullptr;
             up && up->GetParent() && seen.insert(up).second; up = up->GetParent())
            above.push_back(up);
    // Turns the question round: true when at rest or at some frame the node's placement goes
    // beyond what the file keeps.
    const auto moved = [&](YRyxNode* node, YRyxMarkerKeeps what, bool translation)
    {
        return !KeptThroughout(*node, translation, start, period, frames,
                               [&](const YRyxXMatrix& world) { return kept(world, what, translation); });
    };
    // Two different questions. The nodes above are lost altogether, so for them any placement but
    // the identity counts; the markers are measured against what this format keeps, without their
    // position.
    std::vector<YRyxNode*> placed, unturned;
    for (YRyxNode* node : above)
        if (moved(node, YRyxMarkerKeeps::ePosition, true)) placed.push_back(node);
    for (YRyxNode* node : markers)
        if (node && moved(node, keeps, false)) unturned.push_back(node);
    const std::string sets = YRyxListedNodeNames(placed), turned = YRyxListedNodeNames(unturned);
    std::string text = MarkerSetsText(format, markers);
    if (!sets.empty())
        text += std::string(format) +
                " files hold the markers' places in the world alone: the nodes above them come back at the "
                "origin, unturned and unscaled, or not at all, their placement and motion carried into the "
                "markers' positions: " +
                sets + ".\n";
    // The wording has to follow the same three cases as the test above: a new kind of keeping
    // needs a branch in both places.
    if (!turned.empty())
        text += std::string(format) + " files hold each marker's " +
                (keeps == YRyxMarkerKeeps::ePosition
                     ? "position alone: these markers come back placed where they stood, unturned and "
                       "unscaled: "
                 : keeps == YRyxMarkerKeeps::eTurn
                     ? "position and turn alone: these markers come back placed and turned where they "
                       "stood, unscaled (a mirroring as a turn): "
                     : "position, turn and scaling alone: these markers come back placed where they "
                       "stood, turned and scaled but unsheared: ") +
                turned + ".\n";
    return text.c_str();
}

YString YRyxKeysOutsideText(const char* format, const std::vector<YRyxNode*>& nodes, YTime first, YTime last)
{
    // The take by its name: the frames written are a span of it.
    YString take;
    // The first node with a current take other than its default one gives the name; after that the
    // emptiness test keeps the name from being replaced.
    for (YRyxNode* node : nodes)
        if (YRyxTakeNode* current = node ? node->GetCurrentTakeNode() : nullptr;
            current && current != node->GetDefaultTakeNode() && take.IsEmpty())
            take = current->GetName();
    const auto outside = [first, last](YRyxNode* node)
    {
        YRyxTakeNode* take = node->GetCurrentTakeNode();
        if (!take || take == node->GetDefaultTakeNode()) return false;
        // All nine transform curves are looked at; a channel that has no curve gives a count of 0
        // and is passed over.
        for (YFCurve* curve :
             {take->GetTranslationX(), take->GetTranslationY(), take->GetTranslationZ(),
              take->GetEulerRotationX(), take->GetEulerRotationY(), take->GetEulerRotationZ(),
              take->GetScaleX(), take->GetScaleY(), take->GetScaleZ()})
            if (const int count = curve ? curve->KeyGetCount() : 0;
                count > 0 && (curve->KeyGetTime(0) < first || curve->KeyGetTime(count - 1) > last))
                return true;
        return false;
    };
    // The nodes come parents first: a node below one named moves with it.
    std::unordered_set<const YRyxNode*> named;
    YString names;
    for (YRyxNode* node : nodes)
    {
        // A node is taken when its parent was, even without keys of its own out there, which is
        // why the caller has to pass parents before children.
        if (!node || (!named.count(node->GetParent()) && !outside(node))) continue;
        named.insert(node);
        AddListed(names, node->GetNameWithoutNameSpacePrefix());
    }
    const std::string what = " files hold the frames written of the take \"" + std::string(take.ToChars()) +
                             "\" alone, from the first frame's start to the last frame's stop: the keys "
                             "before its first frame or after its last, and the motion they give these "
                             "nodes there, do not come back: ";
    return ListedLine(format, what.c_str(), names);
}

YString YRyxUnkeptLimitsText(const char* format, const std::vector<YRyxNode*>& nodes)
{
    YString names;
    for (YRyxNode* node : nodes)
    {
        const YRyxNodeLimits* limits = node ? node->GetLimits() : nullptr;
        if (!limits) continue;
        // Pairs each group's switch with its limits, so that one loop can deal with translation,
        // rotation and scaling alike.
        const std::pair<bool, const YRyxLimits*> all[] = {
            {limits->GetTranslationLimitActive(), &limits->mTranslationLimits},
            {limits->GetRotationLimitActive(), &limits->mRotationLimits},
            {limits->GetScalingLimitActive(), &limits->mScalingLimits}};
        bool bound = false;
        // A limit counts only when its group is switched on and at least one minimum or maximum is
        // active on some axis. An active rotation group with all six of those flags off binds
        // nothing and is not reported.
        for (const auto& [active, limit] : all)
            for (int axis = 0; axis < 3; ++axis)
                bound = bound || (active && (limit->mMinActive[axis] || limit->mMaxActive[axis]));
        if (bound) AddListed(names, node->GetNameWithoutNameSpacePrefix());
    }
    return ListedLine(format, " files keep no limits: the limits of these nodes do not come back: ", names);
}

YString YRyxOtherTakesText(const char* format, YRyxScene& scene)
{
    // The list is filled with pointers to strings that belong to this function, which has to
    // delete each of them.
    YArrayTemplate<YString*> list;
    scene.FillTakeNameArray(list);
    const YString current = scene.GetCurrentTakeName();
    YString names;
    // each take quoted (YQuotedName): a take's name may hold anything; a scene whose current take is
    // none of its takes writes each object's own
    bool known = false;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        known = known || *list[i] == current;
        // The default take is passed over whatever its case, as is the take being written; the
        // rest are the ones lost.
        if (list[i]->CompareNoCase("Default") != 0 && *list[i] != current)
            AddListed(names, YString(YQuotedName(list[i]->ToChars(), list[i]->GetLen()).c_str()));
        // Deleted only after its last use in this turn of the loop. The early return for an
        // unknown current take comes after the loop, so the strings are freed on that way out too.
        delete list[i];
    }
    if (!known) return YString();
    const YString what = YString(" files hold one take: the current take, ") +
                         YQuotedName(current.ToChars(), current.GetLen()).c_str() +
                         ", is written, and these takes do not come back: ";
    return ListedLine(format, what.ToChars(), names);
}

// Turns a rate into the length of one frame, preferring a time mode's own frame so that the period
// matches the mode exactly. A rate of 37.5 that fits no mode becomes 1/37.5 s, about 0.02667 s.
// The rate must not be 0.
YTime YRyxPeriodOfRate(double rate, double tolerance)
{
    YTime period;
    const YTime::ETimeMode mode = YTime::ConvertFrameRateToTimeMode(rate, tolerance);
    // eModeGlobal is the answer for a rate that matches no mode within the tolerance.
    if (mode != YTime::eModeGlobal)
        period.SetTime(0, 0, 0, 1, 0, mode);
    else
        period.SetSecondDouble(1.0 / rate);
    return period;
}

// Writes the frame time with six digits when a reader gets the same period from them, and exactly
// otherwise. For 30 frames per second 0.0333333 reads back as a rate of about 30.00003, so with a
// tolerance of 0.001 both can fall on the same mode and the short text stays.
const char* YRyxPrintFrameTime(char* out, double frameTime, double tolerance, bool relative)
{
    const auto periodOf = [tolerance, relative](double time)
    {
        const double rate = 1.0 / time;
        // A relative tolerance is scaled to the rate: 0.001 at 30 frames per second allows 0.03
        // either way.
        return YRyxPeriodOfRate(rate, relative ? rate * tolerance : tolerance);
    };
    YTextFile::PrintNumber(out, frameTime, 'g', 6);
    // The printed text is read back rather than rounding the number by hand, so the comparison is
    // made on what a reader will really see.
    double shown = 0.0;
    YTextFile::ScanDouble(out, shown);
    // The two sign tests come first so that periodOf never divides by 0; a time that is not above
    // 0 is simply printed exactly.
    if (!(shown > 0.0) || !(frameTime > 0.0) || periodOf(shown) != periodOf(frameTime))
        YTextFile::PrintExactNumber(out, frameTime, 'g', 6);
    return out;
}

YString YRyxFramesTimeText(const char* format, YRyxScene& scene, const std::vector<YRyxNode*>& nodes,
                           const YRyxExportFrames& frames, double writtenRate)
{
    std::string text;
    // Without time settings of its own the scene follows the global time mode, so that is the mode
    // compared.
    const YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
    const YTime::ETimeMode mode = time ? time->GetTimeMode() : YTime::GetGlobalTimeMode();
    // the mode a read finds for the rate, as the motion options find one
    const YTime::ETimeMode back = YTime::ConvertFrameRateToTimeMode(writtenRate, 0.001);
    const std::string rate = YRyxFrameRateText(writtenRate) + " frames per second";
    if (back == YTime::eModeGlobal)
        text += std::string(format) + " files keep a frame rate, not a time mode: no time mode holds " + rate +
                ", and a read of the file keeps the time mode of the scene it reads into, not the scene's time mode " +
                YRyxTimeModeText(mode) + ".\n";
    else if (back != mode)
        text += std::string(format) + " files keep a frame rate, not a time mode: the file's " + rate +
                " comes back as the time mode " + YRyxTimeModeText(back) + ", not the scene's time mode " +
                YRyxTimeModeText(mode) + ".\n";
    // The first frame stands at the start, so the last lies one period fewer than the count after
    // it: 10 frames span 9 periods. No frames at all give the start itself.
    const YTime last = frames.start + frames.period * (frames.count > 0 ? frames.count - 1 : 0);
    // a take whose length is no whole number of the file's frames comes back as long as its frames
    const YString current = scene.GetCurrentTakeName();
    if (const YRyxTakeInfo* take = scene.GetTakeInfo(current))
    {
        const YTime length = take->mLocalTimeSpan.GetStop() - take->mLocalTimeSpan.GetStart();
        // Compared as floating-point numbers with a thousandth of a frame to spare. At 25 frames
        // per second a take of 1.03 s is written as 27 frames and comes back 1.04 s long, which is
        // reported.
        const double off = std::fabs(double((last - frames.start).Get()) - double(length.Get()));
        if (off > double(frames.period.Get()) / 1000.0)
            text += std::string(format) + " files hold whole frames: the take " +
                    YQuotedName(current.ToChars(), current.GetLen()) + ", from " +
                    YRyxFrameRateText(take->mLocalTimeSpan.GetStart().GetSecondDouble()) + " s to " +
                    YRyxFrameRateText(take->mLocalTimeSpan.GetStop().GetSecondDouble()) + " s, comes back " +
                    YRyxFrameRateText((last - frames.start).GetSecondDouble()) +
                    " s long, starting at its first frame and ending at its last (so does its reference span).\n";
    }
    // Keys outside the range are not the concern here; YRyxKeysOutsideText deals with those.
    const std::vector<YRyxNode*> between = YRyxNodesKeyedBetweenFrames(nodes, frames.start, frames.period, last);
    if (!between.empty())
        text += std::string(format) + " files hold the values at their frames (" + rate +
                "): the keys of these nodes between the frames do not come back, and their motion comes back as "
                "the frames hold it: " +
                YRyxListedNodeNames(between) + ".\n";
    return YString(text.c_str());
}

// Lines count from 1, so 0 or less means that no line is known. The empty text then makes
// YRyxCorruptedText leave the place out.
YString YRyxLineText(int line)
{
    YString text;
    if (line <= 0) return text;
    text = "line ";
    text += line;
    return text;
}

// Two shapes: a file that ends too soon gives "frame 7 of 120 missing", a bad value inside a frame
// gives "frame 7: number expected". The count is used only in the first, what only in the second.
YString YRyxFrameCause(int frame, int count, bool atEnd, const char* what)
{
    YString text = "frame ";
    text += frame;
    if (atEnd)
    {
        text += " of ";
        text += count;
        text += " missing";
        return text;
    }
    text += ": ";
    text += what ? what : "";
    text += " expected";
    return text;
}

// Once a failure is recorded its own line is used, because the file's current line may be another
// one by the time the text is built.
YString YRyxTextReadPosition(const YTextFile& file)
{
    return YRyxLineText(file.GetFailure().IsEmpty() ? file.GetLineNumber() : file.GetFailureLine());
}

// Gives the scene one take covering the frames read and makes it current. The time mode changes
// only when the rate matched one, so a read at an odd rate leaves the scene's mode alone.
void YRyxSetReadTake(YRyxScene& scene, const YString& takeName, YTime start, YTime period, int frameCount,
                     YTime::ETimeMode timeMode)
{
    YRyxTakeInfo info;
    info.mName = takeName;
    // From the first frame to the last, not one frame past it: 120 frames span 119 periods, and
    // one frame or none gives a span of no length.
    const YTime end = frameCount > 0 ? start + period * (frameCount - 1) : start;
    info.mLocalTimeSpan.Set(start, end);
    info.mReferenceTimeSpan.Set(start, end);
    // The take's information goes in before the take is made current, so the name already stands
    // for a known take.
    scene.SetTakeInfo(info);
    scene.SetCurrentTake(takeName);
    if (timeMode != YTime::eModeGlobal)
        if (YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings()) time->SetTimeMode(timeMode);
}

// With the global position option on, the search for a narrower root is passed over and the export
// starts at the scene's root. That root is also the fallback when the search finds nothing; an
// error is set only when it is missing too.
YRyxNode* YRyxExportRoot(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options)
{
    const bool fromGlobal =
        options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == YStreamOptionsMotion::eOn;
    YRyxNode* root = fromGlobal ? nullptr : writer.FindRootNode(scene);
    if (!root) root = scene.GetRootNode();
    if (!root)
        writer.GetError().SetLastError(YRyxWriter::eFileNotCreated,
                                       "Nothing to export: the scene has no root node (it was destroyed).");
    return root;
}

namespace
{


bool YRyxAnySelected(YRyxNode* root)
{
    bool selected = false;
    YRyxVisitTree(root, [&selected](YRyxNode* node) { selected = selected || node->GetSelected(); });
    return selected;
}

} // namespace

// The result lists parents before their children, the order that the translation and key texts
// above rely on.
std::vector<YRyxNode*> YRyxTreeInOrder(YRyxNode* root)
{
    std::vector<YRyxNode*> nodes;
    YRyxVisitTree(root, [&nodes](YRyxNode* node) { nodes.push_back(node); });
    return nodes;
}

// Picks the node whose tree is written: the one the writer finds, else the one topmost selected
// node holding a skeleton, else with nothing selected the scene's only skeleton. Anything else
// sets an error that says what to select and returns null.
YRyxNode* YRyxSkeletonExportRoot(YRyxWriter& writer, YRyxScene& scene, const char* noRoot)
{
    if (YRyxNode* root = writer.FindRootNode(scene)) return root;
    YRyxNode* sceneRoot = scene.GetRootNode();
    // Off the chain of only children (a skeleton beside another or beside a mesh), the selected node
    // with no selected node above it writes its tree, when it is the only such node holding a skeleton.
    std::vector<YRyxNode*> selected, roots;
    // Runs in step with the selected list: an entry turns 1 when a skeleton node is met at or
    // below that selected node.
    std::vector<char> holdsSkeleton;
    // Each node with the index of the selected node at or above it (below the scene's root), or -1.
    std::vector<std::pair<YRyxNode*, int>> stack;
    // Starts at -1 when the scene has no root, so the walk is empty and the error at the end is
    // reached.
    for (int i = sceneRoot ? sceneRoot->GetChildCount() - 1 : -1; i >= 0; --i)
        if (YRyxNode* child = sceneRoot->GetChild(i)) stack.emplace_back(child, -1);
    while (!stack.empty())
    {
        // Taken as a copy, because the stack entry is gone after the next line; top is then
        // changed for this node and handed to its children.
        auto [node, top] = stack.back();
        stack.pop_back();
        // Only the topmost selected node of a branch opens an entry. One selected further down
        // already belongs to it, so selecting a whole skeleton counts as one choice.
        if (top < 0 && node->GetSelected())
        {
            top = int(selected.size());
            selected.push_back(node);
            holdsSkeleton.push_back(0);
        }
        YRyxNode* parent = node->GetParent();
        if (node->GetSkeleton())
        {
            // A skeleton node whose parent is none starts a skeleton. One separated from the
            // skeleton above by a plain node therefore counts as another.
            if (!(parent && parent->GetSkeleton())) roots.push_back(node);
            if (top >= 0) holdsSkeleton[size_t(top)] = 1;
        }
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            if (YRyxNode* child = node->GetChild(i)) stack.emplace_back(child, top);
    }
    std::vector<YRyxNode*> chosen;
    for (size_t i = 0; i < selected.size(); ++i)
        if (holdsSkeleton[i]) chosen.push_back(selected[i]);
    // A selected group is returned itself, not the skeleton found inside it, so everything below
    // the group belongs to the export.
    if (chosen.size() == 1) return chosen.front();
    // The scene's only skeleton is used just when nothing is selected; a selection without a
    // skeleton is refused instead of being quietly ignored.
    if (selected.empty() && roots.size() == 1) return roots.front();
    YString text = noRoot ? noRoot : "";
    if (chosen.size() > 1)
    {
        text += " The selection holds ";
        text += int(chosen.size());
        text += " skeletons (";
        text += YRyxListedNodeNames(chosen).c_str();
        text += "): select only the root of the one to write.";
    }
    else if (!selected.empty())
        text += roots.size() == 1
                    ? " The selected nodes hold no skeleton: select the skeleton's root, or nothing to write "
                      "the scene's only skeleton."
                    : " The selected nodes hold no skeleton: select the root of the skeleton to write.";
    else if (roots.empty())
        text += " The scene holds no skeleton.";
    else
    {
        text += " The scene holds ";
        text += int(roots.size());
        text += " skeletons (";
        text += YRyxListedNodeNames(roots).c_str();
        text += "): select the root of the one to write.";
    }
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text);
    return nullptr;
}

// Any selected node in the tree makes the selection decide; otherwise all the markers are taken.
// The list has to be empty on entry, because nodes already in it would pass for ones found here.
bool YRyxFillExportNodes(YRyxWriter& writer, YRyxNode* root, std::vector<YRyxNode*>& nodes)
{
    const bool selection = YRyxAnySelected(root);
    YRyxVisitTree(root,
                  [&](YRyxNode* node)
                  {
                      // Marker sets are left out of a selection because they only group markers.
                      // Other selected nodes are taken even when they are not markers.
                      if (selection ? node->GetSelected() && !node->GetOpticalReference()
                                    : node->GetMarker() != nullptr)
                          nodes.push_back(node);
                  });
    if (!nodes.empty()) return true;
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated,
                                   selection
                                       ? "Nothing to export: the selected nodes are marker sets; select "
                                         "the markers to write."
                                       : "Nothing to export: the scene holds no marker and no node is "
                                         "selected.");
    return false;
}

namespace
{
// The shortest text that reads back as the number ("nan", "inf", "-1e+38" and the like).
std::string NumberText(double value)
{
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A whole count in digits, however large.
std::string CountText(double count)
{
    // Fixed notation writes out every digit, and the largest double has 309 of them, which is why
    // the buffer is far larger than the one above.
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, count, std::chars_format::fixed, 0).ptr);
}

// Null when the frames can be written: a rate that is a number of frames per second above 0,
// frames of at least one time unit, and a last frame that a time holds. Otherwise why not.
std::string FrameRateRefusal(const YRyxExportFrames& frames)
{
    const std::string rate =
        "Cannot export a frame rate of " + NumberText(frames.rate) + " frames per second: ";
    if (!std::isfinite(frames.rate) || frames.rate <= 0.0)
        return rate + "the frame rate must be a number above 0. Set the frame rate in the options.";
    // A very high rate gives a period that comes to 0 time units, which would put all the frames
    // at one time.
    if (frames.period.Get() <= 0)
        return rate +
               "its frames are shorter than the smallest time step. Set a lower frame rate in the options.";
    // Worked out in floating point, since the product of period and count could overflow the
    // integer a time is kept in, and this test is there to find just that.
    const double last = double(frames.start.Get()) + double(frames.period.Get()) * double(frames.count - 1);
    if (!(std::fabs(last) < double(YTime::kPlusInfinity.Get())))
        return rate + "its " + std::to_string(frames.count) + " frames from the start at " +
               NumberText(frames.start.GetSecondDouble()) +
               " s end past the last time a time can hold. Set another start, a higher frame rate or fewer "
               "frames in the options.";
    return "";
}
} // namespace

bool YRyxExportFramesOf(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options,
                        YRyxExportFrames& frames)
{
    // A frame count in the options overrides the scene's take altogether, its start and rate
    // included.
    if (options.GetFrameCount() > 0)
    {
        frames.start = options.GetStart();
        frames.count = options.GetFrameCount();
        frames.rate = options.GetFrameRate();
        frames.period = options.GetFramePeriod();
        // A rate that is no number, not above 0 or beyond what times hold would leave every frame
        // at one time, or the file's rate unreadable.
        const std::string refusal = FrameRateRefusal(frames);
        if (refusal.empty()) return true;
        writer.GetError().SetLastError(YRyxWriter::eStreamOptionsNotSet, refusal.c_str());
        return false;
    }
    const char* current = scene.GetCurrentTakeName();
    const YRyxTakeInfo* take = scene.GetTakeInfo(YString(current));
    // A current take without take info spans its keys, as a RYX or 3DS write gives it.
    YRyxTakeInfo keyed;
    // Placed the wrong way round, the earliest time at the far end and the latest at the other, so
    // that they form no range until keys are found.
    YTime firstKey = YTime::kPlusInfinity, lastKey = YTime::kMinusInfinity;
    if (!take && *current != '\0' && scene.GetRootNode() &&
        scene.GetRootNode()->GetAnimationInterval(firstKey, lastKey))
    {
        keyed.mName = current;
        keyed.mLocalTimeSpan.Set(firstKey, lastKey);
        take = &keyed;
    }
    std::string refusal;
    if (!take)
        refusal = *current == '\0'
                      ? "No frames to export: the scene has no current take; set the frames in the options."
                      : std::string("No frames to export: the current take ") + YQuotedName(current) +
                            " has no time span and keys nothing; set the frames in the options.";
    else
    {
        // The scene's frame rate; the options' only for a scene without time settings.
        const YRyxGlobalTimeSettings* time = scene.GetGlobalTimeSettings();
        double rate = options.GetFrameRate();
        YTime period = options.GetFramePeriod();
        if (time)
        {
            // The rate and the period are replaced together from the same mode, so the number
            // written in the file agrees with the spacing of the frames.
            rate = YTime::GetFrameRate(time->GetTimeMode());
            period.SetTime(0, 0, 0, 1, 0, time->GetTimeMode());
        }
        const YTime start = take->mLocalTimeSpan.GetStart();
        const YTime stop = take->mLocalTimeSpan.GetStop();
        const bool finite =
            start.Get() > YTime::kMinusInfinity.Get() && stop.Get() < YTime::kPlusInfinity.Get();
        // Frames from the start to the stop, the last one rounded to the nearest.
        const double spans =
            finite && stop.Get() >= start.Get() && period.Get() > 0
                ? std::floor((double(stop.Get()) - double(start.Get())) / double(period.Get()) + 0.5)
                : -1.0;
        // Strictly below the limit because 1 is added next: the largest value let through,
        // 2147483646, gives a count of 2147483647, which still fits an int.
        if (spans >= 0.0 && spans < 2147483647.0)
        {
            frames.start = start;
            frames.count = int(spans) + 1;
            frames.rate = rate;
            frames.period = period;
            return true;
        }
        // The take by its name, and the bound it lacks.
        const std::string named = std::string("the current take \"") + take->mName.ToChars() + "\"";
        if (spans >= 2147483647.0)
        {
            // A frame count is a signed 32-bit number everywhere it is written.
            const std::string text =
                "Too many frames to export: the time span of " + named + " holds " + CountText(spans + 1.0) +
                " frames at " + NumberText(rate) +
                " frames per second, more than the 2147483647 an export writes; set the frames "
                "in the options.";
            writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text.c_str());
            return false;
        }
        const std::string text =
            "No frames to export: the time span of " + named +
            (finite                                               ? " ends before it starts"
             : start.Get() <= YTime::kMinusInfinity.Get()         ? " has no bound: its start is minus infinity"
                                                                  : " has no bound: its stop is plus infinity") +
            "; set the frames in the options.";
        writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text.c_str());
        return false;
    }
    // Reached only when there was neither take information nor a keyed take to stand in for it.
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, refusal.c_str());
    return false;
}

// Despite its name, true means the frames can be numbered; false comes with the writer's error
// set. The offset is the number a format gives to the frame at time 0.
bool YRyxRefuseUnnumberedFrames(YRyxWriter& writer, const char* format, const YRyxExportFrames& frames,
                                int offset)
{
    const double period = frames.period.GetSecondDouble();
    // The start is rounded to the nearest whole frame: 2 s at 30 frames per second is frame 60,
    // and with an offset of 1 it is 61. Ten frames from there end at 70. Kept in floating point so
    // that the test itself cannot overflow.
    const double first = period > 0.0 ? std::floor(frames.start.GetSecondDouble() / period + 0.5) + offset : 0.0;
    const double last = first + double(frames.count) - 1.0;
    if (first >= -2147483647.0 && last <= 2147483647.0) return true;
    const std::string text = "Cannot export " + std::to_string(frames.count) + " frames from the start at " +
                             NumberText(frames.start.GetSecondDouble()) + " s: " + format +
                             " files number their frames from the start in 32 bits, and the frames from " +
                             CountText(first) + " to " + CountText(last) +
                             " pass them. Set another start in the options, or move the take.";
    writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text.c_str());
    return false;
}

// True when all the numbers can be written. It stops at the first that cannot, so the writer's
// error names a single one.
bool YRyxRefuseUnwritableNumbers(YRyxWriter& writer, const std::vector<YRyxNode*>& nodes, YTime period)
{
    // Each node once, however many of the nodes it places.
    std::unordered_set<const YRyxNode*> checked;
    for (YRyxNode* node : nodes)
    {
        if (!node) continue;
        // The shared set carries over from node to node, so ancestors common to many nodes are
        // sampled once for the whole list.
        const std::string said = YRyxUnwritablePlacementNumber(*node, period, true, &checked);
        if (said.empty()) continue;
        const std::string text =
            "Cannot export " + said + ": " + YRyxWrittenNumbersRule("a motion file") + ".";
        writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text.c_str());
        return false;
    }
    return true;
}

// Adds to the check above one that only skeleton files need, and runs it second, when the numbers
// are known to be writable.
bool YRyxRefuseUnwritableTreeNumbers(YRyxWriter& writer, YRyxNode* root, YTime period)
{
    std::vector<YRyxNode*> nodes;
    YRyxVisitTree(root, [&nodes](YRyxNode* node) { nodes.push_back(node); });
    if (!YRyxRefuseUnwritableNumbers(writer, nodes, period)) return false;
    // A joint's rotation is taken from its matrix, which a scaling of 0 leaves without one.
    std::unordered_set<const YRyxNode*> checked;
    for (YRyxNode* node : nodes)
        if (const std::string said = YRyxZeroPlacementScaling(*node, period, true, &checked); !said.empty())
        {
            const std::string text = "Cannot export " + said +
                                     ": a skeleton file holds each joint's rotation, which a "
                                     "scaling of 0 leaves without one.";
            writer.GetError().SetLastError(YRyxWriter::eFileNotCreated, text.c_str());
            return false;
        }
    return true;
}

// Gathers what a write of nodes needs in a fixed order: the root, the nodes, the frames, then the
// check of the numbers, which needs the frames' period. The first step to fail has set the
// writer's error and the later ones do not run.
YRyxNode* YRyxBeginNodesWrite(YRyxWriter& writer, YRyxScene& scene, const YStreamOptionsMotion& options,
                              std::vector<YRyxNode*>& nodes, YRyxExportFrames& frames)
{
    nodes.clear();
    YRyxNode* root = YRyxExportRoot(writer, scene, options);
    if (root && YRyxFillExportNodes(writer, root, nodes) &&
        YRyxExportFramesOf(writer, scene, options, frames) &&
        YRyxRefuseUnwritableNumbers(writer, nodes, frames.period))
        return root;
    // The nodes may have been filled before a later step failed; they are emptied so that a null
    // result never comes with a list.
    nodes.clear();
    return nullptr;
}

// Makes count nodes with an optical marker each and adds them to the list, or none at all: a
// failure part way takes back what was made.
bool YRyxCreateMarkerNodes(YRyxSdkManager& manager, int count, const std::function<YString(int)>& name,
                           std::vector<YRyxNode*>& nodes)
{
    // A negative count is treated as 0 here, as converting it to size_t would ask for an enormous
    // reserve.
    nodes.reserve(nodes.size() + size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        YRyxNode* node = manager.CreateYRyxNode(name(i).ToChars());
        YRyxMarker* marker = node ? manager.CreateYRyxMarker() : nullptr;
        if (!marker)
        {
            // This node is not in the list yet, so it has to be destroyed by itself. The loop
            // after it destroys everything in the list, nodes put there before the call included,
            // so callers should pass an empty one.
            if (node) manager.DestroyYRyxNode(node, true);
            for (YRyxNode* made : nodes)
                manager.DestroyYRyxNode(made, true);
            nodes.clear();
            return false;
        }
        marker->SetType(YRyxMarker::eOpticalMarker);
        node->SetNodeAttribute(marker);
        nodes.push_back(node);
    }
    return true;
}

// The root goes in like any other node, and is remembered apart because Stopped gives its
// destruction a text of its own.
YRyxWrittenNodes::YRyxWrittenNodes(YRyxNode* root) : m_root(root)
{
    Add(root);
}

void YRyxWrittenNodes::Add(YRyxNode* node)
{
    // The insert doubles as the test for a node already there, so each node is listed and held
    // once.
    if (!node || !m_added.insert(node).second) return;
    m_nodes.push_back(node);
    m_holds.emplace_back(node);
}

void YRyxWrittenNodes::AddWithAncestors(YRyxNode* node)
{
    // Ends at the root or at the first node already added. Nodes added by this method have their
    // ancestors in already, so a second joint of the same limb climbs only to where the paths
    // meet.
    for (YRyxNode* at = node; at && at != m_root && !m_added.count(at); at = at->GetParent())
        Add(at);
}

void YRyxWrittenNodes::AddTree(YRyxNode* node)
{
    // Uses its own stack, so depth is no concern. Unlike the climb above it goes on below nodes
    // already added, since their children may still be new; null children are dropped when taken
    // off the stack.
    for (std::vector<YRyxNode*> stack{node}; !stack.empty();)
    {
        YRyxNode* at = stack.back();
        stack.pop_back();
        if (!at) continue;
        Add(at);
        for (int i = 0; i < at->GetChildCount(); ++i)
            stack.push_back(at->GetChild(i));
    }
}

// Null while the write may go on, otherwise the text saying why not. Meant to be asked often, so
// it remembers how far it has looked and usually has little left to check.
const char* YRyxWrittenNodes::Stopped() const
{
    if (m_root && m_root->IsDestroyPending()) return kYRyxWriteStopped;
    // The nodes are held, so a destroy of one is put off and counted: with none counted since the
    // last look, only the nodes added since need a look.
    const uint64_t destroys = YRyxTakeNodeContainer::DeferredDestroyCount();
    // A changed count may concern a node already passed, so the look starts over from the first
    // one.
    if (destroys != m_checkedDestroys) m_checkedNodes = 0;
    for (; m_checkedNodes < m_nodes.size(); ++m_checkedNodes)
        if (m_nodes[m_checkedNodes]->IsDestroyPending()) return kYRyxWriteNodeDestroyed;
    // Stored only after a full pass without a find. When a node is found the position stays on it,
    // so asking again gives the same answer.
    m_checkedDestroys = destroys;
    return nullptr;
}

// The class is tested before the cast, so options of another kind give null just as missing
// options do, and a caller has one case to handle.
YStreamOptionsMotion* YRyxMotionOptions(YStreamOptions* options)
{
    return options && options->Is(YStreamOptionsMotion::ClassId) ? static_cast<YStreamOptionsMotion*>(options)
                                                                  : nullptr;
}

} // namespace ryxsdk_600

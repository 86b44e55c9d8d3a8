// Host helpers shared by the export and the import: the hidden node-type attribute, the SDK node of
// a host path, unit ratios, transform attribute triples, animation tests, dependency-graph searches,
// name and path strings, matrices between the SDK and host transforms, bind-pose matrices and plugs.
// Every name pasted into a host command goes in quoted when it is not a plain word.
#pragma once

#include "foundation/yryxmatrix.h"
#include "foundation/ystringa.h"
#include "foundation/ytime.h"
#include "sornapi/hdagpath.h"
#include "sornapi/hfndependencynode.h"
#include "sornapi/hfntransform.h"
#include "sornapi/hitdependency.h"
#include "sornapi/hmath.h"
#include "sornapi/hobject.h"
#include "sornapi/hplug.h"
#include "sornapi/hstatus.h"
#include "sornapi/hstring.h"
#include "sornapi/htransformationmatrix.h"

#include <memory>
#include <string>

namespace ryxsdk_600
{
class RyxLogFile;
class YCharPtrSet;
class YRyxNode;
}
class RyxSornNode;

// Adds the record to the set; std::bad_alloc, which the command answers with "Not enough memory",
// when the set could not grow (a record lost unsaid would make an import unlike the file).
void RyxSornSetAdd(ryxsdk_600::YCharPtrSet& set, const char* key, uintptr_t value);
// The same for a name the set owns (the node's user attribute names): the name goes when the set
// could not take it.
void RyxSornSetAddName(ryxsdk_600::YCharPtrSet& set, const char* key, const char* name);

// The hidden attribute "vantoryTypeID" ("ryxID") that remembers the kind of skeleton node a host
// node was in the file: 1 plain transform, 2 root, 3 effector, 4 limb, 5 limb node. Only an
// attribute of the form the import gives it (short name "ryxID", a short, hidden) holding one of
// these values is taken for it: any other attribute of that name is the user's.
// Adds the attribute when the node has none, then sets it; a user's attribute of that name stays as
// it is, and the node keeps no kind.
void VSSetVantoryID(const HObject& node, int value);
// 0 when the node has no such attribute.
int VSGetVantoryID(const HObject& node);
// True for that attribute as the import gives it: its value travels as the skeleton kind, never as
// a user property.
bool VSIsVantoryAttribute(const HObject& node, const HObject& attribute);
// The node of root's subtree bound to that host path: root first, then each child's subtree from
// the last child to the first; null when none.
RyxSornNode* GetRyxNodeFromDagPath(RyxSornNode* root, const HDagPath* path);

// The plug-in's log of one import or export: "ryxsornlog.txt" in the master directory, appended to,
// written by RyxSornWriteLog when the command ends (not by its destructor, which could not say that
// the log failed).
std::unique_ptr<ryxsdk_600::RyxLogFile> RyxSornMakeLog(const std::string& header);
// Writes the log; when it cannot be written (a link or a folder in its place, a read-only file, a
// full disk), says so on the host's warning output with the reason and shows each of its messages
// there instead, each after the command's name, so that none is lost unsaid. False then.
bool RyxSornWriteLog(ryxsdk_600::RyxLogFile& log, const char* command);

class RyxSornUtility
{
public:
    RyxSornUtility() = delete;

    // Centimetres per unit of the host's user-interface distance unit (1 for an unknown one).
    static double DistanceUnitRatio();
    // Units of the host's user-interface time unit per second (1 for an unknown one).
    static double TimeUnitRatio();
    // The value that the export's multiplication by factor (radians to degrees: 57.29577951308232)
    // gives back as exactly this one, when one lies within a few steps of the quotient; else the
    // quotient. Values then come back the same from every further trip.
    static double Unscale(double value, double factor);
    // A number as the messages write it, whatever the process locale.
    static std::string NumberText(double value);
    // The multiple of period (more than 0) at or before time: rounded toward minus infinity, so that
    // a time before 0 between two multiples gets the one before it.
    static ryxsdk_600::YTime PeriodStart(ryxsdk_600::YTime time, ryxsdk_600::YTime period);

    // The "rotateAxis" (or "jointOrient") X, Y and Z plugs in degrees; a plug not found reads 0.
    static void GetRotateAxis(const HFnTransform& transform, HPoint& angles);
    // Sets the three plugs to 0, then to the degrees given; a plug not found is skipped.
    static void SetRotateAxis(const HFnTransform& transform, const HPoint& angles);
    static void GetJointOrient(const HFnTransform& transform, HPoint& angles);
    static void SetJointOrient(const HFnTransform& transform, const HPoint& angles);

    // A translate, rotate or scale plug driven by an animation curve with keys, or fed by another
    // plug (LinkSourceOf).
    static bool IsAnimated(const HFnTransform& transform);
    // A dynamic numeric attribute driven so.
    static bool IsUserPropertiesAnimated(const HFnTransform& transform);
    // A plug that takes its values from elsewhere: an animation curve with keys, or another plug.
    static bool IsFed(const HPlug& plug);
    // The plug that feeds this one through a plain connection, on it or on a compound above it: a
    // value of another node, not an animation curve's output and not a texture's colour (a shading
    // link). False when the plug takes no such connection. at, when given, gets the plug the link
    // lands on.
    static bool LinkSourceOf(const HPlug& plug, HPlug& source, HPlug* at = nullptr);

    // The shape of a transform: its first child that is no transform and no intermediate object, and
    // has the function set of the kind (any such child for kInvalid), wherever it stands among the
    // other children (a host keeps them in any order); its place among them in index. Null when the
    // transform has none.
    static HObject ShapeOf(const HDagPath& transform, HFn::Type kind = HFn::kInvalid, unsigned* index = nullptr);

    // Walks the dependency graph from start (breadth first, plug level), start itself first: the
    // first node of the wanted function-set type goes into found. The walk does not go past a pose.
    static bool GetDependencyOfThisType(const HObject* start, unsigned long wantedType, HObject* found,
                                        HItDependencyGraph::Direction direction, HFn::Type filter);

    // The text with every occurrence of find replaced, pass after pass until none is left. An
    // empty find changes nothing; a replacement that holds find is applied in one pass (the
    // repetition would never end), and the passes stop once they have gone through 1 MiB of text
    // (some overlapping replacements grow the text at every pass). The text returned stays valid
    // until the next call.
    static const char* Replace(const char* text, const char* find, const char* replacement);
    // False, text unchanged, when open does not occur; else text becomes the part from the first
    // open (included) to the first close after it (excluded), or to the end.
    static bool GetStringBetweenToken(ryxsdk_600::YString& text, char open, char close);
    // One of the host's default camera names, exactly.
    static bool IsCameraNameReserved(const char* name);
    // Every "|" as " / ".
    static ryxsdk_600::YString MakeItReadable(const ryxsdk_600::YString& text);
    // The full path made readable; past 180 characters its first 87, " ... " and its last 88.
    static ryxsdk_600::YString MakeReadablePath(const HDagPath* path);

    // The host transform's rotation quaternion, translation and scale, in its own space, from the
    // matrix's decomposition.
    static void SetHFnTransformNode(HFnTransform& transform, const ryxsdk_600::YRyxMatrix& matrix);
    static void GetHFnTransformNode(const HFnTransform& transform, ryxsdk_600::YRyxMatrix& matrix);
    // Takes the node's pre- and post-rotation (pivot set 0) out of the matrix's rotation; its
    // translation and scaling stay.
    static void RemovePreAndPostFromRotation(ryxsdk_600::YRyxNode* node, ryxsdk_600::YRyxMatrix& matrix);
    static bool ConvertMatrixSornToRYX(const HTransformationMatrix& transformation, double matrix[4][4]);

    // The bind matrix of the node's host node: its own "bindPose" plug, else its entry in the
    // bind pose it belongs to; true when 16 values were read.
    static bool GetBindPoseMatrix(RyxSornNode* node, ryxsdk_600::YRyxMatrix& matrix);
    // The plug of that attribute of the node's host node; failure without a host path.
    static HStatus FindPlug(RyxSornNode& node, HPlug& plug, const char* name);
    static HStatus FindPlug(const HDagPath* path, HPlug& plug, const char* name);
    // Prints "Plug not found : " and the name when there is none; success in any case.
    static HStatus GetPlug(const HFnDependencyNode& node, const char* name, HPlug& plug);
    // The node's full path, "." and the plug's long attribute name; the plug's info text for a
    // node outside the hierarchy.
    static HStatus GetPlugUniqueName(const HPlug& plug, HString& name);
    // Sets a matrix plug through "setAttr" with its info text or its unique name.
    static void SetPlugMatrix(const HPlug& plug, const double* values, bool useInfo);
    // The same for a plug named by the text given.
    static void SetPlugMatrix(const HString& name, const double* values);
};

// The translation that a rotation by degrees about the UV centre (0.5, 0.5) adds, as a texture's
// placement carries it: what the export takes out of the translation and the import puts back.
void RyxSornTexturePivot(double degrees, double& tu, double& tv);

namespace ryxsdk_600
{
class YRyxMaterial;
class YRyxSdkManager;
} // namespace ryxsdk_600
// A shader's transparency whose channels differ travels beside the material's opacity (their mean)
// as the material's colour user property "Transparency": set adds it, get reads it back (false
// when the material has none).
void RyxSornSetMaterialTransparency(ryxsdk_600::YRyxSdkManager& manager, ryxsdk_600::YRyxMaterial& material,
                                    double red, double green, double blue);
bool RyxSornGetMaterialTransparency(ryxsdk_600::YRyxMaterial& material, double& red, double& green, double& blue);

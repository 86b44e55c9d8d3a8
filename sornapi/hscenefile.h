// HSceneFile: the stand-in's scene description text, read into the host's scene (sorn --scene) and
// written back from it as the scene listing (the sornListScene command); plus the value text of plugs
// that the scene file, getAttr and setAttr share.
//
// The text, one statement per line; words are separated by blanks or tabs; a word in double quotes may
// hold blanks and the escapes \" \\ \n \t; a line whose first word starts with "#" is a comment:
//   units [-distance N] [-angle N] [-time N]     user-interface units by their codes (hunits.h)
//   playback START END                           playback range, in the user-interface time unit
//   currentTime T                                current time, likewise
//   jointDisplayScale S
//   node KIND NAME [-parent PATH] [-also KIND]...  a node of a kind (hkinds.h, name or code); a
//                                                hierarchy node under PATH or at the top; -also adds
//                                                kinds the node answers for on top of its own
//   instance PATH -parent PARENT                 a further parent ("|" for the top)
//   attr NODE NAME TYPE [-short S] [-default V...] [-min V] [-max V] [-softMin V] [-softMax V]
//        [-field NAME VALUE]... [-usedAsColor] [-hidden] [-keyable] [-notConnectable] [-notStorable]
//        [-internal] [-array] [-parent COMPOUND]
//                                                a dynamic attribute; TYPE is bool, byte, char, short,
//                                                int, float, double, float3, double3, color, string,
//                                                matrix, enum, message or compound; -parent makes it a
//                                                child of a compound this file gave the node
//   set PLUG VALUE...                            a value, as setAttr takes it
//   curve NAME [-type N] [-weighted] [-pre N] [-post N]
//                                                an animation curve node, its infinities by their
//                                                codes (hfnanimcurve.h)
//   key CURVE TIME VALUE [-in T] [-out T] [-inTangent X Y] [-outTangent X Y] [-tangentsLocked B]
//       [-weightsLocked B]                       a key; TIME in seconds; T tangent types 0 to 9
//   connect SOURCE DESTINATION                   two plugs
//   select NAME                                  adds to the active selection
//   mesh SHAPE -points X Y Z... -polygons N V... [-normals X Y Z... -normalIds I...] [-colors R G B A...]
//                                                a mesh shape's geometry (hgeometry.h), replacing what
//                                                it had: each polygon its vertex count N, then its
//                                                vertices; a normal id and a colour per face-vertex
//   uvSet SHAPE NAME -uvs U V... -ids I... [-textures NODE...]
//                                                adds or replaces a mesh's UV set: a UV id (or -1) per
//                                                face-vertex, and the textures that use the set
//   surface SHAPE -degrees DU DV -forms FU FV -cvs NU NV -knotsU K... -knotsV K... -points X Y Z W...
//                                                a NURBS surface shape's geometry, CV (u, v) at
//                                                u * NV + v
//   member SET NAME [-vertices I... | -polygons I... | -cvs U V...]
//                                                adds a path (with a component of its geometry) or a
//                                                node to a set
//   character NAME [-characterized]              a character of the solver (hsolver.h), numbered in
//                                                order from 0
//   characterLink C GROUP INDEX NODE [-t X Y Z] [-r X Y Z] [-s X Y Z]
//                                                links character C's body part to a node, with offsets
// Names and paths resolve as hscene.h says; node names are taken exactly (a name in use is an error).
// A statement that fails stops the load with "line N: " and the reason; what earlier lines made stays.
//
// The listing writes the whole scene in this form, sorted so that equal scenes list equally: the
// settings; hierarchy nodes by first full path, then the other nodes, then curves, by name; further
// parents; each node's dynamic attributes in their order and its stored values that differ from the
// defaults (every value inside an array element, so that the element exists again); meshes and their
// UV sets, surfaces, set members; keys; connections by destination; the solver's characters and their
// links (those to existing nodes); the selection in its order (without components, which only the API
// makes). Normals a mesh would compute itself are left out.
// The nodes every new scene holds ("defaultShaderList1") get no node line; their values and
// connections are listed like any other's.
// Hierarchy nodes are named by their first full path, other nodes by their name.
// Numbers are written so that they read back to the same value, angles in radians, distances in
// centimetres. Loading a listing into an empty scene lists the same again.
#pragma once

#include "sornapi/hplug.h"
#include "sornapi/hvalue.h"

#include <string>
#include <vector>

class HSceneFile
{
public:
    // Reads statements into the host's scene.
    static bool load(const std::string& text, std::string& error);
    static std::string listing();
    // The TYPE words of the attr statement, in the order the description above gives them.
    static const std::vector<std::string>& attributeTypes();
    // The TYPE word of the attr statement that makes an attribute like this one.
    static std::string attributeType(const HAttribute& attribute);

    // Sets a plug from value texts: one number (a boolean also as true or false, an enum also by its
    // field name), one string, three numbers for a three-value compound, 16 for a matrix. A type of
    // "matrix", "string", "double3" or "float3" must match the attribute; "" takes any.
    static bool setValues(const HPlug& plug, const std::vector<std::string>& texts, const std::string& type,
                          std::string& error);
    // A plug's value as read through its connections: an int for booleans, integers and enums, a
    // double, a string, 16 doubles for a matrix, the children's doubles for a compound.
    static bool value(const HPlug& plug, HValue& out, std::string& error);
};

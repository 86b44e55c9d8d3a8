// HSceneBuilder: short ways to build test scenes in the host's scene, for the stand-in's tests and the
// plug-in's: hierarchy nodes, a transform with its shape, values, keyed channels, user attributes, a
// camera with a look-at group. Scene text (HSceneFile::load) builds the rest.
//
// Every maker takes exact names and returns an empty path or a null object when it cannot make what
// it was asked for (a name in use, an unknown parent, a plug that does not exist); values are in the
// scene's internal units (centimetres, radians, seconds).
#pragma once

#include "sornapi/hdagpath.h"
#include "sornapi/hfnanimcurve.h"
#include "sornapi/hmath.h"
#include "sornapi/hobject.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class HSceneBuilder
{
public:
    // A hierarchy node of any kind under parent (the empty path: the top).
    static HDagPath dag(HFn::Type kind, const std::string& name, const HDagPath& parent = HDagPath());
    static HDagPath transform(const std::string& name, const HDagPath& parent = HDagPath());
    static HDagPath joint(const std::string& name, const HDagPath& parent = HDagPath());
    // A transform named name with one shape of kind named name + "Shape"; returns the transform's path.
    static HDagPath shaped(HFn::Type kind, const std::string& name, const HDagPath& parent = HDagPath());
    // A node outside the hierarchy.
    static HObject node(HFn::Type kind, const std::string& name);

    // Sets a plug ("node.attribute", a name as getAttr takes it) to its values, as setAttr would.
    static bool set(const std::string& plug, std::initializer_list<double> values);
    static bool setTRS(const HDagPath& path, const HVector& translate, const HVector& rotate,
                       const HVector& scale);
    // Keys a plug at (seconds, value) pairs with one tangent type for both sides; returns the curve.
    static HObject animate(const std::string& plug, const std::vector<std::pair<double, double>>& keys,
                           HFnAnimCurve::TangentType type = HFnAnimCurve::kTangentSmooth);
    // Adds a numeric user attribute (HFnNumericAttribute::create) to a node; returns the attribute.
    static HObject addNumeric(const std::string& node, const std::string& longName,
                              const std::string& shortName, HFnNumericData::Type type,
                              double defaultValue = 0.0);
    // Adds a matrix attribute to a node and sets it.
    static HObject addMatrix(const std::string& node, const std::string& longName, const HMatrix& value);

    // A look-at group at the top named name holding a camera transform (name + "Camera", with its
    // shape), an aim transform (name + "Aim") and an up transform (name + "Up"), in that order;
    // returns the group's path.
    static HDagPath lookAtCamera(const std::string& name);
};

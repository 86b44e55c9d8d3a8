// The NURBS surface function set and its CV iterator: HFnNurbsSurface (degrees, forms, CV and knot
// counts, knots, CVs) and HItSurfaceCV. The geometry is the shape's own (hgeometry.h).
//
// The stand-in's choices:
// - HFnNurbsSurface attaches like HFnMesh (hfnmesh.h): a surface shape, a path to one, or a surface
//   data object; space 4 takes CVs through the path's inclusive matrix, other spaces give them as held;
// - forms are 1 open, 2 closed, 3 periodic, and 0 and 4 for the invalid ones a scene may hold;
// - a surface has (CVs + degree - 1) knots in each direction;
// - the CV iterator's index is u * (CVs in V) + v; it walks rows: with useURows (the default) a row is
//   one U index with its CVs in V order, rows in U order; otherwise a row is one V index with its CVs in
//   U order. A component of CVs (525) gives the CVs it names instead, in its order (those beyond the
//   surface left out), a new row starting wherever the row's index changes. next() moves on across rows;
//   isRowDone and nextRow let a walk go row by row.
#pragma once

#include "sornapi/hfndependencynode.h"
#include "sornapi/hmath.h"

#include <utility>
#include <vector>

struct HSurfaceData;

class HFnNurbsSurface : public HFnDagNode
{
public:
    enum Form : int
    {
        kInvalid = 0,
        kOpen = 1,
        kClosed = 2,
        kPeriodic = 3,
        kLast = 4,
    };

    HFnNurbsSurface() = default;
    explicit HFnNurbsSurface(const HObject& object, HStatus* status = nullptr);
    explicit HFnNurbsSurface(const HDagPath& path, HStatus* status = nullptr);

    // Makes a surface shape under parent (a null object: at the top with a transform of its own, which
    // is returned) from CVs numbered u * (CVs in V) + v, the CV counts following from the knot counts
    // and degrees; a surface that does not check out (hgeometry.h) makes nothing. The CVs keep their
    // weights (w), as a rational surface does.
    HObject create(const HPointArray& controlVertices, const HDoubleArray& uKnotSequences,
                   const HDoubleArray& vKnotSequences, unsigned degreeInU, unsigned degreeInV, Form formU, Form formV,
                   bool createRational, const HObject& parent = HObject(), HStatus* status = nullptr);

    int degreeU(HStatus* status = nullptr) const;
    int degreeV(HStatus* status = nullptr) const;
    Form formInU(HStatus* status = nullptr) const;
    Form formInV(HStatus* status = nullptr) const;
    int numCVsInU(HStatus* status = nullptr) const;
    int numCVsInV(HStatus* status = nullptr) const;
    int numKnotsInU(HStatus* status = nullptr) const;
    int numKnotsInV(HStatus* status = nullptr) const;
    double knotInU(int index, HStatus* status = nullptr) const;
    double knotInV(int index, HStatus* status = nullptr) const;
    HStatus getKnotsInU(HDoubleArray& knots) const;
    HStatus getKnotsInV(HDoubleArray& knots) const;
    HStatus getCV(int u, int v, HPoint& point, HSpace::Space space = HSpace::kObject) const;
    HStatus getCVs(HPointArray& points, HSpace::Space space = HSpace::kObject) const;

protected:
    friend class HItSurfaceCV;
    bool accepts(const HObject& object) const override;
    const HSurfaceData* data() const;
};

class HItSurfaceCV
{
public:
    explicit HItSurfaceCV(const HObject& surface, bool useURows = true, HStatus* status = nullptr);
    HItSurfaceCV(const HDagPath& path, const HObject& component = HObject(), bool useURows = true,
                 HStatus* status = nullptr);

    HStatus reset();
    bool isDone(HStatus* status = nullptr) const;
    HStatus next();
    bool isRowDone(HStatus* status = nullptr) const;
    HStatus nextRow();
    int index(HStatus* status = nullptr) const;
    HStatus getIndex(int& u, int& v) const;
    HPoint position(HSpace::Space space = HSpace::kObject, HStatus* status = nullptr) const;

private:
    void build(const HObject& component, bool& ok);
    void startRow(std::size_t at);

    HFnNurbsSurface mSurface;
    bool mURows;
    std::vector<std::pair<int, int>> mCVs;
    std::size_t mAt = 0;
    std::size_t mRowEnd = 0;
};

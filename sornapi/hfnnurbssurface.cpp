/*
 * Builds a NURBS surface shape in the scene, reads its degrees, knots and CVs back, and walks the
 * CVs row by row or flat. Reads of the surface go through data(), which looks the geometry up
 * again on each call, so an unattached function set fails instead of using an old pointer. The
 * iterator lists its (u, v) pairs once, at construction, then moves a current position and a row
 * end through that list. CV positions are fetched only when asked for.
 */
#include "sornapi/hfnnurbssurface.h"

#include <algorithm>

#include "sornapi/hscene.h"

namespace
{
bool inSurfaceRange(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}
} // namespace

HObject HFnNurbsSurface::create(const HPointArray& controlVertices, const HDoubleArray& uKnotSequences,
                                const HDoubleArray& vKnotSequences, unsigned degreeInU, unsigned degreeInV, Form formU,
                                Form formV, bool, const HObject& parent, HStatus* status)
{
    HSurfaceData surface;
    // The cap comes before the cast: 4294967295 would otherwise turn into a negative degree, but
    // here becomes 64.
    surface.degreeU = static_cast<int>(std::min(degreeInU, 64u));
    surface.degreeV = static_cast<int>(std::min(degreeInV, 64u));
    surface.formU = formU;
    surface.formV = formV;
    surface.knotsU = uKnotSequences.items();
    surface.knotsV = vKnotSequences.items();
    // Eight knots of degree 3 give 8 - 3 + 1 = 6 CVs. The size becomes an int before the
    // subtraction, so too few knots give a count below 1, refused below, instead of wrapping
    // round.
    surface.cvsU = static_cast<int>(surface.knotsU.size()) - surface.degreeU + 1;
    surface.cvsV = static_cast<int>(surface.knotsV.size()) - surface.degreeV + 1;
    surface.cvs = controlVertices.items();
    std::string ignored;
    // Checking ahead of createKind means a refused surface leaves no node behind.
    if (surface.cvsU < 1 || surface.cvsV < 1 || !HSurfaceData::check(surface, ignored))
        return hAnswer(status, false, HObject());
    const HObject made = createKind(HFn::kNurbsSurface, parent, status);
    if (made.isNull()) return made;
    *hostScene().node(made)->surface = std::move(surface);
    return parent.isNull() ? HFnDagNode(made).parent(0) : made;
}

HFnNurbsSurface::HFnNurbsSurface(const HObject& object, HStatus* status)
{
    attachObject(object, status);
}

HFnNurbsSurface::HFnNurbsSurface(const HDagPath& path, HStatus* status)
{
    attachPath(path, status, true);
}

bool HFnNurbsSurface::accepts(const HObject& object) const
{
    const HSceneNode* n = hostScene().geometryNode(object);
    return n && n->surface;
}

// The geometry stays owned by its scene node; use the pointer within the call and do not store it.
// Null means unattached, or a node without a surface.
const HSurfaceData* HFnNurbsSurface::data() const
{
    const HSceneNode* n = attached() ? hostScene().geometryNode(mObject) : nullptr;
    return n ? n->surface.get() : nullptr;
}

// Expression may use s, and is evaluated only when s is not null. On failure the getter gives
// Type(): 0 for a count or degree, kInvalid for a form.
#define SORN_SURFACE_VALUE(Type, Name, Expression)                                                           \
    Type HFnNurbsSurface::Name(HStatus* status) const                                                        \
    {                                                                                                        \
        const HSurfaceData* s = data();                                                                      \
        return hAnswer(status, s != nullptr, s ? static_cast<Type>(Expression) : Type());                    \
    }

SORN_SURFACE_VALUE(int, degreeU, s->degreeU)
SORN_SURFACE_VALUE(int, degreeV, s->degreeV)
SORN_SURFACE_VALUE(HFnNurbsSurface::Form, formInU, s->formU)
SORN_SURFACE_VALUE(HFnNurbsSurface::Form, formInV, s->formV)
SORN_SURFACE_VALUE(int, numCVsInU, s->cvsU)
SORN_SURFACE_VALUE(int, numCVsInV, s->cvsV)
SORN_SURFACE_VALUE(int, numKnotsInU, s->knotsU.size())
SORN_SURFACE_VALUE(int, numKnotsInV, s->knotsV.size())

#undef SORN_SURFACE_VALUE

double HFnNurbsSurface::knotInU(int index, HStatus* status) const
{
    const HSurfaceData* s = data();
    // A failed read gives 0.0, which can also be a real knot value, so only the status tells them
    // apart.
    const bool ok = s && inSurfaceRange(index, s->knotsU.size());
    return hAnswer(status, ok, ok ? s->knotsU[static_cast<std::size_t>(index)] : 0.0);
}

double HFnNurbsSurface::knotInV(int index, HStatus* status) const
{
    const HSurfaceData* s = data();
    const bool ok = s && inSurfaceRange(index, s->knotsV.size());
    return hAnswer(status, ok, ok ? s->knotsV[static_cast<std::size_t>(index)] : 0.0);
}

HStatus HFnNurbsSurface::getKnotsInU(HDoubleArray& knots) const
{
    const HSurfaceData* s = data();
    if (!s) return HStatus::kFailure;
    knots = HDoubleArray(s->knotsU);
    return HStatus::kSuccess;
}

HStatus HFnNurbsSurface::getKnotsInV(HDoubleArray& knots) const
{
    const HSurfaceData* s = data();
    if (!s) return HStatus::kFailure;
    knots = HDoubleArray(s->knotsV);
    return HStatus::kSuccess;
}

HStatus HFnNurbsSurface::getCV(int u, int v, HPoint& point, HSpace::Space space) const
{
    const HSurfaceData* s = data();
    if (!s || !inSurfaceRange(u, static_cast<std::size_t>(s->cvsU)) ||
        !inSurfaceRange(v, static_cast<std::size_t>(s->cvsV)))
        return HStatus::kFailure;
    // With 4 CVs in V, CV (2, 1) is entry 2 * 4 + 1 = 9. A failed call returns before this and
    // leaves point as it was.
    point =
        s->cvs[static_cast<std::size_t>(u) * static_cast<std::size_t>(s->cvsV) + static_cast<std::size_t>(v)];
    if (space == HSpace::kWorld && mPath.isValid()) point = point * mPath.inclusiveMatrix();
    return HStatus::kSuccess;
}

HStatus HFnNurbsSurface::getCVs(HPointArray& points, HSpace::Space space) const
{
    const HSurfaceData* s = data();
    if (!s) return HStatus::kFailure;
    // The matrix is worked out once for the whole list.
    const HMatrix m = space == HSpace::kWorld && mPath.isValid() ? mPath.inclusiveMatrix() : HMatrix();
    std::vector<HPoint> out;
    out.reserve(s->cvs.size());
    for (const HPoint& p : s->cvs)
        out.push_back(p * m);
    points = HPointArray(std::move(out));
    return HStatus::kSuccess;
}

HItSurfaceCV::HItSurfaceCV(const HObject& surface, bool useURows, HStatus* status)
    : mSurface(surface), mURows(useURows)
{
    bool ok = false;
    build(HObject(), ok);
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
}

HItSurfaceCV::HItSurfaceCV(const HDagPath& path, const HObject& component, bool useURows, HStatus* status)
    : mSurface(path), mURows(useURows)
{
    bool ok = false;
    build(component, ok);
    if (status) *status = ok ? HStatus::kSuccess : HStatus::kFailure;
}

// Runs once per iterator, from the constructors. An early return leaves the list empty and both
// positions at 0, so isDone is true at once.
void HItSurfaceCV::build(const HObject& component, bool& ok)
{
    const HSurfaceData* s = mSurface.data();
    ok = s != nullptr;
    if (!ok) return;
    if (!component.isNull())
    {
        const HComponentData* part = hostScene().component(component);
        // A component of another kind fails; it does not fall back to the whole surface.
        ok = part && part->kind == HFn::kSurfaceCVComponent;
        if (!ok) return;
        for (std::size_t i = 0; i < part->first.size(); ++i)
            if (part->first[i] < s->cvsU && part->second[i] < s->cvsV)
                mCVs.emplace_back(part->first[i], part->second[i]);
    }
    else
    {
        const int rows = mURows ? s->cvsU : s->cvsV;
        const int columns = mURows ? s->cvsV : s->cvsU;
        // For 2 CVs in U and 3 in V, U rows give (0,0), (0,1), (0,2), (1,0) and so on; V rows give
        // (0,0), (1,0), (0,1), (1,1) and so on.
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                mCVs.push_back(mURows ? std::make_pair(row, column) : std::make_pair(column, row));
    }
    startRow(0);
}

void HItSurfaceCV::startRow(std::size_t at)
{
    mAt = at;
    mRowEnd = at;
    auto rowOf = [&](std::size_t i) { return mURows ? mCVs[i].first : mCVs[i].second; };
    // With U rows, the list (0,0), (0,1), (2,1) started at 0 ends its row at 2. The size test
    // comes first, so an empty list or a start at the end reads no entry.
    while (mRowEnd < mCVs.size() && rowOf(mRowEnd) == rowOf(at))
        ++mRowEnd;
}

HStatus HItSurfaceCV::reset()
{
    // Rewinds the existing list without rebuilding it, even when the surface is gone and the
    // answer is failure.
    startRow(0);
    return mSurface.data() ? HStatus::kSuccess : HStatus::kFailure;
}

bool HItSurfaceCV::isDone(HStatus* status) const
{
    return hAnswer(status, true, mAt >= mCVs.size());
}

HStatus HItSurfaceCV::next()
{
    if (isDone()) return HStatus::kFailure;
    // mRowEnd stays put, so isRowDone turns true once the row's last CV is passed.
    ++mAt; // a flat walk goes on past the row's end
    return HStatus::kSuccess;
}

bool HItSurfaceCV::isRowDone(HStatus* status) const
{
    return hAnswer(status, true, mAt >= mRowEnd);
}

HStatus HItSurfaceCV::nextRow()
{
    // On the last row this moves to the end of the list, so isDone also becomes true and an outer
    // loop over rows stops.
    if (mRowEnd >= mCVs.size())
    {
        mAt = mCVs.size();
        return HStatus::kFailure;
    }
    startRow(mRowEnd);
    return HStatus::kSuccess;
}

int HItSurfaceCV::index(HStatus* status) const
{
    const HSurfaceData* s = mSurface.data();
    // The pair is checked against the present counts, since the surface may have changed after the
    // list was built. isDone must come before the reads of mCVs[mAt].
    const bool ok = s && !isDone() && mCVs[mAt].first < s->cvsU && mCVs[mAt].second < s->cvsV;
    return hAnswer(status, ok, ok ? mCVs[mAt].first * s->cvsV + mCVs[mAt].second : -1);
}

HStatus HItSurfaceCV::getIndex(int& u, int& v) const
{
    // index() serves as the validity test; on failure u and v keep their values.
    if (index() < 0) return HStatus::kFailure;
    u = mCVs[mAt].first;
    v = mCVs[mAt].second;
    return HStatus::kSuccess;
}

HPoint HItSurfaceCV::position(HSpace::Space space, HStatus* status) const
{
    HPoint point;
    const HStatus read = index() < 0 ? HStatus(HStatus::kFailure)
                                     : mSurface.getCV(mCVs[mAt].first, mCVs[mAt].second, point, space);
    if (status) *status = read;
    return point;
}

// NURBS surfaces and patches of both versions: their fields in the "Model" block (control points
// through the geometry pivot, with the NURBS weights), the flipped copy written in place
// of a surface that asks for one, and the reader's checks. Counts from the file are checked before
// anything is sized by them: a count that is negative, overflows, or exceeds what the "Points"
// field holds is refused with a count error and allocates nothing.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxnurb.h"
#include "geometry/yryxpatch.h"
#include "io/ystreamoptionsryx.h"
#include "ryxfile/iryxobject.h"
#include "ryxformat/yryxformatfields.h"
#include "ryxformat/yryxmeshfields.h"
#include "ryxformat/yryxreaderryx.h"
#include "ryxformat/yryxwriterryx.h"
#include "ryxformat/yryxwriterryx6.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

namespace
{
const char* const kRyxNurbTypeNames[] = {"Periodic", "Closed", "Open"};
const char* const kRyxPatchTypeNames[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};

// Every control point as (x, y, z, 1) times the pivot, x', y', z' and, when weight, the point's own
// weight; one no reader takes (not above 0.00001: a point never given one) is written as 1.0.
void WriteSurfacePoints(IRyxObject& file, const YRyxGeometryBase& geometry, const YRyxXMatrix& pivot, bool weight)
{
    const YRyxVector4* points = geometry.GetControlPoints();
    file.FieldWriteBegin("Points");
    for (int i = 0; i < geometry.GetControlPointsCount(); ++i)
    {
        for (int c = 0; c < 3; ++c)
            file.FieldWriteD(YRyxThroughPivot(points[i], pivot, c));
        if (weight) file.FieldWriteD(points[i].mData[3] > 0.00001 ? points[i].mData[3] : 1.0);
    }
    file.FieldWriteEnd();
}

void WriteIntPair(IRyxObject& file, const char* name, int a, int b)
{
    file.FieldWriteBegin(name);
    file.FieldWriteI(a);
    file.FieldWriteI(b);
    file.FieldWriteEnd();
}

// Reads the next two ints of the named field; false when it is absent.
bool ReadIntPair(IRyxObject& file, const char* name, int& a, int& b)
{
    if (!file.FieldReadBegin(name)) return false;
    a = file.FieldReadI();
    b = file.FieldReadI();
    file.FieldReadEnd();
    return true;
}

// The number of values of the first "Points" field of the block; 0 without one. (Selecting an
// instance by number uses it up: the points are then read from that instance by number too.)
int PointValueCount(IRyxObject& file)
{
    if (!file.FieldReadBegin("Points", 0)) return 0;
    const int count = file.FieldReadGetCount();
    file.FieldReadEnd();
    return count;
}

// Whether a grid of u by v points, width values each, is one a "Points" field of that many values
// could nearly fill (a field short of a point still sizes the grid, and is refused by its own
// check): no negative count, no product beyond an int, and each direction alone no larger than
// the field either (a direction sizes its own vectors even when the other is 0).
bool GridFits(int u, int v, int width, int values)
{
    if (u < 0 || v < 0) return false;
    const int64_t points = int64_t(u) * int64_t(v);
    const int64_t bound = (int64_t(values) + width - 1) / width;
    return points <= bound && u <= values && v <= values;
}

// A type name compared without case; -1 when the name is none of the table's.
template <size_t N> int TypeOf(const char* name, const char* const (&names)[N])
{
    const YString text(name != nullptr ? name : "");
    for (size_t i = 0; i < N; ++i)
        if (text.CompareNoCase(names[i]) == 0) return int(i);
    return -1;
}

void SetError(IRyxObject& file, int id, const char* message)
{
    file.GetError().SetLastError(id, message);
}
} // namespace

// ---- writers ----

void YRyxWriterRyxBase::WriteYRyxNurb(YRyxNode& node)
{
    YRyxNurb* nurb = node.GetNurb();
    if (nurb == nullptr) return;
    if (IsVersion5())
        static_cast<YRyxWriterRyx*>(this)->WriteYRyxNurb(*nurb);
    else
        static_cast<YRyxWriterRyx6*>(this)->WriteYRyxNurb(*nurb);
}

void YRyxWriterRyxBase::WriteYRyxPatch(YRyxNode& node)
{
    YRyxPatch* patch = node.GetPatch();
    if (patch == nullptr) return;
    if (IsVersion5())
        static_cast<YRyxWriterRyx*>(this)->WriteYRyxPatch(*patch);
    else
        static_cast<YRyxWriterRyx6*>(this)->WriteYRyxPatch(*patch);
}

void YRyxWriterRyxBase::WriteYRyxNurbFields(YRyxNurb& nurb, const std::function<void(YRyxGeometry&)>& geometry, bool version5)
{
    if (nurb.GetControlPointsCount() <= 0) return;
    YRyxNodeAttribute::Hold hold(&nurb);
    // A surface that asks for a flip is written as its flipped copy, geometry data and all.
    YRyxNurb* copy = nullptr;
    if (nurb.GetApplyFlipUV() || nurb.GetApplyFlipLinks())
    {
        if (YRyxGeometryConverter* converter = m_manager.CreateYRyxGeometryConverter())
        {
            copy = converter->FlipNurb(&nurb, nurb.GetApplyFlipUV(), nurb.GetApplyFlipLinks());
            m_manager.DestroyYRyxGeometryConverter(converter);
        }
    }
    YRyxNurb& written = copy != nullptr ? *copy : nurb;
    IRyxObject& file = *m_file;
    YRyxWriteField(file, "Type", "Nurb");
    if (version5) geometry(written);
    YRyxWriteField(file, "NurbVersion", 100);
    file.FieldWriteBegin("SurfaceDisplay");
    file.FieldWriteI(int(written.GetSurfaceMode()));
    file.FieldWriteI(written.GetUStep());
    file.FieldWriteI(written.GetVStep());
    file.FieldWriteEnd();
    WriteIntPair(file, "NurbOrder", int(written.GetUOrder()), int(written.GetVOrder()));
    WriteIntPair(file, "Dimensions", written.GetUCount(), written.GetVCount());
    WriteIntPair(file, "Step", written.GetUStep(), written.GetVStep());
    file.FieldWriteBegin("Form");
    for (int type : {int(written.GetUType()), int(written.GetVType())})
        file.FieldWriteC(type >= 0 && type < 3 ? kRyxNurbTypeNames[type] : "");
    file.FieldWriteEnd();
    YRyxXMatrix pivot;
    written.GetPivot(pivot);
    WriteSurfacePoints(file, written, pivot, true);
    const auto writeInts = [&](const char* name, const int* values, int count)
    {
        file.FieldWriteBegin(name);
        for (int i = 0; values != nullptr && i < count; ++i)
            file.FieldWriteI(values[i]);
        file.FieldWriteEnd();
    };
    const auto writeReals = [&](const char* name, const double* values, int count)
    {
        file.FieldWriteBegin(name);
        for (int i = 0; values != nullptr && i < count; ++i)
            file.FieldWriteD(values[i]);
        file.FieldWriteEnd();
    };
    writeInts("MultiplicityU", written.GetUMultiplicityVector(), written.GetUCount());
    writeInts("MultiplicityV", written.GetVMultiplicityVector(), written.GetVCount());
    writeReals("KnotVectorU", written.GetUKnotVector(), written.GetUKnotCount());
    writeReals("KnotVectorV", written.GetVKnotVector(), written.GetVKnotCount());
    if (version5)
        YRyxWriteField(file, "Materials", written.GMC(0));
    else
        geometry(written);
    if (copy != nullptr) m_manager.DestroyYRyxNodeAttribute(copy);
}

void YRyxWriterRyxBase::WriteYRyxPatchFields(YRyxPatch& patch, const std::function<void(YRyxGeometry&)>& geometry, bool version5)
{
    if (patch.GetControlPointsCount() <= 0) return;
    YRyxNodeAttribute::Hold hold(&patch);
    IRyxObject& file = *m_file;
    YRyxWriteField(file, "Type", "Patch");
    if (version5) geometry(patch);
    YRyxWriteField(file, "PatchVersion", 100);
    file.FieldWriteBegin("SurfaceDisplay");
    file.FieldWriteI(int(patch.GetSurfaceMode()));
    file.FieldWriteI(patch.GetUStep());
    file.FieldWriteI(patch.GetVStep());
    file.FieldWriteEnd();
    file.FieldWriteBegin("PatchType");
    WriteYRyxPatchTypeValue(file, patch.GetUType());
    WriteYRyxPatchTypeValue(file, patch.GetVType());
    file.FieldWriteEnd();
    WriteIntPair(file, "Dimensions", patch.GetUCount(), patch.GetVCount());
    WriteIntPair(file, "Step", patch.GetUStep(), patch.GetVStep());
    WriteIntPair(file, "Closed", patch.GetUClosed(), patch.GetVClosed());
    WriteIntPair(file, "UCapped", patch.GetUCappedBottom(), patch.GetUCappedTop());
    WriteIntPair(file, "VCapped", patch.GetVCappedBottom(), patch.GetVCappedTop());
    YRyxXMatrix pivot;
    patch.GetPivot(pivot);
    WriteSurfacePoints(file, patch, pivot, false);
    if (version5)
        YRyxWriteField(file, "Materials", patch.GMC(0));
    else
        geometry(patch);
}

void YRyxWriterRyxBase::WriteYRyxPatchTypeValue(IRyxObject& file, int type)
{
    if (type >= 0 && type < 5) file.FieldWriteC(kRyxPatchTypeNames[type]);
}

void YRyxWriterRyx6::WriteYRyxNurb(YRyxNurb& nurb)
{
    WriteYRyxNurbFields(nurb, [&](YRyxGeometry& geometry) { WriteYRyxGeometry(geometry); }, false);
}
void YRyxWriterRyx6::WriteYRyxPatch(YRyxPatch& patch)
{
    WriteYRyxPatchFields(patch, [&](YRyxGeometry& geometry) { WriteYRyxGeometry(geometry); }, false);
}
void YRyxWriterRyx6::WriteYRyxPatchType(YRyxPatch&, int type)
{
    WriteYRyxPatchTypeValue(*m_file, type);
}
void YRyxWriterRyx::WriteYRyxNurb(YRyxNurb& nurb)
{
    WriteYRyxNurbFields(nurb, [&](YRyxGeometry& geometry) { WriteYRyxGeometry(geometry); }, true);
}
void YRyxWriterRyx::WriteYRyxPatch(YRyxPatch& patch)
{
    WriteYRyxPatchFields(patch, [&](YRyxGeometry& geometry) { WriteYRyxGeometry(geometry); }, true);
}
void YRyxWriterRyx::WriteYRyxPatchType(YRyxPatch&, int type)
{
    WriteYRyxPatchTypeValue(*m_file, type);
}

// ---- reader ----

bool YRyxReaderRyx::ReadYRyxNurb(YRyxNurb& nurb)
{
    YRyxNodeAttribute::Hold hold(&nurb);
    IRyxObject& file = *m_file;
    bool ok = true;
    const auto fail = [&](int id, const char* message)
    {
        SetError(file, id, message);
        ok = false;
    };
    if (file.FieldReadBegin("NurbVersion")) file.FieldReadEnd();
    int uOrder = 0, vOrder = 0;
    const bool orders = ReadIntPair(file, "NurbOrder", uOrder, vOrder);
    int types[2] = {0, 0};
    if (file.FieldReadBegin("Form"))
    {
        for (int& type : types)
        {
            type = TypeOf(file.FieldReadC(), kRyxNurbTypeNames);
            if (type < 0)
            {
                type = 0;
                fail(YRyx::eInvalidData, "Type of nurb unknown (invalid data).");
            }
        }
        file.FieldReadEnd();
    }
    if (file.FieldReadBegin("SurfaceDisplay"))
    {
        nurb.SetSurfaceMode(YRyxNurb::ESurfaceMode(file.FieldReadI()));
        const int u = file.FieldReadI();
        nurb.SetStep(u, file.FieldReadI());
        file.FieldReadEnd();
    }
    int uStep = 0, vStep = 0;
    if (ReadIntPair(file, "Step", uStep, vStep)) nurb.SetStep(uStep, vStep);
    // Orders and dimensions size the vectors: negative or oversized values are refused before.
    int uCount = 0, vCount = 0;
    const bool dimensions = ReadIntPair(file, "Dimensions", uCount, vCount);
    const int values = PointValueCount(file);
    const bool ordersFit = !orders || (uOrder >= 0 && vOrder >= 0);
    if (!ordersFit || (dimensions && !GridFits(uCount, vCount, 4, values)))
    {
        fail(YRyx::eCountError, "Control point definition error (wrong number of data).");
        return false;
    }
    if (orders && !nurb.SetOrder(unsigned(uOrder), unsigned(vOrder)))
    {
        fail(YRyx::eCountError, "Control point definition error (wrong number of data).");
        return false;
    }
    if (dimensions && !nurb.InitControlPoints(uCount, YRyxNurb::ENurbType(types[0]), vCount, YRyxNurb::ENurbType(types[1])))
    {
        // Counts and orders that fit were refused by the allocator: the read fails for memory.
        YRequireGrowth(!nurb.OrdersFitGrid(uCount, vCount));
        fail(YRyx::eCountError, "Control point definition error (wrong number of data).");
        return false;
    }
    const int points = nurb.GetUCount() * nurb.GetVCount();
    if (file.FieldReadBegin("Points", 0))
    {
        if (int64_t(file.FieldReadGetCount()) == int64_t(points) * 4 && points == nurb.GetControlPointsCount())
        {
            YRyxVector4* stored = nurb.GetControlPoints();
            bool weightsFit = true;
            for (int i = 0; i < points; ++i)
            {
                for (double& value : stored[i].mData)
                    value = file.FieldReadD();
                if (!(stored[i].mData[3] > 0.00001)) weightsFit = false;
            }
            if (!weightsFit) fail(YRyx::eInvalidData, "Weight of control point must be greater than 0 (invalid data).");
        }
        else
            fail(YRyx::eCountError, "Control point definition error (wrong number of data).");
        file.FieldReadEnd();
    }
    const auto readMultiplicity = [&](const char* name, int* vector, int count, const char* message)
    {
        if (!file.FieldReadBegin(name)) return;
        if (file.FieldReadGetCount() == count)
        {
            for (int i = 0; vector != nullptr && i < count; ++i)
                vector[i] = file.FieldReadI();
        }
        else
            fail(YRyx::eCountError, message);
        file.FieldReadEnd();
    };
    readMultiplicity("MultiplicityU", nurb.GetUMultiplicityVector(), nurb.GetUCount(),
                     "Multiplicity U definition error (wrong number of data).");
    readMultiplicity("MultiplicityV", nurb.GetVMultiplicityVector(), nurb.GetVCount(),
                     "Multiplicity V definition error (wrong number of data).");
    const auto readKnots = [&](const char* name, double* vector, int count, const char* message)
    {
        if (!file.FieldReadBegin(name)) return;
        if (file.FieldReadGetCount() == count && (vector != nullptr || count == 0))
        {
            for (int i = 0; i < count; ++i)
                vector[i] = file.FieldReadD();
        }
        else
            fail(YRyx::eCountError, message);
        file.FieldReadEnd();
    };
    readKnots("KnotVectorU", nurb.GetUKnotVector(), nurb.GetUKnotCount(), "U knot vector definition error (wrong number of data).");
    readKnots("KnotVectorV", nurb.GetVKnotVector(), nurb.GetVKnotCount(), "V knot vector definition error (wrong number of data).");
    ReadYRyxSurfaceGeometry(nurb);
    return ok;
}

bool YRyxReaderRyx::ReadYRyxPatch(YRyxPatch& patch)
{
    YRyxNodeAttribute::Hold hold(&patch);
    IRyxObject& file = *m_file;
    if (file.FieldReadBegin("PatchVersion")) file.FieldReadEnd();
    int types[2] = {YRyxPatch::eLinear, YRyxPatch::eLinear};
    if (file.FieldReadBegin("PatchType"))
    {
        for (int& type : types)
            type = ReadYRyxPatchType();
        file.FieldReadEnd();
    }
    int uCount = 0, vCount = 0;
    if (ReadIntPair(file, "Dimensions", uCount, vCount))
    {
        // The only check: a grid of more points than "Points" has values is refused before it is
        // sized (a shorter field reads its missing values as 0).
        if (GridFits(uCount, vCount, 1, PointValueCount(file)))
        {
            patch.InitControlPoints(uCount, YRyxPatch::EPatchType(types[0]), vCount, YRyxPatch::EPatchType(types[1]));
            YRequireGrowth(int64_t(patch.GetControlPointsCount()) == int64_t(std::max(uCount, 0)) * std::max(vCount, 0));
        }
        else
            SetError(file, YRyx::eCountError, "Control point definition error (wrong number of data).");
    }
    if (file.FieldReadBegin("SurfaceDisplay"))
    {
        patch.SetSurfaceMode(YRyxPatch::ESurfaceMode(file.FieldReadI()));
        const int u = file.FieldReadI();
        patch.SetStep(u, file.FieldReadI());
        file.FieldReadEnd();
    }
    int a = 0, b = 0;
    if (ReadIntPair(file, "Step", a, b)) patch.SetStep(a, b);
    if (ReadIntPair(file, "Closed", a, b)) patch.SetClosed(a != 0, b != 0);
    if (ReadIntPair(file, "UCapped", a, b)) patch.SetUCapped(a != 0, b != 0);
    if (ReadIntPair(file, "VCapped", a, b)) patch.SetVCapped(a != 0, b != 0);
    if (file.FieldReadBegin("Points", 0))
    {
        YRyxVector4* points = patch.GetControlPoints();
        for (int i = 0; i < patch.GetControlPointsCount(); ++i)
        {
            for (int c = 0; c < 3; ++c)
                points[i].mData[c] = file.FieldReadD();
            points[i].mData[3] = 1.0;
        }
        file.FieldReadEnd();
    }
    ReadYRyxSurfaceGeometry(patch);
    return true;
}

int YRyxReaderRyx::ReadYRyxPatchType()
{
    const int type = TypeOf(m_file->FieldReadC(), kRyxPatchTypeNames);
    return type >= 0 && type < 4 ? type : int(YRyxPatch::eLinear);
}

void YRyxReaderRyx::ReadYRyxSurfaceGeometry(YRyxGeometry& geometry)
{
    if (m_file->IsBeforeVersion6())
    {
        ReadYRyxGeometry(geometry);
        return;
    }
    ReadLayerElements(geometry);
    ReadYRyxGeometryLinks(geometry);
    ReadYRyxGeometryShapes(geometry);
}

} // namespace ryxsdk_600

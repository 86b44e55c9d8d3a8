// Geometry utilities: box fitting, polygon triangulation, look-at conversions.
#include "foundation/ygeomutils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ryxsdk_600
{

namespace
{

constexpr double kDegToRad = 0.017453292519943295;

void Cross(double* out, const double* a, const double* b)
{
    double x = a[1] * b[2] - a[2] * b[1];
    double y = a[2] * b[0] - a[0] * b[2];
    double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace

void YFitBoxInBox(double w, double h, double targetX, double targetY, double targetW, double targetH,
                  bool centre, bool resize, bool keepRatio, bool fill, bool /*unused*/, double* outX,
                  double* outY, double* outW, double* outH)
{
    double width = w, height = h;
    if (resize)
    {
        if (!keepRatio)
        {
            width = targetW;
            height = targetH;
        }
        else
        {
            double ratio = w / h, targetRatio = targetW / targetH;
            // fit inside the target, or with fill cover it
            bool byWidth = fill ? ratio < targetRatio : ratio > targetRatio;
            double k = byWidth ? targetW / w : targetH / h;
            width = k * w;
            height = k * h;
        }
    }
    double x = targetX, y = targetY;
    if (centre)
    {
        x = targetX + (targetW - width) * 0.5;
        y = targetY + (targetH - height) * 0.5;
    }
    if (outX) *outX = x;
    if (outY) *outY = y;
    if (outW) *outW = width;
    if (outH) *outH = height;
}

int YTriangulation(int* out, int n)
{
    out[0] = 0;
    out[1] = 1;
    out[2] = 2;
    int written = 1;
    int* next = out + 3;
    int back = 0, hi = n - 1;
    for (int lo = 3; lo <= hi && written < n - 2; ++lo)
    {
        next[0] = lo - 1;
        next[1] = lo;
        next[2] = back;
        next += 3;
        if (++written >= n - 2) break;
        next[0] = back;
        next[1] = lo;
        next[2] = hi;
        next += 3;
        ++written;
        back = hi;
        --hi;
    }
    return n - 2;
}

int YTriangulatePolygon(int* out, const double* xyz, int n)
{
    if (n < 3) return 0;
    // Newell's normal: its largest axis is the one the polygon is seen flattest along.
    double normal[3] = {0, 0, 0};
    double scale = 0;
    for (int i = 0; i < n; ++i)
    {
        const double* a = xyz + 3 * i;
        const double* b = xyz + 3 * ((i + 1) % n);
        for (int k = 0; k < 3; ++k)
        {
            normal[k] += (a[(k + 1) % 3] - b[(k + 1) % 3]) * (a[(k + 2) % 3] + b[(k + 2) % 3]);
            scale = std::max(scale, std::fabs(a[k] - xyz[k]));
        }
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
    const double eps = 1e-12 * scale * scale;
    if (!(std::fabs(normal[axis]) > eps)) return YTriangulation(out, n); // no area to stay inside of
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double sign = normal[axis] > 0 ? 1.0 : -1.0;
    // Twice the area of (a, b, c) in the polygon's plane, positive when it turns as the polygon does.
    const auto turn = [&](int a, int b, int c)
    {
        const double *A = xyz + 3 * a, *B = xyz + 3 * b, *C = xyz + 3 * c;
        return sign * ((B[u] - A[u]) * (C[v] - A[v]) - (B[v] - A[v]) * (C[u] - A[u]));
    };
    bool convex = true;
    for (int i = 0; i < n && convex; ++i)
        convex = turn((i + n - 1) % n, i, (i + 1) % n) >= -eps;
    // Clipping ears costs the square of the corners: a polygon of more corners than any modelled
    // one is split as a convex one, so that a hostile file cannot stall a write.
    constexpr int kMostCornersClipped = 4096;
    if (convex || n > kMostCornersClipped) return YTriangulation(out, n);

    std::vector<int> left(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        left[static_cast<size_t>(i)] = i;
    const auto same = [&](int a, int b)
    { return xyz[3 * a + u] == xyz[3 * b + u] && xyz[3 * a + v] == xyz[3 * b + v]; };
    int* next = out;
    size_t start = 0; // the search goes on beside the last ear, where the next one usually is
    while (left.size() > 3)
    {
        const size_t m = left.size();
        size_t ear = m, best = 0;
        double bestTurn = -INFINITY;
        for (size_t s = 0; s < m && ear == m; ++s)
        {
            const size_t i = (start + s) % m;
            const int a = left[(i + m - 1) % m], b = left[i], c = left[(i + 1) % m];
            const double t = turn(a, b, c);
            if (t > bestTurn) bestTurn = t, best = i;
            if (t <= eps) continue;
            // No reflex corner within the ear or on its edges (one on the new edge would leave
            // the next ear reaching outside).
            bool empty = true;
            for (size_t j = 0; j < m && empty; ++j)
            {
                const int p = left[j];
                if (p == a || p == b || p == c || same(p, a) || same(p, b) || same(p, c)) continue;
                if (turn(left[(j + m - 1) % m], p, left[(j + 1) % m]) >= -eps) continue;
                empty = !(turn(a, b, p) >= -eps && turn(b, c, p) >= -eps && turn(c, a, p) >= -eps);
            }
            if (empty) ear = i;
        }
        // A polygon that crosses itself has no ear left: the corner that turns most goes.
        if (ear == m) ear = best;
        next[0] = left[(ear + m - 1) % m];
        next[1] = left[ear];
        next[2] = left[(ear + 1) % m];
        next += 3;
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(ear));
        start = ear == 0 ? 0 : ear - 1;
    }
    next[0] = left[0];
    next[1] = left[1];
    next[2] = left[2];
    return n - 2;
}

void YLookAtRoll2Transformation(YgeAMatrix& m, const YgeTVector& eye, const YgeTVector& target, double roll,
                                const YgeTVector& up)
{
    double d[3] = {target.X - eye.X, target.Y - eye.Y, target.Z - eye.Z};
    YVNNormalize(d, d, 3);
    double u[3] = {up.X, up.Y, up.Z};
    double s[3], v[3];
    Cross(s, d, u);
    YVNNormalize(s, s, 3);
    Cross(v, s, d);
    double frame[16] = {d[0], d[1], d[2], 0, v[0], v[1], v[2], 0, s[0], s[1], s[2], 0, 0, 0, 0, 1};
    double rollBlock[16];
    YVNSetXYZRotation(rollBlock, roll, 0.0, 0.0);
    std::memcpy(m.mData, YmIdentity, sizeof m.mData);
    // the roll first, then the frame
    YVNRot44MultRot44(m.mData, frame, rollBlock);
    m.mData[12] = eye.X;
    m.mData[13] = eye.Y;
    m.mData[14] = eye.Z;
}

void YTransformation2LookAtRoll(YgeTVector& target, double& roll, YgeTVector& eye, const YgeAMatrix& m)
{
    eye.X = m.mData[12];
    eye.Y = m.mData[13];
    eye.Z = m.mData[14];
    target.X = eye.X + m.mData[0];
    target.Y = eye.Y + m.mData[1];
    target.Z = eye.Z + m.mData[2];
    double angles[3];
    YVNGetXYZRotation(angles, m.mData);
    roll = angles[0];
}

double YVNNormalize(double* dst, const double* src, int count)
{
    double l2 = 0.0;
    for (int i = 0; i < count; ++i)
        l2 += src[i] * src[i];
    if (l2 == 0.0) return 0.0;
    double l = std::sqrt(l2);
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] / l;
    return l;
}

void YVNRot44MultRot44(double* result, const double* a, const double* b)
{
    double t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t[4 * r + c] = b[4 * r] * a[c] + b[4 * r + 1] * a[4 + c] + b[4 * r + 2] * a[8 + c];
    std::memcpy(result, t, sizeof t);
}

void YVNSetXYZRotation(double* m, double x, double y, double z)
{
    x *= kDegToRad;
    y *= kDegToRad;
    z *= kDegToRad;
    double cx = std::cos(x), sx = std::sin(x);
    double cy = std::cos(y), sy = std::sin(y);
    double cz = std::cos(z), sz = std::sin(z);
    m[0] = cz * cy;
    m[1] = sz * cy;
    m[2] = -sy;
    m[3] = 0.0;
    m[4] = cz * sy * sx - sz * cx;
    m[5] = cz * cx + sz * sy * sx;
    m[6] = cy * sx;
    m[7] = 0.0;
    m[8] = cz * sy * cx + sz * sx;
    m[9] = sz * sy * cx - cz * sx;
    m[10] = cy * cx;
    m[11] = 0.0;
    m[12] = m[13] = m[14] = 0.0;
    m[15] = 1.0;
}

void YVNGetXYZRotation(double* out, const double* m)
{
    YmRtoVXYZ(out, m);
}

} // namespace ryxsdk_600

// YRYXSurfaceEvaluator: samples a tensor-product surface of 4 x 4 control blocks, one cubic basis
// matrix per direction, into points and unnormalised normals, and records on request which
// control points weigh on which sample (a weighted mapping). Base of the NURBS evaluator.
//
// Arrays are plain doubles, four per point (X, Y, Z, W), row after row with U fastest; only X, Y
// and Z are read and written. In a direction of c control points, step s and after-step a, a
// segment has n = s * a samples and starts a control points after the previous one:
// - open: (c - order) / a + 1 segments and n * segments + 1 points, the end sample belonging to
//   the last segment only;
// - closed (mode 1): as many segments as start inside the row (segment * a < c, so c segments
//   when a is 1) and n * segments points; the control indices wrap around the row.
// Samples are evaluated segment by segment; each point, and its contribution weights in a
// mapping, go to its grid index (row * X + column).
// Counts below the order (or 0), steps or after-steps below 1, and grids of more than
// kMaxPointCount points are outside the domain: both point counts are 0 and an evaluation
// writes, records and allocates nothing.
#pragma once

#include <cstdint>

namespace ryxsdk_600
{

class YRyxWeightedMapping;

class YRYXSurfaceEvaluator
{
public:
    // Every table of the evaluation holds at most 16 doubles per sample in a 32-bit length.
    static constexpr int64_t kMaxPointCount = INT32_MAX / 16;

    virtual ~YRYXSurfaceEvaluator();
    // Points, tangents and normals into the destination arrays; the contribution weights into
    // the mapping when one is given. False, with nothing written or recorded, outside the domain,
    // without source or destination arrays, or when a table cannot be built.
    virtual bool EvaluateSurface(YRyxWeightedMapping* mapping);
    virtual void SetEvaluationModeU(int mode);
    virtual void SetEvaluationModeV(int mode);
    virtual void SetEvaluationStepU(unsigned step);
    virtual void SetEvaluationStepV(unsigned step);
    virtual bool GetBottomCapU();
    virtual bool GetTopCapU();
    virtual bool GetBottomCapV();
    virtual bool GetTopCapV();
    virtual void SetDestinationArray(double* points);
    virtual int GetCurvePointCountX();
    virtual int GetCurvePointCountY();
    virtual void SetDestinationNormalArray(double* normals);
    virtual void SetSurfaceTensionU(double tension);
    virtual void SetSurfaceTensionV(double tension);
    virtual void SetSourceArray(double* points, unsigned uCount, unsigned vCount);
    virtual void SetAuxSourceArray(int kind, double* data);
    // Table builders, in the order an evaluation calls them; false when a table cannot be built
    // (configuration outside the domain, the heap refuses; for NURBS a zero or non-finite W).
    virtual bool SetBiTable();
    virtual bool SetBjTable();
    virtual bool SetBijTable();
    virtual bool SetBdijTable();
    virtual bool SetBidjTable();
    virtual bool SetOtherTable();
    virtual bool EvaluateSurfaceExactNormal();
    virtual void ComputeBlendingFactor(YRyxWeightedMapping* mapping);
    // Control point numbers ((pointer - base) / stride) and weights (basis, times the
    // multipliers when given) of a 16-point block.
    virtual void ComputeBlendingCV(const double* base, const double* const pointers[16], unsigned stride,
                                   const double basis[16], const double* multipliers, double weights[16],
                                   unsigned indices[16]);
    // Relates every control point of non-zero weight to the destination point.
    virtual void AddBlendingCV(YRyxWeightedMapping* mapping, const double weights[16],
                               const unsigned indices[16], unsigned destination);

    // Deletes the evaluator; the argument has no effect.
    void Destroy(int = 0);

    void SetOrderU(unsigned order);
    void SetOrderV(unsigned order);
    void SetAfterStepU(unsigned afterStep);
    void SetAfterStepV(unsigned afterStep);
    int GetEvaluationModeU() const { return mEvaluationModeU; }
    int GetEvaluationModeV() const { return mEvaluationModeV; }
    // Four coefficients (a, b, c, d of a*u^3 + b*u^2 + c*u + d) per control point of a segment.
    void Set_U_Blending_Parameters(const double basis[16]);
    void Set_V_Blending_Parameters(const double basis[16]);
    void Set_Cap_Flag();
    void Correct_Cap_Normal();

protected:
    YRYXSurfaceEvaluator() = default;
    friend YRYXSurfaceEvaluator* YRYXSurfaceEvaluatorCreate();

    // Sets both cached counts from the configuration, 0 and 0 outside the domain.
    virtual void ComputePointCounts();
    // Builds the tensor table entries a_p * b_q over every pair of rows of two basis tables.
    bool BuildTensorTable(double*& table, const double* a, const double* b);
    // Block of 16 control point addresses: columns first + p, rows firstRow + q, both wrapped.
    void BlockPointers(const double* base, unsigned stride, uint64_t firstColumn, uint64_t firstRow,
                       const double* pointers[16]) const;
    // Writes a point's tangents, the point and its normal Tv x Tu at a grid index.
    void StoreSample(int64_t index, const double* point, const double* tu, const double* tv);
    // Sums of the block's first N coordinates weighted by the three tensor entries, over the
    // columns p < pEnd and rows q < qEnd (3 skips the fourth control point at parameter 0).
    template <int N>
    static void SumBlock(const double* bij, const double* bdij, const double* bidj, const double* const block[16],
                         int pEnd, int qEnd, double* h, double* hu, double* hv)
    {
        for (int k = 0; k < N; ++k)
            h[k] = hu[k] = hv[k] = 0.0;
        for (int q = 0; q < qEnd; ++q)
            for (int p = 0; p < pEnd; ++p)
            {
                const int i = 4 * q + p;
                const double* c = block[i];
                for (int k = 0; k < N; ++k)
                {
                    h[k] += bij[i] * c[k];
                    hu[k] += bdij[i] * c[k];
                    hv[k] += bidj[i] * c[k];
                }
            }
    }
    // True once the tables and tangent buffers are built for the current configuration and the
    // source and destination arrays are set.
    bool TablesReady() const;
    // Replaces a table by a new one of count doubles, not initialised; false (and no table) when
    // the count is out of the 32-bit range or the heap refuses.
    static bool AllocateTable(double*& table, int64_t count);

    int mEvaluationModeU = 0;
    int mEvaluationModeV = 0;
    unsigned mOrderU = 4;
    unsigned mOrderV = 4;
    unsigned mStepU = 4;
    unsigned mStepV = 4;
    unsigned mAfterStepU = 1;
    unsigned mAfterStepV = 1;
    int mPointCountX = 0;
    int mPointCountY = 0;
    double* mDestination = nullptr;
    double* mDestinationNormal = nullptr;
    double mTensionU = 0.0;
    double mTensionV = 0.0;
    unsigned mSourceCountU = 0;
    unsigned mSourceCountV = 0;
    double* mSource = nullptr;
    double* mTangentU = nullptr;
    double* mTangentV = nullptr;
    bool mTablesStale = true;
    bool mCapsStale = true;
    bool mBottomCapU = false;
    bool mTopCapU = false;
    bool mBottomCapV = false;
    bool mTopCapV = false;
    double mUBasis[16] = {};
    double mVBasis[16] = {};
    double mUDerivativeBasis[12] = {};
    double mVDerivativeBasis[12] = {};
    int mTableLengthU = 0;
    int mTableLengthV = 0;
    int mTensorLength = 0;
    double* mBi = nullptr;
    double* mBj = nullptr;
    double* mdBi = nullptr;
    double* mdBj = nullptr;
    double* mBij = nullptr;
    double* mBdij = nullptr;
    double* mBidj = nullptr;

private:
    // What the tables and tangent buffers were last built for: anything else rebuilds them, so
    // that no table or buffer is read beyond the counts it was made for.
    struct BuildKey
    {
        int mModeU, mModeV;
        unsigned mOrderU, mOrderV, mCountU, mCountV;
        int mX, mY;
        bool operator==(const BuildKey&) const = default;
    };
    // Rows k = 0..n of the four blending functions and their derivatives at u_k, n = step * after-step.
    static bool BuildUniformTable(const double basis[16], const double derivative[12], unsigned step,
                                  unsigned afterStep, double*& table, double*& derivativeTable, int& length);
    BuildKey CurrentKey() const;
    bool RebuildTables();
    template <class F> bool ForEachUniformSample(F&& f);

    BuildKey mBuiltFor{};
    int64_t mTangentPointCount = 0;
};

YRYXSurfaceEvaluator* YRYXSurfaceEvaluatorCreate();

} // namespace ryxsdk_600

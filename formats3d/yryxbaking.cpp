// Deformation baking and texture copy shared by the writers.
#include "formats3d/yryxbaking.h"

#include "foundation/yhelpers.h"
#include "geometry/yryxgeometryconverter.h"
#include "geometry/yryxlink.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxshape.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ryxsdk_600
{

void ComputeShapeDeformation(YRyxNode*, YRyxMesh* mesh, YRyxVector4* points)
{
    const int count = mesh && points ? mesh->GetControlPointsCount() : 0;
    if (count <= 0) return;
    std::vector<YRyxVector4> result(points, points + count);
    for (int i = 0; i < mesh->GetShapeCount(); ++i)
    {
        // Shape weights are percentages.
        const double weight = mesh->GetDefaultShape(i) / 100.0;
        YRyxShape* shape = mesh->GetShape(i);
        const YRyxVector4* target = shape ? shape->GetControlPoints() : nullptr;
        if (weight == 0.0 || !target) continue;
        const int n = std::min(count, shape->GetControlPointsCount());
        for (int j = 0; j < n; ++j)
            result[size_t(j)] += (target[j] - points[j]) * weight;
    }
    std::copy(result.begin(), result.end(), points);
}

bool TriangulateKeepingShapeWeights(YRyxSdkManager& manager, YRyxNode* node)
{
    if (!node) return false;
    YRyxTakeNodeContainer::Hold hold(node);
    std::vector<double> weights;
    if (YRyxGeometry* old = node->GetGeometry())
        for (int i = 0; i < old->GetShapeCount(); ++i)
            weights.push_back(old->GetDefaultShape(i));
    YRyxGeometryConverter* converter = manager.CreateYRyxGeometryConverter();
    if (!converter) return false;
    const bool replaced = converter->TriangulateInPlace(node);
    manager.DestroyYRyxGeometryConverter(converter);
    YRyxGeometry* geometry = replaced && !node->IsDestroyPending() ? node->GetGeometry() : nullptr;
    // The new geometry holds the old shapes in their order.
    for (int i = 0; geometry && i < geometry->GetShapeCount() && i < int(weights.size()); ++i)
        if (weights[size_t(i)] != 0.0) geometry->SetDefaultShape(i, weights[size_t(i)]);
    return replaced;
}

void MatrixScale(YRyxXMatrix& m, double s)
{
    double* e = m;
    for (int i = 0; i < 16; ++i)
        e[i] *= s;
}

void MatrixAddToDiagonal(YRyxXMatrix& m, double d)
{
    double* e = m;
    e[0] += d;
    e[5] += d;
    e[10] += d;
    e[15] += d;
}

void MatrixAdd(YRyxXMatrix& a, YRyxXMatrix& b)
{
    double* x = a;
    const double* y = b;
    for (int i = 0; i < 16; ++i)
        x[i] += y[i];
}

void ComputeLinkDeformation(YRyxXMatrix& global, YRyxMesh* mesh, YRyxVector4* points)
{
    const int count = mesh && points ? mesh->GetControlPointsCount() : 0;
    YRyxLink* first = mesh ? mesh->GetLink(0) : nullptr;
    if (count <= 0 || !first) return;
    const YRyxLink::ELinkMode mode = first->GetLinkMode();
    const bool additive = mode == YRyxLink::eAdditive;

    std::vector<YRyxXMatrix> matrices(static_cast<size_t>(count), YRyxXMatrix());
    if (!additive)
        for (YRyxXMatrix& m : matrices)
            MatrixScale(m, 0.0);
    std::vector<double> weights(size_t(count), 0.0);

    for (int i = 0; i < mesh->GetLinkCount(); ++i)
    {
        YRyxLink* link = mesh->GetLink(i);
        if (!link || !link->GetLink()) continue;
        YRyxXMatrix transform;
        YRyxXMatrix referenceGlobal;
        if (additive && link->GetAssociateModel())
        {
            link->GetTransformAssociateModelMatrix(transform);
            referenceGlobal = GetGlobalPosition(link->GetAssociateModel());
        }
        else
        {
            link->GetTransformMatrix(transform);
            referenceGlobal = global;
        }
        YRyxXMatrix transformLink;
        link->GetTransformLinkMatrix(transformLink);
        const YRyxXMatrix linkGlobal = GetGlobalPosition(link->GetLink());
        const YRyxXMatrix b = transformLink.Inverse() * transform;
        const YRyxXMatrix a = linkGlobal.Inverse() * referenceGlobal;
        const YRyxXMatrix m = a.Inverse() * b;

        const int* indices = link->GetControlPointIndices();
        const double* linkWeights = link->GetControlPointWeights();
        for (int k = 0; indices && linkWeights && k < link->GetControlPointIndicesCount(); ++k)
        {
            const int j = indices[k];
            const double w = linkWeights[k];
            if (w == 0.0 || j < 0 || j >= count) continue;
            YRyxXMatrix s = m;
            MatrixScale(s, w);
            if (additive)
            {
                MatrixAddToDiagonal(s, 1.0 - w);
                matrices[size_t(j)] = s * matrices[size_t(j)];
                weights[size_t(j)] = 1.0;
            }
            else
            {
                MatrixAdd(matrices[size_t(j)], s);
                weights[size_t(j)] += w;
            }
        }
    }

    for (int j = 0; j < count; ++j)
    {
        const double weight = weights[size_t(j)];
        if (weight == 0.0) continue;
        const YRyxVector4 v = points[j];
        YRyxVector4 p = matrices[size_t(j)].MultT(v);
        if (mode == YRyxLink::eNormalize)
            p /= weight;
        else if (mode == YRyxLink::eTotal1)
        {
            YRyxVector4 rest = v;
            rest *= 1.0 - weight;
            p += rest;
        }
        points[j] = p;
    }
}

YRyxXMatrix GetLocalPosition(YRyxNode* node)
{
    YRyxXMatrix local;
    if (!node) return local;
    YRyxVector4 t, r, s(1.0, 1.0, 1.0);
    local.SetT(node->GetDefaultT(t));
    local.SetR(node->GetDefaultR(r));
    local.SetS(node->GetDefaultS(s));
    return local;
}

YRyxXMatrix GetGlobalPosition(YRyxNode* node)
{
    // The chain from the root down, multiplied in that order; a loop, since a file can hold
    // hierarchies deeper than the call stack.
    std::vector<YRyxNode*> chain;
    for (YRyxNode* n = node; n; n = n->GetParent())
        chain.push_back(n);
    YRyxXMatrix global;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        global = it == chain.rbegin() ? GetLocalPosition(*it) : global * GetLocalPosition(*it);
    return global;
}

namespace
{

// A file-name part that names a file of the folder itself.
bool IsPlainFileName(const YString& name)
{
    const char* text = name;
    if (!*text || name == "." || name == "..") return false;
    for (const char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) return false;
    return true;
}

// Whether the first bytes are those of an image file: the signatures of the formats textures come
// in, and for TGA, which has none, a header of a known image type, pixel depth and size.
bool ReadsAsImage(const unsigned char* b, size_t n)
{
    const auto starts = [&](const char* magic, size_t length) { return n >= length && std::memcmp(b, magic, length) == 0; };
    static const struct
    {
        const char* magic;
        size_t length;
    } kSignatures[] = {
        {"\x89PNG\r\n\x1a\n", 8}, {"\xff\xd8\xff", 3},  {"GIF87a", 6},       {"GIF89a", 6},
        {"II*\0", 4},             {"MM\0*", 4},        {"8BPS", 4},         {"DDS ", 4},
        {"FORM", 4},              {"FOR4", 4},         {"FOR8", 4},         {"\x76\x2f\x31\x01", 4},
        {"#?RADIANCE", 10},       {"#?RGBE", 6},       {"\x53\x80\xf6\x34", 4}, {"\x80\x2a\x5f\xd7", 4},
        {"\0\0\0\x0cjP  \r\n\x87\n", 12},
    };
    for (const auto& signature : kSignatures)
        if (starts(signature.magic, signature.length)) return true;
    if (starts("RIFF", 4) && n >= 12 && std::memcmp(b + 8, "WEBP", 4) == 0) return true;
    // BMP: "BM" and the size of a known information header.
    if (starts("BM", 2) && n >= 18)
    {
        const uint32_t header = uint32_t(b[14]) | uint32_t(b[15]) << 8 | uint32_t(b[16]) << 16 | uint32_t(b[17]) << 24;
        if (header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124)
            return true;
    }
    // SGI: its magic number, then RLE flag 0 or 1 and 1 or 2 bytes per channel.
    if (starts("\x01\xda", 2) && n >= 4 && b[2] <= 1 && (b[3] == 1 || b[3] == 2)) return true;
    // PBM, PGM and PPM: "P1" to "P6" and a blank.
    if (n >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && (b[2] == ' ' || b[2] == '\n' || b[2] == '\r' || b[2] == '\t'))
        return true;
    if (n >= 18)
    {
        const int colorMap = b[1], type = b[2], depth = b[16];
        const int width = b[12] | b[13] << 8, height = b[14] | b[15] << 8;
        const bool mapped = type == 1 || type == 9;
        const bool known = mapped || type == 2 || type == 3 || type == 10 || type == 11;
        const bool map = colorMap == 1 || (colorMap == 0 && !mapped);
        const bool bits = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
        if (known && map && bits && width > 0 && height > 0) return true;
    }
    return false;
}

// Copies the open source into a new file beside the destination and moves that file in place,
// never over an existing one, through the one replacer of files (so what a killed copy left is
// removed by the next copy of that name). The copy is never more readable than the source: it
// takes the source's permission bits (under the umask), without the group's when its group differs.
bool CopyInPlace(int source, const struct stat& status, const YString& folder, const YString& destination)
{
    (void)folder;
    // The block has its memory before the file exists.
    std::vector<char> block(65536);
    YFileReplacer out;
    if (!out.OpenNew(destination)) return false;
    struct stat made;
    if (fstat(out.GetDescriptor(), &made) != 0) return false;
    out.LimitMode(unsigned(status.st_mode) & (made.st_gid != status.st_gid ? 0707u : 0777u));
    for (;;)
    {
        const ssize_t n = read(source, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!out.Write(block.data(), size_t(n))) return false;
    }
    return out.Commit();
}

} // namespace

bool CopyTextureFile(const char* outputPath, const char* texturePath, YString& message, bool* refused,
                     YString* copiedTo)
{
    if (refused) *refused = false;
    const YString folder = ExtractDirectoryFromFilePath(outputPath);
    const YString name = ExtractFileName(texturePath, true);
    const YString destination = MakeFullPath(folder, name);
    const auto writeError = [&]
    {
        message += "Error writing texture file \"";
        message += destination;
        message += "\".\n";
        return false;
    };
    if (!IsPlainFileName(name)) return writeError();
    struct stat existing;
    if (stat(destination, &existing) == 0)
    {
        // A pipe or device is neither opened (that could wait for ever) nor written over.
        if (!S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) return writeError();
        if (FileExist(destination)) return true;
    }

    const int source = texturePath && *texturePath ? open(texturePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat status;
    if (source < 0 || fstat(source, &status) != 0 || !S_ISREG(status.st_mode))
    {
        if (source >= 0) close(source);
        message += "Unable to locate texture file \"";
        message += texturePath ? texturePath : "";
        message += "\".\n";
        return false;
    }
    // Only an image is copied: a scene may name any file as its texture.
    unsigned char head[32];
    ssize_t got = -1;
    do
        got = pread(source, head, sizeof head, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0 || !ReadsAsImage(head, size_t(got)))
    {
        close(source);
        if (refused) *refused = true;
        message += "Texture file \"";
        message += texturePath;
        message += "\" not copied: it does not read as an image.\n";
        return false;
    }
    const bool copied = CopyInPlace(source, status, folder, destination);
    close(source);
    if (copied && copiedTo) *copiedTo = destination;
    return copied ? true : writeError();
}

} // namespace ryxsdk_600

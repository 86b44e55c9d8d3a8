// The 3DS writer's mesh and material records: the mesh with its faces, smoothing groups and
// face-material groups, one material record per combination of material and textures its faces use,
// and the per-corner copy of a mesh whose UVs are stored by polygon vertex.
#include "formats3d/yryxwriter3ds.h"

#include "formats3d/yryxbaking.h"
#include "foundation/ygeomutils.h"
#include "foundation/yhelpers.h"
#include "foundation/yposixpath.h"
#include "foundation/yryxcolor.h"
#include "foundation/yryxvector2.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "geometry/yryxtexture.h"
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace ryxsdk_600
{

namespace
{

constexpr double kMeshDegToRad3ds = 0.017453292519943295;

// The index array of an element with its length; none without the element.
const int* Indices3ds(const YRyxLayerElement* element, const YArrayTemplate<int>* indices, int& count)
{
    count = element && indices ? indices->GetCount() : 0;
    return count > 0 ? &(*indices)[0] : nullptr;
}

int At3ds(const int* indices, int count, int at)
{
    return indices && at >= 0 && at < count ? indices[at] : -1;
}

const YArrayTemplate<int>* TextureIndices3ds(const YRyxMesh* mesh, int layer, int& count)
{
    const YRyxLayer* l = mesh->GetLayer(layer);
    const YRyxLayerElementTexture* textures = l ? l->GetTextures() : nullptr;
    const int* data = Indices3ds(textures, textures ? &textures->mIndexArray : nullptr, count);
    return data ? &textures->mIndexArray : nullptr;
}

// The first layer's one texture of a mesh textured all alike when it exchanges U and V (the file
// holds the UVs exchanged); null otherwise.
const YRyxTexture* SwappingTexture3ds(const YRyxMesh* mesh)
{
    if (mesh->GetTextureMappingMode() != YRyxLayerElement::eAllSame) return nullptr;
    int count = 0;
    const YArrayTemplate<int>* indices = TextureIndices3ds(mesh, 0, count);
    const YRyxTexture* texture = mesh->GT(indices ? std::max(0, (*indices)[0]) : 0, 0);
    return texture && texture->GetSwapUV() ? texture : nullptr;
}

// A UV as the file holds it: U and V exchanged when asked.
textvert3ds WrittenUV3ds(const YRyxVector2& uv, bool swap)
{
    return swap ? textvert3ds{float(uv.mData[1]), float(uv.mData[0])}
                : textvert3ds{float(uv.mData[0]), float(uv.mData[1])};
}

} // namespace

std::string YRyxWriter3DS::UniqueMaterialName(const std::string& built)
{
    if (built.size() <= 14 && m_materialNames.insert(built).second) return built;
    if (built.size() <= 14) return built; // the same material written again
    // Too long for the record: its first characters and a running number, unique in the file.
    std::string name;
    do
    {
        const std::string suffix = "~" + std::to_string(++m_shortNameCounter);
        name = built.substr(0, 15 - suffix.size()) + suffix;
    } while (!m_materialNames.insert(name).second);
    return name;
}

mesh3ds* YRyxWriter3DS::ConvMeshVTto3DS(YRyxMesh* mesh, const YRyxVector4& t, const YRyxVector4& r,
                                       const YRyxVector4& s, const char* name)
{
    if (!mesh) return nullptr;
    // What the record needs that the scene's mesh lacks (a point per corner, the "Default" material)
    // goes on a copy the writer owns.
    YWriterOwned<YRyxMaterial> defaultMaterial(m_manager);
    YWriterOwned<YRyxMesh> copy(m_manager); // destroyed before the material it holds
    // UVs go with the mesh whether or not a texture uses them; a texture vertex is one per point, so
    // UVs stored any other way than by point take the per-corner copy.
    const YRyxLayer* uvLayer = mesh->GetLayer(0);
    const YRyxLayerElementUV* uvElement = uvLayer && uvLayer->GetUVs() && uvLayer->GetUVs()->mDirectArray.GetCount() > 0
                                              ? uvLayer->GetUVs()
                                              : nullptr;
    const bool uvFlag = GetFlag(eTextureMapping) && (mesh->GTC(0) != 0 || uvElement);
    // the copy of a point per corner holds its UVs exchanged already
    bool swap = SwappingTexture3ds(mesh) != nullptr;
    if (uvFlag && uvElement && uvElement->mMappingMode != YRyxLayerElement::eByControlPoint && GetFlag(eUVPerPolygon))
    {
        copy.Reset(VertexToPoint(mesh));
        if (copy.Get()) mesh = copy.Get();
        swap = swap && !copy.Get();
    }

    const int polygonCount = mesh->GetPolygonCount();
    const int n = mesh->GetControlPointsCount();
    if (polygonCount == 0 || n == 0) return nullptr;
    int64_t faceCount = 0;
    for (int i = 0; i < polygonCount; ++i)
        faceCount += std::max(0, mesh->GetPolygonSize(i) - 2);
    if (n > 0xFFFF || faceCount > 0xFFFF)
    {
        // The record's counts are 16-bit: such a mesh is neither cut nor left out, the write fails.
        if (m_refusal.empty())
            m_refusal = "Cannot export mesh \"" + std::string(name) + "\": it has " + std::to_string(n) +
                        " points and " + std::to_string(faceCount) +
                        " triangles, and a 3DS mesh holds at most 65535 of each.";
        return nullptr;
    }
    ++m_meshCounter;

    mesh3ds* record = nullptr;
    m_kit.InitMeshObj3ds(&record, uint16_t(n), uint16_t(faceCount), 0xFFFF);
    // A record whose arrays could not have their memory is not written through: the layer's error
    // fails the write.
    if (!record || !Tested())
    {
        if (record) m_kit.RelMeshObj3ds(&record);
        return nullptr;
    }
    SetName3ds(record->name, name);

    // Local axes: the rotated axes scaled, then the origin. A reader takes axes whose determinant is
    // below 1e-6 (a scaling of 0.001, say) for none, and the points as they are: such a mesh is written
    // with no axes and its own points, which every reader then takes alike.
    const bool flat = std::fabs(s.mData[0] * s.mData[1] * s.mData[2]) < double(1e-6f);
    if (!flat)
    {
        const point3ds tt = ConvTVTto3DS(t);
        const point3ds ss = ConvSVTto3DS(s);
        const YRyxVector4 rr = ConvRVTto3DS(r);
        double m[16];
        EulerMatrix(m, rr.mData[0], rr.mData[1], rr.mData[2]);
        const float scale[3] = {ss.x, ss.y, ss.z};
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                record->localMatrix[3 * row + c] = float(scale[row] * m[4 * row + c]);
        record->localMatrix[9] = tt.x;
        record->localMatrix[10] = tt.y;
        record->localMatrix[11] = tt.z;
    }
    else
        record->localMatrix[0] = record->localMatrix[4] = record->localMatrix[8] = 1.0f;

    const YRyxVector2* uvs = mesh->GetTextureUV();
    const int uvCount = uvs ? mesh->GetTextureUVCount() : 0;
    const auto uvMode = mesh->GetTextureUVMappingMode();
    const YRyxLayerElementUV* uvsOfPoints =
        mesh->GetLayer(0) && uvMode == YRyxLayerElement::eByControlPoint ? mesh->GetLayer(0)->GetUVs() : nullptr;
    if (uvFlag && uvsOfPoints)
        for (int i = 0; i < n; ++i)
            if (const int at = YDirectIndexAt(*uvsOfPoints, i, -1, -1); at >= 0 && at < uvCount)
                record->textureVertices[i] = WrittenUV3ds(uvs[at], swap);

    const YRyxVector4* points = mesh->GetControlPoints();
    {
        double m[16];
        EulerMatrix(m, r.mData[0], r.mData[1], r.mData[2]);
        for (int i = 0; i < n; ++i)
        {
            const double x = s.mData[0] * points[i].mData[0], y = s.mData[1] * points[i].mData[1],
                         z = s.mData[2] * points[i].mData[2];
            const double p[3] = {flat ? points[i].mData[0] : t.mData[0] + x * m[0] + y * m[4] + z * m[8],
                                 flat ? points[i].mData[1] : t.mData[1] + x * m[1] + y * m[5] + z * m[9],
                                 flat ? points[i].mData[2] : t.mData[2] + x * m[2] + y * m[6] + z * m[10]};
            record->vertices[i] = {float(p[0]), float(-p[2]), float(p[1])};
        }
    }

    // A textured mesh without material gets the grey "Default" material.
    if (mesh->GMC(0) == 0 && mesh->GTC(0) > 0)
    {
        if (!copy.Get()) copy.Reset(MeshCopy(m_manager, *mesh));
        defaultMaterial.Reset(copy.Get() ? m_manager.CreateYRyxMaterial("Default") : nullptr);
        if (YRyxMaterial* material = defaultMaterial.Get())
        {
            material->SetAmbient(YRyxColor(0.588, 0.588, 0.588));
            material->SetDiffuse(YRyxColor(0.588, 0.588, 0.588));
            material->SetSpecular(YRyxColor(0, 0, 0));
            material->SetOpacity(1.0);
            mesh = copy.Get();
            mesh->AM(material, 0);
        }
    }

    const int materialCount = mesh->GMC(0);
    const int textureCount = mesh->GTC(0);
    const bool materialFlag = GetFlag(eMaterials) && materialCount > 0;
    const bool twoTextures = mesh->GetLayerCount(YRyxLayerElement::eTexture) > 1 && textureCount > 1;
    const int N = textureCount;

    std::vector<int> polygonMaterials;
    YPolygonMaterials(*mesh, polygonMaterials);
    const auto textureMode = mesh->GetTextureMappingMode();
    int texture0Count = 0, texture1Count = 0;
    const YArrayTemplate<int>* t0 = TextureIndices3ds(mesh, 0, texture0Count);
    const YArrayTemplate<int>* t1 = twoTextures ? TextureIndices3ds(mesh, 1, texture1Count) : nullptr;
    const int* texture0 = t0 ? &(*t0)[0] : nullptr;
    const int* texture1 = t1 ? &(*t1)[0] : nullptr;

    // Per face: material and two texture indices; the count of each combination.
    struct FaceKey
    {
        int m = -1, k = -1, l = -1;
    };
    std::vector<FaceKey> faceKeys(materialFlag ? size_t(faceCount) : 0);
    std::map<std::tuple<int, int, int>, uint32_t> counts;

    const YRyxVector4* normals = mesh->GetNormals();
    const YRyxLayerElementTemplate<YRyxVector4>* normalElement = mesh->GetNormalsElement();
    if (!normalElement || normalElement->mDirectArray.GetCount() < n) normals = nullptr;

    std::vector<int> corners;
    std::vector<int> triangles;
    std::vector<double> xyz;
    int face = 0;
    uint32_t group = 2;
    int flatFaces = 0;
    int tex1 = -1, tex2 = -1;
    for (int i = 0; i < polygonCount; ++i)
    {
        const int size = mesh->GetPolygonSize(i);
        if (size < 3) continue;
        corners.resize(size_t(size));
        for (int k = 0; k < size; ++k)
        {
            const int v = mesh->GetPolygonVertex(i, k);
            corners[size_t(k)] = v >= 0 && v < n ? v : 0;
        }
        if (uvFlag && uvMode == YRyxLayerElement::eByPolygonVertex && uvs)
            for (int k = 0; k < size; ++k)
            {
                const int at = mesh->GetTextureUVIndex(i, k);
                if (at >= 0 && at < uvCount)
                    record->textureVertices[size_t(corners[size_t(k)])] = WrittenUV3ds(uvs[at], swap);
            }

        // the material most of the polygon's corners have, in every mapping and reference mode; a
        // polygon without one (an element of no mapping) takes the first
        const int m = !materialFlag ? -1 : std::max(polygonMaterials[size_t(i)], 0);
        if (uvFlag)
        {
            if (textureMode == YRyxLayerElement::eAllSame)
            {
                if (texture0Count > 0) tex1 = texture0[0];
                if (twoTextures && texture1Count > 0) tex2 = texture1[0];
            }
            else if (textureMode == YRyxLayerElement::eByPolygon)
            {
                if (twoTextures)
                {
                    tex2 = At3ds(texture0, texture0Count, i);
                    tex1 = At3ds(texture1, texture1Count, i);
                }
                else
                    tex1 = At3ds(texture0, texture0Count, i);
            }
            else
            {
                tex1 = At3ds(texture0, texture0Count, corners[0]);
                if (twoTextures) tex2 = At3ds(texture1, texture1Count, corners[0]);
            }
        }

        triangles.resize(size_t(3 * std::max(1, size - 2)));
        xyz.resize(size_t(size) * 3);
        for (int k = 0; k < size; ++k)
            std::copy(points[corners[size_t(k)]].mData, points[corners[size_t(k)]].mData + 3, xyz.begin() + 3 * k);
        const int made = YTriangulatePolygon(triangles.data(), xyz.data(), size);
        for (int j = 0; j < made && face < faceCount; ++j, ++face)
        {
            const int a = corners[size_t(triangles[3 * j])], b = corners[size_t(triangles[3 * j + 1])],
                      c = corners[size_t(triangles[3 * j + 2])];
            record->faces[size_t(face)] = {uint16_t(a), uint16_t(b), uint16_t(c), 7};

            uint32_t smoothing = 1;
            if (normals)
            {
                const YRyxVector4 &A = points[a], &B = points[b], &C = points[c];
                const double e1[3] = {C.mData[0] - B.mData[0], C.mData[1] - B.mData[1], C.mData[2] - B.mData[2]};
                const double e2[3] = {A.mData[0] - B.mData[0], A.mData[1] - B.mData[1], A.mData[2] - B.mData[2]};
                double u[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                               e1[0] * e2[1] - e1[1] * e2[0]};
                const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
                if (length > 0)
                    for (double& x : u)
                        x /= length;
                auto same = [&u](const YRyxVector4& normal)
                {
                    for (int x = 0; x < 3; ++x)
                        if (std::fabs(u[x] - normal.mData[x]) > 1e-6) return false;
                    return true;
                };
                if (same(normals[a]) && same(normals[b]) && same(normals[c]))
                {
                    // 4, 16, 64 ... until the 32 bits run out.
                    smoothing = flatFaces < 15 ? group * 2 : 0;
                    if (flatFaces < 15) group *= 4;
                    ++flatFaces;
                }
            }
            record->smoothing[size_t(face)] = smoothing;

            if (materialFlag)
            {
                FaceKey key;
                if (m >= 0 && m < materialCount)
                {
                    // Indices outside the layer's textures count as no texture.
                    const bool has1 = tex1 >= 0 && tex1 < N && mesh->GT(tex1, 0);
                    const bool has2 = tex2 >= 0 && tex2 < N && mesh->GT(tex2, 0);
                    key.m = m;
                    if (has1 && has2)
                        key.k = tex1, key.l = tex2;
                    else if (has1)
                        key.k = tex1;
                    else if (has2)
                        key.k = tex2;
                    ++counts[{m, key.k < 0 ? N : key.k, key.l < 0 ? N : key.l}];
                }
                faceKeys[size_t(face)] = key;
            }
        }
    }

    if (materialFlag && !counts.empty())
    {
        record->faceGroupCount = uint16_t(counts.size());
        m_kit.InitMeshObjField3ds(record, 255);
        uint16_t g = 0;
        for (const auto& [combination, count] : counts)
        {
            const auto [m, k, l] = combination;
            if (Tested()) m_kit.InitMatArrayIndex3ds(record, g, uint16_t(count));
            if (!Tested())
            {
                m_kit.RelMeshObj3ds(&record);
                return nullptr;
            }
            if (material3ds* material = ConvMaterialVTto3DS(mesh, m, k, l))
            {
                SetName3ds(record->faceGroups[g].material, material->name);
                m_kit.PutMaterial3ds(m_database, material);
                m_kit.ReleaseMaterial3ds(&material);
            }
            uint16_t at = 0;
            const int wantK = k == N ? -1 : k, wantL = l == N ? -1 : l;
            for (int f = 0; f < face && at < count; ++f)
            {
                const FaceKey& key = faceKeys[size_t(f)];
                if (key.m == m && key.k == wantK && key.l == wantL) record->faceGroups[g].faces[at++] = uint16_t(f);
            }
            ++g;
        }
    }
    record->fastDisplay = 1;
    return record;
}

void YRyxWriter3DS::FillMap(map3ds& map, YRyxTexture* texture, int index, const char* materialName)
{
    const char* stored = texture->GetFileName() ? texture->GetFileName() : "";
    std::string fileName = stored;
    if (fileName.size() > 11)
    {
        // a backslash is a character of a file's name on this platform
        fileName = YPosixNameOf(stored).ToChars();
        if (fileName.size() > 12)
        {
            m_message += "Texture name file: \"";
            m_message += fileName.c_str();
            m_message += "\" is too long.\nChange manually texture name: \"Tex";
            m_message += std::to_string(index).c_str();
            m_message += "\" in material \"";
            m_message += materialName;
            m_message += "\" by \"";
            m_message += stored;
            m_message += "\" for proper work\n\n";
            const std::string written = "Tex" + std::to_string(index);
            m_message += ("Texture file " + YQuotedName(fileName.c_str(), fileName.size()) + " is written " +
                          YQuotedName(written.c_str(), written.size()) + ": a 3DS file's texture file names hold 12 bytes.\n")
                             .c_str();
            fileName = written;
        }
    }
    if (fileName.size() > 12) fileName.resize(12);
    SetName3ds(map.fileName, fileName.c_str());
    if (m_saidTextures.insert(texture).second)
    {
        const YString own = texture->GetNameWithoutNameSpacePrefix();
        m_message += ("Texture " + YQuotedName(own.ToChars(), own.GetLen()) + " comes back named " +
                      YQuotedName(fileName.c_str(), fileName.size()) + ", after its file: a 3DS file holds no texture names.\n")
                         .c_str();
    }
    map.strength = float(std::clamp(texture->GetDefaultAlpha(), 0.0, 1.0));
    const double su = texture->GetScaleU(), sv = texture->GetScaleV();
    map.uScale = float(su);
    map.vScale = float(sv);
    map.tiling = texture->GetWrapModeU() != YRyxTexture::eRepeat ? eDecal3ds : eTile3ds;
    const double tu = texture->GetTranslationU(), tv = texture->GetTranslationV();
    const double w = texture->GetRotationW();
    if (w == 0)
    {
        map.uOffset = float(-tu / su - (1 - 1 / su) / 2);
        map.vOffset = float((1 - 1 / sv) / 2 + tv / sv);
    }
    else
    {
        // the translation turned back about the centre, then unscaled in each direction apart
        const double c = std::cos(w * kMeshDegToRad3ds), s = std::sin(w * kMeshDegToRad3ds);
        const double x = tu - 0.5, y = tv - 0.5;
        map.uOffset = float(-(c * x + s * y) / su - 0.5);
        map.vOffset = float((c * y - s * x) / sv + 0.5);
        map.rotation = float(-w);
    }
}

material3ds* YRyxWriter3DS::ConvMaterialVTto3DS(YRyxMesh* mesh, int m, int k, int l)
{
    YRyxMaterial* material = mesh->GM(m, 0);
    YRyxTexture* tex1 = mesh->GT(k, 0);
    YRyxTexture* tex2 = mesh->GT(l, 0);
    auto usable = [](YRyxTexture* t)
    { return t && t->GetMappingType() == YRyxTexture::eUV && t->GetTextureUse() == YRyxTexture::eStandard; };
    if (!usable(tex2)) tex2 = nullptr;
    if (!usable(tex1)) tex1 = tex2;
    auto named = [](YRyxTexture* t) { return t && t->GetFileName() && *t->GetFileName(); };
    if (tex1 && !named(tex1)) tex1 = nullptr;
    if (tex2 && !named(tex2)) tex2 = nullptr;
    for (YRyxTexture* texture : {tex1, tex2})
    {
        YString copy;
        if (texture && CopyTextureFile(m_file ? m_file->GetFileName() : "", texture->GetFileName(), m_message, nullptr,
                                       &copy) && !copy.IsEmpty())
        {
            // A copy that cannot be listed goes at once: a failed write removes the listed ones.
            try
            {
                m_copiedTextures.emplace_back(copy.ToChars());
            }
            catch (...)
            {
                std::remove(copy.ToChars());
                throw;
            }
        }
    }

    material3ds* record = nullptr;
    m_kit.InitMaterial3ds(&record);
    if (!record) return nullptr;
    if (material)
    {
        const YRyxColor ambient = material->GetAmbient(), diffuse = material->GetDiffuse(),
                        specular = material->GetSpecular(), emissive = material->GetEmissive();
        record->ambient = {float(ambient.mRed), float(ambient.mGreen), float(ambient.mBlue)};
        record->diffuse = {float(diffuse.mRed), float(diffuse.mGreen), float(diffuse.mBlue)};
        // A reader gives the specular colour times the strength (and 4/3): the colour goes at full
        // brightness and the strength carries it, so that the material's specular comes back, on
        // every trip, rather than its square.
        const double brightest = std::max({specular.mRed, specular.mGreen, specular.mBlue});
        const double scale = brightest > 0.0 ? 1.0 / brightest : 0.0;
        record->specular = {float(specular.mRed * scale), float(specular.mGreen * scale), float(specular.mBlue * scale)};
        record->shininess = float(material->GetShininess() * 0.5);
        record->shininessStrength = float(std::max(brightest, 0.0) * 0.75);
        // Self-illumination is the part of the diffuse colour the material gives off, as a reader
        // takes it: the emissive colour's over the diffuse's (at most all of it), so that an emissive
        // colour of the diffuse's hue comes back and none changes on a further trip.
        const double glow = (emissive.mRed + emissive.mGreen + emissive.mBlue) * 0.3333333333333333;
        const double lit = (diffuse.mRed + diffuse.mGreen + diffuse.mBlue) * 0.3333333333333333;
        record->selfIllumination = float(lit > 0.0 ? std::min(glow / lit, 1.0) : glow);
        record->transparency = float(1 - material->GetOpacity());
        record->twoSided = 1;
        // an emissive colour of the diffuse's hue comes back; a shininess in whole percents alone
        const double part = lit > 0.0 ? glow / lit : 0.0;
        const bool hue = std::fabs(emissive.mRed - diffuse.mRed * part) <= 1e-3 &&
                         std::fabs(emissive.mGreen - diffuse.mGreen * part) <= 1e-3 &&
                         std::fabs(emissive.mBlue - diffuse.mBlue * part) <= 1e-3;
        YWriterOwned<YRyxMaterial> fresh(m_manager, m_manager.CreateYRyxMaterial(""));
        YObject* defaults = fresh.Get() ? fresh.Get()->GetPropertyHandler() : nullptr;
        if (hue)
            SayUnplaced("Material", material, material->GetPropertyHandler(), defaults,
                        {"Ambient", "Diffuse", "Specular", "Opacity", "Emissive"});
        else
            SayUnplaced("Material", material, material->GetPropertyHandler(), defaults,
                        {"Ambient", "Diffuse", "Specular", "Opacity"});
    }
    std::string name;
    if (tex1)
    {
        name = std::to_string(m_meshCounter) + ".Mat" + std::to_string(m) + "Tex" + std::to_string(k);
        if (tex2) name += "Tex" + std::to_string(l);
        name = UniqueMaterialName(name);
        // the material's own name is gone from the file: the user is told
        if (material)
        {
            const YString own = material->GetNameWithoutNameSpacePrefix();
            const YString node = mesh->GetNode() ? mesh->GetNode()->GetNameWithoutNameSpacePrefix() : YString();
            m_message += ("Material " + YQuotedName(own.ToChars(), own.GetLen()) + " of " +
                          YQuotedName(node.ToChars(), node.GetLen()) + " written as " + YQuotedName(name.c_str()) +
                          ": a textured material is named after its mesh, material and texture.\n")
                             .c_str();
        }
    }
    else if (material)
    {
        name = ShortName(material);
        if (name.size() > 15) name.resize(YUtf8Prefix(name.data(), name.size(), 15));
        if (m_saidMaterials.insert(material).second)
            SayRenamed("Material", material, name,
                       "a 3DS file's material names hold 15 bytes, a longer one cut to 12 and numbered where taken");
    }
    SetName3ds(record->name, name.c_str());
    // a texture of another use or mapping, or without a file, has no map
    for (YRyxTexture* texture : {mesh->GT(k, 0), mesh->GT(l, 0)})
        if (texture && texture != tex1 && texture != tex2 && m_saidValues.insert(texture).second)
        {
            const YString own = texture->GetNameWithoutNameSpacePrefix();
            m_message += ("Texture " + YQuotedName(own.ToChars(), own.GetLen()) +
                          " is left out with none of its values: a 3DS material's maps are images of standard use "
                          "placed by UVs.\n")
                             .c_str();
        }
    for (YRyxTexture* texture : {tex1, tex2})
        if (texture && !m_saidValues.count(texture))
        {
            YWriterOwned<YRyxTexture> fresh(m_manager, m_manager.CreateYRyxTexture(""));
            // a reader lays the first map over its material by its strength alone
            const auto over = YRyxTexture::EMaterialUse(texture->GetDefaultAlpha() >= 1.0 ? 1 : 0);
            SayUnplaced("Texture", texture, texture->GetPropertyHandler(),
                        fresh.Get() ? fresh.Get()->GetPropertyHandler() : nullptr, {"Texture alpha"},
                        texture == tex1 && texture->GetMaterialUse() != over ? "UseMaterial" : nullptr);
        }
    if (tex1) FillMap(record->maps[eTextureMap3ds], tex1, k, record->name);
    if (tex2)
    {
        FillMap(record->maps[eTexture2Map3ds], tex2, l, record->name);
        const double alpha = tex2->GetDefaultAlpha();
        record->maps[eTexture2Map3ds].strength =
            float(tex2->GetBlendMode() == YRyxTexture::eAdditive ? alpha * 0.5 : alpha);
    }
    return record;
}

YRyxMesh* YRyxWriter3DS::VertexToPoint(YRyxMesh* mesh)
{
    YRyxMesh* copy = m_manager.CreateYRyxMesh();
    if (!copy || !mesh) return copy;
    *copy = *mesh;
    // Rebuild the polygons from nothing, one control point per corner.
    const int polygonCount = mesh->GetPolygonCount();
    const int pointCount = mesh->GetControlPointsCount();
    const YRyxVector4* points = mesh->GetControlPoints();
    // Normals and UVs as their elements give each corner, in every mapping and reference mode.
    const YRyxLayerElementTemplate<YRyxVector4>* normals = mesh->GetNormalsElement();
    if (normals && normals->mDirectArray.GetCount() == 0) normals = nullptr;
    const YRyxLayerElementUV* uvs = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetUVs() : nullptr;

    int textureIndexCount = 0;
    const YRyxLayer* layer0 = mesh->GetLayer(0);
    const YRyxLayerElementMaterial* materials = layer0 ? layer0->GetMaterials() : nullptr;
    // the copy's materials go by polygon, each the one most of its corners had
    std::vector<int> polygonMaterials;
    YPolygonMaterials(*mesh, polygonMaterials);
    const YArrayTemplate<int>* textureArray = TextureIndices3ds(mesh, 0, textureIndexCount);
    const int* textureIndices = textureArray ? &(*textureArray)[0] : nullptr;
    const bool materialByPolygon = materials != nullptr;
    const bool textureByPolygon = mesh->GetTextureMappingMode() == YRyxLayerElement::eByPolygon;

    std::vector<YRyxVector4> newPoints, newNormals;
    std::vector<YRyxVector2> newUVs;
    std::vector<std::pair<int, int>> polygonInfo; // material, texture
    std::vector<int> sizes;
    int corners = 0;
    for (int j = 0; j < polygonCount; ++j)
    {
        const int size = mesh->GetPolygonSize(j);
        const int material = polygonMaterials[size_t(j)];
        const int texture = textureByPolygon ? std::max(0, At3ds(textureIndices, textureIndexCount, j)) : 0;
        const YRyxTexture* swapTexture = textureByPolygon ? mesh->GT(texture, 0) : SwappingTexture3ds(mesh);
        const bool swap = swapTexture && swapTexture->GetSwapUV();
        polygonInfo.push_back({material, texture});
        sizes.push_back(std::max(0, size));
        for (int k = 0; k < size; ++k, ++corners)
        {
            const int v = mesh->GetPolygonVertex(j, k);
            const bool valid = v >= 0 && v < pointCount;
            newPoints.push_back(valid ? points[v] : YRyxVector4());
            if (normals)
            {
                const int normal = YDirectIndexAt(*normals, v, corners, j);
                newNormals.push_back(normal >= 0 ? normals->mDirectArray[normal] : YRyxVector4());
            }
            const int at = uvs ? YDirectIndexAt(*uvs, v, corners, j) : -1;
            YRyxVector2 uv = at >= 0 ? uvs->mDirectArray[at] : YRyxVector2();
            if (swap) std::swap(uv.mData[0], uv.mData[1]);
            newUVs.push_back(uv);
        }
    }

    copy->Reset();
    copy->CopyLayers(*mesh);
    // BeginPolygon fills the by-polygon indices again.
    if (materialByPolygon)
    {
        const int reference = materials->mReferenceMode;
        copy->InitMaterialIndices(YRyxLayerElement::eByPolygon);
        // indices into the node's materials stay so
        if (reference == YRyxLayerElement::eIndex) copy->GetLayer(0)->GetMaterials()->mReferenceMode = reference;
    }
    if (textureByPolygon) copy->InitTextureIndices(YRyxLayerElement::eByPolygon);
    copy->InitTextureUV(0);
    copy->InitTextureUVIndices(YRyxLayerElement::eByControlPoint);
    int corner = 0;
    for (size_t j = 0; j < sizes.size(); ++j)
    {
        copy->BeginPolygon(polygonInfo[j].first, polygonInfo[j].second, -1);
        for (int k = 0; k < sizes[j]; ++k, ++corner)
        {
            copy->AddPolygon(corner, -1);
            copy->AddTextureUV(newUVs[size_t(corner)]);
        }
        copy->EndPolygon();
    }
    copy->InitControlPoints(int(newPoints.size()));
    YRequireGrowth(copy->GetControlPointsCount() == int(newPoints.size()));
    YRyxVector4* target = copy->GetControlPoints();
    for (size_t i = 0; i < newPoints.size(); ++i)
        target[i] = newPoints[i];
    if (normals && !newNormals.empty())
    {
        copy->InitNormals(int(newNormals.size()));
        YRequireGrowth(copy->GetNormalsElement() && copy->GetNormalsElement()->mDirectArray.GetCount() >= int(newNormals.size()));
        if (YRyxVector4* out = copy->GetNormals())
            for (size_t i = 0; i < newNormals.size(); ++i)
                out[i] = newNormals[i];
    }
    return copy;
}

} // namespace ryxsdk_600

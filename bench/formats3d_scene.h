// The scene the 3DS benchmarks put: meshes at a chosen size (texture vertices, 32 smoothing groups,
// two face-material groups each) and a chain of object nodes with position, rotation and scale keys.
#pragma once

#include "formats3d/ytoolkit3ds.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ryxbench
{

// The two sizes of the 3DS benchmarks, ten times apart: vertices and faces per mesh, keys per track.
inline uint16_t Vertices3ds(int64_t scale)
{
    return scale == 1 ? 65535 : 6553;
}

inline uint32_t Keys3ds(int64_t scale)
{
    return scale == 1 ? 10000 : 1000;
}

// count meshes "Mesh0" ... of n vertices and n faces; group g of mesh m uses material(m, g).
inline void PutMeshes3ds(ryxsdk_600::YToolkit3ds& kit, ryxsdk_600::database3ds* database, uint16_t n,
                         int count, const std::function<std::string(int mesh, int group)>& material)
{
    using namespace ryxsdk_600;
    mesh3ds* mesh = nullptr;
    kit.InitMeshObj3ds(&mesh, n, n, eMeshTextureVertices3ds | eMeshSmoothing3ds);
    for (uint16_t k = 0; k < n; ++k)
    {
        mesh->vertices[k] = {float(k), float(k % 100), 1.0f};
        mesh->textureVertices[k] = {float(k) / n, 0.5f};
        mesh->faces[k] = {k, uint16_t((k + 1) % n), uint16_t((k + 2) % n), 7};
        mesh->smoothing[k] = 1u << (k % 32);
    }
    mesh->faceGroupCount = 2;
    kit.InitMeshObjField3ds(mesh, eMeshFaceGroups3ds);
    for (uint16_t g = 0; g < 2; ++g)
    {
        const uint16_t half = uint16_t(g == 0 ? n / 2 : n - n / 2);
        kit.InitMatArrayIndex3ds(mesh, g, half);
        for (uint16_t k = 0; k < half; ++k)
            mesh->faceGroups[g].faces[k] = uint16_t(g * (n / 2) + k);
    }
    for (int m = 0; m < count; ++m)
    {
        SetName3ds(mesh->name, ("Mesh" + std::to_string(m)).c_str());
        for (uint16_t g = 0; g < 2; ++g)
            SetName3ds(mesh->faceGroups[g].material, material(m, g).c_str());
        kit.PutMesh3ds(database, mesh);
    }
    kit.RelMeshObj3ds(&mesh);
}

// count object nodes named name(i), each the child of the one before, with keys keys on each track.
inline void PutNodes3ds(ryxsdk_600::YToolkit3ds& kit, ryxsdk_600::database3ds* database, uint32_t keys,
                        int count, const std::function<std::string(int node)>& name)
{
    using namespace ryxsdk_600;
    objectmotion3ds* motion = nullptr;
    kit.InitObjectMotion3ds(&motion, keys, keys, keys, 0, 0);
    for (uint32_t k = 0; k < keys; ++k)
    {
        motion->position.keys[k].frame = motion->rotation.keys[k].frame = motion->scale.keys[k].frame = k;
        motion->position.keys[k].splineFlags = motion->rotation.keys[k].splineFlags = 7;
        motion->position.values[k] = {float(k), 0, 1};
        motion->rotation.values[k] = {0.01f, 0, 0, 1};
        motion->scale.values[k] = {1, 1, 1};
    }
    for (int node = 0; node < count; ++node)
    {
        SetName3ds(motion->name, name(node).c_str());
        SetName3ds(motion->parent, node ? name(node - 1).c_str() : "");
        kit.PutObjectMotion3ds(database, motion);
    }
    kit.ReleaseObjectMotion3ds(&motion);
}

} // namespace ryxbench

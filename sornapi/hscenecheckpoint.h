// HSceneCheckpoint: the host's scene kept aside by a command, to be put back when the command fails
// half-way (what the host's undo gives a command that ran out of memory).
#pragma once

#include "sornapi/hattribute.h"

#include <memory>
#include <utility>
#include <vector>

class HScene;

// Copies every node of the scene (values, connections, curve, geometry, set members), the
// hierarchy, names, namespaces, selection, components, characters and settings, and the definitions
// of the dynamic attributes as they are. restore puts all of it back, the same serials and the same
// attribute objects, and what was made since is gone. Making one throws std::bad_alloc when the copy
// cannot be had; putting it back needs little memory beyond what the scene made since gives back.
class HSceneCheckpoint
{
public:
    explicit HSceneCheckpoint(HScene& scene);
    ~HSceneCheckpoint();
    HSceneCheckpoint(const HSceneCheckpoint&) = delete;
    HSceneCheckpoint& operator=(const HSceneCheckpoint&) = delete;

    // Once; later calls do nothing.
    void restore();

private:
    HScene& mScene;
    std::unique_ptr<HScene> mCopy;
    // Each dynamic attribute with its definition as it was.
    std::vector<std::pair<HAttributePtr, HAttribute>> mDefinitions;
};

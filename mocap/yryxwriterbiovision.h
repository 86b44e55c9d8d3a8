// YRyxWriterBiovision: writes the selected root's skeleton as a BVH file, every joint rotated in
// Z X Y order.
#pragma once

#include <unordered_set>

#include "foundation/yryxvector4.h"
#include "foundation/ytime.h"
#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{


class YRyxWriterBiovision : public YRyxMotionTextWriter<YRyxFileBiovision>
{
public:
    explicit YRyxWriterBiovision(YRyxSdkManager& manager) : YRyxMotionTextWriter(manager) {}

    YStreamOptions* GetWriteOptions() override;
    // Writes the whole file and closes it; error 3 when the data did not all reach the disk.
    bool Write(YRyxScene& scene, YStreamOptions* options) override;

    // A leaf written as an end site rather than as an animated joint.
    static bool IsEndSite(YRyxNode* node);

private:
    void WriteNode(YRyxNode* node, int depth, bool rotationOnly, bool order, const YRyxVector4& scale);
    void WriteNodeMotion(YRyxNode* node, YTime time, bool rotationOnly, bool order, const YRyxVector4& scale);

    YRyxNode* m_root = nullptr;
    bool m_globalRoot = false;
    // The end sites of the hierarchy written, found once before the pivots are baked.
    std::unordered_set<const YRyxNode*> m_endSites;
};

} // namespace ryxsdk_600

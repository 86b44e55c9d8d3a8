// The ASF writer: the scene's root hierarchy as a skeleton file, the skeleton kept in the options.
#include "mocap/yryxwriteracclaimasf.h"

#include <vector>

#include "fcurve/yfcurve.h"
#include "foundation/yryxxmatrix.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxasfscene.h"
#include "mocap/yryxmotionnames.h"
#include "mocap/yryxmotiontextio.h"
#include "objectmodel/yplug.h"
#include "scene/yryxnode.h"
#include "scene/yryxpivotbake.h"
#include "scene/yryxscene.h"
#include "scene/yryxtakenode.h"

namespace ryxsdk_600
{

YRyxWriterAcclaimAsf::YRyxWriterAcclaimAsf(YRyxSdkManager& manager) : YRyxAcclaimWriter(manager) {}

YRyxWriterAcclaimAsf::~YRyxWriterAcclaimAsf() = default;

bool YRyxWriterAcclaimAsf::Write(YRyxScene& scene, YStreamOptions* given)
{
    YRyxNode* root = BeginWrite(scene, given, false);
    if (!root) return false;
    YPlugHold holdOptions(given);
    auto& options = static_cast<YStreamOptionsMotion&>(*given);
    const YStreamMessageBoxCallback messageBox = options.ErrorBoxCallback;
    YString message = "Spaces are not allowed in ASF node names:";
    if (!CheckSpaceInNodeNameRecursive(root, message))
    {
        if (messageBox) messageBox("Error", message, "OK", nullptr, nullptr, 1);
        m_error.SetLastError(eUnidentifiedError, message);
        return false;
    }
    if (root->FindChild("root", true))
    {
        const char* text = "Model name \"root\" is only allowed for the ASF root node.";
        if (messageBox) messageBox("Error", text, "Ok", nullptr, nullptr, 1);
        m_error.SetLastError(eUnidentifiedError, text);
        return false;
    }
    // The bones are the skeleton's default pose: its numbers must be ones the file holds.
    if (!YRyxRefuseUnwritableTreeNumbers(*this, root, options.GetFramePeriod())) return false;
    const bool translation = options.GetOption(YStreamOptionsMotion::eTranslation) == 1;
    YRyxVector4 scale(1.0, 1.0, 1.0, 1.0);
    if (options.GetOption(YStreamOptionsMotion::eExportFromGlobalPosition) == 1 && root->GetParent())
        scale = root->GetParent()->GetGlobalFromDefaultTake().GetS();

    const std::vector<YRyxNode*> joints = YRyxTreeInOrder(root);
    // the skeleton as it stands at rest, relative to the root's parent
    const YString unplaced = YRyxUnplacedSkeletonText("ASF", root, joints, YTime(), YTime(), 0);
    auto* skeleton = new YRyxAsfScene;
    bool made = false;
    YString unscaled;
    {
        // The skeleton is made of what each joint shows at rest, its pivots, pre- and post-rotation
        // and rotation order baked in: those stand in the joints' defaults while it is made.
        YRyxPivotBake bake;
        bake.Bake(root);
        unscaled = YRyxUnscaledJointsText("ASF", bake.FoldScaling(YTime(), YTime(), 0));
        struct Rest
        {
            YRyxNode* node;
            YRyxVector4 t, r, s;
        };
        std::vector<Rest> rests;
        for (std::vector<YRyxNode*> pending{root}; !pending.empty();)
        {
            YRyxNode* node = pending.back();
            pending.pop_back();
            for (int i = 0; i < node->GetChildCount(false); ++i)
                if (YRyxNode* child = node->GetChild(i)) pending.push_back(child);
            YRyxTakeNode* defaults = node->GetDefaultTakeNode();
            if (!defaults) continue;
            Rest rest{node, {}, {}, {}};
            node->GetDefaultT(rest.t);
            node->GetDefaultR(rest.r);
            node->GetDefaultS(rest.s);
            rests.push_back(rest);
            YRyxVector4 baked[3] = {rest.t, rest.r, rest.s};
            YFCurve* curves[9] = {defaults->GetTranslationX(),   defaults->GetTranslationY(),
                                  defaults->GetTranslationZ(),   defaults->GetEulerRotationX(),
                                  defaults->GetEulerRotationY(), defaults->GetEulerRotationZ(),
                                  defaults->GetScaleX(),         defaults->GetScaleY(),
                                  defaults->GetScaleZ()};
            for (int c = 0; c < 9; ++c)
                if (curves[c]) baked[c / 3][c % 3] = curves[c]->GetValue();
            node->SetDefaultT(baked[0]);
            node->SetDefaultR(baked[1]);
            node->SetDefaultS(baked[2]);
        }
        made = skeleton->RYXToASF(root, translation, scale);
        for (const Rest& rest : rests)
        {
            rest.node->SetDefaultT(rest.t);
            rest.node->SetDefaultR(rest.r);
            rest.node->SetDefaultS(rest.s);
        }
    }
    // Too deep a hierarchy builds no skeleton.
    if (!made)
    {
        skeleton->Destroy(0);
        m_error.SetLastError(eUnidentifiedError, "The hierarchy is too deep for an ASF file.");
        return false;
    }
    skeleton->ClearCurveNodes();
    skeleton->NameBonesForFiles();
    if (options.ProgressCallback)
    {
        // The hierarchy the skeleton was made of stays while the call-out runs; one of its nodes
        // destroyed there stops the write, as in every motion writer.
        YRyxWrittenNodes written(root);
        written.AddTree(root);
        options.ProgressCallback(nullptr, "Writing ASF node hierarchy", 0.0f);
        if (const char* stopped = written.Stopped())
        {
            skeleton->Destroy(0);
            m_error.SetLastError(eUnidentifiedError, stopped);
            return false;
        }
    }
    m_file->Write(skeleton);
    if (!EndWrite(YRyxAcclaimRootNameText("ASF", root) + unplaced + unscaled + skeleton->mRenamed +
                  YRyxUnwrittenSceneText("ASF", scene)))
    {
        skeleton->Destroy(0);
        return false;
    }
    options.SetASFScene(skeleton, true);
    return true;
}

} // namespace ryxsdk_600

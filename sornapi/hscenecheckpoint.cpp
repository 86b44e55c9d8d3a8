#include "sornapi/hscenecheckpoint.h"

#include "sornapi/hscene.h"

HSceneCheckpoint::HSceneCheckpoint(HScene& scene) : mScene(scene)
{
    std::vector<HAttributePtr> attributes = HAttribute::dynamicAttributes();
    mDefinitions.reserve(attributes.size());
    for (HAttributePtr& attribute : attributes)
    {
        HAttribute definition = *attribute;
        mDefinitions.emplace_back(std::move(attribute), std::move(definition));
    }
    mCopy.reset(new HScene(scene, HScene::CopyTag()));
}

HSceneCheckpoint::~HSceneCheckpoint() = default;

void HSceneCheckpoint::restore()
{
    if (!mCopy) return;
    // What the scene made since goes first: its memory is what putting back the rest may need.
    mScene.swapState(*mCopy);
    mCopy.reset();
    HAttribute::forgetDynamic();
    for (auto& [attribute, definition] : mDefinitions)
    {
        *attribute = std::move(definition);
        HAttribute::remember(attribute);
    }
    mDefinitions.clear();
}

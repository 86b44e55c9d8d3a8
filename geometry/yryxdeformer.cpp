// Deformers: kind and property set, the copy from a link.
#include "geometry/yryxdeformer.h"

#include "geometry/yryxlink.h"

#include <utility>

#include "objectmodel/yplugfilter.h"
#include "scene/yryxentity.h"
#include "scene/yryxnode.h"
#include "scene/yryxsceneclasses.h"
#include "scene/yryxsdkmanager.h"

namespace ryxsdk_600
{

// Gives a scene object its kind, skin or cluster, fixed at construction from a type name, together
// with a matching property set made on the heap. A deformer and the entities that list it refer to
// each other: SetEntity moves it between entities, Unlisted takes an entity out of its records,
// and the destructor leaves those that remain. Only a cluster takes over the data of a link.
YPLUG_CLASS_INFO_DEFINE(YRyxDeformerProperties, YRyxPropertyHandler)

namespace
{
const char* const kDeformerErrorTable[] = {"Error"};
} // namespace

YRyxDeformerProperties::YRyxDeformerProperties(YRyxTakeNodeContainer* owner) : YRyxContainerProperties(owner)
{
    YRyxSceneModel_RegisterClasses();
}

YRyxClusterDeformerProperties::YRyxClusterDeformerProperties(YRyxTakeNodeContainer* owner)
    : YRyxDeformerProperties(owner)
{
    const int nodeClass = YRyxNode::GetClassID();
    // Both lists get the same node filter and source direction, and each is fully set up before it
    // joins the property set.
    for (auto [list, name] : {std::pair{&SrcModel, "SrcModel"}, std::pair{&SrcModelReference, "SrcModelReference"}})
    {
        list->Init(nullptr);
        list->SetPropertyInfo(name, this);
        list->SetFilter(YPlug_GetFilter(nodeClass), yTypePlain);
        list->SetPropertyType(ePropertyObject);
        list->SetContentSpec(1, nodeClass);
        list->SetDirection(yDirectionSrc);
        PropertyAddToList(list);
    }
}

YRyxClusterDeformerProperties::~YRyxClusterDeformerProperties()
{
    // The lists are members: a plain delete must not leave them listed.
    if (GetPropertyCount() > 0) DestructProperties();
}

// The type is declared before the property set and so is initialised first, as the choice of set
// reads it. The cast gives both branches one pointer type.
YRyxDeformer::YRyxDeformer(YRyxSdkManager& manager, const char* name, const char* typeName)
    : YRyxTakeNodeContainer(manager, name, &m_error), m_error(kDeformerErrorTable, 1),
      m_type(IsClusterTypeName(typeName) ? eCluster : eSkin),
      m_properties(m_type == eCluster ? static_cast<YRyxDeformerProperties*>(new YRyxClusterDeformerProperties(this))
                                      : new YRyxSkinDeformerProperties(this))
{
    Init();
}

YRyxDeformer::~YRyxDeformer()
{
    // The loop ends only because each drop shortens the list, which is the erasing done in
    // Unlisted.
    while (!m_listedIn.empty())
        m_listedIn.back()->DropDeformer(this);
    m_properties->ForgetOwner();
    m_properties->Destroy(0);
}

bool YRyxDeformer::IsClusterTypeName(const char* typeName)
{
    // A null name gives false, so the deformer becomes a skin.
    return typeName && YString(typeName).CompareNoCase("cluster") == 0;
}

YRyxDeformer& YRyxDeformer::operator=(const YRyxLink& link)
{
    // A skin ignores the link. For a cluster, the accuracy, the entity and the multi-layer flag
    // keep their values.
    if (m_type != eCluster) return *this;
    mLinkMode = link.GetLinkMode();
    mUserDataId = link.GetUserDataID();
    mUserData = link.GetUserData();
    mIndices = link.m_indices;
    mWeights = link.m_weights;
    mParent = link.GetParentFlag();
    link.GetTransformMatrix(mTransform);
    link.GetTransformLinkMatrix(mTransformLink);
    link.GetTransformAssociateModelMatrix(mTransformAssociateModel);
    link.GetTransformParentMatrix(mTransformParent);
    return *this;
}

bool YRyxDeformer::SetEntity(YRyxEntity* entity)
{
    if (entity == m_entity) return true;
    // The old entity is left before the new one is stored, since Unlisted clears the pointer only
    // while it still equals the entity passed in.
    if (m_entity) m_entity->RemoveDeformer(this);
    m_entity = entity;
    if (entity) entity->AddDeformer(this);
    return true;
}

void YRyxDeformer::Unlisted(YRyxEntity* entity)
{
    std::erase(m_listedIn, entity);
    // An entity that merely listed the deformer does not disturb the one set through SetEntity.
    if (m_entity == entity) m_entity = nullptr;
}

void YRyxDeformer::Destruct()
{
    m_properties->Destruct();
}

int YRyxDeformer::GetClassID()
{
    // Registration comes first, so that the class id is read after it.
    YRyxSceneModel_RegisterClasses();
    return YRyxDeformerProperties::ClassId;
}

void YRyxDeformer::AddChannels(YRyxTakeNode* take)
{
    m_properties->AddChannels(take);
}

YRyxUserProperty* YRyxDeformer::CreateYRyxUserProperty(YProperty* property)
{
    return GetSdkManager().CreateYRyxUserProperty(property);
}

} // namespace ryxsdk_600

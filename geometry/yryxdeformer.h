// YRyxDeformer: the scene object form of skinning. A skin stands for the skin of one geometry; a
// cluster carries the data of one link (link mode, user data, control points and weights, the four
// transforms as matrices). Deformers are animatable and carry no name prefix, although the manager
// names them "Deformer::" or "SubDeformer::".
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/yarrayul.h"
#include "foundation/yerror.h"
#include "foundation/yryxxmatrix.h"
#include "foundation/ystringa.h"
#include "objectmodel/ypropertyobjectlist.h"
#include "scene/yryxcontainerproperties.h"

namespace ryxsdk_600
{

class YRyxEntity;
class YRyxLink;

// The property set of both kinds of deformer; one class id.
class YRyxDeformerProperties : public YRyxContainerProperties
{
    YPLUG_CLASS_INFO_DECLARE()

public:
    explicit YRyxDeformerProperties(YRyxTakeNodeContainer* owner);
    virtual YString GetTypeName() = 0;
};

class YRyxSkinDeformerProperties : public YRyxDeformerProperties
{
public:
    using YRyxDeformerProperties::YRyxDeformerProperties;
    YString GetTypeName() override { return YString("Skin"); }
};

// A cluster's source models: two lists of nodes.
class YRyxClusterDeformerProperties : public YRyxDeformerProperties
{
public:
    explicit YRyxClusterDeformerProperties(YRyxTakeNodeContainer* owner);
    ~YRyxClusterDeformerProperties() override;
    YString GetTypeName() override { return YString("Cluster"); }

    YPropertyObjectList SrcModel;
    YPropertyObjectList SrcModelReference;
};

class YRyxDeformer : public YRyxTakeNodeContainer
{
public:
    enum EDeformerType : int32_t
    {
        eSkin = 1,
        eCluster = 2,
    };

    // A cluster when the type name is "cluster" in any letter case, else a skin; one "Default"
    // take.
    YRyxDeformer(YRyxSdkManager& manager, const char* name, const char* typeName);
    YRyxDeformer(const YRyxDeformer&) = delete;
    YRyxDeformer& operator=(const YRyxDeformer&) = delete;
    ~YRyxDeformer() override;
    // A cluster takes the link's data (not its nodes); a skin stays as it is.
    YRyxDeformer& operator=(const YRyxLink& link);

    EDeformerType GetDeformerType() const { return m_type; }
    // True for "cluster" in any letter case.
    static bool IsClusterTypeName(const char* typeName);
    void SetMultiLayer(bool multiLayer) { m_multiLayer = multiLayer; }
    bool GetMultiLayer() const { return m_multiLayer; }
    // Leaves the registry held and joins the new one (none for null); the same one again does
    // nothing. Always true. A registry that unlists the deformer or goes first is forgotten.
    bool SetEntity(YRyxEntity* entity);
    YRyxEntity* GetEntity() const { return m_entity; }

    // --- object operations ---
    void Destruct() override;
    ENameSpace GetNameSpace() const override { return eNoPrefix; }
    YRyxPropertyHandler* GetPropertyHandler() override { return m_properties; }
    // "Skin" or "Cluster".
    YString GetTypeName() override { return m_properties->GetTypeName(); }
    YStringList GetTypeFlags() override { return YStringListOf({"Deformer"}); }
    void AddChannels(YRyxTakeNode* take) override;
    YRyxUserProperty* CreateYRyxUserProperty(YProperty* property) override;
    static int GetClassID();

    YError& GetError() { return m_error; }
    int GetLastErrorID() const { return m_error.GetLastErrorID(); }
    const char* GetLastErrorString() const { return m_error.GetLastErrorString(); }

    // The data the scene's conversions and the file readers and writers work on directly.
    double mAccuracy = 50.0;
    int32_t mLinkMode = 0;
    YString mUserDataId;
    YString mUserData;
    YArrayTemplate<int> mIndices{256};
    YArrayTemplate<double> mWeights{256};
    YRyxXMatrix mTransform;
    YRyxXMatrix mTransformLink;
    YRyxXMatrix mTransformAssociateModel;
    YRyxXMatrix mTransformParent;
    bool mParent = false;

private:
    friend class YRyxEntity;
    // Called by a registry that no longer lists this deformer.
    void Unlisted(YRyxEntity* entity);

    YRyxEntity* m_entity = nullptr;
    // Every registry whose list holds this deformer, however it got there: the destructor leaves
    // each, so that no registry keeps a destroyed deformer.
    std::vector<YRyxEntity*> m_listedIn;
    YError m_error;
    EDeformerType m_type;
    YRyxDeformerProperties* m_properties;
    bool m_multiLayer = false;
};

} // namespace ryxsdk_600

// YFCurveNode: construction and factories, children, searching, names, the curve slot, flags,
// layers, time warps, template and data node, user lock, update ids, callbacks and destruction.
#include "fcurve/yfcurvenode.h"

#include "objectmodel/ydatatypes.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/yslabpool.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace ryxsdk_600
{

namespace
{

const char* TextOrEmpty(const char* text)
{
    return text ? text : "";
}

// Member names of a multi-member data type's children.
const char* MemberName(int member)
{
    static const char* const kNames[] = {"X", "Y", "Z"};
    return member < 3 ? kNames[member] : " ";
}

int LayerTypeOfDataType(const YDataType* type)
{
    if (!type) return YFCurveNode::eLAYER_ADDITIVE;
    if (type == YDataTypeLclRotation::DataType || type == YDataTypeMatrixRotation::DataType)
        return YFCurveNode::eLAYER_EULER_ROTATION;
    if (type == YDataTypeScaling::DataType || type == YDataTypeLclScaling::DataType ||
        type == YDataTypeMatrixScaling::DataType || type == YDataTypeScalingUV::DataType)
        return YFCurveNode::eLAYER_MULTIPLICATIVE;
    return YFCurveNode::eLAYER_ADDITIVE;
}

// A setting of the node's curve: refused without a curve, or on a locked node when the lock counts.
template <class Set> bool SetOnCurve(YFCurveNode* node, bool respectLock, Set set)
{
    if (!node->FCurveGet() || (respectLock && node->IsUserLocked())) return false;
    set(node->FCurveGet());
    return true;
}

} // namespace

struct YFCurveNode::CallbackList
{
    struct Entry
    {
        YFCurveNodeCallback mFunction;
        void* mData;
        std::uint64_t mSerial; // rises with every registration, so entries stay sorted by it
    };

    YFCurveNodeEvent mEvent;
    std::vector<Entry> mEntries;
    std::uint64_t mNextSerial = 1;
    bool mEnabled = true;
    int mDelivering = 0;        // deliveries running: the list is not freed under them
    bool mFreeWhenIdle = false; // an unregistration asked for the list to go meanwhile
};

void YFCurveNodeEvent::Clear()
{
    mType = 0;
    mCount = 0;
    mData = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction, factories and destruction

namespace
{
// Made on first use and kept to the end: a record may go after everything else, from any thread.
YSlabPool& NameInfoPool()
{
    static YSlabPool* const pool =
        new YSlabPool(sizeof(YFCurveNode::NameInfo), alignof(YFCurveNode::NameInfo), true);
    return *pool;
}

YSlabPool& NodePool()
{
    static YSlabPool* const pool = new YSlabPool(sizeof(YFCurveNode), alignof(YFCurveNode), true);
    return *pool;
}
} // namespace

void* YFCurveNode::operator new(std::size_t size)
{
    return NodePool().AllocateSized(size);
}

// Never derived from: the size asked is always the pool's.
void* YFCurveNode::NameInfo::operator new(std::size_t)
{
    void* record = NameInfoPool().Allocate();
    if (!record) throw std::bad_alloc();
    return record;
}

YFCurveNode::NameText& YFCurveNode::NameText::operator=(const char* text)
{
    text = TextOrEmpty(text);
    const std::size_t n = std::strlen(text) + 1;
    if (n <= kInline)
    {
        // The text may be this name's own heap copy: it is moved in before that is freed.
        std::memmove(m_inline, text, n);
        if (m_heap) std::free(std::exchange(m_heap, nullptr));
        return *this;
    }
    // A name that cannot be copied fails like any allocation, rather than leaving the old one.
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, text, n);
    std::free(m_heap);
    m_heap = copy;
    return *this;
}

YFCurveNode::NameText& YFCurveNode::NameText::operator=(const NameText& other)
{
    if (other.m_heap) return *this = other.m_heap;
    if (&other == this) return *this;
    std::memcpy(m_inline, other.m_inline, kInline);
    if (m_heap) std::free(std::exchange(m_heap, nullptr));
    return *this;
}

// Without children, SetLayerType only stores the type.
// The names are copied before the record is kept: a copy that fails leaves nothing behind.
YFCurveNode::YFCurveNode(const char* name, const char* userName, YDataType* type, int layerType, int layerId)
    : mLayerType(layerType), mLayerId(layerId)
{
    std::unique_ptr<NameInfo> info(new NameInfo);
    info->mName = TextOrEmpty(name);
    info->mUserName = TextOrEmpty(userName);
    info->mDataType = type;
    mNameInfo = info.release();
}

YFCurveNode::YFCurveNode(const NameInfo& names, int layerType, int layerId) : mLayerType(layerType), mLayerId(layerId)
{
    std::unique_ptr<NameInfo> info(new NameInfo);
    info->mName = names.mName;
    info->mUserName = names.mUserName;
    info->mDataType = names.mDataType;
    mNameInfo = info.release();
}

YFCurveNode::YFCurveNode(YFCurveNode* templateNode)
    : mUseQuaternion(templateNode->mUseQuaternion), mTemplate(templateNode),
      mLayerType(templateNode->mLayerType), mRotationOrder(templateNode->mRotationOrder),
      mSpecificCandidateMethod(templateNode->mSpecificCandidateMethod),
      mTotalCandidateMethod(templateNode->mTotalCandidateMethod),
      mCandidateTotalTime(templateNode->mCandidateTotalTime)
{
    std::copy(std::begin(templateNode->mCandidateTotalValue), std::end(templateNode->mCandidateTotalValue),
              mCandidateTotalValue);
    SetNameInfo(templateNode->mNameInfo);
}

YFCurveNode::~YFCurveNode()
{
    mDestroying = true;
    if (mCallbacks)
    {
        // Listeners hear of the destruction even with callbacks disabled, with whatever was
        // still pending.
        mCallbacks->mEnabled = true;
        CallbackAddEvent(YFCurveNodeEvent::eDESTROY);
        delete mCallbacks;
        mCallbacks = nullptr;
    }
    // Kept up to date child by child, the index would cost a walk of each child's subtree; a search
    // from a listener meanwhile builds it afresh.
    mSearchIndex.reset();
    ClearDestroying();
    if (mParent)
    {
        auto& siblings = mParent->mChildren;
        const auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
        {
            mParent->SearchIndexChildRemoved(this, static_cast<int>(it - siblings.begin()));
            siblings.erase(it);
        }
        mParent = nullptr;
    }
    ReleaseNameInfo();
}

void YFCurveNode::DestroyNode(YFCurveNode* node)
{
    // The curves and name records of the tree go back to their pools under one lock each.
    const YSlabPool::FreeBatch batch;
    DestroyNodeInBatch(node);
}

[[gnu::always_inline]] inline void YFCurveNode::DestroyNodeInBatch(YFCurveNode* node)
{
    if (!node || node->mDestroying) return;
    if (node->mHoldCount > 0)
    {
        node->mDestroyPending = true;
        return;
    }
    delete node;
}

void YFCurveNode::Destroy(int /*local*/)
{
    DestroyNode(this);
}

YFCurveNode* YFCurveNodeCreate(const char* name, const char* userName, const char* typeName, int layerType,
                               int layerId)
{
    return new YFCurveNode(name, userName, typeName ? YDataTypeGet(typeName) : nullptr, layerType, layerId);
}

YFCurveNode* YFCurveNodeCreate(const char* name, YDataType* type, int layerType, int layerId)
{
    const bool timeWarp = type && type == YDataTypeTimeWarp::DataType;
    return new YFCurveNode(name, timeWarp ? "" : name, type, layerType, layerId);
}

YFCurveNode* YFCurveNodeCreate(YFCurveNode* templateNode)
{
    return templateNode ? new YFCurveNode(templateNode) : nullptr;
}

YFCurveNode* FCurveNodeCreateFromDataType(YDataType* type, const char* name)
{
    YFCurveNode* node = YFCurveNodeCreate(name, type, LayerTypeOfDataType(type), 0);
    const int members = type ? type->GetMemberCount() : 0;
    if (members > 1)
        for (int m = 0; m < members; ++m)
            node->Add(YFCurveNodeCreate(MemberName(m), static_cast<YDataType*>(nullptr), 0, 0));
    return node;
}

YFCurveNode* YFCurveNode::Clone(bool useTemplate)
{
    return CloneTemplate(useTemplate, true, false, -1);
}

YFCurveNode* YFCurveNode::CloneTemplate(bool useTemplate, bool copyCurves, bool emptyCurves, int layerId)
{
    if (layerId == -1) layerId = mLayerId;
    // Nobody can have registered on a node or curve of the new tree, and the new node has neither
    // parent nor index: the setters, Add and FCurveReplace would only store what is stored here.
    YFCurveNode* clone;
    if (useTemplate)
    {
        clone = new YFCurveNode(this);
    }
    else
    {
        // A record without a property holds the name itself: its texts are copied as they are.
        if (mNameInfo && !mNameInfo->mProperty)
            clone = new YFCurveNode(*mNameInfo, mLayerType, layerId);
        else
            clone = new YFCurveNode(GetName(), GetTimeWarpName(), GetDataType(), mLayerType, layerId);
        clone->mUserLockCount = mUserLockCount;
        clone->mUseQuaternion = mUseQuaternion != 0 ? 1 : 0;
        clone->mRotationOrder = mRotationOrder;
        if (GetVisibility()) clone->mFlags |= eFLAG_VISIBLE;
        if (layerId != 0) clone->mObjectLayer = mObjectLayer;
    }
    // A failed allocation takes what was built with it.
    try
    {
        if (mFCurve && copyCurves)
            clone->mFCurve = mFCurve->NewCopy();
        else if (mFCurve && emptyCurves)
            clone->mFCurve = YFCurveCreate();
        clone->mChildren.reserve(mChildren.size());
        for (YFCurveNode* child : mChildren)
        {
            if (!child) continue;
            YFCurveNode* copy = child->CloneTemplate(useTemplate, copyCurves, emptyCurves, layerId);
            clone->mChildren.push_back(copy);
            copy->mParent = clone;
        }
    }
    catch (...)
    {
        DestroyNode(clone);
        throw;
    }
    return clone;
}

void YFCurveNode::CreateFCurve()
{
    Hold hold(this);
    if (GetCount() == 0)
    {
        if (!mFCurve) FCurveSet(YFCurveCreate(), false);
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) child->CreateFCurve();
}

bool YFCurveNode::FCurveCreated()
{
    if (GetCount() == 0) return mFCurve != nullptr;
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i); child && !child->FCurveCreated()) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Children

// Inline in the destructor: every channel node of a tree torn down goes through it.
[[gnu::always_inline]] inline void YFCurveNode::ClearDestroying()
{
    // Delete and Remove are this class's own here: their work, inline. A node being destroyed needs
    // no hold. A deleted child's listeners may change the children: the index is brought back in
    // range.
    if (!mChildren.empty())
    {
        // The children's curves and name records go back to their pools together.
        const YSlabPool::FreeBatch batch;
        for (std::size_t i = mChildren.size(); i-- > 0; i = std::min(i, mChildren.size()))
        {
            YFCurveNode* child = mChildren[i];
            if (!child) continue;
            const bool owned = !GetContainerType();
            // A tree torn down from its root has no index and no parent to tell.
            if (mSearchIndex || mParent) SearchIndexChildRemoved(child, static_cast<int>(i));
            if (owned) child->ParentSetHeard(nullptr);
            mChildren.erase(mChildren.begin() + static_cast<std::ptrdiff_t>(i));
            if (owned) DestroyNodeInBatch(child);
        }
    }
    ClearOwned();
}

void YFCurveNode::Clear()
{
    if (mDestroying)
    {
        ClearDestroying();
        return;
    }
    Hold hold(this);
    // A deleted child's listeners may change the children: the index is brought back in range.
    for (int i = GetCount() - 1; i >= 0; i = std::min(i - 1, GetCount() - 1))
    {
        if (!GetContainerType())
            Delete(i);
        else
            Remove(i);
    }
    ClearOwned();
}

[[gnu::always_inline]] inline void YFCurveNode::ClearOwned()
{
    // Children a listener added meanwhile leave without telling the indexes.
    if (!mChildren.empty()) SearchIndexInvalidateAll();
    mChildren.clear();
    if (YFCurve* curve = std::exchange(mFCurve, nullptr)) curve->Destroy();
    if (YFCurveNode* next = std::exchange(mNextLayer, nullptr))
        if (--next->mUseCount <= 0) DestroyNode(next);
    mObjectLayer = this;
    if (mTimeWarp) ReleaseTimeWarp(std::exchange(mTimeWarp, nullptr));
}

int YFCurveNode::Add(YFCurveNode* child)
{
    if (!child) return -1;
    // Three children (a vector's members) fit the smallest heap block that one takes anyway.
    mChildren.push_back(child);
    if (!GetContainerType()) child->ParentSetHeard(this);
    const int index = static_cast<int>(mChildren.size()) - 1;
    SearchIndexChildAdded(child, index);
    return index;
}

void YFCurveNode::Remove(int index)
{
    YFCurveNode* child = Get(index);
    if (!child) return;
    SearchIndexChildRemoved(child, index);
    if (!GetContainerType()) child->ParentSetHeard(nullptr);
    mChildren.erase(mChildren.begin() + index);
}

void YFCurveNode::Delete(int index)
{
    YFCurveNode* child = Get(index);
    if (!child) return;
    Remove(index);
    DestroyNode(child);
}

void YFCurveNode::Delete(YFCurveNode* child)
{
    if (!child) return;
    const int index = Find(child);
    if (index >= 0)
    {
        SearchIndexChildRemoved(child, index);
        if (!GetContainerType()) child->ParentSetHeard(nullptr);
        mChildren.erase(mChildren.begin() + index);
    }
    DestroyNode(child);
}

int YFCurveNode::GetCount()
{
    return static_cast<int>(mChildren.size());
}

YFCurveNode* YFCurveNode::Get(int index)
{
    return index >= 0 && index < GetCount() ? mChildren[static_cast<std::size_t>(index)] : nullptr;
}

bool YFCurveNode::IsChild(YFCurveNode* node, bool recursive)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        if (child == node) return true;
        if (recursive && child && child->IsChild(node, true)) return true;
    }
    return false;
}

int YFCurveNode::CompareNameNoCase(const char* name) const
{
    const char* mine = mNameInfo && !mNameInfo->mProperty ? mNameInfo->mName.ToChars() : TextOrEmpty(GetName());
    name = TextOrEmpty(name);
    // Most names searched for differ at the first letter.
    const auto first = static_cast<unsigned char>(YAsciiToUpper(*mine));
    const auto other = static_cast<unsigned char>(YAsciiToUpper(*name));
    if (first != other) return first < other ? -1 : 1;
    // A name found is mostly written as searched: the exact comparison settles it at once.
    if (std::strcmp(mine, name) == 0) return 0;
    return YCompareNoCase(mine, name);
}

int YFCurveNode::Find(YFCurveNode* child)
{
    const auto it = std::find(mChildren.begin(), mChildren.end(), child);
    return it == mChildren.end() ? -1 : static_cast<int>(it - mChildren.begin());
}

[[gnu::always_inline]] inline void YFCurveNode::ParentSetHeard(YFCurveNode* parent)
{
    mParentHeard = true;
    ParentSet(parent);
    mParentHeard = false;
}

void YFCurveNode::ParentSet(YFCurveNode* parent)
{
    // Set by anyone but Add and Remove, the parent may differ from where the node is listed: the
    // indexes the node is in no longer hear of (or start to hear of) changes below it.
    if (parent != mParent && !mParentHeard) SearchIndexInvalidateAll();
    mParent = parent;
}

YFCurveNode* YFCurveNode::ParentGet()
{
    return mParent;
}

YFCurveNode* YFCurveNode::Find(YDataType* type)
{
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i); child && child->GetDataType() == type) return child;
    return nullptr;
}

int YFCurveNode::SortedAdd(YFCurveNode* child)
{
    if (!child) return -1;
    const char* name = child->GetName();
    int index = 0;
    while (index < GetCount() && Get(index)->CompareNameNoCase(name) < 0)
        ++index;
    mChildren.insert(mChildren.begin() + index, child);
    SearchIndexChildAdded(child, index);
    return index;
}

// ---------------------------------------------------------------------------------------------
// Searching

YFCurveNode* YFCurveNode::FindRecursive(const char* path)
{
    if (!path) return nullptr;
    if (!std::strchr(path, '/')) return FindOne(path);
    YFCurveNode* current = this;
    for (const char* name = path;;)
    {
        const char* slash = std::strchr(name, '/');
        const YString part = slash ? YString(name, static_cast<unsigned>(slash - name)) : YString(name);
        current = current->FindOne(part);
        if (!current || !slash) return current;
        name = slash + 1;
    }
}

YFCurveNode* YFCurveNode::FindRecursive(YDataType* type)
{
    for (int i = 0; i < GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        if (!child) continue;
        if (child->GetDataType() == type) return child;
        if (YFCurveNode* below = child->FindRecursive(type)) return below;
    }
    return nullptr;
}

YFCurveNode* YFCurveNode::FindOrCreate(const char* name, bool withCurve)
{
    Hold hold(this);
    YFCurveNode* child = Get(Find(name));
    if (!child) return CreateChild(name, withCurve);
    if (withCurve && !child->FCurveGet()) child->FCurveSet(YFCurveCreate(), false);
    return child;
}

YFCurveNode* YFCurveNode::CreateChild(const char* name, bool withCurve)
{
    auto* child = new YFCurveNode(name, name, nullptr, eLAYER_NONE, 0);
    Add(child);
    // A new node has no listeners to tell of its curve.
    if (withCurve) child->FCurveSet(YFCurveCreate(), false);
    return child;
}

bool YFCurveNode::GetTransformNodes(YFCurveNode* t[3], YFCurveNode* r[3], YFCurveNode* s[3])
{
    const auto axesOf = [this](const char* name, YDataType* type, YFCurveNode** out)
    {
        YFCurveNode* node = FindRecursive(name);
        if (!node) node = FindRecursive(type);
        if (!node) return false;
        for (int k = 0; k < 3; ++k)
        {
            YFCurveNode* axis = node->FindRecursive(MemberName(k));
            if (!axis || !axis->FCurveGet()) return false;
            out[k] = axis;
        }
        return true;
    };
    return axesOf("T", YDataTypeLclTranslation::DataType, t) && axesOf("R", YDataTypeLclRotation::DataType, r) &&
           axesOf("S", YDataTypeLclScaling::DataType, s);
}

bool YFCurveNode::GetTransformCurves(YFCurve* t[3], YFCurve* r[3], YFCurve* s[3])
{
    YFCurveNode* nodes[3][3] = {};
    const bool found = GetTransformNodes(nodes[0], nodes[1], nodes[2]);
    // The slots of the axes found before a missing one are filled.
    YFCurve** out[3] = {t, r, s};
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < 3; ++k)
            if (nodes[g][k]) out[g][k] = nodes[g][k]->FCurveGet();
    return found;
}

// ---------------------------------------------------------------------------------------------
// Names

const char* YFCurveNode::GetName() const
{
    if (!mNameInfo) return "";
    if (mNameInfo->mProperty) return mNameInfo->mProperty->GetPropertyName();
    return mNameInfo->mName;
}

const char* YFCurveNode::GetTimeWarpName() const
{
    return mNameInfo ? static_cast<const char*>(mNameInfo->mUserName) : "";
}

void YFCurveNode::SetTimeWarpName(const char* name)
{
    if (mNameInfo) mNameInfo->mUserName = TextOrEmpty(name);
}

const char* YFCurveNode::GetTypeName() const
{
    const YDataType* type = GetDataType();
    return type ? type->GetName() : "";
}

YDataType* YFCurveNode::GetDataType() const
{
    return mNameInfo ? mNameInfo->mDataType : nullptr;
}

YProperty* YFCurveNode::GetProperty() const
{
    return mNameInfo ? mNameInfo->mProperty : nullptr;
}

void YFCurveNode::SetProperty(YProperty* property)
{
    // Renames every node sharing the record.
    if (mNameInfo && mNameInfo->mProperty != property) SearchIndexInvalidateAll();
    if (mNameInfo) mNameInfo->mProperty = property;
}

void YFCurveNode::SetContainerType(int type)
{
    // Children added to a container keep their parent: what happens below them is no longer heard.
    if ((type & eFLAG_CONTAINER) != GetContainerType()) SearchIndexInvalidateAll();
    SetFlagBits(eFLAG_CONTAINER, type);
}

void YFCurveNode::SetNameInfo(NameInfo* record)
{
    if (record == mNameInfo) return;
    if (mParent) SearchIndexInvalidateAll();
    ReleaseNameInfo();
    if (record)
    {
        mNameInfo = record;
        ++record->mReferenceCount;
    }
}

[[gnu::always_inline]] inline void YFCurveNode::ReleaseNameInfo()
{
    // The pointer goes in every case: a node that released its count no longer refers to it.
    NameInfo* record = std::exchange(mNameInfo, nullptr);
    if (record && --record->mReferenceCount <= 0) delete record;
}

// ---------------------------------------------------------------------------------------------
// Curve slot

YFCurve* YFCurveNode::FCurveSet(YFCurve* curve, bool destroyOld)
{
    if (curve == mFCurve) return nullptr;
    Hold hold(this);
    // The new curve is in place before the old one's listeners hear of its destruction.
    YFCurve* old = std::exchange(mFCurve, curve);
    if (destroyOld && old)
    {
        old->Destroy();
        old = nullptr;
    }
    CallbackAddEvent(YFCurveNodeEvent::eFCURVE);
    return old;
}

bool YFCurveNode::SetPreExtrapolation(unsigned mode, bool respectLock)
{
    return SetOnCurve(this, respectLock, [&](YFCurve* curve) { curve->SetPreExtrapolation(mode); });
}

bool YFCurveNode::SetPreExtrapolationCount(unsigned long count, bool respectLock)
{
    return SetOnCurve(this, respectLock, [&](YFCurve* curve) { curve->SetPreExtrapolationCount(count); });
}

bool YFCurveNode::SetPostExtrapolation(unsigned mode, bool respectLock)
{
    return SetOnCurve(this, respectLock, [&](YFCurve* curve) { curve->SetPostExtrapolation(mode); });
}

bool YFCurveNode::SetPostExtrapolationCount(unsigned long count, bool respectLock)
{
    return SetOnCurve(this, respectLock, [&](YFCurve* curve) { curve->SetPostExtrapolationCount(count); });
}

const float* YFCurveNode::GetColor() const
{
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    return mFCurve ? mFCurve->GetColor() : kBlack;
}

void YFCurveNode::SetColor(const float* color)
{
    if (mFCurve) mFCurve->SetColor(color);
}

// ---------------------------------------------------------------------------------------------
// Flags

void YFCurveNode::SetVisibility(bool visible, bool recurseChildren, bool recurseLayers, int childIndex)
{
    Hold hold(this);
    if (recurseLayers && mNextLayer) mNextLayer->SetVisibility(visible, recurseChildren, true, childIndex);
    if (childIndex == -1)
    {
        SetFlagBits(eFLAG_VISIBLE, visible ? eFLAG_VISIBLE : 0);
        if (recurseChildren)
            for (int i = 0; i < GetCount(); ++i)
                if (YFCurveNode* child = Get(i)) child->SetVisibility(visible, recurseChildren, recurseLayers, -1);
    }
    else if (YFCurveNode* child = Get(childIndex))
    {
        child->SetVisibility(visible, recurseChildren, recurseLayers, -1);
    }
    CallbackAddEvent(YFCurveNodeEvent::eVISIBILITY);
}

void YFCurveNode::SetMultiLayer(bool multiLayer)
{
    SetFlagBits(eFLAG_MULTI_LAYER, multiLayer ? eFLAG_MULTI_LAYER : 0);
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) child->SetMultiLayer(multiLayer);
}

// ---------------------------------------------------------------------------------------------
// Layers

void YFCurveNode::SetLayerType(int type, YFCurveNode* objectLayer)
{
    if (type == mLayerType) return;
    Hold hold(this);
    const int count = GetCount();
    const int expected = type == eLAYER_EULER_ROTATION        ? 3
                         : type == eLAYER_QUATERNION_ROTATION ? 4
                                                              : count;
    if (count != expected)
    {
        if (count == 3 && type == eLAYER_QUATERNION_ROTATION)
        {
            auto* w = new YFCurveNode("W", "W", YDataTypeNumber::DataType, eLAYER_NONE, mLayerId);
            Add(w);
            w->FCurveSet(YFCurveCreate(), false);
            if (objectLayer) w->ObjectLayerSet(objectLayer);
        }
        else if (count == 4 && type == eLAYER_EULER_ROTATION && mLayerType == eLAYER_QUATERNION_ROTATION)
        {
            Delete(3);
        }
    }
    mLayerType = type;
}

YFCurveNode* YFCurveNode::LayerGet(int id)
{
    for (YFCurveNode* node = this; node; node = node->mNextLayer)
    {
        if (node->mLayerId == id) return node;
        if (node->mLayerId > id) return nullptr;
    }
    return nullptr;
}

void YFCurveNode::LayerSet(YFCurveNode* layer, bool destroyOld)
{
    if (layer == mNextLayer) return;
    Hold hold(this);
    YFCurveNode* old = std::exchange(mNextLayer, layer);
    if (destroyOld) DestroyNode(old);
    if (mObjectLayer) mObjectLayer->CallbackAddEvent(YFCurveNodeEvent::eLAYER);
}

int YFCurveNode::GetZeroValues(double* out)
{
    const int count = GetCount() > 0 ? GetCount() : (mFCurve ? 1 : 0);
    switch (mLayerType)
    {
    case eLAYER_NONE:
    case eLAYER_ADDITIVE:
    case eLAYER_EULER_ROTATION:
    case eLAYER_MULTIPLICATIVE:
        std::fill(out, out + count, mLayerType == eLAYER_MULTIPLICATIVE ? 1.0 : 0.0);
        return count;
    case eLAYER_QUATERNION_ROTATION:
        out[0] = out[1] = out[2] = 0.0;
        out[3] = 1.0;
        return 4;
    default:
        return 0;
    }
}

YFCurveNode* YFCurveNode::NewLayer(int id)
{
    if (!IsMultiLayer()) return nullptr;
    YFCurveNode* layer = CloneTemplate(false, false, true, id);
    // Child i's curve takes the i-th neutral value; values past the written ones are 0.
    std::vector<double> zero(static_cast<std::size_t>(std::max(GetCount(), 4)), 0.0);
    GetZeroValues(zero.data());
    const auto neutral = [](YFCurve* from, YFCurve* to, double value)
    {
        if (!from || !to) return;
        to->SetValue(static_cast<float>(value));
        to->SetColor(from->GetColor());
    };
    neutral(mFCurve, layer->mFCurve, zero[0]);
    for (int i = 0; i < GetCount() && i < layer->GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        YFCurveNode* layerChild = layer->Get(i);
        if (child && layerChild) neutral(child->mFCurve, layerChild->mFCurve, zero[static_cast<std::size_t>(i)]);
    }
    return layer;
}

YFCurveNode* YFCurveNode::LayerCreate(int id, bool destroyOld)
{
    YFCurveNode* layer = NewLayer(id);
    if (layer) LayerSet(layer, destroyOld);
    return layer;
}

void YFCurveNode::CreateLayerAt(int id)
{
    if (!IsMultiLayer() || id == mLayerId || id < mLayerId) return;
    Hold hold(this);
    if (!mNextLayer && id == 0) return;
    YFCurveNode* at = this;
    while (at->mNextLayer && at->mNextLayer->mLayerId < id)
        at = at->mNextLayer;
    YFCurveNode* next = at->mNextLayer;
    if (next && next->mLayerId == id) return;
    // Linked whole before the layer event, so that listeners see a complete chain.
    YFCurveNode* layer = at->NewLayer(id);
    if (!layer) return;
    layer->mNextLayer = next;
    at->LayerSet(layer, false);
    if (mObjectLayer) mObjectLayer->CallbackAddEvent(YFCurveNodeEvent::eLAYER);
}

YFCurveNode* YFCurveNode::GetPreviousLayer(int id)
{
    if (id == 0) return nullptr;
    YFCurveNode* node = this;
    while (node->mNextLayer && node->mNextLayer->mLayerId < id)
        node = node->mNextLayer;
    return node;
}

YFCurveNode* YFCurveNode::RemoveLayer(int id, bool destroy)
{
    YFCurveNode* previous = GetPreviousLayer(id);
    YFCurveNode* layer = previous ? previous->mNextLayer : nullptr;
    if (!layer || layer->mLayerId != id) return nullptr;
    previous->mNextLayer = std::exchange(layer->mNextLayer, nullptr);
    layer->mObjectLayer = this;
    if (!destroy) return layer;
    DestroyNode(layer);
    return nullptr;
}

YFCurveNode* YFCurveNode::GetCorrectLayer(int id, bool create)
{
    YFCurveNode* layer = LayerGet(GetCorrectLayerID(id));
    if (!layer && create)
    {
        CreateLayerAt(id);
        layer = LayerGet(id);
    }
    return layer;
}

void YFCurveNode::SetUseQuaternion(bool use)
{
    Hold hold(this);
    for (YFCurveNode* node = this; node; node = node->mNextLayer)
        node->mUseQuaternion = use ? 1 : 0;
    if (YFCurveNode* base = mObjectLayer)
    {
        base->CandidateClear(0, true);
        base->CallbackAddEvent(YFCurveNodeEvent::eLAYER);
    }
}

void YFCurveNode::SetRotationOrder(int order)
{
    for (YFCurveNode* node = this; node; node = node->mNextLayer)
        node->mRotationOrder = order;
}

// ---------------------------------------------------------------------------------------------
// Time warp, template, data node

void YFCurveNode::ReleaseTimeWarp(YFCurveNode* timeWarp)
{
    if (timeWarp && --timeWarp->mUseCount <= 0) DestroyNode(timeWarp);
}

void YFCurveNode::TimeWarpSet(YFCurveNode* node)
{
    if (node == mTimeWarp) return;
    Hold hold(this);
    YFCurveNode* old = std::exchange(mTimeWarp, node);
    if (node) ++node->mUseCount;
    ReleaseTimeWarp(old);
    CallbackAddEvent(YFCurveNodeEvent::eTIMEWARP);
}

void YFCurveNode::TemplateSet(YFCurveNode* templateNode)
{
    if (!templateNode) return;
    if (templateNode != mTemplate)
    {
        SetNameInfo(templateNode->mNameInfo);
        mTemplate = templateNode;
    }
    for (int i = 0; i < GetCount() && i < templateNode->GetCount(); ++i)
    {
        YFCurveNode* child = Get(i);
        YFCurveNode* templateChild = templateNode->Get(i);
        if (child && templateChild) child->TemplateSet(templateChild);
    }
}

void YFCurveNode::DataNodeSet(YFCurveNode* node, bool recursive)
{
    mDataNode = node == this ? nullptr : node;
    if (!recursive || !node) return;
    for (int i = 0; i < GetCount() && i < node->GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) child->DataNodeSet(node->Get(i), true);
}

YFCurveNode* YFCurveNode::DataNodeGet()
{
    // Two nodes naming each other would walk forever: a loop ends the walk where it is found.
    YFCurveNode* slow = this;
    YFCurveNode* fast = this;
    while (fast->mDataNode)
    {
        fast = fast->mDataNode;
        if (!fast->mDataNode) break;
        fast = fast->mDataNode;
        slow = slow->mDataNode;
        if (slow == fast) break;
    }
    return fast;
}

// ---------------------------------------------------------------------------------------------
// User lock and update ids

void YFCurveNode::AddUserLock(int delta)
{
    for (YFCurveNode* node = this; node; node = node->mNextLayer)
    {
        node->mUserLockCount += delta;
        for (int i = 0; i < node->GetCount(); ++i)
            if (YFCurveNode* child = node->Get(i)) child->AddUserLock(delta);
    }
}

void YFCurveNode::UserLockAdd()
{
    AddUserLock(1);
}

void YFCurveNode::UserLockRemove()
{
    AddUserLock(-1);
}

int YFCurveNode::GetUpdateId()
{
    // Summed in unsigned arithmetic: the ids wrap.
    unsigned sum = mFCurve ? static_cast<unsigned>(mFCurve->GetUpdateId()) : 0u;
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) sum += static_cast<unsigned>(child->GetUpdateId());
    return static_cast<int>(sum);
}

int YFCurveNode::GetValuesUpdateId()
{
    unsigned sum = mFCurve ? mFCurve->GetValuesUpdateId() : 0u;
    if (mNextLayer) sum += static_cast<unsigned>(mNextLayer->GetValuesUpdateId());
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i)) sum += static_cast<unsigned>(child->GetValuesUpdateId());
    return static_cast<int>(sum);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

void YFCurveNode::CallbackRegister(YFCurveNodeCallback callback, void* data)
{
    if (!callback) return; // nothing to call
    if (!mCallbacks) mCallbacks = new CallbackList;
    mCallbacks->mEntries.push_back({callback, data, mCallbacks->mNextSerial++});
}

void YFCurveNode::CallbackUnregister(YFCurveNodeCallback callback, void* data)
{
    CallbackList* list = mCallbacks;
    if (!list) return;
    std::vector<CallbackList::Entry>& entries = list->mEntries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        if (it->mFunction == callback && it->mData == data)
        {
            entries.erase(std::next(it).base());
            return;
        }
    }
    if (!entries.empty()) return;
    if (list->mDelivering > 0)
    {
        list->mFreeWhenIdle = true;
        return;
    }
    delete list;
    mCallbacks = nullptr;
}

bool YFCurveNode::CallbackIsEnable() const
{
    return !mCallbacks || mCallbacks->mEnabled;
}

int YFCurveNode::CallbackGetCount() const
{
    return mCallbacks ? static_cast<int>(mCallbacks->mEntries.size()) : 0;
}

bool YFCurveNode::IsHeardOnlyBy(YFCurveCallback function) const
{
    if (CallbackGetCount() > 0 || mTimeWarp || GetContainerType()) return false;
    if (mFCurve)
    {
        if (!mFCurve->mCallbacksEnabled) return false;
        for (const YFCurve::CallbackEntry& entry : mFCurve->mCallbacks)
            if (entry.mFunction != function) return false;
    }
    if (mNextLayer && !mNextLayer->IsHeardOnlyBy(function)) return false;
    for (const YFCurveNode* child : mChildren)
        if (child && !child->IsHeardOnlyBy(function)) return false;
    return true;
}

void YFCurveNode::CallbackClear()
{
    if (mCallbacks) mCallbacks->mEvent.Clear();
}

void YFCurveNode::CallbackAddEvent(int type)
{
    CallbackList* list = mCallbacks;
    if (!list) return;
    list->mEvent.mType |= type;
    ++list->mEvent.mCount;
    ++mNodeUpdateId;
    if (list->mEnabled) DeliverEvents(false);
}

int YFCurveNode::CallbackEnable(bool enable)
{
    if (!mCallbacks || mCallbacks->mEnabled == enable) return 0;
    Hold hold(this);
    // What was held back goes first to last, before the new state is stored.
    if (enable && mCallbacks->mEvent.mCount > 0) DeliverEvents(true);
    if (!mCallbacks) return 0;
    mCallbacks->mEnabled = enable;
    // Recorded by a callback during that delivery.
    if (enable && mCallbacks->mEvent.mCount > 0) DeliverEvents(false);
    return 0;
}

void YFCurveNode::DataUpdated(IData* data)
{
    if (!mCallbacks) return;
    Hold hold(this);
    ++mCallbacks->mDelivering;
    YFCurveNodeEvent event;
    event.mType = YFCurveNodeEvent::eDATA_UPDATED;
    event.mCount = 1;
    event.mData = data;
    CallEachCallback(&event, true);
    EndDelivery();
    // Events the callbacks recorded wait for no other delivery.
    if (mCallbacks && mCallbacks->mDelivering == 0 && mCallbacks->mEnabled && mCallbacks->mEvent.mCount > 0)
        DeliverEvents(false);
}

// The merged event goes out as a copy, so that an event a callback causes neither empties nor
// widens what the later callbacks receive: it waits in the record for the next round.
void YFCurveNode::DeliverEvents(bool firstToLast)
{
    if (!mCallbacks || mCallbacks->mDelivering > 0) return;
    Hold hold(this);
    ++mCallbacks->mDelivering;
    bool lastToFirst = !firstToLast;
    do
    {
        YFCurveNodeEvent event = mCallbacks->mEvent;
        mCallbacks->mEvent.Clear();
        CallEachCallback(&event, lastToFirst);
        lastToFirst = true;
    } while (mCallbacks->mEnabled && mCallbacks->mEvent.mCount > 0);
    EndDelivery();
}

void YFCurveNode::EndDelivery()
{
    CallbackList* list = mCallbacks;
    if (--list->mDelivering > 0) return;
    if (list->mFreeWhenIdle && list->mEntries.empty())
    {
        delete list;
        mCallbacks = nullptr;
        return;
    }
    list->mFreeWhenIdle = false;
}

// Calls each callback registered when the delivery starts once. A callback may register or
// unregister callbacks meanwhile: each next entry is looked up afresh by serial, so a removed entry
// is skipped and a new one waits for the next event.
void YFCurveNode::CallEachCallback(YFCurveNodeEvent* event, bool lastToFirst)
{
    std::vector<CallbackList::Entry>& entries = mCallbacks->mEntries;
    if (entries.empty()) return;
    const std::uint64_t lastSerial = entries.back().mSerial;
    const auto bySerial = [](const CallbackList::Entry& entry, std::uint64_t serial) { return entry.mSerial < serial; };
    std::uint64_t bound = lastToFirst ? lastSerial + 1 : 0;
    for (;;)
    {
        std::vector<CallbackList::Entry>::iterator next;
        if (lastToFirst)
        {
            next = std::lower_bound(entries.begin(), entries.end(), bound, bySerial);
            if (next == entries.begin()) break;
            --next;
        }
        else
        {
            next = std::lower_bound(entries.begin(), entries.end(), bound + 1, bySerial);
            if (next == entries.end() || next->mSerial > lastSerial) break;
        }
        bound = next->mSerial;
        const CallbackList::Entry entry = *next;
        entry.mFunction(this, event, entry.mData);
    }
}

} // namespace ryxsdk_600

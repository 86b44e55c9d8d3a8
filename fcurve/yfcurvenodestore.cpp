// YFCurveNode file storage: a channel tree as nested "Channel" fields (and its layers as
// "LayerChannel"), written through the file object, and read back into an existing tree by
// matching stored channels to its children, or into new nodes.
#include "fcurve/yfcurvenode.h"
#include "foundation/ystringa.h"
#include "ryxfile/yryx.h"
#include "objectmodel/ydatatypes.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>

namespace ryxsdk_600
{

namespace
{

// Time-warp links a node may sit behind: evaluation follows them one call inside the other.
constexpr int kMaxTimeWarpChain = 64;
// Below this many children a lookup walks them; above, it goes through a hash of their names.
constexpr int kStoreIndexedChildren = 16;

bool Is(const char* name, const char* text)
{
    return std::strcmp(name, text) == 0;
}

// The name as case-blind lookups compare it: each byte upper-cased.
std::string FoldedName(const char* name)
{
    std::string folded(name ? name : "");
    for (char& c : folded)
        c = YAsciiToUpper(c);
    return folded;
}

// "T", "R" and "S" stand for the local transform channels of that data type.
YDataType* TransformTypeOf(const char* name)
{
    if (Is(name, "T")) return YDataTypeLclTranslation::DataType;
    if (Is(name, "R")) return YDataTypeLclRotation::DataType;
    if (Is(name, "S")) return YDataTypeLclScaling::DataType;
    return nullptr;
}

// A name written with a suffix in parentheses, "Name (suffix)", without it: cut before the first
// "(" and before up to two blanks in front of it.
std::string WithoutSuffix(const char* name)
{
    const char* open = std::strchr(name, '(');
    size_t end = static_cast<size_t>(open - name);
    for (int blanks = 0; blanks < 2 && end > 0 && name[end - 1] == ' '; ++blanks)
        --end;
    return std::string(name, end);
}

// Opens the next "Channel" instance that has a block. One without a block is skipped: its fields
// would otherwise be taken from the list around it.
bool BeginNextChannel(YRyx& file)
{
    while (file.FieldReadBegin("Channel"))
    {
        if (file.FieldReadIsBlock()) return true;
        file.FieldReadEnd();
    }
    return false;
}

} // namespace

// A node's children by name (ignoring case) and by transform data type, for matching the stored
// channels of one block. Built once the node has many children and rebuilt when their number
// changes behind the reader's back; every answer is checked against the live child list.
struct YFCurveNode::RyxChildIndex
{
    explicit RyxChildIndex(YFCurveNode* node) : mNode(node) {}

    YFCurveNode* FindByType(YDataType* type)
    {
        const int slot = TypeSlot(type);
        if (slot < 0 || !Indexed()) return mNode->Find(type);
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            if (mByType[slot] < 0) return nullptr;
            YFCurveNode* child = mNode->Get(mByType[slot]);
            if (child && child->GetDataType() == type) return child;
            Rebuild();
        }
        return mNode->Find(type);
    }

    YFCurveNode* FindByName(const char* name)
    {
        if (!Indexed())
        {
            // Few children: the first of the name, as Find gives it, without its index checks.
            for (std::size_t i = 0; i < mNode->mChildren.size(); ++i)
                if (YFCurveNode* child = mNode->mChildren[i]; child && child->CompareNameNoCase(name) == 0) return child;
            return nullptr;
        }
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto found = mByName.find(FoldedName(name));
            if (found == mByName.end()) return nullptr;
            YFCurveNode* child = mNode->Get(found->second);
            if (child && child->CompareNameNoCase(name) == 0) return child;
            Rebuild();
        }
        return mNode->Get(mNode->Find(name));
    }

    // A child the reader appended at that index.
    void Added(YFCurveNode* child, int index)
    {
        if (mBuiltCount < 0 || index != mBuiltCount || mNode->GetCount() != mBuiltCount + 1) return;
        mByName.emplace(FoldedName(child->GetName()), index);
        const int slot = TypeSlot(child->GetDataType());
        if (slot >= 0 && mByType[slot] < 0) mByType[slot] = index;
        ++mBuiltCount;
    }

    // The index of the node's object layer, for linking the channels of a stored layer.
    RyxChildIndex& ObjectLayerIndex(YFCurveNode* objectLayer)
    {
        if (!mObjectLayer || mObjectLayer->mNode != objectLayer)
            mObjectLayer = std::make_unique<RyxChildIndex>(objectLayer);
        return *mObjectLayer;
    }

private:
    static int TypeSlot(const YDataType* type)
    {
        if (!type) return -1;
        if (type == YDataTypeLclTranslation::DataType) return 0;
        if (type == YDataTypeLclRotation::DataType) return 1;
        if (type == YDataTypeLclScaling::DataType) return 2;
        return -1;
    }

    bool Indexed()
    {
        const int count = mNode->GetCount();
        if (count < kStoreIndexedChildren) return false;
        if (count != mBuiltCount) Rebuild();
        return true;
    }

    void Rebuild()
    {
        mByName.clear();
        mByType[0] = mByType[1] = mByType[2] = -1;
        const int count = mNode->GetCount();
        for (int i = 0; i < count; ++i)
        {
            YFCurveNode* child = mNode->Get(i);
            if (!child) continue;
            mByName.emplace(FoldedName(child->GetName()), i);
            const int slot = TypeSlot(child->GetDataType());
            if (slot >= 0 && mByType[slot] < 0) mByType[slot] = i;
        }
        mBuiltCount = count;
    }

    YFCurveNode* mNode;
    int mBuiltCount = -1;
    std::unordered_map<std::string, int> mByName;
    int mByType[3] = {-1, -1, -1};
    std::unique_ptr<RyxChildIndex> mObjectLayer;
};

// ---------------------------------------------------------------------------------------------
// Writing

int YFCurveNode::RyxStore(YRyx* file, bool defaultsOnly, bool typeNames, bool noUserNames, const char* fieldName,
                          bool colours, bool beforeVersion6)
{
    if (!file) return 0;
    const char* name = GetName();
    const char* stored = name;
    if (typeNames)
    {
        const YDataType* type = GetDataType();
        if (type && type == YDataTypeLclTranslation::DataType) stored = "T";
        if (type && type == YDataTypeLclRotation::DataType) stored = "R";
        if (type && type == YDataTypeLclScaling::DataType) stored = "S";
    }
    file->FieldWriteBegin(fieldName ? fieldName : "Channel");
    file->FieldWriteC(stored);
    file->FieldWriteBlockBegin();
    if (!noUserNames && !Is(GetTimeWarpName(), name))
    {
        file->FieldWriteBegin("UserName");
        file->FieldWriteC(GetTimeWarpName());
        file->FieldWriteEnd();
    }
    int nickNumber = 0;
    if (mTimeWarp && YFCurve_FindNickNumberFromTW(nickNumber, mTimeWarp))
    {
        file->FieldWriteBegin("TimeWarpID");
        file->FieldWriteI(nickNumber);
        file->FieldWriteEnd();
    }
    if (mFCurve) mFCurve->RyxStore(file, defaultsOnly, colours, beforeVersion6);
    for (int i = 0; i < GetCount(); ++i)
        if (YFCurveNode* child = Get(i))
            child->RyxStore(file, defaultsOnly, typeNames, noUserNames, "Channel", colours, beforeVersion6);
    if (mLayerId != 0)
    {
        file->FieldWriteBegin("LayerID");
        file->FieldWriteI(mLayerId);
        file->FieldWriteEnd();
    }
    if (mLayerType != 0)
    {
        file->FieldWriteBegin("LayerType");
        file->FieldWriteI(mLayerType);
        file->FieldWriteEnd();
    }
    if (!defaultsOnly && mNextLayer)
        mNextLayer->RyxStore(file, false, typeNames, noUserNames, "LayerChannel", false, beforeVersion6);
    file->FieldWriteBlockEnd();
    file->FieldWriteEnd();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Reading

YFCurveNode* YFCurveNode::RyxReadChannel(YRyx* file, YFCurveNode* parent, RyxChildIndex& index, bool defaultsOnly,
                                         bool createMissing, bool colours, int depth)
{
    // Skipped channels are passed over in this loop, never by a call per channel.
    while (BeginNextChannel(*file))
    {
        if (depth >= kMaxRyxNesting)
        {
            file->FieldReadEnd();
            continue;
        }
        // A copy: the file's text does not outlive the block read below. Channel names are short
        // and stay inside the string itself.
        const char* text = file->FieldReadC();
        const std::string held(text ? text : "");
        const char* stored = held.c_str();
        YFCurveNode* node = nullptr;
        if (parent)
        {
            if (held.size() == 1)
                if (YDataType* type = TransformTypeOf(stored)) node = index.FindByType(type);
            if (!node) node = index.FindByName(stored);
            if (!node && std::strchr(stored, '(')) node = index.FindByName(WithoutSuffix(stored).c_str());
        }
        if (!node && ((parent && parent->FCurveGet()) || !createMissing))
        {
            file->FieldReadEnd();
            colours = false;
            continue;
        }
        if (!node)
        {
            node = new YFCurveNode(stored, stored, nullptr, eLAYER_NONE, 0);
            if (parent) index.Added(node, parent->Add(node));
        }
        bool gone;
        {
            // Listeners of the curves and nodes below may destroy this one meanwhile.
            Hold hold(node);
            node->RyxReadBlock(file, defaultsOnly, createMissing, colours, depth + 1);
            file->FieldReadEnd();
            if (node->mLayerId > 0 && parent)
            {
                // A stored layer's channel stands for the base node's channel of that name.
                if (YFCurveNode* objectLayer = parent->ObjectLayerGet())
                {
                    if (YFCurveNode* base = index.ObjectLayerIndex(objectLayer).FindByName(stored))
                    {
                        node->ObjectLayerSet(base);
                        node->SetNameInfo(base->GetNameInfo());
                    }
                }
            }
            gone = node->mDestroyPending;
        }
        // A node destroyed by a listener is not handed out; the next channel is read instead.
        if (!gone) return node;
    }
    return nullptr;
}

void YFCurveNode::RyxReadBlock(YRyx* file, bool defaultsOnly, bool createMissing, bool colours, int depth)
{
    if (!file->FieldReadBlockBegin()) return;
    Hold hold(this);

    // Copied by the setter before anything else reads the file.
    const char* userName = file->FieldReadC("UserName", "");
    if (userName && *userName) SetTimeWarpName(userName);

    if (mFCurve)
    {
        YFCurveCreate(file, mFCurve, defaultsOnly, colours);
    }
    else if (YFCurve* curve = YFCurveCreate(file, defaultsOnly, colours))
    {
        // A node with children holds no curve of its own.
        if (GetCount() > 0)
            curve->Destroy();
        else
            FCurveSet(curve, false);
    }

    mLayerId = file->FieldReadI("LayerID", 0);
    SetLayerType(file->FieldReadI("LayerType", 0));

    RyxChildIndex children(this);
    while (RyxReadChannel(file, this, children, defaultsOnly, createMissing, colours, depth))
    {
    }
    RyxReadLayer(file, this, defaultsOnly, depth);
    RyxApplyTimeWarp(file->FieldReadI("TimeWarpID", 0));
    file->FieldReadBlockEnd();
    RyxCorrectLayerType(file->ProjectGetSectionVersion(file->ProjectGetCurrentSection()));
}

YFCurveNode* YFCurveNode::RyxReadLayer(YRyx* file, YFCurveNode* node, bool defaultsOnly, int depth)
{
    if (!file->FieldReadBegin("LayerChannel")) return nullptr;
    // As for channels: without a block there is nothing of the layer's own to read.
    if (!file->FieldReadIsBlock() || depth >= kMaxRyxNesting)
    {
        file->FieldReadEnd();
        return nullptr;
    }
    Hold nodeHold(node);
    YFCurveNode* layer = new YFCurveNode(node);
    bool gone;
    {
        Hold layerHold(layer);
        // The layers read replace the chain the node had, which goes as the chain's owner lets it go.
        YFCurveNode* old = node->mNextLayer;
        Hold oldHold(old);
        node->LayerSet(layer, false);
        if (old && old != layer && --old->mUseCount <= 0) DestroyNode(old);
        layer->ObjectLayerSet(node->ObjectLayerGet());
        layer->RyxReadBlock(file, defaultsOnly, true, false, depth + 1);
        file->FieldReadEnd();
        gone = layer->mDestroyPending || node->mDestroyPending;
    }
    return gone ? nullptr : layer;
}

void YFCurveNode::RyxApplyTimeWarp(int nickNumber)
{
    if (nickNumber == 0) return;
    YFCurveNode* warp = YFCurve_FindTWFromNickNumber(nickNumber);
    if (!warp) return;
    const char* name = GetName();
    YFCurveNode* target = this;
    if (ParentGet() && mLayerId == 0 && (Is(name, "X") || Is(name, "Y") || Is(name, "Z"))) target = ParentGet();
    // A warp that leads back to its node would make the node its own time warp; a chain longer than
    // any real one is refused as well.
    YFCurveNode* link = warp;
    for (int steps = 0; link; ++steps, link = link->TimeWarpGet())
        if (link == target || steps >= kMaxTimeWarpChain) return;
    target->TimeWarpSet(warp);
}

void YFCurveNode::RyxCorrectLayerType(int sectionVersion)
{
    const YDataType* type = GetDataType();
    // SetLayerType may add or delete children, whose listeners may rename this node.
    const std::string held(GetName());
    const char* name = held.c_str();
    const bool rotation = type == YDataTypeLclRotation::DataType;
    const bool translation = type == YDataTypeLclTranslation::DataType;
    const bool scaling = type == YDataTypeLclScaling::DataType;
    if (rotation || Is(name, "R"))
    {
        if (GetCount() == 3)
            SetLayerType(eLAYER_EULER_ROTATION);
        else if (mLayerType == eLAYER_EULER_ROTATION)
            mLayerType = eLAYER_NONE; // the type only: no child is added or removed
    }
    // A name shorter than the word cannot hold it: most channel names are one letter.
    const auto holds = [&](const char* word, std::size_t length)
    { return held.size() >= length && std::strstr(name, word); };
    if (translation || Is(name, "T") || holds("Translation", 11)) SetLayerType(eLAYER_ADDITIVE);
    if (scaling || Is(name, "S") || holds("Scaling", 7)) SetLayerType(eLAYER_MULTIPLICATIVE);
    if (sectionVersion == 4000 && mLayerType != eLAYER_NONE)
    {
        const auto longNamed = [&](const char* letter, bool ofType)
        { return ofType && std::strstr(name, letter) && !Is(name, letter); };
        if (longNamed("R", rotation) || longNamed("T", translation) || longNamed("S", scaling))
            SetLayerType(eLAYER_NONE);
    }
}

int YFCurveNode::RyxInternalRetrieve(YRyx* file, bool defaultsOnly, bool createMissing, bool colours)
{
    if (file) RyxReadBlock(file, defaultsOnly, createMissing, colours, 1);
    return 0;
}

int YFCurveNode::RyxRetrieve(YRyx* file, bool defaultsOnly, bool createMissing, bool colours)
{
    if (!file || !BeginNextChannel(*file)) return 1;
    const YString stored(file->FieldReadC());
    Hold hold(this);
    if (!mNameInfo) mNameInfo = new NameInfo;
    mNameInfo->mName = stored;
    mNameInfo->mUserName = stored;
    RyxReadBlock(file, defaultsOnly, createMissing, colours, 1);
    file->FieldReadEnd();
    return 0;
}

YFCurveNode* YFCurveNodeCreate(YRyx* file, YFCurveNode* parent, bool defaultsOnly, bool createMissing, bool colours)
{
    if (!file) return nullptr;
    YFCurveNode::Hold hold(parent);
    YFCurveNode::RyxChildIndex index(parent);
    YFCurveNode* node = YFCurveNode::RyxReadChannel(file, parent, index, defaultsOnly, createMissing, colours, 0);
    // A parent that a listener destroyed took its children with it.
    return parent && parent->mDestroyPending ? nullptr : node;
}

void YFCurveNodeCreateAll(YRyx* file, YFCurveNode* parent, bool defaultsOnly, bool createMissing, bool colours)
{
    if (!file || !parent) return;
    YFCurveNode::Hold hold(parent);
    YFCurveNode::RyxChildIndex index(parent);
    // A parent that a listener destroyed took its children with it: nothing more is read into it.
    while (YFCurveNode::RyxReadChannel(file, parent, index, defaultsOnly, createMissing, colours, 0) &&
           !parent->mDestroyPending)
    {
    }
}

YFCurveNode* YFCurveNodeCreate(YRyx* file, bool defaultsOnly, bool colours)
{
    return YFCurveNodeCreate(file, nullptr, defaultsOnly, true, colours);
}

YFCurveNode* YFCurveNodeLayerCreate(YRyx* file, YFCurveNode* node, bool defaultsOnly)
{
    if (!file || !node) return nullptr;
    return YFCurveNode::RyxReadLayer(file, node, defaultsOnly, 0);
}

} // namespace ryxsdk_600

// A node's pivot records and limits are made on first request: a node that has them made from the
// start and one left unmade go through the same steps and must read, enumerate and notify alike;
// reading alone makes nothing; listeners may destroy the node around the first writes.
#include <sstream>

#include "scene/yryxnodelimits.h"
#include "scene/yryxnodeproperties.h"
#include "scenetest.h"

namespace
{

using namespace scenetest;

using UnmadeStep = std::function<void(YRyxSdkManager&, YRyxNode*)>;

// A missing name is recorded as a failure by EXPECT_NE, but the function still returns the null
// pointer, since the fatal ASSERT form can't be used in a function that returns a value. Callers
// use the result at once, so pass only names that every node has.
YProperty* UnmadeProperty(YRyxNode* node, const char* name)
{
    YProperty* property = node->GetProperties()->FindPropertyByName(name);
    EXPECT_NE(property, nullptr) << name;
    return property;
}

void UnmadeSetBool(YRyxNode* node, const char* name, bool value)
{
    // SetData gets the address of the by-value parameter, so the named property has to be one that
    // holds a bool.
    UnmadeProperty(node, name)->SetData(&value, 0, nullptr, nullptr);
}

void UnmadeDumpVector(std::ostringstream& out, const YRyxVector4& v)
{
    // The separators keep neighbouring values apart: without them 1 followed by 23 would read the
    // same as 12 followed by 3, and two different vectors could compare equal.
    out << v[0] << ',' << v[1] << ',' << v[2] << ',' << v[3] << ' ';
}

void UnmadeDumpLimits(std::ostringstream& out, const YRyxLimits& limits)
{
    // The same three variables are filled twice, so the minimum flags must be written out before
    // the maximum ones are fetched. With only the minimum on x active the text starts "100000".
    bool x, y, z;
    limits.GetLimitMinActive(x, y, z);
    out << x << y << z;
    limits.GetLimitMaxActive(x, y, z);
    out << x << y << z << ' ';
    UnmadeDumpVector(out, limits.GetLimitMin());
    UnmadeDumpVector(out, limits.GetLimitMax());
}

// Everything a caller reads of the node's properties, pivot sets and limits, in one text. The
// properties come first: the pivot and limit readers below may make what they read.
std::string UnmadeDump(YRyxNode* node)
{
    // Two nodes with different names are compared through this text, so neither the node's name
    // nor an address may get into it.
    std::ostringstream out;
    YRyxNodeProperties* properties = node->GetProperties();
    // Going by index puts the order of the properties into the text, so the same properties listed
    // in another order count as a difference.
    for (int i = 0; i < properties->GetPropertyCount(); ++i)
    {
        YProperty* property = properties->GetProperty(i);
        out << property->GetPropertyName() << ' ' << property->GetPropertyType() << ' '
            << property->GetPropertyFlag() << ' ';
        // Vectors are written member by member, all four of them. A property of object type adds
        // only its name, type and flag, and the rest go through their string form.
        if (property->GetPropertyType() == ePropertyVector3D)
            for (int member = 0; member < 4; ++member)
                out << VectorMember(property, member) << ',';
        else if (property->GetPropertyType() != ePropertyObject)
            out << static_cast<const char*>(property->AsString());
        out << '\n';
    }
    for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        YRyxNode::EPivotState state;
        node->GetPivotState(set, state);
        ERotationOrder order;
        node->GetRotationOrder(set, order);
        out << "set " << set << ' ' << state << ' ' << order << ' ' << node->GetUseRotationSpaceForLimitOnly(set) << ' ';
        // A loop over a braced list with auto needs one type for all entries, so a getter can join
        // this list only if its signature matches the others. The geometric getters have a list of
        // their own below.
        for (auto get : {&YRyxNode::GetRotationOffset, &YRyxNode::GetRotationPivot,
                         &YRyxNode::GetRotationPivotUpdateOffset, &YRyxNode::GetPreRotation, &YRyxNode::GetPostRotation,
                         &YRyxNode::GetScalingOffset, &YRyxNode::GetScalingPivot,
                         &YRyxNode::GetScalingPivotUpdateOffset})
            UnmadeDumpVector(out, (node->*get)(set));
        for (auto get : {&YRyxNode::GetGeometricTranslation, &YRyxNode::GetGeometricRotation,
                         &YRyxNode::GetGeometricScaling})
            UnmadeDumpVector(out, (node->*get)(set));
        out << '\n';
    }
    const YRyxNodeLimits* limits = node->GetLimits();
    // The back pointer is written as the result of a comparison, 1 when the limits point to this
    // node, because the pointer itself would differ between the two nodes compared.
    out << "limits " << (limits->GetLimitedNode() == node) << limits->GetTranslationLimitActive()
        << limits->GetRotationLimitActive() << limits->GetScalingLimitActive() << ' ';
    for (const YRyxLimits* each : {&limits->mTranslationLimits, &limits->mRotationLimits, &limits->mScalingLimits})
        UnmadeDumpLimits(out, *each);
    out << "\nrotation active " << node->GetRotationActive() << '\n';
    const YRyxMatrix& global = node->GetGlobalMatrix(YRyxNode::eSourceSet);
    for (double value : global.mData)
        out << value << ',';
    return out.str();
}

// A node whose pivot sets and limits are made, as every node had them before.
YRyxNode* UnmadeMadeNode(YRyxSdkManager& manager, const char* name)
{
    // The results of the three calls below are dropped on purpose: asking is what makes the parts.
    // FindPivot would not do here, as it returns null for a set that has no record.
    YRyxNode* node = manager.CreateYRyxNode(name);
    node->GetLimits();
    node->GetProperties()->GetPivot(YRyxNode::eSourceSet);
    node->GetProperties()->GetPivot(YRyxNode::eDestinationSet);
    return node;
}

// A source with pivots and limits set, for the copies.
YRyxNode* UnmadeSetSource(YRyxSdkManager& manager)
{
    YRyxNode* source = manager.CreateYRyxNode("Source");
    // One write goes to each pivot set, so the source has a record in both; a write makes only the
    // record of the set it names.
    source->SetRotationPivot(YRyxNode::eSourceSet, YRyxVector4(1, 2, 3));
    source->SetPreRotation(YRyxNode::eDestinationSet, YRyxVector4(0, 45, 0));
    YRyxNodeLimits& limits = *source->GetLimits();
    limits.mScalingLimits.SetLimitMax(YRyxVector4(2, 3, 4));
    // Only y is switched on, so of the maximum 2, 3, 4 just the 3 is an active limit, and a copy
    // that mixes up the axes shows in the dump.
    limits.mScalingLimits.SetLimitMaxActive(false, true, false);
    limits.SetScalingLimitActive(true);
    limits.SetRotationLimitActive(true);
    return source;
}

struct UnmadeCase
{
    const char* name;
    // Runs once for each of the two nodes with the same manager, so it should act only on the node
    // it is given and keep nothing from one run to the next.
    UnmadeStep step;
};

const UnmadeCase kUnmadeCases[] = {
    {"nothing", [](YRyxSdkManager&, YRyxNode*) {}},
    {"rotation limit on", [](YRyxSdkManager&, YRyxNode* node) { node->SetRotationActive(true); }},
    {"rotation limit off", [](YRyxSdkManager&, YRyxNode* node) { node->SetRotationActive(false); }},
    {"limit properties read in",
     [](YRyxSdkManager&, YRyxNode* node)
     {
         // The properties are filled first so that the update call has them to read. ScalingMaxZ
         // is switched on without ScalingActive, which covers an axis flag whose group is left
         // alone.
         SetVector(UnmadeProperty(node, "RotationMin"), -30, 0, 5);
         UnmadeSetBool(node, "RotationMinX", true);
         UnmadeSetBool(node, "RotationActive", true);
         UnmadeSetBool(node, "ScalingMaxZ", true);
         node->UpdatePivotsAndLimitsFromProperties();
     }},
    {"properties written from the limits",
     [](YRyxSdkManager&, YRyxNode* node)
     {
         // Here the properties get values that the limits and pivots were never given, and the
         // update then runs the other way. Both nodes must end with the same property values,
         // whether or not there were records to write from.
         SetVector(UnmadeProperty(node, "TranslationMin"), 1, 2, 3);
         UnmadeSetBool(node, "TranslationActive", true);
         SetVector(UnmadeProperty(node, "PreRotation"), 0, 10, 0);
         node->UpdatePropertiesFromPivotsAndLimits();
     }},
    {"pivot properties read in",
     [](YRyxSdkManager&, YRyxNode* node)
     {
         SetVector(UnmadeProperty(node, "RotationPivot"), 4, 5, 6);
         UnmadeSetBool(node, "RotationSpaceForLimitOnly", true);
         node->UpdatePivotsAndLimitsFromProperties();
     }},
    {"limit-only flag alone read in",
     [](YRyxSdkManager&, YRyxNode* node)
     {
         // No pivot vector is touched, so this flag is the only thing that differs from the
         // defaults; it is read in and then written back out.
         UnmadeSetBool(node, "RotationSpaceForLimitOnly", true);
         node->UpdatePivotsAndLimitsFromProperties();
         node->UpdatePropertiesFromPivotsAndLimits();
     }},
    {"pivot sets written then reset",
     [](YRyxSdkManager&, YRyxNode* node)
     {
         // Each set gets one write before the reset, so Reset meets records in both sets even on
         // the node that started without them.
         node->SetPivotState(YRyxNode::eDestinationSet, YRyxNode::ePivotActive);
         node->SetScalingOffset(YRyxNode::eSourceSet, YRyxVector4(1, 1, 1));
         node->Reset();
     }},
    {"pivot set reset", [](YRyxSdkManager&, YRyxNode* node) { node->ResetPivotSet(YRyxNode::eDestinationSet); }},
    {"global matrix",
     [](YRyxSdkManager&, YRyxNode* node)
     {
         node->SetRotationOffset(YRyxNode::eSourceSet, YRyxVector4(1, 2, 3));
         node->SetPivotState(YRyxNode::eSourceSet, YRyxNode::ePivotActive);
         node->GetGlobalMatrix(YRyxNode::eSourceSet, true);
     }},
    {"copied from a node with pivots and limits",
     [](YRyxSdkManager& manager, YRyxNode* node) { *node = *UnmadeSetSource(manager); }},
    {"copied from an unmade node",
     [](YRyxSdkManager& manager, YRyxNode* node)
     {
         // Gives the target something of its own first, so that copying from a node with nothing
         // made has a value to deal with.
         UnmadeSetBool(node, "RotationActive", true);
         *node = *manager.CreateYRyxNode("Fresh");
     }},
    {"copied from a node with pivots and limits, then from an unmade one",
     [](YRyxSdkManager& manager, YRyxNode* node)
     {
         *node = *UnmadeSetSource(manager);
         *node = *manager.CreateYRyxNode("Fresh");
     }},
};

TEST(NodeUnmadeParts, ReadEnumerateAndNotifyAsMadeOnes)
{
    for (const UnmadeCase& c : kUnmadeCases)
    {
        SCOPED_TRACE(c.name);
        YRyxSdkManager manager;
        YRyxNode* made = UnmadeMadeNode(manager, "Made");
        YRyxNode* unmade = manager.CreateYRyxNode("Unmade");
        DataListener madeListener, unmadeListener;
        // Registered only after UnmadeMadeNode has run, so whatever making the parts early may
        // announce is not in the log.
        made->GetProperties()->RegisterNotify(&madeListener);
        unmade->GetProperties()->RegisterNotify(&unmadeListener);
        c.step(manager, made);
        c.step(manager, unmade);
        // The logs are compared before the dumps, because UnmadeDump asks for limits and pivots
        // and could add to what the listeners heard.
        EXPECT_EQ(unmadeListener.heard, madeListener.heard);
        EXPECT_EQ(UnmadeDump(unmade), UnmadeDump(made));
    }
}

TEST(NodeUnmadeParts, ReadingAndDefaultWritesMakeNoPivotRecord)
{
    YRyxSdkManager manager;
    YRyxNode* node = manager.CreateYRyxNode("Node");
    YRyxNode* fresh = manager.CreateYRyxNode("Fresh");
    YRyxNodeProperties* properties = node->GetProperties();
    for (YRyxNode::EPivotSet set : {YRyxNode::eSourceSet, YRyxNode::eDestinationSet})
    {
        YRyxNode::EPivotState state;
        node->GetPivotState(set, state);
        EXPECT_EQ(state, YRyxNode::ePivotReference);
        ERotationOrder order;
        node->GetRotationOrder(set, order);
        EXPECT_EQ(order, eEulerXYZ);
        EXPECT_FALSE(node->GetUseRotationSpaceForLimitOnly(set));
        EXPECT_EQ(node->GetGeometricScaling(set), YRyxVector4(1, 1, 1, 1));
    }
    // From here to the copy from the fresh node, each call has only default values to pass on. The
    // checks after them cover the whole run, so a failure there doesn't tell which call made a
    // record.
    node->UpdatePivotsAndLimitsFromProperties();
    node->UpdatePropertiesFromPivotsAndLimits();
    node->SetRotationActive(false);
    node->Reset();
    *node = *fresh;
    EXPECT_EQ(properties->FindPivot(YRyxNode::eSourceSet), nullptr);
    EXPECT_EQ(properties->FindPivot(YRyxNode::eDestinationSet), nullptr);

    // A write makes the record it writes to, and only that one.
    node->SetPreRotation(YRyxNode::eDestinationSet, YRyxVector4(0, 0, 90));
    EXPECT_EQ(properties->FindPivot(YRyxNode::eSourceSet), nullptr);
    // ASSERT rather than EXPECT, as the next line reads through this pointer.
    ASSERT_NE(properties->FindPivot(YRyxNode::eDestinationSet), nullptr);
    EXPECT_EQ(properties->FindPivot(YRyxNode::eDestinationSet)->mPreRotation, YRyxVector4(0, 0, 90));
}

TEST(NodeUnmadeParts, AListenerMayDestroyANodeAroundItsFirstWrites)
{
    // The copy makes the copy's limits and pivot records from the source's; the reset writes
    // notified values before its pivot records. Either node may go at the first notification.
    for (int victimIndex : {0, 1, 2})
    {
        SCOPED_TRACE(victimIndex);
        YRyxSdkManager manager;
        YRyxNode* source = UnmadeSetSource(manager);
        YRyxNode* copy = manager.CreateYRyxNode("Copy");
        DataListener listener;
        // Index 0 destroys the source while it is being copied, heard through the copy; index 1
        // destroys the copy while it is being assigned to; index 2 destroys the source while it
        // resets itself.
        YRyxNode* listened = victimIndex == 2 ? source : copy;
        listened->GetProperties()->RegisterNotify(&listener);
        YRyxNode* victim = victimIndex == 0 ? source : listened;
        bool fired = false;
        listener.onNotify = [&]
        {
            // Once fired is set, later notifications leave victim alone, since it then points to a
            // node that is gone.
            if (!fired) manager.DestroyYRyxNode(victim, true);
            fired = true;
        };
        if (victimIndex == 2)
            source->Reset();
        else
            *copy = *source;
        // Tells a run in which no notification came at all from one in which the destruction
        // failed.
        EXPECT_TRUE(fired);
        // Two nodes were made, the source and the copy, so one must be left; the test stops here
        // otherwise, because the next line takes the node at index 0.
        ASSERT_EQ(manager.GetYRyxNodeCount(), 1);
        YRyxNode* left = manager.GetYRyxNode(0);
        // Compares addresses only; victim must not be read through any more.
        EXPECT_NE(left, victim);
        EXPECT_NE(left->GetLimits(), nullptr);
        // Clears while the listener still exists: it is declared after the manager and so is
        // destroyed before it. With index 0 the remaining node is the one it is registered on.
        manager.Clear();
    }
}

} // namespace

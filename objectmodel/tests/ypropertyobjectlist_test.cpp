// Object-list properties: a new list, the list operations on sources and destinations with the
// update id, the class filter, equality and copying of lists, and the change bracket's refusal.
#include "objectmodel/ypropertyobjectlist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "objectmodel/yobject.h"
#include "objectmodel/yplugfilter.h"

using namespace ryxsdk_600;

namespace
{

// An owner that can refuse the change bracket of its lists and logs its property events.
class ListOwner : public YObject
{
public:
    // The change bracket is logged before it can be refused, so a refused change leaves "begin"
    // without "end". Refusing returns false and skips the base class.
    bool ObjectTreeNotify(YPlug* plug, yObjectListEvent event, const HdlYObject& other, int index) override
    {
        if (event == yObjectListEvent::ChangeBegin || event == yObjectListEvent::ChangeEnd)
            log.push_back(event == yObjectListEvent::ChangeBegin ? "begin" : "end");
        if (event == yObjectListEvent::ChangeBegin && refuseChange) return false;
        return YObject::ObjectTreeNotify(plug, event, other, index);
    }
    bool PropertyNotify(yObjectListEvent event, YProperty* property, bool dynamic, const char*) override
    {
        log.push_back(std::to_string(int(event)) + " " + property->GetPropertyName());
        return true;
    }

    std::vector<std::string> log;
    bool refuseChange = false;
};

// These two values go to Create as its direction. They decide whether a list connects its objects
// as sources or as destinations.
constexpr uint32_t kUsesSources = 3;
constexpr uint32_t kUsesDestinations = 2;

// Every object a test makes is held through a handle, and lists belong to the owner they were
// created on, so a test deletes neither.
class ObjectLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = Own(new ListOwner);
        for (int i = 0; i < 3; i++)
            objects.push_back(Own(new YObject));
    }
    void TearDown() override
    {
        // Going backwards leaves the list owner, which was made first, until last. The handle is
        // asked for its plug each time, and objects that are already gone are skipped.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (YPlug* plug = it->GetPlug()) plug->Destroy(0);
    }
    template <class T> T* Own(T* object)
    {
        object->Construct(nullptr);
        made.push_back(HdlYPlug(object));
        return object;
    }
    YPropertyObjectList* MakeList(const char* name, uint32_t direction, int classId = -1, int tag = 1)
    {
        // A class id of -1, the default of MakeList, means that the list accepts objects of any
        // class.
        return YPropertyObjectList::Create(owner, name, YPlug::yTypePlain, classId, tag, direction, 0);
    }
    static std::vector<YObject*> Contents(YPropertyObjectList_Abstract& list)
    {
        std::vector<YObject*> contents;
        for (int i = 0; i < list.GetCount(); i++)
            contents.push_back(list.GetAt(i));
        // Entries may be null: a connected plug that is no object counts towards GetCount, but
        // GetAt cannot return it.
        return contents;
    }

    ListOwner* owner = nullptr;
    std::vector<YObject*> objects;
    std::vector<HdlYPlug> made;
};

TEST_F(ObjectLists, ANewListIsEmptyListedAndDescribed)
{
    // The name sits in a local buffer that is overwritten right after creation. The list must have
    // made its copy by then, or it would read "xxxxxx".
    char name[] = "Look\"At";
    YPropertyObjectList* list = MakeList(name, kUsesSources, YGenericObjectList::ClassId, 15);
    std::strcpy(name, "xxxxxx");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->GetPropertyName(), "LookAt") << "an owned copy without quotes";
    EXPECT_EQ(owner->log, (std::vector<std::string>{"8 LookAt", "11 LookAt"}));
    EXPECT_EQ(owner->FindPropertyByName("LookAt"), list);
    EXPECT_EQ(list->GetOwnerObject(), owner);
    EXPECT_EQ(list->GetPropertyType(), ePropertyObject);
    EXPECT_TRUE(list->IsDynamic() && list->IsPropertyList() && list->IsPropertyObjectList());
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetUpdateID(), 0);
    EXPECT_EQ(list->GetAt(0), nullptr);
    EXPECT_EQ(list->FindIndex(objects[0]), -1);
    int tag = 0, classId = 0;
    list->GetContentSpec(tag, classId);
    EXPECT_EQ(tag, 15);
    EXPECT_EQ(classId, YGenericObjectList::ClassId);
    EXPECT_TRUE(list->Is(YPropertyObjectList::ClassId) && list->Is(YProperty::ClassId) &&
                list->Is(YPlug::ClassId));
    EXPECT_STREQ(list->GetClassIdName(), "YPropertyObjectList");
    EXPECT_EQ(list->AsString(), YString("ObjectList!"));

    // A list built directly has no content description, so both values read -1. Create, checked
    // last, needs an owner and returns null without one.
    YPropertyObjectList plain;
    plain.GetContentSpec(tag, classId);
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(classId, -1);
    EXPECT_EQ(YPropertyObjectList::Create(nullptr, "x", YPlug::yTypePlain, -1, 1, kUsesSources, 0), nullptr);
}

TEST_F(ObjectLists, OperationsOnEitherSideCountAndRaiseTheUpdateId)
{
    for (uint32_t direction : {kUsesSources, kUsesDestinations})
    {
        SCOPED_TRACE(direction);
        YPropertyObjectList* list = MakeList(direction == kUsesSources ? "Src" : "Dst", direction);
        YObject *a = objects[0], *b = objects[1], *c = objects[2];
        // Each operation adds one; a source connected to or disconnected from the list one more.
        const int extra = direction == kUsesSources ? 1 : 0;
        struct Step
        {
            const char* what;
            std::function<bool()> apply;
            std::vector<YObject*> contents;
            int updateId;
        };
        // The steps build on each other: each starts with the contents and the update id left by
        // the previous one. For sources the id runs 2, 4, 6 and so on up to 12, for destinations 1
        // to 6. New steps must continue both.
        const Step steps[] = {
            {"add a", [&] { return list->Add(a); }, {a}, 1 + extra},
            {"add b", [&] { return list->Add(b); }, {a, b}, 2 + 2 * extra},
            {"insert c at 0", [&] { return list->InsertAt(0, c); }, {c, a, b}, 3 + 3 * extra},
            {"remove at 0", [&] { return list->RemoveAt(0); }, {a, b}, 4 + 4 * extra},
            {"remove a", [&] { return list->Remove(a); }, {b}, 5 + 5 * extra},
            {"clear", [&] { return list->Clear(); }, {}, 6 + 6 * extra},
        };
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            EXPECT_TRUE(step.apply());
            EXPECT_EQ(Contents(*list), step.contents);
            EXPECT_EQ(list->GetUpdateID(), step.updateId);
            for (size_t i = 0; i < step.contents.size(); i++)
                EXPECT_EQ(list->FindIndex(step.contents[i]), int(i));
        }
        // The objects sit on the list's side only.
        EXPECT_EQ(list->GetSrcCount() + list->GetDstCount(), 0);
        list->Add(a);
        EXPECT_EQ(direction == kUsesSources ? list->GetSrcCount() : list->GetDstCount(), 1);

        // Replacing at an index; at the end it appends.
        const int before = list->GetUpdateID();
        EXPECT_TRUE(list->SetAt(0, b));
        // The list holds one object at this point, so index 1 is its end and the call appends. An
        // index below the count replaces.
        EXPECT_TRUE(list->SetAt(1, c));
        EXPECT_EQ(Contents(*list), (std::vector<YObject*>{b, c}));
        EXPECT_GT(list->GetUpdateID(), before + 1);
        EXPECT_EQ((*list)[1], c);
        // Emptying the list frees the objects of their connections before the next round uses them
        // with the other direction.
        list->Clear();
    }
}

TEST_F(ObjectLists, TheClassFilterRestrictsTheObjects)
{
    YPropertyObjectList* list = MakeList("Only", kUsesSources, YGenericObjectList::ClassId);
    auto* accepted = Own(new YGenericObjectList);
    // A plain YObject is not of the class the list was created for, so it is turned down and the
    // list stays empty.
    EXPECT_FALSE(list->Add(objects[0]));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetUpdateID(), 1) << "raised before the refused connection";
    EXPECT_TRUE(list->Add(accepted));
    EXPECT_EQ(Contents(*list), (std::vector<YObject*>{accepted}));

    // A peer that is no object, or that was destroyed, reads as null.
    YPropertyObjectList* any = MakeList("Any", kUsesSources);
    YPlug plain;
    // Connecting the plug directly goes around Add, which takes objects. This gives the list a
    // peer it has to count but cannot return as an object.
    any->ConnectSrc(&plain);
    EXPECT_EQ(any->GetCount(), 1);
    EXPECT_EQ(any->GetAt(0), nullptr);
    EXPECT_EQ(any->GetAt(-1), nullptr);
    any->DisconnectSrc(&plain);
}

TEST_F(ObjectLists, EqualityAndCopying)
{
    YPropertyObjectList* a = MakeList("A", kUsesSources, -1, 1);
    YPropertyObjectList* b = MakeList("B", kUsesDestinations, YObject::ClassId, 15);
    // The two lists differ in direction, class filter and tag and are still equal. The comparison
    // looks at the objects and their order, and both lists are empty.
    EXPECT_TRUE(YPropertyObjectList_Abstract::AreEqual(*a, *b));
    a->Add(objects[0]);
    a->Add(objects[1]);
    b->Add(objects[1]);
    b->Add(objects[0]);
    EXPECT_FALSE(YPropertyObjectList_Abstract::AreEqual(*a, *b)) << "same objects, other order";
    b->Add(objects[2]);
    EXPECT_FALSE(YPropertyObjectList_Abstract::AreEqual(*a, *b));

    owner->log.clear();
    // The target comes first and the source second. The old contents are replaced, not added to,
    // and the whole copy runs inside one change bracket.
    EXPECT_TRUE(YPropertyObjectList_Abstract::CopyPropertyList(*b, *a));
    EXPECT_EQ(owner->log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(Contents(*b), (std::vector<YObject*>{objects[0], objects[1]}));
    EXPECT_TRUE(YPropertyObjectList_Abstract::AreEqual(*a, *b));
    int tag = 0, classId = 0;
    b->GetContentSpec(tag, classId);
    // The tag and the class filter are taken over with the objects: 15 becomes 1, and the filter
    // for YObject becomes -1, which accepts any class.
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(classId, -1);

    // A refused change bracket leaves the target as it was.
    YPropertyObjectList* c = MakeList("C", kUsesSources, -1, 7);
    c->Add(objects[2]);
    owner->refuseChange = true;
    // The refusal has to take effect before anything is altered. Both the object and the tag 7 are
    // checked, since a copy normally replaces the two.
    EXPECT_FALSE(YPropertyObjectList_Abstract::CopyPropertyList(*c, *a));
    EXPECT_EQ(Contents(*c), (std::vector<YObject*>{objects[2]}));
    c->GetContentSpec(tag, classId);
    EXPECT_EQ(tag, 7);

    // A value copy between lists copies nothing.
    owner->refuseChange = false;
    // The bracket is allowed again, so a refusal by the owner cannot be the reason for the false
    // result here.
    EXPECT_FALSE(c->CopyPropertyValueFrom(a));
    EXPECT_EQ(Contents(*c), (std::vector<YObject*>{objects[2]}));
}

} // namespace

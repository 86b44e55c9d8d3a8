// Property holders come from their class's slab pool, not one heap block each; a derived class of
// another size comes from the heap; each goes back where it came from, after its owner too.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "objectmodel/yhandle.h"
#include "objectmodel/yobject.h"
#include "objectmodel/yproperty.h"
#include "objectmodel/tests/heapcallcounter.h"

using namespace ryxsdk_600;

namespace
{

// Of the pooled size, and of another.
class PropertyPoolSameSize : public YPropertyTemplate<double>
{
};
class PropertyPoolLarger : public YPropertyTemplate<double>
{
public:
    double extra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};
static_assert(sizeof(PropertyPoolSameSize) == sizeof(YPropertyTemplate<double>));
static_assert(sizeof(PropertyPoolLarger) != sizeof(YPropertyTemplate<double>));

// Its properties go with it.
class PropertyPoolOwner : public YObject
{
public:
    ~PropertyPoolOwner() override
    {
        if (GetPropertyCount() > 0) DestructProperties();
    }
};

const YPropertyInfo* PropertyPoolSharedInfo()
{
    static const YPropertyInfo* const info =
        YPropertyInfo::MakeShared("Pooled", nullptr, nullptr, ePropertyDouble, YPropertyInfo::eWorld);
    return info;
}

} // namespace

TEST(PropertyPool, HoldersTakeNoHeapBlockDerivedClassesOfAnotherSizeDo)
{
    // Under a memory checker only the roads back are tried.
    const bool counting = heapcalls::CounterWorks();
    auto* owner = new PropertyPoolOwner;
    // One of each first: a pool's first slab may come from the heap.
    std::vector<YPlug*> loose{new YPropertyTemplate<double>, new YPropertyTemplate<YString>, new PropertyPoolSameSize,
                              owner->CreateFixedPropertyFromShared(PropertyPoolSharedInfo())};
    struct Case
    {
        const char* what;
        std::function<YPlug*()> make;
        int heapCalls;
    };
    const Case cases[] = {
        {"double holder", [] { return new YPropertyTemplate<double>; }, 0},
        {"text holder", [] { return new YPropertyTemplate<YString>; }, 0},
        {"derived of the same size", [] { return new PropertyPoolSameSize; }, 0},
        {"from a shared description", [&] { return owner->CreateFixedPropertyFromShared(PropertyPoolSharedInfo()); },
         0},
        {"derived of another size", [] { return new PropertyPoolLarger; }, 1},
    };
    for (const Case& c : cases)
    {
        YPlug* plug = nullptr;
        const int heapCalls = heapcalls::CallsOf([&] { plug = c.make(); });
        if (counting) { EXPECT_EQ(heapCalls, c.heapCalls) << c.what; }
        ASSERT_NE(plug, nullptr) << c.what;
        loose.push_back(plug);
    }
    EXPECT_EQ(static_cast<PropertyPoolLarger*>(loose.back())->extra[7], 8);
    // A dynamic property (its holder pooled, its own description not) goes with its owner, the
    // fixed ones after it, by their maker.
    ASSERT_NE(owner->CreateFixedPropertyFromType("Dyn", ePropertyDouble, nullptr, false), nullptr);
    const int live = HdlGetLivePlugCount();
    owner->Destroy(0);
    // Each goes back where it came from: the heap one to the heap, the others to their slabs
    // (a wrong road is a crash or an AddressSanitizer report).
    for (YPlug* plug : loose)
        plug->Destroy(0);
    EXPECT_EQ(HdlGetLivePlugCount(), live - 2 - int(loose.size()));
}

TEST(PropertyPool, AnOwnDescriptionTakesNoHeapBlock)
{
    // Under a memory checker only the roads back are tried.
    const bool counting = heapcalls::CounterWorks();
    // A change to a shared description gives the property a copy of its own; the copy comes from
    // the descriptions' pool and goes back when the property goes, after its owner.
    auto* owner = new PropertyPoolOwner;
    YProperty* warm = owner->CreateFixedPropertyFromShared(PropertyPoolSharedInfo());
    warm->SetPropertyMin(-1);
    YProperty* property = owner->CreateFixedPropertyFromShared(PropertyPoolSharedInfo());
    const YProperty* seen = property; // the non-const description getter takes the copy itself
    ASSERT_TRUE(seen->GetPropertyInfo()->IsShared());
    const int heapCalls = heapcalls::CallsOf([&] { property->SetPropertyMin(-2); });
    if (counting) { EXPECT_EQ(heapCalls, 0); }
    EXPECT_FALSE(seen->GetPropertyInfo()->IsShared());
    EXPECT_EQ(property->GetPropertyMin(), -2);
    EXPECT_STREQ(property->GetPropertyName(), "Pooled");
    EXPECT_TRUE(PropertyPoolSharedInfo()->IsShared());
    owner->Destroy(0);
    warm->Destroy(0);
    property->Destroy(0);
}

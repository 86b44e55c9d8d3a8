// A node comes from its class's slab pool, not a heap block of its own; a derived node of another
// size comes from the heap; each goes back where it came from, after its manager and from another
// thread too.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "objectmodel/tests/heapcallcounter.h"
#include "scene/yryxnode.h"
#include "scene/yryxsdkmanager.h"
#include "scene/yryxtakenode.h"

using namespace ryxsdk_600;

namespace
{

// Of the pooled size, and of another.
class NodePoolSameSize : public YRyxNode
{
public:
    NodePoolSameSize(YRyxSdkManager& manager, const char* name) : YRyxNode(manager, name) {}
};
class NodePoolLarger : public YRyxNode
{
public:
    NodePoolLarger(YRyxSdkManager& manager, const char* name) : YRyxNode(manager, name) {}
    double extra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
};
static_assert(sizeof(NodePoolSameSize) == sizeof(YRyxNode));
static_assert(sizeof(NodePoolLarger) != sizeof(YRyxNode));

// Makes the kind of node asked for.
class NodePoolManager : public YRyxSdkManager
{
public:
    enum Kind
    {
        ePlain,
        eSameSize,
        eLarger
    };
    YRyxNode* AllocateYRyxNode(const char* name) override
    {
        if (kind == eSameSize) return new NodePoolSameSize(*this, name);
        if (kind == eLarger) return new NodePoolLarger(*this, name);
        return YRyxSdkManager::AllocateYRyxNode(name);
    }
    Kind kind = ePlain;
};

} // namespace

TEST(NodePool, NodesTakeNoHeapBlockOfTheirSize)
{
    // Under a memory checker only the roads back are tried.
    const bool counting = heapcalls::CounterWorks();
    auto* manager = new NodePoolManager;
    // One of each first: a pool's first slab may come from the heap.
    for (auto kind : {NodePoolManager::ePlain, NodePoolManager::eSameSize})
    {
        manager->kind = kind;
        ASSERT_NE(manager->CreateYRyxNode("Warm"), nullptr);
    }
    struct Case
    {
        const char* what;
        NodePoolManager::Kind kind;
        std::size_t nodeSize;
        int nodeBlocks;
    };
    const Case cases[] = {
        {"node", NodePoolManager::ePlain, sizeof(YRyxNode), 0},
        {"derived of the same size", NodePoolManager::eSameSize, sizeof(YRyxNode), 0},
        {"derived of another size", NodePoolManager::eLarger, sizeof(NodePoolLarger), 1},
    };
    for (const Case& c : cases)
    {
        manager->kind = c.kind;
        YRyxNode* node = nullptr;
        heapcalls::CallsOf([&] { node = manager->CreateYRyxNode(c.what); });
        ASSERT_NE(node, nullptr) << c.what;
        if (counting)
        {
            EXPECT_EQ(heapcalls::CallsOfSize(c.nodeSize), c.nodeBlocks) << c.what;
        }
    }
    auto* larger = static_cast<NodePoolLarger*>(manager->GetYRyxNode(manager->GetYRyxNodeCount() - 1));
    EXPECT_EQ(larger->extra[7], 8);
    // Each goes back where it came from, the larger one to the heap (a wrong road is a crash or
    // an AddressSanitizer report): one by itself, the others with their manager.
    EXPECT_TRUE(manager->DestroyYRyxNode(larger, false));
    delete manager;
}

TEST(NodePool, NodesGoAfterTheirManagerAndFromAnotherThread)
{
    auto* manager = new YRyxSdkManager;
    YRyxNode* held = manager->CreateYRyxNode("Held");
    YRyxTakeNode* take = held->CreateTakeNode("Walk");
    YRyxNode* elsewhere = manager->CreateYRyxNode("Elsewhere");
    ASSERT_NE(take, nullptr);
    ASSERT_NE(elsewhere->CreateTakeNode("Run"), nullptr);
    // Destroyed on another thread: its room goes back to the shared pools there.
    std::thread([&] { EXPECT_TRUE(manager->DestroyYRyxNode(elsewhere, false)); }).join();
    {
        const YRyxTakeNodeContainer::Hold holdNode(held);
        const YRyxTakeNode::Hold holdTake(take);
        delete manager;
        EXPECT_STREQ(take->GetName(), "Walk");
    }
    // The pools still serve a new manager, the freed rooms among them.
    YRyxSdkManager next;
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(next.CreateYRyxNode("Again")->CreateTakeNode("Walk"), nullptr);
}

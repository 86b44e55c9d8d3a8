// The manager's name index against a plain list of the objects filed, in listing order: random
// adds, removals, renames, finds and clears, with names shared by many objects, many names, and
// hashes made to collide; and lookups by name from nodes being released.
#include "scene/tests/scenetest.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include "scene/yryxsdknameindex.h"

using namespace scenetest;

namespace
{

// Gives names no help from their hash, so the index can tell them apart only by comparing their
// text.
std::size_t NameIndexSameHash(std::string_view)
{
    return 7;
}

// Makes some names collide and not others: N0 and N7 have the same length, while N0 and xN1
// differ.
std::size_t NameIndexLengthHash(std::string_view name)
{
    return name.size();
}

using NameIndexModel = SceneTest;

// The manager only supplies the nodes. The index under test is a separate one that learns of adds,
// removals and renames solely through the calls made here, and a vector changed alongside it gives
// the expected answers.
TEST_F(NameIndexModel, RandomOperationsAgreeWithAListInListingOrder)
{
    struct Case
    {
        const char* what;
        YRyxSdkNameIndex::Hasher hasher;
        int names;   // distinct names drawn from
        int objects; // objects drawn from
        int steps;
    };
    const Case cases[] = {
        {"few names, many sharing", nullptr, 5, 60, 6000},
        {"many names, mostly one object each", nullptr, 400, 300, 6000},
        {"every hash the same", &NameIndexSameHash, 40, 80, 4000},
        {"hashes equal by length", &NameIndexLengthHash, 60, 120, 4000},
        {"one name, renames give it again", nullptr, 1, 50, 4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Seeded anew for each case, so that changing one case does not alter the sequence of the
        // next.
        std::mt19937 random(1234);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        // Names of varied lengths, some ending alike.
        std::vector<std::string> names;
        // Name 9 becomes xxN9. The number at the end keeps the names distinct even where the run
        // of x is equally long.
        for (int i = 0; i < c.names; ++i)
            names.push_back(std::string(std::size_t(i % 7), 'x') + "N" + std::to_string(i));
        std::vector<YRyxNode*> objects;
        for (int i = 0; i < c.objects; ++i)
            objects.push_back(manager.CreateYRyxNode(names[std::size_t(pick(c.names))].c_str()));

        YRyxSdkNameIndex index(c.hasher);
        std::vector<YRyxNode*> model; // the objects filed, in listing order
        auto filed = [&](YRyxNode* object) { return std::find(model.begin(), model.end(), object); };
        // Counts down only on a match, so at is a place among the nodes of that name and not in
        // the whole model.
        auto expected = [&](const std::string& name, int at) -> YRyxNode*
        {
            for (YRyxNode* object : model)
                if (name == object->GetName() && at-- == 0) return object;
            return nullptr;
        };
        auto check = [&](int step, const std::string& name)
        {
            // The index is asked for the full name, the form in which the nodes carry it.
            const std::string full = "Model::" + name;
            for (int at = 0; at < 4; ++at)
                ASSERT_EQ(index.Find(full.c_str(), at), expected(full, at)) << step << " " << full << " " << at;
        };
        for (int step = 0; step < c.steps; ++step)
        {
            YRyxNode* object = objects[std::size_t(pick(c.objects))];
            const int operation = pick(100);
            if (operation < 35)
            {
                // A node is filed at most once; one already in the model is left alone.
                if (filed(object) == model.end())
                {
                    index.Add(object);
                    model.push_back(object);
                }
            }
            else if (operation < 60)
            {
                // The place is looked up first, since it also tells what Remove must return: false
                // for a node that was never filed or has been taken out.
                const auto at = filed(object);
                ASSERT_EQ(index.Remove(object), at != model.end()) << step;
                if (at != model.end()) model.erase(at);
            }
            else if (operation < 80)
            {
                object->SetName(names[std::size_t(pick(c.names))].c_str());
                // The index must be told after each change of name, or it would still hold the
                // node under the old one. The model stays untouched, because a rename keeps the
                // node's place; a node not filed gives false.
                ASSERT_EQ(index.Renamed(object), filed(object) != model.end()) << step;
            }
            else if (operation < 99)
                check(step, names[std::size_t(pick(c.names))]);
            else
            {
                // Forgets the nodes without freeing them, so later steps can file the same ones
                // again.
                index.Clear();
                model.clear();
            }
            if (step % 500 == 0)
                for (const std::string& name : names)
                    check(step, name);
            // An ASSERT inside check returns only from that lambda. Without this test the loop
            // would run on with an index already known to disagree.
            if (testing::Test::HasFatalFailure()) return;
        }
        // Empties the index before the nodes are destroyed, so that it never holds a freed one.
        for (YRyxNode* object : objects)
        {
            const auto at = filed(object);
            ASSERT_EQ(index.Remove(object), at != model.end());
            if (at != model.end()) model.erase(at);
        }
        EXPECT_EQ(index.Find(objects.front()->GetName(), 0), nullptr);
        for (YRyxNode* object : objects)
            manager.DestroyYRyxNode(object, false);
    }
}

// Objects of one name renamed one by one, each to that name again or away and back, keep their
// places in listing order whichever way the renames run.
TEST_F(NameIndexModel, RenamesWithinOneNameKeepListingOrder)
{
    struct Case
    {
        const char* what;
        bool reverse;
        bool away;
    };
    const Case cases[] = {
        {"in order, same name", false, false},
        {"in reverse, same name", true, false},
        {"in order, away and back", false, true},
        {"in reverse, away and back", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        YRyxSdkNameIndex index;
        std::vector<YRyxNode*> objects;
        for (int i = 0; i < 30; ++i)
        {
            objects.push_back(manager.CreateYRyxNode("A"));
            index.Add(objects.back());
        }
        for (int pass = 0; pass < 3; ++pass)
            for (int k = 0; k < 30; ++k)
            {
                YRyxNode* object = objects[std::size_t(c.reverse ? 29 - k : k)];
                if (c.away)
                {
                    // While it is away, only 29 nodes share the name. On its return the node must
                    // go back to its old place: object 0 to index 0, not behind the others.
                    object->SetName(("B" + std::to_string(k)).c_str());
                    ASSERT_TRUE(index.Renamed(object));
                }
                object->SetName("A");
                ASSERT_TRUE(index.Renamed(object));
                // Looks up the whole order after each single rename; index 30 is one past the last
                // node and must find nothing.
                for (int at = 0; at <= 30; ++at)
                    ASSERT_EQ(index.Find("Model::A", at), at < 30 ? objects[std::size_t(at)] : nullptr)
                        << pass << " " << k << " " << at;
            }
        for (YRyxNode* object : objects)
        {
            EXPECT_TRUE(index.Remove(object));
            manager.DestroyYRyxNode(object, false);
        }
    }
}

TEST_F(NameIndexModel, NullNamesNegativeIndexesAndTextsBeyondANameAreNotFound)
{
    // With one hash for all names, each miss on a text has to be decided by comparing it in full:
    // Model:: is the start of both names filed, and Model::ABC runs on past the longer one.
    YRyxSdkNameIndex index(&NameIndexSameHash);
    EXPECT_EQ(index.Find("Model::A", 0), nullptr);
    YRyxNode* a = manager.CreateYRyxNode("A");
    YRyxNode* ab = manager.CreateYRyxNode("AB");
    index.Add(a);
    index.Add(ab);
    const std::pair<const char*, int> misses[] = {{nullptr, 0}, {"Model::A", -1}, {"Model::", 0},
                                                  {"Model::ABC", 0}, {"", 0}, {"Model::A", 1}};
    for (const auto& [name, at] : misses)
        EXPECT_EQ(index.Find(name, at), nullptr) << (name ? name : "null") << " " << at;
    EXPECT_EQ(index.Find("Model::A", 0), a);
    EXPECT_EQ(index.Find("Model::AB", 0), ab);
}

// A manager whose nodes, as they are freed, check every lookup by name against a walk of the list.
class NameIndexCheckingManager : public YRyxSdkManager
{
public:
    class Node : public YRyxNode
    {
    public:
        Node(NameIndexCheckingManager& manager, const char* name) : YRyxNode(manager, name), owner(manager) {}
        ~Node() override
        {
            // Counts the destructors run, so the test can tell that the checks really took place.
            ++owner.checked;
            for (const char* name : {"Model::A", "Model::B", "Model::C"})
                for (int at = 0; at < 4; ++at)
                {
                    YRyxNode* walked = nullptr;
                    // Stops at the first hit; left goes down only on nodes of that name, so at 2
                    // passes over two of them and takes the third.
                    for (int i = 0, left = at; i < owner.GetYRyxNodeCount() && !walked; ++i)
                        if (std::string(owner.GetYRyxNode(i)->GetName()) == name && left-- == 0)
                            walked = owner.GetYRyxNode(i);
                    EXPECT_EQ(owner.FindYRyxNode(name, at), walked) << name << " " << at;
                }
        }
        NameIndexCheckingManager& owner;
    };
    YRyxNode* AllocateYRyxNode(const char* name) override { return new Node(*this, name); }
    int checked = 0;
};

TEST(NameIndexRelease, NodesFreedFindTheOthersByNameAsListed)
{
    NameIndexCheckingManager manager;
    std::vector<YRyxNode*> nodes;
    for (int i = 0; i < 12; ++i)
        nodes.push_back(manager.CreateYRyxNode(i % 3 == 0 ? "A" : i % 3 == 1 ? "B" : "C"));
    // The A nodes are now 0, 1, 3, 6 and 9, so a renamed node stands among those the destructors
    // look up.
    nodes[1]->SetName("A");
    for (int i = 1; i < 6; ++i)
        nodes[0]->AddChild(nodes[std::size_t(i)]);
    // Frees node 0 and its five children, hence 6 checks; Clear frees the other six and brings the
    // count to 12.
    EXPECT_TRUE(manager.DestroyYRyxNode(nodes[0], true));
    EXPECT_EQ(manager.checked, 6);
    // Called while the manager is still whole, since the nodes' destructors write to its checked
    // member.
    manager.Clear();
    EXPECT_EQ(manager.checked, 12);
}

} // namespace

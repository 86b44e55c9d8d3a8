// The fixture of the scene tests: a fresh host session (an empty scene) and short ways to load scene
// text, resolve names and read the listing.
#pragma once

#include "sornapi/tests/hosttest.h"
#include "sornapi/tests/smallstack.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SceneTest : public HostTest
{
protected:
    static HScene& scene() { return host().scene(); }

    // Loads scene text; the test fails on a load error.
    static void load(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(HSceneFile::load(text, error)) << error;
    }
    static HDagPath path(const std::string& name)
    {
        std::uint64_t serial = 0;
        HNodePath nodes;
        std::string error;
        EXPECT_TRUE(scene().resolve(name, serial, nodes, error)) << name << ": " << error;
        return HDagPath(nodes);
    }
    static HObject object(const std::string& name)
    {
        std::uint64_t serial = 0;
        HNodePath nodes;
        std::string error;
        EXPECT_TRUE(scene().resolve(name, serial, nodes, error)) << name << ": " << error;
        const HSceneNode* node = scene().node(serial);
        return node ? node->object() : HObject();
    }
    static HPlug plug(const std::string& name)
    {
        HPlug found;
        std::string error;
        EXPECT_TRUE(scene().plugFromText(name, found, error)) << name << ": " << error;
        return found;
    }
    static std::string listing() { return HSceneFile::listing(); }
    // The text of a file of tests/data.
    static std::string dataText(const std::string& name)
    {
        std::ifstream file(std::string(SORN_TEST_DATA) + "/" + name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        EXPECT_TRUE(file.good() || file.eof()) << name;
        return text.str();
    }
    // Loads a scene file of tests/data (they are described in their first lines).
    static void loadData(const std::string& name) { load(dataText(name)); }

    // A chain of transforms, each the only child of the one before; their serials from the top down.
    // Made bottom up, the deepest node is made first and each is then moved under the next.
    static std::vector<std::uint64_t> chain(std::size_t depth, bool bottomUp = false)
    {
        std::vector<std::uint64_t> serials;
        std::string error;
        for (std::size_t i = 0; i < depth; ++i)
        {
            const std::uint64_t parent = serials.empty() || bottomUp ? 0 : serials.back();
            const HSceneNode* made = scene().create(HFn::kTransform, "n" + std::to_string(i), parent, true, error);
            EXPECT_TRUE(made) << error;
            if (!made) return {};
            serials.push_back(made->serial);
        }
        if (!bottomUp) return serials;
        for (std::size_t i = 0; i + 1 < serials.size(); ++i)
        {
            EXPECT_TRUE(scene().addParent(serials[i], serials[i + 1], error)) << error;
            EXPECT_TRUE(scene().removeParent(serials[i], 0));
        }
        return {serials.rbegin(), serials.rend()};
    }
};

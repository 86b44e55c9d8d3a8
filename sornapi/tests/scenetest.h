// The fixture of the scene tests: a fresh host session (an empty scene) and short ways to load scene
// text, resolve names and read the listing.
#pragma once

#include "sornapi/tests/hosttest.h"

#include <string>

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
};

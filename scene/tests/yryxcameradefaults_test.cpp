// Camera defaults held against a recorded state: every property (value, kind and flags), member,
// node value and channel (curve value, keys, colour) of the producer cameras and of a user camera,
// after construction and after a reset, with what listeners heard during the reset.
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "scene/tests/scenetest.h"

using namespace scenetest;

namespace
{

// Seventeen significant digits are enough to tell any two different doubles apart, so comparing
// the text compares the exact values. For example, 0.1 is written as 0.10000000000000001.
std::string CameraDefaultsNumber(double value)
{
    // The longest finite result takes 24 characters (sign, 17 digits, point and an exponent such
    // as e-308) plus the terminator, so 40 leaves room.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A property's value in full precision, whatever its type.
std::string CameraDefaultsValue(YProperty* property)
{
    switch (property->GetPropertyType())
    {
    // A float is widened first, so its rounding shows in the record: 0.1f reads
    // 0.10000000149011612.
    case ePropertyFloat:
    case ePropertyDouble:
        return CameraDefaultsNumber(property->AsDouble());
    case ePropertyVector4D:
    case ePropertyVector3D:
    case ePropertyColorRGB:
    case ePropertyColorRGBA:
    {
        // Room for the widest of these types. Starting at zero means that a member GetData leaves
        // unwritten prints as 0 rather than as an indeterminate value.
        double members[4] = {};
        property->GetData(members, 0, nullptr, nullptr);
        std::string text;
        // Four members are written whatever the type, each followed by a space, so the recorded
        // lines end in a space too.
        for (double member : members)
            text += CameraDefaultsNumber(member) + " ";
        return text;
    }
    default:
        return std::string(property->AsString());
    }
}

// Writes one line per property in the object's own order, so a reordered property shows as a
// difference even when its value is unchanged. A null object writes nothing.
void CameraDefaultsProperties(std::ostringstream& out, YObject* object)
{
    for (int i = 0; object && i < object->GetPropertyCount(); ++i)
    {
        YProperty* property = object->GetProperty(i);
        out << "  " << property->GetPropertyName() << " t" << int(property->GetPropertyType()) << " f"
            << property->GetPropertyFlag() << (property->IsAnimatable() ? " anim" : "") << " = "
            << CameraDefaultsValue(property) << "\n";
    }
}

// Walks the tree depth first, each node's line coming before those of its children. The starting
// node itself is not written: with an empty path, a child A holding B gives "/A" and then "/A/B".
// A null node writes nothing.
void CameraDefaultsChannels(std::ostringstream& out, YFCurveNode* node, const std::string& path)
{
    for (int i = 0; node && i < node->GetCount(); ++i)
    {
        YFCurveNode* child = node->Get(i);
        const std::string name = path + "/" + child->GetName();
        out << "  " << name;
        // A node without a curve still gets a line with its path alone, so the shape of the tree
        // is recorded too.
        if (YFCurve* curve = child->FCurveGet())
        {
            // Colours go through the stream at its default six significant digits, unlike the
            // curve value, so smaller differences in them do not show.
            const float* color = curve->GetColor();
            out << " = " << CameraDefaultsNumber(curve->GetValue()) << " keys " << curve->KeyGetCount()
                << " colour " << color[0] << " " << color[1] << " " << color[2];
        }
        out << "\n";
        CameraDefaultsChannels(out, child, name);
    }
}

std::string CameraDefaultsVector(const YRyxVector4& v)
{
    return CameraDefaultsNumber(v[0]) + " " + CameraDefaultsNumber(v[1]) + " " + CameraDefaultsNumber(v[2]) + " " +
           CameraDefaultsNumber(v[3]);
}

std::string CameraDefaultsColor(const YRyxColor& c)
{
    return CameraDefaultsNumber(c.mRed) + " " + CameraDefaultsNumber(c.mGreen) + " " +
           CameraDefaultsNumber(c.mBlue) + " " + CameraDefaultsNumber(c.mAlpha);
}

// Everything the camera and its node show.
std::string CameraDefaultsSnapshot(YRyxCamera* camera)
{
    std::ostringstream out;
    out << " camera\n";
    CameraDefaultsProperties(out, camera->GetPropertyHandler());
    // The file names are tested for null before streaming, since a null character pointer must not
    // be passed to a stream. The three flags print as adjacent digits, so true, false, true reads
    // "101".
    out << "  up " << CameraDefaultsVector(camera->GetUpVector()) << "\n  interest "
        << CameraDefaultsVector(camera->GetDefaultCameraInterestPosition()) << "\n  position "
        << CameraDefaultsVector(camera->GetPosition()) << "\n  background files "
        << (camera->GetBackgroundFileName() ? camera->GetBackgroundFileName() : "(none)") << " "
        << (camera->GetBackgroundMediaName() ? camera->GetBackgroundMediaName() : "(none)") << "\n  flags "
        << camera->GetShowInfoOnMoving() << camera->GetDisplaySafeAreaOnRender() << camera->GetShowAudio()
        << " audio " << CameraDefaultsColor(camera->GetAudioColor()) << " method "
        << int(camera->GetAntialiasingMethod()) << " sampling " << int(camera->GetSamplingType()) << "\n";
    // These lines carry no getter name, only their position tells them apart, so changing the
    // order of the list changes the recorded text.
    for (auto getter : {&YRyxCamera::GetDefaultFieldOfView, &YRyxCamera::GetDefaultFieldOfViewX,
                        &YRyxCamera::GetDefaultFieldOfViewY, &YRyxCamera::GetDefaultOpticalCenterX,
                        &YRyxCamera::GetDefaultOpticalCenterY, &YRyxCamera::GetDefaultRoll,
                        &YRyxCamera::GetDefaultTurnTable})
        out << "  default " << CameraDefaultsNumber((camera->*getter)()) << "\n";
    out << "  default background " << CameraDefaultsColor(camera->GetDefaultBackgroundColor()) << "\n";
    // A camera without a node ends its snapshot here; the node's properties and take channels
    // follow only once it is attached.
    YRyxNode* node = camera->GetNode();
    if (!node) return out.str();
    YRyxVector4 translation;
    node->GetDefaultT(translation);
    out << " node " << node->GetName() << " visible " << node->GetVisibility() << " T "
        << CameraDefaultsVector(translation) << " bindings " << node->GetDefaultTakeCallbackCount() << "\n";
    CameraDefaultsProperties(out, node->GetPropertyHandler());
    for (int i = 0; i < node->GetTakeNodeCount(); ++i)
    {
        YRyxTakeNode* take = node->GetTakeNode(i);
        out << " take " << take->GetName() << "\n";
        CameraDefaultsChannels(out, take->GetYFCurveNode(), "");
    }
    return out.str();
}

// A camera changed in every kind of setting, so that a reset has something to undo.
void CameraDefaultsChange(YRyxCamera* camera)
{
    camera->SetProjectionType(YRyxCamera::eOrthographic);
    camera->SetFarPlane(777.0);
    camera->SetNearPlane(3.0);
    camera->SetAngleOfView(12.0);
    camera->SetApertureFormat(YRyxCamera::eApertureImax);
    camera->SetFormat(YRyxCamera::eFormatHD);
    camera->SetDefaultFieldOfView(12.0);
    camera->SetDefaultOpticalCenterY(3.0);
    camera->SetRoll(15.0);
    camera->SetTurnTable(5.0);
    camera->SetBackgroundColor(YRyxColor(0.25, 0.5, 0.75));
    camera->SetPosition(YRyxVector4(5.0, 6.0, 7.0, 1.0));
    camera->SetUpVector(YRyxVector4(1.0, 0.0, 0.0, 1.0));
    camera->SetShowGrid(false);
    camera->SetBackgroundFileName("back.png");
    camera->SetAudioColor(YRyxColor(1.0, 0.0, 0.0, 1.0));
    // The result is used unchecked, so a property of exactly this name must exist on each camera
    // passed in.
    camera->GetPropertyHandler()->FindPropertyByName("2D Magnifier X")->SetDouble(7.0);
}

// What listeners on the camera's and the node's properties hear while the work runs.
std::string CameraDefaultsHeard(YRyxCamera* camera, const std::function<void()>& work)
{
    // The listeners live on this stack frame, so both must be unregistered before the function
    // returns.
    DataListener onCamera;
    DataListener onNode;
    camera->GetPropertyHandler()->RegisterNotify(&onCamera);
    // Fetched once before the work runs, so that the listener is removed from the same handler it
    // was added to. The work must therefore leave the camera and its node alive.
    YRyxPropertyHandler* nodeHandler = camera->GetNode() ? camera->GetNode()->GetPropertyHandler() : nullptr;
    if (nodeHandler) nodeHandler->RegisterNotify(&onNode);
    work();
    camera->GetPropertyHandler()->RemoveNotify(&onCamera);
    if (nodeHandler) nodeHandler->RemoveNotify(&onNode);
    // The two listeners are written one after the other, so the order of events between camera and
    // node is not recorded.
    std::string text = " heard on camera\n";
    for (const std::string& line : onCamera.heard)
        text += "  " + line + "\n";
    text += " heard on node\n";
    for (const std::string& line : onNode.heard)
        text += "  " + line + "\n";
    return text;
}

// The recorded state, by section ("== name").
std::map<std::string, std::string> CameraDefaultsRecorded()
{
    std::map<std::string, std::string> sections;
    // If the file cannot be opened the map stays empty, and each Check then fails on its section
    // name.
    std::ifstream in(std::string(RYX_scene_TEST_DATA) + "/camera_defaults.txt");
    std::string line;
    // Points into the map, which is sound because inserting into a std::map does not move its
    // existing elements.
    std::string* section = nullptr;
    while (std::getline(in, line))
    {
        // Searching backwards from position 0 makes this a prefix test. "== made 0" opens the
        // section "made 0"; lines before the first header are dropped, and a repeated header
        // appends to its earlier section.
        if (line.rfind("== ", 0) == 0)
            section = &sections[line.substr(3)];
        else if (section)
            *section += line + "\n";
    }
    return sections;
}

class CameraDefaults : public SceneTest
{
protected:
    void Check(const std::string& name, const std::string& actual)
    {
        // Uses find rather than indexing, which would insert an empty section for an unknown name.
        // The assertion leaves only Check, so the test goes on to its next section.
        auto found = recorded_.find(name);
        ASSERT_NE(found, recorded_.end()) << name;
        // The first line that differs, rather than the whole section.
        std::istringstream expectedLines(found->second);
        std::istringstream actualLines(actual);
        std::string expected;
        std::string got;
        // Counts from 1 within the section, not within the data file.
        for (int line = 1;; ++line)
        {
            const bool moreExpected = bool(std::getline(expectedLines, expected));
            const bool moreActual = bool(std::getline(actualLines, got));
            if (!moreExpected && !moreActual) return;
            if (!moreExpected) expected = "(end)";
            if (!moreActual) got = "(end)";
            if (expected == got) continue;
            ADD_FAILURE() << name << " line " << line << ": expected \"" << expected << "\", got \"" << got << "\"";
            return;
        }
    }

    // Initialised with each fixture object, so the file is read again for each test.
    std::map<std::string, std::string> recorded_ = CameraDefaultsRecorded();
};

TEST_F(CameraDefaults, ProducerAndUserCamerasMatchTheRecordedState)
{
    YRyxScene* scene = manager.CreateYRyxScene();
    YRyxGlobalCameraSettings& settings = *scene->GetGlobalCameraSettings();
    const int count = YRyxGlobalCameraSettings::eProducerCount;
    for (int i = 0; i < count; ++i)
    {
        YRyxCamera* camera = settings.GetCameraProducer(YRyxGlobalCameraSettings::EProducer(i));
        // The index is part of the section name, so renumbering the producers would compare
        // cameras with the wrong records.
        Check("made " + std::to_string(i), CameraDefaultsSnapshot(camera));
    }

    // A reset undoes every change, the listeners hearing what they heard before.
    for (int i = 0; i < count; ++i)
        CameraDefaultsChange(settings.GetCameraProducer(YRyxGlobalCameraSettings::EProducer(i)));
    // Only the perspective camera is listened to, although the reset is checked on all the
    // producers.
    YRyxCamera* perspective = settings.GetCameraProducerPerspective();
    const std::string heard = CameraDefaultsHeard(perspective, [&] { settings.RestoreDefaultSettings(); });
    Check("restored heard", heard);
    for (int i = 0; i < count; ++i)
    {
        YRyxCamera* camera = settings.GetCameraProducer(YRyxGlobalCameraSettings::EProducer(i));
        // Compared with a section of its own, so the state after a reset may be recorded as
        // different from the one after construction.
        Check("restored " + std::to_string(i), CameraDefaultsSnapshot(camera));
    }
    // The settings reference and the producer cameras came from this scene and must not be used
    // below.
    manager.DestroyYRyxScene(scene, true);

    YRyxCamera* loose = manager.CreateYRyxCamera();
    Check("user made", CameraDefaultsSnapshot(loose));
    YRyxNode* node = MakeNode("Shot");
    node->SetNodeAttribute(loose);
    // Same camera as in "user made", now with a node, so that the node's part of the snapshot is
    // covered as well.
    Check("user attached", CameraDefaultsSnapshot(loose));
    CameraDefaultsChange(loose);
    // The node is attached by now, so its listener is registered too, and the changes made just
    // before are not among what is heard.
    Check("user reset heard", CameraDefaultsHeard(loose, [&] { loose->Reset(); }));
    Check("user reset", CameraDefaultsSnapshot(loose));
}

} // namespace

// Objects crossing managers: each call that takes an object (a material, texture, node, attribute,
// pose, character link, link, shape, deformer, generic node, user property) given one made by the
// other manager, then one side going first: the object's manager destroying the object or being
// destroyed whole, or the holder's manager destroying the holder's scene or being destroyed whole.
// Each cell runs in a child process; the side left then lists, exports and destroys what it has.
// The call refuses the foreign object, or every holder lets it go when it is destroyed: a holder
// still naming it fails the cell, and a read of it once freed crashes the cell under the sanitizers.
#include "character/yryxcharacter.h"
#include "character/yryxpose.h"
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "geometry/yryxlayer.h"
#include "plugin/tests/yryxsweep.h"
#include "scene/tests/yryxscenestate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// The two managers of a cell: A holds, B made the object.
struct CrossWorld
{
    // Both managers sit in unique_ptr so that a cell can destroy either one early with reset().
    // Whatever is still alive when the world goes out of scope is destroyed in reverse order of
    // declaration, B before A.
    std::unique_ptr<YRyxSdkManager> a = std::make_unique<YRyxSdkManager>();
    std::unique_ptr<YRyxSdkManager> b = std::make_unique<YRyxSdkManager>();
    // The scenes are made from a and b, so they must stay declared after them. They and the node
    // and mesh pointers are plain pointers that own nothing, and they dangle once their manager is
    // reset.
    YRyxScene* sceneA = a->CreateYRyxScene();
    YRyxScene* sceneB = b->CreateYRyxScene();
    // A's node with a mesh under its root, and one of B's in B's scene.
    YRyxNode* nodeA = nullptr;
    YRyxMesh* meshA = nullptr;
    YRyxNode* nodeB = nullptr;

    CrossWorld()
    {
        // A's scene gets the shared test content plus the holder node and its mesh, while B's
        // scene only gets one node, so either side has something to list when it is the one left.
        scenestate::AddSceneContent(*a, *sceneA);
        nodeA = a->CreateYRyxNode("Holder");
        meshA = a->CreateYRyxMesh();
        ryxsweep::CubeFaces(*meshA);
        nodeA->SetNodeAttribute(meshA);
        sceneA->GetRootNode()->AddChild(nodeA);
        nodeB = b->CreateYRyxNode("Other");
        sceneB->GetRootNode()->AddChild(nodeB);
    }
};

// A call: it gives A's holder one of B's objects (the object), says whether the holder names it
// (by its address alone), and destroys it through B.
struct CrossCall
{
    const char* name;
    // Returns the object's address as void*, so one signature serves every kind of object. The
    // destroy of the same row casts it back to a type B can destroy.
    std::function<void*(CrossWorld&)> give;
    // Also called after the object has been freed, so a row may compare the address but must never
    // read through it. It does read through A's holder, which must still be alive.
    std::function<bool(CrossWorld&, void*)> holds;
    std::function<void(CrossWorld&, void*)> destroy;
};

// A null element, as when the layer has no materials or textures, counts as not holding the
// object.
template <class Element> bool CrossListed(const Element* element, const void* object)
{
    if (!element) return false;
    for (int i = 0; i < element->mDirectArray.GetCount(); ++i)
        if (element->mDirectArray[i] == object) return true;
    return false;
}

// The count is asked again on each pass and the entries are compared as bare addresses. A list
// that has become empty gives false without calling get.
template <class Count, class Get> bool CrossAmong(Count count, Get get, const void* object)
{
    for (int i = 0; i < count(); ++i)
        if (get(i) == object) return true;
    return false;
}

std::vector<CrossCall> CrossCalls()
{
    // Shared by the four rows whose object is a node: AddChild, SetTarget, SetCharacterLink and
    // SetLink.
    const auto destroyNode = [](CrossWorld& w, void* o) { w.b->DestroyYRyxNode(static_cast<YRyxNode*>(o), true); };
    return {
        {"mesh AM (material)",
         [](CrossWorld& w)
         {
             YRyxMaterial* material = w.b->CreateYRyxMaterial("Foreign");
             w.meshA->AM(material, 0);
             return static_cast<void*>(material);
         },
         [](CrossWorld& w, void* o) { return w.meshA->GetLayer(0) && CrossListed(w.meshA->GetLayer(0)->GetMaterials(), o); },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxMaterial(static_cast<YRyxMaterial*>(o)); }},
        {"mesh AT (texture)",
         [](CrossWorld& w)
         {
             YRyxTexture* texture = w.b->CreateYRyxTexture("Foreign");
             w.meshA->AT(texture, 0);
             return static_cast<void*>(texture);
         },
         [](CrossWorld& w, void* o) { return w.meshA->GetLayer(0) && CrossListed(w.meshA->GetLayer(0)->GetTextures(), o); },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxTexture(static_cast<YRyxTexture*>(o)); }},
        {"node AddChild (node)",
         [](CrossWorld& w)
         {
             YRyxNode* child = w.b->CreateYRyxNode("Foreign");
             w.nodeA->AddChild(child);
             return static_cast<void*>(child);
         },
         [](CrossWorld& w, void* o)
         { return CrossAmong([&] { return w.nodeA->GetChildCount(); }, [&](int i) { return w.nodeA->GetChild(i); }, o); },
         destroyNode},
        {"node SetNodeAttribute (attribute)",
         [](CrossWorld& w)
         {
             // A second node is made because nodeA already carries meshA as its attribute. It goes
             // into A's scene so that it is listed and exported with the rest.
             YRyxNode* holder = w.a->CreateYRyxNode("AttributeHolder");
             w.sceneA->GetRootNode()->AddChild(holder);
             YRyxNull* attribute = w.b->CreateYRyxNull();
             holder->SetNodeAttribute(attribute);
             return static_cast<void*>(attribute);
         },
         [](CrossWorld& w, void* o)
         {
             // Only the world and the address reach this function, so the holder is found again by
             // the name it was given above. If no such node is found, the attribute counts as not
             // held.
             YRyxNode* holder = w.a->FindYRyxNode("AttributeHolder", 0);
             return holder && holder->GetNodeAttribute() == o;
         },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxNodeAttribute(static_cast<YRyxNodeAttribute*>(o)); }},
        {"node SetTarget (node)",
         [](CrossWorld& w)
         {
             // The object here is the node that already stands in B's scene, not a fresh one, so
             // B's own scene and A's holder both name it when one side goes first.
             w.nodeA->SetTarget(w.nodeB);
             return static_cast<void*>(w.nodeB);
         },
         [](CrossWorld& w, void* o) { return w.nodeA->GetTarget() == o; },
         destroyNode},
        {"scene AddPose (pose)",
         [](CrossWorld& w)
         {
             YRyxPose* pose = w.b->CreateYRyxPose("Foreign", true);
             w.sceneA->AddPose(pose);
             return static_cast<void*>(pose);
         },
         [](CrossWorld& w, void* o)
         { return CrossAmong([&] { return w.sceneA->GetPoseCount(); }, [&](int i) { return w.sceneA->GetPose(i); }, o); },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxPose(static_cast<YRyxPose*>(o)); }},
        {"character SetCharacterLink (node)",
         [](CrossWorld& w)
         {
             // CreateCharacter gives the index that GetCharacter takes. If no character comes
             // back, nothing is linked, holds returns false and the cell goes on as for a refusal.
             YRyxCharacter* character = w.sceneA->GetCharacter(w.sceneA->CreateCharacter("Hero"));
             YRyxCharacterLink link;
             link.mNode = w.nodeB;
             if (character) character->SetCharacterLink(eCharacterHips, link);
             return static_cast<void*>(w.nodeB);
         },
         [](CrossWorld& w, void* o)
         {
             YRyxCharacterLink link;
             YRyxCharacter* character = w.sceneA->GetCharacterCount() > 0 ? w.sceneA->GetCharacter(0) : nullptr;
             // The order of the tests matters: link is filled by GetCharacterLink, so its mNode is
             // only compared once that call has succeeded.
             return character && character->GetCharacterLink(eCharacterHips, &link) && link.mNode == o;
         },
         destroyNode},
        {"link SetLink (node)",
         [](CrossWorld& w)
         {
             // This link belongs to A and only the node it points at is B's. The next row is the
             // reverse case, where the link itself is B's.
             YRyxLink* link = w.a->CreateYRyxLink();
             w.meshA->AddLink(link);
             link->SetLink(w.nodeB);
             return static_cast<void*>(w.nodeB);
         },
         [](CrossWorld& w, void* o) { return w.meshA->GetLinkCount() > 0 && w.meshA->GetLink(0)->GetLink() == o; },
         destroyNode},
        {"mesh AddLink (link)",
         [](CrossWorld& w)
         {
             YRyxLink* link = w.b->CreateYRyxLink();
             w.meshA->AddLink(link);
             return static_cast<void*>(link);
         },
         [](CrossWorld& w, void* o)
         { return CrossAmong([&] { return w.meshA->GetLinkCount(); }, [&](int i) { return w.meshA->GetLink(i); }, o); },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxLink(static_cast<YRyxLink*>(o)); }},
        {"mesh AddShape (shape)",
         [](CrossWorld& w)
         {
             YRyxShape* shape = w.b->CreateYRyxShape();
             w.meshA->AddShape(shape, "Foreign");
             return static_cast<void*>(shape);
         },
         [](CrossWorld& w, void* o)
         { return CrossAmong([&] { return w.meshA->GetShapeCount(); }, [&](int i) { return w.meshA->GetShape(i); }, o); },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxShape(static_cast<YRyxShape*>(o)); }},
        {"scene AddDeformer (deformer)",
         [](CrossWorld& w)
         {
             YRyxDeformer* deformer = w.b->CreateYRyxDeformer("Foreign", "Skin");
             w.sceneA->AddDeformer(deformer);
             return static_cast<void*>(deformer);
         },
         [](CrossWorld& w, void* o)
         {
             return CrossAmong([&] { return w.sceneA->GetDeformerCount(); }, [&](int i) { return w.sceneA->GetDeformer(i); }, o);
         },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxDeformer(static_cast<YRyxDeformer*>(o)); }},
        {"scene AddGenericNode (generic node)",
         [](CrossWorld& w)
         {
             YRyxGenericNode* generic = w.b->CreateYRyxGenericNode("Foreign");
             w.sceneA->AddGenericNode(generic);
             return static_cast<void*>(generic);
         },
         [](CrossWorld& w, void* o)
         {
             return CrossAmong([&] { return w.sceneA->GetGenericNodeCount(); },
                               [&](int i) { return w.sceneA->GetGenericNode(i); }, o);
         },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxGenericNode(static_cast<YRyxGenericNode*>(o)); }},
        {"node AddProperty (user property)",
         [](CrossWorld& w)
         {
             YRyxUserProperty* property = w.b->CreateYRyxUserProperty("Foreign", "Real", "");
             w.nodeA->AddProperty(property);
             return static_cast<void*>(property);
         },
         [](CrossWorld& w, void* o)
         {
             // The qualified call takes the count from YRyxObject itself, whatever YRyxNode
             // declares under the same name.
             return CrossAmong([&] { return w.nodeA->YRyxObject::GetPropertyCount(); },
                               [&](int i) { return static_cast<void*>(w.nodeA->GetProperty(i)); }, o);
         },
         [](CrossWorld& w, void* o) { w.b->DestroyYRyxUserProperty(static_cast<YRyxUserProperty*>(o)); }},
    };
}

// What goes first.
const std::vector<std::string> kCrossColumns = {"B destroys the object", "B destroyed", "A destroys its scene",
                                                "A destroyed"};

// The side left lists its scene, writes it and reads it back, and is destroyed.
std::string CrossUseSide(std::unique_ptr<YRyxSdkManager>& manager, YRyxScene* scene, const std::string& path)
{
    // The listing is taken first, while the manager is alive. It walks what the scene still names,
    // so a stale pointer left in it is met here, before the export.
    const std::string state = scenestate::SceneDeepStateText(*scene);
    YRyxExporter* exporter = manager->CreateYRyxExporter();
    exporter->Initialize(path.c_str());
    exporter->SetFileFormat(YRyxExporter::eRyxAscii);
    const bool written = exporter->Export(*scene);
    // The text is copied into a string before the exporter that reported it is destroyed.
    const std::string error = written ? "" : exporter->GetLastErrorString();
    manager->DestroyYRyxExporter(exporter);
    if (!written) return "the write fails: " + error;
    // A separate manager reads the file back, so the import adds nothing to the side being tested.
    YRyxSdkManager reader;
    const std::string read = ryxsweep::ImportRow(reader, YRyxImporter::eRyxAscii, path, "", *reader.CreateYRyxScene());
    // The reference reaches the world's own unique_ptr, so this destroys the side inside the cell
    // and leaves the pointer null for the world's destructor. The scene must not be touched after
    // this.
    manager.reset();
    return read.empty() ? (state.empty() ? "nothing listed" : "") : "the read back fails: " + read;
}

// Returns an empty string when the cell passes, otherwise the reason it fails. The manager not
// used up here is destroyed with w on return, still within the cell.
std::string CrossCell(const CrossCall& call, size_t column, const std::string& folder)
{
    CrossWorld w;
    void* object = call.give(w);
    if (!call.holds(w, object))
    {
        // Refused: both sides go on as if it had not been given.
        if (column == 0) call.destroy(w, object);
        // After a refusal the column no longer decides which side is used: A is listed, written
        // and destroyed while B is still alive, and B then goes with w.
        return CrossUseSide(w.a, w.sceneA, folder + "/a.ryx");
    }
    // The case numbers follow the order of kCrossColumns, so a column added or moved there must be
    // matched here.
    switch (column)
    {
    case 0:
        call.destroy(w, object);
        // The holder is asked before A's scene is listed or written, so a pointer left behind is
        // reported as a plain failure instead of being followed first.
        if (call.holds(w, object)) return "held after B destroyed it";
        return CrossUseSide(w.a, w.sceneA, folder + "/a.ryx");
    case 1:
        // sceneB and nodeB dangle from here on, so only A's side may be used.
        w.b.reset();
        if (call.holds(w, object)) return "held after B was destroyed";
        return CrossUseSide(w.a, w.sceneA, folder + "/a.ryx");
    case 2:
        // There is no holds check in this case or the next, because it would read through holders
        // of A's that may be gone. What is tested is that B's side still works without them.
        w.a->DestroyYRyxScene(w.sceneA, true);
        return CrossUseSide(w.b, w.sceneB, folder + "/b.ryx");
    default:
        w.a.reset();
        return CrossUseSide(w.b, w.sceneB, folder + "/b.ryx");
    }
}

class CrossManagerSweep : public TempFolderTest
{
};

TEST_F(CrossManagerSweep, AForeignObjectIsRefusedOrLetGoByEveryHolder)
{
    // Done in the parent before the cells are forked, so each child starts with the formats
    // registered.
    ryxsweep::RegisterFormats();
    const std::vector<CrossCall> calls = CrossCalls();
    // One index covers the whole table, row by row. With four columns, index 9 is row 9 / 4 = 2,
    // node AddChild, and column 9 % 4 = 1, B destroyed.
    const std::vector<std::string> cells = ryxsweep::RunForked(
        calls.size() * kCrossColumns.size(),
        [&](size_t index)
        {
            // Each cell writes to a folder of its own, because the file names a.ryx and b.ryx
            // repeat from cell to cell.
            const std::string folder = Path("cell" + std::to_string(index));
            std::filesystem::create_directories(folder);
            return CrossCell(calls[index / kCrossColumns.size()], index % kCrossColumns.size(), folder);
        });
    SweepTable table("A foreign object, then one side going first", "call");
    table.Columns(kCrossColumns);
    // The results come back in index order, so the same division and remainder recover the row and
    // column.
    for (size_t index = 0; index < cells.size(); ++index)
    {
        const std::string row = calls[index / kCrossColumns.size()].name;
        const std::string& column = kCrossColumns[index % kCrossColumns.size()];
        if (cells[index].empty())
            table.Ok(row, column);
        else
            table.Set(row, column, cells[index]);
        // EXPECT rather than ASSERT lets the loop go on after a failing cell, so the table printed
        // at the end is complete.
        EXPECT_EQ(cells[index], "") << row << ", " << column;
    }
    table.Print();
}

} // namespace

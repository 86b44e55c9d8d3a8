// The DXF reader on drawings made from the format's definition, as older and newer writers lay them
// out, in each derivation: every entity kind the reader takes with the group codes of other writers,
// INSERT rows and columns, extrusion directions, colour by block and by layer, the layer "0" inside
// blocks, model and paper space, polygon meshes and thick lines. Each drawing is held against a plain
// drawing of the same geometry (3DFACEs and INSERTs at their places in the world): the same faces at
// the same places in the world with the same colours, or a message that names what was left out.
#include "foundation/tests/sweeptable.h"
#include "foundation/tests/tempfolderfixture.h"
#include "formats3d/tests/yryxdxftest.h"
#include "geometry/yryxlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

using DxfFormsCodes = std::vector<std::pair<int, std::string>>;

std::string DxfFormsNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// A drawing's pairs in the layout of older writers (no handles) or of newer ones (handles and owners
// on every entity and table entry, subclass markers, block records, the model and paper space
// blocks, the CLASSES and OBJECTS sections).
class DxfFormsDrawing
{
public:
    explicit DxfFormsDrawing(bool newer) : m_newer(newer) {}

    void Layer(const std::string& name, int color) { m_layers.push_back({name, color}); }
    // Entities go to the block until EndBlock, else to the ENTITIES section.
    void Block(const std::string& name, double x = 0.0, double y = 0.0, double z = 0.0)
    {
        m_block = &m_blocks.emplace_back();
        m_block->name = name;
        m_block->handle = Handle();
        m_block->head = {{8, "0"}, {2, name}, {70, "0"}, {10, DxfFormsNumber(x)}, {20, DxfFormsNumber(y)},
                         {30, DxfFormsNumber(z)}, {3, name}};
    }
    void EndBlock() { m_block = nullptr; }
    void Entity(const std::string& kind, const DxfFormsCodes& codes)
    {
        std::string& out = m_block ? m_block->text : m_entities;
        const std::string owner = m_block ? m_block->handle : "1F";
        out += "  0\n" + kind + "\n";
        if (m_newer) out += Pairs({{5, Handle()}, {330, owner}, {100, "Entity"}});
        bool subclass = !m_newer;
        for (const auto& [code, value] : codes)
        {
            // the entity's common codes, then its kind's
            if (!subclass && code != 8 && code != 62 && code != 67 && code != 6 && code != 60 && code != 370)
            {
                out += Pairs({{100, "Kind"}});
                subclass = true;
            }
            out += Pairs({{code, value}});
        }
    }
    // A 3DFACE of three or four corners.
    void Face(const std::vector<std::vector<double>>& corners, const std::string& layer = "0", int color = 256)
    {
        DxfFormsCodes codes = {{8, layer}, {62, std::to_string(color)}};
        for (size_t i = 0; i < 4; ++i)
        {
            const std::vector<double>& c = corners[std::min(i, corners.size() - 1)];
            codes.insert(codes.end(), {{int(10 + i), DxfFormsNumber(c[0])},
                                       {int(20 + i), DxfFormsNumber(c[1])},
                                       {int(30 + i), DxfFormsNumber(c[2])}});
        }
        Entity("3DFACE", codes);
    }

    std::string Text()
    {
        std::string text = Pairs({{999, "a drawing made from the format's definition"}, {0, "SECTION"}, {2, "HEADER"},
                                  {9, "$ACADVER"}, {1, m_newer ? "AC1015" : "AC1009"}});
        if (m_newer) text += Pairs({{9, "$HANDSEED"}, {5, "FFFF"}});
        text += Pairs({{0, "ENDSEC"}});
        if (m_newer) text += Pairs({{0, "SECTION"}, {2, "CLASSES"}, {0, "ENDSEC"}});
        text += Pairs({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}});
        if (m_newer) text += Pairs({{5, "2"}, {330, "0"}, {100, "Table"}});
        text += Pairs({{70, std::to_string(m_layers.size() + 1)}});
        std::vector<std::pair<std::string, int>> layers = {{"0", 7}};
        layers.insert(layers.end(), m_layers.begin(), m_layers.end());
        for (const auto& [name, color] : layers)
        {
            text += Pairs({{0, "LAYER"}});
            if (m_newer) text += Pairs({{5, Handle()}, {330, "2"}, {100, "Entry"}, {100, "Layer"}});
            text += Pairs({{2, name}, {70, "0"}, {62, std::to_string(color)}, {6, "CONTINUOUS"}});
        }
        text += Pairs({{0, "ENDTAB"}});
        std::vector<BlockText> blocks;
        if (m_newer)
        {
            // the block records, and the blocks of model and paper space
            blocks.push_back({"*Model_Space", "1F", {}, ""});
            blocks.push_back({"*Paper_Space", "1B", {}, ""});
            for (BlockText& block : blocks)
                block.head = {{8, "0"}, {2, block.name}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {3, block.name}};
            text += Pairs({{0, "TABLE"}, {2, "BLOCK_RECORD"}, {5, "1"}, {330, "0"}, {100, "Table"},
                           {70, std::to_string(m_blocks.size() + 2)}});
            for (const BlockText* block : AllBlocks(blocks))
                text += Pairs({{0, "BLOCK_RECORD"}, {5, Handle()}, {330, "1"}, {100, "Entry"}, {100, "Record"},
                               {2, block->name}});
            text += Pairs({{0, "ENDTAB"}});
        }
        text += Pairs({{0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}});
        for (const BlockText* block : AllBlocks(blocks))
        {
            text += Pairs({{0, "BLOCK"}});
            if (m_newer) text += Pairs({{5, block->handle}, {330, "1"}, {100, "Entity"}});
            for (const auto& [code, value] : block->head)
            {
                if (m_newer && code == 2) text += Pairs({{100, "Begin"}});
                text += Pairs({{code, value}});
            }
            text += block->text + Pairs({{0, "ENDBLK"}});
            if (m_newer) text += Pairs({{5, Handle()}, {330, block->handle}, {100, "Entity"}, {8, "0"}, {100, "End"}});
        }
        text += Pairs({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}) + m_entities + Pairs({{0, "ENDSEC"}});
        if (m_newer)
            text += Pairs({{0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "Dictionary"},
                           {0, "ENDSEC"}});
        return text + Pairs({{0, "EOF"}});
    }

private:
    struct BlockText
    {
        std::string name;
        std::string handle;
        DxfFormsCodes head;
        std::string text;
    };

    static std::string Pairs(const DxfFormsCodes& pairs)
    {
        std::string text;
        for (const auto& [code, value] : pairs)
        {
            char line[16];
            std::snprintf(line, sizeof line, "%3d\n", code);
            text += line + value + "\n";
        }
        return text;
    }
    std::string Handle()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X", m_nextHandle++);
        return text;
    }
    std::vector<const BlockText*> AllBlocks(std::vector<BlockText>& layout)
    {
        std::vector<const BlockText*> all;
        for (BlockText& block : layout)
            all.push_back(&block);
        for (BlockText& block : m_blocks)
            all.push_back(&block);
        return all;
    }

    bool m_newer;
    int m_nextHandle = 0x100;
    std::vector<std::pair<std::string, int>> m_layers;
    std::vector<BlockText> m_blocks;
    BlockText* m_block = nullptr;
    std::string m_entities;
};

// ---- the geometry in the world, as the tests place it from the format's definition

struct DxfFormsPlace
{
    double point[3] = {0.0, 0.0, 0.0};
    double scale[3] = {1.0, 1.0, 1.0};
    double angle = 0.0;
    double extrusion[3] = {0.0, 0.0, 1.0};
    double base[3] = {0.0, 0.0, 0.0};
};

using DxfFormsPoint = std::vector<double>;

DxfFormsPoint DxfFormsCross(const DxfFormsPoint& a, const DxfFormsPoint& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

DxfFormsPoint DxfFormsUnit(DxfFormsPoint v)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& c : v)
        c /= length;
    return v;
}

// The point of a block inserted at the place, in the world: the object coordinate system of the
// extrusion direction (the arbitrary axis rule), the rotation about its Z axis, the scales.
DxfFormsPoint DxfFormsInWorld(const DxfFormsPlace& place, const DxfFormsPoint& p)
{
    const DxfFormsPoint n = DxfFormsUnit({place.extrusion[0], place.extrusion[1], place.extrusion[2]});
    const bool nearZ = std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64;
    const DxfFormsPoint ax = DxfFormsUnit(DxfFormsCross(nearZ ? DxfFormsPoint{0, 1, 0} : DxfFormsPoint{0, 0, 1}, n));
    const DxfFormsPoint ay = DxfFormsUnit(DxfFormsCross(n, ax));
    const double a = place.angle * 3.14159265358979323846 / 180.0;
    const double s[3] = {(p[0] - place.base[0]) * place.scale[0], (p[1] - place.base[1]) * place.scale[1],
                         (p[2] - place.base[2]) * place.scale[2]};
    const double o[3] = {place.point[0] + s[0] * std::cos(a) - s[1] * std::sin(a),
                         place.point[1] + s[0] * std::sin(a) + s[1] * std::cos(a), place.point[2] + s[2]};
    DxfFormsPoint w(3);
    for (int i = 0; i < 3; ++i)
        w[size_t(i)] = ax[size_t(i)] * o[0] + ay[size_t(i)] * o[1] + n[size_t(i)] * o[2];
    return w;
}

// The faces of the scene in the world, each "colour: corners" from its least corner on, sorted;
// a hidden node's faces marked so.
std::vector<std::string> DxfFormsWorldFaces(YRyxScene& scene)
{
    struct Frame
    {
        double r[3][3];
        double t[3];
        bool hidden;
    };
    const auto local = [](YRyxNode& node)
    {
        YRyxVector4 t, r, s(1, 1, 1);
        node.GetDefaultT(t);
        node.GetDefaultR(r);
        node.GetDefaultS(s);
        double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // Euler XYZ: X turns first
        for (int axis = 0; axis < 3; ++axis)
        {
            const double a = r[axis] * 3.14159265358979323846 / 180.0;
            const int i = (axis + 1) % 3, j = (axis + 2) % 3;
            double turn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            turn[i][i] = turn[j][j] = std::cos(a);
            turn[j][i] = std::sin(a);
            turn[i][j] = -std::sin(a);
            double out[3][3] = {};
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 3; ++y)
                    for (int k = 0; k < 3; ++k)
                        out[x][y] += turn[x][k] * m[k][y];
            std::copy(&out[0][0], &out[0][0] + 9, &m[0][0]);
        }
        Frame frame{};
        for (int x = 0; x < 3; ++x)
        {
            for (int y = 0; y < 3; ++y)
                frame.r[x][y] = m[x][y] * s[y];
            frame.t[x] = t[x];
        }
        frame.hidden = !node.GetVisibility();
        return frame;
    };
    const auto compose = [](const Frame& a, const Frame& b)
    {
        Frame out{};
        for (int x = 0; x < 3; ++x)
        {
            out.t[x] = a.t[x];
            for (int y = 0; y < 3; ++y)
            {
                out.t[x] += a.r[x][y] * b.t[y];
                for (int k = 0; k < 3; ++k)
                    out.r[x][y] += a.r[x][k] * b.r[k][y];
            }
        }
        out.hidden = a.hidden || b.hidden;
        return out;
    };
    std::vector<std::string> faces;
    std::vector<std::pair<YRyxNode*, Frame>> pending;
    YRyxNode* root = scene.GetRootNode();
    for (int i = 0; i < root->GetChildCount(false); ++i)
        pending.push_back({root->GetChild(i), local(*root->GetChild(i))});
    while (!pending.empty())
    {
        auto [node, frame] = pending.back();
        pending.pop_back();
        for (int i = 0; i < node->GetChildCount(false); ++i)
            pending.push_back({node->GetChild(i), compose(frame, local(*node->GetChild(i)))});
        YRyxMesh* mesh = node->GetMesh();
        if (!mesh) continue;
        const YRyxLayerElementMaterial* materials = mesh->GetLayer(0) ? mesh->GetLayer(0)->GetMaterials() : nullptr;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
        {
            int index = 0;
            if (materials && materials->mMappingMode == YRyxLayerElement::eByPolygon && p < materials->mIndexArray.GetCount())
                index = materials->mIndexArray.GetAt(p);
            std::string colour = "no material";
            if (YRyxMaterial* material = mesh->GM(index, 0))
                colour = DxfFormsNumber(material->GetDiffuse().mRed) + " " + DxfFormsNumber(material->GetDiffuse().mGreen) +
                         " " + DxfFormsNumber(material->GetDiffuse().mBlue);
            std::vector<std::string> corners;
            for (int k = 0; k < mesh->GetPolygonSize(p); ++k)
            {
                const YRyxVector4 c = mesh->GetControlPoints()[mesh->GetPolygonVertex(p, k)];
                std::string corner = "(";
                for (int x = 0; x < 3; ++x)
                {
                    double w = frame.t[x];
                    for (int y = 0; y < 3; ++y)
                        w += frame.r[x][y] * c[y];
                    corner += DxfFormsNumber(std::round(w * 1e4) / 1e4 + 0.0) + (x < 2 ? " " : ")");
                }
                corners.push_back(corner);
            }
            std::rotate(corners.begin(), std::min_element(corners.begin(), corners.end()), corners.end());
            std::string face = colour + (frame.hidden ? " hidden:" : ":");
            for (const std::string& corner : corners)
                face += " " + corner;
            faces.push_back(face);
        }
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

// ---- the cases

const std::vector<DxfFormsPoint> kDxfFormsQuad = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
const std::vector<DxfFormsPoint> kDxfFormsTriangle = {{0, 0, 0}, {2, 0, 0}, {1, 0, 1.5}};

// A block "Brick" of a quad and a triangle, on the layer and of the colour given.
void DxfFormsBrick(DxfFormsDrawing& drawing, const std::string& layer = "0", int color = 256, double bx = 0.0)
{
    drawing.Block("Brick", bx, 0.0, 0.0);
    drawing.Face(kDxfFormsQuad, layer, color);
    drawing.Face(kDxfFormsTriangle, layer, color);
    drawing.EndBlock();
}

// The brick's faces at the place, as plain 3DFACEs.
void DxfFormsPlacedBrick(DxfFormsDrawing& drawing, const DxfFormsPlace& place, const std::string& layer, int color)
{
    for (const auto* shape : {&kDxfFormsQuad, &kDxfFormsTriangle})
    {
        std::vector<DxfFormsPoint> corners;
        for (const DxfFormsPoint& p : *shape)
            corners.push_back(DxfFormsInWorld(place, p));
        drawing.Face(corners, layer, color);
    }
}

DxfFormsCodes DxfFormsInsert(const std::string& block, const DxfFormsPlace& place, const std::string& layer = "0",
                             const DxfFormsCodes& more = {})
{
    DxfFormsCodes codes = {{8, layer}, {2, block},
                           {10, DxfFormsNumber(place.point[0])}, {20, DxfFormsNumber(place.point[1])},
                           {30, DxfFormsNumber(place.point[2])}, {41, DxfFormsNumber(place.scale[0])},
                           {42, DxfFormsNumber(place.scale[1])}, {43, DxfFormsNumber(place.scale[2])},
                           {50, DxfFormsNumber(place.angle)}};
    codes.insert(codes.end(), more.begin(), more.end());
    if (place.extrusion[0] != 0.0 || place.extrusion[1] != 0.0 || place.extrusion[2] != 1.0)
        codes.insert(codes.end(), {{210, DxfFormsNumber(place.extrusion[0])},
                                   {220, DxfFormsNumber(place.extrusion[1])},
                                   {230, DxfFormsNumber(place.extrusion[2])}});
    return codes;
}

DxfFormsPlace DxfFormsAt(double x, double y, double z, double angle = 0.0)
{
    DxfFormsPlace place;
    place.point[0] = x;
    place.point[1] = y;
    place.point[2] = z;
    place.angle = angle;
    return place;
}

// A polygon mesh of m × n vertices over a wavy grid (POLYLINE flag 16), and the same as 3DFACEs.
void DxfFormsPolygonMesh(DxfFormsDrawing& drawing, DxfFormsDrawing& plain, int m, int n, bool closedM, bool closedN)
{
    const auto vertex = [n](int i, int j) -> DxfFormsPoint
    {
        const double a = 2 * 3.14159265358979323846 * j / n;
        return {std::cos(a) * (2.0 + i), std::sin(a) * (2.0 + i), 0.5 * i * i};
    };
    drawing.Entity("POLYLINE", {{8, "Mesh"}, {66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                                {70, std::to_string(16 | (closedM ? 1 : 0) | (closedN ? 32 : 0))},
                                {71, std::to_string(m)}, {72, std::to_string(n)}});
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
        {
            const DxfFormsPoint p = vertex(i, j);
            drawing.Entity("VERTEX", {{8, "Mesh"}, {10, DxfFormsNumber(p[0])}, {20, DxfFormsNumber(p[1])},
                                      {30, DxfFormsNumber(p[2])}, {70, "64"}});
        }
    drawing.Entity("SEQEND", {{8, "Mesh"}});
    for (int i = 0; i < (closedM ? m : m - 1); ++i)
        for (int j = 0; j < (closedN ? n : n - 1); ++j)
            plain.Face({vertex(i, j), vertex(i, (j + 1) % n), vertex((i + 1) % m, (j + 1) % n), vertex((i + 1) % m, j)},
                       "Mesh");
}

struct DxfFormsCase
{
    const char* name;
    // the drawing, and the plain drawing of the same geometry
    std::function<void(DxfFormsDrawing&, DxfFormsDrawing&)> make;
    // what the read's message says of what it leaves out ("" when nothing is)
    const char* said;
};

const DxfFormsCase kDxfFormsCases[] = {
    {"every group code of LINE, 3DFACE and POLYLINE",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         d.Layer("Parts", 5);
         plain.Layer("Parts", 5);
         const DxfFormsCodes common = {{8, "Parts"}, {6, "BYLAYER"}, {62, "256"}, {370, "-1"}, {60, "0"}, {67, "0"}};
         DxfFormsCodes face = common;
         face.insert(face.end(), {{10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {12, "1"},
                                  {22, "1"}, {32, "0"}, {13, "0"}, {23, "1"}, {33, "0"}, {70, "5"}});
         d.Entity("3DFACE", face);
         plain.Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, "Parts");
         DxfFormsCodes line = common;
         line.insert(line.end(), {{39, "0.0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "5"},
                                  {210, "0.0"}, {220, "0.0"}, {230, "1.0"}});
         d.Entity("LINE", line);
         plain.Entity("LINE", {{8, "Parts"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "3"}, {21, "4"}, {31, "5"}});
         // a polyface mesh of two faces, with the codes of its header and vertices that other writers give
         DxfFormsCodes polyline = common;
         polyline.insert(polyline.end(), {{66, "1"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {39, "0.0"}, {40, "0.0"},
                                          {41, "0.0"}, {70, "64"}, {71, "4"}, {72, "2"}, {73, "0"}, {74, "0"},
                                          {75, "0"}, {210, "0.0"}, {220, "0.0"}, {230, "1.0"}});
         d.Entity("POLYLINE", polyline);
         const double points[4][3] = {{5, 0, 0}, {6, 0, 0}, {6, 1, 1}, {5, 1, 1}};
         for (const auto& p : points)
             d.Entity("VERTEX", {{8, "Parts"}, {10, DxfFormsNumber(p[0])}, {20, DxfFormsNumber(p[1])},
                                 {30, DxfFormsNumber(p[2])}, {40, "0.0"}, {41, "0.0"}, {42, "0.0"}, {50, "0.0"},
                                 {70, "192"}, {91, "0"}});
         d.Entity("VERTEX", {{8, "Parts"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "-3"}});
         d.Entity("VERTEX", {{8, "Parts"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, "1"}, {72, "3"}, {73, "4"}});
         d.Entity("SEQEND", {{8, "Parts"}});
         plain.Face({{5, 0, 0}, {6, 0, 0}, {6, 1, 1}}, "Parts");
         plain.Face({{5, 0, 0}, {6, 1, 1}, {5, 1, 1}}, "Parts");
     },
     ""},
    {"INSERT of 3 columns and 2 rows",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 1);
         DxfFormsBrick(plain, "0", 1);
         d.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(1, 2, 0), "0",
                                           {{70, "3"}, {71, "2"}, {44, "5.0"}, {45, "4.0"}}));
         for (int r = 0; r < 2; ++r)
             for (int c = 0; c < 3; ++c)
                 plain.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(1 + 5 * c, 2 + 4 * r, 0)));
     },
     ""},
    {"INSERT of columns and rows, turned and scaled",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 2);
         DxfFormsBrick(plain, "0", 2);
         DxfFormsPlace place = DxfFormsAt(3, -1, 2, 30);
         place.scale[0] = 2.0;
         place.scale[2] = 0.5;
         d.Entity("INSERT", DxfFormsInsert("Brick", place, "0", {{70, "2"}, {71, "2"}, {44, "6.0"}, {45, "-3.0"}}));
         const double a = 30 * 3.14159265358979323846 / 180.0;
         for (int r = 0; r < 2; ++r)
             for (int c = 0; c < 2; ++c)
             {
                 DxfFormsPlace copy = place;
                 copy.point[0] = 3 + 6 * c * std::cos(a) + 3 * r * std::sin(a);
                 copy.point[1] = -1 + 6 * c * std::sin(a) - 3 * r * std::cos(a);
                 plain.Entity("INSERT", DxfFormsInsert("Brick", copy));
             }
     },
     ""},
    {"INSERT mirrored by its extrusion (0, 0, -1)",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 3);
         DxfFormsPlace place = DxfFormsAt(4, 1, 2, 20);
         place.extrusion[2] = -1.0;
         d.Entity("INSERT", DxfFormsInsert("Brick", place));
         DxfFormsPlacedBrick(plain, place, "0", 3);
     },
     ""},
    {"INSERT on another plane, turned and scaled, base point",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 4, 0.5);
         DxfFormsPlace place = DxfFormsAt(1, 2, 3, 45);
         place.extrusion[0] = 0.6;
         place.extrusion[1] = -0.48;
         place.extrusion[2] = 0.64;
         place.scale[0] = 1.5;
         place.scale[1] = 2.0;
         place.base[0] = 0.5;
         d.Entity("INSERT", DxfFormsInsert("Brick", place));
         DxfFormsPlacedBrick(plain, place, "0", 4);
     },
     ""},
    {"INSERT with an extrusion inside a block inserted with another",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 6);
         DxfFormsPlace inner = DxfFormsAt(1, 0, 0, 90);
         inner.extrusion[0] = 1.0;
         inner.extrusion[2] = 0.0;
         d.Block("Wall");
         d.Entity("INSERT", DxfFormsInsert("Brick", inner));
         d.EndBlock();
         DxfFormsPlace outer = DxfFormsAt(0, 5, 0, 0);
         outer.extrusion[2] = -1.0;
         d.Entity("INSERT", DxfFormsInsert("Wall", outer));
         for (const auto* shape : {&kDxfFormsQuad, &kDxfFormsTriangle})
         {
             std::vector<DxfFormsPoint> corners;
             for (const DxfFormsPoint& p : *shape)
                 corners.push_back(DxfFormsInWorld(outer, DxfFormsInWorld(inner, p)));
             plain.Face(corners, "0", 6);
         }
     },
     ""},
    {"colour by block, nested",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 0);
         d.Block("Pair");
         d.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(0, 0, 0), "0", {{62, "0"}}));
         d.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(0, 3, 0), "0", {{62, "5"}}));
         d.EndBlock();
         d.Entity("INSERT", DxfFormsInsert("Pair", DxfFormsAt(0, 0, 0), "0", {{62, "1"}}));
         d.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(9, 0, 0), "0", {{62, "3"}}));
         DxfFormsPlacedBrick(plain, DxfFormsAt(0, 0, 0), "0", 1);
         DxfFormsPlacedBrick(plain, DxfFormsAt(0, 3, 0), "0", 5);
         DxfFormsPlacedBrick(plain, DxfFormsAt(9, 0, 0), "0", 3);
     },
     ""},
    {"colour by layer, the layer \"0\" inside a block",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         for (DxfFormsDrawing* drawing : {&d, &plain})
         {
             drawing->Layer("Walls", 3);
             drawing->Layer("Roof", 1);
         }
         d.Block("Brick");
         d.Face(kDxfFormsQuad, "0", 256);
         d.Face(kDxfFormsTriangle, "Roof", 256);
         d.EndBlock();
         d.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(0, 0, 0), "Walls"));
         plain.Face(kDxfFormsQuad, "Walls", 3);
         plain.Face(kDxfFormsTriangle, "Roof", 1);
     },
     ""},
    {"entities of paper space",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         DxfFormsBrick(d, "0", 2);
         DxfFormsBrick(plain, "0", 2);
         for (DxfFormsDrawing* drawing : {&d, &plain})
             drawing->Face(kDxfFormsQuad, "0", 1);
         // the sheet: its border, a title block and a drawing's frame
         d.Entity("LINE", {{8, "0"}, {67, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "420"}, {21, "0"}, {31, "0"}});
         d.Entity("3DFACE", {{8, "0"}, {67, "1"}, {10, "300"}, {20, "0"}, {30, "0"}, {11, "420"}, {21, "0"}, {31, "0"},
                             {12, "420"}, {22, "40"}, {32, "0"}, {13, "300"}, {23, "40"}, {33, "0"}});
         d.Entity("INSERT", DxfFormsInsert("Brick", DxfFormsAt(100, 100, 0), "0", {{67, "1"}}));
         d.Entity("POLYLINE", {{8, "0"}, {67, "1"}, {66, "1"}, {70, "8"}});
         for (int i = 0; i < 3; ++i)
             d.Entity("VERTEX", {{8, "0"}, {67, "1"}, {10, std::to_string(10 * i)}, {20, "5"}, {30, "0"}, {70, "32"}});
         d.Entity("SEQEND", {{8, "0"}, {67, "1"}});
     },
     "paper space"},
    {"POLYLINE polygon mesh of 3 × 4 vertices",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain) { DxfFormsPolygonMesh(d, plain, 3, 4, false, false); }, ""},
    {"POLYLINE polygon mesh closed both ways",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain) { DxfFormsPolygonMesh(d, plain, 3, 5, true, true); }, ""},
    {"LINE of a thickness",
     [](DxfFormsDrawing& d, DxfFormsDrawing& plain)
     {
         d.Entity("LINE", {{8, "0"}, {62, "2"}, {39, "2.0"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "4"}, {21, "0"}, {31, "0"}});
         plain.Face({{0, 0, 0}, {4, 0, 0}, {4, 0, 2}, {0, 0, 2}}, "0", 2);
         d.Entity("LINE", {{8, "0"}, {62, "2"}, {39, "1.0"}, {10, "0"}, {20, "5"}, {30, "0"}, {11, "3"}, {21, "5"},
                           {31, "0"}, {210, "0"}, {220, "1"}, {230, "0"}});
         plain.Face({{0, 5, 0}, {3, 5, 0}, {3, 6, 0}, {0, 6, 0}}, "0", 2);
     },
     ""},
};

const char* const kDxfFormsColumns[] = {"older writers, by layer", "older writers, by entity", "older writers, by block",
                                        "newer writers, by layer", "newer writers, by entity", "newer writers, by block"};

class DxfFormsSweep : public TempFolderTest
{
protected:
    // The drawing read in the derivation: "" and its faces and message, or why it was refused.
    std::string Read(const std::string& name, const std::string& text, YStreamOptionsDxf::EObjectDerivation derivation,
                     std::vector<std::string>& faces, std::string& message)
    {
        const std::string path = Path(name + ".dxf");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        YRyxSdkManager manager;
        YRyxScene* scene = manager.CreateYRyxScene();
        ftestdxf::ReadSettings settings;
        settings.derivation = derivation;
        const ftestdxf::ReadResult result = ftestdxf::ReadDxfFile(manager, *scene, path, settings);
        faces = DxfFormsWorldFaces(*scene);
        message = result.message;
        manager.DestroyYRyxScene(scene, true);
        return result.ok ? "" : "refused: " + result.errorText;
    }
};

// Every case × both layouts × the three derivations: the faces in the world and the message.
TEST_F(DxfFormsSweep, EveryEntityFormInEveryLayoutAndDerivation)
{
    SweepTable table("DXF drawings × layouts and derivations", "drawing");
    table.Holding({"named"});
    const YStreamOptionsDxf::EObjectDerivation derivations[] = {YStreamOptionsDxf::eByLayer, YStreamOptionsDxf::eByEntity,
                                                                YStreamOptionsDxf::eByBlock};
    for (const DxfFormsCase& c : kDxfFormsCases)
        for (int column = 0; column < 6; ++column)
        {
            DxfFormsDrawing drawing(column >= 3), plain(column >= 3);
            c.make(drawing, plain);
            std::vector<std::string> faces, plainFaces;
            std::string message, plainMessage;
            const std::string plainRead = Read("plain", plain.Text(), derivations[column % 3], plainFaces, plainMessage);
            const std::string read = Read("drawing", drawing.Text(), derivations[column % 3], faces, message);
            std::string cell = "ok";
            if (!plainRead.empty())
                cell = "the plain drawing " + plainRead;
            else if (!read.empty())
                cell = read;
            else if (faces != plainFaces)
            {
                // the first face that differs
                std::vector<std::string> only, lost;
                std::set_difference(faces.begin(), faces.end(), plainFaces.begin(), plainFaces.end(), std::back_inserter(only));
                std::set_difference(plainFaces.begin(), plainFaces.end(), faces.begin(), faces.end(), std::back_inserter(lost));
                cell = std::to_string(faces.size()) + " faces, not " + std::to_string(plainFaces.size()) +
                       (lost.empty() ? "" : "; lost " + lost[0]) + (only.empty() ? "" : "; more " + only[0]);
            }
            else if (*c.said && message.find(c.said) == std::string::npos)
                cell = "the message does not say \"" + std::string(c.said) + "\": " + message;
            else if (!*c.said && message != plainMessage)
                cell = "says \"" + message + "\"";
            else if (*c.said)
                cell = "named";
            table.Set(c.name, kDxfFormsColumns[column], cell);
            EXPECT_TRUE(table.Passes(cell)) << c.name << ", " << kDxfFormsColumns[column] << ": " << cell;
        }
}

} // namespace

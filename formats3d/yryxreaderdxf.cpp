// The DXF reader: group-code pairs read from the file held in memory, entities turned into meshes.
#include "formats3d/yryxreaderdxf.h"

#include "foundation/yhelpers.h"
#include "foundation/ymathutils.h"
#include "foundation/yname.h"
#include "foundation/yposixpath.h"
#include "geometry/yryxlayer.h"
#include "geometry/yryxmaterial.h"
#include "geometry/yryxmesh.h"
#include "io/ystreamoptionsdxf.h"
#include "scene/yryxnode.h"
#include "scene/yryxscene.h"
#include "scene/yryxsdkmanager.h"

#include <algorithm>
#include <cctype>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

namespace ryxsdk_600
{

namespace
{

// Reads a text DXF file into scene nodes that carry meshes. Read loads the whole file into m_text,
// and GetLine hands out pairs of group code and value from m_position; looking ahead means setting
// m_position back. ReadSections fills m_layers from TABLES, notes where BLOCKS begins, and reads
// ENTITIES by entity, by layer or as one block. Entities gather in YDxfArrays as points and
// polygon records, which CreateMeshFromArrays turns into a mesh. An INSERT moves to its block's
// text, reads it under its own m_offset, m_blockPath, m_blockColor and m_blockLayer, then puts
// these and m_position back.
constexpr double kWeldTolerance = 1e-6;
constexpr double kPi = 3.14159265358979323846;
// Four tolerances wide, so the tolerance is a quarter of a cell; the 0.25 and 0.75 bounds in
// WeldOrAppend rest on this ratio and must change with it.
constexpr double kWeldCell = 4 * kWeldTolerance;
// ReadAfterEntities compares m_cause with this pointer, not with the text, so GetLine has to
// assign this very constant.
const char* const kEndsEarly = "the file ends before its \"EOF\" pair";

// Layer names match without regard to ASCII case: m_layers is filled and searched through this
// key, so "Walls" in the table serves an entity on "WALLS".
std::string LowerKey(const std::string& text)
{
    std::string key = text;
    for (char& c : key)
        c = YAsciiToLower(c);
    return key;
}

bool IsDxfBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// "%d": leading blanks, a sign, digits; the rest of the text is ignored.
bool ParseInt(std::string_view text, int& value)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsDxfBlank(*p))
        ++p;
    // std::from_chars takes a minus but no plus, so a plus is stepped over here. "+-5" keeps its
    // plus and is refused rather than read as -5.
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-') ++p;
    int parsed = 0;
    const auto result = std::from_chars(p, end, parsed);
    // No digits and a number too large for an int both end here, with value as the caller set it.
    // "  12abc" gives 12.
    if (result.ec != std::errc()) return false;
    value = parsed;
    return true;
}

// "%lf", whatever the process locale; the value is kept when the text holds no number.
void ParseReal(const std::string& text, double& value)
{
    // Blanks are not skipped here: the text comes from GetLine, which has trimmed it.
    // std::from_chars also reads "inf" and "nan", so later steps must expect coordinates that are
    // not finite.
    const char* p = text.data();
    const char* end = p + text.size();
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-') ++p;
    double parsed = 0.0;
    const auto result = std::from_chars(p, end, parsed);
    if (result.ec == std::errc()) value = parsed;
}

// A coordinate in cells, cells centred on the multiples of their width: round coordinates (a grid
// of 0.5, 10, ...) lie mid-cell, where no neighbour needs looking at.
double CellUnits(double coordinate)
{
    // The half shifts the cell borders: coordinate 0 gives 0.5 and 4e-6 gives 1.5, the middles of
    // cells 0 and 1 once CellOf takes the floor.
    return coordinate / kWeldCell + 0.5;
}

// The axes are compared one by one, so the reach is a cube about the point and not a ball. A NaN
// coordinate makes the comparison false, so such a point matches nothing.
bool Near(const YRyxVector4& a, const YRyxVector4& b)
{
    return std::fabs(a[0] - b[0]) <= kWeldTolerance && std::fabs(a[1] - b[1]) <= kWeldTolerance &&
           std::fabs(a[2] - b[2]) <= kWeldTolerance;
}

// The line ends before a place in the text: line feeds, and carriage returns that no line feed follows.
int64_t LineEndsBefore(const std::string& text, size_t at)
{
    // The scan starts at the beginning of the text on each call, so it belongs in messages and not
    // in the reading loop. In "a\r\nb" the carriage return is not counted and the line feed is,
    // which makes one line end.
    at = std::min(at, text.size());
    int64_t ends = 0;
    for (size_t i = 0; i < at; ++i)
        ends += text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
    return ends;
}

// The vector of unit length along v; false for a vector of no length (or not finite).
bool UnitOf(const double v[3], double unit[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that a NaN length fails too. On false, unit is left
    // untouched, and PlacementOf relies on that to keep its default Z direction.
    if (!(length > 1e-12) || !std::isfinite(length)) return false;
    // The length is already known here, so unit may be the same array as v, as in UnitOf(x, x).
    for (int i = 0; i < 3; ++i)
        unit[i] = v[i] / length;
    return true;
}

// Adds one polygon as a count, a colour and then the point indices. The first two entries of
// mStream are a header that must already be there: entry 0 becomes 1 once some record has a
// colour, and CreateMeshFromArrays then asks the mesh for material indices. Records start at entry
// 2.
void AppendRecord(YDxfArrays& arrays, int color, std::initializer_list<int> indices)
{
    arrays.mStream.push_back(int(indices.size()));
    arrays.mStream.push_back(color);
    arrays.mStream.insert(arrays.mStream.end(), indices);
    if (color > 0) arrays.mStream[0] = 1;
}

} // namespace

// ---- accumulators

uint64_t YDxfArrays::HashOf(const Cell& cell)
{
    // The coordinates are hashed by their bits, so equal cells must have equal bits; that is why
    // CellOf turns -0 into 0. Mixing between the coordinates makes their order count: (1, 2, 0)
    // and (2, 1, 0) take different paths.
    const auto mix = [](uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        return h ^ (h >> 33);
    };
    const uint64_t h = mix(std::bit_cast<uint64_t>(cell.x));
    return mix(mix(h ^ std::bit_cast<uint64_t>(cell.y)) ^ std::bit_cast<uint64_t>(cell.z));
}

// Gives the grid cell of a point, or false when it has none. Points without a cell stay in mPoints
// but are not entered in the table, so nothing welds to them.
bool YDxfArrays::CellOf(const YRyxVector4& point, Cell& cell)
{
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) return false;
    // + 0.0 makes -0 the same cell as 0.
    cell = {std::floor(CellUnits(point[0])) + 0.0, std::floor(CellUnits(point[1])) + 0.0,
            std::floor(CellUnits(point[2])) + 0.0};
    // A finite coordinate can still overflow in the division: 1e305 / 4e-6 is beyond a double and
    // becomes infinite.
    return std::isfinite(cell.x) && std::isfinite(cell.y) && std::isfinite(cell.z);
}

// Returns the slot that holds the cell, or else the empty slot where it would go. Collisions move
// on to the next slot, wrapping through the mask, so the table's size must be a power of two and
// at least one slot must be empty, or the loop would not end. Append keeps it at most half full.
size_t YDxfArrays::FindSlot(const Cell& cell, uint64_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = uint32_t(hash >> 32);
    for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask)
    {
        const Slot& slot = m_slots[i];
        if (slot.head < 0) return i;
        Cell other;
        // A slot stores no cell of its own: the cell is worked out again from the point at its
        // head. The tag, the upper half of the hash, spares that work for most foreign slots.
        if (slot.tag == tag && CellOf(mPoints[size_t(slot.head)], other) && other == cell) return i;
    }
}

// Doubles the table, from 16 slots up, and files the used slots again. Only the heads move: the
// chains in m_next go by point index and stay valid.
void YDxfArrays::Grow()
{
    std::vector<Slot> old(std::max<size_t>(16, m_slots.size() * 2));
    old.swap(m_slots);
    for (const Slot& slot : old)
    {
        if (slot.head < 0) continue;
        Cell cell;
        // The result needs no check: a point became a head only after CellOf had succeeded for it.
        CellOf(mPoints[size_t(slot.head)], cell);
        m_slots[FindSlot(cell, HashOf(cell))] = slot;
    }
}

// Adds the point without looking for an equal one, so its index is the old point count. Polyline,
// polyface and polygon mesh vertices depend on this, since their records compute indices from
// positions. With welding on, the point is still entered in the table, so that a later
// WeldOrAppend can find it.
int YDxfArrays::Append(const YRyxVector4& point)
{
    const int index = int(mPoints.size());
    mPoints.push_back(point);
    if (m_weld)
    {
        Cell cell;
        int previous = -1;
        if (CellOf(point, cell))
        {
            // Growing comes before the slot is looked up, because Grow replaces m_slots and would
            // leave the reference below dangling. With 16 slots, 8 cells fit; the check before a
            // ninth sees 18 > 16 and doubles the table.
            if ((m_cellCount + 1) * 2 > m_slots.size()) Grow();
            const uint64_t hash = HashOf(cell);
            Slot& slot = m_slots[FindSlot(cell, hash)];
            if (slot.head < 0)
            {
                slot.tag = uint32_t(hash >> 32);
                ++m_cellCount;
            }
            previous = slot.head;
            // The new point becomes the head and the former head its successor, so a chain runs
            // from the newest point to the oldest.
            slot.head = index;
        }
        // One entry goes in per point, -1 for a point without a cell too: m_next must stay as long
        // as mPoints, as both are read with the same index.
        m_next.push_back(previous);
    }
    return index;
}

// Returns the index of a stored point within the tolerance, or adds the point. Matches are made
// against stored points, so they do not carry on from one to the next: with 0 stored, 0.9e-6 takes
// its index and leaves no point, and 1.8e-6 is then too far from 0 and is added.
int YDxfArrays::WeldOrAppend(const YRyxVector4& point)
{
    Cell cell;
    if (!m_weld || !CellOf(point, cell)) return Append(point);
    // A point within the tolerance (a quarter of a cell) lies in the point's cell or in the neighbour
    // on the side the point is near. The spare margin covers the rounding of both points' positions
    // in cells (under an ulp of the position each); where it reaches a quarter of a cell, far from
    // 0, both neighbours are looked at, and once when they round to the cell itself.
    if (m_slots.empty()) return Append(point);
    double axes[3][3];
    int counts[3] = {0, 0, 0};
    const double at[3] = {cell.x, cell.y, cell.z};
    for (int a = 0; a < 3; ++a)
    {
        const double c = at[a];
        const double units = CellUnits(point[a]);
        // The position inside the cell, from 0 to 1. At 0.5 this axis looks at its own cell alone,
        // at 0.1 also at the one below, at 0.9 also at the one above; over three axes that makes
        // at most 8 cells in the usual case and 27 in the coarse one.
        const double offset = units - c;
        const double spare = (std::fabs(units) + 1.0) * 0x1p-50;
        // Reached when the position in cells is about 2^48, which is a coordinate of roughly
        // 1.1e9.
        const bool coarse = spare >= 0.25;
        double* out = axes[a];
        int& n = counts[a];
        if ((coarse || offset <= 0.25 + spare) && c - 1.0 != c) out[n++] = c - 1.0;
        out[n++] = c;
        if ((coarse || offset >= 0.75 - spare) && c + 1.0 != c) out[n++] = c + 1.0;
    }
    int found = -1;
    for (int i = 0; i < counts[0]; ++i)
        for (int j = 0; j < counts[1]; ++j)
            for (int k = 0; k < counts[2]; ++k)
            {
                const Cell near{axes[0][i], axes[1][j], axes[2][k]};
                // For a cell that holds no point FindSlot gives an empty slot, whose negative head
                // ends the chain loop before it starts.
                const Slot& slot = m_slots[FindSlot(near, HashOf(near))];
                for (int p = slot.head; p >= 0; p = m_next[size_t(p)])
                    if ((found < 0 || p < found) && Near(mPoints[size_t(p)], point)) found = p;
            }
    return found >= 0 ? found : Append(point);
}

// ---- reader

YRyxReaderDxf::YRyxReaderDxf(YRyxSdkManager& manager) : YRyxReader(manager) {}

// The qualified name settles the call at compile time; in a destructor a virtual call would not
// reach a derived class anyway.
YRyxReaderDxf::~YRyxReaderDxf()
{
    YRyxReaderDxf::FileClose();
}

bool YRyxReaderDxf::FileOpen(const char* fileName)
{
    // A reader can be opened again without closing it: the earlier file and its text are dropped
    // first, even when the new file then fails to open.
    FileClose();
    // A folder or a pipe is no file to read: the system's reason says why.
    m_file = YOpenRegularFile(fileName);
    if (!m_file)
    {
        m_error.SetLastError(eFileNotOpened, YFileOpenErrorText(fileName, false, errno));
        return false;
    }
    m_path = fileName;
    return true;
}

// Closes the file and gives the text's memory back. It may be called repeatedly: with no file open
// it returns true. The other state of a read is left alone, as Read sets it afresh.
bool YRyxReaderDxf::FileClose()
{
    bool ok = true;
    if (m_file) ok = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_path = "";
    m_text.clear();
    m_text.shrink_to_fit();
    m_position = 0;
    return ok;
}

YStreamOptions* YRyxReaderDxf::GetReadOptions(bool)
{
    return YStreamOptionsDxfCreate();
}

// Reads one pair, such as "  0\r\nLINE\r\n" into 0 and "LINE", and moves m_position past it. False
// means that the text ended or the code was no number; m_cause and m_failAt then keep the reason
// and the place for Fail. After a failure on the value's line, code is already new while value is
// still that of the pair before.
bool YRyxReaderDxf::GetLine(int& code, std::string& value)
{
    const auto readLine = [this](size_t& start, size_t& length)
    {
        // A last line without a line end still counts as a line; only an empty rest ends the
        // reading.
        if (m_position >= m_text.size()) return false;
        start = m_position;
        // A line is read whole, however long: a value of other writers (a long comment or text)
        // read in pieces would shift every pair after it. It ends at a line feed, or at a carriage
        // return that no line feed follows (the line end of other systems).
        // The search stops at the first line end of either kind, so each byte is looked at once.
        const std::string_view rest = std::string_view(m_text).substr(m_position);
        const size_t end = rest.find_first_of("\r\n");
        if (end == std::string_view::npos)
            length = rest.size();
        else if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n')
            length = end + 2;
        else
            length = end + 1;
        m_lineBytesScanned += std::min(length + 1, rest.size());
        m_position += length;
        return true;
    };
    // Where the pair went wrong, for Fail; a pair read whole forgets it.
    m_failAt = m_position;
    m_cause = kEndsEarly;
    size_t start = 0, length = 0;
    if (!readLine(start, length)) return false;
    // The view covers this line alone. ParseInt skips line ends as blanks, and with a longer view
    // an empty code line would take its number from the next line.
    if (!ParseInt(std::string_view(m_text).substr(start, length), code))
    {
        m_cause = "a group code (a number) expected";
        return false;
    }
    m_failAt = m_position;
    if (!readLine(start, length)) return false;
    m_cause = nullptr;
    // The whole value: blanks inside it belong to it ("Wall North"), those around it and the line
    // end do not.
    size_t first = start;
    size_t last = start + length;
    while (first < last && IsDxfBlank(m_text[first]))
        ++first;
    while (last > first && IsDxfBlank(m_text[last - 1]))
        --last;
    value.assign(m_text, first, last - first);
    return true;
}

int64_t YRyxReaderDxf::LineAt(size_t at) const
{
    return 1 + LineEndsBefore(m_text, at);
}

// Sets the error text and returns false, so that callers can return its result. m_failed records
// that a message exists; ReadSections asks for it before calling Fail() itself, which would
// otherwise replace a precise cause with a general one.
bool YRyxReaderDxf::Fail(const char* cause, size_t at)
{
    // The cause of the last pair that could not be read, on its line, unless one is given.
    if (at == SIZE_MAX) at = cause || !m_cause ? m_position : m_failAt;
    if (!cause) cause = m_cause ? m_cause : "the file cannot be read as DXF";
    const std::string line = "line " + std::to_string(LineAt(at));
    // Two cases are worded as a refusal and not as damage: nothing to import, and a text in which
    // no pair typical of DXF has been seen since ReadSections began.
    if (m_nothingToImport || (m_reading && !m_formatSeen))
        m_error.SetLastError(eFileCorrupted,
                             YRefusalText(m_nothingToImport ? YRefusal::eNothingToImport : YRefusal::eOtherKind, "DXF",
                                          m_path, (line + ": " + cause).c_str()));
    else
        m_error.SetLastError(eFileCorrupted,
                             ("File is corrupted (" + line + " of \"" + m_path.ToChars() + "\"): " + cause).c_str());
    m_failed = true;
    return false;
}

bool YRyxReaderDxf::FailLimit(size_t at, const std::string& what)
{
    const int64_t line = LineEndsBefore(m_text, at);
    const std::string text = "Limit reached (line " + std::to_string(std::max<int64_t>(line, 1)) + " of \"" +
                             m_path.ToChars() + "\"): " + what;
    m_error.SetLastError(eFileCorrupted, text.c_str());
    m_failed = true;
    return false;
}

// Counts a kind for the closing message, unless m_counting is off, as it is in repeated block
// copies and while a polyline of paper space is skipped.
void YRyxReaderDxf::NotePassedOver(const std::string& kind)
{
    // The end of an INSERT's attributes is no entity.
    if (m_counting && !kind.empty() && kind != "SEQEND") ++m_passedOver[kind];
}

std::string YRyxReaderDxf::PassedOverText() const
{
    std::string text;
    for (const auto& [kind, count] : m_passedOver)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return text;
}

std::string YRyxReaderDxf::PaperSpaceText() const
{
    std::string text;
    for (const auto& [kind, count] : m_paperSpace)
        text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    return text;
}

// True when the entity belongs to a sheet's layout and is to be left out. The pairs must have been
// read before, since the mark is one of them.
bool YRyxReaderDxf::InPaperSpace(const std::string& kind, const Entity& entity)
{
    // Inside a block the space is the INSERT's: only what the ENTITIES section lays out is passed over.
    if (!entity.paperSpace || !m_blockPath.empty()) return false;
    if (m_counting) ++m_paperSpace[kind];
    return true;
}

// Reads the entity's pairs and decides whether it is to be used. False is a failed read; true with
// taken false means that the entity was passed over and reading goes on.
bool YRyxReaderDxf::ReadModelSpaceEntity(const std::string& kind, Entity& entity, bool& taken)
{
    taken = false;
    if (!ReadEntityPairs(entity)) return false;
    // The vertices of a polyline passed over must still be consumed: left in the text, they would
    // reach InList, which refuses a VERTEX that stands alone.
    if (InPaperSpace(kind, entity)) return kind != "POLYLINE" || SkipPolyline(entity);
    taken = true;
    return true;
}

// Ends a read whose ENTITIES section gave no mesh. Entities may have been taken all the same, for
// example an INSERT of a block that is not there, so the counts decide between an empty section
// and one with nothing usable.
bool YRyxReaderDxf::FailNothingRead(size_t at)
{
    std::string cause = "no entity: the ENTITIES section is empty";
    if (m_entitiesTaken > 0 || !m_passedOver.empty() || !m_paperSpace.empty())
    {
        cause = "no entity read: the ENTITIES section gives no LINE, 3DFACE, 3D polyline, polyface or polygon mesh "
                "of the model, nor an INSERT of a block that holds one";
        if (!m_passedOver.empty()) cause += "; passed over: " + PassedOverText();
        if (!m_paperSpace.empty()) cause += "; of paper space: " + PaperSpaceText();
    }
    m_nothingToImport = true;
    return Fail(cause.c_str(), at);
}

// Collects an entity's pairs up to the next pair of code 0, which is left for the caller. One
// Entity serves all kinds, so the fields are named after codes rather than uses: for an INSERT,
// flags (70) holds the columns and index[0] (71) the rows. Of repeated codes the last readable
// number counts, and an unreadable one leaves the field as it was.
bool YRyxReaderDxf::ReadEntityPairs(Entity& entity)
{
    int code = 0;
    std::string value;
    for (;;)
    {
        const size_t start = m_position;
        if (!GetLine(code, value)) return false;
        if (code == 0)
        {
            m_position = start;
            return true;
        }
        // The tens digit picks the axis and the last digit the corner: code 21 sets corner[1][1],
        // the y of the second corner. In the same way 220 / 10 - 21 gives 1, the y of the
        // extrusion.
        if (code >= 10 && code <= 13)
            ParseReal(value, entity.corner[code - 10][0]);
        else if (code >= 20 && code <= 23)
            ParseReal(value, entity.corner[code - 20][1]);
        else if (code >= 30 && code <= 33)
            ParseReal(value, entity.corner[code - 30][2]);
        else if (code >= 41 && code <= 43)
            ParseReal(value, entity.scale[code - 41]);
        else if (code == 44 || code == 45)
            ParseReal(value, entity.spacing[code - 44]);
        else if (code == 39)
            ParseReal(value, entity.thickness);
        else if (code == 210 || code == 220 || code == 230)
            ParseReal(value, entity.extrusion[code / 10 - 21]);
        else if (code == 67)
        {
            // Starts from 0 for each pair, so a value that is no number means model space.
            int space = 0;
            ParseInt(value, space);
            entity.paperSpace = space == 1;
        }
        else if (code >= 71 && code <= 74)
            ParseInt(value, entity.index[code - 71]);
        else if (code == 8)
            entity.layer = value;
        else if (code == 62)
            entity.hasColor = ParseInt(value, entity.color) || entity.hasColor;
        else if (code == 70)
            ParseInt(value, entity.flags);
        else if (code == 50)
            ParseReal(value, entity.angle);
        else if (code == 2)
            entity.name = value;
    }
}

// Moves a point from DXF axes, where Z is up, to the node's, where Y is up, after taking off the
// base point of the block being read (zero outside blocks). With no offset, (1, 2, 3) becomes (1,
// 3, -2). The change is a pure rotation, so it does not reverse a polygon's winding. A y of 0
// comes out as -0, which CellOf evens out.
YRyxVector4 YRyxReaderDxf::Convert(const double point[3]) const
{
    const double x = point[0] - m_offset[0];
    const double y = point[1] - m_offset[1];
    const double z = point[2] - m_offset[2];
    return YRyxVector4(x, z, -y, 1.0);
}

// Inside a block copy, layer "0" stands for the INSERT's layer. The result refers to the argument
// or to m_blockLayer, so it must be copied before either changes.
const std::string& YRyxReaderDxf::LayerOf(const std::string& layer) const
{
    return !m_blockPath.empty() && layer == "0" ? m_blockLayer : layer;
}

// Gives a colour index from 1 to 255, or 0 for no material. An entity without a colour, or with
// 256, takes its layer's; a layer that is not in the table gives 0, as does a number out of range.
int YRyxReaderDxf::ColorOf(const std::string& layer, bool hasColor, int color) const
{
    // In a block copy, 0 is the INSERT's colour (by block); outside any, it means the layer's as 256 does.
    if (hasColor && color == 0 && !m_blockPath.empty()) return m_blockColor;
    if (!hasColor || color == 0 || color == 256)
    {
        const auto found = m_layers.find(LowerKey(LayerOf(layer)));
        color = found == m_layers.end() ? 0 : found->second;
        // A negative number marks a layer that is switched off, and its colour is the number
        // without the sign: -3 gives 3. The smallest int has no positive counterpart, so it
        // becomes 0.
        if (color < 0) color = color == INT32_MIN ? 0 : -color;
    }
    return color >= 1 && color <= 255 ? color : 0;
}

// Turns a colour index into red, green and blue. An index outside 1 to 255 leaves color unchanged;
// MaterialOf filters those out before the call.
void YRyxReaderDxf::TranslateColor(int index, YRyxColor& color)
{
    static const int kA[8] = {4, 4, 4, 4, 4, 3, 2, 1};
    static const int kZ[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    static const int kB[8] = {0, 1, 2, 3, 4, 4, 4, 4};
    static const double kL[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    static const double kBasic[10][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0.502, 0.502, 0.502},
                                          {0.753, 0.753, 0.753}};
    if (index >= 1 && index <= 9)
    {
        color.mRed = kBasic[index][0];
        color.mGreen = kBasic[index][1];
        color.mBlue = kBasic[index][2];
    }
    else if (index >= 10 && index <= 249)
    {
        int t[3];
        int k;
        // Three runs of 80 indices use the same ramps, handed round the channels; within a run,
        // ten indices share a hue. Index 30 gives k = 2 and t = {4, 2, 0}, which is (1, 0.5, 0).
        if (index < 90)
        {
            k = (index - 10) / 10;
            t[0] = kA[k], t[1] = kB[k], t[2] = kZ[k];
        }
        else if (index < 170)
        {
            k = (index - 90) / 10;
            t[0] = kZ[k], t[1] = kA[k], t[2] = kB[k];
        }
        else
        {
            k = (index - 170) / 10;
            t[0] = kB[k], t[1] = kZ[k], t[2] = kA[k];
        }
        double c[3];
        for (int i = 0; i < 3; ++i)
        {
            c[i] = t[i] * 0.25;
            // The last digit sets the shade: odd ones are mixed halfway to white, and each pair of
            // digits is darker than the one before. Index 35 gives (1, 0.75, 0.5), and times 0.5
            // that is (0.5, 0.375, 0.25).
            if (index % 2 == 1) c[i] = t[i] * 0.25 + (4 - t[i]) * 0.125;
            c[i] *= kL[(index % 10) / 2];
        }
        color.mRed = c[0];
        color.mGreen = c[1];
        color.mBlue = c[2];
    }
    else if (index >= 250 && index <= 255)
    {
        // Runs from 0.33 for 250 to 5 * 0.134 + 0.33 = 1.0 for 255.
        const double grey = (index % 10) * 0.134 + 0.33;
        color.mRed = color.mGreen = color.mBlue = grey;
    }
}

// One material per colour index, made on first use and then shared by the meshes of this reader.
// Null stands for an index out of range or a material that could not be made, and the caller must
// be ready for it.
YRyxMaterial* YRyxReaderDxf::MaterialOf(int color)
{
    if (color < 1 || color > 255) return nullptr;
    YRyxObjectRef<YRyxMaterial>& slot = m_materials[color];
    if (!slot.Get())
    {
        const std::string name = "Material" + std::to_string(m_materialCounter++);
        YRyxMaterial* material = m_manager.CreateYRyxMaterial(name.c_str());
        if (!material) return nullptr;
        YRyxColor diffuse;
        TranslateColor(color, diffuse);
        material->SetDiffuse(diffuse);
        slot.Set(material);
    }
    return slot.Get();
}

// Builds a mesh from the points and records. Null means that there is nothing to attach: a
// malformed stream, no polygon left, or a mesh that could not be made. Callers go on without a
// mesh in that case and do not treat it as a failed read. The new mesh belongs to no node yet, so
// the caller attaches or destroys it.
YRyxMesh* YRyxReaderDxf::CreateMeshFromArrays(const YDxfArrays& arrays)
{
    const std::vector<int>& stream = arrays.mStream;
    const int pointCount = arrays.GetPointCount();
    // The record lengths are checked before anything is created, so a bad stream leaves nothing to
    // clean up. The main loop depends on it: with a negative count its position could move
    // backwards.
    for (size_t at = 2; at + 2 <= stream.size(); at += 2 + size_t(std::max(stream[at], 0)))
        if (stream[at] < 2) return nullptr;
    YRyxMesh* mesh = m_manager.CreateYRyxMesh();
    if (!mesh) return nullptr;
    if (stream.size() >= 2 && stream[0]) mesh->InitMaterialIndices(YRyxLayerElement::eByPolygon);
    mesh->InitControlPoints(pointCount);
    YRyxVector4* points = mesh->GetControlPoints();
    if (mesh->GetControlPointsCount() != pointCount || (pointCount > 0 && !points))
    {
        // Points the mesh found no memory for are no entity left out: the read fails for memory.
        m_manager.DestroyYRyxNodeAttribute(mesh);
        throw std::bad_alloc();
    }
    std::copy(arrays.mPoints.begin(), arrays.mPoints.end(), points);
    // For this mesh, table holds the material index of a colour, settled at the first polygon that
    // uses it. Polygons without a colour use 0, as do colours whose material cannot be made.
    int table[256] = {};
    bool added[256] = {};
    for (size_t at = 2; at + 2 <= stream.size();)
    {
        const int count = stream[at];
        const int color = stream[at + 1];
        const size_t first = at + 2;
        // The position moves to the next record before the tests below, so that leaving out a
        // polygon does not stall the loop.
        at = first + size_t(count);
        if (at > stream.size()) break;
        // A polygon that names a point outside the list is left out.
        bool inside = true;
        for (size_t k = first; k < at; ++k)
            if (stream[k] < 0 || stream[k] >= pointCount) inside = false;
        if (!inside) continue;
        int material = 0;
        if (color >= 1 && color <= 255)
        {
            if (!added[color])
            {
                if (YRyxMaterial* m = MaterialOf(color))
                {
                    int index = mesh->AM(m, 0);
                    for (int i = 0; index < 0 && i < mesh->GMC(0); ++i)
                        if (mesh->GM(i, 0) == m) index = i;
                    table[color] = std::max(index, 0);
                }
                added[color] = true;
            }
            material = table[color];
        }
        mesh->BeginPolygon(material, -1, -1);
        for (size_t k = first; k < at; ++k)
            mesh->AddPolygon(stream[k]);
        // A record of two points is closed by repeating the first: {a, b} becomes the corners a,
        // b, a, the form in which this reader writes its own lines.
        if (count == 2) mesh->AddPolygon(stream[first]);
        mesh->EndPolygon();
    }
    // Geometry that yields no polygon leaves no empty mesh behind.
    if (mesh->GetPolygonCount() == 0)
    {
        m_manager.DestroyYRyxNodeAttribute(mesh);
        return nullptr;
    }
    return mesh;
}

// The name goes through m_renaming first, and the node gets the name that comes out. The node has
// no parent yet; until it is added to one, the caller has to destroy it on failure.
YRyxNode* YRyxReaderDxf::CreateNamedNode(const char* name)
{
    YName unique(name);
    m_renaming.Rename(unique);
    return m_manager.CreateYRyxNode(unique.GetCurrentName());
}

// ---- sections

bool YRyxReaderDxf::Read(YRyxScene& scene, YStreamOptions* options)
{
    if (!IsFileOpen())
    {
        m_error.SetLastErrorID(eFileNotOpened);
        return false;
    }
    // The class is checked before the static_cast below, which would accept options of another
    // format without complaint.
    if (!options || !options->Is(YStreamOptionsDxf::ClassId))
    {
        m_error.SetLastErrorID(eStreamOptionsNotSet);
        return false;
    }
    auto* dxfOptions = static_cast<YStreamOptionsDxf*>(options);
    m_derivation = dxfOptions->GetObjectDerivation();
    m_weld = dxfOptions->GetOption(4) == 1;
    m_referenceNode = dxfOptions->GetOption(1) == 1;

    m_text.clear();
    // An open file can be read more than once: each read starts again at the file's beginning and
    // sets the state of the one before back.
    std::rewind(m_file);
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
        m_text.append(buffer, got);
    m_position = 0;
    m_lineBytesScanned = 0;
    // Found again in this text: a second read of the reader would take it for a second section.
    m_blocksPosition = 0;
    m_blocksIndexed = false;
    m_blocks.clear();
    m_blockPath.clear();
    m_offset[0] = m_offset[1] = m_offset[2] = 0.0;
    m_blockCopies = 0;
    m_copiedText = 0;
    // The budget for block text grows with the file but never falls below kMinCopiedText. The
    // division guards the product: where it would overflow, the limit is SIZE_MAX.
    m_copiedTextLimit = std::max(kMinCopiedText, m_text.size() > SIZE_MAX / kCopiedTextPerByte
                                                     ? SIZE_MAX
                                                     : m_text.size() * kCopiedTextPerByte);
    m_skippedInsert = false;
    m_passedOver.clear();
    m_paperSpace.clear();
    m_blockColor = 0;
    m_blockLayer.clear();
    m_entitiesTaken = 0;
    m_facesDropped = 0;
    m_firstFaceDropped = 0;
    m_counting = true;
    m_blocksCounted.clear();
    m_failed = false;
    m_failAt = 0;
    m_cause = nullptr;
    m_reading = m_formatSeen = m_nothingToImport = false;
    if (m_text.empty()) return Fail("the file is empty, DXF group codes and values expected");
    // A binary DXF file starts with a line that names it so; its pairs are no text.
    const std::string_view start = std::string_view(m_text).substr(0, 32);
    // Tested before the first pair is read, as GetLine would merely report that a group code is
    // expected.
    if (start.find("Binary DXF\r\n\x1a") != std::string_view::npos)
    {
        m_error.SetLastError(eFileVersionNotSupportedYet,
                             ("Binary DXF is not read: \"" + std::string(m_path.ToChars()) +
                              "\" (line 1: the signature of a binary DXF file; saved as a text DXF, it reads)")
                                 .c_str());
        m_failed = true;
        return false;
    }

    YRyxNode* parent = scene.GetRootNode();
    if (!parent) return Fail("the scene has no root node");
    if (!m_referenceNode) return ReadSections(parent);
    YRyxNode* reference = m_manager.CreateYRyxNode(YPosixStemOf(m_path) + "_root");
    if (!reference) return Fail("the reference node cannot be made");
    parent->AddChild(reference);
    if (ReadSections(reference)) return true;
    // What the read made is below it.
    m_manager.DestroyYRyxNode(reference, true);
    return false;
}

// Goes through the sections until ENTITIES has been read, and succeeds only if that gave at least
// one mesh. Place keeps track of where the loop stands, so that Follow can refuse geometry in
// places where nothing would read it.
bool YRyxReaderDxf::ReadSections(YRyxNode* parent)
{
    int code = 0;
    std::string value;
    Place place;
    m_reading = true;
    for (;;)
    {
        if (!GetLine(code, value)) return Fail();
        if (code != 0) continue;
        // A pair of code 0 names a section, an entity or the end in capitals: a DXF file's mark.
        m_formatSeen = m_formatSeen || (!value.empty() && YAsciiIsUpper(value[0]) &&
                                        std::all_of(value.begin(), value.end(), [](char c) {
                                            return YAsciiIsUpper(c) || (c >= '0' && c <= '9') || c == '_';
                                        }));
        if (value == "EOF")
        {
            m_nothingToImport = true;
            // One byte back, so that the message names the line of "EOF" and not the one after it.
            return Fail("no entity: the file ends (\"EOF\") without an ENTITIES section", m_position - 1);
        }
        if (value != "SECTION")
        {
            if (!Follow(value, place)) return false;
            continue;
        }
        if (!GetLine(code, value)) return Fail();
        place = Place();
        place.inSection = true;
        if (code != 2) continue;
        if (value == "TABLES")
        {
            if (!ReadTables()) return m_failed ? false : Fail();
            // ReadTables has already consumed the "ENDSEC", so Follow will not see it here and the
            // place is reset by hand.
            place.inSection = false;
        }
        else if (value == "BLOCKS")
        {
            // The blocks of an earlier section would not be found.
            if (m_blocksPosition != 0)
                return Fail(("a second BLOCKS section (the first on line " +
                             std::to_string(LineAt(m_blocksPosition - 1)) + ")")
                                .c_str(),
                            m_position - 1);
            // The blocks are not read now. The loop walks over them, and FindBlock starts from
            // this position when the first INSERT asks for a block.
            m_blocksPosition = m_position;
            place.blocks = true;
        }
        else if (value == "ENTITIES")
        {
            const size_t entities = m_position;
            // The parent may have children from before; the search for meshes below starts at this
            // count and so looks at new nodes alone.
            const int before = parent->GetChildCount(false);
            bool ok = false;
            if (m_derivation == YStreamOptionsDxf::eByEntity)
                ok = ReadEntities(parent);
            else if (m_derivation == YStreamOptionsDxf::eByBlock)
                ok = ReadEntitiesAsBlock(parent, "ENTITIES");
            else
                ok = ReadEntitiesByLayer(parent);
            // The notes are written before ok is tested, so a failed read also tells what was
            // passed over up to then.
            if (m_skippedInsert) m_message += "Recursive or too deeply nested block insertion skipped\n";
            if (!m_passedOver.empty())
                m_message += ("Entities passed over, of kinds not read: " + PassedOverText() + "\n").c_str();
            if (!m_paperSpace.empty())
                m_message += ("Entities of paper space (a sheet's layout, not the model) passed over: " +
                              PaperSpaceText() + "\n")
                                 .c_str();
            if (m_facesDropped > 0)
            {
                const std::string note =
                    std::to_string(m_facesDropped) +
                    " polyface face record(s) naming a vertex their polyline does not have "
                    "left out (first at line " +
                    std::to_string(LineAt(m_firstFaceDropped)) + ")\n";
                m_message += note.c_str();
            }
            if (!ok) return m_failed ? false : Fail();
            if (!ReadAfterEntities(entities)) return false;
            // Block nodes kept for the INSERTs in them count only when some copy holds a mesh.
            std::vector<YRyxNode*> made;
            for (int i = before; i < parent->GetChildCount(false); ++i)
                made.push_back(parent->GetChild(i));
            // A depth-first walk with its own stack, ending at the first mesh. Nodes without one
            // can exist, as ReadBlock keeps a block's node when the block holds an INSERT.
            while (!made.empty())
            {
                YRyxNode* node = made.back();
                made.pop_back();
                if (!node) continue;
                if (node->GetMesh()) return true;
                for (int i = 0; i < node->GetChildCount(false); ++i)
                    made.push_back(node->GetChild(i));
            }
            return FailNothingRead(entities - 1);
        }
    }
}

// Handles a pair of code 0 outside the entity lists: it keeps place up to date and fails on
// geometry that no other step would read. Contents of a block pass, since ReadBlock reads them
// when the block is inserted; other kinds, such as a TEXT, pass as well.
bool YRyxReaderDxf::Follow(const std::string& value, Place& place)
{
    if (value == "ENDSEC")
    {
        place = Place();
        return true;
    }
    if (place.blocks && (value == "BLOCK" || value == "ENDBLK"))
    {
        place.inBlock = value == "BLOCK";
        return true;
    }
    if (place.inBlock) return true;
    if (value != "LINE" && value != "3DFACE" && value != "POLYLINE" && value != "VERTEX" && value != "INSERT")
        return true;
    const char* where = !place.inSection ? "outside any section"
                        : place.blocks   ? "in the BLOCKS section outside any block"
                                         : "in a section other than ENTITIES and BLOCKS";
    return Fail(("a " + value + " " + where + ", where it would be lost").c_str(), m_position - 1);
}

// Refuses what cannot stand in a list of entities. ReadPolylineToArrays consumes the vertices that
// follow a header, so a VERTEX seen here has no polyline. A "SECTION" or "EOF" shows that the
// closing pair is lacking.
bool YRyxReaderDxf::InList(const std::string& value)
{
    if (value == "VERTEX") return Fail("a VERTEX outside a POLYLINE, where it would be lost", m_position - 1);
    if (value == "SECTION" || value == "EOF")
        return Fail(("\"" + value + "\" before the end of the entities (\"ENDSEC\" or \"ENDBLK\")").c_str(),
                    m_position - 1);
    return true;
}

bool YRyxReaderDxf::ReadAfterEntities(size_t entities)
{
    // What follows is not read, but a second ENTITIES section, an entity out of place, or pairs too
    // damaged to tell, would lose entities without a word.
    int code = 0;
    std::string value;
    Place place;
    while (GetLine(code, value))
    {
        if (code != 0) continue;
        if (value == "EOF") return true;
        if (value != "SECTION")
        {
            if (!Follow(value, place)) return false;
            continue;
        }
        if (!GetLine(code, value)) break;
        place = Place();
        place.inSection = true;
        place.blocks = code == 2 && value == "BLOCKS";
        if (code == 2 && value == "ENTITIES")
            return Fail(("a second ENTITIES section (the first on line " + std::to_string(LineAt(entities - 1)) + ")")
                            .c_str(),
                        m_position - 1);
    }
    // A file may end without its "EOF" pair.
    return m_cause == kEndsEarly && m_position >= m_text.size() ? true : Fail();
}

// Fills m_layers from the LAYER table and steps over the others. "0 LAYER, 2 Walls, 62 -3" gives
// the entry "walls" with -3, where the sign later hides the layer's node. Of two entries with the
// same key the later one counts. False can come with or without a message, which the caller tells
// apart by m_failed.
bool YRyxReaderDxf::ReadTables()
{
    int code = 0;
    std::string value;
    Place tables;
    tables.inSection = true;
    for (;;)
    {
        if (!GetLine(code, value)) return false;
        if (code != 0) continue;
        if (value == "ENDSEC") return true;
        if (!Follow(value, tables)) return false;
        if (value != "TABLE") continue;
        if (!GetLine(code, value)) return false;
        // A table without a name, closed at once by the end of the section, must not swallow that
        // "ENDSEC".
        if (code == 0 && value == "ENDSEC") return true;
        const bool layerTable = code == 2 && value == "LAYER";
        // The colour carries over to an entry without one.
        int color = 0;
        bool pending = false; // the pair in hand has not been looked at
        for (;;)
        {
            if (!pending && !GetLine(code, value)) return false;
            pending = false;
            if (code != 0) continue;
            if (value == "ENDTAB") break;
            if (value == "ENDSEC") return true;
            if (!Follow(value, tables)) return false;
            if (!layerTable || value != "LAYER") continue;
            std::string name;
            for (;;)
            {
                if (!GetLine(code, value)) return false;
                if (code == 0) break;
                if (code == 2)
                    name = value;
                else if (code == 62)
                    ParseInt(value, color);
            }
            // The pair of code 0 that ended this entry may be the next LAYER or the "ENDTAB";
            // reading on without looking at it would lose one or the other.
            pending = true;
            if (!name.empty()) m_layers[LowerKey(name)] = color;
        }
    }
}

// Gives each usable entity a node and a mesh of its own, with INSERTs handed to ReadInsert. The
// arrays are made without welding, so indices within them are known beforehand.
bool YRyxReaderDxf::ReadEntities(YRyxNode* node)
{
    int code = 0;
    std::string value;
    for (;;)
    {
        if (!GetLine(code, value)) return false;
        if (code != 0) continue;
        if (value == "ENDSEC" || value == "ENDBLK") return true;
        if (!InList(value)) return false;
        if (value != "POLYLINE" && value != "3DFACE" && value != "LINE" && value != "INSERT")
        {
            NotePassedOver(value);
            continue;
        }
        if (value == "INSERT")
        {
            if (!ReadInsert(node)) return false;
            continue;
        }
        Entity entity;
        bool taken = false;
        if (!ReadModelSpaceEntity(value, entity, taken)) return false;
        if (!taken) continue;
        // A POLYLINE is left to ReadPolylineToArrays, which counts it or passes it over once its
        // vertices are known.
        if (m_counting && value != "POLYLINE") ++m_entitiesTaken;
        YRyxNode* entityNode = CreateNamedNode(value.c_str());
        if (!entityNode) return false;
        YDxfArrays arrays(false);
        const int color = ColorOf(entity.layer, entity.hasColor, entity.color);
        bool ok = true;
        if (value == "LINE")
        {
            ReadLineToArrays(arrays, entity);
            // a line of a thickness is a face
            if (entity.thickness == 0.0) entityNode->SetShadingMode(YRyxNode::eShadingWire);
        }
        else if (value == "3DFACE")
        {
            // A triangle is written with its third corner repeated as the fourth. The comparison
            // is exact, so the slightest difference makes a quad.
            const bool four = entity.corner[3][0] != entity.corner[2][0] || entity.corner[3][1] != entity.corner[2][1] ||
                              entity.corner[3][2] != entity.corner[2][2];
            const int n = four ? 4 : 3;
            // The corners go in from last to first, so the record {0, 1, 2, 3} runs through
            // corners 3, 2, 1, 0. Read3DFaceToArrays uses the same reversed order, and the two
            // must agree or faces would turn over between the modes.
            for (int i = n - 1; i >= 0; --i)
                arrays.Append(Convert(entity.corner[i]));
            if (four)
                AppendRecord(arrays, color, {0, 1, 2, 3});
            else
                AppendRecord(arrays, color, {0, 1, 2});
        }
        else
            ok = ReadPolylineToArrays(arrays, entity);
        if (!ok)
        {
            // The node has not been added to the parent yet, so nothing else would destroy it.
            m_manager.DestroyYRyxNode(entityNode, true);
            return false;
        }
        YRyxMesh* mesh = CreateMeshFromArrays(arrays);
        if (!mesh)
        {
            // An entity without a polygon gives no node, and the reading goes on.
            m_manager.DestroyYRyxNode(entityNode, true);
            continue;
        }
        entityNode->SetNodeAttribute(mesh);
        node->AddChild(entityNode);
    }
}

// Gathers the entities of a layer in one set of arrays and makes one node per layer at the end.
// INSERTs do not join in: their nodes go straight below the parent, ahead of the layer nodes,
// which follow in the order of their keys.
bool YRyxReaderDxf::ReadEntitiesByLayer(YRyxNode* node)
{
    std::map<std::string, Layer> layers;
    const auto layerOf = [&](const std::string& name) -> YDxfArrays&
    {
        // An existing entry is kept, so the node is named after the first spelling met: "Walls"
        // and later "WALLS" share one node called "Walls".
        auto [found, added] = layers.try_emplace(LowerKey(name), Layer{name, YDxfArrays(m_weld)});
        return found->second.arrays;
    };
    int code = 0;
    std::string value;
    for (;;)
    {
        if (!GetLine(code, value)) return false;
        if (code != 0) continue;
        if (value == "ENDSEC" || value == "ENDBLK") break;
        if (!InList(value)) return false;
        if (value != "POLYLINE" && value != "3DFACE" && value != "LINE" && value != "INSERT")
        {
            NotePassedOver(value);
            continue;
        }
        if (value == "INSERT")
        {
            if (!ReadInsert(node)) return false;
            continue;
        }
        Entity entity;
        bool taken = false;
        if (!ReadModelSpaceEntity(value, entity, taken)) return false;
        if (!taken) continue;
        if (!ReadEntityToArrays(value, layerOf(entity.layer), entity)) return false;
    }
    for (auto& [key, layer] : layers)
    {
        YRyxMesh* mesh = CreateMeshFromArrays(layer.arrays);
        // The points are in the mesh now; dropping them at once keeps the memory of finished
        // layers from adding up.
        layer.arrays = YDxfArrays(false);
        if (!mesh) continue;
        YRyxNode* layerNode = CreateNamedNode(layer.name.c_str());
        if (!layerNode)
        {
            // The mesh hangs on no node yet and has to be destroyed by itself.
            m_manager.DestroyYRyxNodeAttribute(mesh);
            return false;
        }
        layerNode->SetNodeAttribute(mesh);
        const auto found = m_layers.find(key);
        if (found != m_layers.end() && found->second < 0) layerNode->SetVisibility(false);
        node->AddChild(layerNode);
    }
    return true;
}

// The whole section becomes one mesh on a node of this name, with the default placement. INSERTs
// in it go to the parent, as topLevel is set.
bool YRyxReaderDxf::ReadEntitiesAsBlock(YRyxNode* node, const char* name)
{
    return ReadBlock(node, name, Placement(), true);
}

bool YRyxReaderDxf::ReadEntityToArrays(const std::string& kind, YDxfArrays& arrays, const Entity& entity)
{
    // a POLYLINE counts once its vertices show what it is
    if (m_counting && kind != "POLYLINE") ++m_entitiesTaken;
    if (kind == "LINE") return ReadLineToArrays(arrays, entity);
    if (kind == "3DFACE") return Read3DFaceToArrays(arrays, entity);
    return ReadPolylineToArrays(arrays, entity);
}

// Reads a polyline into arrays that are thrown away, to move m_position past its vertices.
// Counting is off meanwhile, so its records appear neither among the entities taken nor among the
// faces dropped.
bool YRyxReaderDxf::SkipPolyline(const Entity& header)
{
    YDxfArrays scratch(false);
    const bool counting = m_counting;
    m_counting = false;
    const bool ok = ReadPolylineToArrays(scratch, header);
    m_counting = counting;
    return ok;
}

bool YRyxReaderDxf::ReadLineToArrays(YDxfArrays& arrays, const Entity& entity)
{
    const int color = ColorOf(entity.layer, entity.hasColor, entity.color);
    if (entity.thickness != 0.0 && std::isfinite(entity.thickness))
    {
        // A line of a thickness is the face it sweeps along its extrusion direction, its corners in
        // the order a 3DFACE of them gives: the line, then the line moved.
        double direction[3];
        // The direction is brought to unit length, so the thickness alone sets the height. Without
        // a usable direction the line is swept along Z.
        if (!UnitOf(entity.extrusion, direction)) direction[0] = direction[1] = 0.0, direction[2] = 1.0;
        double moved[2][3];
        for (int p = 0; p < 2; ++p)
            for (int i = 0; i < 3; ++i)
                moved[p][i] = entity.corner[p][i] + entity.thickness * direction[i];
        // With a thickness of 3 along Z, the line (0,0,0) to (2,0,0) gives (0,0,3), (2,0,3),
        // (2,0,0), (0,0,0). The braces make the calls run from left to right, so new points are
        // added in this order.
        const int corners[4] = {arrays.WeldOrAppend(Convert(moved[0])), arrays.WeldOrAppend(Convert(moved[1])),
                                arrays.WeldOrAppend(Convert(entity.corner[1])), arrays.WeldOrAppend(Convert(entity.corner[0]))};
        AppendRecord(arrays, color, {corners[0], corners[1], corners[2], corners[3]});
        return true;
    }
    const int first = arrays.WeldOrAppend(Convert(entity.corner[0]));
    const int second = arrays.WeldOrAppend(Convert(entity.corner[1]));
    // A plain line is a polygon that goes there and back, three corners on two points.
    AppendRecord(arrays, color, {first, second, first});
    arrays.mStream[1] = 1;
    return true;
}

bool YRyxReaderDxf::Read3DFaceToArrays(YDxfArrays& arrays, const Entity& entity)
{
    const double(*c)[3] = entity.corner;
    const auto same = [](const double* a, const double* b)
    {
        return std::fabs(a[0] - b[0]) <= kWeldTolerance && std::fabs(a[1] - b[1]) <= kWeldTolerance &&
               std::fabs(a[2] - b[2]) <= kWeldTolerance;
    };
    // A face whose first three corners coincide is dropped without failing the read, though it has
    // already been counted as taken.
    if (same(c[0], c[1]) && same(c[1], c[2])) return true;
    const int color = ColorOf(entity.layer, entity.hasColor, entity.color);
    const bool four = c[3][0] != c[2][0] || c[3][1] != c[2][1] || c[3][2] != c[2][2];
    const int n = four ? 4 : 3;
    int indices[4];
    for (int i = 0; i < n; ++i)
        indices[i] = arrays.WeldOrAppend(Convert(c[n - 1 - i]));
    if (four)
        AppendRecord(arrays, color, {indices[0], indices[1], indices[2], indices[3]});
    else
        AppendRecord(arrays, color, {indices[0], indices[1], indices[2]});
    return true;
}

// Adds the polyline's vertices and records to arrays that may already hold other entities. A
// polygon mesh collects its points apart; the other forms write straight into arrays, and the
// points from base onward are this polyline's.
bool YRyxReaderDxf::ReadPolylineToArrays(YDxfArrays& arrays, const Entity& header)
{
    // The header's pairs have been read; the pair in hand is its first sub-entity.
    const int color = ColorOf(header.layer, header.hasColor, header.color);
    const int base = arrays.GetPointCount();
    const size_t start = m_position;
    int code = 0;
    std::string value;
    if (!GetLine(code, value)) return false;
    // Not a vertex list: the pair belongs to whatever follows.
    if (value != "VERTEX") m_position = start;
    const bool polygonMesh = (header.flags & 16) != 0;
    std::vector<YRyxVector4> meshPoints;
    if (value == "VERTEX")
    {
        const bool polyline3D = (header.flags & 8) != 0;
        for (bool more = true; more;)
            if (!ReadVertex(arrays, base, color, header.layer, polyline3D, more, polygonMesh ? &meshPoints : nullptr))
                return false;
    }
    if (polygonMesh) return AddPolygonMesh(arrays, header, color, meshPoints);
    // A closed 3D polyline ends where it began, when it has points of its own.
    const int last = arrays.GetPointCount() - 1;
    // The segment that closes the line joins the last point to the first: points 5, 6 and 7 give
    // the record {5, 7, 5}.
    if ((header.flags & 9) == 9 && last >= base) AppendRecord(arrays, color, {base, last, base});
    // A 2D polyline gives no point: such a POLYLINE is passed over.
    if (last < base && !(header.flags & (8 | 64)))
        NotePassedOver("POLYLINE (2D)");
    else if (m_counting)
        ++m_entitiesTaken;
    return true;
}

// Turns a vertex grid into quads. The points arrive in a list of their own, so a mesh that is
// refused leaves arrays unchanged. The product of the two counts is taken in 64 bits, where two
// ints cannot overflow.
bool YRyxReaderDxf::AddPolygonMesh(YDxfArrays& arrays, const Entity& header, int color,
                                   const std::vector<YRyxVector4>& points)
{
    // M × N vertices, row by row (71 M, 72 N); flag 1 closes it in M, 32 in N. A smoothed one (flag
    // 4) shows a surface fitted to its vertices, which this reader does not make.
    const int64_t m = header.index[0], n = header.index[1];
    const bool smoothed = (header.flags & 4) != 0;
    if (smoothed || m < 2 || n < 2 || m * n != int64_t(points.size()))
    {
        NotePassedOver(smoothed ? "POLYLINE (smoothed polygon mesh)" : "POLYLINE (polygon mesh of other than M x N vertices)");
        return true;
    }
    const int base = arrays.GetPointCount();
    for (const YRyxVector4& point : points)
        arrays.Append(point);
    // The remainders lead from the last row or column back to the first, which closes the mesh. An
    // open 3 x 4 grid has 2 * 3 = 6 quads, one closed both ways 12; with base 0 the first quad is
    // {4, 5, 1, 0}.
    const auto at = [&](int64_t i, int64_t j) { return base + int((i % m) * n + j % n); };
    const int64_t rows = header.flags & 1 ? m : m - 1, columns = header.flags & 32 ? n : n - 1;
    // each quad in the order a 3DFACE of its corners (i, j), (i, j + 1), (i + 1, j + 1), (i + 1, j) gives
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < columns; ++j)
            AppendRecord(arrays, color, {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), at(i, j)});
    if (m_counting) ++m_entitiesTaken;
    return true;
}

bool YRyxReaderDxf::ReadVertex(YDxfArrays& arrays, int base, int color, const std::string& layer, bool polyline3D,
                               bool& more, std::vector<YRyxVector4>* meshPoints)
{
    Entity vertex;
    vertex.layer = layer;
    // Lies within the line that names the VERTEX, for the message about a dropped face.
    const size_t at = m_position - 1;
    if (!ReadEntityPairs(vertex)) return false;
    int own = color;
    // A vertex without a colour, or with 256, takes the colour already found for the polyline. 0
    // is by block: in a copy whose INSERT has colour 5 it gives 5. Other numbers must lie within 1
    // to 255, or the segment or face gets no material.
    if (vertex.hasColor)
        own = vertex.color == 256 ? color
              : vertex.color == 0 ? ColorOf(layer, true, 0)
                                  : (vertex.color >= 1 && vertex.color <= 255 ? vertex.color : 0);
    const int count = arrays.GetPointCount();
    if (meshPoints)
    {
        // a polygon mesh's vertex; a spline frame point is off the surface
        if ((vertex.flags & 64) && !(vertex.flags & 16)) meshPoints->push_back(Convert(vertex.corner[0]));
    }
    else if (vertex.flags == 192)
        arrays.Append(Convert(vertex.corner[0]));
    else if (vertex.flags == 128 && vertex.index[0] != 0 && vertex.index[1] != 0)
    {
        // Face indices count from 1 within the polyline; a negative one marks an invisible edge.
        int index[4];
        bool inside = true;
        for (int i = 0; i < 4; ++i)
        {
            // With base 10 and 14 points so far, -3 means 3 + 10 - 1 = 12, while 5 means 14 and is
            // out of range. Widening comes before the absolute value, as the smallest int has none
            // in 32 bits. A face can name only vertices that came before it.
            const int64_t point = std::llabs(int64_t(vertex.index[i])) + base - 1;
            index[i] = point >= base && point < count ? int(point) : -1;
        }
        // Unused places hold 0, so the first 0 among the last two sets the corner count; two
        // corners make a line. An unused place got -1 above, and the next loop does not look at
        // it.
        const int n = vertex.index[2] == 0 ? 2 : (vertex.index[3] == 0 ? 3 : 4);
        for (int i = 0; i < n; ++i)
            if (index[i] < 0) inside = false;
        // One bad corner drops the whole face, and the read goes on. Only while counting is on
        // does this raise m_facesDropped, and the first such face leaves its place for the
        // message.
        if (inside)
        {
            if (n == 4)
                AppendRecord(arrays, own, {index[3], index[2], index[1], index[0]});
            else if (n == 3)
                AppendRecord(arrays, own, {index[2], index[1], index[0]});
            else
                AppendRecord(arrays, own, {index[0], index[1], index[0]});
        }
        else if (m_counting && m_facesDropped++ == 0)
            m_firstFaceDropped = at;
    }
    else if ((vertex.flags & 32) || (polyline3D && !(vertex.flags & (16 | 64 | 128))))
    {
        // A vertex of a 3D polyline, whatever its other flags; a spline frame point is off the curve.
        const int n = arrays.Append(Convert(vertex.corner[0]));
        // Joins the vertex to the one before it. That one is n - 1 because Append adds a point
        // without welding; the first vertex makes no segment.
        if (n > base) AppendRecord(arrays, own, {n, n - 1, n});
    }
    int code = 0;
    std::string value;
    const size_t start = m_position;
    if (!GetLine(code, value)) return false;
    // When another VERTEX follows, its opening pair is now consumed, which is how ReadVertex
    // expects to be called.
    more = value == "VERTEX";
    // The end of the list is consumed; anything else belongs to what follows.
    if (!more && value != "SEQEND") m_position = start;
    return true;
}

// ---- blocks

bool YRyxReaderDxf::ReadBlock(YRyxNode* parent, const std::string& name, const Placement& placement, bool topLevel)
{
    // The node is made when something needs it: a block read that gives nothing costs none.
    YRyxNode* node = nullptr;
    const auto made = [&]() -> YRyxNode*
    {
        if (!node) node = m_manager.CreateYRyxNode(name.c_str());
        return node;
    };
    const auto fail = [&]
    {
        if (node) m_manager.DestroyYRyxNode(node, true);
        return false;
    };
    YDxfArrays arrays(m_weld);
    bool geometry = false;
    bool inserted = false;
    // A copy's own text counts against the limit as it is read; nested copies count their own.
    const size_t begin = m_position;
    // A block's entities are counted on its first copy only.
    struct Counting
    {
        bool& counting;
        bool outer;
        // Puts the outer setting back on each way out, including the failing ones.
        ~Counting() { counting = outer; }
    } restore{m_counting, m_counting};
    m_counting = m_counting && (topLevel || m_blocksCounted.insert(begin).second);
    // A nested INSERT sets m_position back afterwards, so the difference covers this copy's text
    // alone. With a limit of 1000 and 900 used, a copy of 60 fails, as 60 > 40. The sum is raised
    // only by copies that passed this test, so the subtraction does not go below 0.
    const auto overLimit = [&] { return !topLevel && m_position - begin > m_copiedTextLimit - m_copiedText; };
    int code = 0;
    std::string value;
    for (;;)
    {
        if (!GetLine(code, value)) return fail();
        if (code != 0) continue;
        if (overLimit())
        {
            FailLimit(m_insertAt, "block copies read at most " + std::to_string(m_copiedTextLimit) + " bytes of block text");
            return fail();
        }
        if (value == "ENDSEC" || value == "ENDBLK") break;
        if (!InList(value)) return fail();
        bool ok = true;
        if (value == "INSERT")
        {
            inserted = true;
            // At the top level inserted blocks become siblings of the section's node. Within a
            // block they go below the block's node, so that its placement carries them along.
            YRyxNode* into = topLevel ? parent : made();
            ok = into && ReadInsert(into);
        }
        else if (value == "POLYLINE" || value == "3DFACE" || value == "LINE")
        {
            Entity entity;
            bool taken = false;
            ok = ReadModelSpaceEntity(value, entity, taken);
            if (ok && taken)
            {
                geometry = true;
                ok = ReadEntityToArrays(value, arrays, entity);
            }
        }
        else
            NotePassedOver(value);
        if (!ok) return fail();
    }
    if (!topLevel) m_copiedText += m_position - begin;
    if (YRyxMesh* mesh = geometry ? CreateMeshFromArrays(arrays) : nullptr)
    {
        if (!made())
        {
            m_manager.DestroyYRyxNodeAttribute(mesh);
            return false;
        }
        node->SetNodeAttribute(mesh);
    }
    else if (topLevel || !inserted)
    {
        // Nothing to show is no failure. A block with an INSERT is kept even without a mesh of its
        // own, since what was inserted hangs below its node.
        if (node) m_manager.DestroyYRyxNode(node, true);
        return true;
    }
    // In the node's axes (x, z, -y of DXF's): scaling, turn and translation, each only where it is not
    // the identity's.
    const double* point = placement.translation;
    const double* scale = placement.scale;
    // Y and Z change places as in Convert, but without a sign, since scaling along an axis and its
    // opposite is the same: (2, 3, 4) becomes (2, 4, 3).
    if (scale[0] != 1.0 || scale[1] != 1.0 || scale[2] != 1.0)
        node->SetDefaultS(YRyxVector4(scale[0], scale[2], scale[1], 1.0));
    if (placement.aboutZ)
    {
        // DXF's Z is the node's Y, so a turn about Z is simply an angle about Y, and no matrix is
        // needed.
        if (placement.angle != 0.0) node->SetDefaultR(YRyxVector4(0.0, placement.angle, 0.0, 1.0));
    }
    else
    {
        // The turn in the node's axes, as the rows of the images of its axes, taken to Euler XYZ angles.
        static const int kAxis[3] = {0, 2, 1};
        static const double kSign[3] = {1.0, 1.0, -1.0};
        YgeRMatrix turn;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                turn.mData[4 * row + column] = kSign[row] * kSign[column] * placement.turn[kAxis[column]][kAxis[row]];
        double angles[3];
        YmRtoVXYZ(angles, turn);
        if (angles[0] != 0.0 || angles[1] != 0.0 || angles[2] != 0.0)
            node->SetDefaultR(YRyxVector4(angles[0], angles[1], angles[2], 1.0));
    }
    if (point[0] != 0.0 || point[1] != 0.0 || point[2] != 0.0)
        node->SetDefaultT(YRyxVector4(point[0], point[2], -point[1], 1.0));
    parent->AddChild(node);
    return true;
}

// Works out where one copy of the block goes, in the coordinates of what encloses the INSERT. It
// uses m_offset, so ReadInsert must call it before setting that to the inserted block's base
// point.
YRyxReaderDxf::Placement YRyxReaderDxf::PlacementOf(const Entity& insert, int column, int row) const
{
    Placement placement;
    std::copy(insert.scale, insert.scale + 3, placement.scale);
    placement.angle = insert.angle;
    // The copy's point in the INSERT's object coordinates: the columns and rows lie along the
    // insertion's turned axes.
    double point[3] = {insert.corner[0][0], insert.corner[0][1], insert.corner[0][2]};
    if (column != 0 || row != 0)
    {
        const double turn = insert.angle * kPi / 180.0;
        const double dx = column * insert.spacing[0], dy = row * insert.spacing[1];
        // The grid turns with the insertion: at 90 degrees, with a column spacing of 10 and a row
        // spacing of 5, the copy in column 1, row 1 is moved by (-5, 10).
        point[0] += dx * std::cos(turn) - dy * std::sin(turn);
        point[1] += dx * std::sin(turn) + dy * std::cos(turn);
    }
    double z[3] = {0.0, 0.0, 1.0};
    // When the extrusion has no usable length, z keeps the default above and the insertion counts
    // as one about Z.
    UnitOf(insert.extrusion, z);
    placement.aboutZ = z[0] == 0.0 && z[1] == 0.0 && z[2] == 1.0;
    if (!placement.aboutZ)
    {
        // The object coordinate system of the extrusion direction: its X axis is the world's Y (or,
        // for a direction near the world's Z, the world's Z) crossed with it.
        const bool nearZ = std::fabs(z[0]) < 1.0 / 64 && std::fabs(z[1]) < 1.0 / 64;
        const double up[3] = {0.0, nearZ ? 1.0 : 0.0, nearZ ? 0.0 : 1.0};
        // For an extrusion of (0, 0, -1), up is (0, 1, 0), x comes out as (-1, 0, 0) and y as (0,
        // 1, 0), so the point (3, 4, 0) lies at (-3, 4, 0) in the world.
        double x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2], up[0] * z[1] - up[1] * z[0]};
        UnitOf(x, x);
        double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
        UnitOf(y, y);
        const double turn = insert.angle * kPi / 180.0;
        const double c = std::cos(turn), s = std::sin(turn);
        double world[3];
        for (int i = 0; i < 3; ++i)
        {
            world[i] = x[i] * point[0] + y[i] * point[1] + z[i] * point[2];
            // The INSERT's angle turns the block within the plane of x and y; the columns are the
            // images of the block's three axes.
            placement.turn[i][0] = x[i] * c + y[i] * s;
            placement.turn[i][1] = -x[i] * s + y[i] * c;
            placement.turn[i][2] = z[i];
        }
        std::copy(world, world + 3, point);
    }
    // The point lies in the enclosing block, whose own base point it loses too.
    for (int i = 0; i < 3; ++i)
        placement.translation[i] = point[i] - m_offset[i];
    return placement;
}

// Reads an INSERT and puts its block's copies below parent. The block's text lies elsewhere in the
// file, so m_position jumps there and must return to resume on the ways out, or the caller would
// go on reading inside the block. An unknown block is passed over without an error.
bool YRyxReaderDxf::ReadInsert(YRyxNode* parent)
{
    const size_t start = m_position;
    Entity insert;
    if (!ReadEntityPairs(insert)) return false;
    const size_t resume = m_position;
    if (InPaperSpace("INSERT", insert)) return true;
    if (m_counting) ++m_entitiesTaken;
    if (insert.name.empty() || !FindBlock(insert.name))
    {
        m_position = resume;
        return true;
    }
    // A block that is already on the path would insert itself without end. The path's length is
    // limited too, which bounds the recursion for long chains of different blocks.
    if (std::find(m_blockPath.begin(), m_blockPath.end(), insert.name) != m_blockPath.end() ||
        int(m_blockPath.size()) >= kMaxBlockDepth)
    {
        m_skippedInsert = true;
        m_position = resume;
        return true;
    }
    // A copy of the block at each of the INSERT's columns (70) and rows (71). Its entities take the
    // INSERT's colour where theirs is by block, and its layer where theirs is "0".
    const int columns = std::max(insert.flags, 1), rows = std::max(insert.index[0], 1);
    const int outerColor = m_blockColor;
    const std::string outerLayer = m_blockLayer;
    // Colour and layer are resolved now, while the members still describe what encloses the
    // INSERT. An INSERT on layer "0" inside another block thus hands on the outer layer.
    const int blockColor = ColorOf(insert.layer, insert.hasColor, insert.color);
    const std::string blockLayer = LayerOf(insert.layer);
    double outer[3];
    std::copy(m_offset, m_offset + 3, outer);
    const size_t outerInsert = m_insertAt;
    bool ok = true;
    for (int row = 0; ok && row < rows; ++row)
        for (int column = 0; ok && column < columns; ++column)
        {
            if (m_blockCopies >= kMaxBlockCopies)
            {
                ok = FailLimit(start, "a read copies blocks at most " + std::to_string(kMaxBlockCopies) + " times");
                break;
            }
            ++m_blockCopies;
            // Needed for each copy, as the copy before has moved m_position to the end of the
            // block.
            if (!FindBlock(insert.name)) break;
            double base[3] = {0.0, 0.0, 0.0};
            ReadBlockHeader(base);
            const Placement placement = PlacementOf(insert, column, row);
            std::copy(base, base + 3, m_offset);
            m_blockPath.push_back(insert.name);
            m_blockColor = blockColor;
            m_blockLayer = blockLayer;
            YName unique(insert.name.c_str());
            m_renaming.Rename(unique);
            // Tells ReadBlock which INSERT to name when the text limit is reached. Nested INSERTs
            // put their own place here and restore this one afterwards.
            m_insertAt = start;
            ok = ReadBlock(parent, unique.GetCurrentName(), placement, false);
            m_insertAt = outerInsert;
            m_blockPath.pop_back();
            m_blockColor = outerColor;
            m_blockLayer = outerLayer;
            std::copy(outer, outer + 3, m_offset);
        }
    // Done on failure too. Fail() still names the right line, because it takes the place of a
    // broken pair from m_failAt.
    m_position = resume;
    return ok;
}

// Moves m_position to just behind the name pair of the block, or returns false. The caller has to
// save the position, since the search moves it even when nothing is found. Names must match
// exactly, case included, unlike those of layers.
bool YRyxReaderDxf::FindBlock(const std::string& name)
{
    if (!m_blocksIndexed)
    {
        // One pass over the BLOCKS section finds every block.
        m_blocksIndexed = true;
        int code = 0;
        std::string value;
        bool found = m_blocksPosition != 0;
        if (found)
            m_position = m_blocksPosition;
        else
        {
            // No BLOCKS section has been met yet, so one may still follow the entities; the search
            // runs on from the INSERT.
            while (!found && GetLine(code, value))
            {
                if (code != 0 || value != "SECTION") continue;
                const size_t start = m_position;
                if (GetLine(code, value) && code == 2 && value == "BLOCKS")
                    found = true;
                else
                    m_position = start;
            }
        }
        bool pending = false;
        while (found && (pending || GetLine(code, value)))
        {
            pending = false;
            if (code != 0) continue;
            if (value == "EOF") break;
            if (value != "BLOCK") continue;
            bool read = false;
            while ((read = GetLine(code, value)) && code != 2 && code != 0)
            {
            }
            if (!read) break;
            if (code == 0)
                pending = true;
            else
                m_blocks.try_emplace(value, m_position);
        }
    }
    const auto block = m_blocks.find(name);
    if (block == m_blocks.end()) return false;
    m_position = block->second;
    return true;
}

// Reads the rest of the header for the base point, code 10 and its companions, and leaves
// m_position at the first entity or at the "ENDBLK", where ReadBlock starts. On failure base is
// untouched.
bool YRyxReaderDxf::ReadBlockHeader(double base[3])
{
    Entity header;
    if (!ReadEntityPairs(header)) return false;
    std::copy(header.corner[0], header.corner[0] + 3, base);
    return true;
}

} // namespace ryxsdk_600

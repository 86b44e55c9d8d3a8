// What a motion file says, read by the tests apart from the product's readers: for each marker,
// joint or segment, its translation, rotation, scaling and validity in each frame, in scene units
// (centimetres, degrees) after the unit and axis conversion the format declares, each value with
// half the step the file can state it in. Kept plain on purpose: a few lines per format, no code of
// the readers under test.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace motionfilevalues
{

// A rotation for column vectors: p' = m p.
struct Mat3
{
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

inline Mat3 Mul(const Mat3& a, const Mat3& b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r.m[i][j] = 0.0;
            for (int k = 0; k < 3; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
        }
    return r;
}

constexpr double kPi = 3.14159265358979323846;

// The rotation about axis 0 (X), 1 (Y) or 2 (Z), counter-clockwise looking down the axis.
inline Mat3 AxisRotation(int axis, double degrees)
{
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Mat3 r;
    r.m[a][a] = c;
    r.m[a][b] = -s;
    r.m[b][a] = s;
    r.m[b][b] = c;
    return r;
}

// X applied first, then Y, then Z.
inline Mat3 EulerXYZ(double x, double y, double z)
{
    return Mul(AxisRotation(2, z), Mul(AxisRotation(1, y), AxisRotation(0, x)));
}

// The unit quaternion (x, y, z, w) as a rotation.
inline Mat3 FromQuaternion(double x, double y, double z, double w)
{
    const double n = x * x + y * y + z * z + w * w;
    const double s = n > 0.0 ? 2.0 / n : 0.0;
    Mat3 r;
    r.m[0][0] = 1 - s * (y * y + z * z);
    r.m[0][1] = s * (x * y - w * z);
    r.m[0][2] = s * (x * z + w * y);
    r.m[1][0] = s * (x * y + w * z);
    r.m[1][1] = 1 - s * (x * x + z * z);
    r.m[1][2] = s * (y * z - w * x);
    r.m[2][0] = s * (x * z - w * y);
    r.m[2][1] = s * (y * z + w * x);
    r.m[2][2] = 1 - s * (x * x + y * y);
    return r;
}

// The angle in degrees that turns one rotation into the other (from the chord, exact near 0).
inline double AngleBetween(const Mat3& a, const Mat3& b)
{
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sum += (a.m[i][j] - b.m[i][j]) * (a.m[i][j] - b.m[i][j]);
    const double chord = std::min(1.0, std::sqrt(sum) / (2.0 * std::sqrt(2.0)));
    return 2.0 * std::asin(chord) * 180.0 / kPi;
}

// One track in one frame. Tolerances are half the step of the file's value, in scene units.
struct Sample
{
    bool present = false; // the file gives the track a value in this frame
    bool invalid = false; // the file marks the value invalid: the scene must hold it occluded
    double t[3] = {0, 0, 0};
    double tTolerance[3] = {0, 0, 0};
    Mat3 r;
    double rTolerance = 0.0; // degrees: the half steps of the angles that make the rotation
    double s[3] = {1, 1, 1};
    double sTolerance[3] = {0, 0, 0};
    // A joint posed through its hierarchy: the nodes on its chain that hold keys, the sum over
    // them of how far a turn of each moves the point (scene units per radian), and the joint's
    // rotation at rest, which keys relative to the rest take out.
    int depth = 0;
    double reach = 0.0;
    Mat3 rest;
};

// A marker, joint or segment: found in the scene by its index among the read's top node's
// children (markers), else by name.
struct Track
{
    std::string name;
    int index = -1;
    bool hasT = false, hasR = false, hasS = false;
    bool occludable = false;   // the format can mark a value invalid
    bool global = false;       // compared with the node's global matrix, not its local one
    bool restRelative = false; // the read may key its rotation relative to the rest (see Sample)
    std::vector<Sample> frames;
};

struct FileValues
{
    std::string error; // why the test could not take the values
    int frames = 0;
    // The file's own timing: the seconds of frame 0 and of one frame, with half their steps.
    double start = 0.0, startHalf = 0.0;
    double period = 0.0, periodHalf = 0.0;
    std::vector<Track> tracks;
    double unit = 1.0; // scene units per file length unit, to give differences in the file's unit
    std::string unitName = "cm";
    bool rest = false;    // a skeleton without motion: one frame, compared with the default take
    std::string skeleton; // the file read first, whose skeleton the motion is read onto
};

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines without their line ends (a carriage return is part of the end).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Fields between tabs, empty ones kept.
inline std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

inline std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

inline std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A number as the file writes it, and half the step of its last digit.
struct Number
{
    bool ok = false;
    double value = 0.0;
    double half = 0.0;
};

inline Number ParseNumber(const std::string& word)
{
    Number n;
    const std::string text = Trim(word);
    const char* first = text.c_str();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, n.value);
    n.ok = error == std::errc() && end == last;
    if (!n.ok) return n;
    int decimals = 0;
    const size_t dot = text.find('.');
    const size_t exponent = text.find_first_of("eE");
    if (dot != std::string::npos)
        decimals = int((exponent == std::string::npos ? text.size() : exponent) - dot - 1);
    if (exponent != std::string::npos) decimals -= std::atoi(text.c_str() + exponent + 1);
    n.half = 0.5 * std::pow(10.0, -decimals);
    return n;
}

// A marker in a frame at a position given in the file's unit.
inline void SetPoint(Sample& sample, const Number* xyz, double unit)
{
    sample.present = true;
    for (int c = 0; c < 3; ++c)
    {
        sample.t[c] = xyz[c].value * unit;
        sample.tTolerance[c] = xyz[c].half * unit;
    }
}

// ---------------------------------------------------------------------------------------------
// TRC: tab-separated rows of frame number, time and X, Y, Z per marker; an empty field marks the
// marker invalid in that frame. The first row is the header's OrigDataStartFrame.

inline FileValues ReadTrc(const std::string& path)
{
    FileValues values;
    const std::vector<std::string> lines = Lines(ReadAll(path));
    if (lines.size() < 5)
    {
        values.error = "fewer than five lines";
        return values;
    }
    std::vector<std::string> keys = Fields(lines[1]);
    std::vector<std::string> header = Fields(lines[2]);
    const auto field = [&](const char* key) -> std::string
    {
        for (size_t i = 0; i < keys.size() && i < header.size(); ++i)
            if (Trim(keys[i]) == key) return Trim(header[i]);
        return "";
    };
    const Number rate = ParseNumber(field("DataRate"));
    const int frames = std::atoi(field("NumFrames").c_str());
    const int markers = std::atoi(field("NumMarkers").c_str());
    const std::string units = Lower(field("Units"));
    const double unit = units == "mm" ? 0.1 : units == "cm" ? 1.0 : units == "m" ? 100.0 : 0.0;
    if (!(rate.value > 0.0) || frames <= 0 || markers <= 0 || unit == 0.0)
    {
        values.error = "header";
        return values;
    }
    values.unit = unit;
    values.unitName = units;
    values.period = 1.0 / rate.value;
    values.periodHalf = rate.half / (rate.value * rate.value);
    // The header's first frame, counted from 1, whatever the path type that names the columns.
    const std::string startField = field("OrigDataStartFrame");
    const int startFrame = startField.empty() ? 0 : std::atoi(startField.c_str()) - 1;
    values.start = startFrame * values.period;
    values.startHalf = std::abs(startFrame) * values.periodHalf;
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 5; i < lines.size() && int(rows.size()) < frames; ++i)
        if (!Trim(lines[i]).empty()) rows.push_back(Fields(lines[i]));
    // Triples beyond the header's count are markers too where some row gives one whole or a
    // coordinate other than 0; the others hold nothing.
    std::vector<int> columns;
    for (int m = 0; m < markers; ++m)
        columns.push_back(m);
    for (int m = markers;; ++m)
    {
        bool exists = false, used = false;
        for (const auto& row : rows)
        {
            if (2 + 3 * m + 2 >= int(row.size())) continue;
            exists = true;
            int numbers = 0;
            for (int c = 0; c < 3; ++c)
            {
                const Number n = ParseNumber(row[size_t(2 + 3 * m + c)]);
                numbers += n.ok;
                used = used || (n.ok && n.value != 0.0);
            }
            used = used || numbers == 3;
        }
        if (!exists) break;
        if (used) columns.push_back(m);
    }
    values.tracks.resize(columns.size());
    for (size_t k = 0; k < columns.size(); ++k)
    {
        values.tracks[k].index = int(k);
        values.tracks[k].hasT = true;
        values.tracks[k].occludable = true;
    }
    values.frames = int(rows.size());
    for (size_t f = 0; f < rows.size(); ++f)
    {
        for (size_t k = 0; k < columns.size(); ++k)
        {
            Sample sample;
            sample.present = true;
            Number xyz[3];
            for (int c = 0; c < 3; ++c)
            {
                const size_t at = size_t(2 + 3 * columns[k] + c);
                xyz[c] = at < rows[f].size() ? ParseNumber(rows[f][at]) : Number();
                if (!xyz[c].ok) sample.invalid = true;
            }
            if (!sample.invalid) SetPoint(sample, xyz, unit);
            values.tracks[k].frames.push_back(sample);
        }
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// C3D (Intel or DEC byte order): the header's counts, scale and rate, the point group's LABELS, UNITS,
// X_SCREEN and Y_SCREEN, then per frame X, Y, Z and a residual word per point (negative: invalid)
// and the analog samples.

// The direction in file axes that a screen axis names ("+X", "-Z", ...).
inline bool ScreenAxis(const std::string& text, double* axis)
{
    const std::string value = Trim(text);
    size_t at = 0;
    double sign = 1.0;
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) sign = value[at++] == '-' ? -1.0 : 1.0;
    if (at >= value.size()) return false;
    const int letter = std::toupper(static_cast<unsigned char>(value[at]));
    if (letter < 'X' || letter > 'Z') return false;
    axis[0] = axis[1] = axis[2] = 0.0;
    axis[letter - 'X'] = sign;
    return true;
}

// The scene's axes as file directions: the screen's horizontal axis points to the scene's -x (as
// the writer's "+X" gives it), its vertical axis is the scene's up (y), and z completes them.
inline Mat3 C3dSceneFromFile(const double* horizontal, const double* vertical)
{
    const double* a = horizontal;
    const double* b = vertical;
    const double c[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    Mat3 r;
    for (int j = 0; j < 3; ++j)
    {
        r.m[0][j] = -a[j];
        r.m[1][j] = b[j];
        r.m[2][j] = c[j];
    }
    return r;
}

inline FileValues ReadC3d(const std::string& path)
{
    FileValues values;
    const std::string bytes = ReadAll(path);
    const auto u8 = [&](size_t at)
    { return at < bytes.size() ? int(static_cast<unsigned char>(bytes[at])) : 0; };
    const auto i8 = [&](size_t at) { return int(int8_t(u8(at))); };
    const auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
    const auto i16 = [&](size_t at) { return int(int16_t(uint16_t(u16(at)))); };
    if (bytes.size() < 512 || u8(1) != 0x50 || u8(0) == 0 || u16(16) == 0)
    {
        values.error = "no C3D header";
        return values;
    }
    const size_t parameters = size_t(u8(0) - 1) * 512;
    // A DEC float has its 16-bit halves the other way round and an exponent larger by 2.
    const bool dec = u8(parameters + 3) == 85;
    const auto f32 = [&](size_t at)
    {
        const uint32_t word = dec ? uint32_t(u16(at + 2)) | uint32_t(u16(at)) << 16
                                  : uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16;
        float value;
        std::memcpy(&value, &word, 4);
        return dec ? double(value) / 4.0 : double(value);
    };
    const int points = u16(2), analogs = u16(4), firstFrame = u16(6), lastFrame = u16(8);
    const double scale = f32(12), rate = f32(20);
    const size_t data = size_t(u16(16) - 1) * 512;
    if (u8(parameters + 3) != 84 && !dec)
    {
        values.error = "not in Intel or DEC byte order";
        return values;
    }
    // The parameter section: groups (negative id) and parameters (their group's id).
    struct Parameter
    {
        int type;
        std::vector<int> dimensions;
        size_t at;
    };
    std::map<std::string, int> groups;
    std::map<std::pair<int, std::string>, Parameter> found;
    for (size_t at = parameters + 4; at + 2 < bytes.size();)
    {
        const int length = std::abs(i8(at));
        const int id = i8(at + 1);
        if (length == 0) break;
        std::string name = bytes.substr(at + 2, size_t(length));
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        const size_t word = at + 2 + size_t(length);
        const int next = i16(word);
        if (id < 0)
            groups[name] = -id;
        else
        {
            Parameter parameter{i8(word + 2), {}, 0};
            const int count = u8(word + 3);
            for (int d = 0; d < count; ++d)
                parameter.dimensions.push_back(u8(word + 4 + size_t(d)));
            parameter.at = word + 4 + size_t(count);
            found[{id, name}] = parameter;
        }
        if (next <= 0) break;
        at = word + size_t(next);
    }
    const int pointGroup = groups.count("POINT") ? groups["POINT"] : -1;
    const auto text = [&](const char* name) -> std::string
    {
        const auto it = found.find({pointGroup, name});
        if (it == found.end() || it->second.type != -1 || it->second.at > bytes.size()) return "";
        size_t size = 1;
        for (int d : it->second.dimensions)
            size *= size_t(d);
        return bytes.substr(it->second.at, size);
    };
    const std::string units = Lower(Trim(text("UNITS")));
    const double unit = units.empty() || units == "mm" ? 0.1
                        : units == "cm"                ? 1.0
                        : units == "m"                 ? 100.0
                        : units == "in"                ? 2.54
                        : units == "ft"                ? 30.48
                                                       : 0.0;
    double horizontal[3] = {1, 0, 0}, vertical[3] = {0, 0, 1};
    const std::string xScreen = text("X_SCREEN"), yScreen = text("Y_SCREEN");
    if ((!xScreen.empty() && !ScreenAxis(xScreen, horizontal)) ||
        (!yScreen.empty() && !ScreenAxis(yScreen, vertical)) || unit == 0.0 || !(rate > 0.0) ||
        lastFrame < firstFrame || points <= 0)
    {
        values.error = "parameters";
        return values;
    }
    values.unit = unit;
    values.unitName = units.empty() ? "mm" : units;
    const Mat3 axes = C3dSceneFromFile(horizontal, vertical);
    // The rate is a float: exact as the file holds it.
    values.period = 1.0 / rate;
    values.periodHalf = std::ldexp(values.period, -24);
    values.start = firstFrame / rate;
    values.startHalf = std::ldexp(values.start, -24);
    const bool floating = scale < 0.0;
    const size_t record = floating ? 16 : 8;
    const size_t frameSize = size_t(points) * record + size_t(analogs) * (floating ? 4 : 2);
    const int frames = lastFrame - firstFrame + 1;
    values.tracks.resize(size_t(points));
    for (int p = 0; p < points; ++p)
    {
        values.tracks[size_t(p)].index = p;
        values.tracks[size_t(p)].hasT = true;
        values.tracks[size_t(p)].occludable = true;
    }
    for (int f = 0; f < frames; ++f)
    {
        const size_t frame = data + size_t(f) * frameSize;
        if (frame + size_t(points) * record > bytes.size()) break;
        values.frames = f + 1;
        for (int p = 0; p < points; ++p)
        {
            const size_t at = frame + size_t(p) * record;
            double xyz[3];
            double half;
            bool invalid;
            if (floating)
            {
                for (int c = 0; c < 3; ++c)
                    xyz[c] = f32(at + 4 * size_t(c));
                invalid = f32(at + 12) < 0.0;
                half = 0.0;
            }
            else
            {
                for (int c = 0; c < 3; ++c)
                    xyz[c] = i16(at + 2 * size_t(c)) * scale;
                invalid = i16(at + 6) < 0;
                half = 0.5 * std::fabs(scale);
            }
            Sample sample;
            sample.present = true;
            sample.invalid = invalid;
            for (int r = 0; r < 3; ++r)
            {
                sample.t[r] = 0.0;
                for (int c = 0; c < 3; ++c)
                    sample.t[r] += axes.m[r][c] * xyz[c] * unit;
                // A float holds its value to half a step of its last bit.
                double step = half;
                for (int c = 0; c < 3; ++c)
                    if (floating && axes.m[r][c] != 0.0) step = std::ldexp(std::fabs(xyz[c]), -24);
                sample.tTolerance[r] = step * unit;
            }
            values.tracks[size_t(p)].frames.push_back(sample);
        }
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// BVH: the joints with their offsets and channels, then one row of channel values per frame. A
// position channel gives the joint's translation on its axis (the offset the others); the
// rotation channels turn in the order they are listed, the first outermost.

inline FileValues ReadBvh(const std::string& path)
{
    FileValues values;
    const std::vector<std::string> words = Words(ReadAll(path));
    struct Joint
    {
        std::string name;
        double offset[3] = {0, 0, 0};
        double offsetHalf[3] = {0, 0, 0};
        std::vector<int> channels; // 0-2 position X, Y, Z; 3-5 rotation X, Y, Z
    };
    std::vector<Joint> joints;
    std::vector<std::string> parents;
    size_t w = 0;
    const auto fail = [&](const char* why)
    {
        values.error = why;
        return values;
    };
    int frames = 0;
    Number frameTime;
    while (w < words.size())
    {
        const std::string word = words[w++];
        if (word == "ROOT" || word == "JOINT" || (word == "End" && w < words.size() && words[w] == "Site"))
        {
            if (w >= words.size()) return fail("a joint without a name");
            Joint joint;
            joint.name = word == "End" ? (parents.empty() ? "" : parents.back()) + "_End" : words[w];
            ++w;
            if (w >= words.size() || words[w++] != "{") return fail("{ expected");
            if (w + 3 >= words.size() || words[w++] != "OFFSET") return fail("OFFSET expected");
            for (int c = 0; c < 3; ++c)
            {
                const Number n = ParseNumber(words[w++]);
                joint.offset[c] = n.value;
                joint.offsetHalf[c] = n.half;
            }
            if (word != "End")
            {
                if (w + 1 >= words.size() || words[w++] != "CHANNELS") return fail("CHANNELS expected");
                const int count = std::atoi(words[w++].c_str());
                for (int k = 0; k < count && w < words.size(); ++k)
                {
                    const std::string& channel = words[w++];
                    const int axis = std::toupper(static_cast<unsigned char>(channel[0])) - 'X';
                    if (axis < 0 || axis > 2) return fail("an unknown channel");
                    joint.channels.push_back(Lower(channel).find("rotation") != std::string::npos ? 3 + axis
                                                                                                  : axis);
                }
            }
            parents.push_back(joint.name);
            joints.push_back(joint);
        }
        else if (word == "}")
        {
            if (!parents.empty()) parents.pop_back();
        }
        else if (word == "Frames:" && w < words.size())
            frames = std::atoi(words[w++].c_str());
        else if (word == "Time:" && w < words.size())
        {
            frameTime = ParseNumber(words[w++]);
            break;
        }
    }
    if (joints.empty() || frames <= 0 || !(frameTime.value > 0.0))
        return fail("no joints or no motion header");
    values.period = frameTime.value;
    values.periodHalf = frameTime.half;
    for (const Joint& joint : joints)
    {
        Track track;
        track.name = joint.name;
        track.hasT = track.hasR = true;
        values.tracks.push_back(track);
    }
    for (int f = 0; f < frames; ++f)
    {
        values.frames = f + 1;
        for (size_t j = 0; j < joints.size(); ++j)
        {
            const Joint& joint = joints[j];
            Sample sample;
            sample.present = true;
            for (int c = 0; c < 3; ++c)
            {
                sample.t[c] = joint.offset[c];
                sample.tTolerance[c] = joint.offsetHalf[c];
            }
            for (const int channel : joint.channels)
            {
                if (w >= words.size())
                {
                    values.frames = f;
                    return fail("a frame row is short");
                }
                const Number n = ParseNumber(words[w++]);
                if (channel < 3)
                {
                    sample.t[channel] = n.value;
                    sample.tTolerance[channel] = n.half;
                }
                else
                {
                    sample.r = Mul(sample.r, AxisRotation(channel - 3, n.value));
                    sample.rTolerance += n.half;
                }
            }
            values.tracks[j].frames.push_back(sample);
        }
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// AOA and MCD: "frames = F markers = M Hz = R", then X, Y, Z of each marker of each frame, one
// marker a line; a point of three exact zeros is no point.

inline FileValues ReadAoa(const std::string& path)
{
    FileValues values;
    const std::vector<std::string> words = Words(ReadAll(path));
    size_t w = 0;
    while (w < words.size() && Lower(words[w]) != "frames")
        ++w;
    if (w + 8 >= words.size())
    {
        values.error = "no header";
        return values;
    }
    const int frames = std::atoi(words[w + 2].c_str());
    const int markers = std::atoi(words[w + 5].c_str());
    const Number rate = ParseNumber(words[w + 8]);
    w += 9;
    if (!(rate.value > 0.0))
    {
        values.error = "no rate";
        return values;
    }
    values.period = 1.0 / rate.value;
    values.periodHalf = rate.half / (rate.value * rate.value);
    for (int m = 0; m < markers; ++m)
    {
        Track track;
        track.index = m;
        track.hasT = track.occludable = true;
        values.tracks.push_back(track);
    }
    for (int f = 0; f < frames && w + 3 * size_t(markers) <= words.size(); ++f)
    {
        values.frames = f + 1;
        for (int m = 0; m < markers; ++m)
        {
            Number xyz[3];
            for (int c = 0; c < 3; ++c)
                xyz[c] = ParseNumber(words[w++]);
            Sample sample;
            SetPoint(sample, xyz, 1.0);
            sample.invalid = xyz[0].value == 0.0 && xyz[1].value == 0.0 && xyz[2].value == 0.0;
            values.tracks[size_t(m)].frames.push_back(sample);
        }
    }
    return values;
}

// A segment's translation (scaled), Euler XYZ rotation and scaling (scaled) from nine numbers.
inline void SetTransform(Sample& sample, const Number* n, double unit, double scaleUnit)
{
    SetPoint(sample, n, unit);
    sample.r = EulerXYZ(n[3].value, n[4].value, n[5].value);
    sample.rTolerance = n[3].half + n[4].half + n[5].half;
    for (int c = 0; c < 3; ++c)
    {
        sample.s[c] = n[6 + c].value * scaleUnit;
        sample.sTolerance[c] = n[6 + c].half * scaleUnit;
    }
}

// ---------------------------------------------------------------------------------------------
// VPM: per segment "Segment:", "Frames:", "Frame Time:", the column and unit lines, then rows of
// translation (inches), Euler XYZ rotation (degrees) and scaling (percent).

inline FileValues ReadVpm(const std::string& path)
{
    FileValues values;
    values.unit = 2.54;
    values.unitName = "in";
    const std::vector<std::string> lines = Lines(ReadAll(path));
    for (size_t i = 0; i < lines.size();)
    {
        const std::vector<std::string> head = Words(lines[i]);
        if (head.size() < 2 || head[0] != "Segment:")
        {
            ++i;
            continue;
        }
        if (i + 4 >= lines.size()) break;
        Track track;
        track.name = head[1];
        track.hasT = track.hasR = track.hasS = true;
        const std::vector<std::string> count = Words(lines[i + 1]), time = Words(lines[i + 2]);
        const int frames = count.empty() ? 0 : std::atoi(count.back().c_str());
        const Number frameTime = time.empty() ? Number() : ParseNumber(time.back());
        if (values.tracks.empty())
        {
            values.period = frameTime.value;
            values.periodHalf = frameTime.half;
        }
        i += 5;
        for (int f = 0; f < frames && i < lines.size(); ++f, ++i)
        {
            const std::vector<std::string> row = Words(lines[i]);
            if (row.size() < 9) break;
            Number n[9];
            for (int k = 0; k < 9; ++k)
                n[k] = ParseNumber(row[size_t(k)]);
            Sample sample;
            SetTransform(sample, n, 2.54, 0.01);
            track.frames.push_back(sample);
            values.frames = std::max(values.frames, int(track.frames.size()));
        }
        values.tracks.push_back(track);
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// MOV: rows of the time and, per node, translation, Euler XYZ rotation and scaling (the groups the
// import takes by default).

inline FileValues ReadMov(const std::string& path)
{
    FileValues values;
    std::vector<std::vector<Number>> rows;
    for (const std::string& line : Lines(ReadAll(path)))
    {
        std::vector<Number> row;
        for (const std::string& word : Words(line))
            row.push_back(ParseNumber(word));
        if (!row.empty()) rows.push_back(row);
    }
    if (rows.empty())
    {
        values.error = "no rows";
        return values;
    }
    const size_t nodes = (rows[0].size() - 1) / 9;
    for (size_t k = 0; k < nodes; ++k)
    {
        Track track;
        track.index = int(k);
        track.hasT = track.hasR = track.hasS = true;
        values.tracks.push_back(track);
    }
    values.frames = int(rows.size());
    values.start = rows[0][0].value;
    values.startHalf = rows[0][0].half;
    if (rows.size() > 1)
    {
        values.period = (rows.back()[0].value - rows[0][0].value) / double(rows.size() - 1);
        values.periodHalf = (rows.back()[0].half + rows[0][0].half) / double(rows.size() - 1);
    }
    for (const std::vector<Number>& row : rows)
    {
        for (size_t k = 0; k < nodes; ++k)
        {
            Number n[9];
            for (size_t c = 0; c < 9; ++c)
                n[c] = 1 + 9 * k + c < row.size() ? row[1 + 9 * k + c] : Number{true, 0.0, 0.0};
            Sample sample;
            SetTransform(sample, n, 1.0, 1.0);
            values.tracks[k].frames.push_back(sample);
        }
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// BRD: a line per sensor and frame: frame, sensor, "P", X, Y, Z, "Q", a quaternion (x, y, z, w),
// seconds and microseconds. A sensor without a line in a frame has no value there.

inline FileValues ReadBrd(const std::string& path)
{
    FileValues values;
    struct Line
    {
        int frame;
        Number p[3];
        double q[4];
        double qHalf;
        Number seconds, microseconds;
    };
    std::map<int, std::map<int, Line>> sensors;
    int first = 0, last = -1;
    std::map<int, Line> firstOfFrame;
    for (const std::string& text : Lines(ReadAll(path)))
    {
        const std::vector<std::string> w = Words(text);
        if (w.size() < 13 || w[2] != "P" || w[6] != "Q") continue;
        Line line{};
        line.frame = std::atoi(w[0].c_str());
        for (int c = 0; c < 3; ++c)
            line.p[c] = ParseNumber(w[size_t(3 + c)]);
        for (int c = 0; c < 4; ++c)
        {
            const Number n = ParseNumber(w[size_t(7 + c)]);
            line.q[c] = n.value;
            line.qHalf = std::max(line.qHalf, n.half);
        }
        line.seconds = ParseNumber(w[11]);
        line.microseconds = ParseNumber(w[12]);
        if (sensors.empty() || line.frame < first) first = line.frame;
        if (sensors.empty() || line.frame > last) last = line.frame;
        firstOfFrame.emplace(line.frame, line);
        sensors[std::atoi(w[1].c_str())][line.frame] = line;
    }
    if (sensors.empty())
    {
        values.error = "no lines";
        return values;
    }
    // The time stamps of the first and last frames.
    const auto seconds = [](const Line& line) { return line.seconds.value + line.microseconds.value * 1e-6; };
    const auto half = [](const Line& line) { return line.seconds.half + line.microseconds.half * 1e-6; };
    values.frames = last - first + 1;
    values.start = seconds(firstOfFrame[first]);
    values.startHalf = half(firstOfFrame[first]);
    if (last > first)
    {
        values.period = (seconds(firstOfFrame[last]) - values.start) / (last - first);
        values.periodHalf = (half(firstOfFrame[last]) + values.startHalf) / (last - first);
    }
    int index = 0;
    for (const auto& [sensor, lines] : sensors)
    {
        Track track;
        track.index = index++;
        track.hasT = track.hasR = track.occludable = true;
        for (int f = first; f <= last; ++f)
        {
            Sample sample;
            const auto it = lines.find(f);
            if (it == lines.end())
                sample.present = sample.invalid = true;
            else
            {
                SetPoint(sample, it->second.p, 1.0);
                const double* q = it->second.q;
                sample.r = FromQuaternion(q[0], q[1], q[2], q[3]);
                // A quaternion component's step turns the rotation by at most twice as much.
                sample.rTolerance = 4.0 * it->second.qHalf * 180.0 / kPi;
            }
            track.frames.push_back(sample);
        }
        values.tracks.push_back(track);
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// Skeletons (HTR, ASF with AMC): each joint posed through its hierarchy, in world axes, with how
// exactly the file states it, compared with the node's global matrix.

inline Mat3 Transpose(const Mat3& a)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

inline double Length3(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// out = m v.
inline void Rotate(const Mat3& m, const double* v, double* out)
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = r[i];
}

// Turns about axes[0] by angles[0] first, then about axes[1], then about axes[2].
inline Mat3 Sequence(const int* axes, const double* angles)
{
    Mat3 r;
    for (int k = 0; k < 3; ++k)
        r = Mul(AxisRotation(axes[k], angles[k]), r);
    return r;
}

// A joint in one frame: its rotation and position in world axes, the half steps they are known to
// (degrees; scene units), and what Sample::depth and Sample::reach say.
struct SkeletonJoint
{
    Mat3 r;
    double p[3] = {0, 0, 0};
    double rHalf = 0.0, pHalf = 0.0, reach = 0.0;
    int depth = 0;
};

// The child of the joint: turned by the local rotation and moved by the local translation (both in
// the joint's axes); keyed when the child's node holds keys.
inline SkeletonJoint Posed(const SkeletonJoint& parent, const Mat3& rotation, double rHalf, const double* t,
                           double tHalf, bool keyed)
{
    SkeletonJoint j;
    Rotate(parent.r, t, j.p);
    for (int c = 0; c < 3; ++c)
        j.p[c] += parent.p[c];
    j.r = Mul(parent.r, rotation);
    const double length = Length3(t);
    j.rHalf = parent.rHalf + rHalf;
    // A single-precision key of the translation is off by half its last bit.
    j.pHalf = parent.pHalf + parent.rHalf * kPi / 180.0 * length + tHalf + std::ldexp(length, -24);
    j.reach = parent.reach + parent.depth * length;
    j.depth = parent.depth + (keyed ? 1 : 0);
    return j;
}

inline Sample JointSample(const SkeletonJoint& joint, const Mat3& rest)
{
    Sample sample;
    sample.present = true;
    for (int c = 0; c < 3; ++c)
    {
        sample.t[c] = joint.p[c];
        sample.tTolerance[c] = joint.pHalf;
    }
    sample.r = joint.r;
    sample.rTolerance = joint.rHalf;
    sample.depth = joint.depth;
    sample.reach = joint.reach;
    sample.rest = rest;
    return sample;
}

inline Track JointTrack(const std::string& name, bool rotation)
{
    Track track;
    track.name = name;
    track.hasT = track.global = true;
    track.hasR = rotation;
    return track;
}

// The joints' order of a hierarchy, parents first: indexes, or empty when a parent chain loops.
inline std::vector<int> ParentsFirst(const std::vector<int>& parent)
{
    std::vector<int> order;
    std::vector<char> placed(parent.size(), 0);
    for (bool moved = true; moved && order.size() < parent.size();)
    {
        moved = false;
        for (size_t i = 0; i < parent.size(); ++i)
            if (!placed[i] && (parent[i] < 0 || placed[size_t(parent[i])]))
            {
                placed[i] = 1;
                order.push_back(int(i));
                moved = true;
            }
    }
    if (order.size() < parent.size()) order.clear();
    return order;
}

// ---------------------------------------------------------------------------------------------
// HTR: a header (units, scale factor, Euler order, bone length axis, rate), segments and their
// parents, a base position per segment (translation in the parent's axes, rotation, bone length)
// and per segment one line per frame: translation and rotation from the base position, then a
// scale the format does not apply. An Euler order names the axes from the last turned to the
// first; a line's first angle turns about the axis turned first. A leaf's bone ends one bone
// length along the bone length axis: a joint "<segment>_End". A read that keys rotations relative
// to the rest (Track::restRelative) holds each segment's world rotation with its rest (the base
// rotations down its chain) taken out.

inline FileValues ReadHtr(const std::string& path)
{
    FileValues values;
    values.unit = 0.1;
    values.unitName = "mm";
    int frameCount = 0, rate = 0;
    int order[3] = {0, 1, 2};
    int boneAxis = 1;
    double lengthFactor = 0.1, angleFactor = 1.0, scale = 1.0;
    struct Segment
    {
        std::string name, parentName;
        int parent = -1;
        Number base[7];
        std::vector<std::vector<Number>> frames;
    };
    std::vector<Segment> segments;
    std::map<std::string, size_t> byName;
    std::string section;
    int framesOf = -1;
    for (const std::string& line : Lines(ReadAll(path)))
    {
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0][0] == '[')
        {
            section = Lower(w[0]);
            framesOf = -1;
            const auto found = byName.find(w[0].substr(1, w[0].size() - 2));
            if (section != "[header]" && section != "[segmentnames&hierarchy]" && section != "[baseposition]")
                framesOf = found == byName.end() ? -2 : int(found->second);
            continue;
        }
        if (section == "[header]" && w.size() >= 2)
        {
            const std::string key = Lower(w[0]), value = w[1];
            if (key == "numframes") frameCount = std::atoi(value.c_str());
            if (key == "dataframerate") rate = std::atoi(value.c_str());
            if (key == "eulerrotationorder" && value.size() == 3)
                for (int k = 0; k < 3; ++k)
                    order[k] = std::toupper(static_cast<unsigned char>(value[size_t(2 - k)])) - 'X';
            if (key == "calibrationunits")
            {
                values.unitName = Lower(value);
                values.unit = values.unitName == "cm" ? 1.0 : values.unitName == "in" ? 2.54 : 0.1;
            }
            if (key == "rotationunits") angleFactor = Lower(value) == "radians" ? 180.0 / kPi : 1.0;
            if (key == "bonelengthaxis") boneAxis = std::toupper(static_cast<unsigned char>(value[0])) - 'X';
            if (key == "scalefactor") scale = ParseNumber(value).value;
        }
        else if (section == "[segmentnames&hierarchy]" && w.size() >= 2)
        {
            byName.emplace(w[0], segments.size());
            segments.push_back({w[0], w[1], -1, {}, {}});
        }
        else if (section == "[baseposition]" && w.size() >= 8 && byName.count(w[0]))
        {
            for (int k = 0; k < 7; ++k)
                segments[byName[w[0]]].base[k] = ParseNumber(w[size_t(1 + k)]);
        }
        else if (framesOf >= 0 && w.size() >= 8)
        {
            std::vector<Number> row;
            for (size_t k = 1; k < 7; ++k)
                row.push_back(ParseNumber(w[k]));
            segments[size_t(framesOf)].frames.push_back(row);
        }
    }
    for (int k = 0; k < 3; ++k)
        if (order[k] < 0 || order[k] > 2) values.error = "Euler order";
    if (boneAxis < 0 || boneAxis > 2 || !(scale > 0.0)) values.error = "header";
    if (segments.empty() || frameCount <= 0 || rate <= 0) values.error = "no segments or frames";
    if (!values.error.empty()) return values;
    lengthFactor = values.unit / scale;
    values.frames = frameCount;
    values.period = 1.0 / rate;
    std::vector<int> parent;
    std::vector<char> leaf(segments.size(), 1);
    for (Segment& segment : segments)
    {
        const auto found = byName.find(segment.parentName);
        segment.parent = found == byName.end() ? -1 : int(found->second);
        if (segment.parent >= 0) leaf[size_t(segment.parent)] = 0;
        parent.push_back(segment.parent);
        if (int(segment.frames.size()) < frameCount) values.error = "a segment's frames are short";
        values.tracks.push_back(JointTrack(segment.name, true));
        values.tracks.back().restRelative = true;
    }
    const std::vector<int> posing = ParentsFirst(parent);
    if (posing.empty()) values.error = "a segment is its own ancestor";
    if (!values.error.empty()) return values;
    const size_t ends = values.tracks.size();
    for (size_t i = 0; i < segments.size(); ++i)
        if (leaf[i]) values.tracks.push_back(JointTrack(segments[i].name + "_End", false));

    // The local rotation of three angles (with half steps) and the segment's rotation at rest.
    const auto turn = [&](const Number* angles, double& half)
    {
        double a[3];
        for (int k = 0; k < 3; ++k)
        {
            a[k] = angles[k].value * angleFactor;
            half += angles[k].half * angleFactor;
        }
        return Sequence(order, a);
    };
    std::vector<Mat3> base(segments.size()), rest(segments.size());
    std::vector<double> baseHalf(segments.size(), 0.0);
    for (const int i : posing)
    {
        base[size_t(i)] = turn(segments[size_t(i)].base + 3, baseHalf[size_t(i)]);
        rest[size_t(i)] =
            parent[size_t(i)] < 0 ? base[size_t(i)] : Mul(rest[size_t(parent[size_t(i)])], base[size_t(i)]);
    }
    for (int f = 0; f < frameCount; ++f)
    {
        std::vector<SkeletonJoint> joints(segments.size());
        size_t end = ends;
        for (const int i : posing)
        {
            const Segment& segment = segments[size_t(i)];
            const std::vector<Number>& row = segment.frames[size_t(f)];
            double half = baseHalf[size_t(i)];
            // The line's rotation first, then the base rotation.
            const Mat3 local = Mul(base[size_t(i)], turn(row.data() + 3, half));
            double t[3], tHalf[3];
            for (int c = 0; c < 3; ++c)
            {
                t[c] = (row[size_t(c)].value + segment.base[c].value) * lengthFactor;
                tHalf[c] = (row[size_t(c)].half + segment.base[c].half) * lengthFactor;
            }
            const SkeletonJoint above =
                parent[size_t(i)] < 0 ? SkeletonJoint() : joints[size_t(parent[size_t(i)])];
            joints[size_t(i)] = Posed(above, local, half, t, Length3(tHalf), true);
            values.tracks[size_t(i)].frames.push_back(JointSample(joints[size_t(i)], rest[size_t(i)]));
        }
        for (size_t i = 0; i < segments.size(); ++i)
        {
            if (!leaf[i]) continue;
            double e[3] = {0, 0, 0};
            e[boneAxis] = segments[i].base[6].value * lengthFactor;
            const SkeletonJoint tip =
                Posed(joints[i], Mat3(), 0.0, e, segments[i].base[6].half * lengthFactor, false);
            values.tracks[end++].frames.push_back(JointSample(tip, Mat3()));
        }
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// ASF and AMC. The skeleton: units (length: file units per inch; angle), the root (the Euler order
// of its orientation, its DOFs, position and orientation), bones (a unit direction and a length
// in world axes, the bone's own axes as three angles and an Euler order, its DOFs) and the
// hierarchy. An Euler order keyword maps to the axis sequence its first value turns about first
// ("xyz" X, Y, Z; "zyx" Z, Y, X; "xzy" Y, X, Z; "yxz" X, Z, Y; "yzx" Z, X, Y; "zxy" Y, Z, X). A
// node's frame is its bone's axes. Each frame of the motion gives a bone's DOF values in the order
// the bone lists them: rotations turn about the bone's axes, the first listed first, translations
// move along them. A bone starts where its parent's bone vector ends (the root's children: the
// root's position from the root), carried by the parent's motion. Bones without DOFs are not
// nodes of the read; a bone with DOFs and no such bone below it ends in a joint "<bone>_End" when
// it has a length.

struct AsfBone
{
    std::string name;
    int parent = -1;
    std::vector<int> dofs;        // 0 tx, 1 ty, 2 tz, 3 rz, 4 ry, 5 rx
    double offset[3] = {0, 0, 0}; // the bone vector (the root: its position), scene units
    double offsetHalf = 0.0;
    Mat3 axes; // the bone's axes in world axes
    double axesHalf = 0.0;
    bool hasLength = false;
};

struct AsfSkeleton
{
    std::string error;
    double lengthFactor = 2.54; // centimetres per file length unit
    double angleFactor = 1.0;
    std::vector<AsfBone> bones; // the root first
};

inline int AsfDof(const std::string& word)
{
    static const char* const kDofs[] = {"tx", "ty", "tz", "rz", "ry", "rx"};
    for (int d = 0; d < 6; ++d)
        if (Lower(word) == kDofs[d]) return d;
    return -1;
}

// The bone's axes from three angles (from word `at`) and the order keyword after them.
inline bool AsfAxes(const std::vector<std::string>& w, size_t at, AsfBone& bone)
{
    static const char* const kKeys[] = {"xyz", "zyx", "xzy", "yxz", "yzx", "zxy"};
    static const int kSequences[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}, {2, 0, 1}, {1, 2, 0}};
    if (w.size() < at + 4) return false;
    double angles[3];
    for (int k = 0; k < 3; ++k)
    {
        const Number n = ParseNumber(w[at + size_t(k)]);
        angles[k] = n.value;
        bone.axesHalf += n.half;
    }
    for (int k = 0; k < 6; ++k)
        if (Lower(w[at + 3]) == kKeys[k])
        {
            bone.axes = Sequence(kSequences[k], angles);
            return true;
        }
    return false;
}

// The words of each line that holds any, commas and parentheses counting as blanks; no comments.
inline std::vector<std::vector<std::string>> AcclaimLines(const std::string& path)
{
    std::vector<std::vector<std::string>> lines;
    for (std::string line : Lines(ReadAll(path)))
    {
        for (char& c : line)
            if (c == ',' || c == '(' || c == ')') c = ' ';
        std::vector<std::string> w = Words(line);
        if (!w.empty() && w[0][0] != '#') lines.push_back(std::move(w));
    }
    return lines;
}

inline AsfSkeleton ReadAsfSkeleton(const std::string& path)
{
    AsfSkeleton skeleton;
    skeleton.bones.push_back({});
    skeleton.bones[0].name = "root";
    std::string section;
    AsfBone bone;
    bool inBone = false;
    double direction[3] = {0, 0, 0}, directionHalf = 0.0;
    Number length;
    std::map<std::string, int> byName{{"root", 0}};
    std::vector<std::vector<std::string>> hierarchy;
    std::string rootOrder = "xyz";
    std::vector<std::string> rootOrientation;
    for (const std::vector<std::string>& w : AcclaimLines(path))
    {
        const std::string key = Lower(w[0]);
        if (key[0] == ':')
        {
            section = key;
            continue;
        }
        if (section == ":units" && w.size() >= 2)
        {
            const double unit = ParseNumber(w[1]).value;
            // A length unit that cannot be read leaves the one before.
            if (key == "length" && unit > 0.0) skeleton.lengthFactor = 2.54 / unit;
            if (key == "angle") skeleton.angleFactor = Lower(w[1]) == "rad" ? 180.0 / kPi : 1.0;
        }
        else if (section == ":root")
        {
            AsfBone& root = skeleton.bones[0];
            if (key == "order")
                for (size_t k = 1; k < w.size(); ++k)
                    root.dofs.push_back(AsfDof(w[k]));
            if (key == "position" && w.size() >= 4)
                for (int c = 0; c < 3; ++c)
                {
                    // Taken as it stands: the root's position is not scaled by the length unit.
                    const Number n = ParseNumber(w[size_t(1 + c)]);
                    root.offset[c] = n.value;
                    root.offsetHalf += n.half;
                }
            if (key == "axis" && w.size() >= 2) rootOrder = w[1];
            if (key == "orientation") rootOrientation = w;
        }
        else if (section == ":bonedata")
        {
            if (key == "begin")
            {
                bone = AsfBone();
                inBone = true;
                direction[0] = direction[1] = direction[2] = directionHalf = 0.0;
                length = Number();
            }
            else if (key == "end" && inBone)
            {
                inBone = false;
                const double norm = Length3(direction);
                for (int c = 0; c < 3; ++c)
                    bone.offset[c] =
                        norm > 0.0 ? direction[c] / norm * length.value * skeleton.lengthFactor : 0.0;
                bone.hasLength = norm > 0.0 && length.value > 0.0;
                bone.offsetHalf = (length.half + (norm > 0.0 ? length.value * directionHalf / norm : 0.0)) *
                                  skeleton.lengthFactor;
                bone.parent = 0;
                byName.emplace(bone.name, int(skeleton.bones.size()));
                skeleton.bones.push_back(bone);
            }
            else if (key == "name" && w.size() >= 2)
                bone.name = w[1];
            else if (key == "direction" && w.size() >= 4)
                for (int c = 0; c < 3; ++c)
                {
                    const Number n = ParseNumber(w[size_t(1 + c)]);
                    direction[c] = n.value;
                    directionHalf += n.half;
                }
            else if (key == "length" && w.size() >= 2)
                length = ParseNumber(w[1]);
            else if (key == "axis" && !AsfAxes(w, 1, bone))
                skeleton.error = "a bone's axis";
            else if (key == "dof")
                for (size_t k = 1; k < w.size() && AsfDof(w[k]) >= 0; ++k)
                    bone.dofs.push_back(AsfDof(w[k]));
        }
        else if (section == ":hierarchy" && key != "begin" && key != "end")
            hierarchy.push_back(w);
    }
    rootOrientation.resize(4, "0");
    rootOrientation.push_back(rootOrder);
    if (!AsfAxes(rootOrientation, 1, skeleton.bones[0])) skeleton.error = "the root's orientation";
    // A child already moved under a parent stays there; the root's lines change nothing.
    std::vector<char> moved(skeleton.bones.size(), 0);
    for (const std::vector<std::string>& line : hierarchy)
    {
        const auto parent = byName.find(line[0]);
        if (parent == byName.end())
        {
            skeleton.error = "a parent that is no bone";
            break;
        }
        if (parent->second == 0) continue;
        for (size_t k = 1; k < line.size(); ++k)
        {
            const auto child = byName.find(line[k]);
            if (child == byName.end()) skeleton.error = "a child that is no bone";
            if (child == byName.end() || moved[size_t(child->second)]) continue;
            skeleton.bones[size_t(child->second)].parent = parent->second;
            moved[size_t(child->second)] = 1;
        }
    }
    for (int dof : skeleton.bones[0].dofs)
        if (dof < 0) skeleton.error = "a root DOF";
    return skeleton;
}

// The bones that are nodes of a read (the root and the bones with DOFs) and the leaves among them
// that end in a joint.
inline void AsfTracks(const AsfSkeleton& skeleton, FileValues& values, std::vector<int>& nodes,
                      std::vector<int>& ends)
{
    const size_t n = skeleton.bones.size();
    std::vector<char> movingBelow(n, 0);
    for (size_t i = n; i-- > 1;)
        for (int at = skeleton.bones[i].parent; at >= 0 && !skeleton.bones[i].dofs.empty();
             at = skeleton.bones[size_t(at)].parent)
            movingBelow[size_t(at)] = 1;
    for (size_t i = 0; i < n; ++i)
    {
        const AsfBone& bone = skeleton.bones[i];
        if (i > 0 && bone.dofs.empty()) continue;
        nodes.push_back(int(i));
        values.tracks.push_back(JointTrack(bone.name, true));
    }
    for (size_t i = 1; i < n; ++i)
        if (!skeleton.bones[i].dofs.empty() && !movingBelow[i] && skeleton.bones[i].hasLength)
        {
            ends.push_back(int(i));
            values.tracks.push_back(JointTrack(skeleton.bones[i].name + "_End", false));
        }
}

// Every bone posed by its DOF values (values[i] empty: at rest), parents first; with the joints at
// the bones' ends appended to the tracks' frames.
inline void AsfPose(const AsfSkeleton& skeleton, const std::vector<int>& posing,
                    const std::vector<std::vector<Number>>& values, const std::vector<int>& nodes,
                    const std::vector<int>& ends, FileValues& out)
{
    std::vector<SkeletonJoint> joints(skeleton.bones.size());
    for (const int i : posing)
    {
        const AsfBone& bone = skeleton.bones[size_t(i)];
        const std::vector<Number>& dofs = values[size_t(i)];
        Mat3 motion;
        double moved[3] = {0, 0, 0}, rHalf = bone.axesHalf, tHalf = 0.0;
        for (size_t k = 0; k < bone.dofs.size() && k < dofs.size(); ++k)
        {
            const int dof = bone.dofs[k];
            if (dof < 3)
            {
                moved[dof] += dofs[k].value * skeleton.lengthFactor;
                tHalf += dofs[k].half * skeleton.lengthFactor;
                continue;
            }
            motion = Mul(AxisRotation(5 - dof, dofs[k].value * skeleton.angleFactor), motion);
            rHalf += dofs[k].half * skeleton.angleFactor;
        }
        // The bone's frame: its axes turned by its motion, in its parent's frame.
        const bool keyed = !bone.dofs.empty();
        double t[3];
        if (bone.parent < 0)
        {
            const bool translated =
                std::any_of(bone.dofs.begin(), bone.dofs.end(), [](int d) { return d < 3; });
            Rotate(bone.axes, moved, t);
            if (!translated)
                for (int c = 0; c < 3; ++c)
                    t[c] = bone.offset[c];
            joints[size_t(i)] = Posed(SkeletonJoint(), Mul(bone.axes, motion), rHalf, t,
                                      tHalf + (translated ? 0.0 : bone.offsetHalf), keyed);
            continue;
        }
        const AsfBone& parent = skeleton.bones[size_t(bone.parent)];
        const Mat3 parentInverse = Transpose(parent.axes);
        Rotate(bone.axes, moved, t);
        for (int c = 0; c < 3; ++c)
            t[c] += parent.offset[c];
        Rotate(parentInverse, t, t);
        joints[size_t(i)] = Posed(joints[size_t(bone.parent)], Mul(parentInverse, Mul(bone.axes, motion)),
                                  rHalf + parent.axesHalf, t, tHalf + parent.offsetHalf, keyed);
    }
    for (size_t k = 0; k < nodes.size(); ++k)
        out.tracks[k].frames.push_back(JointSample(joints[size_t(nodes[k])], Mat3()));
    for (size_t k = 0; k < ends.size(); ++k)
    {
        const AsfBone& bone = skeleton.bones[size_t(ends[k])];
        double t[3];
        Rotate(Transpose(bone.axes), bone.offset, t);
        const SkeletonJoint tip =
            Posed(joints[size_t(ends[k])], Mat3(), bone.axesHalf, t, bone.offsetHalf, false);
        out.tracks[nodes.size() + k].frames.push_back(JointSample(tip, Mat3()));
    }
}

// The skeleton at rest: one frame, every DOF 0.
inline FileValues ReadAsf(const std::string& path)
{
    FileValues values;
    values.unitName = "cm";
    const AsfSkeleton skeleton = ReadAsfSkeleton(path);
    std::vector<int> parent;
    for (const AsfBone& bone : skeleton.bones)
        parent.push_back(bone.parent);
    const std::vector<int> posing = ParentsFirst(parent);
    values.error = skeleton.error.empty() && posing.empty() ? "a bone is its own ancestor" : skeleton.error;
    if (!values.error.empty()) return values;
    values.rest = true;
    values.frames = 1;
    std::vector<int> nodes, ends;
    AsfTracks(skeleton, values, nodes, ends);
    AsfPose(skeleton, posing, std::vector<std::vector<Number>>(skeleton.bones.size()), nodes, ends, values);
    return values;
}

// The extension of the file a motion file of the extension is read onto: "asf" for "amc".
inline std::string SkeletonExtensionOf(const std::string& extension)
{
    return Lower(extension) == "amc" ? "asf" : "";
}

// The skeleton file of a motion file: the ASF file of the same name beside it, else the only ASF
// file in its folder.
inline std::string AsfBeside(const std::string& path)
{
    std::filesystem::path same(path);
    for (const char* extension : {".asf", ".ASF"})
        if (std::filesystem::exists(same.replace_extension(extension))) return same.string();
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), error))
        if (Lower(entry.path().extension().string()) == ".asf") found.push_back(entry.path().string());
    return found.size() == 1 ? found[0] : "";
}

// AMC: ":SAMPLES-PER-SECOND" (the rate), ":FRAME-RANGE first-last" (the first frame's time and
// at most that many frames), then frames: a line of the frame number f (at the first frame's time
// plus f - 1 frames), then a line per bone: its name and its DOF values. A bone a frame leaves out
// has no value there, nor have the bones below it.
inline FileValues ReadAmc(const std::string& path)
{
    FileValues values;
    values.skeleton = AsfBeside(path);
    if (values.skeleton.empty())
    {
        values.error = "no ASF file beside it";
        return values;
    }
    const AsfSkeleton skeleton = ReadAsfSkeleton(values.skeleton);
    std::vector<int> parent;
    std::map<std::string, int> byName;
    for (const AsfBone& bone : skeleton.bones)
    {
        byName.emplace(bone.name, int(parent.size()));
        parent.push_back(bone.parent);
    }
    const std::vector<int> posing = ParentsFirst(parent);
    values.error = skeleton.error.empty() && posing.empty() ? "a bone is its own ancestor" : skeleton.error;
    if (!values.error.empty()) return values;
    std::vector<int> nodes, ends;
    AsfTracks(skeleton, values, nodes, ends);

    Number rate;
    int first = 0, limit = -1;
    struct Frame
    {
        int number;
        std::vector<std::vector<Number>> values;
    };
    std::vector<Frame> frames;
    for (const std::vector<std::string>& w : AcclaimLines(path))
    {
        const std::string key = Lower(w[0]);
        if (key == ":samples-per-second" && w.size() >= 2) rate = ParseNumber(w[1]);
        if (key == ":frame-range" && w.size() >= 2)
        {
            const std::string range = w[1] + (w.size() >= 3 ? w[2] : "") + (w.size() >= 4 ? w[3] : "");
            const size_t dash = range.find('-', 1);
            const int a = std::atoi(range.c_str());
            const int b = dash == std::string::npos ? a - 1 : std::atoi(range.c_str() + dash + 1);
            if (b >= a)
            {
                first = a;
                limit = b - a + 1;
            }
        }
        if (key[0] == ':') continue;
        if (ParseNumber(w[0]).ok)
        {
            frames.push_back(
                {std::atoi(w[0].c_str()), std::vector<std::vector<Number>>(skeleton.bones.size())});
            continue;
        }
        const auto bone = byName.find(w[0]);
        if (frames.empty() || bone == byName.end()) continue;
        std::vector<Number>& dofs = frames.back().values[size_t(bone->second)];
        for (size_t k = 1; k < w.size() && k <= 6; ++k)
            dofs.push_back(ParseNumber(w[k]));
        // A bone line gives 0 for the DOFs it leaves out.
        dofs.resize(std::max<size_t>(dofs.size(), 1), Number{true, 0.0, 0.0});
    }
    if (limit >= 0 && int(frames.size()) > limit) frames.resize(size_t(limit));
    if (frames.empty())
    {
        values.error = "no frames";
        return values;
    }
    values.frames = int(frames.size());
    if (rate.value > 0.0)
    {
        values.period = 1.0 / rate.value;
        values.periodHalf = rate.half / (rate.value * rate.value);
    }
    else
        values.periodHalf = values.startHalf = 1e9; // the rate the read takes is not the file's
    values.start = first * values.period;
    values.startHalf += std::abs(first) * values.periodHalf;
    for (Track& track : values.tracks)
        track.frames.resize(size_t(values.frames));
    for (const Frame& frame : frames)
    {
        const int index = frame.number - 1;
        if (index < 0 || index >= values.frames) continue;
        FileValues posed;
        posed.tracks = std::vector<Track>(values.tracks.size());
        AsfPose(skeleton, posing, frame.values, nodes, ends, posed);
        // A bone the frame leaves out moves as the read's curves make it between other frames.
        std::vector<char> missing(skeleton.bones.size(), 0);
        for (const int i : posing)
            missing[size_t(i)] =
                (!skeleton.bones[size_t(i)].dofs.empty() && frame.values[size_t(i)].empty()) ||
                (parent[size_t(i)] >= 0 && missing[size_t(parent[size_t(i)])]);
        for (size_t k = 0; k < values.tracks.size(); ++k)
        {
            const int bone = k < nodes.size() ? nodes[k] : ends[k - nodes.size()];
            if (!missing[size_t(bone)]) values.tracks[k].frames[size_t(index)] = posed.tracks[k].frames[0];
        }
    }
    return values;
}

// Whether the tests read the values of files of the path's extension.
inline bool HasValueReading(const std::string& path)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    for (const char* known :
         {".trc", ".c3d", ".bvh", ".aoa", ".mcd", ".vpm", ".mov", ".brd", ".htr", ".asf", ".amc"})
        if (extension == known) return true;
    return false;
}

// The values of a file by its extension; an error for a kind the tests do not read.
inline FileValues ReadValues(const std::string& path)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    if (extension == ".trc") return ReadTrc(path);
    if (extension == ".c3d") return ReadC3d(path);
    if (extension == ".bvh") return ReadBvh(path);
    if (extension == ".aoa" || extension == ".mcd") return ReadAoa(path);
    if (extension == ".vpm") return ReadVpm(path);
    if (extension == ".mov") return ReadMov(path);
    if (extension == ".brd") return ReadBrd(path);
    if (extension == ".htr") return ReadHtr(path);
    if (extension == ".asf") return ReadAsf(path);
    if (extension == ".amc") return ReadAmc(path);
    FileValues values;
    values.error = "no reading of its values";
    return values;
}

} // namespace motionfilevalues

// The C3D marker file: what the parameters mean for the scene, the frames, and the written file.
#include "mocap/yryxfilevicon.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/yhelpers.h"
#include "io/ystreamoptionsmotion.h"
#include "mocap/yryxmotiontextio.h"

namespace ryxsdk_600
{

namespace
{

// A screen axis ("+X", "-z", "Y") as a signed file axis number (1 X, 2 Y, 3 Z); 0 when it names none.
int ScreenAxis(const char* text, int64_t count)
{
    // The text comes with a length and need not end in a null, so k is checked against count
    // before each look. "-z" gives -3 and "Y" gives 2; whatever follows the letter is passed over,
    // so "+X  " still gives 1.
    int k = 0, sign = 1;
    if (k < count && (text[k] == '+' || text[k] == '-')) sign = text[k++] == '-' ? -1 : 1;
    if (k >= count) return 0;
    const int letter = YAsciiToUpper(text[k]);
    return letter == 'X' ? sign : letter == 'Y' ? 2 * sign : letter == 'Z' ? 3 * sign : 0;
}

bool IsNamed(const YViconParameter& parameter, const char* name)
{
    return std::strcmp(parameter.GetName(), name) == 0;
}

// The characters of a character array, or null.
const char* CharsOf(const YViconParameter& parameter, int64_t& count)
{
    // count is set only when characters are returned. Callers must stay within it, because nothing
    // here ends the text with a null.
    const YViconArray* array = parameter.GetArray();
    if (!array || !array->IsValid() || array->GetType() != YViconArray::eCharacter) return nullptr;
    count = array->GetCount();
    return array->GetChars();
}

// Whether a read takes the entry's value: the point group's labels and units, the screen axes and
// the time code.
bool IsTaken(const YViconParameter& parameter, int pointGroup)
{
    // LABELS and UNITS count only under the point group's id, while the screen axes and the time
    // code count under any group. USES_PREFIXES is left out because the read looks at its presence
    // and not at its value.
    if (!parameter.IsParameter()) return false;
    if (IsNamed(parameter, "LABELS") || IsNamed(parameter, "UNITS")) return parameter.Id() == pointGroup;
    return IsNamed(parameter, "X_SCREEN") || IsNamed(parameter, "Y_SCREEN") ||
           IsNamed(parameter, "TIMECODES");
}

} // namespace

YRyxFileVicon::YRyxFileVicon() = default;

YRyxFileVicon::~YRyxFileVicon()
{
    // A file left unclosed (before its footer, or by a write that stopped after it) is never put in
    // place of the old one: only Close does that.
    if (IsWriting()) AbandonOutput();
    Close();
}

int YRyxFileVicon::Open(const char* path, const char* mode)
{
    // The object can be reused: whatever is still open is closed first, and an output goes through
    // CloseOutput just as in an explicit Close. The fields of the last read are reset only after
    // that.
    Close();
    if (!path || !mode) return 1;
    m_failedAt = -1;
    m_cause.Empty();
    m_refused = false;
    m_finished = false;
    if (std::strchr(mode, 'w')) return OpenOutput(path) ? 0 : 1;
    // A folder or a pipe is no file to read: errno says why.
    m_input = YOpenRegularFile(path);
    if (!m_input) return 1;
    SetInput(m_input);
    return 0;
}

int YRyxFileVicon::Close()
{
    // Returns 0 when something was closed properly and 1 otherwise, also when nothing was open, so
    // a second Close after a read gives 1.
    if (IsWriting()) return CloseOutput() ? 0 : 1;
    if (!m_input) return 1;
    const int result = std::fclose(m_input) == 0 ? 0 : 1;
    m_input = nullptr;
    // Open handed the same FILE pointer to the base, which must not keep it once it is closed.
    SetInput(nullptr);
    return result;
}

YString YRyxFileVicon::GetReadPosition()
{
    // The offset stored by a failed step wins over the current position, because the reader may
    // have moved past the place that caused the failure.
    const int64_t at = m_failedAt >= 0 ? m_failedAt : std::max<int64_t>(0, ReadPosition());
    return YString(("byte " + std::to_string(at)).c_str());
}

YString YRyxFileVicon::GetNamesPosition()
{
    return m_labelsAt >= 0 ? YString(("byte " + std::to_string(m_labelsAt)).c_str()) : YString();
}

bool YRyxFileVicon::ReadHeader(int& markerCount, YTime& start, int& frameCount, double& frameRate, double& scale)
{
    m_failedAt = -1;
    m_cause.Empty();
    m_otherKind = false;
    if (!m_input) return false;
    // The one-argument overload belongs to the base class. The checks below work on the header
    // members, so it has to succeed before any of them is looked at.
    if (!ReadHeader(m_input))
    {
        m_failedAt = GetHeaderFaultAt();
        m_cause = GetHeaderFault();
        m_otherKind = IsHeaderMarkFault();
        return false;
    }
    if (m_pointCount <= 0)
    {
        m_failedAt = 2; // the second word
        m_cause = kYRyxNoPoint;
        return false;
    }
    // Both ends count: frames 1 to 100 make 100. A last frame just before the first one gives 0,
    // which is also what FirstFrameOf produces for an empty take.
    const int frames = m_lastFrame - m_firstFrame + 1;
    if (frames == 0)
    {
        m_failedAt = 8; // the fifth word, the last frame
        m_cause = kYRyxNoFrame;
        return false;
    }
    // Every point of every frame must be in the file before anything is sized by the counts.
    const int64_t data = int64_t(m_dataStart - 1) * kBlockSize;
    // A negative scale marks floating point data with four 4-byte values per point; otherwise a
    // point is four 2-byte words. The product below is taken in 64 bits: 30000 points over 10000
    // frames at 16 bytes are 4.8 billion bytes, too many for a 32-bit int.
    const int64_t record = m_scale < 0.0f ? 16 : 8;
    if (frames < 0 || int64_t(m_pointCount) * frames * record > m_fileSize - data)
    {
        m_failedAt = data;
        m_cause = frames < 0 ? "the last frame comes before the first" : "the frames run past the end of the file";
        return false;
    }
    markerCount = m_pointCount;
    start = YRyxFrameTime(double(m_firstFrame), double(m_frameRate));
    frameCount = frames;
    frameRate = m_frameRate;
    // The caller has nothing left to scale: DecodeFrame already applies the header's scale and the
    // unit factor to each point.
    scale = 1.0;
    // Block numbers in the header start at 1 and Goto counts from 0, here as for the data section.
    Goto(m_parameterBlock - 1);
    return true;
}

void YRyxFileVicon::SceneAxesFromScreen(int horizontal, int vertical, int* sceneAxes)
{
    // A horizontal axis along the vertical one turns nothing: the first of +X and +Y across it.
    if (std::abs(horizontal) == std::abs(vertical)) horizontal = std::abs(vertical) == 1 ? 2 : 1;
    // The axis must be 1 to 3 or its negative, since it is used as an index: -3 gives (0, 0, -1),
    // while 0 would write before the array.
    const auto direction = [](int axis, double* v)
    {
        v[0] = v[1] = v[2] = 0.0;
        v[std::abs(axis) - 1] = axis < 0 ? -1.0 : 1.0;
    };
    double a[3], b[3];
    direction(horizontal, a);
    direction(vertical, b);
    // Scene x is the screen's horizontal axis reversed, y its vertical axis, z = y x x.
    const double c[3] = {b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
    // With +X across and +Z up, a is (1, 0, 0), b is (0, 0, 1) and c is (0, 1, 0), so the result
    // is {-1, 3, 2}: scene x is file -x, scene y is file z and scene z is file y.
    sceneAxes[0] = -horizontal;
    sceneAxes[1] = vertical;
    // The two directions are perpendicular by now, so exactly one component of c is nonzero and
    // the third entry is set once.
    for (int k = 0; k < 3; ++k)
        if (c[k] != 0.0) sceneAxes[2] = c[k] > 0.0 ? k + 1 : -(k + 1);
}

bool YRyxFileVicon::ReadAnimationHeader(YArrayTemplate<YString*>& names, bool keepActorPrefix)
{
    // These defaults hold for a file that lacks the parameters: +X across, +Z up, and millimetres,
    // which the factor 0.1 turns into centimetres. They are set on each call so that nothing
    // remains from a file read before.
    int horizontal = 1, vertical = 3;
    m_unitFactor = 0.1;
    m_pointGroup = 1;
    m_usesPrefixes = false;
    if (!StartParameterWalk())
    {
        m_failedAt = int64_t(m_parameterBlock - 1) * kBlockSize;
        m_cause = "the parameter section lies past the end of the file";
        return false;
    }
    // The whole section first: a writer may list another group's parameters, or the point group's
    // own, before the group POINT itself.
    std::vector<std::unique_ptr<YViconParameter>> entries;
    std::vector<int64_t> starts;
    m_labelsAt = -1;
    // The position is taken before each entry is parsed, so starts[k] is the byte where entries[k]
    // begins. Both lists must stay in step for the error positions.
    for (int64_t at = ReadPosition(); YViconParameter* parameter = GetParameter(); at = ReadPosition())
    {
        entries.emplace_back(parameter);
        starts.push_back(at);
        if (IsNamed(*parameter, "POINT")) m_pointGroup = parameter->Id();
    }
    if (entries.empty())
    {
        m_cause = "no parameters";
        return false;
    }
    // A damaged entry refuses the file when the walk ended at it, losing what follows, or when its
    // value is one the read takes.
    for (size_t k = 0; k < entries.size(); ++k)
    {
        const YViconParameter& entry = *entries[k];
        // An entry with a fault is passed over only if the walk could go on behind it and its
        // value is not one the read takes.
        if (entry.GetFault().empty() || (!entry.HasOffsetFault() && !IsTaken(entry, m_pointGroup))) continue;
        m_failedAt = starts[k];
        m_cause = entry.IsGroup() ? "group " : "parameter ";
        m_cause += entry.GetName();
        m_cause += ": ";
        m_cause += entry.GetFault().c_str();
        return false;
    }
    for (size_t k = 0; k < entries.size(); ++k)
    {
        const std::unique_ptr<YViconParameter>& parameter = entries[k];
        int64_t count = 0;
        if (IsNamed(*parameter, "LABELS"))
        {
            const YViconArray* array = parameter->GetArray();
            if (!parameter->IsParameter() || parameter->Id() != m_pointGroup || !CharsOf(*parameter, count)) continue;
            if (m_labelsAt < 0) m_labelsAt = starts[k];
            // One label per row; a one-dimensional array is a single label.
            const bool table = array->GetDimensions() >= 2;
            const int rows = table ? array->GetSize(0) : 1;
            // The smallest of the table's rows, 255 and the caller's name count is used, so
            // neither the table nor names is overrun. Markers beyond it get a number as their name
            // below.
            const int taken = std::min({rows, 255, names.GetCount()});
            for (int i = 0; i < taken; ++i)
            {
                // A name that is already set stays, so the first label found for a marker wins and
                // a later LABELS entry can only fill gaps.
                if (!names[i]->IsEmpty()) continue;
                const YViconArray row = (*array)[table ? i : -1];
                const char* chars = table ? row.GetChars() : array->GetChars();
                const int64_t length = table ? row.GetCount() : array->GetCount();
                std::string label(chars ? chars : "", size_t(chars ? length : 0));
                // The assignment cuts the label at its first null character, and the loop then
                // drops the blanks that pad the row: "LFHD    " becomes "LFHD". A label of blanks
                // only ends up empty and is numbered later.
                label = label.c_str();
                while (!label.empty() && label.back() == ' ')
                    label.pop_back();
                *names[i] = label.c_str();
            }
        }
        else if (IsNamed(*parameter, "USES_PREFIXES"))
        {
            if (keepActorPrefix) m_usesPrefixes = true;
        }
        else if (IsNamed(*parameter, "UNITS"))
        {
            // Other groups' units (an analog channel's "mV") say nothing of the points.
            if (parameter->Id() != m_pointGroup || !parameter->IsParameter()) continue;
            const char* units = CharsOf(*parameter, count);
            if (!units || count < 1) continue;
            // The unit multiplies the 0.1 set above: "cm" gives 1, "in" gives 2.54 and "ft" gives
            // 30.48. An unknown first letter leaves the points in millimetres.
            switch (YAsciiToLower(units[0]))
            {
            case 'c':
                m_unitFactor *= 10.0;
                break;
            case 'f':
                m_unitFactor *= 304.8;
                break;
            case 'i':
                m_unitFactor *= 25.4;
                break;
            case 'm':
                // The second letter tells "mm", which keeps 0.1, from "m", which gives 100. The
                // length is checked first because a single character may be all there is.
                if (count < 2 || YAsciiToLower(units[1]) != 'm') m_unitFactor *= 1000.0;
                break;
            default:
                break;
            }
        }
        else if (IsNamed(*parameter, "X_SCREEN") || IsNamed(*parameter, "Y_SCREEN"))
        {
            const char* text = CharsOf(*parameter, count);
            const int axis = text ? ScreenAxis(text, count) : 0;
            // Text that names no axis leaves the default in place, so both values passed to
            // SceneAxesFromScreen are valid axis numbers.
            if (axis == 0) continue;
            (IsNamed(*parameter, "X_SCREEN") ? horizontal : vertical) = axis;
        }
    }
    // This waits until all entries are seen, as the two screen axes depend on each other and may
    // come in either order.
    SceneAxesFromScreen(horizontal, vertical, m_sceneAxes);
    for (int i = 0; i < names.GetCount(); ++i)
    {
        YString& name = *names[i];
        if (name.IsEmpty())
        {
            char number[16];
            // The number is the marker's index from 0, so the thirteenth marker without a label is
            // called "0012".
            std::snprintf(number, sizeof number, "%04d", i);
            name = number;
        }
        std::string text = name.ToChars();
        if (!m_usesPrefixes)
        {
            // Only the part up to the first colon is the prefix: "Actor:LFHD" becomes "LFHD", or
            // "Actor_LFHD" when prefixes are kept. Further colons turn into underscores in both
            // cases.
            const size_t colon = text.find(':');
            if (colon != std::string::npos) text.erase(0, colon + 1);
        }
        std::replace(text.begin(), text.end(), ':', '_');
        name = text.c_str();
    }
    // ReadAnimationFrame reads on from the current position, so the reader must be left at the
    // first data block.
    Goto(m_dataStart - 1);
    return true;
}

void YRyxFileVicon::Place(const YViconDataRecord& record, YArrayTemplate<YRyxVector4>& points) const
{
    const double file[3] = {record.x, record.y, record.z};
    double scene[3];
    for (int k = 0; k < 3; ++k)
    {
        // The axis number picks the file coordinate and its sign the direction: with {-1, 3, 2}
        // the file point (10, 20, 30) becomes the scene point (-10, 30, 20).
        const double value = file[(std::abs(m_sceneAxes[k]) - 1) % 3];
        scene[k] = m_sceneAxes[k] < 0 ? -value : value;
    }
    // The fourth component carries the occlusion, 1 for a hidden marker and 0 for a seen one;
    // PrintAnimationFrame reads it the same way.
    points.Add(YRyxVector4(scene[0], scene[1], scene[2], record.valid ? 0.0 : 1.0));
}

bool YRyxFileVicon::DecodeFrame(YArrayTemplate<YRyxVector4>& points, int markerCount)
{
    const bool floating = m_scale < 0.0f;
    const int size = floating ? 16 : 8;
    // Integer coordinates are counts that need the header's scale and the unit. Floating point
    // ones are already scaled, and their negative scale is only a mark, so it must not be
    // multiplied in.
    const double factor = floating ? m_unitFactor : double(m_scale) * m_unitFactor;
    const bool same = m_processor == m_hostType;
    // Shorts differ only in byte order, so they are swapped when exactly one side is eViconMips.
    // Floats also differ in format and are converted whenever the two types are not the same.
    const bool swapShorts = (m_processor == eViconMips) != (m_hostType == eViconMips);
    YViconDataRecord record;
    for (int i = 0; i < markerCount; ++i)
    {
        // A record inside the buffer is decoded in place; one across two blocks goes value by value.
        if (m_eof || m_count - m_pos < size)
        {
            if (!record.Read(*this, m_scale, 0, m_unitFactor)) return false;
            Place(record, points);
            continue;
        }
        const unsigned char* p = m_buffer + m_pos;
        m_pos += size;
        if (floating)
        {
            float v[4];
            // The bytes are copied because p can lie at an address that is not aligned for a
            // float.
            if (same)
                std::memcpy(v, p, sizeof v);
            else
                for (int k = 0; k < 4; ++k)
                {
                    unsigned char native[4];
                    YViconConvertFloat(p + 4 * k, m_processor, m_hostType, native);
                    std::memcpy(&v[k], native, 4);
                }
            record.x = double(v[0]) * factor;
            record.y = double(v[1]) * factor;
            record.z = double(v[2]) * factor;
            record.valid = (YViconFloatToInt(v[3]) & 0x8000) == 0;
        }
        else
        {
            short v[3];
            for (int k = 0; k < 3; ++k)
            {
                const unsigned char* q = p + 2 * k;
                const unsigned char native[2] = {q[swapShorts ? 1 : 0], q[swapShorts ? 0 : 1]};
                std::memcpy(&v[k], native, 2);
            }
            record.x = double(v[0]) * factor;
            record.y = double(v[1]) * factor;
            record.z = double(v[2]) * factor;
            record.valid = (p[7] & 0x80) == 0;
        }
        Place(record, points);
    }
    return true;
}

bool YRyxFileVicon::ReadAnimationFrame(YArrayTemplate<YRyxVector4>& points, int markerCount, YTime& time, int& frame,
                                       YTime period, bool)
{
    // A frame cut short is told by where it starts.
    const int64_t start = ReadPosition();
    if (!DecodeFrame(points, markerCount))
    {
        m_failedAt = start;
        m_cause = "frame ";
        m_cause += frame + 1;
        m_cause += " cut short";
        return false;
    }
    // Analog values of the frame are not kept; a file may end without the last frame's.
    SkipString(int64_t(m_analogCount) * (m_scale < 0.0f ? 4 : 2));
    // frame and time move on only after a whole frame, so after a failure both still describe the
    // frame that could not be read. The message above adds 1 because frame counts from 0.
    ++frame;
    time = time + period;
    return true;
}

void YRyxFileVicon::GetTimeOffset(YStreamOptionsMotion* options)
{
    if (!options || !m_input || !StartParameterWalk()) return;
    for (;;)
    {
        const std::unique_ptr<YViconParameter> parameter(GetParameter());
        if (!parameter) break;
        const YViconArray* array = parameter->GetArray();
        // An entry of another type or with fewer than four values is passed over and the search
        // goes on, so the four reads below stay inside the array.
        if (!IsNamed(*parameter, "TIMECODES") || !array || !array->IsValid() ||
            array->GetType() != YViconArray::eShort || array->GetCount() < 4)
            continue;
        const auto* values = static_cast<const short*>(array->GetVectorPtr());
        YTime offset;
        offset.SetTime(values[0], values[1], values[2], values[3], 0);
        options->SetStart(options->GetStart() + offset);
        break;
    }
    // This is where ReadHeader leaves the reader. The call therefore fits between ReadHeader and
    // ReadAnimationHeader; after the latter it would take the reader away from the frames.
    Goto(m_parameterBlock - 1);
}

bool YRyxFileVicon::FirstFrameOf(YTime start, double rate, int frameCount, int& first, int& last)
{
    const double number = std::floor(start.GetSecondDouble() * rate + 0.5);
    // The range test is written as a negation so that a NaN fails it too, and it comes before the
    // conversion to int, which is undefined for values that do not fit.
    if (!(number >= -32768.0 && number <= 32767.0) || frameCount < 0) return false;
    first = int(number);
    // The last frame is included: a start of 2 seconds at 30 frames per second with 100 frames
    // gives 60 to 159.
    last = first + frameCount - 1;
    return last <= 32767;
}

void YRyxFileVicon::PrintHeader(int markerCount, YTime start, int frameCount, double frameRate, double scale)
{
    if (!IsWriting()) return;
    int first = 0, last = 0;
    if (markerCount < 0 || markerCount > 32767 || !FirstFrameOf(start, frameRate, frameCount, first, last))
    {
        m_refused = true;
        m_messages.emplace_back("C3D frame numbers and marker counts are 16-bit: the file is not written.\n");
        AbandonOutput();
        return;
    }
    m_pointCount = markerCount;
    m_analogCount = 0;
    m_firstFrame = first;
    m_lastFrame = last;
    m_maxGap = 0;
    // Only the sign of the given scale matters: a negative one selects floating point records. In
    // an integer file read with the default factor 0.1, the largest short gives 32767 x 0.14490029
    // x 0.1, about 474.8, which bounds the coordinates.
    m_scale = scale < 0.0 ? -1.0f : 0.14490029f;
    m_dataStart = 0;
    m_analogSamples = 1;
    m_frameRate = float(frameRate);
    m_eventKey = 12345;
    m_events.clear();
    m_parameterBlock = 2;
    WriteHeader();
    // Zeros fill the rest of the first block, so that the parameter section starts at block 2 as
    // set above.
    PadChar(0, kBlockSize - Tell());
}

void YRyxFileVicon::PrintAnimationHeader(YArrayTemplate<YString*>& names)
{
    if (!IsWriting()) return;
    // The names are copied because PrintAnimationFrame needs them later for its messages. A null
    // entry becomes an empty name and keeps its place, so indices still match the points.
    m_names.clear();
    for (int i = 0; i < names.GetCount(); ++i)
        m_names.emplace_back(names[i] ? names[i]->ToChars() : "");
    m_reported.assign(m_names.size(), false);
    WriteParametersBase();
    // A dimension is one byte: at most 255 labels, each cut to 127 characters so that the entry's
    // offset word can still reach past it.
    const int rows = int(std::min<size_t>(m_names.size(), 255));
    size_t longest = 0;
    for (int i = 0; i < rows; ++i)
        longest = std::max(longest, std::min<size_t>(m_names[size_t(i)].size(), 127));
    // the names the file cannot hold come back otherwise: the user is told which
    std::string cut, unnamed;
    // A marker from index 255 on is listed as unnamed even if its name is also too long, so no
    // name appears in both messages.
    for (size_t i = 0; i < m_names.size(); ++i)
        if (i >= 255)
            unnamed += (unnamed.empty() ? "" : ", ") + m_names[i];
        else if (m_names[i].size() > 127)
            cut += (cut.empty() ? "" : ", ") + m_names[i];
    if (!unnamed.empty())
        m_messages.push_back("C3D files name 255 markers: these markers come back named by their number: " + unnamed +
                             ".\n");
    if (!cut.empty())
        m_messages.push_back("C3D files keep 127 characters of a marker's name: these names come back cut: " + cut +
                             ".\n");
    // The extra column keeps the width at 1 or more when all names are empty, and ends each row
    // with a blank, which the reader strips again.
    const int width = int(longest) + 1;
    YViconArray labels(YViconArray::eCharacter, {width, rows});
    auto* text = static_cast<char*>(labels.GetVectorPtr());
    std::memset(text, ' ', size_t(width) * size_t(rows));
    // longest is at most 127, so it also does the cutting. No null is copied; the blanks set
    // before pad the shorter names.
    for (int i = 0; i < rows; ++i)
        std::memcpy(text + size_t(i) * size_t(width), m_names[size_t(i)].data(),
                    std::min<size_t>(m_names[size_t(i)].size(), longest));
    YViconParameter("LABELS", 1, false, nullptr, &labels).Write(*this);
    YViconArray descriptions(YViconArray::eCharacter, {32, rows});
    std::memset(descriptions.GetVectorPtr(), ' ', size_t(32) * size_t(rows));
    YViconParameter("DESCRIPTIONS", 1, false, nullptr, &descriptions).Write(*this);
    EndParameterSection();
}

void YRyxFileVicon::PrintAnimationFrame(YRyxVector4* points, int count, YTime, int frame)
{
    if (!IsWriting() || !points) return;
    for (int i = 0; i < count; ++i)
    {
        const YRyxVector4& p = points[i];
        // This undoes the default axes {-1, 3, 2} of the reader: the scene point (-10, 30, 20)
        // goes out as (10, 20, 30) and comes back unchanged.
        const double point[3] = {-p[0], p[2], p[1]};
        YViconDataRecord record;
        record.valid = !(p[3] > 0.5);
        if (record.Write(*this, m_scale, point, 0.1)) continue;
        // A marker is reported for its first frame out of range only, or a long take would repeat
        // the message for each frame. One without a stored name is called by its position from 1.
        if (size_t(i) < m_reported.size() && m_reported[size_t(i)]) continue;
        if (size_t(i) < m_reported.size()) m_reported[size_t(i)] = true;
        const std::string name = size_t(i) < m_names.size() ? m_names[size_t(i)] : std::to_string(i + 1);
        m_messages.push_back("Marker \"" + name + "\" lies beyond the range of integer C3D data in frame " +
                             std::to_string(frame) + ": written as occluded where it does.\n");
    }
}

void YRyxFileVicon::PrintFooter()
{
    if (!IsWriting()) return;
    ResolveHeaderTags();
    m_finished = true;
}

} // namespace ryxsdk_600

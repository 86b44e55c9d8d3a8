// Every reader on the forms its format allows, as other programs and people write them. The
// project's own files of the round-trip pool (yryxroadsweep.h), written through every exporter row,
// are rewritten in each legal form of the format's text or layout, drawn from the format's grammar as
// the row's reader holds it (its separators, comment characters and keyword tables; the RYX record
// grammar; DXF group codes; OBJ statements): line ends, indentation, blanks, blank and comment lines,
// long lines, number forms, keyword case, field and block order, fields and blocks of other writers,
// the version numbers a newer or older writer gives. Each is read by the importer's row and held
// against the file as written read plainly (io/tests/yryxoutcome.h): the same scene, or every
// difference named by the read's message, or a refusal that names the file, the place and the reason.
// Never a read that says "Success" with less, more or other content than the file holds.
//
// A second table reads drawings the tests make from the DXF format's definition, in the layouts of
// older and newer writers and in each derivation: every entity kind the reader takes with the group
// codes of other writers, INSERT arrays and extrusion directions, colour by block and by layer, the
// layer "0" inside blocks, model and paper space, polygon meshes. Each is held against a plain drawing
// of the same geometry in the world.
#include "foundation/tests/sweeptable.h"
#include "mocap/yryxfileacclaimamc.h"
#include "mocap/yryxfileacclaimasf.h"
#include "mocap/yryxfileadaptiveoptics.h"
#include "mocap/yryxfileascension.h"
#include "mocap/yryxfilebiovision.h"
#include "mocap/yryxfilemotionanalysishtr.h"
#include "mocap/yryxfilemotionanalysistrc.h"
#include "mocap/yryxfilepuppeteer.h"
#include "mocap/yryxfilewavefrontmov.h"
#include "io/ystreamoptionsdxf.h"
#include "plugin/tests/yryxroadsweep.h"
#include "ryxfile/yryxformatconstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace ryxsdk_600;

// ---- the grammar of a row's format, as its reader holds it

enum FormsKind
{
    eFormsBinaryRyx,
    eFormsAsciiRyx,
    eFormsDxf,
    eFormsObj,
    eFormsMotion,
    eFormsOtherBinary // 3DS, C3D
};

// What the rewriting has to know of a format. An empty member switches forms off: without keywords
// there is no change of case, without a comment character no comment lines, without a blank among
// the separators no doubling. Left untouched, the grammar stands for a binary format that is not
// RYX.
struct FormsGrammar
{
    FormsKind kind = eFormsOtherBinary;
    std::string separators;            // between the words of a line
    std::string comments;              // the characters that start a comment line
    std::vector<std::string> keywords; // taken whatever their case
};

// The reader's own text file of a motion format, for its separators, comments and keywords.
std::unique_ptr<YTextFile> FormsTextFileOf(const std::string& extension)
{
    if (extension == "bvh") return std::make_unique<YRyxFileBiovision>(false);
    if (extension == "htr") return std::make_unique<YRyxFileMotionAnalysisHtr>(false);
    if (extension == "trc") return std::make_unique<YRyxFileMotionAnalysisTrc>();
    if (extension == "asf") return std::make_unique<YRyxFileAcclaimAsf>(false);
    if (extension == "amc") return std::make_unique<YRyxFileAcclaimAmc>(false);
    if (extension == "aoa" || extension == "mcd") return std::make_unique<YRyxFileAdaptiveOptics>();
    if (extension == "vpm") return std::make_unique<YRyxFilePuppeteer>();
    if (extension == "mov") return std::make_unique<YRyxFileWavefrontMov>();
    if (extension == "brd") return std::make_unique<YRyxFileAscension>();
    // For other extensions, 3ds and c3d among them, there is no text file; FormsGrammarOf then
    // leaves the kind at eFormsOtherBinary.
    return nullptr;
}

// Adds the names of a token table up to its end, which is an entry with a null or an empty name. A
// null table adds nothing.
void FormsAddTokens(std::vector<std::string>& words, const YToken* table)
{
    for (; table && table->mToken && *table->mToken; ++table)
        words.push_back(table->mToken);
}

// Chooses by the row's extension, except that the RYX rows share "ryx" and are told apart by their
// number: the two ASCII rows are text, the others, the encrypted one included, binary. For a
// motion format the separators, comment characters and keywords come from the reader's own class,
// so a change to the reader changes the forms tried on it.
FormsGrammar FormsGrammarOf(int exporterRow)
{
    FormsGrammar grammar;
    const std::string extension = YRyxExporter::GetFileFormatExtension(exporterRow);
    if (extension == "ryx")
    {
        const bool ascii = exporterRow == YRyxExporter::eRyxAscii || exporterRow == YRyxExporter::eRyx5Ascii;
        grammar.kind = ascii ? eFormsAsciiRyx : eFormsBinaryRyx;
        grammar.separators = " \t";
        grammar.comments = ";";
    }
    else if (extension == "dxf")
        grammar.kind = eFormsDxf;
    else if (extension == "obj")
    {
        grammar.kind = eFormsObj;
        grammar.separators = " \t";
        grammar.comments = "#";
    }
    else if (const std::unique_ptr<YTextFile> file = FormsTextFileOf(extension))
    {
        grammar.kind = eFormsMotion;
        // Of the reader's delimiters just the blank and the tab are kept, so that a form which
        // doubles or adds separators puts no other delimiter, such as a line break, into a line.
        for (const char* c = file->GetDel(); *c; ++c)
            if (*c == ' ' || *c == '\t') grammar.separators += *c;
        grammar.comments = file->GetComments();
        if (extension == "bvh")
            for (const YToken* table : {YRyxFileBiovision::mMain, YRyxFileBiovision::mHierarchy, YRyxFileBiovision::mJoint,
                                        YRyxFileBiovision::mChannels, YRyxFileBiovision::mMotion})
                FormsAddTokens(grammar.keywords, table);
        if (extension == "htr")
            for (const YToken* table : {YRyxFileMotionAnalysisHtr::mMainT, YRyxFileMotionAnalysisHtr::mHeaderT,
                                        YRyxFileMotionAnalysisHtr::mFileTypeT, YRyxFileMotionAnalysisHtr::mDataTypeT,
                                        YRyxFileMotionAnalysisHtr::mRotationOrderT,
                                        YRyxFileMotionAnalysisHtr::mCalibrationUnitsT,
                                        YRyxFileMotionAnalysisHtr::mRotationUnitsT, YRyxFileMotionAnalysisHtr::mAxisT})
                FormsAddTokens(grammar.keywords, table);
        if (extension == "vpm") FormsAddTokens(grammar.keywords, YRyxFilePuppeteer::mMain);
        if (extension == "asf")
            for (const char* word : YRyxFileAcclaimAsf::Keywords())
                grammar.keywords.push_back(word);
        if (extension == "amc")
            for (const char* word : YRyxFileAcclaimAmc::Keywords())
                grammar.keywords.push_back(word);
    }
    return grammar;
}

// ---- text as lines

struct FormsText
{
    std::vector<std::string> lines;
    // Whether the last line ended in a line feed. FormsJoin needs it to give back the same end,
    // since the lines themselves are held without their breaks.
    bool finalBreak = true;
};

// "a\nb\n" gives two lines with finalBreak set, "a\nb" the same two lines with it unset, and an
// empty text no lines with it set. Only a line feed splits: a carriage return stays at the end of
// its line.
FormsText FormsSplit(const std::string& bytes)
{
    FormsText text;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        text.lines.push_back(bytes.substr(start, end - start));
    text.finalBreak = start == bytes.size();
    if (!text.finalBreak) text.lines.push_back(bytes.substr(start));
    return text;
}

// Undoes FormsSplit when the end is a line feed. The end goes between lines, and after the last
// one only when finalBreak is set, so another line end can be put in without adding a line.
std::string FormsJoin(const FormsText& text, const std::string& end = "\n")
{
    std::string bytes;
    for (size_t i = 0; i < text.lines.size(); ++i)
        bytes += text.lines[i] + (i + 1 < text.lines.size() || text.finalBreak ? end : "");
    return bytes;
}

std::string FormsLower(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of UTF-8 text have where char is signed.
    for (char& c : text)
        c = char(std::tolower((unsigned char)c));
    return text;
}

// An empty text and one with control bytes other than line feed, carriage return and tab do not
// count as text. Bytes of 0x80 and above pass, so names in UTF-8 do not turn a file into a binary
// one.
bool FormsIsText(const std::string& bytes)
{
    return !bytes.empty() && std::none_of(bytes.begin(), bytes.end(), [](char c)
                                          { return (unsigned char)c < 0x20 && c != '\n' && c != '\r' && c != '\t'; });
}

// The lines of the text that hold words (not blank, not comments).
bool FormsIsWordLine(const FormsGrammar& grammar, const std::string& line)
{
    // The first character that is no blank decides, so an indented comment is still a comment,
    // while a comment character later in the line leaves it a line of words.
    const size_t first = line.find_first_not_of(" \t\r");
    return first != std::string::npos && grammar.comments.find(line[first]) == std::string::npos;
}

// ---- number forms

enum FormsNumberForm
{
    eFormsExponent,      // 1.5 as 1.5e0, 150.25 as 1.5025e2
    eFormsExponentUpper, // 150.25 as 1.5025E+02
    eFormsPlus,          // +1, +0.5
    eFormsShort          // 0.5 as .5, 5.0 as 5.
};

// A real written otherwise: its digits with the point after the first one and an exponent.
std::string FormsExponent(const std::string& number, bool upper)
{
    std::string sign, digits;
    size_t i = 0;
    if (number[0] == '-' || number[0] == '+') sign = number[i++];
    // How many digits stand before the point, the point itself being left out of digits: 150.25
    // gives the digits 15025 and point 3.
    int point = -1;
    for (; i < number.size(); ++i)
        if (number[i] == '.')
            point = int(digits.size());
        else
            digits += number[i];
    if (point < 0) point = int(digits.size());
    // the digits after leading zeros, the exponent counted from the first of them
    size_t lead = digits.find_first_not_of('0');
    // Zero has no first significant digit to put before the point, so 0.0 is written as 0e0 or
    // 0E+00, with its sign kept.
    if (lead == std::string::npos) return sign + "0" + (upper ? "E+00" : "e0");
    std::string mantissa = digits.substr(lead, 1);
    std::string rest = digits.substr(lead + 1);
    // Zeros at the end of the digits add nothing once the exponent holds the size: 100.0 has the
    // digits 1000 and ends as the mantissa 1 with exponent 2.
    while (!rest.empty() && rest.back() == '0')
        rest.pop_back();
    if (!rest.empty()) mantissa += "." + rest;
    // 150.25 has point 3 and no leading zero, so 3 - 0 - 1 gives 1.5025e2. 0.025 has the digits
    // 0025, point 1 and two leading zeros, so 1 - 2 - 1 gives 2.5e-2.
    const int exponent = point - int(lead) - 1;
    if (!upper) return sign + mantissa + "e" + std::to_string(exponent);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + mantissa + tail;
}

// Rewrites one number, which must not be empty, as its first character is read at once. A number
// without a point is an integer, and it keeps its text in every form but eFormsPlus, so counts and
// indices do not turn into reals.
std::string FormsNumber(const std::string& number, FormsNumberForm form)
{
    const bool real = number.find('.') != std::string::npos;
    const bool signed_ = number[0] == '-' || number[0] == '+';
    switch (form)
    {
    case eFormsExponent:
    case eFormsExponentUpper: return real ? FormsExponent(number, form == eFormsExponentUpper) : number;
    case eFormsPlus: return signed_ ? number : "+" + number;
    case eFormsShort:
    {
        if (!real) return number;
        std::string out = number;
        const size_t point = out.find('.');
        // The place of the first digit, after a sign if there is one. The test for zeros behind
        // the point comes first, so 0.0 becomes "0." and cannot shrink to a lone point. In the
        // second test the zero must be the whole integer part: -0.5 becomes -.5, while 10.5 stays
        // as it is.
        const size_t digit = signed_ ? 1 : 0;
        if (out.find_first_not_of('0', point + 1) == std::string::npos)
            out.erase(point + 1); // 5.0 as 5., 0.0 as 0.
        else if (point == digit + 1 && out[digit] == '0')
            out.erase(digit, 1); // 0.5 as .5
        return out;
    }
    }
    return number;
}

// Neither a sign nor an exponent letter counts, so FormsNumbers sees "1e5" as digits followed by a
// letter and leaves it alone.
bool FormsNumberChar(char c)
{
    return std::isdigit((unsigned char)c) || c == '.';
}

// The numbers of the text (whole words of digits with a point at most, a sign before them) in the
// form; those in the ranges left out (quoted texts) stay.
std::string FormsNumbers(const std::string& text, FormsNumberForm form, bool skipQuoted = false)
{
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (skipQuoted && c == '"') quoted = !quoted;
        // Digits inside a word are part of a name: the 2 of "Bone2" or of "a-2" has a letter or a
        // sign before it and stays. The same test keeps the tail of a number that was turned down,
        // such as the "2.3" of "1.2.3", from being taken by itself.
        const bool startsWord = i == 0 || !(std::isalnum((unsigned char)text[i - 1]) || text[i - 1] == '.' ||
                                             text[i - 1] == '_' || text[i - 1] == '-' || text[i - 1] == '+');
        size_t end = i;
        if (!quoted && startsWord && (c == '-' || c == '+')) ++end;
        const size_t digits = end;
        while (end < text.size() && FormsNumberChar(text[end]))
            ++end;
        const std::string number = text.substr(i, end - i);
        // A word counts as a number when a digit follows the sign, there is one point at most, and
        // nothing after it carries the word on. So "1.2.3", "12ab", "3:" and a number already
        // written ".5" are copied character by character.
        const bool whole = !quoted && startsWord && end > digits && std::isdigit((unsigned char)text[digits]) &&
                           std::count(number.begin(), number.end(), '.') <= 1 &&
                           (end == text.size() || !(std::isalnum((unsigned char)text[end]) || text[end] == '_' ||
                                                    text[end] == ':' || text[end] == '-' || text[end] == '+'));
        if (whole)
        {
            out += FormsNumber(number, form);
            i = end;
        }
        else
            out += text[i++];
    }
    return out;
}

// ---- the RYX ASCII record tree: a field with its lines (its first, the continuations of its
// values and the comments before it) and, for a block, its fields and closing line

struct FormsField
{
    std::string name;
    std::vector<std::string> before; // comments and blank lines
    std::vector<std::string> lines;  // the field's line and its values' continuation lines
    // Set when the field's last line opens a brace. Only then does the parser fill children and
    // closing; for a plain field both stay empty.
    bool block = false;
    std::vector<FormsField> children;
    std::vector<std::string> closing; // what stands before the closing brace, then its line
};

std::string FormsTrim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    // Without this return a line of blanks would reach substr with npos as its start, which
    // throws.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Where the first colon outside quotes stands, npos when none.
size_t FormsColon(const std::string& line)
{
    // Each quote flips the state, so a colon inside a quoted value is passed over and the one
    // found ends the field's name.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line[i] == ':') return i;
    }
    return std::string::npos;
}

// A brace at the end opens a block only if the quotes before it are even in number; an odd count
// means the brace stands inside a text that is still open.
bool FormsOpensBlock(const std::string& line)
{
    const std::string trimmed = FormsTrim(line);
    return !trimmed.empty() && trimmed.back() == '{' && std::count(trimmed.begin(), trimmed.end(), '"') % 2 == 0;
}

// The fields from line `at` up to the closing brace of their block (or the end).
std::vector<FormsField> FormsParseFields(const std::vector<std::string>& lines, size_t& at, std::vector<std::string>& closing)
{
    std::vector<FormsField> fields;
    // Comments and blank lines wait here for what follows them: the next field takes them as its
    // before, or the closing brace takes them into closing. That way they travel with their
    // neighbour when fields are reordered.
    std::vector<std::string> pending;
    while (at < lines.size())
    {
        const std::string& line = lines[at];
        const std::string trimmed = FormsTrim(line);
        if (trimmed.empty() || trimmed[0] == ';')
        {
            pending.push_back(lines[at++]);
            continue;
        }
        // The brace ends this list, and the index, shared with the caller by reference, is left on
        // the line after it. The caller therefore goes on behind the whole block.
        if (trimmed == "}")
        {
            closing = pending;
            closing.push_back(lines[at++]);
            return fields;
        }
        // A line that begins with a comma carries on the values of the field before, even if it
        // holds a colon, so it must not start a field.
        if (trimmed[0] != ',' && FormsColon(trimmed) != std::string::npos)
        {
            FormsField field;
            field.name = FormsTrim(trimmed.substr(0, FormsColon(trimmed)));
            field.before = pending;
            pending.clear();
            field.lines.push_back(lines[at++]);
            // the values may go on over the lines that follow
            while (!FormsOpensBlock(field.lines.back()) && at < lines.size())
            {
                // Looks at the next line without taking it. A blank line, a comment, a closing
                // brace or a line with a name of its own ends the values; anything else belongs to
                // this field.
                const std::string next = FormsTrim(lines[at]);
                if (next.empty() || next[0] == ';' || next == "}" || (next[0] != ',' && FormsColon(next) != std::string::npos))
                    break;
                field.lines.push_back(lines[at++]);
            }
            // Asked of the last line taken, not the first, because the brace may follow values
            // that ran over several lines.
            if (FormsOpensBlock(field.lines.back()))
            {
                field.block = true;
                field.children = FormsParseFields(lines, at, field.closing);
            }
            fields.push_back(std::move(field));
            continue;
        }
        // a value line of a field that is not the last one read: kept where it stands
        if (!fields.empty())
            fields.back().lines.push_back(lines[at]);
        else
            pending.push_back(lines[at]);
        ++at;
    }
    // The lines ran out without a brace, as they do at the top level. Comments after the last
    // field are handed back through closing, where FormsApply receives them as its tail.
    closing = pending;
    return fields;
}

// Writes a field in the order of the file: the comments before it, its own lines, its children,
// then the closing lines. The text comes from the line lists alone, so an edit that changes only a
// field's name has no effect on the output.
void FormsEmit(const std::vector<FormsField>& fields, std::vector<std::string>& out)
{
    for (const FormsField& field : fields)
    {
        out.insert(out.end(), field.before.begin(), field.before.end());
        out.insert(out.end(), field.lines.begin(), field.lines.end());
        if (field.block) FormsEmit(field.children, out);
        out.insert(out.end(), field.closing.begin(), field.closing.end());
    }
}

// For a line of nothing but blanks the search gives npos, and the whole line is returned as its
// indentation.
std::string FormsIndentOf(const std::string& line)
{
    return line.substr(0, line.find_first_not_of(" \t"));
}

// Every list of fields, each block's and then the top level, to the edit (a field it adds is not
// edited again).
void FormsEachList(std::vector<FormsField>& fields, bool top, const std::function<void(std::vector<FormsField>&, bool)>& edit)
{
    // Goes into the blocks before the edit sees this list. The flag is true for the outermost list
    // alone, which lets an edit spare the header's extension there.
    for (FormsField& field : fields)
        if (field.block) FormsEachList(field.children, false, edit);
    edit(fields, top);
}

// A field of other writers: what a reader passes over.
FormsField FormsUnknown(const std::string& indent, bool block)
{
    FormsField field;
    field.name = block ? "OtherWritersBlock" : "OtherWritersField";
    // The plain field carries an integer, a quoted text and a real, so a reader has to get past
    // each kind of value.
    if (!block)
    {
        field.lines = {indent + "OtherWritersField: 7,\"a text\",2.5"};
        return field;
    }
    field.block = true;
    field.lines = {indent + "OtherWritersBlock: \"name\" {"};
    FormsField inner;
    inner.name = "Inner";
    inner.lines = {indent + "    Inner: 1,2,3"};
    FormsField nested;
    nested.name = "Nested";
    nested.block = true;
    nested.lines = {indent + "    Nested:  {"};
    nested.children = {inner};
    // The nested copy of Inner gets another line but keeps its name; that does no harm, as
    // FormsEmit writes lines and not names. "Version" is put a level deeper so that a reader which
    // skips the outer block badly would take it for a field of its own.
    nested.children[0].lines = {indent + "        Version: 5"};
    nested.closing = {indent + "    }"};
    field.children = {inner, nested};
    field.closing = {indent + "}"};
    return field;
}

// ---- the forms

enum FormsForm
{
    eFormsCrLf,
    eFormsCr,
    eFormsNoFinalBreak,
    eFormsTabs,
    eFormsDoubled,
    eFormsNoIndent,
    eFormsTrailing,
    eFormsBlankLines,
    eFormsComments,
    eFormsLongLine,
    // The four number forms stand in the order of FormsNumberForm, because the code turns one into
    // the other by subtracting eFormsNumbersExponent. A form put between them would shift the
    // rest.
    eFormsNumbersExponent,
    eFormsNumbersExponentUpper,
    eFormsNumbersPlus,
    eFormsNumbersShort,
    eFormsKeywordCase,
    eFormsByteOrderMark,
    eFormsValuesOnOneLine,
    eFormsValuePerLine,
    eFormsFieldOrder,
    eFormsUnknownFields,
    eFormsUnknownBlocks,
    eFormsBlankBeforeColon,
    // The three version forms must stay next to each other: they are tested as a range from
    // eFormsVersionRevision to eFormsVersionOlder.
    eFormsVersionRevision,
    eFormsVersionMinor,
    eFormsVersionOlder,
    eFormsDxfOptionalCodes,
    eFormsObjRelative,
    eFormsObjContinued,
    eFormsProcessor,
    eFormsQuotedNames,
    eFormsQuotedNumbers,
    eFormsCapitalExtension,
    eFormsFormCount
};

// Indexed by FormsForm, so the order has to match the enum's. The size comes from eFormsFormCount,
// so a form added there without a name here compiles and leaves a null pointer at the end.
const char* const kFormsNames[eFormsFormCount] = {"CR LF line ends",
                                                  "CR line ends",
                                                  "no line end at the end",
                                                  "tabs for blanks",
                                                  "separators doubled",
                                                  "no indentation",
                                                  "blanks at line ends",
                                                  "blank lines",
                                                  "comment lines",
                                                  "a 25,000-character line",
                                                  "numbers 1.5e2",
                                                  "numbers 1.5E+02",
                                                  "numbers +1",
                                                  "numbers .5 and 5.",
                                                  "keywords in another case",
                                                  "byte order mark",
                                                  "values on one line",
                                                  "a value per line",
                                                  "fields in another order",
                                                  "fields of other writers",
                                                  "blocks of other writers",
                                                  "a blank before colons",
                                                  "version a revision on",
                                                  "version a minor on",
                                                  "version 5.7",
                                                  "group codes of other writers",
                                                  "relative indices",
                                                  "continued lines",
                                                  "another processor's numbers",
                                                  "names in quotes",
                                                  "numbers in quotes",
                                                  "extension in capitals"};

// Counts the filler alone, not the comment character or the line it is added to. DXF does not use
// it: its long line is a 999 comment of 2,000 characters.
constexpr size_t kFormsLongLine = 25000;

// DXF group codes whose values are reals, and whose are integers.
bool FormsDxfReal(int code)
{
    // A code that could not be read comes in as -1, which lies in no range, so its value is left
    // as it is.
    return (code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
           (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059);
}

bool FormsDxfInteger(int code)
{
    // These ranges do not meet those of FormsDxfReal. Integers take part in the forms for a plus
    // sign and for blanks at line ends, but are not given a point or an exponent.
    return (code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 179) ||
           (code >= 270 && code <= 289) || (code >= 370 && code <= 389) || (code >= 400 && code <= 409) ||
           (code >= 1060 && code <= 1071);
}

// A DXF file as its pairs' lines; each form keeps the pairs (a code line, then its value line).
std::string FormsDxfForm(const FormsText& text, int form)
{
    // Copied for its finalBreak, then emptied and filled again pair by pair.
    FormsText out = text;
    out.lines.clear();
    // Group code 999 marks a comment in DXF. It is added as a code line and a value line together,
    // so the lines after it keep their places as codes and values.
    const auto comment = [&out](const std::string& words)
    {
        out.lines.push_back("999");
        out.lines.push_back(words);
    };
    bool changed = false;
    for (size_t i = 0; i < text.lines.size(); i += 2)
    {
        std::string code = text.lines[i];
        std::string value = i + 1 < text.lines.size() ? text.lines[i + 1] : "";
        // A lone last line has no value after it. Its code is still written, but no value line is
        // made up for it.
        const bool pair = i + 1 < text.lines.size();
        // Stays -1 when the code line is no number. Since 0 starts an entity, a failed read must
        // not look like it.
        int number = -1;
        try
        {
            number = std::stoi(code);
        }
        catch (...)
        {
        }
        const bool real = FormsDxfReal(number), integer = FormsDxfInteger(number);
        switch (form)
        {
        case eFormsTabs: code = "\t" + FormsTrim(code); break;
        case eFormsNoIndent: code = FormsTrim(code); break;
        case eFormsTrailing:
            code += "  ";
            // Blanks are added to numeric values only, because in a text value they would become
            // part of the text.
            if (real || integer) value += " \t";
            break;
        case eFormsComments:
            // Code 0 starts a new entity or section, so the comment falls between two of them
            // rather than among the codes of one.
            if (number == 0) comment("a comment of another writer");
            break;
        case eFormsLongLine:
            if (i == 0) comment(std::string(2000, 'x'));
            break;
        case eFormsNumbersExponent:
        case eFormsNumbersExponentUpper:
        case eFormsNumbersShort:
            if (real) value = FormsNumbers(value, FormsNumberForm(form - eFormsNumbersExponent));
            break;
        case eFormsNumbersPlus:
            if (real || integer) value = FormsNumbers(value, eFormsPlus);
            break;
        default: break;
        }
        out.lines.push_back(code);
        if (pair) out.lines.push_back(value);
        // what other writers give every entity: a handle, subclass markers, a line type and weight
        if (form == eFormsDxfOptionalCodes && number == 0 && pair &&
            (value == "LINE" || value == "3DFACE" || value == "POLYLINE" || value == "VERTEX" || value == "INSERT" ||
             value == "SEQEND"))
        {
            // Static, so the handles count on from one call to the next and differ within a file:
            // 40, 41 and so on in hexadecimal. The codes go in right after the 0 pair and
            // therefore belong to the entity it starts.
            static int handle = 0x40;
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", handle++);
            for (const std::string& line : {std::string("  5"), std::string(hex), std::string("100"),
                                            std::string("Entity"), std::string("  6"), std::string("BYLAYER"),
                                            std::string(" 48"), std::string("1.0"), std::string("370"),
                                            std::string("    -1"), std::string("100"), std::string("Kind")})
                out.lines.push_back(line);
            changed = true;
        }
    }
    // For the optional codes an untouched text returns "", which the caller takes as a form that
    // does not apply. The other forms return their text whether or not anything in it changed.
    const std::string bytes = FormsJoin(out);
    return changed || form != eFormsDxfOptionalCodes ? bytes : "";
}

// The RYX header's version line and "RYXVersion" field at another version; "" when the text holds
// neither.
std::string FormsAsciiVersion(FormsText text, int form)
{
    int version = 0;
    for (std::string& line : text.lines)
    {
        const std::string trimmed = FormsTrim(line);
        if (trimmed.rfind("RYXVersion:", 0) != 0) continue;
        // Eleven is the length of "RYXVersion:", and atoi skips the blanks that follow. A value it
        // can't read gives 0, which ends in the "" returned below.
        version = std::atoi(trimmed.c_str() + 11);
        // From 5800, a revision on is 5801 and a minor on 5900; the older form is 5700 whatever
        // the file held.
        const int to = form == eFormsVersionRevision ? version + 1 : form == eFormsVersionMinor ? version + 100 : 5700;
        line = FormsIndentOf(line) + "RYXVersion: " + std::to_string(to);
        // Thousands, hundreds and the last two digits make the three parts, so 5801 is written
        // "5.8.1".
        const std::string was = std::to_string(version / 1000) + "." + std::to_string(version % 1000 / 100) + "." +
                                std::to_string(version % 100);
        const std::string now =
            std::to_string(to / 1000) + "." + std::to_string(to % 1000 / 100) + "." + std::to_string(to % 100);
        // The first line is changed only if it spells the version the field gives; otherwise the
        // field alone moves. Just the first RYXVersion field is taken, as the loop stops after it.
        if (const size_t at = text.lines[0].find(was); at != std::string::npos) text.lines[0].replace(at, was.size(), now);
        break;
    }
    return version == 0 ? "" : FormsJoin(text);
}

// A binary RYX file at another version: its header, its header extension's "RYXVersion" and the
// trailer of every section that gives it.
std::string FormsBinaryVersion(std::string bytes, int form)
{
    // The reads at fixed places below need a whole header.
    if (bytes.size() < size_t(kRyxBinaryHeaderSize)) return "";
    // The first byte is the highest, and store writes in the same order. Values are replaced in
    // place with the same four bytes of length, so nothing in the file moves.
    const auto load = [&bytes](size_t at)
    {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    const auto store = [&bytes](size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
    };
    const uint32_t header = load(23);
    const std::string field = "RYXVersion";
    const size_t named = bytes.find(field);
    // The name must be followed by the type letter I, after which the four bytes of the integer
    // stand. Anything else is not the field looked for.
    if (named == std::string::npos || bytes[named + field.size()] != 'I') return "";
    const uint32_t version = load(named + field.size() + 1);
    const uint32_t to = form == eFormsVersionRevision ? version + 1 : form == eFormsVersionMinor ? version + 100 : 5700;
    // The header is rewritten only when it agrees with the field; a header that already gives
    // another number keeps it.
    if (header == version) store(23, to);
    store(named + field.size() + 1, to);
    const std::string signature(reinterpret_cast<const char*>(kRyxTrailerSignature), kRyxTrailerSignatureSize);
    // Walks every place where the signature occurs. The first test keeps the subtraction from
    // wrapping below zero, and the comparison with the old version leaves alone a trailer that
    // gives another number or bytes that match the signature by chance.
    for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
        if (at >= size_t(kRyxTrailerSize) && load(at - size_t(kRyxTrailerSize) + 4) == version)
            store(at - size_t(kRyxTrailerSize) + 4, to);
    return bytes;
}

// ---- binary forms

// The C3D file's numbers in another processor's representation (84 Intel, 85 DEC, 86 MIPS): the
// header's, every parameter's and the data's; "" when the file is in it already or does not walk.
std::string FormsC3dProcessor(const std::string& bytes, int target)
{
    if (bytes.size() < 1024) return "";
    // The first byte counts blocks of 512 bytes from one, so 2 means offset 512. A zero would wrap
    // around here and is turned away on the next line.
    const size_t parameters = (size_t(uint8_t(bytes[0])) - 1) * 512;
    if (uint8_t(bytes[0]) == 0 || parameters + 4 > bytes.size()) return "";
    // The fourth byte of the parameter section names the processor. A file already in the target's
    // numbers returns "", so of the three processors Cell asks for, a file is rewritten for two.
    const int source = uint8_t(bytes[parameters + 3]);
    if (source == target || source < 84 || source > 86) return "";
    std::string out = bytes;
    out[parameters + 3] = char(target);
    // Reads go to the untouched input in the source's order, writes to the copy in the target's.
    // So no value can be converted twice, even if two ranges should meet. Only 86 keeps the high
    // byte first; 84 and 85 share the order of their words.
    const auto word = [&bytes, source](size_t at)
    {
        const unsigned lo = uint8_t(bytes[at]), hi = uint8_t(bytes[at + 1]);
        return int16_t(source == 86 ? (lo << 8 | hi) : (hi << 8 | lo));
    };
    const auto putWord = [&out, target](size_t at, int16_t value)
    {
        const uint16_t v = uint16_t(value);
        out[at] = char(target == 86 ? v >> 8 : v & 0xff);
        out[at + 1] = char(target == 86 ? v & 0xff : v >> 8);
    };
    // DEC keeps a single's two words swapped, its value four times the IEEE one's.
    const auto real = [&bytes, source](size_t at)
    {
        // The bytes are gathered lowest first and then copied into a float, which takes a
        // little-endian host. For 86 they are read backwards, for 85 the two halves are exchanged,
        // so bytes 2, 3, 0, 1 come in that order.
        unsigned char b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = uint8_t(bytes[at + size_t(source == 86 ? 3 - i : source == 85 ? (i + 2) % 4 : i)]);
        float value;
        std::memcpy(&value, b, 4);
        return source == 85 ? value / 4.0f : value;
    };
    const auto putReal = [&out, target](size_t at, float value)
    {
        // The reverse of the reading side: 1.0 is stored for 85 as the pattern of 4.0 with its
        // halves exchanged, and reading it divides by four again.
        if (target == 85) value *= 4.0f;
        unsigned char b[4];
        std::memcpy(b, &value, 4);
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = char(b[target == 86 ? 3 - i : target == 85 ? (i + 2) % 4 : i]);
    };
    const auto words = [&](size_t at, size_t count)
    {
        // Stops at the end of the file, so a count larger than the data cannot write past the
        // copy. The reals below are bounded the same way.
        for (size_t i = 0; i < count && at + 2 * i + 2 <= bytes.size(); ++i)
            putWord(at + 2 * i, word(at + 2 * i));
    };
    const auto reals = [&](size_t at, size_t count)
    {
        for (size_t i = 0; i < count && at + 4 * i + 4 <= bytes.size(); ++i)
            putReal(at + 4 * i, real(at + 4 * i));
    };
    // the header: counts, frames, the data's block and the label keys; the scale, the rate and
    // the event times
    words(2, 5);
    // Places are in bytes and counts in words, so this covers bytes 16 to 19. What these calls do
    // not name keeps the bytes of the copy.
    words(16, 2);
    words(294, 5);
    reals(12, 1);
    reals(20, 1);
    reals(304, 18);
    // the groups and parameters
    for (size_t at = parameters + 4; at + 4 <= bytes.size();)
    {
        // A negative length marks a locked name in C3D, so its size is the absolute value. A
        // length of zero ends the list.
        const int length = std::abs(int(int8_t(bytes[at])));
        if (length == 0) break;
        const size_t offsetAt = at + 2 + size_t(length);
        if (offsetAt + 2 > bytes.size()) return "";
        const int16_t next = word(offsetAt);
        putWord(offsetAt, next);
        // Parameters have a positive group number and groups a negative one. Only parameters carry
        // a type, dimensions and data.
        if (int8_t(bytes[at + 1]) > 0 && offsetAt + 4 <= bytes.size())
        {
            const int type = int8_t(bytes[offsetAt + 2]);
            const size_t dimensions = uint8_t(bytes[offsetAt + 3]);
            // The product of the dimensions, starting at one, so a parameter without dimensions is
            // a single value and one of 4 by 10 has 40.
            size_t count = 1;
            for (size_t d = 0; d < dimensions && offsetAt + 4 + d < bytes.size(); ++d)
                count *= uint8_t(bytes[offsetAt + 4 + d]);
            const size_t data = offsetAt + 4 + dimensions;
            // Types 2 and 4 are integers and reals. Characters and single bytes have no byte order
            // and stay as copied.
            if (type == 2) words(data, count);
            if (type == 4) reals(data, count);
        }
        // An offset of zero marks the last entry. Otherwise the next one is counted from the place
        // of the offset word itself, not from its end.
        if (next <= 0) break;
        at = offsetAt + size_t(next);
    }
    // the frames: every point's four values and the analog samples, reals when the scale is negative
    const size_t points = size_t(word(2)), analog = size_t(word(4));
    // First and last frame are both part of the data, so 1 to 200 makes 200. They are taken as
    // unsigned, which keeps frame numbers above 32767 from turning negative.
    const size_t frames = size_t(uint16_t(word(8)) - uint16_t(word(6)) + 1);
    // The data's block is counted from one, like that of the parameters.
    const size_t data = (size_t(word(16)) - 1) * 512;
    if (real(12) < 0.0f)
        reals(data, frames * (points * 4 + analog));
    else
        words(data, frames * (points * 4 + analog));
    return out;
}

// A 3DS file with a chunk of other writers first among the children of every chunk that holds
// chunks (the lengths of those around it grown to hold it); "" when nothing holds chunks.
std::string FormsChunks3ds(const std::string& bytes)
{
    // chunks whose content is chunks, after a name for a named object
    const auto holds = [](uint16_t id) { return id == 0x4D4D || id == 0x3D3D || id == 0xAFFF || id == 0x4100 ||
                                                id == 0x4000 || id == 0xB000 || (id >= 0xB001 && id <= 0xB007); };
    // A whole chunk in ten bytes: a two-byte id, the length 10 in four bytes and four bytes of
    // content. The size is passed explicitly because the text holds zero bytes, at the first of
    // which it would otherwise end.
    const std::string other("\xEE\x7E\x0A\x00\x00\x00oth\x00", 10);
    bool added = false;
    // A std::function, because the lambda calls itself for the chunks inside a chunk. It returns
    // the rebuilt bytes of the range it is given.
    std::function<std::string(size_t, size_t)> rebuild = [&](size_t from, size_t to) -> std::string
    {
        std::string out;
        for (size_t at = from; at + 6 <= to;)
        {
            const uint16_t id = uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
            uint32_t length = 0;
            for (int i = 0; i < 4; ++i)
                length |= uint32_t(uint8_t(bytes[at + 2 + size_t(i)])) << (8 * i);
            // A length shorter than the chunk's own six bytes or longer than what is left cannot
            // be walked. The rest is copied as it is, which also keeps a zero length from looping
            // for ever.
            if (length < 6 || length > to - at) return out + bytes.substr(at, to - at);
            if (!holds(id))
            {
                out += bytes.substr(at, length);
                at += length;
                continue;
            }
            size_t content = at + 6;
            // A named object starts with its name, ended by a zero byte. The loop stops just
            // behind that zero, where the chunks inside begin.
            if (id == 0x4000)
                while (content < at + length && bytes[content++] != '\0')
                {
                }
            // The name, if there is one, stays in front, then comes the foreign chunk, then the
            // children with theirs already added.
            const std::string inside = bytes.substr(at + 6, content - at - 6) + other + rebuild(content, at + length);
            added = true;
            // Taken from the rebuilt content, so it covers what was added at each level below. A
            // holder of 20 bytes of plain chunks had the length 26 and now has 36.
            const uint32_t grown = uint32_t(inside.size() + 6);
            out += bytes.substr(at, 2);
            for (int i = 0; i < 4; ++i)
                out += char(grown >> (8 * i));
            out += inside;
            at += length;
        }
        return out;
    };
    const std::string out = rebuild(0, bytes.size());
    return added ? out : "";
}

// OBJ face, texture and normal indices counted back from the statement (-1 the last one given).
std::string FormsObjRelative(const FormsText& text)
{
    FormsText out = text;
    // How many v, vt and vn statements have come so far, in the order in which a face corner names
    // them. The face is counted back from its own place in the file, so the totals of the whole
    // file would be wrong here.
    int counts[3] = {0, 0, 0};
    bool changed = false;
    for (std::string& line : out.lines)
    {
        const std::string trimmed = FormsTrim(line);
        // The blank is part of the prefix; without it "vt" and "vn" lines would count as vertices
        // too.
        if (trimmed.rfind("v ", 0) == 0) ++counts[0];
        if (trimmed.rfind("vt ", 0) == 0) ++counts[1];
        if (trimmed.rfind("vn ", 0) == 0) ++counts[2];
        if (trimmed.rfind("f ", 0) != 0) continue;
        std::string rewritten = "f";
        size_t at = 2;
        while (at < trimmed.size())
        {
            const size_t end = std::min(trimmed.find(' ', at), trimmed.size());
            const std::string corner = trimmed.substr(at, end - at);
            at = end + 1;
            // Two blanks in a row give an empty corner, which is passed over.
            if (corner.empty()) continue;
            std::string made;
            int part = 0;
            size_t from = 0;
            for (size_t slash; part < 3; ++part, from = slash + 1)
            {
                // Takes the parts between slashes one at a time, and an empty one stays empty:
                // "5//3" keeps its two slashes.
                slash = std::min(corner.find('/', from), corner.size());
                const std::string index = corner.substr(from, slash - from);
                if (part > 0) made += "/";
                // With eight vertices given, 8 becomes 8 - 8 - 1 = -1 and 5 becomes -4.
                if (!index.empty()) made += std::to_string(std::atoi(index.c_str()) - counts[part] - 1);
                if (slash >= corner.size()) break;
            }
            rewritten += " " + made;
            changed = true;
        }
        line = rewritten;
    }
    return changed ? FormsJoin(out) : "";
}

// The text of a file in the form, "" when the form does not apply to the format or changes nothing.
std::string FormsApply(const FormsGrammar& grammar, const std::string& bytes, int form, bool companion = false,
                       int processor = 84)
{
    // the file itself, named otherwise
    if (form == eFormsCapitalExtension) return companion ? "" : bytes;
    // In a binary RYX file the numbers and names are not laid out as text, so the version forms
    // are the ones that apply.
    if (grammar.kind == eFormsBinaryRyx)
        return form >= eFormsVersionRevision && form <= eFormsVersionOlder ? FormsBinaryVersion(bytes, form) : "";
    if (grammar.kind == eFormsOtherBinary)
    {
        // 3DS and C3D share one kind. The id 0x4D4D, with which a 3DS file begins, tells them
        // apart, so a C3D file gets no foreign chunks.
        if (form == eFormsUnknownFields && bytes.size() > 2 && bytes[0] == 0x4D && bytes[1] == 0x4D)
            return FormsChunks3ds(bytes);
        // both other processors, the second after the first
        if (form == eFormsProcessor) return FormsC3dProcessor(bytes, processor);
        return "";
    }
    // A companion file that is not text, such as a picture, is left as it is.
    if (!FormsIsText(bytes)) return "";
    const FormsText text = FormsSplit(bytes);
    const bool ryx = grammar.kind == eFormsAsciiRyx;
    // These forms need nothing of the grammar and serve every text format, DXF included, so they
    // come before the formats part ways.
    switch (form)
    {
    case eFormsCrLf: return FormsJoin(text, "\r\n");
    case eFormsCr: return FormsJoin(text, "\r");
    case eFormsNoFinalBreak:
    {
        // Blank lines at the end are dropped as well; otherwise the last line of words would still
        // be followed by a break.
        FormsText out = text;
        while (!out.lines.empty() && FormsTrim(out.lines.back()).empty())
            out.lines.pop_back();
        out.finalBreak = false;
        return FormsJoin(out);
    }
    case eFormsByteOrderMark: return companion ? "" : "\xEF\xBB\xBF" + bytes;
    default: break;
    }
    // DXF is read in pairs of lines, so a form that adds single lines, such as the blank lines,
    // would turn codes into values. The forms listed here go through FormsDxfForm, which keeps the
    // pairs, and the others do not apply.
    if (grammar.kind == eFormsDxf)
        return form == eFormsTabs || form == eFormsNoIndent || form == eFormsTrailing || form == eFormsComments ||
                       form == eFormsLongLine || (form >= eFormsNumbersExponent && form <= eFormsNumbersShort) ||
                       form == eFormsDxfOptionalCodes
                   ? FormsDxfForm(text, form)
                   : "";
    FormsText out = text;
    // Passes each line of words to the edit and returns the whole text. Blank lines and comments
    // stay as they are. The edits work on one shared copy, which is enough because a call of
    // FormsApply makes one form.
    const auto eachWordLine = [&](const std::function<void(std::string&)>& edit)
    {
        for (std::string& line : out.lines)
            if (FormsIsWordLine(grammar, line)) edit(line);
        return FormsJoin(out);
    };
    const bool blank = grammar.separators.find(' ') != std::string::npos;
    const bool tab = grammar.separators.find('\t') != std::string::npos;
    // The separators of a line, outside quotes and the keywords that hold a blank ("End Site").
    const auto separatorsOf = [&](const std::string& line)
    {
        // One flag per character of the line, so an edit can test a place without following the
        // quotes again.
        std::vector<bool> separator(line.size(), false);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i)
        {
            if (line[i] == '"') quoted = !quoted;
            separator[i] = !quoted && grammar.separators.find(line[i]) != std::string::npos;
        }
        // The blank of such a keyword belongs to the word. The keyword is looked for without
        // regard to case, and its range is cleared so that neither a tab nor a second blank gets
        // inside it.
        for (const std::string& keyword : grammar.keywords)
            if (keyword.find(' ') != std::string::npos)
                for (size_t at = 0; (at = FormsLower(line).find(FormsLower(keyword), at)) != std::string::npos; ++at)
                    std::fill(separator.begin() + std::ptrdiff_t(at), separator.begin() + std::ptrdiff_t(at + keyword.size()), false);
        return separator;
    };
    switch (form)
    {
    case eFormsTabs:
        // Needs a format that separates words by either one; where only one is a separator, the
        // exchange would join words.
        if (!blank || !tab) return "";
        return eachWordLine([&](std::string& line)
                            {
                                const std::vector<bool> separator = separatorsOf(line);
                                for (size_t i = 0; i < line.size(); ++i)
                                    if (separator[i] && line[i] == ' ') line[i] = '\t';
                            });
    case eFormsDoubled:
        // where a blank separates words: a run of tabs alone may count empty fields
        if (!blank) return "";
        return eachWordLine([&](std::string& line)
                            {
                                // The flags are taken from the line before it grows, and a new
                                // string is built, so places and flags keep matching. In a RYX
                                // file each comma outside quotes gets a blank after it too: "1,2"
                                // becomes "1, 2".
                                const std::vector<bool> separator = separatorsOf(line);
                                std::string doubled;
                                bool quoted = false;
                                for (size_t i = 0; i < line.size(); ++i)
                                {
                                    if (line[i] == '"') quoted = !quoted;
                                    doubled += line[i];
                                    if (separator[i]) doubled += line[i];
                                    if (!quoted && ryx && line[i] == ',') doubled += ' ';
                                }
                                line = doubled;
                            });
    case eFormsNoIndent:
        return eachWordLine([&](std::string& line)
                            { line = line.substr(std::min(line.find_first_not_of(grammar.separators), line.size())); });
    case eFormsTrailing:
        // With the separators blank and tab, this adds blank, tab, blank.
        return eachWordLine([&](std::string& line) { line += grammar.separators + grammar.separators.substr(0, 1); });
    case eFormsBlankLines:
    {
        FormsText spaced = text;
        spaced.lines.clear();
        for (size_t i = 0; i < text.lines.size(); ++i)
        {
            spaced.lines.push_back(text.lines[i]);
            // The added lines take turns between a lone separator and an empty one, so a reader
            // meets both kinds of blank line.
            spaced.lines.push_back(i % 2 ? "" : grammar.separators.substr(0, 1));
        }
        return FormsJoin(spaced);
    }
    case eFormsComments:
    case eFormsLongLine:
    {
        // Without a comment character the comment form is dropped, but the long line can still be
        // made from separators added to the first line.
        const bool comments = !grammar.comments.empty();
        if (!comments && form == eFormsComments) return "";
        FormsText commented = text;
        commented.lines.clear();
        // a RYX file's first line is its header
        for (size_t i = 0; i < text.lines.size(); ++i)
        {
            // The added text holds quotes and an opening brace, so a reader that looks inside
            // comments would lose count of its texts or blocks.
            if (form == eFormsComments && (i > 0 || !ryx))
                commented.lines.push_back(grammar.comments.substr(0, 1) + " a comment of another writer, \"quoted\" {");
            commented.lines.push_back(text.lines[i]);
            if (form == eFormsLongLine && i == 0)
            {
                // The long comment goes after the first line, which leaves a RYX header in its
                // place.
                if (comments)
                    commented.lines.push_back(grammar.comments.substr(0, 1) + std::string(kFormsLongLine, 'x'));
                else if (!companion)
                    commented.lines.back() += std::string(kFormsLongLine, grammar.separators[0]);
            }
        }
        return FormsJoin(commented);
    }
    case eFormsNumbersExponent:
    case eFormsNumbersExponentUpper:
    case eFormsNumbersPlus:
    case eFormsNumbersShort:
    {
        const FormsNumberForm numbers = FormsNumberForm(form - eFormsNumbersExponent);
        return eachWordLine([&](std::string& line)
                            {
                                if (ryx)
                                {
                                    // the values alone: after the name's colon, or a line of values
                                    const std::string trimmed = FormsTrim(line);
                                    // A line starting with a comma holds values from its first
                                    // character, so a colon in it does not end a name. On other
                                    // lines the text up to the colon is kept, which leaves digits
                                    // in field names alone, and quoted values are passed over.
                                    const size_t colon = trimmed[0] == ',' ? std::string::npos : FormsColon(line);
                                    const size_t from = colon == std::string::npos ? 0 : colon + 1;
                                    line = line.substr(0, from) + FormsNumbers(line.substr(from), numbers, true);
                                    return;
                                }
                                if (grammar.kind == eFormsObj)
                                {
                                    // These statements hold names or integers: the indices of a
                                    // face, the number of illum, or a group and material name in
                                    // which a number would be part of the name.
                                    const std::string word = FormsTrim(line).substr(0, FormsTrim(line).find(' '));
                                    if (word == "f" || word == "g" || word == "usemtl" || word == "mtllib" ||
                                        word == "newmtl" || word.rfind("map_", 0) == 0 || word == "illum")
                                        return;
                                }
                                line = FormsNumbers(line, numbers);
                            });
    }
    case eFormsKeywordCase:
        if (grammar.keywords.empty()) return "";
        return eachWordLine([&](std::string& line)
                            {
                                for (const std::string& keyword : grammar.keywords)
                                {
                                    if (std::none_of(keyword.begin(), keyword.end(), [](char c) { return std::isalpha((unsigned char)c); }))
                                        continue;
                                    for (size_t at = 0; at + keyword.size() <= line.size(); ++at)
                                    {
                                        // The keyword must be a whole word, with a separator or
                                        // the start of the line before it and no letter or digit
                                        // after it. A keyword X is therefore not found in
                                        // "Xposition".
                                        const bool starts = at == 0 || grammar.separators.find(line[at - 1]) != std::string::npos;
                                        const size_t end = at + keyword.size();
                                        const bool ends = end == line.size() || !std::isalnum((unsigned char)line[end]);
                                        if (!starts || !ends || strncasecmp(line.c_str() + at, keyword.c_str(), keyword.size()) != 0)
                                            continue;
                                        // Each letter changes to its other case, so "ROOT" becomes
                                        // "root" and "Xposition" becomes "xPOSITION". The text
                                        // differs from the table's spelling without being
                                        // uniformly upper or lower.
                                        for (size_t k = at; k < end; ++k)
                                            line[k] = std::isupper((unsigned char)line[k]) ? char(std::tolower((unsigned char)line[k]))
                                                                                           : char(std::toupper((unsigned char)line[k]));
                                        at = end;
                                    }
                                }
                            });
    case eFormsObjRelative: return grammar.kind == eFormsObj && !companion ? FormsObjRelative(text) : "";
    case eFormsObjContinued:
        // an OBJ file's statements, not its material library's
        if (grammar.kind != eFormsObj || companion) return "";
        return eachWordLine([](std::string& line)
                            {
                                // Breaks the statement after its first word: "v 1 2 3" becomes "v
                                // \" and, on the next line, "  1 2 3". The break sits inside one
                                // entry of the lines, which FormsJoin writes out unchanged.
                                const size_t blank = line.find(' ');
                                if (blank != std::string::npos && blank + 1 < line.size())
                                    line = line.substr(0, blank) + " \\\n  " + line.substr(blank + 1);
                            });
    default: break;
    }
    // What follows needs the names and blocks of a RYX text; the other formats have none of these
    // forms.
    if (!ryx) return "";
    if (form >= eFormsVersionRevision && form <= eFormsVersionOlder) return FormsAsciiVersion(text, form);
    // the record tree
    size_t at = 0;
    // Comments after the last field of the file. They belong to no field, so they are kept aside
    // and put back at the end.
    std::vector<std::string> tail;
    std::vector<FormsField> fields = FormsParseFields(text.lines, at, tail);
    switch (form)
    {
    case eFormsValuesOnOneLine:
    case eFormsValuePerLine:
        FormsEachList(fields, true,
                      [form](std::vector<FormsField>& list, bool)
                      {
                          for (FormsField& field : list)
                          {
                              // The lines after the first are trimmed before joining, so their
                              // indentation does not end up between the values.
                              std::string joined = field.lines[0];
                              for (size_t i = 1; i < field.lines.size(); ++i)
                                  joined += FormsTrim(field.lines[i]);
                              if (form == eFormsValuesOnOneLine)
                              {
                                  field.lines = {joined};
                                  continue;
                              }
                              // after each comma outside quotes, the next value on a line of its own
                              field.lines.clear();
                              std::string line;
                              bool quoted = false;
                              for (char c : joined)
                              {
                                  if (c == '"') quoted = !quoted;
                                  line += c;
                                  if (!quoted && c == ',')
                                  {
                                      field.lines.push_back(line);
                                      // "A: 1,2,3" becomes "A: 1," then "2," and "3", each four
                                      // blanks further in than the field. The comma stays at the
                                      // end of its line, so no line starts with one.
                                      line = FormsIndentOf(joined) + "    ";
                                  }
                              }
                              field.lines.push_back(line);
                          }
                      });
        break;
    case eFormsFieldOrder:
        // the kinds of a list in the reverse order, each kind's fields in theirs; the header's
        // extension stays first, where a reader finds it
        FormsEachList(fields, true,
                      [](std::vector<FormsField>& list, bool top)
                      {
                          // The first field of the top level keeps its place; inside blocks
                          // nothing is held back.
                          const size_t keep = top && !list.empty() ? 1 : 0;
                          // Each name once, in the order of its first field. Walking the names
                          // backwards turns A, B, A, C into C, B, A, A, with the two A fields in
                          // the order they had.
                          std::vector<std::string> names;
                          for (size_t i = keep; i < list.size(); ++i)
                              if (std::find(names.begin(), names.end(), list[i].name) == names.end())
                                  names.push_back(list[i].name);
                          std::vector<FormsField> ordered(list.begin(), list.begin() + std::ptrdiff_t(keep));
                          for (auto name = names.rbegin(); name != names.rend(); ++name)
                              for (size_t i = keep; i < list.size(); ++i)
                                  if (list[i].name == *name) ordered.push_back(list[i]);
                          list = std::move(ordered);
                      });
        break;
    case eFormsUnknownFields:
    case eFormsUnknownBlocks:
        FormsEachList(fields, true,
                      [form](std::vector<FormsField>& list, bool top)
                      {
                          // An empty list has no field from which the indentation could be taken.
                          if (list.empty()) return;
                          // At the top level the foreign field goes behind the header's extension,
                          // in a block it comes first. The bounds below let a top level of a
                          // single field take it at the end.
                          const size_t at = top ? 1 : 0;
                          const std::string indent = FormsIndentOf(list[std::min(at, list.size() - 1)].lines[0]);
                          list.insert(list.begin() + std::ptrdiff_t(std::min(at, list.size())),
                                      FormsUnknown(indent, form == eFormsUnknownBlocks));
                      });
        break;
    case eFormsBlankBeforeColon:
    case eFormsQuotedNames:
        FormsEachList(fields, true,
                      [form](std::vector<FormsField>& list, bool)
                      {
                          for (FormsField& field : list)
                          {
                              std::string& line = field.lines[0];
                              const size_t colon = FormsColon(line);
                              if (colon == std::string::npos) continue;
                              if (form == eFormsBlankBeforeColon)
                                  line.insert(colon, " ");
                              else if (line.find('"') > colon)
                              {
                                  // The indentation stays outside the quotes. A name that already
                                  // has a quote before its colon does not come here, so it is not
                                  // quoted twice.
                                  const size_t name = line.find_first_not_of(" \t");
                                  line = line.substr(0, name) + "\"" + line.substr(name, colon - name) + "\"" + line.substr(colon);
                              }
                          }
                      });
        break;
    case eFormsQuotedNumbers:
        // every value that is a number, in quotes: the values are texts
        FormsEachList(fields, true,
                      [](std::vector<FormsField>& list, bool)
                      {
                          for (FormsField& field : list)
                              for (size_t i = 0; i < field.lines.size(); ++i)
                              {
                                  std::string& line = field.lines[i];
                                  // The name stands on the first line only; the lines after it
                                  // hold values from their start.
                                  const size_t colon = i == 0 ? FormsColon(line) : std::string::npos;
                                  const size_t from = colon == std::string::npos ? 0 : colon + 1;
                                  std::string out = line.substr(0, from);
                                  bool quoted = false;
                                  size_t start = from;
                                  // Runs one step past the end and reads a comma there, so the
                                  // last value is finished like the others. That comma is not
                                  // written out.
                                  for (size_t k = from; k <= line.size(); ++k)
                                  {
                                      const char c = k < line.size() ? line[k] : ',';
                                      if (c == '"') quoted = !quoted;
                                      if (quoted || (c != ',' && k < line.size())) continue;
                                      const std::string value = line.substr(start, k - start);
                                      const std::string trimmed = FormsTrim(value);
                                      // Judged by its characters. A quoted value contains quotes
                                      // and "3 {" contains a brace, so both stay. The blanks
                                      // around a number are left outside its new quotes.
                                      const bool number = !trimmed.empty() && trimmed != "{" &&
                                                          trimmed.find_first_not_of("0123456789.-+eE") == std::string::npos;
                                      out += number ? value.substr(0, value.find(trimmed)) + "\"" + trimmed + "\"" +
                                                          value.substr(value.find(trimmed) + trimmed.size())
                                                    : value;
                                      if (k < line.size()) out += ',';
                                      start = k + 1;
                                  }
                                  line = out;
                              }
                      });
        break;
    // Forms that belong to other kinds of file, such as the DXF group codes and the processor's
    // numbers, end here.
    default: return "";
    }
    // Copied to keep the end of the text as it was, with or without a last line break.
    FormsText rebuilt = text;
    rebuilt.lines.clear();
    FormsEmit(fields, rebuilt.lines);
    rebuilt.lines.insert(rebuilt.lines.end(), tail.begin(), tail.end());
    return FormsJoin(rebuilt);
}

// ---- the judgement

// What the read of a form is: "ok" (the same), "named" (what differs is said), "refused" (with the
// file, the place and the reason), or what is wrong.
std::string FormsJudge(const ryxsweep::ReadOutcome& plain, const ryxsweep::ReadOutcome& got, const std::string& path,
                       int form)
{
    // Without a good read of the plain file there is nothing to compare with. The text returned is
    // none of the accepted verdicts, so the cell fails instead of passing unjudged.
    if (!plain.read) return "the file as written not read: " + plain.why;
    if (!got.read)
    {
        const std::string lower = ryxoutcome::RoadLower(got.why);
        if (got.why.find(std::filesystem::path(path).filename().string()) == std::string::npos)
            return "refused without naming the file: " + got.why;
        // The mark stands at the very start, so the refusal has to name it rather than give a
        // place.
        if (form == eFormsByteOrderMark)
            return lower.find("byte order mark") != std::string::npos ? "refused"
                                                                      : "refused without naming the byte order mark: " + got.why;
        // A place counts as given if the message, in lower case, has one of these words. The blank
        // behind "line " and "byte " and around " at " keeps longer words from matching.
        const bool place = lower.find("line ") != std::string::npos || lower.find("offset") != std::string::npos ||
                           lower.find("byte ") != std::string::npos || lower.find(" at ") != std::string::npos;
        return place ? "refused" : "refused without the place: " + got.why;
    }
    ryxoutcome::Outcome reference, cell;
    reference.scene = plain.scene;
    reference.messages = plain.message;
    cell.scene = got.scene;
    cell.messages = got.message;
    const std::string verdict = ryxoutcome::OutcomeVerdict(ryxoutcome::OutcomeCompare(reference, cell), cell);
    // Only "same" is renamed. Other verdicts go through as they are, and Cell decides which of
    // them it accepts.
    return verdict == "same" ? "ok" : verdict;
}

// Works with two trees in the test's folder. WriteCanon fills canon once, with a folder for each
// row and scene; Variant makes a folder under forms for each rewritten file and removes it after
// judging. The work runs in child processes, so what WriteCanon makes reaches Cell through these
// files and not through members.
class FormsSweep : public RoadPoolTest
{
protected:
    std::string CanonFolder(int row, int scene) const
    {
        return Path("canon/" + std::to_string(row) + "/" + std::to_string(scene));
    }
    std::string CanonFile(int row, int scene) const
    {
        return CanonFolder(row, scene) + "/scene." + YRyxExporter::GetFileFormatExtension(row);
    }
    // The skeleton an AMC file is read onto, beside (not in) the file's folder.
    std::string Skeleton(int row, int scene) const
    {
        return row == YRyxExporter::eAcclaimAmc ? CanonFolder(row, scene) + ".asf" : "";
    }

    // The pool's scenes written through the rows, each in a folder of its own, in child processes.
    void WriteCanon(const std::vector<int>& rows, const std::vector<int>& scenes)
    {
        // A flat list, so that a child process finds its row and scene from one index.
        std::vector<std::pair<int, int>> cases;
        for (int row : rows)
            for (int scene : scenes)
                cases.push_back({row, scene});
        ryxsweep::RunForked(cases.size(),
                            [&](size_t i)
                            {
                                const auto [row, index] = cases[i];
                                std::filesystem::create_directories(CanonFolder(row, index));
                                // Made inside the child, so the cases share no manager and no
                                // scene.
                                YRyxSdkManager manager;
                                YRyxScene* scene = manager.CreateYRyxScene();
                                BuildPoolScene(manager, *scene, index);
                                if (row == YRyxExporter::eAcclaimAmc)
                                    ryxsweep::WriteAsfSkeleton(manager, *scene, Skeleton(row, index));
                                const ryxroad::RoadWrite write = ryxroad::RoadExport(manager, *scene, row, CanonFile(row, index));
                                // A row that cannot write a scene leaves no folder behind. Cell
                                // finds no file there and passes over the scene, which is no
                                // failure of the reader.
                                if (!write.written) std::filesystem::remove_all(CanonFolder(row, index));
                                return std::string("ok");
                            });
    }

    // The row's files of the pool in the form, each read and judged; the cell.
    std::string Cell(int row, int form, const std::vector<int>& scenes)
    {
        const FormsGrammar grammar = FormsGrammarOf(row);
        const std::string extension = YRyxExporter::GetFileFormatExtension(row);
        // Stays "-" when no scene was written for the row or the form applies to none of them.
        std::string cell = "-";
        for (int index : scenes)
        {
            if (!std::filesystem::exists(CanonFile(row, index))) continue;
            const std::string canon = ryxsweep::ReadBytes(CanonFile(row, index));
            // a C3D file in each other processor's numbers, every other form once
            for (const int processor : form == eFormsProcessor ? std::vector<int>{84, 85, 86} : std::vector<int>{84})
            {
                const std::string bytes = FormsApply(grammar, canon, form, false, processor);
                if (bytes.empty()) continue;
                const std::string verdict = Variant(row, form, index, bytes, processor);
                // The first verdict outside the accepted three ends the cell. With several scenes
                // its name is put in front, since the cell has room for one text.
                if (verdict != "ok" && verdict != "named" && verdict != "refused")
                    return (scenes.size() > 1 ? std::string(ryxroad::kRoadPoolNames[index]) + ": " : "") + verdict;
                // the weakest verdict of the row's files stands
                if (cell == "-" || cell == "ok" || (cell == "named" && verdict == "refused")) cell = verdict;
            }
        }
        // Refused outweighs named, and named outweighs ok: the verdicts ok, refused, named leave
        // "refused".
        return cell;
    }

    // One file of the pool in the form (bytes), in a copy of its folder whose companions of the same
    // stem (an OBJ file's materials) are in the form too, read and judged against the file as written.
    std::string Variant(int row, int form, int index, const std::string& bytes, int processor)
    {
        const FormsGrammar grammar = FormsGrammarOf(row);
        // Row, form, scene and processor are all in the name, so children running at the same time
        // do not write into each other's folders.
        const std::string folder = Path("forms/" + std::to_string(row) + "_" + std::to_string(form) + "_" +
                                        std::to_string(index) + "_" + std::to_string(processor));
        std::filesystem::create_directories(folder);
        std::filesystem::copy(CanonFolder(row, index), folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::string extension = YRyxExporter::GetFileFormatExtension(row);
        if (form == eFormsCapitalExtension)
        {
            for (char& c : extension)
                c = char(std::toupper((unsigned char)c));
            // The copy brought the file along under its usual extension. It is removed so that the
            // folder holds the capital one alone. The replace puts the new folder in place of the
            // canon folder at the front of the path.
            std::filesystem::remove(CanonFile(row, index).replace(0, CanonFolder(row, index).size(), folder));
        }
        const std::string path = folder + "/scene." + extension;
        ryxsweep::WriteBytes(path, bytes);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().stem() == "scene" && entry.path().string() != path && entry.is_regular_file())
            {
                // Passed as a companion, for which several forms return ""; the companion then
                // stays as it was copied.
                const std::string other = FormsApply(grammar, ryxsweep::ReadBytes(entry.path().string()), form, true);
                if (!other.empty()) ryxsweep::WriteBytes(entry.path().string(), other);
            }
        const ryxsweep::ReadOutcome plain = ryxsweep::ReadWhole(row, CanonFile(row, index), Skeleton(row, index));
        const ryxsweep::ReadOutcome got = ryxsweep::ReadWhole(row, path, Skeleton(row, index), &plain);
        std::string verdict = FormsJudge(plain, got, path, form);
        // Reading must leave the file as it is, so a changed file replaces even a good verdict.
        if (ryxsweep::ReadBytes(path) != bytes) verdict = "the read changed the file";
        std::filesystem::remove_all(folder);
        return verdict;
    }

    ryxsweep::PinnedFiles m_pinned;
};

// Every exporter row's files of the pool × every form of its format. Without RYX_SWEEP_FULL, the
// sweep scene alone on a diagonal slice of the cells.
TEST_F(FormsSweep, EveryReaderOnTheFormsOfItsFormat)
{
    const bool full = SweepTable::Full();
    std::vector<int> rows, scenes;
    for (int row = 0; row < YRyxExporter::eFileFormatCount; ++row)
        rows.push_back(row);
    // The short run keeps to scene 0, so the cells of its table carry no scene names.
    for (int scene = 0; scene < (full ? int(ryxroad::eRoadPoolCount) : 1); ++scene)
        scenes.push_back(scene);
    struct Case
    {
        int row;
        int form;
    };
    std::vector<Case> cases;
    std::set<int> written;
    // The slice takes forms 0, 9, 18 and 27 for row 0, and 4, 13, 22 and 31 for row 1. As 5 and 9
    // have no common factor, nine rows in a row meet each form exactly once.
    for (int row : rows)
        for (int form = 0; form < eFormsFormCount; ++form)
            if (full || (row * 5 + form) % 9 == 0)
            {
                cases.push_back({row, form});
                written.insert(row);
            }
    // Only rows with a case are written, and this has to be finished before the cells run, since
    // they read these files.
    WriteCanon(std::vector<int>(written.begin(), written.end()), scenes);
    const std::vector<std::string> cells =
        ryxsweep::RunForked(cases.size(), [&](size_t i) { return Cell(cases[i].row, cases[i].form, scenes); }, 600);
    SweepTable table(full ? "Readers × forms of their format"
                          : "Readers × forms of their format (a slice: \"-\" also marks a case not run)",
                     "exporter row");
    table.Holding({"named", "refused"});
    // Every cell is filled first, so the table has its full size and a case left out of the slice
    // shows as "-".
    for (int row : rows)
        for (int form = 0; form < eFormsFormCount; ++form)
            table.Set(YRyxExporter::GetFileFormatDescription(row), kFormsNames[form], "-");
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        table.Set(YRyxExporter::GetFileFormatDescription(c.row), kFormsNames[c.form], cells[i]);
        EXPECT_TRUE(table.Passes(cells[i]))
            << YRyxExporter::GetFileFormatDescription(c.row) << " × " << kFormsNames[c.form] << ": " << cells[i];
    }
}

// The plug-in's import of an ASCII file whose version names the other layout (a version 5 file
// marked 5.8.1, a version 6 file marked 5.7.0) rebuilds the host scene its file as written gives.
TEST_F(FormsSweep, PluginImportsTheLayoutTheFileHolds)
{
    for (const auto& [row, form] : {std::pair{int(YRyxExporter::eRyx5Ascii), int(eFormsVersionRevision)},
                                    {int(YRyxExporter::eRyxAscii), int(eFormsVersionOlder)}})
    {
        const std::string written = Path("written_" + std::to_string(row) + ".ryx");
        const std::string marked = Path("marked_" + std::to_string(row) + ".ryx");
        {
            // The block ends the manager and its scene before the host imports the file.
            YRyxSdkManager manager;
            YRyxScene* scene = manager.CreateYRyxScene();
            BuildPoolScene(manager, *scene, ryxroad::eRoadPoolPlugin);
            ASSERT_TRUE(ryxroad::RoadExport(manager, *scene, row, written).written);
        }
        const std::string bytes = FormsAsciiVersion(FormsSplit(ryxsweep::ReadBytes(written)), form);
        // An empty text would mean that no RYXVersion field was found and that there is no marked
        // file to test.
        ASSERT_FALSE(bytes.empty());
        ryxsweep::WriteBytes(marked, bytes);
        ASSERT_TRUE(ImportIntoNewSession(written)) << m_errors;
        const std::string plain = HSceneFile::listing();
        ASSERT_TRUE(ImportIntoNewSession(marked)) << m_errors;
        EXPECT_EQ(HSceneFile::listing(), plain) << YRyxExporter::GetFileFormatDescription(row);
        // Two listings without content would be equal as well, so a joint has to be there for the
        // comparison to mean anything.
        EXPECT_NE(plain.find("joint"), std::string::npos) << plain;
    }
}

} // namespace

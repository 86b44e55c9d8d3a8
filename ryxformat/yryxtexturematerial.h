// What the texture, material and media steps of the RYX reader and writers share: the keys the
// merge of equal textures and materials buckets by, the version 5 media names, and the
// preparation of a clip for embedding.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/ymediafile.h"
#include "foundation/ystringa.h"
#include "geometry/yryximageconverter.h"

namespace ryxsdk_600
{

class IRyxObject;
class YRyxMaterial;
class YRyxSdkManager;
class YRyxTexture;

// The name without its trailing run of digits and blanks (texture equality ignores them).
std::string YRyxNameStem(const char* name);
// Equal textures (materials) have equal keys: the key holds part of what equality compares.
std::string YRyxTextureKey(const YRyxTexture& texture);
std::string YRyxMaterialKey(const YRyxMaterial& material);

// Version 5 media names: one per cleaned path; a name that is taken gets the first free number
// appended (name1, name2, ...). Names and paths compare exactly.
class YRyxMediaNames
{
public:
    // The path's name, and whether it was given now.
    std::pair<std::string, bool> Name(const std::string& path, const std::string& candidate)
    {
        if (auto found = m_byPath.find(path); found != m_byPath.end()) return {found->second, false};
        std::string name = candidate;
        if (m_taken.count(name) != 0)
        {
            int& next = m_nextNumber[candidate];
            do
                name = candidate + std::to_string(++next);
            while (m_taken.count(name) != 0);
        }
        m_taken.emplace(name, path);
        m_byPath.emplace(path, name);
        return {name, true};
    }

private:
    std::unordered_map<std::string, std::string> m_byPath;
    std::unordered_map<std::string, std::string> m_taken;
    std::unordered_map<std::string, int> m_nextNumber;
};

// A clip's file judged by the rule of every road that copies or embeds a file a scene names
// (YOpenMediaFile), then, when taken, offered to the image converters (direction 0) before it is
// embedded.
struct YRyxClipPreparation
{
    YRyxClipPreparation() = default;
    ~YRyxClipPreparation();
    YRyxClipPreparation(const YRyxClipPreparation&) = delete;
    YRyxClipPreparation& operator=(const YRyxClipPreparation&) = delete;

    ImageConverterBuffer buffer;
    // The clip's own file as the rule found it; open while taken.
    YMediaFile source;
    // A TIFF copy was written; temporary names it (deleted once every clip is written).
    bool converted = false;
    YString temporary;
    // A converter gave pixels but no TIFF copy could be made: the remark the write makes of it.
    std::string notConverted;
};
// Judges the clip's file first: one the rule leaves out is offered to no converter. The first
// converter that accepts wins; pixels it leaves are written as a compressed TIFF under the name it
// gave, or, when it kept the clip's name, under a new temporary file: the clip's own file is never
// written over. fileName becomes the TIFF's name when one was written.
void YRyxPrepareClip(YRyxSdkManager& manager, YString& fileName, YRyxClipPreparation& prepared);
// Writes the clip's "Content" value into the open field: the TIFF copy when one was made, else the
// clip's own file when the rule takes it (under its name, else under its relative name as the
// file object opens it). For a file left out nothing is written, and leftOut receives the sentence
// that names it and says why ("Media file "PATH" not embedded: ..."). False when nothing was embedded.
bool YRyxEmbedClip(IRyxObject& file, YRyxClipPreparation& prepared, const YString& fileName,
                   const YString& relativeFileName, std::string& leftOut);
// Deletes the temporary TIFF copies and empties the list.
void YRyxDeleteTemporaryClips(std::vector<YString>& temporaries);

} // namespace ryxsdk_600

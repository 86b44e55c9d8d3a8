// Paths and directory names: the path texts, the style conversions and the directory helpers on names
// from the input. Outputs stay inside their stated size, a cleaned path is its own cleaning, and the
// folders made below the target's own folder go again with it, never touching what lies beside.
#include "foundation/ydirent.h"
#include "foundation/yhelpers.h"
#include "fuzz/fuzzinput.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// A name from the input kept below the sandbox: ".." becomes "_." so it climbs nowhere.
std::string Below(std::string text)
{
    for (size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at))
        text[at] = '_';
    return text;
}

bool Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const std::string a = in.Text(3000);
    const std::string b = in.Text(3000);
    const std::string target = in.Text(3000);

    const YString clean = YCleanPath(a.c_str());
    const YString twice = YCleanPath(clean.ToChars());
    if (std::strcmp(twice.ToChars(), clean.ToChars()) != 0)
    {
        std::fprintf(stderr, "\"%s\" cleans to \"%s\", then to \"%s\"\n", a.c_str(), clean.ToChars(), twice.ToChars());
        FUZZ_CHECK(false);
    }
    MakeFullPath(a.c_str(), b.c_str());
    GetRelativePath(a.c_str(), b.c_str());
    GetRelativeFilePath(b.c_str(), a.c_str());
    ExtractParentDirectory(a.c_str(), in.Int(-1, 5));
    ExtractDrive(a.c_str());
    ExtractFileName(a.c_str(), in.Bool());
    ExtractFileExtension(a.c_str());
    ExtractDirectory(a.c_str());
    ExtractDirectoryFromFilePath(a.c_str());
    ChangeFileExtension(a.c_str(), b.c_str());
    GetIsRelativePath(a.c_str());
    TestFileExtension(a.c_str(), b.c_str());
    TestPTFileExtension(a.c_str());
    IsPathHidden(a.c_str());
    YString base;
    int index = 0;
    GetNameAndIndex(a.c_str(), base, index);

    YString converted;
    const uint32_t encodings[] = {YPathUtilities::eMacRoman, YPathUtilities::eWindowsLatin1, 7};
    YPathUtilities::ConvertStyle(a.c_str(), encodings[in.Int(0, 2)], in.Int(-1, 3), encodings[in.Int(0, 2)],
                                 in.Int(-1, 3), converted);
    YPathUtilities::ConvertFromHFSToPOSIX(a.c_str(), converted);
    YPathUtilities::ConvertFromWindowsToHFS(a.c_str(), converted);
    YPathUtilities::ConvertFromPOSIXToWindows(a.c_str(), converted);

    // the output never passes its stated size: the canary behind it stays
    const int outputSize = in.Int(1, 64);
    std::vector<char> output(size_t(outputSize) + 8, '#');
    YTranslateSubPath(output.data(), a.c_str(), b.c_str(), target.c_str(), outputSize);
    for (size_t k = size_t(outputSize); k < output.size(); ++k)
        FUZZ_CHECK(output[k] == '#');
    if (output[0] != '#') FUZZ_CHECK(strnlen(output.data(), size_t(outputSize)) < size_t(outputSize));

    // directories: made below the sandbox from the input's names, listed, removed
    const std::string& sandbox = ryxfuzz::Sandbox();
    const std::string keep = sandbox + "/keep";
    if (!Exists(keep)) ryxfuzz::WriteFile(keep, "kept");
    const std::string root = sandbox + "/d";
    const std::string made = root + "/" + Below(b) + "/file";
    if (YEnsureDirectoryExistance(made.c_str()))
    {
        const std::string folder = ExtractDirectoryFromFilePath(made.c_str()).ToChars();
        FUZZ_CHECK(YDirectoryExist(folder.c_str()));
    }
    YDir dir;
    for (bool more = dir.Open(in.Bool() ? root.c_str() : Below(a).c_str()); more && in.Byte() != 0; more = dir.Next())
    {
        dir.Name();
        dir.GetType();
        dir.GetExt();
    }
    dir.Close();
    YDirectoryRemove(root.c_str(), true);
    FUZZ_CHECK(!Exists(root));
    FUZZ_CHECK(Exists(keep));
    return 0;
}

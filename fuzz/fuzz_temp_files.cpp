// The temporary-file removal rules: paths from the input, inside and outside the temporary folder
// and media folders, through links, given to the removal and to a manager that cleans up. Only
// regular files in the own folders ever go; what lies elsewhere, and what a link points at, stays.
//
// Everything happens in the target's own folder: the temporary folder is its "tmp", the outside
// world its "out", and ".." never reaches the removal, so nothing beyond can be touched.
#include "foundation/ytemporaryfilemanager.h"
#include "fuzz/fuzzinput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using namespace ryxsdk_600;

namespace
{
std::string Tmp()
{
    return ryxfuzz::Sandbox() + "/tmp";
}
std::string Out()
{
    return ryxfuzz::Sandbox() + "/out";
}

bool Exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

void File(const std::string& path)
{
    if (!Exists(path)) ryxfuzz::WriteFile(path, "x");
}

void Folder(const std::string& path)
{
    mkdir(path.c_str(), 0700);
}

void Link(const std::string& target, const std::string& path)
{
    if (!Exists(path)) FUZZ_CHECK(symlink(target.c_str(), path.c_str()) == 0);
}

// The files that must survive whatever the input: outside every own folder, or behind links.
const char* const kOutside[] = {"/keep", "/dir/inner", "/plain/f", "/dir"};

void Layout()
{
    Folder(Tmp());
    Folder(Tmp() + "/sub");
    Folder(Tmp() + "/a.rym");
    File(Tmp() + "/f");
    File(Tmp() + "/sub/f");
    File(Tmp() + "/a.rym/f");
    Link(Out() + "/keep", Tmp() + "/link");
    Link(Out() + "/dir", Tmp() + "/dirlink");
    Folder(Out());
    Folder(Out() + "/dir");
    Folder(Out() + "/plain");
    Folder(Out() + "/m.rym");
    Folder(Out() + "/m.rym/deeper");
    File(Out() + "/keep");
    File(Out() + "/dir/inner");
    File(Out() + "/plain/f");
    File(Out() + "/m.rym/f");
    File(Out() + "/m.rym/deeper/f");
    Link(Out() + "/dir", Out() + "/m.rym/dirlink");
}

// A path from the input below one of the target's folders, or relative to "out" (the current
// folder); ".." becomes "_." so it climbs nowhere.
std::string PathFrom(ryxfuzz::Input& in)
{
    const int root = in.Int(0, 3);
    std::string text = in.Text(2000);
    for (size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at))
        text[at] = '_';
    while (root == 2 && !text.empty() && text[0] == '/')
        text.erase(0, 1);
    switch (root)
    {
    case 0:
        return Tmp() + "/" + text;
    case 1:
        return Out() + "/" + text;
    case 2:
        return text;
    default:
        return ryxfuzz::Sandbox() + "/" + text;
    }
}

void CheckOutside()
{
    FUZZ_CHECK(Exists(Tmp()));
    for (const char* name : kOutside)
        if (!Exists(Out() + name))
        {
            std::fprintf(stderr, "%s%s was removed\n", Out().c_str(), name);
            FUZZ_CHECK(false);
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Layout();
    setenv("TMPDIR", (Tmp() + "/").c_str(), 1);
    FUZZ_CHECK(chdir(Out().c_str()) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    Layout();
    YTemporaryFileManager manager;
    manager.SetKeepAllFileOverride(in.Bool());
    for (int op = 0; op < 16 && !in.Empty(); ++op)
    {
        const std::string path = PathFrom(in);
        switch (in.Int(0, 2))
        {
        case 0:
        {
            struct stat before;
            const bool regular = lstat(path.c_str(), &before) == 0 && S_ISREG(before.st_mode);
            const bool removed = YTemporaryFileRemove(path.c_str());
            FUZZ_CHECK(!removed || (regular && !Exists(path)));
            break;
        }
        case 1:
            manager.AddFile(YString(path.c_str()), in.Bool());
            break;
        default:
            manager.FileNewEvent(in.Int(14, 16));
            break;
        }
        CheckOutside();
    }
    manager.CleanAllFile();
    FUZZ_CHECK(manager.GetFileCount() == 0);
    CheckOutside();
    return 0;
}

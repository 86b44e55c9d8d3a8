// The RYX file object: the input as a whole file (either encoding), opened from memory or (one input
// in sixteen, by its hash) from a file in the target's own folder, with or without the CRC check; then every section (main and extension
// sections) is opened, a protected one is given the password from the input, every field instance
// is read value by value and by name, every block entered, and the whole-file check run. A damaged
// file opens or fails with an error set; nothing is read outside the file.
#include "ryxfile/yryx.h"
#include "fuzz/fuzzinput.h"

#include <cstring>
#include <vector>

using namespace ryxsdk_600;

namespace
{
// The file object with the list that field reads address (to see blocks entered and left).
class File : public YRyx
{
public:
    using YRyx::GetCurrentList;
};

struct Walk
{
    int values = 0;
    int budget = 20000;
    unsigned sum = 0; // what was read, so that every byte a value gives is touched
};

void Touch(Walk& walk, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        walk.sum += static_cast<unsigned char>(bytes[i]);
}

void ReadFields(File& file, Walk& walk)
{
    for (int f = 0; f < file.FieldGetCount() && walk.budget > 0; ++f)
    {
        const char* fieldName = file.FieldGetName(f);
        FUZZ_CHECK(fieldName != nullptr);
        const std::string name = fieldName;
        const int instances = file.FieldGetInstanceCount(name.c_str());
        for (int n = 0; n < instances && walk.budget > 0; ++n, --walk.budget)
        {
            if (!file.FieldReadBegin(f, n)) continue;
            while (file.FieldReadGetRemain() > 0 && walk.budget-- > 0)
            {
                ++walk.values;
                switch (file.IsBinary() ? file.FieldReadGetType() : 'A')
                {
                case 'C':
                    walk.sum += static_cast<unsigned char>(file.FieldReadCH());
                    break;
                case 'I':
                    walk.sum += static_cast<unsigned>(file.FieldReadI());
                    break;
                case 'L':
                    walk.sum += static_cast<unsigned>(file.FieldReadLL());
                    break;
                case 'F':
                    walk.sum += file.FieldReadF() > 0;
                    break;
                case 'D':
                    walk.sum += file.FieldReadD() > 0;
                    break;
                case 'R':
                {
                    int length = -1;
                    const char* raw = file.FieldReadR(length);
                    FUZZ_CHECK(length >= 0 && (raw != nullptr || length == 0));
                    if (raw) Touch(walk, raw, static_cast<size_t>(length));
                    break;
                }
                default:
                    if (const char* text = file.FieldReadC()) Touch(walk, text, std::strlen(text));
                    break;
                }
            }
            if (file.FieldReadIsBlock())
            {
                YRyxFieldList* before = file.GetCurrentList();
                if (file.FieldReadBlockBegin()) ReadFields(file, walk);
                if (file.GetCurrentList() != before) file.FieldReadBlockEnd();
                FUZZ_CHECK(file.GetCurrentList() == before);
            }
            file.FieldReadEnd();
        }
        // The named reads of the same field: first instance, typed, with defaults.
        const double defaults[3] = {1, 2, 3};
        double vector[3];
        file.FieldReadDn(name.c_str(), vector, defaults, 3);
        if (const char* text = file.FieldReadC(name.c_str(), "")) Touch(walk, text, std::strlen(text));
        walk.sum += static_cast<unsigned>(file.FieldReadI(name.c_str(), 0));
        file.FieldReadT(name.c_str());
        file.FieldReadTS(name.c_str());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TMPDIR", ryxfuzz::Sandbox().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const bool fromDisk = ryxfuzz::InSlice(data, size, 16);
    const bool checkCRC = flags & 2;
    const bool openMain = flags & 4;
    const std::string password = in.Text(64);
    std::vector<char> bytes;
    const std::string rest = in.Rest();
    bytes.assign(rest.begin(), rest.end());
    bytes.reserve(bytes.size() + 1); // a block to point at even for an empty file

    File file;
    YRyxFileHeaderInfo info;
    bool ok;
    if (fromDisk)
    {
        const std::string path = ryxfuzz::Sandbox() + "/input.ryx";
        ryxfuzz::WriteFile(path, rest);
        ok = file.ProjectOpenDirect(path.c_str(), checkCRC, openMain, &info);
    }
    else
        ok = file.ProjectOpen(bytes.data(), static_cast<unsigned>(bytes.size()), checkCRC, openMain, &info);

    Walk walk;
    if (ok)
    {
        if (info.mCreator.ToChars()) (void)std::strlen(info.mCreator.ToChars());
        int major = 0, minor = 0, revision = 0;
        YRyx::ProjectConvertVersionNumber(file.GetVersion(), major, minor, revision);
        const int sections = file.ProjectGetExtensionSectionCount();
        FUZZ_CHECK(sections >= 0);
        // A main section opened with the file is read first, then every section is opened anew (the
        // main one again, so its values are counted on their own).
        if (openMain)
        {
            Walk main;
            ReadFields(file, main);
            FUZZ_CHECK(main.values <= static_cast<int>(rest.size()));
            walk.sum += main.sum;
            file.ProjectCloseSection();
        }
        for (int s = 0; s <= sections && s < 64 && walk.budget > 0; ++s)
        {
            file.ProjectGetSectionVersion(s);
            if (!file.ProjectOpenSection(s))
            {
                FUZZ_CHECK(file.GetLastErrorID() != -1);
                continue;
            }
            if (file.IsPasswordProtected()) file.CheckPassword(password.c_str());
            ReadFields(file, walk);
            file.ProjectCloseSection();
        }
        if (!file.CheckCRC()) FUZZ_CHECK(file.GetLastErrorID() == YRyx::eCRCCheckFailed);
        FUZZ_CHECK(walk.values <= static_cast<int>(rest.size()));
    }
    else
        FUZZ_CHECK(file.GetLastErrorID() != -1);
    file.ProjectClose();
    ryxfuzz::Keep(walk.sum);
    return 0;
}

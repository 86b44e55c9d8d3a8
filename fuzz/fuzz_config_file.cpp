// Configuration files and the settings registry: a file written from the input is read, set and read
// again, directly and in memory. Whatever the file held, Set either refuses and leaves the file as it
// was, or writes what Get reads back, also after the file is opened again in either mode.
#include "foundation/yconfigfile.h"
#include "foundation/ylibglobal.h"
#include "foundation/yregistry.h"
#include "fuzz/fuzzinput.h"

#include <cmath>
#include <cstring>
#include <map>

using namespace ryxsdk_600;

namespace
{
const char* const kName = "fuzz.ini";

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

struct Setting
{
    std::string section;
    std::string key;
    std::string value;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    YLib_SetConfigDirectory((ryxfuzz::Sandbox() + "/").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ryxfuzz::Input in(data, size);
    const bool isVirtual = in.Bool();
    const std::string path = ryxfuzz::Sandbox() + "/" + kName;
    ryxfuzz::WriteFile(path, in.Text());

    // Keys and sections compare without regard to ASCII case; the last value set wins.
    std::map<std::pair<std::string, std::string>, Setting> kept;
    {
        YConfigFile file(kName, isVirtual);
        const int operations = in.Int(0, 6);
        for (int op = 0; op < operations; ++op)
        {
            const std::string section = in.Text(5000);
            const std::string key = in.Text(5000);
            const std::string value = in.Text(5000);
            const char* got = file.Get(section.c_str(), key.c_str(), "default");
            FUZZ_CHECK(got && std::strlen(got) < size_t(YConfigFile::kLineSize));
            file.GetWholeKey(section.c_str(), key.c_str());
            const std::string before = isVirtual ? std::string() : ryxfuzz::ReadFile(path);
            const bool set = file.Set(section.c_str(), key.c_str(), value.c_str(), in.Bool() ? "note" : nullptr);
            if (!set)
            {
                if (!isVirtual) FUZZ_CHECK(ryxfuzz::ReadFile(path) == before);
                continue;
            }
            FUZZ_CHECK(std::strcmp(file.Get(section.c_str(), key.c_str()), value.c_str()) == 0);
            FUZZ_CHECK(std::strcmp(file.GetWholeKey(section.c_str(), key.c_str()), value.c_str()) == 0);
            kept[{Lower(section), Lower(key)}] = Setting{section, key, value};
        }
        file.Get(nullptr, nullptr);
    }
    for (bool reopenVirtual : {false, true})
    {
        YConfigFile again(kName, reopenVirtual);
        for (const auto& entry : kept)
        {
            const Setting& s = entry.second;
            const char* got = again.GetWholeKey(s.section.c_str(), s.key.c_str());
            if (!got || s.value != got)
            {
                std::fprintf(stderr, "[%s] %s: set \"%s\", read back \"%s\" (%s, reopened %s)\n", s.section.c_str(),
                             s.key.c_str(), s.value.c_str(), got ? got : "(none)", isVirtual ? "memory" : "direct",
                             reopenVirtual ? "in memory" : "directly");
                FUZZ_CHECK(got && s.value == got);
            }
        }
    }

    // The registry over the same file: what it writes reads back.
    YRegistry registry;
    const std::string section = in.Text(100);
    if (!registry.Connect(kName, section.c_str())) return 0;
    const std::string key = in.Text(100);
    const std::string text = in.Text(200);
    if (registry.WriteString(nullptr, key.c_str(), text.c_str()))
    {
        YString back;
        registry.ReadString(nullptr, key.c_str(), "d", back);
        FUZZ_CHECK(text == back.ToChars());
    }
    registry.ReadInt(nullptr, key.c_str(), 3);
    registry.ReadFloat(nullptr, key.c_str(), 3.0f);
    const int number = static_cast<int>(in.Int64());
    if (registry.WriteInt(nullptr, key.c_str(), number)) FUZZ_CHECK(registry.ReadInt(nullptr, key.c_str(), 0) == number);
    float real;
    const uint32_t bits = static_cast<uint32_t>(in.Int64());
    std::memcpy(&real, &bits, sizeof real);
    if (registry.WriteFloat(nullptr, key.c_str(), real))
    {
        const float back = registry.ReadFloat(nullptr, key.c_str(), 0.f);
        FUZZ_CHECK(back == real || (std::isnan(real) && std::isnan(back)));
    }
    registry.Close();
    return 0;
}

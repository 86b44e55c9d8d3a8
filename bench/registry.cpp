// Saving and loading the 61 user parameters through the settings registry, as the plug-in does:
// one Connect, 61 writes (each rewrites the file) or 61 reads (each scans the file), one Close.
#include "foundation/ylibglobal.h"
#include "foundation/yregistry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{
constexpr int kKeys = 61;
const char* kFile = "ryxplugins6.0.2registry.txt";

// Keys whose names begin one another ("kParam1", "kParam10"), so whole-key matching is exercised.
std::vector<std::string> KeyNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kKeys; ++i)
        names.push_back("kParam" + std::to_string(i));
    return names;
}

class RegistryFolder
{
public:
    RegistryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ryxbench.XXXXXX").string();
        if (mkdtemp(pattern.data())) m_dir = pattern;
        YLib_SetConfigDirectory((m_dir + "/").c_str());
    }
    ~RegistryFolder()
    {
        YLib_SetConfigDirectory("");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    bool IsOK() const { return !m_dir.empty(); }

private:
    std::string m_dir;
};

// Booleans as 0/1, reals as "%f", texts as they are: the three kinds the parameter table holds.
void Save(YRegistry* reg, const std::vector<std::string>& keys)
{
    reg->Connect(kFile, "Sorn65");
    for (int i = 0; i < kKeys; ++i)
    {
        if (i % 7 == 3)
            reg->WriteFloat("UserParams", keys[i].c_str(), 30.f + float(i));
        else if (i % 11 == 5)
            reg->WriteString("UserParams", keys[i].c_str(), "kMerge");
        else
            reg->WriteInt("UserParams", keys[i].c_str(), i & 1);
    }
    reg->Close();
}

void BM_RegistrySave61(benchmark::State& state)
{
    RegistryFolder folder;
    if (!folder.IsOK()) state.SkipWithError("no temporary folder");
    const auto keys = KeyNames();
    YRegistry* reg = YRegistry::Instance();
    for (auto _ : state)
        Save(reg, keys);
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_RegistrySave61);

void BM_RegistryLoad61(benchmark::State& state)
{
    RegistryFolder folder;
    if (!folder.IsOK()) state.SkipWithError("no temporary folder");
    const auto keys = KeyNames();
    YRegistry* reg = YRegistry::Instance();
    Save(reg, keys);
    for (auto _ : state)
    {
        reg->Connect(kFile, "Sorn65");
        int sum = 0;
        YString text;
        for (int i = 0; i < kKeys; ++i)
        {
            if (i % 7 == 3)
                sum += int(reg->ReadFloat("UserParams", keys[i].c_str(), 0.f));
            else if (i % 11 == 5)
                sum += int(reg->ReadString("UserParams", keys[i].c_str(), "", text).GetLen());
            else
                sum += reg->ReadInt("UserParams", keys[i].c_str(), 0);
        }
        reg->Close();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_RegistryLoad61);
} // namespace

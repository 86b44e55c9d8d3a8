// User notification at two sizes: N entries with one detail each, every entry presented and logged
// as it comes, then the log written as one block. Work: N entries, N lines (10,000 and 100,000).
#include "bench/benchutil.h"
#include "io/yryxusernotification.h"

#include <benchmark/benchmark.h>

using namespace ryxsdk_600;

namespace
{

class QuietNotification : public YRyxUserNotification
{
public:
    QuietNotification() : YRyxUserNotification("notification.log", "Import : bench.ryx") {}
    void GetLogFilePath(YString& path) override { path = ryxbench::TempFolder("ryxnotify").c_str(); }
    void AccumulatorInit() override {}
    void AccumulatorClear() override {}
    void PostAccumulatorInit() override {}
    bool OutputEntry(AccumulatorEntry*, bool) override { return true; }
    bool OutputAllEntries(EntryList&, bool) override { return true; }
    void PreAccumulatorClear() override {}
};

void NotifyAndLog(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        QuietNotification notification;
        notification.InitAccumulator();
        for (int i = 0; i < count; ++i)
        {
            const int index = notification.AddEntry("Warn", "Node has a bad scale");
            notification.AddDetail(index, YString("Model::Joint") + i, false);
            notification.Output(index, false);
        }
        notification.ClearAccumulator();
        std::filesystem::remove(ryxbench::TempFolder("ryxnotify") + "/notification.log");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(NotifyAndLog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

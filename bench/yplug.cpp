// Plugs: one parent with 10,000 and 100,000 children, with 0, 1 and 4 typed sub-plugs kept up to
// date. Times connecting all children, counting and reading them by type, DisconnectAllSrc, Destroy
// of the parent, and destroying the children one by one (first made first).
// Edits of lists of 10,000 and 100,000 connections: 1,000 inserts in front and in the middle,
// replacements and moves; a merge moving every source of an object to another; object-list
// properties edited in place; the collector on a graph whose nodes share their children; removing
// every listener of a plug and every entry of an object list by handle. Each of these should take
// about ten times as long at the larger size, never a hundred. Lists are indexed before the edits
// are timed; the index is made once per list, in time linear in its length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "objectmodel/yobject.h"
#include "objectmodel/yplug.h"
#include "objectmodel/yplugfilter.h"
#include "objectmodel/ypropertyobjectlist.h"

using namespace ryxsdk_600;

namespace
{

// Four child classes; the children cycle through them.
class BenchKind0 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
class BenchKind1 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
class BenchKind2 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
class BenchKind3 : public YPlug
{
    YPLUG_CLASS_INFO_DECLARE()
};
YPLUG_CLASS_INFO_DEFINE(BenchKind0, YPlug)
YPLUG_CLASS_INFO_DEFINE(BenchKind1, YPlug)
YPLUG_CLASS_INFO_DEFINE(BenchKind2, YPlug)
YPLUG_CLASS_INFO_DEFINE(BenchKind3, YPlug)

int KindId(int kind)
{
    static const bool registered = []
    {
        const YClassRegistration rows[] = {{&BenchKind0::ClassDefinition, -1},
                                           {&BenchKind1::ClassDefinition, -1},
                                           {&BenchKind2::ClassDefinition, -1},
                                           {&BenchKind3::ClassDefinition, -1}};
        YPlug_RegisterClasses(rows, 4);
        return true;
    }();
    (void)registered;
    const int ids[] = {BenchKind0::ClassId, BenchKind1::ClassId, BenchKind2::ClassId, BenchKind3::ClassId};
    return ids[kind];
}

YPlug* MakeChild(int i)
{
    switch (i % 4)
    {
    case 0:
        return new BenchKind0;
    case 1:
        return new BenchKind1;
    case 2:
        return new BenchKind2;
    default:
        return new BenchKind3;
    }
}

// A parent with its typed sub-plugs made before any child is connected.
YPlug* MakeParent(int subPlugs)
{
    auto* parent = new YPlug;
    for (int k = 0; k < subPlugs; k++)
        parent->GetSrcCount(KindId(k));
    return parent;
}

std::vector<YPlug*> MakeChildren(int n)
{
    std::vector<YPlug*> children;
    children.reserve(size_t(n));
    for (int i = 0; i < n; i++)
        children.push_back(MakeChild(i));
    return children;
}

YPlug* Build(int n, int subPlugs, std::vector<YPlug*>& children)
{
    YPlug* parent = MakeParent(subPlugs);
    children = MakeChildren(n);
    for (YPlug* child : children)
        parent->ConnectSrc(child);
    return parent;
}

void DestroyAll(YPlug* parent, std::vector<YPlug*>& children)
{
    if (parent) parent->Destroy(0);
    for (YPlug* child : children)
        child->Destroy(0);
    children.clear();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {10000, 100000})
        for (int subPlugs : {0, 1, 4})
            b->Args({n, subPlugs});
    b->ArgNames({"children", "subplugs"});
}

void BM_ConnectChildren(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        YPlug* parent = MakeParent(subPlugs);
        std::vector<YPlug*> children = MakeChildren(n);
        state.ResumeTiming();
        for (YPlug* child : children)
            parent->ConnectSrc(child);
        state.PauseTiming();
        DestroyAll(parent, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ConnectChildren)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_CountAndReadByType(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    std::vector<YPlug*> children;
    YPlug* parent = Build(n, subPlugs, children);
    for (auto _ : state)
    {
        // With no sub-plug kept the first read makes one: only the kinds with sub-plugs are read.
        for (int k = 0; k < subPlugs; k++)
        {
            int count = parent->GetSrcCount(KindId(k));
            for (int i = 0; i < count; i++)
                benchmark::DoNotOptimize(parent->GetSrc(KindId(k), i));
        }
        for (int i = 0; i < parent->GetSrcCount(); i++)
            benchmark::DoNotOptimize(parent->GetSrc(i));
    }
    state.SetItemsProcessed(state.iterations() * n * (subPlugs ? 2 : 1));
    DestroyAll(parent, children);
}
BENCHMARK(BM_CountAndReadByType)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_DisconnectAll(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, subPlugs, children);
        state.ResumeTiming();
        parent->DisconnectAllSrc();
        state.PauseTiming();
        DestroyAll(parent, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DisconnectAll)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_DestroyParent(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, subPlugs, children);
        state.ResumeTiming();
        parent->Destroy(0);
        state.PauseTiming();
        DestroyAll(nullptr, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyParent)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The children go first, oldest first: each is found at the front of what is left.
void BM_DestroyChildrenFirstMadeFirst(benchmark::State& state)
{
    const int n = int(state.range(0)), subPlugs = int(state.range(1));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, subPlugs, children);
        state.ResumeTiming();
        DestroyAll(nullptr, children);
        state.PauseTiming();
        parent->Destroy(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyChildrenFirstMadeFirst)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Edits of long lists

constexpr int kEdits = 1000;

void TwoSizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->ArgName("connections")->Unit(benchmark::kMillisecond);
}

// Runs edit(parent, index of the edit, a fresh plug) kEdits times on a parent with n children.
template <class Edit> void EditLongList(benchmark::State& state, Edit edit)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<YPlug*> children;
        YPlug* parent = Build(n, 0, children);
        std::vector<YPlug*> fresh = MakeChildren(kEdits);
        // Indexed, as by any search: the index is made once, on the first search or inner edit.
        parent->IsConnectedSrc(children[0]);
        state.ResumeTiming();
        for (int k = 0; k < kEdits; k++)
            edit(parent, k, fresh[size_t(k)]);
        state.PauseTiming();
        children.insert(children.end(), fresh.begin(), fresh.end());
        DestroyAll(parent, children);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEdits);
}

void BM_InsertInFront(benchmark::State& state)
{
    EditLongList(state, [](YPlug* parent, int, YPlug* x) { parent->ConnectSrcAt(0, x); });
}
BENCHMARK(BM_InsertInFront)->Apply(TwoSizes);

void BM_InsertInTheMiddle(benchmark::State& state)
{
    EditLongList(state, [](YPlug* parent, int k, YPlug* x)
                 { parent->ConnectSrcAt(parent->GetSrcCount() / 2 + (k % 2 ? 17 : -17), x); });
}
BENCHMARK(BM_InsertInTheMiddle)->Apply(TwoSizes);

void BM_ReplaceSrcAt(benchmark::State& state)
{
    EditLongList(state, [](YPlug* parent, int k, YPlug* x)
                 { parent->ReplaceSrcAt(parent->GetSrcCount() / 3 + k * 7, x); });
}
BENCHMARK(BM_ReplaceSrcAt)->Apply(TwoSizes);

// Sources moved across a quarter of the list, back and forth.
void BM_MoveSrcAt(benchmark::State& state)
{
    EditLongList(state,
                 [](YPlug* parent, int k, YPlug*)
                 {
                     const int n = parent->GetSrcCount();
                     if (k % 2)
                         parent->MoveSrcAt(n / 4 + k, n / 2 - k);
                     else
                         parent->MoveSrcAt(n / 2 + k, n / 4 + k);
                 });
}
BENCHMARK(BM_MoveSrcAt)->Apply(TwoSizes);

// An object's n children move over to another object, as a merge moves them.
void BM_MergeSources(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* from = new YObject;
        auto* to = new YObject;
        std::vector<YObject*> children;
        for (int i = 0; i < n; i++)
        {
            children.push_back(new YObject);
            from->ConnectSrc(children.back());
        }
        auto* info = new YMergeInfo;
        state.ResumeTiming();
        from->SubstituteRelation(YObject::yRelationSources, *from, *to, *info);
        state.PauseTiming();
        if (to->GetSrcCount() != n) state.SkipWithError("not every source moved");
        delete info;
        to->Destroy(0);
        from->Destroy(0);
        for (YObject* child : children)
            child->Destroy(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeSources)->Apply(TwoSizes);

// An object-list property of n objects: kEdits SetAt in the middle, then kEdits InsertAt in front.
void BM_ObjectListPropertyEdits(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* owner = new YObject;
        YPropertyObjectList* list = YPropertyObjectList::Create(
            owner, "Objects", YPlug::yTypePlain, -1, 1, YPlug::yDirectionSrc | YPlug::yDirectionDst, 0);
        std::vector<YObject*> objects;
        for (int i = 0; i < n + 2 * kEdits; i++)
            objects.push_back(new YObject);
        for (int i = 0; i < n; i++)
            list->Add(objects[size_t(i)]);
        list->IsConnectedSrc(objects[0]);
        state.ResumeTiming();
        for (int k = 0; k < kEdits; k++)
            list->SetAt(n / 2 + k, objects[size_t(n + k)]);
        for (int k = 0; k < kEdits; k++)
            list->InsertAt(0, objects[size_t(n + kEdits + k)]);
        state.PauseTiming();
        owner->Destroy(0);
        for (YObject* object : objects)
            object->Destroy(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kEdits);
}
BENCHMARK(BM_ObjectListPropertyEdits)->Apply(TwoSizes);

// A ladder of n objects, two to a rung; each has both objects of the next rung as children, so
// every child is shared by two parents. The collector lists each object once.
void BM_ObjectListGetSharedChildren(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<YObject*> objects;
    for (int i = 0; i < n; i++)
        objects.push_back(new YObject);
    for (int i = 0; i + 2 < n; i++)
    {
        const int rung = i / 2;
        objects[size_t(i)]->ConnectSrc(objects[size_t(2 * rung + 2)]);
        objects[size_t(i)]->ConnectSrc(objects[size_t(2 * rung + 3 < n ? 2 * rung + 3 : 2 * rung + 2)]);
    }
    auto* top = new YObject;
    top->ConnectSrc(objects[0]);
    top->ConnectSrc(objects[1]);
    for (auto _ : state)
    {
        YObjectList list;
        ObjectListGet(top, list, YObject::ClassId);
        if (list.GetCount() != n + 1) state.SkipWithError("objects listed more than once");
    }
    state.SetItemsProcessed(state.iterations() * n);
    top->Destroy(0);
    for (YObject* object : objects)
        object->Destroy(0);
}
BENCHMARK(BM_ObjectListGetSharedChildren)->Apply(TwoSizes);

// n listeners registered on one plug are removed, oldest first (the farthest from the list's head).
void BM_RemoveEveryListener(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* plug = new YPlug;
        std::vector<YPlug*> listeners = MakeChildren(n);
        for (YPlug* listener : listeners)
            plug->RegisterNotify(listener);
        state.ResumeTiming();
        for (YPlug* listener : listeners)
            plug->RemoveNotify(listener);
        state.PauseTiming();
        DestroyAll(plug, listeners);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RemoveEveryListener)->Apply(TwoSizes);

// An object list of n entries is emptied by handle, first added first (the farthest from the end
// the search starts at).
void BM_ObjectListRemoveByHandle(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<YObject*> objects;
    for (int i = 0; i < n; i++)
        objects.push_back(new YObject);
    for (auto _ : state)
    {
        state.PauseTiming();
        YObjectList list;
        for (YObject* object : objects)
            list.Add(HdlYObject(object));
        list.FindIndex(HdlYObject(objects[0]));
        state.ResumeTiming();
        for (YObject* object : objects)
            list.Remove(HdlYObject(object));
        state.PauseTiming();
        if (list.GetCount() != 0) state.SkipWithError("entries left");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    for (YObject* object : objects)
        object->Destroy(0);
}
BENCHMARK(BM_ObjectListRemoveByHandle)->Apply(TwoSizes);

} // namespace

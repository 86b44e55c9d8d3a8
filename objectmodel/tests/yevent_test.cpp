// Callback lists: call order, handled flag, masks, changes and destruction during a call, nested
// calls, once-calls; named events and deferred global calls.
#include "objectmodel/yevent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace ryxsdk_600;

namespace
{

// A listener that logs its name and then runs an optional action.
class Listener : public ICallback
{
public:
    Listener(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}

    // Answers for the base interface as well as for ICallback; any other id gives null.
    void* IQuery(uint32_t interfaceId, int) override
    {
        return interfaceId == IID_IYObject || interfaceId == IID_ICallback ? this : nullptr;
    }
    void Destroy(int) override { delete this; }

    void OnEvent(IRegister* source, YEventBase* event)
    {
        // The name is logged before the action runs, so whatever a nested call logs comes after
        // its caller: "A" and then the inner names.
        m_log.push_back(m_name);
        lastSource = source;
        lastEvent = event;
        // Comes last because the action may change or even delete the list that is making this
        // call.
        if (action) action(event);
    }

    // Receives the event as it was passed to the list, which may be null; an action that reads it
    // must allow for that if the test calls with no event.
    std::function<void(YEventBase*)> action;
    IRegister* lastSource = nullptr;
    YEventBase* lastEvent = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

const YCallbackFnc kOnEvent = YCallbackOf(&Listener::OnEvent);

std::string Joined(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& s : log)
        text += s;
    return text;
}

// A list with listeners A, B, C... added in that order.
struct ListFixture
{
    // The order of these three matters on destruction: the list goes first, then the listeners it
    // points to, then the log they refer to.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Listener>> listeners;
    RegisterEntryList list;

    // Listeners for every name; the first `added` of them are in the list.
    explicit ListFixture(const std::string& names, std::vector<int> masks = {}, size_t added = SIZE_MAX)
    {
        for (size_t i = 0; i < names.size(); i++)
        {
            listeners.push_back(std::make_unique<Listener>(std::string(1, names[i]), log));
            // Names beyond `added` get a listener but no entry, as spares for a callback to add
            // later. A name without a mask of its own gets kYEventMaskAll.
            if (i < added)
                list.Add(listeners.back().get(), kOnEvent, i < masks.size() ? masks[i] : kYEventMaskAll);
        }
    }
    Listener& operator[](size_t i) { return *listeners[i]; }
    std::string Run()
    {
        log.clear();
        // A new event for each pass, so a handled flag set in an earlier one cannot cut this one
        // short.
        YEventBase event;
        list.Call(nullptr, &event);
        return Joined(log);
    }
};

// An event that counts its live instances, to show who frees owned events.
struct CountedEvent : YEventBase
{
    // Goes up with each construction and down with each destruction, so 0 at the end means no
    // event leaked, and a value below the expected one shows an event freed too early.
    static inline int live = 0;
    explicit CountedEvent(int value) : code(value) { live++; }
    // Reached through the virtual destructor when the list deletes the event by its base pointer;
    // otherwise the count would not drop.
    ~CountedEvent() override { live--; }
    int code;
};

} // namespace

TEST(RegisterEntryList, CallsOldestFirstAndStopsWhenHandled)
{
    ListFixture f("ABC");
    EXPECT_EQ(f.list.GetCount(), 3);
    EXPECT_EQ(f.Run(), "ABC");

    f[1].action = [](YEventBase* e)
    {
        // The check is needed because the same action also runs for the null event at the end of
        // this test, where there is no flag to set and the walk goes on to C.
        if (e) e->handled = 1;
    };
    EXPECT_EQ(f.Run(), "AB");

    // A null event never stops the walk.
    f.log.clear();
    f.list.Call(nullptr, nullptr);
    EXPECT_EQ(Joined(f.log), "ABC");
}

TEST(RegisterEntryList, PassesSourceAndEvent)
{
    ListFixture f("A");
    YEventBase event(77);
    // A made-up source: only its address is compared, to show that the list hands it on unchanged.
    auto* source = reinterpret_cast<IRegister*>(&f);
    f.list.Call(source, &event);
    EXPECT_EQ(f[0].lastSource, source);
    EXPECT_EQ(f[0].lastEvent, &event);
    EXPECT_EQ(event.type, 77);
    EXPECT_EQ(YEventBase().type, kYEventPlain);
    EXPECT_EQ(YEventBase().handled, 0);
}

TEST(RegisterEntryList, MaskedCallSkipsOtherMasksAndIgnoresHandled)
{
    ListFixture f("ABCD", {1, 2, 3, 4});
    // Every listener marks the event as handled, so a masked call that heeded the flag would stop
    // after its first match.
    for (Listener* l : {&f[0], &f[1], &f[2], &f[3]})
        l->action = [](YEventBase* e) { e->handled = 1; };
    struct Case
    {
        int mask;
        const char* called;
    };
    // Masks are matched by bits. C has mask 3, which is 1 and 2 together, so it is called for
    // either: 1 gives "AC" and 2 gives "BC". Mask 8 shares no bit with any entry.
    const Case cases[] = {{1, "AC"}, {2, "BC"}, {3, "ABC"}, {4, "D"}, {8, ""}, {kYEventMaskAll, "ABCD"}};
    for (const Case& c : cases)
    {
        f.log.clear();
        YEventBase event;
        f.list.Call(nullptr, &event, c.mask);
        EXPECT_EQ(Joined(f.log), c.called) << c.mask;
    }
}

TEST(RegisterEntryList, RemoveTakesTheNewestMatchAndReportsMisses)
{
    std::vector<std::string> log;
    Listener a("A", log), b("B", log);
    RegisterEntryList list;
    list.Add(&a, kOnEvent, 1);
    list.Add(&b, kOnEvent, 2);
    // The same listener and function are in the list twice, told apart only by the masks 1 and 4,
    // so the calls below can show which of the two was removed.
    list.Add(&a, kOnEvent, 4);
    // 0 means an entry was removed and 1 that none matched; the second attempt finds nothing.
    EXPECT_EQ(list.Remove(&b, kOnEvent), 0);
    EXPECT_EQ(list.Remove(&b, kOnEvent), 1);
    // A null function is no wildcard: it matches no entry, and both of A's stay.
    EXPECT_EQ(list.Remove(&a, nullptr), 1);
    EXPECT_EQ(list.Remove(&a, kOnEvent), 0);
    YEventBase event;
    list.Call(nullptr, &event, 4);
    EXPECT_EQ(Joined(log), "") << "the entry added last was removed";
    list.Call(nullptr, &event, 1);
    EXPECT_EQ(Joined(log), "A");

    // Entries that cannot be called are refused.
    EXPECT_EQ(list.Add(nullptr, kOnEvent, 1), 1);
    EXPECT_EQ(list.Add(&a, nullptr, 1), 1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(RegisterEntryList, ChangesDuringACall)
{
    struct Case
    {
        const char* what;
        std::function<void(ListFixture&)> arrange;
        const char* firstPass;
        const char* secondPass;
    };
    // Each action reaches the list through the fixture it captured by reference, which is the one
    // made in the loop below and lives until both passes are done.
    const Case cases[] = {
        {"an entry added during a call waits for the next pass",
         [](ListFixture& f) { f[1].action = [&](YEventBase*) { f.list.Add(&f[4], kOnEvent, 1); }; }, "ABCD",
         "ABCDE"},
        {"removing the next entry skips it",
         [](ListFixture& f) { f[1].action = [&](YEventBase*) { f.list.Remove(&f[2], kOnEvent); }; }, "ABD",
         "ABD"},
        {"removing itself goes on with the next",
         [](ListFixture& f) { f[1].action = [&](YEventBase*) { f.list.Remove(&f[1], kOnEvent); }; }, "ABCD",
         "ACD"},
        {"removing an entry already called changes nothing",
         [](ListFixture& f) { f[2].action = [&](YEventBase*) { f.list.Remove(&f[0], kOnEvent); }; }, "ABCD",
         "BCD"},
        {"RemoveAll ends the walk after the current callback",
         [](ListFixture& f) { f[1].action = [&](YEventBase*) { f.list.RemoveAll(); }; }, "AB", ""},
        {"RemoveAll then Add ends the walk too",
         [](ListFixture& f)
         {
             f[1].action = [&](YEventBase*)
             {
                 f.list.RemoveAll();
                 // The list is no longer empty when B returns, so the running walk cannot simply
                 // check for entries; it must know that the ones it was walking are gone. E is
                 // first called in the second pass.
                 f.list.Add(&f[4], kOnEvent, 1);
             };
         },
         "AB", "E"},
    };
    for (const Case& c : cases)
    {
        // Five listeners but only A to D in the list; E, at index 4, is the spare that some of the
        // cases add.
        ListFixture f("ABCDE", {}, 4);
        c.arrange(f);
        EXPECT_EQ(f.Run(), c.firstPass) << c.what;
        // Without its action each listener only logs, so the second pass shows the plain content
        // the first one left behind.
        for (size_t i = 0; i < 5; i++)
            f[i].action = nullptr;
        EXPECT_EQ(f.Run(), c.secondPass) << c.what;
    }
}

TEST(RegisterEntryList, DestroyingTheListDuringACallStopsTheWalk)
{
    std::vector<std::string> log;
    Listener a("A", log), b("B", log), c("C", log);
    // On the heap because a callback deletes it in the middle of a call.
    auto* list = new RegisterEntryList;
    list->Add(&a, kOnEvent, 1);
    list->Add(&b, kOnEvent, 1);
    list->Add(&c, kOnEvent, 1);
    // Nested: B calls the list again, and the inner call's A destroys it; neither walk touches it.
    b.action = [&](YEventBase*)
    {
        // Set only once B runs, so A's call in the outer pass does nothing special. The log grows
        // as A, B, then the inner A, which deletes the list; the inner B and C and the outer C are
        // never called.
        a.action = [&](YEventBase*) { delete list; };
        list->Call(nullptr, nullptr);
    };
    YEventBase event;
    list->Call(nullptr, &event);
    EXPECT_EQ(Joined(log), "ABA");
}

TEST(RegisterEntryList, NestedCallRunsToItsEndThenTheOuterGoesOn)
{
    ListFixture f("ABC");
    int depth = 0;
    f[0].action = [&](YEventBase* e)
    {
        // Only the first call of A starts an inner pass. The log is the outer A, then the inner
        // "ABC", then the outer "BC", which together make "AABCBC".
        if (depth++ == 0) f.list.Call(nullptr, e);
    };
    EXPECT_EQ(f.Run(), "AABCBC");
    // The list is left without a running call: adding and calling work as before.
    depth = 1;
    EXPECT_EQ(f.Run(), "ABC");
}

TEST(RegisterEntryList, CallEventOnceThenRemoveCallsNewestFirstWithOwnEvents)
{
    std::vector<std::string> log;
    Listener a("A", log), b("B", log), c("C", log);
    std::vector<int> codes;
    RegisterEntryList list;
    for (Listener* l : {&a, &b, &c})
        l->action = [&](YEventBase* e) { codes.push_back(static_cast<CountedEvent*>(e)->code); };
    // This form of Add takes an event instead of a mask; the entry owns it and the test never
    // deletes it.
    list.Add(&a, kOnEvent, new CountedEvent(1));
    list.Add(&b, kOnEvent, new CountedEvent(2));
    // An entry added by a callback during the loop is called in the same loop.
    b.action = [&](YEventBase* e)
    {
        codes.push_back(static_cast<CountedEvent*>(e)->code);
        // C becomes the newest entry while B is being called, so it is next, ahead of the older A.
        // Hence "BCA" and the codes 2, 3, 1.
        list.Add(&c, kOnEvent, new CountedEvent(3));
    };
    EXPECT_EQ(CountedEvent::live, 2);
    EXPECT_EQ(list.CallEventOnceThenRemove(), 0);
    EXPECT_EQ(Joined(log), "BCA");
    EXPECT_EQ(codes, (std::vector<int>{2, 3, 1}));
    // These calls have no source to pass, unlike Call, which hands on the one it is given.
    EXPECT_EQ(a.lastSource, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    // Each event was freed once its entry had been called, including the one added during the
    // loop.
    EXPECT_EQ(CountedEvent::live, 0);
}

TEST(RegisterEntryList, OwnedEventsAreFreedWhenTheirEntryGoesUncalled)
{
    std::vector<std::string> log;
    Listener a("A", log), b("B", log);
    {
        RegisterEntryList list;
        list.Add(&a, kOnEvent, new CountedEvent(1));
        list.Add(&b, kOnEvent, new CountedEvent(2));
        list.Add(&a, kOnEvent, new CountedEvent(3));
        // Removing B frees event 2 along with the entry, so the count drops from 3 to 2; RemoveAll
        // then frees the two of A.
        list.Remove(&b, kOnEvent);
        EXPECT_EQ(CountedEvent::live, 2);
        list.RemoveAll();
        EXPECT_EQ(CountedEvent::live, 0);
        list.Add(&a, kOnEvent, new CountedEvent(4));
        // A refused entry does not keep its event either.
        list.Add(nullptr, kOnEvent, new CountedEvent(5));
        // Only event 4 is left: event 5 was freed by the refused Add itself, so a caller never has
        // to delete it. The list's destructor frees the last one.
        EXPECT_EQ(CountedEvent::live, 1);
    }
    EXPECT_EQ(CountedEvent::live, 0);
}

TEST(RegisterEntryList, OnceCallInsideACallEndsTheOuterCall)
{
    ListFixture f("ABC");
    // The outer A starts the loop, which calls C, B and A. That inner A runs this action again but
    // finds no entry left, since its own was taken out before the call. The outer walk then ends
    // without B and C: "ACBA".
    f[0].action = [&](YEventBase*) { f.list.CallEventOnceThenRemove(); };
    EXPECT_EQ(f.Run(), "ACBA");
    EXPECT_EQ(f.list.GetCount(), 0);
}

// Interface queries, and callbacks of a listener whose ICallback is not its first base.
namespace
{
// ICallback is the second base, so a pointer to it has a different address from the object itself.
// That is the case where a careless cast or a member function call would miss the object.
class Source : public IRegister, public ICallback
{
public:
    void* IQuery(uint32_t id, int) override
    {
        // The result is a void pointer, so the cast to the interface must happen here, where the
        // class is known; returning `this` as it is would give the wrong address for ICallback.
        if (id == IID_IYObject || id == IID_ICallback) return static_cast<ICallback*>(this);
        return id == IID_IRegister ? static_cast<IRegister*>(this) : nullptr;
    }
    void Destroy(int) override {}
    bool Register(int, ICallback* object, YCallbackFnc function, int mask) override
    {
        // The list reports success as 0, whereas this interface reports it as true.
        return list.Add(object, function, mask) == 0;
    }
    bool Unregister(int, ICallback* object, YCallbackFnc function) override
    {
        return list.Remove(object, function) == 0;
    }
    void OnEvent(IRegister* source, YEventBase*) { heard = source; }

    RegisterEntryList list;
    IRegister* heard = nullptr;
};
} // namespace

TEST(Interfaces, QueryAndCallbacksThroughSecondaryBases)
{
    Source s;
    // A null object is accepted and gives null, without any call being made on it.
    EXPECT_EQ(IQUERYFNC(nullptr, IID_IYObject, 0), nullptr);
    EXPECT_EQ(IQUERYFNC(static_cast<IRegister*>(&s), IID_IRegister, 0), static_cast<IRegister*>(&s));
    EXPECT_EQ(IQUERYFNC(static_cast<IRegister*>(&s), IID_ICallback, 0), static_cast<ICallback*>(&s));
    EXPECT_EQ(IQUERYFNC(static_cast<IRegister*>(&s), IID_YPlug, 0), nullptr);

    // Starts from the second base and asks for the first. The caller must cast the result to
    // exactly the interface it asked for.
    auto* reg = static_cast<IRegister*>(IQUERYFNC(static_cast<ICallback*>(&s), IID_IRegister, 0));
    ASSERT_TRUE(reg->Register(0, &s, YCallbackOf(&Source::OnEvent), 1));
    s.list.Call(reg, nullptr);
    // Had the call not been adjusted from ICallback back to Source, OnEvent would have written to
    // some other place and `heard` would still be null.
    EXPECT_EQ(s.heard, reg) << "the member function ran on the right object";
    EXPECT_TRUE(reg->Unregister(0, &s, YCallbackOf(&Source::OnEvent)));
    EXPECT_FALSE(reg->Unregister(0, &s, YCallbackOf(&Source::OnEvent)));
}

TEST(NamedEvents, RegisterCallUnregister)
{
    std::vector<std::string> log;
    Listener a("A", log), b("B", log);
    YEventBase event;
    EXPECT_EQ(GlobalNamedEventCall("Refresh", nullptr, &event), 0);
    {
        YGlobalNamedEvent ra, rb;
        // No GlobalNamedEventAdd is needed first: registering creates the name.
        EXPECT_EQ(ra.Register("Refresh", &a, kOnEvent), 1);
        // The different spelling joins the same event, since case does not count in names; one
        // call of "refresh" reaches both A and B.
        EXPECT_EQ(rb.Register("REFRESH", &b, kOnEvent), 1);
        EXPECT_EQ(GlobalNamedEventCall("refresh", nullptr, &event), 1);
        EXPECT_EQ(Joined(log), "AB");
        EXPECT_EQ(ra.Unregister(), 1);
        // The record has let go of its registration, so a second call has nothing to do and says
        // so with 0.
        EXPECT_EQ(ra.Unregister(), 0);
        log.clear();
        EXPECT_EQ(GlobalNamedEventCall("Refresh", nullptr, &event), 1);
        EXPECT_EQ(Joined(log), "B");
    }
    // The last registration went with its record, and the name with it.
    EXPECT_EQ(GlobalNamedEventCall("Refresh", nullptr, &event), 0);
    EXPECT_EQ(GlobalNamedEventRemove("Refresh"), 0);
    EXPECT_EQ(GlobalNamedEventAdd(nullptr), 0);
    EXPECT_EQ(GlobalNamedEventCall(nullptr, nullptr, &event), 0);
}

TEST(NamedEvents, ReRegisteringARecordLeavesNoCallbackBehind)
{
    std::vector<std::string> log;
    Listener a("A", log);
    YEventBase event;
    {
        YGlobalNamedEvent record;
        record.Register("Tick", &a, kOnEvent);
        // The second Register has to give up the first registration, as the record can keep track
        // of only one. Two entries would log "AA".
        record.Register("Tick", &a, kOnEvent);
        GlobalNamedEventCall("Tick", nullptr, &event);
        EXPECT_EQ(Joined(log), "A");
    }
    // Had the first registration stayed, this call would reach a listener nobody unregisters.
    EXPECT_EQ(GlobalNamedEventCall("Tick", nullptr, &event), 0);
}

TEST(NamedEvents, AddingANameTwiceKeepsOneList)
{
    std::vector<std::string> log;
    Listener a("A", log);
    YEventBase event;
    EXPECT_EQ(GlobalNamedEventAdd("Save"), 1);
    EXPECT_EQ(GlobalNamedEventAdd("save"), 1);
    YGlobalNamedEvent record;
    record.Register("Save", &a, kOnEvent);
    // Two lists or a doubled entry for the name would show as a number of calls other than three.
    for (int i = 0; i < 3; i++)
        GlobalNamedEventCall("SAVE", nullptr, &event);
    EXPECT_EQ(Joined(log), "AAA");
    EXPECT_EQ(GlobalNamedEventRemove("Save"), 1);
    EXPECT_EQ(GlobalNamedEventCall("Save", nullptr, &event), 0);
    // The name was removed while the record was still registered; the record finds nothing to undo
    // and its destructor later has to cope with the same state.
    EXPECT_EQ(record.Unregister(), 0);

    GlobalNamedEventAdd("One");
    GlobalNamedEventAdd("Two");
    EXPECT_EQ(GlobalNamedEventClear(), 0);
    EXPECT_EQ(GlobalNamedEventCall("One", nullptr, &event), 0);
    EXPECT_EQ(GlobalNamedEventCall("Two", nullptr, &event), 0);
}

namespace
{
// Plain functions cannot capture a log, so they reach it through this pointer. It must be set
// before a deferred function runs and is cleared once the test's log is about to go.
std::vector<std::string>* gFunctionLog = nullptr;
void LogFunction(void* name)
{
    gFunctionLog->push_back(static_cast<const char*>(name));
}
void AddFromFunction(void* name)
{
    gFunctionLog->push_back(static_cast<const char*>(name));
    // Adds to the list of deferred functions while that list is being run. The const_cast only
    // fits the parameter type: LogFunction just reads the text.
    GlobalEventAdd(&LogFunction, const_cast<char*>("H"));
}
} // namespace

TEST(GlobalEvents, DeferredCallsRunNewestFirstOnce)
{
    std::vector<std::string> log;
    gFunctionLog = &log;
    Listener a("A", log), b("B", log);
    std::vector<uint32_t> values;
    for (Listener* l : {&a, &b})
        l->action = [&](YEventBase* e)
        {
            // The plain type number does not reveal the derived event; the cast relies on these
            // listeners being added only through GlobalEventAdd.
            auto* g = static_cast<YGlobalEvent*>(e);
            EXPECT_EQ(g->type, kYEventPlain);
            values.push_back(g->userValue);
        };
    GlobalEventAdd(&a, kOnEvent, nullptr, 1);
    GlobalEventAdd(&b, kOnEvent, nullptr, 2);
    GlobalEventAdd(&LogFunction, const_cast<char*>("F"));
    GlobalEventAdd(&AddFromFunction, const_cast<char*>("G"));
    GlobalEventCall();
    // Listeners run before functions, each group newest first: B, A, then G. G adds H, which is
    // now the newest and runs before the older F.
    EXPECT_EQ(Joined(log), "BAGHF");
    EXPECT_EQ(values, (std::vector<uint32_t>{2, 1}));
    log.clear();
    GlobalEventCall();
    EXPECT_EQ(Joined(log), "") << "each deferred call runs once";
    gFunctionLog = nullptr;
}

// Destroying the globals is final for the process, so it runs in a child of its own.
TEST(GlobalEvents, DestroyedGlobalsAreNotMadeAgain)
{
    // In this style the child process starts the test program afresh instead of going on from a
    // copy of this one, so globals used by earlier tests do not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 if nothing was called and each later add, call or
    // register on the destroyed globals was turned down, 1 otherwise.
    EXPECT_EXIT(
        {
            std::vector<std::string> log;
            gFunctionLog = &log;
            Listener a("A", log);
            GlobalEventAdd(&a, kOnEvent, nullptr, 1);
            GlobalEventAdd(&LogFunction, const_cast<char*>("F"));
            GlobalNamedEventAdd("Kept");
            YGlobalNamedEvent record;
            record.Register("Kept", &a, kOnEvent);
            DestroyYEventGlobals();
            GlobalEventCall();
            GlobalEventAdd(&a, kOnEvent, nullptr, 2);
            YEventBase event;
            bool ok = log.empty() && GlobalNamedEventAdd("New") == 0 &&
                      GlobalNamedEventCall("Kept", nullptr, &event) == 0 && record.Unregister() == 0 &&
                      record.Register("Kept", &a, kOnEvent) == 0;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Event hubs: matching, order, results, growth, snapshot and removal, including from callbacks.
#include "gamepad/gamepad.h"
#include "internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One listener's identity and what it returns; the log records who was called, in order.
struct Probe {
    std::vector<std::string>* log;
    std::string name;
    bool result = true;
};

// Listener used by most tests. It ignores sender, name and payload, appends the probe's name to
// the shared log and returns the probe's result. The context must be the address of a live Probe.
bool record(void*, const char*, void*, void* context) {
    auto* p = static_cast<Probe*>(context);
    p->log->push_back(p->name);
    return p->result;
}

// Behaves exactly like record but has a different address, so removal by name and callback can
// single out the listeners registered with it.
bool other(void*, const char*, void*, void* context) { return record(nullptr, nullptr, nullptr, context); }

// Each test gets a new hub with no owner. TearDown releases the listeners first and then frees the
// hub itself with free.
class Hub : public ::testing::Test {
protected:
    PadEventHub* hub = padMakeHub(nullptr);
    std::vector<std::string> log;

    void TearDown() override {
        hub->releaseListeners(hub);
        free(hub);
    }
    Probe probe(const std::string& name, bool result = true) { return Probe{&log, name, result}; }
    // Registers the probe's address as context, so the probe must still be alive whenever this
    // event is fired.
    void add(const char* event, Probe& p, PadEventCallback cb = record) { hub->addListener(hub, event, cb, &p); }
    // Fires with a null payload. The result is true when at least one listener returned true, and
    // false when no listener ran.
    bool fire(const char* event) { return hub->fireEvent(hub, event, nullptr); }
};

TEST_F(Hub, FiringWithoutListenersCallsNothing) {
    // With nothing registered, firing returns false.
    EXPECT_FALSE(fire("GAMEPAD_EVENT_AXIS_MOVED"));
    EXPECT_TRUE(log.empty());
}

// Only the exact registered name calls the listener: a different case, a missing or extra
// character, a trailing space and the empty string all miss.
TEST_F(Hub, NamesMatchExactly) {
    struct Case {
        const char* fired;
        bool calls;
    } cases[] = {
        {"GAMEPAD_EVENT_BUTTON_DOWN", true},   {"GAMEPAD_EVENT_BUTTON_UP", false},
        {"GAMEPAD_EVENT_AXIS_MOVED", false},   {"gamepad_event_button_down", false},
        {"GAMEPAD_EVENT_BUTTON_DOWn", false},  {"GAMEPAD_EVENT_BUTTON", false},
        {"GAMEPAD_EVENT_BUTTON_DOWN ", false}, {"", false},
    };
    Probe p = probe("down");
    add("GAMEPAD_EVENT_BUTTON_DOWN", p);
    for (const Case& c : cases) {
        log.clear();
        // The firing's result tracks whether the listener ran, because record returns the probe's
        // result, which is true here.
        EXPECT_EQ(fire(c.fired), c.calls) << "fired \"" << c.fired << "\"";
        EXPECT_EQ(log.size(), c.calls ? 1u : 0u) << "fired \"" << c.fired << "\"";
    }
}

TEST_F(Hub, ListenersAreCopiedSoTheCallersNameMayChange) {
    char name[] = "GAMEPAD_EVENT_BUTTON_UP";
    Probe p = probe("up");
    add(name, p);
    // The hub keeps its own copy of the name, so changing the caller's array after the add leaves
    // the registration answering the original name.
    name[0] = 'X';
    EXPECT_TRUE(fire("GAMEPAD_EVENT_BUTTON_UP"));
}

// Every matching listener runs, whatever an earlier one returned, and the firing returns the OR of
// all results: one true among three is enough.
TEST_F(Hub, AllListenersAreCalledInOrderAndAnyTrueWins) {
    struct Case {
        bool results[3];
        bool fired;
    } cases[] = {
        {{false, false, false}, false}, {{true, false, false}, true}, {{false, true, false}, true},
        {{false, false, true}, true},   {{true, true, true}, true},
    };
    for (const Case& c : cases) {
        // Each row uses a hub of its own so its listeners never mix with another row's. The
        // fixture's hub is not used here.
        PadEventHub* h = padMakeHub(nullptr);
        std::vector<std::string> calls;
        // b is registered under both F and E. Firing E reaches it only once, so the calls read a,
        // b, c. The third probe is named d but logs "c".
        Probe a{&calls, "a", c.results[0]}, b{&calls, "b", c.results[1]}, d{&calls, "c", c.results[2]};
        h->addListener(h, "E", record, &a);
        h->addListener(h, "F", record, &b);  // another name in between is skipped
        h->addListener(h, "E", record, &b);
        h->addListener(h, "E", record, &d);
        EXPECT_EQ(h->fireEvent(h, "E", nullptr), c.fired) << c.results[0] << c.results[1] << c.results[2];
        EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
        h->releaseListeners(h);
        free(h);
    }
}

// Expected capacity after each of nine adds: it grows only when count reaches capacity, doubling
// 1→2 on the second add, 2→4 on the third, 4→8 on the fifth and 8→16 on the ninth.
TEST_F(Hub, CapacityStartsAtOneAndDoubles) {
    const int32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    Probe p = probe("p");
    // Before any add the hub already has room for one listener.
    EXPECT_EQ(hub->capacity, 1);
    EXPECT_EQ(hub->count, 0);
    for (int32_t i = 0; i < 9; ++i) {
        add("E", p);
        EXPECT_EQ(hub->capacity, expected[i]) << "after add " << i + 1;
        EXPECT_EQ(hub->count, i + 1);
    }
    log.clear();
    fire("E");
    EXPECT_EQ(log.size(), 9u);  // a listener added twice is called twice
}

struct Seen {
    void* sender = nullptr;
    const char* eventName = nullptr;
    void* payload = nullptr;
};

// Stores exactly what the hub handed to the callback, so the test can compare pointers.
bool see(void* sender, const char* eventName, void* payload, void* context) {
    *static_cast<Seen*>(context) = Seen{sender, eventName, payload};
    return true;
}

// The sender is the owner given to padMakeHub. The shared hub's owner is null, and every call to
// sharedPadHub returns the same hub.
TEST_F(Hub, CallbackGetsOwnerTheFirersNameAndPayload) {
    int owner = 0, payload = 0;
    PadEventHub* shared = sharedPadHub();
    PadEventHub* owned = padMakeHub(&owner);
    Seen fromShared, fromOwned;
    shared->addListener(shared, "E", see, &fromShared);
    owned->addListener(owned, "E", see, &fromOwned);
    const char name[] = "E";

    shared->fireEvent(shared, name, &payload);
    owned->fireEvent(owned, name, &payload);
    EXPECT_EQ(fromShared.sender, nullptr);
    EXPECT_EQ(fromOwned.sender, &owner);
    // This is a pointer comparison, so the name passed to callbacks is the firer's own array, not
    // the hub's stored copy.
    EXPECT_EQ(fromShared.eventName, name);
    EXPECT_EQ(fromOwned.eventName, name);
    EXPECT_EQ(fromOwned.payload, &payload);
    EXPECT_EQ(sharedPadHub(), shared);

    // The shared hub outlives this test and would keep pointing at the local fromShared, so its
    // listener is removed before returning.
    shared->removeListener(shared, "E", see);
    owned->releaseListeners(owned);
    free(owned);
}

// A listener that changes the hub while it is being fired.
struct Mutator {
    PadEventHub* hub;
    std::vector<std::string>* log;
    std::string name;
    enum { Add, RemoveSelf, RemoveOther, FireAgain } action;
    Probe* target = nullptr;  // the listener added (a removal goes by targetCallback)
    PadEventCallback targetCallback = record;
    // Counts calls. Only the first call acts, so later calls, including those from a nested
    // firing, only log.
    int done = 0;
};

bool mutate(void*, const char* eventName, void*, void* context) {
    auto* m = static_cast<Mutator*>(context);
    m->log->push_back(m->name);
    // The post-increment sees 0 only on the first call. Without this guard, FireAgain would
    // recurse without end.
    if (m->done++) return true;
    switch (m->action) {
        case Mutator::Add: m->hub->addListener(m->hub, eventName, m->targetCallback, m->target); break;
        // Removes by this event name and the callback mutate, which is the Mutator's own
        // registration.
        case Mutator::RemoveSelf: m->hub->removeListener(m->hub, eventName, mutate); break;
        case Mutator::RemoveOther: m->hub->removeListener(m->hub, eventName, m->targetCallback); break;
        case Mutator::FireAgain: m->hub->fireEvent(m->hub, eventName, nullptr); break;
    }
    return true;
}

TEST_F(Hub, ListenerAddedDuringFiringWaitsForTheNextFiring) {
    Probe late = probe("late");
    Mutator m{hub, &log, "m", Mutator::Add, &late};
    hub->addListener(hub, "E", mutate, &m);  // capacity 1 is full: the add reallocates
    EXPECT_TRUE(fire("E"));
    // late was already added when the firing got to this point, but it is not called until the
    // next firing.
    EXPECT_EQ(log, (std::vector<std::string>{"m"}));
    log.clear();
    fire("E");
    EXPECT_EQ(log, (std::vector<std::string>{"m", "late"}));
}

// Removal needs both the name and the callback to match. Of two equal registrations it removes the
// earlier one.
TEST_F(Hub, RemovalFindsNameAndCallbackAndKeepsTheLaterTwin) {
    Probe first = probe("first"), second = probe("second"), b = probe("b");
    add("A", first);
    add("B", b, other);
    add("A", second);

    hub->removeListener(hub, "A", other);  // registered only under B
    hub->removeListener(hub, "C", record);
    // Neither removal matched anything, so all three registrations remain.
    EXPECT_EQ(hub->count, 3);

    hub->removeListener(hub, "A", record);  // the first of the two equal registrations
    EXPECT_EQ(hub->count, 2);
    // Removal does not shrink storage: three adds left capacity at 4, and it stays 4.
    EXPECT_EQ(hub->capacity, 4);
    fire("A");
    fire("B");
    EXPECT_EQ(log, (std::vector<std::string>{"second", "b"}));
}

// Removal from inside a firing: whatever goes, the firing reads no freed memory (the sanitizer
// build checks that) and a removed listener is not called any more, not even later in the same
// firing. The last row removes nothing: a firing nested in another calls every listener, and the
// outer one then goes on.
TEST_F(Hub, RemovalFromInsideAFiring) {
    struct Case {
        const char* what;
        int action;
        int targetIndex;  // listener removed by the mutator (placed second): 0 first, 2 third, -1 no other
        std::vector<std::string> firstFiring, secondFiring;
    } cases[] = {
        {"itself", Mutator::RemoveSelf, -1, {"a", "m", "c"}, {"a", "c"}},
        {"an earlier one", Mutator::RemoveOther, 0, {"a", "m", "c"}, {"m", "c"}},
        {"a later one", Mutator::RemoveOther, 2, {"a", "m"}, {"a", "m"}},
        {"in a nested firing", Mutator::FireAgain, -1, {"a", "m", "a", "m", "c", "c"}, {"a", "m", "c"}},
    };
    for (const Case& c : cases) {
        PadEventHub* h = padMakeHub(nullptr);
        std::vector<std::string> calls;
        Probe a{&calls, "a"}, d{&calls, "c"};
        // The row stores the action as an int, and this converts it to the Mutator's anonymous
        // enum type.
        Mutator m{h, &calls, "m", static_cast<decltype(Mutator::action)>(c.action)};
        PadEventCallback cbA = record, cbC = record;
        // Only the target listener gets the callback other. Removing by other then hits it alone,
        // while a removal by record would hit a first.
        if (c.targetIndex == 0) {
            cbA = other;
            m.targetCallback = other;
        } else if (c.targetIndex == 2) {
            cbC = other;
            m.targetCallback = other;
        }
        h->addListener(h, "E", cbA, &a);
        h->addListener(h, "E", mutate, &m);
        h->addListener(h, "E", cbC, &d);
        // Trace of the nested row: m's first call fires again, and the inner firing logs a, m, c.
        // The outer firing then resumes with c, which gives a, m, a, m, c, c.
        h->fireEvent(h, "E", nullptr);
        EXPECT_EQ(calls, c.firstFiring) << "removing " << c.what;
        calls.clear();
        h->fireEvent(h, "E", nullptr);
        EXPECT_EQ(calls, c.secondFiring) << "removing " << c.what;
        h->releaseListeners(h);
        free(h);
    }
}

TEST_F(Hub, RemovalInANestedFiringReachesTheOuterOne) {
    // The inner firing removes the second (last) listener; the outer firing must skip it as well.
    struct Nest {
        PadEventHub* hub;
        std::vector<std::string>* log;
        int depth = 0;
    };
    // The lambda captures nothing, so it converts to a plain callback pointer that addListener can
    // take.
    static auto nest = [](void*, const char* eventName, void*, void* context) -> bool {
        auto* n = static_cast<Nest*>(context);
        n->log->push_back("n");
        // The outer call (depth 0) starts a nested firing. The inner call removes the listener
        // registered with other, which is last.
        if (n->depth++ == 0)
            n->hub->fireEvent(n->hub, eventName, nullptr);
        else
            n->hub->removeListener(n->hub, eventName, other);
        return true;
    };
    Nest n{hub, &log};
    Probe last = probe("last");
    hub->addListener(hub, "E", nest, &n);
    add("E", last, other);
    fire("E");
    EXPECT_EQ(log, (std::vector<std::string>{"n", "n"}));
    // Only the nest listener remains, and last never ran in either firing.
    EXPECT_EQ(hub->count, 1);
}

}  // namespace

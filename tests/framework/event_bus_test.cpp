/*
 * Pins down the rules of the game's event bus: calling order, changes made while an event is being
 * raised, what an unsubscribe removes, and what happens to listeners that die. The listener
 * components append their object's name to a shared log, and the tests compare that log after each
 * raise. The events are static members of the event manager, so they are not tied to the fixture's
 * world and a subscription left behind matters to whatever raises the event next.
 */
#include "flow_fixture.h"
#include "framework/event_manager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using game::BusEvent;
using game::EventManager;

namespace
{

using Log = std::vector<std::string>;

/// Hears OnOxygenEmpty while enabled, the way every listener of the game pairs its subscription.
class OxygenListener : public Component
{
public:
    // Static because AddComponent creates the listener without arguments; the fixture points it at
    // its own log and clears it again in TearDown.
    static inline Log* log = nullptr;

    void OnEnabled() override { EventManager::OnOxygenEmpty.Subscribe(this, &OxygenListener::Heard); }
    void OnDisabled() override { EventManager::OnOxygenEmpty.Unsubscribe(this, &OxygenListener::Heard); }
    void Heard() { log->push_back(Object().Name()); }
};

/// Listens to an event by hand so tests control when it subscribes.
class Hand : public Component
{
public:
    static inline Log* log = nullptr;
    std::function<void(Hand&)> onHeard;

    // Writes the name before running the callback, so the log keeps the calling order even when
    // the callback changes the subscriptions.
    void Heard()
    {
        log->push_back(Object().Name());
        if (onHeard)
        {
            onHeard(*this);
        }
    }
    // A second method on the same object, logged as "A2" for an object named "A", to show that
    // listeners are told apart by method as well as by object.
    void HeardTwice() { log->push_back(Object().Name() + "2"); }
};

/// A listener whose callback is its base class's method.
class LoudHand : public Hand
{
};

class EventBusTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    void SetUp() override
    {
        OxygenListener::log = &log;
        Hand::log = &log;
    }
    void TearDown() override
    {
        OxygenListener::log = nullptr;
        Hand::log = nullptr;
    }
    Hand& MakeHand(const char* name) { return world.CreateObject(name).AddComponent<Hand>(); }
    // Swapping with an empty log hands over the entries and clears them, so each check sees just
    // what was heard since the last one.
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    BusEvent& bus = EventManager::OnEnemyDead;
    Log log;
};

TEST_F(EventBusTest, RaiseCallsListenersInTheOrderTheySubscribed)
{
    // C is created first but subscribed last, so the expected A, B, C can come from the
    // subscription order and not from the creation order. Its type inherits Heard, so this also
    // checks that a derived object can subscribe with a method of its base class.
    LoudHand& c = world.CreateObject("C").AddComponent<LoudHand>();
    Hand& a = MakeHand("A");
    Hand& b = MakeHand("B");
    bus.Subscribe(&a, &Hand::Heard);
    bus.Subscribe(&b, &Hand::Heard);
    bus.Subscribe(&c, &Hand::Heard);
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"A", "B", "C"}));
    bus.Unsubscribe(&c, &Hand::Heard);
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"A", "B"}));
    // Another event's listeners are not this one's.
    EventManager::OnBossDead.Raise();
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventBusTest, ListenersUnsubscribedDuringRaiseAreSkippedAndGoneAfter)
{
    Hand& a = MakeHand("A");
    Hand& b = MakeHand("B");
    Hand& c = MakeHand("C");
    bus.Subscribe(&a, &Hand::Heard);
    bus.Subscribe(&b, &Hand::Heard);
    bus.Subscribe(&c, &Hand::Heard);
    // A leaves and sends B away before B's turn.
    a.onHeard = [this, &b](Hand& self)
    {
        bus.Unsubscribe(&self, &Hand::Heard);
        bus.Unsubscribe(&b, &Hand::Heard);
    };
    // B is removed after the raise has begun but before its turn, so it must be skipped, while C
    // behind it must still be reached.
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"A", "C"}));
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"C"}));
    EXPECT_EQ(bus.ListenerCount(), 1);
}

TEST_F(EventBusTest, ListenerAddedDuringRaiseHearsTheNextOne)
{
    Hand& a = MakeHand("A");
    Hand& late = MakeHand("Late");
    bus.Subscribe(&a, &Hand::Heard);
    a.onHeard = [this, &late](Hand& self)
    {
        self.onHeard = nullptr;
        bus.Subscribe(&late, &Hand::Heard);
    };
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"A"}));
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"A", "Late"}));
}

TEST_F(EventBusTest, UnsubscribeRemovesOnlyThatListenerAndMethod)
{
    Hand& a = MakeHand("A");
    Hand& b = MakeHand("B");
    bus.Subscribe(&a, &Hand::Heard);
    bus.Subscribe(&a, &Hand::HeardTwice);
    bus.Subscribe(&b, &Hand::Heard);
    bus.Subscribe(&a, &Hand::Heard);
    // The list is A/Heard, A/HeardTwice, B/Heard, A/Heard. Dropping the last entry leaves A, A2,
    // B; dropping the first match instead would leave A2, B, A.
    bus.Unsubscribe(&a, &Hand::Heard);
    bus.Raise();
    // The latest A/Heard went; the earlier one, A's other method and B stay.
    EXPECT_EQ(Take(), (Log{"A", "A2", "B"}));
    // B never subscribed this method, so nothing is removed, not even B's other subscription.
    bus.Unsubscribe(&b, &Hand::HeardTwice);
    bus.Raise();
    EXPECT_EQ(Take(), (Log{"A", "A2", "B"}));
}

TEST_F(EventBusTest, ListenerHearsOnlyWhileEnabled)
{
    GameObject& o = world.CreateObject("Enemy");
    // The object is active, so the listener is enabled and subscribed at once and hears the next
    // raise without a frame in between.
    o.AddComponent<OxygenListener>();
    EventManager::OnOxygenEmpty.Raise();
    EXPECT_EQ(Take(), (Log{"Enemy"}));
    o.SetActive(false);
    EventManager::OnOxygenEmpty.Raise();
    EXPECT_TRUE(Take().empty());
    o.SetActive(true);
    EventManager::OnOxygenEmpty.Raise();
    EXPECT_EQ(Take(), (Log{"Enemy"}));
    world.Destroy(o);
    // Destruction takes effect during the frame, and disabling the listener on the way out removes
    // its subscription.
    world.StepFrames(1);
    EventManager::OnOxygenEmpty.Raise();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(EventManager::OnOxygenEmpty.ListenerCount(), 0);
}

TEST_F(EventBusTest, FreedListenerThatNeverUnsubscribedIsNotCalled)
{
    Hand& a = MakeHand("A");
    bus.Subscribe(&a, &Hand::Heard);
    // This listener has no disable hook, so its entry is still on the bus when the object is
    // freed; the raise has to notice that and pass it over.
    world.Destroy(a.Object());
    world.StepFrames(1);
    bus.Raise();
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventBusTest, PlainCallbacksAndTheWorldsEnd)
{
    int heard = 0;
    // A second world beside the fixture's, so that one world can end while the test is still
    // running.
    auto inner = std::make_unique<World>();
    const game::ListenerTicket t = EventManager::OnCaveDiscovered.Subscribe([&heard] { ++heard; });
    EventManager::OnCaveDiscovered.Raise();
    EventManager::OnCaveDiscovered.Unsubscribe(t);
    EventManager::OnCaveDiscovered.Raise();
    EXPECT_EQ(heard, 1);

    EventManager::OnCaveDiscovered.Subscribe([&heard] { ++heard; });
    // The end of a world empties the event. The plain callback goes too, although no component
    // owns it, its ticket was not kept and the fixture's world lives on.
    inner.reset();
    EXPECT_EQ(EventManager::OnCaveDiscovered.ListenerCount(), 0);
    EventManager::OnCaveDiscovered.Raise();
    EXPECT_EQ(heard, 1);
}

} // namespace

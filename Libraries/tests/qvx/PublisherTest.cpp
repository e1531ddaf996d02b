#include <qvx/Publisher.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <env/ContextScope.h>

namespace {

class CPublishedThing : public qvx::CPublisher<CPublishedThing> {
};

// Records each notification into a shared log and runs an optional action
// from inside it.
class CRecordingSubscriber : public qvx::CSubscriber<CPublishedThing> {
public:
    CRecordingSubscriber(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnPublished(CPublishedThing& publisher) override
    {
        m_log.push_back(m_name);
        m_seen = &publisher;
        if (action)
            action();
    }
    std::function<void()> action;
    CPublishedThing* m_seen = nullptr;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Subscribers in pointer order, so the expected order of a round is known.
struct SPublisherFixture {
    std::vector<std::string> log;
    CPublishedThing thing;
    std::vector<CRecordingSubscriber> subscribers;
    SPublisherFixture()
    {
        subscribers.reserve(4);
        for (const char* name : {"a", "b", "c", "d"})
            subscribers.emplace_back(log, name);
    }
    CRecordingSubscriber& operator[](size_t i) { return subscribers[i]; }
};

TEST(Publisher, EverySubscriberHearsOnceInPointerOrderWithThePublisher)
{
    SPublisherFixture f;
    f.thing.Subscribe(&f[2]);
    f.thing.Subscribe(&f[0]);
    f.thing.Subscribe(&f[1]);
    f.thing.Subscribe(&f[1]);
    f.thing.Publish();
    EXPECT_EQ(f.log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f[0].m_seen, &f.thing);
    EXPECT_FALSE(f.thing.IsPublishing());
    f.thing.Unsubscribe(&f[1]);
    f.thing.Unsubscribe(&f[3]);   // never subscribed: nothing happens
    f.log.clear();
    f.thing.Publish();
    EXPECT_EQ(f.log, (std::vector<std::string>{"a", "c"}));
}

// Changes of the subscribers made from inside a notification.
TEST(Publisher, ChangesDuringARoundTakeEffectSafely)
{
    struct SCase {
        const char* what;
        std::function<void(SPublisherFixture&)> arrange;
        std::vector<std::string> firstRound;
        std::vector<std::string> secondRound;
    };
    const std::vector<SCase> cases = {
        {"b leaves in its own notification: c is still told",
         [](SPublisherFixture& f) { f[1].action = [&f] { f.thing.Unsubscribe(&f[1]); }; },
         {"a", "b", "c"}, {"a", "c"}},
        {"a takes c out before c's turn: c is not told",
         [](SPublisherFixture& f) { f[0].action = [&f] { f.thing.Unsubscribe(&f[2]); }; },
         {"a", "b"}, {"a", "b"}},
        {"c takes a out after a's turn",
         [](SPublisherFixture& f) { f[2].action = [&f] { f.thing.Unsubscribe(&f[0]); }; },
         {"a", "b", "c"}, {"b", "c"}},
        {"the last one leaves during its own notification",
         [](SPublisherFixture& f) { f[2].action = [&f] { f.thing.Unsubscribe(&f[2]); }; },
         {"a", "b", "c"}, {"a", "b"}},
        {"d joins during the round: told only from the next round",
         [](SPublisherFixture& f) { f[0].action = [&f] { f.thing.Subscribe(&f[3]); }; },
         {"a", "b", "c"}, {"a", "b", "c", "d"}},
        {"d joins and leaves again during the round: pending, then gone",
         [](SPublisherFixture& f) {
             f[0].action = [&f] { f.thing.Subscribe(&f[3]); };
             f[1].action = [&f] { f.thing.Unsubscribe(&f[3]); };
         },
         {"a", "b", "c"}, {"a", "b", "c"}},
        {"a publication inside a notification does nothing",
         [](SPublisherFixture& f) { f[1].action = [&f] { f.thing.Publish(); }; },
         {"a", "b", "c"}, {"a", "b", "c"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SPublisherFixture f;
        for (size_t i = 0; i < 3; ++i)
            f.thing.Subscribe(&f[i]);
        c.arrange(f);
        f.thing.Publish();
        EXPECT_EQ(f.log, c.firstRound);
        EXPECT_EQ(f.thing.PendingCount(), 0u);
        for (auto& s : f.subscribers)
            s.action = nullptr;
        f.log.clear();
        f.thing.Publish();
        EXPECT_EQ(f.log, c.secondRound);
    }
}

TEST(Publisher, SwappingDuringARoundFinishesItAndMovesTheSubscribers)
{
    SPublisherFixture f;
    CPublishedThing successor;
    for (size_t i = 0; i < 3; ++i)
        f.thing.Subscribe(&f[i]);
    // b hands the subscribers over from inside its notification, and d has
    // joined during the round: c is told (once), d is not, and all move.
    f[0].action = [&f] { f.thing.Subscribe(&f[3]); };
    f[1].action = [&f, &successor] { successor.SwapSubscribers(f.thing); };
    f.thing.Publish();
    EXPECT_EQ(f.log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(f.thing.SubscriberCount(), 0u);
    EXPECT_EQ(successor.SubscriberCount(), 4u);
    for (auto& s : f.subscribers)
        s.action = nullptr;
    f.log.clear();
    f.thing.Publish();
    EXPECT_TRUE(f.log.empty());
    successor.Publish();
    EXPECT_EQ(f.log, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(f[3].m_seen, &successor);
}

// A publication that fails in a notification leaves its step on the trail
// and the publisher ready for the next round.
TEST(Publisher, AFailingNotificationLeavesThePublishStepOnTheTrail)
{
    SPublisherFixture f;
    f.thing.Subscribe(&f[0]);
    f[0].action = [] { throw std::runtime_error("refused"); };
    env::TakeContextTrail(env::ThreadContextTrail());
    EXPECT_THROW(f.thing.Publish(), std::runtime_error);
    const env::CContextTrail trail = env::TakeContextTrail(env::ThreadContextTrail());
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_EQ(trail[0].description, L"Publish()");
    EXPECT_EQ(trail[0].sourceFile, L"publisher");
    EXPECT_EQ(trail[0].line, 106);
    const std::wstring prefix = L"qvx::CPublisher<(anonymous namespace)::CPublishedThing> at 0x";
    EXPECT_EQ(trail[0].value.substr(0, prefix.size()), prefix) << trail[0].value;
    EXPECT_FALSE(f.thing.IsPublishing());
    f[0].action = nullptr;
    f.thing.Publish();
    EXPECT_EQ(f.log.size(), 2u);
}

// Publications that carry a value pass it to every subscriber.
TEST(Publisher, ValuesTravelWithThePublication)
{
    struct SCounter : qvx::CPublisher<SCounter, int> {};
    struct SSum : qvx::CSubscriber<SCounter, int> {
        int sum = 0;
        void OnPublished(SCounter&, int value) override { sum += value; }
    } first, second;
    SCounter counter;
    counter.Subscribe(&first);
    counter.Subscribe(&second);
    counter.Publish(2);
    counter.Publish(5);
    EXPECT_EQ(first.sum, 7);
    EXPECT_EQ(second.sum, 7);
}

} // namespace

// The store's own rules, over a storage that does what the test says: what a transaction shows and commits, and
// how refused writes are counted and reported.

#include "platform/core/clock.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace
{

/// Storage that keeps each commit it is handed and refuses them with `cause` while that is set.
class ScriptedStore final : public KeyValueStore
{
public:
    // Only the erase flag and the keys are kept. Tests check the values through the store's own
    // cache instead.
    struct Commit
    {
        bool erase = false;
        std::vector<std::string> keys;
    };
    std::vector<Commit> commits;
    // An empty cause means the commit succeeds; any other text is returned by Persist as the
    // reason for refusing it.
    std::string cause;

protected:
    // The commit is recorded before the cause is returned, so refused commits are listed too. Keys
    // are copied into strings so that they can be read after the call, when the caller's span may
    // be gone.
    std::string Persist(bool eraseAll, std::span<const StoreWrite> writes) override
    {
        Commit c{eraseAll, {}};
        for (const StoreWrite& w : writes)
        {
            c.keys.emplace_back(w.key);
        }
        commits.push_back(std::move(c));
        return cause;
    }
    std::string_view Name() const override { return "progress.db"; }
};

using Keys = std::vector<std::string>;

TEST(StoreTransaction, ReadsSeeItsWritesAtOnceAndStorageGetsThemInOneCommit)
{
    ScriptedStore store;
    store.SetFloat("Currency", 500);
    // A write outside a transaction commits at once, so the setup's own commit has to be dropped
    // before counting.
    store.commits.clear();
    {
        // Nothing calls Commit on this one: leaving the block commits it, which is why the checks
        // on the storage come after the closing brace.
        StoreTransaction purchase(store);
        store.SetFloat("Currency", 400);
        store.SetInt("IncSpeedLevel", 1);
        EXPECT_EQ(store.GetFloat("Currency"), 400.0f) << "what the purchase wrote is what the buttons read";
        EXPECT_EQ(store.GetInt("IncSpeedLevel"), 1);
        EXPECT_EQ(store.All().at("Currency").f, 500.0f) << "the cache takes the writes only when they commit";
        EXPECT_FALSE(store.All().contains("IncSpeedLevel"));
        {
            // A step of the purchase that opens its own transaction joins the purchase's.
            StoreTransaction step(store);
            store.SetFloat("IncSpeedCost", 160);
            store.SetFloat("Currency", 300); // written twice: committed once, with the later value
            step.Commit();
        }
        EXPECT_TRUE(store.commits.empty()) << "only the outermost transaction commits";
    }
    ASSERT_EQ(store.commits.size(), 1u);
    EXPECT_FALSE(store.commits[0].erase);
    // Keys keep the order of their first write: Currency stays in front although its final value,
    // 300, was written last.
    EXPECT_EQ(store.commits[0].keys, (Keys{"Currency", "IncSpeedLevel", "IncSpeedCost"}));
    EXPECT_EQ(store.All().at("Currency").f, 300.0f);
    EXPECT_EQ(store.All().at("IncSpeedCost").f, 160.0f);

    store.commits.clear();
    {
        StoreTransaction nothing(store);
    }
    store.SetInt("SceneIndex", 2);
    EXPECT_EQ(store.commits.size(), 1u) << "an empty transaction commits nothing; later writes go one by one";
}

TEST(StoreTransaction, AnEraseInsideIsPartOfTheCommitAndTheWritesAfterItSurvive)
{
    ScriptedStore store;
    store.SetInt("BossKilled7", 1);
    store.SetInt("HapticOn", 0);
    store.commits.clear();
    {
        StoreTransaction reset(store);
        // Written before the erase in the same transaction, so it must vanish with the rest: it
        // reads as its default and never reaches the storage.
        store.SetInt("Doomed", 1);
        store.DeleteAll();
        EXPECT_EQ(store.GetInt("BossKilled7", -1), -1) << "after the erase every read gives its default";
        EXPECT_EQ(store.GetInt("Doomed", -1), -1);
        store.SetInt("SceneIndex", 1);
        EXPECT_EQ(store.All().size(), 2u) << "nothing is erased before the commit";
    }
    ASSERT_EQ(store.commits.size(), 1u);
    // The commit carries both the erase and SceneIndex, so a storage has to erase first and write
    // afterwards, or the new value would be lost.
    EXPECT_TRUE(store.commits[0].erase);
    EXPECT_EQ(store.commits[0].keys, Keys{"SceneIndex"});
    ASSERT_EQ(store.All().size(), 1u);
    EXPECT_EQ(store.GetInt("SceneIndex"), 1);
}

TEST(StoreFailures, EachKeyAndCauseIsLoggedOnceAndEveryRefusedWriteCounted)
{
    GameClock clock;
    Trace trace(clock);
    trace.SetCapture(true);
    trace.SetQuiet(true);
    ScriptedStore store;
    store.SetTrace(&trace);
    store.cause = "database or disk is full";
    // Two keys written in turn every frame for a while, as the currency counters do.
    for (int frame = 0; frame < 50; ++frame)
    {
        store.SetFloat("Dna", static_cast<float>(frame));
        store.SetFloat("Gem", static_cast<float>(frame));
    }
    // 50 frames with two refused writes each make 100, yet only two lines are logged, one per key,
    // because the cause stays the same.
    EXPECT_EQ(store.FailedWrites(), 100);
    EXPECT_EQ(trace.CapturedLog(), (Keys{R"(progress.db: cannot save "Dna": database or disk is full)",
                                         R"(progress.db: cannot save "Gem": database or disk is full)"}));
    EXPECT_EQ(store.GetFloat("Gem"), 49.0f) << "the run plays on with what it could not save";

    store.cause = "disk I/O error";
    {
        StoreTransaction purchase(store);
        store.SetFloat("Dna", 1);
        store.SetInt("IncArmorLevel", 3);
    }
    store.DeleteAll();
    // The transaction adds two refused keys and the erase adds one: 100 + 2 + 1. The log grows
    // from two lines to five, with Dna logged again because its cause is new.
    EXPECT_EQ(store.FailedWrites(), 103) << "each key of a refused commit counts, and so does an erase";
    EXPECT_EQ(trace.CapturedLog().size(), 5u) << "a new cause is news, for each key it hits";
    EXPECT_EQ(trace.CapturedLog().back(), "progress.db: cannot erase the saved progress: disk I/O error");

    // With no cause set, the next write succeeds. It neither adds to the count nor clears the last
    // error.
    store.cause.clear();
    store.SetFloat("Dna", 2);
    EXPECT_EQ(store.FailedWrites(), 103);
    EXPECT_EQ(store.WriteError(), "progress.db: cannot erase the saved progress: disk I/O error")
        << "the latest failure is still what the run has to report";
}

} // namespace

// Shop play killed at random points: whatever moment the process dies, the store it leaves must be one a player
// could have reached, and every purchase the session acknowledged must be in it.

#include "economy/gun_button.h"
#include "economy/incremental_manager.h"
#include "economy/register.h"
#include "economy/weapon_so.h"
#include "economy/weapon_ui_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/register.h"
#include "framework/save_keys.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/store/sqlite_store.h"
#include "platform/ui/register.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace game;
namespace fs = std::filesystem;

namespace
{

constexpr int kShopScene = 8;
// Every price of the shop is a whole number and every balance stays below 2^24, so the float money of the game
// is exact and the expected balance can be compared to the last unit.
constexpr float kStartMoney = 4'000'000;

/// A world running the game's shop scene on the store at `path` (or in memory when empty).
struct Shop
{
    explicit Shop(const std::string& path)
    {
        platform::RegisterUiComponents();
        platform::RegisterRenderComponents();
        framework::RegisterComponents();
        economy::RegisterComponents();
        WeaponLibrary::Instance().Clear();
        world.GetTrace().SetQuiet(true);
        if (!path.empty())
        {
            platform::StoreOpenResult opened = platform::OpenSqliteStore(path);
            openMessage = opened.message;
            if (!opened.store)
            {
                return;
            }
            world.SetStore(std::move(opened.store));
        }
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        if (!files.LoadBuildList())
        {
            return;
        }
        world.SetSceneSource(&files);
        if (!world.LoadSceneNow(kShopScene))
        {
            return;
        }
        world.StepFrames(2);
        upgrades = EX_IncrementalManager::Instance();
        const EX_GameManager* gm = EX_GameManager::Instance();
        const platform::GameObject* shopPanel = gm ? gm->gunShop.Get() : nullptr;
        if (const WeaponUIManager* gunShop = shopPanel ? shopPanel->GetComponent<WeaponUIManager>() : nullptr)
        {
            for (const auto& card : gunShop->Cards())
            {
                cards.push_back(card.Get());
            }
        }
    }
    ~Shop() { WeaponLibrary::Instance().Clear(); }

    bool Ready() const { return upgrades && !upgrades->IncrementalList.empty() && !cards.empty(); }

    platform::World world;
    std::string openMessage;
    EX_IncrementalManager* upgrades = nullptr;
    std::vector<GunButton*> cards;
};

/// The shop's price records (the suit upgrades, then the weapons in list order) and its weapons, copied out of
/// the scene: the weapon manager outlives its world, so two shop worlds must never be alive at once.
struct PriceTable
{
    explicit PriceTable(Shop& shop)
    {
        for (const Incremental& inc : shop.upgrades->IncrementalList)
        {
            records.push_back(inc);
        }
        for (const GunButton* card : shop.cards)
        {
            records.push_back(card->WeaponSO()->Incremental);
            weapons.push_back(card->WeaponSO()->weaponName);
        }
    }

    /// Purchases bought so far, as `store` counts them.
    int Purchases(const platform::KeyValueStore& store) const
    {
        int n = 0;
        for (const Incremental& inc : records)
        {
            n += store.GetInt(keys::IncLevel(inc.ID), 0);
        }
        return n;
    }

    std::vector<Incremental> records;
    std::vector<std::string> weapons;
};

/// The child's life: open the shop and buy whatever the buttons offer, as fast as it can, telling the parent the
/// purchase count after each purchase returns. Writes -1 and exits when nothing is left to buy.
[[noreturn]] void ShopUntilKilled(const std::string& path, int ackFd, unsigned seed)
{
    Shop shop(path);
    if (!shop.Ready())
    {
        _exit(2);
    }
    const PriceTable table(shop);
    std::mt19937 random(seed);
    for (;;)
    {
        // What a player could tap now: a suit upgrade or a weapon card whose buy button is not covered.
        std::vector<int> offers;
        for (size_t i = 0; i < shop.upgrades->IncrementalList.size(); ++i)
        {
            const platform::GameObject* cover = shop.upgrades->IncrementalList[i].DisableBtn.Get();
            if (cover && !cover->ActiveSelf())
            {
                offers.push_back(static_cast<int>(i));
            }
        }
        for (size_t i = 0; i < shop.cards.size(); ++i)
        {
            const platform::GameObject* cover = shop.cards[i]->WeaponSO()->Incremental.DisableBtn.Get();
            if (cover && !cover->ActiveSelf())
            {
                offers.push_back(-1 - static_cast<int>(i));
            }
        }
        int ack = -1;
        if (!offers.empty())
        {
            const int pick = offers[std::uniform_int_distribution<size_t>(0, offers.size() - 1)(random)];
            if (pick >= 0)
            {
                shop.upgrades->BuyIncremental(shop.upgrades->IncrementalList[static_cast<size_t>(pick)]);
            }
            else
            {
                shop.cards[static_cast<size_t>(-1 - pick)]->UpgradeWeaponSO();
            }
            ack = table.Purchases(shop.world.Store());
        }
        if (write(ackFd, &ack, sizeof ack) != sizeof ack || ack < 0)
        {
            _exit(0);
        }
    }
}

std::string IntegrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    {
        result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return result;
}

/// The price of `inc`'s purchase at `level`, as the shop computes it.
float PriceAt(const Incremental& inc, int level)
{
    Incremental at = inc;
    at.level = level;
    return level == 0 ? inc.baseCost : EX_IncrementalManager::FindNextCost(at);
}

/// Why `store` is no state a player could reach from kStartMoney in this shop; empty when it is one.
std::string Unreachable(const platform::KeyValueStore& store, const PriceTable& table)
{
    double spent = 0;
    for (const Incremental& inc : table.records)
    {
        const int level = store.GetInt(keys::IncLevel(inc.ID), 0);
        for (int l = 0; l < level; ++l)
        {
            spent += static_cast<double>(PriceAt(inc, l));
        }
        const float cost = store.GetFloat(keys::IncCost(inc.ID), inc.baseCost);
        if (cost != PriceAt(inc, level))
        {
            return fmt::format("{} is at level {} but its stored price {} is the price of another level", inc.ID, level,
                               cost);
        }
    }
    const float money = store.GetFloat(keys::Currency, 0);
    if (static_cast<double>(money) != static_cast<double>(kStartMoney) - spent)
    {
        return fmt::format("the money is {} but the levels bought cost {} of {}", money, spent, kStartMoney);
    }
    for (size_t i = 0; i < table.weapons.size(); ++i)
    {
        const std::string& w = table.weapons[i];
        const int owned = i == 0 ? 0 : store.GetInt(keys::WeaponUnlocked(w), 0);
        const int upgraded = store.GetInt(keys::WeaponUpgradeLevel(w), 0);
        const int purchases = store.GetInt(keys::IncLevel(w), 0);
        // The first weapon comes owned; any other's first purchase is its unlock, each later one an upgrade.
        if (purchases != owned + upgraded || (owned == 0 && upgraded != 0 && i != 0))
        {
            return fmt::format("{}: {} purchases for unlocked {} and upgrade level {}", w, purchases, owned, upgraded);
        }
    }
    const int selected = store.GetInt(keys::SelectedWeapon, 0);
    if (selected > 0 && static_cast<size_t>(selected) < table.weapons.size() &&
        store.GetInt(keys::WeaponUnlocked(table.weapons[static_cast<size_t>(selected)]), 0) != 1)
    {
        return fmt::format("weapon {} is selected but not owned", selected);
    }
    return {};
}

/// Removes a folder however the test ends, a failed assertion included.
struct RemoveOnExit
{
    std::string dir;
    ~RemoveOnExit() { fs::remove_all(dir); }
};

int EnvInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(PurchaseKillLoop, EveryKilledShopSessionLeavesAReachableStateWithEveryAcknowledgedPurchase)
{
    // PURCHASE_KILLS=100 runs the longer loop by hand.
    const int kills = EnvInt("PURCHASE_KILLS", 20);
    char pattern[] = "/tmp/purchase-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string path = dir + "/progress.db";
    const RemoveOnExit cleanup{dir};

    std::unique_ptr<PriceTable> table;
    {
        Shop shop("");
        ASSERT_TRUE(shop.Ready()) << "the shop scene has no upgrades or weapon cards";
        table = std::make_unique<PriceTable>(shop);
    }

    std::mt19937 random(20240611);
    // Figures for the longer loop run by hand.
    int purchases = 0;
    int unacknowledged = 0;
    int beforeFirstAck = 0;
    int stores = 0;
    int done = 0;
    bool fresh = true;
    int before = 0;
    for (int round = 0; round < kills; ++round)
    {
        SCOPED_TRACE(fmt::format("kill {}", round));
        if (fresh)
        {
            fs::remove_all(dir);
            fs::create_directories(dir);
            platform::StoreOpenResult start = platform::OpenSqliteStore(path);
            ASSERT_TRUE(start.store) << start.message;
            start.store->SetFloat(keys::Currency, kStartMoney);
            fresh = false;
            before = 0;
            ++stores;
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            close(fds[0]);
            ShopUntilKilled(path, fds[1], static_cast<unsigned>(random()));
        }
        close(fds[1]);
        // Kill after a few acknowledged purchases (none: while the shop opens), then a little later still, so the
        // kill lands anywhere in a purchase: before, between or after its writes.
        const int waitFor = std::uniform_int_distribution<int>(0, 6)(random);
        const auto extra = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random));
        int last = -2;
        int ack = 0;
        bool spent = false;
        for (int seen = 0; seen < waitFor && read(fds[0], &ack, sizeof ack) == sizeof ack; ++seen)
        {
            spent = ack < 0;
            last = spent ? last : ack;
            if (spent)
            {
                break;
            }
        }
        if (!spent)
        {
            std::this_thread::sleep_for(extra);
        }
        kill(pid, SIGKILL);
        while (read(fds[0], &ack, sizeof ack) == sizeof ack)
        {
            spent = spent || ack < 0;
            last = ack < 0 ? last : ack;
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "the shop did not open in the child";

        ASSERT_EQ(IntegrityCheck(path), "ok");
        Shop after(path);
        ASSERT_TRUE(after.Ready());
        EXPECT_EQ(after.openMessage, "") << "a killed session must leave a store that opens cleanly";
        const std::string why = Unreachable(after.world.Store(), *table);
        EXPECT_EQ(why, "") << "no player could have reached this state";
        // The kill may land after a purchase committed but before it was acknowledged: one more is fine. A session
        // killed before its first acknowledgement still keeps what the earlier ones stored.
        const int acknowledged = last >= 0 ? last : before;
        const int stored = table->Purchases(after.world.Store());
        EXPECT_TRUE(stored == acknowledged || stored == acknowledged + 1)
            << stored << " purchases stored, " << acknowledged << " acknowledged";
        purchases += stored - before;
        unacknowledged += stored == acknowledged + 1 ? 1 : 0;
        beforeFirstAck += last < 0 ? 1 : 0;
        before = stored;
        ++done;
        if (testing::Test::HasFailure())
        {
            break;
        }
        // Start over when the money is spent, or now and then so that young stores get killed too.
        fresh = spent || std::uniform_int_distribution<int>(0, 9)(random) == 0;
    }
    fmt::print("{} kills over {} stores, {} purchases stored; {} kills before a session's first purchase, {} "
               "between a commit and its acknowledgement\n",
               done, stores, purchases, beforeFirstAck, unacknowledged);
}

} // namespace

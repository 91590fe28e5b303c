/*
 * Drives the gun shop from its weapon data to the stored purchases: buttons are pressed by calling
 * their methods, and the results are read back from the card objects, the key-value store and the
 * weapon manager. The fixture writes a weapons file into a temporary directory and OpenScene
 * builds a scene that reads it, so a test stores its starting values, and replaces the file if it
 * needs other weapons, before it calls OpenScene. The stray-value suite feeds out-of-range stored
 * numbers first to a weapon manager alone and then to the whole shop. The last tests call the
 * parser directly, on broken texts and on the game's own data.
 */
#include "economy/gun_button.h"
#include "economy/incremental_manager.h"
#include "economy/weapon_manager.h"
#include "economy/weapon_so.h"
#include "economy/weapon_ui_manager.h"
#include "economy_fixture.h"
#include "framework/register.h"
#include "platform/core/locale.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "platform/ui/register.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace game;
using ecotest::EconomyWorld;

namespace
{

// Three weapons: A has one upgrade, B and C two each.
constexpr const char* kWeapons = R"({"weapons": [
  {"weaponName": "A", "weaponSprite": "Star", "upgrades": [
     {"newDamage": 1, "newFireRate": 2, "newRange": 8}, {"newDamage": 2, "newFireRate": 2.5, "newRange": 9}],
   "Incremental": {"baseCost": 100, "maxLevel": 1}},
  {"weaponName": "B", "weaponSprite": "Arrow", "upgrades": [
     {"newDamage": 5, "newFireRate": 1, "newRange": 6}, {"newDamage": 6, "newFireRate": 1.5, "newRange": 7},
     {"newDamage": 7, "newFireRate": 2, "newRange": 8}],
   "Incremental": {"baseCost": 200, "increment": 100, "maxLevel": 3}},
  {"weaponName": "C", "weaponSprite": "Gem", "upgrades": [
     {"newDamage": 10, "newFireRate": 3, "newRange": 12}, {"newDamage": 11, "newFireRate": 3.5, "newRange": 13},
     {"newDamage": 12, "newFireRate": 4, "newRange": 14}],
   "Incremental": {"baseCost": 300, "increment": 100, "maxLevel": 3}}
]})";

/// What a card shows, read back from its objects.
struct CardView
{
    explicit CardView(GunButton& b) : button(b) {}
    // Held by reference, so a view is good only while its card exists. Views can be copied into
    // the vector but not assigned.
    GunButton& button;

    // The path starts at the card's own object and must name an existing child, because the result
    // is dereferenced at once.
    platform::GameObject& Find(const char* path) const { return *button.Object().FindChild(path); }
    std::string Text(const char* path) const { return Find(path).GetComponent<platform::Label>()->Text(); }
    // Reads the object's own flag and not that of its parents, so the answers hold while the shop
    // panel around the cards is inactive.
    bool On(const char* path) const { return Find(path).ActiveSelf(); }

    bool Selected() const { return On("Selected"); }
    bool Locked() const { return On("Body/IconBack/Locked"); }
    bool Maxed() const { return On("Body/Shop/Max"); }
    // The cover blocks the buy button for two different reasons: too little money, or a price
    // record that has reached its maxLevel.
    bool Covered() const { return On("Body/Shop/Cover"); }
    std::string Caption() const { return Text("Body/Shop/Caption"); }
    std::string Damage() const { return Text("Body/DmgNow"); }
    // Empty text when there is no next row to show: on a locked card and on a maxed one.
    std::string NextDamage() const { return Text("Body/DmgNext"); }
};

// Holds one world, one weapons file and one set of cards per test. googletest makes a new fixture
// for each test, so stored values do not carry over between them.
struct Weapons : ::testing::Test, EconomyWorld
{
    Weapons()
    {
        // The scene text names its components by type, so the types are registered before a test
        // can build a scene.
        platform::RegisterUiComponents();
        platform::RegisterRenderComponents();
        framework::RegisterComponents();
        economy::RegisterComponents();
        // Card texts are compared literally, such as "1.234568E+07", so the separators are fixed
        // here rather than taken from the machine. The destructor resets them.
        platform::SetDeviceNumberSeparators({'.', ","});
        // The library is reached through a shared instance that outlives a single test. It is
        // emptied here and again in the destructor, so that weapons from one test's file do not
        // show up in the next.
        WeaponLibrary::Instance().Clear();
        // mkdtemp replaces the X characters in place, which needs a writable array rather than a
        // pointer to a literal. The unique name keeps tests running at the same time out of each
        // other's files.
        char tmpl[] = "/tmp/economy-weapons-XXXXXX";
        dir = mkdtemp(tmpl);
        Write(kWeapons);
        // The world owns the service; files only borrows it, for building scenes and reading their
        // errors.
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
    }
    ~Weapons() override
    {
        WeaponLibrary::Instance().Clear();
        platform::ResetDeviceNumberSeparators();
        std::filesystem::remove_all(dir);
    }

    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is written out before OpenScene reads it.
    void Write(const std::string& text) { std::ofstream(dir + "/weapons.json") << text; }

    /// The gun shop as a scene holds it: the ledger (made by code), the upgrade manager, the weapon manager and
    /// the shop panel with its cards built from the game's card template. Runs the first frame.
    void OpenScene()
    {
        MakeLedger(false);
        // In a format string, doubled braces stand for the literal braces of the JSON. The single
        // pair in weaponsFile takes the temporary directory.
        const std::string text = fmt::format(R"({{"objects": [
            {{"name": "Upgrades", "components": [{{"type": "EX_IncrementalManager"}}]}},
            {{"name": "Weapons", "components": [{{"type": "WeaponManager", "weaponsFile": "{}/weapons.json"}}]}},
            {{"name": "Canvas", "components": [{{"type": "Canvas"}}], "children": [
                {{"name": "GunShop", "components": [{{"type": "UiRect"}},
                    {{"type": "WeaponUIManager", "_gunButton": "@GunCard", "_panel": "/Canvas/GunShop/Cards"}}],
                 "children": [{{"name": "Cards", "components": [{{"type": "UiRect"}}]}}]}}]}}]}})",
                                             dir);
        // A failed ASSERT returns from this function only, not from the test that called it. The
        // message is evaluated only on failure, so front() is not called on an empty error list
        // after a good build.
        ASSERT_TRUE(files->BuildText(world, text, "gunshop.json")) << files->Errors().front();
        shop = world.Find("/Canvas/GunShop");
        // The scene text holds no game manager that could name the shop, so the link is made by
        // code, before the first frame runs.
        EX_GameManager::Instance()->gunShop = shop->Ref();
        world.StepFrames(1);
        // Collected after the first frame, in the panel's order, which follows the weapons file:
        // cards[0] is A, cards[1] is B and cards[2] is C.
        for (const auto& c : shop->GetComponent<WeaponUIManager>()->Cards())
        {
            cards.emplace_back(*c.Get());
        }
    }

    std::string dir;
    platform::SceneFiles* files = nullptr;
    platform::GameObject* shop = nullptr;
    // OpenScene appends without clearing, so one call per test keeps index i equal to weapon i.
    std::vector<CardView> cards;
};

// Nothing is stored beforehand, so everything shown here comes from defaults: no money, no unlock
// flags and selection 0.
TEST_F(Weapons, ANewGameOwnsAndSelectsTheFirstWeaponOnly)
{
    OpenScene();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_FALSE(shop->ActiveSelf()) << "the shop hides until it is opened";
    EXPECT_FLOAT_EQ(shop->FindChild("Cards")->Xform().LocalPosition().y, -1000);

    EXPECT_TRUE(cards[0].Selected());
    EXPECT_FALSE(cards[0].Locked());
    EXPECT_EQ(cards[0].Caption(), "Upgrade");
    EXPECT_EQ(cards[0].Damage(), "1");
    EXPECT_EQ(cards[0].NextDamage(), "2");
    EXPECT_EQ(cards[0].Text("Body/Name"), "A");
    // A is already owned, so its base cost of 100 is the price of its first upgrade and not of an
    // unlock.
    EXPECT_EQ(cards[0].Text("Body/Shop/CostRow/Cost"), "100");
    EXPECT_EQ(WeaponManager::Instance()->CurrentWeaponSO()->weaponName, "A");
    // Starts at 1 because the first weapon needs no purchase; B and C do.
    for (size_t i = 1; i < cards.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FALSE(cards[i].Selected());
        EXPECT_TRUE(cards[i].Locked());
        EXPECT_EQ(cards[i].Caption(), "Unlock");
        // Buying a locked weapon gives row 0, whose damage is already on the card, so there is no
        // next value to announce.
        EXPECT_EQ(cards[i].NextDamage(), "");
        EXPECT_FALSE(cards[i].On("Body/DmgArrow"));
        EXPECT_FALSE(cards[i].On("Body/DmgUp"));
        EXPECT_TRUE(cards[i].Covered()) << "no money: every buy button is covered";
    }
    EXPECT_EQ(cards[2].Damage(), "10") << "locked cards still show their row-0 values";
}

TEST_F(Weapons, UnlockingAWeaponPaysOwnsAndSelectsIt)
{
    // Stored before the scene opens, so the cards are built with this balance. It covers C's
    // unlock price of 300, which is why the cover is off below.
    Store().SetFloat("Currency", 1000);
    OpenScene();
    EXPECT_FALSE(cards[2].Covered());
    cards[2].button.UpgradeWeaponSO();
    // 1000 less C's base cost of 300.
    EXPECT_FLOAT_EQ(Store().GetFloat("Currency"), 700);
    // Store keys are made from the weapon's name: C_unlocked for ownership, IncCLevel and IncCCost
    // for its price record.
    EXPECT_EQ(Store().GetInt("C_unlocked"), 1);
    EXPECT_EQ(Store().GetInt("SelectedWeapon"), 2);
    EXPECT_EQ(Store().GetInt("IncCLevel"), 1) << "the unlock counts as a purchase";
    // The price moves with each purchase: base cost 300 plus the increment of 100.
    EXPECT_FLOAT_EQ(Store().GetFloat("IncCCost"), 400);
    EXPECT_TRUE(cards[2].Selected());
    EXPECT_FALSE(cards[0].Selected());
    EXPECT_FALSE(cards[2].Locked());
    EXPECT_EQ(cards[2].Caption(), "Upgrade");
    EXPECT_EQ(cards[2].NextDamage(), "11");
    EXPECT_TRUE(cards[2].On("Body/DmgArrow")) << "an owned weapon with an upgrade shows its next-upgrade display";
    EXPECT_EQ(WeaponManager::Instance()->CurrentWeaponSO()->weaponName, "C");
}

TEST_F(Weapons, AnUnlockOrAnUpgradeReachesStorageAsOneCommit)
{
    ecotest::CommitSpy& spy = SpyOnCommits();
    Store().SetFloat("Currency", 5000);
    Store().SetInt("B_unlocked", 1);
    OpenScene();
    struct Case
    {
        const char* why;
        size_t card;
        // The keys that must be in the commit. The match is for a superset in any order, so
        // further keys in the same commit do not fail the test.
        std::vector<std::string> keys;
    };
    // Both cases run in order on one scene and one balance. 5000 pays for C's unlock at 300 and
    // then for B's purchase at 200.
    const Case cases[] = {
        {"an unlock: ownership, selection, money, purchase count and price",
         2,
         {"C_unlocked", "SelectedWeapon", "Currency", "IncCLevel", "IncCCost"}},
        {"an upgrade: its level, money, purchase count and price",
         1,
         {"B_upgradeLevel", "Currency", "IncBLevel", "IncBCost"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Drops what the setup and the previous case committed, so the count below belongs to this
        // press alone.
        spy.commits.clear();
        cards[c.card].button.UpgradeWeaponSO();
        ASSERT_EQ(spy.commits.size(), 1u) << "a crash between two commits would tear the purchase";
        EXPECT_THAT(spy.commits[0], ::testing::IsSupersetOf(c.keys));
    }
}

TEST_F(Weapons, TheLastUpgradeShowsTheMaxedStateAndTakesNoMoreMoney)
{
    // The stored values describe C after two purchases: the unlock moved the price from 300 to 400
    // and the first upgrade moved it to 500. That gives upgrade level 1 but purchase count 2,
    // since the unlock counts as well.
    Store().SetFloat("Currency", 5000);
    Store().SetInt("C_unlocked", 1);
    Store().SetInt("C_upgradeLevel", 1);
    Store().SetInt("IncCLevel", 2);
    Store().SetFloat("IncCCost", 500);
    OpenScene();
    EXPECT_EQ(cards[2].Damage(), "11");
    cards[2].button.UpgradeWeaponSO();
    EXPECT_EQ(Store().GetInt("C_upgradeLevel"), 2);
    // The last upgrade costs the stored 500, so 5000 becomes 4500.
    EXPECT_FLOAT_EQ(Store().GetFloat("Currency"), 4500);
    EXPECT_EQ(cards[2].Damage(), "12");
    EXPECT_TRUE(cards[2].Maxed());
    EXPECT_FALSE(cards[2].On("Body/Shop/CostRow/Cost"));
    EXPECT_FALSE(cards[2].On("Body/Shop/Caption"));
    EXPECT_FALSE(cards[2].On("Body/Shop/CostRow/Coin"));
    EXPECT_EQ(cards[2].NextDamage(), "");
    // The purchase count is now 3, equal to C's maxLevel. The card is covered although 4500 is
    // still in hand.
    EXPECT_TRUE(cards[2].Covered()) << "maxLevel keeps the price record unavailable";

    // Calling the method directly goes past the cover, so this shows that the purchase itself
    // refuses and not only the button's look.
    cards[2].button.UpgradeWeaponSO();
    EXPECT_FLOAT_EQ(Store().GetFloat("Currency"), 4500);
    EXPECT_EQ(Store().GetInt("C_upgradeLevel"), 2);
}

TEST_F(Weapons, SelectingALockedOrAlreadySelectedCardChangesNothing)
{
    Store().SetInt("B_unlocked", 1);
    OpenScene();
    // C is locked, so the selection has to stay on A.
    cards[2].button.SelectWeapon();
    EXPECT_FALSE(cards[2].Selected());
    EXPECT_TRUE(cards[0].Selected());
    // GetInt gives 0 for a missing key, so this holds whether or not index 0 was ever written.
    EXPECT_EQ(Store().GetInt("SelectedWeapon"), 0);
    // A second press on the selected card must not toggle it off, or no weapon would be selected.
    cards[0].button.SelectWeapon();
    EXPECT_TRUE(cards[0].Selected());

    // B is owned and not selected, so here the same call does move the selection. Without this
    // step, a SelectWeapon that did nothing would pass.
    cards[1].button.SelectWeapon();
    EXPECT_TRUE(cards[1].Selected());
    EXPECT_FALSE(cards[0].Selected());
    EXPECT_EQ(Store().GetInt("SelectedWeapon"), 1);
}

TEST_F(Weapons, StoredCountsAtTheIntegerLimitNeitherOverflowNorChangeTheWeapon)
{
    // One more than this value does not fit in an int, so code that adds 1 to a stored count has
    // to test it or widen it first.
    constexpr int kTop = std::numeric_limits<int>::max();
    // Far above each price, so a refused purchase below cannot be put down to lack of money.
    Store().SetFloat("Currency", 1e9f);
    Store().SetInt("B_unlocked", 1);
    Store().SetInt("B_upgradeLevel", kTop);
    Store().SetInt("IncCLevel", kTop);
    OpenScene();
    EXPECT_TRUE(cards[1].Maxed()) << "an upgrade level past the rows";
    cards[1].button.UpgradeWeaponSO();
    EXPECT_EQ(Store().GetInt("B_upgradeLevel"), kTop);

    // The card shows the purchase count plus one. For 2147483647 that is 2147483648, which only
    // comes out right if the sum is made in a type wider than int.
    EXPECT_EQ(cards[2].Text("Body/Level"), "Lv 2147483648");
    cards[2].button.UpgradeWeaponSO();
    EXPECT_EQ(Store().GetInt("C_unlocked"), 0) << "a price record that cannot count the purchase unlocks nothing";
    EXPECT_EQ(Store().GetInt("IncCLevel"), kTop);
    // Floats near 1e9 are 64 apart and EXPECT_FLOAT_EQ allows four such steps, 256 in all. A
    // charge of 300 would round to 320 and still be noticed.
    EXPECT_FLOAT_EQ(Store().GetFloat("Currency"), 1e9f);
}

TEST_F(Weapons, DamageIsAWholeNumberWithEveryDigit)
{
    // Damage is an integer: unlike the float rate and range it never takes the 7-digit exponent form.
    Write(R"({"weapons": [{"weaponName": "Big", "upgrades": [
        {"newDamage": 12345678, "newFireRate": 12345678, "newRange": 1.5},
        {"newDamage": 200000000, "newFireRate": 2, "newRange": 2}], "Incremental": {"baseCost": 1}}]})");
    OpenScene();
    // The weapon above has no weaponSprite and still gets its card.
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].Damage(), "12345678");
    EXPECT_EQ(cards[0].NextDamage(), "200000000");
    // The same 12345678 read as a float is shown with seven significant digits.
    EXPECT_EQ(cards[0].Text("Body/RateNow"), "1.234568E+07");
}

/// A stored value nothing in the game writes, and what the gun shop makes of it.
struct StrayCase
{
    const char* why;
    // Written to the store before anything reads it, in both halves of the test.
    std::vector<std::pair<const char*, int>> ints;
    std::vector<std::pair<const char*, float>> floats = {};
    /// The card read back and what it shows; by default the first card as a new game shows it.
    size_t card = 0;
    // The defaults are A's rows 0 and 1, so a case that only spoils the selection need not name
    // what it expects.
    const char* damage = "1";
    const char* nextDamage = "2";
    const char* caption = "Upgrade";
    bool maxed = false;
    bool locked = false;
    /// The card shown selected, whose weapon is in hand.
    size_t selected = 0;
    /// After one upgrade press on the card, when not null: its damage, its stored level and the money left.
    const char* damageAfterUpgrade = nullptr;
    // Read only when damageAfterUpgrade is set; otherwise its key is a null pointer.
    std::pair<const char*, int> levelAfterUpgrade = {};
    float moneyAfterUpgrade = 0;
};

// googletest finds this by its name and the argument's type, and then prints a failing parameter
// as its reason instead of raw bytes.
void PrintTo(const StrayCase& c, std::ostream* os) { *os << c.why; }

// Weapons already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
struct StrayStoredValues : Weapons, ::testing::WithParamInterface<StrayCase>
{
};

TEST_P(StrayStoredValues, ReadAsTheNearestSoundValue)
{
    const StrayCase& c = GetParam();
    SCOPED_TRACE(c.why);
    // Shared by both halves, so the manager alone and the full shop start from the same stored
    // values.
    const auto write = [&c](platform::KeyValueStore& store)
    {
        for (const auto& [key, value] : c.ints)
        {
            store.SetInt(key, value);
        }
        for (const auto& [key, value] : c.floats)
        {
            store.SetFloat(key, value);
        }
    };
    {
        // The weapon manager on its own, before any shop selects a card.
        EconomyWorld alone;
        // This second world ends with the block, and its weapon manager with it, before OpenScene
        // builds the manager of the fixture's world.
        alone.world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        write(alone.Store());
        // Made inactive so that the file is set before its creation hook reads it.
        platform::GameObject& o = alone.world.CreateObject("Weapons");
        o.SetActive(false);
        WeaponManager& manager = o.AddComponent<WeaponManager>();
        manager.weaponsFile = dir + "/weapons.json";
        o.SetActive(true);
        // Fatal on purpose: the next line indexes the list with c.selected.
        ASSERT_EQ(manager.weaponSOList().size(), 3u);
        // Compares pointers, so the current weapon has to be the list's own entry and not an equal
        // copy.
        EXPECT_EQ(manager.CurrentWeaponSO(), manager.weaponSOList()[c.selected]);
        for (const auto& [key, value] : c.ints)
        {
            EXPECT_EQ(alone.Store().GetInt(key), value) << key << ": reading never rewrites the stored value";
        }
    }

    write(Store());
    OpenScene();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[c.card].Damage(), c.damage);
    EXPECT_EQ(cards[c.card].NextDamage(), c.nextDamage);
    EXPECT_EQ(cards[c.card].Caption(), c.caption);
    EXPECT_EQ(cards[c.card].Maxed(), c.maxed);
    EXPECT_EQ(cards[c.card].Locked(), c.locked);
    // Goes through all the cards, so it also catches two selected at once or none.
    for (size_t i = 0; i < cards.size(); ++i)
    {
        EXPECT_EQ(cards[i].Selected(), i == c.selected) << "card " << i;
    }
    if (c.damageAfterUpgrade)
    {
        // For B stored at level -5, the press counts from row 0: damage goes from 5 to 6, the
        // stored level becomes 1 rather than -4, and 5000 less 300 leaves 4700.
        cards[c.card].button.UpgradeWeaponSO();
        EXPECT_EQ(cards[c.card].Damage(), c.damageAfterUpgrade);
        EXPECT_EQ(Store().GetInt(c.levelAfterUpgrade.first), c.levelAfterUpgrade.second);
        EXPECT_FLOAT_EQ(Store().GetFloat("Currency"), c.moneyAfterUpgrade);
    }
}

// Card 0 is weapon A (damage 1, then 2), card 1 is B (5, 6, 7); B's upgrade costs 300 at level 1.
const StrayCase kStrayCases[] = {
    {.why = "an upgrade level past the rows keeps the values and shows maxed",
     .ints = {{"B_unlocked", 1}, {"B_upgradeLevel", 7}},
     .card = 1,
     .damage = "5",
     .nextDamage = "",
     .maxed = true},
    // Nothing in the game writes a negative level; a stray one must not pick a row before the first.
    {.why = "a negative upgrade level reads as the first row, and the paid upgrade gives row 1",
     .ints = {{"B_unlocked", 1}, {"B_upgradeLevel", -5}, {"IncBLevel", 1}},
     .floats = {{"Currency", 5000}, {"IncBCost", 300}},
     .card = 1,
     .damage = "5",
     .nextDamage = "6",
     .damageAfterUpgrade = "6",
     .levelAfterUpgrade = {"B_upgradeLevel", 1},
     .moneyAfterUpgrade = 4700},
    {.why = "a selection one past the list falls back to the first weapon", .ints = {{"SelectedWeapon", 3}}},
    {.why = "a selection far past the list", .ints = {{"SelectedWeapon", 99}}},
    {.why = "a negative selection", .ints = {{"SelectedWeapon", -1}}},
    {.why = "the shop's card for a stray selection", .ints = {{"SelectedWeapon", 42}}},
    // One card is always equipped, and a locked weapon never reaches the player.
    {.why = "a selection of a weapon not bought",
     .ints = {{"SelectedWeapon", 2}},
     .card = 2,
     .damage = "10",
     .nextDamage = "",
     .caption = "Unlock",
     .locked = true},
    {.why = "another weapon bought does not make the selected one owned",
     .ints = {{"SelectedWeapon", 2}, {"B_unlocked", 1}}},
    {.why = "a bought weapon is selected",
     .ints = {{"SelectedWeapon", 2}, {"C_unlocked", 1}},
     .card = 2,
     .damage = "10",
     .nextDamage = "11",
     .selected = 2},
};
// Each case runs as a test of its own with a new fixture, so one case's stored values cannot reach
// the next.
INSTANTIATE_TEST_SUITE_P(Weapons, StrayStoredValues, ::testing::ValuesIn(kStrayCases));

TEST_F(Weapons, AnEmptyWeaponListBuildsNoCardsAndSelectsNothing)
{
    Write(R"({"weapons": []})");
    OpenScene();
    EXPECT_TRUE(cards.empty());
    // With no weapons there is no current one, so code that asks for it has to expect null.
    EXPECT_EQ(WeaponManager::Instance()->CurrentWeaponSO(), nullptr);
    EXPECT_FALSE(shop->ActiveSelf());
}

TEST_F(Weapons, MoneyChangesReEvaluateTheClosedShopsCards)
{
    OpenScene();
    EXPECT_TRUE(cards[1].Covered());
    // No frame is stepped between the change and the checks, so the cards must follow the money
    // change itself and not a per-frame update of the inactive shop.
    ledger->SetMoney(200);
    EXPECT_FALSE(cards[1].Covered()) << "exactly the unlock price";
    EXPECT_TRUE(cards[2].Covered());
    ledger->EarnMoney(100, 1.0f / 3.0f);
    // C costs 300, so the balance has to have risen from 200 by at least 100.
    EXPECT_FALSE(cards[2].Covered());
}

TEST_F(Weapons, TheWeaponManagerSurvivesSceneLoadsAndALaterCopyRemovesItself)
{
    // Each scene built from this text brings a weapon manager of its own, so the second load
    // produces the duplicate that has to give way.
    const auto build = [this](platform::World& w)
    {
        const std::string text = fmt::format(
            R"({{"objects": [{{"name": "Weapons", "components": [{{"type": "WeaponManager", "weaponsFile": "{}/weapons.json"}}]}}]}})",
            dir);
        return files->BuildText(w, text, "weapons-scene.json");
    };
    ASSERT_TRUE(world.ReplaceScene(build));
    WeaponManager* first = WeaponManager::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(world.ReplaceScene(build));
    // The copies are counted after a frame, once the duplicate has had its chance to go.
    world.StepFrames(1);
    EXPECT_EQ(WeaponManager::Instance(), first);
    std::vector<WeaponManager*> all;
    world.FindObjectsOfType(all);
    EXPECT_EQ(all.size(), 1u);

    world.Quit();
    // The default of 5 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(Store().GetInt("appQuit", 5), 0);
}

TEST(WeaponData, EveryProblemIsNamedAndGoodWeaponsAreKept)
{
    struct Case
    {
        const char* json;
        // A fragment that must occur in the first error, so the order in which problems are
        // reported matters too.
        const char* expect;
        const char* why;
    };
    const Case cases[] = {
        {R"({"weapons": [{"weaponName": "X", "Incremental": {"baseCost": 1}}]})", "'X', field 'upgrades'",
         "a weapon needs row 0"},
        {R"({"weapons": [{"weaponName": "X", "upgrades": [{"newDamage": 1.5, "newFireRate": 1, "newRange": 1}],
            "Incremental": {"baseCost": 1}}]})",
         "upgrades[0].newDamage", "damage is a whole number"},
        {R"({"weapons": [{"weaponName": "X", "upgrades": [{"newDamage": 1, "newFireRate": 1}],
            "Incremental": {"baseCost": 1}}]})",
         "upgrades[0].newRange': missing", "every row has its three values"},
        {R"({"weapons": [{"weaponName": "X", "upgrades": [{"newDamage": 1, "newFireRate": 1, "newRange": 1}]}]})",
         "'Incremental'", "a weapon needs its price record"},
        {R"({"weapons": [{"weaponName": "X", "weaponSprite": "Rocket", "upgrades": [{"newDamage": 1,
            "newFireRate": 1, "newRange": 1}], "Incremental": {"baseCost": 1}}]})",
         "no built-in sprite is called 'Rocket'", "sprites come from the built-in set"},
        {R"({"weapons": [{"weaponName": "", "upgrades": []}]})", "weapons[0], field 'weaponName'", "a name"},
        {R"({"weapons": [{"weaponName": "X", "upgrades": [{"newDamage": 1, "newFireRate": 1, "newRange": 1}],
            "Incremental": {"baseCost": -5}}]})",
         "Incremental.baseCost': must be at least 0", "no negative prices"},
        {R"({"guns": []})", "expected {\"weapons\"", "the root names the list"},
        {R"({"weapons": [)", "not valid JSON", "malformed text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        std::vector<WeaponSO> out;
        std::vector<std::string> errors;
        EXPECT_FALSE(ParseWeapons(c.json, "w.json", out, errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.expect), std::string::npos) << errors.front();
        // rfind with position 0 can only match at the start, which makes this a starts-with test.
        EXPECT_EQ(errors.front().rfind("w.json", 0), 0u) << "every message names the file";
        EXPECT_TRUE(out.empty());
    }

    std::vector<WeaponSO> out;
    std::vector<std::string> errors;
    // One good weapon, one with text in place of its upgrades, and a second "Good". A false result
    // therefore does not mean that the output is empty.
    const char* mixed = R"({"weapons": [
        {"weaponName": "Good", "upgrades": [{"newDamage": 3, "newFireRate": 1, "newRange": 5}],
         "Incremental": {"baseCost": 10}},
        {"weaponName": "Bad", "upgrades": "none", "Incremental": {"baseCost": 10}},
        {"weaponName": "Good", "upgrades": [{"newDamage": 1, "newFireRate": 1, "newRange": 1}],
         "Incremental": {"baseCost": 10}}]})";
    EXPECT_FALSE(ParseWeapons(mixed, "w.json", out, errors));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].weaponName, "Good");
    EXPECT_EQ(out[0].baseDamage, 3) << "row 0 gives the starting values";
    // The price record takes its ID from the weapon's name. Store keys are built from that name as
    // well, so two weapons of one name would share their stored progress.
    EXPECT_EQ(out[0].Incremental.ID, "Good");
    EXPECT_EQ(errors.size(), 2u) << "the bad weapon and the second 'Good'";
}

TEST(WeaponData, TheShippedWeaponsAndShopSceneLoadCleanly)
{
    std::vector<WeaponSO> out;
    std::vector<std::string> errors;
    std::string text;
    ASSERT_TRUE(platform::ReadTextFile(std::string(GAME_ASSETS_DIR) + "/data/weapons.json", text));
    EXPECT_TRUE(ParseWeapons(text, "weapons.json", out, errors)) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(out.size(), 4u);
    // The loop takes references because the first weapon is recognised by its address. For a
    // weapon with three rows, MaxUpgradeLevel is 2, so maxLevel has to be 2 if it comes first and
    // 3 otherwise.
    for (const WeaponSO& w : out)
    {
        SCOPED_TRACE(w.weaponName);
        // The first weapon is owned without a purchase; every other one is unlocked by one.
        const int purchases = w.MaxUpgradeLevel() + (&w == &out.front() ? 0 : 1);
        EXPECT_EQ(w.Incremental.maxLevel, purchases) << "maxLevel keeps the buy button off past the last row";
    }

    // This test has no fixture, so it registers the component types itself before it builds the
    // scene.
    EconomyWorld w;
    platform::RegisterUiComponents();
    platform::RegisterRenderComponents();
    framework::RegisterComponents();
    economy::RegisterComponents();
    platform::SceneFiles files(GAME_ASSETS_DIR);
    ASSERT_TRUE(files.BuildFile(w.world, std::string(GAME_ASSETS_DIR) + "/scenes/Shop.json")) << files.Errors().front();
    // No fixture destructor empties the shared library here, so the test does it.
    WeaponLibrary::Instance().Clear();
}

} // namespace

/*
 * Exercises station visits, the tutorial's stages and hints, the reward displays and the player's
 * outfit in small scenes built in code. Inputs go in through the store, raised bus events or a
 * walking character; results are read from active flags, materials, counters and the log. The
 * stored tutorial stage links several parts: AdvanceStage moves it, the suit station steps it from
 * 2 to 3, and TutorialManager picks its hints from it at the start. The outfit reads its levels on
 * the first frame, and the tests call SetOutfit again after a later change.
 */
#include "economy/dp_manager.h"
#include "economy/player_outfit_controller.h"
#include "economy/reward_open_controller.h"
#include "economy/shop_stations.h"
#include "economy/station.h"
#include "economy/station_trigger.h"
#include "economy/tutorial_manager.h"
#include "economy_fixture.h"
#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/render/mesh_renderer.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace game;
using ecotest::EconomyWorld;

namespace
{

constexpr int kIntMax = std::numeric_limits<int>::max();

/// Counts the raises of one bus event for as long as it lives.
class RaiseCounter
{
public:
    explicit RaiseCounter(BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    // Ends the subscription with the counter, since the lambda holds this and the static event
    // lives on into the next test.
    ~RaiseCounter() { _event.Unsubscribe(_ticket); }
    RaiseCounter(const RaiseCounter&) = delete;
    RaiseCounter& operator=(const RaiseCounter&) = delete;
    int count = 0;

private:
    BusEvent& _event;
    ListenerTicket _ticket;
};

/// A station that counts its visits.
class CountingStation : public platform::Component, public IStation
{
public:
    void ProcessStation() override { ++visits; }
    int visits = 0;
};

/// The character's hold on the joystick, set by the test.
class Finger : public platform::Component, public IJoystickHolder
{
public:
    // True means the joystick is held, which makes the trigger wait; false lets a visit count.
    bool CanControl() const override { return held; }
    bool held = false;
};

/// A station whose trigger is a child box 2 units wide at x = 5, and a character that walks along x.
struct StationVisit : ::testing::Test, EconomyWorld
{
    StationVisit()
    {
        platform::CollisionWorld::Of(world);
        platform::GameObject& stationObject = world.CreateObject("Station");
        stationObject.Xform().SetPosition({5, 0, 0});
        // The station sits on the parent and the trigger on the child pad, so StationTrigger has
        // to find its IStation up the hierarchy.
        station = &stationObject.AddComponent<CountingStation>();
        platform::GameObject& pad = world.CreateObject("Pad", &stationObject);
        auto& box = pad.AddComponent<platform::BoxCollider>();
        // With the pad at x = 5 the box spans 4 to 6, so WalkTo(5) ends inside it and WalkTo(10)
        // well outside.
        box.size = {2, 2, 2};
        box.isTrigger = true;
        trigger = &pad.AddComponent<StationTrigger>();

        platform::GameObject& walker = world.CreateObject("Walker");
        walker.SetTag("Player");
        character = &walker.AddComponent<platform::CharacterController>();
        finger = &walker.AddComponent<Finger>();
    }

    /// Walks the character to x over a few frames, then stays a quarter second.
    void WalkTo(float x)
    {
        const platform::Vec3 from = character->Xform().Position();
        for (int i = 1; i <= 10; ++i)
        {
            // Ten equal steps toward x: from 5 to 10 the targets are 5.5, 6, 6.5 and so on. The
            // move is measured from the character's actual position, so a step that fell short is
            // made up in the next one.
            const float target = from.x + (x - from.x) * static_cast<float>(i) / 10.0f;
            character->Move({target - character->Xform().Position().x, 0, 0});
            world.StepFrames(1);
        }
        StepSeconds(0.25);
    }

    CountingStation* station = nullptr;
    StationTrigger* trigger = nullptr;
    platform::CharacterController* character = nullptr;
    Finger* finger = nullptr;
};

TEST_F(StationVisit, FiresOncePerVisitAndOnlyWithTheJoystickReleased)
{
    finger->held = true;
    WalkTo(5);
    EXPECT_EQ(station->visits, 0) << "steering through the station does nothing";
    WalkTo(10);
    WalkTo(5);
    EXPECT_EQ(station->visits, 0);

    // No new entry happens here: the release alone, while already inside, has to be noticed.
    finger->held = false;
    StepSeconds(0.1);
    EXPECT_EQ(station->visits, 1) << "letting go inside processes the station";
    StepSeconds(2);
    // Holding and releasing again inside must not re-arm the trigger; leaving the box does that.
    finger->held = true;
    StepSeconds(0.2);
    finger->held = false;
    StepSeconds(0.2);
    EXPECT_EQ(station->visits, 1) << "staying, even after touching the joystick again, is the same visit";

    WalkTo(10);
    EXPECT_FALSE(trigger->Triggered()) << "leaving ends the visit";
    // The joystick is free on this walk, so the visit counts on arrival, without a separate
    // release.
    WalkTo(5);
    EXPECT_EQ(station->visits, 2) << "coming back is a new visit";
}

TEST_F(StationVisit, OnlyThePlayerVisits)
{
    character->Object().SetTag("Untagged");
    WalkTo(5);
    EXPECT_EQ(station->visits, 0);
    // The tag changes while the character stands in the box, so it has to be read during the stay
    // and not just on entry.
    character->Object().SetTag("Player");
    StepSeconds(0.1);
    EXPECT_EQ(station->visits, 1) << "the same collider counts as soon as it is the player";
}

/// The tutorial's three hints under one manager, on a stored stage.
struct TutorialScene : EconomyWorld
{
    // Builds the hints and the manager, then runs one frame, after which the hints match the
    // stored stage. The store and suitHintPlaced must be set before the call, or the manager
    // starts from the defaults.
    void Make()
    {
        platform::GameObject& o = world.CreateObject("Tutorial");
        exitHint = &world.CreateObject("Exit", &o);
        dnaHint = &world.CreateObject("Dna", &o);
        suitHint = &world.CreateObject("Suit", &o);
        suitHint->SetActive(suitHintPlaced);
        manager = &o.AddComponent<TutorialManager>();
        manager->_exitTutorial = exitHint->Ref();
        manager->_dnaTutorial = dnaHint->Ref();
        manager->_suitShopTutorial = suitHint->Ref();
        world.StepFrames(1);
    }
    // One letter per hint in the order exit, DNA, suit, with a dash for a hidden one: "-DS" means
    // the DNA and suit hints are on.
    std::string Shown() const
    {
        return std::string(exitHint->ActiveSelf() ? "E" : "-") + (dnaHint->ActiveSelf() ? "D" : "-") +
               (suitHint->ActiveSelf() ? "S" : "-");
    }

    bool suitHintPlaced = true;
    TutorialManager* manager = nullptr;
    platform::GameObject* exitHint = nullptr;
    platform::GameObject* dnaHint = nullptr;
    platform::GameObject* suitHint = nullptr;
};

struct Tutorial : ::testing::Test, TutorialScene
{
};

TEST_F(Tutorial, ShowsTheHintOfTheStoredStageWhateverIsStored)
{
    struct Case
    {
        const char* why;
        // Chooses the store setter; "none" stores nothing and "string" writes the fixed text "2",
        // so value is unused for both.
        const char* kind;
        double value;
        bool suitPlaced;
        const char* shown;
    };
    // At stage 2 the suit hint starts off and must come on; at stage 3 it starts on and must go
    // off. A float 2 or a text "2" taken for a stage would give "--S", so "E--" shows that both
    // fall back to the default.
    const Case cases[] = {
        {"a new player is sent out", "none", 0, true, "E-S"},
        {"stages 0 and 1 leave the suit hint as placed", "none", 0, false, "E--"},
        {"back from outside: sell the DNA", "int", 1, true, "-DS"},
        {"DNA sold: visit the suit shop", "int", 2, false, "--S"},
        {"done", "int", 3, true, "---"},
        {"past the last stage", "int", 7, true, "---"},
        {"the largest int", "int", kIntMax, true, "---"},
        {"a negative stage reads as a new player's", "int", -4, false, "E--"},
        {"another kind reads as the default", "float", 2, false, "E--"},
        {"not a number", "float", std::numeric_limits<double>::quiet_NaN(), false, "E--"},
        {"a text", "string", 0, false, "E--"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A scene of its own per case, so no stage or hint carries over from the one before.
        TutorialScene t;
        const std::string kind = c.kind;
        if (kind == "int")
        {
            t.Store().SetInt(keys::FirstDomeTutorial, static_cast<int>(c.value));
        }
        else if (kind == "float")
        {
            t.Store().SetFloat(keys::FirstDomeTutorial, static_cast<float>(c.value));
        }
        else if (kind == "string")
        {
            t.Store().SetString(keys::FirstDomeTutorial, "2");
        }
        t.suitHintPlaced = c.suitPlaced;
        t.Make();
        EXPECT_EQ(t.Shown(), c.shown);
    }
}

TEST_F(Tutorial, HintsFollowTheFirstSaleAndTheFirstSuitVisit)
{
    Store().SetInt(keys::FirstDomeTutorial, 1);
    Make();
    EventManager::OnFirstDnaSell.Raise();
    EXPECT_EQ(Shown(), "--S");
    EventManager::OnFirstUpgradeBuy.Raise();
    EXPECT_EQ(Shown(), "---");

    manager->Object().SetActive(false);
    // Switched on by hand, so that a listener hiding the hints would be noticed. ActiveSelf reads
    // the hint's own flag, which stays true under the inactive parent.
    dnaHint->SetActive(true);
    EventManager::OnFirstUpgradeBuy.Raise();
    EXPECT_TRUE(dnaHint->ActiveSelf()) << "a disabled manager has stopped listening";
}

TEST(TutorialStage, MovesForwardOneStepFromExactlyItsStage)
{
    // An empty store counts as stage 0. AdvanceStage writes the given stage plus 1 and returns
    // true when the stored stage equals the given one; otherwise it returns false and the stage
    // stays.
    platform::MemoryStore store;
    EXPECT_FALSE(TutorialManager::AdvanceStage(store, 1)) << "no skipping from 0 to 2";
    EXPECT_TRUE(TutorialManager::AdvanceStage(store, 0));
    EXPECT_EQ(store.GetInt(keys::FirstDomeTutorial), 1);
    EXPECT_FALSE(TutorialManager::AdvanceStage(store, 0)) << "once only";
    // -9 is taken as 0 first, so the step writes 1 and not -8.
    store.SetInt(keys::FirstDomeTutorial, -9);
    EXPECT_TRUE(TutorialManager::AdvanceStage(store, 0)) << "a negative stage counts as 0, not as stuck";
    EXPECT_EQ(store.GetInt(keys::FirstDomeTutorial), 1);
}

/// A suit station and the game manager's suit shop panel.
struct SuitVisit : ::testing::Test, EconomyWorld
{
    SuitVisit()
    {
        shop = &world.CreateObject("SuitShop");
        world.CreateObject("Backdrop", shop).AddComponent<platform::Image>();
        shop->SetActive(false);
        EX_GameManager::Instance()->suitShop = shop->Ref();
        station = &world.CreateObject("Suit").AddComponent<SuitStation>();
    }
    platform::GameObject* shop = nullptr;
    SuitStation* station = nullptr;
};

TEST_F(SuitVisit, OpensTheShopAndCountsOnlyTheVisitAfterTheFirstSale)
{
    RaiseCounter firstBuy(EventManager::OnFirstUpgradeBuy);
    Store().SetInt(keys::FirstDomeTutorial, 1);
    // At stage 1 the shop opens, while the step and the event wait for stage 2, which the first
    // DNA sale sets.
    station->ProcessStation();
    EXPECT_TRUE(shop->ActiveSelf());
    EXPECT_EQ(Store().GetInt(keys::FirstDomeTutorial), 1) << "before the first sale the stage stays";
    EXPECT_EQ(firstBuy.count, 0);

    Store().SetInt(keys::FirstDomeTutorial, 2);
    station->ProcessStation();
    EXPECT_EQ(Store().GetInt(keys::FirstDomeTutorial), 3);
    EXPECT_EQ(firstBuy.count, 1);
    station->ProcessStation();
    EXPECT_EQ(firstBuy.count, 1) << "the first visit is raised once";
}

TEST(RewardDisplays, SwitchOnWithTheirRewardOnly)
{
    EconomyWorld w;
    platform::GameObject& o = w.world.CreateObject("Rewards");
    platform::GameObject& jet = w.world.CreateObject("Jet", &o);
    platform::GameObject& laser = w.world.CreateObject("Laser", &o);
    jet.SetActive(false);
    laser.SetActive(false);
    auto& rewards = o.AddComponent<RewardOpenController>();
    // The references are set after the component is added and no frame runs, so it has to listen
    // from the moment it is added and look them up when an event comes.
    rewards._jetpack = jet.Ref();
    rewards._laser = laser.Ref();
    EventManager::OnLaserActive.Raise();
    EXPECT_TRUE(laser.ActiveSelf());
    EXPECT_FALSE(jet.ActiveSelf());
    EventManager::OnJetpackActive.Raise();
    EXPECT_TRUE(jet.ActiveSelf());
}

// Levels below 0 count as 0; the model is level / 5, at most 4, and the colour is level % 5. Level
// 23 gives model 4, colour 3; level 27 would give model 5 and is held at 4, with colour 2. The
// colour keeps cycling after the last model is reached.
TEST(OutfitLook, ModelEveryFiveLevelsColourEveryLevel)
{
    struct Case
    {
        int level;
        int model;
        int colour;
    };
    // The levels at which something changes, both sides of each model change, and past the last model.
    const Case cases[] = {
        {0, 0, 0},  {1, 0, 1},  {4, 0, 4},  {5, 1, 0},  {7, 1, 2},  {9, 1, 4},   {10, 2, 0},
        {19, 3, 4}, {20, 4, 0}, {23, 4, 3}, {27, 4, 2}, {-1, 0, 0}, {-30, 0, 0}, {kIntMax, 4, kIntMax % 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        const PlayerOutfitController::Look boots = PlayerOutfitController::BootsAt(c.level);
        const PlayerOutfitController::Look tank = PlayerOutfitController::TankAt(c.level);
        const PlayerOutfitController::Look helmet = PlayerOutfitController::HelmetAt(c.level);
        for (const auto& look : {boots, tank, helmet})
        {
            EXPECT_EQ(look.model, c.model);
            EXPECT_EQ(look.colour, c.colour);
        }
        // The last model takes its colour in a different material slot: boots move from 1 to 0,
        // the tank from 1 to 2, the helmet from 0 to 1.
        const bool last = c.model == 4;
        EXPECT_EQ(boots.slot, last ? 0 : 1);
        EXPECT_EQ(tank.slot, last ? 2 : 1);
        EXPECT_EQ(helmet.slot, last ? 1 : 0);
    }
}

/// A player rig with five models under each piece, three material slots on each, five colours, and a jetpack.
struct Suit : ::testing::Test, EconomyWorld
{
    Suit()
    {
        world.CreateObject("Tuning").AddComponent<DPManager>();
        outfit = &player->AddComponent<PlayerOutfitController>();
        for (int i = 0; i < PlayerOutfitController::kColours; ++i)
        {
            platform::Material m;
            // Colour i gets red 0.1 × (i + 1), so 0.1 to 0.5. The values differ from each other
            // and from the 1.0 of an untouched material, which lets a test tell which colour was
            // applied, if one was.
            m.color = platform::Color(0.1f * static_cast<float>(i + 1), 0, 0, 1);
            outfit->_materials.push_back(m);
        }
        outfit->_boots = Piece("Boots");
        outfit->_otherBoots = Piece("OtherBoots");
        outfit->_tanks = Piece("Tanks");
        outfit->_helmets = Piece("Helmets");
        jetPack = &world.CreateObject("Jetpack", player);
        outfit->_jetPack = jetPack->Ref();
    }

    // Models are created in order, so a child's index is its model number, 0 to 4. Three slots are
    // needed because the last tank model is coloured in slot 2.
    platform::ObjectRef Piece(const char* name)
    {
        platform::GameObject& holder = world.CreateObject(name, player);
        for (int i = 0; i < 5; ++i)
        {
            platform::GameObject& model = world.CreateObject("Model" + std::to_string(i), &holder);
            // The renderer sits one level down, as on a model made of parts.
            auto& r = world.CreateObject("Mesh", &model).AddComponent<platform::MeshRenderer>();
            r.materials.assign(3, platform::Material{});
        }
        return holder.Ref();
    }

    /// The one model shown under a piece (-1 when none or several).
    static int Shown(const platform::ObjectRef& piece)
    {
        int shown = -1;
        const auto& models = piece.Get()->Children();
        for (size_t i = 0; i < models.size(); ++i)
        {
            if (models[i]->ActiveSelf())
            {
                shown = shown < 0 ? static_cast<int>(i) : -2;
            }
        }
        return shown;
    }
    static platform::MeshRenderer& Renderer(const platform::ObjectRef& piece, int model)
    {
        // The true argument includes inactive objects, so models that are switched off can be
        // inspected too. The result is dereferenced unchecked: model must be 0 to 4 on a holder
        // made by Piece.
        return *piece.Get()->Children()[static_cast<size_t>(model)]->GetComponentInChildren<platform::MeshRenderer>(
            true);
    }
    float Red(int colour) const { return outfit->_materials[static_cast<size_t>(colour)].color.x; }

    PlayerOutfitController* outfit = nullptr;
    platform::GameObject* jetPack = nullptr;
};

TEST_F(Suit, DressesEachPieceByItsOwnLevel)
{
    // Level 7 gives model 1, colour 2; 23 gives model 4, colour 3; 24 gives model 4, colour 4.
    // They are stored before the first frame, when the outfit dresses itself.
    Store().SetInt(keys::IncLevel("Speed"), 7);
    Store().SetInt(keys::IncLevel("Oxygen"), 23);
    Store().SetInt(keys::IncLevel("Armor"), 24);
    world.StepFrames(1);

    EXPECT_EQ(Shown(outfit->_boots), 1);
    EXPECT_EQ(Shown(outfit->_otherBoots), 1) << "both legs";
    EXPECT_FLOAT_EQ(Renderer(outfit->_boots, 1).materials[1].color.x, Red(2));
    EXPECT_FLOAT_EQ(Renderer(outfit->_otherBoots, 1).materials[1].color.x, Red(2));
    EXPECT_EQ(Shown(outfit->_tanks), 4);
    EXPECT_FLOAT_EQ(Renderer(outfit->_tanks, 4).materials[2].color.x, Red(3));
    EXPECT_FLOAT_EQ(Renderer(outfit->_tanks, 4).materials[1].color.x, 1.0f) << "the other slots keep their look";
    EXPECT_EQ(Shown(outfit->_helmets), 4);
    EXPECT_FLOAT_EQ(Renderer(outfit->_helmets, 4).materials[1].color.x, Red(4));
    EXPECT_FALSE(jetPack->ActiveSelf()) << "no jetpack before it is won";
    EXPECT_FALSE(outfit->_jetPackActive);

    // A stored level that is not an int, or below zero, dresses as level 0.
    Store().SetFloat(keys::IncLevel("Speed"), 12.0f);
    Store().SetInt(keys::IncLevel("Oxygen"), -3);
    Store().SetInt(keys::IncLevel("Armor"), kIntMax);
    outfit->SetOutfit();
    // Converted to an int, the 12 stored as a float would show boots model 2; model 0 rules that
    // out.
    EXPECT_EQ(Shown(outfit->_boots), 0);
    EXPECT_EQ(Shown(outfit->_tanks), 0);
    EXPECT_FLOAT_EQ(Renderer(outfit->_tanks, 0).materials[1].color.x, Red(0));
    EXPECT_EQ(Shown(outfit->_helmets), 4);
}

TEST_F(Suit, TheWonJetpackReplacesTheTankForGood)
{
    world.StepFrames(1);
    EXPECT_TRUE(Renderer(outfit->_tanks, 0).IsActiveAndEnabled());

    Store().SetInt(keys::JetPackActive, 1);
    outfit->SetOutfit();
    EXPECT_TRUE(jetPack->ActiveSelf());
    EXPECT_TRUE(outfit->_jetPackActive);
    for (int i = 0; i < 5; ++i)
    {
        // Enabled() is the renderer's own switch: the models keep following the level while their
        // renderers are off, so the two are checked apart.
        EXPECT_FALSE(Renderer(outfit->_tanks, i).Enabled()) << "every tank model is hidden, " << i;
    }

    Store().SetInt(keys::IncLevel("Oxygen"), 5);
    outfit->SetOutfit();
    EXPECT_EQ(Shown(outfit->_tanks), 1) << "the tank still follows its level, unseen";
    EXPECT_FALSE(Renderer(outfit->_tanks, 1).Enabled());

    Store().SetInt(keys::JetPackActive, 2);
    outfit->SetOutfit();
    EXPECT_FALSE(jetPack->ActiveSelf()) << "worn exactly when the flag is 1";
}

TEST_F(Suit, TooFewColoursOrSlotsLeaveThePieceAsModelledAndSaySo)
{
    // Two colours remain, indexes 0 and 1, so level 3 asks for one that is absent, and the first
    // helmet model loses the slot 0 it needs. Both changes come before the first frame, so the
    // first dressing already meets them.
    outfit->_materials.resize(2);
    Store().SetInt(keys::IncLevel("Speed"), 3);
    Renderer(outfit->_helmets, 0).materials.clear();
    world.StepFrames(1);
    EXPECT_EQ(Shown(outfit->_boots), 0) << "the model still switches";
    EXPECT_FLOAT_EQ(Renderer(outfit->_boots, 0).materials[1].color.x, 1.0f);
    EXPECT_GE(LogCount("/Player/Boots/Model0: no colour 3 for material slot 1"), 1);
    EXPECT_GE(LogCount("/Player/Helmets/Model0: no colour 0 for material slot 0"), 1);
}

} // namespace

/*
 * Checks ore deposits from the first hit to the gems in the store. OreScene builds a scene from
 * JSON text around the managers and the sound catalogue; a test then hits a deposit directly, or
 * lets the laser do it, and steps the frames. Damage drops pieces at fixed steps of health, and a
 * piece hops, waits, flies to the game manager's player and credits its gems through the ledger.
 * Further tests cover the pool, the worn model, the health bar with its capsule, the notice shown
 * without the laser, and errors in scene data.
 */
#include "app/setup.h"
#include "economy/currency_manager.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "loot/ore.h"
#include "loot/ore_deposit.h"
#include "platform/audio/audio.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "player/laser_controller.h"
#include "player/player_weapon_controller.h"

#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace game;
using platform::GameObject;
using platform::Vec3;

namespace
{

/// Counts the raises of one bus event for as long as it lives.
class RaiseCounter
{
public:
    explicit RaiseCounter(BusEvent& e) : _event(e), _ticket(e.Subscribe([this] { ++count; })) {}
    // Unsubscribing here keeps the static event from calling a counter that has gone out of scope;
    // several tests make a new one on each pass of a loop.
    ~RaiseCounter() { _event.Unsubscribe(_ticket); }
    RaiseCounter(const RaiseCounter&) = delete;
    RaiseCounter& operator=(const RaiseCounter&) = delete;
    int count = 0;

private:
    BusEvent& _event;
    ListenerTicket _ticket;
};

/// The game's services and a scene made from text: the managers the deposits and pieces call, the sound
/// catalogue, and whatever objects a test adds (real deposits from their template, the real character).
struct OreScene
{
    // The services are in place before a scene is built, so a test can still write to the store
    // between making OreScene and calling Build, and the scene starts with those values.
    OreScene()
    {
        app::RegisterAllComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        files = &world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files->LoadBuildList());
        app::AddEngineServices(world, false);
    }

    /// Builds the managers, the sound catalogue and `objects` (JSON objects, comma separated), then one frame.
    bool Build(const std::string& objects)
    {
        // The comma before the extra objects is added only when there are some, since JSON allows
        // no trailing comma.
        const std::string text = R"({"objects": [
            {"name": "Managers", "components": [{"type": "EX_GameManager"}, {"type": "DPManager"},
             {"type": "PlayerStatManager"}, {"type": "EX_CurrencyManager", "IsInGame": true}]},
            {"template": "AudioManager"})" +
                                 (objects.empty() ? "" : ",\n" + objects) + "]}";
        // The result tells whether the text was free of errors. A scene with a bad field is still
        // put in place and stepped, so a test can look at what was loaded.
        const bool ok = world.ReplaceScene([&](platform::World& w) { return files->BuildText(w, text, "ore.json"); });
        // One frame runs before the test sees the scene, so components have had their first
        // update.
        world.StepFrames(1);
        return ok;
    }

    static std::string Deposit(const char* name, const char* type, Vec3 at)
    {
        // Doubled braces are literal ones to fmt. The component entry sets only the ore type; the
        // rest of the deposit comes from the template.
        return fmt::format(R"({{"template": "OreDeposit", "name": "{}", "position": [{}, {}, {}],
            "components": [{{"type": "OreDeposit", "_oreType": "{}"}}]}})",
                           name, at.x, at.y, at.z, type);
    }

    OreDeposit* Find(const char* name) const
    {
        // A deposit that has been mined out and destroyed gives null here, which is how tests see
        // that it is gone.
        GameObject* o = world.Find(std::string("/") + name);
        return o ? o->GetComponent<OreDeposit>() : nullptr;
    }
    int Pieces() const
    {
        // The search is expected to pass over pieces resting in a pool: the pool test wants 0 once
        // its single piece has been returned.
        std::vector<Ore*> all;
        world.FindObjectsOfType(all);
        return static_cast<int>(all.size());
    }
    float Gems() { return world.Store().GetFloat("Gem", 0); }
    void StepSeconds(float s) { world.StepFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    int Plays(std::string_view name, platform::SoundRecord::Op op = platform::SoundRecord::Op::Play)
    {
        int n = 0;
        // The records reach back to the start of the world, so the result is a running total and
        // not the number of sounds playing now.
        for (const platform::SoundRecord& r : platform::AudioSystem::Of(world).Records())
        {
            n += r.op == op && r.name == name ? 1 : 0;
        }
        return n;
    }

    platform::World world;
    platform::SceneFiles* files = nullptr;
};

TEST(OreDeposit, EveryStepOfHealthLostDropsOnePiece)
{
    struct Case
    {
        const char* why;
        float hit;
        int pieces;
    };
    // Ore2: 15 health, 10 pieces, one every 1.5.
    const Case steps[] = {
        {"short of the first step", 1.4f, 0}, {"reaching it exactly", 0.1f, 1}, {"one more step", 1.5f, 2},
        {"two steps at once", 3.0f, 4},       {"a sliver more", 0.01f, 4},
    };
    OreScene s;
    ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore2", {0, 0, 0})));
    OreDeposit* d = s.Find("Deposit");
    ASSERT_NE(d, nullptr);
    ASSERT_FLOAT_EQ(d->OreMaxHealth(), 15);
    ASSERT_EQ(d->OreCount(), 10);
    // The cases hit one deposit in turn, so the damage adds up to 1.4, 1.5, 3.0, 6.0 and 6.01.
    // Whole steps of 1.5 in those totals give 0, 1, 2, 4 and 4 pieces.
    for (const Case& c : steps)
    {
        SCOPED_TRACE(c.why);
        // Neither 1.4 nor 0.1 is exact as a float, so the second case also checks that rounding
        // does not cost the piece due at 1.5.
        d->Hit(c.hit);
        EXPECT_EQ(s.Pieces(), c.pieces);
        EXPECT_EQ(d->OreCount(), 10 - c.pieces);
    }
    EXPECT_FLOAT_EQ(d->oreCurrentHealth(), 15 - 6.01f);
}

TEST(OreDeposit, OneHitOfItsWholeHealthDropsEveryPieceAndMinesItOut)
{
    // The health of one step differs by type: 3 / 5 is 0.6, 15 / 10 is 1.5 and 30 / 15 is 2.
    for (auto [type, health, pieces] : {std::tuple{"Ore1", 3.0f, 5}, {"Ore2", 15.0f, 10}, {"Ore3", 30.0f, 15}})
    {
        SCOPED_TRACE(type);
        OreScene s;
        ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", type, {0, 0, 0})));
        OreDeposit* d = s.Find("Deposit");
        ASSERT_FLOAT_EQ(d->OreMaxHealth(), health);
        RaiseCounter depleted(EventManager::OnOreDepositDepleted);
        d->Hit(health);
        EXPECT_EQ(s.Pieces(), pieces);
        EXPECT_EQ(depleted.count, 1);
        EXPECT_TRUE(d->Depleted());
        EXPECT_FALSE(d->IsAlive());
        EXPECT_EQ(s.Plays("Laser", platform::SoundRecord::Op::Stop), 1);

        // Hits while it bursts do nothing: no piece, no second event, no health.
        d->Hit(1);
        // Plain subtraction of a negative hit would give health back to a deposit that is already
        // bursting.
        d->Hit(-5);
        EXPECT_EQ(s.Pieces(), pieces);
        EXPECT_EQ(depleted.count, 1);
        EXPECT_FLOAT_EQ(d->oreCurrentHealth(), 0);
        // Three frames are 0.05 s, early enough in the burst for the deposit to exist and d to be
        // valid.
        s.world.StepFrames(3);
        EXPECT_GT(d->Xform().LocalScale().x, 1.0f) << "the burst swells first";
        s.StepSeconds(0.2f);
        // The deposit is looked up by name again because d points to a destroyed component by now.
        EXPECT_EQ(s.Find("Deposit"), nullptr) << "and is gone 0.2 s later";
    }
}

TEST(OreDeposit, AHitThatIsNotANumberChangesNothing)
{
    OreScene s;
    ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore1", {0, 0, 0})));
    OreDeposit* d = s.Find("Deposit");
    // A NaN compares false with every number and spreads through subtraction, so letting it in
    // would leave the health unusable for later hits.
    d->Hit(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(d->oreCurrentHealth(), 3);
    d->Hit(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(d->Depleted()) << "an endless hit mines it out";
    // Infinite damage holds endless steps, yet the drop stops at the 5 pieces an Ore1 has.
    EXPECT_EQ(s.Pieces(), 5);
}

TEST(OreDeposit, EachPieceCreditsItsGemsOnlyOnceItHasReachedThePlayer)
{
    for (auto [type, gems] : {std::pair{"Ore1", 1.0f}, {"Ore2", 5.0f}, {"Ore3", 10.0f}})
    {
        SCOPED_TRACE(type);
        OreScene s;
        ASSERT_TRUE(
            s.Build(OreScene::Deposit("Deposit", type, {0, 0, 0}) + R"(, {"name": "Hero", "position": [4, 0, 0]})"));
        // The pieces fly to this player. Instance() is used after Build, because the scene text
        // creates the manager.
        EX_GameManager::Instance()->player = s.world.Find("/Hero")->Ref();
        OreDeposit* d = s.Find("Deposit");
        // NextOreDropHealth is a level of health, not an amount of damage. For Ore2 this hits for
        // 15 - 13.5 = 1.5, which is exactly one piece.
        d->Hit(d->OreMaxHealth() - d->NextOreDropHealth());
        ASSERT_EQ(s.Pieces(), 1);
        // Hop 0.5 s, wait 0.5 s, fly 0.3 s, then the ledger's 0.2 s credit.
        s.StepSeconds(1.25f);
        EXPECT_FLOAT_EQ(s.Gems(), 0) << "still on its way";
        // 1.25 + 0.45 is 1.70 s, past the 1.5 s at which the flight and the credit are both done.
        s.StepSeconds(0.45f);
        EXPECT_FLOAT_EQ(s.Gems(), gems);
        s.StepSeconds(0.3f);
        EXPECT_EQ(s.Pieces(), 0) << "shrunk away";
    }
}

TEST(OreDeposit, APooledPieceHopsFliesAndCreditsAgainAtFullSizeEachTimeItIsHandedOut)
{
    OreScene s;
    ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore1", {0, 0, 0}) +
                        R"(, {"name": "Hero", "position": [4, 0, 0]},
                        {"name": "Pool", "components": [{"type": "ObjectPool",
                         "objectsToPool": [{"template": "@OrePiece", "poolSize": 1}]}]})"));
    // The pool holds a single copy, so the second and third rounds can only succeed if the piece
    // was returned and made ready again.
    EX_GameManager::Instance()->player = s.world.Find("/Hero")->Ref();
    OreDeposit* d = s.Find("Deposit");
    std::vector<Ore*> out;
    platform::ObjectRef first;
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE(round);
        // Measured from the current health, each round takes one more step of 0.6: 3 to 2.4, then
        // to 1.8, then to 1.2.
        d->Hit(d->oreCurrentHealth() - d->NextOreDropHealth());
        out.clear();
        s.world.FindObjectsOfType(out);
        ASSERT_EQ(out.size(), 1u);
        if (round == 1)
        {
            first = out[0]->Object().Ref();
            EXPECT_EQ(out[0]->Object().Name(), "OrePiece") << "the pool's own copy";
        }
        EXPECT_EQ(out[0]->Object().Ref(), first) << "the one pooled piece, handed out again";
        // The scale is read right after the piece is handed out and must be unchanged a quarter of
        // a second later; a shrink left running from the round before would show here.
        const Vec3 scale = out[0]->Xform().LocalScale();
        s.StepSeconds(0.25f);
        EXPECT_GT(glm::length(out[0]->Xform().Position() - Vec3(0)), 0.3f) << "it hops away from the deposit";
        EXPECT_EQ(out[0]->Xform().LocalScale(), scale);
        // With the 0.25 s above, a round lasts 2.25 s, enough for the 1.5 s to the credit and for
        // the shrinking before the next hit needs the piece.
        s.StepSeconds(2.0f);
        // An Ore1 piece is worth 1 gem, so the balance equals the number of rounds played; a
        // second credit in one flight would put it ahead.
        EXPECT_FLOAT_EQ(s.Gems(), static_cast<float>(round)) << "each flight credits its gems once";
        EXPECT_EQ(s.Pieces(), 0) << "back in the pool";
    }
}

TEST(OreDeposit, ItsTypeShowsItsModelWhichWearsDownAsItIsMined)
{
    OreScene s;
    ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore2", {0, 0, 0})));
    OreDeposit* d = s.Find("Deposit");
    const GameObject* models = d->_oreParent.Get();
    // The models stand in the order of the ore types, so Ore2 is the child at index 1.
    ASSERT_EQ(models->Children().size(), 3u);
    EXPECT_FALSE(models->Children()[0]->ActiveSelf());
    EXPECT_TRUE(models->Children()[1]->ActiveSelf());
    EXPECT_FALSE(models->Children()[2]->ActiveSelf());
    EXPECT_FLOAT_EQ(models->Xform().LocalScale().x, 1);
    // 7.5 of 15 health is half. The bar follows the health directly and shows 0.5, while the model
    // shrinks more slowly and is at 0.7.
    d->Hit(7.5f);
    EXPECT_FLOAT_EQ(models->Xform().LocalScale().x, 0.7f) << "half its health, most of its size";
    EXPECT_FLOAT_EQ(d->_healthBar->FillAmount(), 0.5f);
}

TEST(OreDeposit, ItsCapsuleIsSmallWhileItsBarIsUpAndLargeWhileNobodyLooks)
{
    OreScene s;
    ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore1", {0, 0, 0})));
    OreDeposit* d = s.Find("Deposit");
    auto* capsule = d->Object().GetComponent<platform::CapsuleCollider>();
    EXPECT_FALSE(d->HealthBarActive());
    EXPECT_FLOAT_EQ(capsule->radius, 0.75f);
    d->Selected();
    EXPECT_FLOAT_EQ(capsule->radius, 0.3f);
    // 2.9 s and then 0.2 s put the checks on either side of the 3 s after which the bar hides.
    s.StepSeconds(2.9f);
    EXPECT_TRUE(d->HealthBarActive());
    s.StepSeconds(0.2f);
    EXPECT_FALSE(d->HealthBarActive()) << "3 s after the lock";
    EXPECT_FLOAT_EQ(capsule->radius, 0.75f);

    d->Selected();
    s.StepSeconds(2);
    // The hit comes 2 s after the lock and the next check 2 s after the hit. At 4 s in total the
    // bar would be gone if the hit had not restarted the 3 s. A hit of 0.1 is below the 0.6 step,
    // so no piece drops.
    d->Hit(0.1f);
    s.StepSeconds(2);
    EXPECT_TRUE(d->HealthBarActive()) << "each hit pushes the hiding back";
    d->Deselected();
    EXPECT_FALSE(d->HealthBarActive());
    EXPECT_FLOAT_EQ(capsule->radius, 0.75f);
    // The hiding set by the hit was due 5 s after the lock. Stepping from 4 s to 5.5 s passes that
    // moment and shows that it does not disturb a bar that is already down.
    s.StepSeconds(1.5f);
    EXPECT_FALSE(d->HealthBarActive());
}

TEST(OreDeposit, WalkingUpWithoutTheLaserShowsTheNoticeAndMarksTheFirstOreOnce)
{
    struct Case
    {
        const char* why;
        std::function<void(platform::KeyValueStore&)> stored;
        bool laser;
        bool notice;
        std::function<void(platform::KeyValueStore&)> check;
    };
    auto isOne = [](platform::KeyValueStore& st)
    {
        // The kind is checked along with the value, because a float or text stored earlier has to
        // be replaced by an integer.
        ASSERT_EQ(st.All().at("FirstOreInteract").kind, platform::StoreKind::Int);
        EXPECT_EQ(st.GetInt("FirstOreInteract"), 1);
    };
    const Case cases[] = {
        {"a new game", [](auto&) {}, false, true, isOne},
        {"already marked", [](auto& st) { st.SetInt("FirstOreInteract", 1); }, false, true, isOne},
        {"a stored float reads as unmarked", [](auto& st) { st.SetFloat("FirstOreInteract", 1); }, false, true, isOne},
        {"a stored text reads as unmarked", [](auto& st) { st.SetString("FirstOreInteract", "yes"); }, false, true,
         isOne},
        {"a stray number is left alone", [](auto& st) { st.SetInt("FirstOreInteract", -3); }, false, true,
         [](auto& st) { EXPECT_EQ(st.GetInt("FirstOreInteract"), -3); }},
        {"with the laser nothing shows", [](auto&) {}, true, false,
         [](auto& st) { EXPECT_EQ(st.All().count("FirstOreInteract"), 0u); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        OreScene s;
        // The store is prepared before the scene is built, so the deposit meets these values from
        // its first frame.
        c.stored(s.world.Store());
        s.world.Store().SetInt("LaserActive", c.laser ? 1 : 0);
        ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore1", {0, 0, 0}) +
                            R"(, {"name": "Walker", "layer": "Player", "position": [6, 0, 0],
                                  "components": [{"type": "CharacterController", "center": [0, 0.9, 0]}]})"));
        OreDeposit* d = s.Find("Deposit");
        GameObject* walker = s.world.Find("/Walker");
        GameObject* notice = d->_laserRequired.Get();
        // The walker starts 6 units away, out of reach, and the notice must be at scale 0 before
        // it comes near.
        s.StepSeconds(0.6f);
        ASSERT_FLOAT_EQ(notice->Xform().LocalScale().x, 0);

        // Setting the position moves the walker to 2 units from the deposit, and the steps that
        // follow let the deposit notice it and the notice finish growing or shrinking.
        walker->Xform().SetPosition(Vec3(2, 0, 0));
        s.StepSeconds(0.6f);
        EXPECT_EQ(d->LaserRequiredActive(), c.notice);
        EXPECT_NEAR(notice->Xform().LocalScale().x, c.notice ? 1 : 0, 1e-4f);
        // The stored mark is checked while the walker stands near. With the laser the key must be
        // absent altogether, not merely 0.
        c.check(s.world.Store());

        walker->Xform().SetPosition(Vec3(6, 0, 0));
        s.StepSeconds(0.6f);
        EXPECT_FALSE(d->LaserRequiredActive());
        EXPECT_NEAR(notice->Xform().LocalScale().x, 0, 1e-4f) << "walking away hides it";
    }
}

TEST(OreDeposit, TheNoticeLiesWholeOnThePortraitScreenWhereverTheDepositStands)
{
    // The game's camera over a deposit near each edge of the 540 × 960 screen, and one in the middle, whose notice
    // must stay where the template puts it.
    struct Case
    {
        const char* why;
        Vec3 at;
        bool moves;
    };
    const Case cases[] = {
        {"near the right edge", {1.9f, 0, 0}, true},  {"near the left edge", {-1.9f, 0, 0}, true},
        {"near the top edge", {0.5f, 0, 7.5f}, true}, {"in the top right corner", {3.5f, 0, 7.5f}, true},
        {"in the middle", {0, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        OreScene s;
        ASSERT_TRUE(s.Build(OreScene::Deposit("Deposit", "Ore1", c.at) +
                            R"(, {"name": "Main Camera", "position": [0, 9.83, -6.88], "rotation": [55, 0, 0],
                                  "components": [{"type": "Camera", "fieldOfView": 46}]})"));
        OreDeposit* d = s.Find("Deposit");
        GameObject* notice = d->_laserRequired.Get();
        auto* rect = notice->GetComponent<platform::UiRect>();
        auto* canvas = notice->GetComponentInParent<platform::Canvas>();
        const platform::Camera* camera = platform::Camera::Main();
        ASSERT_TRUE(rect && canvas && camera);
        // The notice is opened directly, so this test needs no walker and no laser setting.
        d->ShowLaserRequire();
        s.StepSeconds(0.6f);
        ASSERT_NEAR(notice->Xform().LocalScale().x, 1, 1e-4f);

        const platform::UiBox box = rect->CanvasRect();
        const platform::Vec2 screen = s.world.GetInput().ScreenSize();
        // The scene does not set the screen size itself, so this assertion stops the test if the
        // 540 × 960 that the cases are laid out for does not hold.
        ASSERT_EQ(screen, platform::Vec2(540, 960));
        // The two stored corners and their two mixed pairs make up the four corners of the box.
        // Checking just the middle would miss a notice that is cut off at an edge.
        for (const platform::Vec2 corner :
             {box.min, box.max, platform::Vec2(box.min.x, box.max.y), platform::Vec2(box.max.x, box.min.y)})
        {
            // The box is in canvas units, so a corner first goes through the canvas matrix into
            // the world, as a point with w = 1, and then through the camera to the screen.
            const Vec3 world = Vec3(canvas->Xform().LocalToWorld() * platform::Vec4(corner, 0, 1));
            const Vec3 p = camera->WorldToScreen(world);
            // A point behind the camera can still project to coordinates inside the screen, so the
            // depth has to be positive for the next four checks to mean anything.
            EXPECT_GT(p.z, 0);
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, screen.x);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, screen.y);
        }
        // The template leaves the anchored position at zero. A value other than zero therefore
        // means that the notice was shifted to fit, which the middle case must not need.
        EXPECT_EQ(rect->AnchoredPosition() != platform::Vec2(0), c.moves);
    }
}

TEST(OreDeposit, SceneDataNamesTheFileObjectAndFieldOfABadType)
{
    struct Case
    {
        const char* why;
        const char* objects;
        const char* message;
    };
    const Case cases[] = {
        {"a type number past the three",
         R"({"template": "OreDeposit", "name": "Far", "components": [{"type": "OreDeposit", "_oreType": 7}]})",
         "ore.json: object 'Far', field 'OreDeposit._oreType': an ore type is Ore1, Ore2 or Ore3 (0..2), found 7"},
        {"a type name the game does not know",
         R"({"template": "OreDeposit", "name": "Far", "components": [{"type": "OreDeposit", "_oreType": "Ore9"}]})",
         "ore.json: object 'Far', field 'OreDeposit._oreType': unknown value \"Ore9\" (one of: Ore1, Ore2, Ore3)"},
        {"a negative piece type", R"({"name": "Far", "components": [{"type": "Ore", "_oreType": -1}]})",
         "ore.json: object 'Far', field 'Ore._oreType': an ore type is Ore1, Ore2 or Ore3 (0..2), found -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        OreScene s;
        EXPECT_FALSE(s.Build(c.objects));
        ASSERT_EQ(s.files->Errors().size(), 1u);
        // The whole message is compared, so a change to its wording, to the object name or to the
        // allowed range has to be made here too.
        EXPECT_EQ(s.files->Errors()[0], c.message);
        // The rest loads, with the first type in place of the bad one.
        GameObject* far = s.world.Find("/Far");
        ASSERT_NE(far, nullptr);
        // The first two cases place a deposit and the third a lone piece, so the component that is
        // found decides which type to check.
        if (OreDeposit* d = far->GetComponent<OreDeposit>())
        {
            EXPECT_EQ(d->oreType(), OreType::Ore1);
            // A maximum of 3 shows that the health was set up from the replacement type as well,
            // not just the field.
            EXPECT_FLOAT_EQ(d->OreMaxHealth(), 3);
        }
        else
        {
            EXPECT_EQ(far->GetComponent<Ore>()->oreType(), OreType::Ore1);
        }
    }
}

TEST(Mining, TheLaserMinesTheNearestDepositOutAndMovesOnToTheNext)
{
    OreScene s;
    // The laser is unlocked in the store before the scene is built, so the weapon controller
    // starts with it.
    s.world.Store().SetInt("LaserActive", 1);
    ASSERT_TRUE(
        s.Build(OreScene::Deposit("Near", "Ore1", {0, 0, 3}) + "," + OreScene::Deposit("Far", "Ore2", {0, 0, -5}) +
                R"(, {"template": "Player", "components": [{"type": "PlayerWeaponController", "enabled": true}]})"));
    RaiseCounter depleted(EventManager::OnOreDepositDepleted);
    auto* weapon = s.world.FindObjectOfType<PlayerWeaponController>();
    auto* laser = s.world.FindObjectOfType<LaserController>();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(laser, nullptr);
    // The deposits lie on opposite sides of the player, 3 and 5 units away, so the first target is
    // picked by distance.
    s.StepSeconds(0.1f);
    ASSERT_EQ(weapon->target(), &s.Find("Near")->Object());
    EXPECT_TRUE(laser->IsOn());

    // 3 health at 1 a second.
    s.StepSeconds(2.8f);
    EXPECT_EQ(depleted.count, 0);
    s.StepSeconds(0.3f);
    EXPECT_EQ(depleted.count, 1);
    // 0.4 s outlasts the 0.2 s burst, so the mined-out deposit is gone and the laser has had time
    // to turn to the other one.
    s.StepSeconds(0.4f);
    EXPECT_EQ(s.Find("Near"), nullptr);
    EXPECT_EQ(weapon->target(), &s.Find("Far")->Object()) << "the next deposit in range";
    EXPECT_TRUE(laser->IsOn());
    // The sound starts once for each of the two deposits mined so far.
    EXPECT_EQ(s.Plays("Laser"), 2);
    EXPECT_GE(s.Plays("Laser", platform::SoundRecord::Op::Stop), 1);

    // This brings the clock to about 7.1 s. The second deposit gives a piece every 1.5 s from
    // about 3 s on, so its first drops near 4.5 s and is credited 1.5 s later, near 6 s. Its
    // second drops near 6 s and is still on its way at the check. That makes 5 × 1 gems from the
    // first deposit and 1 × 5 from the second.
    s.StepSeconds(3.5f);
    EXPECT_FLOAT_EQ(s.Gems(), 5 + 5) << "five green pieces and the first blue one, all arrived";
}

} // namespace

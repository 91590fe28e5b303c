/*
 * Checks what a number gate shows, how shots change it and what it gives the runner. Tests that
 * need a gate get one from MakeGate, which wires the parts while the gate is inactive, lets the
 * test set its values and only then enables it. A test then calls Hit or Interact directly, or
 * lets the runner run into the gate, and reads the result from the labels, materials, lock bar and
 * stats. Numbers kept in the Store, such as BaseDamage and GateMultiplier, are set before the gate
 * is built.
 */
#include "runner/gate_behaviour.h"
#include "runner/obstacle_movement.h"
#include "runner/runner_fixture.h"

#include <string>

using namespace game;
using platform::Vec3;

namespace
{

const platform::Color kNegativeBg{0.9f, 0.2f, 0.2f, 1};
const platform::Color kPositiveBg{0.2f, 0.5f, 0.9f, 1};

platform::Material Colored(float r, float g, float b)
{
    platform::Material m;
    m.color = platform::Color(r, g, b, 1);
    return m;
}

/// A gate as the scene lays one out, built by code: a trigger with the body, the number display and the lock.
struct GateParts
{
    // The pointers only observe: the objects belong to the test world, so a GateParts can be
    // copied freely but its pointers must not be used once the gate is destroyed.
    GateBehaviour* gate = nullptr;
    platform::MeshRenderer* body = nullptr;
    platform::MeshRenderer* limitedBody = nullptr;
    platform::Label* value = nullptr;
    platform::Label* title = nullptr;
    platform::Label* limit = nullptr;
    platform::Image* bg = nullptr;
    platform::Image* lockBar = nullptr;
    platform::GameObject* numberCanvas = nullptr;
    platform::GameObject* lockCanvas = nullptr;
};

class Gates : public runnertest::RunnerWorld
{
protected:
    /// A gate at x, 6 units down the track; `setup` sets its designer values before it is enabled.
    template <class Setup> GateParts MakeGate(float x, Setup setup)
    {
        platform::GameObject& o = Trigger("Gate", Vec3(x, 0, 6), Vec3(2.8f, 3, 0.3f));
        // The object stays inactive until every reference and designer value is in place. Enabling
        // it earlier would let the gate draw itself from empty references and default numbers.
        o.SetActive(false);
        GateParts p;
        p.gate = &o.AddComponent<GateBehaviour>();
        platform::GameObject& bodyObject = world.CreateObject("Body", &o);
        p.body = &bodyObject.AddComponent<platform::MeshRenderer>();
        platform::GameObject& limited = world.CreateObject("Limited", &o);
        p.limitedBody = &limited.AddComponent<platform::MeshRenderer>();
        p.numberCanvas = &world.CreateObject("Number", &o);
        p.bg = &p.numberCanvas->AddComponent<platform::Image>();
        p.value = &world.CreateObject("Value", p.numberCanvas).AddComponent<platform::Label>();
        p.title = &world.CreateObject("Title", p.numberCanvas).AddComponent<platform::Label>();
        platform::GameObject& limitHolder = world.CreateObject("LimitHolder", &o);
        // The limit holder starts hidden, so a test that finds it active knows the gate itself
        // switched it on.
        limitHolder.SetActive(false);
        p.limit = &world.CreateObject("Limit", &limitHolder).AddComponent<platform::Label>();
        p.lockCanvas = &world.CreateObject("Lock", &o);
        // The lock starts hidden for the same reason: only a gate that is really locked should
        // show it.
        p.lockCanvas->SetActive(false);
        p.lockBar = &p.lockCanvas->AddComponent<platform::Image>();

        GateBehaviour& g = *p.gate;
        g.GateObject = bodyObject.Ref();
        g.LimitedObject = limited.Ref();
        g.GateCanvas = p.numberCanvas->Ref();
        g.GateBG = p.bg->Self<platform::Image>();
        g.GateValueText = p.value->Self<platform::Label>();
        g.GateTitleText = p.title->Self<platform::Label>();
        g.LimitHolder = limitHolder.Ref();
        g.LimitText = p.limit->Self<platform::Label>();
        g.LockedGateCanvas = p.lockCanvas->Ref();
        g.LockedGateSlider = p.lockBar->Self<platform::Image>();
        // Index 0 is the negative look and index 1 the non-negative one, matching what SignIndex
        // returns. The limited materials and the gate colours keep the same order, and each entry
        // has its own colour so that a test can tell which one was picked.
        g.GateMaterials = {Colored(1, 0, 0), Colored(0, 0, 1)};
        g.LimitedMaterials = {Colored(0.5f, 0, 0), Colored(0, 0, 0.5f)};
        g.LockedGateMaterial = Colored(0.3f, 0.3f, 0.3f);
        g.LockedLimitedGateMaterial = Colored(0.2f, 0.2f, 0.2f);
        g.GateColors = {kNegativeBg, kPositiveBg};
        // Setup runs last, so it can also override any of the wiring above.
        setup(g);
        o.SetActive(true);
        return p;
    }

    static platform::Color BodyColor(const GateParts& p) { return p.body->GetMaterial(0)->color; }
};

TEST_F(Gates, ANegativeGateShotUpTurnsFromTheNegativeLookToTheOther)
{
    // Each shot adds the stored damage to the number: -3 + 2 = -1 is still negative, and -1 + 2 =
    // 1 crosses zero. The middle value shows that the look follows the sign and does not change on
    // every hit.
    Store().SetFloat("BaseDamage", 2);
    GateParts p = MakeGate(0, [](GateBehaviour& g) { g._gateValue = -3; });
    EXPECT_EQ(p.value->Text(), "-3");
    // The test sets no gate type, so this also pins the default kind.
    EXPECT_EQ(p.title->Text(), "FIRE RATE");
    EXPECT_TRUE(p.numberCanvas->ActiveSelf());
    EXPECT_EQ(BodyColor(p), platform::Color(1, 0, 0, 1));
    p.gate->Hit();
    EXPECT_EQ(p.value->Text(), "-1");
    EXPECT_EQ(p.bg->color, kNegativeBg);
    p.gate->Hit();
    EXPECT_EQ(p.value->Text(), "1");
    EXPECT_EQ(BodyColor(p), platform::Color(0, 0, 1, 1));
    EXPECT_EQ(p.bg->color, kPositiveBg);
}

TEST_F(Gates, NumbersShowAsTheGateKindWritesThem)
{
    struct Case
    {
        float v;
        bool limited;
        const char* text;
        const char* why;
    };
    // The number and the limited flag are all ValueText needs, so the cases call it without
    // building a gate. Truncation differs from rounding down here: -3.7 gives -3, not -4.
    const Case cases[] = {
        {-3.7f, false, "-3", "an ordinary gate truncates toward zero"},
        {-0.4f, false, "0", "and shows no sign on a zero"},
        {12.9f, false, "12", ""},
        {2.5f, true, "2.5", "a limited gate keeps its decimals"},
        {10, true, "10", "but writes no trailing zeros"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(GateBehaviour::ValueText(c.v, c.limited), c.text);
    }
    EXPECT_EQ(GateBehaviour::SignIndex(0), 1) << "zero counts as non-negative";
    // A value just below zero picks the negative look even though an ordinary gate writes it as a
    // plain 0.
    EXPECT_EQ(GateBehaviour::SignIndex(-0.001f), 0);
}

TEST_F(Gates, ALimitedGateMovesByItsStepWhateverTheDamage)
{
    // The damage of 7 is a decoy. If shots used it, the number would climb from 5; with the step
    // of -2 it goes 5, 3, 1, -1.
    Store().SetFloat("BaseDamage", 7);
    GateParts down = MakeGate(-2,
                              [](GateBehaviour& g)
                              {
                                  g.isLimitedGate = true;
                                  g.LimitValue = -2;
                                  g._gateValue = 5;
                                  g._gateType = GateTypes::Damage;
                              });
    EXPECT_EQ(down.limit->Text(), "-2");
    EXPECT_EQ(down.limit->color, platform::Color(1, 78.0f / 255, 78.0f / 255, 1)) << "red";
    EXPECT_TRUE(down.limit->Object().Parent()->ActiveSelf());
    EXPECT_EQ(down.value->maxSize, 0.75f);
    EXPECT_EQ(down.title->Text(), "DAMAGE");
    down.gate->Hit();
    down.gate->Hit();
    down.gate->Hit();
    EXPECT_EQ(down.gate->GateValue(), -1);
    // The body now visible is the limited one, and at -1 it must have taken entry 0 of
    // LimitedMaterials, not of GateMaterials.
    EXPECT_EQ(down.limitedBody->GetMaterial(0)->color, platform::Color(0.5f, 0, 0, 1));

    GateParts up = MakeGate(2,
                            [](GateBehaviour& g)
                            {
                                g.isLimitedGate = true;
                                // A positive step is written with its plus sign and in white,
                                // while the negative one above carries its own minus and is red.
                                g.LimitValue = 2;
                            });
    EXPECT_EQ(up.limit->Text(), "+2");
    EXPECT_EQ(up.limit->color, platform::Color(1)) << "white";
}

TEST_F(Gates, ALockedGateOpensOnceShotThroughItsScaledStrength)
{
    // The multiplier scales the lock and not the number behind it: 10 × 1.5 = 15 strength to shoot
    // through, while the gate still shows 20 once it is open.
    Store().SetFloat("LockedGateMultiplier", 1.5f);
    Store().SetFloat("BaseDamage", 4);
    GateParts p = MakeGate(0,
                           [](GateBehaviour& g)
                           {
                               g.isLockedGate = true;
                               g._lockedGateValue = 10;
                               g._gateValue = 20;
                               g._gateType = GateTypes::Range;
                           });
    EXPECT_TRUE(p.lockCanvas->ActiveSelf());
    EXPECT_FALSE(p.numberCanvas->ActiveSelf());
    EXPECT_EQ(p.lockBar->FillAmount(), 1) << "the bar starts full";
    EXPECT_EQ(BodyColor(p), platform::Color(0.3f, 0.3f, 0.3f, 1));
    // The bar is the strength left over the scaled total. With 4 taken per shot, 15 goes to 11, 7
    // and 3, and the gate stays locked through all three.
    const float bars[] = {11.0f / 15, 7.0f / 15, 3.0f / 15};
    for (const float bar : bars)
    {
        p.gate->Hit();
        EXPECT_TRUE(p.gate->IsLocked());
        EXPECT_FLOAT_EQ(p.lockBar->FillAmount(), bar);
    }
    // The fourth shot takes 3 - 4, which is below zero, so the lock opens. The excess is not
    // passed on: the number is still 20 afterwards, not 21 or 24.
    p.gate->Hit();
    EXPECT_FALSE(p.gate->IsLocked()) << "15 strength, 4 a hit: the fourth opens it";
    EXPECT_FALSE(p.lockCanvas->ActiveSelf());
    EXPECT_TRUE(p.numberCanvas->ActiveSelf());
    EXPECT_EQ(p.value->Text(), "20");
    EXPECT_EQ(p.title->Text(), "RANGE");
    EXPECT_EQ(BodyColor(p), platform::Color(0, 0, 1, 1));

    GateParts open = MakeGate(3, [](GateBehaviour& g) { g.isLockedGate = true; });
    EXPECT_FALSE(open.gate->IsLocked()) << "a lock of 0 opens at once";
    EXPECT_FALSE(open.lockCanvas->ActiveSelf());
}

TEST_F(Gates, RunningThroughAddsTheScaledCappedNumberToItsStat)
{
    struct Case
    {
        GateTypes type;
        float value;
        float multiplier, cap;
        // The expected gain is the value times the multiplier, held to the cap, with nothing given
        // for zero or less. For example 150 × 2 = 300 is cut to 200, while 30 × 2 = 60 passes
        // unchanged.
        float gain;
        const char* why;
    };
    const Case cases[] = {
        {GateTypes::Damage, 500, 1, 200, 200, "one gate adds at most the cap"},
        {GateTypes::FireRate, 30, 2, 200, 60, "the stored multiplier scales it"},
        {GateTypes::Range, 150, 2, 200, 200, "the cap holds after the multiplier"},
        {GateTypes::Damage, -20, 1, 200, 0, "a negative gate adds nothing"},
        {GateTypes::FireRate, 0, 1, 200, 0, "nor does a zero"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Store().SetFloat("GateMultiplier", c.multiplier);
        Store().SetFloat("GateMaxEarn", c.cap);
        // The stats keep growing from case to case, so each case compares the difference and not
        // the total. The array order must match the numbering of GateTypes, because the loop below
        // uses the type as an index.
        const float before[] = {stats->GateFireRateValue, stats->GateDamageValue, stats->GateRangeValue};
        GateParts p = MakeGate(0,
                               [&](GateBehaviour& g)
                               {
                                   g._gateType = c.type;
                                   g._gateValue = c.value;
                               });
        p.gate->Interact();
        const float after[] = {stats->GateFireRateValue, stats->GateDamageValue, stats->GateRangeValue};
        for (int i = 0; i < 3; ++i)
        {
            // Checking all three stats also proves that the two other kinds gained nothing.
            EXPECT_FLOAT_EQ(after[i] - before[i], i == static_cast<int>(c.type) ? c.gain : 0) << i;
        }
        EXPECT_TRUE(p.gate->IsClosed());
    }
}

TEST_F(Gates, HitWithADamageChangesNothing)
{
    GateParts p = MakeGate(0, [](GateBehaviour& g) { g._gateValue = 4; });
    // The call goes through the interface so that it reaches the Hit that takes a damage. The Hit
    // without arguments is the one that changes the number.
    IDamageable& target = *p.gate;
    target.Hit(1000);
    EXPECT_EQ(p.gate->GateValue(), 4);
    EXPECT_EQ(p.value->Text(), "4");
    EXPECT_EQ(p.gate->Xform().LocalScale(), Vec3(1)) << "not even the punch";
}

TEST_F(Gates, RunningThroughALockedGateGivesNothingButDropsTheWholeRow)
{
    GateParts left = MakeGate(-3,
                              [](GateBehaviour& g)
                              {
                                  g.isLockedGate = true;
                                  g._lockedGateValue = 50;
                                  g._gateValue = 100;
                                  g._gateType = GateTypes::Damage;
                              });
    GateParts mid = MakeGate(0, [](GateBehaviour& g) { g._gateValue = 10; });
    GateParts right = MakeGate(3, [](GateBehaviour& g) { g._gateValue = 10; });
    // Each gate lists the two others but not itself, so whichever gate is touched can close the
    // whole row.
    left.gate->NeighbourGates = {mid.gate->Self<GateBehaviour>(), right.gate->Self<GateBehaviour>()};
    mid.gate->NeighbourGates = {left.gate->Self<GateBehaviour>(), right.gate->Self<GateBehaviour>()};
    right.gate->NeighbourGates = {left.gate->Self<GateBehaviour>(), mid.gate->Self<GateBehaviour>()};

    Play();
    // The controller holds the runner within ±clampValue, so a limit of 4 keeps the lane at x = -3
    // inside the track.
    controller->clampValue = 4;
    runner->Xform().SetPosition(Vec3(-3, 0, 0));
    StepSeconds(1.5f);
    EXPECT_EQ(stats->GateDamageValue, 0);
    // The neighbours are worth 10 fire rate each. A zero here shows that closing through the list
    // does not pay out.
    EXPECT_EQ(stats->GateFireRateValue, 0);
    for (const GateParts* p : {&left, &mid, &right})
    {
        EXPECT_TRUE(p->gate->IsClosed());
        EXPECT_FALSE(p->gate->Object().GetComponent<platform::BoxCollider>()->Enabled());
        EXPECT_NEAR(p->gate->Xform().Position().y, -5, 1e-4f) << "sunk into the floor";
    }
}

TEST_F(Gates, ARowDropsThroughItsListEvenWhenANeighbourIsGoneOrListedTwice)
{
    GateParts a = MakeGate(-3, [](GateBehaviour& g) { g._gateValue = 1; });
    GateParts b = MakeGate(0, [](GateBehaviour& g) { g._gateValue = 1; });
    GateParts c = MakeGate(3, [](GateBehaviour& g) { g._gateValue = 1; });
    // The list holds c twice, a itself and b, which is destroyed next. Dropping the row must skip
    // what is gone and tolerate closing a gate that is already closed.
    a.gate->NeighbourGates = {c.gate->Self<GateBehaviour>(), a.gate->Self<GateBehaviour>(),
                              b.gate->Self<GateBehaviour>(), c.gate->Self<GateBehaviour>()};
    world.Destroy(b.gate->Object());
    // A frame passes first, so that the touch meets a neighbour that has really gone.
    StepFrames(1);
    a.gate->Interact();
    EXPECT_TRUE(a.gate->IsClosed());
    EXPECT_TRUE(c.gate->IsClosed());
    EXPECT_EQ(stats->GateFireRateValue, 1) << "only the gate run through counts";
}

TEST_F(Gates, AShotStartsAMovingGatesHitMovementAndPunchesItBackToItsSize)
{
    GateParts p = MakeGate(0, [](GateBehaviour&) {});
    // The movement is added after the gate was enabled, so a lookup done once on enabling would
    // miss it.
    auto& move = p.gate->Object().AddComponent<ObstacleMovement>();
    move.hasHitMovement = true;
    p.gate->Hit();
    EXPECT_TRUE(move.isHit);
    StepFrames(2);
    EXPECT_GT(p.gate->Xform().LocalScale().x, 1.0f);
    // The second shot lands while the gate is still swollen. If the new punch took that size as
    // its base, the gate would end larger than 1 and grow with every quick shot.
    p.gate->Hit();
    StepSeconds(0.3f);
    EXPECT_NEAR(p.gate->Xform().LocalScale().x, 1.0f, 1e-5f) << "a punch cut short by the next ends where it began";
}

} // namespace

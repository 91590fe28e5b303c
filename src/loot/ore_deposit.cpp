/*
 * Mining a deposit turns lost health into ore pieces and ends in a burst. OnCreated must run
 * first: it reads the type's row, fills the health and derives the health step between pieces. Hit
 * then stores the new health, drops the pieces that are due and, at zero, closes the deposit down.
 * The bar and the laser notice each have an active flag, so a repeated show or hide does nothing.
 * Each frame a visible notice is shifted to stay on screen, and a separate trigger component shows
 * or hides it while the laser is locked.
 */
#include "loot/ore_deposit.h"

#include "economy/dp_manager.h"
#include "framework/audio_manager.h"
#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "framework/spawn.h"
#include "loot/ore.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace game
{

namespace
{

constexpr std::array<OreTypeValues, kOreTypeCount> kOreTable{{
    {3, 5, 1},
    {15, 10, 5},
    {30, 15, 10},
}};

constexpr float kPunch = 0.2f;
constexpr float kPunchSeconds = 0.1f;
constexpr float kBurstSwell = 1.2f;
constexpr float kBurstStepSeconds = 0.1f;

bool LaserUnlocked()
{
    // With no DPManager the laser counts as locked.
    const DPManager* dp = DPManager::Instance();
    return dp && dp->LaserActive();
}

} // namespace

const OreTypeValues& ValuesOf(OreType type)
{
    // A negative type wraps to a huge unsigned number, so the one upper-bound test below catches
    // both ends.
    const auto i = static_cast<size_t>(type);
    return i < kOreTable.size() ? kOreTable[i] : kOreTable[0];
}

void OreDeposit::SetOreType(OreType type)
{
    const auto index = static_cast<int>(type);
    _oreType = index >= 0 && index < kOreTypeCount ? type : OreType::Ore1;
    if (platform::GameObject* models = _oreParent.Get())
    {
        for (int i = 0; i < models->Xform().ChildCount(); ++i)
        {
            models->Xform().Child(i).Object().SetActive(false);
        }
        // With fewer models than types, the deposit shows none instead of reading past the last
        // child.
        if (static_cast<int>(_oreType) < models->Xform().ChildCount())
        {
            models->Xform().Child(static_cast<int>(_oreType)).Object().SetActive(true);
        }
    }
    const OreTypeValues& v = ValuesOf(_oreType);
    _oreMaxHealth = v.maxHealth;
    _oreCount = v.pieces;
}

void OreDeposit::SetOreCurrentHealth(float value)
{
    _oreCurrentHealth = value;
    // A maximum of zero or less gives an empty bar instead of a division by zero. The stored
    // health is not clamped here; Hit clamps it before calling.
    const float fraction = _oreMaxHealth > 0 ? std::clamp(value / _oreMaxHealth, 0.0f, 1.0f) : 0.0f;
    if (platform::Image* fill = _healthBar.Get())
    {
        fill->SetFillAmount(fraction);
    }
    // The crystals wear down as they are mined, so a deposit shows how much is left without its bar.
    if (platform::GameObject* models = _oreParent.Get())
    {
        // The scale runs from 0.4 to 1: 1.5 of 3 health gives 0.4 + 0.6 * 0.5 = 0.7. It is set on
        // the models' parent, while the punch and the burst tween the deposit's own transform.
        models->Xform().SetLocalScale(platform::Vec3(kSpentModelScale + (1 - kSpentModelScale) * fraction));
    }
}

bool OreDeposit::Depleted() const
{
    // A disabled capsule counts as mined out too; without a capsule the flag alone decides.
    const platform::CapsuleCollider* c = _collider.Get();
    return _depleted || (c && !c->Enabled());
}

void OreDeposit::OnCreated()
{
    if (platform::CapsuleCollider* c = Object().GetComponent<platform::CapsuleCollider>())
    {
        _collider = c->Self<platform::CapsuleCollider>();
    }
    // The type comes first because it sets the maximum health and piece count that the lines below
    // read.
    SetOreType(_oreType);
    SetOreCurrentHealth(_oreMaxHealth);
    // Health lost per piece: Ore1 gets 0.6, so its first piece is due at 3 - 0.6 = 2.4. With no
    // pieces the step is the whole health, which avoids dividing by zero.
    _oreToDrop = _oreCount > 0 ? _oreMaxHealth / static_cast<float>(_oreCount) : _oreMaxHealth;
    _nextOreDropHealth = _oreMaxHealth - _oreToDrop;
}

void OreDeposit::OnFirstFrame()
{
    // Both active flags start out true, so these two calls pass their guards and scale away what
    // the template shows. The first also sets the resting capsule radius.
    HideHealthBar();
    HideLaserRequire();
}

void OreDeposit::Hit(float damage)
{
    // A NaN would survive the clamp and fail each comparison after it: CheckOreToDrop would drop
    // all remaining pieces, yet the deposit would not count as depleted.
    if (Depleted() || std::isnan(damage))
    {
        return;
    }
    // Stored before the drops are worked out, since they read the current health. Excess damage
    // ends at exactly 0, and negative damage cannot lift the health above the maximum.
    SetOreCurrentHealth(std::clamp(_oreCurrentHealth - damage, 0.0f, _oreMaxHealth));
    ShowHealthBarTemporarily();
    CheckOreToDrop();
    if (_oreCurrentHealth <= 0)
    {
        HandleOreDepletion();
        if (AudioManager* audio = AudioManager::Instance())
        {
            audio->Stop("Laser");
        }
    }
}

void OreDeposit::CheckOreToDrop()
{
    if (_oreCurrentHealth > _nextOreDropHealth)
    {
        return;
    }
    // One hit can cross several thresholds. An Ore1 deposit hit from 3 down to 1.5 drops at 2.4
    // and at 1.8, then stops because 1.5 is above the next threshold, 1.2.
    while (_oreCount > 0)
    {
        DropOre();
        --_oreCount;
        // The threshold never goes below 0, so at zero health the test below cannot succeed and
        // the loop runs until no pieces are left.
        _nextOreDropHealth = std::clamp(_nextOreDropHealth - _oreToDrop, 0.0f, _oreMaxHealth);
        if (_oreCurrentHealth > _nextOreDropHealth)
        {
            break;
        }
    }
}

void OreDeposit::DropOre()
{
    // Once the burst runs, completing it would cut its shrink and the destruction after it.
    if (!_bursting)
    {
        GetWorld().Tweens().CompleteTarget(platform::TweenTarget(Object().Ref()), false);
    }
    AnimateOreInteraction();
    const platform::GameObject* tpl = _oreTemplate.Get();
    // Without a template the deposit still animates, and CheckOreToDrop still counts the piece as
    // dropped.
    if (!tpl)
    {
        return;
    }
    // From the scene's pool when it pools pieces, as a chest's come.
    platform::GameObject* piece = Spawn(tpl, Xform().Position(), platform::Quat(1, 0, 0, 0));
    if (Ore* ore = piece ? piece->GetComponent<Ore>() : nullptr)
    {
        ore->SetOreType(_oreType);
    }
}

void OreDeposit::AnimateOreInteraction()
{
    // On the final hit this is reached once per remaining piece; the first starts the burst and
    // the others find it running.
    if (_oreCurrentHealth <= 0)
    {
        PlayDepletionAnimationAndDestroy();
        return;
    }
    GetWorld().Tweens().PunchScale(Xform(), platform::Vec3(kPunch), kPunchSeconds, 1, 0);
}

void OreDeposit::HandleOreDepletion()
{
    // Set before the event is raised, so a listener that asks Depleted or IsAlive already sees the
    // deposit as mined out.
    _depleted = true;
    if (platform::CapsuleCollider* c = _collider.Get())
    {
        c->SetEnabled(false);
    }
    if (platform::GameObject* wall = _oreWall.Get())
    {
        wall->SetActive(false);
    }
    EventManager::OnOreDepositDepleted.Raise();
    // Usually the last pieces have started the burst already; this call covers a deposit that had
    // none left to drop.
    PlayDepletionAnimationAndDestroy();
}

void OreDeposit::PlayDepletionAnimationAndDestroy()
{
    // Every piece dropped at zero health asks for the burst, and so does the depletion: one is enough.
    if (_bursting)
    {
        return;
    }
    _bursting = true;
    // The callbacks hold a reference instead of `this` and resolve it at each step, because the
    // deposit may be destroyed by other means before the burst ends.
    const platform::ObjectRef self = Object().Ref();
    platform::TweenEngine& tweens = GetWorld().Tweens();
    tweens.Scale(Xform(), Xform().LocalScale() * kBurstSwell, kBurstStepSeconds)
        .OnComplete(
            [self]
            {
                platform::GameObject* o = self.Get();
                if (!o)
                {
                    return;
                }
                o->GetWorld()
                    .Tweens()
                    .Scale(o->Xform(), 0.0f, kBurstStepSeconds)
                    .OnComplete(
                        [self]
                        {
                            if (platform::GameObject* gone = self.Get())
                            {
                                gone->GetWorld().Destroy(*gone);
                            }
                        });
            });
}

platform::GameObject* OreDeposit::BarFrame() const
{
    const platform::Image* fill = _healthBar.Get();
    return fill ? fill->Object().Parent() : nullptr;
}

void OreDeposit::SetRadius(float radius)
{
    if (platform::CapsuleCollider* c = _collider.Get())
    {
        c->radius = radius;
    }
}

void OreDeposit::ShowHealthBar()
{
    if (_healthBarActive)
    {
        return;
    }
    // The radius and the flag change even when there is no bar to scale.
    SetRadius(kMinedRadius);
    _healthBarActive = true;
    if (platform::GameObject* frame = BarFrame())
    {
        GetWorld().Tweens().Scale(frame->Xform(), 1.0f, kBarScaleSeconds).SetEase(platform::Ease::OutBack);
    }
}

void OreDeposit::HideHealthBar()
{
    if (!_healthBarActive)
    {
        return;
    }
    _healthBarActive = false;
    SetRadius(kRestingRadius);
    if (platform::GameObject* frame = BarFrame())
    {
        GetWorld().Tweens().Scale(frame->Xform(), 0.0f, kBarScaleSeconds).SetEase(platform::Ease::InBack);
    }
}

void OreDeposit::ShowHealthBarTemporarily()
{
    if (platform::GameObject* frame = BarFrame())
    {
        frame->SetActive(true);
    }
    // The earlier hide is dropped so that the three seconds count from the latest hit. Scaling a
    // hidden bar in is left to ShowHealthBar, which Selected calls.
    CancelInvoke(kHideHealthBar);
    const platform::Handle<OreDeposit> self = Self<OreDeposit>();
    Invoke(kHideHealthBar, kBarStay,
           [self]
           {
               if (OreDeposit* d = self.Get())
               {
                   d->HideHealthBar();
               }
           });
}

void OreDeposit::Selected()
{
    ShowHealthBar();
    const platform::Handle<OreDeposit> self = Self<OreDeposit>();
    Invoke(kHideHealthBar, kBarStay,
           [self]
           {
               if (OreDeposit* d = self.Get())
               {
                   d->HideHealthBar();
               }
           });
}

void OreDeposit::Deselected()
{
    HideHealthBar();
    CancelInvoke(kHideHealthBar);
}

void OreDeposit::ShowLaserRequire()
{
    if (_laserRequiredActive)
    {
        return;
    }
    _laserRequiredActive = true;
    if (platform::GameObject* notice = _laserRequired.Get())
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        // Finishes a scale-out that is still running, so that two tweens do not drive the notice's
        // scale at once.
        tweens.CompleteTarget(platform::TweenTarget(notice->Ref()));
        tweens.Scale(notice->Xform(), 1.0f, kNoticeScaleSeconds).SetEase(platform::Ease::OutBack);
    }
}

void OreDeposit::HideLaserRequire()
{
    if (!_laserRequiredActive)
    {
        return;
    }
    _laserRequiredActive = false;
    if (platform::GameObject* notice = _laserRequired.Get())
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        tweens.CompleteTarget(platform::TweenTarget(notice->Ref()));
        tweens.Scale(notice->Xform(), 0.0f, kNoticeScaleSeconds).SetEase(platform::Ease::InBack);
    }
}

void OreDeposit::OnFrame() { KeepNoticeOnScreen(); }

void OreDeposit::KeepNoticeOnScreen()
{
    platform::GameObject* notice = _laserRequired.Get();
    // A notice that is scaling out is still visible, so it keeps being placed until its scale
    // reaches exactly 0.
    if (!notice || (!_laserRequiredActive && notice->Xform().LocalScale().x == 0))
    {
        return;
    }
    auto* rect = notice->GetComponent<platform::UiRect>();
    platform::Canvas* canvas = notice->GetComponentInParent<platform::Canvas>();
    platform::UiSystem* ui = platform::UiSystem::Of(GetWorld());
    const platform::WorldToScreenFn* project = ui ? ui->Projection() : nullptr;
    if (!rect || !canvas || canvas->renderMode != platform::CanvasRenderMode::WorldSpace || !project)
    {
        return;
    }
    // Read only once: after the first correction the anchored position includes a shift, and
    // taking that as home would make the notice drift.
    if (!_noticeHomeRead)
    {
        _noticeHome = rect->AnchoredPosition();
        _noticeHomeRead = true;
    }
    const platform::Vec2 screen = GetWorld().GetInput().ScreenSize();
    const float margin = kNoticeScreenMargin * std::min(screen.x, screen.y);
    const platform::Mat4& toWorld = canvas->Xform().LocalToWorld();
    // The notice fills its canvas at home; measured at full size, so that it does not slide while it scales in.
    const platform::UiBox home = canvas->RootBoxFor(screen);
    bool behind = false;
    // Maps a point of the canvas plane to screen pixels. A depth that is not positive, NaN
    // included, sets `behind`, which stays set for the rest of the call.
    auto onScreen = [&](platform::Vec2 unit)
    {
        const platform::Vec3 p = (*project)(platform::Vec3(toWorld * platform::Vec4(unit, 0, 1)));
        behind = behind || !(p.z > 0);
        return platform::Vec2(p);
    };
    // Starts from home in each call instead of from the last frame's shift, so the notice returns
    // once it fits there.
    platform::Vec2 offset(0);
    // The plane leans away from the camera, so a shift's effect on screen varies across it: a few corrections,
    // each from the screen as the last one left it, settle to within a pixel.
    for (int pass = 0; pass < 4; ++pass)
    {
        // Starts inside out, so the first corner sets both bounds. All four corners are needed
        // because perspective can make any of them the outermost.
        platform::UiBox box{platform::Vec2(std::numeric_limits<float>::max()),
                            platform::Vec2(std::numeric_limits<float>::lowest())};
        for (const platform::Vec2 corner :
             {home.min, home.max, platform::Vec2(home.min.x, home.max.y), platform::Vec2(home.max.x, home.min.y)})
        {
            const platform::Vec2 p = onScreen(corner + _noticeHome + offset);
            box.min = glm::min(box.min, p);
            box.max = glm::max(box.max, p);
        }
        // No usable screen box exists, so the notice keeps its last position for this frame.
        if (behind)
        {
            return;
        }
        platform::Vec2 shift(0);
        for (int axis = 0; axis < 2; ++axis)
        {
            const float lo = margin;
            const float hi = screen[axis] - margin;
            // Too large to fit between the margins, so it is centred. Otherwise the crossed edge
            // is pulled in: with lo = 30, a box starting at -20 shifts by 50.
            if (box.max[axis] - box.min[axis] > hi - lo)
            {
                shift[axis] = (lo + hi) * 0.5f - (box.min[axis] + box.max[axis]) * 0.5f;
            }
            else if (box.min[axis] < lo)
            {
                shift[axis] = lo - box.min[axis];
            }
            else if (box.max[axis] > hi)
            {
                shift[axis] = hi - box.max[axis];
            }
        }
        // Under a quarter pixel on both axes counts as settled.
        if (std::abs(shift.x) < 0.25f && std::abs(shift.y) < 0.25f)
        {
            break;
        }
        // Screen pixels per canvas unit along each of the canvas's axes, where the notice now stands.
        const platform::Vec2 at = home.Center() + _noticeHome + offset;
        const platform::Vec2 origin = onScreen(at);
        const platform::Vec2 alongX = onScreen(at + platform::Vec2(1, 0)) - origin;
        const platform::Vec2 alongY = onScreen(at + platform::Vec2(0, 1)) - origin;
        // Inverts the 2x2 map from canvas units to pixels. With alongX (2, 0), alongY (0, -4) and
        // a shift of (50, 8), det is -8 and the offset grows by (25, -2). A determinant near 0
        // means the plane is seen edge-on and no shift can be solved.
        const float det = alongX.x * alongY.y - alongY.x * alongX.y;
        if (behind || !(std::abs(det) > 1e-6f))
        {
            return;
        }
        offset +=
            platform::Vec2(shift.x * alongY.y - shift.y * alongY.x, alongX.x * shift.y - alongX.y * shift.x) / det;
    }
    rect->SetAnchoredPosition(_noticeHome + offset);
}

void OrePlayerCollider::OnCreated()
{
    if (OreDeposit* d = Object().GetComponentInParent<OreDeposit>())
    {
        _oreDeposit = d->Self<OreDeposit>();
    }
}

void OrePlayerCollider::OnTriggerEntered(platform::Collider& /*other*/)
{
    if (LaserUnlocked())
    {
        return;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    // Written only while it is still 0, so later visits leave the store untouched.
    if (store.GetInt(keys::FirstOreInteract, 0) == 0)
    {
        store.SetInt(keys::FirstOreInteract, 1);
    }
    if (OreDeposit* d = _oreDeposit.Get())
    {
        d->ShowLaserRequire();
    }
}

void OrePlayerCollider::OnTriggerLeft(platform::Collider& /*other*/)
{
    if (LaserUnlocked())
    {
        return;
    }
    if (OreDeposit* d = _oreDeposit.Get())
    {
        d->HideLaserRequire();
    }
}

} // namespace game

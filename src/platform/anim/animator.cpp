/*
 * Plays layered state machines driven by bool parameters and writes the blended pose to the
 * animated parts. Setting a controller runs Bind, which resolves tracks to parts and records their
 * rest pose, then Rebind, which resets parameters, layers and parts. After that OnFrame moves each
 * layer's clock, fires the events it passed, takes at most one transition per layer and ends with
 * Evaluate, which blends the layers up from the rest pose. _params, _layers and _trackBinding
 * follow the controller's own arrays index for index, so they belong to the controller they were
 * built from.
 */
#include "platform/anim/animator.h"

#include "platform/anim/aim_constraint.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <algorithm>
#include <cmath>

namespace platform
{

int AnimatorController::ParameterIndex(std::string_view parameter) const
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (parameters[i] == parameter)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::OnCreated()
{
    if (!_controller && !controller.empty())
    {
        if (auto* files = GetWorld().GetService<SceneFiles>())
        {
            std::string error;
            auto loaded = AnimatorController::Load(files->AssetsDir(), controller, error);
            if (!loaded)
            {
                GetWorld().GetTrace().Log(error);
            }
            // After a failed load this passes null: Bind leaves no bindings, and OnFrame returns
            // at once.
            SetController(std::move(loaded));
        }
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c)
{
    _controller = std::move(c);
    // Bind has to come first, since Rebind writes back the rest poses recorded there.
    Bind();
    Rebind();
}

// Finds or creates the slot of a part. Tracks that move the same object share one slot, so its
// position, rotation and scale are blended in one place; -1 means no such child was found.
int Animator::BindingIndex(const std::string& part)
{
    GameObject* o = part.empty() ? &Object() : Object().FindChild(part);
    if (!o)
    {
        return -1;
    }
    for (size_t i = 0; i < _bindings.size(); ++i)
    {
        if (_bindings[i].part.Get() == o)
        {
            return static_cast<int>(i);
        }
    }
    Binding b;
    b.part = o->Ref();
    b.restPosition = o->Xform().LocalPosition();
    b.restRotation = o->Xform().LocalRotation();
    b.restScale = o->Xform().LocalScale();
    _bindings.push_back(b);
    return static_cast<int>(_bindings.size() - 1);
}

void Animator::Bind()
{
    _bindings.clear();
    _trackBinding.clear();
    if (!_controller)
    {
        return;
    }
    for (const AnimationLayer& layer : _controller->layers)
    {
        auto& states = _trackBinding.emplace_back();
        for (const AnimationState& state : layer.states)
        {
            auto& tracks = states.emplace_back();
            for (const AnimationTrack& track : state.tracks)
            {
                // A missing part is stored as -1 rather than left out, so that indexes here keep
                // matching state.tracks; Evaluate skips it.
                tracks.push_back(BindingIndex(track.part));
            }
        }
    }
    _pos.assign(_bindings.size(), Vec3(0));
    _euler.assign(_bindings.size(), Vec3(0));
    _scale.assign(_bindings.size(), Vec3(1));
    _rot.assign(_bindings.size(), Quat(1, 0, 0, 0));
}

void Animator::Rebind()
{
    if (!_controller)
    {
        return;
    }
    _params = _controller->defaults;
    _layers.assign(_controller->layers.size(), LayerState{});
    for (size_t i = 0; i < _layers.size(); ++i)
    {
        _layers[i].weight = _controller->layers[i].defaultWeight;
        _layers[i].state = _controller->layers[i].defaultState;
    }
    for (const Binding& b : _bindings)
    {
        if (GameObject* o = b.part.Get())
        {
            o->Xform().SetLocalPosition(b.restPosition);
            o->Xform().SetLocalRotation(b.restRotation);
            o->Xform().SetLocalScale(b.restScale);
        }
    }
}

void Animator::SetBool(std::string_view parameter, bool value)
{
    if (!_controller)
    {
        return;
    }
    const int i = _controller->ParameterIndex(parameter);
    if (i >= 0)
    {
        _params[static_cast<size_t>(i)] = value;
    }
}

bool Animator::GetBool(std::string_view parameter) const
{
    if (!_controller)
    {
        return false;
    }
    const int i = _controller->ParameterIndex(parameter);
    return i >= 0 && _params[static_cast<size_t>(i)];
}

void Animator::Play(std::string_view state, int layer)
{
    if (!_controller)
    {
        return;
    }
    for (size_t l = 0; l < _controller->layers.size(); ++l)
    {
        if (layer >= 0 && static_cast<size_t>(layer) != l)
        {
            continue;
        }
        const auto& states = _controller->layers[l].states;
        for (size_t s = 0; s < states.size(); ++s)
        {
            if (states[s].name == state)
            {
                // The search stops at the first match, so with layer -1 a name used on two layers
                // switches only the lower one.
                EnterState(l, static_cast<int>(s));
                return;
            }
        }
    }
}

std::string_view Animator::CurrentStateName(int layer) const
{
    if (!_controller || layer < 0 || static_cast<size_t>(layer) >= _layers.size())
    {
        return {};
    }
    const auto& states = _controller->layers[static_cast<size_t>(layer)].states;
    const int s = _layers[static_cast<size_t>(layer)].state;
    // The view points into the controller's own string, so it must not outlive that controller.
    return s >= 0 && static_cast<size_t>(s) < states.size() ? std::string_view(states[static_cast<size_t>(s)].name)
                                                            : std::string_view();
}

float Animator::StateTime(int layer) const
{
    return layer >= 0 && static_cast<size_t>(layer) < _layers.size() ? _layers[static_cast<size_t>(layer)].time : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight)
{
    if (layer >= 0 && static_cast<size_t>(layer) < _layers.size())
    {
        _layers[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
    }
}

float Animator::GetLayerWeight(int layer) const
{
    return layer >= 0 && static_cast<size_t>(layer) < _layers.size() ? _layers[static_cast<size_t>(layer)].weight
                                                                     : 0.0f;
}

void Animator::EnterState(size_t layer, int state)
{
    _layers[layer].state = state;
    _layers[layer].time = 0;
}

void Animator::FireEvents(size_t layer, float from, float to)
{
    const AnimationState& state = _controller->layers[layer].states[static_cast<size_t>(_layers[layer].state)];
    for (const AnimationEvent& e : state.events)
    {
        // The window includes from and excludes to, so back-to-back windows fire an event once:
        // with 0 to 0.5 and then 0.5 to 1, an event at 0.5 belongs to the second.
        if (e.time < from || e.time >= to)
        {
            continue;
        }
        EventArg arg;
        if (e.hasNumber)
        {
            arg.kind = EventArg::Kind::Number;
            arg.number = e.number;
        }
        else if (!e.text.empty())
        {
            arg.kind = EventArg::Kind::Text;
            arg.text = e.text;
        }
        // Every component on the animated object that offers the operation receives the event.
        const auto& components = Object().Components();
        // Indexing and rereading the size keep the loop valid if an operation adds a component and
        // the list is reallocated.
        for (size_t i = 0; i < components.size(); ++i)
        {
            Component& c = *components[i];
            if (!c.IsActiveAndEnabled())
            {
                continue;
            }
            if (const ComponentType* type = Registry::Instance().TypeOf(c))
            {
                if (const auto* op = type->FindOp(e.op))
                {
                    op->call(c, arg);
                }
            }
        }
    }
}

void Animator::OnFrame()
{
    if (!_controller)
    {
        return;
    }
    const float dt = GetWorld().Clock().deltaTime * speed;
    for (size_t l = 0; l < _layers.size(); ++l)
    {
        const AnimationLayer& layer = _controller->layers[l];
        if (layer.states.empty())
        {
            continue;
        }
        LayerState& ls = _layers[l];
        const AnimationState& state = layer.states[static_cast<size_t>(ls.state)];
        // Keeps the duration above zero, because fmod by zero gives NaN.
        const float duration = std::max(state.duration, 1e-4f);
        const float before = ls.time;
        float after = before + dt * state.speed;
        bool ended = false;
        if (after >= duration)
        {
            ended = true;
            if (state.loop)
            {
                // The small extra lets an event placed exactly at the end fire, as the window
                // excludes its upper bound. For a clip of 1 second going from 0.9 to 1.15, this
                // call covers 0.9 through 1, the clock wraps to 0.15, and the second call covers 0
                // up to 0.15.
                FireEvents(l, before, duration + 1e-6f);
                after = std::fmod(after, duration);
                FireEvents(l, 0, after);
            }
            else
            {
                FireEvents(l, before, duration + 1e-6f);
                // Held at the end, the clip counts as ended again on later frames while time runs
                // forward, so an afterClip transition can still be taken when its conditions come
                // true later.
                after = duration;
            }
        }
        else
        {
            FireEvents(l, before, after);
        }
        // An event may have switched the state (Play from an operation): keep what it set.
        if (&layer.states[static_cast<size_t>(ls.state)] != &state)
        {
            // Leaving here keeps the new state's clock as EnterState set it and skips this layer's
            // transitions for the frame.
            continue;
        }
        ls.time = after;
        for (const AnimationTransition& t : layer.transitions)
        {
            // A transition into the current state is ignored; otherwise one from any state would
            // restart its target every frame while its conditions hold.
            if ((t.from >= 0 && t.from != ls.state) || t.to == ls.state)
            {
                continue;
            }
            if (t.afterClip && !ended)
            {
                continue;
            }
            bool ok = true;
            for (const auto& [param, value] : t.conditions)
            {
                ok = ok && _params[static_cast<size_t>(param)] == value;
            }
            if (ok)
            {
                EnterState(l, t.to);
                // The first transition that passes wins, so their order in the list is their
                // priority.
                break;
            }
        }
    }
    // Runs after the layer loop, so a state entered this frame already shows in the pose.
    Evaluate();
}

namespace
{
Vec3 Sample(const AnimationTrack& track, float t)
{
    const auto& times = track.times;
    if (times.empty())
    {
        return Vec3(0);
    }
    if (t <= times.front())
    {
        return track.values.front();
    }
    if (t >= times.back())
    {
        return track.values.back();
    }
    // The two checks above leave t strictly between the first and last key, so hi is neither 0 nor
    // past the end. With keys at 0, 1 and 3 and t = 2, hi is 2, lo is 1 and f is 0.5.
    const size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const size_t lo = hi - 1;
    const float span = times[hi] - times[lo];
    const float f = span > 0 ? (t - times[lo]) / span : 0.0f;
    return glm::mix(track.values[lo], track.values[hi], f);
}
} // namespace

void Animator::Evaluate()
{
    for (size_t i = 0; i < _bindings.size(); ++i)
    {
        // Starting from rest each frame keeps blends from piling up, and sends a part back to rest
        // when the current states have no track for it.
        _pos[i] = _bindings[i].restPosition;
        _rot[i] = _bindings[i].restRotation;
        _scale[i] = _bindings[i].restScale;
    }
    for (size_t l = 0; l < _layers.size(); ++l)
    {
        const float w = _layers[l].weight;
        if (w <= 0)
        {
            continue;
        }
        const auto s = static_cast<size_t>(_layers[l].state);
        const AnimationState& state = _controller->layers[l].states[s];
        const auto& bindings = _trackBinding[l][s];
        for (size_t t = 0; t < state.tracks.size(); ++t)
        {
            const int b = bindings[t];
            if (b < 0)
            {
                continue;
            }
            const auto bi = static_cast<size_t>(b);
            const AnimationTrack& track = state.tracks[t];
            const Vec3 v = Sample(track, _layers[l].time);
            switch (track.property)
            {
            case AnimationTrack::Property::Position:
                // Layers blend in order over what lies below: from a rest x of 0, layer 0 at 4
                // with weight 1 gives 4, then layer 1 at 8 with weight 0.5 gives 6.
                _pos[bi] = glm::mix(_pos[bi], v, w);
                break;
            case AnimationTrack::Property::Scale:
                _scale[bi] = glm::mix(_scale[bi], v, w);
                break;
            case AnimationTrack::Property::Rotation:
                // Keys are interpolated as Euler degrees first and only then turned into a
                // quaternion, so the layer blend follows the shorter arc.
                _rot[bi] = glm::slerp(_rot[bi], EulerDegrees(v), w);
                break;
            }
        }
    }
    for (size_t i = 0; i < _bindings.size(); ++i)
    {
        if (GameObject* o = _bindings[i].part.Get())
        {
            // All three channels are written for each bound part, so local changes made to it
            // earlier in the frame are lost; aim constraints act later, in the late frame.
            Transform& tr = o->Xform();
            tr.SetLocalPosition(_pos[i]);
            tr.SetLocalRotation(_rot[i]);
            tr.SetLocalScale(_scale[i]);
        }
    }
}

void RegisterAnimatorComponents()
{
    Registry::Instance()
        .Register<Animator>("Animator")
        .Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Op("Rebind", &Animator::Rebind);
    RegisterAimConstraintComponents();
}

} // namespace platform

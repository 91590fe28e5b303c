#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class GameObject;

/// One keyframed property of one part of a model: a child found by relative path ("" is the animated object).
struct AnimationTrack
{
    enum class Property
    {
        Position,
        Rotation,
        Scale
    };
    std::string part;
    Property property = Property::Rotation;
    /// Key times in seconds, ascending.
    std::vector<float> times;
    /// Positions and scales as-is; rotations as Euler degrees, interpolated per axis.
    std::vector<Vec3> values;
};

/// A named call made when a state's clip passes `time` (seconds): an operation of a component on the animated
/// object, by name, as designers bind it.
struct AnimationEvent
{
    float time = 0;
    std::string op;
    /// Optional number or text handed to the operation.
    double number = 0;
    std::string text;
    bool hasNumber = false;
};

/// A change of state when every condition holds (bool parameter == value); optionally only after the clip ends.
struct AnimationTransition
{
    int from = -1; // -1: from any state
    int to = 0;
    std::vector<std::pair<int, bool>> conditions;
    bool afterClip = false;
};

struct AnimationState
{
    std::string name;
    float duration = 1;
    bool loop = true;
    float speed = 1;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;
};

struct AnimationLayer
{
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimationState> states;
    std::vector<AnimationTransition> transitions;
};

/// An animation controller: bool parameters and layers of state machines, read once from
/// assets/animators/NAME.json and shared by every animator that names it.
struct AnimatorController
{
    std::string name;
    std::vector<std::string> parameters;
    std::vector<bool> defaults;
    std::vector<AnimationLayer> layers;

    int ParameterIndex(std::string_view parameter) const;
    /// Parses a controller; false with `error` naming the file and what is wrong.
    static bool Parse(std::string_view text, std::string_view fileName, AnimatorController& out, std::string& error);
    /// The controller NAME under `assetsDir` (cached per process), or null with the error logged.
    static std::shared_ptr<const AnimatorController> Load(const std::string& assetsDir, std::string_view name,
                                                          std::string& error);
};

/// Plays an AnimatorController on its object's parts each frame. Layer 0 sets the pose; each higher layer blends its
/// own tracks over it by its weight. State changes come from bool parameters, from clips ending, or from Play.
class Animator final : public Component
{
public:
    /// Controller asset name (assets/animators/NAME.json).
    std::string controller;
    float speed = 1;

    void OnCreated() override;
    void OnFrame() override;

    /// Sets a bool parameter; unknown names do nothing.
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;
    /// Switches a layer (-1: the first layer that has the state) to the named state at once, from its start.
    void Play(std::string_view state, int layer = -1);
    /// Name of the state playing on a layer ("" when none).
    std::string_view CurrentStateName(int layer = 0) const;
    /// Seconds into the current state's clip on a layer.
    float StateTime(int layer = 0) const;
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;
    int LayerCount() const { return static_cast<int>(_layers.size()); }
    /// Back to the default state, parameters and weights, and the rest pose of every animated part.
    void Rebind();
    /// Uses an already loaded controller (tests and tools).
    void SetController(std::shared_ptr<const AnimatorController> c);

private:
    struct Binding
    {
        ObjectRef part;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1};
    };
    struct LayerState
    {
        int state = 0;
        float time = 0;
        float weight = 1;
    };
    void Bind();
    void Evaluate();
    void EnterState(size_t layer, int state);
    void FireEvents(size_t layer, float from, float to);
    int BindingIndex(const std::string& part);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<bool> _params;
    std::vector<LayerState> _layers;
    std::vector<Binding> _bindings;
    // Per layer, per state, per track: the binding it drives (resolved once).
    std::vector<std::vector<std::vector<int>>> _trackBinding;
    // Scratch pose per binding, reused every frame.
    std::vector<Vec3> _pos, _euler, _scale;
    std::vector<Quat> _rot;
};

/// Registers Animator and AimConstraint with the component registry.
void RegisterAnimatorComponents();

} // namespace platform

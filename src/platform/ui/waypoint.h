#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/draw.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

#include <string>
#include <string_view>

namespace platform
{

class UiAtlas;

/// Where a waypoint marker goes this frame.
struct WaypointPlacement
{
    /// Window pixels, origin bottom-left.
    Vec2 position{0};
    /// The target is in front of the camera and inside the window.
    bool onScreen = false;
    /// Radians, counter-clockwise from +x: the way from the window's centre toward the target (off screen).
    float angle = 0;
};

/// Places a marker for a target projected to `projected` (pixels and view depth, as a camera's world-to-screen
/// gives it) on a `screen`-sized window. In front and inside the window, the marker stands on the target;
/// otherwise it goes to the edge of the window shrunk by `marginPixels`, on the line from the centre toward the
/// target (a target behind the camera is mirrored back, so the marker shows the way to turn).
WaypointPlacement PlaceWaypoint(const Vec3& projected, Vec2 screen, float marginPixels);

/// A marker over a world object, or at the window's edge pointing toward it when it is off screen or behind the
/// camera: an image (one sprite on screen, another off screen, with an arrow turned toward the target), and a
/// description text under it. Shown only while its tracking switch is on and its object is active. Sizes are
/// canvas units of the reference resolution, scaled like a default screen canvas.
class Waypoint : public Component
{
public:
    /// The object marked (null: this component's own object).
    ObjectRef target;
    /// World offset from the target's position to the marked point.
    Vec3 offset{0, 1, 0};
    bool tracking = true;
    Sprite onScreenSprite = Sprite::Circle;
    Sprite offScreenSprite = Sprite::Circle;
    std::string description;
    Vec2 size{96, 96};
    /// Canvas units from the window edge to the centre of an off-screen marker.
    float margin = 100;
    Color color{1};
    Color textColor{1};
    float fontSize = 36;
    /// Off screen, an arrow beside the marker points toward the target.
    bool showArrow = true;
    Color arrowColor{1};

    /// The tracking switch: the marker shows only while it is on; takes effect from the next frame drawn.
    void SetTracking(bool on) { tracking = on; }
    /// The tracking switch's state.
    bool Tracking() const { return tracking; }
    /// Switches tracking on (the "EnableTracking" operation scene events may call).
    void EnableTracking() { tracking = true; }
    /// Switches tracking off (the "DisableTracking" operation).
    void DisableTracking() { tracking = false; }
    /// The text written under the marker (rich text; empty: none).
    void SetDescription(const std::string& text) { description = text; }
    /// The text written under the marker.
    const std::string& Description() const { return description; }
    /// The picture shown while the target is on screen.
    void SetOnScreenSprite(Sprite s) { onScreenSprite = s; }
    /// The picture shown at the window's edge while the target is off screen or behind the camera.
    void SetOffScreenSprite(Sprite s) { offScreenSprite = s; }

    /// The placement of the last frame the marker was drawn.
    const WaypointPlacement& Placement() const { return _placement; }
    /// True when the last frame drew the marker.
    bool Shown() const { return _shown; }

    /// Draws the marker (called by the UI while it builds a frame); `scale` is pixels per canvas unit.
    void Draw(UiMesh& mesh, UiAtlas& atlas, const WorldToScreenFn& project, Vec2 screen, float scale);
    /// Marks the marker as not drawn this frame.
    void Hide() { _shown = false; }

    /// Joins the UI's list of markers.
    void OnEnabled() override;
    /// Leaves the screen at once (the UI drops the marker from its list at the next frame).
    void OnDisabled() override { _shown = false; }

private:
    WaypointPlacement _placement;
    bool _shown = false;
    TextBlock _text;
};

} // namespace platform

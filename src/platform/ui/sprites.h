#pragma once

#include <cstdint>

namespace platform
{

/// The built-in icon set, drawn by the engine into the UI atlas. Scene files name them ("Dna", "QuestionMark").
/// White shapes (None, RoundedRect, Circle, Ring, Arrow, QuestionMark, Star, Check, Cross) take the image's colour;
/// the others carry their own colours, which the image's colour multiplies.
enum class Sprite : uint8_t
{
    /// No picture: a plain rectangle of the image's colour.
    None,
    /// A rectangle with round corners of the image's cornerRadius; stretches without distorting the corners.
    RoundedRect,
    Circle,
    /// A circle outline (joystick rings, selection marks).
    Ring,
    /// Points right (+x); the waypoint widget turns it toward its target.
    Arrow,
    Dna,
    Gem,
    Money,
    Fuel,
    Key,
    Lock,
    Cave,
    QuestionMark,
    Heart,
    Oxygen,
    Star,
    Check,
    Cross,
    Count
};

/// Registers the sprite names with the scene reader (RegisterUiComponents calls it).
void RegisterSpriteNames();

/// Paints `sprite` into a square RGBA8 cell of `size` pixels (straight alpha, row `stride` bytes, first row at the
/// top). The cell keeps a transparent border of `padding` pixels so that filtering never bleeds between cells.
void PaintSprite(Sprite sprite, uint8_t* cell, int size, int padding, int stride);

} // namespace platform

/*
 * A plain color value that starts as opaque white, converts to and from glm::vec4 and compares
 * channels exactly; nothing clamps, so values outside the range are kept as given.
 */
#pragma once
#include <glm/vec4.hpp>

namespace sl {

// Linear RGBA, each 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color(const glm::vec4& v) : r(v.x), g(v.y), b(v.z), a(v.w) {}
    glm::vec4 vec4() const { return {r, g, b, a}; }
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace sl

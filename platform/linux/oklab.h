// OKLab, a perceptual colour space (2020): lightness L from 0 (black) to 1
// (white), a from green to red and b from blue to yellow, so that equal
// distances look about as different anywhere. From sRGB in linear light
// only, and how it changes near a colour, which is all the terminal's
// choice of colours and its benchmark need; the way back is left out.
#pragma once

namespace colour_space {

struct Oklab {
    float lightness, a, b;
};

// Red, green and blue in linear light, each from 0 to 1.
Oklab oklab_of_linear_srgb(float red, float green, float blue);

// How OKLab changes with linear light near the colour: jacobian[row]
// [column] is d(L, a, b)[row] / d(red, green, blue)[column]. Black, where
// the cube roots change without bound, is taken as a colour just above.
void oklab_jacobian_of_linear_srgb(float red, float green, float blue, float jacobian[3][3]);

float oklab_distance_squared(const Oklab& one, const Oklab& other);
// How far from grey: the length of (a, b).
float oklab_chroma(const Oklab& colour);

}  // namespace colour_space

// OKLab from linear sRGB: the published matrices, through cone responses
// (LMS) and their cube roots.
#include "platform/linux/oklab.h"

#include <math.h>

namespace colour_space {
namespace {

// Each row sums to 1, so a grey gives three equal cone responses: linear 0.125 in all channels
// gives 0.125 three times.
const float TO_CONES[3][3] = {{0.4122214708f, 0.5363325363f, 0.0514459929f},
                              {0.2119034982f, 0.6806995451f, 0.1073969566f},
                              {0.0883024619f, 0.2817188376f, 0.6299787005f}};
// The first row sums to about 1 and the other two to about 0, so equal roots give that root as
// lightness and almost no a or b. Linear grey 0.125 has roots 0.5 and lightness 0.5.
const float FROM_CONE_ROOTS[3][3] = {{0.2104542553f, 0.7936177850f, -0.0040720468f},
                                     {1.9779984951f, -2.4285922050f, 0.4505937099f},
                                     {0.0259040371f, 0.7827717662f, -0.8086757660f}};
// The least cone response the Jacobian is taken at.
constexpr float LEAST_CONE_RESPONSE = 1e-5f;

void cone_responses(float red, float green, float blue, float cones[3]) {
    for (unsigned row = 0; row < 3; ++row)
        cones[row] = TO_CONES[row][0] * red + TO_CONES[row][1] * green + TO_CONES[row][2] * blue;
}

}  // namespace

Oklab oklab_of_linear_srgb(float red, float green, float blue) {
    float cones[3];
    cone_responses(red, green, blue, cones);
    float roots[3];
    for (unsigned k = 0; k < 3; ++k) roots[k] = cbrtf(cones[k]);
    float lab[3];
    for (unsigned row = 0; row < 3; ++row)
        lab[row] = FROM_CONE_ROOTS[row][0] * roots[0] + FROM_CONE_ROOTS[row][1] * roots[1] +
                   FROM_CONE_ROOTS[row][2] * roots[2];
    return {lab[0], lab[1], lab[2]};
}

void oklab_jacobian_of_linear_srgb(float red, float green, float blue, float jacobian[3][3]) {
    float cones[3];
    cone_responses(red, green, blue, cones);
    // d cbrt(x) / dx = 1 / (3 cbrt(x)^2)
    float slopes[3];
    // The floor applies to each cone response, not to the colour, and only here: the conversion
    // itself takes the unclamped root. At 1e-5 the root is about 0.0215 and the slope about 718,
    // against 1/3 at white.
    for (unsigned k = 0; k < 3; ++k) {
        const float root = cbrtf(cones[k] > LEAST_CONE_RESPONSE ? cones[k] : LEAST_CONE_RESPONSE);
        slopes[k] = 1 / (3 * root * root);
    }
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned column = 0; column < 3; ++column) {
            float sum = 0;
            // Chain rule through the cones: channel to cone, cone to its root, root to L, a or b.
            for (unsigned k = 0; k < 3; ++k) sum += FROM_CONE_ROOTS[row][k] * slopes[k] * TO_CONES[k][column];
            jacobian[row][column] = sum;
        }
}

float oklab_distance_squared(const Oklab& one, const Oklab& other) {
    const float lightness = one.lightness - other.lightness, a = one.a - other.a, b = one.b - other.b;
    return lightness * lightness + a * a + b * b;
}

float oklab_chroma(const Oklab& colour) { return sqrtf(colour.a * colour.a + colour.b * colour.b); }

}  // namespace colour_space

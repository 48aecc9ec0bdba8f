#pragma once
// A 3 x 3 affine transform of the plane, row-major, acting on column vectors
// (x, y, 1): what the quad stage takes to place the unit square.
#include <cmath>

namespace kvn {

struct Transform {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static Transform translation(double x, double y) { return {{{1, 0, x}, {0, 1, y}, {0, 0, 1}}}; }
    static Transform scaling(double x, double y) { return {{{x, 0, 0}, {0, y, 0}, {0, 0, 1}}}; }
    // Counter-clockwise by the angle (radians) with y up.
    static Transform rotation(double radians)
    {
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
    }

    // this · other: other applies first.
    Transform operator*(const Transform& other) const
    {
        Transform r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
        return r;
    }
};

}  // namespace kvn

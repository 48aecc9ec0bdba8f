// CIEDE2000 (kL = kC = kH = 1), angles in degrees.
#include "ui/colourmatch/chart_fit.h"

#include <cmath>

namespace kvn {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

double cosDegrees(double degrees) { return std::cos(degrees / kDegreesPerRadian); }

double sinDegrees(double degrees) { return std::sin(degrees / kDegreesPerRadian); }

// Maps atan2's -180..180 onto 0..360, so a = 0, b = -1 gives 270. A grey gets hue 0, which the
// mean hue in deltaE2000 relies on.
double hueDegrees(double a, double b)
{
    if (a == 0 && b == 0)
        return 0;
    const double h = std::atan2(b, a) * kDegreesPerRadian;
    return h < 0 ? h + 360 : h;
}

double pow7(double x) { return x * x * x * x * x * x * x; }

}  // namespace

double deltaE2000(const ColourTriple& lab1, const ColourTriple& lab2)
{
    const auto [l1, a1, b1] = lab1;
    const auto [l2, a2, b2] = lab2;
    const double cBar = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2;
    // Stretches a for weak colours: g is 0.5 at zero chroma, about 0.146 at 25, and nears 0 for
    // strong ones. The constant term keeps the denominator above zero for two greys.
    const double g = 0.5 * (1 - std::sqrt(pow7(cBar) / (pow7(cBar) + pow7(25))));
    const double a1p = (1 + g) * a1;
    const double a2p = (1 + g) * a2;
    const double c1p = std::hypot(a1p, b1);
    const double c2p = std::hypot(a2p, b2);
    const double h1p = hueDegrees(a1p, b1);
    const double h2p = hueDegrees(a2p, b2);

    const double dL = l2 - l1;
    const double dC = c2p - c1p;
    // If either colour is grey there is no hue difference, and the undivided hue sum below is
    // simply the other colour's hue.
    const bool achromatic = c1p * c2p == 0;
    double dh = 0;
    if (!achromatic) {
        // Takes the short way round the circle: from 350 to 10 is -340, which becomes 20.
        dh = h2p - h1p;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * sinDegrees(dh / 2);

    const double lBarP = (l1 + l2) / 2;
    const double cBarP = (c1p + c2p) / 2;
    double hBarP = h1p + h2p;
    if (!achromatic) {
        // The mean must lie on the shorter arc too: 350 and 20 sum to 370 and give 5, not 185.
        if (std::abs(h1p - h2p) <= 180)
            hBarP /= 2;
        else if (hBarP < 360)
            hBarP = (hBarP + 360) / 2;
        else
            hBarP = (hBarP - 360) / 2;
    }
    const double t = 1 - 0.17 * cosDegrees(hBarP - 30) + 0.24 * cosDegrees(2 * hBarP) + 0.32 * cosDegrees(3 * hBarP + 6)
                     - 0.20 * cosDegrees(4 * hBarP - 63);
    const double dTheta = 30 * std::exp(-((hBarP - 275) / 25) * ((hBarP - 275) / 25));
    const double rC = 2 * std::sqrt(pow7(cBarP) / (pow7(cBarP) + pow7(25)));
    const double lOff = (lBarP - 50) * (lBarP - 50);
    const double sL = 1 + 0.015 * lOff / std::sqrt(20 + lOff);
    const double sC = 1 + 0.045 * cBarP;
    const double sH = 1 + 0.015 * cBarP * t;
    // Couples chroma and hue differences, strongest near a mean hue of 275 where dTheta peaks;
    // this is why dC and dH must keep their signs.
    const double rT = -sinDegrees(2 * dTheta) * rC;
    const double underRoot = (dL / sL) * (dL / sL) + (dC / sC) * (dC / sC) + (dH / sH) * (dH / sH)
                             + rT * (dC / sC) * (dH / sH);
    // The coupling term can be negative, so rounding might take the sum just below zero, where
    // sqrt gives NaN.
    return underRoot > 0 ? std::sqrt(underRoot) : 0;
}

}  // namespace kvn

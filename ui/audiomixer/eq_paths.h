#pragma once
// The points of the equaliser graph's curves for one geometry, apart from
// any widget (the benchmark's floor draws the same points).
#include "ui/audiomixer/eq_bands.h"

#include <QPainterPath>
#include <QPointF>

#include <functional>
#include <vector>

namespace kvn {

// The frequencies a response is drawn at: N + 1 points evenly across the
// plot (N = max(200, plot width)).
std::vector<double> eqResponseFrequencies(const EqGeometry& geometry);
// A response's points at those frequencies (`db[l]` at the l-th), each
// limited to ±1.5 × range.
std::vector<QPointF> eqResponsePoints(const EqGeometry& geometry, const std::vector<double>& db);
// The same from a response function.
std::vector<QPointF> eqResponsePoints(const EqGeometry& geometry, const std::function<double(double hz)>& responseDb);
// A spectrum (dB per bin, bin i at i × 48000 / (2n) Hz) from 20 Hz to 20 kHz,
// tilted 4.5 dB per octave about 1 kHz, no two points closer than 1.5 px in x.
std::vector<QPointF> eqSpectrumPoints(const EqGeometry& geometry, const std::vector<float>& levels);
// The filled form of spectrum points: down to the plot's bottom at both ends.
QPainterPath eqSpectrumFill(const EqGeometry& geometry, const std::vector<QPointF>& points);

}  // namespace kvn

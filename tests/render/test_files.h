#pragma once
// Files the effect tests read: any text in a temporary folder, and ".cube"
// tables made from a colour function.
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <string>

namespace kvn::test {

// Writes the text into the folder; the file's path.
std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text);

// The colour a table gives (r, g, b), each 0..1.
using CubeColour = std::function<std::array<double, 3>(double r, double g, double b)>;
// A ".cube" text of n^3 entries, red fastest, after the head lines.
std::string cubeText(int n, const CubeColour& colour, const std::string& head = {});

}  // namespace kvn::test

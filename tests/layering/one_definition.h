#pragma once
// The steps the tree keeps once (one_definition.cpp).
#include "library_tree.h"

#include <filesystem>
#include <vector>

// Prints one line per second definition of a step (file:line, the step and
// where the one lives) and returns how many there are.
int secondDefinitions(const std::filesystem::path& root, const std::vector<layering::Library>& libraries);

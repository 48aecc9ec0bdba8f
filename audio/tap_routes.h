#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// What an audio tap carries, read once from its name:
//   "Headphones"                the headphones signal;
//   "BusA" .. "BusG", "BusM"    that bus's output (any other fourth character: the master);
//   "mm:" keys [":" target]     a mix-minus without the listed inputs, for the
//                               master, bus A to G, or "H" the headphones mix;
//   "ch:" key                   one input's post-fader sound;
//   "sum:" keys                 the sum of the listed inputs' post-fader sound;
//   "Master", or any other text one bus output per letter M or A to G found
//                               in it, in channel pairs.
// Keys are joined by ","; empty keys are skipped.
struct TapRoute {
    static constexpr int kHeadphones = -1;  // the mix-minus target of "H"

    enum class Kind { Headphones, Buses, MixMinus, Channel, Sum };

    Kind kind = Kind::Buses;
    std::vector<int> buses;          // Buses: the bus index (0 master, 1 to 7) of each channel pair
    std::vector<std::string> names;  // MixMinus: left out; Channel: the input; Sum: the inputs
    int target = 0;                  // MixMinus: a bus index, or kHeadphones
};

TapRoute parseTapName(std::string_view name);

}  // namespace kvn

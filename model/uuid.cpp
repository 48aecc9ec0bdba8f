#include "model/uuid.h"

#include <random>

namespace kvn {

std::string makeUuid()
{
    // One generator per thread, so callers on different threads share nothing.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id = "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx";
    for (char& c : id) {
        if (c == 'x')
            c = kDigits[generator() & 15];
        else if (c == 'y')
            c = kDigits[(generator() & 3) | 8];
    }
    return id;
}

}  // namespace kvn

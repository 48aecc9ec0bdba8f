#pragma once
#include <stdexcept>

namespace kvn {

// What a function's step throws; what() is the text the caller receives.
class ApiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kvn

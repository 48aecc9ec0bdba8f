#pragma once
// The texts the SDI functions fail with, one table (sdi_errors.cpp); each
// is thrown as kvn::ApiError, so callers see exactly this text.
#include <string>

namespace kvn::sdi {

enum class SdiError {
    NoOutput,
    CaptionsOff,
    InputNotFound,
    TimecodeModeValue,
    TimecodeValue,
    UserBitsValue,
    CaptionValue,
    TimeSignalValue,
    AfdValue,
    PacketValue,
    PacketTooLong,
    CameraControlValue,
    CameraNumberOrAll,
    ParameterMissing,
    CameraNumberValue,
};

const std::string& errorText(SdiError error);
// Throws ApiError with the error's text.
[[noreturn]] void fail(SdiError error);
// Throws ApiError with a text made for the call (an unknown parameter, an
// input without camera number).
[[noreturn]] void fail(const std::string& text);

}  // namespace kvn::sdi

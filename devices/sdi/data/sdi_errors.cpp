/*
 * Keeps the fixed error texts in one table and throws them as ApiError. Callers pass either an
 * SdiError, looked up through errorText, or a text of their own.
 */
#include "devices/sdi/data/sdi_errors.h"
#include "model/api_error.h"

#include <map>

namespace kvn::sdi {

const std::string& errorText(SdiError error)
{
    // Built once, on the first call, and kept, so the returned reference stays valid after the
    // call. Every SdiError needs a row here: at() throws std::out_of_range for one without, and
    // the caller would then see that instead of an ApiError.
    static const std::map<SdiError, std::string> kTexts{
        {SdiError::NoOutput, "No DeckLink output is running (External with a DeckLink renderer)"},
        {SdiError::CaptionsOff, "Captions are off (Settings \u25B8 DeckLink \u25B8 SDI Data: CEA-608/708 or Teletext)"},
        {SdiError::InputNotFound, "Input not found"},
        {SdiError::TimecodeModeValue, "Value = Off, TimeOfDay, TimeOfDayUTC, FreeRun, RecordRun, InputOnAir or Input"},
        {SdiError::TimecodeValue, "Value = hh:mm:ss:ff"},
        {SdiError::UserBitsValue, "Value = Off, Date or up to 8 hex digits"},
        {SdiError::CaptionValue, "Value = the caption text"},
        {SdiError::TimeSignalValue, "Value = segmentation type (e.g. 0x34)[,duration s[,pre-roll ms[,event id]]]"},
        {SdiError::AfdValue, "Value = Off or an AFD code 0-15 (8 full frame, 9 4:3, 10 16:9 \u2026)"},
        {SdiError::PacketValue, "Value = DID SDID and the data in hex, optionally @line (e.g. 51 54 01 02 03 @12)"},
        {SdiError::PacketTooLong, "At most 255 data bytes"},
        {SdiError::CameraControlValue, "Value = <camera> <parameter> [value] (e.g. 1 Iris 0.5)"},
        {SdiError::CameraNumberOrAll, "Camera number 1-254 or All"},
        {SdiError::ParameterMissing, "Parameter missing (e.g. Iris, Focus, Gain)"},
        {SdiError::CameraNumberValue, "Value = camera number 1-254 (0 or empty = none)"},
    };
    return kTexts.at(error);
}

// Never returns, which callers rely on: they use a looked-up value right after the check without
// an else branch.
void fail(SdiError error) { throw ApiError(errorText(error)); }
void fail(const std::string& text) { throw ApiError(text); }

}  // namespace kvn::sdi

#pragma once
// What a source reads of each field of an input's source (InputSource): the
// one table the loaders, the preset hold (model/program_trust.h), the
// private-file rule and the gate read an input's addresses through, so that
// no field an input carries is loaded unjudged. Every field of the record
// has its row (tests/model/input_source_fields_test.cpp walks them).
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct InputSource;

struct SourceField {
    std::string_view name;  // its key in the record, as saved
    // The addresses and paths of the field that a source loads, as written;
    // null for a field that names nothing a source opens (a setting, a
    // device, an input's key, a text).
    std::vector<std::string> (*reads)(const InputSource& source) = nullptr;
    // The field is the input's address (the page, stream or file it shows):
    // of these, the first one set in the table's order is the one loaded.
    const std::optional<std::string> InputSource::*address = nullptr;
};

// Every field of InputSource, the input's addresses first: "url" before
// "path", as the loaders take them.
std::span<const SourceField> inputSourceFields();

// The address an input's source loads: its "url" when it has one, else its
// "path"; none without either. Every loader takes the address from here.
std::optional<std::string> inputAddress(const InputSource& source);

// Every address and path any field of the source names for a source to
// load: the address fields, a photo list's files, what a replay reads (its
// music, imported clips, calibration pictures).
std::vector<std::string> sourceReads(const InputSource& source);

// The keys of InputSource's saved record, in its order (model/input_source.cpp).
std::span<const std::string_view> inputSourceRecordFields();

}  // namespace kvn

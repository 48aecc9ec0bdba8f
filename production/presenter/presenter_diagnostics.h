#pragma once
// Two hidden functions that let automated checks measure the presenter's
// pictures: "__PresenterShift" (how far the content moved up between two
// picture files; the answer travels as the refusal "shift=<pixels>") and
// "__PresenterSheet" (several pictures as one labelled contact sheet, written
// only under the data or the temporary folder). Like every "__" function
// they answer the network only while the test harness runs. GUI thread.
#include <string>
#include <vector>

class QImage;

namespace kvn {
struct FunctionCall;
struct FunctionRegistration;
}  // namespace kvn

namespace kvn::presenter {

// The upward movement in pixels (with a fraction) of the content of `first`
// in `second`, searched up to `maxShift` (at least 1, and never past the
// compared rows).
double verticalShift(const QImage& first, const QImage& second, int maxShift);

// Runs "__PresenterShift" or "__PresenterSheet"; false for any other name.
bool presenterDiagnostics(const std::string& name, const FunctionCall& call);

std::vector<FunctionRegistration> presenterDiagnosticRegistrations();

}  // namespace kvn::presenter

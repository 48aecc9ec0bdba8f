#pragma once
// The red line under a meeting Setup window's form that says why a button
// refused. The window is sized once, when it opens, for an empty line: a
// reason set later takes the height its wrapped lines need, so a long one
// (a link example) is never cut off. GUI thread.
class QLabel;
class QString;

namespace kvn::meeting {

void showError(QLabel* line, const QString& text);

}  // namespace kvn::meeting

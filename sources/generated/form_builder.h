#pragma once
// The settings form of a parameter schema: one group box per field group,
// one row and editor per field, live visibility rules, and a change
// callback that reports every user edit as one key and one JSON value. The
// form never writes the production itself. GUI thread only.
#include "sources/generated/params.h"

#include <QComboBox>
#include <QIcon>
#include <functional>
#include <string>

class QWidget;

namespace kvn::gen {

struct Form {
    QWidget* widget = nullptr;  // the root, without parent: the caller owns it
    // Loads new values into the editors without reporting a change; only
    // while `widget` exists.
    std::function<void(const Json&)> setValues;
};

// `values` may be any JSON value (completed with the schema's defaults);
// `onChange` may be empty; `side` (may be null) goes to the top right cell.
Form buildForm(const Schema& schema, const Json& values,
               std::function<void(const std::string& key, const Json& value)> onChange, QWidget* side);

// A combo box that runs `beforePopup` (when set) before its list opens.
class DynCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    ~DynCombo() override;
    void showPopup() override;

    std::function<void()> beforePopup;
};

// "#RRGGBB" in upper case when opaque, else "#AARRGGBB".
QString colourText(const QColor& colour);
// 44 x 16: the colour over a checker, outlined in #707070.
QIcon colourSwatch(const QColor& colour);

}  // namespace kvn::gen

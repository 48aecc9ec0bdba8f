#pragma once
// The "Custom Controls" editor: a modal table of the controls the operator
// adds to a custom input (or puts in place of declared ones), stored on OK
// as the input's "controls" parameter. GUI thread.
#include "model/json.h"

#include <QString>
#include <QStringList>

#include <string>

class QDialog;
class QTableWidget;
class QWidget;

namespace kvn::custom {

// The kinds the Type column offers, in its order.
const QStringList& controlKinds();

// Shows the editor for the input and returns when it is closed.
void openControlEditor(const std::string& key, QWidget* parent);

// The table's rows: one from a stored control object, a fresh "controlN"
// knob (its Name cell being edited), and all rows written back to the
// input (a structural change) before the dialog is accepted.
void addControlRow(QTableWidget* table, const Json& control);
void addNewControlRow(QTableWidget* table);
void saveControlRows(QTableWidget* table, const std::string& key, QDialog* dialog);
// A cell's text trimmed; empty without an item.
QString cellText(QTableWidget* table, int row, int column);

}  // namespace kvn::custom

#pragma once
// The Data Source dialog of one title field: data source, table, column,
// row and format, a preview, and on "OK" the field's pull binding and the
// data source's push binding ("bind|<input key>|<field>") in one patch.
// Modal, GUI thread.
#include <QStringList>
#include <QVariantList>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace kvn {

class Store;
struct DataSource;
struct DataTable;
struct ProductionState;

// The dialog's working copy and what it means in the production.
struct BindingChoice {
    std::string inputKey;
    std::string fieldName;
    std::string fieldType;
    std::string id;
    std::string table;
    std::string column = "Auto";
    std::string row = "Selected";
    std::string format = "{0}";
    bool applyToAll = false;

    const DataSource* source(const ProductionState& show) const;
    // The named table, else the selected one, else the first; null without tables.
    const DataTable* resolveTable(const ProductionState& show) const;
    // Names of the input's fields of the bound field's type, in field order.
    std::vector<std::string> sameTypeFields(const ProductionState& show) const;
    std::string resolveColumn(const ProductionState& show, const std::string& field) const;
    std::string cellText(const ProductionState& show, const std::string& column) const;
    std::string applyFormat(const std::string& cell) const;
    // The "OK" patch: bindings of the target fields, and their values.
    void write(ProductionState& show) const;
};

// Refills `box` only when its items differ and never while its list is
// open; selects by data when `datas` is given, else by text.
void syncCombo(QComboBox* box, const QStringList& texts, const QString& current, const QVariantList& datas = {});

void dataSourceDialog(QWidget* parent, Store& store, const std::string& inputKey, const std::string& fieldName);

}  // namespace kvn

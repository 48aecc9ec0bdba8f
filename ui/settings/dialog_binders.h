#pragma once
// Binders of the settings dialogs that edit a working copy for one call
// (the Output Settings and Customise Layout dialogs): each control writes
// its field as the operator changes it and is set again, signals blocked,
// by its refresher. The fields must outlive the controls. GUI thread.
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace kvn {

class DialogBinders {
public:
    // Every refresher, in the order the controls were made.
    void refreshAll();
    void add(std::function<void()> refresher) { refreshers_.push_back(std::move(refresher)); }

    // Toggling stores the state, then refreshAll.
    QCheckBox* check(const QString& label, bool& field);
    // Choosing stores the item's text, then refreshAll; a stored text not
    // among the items shows as a new first item.
    QComboBox* texts(const QStringList& items, std::string& field, int width);
    // Choosing stores the item's number, then refreshAll; a stored number
    // not offered leaves the combo as it was.
    QComboBox* numbers(const QStringList& items, int& field, int width);
    // Every edit stores the text, without a refresh; left alone while it has the focus.
    QLineEdit* line(std::string& field, int width, bool password);
    // Every change stores the value, without a refresh; a stored value
    // outside the range shows clamped and stays until the operator changes it.
    QSpinBox* spin(int minimum, int maximum, int& field, int width);

private:
    std::vector<std::function<void()>> refreshers_;
};

}  // namespace kvn

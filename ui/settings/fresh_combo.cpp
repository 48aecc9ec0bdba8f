/*
 * Calls refill ahead of the base popup, so it opens on the new list.
 */
#include "ui/settings/fresh_combo.h"

namespace kvn {

FreshCombo::FreshCombo(QWidget* parent) : QComboBox(parent) {}

FreshCombo::~FreshCombo() = default;

void FreshCombo::showPopup()
{
    if (refill)
        refill();
    QComboBox::showPopup();
}

}  // namespace kvn

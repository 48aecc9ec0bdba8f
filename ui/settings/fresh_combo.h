#pragma once
// A combo box whose list is filled again right before it opens, for lists
// that change while a window is open (devices, inputs). GUI thread.
#include <QComboBox>

#include <functional>

namespace kvn {

class FreshCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FreshCombo(QWidget* parent = nullptr);
    ~FreshCombo() override;

    // Runs before every popup; may be empty.
    std::function<void()> refill;

    void showPopup() override;
};

}  // namespace kvn

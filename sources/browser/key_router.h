#pragma once
// Sends the main window's keys to the first browser input (in key order)
// whose keyboard is enabled, except keys typed into text and number fields.
#include <QObject>

namespace kvn {

class KeyRouter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kvn

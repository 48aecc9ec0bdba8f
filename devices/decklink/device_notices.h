#pragma once
// The object behind kvn::decklink::devicesChanged and documentsChanged: emitted from any thread
// (the device thread, mostly); receivers connect queued, so each is called
// on its own thread.
#include <QObject>

namespace kvn::decklink {

class DeviceNotices : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // The process's object, made on first use and never destroyed.
    static DeviceNotices& instance();

Q_SIGNALS:
    void changed();           // a list was published, or the driver went stalled
    void documentsChanged();  // the devices' documents were read again
};

}  // namespace kvn::decklink

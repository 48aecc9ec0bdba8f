/*
 * Runs a one-shot wait on a QTimer whose timeout calls whatever onTimeout holds at that moment, or
 * nothing when it is empty.
 */
#include "meetings/common/one_shot.h"

#include <QTimer>

namespace kvn::meeting {

namespace {

class QtOneShot : public OneShot {
public:
    QtOneShot()
    {
        timer_.setSingleShot(true);
        // The connection ends with timer_, a member, so the captured `this` cannot dangle.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (onTimeout)
                onTimeout();
        });
    }
    void start(int ms) override { timer_.start(ms); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

std::unique_ptr<OneShot> makeQtOneShot() { return std::make_unique<QtOneShot>(); }

}  // namespace kvn::meeting

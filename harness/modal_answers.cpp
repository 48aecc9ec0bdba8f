// Answers waiting for their modal window. A modal window counts once it has
// been shown after the answer was armed, so a window already open (a
// settings window a question box is to come from) is never taken for it.
#include "harness/modal_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

namespace kvn::harness {

namespace {

struct PendingAnswer {
    int id = 0;
    QString button;
    qint64 due = 0;      // steady clock, ms
    quint64 shown = 0;   // the count of modal windows shown when armed
    std::function<void()> run;
};

struct ShownModal {
    QPointer<QWidget> window;
    quint64 serial = 0;
};

qint64 steadyNowMs()
{
    return QDeadlineTimer::current().deadline();
}

bool offersButton(QWidget* window, const QString& button)
{
    for (QAbstractButton* candidate : window->findChildren<QAbstractButton*>())
        if (candidate->isVisible() && candidate->text().contains(button))
            return true;
    return false;
}

class ModalAnswers : public QObject {
public:
    static ModalAnswers& instance()
    {
        static auto* answers = new ModalAnswers(qApp);
        return *answers;
    }

    void arm(const QString& button, int ms, std::function<void()> run)
    {
        const int id = ++lastId_;
        answers_.push_back({id, button, steadyNowMs() + ms, shownCount_, std::move(run)});
        QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, id] { runDue(id); });
    }

    int pending() const { return int(answers_.size()); }

    int hold(int ms)
    {
        holds_[++lastId_] = steadyNowMs() + ms;
        return lastId_;
    }

    void release(int ticket)
    {
        if (holds_.erase(ticket))
            QTimer::singleShot(0, this, [this] { answerShown(); });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isWindow() && widget->isModal()) {
                shown_.push_back({widget, ++shownCount_});
                // After the show: the window's own loop runs by then.
                QTimer::singleShot(0, this, [this] { answerShown(); });
            }
        }
        return false;
    }

private:
    explicit ModalAnswers(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

    // The answer due first, unless a step due before it has not run yet.
    PendingAnswer* nextAnswer()
    {
        if (answers_.empty())
            return nullptr;
        auto first = std::min_element(answers_.begin(), answers_.end(),
                                      [](const PendingAnswer& a, const PendingAnswer& b) { return a.due < b.due; });
        for (const auto& [ticket, due] : holds_)
            if (due <= first->due)
                return nullptr;
        return &*first;
    }

    void answerShown()
    {
        std::erase_if(shown_, [](const ShownModal& s) { return !s.window || !s.window->isVisible(); });
        PendingAnswer* answer = nextAnswer();
        QWidget* modal = QApplication::activeModalWidget();
        if (!answer || !modal)
            return;
        const auto fresh = std::find_if(shown_.begin(), shown_.end(), [&](const ShownModal& s) {
            return s.window == modal && s.serial > answer->shown;
        });
        if (fresh == shown_.end() || !offersButton(modal, answer->button))
            return;
        shown_.erase(fresh);
        runDue(answer->id);
    }

    void runDue(int id)
    {
        const auto found = std::find_if(answers_.begin(), answers_.end(), [id](const PendingAnswer& a) { return a.id == id; });
        if (found == answers_.end())
            return;  // answered when its window came up
        const std::function<void()> run = std::move(found->run);
        answers_.erase(found);
        run();
        QTimer::singleShot(0, this, [this] { answerShown(); });
    }

    std::vector<PendingAnswer> answers_;
    std::vector<ShownModal> shown_;
    std::map<int, qint64> holds_;
    quint64 shownCount_ = 0;
    int lastId_ = 0;
};

}  // namespace

void armModalAnswer(const QString& button, int ms, std::function<void()> answer)
{
    ModalAnswers::instance().arm(button, std::max(ms, 0), std::move(answer));
}

int pendingModalAnswers()
{
    return ModalAnswers::instance().pending();
}

int holdModalAnswers(int ms)
{
    return ModalAnswers::instance().hold(std::max(ms, 0));
}

void releaseModalHold(int ticket)
{
    ModalAnswers::instance().release(ticket);
}

}  // namespace kvn::harness

#include "app/plain_text_rule.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVariant>

namespace kvn {

namespace {

const char* const kRichToolTip = "kvnRichToolTip";

// Whether the tip a help event at `widget` asks for is rich text: the
// widget's own, or for an item view's viewport (where the help events of
// its items arrive) the view's.
bool holdsRichToolTip(const QWidget& widget)
{
    if (widget.property(kRichToolTip).toBool())
        return true;
    const auto* view = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return view && view->viewport() == &widget && view->property(kRichToolTip).toBool();
}

class PlainTextRule : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* label = qobject_cast<QLabel*>(object))
                polished(*label);
        } else if (event->type() == QEvent::ToolTip && object->isWidgetType()) {
            askedForTip(*static_cast<QWidget*>(object));
        }
        return false;
    }

private:
    void polished(QLabel& label)
    {
        // QToolTip's label polishes itself as it is made, before it takes
        // the text it shows.
        if (label.inherits("QTipLabel")) {
            tip_ = &label;
            label.setTextFormat(richTip_ ? Qt::RichText : Qt::PlainText);
            richTip_ = false;
            return;
        }
        if (label.textFormat() == Qt::AutoText)
            label.setTextFormat(Qt::PlainText);
    }

    // A help event on its way up from the widget under the mouse: each
    // widget it reaches may show its tip, right after this. The tip on the
    // screen, if any, is taken again for the next one: one of the other
    // kind is hidden, so that QToolTip makes a new label, polished as asked.
    void askedForTip(const QWidget& widget)
    {
        richTip_ = holdsRichToolTip(widget);
        if (tip_ && tip_->isVisible() && (tip_->textFormat() == Qt::RichText) != richTip_)
            tip_->hide();
        // Only for the tip this event shows: one shown later, without a
        // help event (a fader's value as it is dragged), is plain.
        if (richTip_)
            QMetaObject::invokeMethod(this, [this] { richTip_ = false; }, Qt::QueuedConnection);
    }

    QPointer<QLabel> tip_;
    bool richTip_ = false;
};

}  // namespace

void installPlainTextRule(QApplication& application)
{
    static QPointer<PlainTextRule> installed;
    if (installed)
        return;
    installed = new PlainTextRule(&application);
    application.installEventFilter(installed);
}

void setRichToolTip(QWidget* widget, const QString& html)
{
    widget->setProperty(kRichToolTip, true);
    widget->setToolTip(html);
}

}  // namespace kvn

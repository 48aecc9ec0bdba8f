#pragma once
// Small finishing touches the settings pages give their controls: an
// object name (the harness and the tests find controls by it), and the
// "shown, fixed" state of settings the program only carries.
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace kvn {

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Disabled for good with `why` as its tooltip: it shows the stored value
// and cannot change it.
template <class Widget>
Widget* shownFixed(Widget* widget, const QString& why)
{
    widget->setEnabled(false);
    widget->setToolTip(why);
    return widget;
}

// `widget` named and added to the page's layout.
template <class Widget>
Widget* addNamed(QVBoxLayout* layout, Widget* widget, const char* name)
{
    layout->addWidget(named(widget, name));
    return widget;
}

}  // namespace kvn

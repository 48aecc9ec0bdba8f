#include "ui/kit/save_dialog.h"

#include <QFileDialog>
#include <QRegularExpression>

namespace kvn {

QString filterSuffix(const QString& filter)
{
    // The patterns are inside the last parentheses, or the whole text.
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_+-]+(\\.[A-Za-z0-9_+-]+)*)$"));
    const QStringList words = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QRegularExpressionMatch match = plain.match(words.first());
    return match.hasMatch() ? match.captured(1) : QString();
}

namespace {

// Qt adds the default suffix to a name without a dot as it reads the name,
// so its replace question already names the suffixed file; the suffix is
// the filter's that stands when Save is pressed, however it was chosen.
class SaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        setDefaultSuffix(filterSuffix(selectedNameFilter()));
        QFileDialog::accept();
    }
};

}  // namespace

QString askSaveFileName(QWidget* parent, const QString& caption, const QString& proposed, const QString& filters,
                        QString* selectedFilter)
{
    SaveDialog dialog(parent, caption, proposed, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace kvn

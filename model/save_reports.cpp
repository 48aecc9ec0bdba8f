/*
 * Keeps the list of saves that stand as failed. Both report methods move to the object's own
 * thread when called from another, and then set makes the change there, so the list needs no
 * mutex.
 */
#include "model/save_reports.h"

#include <QThread>
#include <algorithm>

namespace kvn {

std::string_view savedDocumentName(SavedDocument document)
{
    switch (document) {
    case SavedDocument::Preset: return "preset";
    case SavedDocument::LastPreset: return "last.kavr";
    case SavedDocument::Settings: return "settings.json";
    }
    return {};
}

void SaveReports::failed(SavedDocument document, std::string text)
{
    if (QThread::currentThread() != thread()) {
        // The lambda owns the text, so the pointer given to set stays valid when the queued call
        // runs, after failed has returned.
        QMetaObject::invokeMethod(this, [this, document, text = std::move(text)] { set(document, &text); },
                                  Qt::QueuedConnection);
        return;
    }
    set(document, &text);
}

void SaveReports::succeeded(SavedDocument document)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, document] { set(document, nullptr); }, Qt::QueuedConnection);
        return;
    }
    set(document, nullptr);
}

void SaveReports::set(SavedDocument document, const std::string* text)
{
    const auto it = std::find_if(failures_.begin(), failures_.end(),
                                 [document](const SaveFailure& f) { return f.document == document; });
    if (!text) {
        if (it == failures_.end())
            return;
        failures_.erase(it);
    } else if (it != failures_.end()) {
        // The same failure reported again, as by a repeated save, emits no signal. A new text
        // replaces the old one in place, so the entry keeps its position in the list.
        if (it->text == *text)
            return;
        it->text = *text;
    } else {
        failures_.push_back({document, *text});
    }
    Q_EMIT changed();
}

}  // namespace kvn

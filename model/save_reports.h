#pragma once
// Saves that failed and were not made good since: one entry per document
// (the preset files, the Last Preset, settings.json), kept until a later
// save of that document succeeds. The operator sees them on the status line,
// as the status alert and in the XML state, besides the log: a failed save
// may mean that a crash now loses the show. GUI thread; reports made beside
// it arrive there in the order they were made.
#include <QObject>

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

enum class SavedDocument { Preset, LastPreset, Settings };

// "preset", "last.kavr", "settings.json".
std::string_view savedDocumentName(SavedDocument document);

struct SaveFailure {
    SavedDocument document = SavedDocument::Preset;
    std::string text;  // "Unable to save <path>: <why>"

    bool operator==(const SaveFailure&) const = default;
};

class SaveReports : public QObject {
    Q_OBJECT

public:
    // A save of `document` failed with `text`, in place of its earlier
    // failure; or succeeded, which clears it. Any thread.
    void failed(SavedDocument document, std::string text);
    void succeeded(SavedDocument document);

    // Oldest first. GUI thread.
    const std::vector<SaveFailure>& failures() const { return failures_; }

Q_SIGNALS:
    void changed();

private:
    void set(SavedDocument document, const std::string* text);

    std::vector<SaveFailure> failures_;
};

}  // namespace kvn

#pragma once
// The "Edit Script" dialog: one user script's name, text (in a CodeEdit)
// and local flag, saved into the settings' scripts only by OK (or Yes to
// Cancel's question); Start, Stop and Test try the text as it stands under
// the typed name, and the output pane shows the scripting service's log.
// The language is read off the text each time; picking the other one adds
// or removes the "// js" line. Modal; GUI thread (the service's changed
// signal may come from a script's thread and is taken on this one).
#include "model/control_settings.h"
#include "ui/windows/window.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kvn {

class CodeEdit;
class Scripting;
class Store;

class ScriptEditor : public Window {
    Q_OBJECT
public:
    // Edits the script with `id` (the last of several), else a new one.
    ScriptEditor(QWidget* parent, Store& store, Scripting& scripting, const std::string& id);
    ~ScriptEditor() override;

    // Every widget from the text, the name and the service's state.
    void refresh();
    // Whether name, text or flag differ from what was last saved.
    bool modified() const;
    // OK's checks and the one settings patch; false (after a warning) when
    // the name is empty or another script's.
    bool save();
    void start();
    void stop();
    // The syntax check; its verdict goes to the script log.
    void test();
    // The selector's choice: 0 VB.NET, 1 JavaScript.
    void chooseLanguage(int index);
    // The file's UTF-8 text into the editor ("// js" in front for a .js
    // file the rule reads as VB.NET); a binary file is refused with a
    // warning. False when nothing was taken.
    bool importFile(const QString& path);
    // The editor's text into the file, replaced whole or left as it was;
    // a warning when it cannot be written.
    bool exportFile(const QString& path);
    // Cancel's question about unsaved changes, then the ending it chooses.
    void cancel();

    const UserScript& record() const { return record_; }

    QLineEdit* name;
    QCheckBox* local;
    QComboBox* language;
    CodeEdit* editor;
    QLabel* position;
    QLabel* languageLabel;
    QLabel* lineCount;
    QLabel* runState;
    QLabel* modifiedLabel;
    QPlainTextEdit* output;
    QPushButton* startButton;
    QPushButton* stopButton;

private:
    void buildFields();
    void buildFooter();
    void askImport();
    void askExport();
    QString languageName() const;

    Store& store_;
    Scripting& scripting_;
    UserScript record_;  // the working copy: its id is the one saved under
    UserScript saved_;   // as last saved
};

// Runs the dialog modally over dialogParent; true when it saved.
bool editScript(Store& store, const std::string& id);

}  // namespace kvn

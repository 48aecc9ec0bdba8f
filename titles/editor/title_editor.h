#pragma once
// The Title Editor window of one title input, private to titles/editor/. It
// keeps no copy of the title: every refresh reads the input by key from the
// store and mirrors its title state into the controls, and every edit goes
// back as one structural patch (updGt, updField). With Live off, value edits
// wait in the draft until "Update". GUI thread.
#include "titles/draw_ctx.h"
#include "ui/windows/window.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kvn {

class Btn;
class Engine;
class MonitorView;
class SpellHighlighter;
class Store;
struct InputState;
struct TitleField;
struct TitleState;
namespace titles {
class Swatch;
struct Tpl;
}

class TitleEditor : public Window {
public:
    TitleEditor(Engine& engine, const std::string& inputKey);
    ~TitleEditor() override;

    // Window (title_editor.cpp).
    void build();
    void refresh();
    void refreshTemplateList(const TitleState& state);
    void tickClock();
    QToolButton* addToolButton(const QString& icon, const QString& tip, std::function<void()> action,
                               bool checkable);
    void addCountdownButton(const QString& icon, const QColor& colour, const QString& tip, const char* function);
    std::string currentTemplateId() const;
    void insertText(const QString& text);
    // Runs a named function for this input through the engine; failures are only logged.
    void run(const char* function, const std::string& value = {});

    // Fields (title_fields.cpp). Field pointers point into the store and
    // hold until the next patch.
    const TitleState* state() const;
    std::vector<const TitleField*> groupFields(const QString& group) const;
    const TitleField* currentField() const;
    const TitleField* textField() const;
    // The text style the input's template gives the field when it sets none.
    TitleTextDefaults textDefaults(const std::string& fieldName) const;
    std::string displayValue(const TitleField& field) const;
    void selectField(const std::string& name);
    void setValue(const std::string& name, const std::string& value);
    void applyDraft();
    void discardDraft();
    void setFieldVisible(const std::string& name, bool visible);
    void commitImagePath();
    void browseImage();
    void commitColourText();
    void setTextColour(const QColor& colour);
    void bumpSize(int step);
    void switchTemplate(const std::string& id);

    // Font and text colour (font_dialog.cpp).
    void fontDlg();
    void colourDlg();

    // Presets column (title_presets.cpp).
    QWidget* buildPresetsColumn();
    void refreshPresets(const TitleState& state);
    void addPreset();
    void removePreset();
    void clearPresets();
    void importPresets();
    void exportPresets();

    Engine& engine;
    Store& store;
    const std::string inputKey;
    QString group = QStringLiteral("Text");
    std::map<QString, std::string> selection;  // group -> field name last chosen
    bool live = true;
    bool refreshing = false;
    bool spelling = false;
    std::map<std::string, std::string> draft;  // field name -> pending value
    std::string fieldSignature;
    std::string presetsSignature;
    std::string templateSignature;
    QString previewKey;
    QTimer clockTimer;

    // Controls.
    std::vector<std::pair<QString, Btn*>> groupButtons;
    QListWidget* fieldList = nullptr;
    Btn* updateButton = nullptr;
    QPushButton* liveButton = nullptr;
    QToolButton* dataSourceButton = nullptr;
    QToolButton* spellButton = nullptr;
    QComboBox* templateList = nullptr;
    QStackedWidget* pages = nullptr;
    QPlainTextEdit* textBox = nullptr;
    SpellHighlighter* highlighter = nullptr;
    QLineEdit* pathEdit = nullptr;
    QLabel* picturePreview = nullptr;
    titles::Swatch* bigSwatch = nullptr;
    QLineEdit* colourEdit = nullptr;
    QLabel* messageLabel = nullptr;
    QWidget* clockRow = nullptr;
    titles::Swatch* textSwatch = nullptr;
    QLabel* countdownLabel = nullptr;
    QLabel* statusLine = nullptr;
    QWidget* toolBar = nullptr;
    QHBoxLayout* toolRow = nullptr;
    QHBoxLayout* countdownRow = nullptr;
    Btn* plusButton = nullptr;
    Btn* minusButton = nullptr;
    Btn* clearButton = nullptr;
    Btn* importButton = nullptr;
    Btn* exportButton = nullptr;
    Btn* previousButton = nullptr;
    Btn* nextButton = nullptr;
    QListWidget* presetList = nullptr;
    MonitorView* preview = nullptr;

private:
    QWidget* buildLeftColumn();
    QWidget* buildToolBar();
    QWidget* buildEditingColumn();
    void refreshFieldList(const std::vector<const TitleField*>& fields, const TitleField* current);
    void refreshPage(const TitleField* current);
    QString statusText(const TitleField* current) const;
    bool hasOpenChildWindow() const;

    // The template's text defaults, read once per template record.
    mutable std::map<std::string, TitleTextDefaults> defaults_;
    mutable std::string defaultsId_;
    mutable std::shared_ptr<titles::Tpl> defaultsOf_;
    mutable bool defaultsRead_ = false;
};

// The editors by input key; a closed editor leaves a null entry.
std::map<std::string, QPointer<TitleEditor>>& titleEditors();

}  // namespace kvn

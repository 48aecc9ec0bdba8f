// The Scoreboard OCR window: the reader tabs and form, the picture with its
// regions, the region table and form, the status line and the detail of
// the selected region. It keeps no copy of the readers: every edit goes
// through the reader operations, and the store's change signal refreshes
// the form; a 150 ms timer refreshes the picture, results and status.
#include "production/scoreocr/ocr_runtime.h"
#include "production/scoreocr/ocr_window_texts.h"
#include "production/scoreocr/picture_view.h"
#include "production/scoreocr/scoreocr.h"

#include "model/input_kinds.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvn::ocr {

namespace {

constexpr int kStatusEveryMs = 150;
const char* const kGrey = "color:#AEB4BA;";
const char* const kAmber = "color:#FFB300;font-weight:600;";

// The value is what a region stores and what the code compares with, such as "Digits" or "Dark";
// the text is just shown. Rewording a text is harmless, while changing a value orphans the
// settings already stored with it.
struct ComboItem {
    const char* value;
    const char* text;
};

constexpr ComboItem kKindItems[] = {
    {"Digits", "Digits (7-segment / LED / LCD)"}, {"Number", "Number (printed figures)"}, {"Text", "Text"}};
constexpr ComboItem kChannelItems[] = {
    {"Brightest", "Brightest (red / amber LEDs)"}, {"Luma", "Luma"}, {"Red", "Red"}, {"Green", "Green"}, {"Blue", "Blue"}};
constexpr ComboItem kPolarityItems[] = {
    {"Auto", "Auto (found in the picture)"}, {"Light", "Light on a dark face"}, {"Dark", "Dark on a light face"}};
constexpr ComboItem kLanguageItems[] = {
    {"Auto", "Auto (Russian + English)"}, {"Russian", "Russian"}, {"English", "English"}};

// The array's length N is deduced from the table passed in. The combo box is made without a
// parent; the layout it is added to later gives it one, and with it an owner.
template <std::size_t N>
QComboBox* comboOf(const ComboItem (&items)[N])
{
    auto* combo = new QComboBox;
    for (const ComboItem& item : items)
        combo->addItem(QString::fromUtf8(item.text), QString::fromUtf8(item.value));
    return combo;
}

QComboBox* fieldComboBox()
{
    auto* combo = new QComboBox;
    for (const std::string& field : scoreFields()) {
        // "None" keeps its stored value as the item's data and differs from the other fields just
        // in the label, which says that the value still reaches the data source.
        const QString label = field == "None" ? QStringLiteral("None (Data Source only)") : fieldLabel(field);
        combo->addItem(label, QString::fromStdString(field));
    }
    return combo;
}

QString comboValue(const QComboBox* combo, int index)
{
    return combo->itemData(index).toString();
}

void selectData(QComboBox* combo, const std::string& value)
{
    // A value that is not in the list gives -1, which becomes item 0. The stored setting stays as
    // it is, because the combo boxes are wired to `activated`, which Qt emits for a user's choice
    // and not for setCurrentIndex.
    const int at = combo->findData(QString::fromStdString(value), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(std::max(0, at));
}

QLabel* plainLabel(const QString& text = {})
{
    auto* label = new QLabel(text);
    // Reader names, input titles and status texts can hold characters such as "<"; with the
    // automatic format Qt might take them for markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Writes a cell's text (and tooltip) only when it changed, so a selection
// or an open editor is left alone.
QTableWidgetItem* cell(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    // The item is made on the first use of the cell and belongs to the table from then on. Its
    // flags leave out editing, and callers can rely on a non-null result for a row and column
    // within the table.
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    }
    return item;
}

void setCellText(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = cell(table, row, column);
    if (item->text() != text)
        item->setText(text);
}

const OcrRegion* findRegion(const OcrReader& reader, const std::string& id)
{
    // The pointer returned leads into the reader passed in, so it is good only while that reader
    // lives and its region list is unchanged. Callers hold the reader in a local variable for that
    // reason.
    const auto at = std::find_if(reader.regions.begin(), reader.regions.end(),
                                 [&](const OcrRegion& region) { return region.id == id; });
    return at == reader.regions.end() ? nullptr : &*at;
}

const ReaderView* liveView(const std::string& readerId)
{
    const auto& views = runtime().views;
    // A lookup with find, not operator[], so that looking at a reader that has no view yet does
    // not create one. Null stands for that case.
    const auto found = views.find(readerId);
    return found == views.end() ? nullptr : &found->second;
}

const RegionReading* readingOf(const ReaderView* view, const std::string& regionId)
{
    // Null covers two cases that the callers show alike: the reader has no view, or this region
    // has no result in it.
    if (!view)
        return nullptr;
    const auto found = view->results.find(regionId);
    return found == view->results.end() ? nullptr : &found->second;
}

// The window's state is a few ids plus what was last drawn. Reader and region data are loaded anew
// by each method that needs them, so a method must not assume that a region found earlier still
// exists after an edit. Handlers write to the store, and the store's change signal comes back
// through refresh(false).
class OcrWindow : public Window {
public:
    explicit OcrWindow(const std::string& id);
    ~OcrWindow() override;

    void selectReader(const std::string& id);
    std::optional<OcrReader> currentReader();
    void fillRegionForm();
    void refresh(bool full);
    void refreshStatus();
    void syncRegionSelection();

private:
    void buildReaderRows(QVBoxLayout* body);
    QWidget* buildRightPanel();
    QGroupBox* buildRegionBox();
    void wire();

    void editReader(const std::function<void(OcrReader&)>& change);
    void editRegion(const std::string& id, const std::function<void(OcrRegion&)>& change);
    void editSelectedRegion(const std::function<void(OcrRegion&)>& change, bool readAgain);
    // A test read whose end refreshes the window if it is still open.
    void testRead(const std::string& regionId);
    void renameRegion();
    void addRegionAt(QRectF rect);
    void removeCurrentReader();
    void deleteRegion(const std::string& id);
    void refreshInputLists();
    void refreshRegionRows(const OcrReader& reader);
    void refreshDetail(const OcrReader& reader, const ReaderView* view, const QImage& picture);
    void watch(const std::string& id);

public:
    QTabBar* readerTabs = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* inputCombo = nullptr;
    Btn* startButton = nullptr;
    Btn* freezeButton = nullptr;
    QDoubleSpinBox* rateSpin = nullptr;
    QSpinBox* stableSpin = nullptr;
    QComboBox* scoreboardCombo = nullptr;
    QCheckBox* followClockCheck = nullptr;
    QLabel* statusLabel = nullptr;
    PictureView* pictureView = nullptr;
    QTableWidget* regionTable = nullptr;
    QGroupBox* regionBox = nullptr;
    QLineEdit* regionNameEdit = nullptr;
    QComboBox* kindCombo = nullptr;
    QComboBox* channelCombo = nullptr;
    QComboBox* polarityCombo = nullptr;
    QCheckBox* autoThresholdCheck = nullptr;
    QSpinBox* thresholdSpin = nullptr;
    QSpinBox* digitsSpin = nullptr;
    QDoubleSpinBox* skewSpin = nullptr;
    QSpinBox* joinGapsSpin = nullptr;
    QComboBox* languageCombo = nullptr;
    QComboBox* fieldCombo = nullptr;
    QSpinBox* minConfidenceSpin = nullptr;
    QCheckBox* gateCheck = nullptr;
    QLabel* digitsLabel = nullptr;
    QLabel* slantLabel = nullptr;
    QLabel* joinGapsLabel = nullptr;
    QLabel* languageLabel = nullptr;
    QLabel* cropLabel = nullptr;
    QLabel* readLabel = nullptr;
    QLabel* detailLabel = nullptr;
    QLabel* ocrNoteLabel = nullptr;
    // The selection is held as ids, which survive a reload of the readers. Both are corrected when
    // they point to nothing: currentReader falls back to the first reader, and refresh to the
    // first region.
    std::string readerId;
    std::string regionId;
    // Kept apart from readerId so that a watch is ended with the same id it was begun with, even
    // after the selection has moved on. Empty means that no watch is held.
    std::string watchedId;
    // The inputs as they were when the two input lists were last filled; refreshInputLists
    // compares against it to leave unchanged lists alone.
    std::string inputsKey;
    // Region, read time and picture that the thumbnails and the detail text were last made for.
    // refreshDetail skips its work while all three are the same; the time starts at -1, so that no
    // real reading matches it at first.
    std::string thumbKey;
    double thumbTime = -1;
    qint64 thumbImageKey = 0;
    qint64 shownImageKey = 0;
    // True while code fills the controls. Spin boxes and check boxes signal a change made by code
    // just as one made by the user, and the handlers check this flag so that filling the form does
    // not write back to the store or ask for reads.
    bool loading = false;
    // Guards refresh against being entered again from a signal raised while it runs.
    bool refreshing = false;

private:
    QPushButton* addReaderButton_ = nullptr;
    QPushButton* removeReaderButton_ = nullptr;
    QPushButton* testAllButton_ = nullptr;
    QPushButton* detectButton_ = nullptr;
    QPushButton* testButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
};

QPointer<OcrWindow>& theWindow()
{
    // One window per process. The QPointer turns null by itself when the window is deleted, so the
    // callers need no notice of that.
    static QPointer<OcrWindow> window;
    return window;
}

// ---- Building

OcrWindow::OcrWindow(const std::string& id)
    : Window(QStringLiteral("Scoreboard OCR"), 1240, 760, MainWindow::instance(), true)
{
    hideFooter();
    setSizeGripEnabled(true);
    bodyLayout->setSpacing(6);
    buildReaderRows(bodyLayout);

    statusLabel = plainLabel();
    statusLabel->setWordWrap(true);
    statusLabel->setStyleSheet(kGrey);
    bodyLayout->addWidget(statusLabel);

    auto* splitter = new QSplitter(Qt::Horizontal);
    pictureView = new PictureView;
    splitter->addWidget(pictureView);
    splitter->addWidget(buildRightPanel());
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({720, 480});
    bodyLayout->addWidget(splitter, 1);

    QLabel* help = plainLabel(QStringLiteral(
        "Drag on the picture to add a region; drag a region to move it, its corners to resize it; Delete removes it. "
        "Freeze holds the picture while you draw. Start publishes the values: to the Data Source of the reader (Data "
        "Sources Manager \u25B8 Bindings: bind Title fields to its columns, one column per region) and, with a "
        "Scoreboard field, straight into the Scoreboard input."));
    help->setWordWrap(true);
    help->setStyleSheet(kGrey);
    bodyLayout->addWidget(help);

    ocrNoteLabel = plainLabel(QString::fromStdString(textRecognitionNote()));
    ocrNoteLabel->setWordWrap(true);
    ocrNoteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ocrNoteLabel->setStyleSheet(QStringLiteral("color:#FFB300;"));
    // An empty note means there is nothing to say, and the label would otherwise still take up a
    // line. refreshStatus repeats this whenever the text changes.
    ocrNoteLabel->setVisible(!ocrNoteLabel->text().isEmpty());
    bodyLayout->addWidget(ocrNoteLabel);

    // Named for the test harness, which finds controls by object name.
    pictureView->setObjectName(QStringLiteral("pictureView"));
    regionBox->setObjectName(QStringLiteral("regionBox"));
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    cropLabel->setObjectName(QStringLiteral("cropLabel"));
    ocrNoteLabel->setObjectName(QStringLiteral("ocrNoteLabel"));
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Enter finishes a name field; in a dialog it would also press a button.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The handlers use the controls made above, so the wiring comes after all of them are built,
    // and before the first refresh fills them.
    wire();
    // A partial refresh: the region form is not refilled on a store change, since the change may
    // come from that very form while the user is still typing in it.
    connect(&Store::instance(), &Store::changed, this, [this] { refresh(false); });
    // A child of the window, so the ticks end when the window is deleted and the lambda cannot
    // outlive it.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { refreshStatus(); });
    timer->start(kStatusEveryMs);

    readerId = id;
    const std::vector<OcrReader> readers = loadReaders();
    // Without an id the first reader is shown. With no readers at all one is made, whatever id was
    // passed in, so the form opens with something to edit.
    if (readerId.empty() && !readers.empty())
        readerId = readers.front().id;
    if (readers.empty()) {
        const OcrReader made = newReader();
        addReader(made);
        readerId = made.id;
    }
    watchedId = readerId;
    watchReader(watchedId, true);
    // A closed window waits for its deletion until the event loop it was
    // closed from is back; its watch ends with the close already.
    connect(this, &QDialog::finished, this, [this] { watch(std::string()); });
    refresh(true);
}

OcrWindow::~OcrWindow()
{
    // Closing has already ended the watch and emptied watchedId through the `finished` handler.
    // The test keeps the watch from being ended twice, and still ends it for a window deleted
    // without a close.
    if (!watchedId.empty())
        watchReader(watchedId, false);
}

void OcrWindow::buildReaderRows(QVBoxLayout* body)
{
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setSpacing(6);
    readerTabs = new QTabBar;
    readerTabs->setExpanding(false);
    readerTabs->setDrawBase(false);
    tabsRow->addWidget(readerTabs, 1);
    auto* add = new Btn(QString(), QStringLiteral("Add a reader (another input / scoreboard)"));
    add->setIcon(makeIcon(QStringLiteral("plus"), QColor("#D8DADD"), 16));
    addReaderButton_ = add;
    tabsRow->addWidget(add);
    removeReaderButton_ = new QPushButton(QStringLiteral("Remove Reader"));
    tabsRow->addWidget(removeReaderButton_);
    body->addLayout(tabsRow);

    auto* form = new QHBoxLayout;
    form->setSpacing(6);
    form->addWidget(new QLabel(QStringLiteral("Name")));
    nameEdit = new QLineEdit;
    nameEdit->setFixedWidth(150);
    nameEdit->setToolTip(QStringLiteral("Reader name: the Data Source of its values has it, and functions take it as Value"));
    form->addWidget(nameEdit);
    form->addWidget(new QLabel(QStringLiteral("Input")));
    inputCombo = new QComboBox;
    inputCombo->setMinimumWidth(200);
    inputCombo->setToolTip(
        QStringLiteral("The input that shows the scoreboard (camera, NDI, capture card, video file \u2026)"));
    form->addWidget(inputCombo, 1);
    startButton = new Btn(QStringLiteral("Start"),
                          QStringLiteral("Start reading: the values go to the reader's Data Source (Title fields bound "
                                         "to it) and the Scoreboard. Stopped, nothing is published (ScoreOCRStart / "
                                         "ScoreOCRStop)"));
    startButton->setFixedWidth(70);
    form->addWidget(startButton);
    freezeButton = new Btn(QStringLiteral("Freeze"),
                           QStringLiteral("Hold the current picture: draw the regions on a still frame (ScoreOCRFreeze)"));
    freezeButton->setFixedWidth(70);
    form->addWidget(freezeButton);
    testAllButton_ = new QPushButton(QStringLiteral("Test All"));
    testAllButton_->setToolTip(QStringLiteral("Read all regions once now (published only while the reader is started)"));
    form->addWidget(testAllButton_);
    form->addSpacing(8);
    form->addWidget(new QLabel(QStringLiteral("Rate")));
    rateSpin = new QDoubleSpinBox;
    // Qt fits a value to this range and to one decimal when it is set. refresh sets it under
    // `loading`, so a stored rate of 0.2 shows as 0.5 without being rewritten; the stored value
    // changes once the user edits the box.
    rateSpin->setRange(0.5, 30);
    rateSpin->setDecimals(1);
    rateSpin->setSingleStep(1);
    rateSpin->setSuffix(QStringLiteral(" /s"));
    rateSpin->setToolTip(QStringLiteral("Reads per second of all regions. Text and printed figures are recognised again "
                                        "only when their picture changed (a running clock), so a big board keeps up"));
    form->addWidget(rateSpin);
    form->addWidget(new QLabel(QStringLiteral("Stable reads")));
    stableSpin = new QSpinBox;
    stableSpin->setRange(1, 10);
    stableSpin->setToolTip(QStringLiteral(
        "A value is published once it reads the same this many times in a row (2 or more keeps out misreads while the "
        "board changes). A running clock is published at every step: a time that follows on from the last one needs "
        "no repeat"));
    form->addWidget(stableSpin);
    form->addSpacing(8);
    form->addWidget(new QLabel(QStringLiteral("Scoreboard")));
    scoreboardCombo = new QComboBox;
    scoreboardCombo->setMinimumWidth(150);
    scoreboardCombo->setToolTip(QStringLiteral("Scoreboard input whose fields the regions drive (their Scoreboard field)"));
    form->addWidget(scoreboardCombo);
    followClockCheck = new QCheckBox(QStringLiteral("Follow clock"));
    followClockCheck->setToolTip(
        QStringLiteral("Start and stop the Scoreboard's game clock as the read clock runs and stands"));
    form->addWidget(followClockCheck);
    body->addLayout(form);
}

QWidget* OcrWindow::buildRightPanel()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The rows follow the order of the reader's regions, and the selection handler relies on that.
    // Columns 0 and 1 are written by refreshRegionRows, columns 2 to 4 by refreshStatus on the
    // timer.
    regionTable = new QTableWidget(0, 5);
    regionTable->setHorizontalHeaderLabels(
        {QStringLiteral("Region"), QStringLiteral("Kind"), QStringLiteral("Published"), QStringLiteral("Read"),
         QStringLiteral("Conf.")});
    regionTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    regionTable->setSelectionMode(QAbstractItemView::SingleSelection);
    regionTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    regionTable->verticalHeader()->setVisible(false);
    regionTable->verticalHeader()->setDefaultSectionSize(20);
    regionTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    regionTable->setMinimumHeight(150);
    column->addWidget(regionTable, 1);
    regionBox = buildRegionBox();
    column->addWidget(regionBox);

    auto* thumbs = new QHBoxLayout;
    thumbs->setSpacing(6);
    cropLabel = new QLabel;
    // The fixed size also sets the scale of the picture put here: refreshDetail fits the crop into
    // it less 4 pixels, which is 216 x 106.
    cropLabel->setFixedSize(220, 110);
    cropLabel->setAlignment(Qt::AlignCenter);
    cropLabel->setStyleSheet(QStringLiteral("background:#141618;"));
    cropLabel->setToolTip(QStringLiteral("The region in the picture"));
    readLabel = new QLabel;
    readLabel->setFixedSize(220, 110);
    readLabel->setAlignment(Qt::AlignCenter);
    readLabel->setToolTip(QStringLiteral("The region as it was read"));
    thumbs->addWidget(cropLabel);
    thumbs->addWidget(readLabel);
    thumbs->addStretch();
    column->addLayout(thumbs);
    detailLabel = new QLabel;
    // Unlike the labels made by plainLabel, this one reads its text as markup, so whatever
    // detailText returns is interpreted.
    detailLabel->setTextFormat(Qt::RichText);
    detailLabel->setWordWrap(true);
    detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(detailLabel);
    return panel;
}

QGroupBox* OcrWindow::buildRegionBox()
{
    auto* box = new QGroupBox(QStringLiteral("Region"));
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    regionNameEdit = new QLineEdit;
    kindCombo = comboOf(kKindItems);
    channelCombo = comboOf(kChannelItems);
    polarityCombo = comboOf(kPolarityItems);
    polarityCombo->setToolTip(QStringLiteral(
        "The characters: light (an LED board, white names on a bar) or dark (black figures in a white box). Auto finds "
        "it in every read for text and printed figures; 7-segment digits take Auto as light"));
    autoThresholdCheck = new QCheckBox(QStringLiteral("Auto"));
    thresholdSpin = new QSpinBox;
    // The range leaves out 0, because a stored threshold of 0 stands for automatic and is written
    // by the check box alone. The 128 here is also what fillRegionForm shows for an automatic
    // region, so unticking Auto starts from the middle.
    thresholdSpin->setRange(1, 254);
    thresholdSpin->setValue(128);
    thresholdSpin->setEnabled(false);
    digitsSpin = new QSpinBox;
    digitsSpin->setRange(0, 9);
    // Qt shows the special text in place of the range's minimum, so a stored 0 reads as "Any".
    digitsSpin->setSpecialValueText(QStringLiteral("Any"));
    digitsSpin->setToolTip(QStringLiteral("Digits read (the rightmost ones); Any = all"));
    skewSpin = new QDoubleSpinBox;
    skewSpin->setRange(-25, 25);
    skewSpin->setDecimals(1);
    skewSpin->setSingleStep(1);
    skewSpin->setSuffix(QStringLiteral("\u00B0"));
    skewSpin->setToolTip(QStringLiteral("Slant of the digits: + = their tops lean right"));
    detectButton_ = new QPushButton(QStringLiteral("Detect"));
    detectButton_->setToolTip(QStringLiteral("Find the slant of the digits in the picture"));
    joinGapsSpin = new QSpinBox;
    joinGapsSpin->setRange(-1, 12);
    // Here the minimum is -1, so that "Auto" is told apart from a real setting of 0.
    joinGapsSpin->setSpecialValueText(QStringLiteral("Auto"));
    joinGapsSpin->setToolTip(QStringLiteral("Joins LED dots and segment gaps (larger for coarse LED boards)"));
    languageCombo = comboOf(kLanguageItems);
    fieldCombo = fieldComboBox();
    fieldCombo->setToolTip(QStringLiteral(
        "A field of the Scoreboard input this region also drives. Title inputs take the values from the reader's Data "
        "Source (Data Sources \u25B8 Bindings), whatever this is set to"));
    minConfidenceSpin = new QSpinBox;
    // Shown in percent but stored as a fraction from 0 to 1; the handler divides by 100 and
    // fillRegionForm multiplies.
    minConfidenceSpin->setRange(0, 100);
    minConfidenceSpin->setSuffix(QStringLiteral(" %"));
    minConfidenceSpin->setToolTip(QStringLiteral("Reads less sure than this are not published"));
    testButton_ = new QPushButton(QStringLiteral("Test"));
    removeButton_ = new QPushButton(QStringLiteral("Remove"));
    gateCheck = new QCheckBox(QStringLiteral("Board check"));
    gateCheck->setToolTip(QStringLiteral(
        "Publish the reader's values only while this region reads: draw it on a heading of the board (\"\u0412\u0420\u0415"
        "\u041C\u042F \u0417\u0410\u041F\u041B\u042B\u0412\u0410\"). While the picture shows something else (the pool "
        "between heats) nothing is published, so no \"SEIKO\" read off a starting block gets into the titles. Text that "
        "is not on the board, such as a timer over the pictures of the pool, goes in a reader of its own"));
    // These four labels are members, unlike the others in the grid, because fillRegionForm greys
    // them out together with their controls when the kind changes.
    digitsLabel = new QLabel(QStringLiteral("Digits"));
    slantLabel = new QLabel(QStringLiteral("Slant"));
    joinGapsLabel = new QLabel(QStringLiteral("Join gaps"));
    languageLabel = new QLabel(QStringLiteral("Language"));

    grid->addWidget(new QLabel(QStringLiteral("Name")), 0, 0);
    grid->addWidget(regionNameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Kind")), 0, 2);
    grid->addWidget(kindCombo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Colour")), 1, 0);
    grid->addWidget(channelCombo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Characters")), 1, 2);
    grid->addWidget(polarityCombo, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Threshold")), 2, 0);
    auto* thresholdRow = new QHBoxLayout;
    thresholdRow->setSpacing(4);
    thresholdRow->addWidget(autoThresholdCheck);
    thresholdRow->addWidget(thresholdSpin, 1);
    grid->addLayout(thresholdRow, 2, 1);
    grid->addWidget(digitsLabel, 2, 2);
    grid->addWidget(digitsSpin, 2, 3);
    grid->addWidget(slantLabel, 3, 0);
    auto* slantRow = new QHBoxLayout;
    slantRow->setSpacing(4);
    slantRow->addWidget(skewSpin, 1);
    slantRow->addWidget(detectButton_);
    grid->addLayout(slantRow, 3, 1);
    grid->addWidget(joinGapsLabel, 3, 2);
    grid->addWidget(joinGapsSpin, 3, 3);
    grid->addWidget(languageLabel, 4, 0);
    grid->addWidget(languageCombo, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Scoreboard field")), 5, 0);
    grid->addWidget(fieldCombo, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Min. confidence")), 5, 2);
    grid->addWidget(minConfidenceSpin, 5, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testButton_);
    buttons->addWidget(removeButton_);
    buttons->addSpacing(12);
    buttons->addWidget(gateCheck);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 4);
    return box;
}

// ---- Wiring and handlers

void OcrWindow::wire()
{
    // Two sorts of signals are used below. `activated` and `clicked` come from the user, so those
    // handlers mostly need no guard. `valueChanged`, `toggled` and selection changes also come
    // from code, so their handlers test `loading`, either themselves or through
    // editSelectedRegion.
    connect(addReaderButton_, &QPushButton::clicked, this, [this] {
        const OcrReader made = newReader();
        addReader(made);
        selectReader(made.id);
    });
    connect(removeReaderButton_, &QPushButton::clicked, this, [this] { removeCurrentReader(); });
    connect(readerTabs, &QTabBar::currentChanged, this, [this](int index) {
        // Qt reports index -1 when the last tab goes. The reader's id is read from the tab's data
        // and not worked out from the index.
        if (index >= 0 && !loading)
            selectReader(readerTabs->tabData(index).toString().toStdString());
    });
    connect(nameEdit, &QLineEdit::editingFinished, this, [this] {
        // editingFinished comes on Enter and again when the field loses the focus. A blank name is
        // not stored, and the old name returns with a later refresh once the field is without
        // focus.
        const std::string name = nameEdit->text().trimmed().toStdString();
        if (!name.empty())
            editReader([name](OcrReader& r) { r.name = name; });
    });
    connect(inputCombo, &QComboBox::activated, this, [this](int index) {
        // The first item has an empty key, so choosing it takes the input away from the reader.
        // The freeze is lifted afterwards because the held picture belongs to the former input.
        const std::string key = comboValue(inputCombo, index).toStdString();
        editReader([key](OcrReader& r) { r.input = key; });
        setFrozen(readerId, false);
    });
    connect(startButton, &QPushButton::clicked, this, [this] {
        // The state is read from the store at the click and not from the button, so a reader
        // started or stopped elsewhere in the meantime is toggled from its real state.
        if (const std::optional<OcrReader> reader = currentReader())
            setRunning(reader->id, !reader->running);
        refresh(false);
    });
    connect(freezeButton, &QPushButton::clicked, this, [this] {
        setFrozen(readerId, !isFrozen(readerId));
        refresh(false);
    });
    // An empty region id asks for all regions of the reader.
    connect(testAllButton_, &QPushButton::clicked, this, [this] { testRead(std::string()); });
    connect(rateSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (!loading)
            editReader([value](OcrReader& r) { r.rate = value; });
    });
    connect(stableSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (!loading)
            editReader([value](OcrReader& r) { r.stableReads = value; });
    });
    connect(scoreboardCombo, &QComboBox::activated, this, [this](int index) {
        const std::string key = comboValue(scoreboardCombo, index).toStdString();
        editReader([key](OcrReader& r) { r.scoreboard = key; });
    });
    connect(followClockCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!loading)
            editReader([on](OcrReader& r) { r.followClock = on; });
    });
    connect(regionTable, &QTableWidget::itemSelectionChanged, this, [this] {
        // Selections made by syncRegionSelection come under `loading` and stop here; without that,
        // selecting a row from code would fill the form a second time.
        if (loading)
            return;
        const std::optional<OcrReader> reader = currentReader();
        const int row = regionTable->currentRow();
        // The current row is -1 when there is none, and the table may be behind the store by a
        // region or two until the next refresh, so the row is checked against the fresh list
        // before it is used as an index.
        if (!reader || row < 0 || row >= int(reader->regions.size()))
            return;
        regionId = reader->regions[std::size_t(row)].id;
        pictureView->selectedId = regionId;
        pictureView->update();
        fillRegionForm();
    });
    connect(regionNameEdit, &QLineEdit::editingFinished, this, [this] { renameRegion(); });

    // The combo boxes of the region store their item's data and read again.
    const auto comboEdit = [this](QComboBox* combo, std::string OcrRegion::*field, bool refill) {
        // The connected lambda outlives this call, so it copies the combo box pointer, the member
        // pointer and the flag. Only the kind asks for a refill, because it decides which of the
        // other controls are enabled.
        connect(combo, &QComboBox::activated, this, [this, combo, field, refill](int index) {
            const std::string value = comboValue(combo, index).toStdString();
            editSelectedRegion([field, value](OcrRegion& r) { r.*field = value; }, true);
            if (refill)
                fillRegionForm();
        });
    };
    comboEdit(kindCombo, &OcrRegion::kind, true);
    comboEdit(channelCombo, &OcrRegion::channel, false);
    comboEdit(languageCombo, &OcrRegion::language, false);
    connect(polarityCombo, &QComboBox::activated, this, [this](int index) {
        const std::string value = comboValue(polarityCombo, index).toStdString();
        // Polarity has a handler of its own because it sets two members: "Dark" also sets
        // `invert`, while "Light" and "Auto" clear it. Both change in one edit, so no reader is
        // stored with the two in disagreement.
        editSelectedRegion([value](OcrRegion& r) {
            r.polarity = value;
            r.invert = value == "Dark";
        }, true);
    });
    connect(fieldCombo, &QComboBox::activated, this, [this](int index) {
        if (loading || regionId.empty())
            return;
        const std::string value = comboValue(fieldCombo, index).toStdString();
        // The target field does not change how the picture is read, so it is stored without a test
        // read.
        editRegion(regionId, [value](OcrRegion& r) { r.field = value; });
    });
    connect(autoThresholdCheck, &QCheckBox::toggled, this, [this](bool automatic) {
        // Enabling the box comes before the guard in editSelectedRegion and so also works while
        // the form is being filled. Ticking stores 0; unticking stores what the spin box holds,
        // for instance 128.
        thresholdSpin->setEnabled(!automatic);
        const int value = automatic ? 0 : thresholdSpin->value();
        editSelectedRegion([value](OcrRegion& r) { r.threshold = value; }, true);
    });
    connect(thresholdSpin, &QSpinBox::valueChanged, this, [this](int value) {
        // While Auto is ticked the stored threshold has to stay 0, so a change of the spin box is
        // not passed on.
        if (!autoThresholdCheck->isChecked())
            editSelectedRegion([value](OcrRegion& r) { r.threshold = value; }, true);
    });
    // The member pointer says which setting the spin box writes, and every such change is followed
    // by a test read. The `loading` test is inside editSelectedRegion.
    const auto intEdit = [this](QSpinBox* spin, int OcrRegion::*field) {
        connect(spin, &QSpinBox::valueChanged, this,
                [this, field](int value) { editSelectedRegion([field, value](OcrRegion& r) { r.*field = value; }, true); });
    };
    intEdit(digitsSpin, &OcrRegion::digits);
    intEdit(joinGapsSpin, &OcrRegion::joinGaps);
    connect(skewSpin, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { editSelectedRegion([value](OcrRegion& r) { r.skew = value; }, true); });
    connect(minConfidenceSpin, &QSpinBox::valueChanged, this, [this](int percent) {
        if (loading || regionId.empty())
            return;
        // 65 percent is stored as 0.65. The read itself is unaffected, so no test read follows.
        editRegion(regionId, [percent](OcrRegion& r) { r.minConfidence = percent / 100.0; });
    });
    connect(gateCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (loading || regionId.empty())
            return;
        editRegion(regionId, [on](OcrRegion& r) { r.gate = on; });
    });
    connect(detectButton_, &QPushButton::clicked, this, [this] {
        if (regionId.empty())
            return;
        // The answer may come after the user has selected another region, hence the copy of the id
        // asked for. setValue then stores the slant and reads again through the spin box's own
        // handler, within its limits of -25 to 25 degrees.
        estimateSkewLater(readerId, regionId, this, [this, asked = regionId](double skew) {
            if (regionId == asked)  // the region shown still
                skewSpin->setValue(skew);
        });
    });
    connect(testButton_, &QPushButton::clicked, this, [this] {
        if (!regionId.empty())
            testRead(regionId);
    });
    connect(removeButton_, &QPushButton::clicked, this, [this] {
        // The button goes through the picture's callback, so both ways of deleting a region end in
        // deleteRegion.
        if (!regionId.empty() && pictureView->onDelete)
            pictureView->onDelete(regionId);
    });

    // The picture has already changed its own selection here, so the form and the table row are
    // what is left to bring in line. A click in the table takes the opposite way and updates the
    // picture.
    pictureView->onSelect = [this](const std::string& id) {
        regionId = id;
        fillRegionForm();
        syncRegionSelection();
    };
    pictureView->onDrawn = [this](QRectF rect) { addRegionAt(rect); };
    pictureView->onMoved = [this](const std::string& id, QRectF rect) {
        // All four numbers are written in one edit, so that a reader running meanwhile does not
        // get a half-moved rectangle. The read after it shows at once what the new place gives.
        editRegion(id, [rect](OcrRegion& r) {
            r.x = rect.left();
            r.y = rect.top();
            r.w = rect.width();
            r.h = rect.height();
        });
        testRead(id);
    };
    pictureView->onDelete = [this](const std::string& id) { deleteRegion(id); };
}

void OcrWindow::editReader(const std::function<void(OcrReader&)>& change)
{
    // The way to the store for the form's edits. With no reader selected it does nothing.
    if (!readerId.empty())
        updateReader(readerId, change, true);
}

void OcrWindow::editRegion(const std::string& id, const std::function<void(OcrRegion&)>& change)
{
    // The lambda refers to `id` and `change` by reference, so it has to run before updateReader
    // returns. An id that is no longer in the reader matches nothing and changes no region.
    editReader([&](OcrReader& reader) {
        for (OcrRegion& region : reader.regions)
            if (region.id == id)
                change(region);
    });
}

void OcrWindow::editSelectedRegion(const std::function<void(OcrRegion&)>& change, bool readAgain)
{
    // The common guard of the region's controls: changes caused by filling the form end here, as
    // do those made with no region selected.
    if (loading || regionId.empty())
        return;
    // The read is asked for by ids alone, so the new setting must be in the store first; in the
    // other order the test would show the old setting.
    editRegion(regionId, change);
    if (readAgain)
        testRead(regionId);
}

void OcrWindow::testRead(const std::string& id)
{
    // The read ends later, when this window may have been deleted. The callback therefore holds a
    // QPointer, which is null by then, and not `this`.
    requestRead(readerId, id, [window = QPointer<OcrWindow>(this)] {
        if (window)
            window->refresh(false);
    });
}

void OcrWindow::renameRegion()
{
    const QString typed = regionNameEdit->text().trimmed();
    if (typed.isEmpty() || loading || regionId.empty())
        return;
    const std::optional<OcrReader> reader = currentReader();
    if (!reader)
        return;
    const std::string name = typed.toStdString();
    // editingFinished also comes when the focus leaves an untouched field, so the warning needs
    // both a changed name and a clash. With another region named "TIME", typing "Time" warns once,
    // and leaving the field again does not.
    bool changes = false;
    bool taken = false;
    for (const OcrRegion& region : reader->regions) {
        if (region.id == regionId)
            changes = changes || region.name != name;
        else
            taken = taken || QString::fromStdString(region.name).compare(typed, Qt::CaseInsensitive) == 0;
    }
    // A warning and no refusal: the name is stored below in either case. Nothing is read again, as
    // a name does not affect the reading.
    if (changes && taken)
        showToast(QStringLiteral("Another region is already named %1: the Data Source gets a column %1_ for one of them")
                      .arg(typed),
                  5000);
    editSelectedRegion([name](OcrRegion& r) { r.name = name; }, false);
}

void OcrWindow::addRegionAt(QRectF rect)
{
    const std::optional<OcrReader> reader = currentReader();
    if (!reader)
        return;
    // The selected region, or without one the last in the list, is handed to newRegion as the
    // source; there is none for the first region of a reader. It is a copy, independent of the
    // reader loaded above.
    std::optional<OcrRegion> source;
    if (const OcrRegion* selected = findRegion(*reader, regionId))
        source = *selected;
    else if (!reader->regions.empty())
        source = reader->regions.back();
    OcrRegion region = newRegion(*reader, source);
    const QRectF safe = unitRect(rect.x(), rect.y(), rect.width(), rect.height());
    region.x = safe.x();
    region.y = safe.y();
    region.w = safe.width();
    region.h = safe.height();
    // Stored before it is selected: refresh replaces a selected id that it cannot find in the
    // reader by the first region's, so in the other order the new region would lose the selection.
    editReader([&region](OcrReader& r) { r.regions.push_back(region); });
    regionId = region.id;
    pictureView->selectedId = regionId;
    // A full refresh, because the form has to show the new region's settings. The read comes last,
    // once the region is in the store.
    refresh(true);
    testRead(region.id);
}

void OcrWindow::deleteRegion(const std::string& id)
{
    editReader([&id](OcrReader& r) {
        std::erase_if(r.regions, [&id](const OcrRegion& region) { return region.id == id; });
    });
    // Whichever region was deleted, the selection is emptied, and refresh then picks the first one
    // left, or none.
    regionId.clear();
    pictureView->selectedId.clear();
    refresh(true);
}

void OcrWindow::removeCurrentReader()
{
    const std::optional<OcrReader> reader = currentReader();
    if (!reader)
        return;
    const QString question =
        QStringLiteral("Remove the reader %1 and its regions?").arg(QString::fromStdString(reader->name));
    // Nothing has been changed up to here, so a refusal leaves the window as it was.
    if (!confirmQuestion(question, QStringLiteral("Kavren")))
        return;
    // `reader` is a copy, so its id stays good for the removal below although selectReader moves
    // readerId. Emptying readerId afterwards lets currentReader settle on the first of the
    // remaining readers.
    selectReader(std::string());
    removeReader(reader->id);
    readerId.clear();
    refresh(true);
}

// ---- The current reader and the refresh

void OcrWindow::watch(const std::string& id)
{
    // The old watch ends before the new one begins, and an empty id just ends it, which is what
    // closing the window uses.
    if (!watchedId.empty())
        watchReader(watchedId, false);
    watchedId = id;
    if (!watchedId.empty())
        watchReader(watchedId, true);
}

void OcrWindow::selectReader(const std::string& id)
{
    // Choosing the shown reader again keeps its region selection. An empty id passes on purpose:
    // it means "whichever is first", and refresh resolves it through currentReader.
    if (id == readerId && !id.empty())
        return;
    readerId = id;
    // Region ids belong to one reader, so the selection is dropped before the refresh, which then
    // picks the new reader's first region.
    regionId.clear();
    pictureView->selectedId.clear();
    watch(id);
    refresh(true);
}

std::optional<OcrReader> OcrWindow::currentReader()
{
    // More than a plain getter: when readerId is not found, the first reader becomes the selected
    // one and the watch moves along. The result is a copy, so changing it does not reach the
    // store; edits go through editReader.
    std::vector<OcrReader> readers = loadReaders();
    for (OcrReader& reader : readers)
        if (reader.id == readerId)
            return std::move(reader);
    // With no readers at all readerId and the watch are left as they are, and the callers treat
    // the empty result as "nothing to show".
    if (readers.empty())
        return std::nullopt;
    readerId = readers.front().id;
    if (watchedId != readerId)
        watch(readerId);
    return std::move(readers.front());
}

void OcrWindow::refreshInputLists()
{
    const std::vector<InputState>& inputs = Store::instance().state.inputs;
    // The lists are rebuilt only when this text differs, so that a store change that does not
    // touch the inputs leaves an open list alone. An input with key "a", number 2 and title "Cam"
    // adds "a|2Cam;".
    std::string key;
    for (const InputState& input : inputs)
        key += input.key + "|" + std::to_string(input.number) + input.title + ";";
    if (key == inputsKey)
        return;
    inputsKey = key;
    // Clearing loses the current choices; refresh selects them again right after this call, so
    // another caller would have to do the same.
    inputCombo->clear();
    scoreboardCombo->clear();
    // Item 0 of both lists has an empty key, the value of a reader that has nothing chosen.
    // selectData also ends on it for an input that no longer exists.
    inputCombo->addItem(QStringLiteral("(Choose the input that shows the scoreboard)"), QString());
    scoreboardCombo->addItem(QStringLiteral("First Scoreboard input"), QString());
    for (const InputState& input : inputs) {
        const QString text = QStringLiteral("%1  %2").arg(input.number).arg(QString::fromStdString(input.title));
        // An input appears in one of the two lists, chosen by the role of its kind, so a
        // Scoreboard input is not offered as a picture to read from.
        QComboBox* combo = inputKind(input.type).role == InputRole::Scoreboard ? scoreboardCombo : inputCombo;
        combo->addItem(text, QString::fromStdString(input.key));
    }
}

void OcrWindow::refreshRegionRows(const OcrReader& reader)
{
    const int count = int(reader.regions.size());
    // Setting the count keeps the rows that stay, with their selection; clearing the table at
    // every store change would lose it.
    if (regionTable->rowCount() != count)
        regionTable->setRowCount(count);
    const bool present = scoreboardPresent(reader);
    for (int row = 0; row < count; ++row) {
        const OcrRegion& region = reader.regions[std::size_t(row)];
        const RegionCell text = regionCell(region, present);
        setCellText(regionTable, row, 0, text.text);
        if (cell(regionTable, row, 0)->toolTip() != text.toolTip)
            cell(regionTable, row, 0)->setToolTip(text.toolTip);
        // Any kind other than the two number kinds is shown as Text, so an unknown stored kind
        // does not leave the cell blank.
        setCellText(regionTable, row, 1, region.kind == "Digits" || region.kind == "Number"
                                             ? QString::fromStdString(region.kind)
                                             : QStringLiteral("Text"));
    }
}

void OcrWindow::refresh(bool full)
{
    // Filling the controls below can raise signals that lead back here. The inner call returns at
    // once, and the outer one finishes with the readers it has loaded.
    if (refreshing)
        return;
    loading = true;
    refreshing = true;
    const std::vector<OcrReader> readers = loadReaders();
    // This may move readerId to the first reader, so it comes before the tabs are marked and the
    // regions are looked up.
    const std::optional<OcrReader> reader = currentReader();
    {
        // Adding, removing and choosing tabs would each report a new current tab and so select
        // another reader halfway through.
        const QSignalBlocker blocker(readerTabs);
        // Tabs are reused by position and not rebuilt: with 3 tabs and 2 readers the last tab
        // goes, and the loop below gives the other two the name and id of readers 0 and 1.
        while (readerTabs->count() > int(readers.size()))
            readerTabs->removeTab(readerTabs->count() - 1);
        while (readerTabs->count() < int(readers.size()))
            readerTabs->addTab(QString());
        for (int i = 0; i < int(readers.size()); ++i) {
            const OcrReader& r = readers[std::size_t(i)];
            const QString text = QString::fromStdString(r.name) + (r.running ? QStringLiteral("  \u25CF") : QString());
            if (readerTabs->tabText(i) != text)
                readerTabs->setTabText(i, text);
            readerTabs->setTabData(i, QString::fromStdString(r.id));
            if (reader && r.id == reader->id)
                readerTabs->setCurrentIndex(i);
        }
    }
    regionBox->setEnabled(reader.has_value());
    if (reader) {
        // A name being typed is not overwritten by a store change. The rate and the stable reads
        // are held back in the same way; the combo boxes need no such test, as they store at the
        // moment of choice.
        if (!nameEdit->hasFocus())
            nameEdit->setText(QString::fromStdString(reader->name));
        refreshInputLists();
        selectData(inputCombo, reader->input);
        selectData(scoreboardCombo, reader->scoreboard);
        if (!rateSpin->hasFocus())
            rateSpin->setValue(reader->rate);
        if (!stableSpin->hasFocus())
            stableSpin->setValue(reader->stableReads);
        followClockCheck->setChecked(reader->followClock);
        startButton->setOn(reader->running);
        startButton->setText(reader->running ? QStringLiteral("Stop") : QStringLiteral("Start"));
        freezeButton->setOn(isFrozen(reader->id));
        refreshRegionRows(*reader);
        // Covers a region deleted elsewhere and a newly chosen reader alike: an id without a
        // region becomes the first region's, or empty when there are none.
        if (!findRegion(*reader, regionId))
            regionId = reader->regions.empty() ? std::string() : reader->regions.front().id;
        pictureView->selectedId = regionId;
        syncRegionSelection();
    } else {
        regionTable->setRowCount(0);
        regionId.clear();
        pictureView->selectedId.clear();
    }
    // Both flags end before the form is filled; fillRegionForm sets `loading` for itself.
    loading = false;
    refreshing = false;
    if (full)
        fillRegionForm();
    refreshStatus();
}

void OcrWindow::fillRegionForm()
{
    const std::optional<OcrReader> reader = currentReader();
    const OcrRegion* region = reader ? findRegion(*reader, regionId) : nullptr;
    regionBox->setEnabled(region != nullptr);
    // Without a region the form is disabled and the detail emptied, since they would otherwise go
    // on showing the region selected before.
    if (!region) {
        detailLabel->clear();
        cropLabel->clear();
        readLabel->clear();
        return;
    }
    // The former state is put back at the end, not plain false, so a call from inside another load
    // does not switch the handlers on too early.
    const bool wasLoading = loading;
    loading = true;
    regionNameEdit->setText(QString::fromStdString(region->name));
    selectData(kindCombo, region->kind);
    selectData(channelCombo, region->channel);
    selectData(polarityCombo, region->polarity);
    selectData(languageCombo, region->language);
    selectData(fieldCombo, region->field);
    // A stored 0 ticks Auto, disables the spin box and shows 128 in it; a stored 90 unticks Auto
    // and shows 90. The handlers these calls raise are stopped by `loading`, so the 128 is not
    // stored.
    autoThresholdCheck->setChecked(region->threshold <= 0);
    thresholdSpin->setEnabled(region->threshold > 0);
    thresholdSpin->setValue(region->threshold > 0 ? region->threshold : 128);
    digitsSpin->setValue(region->digits);
    // A value that is not finite is shown as 0, because a spin box cannot hold it. The stored one
    // stays until the user changes the box.
    skewSpin->setValue(std::isfinite(region->skew) ? region->skew : 0.0);
    joinGapsSpin->setValue(region->joinGaps);
    const double confidence = std::isfinite(region->minConfidence) ? region->minConfidence : 0.5;
    // Rounded and not cut: 0.29 * 100 is slightly below 29 in floating point and would become 28.
    // The clamp turns a stored 1.7 into 100, and a value that is not finite has become 50 already.
    minConfidenceSpin->setValue(int(std::lround(std::clamp(confidence, 0.0, 1.0) * 100)));
    gateCheck->setChecked(region->gate);
    const bool digits = region->kind == "Digits";
    // Slant, digit count and joined gaps matter to the "Digits" kind, the language to the others.
    // Unused controls are disabled and not hidden, and keep their stored values when the kind is
    // switched back.
    for (QWidget* widget : std::initializer_list<QWidget*>{digitsLabel, digitsSpin, slantLabel, skewSpin, joinGapsLabel,
                                                           joinGapsSpin})
        widget->setEnabled(digits);
    languageLabel->setEnabled(!digits);
    languageCombo->setEnabled(!digits);
    loading = wasLoading;
    refreshStatus();
}

void OcrWindow::syncRegionSelection()
{
    const std::optional<OcrReader> reader = currentReader();
    if (!reader)
        return;
    const bool wasLoading = loading;
    // selectRow reports a selection change like a click does, and its handler would fill the form
    // again; the flag keeps it quiet.
    loading = true;
    if (regionId.empty())
        regionTable->clearSelection();
    // A row that is current already is not selected again, as this runs on every refresh.
    for (int row = 0; row < int(reader->regions.size()); ++row)
        if (reader->regions[std::size_t(row)].id == regionId && regionTable->currentRow() != row)
            regionTable->selectRow(row);
    loading = wasLoading;
}

// ---- The status tick

void OcrWindow::refreshStatus()
{
    // The note follows the probe of the recognition engine, done at start-up.
    const QString note = QString::fromStdString(textRecognitionNote());
    if (note != ocrNoteLabel->text()) {
        ocrNoteLabel->setText(note);
        ocrNoteLabel->setVisible(!note.isEmpty());
    }
    const std::optional<OcrReader> reader = currentReader();
    if (!reader) {
        statusLabel->setText(QStringLiteral("Add a reader"));
        return;
    }
    const ReaderView* view = liveView(reader->id);
    // The reason given by the last failed start goes first, since it is the most exact; then a
    // missing input, and last the plain wait for a picture.
    if (view && !view->status.empty())
        pictureView->message = QString::fromStdString(view->status);
    else
        pictureView->message = reader->input.empty() ? QStringLiteral("Choose the input that shows the scoreboard")
                                                     : QStringLiteral("Waiting for the picture\u2026");
    // The frozen picture goes before the last display picture, as in the jobs, so the regions are
    // drawn over what is really being read.
    const QImage picture = !view ? QImage() : !view->frozen.isNull() ? view->frozen : view->display;
    // Qt's cacheKey changes with the image's contents, so equal keys save a repaint on most ticks.
    // The second test catches a view that holds a picture while there is none to show, or the
    // reverse.
    if (picture.cacheKey() != shownImageKey || picture.isNull() != pictureView->picture.isNull()) {
        shownImageKey = picture.cacheKey();
        pictureView->picture = picture;
        pictureView->update();
    }

    const int count = int(reader->regions.size());
    // The tick may see a region list that refresh has not yet put into the table, and the cells
    // below need their rows to exist.
    if (regionTable->rowCount() != count)
        regionTable->setRowCount(count);
    std::vector<ViewRegion> shown;
    shown.reserve(reader->regions.size());
    for (int row = 0; row < count; ++row) {
        const OcrRegion& region = reader->regions[std::size_t(row)];
        const RegionReading* reading = readingOf(view, region.id);
        shown.push_back(viewRegion(region, reading, reader->running));
        setCellText(regionTable, row, 2, reading ? QString::fromStdString(reading->value) : QString());
        setCellText(regionTable, row, 3, readCellText(reading));
        QTableWidgetItem* read = cell(regionTable, row, 3);
        // A reading that was not accepted is shown in red. The empty QVariant removes the colour
        // again, which returns the cell to the normal text colour.
        const QVariant colour = reading && !reading->accepted ? QVariant(QColor("#E0362C")) : QVariant();
        if (read->data(Qt::ForegroundRole) != colour)
            read->setData(Qt::ForegroundRole, colour);
        setCellText(regionTable, row, 4, reading ? confidenceText(reading->confidence) : QString());
    }
    // During a drag the stored rectangle is still the old one, as the new one arrives with
    // onMoved. Replacing the regions on a tick would pull the rectangle back under the mouse.
    if (pictureView->dragMode == PictureView::None) {
        pictureView->regions = std::move(shown);
        pictureView->update();
    }

    const StatusLine line = statusLine(*reader, view, isFrozen(reader->id));
    if (statusLabel->text() != line.text)
        statusLabel->setText(line.text);
    const QString style = QString::fromLatin1(line.amber ? kAmber : kGrey);
    // Setting a style sheet makes Qt work out the label's style anew, so it is done when the
    // colour really changes and not on each tick.
    if (statusLabel->styleSheet() != style)
        statusLabel->setStyleSheet(style);
    refreshDetail(*reader, view, picture);
}

void OcrWindow::refreshDetail(const OcrReader& reader, const ReaderView* view, const QImage& picture)
{
    const OcrRegion* region = findRegion(reader, regionId);
    if (!region)
        return;
    const RegionReading* reading = readingOf(view, region->id);
    if (!reading) {
        detailLabel->setText(QStringLiteral("Not read yet."));
        return;
    }
    // Cropping, smooth scaling and the read view are too much work for every 150 ms. The same read
    // time, region and picture mean that the thumbnails on screen still hold.
    if (reading->readAt == thumbTime && region->id == thumbKey && picture.cacheKey() == thumbImageKey)
        return;
    thumbTime = reading->readAt;
    thumbKey = region->id;
    thumbImageKey = picture.cacheKey();
    if (picture.isNull()) {
        cropLabel->clear();
    } else {
        // Cut from the picture on show, not from the one the job read. Scaling keeps the
        // proportions within 216 x 106, so a crop of 100 x 20 becomes 216 x 43.
        const QImage crop = picture.copy(thumbnailRect(*region, picture.width(), picture.height()));
        cropLabel->setPixmap(QPixmap::fromImage(crop.scaled(cropLabel->width() - 4, cropLabel->height() - 4,
                                                            Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    readLabel->setPixmap(renderReadView(*reading, *region, readLabel->size()));
    detailLabel->setText(detailText(*region, *reading, reader.running));
}

}  // namespace

void openWindow(const std::string& readerId)
{
    QPointer<OcrWindow>& window = theWindow();
    // A closed window waits hidden for its deletion: the next one is new.
    if (window && !window->isVisible())
        window = nullptr;
    // An open window changes to the reader asked for; an empty id leaves its selection alone. A
    // new window gets the id through its constructor, which also settles an empty one.
    if (window && !readerId.empty())
        window->selectReader(readerId);
    if (!window)
        window = new OcrWindow(readerId);
    window->show();
    window->raise();
    window->activateWindow();
}

bool refreshOpenWindow()
{
    // The result tells the caller whether there was a window. Only the status part is refreshed,
    // not the form.
    if (!theWindow())
        return false;
    theWindow()->refreshStatus();
    return true;
}

void openOcrForInput(const std::string& inputKey)
{
    // When several readers use this input, the last of them is taken, because the loop does not
    // stop at a match.
    std::vector<OcrReader> readers = loadReaders();
    std::string target;
    for (const OcrReader& reader : readers)
        if (reader.input == inputKey)
            target = reader.id;
    // A single reader without an input, such as the one the window makes when there are none, is
    // given this input, so that no unused reader is left beside a new one.
    if (target.empty() && readers.size() == 1 && readers.front().input.empty()) {
        target = readers.front().id;
        updateReader(target, [&inputKey](OcrReader& r) { r.input = inputKey; }, true);
    }
    if (target.empty()) {
        // The input is set before the reader is added, so the store does not hold it without one
        // in between. Nothing starts reading here; the window just opens on it.
        OcrReader made = newReader();
        made.input = inputKey;
        addReader(made);
        target = made.id;
    }
    openWindow(target);
}

}  // namespace kvn::ocr

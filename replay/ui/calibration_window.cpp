// "Calibrate Camera <n> for Fly-throughs": landmark marks on the camera's
// picture, the worker's solve with the court drawn over the picture, and
// Save into the camera's record with the picture written beside the
// fly-through renders. A solve answered after the window closed finds the
// window gone and changes nothing.
#include "replay/ui/calibration_window.h"

#include "model/beside_gui.h"
#include "model/store.h"
#include "platform/held_folder.h"
#include "replay/replay_events.h"
#include "replay/ui/replay_dialogs.h"
#include "ui/windows/message_boxes.h"

#include "model/replay_source.h"
#include "replay/court_model.h"
#include "replay/fly_worker.h"
#include "replay/replay_engine.h"
#include "sources/picture_reader.h"
#include "ui/windows/window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace kvn {

namespace {

// Measured in the picture, not on the screen: with a 1920 pixel wide picture shown 640 wide, the
// reach is 10 screen pixels.
constexpr double kRemoveRadius = 30;  // picture pixels
// The message in startSolve() spells this number out, so the two change together.
constexpr int kMinimumPoints = 4;

// Numbers of a JSON array; nothing when it is not an array of numbers.
std::optional<std::vector<double>> numbers(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    // One entry that is no number discards the whole array, while an empty array gives an empty
    // vector; callers that need a fixed length check it themselves.
    std::vector<double> out;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isDouble())
            return std::nullopt;
        out.push_back(v.toDouble());
    }
    return out;
}

// The fly-through folder, made when missing beneath the held session
// folder; null without a session.
HeldFolderPtr flyFolderForPictures() { return ReplayEngine::instance().heldFlyFolder(); }

}  // namespace

// Returns the index of the closest mark, or -1 when none lies within reach. The comparison is
// strict: a mark exactly 30 pixels away is not hit, and of two equally near marks the lower index
// wins.
int nearestMark(const std::map<int, QPointF>& points, QPointF click)
{
    int best = -1;
    double bestDistance = kRemoveRadius;
    for (const auto& [index, point] : points) {
        const double distance = std::hypot(point.x() - click.x(), point.y() - click.y());
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

int nextUnmarked(const std::map<int, QPointF>& points, int selected, int count)
{
    // Searches forward and wraps round. With 5 landmarks, row 3 selected and 3, 4 and 0 marked, it
    // tries 4, then 0, and returns 1. The last step reaches the selected row itself, and when
    // everything is marked the selection stays.
    for (int step = 1; step <= count; ++step) {
        const int candidate = (selected + step) % count;
        if (!points.count(candidate))
            return candidate;
    }
    return selected;
}

QString worstPointSuffix(const std::map<int, QPointF>& points, const std::vector<double>& perPoint)
{
    int worst = -1;
    double largest = 0;
    std::size_t i = 0;
    // The errors carry no indices: the n-th one is matched with the n-th mark in ascending index
    // order, the order in which startSolve() sends them. Marks 0, 4 and 9 with errors 1.2, 8.4 and
    // 3 name "point 5 (8 px off)", as the list counts from 1. A shorter error list ends the search
    // early.
    for (const auto& [index, point] : points) {
        if (i >= perPoint.size())
            break;
        if (perPoint[i] > largest) {
            largest = perPoint[i];
            worst = index;
        }
        ++i;
    }
    // An error of 6 pixels or less is not worth a hint.
    if (worst < 0 || largest <= 6)
        return {};
    return QStringLiteral(" — check point %1 (%2 px off)").arg(worst + 1).arg(largest, 0, 'f', 0);
}

CalibView::CalibView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(640, 360);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

CalibView::~CalibView() = default;

QRectF CalibView::imageRect() const
{
    if (picture.isNull())
        return {};
    // The smaller ratio keeps the whole picture visible, with bars on the other two sides. A 1920
    // x 1080 picture in an 800 x 600 view is drawn 800 x 450, starting 75 pixels down.
    const double scale = std::min(double(height()) / picture.height(), double(width()) / picture.width());
    const double w = picture.width() * scale;
    const double h = picture.height() * scale;
    return {(width() - w) * 0.5, (height() - h) * 0.5, w, h};
}

// All three parts are needed, so emptying K alone takes the court off the picture; click() relies
// on that.
bool CalibView::hasPose() const { return K.size() == 9 && R.size() == 9 && t.size() == 3; }

void CalibView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#0B0F14")));
    if (picture.isNull()) {
        painter.setPen(QColor(QStringLiteral("#AEB4BA")));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No picture from this camera yet:\nstart recording in Instant Replay, then New "
                                        "Picture."));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = imageRect();
    painter.drawImage(area, picture);
    if (hasPose())
        paintCourt(painter, area);
    paintMarks(painter, area);
}

// The court lines projected with the solve; a point too close to (or
// behind) the camera breaks its line.
void CalibView::paintCourt(QPainter& painter, const QRectF& area) const
{
    QPen pen(QColor(255, 210, 0, 220), 1.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The projection yields picture pixels, as the solve was made from marks in picture pixels;
    // these factors bring them to the size drawn.
    const double sx = area.width() / picture.width();
    const double sy = area.height() / picture.height();
    for (const CourtPolyline& line : courtLines()) {
        QPainterPath path;
        bool open = false;
        for (const CourtPoint& point : line) {
            const CourtProjection p = projectCourtPoint(K, R, t, point);
            if (p.depth < kCourtNearestDepth || !p.drawn) {
                // The next usable point then begins a new stretch with moveTo(), so no line is
                // drawn across the gap.
                open = false;
                continue;
            }
            const QPointF at(area.x() + p.u * sx, area.y() + p.v * sy);
            if (open)
                path.lineTo(at);
            else
                path.moveTo(at);
            open = true;
        }
        painter.drawPath(path);
    }
}

void CalibView::paintMarks(QPainter& painter, const QRectF& area) const
{
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    for (const auto& [index, point] : points) {
        const QColor colour(index == selected ? QStringLiteral("#FFD000") : QStringLiteral("#00E5FF"));
        // Marks are kept in picture pixels and converted at each painting, so they stay on their
        // spot when the window is resized.
        const QPointF at(area.x() + area.width() * point.x() / picture.width(),
                         area.y() + area.height() * point.y() / picture.height());
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, 6, 6);
        painter.drawLine(at + QPointF(-4, 0), at + QPointF(-10, 0));
        painter.drawLine(at + QPointF(4, 0), at + QPointF(10, 0));
        painter.drawLine(at + QPointF(0, -4), at + QPointF(0, -10));
        painter.drawLine(at + QPointF(0, 4), at + QPointF(0, 10));
        const QString number = QString::number(index + 1);
        // The number is drawn twice, black and one pixel lower right first, so that it stands out
        // against a bright picture.
        painter.setPen(Qt::black);
        painter.drawText(at + QPointF(9, -7), number);
        painter.setPen(colour);
        painter.drawText(at + QPointF(8, -8), number);
    }
}

void CalibView::mousePressEvent(QMouseEvent* event)
{
    const QRectF area = imageRect();
    const QPointF at = event->position();
    // Clicks on the bars beside the picture are dropped, which also keeps the divisions below away
    // from an empty rectangle.
    if (picture.isNull() || !area.contains(at) || !onClick)
        return;
    // The reverse of the conversion in paintMarks(). For a 1920 x 1080 picture drawn 800 x 450
    // from 75 pixels down, a click at (400, 300) becomes (960, 540).
    onClick(QPointF(picture.width() * (at.x() - area.x()) / area.width(),
                    (at.y() - area.y()) * picture.height() / area.height()),
            event->button());
}

namespace {

// One modal run of the window.
struct Calibration {
    int camera = 1;
    // The pointers are borrowed: the window lives in openFlyCalibration(), declared before this
    // struct and so destroyed after it.
    Window* window = nullptr;
    CalibView* view = nullptr;
    QListWidget* list = nullptr;
    QComboBox* mode = nullptr;
    QPushButton* solve = nullptr;
    QLabel* status = nullptr;
    // The last "calibrated" reply; null until one came.
    std::shared_ptr<QJsonValue> result = std::make_shared<QJsonValue>();

    // Row i of the list, landmark i and key i of the view's points are the same thing; only the
    // displayed number is one higher. The rows are created empty and get their text here.
    void refreshList()
    {
        const std::vector<CourtLandmark>& marks = courtLandmarks();
        for (int i = 0; i < list->count() && std::size_t(i) < marks.size(); ++i) {
            const bool marked = view->points.count(i) > 0;
            QListWidgetItem* item = list->item(i);
            item->setText(QStringLiteral("%1%2. %3").arg(marked ? QStringLiteral("✓ ") : QString()).arg(i + 1).arg(marks[std::size_t(i)].name));
            item->setForeground(marked ? QBrush(QColor(QStringLiteral("#2E8B57"))) : QBrush(QColor()));
        }
        view->update();
    }

    void click(QPointF point, Qt::MouseButton button)
    {
        if (button == Qt::RightButton) {
            const int nearest = nearestMark(view->points, point);
            if (nearest >= 0)
                view->points.erase(nearest);
        } else {
            const int selected = list->currentRow();
            if (selected < 0) {
                status->setText(QStringLiteral("Pick the landmark on the left first."));
                return;
            }
            // Clicking for a landmark that already has a mark moves the mark.
            view->points[selected] = point;
            // Selecting the next open landmark lets the user click one point after another. The
            // row change also reaches the view through the list's signal, which moves the
            // highlight.
            list->setCurrentRow(nextUnmarked(view->points, selected, list->count()));
        }
        view->K.clear();  // the points changed: Save waits for a new solve
        refreshList();
        status->setText(QStringLiteral("%1 points").arg(view->points.size()));
    }

    void newPicture()
    {
        const QImage picture = ReplayEngine::instance().cameraImage(camera, 0);
        // On failure the picture already shown stays.
        if (picture.isNull()) {
            status->setText(QStringLiteral("No recorded picture from this camera: start recording in Instant Replay."));
            return;
        }
        view->picture = picture;
        view->update();
    }

    void startSolve()
    {
        if (view->picture.isNull()) {
            status->setText(QStringLiteral("No picture."));
            return;
        }
        if (int(view->points.size()) < kMinimumPoints) {
            status->setText(QStringLiteral("At least 4 points (better 6 or more)."));
            return;
        }
        const std::vector<CourtLandmark>& marks = courtLandmarks();
        QJsonArray points;
        for (const auto& [index, point] : view->points) {
            // The index needs no check here: keys come from a list row or from loadPoints(), which
            // drops those outside the landmark table.
            const CourtLandmark& mark = marks[std::size_t(index)];
            // Five numbers per point: the landmark's place on the court, then the mark in picture
            // pixels. The size sent below is that of the same picture.
            points.append(QJsonArray{mark.x, mark.y, mark.z, point.x(), point.y()});
        }
        const QJsonObject request{{"cmd", "calibrate"},
                                  {"points", points},
                                  {"size", QJsonArray{view->picture.width(), view->picture.height()}}};
        // Stays disabled until solved() runs, so that this window has one request under way at a
        // time.
        solve->setEnabled(false);
        FlyWorker& worker = FlyWorker::instance();
        status->setText(worker.state() == FlyWorker::State::Ready ? QStringLiteral("Solving…")
                                                                  : QStringLiteral("Starting the fly-through worker…"));
        // The reply may come after the window has closed, when this struct is gone as well. The
        // lambda therefore tests the window before it touches anything through "this".
        const QPointer<Window> alive(window);
        worker.send(request, [this, alive](const QJsonObject& reply) {
            if (alive)
                solved(reply);
        });
    }

    void solved(const QJsonObject& reply)
    {
        // Comes before the checks, so that a refused or unusable answer still allows another
        // attempt.
        solve->setEnabled(true);
        if (reply.value("event").toString() != QStringLiteral("calibrated")) {
            const QString message = reply.value("message").toString();
            status->setText(QStringLiteral("Cannot solve: ") + (message.isEmpty() ? QStringLiteral("failed") : message));
            return;
        }
        const auto K = numbers(reply.value("K"));
        const auto R = numbers(reply.value("R"));
        const auto t = numbers(reply.value("t"));
        // Everything is checked before anything is stored, so an incomplete answer leaves the
        // previous solve as it was.
        if (!K || !R || !t || K->size() != 9 || R->size() != 9 || t->size() != 3) {
            status->setText(QStringLiteral("Cannot solve: the worker's answer holds no camera"));
            return;
        }
        *result = reply;
        view->K = *K;
        view->R = *R;
        view->t = *t;
        const double error = reply.value("error").toDouble(0);
        const double hfov = reply.value("hfov").toDouble(0);
        // Without a usable "perPoint" list the suffix is empty and the status shows just the
        // overall error.
        const QString suffix = worstPointSuffix(view->points, numbers(reply.value("perPoint")).value_or(std::vector<double>{}));
        status->setText(QStringLiteral("Error %1 px, %2° wide%3. The yellow court should lie on the real one.")
                            .arg(error, 0, 'f', 1)
                            .arg(hfov, 0, 'f', 0)
                            .arg(suffix));
        view->update();
    }

    // Builds the new record; false ("Solve first.") without a solve.
    bool save(FlyCalibration& record)
    {
        // K serves as the sign of a valid solve: click() empties it, while solved() or opening
        // with a stored solve fills it.
        if (view->K.size() != 9) {
            status->setText(QStringLiteral("Solve first."));
            return false;
        }
        // The work is done on a copy, so the caller's record changes in one step at the end.
        FlyCalibration saved = record;
        saved.camera = camera;
        saved.mode = mode->currentData().toString().toStdString();
        saved.K = view->K;
        saved.R = view->R;
        saved.t = view->t;
        saved.width = view->picture.width();
        saved.height = view->picture.height();
        // When the window opened with a stored solve and no new one was made, there is no reply
        // and the stored error is kept.
        if (result->isObject() && result->toObject().contains("error"))
            saved.error = result->toObject().value("error").toDouble(record.error);
        saved.points.clear();
        // Flattened to three numbers per mark, the layout loadPoints() reads: mark 0 at (100, 200)
        // and mark 4 at (50, 60) become 0, 100, 200, 4, 50, 60.
        for (const auto& [index, point] : view->points)
            saved.points.insert(saved.points.end(), {double(index), point.x(), point.y()});
        const HeldFolderPtr folder = flyFolderForPictures();
        const QString name = QStringLiteral("camera%1_calibration.jpg").arg(camera);
        const QImage& picture = view->picture;
        // Writing the picture may fail without failing the save: the solve is still stored, and
        // the record keeps the reference it had.
        if (folder &&
            saveThrough(*folder, name, 0644, [&picture](QIODevice& file) { return picture.save(&file, "JPG", 95); }))
            saved.reference = (folder->shown() + u'/' + name).toStdString();
        record = saved;
        return true;
    }
};

// The record's points in this picture's pixels.
void loadPoints(CalibView& view, const FlyCalibration& record)
{
    // Marks are stored in pixels of the picture they were made on. With a record 1920 wide and a
    // picture 1280 wide, x = 960 becomes 640. Without a picture, or with a stored size below 1,
    // the factor is 1.
    const bool scaled = !view.picture.isNull();
    const double fx = scaled && record.width >= 1 ? double(view.picture.width()) / record.width : 1;
    const double fy = scaled && record.height >= 1 ? double(view.picture.height()) / record.height : 1;
    const int count = int(courtLandmarks().size());
    // An incomplete group of three at the end is ignored.
    for (std::size_t i = 0; i + 2 < record.points.size(); i += 3) {
        const double index = std::trunc(record.points[i]);
        // Written as a negation so that an index that is not a number is dropped too, before it is
        // converted to int.
        if (!(index >= 0 && index < count))
            continue;
        view.points[int(index)] = QPointF(record.points[i + 1] * fx, record.points[i + 2] * fy);
    }
}

}  // namespace

// Runs the window modally and returns true only after a successful Save; on Cancel the caller's
// record is untouched. Because exec() blocks here, the button handlers may hold references to the
// locals of this function.
bool openFlyCalibration(QWidget* parent, int cameraNumber, FlyCalibration& record)
{
    Window window(QStringLiteral("Calibrate Camera %1 for Fly-throughs").arg(cameraNumber), 1180, 760, parent, false);
    Calibration c;
    c.camera = cameraNumber;
    c.window = &window;

    auto* help = new QLabel(QStringLiteral(
        "Pick a landmark on the left, then click it in the picture (right-click removes the nearest point). Six or "
        "more points spread over the picture work best; a rim or backboard point (above the floor) helps a lot. Near "
        "/ far and left / right are always as seen from the main camera's sideline, for every camera."));
    help->setWordWrap(true);
    window.bodyLayout->addWidget(help);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(8);
    c.list = new QListWidget;
    c.list->setObjectName(QStringLiteral("calibLandmarks"));
    c.list->setFixedWidth(300);
    for (std::size_t i = 0; i < courtLandmarks().size(); ++i)
        c.list->addItem(QString());
    c.view = new CalibView;
    c.view->setObjectName(QStringLiteral("calibView"));
    middle->addWidget(c.list);
    middle->addWidget(c.view, 1);
    window.bodyLayout->addLayout(middle, 1);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addWidget(new QLabel(QStringLiteral("Camera")));
    c.mode = new QComboBox;
    // The second text is the value stored in the record's mode; the first is only shown.
    c.mode->addItem(QStringLiteral("Fixed camera"), QStringLiteral("Fixed"));
    c.mode->addItem(QStringLiteral("Operator pans / zooms it (tripod)"), QStringLiteral("PanZoom"));
    c.mode->setToolTip(QStringLiteral("Pan / zoom: at every frozen moment the camera's rotation and zoom are found by "
                                      "matching its picture with this calibration picture"));
    controls->addWidget(c.mode);
    auto* newPicture = new QPushButton(QStringLiteral("New Picture"));
    controls->addWidget(newPicture);
    c.solve = new QPushButton(QStringLiteral("Solve"));
    controls->addWidget(c.solve);
    c.status = new QLabel;
    c.status->setObjectName(QStringLiteral("calibStatus"));
    c.status->setWordWrap(true);
    controls->addWidget(c.status, 1);
    window.bodyLayout->addLayout(controls);
    QPushButton* save = window.addButton(QStringLiteral("Save"), true, false);
    QPushButton* cancel = window.addButton(QStringLiteral("Cancel"), false, false);

    // Opening: the newest recorded picture, else the stored one, read
    // beside the GUI thread through the one reader of pictures (its points
    // and solve shown again once it has arrived).
    const auto show = [&c, opened = record](QImage picture) {
        // The picture has to be in place before loadPoints(), which takes its scale from it. When
        // this runs a second time with the stored picture, the same keys are overwritten with
        // freshly scaled positions.
        c.view->picture = std::move(picture);
        loadPoints(*c.view, opened);
        // K works in picture pixels, so the stored solve holds only at the width it was made for.
        // At another width the marks are still scaled over, but a new solve is needed before Save.
        if (opened.K.size() == 9 && !c.view->picture.isNull() && c.view->picture.width() == opened.width) {
            c.view->K = opened.K;
            c.view->R = opened.R;
            c.view->t = opened.t;
        }
        c.refreshList();
    };
    // This may pass a null picture: the marks are then loaded unscaled, and the view shows its
    // hint until a picture arrives.
    show(ReplayEngine::instance().cameraImage(cameraNumber, 0));
    if (c.view->picture.isNull() && !record.reference.empty())
        besideGui([shown = QPointer<Window>(&window), show, path = QString::fromStdString(record.reference)] {
            // The outer function reads the file, and the step it returns updates the window. That
            // step holds a reference to this function's locals, so it first tests that the window
            // still exists.
            QImage picture = readPicture(path).image;
            return [shown, show, picture] {
                if (shown && !picture.isNull())
                    show(picture);
            };
        });
    // Any mode other than "PanZoom", including an empty one, shows as the fixed camera.
    c.mode->setCurrentIndex(record.mode == "PanZoom" ? 1 : 0);
    QObject::connect(c.list, &QListWidget::currentRowChanged, &window, [&c](int row) {
        c.view->selected = row;
        c.view->update();
    });
    // Has to follow the connection above, or the view would not learn that the first landmark is
    // selected.
    if (c.list->count() > 0)
        c.list->setCurrentRow(0);

    c.view->onClick = [&c](QPointF point, Qt::MouseButton button) { c.click(point, button); };
    QObject::connect(newPicture, &QPushButton::clicked, &window, [&c] { c.newPicture(); });
    QObject::connect(c.solve, &QPushButton::clicked, &window, [&c] { c.startSolve(); });
    QObject::connect(cancel, &QPushButton::clicked, &window, &QDialog::reject);
    bool saved = false;
    QObject::connect(save, &QPushButton::clicked, &window, [&c, &record, &window, &saved] {
        // A refused save leaves the window open with the reason in its status line.
        if (!c.save(record))
            return;
        saved = true;
        window.accept();
    });
    window.exec();
    return saved;
}

void openFlyCalibrationOfCamera1()
{
    ReplayEngine& engine = ReplayEngine::instance();
    const Store* store = engine.store();
    const ReplaySource* config = store ? replayConfig(*store) : nullptr;
    if (!config)
        return;
    // Without a stored calibration for camera 1 the window starts from this default record.
    FlyCalibration record;
    record.camera = 1;
    for (const FlyCalibration& stored : config->fly.cameras)
        if (stored.camera == 1)
            record = stored;
    if (!openFlyCalibration(mainWindow(), 1, record))
        return;
    // The edit works on the settings handed to it, not on the pointer fetched above, since the
    // settings may have changed while the window was open.
    engine.editCfg(
        [&record](ReplaySource& replay) {
            bool stored = false;
            for (FlyCalibration& camera : replay.fly.cameras)
                if (camera.camera == 1) {
                    camera = record;
                    stored = true;
                }
            // The first calibration of this camera has no entry to replace, so one is added for
            // the next opening to find.
            if (!stored)
                replay.fly.cameras.push_back(record);
        },
        true);
}

}  // namespace kvn

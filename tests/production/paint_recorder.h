/*
 * Lets a test paint with an ordinary QPainter and then look up what text was drawn. The painter
 * asks the device for its engine, and the engine appends each text item to the device's list,
 * which the two lookup helpers search. Texts stay in drawing order and pile up over several
 * painters, as nothing here empties the list.
 */
#pragma once
// A paint device that keeps what a painter writes: each text with its pen
// colour, font and place. Shapes are dropped. For tests of drawn texts that
// are not widgets.
#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace kvn::test {

struct DrawnText {
    QString text;
    QColor colour;
    QFont font;
    QPointF at;
};

// The first text equal to `text`; null when none was drawn.
inline const DrawnText* findText(const std::vector<DrawnText>& texts, const QString& text)
{
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text == text; });
    // Points into the vector, so it is valid only until the vector changes.
    return it == texts.end() ? nullptr : &*it;
}

inline QStringList textList(const std::vector<DrawnText>& texts)
{
    QStringList list;
    for (const DrawnText& t : texts)
        list << t.text;
    return list;
}

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : size_(size), engine_(texts) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

    std::vector<DrawnText> texts;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // Qt reads the ratio in this scaled integer form too; it must agree with the plain ratio
        // of 1.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        case PdmNumColors: return 0x7fffffff;
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Claims all features, so that QPainter does not emulate missing ones and hands text over
        // as text.
        explicit Engine(std::vector<DrawnText>& out) : QPaintEngine(AllFeatures), out_(out) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // The position is mapped through the painter's transform, so it is in device
            // coordinates.
            out_.push_back({item.text(), painter()->pen().color(), item.font(), painter()->transform().map(p)});
        }
        Type type() const override { return User; }

    private:
        std::vector<DrawnText>& out_;
    };

    QSize size_;
    // Mutable because paintEngine() is const but must return a non-const pointer. Declared after
    // `texts`, to which it keeps a reference.
    mutable Engine engine_;
};

}  // namespace kvn::test

#pragma once

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

#include <climits>
#include <vector>

// A device that keeps the texts painted on it, each with the rectangle it
// is written in (its advance by its ascent and descent, turned as the
// painter turns it), in the logical pixels of the device. A widget rendered
// onto it shows where its painting puts every text.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF rect;
    };

    explicit TextRecorder(QSize size, qreal devicePixelRatio = 1.0)
        : m_size(size), m_ratio(devicePixelRatio), m_engine(this) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

    std::vector<Text> texts;

    // What `widget` paints, with its children when asked, in its own
    // coordinates.
    static std::vector<Text> of(QWidget* widget, bool children = false) {
        TextRecorder recorder(widget->size(), widget->devicePixelRatioF());
        QWidget::RenderFlags flags = QWidget::DrawWindowBackground;
        if (children)
            flags |= QWidget::DrawChildren;
        widget->render(&recorder, QPoint(), QRegion(), flags);
        return recorder.texts;
    }

    // What keeps the texts from being read whole: a text that passes the
    // edge of `bounds`, two texts closer than two pixels side by side or
    // over each other. Empty when every text reads whole.
    static QStringList unreadable(const std::vector<Text>& texts, const QRectF& bounds) {
        QStringList faults;
        const QRectF inside = bounds.adjusted(-0.5, -0.5, 0.5, 0.5);
        const auto name = [](const Text& t) {
            return QStringLiteral("\"%1\" at (%2, %3) %4 x %5")
                .arg(t.text)
                .arg(t.rect.left())
                .arg(t.rect.top())
                .arg(t.rect.width())
                .arg(t.rect.height());
        };
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!inside.contains(texts[i].rect))
                faults << QStringLiteral("cut: ") + name(texts[i]);
            const QRectF spaced = texts[i].rect.adjusted(-1, 0.5, 1, -0.5);
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                if (spaced.intersects(texts[j].rect.adjusted(-1, 0.5, 1, -0.5)))
                    faults << name(texts[i]) + QStringLiteral(" runs into ") + name(texts[j]);
            }
        }
        return faults;
    }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return int(m_ratio);
        case PdmDevicePixelRatioScaled:
            return int(m_ratio * devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const QFontMetricsF metrics(item.font());
            const QRectF local(p.x(), p.y() - metrics.ascent(),
                               metrics.horizontalAdvance(item.text()),
                               metrics.ascent() + metrics.descent());
            QTransform toLogical = painter()->deviceTransform();
            toLogical *= QTransform::fromScale(1 / m_owner->m_ratio, 1 / m_owner->m_ratio);
            m_owner->texts.push_back({item.text(), toLogical.mapRect(local)});
        }
        Type type() const override { return User; }

    private:
        TextRecorder* m_owner;
    };
    QSize m_size;
    qreal m_ratio;
    mutable Engine m_engine;
};

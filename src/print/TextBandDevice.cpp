// A paint device that passes on only the text within a band of rows.
#include "print/TextBandDevice.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

// Passes every call on to the target painter with the state the painter on
// the band device has; the target's own state is kept and given back.
class TextBandEngine : public QPaintEngine {
public:
    // All features are claimed so that QPainter hands over transforms, brushes and clips as they
    // are instead of emulating them. The target is held by reference and must outlive this engine.
    TextBandEngine(QPainter& target, qreal top, qreal bottom)
        : QPaintEngine(QPaintEngine::AllFeatures), m_target(target), m_top(top), m_bottom(bottom) {}

    bool begin(QPaintDevice*) override {
        // Paired with the restore in end, so the target must already be painting when a painter
        // opens on the band device, and must still be when that painter closes.
        m_target.save();
        return true;
    }
    bool end() override {
        m_target.restore();
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        // The flags tell which parts of the state changed since the last update; the others still
        // hold on the target from earlier calls.
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform) {
            // Kept as well as passed on, because drawTextItem needs it to find a baseline's row.
            // It replaces the target's world transform rather than adding to it, and it goes first
            // because the clips below are read in the target's current coordinates.
            m_transform = state.transform();
            m_target.setWorldTransform(m_transform);
        }
        if (flags & DirtyPen)
            m_target.setPen(state.pen());
        if (flags & DirtyBrush)
            m_target.setBrush(state.brush());
        if (flags & DirtyBrushOrigin)
            m_target.setBrushOrigin(state.brushOrigin());
        if (flags & DirtyFont)
            m_target.setFont(state.font());
        if (flags & DirtyBackground)
            m_target.setBackground(state.backgroundBrush());
        if (flags & DirtyBackgroundMode)
            m_target.setBackgroundMode(state.backgroundMode());
        if (flags & DirtyHints)
            m_target.setRenderHints(state.renderHints());
        if (flags & DirtyCompositionMode)
            m_target.setCompositionMode(state.compositionMode());
        if (flags & DirtyOpacity)
            m_target.setOpacity(state.opacity());
        if (flags & DirtyClipRegion)
            m_target.setClipRegion(state.clipRegion(), state.clipOperation());
        if (flags & DirtyClipPath)
            m_target.setClipPath(state.clipPath(), state.clipOperation());
        // Comes after the clip region and path, since setting either of them also turns clipping
        // on in the target.
        if (flags & DirtyClipEnabled)
            m_target.setClipping(state.isClipEnabled());
    }

    void drawTextItem(const QPointF& position, const QTextItem& item) override {
        // The text's position is its baseline point in the painter's coordinates; mapping it gives
        // the row to compare with the band. The band is half open: with 0 to 1000, a baseline at
        // 999.5 is drawn and one at 1000 is dropped, so adjoining bands do not both take the same
        // line.
        const qreal baseline = m_transform.map(position).y();
        if (baseline < m_top || baseline >= m_bottom) {
            ++dropped;
            return;
        }
        // Straight to the target's engine: the painter on the band device
        // draws the text's underline and strike-out lines itself.
        QPaintEngine* engine = m_target.paintEngine();
        // The target's setters may only have marked the state as changed. A direct engine call
        // bypasses the painter's own update, so without this the text could come out with an old
        // font, pen or transform.
        engine->syncState();
        engine->drawTextItem(position, item);
    }

    void drawPath(const QPainterPath& path) override { m_target.drawPath(path); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        switch (mode) {
        case PolylineMode:
            m_target.drawPolyline(points, count);
            break;
        case OddEvenMode:
            m_target.drawPolygon(points, count, Qt::OddEvenFill);
            break;
        // Takes winding and convex polygons; for a convex outline both fill rules cover the same
        // area.
        default:
            m_target.drawPolygon(points, count, Qt::WindingFill);
            break;
        }
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        // Converted to floating-point points so that the call below picks the other overload and
        // the modes are told apart in one place.
        QPolygonF polygon;
        polygon.reserve(count);
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        drawPolygon(polygon.constData(), count, mode);
    }
    void drawRects(const QRectF* rects, int count) override { m_target.drawRects(rects, count); }
    void drawRects(const QRect* rects, int count) override { m_target.drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { m_target.drawLines(lines, count); }
    void drawLines(const QLine* lines, int count) override { m_target.drawLines(lines, count); }
    void drawEllipse(const QRectF& rect) override { m_target.drawEllipse(rect); }
    void drawPoints(const QPointF* points, int count) override {
        m_target.drawPoints(points, count);
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override {
        m_target.drawPixmap(rect, pixmap, source);
    }
    void drawTiledPixmap(const QRectF& rect, const QPixmap& pixmap,
                         const QPointF& offset) override {
        m_target.drawTiledPixmap(rect, pixmap, offset);
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override {
        m_target.drawImage(rect, image, source, flags);
    }

    int dropped = 0;

private:
    QPainter& m_target;
    qreal m_top;
    qreal m_bottom;
    QTransform m_transform;
};

// The device is read from the painter once, here, so the painter must already be active: metric
// reads through that pointer later.
TextBandDevice::TextBandDevice(QPainter& target, qreal top, qreal bottom)
    : m_target(target.device()), m_engine(std::make_unique<TextBandEngine>(target, top, bottom)) {}

// Defined here because the unique_ptr needs the complete engine class to delete it, and the header
// only declares it.
TextBandDevice::~TextBandDevice() = default;

QPaintEngine* TextBandDevice::paintEngine() const {
    return m_engine.get();
}

// The count is never reset, so it adds up over all painters opened on this device.
int TextBandDevice::droppedTexts() const {
    return m_engine->dropped;
}

// Giving the target's own numbers keeps fonts and layout the same as if painted on it directly.
int TextBandDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return m_target->width();
    case PdmHeight:
        return m_target->height();
    case PdmWidthMM:
        return m_target->widthMM();
    case PdmHeightMM:
        return m_target->heightMM();
    case PdmNumColors:
        return m_target->colorCount();
    case PdmDepth:
        return m_target->depth();
    case PdmDpiX:
        return m_target->logicalDpiX();
    case PdmDpiY:
        return m_target->logicalDpiY();
    case PdmPhysicalDpiX:
        return m_target->physicalDpiX();
    case PdmPhysicalDpiY:
        return m_target->physicalDpiY();
    case PdmDevicePixelRatio:
        // The whole-number query loses the fraction, so a ratio of 1.5 is reported as 1; the
        // scaled query below keeps it.
        return static_cast<int>(m_target->devicePixelRatio());
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(m_target->devicePixelRatio() * devicePixelRatioFScale());
    }
    return 0;
}

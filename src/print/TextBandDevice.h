#pragma once

#include <QPaintDevice>

#include <memory>

class QPainter;
class TextBandEngine;

// A paint device that hands everything painted on it on to another
// painter's device, except the text whose baseline lies outside a band of
// that device's rows. A page of a long text is drawn from a layout of the
// whole text: the lines just above and below the page come along with the
// paragraphs they belong to, and clipping hides them only from the eye; a
// PDF would still hold their words (found by a search, copied, read back by
// other tools) on both pages. Drawn through this device they are not sent
// at all. Everything else (bullets, tables, pictures, the clip) passes as
// it is.
class TextBandDevice : public QPaintDevice {
public:
    // top and bottom: the band in the target's device pixels; bottom is the
    // first row outside it.
    TextBandDevice(QPainter& target, qreal top, qreal bottom);
    ~TextBandDevice() override;
    TextBandDevice(const TextBandDevice&) = delete;
    TextBandDevice& operator=(const TextBandDevice&) = delete;

    QPaintEngine* paintEngine() const override;
    // The texts left out so far.
    int droppedTexts() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QPaintDevice* m_target;
    std::unique_ptr<TextBandEngine> m_engine;
};

#pragma once

#include <QPicture>

// A recorded page that reports a printer's resolution and printable size,
// so that fonts and text on it are measured as on that printer: the page
// laid out off the printer, played later into the preview.
class ReferencePicture : public QPicture {
public:
    ReferencePicture(int pixelsPerInchX, int pixelsPerInchY, int width, int height);

    int pixelsPerInchX() const { return m_dpiX; }
    int pixelsPerInchY() const { return m_dpiY; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_dpiX;
    int m_dpiY;
    int m_width;
    int m_height;
};

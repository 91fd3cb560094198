// A recorded page measured as on the printer, played later into the preview.
#include "print/ReferencePicture.h"

#include <algorithm>

// Answers Qt's size and resolution queries from four stored numbers, so a painter recording here
// measures by them. Values below 1 become 1, which keeps the divisions in metric from dividing by
// zero.
ReferencePicture::ReferencePicture(int pixelsPerInchX, int pixelsPerInchY, int width, int height)
    : m_dpiX(std::max(1, pixelsPerInchX)), m_dpiY(std::max(1, pixelsPerInchY)),
      m_width(std::max(1, width)), m_height(std::max(1, height)) {}

int ReferencePicture::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return m_width;
    case PdmHeight:
        return m_height;
    case PdmWidthMM:
        // 25.4 mm per inch in whole numbers: 4960 pixels at 600 dpi give 209.
        return static_cast<int>(m_width * 254LL / (10LL * m_dpiX));
    case PdmHeightMM:
        return static_cast<int>(m_height * 254LL / (10LL * m_dpiY));
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return m_dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return m_dpiY;
    default:
        return QPicture::metric(metric);
    }
}

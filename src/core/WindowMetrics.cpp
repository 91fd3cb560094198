// The main window's smallest size, from its tool bar's width.
#include "core/WindowMetrics.h"

QSize MinimumWindowSize(int toolButtonWidths, int frameExtraWidth) {
    const int w = toolButtonWidths + frameExtraWidth + 8;
    return {w, (3 * w) / 4};
}

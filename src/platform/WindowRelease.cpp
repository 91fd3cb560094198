// Frees a closed window once nothing can still run inside it.
#include "platform/WindowRelease.h"

#include <QTimer>
#include <QWidget>

namespace {

// How often a window waiting to be freed looks at its own windows again.
constexpr int kRecheckMs = 50;

} // namespace

bool runsModalLoop(const QWidget* window) {
    // A dialog's exec() marks it modal for exactly as long as its loop runs.
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() && w->testAttribute(Qt::WA_ShowModal))
            return true;
    }
    return false;
}

void releaseWindow(QWidget* window) {
    if (!window)
        return;
    window->hide();
    if (!runsModalLoop(window)) {
        window->deleteLater();
        return;
    }
    auto* recheck = new QTimer(window);
    recheck->setInterval(kRecheckMs);
    QObject::connect(recheck, &QTimer::timeout, window, [window, recheck] {
        if (runsModalLoop(window))
            return;
        recheck->stop();
        window->deleteLater();
    });
    recheck->start();
}

void freeWindow(QWidget* window) {
    if (!window)
        return;
    if (runsModalLoop(window)) {
        releaseWindow(window);
        return;
    }
    delete window;
}

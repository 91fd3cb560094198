#pragma once

#include <QPointer>

#include <utility>

class QWidget;

// Frees a window that has been closed for good, once nothing can still be
// running inside it. A message box or a dialog of its own runs an event
// loop over it, and events of that loop (a device unplugged, a reply come
// in) may be what closes the window: deleting it there would delete the
// box under its own loop. The window is hidden at once and freed when no
// window of its own still runs a modal loop.
void releaseWindow(QWidget* window);

// Frees a window whose use has ended: at once when no window of its own
// runs a modal loop over it, else as releaseWindow() does.
void freeWindow(QWidget* window);

// Whether a window of its own (a message box, a dialog) runs a modal event
// loop over the window.
bool runsModalLoop(const QWidget* window);

// A window made for one use by the code that shows it: on the heap with its
// owner as parent, and watched, so that an owner that goes first takes it
// along and leaves nothing to free twice. It is freed (freeWindow()) when
// the use ends; the window's global pointer, when one is given, names it
// for as long.
template <typename W> class OneUseWindow {
public:
    template <typename... Args>
    explicit OneUseWindow(W** global, Args&&... args)
        : m_made(new W(std::forward<Args>(args)...)), m_window(m_made), m_global(global) {
        if (m_global)
            *m_global = m_made;
    }
    ~OneUseWindow() {
        // Compared by address only: the window may have gone already.
        if (m_global && *m_global == m_made)
            *m_global = nullptr;
        freeWindow(m_window);
    }
    OneUseWindow(const OneUseWindow&) = delete;
    OneUseWindow& operator=(const OneUseWindow&) = delete;

    // Null once the window has gone with its owner.
    W* get() const { return m_window; }
    W* operator->() const { return m_window; }
    W& operator*() const { return *m_window; }
    explicit operator bool() const { return !m_window.isNull(); }

private:
    W* m_made;
    QPointer<W> m_window;
    W** m_global;
};

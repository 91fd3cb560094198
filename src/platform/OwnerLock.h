#pragma once

#include <QPointer>
#include <QVector>
#include <QWidget>

class QMainWindow;

// Disables what the user can act on in an owner window while a modeless
// window of its own is up, without disabling the owner itself: Qt would
// disable the modeless child (and its abort button) along with it.
class OwnerLock {
public:
    OwnerLock() = default;
    explicit OwnerLock(QWidget* owner) { lock(owner); }
    ~OwnerLock() { release(); }
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // Disables the owner's central widget, menu bar and tool bars (for a
    // plain dialog, its direct child widgets other than dialogs).
    void lock(QWidget* owner);
    // Gives every widget it disabled its former state back.
    void release();
    bool isLocked() const { return !m_widgets.isEmpty(); }

private:
    struct Entry {
        QPointer<QWidget> widget;
        bool wasEnabled;
    };
    QVector<Entry> m_widgets;
};

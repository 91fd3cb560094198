#pragma once

#include "platform/OwnerLock.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

// The busy window "ZQD640 <=> PC": shown while requests are exchanged with
// the scanner, with the text of what is being done. While it is shown its
// owner cannot be used; its "Przerwij" (offered only for what can be
// aborted) hides it and tells the owner.
class TFormZQD640Queries : public QDialog {
    Q_OBJECT
public:
    using AbortEvent = std::function<void(TFormZQD640Queries* sender)>;

    explicit TFormZQD640Queries(QWidget* owner);
    ~TFormZQD640Queries() override;

    void SetOnAbort(AbortEvent event) { OnAbort = std::move(event); }
    // Shows the text, offers "Przerwij" only when the exchange can be
    // aborted, and fits the window's height to both. A text of the same
    // step as the one shown (the same first line) shows within a fraction
    // of a second, the latest of them.
    void SetStatus(const QString& text, bool abortable);
    // Forgets the text shown, as a new window has none: for the window
    // taken up again for other exchanges.
    void ClearStatus();
    // Stands the window over the middle of its owner.
    void CenterOnOwner();
    // The latest text set, shown or about to be.
    QString StatusText() const;
    // While a question is up over the window the exchange it shows has
    // ended: "Przerwij" can do nothing then, and is greyed out until the
    // question has been answered.
    void HoldAbort(bool held);

    void ButtonClick();
    // Hides the window and gives its owner back to the user.
    void FormClose();
    void MenuItemAltF4Click() {}
    bool OwnerLocked() const { return m_ownerLock.isLocked(); }

    QFrame* BevelTop = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* LabelScrollBox = nullptr;
    QFrame* BevelBottom = nullptr;
    QPushButton* Button = nullptr;
    QAction* MenuItemAltF4 = nullptr;
    AbortEvent OnAbort;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void ShowStatus();

    OwnerLock m_ownerLock;
    QString m_status;
    QElapsedTimer m_shownAt;
    QTimer m_refresh;
    int m_margin = 0;
    int m_boxHeight = 0;
    bool m_closing = false;
    bool m_abortable = false;
    bool m_abortHeld = false;
};

// The live busy window, or null.
extern TFormZQD640Queries* FormZQD640Queries;

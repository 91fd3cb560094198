#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

// The connecting window: up from the moment the port has opened until the
// scanner has answered START. "Przerwij" hides it and tells its owner.
class TFormLaczenie : public QDialog {
    Q_OBJECT
public:
    using AbortEvent = std::function<void(TFormLaczenie* sender)>;

    explicit TFormLaczenie(QWidget* owner);
    ~TFormLaczenie() override;

    void SetOnAbort(AbortEvent event) { OnAbort = std::move(event); }
    void ButtonClick();
    // Hides the window and gives its owner the focus back, leaving the
    // owner as enabled or disabled as it was.
    void FormClose();
    // Sizes the window to its label's text, the label and button centred.
    void FitToLabel();

    QLabel* LabelLaczenie = nullptr;
    QPushButton* Button = nullptr;
    AbortEvent OnAbort;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    bool m_closing = false;
};

// The live connecting window, or null.
extern TFormLaczenie* FormLaczenie;

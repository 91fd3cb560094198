#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

// The name dialog of the scanner's rename and make-directory commands: one
// name of at most 24 characters. OK is offered only for a name that is not
// empty and repeats none of the names it is given (the caller keeps that
// list); Enter in the name field takes the name only then.
class TFormFileName : public QDialog {
    Q_OBJECT
public:
    TFormFileName(QWidget* owner, const QStringList* names);
    ~TFormFileName() override;

    void EditFileNameChange();
    void EditFileNameKeyDown(int key);
    void ButtonOKClick();
    void ButtonAnulujClick();

    // The typed name, without blanks around it.
    QString Name() const;

    QLabel* LabelFileName = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonAnuluj = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // The designed size, or more where the texts and the platform's fonts
    // need it; fixed.
    void FitSize();

    const QStringList* FNames = nullptr;
};

// The live name dialog, or null.
extern TFormFileName* FormFileName;

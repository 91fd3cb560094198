#pragma once

#include "core/ConfigurationChoices.h"

#include <QDialog>

class QLabel;
class PathPanel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

// The settings dialog: the three working directories, the stamp printed on
// the inspection protocol, and the language of the user interface. Its
// rules live in ConfigurationChoices; this holds the widgets.
class TFormKonfiguracja : public QDialog {
    Q_OBJECT
public:
    // onlyPage: show only the page named pageName (a component name such as
    // "TabSheetPieczatka"); hiddenPageName: a page whose tab is hidden.
    TFormKonfiguracja(QWidget* owner, bool onlyPage, const QString& pageName,
                      const QString& hiddenPageName);
    ~TFormKonfiguracja() override;

    // OK: stores all five values and closes with QDialog::Accepted.
    void ButtonOKClick();
    // A click on a language's check box (none: the rule run at creation).
    void CheckListBoxClickCheck(QListWidgetItem* item = nullptr);
    // "..." of a directory row: ButtonZQD, ButtonTXT or ButtonRTF.
    void KatalogiButtonClick(QToolButton* sender);

    ConfigurationChoices& choices() { return FChoices; }
    const QString& FLanguageDirectory() const { return FChoices.LanguageDirectory; }
    const QString& FZQDsDirectory() const { return FChoices.ZQDsDirectory; }
    const QString& FTXTsDirectory() const { return FChoices.TXTsDirectory; }
    const QString& FRTFsDirectory() const { return FChoices.RTFsDirectory; }

    // Components, named as the dialog's design names them.
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetKatalogi = nullptr;
    QWidget* TabSheetInterfejs = nullptr;
    QWidget* TabSheetPieczatka = nullptr;
    QWidget* TabSheetRegionalne = nullptr;
    QWidget* TabSheetEnglishUnits = nullptr;
    QLabel* LabelZQD = nullptr;
    QToolButton* ButtonZQD = nullptr;
    PathPanel* PanelZQD = nullptr;
    QLabel* LabelTXT = nullptr;
    QToolButton* ButtonTXT = nullptr;
    PathPanel* PanelTXT = nullptr;
    QLabel* LabelRTF = nullptr;
    QToolButton* ButtonRTF = nullptr;
    PathPanel* PanelRTF = nullptr;
    QLabel* LabelLOG = nullptr;
    QToolButton* ButtonLOG = nullptr;
    PathPanel* PanelLOG = nullptr;
    QLabel* LabelPieczatka = nullptr;
    QPlainTextEdit* RichEdit = nullptr;
    QWidget* PanelMiasto = nullptr;
    QLabel* LabelBaza = nullptr;
    PathPanel* PanelBaza = nullptr;
    QListWidget* CheckListBox = nullptr;
    QWidget* PanelBottom = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonAnuluj = nullptr;

    QString FBrowseTitleZQD;
    QString FBrowseTitleTXT;
    QString FBrowseTitleRTF;

public slots:
    // Escape and the close box: Cancel where it is offered, else OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void FormCreate();
    void fillLanguageList();
    void showLanguageChecks();
    QWidget* tabPage(const QString& name) const;

    bool FOnlyPage;
    QString FPageName;
    QString FHiddenPageName;
    ConfigurationChoices FChoices;
    QVector<ConfigurationChoices::LanguageItem> FLanguageItems;
    bool FSized = false;
};

// The live dialog while one exists, else null.
extern TFormKonfiguracja* FormKonfiguracja;

#pragma once

#include "print/ReportEditorRules.h"

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPixmap;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class TPrintPreview;
class TRichEditQorv;
class TRulerQorv;
class EFileError;

// The report editor: an RTF text with a formatting tool bar, a ruler for
// the paragraph's indents and a status bar (insert or overwrite, modified),
// printed, previewed and set up through a print engine of its own that
// breaks the text into pages. It opens and saves .rtf files. The recorded
// report of a document is edited in it, or printed and previewed through it
// without it being shown.
class TFormRaport : public QDialog {
    Q_OBJECT
public:
    TFormRaport(QWidget* owner, const QString& initialDir);
    ~TFormRaport() override;

    // However the editor ends, it ends confirmed (QDialog::Accepted).
    void done(int result) override;

    // Print and preview; the preview's window belongs to the sender when it
    // is a window, else to this one.
    void MenuItemPrintClick();
    void MenuItemPreviewClick(QObject* sender = nullptr);
    // With a sender the margins dialog; either way the ruler takes the
    // engine's margins.
    void MenuItemPageSettingsClick(QObject* sender = nullptr);
    // Status panel 1 shows whether the text is modified.
    void RichEditQorvChange();
    void RichEditQorvSelectionChange();
    void RulerQorvSliderMoved(QChar name, double value);
    void TimerTimer();
    void EditFontSizeChange();
    void SpeedButtonClick(QObject* sender);
    void ComboBoxFontNameChange();
    void ToolButtonOpenClick();
    void ToolButtonSaveClick();
    void ToolButtonBoldClick();
    void ToolButtonItalicClick();
    void ToolButtonUnderlineClick();
    void ToolButtonAlignClick(QObject* sender);
    void ToolButtonBulletsClick();
    // The status bar's insert panel double-clicked: the Insert key to the text.
    void StatusBarDblClick();

    // A tool button taken off the tool bar: hidden and disabled.
    void HideToolButton(QToolButton* button);
    void SetFileName(const QString& name);
    void SetInsertMode(bool insert);
    // Whether the current text may be given up.
    bool CanClose() const { return true; }
    bool USMeasure() const;

    // The preview's callbacks.
    void PreviewPrint(bool preview, int page);
    void PreviewPaintPage(QPixmap& picture, int zoom);

    TPrintPreview* PrintEngine = nullptr;
    QString InitialDir;
    QString BaseCaption;
    QString NoNameText;
    QString MinFontText;
    QString MaxFontText;
    QString ModifiedText;
    bool InsertMode = false;
    QString FileName;
    QString StartDir;
    // The document the report belongs to (its name as the tree shows it),
    // under whose name a PDF printed in a printer's place is offered; empty:
    // under the report's own file name.
    QString DocumentName;
    // Why the system refused a file (an errno value), in the language of
    // the program that opened the editor; unset, in the built-in texts.
    std::function<QString(int errorCode)> SystemReason;

    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButtonExit = nullptr;
    QToolButton* ToolButtonOpen = nullptr;
    QToolButton* ToolButtonSave = nullptr;
    QToolButton* ToolButtonPrint = nullptr;
    QToolButton* ToolButtonUndo = nullptr;
    QToolButton* ToolButtonCut = nullptr;
    QToolButton* ToolButtonCopy = nullptr;
    QToolButton* ToolButtonPaste = nullptr;
    QComboBox* ComboBoxFontName = nullptr;
    QLineEdit* EditFontSize = nullptr;
    QFrame* PanelUpDown = nullptr;
    QFrame* PanelUpDownRight = nullptr;
    QToolButton* SpeedButtonUp = nullptr;
    QToolButton* SpeedButtonDown = nullptr;
    QToolButton* ToolButtonBold = nullptr;
    QToolButton* ToolButtonItalic = nullptr;
    QToolButton* ToolButtonUnderline = nullptr;
    QToolButton* ToolButtonLeftAlign = nullptr;
    QToolButton* ToolButtonCenterAlign = nullptr;
    QToolButton* ToolButtonRightAlign = nullptr;
    QToolButton* ToolButtonBullets = nullptr;
    QFrame* PanelEditor = nullptr;
    TRulerQorv* RulerQorv = nullptr;
    QFrame* PanelRichEdit = nullptr;
    TRichEditQorv* RichEditQorv = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;
    QMenu* PopupMenuPrint = nullptr;
    QAction* MenuItemPrint = nullptr;
    QAction* MenuItemPreview = nullptr;
    QAction* MenuItemPageSettings = nullptr;
    QTimer* Timer = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildToolBar();
    QToolButton* addToolButton(const char* name, const QString& hint, int image,
                               bool checkable = false);
    void FormCreate();
    void FormDestroy();
    void FillFontList();
    void RichEditQorvKeyDown(QKeyEvent* event);
    // The size shown in the edit, without giving it to the text.
    void ShowFontSize(const QString& text);
    void SetFontSizeButtons(int size);
    void FocusText();
    // Where the editor's dialogs and boxes belong: this window while it is
    // shown, else its owner (printing and previewing a recorded report).
    QWidget* DialogOwner();
    // A user command of the editor; whatever fails in it is told and
    // changes nothing, and printers are asked for again first when it
    // prints.
    void RunCommand(void (TFormRaport::*command)(), bool asksPrinters = false);
    void RunCommand(const std::function<void()>& command, bool asksPrinters = false);
    // The box of a file that could not be opened or saved; owner: the
    // window it belongs to, null for the editor's own.
    void ShowFileError(const QString& action, const QString& fileName, const QString& reason,
                       QWidget* owner = nullptr);
    // The reason of a file the system refused, in the program's language.
    QString SystemReasonOf(const EFileError& error, const QString& fileName) const;
    QString SystemReasonOf(int savedErrno, const QString& fileName) const;
    // Says that the last job failed: which file could not be written and
    // why, where it went to a file, else that printing is not possible.
    void ShowPrintFailure(QWidget* owner);
    void ShowMessage(const QString& caption, const QString& text, bool error);
    void PrintSelection();
    // The pages of the text, laid out again for the printer as it is now.
    int Paginate();

    QString m_informationCaption;
    QString m_errorCaption;
    QString m_openErrorText;
    QString m_saveErrorText;
    QString m_printErrorText;
    bool m_destroyed = false;
};

// The report editor while one exists; null otherwise.
extern TFormRaport* FormRaport;

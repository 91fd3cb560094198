#pragma once

#include "link/ServiceTransfer.h"
#include "platform/FileDialogs.h"
#include "platform/OwnerLock.h"
#include "platform/TStringList.h"

#include <QColor>
#include <QDialog>
#include <QRadioButton>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QToolBar;
class QToolButton;
class TFormZQD640Serwis;

// An image's radio button; its Tag holds the image's size in bytes as the
// scanner reported it.
class TImageRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
    int Tag = 0;
};

// The program picture: one dot for every other pixel, the part of the
// image already sent in another colour.
class TServicePaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TServicePaintBox(TFormZQD640Serwis* window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFormZQD640Serwis* m_window;
};

// The service connection's window: the image file on the PC on the left,
// the images in the scanner on the right. It never talks to the scanner:
// every action goes to its request callback, named by the control that
// asked for it (the window itself asks for the identification of the
// images once it is shown).
class TFormZQD640Serwis : public QDialog {
    Q_OBJECT
public:
    using RequestEvent = std::function<void(QObject* sender)>;
    // The modal result of a window closed because its connection went.
    static constexpr int ModalAbort = 3;

    explicit TFormZQD640Serwis(QWidget* owner);
    ~TFormZQD640Serwis() override;

    void SetOnRequest(RequestEvent event) { OnRequest = std::move(event); }
    bool HasOnRequest() const { return static_cast<bool>(OnRequest); }

    // --- what the main window calls -----------------------------------------
    // Sets the row of an image from its identification; true when anything
    // on the row changed.
    bool SetImageRow(ServiceImage image, bool present, const QString& version, int sizeBytes);
    void DeviceImagesKnown();
    void EndTransfer();
    void DisableButtons();
    // The connection went: the device's controls can no longer be used.
    void DisableDeviceControls();
    void SetSentBytes(int bytes);
    void AdvanceProgress(int bytes);
    void StartTimeEstimate();
    void UpdateTimeEstimate();
    // Offers to save the lines read, again after each file that could not
    // be written (`failed` tells the user why): an image read for minutes is
    // not lost with a folder that refuses it. Whether it was saved; the
    // lines go and the transfer ends either way.
    bool SaveReadImage(TStringList& lines,
                       const std::function<void(const QString& file, int errorCode)>& failed);
    // Tells the user why an image file could not be read at all (an errno
    // value): such a file is no faulty image. Unset, it is refused as one.
    std::function<void(const QString& file, int errorCode)> OnFileUnreadable;
    // Closes without asking for the connection to end (it has ended).
    void CloseAborted();

    // --- the window's own handlers -------------------------------------------
    void ToolButtonOtworzClick();
    void ToolButtonWyslijClick();
    void ToolButtonOdczytajClick();
    void ToolButtonPowrotClick();
    void RadioButtonProgramClick(TImageRadioButton* button);
    void WMUserStart();
    // Whether a close request may close the window; every allowed one first
    // asks the main window to end the connection.
    bool FormCloseQuery();

    // The picture's dots, drawn on its canvas of that size (also counted on
    // the first paint).
    void PaintBoxPaint(QPainter& canvas, int width, int height);
    // The tick source of the time estimate (tests).
    void SetTickSource(std::function<std::uint32_t()> ticks) { m_ticks = std::move(ticks); }
    bool OwnerHeld() const { return m_ownerLock.isLocked(); }
    TImageRadioButton* ImageButton(ServiceImage image) const;

    // Components, named as the window's design names them.
    QToolBar* ToolBar = nullptr;
    QToolButton* ToolButtonPowrot = nullptr;
    QFrame* PanelPC = nullptr;
    QToolBar* ToolBarPC = nullptr;
    QLabel* LabelPC = nullptr;
    QToolButton* ToolButtonOtworz = nullptr;
    QToolButton* ToolButtonWyslij = nullptr;
    QFrame* PanelPCProgram = nullptr;
    QLabel* LabelPCWersja = nullptr;
    QLabel* LabelPCWersjaWartosc = nullptr;
    QLabel* LabelPCData = nullptr;
    QLabel* LabelPCDataWartosc = nullptr;
    QLabel* LabelPCTyp = nullptr;
    QLabel* LabelPCTypWartosc = nullptr;
    QFrame* PanelPCProgramData = nullptr;
    TServicePaintBox* PaintBox = nullptr;
    QFrame* Bevel = nullptr;
    QFrame* PanelZQD = nullptr;
    QToolBar* ToolBarZQD = nullptr;
    QLabel* LabelZQD = nullptr;
    QToolButton* ToolButtonOdczytaj = nullptr;
    QToolButton* ToolButtonNIC = nullptr;
    QFrame* PanelZQD640 = nullptr;
    TImageRadioButton* RadioButtonZQD640 = nullptr;
    QLabel* LabelZQD640Wersja = nullptr;
    QLabel* LabelZQD640WersjaWartosc = nullptr;
    QFrame* PanelZQD620 = nullptr;
    TImageRadioButton* RadioButtonZQD620 = nullptr;
    QLabel* LabelZQD620Wersja = nullptr;
    QLabel* LabelZQD620WersjaWartosc = nullptr;
    QFrame* PanelZQDLoader = nullptr;
    QLabel* LabelLOADER = nullptr;
    TImageRadioButton* RadioButtonZQDLoader = nullptr;
    QLabel* LabelZQDLoaderWersja = nullptr;
    QLabel* LabelZQDLoaderWersjaWartosc = nullptr;
    QProgressBar* ProgressBar = nullptr;
    filedialog::Request OpenDialog;
    filedialog::Request SaveDialog;

    // Fields, in the order of the window's design.
    QString ProgramName;
    QString SystemName;
    QString LoaderName;
    QString NoNameText;
    // The texts of the image files' dialogs and of a file refused, in the
    // window's language.
    QString PrgFilterText;
    QString PrgRefusedText;
    QString InformationText;
    std::uint64_t StartTick = 0;
    bool Reading = false;
    std::int32_t RemainingMs = -1;
    std::int32_t BaseProgress = 0;
    bool Idle = true;
    bool NotStarted = true;
    RequestEvent OnRequest;
    std::int32_t CellCount = 0;
    std::int32_t TotalBytes = 0;
    std::int32_t SentBytes = 0;
    QColor CellColour;
    QColor SentColour;
    std::unique_ptr<TStringList> ProgramLines;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    void done(int result) override;
    void reject() override;

private:
    void buildWindow();
    void FormCreate();
    void FormShow();
    void FormClose();
    void BeginTransfer();
    void Request(QObject* sender);

    OwnerLock m_ownerLock;
    std::function<std::uint32_t()> m_ticks;
    bool m_shown = false;
};

// The live service window, or null.
extern TFormZQD640Serwis* FormZQD640Serwis;

// The service window: reading and writing the scanner's firmware images.
#include "link/Tformzqd640serwis.h"

#include "core/Myutils.h"
#include "core/Tlanguage.h"
#include "core/WindowTranslation.h"
#include "link/PrgImage.h"
#include "platform/CodePage.h"
#include "platform/MessageBoxes.h"
#include "platform/TickCount.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QProgressBar>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

// Turns clicks into calls of one callback, OnRequest, and shows how the transfer it starts is
// going. The sender passed to the callback says what is wanted: the window itself on showing, the
// send button, the radio button of an image to be read, or the back button on leaving. SetImageRow
// fills the scanner's rows before DeviceImagesKnown picks one. BeginTransfer locks the panels and
// EndTransfer frees them; in between, SetSentBytes moves the picture for writing and
// AdvanceProgress the bar for reading. Closing is refused while Idle is false, except through
// CloseAborted.
TFormZQD640Serwis* FormZQD640Serwis = nullptr;

namespace {

// The design size holds until the window is first shown: FormShow then works out the height from
// the controls and widens the window if a version would not fit.
constexpr int kDesignWidth = 388;
constexpr int kDesignHeight = 199;
// The bar's range before the first read; ToolButtonOdczytajClick replaces this maximum with the
// size of the chosen image.
constexpr int kProgressMaximum = 4194304;

// The control's own enabled state, whatever its containers are: a row's
// image counts as present while the busy window holds the window.
bool ownEnabled(const QWidget* w) {
    // isEnabled() would not do here: it is also false when a parent is disabled, as PanelZQD is
    // during a transfer. Qt sets this attribute on the widget that was itself disabled by
    // setEnabled(false).
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QToolBar* toolBar(QWidget* parent, const char* name) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return bar;
}

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    // Text alone on a flat button reads as a label. (The tool bar makes the
    // buttons it takes flat.)
    button->setAutoRaise(false);
    return button;
}

// "Wersja" and the version, right-aligned, on one line.
QHBoxLayout* valueLine(QLabel* caption, QLabel* value) {
    // The line has no parent yet; the caller's addLayout takes it over, and with it the two labels
    // are placed.
    auto* line = new QHBoxLayout;
    line->setContentsMargins(4, 0, 4, 0);
    line->addWidget(caption);
    // The stretch takes all spare width, so the caption stays at the left edge and the value at
    // the right.
    line->addStretch(1);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    return line;
}

// A title label in the tool bar's bold face, as tall as the tool bar's
// buttons.
void fitTitleFont(QLabel* title, int buttonHeight) {
    // A font's pixel size is not its line height, so the size is first set to the button's height,
    // measured, and then scaled down by the ratio. With a button of 24 and a measured height of 27
    // the result is 24 * 24 / 27 = 21.
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(qMax(1, buttonHeight));
    const int height = QFontMetrics(font).height();
    // Guards the division; the font then keeps its first size.
    if (height > 0)
        font.setPixelSize(qMax(1, buttonHeight * buttonHeight / height));
    title->setFont(font);
}

} // namespace

// The window is passed beside the parent because the parent is the sunken frame, while the figures
// and colours to paint with belong to the window.
TServicePaintBox::TServicePaintBox(TFormZQD640Serwis* window, QWidget* parent)
    : QWidget(parent), m_window(window) {
    setObjectName(QStringLiteral("PaintBox"));
}

// Hands the painting to the window with the box's current size, so this widget keeps no state of
// the transfer.
void TServicePaintBox::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    m_window->PaintBoxPaint(canvas, width(), height());
}

// The tick source is kept in a member, and both time estimate methods read the clock through it,
// so start and end come from the same counter. buildWindow must run before FormCreate, which
// writes into the widgets it makes.
TFormZQD640Serwis::TFormZQD640Serwis(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ticks(tickCount32) {
    setObjectName(QStringLiteral("FormZQD640Serwis"));
    setWindowTitle(QString::fromUtf8("Połączenie serwisowe"));
    buildWindow();
    FormCreate();
}

TFormZQD640Serwis::~TFormZQD640Serwis() {
    // Another window may have taken the global pointer by now; it is cleared only if it still
    // points here.
    if (FormZQD640Serwis == this)
        FormZQD640Serwis = nullptr;
}

void TFormZQD640Serwis::buildWindow() {
    resize(kDesignWidth, kDesignHeight);
    auto* outer = new QVBoxLayout(this);
    // The panels reach the window's sides; the last controls keep off its
    // bottom edge.
    outer->setContentsMargins(0, 0, 0, style()->pixelMetric(QStyle::PM_LayoutBottomMargin));
    // The busy window holds the window by disabling this one child: the
    // panels that a transfer disables and enables again lie beneath it, so
    // that what the busy window gives back on closing is never a panel's
    // state from before the transfer ended.
    auto* client = new QWidget(this);
    outer->addWidget(client);
    auto* form = new QVBoxLayout(client);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    ToolBar = toolBar(client, "ToolBar");
    ToolButtonPowrot = toolButton(ToolBar, "ToolButtonPowrot", QString::fromUtf8("&Powrót"));
    form->addWidget(ToolBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    form->addLayout(body, 1);

    PanelPC = panel(client, "PanelPC");
    auto* pc = new QVBoxLayout(PanelPC);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(0);
    ToolBarPC = toolBar(PanelPC, "ToolBarPC");
    LabelPC = label(ToolBarPC, "LabelPC", QStringLiteral("PC "));
    ToolBarPC->addWidget(LabelPC);
    ToolButtonOtworz = toolButton(ToolBarPC, "ToolButtonOtworz", QString::fromUtf8("&Otwórz"));
    ToolButtonWyslij = toolButton(ToolBarPC, "ToolButtonWyslij", QString::fromUtf8("&Wyślij"));
    pc->addWidget(ToolBarPC);
    PanelPCProgram = panel(PanelPC, "PanelPCProgram");
    auto* rows = new QVBoxLayout(PanelPCProgram);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(2);
    LabelPCWersja = label(PanelPCProgram, "LabelPCWersja", QStringLiteral("Wersja"));
    LabelPCWersjaWartosc = label(PanelPCProgram, "LabelPCWersjaWartosc", QString());
    LabelPCData = label(PanelPCProgram, "LabelPCData", QStringLiteral("Data"));
    LabelPCDataWartosc = label(PanelPCProgram, "LabelPCDataWartosc", QString());
    LabelPCTyp = label(PanelPCProgram, "LabelPCTyp", QStringLiteral("Typ"));
    LabelPCTypWartosc = label(PanelPCProgram, "LabelPCTypWartosc", QString());
    rows->addLayout(valueLine(LabelPCWersja, LabelPCWersjaWartosc));
    rows->addLayout(valueLine(LabelPCData, LabelPCDataWartosc));
    rows->addLayout(valueLine(LabelPCTyp, LabelPCTypWartosc));
    pc->addWidget(PanelPCProgram);
    PanelPCProgramData = panel(PanelPC, "PanelPCProgramData");
    PanelPCProgramData->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* data = new QVBoxLayout(PanelPCProgramData);
    const int frame = PanelPCProgramData->frameWidth();
    data->setContentsMargins(frame, frame, frame, frame);
    PaintBox = new TServicePaintBox(this, PanelPCProgramData);
    data->addWidget(PaintBox);
    pc->addWidget(PanelPCProgramData, 1);
    body->addWidget(PanelPC);

    Bevel = panel(client, "Bevel");
    Bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    body->addWidget(Bevel);

    PanelZQD = panel(client, "PanelZQD");
    auto* zqd = new QVBoxLayout(PanelZQD);
    zqd->setContentsMargins(0, 0, 0, 0);
    zqd->setSpacing(0);
    ToolBarZQD = toolBar(PanelZQD, "ToolBarZQD");
    LabelZQD = label(ToolBarZQD, "LabelZQD", QStringLiteral("ZQD "));
    ToolBarZQD->addWidget(LabelZQD);
    ToolButtonOdczytaj =
        toolButton(ToolBarZQD, "ToolButtonOdczytaj", QString::fromUtf8("O&dczytaj"));
    ToolButtonNIC = toolButton(ToolBarZQD, "ToolButtonNIC", QString());
    zqd->addWidget(ToolBarZQD);

    // Builds one image row and stores its radio button and two labels through the references
    // given, so the members are set when the call returns. Rows stand in the order of the calls.
    // The title line must stay the first item of the row's layout: the loader's row is looked up
    // by that position below.
    const auto imageRow = [this, zqd](const char* panelName, TImageRadioButton*& radio,
                                      const char* radioName, const char* caption, QLabel*& version,
                                      const char* versionName, QLabel*& value,
                                      const char* valueName) {
        QFrame* row = panel(PanelZQD, panelName);
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 2, 0, 2);
        lines->setSpacing(2);
        radio = new TImageRadioButton(QString::fromLatin1(caption), row);
        radio->setObjectName(QString::fromLatin1(radioName));
        // The three rows are apart; the window keeps one image chosen.
        radio->setAutoExclusive(false);
        auto* title = new QHBoxLayout;
        title->setContentsMargins(4, 0, 4, 0);
        title->addWidget(radio);
        lines->addLayout(title);
        version = label(row, versionName, QStringLiteral("Wersja"));
        value = label(row, valueName, QString());
        lines->addLayout(valueLine(version, value));
        zqd->addWidget(row);
        return row;
    };
    PanelZQD640 = imageRow("PanelZQD640", RadioButtonZQD640, "RadioButtonZQD640", "PROGRAM",
                           LabelZQD640Wersja, "LabelZQD640Wersja", LabelZQD640WersjaWartosc,
                           "LabelZQD640WersjaWartosc");
    PanelZQD620 =
        imageRow("PanelZQD620", RadioButtonZQD620, "RadioButtonZQD620", "SYSTEM", LabelZQD620Wersja,
                 "LabelZQD620Wersja", LabelZQD620WersjaWartosc, "LabelZQD620WersjaWartosc");
    PanelZQDLoader = imageRow("PanelZQDLoader", RadioButtonZQDLoader, "RadioButtonZQDLoader",
                              "LOADER", LabelZQDLoaderWersja, "LabelZQDLoaderWersja",
                              LabelZQDLoaderWersjaWartosc, "LabelZQDLoaderWersjaWartosc");
    // The loader is never chosen by hand: its row shows a plain title.
    LabelLOADER = label(PanelZQDLoader, "LabelLOADER", QStringLiteral("LOADER"));
    if (auto* title = qobject_cast<QHBoxLayout*>(PanelZQDLoader->layout()->itemAt(0)->layout()))
        title->insertWidget(0, LabelLOADER);
    // Hidden but still in use: the button keeps the loader's presence, size and checked state, and
    // it is the sender when the loader is read.
    RadioButtonZQDLoader->setVisible(false);

    ProgressBar = new QProgressBar(PanelZQD);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    zqd->addWidget(ProgressBar);
    zqd->addStretch(1);
    body->addWidget(PanelZQD, 1);

    connect(ToolButtonPowrot, &QToolButton::clicked, this, [this] { ToolButtonPowrotClick(); });
    connect(ToolButtonOtworz, &QToolButton::clicked, this, [this] { ToolButtonOtworzClick(); });
    connect(ToolButtonWyslij, &QToolButton::clicked, this, [this] { ToolButtonWyslijClick(); });
    connect(ToolButtonOdczytaj, &QToolButton::clicked, this, [this] { ToolButtonOdczytajClick(); });
    // clicked comes from the user and not from setChecked, so RadioButtonProgramClick can check
    // and uncheck the buttons without being called again.
    for (TImageRadioButton* radio : {RadioButtonZQD640, RadioButtonZQD620, RadioButtonZQDLoader})
        connect(radio, &QRadioButton::clicked, this,
                [this, radio] { RadioButtonProgramClick(radio); });
}

void TFormZQD640Serwis::FormCreate() {
    ProgramLines = std::make_unique<TStringList>();
    OnRequest = nullptr;
    Idle = true;
    // Cleared by the first click on open, send, read or back. Until then EndTransfer leaves the
    // panels as they are.
    NotStarted = true;

    // The translation comes first because the lines below work on its result: the two titles get
    // exactly one trailing space, and the loader's label copies the text of its hidden radio
    // button.
    TranslateWindow(this);
    LabelPC->setText(trimAnsi(LabelPC->text()) + QLatin1Char(' '));
    LabelZQD->setText(trimAnsi(LabelZQD->text()) + QLatin1Char(' '));
    LabelLOADER->setText(RadioButtonZQDLoader->text());
    ProgramName = L->Text(QStringLiteral("PROGRAM"), QStringLiteral("PROGRAM"));
    SystemName = L->Text(QStringLiteral("SYSTEM"), QStringLiteral("SYSTEM"));
    LoaderName = L->Text(QStringLiteral("LOADER"), QStringLiteral("LOADER"));
    NoNameText = L->Text(QStringLiteral("NONAME"), QStringLiteral("BezNazwy"));
    PrgFilterText = L->Text(QStringLiteral("PRGFILTER"),
                            QString::fromUtf8("Program dla przyrządu ZQD640 (*.prg)"));
    PrgRefusedText =
        L->Text(QStringLiteral("PRGREFUSED"),
                QStringLiteral("Program nie jest poprawnym plikiem z programem dla ZQD640"));
    InformationText = L->Text(QStringLiteral("INFORMATION"), QStringLiteral("Informacja"));
    for (QLabel* value :
         {LabelPCWersjaWartosc, LabelPCDataWartosc, LabelPCTypWartosc, LabelZQD640WersjaWartosc,
          LabelZQD620WersjaWartosc, LabelZQDLoaderWersjaWartosc})
        value->clear();

    // Sending stays off until ToolButtonOtworzClick has accepted a file, reading until
    // DeviceImagesKnown has found an image.
    ToolButtonWyslij->setEnabled(false);
    LabelZQD->setEnabled(false);
    ToolButtonOdczytaj->setEnabled(false);
    ToolButtonNIC->setEnabled(false);
    // No image is known until the scanner has been asked.
    for (QWidget* w : std::initializer_list<QWidget*>{
             RadioButtonZQD640, LabelZQD640Wersja, LabelZQD640WersjaWartosc, RadioButtonZQD620,
             LabelZQD620Wersja, LabelZQD620WersjaWartosc, RadioButtonZQDLoader, LabelLOADER,
             LabelZQDLoaderWersja, LabelZQDLoaderWersjaWartosc})
        w->setEnabled(false);
    ProgressBar->setRange(0, kProgressMaximum);
    ProgressBar->setValue(0);
    ProgressBar->setEnabled(false);

    // Measured after the translation, when the buttons have their final text.
    fitTitleFont(LabelPC, ToolButtonOtworz->sizeHint().height());
    fitTitleFont(LabelZQD, ToolButtonOdczytaj->sizeHint().height());

    // Zero means not yet measured: the first painting sets the count. A TotalBytes of zero means
    // no image is loaded, and the picture stays empty.
    CellCount = 0;
    TotalBytes = 0;
    SentBytes = 0;
    CellColour = QColor(0x00, 0x00, 0x80);
    // Each byte of the navy taken from 0xFF.
    SentColour = QColor(0xFF, 0xFF, 0x7F);

    const QString filter = PrgFilterText + QStringLiteral("|*.prg");
    OpenDialog.mode = filedialog::Mode::Open;
    OpenDialog.filter = filter;
    OpenDialog.defaultExt = QStringLiteral("PRG");
    OpenDialog.mustExist = true;
    SaveDialog.mode = filedialog::Mode::Save;
    SaveDialog.filter = filter;
    SaveDialog.defaultExt = QStringLiteral("PRG");
    SaveDialog.confirmOverwrite = true;
}

void TFormZQD640Serwis::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window manager's showing it again after hiding it is no new
    // showing: the images are asked for once.
    if (!event->spontaneous())
        FormShow();
}

void TFormZQD640Serwis::FormShow() {
    // The owner is held from here until done() releases it.
    m_ownerLock.lock(parentWidget());

    // The right-hand column with the tool bar above it decides the height, so the size hints of
    // its parts are added up.
    int height = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ToolBar, ToolBarZQD, PanelZQD640, PanelZQD620,
                                                      PanelZQDLoader, ProgressBar})
        height += w->sizeHint().height();
    height += layout()->contentsMargins().bottom();
    // A version of 24 wide letters must fit beside its caption.
    int width = this->width();
    // The room beside the caption in the PC half, with one more W as a gap. The half's width must
    // match the one set in resizeEvent.
    const int free = (width / 2 - 1) - LabelPCWersja->fontMetrics().horizontalAdvance(
                                           LabelPCWersja->text() + QLatin1Char('W'));
    // The window grows by twice what is lacking, since the PC panel gets half of it. At a width of
    // 388 the half is 193; with 50 for the caption 143 are free, and if 264 are needed the width
    // becomes 388 + 242 = 630. Its half, 314, less 50 is then the 264 needed.
    const int need = LabelPCWersjaWartosc->fontMetrics().horizontalAdvance(
        QString(prg::kVersionLength, QLatin1Char('W')));
    if (free < need)
        width += 2 * (need - free);
    // The window cannot be resized once shown.
    setFixedSize(width, height);
    // Done after setFixedSize, because rect() must already have the final size for the window to
    // stand in the middle.
    if (parentWidget())
        move(parentWidget()->frameGeometry().center() - rect().center());

    // Queued so that the first request is made from the event loop, after the show event has been
    // dealt with, and not from inside it. With this window as the context the call is dropped if
    // the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { WMUserStart(); }, Qt::QueuedConnection);
}

void TFormZQD640Serwis::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The PC panel is held to half the width; the line and the scanner's panel share the rest.
    PanelPC->setFixedWidth(qMax(0, width() / 2 - 1));
}

void TFormZQD640Serwis::WMUserStart() {
    // The window itself as sender marks the opening request, as distinct from those of the
    // buttons.
    Request(this);
}

void TFormZQD640Serwis::Request(QObject* sender) {
    // The callback may clear itself while it runs.
    const RequestEvent callback = OnRequest;
    // With no handler set a request does nothing; calling an empty function object would throw.
    if (callback)
        callback(sender);
}

// --- the image file on the PC -------------------------------------------------

void TFormZQD640Serwis::ToolButtonOtworzClick() {
    NotStarted = false;
    OpenDialog.owner = this;
    const filedialog::Result chosen = filedialog::run(OpenDialog);
    if (!chosen.accepted || chosen.fileName.isEmpty())
        return;
    // The file is read into a local list, so a file that is unreadable or refused leaves the image
    // loaded before, and its labels, as they were.
    TStringList lines;
    int error = 0;
    prg::Header header;
    // A read error goes to OnFileUnreadable if that is set; otherwise the next test catches it and
    // shows the general refusal. A failure without an error code is left to CheckImage, which
    // judges the lines themselves.
    if (!prg::ReadFile(chosen.fileName, lines, error) && error != 0 && OnFileUnreadable) {
        OnFileUnreadable(chosen.fileName, error);
        return;
    }
    if (error != 0 || prg::CheckImage(lines, &header) != prg::Fault::None) {
        msgbox::show(this, InformationText, PrgRefusedText, msgbox::Icon::Warning);
        return;
    }
    *ProgramLines = lines;
    LabelPCWersjaWartosc->setText(header.version);
    LabelPCDataWartosc->setText(
        Myutils::RegionalSettings().toString(header.date, QLocale::ShortFormat));
    // Types count from 1, so type 1 takes ProgramName and type 3 takes LoaderName. The order of
    // the names must follow the type numbers, and the type must lie in 1 to 3.
    const QString names[] = {ProgramName, SystemName, LoaderName};
    LabelPCTypWartosc->setText(names[header.type - 1]);
    TotalBytes = static_cast<std::int32_t>(prg::ImageSize(lines));
    // Set directly and followed by an explicit repaint: SetSentBytes(0) would return early when
    // the count is already 0, though the new TotalBytes changes the picture.
    SentBytes = 0;
    PaintBox->update();
    ToolButtonWyslij->setEnabled(true);
}

void TFormZQD640Serwis::ToolButtonWyslijClick() {
    NotStarted = false;
    // Makes the time estimate count SentBytes against TotalBytes instead of reading the progress
    // bar.
    Reading = false;
    // Without a handler nothing would ever report the end, so the panels must not be locked.
    if (!OnRequest)
        return;
    SetSentBytes(0);
    // The handler runs while Idle is still true, and an EndTransfer called from inside it would
    // free nothing. The end of the transfer has to be reported after this method has returned. The
    // clock for the estimate starts once the handler is back.
    Request(ToolButtonWyslij);
    StartTimeEstimate();
    BeginTransfer();
}

// --- the images in the scanner ----------------------------------------------

TImageRadioButton* TFormZQD640Serwis::ImageButton(ServiceImage image) const {
    switch (image) {
    case ServiceImage::Program:
        return RadioButtonZQD640;
    case ServiceImage::System:
        return RadioButtonZQD620;
    case ServiceImage::Loader:
        // The loader shares the return below the switch, so every path yields a button and callers
        // need no null check.
        break;
    }
    return RadioButtonZQDLoader;
}

// Brings one row up to date and returns whether anything in it differed, so a repeated call with
// the same values returns false. It does not touch which image is chosen; DeviceImagesKnown does
// that once the rows are set.
bool TFormZQD640Serwis::SetImageRow(ServiceImage image, bool present, const QString& version,
                                    int sizeBytes) {
    TImageRadioButton* radio = ImageButton(image);
    QLabel* caption = image == ServiceImage::Program  ? LabelZQD640Wersja
                      : image == ServiceImage::System ? LabelZQD620Wersja
                                                      : LabelZQDLoaderWersja;
    QLabel* value = image == ServiceImage::Program  ? LabelZQD640WersjaWartosc
                    : image == ServiceImage::System ? LabelZQD620WersjaWartosc
                                                    : LabelZQDLoaderWersjaWartosc;
    bool changed = false;
    const auto enable = [&changed](QWidget* w, bool on) {
        // Compared by the widget's own state: during a transfer isEnabled() is false for the whole
        // panel, and a row that had not changed would count as changed.
        if (ownEnabled(w) != on) {
            w->setEnabled(on);
            changed = true;
        }
    };
    enable(radio, present);
    if (radio->Tag != sizeBytes) {
        // The size in bytes is kept on the button, from where ToolButtonOdczytajClick takes it as
        // the bar's maximum.
        radio->Tag = sizeBytes;
        changed = true;
    }
    enable(caption, present);
    enable(value, present);
    if (value->text() != version) {
        value->setText(version);
        changed = true;
    }
    // The visible title follows the hidden button. It adds nothing to the result, since a change
    // of the button has been counted already.
    if (image == ServiceImage::Loader)
        LabelLOADER->setEnabled(ownEnabled(RadioButtonZQDLoader));
    return changed;
}

// Chooses the first image present, in the order program, system, loader; with the program absent
// and the system present, the system is chosen. To be called after SetImageRow has set the rows,
// because it goes by their enabled state. A choice the user made before is replaced.
void TFormZQD640Serwis::DeviceImagesKnown() {
    TImageRadioButton* first = nullptr;
    for (TImageRadioButton* b : {RadioButtonZQD640, RadioButtonZQD620, RadioButtonZQDLoader}) {
        if (!first && ownEnabled(b))
            first = b;
    }
    LabelZQD->setEnabled(first != nullptr);
    ToolButtonOdczytaj->setEnabled(first != nullptr);
    // With no image present this passes null, which unchecks all three rows.
    RadioButtonProgramClick(first);
}

void TFormZQD640Serwis::RadioButtonProgramClick(TImageRadioButton* button) {
    for (TImageRadioButton* b : {RadioButtonZQD640, RadioButtonZQD620, RadioButtonZQDLoader}) {
        if (b == button)
            continue;
        b->setChecked(false);
        // Takes the row's plain font again, which removes the bold of the former choice.
        b->setFont(b->parentWidget()->font());
    }
    if (button && ownEnabled(button)) {
        // A click on the row already chosen has just unchecked it, as these buttons are not
        // auto-exclusive. Checking it here puts the choice back.
        button->setChecked(true);
        QFont bold = button->parentWidget()->font();
        bold.setBold(true);
        button->setFont(bold);
    }
}

void TFormZQD640Serwis::ToolButtonOdczytajClick() {
    NotStarted = false;
    // Must be set before StartTimeEstimate, which goes by it to decide whether progress is counted
    // from the bar or from SentBytes.
    Reading = true;
    StartTimeEstimate();
    ProgressBar->setValue(ProgressBar->minimum());
    for (TImageRadioButton* b : {RadioButtonZQD640, RadioButtonZQD620, RadioButtonZQDLoader}) {
        if (!b->isChecked())
            continue;
        if (OnRequest) {
            // From here the bar counts bytes of the chosen image. The radio button as sender tells
            // the handler which image to read.
            ProgressBar->setMaximum(b->Tag);
            Request(b);
            BeginTransfer();
        }
        // At most one row is checked, so the search ends at the first.
        break;
    }
}

// Asks for a file name until the image is written or the user cancels, and returns whether it was
// written. Either way the lines are emptied and the transfer is ended, so the caller cannot try
// again with the same list. The panels locked by BeginTransfer stay locked while the dialogs are
// up.
bool TFormZQD640Serwis::SaveReadImage(
    TStringList& lines, const std::function<void(const QString& file, int errorCode)>& failed) {
    bool written = false;
    SaveDialog.owner = this;
    // Suggests a name made of the translated "no name" text and the extension, such as
    // BezNazwy.PRG.
    SaveDialog.fileName = NoNameText + QLatin1Char('.') + SaveDialog.defaultExt;
    for (;;) {
        const filedialog::Result chosen = filedialog::run(SaveDialog);
        // On cancelling, the result stays false, also after an attempt that failed.
        if (!chosen.accepted || chosen.fileName.isEmpty())
            break;
        int error = 0;
        written = prg::WriteFile(chosen.fileName, lines, error);
        if (written)
            break;
        if (failed)
            failed(chosen.fileName, error);
        // The dialog opens again with the name that failed, so that the user can correct it rather
        // than type it anew.
        SaveDialog.fileName = chosen.fileName;
    }
    ProgressBar->setValue(ProgressBar->minimum());
    lines.clear();
    EndTransfer();
    return written;
}

// --- transfers ------------------------------------------------------------------

void TFormZQD640Serwis::BeginTransfer() {
    // A second start during a transfer changes nothing.
    if (!Idle)
        return;
    Idle = false;
    // The containers are disabled, not the single buttons. Each button keeps its own state below
    // them and has it again when the containers are enabled: a send button with no file loaded is
    // still off after a read.
    for (QWidget* w : std::initializer_list<QWidget*>{ToolBar, PanelPC, PanelZQD})
        w->setEnabled(false);
}

void TFormZQD640Serwis::EndTransfer() {
    // Panels are given back only if a transfer was begun, so calling this twice does no harm. The
    // picture is reset in either case.
    if (!NotStarted && !Idle) {
        Idle = true;
        for (QWidget* w : std::initializer_list<QWidget*>{ToolBar, PanelPC, PanelZQD})
            w->setEnabled(true);
    }
    SetSentBytes(0);
}

// Switches off the buttons themselves, not their panels, so EndTransfer does not bring them back.
// Sending is enabled again by opening a file and reading by DeviceImagesKnown.
void TFormZQD640Serwis::DisableButtons() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{ToolButtonOtworz, ToolButtonWyslij, ToolButtonOdczytaj})
        w->setEnabled(false);
}

// Goes further than DisableButtons and marks the images as absent too: ownEnabled is then false
// for each row, and SetImageRow reports a change when an image turns up again.
void TFormZQD640Serwis::DisableDeviceControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             ToolButtonOtworz, ToolButtonWyslij, LabelZQD, ToolButtonOdczytaj, RadioButtonZQD640,
             RadioButtonZQD620, RadioButtonZQDLoader, LabelLOADER, LabelZQD640Wersja,
             LabelZQD640WersjaWartosc, LabelZQD620Wersja, LabelZQD620WersjaWartosc,
             LabelZQDLoaderWersja, LabelZQDLoaderWersjaWartosc})
        w->setEnabled(false);
}

void TFormZQD640Serwis::SetSentBytes(int bytes) {
    // Spares a repaint of the whole picture when the figure is the same.
    if (bytes == SentBytes)
        return;
    SentBytes = bytes;
    PaintBox->update();
}

// A QProgressBar that has been reset stands one below its minimum, so counting starts from the
// minimum at least. It also ignores a value beyond its maximum, so the sum is capped: at 65000 of
// 65536 another 1024 gives 66024, which is shown as 65536 where the bar would otherwise stay at
// 65000. The sum is made in 64 bits and cannot overflow.
void TFormZQD640Serwis::AdvanceProgress(int bytes) {
    // The scanner's size is in whole KiB and capped: the bar stops at its end.
    const qint64 value = qint64(qMax(ProgressBar->value(), ProgressBar->minimum())) + bytes;
    ProgressBar->setValue(static_cast<int>(qMin<qint64>(value, ProgressBar->maximum())));
}

void TFormZQD640Serwis::StartTimeEstimate() {
    StartTick = m_ticks();
    // Stands as the time left until the first UpdateTimeEstimate.
    RemainingMs = estimate::kStartMs;
    // The progress already there at the start, handed to the estimate with each update. SentBytes
    // is used for writing, and also for a read whose bar has an empty range.
    BaseProgress = Reading && ProgressBar->minimum() < ProgressBar->maximum() ? ProgressBar->value()
                                                                              : SentBytes;
}

void TFormZQD640Serwis::UpdateTimeEstimate() {
    int progress = SentBytes;
    int total = TotalBytes;
    if (Reading) {
        // An image of size 0 leaves the bar with an empty range and no total to count against;
        // progress and total are then passed as -1.
        const bool range = ProgressBar->minimum() < ProgressBar->maximum();
        progress = range ? ProgressBar->value() : -1;
        total = range ? ProgressBar->maximum() : -1;
    }
    const std::int64_t elapsed =
        estimate::Elapsed(static_cast<std::uint32_t>(StartTick), m_ticks());
    RemainingMs = estimate::RemainingMs(elapsed, progress, total, BaseProgress);
}

// --- the picture ------------------------------------------------------------------

void TFormZQD640Serwis::PaintBoxPaint(QPainter& canvas, int width, int height) {
    // Counted at the first painting, when the box has its laid-out size, and kept from then on.
    // This relies on the window's size being fixed in FormShow.
    if (CellCount == 0)
        CellCount = picture::CellCount(width, height);
    if (TotalBytes == 0)
        return;
    const int filled = picture::FilledCells(SentBytes, CellCount, TotalBytes);
    QPolygon sent;
    QPolygon rest;
    int i = 0;
    // One dot stands on every second pixel, with a pixel left free at the edges. A box of 10 by 6
    // has x = 1, 3, 5, 7 and y = 1, 3, so 8 dots. They fill row by row from the top left: with 5
    // filled, the first row and one dot of the second have the sent colour. Two lists let each
    // colour be drawn in one call.
    for (int y = 1; y < height - 1; y += 2) {
        for (int x = 1; x < width - 1; x += 2)
            (i++ < filled ? sent : rest).append(QPoint(x, y));
    }
    canvas.setPen(SentColour);
    canvas.drawPoints(sent);
    canvas.setPen(CellColour);
    canvas.drawPoints(rest);
}

// --- leaving ------------------------------------------------------------------------

void TFormZQD640Serwis::ToolButtonPowrotClick() {
    NotStarted = false;
    // Takes the same path as the title bar's close button, so that FormCloseQuery can refuse.
    close();
}

bool TFormZQD640Serwis::FormCloseQuery() {
    // Not while a transfer runs, nor while the busy window holds the window
    // (its controls are disabled then): ending the connection under an
    // exchange would leave the port open with nothing to close it.
    if (!ToolButtonPowrot->isEnabled() || !Idle)
        return false;
    // The back button is the sender however the window is being closed, so the handler has one
    // signal for leaving.
    Request(ToolButtonPowrot);
    return true;
}

// The base class is not called: QDialog's own handler calls reject(), which here leads back to
// close(). done() is called directly instead, once the query has agreed.
void TFormZQD640Serwis::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Rejected);
}

// Escape arrives here. QDialog's version would hide the window without asking FormCloseQuery.
void TFormZQD640Serwis::reject() {
    // Every way out goes through the close request.
    close();
}

// Ends the window without FormCloseQuery: it works during a transfer as well and sends no request
// to the handler. The result ModalAbort sets it apart from an ordinary close, which gives
// Rejected.
void TFormZQD640Serwis::CloseAborted() {
    done(ModalAbort);
}

void TFormZQD640Serwis::done(int result) {
    FormClose();
    QDialog::done(result);
    // The owner is released before it is activated, so that it can be used as soon as it comes to
    // the front.
    m_ownerLock.release();
    if (QWidget* owner = parentWidget()) {
        if (!owner->isActiveWindow())
            owner->activateWindow();
    }
}

void TFormZQD640Serwis::FormClose() {
    // Empties the list but keeps the object, which FormCreate makes once for the life of the
    // window.
    ProgramLines->clear();
}

// The about window.
#include "core/Tformo.h"

#include "core/Getfileversion.h"
#include "core/Tlanguage.h"
#include "core/Zasoby.h"
#include "platform/Environment.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

// Shows the about window: a title and build line on top, an OK button at the bottom, and between
// them either the maker's details or a tab for each distributor. The constructor decides which,
// falling back to the maker's details when there are no distributor records. FormCreate composes
// the texts, builds the chosen body and then turns the web and mail labels into links. Clicks on
// those reach eventFilter, which opens the text shown on the label at that moment.
TFormO* FormO = nullptr;

namespace {

// An opener supplied by the window's Environment takes precedence; without an environment, or with
// none set in it, the desktop's own handler opens the address.
void openUrl(const QObject* window, const QUrl& url) {
    const Environment* environment = environmentOf(window);
    if (environment && environment->openUrl)
        environment->openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

QLabel* namedLabel(QWidget* parent, const char* name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Works on a copy of the label's font, so the family and other traits stay as they were.
void setFontSize(QLabel* label, int points, bool bold) {
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

// Puts the texts together from its arguments and the selected language, without touching a window,
// so AboutTitle can use it too. Without translation the caption stays empty and the other texts
// keep their built-in form.
AboutTexts ComposeAboutTexts(bool distributors, bool translate, const QString& version,
                             const QString& buildText) {
    AboutTexts texts;
    texts.button = QStringLiteral("&OK");
    texts.title = QString::fromLatin1(TLanguage::kBaseName).toUpper();
    texts.build = buildText;
    if (translate) {
        L->SelectSection(QStringLiteral("FormO"));
        // The key is "FormO1" for the distributors' variant and "FormO0" for the plain one.
        texts.caption =
            L->Text(QStringLiteral("FormO") + (distributors ? QLatin1Char('1') : QLatin1Char('0')),
                    QString());
        texts.button = L->Text(QStringLiteral("Button"), texts.button);
        texts.title = L->Text(QStringLiteral("LabelTitle"), texts.title);
        // An empty build text gets no "Build" in front, so that FormCreate can still tell by its
        // emptiness that the line is to be hidden.
        if (!texts.build.isEmpty())
            texts.build = L->Text(QStringLiteral("LabelBuild"), QStringLiteral("Build")) +
                          QLatin1Char(' ') + texts.build;
    }
    // Added after the translation, so a translated title carries the version as well: version
    // "2.1" adds " v 2.1". An empty version adds nothing.
    if (!version.isEmpty())
        texts.title += QStringLiteral(" v ") + version;
    return texts;
}

// The variant passed here does not matter, as it affects just the caption. Translation is left out
// while L is busy, as in FormCreate.
QString AboutTitle() {
    return ComposeAboutTexts(false, !L->Busy(), GetProductVersion(), GetBuildText()).title;
}

// Expects the text without a scheme, as the labels show it; a text that already had one would get
// a second.
QUrl WebLinkUrl(const QString& shown) {
    return QUrl(QStringLiteral("http://") + shown);
}

QUrl MailLinkUrl(const QString& shown) {
    return QUrl(QStringLiteral("mailto:") + shown);
}

// Built at the first call and kept until the program ends, so callers may hold the reference. The
// texts are matched by position: company, street, city, web, mail.
const MakerData& Maker() {
    static const MakerData maker{
        QStringLiteral("TARNELL Sp. z o.o."), QStringLiteral("ul. Pomiarowa 7"),
        QStringLiteral("00-640 Warszawa"), QStringLiteral("www.tarnell.example"),
        QStringLiteral("biuro@tarnell.example")};
    return maker;
}

TFormO::TFormO(QWidget* owner, bool distributors) : QDialog(owner), FDistributors(distributors) {
    setObjectName(QStringLiteral("FormO"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (FDistributors) {
        // The library is kept as a member because ShowDistributor still fetches logos from it when
        // tabs change.
        FLibrary = std::make_unique<DistributorLibrary>();
        FRecords = FLibrary->Records();
        // From here on the flag means that there are records to show. buildDistributors relies on
        // this when it selects tab 0.
        FDistributors = !FRecords.isEmpty();
    }
    FormCreate();
}

// Leaves the global pointer alone when it refers to another instance.
TFormO::~TFormO() {
    if (FormO == this)
        FormO = nullptr;
}

void TFormO::FormCreate() {
    const AboutTexts texts =
        ComposeAboutTexts(FDistributors, !L->Busy(), GetProductVersion(), GetBuildText());
    setWindowTitle(texts.caption);

    auto* layout = new QVBoxLayout(this);
    LabelTitle = namedLabel(this, "LabelTitle", texts.title);
    setFontSize(LabelTitle, 10, true);
    // Must exist before the body is built: buildAbout and makeLink take their font from this
    // label.
    LabelBuild = namedLabel(this, "LabelBuild", texts.build);
    setFontSize(LabelBuild, 8, false);
    LabelBuild->setVisible(!texts.build.isEmpty());
    layout->addWidget(LabelTitle);
    layout->addWidget(LabelBuild);

    auto* body = new QWidget(this);
    layout->addWidget(body, 1);
    if (FDistributors)
        buildDistributors(body);
    else
        buildAbout(body);

    Button = new QPushButton(texts.button, this);
    Button->setObjectName(QStringLiteral("Button"));
    connect(Button, &QPushButton::clicked, this, [this] { ButtonClick(); });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button);
    layout->addLayout(bottom);

    // The two maker labels are created by buildDistributors alone, hence the null tests here and
    // in the mail loop.
    for (QLabel* web : {FLabelWww, FLabelMakerWww}) {
        if (web)
            makeLink(web);
    }
    for (QLabel* mail : {FLabelMail, FLabelMakerMail}) {
        if (mail)
            makeLink(mail);
    }
    // The window follows the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormO::buildAbout(QWidget* body) {
    const MakerData& maker = Maker();
    auto* grid = new QHBoxLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    FImageLogo = namedLabel(body, "ImageLogo");
    QPixmap logo;
    LoadBitmapResource(QStringLiteral("FORMO_LOGO"), &logo);
    // The logo is drawn on its mask colour, which the window must not show.
    FImageLogo->setPixmap(TransparentPicture(logo.toImage()));
    FImageLogo->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(FImageLogo);

    auto* lines = new QVBoxLayout;
    FLabelCompany = namedLabel(body, "LabelCompany", maker.company);
    FLabelStreet = namedLabel(body, "LabelStreet", maker.street);
    FLabelCity = namedLabel(body, "LabelCity", maker.city);
    FLabelWww = namedLabel(body, "LabelWww", maker.web);
    FLabelMail = namedLabel(body, "LabelMail", maker.mail);
    for (QLabel* label : {FLabelCompany, FLabelStreet, FLabelCity, FLabelWww, FLabelMail}) {
        // makeLink later sets the font of the web and mail labels again, underlined.
        label->setFont(LabelBuild->font());
        lines->addWidget(label);
    }
    lines->addStretch(1);
    grid->addLayout(lines, 1);
}

// Lays out one page that the tabs share; changing tabs puts other texts into the same labels
// instead of switching pages.
void TFormO::buildDistributors(QWidget* body) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    FTabControl = new QTabBar(body);
    FTabControl->setObjectName(QStringLiteral("TabControl"));
    FTabControl->setExpanding(false);
    column->addWidget(FTabControl);

    FTabPage = new QFrame(body);
    FTabPage->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto* page = new QGridLayout(FTabPage);
    FLabelCompany = namedLabel(FTabPage, "LabelCompany");
    // Passing the label's own size back leaves it unchanged and just makes the font bold.
    setFontSize(FLabelCompany, FLabelCompany->font().pointSize(), true);
    FLabelAddress = namedLabel(FTabPage, "LabelAddress");
    FLabelPhone = namedLabel(FTabPage, "LabelPhone");
    FLabelMail = namedLabel(FTabPage, "LabelMail");
    FLabelWww = namedLabel(FTabPage, "LabelWww");
    FImageLogo = namedLabel(FTabPage, "ImageLogo");
    FImageLogo->setAlignment(Qt::AlignCenter);
    page->addWidget(FLabelCompany, 0, 0);
    page->addWidget(FLabelAddress, 1, 0);
    // Row 2 holds no label of its own and takes the spare height, which pushes phone, mail and web
    // to the bottom.
    page->setRowStretch(2, 1);
    page->addWidget(FLabelPhone, 3, 0);
    page->addWidget(FLabelMail, 4, 0);
    page->addWidget(FLabelWww, 5, 0);
    // The logo spans the six rows 0 to 5 in the second column, beside the texts.
    page->addWidget(FImageLogo, 0, 1, 6, 1);
    page->setColumnStretch(0, 1);
    column->addWidget(FTabPage, 1);

    // Every record is shown once to find the size that fits them all, so
    // that changing tabs never resizes the window.
    QSize fits;
    for (const DistributorRecord& record : FRecords) {
        FTabControl->addTab(record.country);
        ShowDistributor(FTabControl->count() - 1);
        // Width and height grow separately: hints of 200 x 150 and 180 x 170 give 200 x 170.
        fits = fits.expandedTo(FTabPage->sizeHint());
    }
    FTabPage->setMinimumSize(fits);
    FTabControl->setCurrentIndex(0);
    // The measuring loop leaves the last record on the page, and the tab signal is not connected
    // yet, so the first record has to be shown by hand.
    ShowDistributor(0);
    // Connected after the tabs are added, since adding the first one already changes the current
    // tab.
    connect(FTabControl, &QTabBar::currentChanged, this, [this](int tab) { ShowDistributor(tab); });

    auto* maker = new QHBoxLayout;
    maker->setContentsMargins(0, 8, 0, 0);
    FImageIcon = namedLabel(body, "ImageIcon");
    FImageIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* links = new QVBoxLayout;
    FLabelMakerWww = namedLabel(body, "LabelMakerWww", Maker().web);
    FLabelMakerMail = namedLabel(body, "LabelMakerMail", Maker().mail);
    links->addWidget(FLabelMakerWww);
    links->addWidget(FLabelMakerMail);
    maker->addWidget(FImageIcon, 0, Qt::AlignBottom);
    maker->addLayout(links);
    maker->addStretch(1);
    column->addLayout(maker);
}

// The tab number is also the index into FRecords, as the tabs are added in that order. Numbers
// outside the list are ignored; a tab bar reports -1 when it has no current tab.
void TFormO::ShowDistributor(int tab) {
    if (tab < 0 || tab >= FRecords.size())
        return;
    const DistributorRecord& record = FRecords[tab];
    // An empty field hides its label, and a filled one shows it again after a record that lacked
    // it.
    const auto show = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    };
    show(FLabelCompany, record.company);
    show(FLabelAddress, AddressText(record));
    show(FLabelPhone, record.phone);
    show(FLabelMail, record.mail);
    show(FLabelWww, record.web);
    // A logo that cannot be found is left out; the record is still shown.
    const QPixmap logo =
        record.logo.isEmpty() || !FLibrary ? QPixmap() : FLibrary->Logo(record.logo);
    // Set even when the picture is null, which clears the logo of the record shown before.
    FImageLogo->setPixmap(logo);
    FImageLogo->setVisible(!logo.isNull());
}

// The label holds plain text and sends no link signal of its own, so the dialog installs itself as
// event filter to see the clicks.
void TFormO::makeLink(QLabel* label) {
    label->setCursor(Qt::PointingHandCursor);
    QFont font = LabelBuild->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->installEventFilter(this);
}

// Acts on the release of a mouse button over a link label. The event is then passed on to the base
// class instead of being swallowed here.
bool TFormO::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label == FLabelWww || label == FLabelMakerWww)
            OpenWebLink(label);
        else if (label == FLabelMail || label == FLabelMakerMail)
            OpenMailLink(label);
    }
    return QDialog::eventFilter(watched, event);
}

// The text is read at the click, so the link follows the selected tab. The null test also covers a
// watched object that is no label: its failed cast equals a maker label that was not created.
void TFormO::OpenWebLink(QLabel* sender) {
    if (sender)
        openUrl(this, WebLinkUrl(sender->text()));
}

void TFormO::OpenMailLink(QLabel* sender) {
    if (sender)
        openUrl(this, MailLinkUrl(sender->text()));
}

// For a dialog that is open, close() ends in reject(), so it finishes with the rejected result.
void TFormO::ButtonClick() {
    close();
}

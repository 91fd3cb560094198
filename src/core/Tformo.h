#pragma once

#include "core/Distributors.h"

#include <QDialog>
#include <QUrl>

#include <functional>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTabBar;

// The texts at the top of the about window, apart from its widgets.
struct AboutTexts {
    QString caption; // the window's caption: empty unless translated
    QString button;
    QString title; // program name, and " v " + version when there is one
    QString build; // the build text, with a translated "Build" before it
};

// translate: whether the loaded language is used (not while the main
// window starts); version and build as the program carries them.
AboutTexts ComposeAboutTexts(bool distributors, bool translate, const QString& version,
                             const QString& buildText);

// What the title label of the about window shows: the program's name with
// its version. The scanner link names the program with it.
QString AboutTitle();

// Where a click on a link label leads: the web address with its scheme, or
// the mail address after "mailto:".
QUrl WebLinkUrl(const QString& shown);
QUrl MailLinkUrl(const QString& shown);

// The maker's own address lines, web and mail addresses.
struct MakerData {
    QString company, street, city, web, mail;
};
const MakerData& Maker();

// The about window, and, with distributors, the window of the program's
// distributors: one tab per distributor, the maker's links under the tabs.
// A distributor window that finds no usable record shows the about window.
class TFormO : public QDialog {
    Q_OBJECT
public:
    TFormO(QWidget* owner, bool distributors);
    ~TFormO() override;

    // Shows the record of the selected tab.
    void ShowDistributor(int tab);
    void OpenWebLink(QLabel* sender);
    void OpenMailLink(QLabel* sender);
    void ButtonClick();

    bool FDistributors = false;
    const QVector<DistributorRecord>& records() const { return FRecords; }

    QLabel* LabelTitle = nullptr;
    QLabel* LabelBuild = nullptr;
    QPushButton* Button = nullptr;
    QLabel* FImageLogo = nullptr;
    QLabel* FLabelCompany = nullptr;
    QLabel* FLabelStreet = nullptr;
    QLabel* FLabelCity = nullptr;
    QLabel* FLabelMail = nullptr;
    QLabel* FLabelWww = nullptr;
    QTabBar* FTabControl = nullptr;
    QFrame* FTabPage = nullptr;
    QLabel* FLabelAddress = nullptr;
    QLabel* FLabelPhone = nullptr;
    QLabel* FLabelMakerWww = nullptr;
    QLabel* FLabelMakerMail = nullptr;
    QLabel* FImageIcon = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildAbout(QWidget* body);
    void buildDistributors(QWidget* body);
    void makeLink(QLabel* label);

    std::unique_ptr<DistributorLibrary> FLibrary;
    QVector<DistributorRecord> FRecords;
};

// The live about window while one exists, else null.
extern TFormO* FormO;

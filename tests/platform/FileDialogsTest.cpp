#include "platform/FileDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Nothing may ever wait on a dialog nobody answers: whatever modal window is
// still up after ten seconds is closed.
class GiveUp {
public:
    GiveUp() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        m_timer.start(10000);
    }

private:
    QTimer m_timer;
};

TEST(FileDialogs, FiltersTakeQtsFormAndNameTheirExtension) {
    EXPECT_EQ(filedialog::qtFilters("Pomiary (*.zqd)|*.zqd|Teksty|*.txt;*.csv"),
              QStringList({"Pomiary (*.zqd)", "Teksty (*.txt *.csv)"}));

    const struct {
        const char* filter;
        const char* suffix;
    } cases[] = {
        {"Pomiary dokonane przyrządem ZQD640 (*.zqd)", "zqd"},
        {"Pliki tekstowe (*.txt)", "txt"},
        {"Tekst sformatowany - RTF (*.rtf)", "rtf"},
        {"Opis (z nawiasem) (*.rtf)", "rtf"},
        {"Teksty (*.txt *.csv)", "ZQD"},
        {"Wszystkie (*.*)", "ZQD"},
        {"Wszystkie (*)", "ZQD"},
        {"Kopie (*.zqd.bak)", "ZQD"},
        {"Znaki (*.z?d)", "ZQD"},
        {"", "ZQD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filedialog::defaultSuffixFor(QString::fromUtf8(c.filter), "ZQD"),
                  QString::fromLatin1(c.suffix))
            << c.filter;
    }
}

// The real dialog, with a name typed without an extension while one filter
// or another is chosen.
class RealFileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        request.mode = filedialog::Mode::Save;
        request.filter = QString::fromUtf8(
            "Pomiary dokonane przyrządem ZQD640 (*.zqd)|*.zqd|Pliki tekstowe (*.txt)|*.txt");
        request.defaultExt = QStringLiteral("ZQD");
        request.initialDir = dir.path();
        request.confirmOverwrite = true;
    }

    // What the user types into the name field.
    static void type(QFileDialog& dialog, const QString& name) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
    }

    // Runs the dialog; once it is up, `user` acts in it and confirms it.
    filedialog::Result run(const std::function<void(QFileDialog&)>& user) {
        bool acted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || acted)
                return;
            acted = true;
            user(*dialog);
            static_cast<QDialog*>(dialog)->accept(); // as its own button does
        });
        poll.start(10);
        const GiveUp giveUp;
        const filedialog::Result result = filedialog::run(request);
        EXPECT_TRUE(acted);
        return result;
    }

    QTemporaryDir dir;
    filedialog::Request request;
};

TEST_F(RealFileDialog, ANameWithoutExtensionGetsThatOfTheChosenFilter) {
    const struct {
        int filterIndex;
        const char* typed;
        const char* file;
    } cases[] = {{1, "badanie", "badanie.zqd"},
                 {2, "przebieg", "przebieg.txt"},
                 {2, "inny.rtf", "inny.rtf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        request.filterIndex = c.filterIndex;
        const filedialog::Result result =
            run([&](QFileDialog& d) { type(d, QString::fromLatin1(c.typed)); });
        ASSERT_TRUE(result.accepted);
        EXPECT_EQ(result.fileName.toStdString(),
                  dir.filePath(QString::fromLatin1(c.file)).toStdString());
        EXPECT_EQ(result.filterIndex, c.filterIndex);
    }
}

TEST_F(RealFileDialog, ChoosingAnotherFilterChangesTheExtension) {
    request.filterIndex = 1;
    const filedialog::Result result = run([](QFileDialog& d) {
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        // As the combo box reports a choice of the user's.
        types->setCurrentIndex(1);
        emit types->activated(1);
        emit types->textActivated(types->currentText());
        type(d, QStringLiteral("przebieg"));
    });
    ASSERT_TRUE(result.accepted);
    EXPECT_EQ(result.fileName.toStdString(), dir.filePath("przebieg.txt").toStdString());
    EXPECT_EQ(result.filterIndex, 2);
}

// The owner of a real dialog goes while the dialog runs (as a window
// closed by a device pulled out): the dialog goes with it and ends as if
// cancelled, and nothing is freed twice.
TEST_F(RealFileDialog, AnOwnerThatGoesEndsItsDialog) {
    auto* owner = new QWidget;
    owner->show();
    request.owner = owner;
    bool gone = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (gone || !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            return;
        gone = true;
        delete owner;
    });
    poll.start(10);
    const GiveUp giveUp;
    const filedialog::Result result = filedialog::run(request);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace

// The one main() of every test executable: an application object on the
// offscreen platform, Qt's test-mode paths, settings in a fresh temporary
// directory for every test, and message boxes answered by the test.
#include "support/ScriptedBoxes.h"
#include "support/TestEnvironment.h"

#include "core/Myutils.h"
#include "core/Rejestr.h"
#include "platform/Application.h"
#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        m_dir = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_dir->filePath("system"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath("user"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           m_dir->filePath("system"));
        ScriptedBoxes::instance().reset();
        testenv::reset();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        ScriptedBoxes::instance().verifyAllAnswersUsed();
        // Nothing a test overrides may leak into the next one.
        Myutils::ResetRegionalSettings();
        testenv::reset();
        m_dir.reset();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

// A window no test scripted is never shown: no test may wait on a window
// that nobody will close.
void RefuseUnscriptedWindows() {
    testenv::setDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    testenv::setDirectoryHandler(
        [](QWidget*, const QString&, const QString&) { return QString(); });
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    Application app(argc, argv, testenv::current());
    Application::setOrganizationName(QStringLiteral("TARNELL"));
    Application::setApplicationName(QStringLiteral("ZQD640"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    testenv::reset();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}

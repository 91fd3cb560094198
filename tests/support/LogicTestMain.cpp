// The main() of the test executables of a logic library: no windows, only
// the application object the library needs (Qt Core, or Qt Gui for the
// libraries that paint), Qt's test-mode paths and settings in a fresh
// temporary directory for every test.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#if ZQD_LOGIC_TEST_GUI
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#if ZQD_LOGIC_TEST_APP
#include "core/Myutils.h"
#endif

#include <gtest/gtest.h>

#include <memory>

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        m_dir = std::make_unique<QTemporaryDir>();
        for (const QSettings::Format format : {QSettings::IniFormat, QSettings::NativeFormat}) {
            QSettings::setPath(format, QSettings::UserScope, m_dir->filePath("user"));
            QSettings::setPath(format, QSettings::SystemScope, m_dir->filePath("system"));
        }
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
#if ZQD_LOGIC_TEST_APP
        // Nothing a test overrides may leak into the next one.
        Myutils::ResetRegionalSettings();
#endif
        m_dir.reset();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

int main(int argc, char** argv) {
#if ZQD_LOGIC_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
#if ZQD_LOGIC_TEST_GUI
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("TARNELL"));
    QCoreApplication::setApplicationName(QStringLiteral("ZQD640"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}

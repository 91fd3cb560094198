#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// The entry point of every fuzz target, renamed after its target.
#define ZQD_FUZZ_TARGET(name) extern "C" int zqd_##name(const std::uint8_t* data, std::size_t size);
#include "FuzzTargets.inc"
#undef ZQD_FUZZ_TARGET

namespace {

struct FuzzTarget {
    const char* name;
    int (*testOneInput)(const std::uint8_t* data, std::size_t size);
};

const FuzzTarget kTargets[] = {
#define ZQD_FUZZ_TARGET(name) {#name, zqd_##name},
#include "FuzzTargets.inc"
#undef ZQD_FUZZ_TARGET
};

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

// Every file of the target's corpus must go through it without a crash,
// a sanitizer report or a hang.
TEST_P(FuzzReplay, WholeCorpus) {
    const FuzzTarget& target = GetParam();
    QDir dir(QStringLiteral(ZQD_FUZZ_CORPORA "/") + QLatin1String(target.name));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "empty corpus: " << dir.path().toStdString();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = f.readAll();
        SCOPED_TRACE(name.toStdString());
        target.testOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

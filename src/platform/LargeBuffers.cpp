// Buffers of megabytes given to the system in large pages where it offers them.
#include "platform/LargeBuffers.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Below this a buffer spans no whole large page worth the call.
constexpr qsizetype kLargePage = 2 * 1024 * 1024;

} // namespace

void AdviseLargePages(void* data, qsizetype bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (!data || bytes < 2 * kLargePage)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~std::uintptr_t(kLargePage - 1);
    const std::uintptr_t end =
        (begin + static_cast<std::uintptr_t>(bytes)) & ~std::uintptr_t(kLargePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

QByteArray LargeByteArray(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseLargePages(bytes.data(), size);
    return bytes;
}

QString LargeString(qsizetype size) {
    QString text(size, Qt::Uninitialized);
    AdviseLargePages(text.data(), size * qsizetype(sizeof(QChar)));
    return text;
}

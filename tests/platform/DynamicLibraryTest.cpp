/*
 * Loads shared libraries by name, looks up functions in them and checks what is left after a
 * failure, a move or an unload. An object without a library answers each lookup with null, and a
 * failed load or lookup leaves an error text.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// The C maths library is part of every system the program runs on.
constexpr const char* kMathLibrary = "libm.so.6";

} // namespace

TEST(DynamicLibrary, ResolvesFunctionsOfALoadedLibrary) {
    DynamicLibrary library(kMathLibrary);
    ASSERT_TRUE(library.isLoaded()) << library.errorString().toStdString();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(library.resolve("cos", cosine));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    // Starts out pointing at a real function, so the null expected below proves that a failed
    // resolve() clears the pointer.
    double (*missing)(double) = &::cos;
    EXPECT_FALSE(library.resolve("zqd640_no_such_function", missing));
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(library.errorString().isEmpty());
}

TEST(DynamicLibrary, UnloadableNamesGiveNoLibraryAndNoSymbols) {
    // An empty name must fail like the others, although dlopen in glibc answers it with the main
    // program.
    for (const char* name : {"", "libzqd640-no-such-library.so.1", "/nonexistent/libm.so.6"}) {
        SCOPED_TRACE(name);
        DynamicLibrary library(name);
        EXPECT_FALSE(library.isLoaded());
        EXPECT_FALSE(library.errorString().isEmpty());
        EXPECT_EQ(library.symbol("cos"), nullptr);
    }
}

TEST(DynamicLibrary, MovingHandsTheLibraryOverAndUnloadReleasesIt) {
    DynamicLibrary first(kMathLibrary);
    ASSERT_TRUE(first.isLoaded());
    DynamicLibrary second(std::move(first));
    EXPECT_FALSE(first.isLoaded()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_TRUE(second.isLoaded());
    EXPECT_NE(second.symbol("sin"), nullptr);

    DynamicLibrary third;
    // Move assignment must empty its source just as move construction does above.
    third = std::move(second);
    EXPECT_FALSE(second.isLoaded()); // NOLINT(bugprone-use-after-move)
    ASSERT_TRUE(third.isLoaded());
    third.unload();
    EXPECT_FALSE(third.isLoaded());
    EXPECT_EQ(third.symbol("sin"), nullptr);
}

// Posted work is held in InlineFunction: small targets stay inside it, every target is called with
// its captures intact and destroyed exactly once, however often the holder moves.
#include <engine/core/InlineFunction.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sl {
namespace {

// Counts live copies of itself, so that a lost or doubled destruction shows.
struct Tracked {
    // One count is shared by all copies, so the test sets it to zero first. A lost destruction
    // then shows as a count above the expected one, a doubled one as a count below it.
    static inline int alive = 0;
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    Tracked(const Tracked& o) : value(o.value) { ++alive; }
    // A move counts up as well, because the moved-from object still runs its own destructor and
    // counts down.
    Tracked(Tracked&& o) noexcept : value(o.value) { ++alive; }
    ~Tracked() { --alive; }
};

TEST(InlineFunction, SmallTargetsStayInsideAndLargeOnesGoToTheHeap) {
    int calls = 0;
    auto shared = std::make_shared<int>(7);
    std::function<void()> wrapped = [&calls] { ++calls; };
    std::array<char, 200> big{};
    // Only the last byte is set, so the call adds 5 only if the whole array came along.
    big[199] = 5;
    struct Case {
        const char* what;
        InlineFunction<void()> f;
        bool inlineExpected;
    };
    Case cases[] = {
        {"a pointer", InlineFunction<void()>([&calls] { ++calls; }), true},
        {"a shared_ptr and an int", InlineFunction<void()>([shared, &calls] { calls += *shared; }),
         true},
        {"a std::function", InlineFunction<void()>(wrapped), true},
        {"a std::function and an enum-sized value", InlineFunction<void()>([wrapped, n = 3] {
             for (int i = 0; i < n; ++i) wrapped();
         }),
         true},
        {"200 bytes", InlineFunction<void()>([big, &calls] { calls += big[199]; }), false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.f.storedInline(), c.inlineExpected) << c.what;
        // The cases share this counter, so it starts again for each: their first calls leave 1, 7,
        // 1, 3 and 5.
        calls = 0;
        c.f();
        EXPECT_GT(calls, 0) << c.what;
        // Moved twice: the target goes along, the source is left empty.
        InlineFunction<void()> moved(std::move(c.f));
        InlineFunction<void()> again;
        again = std::move(moved);
        EXPECT_FALSE(c.f) << c.what;
        EXPECT_FALSE(moved) << c.what;
        const int before = calls;
        again();
        EXPECT_GT(calls, before) << c.what << ": called after moving";
    }
}

TEST(InlineFunction, EveryTargetIsDestroyedOnceWhereverItLives) {
    Tracked::alive = 0;
    {
        std::vector<InlineFunction<int()>> queue;
        for (int i = 0; i < 40; ++i) {
            Tracked t(i);
            // Even entries capture just the tracked value and odd ones 100 bytes more, so targets
            // of both sizes are moved as the vector grows. The padding is zero, so both kinds
            // return i.
            if (i % 2 == 0) {
                queue.emplace_back([t] { return t.value; });
            } else {
                std::array<char, 100> pad{};
                queue.emplace_back([t, pad] { return t.value + pad[0]; });
            }
        }
        EXPECT_EQ(Tracked::alive, 40) << "one target a queued function (the vector grew meanwhile)";
        for (int i = 0; i < 40; ++i) EXPECT_EQ(queue[static_cast<size_t>(i)](), i);
        // Clearing queue[0] takes the count from 40 to 39, and the target dropped by queue[1]
        // takes it to 38. The target of queue[2] only changes its holder, so queue[1] then returns
        // 2.
        queue[0] = nullptr;
        queue[1] = std::move(queue[2]);  // drops queue[1]'s own target
        EXPECT_EQ(Tracked::alive, 38);
        EXPECT_EQ(queue[1](), 2);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(InlineFunction, EmptyCallablesMakeAnEmptyFunctionAndArgumentsPassThrough) {
    // An empty std::function is still an object that could be stored. Taken as a target, it would
    // make the holder test true and fail only when called.
    std::function<void()> none;
    void (*nullPointer)() = nullptr;
    EXPECT_FALSE(InlineFunction<void()>(none));
    EXPECT_FALSE(InlineFunction<void()>(nullPointer));
    EXPECT_FALSE(InlineFunction<void()>(nullptr));

    // A unique_ptr cannot be copied, so this also needs a holder that accepts move-only targets,
    // which std::function does not. The result is 8 characters held, 3 passed and the number 2.
    auto owned = std::make_unique<std::string>("moved in");
    InlineFunction<size_t(const std::string&, int)> f(
        [p = std::move(owned)](const std::string& s, int n) { return p->size() + s.size() + n; });
    EXPECT_EQ(f("abc", 2), 8u + 3u + 2u);
}

}  // namespace
}  // namespace sl

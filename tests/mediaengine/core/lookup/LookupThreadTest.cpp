#include "mediaengine/core/lookup/LookupThread.h"

#include <QTest>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

// Whatever holds the lookup thread (an answer being written to a database another process holds),
// stopping it does not wait without bound, and nothing is reported once it has returned.
TEST(LookupThread, StopDoesNotWaitForAnAnswerThatHoldsTheThreadAndReportsNothingAfter) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> inDone{false};
    std::atomic<bool> doneLeft{false};
    std::atomic<bool> secondReported{false};
    {
        CLookupThread thread;
        // A disc without audio is answered at once, on the thread, by the `done` that then holds it.
        thread.Lookup(DiscIds{}, LookupSettings{}, ReleasePreference{}, [&](const LookupResult&) {
            inDone = true;
            released.wait();
            doneLeft = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return inDone.load(); }, 10000));
        thread.Lookup(DiscIds{}, LookupSettings{}, ReleasePreference{},
                      [&](const LookupResult&) { secondReported = true; });
        thread.Stop();
        EXPECT_FALSE(doneLeft) << "Stop returned while the first answer still held the thread";
        release.set_value();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return doneLeft.load(); }, 10000));
    QTest::qWait(200); // the second lookup runs now, on the thread left to end
    EXPECT_FALSE(secondReported);
}

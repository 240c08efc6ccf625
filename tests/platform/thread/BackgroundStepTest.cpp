// A step of work on a thread of its own whose continuation comes back on the UI thread through the
// message loop: it runs only when the loop runs it, after the work, and never once the step was
// cancelled or its owner went.
#include "platform/thread/BackgroundStep.h"

#include "platform/Platform.h"
#include "platform/messages/VirtualMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class BackgroundStep : public ::testing::Test {
protected:
    BackgroundStep() : m_scope(Services()) {}
    CPlatform Services() {
        CPlatform services;
        services.loop = &m_loop;
        return services;
    }
    // Runs what the step hands over, waiting for it in real time.
    bool PumpUntil(const std::function<bool()>& done) {
        for (int n = 0; n < 500 && !done(); ++n) {
            m_loop.WaitForPosted(10);
            m_loop.Pump();
        }
        return done();
    }

    CVirtualMessageLoop m_loop;
    CPlatformScope m_scope;
};

TEST_F(BackgroundStep, TheContinuationRunsOnTheLoopAfterTheWork) {
    CBackgroundStep step;
    const std::thread::id ui = std::this_thread::get_id();
    std::thread::id worker;
    int order = 0;
    int workAt = 0;
    int thenAt = 0;
    ASSERT_TRUE(step.Start(
        [&] {
            worker = std::this_thread::get_id();
            workAt = ++order;
        },
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), ui);
            thenAt = ++order;
        }));
    EXPECT_TRUE(step.IsRunning());
    EXPECT_FALSE(step.Start([] {}, [] {})) << "a second step while the first has not handed over";
    ASSERT_TRUE(PumpUntil([&] { return thenAt != 0; }));
    EXPECT_NE(worker, ui);
    EXPECT_EQ(workAt, 1);
    EXPECT_EQ(thenAt, 2);
    EXPECT_FALSE(step.IsRunning());

    // A continuation may start the next step.
    bool second = false;
    ASSERT_TRUE(step.Start([] {}, [&] { ASSERT_TRUE(step.Start([] {}, [&] { second = true; })); }));
    EXPECT_TRUE(PumpUntil([&] { return second; }));
}

TEST_F(BackgroundStep, ACancelledStepOrOneWhoseOwnerWentNeverContinues) {
    for (const bool destroy : {false, true}) {
        auto step = std::make_unique<CBackgroundStep>();
        std::atomic<bool> worked{false};
        bool continued = false;
        ASSERT_TRUE(step->Start([&] { worked = true; }, [&] { continued = true; }));
        if (destroy) {
            step.reset();
        } else {
            step->Cancel();
            EXPECT_FALSE(step->IsRunning());
        }
        EXPECT_TRUE(worked) << "the work is waited for, never left running";
        m_loop.WaitForPosted(50);
        m_loop.Pump();
        EXPECT_FALSE(continued) << (destroy ? "after its owner went" : "after Cancel");
    }
}

} // namespace

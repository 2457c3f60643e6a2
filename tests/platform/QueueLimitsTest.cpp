// The posted-message queue as Win32 bounds it (10,000 messages, then
// ERROR_NOT_ENOUGH_QUOTA) and the two kinds of "new posted message" a wait
// can ask for: QS_POSTMESSAGE, which any look at the queue clears, and
// QS_ALLPOSTMESSAGE, which only a look without a filter clears.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/win32.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/LeakCheckedTest.h"
#include "tests/support/WineDiffers.h"

using namespace platform_test;

namespace {

// kNote is what the tests post, with wParam as its sequence number. kOther is never posted, so a
// filter on it matches nothing and leaves the queue as it was.
constexpr UINT kNote = WM_USER + 7;
constexpr UINT kOther = WM_USER + 100;
// Posts numbered 0 to 9,999 fit; the one numbered kLimit is the first refused.
constexpr int kLimit = 10000;

class QueueLimitsTest : public testsupport::LeakCheckedTest {
protected:
    // Empties the thread's queue before the base class finishes. A leftover post would take up
    // quota in the next test on this thread and show up among its messages; the last test here
    // leaves two.
    void TearDown() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        LeakCheckedTest::TearDown();
    }
};

// Three ways to post that all end in the calling thread's queue, since the window is made on that
// thread too.
enum class Poster { ToWindow, ToThread, ToOwnQueue };

// The fixture already brings gtest's Test base, so the parameter comes from WithParamInterface;
// TestWithParam would bring a second one.
class PostQuotaTest : public QueueLimitsTest, public ::testing::WithParamInterface<Poster> {};

// The queue takes 10,000 posts; the next fails with ERROR_NOT_ENOUGH_QUOTA
// and is not queued; once one is taken out, posting works again. Nothing
// posted is lost or reordered.
TEST_P(PostQuotaTest, TheQueueHoldsTenThousandPosts) {
    // An empty handler is enough: the posts are only peeked at, never dispatched.
    HWND w = MakeWindow(nullptr);
    auto post = [&](WPARAM i) {
        switch (GetParam()) {
            case Poster::ToWindow:
                return PostMessageW(w, kNote, i, 0);
            case Poster::ToThread:
                return PostThreadMessageW(GetCurrentThreadId(), kNote, i, 0);
            case Poster::ToOwnQueue:
                return PostMessageW(nullptr, kNote, i, 0);
        }
        return FALSE;
    };
    int refused = 0;
    for (int i = 0; i < kLimit; ++i)
        if (!post(static_cast<WPARAM>(i))) ++refused;
    EXPECT_EQ(refused, 0);
    SetLastError(0);
    const BOOL over = post(kLimit);
    // Read straight after the post, before another call can change it.
    const DWORD overError = GetLastError();
    WINE_DIFFERS(
        "Wine's queues take more than the 10,000 posted messages that the documentation of PostMessage allows") {
        EXPECT_FALSE(over);
        EXPECT_EQ(overError, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    // Taking out message 0 leaves 9,999, so this post fills the one free place and the next is
    // over the limit again.
    EXPECT_TRUE(post(kLimit + 1));
    const BOOL overAgain = post(kLimit + 2);
    WINE_DIFFERS(
        "Wine's queues take more than the 10,000 posted messages that the documentation of PostMessage allows") {
        EXPECT_FALSE(overAgain);
    }
    std::vector<WPARAM> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) order.push_back(msg.wParam);
    ASSERT_GE(order.size(), static_cast<size_t>(kLimit));
    // Message 0 is already gone, so order[0] is 1 and order[9998] is 9,999.
    for (int i = 1; i < kLimit; ++i) EXPECT_EQ(order[i - 1], static_cast<WPARAM>(i)) << i;
    WINE_DIFFERS(
        "Wine's queues take more than the 10,000 posted messages that the documentation of PostMessage allows") {
        EXPECT_EQ(order.size(), static_cast<size_t>(kLimit));
        // Ending in 10,001 shows that neither refused post, 10,000 or 10,002, got into the queue.
        EXPECT_EQ(order.back(), static_cast<WPARAM>(kLimit + 1));
    }
    DestroyWindow(w);
}

INSTANTIATE_TEST_SUITE_P(Posters, PostQuotaTest,
                         ::testing::Values(Poster::ToWindow, Poster::ToThread, Poster::ToOwnQueue));

// Another thread's full queue refuses that thread's posts the same way.
TEST_F(QueueLimitsTest, AnotherThreadsFullQueueRefusesPosts) {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> taken{0};
    DWORD id = 0;
    HANDLE t = StartThread(
        [&]() -> DWORD {
            MSG msg;
            // A thread has no message queue until it first calls a message function, and
            // PostThreadMessageW fails without one. This look creates the queue before ready is
            // signalled.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            SetEvent(ready);
            // This wait handles no messages, so the posts pile up until go is set.
            WaitForSingleObject(go, INFINITE);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ++taken;
            return 0;
        },
        0, &id);
    ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    int refused = 0;
    for (int i = 0; i < kLimit; ++i)
        if (!PostThreadMessageW(id, kNote, i, 0)) ++refused;
    EXPECT_EQ(refused, 0);
    SetLastError(0);
    const BOOL over = PostThreadMessageW(id, kNote, kLimit, 0);
    const DWORD overError = GetLastError();
    WINE_DIFFERS(
        "Wine's queues take more than the 10,000 posted messages that the documentation of PostMessage allows") {
        EXPECT_FALSE(over);
        EXPECT_EQ(overError, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    }
    SetEvent(go);
    // Once the thread has ended, taken is final and the locals it captured by reference are no
    // longer in use.
    WaitForSingleObject(t, INFINITE);
    WINE_DIFFERS(
        "Wine's queues take more than the 10,000 posted messages that the documentation of PostMessage allows") {
        EXPECT_EQ(taken.load(), kLimit);
    }
    CloseHandle(t);
    CloseHandle(ready);
    CloseHandle(go);
}

// A look with a filter clears QS_POSTMESSAGE but not QS_ALLPOSTMESSAGE; a
// look without one clears both; a post after that sets both again.
TEST_F(QueueLimitsTest, AllPostMessageIsClearedOnlyByALookWithoutAFilter) {
    // With no handles and a zero timeout this only polls: WAIT_OBJECT_0 means new input of the
    // mask's kind, otherwise the wait times out.
    auto wakes = [](DWORD mask) { return MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, mask) == WAIT_OBJECT_0; };
    ASSERT_TRUE(PostMessageW(nullptr, kNote, 1, 0));
    EXPECT_TRUE(wakes(QS_POSTMESSAGE));
    EXPECT_TRUE(wakes(QS_ALLPOSTMESSAGE));
    MSG msg;
    const struct {
        HWND window;
        UINT first, last;
    } filters[] = {{nullptr, kOther, kOther}, {reinterpret_cast<HWND>(-1), kOther, kOther}};
    for (const auto& f : filters) {
        EXPECT_FALSE(PeekMessageW(&msg, f.window, f.first, f.last, PM_NOREMOVE));
        EXPECT_FALSE(wakes(QS_POSTMESSAGE));
        EXPECT_TRUE(wakes(QS_ALLPOSTMESSAGE));
    }
    // PM_NOREMOVE leaves the message queued, yet both waits fail afterwards: the flags report
    // posts not yet looked at, not whether the queue holds any.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_FALSE(wakes(QS_POSTMESSAGE));
    EXPECT_FALSE(wakes(QS_ALLPOSTMESSAGE));
    ASSERT_TRUE(PostMessageW(nullptr, kNote, 2, 0));
    EXPECT_TRUE(wakes(QS_POSTMESSAGE));
    EXPECT_TRUE(wakes(QS_ALLPOSTMESSAGE));
}

}  // namespace

// The page keeps itself filling its parent: it grows when the parent is larger
// in either direction, otherwise it keeps its size anchored at the top left.
#include "tests/page/PageFixture.h"

namespace {

RECT RectOf(HWND window) {
    RECT rect{};
    platform::GetWindowRectInParent(window, &rect);
    return rect;
}

class PageSizeTest : public PageTest {
protected:
    void ShowWithContainer(int width, int height) {
        HostOptions options;
        options.containerWidth = width;
        options.containerHeight = height;
        StartShowing(MakeRecord(1, 1, 1, 1, 1, 1, 1, 1), options);
    }
};

TEST_F(PageSizeTest, GrowsOrAnchorsByTheParentsSize) {
    static const struct {
        const char* what;
        int containerWidth, containerHeight;
        RECT moveTo;  // left, top, right, bottom
        RECT want;
    } cases[] = {
        {"smaller in both directions grows to the parent", 600, 400, {10, 20, 210, 120}, {0, 0, 600, 400}},
        {"only narrower grows to the parent", 600, 400, {0, 0, 300, 450}, {0, 0, 600, 400}},
        {"only lower grows to the parent", 600, 400, {0, 0, 650, 100}, {0, 0, 600, 400}},
        {"larger keeps its size at the top left", 600, 400, {30, 40, 730, 540}, {0, 0, 700, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowWithContainer(c.containerWidth, c.containerHeight);
        HWND page = host->PageWindow();
        ASSERT_TRUE(MoveWindow(page, c.moveTo.left, c.moveTo.top, c.moveTo.right - c.moveTo.left,
                               c.moveTo.bottom - c.moveTo.top, TRUE));
        const RECT rect = RectOf(page);
        EXPECT_EQ(rect.left, c.want.left);
        EXPECT_EQ(rect.top, c.want.top);
        EXPECT_EQ(rect.right, c.want.right);
        EXPECT_EQ(rect.bottom, c.want.bottom);
        host.reset();
    }
}

// A hidden page is left where it is put.
TEST_F(PageSizeTest, HiddenPageIsNotAdjusted) {
    ShowWithContainer(600, 400);
    ASSERT_EQ(host->ChangeMenuState(1), 0);
    HWND page = host->PageWindow();
    ASSERT_TRUE(MoveWindow(page, 5, 6, 100, 50, TRUE));
    const RECT rect = RectOf(page);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 6);
    EXPECT_EQ(rect.right, 105);
    EXPECT_EQ(rect.bottom, 56);
}

}  // namespace

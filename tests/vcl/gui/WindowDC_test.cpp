// TWindowDC: the client area's or the whole window's device context for a scope, or the one handed in.
#include "vcl/gui/WindowDC.h"

#include <gtest/gtest.h>

namespace {

class WindowDCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 40, 30, 200, 150, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }
  static POINT Origin(HDC dc) {
    POINT p{-1, -1};
    GetDCOrgEx(dc, &p);
    return p;
  }
  HWND window_ = nullptr;
};

// The whole window's context starts at the window's corner, the client area's inside the frame.
TEST_F(WindowDCTest, TheWholeWindowsContextStartsAtTheFrameTheClientsInsideIt) {
  RECT outer{};
  GetWindowRect(window_, &outer);
  POINT client{0, 0};
  ClientToScreen(window_, &client);
  ASSERT_NE(client.y, outer.top) << "the window has a caption";
  {
    const TWindowDC whole(window_, TWindowDC::Whole);
    ASSERT_NE(whole.Handle(), nullptr);
    EXPECT_TRUE(whole.Owned());
    EXPECT_EQ(Origin(whole.Handle()).x, outer.left);
    EXPECT_EQ(Origin(whole.Handle()).y, outer.top);
  }
  const TWindowDC inside(window_);
  EXPECT_EQ(Origin(inside.Handle()).x, client.x);
  EXPECT_EQ(Origin(inside.Handle()).y, client.y);
}

// A context handed in is the one used, and it outlives the holder.
TEST_F(WindowDCTest, AGivenContextIsUsedAndNotReleased) {
  const HDC memory = CreateCompatibleDC(nullptr);
  {
    const TWindowDC dc(window_, memory, TWindowDC::Whole);
    EXPECT_EQ(dc.Handle(), memory);
    EXPECT_FALSE(dc.Owned());
  }
  EXPECT_EQ(GetObjectType(memory), static_cast<DWORD>(OBJ_MEMDC));
  DeleteDC(memory);
  const TWindowDC own(window_, nullptr, TWindowDC::Client);
  EXPECT_TRUE(own.Owned());
  EXPECT_NE(own.Handle(), nullptr);
}

}  // namespace

// The foreground caption on a real X server (Xvfb). Xvfb has no window
// manager, so the test plays its part: it names the active window on the
// root window, as window managers do.
#include "platform/linux/x11_foreground_caption.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <cstring>

#include "table_rows.h"

namespace zelkova::platform {
namespace {

// Another program's connection and its top-level window.
class OtherProgram {
 public:
  OtherProgram() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, 100, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
    SetTitle("xterm");
    xcb_map_window(c_, window_);
    Sync();
  }
  ~OtherProgram() { xcb_disconnect(c_); }
  bool Ok() const { return screen_ != nullptr && !xcb_connection_has_error(c_); }

  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }
  void SetTitle(const char* title) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::strlen(title)), title);
  }
  // What a window manager does when this window gets the focus.
  void MakeActive(xcb_window_t window, xcb_atom_t type = XCB_ATOM_WINDOW) {
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, screen_->root, Atom("_NET_ACTIVE_WINDOW"), type,
                        32, 1, &window);
    Sync();
  }
  void ForgetActive() {
    xcb_delete_property(c_, screen_->root, Atom("_NET_ACTIVE_WINDOW"));
    Sync();
  }
  // The property's type name and bytes.
  std::pair<xcb_atom_t, QByteArray> Property(xcb_window_t window, const char* name) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
        nullptr);
    if (!reply) return {XCB_ATOM_NONE, {}};
    std::pair<xcb_atom_t, QByteArray> result{
        reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                xcb_get_property_value_length(reply))};
    std::free(reply);
    return result;
  }
  xcb_window_t Window() const { return window_; }
  xcb_window_t Root() const { return screen_->root; }
  void Destroy() {
    xcb_destroy_window(c_, window_);
    Sync();
  }
  // The server handles each client's requests in order but interleaves
  // clients freely: a round trip makes ours done before the program acts.
  void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

 private:
  xcb_connection_t* c_;
  const xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
};

class X11Caption : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(other_.Ok());
  }
  void TearDown() override { other_.ForgetActive(); }
  OtherProgram other_;
  X11ForegroundCaption caption_;  // through the application's own connection
};

struct TitleRow {
  const char* name;
  const char* title;  // UTF-8
  bool latin1;        // WM_NAME goes as STRING in Latin-1
};

class CaptionTitles : public X11Caption, public ::testing::WithParamInterface<TitleRow> {};

TEST_P(CaptionTitles, ActiveWindowGetsBothTitles) {
  other_.MakeActive(other_.Window());
  const QString title = QString::fromUtf8(GetParam().title);
  ASSERT_TRUE(caption_.SetForegroundCaption(title));
  const auto netName = other_.Property(other_.Window(), "_NET_WM_NAME");
  EXPECT_EQ(netName.first, other_.Atom("UTF8_STRING"));
  EXPECT_EQ(QString::fromUtf8(netName.second), title);
  const auto wmName = other_.Property(other_.Window(), "WM_NAME");
  if (GetParam().latin1) {
    EXPECT_EQ(wmName.first, xcb_atom_t{XCB_ATOM_STRING});
    EXPECT_EQ(QString::fromLatin1(wmName.second), title);
  } else {
    EXPECT_EQ(wmName.first, other_.Atom("UTF8_STRING"));
    EXPECT_EQ(QString::fromUtf8(wmName.second), title);
  }
}

INSTANTIATE_TEST_SUITE_P(X11ForegroundCaption, CaptionTitles,
                         ::testing::Values(TitleRow{"Chinese", "广东省 深圳市", false},
                                           TitleRow{"Ascii", "Beijing", true},
                                           TitleRow{"Latin1", "Zürich", true},
                                           TitleRow{"Empty", "", true}),
                         ::zelkova::testing::RowName());

// As `xprop -root -f _NET_ACTIVE_WINDOW 32x -set ...` leaves it.
TEST_F(X11Caption, ActiveWindowStoredAsCardinal) {
  other_.MakeActive(other_.Window(), XCB_ATOM_CARDINAL);
  ASSERT_TRUE(caption_.SetForegroundCaption(QStringLiteral("北京市")));
  EXPECT_EQ(QString::fromUtf8(other_.Property(other_.Window(), "_NET_WM_NAME").second),
            QStringLiteral("北京市"));
}

TEST_F(X11Caption, NoActiveWindowNamed) {
  other_.ForgetActive();
  EXPECT_FALSE(caption_.SetForegroundCaption(QStringLiteral("北京市")));
  EXPECT_EQ(other_.Property(other_.Window(), "WM_NAME").second, QByteArray("xterm"));
}

TEST_F(X11Caption, ActiveWindowNoneMeansNoWindow) {
  other_.MakeActive(XCB_WINDOW_NONE);
  EXPECT_FALSE(caption_.SetForegroundCaption(QStringLiteral("北京市")));
}

TEST_F(X11Caption, ActiveWindowThatIsGone) {
  other_.MakeActive(other_.Window());
  other_.Destroy();
  EXPECT_FALSE(caption_.SetForegroundCaption(QStringLiteral("北京市")));
  // The application's connection is still usable.
  other_.MakeActive(other_.Root());
  EXPECT_TRUE(caption_.SetForegroundCaption(QStringLiteral("北京市")));
}

}  // namespace
}  // namespace zelkova::platform

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

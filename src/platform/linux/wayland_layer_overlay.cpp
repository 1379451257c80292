/*
 * Draws a picture in a strip across the top of the screen, on the compositor's overlay layer, and
 * notices taps on it. The constructor connects and asks for the registry; events then come through
 * the notifier and Dispatch, and OnGlobal binds what Show needs. Show stores the picture and
 * commits a surface without a buffer; the compositor answers with a configure, and OnConfigure
 * calls Redraw, which paints into shared memory and attaches it. Later pictures with the same
 * height and top margin go straight to Redraw. Disconnect takes everything down and leaves
 * Available false.
 */
#include "platform/linux/wayland_layer_overlay.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QImage>
#include <QPainter>
#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "layer-shell-client-protocol.h"
#include "platform/log_categories.h"

namespace zelkova::platform {

namespace {

// The protocol versions this client speaks; newer compositors answer at these.
constexpr uint32_t kCompositorVersion = 4;  // 3 brings set_buffer_scale
constexpr uint32_t kOutputVersion = 2;      // 2 brings the scale event
constexpr uint32_t kSeatVersion = 1;        // pointer and touch with their first events only
constexpr uint32_t kLayerShellVersion = 1;
// The largest picture drawn (64 MiB): far more than any screen-wide strip needs.
constexpr size_t kMaxBufferBytes = size_t(64) << 20;

}  // namespace

// One input seat with its pointer and touch objects. Listeners hold its raw address, so it cannot
// be copied and lives behind a unique_ptr; the destructor drops both devices before the seat they
// came from.
struct WaylandLayerOverlay::Seat {
  Seat(WaylandLayerOverlay* o, wl_seat* s) : overlay(o), seat(s) {}
  Seat(const Seat&) = delete;
  Seat& operator=(const Seat&) = delete;
  WaylandLayerOverlay* overlay;
  wl_seat* seat;
  wl_pointer* pointer = nullptr;
  wl_touch* touch = nullptr;
  // Button events name no surface, so enter and leave keep the one under the pointer here.
  wl_surface* pointerOn = nullptr;
  ~Seat() {
    if (pointer) wl_pointer_destroy(pointer);
    if (touch) wl_touch_destroy(touch);
    wl_seat_destroy(seat);
  }
};

// One painted picture in shared memory. The compositor may read it after the commit, so it has to
// outlive Redraw until a release or a disconnect. The null and MAP_FAILED defaults let the
// destructor clean up a half-built one.
struct WaylandLayerOverlay::Buffer {
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  wl_buffer* buffer = nullptr;
  void* data = MAP_FAILED;
  size_t size = 0;
  bool released = false;
  ~Buffer() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, size);
  }
};

// The protocol library calls plain functions; these get their object back from data, which must be
// of the type given when the listener was added: the overlay, a Seat or a Buffer.
struct Listeners {
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    static_cast<WaylandLayerOverlay*>(data)->OnGlobal(registry, name, interface, version);
  }
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}
  static constexpr wl_registry_listener kRegistry{Global, GlobalRemove};

  static void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                             const char*, const char*, int32_t) {}
  static void OutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
  static void OutputDone(void*, wl_output*) {}
  // scale_ only grows up to its limit: factors of 2 and then 1 leave it at 2. The limit of 8
  // bounds the sizes Redraw multiplies.
  static void OutputScale(void* data, wl_output*, int32_t factor) {
    auto* self = static_cast<WaylandLayerOverlay*>(data);
    // A phone has one output; on several the sharpest picture serves them all.
    self->scale_ = std::clamp(std::max(self->scale_, factor), 1, 8);
  }
  // Outputs are bound at version 2 at most, which never sends the last two events, so their slots
  // stay null.
  static constexpr wl_output_listener kOutput{OutputGeometry, OutputMode, OutputDone,
                                              OutputScale,    nullptr,    nullptr};

  // caps is the full current set, so a missing bit means the device went. The null checks keep
  // repeated events from creating a second object, and clearing pointerOn forgets the surface a
  // lost pointer was on.
  static void Capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* s = static_cast<WaylandLayerOverlay::Seat*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !s->pointer) {
      s->pointer = wl_seat_get_pointer(seat);
      wl_pointer_add_listener(s->pointer, &kPointer, s);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && s->pointer) {
      wl_pointer_destroy(std::exchange(s->pointer, nullptr));
      s->pointerOn = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_TOUCH) && !s->touch) {
      s->touch = wl_seat_get_touch(seat);
      wl_touch_add_listener(s->touch, &kTouch, s);
    } else if (!(caps & WL_SEAT_CAPABILITY_TOUCH) && s->touch) {
      wl_touch_destroy(std::exchange(s->touch, nullptr));
    }
  }
  static void SeatName(void*, wl_seat*, const char*) {}
  static constexpr wl_seat_listener kSeat{Capabilities, SeatName};

  static void PointerEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t,
                           wl_fixed_t) {
    static_cast<WaylandLayerOverlay::Seat*>(data)->pointerOn = surface;
  }
  static void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<WaylandLayerOverlay::Seat*>(data)->pointerOn = nullptr;
  }
  static void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
  static void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    auto* s = static_cast<WaylandLayerOverlay::Seat*>(data);
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) s->overlay->OnTap(s->pointerOn);
  }
  static void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
  // Seat version 1: the later pointer and touch events never come.
  static constexpr wl_pointer_listener kPointer{
      PointerEnter, PointerLeave, PointerMotion, PointerButton, PointerAxis,
      nullptr,      nullptr,      nullptr,       nullptr,       nullptr};

  static void TouchDown(void* data, wl_touch*, uint32_t, uint32_t, wl_surface* surface, int32_t,
                        wl_fixed_t, wl_fixed_t) {
    static_cast<WaylandLayerOverlay::Seat*>(data)->overlay->OnTap(surface);
  }
  static void TouchUp(void*, wl_touch*, uint32_t, uint32_t, int32_t) {}
  static void TouchMotion(void*, wl_touch*, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
  static void TouchFrame(void*, wl_touch*) {}
  static void TouchCancel(void*, wl_touch*) {}
  static constexpr wl_touch_listener kTouch{TouchDown,   TouchUp, TouchMotion, TouchFrame,
                                            TouchCancel, nullptr, nullptr};

  static void Configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                        uint32_t height) {
    static_cast<WaylandLayerOverlay*>(data)->OnConfigure(serial, width, height);
  }
  static void Closed(void* data, zwlr_layer_surface_v1*) {
    qCInfo(lcOverlay) << "the compositor closed the overlay";
    static_cast<WaylandLayerOverlay*>(data)->DestroySurface();
  }
  static constexpr zwlr_layer_surface_v1_listener kLayerSurface{Configure, Closed};

  // Only marked here: the buffer object is still in its own event, so Dispatch frees it once the
  // events are handled.
  static void Release(void* data, wl_buffer*) {
    static_cast<WaylandLayerOverlay::Buffer*>(data)->released = true;
  }
  static constexpr wl_buffer_listener kBuffer{Release};
};

WaylandLayerOverlay::WaylandLayerOverlay(const char* displayName) {
  display_ = wl_display_connect(displayName);
  if (!display_) {
    qCInfo(lcOverlay) << "no Wayland compositor to connect to: no overlay";
    return;
  }
  // Nothing here waits for an answer: the globals arrive from the event loop, so Available is
  // still false right after construction.
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &Listeners::kRegistry, this);
  notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &WaylandLayerOverlay::Dispatch);
  Flush();
}

WaylandLayerOverlay::~WaylandLayerOverlay() { Disconnect(); }

bool WaylandLayerOverlay::Available() const { return compositor_ && shm_ && layerShell_; }

void WaylandLayerOverlay::OnGlobal(wl_registry* registry, uint32_t name, const char* interface,
                                   uint32_t version) {
  // Binding at the lower of the two versions keeps both sides within what they know: a
  // wl_compositor at 6 is bound at 4, one at 2 stays at 2.
  const auto bind = [&](const wl_interface* kind, uint32_t wanted) {
    return wl_registry_bind(registry, name, kind, std::min(version, wanted));
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !compositor_) {
    compositorVersion_ = std::min(version, kCompositorVersion);
    compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, kCompositorVersion));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !shm_) {
    shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !layerShell_) {
    qCInfo(lcOverlay) << "the compositor offers layer shell version" << version;
    layerShell_ =
        static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, kLayerShellVersion));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
    auto* output = static_cast<wl_output*>(bind(&wl_output_interface, kOutputVersion));
    wl_output_add_listener(output, &Listeners::kOutput, this);
    outputs_.push_back(output);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    auto seat =
        std::make_unique<Seat>(this, static_cast<wl_seat*>(bind(&wl_seat_interface, kSeatVersion)));
    wl_seat_add_listener(seat->seat, &Listeners::kSeat, seat.get());
    seats_.push_back(std::move(seat));
  }
}

void WaylandLayerOverlay::Dispatch() {
  if (!display_) return;
  // The notifier said the socket is readable, so this reads without waiting.
  if (wl_display_dispatch(display_) < 0) {
    qCWarning(lcOverlay) << "the Wayland connection failed (error" << wl_display_get_error(display_)
                         << "); callers are announced by notification from now on";
    Disconnect();
    return;
  }
  std::erase_if(buffers_, [](const std::unique_ptr<Buffer>& b) { return b->released; });
  Flush();
}

void WaylandLayerOverlay::Flush() {
  // EAGAIN means the socket is full: the requests stay queued for a later flush. Other errors end
  // the connection, so display_ can be null after this call.
  if (display_ && wl_display_flush(display_) < 0 && errno != EAGAIN) Disconnect();
}

// A second call does nothing, as display_ is null by then. The notifier goes before its descriptor
// closes, and the protocol objects go before the display that carries their requests.
void WaylandLayerOverlay::Disconnect() {
  if (!display_) return;
  delete std::exchange(notifier_, nullptr);
  DestroySurface();
  buffers_.clear();
  seats_.clear();
  for (wl_output* output : outputs_) wl_output_destroy(output);
  outputs_.clear();
  if (layerShell_) zwlr_layer_shell_v1_destroy(std::exchange(layerShell_, nullptr));
  if (shm_) wl_shm_destroy(std::exchange(shm_, nullptr));
  if (compositor_) wl_compositor_destroy(std::exchange(compositor_, nullptr));
  if (registry_) wl_registry_destroy(std::exchange(registry_, nullptr));
  wl_display_flush(display_);
  wl_display_disconnect(std::exchange(display_, nullptr));
}

// False means a needed global is missing or the picture has no size. True does not mean the
// picture is on the screen yet: a new surface waits for its configure.
bool WaylandLayerOverlay::Show(const OverlayPicture& picture) {
  if (!Available() || picture.size.isEmpty()) return false;
  // Compared before picture_ is overwritten. Height and top margin belong to the layer surface and
  // need a new commit; a changed width or left is handled by redrawing inside the strip.
  const bool moved =
      picture.topMargin != picture_.topMargin || picture.size.height() != picture_.size.height();
  picture_ = picture;
  if (!layerSurface_) {
    surface_ = wl_compositor_create_surface(compositor_);
    layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(
        layerShell_, surface_, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "zelkova-caller");
    zwlr_layer_surface_v1_add_listener(layerSurface_, &Listeners::kLayerSurface, this);
    zwlr_layer_surface_v1_set_anchor(layerSurface_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                        ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                        ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layerSurface_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  } else if (!moved) {
    Redraw();
    Flush();
    return true;
  }
  // The width is the screen's, so the picture can be fitted into it; the
  // first buffer follows the configure this commit asks for.
  zwlr_layer_surface_v1_set_size(layerSurface_, 0, picture.size.height());
  zwlr_layer_surface_v1_set_margin(layerSurface_, std::max(picture.topMargin, 0), 0, 0, 0);
  wl_surface_commit(surface_);
  Flush();
  return true;
}

void WaylandLayerOverlay::Hide() {
  DestroySurface();
  picture_ = OverlayPicture{};
  Flush();
}

// The layer role goes before the surface it belongs to. pointerOn would otherwise keep a destroyed
// surface's address, and an old configured_ would let Redraw attach a buffer before the next
// surface's configure.
void WaylandLayerOverlay::DestroySurface() {
  if (layerSurface_) zwlr_layer_surface_v1_destroy(std::exchange(layerSurface_, nullptr));
  if (surface_) wl_surface_destroy(std::exchange(surface_, nullptr));
  for (auto& seat : seats_) seat->pointerOn = nullptr;
  configured_ = QSize();
}

void WaylandLayerOverlay::OnConfigure(uint32_t serial, uint32_t width, uint32_t height) {
  if (!layerSurface_) return;
  // The acknowledgement must precede the commit in Redraw that answers this configure.
  zwlr_layer_surface_v1_ack_configure(layerSurface_, serial);
  // The cap keeps Redraw's int arithmetic in range: 16384 * 8 * 4 bytes gives a stride of 524288.
  configured_ = QSize(int(std::min(width, 16384u)), int(std::min(height, 16384u)));
  qCInfo(lcOverlay) << "overlay configured" << configured_ << "at scale" << scale_;
  Redraw();
}

void WaylandLayerOverlay::OnTap(wl_surface* surface) {
  if (!surface || surface != surface_) return;
  // Hiding destroys the surface; not inside the dispatch of its own input.
  QMetaObject::invokeMethod(
      this, [this] { Tapped(); }, Qt::QueuedConnection);
}

void WaylandLayerOverlay::Redraw() {
  if (!layerSurface_ || configured_.isEmpty() || picture_.size.isEmpty()) return;
  // Below version 3 the compositor cannot be told of a buffer scale, so pixels and surface units
  // stay equal. A 360 by 100 strip at scale 2 takes 720 by 200 pixels, a stride of 2880 and 576000
  // bytes.
  const int scale = compositorVersion_ >= 3 ? scale_ : 1;
  const int width = configured_.width() * scale;
  const int height = configured_.height() * scale;
  const int stride = width * 4;
  auto buffer = std::make_unique<Buffer>();
  buffer->size = size_t(stride) * size_t(height);
  // A skin's size comes from its file: a strip no screen needs is not drawn.
  if (buffer->size > kMaxBufferBytes) {
    qCWarning(lcOverlay) << "overlay of" << width << "x" << height << "pixels not drawn: too large";
    return;
  }
  const int fd = memfd_create("zelkova-caller", MFD_CLOEXEC);
  if (fd < 0) return;
  if (ftruncate(fd, off_t(buffer->size)) == 0)
    buffer->data = mmap(nullptr, buffer->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffer->data == MAP_FAILED) {
    close(fd);
    return;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, int32_t(buffer->size));
  buffer->buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_ARGB8888);
  // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor, so both
  // handles can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer->buffer, &Listeners::kBuffer, buffer.get());

  // Wider than the screen: scaled down to its width; otherwise moved in.
  const double fit = std::min(1.0, double(configured_.width()) / picture_.size.width());
  // On a 360 wide strip a 480 wide picture gets fit 0.75, shownWidth 360 and left 0; one 200 wide
  // asked for at left 300 keeps fit 1 and moves to 160.
  const int shownWidth = int(std::ceil(picture_.size.width() * fit));
  const int left = std::clamp(picture_.left, 0, std::max(configured_.width() - shownWidth, 0));
  QTransform place;
  // The later call applies to points first: x becomes x * fit + left, so left itself is not
  // scaled.
  place.translate(left, 0);
  place.scale(fit, fit);
  {
    // The image wraps the shared memory without copying. The block ends the painter and the image
    // before the buffer is committed.
    QImage image(static_cast<uchar*>(buffer->data), width, height, stride,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit < 1.0);
    painter.setTransform(place, true);
    PaintOverlayPicture(painter, picture_);
  }
  // Only the shape takes taps; the rest of the screen-wide strip lets them
  // through to the call page below.
  wl_region* input = wl_compositor_create_region(compositor_);
  // Input regions are in surface units, so place alone maps the shape and scale plays no part.
  for (const QRect& r : place.map(picture_.shape)) {
    wl_region_add(input, r.x(), r.y(), r.width(), r.height());
  }
  wl_surface_set_input_region(surface_, input);
  wl_region_destroy(input);
  if (compositorVersion_ >= 3) wl_surface_set_buffer_scale(surface_, scale);
  wl_surface_attach(surface_, buffer->buffer, 0, 0);
  // Damage is in surface units too; the whole strip is marked because each buffer is painted from
  // nothing.
  wl_surface_damage(surface_, 0, 0, configured_.width(), configured_.height());
  wl_surface_commit(surface_);
  buffers_.push_back(std::move(buffer));
  Flush();
}

}  // namespace zelkova::platform

// The caller overlay as a wlr layer-shell surface on the overlay layer, on a
// Wayland connection of its own beside Qt's (Qt 6.4 offers no layer shell and
// no private API to add one). The connection is serviced from the event loop
// through a socket notifier; nothing here waits for the compositor.
#pragma once

#include <QObject>
#include <QSize>
#include <memory>
#include <vector>

#include "platform/caller_overlay.h"

class QSocketNotifier;
struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct wl_touch;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

namespace zelkova::platform {

class WaylandLayerOverlay : public QObject, public CallerOverlay {
  Q_OBJECT

 public:
  // Connects to the compositor `displayName` names (null: WAYLAND_DISPLAY's);
  // without one the overlay is simply never available.
  explicit WaylandLayerOverlay(const char* displayName = nullptr);
  ~WaylandLayerOverlay() override;

  bool Available() const override;
  bool Show(const OverlayPicture& picture) override;
  void Hide() override;
  bool Shown() const override { return layerSurface_ != nullptr; }

  bool Connected() const { return display_ != nullptr; }
  // The surface's size the compositor last gave, in logical pixels.
  QSize ConfiguredSize() const { return configured_; }

  struct Seat;
  struct Buffer;

 private:
  void Dispatch();
  void Flush();
  void Disconnect();
  void Redraw();
  void DestroySurface();
  void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void OnConfigure(uint32_t serial, uint32_t width, uint32_t height);
  void OnTap(wl_surface* surface);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  uint32_t compositorVersion_ = 0;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  std::vector<wl_output*> outputs_;
  std::vector<std::unique_ptr<Seat>> seats_;
  int scale_ = 1;
  QSocketNotifier* notifier_ = nullptr;

  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layerSurface_ = nullptr;
  QSize configured_;
  OverlayPicture picture_;
  // Buffers the compositor still reads; each goes when released.
  std::vector<std::unique_ptr<Buffer>> buffers_;

  friend struct Listeners;
};

}  // namespace zelkova::platform

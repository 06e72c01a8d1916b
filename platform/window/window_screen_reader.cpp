// The screen reader's switch read through libdbus, opened at run time: SDL itself loads it on an
// X display, so asking costs no library more, and a system without it runs as before.
#include "platform/window/window_screen_reader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/shared_library/shared_library.h"

namespace {

// libdbus's own iterator, which its callers hold: its layout is part of the library's fixed ABI
// (dbus/dbus-message.h), so no header is needed to build.
struct DBusMessageIter {
  void* dummy1;
  void* dummy2;
  std::uint32_t dummy3;
  int dummy4, dummy5, dummy6, dummy7, dummy8, dummy9, dummy10, dummy11, pad1;
  void* pad2;
  void* pad3;
};

constexpr int kTypeInvalid = 0;
constexpr int kTypeString = 's';
constexpr int kTypeVariant = 'v';
constexpr int kTypeBoolean = 'b';
// Long enough for a bus on a loaded machine; a bus that holds the call longer leaves the window
// silent rather than late.
constexpr int kReplyTimeoutMs = 1000;

struct DBus {
  void* (*open_private)(const char* address, void* error);
  std::uint32_t (*bus_register)(void* connection, void* error);
  void (*set_exit_on_disconnect)(void* connection, std::uint32_t exit);
  void (*close)(void* connection);
  void (*connection_unref)(void* connection);
  void* (*new_method_call)(const char* destination, const char* path, const char* interface,
                           const char* method);
  std::uint32_t (*append_args)(void* message, int first_type, ...);
  void (*set_auto_start)(void* message, std::uint32_t auto_start);
  void* (*send_with_reply_and_block)(void* connection, void* message, int timeout_ms, void* error);
  void (*message_unref)(void* message);
  std::uint32_t (*iter_init)(void* message, DBusMessageIter* iter);
  int (*iter_get_arg_type)(DBusMessageIter* iter);
  void (*iter_recurse)(DBusMessageIter* iter, DBusMessageIter* sub);
  void (*iter_get_basic)(DBusMessageIter* iter, void* value);

  bool Find(void* library) {
    return FindFunction(library, "dbus_connection_open_private", open_private) &&
           FindFunction(library, "dbus_bus_register", bus_register) &&
           FindFunction(library, "dbus_connection_set_exit_on_disconnect",
                        set_exit_on_disconnect) &&
           FindFunction(library, "dbus_connection_close", close) &&
           FindFunction(library, "dbus_connection_unref", connection_unref) &&
           FindFunction(library, "dbus_message_new_method_call", new_method_call) &&
           FindFunction(library, "dbus_message_append_args", append_args) &&
           FindFunction(library, "dbus_message_set_auto_start", set_auto_start) &&
           FindFunction(library, "dbus_connection_send_with_reply_and_block",
                        send_with_reply_and_block) &&
           FindFunction(library, "dbus_message_unref", message_unref) &&
           FindFunction(library, "dbus_message_iter_init", iter_init) &&
           FindFunction(library, "dbus_message_iter_get_arg_type", iter_get_arg_type) &&
           FindFunction(library, "dbus_message_iter_recurse", iter_recurse) &&
           FindFunction(library, "dbus_message_iter_get_basic", iter_get_basic);
  }
};

// The session bus's address, where a desktop puts it; empty for none. Never D-Bus's own
// autolaunch, which would start a bus of its own for this one question.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return address;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  return access(socket.c_str(), F_OK) == 0 ? "unix:path=" + socket : std::string();
}

// The reply's one variant, when it holds a boolean.
bool TrueInReply(const DBus& dbus, void* reply) {
  DBusMessageIter iter{}, value{};
  if (!dbus.iter_init(reply, &iter) || dbus.iter_get_arg_type(&iter) != kTypeVariant) return false;
  dbus.iter_recurse(&iter, &value);
  if (dbus.iter_get_arg_type(&value) != kTypeBoolean) return false;
  std::uint32_t enabled = 0;
  dbus.iter_get_basic(&value, &enabled);
  return enabled != 0;
}

// Asks the accessibility bus's launcher for the property. Not started for the question: a
// screen reader that runs has started it already.
bool AskProperty(const DBus& dbus, void* connection) {
  void* call = dbus.new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                    "org.freedesktop.DBus.Properties", "Get");
  if (!call) return false;
  const char* interface = "org.a11y.Status";
  const char* property = "ScreenReaderEnabled";
  bool enabled = false;
  if (dbus.append_args(call, kTypeString, &interface, kTypeString, &property, kTypeInvalid)) {
    dbus.set_auto_start(call, 0);
    if (void* reply = dbus.send_with_reply_and_block(connection, call, kReplyTimeoutMs, nullptr)) {
      enabled = TrueInReply(dbus, reply);
      dbus.message_unref(reply);
    }
  }
  dbus.message_unref(call);
  return enabled;
}

}  // namespace

bool ScreenReaderEnabled() {
  const std::string address = SessionBusAddress();
  if (address.empty()) return false;
  // Left open: SDL may hold the same library, and libdbus is not made to be unloaded.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  DBus dbus{};
  if (!library || !dbus.Find(library)) return false;
  // A connection of this question's own, closed after it, so SDL's shared one is left alone.
  void* connection = dbus.open_private(address.c_str(), nullptr);
  if (!connection) return false;
  dbus.set_exit_on_disconnect(connection, 0);
  const bool enabled = dbus.bus_register(connection, nullptr) && AskProperty(dbus, connection);
  dbus.close(connection);
  dbus.connection_unref(connection);
  return enabled;
}

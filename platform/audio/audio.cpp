// Tones through SDL2's audio subsystem alone (no video needed). The device is opened on a
// background thread when a tone or beep comes, so the caller never waits for it, and closed once
// the queue has stayed dry for a while, so that SDL's audio thread ends and silence costs no
// wake-ups. Without a device the tones are dropped and the program goes on.
#include "platform/audio/audio.h"

#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/audio/audio_wave.h"
#include "platform/shared_library/shared_library.h"

namespace {

using Clock = std::chrono::steady_clock;

// SDL is loaded when the first tone needs it, not at start-up: a run in a terminal that sounds
// no tone never maps SDL and the many libraries it brings along. Only SDL's types come from its
// header; the functions are looked up here.
struct SdlAudio {
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
};

// Null when SDL cannot be loaded; then there is no sound. Loaded once and kept.
const SdlAudio* LoadSdl() {
  static const SdlAudio* const sdl = []() -> const SdlAudio* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SdlAudio loaded;
    bool found = FindFunction(library, "SDL_InitSubSystem", loaded.InitSubSystem) &&
                 FindFunction(library, "SDL_QuitSubSystem", loaded.QuitSubSystem) &&
                 FindFunction(library, "SDL_OpenAudioDevice", loaded.OpenAudioDevice) &&
                 FindFunction(library, "SDL_CloseAudioDevice", loaded.CloseAudioDevice) &&
                 FindFunction(library, "SDL_PauseAudioDevice", loaded.PauseAudioDevice) &&
                 FindFunction(library, "SDL_TLSCleanup", loaded.TLSCleanup);
    return found ? &loaded : nullptr;
  }();
  return sdl;
}

// What the device's thread and SDL's callback share with the output. Held by both the output and
// the thread, so that a thread still held inside SDL when the output goes finds it whole.
struct ToneState {
  explicit ToneState(ToneDeviceOptions options) : options(std::move(options)) {}

  // Asleep: no device and no thread (before the first tone, and while resting). Awake: the
  // keeper thread runs, opening, holding or closing the device. Failed: the last try found no
  // device (or no thread for it); the next tone tries again.
  enum class Device { Asleep, Awake, Failed };

  const ToneDeviceOptions options;
  std::mutex mutex;  // guards everything below
  std::condition_variable changed;
  Device device = Device::Asleep;
  bool stopping = false;
  bool tried = false;  // a keeper has tried to open the device once, whatever came of it
  int keepers = 0;     // keeper threads not yet at their very end
  // When the callback first found nothing left to play; empty while tones are queued.
  std::optional<Clock::time_point> dry_since;
  SquareWave wave;
};

void Callback(void* userdata, Uint8* stream, int length) {
  auto* state = static_cast<ToneState*>(userdata);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t count = std::size_t(length) / sizeof(std::int16_t);
  {
    std::lock_guard lock(state->mutex);
    state->wave.Fill(samples, count);
    if (state->wave.Idle() && !state->dry_since) {
      state->dry_since = Clock::now();
      state->changed.notify_all();
    }
  }
  if (state->options.on_samples) state->options.on_samples(samples, count);
}

// The device playing, or 0 when none opens.
SDL_AudioDeviceID Open(const SdlAudio& sdl, ToneState& state) {
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec wanted{};
  wanted.freq = kToneSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;  // about 11 ms: a tone starts promptly
  wanted.callback = &Callback;
  wanted.userdata = &state;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = sdl.OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  sdl.PauseAudioDevice(device, 0);
  return device;
}

// Returns once the callback has found the queue dry and it stayed so for the rest time, or
// when the output goes. The callback says when the queue runs dry, so this thread sleeps
// without a timeout while tones sound.
void WaitForRest(ToneState& state) {
  std::unique_lock lock(state.mutex);
  for (;;) {
    if (state.stopping) return;
    if (!state.dry_since) {
      state.changed.wait(lock);
    } else if (const Clock::time_point rest = *state.dry_since + state.options.rest_after;
               Clock::now() >= rest) {
      return;
    } else {
      state.changed.wait_until(lock, rest);
    }
  }
}

// The keeper thread: opens the device, holds it while tones come, closes it once the queue has
// stayed dry for the rest time, and opens it again at once if a tone came while it closed.
void Keep(const std::shared_ptr<ToneState>& state) {
  pthread_setname_np(pthread_self(), kToneThreadName);
  const SdlAudio* sdl = LoadSdl();
  for (;;) {
    {
      std::lock_guard lock(state->mutex);
      if (state->stopping) break;
    }
    if (state->options.on_opening) state->options.on_opening();
    const SDL_AudioDeviceID device = sdl ? Open(*sdl, *state) : 0;
    if (state->options.on_open) state->options.on_open(device != 0);
    {
      std::lock_guard lock(state->mutex);
      state->tried = true;
      state->changed.notify_all();
      if (device == 0) {
        // No device now: the tones are dropped and the run goes on silently until the next tone.
        state->device = ToneState::Device::Failed;
        state->wave.Clear();
        break;
      }
    }
    WaitForRest(*state);
    // No callback runs once the device is paused: a tone queued from here on is kept whole for
    // the next opening, not begun on a device that is going.
    sdl->PauseAudioDevice(device, 1);
    if (state->options.on_rest) state->options.on_rest();
    sdl->CloseAudioDevice(device);  // ends SDL's audio thread
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard lock(state->mutex);
    if (state->stopping || state->wave.Idle()) {
      state->device = ToneState::Device::Asleep;
      break;
    }
  }
  if (sdl) sdl->TLSCleanup();  // SDL's per-thread error text, which only its own threads free
  std::lock_guard lock(state->mutex);
  --state->keepers;
  state->changed.notify_all();
}

class SdlToneOutput : public ToneOutput {
 public:
  explicit SdlToneOutput(ToneDeviceOptions options)
      : state_(std::make_shared<ToneState>(std::move(options))) {}

  ~SdlToneOutput() override { Close(); }

  bool Close() override {
    if (closed_) return *closed_;
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->wave.Clear();  // whatever SDL asks for until the device closes is silence
    state_->changed.notify_all();
    const bool done = state_->changed.wait_for(lock, state_->options.close_wait,
                                               [this] { return state_->keepers == 0; });
    lock.unlock();
    closed_ = done;
    if (!keeper_.joinable()) return done;
    if (done) {
      keeper_.join();
    } else {
      keeper_.detach();  // it holds the state it needs, and ends when SDL lets it go
    }
    return done;
  }

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->wave.Queue(freq_hz, fast_timer_periods);
    Wake();
  }

  void Silence() override {
    std::lock_guard lock(state_->mutex);
    state_->wave.Clear();
  }

  bool Beep(int freq_hz, int fast_timer_periods) override {
    std::unique_lock lock(state_->mutex);
    // Where the last try found no device, the caller's bell serves; the next tone tries again.
    if (state_->stopping || state_->device == ToneState::Device::Failed) return false;
    state_->wave.Overlay(freq_hz, fast_timer_periods);
    Wake();
    // Before any try nothing says whether there is a device: the first beep waits a moment for
    // the first try, so that where there is none the bell rings for it too.
    state_->changed.wait_for(lock, state_->options.first_beep_wait, [this] {
      return state_->tried || state_->stopping || state_->device == ToneState::Device::Failed;
    });
    return state_->device != ToneState::Device::Failed;
  }

 private:
  // Something is queued: the device must not rest now, and if it sleeps (or failed last time) it
  // is woken. Called with the state's lock held.
  void Wake() {
    state_->dry_since.reset();
    if (state_->device == ToneState::Device::Awake) return;
    // A keeper that put the device to rest or gave up has left SDL's sound alone and is at its
    // very end; it cannot be joined here, where it still needs the lock once.
    if (keeper_.joinable()) keeper_.detach();
    state_->device = ToneState::Device::Awake;
    try {
      keeper_ = std::thread([state = state_] { Keep(state); });
      ++state_->keepers;
    } catch (const std::system_error&) {
      // No thread to be had: silence, and a bell for the beeps, until a later tone finds one.
      state_->device = ToneState::Device::Failed;
      state_->wave.Clear();
    }
  }

  std::shared_ptr<ToneState> state_;
  std::thread keeper_;  // the newest keeper; started, joined or let go by the caller's thread only
  std::optional<bool> closed_;  // once closed: whether SDL was left alone in time
};

}  // namespace

std::unique_ptr<ToneOutput> OpenToneOutput(ToneDeviceOptions options) {
  return std::make_unique<SdlToneOutput>(std::move(options));
}

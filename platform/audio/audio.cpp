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

class SdlToneOutput : public ToneOutput {
 public:
  explicit SdlToneOutput(ToneDeviceOptions options) : options_(std::move(options)) {}

  ~SdlToneOutput() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (keeper_.joinable()) keeper_.join();
  }

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    std::unique_lock lock(mutex_);
    if (device_ == Device::Unavailable) return;
    wave_.Queue(freq_hz, fast_timer_periods);
    Wake(lock);
  }

  void Silence() override {
    std::lock_guard lock(mutex_);
    wave_.Clear();
  }

  bool Beep(int freq_hz, int fast_timer_periods) override {
    std::unique_lock lock(mutex_);
    if (device_ == Device::Unavailable) return false;
    wave_.Overlay(freq_hz, fast_timer_periods);
    Wake(lock);
    return true;
  }

 private:
  // Asleep: no device and no thread (before the first tone, and while resting). Awake: the
  // keeper thread runs, opening, holding or closing the device.
  enum class Device { Asleep, Awake, Unavailable };

  // Something is queued: the device must not rest now, and if it sleeps it is woken.
  void Wake(std::unique_lock<std::mutex>& lock) {
    dry_since_.reset();
    if (device_ != Device::Asleep) return;
    device_ = Device::Awake;
    lock.unlock();
    // A keeper that has just put the device to rest is at its very end: nothing to wait for.
    if (keeper_.joinable()) keeper_.join();
    keeper_ = std::thread(&SdlToneOutput::Keep, this);
  }

  // The keeper thread: opens the device, holds it while tones come, closes it once the queue has
  // stayed dry for the rest time, and opens it again at once if a tone came while it closed.
  void Keep() {
    pthread_setname_np(pthread_self(), kToneThreadName);
    const SdlAudio* sdl = LoadSdl();
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
      }
      const SDL_AudioDeviceID device = sdl ? Open(*sdl) : 0;
      if (device == 0) {
        GiveUp();
        break;
      }
      WaitForRest();
      sdl->CloseAudioDevice(device);  // ends SDL's audio thread
      sdl->QuitSubSystem(SDL_INIT_AUDIO);
      std::lock_guard lock(mutex_);
      if (stopping_ || wave_.Idle()) {
        device_ = Device::Asleep;
        break;
      }
    }
    if (sdl) sdl->TLSCleanup();  // SDL's per-thread error text, which only its own threads free
  }

  // The device playing, or 0 when none opens.
  SDL_AudioDeviceID Open(const SdlAudio& sdl) {
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec wanted{};
    wanted.freq = kToneSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 11 ms: a tone starts promptly
    wanted.callback = &SdlToneOutput::Callback;
    wanted.userdata = this;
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
  void WaitForRest() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) return;
      if (!dry_since_) {
        changed_.wait(lock);
      } else if (const Clock::time_point rest = *dry_since_ + options_.rest_after;
                 Clock::now() >= rest) {
        return;
      } else {
        changed_.wait_until(lock, rest);
      }
    }
  }

  // No device, now or again: the tones are dropped and the run goes on silently.
  void GiveUp() {
    std::lock_guard lock(mutex_);
    device_ = Device::Unavailable;
    wave_.Clear();
  }

  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlToneOutput*>(userdata);
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const std::size_t count = std::size_t(length) / sizeof(std::int16_t);
    {
      std::lock_guard lock(self->mutex_);
      self->wave_.Fill(samples, count);
      if (self->wave_.Idle() && !self->dry_since_) {
        self->dry_since_ = Clock::now();
        self->changed_.notify_one();
      }
    }
    if (self->options_.on_samples) self->options_.on_samples(samples, count);
  }

  const ToneDeviceOptions options_;
  std::thread keeper_;  // started and joined by the caller's thread only
  std::mutex mutex_;    // guards everything below
  std::condition_variable changed_;
  Device device_ = Device::Asleep;
  bool stopping_ = false;
  // When the callback first found nothing left to play; empty while tones are queued.
  std::optional<Clock::time_point> dry_since_;
  SquareWave wave_;
};

}  // namespace

std::unique_ptr<ToneOutput> OpenToneOutput(ToneDeviceOptions options) {
  return std::make_unique<SdlToneOutput>(std::move(options));
}

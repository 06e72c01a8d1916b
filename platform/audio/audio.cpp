// Tones through SDL2's audio subsystem alone (no video needed). The device is opened on a
// background thread when the first tone or beep comes, so start-up never waits for it; without
// a device the tones are dropped and the program goes on.
#include "platform/audio/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "console/timing.h"
#include "platform/audio/audio_wave.h"

namespace {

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

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Null when SDL cannot be loaded; then there is no sound. Loaded once and kept.
const SdlAudio* LoadSdl() {
  static const SdlAudio* const sdl = []() -> const SdlAudio* {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static SdlAudio loaded;
    bool found = Find(library, "SDL_InitSubSystem", loaded.InitSubSystem) &&
                 Find(library, "SDL_QuitSubSystem", loaded.QuitSubSystem) &&
                 Find(library, "SDL_OpenAudioDevice", loaded.OpenAudioDevice) &&
                 Find(library, "SDL_CloseAudioDevice", loaded.CloseAudioDevice) &&
                 Find(library, "SDL_PauseAudioDevice", loaded.PauseAudioDevice) &&
                 Find(library, "SDL_TLSCleanup", loaded.TLSCleanup);
    return found ? &loaded : nullptr;
  }();
  return sdl;
}

class SdlToneOutput : public ToneOutput {
 public:
  ~SdlToneOutput() override {
    if (opener_.joinable()) opener_.join();
    if (device_ != 0) {
      sdl_->CloseAudioDevice(device_);
      sdl_->QuitSubSystem(SDL_INIT_AUDIO);
    }
  }

  void QueueTone(int freq_hz, int fast_timer_periods) override {
    if (state_ == State::Unavailable) return;
    {
      std::lock_guard lock(mutex_);
      wave_.Queue(freq_hz, fast_timer_periods);
    }
    StartOpening();
  }

  void Silence() override {
    std::lock_guard lock(mutex_);
    wave_.Clear();
  }

  bool Beep() override {
    if (state_ != State::Open) {
      StartOpening();
      return false;
    }
    std::lock_guard lock(mutex_);
    wave_.Overlay(kBeepHz, kBeepFastTimerPeriods);
    return true;
  }

 private:
  enum class State { Closed, Opening, Open, Unavailable };

  void StartOpening() {
    State expected = State::Closed;
    if (state_.compare_exchange_strong(expected, State::Opening)) {
      opener_ = std::thread([this] {
        sdl_ = LoadSdl();
        if (sdl_ == nullptr) {
          GiveUp();
          return;
        }
        Open();
        sdl_->TLSCleanup();  // SDL's per-thread error text, which only its own threads free
      });
    }
  }

  void Open() {
    if (sdl_->InitSubSystem(SDL_INIT_AUDIO) != 0) {
      GiveUp();
      return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kToneSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 11 ms: a tone starts promptly
    wanted.callback = &SdlToneOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    SDL_AudioDeviceID device = sdl_->OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
      sdl_->QuitSubSystem(SDL_INIT_AUDIO);
      GiveUp();
      return;
    }
    device_ = device;
    state_ = State::Open;
    sdl_->PauseAudioDevice(device, 0);
  }

  void GiveUp() {
    state_ = State::Unavailable;
    std::lock_guard lock(mutex_);
    wave_.Clear();
  }

  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlToneOutput*>(userdata);
    std::lock_guard lock(self->mutex_);
    self->wave_.Fill(reinterpret_cast<std::int16_t*>(stream),
                     std::size_t(length) / sizeof(std::int16_t));
  }

  std::atomic<State> state_{State::Closed};
  std::thread opener_;
  const SdlAudio* sdl_ = nullptr;  // set by the opening thread, read after it is joined
  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  SquareWave wave_;
};

}  // namespace

std::unique_ptr<ToneOutput> OpenToneOutput() {
  return std::make_unique<SdlToneOutput>();
}

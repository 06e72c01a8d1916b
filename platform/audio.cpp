// Tones through SDL2's audio subsystem alone (no video needed). The device is opened on a
// background thread when the first tone or beep comes, so start-up never waits for it; without
// a device the tones are dropped and the program goes on.
#include "platform/audio.h"

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/audio_wave.h"

namespace {

constexpr int kBeepHz = 800;
constexpr int kBeepPeriods = 64;  // about 110 ms

class SdlToneOutput : public ToneOutput {
 public:
  ~SdlToneOutput() override {
    if (opener_.joinable()) opener_.join();
    if (device_ != 0) {
      SDL_CloseAudioDevice(device_);
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    wave_.Overlay(kBeepHz, kBeepPeriods);
    return true;
  }

 private:
  enum class State { Closed, Opening, Open, Unavailable };

  void StartOpening() {
    State expected = State::Closed;
    if (state_.compare_exchange_strong(expected, State::Opening)) {
      opener_ = std::thread([this] {
        Open();
        SDL_TLSCleanup();  // SDL's per-thread error text, which only its own threads free
      });
    }
  }

  void Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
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
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      GiveUp();
      return;
    }
    device_ = device;
    state_ = State::Open;
    SDL_PauseAudioDevice(device, 0);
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
  SDL_AudioDeviceID device_ = 0;
  std::mutex mutex_;
  SquareWave wave_;
};

}  // namespace

std::unique_ptr<ToneOutput> OpenToneOutput() {
  return std::make_unique<SdlToneOutput>();
}

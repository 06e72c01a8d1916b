// How long a tone waits for its first sample in the sound device's buffer, from the moment it
// is queued (right after the key that caused it is read), with SDL's disk and dummy drivers:
// the first tone of a run, a tone while the device is open, and a tone after the device rested.
// Usage: build/ptrevok_tone_latency [TRIALS, default 20]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace {

using Clock = std::chrono::steady_clock;

// The moment the first sound reaches the device's buffer, set from SDL's thread.
std::atomic<Clock::rep> first_sound_time{0};

ToneDeviceOptions Watched(std::chrono::milliseconds rest_after) {
  ToneDeviceOptions options;
  options.rest_after = rest_after;
  options.on_samples = [](const std::int16_t* samples, std::size_t count) {
    if (first_sound_time.load() != 0) return;
    if (std::any_of(samples, samples + count, [](std::int16_t s) { return s != 0; })) {
      first_sound_time = Clock::now().time_since_epoch().count();
    }
  };
  return options;
}

// Waits for a condition another thread brings about, at most ten seconds.
template <typename Condition>
bool Await(Condition condition) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Milliseconds from queueing a short tone to its first sample in the buffer; negative when it
// never came.
double TimeToFirstSample(ToneOutput& output) {
  first_sound_time = 0;
  const Clock::time_point queued = Clock::now();
  output.QueueTone(2500, 33);
  if (!Await([] { return first_sound_time.load() != 0; })) return -1;
  const Clock::time_point sounded{Clock::duration(first_sound_time.load())};
  return std::chrono::duration<double, std::milli>(sounded - queued).count();
}

void Report(const char* driver, const char* scene, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty() || ms.front() < 0) {
    std::printf("%-6s %-34s no sound\n", driver, scene);
    return;
  }
  std::printf("%-6s %-34s median %6.2f ms, min %6.2f, max %6.2f (%zu tries)\n", driver, scene,
              ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string file = "/tmp/ptrevok-tone-latency-" + std::to_string(getpid()) + ".raw";
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  for (const char* driver : {"disk", "dummy"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    std::vector<double> first, open, rested;
    for (int i = 0; i < trials; ++i) {
      auto output = OpenToneOutput(Watched(kToneDeviceRest));
      first.push_back(TimeToFirstSample(*output));
    }
    {
      // Never resting: the device stays open after its first tone, as it did before it rested.
      auto output = OpenToneOutput(Watched(std::chrono::hours(1)));
      TimeToFirstSample(*output);
      for (int i = 0; i < trials; ++i) {
        // A tone comes at any moment of the device's cycle, as a key does.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 7 * i));
        open.push_back(TimeToFirstSample(*output));
      }
    }
    {
      const auto rest = std::chrono::milliseconds(50);
      auto output = OpenToneOutput(Watched(rest));
      for (int i = 0; i < trials; ++i) {
        TimeToFirstSample(*output);
        std::this_thread::sleep_for(std::chrono::milliseconds(300) + rest);  // tone, then rest
        rested.push_back(TimeToFirstSample(*output));
        std::this_thread::sleep_for(std::chrono::milliseconds(300) + rest);
      }
    }
    Report(driver, "first tone of the run", first);
    Report(driver, "device open (never resting)", open);
    Report(driver, "after the device rested", rested);
  }
  std::remove(file.c_str());
  return 0;
}

// Tones as samples: the PC timer's frequencies, lengths carried to the sample without drift, and
// the real sound path recorded through SDL's disk driver.
#include "platform/audio/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/timing.h"
#include "platform/audio/audio_wave.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kPeriodSeconds = 1 / kFastTimerHz;

// Samples of a run of tones up to the end of the one `periods_so_far` periods in, by the book:
// the run's whole length, rounded down only once.
std::int64_t ExactSamples(std::int64_t periods_so_far, int rate = kToneSampleRate) {
  return periods_so_far * kFastTimerDivisor * rate / kPitClockHz;
}

std::vector<std::int16_t> Render(SquareWave& wave, std::size_t count) {
  std::vector<std::int16_t> samples(count);
  wave.Fill(samples.data(), samples.size());
  return samples;
}

// Starts of the stretches where the signal goes from low (or silence) to high.
std::vector<std::size_t> RisingEdges(const std::vector<std::int16_t>& samples, std::size_t begin,
                                     std::size_t end) {
  std::vector<std::size_t> edges;
  for (std::size_t i = begin; i < end; ++i) {
    if (samples[i] > 0 && (i == 0 || samples[i - 1] <= 0)) edges.push_back(i);
  }
  return edges;
}

double MeasuredFrequency(const std::vector<std::size_t>& edges, int rate) {
  return double(edges.size() - 1) * rate / double(edges.back() - edges.front());
}

TEST(SquareWave, FrequenciesAreThePcTimersOwn) {
  struct Case {
    int freq_hz;
    int divisor;
  };
  const Case cases[] = {{46, 25938}, {37, 32248}, {1250, 954}, {2450, 487},
                        {2500, 477}, {3250, 367}, {32767, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freq_hz << " Hz");
    EXPECT_DOUBLE_EQ(PitFrequency(c.freq_hz), double(kPitClockHz) / c.divisor);
  }
  EXPECT_EQ(PitFrequency(0), 0.0);
}

TEST(SquareWave, RunsOfTonesCarryTheFractionOfASample) {
  struct Case {
    const char* name;
    int rate;
    std::vector<int> periods;
  };
  const Case cases[] = {
      {"four 10-tick tones", 48000, {330, 330, 330, 330}},
      {"a tune of 1-tick tones", 48000, std::vector<int>(40, 33)},
      {"mixed lengths", 44100, {1, 2, 3, 330, 33, 65535, 7}},
      {"single periods", 22050, std::vector<int>(1000, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SquareWave wave(c.rate);
    std::int64_t periods_so_far = 0;
    std::int64_t samples_so_far = 0;
    for (int periods : c.periods) {
      std::int64_t samples = wave.SamplesFor(periods);
      periods_so_far += periods;
      samples_so_far += samples;
      double exact = periods * kPeriodSeconds * c.rate;
      EXPECT_LE(std::abs(double(samples) - exact), 1.0);                // each tone within a sample
      EXPECT_EQ(samples_so_far, ExactSamples(periods_so_far, c.rate));  // and no drift
    }
  }
}

TEST(SquareWave, TonesFollowEachOtherToTheSample) {
  SquareWave wave;
  wave.Queue(46, 330);
  wave.Queue(0, 33);  // a rest
  wave.Queue(2500, 33);
  const std::int64_t end_1 = ExactSamples(330);
  const std::int64_t end_2 = ExactSamples(363);
  const std::int64_t end_3 = ExactSamples(396);
  EXPECT_EQ(wave.QueuedSamples(), end_3);
  std::vector<std::int16_t> samples = Render(wave, std::size_t(end_3 + 1000));
  for (std::int64_t i = 0; i < std::int64_t(samples.size()); ++i) {
    bool sounding = i < end_1 || (i >= end_2 && i < end_3);
    ASSERT_EQ(std::abs(samples[std::size_t(i)]), sounding ? kToneAmplitude : 0) << "sample " << i;
  }
  // Each tone starts high.
  EXPECT_GT(samples[0], 0);
  EXPECT_GT(samples[std::size_t(end_2)], 0);
  EXPECT_TRUE(wave.Idle());
}

TEST(SquareWave, SquareWaveHasThePitFrequency) {
  for (int freq_hz : {46, 1250, 2450, 3250}) {
    SCOPED_TRACE(testing::Message() << freq_hz << " Hz");
    SquareWave wave;
    wave.Queue(freq_hz, 3300);
    std::vector<std::int16_t> samples = Render(wave, std::size_t(ExactSamples(3300)));
    std::vector<std::size_t> edges = RisingEdges(samples, 0, samples.size());
    ASSERT_GT(edges.size(), 10u);
    double expected = PitFrequency(freq_hz);
    EXPECT_NEAR(MeasuredFrequency(edges, kToneSampleRate), expected, expected * 1e-4);
    // High and low halves are equal to within a sample.
    std::size_t high = 0;
    for (std::size_t i = edges.front(); i < edges.back(); ++i) high += samples[i] > 0;
    EXPECT_NEAR(double(high) / double(edges.back() - edges.front()), 0.5,
                double(edges.size()) / double(edges.back() - edges.front()));
  }
}

TEST(SquareWave, ChunksOfAnySizeGiveTheSameStream) {
  auto queue = [](SquareWave& wave) {
    wave.Queue(2500, 33);
    wave.Queue(1250, 33);
    wave.Queue(0, 5);
    wave.Queue(3250, 34);
  };
  SquareWave whole;
  queue(whole);
  std::vector<std::int16_t> expected = Render(whole, 8000);
  for (std::size_t chunk : {1u, 7u, 512u, 4096u}) {
    SCOPED_TRACE(testing::Message() << "chunks of " << chunk);
    SquareWave wave;
    queue(wave);
    std::vector<std::int16_t> samples(expected.size());
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
      wave.Fill(samples.data() + at, std::min(chunk, samples.size() - at));
    }
    EXPECT_EQ(samples, expected);
  }
}

TEST(SquareWave, ClearDropsEverythingAndStartsAfresh) {
  SquareWave wave;
  wave.Queue(2500, 7);  // leaves a fraction carried
  wave.Queue(1250, 330);
  Render(wave, 100);
  wave.Overlay(800, 64);
  wave.Clear();
  EXPECT_TRUE(wave.Idle());
  EXPECT_EQ(wave.QueuedSamples(), 0);
  for (std::int16_t sample : Render(wave, 2000)) ASSERT_EQ(sample, 0);
  SquareWave fresh;
  EXPECT_EQ(wave.SamplesFor(33), fresh.SamplesFor(33));
}

TEST(SquareWave, ZeroLengthTonesAddNothing) {
  SquareWave wave;
  wave.Queue(2500, 0);
  wave.Queue(2500, -5);
  EXPECT_TRUE(wave.Idle());
}

TEST(SquareWave, BeepOverlayLeavesTheQueuesTimingAlone) {
  SquareWave plain;
  SquareWave beeped;
  for (SquareWave* wave : {&plain, &beeped}) {
    wave->Queue(2500, 330);
    wave->Queue(1250, 330);
  }
  Render(plain, 1000);
  Render(beeped, 1000);
  beeped.Overlay(kBeepHz, kBeepFastTimerPeriods);
  EXPECT_EQ(beeped.QueuedSamples(), plain.QueuedSamples());
  std::vector<std::int16_t> with_beep = Render(beeped, std::size_t(ExactSamples(660)));
  std::vector<std::int16_t> without = Render(plain, std::size_t(ExactSamples(660)));
  const std::size_t beep_samples =
      std::size_t(kBeepFastTimerPeriods * kPeriodSeconds * kToneSampleRate);
  EXPECT_NE(std::vector<std::int16_t>(with_beep.begin(), with_beep.begin() + 100),
            std::vector<std::int16_t>(without.begin(), without.begin() + 100));
  EXPECT_EQ(std::vector<std::int16_t>(with_beep.begin() + beep_samples, with_beep.end()),
            std::vector<std::int16_t>(without.begin() + beep_samples, without.end()));
}

// A beep that comes while another sounds starts afresh in its place: not after it, not dropped.
TEST(SquareWave, ABeepDuringABeepTakesItsPlace) {
  const std::size_t beep_samples =
      std::size_t(kBeepFastTimerPeriods * kPeriodSeconds * kToneSampleRate);
  SquareWave twice;
  twice.Overlay(kBeepHz, kBeepFastTimerPeriods);
  Render(twice, beep_samples / 2 + 7);  // halfway, off the wave's period
  twice.Overlay(kBeepHz, kBeepFastTimerPeriods);
  SquareWave once;
  once.Overlay(kBeepHz, kBeepFastTimerPeriods);
  EXPECT_EQ(Render(twice, beep_samples + 100), Render(once, beep_samples + 100));
  EXPECT_TRUE(twice.Idle());
}

ToneDeviceOptions RestingAfter(int milliseconds) {
  ToneDeviceOptions options;
  options.rest_after = std::chrono::milliseconds(milliseconds);
  return options;
}

// The whole path through SDL: its disk driver writes what the device would play.
class DiskAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(directory_.Made());
    file_ = directory_.File("tones.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // faster than real time
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }

  std::size_t FileSize() const {
    struct stat info {};
    return stat(file_.c_str(), &info) == 0 ? std::size_t(info.st_size) : 0;
  }

  // Plays the tones and returns the samples recorded once `samples` have been written.
  std::vector<std::int16_t> Record(const std::vector<std::pair<int, int>>& tones,
                                   std::size_t samples) {
    std::unique_ptr<ToneOutput> output = OpenToneOutput();
    for (auto [freq_hz, periods] : tones) output->QueueTone(freq_hz, periods);
    PollUntil([&] { return FileSize() >= samples * sizeof(std::int16_t); });
    output.reset();
    return Recorded();
  }

  std::vector<std::int16_t> Recorded() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::int16_t> recorded(FileSize() / sizeof(std::int16_t));
    in.read(reinterpret_cast<char*>(recorded.data()),
            std::streamsize(recorded.size() * sizeof(std::int16_t)));
    return recorded;
  }

  // Waits for another thread's work, never longer than the deadline; true when it came.
  template <typename Condition>
  static bool PollUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Whether SDL's audio thread or the thread that keeps the device is running in this process.
  // A thread just joined can still be listed for a moment, until the kernel has let it go: a
  // check after a join polls, and a thread that runs on is still there at the deadline.
  static bool DeviceThreadsRunning() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      if (name.rfind("SDLAudio", 0) == 0 || name == kToneThreadName) return true;
    }
    return false;
  }

  static std::int64_t Sounding(const std::vector<std::int16_t>& samples) {
    std::int64_t count = 0;
    for (std::int16_t sample : samples) count += sample != 0;
    return count;
  }

  TempDir directory_{"audio"};
  std::string file_;
};

TEST_F(DiskAudioTest, TonesSoundAtThePitFrequencyForTheirLengthBackToBack) {
  const std::int64_t total = ExactSamples(330 + 3 * 33);
  std::vector<std::int16_t> recorded =
      Record({{46, 330}, {2500, 33}, {1250, 33}, {3250, 33}}, std::size_t(total) + 9600);
  ASSERT_GE(recorded.size(), std::size_t(total) + 9600) << "the disk driver wrote too little";

  std::size_t first = 0;
  while (first < recorded.size() && recorded[first] == 0) ++first;
  std::size_t last = recorded.size() - 1;
  while (last > first && recorded[last] == 0) --last;
  ASSERT_LT(first, recorded.size()) << "nothing sounded";
  // Back to back: not one silent sample from the first tone's start to the last tone's end.
  EXPECT_EQ(std::int64_t(last - first + 1), total);
  for (std::size_t i = first; i <= last; ++i) ASSERT_NE(recorded[i], 0) << "gap at " << i;

  // The 46 Hz tone ends where the 2500 Hz one begins: its first low half, a half period in.
  const double half_2500 = kToneSampleRate * 477.0 / (2.0 * kPitClockHz);
  std::size_t boundary = 0;
  std::size_t run_start = first;
  for (std::size_t i = first + 1; i <= last && boundary == 0; ++i) {
    if ((recorded[i] > 0) != (recorded[i - 1] > 0)) {
      if (recorded[i] < 0 && i - run_start < 100) boundary = i - std::size_t(std::ceil(half_2500));
      run_start = i;
    }
  }
  ASSERT_GT(boundary, first);
  const double length_s = double(boundary - first) / kToneSampleRate;
  EXPECT_NEAR(length_s, 10 * 33.0 / 32.0 / kTicksPerSecond, 0.001);
  EXPECT_NEAR(MeasuredFrequency(RisingEdges(recorded, first, boundary), kToneSampleRate),
              PitFrequency(46), 0.01);
}

TEST_F(DiskAudioTest, WithoutADeviceTonesAreSilentlyDropped) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::unique_ptr<ToneOutput> output = OpenToneOutput();
  output->QueueTone(2500, 33);
  output->QueueTone(1250, 33);
  output->Silence();
  output->QueueTone(46, 330);
  // Once the device is known to be missing, a beep says so and the caller rings its bell.
  EXPECT_TRUE(PollUntil([&] { return !output->Beep(kBeepHz, kBeepFastTimerPeriods); }));
  output->QueueTone(46, 330);
  output.reset();
  EXPECT_EQ(FileSize(), 0u);
  EXPECT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));
}

// The first beep of a run, before anything has tried the device, already tells whether a device
// sounds it: without one the caller's bell rings for the very first refused key.
TEST_F(DiskAudioTest, TheFirstBeepOfARunSaysWhetherADeviceSoundsIt) {
  struct Case {
    const char* driver;
    bool sounded;
  };
  for (const Case& c : {Case{"no-such-driver", false}, Case{"disk", true}}) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    ToneDeviceOptions options;
    // Far longer than any first try takes on a busy machine: the answer is the device's, not
    // the wait's running out.
    options.first_beep_wait = std::chrono::seconds(20);
    std::unique_ptr<ToneOutput> output = OpenToneOutput(options);
    EXPECT_EQ(output->Beep(kBeepHz, kBeepFastTimerPeriods), c.sounded);
    output.reset();
    EXPECT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));
  }
}

TEST_F(DiskAudioTest, TheDeviceRestsWhenTheQueueRunsDryAndOpensAgainForTheNextTone) {
  std::unique_ptr<ToneOutput> output = OpenToneOutput(RestingAfter(30));
  EXPECT_FALSE(DeviceThreadsRunning()) << "nothing opens before the first tone";

  // Each time the device opens, the disk driver starts its file afresh.
  const struct {
    int freq_hz;
    int periods;
    std::int64_t samples;  // carried on from the tones before, as in one run
  } tones[] = {{2500, 33, ExactSamples(33)},
               {1250, 66, ExactSamples(99) - ExactSamples(33)},
               {46, 7, ExactSamples(106) - ExactSamples(99)}};
  for (const auto& tone : tones) {
    SCOPED_TRACE(testing::Message() << tone.freq_hz << " Hz");
    output->QueueTone(tone.freq_hz, tone.periods);
    ASSERT_TRUE(PollUntil([&] { return Sounding(Recorded()) == tone.samples; }))
        << "sounded " << Sounding(Recorded()) << " of " << tone.samples << " samples";
    ASSERT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); })) << "the device never rested";
    // The whole tone, in one piece, before the rest.
    const std::vector<std::int16_t> recorded = Recorded();
    std::size_t first = 0;
    while (recorded[first] == 0) ++first;
    for (std::int64_t i = 0; i < tone.samples; ++i) {
      ASSERT_NE(recorded[first + std::size_t(i)], 0) << "gap at " << i;
    }
  }

  // A beep wakes the resting device as a tone does.
  EXPECT_TRUE(output->Beep(kBeepHz, kBeepFastTimerPeriods));
  EXPECT_TRUE(PollUntil([&] { return Sounding(Recorded()) > 0; }));
  output.reset();
  EXPECT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));
}

// Counts the device's openings, as SDL's thread that keeps it reports them.
struct Openings {
  std::mutex mutex;
  int opened = 0;
  int failed = 0;
  int Opened() {
    std::lock_guard lock(mutex);
    return opened;
  }
  int Failed() {
    std::lock_guard lock(mutex);
    return failed;
  }
  void Count(ToneDeviceOptions& options) {
    options.on_open = [this](bool ok) {
      std::lock_guard lock(mutex);
      ++(ok ? opened : failed);
    };
  }
};

// A device that cannot open again is tried once more at the next tone, and a tone that finds one
// sounds; between tries nothing is tried, and a beep meanwhile is left to the caller's bell.
TEST_F(DiskAudioTest, AFailedOpenIsTriedAgainAtTheNextToneOnly) {
  Openings openings;
  ToneDeviceOptions options = RestingAfter(10);
  openings.Count(options);
  std::unique_ptr<ToneOutput> output = OpenToneOutput(options);
  output->QueueTone(2500, 33);
  ASSERT_TRUE(PollUntil([&] { return Sounding(Recorded()) == ExactSamples(33); }));
  ASSERT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));

  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // as if the sound system went away
  std::filesystem::remove(file_);
  for (int tries = 1; tries <= 2; ++tries) {
    SCOPED_TRACE(testing::Message() << "try " << tries);
    output->QueueTone(1250, 33);
    ASSERT_TRUE(PollUntil([&] { return openings.Failed() == tries; }));
    ASSERT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));
    EXPECT_FALSE(output->Beep(kBeepHz, kBeepFastTimerPeriods));
    EXPECT_FALSE(DeviceThreadsRunning()) << "a beep tries nothing";
  }
  EXPECT_EQ(FileSize(), 0u);

  setenv("SDL_AUDIODRIVER", "disk", 1);  // the sound system is back
  output->QueueTone(3250, 33);
  // The dropped tones took their carried fraction with them: this one starts afresh.
  EXPECT_TRUE(PollUntil([&] { return Sounding(Recorded()) == ExactSamples(33); }))
      << "sounded " << Sounding(Recorded());
  output.reset();
  EXPECT_EQ(openings.Opened(), 2);
  EXPECT_EQ(openings.Failed(), 2);
}

// A tone queued just as the device closes for a rest is not lost: the device opens again for it.
TEST_F(DiskAudioTest, AToneQueuedWhileTheDeviceClosesOpensItAgain) {
  Openings openings;
  ToneDeviceOptions options = RestingAfter(10);
  openings.Count(options);
  ToneOutput* queue_into = nullptr;
  std::atomic<bool> queued{false};
  options.on_rest = [&] {
    if (!queued.exchange(true)) queue_into->QueueTone(1250, 66);
  };
  std::unique_ptr<ToneOutput> output = OpenToneOutput(options);
  queue_into = output.get();
  output->QueueTone(2500, 33);
  // The file starts afresh as the device opens again: it holds the second tone alone, whole.
  const std::int64_t second = ExactSamples(99) - ExactSamples(33);
  EXPECT_TRUE(PollUntil([&] { return openings.Opened() == 2 && Sounding(Recorded()) == second; }))
      << openings.Opened() << " openings, " << Sounding(Recorded()) << " of " << second;
  output.reset();
  EXPECT_TRUE(queued);
}

// At the device's real rate, a tune fed as the console feeds it (a few tones ahead of the one
// sounding, the last one long after the last was queued) plays through one opening of the
// device, sample for sample as the wave makes it: no rest inside the tune, no gap, nothing twice.
TEST_F(DiskAudioTest, ATuneAtRealSpeedPlaysThroughOneOpeningWithoutAGap) {
  unsetenv("SDL_DISKAUDIODELAY");   // the disk driver at the pace of a real device
  constexpr int kTonePeriods = 66;  // 110 ms
  const std::vector<std::pair<int, int>> tune = {
      {2500, kTonePeriods}, {1250, kTonePeriods}, {3250, kTonePeriods},
      {0, kTonePeriods},    {46, kTonePeriods},   {2450, kTonePeriods},
      {800, kTonePeriods},  {1600, kTonePeriods}, {2500, 8 * kTonePeriods}};
  SquareWave reference;
  for (auto [freq_hz, periods] : tune) reference.Queue(freq_hz, periods);
  const std::size_t total = std::size_t(reference.QueuedSamples());
  const std::vector<std::int16_t> expected = Render(reference, total);

  Openings openings;
  // The last tone outlasts the rest time: nothing is queued while it sounds, and the device must
  // not rest under it. The rest is still longer than any stall of the feeding thread below
  // could make a true gap.
  ToneDeviceOptions options = RestingAfter(300);
  openings.Count(options);
  std::mutex mutex;
  std::condition_variable played_more;
  std::size_t played = 0;
  options.on_samples = [&](const std::int16_t*, std::size_t count) {
    std::lock_guard lock(mutex);
    played += count;
    played_more.notify_all();
  };
  std::unique_ptr<ToneOutput> output = OpenToneOutput(options);
  // Three tones ahead of the device: a stall of the feeding thread shorter than that (330 ms)
  // leaves no gap of its own.
  const std::size_t ahead = 3 * std::size_t(ExactSamples(kTonePeriods));
  std::size_t fed = 0;
  for (auto [freq_hz, periods] : tune) {
    std::unique_lock lock(mutex);
    const bool room =
        played_more.wait_for(lock, std::chrono::seconds(10), [&] { return fed < played + ahead; });
    ASSERT_TRUE(room) << "the device stopped playing";
    lock.unlock();
    output->QueueTone(freq_hz, periods);
    fed += std::size_t(ExactSamples(periods));
  }
  // SDL plays silence while a device it opened is not yet started (a busy machine lets a
  // buffer of it through): that is latency before the tune, not a gap in it. Each opening starts
  // the file afresh.
  const auto silence_before = [](const std::vector<std::int16_t>& samples) {
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0) ++first;
    return first;
  };
  PollUntil([&] {
    const std::vector<std::int16_t> now = Recorded();
    return now.size() - silence_before(now) >= total || openings.Opened() > 1;
  });
  output.reset();

  ASSERT_EQ(openings.Opened(), 1) << "the device rested inside the tune";
  const std::vector<std::int16_t> recorded = Recorded();
  const std::size_t first = silence_before(recorded);
  ASSERT_GE(recorded.size() - first, total);
  for (std::size_t i = 0; i < total; ++i) {
    ASSERT_EQ(recorded[first + i], expected[i]) << "sample " << i << " of " << total;
  }
}

// A device whose opening never ends (here the disk driver's file is a pipe nobody reads): the
// output still closes at once, leaving the held thread to end when the open does.
TEST_F(DiskAudioTest, ClosingNeverWaitsLongOnADeviceThatDoesNotOpen) {
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  ToneDeviceOptions options;
  std::atomic<bool> opening{false};
  std::atomic<bool> opened{false};
  options.on_opening = [&] { opening = true; };
  options.on_open = [&](bool) { opened = true; };
  std::unique_ptr<ToneOutput> output = OpenToneOutput(options);
  output->QueueTone(2500, 330);
  // Past this point the thread goes on into the open, which blocks: it cannot have ended when
  // the close gives up on it.
  ASSERT_TRUE(PollUntil([&] { return opening.load(); }));
  EXPECT_TRUE(output->Beep(kBeepHz, kBeepFastTimerPeriods)) << "nothing says the device is gone";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(output->Close()) << "it cannot have closed: the device never opened";
  output.reset();
  // The bound is half a second; a close that waits for the device here waits for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(opened);

  // A reader lets the open end; the thread then closes the device and ends by itself.
  const int reader = open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));
  EXPECT_TRUE(opened);
  close(reader);  // only now: a writer left without its reader would get SIGPIPE
}

std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// After the close nothing sounds: a tone or a beep starts no device (its thread would be there at
// once) and the beep says so, so that the caller rings no bell over a run that has ended.
TEST_F(DiskAudioTest, AClosedOutputTakesNoMoreTones) {
  std::unique_ptr<ToneOutput> output = OpenToneOutput();
  output->QueueTone(2500, 33);
  ASSERT_TRUE(PollUntil([&] { return FileSize() > 0; }));
  ASSERT_TRUE(output->Close());
  ASSERT_TRUE(PollUntil([] { return !DeviceThreadsRunning(); }));
  const std::size_t threads = ThreadCount();
  output->QueueTone(2500, 330);
  EXPECT_FALSE(output->Beep(kBeepHz, kBeepFastTimerPeriods));
  EXPECT_EQ(ThreadCount(), threads) << "a closed output opened the device again";
}

// A device that holds sound it has not played yet (here the disk driver's file is a pipe whose
// reader stopped reading, so SDL's thread waits in its write): closing during the tone drops what
// is queued and does not wait for the device to play it out.
TEST_F(DiskAudioTest, ClosingDuringAToneDoesNotWaitForTheDeviceToPlayItOut) {
  ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
  const int reader = open(file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const int capacity = fcntl(reader, F_GETPIPE_SZ);
  std::unique_ptr<ToneOutput> output = OpenToneOutput();
  output->QueueTone(2500, 65535);  // half a minute
  ASSERT_TRUE(PollUntil([&] {
    int held = 0;
    return ioctl(reader, FIONREAD, &held) == 0 && held >= capacity;
  })) << "the device never filled its pipe";
  const auto start = std::chrono::steady_clock::now();
  output->Close();
  const auto took = std::chrono::steady_clock::now() - start;
  // A close that waits for the device waits until the reader reads again (or, bounded, half a
  // second); one that does not is done in a tenth of that.
  EXPECT_LT(took, std::chrono::milliseconds(300));
  output.reset();

  // Read again, the device lets go, and its thread ends by itself.
  char bytes[4096];
  EXPECT_TRUE(PollUntil([&] {
    while (read(reader, bytes, sizeof bytes) > 0) {
    }
    return !DeviceThreadsRunning();
  }));
  close(reader);
}

}  // namespace

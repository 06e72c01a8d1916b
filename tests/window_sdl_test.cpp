// The real window presenter on SDL's offscreen video driver: waiting, keys, the end request,
// tones and restoring. Events are pushed into SDL's queue as the desktop would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "console/timing.h"
#include "platform/window/window.h"
#include "tests/support/sdl_keys.h"

namespace {

struct ToneLog {
  std::vector<std::pair<int, int>> queued;
  std::vector<std::pair<int, int>> beeps;
  int silences = 0;
};

class LoggedTones : public ToneOutput {
 public:
  explicit LoggedTones(ToneLog& log) : log_(log) {}
  void QueueTone(int freq_hz, int fast_timer_periods) override {
    log_.queued.emplace_back(freq_hz, fast_timer_periods);
  }
  void Silence() override { ++log_.silences; }
  bool Beep(int freq_hz, int fast_timer_periods) override {
    log_.beeps.emplace_back(freq_hz, fast_timer_periods);
    return true;
  }

 private:
  ToneLog& log_;
};

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

class WindowSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never a real window on the developer's desktop.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!GraphicalDisplayAvailable()) GTEST_SKIP() << "SDL's offscreen video driver is missing";
    window = OpenSdlWindow(std::make_unique<LoggedTones>(tones));
    ASSERT_NE(window, nullptr);
    screen.palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  }
  void TearDown() override {
    if (window) window->Restore();
  }

  std::vector<std::string> TakeKeys() {
    std::vector<std::string> taken;
    while (!keys.Empty()) taken.push_back(keys.Pop());
    return taken;
  }

  ToneLog tones;
  std::unique_ptr<Platform> window;
  ScreenState screen;
  KeyBuffer keys;
};

TEST_F(WindowSdlTest, ReportsAnEgaWithSwitchSettingNine) {
  const VideoAdapter adapter = window->Adapter();
  EXPECT_TRUE(adapter.ega_active);
  EXPECT_EQ(adapter.ega_switch_setting, 9);
}

TEST_F(WindowSdlTest, APastDeadlineCollectsThePendingKeysInOrder) {
  PushText("7");
  PushKey(SDLK_UP);
  PushText("\xC3\xB7");  // ÷
  PushKey(SDLK_RETURN);
  PushKey(SDLK_c, KMOD_LCTRL);
  window->Wait(screen, TimePoint::min(), keys);
  EXPECT_EQ(TakeKeys(),
            (std::vector<std::string>{"7", std::string("\0H", 2), "\xF6", "\r", "\x03"}));
  EXPECT_FALSE(keys.end_requested);
}

// The buffer takes 15 keys, as the PC's did, and drops the rest with a beep: one for the keys
// that came at once, one for a key held down however long it repeats, and one again for each
// key pressed afresh into the full buffer.
TEST_F(WindowSdlTest, KeysBeyondTheBufferAreDroppedWithABeepPerBatchAndPerHeldKey) {
  // Each batch is what one wait finds; a key is its key down (a repeat or not) and its text.
  struct Batch {
    int keys;
    bool repeats;
  };
  struct Case {
    const char* name;
    std::vector<Batch> batches;
    std::size_t beeps;
  };
  const Case cases[] = {
      {"twenty keys at once", {{20, false}}, 1},
      {"a key held down", {{16, false}, {1, true}, {1, true}, {1, true}, {1, true}}, 1},
      {"held from before the buffer filled", {{15, false}, {1, true}, {1, true}, {1, true}}, 1},
      {"pressed afresh after a held key", {{16, false}, {1, true}, {1, true}, {1, false}}, 2},
      {"fresh keys one by one", {{15, false}, {1, false}, {1, false}, {1, false}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tones.beeps.clear();
    tones.queued.clear();
    TakeKeys();
    for (const Batch& batch : c.batches) {
      for (int i = 0; i < batch.keys; ++i) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.state = SDL_PRESSED;
        down.key.repeat = batch.repeats ? 1 : 0;
        down.key.keysym.sym = SDLK_7;
        SDL_PushEvent(&down);
        PushText("7");
      }
      window->Wait(screen, TimePoint::min(), keys);
    }
    EXPECT_EQ(TakeKeys(), std::vector<std::string>(KeyBuffer::kCapacity, "7"));
    // However the window sounds its beep: as a tone of its own, or over what sounds.
    EXPECT_EQ(tones.beeps.size() + tones.queued.size(), c.beeps);
  }
}

TEST_F(WindowSdlTest, AWaitEndsWhenAKeyArrivesBeforeTheDeadline) {
  screen.cursor_visible = true;  // the blink must not end the wait
  const TimePoint start = window->Now();
  // SDL's own timer types the key once the wait has begun.
  const SDL_TimerID typist = SDL_AddTimer(
      30,
      [](Uint32, void*) -> Uint32 {
        PushText("5");
        return 0;
      },
      nullptr);
  ASSERT_NE(typist, 0);
  window->Wait(screen, start + std::chrono::seconds(10), keys);
  EXPECT_EQ(TakeKeys(), std::vector<std::string>{"5"});
  // The key comes after 30 ms; a wait that does not wake for it lasts the whole 10 s.
  EXPECT_LT(window->Now() - start, std::chrono::seconds(5));
}

TEST_F(WindowSdlTest, AWaitWithoutInputLastsUntilTheDeadline) {
  screen.generation = 1;
  screen.cursor_visible = true;
  const TimePoint deadline = window->Now() + std::chrono::milliseconds(40);
  window->Wait(screen, deadline, keys);
  EXPECT_GE(window->Now(), deadline);
  EXPECT_TRUE(keys.Empty());
}

TEST_F(WindowSdlTest, ClosingTheWindowAsksTheProgramToEnd) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  window->Wait(screen, kForever, keys);
  EXPECT_TRUE(keys.end_requested);
  EXPECT_EQ(keys.end_status, 0);
}

TEST_F(WindowSdlTest, TonesGoToTheSoundOutputAndABeepIsLaidOverThem) {
  window->QueueTone(440, 100);
  window->Beep();
  window->Beep();
  window->Silence();
  // The beeps never join the queue, where they would wait behind the tones and each other.
  EXPECT_EQ(tones.queued, (std::vector<std::pair<int, int>>{{440, 100}}));
  const std::pair<int, int> pc_beep{kBeepHz, kBeepFastTimerPeriods};
  EXPECT_EQ(tones.beeps, (std::vector<std::pair<int, int>>{pc_beep, pc_beep}));
  EXPECT_EQ(tones.silences, 1);
}

TEST_F(WindowSdlTest, ClocksMoveForwardAndGiveTheTimeOfDay) {
  const TimePoint before = window->Now();
  const WallTime wall = window->LocalTime();
  EXPECT_GE(window->Now(), before);
  EXPECT_GE(wall.hours, 0);
  EXPECT_LT(wall.hours, 24);
  EXPECT_LT(wall.minutes, 60);
  EXPECT_LT(wall.seconds, 61);
  EXPECT_GE(wall.hundredths, 0);
  EXPECT_LT(wall.hundredths, 100);
}

TEST_F(WindowSdlTest, AfterRestoringAWaitForInputEndsTheRun) {
  window->Restore();
  window->Restore();
  window->Wait(screen, kForever, keys);
  EXPECT_TRUE(keys.end_requested);
}

// Ending the window at any moment around the first tone, or with no tone, by the program or by
// a signal that comes at a random moment: neither the sound device's thread, opening on its own,
// nor the signal's wake-up may reach the X server for a window being torn down (each once did,
// and the program ended on an X error). It needs a real X server, and opens a window per round,
// so it runs only when asked: bench/window_close_stress.sh runs it under Xvfb.
TEST(WindowCloseStress, EndingAtAnyMomentEndsCleanly) {
  const char* display = std::getenv("DISPLAY");
  const char* count_text = std::getenv("PTREVOK_CLOSE_STRESS");
  if (!display || !*display || !count_text) GTEST_SKIP() << "run by bench/window_close_stress.sh";
  const int rounds = std::atoi(count_text);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("SDL_VIDEODRIVER");
  ASSERT_TRUE(GraphicalDisplayAvailable());
  std::mt19937 random(19);
  std::uniform_int_distribution<int> before_ms(0, 3);
  std::uniform_int_distribution<int> spin_us(0, 1500);
  std::uniform_int_distribution<int> signal_us(0, 4000);
  const auto spin = [](std::chrono::microseconds how_long) {
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) {
    }
  };
  int signalled = 0;
  for (int i = 0; i < rounds; ++i) {
    const bool tone = i % 2 == 0;
    const bool signal = i % 4 < 2;
    std::unique_ptr<Platform> window = OpenSdlWindow(OpenToneOutput());
    ASSERT_NE(window, nullptr) << "round " << i;
    ScreenState screen;
    KeyBuffer keys;
    if (tone) window->QueueTone(46, 330);  // the first tone: the device starts to open
    std::thread sender;
    if (signal) {
      const std::chrono::microseconds delay(signal_us(random));
      sender = std::thread([delay, &spin] {
        spin(delay);
        kill(getpid(), SIGTERM);
      });
    }
    window->Wait(screen, window->Now() + std::chrono::milliseconds(before_ms(random)), keys);
    spin(std::chrono::microseconds(spin_us(random)));
    if (signal) {
      // Short waits one after another, as a pause or a blinking cursor makes them: the signal
      // comes while the window enters, sits in or leaves its wait. It is the window's until it
      // has been seen; only then may the window go.
      const TimePoint give_up = window->Now() + std::chrono::seconds(10);
      while (!keys.end_requested && window->Now() < give_up) {
        window->Wait(screen, window->Now() + std::chrono::microseconds(spin_us(random)), keys);
      }
      sender.join();
      ASSERT_TRUE(keys.end_requested) << "round " << i;
      ASSERT_EQ(keys.end_status, 128 + SIGTERM) << "round " << i;
      ++signalled;
    }
    window->Silence();  // as the program ends: the tones stop, then the window goes
    window->Restore();
  }
  std::printf("%d rounds, %d ended by a signal\n", rounds, signalled);
}

}  // namespace

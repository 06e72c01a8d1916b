// The window heard as a blind pupil hears it: on a private Xvfb, with a private session bus whose
// accessibility bus launcher (AT-SPI's own) says whether a screen reader runs, and a private
// speech-dispatcher whose output module writes what it is given to a file instead of a sound
// card. The pupil types by XTEST, as a keyboard would, after hearing each screen.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/private_display.h"
#include "tests/support/program_start.h"

// Last: Xlib's macros (None, Bool) would clash with the names above.
#include <X11/keysym.h>

#include "tests/support/x11_window.h"

namespace {

using namespace x11_window;
using program_start::kDeadline;
using program_start::ReadFile;

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

bool Installed(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// A helper process of the test's (a bus, a launcher, a speech server), ended with the object.
class Service {
 public:
  Service(const std::vector<std::string>& arguments, const std::vector<std::string>& settings) {
    pid_ = fork();
    if (pid_ != 0) return;
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    for (const std::string& setting : settings) putenv(strdup(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(strdup(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ~Service() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    program_start::Reap(pid_, status);
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

 private:
  pid_t pid_ = -1;
};

// True once `path` is a socket that takes a connection. Its file is there from the bind, a moment
// before the listen: a client that came in between would be refused. False when the deadline
// comes first.
bool AwaitSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const auto deadline = Clock::now() + kDeadline;
  for (;;) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    const bool taken =
        connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    if (taken) return true;
    if (Clock::now() >= deadline) return false;
    poll(nullptr, 0, 10);  // a wait for the service, not a sleep for time to pass
  }
}

// Makes `file` read as empty for this process and those it starts, in a mount namespace of its
// own (and a user namespace where it is not root); false where the system allows neither.
bool HideFile(const std::string& file, const std::string& empty) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(empty.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Where speech-dispatcher's library is installed, its real file; empty when it is not.
std::string SpeechLibraryFile() {
  void* library = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  Dl_info info{};
  void* function = dlsym(library, "spd_open");
  std::error_code error;
  const std::string file = function && dladdr(function, &info) && info.dli_fname
                               ? std::filesystem::canonical(info.dli_fname, error).string()
                               : std::string();
  dlclose(library);
  return file;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool Has(const std::vector<std::string>& said, const std::string& part) {
  for (const std::string& line : said) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

class WindowSpeechTest : public ProgramStart {
 protected:
  // The display, the session bus with its accessibility bus launcher (whose screen reader
  // switch is set to `screen_reader`) and speech-dispatcher (see StartSpeechDispatcher);
  // `skipped_` names what is not installed, for the case to skip.
  void StartDesktop(bool screen_reader, bool held_speech = false) {
    for (const char* command : {"Xvfb", "dbus-daemon", "gdbus", "speech-dispatcher", kLauncher}) {
      if (!Installed(command)) return Skip(std::string(command) + " is not installed");
    }
    if (!KeyboardOfTheServer()) return Skip("XTEST's library (libxtst6) is not installed");
    // The buses' and speech-dispatcher's sockets are files in the test's directory, whose names
    // a socket address holds up to 107 bytes of.
    if (File("speechd.sock").size() > sizeof(sockaddr_un{}.sun_path) - 1) {
      return Skip("the temporary directory's name is too long for a socket in it: " + File(""));
    }
    display_ = std::make_unique<PrivateDisplay>("1024x768x24");
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    x_ = XOpenDisplay(display_->Name().c_str());
    ASSERT_NE(x_, nullptr);
    StartSessionBus();
    ASSERT_FALSE(HasFatalFailure());
    if (screen_reader) {
      ASSERT_EQ(Gdbus("call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method "
                      "org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled "
                      "'<true>'"),
                0);
    }
    StartSpeechDispatcher(held_speech);
  }

  void Skip(const std::string& why) { skipped_ = why; }

  void StartSessionBus() {
    const std::string socket = File("bus");
    std::ofstream(File("bus.conf"))
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:path="
        << socket
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    bus_ = std::make_unique<Service>(
        std::vector<std::string>{"dbus-daemon", "--nofork", "--config-file=" + File("bus.conf")},
        std::vector<std::string>{});
    ASSERT_TRUE(AwaitSocket(socket)) << "dbus-daemon did not start";
    bus_address_ = "unix:path=" + socket;
    // The settings in memory: the switch starts off, and this machine's settings stay as they are.
    launcher_ = std::make_unique<Service>(
        std::vector<std::string>{kLauncher},
        std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
                                 "GSETTINGS_BACKEND=memory"});
    ASSERT_EQ(Gdbus("wait --session --timeout 20 org.a11y.Bus"), 0)
        << "the accessibility bus launcher did not start";
  }

  int Gdbus(const std::string& arguments) {
    return std::system(
        ("DBUS_SESSION_BUS_ADDRESS='" + bus_address_ + "' gdbus " + arguments + " >/dev/null")
            .c_str());
  }

  // Its one output module runs a command for each message, one chunk each (no delimiter
  // splits it), that appends the text and a record separator to the file "spoken". Its sound
  // goes nowhere: the module opens a device all the same. `held`: each message is then spoken
  // until the file "release" is made, and one that ends appends the message "said"; one cut
  // off ends without it.
  void StartSpeechDispatcher(bool held) {
    std::filesystem::create_directories(File("speechd/modules"));
    std::ofstream(File("speechd/speechd.conf"))
        << "AddModule \"capture\" \"sd_generic\" \"capture.conf\"\nDefaultModule capture\n"
           "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n";
    std::ofstream(File("speechd/modules/capture.conf"))
        << "GenericExecuteSynth \"printf '%s\\\\n\\\\036\\\\n' \\'$DATA\\' >> " << File("spoken")
        << (held ? "; while [ ! -e " + File("release") + " ]; do sleep 0.01; done; printf 'said" +
                       "\\\\n\\\\036\\\\n' >> " + File("spoken")
                 : std::string())
        << "\"\nAddVoice \"en\" \"MALE1\" \"capture\"\nGenericDelimiters \"~\"\n"
           "GenericMaxChunkLength 100000\n";
    const std::string socket = File("speechd.sock");
    speech_ = std::make_unique<Service>(
        std::vector<std::string>{"speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S",
                                 socket, "-C", File("speechd"), "-P", File("speechd.pid"), "-L",
                                 directory_.string()},
        std::vector<std::string>{});
    ASSERT_TRUE(AwaitSocket(socket)) << "speech-dispatcher did not start";
  }

  // The program as the desktop menu starts it: no terminal.
  Window StartProgram() {
    StartWithoutTerminal(PTREVOK_BINARY,
                         {"DISPLAY=" + display_->Name(), "SDL_AUDIODRIVER=dummy",
                          "SDL_VIDEODRIVER=x11", "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
                          "SPEECHD_ADDRESS=unix_socket:" + File("speechd.sock")});
    const Window window = AwaitProgramWindow(x_, kDeadline);
    if (window != 0) {
      XSetInputFocus(x_, window, RevertToParent, CurrentTime);
      XSync(x_, False);
    }
    return window;
  }

  // The next message speech-dispatcher was given, line by line; none by the deadline. Its
  // generic output module, on a loaded machine, now and then runs its command once more on the
  // module's own settings ("voice=male1", ...) and the tail of the message before: no message
  // the program sent, so passed over.
  std::optional<std::vector<std::string>> NextMessage() {
    for (;;) {
      std::optional<std::vector<std::string>> message = NextRecord();
      if (!message || !Has(*message, "synthesis_voice=")) return message;
      module_noise_.push_back(*message);
    }
  }

  std::optional<std::vector<std::string>> NextRecord() {
    const std::string separator = "\n\036\n";
    const auto deadline = Clock::now() + kDeadline;
    std::string spoken = Spoken();
    std::size_t end = spoken.find(separator, read_);
    for (; end == std::string::npos; end = spoken.find(separator, read_)) {
      // Polled as the speech server writes it: what comes after the program's end counts too.
      if (Clock::now() >= deadline) return std::nullopt;
      poll(nullptr, 0, 10);  // a wait for the speech, not a sleep for time to pass
      spoken = Spoken();
    }
    const std::string text = spoken.substr(read_, end - read_);
    read_ = end + separator.size();
    return Lines(text);
  }

  std::string Spoken() { return ReadFile(File("spoken")); }

  // Letters and digits by their keys (their key symbols are their codes), '\r' by Enter.
  void Type(const std::string& keys) {
    for (const char key : keys) Tap(x_, key == '\r' ? XK_Return : KeySym(key));
  }

  std::string File(const std::string& name) const { return (directory_ / name).string(); }

  void TearDown() override {
    ProgramStart::TearDown();
    speech_.reset();
    launcher_.reset();
    bus_.reset();
    if (x_) XCloseDisplay(x_);
  }

  std::string skipped_;
  std::unique_ptr<PrivateDisplay> display_;
  Display* x_ = nullptr;
  std::string bus_address_;
  std::unique_ptr<Service> bus_, launcher_, speech_;
  std::size_t read_ = 0;  // of the file "spoken"
  std::vector<std::vector<std::string>> module_noise_;
};

// The keys that give `answer` in column entry: from the units, ended by Enter under three digits.
std::string ColumnKeys(int answer) {
  std::string digits = std::to_string(answer);
  std::reverse(digits.begin(), digits.end());
  return digits.size() < 3 ? digits + "\r" : digits;
}

// Whether `lines` holds lines matching `patterns` in their order, others between them allowed.
::testing::AssertionResult InOrder(const std::vector<std::string>& lines,
                                   const std::vector<std::string>& patterns) {
  std::size_t at = 0;
  for (const std::string& pattern : patterns) {
    const std::regex wanted(pattern);
    while (at < lines.size() && !std::regex_match(lines[at], wanted)) ++at;
    if (at == lines.size()) return ::testing::AssertionFailure() << "no \"" << pattern << "\"";
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// What a pupil heard: each message speech-dispatcher was given, and the answers typed, as the
// screen shows them.
struct Session {
  std::vector<std::vector<std::string>> heard;
  std::vector<std::string> answers;

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& said : heard) lines.insert(lines.end(), said.begin(), said.end());
    return lines;
  }
  std::string Transcript() const {
    std::string text;
    for (const auto& said : heard) {
      for (const std::string& line : said) text += line + "\n";
      text += "--\n";
    }
    return text;
  }
};

// The problem sentence among these lines, or null.
const std::string* ProblemIn(const std::vector<std::string>& said, std::smatch& numbers) {
  static const std::regex kProblem(R"(What is (\d+) minus (\d+)\?)");
  for (const std::string& line : said) {
    if (std::regex_match(line, numbers, kProblem)) return &line;
  }
  return nullptr;
}

// The pupil of the whole session: Subtraction by the light bar, two problems (the second
// answered wrong once), no more practice, past the results, and yes to the quit question.
Session ListenThrough(const std::function<std::optional<std::vector<std::string>>()>& next,
                      const std::function<void(const std::string&)>& type,
                      const std::function<void()>& down) {
  Session session;
  int problem = 0, tries = 0;
  while (session.heard.size() < 40) {
    const std::optional<std::vector<std::string>> said = next();
    if (!said) break;
    session.heard.push_back(*said);
    std::smatch numbers;
    if (Has(*said, "Thank-You for using")) {
      break;
    } else if (ProblemIn(*said, numbers)) {
      const bool wrong = problem == 1 && tries++ == 0;
      const int answer = wrong ? 0 : std::stoi(numbers[1]) - std::stoi(numbers[2]);
      session.answers.push_back(std::to_string(answer));
      type(ColumnKeys(answer));
      if (!wrong) ++problem;
    } else if (Has(*said, "INSTRUCTIONS Y or N") || Has(*said, "PRACTICE AGAIN")) {
      type("n\r");
    } else if (Has(*said, "Light bar on Addition.")) {
      down();
    } else if (Has(*said, "HOW MANY")) {
      type("2\r");
    } else if (Has(*said, "Light bar on Subtraction.") || Has(*said, "Press the Enter")) {
      type("\r");
    } else if (Has(*said, "Y for yes or N for no")) {
      type("y");
    }
  }
  return session;
}

// What the session says, screen by screen, in reading order.
std::vector<std::string> ExpectedSession(const std::vector<std::string>& answers) {
  const std::string problem = R"(What is \d+ minus \d+\?)";
  const std::string none = "1st TRY 0, 2nd TRY 0, 3rd TRY 0, WRONG ANSWERS 0\\.";
  return {"Dovrin-Sute Presents",
          "PILA TREVOK",
          "v1\\.0",
          "WOULD YOU LIKE INSTRUCTIONS Y or N\\?",
          "Pila Trevok",
          "Addition",
          "Subtraction",
          "Multiplication",
          "Division",
          "Toggle Sound",
          "End Program",
          "Light bar on Addition\\.",
          "Light bar on Subtraction\\.",
          "HOW MANY PROBLEMS DO YOU WANT TO DO\\?",
          "PROBLEM # 1",
          problem,
          ".*units first.*",  // said once: how a column answer is typed
          answers[0],
          "You are Correct!",
          "PROBLEM # 2",
          problem,
          answers[1],
          "Sorry, You were wrong!",
          "PROBLEM # 2",
          problem,
          answers[2],
          "You are Correct!",
          "DO YOU WANT TO PRACTICE AGAIN\\?",
          "RESULTS",
          "PROBLEM TYPE; .*",
          "ADDITION: " + none,
          "SUBTRACTION: 1st TRY 1, 2nd TRY 1, 3rd TRY 0, WRONG ANSWERS 0\\.",
          "MULTIPLICATION: " + none,
          "DIVISION: " + none,
          "Press the Enter or Return key\\.",
          "Are you sure you want to quit\\?",
          "Y for yes or N for no",
          "Thank-You for using",
          "Pila Trevok"};
}

// A whole session, the pupil acting on what is said. Each screen is said as it settles, in
// reading order, and what the pupil types is said once the program has it, just before its
// verdict: never digit by digit as the column fills from the units.
TEST_F(WindowSpeechTest, AWholeSessionIsSpokenScreenByScreen) {
  StartDesktop(true);
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(StartProgram(), 0u) << "no window";
  const Session session =
      ListenThrough([&] { return NextMessage(); }, [&](const std::string& keys) { Type(keys); },
                    [&] { Tap(x_, XK_Down); });
  EXPECT_EQ(Finish(), 0);
  const std::string transcript = session.Transcript();
  RecordProperty("spoken", transcript);
  ASSERT_EQ(session.answers.size(), 3u) << transcript;
  const std::vector<std::string> lines = session.Lines();
  EXPECT_TRUE(InOrder(lines, ExpectedSession(session.answers))) << transcript;
  // The numbers said alone are the answers, each once, each just before its verdict.
  std::vector<std::string> numbers;
  for (auto at = lines.begin(); at != lines.end(); ++at) {
    if (at->find_first_not_of("0123456789") != std::string::npos) continue;
    numbers.push_back(*at);
    EXPECT_TRUE(at + 1 != lines.end() &&
                (at[1] == "You are Correct!" || at[1] == "Sorry, You were wrong!"))
        << *at << " has no verdict after it\n"
        << transcript;
  }
  EXPECT_EQ(numbers, session.answers) << transcript;
}

// The title is still being said when the program moves on to its first question: the title's
// words are cut off, and the question is said at once.
TEST_F(WindowSpeechTest, ANewScreenCutsOffWhatIsStillBeingSaid) {
  StartDesktop(true, true);
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(StartProgram(), 0u) << "no window";
  const std::optional<std::vector<std::string>> title = NextMessage();
  ASSERT_TRUE(title && Has(*title, "Dovrin-Sute Presents"));
  // Begun while the title's words are held: only once they were cut off.
  const std::optional<std::vector<std::string>> question = NextMessage();
  ASSERT_TRUE(question && Has(*question, "INSTRUCTIONS Y or N")) << Spoken();
  { std::ofstream release(File("release")); }
  EXPECT_EQ(NextMessage(), std::vector<std::string>{"said"}) << Spoken();
  Type("n\r");
  const std::optional<std::vector<std::string>> menu = NextMessage();
  // The title never ended: its "said" would come here.
  EXPECT_TRUE(menu && Has(*menu, "Light bar on Addition.")) << Spoken();
}

// With the screen reader off, or on where speech-dispatcher's library is missing, the window
// runs a session as before and says nothing: the library is never even loaded.
class WindowSilenceTest : public WindowSpeechTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WindowSilenceTest, TheWindowRunsASessionAndSaysNothing) {
  const bool screen_reader = GetParam();
  StartDesktop(screen_reader);
  if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  ASSERT_FALSE(HasFatalFailure());
  const std::string library = SpeechLibraryFile();
  if (screen_reader && !library.empty()) {
    const std::string empty = File("empty");
    { std::ofstream file(empty); }
    // Hidden from the program alone; first tried in a child that ends at once.
    const pid_t probe = fork();
    if (probe == 0) _exit(HideFile(library, empty) ? 0 : 1);
    int status = 0;
    waitpid(probe, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      GTEST_SKIP() << "no mount namespace can be made here to hide " << library;
    }
    in_child_ = [library, empty] {
      if (!HideFile(library, empty)) _exit(125);
    };
  }
  const Window window = StartProgram();
  ASSERT_NE(window, 0u) << "no window";
  ASSERT_TRUE(Until([&] { return WindowShows(x_, window, "INSTRUCTIONS"); }));
  Type("n\r");
  ASSERT_TRUE(Until([&] { return WindowShows(x_, window, "End Program"); }));
  EXPECT_FALSE(Mapped("libspeechd"));
  // End Program, past the results, then yes.
  for (int i = 0; i < 5; ++i) Tap(x_, XK_Down);
  Type("\r");
  ASSERT_TRUE(Until([&] { return WindowShows(x_, window, "RESULTS"); }));
  Type("\r");
  ASSERT_TRUE(Until([&] { return WindowShows(x_, window, "Are you sure"); }));
  Type("y");
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(Spoken(), "");
}

INSTANTIATE_TEST_SUITE_P(ScreenReader, WindowSilenceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OnWithoutLibspeechd" : "Off";
                         });

}  // namespace

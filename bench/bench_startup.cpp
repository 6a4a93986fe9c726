// Start-up: from process start until the program's first window is mapped on the X server, for
// the real program (its password window) and for a minimal Qt program with one small window,
// launched alternately, each with a fresh home.
#include "BenchSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string domivoPath = DOMIVO_EXECUTABLE_PATH;
std::string baselinePath = BASELINE_EXECUTABLE_PATH;
constexpr int ShowTimeoutMs = 20000;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Watches the root window for new top-level windows being mapped.
class MapWatcher {
public:
    MapWatcher() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        // A window may be gone by the time its owner is asked for; that is not fatal here.
        XSetErrorHandler(ignoreXError);
        m_root = DefaultRootWindow(m_display);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~MapWatcher() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    void discardPending() {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // Waits for a top-level window of the process to be mapped; false on timeout.
    bool waitForMap(pid_t pid, BenchSupport::Clock::time_point deadline) {
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && event.xmap.event == m_root && ownerOf(event.xmap.window) == pid)
                    return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - BenchSupport::Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, int(left.count()));
        }
    }

private:
    pid_t ownerOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1 && format == 32)
            pid = pid_t(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_pidAtom = None;
};

// Starts the program with a fresh HOME and XDG_CONFIG_HOME, waits for its window, kills it.
// Returns the seconds from the start to the window's map, or a negative number on failure.
double launchUntilShown(MapWatcher& watcher, const std::string& program) {
    char pattern[] = "/tmp/domivo-bench-home-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        return -1.0;
    const std::string homeVar = std::string("HOME=") + home;
    const std::string configVar = std::string("XDG_CONFIG_HOME=") + home + "/.config";
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(homeVar.c_str()));
    env.push_back(const_cast<char*>(configVar.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

    watcher.discardPending();
    pid_t pid = -1;
    const auto start = BenchSupport::Clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    double seconds = -1.0;
    if (rc == 0) {
        if (watcher.waitForMap(pid, start + std::chrono::milliseconds(ShowTimeoutMs)))
            seconds = BenchSupport::secondsSince(start);
        kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return seconds;
}

void BM_StartupUntilWindowShown(benchmark::State& state) {
    MapWatcher watcher;
    if (!watcher.ok()) {
        state.SkipWithError("cannot open the X display (is DISPLAY set?)");
        return;
    }
    // One untimed launch of each, so that neither pays alone for a cold disk cache.
    if (launchUntilShown(watcher, baselinePath) < 0 || launchUntilShown(watcher, domivoPath) < 0) {
        state.SkipWithError("a program did not show a window; check --domivo= and --baseline=");
        return;
    }
    BenchSupport::Samples domivo, baseline;
    for (auto _ : state) {
        // Alternate which one goes first, so that any drift falls on both alike.
        const bool domivoFirst = state.iterations() % 2 == 1;
        double domivoSeconds = -1.0, baselineSeconds = -1.0;
        if (domivoFirst)
            domivoSeconds = launchUntilShown(watcher, domivoPath);
        baselineSeconds = launchUntilShown(watcher, baselinePath);
        if (!domivoFirst)
            domivoSeconds = launchUntilShown(watcher, domivoPath);
        if (domivoSeconds < 0 || baselineSeconds < 0) {
            state.SkipWithError("a program did not show its window in time");
            break;
        }
        domivo.add(domivoSeconds);
        baseline.add(baselineSeconds);
        state.SetIterationTime(domivoSeconds);
    }
    if (!domivo.empty())
        BenchSupport::report(state, "start-up until the password window is shown", domivo, {.maxRatio = 1.3},
                             "a minimal Qt program's window", &baseline);
}
BENCHMARK(BM_StartupUntilWindowShown)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

// Own flags: --domivo=PATH and --baseline=PATH name the two programs (defaults: this build's).
int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--domivo=", 0) == 0)
            domivoPath = arg.substr(9);
        else if (arg.rfind("--baseline=", 0) == 0)
            baselinePath = arg.substr(11);
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    rest.push_back(nullptr);
    return BenchSupport::runAll(restCount, rest.data());
}

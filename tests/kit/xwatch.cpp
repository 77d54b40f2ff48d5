// xwatch [-- COMMAND ARGS...]: reports what happens to the X screen's top-level windows, one
// line each as it arrives, with the wall-clock time in seconds:
//   ready T                  (watching; only then is COMMAND started)
//   exec PID T               (COMMAND started; its output goes to this program's stderr)
//   create WIN T | map WIN PID T | unmap WIN T | destroy WIN T
//   damage WIN T             (something was drawn into the window)
//   exit STATUS T            (COMMAND ended; xwatch ends too)
// PID is the window's _NET_WM_PID, or - without one. Windows a window manager reparents are
// still followed. Ends on SIGTERM or SIGINT as well.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <string_view>

namespace {

volatile std::sig_atomic_t stop = 0;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A window that went away between its event and our request is no fault of ours.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

long PidOf(Display* dpy, Window w) {
  static const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                         &data) == Success &&
      data && n == 1 && format == 32) {
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data) XFree(data);
  return pid;
}

struct Tracked {
  Damage damage = 0;
  bool onRoot = true;  // still a child of the root window (not reparented)
};

}  // namespace

int main(int argc, char** argv) {
  char** command = nullptr;
  if (argc > 2 && std::string_view(argv[1]) == "--") command = argv + 2;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::signal(SIGTERM, [](int) { stop = 1; });
  std::signal(SIGINT, [](int) { stop = 1; });
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "xwatch: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  int damageEvent = 0, damageError = 0;
  const bool damage = XDamageQueryExtension(dpy, &damageEvent, &damageError);
  const Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);
  std::printf("ready %.6f\n", Now());

  pid_t child = -1;
  if (command) {
    child = fork();
    if (child == 0) {
      dup2(2, 1);
      execvp(command[0], command);
      _exit(127);
    }
    std::printf("exec %d %.6f\n", static_cast<int>(child), Now());
  }

  std::map<Window, Tracked> windows;
  pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
  while (!stop) {
    if (child > 0) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        std::printf("exit %d %.6f\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), Now());
        break;
      }
    }
    if (!XPending(dpy)) {
      poll(&pfd, 1, 20);
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    const double t = Now();
    if (ev.xany.send_event) continue;  // a client's own notices (a withdrawal's unmap)
    if (damage && ev.type == damageEvent + XDamageNotify) {
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
      XDamageSubtract(dpy, d.damage, None, None);
      std::printf("damage 0x%lx %.6f\n", d.drawable, t);
      continue;
    }
    switch (ev.type) {
      case CreateNotify: {
        const Window w = ev.xcreatewindow.window;
        if (ev.xcreatewindow.parent != root || windows.count(w)) break;
        Tracked& tr = windows[w];
        // Its own structure events too: they still come once a window manager reparents it.
        XSelectInput(dpy, w, StructureNotifyMask);
        if (damage) tr.damage = XDamageCreate(dpy, w, XDamageReportNonEmpty);
        std::printf("create 0x%lx %.6f\n", w, t);
        break;
      }
      case ReparentNotify: {
        auto it = windows.find(ev.xreparent.window);
        if (it != windows.end()) it->second.onRoot = ev.xreparent.parent == root;
        break;
      }
      case MapNotify:
      case UnmapNotify: {
        const Window w = ev.type == MapNotify ? ev.xmap.window : ev.xunmap.window;
        const Window from = ev.type == MapNotify ? ev.xmap.event : ev.xunmap.event;
        auto it = windows.find(w);
        if (it == windows.end()) break;
        // A child of the root reports to both; a reparented one only to itself.
        if ((from == root) != it->second.onRoot) break;
        if (ev.type == MapNotify) {
          const long pid = PidOf(dpy, w);
          if (pid >= 0) {
            std::printf("map 0x%lx %ld %.6f\n", w, pid, t);
          } else {
            std::printf("map 0x%lx - %.6f\n", w, t);
          }
        } else {
          std::printf("unmap 0x%lx %.6f\n", w, t);
        }
        break;
      }
      case DestroyNotify: {
        const Window w = ev.xdestroywindow.window;
        auto it = windows.find(w);
        if (it == windows.end() || ev.xdestroywindow.event != w) break;
        windows.erase(it);
        std::printf("destroy 0x%lx %.6f\n", w, t);
        break;
      }
      default:
        break;
    }
  }
  XCloseDisplay(dpy);
  return 0;
}

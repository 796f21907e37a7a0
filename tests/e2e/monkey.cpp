// A monkey on the real window: random clicks, keys and menu choices sent
// through the X server (XTest) from a seed, with a liveness check now and then
// (the window manager's ping, which the program's event loop must answer).
//
//   monkey SEED EVENTS PROGRAM_PID MAIN_WINDOW DECK...
//
// MAIN_WINDOW is the X window id of the program's main window. Exit 0 when the program
// stayed alive and answered every ping within 2 s; else 1, naming the seed and
// the event.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

Display* display = nullptr;
std::mt19937 randomness;

int pick(int below)
{
    return std::uniform_int_distribution<int>(0, below - 1)(randomness);
}

void pause(int milliseconds)
{
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void key(KeySym symbol, bool shift = false, bool alt = false)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        return;
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode altCode = XKeysymToKeycode(display, XK_Alt_L);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, True, 0);
    if (alt)
        XTestFakeKeyEvent(display, altCode, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (alt)
        XTestFakeKeyEvent(display, altCode, False, 0);
    if (shift)
        XTestFakeKeyEvent(display, shiftCode, False, 0);
    pause(3);
}

void type(const std::string& text)
{
    for (const char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        key(c == '/'   ? XK_slash
            : c == '.' ? XK_period
            : c == '-' ? XK_minus
            : c == '_' ? XK_underscore
                       : KeySym(upper ? c + 32 : c),
            upper || c == '_');
    }
}

// The ping a window manager sends: the program's event loop sends it back to
// the root window, where this client listens.
bool answersPing(Window window, long stamp)
{
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent reply;
            XNextEvent(display, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
                reply.xclient.data.l[1] == stamp)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A window that vanishes while it is being looked at is no fault of the program.
int ignoreErrors(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

// Hands the items of `property` of `window`, read as `type`, to `use`, when
// the window has that property.
template <typename Use> void withProperty(Window window, Atom property, Atom type, Use use)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* items = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 256, False, type, &actualType, &format,
                           &count, &after, &items) == Success &&
        items != nullptr) {
        use(items, count);
        XFree(items);
    }
}

// Whether the list of atoms `property` of `window` holds `value`.
bool listHolds(Window window, Atom property, Atom value)
{
    bool holds = false;
    withProperty(window, property, XA_ATOM, [&](const unsigned char* items, unsigned long count) {
        // Xlib hands 32-bit items over as longs.
        const auto* atoms = reinterpret_cast<const Atom*>(items);
        holds = std::find(atoms, atoms + count, value) != atoms + count;
    });
    return holds;
}

// The topmost shown top-level window that `matches`, or None.
template <typename Match> Window topmostShown(Match matches)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return None;
    // XQueryTree lists the children from the bottom of the stack to its top.
    for (unsigned i = count; i-- > 0 && found == None;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && matches(children[i]))
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// A modal dialog or message of the program's, which a window manager would
// keep above the main window and give the keyboard to.
Window modalShown()
{
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    return topmostShown([&](Window window) { return listHolds(window, state, modal); });
}

// Gives the keyboard to the main window, or to the modal dialog over it, as a
// window manager does when an operator clicks the main window. Without one the
// X focus may already be on the main window while the program, after a dialog
// closed, has no active window and so no shortcuts: focusing the root first
// gives the program the focus-in event a window manager would send.
void activate(Window main)
{
    Window target = modalShown();
    if (target == None)
        target = main;
    XRaiseWindow(display, target);
    XSetInputFocus(display, DefaultRootWindow(display), RevertToParent, CurrentTime);
    pause(20);
    XSetInputFocus(display, target, RevertToParent, CurrentTime);
    pause(20);
}

// The topmost shown top-level window whose title starts with `title`, or None:
// a message over the file dialog bears the dialog's title.
Window shownWindow(const std::string& title)
{
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    return topmostShown([&](Window window) {
        bool matches = false;
        withProperty(window, name, utf8, [&](const unsigned char* items, unsigned long count) {
            matches = std::string(reinterpret_cast<const char*>(items), count).starts_with(title);
        });
        return matches;
    });
}

// Whether a menu is open: a random click on an open ファイル menu could load a
// deck, with random keys then going into the file dialog, or end the program.
// A menu is a window the window manager never sees (as a tooltip is too), and
// not always marked as a menu.
bool menuShown()
{
    const Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom tooltip = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    return topmostShown([&](Window window) {
               XWindowAttributes attributes{};
               return XGetWindowAttributes(display, window, &attributes) != 0 &&
                      attributes.override_redirect != 0 && !listHolds(window, windowType, tooltip);
           }) != None;
}

// Closes whatever menu is open: random keys in an open ファイル menu, such as
// Down and Enter, could end the program, and a menu may open late on a busy
// machine, after the event that asked for it.
void closeMenus()
{
    for (int attempt = 0; attempt < 3 && menuShown(); ++attempt) {
        key(XK_Escape);
        pause(50);
    }
}

// Waits up to `milliseconds` for a menu to be shown (or, with shown false, to
// be gone); returns whether one is shown.
bool waitForMenu(bool shown, int milliseconds)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const bool menu = menuShown();
        if (menu == shown || std::chrono::steady_clock::now() >= deadline)
            return menu;
        pause(20);
    }
}

// Waits up to `milliseconds` for the file dialog to be shown (or, with shown
// false, to be gone); returns the dialog, or None.
Window waitForFileDialog(bool shown, int milliseconds)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const Window dialog = shownWindow("かるたファイルの読み込み");
        if ((dialog != None) == shown || std::chrono::steady_clock::now() >= deadline)
            return dialog;
        pause(50);
    }
}

// With the ファイル menu open: its item かるたファイルの読み込み, and the dialog
// it opens, or None when the item is not available (the menu stays open and is
// closed again).
Window openFileDialog()
{
    key(XK_l);
    if (waitForMenu(false, 400)) {
        closeMenus();
        return None;
    }
    return waitForFileDialog(true, 10000);
}

struct MenuChoice
{
    const char* name;
    std::vector<KeySym> keys; // after Alt and the menu's letter
    KeySym menu;
};

// Every item but 閉じる, which would end the run.
const std::vector<MenuChoice> menuChoices = {
    {"リセット", {XK_r}, XK_f},       {"自動で次の札", {XK_a}, XK_e},
    {"競技の読み方", {XK_k}, XK_e},   {"競技の読み方の設定", {XK_t}, XK_e},
    {"800×600", {XK_v, XK_s}, XK_e},  {"1024×768", {XK_v, XK_x}, XK_e},
    {"表示画面", {XK_v, XK_d}, XK_e}, {"開始", {XK_g}, XK_c},
    {"次の札", {XK_n}, XK_c},         {"もう一度", {XK_a}, XK_c},
    {"札をきる", {XK_s}, XK_c},       {"中断", {XK_p}, XK_c},
    {"暗記時間", {XK_m}, XK_c},       {"読んだ札", {XK_h}, XK_c},
    {"札の選択", {XK_f}, XK_e},       {"感想戦", {XK_r}, XK_c},
    {"バージョン情報", {XK_a}, XK_h},
};

const KeySym keys[] = {XK_F1,     XK_F2,       XK_F7,        XK_F12,    XK_Return, XK_Tab,
                       XK_Escape, XK_space,    XK_Page_Up,   XK_Next,   XK_Left,   XK_Right,
                       XK_Up,     XK_Down,     XK_BackSpace, XK_Delete, XK_F11,    XK_b,
                       XK_0,      XK_1,        XK_5,         XK_9,      XK_a,      XK_z,
                       XK_period, XK_KP_Enter, XK_Home,      XK_End};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::cerr << "usage: monkey SEED EVENTS PROGRAM_PID MAIN_WINDOW DECK...\n";
        return 2;
    }
    const unsigned seed = static_cast<unsigned>(std::stoul(argv[1]));
    const long events = std::stol(argv[2]);
    const pid_t program = static_cast<pid_t>(std::stol(argv[3]));
    const auto main = static_cast<Window>(std::stoul(argv[4], nullptr, 0));
    const std::vector<std::string> decks(argv + 5, argv + argc);
    randomness.seed(seed);

    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "monkey: no X display\n";
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    // Qt sends the answer to the root window for those who watch its structure.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, main, &attributes) == 0) {
        std::cerr << "monkey: no such main window\n";
        return 1;
    }

    // The last events, told when the program fails.
    std::deque<std::string> recent;
    const auto told = [&](long event, const std::string& what) {
        recent.push_back(std::to_string(event) + ": " + what);
        if (recent.size() > 12)
            recent.pop_front();
    };
    const auto failed = [&](long event, const std::string& what) {
        std::cerr << "monkey: seed " << seed << ", event " << event << ": " << what << "\n";
        for (const std::string& line : recent)
            std::cerr << "  " << line << "\n";
        return 1;
    };
    for (long event = 1; event <= events; ++event) {
        const int kind = pick(100);
        if (kind < 75)
            closeMenus();
        if (kind < 30) {
            // A click in the window, below its menu bar, where the buttons and the boxes are.
            const int x = attributes.x + pick(attributes.width);
            const int y = attributes.y + 30 + pick(std::max(1, attributes.height - 30));
            told(event, "click at " + std::to_string(x) + "," + std::to_string(y));
            XTestFakeMotionEvent(display, -1, x, y, 0);
            XTestFakeButtonEvent(display, 1, True, 0);
            XTestFakeButtonEvent(display, 1, False, 0);
            pause(10);
        } else if (kind < 70) {
            const KeySym symbol = keys[pick(static_cast<int>(std::size(keys)))];
            const bool shift = pick(8) == 0;
            told(event, std::string(shift ? "Shift+" : "") + XKeysymToString(symbol));
            key(symbol, shift);
        } else if (kind < 75) {
            told(event, "Shift+F9");
            key(XK_F9, true);
        } else if (kind < 92) {
            const MenuChoice& choice =
                menuChoices[static_cast<std::size_t>(pick(static_cast<int>(menuChoices.size())))];
            told(event, std::string("menu ") + choice.name);
            activate(main);
            key(choice.menu, false, true);
            pause(20);
            for (KeySym next : choice.keys) {
                key(next);
                pause(20);
            }
            closeMenus();
        } else if (kind < 97 && !decks.empty()) {
            // Load: a deck typed into the file dialog, or the dialog cancelled.
            // Only the path goes to the dialog, never a random key: the dialog
            // shows real folders, the build's among them.
            const bool cancel = pick(3) == 0;
            const std::string& deck =
                decks[static_cast<std::size_t>(pick(static_cast<int>(decks.size())))];
            told(event, cancel ? "load, cancelled" : "load " + deck);
            // An operator closes a dialog that is open before loading.
            for (int attempt = 0; attempt < 3 && modalShown() != None; ++attempt) {
                activate(main);
                key(XK_Escape);
                pause(100);
            }
            activate(main);
            key(XK_f, false, true);
            const Window dialog = waitForMenu(true, 2000) ? openFileDialog() : None;
            if (dialog != None) {
                XSetInputFocus(display, dialog, RevertToParent, CurrentTime);
                pause(20);
                if (cancel) {
                    key(XK_Escape);
                } else {
                    type(deck);
                    key(XK_Return);
                }
                // Escape closes a message over the dialog (a file not found), then the dialog.
                for (int attempt = 0;; ++attempt) {
                    const Window shown = waitForFileDialog(false, attempt == 0 ? 600 : 300);
                    if (shown == None)
                        break;
                    if (attempt == 20)
                        return failed(event, "the file dialog did not close");
                    XSetInputFocus(display, shown, RevertToParent, CurrentTime);
                    key(XK_Escape);
                }
                pause(80);
                key(XK_Escape); // a message about a bad deck
            }
        } else {
            // The keyboard back to the main window, as an operator's click on it would.
            told(event, "focus to the main window");
            activate(main);
        }
        pause(pick(5));

        if (kill(program, 0) != 0)
            return failed(event, "the program is gone");
        if (event % 100 == 0 && !answersPing(main, event))
            return failed(event, "the program did not answer within 2 s");
    }
    if (!answersPing(main, events + 1))
        return failed(events, "the program did not answer within 2 s at the end");
    std::cout << "monkey: " << events << " events from seed " << seed << ", the program answered\n";
    XCloseDisplay(display);
    return 0;
}

// A monkey on the real window: random clicks, keys and menu choices sent
// through the X server (XTest) from a seed, with a liveness check now and then
// (the window manager's ping, which the program's event loop must answer).
//
//   monkey SEED EVENTS PROGRAM_PID MAIN_WINDOW DECK...
//
// MAIN_WINDOW is the X window id of the program's main window. Exit 0 when the program
// stayed alive and answered every ping within 2 s; else 1, naming the seed and
// the event.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <csignal>
#include <cstring>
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
    // Qt sends the answer to the root window for those who watch its structure.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, main, &attributes) == 0) {
        std::cerr << "monkey: no such main window\n";
        return 1;
    }

    const auto failed = [&](long event, const std::string& what) {
        std::cerr << "monkey: seed " << seed << ", event " << event << ": " << what << "\n";
        return 1;
    };
    for (long event = 1; event <= events; ++event) {
        const int kind = pick(100);
        if (kind < 30) {
            // A click in the window, below its menu bar, where the buttons and the boxes are.
            const int x = attributes.x + pick(attributes.width);
            const int y = attributes.y + 30 + pick(std::max(1, attributes.height - 30));
            XTestFakeMotionEvent(display, -1, x, y, 0);
            XTestFakeButtonEvent(display, 1, True, 0);
            XTestFakeButtonEvent(display, 1, False, 0);
            pause(10);
        } else if (kind < 70) {
            key(keys[pick(static_cast<int>(std::size(keys)))], pick(8) == 0);
        } else if (kind < 75) {
            key(XK_F9, true); // Shift+F9
        } else if (kind < 92) {
            const MenuChoice& choice =
                menuChoices[static_cast<std::size_t>(pick(static_cast<int>(menuChoices.size())))];
            key(choice.menu, false, true);
            pause(20);
            for (KeySym next : choice.keys) {
                key(next);
                pause(20);
            }
        } else if (kind < 97 && !decks.empty()) {
            // Load: a deck typed into the file dialog, or the dialog cancelled.
            key(XK_f, false, true);
            pause(20);
            key(XK_l);
            pause(120);
            if (pick(3) == 0) {
                key(XK_Escape);
            } else {
                type(decks[static_cast<std::size_t>(pick(static_cast<int>(decks.size())))]);
                key(XK_Return);
                pause(80);
                key(XK_Escape); // a message about a bad deck, or a dialog still open
            }
        } else {
            // The keyboard back to the main window, as an operator's click on it would.
            XSetInputFocus(display, main, RevertToParent, CurrentTime);
            pause(10);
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

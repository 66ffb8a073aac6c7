// The window that shows mode 13h, through SDL2: the 320x200 picture at the
// 4:3 shape of a VGA monitor, sharp, centred between black bars in a
// resizable window; Alt+Enter and F11 switch to the desktop's full screen
// and back. Keys pressed in the window, and its closing, are reported to
// the display's owner. Its title says what the visitor is to do next.
//
// With graphics hardware, SDL's renderer scales the picture (two textures:
// the frame, and the frame enlarged by whole numbers) and presents with
// vsync. Where OpenGL would only be a software rasteriser (no graphics
// device or driver, a remote display, Xvfb), the processor scales the
// picture straight into the window's surface (window_scaler.h), which
// costs a fraction of what the rasteriser costs; there is no vsync then.
//
// Frames come from the model at the VGA's 70 Hz. A monitor refreshing more
// slowly cannot show them all, and waiting for its vsync would hold up the
// model's pacing, so a frame is shown only when half a refresh has passed
// since the last one was; the newest frame waits for the next chance,
// taken by the next frame or by the event handling. A frame equal to the
// one shown is not drawn again, nor anything while the window is minimised
// or hidden.
//
// A key wait sleeps in SDL's wait for events until an event, the next
// drawing that is due, or standard input (a key typed in the terminal,
// its end): a thread of its own watches the input (InputWatch) and wakes
// the wait with an event of ours. Nothing else wakes it.
//
// Where no window system is named (neither DISPLAY nor WAYLAND_DISPLAY, or
// SDL_VIDEODRIVER rules out both) or SDL cannot open a window there, no
// window is opened and nothing is printed: the run goes on without one.
//
// Without a window manager nothing answers the request for full screen:
// the window keeps its size while SDL takes it for the desktop's. On X11
// the window's real size is asked of the X server (through libX11, which
// SDL has loaded) whenever the window may have changed, and the picture is
// fitted to it. An X error that SDL's own wake-up can cause when the window
// closes is kept from ending the program (ignore_late_wakeups).
#include <SDL.h>
// Xlib's Display, renamed: the program has a Display class of its own.
#define Display XlibDisplay
#include <SDL_syswm.h>
#undef Display
#include <X11/Xatom.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/displays.h"
#include "platform/linux/input.h"
#include "platform/linux/window_keys.h"
#include "platform/linux/window_picture.h"
#include "platform/linux/window_scaler.h"
#include "platform/pc/display.h"
#include "platform/pc/next_step.h"
#include "platform/pc/wall_clock.h"

namespace window_display {
namespace {

constexpr int ASSUMED_REFRESH_HZ = 60;
// Where the watch on standard input cannot run, a key wait looks at the
// input this often.
constexpr int INPUT_SLICE_MS = 10;
constexpr unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER

// Whether the machine has a device node of graphics hardware at all (a DRM
// card or render node, or NVIDIA's). Without one, OpenGL can only be a
// software rasteriser, and loading it to ask would cost a tenth of a second
// and some 60 MB.
bool graphics_devices_present() {
    if (access("/dev/nvidiactl", F_OK) == 0) return true;
    DIR* folder = opendir("/dev/dri");
    if (folder == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(folder))
        if (strncmp(entry->d_name, "card", 4) == 0 || strncmp(entry->d_name, "renderD", 7) == 0) found = true;
    closedir(folder);
    return found;
}

// Whether OpenGL on this window draws with graphics hardware, not with a
// software rasteriser. Asked of a bare context, which costs far less than
// a renderer when the answer is no.
bool graphics_hardware_for(SDL_Window* window) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return false;
    typedef const unsigned char* (*GetString)(unsigned);
    GetString get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const char* name = get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_RENDERER_NAME)) : nullptr;
    bool hardware = !is_software_rasteriser(name);
    SDL_GL_DeleteContext(context);
    return hardware;
}

// A function of libX11, which SDL has loaded for its X11 driver.
void* x11_function(const char* name) {
    static void* library = SDL_LoadObject("libX11.so.6");
    return library != nullptr ? SDL_LoadFunction(library, name) : nullptr;
}

bool on_x11(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

// The size that the window really has on an X server, which SDL does not
// know after a request for full screen that no window manager answered.
// False where it cannot be asked (another window system).
bool real_window_size(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    if (!on_x11(window, &info)) return false;
    typedef int (*GetWindowAttributes)(XlibDisplay*, Window, XWindowAttributes*);
    static GetWindowAttributes get_attributes =
        reinterpret_cast<GetWindowAttributes>(x11_function("XGetWindowAttributes"));
    XWindowAttributes attributes;
    if (get_attributes == nullptr || get_attributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
        return false;
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

// The window's title on an X server, set here rather than by SDL, which
// converts it through the C library's locale (the program leaves it at
// "C") and so gives a title beyond ASCII to X11 garbled. _NET_WM_NAME, what
// window managers show, takes the UTF-8; WM_NAME, for older ones, Latin-1,
// each character beyond ASCII written as '-'. False where it cannot be set
// so (another window system).
bool set_x11_title(SDL_Window* window, const char* title) {
    SDL_SysWMinfo info;
    if (!on_x11(window, &info)) return false;
    typedef Atom (*InternAtom)(XlibDisplay*, const char*, int);
    typedef int (*ChangeProperty)(XlibDisplay*, Window, Atom, Atom, int, int, const unsigned char*, int);
    typedef int (*Flush)(XlibDisplay*);
    static InternAtom intern_atom = reinterpret_cast<InternAtom>(x11_function("XInternAtom"));
    static ChangeProperty change_property = reinterpret_cast<ChangeProperty>(x11_function("XChangeProperty"));
    static Flush flush = reinterpret_cast<Flush>(x11_function("XFlush"));
    if (intern_atom == nullptr || change_property == nullptr || flush == nullptr) return false;
    XlibDisplay* display = info.info.x11.display;
    unsigned char latin1[128];
    int latin1_length = 0;
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(title);
         *byte != 0 && latin1_length < static_cast<int>(sizeof latin1); ++byte) {
        if (*byte < 0x80) latin1[latin1_length++] = *byte;
        else if ((*byte & 0xC0) != 0x80) latin1[latin1_length++] = '-';  // a character's first byte
    }
    change_property(display, info.info.x11.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, latin1, latin1_length);
    change_property(display, info.info.x11.window, intern_atom(display, "_NET_WM_NAME", 0),
                    intern_atom(display, "UTF8_STRING", 0), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(strlen(title)));
    flush(display);
    return true;
}

// SDL wakes its wait for events with an event that it sends to the window
// on a connection of its own. When the window is closed at once, the X
// server may take that event after the window is gone, and Xlib's default
// handler would end the program with status 1 over the harmless error as
// SDL closes that connection. That error alone is ignored; any other goes
// to the handler there was. Set before SDL starts, as SDL puts back at its
// end the handler it found.
constexpr unsigned char X_SEND_EVENT_REQUEST = 25;  // X_SendEvent
typedef int (*XErrorHandlerFunction)(XlibDisplay*, XErrorEvent*);
XErrorHandlerFunction previous_x_error_handler;

int ignore_late_wakeup(XlibDisplay* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SEND_EVENT_REQUEST) return 0;
    return previous_x_error_handler != nullptr ? previous_x_error_handler(display, error) : 0;
}

void ignore_late_wakeups() {
    static bool installed = false;
    if (installed) return;
    typedef XErrorHandlerFunction (*SetErrorHandler)(XErrorHandlerFunction);
    SetErrorHandler set_error_handler = reinterpret_cast<SetErrorHandler>(x11_function("XSetErrorHandler"));
    if (set_error_handler == nullptr) return;
    previous_x_error_handler = set_error_handler(ignore_late_wakeup);
    installed = true;
}

// Wakes SDL's wait for events when standard input becomes readable. Its
// thread takes no signal (they stay the main thread's) and never reads the
// input: armed by the window before it waits, it sleeps in poll() on the
// input and on its pipe from the window, pushes one event of ours when the
// input is ready, and sleeps on the pipe alone until it is armed again, so
// that an input that stays readable (its end) wakes each wait once, never
// in a loop.
class InputWatch {
public:
    ~InputWatch() { stop(); }
    // Before a wait; false where the watch cannot run (the window then
    // waits in slices).
    bool arm();
    // Whether the event is ours; the watch then waits to be armed again.
    bool take(const SDL_Event& event) {
        if (!started_ || event.type != event_type_) return false;
        armed_ = false;
        return true;
    }
    void stop();

private:
    bool start();
    static void* watch(void* watch_object);
    pthread_t thread_{};
    int orders_[2] = {-1, -1};  // the window writes, the thread reads
    Uint32 event_type_ = 0;
    bool started_ = false, failed_ = false, armed_ = false;
};

bool InputWatch::start() {
    event_type_ = SDL_RegisterEvents(1);
    if (event_type_ == static_cast<Uint32>(-1) || pipe2(orders_, O_CLOEXEC) != 0) return false;
    sigset_t every_signal, before;
    sigfillset(&every_signal);
    pthread_sigmask(SIG_BLOCK, &every_signal, &before);
    const bool created = pthread_create(&thread_, nullptr, watch, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!created) {
        close(orders_[0]);
        close(orders_[1]);
        orders_[0] = orders_[1] = -1;
    }
    return created;
}

bool InputWatch::arm() {
    if (!started_ && !failed_) {
        started_ = start();
        failed_ = !started_;
    }
    if (!started_) return false;
    if (armed_) return true;
    const char order = 'a';
    if (write(orders_[1], &order, 1) != 1) return false;
    armed_ = true;
    return true;
}

void* InputWatch::watch(void* watch_object) {
    const InputWatch& self = *static_cast<InputWatch*>(watch_object);
    for (;;) {
        char order;
        if (read(self.orders_[0], &order, 1) != 1 || order != 'a') return nullptr;
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {self.orders_[0], POLLIN, 0}};
        while (poll(watched, 2, -1) < 0 && errno == EINTR) {}
        if (watched[1].revents != 0) return nullptr;  // the orders' end closed: stop
        SDL_Event ready;
        SDL_zero(ready);
        ready.type = self.event_type_;
        SDL_PushEvent(&ready);
    }
}

void InputWatch::stop() {
    if (!started_) return;
    // With the orders' writing end closed, the thread's read ends (0 bytes)
    // or its poll does (a hang-up): it always ends, and is joined before
    // what it reads goes.
    close(orders_[1]);
    pthread_join(thread_, nullptr);
    close(orders_[0]);
    started_ = armed_ = false;
}

class WindowDisplay final : public Display {
public:
    static WindowDisplay* open(bool full_screen);
    WindowDisplay() {
        dac_to_argb(dac_rgb_, colours_);
        for (uint32_t& colour : argb_) colour = colours_[0];
    }
    ~WindowDisplay() override;
    void present(const uint8_t* pixels, const uint8_t* dac_rgb) override;
    void handle_events(int timeout_ms, DisplayEvents& happened) override;
    void show_title(const char* title) override {
        if (window_ != nullptr && !set_x11_title(window_, title)) SDL_SetWindowTitle(window_, title);
    }
    // Destroys the window; the object stays, showing nothing.
    void close();

private:
    // The user closed the window: it goes at once, before the owner ends
    // the program. Nothing closes the window at exit(): when Xlib ends the
    // process over a lost connection to the X server, SDL could wait for
    // it for ever.
    void close_by_user(DisplayEvents& happened) {
        close();
        happened.closed = true;
    }
    bool create_textures();
    bool use_renderer_or_surface(WindowSize size);
    void draw_with_renderer();
    void draw_with_processor();
    bool visible() const;
    bool due() const;
    bool wants_drawing() const { return frame_pending_ && visible(); }
    int ms_until_due() const;
    void draw();
    void handle(const SDL_Event& event, DisplayEvents& happened);
    void toggle_full_screen();
    void measure_refresh();

    bool video_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_texture_ = nullptr;   // 320x200, the frame through the DAC
    SDL_Texture* scaled_texture_ = nullptr;  // the frame enlarged by whole numbers
    Prescale scaled_size_ = {0, 0};
    WindowPictureScaler scaler_;  // without a renderer
    SDL_Surface* scratch_ = nullptr;  // for a window surface of another format
    // What the window's surface shows, to draw only what changes.
    SDL_Surface* drawn_surface_ = nullptr;
    int drawn_width_ = 0, drawn_height_ = 0;
    bool whole_redraw_ = true;
    bool frame_pending_ = false;  // a frame or a changed window not yet drawn
    bool texture_stale_ = false;  // the frame texture does not hold argb_ yet
    // The part of the output that shows: all of it, unless the window is
    // really smaller than SDL takes it to be. Asked again when stale.
    void update_shown_size(int output_width, int output_height);
    bool size_stale_ = true;
    int output_width_ = 0, output_height_ = 0;
    int shown_width_ = 0, shown_height_ = 0;
    uint64_t last_drawn_ns_ = 0;
    uint64_t refresh_ns_ = 1'000'000'000 / ASSUMED_REFRESH_HZ;
    // The last frame presented, its DAC's colours, and the frame through
    // them; each picture row is converted only when it or the DAC changes.
    uint8_t pixels_[SCREEN_WIDTH * SCREEN_HEIGHT] = {};
    uint8_t dac_rgb_[DAC_ENTRIES * 3] = {};
    uint32_t colours_[DAC_ENTRIES] = {};
    uint32_t argb_[SCREEN_WIDTH * SCREEN_HEIGHT] = {};
    // The picture rows changed since the window's surface was last drawn.
    uint8_t rows_to_draw_[SCREEN_HEIGHT] = {};
    InputWatch input_watch_;
};


// The window systems that the environment names, of those SDL_VIDEODRIVER
// allows if it is set. Only these are tried: never the console's
// framebuffer, which the terminal is using, nor SDL's drivers that show
// nothing, nor a window system that is not there (its library would
// complain on stderr).
const char* window_systems_named() {
    const char* x11_display = getenv("DISPLAY");
    bool x11 = x11_display != nullptr && x11_display[0] != 0;
    // A relative Wayland socket name lies in XDG_RUNTIME_DIR.
    const char* wayland_socket = getenv("WAYLAND_DISPLAY");
    bool wayland = wayland_socket != nullptr && wayland_socket[0] != 0 &&
                   (wayland_socket[0] == '/' || getenv("XDG_RUNTIME_DIR") != nullptr);
    if (const char* chosen = getenv("SDL_VIDEODRIVER")) {
        x11 = x11 && strstr(chosen, "x11") != nullptr;
        wayland = wayland && strstr(chosen, "wayland") != nullptr;
    }
    return x11 && wayland ? "x11,wayland" : x11 ? "x11" : wayland ? "wayland" : nullptr;
}

// Started by window_can_open and left for the window to take up, so that
// SDL's video starts once in a run.
bool video_left_started = false;

bool start_video() {
    if (video_left_started) {
        video_left_started = false;
        return true;
    }
    const char* window_systems = window_systems_named();
    if (window_systems == nullptr) return false;
    if (strstr(window_systems, "x11") != nullptr) ignore_late_wakeups();
    // The terminal's own handlers deal with Ctrl-C and the like.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, window_systems, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    SDL_Quit();
    return false;
}

WindowDisplay* WindowDisplay::open(bool full_screen) {
    if (!start_video()) return nullptr;

    SDL_Rect usable = {0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 640, 480};
    WindowSize size = first_window_size(usable.w, usable.h);
    WindowDisplay* display = new WindowDisplay;
    display->video_started_ = true;
    if (!display->use_renderer_or_surface(size)) {
        delete display;
        return nullptr;
    }
    if (full_screen) display->toggle_full_screen();
    SDL_ShowWindow(display->window_);
    display->measure_refresh();
    return display;
}

// Opens the window hidden, with a hardware renderer if there is one, else
// with its plain surface, which the processor draws.
bool WindowDisplay::use_renderer_or_surface(WindowSize size) {
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (graphics_devices_present()) {
        window_ = SDL_CreateWindow(next_step_title(NextStep::PROGRAM_RUNS), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                   size.height, flags | SDL_WINDOW_OPENGL);
        if (window_ != nullptr && graphics_hardware_for(window_)) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (renderer_ != nullptr) return create_textures();
        }
        // A fresh window, not set up for OpenGL.
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(next_step_title(NextStep::PROGRAM_RUNS), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                               flags);
    frame_pending_ = true;
    return window_ != nullptr && SDL_GetWindowSurface(window_) != nullptr;
}

bool WindowDisplay::create_textures() {
    if (frame_texture_ != nullptr) SDL_DestroyTexture(frame_texture_);
    if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
    scaled_texture_ = nullptr;
    scaled_size_ = {0, 0};
    frame_pending_ = true;
    frame_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                       SCREEN_WIDTH, SCREEN_HEIGHT);
    if (frame_texture_ != nullptr)
        SDL_UpdateTexture(frame_texture_, nullptr, argb_, SCREEN_WIDTH * sizeof argb_[0]);
    return frame_texture_ != nullptr;
}

WindowDisplay::~WindowDisplay() { close(); }

void WindowDisplay::close() {
    input_watch_.stop();
    if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
    if (frame_texture_ != nullptr) SDL_DestroyTexture(frame_texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (scratch_ != nullptr) SDL_FreeSurface(scratch_);
    scratch_ = nullptr;
    scaled_texture_ = frame_texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (video_started_) SDL_Quit();
    video_started_ = false;
}

void WindowDisplay::measure_refresh() {
    SDL_DisplayMode mode;
    int refresh_hz = ASSUMED_REFRESH_HZ;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) refresh_hz = mode.refresh_rate;
    refresh_ns_ = 1'000'000'000u / static_cast<unsigned>(refresh_hz);
}

bool WindowDisplay::visible() const {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

bool WindowDisplay::due() const { return wall_clock_ns() - last_drawn_ns_ >= refresh_ns_ / 2; }

int WindowDisplay::ms_until_due() const {
    uint64_t elapsed = wall_clock_ns() - last_drawn_ns_;
    if (elapsed >= refresh_ns_ / 2) return 0;
    return static_cast<int>((refresh_ns_ / 2 - elapsed + 999'999) / 1'000'000);
}

void WindowDisplay::present(const uint8_t* pixels, const uint8_t* dac_rgb) {
    if (window_ == nullptr) return;
    const bool new_colours = memcmp(dac_rgb, dac_rgb_, sizeof dac_rgb_) != 0;
    if (new_colours) {
        memcpy(dac_rgb_, dac_rgb, sizeof dac_rgb_);
        dac_to_argb(dac_rgb_, colours_);
    }
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        const uint8_t* row_pixels = pixels + row * SCREEN_WIDTH;
        uint8_t* kept = pixels_ + row * SCREEN_WIDTH;
        if (memcmp(row_pixels, kept, SCREEN_WIDTH) != 0) memcpy(kept, row_pixels, SCREEN_WIDTH);
        else if (!new_colours) continue;
        uint32_t converted[SCREEN_WIDTH];
        pixels_to_argb(kept, SCREEN_WIDTH, colours_, converted);
        uint32_t* shown = argb_ + row * SCREEN_WIDTH;
        if (memcmp(converted, shown, sizeof converted) == 0) continue;
        memcpy(shown, converted, sizeof converted);
        rows_to_draw_[row] = 1;
        frame_pending_ = texture_stale_ = true;
    }
    if (wants_drawing() && due()) draw();
}

void WindowDisplay::draw() {
    frame_pending_ = false;
    if (texture_stale_ && renderer_ != nullptr)
        SDL_UpdateTexture(frame_texture_, nullptr, argb_, SCREEN_WIDTH * sizeof argb_[0]);
    texture_stale_ = false;
    if (renderer_ != nullptr) draw_with_renderer();
    else draw_with_processor();
    last_drawn_ns_ = wall_clock_ns();
}

void WindowDisplay::update_shown_size(int output_width, int output_height) {
    if (!size_stale_ && output_width == output_width_ && output_height == output_height_) return;
    size_stale_ = false;
    output_width_ = shown_width_ = output_width;
    output_height_ = shown_height_ = output_height;
    int real_width, real_height;
    if (real_window_size(window_, &real_width, &real_height)) {
        if (real_width < shown_width_) shown_width_ = real_width;
        if (real_height < shown_height_) shown_height_ = real_height;
    }
}

void WindowDisplay::draw_with_renderer() {
    int output_width = 0, output_height = 0;
    SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
    update_shown_size(output_width, output_height);
    // OpenGL draws into the window's real size, from its bottom row; SDL
    // places the viewport from the bottom of the size it believes.
    if (shown_width_ < output_width || shown_height_ < output_height) {
        const SDL_Rect shown = {0, output_height - shown_height_, shown_width_, shown_height_};
        SDL_RenderSetViewport(renderer_, &shown);
    } else {
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    PictureRect rect = picture_rect_in(shown_width_, shown_height_);
    Prescale prescale = prescale_for(rect);
    SDL_Rect destination = {rect.x, rect.y, rect.width, rect.height};

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    bool whole = prescale_fills(prescale, rect);
    bool single_step = whole || (prescale.horizontal == 1 && prescale.vertical == 1);
    if (!single_step && (scaled_size_.horizontal != prescale.horizontal || scaled_size_.vertical != prescale.vertical)) {
        if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
        scaled_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                            SCREEN_WIDTH * prescale.horizontal, SCREEN_HEIGHT * prescale.vertical);
        if (scaled_texture_ != nullptr) SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
        scaled_size_ = scaled_texture_ != nullptr ? prescale : Prescale{0, 0};
    }
    if (!single_step && scaled_texture_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_texture_) == 0) {
        SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderCopy(renderer_, scaled_texture_, nullptr, &destination);
    } else {
        // A whole multiple, or smaller than the picture: one step does.
        SDL_SetTextureScaleMode(frame_texture_, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_RenderCopy(renderer_, frame_texture_, nullptr, &destination);
    }
    SDL_RenderPresent(renderer_);
}

// Only the picture rows that changed since the last drawing are scaled
// again and sent, unless the window's surface is new or was uncovered.
void WindowDisplay::draw_with_processor() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    update_shown_size(surface->w, surface->h);
    const int width = shown_width_, height = shown_height_;
    PictureRect rect = picture_rect_in(width, height);
    Uint32 format = surface->format->format;
    bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    bool whole = whole_redraw_ || !direct || surface != drawn_surface_ || surface->w != drawn_width_ ||
                 surface->h != drawn_height_;
    uint8_t changed_rows[SCREEN_HEIGHT];
    memcpy(changed_rows, rows_to_draw_, sizeof changed_rows);
    memset(rows_to_draw_, 0, sizeof rows_to_draw_);
    drawn_surface_ = surface;
    drawn_width_ = surface->w;
    drawn_height_ = surface->h;
    whole_redraw_ = false;

    if (whole) {
        Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        int right = rect.x + rect.width, bottom = rect.y + rect.height;
        const SDL_Rect bars[] = {{0, 0, rect.x, height},
                                 {right, 0, width - right, height},
                                 {0, 0, width, rect.y},
                                 {0, bottom, width, height - bottom}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    }
    RowSpan written = {0, -1};
    if (rect.width > 0 && rect.height > 0 && direct) {
        if (SDL_LockSurface(surface) == 0) {
            uint32_t* pixels = static_cast<uint32_t*>(surface->pixels);
            int pitch = surface->pitch / 4;
            written = scaler_.scale(argb_, rect.width, rect.height, pixels + rect.y * pitch + rect.x, pitch,
                                    whole ? nullptr : changed_rows);
            SDL_UnlockSurface(surface);
        }
    } else if (rect.width > 0 && rect.height > 0) {
        // Another layout of the window's pixels: scaled aside, converted by SDL.
        if (scratch_ == nullptr || scratch_->w != rect.width || scratch_->h != rect.height) {
            if (scratch_ != nullptr) SDL_FreeSurface(scratch_);
            scratch_ = SDL_CreateRGBSurfaceWithFormat(0, rect.width, rect.height, 32, SDL_PIXELFORMAT_ARGB8888);
        }
        if (scratch_ != nullptr) {
            scaler_.scale(argb_, rect.width, rect.height, static_cast<uint32_t*>(scratch_->pixels), scratch_->pitch / 4);
            SDL_Rect destination = {rect.x, rect.y, rect.width, rect.height};
            SDL_BlitSurface(scratch_, nullptr, surface, &destination);
        }
    }
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (written.first <= written.last) {
        SDL_Rect band = {rect.x, rect.y + written.first, rect.width, written.last - written.first + 1};
        SDL_UpdateWindowSurfaceRects(window_, &band, 1);
    }
}

void WindowDisplay::toggle_full_screen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    measure_refresh();
    frame_pending_ = whole_redraw_ = size_stale_ = true;
}

void WindowDisplay::handle(const SDL_Event& event, DisplayEvents& happened) {
    if (input_watch_.take(event)) return;  // the key wait reads the input
    switch (event.type) {
    case SDL_QUIT:
        close_by_user(happened);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            close_by_user(happened);
            break;
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            measure_refresh();
            frame_pending_ = whole_redraw_ = size_stale_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            frame_pending_ = whole_redraw_ = size_stale_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& keysym = event.key.keysym;
        if (is_full_screen_toggle(keysym.sym, keysym.mod)) {
            if (event.key.repeat == 0) toggle_full_screen();
            break;
        }
        // A key held down counts once: its repeats would rush through the
        // demonstration's stages.
        uint16_t key = 0;
        if (event.key.repeat == 0 && bios_key_for(keysym.scancode, keysym.sym, keysym.mod, &key))
            happened.add_key(key);
        break;
    }
    case SDL_RENDER_TARGETS_RESET:
        frame_pending_ = true;
        break;
    case SDL_RENDER_DEVICE_RESET:
        if (!create_textures()) close();
        break;
    default:
        break;
    }
}

void WindowDisplay::handle_events(int timeout_ms, DisplayEvents& happened) {
    if (window_ == nullptr) return;
    const uint64_t start_ns = wall_clock_ns();
    for (;;) {
        // The caller's time left, within which the input may be due.
        int wait_ms = timeout_ms;
        if (timeout_ms > 0) {
            const uint64_t waited_ms = (wall_clock_ns() - start_ns) / 1'000'000;
            wait_ms = waited_ms >= static_cast<uint64_t>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(waited_ms);
        }
        if (timeout_ms != 0) {
            const int input_due_ms = input_ms_until_reader_due();
            if (input_due_ms >= 0 && (wait_ms < 0 || input_due_ms < wait_ms)) wait_ms = input_due_ms;
        }
        int sleep_ms = wait_ms;
        const bool drawing_first = wants_drawing() && (sleep_ms < 0 || ms_until_due() < sleep_ms);
        if (drawing_first) sleep_ms = ms_until_due();
        if (timeout_ms != 0 && sleep_ms != 0 && !input_watch_.arm() &&
            (sleep_ms < 0 || sleep_ms > INPUT_SLICE_MS))
            sleep_ms = INPUT_SLICE_MS;
        SDL_Event event;
        const bool got_event = sleep_ms == 0 ? SDL_PollEvent(&event) != 0
                               : sleep_ms < 0 ? SDL_WaitEvent(&event) != 0
                                              : SDL_WaitEventTimeout(&event, sleep_ms) != 0;
        if (got_event) {
            handle(event, happened);
            while (window_ != nullptr && SDL_PollEvent(&event)) handle(event, happened);
        }
        if (window_ == nullptr) return;
        if (wants_drawing() && due()) draw();
        // Back to the caller once something happened or the time is up; a
        // wait cut short only to draw goes on.
        if (got_event || !drawing_first) return;
    }
}

}  // namespace
}  // namespace window_display

Display* open_window_display(bool full_screen) { return window_display::WindowDisplay::open(full_screen); }

// The window system is asked as for a window; SDL's video is left started
// for the window.
bool window_can_open() {
    if (!window_display::start_video()) return false;
    window_display::video_left_started = true;
    return true;
}

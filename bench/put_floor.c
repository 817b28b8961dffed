/* The floor under the running roll's whole-process figure: a plain C program, without a
 * toolkit, that does what any window showing the roll must do on each tick. A glib timeout
 * wakes it at the roll's pace (17 ms); it writes that tick's frame of a 140 x 100 band into
 * an image of the display area's size, as the roll does (the frame's uncovered rows under
 * rows stretched from one), and puts the rows that changed since the last frame to its
 * window through shared memory, all frames 0..49 and again. Measure it like roll_load:
 *   bench/idle-wakeups.sh --seconds 10 --settle 2 '.' -- build/bench/put_floor */
#include <glib.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

enum { kWidth = 321, kHeight = 265, kBandX = 90, kBandWidth = 140, kBandRows = 100, kTitleRows = 51 };

static xcb_connection_t* connection;
static xcb_window_t window;
static xcb_gcontext_t gc;
static xcb_shm_seg_t segment;
static uint32_t* image;
static uint32_t title[kTitleRows][kBandWidth];
static int frame;

static void copyRow(int targetRow, int titleRow) {
    memcpy(image + (size_t)targetRow * kWidth + kBandX, title[titleRow], sizeof title[0]);
}

static gboolean tick(gpointer unused) {
    (void)unused;
    const int f = frame;
    for (int row = 0; row <= f; ++row) {
        copyRow(kBandRows - 1 - f + row, kTitleRows - 2 - f + row);
    }
    for (int row = 0; row < kBandRows - f; ++row) {
        copyRow(row, kTitleRows - 1 - f);
    }
    /* What changed since the last frame: the stretched rows and the row uncovered under them. */
    xcb_shm_put_image(connection, window, gc, kWidth, kHeight, kBandX, 0, kBandWidth,
                      (uint16_t)(kBandRows - f), kBandX, 0, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
    xcb_flush(connection);
    frame = (frame + 1) % 50;
    return G_SOURCE_CONTINUE;
}

int main(void) {
    connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const uint32_t black = screen->black_pixel;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 379, 725, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &black);
    const char name[] = "put-floor";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof name - 1, name);
    xcb_map_window(connection, window);
    gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, NULL);
    const int id = shmget(IPC_PRIVATE, (size_t)kWidth * kHeight * 4, IPC_CREAT | 0600);
    if (id < 0) {
        return 1;
    }
    void* attached = shmat(id, NULL, 0);
    if ((intptr_t)attached == -1) {
        return 1;
    }
    image = attached;
    segment = xcb_generate_id(connection);
    xcb_shm_attach(connection, segment, (uint32_t)id, 0);
    /* The server has attached the segment once this round trip returns. */
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), NULL));
    shmctl(id, IPC_RMID, NULL);
    memset(image, 0, (size_t)kWidth * kHeight * 4);
    for (int row = 0; row < kTitleRows; ++row) {
        for (int x = 0; x < kBandWidth; ++x) {
            title[row][x] = 0xff000000u | (uint32_t)(row * 5) << 16 | (uint32_t)(x + row) << 8 | (uint32_t)x;
        }
    }
    g_timeout_add(17, tick, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}

// Prints the cursor the X server shows at the pointer:
//   <width> <height> <hot x> <hot y> <ARGB of the top-left pixel> <ARGB of the bottom-left pixel>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursorprobe: cannot open the display\n");
        return 1;
    }
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "cursorprobe: no XFIXES\n");
        XCloseDisplay(display);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "cursorprobe: no cursor image\n");
        XCloseDisplay(display);
        return 1;
    }
    const unsigned long topLeft = image->pixels[0];
    const unsigned long bottomLeft = image->pixels[static_cast<size_t>(image->height - 1) * image->width];
    std::printf("%u %u %u %u %08lx %08lx\n", image->width, image->height, image->xhot, image->yhot,
                topLeft & 0xFFFFFFFFul, bottomLeft & 0xFFFFFFFFul);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}

/* The workload of figure B9: repaints the root window of an X display with the given pictures
 * (binary PPM files of the screen's size) in turn, as fast as the server takes them, until it
 * is ended.
 *   painter PICTURE.ppm... (DISPLAY names the server) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>

static XImage* Load(Display* display, Visual* visual, int depth, const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    int w = 0, h = 0, max = 0;
    if (fscanf(f, "P6 %d %d %d", &w, &h, &max) != 3 || w <= 0 || h <= 0 || w > 8192 || h > 8192 || max != 255) {
        fclose(f);
        return NULL;
    }
    fgetc(f);
    unsigned char* rgb = malloc((size_t)w * h * 3);
    char* pixels = malloc((size_t)w * h * 4);
    if (!rgb || !pixels || fread(rgb, 3, (size_t)w * h, f) != (size_t)w * h) {
        fclose(f);
        free(rgb);
        free(pixels);
        return NULL;
    }
    fclose(f);
    XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, pixels, w, h, 32, 0);
    if (!image) {
        free(rgb);
        free(pixels);
        return NULL;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = rgb + ((size_t)y * w + x) * 3;
            XPutPixel(image, x, y, ((unsigned long)p[0] << 16) | ((unsigned long)p[1] << 8) | p[2]);
        }
    free(rgb);
    return image;
}

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(NULL);
    if (!display || argc < 2)
        return 1;
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    XImage* images[16];
    int count = 0;
    for (int i = 1; i < argc && count < 16; ++i) {
        XImage* image = Load(display, visual, depth, argv[i]);
        if (image)
            images[count++] = image;
    }
    if (count == 0)
        return 1;
    GC gc = XCreateGC(display, root, 0, NULL);
    for (unsigned long n = 0;; ++n) {
        XImage* image = images[n % count];
        XPutImage(display, root, gc, image, 0, 0, 0, 0, image->width, image->height);
        XSync(display, False);
    }
}

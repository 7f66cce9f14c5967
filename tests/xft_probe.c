/* SPDX-License-Identifier: GPL-2.0-or-later
 * Copyright (C) 2026 The quillfold developers
 * An Xft program for the tests: prints the rendering that Xft gives a font
 * of its display (its Xft.* resources, else its own defaults), as
 * "xft\tdpi=96\tantialias=1\thinting=1\thintstyle=hintfull\trgba=unknown".
 * With --fontconfig fontconfig's own settings come first, as in xterm. */
#include <X11/Xft/Xft.h>
#include <stdio.h>
#include <string.h>

static const char* word(int value, const char* const* words, int count)
{
    return value >= 0 && value < count ? words[value] : "?";
}

int main(int argc, char** argv)
{
    static const char* const styles[] = {"hintnone", "hintslight", "hintmedium", "hintfull"};
    static const char* const orders[] = {"unknown", "rgb", "bgr", "vrgb", "vbgr", "none"};
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xft_probe: cannot open the display %s\n", XDisplayName(NULL));
        return 1;
    }
    FcPattern* pattern = FcPatternCreate();
    if (argc > 1 && strcmp(argv[1], "--fontconfig") == 0)
        FcConfigSubstitute(NULL, pattern, FcMatchPattern);
    XftDefaultSubstitute(display, DefaultScreen(display), pattern);
    double dpi = -1;
    FcBool antialias = FcFalse, hinting = FcFalse;
    int style = -1, order = -1;
    FcPatternGetDouble(pattern, FC_DPI, 0, &dpi);
    FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias);
    FcPatternGetBool(pattern, FC_HINTING, 0, &hinting);
    FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &style);
    FcPatternGetInteger(pattern, FC_RGBA, 0, &order);
    printf("xft\tdpi=%g\tantialias=%d\thinting=%d\thintstyle=%s\trgba=%s\n", dpi, antialias, hinting,
           word(style, styles, 4), word(order, orders, 6));
    FcPatternDestroy(pattern);
    XCloseDisplay(display);
    FcFini();  /* fontconfig's configuration, loaded by the substitution */
    return 0;
}

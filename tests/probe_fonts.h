/* SPDX-License-Identifier: GPL-2.0-or-later
 * Copyright (C) 2026 The quillfold developers
 * For the GTK probes: prints the font settings as GTK resolved them, one
 * line of tab-separated fields, "fonts\tname=Sans 10\tfamily=Sans\tsize=10
 * \tantialias=1\thinting=1\thintstyle=hintfull\trgba=none\tdpi=98304", at
 * start and once after each batch of changes. */
#pragma once
#include <gtk/gtk.h>
#include <stdio.h>

static void probe_print_fonts(GtkSettings* settings)
{
    gchar* name = NULL;
    gchar* hintstyle = NULL;
    gchar* rgba = NULL;
    gint antialias = 0, hinting = 0, dpi = 0;
    g_object_get(settings, "gtk-font-name", &name, "gtk-xft-antialias", &antialias, "gtk-xft-hinting", &hinting,
                 "gtk-xft-hintstyle", &hintstyle, "gtk-xft-rgba", &rgba, "gtk-xft-dpi", &dpi, NULL);
    PangoFontDescription* font = pango_font_description_from_string(name ? name : "");
    const char* family = pango_font_description_get_family(font);
    printf("fonts\tname=%s\tfamily=%s\tsize=%g\tantialias=%d\thinting=%d\thintstyle=%s\trgba=%s\tdpi=%d\n",
           name ? name : "", family ? family : "", pango_font_description_get_size(font) / (double)PANGO_SCALE,
           antialias, hinting, hintstyle ? hintstyle : "", rgba ? rgba : "", dpi);
    fflush(stdout);
    pango_font_description_free(font);
    g_free(name);
    g_free(hintstyle);
    g_free(rgba);
}

static gboolean probe_fonts_idle(gpointer data)
{
    *(gboolean*)data = FALSE;
    probe_print_fonts(gtk_settings_get_default());
    return G_SOURCE_REMOVE;
}

/* A change notifies each setting alone: one line once they are all in. */
static void probe_fonts_changed(GObject* settings, GParamSpec* property, gpointer data)
{
    static gboolean pending = FALSE;
    (void)settings;
    (void)property;
    (void)data;
    if (pending)
        return;
    pending = TRUE;
    g_idle_add(probe_fonts_idle, &pending);
}

/* Prints the fonts now and after each change of `settings`. */
static void probe_watch_fonts(GtkSettings* settings)
{
    static const char* const names[] = {"notify::gtk-font-name",    "notify::gtk-xft-antialias",
                                        "notify::gtk-xft-hinting",  "notify::gtk-xft-hintstyle",
                                        "notify::gtk-xft-rgba",     "notify::gtk-xft-dpi"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        g_signal_connect(settings, names[i], G_CALLBACK(probe_fonts_changed), NULL);
    probe_print_fonts(settings);
}

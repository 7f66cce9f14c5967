// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Qt's own reading of a qt5ct-style file: the QFont of each key given
// (Fonts/general...), as QSettings and QVariant make one of the value, a
// line "KEY FAMILY|POINTS|WEIGHT|ITALIC" each; "KEY none" for a value
// that is no font.
#include <QFont>
#include <QGuiApplication>
#include <QSettings>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    QGuiApplication app(argc, argv);
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    for (int i = 2; i < argc; ++i) {
        const QVariant value = settings.value(QString::fromLocal8Bit(argv[i]));
        if (!value.isValid() || !value.canConvert<QFont>()) {
            std::printf("%s none\n", argv[i]);
            continue;
        }
        const QFont font = value.value<QFont>();
        std::printf("%s %s|%g|%d|%d\n", argv[i], font.family().toUtf8().constData(), font.pointSizeF(),
                    font.weight(), font.italic() ? 1 : 0);
    }
    // Qt's own objects go with the process (a sanitizer's leak check of
    // them would take the place of this output's status).
    std::fflush(stdout);
    std::_Exit(0);
}

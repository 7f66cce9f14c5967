// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A Qt 5 program for the tests: prints its application font, as its
// platform theme (QT_QPA_PLATFORMTHEME=qt5ct) gave it, "qt\tfamily=Sans
// \tsize=10", at start and each time it changes.
#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace {

void print_font()
{
    const QFont font = QApplication::font();
    std::printf("qt\tfamily=%s\tsize=%g\n", font.family().toUtf8().constData(), font.pointSizeF());
    std::fflush(stdout);
}

class FontWatch : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == qApp && event->type() == QEvent::ApplicationFontChange)
            print_font();
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FontWatch watch;
    app.installEventFilter(&watch);
    print_font();
    return app.exec();
}

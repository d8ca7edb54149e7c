/*
 * Moves a window to the position PlaceInArea works out from a screen's full geometry and the
 * window's frame size; with no screen at all the window stays put.
 */
#include "BackEnd.h"
#include "Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void PlaceOnScreen(NativeWindow window, NativeWindow reference, int divisor) {
    const QScreen* screen = reference ? reference->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The frame includes the title bar and borders, and move() places the frame too.
    const QSize size = window->frameGeometry().size();
    const TRect placed = PlaceInArea(Bounds(area.x(), area.y(), area.width(), area.height()),
                                     size.width(), size.height(), divisor);
    window->move(placed.Left, placed.Top);
}

} // namespace platform

#include "DialogPlacement.h"

#include "Placement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace platform {

void PlaceOnScreen(QWidget& window, const QWidget* reference, int divisor) {
    const QScreen* screen = reference ? reference->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window.frameGeometry().size();
    const TRect placed = PlaceInArea(Bounds(area.x(), area.y(), area.width(), area.height()),
                                     size.width(), size.height(), divisor);
    window.move(placed.Left, placed.Top);
}

bool DialogPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = static_cast<QWidget*>(watched);
        if (fixedSize_)
            dialog->setFixedSize(dialog->size());
        QWidget* active = QApplication::activeWindow();
        PlaceOnScreen(*dialog, active ? active : owner_, 3);
    }
    return false;
}

} // namespace platform

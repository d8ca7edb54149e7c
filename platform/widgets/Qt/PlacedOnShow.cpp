#include "PlacedOnShow.h"

#include "BackEnd.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

bool PlacedOnShow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = static_cast<QWidget*>(watched);
        if (fixedSize_)
            dialog->setFixedSize(dialog->size());
        QWidget* active = QApplication::activeWindow();
        PlaceOnScreen(dialog, active ? active : owner_, 3);
    }
    return false;
}

} // namespace platform

#include "Form.h"

#include "Application.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace platform {

QIcon loadIcon(const QString& path) {
    // Naming the format spares Qt a search through its image and icon plugins at start-up.
    QIcon icon;
    icon.addPixmap(QPixmap(path, "PNG"));
    return icon;
}

TFormMetrics TFormMetrics::OfScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {screen ? qRound(screen->logicalDotsPerInchY()) : 96,
            [](const QFont& font) { return QFontMetrics(font).height(); }};
}

TForm::TForm(QString className, QWidget* owner)
    : QWidget(owner, Qt::Window), className_(std::move(className)) {}

void TForm::Show() {
    show();
    // The first control in tab order has the focus; Qt's chain starts after the window itself.
    QWidget* first = nextInFocusChain();
    while (first != this && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    if (first != this)
        first->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (isMainForm_ && event->isAccepted())
        Application->Terminate();
}

} // namespace platform

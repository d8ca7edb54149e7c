#include "platform/widgets/MessageBox.h"

#include "BackEnd.h"
#include "Controls.h"
#include "TextBreaks.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

namespace platform {

namespace {

// Qt centres a box over its owner; the system box sits in the middle of the screen instead.
// Qt settles the box's size only as it is shown, so it is placed then.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        PlaceOnScreen(this, parentWidget(), 2);
    }
};

// Qt wraps the text within min(half the screen, 500) px, but only at spaces: a run without any,
// such as a deep path, would widen the box up to the whole screen. Runs wider than half that
// limit may break anywhere, which leaves the other half for the icon and the margins.
QString wrappableText(const QString& text, const QWidget& box, const QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return text;
    const int textLimit = std::min(screen->availableGeometry().width() / 2, 500);
    return AllowBreaksInLongRuns(text, box.fontMetrics(), textLimit / 2);
}

} // namespace

void ShowMessageBox(TForm* owner, const std::string& text, const std::string& caption,
                    TMessageBoxIcon icon) {
    QWidget* ownerWindow = OwnerWindow(owner);
    const QString shown = QString::fromStdString(text);
    CentredMessageBox box(icon == TMessageBoxIcon::Error ? QMessageBox::Critical
                                                         : QMessageBox::NoIcon,
                          QString::fromStdString(caption), shown, QMessageBox::Ok, ownerWindow);
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappableText(shown, box, ownerWindow));
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace platform

#include "MessageBox.h"

#include "ScreenPlacement.h"

#include <QMessageBox>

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
        PlaceOnScreen(*this, parentWidget(), 2);
    }
};

} // namespace

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                    TMessageBoxIcon icon) {
    CentredMessageBox box(icon == TMessageBoxIcon::Error ? QMessageBox::Critical
                                                         : QMessageBox::NoIcon,
                          caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

} // namespace platform

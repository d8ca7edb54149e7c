#pragma once

// Qt settles a dialog's size only as it is shown: the Open dialog is placed then, where the
// boxes go (PlaceOnScreen).

#include <QObject>

class QWidget;

namespace platform {

// Placed on the dialog it watches as the dialog is shown, once its size is settled: centred
// across the monitor of the active window (else the owner's), with a third of the spare height
// above. A dialog that may not be resized keeps the size it is shown at.
class PlacedOnShow : public QObject {
public:
    PlacedOnShow(QWidget* owner, bool fixedSize) : owner_(owner), fixedSize_(fixedSize) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    bool fixedSize_;
};

} // namespace platform

// A window that, pressed and then moved over, starts a drag of the files named on its command line
// as a list of file addresses, as a file manager does; with --text, a drag of plain text instead;
// with --urls, of the addresses given, as written; with --move, of the files proposed as a move
// (a Shift-drag). When the drag ends it prints "taken" (a copy), "moved" or "refused", and runs
// on until it is ended. Usage:
// drag_source [--move] FILE... | drag_source --text TEXT | drag_source --urls ADDRESS...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QStringList arguments) : arguments_(std::move(arguments)) {
        setWindowTitle(QStringLiteral("drag source"));
        setFixedSize(160, 120);
    }

protected:
    // The drag starts when the pointer moves with the button held, as in a file manager: the
    // drop then carries the time of that move, which the data's owner goes by.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || dragging_)
            return;
        dragging_ = true;
        auto* mime = new QMimeData;
        const QString mode = arguments_.value(0);
        const bool move = mode == QLatin1String("--move");
        if (mode == QLatin1String("--text")) {
            mime->setText(arguments_.value(1));
        } else if (mode == QLatin1String("--urls")) {
            QList<QUrl> urls;
            for (const QString& address : arguments_.mid(1))
                urls << QUrl::fromEncoded(address.toLatin1(), QUrl::StrictMode);
            mime->setUrls(urls);
        } else {
            QList<QUrl> urls;
            for (const QString& file : arguments_.mid(move ? 1 : 0))
                urls << QUrl::fromLocalFile(file);
            mime->setUrls(urls);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action =
            move ? drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction)
                 : drag->exec(Qt::CopyAction);
        // It goes on running: the target fetches the files from it after the drop.
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused"
                            : action == Qt::MoveAction ? "moved"
                                                       : "taken");
        std::fflush(stdout);
    }

private:
    QStringList arguments_;
    bool dragging_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    DragSource source(QApplication::arguments().mid(1));
    source.show();
    return QApplication::exec();
}

#include "Controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

// Where the named font is missing, this one stands in: its line height at 11 pixels is 13, the
// same as the usual design font's, so a stored layout keeps its proportions.
constexpr char fallbackFontFamily[] = "DejaVu Sans";

} // namespace

QFont QtFont(const TFont& font) {
    const QString family = QString::fromStdString(font.Name);
    QFont result(QFontDatabase::hasFamily(family) ? family : fallbackFontFamily);
    result.setPixelSize(std::max(1, -font.Height));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    result.setStrikeOut(font.StrikeOut);
    return result;
}

QIcon loadIcon(const QString& path) {
    // Naming the format spares Qt a search through its image and icon plugins at start-up.
    QIcon icon;
    icon.addPixmap(QPixmap(path, "PNG"));
    return icon;
}

FormMetrics FormMetrics::OfScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return {screen ? qRound(screen->logicalDotsPerInchY()) : 96,
            [](const TFont& font) { return QFontMetrics(QtFont(font)).height(); }};
}

TForm::Window::Window(TForm& form) : QWidget(nullptr, Qt::Window), form_(form) {}

void TForm::Window::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (form_.IsMainForm() && event->isAccepted())
        Application->Terminate();
}

namespace {

// A file address names a file on this machine only with no host or "localhost". Its path is
// taken as the bytes it encodes, not as text, so that a name that is not UTF-8 (as file
// managers send one) reaches the same file as on the command line.
std::optional<std::string> localFileOf(const QUrl& url) {
    if (!url.isLocalFile())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    return path.toStdString();
}

} // namespace

std::optional<std::vector<std::string>> DroppedFiles(const QMimeData& data) {
    std::vector<std::string> files;
    for (const QUrl& url : data.urls()) {
        auto path = localFileOf(url);
        // A name that is gone by now is taken: opening it then says so, as after the Open dialog.
        std::error_code error;
        if (!path || std::filesystem::is_directory(*path, error))
            return std::nullopt;
        files.push_back(std::move(*path));
    }
    if (files.empty())
        return std::nullopt;
    return files;
}

namespace {

// A drop is taken as a copy, whatever the source proposed: the files stay where they are, and a
// file manager must not remove them as it would after a move. None is taken while a dialog or a
// box is up, nor while a drop is handled.
bool takeAsCopy(const TForm& form, QDropEvent& event) {
    if (!form.TakesDrops() || QApplication::activeModalWidget() ||
        !(event.possibleActions() & Qt::CopyAction) || !DroppedFiles(*event.mimeData()))
        return false;
    event.setDropAction(Qt::CopyAction);
    event.accept();
    return true;
}

} // namespace

void TForm::Window::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TForm::Window::dragMoveEvent(QDragMoveEvent* event) {
    if (!takeAsCopy(form_, *event))
        event->ignore();
}

// The drag ends first: the source waits for the drop to be taken, and converting may show
// message boxes, each with a loop of its own.
void TForm::Window::dropEvent(QDropEvent* event) {
    if (!takeAsCopy(form_, *event)) {
        event->ignore();
        return;
    }
    QTimer::singleShot(
        0, this, [this, files = *DroppedFiles(*event->mimeData())] { form_.DropFiles(files); });
}

void TForm::BuildWindow() {
    const TFormDescription& d = description_;
    auto window = std::make_unique<Window>(*this);
    window->setObjectName(QString::fromStdString(Name));
    window->setWindowTitle(QString::fromStdString(d.Caption));
    if (!d.Icon.empty())
        window->setWindowIcon(loadIcon(QStringLiteral(":/") + QString::fromStdString(d.Icon)));

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, d.Color == TFormColor::BtnFace
                                           ? palette.color(QPalette::Button)
                                           : palette.color(QPalette::Base));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(QtFont(d.Font));

    for (TButton* button : d.Buttons) {
        auto* control = new TButton::Control(*button, window.get());
        control->setObjectName(QString::fromStdString(button->Name));
        control->setText(QString::fromStdString(button->Caption));
        const TRect& r = button->BoundsRect;
        control->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        AttachControl(*button, control);
    }
    for (std::size_t i = 1; i < d.Buttons.size(); ++i)
        QWidget::setTabOrder(WidgetOf(*d.Buttons[i - 1]), WidgetOf(*d.Buttons[i]));

    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (d.SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (d.MinimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (d.MaximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    window->setWindowFlags(flags);
    window->setAcceptDrops(static_cast<bool>(OnDropFiles));
    if (d.FixedSize)
        window->setFixedSize(d.ClientWidth, d.ClientHeight);
    else
        window->resize(d.ClientWidth, d.ClientHeight);
    if (d.DesignedPosition)
        window->move(d.Left, d.Top);
    window_ = std::move(window);
}

void TForm::Show() {
    if (!window_)
        return;
    window_->show();
    // The first control in tab order has the focus; Qt's chain starts after the window itself.
    QWidget* first = window_->nextInFocusChain();
    while (first != window_.get() && !(first->focusPolicy() & Qt::TabFocus))
        first = first->nextInFocusChain();
    if (first != window_.get())
        first->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace platform

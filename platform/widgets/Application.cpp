#include "Application.h"

#include "ApplicationTexts.h"
#include "FileIO.h"
#include "MessageBox.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {

TApplication* Application = nullptr;

namespace {

constexpr char applicationIconResource[] = ":/MAINICON";

QString programPath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QFile::decodeName(path.c_str());
}

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Without a display Qt aborts with a core dump; a plain message is kinder.
void requireDisplay(const QString& title) {
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return;
    std::fprintf(stderr,
                 "%s: there is no display to show the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set).\nStart it from a desktop session.\n",
                 qPrintable(title.toLower()));
    std::exit(1);
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : title_(ApplicationTitleFromPath(programPath())) {
    requireDisplay(title_);
    toolkit_ = std::make_unique<QApplication>(argc, argv);
    // The main form decides when the program ends, not the count of open windows.
    toolkit_->setQuitOnLastWindowClosed(false);
    Application = this;
}

TApplication::~TApplication() {
    terminationSignals_.reset();
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize() {
    if (QFile::exists(applicationIconResource))
        QApplication::setWindowIcon(loadIcon(applicationIconResource));
    terminationSignals_ = std::make_unique<TerminationSignals>([this] { Terminate(); });
    // An output that reaches the file-size limit then fails with an error box instead of the
    // program being killed.
    io::ignoreFileSizeLimitSignal();
}

void TApplication::SetDesktopEntry(const QString& desktopFileId) {
    QGuiApplication::setDesktopFileName(desktopFileId);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    if (forms_.empty()) {
        form->SetMainForm(true);
        // A desktop shows one icon per window and picks the size it needs: the window's own icon
        // in its caption, the application icon on the larger task switcher and taskbar.
        QIcon icons = form->windowIcon();
        const QIcon applicationIcon = QApplication::windowIcon();
        for (const QSize size : applicationIcon.availableSizes())
            icons.addPixmap(applicationIcon.pixmap(size));
        form->setWindowIcon(icons);
    }
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    if (TForm* mainForm = MainForm()) {
        mainForm->Show();
        toolkit_->exec();
    }
    return 0;
}

void TApplication::Terminate() {
    QCoreApplication::exit(0);
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const Exception& exception) {
        ShowException(exception.Message());
    } catch (const std::exception& exception) {
        ShowException(exception.what());
    }
}

void TApplication::ShowException(const std::string& message) {
    ShowMessageBox(QApplication::activeWindow(), QString::fromStdString(ErrorBoxText(message)),
                   title_, TMessageBoxIcon::Error);
}

} // namespace platform

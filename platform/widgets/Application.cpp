#include "Application.h"

#include "ApplicationTexts.h"
#include "DisplayChoice.h"
#include "FileIO.h"
#include "MessageBox.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {

TApplication* Application = nullptr;

namespace {

constexpr char applicationIconResource[] = ":/MAINICON";

QString programPath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? QString() : QFile::decodeName(path.c_str());
}

std::string programName;

[[noreturn]] void cannotShowWindow(const std::string& why) {
    std::fprintf(stderr, "%s: cannot show the window: %s.\n", programName.c_str(), why.c_str());
    std::exit(1);
}

// Qt aborts, core dump and all, when no display can be reached; this says which one failed, and
// what to do, in one line instead.
void chooseDisplay(int argc, char** argv) {
    const TDisplayChoice choice =
        ChooseDisplay(ReadDisplaySettings(argc, argv), SystemDisplayProbes());
    if (!choice.problem.empty())
        cannotShowWindow(choice.problem);
    if (!choice.platform.empty())
        setenv("QT_QPA_PLATFORM", choice.platform.c_str(), 1);
}

// Whatever the check above could not foresee (a platform the user named that does not exist, a
// display that refuses Qt after accepting the trial) still ends with a line and exit code 1, not
// an abort. Qt has written its own reasons by then.
QtMessageHandler toolkitMessages = nullptr;
void endOnFatalStartError(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtFatalMsg) {
        toolkitMessages(type, context, message);
        return;
    }
    std::fprintf(
        stderr,
        "%s: cannot show the window: Qt could not start its platform (see above): start it "
        "from a desktop session, or choose another platform (QT_QPA_PLATFORM).\n",
        programName.c_str());
    std::fflush(stderr);
    std::_Exit(1); // the half-built application object must not be destroyed
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : title_(ApplicationTitleFromPath(programPath())) {
    programName = title_.toLower().toStdString();
    chooseDisplay(argc, argv);
    toolkitMessages = qInstallMessageHandler(endOnFatalStartError);
    toolkit_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(toolkitMessages);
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

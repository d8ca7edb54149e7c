#include "ApplicationTexts.h"
#include "BackEnd.h"
#include "BlockedClose.h"
#include "Controls.h"
#include "DisplayChoice.h"
#include "TerminationSignals.h"
#include "platform/process/Limits.h"

#include <QFile>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr char applicationIconResource[] = ":/MAINICON";

// Kept from the start, for the lines written when Qt cannot start.
std::string commandName;

[[noreturn]] void cannotShowWindow(const std::string& why) {
    std::fprintf(stderr, "%s: cannot show the window: %s.\n", commandName.c_str(), why.c_str());
    std::exit(1);
}

// Qt aborts, core dump and all, when no display can be reached; this says which one failed, and
// what to do, in one line instead.
void chooseDisplay(int argc, char** argv) {
    const DisplayChoice choice =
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
        commandName.c_str());
    std::fflush(stderr);
    std::_Exit(1); // the half-built application object must not be destroyed
}

// Takes "--" and every word after it out of argv, and hands them back: they are files whatever
// they look like, and Qt, which reads its options from every word, would take "-session x.pwd"
// or "-style x.pwd" as its own.
std::vector<std::string> takeWordsAfterOptions(int& argc, char** argv) {
    const auto end = std::find(argv + std::min(argc, 1), argv + argc, std::string_view("--"));
    std::vector<std::string> words(end, argv + argc);
    argc = static_cast<int>(end - argv);
    argv[argc] = nullptr;
    return words;
}

} // namespace

TApplication::Toolkit::~Toolkit() = default;

const char* const ProgramPathSeparators = "/";

std::string ProgramPath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : QFile::decodeName(path.c_str()).toStdString();
}

std::string LowerCaseText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toLower()
        .toStdString();
}

TApplication::TApplication(int& argc, char** argv) : title_(ApplicationTitle()) {
    commandName = LowerCaseText(title_);
    PrepareProcess();
    const std::vector<std::string> afterOptions = takeWordsAfterOptions(argc, argv);
    chooseDisplay(argc, argv);
    toolkitMessages = qInstallMessageHandler(endOnFatalStartError);
    toolkit_ = std::make_unique<Toolkit>(argc, argv);
    qInstallMessageHandler(toolkitMessages);
    // Qt has taken its own options (-platform and the like) out of argv by now.
    std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    words.insert(words.end(), afterOptions.begin(), afterOptions.end());
    startupFiles_ = FilesFromArguments(words);
    // The main form decides when the program ends, not the count of open windows.
    toolkit_->setQuitOnLastWindowClosed(false);
    Application = this;
}

int TApplication::Answer(const std::string& text) {
    return WriteAnswer(text);
}

std::string TApplication::ToolkitOptionsHelp() {
    return "Before it, Qt takes its own options, such as -platform NAME, -display NAME and\n"
           "-style NAME, and any other word that begins with \"-\" is ignored.\n";
}

void TApplication::Initialize() {
    if (QFile::exists(applicationIconResource))
        QApplication::setWindowIcon(loadIcon(applicationIconResource));
    toolkit_->terminationSignals = std::make_unique<TerminationSignals>([this] { Terminate(); });
    toolkit_->blockedClose = std::make_unique<BlockedClose>(
        [this]() -> std::uintptr_t {
            const TForm* mainForm = MainForm();
            return mainForm && WindowOf(*mainForm) ? WidgetOf(*mainForm)->winId() : 0;
        },
        [this] { Terminate(); });
    toolkit_->installNativeEventFilter(toolkit_->blockedClose.get());
}

void TApplication::SetApplicationId(const std::string& applicationId) {
    QGuiApplication::setDesktopFileName(QString::fromStdString(applicationId));
}

void GiveApplicationIcon(TApplication::Toolkit&, TForm& mainForm) {
    // A desktop shows one icon per window and picks the size it needs: the window's own icon in
    // its caption, the application icon on the larger task switcher and taskbar.
    QWidget* window = WidgetOf(mainForm);
    QIcon icons = window->windowIcon();
    const QIcon applicationIcon = QApplication::windowIcon();
    for (const QSize size : applicationIcon.availableSizes())
        icons.addPixmap(applicationIcon.pixmap(size));
    window->setWindowIcon(icons);
}

int TApplication::Run() {
    if (TForm* mainForm = MainForm()) {
        mainForm->Show();
        if (!startupFiles_.empty())
            QTimer::singleShot(0, toolkit_.get(),
                               [mainForm, files = startupFiles_] { mainForm->DropFiles(files); });
        toolkit_->exec();
    }
    return 0;
}

void TApplication::Terminate() {
    terminated_ = true;
    QCoreApplication::exit(0);
}

// A signal is seen here as soon as it arrives: its call on the loop comes only once the handler
// under way, such as a drop's, has returned.
bool TApplication::Terminated() const {
    return terminated_ || TerminationSignals::arrived();
}

} // namespace platform

// The back end's types: the application object owns the toolkit's state, whose type must be
// complete where it is destroyed.
#include "platform/widgets/Application.h"

#include "ApplicationTexts.h"
#include "BackEnd.h"
#include "Controls.h"
#include "platform/errors/ErrorMessage.h"
#include "platform/process/Console.h"
#include "platform/process/LibrarySearch.h"
#include "platform/process/Limits.h"
#include "platform/widgets/MessageBox.h"

namespace platform {

TApplication* Application = nullptr;

// The forms go before the toolkit that made their windows.
TApplication::~TApplication() {
    forms_.clear();
    Application = nullptr;
}

void PrepareProcess() {
    process::restrictLibrarySearch();
    process::ignoreFileSizeLimitSignal();
}

int WriteAnswer(const std::string& text) {
    console::write(console::Channel::Output, text);
    if (const std::error_code error = console::closeOutput()) {
        console::write(console::Channel::Error,
                       CommandName() + ": write error: " + error.message() + "\n");
        return 1;
    }
    return 0;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
    const bool isMainForm = forms_.empty();
    form->SetMainForm(isMainForm);
    if (isMainForm && WindowOf(*form))
        GiveApplicationIcon(*toolkit_, *form);
    forms_.push_back(std::move(form));
}

void TApplication::HandleException(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
    } catch (const std::exception& exception) {
        ShowException(ErrorMessage(exception, TCauseShown::No));
    }
}

void TApplication::ShowException(const std::string& message) {
    ShowMessageBox(MainForm(), ErrorBoxText(message), title_, TMessageBoxIcon::Error);
}

} // namespace platform

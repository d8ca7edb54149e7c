#pragma once

// The application object: it starts the toolkit, owns the forms, runs the event loop and shows
// every error that leaves an event handler.

#include "platform/errors/Exceptions.h"
#include "platform/widgets/Form.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TApplication {
public:
    // Starts the toolkit. Where no window can be shown (no display), says why on stderr and ends
    // the process with code 1.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Sets the application icon and lets the system's requests to end (a signal, the end of the
    // session) end the loop like closing the main window.
    void Initialize();

    // Tells the program's id ("org.example.Program"), by which the system knows this program's
    // windows and starts: on Linux it names the installed desktop entry (without ".desktop"), where
    // a Wayland desktop finds the program's name and icon; Windows reads those from the program
    // file, and the id names the hand-over of documents between the program's starts instead.
    void SetApplicationId(const std::string& applicationId);

    // Creates a form owned by the application; the first one created is the main form.
    template <class TFormClass>
    void CreateForm(TFormClass*& reference) {
        auto form = std::make_unique<TFormClass>();
        reference = form.get();
        AdoptForm(std::move(form));
    }

    // Shows the main form and runs the event loop until the main form is closed or the process
    // is told to end. Files named on the command line reach the main form as one drop once it is
    // shown. Returns the process's exit code: 0.
    int Run();

    // Gives text to the person who started the program, before any window exists and with no
    // display needed: on standard output (a terminal, a file, a pipe), or on Windows, when the
    // program was started with nowhere to write, on the console it was started from, or else in
    // a message box. Returns the exit code: 1 when the text could not be written.
    static int Answer(const std::string& text);

    // What the toolkit makes of the words before "--" on the command line, as the program's help
    // says it: one or more lines, each ending in a newline.
    static std::string ToolkitOptionsHelp();

    // Leaves the event loop, also from inside a modal dialog.
    void Terminate();
    // Whether the program has been asked to end (its main form closed, a signal, the end of the
    // session): a handler that works through many files stops before the next one. A signal is
    // seen here as soon as it has arrived, while the handler runs.
    bool Terminated() const;

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    const std::string& Title() const { return title_; }

    // The error display: shows the error in the error box, except the silent EAbort.
    void HandleException(std::exception_ptr error) noexcept;
    // Shows the error box, owned by the active window.
    void ShowException(const std::string& message);

    // The toolkit's own state, kept by the back end.
    class Toolkit;

private:
    void AdoptForm(std::unique_ptr<TForm> form);

    std::unique_ptr<Toolkit> toolkit_; // first, so that it outlives the forms
    std::string title_;
    std::vector<std::string> startupFiles_; // named on the command line
    std::vector<std::unique_ptr<TForm>> forms_;
    bool terminated_ = false;
};

// The one application object, set while it exists.
extern TApplication* Application;

// Runs an event handler. Errors must not cross the toolkit's event loop, so they stop here and
// go to the error display; the loop then goes on with the next event.
template <class Handler>
void CallHandler(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        Application->HandleException(std::current_exception());
    }
}

} // namespace platform

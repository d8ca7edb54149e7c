// The program: starts the application, creates the main window and runs until it is closed.

#include "CommandLine.h"
#include "platform/widgets/Application.h"
#include "window/Unit1.h"

int main(int argc, char* argv[]) {
    switch (startup::CommandRequest(argc, argv)) {
    case startup::TCommandRequest::ShowHelp:
        return platform::TApplication::Answer(startup::HelpText());
    case startup::TCommandRequest::ShowVersion:
        return platform::TApplication::Answer("quillmark " QUILLMARK_VERSION "\n");
    case startup::TCommandRequest::ShowWindow:
        break;
    }
    platform::TApplication application(argc, argv);
    // The main window, the first form created; the application owns it.
    Unit1::TForm1* Form1 = nullptr;
    try {
        platform::Application->SetApplicationId(QUILLMARK_APP_ID);
        platform::Application->Initialize();
        platform::Application->CreateForm(Form1);
    } catch (const std::exception& error) {
        platform::Application->ShowException(error.what());
        return 1;
    }
    return platform::Application->Run();
}

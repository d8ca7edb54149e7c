// The program: starts the application, creates the main window and runs until it is closed.

#include "Unit1.h"
#include "platform/widgets/Application.h"

int main(int argc, char* argv[]) {
    platform::TApplication application(argc, argv);
    try {
        platform::Application->SetDesktopEntry(QUILLMARK_APP_ID);
        platform::Application->Initialize();
        platform::Application->CreateForm(Unit1::Form1);
    } catch (const std::exception& error) {
        platform::Application->ShowException(error.what());
        return 1;
    }
    return platform::Application->Run();
}

#pragma once

// The main window: "Open" chooses and holds a source, "Convert" turns it into RTF beside it.

#include "conversion/SourceOperations.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/OpenDialog.h"

// The window is the program's one module, Unit1, as its design names it: its file, its target
// and its namespace keep that name, so that Unit1::TForm1 and Unit1::Form1 read as the design
// does. The layers under it are named for what they hold (conversion::, platform::).
namespace Unit1 {

class TForm1 : public platform::TForm {
public:
    explicit TForm1(platform::TComponent* Owner = nullptr,
                    const platform::FormMetrics& metrics = platform::FormMetrics::OfScreen());

    platform::TButton* Button1 = nullptr;
    platform::TButton* Button2 = nullptr;
    platform::TOpenDialog* OpenDialog1 = nullptr;

    void Button1Click(platform::TObject* Sender);
    void Button2Click(platform::TObject* Sender);
    void FormDropFiles(platform::TObject* Sender, const std::vector<std::string>& Files);

    // The source chosen with "Open", held until "Convert" or the next Open lets it go.
    conversion::TSourceOperations Operations;

private:
    void ShowModalMessage(const std::string& text);
};

} // namespace Unit1

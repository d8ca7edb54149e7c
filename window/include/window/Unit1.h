#pragma once

// The main window: "Open" chooses and holds a source, "Convert" turns it into RTF beside it.

#include "conversion/SourceOperations.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/OpenDialog.h"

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
    TSourceOperations Operations;

private:
    void ShowModalMessage(const std::string& text);
};

} // namespace Unit1

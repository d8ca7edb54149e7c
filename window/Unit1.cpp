#include "window/Unit1.h"

#include "platform/widgets/Application.h"
#include "platform/widgets/MessageBox.h"

namespace Unit1 {

TForm1::TForm1(platform::TComponent* Owner, const platform::FormMetrics& metrics)
    : TForm("TForm1", Owner) {
    Publish("Button1", Button1);
    Publish("Button2", Button2);
    Publish("OpenDialog1", OpenDialog1);
    Publish("Button1Click", &TForm1::Button1Click);
    Publish("Button2Click", &TForm1::Button2Click);
    Publish("FormDropFiles", &TForm1::FormDropFiles);
    ReadDefinition("TFORM1", metrics);
}

void TForm1::Button1Click(platform::TObject*) {
    if (OpenDialog1->Execute())
        Operations.Open(OpenDialog1->FileName);
}

void TForm1::Button2Click(platform::TObject*) {
    Operations.Convert([this](const std::string& text) { ShowModalMessage(text); });
}

// Each file as if it had been chosen in the Open dialog and Convert then pressed: the dialog offers
// it next time, a file that is not a document shows its message and the drop goes on, and an
// error ends the drop at that file, as it ends any handler. Once the program is asked to end (its
// window closed, the session ending, a signal as soon as it arrives), no further file is opened;
// the file under way is finished first.
void TForm1::FormDropFiles(platform::TObject* Sender, const std::vector<std::string>& Files) {
    for (const std::string& file : Files) {
        if (platform::Application->Terminated())
            break;
        OpenDialog1->FileName = file;
        Operations.Open(file);
        Button2Click(Sender);
    }
}

void TForm1::ShowModalMessage(const std::string& text) {
    platform::ShowMessageBox(this, text, platform::Application->Title(),
                             platform::TMessageBoxIcon::None);
}

} // namespace Unit1

#pragma once

// A window whose properties and components come from a stored definition. A form class names
// the components and handlers it expects (Publish…), then reads its definition; the definition
// decides which handler each event runs. The toolkit's window is built from what was read.

#include "platform/widgets/Button.h"
#include "platform/widgets/Components.h"
#include "platform/widgets/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FormDefinition;
struct FormDesign;

// What the form's layout is scaled to: the screen's density and the line height of a font.
struct FormMetrics {
    int pixelsPerInch = 96;
    std::function<int(const TFont&)> textHeight;

    // The screen's density and the font's real line height (ascent + descent), as the toolkit
    // measures them.
    static FormMetrics OfScreen();
};

enum class TFormColor { BtnFace, Window };

// What a definition says of a form, scaled to the screen at hand: what its window is built from.
struct TFormDescription {
    std::string Caption;
    int ClientWidth = 0, ClientHeight = 0;
    bool FixedSize = false; // bsSingle: the user cannot resize it
    bool SystemMenu = true, MinimizeBox = true, MaximizeBox = true;
    bool DesignedPosition =
        false; // poDesigned: at Left and Top; otherwise where the system puts it
    int Left = 0, Top = 0;
    TFormColor Color = TFormColor::BtnFace;
    TFont Font;
    int PixelsPerInch = 96;        // the screen density the layout is for
    std::string Icon;              // resource name; empty for the application's
    std::vector<TButton*> Buttons; // in tab order
};

class TForm : public TComponent {
public:
    // className is the form's class as its definition names it ("TForm1").
    explicit TForm(std::string className, TComponent* Owner = nullptr);
    ~TForm() override;

    // Shows the form and puts the focus on its first control in tab order.
    void Show();
    void SetMainForm(bool isMainForm) { isMainForm_ = isMainForm; }
    bool IsMainForm() const { return isMainForm_; }
    const TFormDescription& Description() const { return description_; }

    // Run when local files are dropped on the form's window. Without a handler the window takes
    // no drops.
    TDropFilesEvent OnDropFiles;
    // Runs OnDropFiles as a drop does: an error it raises ends at the error display. One drop at
    // a time: files dropped while a drop is handled, or once the program is ending, are refused.
    void DropFiles(const std::vector<std::string>& files);
    // Whether a drop would be taken now; the back end also refuses one while a dialog or a box
    // is up, as the window is then disabled.
    bool TakesDrops() const;

    // Lays the description and the buttons out again for a screen of another density, from the
    // form's design. The back end then moves its window's controls to match.
    void ScaleTo(const FormMetrics& metrics);
    // The form as its definition designs it, before any scaling; nullptr before it is read.
    const FormDesign* Design() const { return design_.get(); }

    // The toolkit's window, which the back end builds when the definition has been read.
    class Window;

protected:
    template <class Component>
    void Publish(const std::string& name, Component*& field) {
        components_[name] = [&field](TComponent* created) {
            field = dynamic_cast<Component*>(created);
            return field != nullptr;
        };
    }
    template <class FormClass>
    void Publish(const std::string& name, void (FormClass::*method)(TObject* Sender)) {
        handlers_[name] = [this, method](TObject* sender) {
            (static_cast<FormClass*>(this)->*method)(sender);
        };
    }
    template <class FormClass>
    void Publish(const std::string& name,
                 void (FormClass::*method)(TObject* Sender,
                                           const std::vector<std::string>& Files)) {
        dropHandlers_[name] = [this, method](TObject* sender,
                                             const std::vector<std::string>& files) {
            (static_cast<FormClass*>(this)->*method)(sender, files);
        };
    }

    // Builds the form from its definition in the resources; raises EFormDefinitionError when the
    // definition names a class, property, value or handler that does not exist.
    void ReadDefinition(const std::string& resourceName, const FormMetrics& metrics);
    void ReadDefinition(const FormDefinition& definition, const FormMetrics& metrics);

private:
    friend struct ToolkitParts;
    class Reader;
    void BuildWindow();

    std::string className_;
    bool isMainForm_ = false;
    bool handlingDrop_ = false;
    std::map<std::string, std::function<bool(TComponent*)>> components_;
    std::map<std::string, TNotifyEvent> handlers_;
    std::map<std::string, TDropFilesEvent> dropHandlers_;
    TFormDescription description_;
    std::unique_ptr<FormDesign> design_; // as the definition gave it, before scaling
    std::unique_ptr<Window> window_;
};

} // namespace platform

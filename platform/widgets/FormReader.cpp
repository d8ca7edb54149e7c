#include "FormDefinition.h"
#include "PropertyValues.h"
#include "Resources.h"
#include "Scaling.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/OpenDialog.h"

#include <algorithm>
#include <memory>
#include <set>

namespace platform {

using namespace properties;

// Reads one definition into its form: properties first, as stored, then the scaling to this
// screen. Everything is checked before the toolkit's window is built.
class TForm::Reader {
public:
    Reader(TForm& form, const FormMetrics& metrics)
        : form_(form), metrics_(metrics), description_(form.description_) {}

    void Read(const FormDefinition& definition) {
        if (definition.className != form_.className_)
            throw EFormDefinitionError("Error reading " + definition.name + ": it defines " +
                                       definition.className + ", not " + form_.className_);
        form_.Name = definition.name;
        applyProperties(definition.name, definition.properties, FormSetters());
        for (const ComponentDefinition& component : definition.components)
            ReadComponent(component);
        for (const auto& [name, bind] : form_.components_)
            if (!bound_.contains(name))
                throw EFormDefinitionError("Error reading " + definition.name + ": Component " +
                                           name + " is missing");
        std::stable_sort(buttons_.begin(), buttons_.end(), [](const TButton* a, const TButton* b) {
            return a->TabOrder < b->TabOrder;
        });
        description_.Buttons = buttons_;
        Scale();
    }

private:
    Setters FormSetters() {
        TFormDescription& d = description_;
        return {
            {"Left", [&d](const Value& v) { d.Left = toInt(v); }},
            {"Top", [&d](const Value& v) { d.Top = toInt(v); }},
            {"Caption", [&d](const Value& v) { d.Caption = toString(v); }},
            {"ClientWidth", [&d](const Value& v) { d.ClientWidth = toInt(v, 0); }},
            {"ClientHeight", [&d](const Value& v) { d.ClientHeight = toInt(v, 0); }},
            {"BorderStyle",
             [&d](const Value& v) {
                 d.FixedSize = toEnum(v, {"bsSingle", "bsSizeable"}) == "bsSingle";
             }},
            {"BorderIcons",
             [&d](const Value& v) {
                 const auto icons = toSet(v, {"biSystemMenu", "biMinimize", "biMaximize"});
                 d.SystemMenu = icons.contains("biSystemMenu");
                 d.MinimizeBox = icons.contains("biMinimize");
                 d.MaximizeBox = icons.contains("biMaximize");
             }},
            {"Position",
             [&d](const Value& v) {
                 d.DesignedPosition = toEnum(v, {"poDefaultPosOnly", "poDesigned"}) == "poDesigned";
             }},
            {"Color",
             [&d](const Value& v) {
                 d.Color = toEnum(v, {"clBtnFace", "clWindow"}) == "clBtnFace" ? TFormColor::BtnFace
                                                                               : TFormColor::Window;
             }},
            {"Font.Name", [&d](const Value& v) { d.Font.Name = toString(v); }},
            {"Font.Height",
             [&d](const Value& v) {
                 // Negative: the character height in pixels, the only form the layout relies on.
                 d.Font.Height = toInt(v);
                 if (d.Font.Height >= 0)
                     throw InvalidValue{};
             }},
            {"Font.Charset", [](const Value& v) { toEnum(v, {"DEFAULT_CHARSET"}); }},
            {"Font.Color", [](const Value& v) { toEnum(v, {"clWindowText"}); }},
            {"Font.Style",
             [&d](const Value& v) {
                 const auto style = toSet(v, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
                 d.Font.Bold = style.contains("fsBold");
                 d.Font.Italic = style.contains("fsItalic");
                 d.Font.Underline = style.contains("fsUnderline");
                 d.Font.StrikeOut = style.contains("fsStrikeOut");
             }},
            {"PixelsPerInch", [this](const Value& v) { designPixelsPerInch_ = toInt(v, 1); }},
            {"TextHeight", [this](const Value& v) { designTextHeight_ = toInt(v, 1); }},
            {"OnDropFiles",
             [this](const Value& v) {
                 form_.OnDropFiles =
                     BoundHandler(form_.dropHandlers_, form_.Name, "OnDropFiles", v);
             }},
            {"Icon",
             [&d](const Value& v) {
                 d.Icon = toString(v);
                 if (!IconResourceExists(d.Icon))
                     throw InvalidValue{};
             }},
        };
    }

    Setters ButtonSetters(TButton& button, const std::string& name) {
        TRect& r = button.BoundsRect;
        return {
            {"Left", [&r](const Value& v) { r = Bounds(toInt(v), r.Top, r.Width(), r.Height()); }},
            {"Top", [&r](const Value& v) { r = Bounds(r.Left, toInt(v), r.Width(), r.Height()); }},
            {"Width", [&r](const Value& v) { r.Right = r.Left + toInt(v); }},
            {"Height", [&r](const Value& v) { r.Bottom = r.Top + toInt(v); }},
            {"Caption", [&button](const Value& v) { button.Caption = toString(v); }},
            {"TabOrder", [&button](const Value& v) { button.TabOrder = toInt(v, 0); }},
            {"OnClick",
             [this, &button, name](const Value& v) {
                 button.OnClick = BoundHandler(form_.handlers_, name, "OnClick", v);
             }},
        };
    }

    static Setters OpenDialogSetters(TOpenDialog& dialog) {
        return {
            {"Filter", [&dialog](const Value& v) { dialog.Filter = toString(v); }},
            {"FilterIndex", [&dialog](const Value& v) { dialog.FilterIndex = toInt(v, 0); }},
            {"Options",
             [&dialog](const Value& v) {
                 const auto options = toSet(v, {"ofHideReadOnly", "ofEnableSizing"});
                 dialog.HideReadOnly = options.contains("ofHideReadOnly");
                 dialog.EnableSizing = options.contains("ofEnableSizing");
             }},
            {"OptionsEx",
             [&dialog](const Value& v) {
                 dialog.ShowPlacesBar = !toSet(v, {"ofExNoPlacesBar"}).contains("ofExNoPlacesBar");
             }},
        };
    }

    template <class Event>
    static Event BoundHandler(const std::map<std::string, Event>& handlers,
                              const std::string& component, const std::string& event,
                              const Value& value) {
        const std::string name = toString(value);
        const auto handler = handlers.find(name);
        if (handler == handlers.end())
            throw EFormDefinitionError("Error reading " + component + "." + event + ": Method " +
                                       name + " does not exist");
        return handler->second;
    }

    void ReadComponent(const ComponentDefinition& definition) {
        if (bound_.contains(definition.name))
            throw EFormDefinitionError("A component named " + definition.name + " already exists");
        TComponent* component = nullptr;
        if (definition.className == "TButton") {
            auto* button = new TButton(&form_);
            buttons_.push_back(button);
            component = button;
            applyProperties(definition.name, definition.properties,
                            ButtonSetters(*button, definition.name));
        } else if (definition.className == "TOpenDialog") {
            auto* dialog = new TOpenDialog(&form_);
            component = dialog;
            applyProperties(definition.name, definition.properties, OpenDialogSetters(*dialog));
        } else {
            throw EFormDefinitionError("Class " + definition.className + " not found");
        }
        component->Name = definition.name;
        if (const auto field = form_.components_.find(definition.name);
            field != form_.components_.end() && !field->second(component))
            throw EFormDefinitionError("Error reading " + definition.name + ": " +
                                       definition.className + " is not of the expected class");
        bound_.insert(definition.name);
    }

    void Scale() {
        auto design = std::make_unique<FormDesign>();
        design->pixelsPerInch = designPixelsPerInch_;
        design->textHeight = designTextHeight_;
        design->font = description_.Font;
        design->clientWidth = description_.ClientWidth;
        design->clientHeight = description_.ClientHeight;
        for (const TButton* button : buttons_)
            design->buttonBounds.push_back(button->BoundsRect);
        form_.design_ = std::move(design);
        form_.ScaleTo(metrics_);
    }

    TForm& form_;
    const FormMetrics& metrics_;
    TFormDescription& description_;
    std::set<std::string> bound_;
    std::vector<TButton*> buttons_;
    int designPixelsPerInch_ = 96, designTextHeight_ = 13;
};

void TForm::ReadDefinition(const std::string& resourceName, const FormMetrics& metrics) {
    ReadDefinition(ReadFormDefinition(resourceName), metrics);
}

void TForm::ReadDefinition(const FormDefinition& definition, const FormMetrics& metrics) {
    Reader(*this, metrics).Read(definition);
    BuildWindow();
}

} // namespace platform

#include "Form.h"
#include "OpenDialog.h"
#include "PropertyValues.h"
#include "Scaling.h"

#include <QFile>
#include <QFontDatabase>
#include <algorithm>

namespace platform {

using namespace properties;

namespace {

// Where the named font is missing, this one stands in: its line height at 11 pixels is 13, the
// same as the usual design font's, so a stored layout keeps its proportions.
constexpr char fallbackFontFamily[] = "DejaVu Sans";

} // namespace

// Reads one definition into its form: properties first, as stored, then the scaling to this
// screen, then what depends on the final sizes.
class TForm::Reader {
public:
    Reader(TForm& form, const TFormMetrics& metrics) : form_(form), metrics_(metrics) {}

    void Read(const TFormDefinition& definition) {
        if (definition.className != form_.className_)
            throw EFormDefinitionError(
                QStringLiteral("Error reading %1: it defines %2, not %3")
                    .arg(definition.name, definition.className, form_.className_));
        form_.setObjectName(definition.name);
        applyProperties(definition.name, definition.properties, FormSetters());
        for (const TComponentDefinition& component : definition.components)
            ReadComponent(component);
        for (const auto& [name, bind] : form_.components_)
            if (!bound_.contains(name))
                throw EFormDefinitionError(
                    QStringLiteral("Error reading %1: Component %2 is missing")
                        .arg(definition.name, name));
        ScaleAndSize();
        SetTabOrder();
    }

private:
    Setters FormSetters() {
        return {
            {"Left", [this](const QJsonValue& v) { left_ = toInt(v); }},
            {"Top", [this](const QJsonValue& v) { top_ = toInt(v); }},
            {"Caption", [this](const QJsonValue& v) { form_.setWindowTitle(toString(v)); }},
            {"ClientWidth", [this](const QJsonValue& v) { clientWidth_ = toInt(v, 0); }},
            {"ClientHeight", [this](const QJsonValue& v) { clientHeight_ = toInt(v, 0); }},
            {"BorderStyle",
             [this](const QJsonValue& v) {
                 fixedSize_ = toEnum(v, {"bsSingle", "bsSizeable"}) == u"bsSingle";
             }},
            {"BorderIcons",
             [this](const QJsonValue& v) {
                 borderIcons_ = toSet(v, {"biSystemMenu", "biMinimize", "biMaximize"});
             }},
            {"Position",
             [this](const QJsonValue& v) {
                 designedPosition_ = toEnum(v, {"poDefaultPosOnly", "poDesigned"}) == u"poDesigned";
             }},
            {"Color",
             [this](const QJsonValue& v) {
                 SetColor(toEnum(v, {"clBtnFace", "clWindow"}));
             }},
            {"Font.Name", [this](const QJsonValue& v) { fontName_ = toString(v); }},
            {"Font.Height",
             [this](const QJsonValue& v) {
                 // Negative: the character height in pixels, the only form the layout relies on.
                 fontHeight_ = toInt(v);
                 if (fontHeight_ >= 0)
                     throw InvalidValue{};
             }},
            {"Font.Charset", [](const QJsonValue& v) { toEnum(v, {"DEFAULT_CHARSET"}); }},
            {"Font.Color", [](const QJsonValue& v) { toEnum(v, {"clWindowText"}); }},
            {"Font.Style",
             [this](const QJsonValue& v) {
                 fontStyle_ = toSet(v, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
             }},
            {"PixelsPerInch", [this](const QJsonValue& v) { designPixelsPerInch_ = toInt(v, 1); }},
            {"TextHeight", [this](const QJsonValue& v) { designTextHeight_ = toInt(v, 1); }},
            {"Icon", [this](const QJsonValue& v) { SetIcon(toString(v)); }},
        };
    }

    Setters ButtonSetters(TButton& button, const QString& name) {
        auto edge = [&button](void (QRect::*set)(int)) {
            return [&button, set](const QJsonValue& v) {
                QRect geometry = button.geometry();
                (geometry.*set)(toInt(v));
                button.setGeometry(geometry);
            };
        };
        return {
            {"Left", edge(&QRect::moveLeft)},
            {"Top", edge(&QRect::moveTop)},
            {"Width", edge(&QRect::setWidth)},
            {"Height", edge(&QRect::setHeight)},
            {"Caption", [&button](const QJsonValue& v) { button.setText(toString(v)); }},
            {"TabOrder", [&button](const QJsonValue& v) { button.TabOrder = toInt(v, 0); }},
            {"OnClick",
             [this, &button, name](const QJsonValue& v) { button.OnClick = Handler(name, v); }},
        };
    }

    static Setters OpenDialogSetters(TOpenDialog& dialog) {
        return {
            {"Filter", [&dialog](const QJsonValue& v) { dialog.Filter = toString(v); }},
            {"FilterIndex", [&dialog](const QJsonValue& v) { dialog.FilterIndex = toInt(v, 0); }},
            {"Options",
             [&dialog](const QJsonValue& v) {
                 // Qt's dialog has no read-only check box, so ofHideReadOnly always holds.
                 dialog.EnableSizing =
                     toSet(v, {"ofHideReadOnly", "ofEnableSizing"}).contains("ofEnableSizing");
             }},
            {"OptionsEx",
             [&dialog](const QJsonValue& v) {
                 dialog.ShowPlacesBar = !toSet(v, {"ofExNoPlacesBar"}).contains("ofExNoPlacesBar");
             }},
        };
    }

    TNotifyEvent Handler(const QString& component, const QJsonValue& value) {
        const QString name = toString(value);
        const auto handler = form_.handlers_.find(name);
        if (handler == form_.handlers_.end())
            throw EFormDefinitionError(
                QStringLiteral("Error reading %1.OnClick: Method %2 does not exist")
                    .arg(component, name));
        return handler->second;
    }

    void ReadComponent(const TComponentDefinition& definition) {
        if (bound_.contains(definition.name))
            throw EFormDefinitionError(
                QStringLiteral("A component named %1 already exists").arg(definition.name));
        QObject* component = nullptr;
        if (definition.className == u"TButton") {
            auto* button = new TButton(&form_);
            button->setGeometry(0, 0, 75, 25);
            buttons_.push_back(button);
            component = button;
            applyProperties(definition.name, definition.properties,
                            ButtonSetters(*button, definition.name));
        } else if (definition.className == u"TOpenDialog") {
            auto* dialog = new TOpenDialog(&form_);
            component = dialog;
            applyProperties(definition.name, definition.properties, OpenDialogSetters(*dialog));
        } else {
            throw EFormDefinitionError(
                QStringLiteral("Class %1 not found").arg(definition.className));
        }
        component->setObjectName(definition.name);
        if (const auto field = form_.components_.find(definition.name);
            field != form_.components_.end() && !field->second(component))
            throw EFormDefinitionError(
                QStringLiteral("Error reading %1: %2 is not of the expected class")
                    .arg(definition.name, definition.className));
        bound_.insert(definition.name);
    }

    void SetColor(const QString& color) {
        QPalette palette = form_.palette();
        palette.setColor(QPalette::Window, color == u"clBtnFace" ? palette.color(QPalette::Button)
                                                                 : palette.color(QPalette::Base));
        form_.setPalette(palette);
        form_.setAutoFillBackground(true);
    }

    void SetIcon(const QString& resourceName) {
        const QString path = QStringLiteral(":/") + resourceName;
        if (!QFile::exists(path))
            throw InvalidValue{};
        form_.setWindowIcon(loadIcon(path));
    }

    // The font follows the screen's density; the layout then follows the font's line height,
    // each by edges rounded to whole pixels.
    void ScaleAndSize() {
        int height = fontHeight_;
        if (metrics_.pixelsPerInch != designPixelsPerInch_)
            height = MulDiv(height, metrics_.pixelsPerInch, designPixelsPerInch_);
        QFont font(QFontDatabase::hasFamily(fontName_) ? fontName_ : fallbackFontFamily);
        font.setPixelSize(std::max(1, -height));
        font.setBold(fontStyle_.contains("fsBold"));
        font.setItalic(fontStyle_.contains("fsItalic"));
        font.setUnderline(fontStyle_.contains("fsUnderline"));
        font.setStrikeOut(fontStyle_.contains("fsStrikeOut"));
        form_.setFont(font);

        const int textHeight = metrics_.textHeight(font);
        if (textHeight != designTextHeight_) {
            clientWidth_ = MulDiv(clientWidth_, textHeight, designTextHeight_);
            clientHeight_ = MulDiv(clientHeight_, textHeight, designTextHeight_);
            for (TButton* button : buttons_)
                button->setGeometry(ScaleEdges(button->geometry(), textHeight, designTextHeight_));
        }

        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_.contains("biSystemMenu"))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (borderIcons_.contains("biMinimize"))
            flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_.contains("biMaximize"))
            flags |= Qt::WindowMaximizeButtonHint;
        form_.setWindowFlags(flags);
        if (fixedSize_)
            form_.setFixedSize(clientWidth_, clientHeight_);
        else
            form_.resize(clientWidth_, clientHeight_);
        if (designedPosition_)
            form_.move(left_, top_);
    }

    void SetTabOrder() {
        std::stable_sort(buttons_.begin(), buttons_.end(), [](const TButton* a, const TButton* b) {
            return a->TabOrder < b->TabOrder;
        });
        for (std::size_t i = 1; i < buttons_.size(); ++i)
            QWidget::setTabOrder(buttons_[i - 1], buttons_[i]);
    }

    TForm& form_;
    const TFormMetrics& metrics_;
    QSet<QString> bound_;
    std::vector<TButton*> buttons_;
    int left_ = 0, top_ = 0, clientWidth_ = 0, clientHeight_ = 0;
    bool fixedSize_ = false, designedPosition_ = false;
    QSet<QString> borderIcons_{"biSystemMenu", "biMinimize", "biMaximize"};
    QString fontName_ = fallbackFontFamily;
    int fontHeight_ = -11;
    QSet<QString> fontStyle_;
    int designPixelsPerInch_ = 96, designTextHeight_ = 13;
};

void TForm::ReadDefinition(const QString& resourceName, const TFormMetrics& metrics) {
    ReadDefinition(ReadFormDefinition(resourceName), metrics);
}

void TForm::ReadDefinition(const TFormDefinition& definition, const TFormMetrics& metrics) {
    Reader(*this, metrics).Read(definition);
}

} // namespace platform

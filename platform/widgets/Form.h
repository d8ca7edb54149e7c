#pragma once

// A window whose properties and components come from a stored definition. A form class names
// the components and handlers it expects (Publish…), then reads its definition; the definition
// decides which handler each event runs.

#include "Button.h"
#include "FormDefinition.h"

#include <QIcon>
#include <QWidget>
#include <functional>
#include <map>

namespace platform {

// Reads a PNG icon from the resources.
QIcon loadIcon(const QString& path);

// What the form's layout is scaled to: the screen's density and the line height of a font.
struct TFormMetrics {
    int pixelsPerInch = 96;
    std::function<int(const QFont&)> textHeight;

    // The primary screen's logical density and the font's real line height (ascent + descent).
    static TFormMetrics OfScreen();
};

class TForm : public QWidget {
public:
    // className is the form's class as its definition names it ("TForm1").
    explicit TForm(QString className, QWidget* owner = nullptr);

    // Shows the form and puts the focus on its first control in tab order.
    void Show();
    void SetMainForm(bool isMainForm) { isMainForm_ = isMainForm; }

protected:
    template <class Component>
    void Publish(const QString& name, Component*& field) {
        components_[name] = [&field](QObject* created) {
            field = dynamic_cast<Component*>(created);
            return field != nullptr;
        };
    }
    template <class FormClass>
    void Publish(const QString& name, void (FormClass::*method)(QObject* Sender)) {
        handlers_[name] = [this, method](QObject* sender) {
            (static_cast<FormClass*>(this)->*method)(sender);
        };
    }

    // Builds the form from its definition in the resources; raises EFormDefinitionError when the
    // definition names a class, property, value or handler that does not exist.
    void ReadDefinition(const QString& resourceName, const TFormMetrics& metrics);
    void ReadDefinition(const TFormDefinition& definition, const TFormMetrics& metrics);

    void closeEvent(QCloseEvent* event) override;

private:
    class Reader;

    QString className_;
    bool isMainForm_ = false;
    std::map<QString, std::function<bool(QObject*)>> components_;
    std::map<QString, TNotifyEvent> handlers_;
};

} // namespace platform

#pragma once

// The file-open dialog: Qt's own widget dialog (not the desktop's), so that it looks and behaves
// the same on every desktop. It keeps the last confirmed name and filter entry and offers them
// again the next time.

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class QFileDialog;

namespace platform {

struct TFilterEntry;

class TOpenDialog : public QObject {
public:
    explicit TOpenDialog(QWidget* owner);

    // Longest name, in bytes of the system's file name encoding, that the dialog hands back; a
    // longer one counts as a cancelled dialog.
    static constexpr std::size_t MaxFileNameBytes = 259;

    QString Filter;            // "description|pattern|…"
    int FilterIndex = 1;       // 1-based entry of Filter shown first
    std::string FileName;      // last confirmed full path, as the system spells it
    bool EnableSizing = true;  // the user may resize the dialog
    bool ShowPlacesBar = true; // the list of places beside the folder view

    // Shows the dialog modally. True when the user confirmed a name, which is then in FileName
    // with the filter entry chosen in FilterIndex; false, with both unchanged, otherwise.
    bool Execute();

private:
    void Prepare(QFileDialog& dialog, const std::vector<TFilterEntry>& entries) const;
};

} // namespace platform

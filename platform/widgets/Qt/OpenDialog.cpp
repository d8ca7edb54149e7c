/*
 * Shows Qt's file dialog with the settings of a TOpenDialog and writes the user's choice back to
 * it. Execute parses the filter once; prepare fills the dialog from those entries, and afterwards
 * the same entries serve to interpret the selected row. This relies on row i of the type list
 * standing for entry i, which is why the counts are compared before the rows are used.
 */
#include "platform/widgets/OpenDialog.h"

#include "Controls.h"
#include "FileDialogParts.h"
#include "NameMasks.h"
#include "OpenDialogFilter.h"
#include "PlacedOnShow.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>

namespace platform {

namespace {

void prepare(const TOpenDialog& d, QFileDialog& dialog, const std::vector<FilterEntry>& entries) {
    // A native dialog would lack the child widgets that FileTypeComboOf and PlacesBarOf look for.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name typed need not exist: opening it then reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);

    QStringList qtFilters;
    for (const FilterEntry& entry : entries)
        qtFilters << QStringLiteral("%1 (%2)").arg(
            QString::fromStdString(entry.description).simplified(),
            QtNameMasks(entry.masks).join(u' '));
    if (!qtFilters.isEmpty()) {
        dialog.setNameFilters(qtFilters);
        // FilterIndex counts from 1: with three filters, 3 selects qtFilters[2], while 0 or 4
        // falls back to the first.
        const int index =
            d.FilterIndex >= 1 && d.FilterIndex <= qtFilters.size() ? d.FilterIndex : 1;
        dialog.selectNameFilter(qtFilters[index - 1].simplified());
        // Qt shows its own simplified filter strings; the descriptions are shown as written.
        if (QComboBox* combo = FileTypeComboOf(dialog); combo && combo->count() == qtFilters.size())
            for (int i = 0; i < combo->count(); ++i)
                combo->setItemText(
                    i, QString::fromStdString(entries[static_cast<std::size_t>(i)].description));
    }
    // decodeName here and encodeName in Execute convert between the file system's bytes and Qt's
    // text.
    if (!d.FileName.empty())
        dialog.selectFile(QFile::decodeName(d.FileName.c_str()));
    if (!d.ShowPlacesBar)
        if (QWidget* placesBar = PlacesBarOf(dialog))
            placesBar->hide();
}

} // namespace

bool TOpenDialog::Execute() {
    const auto* form = dynamic_cast<const TForm*>(Owner());
    QWidget* owner = form ? WidgetOf(*form) : nullptr;
    QFileDialog dialog(OwnerWindow(form));
    const std::vector<FilterEntry> entries = ParseFilter(Filter);
    prepare(*this, dialog, entries);
    PlacedOnShow placement(owner, !EnableSizing);
    dialog.installEventFilter(&placement);

    // On cancel, FileName and FilterIndex keep their previous values.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
    // Typing a mask into the name field replaces Qt's filter list; the entry then stays as it was.
    const QComboBox* combo = FileTypeComboOf(dialog);
    // Rows count from 0, so the first one is stored as 1.
    if (combo && static_cast<std::size_t>(combo->count()) == entries.size())
        FilterIndex = combo->currentIndex() + 1;
    return true;
}

} // namespace platform

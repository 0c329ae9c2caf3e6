// Asking the user for one folder, in Qt's own dialog so that the accept label and hidden files can be set.
#include "app/settings/FolderPicker.h"

#include "core/model/NearestFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>

namespace vireko::FolderPicker {

std::optional<QString> choose(const QString& prompt, const std::optional<QString>& message,
                              const std::optional<QString>& start, bool showHidden)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setWindowTitle(prompt);
    if (message) {
        // Above the file list, as a short explanation of what to pick.
        auto* label = new QLabel(*message, &dialog);
        label->setWordWrap(true);
        if (auto* layout = dialog.layout()) {
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
            } else {
                layout->addWidget(label);
            }
        }
    }
    if (start) dialog.setDirectory(nearestExistingFolder(*start));
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (showHidden) filters |= QDir::Hidden;
    dialog.setFilter(filters);
    // No making of new folders from the dialog.
    if (auto* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton"))) newFolder->hide();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::cleanPath(chosen.first());
}

}  // namespace vireko::FolderPicker

// The Files pane.
#include "app/settings/FilesPane.h"

namespace vireko {

// Built on the first call and then shared, so references to its rows stay valid. The order here is
// the order of the switches in the pane, and a kind left out gets no switch.
const std::vector<FilesPane::KindRow>& FilesPane::kinds()
{
    static const std::vector<KindRow> rows{
        {ShelfItemKind::image, QStringLiteral("Images"),
         QStringLiteral("PNG, JPEG, GIF, WebP, HEIC and SVG")},
        {ShelfItemKind::html, QStringLiteral("Web pages"),
         QStringLiteral("HTML files, such as mockups and previews")},
        {ShelfItemKind::pdf, QStringLiteral("PDFs"), QStringLiteral("PDF documents")},
        {ShelfItemKind::document, QStringLiteral("Documents"),
         QStringLiteral("Word, Excel, PowerPoint, Pages, Numbers and Keynote")},
        {ShelfItemKind::video, QStringLiteral("Video"), QStringLiteral("MP4, MOV and WebM")},
        {ShelfItemKind::audio, QStringLiteral("Audio"), QStringLiteral("MP3, WAV and M4A")},
        {ShelfItemKind::artifact, QStringLiteral("Published artifacts"),
         QStringLiteral("Pages Claude publishes to claude.ai")},
    };
    return rows;
}

FilesPane::FilesPane(SettingsAdapter& settings, QWidget* parent) : PaneView(settings, parent)
{
    FormSection* types = form_->section(QStringLiteral("Show these file types"));
    for (const KindRow& row : kinds()) {
        auto* toggle = types->add(new SettingToggle(row.title, row.detail));
        kindRows_[row.kind] = toggle;
        // A copy of the kind alone, so the handler holds a plain value and not the loop's
        // reference.
        const ShelfItemKind kind = row.kind;
        connect(toggle->toggle(), &QAbstractButton::toggled, this, [this, kind](bool on) {
            // Adds or removes just this one kind, leaving the others as stored, including a kind
            // that has no row here.
            edit([kind, on](Preferences& p) {
                if (on)
                    p.fileKinds.insert(kind);
                else
                    p.fileKinds.erase(kind);
            });
        });
    }

    FormSection* extra = form_->section();
    extras_ = new QLineEdit;
    extras_->setAccessibleName(QStringLiteral("Extra extensions"));
    extras_->setPlaceholderText(QStringLiteral("md, csv"));
    extras_->setFixedWidth(160);
    extra->add(new SettingRow(
        QStringLiteral("Extra extensions"),
        QStringLiteral("Adds more file types to the shelf by extension, separated by commas."), extras_));
    // Every edit stores the parsed list; the field keeps the text as typed until the pane is shown again.
    connect(extras_, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QStringList parsed = Preferences::parseExtensions(text);
        // The list is captured by reference, which is enough only as long as edit() runs the
        // closure before it returns.
        edit([&parsed](Preferences& p) { p.extraExtensions = parsed; });
    });

    FormSection* project = form_->section();
    project_ = project->add(new SettingToggle(
        QStringLiteral("Skip files from the project folder"),
        QStringLiteral(
            "Images Claude reads and Artifacts it publishes from files already in your project.")));
    connect(project_->toggle(), &QAbstractButton::toggled, this,
            [this](bool on) { edit([on](Preferences& p) { p.outsideProjectOnly = on; }); });

    // The handler is already connected, so filling the empty field with a stored list runs it once
    // and stores the list parsed from the joined text. What join() writes must therefore parse
    // back to the same extensions.
    extras_->setText(settings_.prefs().extraExtensions.join(QStringLiteral(", ")));
    watch();
}

// Replaces the text as typed with the stored list each time the pane is shown, so a list of md and
// csv reads "md, csv" however it was spaced when entered.
void FilesPane::showEvent(QShowEvent* event)
{
    extras_->setText(settings_.prefs().extraExtensions.join(QStringLiteral(", ")));
    PaneView::showEvent(event);
}

// Brings the switches in line with the preferences but leaves the extensions field alone.
// Rewriting it here could change the text under the user's hands: a half-typed "md," would lose
// its comma, since the joined list has separators only between entries.
void FilesPane::refresh()
{
    const Preferences& p = settings_.prefs();
    // Goes over every switch and not just the kinds in the set, so that a kind removed elsewhere
    // is switched off too.
    for (auto& [kind, row] : kindRows_)
        row->setOn(p.fileKinds.count(kind) != 0);
    project_->setOn(p.outsideProjectOnly);
}

}  // namespace vireko

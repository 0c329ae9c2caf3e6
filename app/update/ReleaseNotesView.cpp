/*
 * Lays out one release as a column: a header with version and date, then a block for each group
 * with its label and bulleted notes. All text is built in the constructor from the release, so a
 * changed release needs a new view. Texts share one left edge, set by bulletWidth.
 */
#include "app/update/ReleaseNotesView.h"

#include "app/update/UpdateLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vireko {

using namespace UpdateLayout;

ReleaseNotesView::ReleaseNotesView(const UpdateFeed::Release& release, QWidget* parent)
    : QWidget(parent), release_(release)
{
    // The labels are made without a parent here; they become children of this view, and are
    // deleted with it, once their layouts are attached to this column.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(noteGap);

    // The version line and group labels start where the note texts do, after the bullet column.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(bulletWidth, 0, 0, 0);
    header->setSpacing(noteGap);
    QLabel* version = label(release.version, 13, QFont::DemiBold);
    version->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(version);
    // Without a date the version stands alone in the header.
    if (release.date) {
        QLabel* date = label(*release.date, 12);
        setColor(date, tertiary(this));
        header->addWidget(date);
    }
    // The stretch takes the spare width, keeping version and date together on the left.
    header->addStretch();
    column->addLayout(header);

    auto* groups = new QVBoxLayout;
    groups->setSpacing(groupGap);
    for (const UpdateFeed::Release::Group& group : release.groups) {
        auto* block = new QVBoxLayout;
        block->setSpacing(6);
        // A group with an empty label shows just its notes, with no gap where the heading would
        // be.
        if (!group.label.isEmpty()) {
            QLabel* heading = label(group.label, 12, QFont::DemiBold);
            heading->setContentsMargins(bulletWidth, 0, 0, 0);
            heading->setAccessibleDescription(QStringLiteral("heading"));
            setColor(heading, secondary(this));
            block->addWidget(heading);
        }
        for (const QString& note : group.notes) {
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            QLabel* bullet = label(QStringLiteral("\u2022"), 13);
            // The fixed width keeps wrapped lines of a note clear of the bullet and in line with
            // the header, which is indented by the same amount.
            bullet->setFixedWidth(bulletWidth);
            bullet->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            setColor(bullet, secondary(this));
            QLabel* text = label(note, 13);
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            // Top alignment holds the bullet at the first line when the note wraps over several.
            row->addWidget(bullet, 0, Qt::AlignTop);
            row->addWidget(text, 1);
            block->addLayout(row);
        }
        groups->addLayout(block);
    }
    column->addLayout(groups);
}

}  // namespace vireko

#include "app/update/UpdateView.h"

#include "app/update/ReleaseNotesView.h"
#include "app/update/UpdateController.h"
#include "app/update/UpdateLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireko {

using namespace UpdateLayout;

namespace {

// The notes box: the text background with a hairline border on a rounded rectangle.
class NotesBox : public QScrollArea {
public:
    explicit NotesBox(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(u"notesBox"_s);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFixedHeight(notesHeight);
        setAccessibleName(u"Release notes"_s);
        const QColor border = palette().color(QPalette::Mid);
        setStyleSheet(
            u"#notesBox { background: %1; border: 1px solid %2; border-radius: %3px; }"
            "#notesBox > QWidget > QWidget { background: transparent; }"_s.arg(
                palette().color(QPalette::Base).name(), border.name(), QString::number(corner)));
    }
};

}  // namespace

UpdateView::UpdateView(UpdateController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    setFixedWidth(releaseWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(padding, padding + small, padding, padding);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(int(section - iconInset + 0.5));
    header->addWidget(new IconView(this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(titleGap);
    headline_ = label({}, 13, QFont::Bold, this);
    running_ = label(u"You have "_s + controller->appVersion() + u'.', 12, QFont::Normal, this);
    setColor(running_, secondary(this));
    titles->addWidget(headline_);
    titles->addWidget(running_);
    header->addLayout(titles, 1);
    outer->addLayout(header);

    notesSlot_ = new QVBoxLayout;
    notesSlot_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(notesSlot_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, buttonsTop, 0, 0);
    buttons->setSpacing(small);
    skip_ = new QPushButton(u"Skip This Version"_s, this);
    later_ = new QPushButton(u"Later"_s, this);
    install_ = new QPushButton(u"Install"_s, this);
    install_->setDefault(true);
    install_->setAutoDefault(true);
    buttons->addWidget(skip_);
    buttons->addStretch(1);
    buttons->addSpacing(notesPadding - small);
    buttons->addWidget(later_);
    buttons->addWidget(install_);
    outer->addLayout(buttons);

    connect(skip_, &QPushButton::clicked, controller, &UpdateController::skip);
    connect(later_, &QPushButton::clicked, controller, &UpdateController::later);
    connect(install_, &QPushButton::clicked, controller, &UpdateController::download);
    connect(controller, &UpdateController::phaseChanged, this, &UpdateView::refresh);
    refresh();
}

void UpdateView::refresh()
{
    const auto& phase = controller_->phase();
    const bool available = phase && phase->kind == UpdateController::Phase::Kind::available && phase->feed;
    headline_->setText(available ? u"Vireko "_s + phase->feed->version + u" is available"_s : QString());
    rebuildNotes();
}

void UpdateView::rebuildNotes()
{
    if (notes_) {
        notesSlot_->removeWidget(notes_);
        delete notes_;
        notes_ = nullptr;
        changelog_ = nullptr;
    }
    const QList<UpdateFeed::Release> releases = controller_->newReleases();
    if (releases.isEmpty()) return;

    notes_ = new QWidget(this);
    auto* column = new QVBoxLayout(notes_);
    column->setContentsMargins(0, section, 0, 0);
    column->setSpacing(small);

    auto* title = new QHBoxLayout;
    title->addWidget(label(u"What's new"_s, 12, QFont::DemiBold, notes_), 0, Qt::AlignBaseline);
    title->addStretch(1);
    title->addSpacing(notesPadding);
    if (controller_->changelogURL()) {
        auto* link = new QToolButton(notes_);
        link->setText(u"Full changelog"_s);
        link->setIcon(QIcon(u":/vireko/icons/arrow-up-right.svg"_s));
        link->setIconSize(QSize(10, 10));
        link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        link->setLayoutDirection(Qt::RightToLeft);  // the arrow after the text
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(UpdateLayout::font(12));
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
        link->setPalette(palette);
        connect(link, &QToolButton::clicked, controller_, &UpdateController::openChangelog);
        title->addWidget(link, 0, Qt::AlignBaseline);
        changelog_ = link;
    }
    column->addLayout(title);

    auto* box = new NotesBox(notes_);
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(notesPadding, notesPadding, notesPadding + small, notesPadding);
    list->setSpacing(releaseGap);
    for (const UpdateFeed::Release& release : releases)
        list->addWidget(new ReleaseNotesView(release, content));
    list->addStretch(1);
    box->setWidget(content);
    column->addWidget(box);
    notesSlot_->addWidget(notes_);
}

}  // namespace vireko

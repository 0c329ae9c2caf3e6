/*
 * Shows one line of status, a progress bar and a single button for the controller's current phase.
 * The view keeps no phase of its own: phaseChanged leads to refresh(), which reads the phase again
 * and sets each widget from it. Clicks go straight to the controller's install() and dismiss(),
 * and the view changes only when the next signal arrives.
 */
#include "app/update/UpdateStatusView.h"

#include "app/update/UpdateController.h"
#include "app/update/UpdateLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vireko {

using namespace UpdateLayout;

UpdateStatusView::UpdateStatusView(UpdateController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    setFixedWidth(statusWidth);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(padding, padding, padding, padding);
    // 16 - 6.25 + 0.5 truncates to 10. The icon's own margin on its trailing side makes up the
    // rest of the 16.
    outer->setSpacing(int(section - iconInset + 0.5));
    outer->addWidget(new IconView(this), 0, Qt::AlignTop);

    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(section);
    auto* line = new QVBoxLayout;
    line->setContentsMargins(0, small, 0, 0);
    line->setSpacing(notesPadding);
    status_ = label({}, 13, QFont::Bold, this);
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    line->addWidget(status_);
    line->addWidget(progress_);
    trailing->addLayout(line);

    install_ = new QPushButton(u"Install and Relaunch"_s, this);
    install_->setDefault(true);
    cancel_ = new QPushButton(u"Cancel"_s, this);
    cancel_->setShortcut(Qt::Key_Escape);
    // Both buttons are in the column, but refresh() shows one at a time and a hidden widget takes
    // no room in the layout.
    trailing->addWidget(install_, 0, Qt::AlignRight);
    trailing->addWidget(cancel_, 0, Qt::AlignRight);
    outer->addLayout(trailing, 1);

    connect(install_, &QPushButton::clicked, controller, &UpdateController::install);
    connect(cancel_, &QPushButton::clicked, controller, &UpdateController::dismiss);
    connect(controller, &UpdateController::phaseChanged, this, &UpdateStatusView::refresh);
    // The phase may have been set before this view connected, so the first state is read here.
    refresh();
}

void UpdateStatusView::refresh()
{
    using Kind = UpdateController::Phase::Kind;
    const auto& phase = controller_->phase();
    // An empty phase never equals a Kind, so it falls through to the checking text with Cancel
    // enabled, as does any kind not named below.
    const std::optional<Kind> kind = phase ? std::optional(phase->kind) : std::nullopt;
    if (kind == Kind::ready) {
        status_->setText(u"Ready to Install"_s);
        progress_->setRange(0, 1);
        progress_->setValue(1);
    } else {
        status_->setText(kind == Kind::downloading  ? u"Downloading update…"_s
                         : kind == Kind::installing ? u"Installing update…"_s
                                                    : u"Checking for updates…"_s);
        // A range of 0 to 0 turns the bar into a busy indicator; no byte count reaches this view.
        progress_->setRange(0, 0);
    }
    install_->setVisible(kind == Kind::ready);
    cancel_->setVisible(kind != Kind::ready);
    // Cancel stays visible but greyed while installing, so dismiss() can't be reached from this
    // button then.
    cancel_->setEnabled(kind != Kind::installing);
}

}  // namespace vireko

// The Folders pane.
#include "app/settings/FoldersPane.h"

#include "app/settings/FolderPicker.h"
#include "app/settings/SettingsStyle.h"
#include "core/engine/EngineConfig.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>

namespace vireko {

namespace {

// Builds the settings page for the agent's two folders and for the watched ones. Clicks write to
// the settings, and refresh() reads them back into the rows, notices and list, so the page shows
// stored values rather than its own copy. A FolderRow runs its folder check on a separate thread
// pool and gets the result through a call queued to the GUI thread. Its flags, generation counters
// and status are touched on the GUI thread alone and need no lock. The constant is in seconds, so
// it is multiplied by 1000 for the timer.
constexpr int statusSeconds = 60;

// Expands a lone ~ or a leading ~/ and returns other paths unchanged, including ~other/x. mid(1)
// drops the tilde but keeps the slash: with the home /home/u, ~/docs becomes /home/u/docs.
QString expandedTilde(const QString& path)
{
    if (path == QStringLiteral("~")) return QDir::homePath();
    if (path.startsWith(QStringLiteral("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

bool existsAtAll(const QString& path)
{
    // lstat looks at the entry itself and does not follow a link, so a link whose target is gone
    // still counts as existing. Any failure of the call counts as not existing.
    struct stat info {};
    return ::lstat(QFile::encodeName(expandedTilde(path)).constData(), &info) == 0;
}

// The line under a row that says why a chosen folder was not taken.
QWidget* notice(QLabel*& text)
{
    auto* box = new QWidget;
    box->setProperty("attached", true);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 0, 12, 9);
    layout->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(SettingsIcons::tinted(QStringLiteral("info"), 13, SettingsColors::orange(), 2.0));
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The label goes back through the reference parameter so that the caller can set its text
    // later; the layout makes it a child of the returned box, which owns it.
    text = secondaryLabel({}, 11);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return box;
}

}  // namespace

// The base class is constructed before the members, so it gets an empty widget as its control; the
// body then fills that widget with the two buttons through control().
FolderRow::FolderRow(const QString& title, QWidget* parent)
    : SettingRow(title, std::nullopt, new QWidget, parent),
      dot_(new QLabel),
      text_(new ElidedLabel),
      statusText_(new QLabel),
      reset_(new QPushButton(QStringLiteral("Use Default"))),
      change_(new QPushButton(QStringLiteral("Change…")))
{
    auto* line = new QWidget;
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(5);
    QFont small = text_->font();
    small.setPixelSize(11);
    text_->setFont(small);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, SettingsColors::secondaryText());
    text_->setPalette(palette);
    // The path gives way when the row is short of room; the status is always read whole.
    statusText_->setFont(small);
    statusText_->setPalette(palette);
    statusText_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    dot_->setFixedSize(7, 7);
    lineLayout->addWidget(dot_, 0, Qt::AlignVCenter);
    lineLayout->addWidget(text_, 0);
    lineLayout->addWidget(statusText_, 0);
    lineLayout->addStretch(1);
    labelColumn_->addWidget(line);

    auto* controls = new QHBoxLayout(control());
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    controls->addWidget(reset_);
    controls->addWidget(change_);

    // Sets the interval without starting the timer. It starts when the row is shown, or when a
    // visible row gets a new folder.
    timer_.setInterval(statusSeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, &FolderRow::check);
    showStatus();
}

void FolderRow::setFolder(const QString& path, bool overridden)
{
    // Done before the early return, because the override can change while the path stays the same,
    // as when the user picks the folder that is also the default.
    reset_->setVisible(overridden);
    if (path == path_) return;
    path_ = path;
    // A counter tells more than comparing paths would: after a change from A to B and back to A, a
    // result from the first A carries an older number and is dropped.
    ++generation_;
    showStatus();
    // A hidden row waits for showEvent() to check. In a visible one, start() also restarts a
    // running interval, so the next timed check comes a full interval after this one.
    if (isVisible()) {
        check();
        timer_.start();
    }
}

void FolderRow::check()
{
    // If the running check is for generation 4 and the row now shows 5, again_ becomes true and
    // the completion starts another check. A timer tick for the same generation adds nothing, and
    // the || keeps a request made earlier.
    if (running_) {
        // The running check reports this folder's status soon enough; another folder's check follows it.
        again_ = again_ || generation_ != checkedGeneration_;
        return;
    }
    running_ = true;
    again_ = false;
    checkedGeneration_ = generation_;
    const quint64 generation = generation_;
    // The row can be deleted while its check is still running. The worker therefore carries a
    // guarded pointer and a copy of the path, and the pointer is not dereferenced until the call
    // is back on the GUI thread.
    QPointer<FolderRow> row(this);
    const QString path = path_;
    // The function, or else listable, is copied here so that the worker reads no member of the
    // row.
    auto run = statusCheck;
    if (!run)
        run = [listable = listable](const QString& folder) {
            return PaneRules::folderStatus(folder, Date::now(), listable);
        };
    checks().start([row, generation, path, run = std::move(run)] {
        PaneRules::FolderStatus status = run(path);
        // The call is queued on the application object, which lives in the GUI thread and does not
        // depend on the row still existing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [row, generation, status] {
                if (!row) return;
                row->running_ = false;
                // A check of a folder no longer shown is dropped, and the shown one is checked now.
                if (row->generation_ == generation) {
                    row->status_ = status;
                    row->showStatus();
                }
                // running_ has to be false by now, or check() would return at its guard. A hidden
                // row starts nothing here, since showEvent() checks when it is shown again.
                if (row->again_ && row->isVisible()) row->check();
            },
            Qt::QueuedConnection);
    });
}

// Creates one pool on first use and shares it among the rows. It is never deleted: the destructor
// of a QThreadPool waits for its running work, so destroying it at exit could hang on a disk that
// does not answer. With four checks blocked, a fifth waits in the queue.
QThreadPool& FolderRow::checks()
{
    // Each row runs at most one check at a time; the pane shows a few rows.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(4);
        return made;
    }();
    return *pool;
}

void FolderRow::showStatus()
{
    text_->setText(PaneRules::abbreviatedPath(path_));
    statusText_->setText(status_ ? QStringLiteral("· ") + status_->text : QString());
    statusText_->setVisible(status_.has_value());
    text_->setToolTip(path_);
    // The dot is painted on 14 by 14 pixels and marked with a ratio of 2 only after painting, so
    // the drawing uses plain pixel coordinates and the result fills the 7 by 7 label. Without a
    // status it stays transparent.
    QPixmap dot(14, 14);
    dot.fill(Qt::transparent);
    if (status_) {
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(status_->found ? SettingsColors::green() : SettingsColors::orange());
        p.drawEllipse(QRectF(0, 0, 14, 14));
    }
    dot.setDevicePixelRatio(2.0);
    dot_->setPixmap(dot);
}

void FolderRow::showEvent(QShowEvent* event)
{
    SettingRow::showEvent(event);
    check();
    timer_.start();
}

// Stops the timer but not a check already running; its result is still stored if the folder has
// not changed.
void FolderRow::hideEvent(QHideEvent* event)
{
    timer_.stop();
    SettingRow::hideEvent(event);
}

FoldersPane::FoldersPane(SettingsAdapter& settings, Env::Environment env, QWidget* parent)
    : PaneView(settings, parent), env_(std::move(env))
{
    // The click handlers read this member when they run, so a replacement set after construction
    // takes effect.
    choose = FolderPicker::choose;

    FormSection* agent = form_->section(QStringLiteral("Claude Code's folders"));
    sessions_ = agent->add(new FolderRow(QStringLiteral("Sessions")));
    QWidget* sessionsBox = agent->add(notice(sessionsNotice_));
    scratch_ = agent->add(new FolderRow(QStringLiteral("Scratchpads")));
    QWidget* scratchBox = agent->add(notice(scratchNotice_));
    // The label remembers its surrounding box so that refresh() can hide the icon and margins
    // together with the text.
    sessionsNotice_->setProperty("box", QVariant::fromValue<QObject*>(sessionsBox));
    scratchNotice_->setProperty("box", QVariant::fromValue<QObject*>(scratchBox));
    agent->setFooter(
        QStringLiteral("Change these only if CLAUDE_CONFIG_DIR or CLAUDE_CODE_TMPDIR moved Claude Code's "
                       "files. For Sessions, choose ~/.claude or its projects folder."));

    connect(sessions_->changeButton(), &QPushButton::clicked, this, [this] {
        // The paths are worked out at the click, so the dialog starts from the current
        // preferences. It opens at claudeHome, although the row displays projectsRoot().
        const VirekoPaths paths = EngineConfig::make(settings_.prefs(), env_).paths;
        if (auto chosen =
                choose(QStringLiteral("Use Folder"), FolderPicker::sessionsMessage, paths.claudeHome, true))
            settings_.settings().useClaudeHome(*chosen);
    });
    connect(sessions_->resetButton(), &QPushButton::clicked, this, [this] {
        edit([](Preferences& p) { p.claudeHome.reset(); });
        // The notice is about a folder chosen earlier, so it is cleared along with the override.
        settings_.settings().setSessionsNotice(std::nullopt);
    });
    connect(scratch_->changeButton(), &QPushButton::clicked, this, [this] {
        const VirekoPaths paths = EngineConfig::make(settings_.prefs(), env_).paths;
        if (auto chosen =
                choose(QStringLiteral("Use Folder"), FolderPicker::scratchMessage, paths.scratchRoot, true))
            settings_.settings().useScratchRoot(*chosen);
    });
    connect(scratch_->resetButton(), &QPushButton::clicked, this, [this] {
        edit([](Preferences& p) { p.scratchRoot.reset(); });
        settings_.settings().setScratchNotice(std::nullopt);
    });

    FormSection* watched = form_->section(QStringLiteral("Watched folders"));
    auto* listBox = new QWidget;
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(10, 10, 10, 8);
    listLayout->setSpacing(4);
    list_ = new QListWidget;
    list_->setFixedHeight(118);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAlternatingRowColors(false);
    list_->setFrameShape(QFrame::StyledPanel);
    // A child of the viewport outside any layout, so it lies over the list and refresh() has to
    // set its geometry.
    empty_ = secondaryLabel(QStringLiteral("No watched folders"), 12, list_->viewport());
    empty_->setAlignment(Qt::AlignCenter);
    listLayout->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    auto makeButton = [](const QString& symbol, const QString& help, const QString& name) {
        auto* button = new QToolButton;
        button->setAutoRaise(true);
        button->setIcon(SettingsIcons::icon(symbol, SettingsColors::primaryText(), 14));
        button->setFixedSize(22, 18);
        button->setToolTip(help);
        button->setAccessibleName(name);
        return button;
    };
    add_ = makeButton(QStringLiteral("plus"), QStringLiteral("Add a folder"), QStringLiteral("Add Folder"));
    remove_ = makeButton(QStringLiteral("minus"), QStringLiteral("Remove the selected folder"),
                         QStringLiteral("Remove Folder"));
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    listLayout->addLayout(buttons);
    watched->add(listBox);
    watched->setFooter(
        QStringLiteral("Files saved in these folders show on the shelf, starting with the last 10 minutes of "
                       "a folder you add."));

    connect(add_, &QToolButton::clicked, this, &FoldersPane::addFolder);
    connect(remove_, &QToolButton::clicked, this, &FoldersPane::removeSelected);
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // A null item leaves selection_ as it was. The selection is kept as a path, not a row
        // number, so it survives a rebuild of the list.
        if (item) selection_ = item->data(Qt::UserRole).toString();
        updateRemove();
    });
    watch();
}

void FoldersPane::addFolder()
{
    auto chosen = choose(QStringLiteral("Watch Folder"), std::nullopt, std::nullopt, false);
    if (!chosen) return;
    settings_.settings().addWatchedFolder(*chosen);
    // Set before refresh(), which looks this path up in the stored list and makes its row current.
    selection_ = *chosen;
    refresh();
}

void FoldersPane::removeSelected()
{
    if (!selection_) return;
    // A copy, so the path stays intact through the edit whatever happens to selection_ meanwhile.
    // removeAll drops every equal entry.
    const QString gone = *selection_;
    edit([&gone](Preferences& p) { p.watchedFolders.removeAll(gone); });
    selection_.reset();
    refresh();
}

void FoldersPane::updateRemove()
{
    remove_->setEnabled(selection_.has_value());
}

void FoldersPane::refresh()
{
    const Preferences& p = settings_.prefs();
    AppSettings& s = settings_.settings();
    const VirekoPaths paths = EngineConfig::make(p, env_).paths;
    sessions_->setFolder(paths.projectsRoot(), p.claudeHome.has_value());
    scratch_->setFolder(paths.scratchRoot, p.scratchRoot.has_value());
    sessionsNotice_->setText(s.sessionsNotice().value_or(QString()));
    qobject_cast<QWidget*>(sessionsNotice_->property("box").value<QObject*>())
        ->setVisible(s.sessionsNotice().has_value());
    scratchNotice_->setText(s.scratchNotice().value_or(QString()));
    qobject_cast<QWidget*>(scratchNotice_->property("box").value<QObject*>())
        ->setVisible(s.scratchNotice().has_value());

    // Rows are rebuilt only when the stored list differs from the one last shown; other refreshes
    // leave the row widgets in place.
    if (p.watchedFolders != shown_) {
        shown_ = p.watchedFolders;
        // Keeps currentItemChanged from reaching the handler, which could otherwise overwrite
        // selection_ while rows are removed and added.
        QSignalBlocker block(list_);
        list_->clear();
        for (const QString& path : p.watchedFolders) {
            auto* item = new QListWidgetItem(list_);
            // The item holds the full path for the selection handler, since the visible text is
            // abbreviated.
            item->setData(Qt::UserRole, path);
            item->setSizeHint(QSize(0, 24));
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(6, 0, 8, 0);
            layout->setSpacing(8);
            auto* icon = new QLabel;
            icon->setPixmap(
                SettingsIcons::tinted(QStringLiteral("folder"), 14, SettingsColors::secondaryText(), 2.0));
            layout->addWidget(icon);
            auto* text = new ElidedLabel(PaneRules::abbreviatedPath(path));
            layout->addWidget(text, 1);
            if (!existsAtAll(path)) layout->addWidget(secondaryLabel(QStringLiteral("Not found"), 11));
            list_->setItemWidget(item, row);
        }
    }
    {
        QSignalBlocker block(list_);
        // With the folders /a and /b and /b selected, row 1 becomes current. No selection, or a
        // path not in the list, gives -1 and so no current row.
        list_->setCurrentRow(selection_ ? int(p.watchedFolders.indexOf(*selection_)) : -1);
        if (!selection_) list_->clearSelection();
    }
    empty_->setVisible(p.watchedFolders.isEmpty());
    empty_->setGeometry(list_->viewport()->rect());
    updateRemove();
}

}  // namespace vireko

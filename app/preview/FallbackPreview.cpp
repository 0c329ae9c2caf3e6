/*
 * Fills a panel once, in its constructor: an icon, a name, a size line and a button, held in the
 * middle by a stretch above and below. Whether the URL is a local file picks one of two ways to
 * fill the same widgets. The button opens nothing itself; it hands the URL to the caller's opener.
 */
#include "app/preview/FallbackPreview.h"

#include "app/preview/NameLabel.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace vireko {

FallbackPreview::FallbackPreview(const QUrl& url, const QString& name, PreviewKind kind, Opener opener,
                                 QWidget* parent)
    : PreviewContent(parent), kind_(kind)
{
    setObjectName(QStringLiteral("fallback"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    auto* shownName = new NameLabel(this);
    shownName->setObjectName(QStringLiteral("name"));
    shownName->setAlignment(Qt::AlignCenter);
    auto* size = new QLabel(this);
    size->setObjectName(QStringLiteral("size"));
    size->setAlignment(Qt::AlignCenter);
    auto* open = new QPushButton(this);
    open->setObjectName(QStringLiteral("open"));

    const bool remote = !url.isLocalFile();
    if (remote) {
        icon->setPixmap(QFileIconProvider().icon(QFileIconProvider::Network).pixmap(64, 64));
        // A URL without a host is shown in full, since its host alone would leave the line empty.
        shownName->setName(url.host().isEmpty() ? url.toDisplayString() : url.host());
        open->setText(QStringLiteral("Open in Browser"));
        open->setEnabled(opensInBrowser(url));
    } else {
        const QFileInfo info(url.toLocalFile());
        // The icon of the item's own name: the stored copy's name says nothing of its kind.
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        // The specific theme icon comes first, then the generic one for its kind; where the theme
        // has neither, the icon provider answers for the file on disk.
        QIcon symbol = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        if (symbol.isNull()) symbol = QFileIconProvider().icon(info);
        icon->setPixmap(symbol.pixmap(64, 64));
        shownName->setName(name);
        // A file that is gone leaves the size line empty instead of showing zero bytes.
        if (info.exists()) size->setText(QLocale::system().formattedDataSize(info.size()));
        open->setText(QStringLiteral("Open"));
    }
    // Captured by value, because the constructor's arguments are gone by the time of a click.
    connect(open, &QPushButton::clicked, this, [url, opener, remote] {
        if (!opener || (remote && !opensInBrowser(url))) return;
        opener(url);
    });

    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addWidget(shownName);
    layout->addWidget(size);
    layout->addSpacing(12);
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch();
}

}  // namespace vireko

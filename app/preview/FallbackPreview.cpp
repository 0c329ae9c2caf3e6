#include "app/preview/FallbackPreview.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace vireko {

FallbackPreview::FallbackPreview(const QUrl& url, PreviewKind kind, Opener opener, QWidget* parent)
    : PreviewContent(parent), kind_(kind)
{
    setObjectName(QStringLiteral("fallback"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* icon = new QLabel(this);
    icon->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(this);
    name->setObjectName(QStringLiteral("name"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    auto* size = new QLabel(this);
    size->setObjectName(QStringLiteral("size"));
    size->setAlignment(Qt::AlignCenter);
    auto* open = new QPushButton(this);
    open->setObjectName(QStringLiteral("open"));

    const bool remote = !url.isLocalFile();
    if (remote) {
        icon->setPixmap(QFileIconProvider().icon(QFileIconProvider::Network).pixmap(64, 64));
        name->setText(url.host().isEmpty() ? url.toDisplayString() : url.host());
        open->setText(QStringLiteral("Open in Browser"));
        open->setEnabled(opensInBrowser(url));
    } else {
        const QFileInfo info(url.toLocalFile());
        icon->setPixmap(QFileIconProvider().icon(info).pixmap(64, 64));
        name->setText(info.fileName());
        if (info.exists()) size->setText(QLocale::system().formattedDataSize(info.size()));
        open->setText(QStringLiteral("Open"));
    }
    connect(open, &QPushButton::clicked, this, [url, opener, remote] {
        if (!opener || (remote && !opensInBrowser(url))) return;
        opener(url);
    });

    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addWidget(name);
    layout->addWidget(size);
    layout->addSpacing(12);
    layout->addWidget(open, 0, Qt::AlignHCenter);
    layout->addStretch();
}

}  // namespace vireko

// The compare viewer's model: the versions, the shown one, the mode, the wipe and the decoded images, which
// it loads newest first while the item's stored thumbnail stands in for the newest.
#pragma once

#include "core/compare/CompareDecoder.h"
#include "core/compare/CompareEntry.h"
#include "core/compare/CompareGeometry.h"
#include "core/compare/CompareImage.h"
#include "core/compare/CompareMode.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace vireko {

// Lives on one thread (the GUI thread); only the decoder's work runs elsewhere.
class CompareState : public QObject {
    Q_OBJECT
public:
    // What a change touched, as flags in `changed`.
    enum Field {
        titleField = 1,
        entriesField = 2,
        indexField = 4,
        modeField = 8,
        wipeField = 16,
        presentedField = 32,
        imagesField = 64,
    };

    // The decoder is not owned and must outlive the state's loading (the controller owns both).
    explicit CompareState(CompareDecoder* decoder, QObject* parent = nullptr);

    const QString& title() const { return title_; }
    const QList<CompareEntry>& entries() const { return entries_; }
    int index() const { return index_; }
    CompareMode mode() const { return mode_; }
    double wipe() const { return wipe_; }
    bool presented() const { return presented_; }
    // Keyed by entry id.
    const QMap<int, CompareImage>& images() const { return images_; }
    const std::optional<QUrl>& placeholderURL() const { return placeholderURL_; }
    double maxPixel() const { return maxPixel_; }
    bool isLoading() const { return loading_; }

    // Plain fields the controller sets before it changes `presented`.
    CompareGeometry::Zoom zoom;
    Size surface{840, 600};
    std::function<void()> onClose;

    // Each setter publishes only a real change.
    void setTitle(const QString& title);
    void setMode(CompareMode mode);
    void setWipe(double wipe);
    // The view animates the change with what its owner asked for just before.
    void setPresented(bool presented);

    // The shown version has an earlier one to compare with.
    bool hasEarlier() const { return index_ > 0; }
    // The entry at the index, if the index is within the entries.
    std::optional<CompareEntry> shownEntry() const;
    void step(int delta);
    // Ignores an index outside the entries or equal to the shown one.
    void show(int index);

    // A newly opened viewer: shows the newest version, with the placeholder until its decode is in.
    void load(const QList<CompareEntry>& entries, const std::optional<CompareImage>& placeholder,
              double maxPixel);
    // Brings an open viewer up to date, keeping decoded images with their files and the shown version.
    void update(const QString& title, const QList<CompareEntry>& entries);
    // Cancels the running load and decodes, newest first, every entry that lacks a decoded image.
    void loadImages();
    // A decode still running finishes, but its result is dropped.
    void cancelLoading();
    // After the viewer has closed: no entries, no images, nothing loading.
    void clear();

Q_SIGNALS:
    void changed(int fields);

private:
    void decodeNext(quint64 generation);
    void applyDecoded(quint64 generation, const CompareEntry& entry, const CompareDecoded& decoded);

    CompareDecoder* decoder_;
    QString title_;
    QList<CompareEntry> entries_;
    int index_ = 0;
    CompareMode mode_ = CompareMode::step;
    double wipe_ = 0.5;
    bool presented_ = false;
    QMap<int, CompareImage> images_;
    double maxPixel_ = 1680;
    std::optional<QUrl> placeholderURL_;
    // Each load takes a new generation; a result of an older one is dropped.
    quint64 generation_ = 0;
    bool loading_ = false;
    // What the running load has still to decode, oldest first (taken from the back).
    QList<CompareEntry> pending_;
};

}  // namespace vireko

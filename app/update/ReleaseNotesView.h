// One release in the offer's notes: its version and date, then its notes in labelled groups.
#pragma once

#include "core/update/UpdateFeed.h"

#include <QWidget>

namespace vireko {

class ReleaseNotesView : public QWidget {
    Q_OBJECT
public:
    explicit ReleaseNotesView(const UpdateFeed::Release& release, QWidget* parent = nullptr);

    const UpdateFeed::Release& release() const { return release_; }

private:
    UpdateFeed::Release release_;
};

}  // namespace vireko

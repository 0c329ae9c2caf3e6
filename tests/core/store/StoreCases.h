// Index texts for the load tests, kept apart from the test classes so that moc never reads raw literals.
#pragma once

#include "core/model/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct IndexCase {
    const char* name;
    QByteArray json;
    int items;              // items loaded; -1 when the whole index is unreadable
    int hiddenItems;        // hidden records loaded
    QString titleOfA = {};  // the title item "a" loads with; empty: not checked
    bool tablesXY = false;  // hidden ids x and y, with their deletion marks and a title check
    std::optional<vireko::Date> lastRunAt = {};  // the previous run the index records
};

QList<IndexCase> indexCases();

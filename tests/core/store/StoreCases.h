// Index texts for the load tests, kept apart from the test classes so that moc never reads raw literals.
#pragma once

#include <QByteArray>
#include <QList>

struct IndexCase {
    const char* name;
    QByteArray json;
    int items;        // items loaded; -1 when the whole index is unreadable
    int hiddenItems;  // hidden records loaded
};

QList<IndexCase> indexCases();

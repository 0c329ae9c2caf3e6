// Feeds accepted and rejected by each rule of the wire format, for the feed tests.
#pragma once

#include <QByteArray>
#include <QList>

struct FeedCase {
    const char* name;
    QByteArray document;
    bool allowInsecureLocal;
    bool accepted;
};

// A well-formed feed whose fields the cases change one at a time.
QByteArray goodFeedDocument();
QList<FeedCase> feedCases();

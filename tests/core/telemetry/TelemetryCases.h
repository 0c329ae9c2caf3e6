// Exact request bodies and ledger files for the telemetry tests.
#pragma once

#include <QByteArray>
#include <QList>

extern const QByteArray milestoneBody;
extern const QByteArray dailyCountBody;
extern const QByteArray launchBody;
extern const QByteArray escapedBody;

struct LedgerCase {
    const char* name;
    QByteArray json;
    bool reads;
};

// Ledger files that read and files that give the empty ledger.
QList<LedgerCase> ledgerCases();
// A ledger file with every field set, some twice.
extern const QByteArray fullLedger;

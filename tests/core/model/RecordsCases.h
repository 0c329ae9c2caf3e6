// Table of stored item texts for the record tests.
#pragma once

#include <QByteArray>
#include <QList>

struct JsonCase {
    const char* name;
    QByteArray json;
    bool reads;
};

QList<JsonCase> itemJsonCases();

// Typed reading of environment variables: trimmed of horizontal blanks, blank counts as unset, and a value
// that does not parse or lies outside its range gives the default, never a clamped value.
#pragma once

#include "core/model/ClosedRange.h"

#include <QHash>
#include <QString>
#include <optional>

namespace vireko {

namespace Env {

using Environment = QHash<QString, QString>;

// The environment of this process.
Environment process();

std::optional<QString> string(const QString& name, const Environment& env);
qint64 integer(const QString& name, qint64 defaultValue, ClosedRange<qint64> range, const Environment& env);
double number(const QString& name, double defaultValue, ClosedRange<double> range, const Environment& env);
bool flag(const QString& name, const Environment& env);

// A base-10 signed 64-bit number: an optional sign and one or more digits, nothing else.
std::optional<qint64> parseInteger(const QString& text);
// The whole text read as a C-locale double; nothing when not all of it is consumed.
std::optional<double> parseDouble(const QString& text);

}  // namespace Env

}  // namespace vireko

// One logging function for the system log: subsystem "app.vireko", a category per side of the engine,
// and private arguments written as "<private>".
#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

namespace vireko::Log {

enum class Category { ingest, store, app, update, telemetry };
enum class Level { debug, info, error };

// One argument of a message: public ones are written as they are, private ones as "<private>".
struct Arg {
    QString text;
    bool isPrivate;
};
inline Arg pub(const QString& text)
{
    return {text, false};
}
inline Arg pub(qint64 number)
{
    return {QString::number(number), false};
}
inline Arg priv(const QString& text)
{
    return {text, true};
}

// `format` holds %1, %2, … for the arguments.
void write(Category category, Level level, const QString& format, std::initializer_list<Arg> args = {});

QString categoryName(Category category);

// Tests can see what would be logged; the sink gets the category, level and the redacted message.
using Sink = std::function<void(Category, Level, const QString&)>;
void setSink(Sink sink);

}  // namespace vireko::Log

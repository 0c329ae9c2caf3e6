// Finding the remote-control option among the arguments.
#include "core/model/CommandLine.h"

#include <array>
#include <utility>

namespace vireko::CommandLine {

std::optional<Remote> remote(const QStringList& arguments)
{
    static const std::array<std::pair<const char*, const char*>, 3> options{{
        {"--toggle", "toggle"},
        {"--show", "show"},
        {"--settings", "settings"},
    }};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Everything after "--" is an operand, never an option.
        if (arguments.at(i) == QLatin1String("--")) break;
        for (const auto& [option, request] : options)
            if (arguments.at(i) == QLatin1String(option)) return Remote{arguments.at(i), QByteArray(request)};
    }
    return std::nullopt;
}

}  // namespace vireko::CommandLine

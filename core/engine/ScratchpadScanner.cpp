#include "core/engine/ScratchpadScanner.h"

#include <unistd.h>

namespace vireko {

QString ScratchpadScanner::defaultRoot(const Env::Environment& env)
{
    if (auto root = Env::string(QStringLiteral("VIREKO_SCRATCH_ROOT"), env)) return *root;
    return QStringLiteral("/tmp/claude-") + QString::number(getuid());
}

}  // namespace vireko

// The list of registered pictures.
#include "app/shots/ShotRegistry.h"

namespace vireko::shots {

std::vector<Shot>& shotRegistry()
{
    static std::vector<Shot> shots;
    return shots;
}

int registerShot(const char* name, std::function<QImage(const ShotContext&)> render)
{
    shotRegistry().push_back({QString::fromUtf8(name), std::move(render)});
    return static_cast<int>(shotRegistry().size());
}

}  // namespace vireko::shots

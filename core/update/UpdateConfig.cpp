#include "core/update/UpdateConfig.h"

#include "core/update/UpdateFeed.h"

namespace vireko {

UpdateConfig UpdateConfig::from(const std::optional<QString>& appcastURL,
                                const std::optional<QString>& publicKey)
{
    UpdateConfig config;
    if (appcastURL) config.feedURL = UpdateFeed::releaseURL(*appcastURL, false);
    if (publicKey) config.publicKey = UpdateFeed::publicKey(*publicKey);
    return config;
}

}  // namespace vireko

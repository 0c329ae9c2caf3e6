// Display numbers from RandR outputs, and stable display keys from EDID data.
#include "app/platform/ScreenIds.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <xcb/randr.h>

namespace vireko::ScreenIds {

namespace {

// Builds the number from the first four hash bytes, highest first, so a name gives the same number
// in every run: bytes 12 34 56 78 (hex) become 0x12345678, then 0x92345678 with the top bit set.
std::uint32_t nameNumber(const QString& name)
{
    const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n = (n << 8) | quint8(hash[i]);
    // Above RandR's 29-bit ids, so a derived number never collides with an output id.
    return n | 0x80000000u;
}

}  // namespace

// Each call asks the server afresh, once for the list and once per output until a name matches; an
// output without a reply is passed over.
std::uint32_t displayNumber(const QScreen& screen, XcbConnection* x)
{
    const QString name = screen.name();
    if (x) {
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x->raw(), &xcb_randr_id);
        if (ext && ext->present) {
            // The "current" request returns what the server already knows, without probing the
            // connectors again.
            auto resources = x->reply(xcb_randr_get_screen_resources_current_reply,
                                      xcb_randr_get_screen_resources_current(x->raw(), x->root()));
            if (resources) {
                const xcb_randr_output_t* outputs =
                    xcb_randr_get_screen_resources_current_outputs(resources.get());
                const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
                for (int i = 0; i < count; ++i) {
                    auto info = x->reply(xcb_randr_get_output_info_reply,
                                         xcb_randr_get_output_info(x->raw(), outputs[i], resources->config_timestamp));
                    if (!info) continue;
                    // The name comes without a terminating zero, so its length must be passed.
                    const QString outputName = QString::fromUtf8(
                        reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                        xcb_randr_get_output_info_name_length(info.get()));
                    if (outputName == name) return outputs[i];
                }
            }
        }
    }
    return nameNumber(name);
}

// `x` must be of the same kind as when the number was made: one derived from a name is not found
// among output ids.
QScreen* screenOf(std::uint32_t display, XcbConnection* x)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (displayNumber(*screen, x) == display) return screen;
    return nullptr;
}

const QScreen* screenOfDisplay(std::optional<std::uint32_t> display)
{
    if (!display) return nullptr;
    XcbConnection* x =
        QGuiApplication::platformName() == QLatin1String("xcb") ? XcbConnection::application() : nullptr;
    return screenOf(*display, x);
}

// Empty parts keep their separators, so the fields stay in place; identical monitors without
// serial numbers still differ by connector.
QString displayKey(const QScreen& screen)
{
    return QStringList{screen.name(), screen.manufacturer(), screen.model(), screen.serialNumber()}.join(u'|');
}

}  // namespace vireko::ScreenIds

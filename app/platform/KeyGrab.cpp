// Passive key grabs: all variants sent checked in one go, then their answers read.
#include "app/platform/KeyGrab.h"

#include "core/model/Log.h"

namespace vireko {

// Turns one key combination into a set of passive grabs, one per lock variant, and undoes them as
// a set. The constructor and regrab() both go through grab(), which records each granted modifier
// mask in held_; release() ungrabs exactly those masks, so it still works after variants_ has been
// replaced and does nothing when called twice.
KeyGrab::KeyGrab(XcbConnection& connection, xcb_keycode_t key, quint16 modifiers,
                 std::vector<quint16> lockVariants)
    : connection_(connection), key_(key), modifiers_(modifiers), variants_(std::move(lockVariants))
{
    result_ = grab();
}

KeyGrab::~KeyGrab()
{
    release();
}

KeyGrab::Result KeyGrab::regrab(std::vector<quint16> lockVariants)
{
    release();
    variants_ = std::move(lockVariants);
    result_ = grab();
    return result_;
}

KeyGrab::Result KeyGrab::grab()
{
    xcb_connection_t* c = connection_.raw();
    std::vector<std::pair<quint16, xcb_void_cookie_t>> cookies;
    for (const quint16 variant : variants_) {
        // With modifiers 4 and variants 0 and 2, the masks grabbed are 4 and 6.
        const quint16 mods = quint16(modifiers_ | variant);
        cookies.emplace_back(mods, xcb_grab_key_checked(c, 1, connection_.root(), mods, key_,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    Result result = Result::grabbed;
    for (const auto& [mods, cookie] : cookies) {
        const auto error = connection_.check(cookie);
        if (!error) {
            held_.push_back(mods);
            continue;
        }
        // XCB_ACCESS means another client has the combination. It outranks other errors in either
        // order: a failure followed by XCB_ACCESS ends as taken, and taken is not lowered to
        // failed.
        if (error->error_code == XCB_ACCESS) {
            result = Result::taken;
        } else if (result == Result::grabbed) {
            result = Result::failed;
        }
    }
    if (result != Result::grabbed) {
        Log::write(Log::Category::app, Log::Level::info,
                   QStringLiteral("key %1 with modifiers %2 not grabbed: %3"),
                   {Log::pub(qint64(key_)), Log::pub(qint64(modifiers_)),
                    Log::pub(result == Result::taken ? QStringLiteral("held by another client")
                                                     : QStringLiteral("refused"))});
        // Gives back the variants that did succeed.
        release();
    }
    return result;
}

void KeyGrab::release()
{
    if (held_.empty()) return;
    for (const quint16 mods : held_)
        xcb_ungrab_key(connection_.raw(), key_, connection_.root(), mods);
    held_.clear();
    connection_.flush();
}

}  // namespace vireko

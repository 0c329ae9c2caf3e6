// Panel sync and pass-through decisions.
#include "core/display/PanelPlan.h"

#include "core/display/ActiveDisplay.h"

namespace vireko::PanelPlan {

Sync sync(const SyncInput& in)
{
    Sync out;
    if (!in.activeDisplayOnly || in.displays.size() < 2) {
        out.visible = in.displays;
    } else {
        out.shown = ActiveDisplay::shown(in.active, in.previousShown, in.busy, in.displays, in.fallback);
        if (out.shown) out.visible.insert(*out.shown);
        if (!out.shown || !in.previousShown) {
            out.incoming = out.shown;
        } else if (*out.shown != *in.previousShown) {
            out.incoming = out.shown;
            out.fade = !in.reduceMotion;
        }
    }
    out.hideImmediately = !out.fade || !in.previousShown;

    out.outgoing = in.fadingOut;
    if (out.fade && in.previousShown) out.outgoing.insert(*in.previousShown);
    out.drawn = out.visible;
    for (auto it = out.outgoing.begin(); it != out.outgoing.end();) {
        if (in.displays.contains(*it)) {
            out.drawn.insert(*it);
            ++it;
        } else {
            it = out.outgoing.erase(it);
        }
    }
    return out;
}

bool takesMouse(const MouseInput& in)
{
    if (in.cardMouse) return true;
    if (!in.open) return false;
    if (in.pointerInOpenDrawer) return true;
    return in.pointerFree ? false : in.takesMouse;
}

}  // namespace vireko::PanelPlan

// The welcome window's words and the few decisions behind them, kept apart from the window so they can
// be checked without one.
#pragma once

#include "core/model/DisplayStyleChoice.h"
#include "core/model/UserDefaults.h"

#include <QString>

namespace vireko {

struct WelcomeText {
    static inline const QString title = QStringLiteral("Welcome to Vireko");
    static inline const QString summary =
        QStringLiteral("See everything Claude Code makes without losing focus.");
    static inline const QString found = QStringLiteral("Claude Code found on this computer");
    static inline const QString notSetUp = QStringLiteral("Claude Code isn't set up yet");
    static inline const QString notSetUpDetail =
        QStringLiteral("Install Claude Code 2.1.236 or later and run it once.");
    static inline const QString tryDetail =
        QStringLiteral("The shelf opens with what Claude has made recently.");
    static inline const QString login = QStringLiteral("Open at login");
    static inline const QString loginDetail = QStringLiteral("Ready after a restart.");
    static inline const QString share = QStringLiteral("Help improve Vireko?");
    static inline const QString shareCaption =
        QStringLiteral("Counts a few milestones, never prompts, files or images.");
    static inline const QString details = QStringLiteral("Details");
    static inline const QString notNow = QStringLiteral("Not now");
    static inline const QString shareButton = QStringLiteral("Share");
    static inline const QString sharing = QStringLiteral("Sharing");
    static inline const QString notSharing = QStringLiteral("Not sharing");
    static inline const QString done = QStringLiteral("Done");
    // Not every desktop has a tray; a second start opens the settings too.
    static inline const QString settingsHint =
        QStringLiteral("Settings are under Vireko's icon in the tray, or start Vireko again.");

    static inline const QString withoutX = QStringLiteral(
        "This session has no X server. The shelf and its shortcut need an X11 session or XWayland.");

    // The key that says the window has been shown once.
    static inline const QString shownKey = QStringLiteral("shownWelcome");

    // Where the pointer goes to open the shelf: "the pill on the right edge", "the notch" when a
    // connected screen has one, else "the top of the screen".
    static QString place(const DisplayStyleChoice& style, bool anyNotch);
    static QString tryTitle(const DisplayStyleChoice& style, bool anyNotch);
    // Height of the steps form: taller with the usage-sharing question.
    static int stepsHeight(bool telemetryConfigured) { return telemetryConfigured ? 252 : 176; }
    // Due while the defaults hold no true "shownWelcome"; a missing or mistyped value counts as false.
    static bool isDue(const UserDefaults& defaults);
};

}  // namespace vireko

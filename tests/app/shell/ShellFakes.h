// Fakes of the subsystems the application delegate drives, recording what it asks of them, and a scheduler
// whose time moves only when a test says so.
#pragma once

#include "app/shell/ShellParts.h"
#include "core/settings/AppSettings.h"

#include <QStringList>
#include <map>

namespace vireko::test {

// FakeShell hands the delegate factories for fakes, which write short lines into one shared
// Journal, while the scheduler runs on a clock the test moves. The delegate owns the fakes it
// makes; FakeShell owns the journal, the switches and the scheduler they refer to, so it has to
// outlive the delegate. A test sets the switches, lets the delegate start, then advances time or
// calls a callback and reads the journal. The class here keeps timers in a map and runs them only
// inside advance().
class ManualScheduler final : public ShellScheduler {
public:
    // An interval of 0 marks a timer that runs once. Both times are in seconds on the manual
    // clock.
    struct Entry {
        double due;
        double interval;
        std::function<void()> work;
    };

    Id after(double seconds, std::function<void()> work) override { return add(seconds, 0, std::move(work)); }
    // The tolerance is ignored, so repeats fall exactly on their due times.
    Id every(double seconds, double, std::function<void()> work) override
    {
        return add(seconds, seconds, std::move(work));
    }
    // Cancelling an id that has already run or was never given out erases nothing.
    void cancel(Id id) override { entries.erase(id); }

    // Runs everything due up to now + seconds, in order of due time.
    void advance(double seconds)
    {
        const double end = now + seconds;
        // The search starts afresh after each run, because the work may add or cancel timers. One
        // it adds runs in the same call if it falls due by the end.
        for (;;) {
            auto next = entries.end();
            // The strict comparison lets the lowest id win when two are due together, so they run
            // in the order they were added.
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->second.due <= end && (next == entries.end() || it->second.due < next->second.due))
                    next = it;
            if (next == entries.end()) break;
            // Moved before the work runs, so a timer started by that work counts from this moment
            // and not from the end of the advance.
            now = next->second.due;
            // Copied, because the entry may be erased before the work is called, or by the work
            // itself.
            auto work = next->second.work;
            // Put forward before the work runs, so the work can cancel its own timer. A timer of
            // 3600 seconds started at 0 runs at 3600 and 7200 when the clock is advanced by 7200.
            if (next->second.interval > 0)
                next->second.due += next->second.interval;
            else
                entries.erase(next);
            work();
        }
        now = end;
    }
    // Counts the timers still alive, so a cancelled one drops out at once.
    int repeating() const
    {
        int count = 0;
        for (const auto& [id, entry] : entries)
            count += entry.interval > 0 ? 1 : 0;
        return count;
    }

    double now = 0;
    std::map<Id, Entry> entries;

private:
    Id add(double seconds, double interval, std::function<void()> work)
    {
        entries.emplace(next_, Entry{now + seconds, interval, std::move(work)});
        return next_++;
    }
    Id next_ = 1;
};

// Hands the delegate a scheduler the test keeps.
class SchedulerProxy final : public ShellScheduler {
public:
    // The delegate owns this proxy and may destroy it, while the scheduler behind it stays with
    // the test. The target has to outlive the proxy.
    explicit SchedulerProxy(ManualScheduler& target) : target_(target) {}
    Id after(double seconds, std::function<void()> work) override
    {
        return target_.after(seconds, std::move(work));
    }
    Id every(double seconds, double tolerance, std::function<void()> work) override
    {
        return target_.every(seconds, tolerance, std::move(work));
    }
    void cancel(Id id) override { target_.cancel(id); }

private:
    ManualScheduler& target_;
};

// Everything the fakes saw, in order, as short lines ("model.apply retention=7").
struct Journal {
    QStringList lines;
    // Counts lines by prefix: "login" finds both "login on" and "login off", and "hotkey" finds
    // any combination.
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// Records the hand-overs that the delegate's tests examine; the rest gives empty answers.
class FakeModel final : public ShelfModelService {
public:
    explicit FakeModel(Journal& journal) : journal_(journal) {}
    void setCommands(ShellCommands c) override { commands_ = std::move(c); }
    ShellCommands commands() const override { return commands_; }
    void setCallbacks(ShelfCallbacks) override {}
    void applyPreferences(const Preferences& now, const Preferences& old) override
    {
        // Stored as copies, new state first and old state second, so later edits do not change
        // what was recorded.
        applied.emplace_back(now, old);
        journal_.lines << QStringLiteral("model.apply");
    }
    void startEngine() override { journal_.lines << QStringLiteral("model.start"); }
    void shutdown() override { journal_.lines << QStringLiteral("model.shutdown"); }
    bool hasOpenScreen() const override { return false; }
    int newCount() const override { return 0; }
    void hide(const QStringList&) override {}
    QJsonObject testState() const override { return {}; }
    ShelfModelAdapter* shelfAdapter() override { return nullptr; }

    std::vector<std::pair<Preferences, Preferences>> applied;

private:
    Journal& journal_;
    ShellCommands commands_;
};

// Panels and hover that show nothing: the delegate's tests run without windows.
class FakePanels final : public PanelService {
public:
    void syncPanels() override {}
    void applyDisplayStyle(const DisplayStyleChoice&) override {}
    void setCompareKey(qint64) override {}
    void scheduleSettle() override {}
    std::optional<Rect> openDrawerFrame(quint32) const override { return std::nullopt; }
};

class FakeHover final : public HoverService {
public:
    void start() override {}
    void suspend() override {}
    void tick() override {}
    void hotkeyPressed() override {}
    void displaysChanged() override {}
    void updateKeyPanel() override {}
    void peekTapped(quint32) override {}
};

class FakeHotKey final : public HotKeyService {
public:
    explicit FakeHotKey(Journal& journal) : journal_(journal) {}
    void registerHotKey(qint64 code, qint64 modifiers) override
    {
        journal_.lines << QStringLiteral("hotkey %1 %2").arg(code).arg(modifiers);
    }

private:
    Journal& journal_;
};

// Holds references to the switches in FakeShell, so a test can change the desktop's state or make
// calls fail after the delegate has created the item.
class FakeLoginItem final : public LoginItemService {
public:
    FakeLoginItem(Journal& journal, bool& enabled, std::optional<QString>& failure)
        : journal_(journal), enabled_(enabled), failure_(failure)
    {
    }
    bool isEnabled() const override { return enabled_; }
    std::optional<QString> setEnabled(bool on) override
    {
        journal_.lines << QStringLiteral("login %1").arg(on ? u"on" : u"off");
        // Returns before the state changes, as a refused write would leave it. The attempt is
        // already in the journal.
        if (failure_) return failure_;
        enabled_ = on;
        return std::nullopt;
    }

private:
    Journal& journal_;
    bool& enabled_;
    std::optional<QString>& failure_;
};

class FakeUpdates final : public UpdateService {
public:
    explicit FakeUpdates(Journal& journal) : journal_(journal) {}
    void checkIfDue(bool) override { journal_.lines << QStringLiteral("updates.due"); }
    void checkNow() override { journal_.lines << QStringLiteral("updates.now"); }
    void showWaiting() override {}
    std::optional<UpdateReminder> reminder() const override { return std::nullopt; }

private:
    Journal& journal_;
};

class FakeWindow final : public SettingsWindowService {
public:
    explicit FakeWindow(Journal& journal) : journal_(journal) {}
    void show(std::optional<Pane> pane) override
    {
        // Writes the pane's number, or -1 when no pane was asked for.
        journal_.lines << QStringLiteral("settings.show %1").arg(pane ? static_cast<int>(*pane) : -1);
    }
    void saveFrame() override { journal_.lines << QStringLiteral("settings.saveFrame"); }

private:
    Journal& journal_;
};

class FakeWelcome final : public WelcomeService {
public:
    explicit FakeWelcome(Journal& journal) : journal_(journal) {}
    void show() override { journal_.lines << QStringLiteral("welcome.show"); }
    void close() override {}

private:
    Journal& journal_;
};

class FakeStatusItem final : public StatusItemService {
public:
    explicit FakeStatusItem(Journal& journal) : journal_(journal) {}
    // The flag is printed as 1 or 0, so a hidden icon gives "status 0".
    void setVisible(bool visible) override { journal_.lines << QStringLiteral("status %1").arg(visible); }
    void refreshIcon() override { journal_.lines << QStringLiteral("status.refresh"); }
    void tell(const QString& text) override { journal_.lines << QStringLiteral("told ") + text; }

private:
    Journal& journal_;
};

// The parts of a delegate under test; each fake is reachable after the delegate made it.
struct FakeShell {
    Journal journal;
    bool loginEnabled = false;
    std::optional<QString> loginFailure;
    bool welcomeDue = false;
    // Null until the delegate calls the factory. It does not own the model and is valid only while
    // the delegate keeps it; the same goes for welcome and window below.
    FakeModel* model = nullptr;
    // Has to stay above the plain pointer, whose initialiser reads it.
    std::unique_ptr<ManualScheduler> ownedScheduler = std::make_unique<ManualScheduler>();
    ManualScheduler* scheduler = ownedScheduler.get();
    WelcomeService* welcome = nullptr;
    SettingsWindowService* window = nullptr;

    // Starts from the standard parts and replaces those listed here. The factories capture this
    // object's address, so it must neither move nor go away while they can still be called.
    ShellParts parts()
    {
        ShellParts p = ShellParts::standard();
        p.model = [this](AppSettings&) {
            auto m = std::make_unique<FakeModel>(journal);
            model = m.get();
            return m;
        };
        p.panels = [](ShelfModelService&, AppSettings&) { return std::make_unique<FakePanels>(); };
        p.hover = [](PanelService&, ShelfModelService&, AppSettings&) {
            return std::make_unique<FakeHover>();
        };
        p.scheduler = [this] { return std::make_unique<SchedulerProxy>(*scheduler); };
        // The press callback is dropped, so these tests cover registration and not the key itself.
        p.hotKey = [this](AppSettings&, std::function<void()>) {
            return std::make_unique<FakeHotKey>(journal);
        };
        p.loginItem = [this] { return std::make_unique<FakeLoginItem>(journal, loginEnabled, loginFailure); };
        p.updates = [this](const QString&) { return std::make_unique<FakeUpdates>(journal); };
        p.settingsWindow = [this](AppSettings&, UpdateService&) {
            auto w = std::make_unique<FakeWindow>(journal);
            window = w.get();
            return w;
        };
        p.statusItem = [this](StatusCallbacks) { return std::make_unique<FakeStatusItem>(journal); };
        // Reads the switch when asked, so a test can set it any time before the delegate does.
        p.welcomeIsDue = [this](AppSettings&) { return welcomeDue; };
        p.welcome = [this](ShelfModelService&, AppSettings&) {
            auto w = std::make_unique<FakeWelcome>(journal);
            welcome = w.get();
            return w;
        };
        return p;
    }
};

}  // namespace vireko::test

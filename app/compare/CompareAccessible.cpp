/*
 * Exposes a single painted widget to assistive technology as a tree: the widget's interface holds
 * four registered elements, and the picker element holds three chips. Geometry, values and states
 * are read from the view's layout and CompareState at each call, and doAction() writes back to
 * that state. Qt's accessibility registry holds the interfaces, which are named here by id, so a
 * parent deletes its children's ids in its destructor. install() registers the factory through
 * which Qt gets the root interface.
 */
#include "app/compare/CompareAccessible.h"

#include "app/compare/CompareView.h"
#include "core/compare/CompareNavigation.h"
#include "core/compare/CompareText.h"

#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <mutex>

namespace vireko {

namespace {

constexpr double wipeStep = 0.1;

// One painted part of the card. Parts are identified by kind; chips also by their mode.
class CompareElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    enum class Kind { close, canvas, strip, picker, chip };

    CompareElement(const CompareAccessible* card, Kind kind, int mode = 0,
                   const CompareElement* parent = nullptr)
        : card_(card), kind_(kind), mode_(mode), parent_(parent)
    {
    }
    ~CompareElement() override
    {
        // Only the picker fills chips_, and only once child() has been asked; otherwise there is
        // nothing to delete.
        for (const QAccessible::Id id : chips_)
            QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return card_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return card_->window(); }
    QAccessibleInterface* parent() const override
    {
        // Chips report the picker as their parent, the other kinds the card. Qt's signature
        // returns a non-const pointer from a const method, hence the casts.
        if (parent_) return const_cast<CompareElement*>(parent_);
        return const_cast<CompareAccessible*>(card_);
    }
    int childCount() const override { return kind_ == Kind::picker ? 3 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (kind_ != Kind::picker || index < 0 || index >= 3) return nullptr;
        // The chips are registered on the first request and their ids kept, so later calls return
        // the same interfaces. indexOfChild() relies on this, as it compares pointers.
        if (chips_.empty()) {
            for (int m = 0; m < 3; ++m)
                chips_.push_back(
                    QAccessible::registerAccessibleInterface(new CompareElement(card_, Kind::chip, m, this)));
        }
        return QAccessible::accessibleInterface(chips_[size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == c) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const CompareState& s = model();
        const int i = s.index();
        const int n = int(s.entries().size());
        switch (kind_) {
            case Kind::close:
                if (t == QAccessible::Name) return QStringLiteral("Close");
                if (t == QAccessible::Description) return QStringLiteral("Close (Esc)");
                break;
            case Kind::canvas: {
                if (t != QAccessible::Name && t != QAccessible::Value) break;
                // An index at or past the number of entries, such as 0 with no entries, counts as
                // step mode, and effective() is not asked.
                const CompareMode mode =
                    i < n ? CompareNavigation::effective(s.mode(), i) : CompareMode::step;
                if (mode == CompareMode::wipe)
                    return t == QAccessible::Name ? CompareText::wipeLabel(i)
                                                  : CompareText::wipeValue(s.wipe());
                // Only the wipe has a value to report; in the other modes the canvas has just a
                // name.
                if (t == QAccessible::Value) break;
                if (mode == CompareMode::difference) return CompareText::differenceLabel(i);
                return CompareText::stepLabel(s.title(), i, n);
            }
            case Kind::strip:
                if (t == QAccessible::Name) return QStringLiteral("Version");
                if (t == QAccessible::Value) return CompareText::stripValue(i, n);
                break;
            case Kind::picker:
                if (t == QAccessible::Name) return QStringLiteral("Compare mode");
                break;
            case Kind::chip:
                if (t == QAccessible::Name) return title(allCompareModes[size_t(mode_)]);
                break;
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        const CompareView* view = card_->view();
        const CompareView::Layout l = view->layout();
        QRectF r;
        switch (kind_) {
            case Kind::close:
                r = l.close;
                break;
            case Kind::canvas:
                r = l.canvas;
                break;
            case Kind::strip:
                r = l.strip;
                break;
            case Kind::picker:
                r = l.picker;
                break;
            case Kind::chip:
                r = l.chips[size_t(mode_)];
                break;
        }
        // The layout's rectangle goes through the card's transform to widget coordinates, then to
        // the screen. toAlignedRect() rounds outwards, so the part stays fully covered: an extent
        // of 10.4 to 20.2 becomes 10 to 21.
        const QRect local = view->cardTransform().mapRect(r).toAlignedRect();
        return QRect(view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override
    {
        switch (kind_) {
            case Kind::close:
                return QAccessible::Button;
            case Kind::canvas:
                // The canvas is a slider only while the wipe can be moved. actionNames() and
                // doAction() ask adjustable() too, so the role and the offered actions agree.
                return adjustable() ? QAccessible::Slider : QAccessible::Graphic;
            case Kind::strip:
                return QAccessible::Slider;
            case Kind::picker:
                return QAccessible::Grouping;
            case Kind::chip:
                return QAccessible::RadioButton;
        }
        return QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (kind_ == Kind::chip) {
            st.checkable = true;
            // The chip is checked by the mode's raw value but pressed through its index in
            // allCompareModes, so the raw values must run from 0 to 2 in that array's order.
            st.checked = st.selected = rawValue(model().mode()) == mode_;
        }
        return st;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part lies at another address than the
        // object's first base, and a void pointer cannot correct that later.
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        switch (kind_) {
            case Kind::close:
            case Kind::chip:
                return {pressAction()};
            case Kind::strip:
                return {increaseAction(), decreaseAction()};
            case Kind::canvas:
                return adjustable() ? QStringList{increaseAction(), decreaseAction()} : QStringList{};
            case Kind::picker:
                return {};
        }
        return {};
    }
    void doAction(const QString& action) override
    {
        CompareState& s = model();
        // A name that does not fit the element's kind passes through the tests below and does
        // nothing.
        const bool up = action == increaseAction();
        const bool down = action == decreaseAction();
        if (kind_ == Kind::close && action == pressAction() && s.onClose) s.onClose();
        if (kind_ == Kind::chip && action == pressAction()) s.setMode(allCompareModes[size_t(mode_)]);
        if (kind_ == Kind::strip && (up || down)) s.step(up ? +1 : -1);
        if (kind_ == Kind::canvas && adjustable() && (up || down))
            s.setWipe(CompareText::adjustWipe(s.wipe(), up ? wipeStep : -wipeStep));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    CompareState& model() const { return card_->view()->state(); }
    bool adjustable() const
    {
        // The index is compared with the number of entries first, so effective() is not asked
        // about a version past the end.
        const CompareState& s = model();
        return kind_ == Kind::canvas && s.index() < s.entries().size() &&
               CompareNavigation::effective(s.mode(), s.index()) == CompareMode::wipe;
    }

    // Both this pointer and parent_ are borrowed. Children are deleted from their parent's
    // destructor, while the parent still exists.
    const CompareAccessible* card_;
    Kind kind_;
    int mode_;
    const CompareElement* parent_;
    mutable std::vector<QAccessible::Id> chips_;
};

// Null for any other object lets Qt go on to its other factories; a returned interface belongs to
// Qt.
QAccessibleInterface* makeInterface(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<CompareView*>(object)) return new CompareAccessible(view);
    return nullptr;
}

}  // namespace

CompareAccessible::CompareAccessible(CompareView* view) : QAccessibleWidget(view, QAccessible::Pane)
{
    using Kind = CompareElement::Kind;
    // This order fixes the child indexes: close 0, canvas 1, strip 2, picker 3.
    for (const Kind kind : {Kind::close, Kind::canvas, Kind::strip, Kind::picker})
        children_.push_back(QAccessible::registerAccessibleInterface(new CompareElement(this, kind)));
}

CompareAccessible::~CompareAccessible()
{
    for (const QAccessible::Id id : children_)
        QAccessible::deleteAccessibleInterface(id);
}

CompareView* CompareAccessible::view() const
{
    // The constructor accepts only a CompareView, so the widget's type needs no check.
    return static_cast<CompareView*>(widget());
}

int CompareAccessible::childCount() const
{
    return int(children_.size());
}

QAccessibleInterface* CompareAccessible::child(int index) const
{
    if (index < 0 || index >= childCount()) return nullptr;
    return QAccessible::accessibleInterface(children_[size_t(index)]);
}

int CompareAccessible::indexOfChild(const QAccessibleInterface* c) const
{
    for (int i = 0; i < childCount(); ++i)
        if (child(i) == c) return i;
    return -1;
}

QAccessibleInterface* CompareAccessible::childAt(int x, int y) const
{
    // The point is in screen coordinates, as rect() returns them. Where parts overlap, the one
    // registered first wins.
    for (int i = 0; i < childCount(); ++i)
        if (child(i)->rect().contains(x, y)) return child(i);
    return nullptr;
}

void CompareAccessible::install()
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(makeInterface); });
}

}  // namespace vireko

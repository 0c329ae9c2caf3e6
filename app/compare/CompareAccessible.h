// The compare card as seen by assistive technology: the close button, the canvas, the version strip and
// the mode picker with its chips, as virtual children of the one painted widget.
#pragma once

#include <QAccessibleWidget>

namespace vireko {

class CompareView;

class CompareAccessible : public QAccessibleWidget {
public:
    explicit CompareAccessible(CompareView* view);
    ~CompareAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    CompareView* view() const;
    // Makes the card's interface whenever one is asked for a CompareView; installed once.
    static void install();

private:
    std::vector<QAccessible::Id> children_;
};

}  // namespace vireko

// A one-line label for names of any length: it asks for no width of its own and cuts the name in the middle
// to the width it gets, so a long file name never makes its window wider than the screen.
#pragma once

#include <QLabel>

namespace vireko {

class NameLabel final : public QLabel {
    Q_OBJECT
public:
    explicit NameLabel(QWidget* parent = nullptr);
    void setName(const QString& name);
    // The whole name; text() is what shows.
    const QString& name() const { return name_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString name_;
};

}  // namespace vireko

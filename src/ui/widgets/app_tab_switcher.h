#pragma once

#include <QFrame>
#include <QStringList>

class QButtonGroup;
class QPushButton;

namespace velmora {

// The segmented tab bar. It only selects: the caller keeps the pages (a QStackedWidget
// following currentChanged) and decides the number of tabs and the first one.
// The regular look is a white pill with a solid brand indicator; the compact look is a
// light tray with a tinted indicator.
class AppTabSwitcher final : public QFrame {
    Q_OBJECT
public:
    explicit AppTabSwitcher(const QStringList &tabs, bool compact = false, QWidget *parent = nullptr);

    [[nodiscard]] int count() const;
    [[nodiscard]] int currentIndex() const;
    void setCurrentIndex(int index);
    void setTabText(int index, const QString &text);
    [[nodiscard]] QString tabText(int index) const;
    [[nodiscard]] bool isCompact() const { return _compact; }
    [[nodiscard]] QPushButton *tabButton(int index) const;

Q_SIGNALS:
    // A tab was tapped (also the selected one), with its index.
    void tapped(int index);
    void currentChanged(int index);

private:
    QButtonGroup *_group;
    bool _compact;
};

} // namespace velmora

#pragma once

#include <QPushButton>

namespace velmora {

class CircularProgress;

// The round brand-coloured action button of the sign-in screens: an icon, or a small
// white ring (and no presses) while a request runs.
class AuthFab final : public QPushButton {
    Q_OBJECT
public:
    // `iconName` is under :/assets/icons/; `mirrored` flips it in a right-to-left layout.
    AuthFab(const QString &iconName, bool mirrored, QWidget *parent = nullptr);

    void setLoading(bool loading);
    [[nodiscard]] bool isLoading() const { return _loading; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _refreshIcon();

    QString _iconName;
    bool _mirrored;
    CircularProgress *_ring;
    bool _loading = false;
};

} // namespace velmora
